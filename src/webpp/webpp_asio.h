// What both servers build on the networking library: the connection's read
// buffer, timers that end a stalled connection and the loopback listener.
// Only the servers' units and their owner's unit include it.
#ifndef VEXO_WEBPP_WEBPP_ASIO_H
#define VEXO_WEBPP_WEBPP_ASIO_H

#ifndef ASIO_STANDALONE
#define ASIO_STANDALONE
#endif
#ifndef ASIO_NO_DEPRECATED
#define ASIO_NO_DEPRECATED
#endif

#include "webpp.h"

#include <asio.hpp>

#include <array>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>

#include <unistd.h>

namespace webpp {

// A connection of the HTTP server. Its descriptor joins the event loop
// only before the first wait: an answer that leaves at once and closes the
// connection never registers it at all.
class http_socket : public asio::ip::tcp::socket
{
public:
	explicit http_socket(asio::io_context &context) : asio::ip::tcp::socket(context) { }
	~http_socket()
	{
		if (m_bare >= 0)
			::close(m_bare);
		if (m_count)
			--*m_count;
	}
	http_socket(const http_socket &) = delete;
	http_socket &operator=(const http_socket &) = delete;

	// takes an accepted descriptor, not yet in the event loop, counted in
	// count (which outlives it) while the socket lives
	void adopt(int fd, std::shared_ptr<std::atomic<std::size_t>> count = nullptr)
	{
		m_bare = fd;
		m_count = std::move(count);
		if (m_count)
			++*m_count;
	}
	int descriptor() { return (m_bare >= 0) ? m_bare : native_handle(); }
	// puts the descriptor in the event loop; one that cannot join is closed,
	// and what waits on it then fails
	void attach()
	{
		if (m_bare < 0)
			return;
		int const fd = m_bare;
		m_bare = -1;
		asio::error_code error;
		assign(asio::ip::tcp::v4(), fd, error);
		if (error)
			::close(fd);
	}
	// closes the connection, errors ignored
	void close_now()
	{
		if (m_bare >= 0)
		{
			::close(m_bare);
			m_bare = -1;
			return;
		}
		asio::error_code ignored;
		close(ignored);
	}

private:
	int m_bare = -1;
	std::shared_ptr<std::atomic<std::size_t>> m_count;
};

using connection_count = std::atomic<std::size_t>;

// The streams the servers are instantiated for.
using HTTP = http_socket;
using WS = asio::ip::tcp::socket;

// The bytes read from one connection and not yet taken: what is left past
// one request starts the next one, or the first frame after an upgrade.
struct byte_buffer
{
	// the chunk is written before it is read: a new buffer leaves it as it is
	byte_buffer() { }

	std::size_t unread() const { return data.size() - start; }
	const char *next() const { return data.data() + start; }
	// drops the consumed bytes once they are the larger part of the buffer
	void consume(std::size_t count)
	{
		start += count;
		if (start == data.size())
		{
			// a body's worth of room is not kept for the connection's life
			if (data.capacity() > 65536)
				std::string().swap(data);
			else
				data.clear();
			start = 0;
		}
		else if (start > 65536 && start * 2 > data.size())
		{
			data.erase(0, start);
			start = 0;
		}
	}
	void append(std::size_t count) { data.append(chunk.data(), count); }

	std::string data;
	std::size_t start = 0;
	std::array<char, 16384> chunk;
	// the peer as the accept reported it, for every request of the connection
	std::string peer_address;
	std::uint16_t peer_port = 0;
};

using timer_ptr = std::shared_ptr<asio::steady_timer>;

inline void cancel(const timer_ptr &timer)
{
	if (timer)
		timer->cancel();
}

// A limit on the time without progress: the operation it guards touches it
// whenever bytes move, and it acts only once a whole span has passed
// without. Touching costs a clock read; the timer wakes once per span.
class progress_deadline : public std::enable_shared_from_this<progress_deadline>
{
public:
	progress_deadline(const asio::any_io_executor &executor, std::chrono::seconds span, std::function<void ()> on_expiry)
		: m_timer(executor), m_span(span), m_on_expiry(std::move(on_expiry)) { }

	void start() { touch(); wait(m_last + m_span); }
	void touch() { m_last = std::chrono::steady_clock::now(); }
	void cancel() { m_cancelled = true; m_timer.cancel(); m_on_expiry = nullptr; }

private:
	void wait(std::chrono::steady_clock::time_point at)
	{
		m_timer.expires_at(at);
		m_timer.async_wait([self = shared_from_this()] (const asio::error_code &error)
				{
					if (error || self->m_cancelled)
						return;
					auto const due = self->m_last + self->m_span;
					if (std::chrono::steady_clock::now() < due)
						return self->wait(due);
					auto expired = std::move(self->m_on_expiry);
					self->m_cancelled = true;
					if (expired)
						expired();
				});
	}

	asio::steady_timer m_timer;
	std::chrono::seconds const m_span;
	std::function<void ()> m_on_expiry;
	std::chrono::steady_clock::time_point m_last;
	bool m_cancelled = false;
};

using deadline_ptr = std::shared_ptr<progress_deadline>;

inline void cancel(const deadline_ptr &deadline)
{
	if (deadline)
		deadline->cancel();
}

inline void touch(const deadline_ptr &deadline)
{
	if (deadline)
		deadline->touch();
}

// Closes both directions, ignoring errors.
void close_socket(asio::ip::tcp::socket &socket);

// A timer that closes the socket when it expires; null for 0 seconds.
timer_ptr close_on_expiry(const std::shared_ptr<asio::ip::tcp::socket> &socket, std::int64_t seconds);

// A started deadline that closes the socket after seconds without progress;
// null for 0 seconds.
deadline_ptr close_when_stalled(const std::shared_ptr<asio::ip::tcp::socket> &socket, std::int64_t seconds);

// Makes the context when there is none (restarting a stopped one) and the
// acceptor, then opens, binds and listens on the loopback address; throws
// naming the step.
void open_loopback(std::shared_ptr<asio::io_context> &io_context, std::unique_ptr<asio::ip::tcp::acceptor> &acceptor,
		std::uint16_t port, bool reuse_address);

// Closes the listener, if there is one; errors are ignored.
void close_listener(const std::unique_ptr<asio::ip::tcp::acceptor> &acceptor);

// Ends the sending side and reads what the client still sends until it
// closes too (or a few seconds pass), so that unread input does not reset
// the connection before the client has read the answer.
void drain_and_close(std::shared_ptr<asio::ip::tcp::socket> socket, std::shared_ptr<byte_buffer> buffer);

// Accept failures that pass once descriptors or memory are freed: the
// pending connections stay queued, and the listener is tried again after
// ACCEPT_RETRY rather than at once, which would spin on the same failure.
inline bool accept_must_wait(int error)
{
	return (error == EMFILE) || (error == ENFILE) || (error == ENOBUFS) || (error == ENOMEM);
}
constexpr std::chrono::milliseconds ACCEPT_RETRY{ 100 };

} // namespace webpp

#endif // VEXO_WEBPP_WEBPP_ASIO_H
