// Holds back what the process writes on standard error, at the descriptor, so
// output from C stdio, iostreams and the sanitizers alike is taken in.
#ifndef VEXO_TESTS_SUPPORT_TEST_STDERR_H
#define VEXO_TESTS_SUPPORT_TEST_STDERR_H

#include <cstdio>
#include <string>

namespace vexo_test {

// Captures nest. If a sanitizer ends the process meanwhile, what was held
// back is written out first, so its report is not lost.
class stderr_capture
{
public:
	// throws std::runtime_error when standard error cannot be redirected
	stderr_capture();
	~stderr_capture();

	stderr_capture(const stderr_capture &) = delete;
	stderr_capture &operator=(const stderr_capture &) = delete;

	// puts standard error back and gives what was written meanwhile
	std::string finish();

private:
	std::FILE *m_file = nullptr;
	int m_saved = -1;
	stderr_capture *m_outer = nullptr;
};

} // namespace vexo_test

#endif // VEXO_TESTS_SUPPORT_TEST_STDERR_H
