// The support devices against their plain counterparts in the same run: a
// latch round trip through the scheduler against a bare zero-delay timer,
// FIFO pairs against a plain ring, and the bank window against its own space.
#include "bench_allocations.h"

#include "machine/7200fifo.h"
#include "machine/bankdev.h"
#include "machine/gen_latch.h"

#include "addrmap.h"
#include "dimemory.h"
#include "driver.h"
#include "emumem.h"
#include "emuopts.h"
#include "gamedrv.h"
#include "machine.h"
#include "main.h"
#include "mconfig.h"
#include "schedule.h"

#include "../tests/devices/machine/bankdev_fixture.h"
#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

// what the bare zero-delay timers of the baseline call
struct landing_counter
{
	u64 done = 0;
	void landed(void *, s32) { ++done; }
};

void bank_contents(address_map &map)
{
	map(0x800000, 0x80ffff).ram();
}

class support_bench_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		config.device_add("latch", GENERIC_LATCH_8, 0);
		config.device_add("fifo", IDT7202, 0);
		config.device_add("host", BANK_HOST_record, 0);
		config.device_add<address_map_bank_device>("bank", ADDRESS_MAP_BANK, 0)
				.set_map(address_map_constructor([] (address_map &map) { bank_contents(map); }, "bank_contents"))
				.set_endianness(ENDIANNESS_LITTLE).set_data_width(32).set_addr_width(24).set_stride(0x800000);
	}
};

DEFINE_DRIVER_TYPE(SUPPORT_BENCH_DRIVER, support_bench_driver, "benchsupport", "Benchmark Support Devices")

struct support_system
{
	support_system()
	{
		emu_test::machine_access::start(machine);
		emu_test::machine_access::reset(machine);
	}
	~support_system() { emu_test::machine_access::stop(machine); }

	template <class T>
	T &device(const char *tag) { return *config.root_device().subdevice<T>(tag); }

	game_driver driver{ SUPPORT_BENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "benchsupport" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
};

using vexo_bench::check_no_allocations;

// A word written, landed by the scheduler's zero-delay timer in the next
// slice and read back; items are the words read.
void BM_LatchRoundTrip(benchmark::State &state)
{
	support_system system;
	generic_latch_8_device &latch = system.device<generic_latch_8_device>("latch");
	device_scheduler &scheduler = system.machine.scheduler();
	for (int i = 0; i < 16; ++i)
	{
		latch.write(u8(i));
		scheduler.timeslice();
		benchmark::DoNotOptimize(latch.read());
	}
	u64 const before = vexo_bench::allocations();
	u64 round_trips = 0;
	u8 word = 0;
	for (auto _ : state)
	{
		latch.write(++word);
		scheduler.timeslice();
		round_trips += (latch.pending_r() && (latch.read() == word)) ? 1 : 0;
	}
	check_no_allocations(state, before);
	if (round_trips != u64(state.iterations()))
		state.SkipWithError("a word did not arrive");
	state.SetItemsProcessed(s64(round_trips));
}
BENCHMARK(BM_LatchRoundTrip);

// the same slices with a bare zero-delay timer in place of the latch
void BM_LatchBaselineZeroDelayTimer(benchmark::State &state)
{
	support_system system;
	landing_counter counter;
	device_scheduler &scheduler = system.machine.scheduler();
	auto const set_timer = [&] { scheduler.timer_set(attotime::zero, timer_expired_delegate(&landing_counter::landed, "landing_counter::landed", &counter)); };
	for (int i = 0; i < 16; ++i)
	{
		set_timer();
		scheduler.timeslice();
	}
	u64 const landed = counter.done;
	u64 const before = vexo_bench::allocations();
	for (auto _ : state)
	{
		set_timer();
		scheduler.timeslice();
	}
	check_no_allocations(state, before);
	if (counter.done - landed != u64(state.iterations()))
		state.SkipWithError("a timer did not fire");
	state.SetItemsProcessed(s64(counter.done - landed));
}
BENCHMARK(BM_LatchBaselineZeroDelayTimer);

void BM_FifoWriteReadPair(benchmark::State &state)
{
	support_system system;
	fifo7200_device &fifo = system.device<fifo7200_device>("fifo");
	for (int i = 0; i < 700; ++i)
		fifo.fifo_write(u16(i));
	u16 word = 0;
	for (auto _ : state)
	{
		fifo.fifo_write(word++);
		benchmark::DoNotOptimize(fifo.fifo_read());
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FifoWriteReadPair);

// a plain ring of 1024 words at the same fill level
void BM_FifoBaselinePlainRing(benchmark::State &state)
{
	std::array<u16, 1024> ring{};
	int read_ptr = 0;
	int write_ptr = 700;
	u16 word = 0;
	for (auto _ : state)
	{
		ring[size_t(write_ptr)] = word++ & 0x1ff;
		write_ptr = (write_ptr + 1) % 1024;
		benchmark::DoNotOptimize(ring[size_t(read_ptr)]);
		read_ptr = (read_ptr + 1) % 1024;
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FifoBaselinePlainRing);

void BM_BankWindowRead32(benchmark::State &state)
{
	support_system system;
	system.device<address_map_bank_device>("bank").set_bank(1);
	address_space &host = system.device<bank_host_device>("host").space(0);
	offs_t address = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(host.read_dword(0x1f000000 + address));
		address = (address + 4) & 0xfffc;
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BankWindowRead32);

// the same words read from the device's space directly
void BM_BankBaselineDeviceSpace(benchmark::State &state)
{
	support_system system;
	address_space &own = system.device<address_map_bank_device>("bank").space(0);
	offs_t address = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(own.read_dword(0x800000 + address));
		address = (address + 4) & 0xfffc;
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BankBaselineDeviceSpace);

} // anonymous namespace
