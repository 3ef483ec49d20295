// The OpenGL renderer's texture uploads on the CPU side, into a plain
// buffer: each conversion at prescale 1 beside a plain loop doing the same
// per-pixel operation over the same rows (memcpy of the rows for the direct
// formats), prescales 2 and 3; and the cache's lookup with 1,000 textures,
// hit and miss (the renderer's own index), beside std::unordered_map::find
// keyed by the same bitmaps' addresses alone. Rates in
// pixels/s or lookups/s.
#include "ogl_texture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;

struct upload_fixture
{
	// Random bits serve as pixels of every format; the 16-bit loops read the same storage as pairs
	// of halfwords.
	std::vector<std::uint32_t> texels = std::vector<std::uint32_t>(std::size_t(WIDTH) * HEIGHT);
	// One entry for each 16-bit index, so any halfword is a valid palette index.
	std::vector<rgb_t> palette = std::vector<rgb_t>(0x10000);
	// Nine times the source size, enough for prescale 3 in both directions: 1920 by 1440 texels.
	std::vector<std::uint32_t> dest = std::vector<std::uint32_t>(std::size_t(WIDTH) * HEIGHT * 9);

	upload_fixture()
	{
		// The fixed seed gives every run the same texels and palette.
		std::mt19937 random(11);
		for (std::uint32_t &texel : texels)
			texel = random();
		// The first three blocks of 256 entries each keep one colour byte: entry 0x180 is masked
		// with 0xff00. Three lookups, one per block, can then be joined with OR without mixing
		// channels. Later entries keep all their random bits.
		for (std::size_t i = 0; i < palette.size(); ++i)
			palette[i] = rgb_t(std::uint32_t(random()) & (i < 0x300 ? (0xffu << (8 * (i >> 8))) : 0xffffffffu));
	}

	render_texinfo source(bool with_palette) const
	{
		render_texinfo info;
		info.base = const_cast<std::uint32_t *>(texels.data());
		info.rowpixels = WIDTH;
		info.width = WIDTH;
		info.height = HEIGHT;
		info.palette = with_palette ? palette.data() : nullptr;
		return info;
	}
};

upload_fixture &fixture()
{
	static upload_fixture shared;
	return shared;
}

void BM_OglUpload(benchmark::State &state, u32 format, bool with_palette)
{
	upload_fixture &f = fixture();
	const render_texinfo source = f.source(with_palette);
	const int scale = int(state.range(0));
	for (auto _ : state)
	{
		// The destination pitch grows with the scale, so the output rows are packed without gaps.
		ogl_convert_texture(source, format, scale, scale, WIDTH * scale, f.dest.data());
		benchmark::DoNotOptimize(f.dest.data());
		benchmark::ClobberMemory();
	}
	// Counts texels written, not source pixels: prescale 2 counts four for each source pixel.
	state.SetItemsProcessed(state.iterations() * std::int64_t(WIDTH) * HEIGHT * scale * scale);
}

// the same per-pixel operation in a plain loop over the same rows
template <typename Op>
void plain_loop(benchmark::State &state, Op &&op)
{
	upload_fixture &f = fixture();
	for (auto _ : state)
	{
		for (int y = 0; y < HEIGHT; ++y)
		{
			// The operation gets the row and x rather than one pixel, because the 16-bit formats
			// index halfwords and YUY16 also needs the neighbour.
			const std::uint32_t *const src = f.texels.data() + std::size_t(y) * WIDTH;
			std::uint32_t *const dst = f.dest.data() + std::size_t(y) * WIDTH;
			for (int x = 0; x < WIDTH; ++x)
				dst[x] = op(src, x);
		}
		// This and the clobber after it make the buffer count as read, so no pass can be dropped
		// as overwritten by the next.
		benchmark::DoNotOptimize(f.dest.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * std::int64_t(WIDTH) * HEIGHT);
}

void BM_OglPlainRowCopy(benchmark::State &state)
{
	upload_fixture &f = fixture();
	for (auto _ : state)
	{
		for (int y = 0; y < HEIGHT; ++y)
			std::memcpy(f.dest.data() + std::size_t(y) * WIDTH, f.texels.data() + std::size_t(y) * WIDTH, WIDTH * 4);
		benchmark::DoNotOptimize(f.dest.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * std::int64_t(WIDTH) * HEIGHT);
}

void BM_OglPlainRgb32(benchmark::State &state)
{
	// Sets the alpha byte to 255 and leaves the colour bits as they are.
	plain_loop(state, [] (const std::uint32_t *src, int x) { return src[x] | 0xff000000u; });
}

void BM_OglPlainRgb32Palette(benchmark::State &state)
{
	const rgb_t *const p = fixture().palette.data();
	plain_loop(state, [p] (const std::uint32_t *src, int x) {
		const std::uint32_t v = src[x];
		// Each channel has its own block of the palette: 0x112233 uses entries 0x211, 0x122 and
		// 0x33.
		return u32(p[((v >> 16) & 0xff) + 512]) | u32(p[((v >> 8) & 0xff) + 256]) | u32(p[v & 0xff]) | 0xff000000u;
	});
}

void BM_OglPlainPalette16(benchmark::State &state)
{
	const rgb_t *const p = fixture().palette.data();
	plain_loop(state, [p] (const std::uint32_t *src, int x) {
		return u32(p[reinterpret_cast<const std::uint16_t *>(src)[x]]) | 0xff000000u;
	});
}

void BM_OglPlainYuy16(benchmark::State &state)
{
	plain_loop(state, [] (const std::uint32_t *src, int x) {
		const std::uint16_t *const s = reinterpret_cast<const std::uint16_t *>(src);
		// Two neighbouring pixels share the low bytes of their pair. Pixel 5 takes its own high
		// byte and the low bytes of halfwords 4 and 5. The even width keeps the second halfword
		// inside the row.
		const int pair = x & ~1;
		return ogl_yuv_texel(s[x] >> 8, s[pair] & 0xff, s[pair + 1] & 0xff);
	});
}

BENCHMARK_CAPTURE(BM_OglUpload, argb32, u32(TEXFORMAT_ARGB32), false)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK_CAPTURE(BM_OglUpload, rgb32, u32(TEXFORMAT_RGB32), false)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK_CAPTURE(BM_OglUpload, rgb32_palette, u32(TEXFORMAT_RGB32), true)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK_CAPTURE(BM_OglUpload, palette16, u32(TEXFORMAT_PALETTE16), true)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK_CAPTURE(BM_OglUpload, yuy16, u32(TEXFORMAT_YUY16), false)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_OglPlainRowCopy);
BENCHMARK(BM_OglPlainRgb32);
BENCHMARK(BM_OglPlainRgb32Palette);
BENCHMARK(BM_OglPlainPalette16);
BENCHMARK(BM_OglPlainYuy16);

// 1,000 cached textures of distinct bitmaps, as a UI and a few screens make
struct lookup_fixture
{
	std::vector<std::uint32_t> bitmaps = std::vector<std::uint32_t>(2000 * 64);
	ogl_texture_index cache;
	std::unordered_map<const void *, int> plain;
	std::vector<ogl_texture_key> hits, misses;

	lookup_fixture()
	{
		for (int i = 0; i < 2000; ++i)
		{
			render_texinfo info;
			// Each bitmap starts 64 words after the last, so every key has a base address of its
			// own.
			info.base = &bitmaps[std::size_t(i) * 64];
			info.width = 8 + i % 7;
			info.height = 8;
			info.rowpixels = 16;
			const ogl_texture_key key = ogl_texture_key::of(info, PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32) | PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA));
			// The first 1,000 keys go into both containers; the rest have the same kind of sizes
			// and flags but are never inserted, so looking them up must fail.
			if (i < 1000)
			{
				cache.insert(key, i);
				plain.emplace(key.base, i);
				hits.push_back(key);
			}
			else
			{
				misses.push_back(key);
			}
		}
		// Breaks the link between lookup order and insertion order, which would otherwise favour
		// the memory caches.
		std::shuffle(hits.begin(), hits.end(), std::mt19937(3));
	}
};

lookup_fixture &lookups()
{
	static lookup_fixture shared;
	return shared;
}

void BM_OglTextureFind(benchmark::State &state, bool hit)
{
	lookup_fixture &f = lookups();
	const std::vector<ogl_texture_key> &keys = hit ? f.hits : f.misses;
	std::size_t i = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(f.cache.find(keys[i]));
		// Wraps with a compare instead of a remainder, so no division is added to the time of a
		// lookup.
		i = (i + 1 == keys.size()) ? 0 : i + 1;
	}
	state.SetItemsProcessed(state.iterations());
}

void BM_OglPlainMapFind(benchmark::State &state, bool hit)
{
	lookup_fixture &f = lookups();
	const std::vector<ogl_texture_key> &keys = hit ? f.hits : f.misses;
	std::size_t i = 0;
	for (auto _ : state)
	{
		// Uses the same key list and order as BM_OglTextureFind, so the two differ only in the
		// container and the key it compares.
		benchmark::DoNotOptimize(f.plain.find(keys[i].base));
		i = (i + 1 == keys.size()) ? 0 : i + 1;
	}
	state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(BM_OglTextureFind, hit, true);
BENCHMARK_CAPTURE(BM_OglTextureFind, miss, false);
BENCHMARK_CAPTURE(BM_OglPlainMapFind, hit, true);
BENCHMARK_CAPTURE(BM_OglPlainMapFind, miss, false);

} // anonymous namespace
