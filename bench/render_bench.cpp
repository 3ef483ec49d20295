// The render core against plain loops doing the same work: the resampler's
// area and bilinear paths, a cached scaled texture found again, and a
// container and primitive list refilled every frame without allocating.
#include "render/render.h"
#include "render/rendfont.h"
#include "render/rendutil.h"

#include "video/screen.h"

#include "bench_allocations.h"
#include "bench_machine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// The benchmarks here build their data ahead of the timed loop, do one unit of work per iteration,
// and pass part of the result to DoNotOptimize so the compiler cannot drop that work. A
// PlainReference twin does comparable work with hand-written loops on the same sizes, so the two
// times can be read side by side. Textures, fonts and containers come from the render manager of a
// render_system and go back to it before that system is destroyed. The frame benchmarks pass their
// work as a lambda to measure_frames, which warms up, counts allocations and times.
constexpr render_color WHITE = { 1.0f, 1.0f, 1.0f, 1.0f };

void fill_random(bitmap_argb32 &bitmap)
{
	// The fixed seed gives the same pixels on every run, so a render core benchmark and its plain
	// twin read identical sources.
	std::mt19937 random(5);
	for (s32 y = 0; y < bitmap.height(); ++y)
		for (s32 x = 0; x < bitmap.width(); ++x)
			bitmap.pix(y, x) = u32(random());
}


//**************************************************************************
//  RESAMPLING
//**************************************************************************

void resample(benchmark::State &state, s32 swidth, s32 sheight, s32 dwidth, s32 dheight)
{
	// The constructor takes width before height, while pix() takes the row before the column.
	bitmap_argb32 source(swidth, sheight), dest(dwidth, dheight);
	fill_random(source);
	for (auto _ : state)
	{
		// The two callers differ only in the sizes they pass, so the sizes alone separate the area
		// case from the bilinear one.
		render_resample_argb_bitmap_hq(dest, source, WHITE);
		benchmark::DoNotOptimize(dest.pix(0));
	}
	// Items are destination pixels, 960 * 540 = 518,400 per iteration for both callers, which
	// makes their rates comparable.
	state.SetItemsProcessed(state.iterations() * dwidth * dheight);
}

void BM_Resample_Area_Half1080p(benchmark::State &state) { resample(state, 1920, 1080, 960, 540); }
BENCHMARK(BM_Resample_Area_Half1080p)->Unit(benchmark::kMillisecond);

void BM_Resample_Area_Half1080p_PlainReference(benchmark::State &state)
{
	bitmap_argb32 source(1920, 1080), dest(960, 540);
	fill_random(source);
	for (auto _ : state)
	{
		for (s32 y = 0; y < 540; ++y)
		{
			// Each output row averages two source rows; the last, y = 539, reads rows 1078 and
			// 1079, the end of the source.
			const u32 *const top = &source.pix(2 * y);
			const u32 *const bottom = &source.pix(2 * y + 1);
			u32 *const out = &dest.pix(y);
			for (s32 x = 0; x < 960; ++x)
			{
				u32 pixel = 0;
				for (int shift = 0; shift < 32; shift += 8)
				{
					// Each channel is masked out before adding, so no carry reaches its neighbour.
					// Four bytes sum to at most 1020, and 1020 >> 2 is 255, so the average fits
					// its byte again. The shift rounds down: 10, 11, 12 and 14 sum to 47 and give
					// 11.
					u32 const sum = ((top[2 * x] >> shift) & 0xff) + ((top[2 * x + 1] >> shift) & 0xff)
							+ ((bottom[2 * x] >> shift) & 0xff) + ((bottom[2 * x + 1] >> shift) & 0xff);
					pixel |= (sum >> 2) << shift;
				}
				out[x] = pixel;
			}
		}
		benchmark::DoNotOptimize(dest.pix(0));
	}
	state.SetItemsProcessed(state.iterations() * 960 * 540);
}
BENCHMARK(BM_Resample_Area_Half1080p_PlainReference)->Unit(benchmark::kMillisecond);

void BM_Resample_Bilinear_Up1_5(benchmark::State &state) { resample(state, 640, 360, 960, 540); }
BENCHMARK(BM_Resample_Bilinear_Up1_5)->Unit(benchmark::kMillisecond);

// 12-bit fixed point, clamped at the edges instead of fading
void BM_Resample_Bilinear_Up1_5_PlainReference(benchmark::State &state)
{
	bitmap_argb32 source(640, 360), dest(960, 540);
	fill_random(source);
	// The source step per output pixel in 12-bit fixed point: 2,621,440 / 960 is cut to 2730, a
	// little under two thirds of 4096. Both axes get the same step.
	u32 const dx = (640 << 12) / 960;
	u32 const dy = (360 << 12) / 540;
	for (auto _ : state)
	{
		for (u32 y = 0; y < 540; ++y)
		{
			// Row sy + 1 is read as well, so sy stops at 358. For y = 539 the position is
			// 1,471,470 >> 12 = 359, which the clamp lowers to 358, making 359 the last row
			// touched.
			u32 const sy = std::min<u32>((y * dy) >> 12, 358);
			u32 const yf = (y * dy) & 0xfff;
			const u32 *const r0 = &source.pix(s32(sy));
			const u32 *const r1 = &source.pix(s32(sy + 1));
			u32 *const out = &dest.pix(s32(y));
			for (u32 x = 0; x < 960; ++x)
			{
				u32 const sx = std::min<u32>((x * dx) >> 12, 638);
				u32 const xf = (x * dx) & 0xfff;
				// The four weights add up to 0x1000 * 0x1000 = 2^24. At xf = yf = 0x800 each is
				// 0x400000, a quarter. The largest channel sum, 255 * 2^24, still fits in 32
				// unsigned bits, and its top byte is the blended value.
				u32 const w0 = (0x1000 - xf) * (0x1000 - yf), w1 = xf * (0x1000 - yf), w2 = (0x1000 - xf) * yf, w3 = xf * yf;
				u32 pixel = 0;
				for (int shift = 0; shift < 32; shift += 8)
				{
					u32 const sum = ((r0[sx] >> shift) & 0xff) * w0 + ((r0[sx + 1] >> shift) & 0xff) * w1
							+ ((r1[sx] >> shift) & 0xff) * w2 + ((r1[sx + 1] >> shift) & 0xff) * w3;
					pixel |= (sum >> 24) << shift;
				}
				out[x] = pixel;
			}
		}
		benchmark::DoNotOptimize(dest.pix(0));
	}
	state.SetItemsProcessed(state.iterations() * 960 * 540);
}
BENCHMARK(BM_Resample_Bilinear_Up1_5_PlainReference)->Unit(benchmark::kMillisecond);


//**************************************************************************
//  A RUNNING MACHINE FOR TEXTURES AND CONTAINERS
//**************************************************************************

// a host window's target, drawing its views
struct render_system : vexo_bench::empty_system
{
	render_system() : empty_system(true, true) { }
};

// Leaves dest untouched, so filling the cache does no pixel work; the casts only mark the
// parameters as used.
void noop_scaler(bitmap_argb32 &dest, bitmap_argb32 &source, const rectangle &sbounds, void *param)
{
	static_cast<void>(dest);
	static_cast<void>(source);
	static_cast<void>(sbounds);
	static_cast<void>(param);
}

// the last of 16 cached sizes, asked for again
void BM_Texture_ScaledHit(benchmark::State &state)
{
	render_system system;
	bitmap_argb32 source(8, 8);
	render_texture &texture = *system.render().texture_alloc(&noop_scaler);
	texture.set_bitmap(source, source.cliprect(), TEXFORMAT_ARGB32);
	render_primitive_list list;
	render_texinfo info;
	// Requests 10 x 5, 20 x 10 and so on up to 160 x 80, the size that the timed loop repeats.
	for (u32 size = 1; size <= 16; ++size)
		texture.get_scaled(size * 10, size * 5, info, list);
	for (auto _ : state)
	{
		texture.get_scaled(160, 80, info, list);
		benchmark::DoNotOptimize(info.base);
	}
	system.render().texture_free(&texture);
}
BENCHMARK(BM_Texture_ScaledHit);

void BM_Texture_ScaledHit_PlainReference(benchmark::State &state)
{
	struct record { u32 width, height, seqid; void *base; };
	std::vector<record> records;
	std::vector<u32> pixels(16);
	// The records point into pixels, which must not be resized after this. The wanted size goes in
	// last, so a search passes 15 mismatches first.
	for (u32 size = 1; size <= 16; ++size)
		records.push_back({ size * 10, size * 5, size, &pixels[size - 1] });
	u32 width = 160, height = 80;
	render_texinfo info;
	for (auto _ : state)
	{
		// Makes the compiler treat width as unknown, so it cannot work out the search result ahead
		// of time.
		benchmark::DoNotOptimize(width);
		for (const record &r : records)
		{
			if ((r.width == width) && (r.height == height))
			{
				info.base = r.base;
				info.width = r.width;
				info.height = r.height;
				info.seqid = r.seqid;
				break;
			}
		}
		benchmark::DoNotOptimize(info.base);
	}
}
BENCHMARK(BM_Texture_ScaledHit_PlainReference);


//**************************************************************************
//  CONTAINERS AND LISTS REFILLED EACH FRAME
//**************************************************************************

constexpr int ITEMS_PER_FRAME = 2000;

// warms the pools, then measures frames that must not allocate
template <typename Frame>
void measure_frames(benchmark::State &state, int warmup, Frame &&frame)
{
	for (int i = 0; i < warmup; ++i)
		frame();
	// Read after the warm-up, so that only allocations made from here on count against the
	// benchmark.
	u64 const before = vexo_bench::allocations();
	for (auto _ : state)
		frame();
	vexo_bench::check_no_allocations(state, before);
	state.SetItemsProcessed(state.iterations() * ITEMS_PER_FRAME);
}

void BM_Container_Refill2000Quads(benchmark::State &state)
{
	render_system system;
	render_container &container = *system.render().container_alloc();
	measure_frames(state, 1, [&container]
	{
		// Without this the container would grow by 2,000 items per frame instead of being
		// refilled.
		container.empty();
		// Left edges run from 0 to 0.9995. The u8 cast wraps the colour every 256 quads, so i =
		// 300 gives 44.
		for (int i = 0; i < ITEMS_PER_FRAME; ++i)
			container.add_quad(float(i) * 0.0005f, 0.1f, float(i) * 0.0005f + 0.01f, 0.2f, rgb_t(0xff, u8(i), 0x40, 0x80), nullptr, 0);
		benchmark::DoNotOptimize(container.first_item());
	});
	system.render().container_free(&container);
}
BENCHMARK(BM_Container_Refill2000Quads);

void BM_Container_Refill2000Quads_PlainReference(benchmark::State &state)
{
	render_container::item const prototype;
	std::vector<render_container::item> items;
	// Room for a whole frame is reserved once; clear() keeps that capacity, so emplace_back never
	// reallocates inside the loop.
	items.reserve(ITEMS_PER_FRAME);
	for (auto _ : state)
	{
		items.clear();
		for (int i = 0; i < ITEMS_PER_FRAME; ++i)
		{
			// Copying the prototype gives all the other fields their defaults before type, bounds
			// and colour are set.
			render_container::item &item = items.emplace_back(prototype);
			item.type = CONTAINER_ITEM_QUAD;
			item.bounds = { float(i) * 0.0005f, 0.1f, float(i) * 0.0005f + 0.01f, 0.2f };
			item.color = to_render_color(rgb_t(0xff, u8(i), 0x40, 0x80));
		}
		benchmark::DoNotOptimize(items.data());
	}
	state.SetItemsProcessed(state.iterations() * ITEMS_PER_FRAME);
}
BENCHMARK(BM_Container_Refill2000Quads_PlainReference);

void BM_Container_Refill2000Glyphs(benchmark::State &state)
{
	render_system system;
	render_container &container = *system.render().container_alloc();
	render_font &font = *system.render().font_alloc();
	measure_frames(state, 1, [&]
	{
		container.empty();
		// The letters cycle through A to Z, so the single warm-up frame already asks for every
		// glyph the timed frames use.
		for (int i = 0; i < ITEMS_PER_FRAME; ++i)
			container.add_char(float(i) * 0.0005f, 0.5f, 0.02f, 1.0f, rgb_t(0xffffffff), font, u16('A' + (i % 26)));
		benchmark::DoNotOptimize(container.first_item());
	});
	system.render().font_free(&font);
	system.render().container_free(&container);
}
BENCHMARK(BM_Container_Refill2000Glyphs);

// a screen container of 2,000 quads of 200 distinct scaled textures through
// a target's lists, frame after frame
void BM_Target_Frame2000Quads(benchmark::State &state)
{
	render_system system;
	render_manager &render = system.render();
	// This container belongs to the machine's screen, so it is emptied at the end and not freed.
	render_container &container = *render.screens().front()->container();
	std::vector<std::unique_ptr<bitmap_argb32> > bitmaps;
	std::vector<render_texture *> textures;
	for (int i = 0; i < 200; ++i)
	{
		bitmaps.push_back(std::make_unique<bitmap_argb32>(4, 4));
		textures.push_back(render.texture_alloc(&render_texture::hq_scale));
		textures.back()->set_bitmap(*bitmaps.back(), bitmaps.back()->cliprect(), TEXFORMAT_ARGB32);
	}
	render_target &target = *system.osd.window;
	// three frames fill the target's three lists
	measure_frames(state, 3, [&]
	{
		container.empty();
		// A grid of 50 columns by 40 rows fills the unit square: i = 1999 lands in column 49, row
		// 39, ending at 1.0 both ways. Each texture is used ten times per frame.
		for (int i = 0; i < ITEMS_PER_FRAME; ++i)
			container.add_quad(float(i % 50) * 0.02f, float(i / 50) * 0.025f, float(i % 50) * 0.02f + 0.02f, float(i / 50) * 0.025f + 0.025f,
					rgb_t(0xffffffff), textures[i % 200], 0);
		render_primitive_list &list = target.get_primitives();
		benchmark::DoNotOptimize(list.first());
	});
	// The quads were added with pointers to these textures, so they are removed before the
	// textures are freed. The bitmaps outlive both.
	container.empty();
	for (render_texture *texture : textures)
		render.texture_free(texture);
}
BENCHMARK(BM_Target_Frame2000Quads);

} // anonymous namespace
