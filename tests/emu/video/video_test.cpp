// The frame loop: empty-frame skipping, throttling against a fake host
// clock, the frameskip cycle, the speed text and the refresh-rate speed.
#include "video_rig.h"

#include "osd_output_capture.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using emu_test::add_screen;
using emu_test::fake_clock;
using emu_test::video_rig;

constexpr attoseconds_t PERIOD = ATTOSECONDS_PER_SECOND / 60;
const rectangle VISIBLE(0, 31, 0, 15);

// a screen whose update draws nothing and says so
emu_test::config_function unchanging_screen(int refresh_hz = 60)
{
	return [refresh_hz] (machine_config &config, device_t &)
	{
		screen_device &screen = add_screen(config, "screen", 40, 20, VISIBLE, ATTOSECONDS_PER_SECOND / refresh_hz);
		screen.set_screen_update([] (screen_device &, bitmap_rgb32 &, const rectangle &) { return 1U; }, "unchanging");
	};
}

emu_test::config_function no_screen()
{
	return [] (machine_config &, device_t &) { };
}

TEST(FrameSkip, TableVerbatim)
{
	char const *const rows[FRAMESKIP_LEVELS] = {
		"000000000000", "000000000001", "000001000001", "000100010001", "001001001001", "010010100101",
		"010101010101", "010110101101", "011011011011", "011101110111", "011111011111", "011111111111" };
	for (int level = 0; level < FRAMESKIP_LEVELS; ++level)
	{
		std::string row;
		for (int column = 0; column < FRAMESKIP_LEVELS; ++column)
			row += video_manager::s_skiptable[level][column] ? '1' : '0';
		EXPECT_EQ(rows[level], row) << level;
	}
}

TEST(FrameSkip, UnchangedFramesGoSkipSkipSkipFull)
{
	video_rig rig(unchanging_screen());
	rig.set_option(OPTION_THROTTLE, "0");
	rig.start();
	for (int i = 0; i < 8; ++i)
		rig.video().frame_update(false);
	// the first frame of a new screen counts as changed
	std::vector<bool> const expected{ false, true, true, true, false, true, true, true };
	EXPECT_EQ(expected, rig.osd.updates);
}

TEST(FrameSkip, WithoutAShownScreenEveryFrameCountsAsChanged)
{
	for (bool window : { false, true })
	{
		video_rig rig(window ? no_screen() : unchanging_screen());
		rig.osd.with_window = window;
		rig.set_option(OPTION_THROTTLE, "0");
		rig.start();
		for (int i = 0; i < 6; ++i)
			rig.video().frame_update(false);
		EXPECT_EQ(std::vector<bool>(6, false), rig.osd.updates) << window;
	}
}

TEST(FrameSkip, SetFrameskip)
{
	struct row { int value; int frameskip; bool changed; };
	row const rows[] = { { 11, 3, false }, { -2, 3, false }, { -1, -1, true }, { 0, 0, true }, { 10, 10, true } };
	for (const row &r : rows)
	{
		video_rig rig(no_screen());
		rig.start();
		rig.video().set_frameskip(3);
		rig.video().set_frameskip(r.value);
		EXPECT_EQ(r.frameskip, rig.video().frameskip()) << r.value;
		EXPECT_EQ((r.value == -1) ? 0 : r.frameskip, rig.video().effective_frameskip()) << r.value;
	}
}

TEST(FrameSkip, FastForwardDrawsOneFrameInTwelve)
{
	video_rig rig(no_screen());
	rig.set_option(OPTION_THROTTLE, "0");
	rig.start();
	rig.video().set_fastforward(true);
	std::string drawn;
	for (int i = 0; i < 24; ++i)
	{
		rig.video().frame_update(false);
		drawn += rig.video().skip_this_frame() ? '0' : '1';
	}
	EXPECT_EQ("000000000001000000000001", drawn);
	EXPECT_EQ(11, rig.video().effective_frameskip());
}


//**************************************************************************
//  THROTTLING
//**************************************************************************

TEST(Throttle, PausedLoopRunsAtThirtyPerRealSecond)
{
	fake_clock clock;
	video_rig rig(unchanging_screen());
	rig.set_option(OPTION_THROTTLE, "0");
	rig.set_option(OPTION_UPDATEINPAUSE, "0");
	rig.start();
	rig.machine().pause();
	EXPECT_TRUE(rig.video().effective_throttle());

	rig.video().frame_update(false);  // the first step only catches up with the clock
	osd_ticks_t const start = clock.now();
	for (int i = 0; i < 30; ++i)
		rig.video().frame_update(false);
	double const seconds = double(clock.now() - start) / double(osd_ticks_per_second());
	EXPECT_NEAR(1.0, seconds, 0.001);
	EXPECT_EQ(0U, rig.screen().partial_updates());
}

TEST(Throttle, RunningMachineKeepsToRealTime)
{
	fake_clock clock;
	video_rig rig(no_screen());
	rig.set_option(OPTION_THROTTLE, "1");
	rig.start();
	rig.advance(attotime(0, PERIOD));
	osd_ticks_t const start = clock.now();
	rig.advance(attotime::from_seconds(2));
	double const seconds = double(clock.now() - start) / double(osd_ticks_per_second());
	EXPECT_NEAR(2.0, seconds, 0.01);
	EXPECT_NEAR(1.0, rig.video().speed_percent(), 0.01);

	// twice the speed: half the real time
	rig.video().set_throttle_rate(2.0f);
	osd_ticks_t const doubled = clock.now();
	rig.advance(attotime::from_seconds(2));
	EXPECT_NEAR(1.0, double(clock.now() - doubled) / double(osd_ticks_per_second()), 0.01);
}

TEST(Throttle, ThrottleRatesOfZeroOrBelowAreRefused)
{
	video_rig rig(no_screen());
	rig.start();
	for (float rate : { 0.0f, -1.0f, std::nanf("") })
	{
		rig.video().set_throttle_rate(rate);
		EXPECT_EQ(1.0f, rig.video().throttle_rate()) << rate;
	}
	rig.video().set_throttle_rate(1e-30f);
	EXPECT_GT(rig.video().throttle_rate(), 0.0f);
	EXPECT_GE(attoseconds_t(float(ATTOSECONDS_PER_SECOND / 1'000'000'000) * rig.video().throttle_rate()), 1);
}

TEST(Throttle, EmulatedTimeJumpsResynchronise)
{
	fake_clock clock;
	video_rig rig(no_screen());
	rig.set_option(OPTION_THROTTLE, "1");
	rig.start();
	rig.advance(attotime(0, PERIOD * 3));
	// a second of emulated time in one frame: no sleeping to catch up
	emu_test::disarm_timers(rig.machine());
	rig.advance(attotime::from_seconds(1));
	osd_ticks_t const slept = clock.slept();
	rig.video().frame_update(false);
	EXPECT_EQ(slept, clock.slept());
}

TEST(Throttle, DebuggerUpdateNeitherThrottlesNorNotifies)
{
	fake_clock clock;
	video_rig rig(unchanging_screen());
	rig.set_option(OPTION_THROTTLE, "1");
	int frames = 0;
	rig.machine();
	emu_test::machine_access::set_phase(rig.machine(), machine_phase::INIT);
	rig.machine().add_notifier(MACHINE_NOTIFY_FRAME, machine_notify_delegate([&frames] { ++frames; }));
	rig.start();
	rig.advance(attotime(0, PERIOD / 2));
	EXPECT_TRUE(rig.screen().update_partial(5));
	rig.osd.updates.clear();
	osd_ticks_t const slept = clock.slept();
	rig.video().frame_update(true);
	rig.video().frame_update(true);
	EXPECT_EQ(slept, clock.slept());
	EXPECT_EQ(0, frames);
	EXPECT_EQ(std::vector<bool>(2, false), rig.osd.updates);
	// the machine's frame goes on from where it was: the debugger's drawings are not its own
	EXPECT_EQ(1U, rig.screen().partial_updates());
	EXPECT_FALSE(rig.screen().update_partial(5));
	EXPECT_TRUE(rig.screen().update_partial(6));
}

TEST(Throttle, LowLatencyWaitsAfterTheOsUpdate)
{
	for (bool low_latency : { false, true })
	{
		std::vector<std::string> events;
		fake_clock clock(&events);
		video_rig rig(no_screen());
		rig.osd.events = &events;
		rig.set_option(OPTION_THROTTLE, "1");
		rig.set_option(OPTION_LOWLATENCY, low_latency ? "1" : "0");
		rig.start();
		rig.advance(attotime(0, 3 * PERIOD));
		std::vector<std::string> const expected = low_latency
				? std::vector<std::string>{ "update", "update", "sleep", "update", "sleep" }
				: std::vector<std::string>{ "update", "sleep", "update", "sleep", "update" };
		EXPECT_EQ(expected, events) << low_latency;
	}
}

TEST(Throttle, RefreshSpeedKeepsBelowTheHostRate)
{
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	video_rig rig(unchanging_screen(60));
	rig.osd.refresh_rate = 60.0f;
	rig.set_option(OPTION_REFRESHSPEED, "1");
	rig.start();
	EXPECT_EQ(995, rig.video().speed_factor());
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find(
			"Adjusting target speed to 99.5% (hw=60.00Hz, game=60.00Hz, adjusted=59.70Hz)\n"));

	// without the option the speed is the option's
	video_rig plain(unchanging_screen(60));
	plain.osd.refresh_rate = 60.0f;
	plain.start();
	EXPECT_EQ(1000, plain.video().speed_factor());
}


//**************************************************************************
//  SPEED
//**************************************************************************

TEST(Speed, TextForms)
{
	video_rig rig(no_screen());
	rig.start();
	video_manager &video = rig.video();
	EXPECT_EQ("skip 0/10 100%", video.speed_text());
	video.set_frameskip(-1);
	EXPECT_EQ("auto 0/10 100%", video.speed_text());
	video.set_fastforward(true);
	EXPECT_EQ("fast  100%", video.speed_text());
	video.set_fastforward(false);
	video.set_frameskip(7);
	EXPECT_EQ("skip 7/10 100%", video.speed_text());
	rig.machine().pause();
	EXPECT_EQ("paused", video.speed_text());
}

TEST(Speed, TextCountsPartialUpdates)
{
	video_rig rig(unchanging_screen());
	rig.start();
	screen_device &screen = rig.screen();
	screen.reset_origin(0, 0);
	EXPECT_TRUE(screen.update_partial(3));
	EXPECT_EQ("skip 0/10 100%", rig.video().speed_text());
	EXPECT_TRUE(screen.update_partial(8));
	EXPECT_EQ("skip 0/10 100%\n2 partial updates", rig.video().speed_text());
}

TEST(Speed, AverageAtExitAfterAnEmulatedSecond)
{
	// the seconds are the run's, rounded as the exit step counts them, though
	// the average leaves out three measurements of a quarter second each
	struct row { attotime run; int counted; };
	row const rows[] = {
		{ attotime::from_seconds(3), 3 },
		{ attotime::from_seconds(5), 5 },
		{ attotime::from_msec(2400), 2 },
		{ attotime::from_msec(2600), 3 },
		{ attotime::from_seconds(1), 0 },  // less than a measured second: nothing
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.run.as_double());
		fake_clock clock;
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_INFO));
		video_rig rig(no_screen());
		rig.set_option(OPTION_THROTTLE, "1");
		rig.start();
		rig.advance(r.run);
		rig.machine().call_notifiers(MACHINE_NOTIFY_EXIT);
		std::string const text = capture.text(OSD_OUTPUT_CHANNEL_INFO);
		if (r.counted == 0)
		{
			EXPECT_EQ("", text);
			continue;
		}
		double percent = 0;
		int counted = 0;
		ASSERT_EQ(2, std::sscanf(text.c_str(), "Average speed: %lf%% (%d seconds)", &percent, &counted)) << text;
		EXPECT_NEAR(100.0, percent, 0.1) << text;
		EXPECT_EQ(r.counted, counted);
		EXPECT_EQ(util::string_format("Average speed: %.2f%% (%d seconds)\n", percent, r.counted), text);
	}
}

TEST(Speed, SecondsToRunExitsAtTheFirstDrawnFrameAfterThem)
{
	video_rig rig(no_screen());
	rig.set_option(OPTION_THROTTLE, "0");
	rig.set_option(OPTION_SECONDS_TO_RUN, "1");
	vexo_test::temp_dir dir("seconds_to_run");
	rig.set_option(OPTION_SNAPSHOT_DIRECTORY, dir.path().c_str());
	rig.start();
	// sixty default frame periods fall an attosecond short of a second
	rig.advance(attotime::from_seconds(1));
	EXPECT_FALSE(rig.machine().exit_pending());
	rig.advance(attotime(0, PERIOD));
	EXPECT_TRUE(rig.machine().exit_pending());
	EXPECT_TRUE(std::ifstream(dir / "testsys/final.png").good());
}

} // anonymous namespace
