// The UI options: the defaults as ui.ini holds them, colour decoding, the
// font density's range, and reading and writing ui.ini and the main INI
// along "inipath", with failed writes keeping the old files.
#include "ui/moptions.h"
#include "ui/ui.h"

#include "ui_fixture.h"

#include "emuinfo.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "osdoptions.h"

#include "file_size_limit.h"
#include "osd_output_capture.h"
#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"
#include "temporaries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

TEST(UiOptions, DefaultsAreTheTable)
{
	ui_options options;
	EXPECT_EQ(read_file(vexo_test::source_file("ui_defaults.ini")), options.output_ini());
	// the ranges come off the names
	EXPECT_STREQ("30", options.value("font_rows"));
	EXPECT_STREQ("0.75", options.value("infos_text_size"));
	EXPECT_STREQ("path to catagory ini files", options.description("categorypath"));
}

TEST(UiOptions, ColoursAndFontRows)
{
	struct { const char *value; u32 colour; } const colours[] = {
		{ "80ff0000", 0x80ff0000 },   // alpha 0x80
		{ "ff0000", 0xef101030 },     // not eight characters: the default
		{ "ffzz0000", 0x000000ff },   // read up to the first bad digit
		{ "", 0xef101030 },
		{ "00000000", 0x00000000 },
	};
	for (const auto &c : colours)
	{
		ui_options options;
		options.set_value("ui_bg_color", c.value, 150);
		EXPECT_EQ(c.colour, u32(options.rgb_value("ui_bg_color"))) << c.value;
		ui_colors refreshed;
		refreshed.refresh(options);
		EXPECT_EQ(c.colour, u32(refreshed.background_color())) << c.value;
		EXPECT_EQ(0xffffffffu, u32(refreshed.border_color()));
		EXPECT_EQ(0xff404040u, u32(refreshed.unavailable_color()));
		EXPECT_EQ(0xb0606000u, u32(refreshed.mousedown_bg_color()));
	}

	struct { const char *value; int rows; } const rows[] = {
		{ "40", 40 }, { "25", 25 }, { "33", 33 }, { "0", 30 }, { "-4", 30 }, { "24", 30 }, { "41", 30 }, { "1000000", 30 },
	};
	for (const auto &r : rows)
	{
		// a value outside the range is refused, so only a default brings one
		ui_options options;
		options.set_default_value("font_rows", r.value);
		EXPECT_EQ(r.rows, options.font_rows()) << r.value;
	}
	ui_options options;
	EXPECT_THROW(options.set_value("font_rows", "41", 150), options_error_exception);
	EXPECT_EQ(30, options.font_rows());
}

class UiIni : public ::testing::Test
{
protected:
	std::string inipath() const { return m_first.path() + ";" + m_second.path(); }

	vexo_test::temp_dir m_first, m_second;
	osd_output_capture m_capture;
};

TEST_F(UiIni, ReadAlongThePathAndWrittenToTheFirstFolder)
{
	m_second.write("ui.ini", "font_rows 40\nui_bg_color 80ff0000\n");
	ui_options options;
	ui_ini::load(options, inipath().c_str());
	EXPECT_EQ(40, options.font_rows());
	EXPECT_EQ(0x80ff0000u, u32(options.rgb_value("ui_bg_color")));
	EXPECT_EQ("", m_capture.text(OSD_OUTPUT_CHANNEL_ERROR));

	// the first folder's file wins once there is one
	ASSERT_TRUE(ui_ini::save(options, inipath().c_str()));
	EXPECT_EQ(options.output_ini(), read_file(m_first / "ui.ini"));
	m_second.write("ui.ini", "font_rows 26\n");
	ui_options again;
	ui_ini::load(again, inipath().c_str());
	EXPECT_EQ(40, again.font_rows());

	// nothing anywhere: the defaults stay, silently
	vexo_test::temp_dir empty;
	ui_options defaults;
	ui_ini::load(defaults, empty.path().c_str());
	EXPECT_EQ(30, defaults.font_rows());
	EXPECT_EQ("", m_capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

TEST_F(UiIni, AnInvalidLineIsReportedAndTheRestKept)
{
	m_first.write("ui.ini", "font_rows 35\ninfos_text_size big\nhide_main_panel 2\nno_such_option 7\n");
	ui_options options;
	ui_ini::load(options, inipath().c_str());
	EXPECT_EQ("**Error loading ui.ini**\n", m_capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_EQ(35, options.font_rows());
	EXPECT_EQ(2, options.hide_main_panel());
	EXPECT_FLOAT_EQ(0.75f, options.infos_size());
}

// every value read: the lines passed over are warned of under the file's name, and no error is said
TEST_F(UiIni, LinesPassedOverAreWarningsOfTheFile)
{
	m_first.write("ui.ini", std::string("font_rows 35\nbad\0line\nhide_main_panel 2\n", 40));
	ui_options options;
	ui_ini::load(options, inipath().c_str());
	EXPECT_EQ("", m_capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_EQ("While parsing " + (m_first / "ui.ini") + ":\nWarning: line 2 holds a NUL byte and is ignored\n\n", m_capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	EXPECT_EQ(35, options.font_rows());
	EXPECT_EQ(2, options.hide_main_panel());
}

TEST_F(UiIni, FailedWritesKeepTheOldFile)
{
	ui_options options;
	// a directory in the file's place (the test may run as root, so no chmod)
	std::filesystem::create_directory(m_first / "ui.ini");
	EXPECT_FALSE(ui_ini::save(options, m_first.path().c_str()));
	EXPECT_TRUE(std::filesystem::is_directory(m_first / "ui.ini"));

	const std::string old_text = "font_rows 33\n";
	const std::string old_file = m_second.write("ui.ini", old_text);
	const std::string copy = m_second.write("copy.ini", old_text);
	{
		emu_test::file_size_limit limit(64);
		EXPECT_FALSE(ui_ini::save(options, m_second.path().c_str()));
	}
	EXPECT_TRUE(vexo_test::run("cmp " + vexo_test::quote(old_file) + " " + vexo_test::quote(copy)).ok());
	EXPECT_EQ(vexo_test::NO_TEMPORARIES, vexo_test::temporaries_beside(old_file));
}

class MainIni : public UiIni
{
protected:
	MainIni()
	{
		osd_setup_osd_specific_emu_options(m_running);
		m_running.set_value(OPTION_INIPATH, inipath(), 150);
	}
	std::string main_name() const { return std::string(emulator_info::get_configname()) + ".ini"; }

	emu_options m_running{ emu_options::option_support::general_only };
};

TEST_F(MainIni, UnchangedOptionsRewriteTheSameValues)
{
	// the file's own values, over which the running ones are written
	const std::string first = m_second.write(main_name(), "rompath /roms/a;/roms/b\nthrottle 0\n");
	m_running.set_value("rompath", "/roms/a;/roms/b", 101);
	m_running.set_value("throttle", "0", 101);
	ASSERT_EQ(ui_ini::main_result::SAVED, ui_ini::save_main(m_running));
	const std::string written = read_file(m_first / main_name());
	EXPECT_NE(std::string::npos, written.find("\nrompath                   /roms/a;/roms/b\n")) << written;
	EXPECT_NE(std::string::npos, written.find("\nthrottle                  0\n"));
	EXPECT_EQ(m_running.output_ini(), written);

	// a changed running value goes in; the rest stays as it was
	m_running.set_value("throttle", "1", 151);
	ASSERT_EQ(ui_ini::main_result::SAVED, ui_ini::save_main(m_running));
	const std::string changed = read_file(m_first / main_name());
	EXPECT_NE(std::string::npos, changed.find("\nthrottle                  1\n"));
	EXPECT_NE(std::string::npos, changed.find("\nrompath                   /roms/a;/roms/b\n"));
	EXPECT_EQ("", m_capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

TEST_F(MainIni, AFailedWriteIsReportedAndKeepsTheOldFile)
{
	std::filesystem::create_directory(m_first / main_name());
	EXPECT_EQ(ui_ini::main_result::NOT_WRITTEN, ui_ini::save_main(m_running));

	std::filesystem::remove(m_first / main_name());
	const std::string old_text = "throttle 0\n";
	const std::string old_file = m_first.write(main_name(), old_text);
	const std::string copy = m_second.write("copy.ini", old_text);
	{
		emu_test::file_size_limit limit(256);
		EXPECT_EQ(ui_ini::main_result::NOT_WRITTEN, ui_ini::save_main(m_running));
	}
	EXPECT_TRUE(vexo_test::run("cmp " + vexo_test::quote(old_file) + " " + vexo_test::quote(copy)).ok());
}

// a value the reader refuses stops the save: the broken file is not replaced
TEST_F(MainIni, AFileTheReaderRefusesIsLeftAlone)
{
	const std::string text = "frameskip lots\nthrottle 0\n";
	const std::string file = m_first.write(main_name(), text);
	m_running.set_value("throttle", "1", 151);
	EXPECT_EQ(ui_ini::main_result::NOT_PARSED, ui_ini::save_main(m_running));
	EXPECT_EQ("**Error loading " + main_name() + "**\n", m_capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_EQ(text, read_file(file));
}

// the running UI's entry points report through its pop-up
TEST(UiOptionsSaving, TheManagerPopsUpEachResult)
{
	ui_test::ui_run run("uitest");
	std::vector<std::string> popups;
	const std::string main_name = std::string(emulator_info::get_configname()) + ".ini";
	run.run([&] (running_machine &machine, int) {
		vexo_ui_manager &ui = run.ui();
		std::filesystem::create_directory(run.folder() / "ui.ini");
		ui.save_ui_options();
		popups.push_back(vexo_ui_manager::messagebox_poptext);
		ui.save_main_option();
		popups.push_back(vexo_ui_manager::messagebox_poptext);
		std::filesystem::remove(run.folder() / main_name);
		std::filesystem::create_directory(run.folder() / main_name);
		ui.save_main_option();
		popups.push_back(vexo_ui_manager::messagebox_poptext);
		machine.schedule_exit();
	});
	EXPECT_EQ((std::vector<std::string>{ "**Error saving ui.ini**", "\n    Configuration saved    \n\n", "**Error saving " + main_name + "**" }), popups);
}

} // anonymous namespace
