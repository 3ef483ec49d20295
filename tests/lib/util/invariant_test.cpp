/*
 * Checks the invariant macros from both sides: a condition that holds is evaluated once and the
 * code goes on, a broken one ends the process with a message. The failing cases are death tests
 * whose expected text is a regular expression, so dots, plus signs and parentheses are escaped.
 * hot_checks_live follows NDEBUG and says which outcome the hot form must have.
 */
#include "invariant.h"

#include <gtest/gtest.h>

#include <string>


namespace {

int checked_twice(int n)
{
	VEXO_ASSERT(n != 0, "zero has no half");
	return n * 2;
}

enum class side { LEFT, RIGHT };

// a switch over every value needs no return after it
int sign_of(side s)
{
	switch (s)
	{
	case side::LEFT: return -1;
	case side::RIGHT: return 1;
	}
	VEXO_UNREACHABLE("a side is left or right");
}

std::string where(int line)
{
	return std::string("invariant_test\\.cpp:") + std::to_string(line) + ": ";
}

// Release compiles the hot checks out; the checked build keeps them
#ifdef NDEBUG
constexpr bool hot_checks_live = false;
#else
constexpr bool hot_checks_live = true;
#endif

TEST(InvariantDeathTest, HeldChecksEvaluateOnceAndPass)
{
	int evaluated = 0;
	VEXO_ASSERT(++evaluated == 1, "first evaluation");
	VEXO_HOT_ASSERT(++evaluated == 2, "second evaluation");
	// Compiled out, the hot check never runs its ++, and the count stays at 1.
	EXPECT_EQ(hot_checks_live ? 2 : 1, evaluated);
	EXPECT_EQ(6, checked_twice(3));
	EXPECT_EQ(-1, sign_of(side::LEFT));
}

TEST(InvariantDeathTest, BrokenChecksNameFileLineConditionAndMessage)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The macro reports its own line, so it has to stay directly below this one.
	const int line = __LINE__ + 1;
	EXPECT_DEATH(VEXO_ASSERT(1 + 1 == 3, "arithmetic holds"), where(line) + "invariant failed: 1 \\+ 1 == 3: arithmetic holds\n");
	EXPECT_DEATH(checked_twice(0), "invariant failed: n != 0: zero has no half\n");
	const int unreachable_line = __LINE__ + 1;
	EXPECT_DEATH(VEXO_UNREACHABLE("no state leads here"), where(unreachable_line) + "unreachable: no state leads here\n");
}

TEST(InvariantDeathTest, BrokenHotCheckStopsWhereHotChecksAreLive)
{
	if (!hot_checks_live)
		GTEST_SKIP() << "this build compiles the hot checks out";
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const int hot_line = __LINE__ + 1;
	EXPECT_DEATH(VEXO_HOT_ASSERT(sizeof(int) == 0, "no empty ints"), where(hot_line) + "invariant failed: sizeof\\(int\\) == 0: no empty ints\n");
}

} // anonymous namespace
