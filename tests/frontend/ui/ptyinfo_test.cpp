// The pseudo-terminal menu: uitestdev's opened terminal with a path the
// shell takes for a character device and its closed one as "[failed]", and
// a system without terminals.
#include "menu_steps.h"

#include "ui/ptyinfo.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui_test::marked_row_texts;
using ui_test::run_menu_steps;
using ui_test::ui_run;

TEST(PtyInfoMenu, each_terminal_gives_its_port_and_path_and_a_blank_line)
{
	ui_run run("uitestdev");
	std::vector<ui::menu_item> rows;
	bool character_device = false;
	EXPECT_TRUE(run_menu_steps<ui::menu_pty_info>(run, { [&] (ui::menu &top) {
		rows = top.items();
		// while the terminal is open
		if (rows.size() > 2)
			character_device = vexo_test::run("test -c " + vexo_test::quote(rows[2].subtext)).ok();
	} }));
	ASSERT_EQ(7U, rows.size());
	const std::vector<std::string> texts = { "Pseudo terminals", "", "rs232a", "", "rs232b", "", "Return to Previous Menu" };
	for (std::size_t i = 0; i < texts.size(); ++i)
		EXPECT_EQ(texts[i], rows[i].text) << i;
	EXPECT_EQ(0U, rows[2].subtext.rfind("/dev/", 0)) << rows[2].subtext;
	EXPECT_TRUE(character_device) << rows[2].subtext;
	EXPECT_EQ("[failed]", rows[4].subtext);
	for (std::size_t i = 0; i < 6; ++i)
	{
		EXPECT_EQ(ui::menu::FLAG_DISABLED, rows[i].flags) << i;
		EXPECT_EQ(nullptr, rows[i].ref) << i;
		if ((i != 2) && (i != 4))
		{
			EXPECT_EQ("", rows[i].subtext) << i;
		}
	}
}

TEST(PtyInfoMenu, without_terminals_only_the_heading_and_a_blank_line)
{
	ui_run run("uitest");
	std::vector<std::string> rows;
	EXPECT_TRUE(run_menu_steps<ui::menu_pty_info>(run, { [&] (ui::menu &top) { rows = marked_row_texts(top); } }));
	EXPECT_EQ((std::vector<std::string>{ "Pseudo terminals", "", "Return to Previous Menu" }), rows);
}

} // anonymous namespace
