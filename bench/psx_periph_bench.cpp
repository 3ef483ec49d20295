// The PSX CPU's peripherals: ordering-table clears and linked lists in words
// per second beside plain loops over a host array, an interrupt request
// through the controller to exception entry, root-counter reads, and the
// core's mixed loop on the full device (counters running, the mask set, a
// 60 Hz vertical blank taken by a short handler) beside the bare core.
#include "bench_allocations.h"

#include "cpu/psx/psx.h"

#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/schedule.h"
#include "video/video.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {
namespace psx_periph_bench {

constexpr u32 RAM_BYTES = 0x400000;
constexpr u32 CPU_CLOCK = 118'540'808;
constexpr u32 CODE = 0x1000;
constexpr u32 BUFFER = 0x10000;
constexpr u32 OT_WORDS = 0x10000;
constexpr u32 OT_TOP = 0x100000 + 4 * (OT_WORDS - 1);
constexpr u32 LIST_BASE = 0x200000;
constexpr u32 LIST_NODES = 1024;
constexpr u32 NODE_WORDS = 16;
constexpr int SLICE = 100000;

// the core's checksum loop: s0 = buffer, v0 = sum
const u32 s_mixed[] = {
	0x02006025, 0x34080100, 0x8d8d0000, 0x918f0001, 0x00027140, 0x0002c6c2, 0x01d87025, 0x01cd1026,
	0x00481021, 0x004f1021, 0xa5820002, 0x2508ffff, 0x1500fff5, 0x258c0004, 0x08000400, 0x00000000
};

// at the RAM vector: acknowledge everything and return
const u32 s_vblank_handler[] = {
	0x3c1a1f80, // lui k0,0x1f80
	0xaf401070, // sw zero,0x1070(k0)
	0x401a7000, // mfc0 k0,epc
	0x00000000, // nop
	0x03400008, // jr k0
	0x42000010  // rfe
};

DECLARE_DEVICE_TYPE(PSX_PERIPH_BENCH_CPU, periph_bench_cpu_device)
DECLARE_DEVICE_TYPE(PSX_PERIPH_BENCH_VBLANK, periph_bench_vblank_device)

class periph_bench_cpu_device : public psxcpu_device
{
public:
	periph_bench_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: psxcpu_device(mconfig, PSX_PERIPH_BENCH_CPU, tag, owner, clock)
	{
	}

	int run(int cycles)
	{
		m_cycles_left = cycles;
		execute_run();
		return m_cycles_left;
	}
};

// a 60 Hz vertical blank on the controller's input 0, as the GPU gives it
class periph_bench_vblank_device : public device_t
{
public:
	periph_bench_vblank_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, PSX_PERIPH_BENCH_VBLANK, tag, owner, clock)
		, m_vblank(*this)
	{
	}

	auto vblank() { return m_vblank.bind(); }

protected:
	void device_start() override
	{
		m_vblank.resolve_safe();
		timer_alloc(0)->adjust(attotime::from_hz(60), 0, attotime::from_hz(60));
	}
	void device_timer(emu_timer &, u32, int, void *) override { m_vblank(1); }

private:
	devcb_write_line m_vblank;
};

DEFINE_DEVICE_TYPE(PSX_PERIPH_BENCH_CPU, periph_bench_cpu_device, "psx_periph_bench_cpu", "PSX peripherals benchmark CPU")
DEFINE_DEVICE_TYPE(PSX_PERIPH_BENCH_VBLANK, periph_bench_vblank_device, "psx_periph_bench_vblank", "PSX peripherals benchmark VBLANK")

class periph_bench_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		auto &cpu = config.device_add<periph_bench_cpu_device>("maincpu", PSX_PERIPH_BENCH_CPU, CPU_CLOCK);
		cpu.subdevice<ram_device>("ram")->set_default_size("4M");
		config.device_add<periph_bench_vblank_device>("vblank", PSX_PERIPH_BENCH_VBLANK, 0)
				.vblank().set(":maincpu:irq", FUNC(psxirq_device::intin0));
	}
};

DEFINE_DRIVER_TYPE(PSX_PERIPH_BENCH_DRIVER, periph_bench_driver, "psxperiphbench", "PSX Peripherals Benchmark System")

struct periph_system
{
	game_driver driver{ PSX_PERIPH_BENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "psxperiphbench" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
	periph_bench_cpu_device &cpu;
	psxdma_device &dma;
	psxirq_device &irq;
	address_space *space = nullptr;
	u64 list_sum = 0;

	periph_system()
		: cpu(dynamic_cast<periph_bench_cpu_device &>(*config.root_device().subdevice("maincpu")))
		, dma(*cpu.subdevice<psxdma_device>("dma"))
		, irq(*cpu.subdevice<psxirq_device>("irq"))
	{
		// a list's words summed, as a device taking them would read them
		dma.install_write_handler(2, [this] (const psxdma_ram &ram, u32 address, u32 count) {
			u64 sum = list_sum;
			for (u32 k = 0; k < count; k++)
				sum += ram.read_word(address + 4 * k);
			list_sum = sum;
		});
		memory_region *const region = machine.memory().region_alloc(":maincpu:rom", 0x80000, 4, ENDIANNESS_LITTLE);
		std::memset(region->base(), 0, 0x80000);
		emu_test::machine_access::start(machine);
		emu_test::machine_access::reset(machine);
		// running, not paced to real time by the frame loop
		emu_test::machine_access::set_phase(machine, machine_phase::RUNNING);
		machine.video().set_throttled(false);
		space = &cpu.space(AS_PROGRAM);

		u8 *const bytes = ram();
		std::memcpy(bytes + CODE, s_mixed, sizeof(s_mixed));
		std::memcpy(bytes + 0x80, s_vblank_handler, sizeof(s_vblank_handler));
		u32 state = 0x12345678;
		for (u32 i = 0; i < 0x1000; i += 4)
		{
			state = state * 1664525 + 1013904223;
			std::memcpy(bytes + BUFFER + i, &state, 4);
		}
		cpu.set_state_int(psxcpu_device::PSXCPU_PC, 0x80000000 | CODE);
		cpu.set_state_int(psxcpu_device::PSXCPU_R0 + 16, 0x80000000 | BUFFER);
		space->write_dword(0x1f8010f0, 0x08000888);
	}
	~periph_system() { emu_test::machine_access::stop(machine); }

	u8 *ram() const { return cpu.subdevice<ram_device>("ram")->pointer(); }

	// the nodes of a list that never repeats, NODE_WORDS words each
	void build_list()
	{
		u32 *const words = reinterpret_cast<u32 *>(ram());
		for (u32 node = 0; node < LIST_NODES; node++)
		{
			const u32 address = LIST_BASE + node * 4 * (NODE_WORDS + 1);
			const u32 next = (node + 1 < LIST_NODES) ? address + 4 * (NODE_WORDS + 1) : 0xffffff;
			words[address / 4] = (NODE_WORDS << 24) | next;
			for (u32 k = 1; k <= NODE_WORDS; k++)
				words[address / 4 + k] = node * k;
		}
	}

	// the whole vertical blank and three counters running on their targets
	void start_peripherals()
	{
		space->write_dword(0x1f801104, 0x0058);
		space->write_dword(0x1f801108, 0x8000);
		space->write_dword(0x1f801100, 0);
		space->write_dword(0x1f801114, 0x0158);
		space->write_dword(0x1f801118, 0x0100);
		space->write_dword(0x1f801110, 0);
		space->write_dword(0x1f801124, 0x0258);
		space->write_dword(0x1f801128, 0x2000);
		space->write_dword(0x1f801120, 0);
		space->write_dword(0x1f801074, 0x0001);
		cpu.set_state_int(psxcpu_device::PSXCPU_CP0R0 + psxcpu_device::CP0_SR, 0x00000401);
	}
};

void BM_PsxDmaOrderingTableClear(benchmark::State &state)
{
	periph_system system;
	address_space &space = *system.space;
	u64 words = 0;
	const u64 before = vexo_bench::allocations();
	for (auto _ : state)
	{
		space.write_dword(0x1f8010e0, OT_TOP);
		space.write_dword(0x1f8010e4, OT_WORDS);
		space.write_dword(0x1f8010e8, 0x11000002);
		words += OT_WORDS;
	}
	vexo_bench::check_no_allocations(state, before);
	benchmark::DoNotOptimize(system.ram()[0x100000]);
	state.SetItemsProcessed(s64(words));
}
BENCHMARK(BM_PsxDmaOrderingTableClear);

// the same table written by a plain loop into a host array
void BM_PlainOrderingTableLoop(benchmark::State &state)
{
	std::vector<u32> ram(RAM_BYTES / 4);
	u64 words = 0;
	for (auto _ : state)
	{
		u32 cur = OT_TOP;
		for (u32 k = 0; k + 1 < OT_WORDS; k++)
		{
			const u32 link = (cur - 4) & 0xffffff;
			ram[(cur & (RAM_BYTES - 1)) >> 2] = link;
			cur = link;
		}
		ram[(cur & (RAM_BYTES - 1)) >> 2] = 0xffffff;
		benchmark::ClobberMemory();
		words += OT_WORDS;
	}
	state.SetItemsProcessed(s64(words));
}
BENCHMARK(BM_PlainOrderingTableLoop);

void BM_PsxDmaLinkedList(benchmark::State &state)
{
	periph_system system;
	system.build_list();
	address_space &space = *system.space;
	u64 words = 0;
	const u64 before = vexo_bench::allocations();
	for (auto _ : state)
	{
		space.write_dword(0x1f8010a0, LIST_BASE);
		space.write_dword(0x1f8010a8, 0x01000401);
		words += LIST_NODES * (NODE_WORDS + 1);
	}
	vexo_bench::check_no_allocations(state, before);
	benchmark::DoNotOptimize(system.list_sum);
	state.SetItemsProcessed(s64(words));
}
BENCHMARK(BM_PsxDmaLinkedList);

// the same nodes walked and summed by a plain loop over a host array
void BM_PlainLinkedListLoop(benchmark::State &state)
{
	periph_system system;
	system.build_list();
	std::vector<u32> ram(RAM_BYTES / 4);
	std::memcpy(ram.data(), system.ram(), RAM_BYTES);
	u64 sum = 0, words = 0;
	for (auto _ : state)
	{
		u32 address = LIST_BASE;
		while (address != 0xffffff)
		{
			const u32 header = ram[(address & (RAM_BYTES - 1)) >> 2];
			for (u32 k = 0; k < (header >> 24); k++)
				sum += ram[((address + 4 + 4 * k) & (RAM_BYTES - 1)) >> 2];
			address = header & 0xffffff;
		}
		words += LIST_NODES * (NODE_WORDS + 1);
	}
	benchmark::DoNotOptimize(sum);
	state.SetItemsProcessed(s64(words));
}
BENCHMARK(BM_PlainLinkedListLoop);

// a request on input 0 with its mask bit set: the controller drives the
// CPU's line, and the scheduler hands it to execute_set_input, which enters
// the exception
void BM_PsxIrqRequestToExceptionEntry(benchmark::State &state)
{
	periph_system system;
	address_space &space = *system.space;
	device_scheduler &scheduler = system.machine.scheduler();
	space.write_dword(0x1f801074, 0x0001);
	u64 entries = 0;
	for (auto _ : state)
	{
		system.cpu.set_state_int(psxcpu_device::PSXCPU_CP0R0 + psxcpu_device::CP0_SR, 0x00000401);
		system.irq.intin0(1);
		scheduler.timeslice();
		space.write_dword(0x1f801070, 0);
		++entries;
	}
	benchmark::DoNotOptimize(system.cpu.state_int(psxcpu_device::PSXCPU_PC));
	state.SetItemsProcessed(s64(entries));
}
BENCHMARK(BM_PsxIrqRequestToExceptionEntry);

void BM_PsxRootCounterRead(benchmark::State &state)
{
	periph_system system;
	address_space &space = *system.space;
	system.start_peripherals();
	u64 reads = 0, sum = 0;
	const u64 before = vexo_bench::allocations();
	for (auto _ : state)
	{
		sum += space.read_dword(0x1f801100);
		sum += space.read_dword(0x1f801110);
		sum += space.read_dword(0x1f801120);
		reads += 3;
	}
	vexo_bench::check_no_allocations(state, before);
	benchmark::DoNotOptimize(sum);
	state.SetItemsProcessed(s64(reads));
}
BENCHMARK(BM_PsxRootCounterRead);

// the core's loop straight through execute_run: no scheduler, no timers
void BM_PsxBareCoreMixedLoop(benchmark::State &state)
{
	periph_system system;
	u64 instructions = 0;
	for (auto _ : state)
	{
		system.cpu.run(SLICE);
		instructions += SLICE;
	}
	benchmark::DoNotOptimize(system.cpu.state_int(psxcpu_device::PSXCPU_R0 + 2));
	state.SetItemsProcessed(s64(instructions));
	state.counters["MIPS"] = benchmark::Counter(double(instructions) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PsxBareCoreMixedLoop);

// the same loop on the full device under the scheduler, with the counters
// expiring on their targets and the vertical blank taken 60 times a second
void BM_PsxFullDeviceMixedLoop(benchmark::State &state)
{
	periph_system system;
	system.start_peripherals();
	device_scheduler &scheduler = system.machine.scheduler();
	// one slice first, so that what the first slice sets up once is not counted
	for (const u64 warm = system.cpu.total_cycles() + SLICE; system.cpu.total_cycles() < warm; )
		scheduler.timeslice();
	const u64 start = system.cpu.total_cycles();
	const u64 before = vexo_bench::allocations();
	for (auto _ : state)
	{
		const u64 target = system.cpu.total_cycles() + SLICE;
		while (system.cpu.total_cycles() < target)
			scheduler.timeslice();
	}
	vexo_bench::check_no_allocations(state, before);
	const u64 instructions = system.cpu.total_cycles() - start;
	benchmark::DoNotOptimize(system.cpu.state_int(psxcpu_device::PSXCPU_R0 + 2));
	state.SetItemsProcessed(s64(instructions));
	state.counters["MIPS"] = benchmark::Counter(double(instructions) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PsxFullDeviceMixedLoop);

} // namespace psx_periph_bench
} // anonymous namespace
