// The video layer's tables: the configuration from the options, the
// resolutions, the display-mode scores, the sizing rules over a fake target,
// the renderer factory, the scale modes and YUV conversion, the hint report
// and the default keys.
#include "drawsdl.h"
#include "drawogl.h"
#include "drawsdl2.h"
#include "osdsdl.h"
#include "sdlopts.h"
#include "window.h"

#include "emucore.h"
#include "input/inputtype.h"

#include "osd_output_capture.h"
#include "strformat.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each call of extract writes its result to the global video_config, which the tests read
// afterwards; the values there are those of the latest call.
class VideoConfigTest : public testing::Test
{
protected:
	// the configuration of one set of options, and the warnings it gave
	std::string extract(std::initializer_list<std::pair<const char *, const char *>> values)
	{
		// Fresh options for each call, so no setting carries over from one row to the next.
		sdl_options options;
		// as defaults, so that values outside an option's range, which a
		// user's setting is refused for, still reach the checks here
		for (const auto &[name, value] : values)
			options.set_default_value(name, value);
		sdl_osd_interface osd(options);
		// The capture begins after the interface is made, so the text holds just what
		// extract_video_config warns of.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
		osd.extract_video_config();
		return capture.text(OSD_OUTPUT_CHANNEL_WARNING);
	}
};

TEST_F(VideoConfigTest, ModesAndWarnings)
{
	struct row
	{
		std::initializer_list<std::pair<const char *, const char *>> options;
		int mode, no_video;
		const char *warning;
	};
	// Names are matched with their case: OpenGL is refused and falls back to mode 6, the software
	// one, while opengl gives 3. The value none keeps mode 6 and sets no_video instead, and its
	// warning goes away once seconds_to_run is given.
	row const rows[] = {
		{ { { "video", "auto" } }, 6, 0, "" },
		{ { { "video", "soft" } }, 6, 0, "" },
		{ { { "video", "none" } }, 6, 1, "Warning: -video none doesn't make much sense without -seconds_to_run\n" },
		{ { { "video", "none" }, { "seconds_to_run", "5" } }, 6, 1, "" },
		{ { { "video", "OpenGL" } }, 6, 0, "Invalid video value OpenGL; reverting to software\n" },
		{ { { "video", "opengl" } }, 3, 0, "" },
		{ { { "video", "opengl" }, { "scalemode", "yv12" } }, 3, 0, "scalemode is only for -video soft, overriding\n" },
		{ { { "video", "accel" } }, 4, 0, "" },
		{ { { "video", "accel" }, { "scalemode", "yv12" } }, 4, 0, "scalemode is only for -video soft, overriding\n" },
		{ { { "video", "bgfx" } }, 2, 0, "" },
		{ { { "video", "bgfx" }, { "scalemode", "yv12" } }, 2, 0, "scalemode is only for -video soft, overriding\n" },
	};
	for (const row &r : rows)
	{
		// This check has to come first, as its call of extract fills the video_config that the
		// next two read.
		EXPECT_EQ(r.warning, extract(r.options)) << r.options.begin()->second;
		EXPECT_EQ(r.mode, video_config.video_mode);
		EXPECT_EQ(r.no_video, video_config.no_video);
	}
}

TEST_F(VideoConfigTest, RangesAndScaleModes)
{
	// Both ends are tried: 0 and 5 fall back to 1, and 4 is kept. For prescale, 9 falls back to 1
	// and 8 is kept.
	EXPECT_EQ("Invalid numscreens value 0; reverting to 1\n", extract({ { "numscreens", "0" } }));
	EXPECT_EQ(1, video_config.numscreens);
	EXPECT_EQ("Invalid numscreens value 5; reverting to 1\n", extract({ { "numscreens", "5" } }));
	EXPECT_EQ("", extract({ { "numscreens", "4" } }));
	EXPECT_EQ(4, video_config.numscreens);

	EXPECT_EQ("Invalid prescale option, reverting to '1'\n", extract({ { "prescale", "9" } }));
	EXPECT_EQ(1, video_config.prescale);
	EXPECT_EQ("", extract({ { "prescale", "8" } }));
	EXPECT_EQ(8, video_config.prescale);

	// syncrefresh holds only together with waitvsync; alone it is turned off with a warning.
	EXPECT_EQ("-syncrefresh specified without -waitvsync. Reverting to -nosyncrefresh\n", extract({ { "syncrefresh", "1" } }));
	EXPECT_EQ(0, video_config.syncrefresh);
	EXPECT_EQ("", extract({ { "syncrefresh", "1" }, { "waitvsync", "1" } }));
	EXPECT_EQ(1, video_config.syncrefresh);

	EXPECT_EQ("", extract({ { "video", "soft" }, { "scalemode", "yv12" } }));
	// 3 is the index of yv12 in the table of scale modes. An unknown name, one in the wrong case
	// or an empty one gives 0, the index of none.
	EXPECT_EQ(3, video_config.scalemode);
	EXPECT_EQ("Invalid scalemode value \"YV12\"; reverting to none\n", extract({ { "video", "soft" }, { "scalemode", "YV12" } }));
	EXPECT_EQ(0, video_config.scalemode);
	EXPECT_EQ("Invalid scalemode value \"\"; reverting to none\n", extract({ { "video", "soft" }, { "scalemode", "" } }));
	EXPECT_EQ(0, video_config.scalemode);

	// shader slots keep their index; the count is of the used ones
	extract({ { "gl_glsl", "1" }, { "glsl_shader_vexo0", "none" }, { "glsl_shader_vexo1", "crt" } });
	EXPECT_EQ("", video_config.glsl_shader_vexo[0]);
	EXPECT_EQ("crt", video_config.glsl_shader_vexo[1]);
	EXPECT_EQ(1, video_config.glsl_shader_vexo_count);
	// Without gl_glsl the count is 0 even though a slot is named.
	extract({ { "glsl_shader_vexo1", "crt" } });
	EXPECT_EQ(0, video_config.glsl_shader_vexo_count);
}

TEST(VideoWindowConfigTest, Resolutions)
{
	struct row { const char *all, *own; osd_window_config expected; const char *error; };
	// The window's own resolution wins unless it is auto, and then the general one is used. A part
	// that is not given stays 0, so auto for both leaves all four numbers at 0.
	row const rows[] = {
		{ "800x600@75", "auto", { 0, 800, 600, 0, 75 }, "" },
		{ "auto", "auto", { 0, 0, 0, 0, 0 }, "" },
		{ "auto", "640x480x32", { 0, 640, 480, 32, 0 }, "" },
	};
	for (const row &r : rows)
	{
		sdl_options options;
		options.set_value("resolution", r.all, OPTION_PRIORITY_CMDLINE);
		options.set_value("resolution0", r.own, OPTION_PRIORITY_CMDLINE);
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		const osd_window_config config = sdl_osd_interface::window_config_for(options, 0);
		EXPECT_EQ(r.error, capture.text(OSD_OUTPUT_CHANNEL_ERROR)) << r.own;
		EXPECT_EQ(r.expected.width, config.width) << r.own;
		EXPECT_EQ(r.expected.height, config.height) << r.own;
		EXPECT_EQ(r.expected.depth, config.depth) << r.own;
		EXPECT_EQ(r.expected.refresh, config.refresh) << r.own;
	}
}

// A size the grammar does not read whole, or a number outside its range, is
// refused by name as it is set, where it was read in part ("800" as a width
// of 800 and no height, "@60.5" as 60) or past its range.
TEST(VideoWindowConfigTest, ResolutionsReadInPartAreRefused)
{
	for (const char *text : { "800", "1024x768@", "640x480junk", "640x480@60junk", "640x480@60.5", "640x480@0", "640x480@-5",
			"640x480@99999999999", "640x480x99999999999", "640x480x33", "0x480", "65536x65536", "0x10x0x10", "x480", "" })
	{
		sdl_options options;
		// A valid value goes in first, to show below that a refused one leaves the option as it
		// was.
		options.set_value("resolution0", "640x480", OPTION_PRIORITY_CMDLINE);
		try
		{
			options.set_value("resolution0", text, OPTION_PRIORITY_CMDLINE);
			ADD_FAILURE() << text << " was taken";
		}
		catch (const options_error_exception &ex)
		{
			EXPECT_EQ(util::string_format("Error: option resolution0 expects \"auto\" or <width>x<height>[x<depth>][@<refresh rate>] "
					"(sides 1 to 16384, depth 0 to 32, rate 1 to 1000), not \"%s\"\n", text), ex.what());
		}
		EXPECT_STREQ("640x480", options.value("resolution0")) << text;
	}
	sdl_options options;
	// The short name r0 sets resolution0, blanks around the value are ignored, and the limits
	// themselves are allowed: a side of 1 or 16384, a depth of 0 and a rate of 1000.
	options.set_value("r0", " 1x16384x0@1000 ", OPTION_PRIORITY_CMDLINE);
	const osd_window_config config = sdl_osd_interface::window_config_for(options, 0);
	EXPECT_EQ(1, config.width);
	EXPECT_EQ(16384, config.height);
	EXPECT_EQ(1000, config.refresh);
}

TEST(VideoWindowTest, BestDisplayMode)
{
	const std::vector<display_mode_entry> modes = { { 640, 480, 60 }, { 800, 600, 60 }, { 600, 480, 60 } };
	std::vector<float> scores;
	// The score is 1 / (1 + the difference in width + the difference in height). 800 x 600 is off
	// by 160 + 120 = 280 and gets 1/281. 600 x 480 is off by just 40, but it is narrower than the
	// target and is cut from 1/41 to 1/41000, so the larger mode ranks above it.
	const osd_dim chosen = sdl_window_info::best_mode(modes, { 640, 480 }, 1, osd_window_config(), &scores);
	EXPECT_EQ((osd_dim{ 640, 480 }), chosen);
	ASSERT_EQ(3U, scores.size());
	EXPECT_FLOAT_EQ(1.0f, scores[0]);
	EXPECT_FLOAT_EQ(1.0f / 281.0f, scores[1]);
	EXPECT_FLOAT_EQ(1.0f / 41.0f * 0.01f * 0.1f, scores[2]);

	scores.clear();
	osd_window_config request;
	request.width = 800;
	request.height = 600;
	// A mode that matches the requested size scores 2, above the 1 that a perfect fit to the
	// target gets, so the request wins over 640 x 480.
	EXPECT_EQ((osd_dim{ 800, 600 }), sdl_window_info::best_mode(modes, { 640, 480 }, 1, request, &scores));
	EXPECT_FLOAT_EQ(2.0f, scores[1]);
	// With no modes to choose from the answer is 0 x 0, which callers must not take for a size.
	EXPECT_EQ((osd_dim{ 0, 0 }), sdl_window_info::best_mode({}, { 640, 480 }, 1, request));
}

// a target whose view is 4:3 in square pixels
class fake_geometry : public window_target_geometry
{
public:
	osd_dim minimum{ 320, 240 };
	// 0 lets the sizing rules keep the 4:3 shape; SizingRules sets 4 for integer scaling, where
	// they do not.
	int scale = 0;
	osd_dim minimum_size() const override { return minimum; }
	int scale_mode() const override { return scale; }
	int orientation() const override { return 0; }
	osd_dim visible_area(int width, int height, float pixel_aspect, int orientation) const override
	{
		(void)orientation;
		// Gives the largest 4:3 area inside the given one. If that is too wide, the width is cut:
		// for 1912 x 1032 with square pixels 5736 is more than 4128, so the width becomes 1032 * 4
		// / 3 = 1376.
		if (float(width) * pixel_aspect * 3.0f > float(height) * 4.0f)
			return { int(std::lround(float(height) * 4.0f / 3.0f / pixel_aspect)), height };
		// Otherwise the height is cut: 640 x 1032 gives 640 x 480.
		return { width, int(std::lround(float(width) * pixel_aspect * 3.0f / 4.0f)) };
	}
};

class fake_monitor : public osd_monitor_info
{
public:
	fake_monitor(monitor_module &module, osd_rect area, float aspect) : osd_monitor_info(module, 0, "screen0", aspect)
	{
		// The usable area equals the whole monitor, so what the maximum bounds lose comes from the
		// window's decorations alone.
		m_pos_size = area;
		m_usuable_pos_size = area;
	}
	void refresh() override { }
};

// A monitor needs a module to belong to, and this one does no more than that: its lookups give
// null, and the tests use their monitors directly.
class null_monitor_module : public monitor_module
{
public:
	null_monitor_module() : monitor_module("monitorprovider", "fake") { }
	int init(const osd_options &) override { return 0; }
	std::shared_ptr<osd_monitor_info> monitor_from_handle(std::uint64_t) override { return nullptr; }
	std::shared_ptr<osd_monitor_info> monitor_from_rect(const osd_rect &) override { return nullptr; }
	std::shared_ptr<osd_monitor_info> monitor_from_window(const osd_window &) override { return nullptr; }
	std::shared_ptr<osd_monitor_info> pick_monitor(osd_options &, int) override { return nullptr; }
};

TEST(VideoWindowTest, SizingRules)
{
	null_monitor_module module;
	fake_monitor const monitor(module, { 0, 0, 1920, 1080 }, 16.0f / 9.0f);
	fake_geometry target;
	osd_window_config config;
	// The sizing follows later changes to target and config, so the steps below change those two
	// and ask the same object again. Each change has to be undone before the next step that does
	// not want it.
	window_sizing const windowed{ target, monitor, config, false };

	EXPECT_FLOAT_EQ(1.0f, windowed.pixel_aspect());
	fake_monitor const narrow(module, { 0, 0, 1920, 1080 }, 4.0f / 3.0f);
	// The pixel aspect is the monitor's aspect over its width / height: (4/3) / (1920/1080) =
	// 0.75, so a pixel is narrower than it is high.
	EXPECT_FLOAT_EQ(0.75f, (window_sizing{ target, narrow, config, false }.pixel_aspect()));

	target.minimum = { 100, 80 };
	// Neither side goes below 200, although the target asks for 100 x 80. With the shape kept, 200
	// high needs 200 * 4 / 3 = 266.7, rounded to 267 wide.
	EXPECT_EQ((osd_dim{ 200, 200 }), windowed.get_min_bounds(0));
	// constrained: 4:3 at least 200 high
	EXPECT_EQ((osd_dim{ 267, 200 }), windowed.get_min_bounds(1));

	// the monitor less the decorations, then 4:3
	target.minimum = { 320, 240 };
	// The decorations take 8 columns and 48 rows: 1920 - 8 = 1912 and 1080 - 48 = 1032.
	EXPECT_EQ((osd_dim{ 1912, 1032 }), windowed.get_max_bounds(0));
	EXPECT_EQ((osd_dim{ 1376, 1032 }), windowed.get_max_bounds(1));

	// a requested width caps the maximum
	config.width = 640;
	EXPECT_EQ(640, windowed.get_max_bounds(0).width);
	EXPECT_EQ((osd_dim{ 640, 480 }), windowed.get_max_bounds(1));
	config.width = 0;

	// integer scaling takes the rectangle as it is
	target.scale = 4;
	osd_rect const rect{ 10, 20, 333, 222 };
	// 333 x 222 is not 4:3 and still comes back unchanged. The maximum bounds also stay at the
	// full 1912 x 1032 here, even when the shape is to be kept.
	const osd_rect same = windowed.constrain_to_aspect_ratio(rect, 3);
	EXPECT_EQ(rect.width, same.width);
	EXPECT_EQ(rect.height, same.height);
	EXPECT_EQ((osd_dim{ 1912, 1032 }), windowed.get_max_bounds(1));
	target.scale = 0;

	// dragging the top-left corner keeps the bottom-right where it was
	const osd_rect corner = windowed.constrain_to_aspect_ratio({ 100, 100, 1008, 648 }, 5);
	EXPECT_EQ((osd_dim{ 808, 648 }), (osd_dim{ corner.width, corner.height }));
	EXPECT_EQ(100 + 1008, corner.left + corner.width);
	EXPECT_EQ(100 + 648, corner.top + corner.height);

	// full screen counts no decorations
	window_sizing const full{ target, monitor, config, true };
	EXPECT_EQ(0, full.extra_width());
	// 1080 * 4 / 3 = 1440, with nothing taken off first.
	EXPECT_EQ((osd_dim{ 1440, 1080 }), full.get_max_bounds(1));
}

TEST(VideoRendererTest, FactoryAndLostWindow)
{
	const std::unique_ptr<osd_renderer> soft = osd_renderer::make_for_type(VIDEO_MODE_SOFT, nullptr, 0);
	ASSERT_TRUE(soft);
	EXPECT_EQ(osd_renderer::FLAG_OPENGL_WINDOW, soft->flags());
	// The flags passed in are joined to the renderer's own for the soft and accelerated ones; the
	// OpenGL renderer below reports its own flag alone.
	EXPECT_EQ(osd_renderer::FLAG_OPENGL_WINDOW | osd_renderer::FLAG_CHANGED, osd_renderer::make_for_type(VIDEO_MODE_SOFT, nullptr, 0x10000)->flags());
	const std::unique_ptr<osd_renderer> accel = osd_renderer::make_for_type(VIDEO_MODE_SDL2ACCEL, nullptr, 0x10000);
	ASSERT_TRUE(dynamic_cast<renderer_sdl2 *>(accel.get()));
	EXPECT_EQ(osd_renderer::FLAG_OPENGL_WINDOW | osd_renderer::FLAG_CHANGED, accel->flags());
	// A number that stands for no renderer gives null, not a fatal error, so the caller has to
	// check.
	EXPECT_FALSE(osd_renderer::make_for_type(5, nullptr, 0));
	const std::unique_ptr<osd_renderer> opengl = osd_renderer::make_for_type(VIDEO_MODE_OPENGL, nullptr, 0x10000);
	ASSERT_TRUE(dynamic_cast<renderer_ogl *>(opengl.get()));
	EXPECT_EQ(osd_renderer::FLAG_OPENGL_WINDOW, opengl->flags());

	// the base's defaults, and the fatal error once the window has gone
	EXPECT_TRUE(soft->get_slider_list().empty());
	EXPECT_FALSE(soft->sliders_dirty());
	soft->record();
	soft->save();
	soft->toggle_fsfx();
	// With no window behind it, get_primitives quietly gives null, while create below throws.
	EXPECT_EQ(nullptr, soft->get_primitives());
	try
	{
		soft->create();
		// Reached only if create returns, and then it ends the test as failed.
		FAIL() << "create without a window";
	}
	catch (const emu_fatalerror &error)
	{
		EXPECT_STREQ("osd_renderer::assert_window: Window weak_ptr is not available!", error.what());
	}
}

TEST(VideoSoftRendererTest, ScaleModes)
{
	// The index is the mode's place in scale_modes. A name must match in full and in case, and -1
	// means that none does.
	struct row { const char *name; int index; } const rows[] = {
		{ "none", 0 }, { "hwblit", 1 }, { "hwbest", 2 }, { "yv12", 3 }, { "yv12x2", 4 }, { "yuy2", 5 }, { "yuy2x2", 6 },
		{ "YV12", -1 }, { "", -1 }, { "yuy2x3", -1 } };
	for (const row &r : rows)
		EXPECT_EQ(r.index, drawsdl_scale_mode(r.name)) << r.name;
	// yv12x2 is twice as wide as its source, and yuy2x2 keeps the source's height.
	EXPECT_EQ(2, scale_modes[4].mult_w);
	EXPECT_EQ(1, scale_modes[6].mult_h);
}

// The table widens each 5-bit channel by repeating its top bits; ffmpeg's
// 5-5-5 reader shifts alone, so the formula is checked on the colours as
// ffmpeg reads them, every 5-5-5 value through its conversion to 4:4:4.
TEST(VideoSoftRendererTest, YuvTableAgainstFfmpeg)
{
	renderer_sdl1 renderer(nullptr, 0);
	renderer.yuv_init();
	const std::uint32_t *const table = renderer.yuv_lookup();
	// An entry holds Y, U, Y and V from the low byte up: 0xeb is 235 and 0x80 is 128. Black has
	// the same U and V, with a Y of 16.
	EXPECT_EQ(0x80eb80ebU, table[0x7fff]);  // Y 235, U = V = 128
	EXPECT_EQ(0x80108010U, table[0]);

	if (!vexo_test::have_command("ffmpeg"))
		GTEST_SKIP() << "ffmpeg is not installed";
	std::string frame;
	// Each colour is its own index, low byte first as rgb555le wants it. The 32768 colours fill a
	// picture of 256 x 128, so a pixel's place in each output plane is its index again.
	for (unsigned index = 0; index < 32768; ++index)
		frame += { char(index & 0xff), char(index >> 8) };
	vexo_test::temp_dir dir("yuv_table");
	const std::string input = dir.write("colours.rgb555", frame);
	const std::string output = dir / "colours.yuv";
	const vexo_test::command_result result = vexo_test::run(util::string_format(
			"ffmpeg -v error -y -f rawvideo -pix_fmt rgb555le -s 256x128 -i %s -sws_flags accurate_rnd+bitexact -f rawvideo -pix_fmt yuv444p %s 2>&1",
			vexo_test::quote(input), vexo_test::quote(output)));
	ASSERT_TRUE(result.ok()) << result.output;
	std::ifstream file(output, std::ios::binary);
	const std::string planes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	ASSERT_EQ(3U * 32768U, planes.size());
	int worst = 0;
	for (unsigned index = 0; index < 32768; ++index)
	{
		// The shift by 3 leaves the low bits zero, so a full channel is 31 << 3 = 248 here and not
		// the 255 that the table uses.
		const std::uint32_t e = renderer_sdl1::yuv_entry(((index >> 10) & 0x1f) << 3, ((index >> 5) & 0x1f) << 3, (index & 0x1f) << 3);
		// Y is compared with the first plane, U with the second and V with the third, each 32768
		// bytes long.
		worst = std::max({ worst, std::abs(int(e & 0xff) - int(u8(planes[index]))),
				std::abs(int((e >> 8) & 0xff) - int(u8(planes[32768 + index]))),
				std::abs(int(e >> 24) - int(u8(planes[65536 + index]))) });
	}
	// The two conversions may round differently, so one step of difference is allowed.
	EXPECT_LE(worst, 1);
}

TEST(VideoSoftRendererTest, YuvConverters)
{
	renderer_sdl1 renderer(nullptr, 0);
	renderer.yuv_init();
	const std::uint32_t *const lookup = renderer.yuv_lookup();
	// white and black side by side, over three rows (an odd last row)
	const std::vector<std::uint16_t> buffer = { 0x7fff, 0, 0x7fff, 0, 0x7fff, 0 };

	std::vector<std::uint8_t> yuy2(2 * 4 * 3, 0xaa);
	yuv_RGB_to_YUY2(buffer.data(), yuy2.data(), 8, lookup, 2, 3);
	// Two pixels share one U and one V, so a row of two takes 4 bytes. The pitch is 8, and the
	// other 4 bytes of the row must keep their 0xaa.
	EXPECT_EQ((std::vector<std::uint8_t>{ 235, 128, 16, 128, 0xaa, 0xaa, 0xaa, 0xaa }), std::vector<std::uint8_t>(yuy2.begin(), yuy2.begin() + 8));

	std::vector<std::uint8_t> doubled(4 * 3 * 2, 0);
	// Each pixel is written twice across, which makes a row of two pixels 8 bytes long, exactly
	// the pitch; the three rows stay three.
	yuv_RGB_to_YUY2X2(buffer.data(), doubled.data(), 8, lookup, 2, 3);
	EXPECT_EQ((std::vector<std::uint8_t>{ 235, 128, 235, 128, 16, 128, 16, 128 }), std::vector<std::uint8_t>(doubled.begin(), doubled.begin() + 8));

	// 2 x 3 luma, then one row of V and U: nothing written past the planes
	std::vector<std::uint8_t> yv12(6 + 1 + 1 + 4, 0xaa);
	// V and U have half the width and half the height, rounded down: 2 x 3 pixels give one byte
	// each. The odd last row still gets its luma, and the four bytes at the end must keep their
	// 0xaa.
	yuv_RGB_to_YV12(buffer.data(), yv12.data(), 2, lookup, 2, 3);
	EXPECT_EQ((std::vector<std::uint8_t>{ 235, 16, 235, 16, 235, 16, 128, 128, 0xaa, 0xaa, 0xaa, 0xaa }), yv12);

	std::vector<std::uint8_t> yv12x2(4 * 6 + 2 * 3 * 2, 0);
	yuv_RGB_to_YV12X2(buffer.data(), yv12x2.data(), 4, lookup, 2, 3);
	// The image doubles both ways, so the first 8 bytes are two equal rows of four. In all there
	// are 4 * 6 bytes of luma and 2 * 3 each of V and U.
	EXPECT_EQ((std::vector<std::uint8_t>{ 235, 235, 16, 16, 235, 235, 16, 16 }), std::vector<std::uint8_t>(yv12x2.begin(), yv12x2.begin() + 8));
}

TEST(VideoWindowTest, HintReport)
{
	SDL_SetHint("SDL_RENDER_VSYNC", "1");
	// The report has one line for each hint, the name and then the value, and (NULL) for a hint
	// that is not set.
	std::istringstream report(sdl_osd_interface::hint_report());
	std::vector<std::string> names;
	for (std::string line; std::getline(report, line); )
	{
		std::istringstream fields(line);
		std::string name, value;
		fields >> name >> value;
		names.push_back(name);
		if (name == "SDL_RENDER_VSYNC")
		{
			EXPECT_EQ("1", value);
		}
		else if (name == "SDL_WINRT_HANDLE_BACK_BUTTON")
		{
			EXPECT_EQ("(NULL)", value);
		}
	}
	// This stops the test on a wrong count, so that names[26] below is in range. The three names
	// then pin the order.
	ASSERT_EQ(30U, names.size());
	EXPECT_EQ("SDL_FRAMEBUFFER_ACCELERATION", names.front());
	EXPECT_EQ("SDL_VIDEO_HIGHDPI_DISABLED", names[26]);
	EXPECT_EQ("SDL_WINRT_HANDLE_BACK_BUTTON", names.back());
}

TEST(VideoInputTest, DefaultKeys)
{
	const auto key = [] (input_item_id id) { return input_code(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, id); };
	std::vector<input_type_entry> types;
	types.emplace_back(IPT_UI_CONFIGURE, IPG_UI, 0, "UI_CONFIGURE", "Config Menu", input_seq());
	types.emplace_back(IPT_UI_TOGGLE_UI, IPG_UI, 0, "UI_TOGGLE_UI", "UI Toggle", input_seq());
	// An entry that the host leaves alone: its P must still be there afterwards.
	types.emplace_back(IPT_UI_PAUSE, IPG_UI, 0, "UI_PAUSE", "Pause", input_seq(key(ITEM_ID_P)));
	// The eight host entries start at index 3, after the three above, and the loop over the
	// expected rows relies on that.
	for (int osd = int(IPT_OSD_1); osd <= int(IPT_OSD_8); ++osd)
		types.emplace_back(ioport_type(osd), IPG_UI, 0, "OSD", nullptr, input_seq());

	sdl_options options;
	sdl_osd_interface osd(options);
	osd.customize_input_type_list(types);
	// Each not_code turns round the code after it: Tab opens the menu only while neither Alt key
	// is held.
	EXPECT_EQ(input_seq(key(ITEM_ID_TAB), input_seq::not_code, key(ITEM_ID_LALT), input_seq::not_code, key(ITEM_ID_RALT)), types[0].defseq());
	EXPECT_EQ(input_seq(key(ITEM_ID_SCRLOCK)), types[1].defseq());
	EXPECT_EQ(input_seq(key(ITEM_ID_P)), types[2].defseq());

	// A null name means that the name is not compared. The third row is a slot that the host does
	// not use, so it keeps its token and its empty sequence.
	struct row { const char *token, *name; input_seq seq; };
	const row rows[] = {
		{ "TOGGLE_FULLSCREEN", "Toggle Fullscreen", input_seq(key(ITEM_ID_ENTER), key(ITEM_ID_LALT)) },
		{ "TOGGLE_FULLSTRETCH", "Toggle Uneven stretch", input_seq(key(ITEM_ID_F3), key(ITEM_ID_LCONTROL)) },
		{ "OSD", nullptr, input_seq() },
		{ "TOGGLE_KEEP_ASPECT", "Toggle Keepaspect", input_seq(key(ITEM_ID_F4), key(ITEM_ID_LCONTROL)) },
		{ "TOGGLE_FILTER", "Toggle Filter", input_seq(key(ITEM_ID_F5), key(ITEM_ID_LCONTROL)) },
		{ "DECREASE_PRESCALE", "Decrease Prescaling", input_seq(key(ITEM_ID_F6), key(ITEM_ID_LCONTROL)) },
		{ "INCREASE_PRESCALE", "Increase Prescaling", input_seq(key(ITEM_ID_F7), key(ITEM_ID_LCONTROL)) },
		{ "RENDER_AVI", "Record Rendered Video", input_seq(key(ITEM_ID_F12), key(ITEM_ID_LSHIFT), key(ITEM_ID_LALT)) },
	};
	for (std::size_t i = 0; i < std::size(rows); ++i)
	{
		const input_type_entry &entry = types[3 + i];
		EXPECT_STREQ(rows[i].token, entry.token()) << i;
		if (rows[i].name)
		{
			EXPECT_STREQ(rows[i].name, entry.name()) << i;
		}
		EXPECT_EQ(rows[i].seq, entry.defseq()) << rows[i].token;
	}

	// The value auto stands for Scroll Lock; other values are looked up as key names, and an
	// unknown one gives ITEM_ID_INVALID.
	EXPECT_EQ(ITEM_ID_SCRLOCK, sdl_osd_interface::ui_mode_key("auto"));
	EXPECT_EQ(ITEM_ID_SCRLOCK, sdl_osd_interface::ui_mode_key("SCRLOCK"));
	EXPECT_EQ(ITEM_ID_F12, sdl_osd_interface::ui_mode_key("F12"));
	EXPECT_EQ(ITEM_ID_INVALID, sdl_osd_interface::ui_mode_key("NOSUCHKEY"));
}

} // anonymous namespace
