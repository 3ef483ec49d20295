// The Raizing board running the test BIOS's frame loop over its raizing
// module headless and unthrottled, as the Tecmo board's frame loop runs
// (BM_ZnBootFrameLoop in the same run): the SPU silent, the 68000 running
// raizing_sound.m68k and the YMF271 playing the FM group it keys anew on the
// module's command every quarter second.
#include "drivers/zn/raizing.h"
#include "drivers/zn/zn_ports.h"

#include "bench_allocations.h"
#include "zn_bench_system.h"

#include "machine/machine.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class raizing_bench_state : public raizing_zn_state
{
public:
	using raizing_zn_state::raizing_zn_state;

	void configure(machine_config &config) { coh1002e(config); }
};

} // anonymous namespace

// the regions come from the benchmark, not from a ROM set
SYSTEM_DRIVER_RECORD(znraizingbench, 0, "2026", "Vexo", raizing_bench_state, configure, construct_ioport_znt, empty_init, nullptr, 0, "Raizing board benchmark", __FILE__)

namespace {

constexpr int AUDIBLE_PEAK = 1000;

vexo_bench::zn_system::region_filler raizing_regions(const std::vector<u8> &program)
{
	return [&program] (memory_manager &memory)
	{
		memory_region &banked = *memory.region_alloc(":bankedroms", 0x1800000, 4, ENDIANNESS_LITTLE);
		std::memset(banked.base(), 0, banked.bytes());
		u8 *const audio = memory.region_alloc(":audiocpu", 0x80000, 1, ENDIANNESS_LITTLE)->base();
		std::memset(audio, 0, 0x80000);
		// the little-endian region holds each of the bus's words low byte first
		for (std::size_t i = 0; i < program.size(); ++i)
			audio[i ^ 1] = program[i];
		std::memset(memory.region_alloc(":ymf", 0x400000, 1, ENDIANNESS_LITTLE)->base(), 0, 0x400000);
	};
}

void BM_ZnRaizingFrameLoop(benchmark::State &state)
{
#if defined(VEXO_ZN_BIOS_DIR) && defined(ZN_BOARD_PROGRAM_DIR)
	std::vector<u8> const bios = vexo_bench::read_file(std::string(VEXO_ZN_BIOS_DIR) + "/raizing.bin");
	std::vector<u8> const program = vexo_bench::read_file(std::string(ZN_BOARD_PROGRAM_DIR) + "/raizing_sound.bin");
#else
	std::vector<u8> const bios, program;
#endif
	if ((bios.size() != 0x80000) || program.empty())
	{
		state.SkipWithError("the raizing BIOS module or the 68000 program was not built");
		return;
	}
	vexo_bench::zn_system system(bios, driver_znraizingbench, raizing_regions(program));
	system.run_frames(120);  // past the BIOS's one pass over the board
	system.osd.peak = 0;
	system.run_frames(30);
	if (system.osd.peak < AUDIBLE_PEAK)
	{
		state.SkipWithError("the YMF271 is not playing");
		return;
	}
	u64 frames = 0;
	u64 const before = vexo_bench::allocations();
	attotime const start = system.machine.time();
	for (auto _ : state)
	{
		system.run_frames(60);
		frames += 60;
	}
	vexo_bench::check_no_allocations(state, before);
	state.counters["frames_per_second"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
	state.counters["x_realtime"] = benchmark::Counter((system.machine.time() - start).as_double(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZnRaizingFrameLoop)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // anonymous namespace
