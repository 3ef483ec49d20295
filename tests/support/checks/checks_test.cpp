// The test programs' assertions against the framework's own: for a passing
// and a failing case of each, the same results (kind, text with the streamed
// notes, file and line), each argument evaluated once, and a fatal assertion
// leaving its function.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A failure copied out of the framework's result into owned, comparable form. The defaulted ==
// covers all four fields, so a different line or a different word in the text makes two failures
// unequal.
struct seen
{
	::testing::TestPartResult::Type type;
	std::string file;
	int line;
	std::string message;

	bool operator==(const seen &) const = default;
};

// The framework finds this by argument-dependent lookup, so a mismatch prints the failures
// readably instead of as raw bytes.
void PrintTo(const seen &s, std::ostream *os)
{
	*os << (s.type == ::testing::TestPartResult::kFatalFailure ? "fatal " : "non-fatal ") << s.file << ':' << s.line << " \"" << s.message << '"';
}

// the failures a statement reports, caught before they reach this test
std::vector<seen> caught(const std::function<void ()> &statement)
{
	::testing::TestPartResultArray results;
	{
		// Takes over the reporting while it lives and restores the former reporter at the end of
		// the block. The block must close before the results are compared, or this test's own
		// failures would be swallowed too. Failures from other threads are not caught.
		const ::testing::ScopedFakeTestPartResultReporter reporter(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
		statement();
	}
	std::vector<seen> all;
	for (int i = 0; i < results.size(); ++i)
	{
		const ::testing::TestPartResult &r = results.GetTestPartResult(i);
		// The file name may be null when a failure has no known place, and a std::string must not
		// be built from null.
		all.push_back({ r.type(), r.file_name() ? r.file_name() : "", r.line_number(), r.message() });
	}
	return all;
}

// Each row runs one of ours and the framework's own expansion of it on the
// same line, so that file and line must agree too.
#define BOTH(ours, theirs) { #ours, [] { ours; }, [] { theirs; } }
// Expands to the framework's own predicate check, with fail choosing between the fatal and the
// non-fatal kind.
#define OWN2(helper, v1, v2, fail) GTEST_PRED_FORMAT2_(helper, v1, v2, fail)
#define OWN3(helper, v1, v2, v3, fail) GTEST_PRED_FORMAT3_(helper, v1, v2, v3, fail)

// Both sides are void functions because a fatal assertion leaves by a plain return; inside its own
// lambda it ends that side and not the whole test.
struct row
{
	const char *text;
	std::function<void ()> ours, theirs;
};

// Returns a temporary string, so the rows also cover operands that are gone once the assertion is
// over. text_of(3) gives "v3".
std::string text_of(int value) { return "v" + std::to_string(value); }
// These stand at namespace scope because the lambdas in BOTH capture nothing and could not use
// local variables.
const std::vector<int> some = { 1, 2, 3 }, others = { 1, 4 };
// Typed as a char pointer, since a bare nullptr would fit both the narrow and the wide string
// comparison.
const char *const null_text = nullptr;
const int *const null_int = nullptr;
// not a literal: compared as the text it holds
char buffer[8] = "v7";

TEST(TestChecks, ReportAsTheFrameworkDoes)
{
	// Most rows fail on purpose, as the failure text is what needs comparing. Among the passing
	// ones are 2 against 2, "v7" against the buffer, and EXPECT_NEAR(1.0, 1.1, 0.125), whose
	// difference of 0.1 is within the limit; ASSERT_NEAR(1.0, 1.25, 0.125) fails with 0.25.
	const row rows[] = {
		BOTH(EXPECT_EQ(1, 2) << "note " << 7 << ' ' << std::string("s"), OWN2(::testing::internal::EqHelper::Compare, 1, 2, GTEST_NONFATAL_FAILURE_) << "note " << 7 << ' ' << std::string("s")),
		BOTH(EXPECT_EQ(2, 2), OWN2(::testing::internal::EqHelper::Compare, 2, 2, GTEST_NONFATAL_FAILURE_)),
		BOTH(EXPECT_EQ(text_of(3), "v4"), OWN2(::testing::internal::EqHelper::Compare, text_of(3), "v4", GTEST_NONFATAL_FAILURE_)),
		BOTH(EXPECT_EQ("v5", text_of(6)), OWN2(::testing::internal::EqHelper::Compare, "v5", text_of(6), GTEST_NONFATAL_FAILURE_)),
		BOTH(EXPECT_EQ(buffer, text_of(8)), OWN2(::testing::internal::EqHelper::Compare, buffer, text_of(8), GTEST_NONFATAL_FAILURE_)),
		BOTH(EXPECT_EQ(buffer, text_of(7)), OWN2(::testing::internal::EqHelper::Compare, buffer, text_of(7), GTEST_NONFATAL_FAILURE_)),
		BOTH(ASSERT_EQ("v9", null_text), OWN2(::testing::internal::EqHelper::Compare, "v9", null_text, GTEST_FATAL_FAILURE_)),
		BOTH(EXPECT_EQ(some, others), OWN2(::testing::internal::EqHelper::Compare, some, others, GTEST_NONFATAL_FAILURE_)),
		BOTH(EXPECT_EQ(nullptr, &some), OWN2(::testing::internal::EqHelper::Compare, nullptr, &some, GTEST_NONFATAL_FAILURE_)),
		BOTH(EXPECT_EQ(null_int, nullptr), OWN2(::testing::internal::EqHelper::Compare, null_int, nullptr, GTEST_NONFATAL_FAILURE_)),
		BOTH(EXPECT_EQ(NULL, &some), OWN2(::testing::internal::EqHelper::Compare, NULL, &some, GTEST_NONFATAL_FAILURE_)),
		BOTH(ASSERT_EQ(1u, 2ul) << std::hex << 255 << std::endl, OWN2(::testing::internal::EqHelper::Compare, 1u, 2ul, GTEST_FATAL_FAILURE_) << std::hex << 255 << std::endl),
		BOTH(EXPECT_NE(5, 5), OWN2(::testing::internal::CmpHelperNE, 5, 5, GTEST_NONFATAL_FAILURE_)),
		BOTH(EXPECT_LE(6, 5), OWN2(::testing::internal::CmpHelperLE, 6, 5, GTEST_NONFATAL_FAILURE_)),
		BOTH(EXPECT_LT(5, 5), OWN2(::testing::internal::CmpHelperLT, 5, 5, GTEST_NONFATAL_FAILURE_)),
		BOTH(EXPECT_GE(4.0, 5.5), OWN2(::testing::internal::CmpHelperGE, 4.0, 5.5, GTEST_NONFATAL_FAILURE_)),
		BOTH(ASSERT_GT(4, 5), OWN2(::testing::internal::CmpHelperGT, 4, 5, GTEST_FATAL_FAILURE_)),
		BOTH(ASSERT_NE(null_int, nullptr) << "no int", OWN2(::testing::internal::CmpHelperNE, null_int, nullptr, GTEST_FATAL_FAILURE_) << "no int"),
		BOTH(EXPECT_TRUE(1 + 1 == 3) << "sum", GTEST_TEST_BOOLEAN_(1 + 1 == 3, "1 + 1 == 3", false, true, GTEST_NONFATAL_FAILURE_) << "sum"),
		BOTH(EXPECT_TRUE(some.size()), GTEST_TEST_BOOLEAN_(some.size(), "some.size()", false, true, GTEST_NONFATAL_FAILURE_)),
		BOTH(EXPECT_TRUE(::testing::AssertionFailure() << "why"), GTEST_TEST_BOOLEAN_(::testing::AssertionFailure() << "why", "::testing::AssertionFailure() << \"why\"", false, true, GTEST_NONFATAL_FAILURE_)),
		BOTH(EXPECT_FALSE(some.empty() || true), GTEST_TEST_BOOLEAN_(!(some.empty() || true), "some.empty() || true", true, false, GTEST_NONFATAL_FAILURE_)),
		BOTH(ASSERT_TRUE(null_int), GTEST_TEST_BOOLEAN_(null_int, "null_int", false, true, GTEST_FATAL_FAILURE_)),
		BOTH(ASSERT_FALSE(!null_int), GTEST_TEST_BOOLEAN_(!(!null_int), "!null_int", true, false, GTEST_FATAL_FAILURE_)),
		BOTH(EXPECT_STREQ("a", "b"), OWN2(::testing::internal::CmpHelperSTREQ, "a", "b", GTEST_NONFATAL_FAILURE_)),
		BOTH(EXPECT_STREQ(null_text, "b"), OWN2(::testing::internal::CmpHelperSTREQ, null_text, "b", GTEST_NONFATAL_FAILURE_)),
		BOTH(EXPECT_STREQ(L"a", L"b"), OWN2(::testing::internal::CmpHelperSTREQ, L"a", L"b", GTEST_NONFATAL_FAILURE_)),
		BOTH(ASSERT_STRNE("a", "a"), OWN2(::testing::internal::CmpHelperSTRNE, "a", "a", GTEST_FATAL_FAILURE_)),
		BOTH(EXPECT_STRCASEEQ("a", "B"), OWN2(::testing::internal::CmpHelperSTRCASEEQ, "a", "B", GTEST_NONFATAL_FAILURE_)),
		BOTH(EXPECT_STRCASENE("a", "A"), OWN2(::testing::internal::CmpHelperSTRCASENE, "a", "A", GTEST_NONFATAL_FAILURE_)),
		BOTH(EXPECT_FLOAT_EQ(1.0f, 1.5), OWN2(::testing::internal::CmpHelperFloatingPointEQ<float>, 1.0f, 1.5, GTEST_NONFATAL_FAILURE_)),
		BOTH(EXPECT_DOUBLE_EQ(0.1 + 0.2, 0.3), OWN2(::testing::internal::CmpHelperFloatingPointEQ<double>, 0.1 + 0.2, 0.3, GTEST_NONFATAL_FAILURE_)),
		BOTH(ASSERT_NEAR(1.0, 1.25, 0.125), OWN3(::testing::internal::DoubleNearPredFormat, 1.0, 1.25, 0.125, GTEST_FATAL_FAILURE_)),
		BOTH(EXPECT_NEAR(1.0, 1.1, 0.125), OWN3(::testing::internal::DoubleNearPredFormat, 1.0, 1.1, 0.125, GTEST_NONFATAL_FAILURE_)),
	};
	for (const row &r : rows)
	{
		// Names the row if it disagrees. The trace is in force for both sides, so whatever it adds
		// to the caught messages is the same in each.
		SCOPED_TRACE(r.text);
		const std::vector<seen> ours = caught(r.ours), theirs = caught(r.theirs);
		// Comparing whole vectors also checks the number of failures; for a passing row both must
		// be empty.
		EXPECT_EQ(ours, theirs);
	}
	// the table holds failing and passing rows both
	EXPECT_TRUE(caught(rows[1].ours).empty());
	// Relies on position: the first row must fail and the second must pass, so add new rows after
	// those two.
	EXPECT_EQ(caught(rows[0].ours).size(), 1u);
}

TEST(TestChecks, EvaluateEachArgumentOnceAndLeaveOnAFatalFailure)
{
	int reads = 0;
	// Gives 1, 2, 3, 4 and 5 in turn, so an argument evaluated twice shows up both in the total
	// and in the later values.
	const auto next = [&reads] { return ++reads; };
	bool went_on = false;
	const std::vector<seen> failures = caught([&] {
		// All five assertions are made to fail, since building the message is where an argument
		// could be read a second time. Here 1 is compared with 5.
		EXPECT_EQ(next(), 5);
		EXPECT_TRUE(next() == 5);
		// The temporary string lives to the end of the full expression, so the comparison and its
		// message must be finished by then.
		EXPECT_STREQ(std::to_string(next()).c_str(), "5");
		// The fourth value is 4, which is 1.0 away from 5.0 and so outside 0.5.
		EXPECT_NEAR(next(), 5.0, 0.5);
		// 5 < 0 fails, and the return in the fatal assertion leaves the lambda, so the line after
		// it is not reached.
		ASSERT_LT(next(), 0) << "stops here";
		went_on = true;
	});
	EXPECT_EQ(reads, 5);
	EXPECT_FALSE(went_on);
	// Fatal because back() below must not be called on an empty vector.
	ASSERT_EQ(failures.size(), 5u);
	EXPECT_EQ(failures.back().type, ::testing::TestPartResult::kFatalFailure);
	EXPECT_NE(failures.back().message.find("stops here"), std::string::npos);
	// a dangling else would attach to the check's own branch
	bool other = false;
	// Left without braces on purpose. As reads is 5, the outer else has to run; if it attached to
	// an if inside the macro instead, nothing would run and other would stay false.
	if (reads == 0)
		EXPECT_EQ(reads, 0);
	else
		other = true;
	EXPECT_TRUE(other);
}

} // anonymous namespace
