// Layout loading: the built-in layouts against their sources and xmllint,
// the views generated for the machine's screens, and the order in which a
// render target takes artwork from an art path of loose files and archives.
#include "layout_rig.h"

#include "emuinfo_stub.h"
#include "render/layout/builtin.h"
#include "render/rendlayload.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// the parent and grandparent of the loading tests' system
SYSTEM_DRIVER(llpar, llgrand, "2024", "Vexo", emu_test::test_driver_device, configure, nullptr, empty_init, nullptr,
		machine_flags::NONE, "Layout Parent", __FILE__)
SYSTEM_DRIVER(llgrand, 0, "2024", "Vexo", emu_test::test_driver_device, configure, nullptr, empty_init, nullptr,
		machine_flags::NONE, "Layout Grandparent", __FILE__)

namespace {

using emu::render::detail::make_screen_views;
using emu::render::detail::screen_aspect_info;
using layout_test::layout_rig;

// Braced lists may stop after the size, leaving a 4:3 screen that is not turned. The aspect is
// that of the unturned screen: 4, 3 with ROT90 is titled 3:4 in the generated views.
struct screen_spec
{
	int width, height;   // of the visible area
	unsigned aspect_x = 4, aspect_y = 3;
	int orientation = ROT0;
};

// Returns a function that runs later, when the machine is configured, so the specs are captured by
// copy. Screens are tagged screen0, screen1 and so on in list order, and an empty list gives a
// machine without screens.
emu_test::config_function screens_of(std::vector<screen_spec> specs)
{
	return [specs] (machine_config &config, device_t &)
	{
		for (std::size_t i = 0; i < specs.size(); ++i)
		{
			const screen_spec &spec = specs[i];
			std::string const tag = "screen" + std::to_string(i);
			// The full raster is 16 larger than the visible area in both directions. The
			// rectangle's limits are inclusive, hence the minus one.
			screen_device &screen = emu_test::add_screen(config, tag.c_str(), spec.width + 16, spec.height + 16,
					rectangle(0, spec.width - 1, 0, spec.height - 1), ATTOSECONDS_PER_SECOND / 60);
			screen.set_physical_aspect(spec.aspect_x, spec.aspect_y);
			screen.set_screen_orientation(spec.orientation);
		}
	};
}

// At 4:3 a 320 by 240 screen has square pixels, so no separate pixel aspect view is generated and
// the expected lists stay short.
std::vector<screen_spec> landscape_screens(unsigned count)
{
	return std::vector<screen_spec>(count, screen_spec{ 320, 240 });
}

// The order of the device iteration decides the index of a screen in the generated views;
// placements numbers screens by the same iteration.
std::vector<screen_aspect_info> aspect_infos(running_machine &machine)
{
	std::vector<screen_aspect_info> result;
	for (screen_device &screen : device_type_iterator<screen_device>(machine.root_device()))
		result.emplace_back(screen);
	return result;
}

// Names are copied, so the result stays good after a temporary layout_file passed in is gone.
std::vector<std::string> view_names(const layout_file &file)
{
	std::vector<std::string> result;
	for (const layout_view &view : file.views())
		result.push_back(view.name());
	return result;
}

// Throws for an unknown title, so a changed name ends the test with that name in the message. The
// reference returned belongs to the file.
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
	// Device order gives each screen its number, while the output follows item order. For example,
	// "1@0,-3.03r 0@0,0" means screen 1 is the first item and turned, and screen 0 follows
	// upright.
	std::vector<screen_device *> screens;
	for (screen_device &screen : device_type_iterator<screen_device>(machine.root_device()))
		screens.push_back(&screen);
	std::string result;
	for (const layout_view::item &item : view.items())
	{
		// Items drawn from an element have no screen and are left out.
		if (!item.screen())
			continue;
		auto const index = std::find(screens.begin(), screens.end(), item.screen()) - screens.begin();
		if (!result.empty())
			result += ' ';
		// The %g format drops trailing zeros and rounds to six significant digits, so float
		// positions such as 4.03 compare as short text.
		result += util::string_format("%d@%g,%g", int(index), item.rawbounds().x0, item.rawbounds().y0);
		if (item.orientation() == ROT180)
			result += 'r';
	}
	return result;
}

// the generated document's views as written, each "name: x,y,width,height ..."
std::vector<std::string> written_views(const util::xml::data_node &document)
{
	// Works on the attribute text and not on parsed numbers, so the tests also fix how many digits
	// the generator writes. Attributes that are absent show as a question mark.
	std::vector<std::string> result;
	const util::xml::data_node *const layout = document.get_child("vexolayout");
	for (const util::xml::data_node *view = layout->get_child("view"); view; view = view->get_next_sibling("view"))
	{
		std::string line = std::string(view->get_attribute_string("name", "")) + ':';
		for (const util::xml::data_node *screen = view->get_child("screen"); screen; screen = screen->get_next_sibling("screen"))
		{
			// A screen node has to hold a bounds child, since it is read without a check.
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

std::string read_file(const std::string &path)
{
	// Binary mode keeps line endings as they are on disk for a byte-for-byte comparison. A file
	// that cannot be opened gives an empty string, which then fails that comparison.
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string inflate_layout(const internal_layout &layout)
{
	std::string text(layout.decompressed_size, '\0');
	// On the way in, length is the room in the buffer; on the way out, it is what was written.
	// Data that inflates to more than the recorded size makes uncompress fail, and data that gives
	// less is caught by comparing the length.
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
	// File name in the layout source directory. It also names the case in failure traces and the
	// copy written for xmllint.
	const char *source;
	const internal_layout &layout;
	std::vector<std::pair<std::string, std::string> > views;  // name, placements
};

TEST(BuiltinLayouts, SourcesCompressedWellFormedAndGiveTheirViews)
{
	// Screens are 4 by 3 units with a gap of 0.03, so neighbours stand at 4.03, 8.06 and 12.09.
	// Stacked views keep the lower screen at y 0 and put the upper one at a negative y, -3.03 or
	// -3. Item order is part of the expectation.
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

	// Required here, unlike in the syntax fixtures: without xmllint this test fails at once.
	ASSERT_TRUE(vexo_test::have_command("xmllint"));
	vexo_test::temp_dir dir;
	// Four screens, so that the quad layout finds indexes 0 to 3. The layouts for fewer screens
	// load on the same machine.
	layout_rig rig(screens_of(landscape_screens(4)));
	for (const builtin_case &c : cases)
	{
		SCOPED_TRACE(c.source);
		EXPECT_EQ(internal_layout::compression::ZLIB, c.layout.compression_type);
		std::string const text = inflate_layout(c.layout);
		// The compressed data must inflate to exactly the bytes of its source, so an edit to a
		// .lay file that is not carried over to the compressed copy fails here.
		EXPECT_EQ(read_file(vexo_test::source_file(std::string("../../src/emu/render/layout/") + c.source)), text);
		// The declaration has to be the very first text, as XML allows nothing before it.
		EXPECT_EQ(0U, text.find("<?xml version=\"1.0\""));

		std::string const path = dir.write(c.source, text);
		vexo_test::command_result const lint = vexo_test::run("xmllint --noout " + vexo_test::quote(path) + " 2>&1");
		EXPECT_TRUE(lint.ok()) << lint.output;

		auto const file = rig.load(text);
		// Fatal, because the loop below advances the view iterator once for each expected view
		// without testing for the end.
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

TEST(BuiltinLayouts, NoScreensWarningIsRedTextInABezel)
{
	layout_rig rig(screens_of({}));
	auto const file = rig.load(inflate_layout(layout_noscreens));
	const layout_view &view = file->views().front();
	EXPECT_TRUE(view.has_art());
	EXPECT_FLOAT_EQ(280.0f, view.explicit_bounds().x1);
	EXPECT_FLOAT_EQ(150.0f, view.explicit_bounds().y1);
	// The item is read with front, so the count is checked fatally first.
	ASSERT_EQ(1U, view.items().size());
	const layout_view::item &item = view.items().front();
	EXPECT_EQ(&file->elements().at("warning"), item.element());
	// The bezel spans 50 to 230 of a view 280 wide, leaving a margin of 50 on both sides.
	EXPECT_FLOAT_EQ(50.0f, item.rawbounds().x0);
	EXPECT_FLOAT_EQ(230.0f, item.rawbounds().x1);
	EXPECT_FLOAT_EQ(50.0f, item.rawbounds().y0);
	EXPECT_FLOAT_EQ(65.0f, item.rawbounds().y1);
	const auto &component = *item.element()->components().front();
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
	// Passed on as the second argument of make_screen_views, telling it whether some view already
	// shows all the screens together. For two screens that leaves out the tiled views and the
	// cocktail one; for three the tiles are made regardless.
	bool all_shown;
	std::vector<std::string> names;
};

TEST(GeneratedViews, TitlesFollowTheScreens)
{
	// The UTF-8 bytes of the multiplication sign. It is a separate string because a hexadecimal
	// escape takes in as many hex digits as follow, so a digit written directly after it would
	// become part of the escape.
	std::string const times = "\xc3\x97";
	// The pixel aspect is the visible size in lowest terms: 320 by 224 divides by 32 to 10:7, and
	// a quarter turn swaps it to 7:10. At 640 by 480 it equals the standard 4:3, so just one view
	// for the screen appears.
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
		// The temporary layout_file lives until the end of the whole expression, long enough for
		// view_names to copy the titles.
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
	// Titles give columns by rows. Five screens fill 3 by 2 with one cell over, and the version
	// that fills downwards first uses 2 columns of 3.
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
		// One view for each screen, four rows and columns with and without gaps, then four grids:
		// 13 for five screens. The check is fatal because the next line steps back four from the
		// end.
		ASSERT_EQ(c.count + 4 + 4, names.size());
		EXPECT_EQ(c.grids, std::vector<std::string>(names.end() - 4, names.end()));
	}
}

TEST(GeneratedViews, GeometryAsWritten)
{
	layout_rig one(screens_of({ { 320, 224 } }));
	// The cocktail view places the same screen twice. The turned copy stands above the other at
	// -(3 + 0.03), the gap being 1% of the height of 3.
	EXPECT_EQ((std::vector<std::string>{
			"Screen 0 Standard (4:3): 0@0,0,4,3",
			"Screen 0 Pixel Aspect (10:7): 0@0,0,10,7",
			"Cocktail: 0@0,-3.030000,4,3 rotate 180 0@0,0,4,3" }),
		written_views(*make_screen_views(aspect_infos(one.machine()), false)));

	// a 4:3 screen and a 3:4 one: each centred in its cell of the largest
	// scales, with gaps of 1% of the smaller of them
	layout_rig two(screens_of({ { 320, 240 }, { 240, 320, 3, 4 } }));
	std::vector<std::string> const views = written_views(*make_screen_views(aspect_infos(two.machine()), false));
	// Two views for the single screens come first, then four tiled ones and the cocktail view, so
	// indexes 2 to 6 below depend on this count.
	ASSERT_EQ(7U, views.size());
	// The largest side of a screen becomes 1, giving 1 by 0.75 and 0.75 by 1. The row is 1 high,
	// so the first screen is centred at (1 - 0.75) / 2 = 0.125, and the second starts after a gap
	// of 0.01.
	EXPECT_EQ("Left-to-Right: 0@0.000000,0.125000,1.000000,0.750000 1@1.010000,0.000000,0.750000,1.000000", views[2]);
	EXPECT_EQ("Left-to-Right (Gapless): 0@0.000000,0.125000,1.000000,0.750000 1@1.000000,0.000000,0.750000,1.000000", views[3]);
	// Stacked, the column is 1 wide, so the narrow screen is centred at x 0.125. It starts at y
	// 0.75 + 0.01 = 0.76.
	EXPECT_EQ("Top-to-Bottom: 0@0.000000,0.000000,1.000000,0.750000 1@0.125000,0.760000,0.750000,1.000000", views[4]);
	// Here both screens get the same width instead. The 3:4 one is then 4 / 3 = 1.333333 high and,
	// with the gap of 0.01, starts at -1.343333.
	EXPECT_EQ("Cocktail: 1@0,-1.343333,1,1.333333 rotate 180 0@0,0,1,0.750000", views[6]);

	layout_rig four(screens_of(landscape_screens(4)));
	std::vector<std::string> const tiled = written_views(*make_screen_views(aspect_infos(four.machine()), false));
	// The gap is 1% of the smaller side, 0.75, so 0.0075, and each start is 1.0075 after the one
	// before. Index 4 follows the four single-screen views.
	EXPECT_EQ("Left-to-Right: 0@0.000000,0.000000,1.000000,0.750000 1@1.007500,0.000000,1.000000,0.750000 "
			"2@2.015000,0.000000,1.000000,0.750000 3@3.022500,0.000000,1.000000,0.750000", tiled[4]);
}

TEST(GeneratedViews, EmptyGridCellsPlaceNoScreen)
{
	layout_rig rig(screens_of(landscape_screens(3)));
	auto const document = make_screen_views(aspect_infos(rig.machine()), false);
	auto const file = std::make_unique<layout_file>(rig.root(), *document, nullptr);
	std::string const times = "\xc3\x97";
	// Three screens in four cells leave the last one empty, and no item stands for it. Filled by
	// rows, screen 2 begins the second row at y 0.75 + 0.0075.
	EXPECT_EQ("0@0,0 1@1.0075,0 2@0,0.7575", placements(rig.machine(), view_named(*file, "2" + times + "2 Left-to-Right, Top-to-Bottom")));
	// Filled by columns, screen 1 goes below screen 0 and screen 2 starts the second column. The
	// items are still written row by row, so 2 comes before 1.
	EXPECT_EQ("0@0,0 2@1.0075,0 1@0,0.7575", placements(rig.machine(), view_named(*file, "2" + times + "2 Top-to-Bottom, Left-to-Right")));
	EXPECT_EQ("0@0,0 1@1,0 2@0,0.75", placements(rig.machine(), view_named(*file, "2" + times + "2 Left-to-Right, Top-to-Bottom (Gapless)")));
}



//**************************************************************************
//  LOADING
//**************************************************************************

thread_local const emu_test::config_function *t_configure = nullptr;

// The test system under a name, parent and default layout of the test's
// choosing, with "artpath" in a directory of its own; started on first use.
class load_rig
{
public:
	// Takes a copy of the test system's driver and changes the copy, so its name, parent and
	// default layout vary between tests without touching the shared one. The default layout is
	// held by pointer and has to outlive the rig.
	explicit load_rig(emu_test::config_function configure, const char *parent = "llpar", const internal_layout *default_layout = nullptr)
		: m_driver(driver_testsys)
		, m_manager(m_options, m_osd)
	{
		// The whole array is zeroed, so no bytes of the longer or shorter name it was copied with
		// remain behind the new one.
		std::memset(m_driver.name, 0, sizeof(m_driver.name));
		std::strcpy(m_driver.name, "lltest");
		m_driver.parent = parent;
		m_driver.default_layout = default_layout;
		// A lambda without captures, as the driver holds a plain function; the configuration
		// reaches it through the thread-local pointer instead.
		m_driver.machine_creator = [] (machine_config &config, device_t &owner)
		{
			if (t_configure && *t_configure)
				(*t_configure)(config, owner);
		};
		set_option(OPTION_ARTPATH, m_art.path().c_str());
		// The pointer is set just around the construction of the machine_config, which runs the
		// creator. It refers to a constructor parameter, so it must not stay set once the
		// constructor returns.
		t_configure = &configure;
		m_config = std::make_unique<machine_config>(m_driver, m_options);
		t_configure = nullptr;
	}
	~load_rig()
	{
		// The machine must be stopped while the configuration, options and manager it uses still
		// exist, which is before the members are destroyed. A rig whose machine was not used has
		// nothing to stop.
		if (m_machine)
			emu_test::machine_access::stop(*m_machine);
	}

	void set_option(const char *name, const char *value) { m_options.set_value(name, value, 150); }
	machine_config &config() { return *m_config; }
	// Starting late lets a test write its art files and set its options first. Starting matters to
	// the tests because the machine makes render targets of its own, which load artwork too.
	running_machine &machine()
	{
		if (!m_machine)
		{
			m_machine = std::make_unique<running_machine>(*m_config, m_manager);
			emu_test::machine_access::start(*m_machine);
		}
		return *m_machine;
	}

	// a file below the art path, its folders made
	void art(const std::string &name, const std::string &text)
	{
		std::filesystem::path const path = m_art.file(name);
		std::filesystem::create_directories(path.parent_path());
		std::ofstream(path, std::ios::binary) << text;
	}
	// a shell command run in the art path
	void in_art(const std::string &command)
	{
		// The parentheses make both the change of directory and the redirection apply to the whole
		// command, even one with its own && inside. Error output is thereby part of the
		// exception's text.
		vexo_test::command_result const result = vexo_test::run("cd " + vexo_test::quote(m_art.path()) + " && (" + command + ") 2>&1");
		if (!result.ok())
			throw std::runtime_error(command + ": " + result.output);
	}
	std::string art_file(const std::string &name) const { return m_art.file(name); }

	// Starts the machine if need be. The caller owns the target and should let it go before the
	// rig, as the tests do by declaring it later.
	std::unique_ptr<render_target> target(u32 flags = 0, const internal_layout *layout = nullptr)
	{
		return std::make_unique<render_target>(machine().render(), layout, flags);
	}

private:
	// The order of the members is the order of construction: the manager is built from the options
	// and the osd, the configuration from the driver and the options. Destruction runs the other
	// way, so the machine goes first and the art directory last.
	vexo_test::temp_dir m_art{ "layoutload" };
	game_driver m_driver;
	emu_options m_options;
	emu_test::window_osd m_osd;
	emu_test::popup_manager m_manager;
	std::unique_ptr<machine_config> m_config;
	std::unique_ptr<running_machine> m_machine;
};

std::vector<std::string> target_views(render_target &target)
{
	std::vector<std::string> result;
	// A null name marks the end of the views.
	for (int i = 0; const char *const name = target.view_name(i); ++i)
		result.push_back(name);
	return result;
}

// a layout document of one view showing the screens given side by side,
// with more in the document before the view and in the view after them
std::string screen_view(const std::string &name, std::vector<int> screens = { 0 }, const std::string &before = "", const std::string &after = "")
{
	// Screens are 4 by 3 and stand at multiples of 4, so { 0, 1 } puts them at x 0 and x 4. With
	// the default list the view shows screen 0 alone.
	std::string body = "<view name=\"" + name + "\">";
	for (std::size_t i = 0; i < screens.size(); ++i)
		body += util::string_format("<screen index=\"%d\"><bounds x=\"%d\" y=\"0\" width=\"4\" height=\"3\"/></screen>", screens[i], int(i) * 4);
	return layout_test::layout_text(before + body + after + "</view>");
}

// a built-in layout made from text by zlib at run time
class compressed_layout
{
public:
	// The buffer starts at the largest size zlib may need for the text and is cut to the real
	// length after compression.
	explicit compressed_layout(const std::string &text) : m_data(compressBound(uLong(text.size())))
	{
		uLongf length = uLongf(m_data.size());
		if (compress2(m_data.data(), &length, reinterpret_cast<const Bytef *>(text.data()), uLong(text.size()), 9) != Z_OK)
			throw std::runtime_error("compress2 failed");
		m_data.resize(length);
		// Built after the resize, so that it records the final size and data pointer. The layout
		// points into m_data, so it is good for as long as this object lives, and a copy of the
		// object would still point at the original's data.
		m_layout = internal_layout{ text.size(), m_data.size(), internal_layout::compression::ZLIB, m_data.data() };
	}
	const internal_layout *get() const { return &m_layout; }

private:
	std::vector<u8> m_data;
	internal_layout m_layout;
};

// Appends the views generated for a single 320 by 224 screen, so it fits just the rigs configured
// that way. They follow whatever artwork supplied.
std::vector<std::string> with_generated(std::vector<std::string> views)
{
	for (const char *name : { "Screen 0 Standard (4:3)", "Screen 0 Pixel Aspect (10:7)", "Cocktail" })
		views.push_back(name);
	return views;
}

// one 320x224 screen "screen0" whose configuration sets a built-in layout,
// and one set by the root
emu_test::config_function screen_with_layouts(const internal_layout *root_layout, const internal_layout *screen_layout)
{
	// The layouts are captured as pointers and must outlive the configuration; null leaves that
	// layout out.
	return [root_layout, screen_layout] (machine_config &config, device_t &)
	{
		// Comes first, because screen0 has to exist before a layout can be set on it.
		screens_of({ { 320, 224 } })(config, config.root_device());
		if (root_layout)
			config.set_default_layout(*root_layout);
		if (screen_layout)
		{
			// While the token lives, the screen is the device being configured, so the layout set
			// next belongs to it and not to the root. It needs a name: an unnamed one would end
			// with its own statement.
			auto const token = config.begin_configuration(*config.device("screen0"));
			config.set_default_layout(*screen_layout);
		}
	};
}

TEST(LayoutLoading, SourcesInOrderFromFilesAndArchives)
{
	// The layouts are declared before the rig so that they are destroyed after it; the rig keeps
	// pointers to them.
	compressed_layout const given(screen_view("Given"));
	compressed_layout const driver_default(screen_view("Driver default"));
	compressed_layout const root_layout(screen_view("Root device"));
	compressed_layout const screen_layout(screen_view("Screen device"));
	load_rig rig(screen_with_layouts(root_layout.get(), screen_layout.get()), "llpar", driver_default.get());

	// the system's own file in a zip standing for its folder, the
	// grandparent's "default" in a 7z, the parent's loose
	rig.art("zip/lltest.lay", screen_view("System"));
	// Both names exist for the parent, and the file named after the system is taken first. The
	// default beside it is then not read.
	rig.art("llpar/llpar.lay", screen_view("Parent"));
	rig.art("llpar/default.lay", screen_view("Parent default, not reached"));
	rig.art("7z/default.lay", screen_view("Grandparent default"));
	// The file lies at the top of an archive that has the system's name, which is looked into as
	// if it were a folder of that name. The source folders zip and 7z match no name that is
	// searched for.
	rig.in_art("cd zip && zip -q ../lltest.zip lltest.lay");
	rig.in_art("cd 7z && 7zz a -bd -bso0 ../llgrand.7z default.lay");
	rig.art("fallen/fallen.lay", screen_view("Fallback, not reached"));
	rig.set_option(OPTION_FALLBACK_ARTWORK, "fallen");

	auto const target = rig.target(0, given.get());
	// Built-in layouts come between the system's own files and those of its parents. The view from
	// the screen's layout carries the device's name in front, whereas the root's does not.
	EXPECT_EQ(with_generated({ "Given", "System", "Driver default", "Root device", "screen0 Screen device", "Parent", "Grandparent default" }),
			target_views(*target));
}

TEST(LayoutLoading, DefaultsFallbackAndOverride)
{
	struct source_case
	{
		const char *what;
		std::vector<std::pair<std::string, std::string> > files;
		const char *fallback, *override_art;
		std::vector<std::string> views;
	};
	// Without a file of its own name, a folder's default.lay is used. The fallback comes in when
	// neither the system nor a parent gave a file. An override replaces the system's and the
	// parents' files, but one that finds nothing leaves the usual search in place. The generated
	// views follow in each case.
	std::vector<source_case> const cases = {
		{ "the system's default", { { "lltest/default.lay", "System default" } }, "fb", "", { "System default" } },
		{ "the fallback when nothing else", { { "fb/default.lay", "Fallback default" } }, "fb", "", { "Fallback default" } },
		{ "no fallback once a parent gave a file", { { "llgrand/llgrand.lay", "Grandparent" }, { "fb/fb.lay", "Fallback" } }, "fb", "",
			{ "Grandparent" } },
		{ "the override skips to the screens",
			{ { "ov/ov.lay", "Override" }, { "lltest/lltest.lay", "System" }, { "llpar/llpar.lay", "Parent" } }, "", "ov", { "Override" } },
		{ "an override that finds nothing changes nothing", { { "lltest/lltest.lay", "System" } }, "", "absent", { "System" } },
	};
	for (const source_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// A rig for each case gives it an empty art directory and default options.
		load_rig rig(screens_of({ { 320, 224 } }));
		for (const auto &[name, view] : c.files)
			rig.art(name, screen_view(view));
		rig.set_option(OPTION_FALLBACK_ARTWORK, c.fallback);
		rig.set_option(OPTION_OVERRIDE_ARTWORK, c.override_art);
		EXPECT_EQ(with_generated(c.views), target_views(*rig.target()));
	}
}

TEST(LayoutLoading, OverrideSkipsTheBuiltInLayoutsToo)
{
	compressed_layout const driver_default(screen_view("Driver default"));
	compressed_layout const root_layout(screen_view("Root device"));
	load_rig rig(screen_with_layouts(root_layout.get(), nullptr), "llpar", driver_default.get());
	rig.art("ov/default.lay", screen_view("Override default"));
	rig.set_option(OPTION_OVERRIDE_ARTWORK, "ov");
	// Neither the driver's layout nor the root's appears, so the override displaces built-in
	// layouts as well as files. It is found here through default.lay.
	EXPECT_EQ(with_generated({ "Override default" }), target_views(*rig.target()));
}

TEST(LayoutLoading, BrokenFilesWarnAndAreSkipped)
{
	load_rig rig(screens_of({ { 320, 224 } }));
	rig.art("lltest/lltest.lay", "<?xml version=\"1.0\"?>\n<vexolayout version=\"2\">\n\t<view name=\"a\">\n\t</vew>\n</vexolayout>\n");
	rig.art("lltest/default.lay", "<?xml version=\"1.0\"?>\n<vexolayout version=\"1\"><view name=\"old\"/></vexolayout>\n");
	rig.art("llpar/llpar.lay", layout_test::layout_text("<view name=\"bad\"><element ref=\"nothing\"/></view>"));
	rig.art("llpar/default.lay", screen_view("Parent default", { 0 }, "<view name=\"bad\"><screen index=\"9\"/></view>"));

	// the line is the one xmllint reports
	vexo_test::command_result const lint = vexo_test::run("xmllint --noout " + vexo_test::quote(rig.art_file("lltest/lltest.lay")) + " 2>&1");
	std::string::size_type const at = lint.output.find(".lay:");
	ASSERT_NE(std::string::npos, at) << lint.output;
	// Skips the five characters of ".lay:" to reach the line number; atoi stops at the colon after
	// it.
	int const line = std::atoi(lint.output.c_str() + at + 5);
	EXPECT_EQ(4, line);

	// the machine's own targets load them first, and what a file or view
	// refused is said once a run, however many targets load it
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	// The capture is already in place when the machine starts, since its own targets are the first
	// to meet the broken files and to give the warnings.
	rig.machine();
	auto const target = rig.target();
	auto const another = rig.target();
	EXPECT_EQ(with_generated({ "Parent default" }), target_views(*another));
	EXPECT_EQ(with_generated({ "Parent default" }), target_views(*target));
	std::string const warnings = capture.text(OSD_OUTPUT_CHANNEL_WARNING);
	int warned_line = 0, column = 0, length = 0;
	// The message is used as a scanf pattern with the path in it, so the path must not contain a
	// percent sign. The %n at the end stores how many characters were read, which is where the
	// remaining warnings begin.
	std::string const parse_said = "Error parsing XML file '" + rig.art_file("lltest/lltest.lay") + "' at line %d column %d: mismatched tag, ignoring\n%n";
	// Two conversions are expected because %n is not counted. If the text after the column
	// differs, length stays 0 and the comparison of the remaining warnings fails.
	ASSERT_EQ(2, std::sscanf(warnings.c_str(), parse_said.c_str(), &warned_line, &column, &length)) << warnings;
	EXPECT_EQ(line, warned_line);
	// each ignored file or view says why, and where when a node was read
	EXPECT_EQ("Layout not loaded: Error parsing XML layout: unsupported version 1\n"
			"Improperly formatted XML file '" + rig.art_file("lltest/default.lay") + "', ignoring\n"
			"Layout not loaded: Error parsing XML layout at line 3: unable to find element nothing\n"
			"Improperly formatted XML file '" + rig.art_file("llpar/llpar.lay") + "', ignoring\n"
			"Error instantiating layout view bad of " + rig.art_file("llpar/default.lay") + ": invalid screen index 9\n", warnings.substr(length));
}

TEST(LayoutLoading, CreationLayoutAndSingleFile)
{
	compressed_layout const given(screen_view("Given"));
	// The tags are left open, so the text inflates correctly and then fails as XML.
	compressed_layout const broken("<vexolayout version=\"2\"><view>");
	load_rig rig(screens_of({ { 320, 224 } }));
	rig.art("fb/fb.lay", screen_view("Fallback"));
	rig.set_option(OPTION_FALLBACK_ARTWORK, "fb");

	// alone: no generated views and no warning view
	EXPECT_EQ(std::vector<std::string>{ "Given" }, target_views(*rig.target(RENDER_CREATE_SINGLE_FILE, given.get())));
	// a creation layout counts as artwork, so the fallback is not wanted
	EXPECT_EQ(with_generated({ "Given" }), target_views(*rig.target(0, given.get())));

	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	// A creation layout that fails to load does not count as artwork, so the fallback is used
	// after all.
	EXPECT_EQ(with_generated({ "Fallback" }), target_views(*rig.target(0, broken.get())));
	// Read before the next target is made, so it covers one load of the broken layout. The message
	// speaks of a string because there is no file name to give.
	EXPECT_EQ("Improperly formatted XML string, ignoring\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	EXPECT_TRUE(target_views(*rig.target(RENDER_CREATE_SINGLE_FILE, broken.get())).empty());
}

TEST(LayoutLoading, DamagedBuiltInLayoutIsFatal)
{
	compressed_layout const given(screen_view("Given"));
	// nothing to inflate, bytes that are no zlib stream, no bytes at all, and
	// a size past any buffer
	internal_layout truncated = *given.get();
	// The data pointer is still that of given, which therefore has to stay alive. Garbage and
	// missing start from this copy and keep its decompressed size, so just the input differs.
	truncated.compressed_size = 0;
	internal_layout garbage = truncated;
	static const u8 not_zlib[] = { 0x12, 0x34, 0x56, 0x78 };
	garbage.data = not_zlib;
	garbage.compressed_size = sizeof(not_zlib);
	internal_layout missing = truncated;
	missing.data = nullptr;
	missing.compressed_size = 4;
	internal_layout huge = *given.get();
	// The largest size_t value, so the failure has to be turned into the same fatal error as
	// damaged data.
	huge.decompressed_size = ~std::size_t(0);

	load_rig rig(screens_of({ { 320, 224 } }));
	for (const internal_layout *layout : { &truncated, &garbage, &missing, &huge })
	{
		try
		{
			rig.target(RENDER_CREATE_SINGLE_FILE, layout);
			// Reached just when nothing was thrown. An exception of another type is not caught
			// here and fails the test by itself.
			ADD_FAILURE() << "loaded";
		}
		catch (const emu_fatalerror &error)
		{
			EXPECT_STREQ("decompression error\n", error.what());
		}
	}
}

TEST(LayoutLoading, NoScreensAndNoArtworkShowsTheWarning)
{
	load_rig rig(screens_of({}));
	auto const target = rig.target();
	// The warning takes the place of generated views, as there are no screens to make any for.
	EXPECT_EQ(std::vector<std::string>{ "No screens attached" }, target_views(*target));
	// a target without art loads the warning too, but has no view to show
	auto const noart = rig.target(RENDER_CREATE_NO_ART);
	EXPECT_TRUE(target_views(*noart).empty());
	EXPECT_EQ(1U, noart->files().size());
	// The file is loaded, but its one view consists of art and is therefore not offered, which
	// leaves the target with no current view.
	EXPECT_EQ(nullptr, noart->current_view());
}

TEST(LayoutLoading, TwoScreensTiledOnlyWithoutAViewOfBoth)
{
	std::vector<std::string> const per_screen = { "Screen 0 Standard (4:3)", "Screen 1 Standard (4:3)" };
	std::vector<std::string> const tiled = { "Left-to-Right", "Left-to-Right (Gapless)", "Top-to-Bottom", "Top-to-Bottom (Gapless)", "Cocktail" };
	load_rig rig(screens_of(landscape_screens(2)));
	// The frame element is defined before the view and used by a bezel inside it, which makes the
	// view count as one with art while it shows both screens.
	rig.art("lltest/lltest.lay", screen_view("Both with art", { 0, 1 }, "<element name=\"frame\"><rect/></element>",
			"<bezel element=\"frame\"><bounds x=\"0\" y=\"3\" width=\"8\" height=\"1\"/></bezel>"));
	EXPECT_EQ(std::vector<std::string>({ "Both with art", per_screen[0], per_screen[1] }), target_views(*rig.target()));

	std::vector<std::string> noart = per_screen;
	noart.insert(noart.end(), tiled.begin(), tiled.end());
	// Without art the view of both screens is not available, so nothing shows them together and
	// the tiled views are made after the single ones.
	EXPECT_EQ(noart, target_views(*rig.target(RENDER_CREATE_NO_ART)));
}

TEST(LayoutLoading, BuiltInLayoutsOfADeviceGiveTheirViews)
{
	// the dual layouts show both screens, so no tiles are made
	load_rig rig([] (machine_config &config, device_t &root)
	{
		// Called with the root as the device being configured, so the layout set after it belongs
		// to the root and its views carry no device name in front.
		screens_of(landscape_screens(2))(config, root);
		config.set_default_layout(layout_dualhovu);
	});
	// The cocktail view here is the layout's own: it stands before the generated views, which
	// consist of the single screens.
	EXPECT_EQ(std::vector<std::string>({ "Dual Over-Under", "Dual Over-Under (Gapless)", "Dual Side-by-Side", "Dual Side-by-Side (Gapless)",
			"Cocktail", "Screen 0 Standard (4:3)", "Screen 1 Standard (4:3)" }), target_views(*rig.target()));
}

TEST(LayoutLoading, ScriptsReachTheHookAsText)
{
	compressed_layout const scripted(screen_view("Scripted", { 0 }, "<script>os.exit(3)</script>"));
	load_rig rig(screens_of({ { 320, 224 } }));
	rig.art("lltest/lltest.lay", screen_view("Plain"));
	rig.art("llpar/llpar.lay", "<vexolayout");
	// Started first, so that the layouts loaded by the machine's own targets are already counted
	// when before is read.
	rig.machine();
	const emuinfo_stub::layout_hook_record &hook = emuinfo_stub::layout_hook();

	// The hook is a reference to a running record, so the count is copied and later values are
	// compared with the copy.
	unsigned const before = hook.calls;
	auto const single = rig.target(RENDER_CREATE_SINGLE_FILE, scripted.get());
	EXPECT_EQ(std::vector<std::string>{ "Scripted" }, target_views(*single));
	EXPECT_EQ(before + 1, hook.calls);
	// The script arrives as the text it was written as, and the process goes on, so os.exit was
	// not carried out.
	EXPECT_EQ("os.exit(3)", hook.last_script);

	// each file that loads, the generated one last; the broken parent never
	auto const full = rig.target(0, scripted.get());
	// One call from the single-file target and three from this one: the scripted layout, the
	// system's file and the generated document. The last has no script, so the recorded text is
	// empty again.
	EXPECT_EQ(before + 4, hook.calls);
	EXPECT_EQ("", hook.last_script);
}

} // anonymous namespace
