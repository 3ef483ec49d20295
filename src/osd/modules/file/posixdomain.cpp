// Unix-domain stream sockets behind "domain.name" paths.
#include "posixfile.h"

#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char DOMAIN_PREFIX[] = "domain.";
// sizeof counts the terminating null, so one is taken off to get 7.
constexpr std::size_t DOMAIN_PREFIX_LENGTH = sizeof(DOMAIN_PREFIX) - 1;

class posix_osd_domain final : public osd_file
{
public:
	posix_osd_domain(int fd, bool listening) noexcept : m_fd(fd), m_listening(listening) { }
	~posix_osd_domain() override { ::close(m_fd); }

	error read(void *buffer, u64, u32 length, u32 &actual) override
	{
		// Both members go by reference: on the first client, the shared reader replaces the
		// listening descriptor in m_fd with the accepted one and clears m_listening.
		return posix_socket_read(m_fd, m_listening, buffer, length, actual, nullptr);
	}

	error write(const void *buffer, u64, u32 length, u32 &actual) override
	{
		return posix_socket_write(m_fd, buffer, length, actual);
	}

	error truncate(u64) override { return error::INVALID_ACCESS; }
	error flush() override { return error::NONE; }

private:
	int m_fd;
	bool m_listening;
};

osd_file::error close_with_errno(int fd)
{
	// close may overwrite errno, so the reason for the failure is saved first.
	const int saved = errno;
	::close(fd);
	return errno_to_file_error(saved);
}

} // anonymous namespace


bool posix_check_domain_path(const std::string &path) noexcept
{
	// compare clamps the range to the string, so a path shorter than the prefix just fails to
	// match.
	return path.compare(0, DOMAIN_PREFIX_LENGTH, DOMAIN_PREFIX) == 0;
}


osd_file::error posix_open_domain(const std::string &path, u32 openflags, osd_file::ptr &file, u64 &filesize)
{
	sockaddr_un address;
	// Zeroing the address and copying at most one byte less than sun_path holds keeps the name
	// null-terminated.
	std::memset(&address, 0, sizeof(address));
	address.sun_family = AF_UNIX;
	std::strncpy(address.sun_path, path.c_str() + DOMAIN_PREFIX_LENGTH, sizeof(address.sun_path) - 1);

	const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
	if (fd < 0)
		return errno_to_file_error(errno);
	::fcntl(fd, F_SETFL, O_NONBLOCK);

	const sockaddr *const addr = reinterpret_cast<const sockaddr *>(&address);
	// The create flag picks the role: with it this end binds the name and waits for a client,
	// without it the call connects to an existing listener.
	const bool listen = (openflags & OPEN_FLAG_CREATE) != 0;
	if (listen)
	{
		if (::bind(fd, addr, sizeof(address)) < 0)
			return close_with_errno(fd);

		// owner only, and before anyone can connect
		if (::chmod(address.sun_path, 0600) < 0)
		{
			// bind has already created the name on disk, so it is removed again, and errno is kept
			// across both calls.
			const int saved = errno;
			::unlink(address.sun_path);
			::close(fd);
			return errno_to_file_error(saved);
		}

		if (::listen(fd, 1) < 0)
			return close_with_errno(fd);
	}
	else if (::connect(fd, addr, sizeof(address)) < 0)
	{
		::close(fd);
		return osd_file::error::ACCESS_DENIED;
	}

	osd_file::ptr result(new (std::nothrow) posix_osd_domain(fd, listen));
	if (!result)
	{
		::close(fd);
		return osd_file::error::OUT_OF_MEMORY;
	}
	// file and filesize are set only on success. A stream has no length, so the size is given as
	// 0.
	file = std::move(result);
	filesize = 0;
	return osd_file::error::NONE;
}
