// What the debugger's records cost the R3000 of the Tecmo board running its
// test BIOS: a trace with a flush per line (/0, traced lines per host second)
// and PC tracking, a disassembly and a CRC per instruction (/1, R3000 cycles
// per host second; BM_DebuggerR3000/1 is the same run without it).
#include "zn_bench_system.h"

#include "debug/debugcpu.h"
#include "debug/debugger.h"

#include "device/diexec.h"

#include <cstdio>

namespace {

using vexo_bench::zn_system;

void BM_DebuggerRecordR3000(benchmark::State &state)
{
	std::vector<u8> const bios = vexo_bench::zn_test_bios();
	if (bios.size() != 0x80000)
	{
		state.SkipWithError("the test BIOS was not built (the tests are off)");
		return;
	}
	bool const tracing = state.range(0) == 0;
	zn_system system(bios, driver_znbootbench, zn_system::region_filler(), true);
	cpu_device &cpu = *system.machine.root_device().subdevice<cpu_device>("maincpu");
	device_debug &debug = *cpu.debug();
	debug.go();  // the debugger starts stopped: run as a user's "go" does
	system.run_frames(120);

	// the loop folding would write almost nothing of an idle loop: every line goes out
	FILE *const trace = tracing ? std::tmpfile() : nullptr;
	if (tracing)
		debug.trace(trace, false, false, false, nullptr);
	else
		debug.set_pc_tracking(true);

	u64 const start = cpu.total_cycles();
	u32 const lines = debug.history_count();
	for (auto _ : state)
		system.run_frames(1);
	state.SetItemsProcessed(tracing ? s64(debug.history_count() - lines) : s64(cpu.total_cycles() - start));
	debug.trace(nullptr, false, false, false, nullptr);
}
BENCHMARK(BM_DebuggerRecordR3000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // anonymous namespace
