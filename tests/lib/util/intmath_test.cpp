/*
 * Compares integer multiply, divide and shift helpers with a table printed by a Python script,
 * where a line names a routine and then gives its operands and expected results. A map from that
 * name picks one of three reader templates, which parses the rest of the line in the routine's own
 * types and calls it. The leading-bit counts and the approximate reciprocal are checked against
 * fixed values instead.
 */
#include "intmath.h"

#include "test_command.h"
#include "test_source.h"

#include <gtest/gtest.h>

#include <functional>
#include <istream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Reads the operands and the expected value of one line (a shift count
// between them for the three-operand forms) and compares.
template <typename A, typename R, typename Routine>
bool two_operands(std::istream &fields, Routine routine)
{
	A a, b;
	R expected;
	fields >> a >> b >> expected;
	return routine(a, b) == expected;
}

template <typename A, typename R, typename Routine>
bool shifted(std::istream &fields, Routine routine)
{
	A a, b;
	// Read as unsigned, not u8: extraction into a character type would take one character, so "12"
	// would give '1'.
	unsigned shift;
	R expected;
	fields >> a >> b >> shift >> expected;
	return routine(a, b, u8(shift)) == expected;
}

// the quotient through every routine that gives it, and the remainder
template <typename D, typename S, typename Div, typename Rem, typename Mod>
bool divided(std::istream &fields, Div div, Rem div_rem, Mod mod)
{
	D a;
	S b, quotient, remainder;
	fields >> a >> b >> quotient >> remainder;
	S rem = 0;
	// div_rem has to run first, since it fills rem for the next comparison; && keeps that order.
	return (div_rem(a, b, &rem) == quotient) && (rem == remainder) && (div(a, b) == quotient) && (mod(a, b) == remainder);
}

// Every case of the table is worked out by Python's exact integers.
TEST(IntMath, ProductsAndQuotientsAgainstPython)
{
	const std::map<std::string, std::function<bool (std::istream &)> > routines = {
		{ "mul", [] (std::istream &f) { return two_operands<s32, s64>(f, mul_32x32); } },
		{ "mul_hi", [] (std::istream &f) { return two_operands<s32, s32>(f, mul_32x32_hi); } },
		{ "mul_shift", [] (std::istream &f) { return shifted<s32, s32>(f, mul_32x32_shift); } },
		{ "mulu", [] (std::istream &f) { return two_operands<u32, u64>(f, mulu_32x32); } },
		{ "mulu_hi", [] (std::istream &f) { return two_operands<u32, u32>(f, mulu_32x32_hi); } },
		{ "mulu_shift", [] (std::istream &f) { return shifted<u32, u32>(f, mulu_32x32_shift); } },
		{ "div_rem", [] (std::istream &f) { return divided<s64, s32>(f, div_64x32, div_64x32_rem, mod_64x32); } },
		{ "divu_rem", [] (std::istream &f) { return divided<u64, u32>(f, divu_64x32, divu_64x32_rem, modu_64x32); } },
		{ "div_shift", [] (std::istream &f) { return shifted<s32, s32>(f, div_32x32_shift); } },
		{ "divu_shift", [] (std::istream &f) { return shifted<u32, u32>(f, divu_32x32_shift); } },
	};

	const std::string command = "python3 " + vexo_test::quote(vexo_test::source_file("intmath_reference.py"));
	const vexo_test::command_result reference = vexo_test::run(command);
	ASSERT_TRUE(reference.ok()) << command;

	std::istringstream lines(reference.output);
	int checked = 0;
	int failures = 0;
	// Stops after 20 wrong results, so one broken routine does not flood the log.
	for (std::string line; std::getline(lines, line) && (failures < 20); ++checked)
	{
		std::istringstream fields(line);
		std::string op;
		fields >> op;
		auto const routine = routines.find(op);
		ASSERT_NE(routines.end(), routine) << line;
		bool const ok = routine->second(fields);
		// A short line or a number too big for its type sets failbit and makes ok meaningless, so
		// this comes before ok is looked at.
		ASSERT_FALSE(fields.fail()) << line;
		EXPECT_TRUE(ok) << line;
		failures += !ok;
	}
	// A script that succeeds but prints nothing would pass the loop untouched; this catches it.
	EXPECT_GT(checked, 2000);
}

TEST(IntMath, LeadingBitCounts)
{
	struct count_case { u32 value; u8 zeros; u8 ones; };
	// 0x00010000 has bit 16 set, so bits 31 to 17 make 15 zeros.
	static constexpr count_case s_cases[] = {
		{ 0x00000000, 32, 0 },
		{ 0xffffffff, 0, 32 },
		{ 0x00000001, 31, 0 },
		{ 0x80000000, 0, 1 },
		{ 0x7fffffff, 1, 0 },
		{ 0xfffffffe, 0, 31 },
		{ 0x00010000, 15, 0 },
		{ 0xffff0000, 0, 16 },
	};
	for (const count_case &c : s_cases)
	{
		EXPECT_EQ(c.zeros, count_leading_zeros(c.value)) << std::hex << c.value;
		EXPECT_EQ(c.ones, count_leading_ones(c.value)) << std::hex << c.value;
	}
}

TEST(IntMath, ReciprocalIsCloseEnough)
{
	EXPECT_NEAR(0.01f, recip_approx(100.0f), 0.0001f);
	EXPECT_NEAR(-4.0f, recip_approx(-0.25f), 0.0001f);
}

} // anonymous namespace
