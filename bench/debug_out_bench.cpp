// "out" of a Z80 routine that returns after a loop of 262,140 instructions,
// beside the same loop run for as many cycles under "go" with nothing set.
// Counter "ratio": the time of the run under "go" over the time of the
// "out"; at least 0.33 means a step out runs at a third of the debugger's
// speed or better.
#include "debug_z80_loop.h"

#include "machine/schedule.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {
namespace debug_out_bench {

using vexo_bench::debug_z80::loop_system;

// org 0: ld sp,0f000h; top: call sub; jr top;
// sub: ld bc,0ffffh; inner: dec bc; ld a,b; or c; jr nz,inner; ret
const u8 s_loop_routine[] = { 0x31, 0x00, 0xf0, 0xcd, 0x08, 0x00, 0x18, 0xfb, 0x01, 0xff, 0xff, 0x0b, 0x78, 0xb1, 0x20, 0xfb, 0xc9 };
// given in decimal: "b" alone would be the register
constexpr offs_t LOOP_ADDRESS = 0x000b;

void BM_DebugOutOfALongLoop(benchmark::State &state)
{
	loop_system stepped(true, false, s_loop_routine);
	loop_system plain(true, false, s_loop_routine);
	plain.run_frames(1);
	double out_time = 0, go_time = 0;
	for (auto _ : state)
	{
		// stopped, then run to the loop's first instruction, then out of the routine
		std::size_t const stops = stepped.osd.stops.size();
		stepped.osd.lines = { util::string_format("go #%u", LOOP_ADDRESS), "out" };
		stepped.machine.root_device().subdevice("maincpu")->debug()->halt_on_next_instruction("benchmark\n");
		while (stepped.osd.stops.size() < stops + 3)
			stepped.machine.scheduler().timeslice();
		auto const &in_loop = stepped.osd.stops[stops + 1];
		auto const &returned = stepped.osd.stops[stops + 2];
		out_time += std::chrono::duration<double>(returned.when - in_loop.when).count();
		u64 const cycles = returned.cycles - in_loop.cycles;

		auto const start = std::chrono::steady_clock::now();
		plain.run_for(attotime::from_hz(4'000'000) * u32(cycles));
		go_time += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	}
	state.counters["ratio"] = (out_time > 0) ? (go_time / out_time) : 0.0;
	state.counters["out_ms"] = benchmark::Counter(out_time * 1000, benchmark::Counter::kAvgIterations);
	state.counters["go_ms"] = benchmark::Counter(go_time * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DebugOutOfALongLoop)->Unit(benchmark::kMillisecond);

} // namespace debug_out_bench
} // anonymous namespace
