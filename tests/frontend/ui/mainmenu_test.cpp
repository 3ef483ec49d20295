// The main menu over uitest, opened as the configure key opens it: its rows
// under the options that add some, and the favourites row turning over in
// place.
#include "ui_fixture.h"

#include "ui/mainmenu.h"
#include "ui/menu.h"
#include "ui/ui.h"

#include "emuopts.h"
#include "inputtype.h"
#include "machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui_test::ui_run;

std::vector<std::string> row_texts(const ui::menu &m)
{
	std::vector<std::string> texts;
	for (const ui::menu_item &item : m.items())
		texts.push_back((item.type == ui::menu_item_type::SEPARATOR) ? "---" : item.text);
	return texts;
}

// the main menu's rows a frame after the configure key opened it
std::vector<std::string> main_menu_rows(ui_run &run)
{
	std::vector<std::string> rows;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
			run.tap(IPT_UI_CONFIGURE);
		const ui::menu *const top = ui::menu::get_global_state(machine)->stack_top();
		if (top && !top->items().empty())
			rows = row_texts(*top);
		if (!rows.empty() || (frame > 10))
			machine.schedule_exit();
	});
	return rows;
}

TEST(main_menu, rows_follow_the_options)
{
	const std::vector<std::string> before = { "Input (general)", "Input (this Machine)", "Bookkeeping Info", "Machine Information",
		"Slider Controls", "Video Options" };
	const std::vector<std::string> after = { "---", "Add To Favorites", "---", "About VEXO", "---", "Select New Machine", "Return to Machine" };
	struct option_case { const char *cheat, *plugins; std::vector<std::string> added; };
	const option_case cases[] = {
		{ "0", "0", { } },
		{ "1", "0", { "Cheat" } },
		{ "0", "1", { "Plugin Options" } },
		{ "1", "1", { "Cheat", "Plugin Options" } },
	};
	for (const option_case &c : cases)
	{
		SCOPED_TRACE(std::string("cheat ") + c.cheat + ", plugins " + c.plugins);
		ui_run run("uitest");
		run.options().set_default_value(OPTION_CHEAT, c.cheat);
		run.options().set_default_value(OPTION_PLUGINS, c.plugins);
		std::vector<std::string> expected = before;
		expected.insert(expected.end(), c.added.begin(), c.added.end());
		expected.insert(expected.end(), after.begin(), after.end());
		EXPECT_EQ(expected, main_menu_rows(run));
	}
}

TEST(main_menu, the_favourites_row_turns_over_in_place)
{
	ui_run run("uitest");
	// the favourites file goes to the run's own folder
	run.folder().write("ui.ini", "ui_path " + run.folder().path() + "\n");
	std::vector<std::string> texts;
	int row = -1;
	int found_frame = -1;
	int selected_after = -1;
	run.run([&] (running_machine &machine, int frame) {
		ui::menu *top = ui::menu::get_global_state(machine)->stack_top();
		// rows come with the menu's first drawing
		if (top && top->items().empty())
			top = nullptr;
		if (frame == 0)
		{
			run.key_of(IPT_UI_SELECT);
			run.tap(IPT_UI_CONFIGURE);
		}
		else if (top && (row < 0))
		{
			const std::vector<std::string> rows = row_texts(*top);
			for (std::size_t i = 0; i < rows.size(); ++i)
				if (rows[i] == "Add To Favorites")
					row = int(i);
			if (row < 0)
			{
				machine.schedule_exit();
				return;
			}
			top->set_selected_index(row);
			found_frame = frame;
		}
		else if (top && texts.empty() && (frame == found_frame + 2))
			run.tap(IPT_UI_SELECT);
		else if (top && (int(top->items().size()) > row))
		{
			// each new text of the row, and a second select after the first turn
			const std::string text = row_texts(*top)[row];
			if (text != (texts.empty() ? std::string("Add To Favorites") : texts.back()))
			{
				texts.push_back(text);
				selected_after = top->selected_index();
				if (texts.size() == 1)
					run.tap(IPT_UI_SELECT);
				else
					machine.schedule_exit();
			}
		}
		if (frame > 30)
			machine.schedule_exit();
	});
	ASSERT_GE(row, 0);
	const std::vector<std::string> expected = { "Remove From Favorites", "Add To Favorites" };
	EXPECT_EQ(expected, texts);
	EXPECT_EQ(row, selected_after);
}

} // anonymous namespace
