// A render target's frame at 1920 x 1080: the one-screen view made from the
// machine's screen, an artwork view of 500 elements beside a plain loop that
// transforms, clips and copies the same 500 quads, and the clear pass behind
// 300 leading opaque quads. None of them may allocate once warm.
#include "render/layout.h"
#include "render/render.h"
#include "render/rendutil.h"

#include "video/screen.h"

#include "xmlfile.h"

#include "bench_allocations.h"
#include "bench_machine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// the empty system, running, its screen showing one opaque picture
struct target_system : vexo_bench::empty_system
{
	target_system()
		: empty_system(false, true)
	{
		screen_device &screen = *machine->render().screens().front();
		picture.allocate(screen.visible_area().width(), screen.visible_area().height());
		picture.fill(0xff203040, picture.cliprect());
		texture = machine->render().texture_alloc();
		texture->set_bitmap(picture, picture.cliprect(), TEXFORMAT_RGB32);
		screen.container()->empty();
		screen.container()->add_quad(0.0f, 0.0f, 1.0f, 1.0f, rgb_t(0xffffffff), texture, PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA) | PRIMFLAG_SCREENTEX(1));
	}
	~target_system()
	{
		machine->render().screens().front()->container()->empty();
		machine->render().texture_free(texture);
	}

	bitmap_rgb32 picture;
	render_texture *texture = nullptr;
};

// three frames fill the target's lists and scale every texture once
void measure_frames(benchmark::State &state, render_target &target, const target_system *shown_system)
{
	target.set_bounds(1920, 1080, 1.0f);
	for (int i = 0; i < 3; ++i)
		target.get_primitives();
	u64 const before = vexo_bench::allocations();
	for (auto _ : state)
	{
		render_primitive_list &list = target.get_primitives();
		benchmark::DoNotOptimize(list.first());
	}
	vexo_bench::check_no_allocations(state, before);

	// the frame measured is one that shows the screen's picture, when asked
	if (!shown_system)
		return;
	bool shown = false;
	for (const render_primitive *prim = target.get_primitives().first(); prim; prim = prim->next())
		shown = shown || (prim->texture.base == shown_system->picture.base());
	if (!shown)
		state.SkipWithError("the screen is not in the frame");
}

void BM_RenderTarget_GeneratedOneScreenView(benchmark::State &state)
{
	target_system system;
	render_target &target = *system.render().target_alloc();
	measure_frames(state, target, &system);
	system.render().target_free(&target);
}
BENCHMARK(BM_RenderTarget_GeneratedOneScreenView)->Unit(benchmark::kMicrosecond);

// the screen under a bezel of 500 lamps in 25 rows of 20
constexpr int LAMPS = 500;
constexpr int LAMP_COLUMNS = 20;

std::string lamp_layout()
{
	std::string text = "<vexolayout version=\"2\"><element name=\"lamp\"><rect><color red=\"1\" green=\"0.5\" blue=\"0.25\"/></rect>"
			"<disk><color red=\"0.25\" green=\"0.5\" blue=\"1\"/><bounds x=\"0.25\" y=\"0.25\" width=\"0.5\" height=\"0.5\"/></disk></element>"
			"<view name=\"Lamps\"><screen index=\"0\"><bounds x=\"0\" y=\"0\" width=\"40\" height=\"30\"/></screen>";
	for (int i = 0; i < LAMPS; ++i)
	{
		text += "<element ref=\"lamp\"><bounds x=\"" + std::to_string((i % LAMP_COLUMNS) * 2) + "\" y=\"" + std::to_string(30 + (i / LAMP_COLUMNS) * 2)
				+ "\" width=\"1.5\" height=\"1.5\"/></element>";
	}
	return text + "</view></vexolayout>";
}

void BM_RenderTarget_ArtworkView500Elements(benchmark::State &state)
{
	target_system system;
	util::xml::file::ptr const doc = util::xml::file::string_read(lamp_layout().c_str(), nullptr);
	render_target &target = *system.render().target_alloc(doc.get(), RENDER_CREATE_SINGLE_FILE);
	measure_frames(state, target, &system);
	state.SetItemsProcessed(state.iterations() * (LAMPS + 1));
	system.render().target_free(&target);
}
BENCHMARK(BM_RenderTarget_ArtworkView500Elements)->Unit(benchmark::kMicrosecond);

// the same 500 quads placed, clipped and copied into a reserved array
void BM_RenderTarget_ArtworkView500Elements_PlainReference(benchmark::State &state)
{
	struct quad { render_bounds bounds; render_color color; render_quad_texuv texcoords; u32 flags; const void *base; };
	std::vector<render_bounds> items;
	float const unit = 1.0f / 40.0f;
	for (int i = 0; i < LAMPS; ++i)
	{
		float const x = float((i % LAMP_COLUMNS) * 2) * unit;
		float const y = float(30 + (i / LAMP_COLUMNS) * 2) / 80.0f;
		items.push_back({ x, y, x + 1.5f * unit, y + 1.5f / 80.0f });
	}
	std::vector<quad> out;
	out.reserve(LAMPS);
	u32 texel = 0;
	render_bounds const clip = { 0.0f, 0.0f, 1920.0f, 1080.0f };
	for (auto _ : state)
	{
		out.clear();
		float const xoffs = 690.0f, yoffs = 0.0f, xscale = 540.0f, yscale = 1080.0f;
		for (const render_bounds &b : items)
		{
			quad q;
			q.bounds = { std::round(xoffs + b.x0 * xscale), std::round(yoffs + b.y0 * yscale), 0.0f, 0.0f };
			q.bounds.x1 = q.bounds.x0 + std::round((b.x1 - b.x0) * xscale);
			q.bounds.y1 = q.bounds.y0 + std::round((b.y1 - b.y0) * yscale);
			q.color = { 1.0f, 1.0f, 1.0f, 1.0f };
			q.texcoords = oriented_texcoords[0];
			q.flags = PRIMFLAG_TYPE_QUAD | PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32) | PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA);
			q.base = &texel;
			if (!render_clip_quad(&q.bounds, &clip, &q.texcoords))
				out.push_back(q);
		}
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * LAMPS);
}
BENCHMARK(BM_RenderTarget_ArtworkView500Elements_PlainReference)->Unit(benchmark::kMicrosecond);

// 300 opaque rectangles in 15 rows of 20, apart from each other, ahead of everything
void BM_RenderTarget_ClearPass300LeadingQuads(benchmark::State &state)
{
	target_system system;
	util::xml::file::ptr const doc = util::xml::file::string_read("<vexolayout version=\"2\"/>", nullptr);
	render_target &target = *system.render().target_alloc(doc.get(), RENDER_CREATE_SINGLE_FILE);
	render_container &debug = target.debug_alloc();
	for (int i = 0; i < 300; ++i)
	{
		float const x = float(i % 20) / 20.0f;
		float const y = float(i / 20) / 15.0f;
		debug.add_rect(x + 0.01f, y + 0.01f, x + 0.04f, y + 0.05f, rgb_t(0xff808080), 0);
	}
	measure_frames(state, target, nullptr);
	int blended = 0;
	for (const render_primitive *prim = target.get_primitives().first(); prim; prim = prim->next())
		blended += ((prim->container == &debug) && PRIMFLAG_GET_BLENDMODE(prim->flags)) ? 1 : 0;
	// every one of them is proven opaque and cleared around
	if (blended)
		state.SkipWithError("a leading quad kept its blending");
	state.SetItemsProcessed(state.iterations() * 300);
	target.debug_free(debug);
	system.render().target_free(&target);
}
BENCHMARK(BM_RenderTarget_ClearPass300LeadingQuads)->Unit(benchmark::kMicrosecond);

// Layouts of many views, and of many groups beside many views (the end of
// each view once marked every group's bounds stale, one by one), loaded into
// a target that then picks its view: each step walks them once, so the time
// grows with the file and no faster.
std::string many_views_layout(int count)
{
	std::string text = "<vexolayout version=\"2\"><view name=\"Screen\"><screen index=\"0\"><bounds x=\"0\" y=\"0\" width=\"4\" height=\"3\"/></screen></view>";
	for (int i = 0; i < count; ++i)
		text += "<view name=\"v" + std::to_string(i) + "\"/>";
	return text + "</vexolayout>";
}

std::string groups_and_views_layout(int count)
{
	std::string text = "<vexolayout version=\"2\"><repeat count=\"" + std::to_string(count)
			+ "\"><param name=\"n\" start=\"0\" increment=\"1\"/><group name=\"g~n~\"><bounds x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></group></repeat>"
			"<view name=\"Screen\"><screen index=\"0\"><bounds x=\"0\" y=\"0\" width=\"4\" height=\"3\"/></screen></view>";
	for (int i = 0; i < count; ++i)
		text += "<view name=\"v" + std::to_string(i) + "\"/>";
	return text + "</vexolayout>";
}

void measure_layout_load(benchmark::State &state, const std::string &text)
{
	target_system system;
	for (auto _ : state)
	{
		util::xml::file::ptr const doc = util::xml::file::string_read(text.c_str(), nullptr);
		render_target &target = *system.render().target_alloc(doc.get(), RENDER_CREATE_SINGLE_FILE);
		benchmark::DoNotOptimize(target.configured_view("auto", 0, 1));
		benchmark::DoNotOptimize(target.configured_view("v", 0, 1));
		system.render().target_free(&target);
	}
	state.SetComplexityN(state.range(0));
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RenderTarget_LoadManyViews(benchmark::State &state)
{
	measure_layout_load(state, many_views_layout(int(state.range(0))));
}
BENCHMARK(BM_RenderTarget_LoadManyViews)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_RenderTarget_LoadGroupsAndViews(benchmark::State &state)
{
	measure_layout_load(state, groups_and_views_layout(int(state.range(0))));
}
BENCHMARK(BM_RenderTarget_LoadGroupsAndViews)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // anonymous namespace
