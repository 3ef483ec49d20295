// A raw loopback TCP client for the HTTP server's tests: every wait has a
// deadline, and the bytes are the ones on the wire but for the Date lines of
// answers, which say when they were made: each is checked for its form,
// counted and taken out as it arrives.
#ifndef VEXO_TESTS_EMU_HTTP_TEST_SUPPORT_H
#define VEXO_TESTS_EMU_HTTP_TEST_SUPPORT_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

namespace http_test {

using clock = std::chrono::steady_clock;

// A port nobody listens on right now, from the kernel's own choice.
inline std::uint16_t free_port()
{
	int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
	socklen_t length = sizeof(address);
	::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
	::close(fd);
	return ntohs(address.sin_port);
}

inline clock::time_point after(double seconds)
{
	return clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
}

class client
{
public:
	explicit client(std::uint16_t port, std::uint32_t host = INADDR_LOOPBACK)
	{
		m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in address{};
		address.sin_family = AF_INET;
		address.sin_port = htons(port);
		address.sin_addr.s_addr = htonl(host);
		m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
		int const one = 1;
		::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
	}
	~client() { if (m_fd >= 0) ::close(m_fd); }
	client(const client &) = delete;
	client &operator=(const client &) = delete;

	bool connected() const { return m_connected; }
	int fd() const { return m_fd; }

	bool send(const std::string &bytes)
	{
		std::size_t sent = 0;
		while (sent < bytes.size())
		{
			ssize_t const n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
			if (n <= 0)
				return false;
			sent += std::size_t(n);
		}
		return true;
	}

	// Reads until at least count bytes are buffered, the peer closes or the
	// deadline passes; returns what is buffered then.
	std::string read(std::size_t count, double seconds = 10.0)
	{
		auto const deadline = after(seconds);
		while ((m_buffer.size() < count) && !m_eof && fill(deadline)) { }
		return m_buffer;
	}

	// Everything until the peer closes; false if it did not within the deadline.
	bool read_to_close(std::string &out, double seconds = 10.0)
	{
		auto const deadline = after(seconds);
		while (!m_eof && fill(deadline)) { }
		out = m_buffer;
		return m_eof;
	}

	// Reads until the text holds marker; returns it up to and including it.
	std::string read_until(const std::string &marker, double seconds = 10.0)
	{
		auto const deadline = after(seconds);
		std::size_t found;
		while (((found = m_buffer.find(marker)) == std::string::npos) && !m_eof && fill(deadline)) { }
		if (found == std::string::npos)
			return std::string();
		std::string const head = m_buffer.substr(0, found + marker.size());
		m_buffer.erase(0, found + marker.size());
		return head;
	}

	// Takes count bytes off the front of what was read.
	std::string take(std::size_t count, double seconds = 10.0)
	{
		read(count, seconds);
		std::string const part = m_buffer.substr(0, count);
		m_buffer.erase(0, part.size());
		return part;
	}

	bool eof() const { return m_eof; }
	// the Date lines taken out, and those of another form
	int dates() const { return m_dates; }
	int bad_dates() const { return m_bad_dates; }

private:
	bool fill(clock::time_point deadline)
	{
		auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
		if (left <= 0)
			return false;
		pollfd waiting{ m_fd, POLLIN, 0 };
		if (::poll(&waiting, 1, int(left)) <= 0)
			return false;
		char chunk[65536];
		ssize_t const n = ::recv(m_fd, chunk, sizeof(chunk), 0);
		if (n <= 0)
		{
			m_eof = true;
			return false;
		}
		m_buffer.append(chunk, std::size_t(n));
		take_dates();
		return true;
	}

	// "Sun, 06 Nov 1994 08:49:37 GMT"
	static bool imf_fixdate(const std::string &text)
	{
		static char const *const FORM = "Aaa, 00 Aaa 0000 00:00:00 GMT";
		if (text.size() != std::strlen(FORM) || (text.compare(text.size() - 4, 4, " GMT") != 0))
			return false;
		for (std::size_t i = 0; i + 4 < text.size(); ++i)
		{
			char const f = FORM[i], c = text[i];
			bool const fits = (f == '0') ? std::isdigit(static_cast<unsigned char>(c)) : (f == 'A' || f == 'a') ? std::isalpha(static_cast<unsigned char>(c)) : (c == f);
			if (!fits)
				return false;
		}
		return true;
	}

	void take_dates()
	{
		for (std::size_t from = 0; ; )
		{
			std::size_t const at = m_buffer.find("\r\nDate: ", from);
			if (at == std::string::npos)
				return;
			std::size_t const end = m_buffer.find("\r\n", at + 2);
			if (end == std::string::npos)
				return;
			++m_dates;
			if (!imf_fixdate(m_buffer.substr(at + 8, end - at - 8)))
				++m_bad_dates;
			m_buffer.erase(at + 2, end - at);
			from = at;
		}
	}

	int m_fd = -1;
	bool m_connected = false;
	bool m_eof = false;
	std::string m_buffer;
	int m_dates = 0;
	int m_bad_dates = 0;
};

// One request on a new connection, answered and closed.
inline std::string exchange(std::uint16_t port, const std::string &request, double seconds = 10.0)
{
	client c(port);
	c.send(request);
	std::string reply;
	c.read_to_close(reply, seconds);
	return reply;
}

} // namespace http_test

#endif // VEXO_TESTS_EMU_HTTP_TEST_SUPPORT_H
