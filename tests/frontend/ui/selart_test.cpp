// The selection frame's artwork view and list icons over a chooser of fixed
// systems: the search path, the load orders of systems and software records,
// the 4:3 snapshots and enlarging, the titles' width, names that are not
// plain file names, and the icon folders, checks and loads. The pictures are
// made by convert and icotool.
#include "fixed_chooser.h"
#include "menu_steps.h"

#include "ui/selmenu.h"
#include "ui/ui.h"
#include "ui/utils.h"

#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "render/render.h"

#include "osd_output_capture.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using ui_test::fixed_chooser;
using ui_test::run_menu_steps_over;
using ui_test::ui_run;

// the colours convert gives "red", "green" and "blue"
constexpr u32 RED = 0xffff0000, GREEN = 0xff008000, BLUE = 0xff0000ff;

// one colour for the other, within what JPEG keeps of a plain one
bool near_colour(u32 expected, u32 seen)
{
	// The shifts cover all four bytes, alpha included, so a transparent pixel never passes for an
	// opaque colour. For BLUE, 0xff0300fa passes, its bytes being off by 3 and 5, while a byte off
	// by 9 fails.
	for (int shift : { 0, 8, 16, 24 })
	{
		const int a = int((expected >> shift) & 0xff), b = int((seen >> shift) & 0xff);
		if (std::abs(a - b) > 8)
			return false;
	}
	return true;
}

// a picture of one colour made by convert, its folders made first
void make_picture(const std::string &path, int width, int height, const char *colour)
{
	std::filesystem::create_directories(std::filesystem::path(path).parent_path());
	// convert takes the format from the file name's ending, so the same call makes the .png and
	// the .jpg cases.
	const vexo_test::command_result made = vexo_test::run("convert -size " + std::to_string(width) + "x" + std::to_string(height)
			+ " xc:" + colour + " " + vexo_test::quote(path));
	// A failed ASSERT returns from this helper only; the calling test is marked failed but runs
	// on.
	ASSERT_TRUE(made.ok()) << path;
}

// the pushed chooser, over systems, with the images tab shown
ui_test::menu_pusher chooser_of_systems(std::vector<std::string> systems, std::function<void (vexo_ui_manager &)> setup = nullptr)
{
	// The lambda is called after this function has returned, so it holds its own copies of the
	// list and of setup. setup runs before the push, so the chooser is built with its options
	// already in place.
	return [systems, setup] (vexo_ui_manager &mui, render_container &container) {
		if (setup)
			setup(mui);
		// These globals outlive a chooser, so they are set again on each push; otherwise a tab
		// left by an earlier run could carry over.
		ui_globals::panels_status = 0;
		ui_globals::rpanel = 0;
		ui::menu::stack_push<fixed_chooser>(mui, container, systems);
	};
}

fixed_chooser &chooser(ui::menu &top)
{
	// The cast is to a reference, so another menu on top throws std::bad_cast instead of giving a
	// null pointer.
	return dynamic_cast<fixed_chooser &>(top);
}

// what the artwork bitmap shows: its centre pixel and the size of its
// opaque part
struct art_seen
{
	u32 centre = 0;
	int width = 0, height = 0;
};

// Finds the smallest box around the pixels whose alpha is not 0. With no valid bitmap all three
// values stay 0, which is why tests check that the centre is not 0 when they expect some picture.
art_seen seen_art(ui::menu &top)
{
	const bitmap_argb32 &art = chooser(top).shared_cache()->art_bitmap();
	art_seen seen;
	if (!art.valid())
		return seen;
	seen.centre = art.pix(art.height() / 2, art.width() / 2);
	// The box starts inside out, so the first opaque pixel sets all four edges. Opaque columns 10
	// to 19 give a width of 19 - 10 + 1 = 10.
	int x0 = art.width(), x1 = -1, y0 = art.height(), y1 = -1;
	for (int y = 0; y < art.height(); ++y)
	{
		for (int x = 0; x < art.width(); ++x)
		{
			if (rgb_t(art.pix(y, x)).a() == 0)
				continue;
			x0 = std::min(x0, x);
			x1 = std::max(x1, x);
			y0 = std::min(y0, y);
			y1 = std::max(y1, y);
		}
	}
	// With no opaque pixel x1 - x0 + 1 is minus the bitmap's width, which becomes 0 here.
	seen.width = std::max(x1 - x0 + 1, 0);
	seen.height = std::max(y1 - y0 + 1, 0);
	return seen;
}

TEST(ArtworkView, search_path_appends_the_default_folders_below_each_folder)
{
	ui_run run("uitest");
	run.options().set_value(OPTION_SNAPSHOT_DIRECTORY, "a;b", 151);
	std::vector<std::pair<std::string, std::string> > seen;
	EXPECT_TRUE(run_menu_steps_over(run, chooser_of_systems({ "uitest" }, [] (vexo_ui_manager &mui) {
		mui.options().set_value("cabinets_directory", "c", 151);
	}), {
		[&] (ui::menu &top) {
			for (int view : { 0, 1, 16 })
			{
				chooser(top).set_art_view(view);
				std::string title, search;
				chooser(top).title_search(title, search);
				seen.emplace_back(title, search);
			}
		},
	}));
	// The configured folders come first as given, then each of them again with the default folder
	// below it. Cabinets have two such default folders. The covers option is not set here, so its
	// row shows the built-in value.
	const std::vector<std::pair<std::string, std::string> > expected = {
		{ "Snapshots", "a;b;a/snap;b/snap" },
		{ "Cabinets", "c;c/cabinets;c/cabdevs" },
		{ "Covers", "covers;covers/covers" } };
	EXPECT_EQ(expected, seen);
}

TEST(ArtworkView, views_step_within_the_kinds_and_stop_following_the_selection)
{
	ui_run run("uitest");
	std::vector<int> views;
	EXPECT_TRUE(run_menu_steps_over(run, chooser_of_systems({ "uitest", "uitestkb" }), {
		[&] (ui::menu &top) {
			// an arcade system shows snapshots, another its cabinet
			views.push_back(chooser(top).art_view());
			// The new selection shows in the view only by the next step, so changing it and
			// reading the result are kept in separate steps.
			top.set_selected_index(1);
		},
		[&] (ui::menu &top) {
			views.push_back(chooser(top).art_view());
			// From view 1 the first call goes to 0 and the second has to stay there.
			chooser(top).previous_view();
			chooser(top).previous_view();
			views.push_back(chooser(top).art_view());
			// Twenty calls are more than the 16 steps from view 0 to view 16, so the last ones
			// have to stop at the end without wrapping round.
			for (int i = 0; i < 20; ++i)
				chooser(top).next_view();
			views.push_back(chooser(top).art_view());
			// Back on the arcade system, a view that still followed the selection would return to
			// 0; the last 16 expected below shows that it does not.
			top.set_selected_index(0);
		},
		[&] (ui::menu &top) { views.push_back(chooser(top).art_view()); },
	}));
	EXPECT_EQ((std::vector<int>{ 0, 1, 0, 16, 16 }), views);
}

TEST(ArtworkView, systems_load_their_own_then_their_parents_unless_a_bios)
{
	ui_run run("uitest");
	const std::string snap = run.folder() / "snap";
	// Both places for uitest's snapshot are filled, in different colours, so red shows that the
	// numbered file in the system's folder wins over uitest.png.
	make_picture(snap + "/uitest/0000.png", 64, 48, "red");
	make_picture(snap + "/uitest.png", 64, 48, "green");
	// ts2a has no picture of its own, so green in the second step can only come from its parent's
	// file.
	make_picture(snap + "/ts2.png", 64, 48, "green");
	make_picture(snap + "/coh1000c.png", 64, 48, "blue");
	run.options().set_value(OPTION_SNAPSHOT_DIRECTORY, snap.c_str(), 151);
	std::vector<u32> centres;
	EXPECT_TRUE(run_menu_steps_over(run, chooser_of_systems({ "uitest", "ts2a", "starglad" }), {
		[&] (ui::menu &top) { centres.push_back(seen_art(top).centre); top.set_selected_index(1); },
		[&] (ui::menu &top) { centres.push_back(seen_art(top).centre); top.set_selected_index(2); },
		[&] (ui::menu &top) { centres.push_back(seen_art(top).centre); },
	}));
	ASSERT_EQ(3U, centres.size());
	EXPECT_EQ(RED, centres[0]);
	EXPECT_EQ(GREEN, centres[1]);
	// starglad's parent is the BIOS set: the placeholder
	EXPECT_NE(BLUE, centres[2]);
	EXPECT_NE(GREEN, centres[2]);
	EXPECT_NE(0U, centres[2]);
}

TEST(ArtworkView, software_records_look_in_the_list_folder_first_and_only_by_plain_names)
{
	// An expected colour of 0 stands for a record whose pictures must not be found.
	struct record_case { const char *name; const char *short_name; std::vector<std::pair<const char *, const char *> > files; u32 expected; };
	const record_case cases[] = {
		{ "list folder first", "game", { { "lst/game.png", "red" }, { "uitestcart/game.png", "green" } }, RED },
		{ "then system and part", "game", { { "uitestcart/game.png", "green" } }, GREEN },
		{ "jpeg after png", "game", { { "lst/game.jpg", "blue" } }, BLUE },
		{ "a name leaving the folder", "../evil", { { "evil.png", "red" }, { "lst/evil.png", "red" } }, 0 },
	};
	for (const record_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		ui_run run("uitest");
		const std::string snap = run.folder() / "snap";
		for (const auto &[file, colour] : c.files)
			make_picture(snap + "/" + file, 64, 48, colour);
		run.options().set_value(OPTION_SNAPSHOT_DIRECTORY, snap.c_str(), 151);
		ui_software_info record;
		record.short_name = c.short_name;
		// The two names lead to different folders: list_name alone gives lst, while the system's
		// name joined with part_name gives uitestcart.
		record.list_name = "lst";
		record.part_name = "cart";
		u32 centre = 1;
		EXPECT_TRUE(run_menu_steps_over(run, chooser_of_systems({ "uitest" }), {
			[&] (ui::menu &top) {
				record.driver = &driver_list::driver(std::size_t(driver_list::find("uitest")));
				// The chooser is given a pointer and the picture is read one step later, so the
				// record lives outside the step.
				chooser(top).set_software(&record);
			},
			[&] (ui::menu &top) { centre = seen_art(top).centre; },
		}));
		if (c.expected)
		{
			EXPECT_PRED2(near_colour, c.expected, centre);
		}
		else
		{
			// Below lst the name ../evil leads to the red evil.png in the snapshot folder, and its
			// last part alone to the red lst/evil.png. Any other non-zero centre means neither was
			// loaded.
			EXPECT_NE(RED, centre);
			EXPECT_NE(0U, centre);
		}
	}
}

TEST(ArtworkView, wide_snapshots_are_shown_at_four_by_three_and_small_ones_enlarged)
{
	// the panel is narrower than 320 pixels: large pictures shrink
	enum class size_seen { SHRUNK, ENLARGED, KEPT };
	struct scaling_case { const char *name; int view; int width, height; bool enlarge; float ratio; size_seen size; };
	const scaling_case cases[] = {
		{ "snapshot", 0, 320, 224, true, 4.0f / 3.0f, size_seen::SHRUNK },
		{ "cabinet", 1, 320, 224, true, 320.0f / 224.0f, size_seen::SHRUNK },
		{ "small, enlarged", 0, 24, 18, true, 4.0f / 3.0f, size_seen::ENLARGED },
		{ "small, kept", 1, 24, 16, false, 1.5f, size_seen::KEPT },
	};
	for (const scaling_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		ui_run run("uitest");
		// The same picture lies in both folders, so the view alone decides whether its shape is
		// changed.
		make_picture(run.folder() / "snap/uitest.png", c.width, c.height, "red");
		make_picture(run.folder() / "cab/uitest.png", c.width, c.height, "red");
		run.options().set_value(OPTION_SNAPSHOT_DIRECTORY, (run.folder() / "snap").c_str(), 151);
		art_seen seen;
		EXPECT_TRUE(run_menu_steps_over(run, chooser_of_systems({ "uitest" }, [&] (vexo_ui_manager &mui) {
			mui.options().set_value("cabinets_directory", (run.folder() / "cab").c_str(), 151);
			mui.options().set_value("enlarge_snaps", c.enlarge ? "1" : "0", 151);
		}), {
			[&] (ui::menu &top) { chooser(top).set_art_view(c.view); },
			[&] (ui::menu &top) { seen = seen_art(top); },
		}));
		// Red shows that the size measured is the picture's own and not the placeholder's.
		EXPECT_EQ(RED, seen.centre);
		ASSERT_GT(seen.height, 0);
		// 4:3 is 1.333 and 320 by 224 is 1.429, so the tolerance absorbs rounding to whole pixels
		// without letting one pass for the other.
		EXPECT_NEAR(c.ratio, float(seen.width) / float(seen.height), 0.03f);
		switch (c.size)
		{
		case size_seen::SHRUNK: EXPECT_LT(seen.width, c.width); break;
		case size_seen::ENLARGED: EXPECT_GT(seen.width, 2 * c.width); break;
		case size_seen::KEPT: EXPECT_EQ(c.width, seen.width); break;
		}
	}
}

TEST(ArtworkView, the_placeholder_is_never_enlarged)
{
	ui_run run("uitest");
	art_seen seen;
	int panel_width = 0, panel_height = 0;
	EXPECT_TRUE(run_menu_steps_over(run, chooser_of_systems({ "uitestkb" }), {
		[&] (ui::menu &top) {
			// over the whole container, the panel is larger than the placeholder
			chooser(top).set_art_view(1);
			chooser(top).arts_render(0.0f, 0.0f, 1.0f, 1.0f);
			const bitmap_argb32 &art = chooser(top).shared_cache()->art_bitmap();
			panel_width = art.width();
			panel_height = art.height();
			seen = seen_art(top);
		},
	}));
	// The panel has to exceed 256 both ways, or a placeholder of 256 would not show that enlarging
	// was left out.
	ASSERT_GT(panel_width, 256);
	ASSERT_GT(panel_height, 256);
	EXPECT_EQ(256, seen.width);
	EXPECT_EQ(256, seen.height);
}

TEST(ArtworkView, the_title_box_keeps_its_width_through_the_kinds)
{
	ui_run run("uitest");
	std::vector<float> widths;
	const auto title_box = [] (ui::menu &top) {
		// the focus box of the title: the white textured quad over the right panel
		float width = 0.0f;
		// Takes the widest match, and gives 0 if no quad matches.
		for (const render_container::item *quad : ui_test::items_of(top.machine().render().ui_container(), CONTAINER_ITEM_QUAD))
			if (quad->texture && (quad->bounds.x0 > 0.6f) && (quad->color.r == 1.0f) && (quad->color.g == 1.0f) && (quad->color.b == 1.0f))
				width = std::max(width, quad->bounds.x1 - quad->bounds.x0);
		return width;
	};
	std::vector<ui_test::menu_step> steps;
	steps.push_back([] (ui::menu &top) { chooser(top).set_focus(ui::menu_select_launch::focus_area::VIEW); });
	// Each view needs two steps, one to set it and one to measure the box once it is drawn. The
	// view is captured by value because the steps run after the loop has ended.
	for (int view = 0; view <= 16; ++view)
	{
		steps.push_back([view] (ui::menu &top) { chooser(top).set_art_view(view); });
		steps.push_back([&] (ui::menu &top) { widths.push_back(title_box(top)); });
	}
	EXPECT_TRUE(run_menu_steps_over(run, chooser_of_systems({ "uitest" }), steps));
	ASSERT_EQ(17U, widths.size());
	// Without this check, seventeen widths of 0 would count as equal.
	EXPECT_GT(widths[0], 0.0f);
	for (float width : widths)
		EXPECT_FLOAT_EQ(widths[0], width);
}

TEST(ListIcons, icon_folders_checks_and_loads)
{
	ui_run run("uitest");
	const std::string icons = run.folder() / "icons";
	make_picture(icons + "/lst/sample.png", 32, 32, "red");
	ASSERT_TRUE(vexo_test::run("icotool -c -o " + vexo_test::quote(icons + "/lst/game.ico") + " " + vexo_test::quote(icons + "/lst/sample.png")).ok());
	std::filesystem::create_directories(icons + "/empty");
	std::string default_paths, list_paths, plain_paths;
	std::string verbose_missing, verbose_found;
	// The first three flags start opposite to what is expected, so they fail if the step never
	// runs.
	bool found_empty = true, found_list = false, loaded = false, refused = true;
	u32 icon_pixel = 0;
	EXPECT_TRUE(run_menu_steps_over(run, chooser_of_systems({ "uitest" }), {
		[&] (ui::menu &top) {
			fixed_chooser &m = chooser(top);
			// These two are read before icons_directory is changed, so they show the default
			// folder.
			default_paths = m.icon_paths(nullptr);
			list_paths = m.icon_paths("lst");
			top.ui().options().set_value("icons_directory", (icons + "/empty").c_str(), 151);
			{
				// Each capture ends with its block, so each text holds the messages of one call.
				osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
				m.icons(nullptr);
				verbose_missing = capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
			}
			found_empty = m.icons_found();
			top.ui().options().set_value("icons_directory", icons.c_str(), 151);
			{
				osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
				m.icons("lst");
				verbose_found = capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
			}
			found_list = m.icons_found();
			plain_paths = m.icon_paths("lst");

			fixed_chooser::texture_and_bitmap icon(top.machine().render());
			loaded = m.icon(plain_paths, "game", icon);
			if (loaded && icon.bitmap().valid())
				icon_pixel = icon.bitmap().pix(0, 0);
			fixed_chooser::texture_and_bitmap other(top.machine().render());
			// The file icons/lst/game.ico exists, so the refusal comes from the slash in the name
			// and not from a missing file.
			refused = !m.icon(icons, "lst/game", other) && !other.bitmap().valid();
		},
	}));
	EXPECT_EQ("icons;icons/icons", default_paths);
	EXPECT_EQ("icons/lst;icons/lst/icons", list_paths);
	EXPECT_FALSE(found_empty);
	EXPECT_EQ("Checking for icons in directory " + icons + "/empty\nNo candidate icons found for machines\n", verbose_missing);
	EXPECT_TRUE(found_list);
	// sample.png lies in the same folder but is not reported, and the lst/icons folder, which does
	// not exist, gives no line.
	EXPECT_EQ("Checking for icons in directory " + icons + "/lst\nEntry game.ico is a candidate icon file\n", verbose_found);
	EXPECT_EQ(icons + "/lst;" + icons + "/lst/icons", plain_paths);
	EXPECT_TRUE(loaded);
	EXPECT_EQ(RED, icon_pixel);
	EXPECT_TRUE(refused);
}

} // anonymous namespace
