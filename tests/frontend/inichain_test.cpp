// The INI chain over the fixture systems: which files are looked for and in
// what order, which file wins, and where unknown options are reported.
#include "frontend_fixture.h"

#include "vexoopts.h"

#include "device/gamedrv.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"

#include "osd_output_capture.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// the base names of the "Attempting load" lines, in order
std::vector<std::string> attempted(const std::string &verbose)
{
	std::vector<std::string> names;
	const std::string head = "Attempting load of ";
	std::istringstream lines(verbose);
	for (std::string line; std::getline(lines, line); )
	{
		// The count drops the line's last four characters, the length of an extension such as
		// ".ini". "Attempting load of vexo.ini" has 27 characters and the head 19, so 27 - 19 - 4
		// leaves the 4 of "vexo".
		if (line.compare(0, head.size(), head) == 0)
			names.push_back(line.substr(head.size(), line.size() - head.size() - 4));
	}
	return names;
}

class IniChain : public ::testing::Test
{
protected:
	IniChain() : m_folder("inichain")
	{
		frontend_test::point_options_at(m_options, m_folder.path());
		std::filesystem::create_directory(m_folder / "source");
	}

	// The command line is parsed first, so the chain already knows the system and its switches,
	// and the capture starts after that to hold the INI pass alone. Names come back whether or not
	// a file exists. Options and error text carry over between calls within one test.
	std::vector<std::string> chain_for(const char *system, const std::vector<std::string> &words = {})
	{
		std::vector<std::string> args{ "vexo", system };
		args.insert(args.end(), words.begin(), words.end());
		m_options.parse_command_line(args, vexo_options::PRIORITY_CMDLINE);
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
		vexo_options::parse_standard_inis(m_options, m_errors);
		return attempted(capture.text(OSD_OUTPUT_CHANNEL_VERBOSE));
	}

	vexo_test::temp_dir m_folder;
	emu_options m_options;
	std::ostringstream m_errors;
};

TEST_F(IniChain, files_are_sought_from_the_general_to_the_system)
{
	const std::string source = "source/frontend_fixture";
	// The main file is tried twice because its first read may move the INI path. No file is
	// written here, so the list shows the search itself and not what was found.
	EXPECT_EQ((std::vector<std::string>{ "vexo", "vexo", "vertical", "console", "vector", source, "fxvert" }), chain_for("fxvert"));
	// The switch adds "debug" right after the main file. A clone's ancestors come outermost first,
	// fxgrand before fxparent, so the nearer relation is read later and overrides.
	EXPECT_EQ((std::vector<std::string>{ "vexo", "vexo", "debug", "horizont", "arcade", "raster", source, "fxgrand", "fxparent", "fxclone" }),
			chain_for("fxclone", { "-debug" }));
}

TEST_F(IniChain, types_without_a_file_of_their_own_read_none)
{
	const std::string source = "source/frontend_fixture";
	// Nothing stands between "horizont" and "raster", where the other systems have "console" or
	// "arcade".
	EXPECT_EQ((std::vector<std::string>{ "vexo", "vexo", "horizont", "raster", source, "fxtype32" }), chain_for("fxtype32"));
	EXPECT_EQ((std::vector<std::string>{ "vexo", "vexo", "horizont", "raster", source, "fxtype40" }), chain_for("fxtype40"));
}

TEST_F(IniChain, later_files_win_and_the_command_line_beats_them_all)
{
	// Each option stops at a different depth of the chain: snapname is replaced down to
	// fxclone.ini, snapsize last changes in arcade.ini, and frameskip is set in vexo.ini alone. A
	// later file that leaves an option out must not reset it.
	m_folder.write("vexo.ini", "snapname main\nsnapsize 1x1\nframeskip 1\n");
	m_folder.write("arcade.ini", "snapname arcade\nsnapsize 2x2\n");
	m_folder.write("fxgrand.ini", "snapname grand\n");
	m_folder.write("fxparent.ini", "snapname parent\n");
	m_folder.write("fxclone.ini", "snapname clone\n");
	chain_for("fxclone");
	EXPECT_STREQ("clone", m_options.value(OPTION_SNAPNAME));
	EXPECT_STREQ("2x2", m_options.value(OPTION_SNAPSIZE));
	EXPECT_EQ(1, m_options.int_value(OPTION_FRAMESKIP));

	// New options are needed, as m_options already holds the results of the first chain. The typed
	// value must survive although fxclone.ini is read after it.
	emu_options fresh;
	frontend_test::point_options_at(fresh, m_folder.path());
	fresh.parse_command_line({ "vexo", "fxclone", "-snapname", "typed" }, vexo_options::PRIORITY_CMDLINE);
	vexo_options::parse_standard_inis(fresh, m_errors);
	EXPECT_STREQ("typed", fresh.value(OPTION_SNAPNAME));
}

TEST_F(IniChain, unknown_options_are_reported_only_in_the_systems_own_file)
{
	m_folder.write("arcade.ini", "no_such_option 1\n");
	chain_for("fxclone");
	EXPECT_EQ("", m_errors.str());

	// The bad line in arcade.ini is still there. The error stream was empty until now, so the
	// heading found below comes from this second run.
	m_folder.write("fxclone.ini", "no_such_option 1\n");
	chain_for("fxclone");
	EXPECT_NE(std::string::npos, m_errors.str().find("While parsing " + m_folder.file("fxclone.ini") + ":\n")) << m_errors.str();
}

TEST_F(IniChain, readconfig_off_opens_nothing_not_even_in_the_hash_path_pass)
{
	m_folder.write("vexo.ini", "hashpath frominifile\n");
	EXPECT_TRUE(chain_for("fxclone", { "-noreadconfig" }).empty());

	emu_options options;
	frontend_test::point_options_at(options, m_folder.path());
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	vexo_options::populate_hashpath_from_args_and_inis(options, { "vexo", "fxclone", "-noreadconfig" });
	EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_VERBOSE));
	EXPECT_STRNE("frominifile", options.value(OPTION_HASHPATH));

	// The same options object is used without the switch, so this also checks that the earlier
	// -noreadconfig does not stick.
	vexo_options::populate_hashpath_from_args_and_inis(options, { "vexo", "fxclone" });
	EXPECT_STREQ("frominifile", options.value(OPTION_HASHPATH));

	// A verb in place of a system name leaves the hash path alone even with INI reading on. The
	// options are new because the previous object already holds the value from the file.
	emu_options verb;
	frontend_test::point_options_at(verb, m_folder.path());
	vexo_options::populate_hashpath_from_args_and_inis(verb, { "vexo", "-showconfig" });
	EXPECT_STRNE("frominifile", verb.value(OPTION_HASHPATH));
}

TEST_F(IniChain, a_main_file_moving_the_ini_path_counts_from_its_second_read)
{
	std::filesystem::create_directory(m_folder / "moved");
	m_folder.write("vexo.ini", "inipath " + m_folder.file("moved") + "\n");
	m_folder.write("moved/vexo.ini", "snapname moved\nno_such_option 1\n");
	m_folder.write("moved/fxclone.ini", "snapsize 3x3\n");
	m_folder.write("fxclone.ini", "snapsize 9x9\n");
	// The first read of vexo.ini switches the path to "moved", the second finds moved/vexo.ini
	// there, and fxclone.ini is then taken from "moved" as well. That gives 3x3 and not the 9x9 of
	// the outer folder.
	chain_for("fxclone");
	EXPECT_STREQ("moved", m_options.value(OPTION_SNAPNAME));
	EXPECT_STREQ("3x3", m_options.value(OPTION_SNAPSIZE));
}

} // anonymous namespace
