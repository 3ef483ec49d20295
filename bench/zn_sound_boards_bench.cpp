// The Capcom ZN-1 board with its Q-Sound board and the Taito FX-1A board
// with its Z80, YM2610B and TC0140SYT, each running the test BIOS's frame
// loop headless and unthrottled after its board module has sent the sound
// board its command, the sound board's Z80 playing: the Q-Sound program's
// looping voice, the FX-1A program's FM note and ADPCM-A channel on the
// YM2610B's timer. Beside each, the same board with its sound CPU held (the
// difference is the Z80's host time) and the Tecmo base board alone on the
// same BIOS.
#include "drivers/zn/capcom.h"
#include "drivers/zn/taito.h"
#include "drivers/zn/zn_ports.h"

#include "zn_bench_system.h"

#include "machine/emuopts.h"
#include "machine/machine.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class capcom_bench_state : public zn1_state
{
public:
	using zn1_state::zn1_state;

	void configure(machine_config &config) { coh1002c(config); }
};

class fx1a_bench_state : public taito_fx1a_state
{
public:
	using taito_fx1a_state::taito_fx1a_state;

	void configure(machine_config &config) { coh1000ta(config); }
};

} // anonymous namespace

// the regions come from the benchmark, not from a ROM set
SYSTEM_DRIVER_RECORD(zncapcombench, 0, "2026", "Vexo", capcom_bench_state, configure, construct_ioport_zn6b, empty_init, nullptr, 0, "Capcom ZN-1 board benchmark", __FILE__)
SYSTEM_DRIVER_RECORD(znfx1abench, 0, "2026", "Vexo", fx1a_bench_state, configure, construct_ioport_znt, empty_init, nullptr, 0, "Taito FX-1A board benchmark", __FILE__)

namespace {

constexpr int AUDIBLE_PEAK = 1000;

// the BIOS modules' folder and the Z80 programs' folder, where the build made them
#if defined(VEXO_ZN_BIOS_DIR) && defined(ZN_Z80_PROGRAM_DIR)
constexpr const char *s_bios_dir = VEXO_ZN_BIOS_DIR, *s_program_dir = ZN_Z80_PROGRAM_DIR;
#else
constexpr const char *s_bios_dir = nullptr, *s_program_dir = nullptr;
#endif

u8 *zeroed_region(memory_manager &memory, const char *tag, u32 bytes, u8 width)
{
	u8 *const base = memory.region_alloc(tag, bytes, width, ENDIANNESS_LITTLE)->base();
	std::memset(base, 0, bytes);
	return base;
}

// The Q-Sound board's program and a square wave in its sample ROM; the
// DSP's program gives the dry path its gain on both sides at the reset pan.
vexo_bench::zn_system::region_filler capcom_regions(const std::vector<u8> &program)
{
	return [&program] (memory_manager &memory)
	{
		zeroed_region(memory, ":countryrom", 0x80000, 4);
		zeroed_region(memory, ":bankedroms", 0x2400000, 4);
		std::memcpy(zeroed_region(memory, ":audiocpu", 0x40000, 1), program.data(), program.size());
		u8 *const samples = zeroed_region(memory, ":qsound", 0x400000, 1);
		for (u32 i = 0; i < 0x400000; i++)
			samples[i] = (i & 16) ? 0xc0 : 0x40;
		// the DSP's program is the device's own ROM, which the loader finds
		// along the ROM path (its checksums are not the real ones: a warning)
		std::vector<u8> dsp(0x2000);
		for (u32 word : { 0x120U, 0x120U + 0xc4U })
		{
			const s16 gain = -0x2000;
			std::memcpy(&dsp[2 * word], &gain, 2);
		}
		std::filesystem::path const roms = std::filesystem::temp_directory_path() / "vexo_bench_qsound";
		std::filesystem::create_directories(roms / "qsound_hle");
		std::ofstream(roms / "qsound_hle" / "dl-1425.bin", std::ios::binary).write(reinterpret_cast<const char *>(dsp.data()), std::streamsize(dsp.size()));
		memory.machine().options().set_value(OPTION_MEDIAPATH, roms.string().c_str(), 100);
	};
}

// The FX-1A program and ADPCM-A nibbles of the largest rise and fall.
vexo_bench::zn_system::region_filler fx1a_regions(const std::vector<u8> &program)
{
	return [&program] (memory_manager &memory)
	{
		zeroed_region(memory, ":bankedroms", 0x1000000, 4);
		std::memcpy(zeroed_region(memory, ":audiocpu", 0x24000, 1), program.data(), program.size());
		u8 *const samples = zeroed_region(memory, ":ymsnd", 0x200000, 1);
		for (u32 i = 0; i < 0x200000; i++)
			samples[i] = ((i >> 4) & 1) ? 0x99 : 0x11;
	};
}

struct board_case
{
	const char *bios;
	const char *program;
	const game_driver &driver;
	vexo_bench::zn_system::region_filler (*regions)(const std::vector<u8> &);
};

const board_case s_capcom{ "capcom.bin", "capcom_qsound.bin", driver_zncapcombench, capcom_regions };
const board_case s_fx1a{ "taito_fx1a.bin", "fx1a_sound.bin", driver_znfx1abench, fx1a_regions };

void board_frame_loop(benchmark::State &state, const board_case &board, bool z80_held)
{
	std::vector<u8> const bios = vexo_bench::read_file(s_bios_dir, board.bios);
	std::vector<u8> const program = vexo_bench::read_file(s_program_dir, board.program);
	if ((bios.size() != 0x80000) || program.empty())
	{
		state.SkipWithError("the board's BIOS module or its Z80 program was not built");
		return;
	}
	vexo_bench::zn_system system(bios, board.driver, board.regions(program));
	system.run_frames(180);  // past the BIOS's one pass and its command
	system.osd.peak = 0;
	system.run_frames(30);
	if (system.osd.peak < AUDIBLE_PEAK)
	{
		state.SkipWithError("the sound board is not playing");
		return;
	}
	const char *z80[] = { "audiocpu", nullptr };
	vexo_bench::timed_frame_loop(state, system, z80_held ? z80 : nullptr);
}

// the Tecmo base board on the same module: its writes to the sound board go unmapped
void tecmo_frame_loop(benchmark::State &state, const board_case &board)
{
	std::vector<u8> const bios = vexo_bench::read_file(s_bios_dir, board.bios);
	if (bios.size() != 0x80000)
	{
		state.SkipWithError("the board's BIOS module was not built");
		return;
	}
	vexo_bench::zn_system system(bios);
	system.run_frames(180);
	vexo_bench::timed_frame_loop(state, system);
}

void BM_ZnCapcomFrameLoop(benchmark::State &state) { board_frame_loop(state, s_capcom, false); }
BENCHMARK(BM_ZnCapcomFrameLoop)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ZnCapcomFrameLoopZ80Held(benchmark::State &state) { board_frame_loop(state, s_capcom, true); }
BENCHMARK(BM_ZnCapcomFrameLoopZ80Held)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ZnTecmoFrameLoopOnTheCapcomBios(benchmark::State &state) { tecmo_frame_loop(state, s_capcom); }
BENCHMARK(BM_ZnTecmoFrameLoopOnTheCapcomBios)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ZnFx1aFrameLoop(benchmark::State &state) { board_frame_loop(state, s_fx1a, false); }
BENCHMARK(BM_ZnFx1aFrameLoop)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ZnFx1aFrameLoopZ80Held(benchmark::State &state) { board_frame_loop(state, s_fx1a, true); }
BENCHMARK(BM_ZnFx1aFrameLoopZ80Held)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ZnTecmoFrameLoopOnTheFx1aBios(benchmark::State &state) { tecmo_frame_loop(state, s_fx1a); }
BENCHMARK(BM_ZnTecmoFrameLoopOnTheFx1aBios)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // anonymous namespace
