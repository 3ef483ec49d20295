// The software renderer drawing a menu-like frame into 640 x 480: the game's
// screen scaled up from a 368 x 240 texture, a translucent dimming box, the
// menu's opaque border and translucent background, a highlighted row and
// about 1,100 glyph quads of a font texture (white and tinted text). Each
// kind is also timed alone.
#include "render/rendersw.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using xrgb = software_renderer<u32, 0, 0, 0, 16, 8, 0, false, false>;

constexpr int WIDTH = 640, HEIGHT = 480;
constexpr u32 SCREEN_W = 368, SCREEN_H = 240;
constexpr u32 FONT_W = 512, FONT_H = 256, GLYPH_W = 16, GLYPH_H = 24;

u32 blend_flags(int blend) { return PRIMFLAG_BLENDMODE(blend); }
u32 texture_flags(int format, int blend) { return PRIMFLAG_TEXFORMAT(format) | PRIMFLAG_BLENDMODE(blend); }

render_primitive quad(render_bounds bounds, render_color color, u32 flags)
{
	render_primitive prim;
	prim.type = render_primitive::QUAD;
	prim.bounds = bounds;
	prim.color = color;
	prim.flags = flags;
	return prim;
}

render_texinfo texinfo(const void *base, u32 width, u32 height)
{
	return render_texinfo{ .base = const_cast<void *>(base), .rowpixels = width, .width = width, .height = height, .palette = nullptr };
}

// the textures and the primitives of one frame, in drawing order
struct menu_scene
{
	menu_scene()
	{
		std::mt19937 random(1);
		screen.resize(std::size_t(SCREEN_W) * SCREEN_H);
		for (u32 &texel : screen)
			texel = u32(random()) | 0xff000000;
		// glyph cells: runs of clear texels and opaque strokes, their edges partly covered
		font.resize(std::size_t(FONT_W) * FONT_H);
		for (std::size_t i = 0; i < font.size(); )
		{
			std::size_t const clear = 2 + random() % 6, stroke = 1 + random() % 3;
			for (std::size_t n = 0; (n < clear) && (i < font.size()); ++n)
				font[i++] = 0x00ffffff;
			for (std::size_t n = 0; (n < stroke + 2) && (i < font.size()); ++n)
				font[i++] = ((n == 0) || (n == stroke + 1)) ? 0x80ffffff : 0xffffffff;
		}
	}

	void build(bool screen_quad, bool boxes, bool text)
	{
		prims.clear();
		if (screen_quad)
		{
			render_primitive prim = quad({ 0.0f, 0.0f, float(WIDTH), float(HEIGHT) }, { 1.0f, 1.0f, 1.0f, 1.0f }, texture_flags(TEXFORMAT_RGB32, BLENDMODE_NONE));
			prim.texture = texinfo(screen.data(), SCREEN_W, SCREEN_H);
			prim.texcoords = { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 0.0f, 1.0f }, { 1.0f, 1.0f } };
			prims.push_back(prim);
		}
		if (boxes)
		{
			prims.push_back(quad({ 0.0f, 0.0f, float(WIDTH), float(HEIGHT) }, { 0.5f, 0.0f, 0.0f, 0.0f }, blend_flags(BLENDMODE_ALPHA)));
			prims.push_back(quad({ 60.0f, 40.0f, 580.0f, 440.0f }, { 1.0f, 1.0f, 1.0f, 1.0f }, blend_flags(BLENDMODE_ALPHA)));
			prims.push_back(quad({ 62.0f, 42.0f, 578.0f, 438.0f }, { 0.937f, 0.063f, 0.376f, 0.063f }, blend_flags(BLENDMODE_ALPHA)));
			prims.push_back(quad({ 64.0f, 200.0f, 576.0f, 222.0f }, { 0.75f, 0.5f, 0.5f, 0.0f }, blend_flags(BLENDMODE_ALPHA)));
		}
		if (text)
		{
			// 18 rows of 60 glyphs, 8.5 x 21.3 pixels each, scaled down from the font's cells
			float const gw = 8.5f, gh = 21.3f;
			for (int row = 0; row < 18; ++row)
			{
				render_color const color = (row == 8) ? render_color{ 1.0f, 1.0f, 1.0f, 0.0f } : (row % 5 == 0) ? render_color{ 1.0f, 0.6f, 0.6f, 0.6f } : render_color{ 1.0f, 1.0f, 1.0f, 1.0f };
				for (int column = 0; column < 60; ++column)
				{
					float const x = 65.0f + column * gw, y = 45.0f + row * gh;
					render_primitive prim = quad({ x, y, x + gw, y + gh }, color, texture_flags(TEXFORMAT_ARGB32, BLENDMODE_ALPHA));
					prim.texture = texinfo(font.data(), FONT_W, FONT_H);
					u32 const cell = u32(row * 60 + column) % ((FONT_W / GLYPH_W) * (FONT_H / GLYPH_H));
					float const u0 = float((cell % (FONT_W / GLYPH_W)) * GLYPH_W) / FONT_W, v0 = float((cell / (FONT_W / GLYPH_W)) * GLYPH_H) / FONT_H;
					float const u1 = u0 + float(GLYPH_W) / FONT_W, v1 = v0 + float(GLYPH_H) / FONT_H;
					prim.texcoords = { { u0, v0 }, { u1, v0 }, { u0, v1 }, { u1, v1 } };
					prims.push_back(prim);
				}
			}
		}
	}

	void draw(std::vector<u32> &pixels) const
	{
		for (const render_primitive &prim : prims)
			xrgb::draw_primitive(prim, pixels.data(), WIDTH, HEIGHT, WIDTH);
	}

	std::vector<u32> screen, font;
	std::vector<render_primitive> prims;
};

// 0 the whole frame, 1 the screen quad alone, 2 the boxes alone, 3 the text alone
void BM_SoftwareRendererMenuFrame(benchmark::State &state)
{
	int const part = int(state.range(0));
	menu_scene scene;
	scene.build(part <= 1, (part == 0) || (part == 2), (part == 0) || (part == 3));
	std::vector<u32> pixels(std::size_t(WIDTH) * HEIGHT, 0x00203040);
	for (auto _ : state)
	{
		scene.draw(pixels);
		benchmark::ClobberMemory();
	}
	state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SoftwareRendererMenuFrame)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // anonymous namespace
