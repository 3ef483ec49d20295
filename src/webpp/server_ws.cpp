// The WebSocket server: the opening handshake, the endpoint a path selects,
// the frame reader and the per-connection write queue.
#include "server_ws.h"

#include "hashing.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include <arpa/inet.h>

namespace webpp {

//**************************************************************************
//  FRAMES
//**************************************************************************

frame_head::result parse_frame_head(const std::uint8_t *data, std::size_t available, frame_head &head)
{
	// head.needed counts from the frame's first byte and grows as more becomes known: 2, then the
	// length bytes, then the whole frame. Only on COMPLETE is it the size to consume.
	head.needed = 2;
	if (available < 2)
		return frame_head::INCOMPLETE;
	std::uint8_t const b0 = data[0], b1 = data[1];
	head.first_byte = b0;
	// The mask bit is the top bit of the second byte. A client must mask each frame it sends, so
	// an unmasked one is refused before its opcode is looked at.
	if (!(b1 & 0x80))
	{
		head.reason = "message from client not masked";
		return frame_head::UNMASKED;
	}
	unsigned const opcode = b0 & 0x0f;
	bool const control = opcode >= 8;
	// These three bits belong to extensions. The handshake answer agrees to none, so a client has
	// no reason to set them.
	if (b0 & 0x70)
	{
		head.reason = "reserved bits set";
		return frame_head::PROTOCOL_ERROR;
	}
	// Opcodes 0 to 2 carry messages and 8 to 10 are close, ping and pong. What is left, 3 to 7 and
	// 11 to 15, has no meaning here.
	if ((opcode > 2 && opcode < 8) || opcode > 10)
	{
		head.reason = "unknown opcode";
		return frame_head::PROTOCOL_ERROR;
	}
	if (control && !(b0 & 0x80))
	{
		head.reason = "fragmented control frame";
		return frame_head::PROTOCOL_ERROR;
	}
	unsigned const code = b1 & 0x7f;
	// For a control frame 126 and 127 are errors and not length markers, so this test has to come
	// before the extended length is read.
	if (control && code > 125)
	{
		head.reason = "control frame too long";
		return frame_head::PROTOCOL_ERROR;
	}
	// A code up to 125 is the length itself, 126 puts it in the next 2 bytes and 127 in the next
	// 8. The 4 key bytes follow, so a code of 126 gives a header of 2 + 2 + 4 = 8 bytes.
	std::size_t const extended = (code == 126) ? 2 : (code == 127) ? 8 : 0;
	head.header_size = 2 + extended + 4;
	// Only the length bytes are waited for here, not the key, so an oversized frame can be refused
	// as soon as its length is in.
	if (available < 2 + extended)
	{
		head.needed = 2 + extended;
		return frame_head::INCOMPLETE;
	}
	std::uint64_t length = code;
	if (extended)
	{
		// The length is sent high byte first: the bytes 0x01 0x2c give (1 << 8) | 0x2c = 300.
		length = 0;
		for (std::size_t i = 0; i < extended; ++i)
			length = (length << 8) | data[2 + i];
	}
	head.length = length;
	// Tested before the size limit, which would otherwise catch this length too and end the
	// connection with 1009 instead of 1002.
	if (length >> 63)
	{
		head.reason = "length with its top bit set";
		return frame_head::PROTOCOL_ERROR;
	}
	// Refusing here keeps the sum below small and stops the reader from buffering a payload it
	// would never take.
	if (length > MAX_FRAME_BYTES)
	{
		head.reason = "message too big";
		return frame_head::TOO_BIG;
	}
	head.needed = head.header_size + std::size_t(length);
	// An INCOMPLETE result leaves head.mask unset. The key is read only past this point, where its
	// 4 bytes are sure to be there.
	if (available < head.needed)
		return frame_head::INCOMPLETE;
	const std::uint8_t *const key = data + 2 + extended;
	head.mask = std::uint32_t(key[0]) | (std::uint32_t(key[1]) << 8) | (std::uint32_t(key[2]) << 16) | (std::uint32_t(key[3]) << 24);
	return frame_head::COMPLETE;
}

// Writes the header of a frame from the server, which carries no mask, and returns its size: 2, 4
// or 10 bytes. The caller provides room for 10. A payload of 300 bytes gives first_byte, 126,
// 0x01, 0x2c and a return of 4.
std::size_t build_frame_header(std::uint8_t first_byte, std::uint64_t n, std::uint8_t *out)
{
	out[0] = first_byte;
	if (n <= 125)
	{
		out[1] = std::uint8_t(n);
		return 2;
	}
	std::size_t const extended = (n <= 65535) ? 2 : 8;
	out[1] = (extended == 2) ? 126 : 127;
	// The shift starts at the highest byte: with two length bytes it is 8 and then 0.
	for (std::size_t i = 0; i < extended; ++i)
		out[2 + i] = std::uint8_t(n >> (8 * (extended - 1 - i)));
	return 2 + extended;
}

// Works in place, and running it twice with the same key restores the data, as it is a plain XOR.
// The low byte of mask is the first key byte.
void unmask(std::uint8_t *data, std::size_t length, std::uint32_t mask)
{
	// the key repeats every 4 bytes, so 8 bytes take it twice
	std::uint64_t const wide = (std::uint64_t(mask) << 32) | mask;
	std::size_t i = 0;
	for ( ; i + 8 <= length; i += 8)
	{
		// The copy through memcpy lets data start at any address; reading it through a 64-bit
		// pointer would need alignment.
		std::uint64_t word;
		std::memcpy(&word, data + i, 8);
		word ^= wide;
		std::memcpy(data + i, &word, 8);
	}
	// At most 7 bytes are left. i is a multiple of 8 here, so i & 3 starts again at the first key
	// byte.
	for ( ; i < length; ++i)
		data[i] ^= std::uint8_t(mask >> (8 * (i & 3)));
}

namespace {

const std::string base64_chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // anonymous namespace

// Proves to the client that its own key was read: SHA-1 over the key text followed by the
// protocol's fixed GUID, in base64. The 20 digest bytes make six full groups and one of two bytes,
// so the result has 28 characters and ends in one '='.
std::string websocket_accept(const std::string &key)
{
	util::sha1_creator sha1;
	sha1.append(key.data(), key.size());
	sha1.append(websocket_guid, std::strlen(websocket_guid));
	util::sha1_t const digest = sha1.finish();
	std::string out;
	for (std::size_t i = 0; i < sizeof(digest.m_raw); i += 3)
	{
		std::size_t const left = sizeof(digest.m_raw) - i;
		// Three bytes form 24 bits, which are cut into four 6-bit indexes. Bytes missing from the
		// last group count as zero, and '=' stands where an index would hold nothing but them.
		std::uint32_t const group = (std::uint32_t(digest.m_raw[i]) << 16)
				| ((left > 1) ? std::uint32_t(digest.m_raw[i + 1]) << 8 : 0)
				| ((left > 2) ? std::uint32_t(digest.m_raw[i + 2]) : 0);
		out += base64_chars[(group >> 18) & 63];
		out += base64_chars[(group >> 12) & 63];
		out += (left > 1) ? base64_chars[(group >> 6) & 63] : '=';
		out += (left > 2) ? base64_chars[group & 63] : '=';
	}
	return out;
}

// Checks text that arrives in pieces. Between calls m_need keeps how many bytes the current
// character still lacks, and m_low and m_high the range for the next one. With 0xe2 0x82 in one
// piece and 0xac in the next, m_need goes 2, 1, 0. After a false the state is of no use until
// reset.
bool utf8_check::feed(const std::uint8_t *data, std::size_t length)
{
	std::size_t i = 0;
	while (i < length)
	{
		// The fast path is open only between characters. Inside one, an ASCII byte is an error,
		// and skipping ahead would miss it.
		if (!m_need)
		{
			// text is mostly ASCII: eight bytes at a time
			for ( ; i + 8 <= length; i += 8)
			{
				std::uint64_t word;
				std::memcpy(&word, data + i, 8);
				// A set top bit means a byte outside ASCII somewhere in these eight. The loop
				// below then takes bytes singly until it gets past that character.
				if (word & 0x8080808080808080U)
					break;
			}
			if (i == length)
				break;
		}
		std::uint8_t const b = data[i++];
		if (m_need)
		{
			// The range is narrowed by some lead bytes: 0xe0 sets m_low to 0xa0, so 0xe0 0x9f is
			// refused as an overlong form.
			if ((b < m_low) || (b > m_high))
				return false;
			// Only the second byte of a character has a special range; the bytes after it take the
			// general one.
			m_low = 0x80;
			m_high = 0xbf;
			--m_need;
			continue;
		}
		if (b < 0x80)
			continue;
		// the second byte's range rules out overlong forms, surrogates and
		// code points past U+10FFFF
		if ((b >= 0xc2) && (b <= 0xdf))
			m_need = 1;
		else if (b == 0xe0)
			m_need = 2, m_low = 0xa0;
		else if (b == 0xed)
			m_need = 2, m_high = 0x9f;
		else if ((b >= 0xe1) && (b <= 0xef))
			m_need = 2;
		else if (b == 0xf0)
			m_need = 3, m_low = 0x90;
		else if ((b >= 0xf1) && (b <= 0xf3))
			m_need = 3;
		else if (b == 0xf4)
			m_need = 3, m_high = 0x8f;
		else
			return false;
	}
	// True means no error so far. Text that stops in the middle of a character also gets here, and
	// complete() tells the two apart.
	return true;
}

namespace {

// The result is a view into the caller's text, so it lasts only as long as that text does.
std::string_view trimmed(std::string_view text)
{
	while (!text.empty() && ((text.front() == ' ') || (text.front() == '\t')))
		text.remove_prefix(1);
	while (!text.empty() && ((text.back() == ' ') || (text.back() == '\t') || (text.back() == '\r')))
		text.remove_suffix(1);
	return text;
}

// base64 of exactly 16 bytes: 22 characters, the last carrying two bits, and "=="
bool sixteen_byte_key(std::string_view key)
{
	if ((key.size() != 24) || (key.substr(22) != "=="))
		return false;
	for (std::size_t i = 0; i < 22; ++i)
		if (base64_chars.find(key[i]) == std::string::npos)
			return false;
	// 22 characters hold 132 bits and 16 bytes need 128, so the low four bits of the last index
	// must be zero. That leaves A, Q, g and w, the indexes 0, 16, 32 and 48. The loop above has
	// made sure that find succeeds.
	return (base64_chars.find(key[21]) & 0x0f) == 0;
}

} // anonymous namespace

// Takes the part between "://" and the first '/', '?' or '#', for example "localhost:8080", and
// leaves the judgement to loopback_host. An origin without a scheme, such as "null", is refused,
// and so is one with a user part before '@'.
bool loopback_origin(std::string_view origin)
{
	origin = trimmed(origin);
	std::size_t const scheme = origin.find("://");
	if (scheme == std::string_view::npos)
		return false;
	std::string_view host = origin.substr(scheme + 3);
	host = host.substr(0, host.find_first_of("/?#"));
	return (host.find('@') == std::string_view::npos) && loopback_host(host);
}

// Returns 0 when the handshake may go on, or else the HTTP status for refuse. The malformed cases
// come first, so 426 and 403 are given only to a request that is otherwise a proper opening.
int handshake_refusal(const Connection &connection)
{
	if ((connection.method != "GET") || (connection.http_version != "1.1"))
		return 400;
	const std::string *const upgrade = find_header(connection.headers, "Upgrade");
	if (!upgrade || !has_token(*upgrade, "websocket"))
		return 400;
	// Connection may be sent more than once and may list several tokens, as in "keep-alive,
	// Upgrade", so every such header is searched.
	auto const connections = connection.headers.equal_range("Connection");
	if (std::none_of(connections.first, connections.second, [] (const auto &header) { return has_token(header.second, "upgrade"); }))
		return 400;
	const std::string *const key = find_header(connection.headers, "Sec-WebSocket-Key");
	if (!key || !sixteen_byte_key(trimmed(*key)))
		return 400;
	const std::string *const version = find_header(connection.headers, "Sec-WebSocket-Version");
	if (!version)
		return 400;
	if (trimmed(*version) != "13")
		return 426;
	// Browsers name the page's origin here, so a page from another host cannot open a socket to
	// this server. A request without the header is let through, since other programs need not send
	// one.
	const std::string *const origin = find_header(connection.headers, "Origin");
	if (origin && !loopback_origin(*origin))
		return 403;
	return 0;
}


//**************************************************************************
//  CONNECTIONS
//**************************************************************************

template <class socket_type>
void SocketServerBase<socket_type>::Connection::send_from_queue(std::shared_ptr<Connection> connection)
{
	// Runs on the strand with a non-empty queue. The frame stays at the front until its write
	// ends, because the buffers below point into its two streams. That also keeps writes to one at
	// a time, as send starts one only when its frame is alone in the queue.
	QueuedFrame &frame = connection->write_queue.front();
	std::string_view const header = frame.header->data(), payload = frame.payload->data();
	std::array<asio::const_buffer, 2> const buffers{
			asio::buffer(header.data(), header.size()), asio::buffer(payload.data(), payload.size()) };
	asio::async_write(*connection->socket, buffers, asio::bind_executor(connection->strand,
			[connection] (const asio::error_code &error, std::size_t)
			{
				QueuedFrame &done = connection->write_queue.front();
				// The callback runs while its frame is still queued. After an error only this
				// frame's callback is run; those behind it are dropped without theirs.
				if (done.on_written)
					done.on_written(error);
				if (error)
				{
					// Each dropped frame gives back what send counted for it. Otherwise the totals
					// that hold up reading and shed queues would stay too high.
					for (const QueuedFrame &frame : connection->write_queue)
						connection->remove_queued(cost(frame));
					connection->write_queue.clear();
					// a peer that cannot be written to is gone: the read
					// that follows ends the connection, and a later frame
					// fails at once instead of waiting on a dead socket
					close_socket(*connection->socket);
					return drained(connection);
				}
				// The cost is taken before the pop, since done refers to the front element.
				connection->remove_queued(cost(done));
				connection->write_queue.pop_front();
				if (!connection->write_queue.empty())
					send_from_queue(connection);
				drained(connection);
			}));
}

// Runs on the strand whenever the queue may have shrunk. It ends the drain wait once the queue is
// back in bounds, and lets a held read go on.
template <class socket_type>
void SocketServerBase<socket_type>::Connection::drained(const std::shared_ptr<Connection> &connection)
{
	if (connection->draining && !must_drain(*connection))
	{
		connection->draining = false;
		connection->drain_timer->cancel();
	}
	if (connection->must_wait())
		return;
	if (!connection->held_read)
		return;
	// Taken out and cleared first, so that one hold leads to one resumed read. A moved-from
	// function is not sure to be empty, hence the explicit nullptr.
	auto resume = std::move(connection->held_read);
	connection->held_read = nullptr;
	asio::post(connection->socket->get_executor(), [connection, resume = std::move(resume)] () { resume(connection); });
}

// A queue past its bound must come back under it within the drain timeout,
// and an ended connection's must empty; otherwise the connection is cut,
// which fails the pending write and read and so ends it as an error.
template <class socket_type>
void SocketServerBase<socket_type>::Connection::watch_drain(const std::shared_ptr<Connection> &connection)
{
	// A wait already running is left alone: the time counts from when the queue first went over,
	// and further frames do not extend it. A drain_timeout of 0 turns the watch off.
	if (connection->draining || !connection->drain_timeout || !must_drain(*connection))
		return;
	if (!connection->drain_timer)
		connection->drain_timer = std::make_unique<asio::steady_timer>(connection->socket->get_executor());
	connection->draining = true;
	connection->drain_timer->expires_after(std::chrono::seconds(connection->drain_timeout));
	connection->drain_timer->async_wait(asio::bind_executor(connection->strand, [connection] (const asio::error_code &error)
			{
				// The timer may have fired just before drained cancelled it, and then error is
				// clear. The draining flag, changed on this same strand, tells that the queue made
				// it in time.
				if (error || !connection->draining)
					return;
				connection->draining = false;
				close_socket(*connection->socket);
			}));
}

template <class socket_type>
timer_ptr SocketServerBase<socket_type>::get_timeout_timer(const std::shared_ptr<Connection> &connection, std::size_t seconds)
{
	return close_on_expiry(connection->socket, std::int64_t(seconds));
}

template <class socket_type>
void SocketServerBase<socket_type>::read_handshake(std::shared_ptr<Connection> connection)
{
	// A client that has already gone makes this fail. The peer fields then stay as they were, and
	// the read that follows reports the loss.
	asio::error_code error;
	auto const peer = connection->socket->remote_endpoint(error);
	if (!error)
	{
		connection->peer_address = peer.address().to_string();
		connection->peer_port = peer.port();
	}
	auto read_buffer = std::make_shared<byte_buffer>();
	// One timer covers the whole head. It is handed from read to read and not restarted, so a
	// client that sends a byte at a time still has to finish within request_timeout.
	timer_ptr timer = get_timeout_timer(connection, settings.request_timeout);
	read_head(std::move(connection), std::move(read_buffer), std::move(timer), 0);
}

// Looks for the end of the head in what is buffered and, if it is not there, reads more and calls
// itself again. scanned is how much earlier rounds have searched already.
template <class socket_type>
void SocketServerBase<socket_type>::read_head(std::shared_ptr<Connection> connection, std::shared_ptr<byte_buffer> read_buffer, timer_ptr timer, std::size_t scanned)
{
	byte_buffer &buffer = *read_buffer;
	std::string_view const unread(buffer.next(), buffer.unread());
	// The blank line that ends the head may be split between two reads, so the search steps back
	// two bytes: after 100 scanned bytes it starts at 98.
	std::size_t const end = head_size(unread, (scanned > 2) ? scanned - 2 : 0);
	if ((end != std::string_view::npos) && (end <= MAX_HEAD_BYTES))
	{
		cancel(timer);
		int refusal = parse_handshake(*connection, unread.substr(0, end));
		// Consumed only after parsing, as unread points into the buffer. What follows the head
		// stays there for read_message, since frames may arrive along with it.
		buffer.consume(end);
		if (connection->path.size() > MAX_TARGET_BYTES)
			refusal = 414;
		if (refusal)
			return refuse(std::move(connection), std::move(read_buffer), refusal);
		return write_handshake(std::move(connection), std::move(read_buffer));
	}
	// Either the head ended past the limit or the limit was passed without an end in sight; both
	// get 431.
	if ((end != std::string_view::npos) || (unread.size() > MAX_HEAD_BYTES))
	{
		cancel(timer);
		return refuse(std::move(connection), std::move(read_buffer), 431);
	}
	// Both references are taken before the lambda moves the pointers away. The objects live on in
	// the handler, so the references stay good for the call.
	socket_type &s = *connection->socket;
	s.async_read_some(asio::buffer(buffer.chunk),
			[this, connection = std::move(connection), read_buffer = std::move(read_buffer), timer = std::move(timer), scanned = unread.size()]
			(const asio::error_code &error, std::size_t count) mutable
			{
				// Covers the timer closing the socket too. No endpoint has been chosen yet, so
				// nobody is told and the connection is simply released.
				if (error)
					return cancel(timer);
				read_buffer->append(count);
				read_head(std::move(connection), std::move(read_buffer), std::move(timer), scanned);
			});
}

template <class socket_type>
int SocketServerBase<socket_type>::parse_handshake(Connection &connection, std::string_view head)
{
	Request request;
	int refusal = 0;
	std::uint64_t length = 0;
	// The fields are moved over even when the request is refused, because read_head still checks
	// the path's length and then prefers 414.
	if (parse_request(head, request, &refusal))
		refusal = request_refusal(request, length);
	connection.method = std::move(request.method);
	connection.path = std::move(request.path);
	connection.http_version = std::move(request.http_version);
	connection.headers = std::move(request.headers);
	return refusal;
}

template <class socket_type>
bool SocketServerBase<socket_type>::generate_handshake(Connection &connection, std::string &out)
{
	const std::string *const key = find_header(connection.headers, "Sec-WebSocket-Key");
	// When called from write_handshake the key has already passed handshake_refusal, so this
	// guards other callers.
	if (!key)
		return false;
	out = "HTTP/1.1 101 Web Socket Protocol Handshake\r\n"
			"Upgrade: websocket\r\n"
			"Connection: Upgrade\r\n"
			"Sec-WebSocket-Accept: " + websocket_accept(*key) + "\r\n"
			"\r\n";
	return true;
}

template <class socket_type>
void SocketServerBase<socket_type>::write_handshake(std::shared_ptr<Connection> connection, std::shared_ptr<byte_buffer> read_buffer)
{
	// A caller with nothing read past the head may pass no buffer.
	if (!read_buffer)
		read_buffer = std::make_shared<byte_buffer>();
	if (int const refusal = handshake_refusal(*connection))
		return refuse(std::move(connection), std::move(read_buffer), refusal);
	connection->drain_timeout = settings.drain_timeout;
	// A budget or registry set beforehand is kept; otherwise the connection shares the server's,
	// so that the limits count over all of them together.
	if (!connection->budget)
		connection->budget = frames;
	if (!connection->registry)
	{
		connection->registry = queues;
		std::lock_guard<std::mutex> guard(queues->mutex);
		// The registry holds a weak handle under the connection's address, so being listed does
		// not keep a connection alive.
		queues->connections.emplace(connection.get(), connection);
	}
	std::unique_lock<std::mutex> lock(endpoint_mutex);
	std::string path;
	bool const decoded = route_path(connection->path, path);
	std::smatch match;
	// The first pattern in map order that matches the whole path wins. A path that cannot be
	// decoded matches none and ends in the 404 below.
	for (auto &entry : endpoints)
	{
		if (!decoded || !std::regex_match(path, match, entry.first.regex))
			continue;
		auto answer = std::make_shared<std::string>();
		if (!generate_handshake(*connection, *answer))
		{
			lock.unlock();
			return refuse(std::move(connection), std::move(read_buffer), 400);
		}
		// Capture 0 is the whole path and the pattern's groups start at 1. They are copied because
		// match points into the local path.
		for (const auto &group : match)
			connection->path_captures.push_back(group.str());
		// The connection's handlers keep this reference until it ends, so an endpoint must not be
		// removed while it has connections.
		Endpoint &endpoint = entry.second;
		asio::async_write(*connection->socket, asio::buffer(*answer),
				[this, connection, answer, read_buffer = std::move(read_buffer), &endpoint] (const asio::error_code &error, std::size_t) mutable
				{
					if (error)
						return connection_error(connection, endpoint, error);
					if (settings.idle_timeout)
					{
						connection->idle_timer = std::make_unique<asio::steady_timer>(connection->socket->get_executor());
						connection->idle_timer->expires_after(std::chrono::seconds(settings.idle_timeout));
						timer_idle_expired_function(connection);
					}
					{
						// Listed before on_open runs, so a handler that goes through the
						// endpoint's connections finds the new one. Reading starts after on_open
						// returns, so no message comes ahead of it.
						std::lock_guard<std::mutex> guard(endpoint.connections_mutex);
						endpoint.connections.insert(connection);
					}
					if (endpoint.on_open)
						endpoint.on_open(connection);
					read_message(std::move(connection), std::move(read_buffer), endpoint);
				});
		return;
	}
	lock.unlock();
	refuse(std::move(connection), std::move(read_buffer), 404);
}

// The answer to an opening request that is refused; the connection ends.
template <class socket_type>
void SocketServerBase<socket_type>::refuse(std::shared_ptr<Connection> connection, std::shared_ptr<byte_buffer> read_buffer, int status)
{
	// an answer to an HTTP/1.1 request, as a client of the protocol reads it
	auto answer = std::make_shared<std::string>(status_line(status, true));
	*answer += "\r\n";
	*answer += date_header();
	*answer += "Connection: close\r\n";
	if (status == 426)
		*answer += "Sec-WebSocket-Version: 13\r\n";
	*answer += "Content-Length: 0\r\n\r\n";
	std::shared_ptr<socket_type> socket = connection->socket;
	asio::async_write(*socket, asio::buffer(*answer), [socket, answer, read_buffer = std::move(read_buffer)] (const asio::error_code &error, std::size_t) mutable
			{
				if (error)
					return close_socket(*socket);
				// Closing with input still unread can make TCP reset the connection, and the
				// client may then lose the answer. The rest is therefore drained first.
				drain_and_close(std::move(socket), std::move(read_buffer));
			});
}

// Takes every whole frame already buffered, then reads for the next one.
template <class socket_type>
void SocketServerBase<socket_type>::read_message(std::shared_ptr<Connection> connection, std::shared_ptr<byte_buffer> read_buffer, Endpoint &endpoint)
{
	byte_buffer &buffer = *read_buffer;
	for (;;)
	{
		// Checked before each frame: a client that sends but does not read its answers is no
		// longer read from, so its queue cannot go on growing through it.
		if (connection->must_wait())
		{
			// the rest of a frame waits on this side now, not on the client's
			stop_watching_frame(*connection);
			return hold_reading(std::move(connection), std::move(read_buffer), endpoint);
		}
		frame_head head;
		auto const result = parse_frame_head(reinterpret_cast<const std::uint8_t *>(buffer.next()), buffer.unread(), head);
		if (result == frame_head::INCOMPLETE)
		{
			// a frame begun holds its bytes against the server's budget, and
			// must go on coming
			if (!connection->hold(buffer.unread()))
				return fail_and_close(connection, endpoint, 1013, "server busy");
			if (buffer.unread())
				watch_frame(connection, endpoint);
			else
				stop_watching_frame(*connection);
			return read_more(std::move(connection), std::move(read_buffer), endpoint);
		}
		// An unmasked frame gets 1002 like the other protocol errors. No further read is started
		// after this.
		if (result != frame_head::COMPLETE)
			return fail(connection, endpoint, (result == frame_head::TOO_BIG) ? 1009 : 1002, head.reason);
		// One read may bring several frames, so the loop goes on until the buffer holds no whole
		// one.
		if (!read_message_content(connection, buffer, head, endpoint))
			return;
	}
}

// The queue is checked again on the strand, where it shrinks: reading goes
// on at once if it has drained meanwhile, or else once it does.
template <class socket_type>
void SocketServerBase<socket_type>::hold_reading(std::shared_ptr<Connection> connection, std::shared_ptr<byte_buffer> read_buffer, Endpoint &endpoint)
{
	// Copied first, because the lambda in the next call moves connection away.
	asio::strand<asio::any_io_executor> const strand = connection->strand;
	asio::post(strand, [this, connection = std::move(connection), read_buffer = std::move(read_buffer), &endpoint] () mutable
			{
				// the connection is passed in rather than held: a connection
				// whose context ends while it waits is still released
				connection->held_read = [this, read_buffer, &endpoint] (std::shared_ptr<Connection> resumed)
						{ read_message(std::move(resumed), read_buffer, endpoint); };
				// held_read has to be set before this call, which is what resumes it if the queue
				// has drained by now.
				Connection::drained(connection);
			});
}

template <class socket_type>
void SocketServerBase<socket_type>::fail_and_close(const std::shared_ptr<Connection> &connection, Endpoint &endpoint, int status, const char *reason)
{
	// Unlike fail, this closes the socket as soon as the close frame is written. If one was sent
	// before, send_close would return without running the callback, so the socket is closed
	// directly.
	std::shared_ptr<socket_type> const socket = connection->socket;
	if (connection->close_sent.test())
		close_socket(*socket);
	else
		send_close(connection, status, reason, [socket] (const std::error_code &) { close_socket(*socket); });
	connection_close(connection, endpoint, status, reason);
}

// The first byte of a frame starts the wait for the rest; each read that
// brings more starts it again.
template <class socket_type>
void SocketServerBase<socket_type>::watch_frame(const std::shared_ptr<Connection> &connection, Endpoint &endpoint)
{
	if (!settings.frame_timeout)
		return;
	if (connection->frame_deadline)
		return touch(connection->frame_deadline);
	// The connection owns the deadline, so a shared pointer in the callback would keep both alive
	// for good.
	std::weak_ptr<Connection> const weak = connection;
	connection->frame_deadline = std::make_shared<progress_deadline>(connection->socket->get_executor(), std::chrono::seconds(settings.frame_timeout),
			[this, weak, &endpoint] ()
			{
				if (auto const stalled = weak.lock())
				{
					stalled->frame_deadline.reset();
					fail_and_close(stalled, endpoint, 1008, "frame not finished in time");
				}
			});
	connection->frame_deadline->start();
}

// between frames nothing is timed; the next frame begun starts its own wait
template <class socket_type>
void SocketServerBase<socket_type>::stop_watching_frame(Connection &connection)
{
	cancel(connection.frame_deadline);
	connection.frame_deadline.reset();
}

template <class socket_type>
void SocketServerBase<socket_type>::fail(const std::shared_ptr<Connection> &connection, Endpoint &endpoint, int status, const char *reason)
{
	// The socket is left open so that the close frame can still go out; the watch that leave
	// starts limits how long that may take.
	send_close(connection, status, reason, [] (const std::error_code &) { });
	connection_close(connection, endpoint, status, reason);
}

// Unmasks one whole frame and acts on it; false when reading ends.
template <class socket_type>
bool SocketServerBase<socket_type>::read_message_content(const std::shared_ptr<Connection> &connection, byte_buffer &read_buffer, const frame_head &head, Endpoint &endpoint)
{
	// fragments follow the first frame of their message without another
	// message's frames between them
	unsigned const frame_opcode = head.first_byte & 0x0f;
	if ((frame_opcode == 0) && !connection->in_message)
	{
		fail(connection, endpoint, 1002, "continuation without a message");
		return false;
	}
	if (((frame_opcode == 1) || (frame_opcode == 2)) && connection->in_message)
	{
		fail(connection, endpoint, 1002, "message inside an unfinished message");
		return false;
	}
	// Control frames may come between fragments and leave the flag alone. For first bytes 0x01,
	// 0x89 and 0x80 it goes true, stays true, then turns false.
	if (frame_opcode < 8)
		connection->in_message = !(head.first_byte & 0x80);

	// The payload gets its own copy, so it outlives the consume below and can be handed to the
	// application.
	std::string payload(read_buffer.next() + head.header_size, std::size_t(head.length));
	unmask(reinterpret_cast<std::uint8_t *>(payload.data()), payload.size(), head.mask);
	read_buffer.consume(head.needed);
	auto message = std::make_shared<Message>(head.first_byte, std::move(payload));
	std::string_view const content = message->view();

	unsigned const opcode = message->opcode();
	if ((opcode == 1) || ((opcode == 0) && connection->in_text))
	{
		// a character may continue in the next fragment, not past the last
		if (opcode == 1)
			connection->text.reset();
		bool const last = head.first_byte & 0x80;
		// A fragment that ends inside a character passes feed but not complete(), which is wrong
		// only in the last one.
		if (!connection->text.feed(reinterpret_cast<const std::uint8_t *>(content.data()), content.size())
				|| (last && !connection->text.complete()))
		{
			fail(connection, endpoint, 1007, "text is not UTF-8");
			return false;
		}
		connection->in_text = !last;
		if (last)
			connection->text.reset();
	}

	switch (opcode)
	{
	case 8:
	{
		// A close payload is empty or starts with a two-byte code, so one byte alone cannot be
		// valid.
		if (message->length == 1)
		{
			fail(connection, endpoint, 1002, "close payload of one byte");
			return false;
		}
		int status = -1;
		std::string reason;
		if (message->length >= 2)
		{
			// High byte first: 0x03 0xe8 gives 1000. Without a code status stays -1, the reply has
			// an empty payload and on_close gets 0.
			status = (std::uint8_t(content[0]) << 8) | std::uint8_t(content[1]);
			reason = content.substr(2);
			if (!sendable_close_code(status))
			{
				fail(connection, endpoint, 1002, "invalid close code");
				return false;
			}
			// A separate check, since the connection's own may be halfway through a text message
			// that this frame interrupts.
			utf8_check check;
			if (!check.feed(reinterpret_cast<const std::uint8_t *>(reason.data()), reason.size()) || !check.complete())
			{
				fail(connection, endpoint, 1007, "close reason is not UTF-8");
				return false;
			}
		}
		// Echoes the client's code. If the server closed first, this sends nothing and the
		// client's frame completes the exchange.
		send_close(connection, status, reason, [] (const std::error_code &) { });
		connection_close(connection, endpoint, (status < 0) ? 0 : status, reason);
		return false;
	}
	case 9:
	{
		auto pong = std::make_shared<SendStream>();
		pong->write(content.data(), std::streamsize(content.size()));
		// The pong returns the ping's payload; 0x89 + 1 is 0x8a, the same final bit with opcode
		// 10.
		send(connection, std::move(pong), nullptr, std::uint8_t(head.first_byte + 1));
		return true;
	}
	default:
		// Opcodes 0, 1, 2 and 10 arrive here frame by frame. Fragments are not joined, so the
		// handler has to put a message together itself.
		if (endpoint.on_message)
		{
			reset_idle_timer(connection);
			endpoint.on_message(connection, std::move(message));
		}
		return true;
	}
}

template <class socket_type>
void SocketServerBase<socket_type>::read_more(std::shared_ptr<Connection> connection, std::shared_ptr<byte_buffer> read_buffer, Endpoint &endpoint)
{
	socket_type &s = *connection->socket;
	byte_buffer &buffer = *read_buffer;
	s.async_read_some(asio::buffer(buffer.chunk),
			[this, connection = std::move(connection), read_buffer = std::move(read_buffer), &endpoint] (const asio::error_code &error, std::size_t count) mutable
			{
				if (error)
					return connection_error(connection, endpoint, error);
				read_buffer->append(count);
				read_message(std::move(connection), std::move(read_buffer), endpoint);
			});
}

template <class socket_type>
void SocketServerBase<socket_type>::leave(const std::shared_ptr<Connection> &connection, Endpoint &endpoint)
{
	// Set before the idle timer is cancelled: its handler sees the abort and would otherwise wait
	// again.
	connection->ended = true;
	if (connection->idle_timer)
		connection->idle_timer->cancel();
	stop_watching_frame(*connection);
	connection->hold(0);
	{
		std::lock_guard<std::mutex> lock(endpoint.connections_mutex);
		endpoint.connections.erase(connection);
	}
	// what it still has to send (its close frame) goes within the drain
	// timeout, or the connection is cut
	asio::post(connection->strand, [connection] () { Connection::watch_drain(connection); });
}

template <class socket_type>
void SocketServerBase<socket_type>::connection_close(const std::shared_ptr<Connection> &connection, Endpoint &endpoint, int status, const std::string &reason)
{
	// The connection leaves the endpoint's set first, so on_close no longer finds it there.
	leave(connection, endpoint);
	if (endpoint.on_close)
		endpoint.on_close(connection, status, reason);
}

template <class socket_type>
void SocketServerBase<socket_type>::connection_error(const std::shared_ptr<Connection> &connection, Endpoint &endpoint, const std::error_code &error)
{
	leave(connection, endpoint);
	// a client gone or cut reads nothing more: what waits for it is
	// dropped now, and its descriptor with it
	asio::post(connection->strand, [connection] () { close_socket(*connection->socket); });
	if (endpoint.on_error)
		endpoint.on_error(connection, error);
}

template <class socket_type>
void SocketServerBase<socket_type>::timer_idle_expired_function(std::shared_ptr<Connection> connection)
{
	asio::steady_timer &timer = *connection->idle_timer;
	timer.async_wait([this, connection = std::move(connection)] (const asio::error_code &error)
			{
				// Moving the expiry aborts the pending wait, so each reset comes through here and
				// starts a new wait for the later time.
				if (error == asio::error::operation_aborted)
				{
					// pushed ahead: wait again unless the connection has ended
					if (!connection->ended && (connection->idle_timer->expiry() > asio::steady_timer::clock_type::now()))
						timer_idle_expired_function(connection);
					return;
				}
				// Only the close frame is sent. Reading goes on, and the client's own close frame
				// or a read error ends the connection.
				send_close(connection, 1000, "idle timeout");
			});
}

template <class socket_type>
void SocketServerBase<socket_type>::reset_idle_timer(const std::shared_ptr<Connection> &connection)
{
	if (!settings.idle_timeout || !connection->idle_timer)
		return;
	asio::steady_timer &timer = *connection->idle_timer;
	// The time is already up and the handler is due to send the close frame; a new expiry could
	// not call it back.
	if (timer.expiry() <= asio::steady_timer::clock_type::now())
		return;
	timer.expires_after(std::chrono::seconds(settings.idle_timeout));
}


//**************************************************************************
//  THE SERVER
//**************************************************************************

template <class socket_type>
SocketServerBase<socket_type>::~SocketServerBase()
{
	// Pending handlers hold the server as a plain pointer, so the context must not run them once
	// it is gone.
	close_listener(acceptor);
}

template <class socket_type>
void SocketServerBase<socket_type>::listen()
{
	open_loopback(io_context, acceptor, settings.port, settings.reuse_address);
	accept();
}

template <class socket_type>
void SocketServerBase<socket_type>::start()
{
	// Blocks until the context stops or runs out of work. An owner that runs the context itself
	// calls listen instead.
	listen();
	io_context->run();
}

template <class socket_type>
void SocketServerBase<socket_type>::stop()
{
	// Open connections are not touched, so start may return only after they have ended.
	close_listener(acceptor);
}

template <class socket_type>
typename SocketServerBase<socket_type>::Endpoint &SocketServerBase<socket_type>::endpoint(const std::string &pattern)
{
	// Asking again for the same pattern text gives the same endpoint. No lock is taken here, so a
	// caller adding patterns while connections are served has to hold endpoint_mutex.
	auto found = std::find_if(endpoints.begin(), endpoints.end(), [&pattern] (const auto &entry) { return entry.first.pattern_text == pattern; });
	if (found != endpoints.end())
		return found->second;
	return endpoints.try_emplace(regex_orderable(pattern)).first->second;
}

template <class socket_type>
void SocketServerBase<socket_type>::send(const std::shared_ptr<webpp::Connection> &connection, std::shared_ptr<SendStream> payload, written_callback on_written, std::uint8_t first_byte)
{
	auto target = std::dynamic_pointer_cast<Connection>(connection);
	if (!target)
		return;
	if ((first_byte != 0x88) && settings.idle_timeout)
		reset_idle_timer(target);
	auto header = std::make_shared<SendStream>();
	// The longest header: two bytes and an 8-byte length, without a key.
	std::uint8_t bytes[10];
	header->write(reinterpret_cast<const char *>(bytes), std::streamsize(build_frame_header(first_byte, payload->size(), bytes)));
	// Counted here and not on the strand, so must_wait sees the bytes at once. The amount has to
	// equal what cost returns for the frame when it leaves.
	target->add_queued(header->size() + payload->size() + QUEUED_FRAME_COST);
	if (target->registry && (target->registry->total.load() > MAX_QUEUED_TOTAL_BYTES))
		shed_queues(target->registry, target->socket->get_executor());
	asio::post(target->strand, [target, header = std::move(header), payload = std::move(payload), on_written = std::move(on_written)] () mutable
			{
				target->write_queue.push_back(QueuedFrame{ std::move(header), std::move(payload), std::move(on_written) });
				// A size of one means no write is running. Otherwise the handler of the current
				// write gets to this frame in turn.
				if (target->write_queue.size() == 1)
					Connection::send_from_queue(target);
				Connection::watch_drain(target);
			});
}

// Past the total, the connections that hold most are cut, each on its strand:
// its write fails, which empties its queue, and the read then ends it.
template <class socket_type>
void SocketServerBase<socket_type>::shed_queues(const std::shared_ptr<queue_registry> &registry, const asio::any_io_executor &executor)
{
	// While a pass is posted, further sends over the total add no second one.
	if (registry->shedding.test_and_set())
		return;
	asio::post(executor, [registry] ()
			{
				// Cleared before the work, so a send that passes the total meanwhile can ask for
				// another pass.
				registry->shedding.clear();
				// taken out under the lock, let go outside it: the last
				// handle's release takes the lock again
				std::vector<std::pair<std::size_t, std::shared_ptr<Connection>>> live;
				std::vector<std::shared_ptr<Connection>> victims;
				{
					std::lock_guard<std::mutex> lock(registry->mutex);
					live.reserve(registry->connections.size());
					for (const auto &entry : registry->connections)
						if (auto connection = entry.second.lock(); connection && !connection->cut)
							if (std::size_t const queued = connection->queued_bytes.load())
								live.emplace_back(queued, std::move(connection));
					std::sort(live.begin(), live.end(), [] (const auto &a, const auto &b) { return a.first > b.first; });
					std::size_t total = registry->total.load();
					// Largest first, so few are cut: with a limit of 100 and queues of 70, 40 and
					// 20, cutting the first brings 130 down to 60 and the loop stops.
					for (std::size_t i = 0; (i < live.size()) && (total > MAX_QUEUED_TOTAL_BYTES); ++i)
					{
						// The victim's bytes stay counted until its write fails; the mark keeps a
						// later pass from choosing it again.
						live[i].second->cut = true;
						// The total and the queues are read at different moments and may disagree;
						// the min keeps the unsigned value from wrapping.
						total -= std::min(total, live[i].first);
						victims.push_back(live[i].second);
					}
				}
				for (const auto &victim : victims)
					asio::post(victim->strand, [victim] () { close_socket(*victim->socket); });
			});
}

template <class socket_type>
void SocketServerBase<socket_type>::send_close(const std::shared_ptr<webpp::Connection> &connection, int status, const std::string &reason, written_callback on_written)
{
	auto target = std::dynamic_pointer_cast<Connection>(connection);
	// One close frame goes out per connection. A later call does nothing, and its on_written is
	// not run.
	if (!target || target->close_sent.test_and_set())
		return;
	auto payload = std::make_shared<SendStream>();
	if (status >= 0)
	{
		// The code goes high byte first: 1000 becomes 0x03 0xe8. A control frame holds 125 bytes
		// at most, so the caller keeps reason within 123.
		char const code[2] = { char((status >> 8) & 0xff), char(status & 0xff) };
		payload->write(code, 2);
		payload->write(reason.data(), std::streamsize(reason.size()));
	}
	send(connection, std::move(payload), std::move(on_written), 0x88);
}

// The member definitions are in this source file, so a server over another socket type needs its
// own line here.
template class SocketServerBase<WS>;

void SocketServer::accept()
{
	auto socket = std::make_shared<WS>(*io_context);
	acceptor->async_accept(*socket, [this, socket] (const asio::error_code &error)
			{
				// Accepting again at once would fail the same way and keep the loop busy, so the
				// next try waits for ACCEPT_RETRY.
				if (error && accept_must_wait(error.value()) && (error.category() == asio::system_category()))
				{
					if (!m_retry)
						m_retry = std::make_unique<asio::steady_timer>(*io_context);
					m_retry->expires_after(ACCEPT_RETRY);
					m_retry->async_wait([this] (const asio::error_code &waited)
							{
								// The listener may have been closed during the wait.
								if (!waited && acceptor && acceptor->is_open())
									accept();
							});
					return;
				}
				// The next accept is armed whether or not this one succeeded. An abort means the
				// listener was closed, and the chain ends there.
				if (error != asio::error::operation_aborted)
					accept();
				if (error)
					return;
				asio::error_code ignored;
				// Small frames go out at once instead of waiting to be joined with later ones. A
				// failure only costs that delay, so it is ignored.
				socket->set_option(asio::ip::tcp::no_delay(true), ignored);
				read_handshake(std::make_shared<Connection>(socket));
			});
}

} // namespace webpp
