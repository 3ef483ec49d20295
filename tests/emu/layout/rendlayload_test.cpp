// Layout loading: the built-in layouts against their sources and xmllint,
// and the views generated for the machine's screens.
#include "layout_rig.h"

#include "layout/builtin.h"
#include "rendlayload.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using emu::render::detail::make_screen_views;
using emu::render::detail::screen_aspect_info;
using layout_test::layout_rig;

// Describes one screen of a test machine. Size has no default, while the rest stands for an
// unrotated 4:3 screen, so { 320, 224 } is a full description.
struct screen_spec
{
	int width, height;   // of the visible area
	unsigned aspect_x = 4, aspect_y = 3;
	int orientation = ROT0;
};

// The list is captured by value because the returned function runs later, when the machine is
// configured and the argument is gone.
emu_test::config_function screens_of(std::vector<screen_spec> specs)
{
	return [specs] (machine_config &config, device_t &)
	{
		for (std::size_t i = 0; i < specs.size(); ++i)
		{
			const screen_spec &spec = specs[i];
			std::string const tag = "screen" + std::to_string(i);
			// The whole raster is 16 larger than the visible area in both directions. A rectangle
			// includes its upper bounds, hence the - 1: a width of 320 covers 0 to 319. The last
			// argument is a sixtieth of a second.
			screen_device &screen = emu_test::add_screen(config, tag.c_str(), spec.width + 16, spec.height + 16,
					rectangle(0, spec.width - 1, 0, spec.height - 1), ATTOSECONDS_PER_SECOND / 60);
			screen.set_physical_aspect(spec.aspect_x, spec.aspect_y);
			screen.set_screen_orientation(spec.orientation);
		}
	};
}

std::vector<screen_spec> landscape_screens(unsigned count)
{
	return std::vector<screen_spec>(count, screen_spec{ 320, 240 });
}

// Keeps the iterator's order, which is also the order placements() numbers the screens in.
std::vector<screen_aspect_info> aspect_infos(running_machine &machine)
{
	std::vector<screen_aspect_info> result;
	for (screen_device &screen : device_type_iterator<screen_device>(machine.root_device()))
		result.emplace_back(screen);
	return result;
}

std::vector<std::string> view_names(const layout_file &file)
{
	std::vector<std::string> result;
	for (const layout_view &view : file.views())
		result.push_back(view.name());
	return result;
}

// The result refers into the file, so the file has to outlive it. An unknown name throws, which
// ends the test with that name in the message.
const layout_view &view_named(const layout_file &file, const std::string &name)
{
	for (const layout_view &view : file.views())
		if (view.name() == name)
			return view;
	throw std::runtime_error("no view " + name);
}

// "index@x,y" for every screen of the view in item order, with "r" for turned by 180
std::string placements(running_machine &machine, const layout_view &view)
{
	std::vector<screen_device *> screens;
	for (screen_device &screen : device_type_iterator<screen_device>(machine.root_device()))
		screens.push_back(&screen);
	std::string result;
	for (const layout_view::item &item : view.items())
	{
		// Items that show an element have no screen and are left out, so a view with artwork alone
		// gives an empty string.
		if (!item.screen())
			continue;
		// The screen's position in the machine's device order is its index, whatever its place in
		// the view.
		auto const index = std::find(screens.begin(), screens.end(), item.screen()) - screens.begin();
		if (!result.empty())
			result += ' ';
		// The %g format drops trailing zeros, so the expected strings say 4 and 4.03 where six
		// decimals would otherwise appear.
		result += util::string_format("%d@%g,%g", int(index), item.rawbounds().x0, item.rawbounds().y0);
		if (item.orientation() == ROT180)
			result += 'r';
	}
	return result;
}

// the generated document's views as written, each "name: x,y,width,height ..."
std::vector<std::string> written_views(const util::xml::data_node &document)
{
	// Reads the attributes as text and does not convert them, so a test sees exactly how a number
	// was written: "4" and "4.000000" differ here. A missing attribute shows as "?".
	std::vector<std::string> result;
	const util::xml::data_node *const layout = document.get_child("vexolayout");
	for (const util::xml::data_node *view = layout->get_child("view"); view; view = view->get_next_sibling("view"))
	{
		std::string line = std::string(view->get_attribute_string("name", "")) + ':';
		for (const util::xml::data_node *screen = view->get_child("screen"); screen; screen = screen->get_next_sibling("screen"))
		{
			const util::xml::data_node *const bounds = screen->get_child("bounds");
			line += util::string_format(" %s@%s,%s,%s,%s", screen->get_attribute_string("index", "?"),
					bounds->get_attribute_string("x", "?"), bounds->get_attribute_string("y", "?"),
					bounds->get_attribute_string("width", "?"), bounds->get_attribute_string("height", "?"));
			if (const util::xml::data_node *const orientation = screen->get_child("orientation"))
				line += util::string_format(" rotate %s", orientation->get_attribute_string("rotate", "?"));
		}
		result.push_back(line);
	}
	return result;
}

// Binary mode keeps line ends as they are, which a comparison byte for byte needs. A file that
// cannot be opened gives an empty string, and the comparison then fails.
std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The buffer has exactly the recorded size. Data that inflates to more makes uncompress fail, and
// data that inflates to less shows in the length it writes back, so the two checks together prove
// the recorded size.
std::string inflate_layout(const internal_layout &layout)
{
	std::string text(layout.decompressed_size, '\0');
	uLongf length = uLongf(text.size());
	int const result = uncompress(reinterpret_cast<Bytef *>(text.data()), &length, layout.data, uLong(layout.compressed_size));
	if ((result != Z_OK) || (length != layout.decompressed_size))
		throw std::runtime_error("built-in layout does not inflate to its recorded size");
	return text;
}


//**************************************************************************
//  BUILT-IN LAYOUTS
//**************************************************************************

struct builtin_case
{
	const char *source;
	const internal_layout &layout;
	// The views are in file order; each placements text lists the screens in the order the view
	// draws them.
	std::vector<std::pair<std::string, std::string> > views;  // name, placements
};

// Takes each built-in layout through the whole path: inflate it, compare it with its source file,
// check it with xmllint, load it and compare all its views.
TEST(BuiltinLayouts, SourcesCompressedWellFormedAndGiveTheirViews)
{
	// The layouts give a 4:3 screen 4 by 3 units and leave gaps of 0.03, so the second in a row
	// sits at 4.03 and the third at 8.06. A screen above the first has a negative y, -3.03 or -3
	// without the gap. In the cocktail views that upper screen is turned by 180, marked "r".
	std::vector<builtin_case> const cases = {
		{ "dualhsxs.lay", layout_dualhsxs, {
			{ "Dual Side-by-Side", "0@0,0 1@4.03,0" }, { "Dual Side-by-Side (Gapless)", "0@0,0 1@4,0" },
			{ "Dual Over-Under", "0@0,0 1@0,-3.03" }, { "Dual Over-Under (Gapless)", "0@0,0 1@0,-3" },
			{ "Cocktail", "1@0,-3.03r 0@0,0" } } },
		{ "dualhovu.lay", layout_dualhovu, {
			{ "Dual Over-Under", "0@0,-3.03 1@0,0" }, { "Dual Over-Under (Gapless)", "0@0,-3 1@0,0" },
			{ "Dual Side-by-Side", "0@0,0 1@4.03,0" }, { "Dual Side-by-Side (Gapless)", "0@0,0 1@4,0" },
			{ "Cocktail", "1@0,-3.03r 0@0,0" } } },
		{ "dualhuov.lay", layout_dualhuov, {
			{ "Dual Under-Over", "1@0,-3.03 0@0,0" }, { "Dual Under-Over (Gapless)", "1@0,-3 0@0,0" },
			{ "Dual Side-by-Side", "1@0,0 0@4.03,0" }, { "Dual Side-by-Side (Gapless)", "1@0,0 0@4,0" },
			{ "Cocktail", "0@0,-3.03r 1@0,0" } } },
		{ "triphsxs.lay", layout_triphsxs, {
			{ "Triple Side-by-Side", "0@0,0 1@4.03,0 2@8.06,0" }, { "Triple Side-by-Side (Gapless)", "0@0,0 1@4,0 2@8,0" } } },
		{ "quadhsxs.lay", layout_quadhsxs, {
			{ "Quad Side-by-Side", "0@0,0 1@4.03,0 2@8.06,0 3@12.09,0" },
			{ "Quad Side-by-Side (Gapless)", "0@0,0 1@4,0 2@8,0 3@12,0" },
			{ "Quad 2 by 2", "0@0,0 1@4.03,0 2@0,3.03 3@4.03,3.03" },
			{ "Quad 2 by 2 (Gapless)", "0@0,0 1@4,0 2@0,3 3@4,3" } } },
		{ "noscreens.lay", layout_noscreens, { { "No screens attached", "" } } },
	};

	// A machine without xmllint fails the test here and does not skip the check quietly.
	ASSERT_TRUE(vexo_test::have_command("xmllint"));
	vexo_test::temp_dir dir;
	// Four screens are enough for the largest of these layouts, so one machine serves all cases.
	layout_rig rig(screens_of(landscape_screens(4)));
	for (const builtin_case &c : cases)
	{
		SCOPED_TRACE(c.source);
		EXPECT_EQ(internal_layout::compression::ZLIB, c.layout.compression_type);
		std::string const text = inflate_layout(c.layout);
		EXPECT_EQ(read_file(vexo_test::source_file(std::string("../../src/emu/layout/") + c.source)), text);
		// Position 0 means the text starts with the XML declaration; nothing, not even a blank,
		// may stand before it.
		EXPECT_EQ(0U, text.find("<?xml version=\"1.0\""));

		std::string const path = dir.write(c.source, text);
		// Error output is joined to the normal output, so the linter's messages appear when the
		// check fails.
		vexo_test::command_result const lint = vexo_test::run("xmllint --noout " + vexo_test::quote(path) + " 2>&1");
		EXPECT_TRUE(lint.ok()) << lint.output;

		auto const file = rig.load(text);
		// Has to stop the test on a mismatch: the loop below moves an iterator through the file's
		// views in step with the expected list and would run past the end.
		ASSERT_EQ(c.views.size(), file->views().size());
		auto view = file->views().begin();
		for (const auto &[name, screens] : c.views)
		{
			EXPECT_EQ(name, view->name());
			EXPECT_EQ(screens, placements(rig.machine(), *view));
			++view;
		}
	}
}

// Uses a machine with no screens at all, the situation this layout is for.
TEST(BuiltinLayouts, NoScreensWarningIsRedTextInABezel)
{
	layout_rig rig(screens_of({}));
	auto const file = rig.load(inflate_layout(layout_noscreens));
	const layout_view &view = file->views().front();
	EXPECT_TRUE(view.has_art());
	EXPECT_FLOAT_EQ(280.0f, view.explicit_bounds().x1);
	EXPECT_FLOAT_EQ(150.0f, view.explicit_bounds().y1);
	ASSERT_EQ(1U, view.items().size());
	const layout_view::item &item = view.items().front();
	// Compares addresses: the item has to use the file's own element of that name.
	EXPECT_EQ(&file->elements().at("warning"), item.element());
	EXPECT_FLOAT_EQ(50.0f, item.rawbounds().x0);
	EXPECT_FLOAT_EQ(230.0f, item.rawbounds().x1);
	EXPECT_FLOAT_EQ(50.0f, item.rawbounds().y0);
	EXPECT_FLOAT_EQ(65.0f, item.rawbounds().y1);
	const auto &component = *item.element()->components().front();
	// Full red with green and blue at one half gives a light red.
	EXPECT_FLOAT_EQ(1.0f, component.color().r);
	EXPECT_FLOAT_EQ(0.5f, component.color().g);
	EXPECT_FLOAT_EQ(0.5f, component.color().b);
}


//**************************************************************************
//  GENERATED VIEWS
//**************************************************************************

struct generated_case
{
	const char *what;
	std::vector<screen_spec> screens;
	// Passed on to make_screen_views as its second argument. In the cases below it removes the
	// combined views for two screens but not for three.
	bool all_shown;
	std::vector<std::string> names;
};

TEST(GeneratedViews, TitlesFollowTheScreens)
{
	// The UTF-8 bytes of the multiplication sign. They are kept in a string of their own because a
	// hex escape takes in all hex digits that follow, so a 2 written straight after it would
	// become part of the escape.
	std::string const times = "\xc3\x97";
	// The pixel aspect is the visible size reduced: 320 by 224 divided by 32 is 10:7. For 640 by
	// 480 it is 4:3, the same as the physical aspect, so that view is left out. A quarter turn
	// swaps both ratios. Cocktail views appear here for one screen and for two that no view shows,
	// not for three.
	std::vector<generated_case> const cases = {
		{ "one 4:3 screen of 320x224", { { 320, 224 } }, false,
			{ "Screen 0 Standard (4:3)", "Screen 0 Pixel Aspect (10:7)", "Cocktail" } },
		{ "square pixels", { { 640, 480 } }, false, { "Screen 0 Standard (4:3)", "Cocktail" } },
		{ "turned a quarter", { { 320, 224, 4, 3, ROT90 } }, false,
			{ "Screen 0 Standard (3:4)", "Screen 0 Pixel Aspect (7:10)", "Cocktail" } },
		{ "two screens a view shows", landscape_screens(2), true,
			{ "Screen 0 Standard (4:3)", "Screen 1 Standard (4:3)" } },
		{ "two screens no view shows", landscape_screens(2), false,
			{ "Screen 0 Standard (4:3)", "Screen 1 Standard (4:3)", "Left-to-Right", "Left-to-Right (Gapless)",
				"Top-to-Bottom", "Top-to-Bottom (Gapless)", "Cocktail" } },
		{ "three screens", landscape_screens(3), true,
			{ "Screen 0 Standard (4:3)", "Screen 1 Standard (4:3)", "Screen 2 Standard (4:3)",
				"Left-to-Right", "Left-to-Right (Gapless)", "Top-to-Bottom", "Top-to-Bottom (Gapless)",
				"2" + times + "2 Left-to-Right, Top-to-Bottom", "2" + times + "2 Left-to-Right, Top-to-Bottom (Gapless)",
				"2" + times + "2 Top-to-Bottom, Left-to-Right", "2" + times + "2 Top-to-Bottom, Left-to-Right (Gapless)" } },
	};
	for (const generated_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		layout_rig rig(screens_of(c.screens));
		auto const document = make_screen_views(aspect_infos(rig.machine()), c.all_shown);
		// The file lives until the end of this statement, which is long enough because view_names
		// returns copies of the names.
		EXPECT_EQ(c.names, view_names(*std::make_unique<layout_file>(rig.root(), *document, nullptr)));
	}
}

TEST(GeneratedViews, GridsOfFiveAndSevenScreens)
{
	std::string const times = "\xc3\x97";
	struct grid_case
	{
		unsigned count;
		std::vector<std::string> grids;
	};
	// Five screens fill a grid of 3 by 2 with one cell left over, and seven fill 4 by 2, also with
	// one left over. The top-to-bottom forms have the two numbers swapped.
	std::vector<grid_case> const cases = {
		{ 5, { "3" + times + "2 Left-to-Right, Top-to-Bottom", "3" + times + "2 Left-to-Right, Top-to-Bottom (Gapless)",
				"2" + times + "3 Top-to-Bottom, Left-to-Right", "2" + times + "3 Top-to-Bottom, Left-to-Right (Gapless)" } },
		// for three rows of seven the last row would hold one screen of three
		{ 7, { "4" + times + "2 Left-to-Right, Top-to-Bottom", "4" + times + "2 Left-to-Right, Top-to-Bottom (Gapless)",
				"2" + times + "4 Top-to-Bottom, Left-to-Right", "2" + times + "4 Top-to-Bottom, Left-to-Right (Gapless)" } },
	};
	for (const grid_case &c : cases)
	{
		SCOPED_TRACE(c.count);
		layout_rig rig(screens_of(landscape_screens(c.count)));
		auto const document = make_screen_views(aspect_infos(rig.machine()), false);
		std::vector<std::string> names = view_names(*std::make_unique<layout_file>(rig.root(), *document, nullptr));
		// One view for each screen, four for the single row and column with and without gaps, and
		// four grids: 13 for five screens. At 320 by 240 the pixels are square, so no pixel aspect
		// views add to the count.
		ASSERT_EQ(c.count + 4 + 4, names.size());
		EXPECT_EQ(c.grids, std::vector<std::string>(names.end() - 4, names.end()));
	}
}

// Looks at the numbers in the generated document itself, before a layout file has read them.
TEST(GeneratedViews, GeometryAsWritten)
{
	layout_rig one(screens_of({ { 320, 224 } }));
	// The gap is 1% of the height 3, so the turned copy of the same screen starts at -(3 + 0.03).
	// Whole numbers are written without decimals here.
	EXPECT_EQ((std::vector<std::string>{
			"Screen 0 Standard (4:3): 0@0,0,4,3",
			"Screen 0 Pixel Aspect (10:7): 0@0,0,10,7",
			"Cocktail: 0@0,-3.030000,4,3 rotate 180 0@0,0,4,3" }),
		written_views(*make_screen_views(aspect_infos(one.machine()), false)));

	// a 4:3 screen and a 3:4 one: each centred in its cell of the largest
	// scales, with gaps of 1% of the smaller of them
	layout_rig two(screens_of({ { 320, 240 }, { 240, 320, 3, 4 } }));
	std::vector<std::string> const views = written_views(*make_screen_views(aspect_infos(two.machine()), false));
	// Two single views, four for the row and column, and the cocktail view last, which the fixed
	// indices below depend on.
	ASSERT_EQ(7U, views.size());
	// The first screen is 1 by 0.75 in a row of height 1, so it starts at (1 - 0.75) / 2 = 0.125.
	// The second starts after width 1 and a gap of 0.01.
	EXPECT_EQ("Left-to-Right: 0@0.000000,0.125000,1.000000,0.750000 1@1.010000,0.000000,0.750000,1.000000", views[2]);
	EXPECT_EQ("Left-to-Right (Gapless): 0@0.000000,0.125000,1.000000,0.750000 1@1.000000,0.000000,0.750000,1.000000", views[3]);
	// In a column the narrower second screen is the one centred, at x 0.125, and its y is 0.75 +
	// 0.01.
	EXPECT_EQ("Top-to-Bottom: 0@0.000000,0.000000,1.000000,0.750000 1@0.125000,0.760000,0.750000,1.000000", views[4]);
	// Both screens are given width 1 here, which makes the 3:4 one 1.333333 high; with the gap of
	// 0.01 it starts at -1.343333.
	EXPECT_EQ("Cocktail: 1@0,-1.343333,1,1.333333 rotate 180 0@0,0,1,0.750000", views[6]);

	layout_rig four(screens_of(landscape_screens(4)));
	std::vector<std::string> const tiled = written_views(*make_screen_views(aspect_infos(four.machine()), false));
	// Views 0 to 3 show the single screens, so the row is number 4. Its gap is 1% of the height
	// 0.75, which makes each step 1.0075.
	EXPECT_EQ("Left-to-Right: 0@0.000000,0.000000,1.000000,0.750000 1@1.007500,0.000000,1.000000,0.750000 "
			"2@2.015000,0.000000,1.000000,0.750000 3@3.022500,0.000000,1.000000,0.750000", tiled[4]);
}

// Three screens in a grid of four cells leave the last one empty; the loaded views must hold three
// screens and nothing for that cell.
TEST(GeneratedViews, EmptyGridCellsPlaceNoScreen)
{
	layout_rig rig(screens_of(landscape_screens(3)));
	auto const document = make_screen_views(aspect_infos(rig.machine()), false);
	auto const file = std::make_unique<layout_file>(rig.root(), *document, nullptr);
	std::string const times = "\xc3\x97";
	EXPECT_EQ("0@0,0 1@1.0075,0 2@0,0.7575", placements(rig.machine(), view_named(*file, "2" + times + "2 Left-to-Right, Top-to-Bottom")));
	// Filled by columns, screen 1 goes below screen 0 and screen 2 starts the next column. The
	// items are still written row by row, so 2 is listed before 1.
	EXPECT_EQ("0@0,0 2@1.0075,0 1@0,0.7575", placements(rig.machine(), view_named(*file, "2" + times + "2 Top-to-Bottom, Left-to-Right")));
	// Without gaps the steps are the bare cell size, 1 across and 0.75 down.
	EXPECT_EQ("0@0,0 1@1,0 2@0,0.75", placements(rig.machine(), view_named(*file, "2" + times + "2 Left-to-Right, Top-to-Bottom (Gapless)")));
}

} // anonymous namespace
