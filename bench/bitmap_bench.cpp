// Pixel access and fills on screen-sized bitmaps, and palette recomputation.
#include "bitmap.h"
#include "palette.h"

#include <benchmark/benchmark.h>

namespace {

constexpr s32 k_width = 320;
constexpr s32 k_height = 240;

// A renderer's inner loop: one pixel written per column through pix().
void BM_BitmapPixWriteInd16(benchmark::State &state)
{
	bitmap_ind16 bitmap(k_width, k_height, 16, 16);
	u16 value = 0;
	for (auto _ : state)
	{
		for (s32 y = 0; y < k_height; y++)
			for (s32 x = 0; x < k_width; x++)
				bitmap.pix(y, x) = value++;
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * k_width * k_height);
}
BENCHMARK(BM_BitmapPixWriteInd16);

// Palette lookup from an indexed bitmap into an RGB one, the usual screen
// update.
void BM_BitmapPaletteCopyInd16ToRgb32(benchmark::State &state)
{
	bitmap_ind16 source(k_width, k_height);
	bitmap_rgb32 dest(k_width, k_height);
	palette_t *const palette = palette_t::alloc(256, 2);
	for (u32 i = 0; i < 256; i++)
		palette->entry_set_color(i, rgb_t(u8(i), u8(255 - i), u8(i * 3)));
	for (s32 y = 0; y < k_height; y++)
		for (s32 x = 0; x < k_width; x++)
			source.pix(y, x) = u16((x + y) & 0x1ff);
	const rgb_t *const colours = palette->entry_list_adjusted();

	for (auto _ : state)
	{
		for (s32 y = 0; y < k_height; y++)
		{
			const u16 *const src = &source.pix(y);
			u32 *const dst = &dest.pix(y);
			for (s32 x = 0; x < k_width; x++)
				dst[x] = colours[src[x]];
		}
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * k_width * k_height);
	palette->deref();
}
BENCHMARK(BM_BitmapPaletteCopyInd16ToRgb32);

// Arg: the colour; 0x1234 is written pixel by pixel, 0xabab byte-filled.
void BM_BitmapFillInd16(benchmark::State &state)
{
	bitmap_ind16 bitmap(k_width, k_height);
	const u32 colour = u32(state.range(0));
	for (auto _ : state)
	{
		bitmap.fill(colour, bitmap.cliprect());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * k_width * k_height);
}
BENCHMARK(BM_BitmapFillInd16)->Arg(0x1234)->Arg(0xabab);

void BM_BitmapFillRgb32(benchmark::State &state)
{
	bitmap_rgb32 bitmap(k_width, k_height);
	for (auto _ : state)
	{
		bitmap.fill(0xff123456, bitmap.cliprect());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * k_width * k_height);
}
BENCHMARK(BM_BitmapFillRgb32);

// Every (group, entry) recomputed with one client tracking the changes.
void BM_PaletteSetBrightness(benchmark::State &state)
{
	palette_t *const palette = palette_t::alloc(4096, 3);
	for (u32 i = 0; i < 4096; i++)
		palette->entry_set_color(i, rgb_t(u8(i), u8(i >> 4), u8(i * 7)));
	palette_client client(*palette);
	bool bright = false;
	for (auto _ : state)
	{
		palette->set_brightness(bright ? 1.25f : 0.75f);
		bright = !bright;
		u32 min, max;
		benchmark::DoNotOptimize(client.dirty_list(min, max));
	}
	state.SetItemsProcessed(state.iterations() * 4096 * 3);
	palette->deref();
}
BENCHMARK(BM_PaletteSetBrightness);

} // anonymous namespace
