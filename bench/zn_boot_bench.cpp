// The Tecmo ZN board running the test BIOS's frame loop headless and
// unthrottled with no display: emulated frames per host second, against the
// 60 of real time. The BIOS has done its one pass over the board before the
// timing starts; what is measured is the steady loop of a running system,
// the CPU polling the scratchpad and the EEPROM, the GPU's frames, the SPU
// playing its tone and the scheduler between them. Beside it, the same
// board's in-memory save states against memcpy of as many bytes, and a
// game's frame on the same board from a BIOS image of its own, and each of
// the nine BIOS roots' systems running the test BIOS with its board's module.
#include "bench_allocations.h"
#include "zn_bench_system.h"

#include "drivers/zn/tecmo.h"
#include "drivers/zn/zn_ports.h"
#include "machine/ram.h"

#include "debug/debugcpu.h"
#include "debug/debugger.h"
#include "input/ioport.h"
#include "machine/config.h"
#include "machine/drivenum.h"
#include "machine/rewind.h"
#include "machine/save.h"
#include "media/romentry.h"
#include "video/video.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

class zn_bench_state : public tecmo_zn_state
{
public:
	using tecmo_zn_state::tecmo_zn_state;

	void configure(machine_config &config) { coh1002m(config); }
};

} // anonymous namespace

// the regions come from the benchmark, not from a ROM set
SYSTEM_DRIVER_RECORD(znbootbench, 0, "2026", "Vexo", zn_bench_state, configure, construct_ioport_zn, empty_init, nullptr, 0, "Tecmo board benchmark", __FILE__)

namespace {

constexpr u8 s_key[8] = { 0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x97, 0x93 };

std::vector<u8> read_image(const char *path)
{
	std::ifstream file(path, std::ios::binary);
	return std::vector<u8>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::vector<u8> read_bios()
{
#ifdef VEXO_ZN_TEST_BIOS
	return read_image(VEXO_ZN_TEST_BIOS);
#else
	return { };
#endif
}

// What the frame image leaves in RAM, by word, at FRAME_RESULTS_OFFSET.
constexpr u32 FRAME_RESULTS_OFFSET = 0x100;
constexpr u32 FRAME_READY = 0x6a6e6d66;
enum frame_word { FRAME_RESULT_READY, FRAME_RESULT_FRAMES, FRAME_RESULT_LISTS, FRAME_RESULT_VOICES, FRAME_RESULT_LOWEST_ENVELOPE, FRAME_RESULT_WORDS };
constexpr u32 ALL_VOICES = 0xffffff;
constexpr int AUDIBLE_PEAK = 1000;
constexpr u64 FRAMES_PER_ITERATION = 20;

u32 frame_result(const vexo_bench::zn_system &system, frame_word which)
{
	ram_device *const ram = system.machine.root_device().subdevice<ram_device>("maincpu:ram");
	if (!ram || ram->size() < FRAME_RESULTS_OFFSET + 4 * FRAME_RESULT_WORDS)
		return 0;
	const u8 *const word = ram->pointer() + FRAME_RESULTS_OFFSET + 4 * which;
	return u32(word[0]) | (u32(word[1]) << 8) | (u32(word[2]) << 16) | (u32(word[3]) << 24);
}

} // anonymous namespace

namespace vexo_bench {

zn_system::zn_system(const std::vector<u8> &bios, const game_driver &driver, const region_filler &game_regions, bool debug)
	: config(driver, options)
	, screen(*config.root_device().subdevice<screen_device>("screen"))
{
	memory_manager &memory = machine.memory();
	std::memcpy(memory.region_alloc(":maincpu:rom", 0x80000, 4, ENDIANNESS_LITTLE)->base(), bios.data(), 0x80000);
	std::memcpy(memory.region_alloc(":cat702_1", 8, 1, ENDIANNESS_LITTLE)->base(), s_key, 8);
	std::memcpy(memory.region_alloc(":cat702_2", 8, 1, ENDIANNESS_LITTLE)->base(), s_key, 8);
	if (game_regions)
	{
		game_regions(memory);
	}
	else
	{
		memory_region &banked = *memory.region_alloc(":bankedroms", 0x2800000, 4, ENDIANNESS_LITTLE);
		std::memset(banked.base(), 0, banked.bytes());
	}
	if (debug)
		machine.debug_flags = DEBUG_FLAG_ENABLED | DEBUG_FLAG_CALL_HOOK | DEBUG_FLAG_OSD_ENABLED;
	emu_test::machine_access::start(machine);
	// no front-end here lets a stopped debugger go: the hooks run, nothing stops
	if (debugger_manager *const debugger = machine.debugger())
		debugger->cpu().resume_execution();
	emu_test::machine_access::reset(machine);
	machine.ioport().load_config(config_type::FINAL, nullptr);  // ports may be read from here on
	emu_test::machine_access::set_phase(machine, machine_phase::RUNNING);
	machine.video().set_throttled(false);
}

zn_system::~zn_system()
{
	emu_test::machine_access::stop(machine);
}

void zn_system::run_frames(u64 frames)
{
	u64 const target = screen.frame_number() + frames;
	while (screen.frame_number() < target)
		emu_test::machine_access::main_loop_iteration(machine);
}

std::vector<u8> zn_test_bios()
{
	return read_bios();
}

std::vector<u8> zn_frame_bios()
{
#ifdef VEXO_ZN_FRAME_BIOS
	return read_image(VEXO_ZN_FRAME_BIOS);
#else
	return { };
#endif
}

const char *zn_frame_fault(zn_system &system)
{
	if (frame_result(system, FRAME_RESULT_READY) != FRAME_READY)
		return "the frame BIOS did not finish its set-up";
	u32 const frames = frame_result(system, FRAME_RESULT_FRAMES);
	u32 const lists = frame_result(system, FRAME_RESULT_LISTS);
	system.osd.peak = 0;
	system.run_frames(60);
	if (frame_result(system, FRAME_RESULT_FRAMES) - frames < 59)
		return "the frame BIOS missed vertical blanks";
	if (frame_result(system, FRAME_RESULT_LISTS) - lists < 59)
		return "the polygon list did not end on every frame";
	if (frame_result(system, FRAME_RESULT_VOICES) != ALL_VOICES || frame_result(system, FRAME_RESULT_LOWEST_ENVELOPE) == 0)
		return "not every voice is sounding";
	if (system.osd.peak < AUDIBLE_PEAK)
		return "the sound is silent";
	return nullptr;
}

} // namespace vexo_bench

namespace {

using vexo_bench::zn_system;

void BM_ZnBootFrameLoop(benchmark::State &state)
{
	std::vector<u8> const bios = read_bios();
	if (bios.size() != 0x80000)
	{
		state.SkipWithError("the test BIOS was not built (the tests are off)");
		return;
	}
	zn_system system(bios);
	system.run_frames(120);  // past the BIOS's one pass over the board
	u64 frames = 0;
	u64 const before = vexo_bench::allocations();
	attotime const start = system.machine.time();
	for (auto _ : state)
	{
		system.run_frames(60);
		frames += 60;
	}
	vexo_bench::check_no_allocations(state, before);
	attotime const emulated = system.machine.time() - start;
	state.counters["frames_per_second"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
	state.counters["times_real_time"] = benchmark::Counter(double(frames) / 60.0, benchmark::Counter::kIsRate);
	state.counters["x_realtime"] = benchmark::Counter(emulated.as_double(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZnBootFrameLoop)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The board running a game's frame: 2,000 textured Gouraud-shaded polygons
// moved by the CPU and drawn through a DMA list every frame, and 24 voices
// playing. x_realtime is emulated time per host second.
void BM_ZnGameFrame(benchmark::State &state)
{
	std::vector<u8> const bios = vexo_bench::zn_frame_bios();
	if (bios.size() != 0x80000)
	{
		state.SkipWithError("the frame BIOS was not built");
		return;
	}
	zn_system system(bios);
	system.run_frames(vexo_bench::ZN_FRAME_SETUP_FRAMES);
	if (const char *const fault = vexo_bench::zn_frame_fault(system))
	{
		state.SkipWithError(fault);
		return;
	}
	u64 const before = vexo_bench::allocations();
	attotime const start = system.machine.time();
	for (auto _ : state)
		system.run_frames(FRAMES_PER_ITERATION);
	vexo_bench::check_no_allocations(state, before);
	state.counters["x_realtime"] = benchmark::Counter((system.machine.time() - start).as_double(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZnGameFrame)->Unit(benchmark::kMillisecond);

// The board past the BIOS's one pass, its state layout closed as a run
// closes it, for body to measure.
template <typename Body>
void on_running_board(benchmark::State &state, Body &&body)
{
	std::vector<u8> const bios = read_bios();
	if (bios.size() != 0x80000)
	{
		state.SkipWithError("the test BIOS was not built (the tests are off)");
		return;
	}
	zn_system system(bios);
	system.run_frames(120);
	save_manager &save = system.machine.save();
	save.allow_registration(false);
	body(save);
	state.counters["state_bytes"] = double(save.state_size());
	state.counters["round_trips_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Rewind's in-memory states of the running board: one capture and one load
// per iteration, every value of the load checked, the post-load hooks run.
void BM_ZnStateCaptureAndLoad(benchmark::State &state)
{
	on_running_board(state, [&state] (save_manager &save)
	{
		ram_state captured(save);
		for (auto _ : state)
		{
			if ((captured.save() != STATERR_NONE) || (captured.load() != STATERR_NONE))
			{
				state.SkipWithError("the board's state did not round-trip");
				return;
			}
		}
	});
}
BENCHMARK(BM_ZnStateCaptureAndLoad)->Unit(benchmark::kMillisecond);

// the same bytes copied out and back with memcpy, the floor of both forms
void BM_ZnStateMemcpyReference(benchmark::State &state)
{
	on_running_board(state, [&state] (save_manager &save)
	{
		std::vector<u8> live(save.state_size());
		std::vector<u8> copy(save.state_size());
		for (auto _ : state)
		{
			std::memcpy(copy.data(), live.data(), live.size());
			benchmark::ClobberMemory();
			std::memcpy(live.data(), copy.data(), copy.size());
			benchmark::ClobberMemory();
		}
	});
}
BENCHMARK(BM_ZnStateMemcpyReference)->Unit(benchmark::kMillisecond);

} // anonymous namespace

namespace {

// a region of a root's definition, by its tag from the root
struct root_region
{
	std::string tag;
	u32 length;
	u8 width;
};

// The game regions a root's definition declares, which the benchmark
// allocates zero-filled as a root's erased regions are.
std::vector<root_region> root_regions(const game_driver &driver)
{
	std::vector<root_region> result;
	for (const tiny_rom_entry *entry = driver.rom; entry && (entry->type() != ROMENTRYTYPE_END); ++entry)
	{
		if ((entry->type() != ROMENTRYTYPE_REGION) || (entry->flags & REGION_DISK_DATA))
			continue;
		std::string const tag = std::string(":") + entry->name;
		if ((tag != ":maincpu:rom") && (tag != ":cat702_1") && (tag != ":cat702_2"))
			result.push_back({ tag, entry->length, u8(rom_region_width(entry->flags) / 8) });
	}
	return result;
}

// The devices' own files (the Q-Sound DSP's program), zeros in a folder of
// each device's short name under folder, where the loader finds them.
void write_device_files(const game_driver &driver, const std::filesystem::path &folder)
{
	emu_options options;
	machine_config const config(driver, options);
	for (device_t &device : device_iterator(config.root_device()))
	{
		if (&device == &config.root_device())
			continue;
		for (const tiny_rom_entry *entry = device.rom_region(); entry && (entry->type() != ROMENTRYTYPE_END); ++entry)
		{
			if (entry->type() != ROMENTRYTYPE_LOAD)
				continue;
			std::filesystem::create_directories(folder / device.shortname());
			std::vector<char> const zeros(entry->length);
			std::ofstream(folder / device.shortname() / entry->name, std::ios::binary).write(zeros.data(), std::streamsize(zeros.size()));
		}
	}
}

// The root's system running the test BIOS's frame loop with its board's
// module, past the BIOS's one pass over the board: frames per host second
// and emulated seconds per host second. Its record is the root's with no
// definition of its own, its regions coming from the benchmark.
void BM_ZnRootFrameLoop(benchmark::State &state, const char *root, const char *module)
{
#ifdef VEXO_ZN_TEST_BIOS
	std::string const folder = std::string(VEXO_ZN_TEST_BIOS).substr(0, std::string(VEXO_ZN_TEST_BIOS).rfind('/') + 1);
	std::vector<u8> const bios = read_image((folder + module + ".bin").c_str());
#else
	std::vector<u8> const bios;
	(void)module;
#endif
	int const index = driver_list::find(root);
	if ((bios.size() != 0x80000) || (index < 0))
	{
		state.SkipWithError("the test BIOS or the root's system was not built");
		return;
	}
	game_driver driver = driver_list::driver(std::size_t(index));
	std::vector<root_region> const regions = root_regions(driver);
	driver.rom = nullptr;
	std::filesystem::path const roms = std::filesystem::temp_directory_path() / "vexo_bench_roots";
	write_device_files(driver, roms);
	zn_system system(bios, driver, [&regions, &roms] (memory_manager &memory)
	{
		for (const root_region &region : regions)
		{
			memory_region &allocated = *memory.region_alloc(region.tag.c_str(), region.length, region.width, ENDIANNESS_LITTLE);
			std::memset(allocated.base(), 0, allocated.bytes());
		}
		memory.machine().options().set_value(OPTION_MEDIAPATH, roms.string().c_str(), 100);
	});
	system.run_frames(120);
	vexo_bench::timed_frame_loop(state, system);
}
BENCHMARK_CAPTURE(BM_ZnRootFrameLoop, coh1000c, "coh1000c", "capcom")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ZnRootFrameLoop, coh3002c, "coh3002c", "capcom")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ZnRootFrameLoop, coh1000t, "coh1000t", "taito_fx1a")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ZnRootFrameLoop, coh1002e, "coh1002e", "raizing")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ZnRootFrameLoop, coh1002v, "coh1002v", "visco")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ZnRootFrameLoop, coh1002m, "coh1002m", "tecmo")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ZnRootFrameLoop, coh1000a, "coh1000a", "acclaim")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ZnRootFrameLoop, coh1000w, "coh1000w", "atari")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ZnRootFrameLoop, coh1001l, "coh1001l", "atlus")->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // anonymous namespace
