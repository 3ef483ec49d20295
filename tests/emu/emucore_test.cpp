/*
 * Checks the exceptions and report helpers behind fatal errors: the text they format, the exit
 * code they carry and the base class that catches them. Calls that must not return sit in a try
 * block with FAIL() behind them, so a plain return is reported as well as a wrong message.
 * Standard error is captured around the calls that throw, and where an exception is only
 * constructed the captured text has to be empty. The cast reports take their type names from
 * typeid or from a type_info subclass that carries a chosen raw name.
 */
#include "emucore.h"

#include "emu_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace {

// The C++ runtime drops one leading '*' (its mark for internal linkage) in
// name(); a name that still starts with one must lose it too.
class marked_type_info : public std::type_info
{
public:
	// The base class constructor is protected in libstdc++, so only a derived class can reach it.
	// It keeps the pointer, so the name must outlive the object, as a string literal does.
	explicit marked_type_info(const char *raw_name) : std::type_info(raw_name) { }
};

TEST(EmuFatalErrorTest, FormatsTextAndArguments)
{
	testing::internal::CaptureStderr();
	try
	{
		fatalerror("Plain text, nothing to fill\n");
		FAIL() << "fatalerror returned";
	}
	catch (const emu_fatalerror &error)
	{
		EXPECT_STREQ(error.what(), "Plain text, nothing to fill\n");
		EXPECT_EQ(error.exit_code(), 0);
	}
	try
	{
		fatalerror("Region '%s' has %d bytes (0x%x)\n", ":maincpu", 65536, 65536);
		FAIL() << "fatalerror returned";
	}
	catch (const emu_exception &error)
	{
		EXPECT_STREQ(error.what(), "Region ':maincpu' has 65536 bytes (0x10000)\n");
	}
	// Fetching the text also ends the capture. gtest allows one stderr capturer at a time, so this
	// has to happen before the next CaptureStderr().
	testing::internal::GetCapturedStderr();
}

TEST(EmuFatalErrorTest, ExitCodeAndDebuggerBreak)
{
	testing::internal::CaptureStderr();
	const emu_fatalerror given(3, util::make_format_argument_pack("code %d", 3));
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(given.exit_code(), 3);
	EXPECT_STREQ(given.what(), "code 3");

	// whoever catches it reports it: nothing is printed twice
	testing::internal::CaptureStderr();
	const emu_fatalerror plain(util::make_format_argument_pack("no code %s", "here"));
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(plain.exit_code(), 0);

	testing::internal::CaptureStderr();
	const emu_fatalerror variadic("variadic %d", 7);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(variadic.exit_code(), 0);
	EXPECT_STREQ(variadic.what(), "variadic 7");

	// a copy keeps both the message and the code
	const emu_fatalerror copy(given);
	EXPECT_STREQ(copy.what(), "code 3");
	EXPECT_EQ(copy.exit_code(), 3);
}

TEST(EmuFatalErrorTest, MissingDependenciesIsAnEmuException)
{
	try
	{
		throw device_missing_dependencies();
	}
	catch (const emu_exception &)
	{
		SUCCEED();
		return;
	}
	FAIL() << "not caught as emu_exception";
}

TEST(EmuFatalErrorTest, BadCastDropsLeadingStar)
{
	const marked_type_info from("**12marked_class");
	// Confirms the starting point: the runtime has dropped one star and one is left for
	// report_bad_cast() to drop.
	ASSERT_STREQ(from.name(), "*12marked_class");
	testing::internal::CaptureStderr();
	try
	{
		report_bad_cast(from, typeid(int));
		FAIL() << "report_bad_cast returned";
	}
	catch (const emu_fatalerror &error)
	{
		// "i" is the Itanium ABI's mangled name for int; "d" and "l" below are double and long.
		EXPECT_STREQ(error.what(),
				"Error: bad downcast<> or device<>.  Tried to convert a 12marked_class to a i, which are incompatible.\n");
	}
	try
	{
		report_bad_cast(typeid(double), typeid(long));
		FAIL() << "report_bad_cast returned";
	}
	catch (const emu_fatalerror &error)
	{
		EXPECT_STREQ(error.what(),
				"Error: bad downcast<> or device<>.  Tried to convert a d to a l, which are incompatible.\n");
	}
	testing::internal::GetCapturedStderr();
}

TEST(EmuFatalErrorTest, BadDeviceCastNamesTheDevice)
{
	emu_test::mini_machine m([] (machine_config &, device_t &) { });
	device_t &root = m.root();
	// This name loses its only star in name(); the next one still has a star left for the report
	// to drop.
	const marked_type_info from("*18some_driver_class");
	const marked_type_info to("**15some_cpu_device");

	testing::internal::CaptureStderr();
	try
	{
		report_bad_device_cast(&root, from, to);
		FAIL() << "report_bad_device_cast returned";
	}
	catch (const emu_fatalerror &error)
	{
		EXPECT_EQ(std::string(error.what()),
				std::string("Error: bad downcast<> or device<>.  Tried to convert the device ") + root.tag() + " (" +
				root.type().fullname() + ") of type 18some_driver_class to a 15some_cpu_device, which are incompatible.\n");
		EXPECT_EQ(error.exit_code(), 0);
	}
	testing::internal::GetCapturedStderr();
}

} // anonymous namespace
