// TCP sockets behind "socket.host:port" paths, and the reading and writing
// shared with Unix-domain sockets.
#include "posixfile.h"

#include "numtext.h"
#include "osdcore.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Off at the start. It guards no other data, so relaxed ordering is enough.
std::atomic<bool> s_listen_any = false;

constexpr char SOCKET_PREFIX[] = "socket.";
constexpr std::size_t SOCKET_PREFIX_LENGTH = sizeof(SOCKET_PREFIX) - 1;

class posix_osd_socket final : public osd_file
{
public:
	posix_osd_socket(int fd, bool listening) noexcept : m_fd(fd), m_listening(listening) { }
	~posix_osd_socket() override { ::close(m_fd); }

	error read(void *buffer, u64, u32 length, u32 &actual) override
	{
		// The reader may replace m_fd with the accepted client and clear m_listening, so the
		// destructor closes whichever descriptor is current.
		return posix_socket_read(m_fd, m_listening, buffer, length, actual, &report_peer);
	}

	error write(const void *buffer, u64, u32 length, u32 &actual) override
	{
		return posix_socket_write(m_fd, buffer, length, actual);
	}

	error truncate(u64) override { return error::INVALID_ACCESS; }
	error flush() override { return error::NONE; }

private:
	static void report_peer(int fd)
	{
		sockaddr_in peer;
		socklen_t length = sizeof(peer);
		std::memset(&peer, 0, sizeof(peer));
		// The client is already accepted when this runs, so a failure here costs just the log line
		// and not the connection.
		if ((::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) < 0) || (peer.sin_family != AF_INET))
			return;
		char text[INET_ADDRSTRLEN];
		if (!::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof(text)))
			return;
		osd_printf_verbose("Accepted socket connection from %s:%u\n", text, unsigned(ntohs(peer.sin_port)));
	}

	int m_fd;
	bool m_listening;
};

bool is_loopback(const in_addr &address) noexcept
{
	return (ntohl(address.s_addr) >> 24) == 127;
}

osd_file::error set_option(int fd, int level, int option)
{
	const int value = 1;
	if (::setsockopt(fd, level, option, &value, sizeof(value)) < 0)
		return errno_to_file_error(errno);
	return osd_file::error::NONE;
}

osd_file::error close_with_errno(int fd)
{
	// Saved before close, which may set errno itself.
	const int saved = errno;
	::close(fd);
	return errno_to_file_error(saved);
}

} // anonymous namespace


void osd_set_socket_listen_any(bool allow) noexcept
{
	s_listen_any.store(allow, std::memory_order_relaxed);
}

bool osd_get_socket_listen_any() noexcept
{
	return s_listen_any.load(std::memory_order_relaxed);
}


bool posix_check_socket_path(const std::string &path) noexcept
{
	// The colon is required as well, so a file called "socket.txt" is still opened as a plain
	// file.
	return (path.compare(0, SOCKET_PREFIX_LENGTH, SOCKET_PREFIX) == 0) && (path.find(':') != std::string::npos);
}


osd_file::error posix_open_socket(const std::string &path, u32 openflags, osd_file::ptr &file, u64 &filesize)
{
	// no host or no port number: nothing that could be resolved
	std::string_view const name = std::string_view(path).substr(SOCKET_PREFIX_LENGTH);
	std::string_view::size_type const colon = name.find(':');
	// For "socket.localhost:2000" name is "localhost:2000" and colon is 9, which leaves
	// "localhost" as the host and "2000" as the port.
	if ((colon == 0) || (colon == std::string_view::npos) || (colon > 255))
		return osd_file::error::NOT_FOUND;
	std::string const hostname(name.substr(0, colon));
	// read whole: 111214 would be port 45678, and "80x" port 80
	std::optional<int> const port = util::whole_number<int>(name.substr(colon + 1));
	if (!port || (*port < 1) || (*port > 65535))
	{
		osd_printf_warning("%s: the port is not a whole number from 1 to 65535\n", path);
		return osd_file::error::INVALID_ACCESS;
	}

	addrinfo hints;
	std::memset(&hints, 0, sizeof(hints));
	// Only IPv4 is asked for, which is what makes the cast to sockaddr_in below valid.
	hints.ai_family = AF_INET;
	hints.ai_socktype = SOCK_STREAM;
	addrinfo *found = nullptr;
	if ((::getaddrinfo(hostname.c_str(), nullptr, &hints, &found) != 0) || !found)
		return osd_file::error::NOT_FOUND;

	sockaddr_in address;
	std::memset(&address, 0, sizeof(address));
	address.sin_family = AF_INET;
	// The first address found is used, and it is copied out before freeaddrinfo releases the list.
	address.sin_addr = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
	address.sin_port = htons(u16(*port));
	::freeaddrinfo(found);

	const bool listen = (openflags & OPEN_FLAG_CREATE) != 0;
	if (listen && !is_loopback(address.sin_addr) && !osd_get_socket_listen_any())
	{
		char text[INET_ADDRSTRLEN] = "?";
		::inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text));
		osd_printf_warning("Refusing to listen on %s (%s): only loopback addresses are allowed\n", hostname, text);
		return osd_file::error::ACCESS_DENIED;
	}

	const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
	if (fd < 0)
		return errno_to_file_error(errno);

	// TCP_NODELAY sends small writes at once instead of gathering them, and SO_REUSEADDR lets a
	// listener bind again while old connections on the port are in TIME_WAIT. set_option leaves
	// errno as setsockopt set it, so close_with_errno can still map it.
	if ((set_option(fd, IPPROTO_TCP, TCP_NODELAY) != osd_file::error::NONE) || (set_option(fd, SOL_SOCKET, SO_REUSEADDR) != osd_file::error::NONE))
		return close_with_errno(fd);

	const sockaddr *const addr = reinterpret_cast<const sockaddr *>(&address);
	if (listen)
	{
		if ((::bind(fd, addr, sizeof(address)) < 0) || (::listen(fd, 1) < 0))
			return close_with_errno(fd);
	}
	else if (::connect(fd, addr, sizeof(address)) < 0)
	{
		::close(fd);
		// Whatever made connect fail, the caller sees ACCESS_DENIED.
		return osd_file::error::ACCESS_DENIED;
	}

	osd_file::ptr result(new (std::nothrow) posix_osd_socket(fd, listen));
	if (!result)
	{
		::close(fd);
		return osd_file::error::OUT_OF_MEMORY;
	}
	// The outputs are written only once nothing more can fail.
	file = std::move(result);
	filesize = 0;
	return osd_file::error::NONE;
}


osd_file::error posix_socket_read(int &fd, bool &listening, void *buffer, u32 length, u32 &actual, void (*on_accept)(int fd))
{
	// poll rather than select: descriptors above FD_SETSIZE work too
	pollfd pending;
	pending.fd = fd;
	pending.events = POLLIN;
	pending.revents = 0;
	// A timeout of 0 makes this a check and not a wait, so a caller can try again and again
	// without stalling.
	const int ready = ::poll(&pending, 1, 0);
	if (ready < 0)
	{
		const int saved = errno;
		char prefix[512];
		std::snprintf(prefix, sizeof(prefix), "%s : %s : %d ", "read", __FILE__, __LINE__);
		// snprintf may change errno, and perror prints the text for its current value.
		errno = saved;
		std::perror(prefix);
		return errno_to_file_error(saved);
	}
	if (pending.revents & POLLNVAL)
		return errno_to_file_error(EBADF);
	// A hang-up or error counts as ready, so that the accept or read below can report it; FAILURE
	// here means just that nothing has happened yet.
	if ((ready == 0) || !(pending.revents & (POLLIN | POLLHUP | POLLERR)))
		return osd_file::error::FAILURE;

	if (listening)
	{
		// The listener is closed only after accept succeeds, so a failed accept leaves it in place
		// for the next read.
		const int accepted = ::accept(fd, nullptr, nullptr);
		if (accepted < 0)
			return errno_to_file_error(errno);
		::close(fd);
		// fd and listening are the caller's own members, so from here on its reads and writes go
		// to the client. With the listener closed, one object serves one client in its lifetime.
		fd = accepted;
		listening = false;
		if (on_accept)
			on_accept(accepted);
		// No data has been read yet: success with 0 bytes here means a client came, and its first
		// bytes come with a later call.
		actual = 0;
		return osd_file::error::NONE;
	}

	// after the accept, a peer that has closed (or reset) its end reads as
	// the end of the stream: no bytes and no error, like a plain file at its
	// end, where nothing waiting is a failure
	const ssize_t result = ::read(fd, buffer, length);
	// A reset peer is treated like one that closed normally, so the caller has one end-of-stream
	// case to handle: NONE with actual 0.
	if ((result < 0) && ((errno == ECONNRESET) || (errno == EPIPE)))
	{
		actual = 0;
		return osd_file::error::NONE;
	}
	if (result < 0)
		return errno_to_file_error(errno);
	actual = u32(result);
	return osd_file::error::NONE;
}


osd_file::error posix_socket_write(int fd, const void *buffer, u32 length, u32 &actual)
{
	// a peer that has gone away gives EPIPE here instead of killing the process
	const ssize_t result = ::send(fd, buffer, length, MSG_NOSIGNAL);
	if (result < 0)
		return errno_to_file_error(errno);
	// send may take only part of the data, so the caller has to compare actual with length and
	// send the rest itself. On an error actual is left unset.
	actual = u32(result);
	return osd_file::error::NONE;
}
