// Device callbacks: a write to one member function, a read ORing two
// targets, and a line write queued on an executing device's input line.
#include "device/devcb.h"

#include "device/diexec.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/schedule.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

namespace {

// Gives the line write an executing device to queue on. execute_run spends its whole grant at once
// by zeroing m_icount, the counter registered at start, so a time slice here is almost all
// scheduler and callback work.
class bench_cpu_device : public device_t, public device_execute_interface
{
public:
	bench_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	void device_start() override { set_cycle_counter(m_icount); }
	void execute_run() override { m_icount = 0; }

private:
	int m_icount = 0;
};

class bench_target_device : public device_t
{
public:
	bench_target_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// The sum wraps modulo 256 because m_sum is a u8: with m_sum at 250, offset 4 and data 4 leave
	// 2.
	void write(offs_t offset, u8 data) { m_sum += offset + data; }
	u8 read_low(offs_t offset) { return u8(offset); }
	u8 read_high() { return m_sum; }

	u8 m_sum = 0;

protected:
	void device_start() override { }
};

class bench_owner_device : public device_t
{
public:
	bench_owner_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	devcb_write8 m_write;
	devcb_read8 m_read;
	devcb_write_line m_line;

protected:
	void device_start() override
	{
		// The callbacks were bound by tag during configuration and are resolved here, at start;
		// the benchmarks call them only after bench_system has started the machine.
		m_write.resolve_safe();
		m_read.resolve_safe(0);
		m_line.resolve_safe();
	}
};

class bench_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override;
};

DECLARE_DEVICE_TYPE(DEVCB_BENCH_CPU, bench_cpu_device)
DECLARE_DEVICE_TYPE(DEVCB_BENCH_TARGET, bench_target_device)
DECLARE_DEVICE_TYPE(DEVCB_BENCH_OWNER, bench_owner_device)
DEFINE_DEVICE_TYPE(DEVCB_BENCH_CPU, bench_cpu_device, "devcb_bench_cpu", "Callback Benchmark CPU")
DEFINE_DEVICE_TYPE(DEVCB_BENCH_TARGET, bench_target_device, "devcb_bench_target", "Callback Benchmark Target")
DEFINE_DEVICE_TYPE(DEVCB_BENCH_OWNER, bench_owner_device, "devcb_bench_owner", "Callback Benchmark Owner")
DEFINE_DRIVER_TYPE(DEVCB_BENCH_DRIVER, bench_driver, "devcbbench", "Callback Benchmark System")

bench_cpu_device::bench_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, DEVCB_BENCH_CPU, tag, owner, clock)
	, device_execute_interface(mconfig, *this)
{
}

bench_target_device::bench_target_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, DEVCB_BENCH_TARGET, tag, owner, clock)
{
}

bench_owner_device::bench_owner_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, DEVCB_BENCH_OWNER, tag, owner, clock)
	, m_write(*this)
	, m_read(*this)
	, m_line(*this)
{
}

void bench_driver::device_add_mconfig(machine_config &config)
{
	config.device_add("cpu", DEVCB_BENCH_CPU, 1'000'000);
	config.device_add("target", DEVCB_BENCH_TARGET, 0);
	auto &owner = static_cast<bench_owner_device &>(config.device_add("owner", DEVCB_BENCH_OWNER, 0));
	owner.m_write.bind().set("target", FUNC(bench_target_device::write));
	// The masks split the byte between the two targets, so ORing cannot mix their bits. In the
	// read benchmark nothing writes to the target, m_sum stays 0, and offset 0x25 reads as 0x05 |
	// 0x00 = 0x05.
	owner.m_read.bind().set("target", FUNC(bench_target_device::read_low)).mask(0x0f);
	owner.m_read.bind().append("target", FUNC(bench_target_device::read_high)).mask(0xf0);
	owner.m_line.bind().set_inputline("cpu", 0);
}

// Members are built in declaration order and depend on those above them: manager takes options and
// osd, config takes driver and options, machine takes config and manager. Keep this order. The
// constructor body starts the machine once they all exist.
struct bench_system
{
	bench_system() { emu_test::machine_access::start(machine); }

	// Dereferences the lookup unchecked, so the tag must match the one device_add_mconfig gives.
	bench_owner_device &owner() { return static_cast<bench_owner_device &>(*config.root_device().subdevice("owner")); }

	game_driver driver{ DEVCB_BENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "devcbbench" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
};

void BM_WriteOneDelegate(benchmark::State &state)
{
	bench_system system;
	devcb_write8 &cb = system.owner().m_write;
	// One u8 feeds both offset and data, so offsets run from 0 to 255 and then start again.
	u8 data = 0;
	for (auto _ : state)
	{
		cb(offs_t(data), data);
		++data;
	}
	benchmark::DoNotOptimize(data);
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteOneDelegate);

void BM_ReadTwoTargets(benchmark::State &state)
{
	bench_system system;
	devcb_read8 &cb = system.owner().m_read;
	offs_t offset = 0;
	for (auto _ : state)
		benchmark::DoNotOptimize(cb(offset++));
	// One item is one callback call, though each call reads two targets.
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadTwoTargets);

// Sixteen changes queued, then the scheduler applies them: the line's queue
// never overflows, so this is the cost a running device sees.
void BM_LineWriteSynced(benchmark::State &state)
{
	bench_system system;
	devcb_write_line &cb = system.owner().m_line;
	device_scheduler &scheduler = system.machine.scheduler();
	for (auto _ : state)
	{
		// Levels alternate 0, 1 and so on to a final 1, and as the next batch begins on 0, they
		// keep alternating from batch to batch.
		for (int i = 0; i < 16; ++i)
			cb(i & 1);
		// the queued changes are due now: the slice fires them and returns
		scheduler.timeslice();
	}
	// Counts line writes, not slices, so each item carries a sixteenth of a timeslice call.
	state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_LineWriteSynced);

} // anonymous namespace
