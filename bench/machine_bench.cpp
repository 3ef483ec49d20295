// The running machine: one pass of its main loop over the empty system
// against the time slice alone, and a log line nobody listens to against an
// empty call.
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/schedule.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

extern const game_driver driver____empty;

namespace {

// the empty system started and reset, as its main loop finds it
struct running_empty_system
{
	running_empty_system()
	{
		emu_test::machine_access::start(machine);
		emu_test::machine_access::soft_reset(machine);
	}
	~running_empty_system() { emu_test::machine_access::stop(machine); }

	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver____empty, options };
	running_machine machine{ config, manager };
};

void BM_MainLoopIteration(benchmark::State &state)
{
	running_empty_system system;
	for (auto _ : state)
		emu_test::machine_access::main_loop_iteration(system.machine);
	benchmark::DoNotOptimize(system.machine.time());
}
BENCHMARK(BM_MainLoopIteration);

void BM_TimesliceDirect(benchmark::State &state)
{
	running_empty_system system;
	device_scheduler &scheduler = system.machine.scheduler();
	for (auto _ : state)
		scheduler.timeslice();
	benchmark::DoNotOptimize(system.machine.time());
}
BENCHMARK(BM_TimesliceDirect);

void BM_LogerrorWithoutListener(benchmark::State &state)
{
	running_empty_system system;
	int line = 0;
	for (auto _ : state)
		system.machine.logerror("line %d of %s\n", ++line, "the log");
	benchmark::DoNotOptimize(line);
}
BENCHMARK(BM_LogerrorWithoutListener);

[[gnu::noinline]] void empty_call(const char *text, int value)
{
	benchmark::DoNotOptimize(text);
	benchmark::DoNotOptimize(value);
}

void BM_EmptyOutOfLineCall(benchmark::State &state)
{
	int line = 0;
	for (auto _ : state)
		empty_call("line %d of %s\n", ++line);
	benchmark::DoNotOptimize(line);
}
BENCHMARK(BM_EmptyOutOfLineCall);

} // anonymous namespace
