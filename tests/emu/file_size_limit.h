// A write error on demand: while one of these lives, the process may not
// make any file longer than the given size, and a write past it fails.
#ifndef VEXO_TESTS_EMU_FILE_SIZE_LIMIT_H
#define VEXO_TESTS_EMU_FILE_SIZE_LIMIT_H

#include <sys/resource.h>

#include <csignal>

namespace emu_test {

class file_size_limit
{
public:
	explicit file_size_limit(rlim_t bytes)
	{
		getrlimit(RLIMIT_FSIZE, &m_saved);
		m_handler = std::signal(SIGXFSZ, SIG_IGN);
		rlimit limit = m_saved;
		limit.rlim_cur = bytes;
		setrlimit(RLIMIT_FSIZE, &limit);
	}
	~file_size_limit()
	{
		setrlimit(RLIMIT_FSIZE, &m_saved);
		std::signal(SIGXFSZ, m_handler);
	}
	file_size_limit(const file_size_limit &) = delete;
	file_size_limit &operator=(const file_size_limit &) = delete;

private:
	rlimit m_saved{};
	void (*m_handler)(int);
};

} // namespace emu_test

#endif // VEXO_TESTS_EMU_FILE_SIZE_LIMIT_H
