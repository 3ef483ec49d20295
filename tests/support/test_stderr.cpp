/*
 * Points the standard error descriptor at an unnamed temporary file and reads that file back when
 * the capture ends. Live captures form a stack through m_outer, with s_innermost on top, so they
 * have to finish in the reverse order of construction. The destructor and the sanitizer death
 * callback both restore through finish().
 */
#include "test_stderr.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define VEXO_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define VEXO_TEST_SANITIZED 1
#endif
#endif

#if defined(VEXO_TEST_SANITIZED)
#include <sanitizer/common_interface_defs.h>
#endif

namespace vexo_test {

namespace {

// the innermost capture; tests capture from the main thread only
stderr_capture *s_innermost = nullptr;

#if defined(VEXO_TEST_SANITIZED)
void release_all_on_death()
{
	// finish() moves s_innermost outwards, which ends the loop. An inner text is written into the
	// outer capture's file and comes out again with that one.
	while (s_innermost)
	{
		const std::string text = s_innermost->finish();
		if (!text.empty())
			(void)!::write(STDERR_FILENO, text.data(), text.size());
	}
}
#endif

} // anonymous namespace

stderr_capture::stderr_capture()
{
#if defined(VEXO_TEST_SANITIZED)
	static const bool registered = (__sanitizer_set_death_callback(&release_all_on_death), true);
	(void)registered;
#endif
	std::fflush(stderr);
	std::cerr.flush();
	m_file = std::tmpfile();
	m_saved = m_file ? ::dup(STDERR_FILENO) : -1;
	if ((m_saved < 0) || (::dup2(::fileno(m_file), STDERR_FILENO) < 0))
	{
		const int error = errno;
		if (m_saved >= 0)
			::close(m_saved);
		if (m_file)
			std::fclose(m_file);
		throw std::runtime_error(std::string("stderr_capture: cannot redirect standard error: ") + std::strerror(error));
	}
	m_outer = s_innermost;
	s_innermost = this;
}

stderr_capture::~stderr_capture()
{
	finish();
}

std::string stderr_capture::finish()
{
	// A null m_file marks a finished capture, so the destructor may follow an explicit finish().
	if (!m_file)
		return std::string();
	std::fflush(stderr);
	std::cerr.flush();
	::dup2(m_saved, STDERR_FILENO);
	::close(m_saved);
	m_saved = -1;
	s_innermost = m_outer;

	std::string text;
	std::rewind(m_file);
	char buffer[4096];
	for (std::size_t got; (got = std::fread(buffer, 1, sizeof(buffer), m_file)) > 0; )
		text.append(buffer, got);
	std::fclose(m_file);
	m_file = nullptr;
	return text;
}

} // namespace vexo_test
