// The folder setup menus over uitest: the list of folder kinds and what
// leaving it does, a kind's folders with adding and removing, and the folder
// browser walking a tree made with mkdir -p (paths checked with realpath,
// listings with ls), adding to and replacing an option with TAB, and its
// search by typed text.
#include "in_folder.h"
#include "menu_steps.h"

#include "ui/dirmenu.h"
#include "ui/moptions.h"
#include "ui/selmenu.h"

#include "input/uiinput.h"
#include "machine/emuopts.h"
#include "osdoptions.h"

#include "corestr.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ui_test::row_index;
using ui_test::marked_row_texts;
using ui_test::run_menu_steps;
using ui_test::run_menu_steps_over;
using ui_test::in_folder;
using ui_test::ui_run;
using vexo_test::quote;
using vexo_test::run_command;

// Positions of folder kinds in the setup list, passed to the menus as the kind argument. They
// follow the order of the names in KindsAndLeaving (ROMs is 0, DATs is 5), so a kind inserted
// before one of these shifts its number.
constexpr int ROMS = 0, UI_PATH = 2, LANGUAGE = 3, DATS = 5;

// Moves the selection by row text, so the steps don't depend on row numbers.
void select_row(ui::menu &top, const std::string &text)
{
	// A missing text gives a negative index. The ASSERT then leaves just this helper, not the
	// calling step, so the step still taps its key on whatever row was selected before.
	const int index = row_index(top, text);
	ASSERT_GE(index, 0) << text;
	top.set_selected_index(index);
}

std::string selected_text(const ui::menu &m)
{
	// The selection can lie outside the rows, for instance in an empty menu; that reads as an
	// empty string instead of indexing past the end.
	const int selected = m.selected_index();
	return ((selected >= 0) && (std::size_t(selected) < m.items().size())) ? m.items()[selected].text : std::string();
}

// Queues the character as if typed in the host window. The menu handles it later, so the steps
// look at the result in the step after the one that types.
void type(ui::menu &top, ui_run &run, char32_t ch) { top.machine().ui_input().push_char_event(run.host().window(), ch); }

std::string realpath_of(const std::string &path)
{
	// realpath ends its output with a newline, which has to go before the result can equal a
	// menu's path. Links are resolved too, as the run's folder may be reached through one.
	std::string result = run_command("realpath " + quote(path));
	if (!result.empty() && (result.back() == '\n'))
		result.pop_back();
	return result;
}

// the folders of a directory in the order the system lists them, "." left out
std::vector<std::string> listed_folders(const std::string &path)
{
	std::vector<std::string> folders;
	// With -f ls does not sort, which gives the directory's own order, and -a keeps "..", which
	// the browser lists as a folder too. The output is split by lines, so a folder name must not
	// hold a newline.
	std::istringstream lines(run_command("ls -fa " + quote(path)));
	for (std::string name; std::getline(lines, name); )
		if ((name != ".") && std::filesystem::is_directory(std::filesystem::path(path) / name))
			folders.push_back(name);
	return folders;
}

// the browser's rows after the volume as name=subtext, separators and the
// closing row left out
std::vector<std::string> browser_folders(const ui::menu &top)
{
	// Returns the bare names, ".." included, so that the result compares directly with
	// listed_folders.
	std::vector<std::string> rows;
	for (const ui::menu_item &item : top.items())
		if (item.ref && (item.subtext == "[DIR]"))
			rows.push_back(item.text);
	return rows;
}

// Opens the folders of one kind directly, without going through the setup list.
void push_folders_of(vexo_ui_manager &mui, render_container &container, int kind)
{
	ui::menu::stack_push<ui::menu_display_actual>(mui, container, kind);
}

// Goes from the setup list into DATs and back, then leaves the list, looking for ui.ini on both
// sides of that last step.
TEST(FolderSetup, KindsAndLeaving)
{
	ui_run run("uitest");
	const std::filesystem::path ui_ini = std::filesystem::path(run.folder().path()) / "ui.ini";
	std::vector<std::string> rows;
	std::vector<std::uintptr_t> refs;
	std::vector<std::string> drawn;
	std::string opened_heading;
	bool ini_before = true, ini_after = false;
	// A global that outlives the run: cleared here so that a true value afterwards comes from this
	// menu, and cleared again at the end for the tests that follow.
	ui_globals::reset = false;
	ASSERT_TRUE(run_menu_steps<ui::menu_directory>(run, {
		[&] (ui::menu &top) {
			rows = marked_row_texts(top);
			for (const ui::menu_item &item : top.items())
				refs.push_back(reinterpret_cast<std::uintptr_t>(item.ref));
			drawn = ui_test::text_rows(top.machine().render().ui_container(), *run.ui().get_font());
			// With the file gone, its presence later proves a write. Coming back from the DATs
			// folders must not create it, leaving the list must.
			std::filesystem::remove(ui_ini);
			// the row's position is the kind
			select_row(top, "DATs");
			run.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) {
			// If the tap opened some other menu the cast gives null, and the marker text makes the
			// comparison below fail readably.
			const auto *const folders = dynamic_cast<ui::menu_display_actual *>(&top);
			opened_heading = folders ? selected_text(top) : std::string("<not opened>");
			run.tap(IPT_UI_CANCEL);
		},
		[&] (ui::menu &) { ini_before = std::filesystem::exists(ui_ini); run.tap(IPT_UI_CANCEL); },
		[&] (ui::menu &) { ini_after = std::filesystem::exists(ui_ini); },
	}));

	const std::vector<std::string> names = { "ROMs", "Software Media", "UI", "Language", "Samples", "DATs", "INIs",
			"Category INIs", "Icons", "Cheats", "Snapshots", "Cabinets", "Flyers", "Titles", "Ends", "PCBs", "Marquees",
			"Controls Panels", "Crosshairs", "Artworks", "Bosses", "Artworks Preview", "Select", "GameOver", "HowTo", "Logos",
			"Scores", "Versus", "Covers" };
	std::vector<std::string> expected = names;
	expected.insert(expected.end(), { "---", "Return to Previous Menu" });
	EXPECT_EQ(expected, rows);
	// add kinds carry 1, change kinds 2
	ASSERT_EQ(expected.size(), refs.size());
	// Software Media, UI, Language and Category INIs hold a single folder that is changed; the
	// other kinds hold a list that is added to. The two rows after the names are not checked here.
	for (std::size_t i = 0; i < names.size(); ++i)
		EXPECT_EQ(((i == 1) || (i == 2) || (i == 3) || (i == 7)) ? 2U : 1U, refs[i]) << names[i];
	EXPECT_NE(drawn.end(), std::find(drawn.begin(), drawn.end(), "Folders Setup"));
	// DATs is an add kind, so its first row, selected on opening, reads "Add Folder" and not
	// "Change Folder".
	EXPECT_EQ("Add Folder", opened_heading);

	// leaving without a change still rewrites ui.ini and asks for a restart
	EXPECT_FALSE(ini_before);
	EXPECT_TRUE(ini_after);
	EXPECT_TRUE(ui_globals::reset);
	ui_globals::reset = false;
}

TEST(FolderSetup, SplittingAndJoining)
{
	// An empty value still gives one empty folder, and a leading separator gives an empty first
	// one. A trailing separator adds none, so "roms;extra;" splits into two folders and joins back
	// without its last semicolon.
	const struct { const char *value; std::vector<std::string> folders; const char *joined; } cases[] = {
		{ "", { "" }, "" },
		{ "roms", { "roms" }, "roms" },
		{ "roms;extra", { "roms", "extra" }, "roms;extra" },
		{ "roms;extra;", { "roms", "extra" }, "roms;extra" },
		{ ";roms", { "", "roms" }, ";roms" },
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(c.folders, ui::split_folders(c.value)) << c.value;
		EXPECT_EQ(c.joined, ui::join_folders(ui::split_folders(c.value))) << c.value;
	}
}

TEST(FolderSetup, CurrentFoldersAndRemoving)
{
	ui_run run("uitest");
	// Two folders, because the "Remove Folder" row is there only while more than one is left.
	run.options().set_value(OPTION_MEDIAPATH, "roms;extra", OPTION_PRIORITY_CMDLINE);
	std::vector<std::string> before, folders_before, remove_rows, after, folders_after, drawn;
	std::string rompath_after;
	ASSERT_TRUE(run_menu_steps_over(run, [] (vexo_ui_manager &mui, render_container &container) { push_folders_of(mui, container, ROMS); }, {
		[&] (ui::menu &top) {
			before = marked_row_texts(top);
			// The cast is unchecked and relies on the step order: in this step and the last one
			// the top menu has to be the kind's folder menu.
			folders_before = static_cast<ui::menu_display_actual &>(top).folders();
			drawn = ui_test::text_rows(top.machine().render().ui_container(), *run.ui().get_font());
			select_row(top, "Remove Folder");
			run.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) {
			remove_rows = marked_row_texts(top);
			select_row(top, "roms");
			run.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) {
			after = marked_row_texts(top);
			folders_after = static_cast<ui::menu_display_actual &>(top).folders();
			// Read inside the step, while the machine exists, and checked after the run.
			rompath_after = top.machine().options().value(OPTION_MEDIAPATH);
		},
	}));
	EXPECT_EQ((std::vector<std::string>{ "Add Folder", "Remove Folder", "---", "Return to Previous Menu" }), before);
	EXPECT_EQ((std::vector<std::string>{ "roms", "extra" }), folders_before);
	// The folders are drawn as text above the menu and are not rows of it, so they are looked for
	// in the drawn text.
	for (const char *text : { "Current ROMs Folders", "roms", "extra" })
		EXPECT_NE(drawn.end(), std::find(drawn.begin(), drawn.end(), text)) << text;
	// The remove menu, unlike the one before it, has a row for each current folder.
	EXPECT_EQ((std::vector<std::string>{ "roms", "extra", "---", "Return to Previous Menu" }), remove_rows);
	// one folder left: nothing more to remove
	EXPECT_EQ("extra", rompath_after);
	EXPECT_EQ((std::vector<std::string>{ "extra" }), folders_after);
	EXPECT_EQ((std::vector<std::string>{ "Add Folder", "---", "Return to Previous Menu" }), after);
}

TEST(FolderSetup, EmptyValue)
{
	ui_run run("uitest");
	// an empty machine option shows one empty folder; a change kind says so
	run.options().set_value(OPTION_SWPATH, "", OPTION_PRIORITY_CMDLINE);
	std::vector<std::string> empty_rows, empty_folders;
	ASSERT_TRUE(run_menu_steps_over(run, [] (vexo_ui_manager &mui, render_container &container) { push_folders_of(mui, container, 1); }, {
		[&] (ui::menu &top) {
			empty_rows = marked_row_texts(top);
			empty_folders = static_cast<ui::menu_display_actual &>(top).folders();
		},
	}));
	// Kind 1 is a change kind, and with a single folder there is no row for removing.
	EXPECT_EQ((std::vector<std::string>{ "Change Folder", "---", "Return to Previous Menu" }), empty_rows);
	EXPECT_EQ((std::vector<std::string>{ "" }), empty_folders);
}

TEST(FolderSetup, RemovingFromUiOption)
{
	// "historypath" lives in the UI options: removing edits the UI option
	ui_run dats("uitest");
	std::string history, machine_rompath;
	int priority = 0;
	ASSERT_TRUE(run_menu_steps_over(dats, [] (vexo_ui_manager &mui, render_container &container) {
		// Set one priority below the command line's, so that the higher priority read afterwards
		// can only come from the removal.
		mui.options().set_value("historypath", "one;two;three", OPTION_PRIORITY_CMDLINE - 1);
		push_folders_of(mui, container, DATS);
	}, {
		[&] (ui::menu &top) { select_row(top, "Remove Folder"); dats.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) { select_row(top, "two"); dats.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) {
			history = dats.ui().options().value("historypath");
			priority = dats.ui().options().get_entry("historypath")->priority();
			machine_rompath = top.machine().options().value(OPTION_MEDIAPATH);
		},
	}));
	// Taking out the middle folder shows that the neighbours keep their order and are joined by
	// one separator.
	EXPECT_EQ("one;three", history);
	EXPECT_EQ(OPTION_PRIORITY_CMDLINE, priority);
	// The media path belongs to the machine options and has to stay as it was.
	EXPECT_EQ(dats.options().value(OPTION_MEDIAPATH), machine_rompath);
}

TEST(FolderBrowser, ParentPaths)
{
	// A parent ends in a slash, and a trailing slash on the input does not count as a level:
	// "/x/home/" gives "/x/", the same as "/x/home". The root is its own parent, so going up stops
	// there.
	const struct { const char *path, *parent; } cases[] = {
		{ "/x/home/user", "/x/home/" },
		{ "/x/home/", "/x/" },
		{ "/x/home", "/x/" },
		{ "/home", "/" },
		{ "/home/", "/" },
		{ "/", "/" },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.parent, ui::menu_add_change_folder::parent_path(c.path)) << c.path;
}

// a tree of folders under the run's own folder
struct folder_tree
{
	// The root is not resolved, so tests comparing it with a browser path pass it through
	// realpath_of first.
	explicit folder_tree(ui_run &run) : root(run.folder().path() + "/tree")
	{
		// Quoted because the path goes through a shell, where the semicolon in "semi;colon" would
		// otherwise end the command.
		const std::string r = quote(root);
		// Error output is merged into the result, so an empty string means that the whole tree was
		// made. golf, GAmma and gum share a first letter for the search, bravo does not, and
		// gamefile is a plain file that must not be listed.
		EXPECT_EQ("", run_command("mkdir -p " + r + "/x/home/user " + r + "/data/sets " + r + "/x/home/golf " + r + "/x/home/GAmma "
				+ r + "/x/home/gum " + r + "/x/home/bravo " + quote(root + "/semi;colon") + " && touch " + r + "/x/home/gamefile 2>&1"));
	}

	std::string root;
};

TEST(FolderBrowser, WalkingTheTree)
{
	ui_run run("uitest");
	folder_tree tree(run);
	const std::string home = realpath_of(tree.root + "/x/home");
	// The browser opens in the current directory, so this picks its starting folder.
	in_folder here(tree.root + "/x/home/user");
	std::string start, after_up, after_down, after_volume, after_root_folder;
	std::vector<std::string> first_rows, home_folders, root_folders;
	std::string root_folder;
	ASSERT_TRUE(run_menu_steps_over(run, [] (vexo_ui_manager &mui, render_container &container) {
		ui::menu::stack_push<ui::menu_add_change_folder>(mui, container, ROMS);
	}, {
		[&] (ui::menu &top) {
			auto &browser = static_cast<ui::menu_add_change_folder &>(top);
			start = browser.current_path();
			for (const ui::menu_item &item : top.items())
				first_rows.push_back(item.text + "=" + item.subtext);
			select_row(top, "..");
			run.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) {
			auto &browser = static_cast<ui::menu_add_change_folder &>(top);
			// Going up leaves a trailing slash on the path, as parent_path gives it; going down
			// into "user" does not.
			after_up = browser.current_path();
			home_folders = browser_folders(top);
			select_row(top, "user");
			run.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) {
			after_down = static_cast<ui::menu_add_change_folder &>(top).current_path();
			// the volume first, then a folder of the root
			select_row(top, "/");
			run.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) {
			auto &browser = static_cast<ui::menu_add_change_folder &>(top);
			after_volume = browser.current_path();
			root_folders = browser_folders(top);
			// Takes the first component of the tree's absolute path, a folder sure to exist in the
			// root. For "/tmp/run/tree" the second slash is at 4, so substr(1, 3) gives "tmp".
			root_folder = tree.root.substr(1, tree.root.find('/', 1) - 1);
			select_row(top, root_folder);
			run.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) { after_root_folder = static_cast<ui::menu_add_change_folder &>(top).current_path(); },
	}));

	EXPECT_EQ(realpath_of(tree.root + "/x/home/user"), start);
	// the volume, then ".." (nothing else in an empty folder), then the separator
	ASSERT_GE(first_rows.size(), 3U);
	EXPECT_EQ("/=[DRIVE]", first_rows[0]);
	EXPECT_EQ("..=[DIR]", first_rows[1]);
	EXPECT_EQ("---=", first_rows[2]);
	// The ".." row and parent_path agree on the closing slash.
	EXPECT_EQ(home + "/", after_up);
	// the folders as the system lists them, a file left out
	EXPECT_EQ(listed_folders(home), home_folders);
	EXPECT_EQ(realpath_of(home + "/user"), after_down);
	EXPECT_EQ("/", after_volume);
	// Compared with the real root of the host, listed after the run, so the folders there must not
	// change in between.
	EXPECT_EQ(listed_folders("/"), root_folders);
	EXPECT_EQ("/" + root_folder, after_root_folder);
}

// TAB takes the browser's current folder: add kinds append it, change kinds replace the value, and
// an equal value is not written again.
TEST(FolderBrowser, AddingTwiceAndChanging)
{
	ui_run run("uitest");
	folder_tree tree(run);
	const std::string sets = realpath_of(tree.root + "/data/sets");
	in_folder here(sets);
	run.options().set_value(OPTION_MEDIAPATH, "roms", OPTION_PRIORITY_CMDLINE);
	// Holds the folder the browser will open in, one priority below what a write by the menu
	// gives, so an untouched option can be told from a rewritten one.
	run.options().set_value(OPTION_LANGUAGEPATH, sets, OPTION_PRIORITY_CMDLINE - 1);
	std::vector<std::string> rompaths;
	std::vector<std::string> parent_rows;
	int parent_selected = -1;
	std::string ui_path;
	int ui_path_priority = 0, language_priority_same = 0, language_priority_other = 0;
	std::string language_other;

	// Makes a step that opens the browser for a kind. The kind is captured by value because the
	// returned step outlives this call's parameter; run lives through the whole test and is
	// captured by reference.
	const auto tab_over = [&] (int kind) {
		return [&run, kind] (ui::menu &top) {
			ui::menu::stack_push<ui::menu_add_change_folder>(run.ui(), top.container(), kind);
		};
	};
	// A step of its own, so that the browser opened by the step before is on top when the key
	// arrives.
	const auto press_tab = [&] (ui::menu &top) { type(top, run, U'\t'); };
	ASSERT_TRUE(run_menu_steps_over(run, [] (vexo_ui_manager &mui, render_container &container) { push_folders_of(mui, container, ROMS); }, {
		[&] (ui::menu &top) { select_row(top, "Add Folder"); run.tap(IPT_UI_SELECT); },
		press_tab,
		[&] (ui::menu &top) {
			rompaths.push_back(top.machine().options().value(OPTION_MEDIAPATH));
			parent_rows = marked_row_texts(top);
			parent_selected = top.selected_index();
			select_row(top, "Add Folder");
			run.tap(IPT_UI_SELECT);
		},
		press_tab,
		[&] (ui::menu &top) {
			// Second addition of the same folder; a duplicate is not filtered out.
			rompaths.push_back(top.machine().options().value(OPTION_MEDIAPATH));
			tab_over(UI_PATH)(top);
		},
		press_tab,
		[&] (ui::menu &top) {
			ui_path = run.ui().options().ui_path();
			ui_path_priority = run.ui().options().get_entry("ui_path")->priority();
			// the same folder as the option holds: the option is left alone
			tab_over(LANGUAGE)(top);
		},
		press_tab,
		[&] (ui::menu &top) {
			// Still the lower priority, as the value did not change.
			language_priority_same = top.machine().options().get_entry(OPTION_LANGUAGEPATH)->priority();
			// The next browser starts in the current directory, so it now offers a folder that
			// differs from the option's and TAB has something to write.
			std::filesystem::current_path(tree.root);
			tab_over(LANGUAGE)(top);
		},
		press_tab,
		[&] (ui::menu &top) {
			language_other = top.machine().options().value(OPTION_LANGUAGEPATH);
			language_priority_other = top.machine().options().get_entry(OPTION_LANGUAGEPATH)->priority();
		},
	}));

	ASSERT_EQ(2U, rompaths.size());
	EXPECT_EQ("roms;" + sets, rompaths[0]);
	EXPECT_EQ("roms;" + sets + ";" + sets, rompaths[1]);
	// back in the kind's folders, which show the new one, the first row selected
	EXPECT_EQ((std::vector<std::string>{ "Add Folder", "Remove Folder", "---", "Return to Previous Menu" }), parent_rows);
	// Selection is back on "Add Folder" after the menu was rebuilt with its new "Remove Folder"
	// row.
	EXPECT_EQ(0, parent_selected);
	EXPECT_EQ(sets, ui_path);
	EXPECT_EQ(OPTION_PRIORITY_CMDLINE, ui_path_priority);
	EXPECT_EQ(OPTION_PRIORITY_CMDLINE - 1, language_priority_same);
	EXPECT_EQ(realpath_of(tree.root), language_other);
	// Together with the unchanged priority before, this shows that writing depends on the folder
	// being different.
	EXPECT_EQ(OPTION_PRIORITY_CMDLINE, language_priority_other);
}

// Types a search letter by letter, shortens it with backspace, then cancels twice: the first
// cancel clears the search, the second closes the browser.
TEST(FolderBrowser, SearchCancelAndSemicolon)
{
	ui_run run("uitest");
	folder_tree tree(run);
	in_folder here(tree.root + "/x/home");
	run.options().set_value(OPTION_MEDIAPATH, "roms", OPTION_PRIORITY_CMDLINE);
	std::vector<std::string> order;
	std::string after_g, after_ga, after_gax, after_back, after_q;
	std::string search_after_cancel, rompath_after_cancel, rompath_after_semicolon;
	bool open_after_cancel = false, closed_after_second = false, closed_after_semicolon = false;
	std::string closing_selected_after;
	// Null once the browser is no longer the top menu, which is how the steps see that it closed.
	const auto browser = [] (ui::menu &top) { return dynamic_cast<ui::menu_add_change_folder *>(&top); };
	ASSERT_TRUE(run_menu_steps_over(run, [] (vexo_ui_manager &mui, render_container &container) {
		push_folders_of(mui, container, ROMS);
		// Pushed over the kind's folders, so that closing the browser leaves a menu on top for the
		// steps after it.
		ui::menu::stack_push<ui::menu_add_change_folder>(mui, container, ROMS);
	}, {
		[&] (ui::menu &top) {
			// Records the rows in their real order, which the file system decides, for working out
			// the expected matches after the run.
			for (const ui::menu_item &item : top.items())
				if (item.ref)
					order.push_back(item.text);
			// a first character that starts no name moves nothing
			type(top, run, U'q');
		},
		[&] (ui::menu &top) { after_q = selected_text(top); run.tap(IPT_UI_CANCEL); },
		[&] (ui::menu &top) { type(top, run, U'g'); },
		[&] (ui::menu &top) { after_g = selected_text(top); type(top, run, U'A'); },
		[&] (ui::menu &top) { after_ga = selected_text(top); type(top, run, U'x'); },
		[&] (ui::menu &top) { after_gax = selected_text(top); type(top, run, char32_t(8)); },
		[&] (ui::menu &top) { type(top, run, char32_t(8)); },
		[&] (ui::menu &top) { after_back = selected_text(top); run.tap(IPT_UI_CANCEL); },
		[&] (ui::menu &top) {
			// A null browser would mean that the first cancel closed it; the marker avoids calling
			// search() on it.
			search_after_cancel = browser(top) ? browser(top)->search() : std::string("<closed>");
			open_after_cancel = browser(top) != nullptr;
			// with the closing row selected, TAB does nothing
			top.set_selected_index(int(top.items().size()) - 1);
			type(top, run, U'\t');
		},
		[&] (ui::menu &top) {
			closing_selected_after = browser(top) ? "open" : "closed";
			// The search is already empty here, so this cancel closes the browser instead of
			// clearing text.
			run.tap(IPT_UI_CANCEL);
		},
		[&] (ui::menu &top) {
			closed_after_second = !browser(top);
			rompath_after_cancel = top.machine().options().value(OPTION_MEDIAPATH);
			// a folder whose name holds ';' is not written, and TAB still closes
			std::filesystem::current_path(tree.root + "/semi;colon");
			// Opens a new browser in "semi;colon". The option uses ';' between folders, so such a
			// name would come back as two.
			ui::menu::stack_push<ui::menu_add_change_folder>(run.ui(), top.container(), ROMS);
		},
		[&] (ui::menu &top) { type(top, run, U'\t'); },
		[&] (ui::menu &top) {
			closed_after_semicolon = !browser(top);
			rompath_after_semicolon = top.machine().options().value(OPTION_MEDIAPATH);
		},
	}));

	// the expected picks by the scan from the selection (the volume at first)
	const auto first_starting = [&order] (const std::string &prefix, const std::string &from) {
		// Models the search: rows from the selected one to the end, then from the top down to it,
		// ignoring case. With golf before GAmma in the listing and the volume selected, "g" gives
		// golf. A name not in the list makes the second loop cover all rows.
		const auto start = std::find(order.begin(), order.end(), from);
		for (auto it = start; it != order.end(); ++it)
			if (!core_strnicmp(it->c_str(), prefix.c_str(), prefix.size()))
				return *it;
		for (auto it = order.begin(); it != start; ++it)
			if (!core_strnicmp(it->c_str(), prefix.c_str(), prefix.size()))
				return *it;
		return std::string("<none>");
	};
	EXPECT_EQ("/", after_q);
	EXPECT_EQ(first_starting("g", "/"), after_g);
	// Typed as "gA", so case is ignored. GAmma is the one folder that fits, since gamefile is not
	// listed.
	EXPECT_EQ("GAmma", after_ga);
	// "gax" starts no name: the longest match stays selected
	EXPECT_EQ("GAmma", after_gax);
	// back to "g": GAmma, where the scan starts, is as good as any other
	EXPECT_EQ("GAmma", after_back);
	EXPECT_EQ("", search_after_cancel);
	EXPECT_TRUE(open_after_cancel);
	EXPECT_EQ("open", closing_selected_after);
	EXPECT_TRUE(closed_after_second);
	EXPECT_EQ("roms", rompath_after_cancel);
	EXPECT_TRUE(closed_after_semicolon);
	// The value is the same as before the browser was opened, so neither half of the name was
	// added.
	EXPECT_EQ("roms", rompath_after_semicolon);
}

} // namespace
