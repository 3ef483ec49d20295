// Fatal errors provoked on purpose. What the code on the way prints on
// standard error about an expected one is held back, so the report of a
// failing test is not buried under the messages of every expected error
// before it.
#ifndef VEXO_TESTS_SUPPORT_FATAL_ERROR_CAPTURE_H
#define VEXO_TESTS_SUPPORT_FATAL_ERROR_CAPTURE_H

#include "test_stderr.h"

#include "emucore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

namespace vexo_test {

// While it lives, standard error is held back; it is written out after all
// when the test has failed by the time it goes.
class expected_fatal_errors
{
public:
	expected_fatal_errors() = default;
	~expected_fatal_errors()
	{
		const std::string text = m_capture.finish();
		if (!text.empty() && ::testing::Test::HasFailure())
			std::fwrite(text.data(), 1, text.size(), stderr);
	}

	expected_fatal_errors(const expected_fatal_errors &) = delete;
	expected_fatal_errors &operator=(const expected_fatal_errors &) = delete;

private:
	stderr_capture m_capture;
};

// the text of the fatal error the call raises, or "" when it returns
template <typename Call>
std::string fatal_text(Call &&call)
{
	expected_fatal_errors quiet;
	try
	{
		std::forward<Call>(call)();
	}
	catch (const emu_fatalerror &error)
	{
		return error.what();
	}
	return std::string();
}

} // namespace vexo_test

#endif // VEXO_TESTS_SUPPORT_FATAL_ERROR_CAPTURE_H
