/*
 * Checks the part of the OS layer that hosts have in common: option rows and aliases, help text
 * completed from registered modules, selection by option, verbs, output channels and the watchdog.
 * Most tests build a layer over the fixture's options, call register_options where modules are
 * needed, then set an option and look at the module chosen or the text written. Output is caught
 * at the process's streams, so a capture must start after any set-up whose messages do not belong
 * to the result.
 */
#include "osdobj_common.h"
#include "osdoptions.h"
#include "watchdog.h"

#include "test_stderr.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Makes the layer usable in a test and opens the protected slider list, so that a test can fill it
// without a video module.
class test_osd : public osd_common_t
{
public:
	using osd_common_t::osd_common_t;
	void input_update() override { }

	std::vector<ui::menu_item> &sliders() { return m_sliders; }
};

class OsdCommonTest : public testing::Test
{
protected:
	// Each test gets a new fixture, so options set in one do not reach the next.
	osd_options m_options;
};

// The description ends where the module names are to be appended. The row with a null name ends
// the table.
const options_entry s_extra_rows[] =
{
	{ "x", "auto", core_options::option_type::STRING, "x: " },
	{ nullptr, nullptr, core_options::option_type::INVALID, nullptr }
};

TEST_F(OsdCommonTest, OptionRowsAndAliases)
{
	EXPECT_STREQ(m_options.value("bgfx_lut"), "");
	EXPECT_STREQ(m_options.value("numprocessors"), "auto");
	EXPECT_STREQ(m_options.value("debugger_port"), "23946");

	// The first element is the program name. The short forms stand for window, resolution1,
	// watchdog and numprocessors; -w is a switch and takes no value, so -r1 is read as the next
	// option.
	std::vector<std::string> args = { "vexo", "-w", "-r1", "800x600", "-wdog", "5", "-np", "3" };
	m_options.parse_command_line(args, OPTION_PRIORITY_CMDLINE);
	EXPECT_EQ(m_options.int_value("window"), 1);
	EXPECT_STREQ(m_options.value("resolution1"), "800x600");
	EXPECT_EQ(m_options.int_value("watchdog"), 5);
	EXPECT_STREQ(m_options.value("numprocessors"), "3");

	// A separate set, as a verb is stored as the command and not as an option's value. The alias
	// is stored under its full name.
	osd_options verbs;
	std::vector<std::string> verb_args = { "vexo", "-mlist" };
	verbs.parse_command_line(verb_args, OPTION_PRIORITY_CMDLINE);
	EXPECT_EQ(verbs.command(), "listmidi");
}

TEST_F(OsdCommonTest, OsSpecificRowsJoinAnotherSet)
{
	emu_options other;
	// An unknown option gives a null value, which proves that the row comes from the call below.
	ASSERT_EQ(other.value("bgfx_path"), nullptr);
	osd_setup_osd_specific_emu_options(other);
	EXPECT_STREQ(other.value("bgfx_path"), "bgfx");
	EXPECT_STREQ(other.value("sound"), "auto");
	// the SDL host's own rows stay out
	EXPECT_EQ(other.value("videodriver"), nullptr);
}

TEST_F(OsdCommonTest, UpdateOptionJoinsNames)
{
	test_osd osd(m_options);
	m_options.add_entries(s_extra_rows);
	struct { std::vector<const char *> names; const char *help; } const cases[] =
	{
		{ { "sdl" }, "x: sdl" },
		{ { "sdl", "none" }, "x: sdl or none" },
		{ { "sdl", "portaudio", "none" }, "x: sdl, portaudio or none" },
	};
	for (const auto &entry : cases)
	{
		// The names are appended to the present description, so it is put back before each case.
		m_options.set_description("x", "x: ");
		std::vector<const char *> names = entry.names;
		osd.update_option("x", names);
		EXPECT_STREQ(m_options.description("x"), entry.help);
	}
	// a second call starts from the completed text
	std::vector<const char *> more = { "a", "b" };
	// The description already ends in "none", and "a or b" is joined straight onto it, hence
	// "nonea or b".
	osd.update_option("x", more);
	EXPECT_STREQ(m_options.description("x"), "x: sdl, portaudio or nonea or b");
}

TEST_F(OsdCommonTest, RegistrationCompletesProviderHelp)
{
	test_osd osd(m_options);
	// Registers the modules and completes the help of the provider options, so the names listed
	// are those available in this build.
	osd.register_options();
	EXPECT_STREQ(m_options.description("sound"), "sound output method: none");
	EXPECT_STREQ(m_options.description("debugger"), "debugger used: qt, imgui, gdbstub or none");
	EXPECT_STREQ(m_options.description("output"), "provider for output notifications: none or console");
	EXPECT_STREQ(m_options.description("video"), "video output method: none");
	EXPECT_STREQ(m_options.description("keyboardprovider"), "provider for keyboard input: none");
}

TEST_F(OsdCommonTest, SelectionFallsBackToAuto)
{
	test_osd osd(m_options);
	osd.register_options();
	// Started after registration, so that only messages from the selections are compared.
	vexo_test::stderr_capture capture;
	// Only sound gets an unknown value. The other options keep their defaults and choose the first
	// module without a message, which is why a single line is expected.
	m_options.set_value("sound", "alsa", OPTION_PRIORITY_CMDLINE);
	osd_module *const sound = osd.select_module_by_option(m_options, "sound");
	osd_module *const output = osd.select_module_by_option(m_options, "output");
	osd_module *const debugger = osd.select_module_by_option(m_options, "debugger");
	osd_module *const midi = osd.select_module_by_option(m_options, "midiprovider");
	const std::string text = capture.finish();
	EXPECT_EQ(text, "Value alsa not supported for option sound - falling back to auto\n");
	ASSERT_NE(sound, nullptr);
	EXPECT_STREQ(sound->name(), "none");
	ASSERT_NE(output, nullptr);
	EXPECT_STREQ(output->name(), "none");
	ASSERT_NE(debugger, nullptr);
	EXPECT_STREQ(debugger->name(), "qt");
	ASSERT_NE(midi, nullptr);
	EXPECT_STREQ(midi->name(), "none");
}

// "windows" never registers, so naming it falls back to the first
// debugger, as any unknown name does
TEST_F(OsdCommonTest, WindowsDebuggerFallsBackToQt)
{
	test_osd osd(m_options);
	osd.register_options();
	vexo_test::stderr_capture capture;
	m_options.set_value("debugger", "windows", OPTION_PRIORITY_CMDLINE);
	osd_module *const debugger = osd.select_module_by_option(m_options, "debugger");
	EXPECT_EQ(capture.finish(), "Value windows not supported for option debugger - falling back to auto\n");
	ASSERT_NE(debugger, nullptr);
	EXPECT_STREQ(debugger->name(), "qt");
}

TEST_F(OsdCommonTest, VerbsOfTheOsLayer)
{
	test_osd osd(m_options);
	osd.register_options();
	vexo_test::stderr_capture capture;
	// The result tells whether this layer knows the verb. listxml is not one of its verbs, so it
	// gives false and writes nothing.
	EXPECT_TRUE(osd.execute_command("listmidi"));
	EXPECT_TRUE(osd.execute_command("listnetwork"));
	EXPECT_FALSE(osd.execute_command("listxml"));
	EXPECT_EQ(capture.finish(), "\nMIDI is not supported in this build\n");
}

TEST_F(OsdCommonTest, NoSoundAndSliderCopies)
{
	test_osd osd(m_options);
	// No module is registered or selected here, so the answer comes from the option's value alone.
	for (const char *value : { "auto", "sdl" })
	{
		m_options.set_value("sound", value, OPTION_PRIORITY_CMDLINE);
		EXPECT_FALSE(osd.no_sound()) << value;
	}
	m_options.set_value("sound", "none", OPTION_PRIORITY_CMDLINE);
	EXPECT_TRUE(osd.no_sound());

	osd.sliders().push_back(ui::menu_item{ "Gamma", "1.00", 2, nullptr, ui::menu_item_type::SLIDER });
	std::vector<ui::menu_item> copy = osd.get_slider_list();
	ASSERT_EQ(copy.size(), 1U);
	EXPECT_EQ(copy[0].subtext, "1.00");
	// The list is returned by value: changing the copy must leave the layer's own slider as it
	// was.
	copy[0].text = "changed";
	EXPECT_EQ(osd.sliders()[0].text, "Gamma");
}

// stdout redirected to a file at the descriptor, as the channels write it
class stdout_to_file
{
public:
	explicit stdout_to_file(const std::string &path) : m_path(path)
	{
		// Text still in the buffer belongs to the real stdout and would otherwise end up in the
		// file.
		std::fflush(stdout);
		// Keeps a second descriptor for the original stdout, which finish needs to restore it.
		m_saved = dup(1);
		std::FILE *const file = std::fopen(path.c_str(), "w");
		// Descriptor 1 now refers to the file by itself, so the stream used to open it can be
		// closed.
		dup2(fileno(file), 1);
		std::fclose(file);
	}
	// Restores stdout and returns what was written. Call it once: it closes the saved descriptor,
	// and there is no destructor that would restore stdout in its place.
	std::string finish()
	{
		// Must come before the switch back, or buffered text would go to the original stdout and
		// be missing from the file.
		std::fflush(stdout);
		dup2(m_saved, 1);
		close(m_saved);
		std::ifstream in(m_path);
		return std::string(std::istreambuf_iterator<char>(in), {});
	}

private:
	std::string m_path;
	int m_saved;
};

TEST_F(OsdCommonTest, ChannelsReachTheirStreams)
{
	test_osd osd(m_options);
	const std::string path = testing::TempDir() + "osd_channels_stdout.txt";
	stdout_to_file out(path);
	vexo_test::stderr_capture err;
	// Each text begins with its channel's letter and number, so the results show where it went.
	// The debug text is expected in neither stream.
	osd_printf_error("e0 ");
	osd_printf_warning("w1 ");
	osd_printf_info("i2 ");
	osd_printf_debug("d3 ");
	osd_printf_verbose("v4 ");
	// The log channel is reached by calling the callback directly, and it goes to stdout even
	// while verbose is off.
	osd.output_callback(OSD_OUTPUT_CHANNEL_LOG, util::make_format_argument_pack("l5 "));
	// Verbose text passes only between these two calls: v4 and v4off are dropped, v4on is kept.
	osd.set_verbose(true);
	osd_printf_verbose("v4on ");
	osd.set_verbose(false);
	osd_printf_verbose("v4off ");
	EXPECT_EQ(err.finish(), "e0 w1 ");
	EXPECT_EQ(out.finish(), "i2 l5 v4on ");
}

using OsdWatchdogDeathTest = OsdCommonTest;

TEST_F(OsdWatchdogDeathTest, ExpiryKillsAfterItsMessage)
{
	// In this style the child process runs the test program afresh instead of going on from a
	// fork, which suits code that starts threads.
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	// The block runs in a child process. The parent expects it to die by SIGKILL after writing
	// exactly this message to stderr.
	EXPECT_EXIT(
		{
			osd_watchdog dog;
			dog.setTimeout(1);
			// only a watchdog that never fires lets this end
			std::this_thread::sleep_for(std::chrono::seconds(60));
		},
		testing::KilledBySignal(SIGKILL), "^Terminating due to watchdog timeout\n$");
	// The text has 35 characters and a newline. The subtraction leaves out the terminating null
	// that sizeof counts.
	EXPECT_EQ(sizeof(osd_watchdog::s_timeout_message) - 1, 36U);
}

TEST_F(OsdCommonTest, ResetsKeepTheWatchdogAlive)
{
	using clock = std::chrono::steady_clock;
	// Held by pointer so that the test can choose the moment of destruction and time it.
	auto dog = std::make_unique<osd_watchdog>();
	dog->setTimeout(2);
	// resets far closer together than the time-out, for longer than one
	const auto begun = clock::now();
	// Three seconds is longer than the two-second time-out, so if resets did not restart the wait,
	// the process would be killed inside this loop.
	while (clock::now() - begun < std::chrono::seconds(3))
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		dog->reset();
	}
	// destruction wakes the thread and joins it at once, not after the minute it now waits
	dog->setTimeout(60);
	// Gives the thread time to enter its wait with the new time-out before it is destroyed.
	for (int step = 0; step < 4; ++step)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		dog->reset();
	}
	// Times the destructor alone. The limit of 30 seconds is generous for a slow host yet well
	// below the 60 that an uninterrupted wait would take.
	const auto start = clock::now();
	dog.reset();
	EXPECT_LT(clock::now() - start, std::chrono::seconds(30));
}

} // anonymous namespace
