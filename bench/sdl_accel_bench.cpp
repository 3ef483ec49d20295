// The SDL2 renderer's frames on SDL's dummy video driver through SDL's
// software renderer: a 640 x 480 screen texture uploaded every frame and
// unchanged, with the fixture's fill, rectangle and line; and the texture
// cache on a UI-heavy list of N small unchanged textures (one record each,
// found by walking the cache), in quads per second, so that a lookup cost
// growing with N shows as a falling rate.
#include "drawsdl2.h"

#include "bench_machine.h"
#include "../tests/osd/sdl/renderer_test_window.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {
namespace sdl_accel_bench {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;

// SDL's dummy video, a window on it and the renderer drawing through SDL's software renderer
struct accel_rig
{
	vexo_bench::empty_system system;
	// the dummy driver offers itself only when asked for by name
	bool video = SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy") && (SDL_VideoInit("dummy") == 0);
	std::shared_ptr<renderer_test::fake_window> window;
	std::unique_ptr<renderer_sdl2> renderer;

	accel_rig()
	{
		if (!video)
			return;
		video_config = osd_video_config{};
		video_config.prescale = 1;
		SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
		window = std::make_shared<renderer_test::fake_window>(*system.machine, WIDTH, HEIGHT, 1, 0);
		renderer = std::make_unique<renderer_sdl2>(window, 0);
		renderer->create();
	}
	~accel_rig()
	{
		if (window)
			window->set_primitives(nullptr);
		renderer.reset();
		window.reset();
		renderer_sdl2::exit();
		SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
		SDL_ResetHint(SDL_HINT_VIDEODRIVER);
		if (video)
			SDL_VideoQuit();
	}

	void frame()
	{
		renderer->get_primitives();
		renderer->draw(1);
	}
};

void accel_frame(benchmark::State &state, bool upload)
{
	accel_rig rig;
	if (!rig.video)
	{
		state.SkipWithError(SDL_GetError());
		return;
	}
	std::vector<std::uint32_t> screen(std::size_t(WIDTH) * HEIGHT);
	std::mt19937 random(5);
	for (std::uint32_t &texel : screen)
		texel = random();
	render_primitive_list list;
	render_primitive &quad = *list.alloc(render_primitive::QUAD);
	quad.bounds = { 0, 0, float(WIDTH), float(HEIGHT) };
	quad.flags = PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32) | PRIMFLAG_SCREENTEX(1);
	quad.texture = render_texinfo{ .base = screen.data(), .rowpixels = WIDTH, .width = WIDTH, .height = HEIGHT, .seqid = 1 };
	quad.texcoords = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
	list.append(quad);
	renderer_test::fixture_list fixture;
	for (render_primitive *prim = fixture.list.first(); prim; prim = prim->next())
	{
		if (prim->texture.base)
			continue;
		render_primitive &copy = *list.alloc(prim->type);
		copy = *prim;
		list.append(copy);
	}
	rig.window->set_primitives(&list);

	for (auto _ : state)
	{
		if (upload)
			quad.texture.seqid++;
		rig.frame();
	}
	state.SetItemsProcessed(state.iterations());
	const copy_info_t *const candidate = rig.renderer->textures() ? rig.renderer->textures()->copy_info : nullptr;
	if (!candidate || !rig.renderer->textures()->usable())
		state.SkipWithError("the screen texture has no usable record");
}

void accel_cache(benchmark::State &state)
{
	accel_rig rig;
	if (!rig.video)
	{
		state.SkipWithError(SDL_GetError());
		return;
	}
	const int count = int(state.range(0));
	// glyph-sized blended textures, each its own record, drawn one pixel large
	std::vector<std::vector<std::uint32_t>> glyphs(count, std::vector<std::uint32_t>(16 * 16, 0x80ffffff));
	render_primitive_list list;
	for (int i = 0; i < count; i++)
	{
		render_primitive &quad = *list.alloc(render_primitive::QUAD);
		const float x = float(i % 32) * 20, y = float(i / 32) * 20;
		quad.bounds = { x, y, x + 1, y + 1 };
		quad.flags = PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32) | PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA);
		quad.texture = render_texinfo{ .base = glyphs[i].data(), .rowpixels = 16, .width = 16, .height = 16, .seqid = 1 };
		quad.texcoords = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
		list.append(quad);
	}
	rig.window->set_primitives(&list);
	rig.frame();
	if ((rig.renderer->texture_count() != count) || !rig.renderer->textures()->usable())
	{
		state.SkipWithError("the cache does not hold one record per texture");
		return;
	}

	for (auto _ : state)
		rig.frame();
	state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK_CAPTURE(accel_frame, upload, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(accel_frame, unchanged, false)->Unit(benchmark::kMillisecond);
BENCHMARK(accel_cache)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace sdl_accel_bench
} // anonymous namespace
