// The R3000 of the Tecmo board running its test BIOS with the debugger off
// (/0) and on (/1), running with nothing set: R3000 cycles per host second.
#include "zn_bench_system.h"

#include "debug/debugcpu.h"
#include "debug/debugger.h"

#include "diexec.h"

namespace {

using vexo_bench::zn_system;

void BM_DebuggerR3000(benchmark::State &state)
{
	std::vector<u8> const bios = vexo_bench::zn_test_bios();
	if (bios.size() != 0x80000)
	{
		state.SkipWithError("the test BIOS was not built (the tests are off)");
		return;
	}
	bool const debug = state.range(0) != 0;
	zn_system system(bios, driver_znbootbench, zn_system::region_filler(), debug);
	cpu_device &cpu = *system.machine.root_device().subdevice<cpu_device>("maincpu");
	if (debug)
		cpu.debug()->go();  // the debugger starts stopped: run as a user's "go" does
	system.run_frames(120);

	u64 const start = cpu.total_cycles();
	for (auto _ : state)
		system.run_frames(60);
	state.SetItemsProcessed(s64(cpu.total_cycles() - start));
}
BENCHMARK(BM_DebuggerR3000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // anonymous namespace
