// The bgfx renderer's texel conversion to RGBA8 at 640 x 480, per source
// format, beside a plain reference doing the same work over the same rows
// (memcpy of the rows for rgb32 and argb32, a loop looking each texel up in
// the same palette for palette16); and the CPU side of an atlas rebuild of
// 200 glyph textures: packing and converting each into its rectangle.
#include "bgfxutil.h"
#include "rectpacker.h"

#include <bgfx/bgfx.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;

struct conversion_fixture
{
	std::vector<std::uint32_t> texels = std::vector<std::uint32_t>(std::size_t(WIDTH) * HEIGHT);
	std::vector<rgb_t> palette = std::vector<rgb_t>(0x10000);
	std::vector<std::uint32_t> dest = std::vector<std::uint32_t>(std::size_t(WIDTH) * HEIGHT);

	conversion_fixture()
	{
		std::mt19937 random(93);
		for (std::uint32_t &texel : texels)
			texel = random();
		for (rgb_t &entry : palette)
			entry = rgb_t(std::uint32_t(random()));
	}
};

// a texture of no size takes the block and frees it, with or without a running layer
void release(const bgfx::Memory *mem)
{
	bgfx::destroy(bgfx::createTexture2D(0, 0, false, 1, bgfx::TextureFormat::RGBA8, 0, mem));
}

void convert(benchmark::State &state, std::uint32_t format, bool with_palette)
{
	conversion_fixture fixture;
	for (auto _ : state)
	{
		const bgfx::Memory *const mem = bgfx_util::vexo_texture_data_to_argb32(format, WIDTH, HEIGHT, WIDTH,
				with_palette ? fixture.palette.data() : nullptr, fixture.texels.data());
		benchmark::DoNotOptimize(mem->data);
		release(mem);
	}
	state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

void BM_BgfxToRgba8Rgb32(benchmark::State &state) { convert(state, 0x20, false); }
void BM_BgfxToRgba8Argb32(benchmark::State &state) { convert(state, 0x30, false); }
void BM_BgfxToRgba8Palette16(benchmark::State &state) { convert(state, 0x10, true); }
void BM_BgfxToRgba8Yuy16(benchmark::State &state) { convert(state, 0x40, false); }

// the references write into a block of the same kind, so both sides pay for it
void BM_BgfxReferenceRowMemcpy(benchmark::State &state)
{
	conversion_fixture fixture;
	for (auto _ : state)
	{
		const bgfx::Memory *const mem = bgfx::alloc(WIDTH * HEIGHT * 4);
		for (int y = 0; y < HEIGHT; ++y)
			std::memcpy(mem->data + std::size_t(y) * WIDTH * 4, &fixture.texels[std::size_t(y) * WIDTH], WIDTH * 4);
		benchmark::DoNotOptimize(mem->data);
		release(mem);
	}
	state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

void BM_BgfxReferencePaletteLoop(benchmark::State &state)
{
	conversion_fixture fixture;
	const std::uint16_t *const indexes = reinterpret_cast<const std::uint16_t *>(fixture.texels.data());
	for (auto _ : state)
	{
		const bgfx::Memory *const mem = bgfx::alloc(WIDTH * HEIGHT * 4);
		std::uint32_t *dst = reinterpret_cast<std::uint32_t *>(mem->data);
		for (int y = 0; y < HEIGHT; ++y, dst += WIDTH)
			for (int x = 0; x < WIDTH; ++x)
				dst[x] = fixture.palette[indexes[y * WIDTH + x]];
		benchmark::DoNotOptimize(mem->data);
		release(mem);
	}
	state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

void BM_BgfxAtlasRebuild200Glyphs(benchmark::State &state)
{
	std::mt19937 random(7);
	std::vector<std::vector<std::uint32_t>> glyphs(200);
	std::vector<rectangle_packer::packable_rectangle> sources;
	sources.push_back({ 0x87654321, 0x30, 16, 16, 16, nullptr, nullptr });
	std::vector<std::uint32_t> white(256, 0xffffffff);
	sources[0].base = white.data();
	for (std::size_t i = 0; i < glyphs.size(); ++i)
	{
		const int width = 8 + int(random() % 25), height = 16 + int(random() % 17);
		glyphs[i].assign(std::size_t(width) * height, 0x80ffffff);
		sources.push_back({ std::uint32_t(i + 1), 0x30, width, height, width, nullptr, glyphs[i].data() });
	}
	rectangle_packer packer;
	std::vector<std::vector<rectangle_packer::packed_rectangle>> bins;
	for (auto _ : state)
	{
		if (!packer.pack(sources, bins, 1024))
			state.SkipWithError("the glyphs did not fit");
		for (const auto &bin : bins)
			for (const auto &rect : bin)
				if (rect.hash != 0xffffffff)
					release(bgfx_util::vexo_texture_data_to_argb32(rect.format, rect.width, rect.height, rect.rowpixels, rect.palette, rect.base));
	}
	state.SetItemsProcessed(state.iterations() * std::int64_t(sources.size()));
}

} // anonymous namespace

BENCHMARK(BM_BgfxToRgba8Rgb32);
BENCHMARK(BM_BgfxToRgba8Argb32);
BENCHMARK(BM_BgfxReferenceRowMemcpy);
BENCHMARK(BM_BgfxToRgba8Palette16);
BENCHMARK(BM_BgfxReferencePaletteLoop);
BENCHMARK(BM_BgfxToRgba8Yuy16);
BENCHMARK(BM_BgfxAtlasRebuild200Glyphs);
