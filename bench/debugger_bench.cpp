// The R3000 of the Tecmo board running its test BIOS with the debugger off
// (/0), on with nothing set (/1), and on with one enabled breakpoint that
// never hits (/2): R3000 cycles per host second.
#include "zn_bench_system.h"

#include "debug/debugcpu.h"
#include "debug/debugger.h"

#include "device/diexec.h"

namespace {

using vexo_bench::zn_system;

// the last word of the BIOS, which the test BIOS never runs
constexpr offs_t NEVER_RUN = 0xbfc7fffc;

void BM_DebuggerR3000(benchmark::State &state)
{
	std::vector<u8> const bios = vexo_bench::zn_test_bios();
	if (bios.size() != 0x80000)
	{
		state.SkipWithError("the test BIOS was not built (the tests are off)");
		return;
	}
	bool const debug = state.range(0) != 0;
	bool const breakpoint = state.range(0) == 2;
	zn_system system(bios, driver_znbootbench, zn_system::region_filler(), debug);
	cpu_device &cpu = *system.machine.root_device().subdevice<cpu_device>("maincpu");
	if (breakpoint)
		cpu.debug()->breakpoint_set(NEVER_RUN);
	if (debug)
		cpu.debug()->go();  // the debugger starts stopped: run as a user's "go" does
	system.run_frames(120);

	u64 const start = cpu.total_cycles();
	for (auto _ : state)
		system.run_frames(60);
	state.SetItemsProcessed(s64(cpu.total_cycles() - start));
	if (breakpoint && cpu.debug()->triggered_breakpoint())
		state.SkipWithError("the breakpoint was hit");
}
BENCHMARK(BM_DebuggerR3000)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // anonymous namespace
