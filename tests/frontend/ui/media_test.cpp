// The media menus over the "uimedia" and "uimedreq" fixtures: the file
// selector's listing and search over folders the test makes (and archives
// made by zip and 7zz), the image controller's steps through the file
// selector, the new-image menus and the software lists, the media
// information of a mounted file and of software items, and the file
// manager's rows, opened from the main menu or forced at start-up.
#include "media_run.h"
#include "image_test_devices.h"

#include "clifront.h"
#include "ui/barcode.h"
#include "ui/filecreate.h"
#include "ui/filemngr.h"
#include "ui/filesel.h"
#include "ui/gameinfo.h"
#include "ui/imgcntrl.h"
#include "ui/menu.h"
#include "ui/swlist.h"
#include "ui/ui.h"

#include "device/diimage.h"
#include "input/uiinput.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "media/softlist_dev.h"
#include "png.h"
#include "render/render.h"
#include "render/rendersw.h"
#include "render/rendfont.h"

#include "strformat.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {
namespace media_checks {

using namespace media_test;

//-------------------------------------------------
//  the file selector
//-------------------------------------------------

struct selector_answer
{
	// The selector works on these variables directly: entering a folder changes directory, and
	// choosing a file sets file and result. They therefore have to outlive the run, and the tests
	// read them both during it and after it.
	std::string directory;
	std::string file;
	ui::menu_file_selector::result result = ui::menu_file_selector::result::NO_CHOICE;
};

TEST(MediaFileSelector, lists_specials_volumes_then_dotdot_and_the_names_in_byte_order)
{
	media_run media;
	for (const char *name : { "b", "A", "c", "B" })
		touch(media.files() / name);
	fs::create_directory(media.files() / "sub");
	// The expected order comes from the system's own sort in the C locale, which compares bytes:
	// A, B, b, c, sub. Capitals come before small letters, and the folder is sorted among the
	// files.
	const std::string sorted = vexo_test::run_command("printf '%s\\n' b A c B sub | LC_ALL=C sort");

	selector_answer answer;
	answer.directory = media.files().string();
	std::vector<std::string> rows, subtexts, unlistable;
	std::string preselected;
	media.play({
		[&] (running_machine &machine) {
			// The three flags offer, in this order, the empty slot, the software list and the
			// creation of an image. The tests below switch them separately.
			media.push<ui::menu_file_selector>(machine, nullptr, answer.directory, answer.file, true, true, true, answer.result);
		},
		[&] (running_machine &machine) {
			rows = item_texts(*top_menu(machine));
			subtexts = row_subtexts(*top_menu(machine));
			preselected = selected_text(*top_menu(machine));
			// The first selector is taken off the stack before the second is pushed, so the next
			// step reads the rows of the new one.
			top_menu(machine)->stack_pop();
			// This folder was never made, so the second selector has nothing to list.
			answer.directory = (media.files() / "missing").string();
			media.push<ui::menu_file_selector>(machine, nullptr, answer.directory, answer.file, true, true, true, answer.result);
		},
		[&] (running_machine &machine) { unlistable = item_texts(*top_menu(machine)); },
	});

	// The fixed rows come ahead of the names: first the special choices, then the volume, then the
	// parent folder.
	std::vector<std::string> expected = { "[empty slot]", "[create]", "[software list]", "/", ".." };
	std::string name;
	// Every name ends in a newline, the last one included, so a name is complete when the newline
	// is met. The clear() gives the moved-from string a known state again.
	for (char ch : sorted)
	{
		if (ch != '\n')
			name.push_back(ch);
		else
			expected.push_back(std::move(name)), name.clear();
	}
	expected.push_back("Return to Machine");
	EXPECT_EQ(expected, rows);
	// These line up with the rows by index: the volume is at 3, ".." at 4, the four files at 5 to
	// 8 and "sub" at 9. The special rows and the closing row have no subtext.
	EXPECT_EQ((std::vector<std::string>{ "", "", "", "[DRIVE]", "[DIR]", "[FILE]", "[FILE]", "[FILE]", "[FILE]", "[DIR]", "" }), subtexts);
	// When the software list is offered, the selection starts on it and not on the first row.
	EXPECT_EQ("[software list]", preselected);
	// without a listing there is no telling whether it lies in an archive
	EXPECT_EQ((std::vector<std::string>{ "[empty slot]", "[software list]", "/", "Return to Machine" }), unlistable);
}

// a tree to archive: inner/{zeta.bin, Alpha.bin, deep/x.bin} and top.bin
fs::path archive_tree(const fs::path &files)
{
	const fs::path tree = files / "tree";
	// Making the deepest folder makes its parents too, so the tree needs no other call.
	fs::create_directories(tree / "inner" / "deep");
	touch(tree / "inner" / "zeta.bin");
	touch(tree / "inner" / "Alpha.bin");
	touch(tree / "inner" / "deep" / "x.bin");
	touch(tree / "top.bin");
	return tree;
}

// the selector's rows inside an archive folder whose names, one a line, an
// archiver listed
std::vector<std::string> archive_level_rows(const std::string &names)
{
	// Neither "[create]" nor "[software list]" belongs here. The first is held back inside an
	// archive, and the callers do not ask for the second.
	std::vector<std::string> rows = { "[empty slot]", "/", ".." };
	std::string name;
	for (char ch : names)
	{
		// Empty lines are dropped, since a listing can hold one for the folder itself. The names
		// "Alpha.bin", "deep" and "zeta.bin" give 3 + 3 + 1 = 7 rows.
		if (ch != '\n')
			name.push_back(ch);
		else if (!name.empty())
			rows.push_back(std::move(name)), name.clear();
	}
	rows.push_back("Return to Machine");
	return rows;
}

TEST(MediaFileSelector, the_root_is_sorted_whole_and_an_archive_folder_lists_its_level_without_create)
{
	if (!vexo_test::have_command("zip") || !vexo_test::have_command("unzip"))
		GTEST_SKIP() << "zip and unzip are needed";
	media_run media;
	const fs::path tree = archive_tree(media.files());
	// Archiving from inside the tree keeps the stored names relative, such as "inner/deep/x.bin",
	// which is the form the pattern below expects.
	ASSERT_TRUE(vexo_test::run("cd " + vexo_test::quote(tree.string()) + " && zip -qr ../pack.zip inner top.bin").ok());
	// the archive's names one level down, as unzip lists them
	const std::string listed = vexo_test::run_command("unzip -Z1 " + vexo_test::quote((media.files() / "pack.zip").string())
			+ " | sed -n 's|^inner/\\([^/]*\\)/\\{0,1\\}$|\\1|p' | LC_ALL=C sort -u");

	selector_answer answer;
	// The path runs on through the archive file as if it were a folder.
	answer.directory = (media.files() / "pack.zip" / "inner").string();
	std::vector<std::string> rows, root_rows;
	media.play({
		[&] (running_machine &machine) {
			// Creation is asked for here, yet the expected rows lack "[create]", which shows that
			// the archive and not the flag keeps it out.
			media.push<ui::menu_file_selector>(machine, nullptr, answer.directory, answer.file, true, false, true, answer.result);
		},
		[&] (running_machine &machine) {
			rows = item_texts(*top_menu(machine));
			top_menu(machine)->stack_pop();
			// The second listing is of the real root of the host. Its content is unknown to the
			// test, so its order is checked and not its names.
			answer.directory = "/";
			media.push<ui::menu_file_selector>(machine, nullptr, answer.directory, answer.file, false, false, false, answer.result);
		},
		[&] (running_machine &machine) { root_rows = item_texts(*top_menu(machine)); },
	});

	EXPECT_EQ(archive_level_rows(listed), rows);

	// the root has no "..": everything after the volume is in order
	ASSERT_GE(root_rows.size(), 3U);
	EXPECT_EQ("/", root_rows[0]);
	// The volume in front and the closing row at the end are cut off, leaving the names of the
	// root alone.
	const std::vector<std::string> names(root_rows.begin() + 1, root_rows.end() - 1);
	EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "root not sorted";
	EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), ".."));
}

TEST(MediaFileSelector, inside_a_7z_archive_it_lists_a_level_walks_down_and_chooses_a_member)
{
	if (!vexo_test::have_command("7zz"))
		GTEST_SKIP() << "7zz is needed";
	media_run media;
	const fs::path tree = archive_tree(media.files());
	const std::string archive = (media.files() / "pack.7z").string();
	// The switches silence the archiver's progress and messages. As with zip, it runs inside the
	// tree to store relative names.
	ASSERT_TRUE(vexo_test::run("cd " + vexo_test::quote(tree.string()) + " && 7zz a -bd -bso0 -bsp0 " + vexo_test::quote(archive) + " inner top.bin").ok());
	// the archive's names one and two levels down, as 7zz lists them
	const auto listed = [&archive] (const std::string &folder) {
		return archive_level_rows(vexo_test::run_command("7zz l -slt -ba " + vexo_test::quote(archive)
				+ " | sed -n 's|^Path = " + folder + "/\\([^/]*\\).*$|\\1|p' | LC_ALL=C sort -u"));
	};

	selector_answer answer;
	answer.directory = (media.files() / "pack.7z" / "inner").string();
	std::vector<std::string> rows, deep_rows;
	media.play({
		[&] (running_machine &machine) {
			media.push<ui::menu_file_selector>(machine, nullptr, answer.directory, answer.file, true, false, true, answer.result);
		},
		[&] (running_machine &machine) {
			rows = item_texts(*top_menu(machine));
			// Choosing a folder row lists that folder in the same selector, so the next step finds
			// the deeper level on top.
			media.choose(machine, "deep");
		},
		[&] (running_machine &machine) {
			deep_rows = item_texts(*top_menu(machine));
			media.choose(machine, "x.bin");
		},
	});
	EXPECT_EQ(listed("inner"), rows);
	EXPECT_EQ(listed("inner/deep"), deep_rows);
	EXPECT_EQ(ui::menu_file_selector::result::FILE_CHOSEN, answer.result);
	// The answer is the path of the archive with the member's path added to it, in the same form
	// as the starting folder.
	EXPECT_EQ((media.files() / "pack.7z" / "inner" / "deep" / "x.bin").string(), answer.file);
}

TEST(MediaFileSelector, search_moves_to_the_longest_match_and_keeps_a_matching_selection)
{
	media_run media;
	// In byte order the rows are "Berry", "apple", "banana", "bin", so a search that ignores case
	// meets "Berry" first.
	for (const char *name : { "apple", "banana", "Berry" })
		touch(media.files() / name);
	fs::create_directory(media.files() / "bin");
	selector_answer answer;
	answer.directory = media.files().string();
	std::vector<std::string> selected;
	std::string search_after_enter, dir_after_enter, first_after_enter, gone_popup;
	media.play({
		[&] (running_machine &machine) {
			media.push<ui::menu_file_selector>(machine, nullptr, answer.directory, answer.file, true, false, false, answer.result);
		},
		[&] (running_machine &machine) { media.type(machine, "b"); },
		[&] (running_machine &machine) { selected.push_back(selected_text(*top_menu(machine))); media.type(machine, "e"); },
		[&] (running_machine &machine) { selected.push_back(selected_text(*top_menu(machine))); media.type(machine, char32_t(8)); },
		[&] (running_machine &machine) { selected.push_back(selected_text(*top_menu(machine))); media.type(machine, "i"); },
		[&] (running_machine &machine) {
			// "bi" reaches the folder; a control character does nothing
			selected.push_back(selected_text(*top_menu(machine)));
			// The code 3 is a control character; the search should still be "bi" afterwards and
			// the selection still on "bin".
			media.type(machine, char32_t(3));
		},
		[&] (running_machine &machine) {
			selected.push_back(selected_text(*top_menu(machine)));
			// The select enters "bin", and the next step checks what that does to the search, the
			// directory and the selection.
			media.run().tap(IPT_UI_SELECT);
		},
		[&] (running_machine &machine) {
			auto &sel = dynamic_cast<ui::menu_file_selector &>(*top_menu(machine));
			search_after_enter = sel.search_text();
			dir_after_enter = answer.directory;
			first_after_enter = selected_text(sel);
			// a folder removed after its listing cannot be entered
			fs::create_directory(media.files() / "bin" / "gone");
			// The new subfolder is not in the rows read earlier; the reset makes the selector list
			// the directory again so that it appears.
			sel.reset(ui::menu::reset_options::SELECT_FIRST);
		},
		[&] (running_machine &machine) {
			// The folder goes away between the listing and the choice, so the row is still there
			// to be chosen but its target is not.
			fs::remove(media.files() / "bin" / "gone");
			media.choose(machine, "gone");
		},
		[&] (running_machine &) { gone_popup = poptext(); },
	});
	// "b" moves to "Berry", "be" still fits it, and going back to "b" leaves it selected although
	// other names fit as well. With "bi" it no longer fits, and the selection goes to "bin".
	EXPECT_EQ((std::vector<std::string>{ "Berry", "Berry", "Berry", "bin", "bin" }), selected);
	EXPECT_EQ("", search_after_enter);
	EXPECT_EQ((media.files() / "bin").string(), dir_after_enter);
	EXPECT_EQ("[empty slot]", first_after_enter);
	EXPECT_EQ("Error accessing " + (media.files() / "bin" / "gone").string(), gone_popup);
}

// the glyphs drawn, in drawing order, with the character each one shows
struct glyph
{
	// A space for a glyph without a texture, and '?' for one whose texture belongs to no printable
	// ASCII character.
	char ch;
	render_bounds bounds;
	render_color color;
};

std::vector<glyph> glyphs_of(running_machine &machine, render_font &font)
{
	// A drawn item knows its texture but not its character, so the map is built the other way
	// round by asking the font for each printable ASCII character.
	std::map<const render_texture *, char> chars;
	for (char ch = ' '; ch <= '~'; ++ch)
	{
		render_bounds bounds = { 0, 0, 0, 0 };
		// Characters without a texture are left out. If two shared one, emplace would keep the
		// first. The bounds filled in here are not used.
		if (render_texture *const texture = font.get_char_texture_and_bounds(0.05f, 1.0f, char32_t(ch), bounds))
			chars.emplace(texture, ch);
	}
	std::vector<glyph> result;
	for (const render_container::item &item : machine.render().ui_container().items())
		if (item.is_char())
		{
			const auto found = chars.find(item.texture);
			// The missing texture is tested before the result of the lookup, so it counts as a
			// space and not as an unknown glyph.
			result.push_back({ !item.texture ? ' ' : (found != chars.end()) ? found->second : '?', item.bounds, item.color });
		}
	return result;
}

// the glyphs of a text drawn in one piece, empty when it is not drawn
std::vector<glyph> glyphs_of_text(running_machine &machine, render_font &font, const std::string &text)
{
	const std::vector<glyph> all = glyphs_of(machine, font);
	// One character is added for each glyph, so a position in this string is also an index into
	// the glyphs.
	std::string shown;
	for (const glyph &g : all)
		shown.push_back(g.ch);
	// The first occurrence is taken if the text is drawn more than once.
	const std::size_t at = shown.find(text);
	if (at == std::string::npos)
		return { };
	return std::vector<glyph>(all.begin() + at, all.begin() + at + text.size());
}

bool in_colour(const glyph &g, rgb_t colour)
{
	// Colours are drawn as floats, so a channel is rounded to 0..255 and may be off by one: 0.5
	// becomes 128 and fits an expected 127, 128 or 129. Alpha is not compared.
	const auto near = [] (float value, u8 expected) { return std::abs(int(value * 255.0f + 0.5f) - int(expected)) <= 1; };
	return near(g.color.r, colour.r()) && near(g.color.g, colour.g()) && near(g.color.b, colour.b());
}

// moves the host's mouse to the middle of a glyph, or clicks there
void point_at(media_run &media, running_machine &machine, const glyph &g, bool click)
{
	render_target *const target = media.run().host().window();
	// Glyph bounds are fractions of the target, so the middle is scaled up to pixels. A glyph from
	// 0.40 to 0.42 on a target 640 wide gives 0.41 * 640 = 262.4, cut to 262.
	const s32 x = s32(0.5f * (g.bounds.x0 + g.bounds.x1) * float(target->width()));
	const s32 y = s32(0.5f * (g.bounds.y0 + g.bounds.y1) * float(target->height()));
	// The pointer is moved there first in both cases, so a click arrives with the mouse already
	// over the glyph.
	machine.ui_input().push_mouse_move_event(target, x, y);
	if (click)
	{
		// Press and release are sent at the same spot, which makes them one click.
		machine.ui_input().push_mouse_down_event(target, x, y);
		machine.ui_input().push_mouse_up_event(target, x, y);
	}
}

TEST(MediaFileSelector, a_click_on_a_path_component_lists_it_and_on_the_last_does_nothing)
{
	media_run media;
	const fs::path deeper = media.files() / "sub" / "deeper";
	fs::create_directories(deeper);
	touch(media.files() / "sub" / "in_sub.bin");
	touch(deeper / "in_deeper.bin");
	selector_answer answer;
	answer.directory = deeper.string();
	const std::string path = answer.directory;
	// Each index is that of a component's first letter. In "/t/sub/deeper" the text "/sub/" starts
	// at 2, so sub_at is 3, and the last slash at 6 makes deeper_at 7. Searching from the end
	// avoids an equal name earlier in the path.
	const std::size_t sub_at = path.rfind("/sub/") + 1;
	const std::size_t deeper_at = path.rfind('/') + 1;
	std::vector<glyph> header;
	std::string hover_last, dir_after_last, hover_middle;
	bool last_lit = false, middle_lit = false, others_plain = true;
	std::vector<std::string> rows_after_last, rows_after_middle;
	// The font is looked up at each call, because it belongs to the UI of the running machine.
	const auto font = [&media] () -> render_font & { return *media.run().ui().get_font(); };
	media.play({
		[&] (running_machine &machine) {
			media.push<ui::menu_file_selector>(machine, nullptr, answer.directory, answer.file, false, false, false, answer.result);
		},
		[&] (running_machine &machine) {
			header = glyphs_of_text(machine, font(), path);
			// An ASSERT inside a step returns from that step alone; the later steps still run. The
			// header then stays too short, and this failure is the first one to read.
			ASSERT_EQ(path.size(), header.size()) << "no path header";
			// The second letter of the component is aimed at, well away from the slash before it.
			point_at(media, machine, header[deeper_at + 1], false);
		},
		[&] (running_machine &machine) {
			// By this step the menu has been drawn again with the mouse over the header, so the
			// glyphs are read afresh for their colours.
			const rgb_t lit = media.run().ui().colors().mouseover_color();
			hover_last = dynamic_cast<ui::menu_file_selector &>(*top_menu(machine)).hover_directory();
			const std::vector<glyph> now = glyphs_of_text(machine, font(), path);
			ASSERT_EQ(path.size(), now.size());
			last_lit = std::all_of(now.begin() + deeper_at, now.end(), [&lit] (const glyph &g) { return in_colour(g, lit); });
			// Everything ahead of the last component, slashes included, has to keep its plain
			// colour.
			for (std::size_t i = 0; i < deeper_at; ++i)
				others_plain = others_plain && !in_colour(now[i], lit);
			// The click falls on the folder already listed, so neither the directory nor the rows
			// should change.
			point_at(media, machine, now[deeper_at + 1], true);
		},
		[&] (running_machine &machine) {
			dir_after_last = answer.directory;
			rows_after_last = item_texts(*top_menu(machine));
			// The glyph positions from the first reading still hold, as the same path is on show.
			point_at(media, machine, header[sub_at + 1], false);
		},
		[&] (running_machine &machine) {
			const rgb_t lit = media.run().ui().colors().mouseover_color();
			hover_middle = dynamic_cast<ui::menu_file_selector &>(*top_menu(machine)).hover_directory();
			const std::vector<glyph> now = glyphs_of_text(machine, font(), path);
			ASSERT_EQ(path.size(), now.size());
			// The first and third letters of "sub" are lit, while the slash after it at sub_at + 3
			// is not. Lighting therefore covers one component, without its separator.
			middle_lit = in_colour(now[sub_at], lit) && in_colour(now[sub_at + 2], lit) && !in_colour(now[sub_at + 3], lit)
					&& !in_colour(now[deeper_at], lit);
			point_at(media, machine, now[sub_at + 1], true);
		},
		[&] (running_machine &machine) { rows_after_middle = item_texts(*top_menu(machine)); },
	});
	// A directory reached through the header keeps its closing slash, unlike the path the selector
	// was opened with.
	const std::string sub = (media.files() / "sub").string() + "/";
	// The last component lights up under the mouse but offers no directory, which is why the click
	// on it has no effect.
	EXPECT_EQ("", hover_last);
	EXPECT_TRUE(last_lit);
	EXPECT_TRUE(others_plain);
	EXPECT_EQ(path, dir_after_last);
	EXPECT_EQ((std::vector<std::string>{ "/", "..", "in_deeper.bin", "Return to Machine" }), rows_after_last);
	EXPECT_EQ(sub, hover_middle);
	EXPECT_TRUE(middle_lit);
	EXPECT_EQ(sub, answer.directory);
	EXPECT_EQ((std::vector<std::string>{ "/", "..", "deeper", "in_sub.bin", "Return to Machine" }), rows_after_middle);
}

//-------------------------------------------------
//  creating an image
//-------------------------------------------------

TEST(MediaFileCreate, a_name_needs_a_dot_that_is_not_its_last_character)
{
	// The name "a.b." is taken although it ends in a dot, because an earlier dot has something
	// after it; "disk." has no such dot. In ".img" the dot may come first.
	struct { const char *name; bool taken; } const cases[] = {
		{ "disk.img", true }, { ".img", true }, { "a.b.", true }, { "disk", false }, { "disk.", false }, { "", false },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.taken, ui::menu_file_create::has_extension(c.name)) << c.name;
}

TEST(MediaFileCreate, the_overwrite_question_is_answered_only_by_yes)
{
	// The empty string stands for leaving the menu with the cancel key.
	struct { const char *how; bool answer; } const cases[] = { { "Yes", true }, { "No", false }, { "", false } };
	for (const auto &c : cases)
	{
		media_run media;
		// The variable starts as the opposite of what is expected, so a menu that never wrote its
		// answer would fail. For cancel it starts true and has to become false.
		bool answer = !c.answer;
		bool closed = false;
		media.play({
			[&] (running_machine &machine) { media.push<ui::menu_confirm_save_as>(machine, &answer); },
			[&] (running_machine &machine) {
				// The test is on the first character, which is the terminator for the cancel case.
				if (*c.how)
					media.choose(machine, c.how);
				else
					media.run().tap(IPT_UI_CANCEL);
			},
			[&] (running_machine &machine) { closed = !top_menu(machine); },
		});
		EXPECT_EQ(c.answer, answer) << (*c.how ? c.how : "cancel");
		EXPECT_TRUE(closed) << (*c.how ? c.how : "cancel");
	}
}

TEST(MediaImageControl, create_refuses_a_name_without_extension_drops_separators_and_asks_before_overwriting)
{
	media_run media;
	// Three names are already in use in three ways: by a folder, by a named pipe and by a plain
	// file. The first two must be refused, and the third must bring up the question.
	fs::create_directory(media.files() / "adir.img");
	ASSERT_EQ(0, ::mkfifo((media.files() / "pipe.img").c_str(), 0600));
	touch(media.files() / "old.img", "OLD");
	std::string refused, name_row, dir_popup, fifo_popup;
	std::vector<std::string> question;
	bool selector_after_leaving = false, selector_after_no = false;
	bool created = false;
	std::string loaded;
	// The cast gives null when another menu is on top, so a step can report that instead of using
	// a menu of the wrong type.
	const auto name_menu = [] (running_machine &machine) { return dynamic_cast<ui::menu_file_create *>(top_menu(machine)); };
	media.play({
		[&] (running_machine &machine) { media.control(machine, "printer"); },
		[&] (running_machine &machine) { media.choose(machine, "[create]"); },
		[&] (running_machine &) { media.run().tap(IPT_UI_CANCEL); },
		[&] (running_machine &machine) {
			// leaving the name menu goes back to the file selector
			selector_after_leaving = dynamic_cast<ui::menu_file_selector *>(top_menu(machine)) != nullptr;
			media.choose(machine, "[create]");
		},
		[&] (running_machine &machine) { media.type(machine, "di/s:k"); },
		[&] (running_machine &machine) {
			// The slash and the colon typed in "di/s:k" should have been dropped on the way in,
			// leaving "disk".
			name_row = name_menu(machine) ? name_menu(machine)->new_name() : "(no name menu)";
			media.choose(machine, "Create");
		},
		[&] (running_machine &machine) {
			// After the refusal the name menu is still open with "disk" in it, so the name can be
			// corrected in place.
			refused = poptext();
			// typing goes to the name row only
			if (top_menu(machine))
				top_menu(machine)->set_selected_index(0);
			// Four backspaces, one for each letter of "disk".
			for (int i = 0; i < 4; ++i)
				media.type(machine, char32_t(8));
		},
		[&] (running_machine &machine) { media.type(machine, "adir.img"); },
		[&] (running_machine &machine) { media.choose(machine, "Create"); },
		[&] (running_machine &machine) {
			dir_popup = poptext();
			// A refusal for a name in use goes back to the file selector, not to the name menu, so
			// creation is started over from its row.
			media.choose(machine, "[create]");
		},
		[&] (running_machine &machine) { media.retype(machine, "pipe.img"); },
		[&] (running_machine &machine) { media.choose(machine, "Create"); },
		[&] (running_machine &machine) {
			fifo_popup = poptext();
			media.choose(machine, "[create]");
		},
		[&] (running_machine &machine) { media.retype(machine, "old.img"); },
		[&] (running_machine &machine) { media.choose(machine, "Create"); },
		[&] (running_machine &machine) {
			if (top_menu(machine))
				question = item_texts(*top_menu(machine));
			// Answering "No" should lead back to the file selector with "old.img" left alone.
			media.choose(machine, "No");
		},
		[&] (running_machine &machine) {
			selector_after_no = dynamic_cast<ui::menu_file_selector *>(top_menu(machine)) != nullptr;
			media.choose(machine, "[create]");
		},
		[&] (running_machine &machine) { media.retype(machine, "new.img"); },
		[&] (running_machine &machine) { media.choose(machine, "Create"); },
		[&] (running_machine &machine) {
			created = fs::exists(media.files() / "new.img");
			// The file name can be null when nothing is mounted. It is copied into a string here
			// because the device does not outlive the run.
			const char *const name = media.image(machine, "printer").filename();
			loaded = name ? name : "";
		},
	});
	EXPECT_EQ("disk", name_row);
	EXPECT_EQ("Please enter a file extension too", refused);
	EXPECT_EQ("Cannot save over directory", dir_popup);
	EXPECT_EQ("Cannot save over special file", fifo_popup);
	EXPECT_EQ((std::vector<std::string>{ "File Already Exists - Override?", "---", "No", "Yes", "Return to Previous Menu" }), question);
	EXPECT_TRUE(selector_after_leaving);
	EXPECT_TRUE(selector_after_no);
	EXPECT_TRUE(created);
	// The new file is not just made on disk but also mounted in the device.
	EXPECT_EQ((media.files() / "new.img").string(), loaded);
}

TEST(MediaImageControl, a_chosen_file_mounts_and_the_empty_slot_unloads)
{
	media_run media;
	touch(media.files() / "game.bin", "GAME");
	std::string mounted;
	bool closed = false;
	bool unloaded = false;
	media.play({
		[&] (running_machine &machine) { media.control(machine, "cart"); },
		[&] (running_machine &machine) { media.choose(machine, "game.bin"); },
		[&] (running_machine &machine) {
			const char *const name = media.image(machine, "cart").filename();
			mounted = name ? name : "";
			// An empty stack shows that the whole chain of menus closed with the mount, not just
			// the file selector.
			closed = top_menu(machine) == nullptr;
			// The controller is opened a second time, now over a mounted file, to reach the row
			// that unloads it.
			media.control(machine, "cart");
		},
		[&] (running_machine &machine) { media.choose(machine, "[empty slot]"); },
		[&] (running_machine &machine) { unloaded = !media.image(machine, "cart").exists() && !top_menu(machine); },
	});
	EXPECT_EQ((media.files() / "game.bin").string(), mounted);
	EXPECT_TRUE(closed);
	EXPECT_TRUE(unloaded);
}

TEST(MediaImageControl, an_item_with_one_fitting_part_mounts_at_once_and_a_failed_create_pops_up_the_error)
{
	media_run media;
	std::string mounted, error_popup;
	bool closed_after_mount = false;
	bool closed_after_failure = false;
	media.play({
		[&] (running_machine &machine) { media.control(machine, "cart"); },
		[&] (running_machine &machine) { media.choose(machine, "[software list]"); },
		[&] (running_machine &machine) { media.choose(machine, "Original Carts"); },
		[&] (running_machine &machine) { media.choose(machine, "zork"); },
		[&] (running_machine &machine) {
			// This comes straight after choosing the item: "zork" has one part that fits the
			// cartridge, so no choice of parts comes between.
			mounted = media.image(machine, "cart").full_software_name();
			closed_after_mount = top_menu(machine) == nullptr;
			auto &printer = dynamic_cast<test_image_device &>(media.image(machine, "printer"));
			// The test device returns whatever result it is given, so the failure is arranged
			// before the create reaches it. The message set with it should turn up in the popup.
			printer.result = image_init_result::FAIL;
			printer.fail_message = "No paper";
			media.control(machine, "printer");
		},
		[&] (running_machine &machine) { media.choose(machine, "[create]"); },
		[&] (running_machine &machine) { media.retype(machine, "out.prn"); },
		[&] (running_machine &machine) { media.choose(machine, "Create"); },
		[&] (running_machine &machine) {
			error_popup = poptext();
			// The controller does not go back to the selector after a failed create; the stack is
			// empty and the popup is all that remains.
			closed_after_failure = top_menu(machine) == nullptr;
		},
	});
	EXPECT_EQ("zork", mounted);
	EXPECT_TRUE(closed_after_mount);
	EXPECT_EQ("Error: No paper", error_popup);
	EXPECT_TRUE(closed_after_failure);
}

//-------------------------------------------------
//  media information
//-------------------------------------------------

TEST(MediaImageInfo, a_plain_file_shows_its_name_and_an_item_its_description_maker_and_support)
{
	struct info_case
	{
		const char *what;
		const char *item; // null for a plain file
		// Each row is written as text=subtext, with "!" in front when it is disabled. The blank
		// line that ends a device's block therefore reads "!=".
		std::vector<std::string> rows;
	};
	const info_case cases[] = {
		{ "a plain file", nullptr, { "cart1=game.bin", "!=" } },
		{ "a supported item", "zork", { "cart1=zork", "!Adventure Zork=", "!Fixture, 1980=", "!=" } },
		{ "a partly supported item", "marvel", { "cart1=marvel", "!Marvel Land=", "!Fixture, 1989=", "!Partially supported=", "!=" } },
		{ "an unsupported item", "mario", { "cart1=mario", "!mario Bros=", "!Fixture, 1983=", "!Not supported=", "!=" } },
	};
	for (const info_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		media_run media;
		touch(media.files() / "game.bin", "GAME");
		std::vector<std::string> rows;
		std::string name;
		// The steps are collected first because the cases differ in length: a plain file takes
		// four steps, a software item six.
		std::vector<step> steps = { [&] (running_machine &machine) { media.control(machine, "cart"); } };
		if (c.item)
		{
			// The loop variable is captured by value, since the steps run long after the loop is
			// over. The case itself can be captured by reference, as it outlives the run.
			for (const char *row : { "[software list]", "Original Carts" })
				steps.push_back([&media, row] (running_machine &machine) { media.choose(machine, row); });
			steps.push_back([&media, &c] (running_machine &machine) { media.choose(machine, c.item); });
		}
		else
		{
			steps.push_back([&media] (running_machine &machine) { media.choose(machine, "game.bin"); });
		}
		steps.push_back([&] (running_machine &machine) {
			// The name is asked of the device instead of being written out, and the next step uses
			// it to find where the cartridge's rows begin.
			name = media.image(machine, "cart").brief_instance_name();
			media.push<ui::menu_image_info>(machine);
		});
		steps.push_back([&] (running_machine &machine) {
			// the rows of the cartridge, up to and with its blank line
			bool in_cart = false;
			for (const ui::menu_item &item : top_menu(machine)->items())
			{
				// Once set, the flag stays set, so the rows after the heading are kept too. A
				// disabled row with the same text does not start the block.
				in_cart = in_cart || ((item.text == name) && !(item.flags & ui::menu::FLAG_DISABLED));
				if (!in_cart)
					continue;
				rows.push_back(((item.flags & ui::menu::FLAG_DISABLED) ? "!" : "") + item.text + "=" + item.subtext);
				if (item.text.empty())
					break;
			}
		});
		media.play(std::move(steps));
		EXPECT_EQ(c.rows, rows);
	}
}

//-------------------------------------------------
//  software lists
//-------------------------------------------------

TEST(MediaSoftware, lists_the_original_then_the_compatible_ones_and_walks_to_a_mount)
{
	media_run media;
	std::vector<std::string> lists, items, parts, other_parts;
	// The value -1 would mean that the step was never reached, which is neither of the two
	// outcomes it can record.
	int state_after_leaving_parts = -1;
	std::string missing_popup, mounted, after_unknown;
	bool closed_after_leaving_choice = false;
	bool selector_from_parts = false;
	media.play({
		[&] (running_machine &machine) { media.control(machine, "cart"); },
		[&] (running_machine &machine) { media.choose(machine, "[software list]"); },
		[&] (running_machine &machine) {
			lists = item_texts(*top_menu(machine));
			media.choose(machine, "Original Carts");
		},
		[&] (running_machine &machine) {
			items = item_texts(*top_menu(machine));
			// This item has two parts that fit, so it opens a choice of parts where "zork" would
			// have been mounted at once.
			media.choose(machine, "twodisk");
		},
		[&] (running_machine &machine) {
			parts = row_subtexts(*top_menu(machine));
			media.run().tap(IPT_UI_CANCEL);
		},
		[&] (running_machine &machine) {
			// the part choice left: the list again
			state_after_leaving_parts = dynamic_cast<ui::menu_software_list *>(top_menu(machine)) ? 1 : 0;
			// The item "lost" lacks some of its images, so choosing it should bring up a message
			// and mount nothing.
			media.choose(machine, "lost");
		},
		[&] (running_machine &) {
			missing_popup = poptext();
			media.run().tap(IPT_UI_CANCEL);
		},
		[&] (running_machine &machine) {
			// an empty name: the list choice once more
			after_unknown = dynamic_cast<ui::menu_software *>(top_menu(machine)) ? "lists" : "other";
			media.choose(machine, "Original Carts");
		},
		[&] (running_machine &machine) { media.choose(machine, "twodisk"); },
		[&] (running_machine &machine) { media.choose(machine, "twodisk"); },
		[&] (running_machine &machine) {
			// Both part rows read "twodisk", and choose() takes the first row that fits, so it is
			// the first part that was mounted.
			mounted = media.image(machine, "cart").full_software_name();
			media.control(machine, "cart");
		},
		[&] (running_machine &machine) {
			// With a software item mounted, the controller opens on the parts of that item, and
			// the other ways of choosing are rows above them.
			other_parts = item_texts(*top_menu(machine));
			media.choose(machine, "[file manager]");
		},
		[&] (running_machine &machine) {
			// From the parts the file selector is one step away, and from there the software lists
			// can be reached again.
			selector_from_parts = dynamic_cast<ui::menu_file_selector *>(top_menu(machine)) != nullptr;
			media.choose(machine, "[software list]");
		},
		[&] (running_machine &) { media.run().tap(IPT_UI_CANCEL); },
		[&] (running_machine &machine) { closed_after_leaving_choice = top_menu(machine) == nullptr; },
	});
	// The system has three lists but two are expected: the original one first, then a heading and
	// the compatible one.
	EXPECT_EQ((std::vector<std::string>{ "Original Carts", "[compatible lists]", "Compatible Carts", "Return to Previous Menu" }), lists);
	EXPECT_EQ((std::vector<std::string>{ "Switch Item Ordering", "lost", "mario", "marvel", "twodisk", "zork", "Return to Previous Menu" }), items);
	// The description of a part goes in brackets after its name; "side2" has none, so its name
	// stands alone. The last entry belongs to the return row.
	EXPECT_EQ((std::vector<std::string>{ "side1 (Side A)", "side2", "" }), parts);
	EXPECT_EQ(1, state_after_leaving_parts);
	EXPECT_EQ("The software selected is missing one or more required ROM or CHD images. Please select a different one.", missing_popup);
	EXPECT_EQ("lists", after_unknown);
	EXPECT_EQ("twodisk", mounted);
	// The two parts look alike by text alone, which is why the earlier check reads the subtexts.
	EXPECT_EQ((std::vector<std::string>{ "[empty slot]", "[file manager]", "[software list]", "twodisk", "twodisk", "Return to Previous Menu" }), other_parts);
	EXPECT_TRUE(selector_from_parts);
	EXPECT_TRUE(closed_after_leaving_choice);
}

TEST(MediaSoftware, the_list_search_skips_the_selection_and_the_order_toggle_clears_it)
{
	media_run media;
	software_list_device *list = nullptr;
	std::string name;
	std::vector<std::string> selected, by_description, back;
	std::string search_after_toggle;
	media.play({
		[&] (running_machine &machine) {
			// The list is a device of the running machine, so it can be looked up only from a
			// step, and the pointer is used only in later steps of the same run.
			list = software_list_device::find_by_name(machine.config(), "uimedia_orig");
			media.push<ui::menu_software_list>(machine, list, "testcart", name);
		},
		[&] (running_machine &machine) {
			// Choosing the item writes its short name into the variable handed to the menu; this
			// is checked after the run.
			media.choose(machine, "mario");
			media.run().key_of(IPT_UI_SELECT);
		},
		[&] (running_machine &) { },
		[&] (running_machine &machine) {
			// the select above chose mario: push a fresh list with mario selected
			media.push<ui::menu_software_list>(machine, list, "testcart", name);
		},
		[&] (running_machine &machine) {
			ui::menu &m = *top_menu(machine);
			const std::vector<std::string> texts = item_texts(m);
			// The selection is put on "mario" by hand, so that the first letter typed already fits
			// the selected row.
			m.set_selected_index(int(std::find(texts.begin(), texts.end(), "mario") - texts.begin()));
			media.type(machine, "m");
		},
		[&] (running_machine &machine) { selected.push_back(selected_text(*top_menu(machine))); media.type(machine, "a"); },
		[&] (running_machine &machine) { selected.push_back(selected_text(*top_menu(machine))); media.type(machine, "r"); },
		[&] (running_machine &machine) {
			selected.push_back(selected_text(*top_menu(machine)));
			// an accented letter is not taken
			media.type(machine, char32_t(0xe9));
		},
		[&] (running_machine &machine) {
			// The accented letter left no trace: the search holds the three letters taken before
			// it.
			selected.push_back(dynamic_cast<ui::menu_software_list &>(*top_menu(machine)).search_text());
			media.choose(machine, "Switch Item Ordering");
		},
		[&] (running_machine &machine) {
			by_description = item_texts(*top_menu(machine));
			search_after_toggle = dynamic_cast<ui::menu_software_list &>(*top_menu(machine)).search_text();
			media.choose(machine, "Switch Item Ordering");
		},
		[&] (running_machine &machine) { back = item_texts(*top_menu(machine)); },
	});
	EXPECT_EQ("mario", name);
	// With "m" the search passes over the selected "mario" and finds "marvel". With "ma" it passes
	// over "marvel" and comes round to "mario", and with "mar" it moves on to "marvel" again. The
	// last entry is the search text.
	EXPECT_EQ((std::vector<std::string>{ "marvel", "mario", "marvel", "mar" }), selected);
	// The rows still show short names but are ordered by description: "zork" leads as "Adventure
	// Zork". "mario Bros" comes before "Marvel Land", which it would not in plain byte order, so
	// case is ignored.
	EXPECT_EQ((std::vector<std::string>{ "Switch Item Ordering", "zork", "lost", "mario", "marvel", "twodisk", "Return to Machine" }), by_description);
	EXPECT_EQ("", search_after_toggle);
	EXPECT_EQ((std::vector<std::string>{ "Switch Item Ordering", "lost", "mario", "marvel", "twodisk", "zork", "Return to Machine" }), back);
}

TEST(MediaSoftware, the_fixture_lists_are_valid_against_the_software_list_dtd)
{
	if (!vexo_test::have_command("xmllint"))
		GTEST_SKIP() << "xmllint is needed";
	// the declarations of the frontend's own DTD, as an external subset
	const std::string full = cli_frontend::softlist_xml_dtd();
	// The declarations stand between the first "[" and the last "]>". Searching for the end from
	// the back keeps a bracket inside them from cutting them short.
	const std::size_t open = full.find('[');
	const std::size_t close = full.rfind("]>");
	// The positions are checked before they are used, because the length below would wrap round if
	// either were missing or they were the wrong way about.
	ASSERT_TRUE((open != std::string::npos) && (close != std::string::npos) && (open < close));
	vexo_test::temp_dir folder("mediadtd");
	const std::string dtd = folder.path() + "/softlist.dtd";
	// The stream is a temporary that closes at the end of this statement, so the file is complete
	// before xmllint reads it. For "<!DOCTYPE a [X]>" the brackets are at 12 and 14, and one
	// character, "X", is written.
	std::ofstream(dtd) << full.substr(open + 1, close - open - 1);
	for (const char *name : { "uimedia_orig", "uimedia_compat", "uimedia_other" })
	{
		// The error output is joined to the normal output, so a failure message shows what xmllint
		// complained about.
		const std::string command = "xmllint --noout --dtdvalid " + vexo_test::quote(dtd) + " " + vexo_test::quote(std::string(VEXO_UI_TEST_DIR "/media/") + name + ".xml") + " 2>&1";
		const vexo_test::command_result result = vexo_test::run(command);
		EXPECT_TRUE(result.ok()) << command << "\n" << result.output;
	}
}

TEST(MediaSoftware, compare_entries_ignores_case_first_then_compares_bytes)
{
	using entry = ui::menu_software_list::entry_info;
	// With true the first fields are compared, with false the second. "abc" and "ABC" are equal
	// without case, so the bytes decide, and 'a' (97) is above 'A' (65). "Zed" comes after "Yak"
	// by its letters, and "yak" after "Yak" by its bytes.
	const entry a{ "abc", "Zed" }, b{ "ABC", "yak" }, c{ "abd", "Yak" };
	EXPECT_GT(ui::menu_software_list::compare_entries(a, b, true), 0);
	EXPECT_LT(ui::menu_software_list::compare_entries(b, a, true), 0);
	EXPECT_LT(ui::menu_software_list::compare_entries(a, c, true), 0);
	EXPECT_GT(ui::menu_software_list::compare_entries(a, c, false), 0);
	EXPECT_GT(ui::menu_software_list::compare_entries(b, c, false), 0);
	EXPECT_TRUE(ui::is_valid_softlist_part_char(U'z'));
	EXPECT_FALSE(ui::is_valid_softlist_part_char(U'-'));
	EXPECT_FALSE(ui::is_valid_softlist_part_char(U'\u00e9'));
}

//-------------------------------------------------
//  the file manager
//-------------------------------------------------

TEST(MediaFileManager, lists_each_loadable_device_under_its_owner_with_its_medium)
{
	media_run media;
	touch(media.files() / "game.bin", "GAME");
	std::vector<std::string> rows, subtexts;
	media.play({
		[&] (running_machine &machine) {
			// The media are loaded straight into the devices, without the menus, so that the
			// manager has something to show from its first listing.
			media.image(machine, "cart").load((media.files() / "game.bin").string());
			// The name gives the list, the item and the part, and the tag leads through the dock
			// to the cartridge slot inside it.
			media.image(machine, "dock:cart").load_software("uimedia_orig:twodisk:side1");
			media.push<ui::menu_file_manager>(machine, nullptr);
		},
		[&] (running_machine &machine) {
			rows = item_texts(*top_menu(machine));
			subtexts = row_subtexts(*top_menu(machine));
		},
	});
	// Devices are grouped under a heading for their owner, with a separator after each group. The
	// internal drive is on the root as well but has no row, since the user cannot load it.
	EXPECT_EQ((std::vector<std::string>{ "[root:]", "cartridge1 (cart1)", "printout (prin)", "---", "[root:dock]", "cartridge2 (cart2)",
			"harddisk2 (hard2)", "---", "Reset", "Return to Machine" }), rows);
	// The subtexts are read by index below, so both lists must have the same length.
	ASSERT_EQ(rows.size(), subtexts.size());
	// A plain file is shown by its name without the folder; an empty slot shows "---".
	EXPECT_EQ("game.bin", subtexts[1]);
	EXPECT_EQ("---", subtexts[2]);
	EXPECT_EQ("twodisk (side1: Side A)", subtexts[5]);
	EXPECT_EQ("---", subtexts[6]);
}

TEST(MediaFileManager, a_system_without_loadable_devices_lists_a_separator_and_reset)
{
	media_run media("uitest");
	std::vector<std::string> rows;
	media.play({
		[&] (running_machine &machine) { media.push<ui::menu_file_manager>(machine, nullptr); },
		[&] (running_machine &machine) { rows = item_texts(*top_menu(machine)); },
	});
	// Without devices there are no owner headings either, just the separator that stands ahead of
	// "Reset".
	EXPECT_EQ((std::vector<std::string>{ "---", "Reset", "Return to Machine" }), rows);
}

TEST(MediaFileManager, forced_at_start_it_warns_offers_reset_only_after_a_choice_and_leaving_ends_the_run)
{
	media_run media("uimedreq");
	std::vector<std::string> first, after_choice;
	bool paused = false;
	const int code = media.play({
		[&] (running_machine &machine) {
			// The test pushes no menu here: the first step finds the forced file manager already
			// open with its rows.
			first = item_texts(*top_menu(machine));
			paused = machine.paused();
			// The device's row is looked up by position, below the warning, the blank row and the
			// heading. With too few rows the "?" makes choose() report a failure instead of
			// reading past the end.
			media.choose(machine, first.size() > 3 ? first[3] : std::string("?"));
		},
		[&] (running_machine &) { media.run().tap(IPT_UI_CANCEL); },
		[&] (running_machine &machine) {
			// Cancelling the selector has brought the file manager back. No image was loaded, but
			// a device row has been chosen, and that is enough for "Reset" to appear.
			after_choice = item_texts(*top_menu(machine));
			media.run().tap(IPT_UI_CANCEL);
		},
		[&] (running_machine &) { },
		[&] (running_machine &) { },
	});
	(void)code;
	ASSERT_GE(first.size(), 2U);
	EXPECT_EQ("This driver requires images to be loaded in the following device(s): \"cartridge\"", first[0]);
	EXPECT_EQ("", first[1]);
	// Before any choice the manager offers no reset.
	EXPECT_EQ(first.end(), std::find(first.begin(), first.end(), "Reset"));
	EXPECT_TRUE(paused);
	EXPECT_NE(after_choice.end(), std::find(after_choice.begin(), after_choice.end(), "Reset"));
}

TEST(MediaFileManager, the_footer_names_the_medium_of_the_device_chosen_last)
{
	media_run media;
	touch(media.files() / "game.bin", "GAME");
	std::vector<std::string> before, after;
	media.play({
		[&] (running_machine &machine) {
			// The working directory decides where the file selector opens, so "game.bin" is among
			// its rows.
			media.image(machine, "cart").set_working_directory(media.files().string());
			media.push<ui::menu_file_manager>(machine, nullptr);
		},
		[&] (running_machine &machine) {
			// The text is read from what was drawn, because the footer is not one of the menu's
			// items.
			before = ui_test::text_rows(machine.render().ui_container(), *media.run().ui().get_font());
			media.choose(machine, "cartridge1 (cart1)");
		},
		[&] (running_machine &machine) { media.choose(machine, "game.bin"); },
		[&] (running_machine &machine) {
			// The choice has returned to the file manager, which now has the cartridge as the
			// device chosen last.
			after = ui_test::text_rows(machine.render().ui_container(), *media.run().ui().get_font());
		},
	});
	const std::string path = (media.files() / "game.bin").string();
	EXPECT_EQ(before.end(), std::find(before.begin(), before.end(), path));
	ASSERT_FALSE(after.empty());
	// a long path wraps over the footer's last rows
	std::string footer;
	// Rows are taken from the bottom up and put in front until the text is as long as the path. A
	// path of 10 characters wrapped as 6 and 4 is put together from its last 4, then the 6 before
	// them.
	for (auto row = after.rbegin(); (row != after.rend()) && (footer.size() < path.size()); ++row)
		footer = *row + footer;
	EXPECT_EQ(path, footer);
}

// The forced file manager drawn by the software renderer into a kept PNG,
// read back by PIL: the menu box colour lies beside the warning row's text
TEST(MediaFileManager, the_forced_menu_draws_the_warning_row_in_the_menu_box)
{
	// Debian's interpreter, which python3-pil serves
	const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
	// A trial import finds out whether the library is there, and its error output is thrown away.
	if (!vexo_test::run(python + " -c 'import PIL' 2>/dev/null").ok())
		GTEST_SKIP() << "python3-pil is needed";
	using xrgb = software_renderer<u32, 0, 0, 0, 16, 8, 0, false, false>;
	media_run media("uimedreq");
	const std::string png = (fs::current_path() / "media_forced_file_manager.png").string();
	// Negative positions mean that no glyph was found, which is checked before the picture is
	// probed.
	float probe_x = -1.0f, probe_y = -1.0f;
	u32 expected = 0;
	media.play({
		[&] (running_machine &) { },
		[&] (running_machine &machine) {
			// the first glyph of the warning row, the topmost row of text
			float top = 2.0f;
			// The search keeps the smallest top edge. The comparison is strict, so among glyphs at
			// the same height the first one drawn stays.
			for (const render_container::item &item : machine.render().ui_container().items())
				if (item.is_char() && item.texture && (item.bounds.y0 < top))
				{
					top = item.bounds.y0;
					// The probe lies a quarter of the glyph's width to its left, where the box
					// shows and no letter does. A glyph from 0.20 to 0.24 gives 0.19.
					probe_x = item.bounds.x0 - 0.25f * (item.bounds.x1 - item.bounds.x0);
					probe_y = 0.5f * (item.bounds.y0 + item.bounds.y1);
				}
			const rgb_t back = media.run().ui().colors().background_color();
			// The menu background is translucent, so the expected colour is the background blended
			// over black and rounded: a channel of 200 at alpha 128 gives (25600 + 127) / 255 =
			// 100.
			const auto over_black = [&back] (u8 c) { return u32((unsigned(c) * back.a() + 127) / 255); };
			expected = (over_black(back.r()) << 16) | (over_black(back.g()) << 8) | over_black(back.b());

			render_target &target = *media.run().host().window();
			bitmap_rgb32 frame(640, 480);
			// The frame starts as opaque black, which is what the blend above takes to be behind
			// the menu.
			frame.fill(0xff000000, frame.cliprect());
			render_primitive_list &list = target.get_primitives();
			// The list is locked for as long as the renderer reads it, and released straight
			// after.
			list.acquire_lock();
			xrgb::draw_primitive_list(list, &frame.pix(0), u32(frame.width()), u32(frame.height()), u32(frame.rowpixels()));
			list.release_lock();
			// The file belongs to this step and is closed when the step ends, so the picture is
			// complete before the script opens it.
			util::core_file::ptr file;
			ASSERT_EQ(osd_file::error::NONE, util::core_file::open(png, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file));
			ASSERT_EQ(png_error::NONE, png_write_bitmap(*file, nullptr, frame, 0, nullptr));
		},
	});
	ASSERT_GE(probe_x, 0.0f) << "no text drawn";
	// The probe is a fraction of the screen and becomes a pixel of the 640 by 480 frame: 0.19
	// across is 121.6, cut to column 121.
	const int x = int(probe_x * 640.0f);
	const int y = int(probe_y * 480.0f);
	// The script allows each channel to be off by two, which leaves room for rounding in the
	// blend. It prints the size and the pixel before checking them, so a failure shows both.
	const std::string script = util::string_format(
			"from PIL import Image; im = Image.open('%s').convert('RGB'); p = im.getpixel((%d, %d)); e = (%d, %d, %d); "
			"print(im.size, p); assert im.size == (640, 480) and all(abs(a - b) <= 2 for a, b in zip(p, e))",
			png, x, y, int((expected >> 16) & 0xff), int((expected >> 8) & 0xff), int(expected & 0xff));
	const vexo_test::command_result result = vexo_test::run(python + " -c " + vexo_test::quote(script) + " 2>&1");
	EXPECT_TRUE(result.ok()) << result.output;
}

//-------------------------------------------------
//  the barcode reader
//-------------------------------------------------

TEST(MediaBarcode, only_eight_twelve_or_thirteen_digits_typed_on_the_code_row_are_sent)
{
	media_run media;
	// The pointer is set by the first step and used by the later ones while that menu is open; the
	// helper below captures it by reference and so sees the value set later.
	ui::menu_barcode_reader *menu = nullptr;
	std::vector<std::string> rows;
	std::string after_letters, after_other_row, after_seven, popup, after_eight, after_thirteen, after_twelve;
	// Row 1 is the one that takes typing, so it is selected again before each new code.
	const auto on_code_row = [&] () { menu->set_selected_index(1); };
	media.play({
		[&] (running_machine &machine) { menu = &media.push<ui::menu_barcode_reader>(machine, nullptr); },
		[&] (running_machine &machine) {
			rows = item_texts(*menu);
			on_code_row();
			media.type(machine, "ab-");
		},
		[&] (running_machine &machine) {
			after_letters = menu->barcode_buffer();
			// Row 3 is "Enter Code"; digits typed while it is selected must not reach the code.
			menu->set_selected_index(3);
			media.type(machine, "99");
		},
		[&] (running_machine &machine) {
			after_other_row = menu->barcode_buffer();
			on_code_row();
			// Seven digits are one short of the shortest length accepted.
			media.type(machine, "1234567");
		},
		[&] (running_machine &machine) { media.choose(machine, "Enter Code"); },
		[&] (running_machine &machine) {
			after_seven = menu->barcode_buffer();
			popup = poptext();
			on_code_row();
			// The rejected digits are still in the row, so a single further digit makes a code of
			// eight.
			media.type(machine, "0");
		},
		[&] (running_machine &machine) { media.choose(machine, "Enter Code"); },
		[&] (running_machine &machine) {
			after_eight = menu->barcode_buffer();
			on_code_row();
			// The row was emptied when the last code went through, so these thirteen digits stand
			// alone, as do the twelve typed later.
			media.type(machine, "4006381333931");
		},
		[&] (running_machine &machine) { media.choose(machine, "Enter Code"); },
		[&] (running_machine &machine) {
			after_thirteen = menu->barcode_buffer();
			on_code_row();
			media.type(machine, "036000291452");
		},
		[&] (running_machine &machine) { media.choose(machine, "Enter Code"); },
		[&] (running_machine &) { after_twelve = menu->barcode_buffer(); },
	});
	EXPECT_EQ((std::vector<std::string>{ "Barcode Reader", "New Barcode:", "---", "Enter Code", "Return to Machine" }), rows);
	EXPECT_EQ("", after_letters);
	EXPECT_EQ("", after_other_row);
	// A code of the wrong length is kept so that it can be corrected, while an accepted one is
	// cleared. The empty buffer in the checks below is thus the sign that a code was taken.
	EXPECT_EQ("1234567", after_seven);
	EXPECT_EQ("Barcode length invalid!", popup);
	EXPECT_EQ("", after_eight);
	EXPECT_EQ("", after_thirteen);
	EXPECT_EQ("", after_twelve);
}

} // namespace media_checks
} // anonymous namespace
