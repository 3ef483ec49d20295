// The test programs' GoogleTest: the framework itself, then its assertions
// rebuilt so that a check which passes costs its site one call and a branch.
//
// Each of the framework's own assertions expands in place into the building
// and destroying of an AssertionResult, an AssertHelper and a Message, with
// their exception cleanups; in the sanitizer build every one of those inlined
// member calls carries null and alignment checks, so that an EXPECT_EQ costs
// a test body about 2 KB of code and the compiler some 40 ms, and the
// assertions came to most of the test build's time. Here the comparison and
// the whole failure path live in out-of-line functions (instantiated once a
// batch for each pair of types), a passing check leaves a null pointer, and
// the site keeps only the streamed notes of a failure. What is compared, what
// is evaluated (each argument once), the failure texts and the fatal
// assertions' return are the framework's own: the work is done by its own
// helpers.
//
// This folder comes before the system's on the test programs' include path,
// so every #include <gtest/gtest.h> of a test, and the precompiled headers
// that name it, reach this file; #include_next finds the framework's header.
#ifndef VEXO_TESTS_SUPPORT_CHECKS_GTEST_GTEST_H
#define VEXO_TESTS_SUPPORT_CHECKS_GTEST_GTEST_H

#include_next <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace vexo_test::checks {

// A check's result: null when it passed, else the failure text, which the
// report takes over and frees.
struct outcome
{
	std::string *failure;
	explicit operator bool() const noexcept { return !failure; }
};

// the outcome of a framework result
outcome result(const ::testing::AssertionResult &result);

// the notes streamed after a failed check, made on the first one
class note
{
public:
	note() = default;
	note(const note &) = delete;
	note &operator=(const note &) = delete;
	~note();

	template <typename T> [[gnu::noinline]] note &operator<<(const T &value) { message() << value; return *this; }
	note &operator<<(const char *text);
	note &operator<<(const std::string &text);
	note &operator<<(std::ostream &(*manipulator)(std::ostream &));
	note &operator<<(std::ios_base &(*manipulator)(std::ios_base &));

	::testing::Message *taken() const noexcept { return m_message; }

private:
	::testing::Message &message();

	::testing::Message *m_message = nullptr;
};

// reports a failed check with its notes where the framework would
class report
{
public:
	report(::testing::TestPartResult::Type type, const char *file, int line, std::string *failure) noexcept
		: m_type(type), m_file(file), m_line(line), m_failure(failure)
	{
	}

	void operator=(const note &notes) const;

private:
	::testing::TestPartResult::Type m_type;
	const char *m_file;
	int m_line;
	std::string *m_failure;
};

template <typename T> [[gnu::noinline]] outcome truth(const T &value, const char *text, const char *actual, const char *expected)
{
	const ::testing::AssertionResult checked(value);
	return checked ? outcome{ nullptr } : outcome{ new std::string(::testing::internal::GetBoolAssertionFailureMessage(checked, text, actual, expected)) };
}
outcome truth(bool value, const char *text, const char *actual, const char *expected);

// the framework's two overloads: a null pointer constant against a pointer
// (0 or NULL as well as nullptr) is compared as a null pointer of its type
template <typename T1, typename T2, std::enable_if_t<!std::is_integral_v<T1> || !std::is_pointer_v<T2>> * = nullptr>
[[gnu::noinline]] outcome eq(const char *e1, const char *e2, const T1 &v1, const T2 &v2)
{
	return result(::testing::internal::EqHelper::Compare(e1, e2, v1, v2));
}
template <typename T> [[gnu::noinline]] outcome eq(const char *e1, const char *e2, std::nullptr_t, T *v2)
{
	return result(::testing::internal::EqHelper::Compare(e1, e2, nullptr, v2));
}

// A character array is compared and printed as the pointer it decays to, by
// the framework as here: one comparison for string literals of every length.
template <std::size_t N, typename T2> [[gnu::always_inline]] inline outcome eq(const char *e1, const char *e2, const char (&v1)[N], const T2 &v2)
{
	return eq<const char *, T2>(e1, e2, v1, v2);
}
template <typename T1, std::size_t N> [[gnu::always_inline]] inline outcome eq(const char *e1, const char *e2, const T1 &v1, const char (&v2)[N])
{
	return eq<T1, const char *>(e1, e2, v1, v2);
}
template <std::size_t N1, std::size_t N2> [[gnu::always_inline]] inline outcome eq(const char *e1, const char *e2, const char (&v1)[N1], const char (&v2)[N2])
{
	return eq<const char *, const char *>(e1, e2, v1, v2);
}

#define VEXO_TEST_COMPARISON(name, helper) \
	template <typename T1, typename T2> [[gnu::noinline]] outcome name(const char *e1, const char *e2, const T1 &v1, const T2 &v2) \
	{ \
		return result(::testing::internal::helper(e1, e2, v1, v2)); \
	}
VEXO_TEST_COMPARISON(ne, CmpHelperNE)
VEXO_TEST_COMPARISON(le, CmpHelperLE)
VEXO_TEST_COMPARISON(lt, CmpHelperLT)
VEXO_TEST_COMPARISON(ge, CmpHelperGE)
VEXO_TEST_COMPARISON(gt, CmpHelperGT)
#undef VEXO_TEST_COMPARISON

outcome streq(const char *e1, const char *e2, const char *s1, const char *s2);
outcome streq(const char *e1, const char *e2, const wchar_t *s1, const wchar_t *s2);
outcome strne(const char *e1, const char *e2, const char *s1, const char *s2);
outcome strne(const char *e1, const char *e2, const wchar_t *s1, const wchar_t *s2);
outcome strcaseeq(const char *e1, const char *e2, const char *s1, const char *s2);
outcome strcasene(const char *e1, const char *e2, const char *s1, const char *s2);
outcome float_eq(const char *e1, const char *e2, float v1, float v2);
outcome double_eq(const char *e1, const char *e2, double v1, double v2);
outcome near(const char *e1, const char *e2, const char *e3, double v1, double v2, double error);

} // namespace vexo_test::checks

// The printers and failure texts of the types most checks compare are made
// once, in checks.cpp, not in every batch that compares them (each is some
// ten kilobytes of instrumented code).
// (names for the types whose spelling holds a comma, which a macro's argument cannot)
namespace vexo_test::checks::printed {
using string_iterator = std::vector<std::string>::iterator;
using string_const_iterator = std::vector<std::string>::const_iterator;
using string_set = std::set<std::string>;
using unsigned_set = std::set<unsigned int>;
using int_pair = std::pair<int, int>;
using optional_unsigned = std::optional<unsigned int>;
using byte_quad = std::array<unsigned char, 4>;
} // namespace vexo_test::checks::printed
#define VEXO_TEST_PRINTED_TYPES(X) \
	X(bool) X(char) X(signed char) X(unsigned char) X(short) X(unsigned short) X(int) X(unsigned int) \
	X(long) X(unsigned long) X(long long) X(unsigned long long) X(float) X(double) X(char32_t) X(std::nullptr_t) \
	X(const char *) X(char *) X(const unsigned char *) X(const void *) X(void *) X(std::string) X(std::u32string) \
	X(std::vector<std::string>) X(std::vector<bool>) X(std::vector<unsigned char>) X(std::vector<short>) \
	X(std::vector<unsigned short>) X(std::vector<int>) X(std::vector<unsigned int>) X(std::vector<unsigned long>) \
	X(std::vector<long>) X(std::vector<char32_t>) X(std::type_info) \
	X(vexo_test::checks::printed::string_iterator) X(vexo_test::checks::printed::string_const_iterator) \
	X(vexo_test::checks::printed::string_set) X(vexo_test::checks::printed::unsigned_set) \
	X(vexo_test::checks::printed::int_pair) X(vexo_test::checks::printed::optional_unsigned) \
	X(vexo_test::checks::printed::byte_quad)
#define VEXO_TEST_FAILURE_PAIRS(X) \
	X(int, int) X(unsigned int, unsigned int) X(long, long) X(unsigned long, unsigned long) \
	X(unsigned long, unsigned int) X(unsigned int, unsigned long) X(int, unsigned char) X(int, unsigned short) \
	X(int, long) X(unsigned int, unsigned short) X(unsigned long long, unsigned long) X(long, int) \
	X(float, float) X(double, double)
// So are the equality checks of the pairs most often compared, the ordering
// checks of the commonest integer pairs, the notes' commonest values, and
// the framework's own pieces that every test or many a predicate makes.
#define VEXO_TEST_EQUAL_PAIRS(X) \
	X(std::string, std::string) X(const char *, std::string) X(std::string, const char *) X(const char *, const char *) \
	X(bool, bool) X(char, char) X(int, int) X(unsigned int, unsigned int) X(long, long) X(unsigned long, unsigned long) \
	X(unsigned char, unsigned char) X(unsigned short, unsigned short) X(unsigned int, unsigned long) X(unsigned long, unsigned int) \
	X(int, unsigned char) X(int, unsigned short) X(int, short) X(int, long) X(unsigned char, int) X(unsigned short, int) \
	X(unsigned int, unsigned char) X(unsigned int, unsigned short) X(float, float) X(double, double) \
	X(std::vector<std::string>, std::vector<std::string>) X(std::vector<int>, std::vector<int>) \
	X(std::vector<unsigned char>, std::vector<unsigned char>) X(std::vector<unsigned int>, std::vector<unsigned int>)
#define VEXO_TEST_ORDERED_PAIRS(X) \
	X(int, int) X(unsigned int, unsigned int) X(unsigned long, unsigned long) X(unsigned long, unsigned int)
#define VEXO_TEST_NOTED_TYPES(X) \
	X(int) X(unsigned int) X(long) X(unsigned long) X(char) X(unsigned char) X(unsigned short) X(double)
#define VEXO_TEST_PRINTER(type) extern template ::std::string testing::PrintToString<type>(type const &);
#define VEXO_TEST_FAILURES(type1, type2) \
	extern template ::testing::AssertionResult testing::internal::CmpHelperEQFailure<type1, type2>(const char *, const char *, type1 const &, type2 const &); \
	extern template ::testing::AssertionResult testing::internal::CmpHelperOpFailure<type1, type2>(const char *, const char *, type1 const &, type2 const &, const char *);
#define VEXO_TEST_EQUAL(type1, type2) \
	extern template ::vexo_test::checks::outcome vexo_test::checks::eq<type1, type2>(const char *, const char *, type1 const &, type2 const &);
#define VEXO_TEST_ORDERED(type1, type2) \
	extern template ::vexo_test::checks::outcome vexo_test::checks::ne<type1, type2>(const char *, const char *, type1 const &, type2 const &); \
	extern template ::vexo_test::checks::outcome vexo_test::checks::lt<type1, type2>(const char *, const char *, type1 const &, type2 const &); \
	extern template ::vexo_test::checks::outcome vexo_test::checks::le<type1, type2>(const char *, const char *, type1 const &, type2 const &); \
	extern template ::vexo_test::checks::outcome vexo_test::checks::gt<type1, type2>(const char *, const char *, type1 const &, type2 const &); \
	extern template ::vexo_test::checks::outcome vexo_test::checks::ge<type1, type2>(const char *, const char *, type1 const &, type2 const &);
#define VEXO_TEST_NOTED(type) extern template ::vexo_test::checks::note &vexo_test::checks::note::operator<< <type>(type const &);
VEXO_TEST_PRINTED_TYPES(VEXO_TEST_PRINTER)
VEXO_TEST_FAILURE_PAIRS(VEXO_TEST_FAILURES)
VEXO_TEST_EQUAL_PAIRS(VEXO_TEST_EQUAL)
VEXO_TEST_ORDERED_PAIRS(VEXO_TEST_ORDERED)
VEXO_TEST_NOTED_TYPES(VEXO_TEST_NOTED)
#undef VEXO_TEST_PRINTER
#undef VEXO_TEST_FAILURES
#undef VEXO_TEST_EQUAL
#undef VEXO_TEST_ORDERED
#undef VEXO_TEST_NOTED
extern template struct testing::internal::SuiteApiResolver<testing::Test>;
extern template testing::AssertionResult &testing::AssertionResult::operator<< <const char *>(const char *const &);
extern template testing::AssertionResult &testing::AssertionResult::operator<< <std::string>(const std::string &);
extern template testing::ScopedTrace::ScopedTrace(const char *, int, const testing::Message &);
extern template testing::ScopedTrace::ScopedTrace(const char *, int, const int &);

// The statement every assertion below becomes; `fatal` is empty or `return`.
#define VEXO_TEST_CHECK_(check, type, fatal) \
	GTEST_AMBIGUOUS_ELSE_BLOCKER_ \
	if (const ::vexo_test::checks::outcome vexo_test_outcome = (check)) \
		; \
	else \
		fatal ::vexo_test::checks::report(::testing::TestPartResult::type, __FILE__, __LINE__, vexo_test_outcome.failure) = ::vexo_test::checks::note()

// One macro level between each assertion and its texts, as the framework's
// own have, so that macros in an argument are expanded before they are named.
#define VEXO_TEST_CHECK2_(name, v1, v2, type, fatal) VEXO_TEST_CHECK_(::vexo_test::checks::name(#v1, #v2, v1, v2), type, fatal)
#define VEXO_TEST_TRUTH_(condition, text, actual, expected, type, fatal) VEXO_TEST_CHECK_(::vexo_test::checks::truth(condition, text, #actual, #expected), type, fatal)

#undef EXPECT_TRUE
#undef EXPECT_FALSE
#undef ASSERT_TRUE
#undef ASSERT_FALSE
#define EXPECT_TRUE(condition) VEXO_TEST_TRUTH_(condition, #condition, false, true, kNonFatalFailure, )
#define EXPECT_FALSE(condition) VEXO_TEST_TRUTH_(!(condition), #condition, true, false, kNonFatalFailure, )
#define ASSERT_TRUE(condition) VEXO_TEST_TRUTH_(condition, #condition, false, true, kFatalFailure, return)
#define ASSERT_FALSE(condition) VEXO_TEST_TRUTH_(!(condition), #condition, true, false, kFatalFailure, return)

#undef EXPECT_EQ
#undef EXPECT_NE
#undef EXPECT_LE
#undef EXPECT_LT
#undef EXPECT_GE
#undef EXPECT_GT
#undef ASSERT_EQ
#undef ASSERT_NE
#undef ASSERT_LE
#undef ASSERT_LT
#undef ASSERT_GE
#undef ASSERT_GT
#define EXPECT_EQ(val1, val2) VEXO_TEST_CHECK2_(eq, val1, val2, kNonFatalFailure, )
#define EXPECT_NE(val1, val2) VEXO_TEST_CHECK2_(ne, val1, val2, kNonFatalFailure, )
#define EXPECT_LE(val1, val2) VEXO_TEST_CHECK2_(le, val1, val2, kNonFatalFailure, )
#define EXPECT_LT(val1, val2) VEXO_TEST_CHECK2_(lt, val1, val2, kNonFatalFailure, )
#define EXPECT_GE(val1, val2) VEXO_TEST_CHECK2_(ge, val1, val2, kNonFatalFailure, )
#define EXPECT_GT(val1, val2) VEXO_TEST_CHECK2_(gt, val1, val2, kNonFatalFailure, )
#define ASSERT_EQ(val1, val2) VEXO_TEST_CHECK2_(eq, val1, val2, kFatalFailure, return)
#define ASSERT_NE(val1, val2) VEXO_TEST_CHECK2_(ne, val1, val2, kFatalFailure, return)
#define ASSERT_LE(val1, val2) VEXO_TEST_CHECK2_(le, val1, val2, kFatalFailure, return)
#define ASSERT_LT(val1, val2) VEXO_TEST_CHECK2_(lt, val1, val2, kFatalFailure, return)
#define ASSERT_GE(val1, val2) VEXO_TEST_CHECK2_(ge, val1, val2, kFatalFailure, return)
#define ASSERT_GT(val1, val2) VEXO_TEST_CHECK2_(gt, val1, val2, kFatalFailure, return)

#undef EXPECT_STREQ
#undef EXPECT_STRNE
#undef EXPECT_STRCASEEQ
#undef EXPECT_STRCASENE
#undef ASSERT_STREQ
#undef ASSERT_STRNE
#undef ASSERT_STRCASEEQ
#undef ASSERT_STRCASENE
#define EXPECT_STREQ(s1, s2) VEXO_TEST_CHECK2_(streq, s1, s2, kNonFatalFailure, )
#define EXPECT_STRNE(s1, s2) VEXO_TEST_CHECK2_(strne, s1, s2, kNonFatalFailure, )
#define EXPECT_STRCASEEQ(s1, s2) VEXO_TEST_CHECK2_(strcaseeq, s1, s2, kNonFatalFailure, )
#define EXPECT_STRCASENE(s1, s2) VEXO_TEST_CHECK2_(strcasene, s1, s2, kNonFatalFailure, )
#define ASSERT_STREQ(s1, s2) VEXO_TEST_CHECK2_(streq, s1, s2, kFatalFailure, return)
#define ASSERT_STRNE(s1, s2) VEXO_TEST_CHECK2_(strne, s1, s2, kFatalFailure, return)
#define ASSERT_STRCASEEQ(s1, s2) VEXO_TEST_CHECK2_(strcaseeq, s1, s2, kFatalFailure, return)
#define ASSERT_STRCASENE(s1, s2) VEXO_TEST_CHECK2_(strcasene, s1, s2, kFatalFailure, return)

#undef EXPECT_FLOAT_EQ
#undef EXPECT_DOUBLE_EQ
#undef ASSERT_FLOAT_EQ
#undef ASSERT_DOUBLE_EQ
#undef EXPECT_NEAR
#undef ASSERT_NEAR
#define EXPECT_FLOAT_EQ(val1, val2) VEXO_TEST_CHECK2_(float_eq, val1, val2, kNonFatalFailure, )
#define EXPECT_DOUBLE_EQ(val1, val2) VEXO_TEST_CHECK2_(double_eq, val1, val2, kNonFatalFailure, )
#define ASSERT_FLOAT_EQ(val1, val2) VEXO_TEST_CHECK2_(float_eq, val1, val2, kFatalFailure, return)
#define ASSERT_DOUBLE_EQ(val1, val2) VEXO_TEST_CHECK2_(double_eq, val1, val2, kFatalFailure, return)
#define VEXO_TEST_NEAR_(v1, v2, error, type, fatal) VEXO_TEST_CHECK_(::vexo_test::checks::near(#v1, #v2, #error, v1, v2, error), type, fatal)
#define EXPECT_NEAR(val1, val2, abs_error) VEXO_TEST_NEAR_(val1, val2, abs_error, kNonFatalFailure, )
#define ASSERT_NEAR(val1, val2, abs_error) VEXO_TEST_NEAR_(val1, val2, abs_error, kFatalFailure, return)

#endif // VEXO_TESTS_SUPPORT_CHECKS_GTEST_GTEST_H
