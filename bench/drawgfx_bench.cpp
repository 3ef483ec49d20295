// Graphics elements and copies: decoding 16 × 16 codes; sprites drawn with
// the common operations into both bitmaps; scrolled and rotate-zoom copies
// of a 512 × 512 layer into 320 × 240; and two ratios against plain loops
// (an opaque copy against memcpy of its rows, transpen of a code without
// transparent pixels against its opaque draw).
#include "device/digfx.h"
#include "video/drawgfx.h"
#include "video/emupal.h"

#include "emu_test_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr s32 WIDTH = 320;
constexpr s32 HEIGHT = 240;
constexpr u32 CODES = 256;

// size × size codes of planes bits a pixel, the planes packed within each
// pixel; the offset tables are the caller's (the element copies them)
gfx_layout packed_layout(u16 size, u16 planes, std::vector<u32> &columns, std::vector<u32> &rows)
{
	// All offsets are in bits. For size 16 and 4 planes, columns step by 4, rows by 64, and a code
	// takes 1024 bits, or 128 bytes.
	gfx_layout layout{};
	layout.width = layout.height = size;
	layout.count = CODES;
	layout.planes = planes;
	columns.resize(size);
	rows.resize(size);
	for (u32 i = 0; i < planes; i++)
		layout.plane_offset[i] = i;
	for (u32 x = 0; x < size; x++)
		columns[x] = x * planes;
	for (u32 y = 0; y < size; y++)
		rows[y] = y * size * planes;
	// The layout borrows these arrays, so both vectors must stay alive and unresized until the
	// element is built.
	layout.extended_xoffset = columns.data();
	layout.extended_yoffset = rows.data();
	layout.element_increment = u32(size) * size * planes;
	return layout;
}

// A palette of 4096 pens and elements of random pens: one pixel in eight of
// the sprites is pen 0, which they draw as transparent.
struct sprite_rig
{
	sprite_rig()
		: machine([] (machine_config &config, device_t &) {
			config.device_add<palette_device>("palette", PALETTE, 0).set_entries(0x1000);
		})
		, dest16(WIDTH, HEIGHT)
		, dest32(WIDTH, HEIGHT)
		, priority(WIDTH, HEIGHT)
	{
		machine.start();
		palette = &machine.device<palette_device>("palette");
		std::mt19937 rng(3);
		for (u32 i = 0; i < 0x1000; i++)
			palette->set_pen_color(i, rgb_t(rng()));
		// x runs from -32 to 319 and y from -32 to 239, so a sprite can be cut by any edge or miss
		// the bitmap altogether.
		for (int i = 0; i < 1024; i++)
			positions.push_back({ s32(rng() % (WIDTH + 32)) - 32, s32(rng() % (HEIGHT + 32)) - 32 });
	}

	std::unique_ptr<gfx_element> element(u16 size, u16 planes, bool holes)
	{
		std::vector<u32> columns, rows;
		gfx_layout const layout = packed_layout(size, planes, columns, rows);
		// The element is built on a pointer to these bytes, so the rig keeps them. Growing sources
		// moves the inner vectors but not their storage, which leaves earlier pointers valid.
		std::vector<u8> &bits = sources.emplace_back(std::size_t(layout.element_increment) * CODES / 8);
		std::mt19937 rng(size * 16 + planes);
		u32 const depth = 1U << planes;
		// pens from 1 up, with holes of pen 0
		for (u32 code = 0; code < CODES; code++)
			for (u32 pixel = 0; pixel < u32(size) * size; pixel++)
			{
				// Never 0: with 4 planes the pens are 1 to 15, so pen 0 comes only from holes.
				u32 pen = 1 + rng() % (depth - 1);
				if (holes && (rng() % 8) == 0)
					pen = 0;
				for (u32 plane = 0; plane < planes; plane++)
				{
					// Plane 0 holds the pen's top bit, and bit 0 of a byte is its 0x80. With 4
					// planes, pen 5 (0101) at pixel 3 of code 0 sets bits 13 and 15, so byte 1
					// gains 0x04 | 0x01 = 0x05.
					u32 const bit = code * layout.element_increment + pixel * planes + plane;
					if ((pen >> (planes - 1 - plane)) & 1)
						bits[bit / 8] |= u8(0x80 >> (bit % 8));
				}
			}
		return std::make_unique<gfx_element>(palette, layout, bits.data(), 0, 16, 0);
	}

	// Declared first and so destroyed last; palette is a borrowed pointer to a device inside it.
	emu_test::mini_machine machine;
	palette_device *palette = nullptr;
	bitmap_ind16 dest16;
	bitmap_rgb32 dest32;
	bitmap_ind8 priority;
	std::vector<std::pair<s32, s32> > positions;
	std::vector<std::vector<u8> > sources;
};

// Built on first use and shared by the benchmarks that follow, so the destination bitmaps and the
// priority map keep what an earlier one drew.
sprite_rig &rig()
{
	static sprite_rig shared;
	return shared;
}

void BM_DecodeCodes(benchmark::State &state)
{
	std::unique_ptr<gfx_element> gfx = rig().element(16, u16(state.range(0)), true);
	u32 code = 0;
	for (auto _ : state)
	{
		gfx->decode(code);
		code = (code + 1) % CODES;
		benchmark::ClobberMemory();
	}
	state.counters["codes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeCodes)->Arg(4)->Arg(8);

enum sprite_op { TRANSPEN, PRIO_TRANSPEN, ZOOM_TRANSPEN, ALPHA };

template <typename Bitmap>
void draw_sprite(gfx_element &gfx, Bitmap &dest, sprite_op op, u32 code, s32 x, s32 y)
{
	// code also picks the colour, and its two low bits the two flips, so four sprites in a row
	// cover all flip combinations.
	sprite_rig &r = rig();
	rectangle const clip(0, WIDTH - 1, 0, HEIGHT - 1);
	switch (op)
	{
	case TRANSPEN: gfx.transpen(dest, clip, code, code, code & 1, code & 2, x, y, 0); break;
	case PRIO_TRANSPEN: gfx.prio_transpen(dest, clip, code, code, code & 1, code & 2, x, y, r.priority, 0x2, 0); break;
	case ZOOM_TRANSPEN: gfx.zoom_transpen(dest, clip, code, code, code & 1, code & 2, x, y, 0x18000, 0x18000, 0); break;
	case ALPHA:
		// Only the rgb32 instantiation compiles the alpha call; for any other bitmap ALPHA draws
		// nothing, which is why it is registered with rgb32 = 1 alone.
		if constexpr (std::is_same_v<Bitmap, bitmap_rgb32>)
			gfx.alpha(dest, clip, code, code, code & 1, code & 2, x, y, 0, 0x80);
		break;
	}
}

// args: sprite size, operation, destination (0 ind16, 1 rgb32)
void BM_Sprites(benchmark::State &state)
{
	sprite_rig &r = rig();
	std::unique_ptr<gfx_element> gfx = r.element(u16(state.range(0)), 4, true);
	// Decoded up front, so the timed loop measures drawing alone.
	for (u32 code = 0; code < CODES; code++)
		gfx->decode(code);
	sprite_op const op = sprite_op(state.range(1));
	std::size_t i = 0;
	for (auto _ : state)
	{
		// Refills the priority map every 256 sprites, so that marks left by prioritised draws do
		// not build up. It happens for every op, so all carry the same cost: 76800 bytes / 256 =
		// 300 bytes a sprite.
		if ((i & 255) == 0)
			std::fill_n(&r.priority.pix(0), std::size_t(WIDTH) * HEIGHT, u8(1));
		auto const [x, y] = r.positions[i % r.positions.size()];
		if (state.range(2))
			draw_sprite(*gfx, r.dest32, op, u32(i), x, y);
		else
			draw_sprite(*gfx, r.dest16, op, u32(i), x, y);
		++i;
		benchmark::ClobberMemory();
	}
	state.counters["sprites/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Sprites)->ArgNames({ "size", "op", "rgb32" })
		->ArgsProduct({ { 16, 32 }, { TRANSPEN, PRIO_TRANSPEN, ZOOM_TRANSPEN }, { 0, 1 } })
		->Args({ 16, ALPHA, 1 })->Args({ 32, ALPHA, 1 });

struct layer_rig
{
	layer_rig() : source(512, 512), dest(WIDTH, HEIGHT)
	{
		std::mt19937 rng(5);
		for (s32 y = 0; y < 512; y++)
			for (s32 x = 0; x < 512; x++)
				source.pix(y, x) = u16(rng());
	}
	bitmap_ind16 source;
	bitmap_ind16 dest;
};

// args: row values (1, 256 equal, 256 distinct)
void BM_CopyScrollbitmap(benchmark::State &state)
{
	layer_rig layer;
	std::vector<s32> rows(std::size_t(state.range(0)), 37);
	// Distinct rows scroll by 37, 40, 43 and so on; with 256 of them the last is 802, well past
	// the 512-pixel width.
	if (state.range(1))
		for (std::size_t i = 0; i < rows.size(); i++)
			rows[i] = 37 + s32(i) * 3;
	s32 const col = 53;
	rectangle const clip(0, WIDTH - 1, 0, HEIGHT - 1);
	for (auto _ : state)
	{
		copyscrollbitmap(layer.dest, layer.source, u32(rows.size()), rows.data(), 1, &col, clip);
		benchmark::ClobberMemory();
	}
	state.counters["Mpixels/s"] = benchmark::Counter(double(state.iterations()) * WIDTH * HEIGHT / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CopyScrollbitmap)->ArgNames({ "rows", "distinct" })->Args({ 1, 0 })->Args({ 256, 0 })->Args({ 256, 1 });

// args: 0 axis-aligned zoom, 1 rotated by about 30 degrees
void BM_CopyRozbitmap(benchmark::State &state)
{
	layer_rig layer;
	rectangle const clip(0, WIDTH - 1, 0, HEIGHT - 1);
	// In units of 0x10000, 0xddb4 is about 0.866 and 0x8000 is 0.5, the cosine and sine of 30
	// degrees. Unrotated, 0xc000 is 0.75, so a destination pixel steps three quarters of a source
	// pixel along each axis.
	s32 const cosine = state.range(0) ? 0xddb4 : 0xc000;
	s32 const sine = state.range(0) ? 0x8000 : 0;
	for (auto _ : state)
	{
		copyrozbitmap(layer.dest, clip, layer.source, 0x123456, 0x654321, cosine, sine, -sine, cosine, true);
		benchmark::ClobberMemory();
	}
	state.counters["Mpixels/s"] = benchmark::Counter(double(state.iterations()) * WIDTH * HEIGHT / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CopyRozbitmap)->ArgName("rotated")->Arg(0)->Arg(1);

// Two ways of doing the same work timed in alternation, best of each: the
// ratio is the reference's time over ours.
template <typename Ours, typename Reference>
void ratio_of(benchmark::State &state, int repeats, Ours &&ours, Reference &&reference)
{
	// Both start far above a real timing, so the first pass replaces them. Only the fastest pass
	// of each side counts, which filters out interruptions.
	double best_ours = 1e9, best_reference = 1e9;
	for (auto _ : state)
	{
		// Turn 0 times ours and turn 1 the reference within one iteration, so slow drifts in clock
		// speed hit both alike.
		for (int turn = 0; turn < 2; turn++)
		{
			auto const start = std::chrono::steady_clock::now();
			for (int i = 0; i < repeats; i++)
			{
				if (turn)
					reference(i);
				else
					ours(i);
				benchmark::ClobberMemory();
			}
			double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
			double &best = turn ? best_reference : best_ours;
			best = std::min(best, seconds);
		}
	}
	state.counters["ours_us"] = best_ours * 1e6 / repeats;
	state.counters["reference_us"] = best_reference * 1e6 / repeats;
	// Above 1 ours is faster: 10 us against a reference of 20 us gives 2.
	state.counters["ratio"] = best_reference / best_ours;
}

void BM_CopybitmapVsMemcpy(benchmark::State &state)
{
	bitmap_ind16 source(512, 512), dest(512, 512);
	std::mt19937 rng(9);
	for (s32 y = 0; y < 512; y++)
		for (s32 x = 0; x < 512; x++)
			source.pix(y, x) = u16(rng());
	rectangle const clip(0, 511, 0, 511);
	ratio_of(state, 20,
			[&] (int) { copybitmap(dest, source, 0, 0, 0, 0, clip); },
			[&] (int) {
				// Copies row by row through pix, so it does not rely on rows lying end to end in
				// memory.
				for (s32 y = 0; y < 512; y++)
					std::memcpy(&dest.pix(y), &source.pix(y), 512 * sizeof(u16));
			});
}
BENCHMARK(BM_CopybitmapVsMemcpy);

void BM_TranspenVsOpaque(benchmark::State &state)
{
	sprite_rig &r = rig();
	// Without holes no pixel is pen 0, so transpen and opaque write the same pixels and the ratio
	// shows what handling transparency costs.
	std::unique_ptr<gfx_element> gfx = r.element(16, 4, false);
	for (u32 code = 0; code < CODES; code++)
		gfx->decode(code);
	rectangle const clip(0, WIDTH - 1, 0, HEIGHT - 1);
	// Both sides get the same code and position for the same i; 4096 repeats go through the 1024
	// positions four times.
	auto const at = [&] (int i) { return r.positions[std::size_t(i) % r.positions.size()]; };
	ratio_of(state, 4096,
			[&] (int i) { gfx->transpen(r.dest16, clip, u32(i), 0, 0, 0, at(i).first, at(i).second, 0); },
			[&] (int i) { gfx->opaque(r.dest16, clip, u32(i), 0, 0, 0, at(i).first, at(i).second); });
}
BENCHMARK(BM_TranspenVsOpaque);

} // anonymous namespace
