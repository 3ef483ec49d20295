// The input assignment menus over the fixture systems: the group rows, the
// general menu in type-list order, the running system's inputs sorted with
// their headings, and recording, cancelling and clearing sequences as the
// user would, on a clock only the test moves. The .cfg written at exit is
// read back with xmllint.
#include "menu_steps.h"

#include "ui/inputmap.h"
#include "ui/menu.h"
#include "ui/ui.h"

#include "input/input.h"
#include "input/inputtype.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "machine/machine.h"
#include "render/render.h"
#include "render/rendfont.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ui_test::menu_step;
using ui_test::row_index;
using ui_test::marked_row_texts;
using ui_test::ui_run;

// Each test starts a ui_run on a fixture system and gives run_menu_steps a list of steps that work
// on the menu on top. A step that presses a key does not check the outcome itself; a following
// step does, once the menu has handled the input. What a step sees is usually copied into locals
// of the test and compared after the run has ended. The small helpers build the steps that recur:
// selecting a row, tapping a host key and moving the clock past the end of a recording.
constexpr u32 FLAG_ARROWS = ui::menu::FLAG_LEFT_ARROW | ui::menu::FLAG_RIGHT_ARROW;

// The result refers into the menu's own item list, so use it inside the step that asked for it;
// the callers copy the subtext or the flags at once.
const ui::menu_item &row_named(const ui::menu &m, const std::string &text)
{
	const int index = row_index(m, text);
	// A missing row ends the test with its name, instead of indexing the list with a negative
	// number.
	if (index < 0)
		throw std::runtime_error("no row " + text);
	return m.items()[index];
}

// selects a row and presses UI_SELECT on it
menu_step select_row(ui_run &run, const std::string &text)
{
	// The step runs long after this function has returned, so the text is captured by copy; run is
	// captured by reference and has to outlive the list of steps.
	return [&run, text] (ui::menu &top) {
		top.set_selected_index(row_index(top, text));
		run.tap(IPT_UI_SELECT);
	};
}

menu_step tap_key(ui_run &run, input_item_id key)
{
	// This presses a physical key by its item id, where run.tap takes a UI input type. A recording
	// is made of the key itself, so it needs this one.
	return [&run, key] (ui::menu &) { run.host().tap(key); };
}

// past the two thirds of a second after which a recording ends
menu_step let_time_pass(ui_run &run)
{
	return [&run] (ui::menu &) { run.advance_seconds(1.0); };
}

// Reads the text back from the render container, so it also finds hints and error lines that are
// not items of the menu.
std::vector<std::string> drawn_rows(ui_run &run, ui::menu &top)
{
	return ui_test::text_rows(top.machine().render().ui_container(), *run.ui().get_font());
}

bool drawn(ui_run &run, ui::menu &top, const std::string &text)
{
	// The whole drawn row has to be equal to the text; a longer row that merely contains it does
	// not count.
	const std::vector<std::string> rows = drawn_rows(run, top);
	return std::find(rows.begin(), rows.end(), text) != rows.end();
}

// Row 0 is the user interface group, so index 1 is player 1, and the second step already works on
// the menu that this selection opened. The expected rows come from the machine's own type list,
// which ties the test to order and analog rows and not to a fixed set of names.
TEST(InputMenus, the_groups_and_the_general_menu_in_type_list_order)
{
	ui_run run("uitest");
	std::vector<std::string> groups, general, expected;
	const bool done = ui_test::run_menu_steps<ui::menu_input_groups>(run, {
		[&] (ui::menu &top) {
			groups = marked_row_texts(top);
			// the group of player 1
			top.set_selected_index(1);
			run.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) {
			general = marked_row_texts(top);
			for (const input_type_entry &entry : top.machine().ioport().types())
			{
				// A type whose name is null or empty gets no row.
				if ((entry.group() != IPG_PLAYER1) || !entry.name() || !*entry.name())
					continue;
				const std::string name = entry.name();
				// Both bounds are excluded, as they only mark the range. A type named N inside it
				// gives the three rows "N Analog", "N Analog Inc" and "N Analog Dec"; one outside
				// it gives a single row.
				if ((entry.type() > IPT_ANALOG_FIRST) && (entry.type() < IPT_ANALOG_LAST))
					expected.insert(expected.end(), { name + " Analog", name + " Analog Inc", name + " Analog Dec" });
				else
					expected.push_back(name);
			}
			expected.push_back("Return to Previous Menu");
		},
	});
	ASSERT_TRUE(done);
	// One interface group, ten players, the other controls and the return row make 13 rows.
	std::vector<std::string> expected_groups = { "User Interface" };
	for (int player = 1; player <= 10; ++player)
		expected_groups.push_back("Player " + std::to_string(player) + " Controls");
	expected_groups.push_back("Other Controls");
	expected_groups.push_back("Return to Previous Menu");
	EXPECT_EQ(expected_groups, groups);
	EXPECT_EQ(expected, general);
}

TEST(InputMenus, the_machine_inputs_sorted_with_headings)
{
	ui_run run("uiinput");
	std::vector<std::string> rows;
	std::vector<u32> flags;
	ASSERT_TRUE(ui_test::run_menu_steps<ui::menu_input_specific>(run, {
		[&] (ui::menu &top) {
			rows = marked_row_texts(top);
			for (const ui::menu_item &item : top.items())
				flags.push_back(item.flags);
		},
	}));
	// The order is not that of the fixture: the button of player 2 is declared first but follows
	// all of player 1's inputs, and Knob is declared after Ball but precedes it. Parentheses mark
	// the optional field. The unused field, the DIP switches and the configuration switch have no
	// row here.
	const std::vector<std::string> expected = {
		"[root:]",
		"P1 Up", "Fire", "(Bomb)",
		"Paddle Analog", "Paddle Analog Inc", "Paddle Analog Dec",
		"Wheel Analog", "Wheel Analog Inc", "Wheel Analog Dec",
		"Knob Analog", "Knob Analog Inc", "Knob Analog Dec",
		"Ball Analog", "Ball Analog Inc", "Ball Analog Dec",
		"P2 Button 1",
		"Coin 1",
		"---", "[root:board]",
		"P3 Button 3",
		"Return to Previous Menu",
	};
	EXPECT_EQ(expected, rows);
	// every input starts at its default
	for (u32 f : flags)
		EXPECT_EQ(0U, f);
}

// the specific menu with its records in view
class specific_probe : public ui::menu_input_specific
{
public:
	using ui::menu_input_specific::menu_input_specific;

	// the first keyboard code of each keyboard field's record, in menu order
	std::vector<char32_t> keyboard_codes() const
	{
		std::vector<char32_t> codes;
		for (const input_item_data &item : data)
		{
			// The record holds an untyped pointer; the cast relies on this menu's records pointing
			// at port fields.
			const ioport_field &field = *static_cast<const ioport_field *>(item.ref);
			if (field.type() == IPT_KEYBOARD)
				codes.push_back(field.keyboard_codes(0).at(0));
		}
		return codes;
	}
};

TEST(InputMenus, keys_of_one_type_are_sorted_by_their_first_code)
{
	ui_run run("uiinput200");
	std::vector<char32_t> codes;
	std::size_t rows = 0;
	ASSERT_TRUE(ui_test::run_menu_steps<specific_probe>(run, {
		[&] (ui::menu &top) {
			// The cast holds because run_menu_steps was told to open a specific_probe.
			codes = static_cast<specific_probe &>(top).keyboard_codes();
			rows = top.items().size();
		},
	}));
	// 200 fields under one heading
	EXPECT_EQ(202U, rows);
	// the fixture declares them from z down, twice over
	ASSERT_EQ(40U, codes.size());
	// The 40 keys run from z down to a and then from z down to m, so m to z occur twice. Equal
	// neighbours still count as sorted.
	EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
	EXPECT_EQ(char32_t('a'), codes.front());
}

// No key is pressed between select and cancel, so both recordings are empty when they are
// cancelled. The first round turns the default into the empty sequence, the second turns the empty
// sequence back into the default. The invert flag marks a sequence that differs from the default,
// so it comes and goes with them.
TEST(InputMenus, cancel_before_any_input_toggles_between_empty_and_the_default)
{
	ui_run run("uiinput");
	std::string defseq, first, second;
	u32 first_flags = 0, second_flags = 0;
	ASSERT_TRUE(ui_test::run_menu_steps<ui::menu_input_specific>(run, {
		[&] (ui::menu &top) { defseq = row_named(top, "Fire").subtext; },
		select_row(run, "Fire"),
		[&] (ui::menu &) { run.tap(IPT_UI_CANCEL); },
		[&] (ui::menu &top) { first = row_named(top, "Fire").subtext; first_flags = row_named(top, "Fire").flags; },
		select_row(run, "Fire"),
		[&] (ui::menu &) { run.tap(IPT_UI_CANCEL); },
		[&] (ui::menu &top) { second = row_named(top, "Fire").subtext; second_flags = row_named(top, "Fire").flags; },
	}));
	// If the default were empty too, the toggle could not be seen.
	EXPECT_NE("None", defseq);
	EXPECT_EQ("None", first);
	EXPECT_EQ(ui::menu::FLAG_INVERT, first_flags);
	EXPECT_EQ(defseq, second);
	EXPECT_EQ(0U, second_flags);
}

// One run passes through a chain of states, each built on the one before: recorded, appended,
// cleared, restored and recorded afresh. A step put in or taken out changes what the later ones
// find.
TEST(InputMenus, recording_appending_clearing_and_a_fresh_start)
{
	ui_run run("uiinput");
	std::string hint_at_start, subtext_at_start, recorded, appended, cleared, restored, defseq, fresh;
	u32 flags_at_start = 0, recorded_flags = 0, cleared_flags = 0, restored_flags = 0;
	// Both start as the opposite of what is expected, so a step that never ran fails the test.
	bool pressed_hint = false, pressed_before = true;
	ASSERT_TRUE(ui_test::run_menu_steps<ui::menu_input_specific>(run, {
		[&] (ui::menu &top) { defseq = row_named(top, "Fire").subtext; },
		select_row(run, "Fire"),
		[&] (ui::menu &top) {
			// before any input: three blanks, both arrows, and the empty sequence's name below
			subtext_at_start = row_named(top, "Fire").subtext;
			flags_at_start = row_named(top, "Fire").flags;
			hint_at_start = drawn(run, top, "None") ? "None" : "";
			run.host().tap(ITEM_ID_Z);
		},
		let_time_pass(run),
		[&] (ui::menu &top) {
			recorded = row_named(top, "Fire").subtext;
			recorded_flags = row_named(top, "Fire").flags;
			pressed_before = drawn(run, top, "Pressed");
			// The key is held, not tapped, so that it is still down when the next step looks for
			// the hint.
			run.host().set(ITEM_ID_Z, true);
		},
		[&] (ui::menu &top) {
			pressed_hint = drawn(run, top, "Pressed");
			// Z has to be up again before the next recording, which should gain Y alone.
			run.host().set(ITEM_ID_Z, false);
		},
		// selecting the same entry again appends
		select_row(run, "Fire"),
		tap_key(run, ITEM_ID_Y),
		let_time_pass(run),
		[&] (ui::menu &top) {
			appended = row_named(top, "Fire").subtext;
			run.tap(IPT_UI_CLEAR);
		},
		[&] (ui::menu &top) {
			cleared = row_named(top, "Fire").subtext;
			cleared_flags = row_named(top, "Fire").flags;
			// Clear acts on what it finds: a sequence becomes "None", and "None" becomes the
			// default again.
			run.tap(IPT_UI_CLEAR);
		},
		[&] (ui::menu &top) {
			restored = row_named(top, "Fire").subtext;
			restored_flags = row_named(top, "Fire").flags;
			// record [Z] again, move away and back: the next recording is fresh
			top.set_selected_index(row_index(top, "Fire"));
			run.tap(IPT_UI_SELECT);
		},
		tap_key(run, ITEM_ID_Z),
		let_time_pass(run),
		[&] (ui::menu &) { run.tap(IPT_UI_DOWN); },
		[&] (ui::menu &) { run.tap(IPT_UI_UP); },
		select_row(run, "Fire"),
		tap_key(run, ITEM_ID_X),
		let_time_pass(run),
		[&] (ui::menu &top) { fresh = row_named(top, "Fire").subtext; },
	}));
	EXPECT_EQ("   ", subtext_at_start);
	EXPECT_EQ(FLAG_ARROWS, flags_at_start);
	EXPECT_EQ("None", hint_at_start);
	EXPECT_EQ("Kbd Z", recorded);
	EXPECT_EQ(ui::menu::FLAG_INVERT, recorded_flags);
	EXPECT_FALSE(pressed_before);
	EXPECT_TRUE(pressed_hint);
	EXPECT_EQ("Kbd Z or Kbd Y", appended);
	EXPECT_EQ("None", cleared);
	EXPECT_EQ(ui::menu::FLAG_INVERT, cleared_flags);
	EXPECT_EQ(defseq, restored);
	EXPECT_EQ(0U, restored_flags);
	// Without the move away and back, X would have been appended, as Y was to Z above.
	EXPECT_EQ("Kbd X", fresh);
}

TEST(InputMenus, a_negated_sequence_is_refused_with_an_error_under_the_entry)
{
	ui_run run("uiinput");
	std::string defseq, after;
	// The second flag starts true, so only a real look at the screen after the move can make it
	// false.
	bool error_shown = false, error_after_move = true;
	ASSERT_TRUE(ui_test::run_menu_steps<ui::menu_input_specific>(run, {
		[&] (ui::menu &top) { defseq = row_named(top, "Fire").subtext; },
		select_row(run, "Fire"),
		// Z twice is [not Z]
		tap_key(run, ITEM_ID_Z),
		tap_key(run, ITEM_ID_Z),
		let_time_pass(run),
		[&] (ui::menu &top) {
			after = row_named(top, "Fire").subtext;
			error_shown = drawn(run, top, "Invalid sequence entered");
			run.tap(IPT_UI_DOWN);
		},
		[&] (ui::menu &top) { error_after_move = drawn(run, top, "Invalid sequence entered"); },
	}));
	// A refused recording leaves the old sequence in place, and its message goes away as soon as
	// the selection moves.
	EXPECT_EQ(defseq, after);
	EXPECT_TRUE(error_shown);
	EXPECT_FALSE(error_after_move);
}

TEST(InputMenus, the_new_sequence_is_in_the_configuration_file_after_exit)
{
	if (!vexo_test::have_command("xmllint"))
		GTEST_SKIP() << "xmllint is missing";
	ui_run run("uiinput");
	ASSERT_TRUE(ui_test::run_menu_steps<ui::menu_input_specific>(run, {
		select_row(run, "Fire"),
		tap_key(run, ITEM_ID_Z),
		let_time_pass(run),
		[&] (ui::menu &top) { EXPECT_EQ("Kbd Z", row_named(top, "Fire").subtext); },
	}));
	// The file is written when the machine exits, so it can be read only after run_menu_steps has
	// returned.
	const std::string cfg = run.folder().file("uiinput.cfg");
	// Mask 8 is the bit 0x08 of Fire in the root device's port IN0.
	EXPECT_EQ("KEYCODE_Z", ui_test::xpath_of(cfg, "normalize-space(//port[@tag=':IN0'][@mask='8']/newseq[@type='standard'])"));
}

} // anonymous namespace
