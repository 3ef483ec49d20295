// The Tecmo ZN board ("coh1002m"), or another ZN board's system, running a
// BIOS image headless and unthrottled with no display, for the benchmarks
// that measure the whole board: the test BIOS's idle loop, or the game's
// frame image. Defined in zn_boot_bench.cpp.
#ifndef VEXO_BENCH_ZN_BENCH_SYSTEM_H
#define VEXO_BENCH_ZN_BENCH_SYSTEM_H

#include "bench_allocations.h"

#include "device/devcpu.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "video/screen.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

extern const game_driver driver_znbootbench;

namespace vexo_bench {

// a built program or BIOS image, empty when the build did not make it
inline std::vector<u8> read_file(const std::string &path)
{
	std::ifstream file(path, std::ios::binary);
	return std::vector<u8>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// a file of a folder the build names, empty when it named none (null)
inline std::vector<u8> read_file(const char *dir, const char *name)
{
	return dir ? read_file(std::string(dir) + "/" + name) : std::vector<u8>();
}

// the loudest sample the sound manager has handed over
class listening_osd : public emu_test::null_osd
{
public:
	void update_audio_stream(const std::int16_t *buffer, int samples_this_frame) override
	{
		for (int i = 0; i < 2 * samples_this_frame; ++i)
			peak = std::max(peak, std::abs(int(buffer[i])));
	}

	int peak = 0;
};

struct zn_system
{
	emu_options options;
	listening_osd osd;
	machine_manager manager{ options, osd };
	machine_config config;
	running_machine machine{ config, manager };
	screen_device &screen;

	// fills a board's game regions before the start
	using region_filler = std::function<void (memory_manager &)>;

	// bios: the 512 KB image, started and reset in the running phase; the
	// Tecmo board's banked ROM zero-filled unless game_regions says otherwise
	// with debug, the machine starts with the debugger on, as "-debug" makes it
	explicit zn_system(const std::vector<u8> &bios, const game_driver &driver = driver_znbootbench, const region_filler &game_regions = region_filler(), bool debug = false);
	zn_system(const zn_system &) = delete;
	zn_system &operator=(const zn_system &) = delete;
	~zn_system();

	void run_frames(u64 frames);
};

// Suspends the CPUs the null-ended list names, then runs the system 60
// frames an iteration: frames and emulated seconds per host second, and a
// failed run when the loop allocates.
inline void timed_frame_loop(benchmark::State &state, zn_system &system, const char *const held[] = nullptr)
{
	for (const char *const *tag = held; tag && *tag; ++tag)
		system.machine.root_device().subdevice<cpu_device>(*tag)->suspend(SUSPEND_REASON_DISABLE, true);
	u64 frames = 0;
	u64 const before = allocations();
	attotime const start = system.machine.time();
	for (auto _ : state)
	{
		system.run_frames(60);
		frames += 60;
	}
	check_no_allocations(state, before);
	attotime const emulated = system.machine.time() - start;
	state.counters["frames_per_second"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
	state.counters["x_realtime"] = benchmark::Counter(emulated.as_double(), benchmark::Counter::kIsRate);
}

// frames the game's frame image takes to set up its textures, voices and list
constexpr u64 ZN_FRAME_SETUP_FRAMES = 10;

// coh1002m's test BIOS, empty when it was not built
std::vector<u8> zn_test_bios();
// the game's frame image, empty where it was not built
std::vector<u8> zn_frame_bios();

// Runs a second of the game's frame past its set-up; null when a list
// ended on every vertical blank and all 24 voices sounded, else why not.
const char *zn_frame_fault(zn_system &system);

} // namespace vexo_bench

#endif // VEXO_BENCH_ZN_BENCH_SYSTEM_H
