// The customisation menus: the settings menu (languages along a folder tree
// made here, catalogues made by msgfmt, the side panels), the font menu over
// a font list the test host offers and over the SDL and "none" font modules,
// the editor of one colour (steps, typed values, the palette) on a colour of
// the test's own, and the menu of the sixteen UI colours, its preview, its
// restore row and what it stores when it goes.
#include "menu_steps.h"

#include "ui/custui.h"
#include "ui/selmenu.h"

#include "language.h"

#include "input/input.h"
#include "input/ioport.h"
#include "input/uiinput.h"
#include "machine/emuopts.h"
#include "osdoptions.h"
#include "render/rendfont.h"

#include "osdplaceholders.h"
#ifdef VEXO_UI_SDL_FONTS
#include "font_sdl.h"
#endif

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using ui_test::row_index;
using ui_test::marked_row_texts;
using ui_test::run_menu_steps;
using ui_test::ui_run;

// a plain menu for the tests to push the colour menus over
class host_menu : public ui::menu
{
public:
	using menu::menu;

protected:
	void populate(float &, float &) override { item_append("host", std::string(), 0, nullptr); }
	// Lets the base class handle the keys and ignores the outcome, so this menu just waits beneath
	// the one under test and is on top again once that has closed.
	void handle() override { process(0); }
};

// The rows carry small numbers cast to pointers as their refs, which are compared and not
// followed. In the colour editor Alpha has 1 and Red has 2.
void *ref_of(unsigned ref) { return reinterpret_cast<void *>(std::uintptr_t(ref)); }

void select_row(ui::menu &top, const std::string &text)
{
	// A missing row is a fatal failure, but that returns from this helper alone: the step that
	// called it goes on, and its next tap acts on the row that was selected before.
	const int index = row_index(top, text);
	ASSERT_GE(index, 0) << text;
	top.set_selected_index(index);
}

void run_cancel(ui_run &run) { run.tap(IPT_UI_CANCEL); }

void type(ui::menu &top, ui_run &run, char32_t ch) { top.machine().ui_input().push_char_event(run.host().window(), ch); }

// quads of the UI container filled with this colour
int quads_of_color(ui::menu &top, rgb_t color)
{
	// The channels must match within 0.001, about a quarter of one byte step (1/255 is about
	// 0.0039), and textured quads do not count.
	int count = 0;
	for (const render_container::item *quad : ui_test::items_of(top.machine().render().ui_container(), CONTAINER_ITEM_QUAD))
	{
		const render_color &c = quad->color;
		const auto same = [] (float f, u8 byte) { return std::fabs(f - (byte / 255.0f)) < 1e-3f; };
		if (!quad->texture && same(c.a, color.a()) && same(c.r, color.r()) && same(c.g, color.g()) && same(c.b, color.b()))
			++count;
	}
	return count;
}

std::string subtext_of(ui::menu &top, const std::string &text)
{
	const int index = row_index(top, text);
	return (index < 0) ? std::string("<none>") : top.items()[index].subtext;
}

// All bits set stands for a missing row, so it cannot be taken for a row without flags, which
// gives 0.
u32 flags_of(ui::menu &top, const std::string &text)
{
	const int index = row_index(top, text);
	return (index < 0) ? ~0U : top.items()[index].flags;
}

constexpr u32 LEFT_ARROW = ui::menu::FLAG_LEFT_ARROW;
constexpr u32 RIGHT_ARROW = ui::menu::FLAG_RIGHT_ARROW;

TEST(ColourEditor, typed_values_steps_and_arrows)
{
	ui_run run("uitest");
	// Red sits one above the lowest value and blue at the highest, so a single step left is enough
	// to check the arrows at both ends of the range.
	rgb_t color(0x80, 0x01, 0x30, 0xff);
	std::vector<std::string> rows;
	bool typing = false, typing_rows_ok = false;
	std::string typed_after_extra, typed_after_backspace;
	// These begin at values the checks reject, so a step that does not record its result is
	// noticed.
	u32 red_after_typing = 0, green_after_empty = 0xff, alpha_after_left = 0;
	u32 red_flags_at_zero = 0, blue_flags_at_max = 0;
	std::string red_text;
	ASSERT_TRUE(run_menu_steps<host_menu>(run, {
		[&] (ui::menu &top) {
			// The editor is handed the address of color and writes to it as the user edits, so
			// later steps read the result from the variable while the menu is still open.
			ui::menu::stack_push<ui::menu_rgb_ui>(run.ui(), top.container(), &color, std::string("Background"));
		},
		[&] (ui::menu &top) {
			rows = marked_row_texts(top);
			red_text = subtext_of(top, "Red");
			blue_flags_at_max = flags_of(top, "Blue");
			// Red from 1 steps down to 0, then no further
			select_row(top, "Red");
			run.tap(IPT_UI_LEFT);
		},
		[&] (ui::menu &top) { red_flags_at_zero = flags_of(top, "Red"); run.tap(IPT_UI_LEFT); },
		[&] (ui::menu &) { run.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) {
			typing = static_cast<ui::menu_rgb_ui &>(top).typing();
			typing_rows_ok = (subtext_of(top, "Red") == "_") && (flags_of(top, "Red") == 0);
			type(top, run, U'3');
		},
		[&] (ui::menu &top) { type(top, run, U'0'); },
		[&] (ui::menu &top) { type(top, run, U'0'); },
		// a fourth digit, letters and punctuation are dropped, and navigation
		// and the arrows do not reach the menu while typing
		[&] (ui::menu &top) { type(top, run, U'7'); },
		[&] (ui::menu &top) { type(top, run, U'a'); },
		[&] (ui::menu &top) { type(top, run, U'.'); run.tap(IPT_UI_DOWN); },
		[&] (ui::menu &) { run.tap(IPT_UI_LEFT); },
		[&] (ui::menu &top) {
			typed_after_extra = static_cast<ui::menu_rgb_ui &>(top).typed();
			// The down key was tapped two steps earlier. A moved selection is added to the text,
			// so the one check on the typed digits covers it too.
			if (top.get_selection_ref() != ref_of(2))
				typed_after_extra += " (selection moved)";
			run.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) {
			red_after_typing = color.r();
			// typing started and ended with nothing typed stores 0
			select_row(top, "Green");
			run.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) { type(top, run, U'4'); },
		[&] (ui::menu &top) { type(top, run, char32_t(8)); },
		[&] (ui::menu &top) { type(top, run, char32_t(8)); },
		[&] (ui::menu &top) { typed_after_backspace = static_cast<ui::menu_rgb_ui &>(top).typed(); run.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) {
			green_after_empty = color.g();
			select_row(top, "Alpha");
			run.tap(IPT_UI_LEFT);
		},
		[&] (ui::menu &) { alpha_after_left = color.a(); },
	}));
	EXPECT_EQ((std::vector<std::string>{ "ARGB Settings", "Alpha", "Red", "Green", "Blue", "---", "Choose from palette", "---",
			"Return to Previous Menu" }), rows);
	// Values are padded on the left to three characters, so 1 is shown as two blanks and a digit.
	EXPECT_EQ("  1", red_text);
	EXPECT_EQ(LEFT_ARROW, blue_flags_at_max);
	// Read after one step left from 1: at 0 there is nothing lower, so the left arrow is gone and
	// the right one stays.
	EXPECT_EQ(RIGHT_ARROW, red_flags_at_zero);
	EXPECT_TRUE(typing);
	EXPECT_TRUE(typing_rows_ok);
	EXPECT_EQ("300", typed_after_extra);
	// The typed 300 is above a channel's range and is held at 255.
	EXPECT_EQ(255U, red_after_typing);
	EXPECT_EQ("", typed_after_backspace);
	// The 4 was typed and taken back, the second backspace met an empty text, and ending with
	// nothing typed gave 0, not the old 0x30.
	EXPECT_EQ(0U, green_after_empty);
	// 0x80 less one is 0x7f, as a left tap without Shift steps by 1.
	EXPECT_EQ(0x7fU, alpha_after_left);
	EXPECT_EQ(0xffU, color.b());
}

TEST(ColourMenu, palette_edit_shows_in_the_preview_and_is_stored_on_closing)
{
	ui_run run("uitest");
	std::vector<std::string> rows, palette_rows;
	rgb_t shown_background = 0, shown_text_bg = 0;
	std::string palette_red, editor_red;
	u32 palette_flags = 0;
	const void *editor_selection = nullptr;
	int violet_quads_before = -1, violet_previews = 0, menu_boxes_in_old_colour = 0;
	rgb_t ui_background_while_open = 0;
	ASSERT_TRUE(run_menu_steps<host_menu>(run, {
		[&] (ui::menu &top) {
			// six characters are not a colour; "0f..." is one
			run.ui().options().set_value("ui_bg_color", "ff0000", OPTION_PRIORITY_CMDLINE);
			run.ui().options().set_value("ui_text_bg_color", "0f0a0b0c", OPTION_PRIORITY_CMDLINE);
			ui::menu::stack_push<ui::menu_colors_ui>(run.ui(), top.container());
		},
		[&] (ui::menu &top) {
			rows = marked_row_texts(top);
			// The menu works on a table of its own, filled from the options when it opens; it is
			// read here before any edit.
			shown_background = static_cast<ui::menu_colors_ui &>(top).color(ui::menu_colors_ui::MUI_BACKGROUND_COLOR);
			shown_text_bg = static_cast<ui::menu_colors_ui &>(top).color(ui::menu_colors_ui::MUI_TEXT_BG_COLOR);
			violet_quads_before = quads_of_color(top, rgb_t(0xff8f00ff));
			select_row(top, "Background");
			run.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) { select_row(top, "Choose from palette"); run.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) {
			palette_rows = marked_row_texts(top);
			palette_red = subtext_of(top, "Red");
			palette_flags = flags_of(top, "Red");
			select_row(top, "Violet");
			run.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) {
			editor_selection = top.get_selection_ref();
			editor_red = subtext_of(top, "Red");
			run.tap(IPT_UI_CANCEL);
		},
		[&] (ui::menu &top) {
			// The colour menu is on top again after the palette and the editor. Its preview is
			// drawn from the edited table, while its boxes take the colours the UI had when it
			// opened.
			violet_previews = quads_of_color(top, rgb_t(0xff8f00ff));
			menu_boxes_in_old_colour = quads_of_color(top, rgb_t(0xef101030));
			ui_background_while_open = run.ui().colors().background_color();
			run.tap(IPT_UI_CANCEL);
		},
		[&] (ui::menu &) { },
	}));
	std::vector<std::string> expected = { "Normal text", "Selected color", "Normal text background", "Selected background color",
			"Subitem color", "Clone", "Border", "Background", "Dipswitch", "Unavailable color", "Slider color",
			"Gfx viewer background", "Mouse over color", "Mouse over background color", "Mouse down color",
			"Mouse down background color", "---", "Restore originals colors", "Return to Previous Menu" };
	EXPECT_EQ(expected, rows);
	// "ff0000" is not taken as a colour, so the entry shows the standard 0xef101030 instead.
	EXPECT_EQ(0xef101030U, u32(shown_background));
	EXPECT_EQ(0x0f0a0b0cU, u32(shown_text_bg));

	EXPECT_EQ((std::vector<std::string>{ "White", "Silver", "Gray", "Black", "Red", "Orange", "Yellow", "Green", "Blue", "Violet",
			"---", "Return to Previous Menu" }), palette_rows);
	// The palette shows its colours as ARGB in eight hex digits, here full alpha FF in front of
	// the red FF0000.
	EXPECT_EQ("FFFF0000", palette_red);
	EXPECT_EQ(ui::menu::FLAG_COLOR_BOX, palette_flags);
	// back in the editor on its first row, showing the new colour
	EXPECT_EQ(ref_of(1), editor_selection);
	// The red byte of violet ff8f00ff is 0x8f, 8 * 16 + 15 = 143, which the editor shows in
	// decimal.
	EXPECT_EQ("143", editor_red);

	// the preview body in the edited colour, the menus still in the old one
	EXPECT_EQ(0, violet_quads_before);
	EXPECT_EQ(1, violet_previews);
	EXPECT_GE(menu_boxes_in_old_colour, 1);
	// The edit stays in the menu's table until the menu closes; the UI's own colours do not follow
	// it while it is open.
	EXPECT_EQ(0xef101030U, u32(ui_background_while_open));

	// closing stored every colour and refreshed the UI's colours
	const ui_options &options = run.ui().options();
	// Written as eight lower-case hex digits with the alpha first, which also replaces the
	// six-character text set at the start.
	EXPECT_STREQ("ff8f00ff", options.value("ui_bg_color"));
	EXPECT_STREQ("0f0a0b0c", options.value("ui_text_bg_color"));
	// This colour and the next two were not edited. They are stored as well, since closing writes
	// the whole table and not just the changed entry.
	EXPECT_STREQ("ffffffff", options.value("ui_border_color"));
	EXPECT_STREQ("b0606000", options.value("ui_mousedown_bg_color"));
	EXPECT_STREQ("ff404040", options.value("ui_unavail_color"));
	EXPECT_EQ(0xff8f00ffU, u32(run.ui().colors().background_color()));
	EXPECT_EQ(0x0f0a0b0cU, u32(run.ui().colors().text_bg_color()));
}

TEST(ColourMenu, restore_changes_the_table_and_only_closing_stores_it)
{
	ui_run run("uitest");
	rgb_t restored_text = 0;
	std::string option_while_open;
	rgb_t ui_text_while_open = 0, menu_text_while_open = 0, menu_text_after = 0;
	const void *selection_after_restore = nullptr;
	ASSERT_TRUE(run_menu_steps<host_menu>(run, {
		[&] (ui::menu &top) {
			// The UI and the menus' shared state keep separate copies of the colours, so both are
			// refreshed after the option is set for the green text to reach either.
			run.ui().options().set_value("ui_text_color", "ff00ff00", OPTION_PRIORITY_CMDLINE);
			run.ui().refresh_colors();
			top.state()->refresh_colors(run.ui().options());
			ui::menu::stack_push<ui::menu_colors_ui>(run.ui(), top.container());
		},
		[&] (ui::menu &top) { select_row(top, "Restore originals colors"); run.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) {
			restored_text = static_cast<ui::menu_colors_ui &>(top).color(ui::menu_colors_ui::MUI_TEXT_COLOR);
			selection_after_restore = top.get_selection_ref();
			option_while_open = run.ui().options().value("ui_text_color");
			ui_text_while_open = run.ui().colors().text_color();
			menu_text_while_open = top.state()->colors().text_color();
			run.tap(IPT_UI_CANCEL);
		},
		[&] (ui::menu &top) { menu_text_after = top.state()->colors().text_color(); },
	}));
	EXPECT_EQ(0xffffffffU, u32(restored_text));
	EXPECT_EQ(ref_of(ui::menu_colors_ui::MUI_RESTORE), selection_after_restore);
	EXPECT_EQ("ff00ff00", option_while_open);
	// Restoring made the table's text colour white, yet the option, the UI's colours and the
	// menus' colours are still green: three places that closing the menu brings up to date.
	EXPECT_EQ(0xff00ff00U, u32(ui_text_while_open));
	EXPECT_EQ(0xff00ff00U, u32(menu_text_while_open));
	EXPECT_STREQ("ffffffff", run.ui().options().value("ui_text_color"));
	EXPECT_EQ(0xffffffffU, u32(run.ui().colors().text_color()));
	EXPECT_EQ(0xffffffffU, u32(menu_text_after));
}

// every drawn row holding this text
bool drawn(const std::vector<std::string> &rows, const std::string &text)
{
	// Matches a part of a row, since the text looked for may be drawn with more beside it, and
	// stops at the first row that has it.
	for (const std::string &row : rows)
		if (row.find(text) != std::string::npos)
			return true;
	return false;
}

TEST(ColourMenu, titles_hint_and_preview_labels_are_drawn)
{
	ui_run run("uitest");
	rgb_t color(0xff123456);
	std::vector<std::string> menu_rows, editor_rows;
	std::string select_name;
	ASSERT_TRUE(run_menu_steps<host_menu>(run, {
		[&] (ui::menu &top) { ui::menu::stack_push<ui::menu_colors_ui>(run.ui(), top.container()); },
		[&] (ui::menu &top) {
			menu_rows = ui_test::text_rows(top.machine().render().ui_container(), *run.ui().get_font());
			// The hint names the key bound to select, so the expected sentence is built from the
			// current binding and not from a fixed key name.
			select_name = top.machine().input().seq_name(top.machine().ioport().type_seq(IPT_UI_SELECT, 0, SEQ_TYPE_STANDARD));
			ui::menu::stack_push<ui::menu_rgb_ui>(run.ui(), top.container(), &color, std::string("Border"));
		},
		[&] (ui::menu &top) { editor_rows = ui_test::text_rows(top.machine().render().ui_container(), *run.ui().get_font()); },
	}));
	ASSERT_FALSE(select_name.empty());
	for (const std::string &text : { std::string("UI Colors Settings"),
			"Double click or press " + select_name + " to change the color value",
			std::string("Menu Preview"), std::string("Subitem"), std::string("Mouse Over") })
		EXPECT_TRUE(drawn(menu_rows, text)) << text;
	EXPECT_TRUE(drawn(editor_rows, "Border"));
	EXPECT_TRUE(drawn(editor_rows, "Color preview ="));
	// The colour menu is still on the stack beneath the editor, but its title is not drawn.
	EXPECT_FALSE(drawn(editor_rows, "UI Colors Settings"));
}

//**************************************************************************
//  FONT MENU
//**************************************************************************

using font_list = std::vector<std::pair<std::string, std::string> >;

// The first string is what goes into the option, the family and, after a bar, the style; the
// second is what the menu shows. A family without a style has no bar.
const font_list host_fonts = {
	{ "DejaVu Sans|Bold", "DejaVu Sans Bold" },
	{ "DejaVu Sans Mono", "DejaVu Sans Mono" },
	{ "Liberation Serif|Italic", "Liberation Serif Italic" } };

// the font menu pushed over the host menu, with a handler that records its calls
struct font_menu_run
{
	// The fonts are handed to the host before a run starts, so they are there when the menu asks
	// for its list.
	explicit font_menu_run(const font_list &fonts) : run("uitest") { run.host().font_families = fonts; }

	ui_test::menu_step push()
	{
		return [this] (ui::menu &top) {
			// The handler writes to this object, which therefore has to live until the menu has
			// closed. calls gets one entry per call, so the tests can check both how often the
			// handler ran and what it was told.
			ui::menu::stack_push<ui::menu_font_ui>(run.ui(), top.container(), [this] (bool changed) { calls.push_back(changed); });
		};
	}

	ui_run run;
	std::vector<bool> calls;
};

TEST(FontMenu, lists_default_then_the_hosts_fonts_and_keeps_an_unknown_font)
{
	font_menu_run f(host_fonts);
	f.run.options().set_value(OPTION_UI_FONT, "Nowhere Sans", OPTION_PRIORITY_CMDLINE);
	std::vector<std::string> rows;
	font_list fonts;
	std::string font_text, lines_text, size_text;
	u32 font_flags = 0, lines_flags = 0, size_flags = 0;
	ASSERT_TRUE(run_menu_steps<host_menu>(f.run, {
		f.push(),
		[&] (ui::menu &top) {
			rows = marked_row_texts(top);
			fonts = static_cast<ui::menu_font_ui &>(top).fonts();
			font_text = subtext_of(top, "UI Font");
			font_flags = flags_of(top, "UI Font");
			lines_text = subtext_of(top, "Lines");
			lines_flags = flags_of(top, "Lines");
			size_text = subtext_of(top, "Infos text size");
			size_flags = flags_of(top, "Infos text size");
			run_cancel(f.run);
		},
		[&] (ui::menu &) { },
	}));
	EXPECT_EQ((std::vector<std::string>{ "UI Font", "Lines", "---", "Infos text size", "---", "Return to Previous Menu" }), rows);
	font_list expected = host_fonts;
	expected.insert(expected.begin(), { "default", "default" });
	EXPECT_EQ(expected, fonts);
	// A font the list does not hold is shown as the first entry, which is why the row has the
	// right arrow alone.
	EXPECT_EQ("default", font_text);
	EXPECT_EQ(RIGHT_ARROW, font_flags);
	EXPECT_EQ("30", lines_text);
	EXPECT_EQ(LEFT_ARROW | RIGHT_ARROW, lines_flags);
	EXPECT_EQ("0.75", size_text);
	EXPECT_EQ(LEFT_ARROW | RIGHT_ARROW, size_flags);
	// closed unchanged: nothing stored, the opener told so
	EXPECT_STREQ("Nowhere Sans", f.run.options().value(OPTION_UI_FONT));
	EXPECT_EQ(std::vector<bool>{ false }, f.calls);
}

TEST(FontMenu, arrows_follow_the_bounds_and_the_host_list)
{
	// Lines runs from 25 to 40: the left arrow alone remains at 40 and the right one alone at 25.
	// uifont is the stored name and shown the text expected for it, so "Liberation Serif|Italic"
	// appears with a blank in place of the bar.
	const struct { const char *rows; font_list fonts; const char *uifont; const char *shown; u32 lines_flags; u32 font_flags; } cases[] = {
		{ "40", host_fonts, "DejaVu Sans Mono", "DejaVu Sans Mono", LEFT_ARROW, LEFT_ARROW | RIGHT_ARROW },
		{ "25", host_fonts, "Liberation Serif|Italic", "Liberation Serif Italic", RIGHT_ARROW, LEFT_ARROW },
		// names match exactly
		{ "30", host_fonts, "dejavu sans mono", "default", LEFT_ARROW | RIGHT_ARROW, RIGHT_ARROW },
		// a host without fonts (the "none" module) leaves "default" alone
		{ "30", font_list(), "default", "default", LEFT_ARROW | RIGHT_ARROW, 0 },
	};
	for (const auto &c : cases)
	{
		font_menu_run f(c.fonts);
		f.run.options().set_value(OPTION_UI_FONT, c.uifont, OPTION_PRIORITY_CMDLINE);
		std::string lines, font;
		u32 lines_flags = ~0U, font_flags = ~0U;
		ASSERT_TRUE(run_menu_steps<host_menu>(f.run, {
			[&] (ui::menu &top) {
				// Set before the menu is pushed, because the row takes its value from the option
				// on opening. push() gives back a step, which is called at once with the current
				// menu.
				f.run.ui().options().set_value("font_rows", c.rows, OPTION_PRIORITY_CMDLINE);
				f.push()(top);
			},
			[&] (ui::menu &top) {
				lines = subtext_of(top, "Lines");
				lines_flags = flags_of(top, "Lines");
				font = subtext_of(top, "UI Font");
				font_flags = flags_of(top, "UI Font");
			},
		}));
		EXPECT_EQ(c.rows, lines) << c.uifont;
		EXPECT_EQ(c.lines_flags, lines_flags) << c.uifont;
		EXPECT_EQ(c.shown, font) << c.uifont;
		EXPECT_EQ(c.font_flags, font_flags) << c.uifont;
	}
}

TEST(FontMenu, steps_are_stored_together_on_closing)
{
	font_menu_run f(host_fonts);
	std::vector<std::string> sizes;
	std::string lines_after;
	std::string font_after;
	ASSERT_TRUE(run_menu_steps<host_menu>(f.run, {
		f.push(),
		[&] (ui::menu &top) { select_row(top, "Infos text size"); f.run.tap(IPT_UI_RIGHT); },
		[&] (ui::menu &top) { sizes.push_back(subtext_of(top, "Infos text size")); f.run.tap(IPT_UI_LEFT); },
		[&] (ui::menu &top) { sizes.push_back(subtext_of(top, "Infos text size")); f.run.tap(IPT_UI_LEFT); },
		[&] (ui::menu &top) {
			sizes.push_back(subtext_of(top, "Infos text size"));
			// nothing is stored while the menu is open
			sizes.push_back(f.run.ui().options().value("infos_text_size"));
			select_row(top, "Lines");
			f.run.tap(IPT_UI_LEFT);
		},
		[&] (ui::menu &top) { lines_after = subtext_of(top, "Lines"); select_row(top, "UI Font"); f.run.tap(IPT_UI_RIGHT); },
		[&] (ui::menu &top) { font_after = subtext_of(top, "UI Font"); run_cancel(f.run); },
		[&] (ui::menu &) { },
	}));
	// From 0.75 one step of 0.05 right gives 0.80, and two left give 0.75 and 0.70. The fourth
	// text is the option, read while the menu showed 0.70 and still at 0.75.
	EXPECT_EQ((std::vector<std::string>{ "0.80", "0.75", "0.70", "0.75" }), sizes);
	EXPECT_EQ("29", lines_after);
	EXPECT_EQ("DejaVu Sans Bold", font_after);
	// The option gets the name with the bar, not the text the row shows.
	EXPECT_STREQ("DejaVu Sans|Bold", f.run.options().value(OPTION_UI_FONT));
	EXPECT_NEAR(0.70, f.run.ui().options().float_value("infos_text_size"), 1e-6);
	EXPECT_EQ(29, f.run.ui().options().int_value("font_rows"));
	// Closing has already put the new count to use: with 29 rows the font height is 1/29, without
	// a restart.
	EXPECT_FLOAT_EQ(1.0f / 29.0f, f.run.ui().target_font_height());
	EXPECT_EQ(std::vector<bool>{ true }, f.calls);
}

TEST(FontMenu, choosing_the_current_font_is_a_change)
{
	font_menu_run f(host_fonts);
	f.run.options().set_value(OPTION_UI_FONT, "Nowhere Sans", OPTION_PRIORITY_CMDLINE);
	std::vector<std::string> choices;
	int chosen_row = -1;
	ASSERT_TRUE(run_menu_steps<host_menu>(f.run, {
		f.push(),
		[&] (ui::menu &top) { select_row(top, "UI Font"); f.run.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) {
			choices = marked_row_texts(top);
			chosen_row = top.selected_index();
			f.run.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &) { run_cancel(f.run); },
		[&] (ui::menu &) { },
	}));
	ASSERT_GE(choices.size(), 4U);
	// Just the four leading rows are compared, as the selector's own closing rows follow the
	// fonts.
	EXPECT_EQ((std::vector<std::string>{ "default", "DejaVu Sans Bold", "DejaVu Sans Mono", "Liberation Serif Italic" }),
			std::vector<std::string>(choices.begin(), choices.begin() + 4));
	EXPECT_EQ(0, chosen_row);
	// "default" chosen again still counts: all three are written
	EXPECT_STREQ("default", f.run.options().value(OPTION_UI_FONT));
	// Neither value was changed, so comparing values could not show a write. The priority can: the
	// test sets neither option itself, so the command line priority has to come from the menu
	// storing them.
	EXPECT_EQ(OPTION_PRIORITY_CMDLINE, f.run.ui().options().get_entry("font_rows")->priority());
	EXPECT_EQ(OPTION_PRIORITY_CMDLINE, f.run.ui().options().get_entry("infos_text_size")->priority());
	EXPECT_EQ(std::vector<bool>{ true }, f.calls);
}

TEST(FontMenu, the_sample_box_shows_only_on_the_text_size)
{
	font_menu_run f(host_fonts);
	std::vector<std::string> on_font, on_size;
	ASSERT_TRUE(run_menu_steps<host_menu>(f.run, {
		f.push(),
		[&] (ui::menu &top) {
			on_font = ui_test::text_rows(top.machine().render().ui_container(), *f.run.ui().get_font());
			select_row(top, "Infos text size");
		},
		[&] (ui::menu &top) { on_size = ui_test::text_rows(top.machine().render().ui_container(), *f.run.ui().get_font()); },
	}));
	const std::string sample = "Sample text - Lorem ipsum";
	EXPECT_TRUE(drawn(on_font, "UI Fonts Settings"));
	EXPECT_FALSE(drawn(on_font, sample));
	EXPECT_TRUE(drawn(on_size, sample));
	EXPECT_TRUE(drawn(on_size, "UI Fonts Settings"));
}

// the font menu over a real font module of the host
struct module_font_menu_run : font_menu_run
{
	// The base class gets an empty list, since the fonts come from font_source. The module is
	// started here and stopped in the destructor; module_options is declared ahead of module and
	// so outlives it.
	explicit module_font_menu_run(osd_module_creator creator) : font_menu_run(font_list()), module(creator())
	{
		EXPECT_EQ(0, module->init(module_options));
		// Passes the host's font query on to the module. The cast to a reference throws when the
		// creator made something other than a font module.
		run.host().font_source = [this] (const std::string &path, font_list &result) {
			return dynamic_cast<font_module &>(*module).get_font_families(path, result);
		};
	}
	~module_font_menu_run() { module->exit(); }

	osd_options module_options;
	std::unique_ptr<osd_module> module;
};

#ifdef VEXO_UI_SDL_FONTS
} // anonymous namespace

// fontconfig keeps its first configuration for the whole process
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXO_CUSTUI_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VEXO_CUSTUI_ASAN)
// LeakSanitizer finds this hook by its C name. Inside the anonymous namespace it would have
// internal linkage, so the namespace is closed around it and the symbol is kept visible and used.
// The line drops leaks whose call stack passes through libfontconfig.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
	return "leak:libfontconfig\n";
}

// Keeps LeakSanitizer from printing its summary of the suppressed leaks at exit.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_options()
{
	return "print_suppressions=0";
}
#endif

namespace {

TEST(FontMenu, lists_the_fonts_fc_list_lists_after_default)
{
	if (!vexo_test::have_command("fc-list"))
		GTEST_SKIP() << "fc-list is not installed";
	// Both sides are text with one line per font, the stored name, a tab and the shown text, so
	// whole lists are compared at once. "default" is put in front here because it is the menu's
	// own entry and not a font that fc-list knows.
	const std::string expected = "default\tdefault\n" + vexo_test::run_command(
			"fc-list ':fontformat=TrueType' family style | python3 " VEXO_UI_TEST_DIR "/font_families.py");
	module_font_menu_run f(FONT_SDL);
	f.run.options().set_value(OPTION_FONTPATH, "fontsdir", OPTION_PRIORITY_CMDLINE);
	std::string listed;
	ASSERT_TRUE(run_menu_steps<host_menu>(f.run, {
		f.push(),
		[&] (ui::menu &top) {
			for (const auto &[name, shown] : static_cast<ui::menu_font_ui &>(top).fonts())
				listed += name + "\t" + shown + "\n";
		},
	}));
	EXPECT_EQ(expected, listed);
	// Guards against two lists agreeing because both hold no fonts; it needs DejaVu Sans with its
	// bold style on the host.
	EXPECT_NE(std::string::npos, listed.find("\nDejaVu Sans|Bold\tDejaVu Sans Bold\n"));
	EXPECT_EQ("fontsdir", f.run.host().asked_font_path);
}
#endif

TEST(FontMenu, the_none_module_leaves_default_alone)
{
	module_font_menu_run f(FONT_NONE);
	font_list fonts;
	u32 flags = ~0U;
	ASSERT_TRUE(run_menu_steps<host_menu>(f.run, {
		f.push(),
		[&] (ui::menu &top) { fonts = static_cast<ui::menu_font_ui &>(top).fonts(); flags = flags_of(top, "UI Font"); },
	}));
	EXPECT_EQ((font_list{ { "default", "default" } }), fonts);
	// With "default" as the single entry there is nothing to step to, so neither arrow is shown.
	// The start value ~0U keeps a step that did not run from passing.
	EXPECT_EQ(0U, flags);
}


//**************************************************************************
//  CUSTOMISATION MENU
//**************************************************************************

// a catalogue made by msgfmt in folder/name translating each pair
void write_catalogue(ui_run &run, const std::string &folder, const std::vector<std::pair<std::string, std::string> > &texts)
{
	// The first entry is the catalogue's header; its charset marks the texts as UTF-8, which the
	// accented ones need. The pairs go in without escaping, so they must hold no quotes or
	// backslashes.
	std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
	for (const auto &[from, to] : texts)
		po += "\nmsgid \"" + from + "\"\nmsgstr \"" + to + "\"\n";
	std::filesystem::create_directories(run.folder().file(folder));
	run.folder().write(folder + "/strings.po", po);
	const std::string command = "msgfmt -o '" + run.folder().file(folder + "/strings.mo") + "' '" + run.folder().file(folder + "/strings.po") + "'";
	// A fatal failure returns from this function alone, so callers wrap the call in
	// ASSERT_NO_FATAL_FAILURE to stop there too.
	ASSERT_EQ(0, std::system(command.c_str()));
}

// the customisation menu pushed over the host menu; the side panels start
// shown and the UI untranslated, and are left so
struct custom_menu_run
{
	custom_menu_run() : run("uitest")
	{
		// These globals belong to the process and not to a run, so they are set before a test and
		// put back after it; otherwise a panel state or reset flag left by one test would reach
		// the next.
		ui_globals::panels_status = 0;
		ui_globals::reset = false;
		run.options().set_value(OPTION_LANGUAGEPATH, run.folder().file("lang"), OPTION_PRIORITY_CMDLINE);
	}
	~custom_menu_run()
	{
		ui_globals::panels_status = 0;
		ui_globals::reset = false;
		// The loaded translation is shared by the process as well. Without loading anew, the
		// Portuguese texts of one test would change the rows that later tests look up by their
		// English names.
		run.options().set_value(OPTION_LANGUAGE, "", OPTION_PRIORITY_CMDLINE);
		load_translation(run.options());
	}

	void folders(const std::vector<std::string> &names)
	{
		// Names are relative to the run's folder, and missing parents such as "lang" are made on
		// the way.
		for (const std::string &name : names)
			std::filesystem::create_directories(run.folder().file(name));
	}

	ui_test::menu_step push()
	{
		return [this] (ui::menu &top) {
			ui::menu::stack_push<ui::menu_custom_ui>(run.ui(), top.container(), [this] () { ++calls; });
		};
	}

	ui_run run;
	int calls = 0;
};

TEST(CustomMenu, languages_are_the_folders_sorted_without_case)
{
	custom_menu_run c;
	c.folders({ "lang/pt_BR", "lang/de", "lang/English", "more/de" });
	// a plain file is no language
	c.run.folder().write("lang/README", "not a language\n");
	// The option takes several folders split at semicolons. Both hold a "de", which shows what
	// happens to a name found twice.
	c.run.options().set_value(OPTION_LANGUAGEPATH, c.run.folder().file("lang") + ";" + c.run.folder().file("more"), OPTION_PRIORITY_CMDLINE);
	// Differs from the folder "English" in case, so the row finds it just when the comparison
	// ignores case.
	c.run.options().set_value(OPTION_LANGUAGE, "english", OPTION_PRIORITY_CMDLINE);
	std::vector<std::string> rows, languages;
	std::string language, header;
	u32 language_flags = 0;
	std::vector<std::string> drawn_rows;
	ASSERT_TRUE(run_menu_steps<host_menu>(c.run, {
		c.push(),
		[&] (ui::menu &top) {
			rows = marked_row_texts(top);
			languages = static_cast<ui::menu_custom_ui &>(top).languages();
			language = subtext_of(top, "Language");
			language_flags = flags_of(top, "Language");
			drawn_rows = ui_test::text_rows(top.machine().render().ui_container(), *c.run.ui().get_font());
			run_cancel(c.run);
		},
		[&] (ui::menu &) { },
	}));
	EXPECT_EQ((std::vector<std::string>{ "Fonts", "Colors", "Language", "Show side panels", "---", "Return to Previous Menu" }), rows);
	// a name found in two folders is listed twice
	EXPECT_EQ((std::vector<std::string>{ "de", "de", "English", "pt (BR)" }), languages);
	EXPECT_EQ("English", language);
	EXPECT_EQ(LEFT_ARROW | RIGHT_ARROW, language_flags);
	EXPECT_TRUE(drawn(drawn_rows, "Custom UI Settings"));
	// closing stores the entry found, in its own spelling
	EXPECT_STREQ("English", c.run.options().value(OPTION_LANGUAGE));
	// Closing sets the reset flag, which the fixture had cleared, even though the user changed
	// nothing.
	EXPECT_TRUE(ui_globals::reset);
	EXPECT_EQ(1, c.calls);
}

TEST(CustomMenu, a_chosen_language_is_stored_and_loaded)
{
	custom_menu_run c;
	c.folders({ "lang/de", "lang/English" });
	// The folder's name has an underscore, while the menu shows "pt (BR)". The last checks show
	// that the shown form is stored and that the catalogue is still found from it.
	ASSERT_NO_FATAL_FAILURE(write_catalogue(c.run, "lang/pt_BR", { { "Show side panels", "Mostrar painéis laterais" } }));
	c.run.options().set_value(OPTION_LANGUAGE, "English", OPTION_PRIORITY_CMDLINE);
	std::vector<std::string> choices;
	std::string shown_after_choice;
	std::string translated_while_open;
	ASSERT_TRUE(run_menu_steps<host_menu>(c.run, {
		c.push(),
		[&] (ui::menu &top) { select_row(top, "Language"); c.run.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) {
			choices = marked_row_texts(top);
			select_row(top, "pt (BR)");
			c.run.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) {
			shown_after_choice = subtext_of(top, "Language");
			// Read before the menu closes: the choice changes the row but does not load the
			// catalogue yet.
			translated_while_open = TR("Show side panels");
			run_cancel(c.run);
		},
		[&] (ui::menu &) { },
	}));
	ASSERT_GE(choices.size(), 3U);
	EXPECT_EQ((std::vector<std::string>{ "de", "English", "pt (BR)" }), std::vector<std::string>(choices.begin(), choices.begin() + 3));
	EXPECT_EQ("pt (BR)", shown_after_choice);
	EXPECT_EQ("Show side panels", translated_while_open);
	EXPECT_STREQ("pt (BR)", c.run.options().value(OPTION_LANGUAGE));
	EXPECT_STREQ("Mostrar painéis laterais", TR("Show side panels"));
}

TEST(CustomMenu, a_language_naming_no_folder_is_kept_unless_the_user_moves)
{
	// English is the default, and only other catalogues are installed
	for (const bool move : { false, true })
	{
		custom_menu_run c;
		c.folders({ "lang/de" });
		ASSERT_NO_FATAL_FAILURE(write_catalogue(c.run, "lang/pt_BR", { { "Fonts", "Fontes" } }));
		std::string shown;
		ASSERT_TRUE(run_menu_steps<host_menu>(c.run, {
			c.push(),
			[&] (ui::menu &top) {
				// The option says English, which has no folder here, so the row shows the first
				// entry, "de".
				shown = subtext_of(top, "Language");
				if (move)
				{
					select_row(top, "Language");
					c.run.tap(IPT_UI_RIGHT);
				}
			},
			[&] (ui::menu &) { run_cancel(c.run); },
			[&] (ui::menu &) { },
		}));
		EXPECT_EQ("de", shown) << move;
		// Without a move the shown "de" must not be stored, since the user did not choose it. One
		// step right from "de" reaches "pt (BR)", which is stored and its catalogue loaded.
		EXPECT_STREQ(move ? "pt (BR)" : "English", c.run.options().value(OPTION_LANGUAGE)) << move;
		EXPECT_STREQ(move ? "Fontes" : "Fonts", TR("Fonts")) << move;
		EXPECT_TRUE(ui_globals::reset) << move;
	}
}

TEST(CustomMenu, one_language_has_no_arrows_and_none_leaves_the_option_alone)
{
	for (const bool one : { true, false })
	{
		custom_menu_run c;
		if (one)
			c.folders({ "lang/de" });
		// No folder has this name in either pass, so the check at the end can tell an untouched
		// option from one overwritten with a listed language.
		c.run.options().set_value(OPTION_LANGUAGE, "Klingon", OPTION_PRIORITY_CMDLINE);
		std::vector<std::string> rows;
		u32 flags = ~0U;
		ASSERT_TRUE(run_menu_steps<host_menu>(c.run, {
			c.push(),
			[&] (ui::menu &top) { rows = marked_row_texts(top); flags = flags_of(top, "Language"); run_cancel(c.run); },
			[&] (ui::menu &) { },
		}));
		if (one)
		{
			EXPECT_EQ(0U, flags);
		}
		else
		{
			// With no languages the Language row is left out altogether, so flags holds the ~0U of
			// a missing row and is not checked in this pass.
			EXPECT_EQ((std::vector<std::string>{ "Fonts", "Colors", "Show side panels", "---", "Return to Previous Menu" }), rows);
		}
		EXPECT_STREQ("Klingon", c.run.options().value(OPTION_LANGUAGE)) << one;
		EXPECT_EQ(1, c.calls);
	}
}

TEST(CustomMenu, side_panel_states_and_when_they_are_stored)
{
	custom_menu_run c;
	std::vector<std::pair<std::string, u32> > states;
	// Keeps text and arrows together, read at the start of a step and so showing the outcome of
	// the tap before.
	const auto note = [&] (ui::menu &top) { states.emplace_back(subtext_of(top, "Show side panels"), flags_of(top, "Show side panels")); };
	int status_after_choice = -1, option_while_open = -1;
	ASSERT_TRUE(run_menu_steps<host_menu>(c.run, {
		c.push(),
		[&] (ui::menu &top) { note(top); select_row(top, "Show side panels"); c.run.tap(IPT_UI_RIGHT); },
		[&] (ui::menu &top) { note(top); c.run.tap(IPT_UI_RIGHT); },
		[&] (ui::menu &top) { note(top); c.run.tap(IPT_UI_RIGHT); },
		[&] (ui::menu &top) { note(top); c.run.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) { select_row(top, "Hide Info/Image"); c.run.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) {
			note(top);
			status_after_choice = ui_globals::panels_status;
			option_while_open = c.run.ui().options().hide_main_panel();
			run_cancel(c.run);
		},
		[&] (ui::menu &) { },
	}));
	// Three steps right walk from Show All to Hide Both, the last state, which has the left arrow
	// alone. Select then opens the list of states, where Hide Info/Image is picked directly.
	EXPECT_EQ((std::vector<std::pair<std::string, u32> >{ { "Show All", RIGHT_ARROW }, { "Hide Filters", LEFT_ARROW | RIGHT_ARROW },
			{ "Hide Info/Image", LEFT_ARROW | RIGHT_ARROW }, { "Hide Both", LEFT_ARROW }, { "Hide Info/Image", LEFT_ARROW | RIGHT_ARROW } }), states);
	// The states count from 0, so Hide Info/Image is 2. The shared status changes at the choice,
	// while the option keeps 0 until the menu closes.
	EXPECT_EQ(2, status_after_choice);
	EXPECT_EQ(0, option_while_open);
	EXPECT_EQ(2, c.run.ui().options().hide_main_panel());
	EXPECT_TRUE(ui_globals::reset);
	EXPECT_EQ(1, c.calls);
}

TEST(CustomMenu, opens_the_font_and_colour_menus)
{
	custom_menu_run c;
	c.run.host().font_families = host_fonts;
	bool colours = false, fonts = false, back = false;
	ASSERT_TRUE(run_menu_steps<host_menu>(c.run, {
		c.push(),
		[&] (ui::menu &top) { select_row(top, "Colors"); c.run.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) { colours = dynamic_cast<ui::menu_colors_ui *>(&top) != nullptr; run_cancel(c.run); },
		[&] (ui::menu &top) { back = dynamic_cast<ui::menu_custom_ui *>(&top) != nullptr; select_row(top, "Fonts"); c.run.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) {
			fonts = dynamic_cast<ui::menu_font_ui *>(&top) != nullptr;
			select_row(top, "Lines");
			c.run.tap(IPT_UI_RIGHT);
		},
		// the run ends with both menus open and the font menu changed: the
		// stack is emptied from the top, so the font menu's handler still
		// finds the menu beneath it
		[&] (ui::menu &) { },
	}));
	EXPECT_TRUE(colours);
	EXPECT_TRUE(back);
	EXPECT_TRUE(fonts);
	// The count went from 30 to 31 and was stored though no cancel key was tapped: emptying the
	// stack at the end of the run closes the menu like the user would.
	EXPECT_EQ(31, c.run.ui().options().int_value("font_rows"));
}

} // anonymous namespace
