// The command line as the built program answers it: verbs, usage texts,
// exit codes, the configuration files and unknown systems.
#include "program_run.h"

#include "frontend_fixture.h"

#include "emuinfo.h"
#include "machine/emuopts.h"

#include "osd_output_capture.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"
#include "temporaries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

using frontend_test::read_file;
using frontend_test::run_program;

namespace {

bool starts_with(const std::string &text, const std::string &prefix)
{
	return text.compare(0, prefix.size(), prefix) == 0;
}

struct verb_case
{
	const char *words;
	int status;
	const char *out;        // all of standard output, or its start when prefix is set
	bool prefix;
	const char *err;        // the start of standard error
};

TEST(CliVerbs, answer_with_their_texts_and_exit_codes)
{
	static const verb_case s_cases[] =
	{
		{ "-version", 0, "0.221 (vexo0221-dirty)", false, "" },
		// a verb given the wrong number of words is a bad command line, said on the error output
		{ "-version x", 6, "", false, "Auxiliary verb -version takes at most 0 argument(s)\n\nUsage:  vexo -version \n" },
		{ "-romident", 6, "", false, "Auxiliary verb -romident requires at least 1 argument(s)\n\nUsage:  vexo -romident (file or directory path)\n" },
		{ "-validate a b", 6, "", false, "Auxiliary verb -validate takes at most 1 argument\n\nUsage:  vexo -validate [system name]\n" },
		{ "-help", 0, "VEXO v0.221 (vexo0221-dirty)\n", true, "" },
		{ "-showusage", 0, "Usage:  vexo [machine] [media] [software] [options]\n\nOptions:\n", true, "" },
		{ "-nosuchoption", 6, "", false, "" },
		// the totals whatever the result; the missing folder said before the pattern
		{ "-verifyroms nosuch", 5, "0 romsets found, 0 were OK.\n", false, "Folders searched (rompath): roms (no such folder)\nNo matching systems found for 'nosuch'\n" },
		{ "nos\\*", 5, "", false, "Unknown system 'nos*'\n" },
		// a switch given a value is a bad command line, whatever follows it
		{ "coh1002m -filter 0", 6, "", false, "Error: option -filter is a switch and takes no value (0 follows it): give -filter or -nofilter\n" },
		{ "-window 1 -listfull", 6, "", false, "Error: option -window is a switch and takes no value (1 follows it): give -window or -nowindow\n" },
	};
	vexo_test::temp_dir folder("cliverb");
	for (const verb_case &c : s_cases)
	{
		SCOPED_TRACE(c.words);
		const auto result = run_program(folder.path(), c.words);
		EXPECT_EQ(c.status, result.status);
		if (c.prefix)
			EXPECT_TRUE(starts_with(result.out, c.out)) << result.out;
		else
			EXPECT_EQ(c.out, result.out);
		EXPECT_TRUE(starts_with(result.err, c.err)) << result.err;
	}
	// a wildcard names no system to match against
	EXPECT_EQ(std::string::npos, run_program(folder.path(), "nos\\*").err.find("approximately"));
}

// Every verb of the table has its handler: a command option the table does
// not hold, added here, is what the frontend answers as unknown.
TEST(CliVerbs, a_command_outside_the_verb_table_is_unknown)
{
	vexo_test::temp_dir folder("clicommand");
	emu_options options;
	frontend_test::point_options_at(options, folder.path());
	static const options_entry s_extra[] = {
		{ "frobnicate", "0", core_options::option_type::COMMAND, "a command no verb serves" },
		{ nullptr, nullptr, core_options::option_type::INVALID, nullptr }
	};
	options.add_entries(s_extra);
	frontend_test::scripted_osd osd;
	std::vector<std::string> args{ "vexo", "-frobnicate" };
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_EQ(6, emulator_info::start_frontend(options, osd, args));
	EXPECT_EQ("Unknown command 'frobnicate' specified\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

TEST(CliVerbs, unknown_system_lists_at_most_sixteen_near_names)
{
	vexo_test::temp_dir folder("clisys");
	const auto result = run_program(folder.path(), "nosuch");
	EXPECT_EQ(5, result.status);
	ASSERT_TRUE(starts_with(result.err, "Unknown system 'nosuch'\n\n\"nosuch\" approximately matches the following\n"
			"supported machines (best match first):\n\n")) << result.err;

	// this program's list may hold no visible system yet: the fixtures' test checks the rows
	std::istringstream lines(result.err.substr(result.err.find("first):\n\n") + 10 - 1));
	std::string blank;
	std::getline(lines, blank);
	int count = 0;
	for (std::string line; std::getline(lines, line); ++count)
	{
		// the short name in 18 columns, the full name padded, then "(maker, year)"
		const auto open = line.find('(');
		EXPECT_TRUE(line.size() > 18 && line[0] != ' ' && open > 18 && line[open - 1] == ' ' && line.back() == ')'
				&& line.find(", ", open) != std::string::npos) << line;
	}
	EXPECT_LE(count, 16);
}

TEST(CliConfig, createconfig_writes_its_files_and_showconfig_prints_the_main_one)
{
	vexo_test::temp_dir folder("cliconf");
	ASSERT_EQ(0, run_program(folder.path(), "-createconfig").status);
	const std::string ini = read_file(folder / "vexo.ini");
	EXPECT_NE(std::string::npos, ini.find("readconfig")) << ini;
	EXPECT_NE(std::string::npos, read_file(folder / "ui.ini").find("categorypath"));
	// no plugin is found from here, so there is no plugin INI to write
	EXPECT_FALSE(std::filesystem::exists(folder / "plugin.ini"));
	EXPECT_EQ(vexo_test::NO_TEMPORARIES, vexo_test::temporaries_beside(folder / "vexo.ini"));

	const auto shown = run_program(folder.path(), "-showconfig");
	EXPECT_EQ(0, shown.status);
	EXPECT_EQ(ini + "\n", shown.out);
}

// The UI and plugin files already there keep the user's values; only what
// they lack is written from the defaults.
TEST(CliConfig, createconfig_keeps_the_values_of_the_other_files_it_finds)
{
	vexo_test::temp_dir folder("cliconf");
	std::filesystem::create_directories(folder / "plugins/mine");
	folder.write("plugins/mine/plugin.json", "{ \"plugin\": { \"name\": \"mine\", \"description\": \"d\", \"type\": \"plugin\", \"start\": \"false\" } }\n");
	folder.write("ui.ini", "ui_path myui\r\nlast_used_machine coh1002m\r\n");
	folder.write("plugin.ini", "mine 1\n");
	ASSERT_EQ(0, run_program(folder.path(), "-createconfig -pluginspath plugins").status);
	const std::string ui = read_file(folder / "ui.ini");
	EXPECT_NE(std::string::npos, ui.find("\nui_path                   myui\n")) << ui;
	EXPECT_NE(std::string::npos, ui.find("\nlast_used_machine         coh1002m\n")) << ui;
	EXPECT_NE(std::string::npos, ui.find("\ncategorypath ")) << "what the file lacked is added";
	const std::string plugins = read_file(folder / "plugin.ini");
	EXPECT_NE(std::string::npos, plugins.find("\nmine                      1\n")) << plugins;
}

TEST(CliConfig, createconfig_fails_whole_when_the_main_file_cannot_be_written)
{
	vexo_test::temp_dir folder("cliblock");
	std::filesystem::create_directory(folder / "vexo.ini");
	const auto result = run_program(folder.path(), "-createconfig");
	EXPECT_EQ(3, result.status);
	EXPECT_NE(std::string::npos, result.err.find("Unable to create file vexo.ini\n")) << result.err;
	EXPECT_TRUE(std::filesystem::is_directory(folder / "vexo.ini"));
	EXPECT_FALSE(std::filesystem::exists(folder / "ui.ini"));
	EXPECT_FALSE(std::filesystem::exists(folder / "plugin.ini"));
	EXPECT_EQ(vexo_test::NO_TEMPORARIES, vexo_test::temporaries_beside(folder / "vexo.ini"));
}

// A file-size limit cuts the write short; root ignores permissions but not that.
TEST(CliConfig, a_failed_write_keeps_the_old_main_file)
{
	vexo_test::temp_dir folder("clifull");
	const std::string old_text = "# an older configuration\nreadconfig 1\n";
	folder.write("vexo.ini", old_text);
	const auto result = run_program(folder.path(), "-noreadconfig -createconfig", "trap '' XFSZ; ulimit -f 1;");
	EXPECT_EQ(3, result.status);
	EXPECT_NE(std::string::npos, result.err.find("Unable to create file vexo.ini\n")) << result.err;
	EXPECT_EQ(old_text, read_file(folder / "vexo.ini"));
	EXPECT_EQ(vexo_test::NO_TEMPORARIES, vexo_test::temporaries_beside(folder / "vexo.ini"));
}

TEST(CliPlugins, fatal_plugin_errors_end_with_code_three)
{
	static const struct { const char *words; const char *message; } s_cases[] =
	{
		{ "-plugin nosuch -seconds_to_run 1 -video none -sound none", "Fatal error: Could not load plugin: nosuch\n" },
		{ "-noplugin nosuch -seconds_to_run 1 -video none -sound none", "Fatal error: Unknown plugin: nosuch\n" },
		{ "-console -seconds_to_run 1 -video none -sound none", "Fatal error: Console plugin not found.\n" },
	};
	vexo_test::temp_dir folder("cliplug");
	for (const auto &c : s_cases)
	{
		SCOPED_TRACE(c.words);
		const auto result = run_program(folder.path(), c.words);
		EXPECT_EQ(3, result.status);
		EXPECT_NE(std::string::npos, result.err.find(c.message)) << result.err;
	}
}

// A verb reads only the main INI files, a run the system's own as well.
TEST(CliInis, ini_problems_are_reported_before_a_verb_and_before_a_run)
{
	vexo_test::temp_dir folder("cliini");
	folder.write("vexo.ini", "snapname x\nlonely_name");
	const auto verb = run_program(folder.path(), "-showconfig");
	EXPECT_EQ(0, verb.status);
	EXPECT_TRUE(starts_with(verb.err, "While parsing ./vexo.ini:\nWarning: invalid line in INI: lonely_name")) << verb.err;

	folder.write("vexo.ini", "no_such_option 1\n");
	folder.write("___empty.ini", "no_such_option 1\n");
	const auto run = run_program(folder.path(), "___empty -video none -sound none -seconds_to_run 1 -language ''");
	EXPECT_EQ(0, run.status);
	EXPECT_TRUE(starts_with(run.err, "While parsing ./___empty.ini:\n"
			"Warning: unknown option in INI: no_such_option (line 1)\n")) << run.err;
}

// `make run` without the ZN set: the empty system, headless, and what was done said.
TEST(MakeRun, without_the_set_runs_the_empty_system_headless)
{
	vexo_test::temp_dir folder("makerun");
	const vexo_test::command_result result = vexo_test::run("cd " + vexo_test::quote(folder.path()) +
			" && env -u DISPLAY -u WAYLAND_DISPLAY " + frontend_test::host_leaks() + " bash " + vexo_test::quote(vexo_test::source_file("../../scripts/run.sh")) + " " +
			vexo_test::quote(frontend_test::program_path()) + " roms 2>&1");
	EXPECT_EQ(0, result.status) << result.output;
	EXPECT_NE(std::string::npos, result.output.find("running the empty system ___empty")) << result.output;
	EXPECT_NE(std::string::npos, result.output.find("neither DISPLAY nor WAYLAND_DISPLAY is set")) << result.output;
	EXPECT_NE(std::string::npos, result.output.find("ended with status 0")) << result.output;
	EXPECT_TRUE(std::filesystem::exists(folder / "snap/___empty/final.png")) << result.output;
}

} // anonymous namespace
