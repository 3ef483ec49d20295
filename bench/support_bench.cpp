// The support devices against their plain counterparts in the same run: a
// latch round trip between two processors against the same trip through a
// bare zero-delay timer, FIFO pairs against a plain ring, and the bank window
// against its own space, and flash array reads against a plain byte array.
#include "bench_allocations.h"

#include "machine/7200fifo.h"
#include "machine/bankdev.h"
#include "machine/gen_latch.h"
#include "machine/intelfsh.h"

#include "device/diexec.h"
#include "device/dimemory.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/schedule.h"
#include "memory/addrmap.h"
#include "memory/emumem.h"

#include "../tests/devices/machine/bankdev_fixture.h"
#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

DECLARE_DEVICE_TYPE(LATCH_BENCH_CPU, latch_cpu_device)

// What the two processors pass their words through: the latch, or, for the
// baseline, a bare zero-delay timer that lands the word in a plain variable.
struct mailbox
{
	generic_latch_8_device *latch = nullptr;
	bool landed = false;
	u8 word = 0;

	void land(void *, s32 param) { word = u8(param); landed = true; }
	bool pending() const { return latch ? (latch->pending_r() != 0) : landed; }
	void write(device_scheduler &scheduler, u8 data)
	{
		if (latch)
			return latch->write(data);
		scheduler.timer_set(attotime::zero, timer_expired_delegate(&mailbox::land, "mailbox::land", this), data);
	}
	u8 read()
	{
		if (latch)
			return latch->read();
		landed = false;
		return word;
	}
};

// One side of the mailbox between two processors: the writer writes the next
// word once the last was read, the reader reads a word once one is pending;
// each instruction takes a cycle, and a side with nothing to do idles away
// the rest of its grant, as a core waiting on a status bit would.
class latch_cpu_device : public device_t, public device_execute_interface
{
public:
	latch_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, LATCH_BENCH_CPU, tag, owner, clock)
		, device_execute_interface(mconfig, *this)
	{
	}

	mailbox *box = nullptr;
	bool writer = false;
	u8 word = 0;          // the last word written or read
	u64 words = 0;        // words written or read
	u64 wrong = 0;        // words read that were not the next

protected:
	void device_start() override { set_cycle_counter(m_icount); }

	void execute_run() override
	{
		if (!box)
			m_icount = 0;
		while (m_icount > 0)
		{
			--m_icount;
			if (writer && !box->pending())
			{
				// the write's zero-delay timer ends the slice here
				box->write(machine().scheduler(), ++word);
				++words;
			}
			else if (!writer && box->pending())
			{
				u8 const read = box->read();
				wrong += (read != u8(word + 1)) ? 1 : 0;
				word = read;
				++words;
			}
			else
				m_icount = 0;
		}
	}

private:
	int m_icount = 0;
};

DEFINE_DEVICE_TYPE(LATCH_BENCH_CPU, latch_cpu_device, "latch_bench_cpu", "Benchmark Latch CPU")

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
		// the writer first: a write ends the slice where it was made, and the
		// devices after it run only to there
		config.set_maximum_quantum(attotime::from_hz(6000));
		config.device_add("writer", LATCH_BENCH_CPU, 33'868'800);
		config.device_add("reader", LATCH_BENCH_CPU, 8'000'000);
		config.device_add("latch", GENERIC_LATCH_8, 0);
		config.device_add("fifo", IDT7202, 0);
		config.device_add("flash", AMD_29F040, 0);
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

	// emulated time runs as fast as the host makes it, started or not
	static emu_options &unthrottled(emu_options &options)
	{
		options.set_value(OPTION_THROTTLE, "0", 150);
		options.set_value(OPTION_UPDATEINPAUSE, "1", 150);
		return options;
	}

	template <class T>
	T &device(const char *tag) { return *config.root_device().subdevice<T>(tag); }

	game_driver driver{ SUPPORT_BENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "benchsupport" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, unthrottled(options) };
	running_machine machine{ config, manager };
};

using vexo_bench::check_no_allocations;

// Words written on one processor and read on the other, through the box. The
// write's timer ends the pass it was made in and the time slice with it, so
// the word is read in a pass of the next: a slice runs the reader's pass,
// then the writer's next write. Each round trip runs slices until the reader
// has the word; items are the words read.
void latch_round_trips(benchmark::State &state, bool through_latch)
{
	support_system system;
	mailbox box;
	if (through_latch)
		box.latch = &system.device<generic_latch_8_device>("latch");
	latch_cpu_device &writer = system.device<latch_cpu_device>("writer");
	latch_cpu_device &reader = system.device<latch_cpu_device>("reader");
	writer.box = reader.box = &box;
	writer.writer = true;
	device_scheduler &scheduler = system.machine.scheduler();
	for (int i = 0; i < 32; ++i)
		scheduler.timeslice();
	u64 const before = vexo_bench::allocations();
	u64 const read_before = reader.words;
	u64 slices = 0;
	bool stuck = false;
	for (auto _ : state)
	{
		u64 const words = reader.words;
		for (int i = 0; (reader.words == words) && !stuck; ++i)
		{
			scheduler.timeslice();
			++slices;
			stuck = (i == 16);
		}
	}
	check_no_allocations(state, before);
	u64 const round_trips = reader.words - read_before;
	if (stuck || (round_trips != u64(state.iterations())) || reader.wrong)
		state.SkipWithError("a word did not arrive, or arrived out of order");
	state.counters["timeslice_calls_per_round_trip"] = double(slices) / double(std::max<u64>(round_trips, 1));
	state.SetItemsProcessed(s64(round_trips));
}

void BM_LatchRoundTrip(benchmark::State &state)
{
	latch_round_trips(state, true);
}
BENCHMARK(BM_LatchRoundTrip);

// the same processors passing their words through bare zero-delay timers
void BM_LatchBaselineZeroDelayTimer(benchmark::State &state)
{
	latch_round_trips(state, false);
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

// array-mode reads across the 512K chip: a mode switch and an index
void BM_FlashReadFull(benchmark::State &state)
{
	support_system system;
	intelfsh_device &flash = system.device<intelfsh_device>("flash");
	u32 offset = 0;
	u64 const before = vexo_bench::allocations();
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(flash.read_full(offset));
		offset = (offset + 0x101) & 0x7ffff;
	}
	check_no_allocations(state, before);
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlashReadFull);

// the same offsets read from a plain byte array of the chip's size
void BM_FlashBaselineByteArray(benchmark::State &state)
{
	std::vector<u8> array(0x80000, 0xff);
	u32 offset = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(array[offset]);
		offset = (offset + 0x101) & 0x7ffff;
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlashBaselineByteArray);

} // anonymous namespace
