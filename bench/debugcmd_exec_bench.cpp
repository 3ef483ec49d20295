// A Z80 running the debugger tests' loop for ten 60 Hz frames under "go"
// with 16 breakpoints whose conditions stay false and 4 watchpoints on pages
// it never touches, beside the same run with the debugger off. Counter
// "ratio": the plain run's time over the run with points; at least 0.5 means
// the points cost at most twice the plain run.
#include "debug_z80_loop.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {
namespace debugcmd_exec_bench {

using vexo_bench::debug_z80::loop_system;

void BM_DebugGoWithPoints(benchmark::State &state)
{
	loop_system plain(false);
	loop_system pointed(true);
	plain.run_frames(1);
	pointed.run_frames(1);
	double plain_time = 0, pointed_time = 0;
	for (auto _ : state)
	{
		auto const start = std::chrono::steady_clock::now();
		plain.run_frames(10);
		auto const middle = std::chrono::steady_clock::now();
		pointed.run_frames(10);
		auto const end = std::chrono::steady_clock::now();
		plain_time += std::chrono::duration<double>(middle - start).count();
		pointed_time += std::chrono::duration<double>(end - middle).count();
	}
	if (pointed.machine.debugger()->cpu().execution_stopped())
		state.SkipWithError("the run with points stopped");
	state.counters["ratio"] = (pointed_time > 0) ? (plain_time / pointed_time) : 0.0;
	state.counters["plain_ms"] = benchmark::Counter(plain_time * 1000, benchmark::Counter::kAvgIterations);
	state.counters["points_ms"] = benchmark::Counter(pointed_time * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DebugGoWithPoints)->Unit(benchmark::kMillisecond);

// the same loop with the debugger on and no point set, for the share of
// the hooks themselves
void BM_DebugGoWithoutPoints(benchmark::State &state)
{
	loop_system system(true, false);
	system.run_frames(1);
	for (auto _ : state)
		system.run_frames(10);
}
BENCHMARK(BM_DebugGoWithoutPoints)->Unit(benchmark::kMillisecond);

} // namespace debugcmd_exec_bench
} // anonymous namespace
