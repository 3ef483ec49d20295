// Pseudo-terminals behind "/dev/pts" paths and osd_file::openpty.
#include "posixfile.h"

#include <cerrno>
#include <new>

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr char PTTY_PREFIX[] = "/dev/pts";
constexpr std::size_t PTTY_PREFIX_LENGTH = sizeof(PTTY_PREFIX) - 1;

class posix_osd_ptty final : public osd_file
{
public:
	explicit posix_osd_ptty(int fd) noexcept : m_fd(fd) { }
	~posix_osd_ptty() override { ::close(m_fd); }

	error read(void *buffer, u64, u32 length, u32 &actual) override
	{
		const ssize_t result = ::read(m_fd, buffer, length);
		if (result < 0)
			return errno_to_file_error(errno);
		// A read may return fewer bytes than asked for. With nothing waiting, the non-blocking
		// master fails with EAGAIN, which errno_to_file_error turns into FAILURE.
		actual = u32(result);
		return error::NONE;
	}

	error write(const void *buffer, u64, u32 length, u32 &actual) override
	{
		const ssize_t result = ::write(m_fd, buffer, length);
		if (result < 0)
			return errno_to_file_error(errno);
		actual = u32(result);
		return error::NONE;
	}

	error truncate(u64) override { return error::INVALID_ACCESS; }
	error flush() override { return error::NONE; }

private:
	int m_fd;
};

} // anonymous namespace


bool posix_check_ptty_path(const std::string &path) noexcept
{
	return path.compare(0, PTTY_PREFIX_LENGTH, PTTY_PREFIX) == 0;
}


// Neither the flags nor a path matter here: each call makes a new pair, and name tells the caller
// which slave belongs to it.
osd_file::error posix_open_ptty(u32, osd_file::ptr &file, u64 &filesize, std::string &name)
{
	// Raw mode turns off echo, line editing and newline translation, so bytes pass through the
	// terminal unchanged.
	termios attributes{};
	::cfmakeraw(&attributes);

	// openpty would copy the name into a buffer of unknown size; ask for it apart
	int master = -1;
	int slave = -1;
	if (::openpty(&master, &slave, nullptr, &attributes, nullptr) < 0)
		return errno_to_file_error(errno);

	char slave_name[128];
	const int name_error = ::ptsname_r(master, slave_name, sizeof(slave_name));

	// the slave stays reachable by its path for another program
	::close(slave);
	// ptsname_r returns its error number, so the value is checked and mapped directly, and the
	// close of the slave before this can't disturb it.
	if (name_error != 0)
	{
		::close(master);
		return errno_to_file_error(name_error);
	}

	const int flags = ::fcntl(master, F_GETFL);
	if ((flags < 0) || (::fcntl(master, F_SETFL, flags | O_NONBLOCK) < 0))
	{
		const int saved = errno;
		::close(master);
		return errno_to_file_error(saved);
	}

	osd_file::ptr result(new (std::nothrow) posix_osd_ptty(master));
	if (!result)
	{
		::close(master);
		return osd_file::error::OUT_OF_MEMORY;
	}
	// Copying the name can throw; result already owns the master by then and closes it, with file
	// and filesize still untouched.
	name = slave_name;
	file = std::move(result);
	filesize = 0;
	return osd_file::error::NONE;
}
