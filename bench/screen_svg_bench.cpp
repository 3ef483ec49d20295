// SVG screens: building the cache of difference images for a document of
// three overlapping keys (the combinations grow with every overlapping key),
// and a frame drawn from the cache with every key lit.
#include "video/screen.h"
#include "video/screen_svg.h"

#include "bench_machine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Times an SVG renderer on a small document that svg_system copies into a memory region, from
// which both runs construct their renderers. The cache run makes a new renderer on every pass,
// while the frame run keeps one, lights the keys and draws once before timing starts. In the
// document all three keys share the area from x 40 to 50 and y 15 to 30, so each combination of
// them looks different there.
constexpr const char DOCUMENT[] =
	"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\" shape-rendering=\"crispEdges\">"
	"<rect width=\"100\" height=\"50\" fill=\"#102030\"/>"
	"<rect id=\"a\" x=\"10\" y=\"10\" width=\"40\" height=\"20\" fill=\"#ff0000\"/>"
	"<g id=\"b\"><rect x=\"30\" y=\"5\" width=\"30\" height=\"30\" fill=\"#00ff00\"/>"
	"<rect x=\"80\" y=\"40\" width=\"10\" height=\"5\" fill=\"#00ff80\"/></g>"
	"<rect id=\"c\" x=\"40\" y=\"15\" width=\"30\" height=\"25\" fill=\"#0000ff\"/>"
	"<rect id=\"a\" x=\"85\" y=\"2\" width=\"10\" height=\"6\" fill=\"#ffff00\"/>"
	"</svg>";

// the empty system with the document in a region
struct svg_system : vexo_bench::empty_system
{
	svg_system()
		: empty_system(true)
	{
		std::string const text(DOCUMENT);
		// The size leaves out the string's terminating zero, so the region holds exactly the bytes
		// copied below.
		region = machine->memory().region_alloc(":art", u32(text.size()), 1, ENDIANNESS_LITTLE);
		std::copy(text.begin(), text.end(), region->base());
		screen = device_type_iterator<screen_device>(machine->root_device()).first();
	}
	memory_region *region = nullptr;
	screen_device *screen = nullptr;
};

void BM_SvgScreen_CacheBuild(benchmark::State &state)
{
	svg_system system;
	int const width = int(state.range(0));
	// Half the width keeps the document's 100 by 50 shape: 200 gives 200 x 100, 800 gives 800 x
	// 400.
	bitmap_rgb32 picture(width, width / 2);
	std::size_t entries = 0;
	for (auto _ : state)
	{
		// Constructed inside the loop so that no cached image survives from the pass before; its
		// construction is timed too.
		screen_device::svg_renderer renderer(*system.region);
		renderer.render(*system.screen, picture, picture.cliprect());
		entries = renderer.cache().size();
	}
	state.counters["cache_entries"] = double(entries);
}
BENCHMARK(BM_SvgScreen_CacheBuild)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_SvgScreen_FrameAllKeysLit(benchmark::State &state)
{
	svg_system system;
	bitmap_rgb32 picture(800, 400);
	screen_device::svg_renderer renderer(*system.region);
	for (const char *key : { "a", "b", "c" })
		renderer.output_change(key, 1);
	// Drawn once untimed, so the work of a first frame stays out of the loop's figures.
	renderer.render(*system.screen, picture, picture.cliprect());
	for (auto _ : state)
	{
		renderer.render(*system.screen, picture, picture.cliprect());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * 800 * 400);
}
BENCHMARK(BM_SvgScreen_FrameAllKeysLit);

} // anonymous namespace
