// The system information, media information and about menus: what they list
// over the fixture systems, and the about menu closing on any line.
#include "menu_steps.h"

#include "ui/about.h"
#include "ui/gameinfo.h"
#include "ui/info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace gameinfo_checks {

using ui_test::marked_row_texts;
using ui_test::run_menu_steps;
using ui_test::ui_run;

TEST(GameInfoMenu, one_text_box_with_the_system_information)
{
	ui_run run("uitestdev");
	std::vector<ui::menu_item> rows;
	std::string expected;
	// The step copies the rows and builds the expected text while the menu is at hand, so the
	// checks below work on plain values after the run.
	EXPECT_TRUE(run_menu_steps<ui::menu_game_info>(run, { [&] (ui::menu &top) {
		rows = top.items();
		expected = top.ui().machine_info().game_info_string();
	} }));
	ASSERT_EQ(2U, rows.size());
	// Two empty strings would also compare equal, so the text must hold something before the
	// comparison means anything.
	EXPECT_FALSE(expected.empty());
	EXPECT_EQ(expected, rows[0].text);
	EXPECT_EQ("", rows[0].subtext);
	EXPECT_EQ(ui::menu::FLAG_MULTILINE, rows[0].flags);
	EXPECT_EQ("Return to Previous Menu", rows[1].text);
}

TEST(ImageInfoMenu, lists_each_media_device_with_a_blank_line)
{
	struct media_case { const char *system; std::vector<std::string> rows; };
	const media_case cases[] = {
		{ "uitest", { "!UI Test=", "!=", "Return to Previous Menu=" } },
	};
	for (const media_case &c : cases)
	{
		ui_run run(c.system);
		std::vector<std::string> rows;
		EXPECT_TRUE(run_menu_steps<ui::menu_image_info>(run, { [&] (ui::menu &top) {
			// Each row becomes one string: "!" if disabled, then text, "=", subtext. A disabled
			// row with neither text gives "!=".
			for (const ui::menu_item &item : top.items())
				rows.push_back(((item.flags & ui::menu::FLAG_DISABLED) ? "!" : "") + item.text + "=" + item.subtext);
		} }));
		EXPECT_EQ(c.rows, rows) << c.system;
	}
}

TEST(ImageInfoMenu, empty_devices_show_their_brief_names)
{
	ui_run run("uitestdev");
	std::vector<ui::menu_item> rows;
	EXPECT_TRUE(run_menu_steps<ui::menu_image_info>(run, { [&] (ui::menu &top) { rows = top.items(); } }));
	// name, blank, then pairs of device and blank lines, then the return row
	ASSERT_GE(rows.size(), 5U);
	// Two leading rows, two per device and the return row make an odd count.
	ASSERT_EQ(1U, rows.size() % 2);
	EXPECT_EQ("", rows[1].text);
	// The bound on i + 1 keeps the return row out: with 5 rows only i = 2 runs, checking rows 2
	// and 3.
	for (std::size_t i = 2; (i + 1) < rows.size(); i += 2)
	{
		EXPECT_FALSE(rows[i].text.empty()) << i;
		EXPECT_EQ("[empty]", rows[i].subtext) << i;
		EXPECT_EQ(0U, rows[i].flags) << i;
		EXPECT_EQ(ui::menu::FLAG_DISABLED, rows[i + 1].flags) << i;
	}
}

TEST(AboutMenu, notice_lines_then_a_separator_and_any_line_closes_it)
{
	ui_run run("uitest");
	std::vector<std::string> rows;
	bool closed = false;
	// The first step presses select on the open menu; the second sees which menu is on top
	// afterwards.
	EXPECT_TRUE(run_menu_steps<ui::menu_about>(run, {
		[&] (ui::menu &top) {
			rows = marked_row_texts(top);
			// an empty line
			top.set_selected_index(ui_test::row_index(top, ""));
			run.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) { closed = !dynamic_cast<ui::menu_about *>(&top); },
	}));
	// Three rows keep size() - 2 from wrapping and put the separator after the first line.
	ASSERT_GE(rows.size(), 3U);
	EXPECT_EQ("Vexo", rows[0]);
	EXPECT_EQ("---", rows[rows.size() - 2]);
	EXPECT_EQ("Return to Previous Menu", rows.back());
	EXPECT_TRUE(closed);
}

} // namespace gameinfo_checks
} // anonymous namespace
