/*
 * Checks attotime, a time held as whole seconds plus a fraction in attoseconds that stays
 * non-negative even for negative times. Hand-worked cases cover construction, saturation at never,
 * rounding, comparison, conversion and text. A last test then runs a Python script and replays
 * each line it prints, an operation with its operands and expected result, through the matching
 * attotime call. Results are mostly compared field by field, so that a wrong carry between seconds
 * and fraction shows up.
 */
#include "attotime.h"

#include "test_command.h"
#include "test_source.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

constexpr attoseconds_t HALF = 500'000'000'000'000'000;
// One third of a second cut to whole attoseconds, which is also its nearest value.
constexpr attoseconds_t THIRD = 333'333'333'333'333'333;
// The largest fraction a normalised time can hold; one attosecond more carries into the seconds.
constexpr attoseconds_t LAST = ATTOSECONDS_PER_SECOND - 1;

// Compares the raw fields rather than whole times, so unnormalised values are seen as they are
// stored. The text names the case, since a failure is reported at the lines in here.
void expect_time(const attotime &actual, seconds_t seconds, attoseconds_t attoseconds, const std::string &what)
{
	EXPECT_EQ(actual.seconds(), seconds) << what;
	EXPECT_EQ(actual.attoseconds(), attoseconds) << what;
}

TEST(AttotimeTest, ConstantsAndConstruction)
{
	EXPECT_EQ(ATTOSECONDS_PER_SECOND, 1'000'000'000'000'000'000);
	EXPECT_EQ(ATTOSECONDS_PER_MILLISECOND, 1'000'000'000'000'000);
	EXPECT_EQ(ATTOSECONDS_PER_MICROSECOND, 1'000'000'000'000);
	EXPECT_EQ(ATTOSECONDS_PER_NANOSECOND, 1'000'000'000);
	expect_time(attotime(), 0, 0, "default");
	expect_time(attotime::zero, 0, 0, "zero");
	expect_time(attotime::never, ATTOTIME_MAX_SECONDS, 0, "never");
	// the two-argument form does not normalise
	expect_time(attotime(2, ATTOSECONDS_PER_SECOND + 5), 2, ATTOSECONDS_PER_SECOND + 5, "unnormalised");

	EXPECT_TRUE(attotime::zero.is_zero());
	EXPECT_FALSE(attotime(0, 1).is_zero());
	EXPECT_TRUE(attotime::never.is_never());
	// Any time whose seconds reach the maximum counts as never, whatever its fraction.
	EXPECT_TRUE(attotime(ATTOTIME_MAX_SECONDS + 5, 7).is_never());
	EXPECT_FALSE(attotime(ATTOTIME_MAX_SECONDS - 1, LAST).is_never());
}

TEST(AttotimeTest, ArithmeticCases)
{
	// Each result is computed while the table is built, so all the operations have run before the
	// first comparison.
	struct arithmetic_case
	{
		const char *name;
		attotime result;
		seconds_t seconds;
		attoseconds_t attoseconds;
	};
	const attotime six_tenths(0, 600'000'000'000'000'000);
	// Results that reach the maximum collapse to exactly never with a zero fraction, and never
	// stays never through each operation here, even times 0 or minus itself. A negative time
	// multiplied also gives never, while dividing by 0 returns the value unchanged. Division
	// rounds to nearest: 3 as / 2 = 1.5 becomes 2, and 1 s plus LAST, halved, rounds up to a full
	// second that must carry. Negative results borrow: 1 - 2.5 = -1.5 is held as -2 s plus a half.
	// The tiny negative double must come out as plain zero, not as -1 s with a full second of
	// fraction.
	const arithmetic_case cases[] = {
		{ "never * 0", attotime::never * 0, ATTOTIME_MAX_SECONDS, 0 },
		{ "finite * 0", attotime(5, 7) * 0, 0, 0 },
		{ "0.6 s * 2", six_tenths * 2, 1, 200'000'000'000'000'000 },
		{ "2 * 0.6 s", 2 * six_tenths, 1, 200'000'000'000'000'000 },
		{ "negative * 2", attotime(-1, HALF) * 2, ATTOTIME_MAX_SECONDS, 0 },
		{ "last second + 1 as", attotime(999'999'999, LAST) + attotime(0, 1), ATTOTIME_MAX_SECONDS, 0 },
		{ "carry into last second", attotime(999'999'998, LAST) + attotime(0, 1), 999'999'999, 0 },
		{ "value + never", attotime(1, 2) + attotime::never, ATTOTIME_MAX_SECONDS, 0 },
		{ "never + value", attotime::never + attotime(1, 2), ATTOTIME_MAX_SECONDS, 0 },
		{ "beyond never + value", attotime(ATTOTIME_MAX_SECONDS + 3, 9) + attotime(1, 2), ATTOTIME_MAX_SECONDS, 0 },
		{ "never - value", attotime::never - attotime(1, 2), ATTOTIME_MAX_SECONDS, 0 },
		{ "never - never", attotime::never - attotime::never, ATTOTIME_MAX_SECONDS, 0 },
		{ "1 s - 2.5 s", attotime(1, 0) - attotime(2, HALF), -2, HALF },
		{ "1 s / 3", attotime(1, 0) / 3, 0, THIRD },
		{ "1 s / 1", attotime(1, 0) / 1, 1, 0 },
		{ "3 as / 2 rounds up", attotime(0, 3) / 2, 0, 2 },
		{ "value / 0", attotime(7, 11) / 0, 7, 11 },
		{ "never / 5", attotime::never / 5, ATTOTIME_MAX_SECONDS, 0 },
		{ "largest fraction / 1", attotime(0, LAST) / 1, 0, LAST },
		{ "rounding carries into seconds", attotime(1, LAST) / 2, 1, 0 },
		{ "from_hz(0)", attotime::from_hz(0U), ATTOTIME_MAX_SECONDS, 0 },
		{ "from_hz(1)", attotime::from_hz(1U), 1, 0 },
		{ "from_hz(3)", attotime::from_hz(3U), 0, THIRD },
		{ "from_hz(int -5)", attotime::from_hz(-5), ATTOTIME_MAX_SECONDS, 0 },
		{ "from_hz(int 0)", attotime::from_hz(0), ATTOTIME_MAX_SECONDS, 0 },
		{ "from_hz(int 4)", attotime::from_hz(4), 0, 250'000'000'000'000'000 },
		{ "from_seconds", attotime::from_seconds(42), 42, 0 },
		{ "from_msec", attotime::from_msec(1'250), 1, 250 * ATTOSECONDS_PER_MILLISECOND },
		{ "from_usec", attotime::from_usec(3'000'007), 3, 7 * ATTOSECONDS_PER_MICROSECOND },
		{ "from_nsec", attotime::from_nsec(1'000'000'001), 1, 1 * ATTOSECONDS_PER_NANOSECOND },
		{ "from_msec negative keeps the fraction positive", attotime::from_msec(-250), -1, 750 * ATTOSECONDS_PER_MILLISECOND },
		{ "from_msec beyond the range", attotime::from_msec(s64(ATTOTIME_MAX_SECONDS) * 1'000), ATTOTIME_MAX_SECONDS, 0 },
		{ "from_ticks 0 Hz", attotime::from_ticks(5, 0U), ATTOTIME_MAX_SECONDS, 0 },
		{ "from_ticks below frequency", attotime::from_ticks(1, 4U), 0, 250'000'000'000'000'000 },
		{ "from_ticks above frequency", attotime::from_ticks(7, 3U), 2, THIRD },
		{ "from_ticks beyond the range", attotime::from_ticks(~u64(0), 1U), ATTOTIME_MAX_SECONDS, 0 },
		{ "from_double 1.5", attotime::from_double(1.5), 1, HALF },
		{ "from_double -0.25", attotime::from_double(-0.25), -1, 750'000'000'000'000'000 },
		{ "from_double beyond the range", attotime::from_double(2e9), ATTOTIME_MAX_SECONDS, 0 },
		{ "from_double tiny negative", attotime::from_double(-1e-300), 0, 0 },
	};
	for (const arithmetic_case &c : cases)
		expect_time(c.result, c.seconds, c.attoseconds, c.name);
}

TEST(AttotimeTest, CompoundFormsMatchTwoOperandForms)
{
	attotime value(3, HALF);
	value += attotime(0, HALF);
	expect_time(value, 4, 0, "+=");
	// 4 s less 5 s and 1 as is one attosecond below -1 s, so the seconds go to -2 and the fraction
	// to LAST.
	value -= attotime(5, 1);
	expect_time(value, -2, LAST, "-=");
	value = attotime(1, 0);
	value *= 3;
	expect_time(value, 3, 0, "*=");
	value /= 4;
	expect_time(value, 0, 750'000'000'000'000'000, "/=");
}

TEST(AttotimeTest, Comparisons)
{
	// This is -0.25 s. Because fractions are never negative, ordering by seconds first and then by
	// fraction is right for negative times too.
	const attotime negative(-1, 750'000'000'000'000'000);
	const attotime small(0, 1);
	const attotime larger(1, 0);
	EXPECT_LT(negative, attotime::zero);
	EXPECT_LT(attotime::zero, small);
	EXPECT_LT(small, larger);
	EXPECT_LT(attotime(0, LAST), larger);
	EXPECT_LT(larger, attotime::never);
	EXPECT_LE(larger, attotime(1, 0));
	EXPECT_GE(larger, attotime(1, 0));
	EXPECT_GT(attotime(1, 1), larger);
	EXPECT_EQ(attotime(1, 1), attotime(1, 1));
	EXPECT_NE(attotime(1, 1), attotime(1, 2));
}

TEST(AttotimeTest, ConversionsOut)
{
	// The result is clamped to one second either way, so 5 s gives +1 s and the -7 s case below
	// gives -1 s. Within that range the fields are summed: -1 s plus 0.75 s is -0.25 s.
	EXPECT_EQ(attotime(5, 0).as_attoseconds(), ATTOSECONDS_PER_SECOND);
	EXPECT_EQ(attotime(-1, 750'000'000'000'000'000).as_attoseconds(), -250'000'000'000'000'000);
	EXPECT_EQ(attotime(0, 123).as_attoseconds(), 123);
	EXPECT_EQ(attotime(-7, 5).as_attoseconds(), -ATTOSECONDS_PER_SECOND);

	EXPECT_DOUBLE_EQ(attotime(2, HALF).as_double(), 2.5);
	EXPECT_DOUBLE_EQ(attotime(-1, 750'000'000'000'000'000).as_double(), -0.25);
	EXPECT_DOUBLE_EQ(attotime::from_hz(4U).as_hz(), 4.0);
	EXPECT_DOUBLE_EQ(attotime(2, 0).as_hz(), 0.5);
	EXPECT_EQ(attotime::never.as_hz(), 0.0);
	// The period of 3 MHz is not a whole number of attoseconds, so the way back is only close; 4
	// Hz and 8 kHz have exact periods.
	EXPECT_NEAR(attotime::from_hz(3'000'000.0).as_mhz(), 3.0, 1e-9);
	EXPECT_DOUBLE_EQ(attotime::from_hz(8'000U).as_khz(), 8.0);

	EXPECT_EQ(attotime(1, HALF).as_ticks(2U), 3U);
	// Ticks are cut, not rounded: 999.999... gives 999. A negative time, two lines below, gives 0
	// ticks.
	EXPECT_EQ(attotime(0, 999'999'999'999'999'999).as_ticks(1'000U), 999U);
	EXPECT_EQ(attotime(1, HALF).as_ticks(4.0), 6U);
	EXPECT_EQ(attotime(-1, 0).as_ticks(4.0), 0U);
	expect_time(attotime::from_ticks(6, 4.0), 1, HALF, "from_ticks double");
	expect_time(attotime::from_ticks(6, 0.0), ATTOTIME_MAX_SECONDS, 0, "from_ticks double 0 Hz");
	expect_time(attotime::from_hz(0.5), 2, 0, "from_hz 0.5");
	expect_time(attotime::from_hz(4.0), 0, 250'000'000'000'000'000, "from_hz 4.0");
	expect_time(attotime::from_hz(-1.0), ATTOTIME_MAX_SECONDS, 0, "from_hz negative");
}

TEST(AttotimeTest, TextForm)
{
	const attotime value(1, HALF);
	EXPECT_STREQ(value.as_string(9), "1.500000000");
	EXPECT_STREQ(value.as_string(3), "1.500");
	EXPECT_STREQ(value.as_string(0), "1");
	EXPECT_STREQ(value.as_string(12), "1.500000000000");
	EXPECT_STREQ(attotime(0, 123'456'789'987'654'321).as_string(18), "0.123456789987654321");
	EXPECT_STREQ(attotime(0, 123'456'789'987'654'321).as_string(4), "0.1234");
	// Digits beyond the requested count are dropped without rounding; the next digit here is 7,
	// which would otherwise turn the final 8 into a 9.
	EXPECT_STREQ(attotime(0, 123'456'789'987'654'321).as_string(11), "0.12345678998");
	// The word is padded with blanks to the number of digits asked for: seven characters and two
	// blanks make nine.
	EXPECT_STREQ(attotime::never.as_string(9), "(never)  ");
	EXPECT_STREQ(attotime::never.as_string(0), "(never)");
	// The two fields are printed as they are held, so -0.25 s reads as -1 followed by .75.
	EXPECT_STREQ(attotime(-1, 750'000'000'000'000'000).as_string(9), "-1.750000000");
	// beyond never is printed as its number
	EXPECT_STREQ(attotime(ATTOTIME_MAX_SECONDS, 1).as_string(0), "1000000000");
}

TEST(AttotimeTest, TextBuffersRotateThroughEight)
{
	// The text lives in a rotating set of eight buffers, so a returned pointer keeps its contents
	// through seven further calls. The loop makes exactly those seven, and the next call reuses
	// the first buffer.
	const char *first = attotime(1, 0).as_string(0);
	std::string kept[7];
	for (int i = 0; i < 7; ++i)
		kept[i] = attotime(i + 2, 0).as_string(0);
	EXPECT_STREQ(first, "1");
	const char *ninth = attotime(9, 0).as_string(0);
	// Compares the pointers, not the text, to show that the same buffer came round again.
	EXPECT_EQ(ninth, first);
	EXPECT_STREQ(first, "9");
}

// Every case of the table is worked out by Python's exact integer arithmetic.
TEST(AttotimeTest, GeneratedTableAgainstPython)
{
	const std::string command = "python3 " + vexo_test::quote(vexo_test::source_file("attotime_reference.py"));
	const vexo_test::command_result reference = vexo_test::run(command);
	ASSERT_TRUE(reference.ok()) << command;

	std::istringstream lines(reference.output);
	std::string line;
	int checked = 0;
	int failures = 0;
	// Stops after 20 failures, so that one broken operation does not flood the log with thousands
	// of lines.
	while (std::getline(lines, line) && failures < 20)
	{
		std::istringstream fields(line);
		std::string op;
		fields >> op;
		attotime result;
		// The numbers are read as s64 and the seconds narrowed only when a time is built. The pair
		// here is the expected result, filled in by the branches that yield a time and compared
		// after the chain.
		s64 seconds = 0, attoseconds = 0;
		if (op == "add" || op == "sub")
		{
			s64 s1, a1, s2, a2;
			fields >> s1 >> a1 >> s2 >> a2 >> seconds >> attoseconds;
			const attotime left(seconds_t(s1), a1), right(seconds_t(s2), a2);
			result = (op == "add") ? left + right : left - right;
		}
		else if (op == "mul" || op == "div")
		{
			s64 s1, a1;
			u32 operand;
			fields >> s1 >> a1 >> operand >> seconds >> attoseconds;
			const attotime left(seconds_t(s1), a1);
			result = (op == "mul") ? left * operand : left / operand;
		}
		else if (op == "ticks")
		{
			s64 s1, a1;
			u32 frequency;
			u64 expected;
			fields >> s1 >> a1 >> frequency >> expected;
			// A tick count is a single number, so this branch does its own parse check, comparison
			// and counting, then skips the shared check below.
			ASSERT_FALSE(fields.fail()) << line;
			const u64 ticks = attotime(seconds_t(s1), a1).as_ticks(frequency);
			EXPECT_EQ(ticks, expected) << line;
			failures += (ticks != expected);
			++checked;
			continue;
		}
		else if (op == "from_ticks")
		{
			u64 ticks;
			u32 frequency;
			fields >> ticks >> frequency >> seconds >> attoseconds;
			result = attotime::from_ticks(ticks, frequency);
		}
		else if (op == "str")
		{
			s64 s1, a1;
			std::string expected;
			fields >> s1 >> a1 >> expected;
			ASSERT_FALSE(fields.fail()) << line;
			// The script writes blanks as underscores because >> would stop at a space;
			// "(never)__" becomes the padded form again.
			for (char &c : expected)
				c = (c == '_') ? ' ' : c;
			const std::string text = attotime(seconds_t(s1), a1).as_string(9);
			EXPECT_EQ(text, expected) << line;
			failures += (text != expected);
			++checked;
			continue;
		}
		else
		{
			// An operation unknown to this chain ends the test, so a case added to the script
			// cannot be passed over silently.
			FAIL() << "unknown case: " << line;
		}
		// One check serves all branches that reach it: a missing or malformed number leaves the
		// stream failed.
		ASSERT_FALSE(fields.fail()) << line;
		const bool same = (result.seconds() == seconds) && (result.attoseconds() == attoseconds);
		EXPECT_TRUE(same) << line << " gave " << result.seconds() << ' ' << result.attoseconds();
		failures += !same;
		++checked;
	}
	EXPECT_EQ(failures, 0);
	// Without a minimum count, a script that succeeded but printed little or nothing would pass.
	EXPECT_GT(checked, 10000);
}

} // anonymous namespace
