// The option submenus over uitest with the OS layer's options added: the
// four built-in tables, the rows each kind of option gives and their arrows,
// the steps of booleans, numbers and strings, the values stored at the
// command-line priority, the header and footer boxes, and the error lines
// of a kind the editor does not know and of a plain command row.
#include "step_run.h"
#include "ui_fixture.h"

#include "ui/menu.h"
#include "ui/submenu.h"
#include "ui/ui.h"

#include "input/inputtype.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "osdoptions.h"
#include "render/render.h"
#include "render/rendfont.h"

#include "osd_output_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace submenu_checks {

using kind = ui::submenu::option_type;
using ui_test::row_texts;
using ui_test::run_step;
using ui_test::run_steps;
using ui_test::select_row;
using ui_test::selected_text;
using ui_test::stack_top;
using ui_test::ui_run;

// A row shows L when its value can step down and R when it can step up; the expected rows below
// are written with these.
constexpr u32 L = ui::menu::FLAG_LEFT_ARROW, R = ui::menu::FLAG_RIGHT_ARROW;

// A null key marks a row without an option behind it, which in these tables means a heading.
struct table_row { kind type; const char *label; const char *key; };
// The size is written out next to the rows, so a row dropped from the list by mistake is caught
// before the tables are compared.
struct table_case { const char *name; std::size_t size; std::vector<table_row> rows; };

TEST(OptionSubmenus, the_four_tables_and_their_keys)
{
	const table_case cases[] = {
	{ "misc_options", 13, {
		{ kind::HEAD, "Miscellaneous Options", nullptr },
		{ kind::UI, "Re-select last machine played", "remember_last" },
		{ kind::UI, "Enlarge images in the right panel", "enlarge_snaps" },
		{ kind::EMU, "Cheats", "cheat" },
		{ kind::EMU, "Show mouse pointer", "ui_mouse" },
		{ kind::EMU, "Confirm quit from machines", "confirm_quit" },
		{ kind::EMU, "Skip information screen at startup", "skip_gameinfo" },
		{ kind::UI, "Force 4:3 aspect for snapshot display", "forced4x3" },
		{ kind::UI, "Use image as background", "use_background" },
		{ kind::UI, "Skip BIOS selection menu", "skip_biosmenu" },
		{ kind::UI, "Skip software parts selection menu", "skip_partsmenu" },
		{ kind::UI, "Info auto audit", "info_audit_enabled" },
		{ kind::UI, "Hide romless machine from available list", "hide_romless" },
	} },
	{ "advanced_options", 40, {
		{ kind::HEAD, "Advanced Options", nullptr },
		{ kind::HEAD, "Performance Options", nullptr },
		{ kind::EMU, "Auto frame skip", "autoframeskip" },
		{ kind::EMU, "Frame skip", "frameskip" },
		{ kind::EMU, "Throttle", "throttle" },
		{ kind::EMU, "Sleep", "sleep" },
		{ kind::EMU, "Speed", "speed" },
		{ kind::EMU, "Refresh speed", "refreshspeed" },
		{ kind::EMU, "Low latency", "lowlatency" },
		{ kind::HEAD, "Rotation Options", nullptr },
		{ kind::EMU, "Rotate", "rotate" },
		{ kind::EMU, "Rotate right", "ror" },
		{ kind::EMU, "Rotate left", "rol" },
		{ kind::EMU, "Auto rotate right", "autoror" },
		{ kind::EMU, "Auto rotate left", "autorol" },
		{ kind::EMU, "Flip X", "flipx" },
		{ kind::EMU, "Flip Y", "flipy" },
		{ kind::HEAD, "Artwork Options", nullptr },
		{ kind::EMU, "Artwork Crop", "artwork_crop" },
		{ kind::HEAD, "State/Playback Options", nullptr },
		{ kind::EMU, "Automatic save/restore", "autosave" },
		{ kind::EMU, "Rewind", "rewind" },
		{ kind::EMU, "Rewind capacity", "rewind_capacity" },
		{ kind::EMU, "Bilinear snapshot", "snapbilinear" },
		{ kind::EMU, "Burn-in", "burnin" },
		{ kind::HEAD, "Input Options", nullptr },
		{ kind::EMU, "Coin lockout", "coin_lockout" },
		{ kind::EMU, "Mouse", "mouse" },
		{ kind::EMU, "Joystick", "joystick" },
		{ kind::EMU, "Lightgun", "lightgun" },
		{ kind::EMU, "Multi-keyboard", "multikeyboard" },
		{ kind::EMU, "Multi-mouse", "multimouse" },
		{ kind::EMU, "Steadykey", "steadykey" },
		{ kind::EMU, "UI active", "ui_active" },
		{ kind::EMU, "Offscreen reload", "offscreen_reload" },
		{ kind::EMU, "Joystick deadzone", "joystick_deadzone" },
		{ kind::EMU, "Joystick saturation", "joystick_saturation" },
		{ kind::EMU, "Natural keyboard", "natural" },
		{ kind::EMU, "Simultaneous contradictory", "joystick_contradictory" },
		{ kind::EMU, "Coin impulse", "coin_impulse" },
	} },
	{ "control_options", 9, {
		{ kind::HEAD, "Device Mapping", nullptr },
		{ kind::EMU, "Lightgun Device Assignment", "lightgun_device" },
		{ kind::EMU, "Trackball Device Assignment", "trackball_device" },
		{ kind::EMU, "Pedal Device Assignment", "pedal_device" },
		{ kind::EMU, "Adstick Device Assignment", "adstick_device" },
		{ kind::EMU, "Paddle Device Assignment", "paddle_device" },
		{ kind::EMU, "Dial Device Assignment", "dial_device" },
		{ kind::EMU, "Positional Device Assignment", "positional_device" },
		{ kind::EMU, "Mouse Device Assignment", "mouse_device" },
	} },
	{ "video_options", 11, {
		{ kind::HEAD, "Video Options", nullptr },
		{ kind::OSD, "Video Mode", "video" },
		{ kind::OSD, "Number Of Screens", "numscreens" },
		{ kind::OSD, "GLSL", "gl_glsl" },
		{ kind::OSD, "Bilinear Filtering", "filter" },
		{ kind::OSD, "Bitmap Prescaling", "prescale" },
		{ kind::OSD, "Window Mode", "window" },
		{ kind::EMU, "Enforce Aspect Ratio", "keepaspect" },
		{ kind::OSD, "Start Out Maximized", "maximize" },
		{ kind::OSD, "Synchronized Refresh", "syncrefresh" },
		{ kind::OSD, "Wait Vertical Sync", "waitvsync" },
	} },
	};
	// Paired with cases by index, so both lists must keep the same order: misc, advanced, control,
	// video.
	const std::vector<ui::submenu::option> *const tables[] = { &ui::submenu::misc_options, &ui::submenu::advanced_options,
			&ui::submenu::control_options, &ui::submenu::video_options };
	emu_options emu;
	// The OSD rows are looked up in this same set, so the OS layer's options have to be added
	// before the loop asks for their keys.
	osd_setup_osd_specific_emu_options(emu);
	ui_options ui_opts;
	for (std::size_t t = 0; t < std::size(cases); ++t)
	{
		SCOPED_TRACE(cases[t].name);
		const std::vector<ui::submenu::option> &table = *tables[t];
		// Both sizes are asserted before the inner loop, which indexes the expected rows by the
		// table's length and would otherwise read past their end.
		ASSERT_EQ(cases[t].size, cases[t].rows.size());
		ASSERT_EQ(cases[t].size, table.size());
		for (std::size_t i = 0; i < table.size(); ++i)
		{
			SCOPED_TRACE(i);
			const table_row &want = cases[t].rows[i];
			EXPECT_EQ(want.type, table[i].type);
			EXPECT_STREQ(want.label, table[i].description);
			// A heading must have no name either, and there is nothing to look up for it, so the
			// remaining checks are skipped.
			if (!want.key)
			{
				EXPECT_EQ(nullptr, table[i].name);
				continue;
			}
			ASSERT_NE(nullptr, table[i].name);
			EXPECT_STREQ(want.key, table[i].name);
			// The shared tables hold only the kind, label and key; the entry, the list of choices
			// and the value must still be unset in them.
			EXPECT_FALSE(table[i].entry);
			EXPECT_EQ(nullptr, table[i].options);
			EXPECT_TRUE(table[i].value.empty());
			// every key is one the option set holds
			const core_options &set = (want.type == kind::UI) ? static_cast<const core_options &>(ui_opts) : emu;
			EXPECT_TRUE(set.get_entry(want.key)) << want.key;
		}
	}
}

// What a test compares of one menu row. The defaulted comparison covers all four fields, so a
// wrong arrow fails a test just as a wrong text does.
struct row_seen
{
	std::string text, subtext;
	u32 flags;
	bool separator;
	bool operator==(const row_seen &) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints readable rows when a comparison
// fails, for example "Cheats=Off flags" and the number.
std::ostream &operator<<(std::ostream &out, const row_seen &r)
{
	return out << (r.separator ? std::string("separator") : r.text + "=" + r.subtext) << " flags " << r.flags;
}

// Separators are stored with empty texts whatever the item holds, so the expected lists can write
// each of them as the same entry.
std::vector<row_seen> rows_of(const ui::menu &m)
{
	std::vector<row_seen> rows;
	for (const ui::menu_item &item : m.items())
	{
		if (item.type == ui::menu_item_type::SEPARATOR)
			rows.push_back({ "", "", item.flags, true });
		else
			rows.push_back({ item.text, item.subtext, item.flags, false });
	}
	return rows;
}

using submenu_step = std::function<void (ui_run &, running_machine &)>;

// taps a key on the named row of the submenu
submenu_step press(const char *row, ioport_type key)
{
	// Selecting and tapping happen in one step, and the key is handled before the next step two
	// frames later, so a check belongs in the step after. The row is kept as a pointer, so it must
	// outlive the run, as a literal does.
	return [row, key] (ui_run &run, running_machine &machine) {
		ASSERT_TRUE(select_row(*stack_top(machine), row)) << row;
		run.tap(key);
	};
}

// the submenu over the running machine's options, and a step after each of the steps
void run_submenu(ui_run &run, const std::vector<ui::submenu::option> &table, const std::vector<submenu_step> &middle)
{
	// The OS layer's options are added before the run starts, so they exist when the submenu looks
	// up its keys.
	osd_setup_osd_specific_emu_options(run.options());
	std::vector<run_step> steps = {
		[&] (running_machine &machine) {
			run.ui().show_menu();
			ui::menu::stack_push<ui::submenu>(run.ui(), machine.render().ui_container(), table);
		},
	};
	// The menu is pushed in step 0 at frame 0, so the entry at index i of middle runs at frame 2 *
	// (i + 1): index 0 at frame 2, index 2 at frame 6.
	for (const submenu_step &step : middle)
		steps.push_back([&run, step] (running_machine &machine) { step(run, machine); });
	run_steps(run, steps);
}

// The pointer leads into the menu's own items, so it is used within the same step and not kept,
// since a menu that repopulates replaces them. Null means no row has this text.
const ui::menu_item *row_named(const ui::menu &m, const char *text)
{
	for (const ui::menu_item &item : m.items())
		if (item.text == text)
			return &item;
	return nullptr;
}

TEST(OptionSubmenus, misc_rows_and_the_cheats_toggle)
{
	ui_run run("uitest");
	std::vector<row_seen> first;
	std::vector<std::string> drawn, subtexts, selected, drawn_trailing;
	std::vector<int> priorities;
	// Runs after each key press and records the shown value, the selected row and the stored
	// priority, so that all three can be checked for all four presses.
	const auto note = [&] (ui_run &, running_machine &machine) {
		const ui::menu &m = *stack_top(machine);
		subtexts.push_back(row_named(m, "Cheats")->subtext);
		selected.push_back(selected_text(m));
		priorities.push_back(machine.options().get_entry("cheat")->priority());
	};
	run_submenu(run, ui::submenu::misc_options, {
		[&] (ui_run &r, running_machine &machine) {
			// Read before any key is pressed, so these rows show the options' starting values.
			first = rows_of(*stack_top(machine));
			ASSERT_TRUE(select_row(*stack_top(machine), "Cheats"));
			(void)r;
		},
		[&] (ui_run &r, running_machine &machine) {
			// The selection was made one step earlier, so the frame read here was already drawn
			// with the Cheats row selected. The key is tapped only after the texts have been
			// taken.
			drawn = ui_test::text_rows(machine.render().ui_container(), *r.ui().get_font());
			r.tap(IPT_UI_RIGHT);
		},
		note,
		press("Cheats", IPT_UI_LEFT), note,
		press("Cheats", IPT_UI_SELECT), note,
		press("Cheats", IPT_UI_SELECT), note,
		[&] (ui_run &, running_machine &machine) {
			// The last item is the row that returns to the machine. It has no option behind it, so
			// the next step should find the header but no option description.
			ui::menu &m = *stack_top(machine);
			m.set_selected_index(int(m.items().size()) - 1);
		},
		[&] (ui_run &r, running_machine &machine) {
			drawn_trailing = ui_test::text_rows(machine.render().ui_container(), *r.ui().get_font());
		},
	});
	// The table's first heading gives no row, as it becomes the title: 13 entries leave 12 option
	// rows, then a separator and the return row. A boolean that is On can only step left and one
	// that is Off only right.
	const std::vector<row_seen> want = {
		{ "Re-select last machine played", "On", L, false }, { "Enlarge images in the right panel", "On", L, false },
		{ "Cheats", "Off", R, false }, { "Show mouse pointer", "On", L, false }, { "Confirm quit from machines", "Off", R, false },
		{ "Skip information screen at startup", "On", L, false }, { "Force 4:3 aspect for snapshot display", "On", L, false },
		{ "Use image as background", "On", L, false }, { "Skip BIOS selection menu", "Off", R, false },
		{ "Skip software parts selection menu", "Off", R, false }, { "Info auto audit", "Off", R, false },
		{ "Hide romless machine from available list", "On", L, false }, { "", "", 0, true },
		{ "Return to Machine", "", 0, false } };
	EXPECT_EQ(want, first);
	// the title above and the selected option's description below
	EXPECT_NE(drawn.end(), std::find(drawn.begin(), drawn.end(), "Miscellaneous Options"));
	// Taken from the option itself, so the test doesn't repeat the wording of the help text.
	const std::string cheat_help = run.options().get_entry("cheat")->description();
	EXPECT_NE(drawn.end(), std::find(drawn.begin(), drawn.end(), cheat_help));
	EXPECT_EQ(drawn_trailing.end(), std::find(drawn_trailing.begin(), drawn_trailing.end(), cheat_help));
	EXPECT_NE(drawn_trailing.end(), std::find(drawn_trailing.begin(), drawn_trailing.end(), "Miscellaneous Options"));
	// From Off, right gives On and left gives Off; select then flips the value each time, to On
	// and back to Off.
	EXPECT_EQ((std::vector<std::string>{ "On", "Off", "On", "Off" }), subtexts);
	// Each change may rebuild the rows, and the selection must stay on the changed row for the
	// next key to act on it.
	EXPECT_EQ((std::vector<std::string>(4, "Cheats")), selected);
	// Every change is stored at the command-line priority, switching back to Off included.
	EXPECT_EQ((std::vector<int>(4, OPTION_PRIORITY_CMDLINE)), priorities);
}

TEST(OptionSubmenus, headings_numbers_and_strings)
{
	ui_run run("uitest");
	std::vector<row_seen> advanced_first;
	// Starts true so that the check below fails if the step that reads it never runs.
	bool heading_selectable = true;
	std::vector<std::string> speeds, deadzones;
	run_submenu(run, ui::submenu::advanced_options, {
		[&] (ui_run &, running_machine &machine) {
			const ui::menu &m = *stack_top(machine);
			advanced_first = rows_of(m);
			// Only the first three rows are compared: a heading, a boolean and a number.
			advanced_first.resize(3);
			heading_selectable = ui::menu::is_selectable(m.items().front());
		},
		press("Speed", IPT_UI_RIGHT),
		[&] (ui_run &, running_machine &machine) { speeds.push_back(machine.options().value("speed")); },
		press("Speed", IPT_UI_LEFT),
		[&] (ui_run &, running_machine &machine) { speeds.push_back(machine.options().value("speed")); },
		press("Joystick deadzone", IPT_UI_RIGHT),
		[&] (ui_run &, running_machine &machine) { deadzones.push_back(machine.options().value("joystick_deadzone")); },
		press("Joystick deadzone", IPT_UI_LEFT),
		press("Joystick deadzone", IPT_UI_LEFT),
		[&] (ui_run &, running_machine &machine) { deadzones.push_back(machine.options().value("joystick_deadzone")); },
	});
	// The table opens with two headings. The first, "Advanced Options", is the title, so the list
	// starts with the second, which is a disabled row without arrows.
	EXPECT_EQ((std::vector<row_seen>{ { "Performance Options", "", ui::menu::FLAG_HEADING | ui::menu::FLAG_DISABLED, false },
			{ "Auto frame skip", "Off", R, false }, { "Frame skip", "0", R, false } }), advanced_first);
	EXPECT_FALSE(heading_selectable);
	// One step is 0.01, and the step back gives "1" and not "1.00", so trailing zeros are dropped
	// from the stored text.
	EXPECT_EQ((std::vector<std::string>{ "1.01", "1" }), speeds);
	// Values are noted after one step right and again after two steps left: 0.31, then 0.30, which
	// isn't recorded, then 0.29. The starting value is therefore 0.3.
	EXPECT_EQ((std::vector<std::string>{ "0.31", "0.29" }), deadzones);
}

TEST(OptionSubmenus, a_device_assignment_steps_through_its_listed_values)
{
	ui_run run("uitest");
	// Set explicitly so that the walk starts at the first listed value whatever the option's
	// default is.
	run.options().set_value("lightgun_device", "none", OPTION_PRIORITY_CMDLINE);
	std::vector<std::string> seen;
	const auto note = [&] (ui_run &, running_machine &machine) {
		const ui::menu_item *const item = row_named(*stack_top(machine), "Lightgun Device Assignment");
		// Joins the value and its arrows into one text, so "keyboard L R" means that a step either
		// way is possible.
		seen.push_back(item->subtext + ((item->flags & L) ? " L" : "") + ((item->flags & R) ? " R" : ""));
	};
	std::vector<submenu_step> steps = { note };
	// Four steps right lead through keyboard, mouse and lightgun to joystick, the last value in
	// the list.
	for (int i = 0; i < 4; ++i)
	{
		steps.push_back(press("Lightgun Device Assignment", IPT_UI_RIGHT));
		steps.push_back(note);
	}
	// no further right arrow, so no further step
	steps.push_back(press("Lightgun Device Assignment", IPT_UI_RIGHT));
	steps.push_back(note);
	run_submenu(run, ui::submenu::control_options, steps);
	// The first value has no left arrow and the last has no right one. The repeated last entry
	// shows that the list doesn't wrap round.
	EXPECT_EQ((std::vector<std::string>{ "none R", "keyboard L R", "mouse L R", "lightgun L R", "joystick L", "joystick L" }), seen);
}

TEST(OptionSubmenus, rows_of_options_without_range_and_rows_it_cannot_edit)
{
	ui_run run("uitest");
	// These entries are given no minimum or maximum, so the arrows and steps must come from the
	// value and its default alone.
	run.options().add_entry({ "test_int" }, "an integer without range", core_options::option_type::INTEGER, "5");
	// 2147483647 is the largest 32-bit signed integer, so there is no higher value to step to.
	run.options().add_entry({ "test_extreme" }, "an integer at the top", core_options::option_type::INTEGER, "2147483647");
	run.options().add_entry({ "test_float" }, "a float without range", core_options::option_type::FLOAT, "0");
	run.options().add_entry({ "test_string" }, "a string of no list", core_options::option_type::STRING, "abc");
	std::vector<ui::submenu::option> table(8);
	// Besides the four editable kinds there is a key that no option has, a kind given by number
	// that the editor doesn't know, and a command row without a key.
	const struct { kind type; const char *label; const char *key; } rows[] = {
		{ kind::HEAD, "Test Options", nullptr }, { kind::EMU, "Int", "test_int" }, { kind::EMU, "Extreme", "test_extreme" },
		{ kind::EMU, "Float", "test_float" }, { kind::EMU, "String", "test_string" }, { kind::EMU, "Missing", "no_such_option" },
		{ kind(2), "Kind two", nullptr }, { kind::CMD, "Command", nullptr } };
	for (std::size_t i = 0; i < table.size(); ++i)
	{
		table[i].type = rows[i].type;
		table[i].description = rows[i].label;
		table[i].name = rows[i].key;
	}
	std::vector<row_seen> first;
	// The error text is kept in two parts, what populating wrote and what came afterwards, so each
	// message is tied to its cause.
	std::string populate_log, command_log;
	std::vector<std::string> after;
	// Set up before the run, so that it also catches what the submenu writes while it is first
	// populated.
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	run_submenu(run, table, {
		[&] (ui_run &, running_machine &machine) {
			first = rows_of(*stack_top(machine));
			populate_log = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
		},
		press("Command", IPT_UI_SELECT),
		press("Float", IPT_UI_RIGHT),
		press("Int", IPT_UI_LEFT),
		[&] (ui_run &, running_machine &machine) {
			// The captured text keeps growing, so cutting off the length seen earlier leaves only
			// what the key presses added.
			command_log = capture.text(OSD_OUTPUT_CHANNEL_ERROR).substr(populate_log.size());
			after = { machine.options().value("test_float"), machine.options().value("test_int") };
		},
	});
	// The missing key and the unknown kind give no row. 5 can step both ways, the largest integer
	// only down and the float at 0 only up, while the string without a list has no arrows.
	EXPECT_EQ((std::vector<row_seen>{ { "Int", "5", L | R, false }, { "Extreme", "2147483647", L, false },
			{ "Float", "0", R, false }, { "String", "abc", 0, false }, { "Command", "", 0, false }, { "", "", 0, true },
			{ "Return to Machine", "", 0, false } }), first);
	// Reported while the rows are built, before any key is pressed, and it names the row by its
	// label.
	EXPECT_NE(std::string::npos, populate_log.find("Unknown option type: Kind two\n")) << populate_log;
	// Written only once the command row is selected: the row is listed, but this menu has no
	// action for it.
	EXPECT_NE(std::string::npos, command_log.find("Unhandled option: Command\n")) << command_log;
	// without a range the step comes from the default's text: one digit
	EXPECT_EQ((std::vector<std::string>{ "0.1", "4" }), after);
}

} // namespace submenu_checks
} // anonymous namespace
