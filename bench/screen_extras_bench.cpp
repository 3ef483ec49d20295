// Screen extras against plain code doing the same work: one burn-in pass over
// the empty system's 640 x 480 screen at the default 300 x 300 points,
// against a loop summing the same sampled pixels.
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "video/screen.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

extern const game_driver driver____empty;

namespace {

constexpr int BURNIN_SIDE = 300;

// options read when the screen starts, so set before it
struct burnin_options : emu_options
{
	burnin_options() { set_value(OPTION_BURNIN, "1", 151); }
};

struct burnin_system
{
	burnin_system() { emu_test::machine_access::start(machine); }
	~burnin_system() { emu_test::machine_access::stop(machine); }

	screen_device &screen() { return *device_type_iterator<screen_device>(machine.root_device()).first(); }

	burnin_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver____empty, options };
	running_machine machine{ config, manager };
};

void BM_UpdateBurnin(benchmark::State &state)
{
	burnin_system system;
	screen_device &screen = system.screen();
	if (screen.burnin_bitmap().width() != BURNIN_SIDE)
		return state.SkipWithError("no burn-in");
	for (auto _ : state)
		screen.update_burnin();
	state.SetItemsProcessed(state.iterations() * BURNIN_SIDE * BURNIN_SIDE);
}
BENCHMARK(BM_UpdateBurnin);

// the same 16.16 sampling of a 640 x 480 picture into 64-bit sums
void BM_PlainBurninLoop(benchmark::State &state)
{
	constexpr int WIDTH = 640;
	constexpr int HEIGHT = 480;
	std::vector<u32> picture(WIDTH * HEIGHT, 0xff102030);
	std::vector<u64> sums(BURNIN_SIDE * BURNIN_SIDE);
	u32 const xstep = (WIDTH << 16) / BURNIN_SIDE;
	u32 const ystep = (HEIGHT << 16) / BURNIN_SIDE;
	for (auto _ : state)
	{
		u32 const xstart = (u32(std::rand()) % 32767) * xstep / 32767;
		u32 sy = (u32(std::rand()) % 32767) * ystep / 32767;
		for (int y = 0; y < BURNIN_SIDE; ++y, sy += ystep)
		{
			const u32 *const src = &picture[(sy >> 16) * WIDTH];
			u64 *const dst = &sums[y * BURNIN_SIDE];
			u32 sx = xstart;
			for (int x = 0; x < BURNIN_SIDE; ++x, sx += xstep)
			{
				u32 const p = src[sx >> 16];
				dst[x] += ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff);
			}
		}
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * BURNIN_SIDE * BURNIN_SIDE);
}
BENCHMARK(BM_PlainBurninLoop);

} // anonymous namespace
