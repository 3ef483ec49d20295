// The colour settings: the editor of one colour (steps, typed values, the
// palette) on a colour of the test's own, and the menu of the sixteen UI
// colours, its preview, its restore row and what it stores when it goes.
#include "menu_steps.h"

#include "ui/custui.h"

#include "input.h"
#include "ioport.h"
#include "osdoptions.h"
#include "rendfont.h"
#include "uiinput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using ui_test::row_index;
using ui_test::row_texts;
using ui_test::run_menu_steps;
using ui_test::ui_run;

// a plain menu for the tests to push the colour menus over
class host_menu : public ui::menu
{
public:
	using menu::menu;

protected:
	void populate(float &, float &) override { item_append("host", std::string(), 0, nullptr); }
	void handle() override { process(0); }
};

void *ref_of(unsigned ref) { return reinterpret_cast<void *>(std::uintptr_t(ref)); }

void select_row(ui::menu &top, const std::string &text)
{
	const int index = row_index(top, text);
	ASSERT_GE(index, 0) << text;
	top.set_selected_index(index);
}

void type(ui::menu &top, ui_run &run, char32_t ch) { top.machine().ui_input().push_char_event(run.host().window(), ch); }

// quads of the UI container filled with this colour
int quads_of_color(ui::menu &top, rgb_t color)
{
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

u32 flags_of(ui::menu &top, const std::string &text)
{
	const int index = row_index(top, text);
	return (index < 0) ? ~0U : top.items()[index].flags;
}

constexpr u32 LEFT = ui::menu::FLAG_LEFT_ARROW;
constexpr u32 RIGHT = ui::menu::FLAG_RIGHT_ARROW;

TEST(colour_editor, typed_values_steps_and_arrows)
{
	ui_run run("uitest");
	rgb_t color(0x80, 0x01, 0x30, 0xff);
	std::vector<std::string> rows;
	bool typing = false, typing_rows_ok = false;
	std::string typed_after_extra, typed_after_backspace;
	u32 red_after_typing = 0, green_after_empty = 0xff, alpha_after_left = 0;
	u32 red_flags_at_zero = 0, blue_flags_at_max = 0;
	std::string red_text;
	ASSERT_TRUE(run_menu_steps<host_menu>(run, {
		[&] (ui::menu &top) {
			ui::menu::stack_push<ui::menu_rgb_ui>(run.ui(), top.container(), &color, std::string("Background"));
		},
		[&] (ui::menu &top) {
			rows = row_texts(top);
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
	EXPECT_EQ("  1", red_text);
	EXPECT_EQ(LEFT, blue_flags_at_max);
	EXPECT_EQ(RIGHT, red_flags_at_zero);
	EXPECT_TRUE(typing);
	EXPECT_TRUE(typing_rows_ok);
	EXPECT_EQ("300", typed_after_extra);
	EXPECT_EQ(255U, red_after_typing);
	EXPECT_EQ("", typed_after_backspace);
	EXPECT_EQ(0U, green_after_empty);
	EXPECT_EQ(0x7fU, alpha_after_left);
	EXPECT_EQ(0xffU, color.b());
}

TEST(colour_menu, palette_edit_shows_in_the_preview_and_is_stored_on_closing)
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
			rows = row_texts(top);
			shown_background = static_cast<ui::menu_colors_ui &>(top).color(ui::menu_colors_ui::MUI_BACKGROUND_COLOR);
			shown_text_bg = static_cast<ui::menu_colors_ui &>(top).color(ui::menu_colors_ui::MUI_TEXT_BG_COLOR);
			violet_quads_before = quads_of_color(top, rgb_t(0xff8f00ff));
			select_row(top, "Background");
			run.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) { select_row(top, "Choose from palette"); run.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) {
			palette_rows = row_texts(top);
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
	EXPECT_EQ(0xef101030U, u32(shown_background));
	EXPECT_EQ(0x0f0a0b0cU, u32(shown_text_bg));

	EXPECT_EQ((std::vector<std::string>{ "White", "Silver", "Gray", "Black", "Red", "Orange", "Yellow", "Green", "Blue", "Violet",
			"---", "Return to Previous Menu" }), palette_rows);
	EXPECT_EQ("FFFF0000", palette_red);
	EXPECT_EQ(ui::menu::FLAG_COLOR_BOX, palette_flags);
	// back in the editor on its first row, showing the new colour
	EXPECT_EQ(ref_of(1), editor_selection);
	EXPECT_EQ("143", editor_red);

	// the preview body in the edited colour, the menus still in the old one
	EXPECT_EQ(0, violet_quads_before);
	EXPECT_EQ(1, violet_previews);
	EXPECT_GE(menu_boxes_in_old_colour, 1);
	EXPECT_EQ(0xef101030U, u32(ui_background_while_open));

	// closing stored every colour and refreshed the UI's colours
	const ui_options &options = run.ui().options();
	EXPECT_STREQ("ff8f00ff", options.value("ui_bg_color"));
	EXPECT_STREQ("0f0a0b0c", options.value("ui_text_bg_color"));
	EXPECT_STREQ("ffffffff", options.value("ui_border_color"));
	EXPECT_STREQ("b0606000", options.value("ui_mousedown_bg_color"));
	EXPECT_STREQ("ff404040", options.value("ui_unavail_color"));
	EXPECT_EQ(0xff8f00ffU, u32(run.ui().colors().background_color()));
	EXPECT_EQ(0x0f0a0b0cU, u32(run.ui().colors().text_bg_color()));
}

TEST(colour_menu, restore_changes_the_table_and_only_closing_stores_it)
{
	ui_run run("uitest");
	rgb_t restored_text = 0;
	std::string option_while_open;
	rgb_t ui_text_while_open = 0, menu_text_while_open = 0, menu_text_after = 0;
	const void *selection_after_restore = nullptr;
	ASSERT_TRUE(run_menu_steps<host_menu>(run, {
		[&] (ui::menu &top) {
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
	EXPECT_EQ(0xff00ff00U, u32(ui_text_while_open));
	EXPECT_EQ(0xff00ff00U, u32(menu_text_while_open));
	EXPECT_STREQ("ffffffff", run.ui().options().value("ui_text_color"));
	EXPECT_EQ(0xffffffffU, u32(run.ui().colors().text_color()));
	EXPECT_EQ(0xffffffffU, u32(menu_text_after));
}

// every drawn row holding this text
bool drawn(const std::vector<std::string> &rows, const std::string &text)
{
	for (const std::string &row : rows)
		if (row.find(text) != std::string::npos)
			return true;
	return false;
}

TEST(colour_menu, titles_hint_and_preview_labels_are_drawn)
{
	ui_run run("uitest");
	rgb_t color(0xff123456);
	std::vector<std::string> menu_rows, editor_rows;
	std::string select_name;
	ASSERT_TRUE(run_menu_steps<host_menu>(run, {
		[&] (ui::menu &top) { ui::menu::stack_push<ui::menu_colors_ui>(run.ui(), top.container()); },
		[&] (ui::menu &top) {
			menu_rows = ui_test::text_rows(top.machine().render().ui_container(), *run.ui().get_font());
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
	EXPECT_FALSE(drawn(editor_rows, "UI Colors Settings"));
}

} // anonymous namespace
