// The in-game handler over running fixture systems: the hot keys' order and
// fall-through, the keyboard system's UI switch, frame skipping, the speed
// display, the natural keyboard's non-character keys, snapshots and movies
// read by ffprobe, the cheat switch and the graphics viewer's round trip.
#include "ui_fixture.h"

#include "cheat.h"
#include "ui/ui.h"
#include "vexomain.h"

#include "input/inputtype.h"
#include "input/ioport.h"
#include "input/natkeyboard.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "video/video.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using ui_test::ui_run;

std::vector<std::string> rows_of(ui_run &run, running_machine &machine)
{
	return ui_test::text_rows(machine.render().ui_container(), *run.ui().get_font());
}

// what ffprobe says of a file's first stream: codec, width, height
std::string probe(const std::string &path, const char *entries = "stream=codec_name,width,height")
{
	const std::string command = std::string("ffprobe -v error -select_streams v:0 -show_entries ") + entries
			+ " -of csv=p=0 '" + path + "' 2>&1";
	std::string out;
	if (FILE *const pipe = popen(command.c_str(), "r"))
	{
		std::array<char, 256> buffer;
		while (fgets(buffer.data(), int(buffer.size()), pipe))
			out += buffer.data();
		pclose(pipe);
	}
	while (!out.empty() && ((out.back() == '\n') || (out.back() == ',')))
		out.pop_back();
	return out;
}

std::vector<std::string> files_below(const std::string &folder, const char *extension)
{
	std::vector<std::string> found;
	for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
		if (entry.is_regular_file() && (entry.path().extension() == extension))
			found.push_back(entry.path().string());
	return found;
}

TEST(IngameHandler, a_returning_hot_key_ends_the_frame_and_the_others_fall_through)
{
	ui_run run("uitest");
	std::vector<int> frameskips;
	std::vector<bool> paused;
	bool throttled = true;
	run.run([&] (running_machine &machine, int frame) {
		frameskips.push_back(machine.video().frameskip());
		paused.push_back(machine.paused());
		switch (frame)
		{
		case 0:
			// the viewer's key returns before frame skipping is looked at
			run.tap(IPT_UI_SHOW_GFX);
			run.tap(IPT_UI_FRAMESKIP_INC);
			break;
		case 2:
			// no cassette: the tape key falls through to the rest
			run.tap(IPT_UI_TAPE_START);
			run.tap(IPT_UI_PAUSE);
			run.tap(IPT_UI_FRAMESKIP_INC);
			run.tap(IPT_UI_THROTTLE);
			break;
		case 3:
			throttled = machine.video().throttled();
			machine.schedule_exit();
			break;
		}
	});
	// the viewer paused the machine for its one frame on a system with nothing to view
	EXPECT_EQ((std::vector<int>{ 0, 0, 0, 1 }), frameskips);
	EXPECT_EQ((std::vector<bool>{ false, true, false, true }), paused);
	EXPECT_TRUE(throttled);
}

TEST(IngameHandler, a_keyboard_system_with_the_ui_off_takes_only_the_ui_switch)
{
	ui_run run("uitestkb");
	run.options().set_value(OPTION_UI_ACTIVE, "0", 151);
	std::vector<bool> paused;
	std::vector<std::string> popup;
	run.run([&] (running_machine &machine, int frame) {
		paused.push_back(machine.paused());
		switch (frame)
		{
		case 0:
			run.tap(IPT_UI_PAUSE);
			break;
		case 1:
			// off: the pause key did nothing; the switch turns the UI on
			run.tap(IPT_UI_TOGGLE_UI);
			run.tap(IPT_UI_PAUSE);
			break;
		case 2:
			popup = rows_of(run, machine);
			run.tap(IPT_UI_PAUSE);
			break;
		case 3:
			machine.schedule_exit();
			break;
		}
	});
	// the pause key of the switching frame still counted as UI-off; the next one works
	EXPECT_EQ((std::vector<bool>{ false, false, false, true }), paused);
	EXPECT_EQ((std::vector<std::string>{ "Keyboard Emulation Status", "-------------------------", "Mode: PARTIAL Emulation",
			"UI:   Enabled", "-------------------------", "**Use ScrLock to toggle**" }), popup);
}

TEST(IngameHandler, a_system_without_a_keyboard_ignores_the_ui_switch)
{
	ui_run run("uitest");
	std::size_t rows = 1;
	bool active = false;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
		{
			active = machine.ui_active();
			run.tap(IPT_UI_TOGGLE_UI);
			return;
		}
		rows = rows_of(run, machine).size();
		EXPECT_EQ(active, machine.ui_active());
		machine.schedule_exit();
	});
	EXPECT_EQ(0u, rows);
}

TEST(IngameHandler, frameskip_keys_cycle_through_automatic_both_ways)
{
	ui_run run("uitest");
	std::vector<int> up;
	std::vector<int> down;
	run.run([&] (running_machine &machine, int frame) {
		// a key every other frame, so that each press is a new one
		const int level = machine.video().frameskip();
		const int step = frame / 2;
		if (frame % 2)
		{
			if (step < 12)
				up.push_back(level);
			else if (step < 15)
				down.push_back(level);
			return;
		}
		if (step < 12)
			run.tap(IPT_UI_FRAMESKIP_INC);
		else if (step < 15)
			run.tap(IPT_UI_FRAMESKIP_DEC);
		else
			machine.schedule_exit();
	});
	EXPECT_EQ((std::vector<int>{ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, 0 }), up);
	EXPECT_EQ((std::vector<int>{ -1, 10, 9 }), down);
}

TEST(IngameHandler, the_speed_key_during_a_temporary_display_switches_it_off)
{
	ui_run run("uitest");
	std::vector<bool> shown;
	run.run([&] (running_machine &machine, int frame) {
		if (frame % 2)
		{
			shown.push_back(run.ui().show_fps());
			return;
		}
		if (frame == 0)
			run.tap(IPT_UI_FRAMESKIP_INC);
		else if (frame < 6)
			run.tap(IPT_UI_SHOW_FPS);
		else
			machine.schedule_exit();
	});
	// temporary after the frameskip change, off, then on for good
	EXPECT_EQ((std::vector<bool>{ true, false, true }), shown);
}

TEST(IngameHandler, a_held_non_character_key_posts_once)
{
	ui_run run("uitestkb");
	std::vector<char32_t> posted;
	run.run([&] (running_machine &machine, int frame) {
		natural_keyboard &natkeyboard = machine.ioport().natkeyboard();
		if (frame == 0)
		{
			natkeyboard.configure(
					natural_keyboard::queue_chars_delegate([&posted] (const char32_t *chars, std::size_t count) {
						posted.insert(posted.end(), chars, chars + count);
						return int(count);
					}),
					natural_keyboard::accept_char_delegate([] (char32_t) { return true; }),
					natural_keyboard::charqueue_empty_delegate([] () { return true; }));
			natkeyboard.set_in_use(true);
		}
		// down for frames 1 to 4, up, then down again
		run.host().set(ITEM_ID_F1, ((frame >= 1) && (frame <= 4)) || (frame >= 7));
		if (frame == 40)
			machine.schedule_exit();
	});
	EXPECT_EQ((std::vector<char32_t>{ char32_t(0x100002 + ITEM_ID_F1), char32_t(0x100002 + ITEM_ID_F1) }), posted);
}

TEST(IngameHandler, snapshot_and_movie_keys_write_files_ffprobe_reads)
{
	ui_run run("uitest");
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
		{
			run.tap(IPT_UI_SNAPSHOT);
			run.tap(IPT_UI_RECORD_AVI);
		}
		else if (frame == 20)
		{
			run.tap(IPT_UI_RECORD_AVI);
		}
		else if (frame == 22)
		{
			machine.schedule_exit();
		}
	});
	const std::vector<std::string> pngs = files_below(run.folder().path(), ".png");
	const std::vector<std::string> avis = files_below(run.folder().path(), ".avi");
	ASSERT_EQ(1u, pngs.size());
	ASSERT_EQ(1u, avis.size());
	EXPECT_EQ("png,320,240", probe(pngs[0]));
	const std::string movie = probe(avis[0], "stream=width,height,nb_frames");
	EXPECT_EQ(0u, movie.rfind("320,240,", 0)) << movie;
	EXPECT_GT(std::stoi(movie.substr(8)), 0) << movie;
}

TEST(IngameHandler, the_cheat_key_switches_the_cheats_off_and_on)
{
	ui_run run("uitest");
	run.options().set_value(OPTION_CHEAT, "1", 151);
	std::vector<std::string> popups;
	run.run([&] (running_machine &machine, int frame) {
		if (frame % 2)
			popups.push_back(vexo_ui_manager::messagebox_poptext);
		else if (frame < 4)
			run.tap(IPT_UI_TOGGLE_CHEAT);
		else
			machine.schedule_exit();
	});
	EXPECT_EQ((std::vector<std::string>{ "Cheats Disabled", "Cheats Enabled" }), popups);
}

TEST(IngameHandler, the_cheat_key_does_nothing_with_cheats_off)
{
	ui_run run("uitest");
	bool enabled = true;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
		{
			run.tap(IPT_UI_TOGGLE_CHEAT);
			return;
		}
		enabled = vexo_machine_manager::instance()->cheat()->cheats_enabled();
		machine.schedule_exit();
	});
	EXPECT_FALSE(enabled);
	EXPECT_EQ("", vexo_ui_manager::messagebox_poptext);
}

// a system with nothing to view closes the viewer in its first frame and
// leaves the machine paused or running as it was
TEST(IngameHandler, the_viewer_on_a_system_without_graphics_returns_to_the_game)
{
	for (const bool paused_before : { false, true })
	{
		SCOPED_TRACE(paused_before);
		ui_run run("uitest");
		std::vector<ui_callback_type> kinds;
		std::vector<bool> paused;
		run.run([&] (running_machine &machine, int frame) {
			kinds.push_back(run.ui().handler_kind());
			paused.push_back(machine.paused());
			if ((frame == 0) && paused_before)
				machine.pause();
			if (frame == 0)
				run.tap(IPT_UI_SHOW_GFX);
			else if (frame == 2)
				machine.schedule_exit();
		});
		EXPECT_EQ((std::vector<ui_callback_type>{ ui_callback_type::GENERAL, ui_callback_type::VIEWER, ui_callback_type::GENERAL }), kinds);
		EXPECT_EQ((std::vector<bool>{ false, true, paused_before }), paused);
	}
}

} // anonymous namespace
