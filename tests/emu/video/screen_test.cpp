// Screens: raster timing, VBLANK, the scanline timer, validation, partial
// updates, the hand-over to the renderer and the pixel read-back.
#include "video_rig.h"

#include "fatal_error_capture.h"
#include "state_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using emu_test::add_screen;
using emu_test::video_rig;

// 20 lines of 40 pixels, 16 lines and 32 columns visible; one line is
// 8e14 attoseconds and one pixel 2e13, both exact
constexpr attoseconds_t PERIOD = 16'000'000'000'000'000;
constexpr attoseconds_t LINE = PERIOD / 20;
constexpr attoseconds_t PIXEL = LINE / 40;
const rectangle VISIBLE(0, 31, 0, 15);

DECLARE_DEVICE_TYPE(SCREEN_TEST_DRAWER, drawing_device)

// A device with a screen that records each update it is asked for.
class drawing_device : public device_t
{
public:
	drawing_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	u32 update_rgb(screen_device &screen, bitmap_rgb32 &bitmap, const rectangle &clip)
	{
		(void)screen;
		clips.push_back(clip);
		for (int y = clip.min_y; y <= clip.max_y; ++y)
		{
			for (int x = clip.min_x; x <= clip.max_x; ++x)
			{
				// a per-line bitmap has one row
				if ((bitmap.height() == 1) && (x < bitmap.width()))
					bitmap.pix(0, x) = u32(y * 16 + x);
				else if (bitmap.cliprect().contains(x, y))
					bitmap.pix(y, x) = u32(y * 16 + x);
			}
		}
		return result;
	}

	// Bound as the scanline callback by the scanline timer test, which then compares the order of
	// the lines visited.
	void on_scanline(u32 line) { lines.push_back(line); }

	std::vector<rectangle> clips;
	std::vector<u32> lines;
	// What update_rgb returns to the screen: 0 lets the frame count as changed, and the quads test
	// sets 1 to report no change.
	u32 result = 0;

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(SCREEN_TEST_DRAWER, drawing_device, "screen_test_drawer", "Screen Test Drawer")

drawing_device::drawing_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, SCREEN_TEST_DRAWER, tag, owner, clock)
{
}

// the drawer and its screen of the raster above, with the given flags
emu_test::config_function drawer_screen(u32 flags = 0, std::function<void (screen_device &)> more = nullptr)
{
	// Both arguments are captured by value, because the returned function runs after drawer_screen
	// has returned.
	return [flags, more] (machine_config &config, device_t &)
	{
		drawing_device &drawer = config.device_add<drawing_device>("drawer", SCREEN_TEST_DRAWER, 0);
		screen_device &screen = add_screen(config, "drawer:screen", 40, 20, VISIBLE, PERIOD);
		// The callback keeps a reference to the drawer, which is valid because config holds that
		// device along with the screen.
		screen.set_screen_update([&drawer] (screen_device &s, bitmap_rgb32 &bitmap, const rectangle &clip) { return drawer.update_rgb(s, bitmap, clip); }, "drawer");
		screen.set_video_flags(flags);
		// Runs last, so a test can override the size, visible area or type set above.
		if (more)
			more(screen);
	};
}

// Gives the duplicate test a member function to bind, so that both registrations name the same
// function and the same object.
struct vblank_log
{
	std::vector<bool> calls;
	void on_vblank(screen_device &, bool state) { calls.push_back(state); }
};


//**************************************************************************
//  RASTER TIMING
//**************************************************************************

TEST(ScreenRaster, RawParametersGiveTheVisibleAreaAndTheBlanking)
{
	video_rig rig([] (machine_config &config, device_t &)
	{
		screen_device &screen = config.device_add<screen_device>("screen", SCREEN, 0);
		screen.set_raw_params(XTAL(14'318'181) * 2, 910, 0, 704, 525, 44, 524);
	});
	rig.start();
	screen_device &screen = rig.screen();
	EXPECT_EQ(rectangle(0, 703, 44, 523), screen.visible_area());
	EXPECT_EQ(910, screen.width());
	EXPECT_EQ(525, screen.height());
	// 480 of the 525 lines are visible, which leaves 45 for VBLANK.
	EXPECT_EQ(45 * screen.scan_period(), screen.vblank_period());
	// Twice 14,318,181 is 28,636,362: the screen's clock is the pixel clock.
	EXPECT_EQ(28'636'362U, screen.clock());

	int starts = 0;
	int ends = 0;
	screen.register_vblank_callback(screen_device::vblank_state_delegate([&] (screen_device &, bool state) { ++(state ? starts : ends); }));
	// the tenth VBLANK ends after the tenth frame period
	rig.advance(screen.frame_period() * 10);
	EXPECT_EQ(10, starts);
	EXPECT_EQ(9, ends);
	// The frame number follows the ends of VBLANK, not the starts, so it is still 9 while the
	// tenth VBLANK is running.
	EXPECT_EQ(9U, screen.frame_number());
}

TEST(ScreenRaster, TimeZeroIsAVblankStartAndTheFirstComesAFrameLater)
{
	video_rig rig(drawer_screen());
	rig.start();
	screen_device &screen = rig.screen("drawer:screen");
	EXPECT_EQ(16, screen.vpos());
	EXPECT_EQ(0, screen.hpos());
	EXPECT_TRUE(screen.vblank());

	// where the beam is now is a whole frame away, and so is a position under half a pixel ahead
	EXPECT_EQ(attotime(0, PERIOD), screen.time_until_pos(screen.vpos(), screen.hpos()));
	EXPECT_EQ(attotime(0, PERIOD), screen.time_until_vblank_start());
	EXPECT_EQ(attotime(0, 4 * LINE), screen.time_until_pos(0, 0));
	EXPECT_EQ(attotime(0, 4 * LINE + 3 * LINE + 5 * PIXEL), screen.time_until_pos(3, 5));

	std::vector<attotime> starts;
	screen.register_vblank_callback(screen_device::vblank_state_delegate([&] (screen_device &s, bool state)
	{
		if (state)
			starts.push_back(s.machine().time());
	}));
	rig.advance(attotime(0, PERIOD * 2));
	// The start at time zero is not among these: the callback is registered after it. The one due
	// exactly at the end of the advance is included.
	ASSERT_EQ(2U, starts.size());
	EXPECT_EQ(attotime(0, PERIOD), starts[0]);
	EXPECT_EQ(attotime(0, 2 * PERIOD), starts[1]);
	// The second VBLANK has just begun, so its full four lines remain.
	EXPECT_EQ(attotime(0, 4 * LINE), screen.time_until_vblank_end());
}

TEST(ScreenRaster, BeamPositionFollowsTime)
{
	video_rig rig(drawer_screen());
	rig.start();
	screen_device &screen = rig.screen("drawer:screen");
	struct row { attoseconds_t at; int vpos; int hpos; };
	row const rows[] = {
		{ 4 * LINE, 0, 0 },                     // the blanking lines come first
		{ 4 * LINE + 2 * LINE + 7 * PIXEL, 2, 7 },
		{ 4 * LINE + 2 * LINE + 7 * PIXEL + PIXEL / 2, 2, 8 },  // half a pixel rounds on
		{ 4 * LINE + 15 * LINE + 39 * PIXEL, 15, 39 },
		{ PERIOD + LINE, 17, 0 },
	};
	attoseconds_t now = 0;
	for (const row &r : rows)
	{
		rig.advance(attotime(0, r.at - now));
		now = r.at;
		EXPECT_EQ(r.vpos, screen.vpos()) << r.at;
		EXPECT_EQ(r.hpos, screen.hpos()) << r.at;
	}
}

TEST(ScreenRaster, ZeroVblankSendsBothStatesInOneInstant)
{
	// The duration is set through the extra configuration step, after add_screen has set up the
	// raster.
	video_rig rig(drawer_screen(0, [] (screen_device &screen) { screen.set_vblank_duration(0); }));
	rig.start();
	screen_device &screen = rig.screen("drawer:screen");
	std::vector<std::pair<attotime, bool> > calls;
	screen.register_vblank_callback(screen_device::vblank_state_delegate([&] (screen_device &s, bool state) { calls.emplace_back(s.machine().time(), state); }));
	rig.advance(attotime(0, 3 * PERIOD));
	ASSERT_EQ(6U, calls.size());
	for (int frame = 0; frame < 3; ++frame)
	{
		// Both calls carry the same time, so only their order tells them apart: the start has to
		// come before the end. Frame 0 fills entries 0 and 1, frame 1 entries 2 and 3.
		EXPECT_EQ(std::make_pair(attotime(0, (frame + 1) * PERIOD), true), calls[2 * frame]);
		EXPECT_EQ(std::make_pair(attotime(0, (frame + 1) * PERIOD), false), calls[2 * frame + 1]);
	}
	// With no blanking time the third VBLANK ends the moment it starts, so three periods complete
	// three frames.
	EXPECT_EQ(3U, screen.frame_number());
}

TEST(ScreenRaster, RegisteringTheSameCallbackTwiceKeepsOne)
{
	video_rig rig(drawer_screen());
	rig.start();
	screen_device &screen = rig.screen("drawer:screen");
	vblank_log log;
	screen.register_vblank_callback(screen_device::vblank_state_delegate(&vblank_log::on_vblank, &log));
	screen.register_vblank_callback(screen_device::vblank_state_delegate(&vblank_log::on_vblank, &log));
	// VBLANK is begun by hand, so one call is expected without advancing the time. A second entry
	// in the log would mean that both registrations were kept.
	screen.vblank_begin();
	EXPECT_EQ(1U, log.calls.size());
}

TEST(ScreenRaster, ResetOriginMovesTheBeam)
{
	video_rig rig(drawer_screen());
	rig.start();
	screen_device &screen = rig.screen("drawer:screen");
	int starts = 0;
	screen.register_vblank_callback(screen_device::vblank_state_delegate([&] (screen_device &, bool state) { starts += state ? 1 : 0; }));

	rig.advance(attotime(0, 4 * LINE + 5 * LINE));
	EXPECT_TRUE(screen.update_partial(7));
	EXPECT_EQ(1U, screen.partial_updates());
	screen.reset_origin(0, 0);
	EXPECT_EQ(0U, screen.partial_updates());
	EXPECT_EQ(0, screen.vpos());
	EXPECT_EQ(0, screen.hpos());
	EXPECT_TRUE(screen.update_partial(3));

	screen.reset_origin(9, 12);
	EXPECT_EQ(9, screen.vpos());
	EXPECT_EQ(12, screen.hpos());
	EXPECT_EQ(0, starts);

	// the line after the visible area is where VBLANK starts, at once
	screen.reset_origin(16, 0);
	EXPECT_EQ(1, starts);
	EXPECT_TRUE(screen.vblank());
}

TEST(ScreenRaster, ConfigureChangesTheRasterAndRefusesOneWithoutPixels)
{
	video_rig rig(drawer_screen());
	rig.start();
	screen_device &screen = rig.screen("drawer:screen");
	std::vector<std::string> log;
	emu_test::machine_access::listen(rig.machine(), [&log] (const char *text) { log.emplace_back(text); });

	struct row { int width; int height; attoseconds_t period; };
	// In turn: no width, a negative height, too many pixels, no period, and a period above one
	// second. 65536 x 65536 is 2^32, which a 32-bit product would turn into 0.
	row const refused[] = { { 0, 20, PERIOD }, { 40, -1, PERIOD }, { 65536, 65536, PERIOD }, { 40, 20, 0 }, { 40, 20, ATTOSECONDS_PER_SECOND + 1 } };
	for (const row &r : refused)
	{
		screen.configure(r.width, r.height, VISIBLE, r.period);
		// A refused raster leaves the old one whole: neither the size nor the period may be taken
		// over in part.
		EXPECT_EQ(40, screen.width());
		EXPECT_EQ(20, screen.height());
		EXPECT_EQ(PERIOD, screen.frame_period_attoseconds());
	}
	// One message for each refusal. Entry 2 belongs to the third row, and shows the size that was
	// asked for.
	ASSERT_EQ(5U, log.size());
	EXPECT_EQ("[:drawer:screen] Raster refused: 65536 x 65536, visible 0-31 x 0-15, frame period 16000000000000000 attoseconds\n", log[2]);

	// a frame period shorter than what has run of this frame starts VBLANK at once
	int starts = 0;
	screen.register_vblank_callback(screen_device::vblank_state_delegate([&] (screen_device &, bool state) { starts += state ? 1 : 0; }));
	rig.advance(attotime(0, 10 * LINE));
	// Ten lines have run, but the new frame lasts only five of the old ones, so its end has
	// already passed. The start is reported from within configure, with no further advance.
	screen.configure(40, 20, VISIBLE, 5 * LINE);
	EXPECT_EQ(1, starts);
	EXPECT_EQ(5 * LINE / 20, screen.scan_period());

	// a period under one attosecond per pixel still steps the beam
	screen.configure(40, 20, VISIBLE, 100);
	// 100 / 20 lines is 5. For a pixel, 100 / 800 would be 0 in integers, so the period is held at
	// 1.
	EXPECT_EQ(5, screen.scan_period());
	EXPECT_EQ(1, screen.pixel_period());
	EXPECT_GE(screen.vpos(), 0);
}

TEST(ScreenRaster, ScanlineTimerVisitsLineZeroFirstThenTheVisibleLines)
{
	video_rig rig(drawer_screen(0, [] (screen_device &screen)
	{
		screen.set_default_visible_area(0, 31, 2, 5);
		screen.set_total_size(40, 8);
		screen.scanline_line().set("drawer", &drawing_device::on_scanline, "drawing_device::on_scanline");
	}));
	rig.start();
	screen_device &screen = rig.screen("drawer:screen");
	rig.advance(screen.frame_period() * 2);
	std::vector<u32> const expected{ 0, 1, 2, 3, 4, 5, 2, 3, 4, 5 };
	EXPECT_EQ(expected, rig.device<drawing_device>("drawer").lines);
}

TEST(ScreenRaster, OnlyTheFirstScreenEndsFrames)
{
	video_rig rig([] (machine_config &config, device_t &)
	{
		add_screen(config, "left", 40, 20, VISIBLE, PERIOD);
		// Three times as fast as the left screen, so that counting its frames too would show
		// clearly in the total.
		add_screen(config, "right", 40, 20, VISIBLE, PERIOD / 3);
	});
	rig.start();
	// Taken after the start, so that the check below covers just the frames of the advance.
	u64 const before = rig.video().frame_count();
	rig.advance(attotime(0, 4 * PERIOD));
	EXPECT_TRUE(rig.screen("left").primary_screen());
	EXPECT_FALSE(rig.screen("right").primary_screen());
	EXPECT_EQ(11U, rig.screen("right").frame_number());  // the twelfth VBLANK has not ended
	// The left screen has four VBLANK starts in this time and the right one twelve. A total of 4
	// shows that the right screen's are not counted.
	EXPECT_EQ(4U, rig.video().frame_count() - before);
}

TEST(ScreenRaster, FrameUpdateAtVblankEndWithThatFlag)
{
	video_rig rig(drawer_screen(VIDEO_FRAME_AT_VBLANK_END));
	rig.start();
	// At this time VBLANK has started but not ended. The flag moves the frame update to the end,
	// four lines later, so the count is still 0 here.
	rig.advance(attotime(0, PERIOD));
	EXPECT_EQ(0U, rig.video().frame_count());
	rig.advance(attotime(0, 4 * LINE));
	EXPECT_EQ(1U, rig.video().frame_count());
}

TEST(ScreenRaster, SavedItemsInOrder)
{
	video_rig rig(drawer_screen());
	rig.start();
	std::vector<std::string> names;
	for (const emu_test::saved_item &item : emu_test::saved_items(rig.screen("drawer:screen")))
		names.push_back(item.item);
	std::vector<std::string> const expected{
		"m_width", "m_height", "m_visarea.min_x", "m_visarea.min_y", "m_visarea.max_x", "m_visarea.max_y",
		"m_last_partial_scan", "m_frame_period", "m_brightness", "m_scantime", "m_pixeltime", "m_vblank_period",
		"m_vblank_start_time", "m_vblank_end_time", "m_frame_number",
		"m_partial_scan_hpos", "m_partial_updates_this_frame", "m_max_width", "m_curbitmap", "m_curtexture", "m_changed" };
	std::vector<std::string> found;
	for (const std::string &name : expected)
	{
		// rfind with position 0 matches only at the beginning, so an item counts when its name
		// starts with the expected text. Further items are allowed, and a missing one shows up as
		// a gap between expected and found.
		if (std::find_if(names.begin(), names.end(), [&name] (const std::string &n) { return n.rfind(name, 0) == 0; }) != names.end())
			found.push_back(name);
	}
	EXPECT_EQ(expected, found);
}

TEST(ScreenRaster, OrientationTakesTheSystemsRotation)
{
	struct row { int screen; machine_flags::type system; int expected; };
	// The two orientations are combined, not just merged. ROT90 swaps the axes, so a screen's
	// FLIP_X turns into FLIP_Y before the system's own FLIP_X is added. ROT180 flips both axes,
	// which cancels the screen's FLIP_Y and leaves FLIP_X.
	row const rows[] = {
		{ 0, machine_flags::ROT0, 0 },
		{ 0, machine_flags::ROT90, machine_flags::FLIP_X | machine_flags::SWAP_XY },
		{ machine_flags::FLIP_X, machine_flags::ROT90, machine_flags::FLIP_X | machine_flags::FLIP_Y | machine_flags::SWAP_XY },
		{ machine_flags::FLIP_Y, machine_flags::ROT180, machine_flags::FLIP_X },
	};
	for (const row &r : rows)
	{
		emu_test::mini_machine m([&r] (machine_config &config, device_t &)
		{
			add_screen(config, "screen", 40, 20, VISIBLE, PERIOD).set_screen_orientation(r.screen);
		}, r.system);
		EXPECT_EQ(r.expected, m.device<screen_device>("screen").orientation()) << r.screen << " " << int(r.system);
	}
}

TEST(ScreenValidity, MessagesInTheirOrder)
{
	struct row { const char *what; std::function<void (machine_config &, screen_device &)> configure; int errors; int warnings; std::vector<std::string> lines; };
	// Rows that need a valid callback call this. The "nothing" row leaves it out and expects the
	// message about the missing function.
	auto const update = [] (screen_device &screen) { screen.set_screen_update([] (screen_device &, bitmap_rgb32 &, const rectangle &) { return 0U; }, "update"); };
	// The vector rows have an empty visible area and no callback, and neither is reported: those
	// two checks concern other screen types. An update into bitmap_ind16 needs a palette, while
	// one into bitmap_rgb32 does not, so a palette given there brings a warning besides the error
	// for its unknown tag.
	row const rows[] = {
		{ "good", [&] (machine_config &, screen_device &s) { update(s); }, 0, 0, { } },
		{ "nothing", [] (machine_config &, screen_device &s) { s.set_total_size(0, 20); s.set_refresh_period(0); }, 4, 0,
			{ "Invalid display dimensions", "Invalid display area", "Missing SCREEN_UPDATE function", "Invalid (zero) refresh rate" } },
		{ "vector", [] (machine_config &, screen_device &s) { s.set_screen_type(SCREEN_TYPE_VECTOR); s.set_default_visible_area(0, -1, 0, -1); s.set_video_flags(VIDEO_PER_SCANLINE_WIDTH); }, 1, 0,
			{ "Non-raster display cannot have a variable width" } },
		{ "empty vector", [] (machine_config &, screen_device &s) { s.set_screen_type(SCREEN_TYPE_VECTOR); s.set_default_visible_area(0, -1, 0, -1); }, 0, 0, { } },
		{ "indexed", [] (machine_config &, screen_device &s) { s.set_screen_update([] (screen_device &, bitmap_ind16 &, const rectangle &) { return 0U; }, "update16"); }, 1, 0,
			{ "Screen does not have palette defined" } },
		{ "missing palette", [] (machine_config &, screen_device &s) { s.set_screen_update([] (screen_device &, bitmap_ind16 &, const rectangle &) { return 0U; }, "update16"); s.set_palette("nopalette"); }, 1, 0,
			{ "Screen references non-existent palette tag nopalette" } },
		{ "needless palette", [&] (machine_config &, screen_device &s) { update(s); s.set_palette("nopalette"); }, 1, 1,
			{ "Screen references non-existent palette tag nopalette", "Screen does not need palette defined" } },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.what);
		emu_test::mini_machine m([&r] (machine_config &config, device_t &)
		{
			r.configure(config, add_screen(config, "screen", 40, 20, VISIBLE, PERIOD));
		});
		emu_test::validation_result const result = emu_test::validate(m.config());
		EXPECT_EQ(r.errors, result.errors) << result.report;
		EXPECT_EQ(r.warnings, result.warnings) << result.report;
		std::string::size_type at = 0;
		for (const std::string &line : r.lines)
		{
			// Each search begins where the last message ended, so the messages must come in the
			// listed order. The added newline ties the match to the end of a report line.
			std::string::size_type const found = result.report.find(line + "\n", at);
			EXPECT_NE(std::string::npos, found) << line << " in\n" << result.report;
			// When a message is missing the position stays put, so the following ones can still be
			// found and reported on their own.
			if (found != std::string::npos)
				at = found + line.size();
		}
	}
}


//**************************************************************************
//  UPDATES
//**************************************************************************

TEST(ScreenUpdate, PartialUpdatesDrawEachLineOnce)
{
	video_rig rig(drawer_screen());
	rig.start();
	screen_device &screen = rig.screen("drawer:screen");
	drawing_device &drawer = rig.device<drawing_device>("drawer");
	screen.reset_origin(0, 0);

	// The argument is the last line wanted, itself included. The first call draws 0 to 4, and the
	// later one for 30 is cut to 15 and resumes at 5. A false result means that there was nothing
	// left to draw.
	EXPECT_TRUE(screen.update_partial(4));
	EXPECT_FALSE(screen.update_partial(4));           // done already
	EXPECT_FALSE(screen.update_partial(2));
	EXPECT_TRUE(screen.update_partial(30));           // below the visible area: down to its bottom
	EXPECT_FALSE(screen.update_partial(15));
	std::vector<rectangle> const expected{ rectangle(0, 31, 0, 4), rectangle(0, 31, 5, 15) };
	EXPECT_EQ(expected, drawer.clips);
	// The three calls that drew nothing are not counted.
	EXPECT_EQ(2U, screen.partial_updates());

	// line 0 starts the count again
	rig.advance(screen.time_until_pos(0, 0));
	EXPECT_EQ(0U, screen.partial_updates());
}

TEST(ScreenUpdate, UpdateNowDrawsUpToTheBeamAndFinishesLinesLater)
{
	video_rig rig(drawer_screen());
	rig.start();
	screen_device &screen = rig.screen("drawer:screen");
	drawing_device &drawer = rig.device<drawing_device>("drawer");
	screen.reset_origin(0, 0);
	EXPECT_TRUE(screen.update_partial(4));

	// Moving the beam to a line other than 0 keeps what has been drawn, so the updates here
	// continue one frame.
	screen.reset_origin(10, 8);
	screen.update_now();
	screen.reset_origin(10, 20);
	screen.update_now();
	screen.reset_origin(12, 5);
	screen.update_now();

	std::vector<rectangle> const expected{
		rectangle(0, 31, 0, 4), rectangle(0, 31, 5, 9), rectangle(0, 8, 10, 10), rectangle(8, 20, 10, 10),
		rectangle(20, 31, 10, 10), rectangle(0, 31, 11, 11), rectangle(0, 5, 12, 12) };
	EXPECT_EQ(expected, drawer.clips);
	EXPECT_EQ(7U, screen.partial_updates());

	// at the end of a line the next one is the first undrawn
	drawer.clips.clear();
	screen.reset_origin(13, 35);
	screen.update_now();
	screen.reset_origin(14, 2);
	screen.update_now();
	std::vector<rectangle> const next{ rectangle(5, 31, 12, 12), rectangle(0, 31, 13, 13), rectangle(0, 2, 14, 14) };
	EXPECT_EQ(next, drawer.clips);
}

TEST(ScreenUpdate, SkippedOrHiddenFramesDrawOnlyWhenAskedTo)
{
	struct row { bool window; u32 flags; bool draws; };
	// Without a window the screen counts as hidden and refuses the update, unless
	// VIDEO_UPDATE_WHEN_HIDDEN is set.
	row const rows[] = { { true, 0, true }, { false, 0, false }, { false, VIDEO_UPDATE_WHEN_HIDDEN, true } };
	for (const row &r : rows)
	{
		video_rig rig(drawer_screen(r.flags));
		rig.osd.with_window = r.window;
		rig.start();
		screen_device &screen = rig.screen("drawer:screen");
		EXPECT_EQ(r.draws, screen.update_partial(3)) << r.window << " " << r.flags;
	}
}

TEST(ScreenUpdate, QuadsSwapTheBuffersAndTintTheScreen)
{
	video_rig rig(drawer_screen());
	rig.start();
	screen_device &screen = rig.screen("drawer:screen");
	render_container &container = *screen.container();

	screen.set_brightness(128);
	EXPECT_TRUE(screen.update_quads());               // a new screen counts as changed
	ASSERT_EQ(1U, container.items().size());
	const render_container::item &quad = container.items()[0];
	EXPECT_EQ(CONTAINER_ITEM_QUAD, quad.type);
	// Brightness scales red, green and blue alike. Alpha stays at 1, so that a dimmed screen is
	// still opaque.
	EXPECT_EQ(1.0f, quad.color.a);
	EXPECT_EQ(128 * RENDER_COLOR_SCALE, quad.color.r);
	EXPECT_EQ(128 * RENDER_COLOR_SCALE, quad.color.g);
	EXPECT_EQ(128 * RENDER_COLOR_SCALE, quad.color.b);
	EXPECT_EQ(PRIMFLAG_SCREENTEX_MASK, quad.flags);
	EXPECT_EQ(0.0f, quad.bounds.x0);
	EXPECT_EQ(1.0f, quad.bounds.y1);
	// The pointer is kept rather than the item, because update_quads fills the container anew. The
	// checks further down read items() again each time.
	render_texture *const first = quad.texture;
	// The screen's unique id sits from bit 57 upward and the buffer's index at the bottom, so the
	// two textures of a screen differ by 1.
	EXPECT_EQ(u64(screen.unique_id()) << 57, first->id());
	// Handing over buffer 0 makes buffer 1 the one to draw into. The next changed frame shows the
	// texture of buffer 1 and returns to 0.
	EXPECT_EQ(1, screen.curbitmap_index());

	// unchanged: the same texture, still one quad
	EXPECT_FALSE(screen.update_quads());
	ASSERT_EQ(1U, container.items().size());
	EXPECT_EQ(first, container.items()[0].texture);

	screen.reset_origin(0, 0);
	EXPECT_TRUE(screen.update_partial(15));
	EXPECT_TRUE(screen.update_quads());
	EXPECT_NE(first, container.items()[0].texture);
	EXPECT_EQ((u64(screen.unique_id()) << 57) + 1, container.items()[0].texture->id());
	EXPECT_EQ(0, screen.curbitmap_index());

	// a callback that reports no change leaves the frame as it was
	rig.device<drawing_device>("drawer").result = 1;
	screen.reset_origin(0, 0);
	// The lines are still drawn, so this returns true. The callback's result only decides whether
	// update_quads sees a changed frame.
	EXPECT_TRUE(screen.update_partial(15));
	EXPECT_FALSE(screen.update_quads());
}

TEST(ScreenUpdate, OwnContainerAndVectorScreensKeepTheirContainers)
{
	// The first pass is a screen with its own container, the second a vector screen without flags.
	for (u32 flags : { VIDEO_OWN_CONTAINER, 0U })
	{
		video_rig rig(drawer_screen(flags, [flags] (screen_device &screen) { if (!flags) screen.set_screen_type(SCREEN_TYPE_VECTOR); }));
		rig.start();
		screen_device &screen = rig.screen("drawer:screen");
		// Stands for content that was put in from outside. On the screen of the quads test,
		// update_quads leaves one textured quad in the container; here the line has to survive it.
		screen.container()->add_line(0, 0, 1, 1, 1, rgb_t(0xff, 0xff, 0xff), 0);
		screen.update_quads();
		ASSERT_EQ(1U, screen.container()->items().size());
		EXPECT_EQ(CONTAINER_ITEM_LINE, screen.container()->items()[0].type);
	}
}

TEST(ScreenUpdate, PhysicalAspectInLowestTerms)
{
	struct row { screen_type_enum type; std::pair<unsigned, unsigned> configured; rectangle visible; std::pair<unsigned, unsigned> expected; };
	// A zero in either configured number means that no aspect was set: raster and vector screens
	// then take 4:3, and an LCD its visible pixels, 160 x 144 being 10:9. The pair of ~0U marks
	// the row that asks for the visible area, 256 x 224 or 8:7. An area without height reduces to
	// 1:0, so the reduction must cope with a zero.
	row const rows[] = {
		{ SCREEN_TYPE_RASTER, { 0, 0 }, rectangle(0, 319, 0, 239), { 4, 3 } },
		{ SCREEN_TYPE_VECTOR, { 0, 5 }, rectangle(0, 319, 0, 239), { 4, 3 } },
		{ SCREEN_TYPE_LCD, { 0, 0 }, rectangle(0, 159, 0, 143), { 10, 9 } },
		{ SCREEN_TYPE_RASTER, { ~0U, ~0U }, rectangle(0, 255, 16, 239), { 8, 7 } },
		{ SCREEN_TYPE_RASTER, { 16, 10 }, rectangle(0, 319, 0, 239), { 8, 5 } },
		{ SCREEN_TYPE_LCD, { 0, 0 }, rectangle(0, 9, 0, -1), { 1, 0 } },
	};
	for (const row &r : rows)
	{
		emu_test::mini_machine m([&r] (machine_config &config, device_t &)
		{
			screen_device &screen = add_screen(config, "screen", 400, 300, r.visible, PERIOD);
			screen.set_screen_type(r.type);
			if (r.configured == std::make_pair(~0U, ~0U))
				screen.set_aspect_from_visible_area();
			else
				screen.set_physical_aspect(r.configured.first, r.configured.second);
		});
		EXPECT_EQ(r.expected, m.device<screen_device>("screen").physical_aspect()) << r.type;
	}

	// Configuring the invalid type raises nothing yet. The fatal error comes when the aspect is
	// asked for.
	emu_test::mini_machine bad([] (machine_config &config, device_t &) { add_screen(config, "screen", 40, 20, VISIBLE, PERIOD).set_screen_type(SCREEN_TYPE_INVALID); });
	EXPECT_EQ(":screen: invalid screen type configured\n", vexo_test::fatal_text([&bad] { (void)bad.device<screen_device>("screen").physical_aspect(); }));
}

TEST(ScreenUpdate, PerScanlineWidthsAreComposited)
{
	video_rig rig(drawer_screen(VIDEO_PER_SCANLINE_WIDTH, [] (screen_device &screen)
	{
		screen.set_total_size(4, 6);
		screen.set_default_visible_area(0, 3, 0, 3);
	}));
	rig.start();
	screen_device &screen = rig.screen("drawer:screen");
	// lines are as wide as the widest raster so far, 100 pixels at first
	screen.reset_origin(0, 0);
	EXPECT_TRUE(screen.update_partial(1));            // lines 0 and 1 at 100
	screen.reset_origin(2, 0);                        // off line 0, which would start the frame again
	screen.configure(200, 6, rectangle(0, 7, 0, 3), screen.frame_period_attoseconds());
	EXPECT_TRUE(screen.update_partial(3));            // lines 2 and 3 at 200
	EXPECT_EQ(4U, screen.partial_updates());          // one per line
	EXPECT_TRUE(screen.update_quads());

	// The line bitmaps are put together in one bitmap as wide as the widest line.
	bitmap_t &shown = *screen.container()->items()[0].texture->bitmap();
	ASSERT_EQ(200, shown.width());
	for (int x = 0; x < 8; ++x)
	{
		EXPECT_EQ(u32(x / 2), shown.pixt<u32>(1, x) - 16) << x;  // stretched: each pixel twice
		EXPECT_EQ(u32(2 * 16 + x), shown.pixt<u32>(2, x)) << x;
	}

	// a shorter raster leaves one line bitmap per line
	screen.configure(200, 3, rectangle(0, 7, 0, 1), screen.frame_period_attoseconds());
	screen.reset_origin(0, 0);
	EXPECT_TRUE(screen.update_partial(1));
	EXPECT_EQ(2U, screen.partial_updates());
}

TEST(ScreenUpdate, PixelsReadTheFrameBeingDrawn)
{
	video_rig rig(drawer_screen());
	rig.start();
	screen_device &screen = rig.screen("drawer:screen");
	screen.reset_origin(0, 0);
	EXPECT_TRUE(screen.update_partial(15));
	EXPECT_EQ(u32(3 * 16 + 5), screen.pixel(5, 3));
	// One step outside each edge of the 40 x 20 raster reads as 0. With 1 << 30 in both, an offset
	// computed in 32 bits would overflow, so the range has to be checked first.
	for (const std::pair<int, int> &outside : { std::make_pair(-1, 0), std::make_pair(0, -1), std::make_pair(40, 0), std::make_pair(0, 20), std::make_pair(1 << 30, 1 << 30) })
		EXPECT_EQ(0U, screen.pixel(outside.first, outside.second)) << outside.first << "," << outside.second;

	// One entry for each visible pixel, filled with a value the drawer does not produce, so that
	// untouched entries can be told from written ones.
	std::vector<u32> buffer(32 * 16, 0xdeadbeef);
	screen.pixels(buffer.data(), buffer.size() - 1);
	EXPECT_EQ(0xdeadbeefU, buffer[0]);                // too short: nothing written
	screen.pixels(buffer.data(), buffer.size());
	EXPECT_EQ(u32(0), buffer[0]);
	// Rows are packed 32 apart, the visible width, and not 40, the width of the raster.
	EXPECT_EQ(u32(2 * 16 + 7), buffer[2 * 32 + 7]);
	EXPECT_EQ(u32(15 * 16 + 31), buffer.back());
}


//**************************************************************************
//  SAVED STATE
//**************************************************************************

// the drawer's screen, started, with its registration closed as a run closes it
struct state_screen
{
	explicit state_screen(u32 flags = 0) : rig(drawer_screen(flags))
	{
		rig.start();
		// Has to follow the start, during which the devices register the items to be saved.
		rig.machine().save().allow_registration(false);
	}
	screen_device &screen() { return rig.screen("drawer:screen"); }
	// The full name under which one of the screen's items is found in the saved state.
	std::string name(const char *item) { return emu_test::entry_name(screen(), item); }

	video_rig rig;
};

TEST(ScreenState, AValueOutsideItsRangeIsRefusedAndChangesNothing)
{
	struct row { const char *item; u32 size; s64 min; s64 max; };
	constexpr s64 SECOND = ATTOSECONDS_PER_SECOND;
	constexpr s64 MOST = std::numeric_limits<s32>::max();
	// The limits are inclusive. A maximum of -1 for the visible area allows an empty one, and the
	// VBLANK period may be negative.
	row const rows[] = {
		{ "m_width", 4, 1, 16384 }, { "m_height", 4, 1, 16384 },
		{ "m_visarea.min_x", 4, 0, 16383 }, { "m_visarea.min_y", 4, 0, 16383 },
		{ "m_visarea.max_x", 4, -1, 16383 }, { "m_visarea.max_y", 4, -1, 16383 },
		{ "m_last_partial_scan", 4, 0, MOST }, { "m_partial_scan_hpos", 4, 0, MOST },
		{ "m_frame_period", 8, 1, SECOND }, { "m_scantime", 8, 1, SECOND }, { "m_pixeltime", 8, 1, SECOND },
		{ "m_vblank_period", 8, -SECOND, SECOND },
		{ "m_max_width", 4, 1, 16384 }, { "m_curbitmap", 1, 0, 1 }, { "m_curtexture", 1, 0, 1 }, { "m_changed", 1, 0, 1 },
	};
	state_screen s;
	running_machine &machine = s.rig.machine();
	s.rig.advance(attotime(0, 3 * LINE + 5 * PIXEL));
	s.screen().update_now();
	// One state serves every row. That works because a refused load must leave the machine as it
	// was, so no row affects the next.
	std::vector<u8> const state = emu_test::take_state(machine);
	for (const row &r : rows)
	{
		// below the minimum, and above the maximum where the entry can hold more
		std::string const name = s.name(r.item);
		// An empty text means that the load was refused as expected. For a one-byte item with
		// minimum 0, the value tried is -1, stored as 0xff.
		EXPECT_EQ("", emu_test::refusal_fault(machine, state, name, r.size, r.min - 1, r.min, r.max)) << name;
		// MOST is the largest value four signed bytes can hold, so there is nothing above it to
		// try.
		if (r.max != MOST)
		{
			EXPECT_EQ("", emu_test::refusal_fault(machine, state, name, r.size, r.max + 1, r.min, r.max)) << name;
		}
	}
}

TEST(ScreenState, ARasterInRangeButTooLargeTogetherLosesLinesAndDerivesItsPeriods)
{
	state_screen s;
	running_machine &machine = s.rig.machine();
	std::vector<u8> state = emu_test::take_state(machine);
	// Each value is at its own limit and passes alone, but 16384 x 16384 is 2^28 pixels. The load
	// is accepted and the height cut to 1024, which leaves 2^24.
	for (const char *item : { "m_width", "m_height", "m_max_width" })
		emu_test::poke_state(state, machine.save(), s.name(item), 4, 16384);
	for (const char *item : { "m_visarea.max_x", "m_visarea.max_y" })
		emu_test::poke_state(state, machine.save(), s.name(item), 4, 16383);
	// periods that no frame of this raster has
	for (const char *item : { "m_scantime", "m_pixeltime" })
		emu_test::poke_state(state, machine.save(), s.name(item), 8, ATTOSECONDS_PER_SECOND);
	ASSERT_EQ(STATERR_NONE, emu_test::give_state(machine, state));

	screen_device &screen = s.screen();
	EXPECT_EQ(16384, screen.width());
	EXPECT_EQ(1024, screen.height());
	EXPECT_EQ(rectangle(0, 16383, 0, 1023), screen.visible_area());
	EXPECT_EQ(16384, screen.cliprect().width());
	EXPECT_EQ(1024, screen.cliprect().height());
	// The periods come from the frame period and the reduced size, not from the one second stored
	// in the state: 1.6e16 / 1024 is 1.5625e13 attoseconds.
	EXPECT_EQ(PERIOD / 1024, screen.scan_period());
	EXPECT_EQ(std::max<attoseconds_t>(PERIOD / (16384 * 1024), 1), screen.pixel_period());
	// and the beam runs on within a frame
	EXPECT_LE(screen.time_until_pos(500, 16000), screen.frame_period());
	s.rig.advance(screen.frame_period() * 2);
	EXPECT_GE(screen.vpos(), 0);
}

TEST(ScreenState, AStateTakenInsideALineResumesItsUpdatesAndBuffers)
{
	state_screen s;
	running_machine &machine = s.rig.machine();
	screen_device &screen = s.screen();
	drawing_device &drawer = s.rig.device<drawing_device>("drawer");
	// a frame handed over, then part of line 6 drawn
	s.rig.advance(attotime(0, PERIOD + 6 * LINE + 9 * PIXEL));
	screen.update_now();
	int const line = screen.vpos();
	std::vector<u8> const state = emu_test::take_state(machine);

	// The same steps are run once straight on and once after loading the state, so that the two
	// results can be compared. The recorded clips are cleared first, because they belong to the
	// drawer and are no part of the saved state.
	auto const run = [&]
	{
		drawer.clips.clear();
		// Seven pixels move the beam from column 9 to 16 within the same line, so the first update
		// has to finish a piece begun before the state was taken.
		s.rig.advance(attotime(0, 7 * PIXEL));
		screen.update_now();
		s.rig.advance(attotime(0, 4 * LINE));
		screen.update_now();
		std::vector<int> seen{ int(screen.partial_updates()), screen.curbitmap_index(), screen.curtexture_index() };
		// Two more periods take the run across further VBLANKs, so the buffer and texture indices
		// and the frame number are compared after changing too.
		s.rig.advance(attotime(0, 2 * PERIOD + 3 * LINE));
		screen.update_now();
		seen.insert(seen.end(), { int(screen.partial_updates()), screen.curbitmap_index(), screen.curtexture_index(), int(screen.frame_number()) });
		// The pair holds copies, so clearing the clips in the second run leaves the first result
		// intact.
		return std::make_pair(drawer.clips, seen);
	};
	auto const first = run();
	std::vector<u8> const end = emu_test::take_state(machine);
	// a line drawn in two parts, the rest of it after the load
	ASSERT_FALSE(first.first.empty());
	// The piece begins at column 9, where the update before the save stopped. A load that lost the
	// column would start the line elsewhere in the second run.
	EXPECT_EQ(rectangle(9, 16, line, line), first.first[0]);

	// Takes the machine back to the saved moment, from which the second run must repeat the first.
	ASSERT_EQ(STATERR_NONE, emu_test::give_state(machine, state));
	auto const second = run();
	EXPECT_EQ(first.first, second.first);
	EXPECT_EQ(first.second, second.second);
	// Compares the saved entries of the screen and its timers after both runs, which also catches
	// differences that the clips and counters do not show.
	EXPECT_EQ("", emu_test::differing_entries(machine.save(), emu_test::take_state(machine), end, { "screen/:drawer:screen/", "timer/:drawer:screen/" }));
}

} // anonymous namespace
