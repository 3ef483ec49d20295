// The UI manager over running fixture systems: the pause dimming, the
// handler in charge and its replacement after the pop-up and the pointer,
// pop-up timing, the start-up texts and screens, and the translated quit
// confirmation, read back from the UI container after each frame.
#include "ui_fixture.h"

#include "language.h"
#include "ui/ui.h"

#include "input/inputtype.h"
#include "input/uiinput.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "render/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using ui_test::items_of;
using ui_test::text_rows;
using ui_test::ui_run;

render_container &ui_container(running_machine &machine) { return machine.render().ui_container(); }

// Uses the UI's own font, because text_rows recognises glyphs by their textures and another font's
// would not match. Call it from a script, while the container still holds the frame just drawn.
std::vector<std::string> rows_of(ui_run &run, running_machine &machine)
{
	return text_rows(ui_container(machine), *run.ui().get_font());
}

TEST(UiFixture, each_system_runs_under_the_ui)
{
	for (const char *system : { "uitest", "uitestkb", "coh1002m" })
	{
		SCOPED_TRACE(system);
		ui_run run(system);
		// Copied out because the machine is gone once run() returns.
		std::string name;
		EXPECT_EQ(0, run.run([&] (running_machine &machine, int frame) {
			name = machine.system().name;
			if (frame == 2)
				machine.schedule_exit();
		}));
		EXPECT_EQ(system, name);
		// Frames 0, 1 and 2: after the exit asked for in frame 2, no fourth frame reaches the
		// script.
		EXPECT_EQ(3, run.host().frames());
	}
}

// single-stepping dims as a pause does: the first quad of the frame after
struct dimming_case
{
	const char *brightness;
	bool quad;
	// The colour the quad should have; the test reads its alpha and expects red to be zero.
	u32 argb;
};

class PauseDimming : public testing::TestWithParam<dimming_case> { };

TEST_P(PauseDimming, follows_pause_brightness)
{
	const dimming_case &c = GetParam();
	ui_run run("uitest");
	run.options().set_value(OPTION_PAUSE_BRIGHTNESS, c.brightness, 151);
	std::vector<const render_container::item *> quads;
	bool running_quads = true;
	// A copy, because the pointers in quads must not be followed after the run; there the vector
	// is only tested for being empty.
	render_container::item first;
	run.run([&] (running_machine &machine, int frame) {
		quads = items_of(ui_container(machine), CONTAINER_ITEM_QUAD);
		if (frame == 0)
		{
			// running and not paused: nothing dims
			running_quads = !quads.empty();
			// Frame 0 is already drawn when the script runs, so the step takes effect in frame 1,
			// where the quad is looked for.
			run.ui().set_single_step(true);
			return;
		}
		if (!quads.empty())
			first = *quads[0];
		machine.schedule_exit();
	});
	EXPECT_FALSE(running_quads);
	ASSERT_EQ(c.quad, !quads.empty());
	if (c.quad)
	{
		const rgb_t expected(c.argb);
		// Item colours are fractions of 255, so an alpha of 0x3f is expected as 63 / 255.
		EXPECT_FLOAT_EQ(float(expected.a()) / 255.0f, first.color.a);
		EXPECT_EQ(0.0f, first.color.r);
		EXPECT_EQ(0x100u, first.flags & 0xf00u);
		// The quad must span the container from corner to corner, since dimming covers the whole
		// picture.
		EXPECT_EQ(0.0f, first.bounds.x0);
		EXPECT_EQ(0.0f, first.bounds.y0);
		EXPECT_EQ(1.0f, first.bounds.x1);
		EXPECT_EQ(1.0f, first.bounds.y1);
	}
}

INSTANTIATE_TEST_SUITE_P(UiManager, PauseDimming, testing::Values(
		dimming_case{ "1.0", true, 0x00000000 },
		dimming_case{ "0.75", true, 0x3f000000 },
		dimming_case{ "0", true, 0xff000000 },
		dimming_case{ "0.25", true, 0xbf000000 },
		dimming_case{ "0.5", true, 0x7f000000 }));

// values outside 0 to 1 never reach the dimming
TEST(UiManager, a_pause_brightness_outside_its_range_is_refused)
{
	for (const char *brightness : { "1.5", "-1" })
	{
		ui_run run("uitest");
		EXPECT_THROW(run.options().set_value(OPTION_PAUSE_BRIGHTNESS, brightness, 151), options_error_exception) << brightness;
		// The refused value leaves the option at the 0.65 it had before.
		EXPECT_FLOAT_EQ(0.65f, run.options().float_value(OPTION_PAUSE_BRIGHTNESS));
	}
}

// Frame 0 sets up a pop-up, a pointer and a handler that cancels at once; frame 1 shows what the
// UI made of them. The cancel must not cut that frame short: the pop-up and the pointer are still
// drawn, and the general handler is in charge afterwards.
TEST(UiManager, a_cancelling_handler_is_replaced_after_the_popup_and_the_pointer)
{
	ui_run run("uitest");
	std::vector<bool> menu_active;
	std::vector<std::string> rows;
	std::vector<const render_container::item *> quads;
	const render_texture *pointer = nullptr;
	ui_callback_type kind_after = ui_callback_type::MENU;
	run.run([&] (running_machine &machine, int frame) {
		vexo_ui_manager &ui = run.ui();
		if (frame == 0)
		{
			ui.popup_time_string(5, "Popped");
			ui.show_mouse(true);
			// The middle of the 640 x 480 window the host sets up, so the pointer lies inside it.
			machine.ui_input().push_mouse_move_event(run.host().window(), 320, 240);
			ui.set_handler(ui_callback_type::MENU, [] (render_container &) { return HANDLER_CANCEL; });
			menu_active.push_back(ui.is_menu_active());
			return;
		}
		if (frame == 1)
		{
			rows = rows_of(run, machine);
			quads = items_of(ui_container(machine), CONTAINER_ITEM_QUAD);
			// Taken from the last quad, as the pointer is drawn on top of the rest. After the run
			// it is just compared with null.
			pointer = quads.empty() ? nullptr : quads.back()->texture;
			kind_after = ui.handler_kind();
			menu_active.push_back(ui.is_menu_active());
			// The result that ended the handler can still be read as the handler's parameter.
			EXPECT_EQ(HANDLER_CANCEL, ui.handler_param());
		}
		machine.schedule_exit();
	});
	// the pop-up's box and text, then the pointer as the frame's last quad
	EXPECT_EQ((std::vector<std::string>{ "Popped" }), rows);
	ASSERT_GE(quads.size(), 2u);
	EXPECT_NE(nullptr, pointer);
	EXPECT_EQ(ui_callback_type::GENERAL, kind_after);
	EXPECT_EQ((std::vector<bool>{ true, false }), menu_active);
}

TEST(UiManager, a_popup_lasts_its_seconds_and_one_of_zero_seconds_never_shows)
{
	ui_run run("uitest");
	std::vector<std::size_t> rows;
	// Rows are counted before the script acts, so a pop-up set in frame 2 first counts in frame 3.
	// The clock stands still between frames, so the two-second pop-up stays until frame 4 moves
	// the clock on.
	run.run([&] (running_machine &machine, int frame) {
		if (frame > 0)
			rows.push_back(rows_of(run, machine).size());
		if (frame == 0)
			run.ui().popup_time_string(0, "Gone");
		else if (frame == 2)
			run.ui().popup_time_string(2, "Shown");
		else if (frame == 4)
			run.advance_seconds(2.0);
		else if (frame == 6)
			machine.schedule_exit();
	});
	// The entries are frames 1 to 6. The pop-up of zero seconds is missing from frame 1, the other
	// shows in 3 and 4, and by frame 5 exactly two seconds have passed, which is enough to end it.
	EXPECT_EQ((std::vector<std::size_t>{ 0, 0, 1, 1, 0, 0 }), rows);
}

// the system-information box waits for a key
struct startup_case
{
	const char *seconds_to_run;
	const char *video;
	bool shown;
};

class StartupScreens : public testing::TestWithParam<startup_case> { };

TEST_P(StartupScreens, follow_seconds_to_run_and_video)
{
	const startup_case &c = GetParam();
	ui_run run("uitest");
	// Sends the frames before the machine runs to the script and stops the host from answering the
	// boxes, which would close them before they are looked at.
	run.host().set_startup_frames(true);
	// The options built by ui_run get their "video" entry here, before a value is set for it.
	run.options().add_entry({ "video" }, "video output", core_options::option_type::STRING, "soft");
	run.options().set_value("video", c.video, 151);
	// Undoes the default of ui_run, which skips the box.
	run.options().set_value(OPTION_SKIP_GAMEINFO, "0", 151);
	run.options().set_value(OPTION_SECONDS_TO_RUN, c.seconds_to_run, 151);
	// a box of warnings before it gets a key, every other frame
	bool modal = false;
	bool game_info = false;
	run.run([&] (running_machine &machine, int frame) {
		if (run.ui().handler_kind() == ui_callback_type::MODAL)
		{
			modal = true;
			// the system information text begins with the system's name
			const std::vector<std::string> rows = rows_of(run, machine);
			game_info = !rows.empty() && (rows.front() == "UI Test");
			// Tapping on odd frames leaves the key up in between, so each press is a new one: down
			// after frame 1, released before the script of frame 2, down again after frame 3.
			if (!game_info && (frame % 2))
				run.host().tap(ITEM_ID_Z);
		}
		// A run that shows no box ends through the frame limit, which also counts the start-up
		// frames.
		if (game_info || (frame > 30))
			machine.schedule_exit();
	});
	EXPECT_EQ(c.shown, modal);
	EXPECT_EQ(c.shown, game_info);
}

// The box is skipped for a limit from 1 to 299 seconds and shown from 300 on; 0 sets no limit and
// shows it too. With video "none" it is skipped even then.
INSTANTIATE_TEST_SUITE_P(UiManager, StartupScreens, testing::Values(
		startup_case{ "0", "soft", true }, startup_case{ "300", "soft", true },
		startup_case{ "1", "soft", false }, startup_case{ "299", "soft", false },
		startup_case{ "0", "none", false }));

TEST(UiManager, cancel_on_a_startup_box_exits)
{
	ui_run run("uitest");
	run.host().set_startup_frames(true);
	run.options().set_value(OPTION_SKIP_GAMEINFO, "0", 151);
	std::vector<ui_callback_type> kinds;
	bool running = false;
	run.run([&] (running_machine &machine, int frame) {
		kinds.push_back(run.ui().handler_kind());
		running |= (machine.phase() == machine_phase::RUNNING);
		// The current frame is already in the list, so this holds in the second frame with a box.
		// By then the box has stayed up for a frame without input, and cancel is tapped once
		// rather than in each later frame.
		if ((kinds.back() == ui_callback_type::MODAL) && (std::count(kinds.begin(), kinds.end(), ui_callback_type::MODAL) == 2))
			run.tap(IPT_UI_CANCEL);
		if (frame > 20)
			machine.schedule_exit();
	});
	// the box showed and waited; the cancel key ended the run before it ran
	EXPECT_GE(std::count(kinds.begin(), kinds.end(), ui_callback_type::MODAL), 2);
	EXPECT_FALSE(running);
	// Fewer than ten frames shows that cancel ended the run and not the limit of 20 above.
	EXPECT_LT(kinds.size(), 10u);
}

TEST(UiManager, an_unforced_startup_text_within_a_quarter_second_only_changes_the_text)
{
	ui_run run("uitest");
	run.host().set_startup_frames(true);
	std::vector<int> frames;
	bool done = false;
	run.run([&] (running_machine &machine, int) {
		// the frames drawn from in here come back to this script
		if (done)
			return;
		// Set before the first text is drawn; otherwise the nested call would start the whole
		// sequence again.
		done = true;
		vexo_ui_manager &ui = run.ui();
		const int before = run.host().frames();
		ui.set_startup_text("Forced", true);
		frames.push_back(run.host().frames() - before);
		// The clock has not moved since the forced text, so no frame is drawn and the count stays
		// at 1, though the stored text does change.
		ui.set_startup_text("Soon after", false);
		frames.push_back(run.host().frames() - before);
		EXPECT_EQ("Soon after", vexo_ui_manager::messagebox_text);
		// Exactly a quarter of a second is enough for the next unforced text to draw, which brings
		// the count to 2.
		run.advance_seconds(0.25);
		ui.set_startup_text("Later", false);
		frames.push_back(run.host().frames() - before);
		machine.schedule_exit();
	});
	// the frame drawn inside counts itself before returning
	EXPECT_EQ((std::vector<int>{ 1, 1, 2 }), frames);
}

// the quit confirmation through a catalogue msgfmt made from a .po file
TEST(UiManager, the_quit_confirmation_is_translated)
{
	ui_run run("uitest");
	// ui_run makes its folder the language path, so a directory named after the language is where
	// the catalogue is looked up.
	std::filesystem::create_directories(run.folder().file("Test"));
	run.folder().write("Test/strings.po",
			"msgid \"\"\n"
			"msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
			"\n"
			"#, c-format\n"
			"msgid \"Are you sure you want to quit?\\n\\nPress ''%1$s'' to quit,\\nPress ''%2$s'' to return to emulation.\"\n"
			"msgstr \"Really quit?\\n''%1$s'' quits, ''%2$s'' goes back.\"\n");
	// Needs msgfmt on the path. The quotes keep a folder name with spaces in one piece.
	const std::string command = "msgfmt --check-format -o '" + run.folder().file("Test/strings.mo") + "' '" + run.folder().file("Test/strings.po") + "'";
	ASSERT_EQ(0, std::system(command.c_str()));
	run.options().set_value(OPTION_LANGUAGE, "Test", 151);
	run.options().set_value(OPTION_CONFIRM_QUIT, "1", 151);
	load_translation(run.options());

	std::vector<std::string> rows;
	bool paused = false;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
		{
			// The message names the keys bound to both inputs, so they get known ones: Y is to
			// appear as the first argument and N as the second.
			machine.ioport().set_type_seq(IPT_UI_SELECT, 0, SEQ_TYPE_STANDARD, input_seq(emu_test::key_code(ITEM_ID_Y)));
			machine.ioport().set_type_seq(IPT_UI_CANCEL, 0, SEQ_TYPE_STANDARD, input_seq(emu_test::key_code(ITEM_ID_N)));
			// The tap is handled in frame 1, which brings up the question; frame 2 reads it and
			// answers with Y.
			run.host().tap(ITEM_ID_N);
		}
		else if (frame == 2)
		{
			rows = rows_of(run, machine);
			paused = machine.paused();
			run.host().tap(ITEM_ID_Y);
		}
		else if (frame > 10)
		{
			machine.schedule_exit();
		}
	});
	// The translation is shared by the whole process, so it is put back before the checks and
	// later tests see the untranslated texts.
	run.options().set_value(OPTION_LANGUAGE, "", 151);
	load_translation(run.options());
	// two keyboards: the key names carry the device's
	EXPECT_EQ((std::vector<std::string>{ "Really quit?", "''Kbd Y'' quits, ''Kbd N'' goes back." }), rows);
	EXPECT_TRUE(paused);
	// UI_SELECT ended the run
	EXPECT_LT(run.host().frames(), 6);
}

} // anonymous namespace
