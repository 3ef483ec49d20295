// An FX-1B board running the test BIOS's frame loop headless and
// unthrottled, as the Tecmo board's frame loop runs, with the Zoom board's
// test program playing a ZSG-2 voice through the TMS57002: the R3000, the
// MN10200, the DSP and the synthesiser all busy, at the Zoom board's 1/60000 s
// quantum. Beside it the same board with the sound CPU held (its host time
// is the difference), with the DSP held as well, and the Tecmo base board
// alone on the same BIOS.
#include "audio/taito_zm.h"
#include "drivers/zn/taito.h"
#include "drivers/zn/zn_ports.h"

#include "zn_bench_system.h"

#include "machine/machine.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class fx1b_bench_state : public taito_fx1b_state
{
public:
	using taito_fx1b_state::taito_fx1b_state;

	void configure(machine_config &config) { coh1000tb(config); }
};

} // anonymous namespace

// the regions come from the benchmark, not from a ROM set
SYSTEM_DRIVER_RECORD(znzoombench, 0, "2026", "Vexo", fx1b_bench_state, configure, construct_ioport_znt, empty_init, nullptr, 0, "Taito FX-1B board benchmark", __FILE__)

namespace {

constexpr u32 DSP_IMAGE_OFFSET = 0x10000;
constexpr u32 WAVE_BLOCK = 0x100;
constexpr u32 SAMPLE_BYTES = 0x400000;
constexpr int AUDIBLE_PEAK = 1000;

#ifdef VEXO_ZN_BIOS_DIR
constexpr const char *s_bios_dir = VEXO_ZN_BIOS_DIR;
#else
constexpr const char *s_bios_dir = nullptr;
#endif
#ifdef ZOOM_PROGRAM_DIR
constexpr const char *s_program_dir = ZOOM_PROGRAM_DIR;
#else
constexpr const char *s_program_dir = nullptr;
#endif

// four samples of one value at shift 0, as the ZSG-2 packs a block
u32 flat_block(int s)
{
	const u32 v = u32(s) & 0x7f;
	return (v & 0x0f) | (v << 8) | ((v & 0x40) << 9) | (v << 16) | ((v & 0x20) << 18) | (v << 24) | ((v & 0x10) << 27);
}

vexo_bench::zn_system::region_filler fx1b_regions(const std::vector<u8> &program, const std::vector<u8> &dsp)
{
	return [&program, &dsp] (memory_manager &memory)
	{
		memory_region &banked = *memory.region_alloc(":bankedroms", 0x1000000, 4, ENDIANNESS_LITTLE);
		std::memset(banked.base(), 0, banked.bytes());
		u8 *const code = memory.region_alloc(":taito_zoom:mn10200", 0x80000, 2, ENDIANNESS_LITTLE)->base();
		std::memset(code, 0, 0x80000);
		std::memcpy(code, program.data(), program.size());
		std::memcpy(code + DSP_IMAGE_OFFSET, dsp.data(), dsp.size());
		u8 *const samples = memory.region_alloc(":taito_zoom:zsg2", SAMPLE_BYTES, 4, ENDIANNESS_LITTLE)->base();
		std::memset(samples, 0, SAMPLE_BYTES);
		for (u32 b = 0; b < 16; b++)
		{
			const u32 word = flat_block(b < 8 ? 0x3f : 0x40);
			std::memcpy(samples + 4 * (WAVE_BLOCK + b), &word, 4);
		}
	};
}

enum class held { none, sound_cpu, sound_cpu_and_dsp };

void zoom_frame_loop(benchmark::State &state, held which)
{
	std::vector<u8> const bios = vexo_bench::read_file(s_bios_dir, "taito_fx1b.bin");
	std::vector<u8> const program = vexo_bench::read_file(s_program_dir, "zoom.bin");
	std::vector<u8> const dsp = vexo_bench::read_file(s_program_dir, "zoom_dsp.bin");
	if ((bios.size() != 0x80000) || program.empty() || dsp.empty())
	{
		state.SkipWithError("the FX-1B BIOS module or the Zoom programs were not built");
		return;
	}
	vexo_bench::zn_system system(bios, driver_znzoombench, fx1b_regions(program, dsp));
	system.run_frames(180);  // past the BIOS's one pass and its command
	system.osd.peak = 0;
	system.run_frames(30);
	if (system.osd.peak < AUDIBLE_PEAK)
	{
		state.SkipWithError("the Zoom board is not playing");
		return;
	}
	const char *none[] = { nullptr };
	const char *cpu[] = { "taito_zoom:mn10200", nullptr };
	const char *cpu_and_dsp[] = { "taito_zoom:mn10200", "taito_zoom:tms57002", nullptr };
	vexo_bench::timed_frame_loop(state, system, which == held::none ? none : which == held::sound_cpu ? cpu : cpu_and_dsp);
}

void BM_ZnZoomFrameLoop(benchmark::State &state)
{
	zoom_frame_loop(state, held::none);
}
BENCHMARK(BM_ZnZoomFrameLoop)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ZnZoomFrameLoopSoundCpuHeld(benchmark::State &state)
{
	zoom_frame_loop(state, held::sound_cpu);
}
BENCHMARK(BM_ZnZoomFrameLoopSoundCpuHeld)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ZnZoomFrameLoopSoundCpuAndDspHeld(benchmark::State &state)
{
	zoom_frame_loop(state, held::sound_cpu_and_dsp);
}
BENCHMARK(BM_ZnZoomFrameLoopSoundCpuAndDspHeld)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// the Tecmo base board on the FX-1B module: its writes to the FX-1B registers go unmapped
void BM_ZnTecmoFrameLoopOnTheFx1bBios(benchmark::State &state)
{
	std::vector<u8> const bios = vexo_bench::read_file(s_bios_dir, "taito_fx1b.bin");
	if (bios.size() != 0x80000)
	{
		state.SkipWithError("the FX-1B BIOS module was not built");
		return;
	}
	vexo_bench::zn_system system(bios);
	system.run_frames(180);
	vexo_bench::timed_frame_loop(state, system);
}
BENCHMARK(BM_ZnTecmoFrameLoopOnTheFx1bBios)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // anonymous namespace
