// The simple options menu over uitest: its rows and references, which rows
// open a menu and which mark the chooser for a restart, saving the main INI,
// the heading, and what leaving does: ui.ini saved, then the handler once.
#include "step_run.h"
#include "ui_fixture.h"

#include "ui/inputmap.h"
#include "ui/menu.h"
#include "ui/selmenu.h"
#include "ui/simpleopt.h"
#include "ui/sndmenu.h"
#include "ui/ui.h"
#include "ui/submenu.h"

#include "input/inputtype.h"
#include "machine/machine.h"
#include "render/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using ui::menu_simple_game_options;
using ui_test::run_step;
using ui_test::select_row;
using ui_test::stack_top;
using ui_test::ui_run;

// Undoes the packing of a small integer into the item's ref pointer, so the test can compare it as
// a plain number such as 1001. The index must be below the item count, as it goes straight to the
// list.
std::uintptr_t ref_at(const ui::menu &m, std::size_t i) { return reinterpret_cast<std::uintptr_t>(m.items()[i].ref); }

TEST(SimpleOptionsMenu, RowsActionsAndLeaving)
{
	ui_run run("uitest");
	const std::filesystem::path main_ini = run.folder() / "vexo.ini";
	const std::filesystem::path ui_ini = run.folder() / "ui.ini";
	int handled = 0;
	std::vector<std::string> rows;
	std::vector<std::uintptr_t> refs;
	std::vector<std::string> drawn;
	struct opened { std::string row; bool reset; bool pushed; };
	std::vector<opened> results;
	bool main_ini_written = false, rows_kept = false;
	// Each of these starts at the value its check rejects, so a step that never ran fails the test
	// instead of passing by default.
	bool ui_ini_before_leaving = true, ui_ini_after_leaving = false;
	int handled_before_leaving = -1;

	// a row selected and chosen, then the check of what is on top, then back
	const auto open_row = [&] (const std::string &row, auto is_pushed) -> std::vector<run_step> {
		// The steps run long after this call has returned, so row and is_pushed are captured by
		// value, while run and results are locals of the test that outlive the steps.
		return {
			[&run, row] (running_machine &machine) {
				// The flag is cleared before each choice, so the value read in the next step comes
				// from this row and not from an earlier one.
				ui_globals::reset = false;
				ASSERT_TRUE(select_row(*stack_top(machine), row));
				run.tap(IPT_UI_SELECT);
			},
			[&results, row, is_pushed] (running_machine &machine) {
				results.push_back({ row, ui_globals::reset, is_pushed(stack_top(machine)) });
			},
			[&run] (running_machine &machine) {
				// Cancel is sent only while something lies over the options menu. Sent to the
				// options menu itself, it would leave it early, call the handler and take the
				// remaining rows away.
				if (!dynamic_cast<menu_simple_game_options *>(stack_top(machine)))
					run.tap(IPT_UI_CANCEL);
			},
		};
	};

	std::vector<run_step> steps = {
		[&] (running_machine &machine) {
			for (ioport_type type : { IPT_UI_SELECT, IPT_UI_CANCEL })
				run.key_of(type);
			run.ui().show_menu();
			ui::menu::stack_push<menu_simple_game_options>(run.ui(), machine.render().ui_container(), [&handled] () { ++handled; });
		},
		[&] (running_machine &machine) {
			const ui::menu &top = *stack_top(machine);
			// the framework's closing row left out
			for (std::size_t i = 0; (i + 1) < top.items().size(); ++i)
			{
				const bool separator = top.items()[i].type == ui::menu_item_type::SEPARATOR;
				// Text and subtext are joined, so an expected "Video Options=" also states that
				// the row has no subtext.
				rows.push_back(separator ? "---" : top.items()[i].text + "=" + top.items()[i].subtext);
				refs.push_back(separator ? 0 : ref_at(top, i));
			}
			drawn = ui_test::text_rows(machine.render().ui_container(), *run.ui().get_font());
		},
	};
	const auto append = [&steps] (std::vector<run_step> &&more) { steps.insert(steps.end(), more.begin(), more.end()); };
	const auto is_submenu = [] (ui::menu *top) { return dynamic_cast<ui::submenu *>(top) != nullptr; };
	append(open_row("Video Options", is_submenu));
	append(open_row("Sound Options", [] (ui::menu *top) { return dynamic_cast<ui::menu_sound_options *>(top) != nullptr; }));
	append(open_row("Miscellaneous Options", is_submenu));
	append(open_row("Device Mapping", is_submenu));
	append(open_row("General Inputs", [] (ui::menu *top) { return dynamic_cast<ui::menu_input_groups *>(top) != nullptr; }));
	append(open_row("Advanced Options", is_submenu));
	append({
		[&] (running_machine &machine) {
			// Both files are removed first, so finding one later proves that it was written by the
			// save or by the leaving.
			std::filesystem::remove(main_ini);
			std::filesystem::remove(ui_ini);
			ASSERT_TRUE(select_row(*stack_top(machine), "Save Configuration"));
			run.tap(IPT_UI_SELECT);
		},
		[&] (running_machine &machine) {
			main_ini_written = std::filesystem::exists(main_ini);
			// The eight recorded rows plus the closing row make nine items, so saving must neither
			// close the menu nor change its list.
			rows_kept = dynamic_cast<menu_simple_game_options *>(stack_top(machine)) && (stack_top(machine)->items().size() == (rows.size() + 1));
			ui_ini_before_leaving = std::filesystem::exists(ui_ini);
			handled_before_leaving = handled;
			run.tap(IPT_UI_CANCEL);
		},
		[&] (running_machine &) { ui_ini_after_leaving = std::filesystem::exists(ui_ini); },
	});
	ui_test::run_steps(run, steps);

	EXPECT_EQ((std::vector<std::string>{ "Video Options=", "Sound Options=", "Miscellaneous Options=", "Device Mapping=",
			"General Inputs=", "Advanced Options=", "---", "Save Configuration=" }), rows);
	// The numbers follow the order of the rows, not their own: 1004 comes before 1003. The 0
	// stands for the separator, whose ref is not read.
	EXPECT_EQ((std::vector<std::uintptr_t>{ 1001, 1002, 1004, 1003, 1007, 1005, 0, 1008 }), refs);
	EXPECT_NE(drawn.end(), std::find(drawn.begin(), drawn.end(), "Settings"));

	// the rows whose settings need a restart mark the chooser for one
	const std::vector<bool> resets = { true, true, true, false, false, true };
	// Both lists are in the order of the open_row calls and are indexed together below, so a
	// difference in length has to stop the test here.
	ASSERT_EQ(resets.size(), results.size());
	for (std::size_t i = 0; i < resets.size(); ++i)
	{
		EXPECT_TRUE(results[i].pushed) << results[i].row;
		EXPECT_EQ(resets[i], results[i].reset) << results[i].row;
	}

	EXPECT_TRUE(main_ini_written);
	EXPECT_TRUE(rows_kept);
	EXPECT_FALSE(ui_ini_before_leaving);
	EXPECT_EQ(0, handled_before_leaving);
	EXPECT_TRUE(ui_ini_after_leaving);
	EXPECT_EQ(1, handled);
}

} // namespace
