// The validity checks as the frontend runs them: the "validate" verb of the
// built program and over this program's fixtures, and the check of a
// system's source when the machine manager starts it.
#include "frontend_fixture.h"
#include "program_run.h"

#include "vexomain.h"

#include "emuinfo.h"

#include "osd_output_capture.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char s_fault_block[] = "Driver fxwarn (file frontend_faulty.cpp): 0 errors, 1 warnings\nWarnings:\n   fixture fault\n\n";

TEST(ValidateVerb, the_build_is_sound_and_patterns_must_match)
{
	struct verb_case
	{
		const char *words;
		int status;
		const char *err;
	};
	static const verb_case s_cases[] = {
		{ "-validate", 0, "" },
		{ "-validate ___empty", 5, "No matching systems found for '___empty'\n" },
		{ "-validate nosuch", 5, "No matching systems found for 'nosuch'\n" },
	};
	vexo_test::temp_dir folder("validate");
	for (const verb_case &c : s_cases)
	{
		SCOPED_TRACE(c.words);
		const auto result = frontend_test::run_program(folder.path(), c.words);
		EXPECT_EQ(c.status, result.status);
		EXPECT_EQ("", result.out);
		EXPECT_EQ(c.err, result.err);
	}
}

// each ZN system on its own: -listfull's lines 2-109 name them
TEST(ValidateVerb, every_zn_system_alone)
{
	vexo_test::temp_dir folder("validateeach");
	const auto full = frontend_test::run_program(folder.path(), "-listfull");
	ASSERT_EQ(0, full.status) << full.err;
	std::vector<std::string> names;
	for (std::size_t start = full.out.find('\n') + 1; (start < full.out.size()) && (names.size() < 108); start = full.out.find('\n', start) + 1)
		names.push_back(full.out.substr(start, full.out.find(' ', start) - start));
	ASSERT_EQ(108U, names.size());
	for (const std::string &name : names)
	{
		const auto result = frontend_test::run_program(folder.path(), "-validate " + name);
		EXPECT_EQ(0, result.status) << name;
		EXPECT_EQ("", result.out) << name;
		EXPECT_EQ("", result.err) << name;
	}
}

TEST(ValidateVerb, warnings_alone_fail_with_the_totals)
{
	vexo_test::temp_dir folder("validwarn");
	emu_options options;
	frontend_test::point_options_at(options, folder.path());
	frontend_test::scripted_osd osd;
	std::vector<std::string> args{ "vexo", "-validate", "fxwarn" };
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_EQ(1, emulator_info::start_frontend(options, osd, args));
	EXPECT_EQ(std::string(s_fault_block) + "Validity check failed (0 errors, 1 warnings in total)\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

// The fault is only printed: the system runs all the same.
TEST(ValidateOnStart, a_faulty_system_prints_its_block_and_runs)
{
	for (const char *system : { "fxwarn", "fxclone" })
	{
		SCOPED_TRACE(system);
		vexo_test::temp_dir folder("validstart");
		emu_options options;
		frontend_test::point_options_at(options, folder.path());
		options.set_system_name(system);
		frontend_test::scripted_osd osd;
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		vexo_machine_manager *const manager = vexo_machine_manager::instance(options, osd);
		EXPECT_EQ(0, manager->execute());
		delete manager;
		EXPECT_EQ(std::vector<std::string>{ system }, osd.machines());
		// only the faulty system's own source holds the fault
		const std::string expected = (std::string(system) == "fxwarn") ? s_fault_block : "";
		EXPECT_EQ(expected, capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	}
}

} // anonymous namespace
