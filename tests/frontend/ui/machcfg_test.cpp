// The machine configuration menu over uitest (no BIOS) and uitestdev (three
// BIOS sets), run from the test folder where the INI chain is read: the
// rows, where the BIOS choice starts and what a step stores, a default BIOS
// marked, the favourite switched back and forth, the saved INI against the
// option set's own text by cmp, a save with no folder to write into, a save
// the host refuses to write, and a menu left without saving.
#include "in_folder.h"
#include "step_run.h"
#include "ui_fixture.h"

#include "ui/inifile.h"
#include "ui/machcfg.h"
#include "ui/menu.h"
#include "ui/submenu.h"
#include "ui/ui.h"

#include "vexomain.h"

#include "device/gamedrv.h"
#include "input/inputtype.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "media/romentry.h"
#include "osdoptions.h"
#include "render/render.h"

#include "file_size_limit.h"
#include "refused_write.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using ui_test::row_texts;
using ui_test::parent_menu;
using ui_test::run_step;
using ui_test::run_steps;
using ui_test::select_row;
using ui_test::stack_top;
using ui_test::in_folder;
using ui_test::ui_run;
using vexo_test::quote;

// The tests push the machine configuration menu over a bare parent menu, drive it one step at a
// time on the running machine, and leave it with cancel. run_menu does this for most of them: it
// notes the opening rows and arrows before the caller's steps run, and keeps what the menu reports
// on closing. An INI that the menu should start from has to be written before the run, with
// in_folder already in place. Arrows on the Driver row tell where the choice stands, as it does
// not wrap.
constexpr u32 L = ui::menu::FLAG_LEFT_ARROW, R = ui::menu::FLAG_RIGHT_ARROW;

// Binary mode keeps the newlines as given for the byte comparisons. The temporary stream closes at
// the end of the statement, so the file is complete on return.
void write_file(const std::string &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

struct menu_run
{
	// Stays empty if the menu closes without calling its handler. The first value is the favourite
	// state, the second whether something changed.
	std::optional<std::pair<bool, bool> > handled;
	std::vector<std::string> rows;
	// Stays 0 when the menu has no "Driver" row.
	u32 driver_flags = 0;
};

using cfg_step = std::function<void (ui_run &, ui::menu_machine_configure &)>;

// the menu over a plain one for the system, then the steps, then closing it
menu_run run_menu(ui_run &run, const game_driver *system, const std::vector<cfg_step> &middle)
{
	// The steps and the menu's handler write into this local by reference, which holds because
	// run_steps has ended the run before the function returns.
	menu_run result;
	std::vector<run_step> steps = {
		[&] (running_machine &machine) {
			run.ui().show_menu();
			// The parent lies underneath so that the cancel at the end uncovers a menu the last
			// step can recognise.
			ui::menu::stack_push<parent_menu>(run.ui(), machine.render().ui_container());
			ui::menu::stack_push<ui::menu_machine_configure>(run.ui(), machine.render().ui_container(),
					system ? *system : machine.system(),
					[&result] (bool favourite, bool changed) { result.handled = std::make_pair(favourite, changed); });
		},
		[&] (running_machine &machine) {
			// Taken one step after the push and before any of the caller's steps, so the result
			// describes the menu as it opened.
			result.rows = row_texts(*stack_top(machine), true);
			for (const ui::menu_item &item : stack_top(machine)->items())
				if (item.text == "Driver")
					result.driver_flags = item.flags;
		},
	};
	// Each step is copied into its wrapper, as the wrapper runs only after this loop has ended.
	for (const cfg_step &step : middle)
		steps.push_back([&run, step] (running_machine &machine) {
			// A step may have closed the menu or opened another over it; the cast catches that
			// before the step touches the wrong type. The assertion leaves only this wrapper, and
			// the later steps still run.
			auto *const menu = dynamic_cast<ui::menu_machine_configure *>(stack_top(machine));
			ASSERT_NE(nullptr, menu);
			step(run, *menu);
		});
	steps.push_back([&] (running_machine &) { run.tap(IPT_UI_CANCEL); });
	steps.push_back([&] (running_machine &machine) { EXPECT_NE(nullptr, dynamic_cast<parent_menu *>(stack_top(machine))); });
	run_steps(run, steps);
	return result;
}

cfg_step press(const char *row, ioport_type key)
{
	// The row is captured as a bare pointer, so pass a string literal or something else that lives
	// through the run. If the row is missing, no key is pressed.
	return [row, key] (ui_run &run, ui::menu_machine_configure &menu) {
		ASSERT_TRUE(select_row(menu, row)) << row;
		run.tap(key);
	};
}

std::vector<std::string> rows_with(const std::string &bios_row, const char *favourite = "Add To Favorites")
{
	// Each row is its text, "=" and its subtext, so a row without a subtext ends in "=".
	return { "BIOS=", bios_row, "Advanced Options=", "Video Options=", "Device Mapping=", std::string(favourite) + "=",
		"Save machine configuration=", "Return to Previous Menu=" };
}

TEST(MachineConfigure, a_system_without_bios_and_the_favourite_switched_back)
{
	ui_run run("uitest");
	in_folder here(run.folder().path());
	std::vector<std::vector<std::string> > seen;
	// Used after each press to note the rows as they stand then, while r.rows keeps the opening
	// state.
	const auto note = [&] (ui_run &, ui::menu_machine_configure &m) { seen.push_back(row_texts(m, true)); };
	const menu_run r = run_menu(run, nullptr, {
		press("Add To Favorites", IPT_UI_SELECT), note,
		press("Remove From Favorites", IPT_UI_SELECT), note,
	});
	EXPECT_EQ(rows_with("This machine has no BIOS.="), r.rows);
	EXPECT_EQ(0U, r.driver_flags);
	ASSERT_EQ(2U, seen.size());
	EXPECT_EQ(rows_with("This machine has no BIOS.=", "Remove From Favorites"), seen[0]);
	EXPECT_EQ(rows_with("This machine has no BIOS.="), seen[1]);
	ASSERT_TRUE(r.handled);
	// The favourite was added and removed again, so the menu reports it as off when it closes.
	EXPECT_EQ(std::make_pair(false, false), *r.handled);
	// Asks the favourites themselves too, not just what the menu reported.
	EXPECT_FALSE(vexo_machine_manager::instance()->favorite()->is_favorite_system(driver_list::driver(std::size_t(driver_list::find("uitest")))));
}

// A favourite the file cannot take is said in a popup when the menu closes,
// as the chooser's favourite key says it, and stays for the session.
TEST(MachineConfigure, a_favourite_not_saved_is_said_in_a_popup)
{
	ui_run run("uitest");
	in_folder here(run.folder().path());
	const std::string in_the_way = run.folder().file("ui/favorites.ini");
	// A folder of that name stands where the file should go, so replacing the file has to fail.
	std::filesystem::create_directories(in_the_way);
	const game_driver &system = driver_list::driver(std::size_t(driver_list::find("uitest")));
	std::vector<std::string> popups;
	bool kept_in_memory = false;
	const auto open_menu = [&] (running_machine &machine) {
		// Cleared at each opening, so a popup noted later comes from this menu and not from the
		// round before.
		vexo_ui_manager::messagebox_poptext.clear();
		run.ui().show_menu();
		ui::menu::stack_push<parent_menu>(run.ui(), machine.render().ui_container());
		ui::menu::stack_push<ui::menu_machine_configure>(run.ui(), machine.render().ui_container(), system, [] (bool, bool) { });
	};
	// The menu is opened twice in one run, so these steps are built by hand rather than with
	// run_menu, which opens it only once.
	const auto choose = [&] (const char *row) {
		return [&run, row] (running_machine &machine) {
			ASSERT_TRUE(select_row(*stack_top(machine), row)) << row;
			run.tap(IPT_UI_SELECT);
		};
	};
	const auto leave = [&] (running_machine &) { run.tap(IPT_UI_CANCEL); };
	const auto note = [&] (running_machine &) { popups.push_back(vexo_ui_manager::messagebox_poptext); };
	run_steps(run, {
		[&] (running_machine &machine) {
			// The UI folder has to be set before the menu opens, so that the favourites go to the
			// blocked path.
			run.ui().options().set_value("ui_path", run.folder().file("ui"), OPTION_PRIORITY_CMDLINE);
			open_menu(machine);
		},
		choose("Add To Favorites"), leave, note,
		[&] (running_machine &machine) { kept_in_memory = vexo_machine_manager::instance()->favorite()->is_favorite_system(system); open_menu(machine); },
		choose("Remove From Favorites"), leave, note,
	});
	const std::string why = "Error replacing " + in_the_way + ": it is not a regular file";
	ASSERT_EQ(2U, popups.size());
	// Position 0 means that the popup begins with this text; anything may follow it.
	EXPECT_EQ(0U, popups[0].find(std::string(system.type.fullname()) + "\n could not be added to the favorites file:\n" + why)) << popups[0];
	EXPECT_EQ(0U, popups[1].find(std::string(system.type.fullname()) + "\n could not be removed from the favorites file:\n" + why)) << popups[1];
	// Read between the two rounds, after the failed save, so it shows the favourite living on in
	// memory alone.
	EXPECT_TRUE(kept_in_memory);
	// The failed attempts must not have removed the folder in the way.
	EXPECT_TRUE(std::filesystem::is_directory(in_the_way));
}

// The INI names the set "two", the middle one of three, so the row opens with both arrows. One
// step right reaches the third set, which is stored as its number counted from zero, "2", and not
// as a name.
TEST(MachineConfigure, the_bios_starts_where_the_ini_says_and_a_step_stores_its_number)
{
	ui_run run("uitestdev");
	in_folder here(run.folder().path());
	write_file(run.folder().file("uitestdev.ini"), "bios two\n");
	std::vector<std::string> bios_values;
	std::string expected_ini, popup;
	const menu_run r = run_menu(run, nullptr, {
		press("Driver", IPT_UI_RIGHT),
		[&] (ui_run &, ui::menu_machine_configure &m) {
			// These are the menu's own options for the system; the running machine has a separate
			// set, read further down.
			bios_values.push_back(m.system_options().value(OPTION_BIOS));
			vexo_ui_manager::messagebox_poptext.clear();
		},
		press("Save machine configuration", IPT_UI_SELECT),
		[&] (ui_run &, ui::menu_machine_configure &m) {
			// The dump is taken from the menu's options right after the save, so the file has to
			// match it byte for byte.
			expected_ini = m.system_options().output_ini();
			popup = vexo_ui_manager::messagebox_poptext;
			// the running machine keeps its own options
			bios_values.push_back(m.machine().options().value(OPTION_BIOS));
		},
	});
	EXPECT_EQ(rows_with("Driver=Second set"), r.rows);
	EXPECT_EQ(L | R, r.driver_flags);
	EXPECT_EQ((std::vector<std::string>{ "2", "two" }), bios_values);
	EXPECT_EQ("\n    Configuration saved    \n\n", popup);
	const std::string expected = run.folder().file("expected.ini");
	write_file(expected, expected_ini);
	EXPECT_EQ(0, vexo_test::run("cmp " + quote(expected) + " " + quote(run.folder().file("uitestdev.ini"))).status);
	// Matching files could both lack the choice, so the stored number is looked for as well.
	EXPECT_NE(std::string::npos, expected_ini.find("bios                      2\n")) << expected_ini;
}

TEST(MachineConfigure, a_default_bios_is_marked_and_chosen_by_default)
{
	// The last entry before the end mark holds no set of its own: it names "two" as the default,
	// which is what adds "(default)" to that row.
	static const tiny_rom_entry roms[] = {
		{ "one", "First set", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(1) },
		{ "two", "Second set", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(2) },
		{ "three", "Third set", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(3) },
		{ "two", nullptr, 0, 0, ROMENTRYTYPE_DEFAULT_BIOS },
		{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END } };
	struct bios_case { const char *ini; const char *row; u32 flags; };
	// Sets are found by name, by number from zero or by the word "default"; an unknown name such
	// as "nine" falls back to the first set. The first set has only the right arrow, the last only
	// the left.
	const bios_case cases[] = {
		{ nullptr, "Driver=First set", R },
		{ "bios default\n", "Driver=Second set (default)", L | R },
		{ "bios 2\n", "Driver=Third set", L },
		{ "bios three\n", "Driver=Third set", L },
		{ "bios nine\n", "Driver=First set", R },
	};
	for (const bios_case &c : cases)
	{
		SCOPED_TRACE(c.ini ? c.ini : "(no INI)");
		ui_run run("uitest");
		in_folder here(run.folder().path());
		// A copy, so that the swapped ROM list does not reach the shared driver table. It has to
		// outlive run_menu, which is given its address.
		game_driver system = driver_list::driver(std::size_t(driver_list::find("uitestdev")));
		system.rom = roms;
		if (c.ini)
			write_file(run.folder().file(std::string(system.name) + ".ini"), c.ini);
		std::vector<std::string> texts;
		const menu_run r = run_menu(run, &system, {
			[&] (ui_run &, ui::menu_machine_configure &m) { for (const auto &b : m.bios()) texts.push_back(b.first); },
		});
		EXPECT_EQ(rows_with(c.row), r.rows);
		EXPECT_EQ(c.flags, r.driver_flags);
		EXPECT_EQ((std::vector<std::string>{ "First set", "Second set (default)", "Third set" }), texts);
	}
}

TEST(MachineConfigure, nothing_is_saved_without_a_folder_or_without_the_save_row)
{
	{
		// no existing folder along "inipath": nothing written, nothing shown
		ui_run run("uitestdev");
		in_folder here(run.folder().path());
		const std::string missing = run.folder().file("no/such/folder");
		// Set with command line priority, so that an INI cannot put a usable folder back.
		run.options().set_value(OPTION_INIPATH, missing, OPTION_PRIORITY_CMDLINE);
		// A start value that no popup has, so a step that never ran is not mistaken for an empty
		// popup.
		std::string popup = "unset";
		run_menu(run, nullptr, {
			[&] (ui_run &, ui::menu_machine_configure &) { vexo_ui_manager::messagebox_poptext.clear(); },
			press("Save machine configuration", IPT_UI_SELECT),
			[&] (ui_run &, ui::menu_machine_configure &) { popup = vexo_ui_manager::messagebox_poptext; },
		});
		EXPECT_EQ("", popup);
		// Not even the first missing folder of the path may have been created.
		EXPECT_FALSE(std::filesystem::exists(run.folder().file("no")));
	}
	{
		// a BIOS step, then leaving: the INI stays as it was
		ui_run run("uitestdev");
		in_folder here(run.folder().path());
		write_file(run.folder().file("uitestdev.ini"), "bios two\n");
		// The step changes only the menu's own options; without the save row nothing reaches the
		// file.
		run_menu(run, nullptr, { press("Driver", IPT_UI_RIGHT) });
		std::ifstream in(run.folder().file("uitestdev.ini"));
		EXPECT_EQ("bios two\n", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
	}
}

TEST(MachineConfigure, a_save_the_host_refuses_keeps_the_old_ini_and_names_it)
{
	ui_run run("uitestdev");
	in_folder here(run.folder().path());
	const ui_test::refused_write file(run.folder().file("uitestdev.ini"), "bios two\n");
	// Declared outside the steps because the limit has to hold from the key press until the save
	// has been handled, and the next step then lifts it.
	std::optional<emu_test::file_size_limit> limit;
	std::string popup = "unset";
	run_menu(run, nullptr, {
		[&] (ui_run &, ui::menu_machine_configure &) { vexo_ui_manager::messagebox_poptext.clear(); },
		// the whole option dump is far longer than this
		[&] (ui_run &r, ui::menu_machine_configure &m) { limit.emplace(64); press("Save machine configuration", IPT_UI_SELECT)(r, m); },
		[&] (ui_run &, ui::menu_machine_configure &) { limit.reset(); popup = vexo_ui_manager::messagebox_poptext; },
	});
	// The message that confirms a save must not appear for one that failed.
	EXPECT_EQ("", popup);
	file.expect_kept();
}

} // namespace
