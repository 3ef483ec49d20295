// The main menu over the fixture systems: its rows under the options, the
// keyboard and the data plugin that add some, the favourites row turning
// over in place, and a stray reference.
#include "menu_steps.h"
#include "ui_fixture.h"

#include "ui/machinfo.h"
#include "ui/mainmenu.h"
#include "ui/menu.h"
#include "ui/ptyinfo.h"
#include "ui/slotopt.h"
#include "ui/ui.h"

#include "luaengine.h"
#include "vexomain.h"

#include "input/inputtype.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "render/render.h"

#include "osd_output_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace mainmenu_checks {

using ui_test::ui_run;

// Separators come out as "---" whatever their own text, so an expected list can show where they
// stand. Entry i is item i of the menu, which lets the favourites test use a position in this list
// as a row number.
std::vector<std::string> row_texts(const ui::menu &m)
{
	std::vector<std::string> texts;
	for (const ui::menu_item &item : m.items())
		texts.push_back((item.type == ui::menu_item_type::SEPARATOR) ? "---" : item.text);
	return texts;
}

// the main menu's rows as the menu handler opens it on an empty stack (what
// the configure key does), after a first step
std::vector<std::string> main_menu_rows(ui_run &run, const std::function<void ()> &first = nullptr)
{
	std::vector<std::string> rows;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
		{
			// The extra step runs ahead of show_menu(), so what it sets up is in place before the
			// menu gathers its rows.
			if (first)
				first();
			run.ui().show_menu();
		}
		const ui::menu *const top = ui::menu::get_global_state(machine)->stack_top();
		// A menu can be on the stack before it has rows, so an empty list is not taken as the
		// answer.
		if (top && !top->items().empty())
			rows = row_texts(*top);
		// The run ends on the frame that yields rows. Without any it gives up at frame 11 and
		// returns an empty vector, which fails the caller's checks.
		if (!rows.empty() || (frame > 10))
			machine.schedule_exit();
	});
	return rows;
}

TEST(MainMenu, rows_follow_the_options)
{
	// The optional rows belong between this list and the next one, so each case is joined as
	// before, added, after. With both options on that makes 6 + 2 + 7 = 15 rows.
	const std::vector<std::string> before = { "Input (general)", "Input (this Machine)", "Bookkeeping Info", "Machine Information",
		"Slider Controls", "Video Options" };
	const std::vector<std::string> after = { "---", "Add To Favorites", "---", "About VEXO", "---", "Select New Machine", "Return to Machine" };
	struct option_case { const char *cheat, *plugins; std::vector<std::string> added; };
	// All four combinations are tried; the last one also fixes the order of the two extra rows,
	// "Cheat" first.
	const option_case cases[] = {
		{ "0", "0", { } },
		{ "1", "0", { "Cheat" } },
		{ "0", "1", { "Plugin Options" } },
		{ "1", "1", { "Cheat", "Plugin Options" } },
	};
	for (const option_case &c : cases)
	{
		SCOPED_TRACE(std::string("cheat ") + c.cheat + ", plugins " + c.plugins);
		// Each case has its own run, so the options set for one cannot reach the next. They are
		// set before the machine starts.
		ui_run run("uitest");
		run.options().set_default_value(OPTION_CHEAT, c.cheat);
		run.options().set_default_value(OPTION_PLUGINS, c.plugins);
		std::vector<std::string> expected = before;
		expected.insert(expected.end(), c.added.begin(), c.added.end());
		expected.insert(expected.end(), after.begin(), after.end());
		EXPECT_EQ(expected, main_menu_rows(run));
	}
}

TEST(MainMenu, a_keyboard_the_natural_keyboard_types_into_adds_keyboard_mode)
{
	ui_run run("uitestkb");
	// With plugins off, their row cannot be mistaken for the one the keyboard brings.
	run.options().set_default_value(OPTION_PLUGINS, "0");
	const std::vector<std::string> rows = main_menu_rows(run);
	ASSERT_GE(rows.size(), 5U);
	// The new row goes between two that are neighbours on the plain system, moving "Slider
	// Controls" from index 4 to 5.
	EXPECT_EQ("Machine Information", rows[3]);
	EXPECT_EQ("Keyboard Mode", rows[4]);
	EXPECT_EQ("Slider Controls", rows[5]);
}

TEST(MainMenu, a_data_plugin_adds_the_external_dat_view)
{
	ui_run run("uitest");
	const std::vector<std::string> rows = main_menu_rows(run, [] {
		// the command line would have started the engine
		lua_engine &lua = *vexo_machine_manager::instance()->lua();
		// The engine has to be initialized before it can load the script that registers the
		// callback.
		lua.initialize();
		// The callback answers with a table holding one entry, so the list of data views is not
		// empty.
		lua.load_string("emu.register_callback(function (name) return { 'x' } end, 'data_list')");
	});
	ASSERT_GE(rows.size(), 8U);
	EXPECT_EQ("Video Options", rows[5]);
	EXPECT_EQ("Plugin Options", rows[6]);
	EXPECT_EQ("External DAT View", rows[7]);
}

TEST(MainMenu, the_favourites_row_turns_over_in_place)
{
	ui_run run("uitest");
	// the favourites file goes to the run's own folder
	run.folder().write("ui.ini", "ui_path " + run.folder().path() + "\n");
	std::vector<std::string> texts;
	// The value -1 marks what has not been found yet. The frame callback goes through its stages
	// by testing these variables, one branch a frame: open the menu, find the row, select it, then
	// watch its text.
	int row = -1;
	int found_frame = -1;
	int selected_after = -1;
	run.run([&] (running_machine &machine, int frame) {
		ui::menu *top = ui::menu::get_global_state(machine)->stack_top();
		// rows come with the menu's first drawing
		if (top && top->items().empty())
			top = nullptr;
		if (frame == 0)
		{
			run.key_of(IPT_UI_SELECT);
			// Here the menu is opened through its key, not by a direct call as in
			// main_menu_rows().
			run.tap(IPT_UI_CONFIGURE);
		}
		else if (top && (row < 0))
		{
			const std::vector<std::string> rows = row_texts(*top);
			for (std::size_t i = 0; i < rows.size(); ++i)
				if (rows[i] == "Add To Favorites")
					row = int(i);
			// Without the row there is nothing to select; the run stops and row stays -1, which
			// the first check after the run reports.
			if (row < 0)
			{
				machine.schedule_exit();
				return;
			}
			top->set_selected_index(row);
			// The select waits until two frames after this one, so the new selection has been
			// through a frame before the key arrives.
			found_frame = frame;
		}
		else if (top && texts.empty() && (frame == found_frame + 2))
			run.tap(IPT_UI_SELECT);
		else if (top && (int(top->items().size()) > row))
		{
			// each new text of the row, and a second select after the first turn
			const std::string text = row_texts(*top)[row];
			// Only a change is recorded, however many frames a text stays up: Add, Remove, Remove,
			// Add gives two entries.
			if (text != (texts.empty() ? std::string("Add To Favorites") : texts.back()))
			{
				texts.push_back(text);
				// Overwritten at each turn, so the final check sees the selection as it was after
				// the second one.
				selected_after = top->selected_index();
				if (texts.size() == 1)
					run.tap(IPT_UI_SELECT);
				else
					machine.schedule_exit();
			}
		}
		if (frame > 30)
			machine.schedule_exit();
	});
	ASSERT_GE(row, 0);
	// The text the row started with is not recorded, so the list begins with the first change.
	const std::vector<std::string> expected = { "Remove From Favorites", "Add To Favorites" };
	EXPECT_EQ(expected, texts);
	EXPECT_EQ(row, selected_after);
}

// the main menu with one row more, whose reference the menu does not know
class stray_main_menu : public ui::menu_main
{
public:
	using ui::menu_main::menu_main;

protected:
	void populate(float &customtop, float &custombottom) override
	{
		// The base class fills in its own rows first, which puts the stray one after them.
		ui::menu_main::populate(customtop, custombottom);
		// The pointer merely carries the number 999; nothing in this test follows it.
		item_append("Stray", std::string(), 0, reinterpret_cast<void *>(std::uintptr_t(999)));
	}
};

TEST(MainMenu, a_stray_reference_is_a_fatal_error)
{
	ui_run run("uitest");
	// The capture is set up before the run, so that the error text printed during it is caught.
	osd_output_capture capture;
	int found_frame = -1;
	const int code = run.run([&] (running_machine &machine, int frame) {
		ui::menu *const top = ui::menu::get_global_state(machine)->stack_top();
		if (frame == 0)
		{
			run.key_of(IPT_UI_SELECT);
			run.ui().show_menu();
			ui::menu::stack_push<stray_main_menu>(run.ui(), machine.render().ui_container());
		}
		else if (top && (found_frame < 0) && (top->items().size() > 1))
		{
			// The menu's closing return row is last, so the stray row is the one before it: with
			// 16 rows, index 14.
			top->set_selected_index(int(top->items().size()) - 2);
			found_frame = frame;
		}
		else if ((found_frame >= 0) && (frame == found_frame + 2))
			run.tap(IPT_UI_SELECT);
		// This limit ends the run if the select does not; the search for the error text then
		// fails.
		if (frame > 30)
			machine.schedule_exit();
	});
	EXPECT_NE(0, code);
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_ERROR).find("ui::menu_main::handle - unknown reference\n"))
			<< capture.text(OSD_OUTPUT_CHANNEL_ERROR);
}

TEST(MainMenu, a_system_with_every_facility_lists_each_row_once)
{
	ui_run run("uitestdev");
	run.options().set_default_value(OPTION_PLUGINS, "0");
	// two media devices give the image rows once
	const std::vector<std::string> expected = { "Input (general)", "Input (this Machine)", "Analog Controls", "DIP Switches",
		"Machine Configuration", "Bookkeeping Info", "Machine Information", "Image Information", "File Manager", "Pseudo terminals",
		"BIOS Selection", "Slot Devices", "Barcode Reader", "Network Devices", "Slider Controls", "Video Options", "Crosshair Options",
		"---", "Add To Favorites", "---", "About VEXO", "---", "Select New Machine", "Return to Machine" };
	// Comparing whole lists checks the order as well as the count, so a row listed twice would
	// fail too.
	EXPECT_EQ(expected, main_menu_rows(run));
}

// the rows the window test on the program counts in the menu box it draws
// for coh1002m (window_runs.sh)
TEST(MainMenu, coh1002m_on_the_test_bios_lists_its_rows)
{
#ifndef VEXO_UI_ZN_ROMS
	GTEST_SKIP() << "no ZN test BIOS";
#else
	ui_run run("coh1002m");
	// The plugins option is left alone here, and "Plugin Options" is expected among the rows.
	const std::vector<std::string> expected = { "Input (general)", "Input (this Machine)", "DIP Switches", "Bookkeeping Info",
		"Machine Information", "Slider Controls", "Video Options", "Plugin Options", "---", "Add To Favorites", "---", "About VEXO", "---",
		"Select New Machine", "Return to Machine" };
	EXPECT_EQ(expected, main_menu_rows(run));
#endif
}

// selects each row in turn and sees what opens, then cancels back
void expect_rows_open(const char *system, const std::vector<std::pair<std::string, std::function<bool (ui::menu &)> > > &rows)
{
	ui_run run(system);
	// Two steps are queued for each row, one that selects it and one that looks at the result, so
	// five rows make ten steps in a single run.
	std::vector<ui_test::menu_step> steps;
	std::vector<std::string> opened;
	for (const auto &[text, is_menu] : rows)
	{
		// The init-capture copies the text into the step, as C++17 does not let a lambda capture a
		// structured binding by name.
		steps.push_back([&run, text = text] (ui::menu &top) {
			top.set_selected_index(ui_test::row_index(top, text));
			run.tap(IPT_UI_SELECT);
		});
		// This step gets the menu that the select before it opened; the cancel at its end must
		// bring the main menu back for the next pair.
		steps.push_back([&run, &opened, text = text, is_menu = is_menu] (ui::menu &top) {
			if (is_menu(top))
				opened.push_back(text);
			run.tap(IPT_UI_CANCEL);
		});
	}
	EXPECT_TRUE(ui_test::run_menu_steps<ui::menu_main>(run, steps));
	std::vector<std::string> all;
	for (const auto &row : rows)
		all.push_back(row.first);
	// A row that opened the wrong menu is missing from opened, so the failure message shows which
	// one it was.
	EXPECT_EQ(all, opened);
}

// The cast also accepts a class derived from Menu. As a template, the test can be handed over by
// name as the predicate of a row.
template <class Menu>
bool is(ui::menu &m) { return dynamic_cast<Menu *>(&m) != nullptr; }

TEST(MainMenu, the_machine_rows_open_their_menus)
{
	expect_rows_open("uitestdev", {
		{ "Bookkeeping Info", is<ui::menu_bookkeeping> },
		{ "Pseudo terminals", is<ui::menu_pty_info> },
		{ "BIOS Selection", is<ui::menu_bios_selection> },
		{ "Slot Devices", is<ui::menu_slot_devices> },
		{ "Network Devices", is<ui::menu_network_devices> },
	});
	// The keyboard row needs a system with a keyboard, hence a second run.
	expect_rows_open("uitestkb", { { "Keyboard Mode", is<ui::menu_keyboard_mode> } });
}

} // namespace mainmenu_checks
} // anonymous namespace
