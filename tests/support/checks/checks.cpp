// The out-of-line half of the test programs' assertions (gtest/gtest.h here).
#include <gtest/gtest.h>

namespace vexo_test::checks {

// Turns the framework's result into an outcome, where a null pointer means success. A pass
// allocates nothing, while a failure puts its text on the heap and leaves it to report::operator=
// to free.
outcome result(const ::testing::AssertionResult &result)
{
	return result ? outcome{ nullptr } : outcome{ new std::string(result.failure_message()) };
}

note::~note()
{
	// Still null if nothing was streamed, and deleting null does nothing.
	delete m_message;
}

::testing::Message &note::message()
{
	// Created on first use, so an assertion without notes pays for no string stream.
	if (!m_message)
		m_message = new ::testing::Message;
	return *m_message;
}

note &note::operator<<(const char *text)
{
	message() << text;
	return *this;
}

note &note::operator<<(const std::string &text)
{
	message() << text;
	return *this;
}

// std::endl is a template, so its type can't be deduced by a generic operator<<. This signature
// selects the right instance, and the next overload does the same for std::hex and its kind.
note &note::operator<<(std::ostream &(*manipulator)(std::ostream &))
{
	message() << manipulator;
	return *this;
}

note &note::operator<<(std::ios_base &(*manipulator)(std::ios_base &))
{
	message() << manipulator;
	return *this;
}

// Assignment binds more loosely than <<, so the notes streamed after an assertion are all
// collected before this runs. It hands the failure to the framework with the stored type, file and
// line.
void report::operator=(const note &notes) const
{
	// Takes over the string made by result() or truth(), so it is freed even if the framework
	// throws on a failure. It must not be null, and a report may be assigned to just once.
	const std::unique_ptr<std::string> text(m_failure);
	::testing::internal::AssertHelper(m_type, m_file, m_line, text->c_str()) = notes.taken() ? *notes.taken() : ::testing::Message();
}

outcome truth(bool value, const char *text, const char *actual, const char *expected)
{
	if (value)
		return { nullptr };
	// The empty AssertionResult has no message of its own, so the text is built from the
	// expression and the actual and expected words, such as "false" and "true".
	return { new std::string(::testing::internal::GetBoolAssertionFailureMessage(::testing::AssertionResult(false), text, actual, expected)) };
}

// In these wrappers the e arguments are the source text of the operands, used in the message, and
// the others are their values. The framework's own helpers do the comparing, which keeps the
// wording identical.
outcome streq(const char *e1, const char *e2, const char *s1, const char *s2) { return result(::testing::internal::CmpHelperSTREQ(e1, e2, s1, s2)); }
outcome streq(const char *e1, const char *e2, const wchar_t *s1, const wchar_t *s2) { return result(::testing::internal::CmpHelperSTREQ(e1, e2, s1, s2)); }
outcome strne(const char *e1, const char *e2, const char *s1, const char *s2) { return result(::testing::internal::CmpHelperSTRNE(e1, e2, s1, s2)); }
outcome strne(const char *e1, const char *e2, const wchar_t *s1, const wchar_t *s2) { return result(::testing::internal::CmpHelperSTRNE(e1, e2, s1, s2)); }
outcome strcaseeq(const char *e1, const char *e2, const char *s1, const char *s2) { return result(::testing::internal::CmpHelperSTRCASEEQ(e1, e2, s1, s2)); }
outcome strcasene(const char *e1, const char *e2, const char *s1, const char *s2) { return result(::testing::internal::CmpHelperSTRCASENE(e1, e2, s1, s2)); }
// The operands arrive already converted to float, and are equal when at most 4 representable
// values apart. double_eq does the same in double.
outcome float_eq(const char *e1, const char *e2, float v1, float v2) { return result(::testing::internal::CmpHelperFloatingPointEQ<float>(e1, e2, v1, v2)); }
outcome double_eq(const char *e1, const char *e2, double v1, double v2) { return result(::testing::internal::CmpHelperFloatingPointEQ<double>(e1, e2, v1, v2)); }
outcome near(const char *e1, const char *e2, const char *e3, double v1, double v2, double error) { return result(::testing::internal::DoubleNearPredFormat(e1, e2, e3, v1, v2, error)); }

} // namespace vexo_test::checks

// Each of these macros is handed to a list macro, which applies it to its types or pairs. The
// explicit instantiations produce the template code in this one object file.
#define VEXO_TEST_PRINTER(type) template ::std::string testing::PrintToString<type>(type const &);
#define VEXO_TEST_FAILURES(type1, type2) \
	template ::testing::AssertionResult testing::internal::CmpHelperEQFailure<type1, type2>(const char *, const char *, type1 const &, type2 const &); \
	template ::testing::AssertionResult testing::internal::CmpHelperOpFailure<type1, type2>(const char *, const char *, type1 const &, type2 const &, const char *);
// Kept apart from the ordered set because an explicit instantiation compiles the body: a pair
// listed here needs ==, but not < or the other operators.
#define VEXO_TEST_EQUAL(type1, type2) \
	template ::vexo_test::checks::outcome vexo_test::checks::eq<type1, type2>(const char *, const char *, type1 const &, type2 const &);
#define VEXO_TEST_ORDERED(type1, type2) \
	template ::vexo_test::checks::outcome vexo_test::checks::ne<type1, type2>(const char *, const char *, type1 const &, type2 const &); \
	template ::vexo_test::checks::outcome vexo_test::checks::lt<type1, type2>(const char *, const char *, type1 const &, type2 const &); \
	template ::vexo_test::checks::outcome vexo_test::checks::le<type1, type2>(const char *, const char *, type1 const &, type2 const &); \
	template ::vexo_test::checks::outcome vexo_test::checks::gt<type1, type2>(const char *, const char *, type1 const &, type2 const &); \
	template ::vexo_test::checks::outcome vexo_test::checks::ge<type1, type2>(const char *, const char *, type1 const &, type2 const &);
#define VEXO_TEST_NOTED(type) template ::vexo_test::checks::note &vexo_test::checks::note::operator<< <type>(type const &);
// A type or pair that is not in a list gets no instantiation here, so a new combination that
// relies on this file has to be added to the matching list.
VEXO_TEST_PRINTED_TYPES(VEXO_TEST_PRINTER)
VEXO_TEST_FAILURE_PAIRS(VEXO_TEST_FAILURES)
VEXO_TEST_EQUAL_PAIRS(VEXO_TEST_EQUAL)
VEXO_TEST_ORDERED_PAIRS(VEXO_TEST_ORDERED)
VEXO_TEST_NOTED_TYPES(VEXO_TEST_NOTED)
template struct testing::internal::SuiteApiResolver<testing::Test>;
template testing::AssertionResult &testing::AssertionResult::operator<< <const char *>(const char *const &);
template testing::AssertionResult &testing::AssertionResult::operator<< <std::string>(const std::string &);
// For SCOPED_TRACE with a streamed message, and below it with an int.
template testing::ScopedTrace::ScopedTrace(const char *, int, const testing::Message &);
template testing::ScopedTrace::ScopedTrace(const char *, int, const int &);
