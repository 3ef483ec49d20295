// Crystal clocks: the table of known crystals, the check and its error text,
// and the time conversions that take a crystal.
#include "emu_test_support.h"
#include "fatal_error_capture.h"

#include "attotime.h"
#include "video/screen.h"
#include "xtal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

using emu_test::mini_machine;
using vexo_test::fatal_text;

TEST(Xtal, TableHoldsAscendingWholeHertzAndTheCrystalsTheSystemsUse)
{
	// Row 0 has no predecessor, so the order check starts at row 1. Its strict comparison also
	// rules out two equal entries side by side.
	const double *const table = XTAL::known_xtals;
	ASSERT_EQ(384U, XTAL::known_xtal_count);
	for (std::size_t i = 0; i < XTAL::known_xtal_count; ++i)
	{
		SCOPED_TRACE(i);
		EXPECT_EQ(std::floor(table[i]), table[i]);
		if (i)
		{
			EXPECT_LT(table[i - 1], table[i]);
		}
		EXPECT_TRUE(XTAL::validate(table[i]));
	}

	// These rows pin positions as well as values. Moving one crystal elsewhere in the table keeps
	// the count at 384 but shifts the rows between, which shows up here.
	struct fixed_row { std::size_t index; double hz; };
	for (fixed_row const &row : std::vector<fixed_row>{
			{ 0, 32'768 }, { 1, 38'400 }, { 154, 14'314'000 }, { 155, 14'318'181 }, { 203, 17'734'470 }, { 255, 25'000'000 },
			{ 256, 25'174'800 }, { 311, 33'868'800 }, { 355, 53'693'175 }, { 379, 100'000'000 }, { 382, 108'108'000 }, { 383, 200'000'000 } })
		EXPECT_EQ(row.hz, table[row.index]) << "row " << row.index;

	for (double const hz : { 8'000'000.0, 10'000'000.0, 12'000'000.0, 14'318'181.0, 16'000'000.0, 16'670'000.0, 16'934'400.0,
			17'734'470.0, 25'000'000.0, 32'000'000.0, 33'868'800.0, 53'693'175.0, 60'000'000.0, 67'737'600.0, 100'000'000.0 })
		EXPECT_TRUE(XTAL::validate(hz)) << hz;
}

// what configuring a device with the crystal throws, or "" when it passes
std::string device_error(const XTAL &clock)
{
	return fatal_text([&clock]
	{
		mini_machine m([&clock] (machine_config &config, device_t &) { config.device_add("osc", SCREEN, clock); });
		// Runs only when building the machine did not throw, so an accepted crystal must also
		// reach the device as its whole-hertz clock.
		EXPECT_EQ(clock.value(), m.device("osc").clock());
	});
}

TEST(Xtal, UnknownCrystalsNameTheirNeighbours)
{
	// The expected text depends on where the value falls. Between two entries both neighbours are
	// named, as 14314000 and 14318181 for 14318180; below the first entry or above the last there
	// is only one to name.
	struct row { double hz; const char *error; };
	for (row const &r : std::vector<row>{
			{ 14'318'181, "" },
			{ 14'318'180, "Unknown crystal value 14318180.  Did you mean 14314000 or 14318181? Context: Instantiating device osc\n\n" },
			{ 14'318'182, "Unknown crystal value 14318182.  Did you mean 14318181 or 14381000? Context: Instantiating device osc\n\n" },
			{ 300'000'000, "Unknown crystal value 300000000.  Did you mean 200000000? Context: Instantiating device osc\n\n" },
			{ 20'000, "Unknown crystal value 20000.  Did you mean 32768? Context: Instantiating device osc\n\n" },
			{ 32'768, "" },
			{ 200'000'000, "" } })
	{
		SCOPED_TRACE(r.hz);
		EXPECT_EQ(r.error, device_error(XTAL(r.hz)));
		// the cached last good value must not let a bad one through
		EXPECT_EQ(r.error, device_error(XTAL(r.hz)));
	}
}

TEST(Xtal, DerivedClocksAreCheckedOnTheirCrystal)
{
	XTAL const doubled = XTAL(14'318'181) * 2;
	EXPECT_EQ(14'318'181.0, doubled.base());
	EXPECT_EQ(28'636'362.0, doubled.dvalue());
	EXPECT_EQ(28'636'362U, doubled.value());
	EXPECT_EQ("", device_error(doubled));
	EXPECT_EQ("", device_error(XTAL(25'000'000) / 3));
	EXPECT_EQ(8'333'333U, (XTAL(25'000'000) / 3).value());
	// This is the same frequency as doubled, but here it is the base itself, and the check looks
	// at the base rather than at the derived clock.
	EXPECT_NE("", device_error(XTAL(28'636'362)));

	// a third of a clock times three is the clock again
	EXPECT_EQ(25'000'000U, (XTAL(25'000'000) / 3 * 3).value());
	// Whole hertz are clamped to 32 bits instead of wrapping: below zero gives 0, and 1e10, above
	// 4294967295, gives the largest u32.
	EXPECT_EQ(0U, XTAL(-5.0).value());
	EXPECT_EQ(0xffffffffU, XTAL(1e10).value());
}

TEST(Xtal, SuggestionsBelongToTheThreadThatFailed)
{
	// Leaves this thread's suggestions in place for the fail() call below, which reports them
	// without validating again.
	ASSERT_FALSE(XTAL::validate(14'318'180));
	std::thread other([] { EXPECT_FALSE(XTAL::validate(300'000'000)); EXPECT_TRUE(XTAL::validate(100'000'000)); });
	// Joining first makes sure the other thread's failure and success have both happened before
	// the message is built. Shared suggestions would by then no longer be those for 14318180.
	other.join();
	EXPECT_EQ("Unknown crystal value 14318180.  Did you mean 14314000 or 14318181? Context: here\n\n",
			fatal_text([] { XTAL::fail(14'318'180, "here"); }));
}

TEST(Xtal, TimeConversionsTakeTheCurrentFrequencyAsADouble)
{
	// Derived clocks are included because base and current frequency differ there: 33868800 / 768
	// is 44100 Hz, so a conversion using the base would be 768 times too fast.
	for (XTAL const &xtal : { XTAL(14'318'181), XTAL(33'868'800) / 768, XTAL(32'768), XTAL(53'693'175) * 3 })
	{
		SCOPED_TRACE(xtal.dvalue());
		EXPECT_EQ(attotime::from_hz(xtal.dvalue()), attotime::from_hz(xtal));
		EXPECT_EQ(attotime::from_ticks(12'345, xtal.dvalue()), attotime::from_ticks(12'345, xtal));
		// Three seconds and about 0.123 of a second, in attoseconds, so that the part below a
		// second counts in the ticks too.
		attotime const span(3, 123'456'789'012'345'678LL);
		EXPECT_EQ(span.as_ticks(xtal.dvalue()), span.as_ticks(xtal));
	}
}

} // anonymous namespace
