// The WebSocket server: the opening handshake, the endpoint a path selects,
// the frame reader and the per-connection write queue.
#include "server_ws.h"

#include "hashing.h"

#include <cstring>
#include <deque>

namespace webpp {

//**************************************************************************
//  FRAMES
//**************************************************************************

frame_head::result parse_frame_head(const std::uint8_t *data, std::size_t available, frame_head &head)
{
	head.needed = 2;
	if (available < 2)
		return frame_head::INCOMPLETE;
	std::uint8_t const b0 = data[0], b1 = data[1];
	head.first_byte = b0;
	if (!(b1 & 0x80))
	{
		head.reason = "message from client not masked";
		return frame_head::UNMASKED;
	}
	unsigned const opcode = b0 & 0x0f;
	bool const control = opcode >= 8;
	if (b0 & 0x70)
	{
		head.reason = "reserved bits set";
		return frame_head::PROTOCOL_ERROR;
	}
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
	if (control && code > 125)
	{
		head.reason = "control frame too long";
		return frame_head::PROTOCOL_ERROR;
	}
	std::size_t const extended = (code == 126) ? 2 : (code == 127) ? 8 : 0;
	head.header_size = 2 + extended + 4;
	if (available < 2 + extended)
	{
		head.needed = 2 + extended;
		return frame_head::INCOMPLETE;
	}
	std::uint64_t length = code;
	if (extended)
	{
		length = 0;
		for (std::size_t i = 0; i < extended; ++i)
			length = (length << 8) | data[2 + i];
	}
	head.length = length;
	if (length > MAX_FRAME_BYTES)
	{
		head.reason = "message too big";
		return frame_head::TOO_BIG;
	}
	head.needed = head.header_size + std::size_t(length);
	if (available < head.needed)
		return frame_head::INCOMPLETE;
	const std::uint8_t *const key = data + 2 + extended;
	head.mask = std::uint32_t(key[0]) | (std::uint32_t(key[1]) << 8) | (std::uint32_t(key[2]) << 16) | (std::uint32_t(key[3]) << 24);
	return frame_head::COMPLETE;
}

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
	for (std::size_t i = 0; i < extended; ++i)
		out[2 + i] = std::uint8_t(n >> (8 * (extended - 1 - i)));
	return 2 + extended;
}

void unmask(std::uint8_t *data, std::size_t length, std::uint32_t mask)
{
	// the key repeats every 4 bytes, so 8 bytes take it twice
	std::uint64_t const wide = (std::uint64_t(mask) << 32) | mask;
	std::size_t i = 0;
	for ( ; i + 8 <= length; i += 8)
	{
		std::uint64_t word;
		std::memcpy(&word, data + i, 8);
		word ^= wide;
		std::memcpy(data + i, &word, 8);
	}
	for ( ; i < length; ++i)
		data[i] ^= std::uint8_t(mask >> (8 * (i & 3)));
}

namespace {

const std::string base64_chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // anonymous namespace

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


//**************************************************************************
//  CONNECTIONS
//**************************************************************************

template <class socket_type>
void SocketServerBase<socket_type>::Connection::send_from_queue(std::shared_ptr<Connection> connection)
{
	QueuedFrame &frame = connection->write_queue.front();
	std::string_view const header = frame.header->data(), payload = frame.payload->data();
	std::array<asio::const_buffer, 2> const buffers{
			asio::buffer(header.data(), header.size()), asio::buffer(payload.data(), payload.size()) };
	asio::async_write(*connection->socket, buffers, asio::bind_executor(connection->strand,
			[connection] (const asio::error_code &error, std::size_t)
			{
				QueuedFrame &done = connection->write_queue.front();
				if (done.on_written)
					done.on_written(error);
				if (error)
				{
					connection->write_queue.clear();
					return;
				}
				connection->write_queue.pop_front();
				if (!connection->write_queue.empty())
					send_from_queue(connection);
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
	asio::error_code error;
	auto const peer = connection->socket->remote_endpoint(error);
	if (!error)
	{
		connection->peer_address = peer.address().to_string();
		connection->peer_port = peer.port();
	}
	auto read_buffer = std::make_shared<byte_buffer>();
	timer_ptr timer = get_timeout_timer(connection, settings.request_timeout);
	read_head(std::move(connection), std::move(read_buffer), std::move(timer), 0);
}

template <class socket_type>
void SocketServerBase<socket_type>::read_head(std::shared_ptr<Connection> connection, std::shared_ptr<byte_buffer> read_buffer, timer_ptr timer, std::size_t scanned)
{
	byte_buffer &buffer = *read_buffer;
	std::string_view const unread(buffer.next(), buffer.unread());
	std::size_t const end = unread.find("\r\n\r\n", (scanned > 3) ? scanned - 3 : 0);
	if (end != std::string_view::npos)
	{
		cancel(timer);
		parse_handshake(*connection, unread.substr(0, end + 4));
		buffer.consume(end + 4);
		if (connection->path.size() <= MAX_TARGET_BYTES)
			write_handshake(std::move(connection), std::move(read_buffer));
		return;
	}
	if (unread.size() > MAX_HEAD_BYTES)
		return cancel(timer);
	socket_type &s = *connection->socket;
	s.async_read_some(asio::buffer(buffer.chunk),
			[this, connection = std::move(connection), read_buffer = std::move(read_buffer), timer = std::move(timer), scanned = unread.size()]
			(const asio::error_code &error, std::size_t count) mutable
			{
				if (error)
					return cancel(timer);
				read_buffer->append(count);
				read_head(std::move(connection), std::move(read_buffer), std::move(timer), scanned);
			});
}

template <class socket_type>
void SocketServerBase<socket_type>::parse_handshake(Connection &connection, std::string_view head)
{
	Request request;
	parse_request(head, request);
	connection.method = std::move(request.method);
	connection.path = std::move(request.path);
	connection.http_version = std::move(request.http_version);
	connection.headers = std::move(request.headers);
}

template <class socket_type>
bool SocketServerBase<socket_type>::generate_handshake(Connection &connection, std::string &out)
{
	const std::string *const key = find_header(connection.headers, "Sec-WebSocket-Key");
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
	if (!read_buffer)
		read_buffer = std::make_shared<byte_buffer>();
	std::lock_guard<std::mutex> lock(endpoint_mutex);
	std::smatch match;
	for (auto &entry : endpoints)
	{
		if (!std::regex_match(connection->path, match, entry.first.regex))
			continue;
		auto answer = std::make_shared<std::string>();
		if (!generate_handshake(*connection, *answer))
			return;
		for (const auto &group : match)
			connection->path_captures.push_back(group.str());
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
						std::lock_guard<std::mutex> guard(endpoint.connections_mutex);
						endpoint.connections.insert(connection);
					}
					if (endpoint.on_open)
						endpoint.on_open(connection);
					read_message(std::move(connection), std::move(read_buffer), endpoint);
				});
		return;
	}
}

// Takes every whole frame already buffered, then reads for the next one.
template <class socket_type>
void SocketServerBase<socket_type>::read_message(std::shared_ptr<Connection> connection, std::shared_ptr<byte_buffer> read_buffer, Endpoint &endpoint)
{
	byte_buffer &buffer = *read_buffer;
	for (;;)
	{
		frame_head head;
		auto const result = parse_frame_head(reinterpret_cast<const std::uint8_t *>(buffer.next()), buffer.unread(), head);
		if (result == frame_head::INCOMPLETE)
			return read_more(std::move(connection), std::move(read_buffer), endpoint);
		if (result != frame_head::COMPLETE)
		{
			int const status = (result == frame_head::TOO_BIG) ? 1009 : 1002;
			send_close(connection, status, head.reason, [] (const std::error_code &) { });
			return connection_close(connection, endpoint, status, head.reason);
		}
		if (!read_message_content(connection, buffer, head, endpoint))
			return;
	}
}

// Unmasks one whole frame and acts on it; false when reading ends.
template <class socket_type>
bool SocketServerBase<socket_type>::read_message_content(const std::shared_ptr<Connection> &connection, byte_buffer &read_buffer, const frame_head &head, Endpoint &endpoint)
{
	std::string payload(read_buffer.next() + head.header_size, std::size_t(head.length));
	unmask(reinterpret_cast<std::uint8_t *>(payload.data()), payload.size(), head.mask);
	read_buffer.consume(head.needed);
	auto message = std::make_shared<Message>(head.first_byte, std::move(payload));
	std::string_view const content = message->view();

	switch (message->opcode())
	{
	case 8:
	{
		if (message->length == 1)
		{
			send_close(connection, 1002, "close payload of one byte", [] (const std::error_code &) { });
			connection_close(connection, endpoint, 1002, "close payload of one byte");
			return false;
		}
		int status = -1;
		std::string reason;
		if (message->length >= 2)
		{
			status = (std::uint8_t(content[0]) << 8) | std::uint8_t(content[1]);
			reason = content.substr(2);
		}
		send_close(connection, status, reason, [] (const std::error_code &) { });
		connection_close(connection, endpoint, (status < 0) ? 0 : status, reason);
		return false;
	}
	case 9:
	{
		auto pong = std::make_shared<SendStream>();
		pong->write(content.data(), std::streamsize(content.size()));
		send(connection, std::move(pong), nullptr, std::uint8_t(head.first_byte + 1));
		return true;
	}
	default:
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
	connection->ended = true;
	if (connection->idle_timer)
		connection->idle_timer->cancel();
	std::lock_guard<std::mutex> lock(endpoint.connections_mutex);
	endpoint.connections.erase(connection);
}

template <class socket_type>
void SocketServerBase<socket_type>::connection_close(const std::shared_ptr<Connection> &connection, Endpoint &endpoint, int status, const std::string &reason)
{
	leave(connection, endpoint);
	if (endpoint.on_close)
		endpoint.on_close(connection, status, reason);
}

template <class socket_type>
void SocketServerBase<socket_type>::connection_error(const std::shared_ptr<Connection> &connection, Endpoint &endpoint, const std::error_code &error)
{
	leave(connection, endpoint);
	if (endpoint.on_error)
		endpoint.on_error(connection, error);
}

template <class socket_type>
void SocketServerBase<socket_type>::timer_idle_expired_function(std::shared_ptr<Connection> connection)
{
	asio::steady_timer &timer = *connection->idle_timer;
	timer.async_wait([this, connection = std::move(connection)] (const asio::error_code &error)
			{
				if (error == asio::error::operation_aborted)
				{
					// pushed ahead: wait again unless the connection has ended
					if (!connection->ended && (connection->idle_timer->expiry() > asio::steady_timer::clock_type::now()))
						timer_idle_expired_function(connection);
					return;
				}
				send_close(connection, 1000, "idle timeout");
			});
}

template <class socket_type>
void SocketServerBase<socket_type>::reset_idle_timer(const std::shared_ptr<Connection> &connection)
{
	if (!settings.idle_timeout || !connection->idle_timer)
		return;
	asio::steady_timer &timer = *connection->idle_timer;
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
	listen();
	io_context->run();
}

template <class socket_type>
void SocketServerBase<socket_type>::stop()
{
	close_listener(acceptor);
}

template <class socket_type>
typename SocketServerBase<socket_type>::Endpoint &SocketServerBase<socket_type>::endpoint(const std::string &pattern)
{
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
	std::uint8_t bytes[10];
	header->write(reinterpret_cast<const char *>(bytes), std::streamsize(build_frame_header(first_byte, payload->size(), bytes)));
	asio::post(target->strand, [target, header = std::move(header), payload = std::move(payload), on_written = std::move(on_written)] () mutable
			{
				target->write_queue.push_back(QueuedFrame{ std::move(header), std::move(payload), std::move(on_written) });
				if (target->write_queue.size() == 1)
					Connection::send_from_queue(target);
			});
}

template <class socket_type>
void SocketServerBase<socket_type>::send_close(const std::shared_ptr<webpp::Connection> &connection, int status, const std::string &reason, written_callback on_written)
{
	auto target = std::dynamic_pointer_cast<Connection>(connection);
	if (!target || target->close_sent.test_and_set())
		return;
	auto payload = std::make_shared<SendStream>();
	if (status >= 0)
	{
		char const code[2] = { char((status >> 8) & 0xff), char(status & 0xff) };
		payload->write(code, 2);
		payload->write(reason.data(), std::streamsize(reason.size()));
	}
	send(connection, std::move(payload), std::move(on_written), 0x88);
}

template class SocketServerBase<WS>;

void SocketServer::accept()
{
	auto socket = std::make_shared<WS>(*io_context);
	acceptor->async_accept(*socket, [this, socket] (const asio::error_code &error)
			{
				if (error != asio::error::operation_aborted)
					accept();
				if (error)
					return;
				asio::error_code ignored;
				socket->set_option(asio::ip::tcp::no_delay(true), ignored);
				read_handshake(std::make_shared<Connection>(socket));
			});
}

} // namespace webpp
