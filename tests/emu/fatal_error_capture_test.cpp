// The helpers for fatal errors provoked on purpose: the announcement every
// fatal error prints stays out of the report, and captures nest.
#include "fatal_error_capture.h"
#include "test_stderr.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(FatalErrorCapture, GivesTheTextAndHoldsTheAnnouncementBack)
{
	testing::internal::CaptureStderr();
	EXPECT_EQ("bad 7\n", vexo_test::fatal_text([] { throw emu_fatalerror("bad %d\n", 7); }));
	EXPECT_EQ("", vexo_test::fatal_text([] { }));
	{
		vexo_test::expected_fatal_errors quiet;
		EXPECT_THROW(throw emu_fatalerror("quiet %s", "too"), emu_fatalerror);
	}
	EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST(FatalErrorCapture, NestedCapturesKeepTheirOwnText)
{
	vexo_test::stderr_capture outer;
	std::fputs("outer ", stderr);
	{
		vexo_test::stderr_capture inner;
		std::fputs("inner", stderr);
		EXPECT_EQ("inner", inner.finish());
	}
	std::fputs("again", stderr);
	EXPECT_EQ("outer again", outer.finish());
}

} // anonymous namespace
