// The validity checker: what each device's checks print is kept behind the
// type name and tag of that device; the runs over fixture systems print one
// block per system with findings to the handler below the checker.
#include "emu_test_support.h"
#include "validity_capture.h"

#include "fatal_error_capture.h"

#include "device/driver.h"
#include "device/gamedrv.h"

#include "intmath.h"

#include "osd_output_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

using emu_test::mini_machine;

namespace {

DECLARE_DEVICE_TYPE(VALIDITY_TEST_CHIP, validity_chip_device)
DECLARE_DEVICE_TYPE(VALIDITY_TEST_BOARD, validity_board_device)

// Prints what it is told to when checked; nothing by default.
class validity_reporter : public device_t
{
public:
	std::string error;
	std::string warning;
	std::string verbose;
	bool fatal = false;

protected:
	using device_t::device_t;

	void device_start() override { }

	void device_validity_check(validity_checker &) const override
	{
		if (!error.empty())
			osd_printf_error("%s", error);
		if (!warning.empty())
			osd_printf_warning("%s", warning);
		if (!verbose.empty())
			osd_printf_verbose("%s", verbose);
		if (fatal)
			throw emu_fatalerror("check gave up\n");
	}
};

class validity_chip_device : public validity_reporter
{
public:
	validity_chip_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: validity_reporter(mconfig, VALIDITY_TEST_CHIP, tag, owner, clock)
	{
	}
};

class validity_board_device : public validity_reporter
{
public:
	validity_board_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: validity_reporter(mconfig, VALIDITY_TEST_BOARD, tag, owner, clock)
	{
	}
};

DEFINE_DEVICE_TYPE(VALIDITY_TEST_CHIP, validity_chip_device, "validity_test_chip", "Validity Test Chip")
DEFINE_DEVICE_TYPE(VALIDITY_TEST_BOARD, validity_board_device, "validity_test_board", "Validity Test Board")

// A system whose root device reports a fault of its own.
class reporting_system_device : public driver_device
{
public:
	reporting_system_device(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

protected:
	void device_validity_check(validity_checker &) const override { osd_printf_error("system fault\n"); }
};

constinit emu::detail::device_type_impl_base REPORTING_SYSTEM_device_type_record{
		emu::detail::driver_tag_struct<reporting_system_device>{}, "reportsys", "Reporting System", __FILE__ };

// ":board" (a board) holding ":board:chip" (a chip), and ":other" (a chip)
mini_machine board_machine()
{
	return mini_machine([] (machine_config &config, device_t &)
	{
		config.device_add("board", VALIDITY_TEST_BOARD, 0);
		config.device_add("board:chip", VALIDITY_TEST_CHIP, 0);
		config.device_add("other", VALIDITY_TEST_CHIP, 0);
	});
}

} // anonymous namespace


TEST(ValidityCheckerReport, ErrorsAndWarningsNameTheirDevice)
{
	mini_machine m = board_machine();
	auto &chip = m.device<validity_chip_device>("board:chip");
	chip.error = "clock out of range\n";
	chip.warning = "pin 3 left floating\n";

	emu_test::validation_result const result = emu_test::validate(m.config());
	EXPECT_EQ(1, result.errors);
	EXPECT_EQ(1, result.warnings);
	// the full tag, without its leading colon
	EXPECT_EQ("Validity Test Chip device 'board:chip': clock out of range\n"
			"Validity Test Chip device 'board:chip': pin 3 left floating\n", result.report);
}

TEST(ValidityCheckerReport, EachDeviceKeepsItsOwnPrefix)
{
	mini_machine m = board_machine();
	m.device<validity_board_device>("board").error = "no bus configured\n";
	m.device<validity_chip_device>("other").error = "bad divider\n";
	m.device<validity_chip_device>("other").warning = "unused output\n";

	emu_test::validation_result const result = emu_test::validate(m.config());
	EXPECT_EQ(2, result.errors);
	EXPECT_EQ(1, result.warnings);
	// in tree order; the board's child between them reports nothing
	EXPECT_EQ("Validity Test Board device 'board': no bus configured\n"
			"Validity Test Chip device 'other': bad divider\n"
			"Validity Test Chip device 'other': unused output\n", result.report);
}

// One print is one message: a second line within it carries no second prefix.
TEST(ValidityCheckerReport, PrefixStartsEachMessage)
{
	mini_machine m = board_machine();
	m.device<validity_chip_device>("other").error = "first\nsecond\n";

	emu_test::validation_result const result = emu_test::validate(m.config());
	EXPECT_EQ(1, result.errors);
	EXPECT_EQ("Validity Test Chip device 'other': first\nsecond\n", result.report);
}

TEST(ValidityCheckerReport, KeptVerboseTextIsPrefixed)
{
	mini_machine m = board_machine();
	m.device<validity_chip_device>("other").verbose = "divider 4\n";

	emu_test::capturing_checker checker;
	checker.set_verbose(true);
	checker.validate_begin();
	checker.validate_devices(m.root());
	checker.validate_end();
	EXPECT_EQ(0, checker.error_count());
	EXPECT_EQ(0, checker.warning_count());
	EXPECT_EQ("Validity Test Chip device 'other': divider 4\n", checker.report());
}

// The system's own device is the system and carries no device part.
TEST(ValidityCheckerReport, RootDeviceHasNoPrefix)
{
	game_driver const driver{ REPORTING_SYSTEM_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "reportsys" };
	emu_options options;
	machine_config config(driver, options);

	emu_test::validation_result const result = emu_test::validate(config);
	EXPECT_EQ(1, result.errors);
	EXPECT_EQ("system fault\n", result.report);
}

// Checks run outside the device pass, before or after it, name no device.
TEST(ValidityCheckerReport, MessagesOutsideTheDevicePassKeepNoPrefix)
{
	mini_machine m = board_machine();
	m.device<validity_chip_device>("other").error = "bad divider\n";

	emu_test::capturing_checker checker;
	checker.validate_begin();
	checker.validate_tag("Upper");
	checker.validate_devices(m.root());
	checker.validate_tag("main");
	checker.validate_end();
	EXPECT_EQ(3, checker.error_count());
	EXPECT_EQ("Tag 'Upper' contains upper-case characters\n"
			"Validity Test Chip device 'other': bad divider\n"
			"Invalid generic tag 'main' used\n", checker.report());
}

// A check that throws ends the pass; the device it left behind is named no more.
TEST(ValidityCheckerReport, ThrowingCheckLeavesNoDeviceNamed)
{
	vexo_test::expected_fatal_errors quiet;
	mini_machine m = board_machine();
	auto &chip = m.device<validity_chip_device>("board:chip");
	chip.error = "bad divider\n";
	chip.fatal = true;

	emu_test::capturing_checker checker;
	checker.validate_begin();
	EXPECT_THROW(checker.validate_devices(m.root()), emu_fatalerror);
	checker.validate_tag("Upper");
	checker.validate_end();
	EXPECT_EQ("Validity Test Chip device 'board:chip': bad divider\n"
			"Tag 'Upper' contains upper-case characters\n", checker.report());
}


namespace {

// What a fixture system's checks print, and how it fails, as a test sets it.
struct findings
{
	std::string error;
	std::string warning;
	std::string info;
	std::string verbose;
	bool fatal_in_config = false;   // the configuration throws emu_fatalerror
	bool fatal_in_chip = false;     // a chip's own check throws emu_fatalerror
	bool other_in_check = false;    // the system's check throws something else
};

std::map<std::string, findings> &scripts()
{
	static std::map<std::string, findings> s_scripts;
	return s_scripts;
}

// forgets every script when the test ends
struct scripted
{
	~scripted() { scripts().clear(); }
	findings &operator[](const char *system) { return scripts()[system]; }
};

class vfx_state : public driver_device
{
public:
	vfx_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void configure(machine_config &config)
	{
		findings const &f = scripts()[shortname()];
		if (f.fatal_in_config)
			throw emu_fatalerror("configuration gave up\n");
		static_cast<validity_chip_device &>(config.device_add("chip", VALIDITY_TEST_CHIP, 0)).fatal = f.fatal_in_chip;
	}

protected:
	void device_validity_check(validity_checker &) const override
	{
		findings const &f = scripts()[shortname()];
		if (!f.error.empty())
			osd_printf_error("%s", f.error);
		if (!f.warning.empty())
			osd_printf_warning("%s", f.warning);
		if (!f.info.empty())
			osd_printf_info("%s", f.info);
		if (!f.verbose.empty())
			osd_printf_verbose("%s", f.verbose);
		if (f.other_in_check)
			throw std::runtime_error("not a fatal error");
	}
};

// A checker over options of its own; the output stack's top is a capture.
struct run_fixture
{
	// the checker takes verbose from the options
	explicit run_fixture(bool verbose = false) { options.set_default_value(OPTION_VERBOSE, verbose ? "1" : "0"); }

	std::string errors() const { return capture.text(OSD_OUTPUT_CHANNEL_ERROR); }

	scripted script;
	emu_options options;
	osd_output_capture capture;
};

const game_driver &fixture(const char *name)
{
	int const index = driver_list::find(name);
	VEXO_ASSERT(index >= 0, "the fixture system is in this program's list");
	return driver_list::driver(std::size_t(index));
}

u8 wrong_for_zero(u32 value)
{
	return value ? count_leading_zeros(value) : 31;
}

} // anonymous namespace

// two sources of fixture systems, sorted apart from each other's names
SYSTEM_DRIVER(vfxone, 0, "2024", "Vexo", vfx_state, configure, nullptr, empty_init, nullptr,
		machine_flags::NO_SOUND_HW, "Validity Fixture One", "src/vexo/drivers/vfxone")
SYSTEM_DRIVER(vfxnoisy, 0, "2024", "Vexo", vfx_state, configure, nullptr, empty_init, nullptr,
		machine_flags::NO_SOUND_HW, "Validity Fixture Noisy", "src/vexo/drivers/vfxone")
SYSTEM_DRIVER(vfxfatal, 0, "2024", "Vexo", vfx_state, configure, nullptr, empty_init, nullptr,
		machine_flags::NO_SOUND_HW, "Validity Fixture Fatal", "src/vexo/drivers/vfxtwo")
SYSTEM_DRIVER(vfxfollow, 0, "2024", "Vexo", vfx_state, configure, nullptr, empty_init, nullptr,
		machine_flags::NO_SOUND_HW, "Validity Fixture Follower", "src/vexo/drivers/vfxtwo")
SYSTEM_DRIVER(vfxlast, 0, "2024", "Vexo", vfx_state, configure, nullptr, empty_init, nullptr,
		machine_flags::NO_SOUND_HW, "Validity Fixture Last", "src/vexo/drivers/vfxone")


TEST(ValidityCheckerRun, BlockOfASystemWithFindingsOnEveryChannel)
{
	run_fixture run;
	findings &noisy = run.script["vfxnoisy"];
	noisy = findings{ "bad clock\nsecond line\n", "slow start\n", "for the user\n", "detail\n" };

	validity_checker checker(run.options);
	checker.check_driver(fixture("vfxnoisy"));
	EXPECT_EQ("Driver vfxnoisy (file vfxone): 1 errors, 1 warnings\n"
			"Errors:\n   bad clock\n   second line\n"
			"Warnings:\n   slow start\n"
			"\n", run.errors());
	// info passes at once and counts for nothing; verbose text is dropped
	EXPECT_EQ("for the user\n", run.capture.text(OSD_OUTPUT_CHANNEL_INFO));
	EXPECT_EQ(0, run.capture.count(OSD_OUTPUT_CHANNEL_VERBOSE));
	EXPECT_EQ(0, run.capture.count(OSD_OUTPUT_CHANNEL_WARNING));
	EXPECT_EQ(1, checker.error_count());
	EXPECT_EQ(1, checker.warning_count());
}

TEST(ValidityCheckerRun, VerboseKeepsMessagesAndAnnouncesEachSystem)
{
	run_fixture run(true);
	run.script["vfxnoisy"] = findings{ "bad clock\n", "", "", "detail one\ndetail two\n" };

	validity_checker checker(run.options);
	checker.check_driver(fixture("vfxnoisy"));
	checker.check_driver(fixture("vfxone"));
	EXPECT_EQ("Validating driver vfxnoisy (vfxone)...\n"
			"1 errors, 0 warnings\n"
			"Errors:\n   bad clock\n"
			"Messages:\n   detail one\n   detail two\n"
			"\n"
			"Validating driver vfxone (vfxone)...\n", run.errors());
}

// The silent systems print nothing at all, the self-tests included.
TEST(ValidityCheckerRun, SoundSystemsAndSelfTestsAreSilent)
{
	run_fixture run;
	for (unsigned seed = 1; seed <= 64; ++seed)
	{
		std::srand(seed);
		validity_checker checker(run.options);
		EXPECT_TRUE(checker.check_all_matching("vfxo*")) << seed;
	}
	EXPECT_EQ(0, run.capture.total()) << run.errors();
}

TEST(ValidityCheckerRun, WarningsAloneFailTheRun)
{
	run_fixture run;
	run.script["vfxlast"].warning = "unused output\n";
	validity_checker checker(run.options);
	EXPECT_FALSE(checker.check_all_matching("vfx*"));
	EXPECT_EQ(0, checker.error_count());
	EXPECT_EQ(1, checker.warning_count());
	EXPECT_EQ("Driver vfxlast (file vfxone): 0 errors, 1 warnings\nWarnings:\n   unused output\n\n", run.errors());
}

TEST(ValidityCheckerRun, FatalErrorEndsOnlyItsSystem)
{
	vexo_test::expected_fatal_errors quiet;
	run_fixture run;
	run.script["vfxfatal"].fatal_in_config = true;
	run.script["vfxfollow"].fatal_in_chip = true;
	run.script["vfxlast"].error = "checked after both\n";

	validity_checker checker(run.options);
	EXPECT_FALSE(checker.check_all_matching("vfx*"));
	EXPECT_EQ(3, checker.error_count());
	// a check that throws is named by its device's prefix
	EXPECT_EQ("Driver vfxfatal (file vfxtwo): 1 errors, 0 warnings\nErrors:\n   Fatal error configuration gave up\n\n"
			"Driver vfxfollow (file vfxtwo): 1 errors, 0 warnings\nErrors:\n   Validity Test Chip device 'chip': Fatal error check gave up\n\n"
			"Driver vfxlast (file vfxone): 1 errors, 0 warnings\nErrors:\n   checked after both\n\n", run.errors());
}

TEST(ValidityCheckerRun, SharedSourceChecksItsSystemsInListOrder)
{
	run_fixture run(true);
	validity_checker checker(run.options);
	checker.check_shared_source(fixture("vfxlast"));
	EXPECT_EQ("Validating driver vfxlast (vfxone)...\n"
			"Validating driver vfxnoisy (vfxone)...\n"
			"Validating driver vfxone (vfxone)...\n", run.errors());
}

TEST(ValidityCheckerRun, PatternWithoutASystemRaisesNoSuchSystem)
{
	vexo_test::expected_fatal_errors quiet;
	run_fixture run;
	for (const char *pattern : { "___empty", "nosuch" })
	{
		validity_checker checker(run.options);
		try
		{
			checker.check_all_matching(pattern);
			ADD_FAILURE() << pattern;
		}
		catch (const emu_fatalerror &error)
		{
			EXPECT_EQ(5, error.exit_code());
			EXPECT_EQ(std::string("No matching systems found for '") + pattern + "'", error.what());
		}
	}
	EXPECT_EQ(0, run.capture.total()) << run.errors();
}

TEST(ValidityCheckerRun, FaultySelfTestReportsUnderCore)
{
	run_fixture run;
	validity_checker checker(run.options);
	checker.set_count_leading_zeros(&wrong_for_zero);
	EXPECT_FALSE(checker.check_all_matching("vfxone"));
	EXPECT_EQ(1, checker.error_count());
	EXPECT_EQ("Core: 1 errors, 0 warnings\n"
			"Errors:\n   Error testing count_leading_zeros 00000000=1f (expected 20)\n"
			"\n", run.errors());
}

// Between runs the checker is off the stack, also after a check that threw.
TEST(ValidityCheckerRun, OutputStackIsRestoredAfterEachRun)
{
	run_fixture run;
	{
		validity_checker checker(run.options);
		checker.check_driver(fixture("vfxone"));
		osd_printf_error("after a run\n");
		EXPECT_EQ(0, checker.error_count());

		run.script["vfxone"].other_in_check = true;
		EXPECT_THROW(checker.check_driver(fixture("vfxone")), std::runtime_error);
	}
	osd_printf_error("after an exception\n");
	EXPECT_EQ("after a run\nafter an exception\n", run.errors());
}

TEST(ValidityCheckerRun, PrefixNamesTheDeviceThenThePort)
{
	mini_machine m = board_machine();
	struct prefix_case
	{
		const device_t *device;
		const char *ioport;
		const char *prefix;
	};
	prefix_case const cases[] = {
		{ nullptr, nullptr, "" },
		{ &m.root(), nullptr, "" },
		{ &m.root(), ":IN0", "ioport ':IN0': " },
		{ nullptr, ":IN0", "ioport ':IN0': " },
		{ &m.device("board:chip"), nullptr, "Validity Test Chip device 'board:chip': " },
		{ &m.device("board"), ":board:DSW", "Validity Test Board device 'board': ioport ':board:DSW': " },
	};
	for (const prefix_case &c : cases)
		EXPECT_EQ(c.prefix, validity_checker::build_output_prefix(c.device, c.ioport)) << c.prefix;
}

// Each run starts with empty tables: names seen, region lengths.
TEST(ValidityCheckerRun, RunTablesStartEmpty)
{
	run_fixture run;
	validity_checker checker(run.options);
	checker.validate_begin();
	EXPECT_FALSE(checker.seen_before("softlist/one"));
	EXPECT_TRUE(checker.seen_before("softlist/one"));
	checker.add_region_length(":maincpu", 0x80000);
	EXPECT_EQ(0x80000U, checker.recorded_region_length(":maincpu"));
	EXPECT_EQ(0U, checker.recorded_region_length(":other"));
	checker.validate_begin();
	EXPECT_FALSE(checker.seen_before("softlist/one"));
	EXPECT_EQ(0U, checker.recorded_region_length(":maincpu"));
	checker.validate_end();
}
