// The simple system chooser over uitest and the ZN systems: which "rompath"
// entries it lists, how many, in which colour, the search text and when the
// random pick is drawn again, the boxes above and below, a failed audit, and
// over the empty system with "-ui simple", the launch and the exit.
#include "step_run.h"
#include "ui_fixture.h"

#include "ui/machinfo.h"
#include "ui/menu.h"
#include "ui/simpleopt.h"
#include "ui/simplesel.h"
#include "ui/ui.h"

#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "osdoptions.h"
#include "input/inputtype.h"
#include "machine/machine.h"
#include "render/render.h"
#include "input/uiinput.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace simplesel_checks {

using ui::simple_menu_select_game;
using ui_test::run_step;
using ui_test::stack_top;
using ui_test::ui_run;

// An item cut down to what the listing checks compare: its text, and the flags that carry its
// colour, such as FLAG_INVERT for a clone.
struct shown_item
{
	std::string text;
	u32 flags;
	// Text and flags must both match. The vector comparison and the search for the separator rest
	// on this operator.
	bool operator==(const shown_item &) const = default;
};

// without the framework's closing row
std::vector<shown_item> shown(const ui::menu &m)
{
	std::vector<shown_item> items;
	// The closing row is recognised by its address, not its text. With an empty list the body
	// never runs, so back() is not called on it.
	for (const ui::menu_item &item : m.items())
		if (&item != &m.items().back())
			items.push_back({ (item.type == ui::menu_item_type::SEPARATOR) ? "---" : item.text, item.flags });
	return items;
}

// Keeps just the rows of systems. The closing row is walked too, unlike in shown, so it is the
// test for a null ref that must drop it, as it does the message shown when nothing is found.
std::vector<std::string> names(const ui::menu &m)
{
	std::vector<std::string> result;
	for (const ui::menu_item &item : m.items())
		if (item.ref && (item.type != ui::menu_item_type::SEPARATOR) && std::strcmp(item.text.c_str(), "Configure Options"))
			result.push_back(item.text);
	return result;
}

// The whole row has to match. Use has_row_containing where the text is only part of a drawn row.
bool has_row(const std::vector<std::string> &rows, const std::string &text)
{
	return std::find(rows.begin(), rows.end(), text) != rows.end();
}

bool has_row_containing(const std::vector<std::string> &rows, const std::string &text)
{
	return std::any_of(rows.begin(), rows.end(), [&text] (const std::string &row) { return row.find(text) != std::string::npos; });
}

std::vector<std::string> drawn(ui_run &run, running_machine &machine)
{
	return ui_test::text_rows(machine.render().ui_container(), *run.ui().get_font());
}

// the quit menu as the special main menu and the chooser over it, as the
// empty system's start shows them
void push_chooser(ui_run &run, running_machine &machine)
{
	for (ioport_type type : { IPT_UI_SELECT, IPT_UI_CANCEL, IPT_UI_UP, IPT_UI_DOWN })
		run.key_of(type);
	run.ui().show_menu();
	render_container &container = machine.render().ui_container();
	// The flag is set while this function still owns the menu, since the push moves it away and
	// leaves quit null. The chooser is pushed last, so it is the one on top.
	auto quit = std::make_unique<ui::menu_quit_game>(run.ui(), container);
	quit->set_special_main_menu(true);
	ui::menu::stack_push(std::move(quit));
	ui::menu::stack_push<simple_menu_select_game>(run.ui(), container, nullptr);
}

// The menu takes one character a frame, so a test waits typed_wait(text)
// steps before the next input.
void type(ui_run &run, running_machine &machine, const std::string &text)
{
	// The step through u8 keeps a character above 127 from being sign-extended: 0xE9 stays 0xE9
	// and does not become 0xFFFFFFE9 where char is signed.
	for (char c : text)
		machine.ui_input().push_char_event(run.host().window(), char32_t(u8(c)));
}

std::vector<run_step> typed_wait(const std::string &text)
{
	// The empty steps only let frames pass. The count reckons with two frames a step: "doapp" has
	// five characters and gets 5 / 2 + 1 = 3 steps, which is six frames.
	return std::vector<run_step>((text.size() / 2) + 1, [] (running_machine &) { });
}

// the steps in order, the lists one after the other
std::vector<run_step> joined(std::initializer_list<std::vector<run_step> > lists)
{
	std::vector<run_step> all;
	for (const std::vector<run_step> &list : lists)
		all.insert(all.end(), list.begin(), list.end());
	return all;
}

// folders of the named sets, each made as a folder or an empty archive
std::string make_rompath(ui_run &run, const std::vector<std::vector<std::string> > &folders)
{
	// A name with a dot becomes an empty file and one without becomes a folder. The lists {
	// "DOAPP.zip", "readme.txt" } and { "doapp" } give roms0 with two files and roms1 with one
	// folder, and the result is both paths joined by a semicolon.
	std::string path;
	for (std::size_t i = 0; i < folders.size(); ++i)
	{
		const std::filesystem::path folder = run.folder() / ("roms" + std::to_string(i));
		// Made before its entries, so an empty list still leaves a real folder on the path.
		std::filesystem::create_directories(folder);
		for (const std::string &entry : folders[i])
		{
			if (entry.find('.') == std::string::npos)
				std::filesystem::create_directories(folder / entry);
			else
				run.folder().write("roms" + std::to_string(i) + "/" + entry, "");
		}
		path += (path.empty() ? "" : ";") + folder.string();
	}
	return path;
}

// the first systems of the driver list that are not the empty one
std::vector<std::string> some_systems(std::size_t count)
{
	// The result is shorter than count when the driver list runs out, so a caller that needs the
	// full number has to check the size.
	std::vector<std::string> result;
	for (std::size_t i = 0; (i < driver_list::total()) && (result.size() < count); ++i)
		if (std::strcmp(driver_list::driver(i).name, "___empty"))
			result.push_back(driver_list::driver(i).name);
	return result;
}

// One rompath and what the chooser should make of it. A most of 0 marks the case in which no
// system is found and the message stands alone. The expected items are written in order of their
// text, because the test sorts the listed ones before comparing.
struct listing_case
{
	const char *name;
	std::vector<std::vector<std::string> > folders;
	std::size_t most;                  // items listed at most
	std::vector<shown_item> expected;  // the systems' items in any order, empty for none checked
};

TEST(SimpleChooser, ListsEachSetOnceAndAtMostFifteen)
{
	const std::vector<std::string> twenty = some_systems(20);
	ASSERT_EQ(20U, twenty.size());
	// The first case offers one system twice, in two folders and in different case, beside a file
	// that names no system, and expects a single row. The second mixes a folder with two archive
	// types. The third has more sets than the list holds. In the last the names only begin like
	// those of real systems.
	const std::vector<listing_case> cases = {
		{ "archive and folder", { { "DOAPP.zip", "readme.txt" }, { "doapp" } }, 1, { { "doapp", 0 } } },
		{ "mixed case, a clone of an ordinary parent", { { "DoApp", "ts2a.7z", "UITEST.ZIP" } }, 3,
				{ { "doapp", 0 }, { "ts2a", ui::menu::FLAG_INVERT }, { "uitest", 0 } } },
		{ "twenty sets", { twenty }, 15, { } },
		{ "a long name is cut", { { "uitest" + std::string(55, 'x'), "doappxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx" } }, 0, { } },
	};
	for (const listing_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		ui_run run("uitest");
		run.options().set_value(OPTION_MEDIAPATH, make_rompath(run, c.folders), OPTION_PRIORITY_CMDLINE);
		std::vector<shown_item> items;
		std::vector<std::string> search_first;
		ui_test::run_steps(run, joined({ {
			[&] (running_machine &machine) { push_chooser(run, machine); },
			[&] (running_machine &machine) {
				items = shown(*stack_top(machine));
				type(run, machine, "doapp");
			} }, typed_wait("doapp"), {
			[&] (running_machine &machine) { search_first = names(*stack_top(machine)); },
		} }));
		// The systems end at the first separator. Were there none, find would return the end and
		// every item would count as a system.
		std::vector<shown_item> systems(items.begin(), std::find(items.begin(), items.end(), shown_item{ "---", 0 }));
		if (!c.most)
		{
			// nothing found: the red box alone
			ASSERT_EQ(1U, items.size());
			EXPECT_EQ(ui::menu::FLAG_MULTILINE | ui::menu::FLAG_RED_BOX, items[0].flags);
			continue;
		}
		EXPECT_LE(systems.size(), c.most);
		// The first folder's entry count is capped by most: 1 of 2 for the archive with the text
		// file, 3 of 3 for the mixed case, 15 of 20 for the twenty sets.
		EXPECT_EQ(std::min(c.most, c.folders[0].size()), systems.size());
		if (!c.expected.empty())
		{
			// The order in which the systems are listed is not part of the check, so they are
			// sorted by text first.
			std::sort(systems.begin(), systems.end(), [] (const shown_item &a, const shown_item &b) { return a.text < b.text; });
			EXPECT_EQ(c.expected, systems);
			ASSERT_FALSE(search_first.empty());
			// Checked only in the cases with expected items, as these surely have doapp on the
			// path. A typed name must bring its own system to the first row.
			EXPECT_EQ("doapp", search_first[0]);
		}
		// the special main menu below gives the options row after a separator
		ASSERT_GE(items.size(), 2U);
		EXPECT_EQ("---", items[items.size() - 2].text);
		EXPECT_EQ("Configure Options", items.back().text);
	}
}

TEST(SimpleChooser, NothingFoundNamesTheConfiguration)
{
	ui_run run("uitest");
	run.options().set_value(OPTION_MEDIAPATH, make_rompath(run, { { } }), OPTION_PRIORITY_CMDLINE);
	// The items are copied, because the menu belongs to the run and is gone by the time they are
	// checked.
	std::vector<ui::menu_item> items;
	ui_test::run_steps(run, {
		[&] (running_machine &machine) { push_chooser(run, machine); },
		[&] (running_machine &machine) { items = stack_top(machine)->items(); },
	});
	// Only the message and the closing row: the options row is not offered here, even though the
	// special main menu lies below.
	ASSERT_EQ(2U, items.size());
	EXPECT_EQ("Exit", items[1].text);
	EXPECT_EQ(
			"No machines found. Please check the rompath specified in the vexo.ini file.\n\n"
			"If this is your first time using VEXO, please see the config.txt file in the docs directory for information on configuring VEXO.",
			items[0].text);
	EXPECT_EQ(nullptr, items[0].ref);
}

TEST(SimpleChooser, RandomPickRedrawnOnlyWhenTheTextEmpties)
{
	ui_run run("uitest");
	// Twenty sets against fifteen rows leave the pick something to vary. One is replaced by doapp,
	// so that the name typed later is on the path.
	std::vector<std::string> sets = some_systems(20);
	sets[0] = "doapp";
	run.options().set_value(OPTION_MEDIAPATH, make_rompath(run, { sets }), OPTION_PRIORITY_CMDLINE);
	std::vector<std::string> first, after_control, after_options, after_backspace, after_cancel;
	std::vector<std::string> drawn_typed, drawn_backspace, drawn_cancel, drawn_none, drawn_doapp;
	bool options_opened = false, open_after_cancel = false, still_open_at_empty = false;
	const auto pick = [&] (std::vector<std::string> &into) {
		// Reads the listed names first and then moves the run on by a second, so two readings
		// never share the same time. The target is captured by reference and must outlive the
		// steps.
		return [&run, &into] (running_machine &machine) {
			into = names(*stack_top(machine));
			run.advance_seconds(1.0);
		};
	};
	const auto wait = [] (running_machine &) { };
	ui_test::run_steps(run, joined({ {
		[&] (running_machine &machine) { push_chooser(run, machine); },
		pick(first),
		[&] (running_machine &machine) { machine.ui_input().push_char_event(run.host().window(), char32_t(1)); },
		wait,
		pick(after_control),
		[&] (running_machine &machine) {
			ui::menu &top = *stack_top(machine);
			// The options row is the last but one. With fifteen systems, the separator, the
			// options row and the closing row there are 18 items, and the index is 16.
			top.set_selected_index(int(top.items().size() - 2));
			run.tap(IPT_UI_SELECT);
		},
		[&] (running_machine &machine) {
			options_opened = dynamic_cast<ui::menu_simple_game_options *>(stack_top(machine)) != nullptr;
			run.tap(IPT_UI_CANCEL);
		},
		wait,
		pick(after_options),
		[&] (running_machine &machine) { type(run, machine, "d"); },
		wait,
		[&] (running_machine &machine) {
			// The box is read before the backspace is sent. The character is taken in a later
			// frame, so the drawn text still shows the "d".
			drawn_typed = drawn(run, machine);
			machine.ui_input().push_char_event(run.host().window(), char32_t(8));
		},
		wait,
		[&] (running_machine &machine) { drawn_backspace = drawn(run, machine); },
		pick(after_backspace),
		[&] (running_machine &machine) { type(run, machine, "x"); },
		wait,
		[&] (running_machine &) { run.tap(IPT_UI_CANCEL); },
		wait,
		[&] (running_machine &machine) {
			// The text was "x" when cancel was tapped, so that cancel is used up by clearing it
			// and the chooser has to stay on top.
			open_after_cancel = dynamic_cast<simple_menu_select_game *>(stack_top(machine)) != nullptr;
			drawn_cancel = drawn(run, machine);
		},
		pick(after_cancel),
		// the options row selected: no system below
		[&] (running_machine &machine) {
			ui::menu &top = *stack_top(machine);
			top.set_selected_index(int(top.items().size() - 2));
		},
		wait,
		[&] (running_machine &machine) {
			drawn_none = drawn(run, machine);
			type(run, machine, "doapp");
		} }, typed_wait("doapp"), {
		[&] (running_machine &machine) {
			// The doapp box is read before the deletions. One character 127 and four of character
			// 8 then remove the five letters. If either kind failed to delete, text would remain,
			// the next cancel would merely clear it, and the chooser would still be open.
			drawn_doapp = drawn(run, machine);
			machine.ui_input().push_char_event(run.host().window(), char32_t(127));
			for (int i = 0; i < 4; ++i)
				machine.ui_input().push_char_event(run.host().window(), char32_t(8));
		} }, typed_wait("doapp"), {
		[&] (running_machine &) { run.tap(IPT_UI_CANCEL); },
		wait,
		// the quit menu below ends the run at once
		[&] (running_machine &machine) { still_open_at_empty = dynamic_cast<simple_menu_select_game *>(stack_top(machine)) != nullptr; },
	} }));

	ASSERT_EQ(15U, first.size());
	EXPECT_EQ(first, after_control) << "a control character changes nothing";
	EXPECT_TRUE(options_opened);
	EXPECT_EQ(first, after_options) << "the options menu's reset keeps the pick";
	EXPECT_TRUE(has_row(drawn_typed, "Type name or select: d_"));
	EXPECT_NE(first, after_backspace) << "deleting the last character picks again";
	EXPECT_TRUE(has_row(drawn_backspace, "Type name or select: (random)"));
	EXPECT_TRUE(open_after_cancel);
	EXPECT_NE(after_backspace, after_cancel) << "cancel clearing the text picks again";
	EXPECT_TRUE(has_row(drawn_cancel, "Type name or select: (random)"));

	// The drawn rows are joined for the failure messages alone.
	std::string none_rows;
	for (const std::string &row : drawn_none)
		none_rows += row + '\n';
	EXPECT_TRUE(has_row(drawn_none, "VEXO 0.221 (vexo0221-dirty)")) << none_rows;
	EXPECT_TRUE(has_row(drawn_none, "Copyright the Vexo developers"));
	EXPECT_TRUE(has_row(drawn_none, "Vexo is free software"));
	EXPECT_TRUE(has_row(drawn_none, "Please respect the rights of the owners of the emulated systems' software")) << none_rows;

	EXPECT_TRUE(has_row(drawn_doapp, "Driver: zn"));
	EXPECT_TRUE(has_row_containing(drawn_doapp, "Overall: "));
	EXPECT_FALSE(still_open_at_empty) << "cancel with an empty text closes the chooser";
	// The run must end by itself through the quit menu, well before the steps could have taken
	// this many frames.
	EXPECT_LT(run.host().frames(), 100) << "and the quit menu ends the run";
}

// A system's files at the sizes the program lists, as sparse files of
// zeros in a folder of the set's name, all but the one named
void write_set_without(ui_run &run, const std::string &system, const std::string &left_out)
{
	// The file list comes from the program itself, run inside the test's own folder, so names and
	// sizes agree with the drivers it was built with.
	std::istringstream listing(vexo_test::run_command("cd " + vexo_test::quote(run.folder().path()) + " && " VEXO_PROGRAM " -listroms " + system));
	const std::filesystem::path folder = run.folder() / ("sets/" + system);
	std::filesystem::create_directories(folder);
	std::string line;
	std::getline(listing, line);
	// The heading is checked, so an error message in place of a listing stops here. The line after
	// it is read and dropped.
	ASSERT_EQ("ROMs required for driver \"" + system + "\".", line);
	std::getline(listing, line);
	std::size_t written = 0;
	for (std::string name, size; std::getline(listing, line); )
	{
		std::istringstream fields(line);
		// Lines with fewer than two words are skipped, blank ones among them. In the others the
		// second word must be a number, as stoull throws on anything else.
		if (!(fields >> name >> size) || (name == left_out))
			continue;
		std::filesystem::path file = folder / name;
		std::ofstream(file).close();
		// resize_file works on an existing file only, which is why the file is created and closed
		// first.
		std::filesystem::resize_file(file, std::stoull(size));
		++written;
	}
	// With nothing written, the set would be an empty folder and only repeat the other case.
	ASSERT_GT(written, 0U);
}

TEST(SimpleChooser, FailedAuditShowsTheErrorUntilAnyInput)
{
	// an empty folder, and a set lacking the sound program alone
	const struct { const char *system; const char *left_out; } cases[] = { { "ts2a", nullptr }, { "ts2", "dl-1425.bin" } };
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.system);
		ui_run run("uitest");
		if (c.left_out)
		{
			write_set_without(run, c.system, c.left_out);
			// The path names the parent folder, since the set itself lies in sets/ts2.
			run.options().set_value(OPTION_MEDIAPATH, run.folder() / "sets", OPTION_PRIORITY_CMDLINE);
		}
		else
			run.options().set_value(OPTION_MEDIAPATH, make_rompath(run, { { c.system, "uitest" } }), OPTION_PRIORITY_CMDLINE);
		std::vector<std::string> with_error, still_shown, after_input;
		std::string selected_with_error;
		bool still_open = false;
		ui_test::run_steps(run, joined({ {
			[&] (running_machine &machine) { push_chooser(run, machine); },
			[&] (running_machine &machine) { type(run, machine, c.system); } }, typed_wait(c.system), {
			[&] (running_machine &) { run.tap(IPT_UI_SELECT); },
			[&] (running_machine &) { },
			[&] (running_machine &machine) {
				with_error = drawn(run, machine);
				selected_with_error = ui_test::selected_text(*stack_top(machine));
			},
			[&] (running_machine &machine) {
				// The error is read a second time with no input in between, which shows that it
				// does not go away by itself. Only then is a key tapped, and one other than
				// select, to show that it need not be that one.
				still_shown = drawn(run, machine);
				run.tap(IPT_UI_DOWN);
			},
			[&] (running_machine &) { },
			[&] (running_machine &machine) {
				after_input = drawn(run, machine);
				still_open = dynamic_cast<simple_menu_select_game *>(stack_top(machine)) != nullptr;
			},
		} }));
		for (const std::vector<std::string> *rows : { &with_error, &still_shown })
		{
			EXPECT_TRUE(has_row_containing(*rows, "Press any key to continue."));
			EXPECT_TRUE(has_row_containing(*rows, "The selected game is missing one or more required ROM or CHD images."));
		}
		// The error is drawn over the chooser, which stays on top of the stack with the typed
		// system still selected.
		EXPECT_EQ(c.system, selected_with_error);
		EXPECT_FALSE(has_row_containing(after_input, "Press any key to continue."));
		EXPECT_TRUE(still_open);
	}
}

TEST(SimpleChooser, OverTheEmptySystemLaunchesAndQuits)
{
	// a chosen system starts next
	{
		// An empty system name starts the run in "___empty", where "-ui simple" brings up the
		// chooser without push_chooser.
		ui_run run("");
		run.options().set_value(OPTION_UI, "simple", OPTION_PRIORITY_CMDLINE);
		run.options().set_value(OPTION_MEDIAPATH, make_rompath(run, { { "uitest", "doapp.zip" } }), OPTION_PRIORITY_CMDLINE);
		std::vector<std::string> machines;
		int typed_at = -1;
		// A callback for every frame is used here because the launch replaces the machine, and the
		// checks have to carry on into the next one.
		const int result = run.run([&] (running_machine &machine, int frame) {
			// A name is added only when it differs from the last, so many frames in one machine
			// give one entry.
			if (machines.empty() || (machines.back() != machine.system().name))
				machines.push_back(machine.system().name);
			// leaving the launched system would bring the chooser back
			if (machines.size() > 1)
			{
				machine.schedule_exit();
				return;
			}
			if (typed_at < 0)
			{
				if (dynamic_cast<simple_menu_select_game *>(stack_top(machine)))
				{
					run.key_of(IPT_UI_SELECT);
					type(run, machine, "uitest");
					// The select follows eight frames later. The six characters of "uitest" take
					// six frames, so the search is complete by then.
					typed_at = frame;
				}
			}
			else if (frame == typed_at + 8)
				run.tap(IPT_UI_SELECT);
			// A stop for a launch that never comes: the run still ends, and the count of machines
			// below then fails the test.
			if (frame > 200)
				machine.schedule_exit();
		});
		EXPECT_EQ(0, result);
		ASSERT_GE(machines.size(), 2U);
		// Only the first two machines count, as more may follow once the launched system has been
		// left. The size check above keeps begin() + 2 in range.
		EXPECT_EQ((std::vector<std::string>{ "___empty", "uitest" }), std::vector<std::string>(machines.begin(), machines.begin() + 2));
	}
	// cancel at the empty text leaves the quit menu, which ends the run
	{
		ui_run run("");
		run.options().set_value(OPTION_UI, "simple", OPTION_PRIORITY_CMDLINE);
		run.options().set_value(OPTION_MEDIAPATH, make_rompath(run, { { "uitest" } }), OPTION_PRIORITY_CMDLINE);
		int chooser_at = -1;
		int frames = 0;
		const int result = run.run([&] (running_machine &machine, int frame) {
			// Holds the last frame seen, which tells after the run how it ended.
			frames = frame;
			if ((chooser_at < 0) && dynamic_cast<simple_menu_select_game *>(stack_top(machine)))
			{
				// Set once, so the cancel is tapped in just one frame, four frames after the
				// chooser was first seen. No text was typed, so this one cancel has to be enough.
				chooser_at = frame;
				run.key_of(IPT_UI_CANCEL);
			}
			else if ((chooser_at >= 0) && (frame == chooser_at + 4))
				run.tap(IPT_UI_CANCEL);
			if (frame > 200)
				machine.schedule_exit();
		});
		EXPECT_GE(chooser_at, 0);
		EXPECT_EQ(0, result);
		// The stop above acts at frame 201 at the earliest, so a lower number proves that the quit
		// menu ended the run.
		EXPECT_LT(frames, 200);
	}
}

} // namespace simplesel_checks
} // anonymous namespace
