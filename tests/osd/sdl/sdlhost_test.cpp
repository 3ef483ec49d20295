/*
 * Checks the host's option table and help text, the rule for the GL library's name, the build
 * report, and how monitors are found and chosen. Option tests set values by name and read them
 * back directly or through the static helpers of sdl_osd_interface. Monitor tests put a list of
 * rectangles in place of SDL's displays; the module reads it in init, so the list has to be set
 * before that. The display source is shared by the whole process, and the fixture takes it away
 * again after each test.
 */
#include "monitor_sdl.h"
#include "osdsdl.h"
#include "sdlopts.h"

#include "osd_output_capture.h"
#include "test_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

TEST(SdlOptionsTest, HelpMatchesTheGoldenFile)
{
	// the X11 light guns are offered only with an X server, which the golden file has not
	const char *const display = std::getenv("DISPLAY");
	// A copy is needed, as the pointer from getenv need not stay valid once the environment
	// changes.
	const std::string saved_display = display ? display : "";
	unsetenv("DISPLAY");
	sdl_options options;
	sdl_osd_interface osd(options);
	osd.register_options();
	// Put back before the first assertion that can leave the test, so that later tests still find
	// their X server.
	if (display)
		setenv("DISPLAY", saved_display.c_str(), 1);
	std::ifstream golden(vexo_test::source_file("golden/options_help.txt"));
	ASSERT_TRUE(golden.good());
	// the emulator's rows come first; the golden file holds the host's two tables
	const std::string expected = emu_options().output_help() + std::string(std::istreambuf_iterator<char>(golden), {});
	EXPECT_EQ(options.output_help(), expected);
}

TEST(SdlOptionsTest, DefaultsOfTheHostRows)
{
	sdl_options options;
	EXPECT_STREQ(options.value("inipath"), "$HOME/.vexo;.;ini");
	EXPECT_STREQ(options.value("keymap_file"), "keymap.dat");
	EXPECT_STREQ(options.value("gl_lib"), "auto");

	std::vector<std::string> args = { "vexo", "-inipath", "/tmp/ini", "-vd", "dummy" };
	options.parse_command_line(args, OPTION_PRIORITY_CMDLINE);
	EXPECT_STREQ(options.value("inipath"), "/tmp/ini");
	EXPECT_STREQ(options.value("videodriver"), "dummy");
}

TEST(SdlOptionsTest, GlLibOnlyFromTheCommandLine)
{
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	sdl_options options;
	EXPECT_EQ(sdl_osd_interface::checked_gl_lib(options), "auto");
	options.set_value("gl_lib", "/tmp/elsewhere.so", 101);  // as an INI file gives it
	// The value's priority decides: at 101 the path is passed over for auto with a warning that
	// names the option, while at command-line priority a path is taken without one.
	EXPECT_EQ(sdl_osd_interface::checked_gl_lib(options), "auto");
	EXPECT_NE(capture.text(OSD_OUTPUT_CHANNEL_WARNING).find("gl_lib"), std::string::npos);
	capture.clear();
	options.set_value("gl_lib", "/usr/lib/libGL.so.1", OPTION_PRIORITY_CMDLINE);
	EXPECT_EQ(sdl_osd_interface::checked_gl_lib(options), "/usr/lib/libGL.so.1");
	EXPECT_EQ(capture.count(OSD_OUTPUT_CHANNEL_WARNING), 0);
}

TEST(SdlOptionsTest, BuildReportLabels)
{
	const std::string report = sdl_osd_interface::build_report();
	for (const char *label : { "Build version:      ", "\nBuild architecure:  \n", "\nBuild defines 1:    SDLVEXO_UNIX=1 SDLVEXO_X11=1 SDLVEXO_LINUX=1 \n",
			"\nSDL/OpenGL defines: SDL_COMPILEDVERSION=", "\nCompiler defines A: __GNUC__=", "\nCompiler defines B: ", "\nCompiler defines C: " })
		EXPECT_NE(report.find(label), std::string::npos) << label;
	// The first and the last place of the label differ only if the report holds it at least twice;
	// with none, both searches would give npos and the check would fail.
	EXPECT_NE(report.find("Build defines 1:    "), report.rfind("Build defines 1:    "));
}

// a fake of SDL's display list
std::vector<osd_rect> s_displays;
// Both functions read s_displays when they are called, so a test can change the list up to its
// call of init.
const sdl_display_source s_fake_displays =
{
	[] () { return int(s_displays.size()); },
	[] (int index, osd_rect &bounds) { bounds = s_displays[index]; return true; }
};

class SdlMonitorTest : public testing::Test
{
protected:
	void SetUp() override
	{
		s_displays = { { 0, 0, 1920, 1080 }, { 1920, 0, 1024, 768 } };
		sdl_monitor_module::set_display_source(&s_fake_displays);
	}
	void TearDown() override
	{
		// The module is closed while the fake source is still in place.
		m_module.exit();
		sdl_monitor_module::set_display_source(nullptr);
	}

	sdl_options m_options;
	sdl_monitor_module m_module;
};

TEST_F(SdlMonitorTest, DiscoveryAndPicking)
{
	EXPECT_EQ(m_module.monitor_from_handle(0), nullptr);
	ASSERT_EQ(m_module.init(m_options), 0);
	ASSERT_EQ(m_module.list().size(), 2U);
	EXPECT_STREQ(m_module.list()[1]->devicename(), "screen1");
	EXPECT_TRUE(m_module.list()[0]->is_primary());
	EXPECT_FLOAT_EQ(m_module.list()[0]->aspect(), 1920.0f / 1080.0f);

	EXPECT_EQ(m_module.pick_monitor(m_options, 0), m_module.list()[0]);
	EXPECT_EQ(m_module.pick_monitor(m_options, 1), m_module.list()[1]);
	// The option screen1 belongs to window 1, while its value screen0 names a monitor, so window 1
	// moves to the first monitor. The option screen then serves window 0, which has no setting of
	// its own.
	m_options.set_value("screen1", "screen0", OPTION_PRIORITY_CMDLINE);
	EXPECT_EQ(m_module.pick_monitor(m_options, 1), m_module.list()[0]);
	m_options.set_value("screen", "screen1", OPTION_PRIORITY_CMDLINE);
	EXPECT_EQ(m_module.pick_monitor(m_options, 0), m_module.list()[1]);
}

TEST_F(SdlMonitorTest, AspectOptions)
{
	ASSERT_EQ(m_module.init(m_options), 0);
	m_options.set_value("aspect", "4:3", OPTION_PRIORITY_CMDLINE);
	EXPECT_FLOAT_EQ(m_module.pick_monitor(m_options, 0)->aspect(), 4.0f / 3.0f);
	m_options.set_value("aspect0", "16:10", OPTION_PRIORITY_CMDLINE);
	EXPECT_FLOAT_EQ(m_module.pick_monitor(m_options, 0)->aspect(), 1.6f);

	// a malformed value is refused by name and the monitor keeps its aspect
	try
	{
		m_options.set_value("aspect1", "wide", OPTION_PRIORITY_CMDLINE);
		ADD_FAILURE() << "aspect1 took wide";
	}
	catch (const options_error_exception &ex)
	{
		EXPECT_STREQ("Error: option aspect1 expects \"auto\" or <width>:<height> (each a whole number from 1), not \"wide\"\n", ex.what());
	}
	EXPECT_FLOAT_EQ(m_module.pick_monitor(m_options, 1)->aspect(), 1024.0f / 768.0f);
}

TEST(SdlMonitorAspectTest, ParsedValues)
{
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	// The window's own value wins unless it is auto, and then the general one counts; 0 stands for
	// no aspect given. A malformed value also gives 0, with one error. Rows such as 4:0 and 0:0
	// would give infinity or NaN if they were divided.
	struct { const char *all, *own; float aspect; bool error; } const cases[] =
	{
		{ "auto", "auto", 0.0f, false },
		{ "16:9", "auto", 16.0f / 9.0f, false },
		{ "16:9", "4:3", 4.0f / 3.0f, false },
		{ "auto", "4", 0.0f, true },
		{ "auto", "4:3junk", 0.0f, true },
		{ "auto", "99999999999:1", 0.0f, true },
		{ "auto", "4.5:3", 0.0f, true },
		{ "auto", "4:0", 0.0f, true },
		{ "auto", "0:0", 0.0f, true },
		{ "auto", "-4:3", 0.0f, true },
		{ "auto", "4:-3", 0.0f, true },
	};
	for (const auto &entry : cases)
	{
		capture.clear();
		const float aspect = monitor_module_base::get_aspect(entry.all, entry.own, 1);
		EXPECT_TRUE(std::isfinite(aspect)) << entry.own;
		EXPECT_FLOAT_EQ(aspect, entry.aspect) << entry.all << " " << entry.own;
		EXPECT_EQ(capture.count(OSD_OUTPUT_CHANNEL_ERROR), entry.error ? 1 : 0) << entry.own;
	}
}

TEST_F(SdlMonitorTest, RectangleGoesToTheLargerOverlap)
{
	ASSERT_EQ(m_module.init(m_options), 0);
	// In the second row the first monitor has 1920 - 1700 = 220 columns of the rectangle and the
	// second 180. In the third each has 100.
	struct { osd_rect rect; int monitor; } const cases[] =
	{
		{ { 1800, 100, 400, 300 }, 1 },   // 120 + 300 against 280 + 300
		{ { 1700, 100, 400, 300 }, 0 },
		{ { 1820, 0, 200, 100 }, 0 },     // a tie goes to the first
		{ { 5000, 5000, 10, 10 }, 0 },    // no overlap at all
	};
	for (const auto &entry : cases)
		EXPECT_EQ(m_module.monitor_from_rect(entry.rect), m_module.list()[entry.monitor]) << entry.rect.left;
}

TEST_F(SdlMonitorTest, NoDisplayPicksNothing)
{
	// Having no display is no failure of init, so callers of pick_monitor must expect null.
	s_displays.clear();
	ASSERT_EQ(m_module.init(m_options), 0);
	EXPECT_EQ(m_module.pick_monitor(m_options, 0), nullptr);
}

} // anonymous namespace
