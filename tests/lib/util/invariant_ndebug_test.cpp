// The hot check as Release compiles it, whatever this build's own setting.
#ifndef NDEBUG
#define NDEBUG
#endif
#include "invariant.h"

#include <gtest/gtest.h>


namespace {

TEST(InvariantReleaseForm, HotCheckIsNotEvaluated)
{
	int evaluated = 0;
	VEXO_HOT_ASSERT(++evaluated == 100, "never evaluated");
	EXPECT_EQ(0, evaluated);
	// the checked form stays live everywhere
	VEXO_ASSERT(++evaluated == 1, "always evaluated");
	EXPECT_EQ(1, evaluated);
}

} // anonymous namespace
