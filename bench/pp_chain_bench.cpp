// A frame of the post-processing chains on the rendering layer's recording
// back end, which only counts the calls: one 640 x 480 rgb32 screen uploaded
// with its conversion pass and run through a chain of three passes; and the
// renderer's whole frame of that screen through the shipped "default" chain
// against the same frame drawn as its plain screen quad.
#include "bench_allocations.h"
#include "bench_machine.h"

#include "bgfx_recording.h"
#include "renderer_test_window.h"

#include "chainmanager.h"
#include "drawbgfx.h"
#include "effectmanager.h"
#include "shadermanager.h"
#include "sliderdirtynotifier.h"
#include "target.h"
#include "texturemanager.h"

#include "osdobj_common.h"
#include "osdoptions.h"
#include "osdwindow.h"
#include "render/render.h"

#include <SDL2/SDL.h>
#include <bgfx/bgfx.h>

#include <benchmark/benchmark.h>

#include <chrono>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

class no_sliders : public slider_dirty_notifier
{
public:
	void set_sliders_dirty() override { }
};

// no platform window, no target: the chains draw for the screen records alone
using bench_window = renderer_test::quiet_window<osd_window_t<SDL_Window *>>;

void write(const std::filesystem::path &path, const std::string &text)
{
	std::filesystem::create_directories(path.parent_path());
	std::ofstream(path) << text;
}

// a bgfx folder with the conversion effects and a chain of three passes; the
// recording back end takes any bytes as a shader
std::filesystem::path make_folder()
{
	const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vexo_pp_chain_bench_" + std::to_string(::getpid()));
	for (const char *name : { "vs_chain", "fs_chain" })
		write(folder / "shaders/glsl" / (std::string(name) + ".bin"), "shader");
	const std::string effect = R"({ "depth": {}, "cull": {}, "write": {}, "vertex": "vs_chain", "fragment": "fs_chain", "uniforms": [
		{ "name": "s_tex", "type": "int", "values": [1] }, { "name": "s_pal", "type": "int", "values": [1] },
		{ "name": "u_screen_dims", "type": "vec4", "values": [0, 0, 0, 0] }, { "name": "u_target_dims", "type": "vec4", "values": [0, 0, 0, 0] },
		{ "name": "u_tex_size0", "type": "vec4", "values": [0, 0, 0, 0] } ] })";
	for (const char *name : { "misc/texconv_palette16", "misc/texconv_rgb32", "misc/texconv_yuy16", "misc/bcg_adjust", "pass" })
		write(folder / "effects" / (std::string(name) + ".json"), effect);
	write(folder / "chains/three.json", R"({ "name": "three", "author": "bench",
		"targets": [ { "name": "half", "mode": "guest", "scale": 1 }, { "name": "output", "mode": "native" } ],
		"passes": [
			{ "effect": "pass", "name": "a", "output": "half", "input": [ { "sampler": "s_tex", "texture": "screen" } ] },
			{ "effect": "pass", "name": "b", "output": "half", "input": [ { "sampler": "s_tex", "target": "half" } ] },
			{ "effect": "pass", "name": "c", "output": "output", "input": [ { "sampler": "s_tex", "target": "half" } ] } ] })");
	return folder;
}

void BM_PpChain(benchmark::State &state)
{
	constexpr int WIDTH = 640, HEIGHT = 480;
	const std::filesystem::path folder = make_folder();
	vexo_bench::empty_system system;
	vexo_test::bgfx_recording recording;
	recording.set_keeping(false);
	bgfx::init();
	renderer_bgfx::ScreenVertex::init();
	double allocations = 0;
	{
		osd_options options;
		options.set_value("bgfx_path", folder.string(), OPTION_PRIORITY_CMDLINE);
		options.set_value("bgfx_screen_chains", "three", OPTION_PRIORITY_CMDLINE);
		auto textures = std::make_unique<texture_manager>();
		target_manager targets(*textures);
		shader_manager shaders(options);
		effect_manager effects(options, shaders);
		no_sliders sliders;
		bench_window window(*system.machine);
		std::vector<std::uint32_t> pixels(std::size_t(WIDTH) * HEIGHT, 0x00336699);
		render_primitive_list list;
		render_primitive &prim = *list.alloc(render_primitive::QUAD);
		prim.bounds = { 0, 0, float(WIDTH), float(HEIGHT) };
		prim.full_bounds = prim.bounds;
		prim.flags = PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32) | PRIMFLAG_SCREENTEX(1);
		prim.texture = render_texinfo{ .base = pixels.data(), .rowpixels = WIDTH, .width = WIDTH, .height = HEIGHT, .palette = nullptr };
		list.append(prim);
		{
			chain_manager chains(*system.machine, options, *textures, targets, effects, 0, sliders);
			// the first frame loads the chain and makes the textures
			chains.update_screen_textures(0, list.first(), window);
			if (chains.process_screen_chains(0, window) != 4)
				state.SkipWithError("the chain did not run its four passes");
			bgfx::frame();
			const u64 before = vexo_bench::allocations();
			for (auto _ : state)
			{
				chains.update_screen_textures(0, list.first(), window);
				benchmark::DoNotOptimize(chains.process_screen_chains(0, window));
				bgfx::frame();
			}
			allocations = double(vexo_bench::allocations() - before);
		}
		textures.reset();
	}
	bgfx::shutdown();
	std::filesystem::remove_all(folder);
	state.counters["allocations_per_frame"] = state.iterations() ? allocations / double(state.iterations()) : 0;
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PpChain)->Unit(benchmark::kMicrosecond);

// a window of the renderer's size over the list the benchmark gives
class frame_window : public bench_window
{
public:
	using bench_window::bench_window;
	osd_dim get_size() override { return { 640, 480 }; }
	void set_primitives(render_primitive_list *list) { m_primitives = list; }
};

struct frame_cost { double seconds = 0; double allocations = 0; bool ok = true; };

// frames of the renderer over one 640 x 480 rgb32 screen with that chain
// selection, timed after the first (which loads the chain and makes the
// textures)
frame_cost time_frames(running_machine &machine, const char *selection, int frames)
{
	constexpr int WIDTH = 640, HEIGHT = 480;
	frame_cost cost;
	machine.options().set_value("bgfx_screen_chains", selection, OPTION_PRIORITY_CMDLINE);
	std::vector<std::uint32_t> pixels(std::size_t(WIDTH) * HEIGHT, 0x00336699);
	render_primitive_list list;
	render_primitive &prim = *list.alloc(render_primitive::QUAD);
	prim.bounds = { 0, 0, float(WIDTH), float(HEIGHT) };
	prim.full_bounds = prim.bounds;
	prim.color = { 1, 1, 1, 1 };
	prim.texcoords = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
	prim.flags = PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32) | PRIMFLAG_SCREENTEX(1);
	prim.texture = render_texinfo{ .base = pixels.data(), .rowpixels = WIDTH, .width = WIDTH, .height = HEIGHT, .palette = nullptr };
	list.append(prim);
	auto window = std::make_shared<frame_window>(machine);
	window->set_primitives(&list);
	{
		auto renderer = std::make_unique<renderer_bgfx>(window);
		if (renderer->create() != 0)
		{
			cost.ok = false;
			return cost;
		}
		renderer->draw(0);
		const u64 before = vexo_bench::allocations();
		const auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < frames; ++i)
			renderer->draw(0);
		cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
		cost.allocations = double(vexo_bench::allocations() - before) / frames;
		window->set_primitives(nullptr);
	}
	renderer_bgfx::exit();
	return cost;
}

// The renderer's frame through "default" (conversion, the copy into
// "output", the output's quad) against the plain screen quad ("none"), in
// one run on the recording back end; ratio is the plain frame's time over
// the chain frame's
void BM_PpChainVsPlain(benchmark::State &state)
{
	constexpr int FRAMES = 200;
	vexo_bench::empty_system system;
	system.options.add_entries(osd_options::s_option_entries, true);
	system.options.set_value("bgfx_path", VEXO_BGFX_FOLDER, OPTION_PRIORITY_CMDLINE);
	vexo_test::bgfx_recording recording;
	recording.set_keeping(false);
	double chain = 0, plain = 0, chain_allocations = 0, plain_allocations = 0;
	for (auto _ : state)
	{
		const frame_cost with_chain = time_frames(*system.machine, "default", FRAMES);
		const frame_cost without = time_frames(*system.machine, "none", FRAMES);
		if (!with_chain.ok || !without.ok)
		{
			state.SkipWithError("the renderer did not start");
			return;
		}
		chain += with_chain.seconds;
		plain += without.seconds;
		chain_allocations = std::max(chain_allocations, with_chain.allocations);
		plain_allocations = std::max(plain_allocations, without.allocations);
	}
	state.counters["chain_us"] = chain / double(state.iterations()) * 1e6;
	state.counters["plain_us"] = plain / double(state.iterations()) * 1e6;
	state.counters["ratio"] = chain > 0 ? plain / chain : 0;
	state.counters["chain_allocations_per_frame"] = chain_allocations;
	state.counters["plain_allocations_per_frame"] = plain_allocations;
}
BENCHMARK(BM_PpChainVsPlain)->Unit(benchmark::kMillisecond)->Iterations(5);

} // anonymous namespace
