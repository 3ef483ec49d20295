// The tape control menu and the tape hot keys over the cassette fixtures
// ("uitape1" with one deck, "uitape" with three) and tapes made by sox: the
// time text and the status row's arrows along the tape, the state texts,
// the transport rows with their clamps, an empty tape, no tape, the deck
// selector, the main menu's row, and the tape keys on the first deck (the
// in-game tests cover them without one).
#include "step_run.h"

#include "ui/mainmenu.h"
#include "ui/tapectrl.h"
#include "ui/ui.h"

#include "imagedev/cassette.h"

#include "input/inputtype.h"
#include "render/render.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace tapectrl_checks {

using ui_test::run_step;
using ui_test::run_steps;
using ui_test::stack_top;
using ui_test::ui_run;

// The tag is relative to the root device, so "cass1" finds the deck whose full tag is ":cass1".
// The cast result is dereferenced at once: the tag must name a cassette deck of the running
// system.
cassette_image_device &deck(running_machine &machine, const char *tag)
{
	return *dynamic_cast<cassette_image_device *>(machine.root_device().subdevice(tag));
}

// a mono 440 Hz sine tape of the duration, made by sox as a user would make one
std::string sox_tape(ui_run &run, const std::string &name, double seconds)
{
	// The tape goes into the run's own folder. At 22050 samples a second, 95.7 s is exactly
	// 2110185 samples, so the tape's length does not differ from the number asked for. EXPECT does
	// not end the test if sox fails; the ASSERT on the load is what then stops the step.
	const std::string path = run.folder() / name;
	EXPECT_TRUE(vexo_test::run("sox -n -r 22050 -c 1 -b 16 " + vexo_test::quote(path) + " synth " + std::to_string(seconds) + " sine 440").ok());
	return path;
}

// the tape menu over the main menu, as the main menu's row opens it
void push_tape_menu(ui_run &run, running_machine &machine)
{
	// A key type is passed to key_of before a later step taps it; a test that taps another type
	// has to add it in the same way.
	for (ioport_type type : { IPT_UI_SELECT, IPT_UI_LEFT, IPT_UI_RIGHT })
		run.key_of(type);
	run.ui().show_menu();
	ui::menu::stack_push<ui::menu_main>(run.ui(), machine.render().ui_container());
	// With a null device the menu starts on the first deck, which the selector test relies on when
	// it expects "Cassette1" first.
	ui::menu::stack_push<ui::menu_tape_control>(run.ui(), machine.render().ui_container(), nullptr);
}

// Holds copies of a menu row's texts and flags, so a row noted during the run can still be
// compared after the run has ended.
struct row_view
{
	std::string text;
	std::string subtext;
	u32 flags;
	// Compares both texts and the whole flags word, so an arrow too many fails a test just as a
	// missing one does.
	bool operator==(const row_view &) const = default;
};

// Lets gtest print a row when a comparison fails. It has to stay in the namespace of row_view to
// be found; the flags come out as a plain number.
std::ostream &operator<<(std::ostream &out, const row_view &row)
{
	return out << '{' << row.text << ", " << row.subtext << ", " << row.flags << '}';
}

// With a tape loaded, row 0 is the deck selector, 1 the status, 2 to 6 Pause/Stop, Play, Record,
// Rewind and Fast Forward, and the menu has eight rows. Without a tape, row 1 is the return row
// instead.
row_view row(running_machine &machine, int index)
{
	const ui::menu_item &item = stack_top(machine)->items().at(std::size_t(index));
	return row_view{ item.text, item.subtext, item.flags };
}

constexpr u32 LEFT = ui::menu::FLAG_LEFT_ARROW;
constexpr u32 RIGHT = ui::menu::FLAG_RIGHT_ARROW;

// selects a row and presses UI Select on it
void choose(ui_run &run, running_machine &machine, int index)
{
	// The row has to be selected before the key is tapped. The effect is read in the following
	// step, not in the one that calls this.
	stack_top(machine)->set_selected_index(index);
	run.tap(IPT_UI_SELECT);
}

// A step first notes what the step before it caused and then makes the next move, so the nine
// notes line up one to one with the expected rows.
TEST(TapeControl, time_text_and_arrows_follow_the_tape)
{
	ui_run run("uitape1");
	// The fraction shows that the time text cuts off rather than rounds: 95.7 reads 0095, and 12.9
	// reads 0012, not 0013.
	const std::string tape = sox_tape(run, "t.wav", 95.7);
	std::vector<row_view> rows;
	std::vector<row_view> status;
	std::vector<double> positions;
	std::string time_text;
	// Starting at -1 tells a value that was never written from a real zero.
	int whole_position = -1, whole_length = -1;
	// Notes the row's text and the deck's exact position together, since the text alone hides the
	// fraction of a second.
	const auto note_status = [&] (running_machine &machine) {
		status.push_back(row(machine, 1));
		positions.push_back(deck(machine, "cassette").get_position());
	};
	const auto put_at = [&] (running_machine &machine, double seconds) {
		deck(machine, "cassette").seek(seconds, 0);
	};
	run_steps(run, {
		[&] (running_machine &machine) {
			// ASSERT leaves just this lambda, and the later steps are not skipped by it. This is
			// why the sizes are asserted after the run, before the vectors are indexed.
			ASSERT_EQ(image_init_result::PASS, deck(machine, "cassette").load(tape));
			// stopped, so that the position waits for the checks
			deck(machine, "cassette").change_state(CASSETTE_STOPPED, CASSETTE_MASK_UISTATE);
			put_at(machine, 12.9);
			push_tape_menu(run, machine);
		},
		[&] (running_machine &machine) {
			for (std::size_t i = 0; i < stack_top(machine)->items().size(); ++i)
				rows.push_back(row(machine, int(i)));
			ui::menu_tape_control::get_time_string(time_text, &deck(machine, "cassette"), &whole_position, &whole_length);
			put_at(machine, 0.0);
		},
		[&] (running_machine &machine) {
			note_status(machine);
			// the status row shows no left arrow here, so left does nothing
			stack_top(machine)->set_selected_index(1);
			run.tap(IPT_UI_LEFT);
		},
		[&] (running_machine &machine) { note_status(machine); run.tap(IPT_UI_RIGHT); },
		[&] (running_machine &machine) { note_status(machine); put_at(machine, 95.7); },
		[&] (running_machine &machine) { note_status(machine); run.tap(IPT_UI_LEFT); },
		// rewind and fast forward by 30 s, clamped at both ends; the status row rewinds
		[&] (running_machine &machine) { note_status(machine); put_at(machine, 40.0); choose(run, machine, 5); },
		[&] (running_machine &machine) { note_status(machine); choose(run, machine, 5); },
		[&] (running_machine &machine) { note_status(machine); put_at(machine, 80.0); choose(run, machine, 6); },
		[&] (running_machine &machine) { note_status(machine); choose(run, machine, 1); },
		[&] (running_machine &machine) { note_status(machine); },
	});

	ASSERT_EQ(8U, rows.size());
	EXPECT_EQ((row_view{ "Cassette", tape, 0 }), rows[0]);
	EXPECT_EQ((row_view{ "stopped", "0012/0095", LEFT | RIGHT }), rows[1]);
	const char *const transport[] = { "Pause/Stop", "Play", "Record", "Rewind", "Fast Forward" };
	for (int i = 0; i < 5; ++i)
		EXPECT_EQ((row_view{ transport[i], "", 0 }), rows[2 + i]) << i;
	EXPECT_EQ("0012/0095", time_text);
	EXPECT_EQ(12, whole_position);
	EXPECT_EQ(95, whole_length);

	const std::vector<row_view> expected_status = {
		{ "stopped", "0000/0095", RIGHT },          // at the start
		{ "stopped", "0000/0095", RIGHT },          // left did nothing
		{ "stopped", "0001/0095", LEFT | RIGHT },   // right: 1 s on
		{ "stopped", "0095/0095", LEFT },           // at the end
		{ "stopped", "0094/0095", LEFT | RIGHT },   // left: 1 s back
		{ "stopped", "0010/0095", LEFT | RIGHT },   // rewind from 40
		{ "stopped", "0000/0095", RIGHT },          // rewind from 10
		{ "stopped", "0095/0095", LEFT },           // fast forward from 80
		{ "stopped", "0000/0095", RIGHT },          // the status row: to the start
	};
	EXPECT_EQ(expected_status, status);
	ASSERT_EQ(expected_status.size(), positions.size());
	// The texts show whole seconds only, so these check the exact moves: 0 + 1 is 1.0, 95.7 - 1 is
	// 94.7, and 80 + 30 is cut from 110 to the tape's end at 95.7, where 95.0 would also read
	// 0095.
	EXPECT_DOUBLE_EQ(1.0, positions[2]);
	EXPECT_NEAR(95.7, positions[3], 1e-9);
	EXPECT_NEAR(94.7, positions[4], 1e-9);
	EXPECT_NEAR(95.7, positions[7], 1e-9);
}

TEST(TapeControl, transport_rows_set_the_mode_and_the_motor_shows_in_brackets)
{
	ui_run run("uitape1");
	const std::string tape = sox_tape(run, "t.wav", 20.0);
	std::vector<std::string> states;
	std::vector<cassette_state> modes;
	const auto note = [&] (running_machine &machine) {
		states.push_back(row(machine, 1).text);
		modes.push_back(deck(machine, "cassette").get_state());
	};
	run_steps(run, {
		[&] (running_machine &machine) {
			ASSERT_EQ(image_init_result::PASS, deck(machine, "cassette").load(tape));
			// The mask limits the change to the motor and speaker bits, so the deck stays in the
			// play state that loading left it in. The muted speaker is a marker: it must survive
			// each transport row.
			deck(machine, "cassette").change_state(CASSETTE_MOTOR_DISABLED | CASSETTE_SPEAKER_MUTED, CASSETTE_MASK_MOTOR | CASSETTE_MASK_SPEAKER);
			push_tape_menu(run, machine);
		},
		// stop, then play and record with the motor off, then with it on
		[&] (running_machine &machine) { note(machine); choose(run, machine, 2); },
		[&] (running_machine &machine) { note(machine); choose(run, machine, 3); },
		[&] (running_machine &machine) { note(machine); choose(run, machine, 4); },
		[&] (running_machine &machine) {
			note(machine);
			// The speaker is not in this mask and stays muted.
			deck(machine, "cassette").change_state(CASSETTE_MOTOR_ENABLED, CASSETTE_MASK_MOTOR);
		},
		[&] (running_machine &machine) { note(machine); choose(run, machine, 3); },
		[&] (running_machine &machine) { note(machine); choose(run, machine, 2); },
		[&] (running_machine &machine) { note(machine); },
	});
	const cassette_state off = CASSETTE_MOTOR_DISABLED | CASSETTE_SPEAKER_MUTED;
	const cassette_state muted = CASSETTE_SPEAKER_MUTED;
	// The brackets need both a moving mode and a motor that is off: the first "stopped" has none
	// although the motor is off there too.
	EXPECT_EQ((std::vector<std::string>{ "(playing)", "stopped", "(playing)", "(recording)", "recording", "playing", "stopped" }), states);
	// Whole state words are compared, so a row that touched the motor or speaker bits would fail.
	// A running motor adds no bit, hence only the muted bit in the last three.
	EXPECT_EQ((std::vector<cassette_state>{ CASSETTE_PLAY | off, CASSETTE_STOPPED | off, CASSETTE_PLAY | off, CASSETTE_RECORD | off,
			CASSETTE_RECORD | muted, CASSETTE_PLAY | muted, CASSETTE_STOPPED | muted }), modes);
}

TEST(TapeControl, an_empty_tape_reads_zeros_and_no_tape_only_the_selector)
{
	ui_run run("uitape1");
	// A file of zero bytes still loads as a tape, one of length zero. Its start is also its end,
	// so the status row has neither arrow.
	const std::string empty = run.folder().write("empty.wav", "");
	std::vector<row_view> unloaded, loaded;
	run_steps(run, {
		[&] (running_machine &machine) { push_tape_menu(run, machine); },
		[&] (running_machine &machine) {
			unloaded.push_back(row(machine, 0));
			unloaded.push_back(row(machine, 1));
			// Loaded while the menu is open: row 1, the return row until now, has to be the status
			// row by the next step.
			ASSERT_EQ(image_init_result::PASS, deck(machine, "cassette").load(empty));
		},
		[&] (running_machine &machine) { loaded.push_back(row(machine, 1)); },
	});
	ASSERT_EQ(2U, unloaded.size());
	EXPECT_EQ((row_view{ "Cassette", "No Tape Image loaded", 0 }), unloaded[0]);
	EXPECT_EQ("Return to Previous Menu", unloaded[1].text);
	ASSERT_EQ(1U, loaded.size());
	EXPECT_EQ((row_view{ "playing", "0000/0000", 0 }), loaded[0]);
}

TEST(TapeControl, the_selector_steps_between_three_decks)
{
	ui_run run("uitape");
	std::vector<row_view> selector;
	std::vector<std::string> devices;
	const auto note = [&] (running_machine &machine) {
		selector.push_back(row(machine, 0));
		// The cast to a reference throws if another menu is on top. The device is noted beside the
		// row so that the name shown and the deck in use are checked to move together.
		auto &menu = dynamic_cast<ui::menu_tape_control &>(*stack_top(machine));
		devices.push_back(menu.current_device()->tag());
	};
	run_steps(run, {
		[&] (running_machine &machine) { push_tape_menu(run, machine); },
		[&] (running_machine &machine) { note(machine); stack_top(machine)->set_selected_index(0); run.tap(IPT_UI_LEFT); },
		[&] (running_machine &machine) { note(machine); run.tap(IPT_UI_RIGHT); },
		[&] (running_machine &machine) { note(machine); run.tap(IPT_UI_RIGHT); },
		[&] (running_machine &machine) { note(machine); run.tap(IPT_UI_RIGHT); },
		[&] (running_machine &machine) { note(machine); run.tap(IPT_UI_LEFT); },
		[&] (running_machine &machine) { note(machine); },
	});
	const std::string none = "No Tape Image loaded";
	// The selector stops at both ends and does not wrap: left on deck 1 stays there, and the third
	// right stays on deck 3. Row 0 is selected once and remains selected for the later taps.
	EXPECT_EQ((std::vector<row_view>{ { "Cassette1", none, RIGHT }, { "Cassette1", none, RIGHT }, { "Cassette2", none, LEFT | RIGHT },
			{ "Cassette3", none, LEFT }, { "Cassette3", none, LEFT }, { "Cassette2", none, LEFT | RIGHT } }), selector);
	EXPECT_EQ((std::vector<std::string>{ ":cass1", ":cass1", ":cass2", ":cass3", ":cass3", ":cass2" }), devices);
}

TEST(TapeControl, the_main_menu_row_opens_it_only_with_a_deck)
{
	// The second system is the counterpart without a deck: no row is found, nothing is tapped, and
	// the main menu stays on top.
	for (const char *system : { "uitape1", "uitest" })
	{
		SCOPED_TRACE(system);
		ui_run run(system);
		bool has_row = false;
		bool opened = false;
		run_steps(run, {
			[&] (running_machine &machine) {
				run.key_of(IPT_UI_SELECT);
				run.ui().show_menu();
				ui::menu::stack_push<ui::menu_main>(run.ui(), machine.render().ui_container());
			},
			[&] (running_machine &machine) {
				ui::menu &main = *stack_top(machine);
				// The row is looked up by its text, so the test does not depend on its place in
				// the main menu.
				for (std::size_t i = 0; i < main.items().size(); ++i)
					if (main.items()[i].text == "Tape Control")
					{
						has_row = true;
						main.set_selected_index(int(i));
						run.tap(IPT_UI_SELECT);
					}
			},
			[&] (running_machine &machine) { opened = dynamic_cast<ui::menu_tape_control *>(stack_top(machine)) != nullptr; },
		});
		const bool with_deck = std::string(system) == "uitape1";
		EXPECT_EQ(with_deck, has_row);
		EXPECT_EQ(with_deck, opened);
	}
}

// the start key plays the first deck only and ends the frame's keys, so the
// pause key of the same frame is not looked at
TEST(TapeKeys, start_and_stop_drive_the_first_deck)
{
	ui_run run("uitape");
	const std::string tape = sox_tape(run, "t.wav", 5.0);
	std::vector<cassette_state> first, second;
	std::vector<bool> paused;
	const auto note = [&] (running_machine &machine) {
		first.push_back(deck(machine, "cass1").get_state());
		second.push_back(deck(machine, "cass2").get_state());
		paused.push_back(machine.paused());
	};
	run_steps(run, {
		[&] (running_machine &machine) {
			for (const char *tag : { "cass1", "cass2" })
			{
				ASSERT_EQ(image_init_result::PASS, deck(machine, tag).load(tape));
				// Loading leaves a deck playing, so both are stopped first; otherwise the start
				// key would change nothing that can be seen.
				deck(machine, tag).change_state(CASSETTE_STOPPED, CASSETTE_MASK_UISTATE);
			}
			run.key_of(IPT_UI_PAUSE);
			run.key_of(IPT_UI_TAPE_START);
			run.key_of(IPT_UI_TAPE_STOP);
		},
		[&] (running_machine &) { run.tap(IPT_UI_TAPE_START); run.tap(IPT_UI_PAUSE); },
		[&] (running_machine &machine) { note(machine); run.tap(IPT_UI_TAPE_STOP); run.tap(IPT_UI_PAUSE); },
		[&] (running_machine &machine) { note(machine); },
	});
	EXPECT_EQ((std::vector<cassette_state>{ CASSETTE_PLAY, CASSETTE_STOPPED }), first);
	EXPECT_EQ((std::vector<cassette_state>{ CASSETTE_STOPPED, CASSETTE_STOPPED }), second);
	// Pause is tapped together with the start key and again with the stop key. Had either been
	// looked at, the machine would be paused in one of the two notes.
	EXPECT_EQ((std::vector<bool>{ false, false }), paused);
}

} // namespace tapectrl_checks
} // anonymous namespace
