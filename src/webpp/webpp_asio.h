// The servers' shared networking types; only the servers' units include it.
#ifndef VEXO_WEBPP_WEBPP_ASIO_H
#define VEXO_WEBPP_WEBPP_ASIO_H

#include "webpp.h"

#include <asio.hpp>

#include <array>
#include <optional>

namespace webpp {

struct context::impl
{
	asio::io_context io;
	// keeps run() going while no operation is pending
	asio::executor_work_guard<asio::io_context::executor_type> work{ io.get_executor() };
};

struct stream
{
	explicit stream(asio::io_context &io) : socket(io) { }

	std::size_t unread() const { return buffer.size() - start; }
	const char *next() const { return buffer.data() + start; }
	// drops the consumed bytes once they are the larger part of the buffer
	void consume(std::size_t count)
	{
		start += count;
		if (start == buffer.size())
		{
			buffer.clear();
			start = 0;
		}
		else if (start > 65536 && start * 2 > buffer.size())
		{
			buffer.erase(0, start);
			start = 0;
		}
	}
	void append(std::size_t count) { buffer.append(chunk.data(), count); }

	asio::ip::tcp::socket socket;
	std::string buffer;
	std::size_t start = 0;
	std::array<char, 16384> chunk;
	std::string output;
};

using timer_ptr = std::shared_ptr<asio::steady_timer>;

// A timer that shuts the stream down when it expires; null for 0 seconds.
timer_ptr timeout_timer(const std::shared_ptr<stream> &socket, std::int64_t seconds);

inline void cancel(const timer_ptr &timer)
{
	if (timer)
		timer->cancel();
}

// Closes both directions, ignoring errors.
void close_stream(stream &socket);

// Opens, binds and listens on the loopback address; throws naming the step.
void open_loopback(asio::ip::tcp::acceptor &acceptor, std::uint16_t port, bool reuse_address);

} // namespace webpp

#endif // VEXO_WEBPP_WEBPP_ASIO_H
