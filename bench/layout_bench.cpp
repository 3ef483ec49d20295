// Artwork layouts against plain references in the same run: a 10,000-item
// document parsed beside the same text read into an XML tree alone, element
// textures drawn at 256 × 256 beside loops writing the same pixels, and the
// per-frame item states beside reading the same values through pointers.
#include "render/layout.h"
#include "render/render.h"

#include "xmlfile.h"

#include "bench_machine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Measures layout code on one machine that the benchmarks needing a device share. Text from
// lamp_layout is parsed into a tree and then into a layout_file, inside the timed loop to cost the
// parsing or ahead of it to cost reading item states. The element benchmarks go through
// element_scale, which builds one element and times its texture's scaler. Each reference reports
// the same item count as its counterpart, so their rates can be compared directly.
vexo_bench::empty_system &bench_system()
{
	// Built on the first call and kept until the program ends, so making the machine falls in a
	// benchmark's setup and references to its root device stay good from one benchmark to the
	// next.
	static vexo_bench::empty_system s;
	return s;
}

// one element and a view of that many lamps, each bound to its own output
std::string lamp_layout(int items)
{
	std::string text = "<?xml version=\"1.0\"?>\n<vexolayout version=\"2\">\n<element name=\"lamp\" defstate=\"0\"><disk state=\"1\"/><rect state=\"0\"/></element>\n<view name=\"lamps\">\n";
	for (int i = 0; i < items; ++i)
	{
		// Lamps fill rows of 100 unit squares: item 1234 goes to x 34, y 12, and 10,000 items make
		// a 100 by 100 grid without overlap.
		text += "<element ref=\"lamp\" name=\"lamp" + std::to_string(i) + "\"><bounds x=\"" + std::to_string(i % 100) + "\" y=\"" +
				std::to_string(i / 100) + "\" width=\"1\" height=\"1\"/><color red=\"1\" green=\"0.5\" blue=\"0.25\"/></element>\n";
	}
	return text + "</view>\n</vexolayout>\n";
}


//**************************************************************************
//  PARSING
//**************************************************************************

void BM_Layout_Parse10000Items(benchmark::State &state)
{
	std::string const text = lamp_layout(10'000);
	device_t &root = bench_system().machine->root_device();
	for (auto _ : state)
	{
		// Both objects live inside the loop body, so each iteration also pays for destroying them,
		// the layout first and then the tree it was read from.
		util::xml::file::ptr const doc = util::xml::file::string_read(text.c_str(), nullptr);
		layout_file const file(root, *doc, nullptr);
		// front() needs at least one view, which lamp_layout writes even for zero items.
		benchmark::DoNotOptimize(file.views().front().items().size());
	}
	state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_Layout_Parse10000Items)->Unit(benchmark::kMillisecond);

void BM_Layout_Parse10000Items_XmlTreeReference(benchmark::State &state)
{
	std::string const text = lamp_layout(10'000);
	for (auto _ : state)
	{
		// The tree is built and freed in each iteration as in BM_Layout_Parse10000Items, so the
		// difference between the two times is the cost of the layout_file.
		util::xml::file::ptr const doc = util::xml::file::string_read(text.c_str(), nullptr);
		benchmark::DoNotOptimize(doc.get());
	}
	state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_Layout_Parse10000Items_XmlTreeReference)->Unit(benchmark::kMillisecond);


//**************************************************************************
//  ELEMENT TEXTURES
//**************************************************************************

constexpr s32 TEXTURE_SIDE = 256;

// Wraps the component markup in an element, builds it once, and times one scaler call per
// iteration. drawstate picks the state whose texture is drawn. The document, environment and
// element are locals of the whole function, so they last as long as the calls that draw from them.
void element_scale(benchmark::State &state, const char *components, int drawstate)
{
	std::string const text = std::string("<element name=\"e\">") + components + "</element>";
	util::xml::file::ptr const doc = util::xml::file::string_read(text.c_str(), nullptr);
	emu::render::detail::layout_environment env(bench_system().machine->root_device());
	// The parsed file node is the root of the tree, so its first child is the element node.
	layout_element element(env, *doc->get_first_child(), nullptr);
	render_texture *const texture = element.state_texture(drawstate);
	bitmap_argb32 dest(TEXTURE_SIDE, TEXTURE_SIDE), unused;
	for (auto _ : state)
	{
		// Calling the scaler function directly makes each iteration do the drawing again. It takes
		// a source bitmap as its second argument, a place that an empty bitmap fills here.
		texture->scaler()(dest, unused, dest.cliprect(), texture->scaler_param());
		benchmark::DoNotOptimize(dest.pix(0));
	}
	// An item is one pixel of the target, 65,536 per iteration.
	state.SetItemsProcessed(state.iterations() * TEXTURE_SIDE * TEXTURE_SIDE);
}

void BM_Layout_ElementScale_Rect(benchmark::State &state) { element_scale(state, "<rect><color red=\"1\" green=\"0.5\" blue=\"0\"/></rect>", 0); }
BENCHMARK(BM_Layout_ElementScale_Rect)->Unit(benchmark::kMicrosecond);

void BM_Layout_ElementScale_Rect_PlainReference(benchmark::State &state)
{
	bitmap_argb32 dest(TEXTURE_SIDE, TEXTURE_SIDE);
	for (auto _ : state)
	{
		for (s32 y = 0; y < TEXTURE_SIDE; ++y)
		{
			u32 *const row = &dest.pix(y);
			// The stored word is the rect's colour in ARGB order: alpha ff, red 1 as ff, green 0.5
			// as 7f (127.5 cut down to 127) and blue 0 as 00.
			for (s32 x = 0; x < TEXTURE_SIDE; ++x)
				row[x] = 0xffff7f00;
		}
		benchmark::DoNotOptimize(dest.pix(0));
	}
	state.SetItemsProcessed(state.iterations() * TEXTURE_SIDE * TEXTURE_SIDE);
}
BENCHMARK(BM_Layout_ElementScale_Rect_PlainReference)->Unit(benchmark::kMicrosecond);

void BM_Layout_ElementScale_Disk(benchmark::State &state) { element_scale(state, "<disk><color red=\"1\" green=\"0.5\" blue=\"0\"/></disk>", 0); }
BENCHMARK(BM_Layout_ElementScale_Disk)->Unit(benchmark::kMicrosecond);

// the disc's spans worked out once, then only the writes
void BM_Layout_ElementScale_Disk_PlainReference(benchmark::State &state)
{
	bitmap_argb32 dest(TEXTURE_SIDE, TEXTURE_SIDE);
	std::vector<std::pair<s32, s32> > spans;
	float const radius = TEXTURE_SIDE * 0.5f;
	for (s32 y = 0; y < TEXTURE_SIDE; ++y)
	{
		// Distance from the disc's centre to the middle of this pixel row, hence the added half.
		// With radius 128, row 0 gives 127.5 and row 127 gives 0.5.
		float const d = radius - (float(y) + 0.5f);
		// Half the chord at that distance; row 0 gives about 11.3. The clamp keeps a negative
		// value out of the square root, though at this size the smallest value is about 0.0078.
		float const half = radius * std::sqrt(std::max(1.0f - d * d / (radius * radius), 0.0f));
		// Adding 0.5 before the cut to an integer rounds each edge to the nearest pixel. Row 0
		// becomes 117 to 139, 22 pixels with the end left out, and row 127 becomes 0 to 256, the
		// full width of the bitmap.
		spans.emplace_back(s32(radius - half + 0.5f), s32(radius + half + 0.5f));
	}
	for (auto _ : state)
	{
		for (s32 y = 0; y < TEXTURE_SIDE; ++y)
		{
			u32 *const row = &dest.pix(y);
			for (s32 x = spans[y].first; x < spans[y].second; ++x)
				row[x] = 0xffff7f00;
		}
		benchmark::DoNotOptimize(dest.pix(0));
	}
	// Counts the whole square although the spans cover only about 51,500 pixels, because
	// element_scale counts that way too and the two rates must share a unit.
	state.SetItemsProcessed(state.iterations() * TEXTURE_SIDE * TEXTURE_SIDE);
}
BENCHMARK(BM_Layout_ElementScale_Disk_PlainReference)->Unit(benchmark::kMicrosecond);

// the other kinds, reported
void BM_Layout_ElementScale_Text(benchmark::State &state) { element_scale(state, "<text string=\"Player 1\"/>", 0); }
BENCHMARK(BM_Layout_ElementScale_Text)->Unit(benchmark::kMicrosecond);
void BM_Layout_ElementScale_Counter(benchmark::State &state) { element_scale(state, "<simplecounter digits=\"4\"/>", 987); }
BENCHMARK(BM_Layout_ElementScale_Counter)->Unit(benchmark::kMicrosecond);
void BM_Layout_ElementScale_Image(benchmark::State &state) { element_scale(state, "<image file=\"placeholder.png\"/>", 0); }
BENCHMARK(BM_Layout_ElementScale_Image)->Unit(benchmark::kMicrosecond);
void BM_Layout_ElementScale_DotMatrix(benchmark::State &state) { element_scale(state, "<dotmatrix/>", 0xa5); }
BENCHMARK(BM_Layout_ElementScale_DotMatrix)->Unit(benchmark::kMicrosecond);
void BM_Layout_ElementScale_Reel(benchmark::State &state) { element_scale(state, "<reel symbollist=\"7,BAR,CHERRY,BELL,LEMON\"/>", 3000); }
BENCHMARK(BM_Layout_ElementScale_Reel)->Unit(benchmark::kMicrosecond);
void BM_Layout_ElementScale_Led7Seg(benchmark::State &state) { element_scale(state, "<led7seg/>", 0x7f); }
BENCHMARK(BM_Layout_ElementScale_Led7Seg)->Unit(benchmark::kMicrosecond);
void BM_Layout_ElementScale_Led16SegSc(benchmark::State &state) { element_scale(state, "<led16segsc/>", 0x3ffff); }
BENCHMARK(BM_Layout_ElementScale_Led16SegSc)->Unit(benchmark::kMicrosecond);


//**************************************************************************
//  ITEM STATE
//**************************************************************************

void BM_Layout_ItemState1000(benchmark::State &state)
{
	std::string const text = lamp_layout(1000);
	util::xml::file::ptr const doc = util::xml::file::string_read(text.c_str(), nullptr);
	layout_file file(bench_system().machine->root_device(), *doc, nullptr);
	layout_view &view = file.views().front();
	// Done once ahead of the timed loop, so that resolving tags is not part of the per-state
	// figure.
	view.resolve_tags();
	// Pointers into the view's own items, valid while file lives and the item list is unchanged.
	// Collecting them first gives the timed loop the same shape as the reference, a walk over
	// 1,000 pointers.
	std::vector<const layout_view::item *> items;
	// The loop variable has to be a reference: with a copy, the stored addresses would point at an
	// object that is gone after its turn.
	for (const layout_view::item &item : view.items())
		items.push_back(&item);
	for (auto _ : state)
	{
		int sum = 0;
		for (const layout_view::item *item : items)
			sum += item->state();
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Layout_ItemState1000)->Unit(benchmark::kMicrosecond);

void BM_Layout_ItemState1000_PointerReference(benchmark::State &state)
{
	std::vector<std::unique_ptr<s32> > values;
	std::vector<const s32 *> pointers;
	for (int i = 0; i < 1000; ++i)
	{
		// Each value gets its own allocation, so a read follows a pointer to a separate object.
		// The values alternate between 0 and 1, so a pass sums to 500.
		values.push_back(std::make_unique<s32>(i & 1));
		// This address stays good as the vector grows, because growing moves the unique_ptr and
		// not the integer it owns.
		pointers.push_back(values.back().get());
	}
	for (auto _ : state)
	{
		int sum = 0;
		for (const s32 *value : pointers)
			sum += *value;
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Layout_ItemState1000_PointerReference)->Unit(benchmark::kMicrosecond);

} // anonymous namespace
