// The system chooser's options menu over uitest, on filter data of the
// test's own: the filter row's arrows at both ends, the filter chooser and
// the adjuster it brings, the custom filter file written along ui_path and
// no file for other filters, the folder setup row, and what leaving does.
#include "menu_steps.h"

#include "ui/custui.h"
#include "ui/dirmenu.h"
#include "ui/filter.h"
#include "ui/optsmenu.h"
#include "ui/selector.h"

#include "render/rendfont.h"

#include "osdoptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using ui::machine_filter;
using ui_test::row_index;
using ui_test::run_menu_steps_over;
using ui_test::ui_run;

// The expected rows below carry these bits as a number: 1 is left alone, 2 right alone, 3 both.
constexpr u32 LEFT = ui::menu::FLAG_LEFT_ARROW;
constexpr u32 RIGHT = ui::menu::FLAG_RIGHT_ARROW;

// ASSERT_GE returns from this helper only: when the row is missing the failure is recorded, the
// selection stays as it was, and the calling step still goes on to its tap.
void select_row(ui::menu &top, const std::string &text)
{
	const int index = row_index(top, text);
	ASSERT_GE(index, 0) << text;
	top.set_selected_index(index);
}

// The adjuster's row shows the converted glyph, not the two characters typed here, so a lookup by
// text needs the same conversion.
std::string adjuster_name()
{
	std::string name("^!");
	convert_command_glyph(name);
	return name;
}

// a row as text=subtext/flags, separators as "---"
std::vector<std::string> rows_of(const ui::menu &top)
{
	std::vector<std::string> rows;
	// Flags are cut down to the two arrows, so other flags on a row don't disturb the comparison.
	for (const ui::menu_item &item : top.items())
		rows.push_back((item.type == ui::menu_item_type::SEPARATOR) ? std::string("---")
				: (item.text + "=" + item.subtext + "/" + std::to_string(item.flags & (LEFT | RIGHT))));
	return rows;
}

// One test's fixture, the filter data its menu works on and a count of handler calls. The steps
// and the handler refer back into this object, so it has to stay in place until run() returns.
struct options_run
{
	// finalise() comes once both makers are in and before a type is chosen. Two makers are just
	// enough for the adjuster to have two different ends: Alpha Games with only a right arrow,
	// Beta Soft with only a left one.
	explicit options_run(machine_filter::type initial) { data.add_manufacturer("Alpha Games"); data.add_manufacturer("Beta Soft"); data.finalise(); data.set_current_filter_type(initial); }

	bool run(const std::vector<ui_test::menu_step> &steps)
	{
		return run_menu_steps_over(ui, [this] (vexo_ui_manager &mui, render_container &container) {
			mui.options().set_value("ui_path", ui_path, OPTION_PRIORITY_CMDLINE);
			ui::menu::stack_push<ui::menu_game_options>(mui, container, data, [this] () { ++handled; });
		}, steps);
	}

	// Members are initialised in the order they stand in: ui_path asks ui for its folder and
	// custom_file is built from ui_path, so neither may move above what it uses.
	ui_run ui{ "uitest" };
	ui::machine_filter_data data;
	int handled = 0;
	// a folder that does not exist yet
	std::string ui_path = ui.folder().path() + "/made/here";
	std::string custom_file = ui_path + "/custom_vexo_filter.ini";
};

// Each step is given the menu as it stands after the tap of the step before, so the effect of a
// key is read one step later than it is sent.
TEST(GameOptionsMenu, RowsAndFilterEnds)
{
	options_run r(machine_filter::UNFILTERED);
	std::vector<std::string> rows;
	std::vector<std::uintptr_t> refs;
	std::string after_left, after_right;
	ASSERT_TRUE(r.run({
		[&] (ui::menu &top) {
			rows = rows_of(top);
			for (const ui::menu_item &item : top.items())
				refs.push_back(reinterpret_cast<std::uintptr_t>(item.ref));
			// no left arrow at the first type: the input does nothing
			select_row(top, "Filter");
			r.ui.tap(IPT_UI_LEFT);
		},
		[&] (ui::menu &top) { after_left = top.items()[0].subtext; r.ui.tap(IPT_UI_RIGHT); },
		[&] (ui::menu &top) { after_right = rows_of(top)[0]; },
	}));
	const std::vector<std::string> expected = { "Filter=Unfiltered/2", "---", "Customize UI=/0", "Configure Directories=/0",
			"Video Options=/0", "Sound Options=/0", "Miscellaneous Options=/0", "Device Mapping=/0", "General Inputs=/0",
			"Advanced Options=/0", "---", "Save Configuration=/0", "Return to Previous Menu=/0" };
	EXPECT_EQ(expected, rows);
	// The refs don't rise with the rows: Filter has 2001, the separator 0, Customize UI 2004,
	// Configure Directories 2003. The size check keeps begin() + 4 within the vector.
	ASSERT_GE(refs.size(), 4U);
	EXPECT_EQ((std::vector<std::uintptr_t>{ 2001, 0, 2004, 2003 }), std::vector<std::uintptr_t>(refs.begin(), refs.begin() + 4));
	EXPECT_EQ("Unfiltered", after_left);
	EXPECT_EQ(std::string("Filter=") + machine_filter::display_name(machine_filter::AVAILABLE) + "/3", after_right);
}

TEST(GameOptionsMenu, LastFilterType)
{
	u32 last_flags = 0;
	std::string after_last_right;
	// the last type shows only the left arrow, and right does nothing
	options_run last(machine_filter::CUSTOM_FILTER);
	ASSERT_TRUE(last.run({
		[&] (ui::menu &top) {
			last_flags = top.items()[0].flags & (LEFT | RIGHT);
			select_row(top, "Filter");
			last.ui.tap(IPT_UI_RIGHT);
		},
		[&] (ui::menu &top) { after_last_right = top.items()[0].subtext; },
	}));
	EXPECT_EQ(LEFT, last_flags);
	EXPECT_EQ(machine_filter::display_name(machine_filter::CUSTOM_FILTER), after_last_right);
	// the opener's filter data learns the type only when the menu goes
	EXPECT_EQ(machine_filter::CUSTOM_FILTER, last.data.get_current_filter_type());
}

TEST(GameOptionsMenu, ManufacturerAdjusterAndLeaving)
{
	options_run r(machine_filter::UNFILTERED);
	const std::filesystem::path ui_ini = std::filesystem::path(r.ui.folder().path()) / "ui.ini";
	std::vector<std::string> chooser;
	int chooser_selected = -1;
	std::vector<std::string> with_adjuster, after_step;
	// The starting values here are ones the checks would reject, so a step that never runs can't
	// pass unnoticed.
	bool ini_before = true, file_after_choice = true;
	int handled_before = -1;
	machine_filter::type type_before = machine_filter::COUNT;
	ASSERT_TRUE(r.run({
		[&] (ui::menu &top) { select_row(top, "Filter"); r.ui.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) {
			chooser = ui_test::marked_row_texts(top);
			chooser_selected = top.selected_index();
			select_row(top, machine_filter::display_name(machine_filter::MANUFACTURER));
			r.ui.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) {
			with_adjuster = rows_of(top);
			select_row(top, adjuster_name());
			r.ui.tap(IPT_UI_RIGHT);
		},
		[&] (ui::menu &top) {
			after_step = rows_of(top);
			// choosing a maker through the adjuster's own chooser writes no file
			select_row(top, adjuster_name());
			r.ui.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) { select_row(top, "Alpha Games"); r.ui.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) {
			// The folder is checked too, since it does not exist at the start and would betray a
			// write under another file name.
			file_after_choice = std::filesystem::exists(r.custom_file) || std::filesystem::exists(r.ui_path);
			// then Working, and leave
			select_row(top, "Filter");
			r.ui.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) { select_row(top, machine_filter::display_name(machine_filter::WORKING)); r.ui.tap(IPT_UI_SELECT); },
		[&] (ui::menu &) {
			// Earlier steps may have left a ui.ini, so it is removed just before the cancel; one
			// found after the run was then written by leaving. remove() does not mind a missing
			// file.
			std::filesystem::remove(ui_ini);
			ini_before = std::filesystem::exists(ui_ini);
			// Read while the menu is still open and two other types have been chosen, to show that
			// neither the opener's handler nor its data has heard of them.
			handled_before = r.handled;
			type_before = r.data.get_current_filter_type();
			r.ui.tap(IPT_UI_CANCEL);
		},
		[&] (ui::menu &) { },
	}));

	// the 22 types, the separator and the closing row
	ASSERT_EQ(std::size_t(machine_filter::COUNT) + 2, chooser.size());
	// Rows follow the order of the type values, so row i is type i.
	for (int i = 0; i < machine_filter::COUNT; ++i)
		EXPECT_EQ(machine_filter::display_name(machine_filter::type(i)), chooser[i]);
	EXPECT_EQ(0, chooser_selected);
	ASSERT_GE(with_adjuster.size(), 2U);
	EXPECT_EQ(std::string("Filter=") + machine_filter::display_name(machine_filter::MANUFACTURER) + "/3", with_adjuster[0]);
	EXPECT_EQ(adjuster_name() + "=Alpha Games/2", with_adjuster[1]);
	EXPECT_EQ("---", with_adjuster[2]);
	ASSERT_GE(after_step.size(), 2U);
	EXPECT_EQ(adjuster_name() + "=Beta Soft/1", after_step[1]);
	EXPECT_FALSE(file_after_choice);

	EXPECT_EQ(machine_filter::UNFILTERED, type_before);
	EXPECT_EQ(0, handled_before);
	EXPECT_FALSE(ini_before);
	// One leaving does all three: it hands over the last type chosen, writes ui.ini and calls the
	// handler once, however many types were tried on the way.
	EXPECT_EQ(machine_filter::WORKING, r.data.get_current_filter_type());
	EXPECT_TRUE(std::filesystem::exists(ui_ini));
	EXPECT_EQ(1, r.handled);
}

TEST(GameOptionsMenu, CustomFilterFileAndFolders)
{
	options_run r(machine_filter::CUSTOM_FILTER);
	bool configuring = false, file_while_configuring = true, folders_opened = false;
	bool custom_opened = false, back_after_custom = false;
	std::string first_line;
	ASSERT_TRUE(r.run({
		[&] (ui::menu &top) { select_row(top, adjuster_name()); r.ui.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) {
			configuring = !dynamic_cast<ui::menu_game_options *>(&top);
			file_while_configuring = std::filesystem::exists(r.custom_file);
			r.ui.tap(IPT_UI_CANCEL);
		},
		[&] (ui::menu &top) {
			std::ifstream file(r.custom_file);
			// With no file, first_line stays empty, find() below gives npos and the check for
			// position 0 fails.
			std::getline(file, first_line);
			select_row(top, "Configure Directories");
			r.ui.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) {
			folders_opened = dynamic_cast<ui::menu_directory *>(&top) != nullptr;
			r.ui.tap(IPT_UI_CANCEL);
		},
		[&] (ui::menu &top) { select_row(top, "Customize UI"); r.ui.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) { custom_opened = dynamic_cast<ui::menu_custom_ui *>(&top) != nullptr; r.ui.tap(IPT_UI_CANCEL); },
		[&] (ui::menu &top) { back_after_custom = dynamic_cast<ui::menu_game_options *>(&top) != nullptr; },
	}));
	EXPECT_TRUE(configuring);
	EXPECT_FALSE(file_while_configuring);
	// written when the configuration menu hands the filter back, the folder made
	EXPECT_EQ(0U, first_line.find(std::string("\xef\xbb\xbf") + machine_filter::config_name(machine_filter::CUSTOM_FILTER) + " = ")) << first_line;
	EXPECT_TRUE(folders_opened);
	EXPECT_TRUE(custom_opened);
	EXPECT_TRUE(back_after_custom);
}

} // namespace
