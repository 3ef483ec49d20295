// The validity checker's report: what each device's checks print is kept
// behind the type name and tag of that device.
#include "emu_test_support.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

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

	validity_checker checker;
	checker.set_verbose(true);
	checker.begin_run();
	checker.validate_devices(m.root());
	checker.end_run();
	EXPECT_EQ(0, checker.errors());
	EXPECT_EQ(0, checker.warnings());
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

	validity_checker checker;
	checker.begin_run();
	checker.validate_tag("Upper");
	checker.validate_devices(m.root());
	checker.validate_tag("main");
	checker.end_run();
	EXPECT_EQ(3, checker.errors());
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

	validity_checker checker;
	checker.begin_run();
	EXPECT_THROW(checker.validate_devices(m.root()), emu_fatalerror);
	checker.validate_tag("Upper");
	checker.end_run();
	EXPECT_EQ("Validity Test Chip device 'board:chip': bad divider\n"
			"Tag 'Upper' contains upper-case characters\n", checker.report());
}
