// Tile layers: a scrolled draw of a 512 × 512 layer into a 320 × 240
// indexed and colour bitmap, opaque and masked, each beside the plain loop
// over the same cache rows (a block copy, a copy under the same flags test,
// a palette lookup); and the refresh of one dirty tile.
#include "device/digfx.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "render/render.h"
#include "video/emupal.h"
#include "video/screen.h"
#include "video/tilemap.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

// Measures drawing a scrolled tile layer against plain loops that move the same pixels, and the
// cost of redrawing a single stale tile. Each benchmark builds its own layer_system, which starts
// a machine without a display, makes random tiles and brings the layer's cache up to date before
// the clock runs. The draw benchmarks go through the layer's draw, while the baselines read the
// cache directly by way of for_each_span, which repeats the scroll arithmetic. A baseline is
// comparable only while it uses the same holes setting and scroll as the draw beside it.
extern const game_driver driver____empty;

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;
constexpr u32 LAYER_TILES = 64;     // 64 × 64 tiles of 8 × 8
constexpr int SCROLLX = 37;
constexpr int SCROLLY = 53;

// 8 × 8 at 8 bits per pixel, filled later
constexpr gfx_layout layout_8bpp =
{
	8, 8, 16, 8,
	{ 0, 1, 2, 3, 4, 5, 6, 7 },
	{ 0, 8, 16, 24, 32, 40, 48, 56 },
	{ 0 * 64, 1 * 64, 2 * 64, 3 * 64, 4 * 64, 5 * 64, 6 * 64, 7 * 64 },
	512, nullptr, nullptr
};

// The entry with a null layout ends the table. Sixteen colours of 256 pens each need 4096 palette
// entries, the 0x1000 given to the palette device.
const gfx_decode_entry gfx_table[] =
{
	{ nullptr, 0, &layout_8bpp, 0, 16, 0 },
	{ nullptr, 0, nullptr, 0, 0, 0 }
};

// Allocates a render target at init and ignores frames and input after that, so no host output
// enters the timings.
class headless_osd : public osd_interface
{
public:
	void init(running_machine &machine) override { machine.render().target_alloc(); }
	void update(bool skip_redraw) override { (void)skip_redraw; }
	void input_update() override { }
};

// the empty system with a palette, a decoder and one scrolled layer whose
// tiles are random pens; with holes, pen 0 is transparent and one pixel in
// eight is pen 0
struct layer_system
{
	// The order matters: the pens must be filled and the transparent pen set before pixmap_update
	// asks for the tiles, or the cache would be built from other data.
	explicit layer_system(bool holes)
		: dest16(WIDTH, HEIGHT)
		, dest32(WIDTH, HEIGHT)
	{
		config = std::make_unique<machine_config>(driver____empty, options);
		{
			// The token lives only for this block, so the configuration is closed before the
			// machine is built from it.
			machine_config::token const tok = config->begin_configuration(config->root_device());
			config->device_add<palette_device>("palette", PALETTE, 0).set_entries(0x1000);
			auto &gfx = config->device_add<gfxdecode_device>("gfxdecode", GFXDECODE, 0);
			gfx.set_palette("palette");
			gfx.set_decode_table(gfx_table);
		}
		machine = std::make_unique<running_machine>(*config, manager);
		emu_test::machine_access::start(*machine);

		// The fixed seed gives every benchmark with the same holes setting identical tiles.
		std::mt19937 random(11);
		pens.resize(std::size_t(LAYER_TILES) * LAYER_TILES * 64);
		for (u8 &pen : pens)
		{
			// Setting the low bit keeps every pen odd, so pen 0 appears only where the holes
			// branch puts it.
			pen = u8(random() | 1);
			if (holes && (random() % 8) == 0)
				pen = 0;
		}

		gfxdecode_device &gfx = *machine->root_device().subdevice<gfxdecode_device>("gfxdecode");
		tilemap_get_info_delegate info(machine->root_device());
		// The callback keeps this and hands out pointers into pens, so the system must stay at its
		// address and pens must not be resized once the layer exists.
		info.set([this] (tilemap_t &, tile_data &tile, tilemap_memory_index index)
		{
			tile.pen_data = &pens[std::size_t(index) * 64];
			// Sixteen palette banks of 256 pens: tile 17 gets bank 1, base 0x100. The highest pen,
			// 0xf00 + 0xff, is still inside the 0x1000 entries.
			tile.palette_base = (index & 15) << 8;
		}, "layer_system::info");
		layer = &machine->tilemap().create(gfx, info, TILEMAP_SCAN_ROWS, 8, 8, LAYER_TILES, LAYER_TILES);
		if (holes)
			layer->set_transparent_pen(0);
		layer->set_scrollx(0, SCROLLX);
		layer->set_scrolly(0, SCROLLY);
		// Done here so that the first timed pass does not pay for drawing all 4096 tiles.
		layer->pixmap_update();
		screen = device_type_iterator<screen_device>(machine->root_device()).first();
		palette = &gfx.palette();
	}
	~layer_system() { emu_test::machine_access::stop(*machine); }

	// the cache column and row the destination's top left corner shows
	static int source_x() { return SCROLLX; }
	static int source_y() { return SCROLLY; }

	// the same rows, as spans of at most two pieces around the layer's right edge
	template <typename Span>
	void for_each_span(Span &&span)
	{
		int const w = int(layer->width()), h = int(layer->height());
		for (int y = 0; y < HEIGHT; y++)
		{
			int const sy = (source_y() + y) % h;
			int const sx = source_x() % w;
			// With a column of 37 in a width of 512, 475 pixels remain and one span of 320 covers
			// the row. At column 400 it would be 112 pixels, then 208 more from cache column 0.
			int const first = std::min(WIDTH, w - sx);
			span(y, sy, 0, sx, first);
			if (first < WIDTH)
				span(y, sy, first, 0, WIDTH - first);
		}
	}

	emu_options options;
	headless_osd osd;
	// Refers to options and osd, so it has to be declared after both.
	machine_manager manager{ options, osd };
	std::unique_ptr<machine_config> config;
	std::unique_ptr<running_machine> machine;
	std::vector<u8> pens;
	// This and the next two pointers are borrowed from the machine and end with it.
	tilemap_t *layer = nullptr;
	screen_device *screen = nullptr;
	device_palette_interface *palette = nullptr;
	bitmap_ind16 dest16;
	bitmap_rgb32 dest32;
};

void pixels_per_iteration(benchmark::State &state)
{
	// Counts 76,800 pixels per pass, including those a masked draw skips. Call it after the timed
	// loop, when the iteration count is final.
	state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

// The bounds are inclusive, hence the minus one.
rectangle const CLIP(0, WIDTH - 1, 0, HEIGHT - 1);


void BM_TilemapDraw_Ind16_Opaque(benchmark::State &state)
{
	layer_system system(false);
	for (auto _ : state)
	{
		system.layer->draw(*system.screen, system.dest16, CLIP, 0);
		// Makes the compiler treat the destination as read, so the writes cannot be dropped as
		// unused.
		benchmark::ClobberMemory();
	}
	pixels_per_iteration(state);
}
BENCHMARK(BM_TilemapDraw_Ind16_Opaque);

void BM_Baseline_Ind16_Memcpy(benchmark::State &state)
{
	layer_system system(false);
	bitmap_ind16 &pixmap = system.layer->pixmap();
	for (auto _ : state)
	{
		system.for_each_span([&] (int y, int sy, int x, int sx, int count)
		{
			std::memcpy(&system.dest16.pix(y, x), &pixmap.pix(sy, sx), count * sizeof(u16));
		});
		benchmark::ClobberMemory();
	}
	pixels_per_iteration(state);
}
BENCHMARK(BM_Baseline_Ind16_Memcpy);

void BM_TilemapDraw_Ind16_Masked(benchmark::State &state)
{
	layer_system system(true);
	for (auto _ : state)
	{
		system.layer->draw(*system.screen, system.dest16, CLIP, 0);
		benchmark::ClobberMemory();
	}
	pixels_per_iteration(state);
}
BENCHMARK(BM_TilemapDraw_Ind16_Masked);

void BM_Baseline_Ind16_MaskedCopy(benchmark::State &state)
{
	layer_system system(true);
	bitmap_ind16 &pixmap = system.layer->pixmap();
	bitmap_ind8 &flagsmap = system.layer->flagsmap();
	// Only the low five bits are compared: flags of 0x10 or 0x30 pass, while 0x00 and 0x11 leave
	// the destination pixel as it was.
	u8 const mask = 0x1f, value = 0x10;
	for (auto _ : state)
	{
		system.for_each_span([&] (int y, int sy, int x, int sx, int count)
		{
			u16 *const dest = &system.dest16.pix(y, x);
			const u16 *const src = &pixmap.pix(sy, sx);
			const u8 *const flags = &flagsmap.pix(sy, sx);
			for (int i = 0; i < count; i++)
				if ((flags[i] & mask) == value)
					dest[i] = src[i];
		});
		benchmark::ClobberMemory();
	}
	pixels_per_iteration(state);
}
BENCHMARK(BM_Baseline_Ind16_MaskedCopy);

void BM_TilemapDraw_Rgb32_Opaque(benchmark::State &state)
{
	layer_system system(false);
	for (auto _ : state)
	{
		system.layer->draw(*system.screen, system.dest32, CLIP, 0);
		benchmark::ClobberMemory();
	}
	pixels_per_iteration(state);
}
BENCHMARK(BM_TilemapDraw_Rgb32_Opaque);

void BM_TilemapDraw_Rgb32_Masked(benchmark::State &state)
{
	layer_system system(true);
	for (auto _ : state)
	{
		system.layer->draw(*system.screen, system.dest32, CLIP, 0);
		benchmark::ClobberMemory();
	}
	pixels_per_iteration(state);
}
BENCHMARK(BM_TilemapDraw_Rgb32_Masked);

void BM_Baseline_Rgb32_PaletteLookup(benchmark::State &state)
{
	layer_system system(false);
	bitmap_ind16 &pixmap = system.layer->pixmap();
	// Fetched once outside the loop; each cached value is a full palette index, bank included, so
	// one lookup gives the colour.
	const pen_t *const pens = system.palette->pens();
	for (auto _ : state)
	{
		system.for_each_span([&] (int y, int sy, int x, int sx, int count)
		{
			u32 *const dest = &system.dest32.pix(y, x);
			const u16 *const src = &pixmap.pix(sy, sx);
			for (int i = 0; i < count; i++)
				dest[i] = pens[src[i]];
		});
		benchmark::ClobberMemory();
	}
	pixels_per_iteration(state);
}
BENCHMARK(BM_Baseline_Rgb32_PaletteLookup);

void BM_Tilemap_PixmapUpdate_OneDirtyTile(benchmark::State &state)
{
	layer_system system(false);
	u32 tile = 0;
	for (auto _ : state)
	{
		system.layer->mark_tile_dirty(tile);
		system.layer->pixmap_update();
		// 97 is odd and so shares no factor with 4096: every tile is visited once before any
		// repeats. Each step lands one row down and 33 columns along, so neighbouring tiles are
		// not refreshed in turn.
		tile = (tile + 97) % (LAYER_TILES * LAYER_TILES);
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Tilemap_PixmapUpdate_OneDirtyTile);

} // anonymous namespace
