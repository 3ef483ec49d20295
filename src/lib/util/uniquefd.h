// An open POSIX file descriptor with one owner, closed when the owner goes.
#ifndef VEXO_LIB_UTIL_UNIQUEFD_H
#define VEXO_LIB_UTIL_UNIQUEFD_H

#include <utility>

#include <unistd.h>

namespace util {

class unique_fd
{
public:
	unique_fd() noexcept = default;
	// takes over fd; a negative one (a failed open) holds nothing
	explicit unique_fd(int fd) noexcept : m_fd(fd < 0 ? -1 : fd) { }
	unique_fd(unique_fd &&that) noexcept : m_fd(that.release()) { }
	unique_fd &operator=(unique_fd &&that) noexcept { reset(that.release()); return *this; }
	~unique_fd() { reset(); }

	int get() const noexcept { return m_fd; }
	explicit operator bool() const noexcept { return m_fd >= 0; }

	// the caller owns the descriptor from here on
	int release() noexcept { return std::exchange(m_fd, -1); }
	void reset(int fd = -1) noexcept
	{
		int const old = std::exchange(m_fd, fd < 0 ? -1 : fd);
		if (old >= 0)
			::close(old);
	}

private:
	int m_fd = -1;
};

} // namespace util

#endif // VEXO_LIB_UTIL_UNIQUEFD_H
