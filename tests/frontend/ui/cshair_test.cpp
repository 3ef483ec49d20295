// The crosshair menu over the light-gun fixture: its rows, the steps of the
// visibility and delay rows with and without Shift, the picture rows over
// PNG files made by ffmpeg, the picture selector, and the settings read back
// from the configuration at the next run.
#include "step_runner.h"
#include "ui_fixture.h"

#include "ui/cshair.h"
#include "ui/menu.h"
#include "ui/selector.h"
#include "ui/ui.h"

#include "input/inputtype.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "render/crsshair.h"
#include "render/render.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ui_test::ui_run;

using ui_test::run_step_list;
using ui_test::settle;
using ui_test::step;
using ui_test::top_of;

// the rows as "text=subtext", with "<" and ">" for the arrows
std::vector<std::string> rows_of(running_machine &machine)
{
	// The arrows are added left before right, so a row with both ends in " < >". A row without
	// subtext keeps its "=", as in "Return to Machine=".
	std::vector<std::string> rows;
	for (const ui::menu_item &item : top_of(machine)->items())
	{
		std::string row = item.text + "=" + item.subtext;
		if (item.flags & ui::menu::FLAG_LEFT_ARROW)
			row += " <";
		if (item.flags & ui::menu::FLAG_RIGHT_ARROW)
			row += " >";
		rows.push_back(row);
	}
	return rows;
}

// The before hook runs ahead of the menu being pushed, so what it changes is already in the rows
// when they are first built. The step keeps a reference to run, which must outlive it.
step open_crosshairs(ui_run &run, std::function<void (running_machine &)> before = nullptr)
{
	return [&run, before = std::move(before)] (running_machine &machine) {
		for (ioport_type type : { IPT_UI_SELECT, IPT_UI_LEFT, IPT_UI_RIGHT, IPT_UI_UP, IPT_UI_DOWN, IPT_UI_CANCEL })
			run.key_of(type);
		if (before)
			before(machine);
		run.ui().show_menu();
		ui::menu::stack_push<ui::menu_crosshair>(run.ui(), machine.render().ui_container());
		return true;
	};
}

// Holds the pointer and not a copy of the text, so it needs a literal or another string that lasts
// until the step runs. If several rows match, the last one is selected; if none does, the
// expectation fails but the step still counts as done.
step select_row(const char *text)
{
	return [text] (running_machine &machine) {
		ui::menu &top = *top_of(machine);
		for (std::size_t i = 0; i < top.items().size(); ++i)
			if (top.items()[i].text == text)
				top.set_selected_index(int(i));
		EXPECT_EQ(text, top.items()[top.selected_index()].text);
		return true;
	};
}

step press(ui_run &run, bool shift, ioport_type key)
{
	return [&run, shift, key] (running_machine &) {
		// Shift is set either way and stays as it is after the step, so an unshifted press also
		// releases the Shift of an earlier one.
		run.host().set(ITEM_ID_LSHIFT, shift);
		run.tap(key);
		return true;
	};
}

// waits until the named row shows the subtext
step shows(const char *text, std::string subtext)
{
	// Returning false keeps the list at this step, so what follows a key press waits for the row
	// to change and does not depend on a count of frames.
	return [text, subtext = std::move(subtext)] (running_machine &machine) {
		for (const ui::menu_item &item : top_of(machine)->items())
			if ((item.text == text) && (item.subtext == subtext))
				return true;
		return false;
	};
}

step record(std::vector<std::string> &rows)
{
	return [&rows] (running_machine &machine) { rows = rows_of(machine); return true; };
}

void make_png(const std::string &path)
{
	// ffmpeg picks its format from the name, so the file is made under a plain one
	const std::string made = path + ".tmp.png";
	vexo_test::run_command("ffmpeg -v error -y -f lavfi -i color=c=red:s=8x8 -frames:v 1 '" + made + "' 2>&1");
	// Throws when ffmpeg has made no file, so a picture that could not be made ends the test here.
	std::filesystem::rename(made, path);
}

TEST(CrosshairMenu, a_system_without_crosshairs_has_only_the_trailing_row)
{
	ui_run run("uitest");
	std::vector<std::string> rows;
	run_step_list(run, { open_crosshairs(run), settle(), record(rows) });
	const std::vector<std::string> expected = { "Return to Machine=" };
	EXPECT_EQ(expected, rows);
}

TEST(CrosshairMenu, visibility_and_delay_step_with_shift_and_select_restores)
{
	ui_run run("uislidergun");
	std::vector<std::string> first, with_delay;
	std::vector<int> delays;
	const auto delay = [&delays] (running_machine &machine) { delays.push_back(machine.crosshair().auto_time()); return true; };
	// Writes the delay past the menu, so the menu has to be reset for its rows to show it;
	// REMEMBER_POSITION keeps the selection.
	const auto set_delay = [] (u16 value) {
		return [value] (running_machine &machine) {
			machine.crosshair().set_auto_time(value);
			top_of(machine)->reset(ui::menu::reset_options::REMEMBER_POSITION);
			return true;
		};
	};
	run_step_list(run, {
		open_crosshairs(run, [] (running_machine &machine) {
			// Players count from 0, so these are P1 and P3. With both Off no crosshair is on Auto,
			// and the first rows have no "Visible Delay".
			for (int player : { 0, 2 })
				machine.crosshair().get_crosshair(player)->set_mode(CROSSHAIR_VISIBILITY_OFF);
		}),
		settle(), record(first),
		// Off with Shift+Right: 10 clamped to Auto, and the delay row appears
		select_row("P1 Visibility"), press(run, true, IPT_UI_RIGHT), shows("P1 Visibility", "Auto"), record(with_delay),
		set_delay(3), settle(), select_row("Visible Delay"), press(run, true, IPT_UI_LEFT), shows("Visible Delay", "0"), delay,
		set_delay(45), settle(), select_row("Visible Delay"), press(run, true, IPT_UI_RIGHT), shows("Visible Delay", "50"), delay,
		press(run, false, IPT_UI_SELECT), shows("Visible Delay", "15"), delay,
		// select on a visibility row gives Auto
		select_row("P3 Visibility"), press(run, false, IPT_UI_RIGHT), shows("P3 Visibility", "On"),
		[] (running_machine &machine) { EXPECT_TRUE(machine.crosshair().get_crosshair(2)->is_visible()); return true; },
		press(run, false, IPT_UI_SELECT), shows("P3 Visibility", "Auto"),
		[] (running_machine &machine) {
			EXPECT_EQ(CROSSHAIR_VISIBILITY_AUTO, machine.crosshair().get_crosshair(2)->mode());
			return true;
		},
	});
	const std::vector<std::string> expected_first = { "P1 Visibility=Off >", "P1 Crosshair=DEFAULT", "P3 Visibility=Off >", "P3 Crosshair=DEFAULT",
		"Return to Machine=" };
	EXPECT_EQ(expected_first, first);
	// P3 is still Off here: one crosshair on Auto is enough for the delay row.
	const std::vector<std::string> expected_delay = { "P1 Visibility=Auto <", "P1 Crosshair=DEFAULT", "P3 Visibility=Off >", "P3 Crosshair=DEFAULT",
		"Visible Delay=15 < >", "Return to Machine=" };
	EXPECT_EQ(expected_delay, with_delay);
	// Shift steps the delay by 10 within 0 to 50: 3 - 10 is held at 0, 45 + 10 at 50, and select
	// puts the 15 back.
	const std::vector<int> expected_delays = { 0, 50, 15 };
	EXPECT_EQ(expected_delays, delays);
}

TEST(CrosshairMenu, pictures_come_from_the_path_in_case_blind_order)
{
	if (!vexo_test::have_command("ffmpeg"))
		GTEST_SKIP() << "ffmpeg is missing";
	vexo_test::temp_dir pics("cshair");
	// The names try an upper-case extension, a plain one, and a file that is all extension; the
	// last must not appear in the list.
	for (const char *name : { "Zeta.PNG", "alpha.png", ".png" })
		make_png(pics / name);
	pics.write("notes.txt", "not a picture\n");
	// the order Python gives the names without their extension
	std::string sorted = vexo_test::run_command("python3 -c \"print(','.join(sorted(['Zeta', 'alpha'], key=str.lower)))\"");
	// Python ends its output with a newline, which would spoil the comparison with the joined
	// list.
	while (!sorted.empty() && (sorted.back() == '\n'))
		sorted.pop_back();

	ui_run run("uislidergun");
	run.options().set_default_value(OPTION_CROSSHAIRPATH, pics.path().c_str());
	std::string listed;
	std::vector<std::vector<std::string> > seen;
	const auto picture_row = [&seen] (running_machine &machine) {
		for (const std::string &row : rows_of(machine))
			if (row.rfind("P1 Crosshair=", 0) == 0)
				seen.push_back({ row });
		return true;
	};
	std::string selector_first, selector_selected;
	const auto in_selector = [&] (running_machine &machine) {
		// The cast gives null while the crosshair menu is still on top; the step then waits until
		// the selector is there with its rows built.
		ui::menu_selector *const selector = dynamic_cast<ui::menu_selector *>(top_of(machine));
		if (!selector || (selector->items().size() < 2))
			return false;
		selector_first = selector->items().front().text;
		selector_selected = selector->items()[selector->selected_index()].text;
		return true;
	};
	run_step_list(run, {
		open_crosshairs(run), settle(),
		[&] (running_machine &machine) {
			for (const std::string &name : dynamic_cast<ui::menu_crosshair &>(*top_of(machine)).pictures())
				listed += (listed.empty() ? "" : ",") + name;
			return true;
		},
		picture_row, select_row("P1 Crosshair"),
		press(run, false, IPT_UI_RIGHT), shows("P1 Crosshair", "alpha"), picture_row,
		press(run, false, IPT_UI_RIGHT), shows("P1 Crosshair", "Zeta"), picture_row,
		press(run, false, IPT_UI_LEFT), shows("P1 Crosshair", "alpha"), picture_row,
		press(run, false, IPT_UI_LEFT), shows("P1 Crosshair", "DEFAULT"), picture_row,
		// a name the list does not hold offers only the way back
		[] (running_machine &machine) {
			// Set on the crosshair itself, because the row's own steps move along the list and
			// would not give such a name.
			machine.crosshair().get_crosshair(0)->set_bitmap_name("gone");
			top_of(machine)->reset(ui::menu::reset_options::REMEMBER_POSITION);
			return true;
		},
		shows("P1 Crosshair", "gone"), picture_row,
		// the selector opens on "DEFAULT"; down and select picks the first picture
		settle(), select_row("P1 Crosshair"), press(run, false, IPT_UI_SELECT), in_selector, settle(),
		press(run, false, IPT_UI_DOWN), press(run, false, IPT_UI_SELECT),
		[] (running_machine &machine) { return dynamic_cast<ui::menu_crosshair *>(top_of(machine)) != nullptr; },
		shows("P1 Crosshair", "alpha"),
		settle(), select_row("P1 Crosshair"),
		press(run, false, IPT_UI_RIGHT), shows("P1 Crosshair", "Zeta"),
		[] (running_machine &machine) { EXPECT_STREQ("Zeta", machine.crosshair().get_crosshair(0)->bitmap_name()); return true; },
	});
	EXPECT_EQ(sorted, listed);
	EXPECT_EQ("alpha,Zeta", listed);
	// The arrows follow the place in the list DEFAULT, alpha, Zeta: right alone at the first, both
	// in the middle, left alone at the last. "gone" has no place in it and gets the right one
	// alone, as DEFAULT does.
	const std::vector<std::vector<std::string> > expected = {
		{ "P1 Crosshair=DEFAULT >" }, { "P1 Crosshair=alpha < >" }, { "P1 Crosshair=Zeta <" }, { "P1 Crosshair=alpha < >" },
		{ "P1 Crosshair=DEFAULT >" }, { "P1 Crosshair=gone >" } };
	EXPECT_EQ(expected, seen);
	EXPECT_EQ("DEFAULT", selector_first);
	// The crosshair's name was "gone" at that point, which is not among the choices, so the
	// selector falls back to its first row.
	EXPECT_EQ("DEFAULT", selector_selected);
}

TEST(CrosshairMenu, the_settings_come_back_at_the_next_run)
{
	if (!vexo_test::have_command("ffmpeg"))
		GTEST_SKIP() << "ffmpeg is missing";
	vexo_test::temp_dir pics("cshair");
	make_png(pics / "alpha.png");
	// Both runs are pointed at this one folder. It is declared outside the inner block, so the
	// file of the first run is still there for the second.
	vexo_test::temp_dir cfg("cshaircfg");
	{
		// The block ends this run before the next one begins, so the settings seen later have to
		// come from what was written to the folder.
		ui_run run("uislidergun");
		run.options().set_default_value(OPTION_CROSSHAIRPATH, pics.path().c_str());
		run.options().set_default_value(OPTION_CFG_DIRECTORY, cfg.path().c_str());
		run_step_list(run, {
			open_crosshairs(run), settle(),
			select_row("P1 Visibility"), press(run, false, IPT_UI_LEFT), shows("P1 Visibility", "On"),
			press(run, false, IPT_UI_LEFT), shows("P1 Visibility", "Off"),
			select_row("P3 Crosshair"), press(run, false, IPT_UI_RIGHT), shows("P3 Crosshair", "alpha"),
			select_row("Visible Delay"), press(run, true, IPT_UI_RIGHT), shows("Visible Delay", "25"),
		});
	}
	ui_run run("uislidergun");
	run.options().set_default_value(OPTION_CROSSHAIRPATH, pics.path().c_str());
	run.options().set_default_value(OPTION_CFG_DIRECTORY, cfg.path().c_str());
	std::vector<std::string> rows;
	run_step_list(run, { open_crosshairs(run), settle(), record(rows) });
	// P1 went from Auto left by two to Off, the delay from 15 by one Shift step to 25, and P3 took
	// alpha. P3 Visibility was not touched and stays Auto, which keeps the delay row.
	const std::vector<std::string> expected = { "P1 Visibility=Off >", "P1 Crosshair=DEFAULT >", "P3 Visibility=Auto <", "P3 Crosshair=alpha <",
		"Visible Delay=25 < >", "Return to Machine=" };
	EXPECT_EQ(expected, rows);
}

} // anonymous namespace
