// The WebSocket server: the opening handshake, the endpoint a path selects,
// the frame reader and the per-connection write queue.
#include "webpp_asio.h"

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

std::string websocket_accept(const std::string &key)
{
	static const std::string base64_chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	util::sha1_creator sha1;
	sha1.append(key.data(), key.size());
	sha1.append(ws_server::websocket_guid, std::strlen(ws_server::websocket_guid));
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

namespace {

struct queued_frame
{
	std::shared_ptr<SendStream> header;
	std::shared_ptr<SendStream> payload;
	ws_server::written_callback on_written;
};

class ws_connection final : public Connection
{
public:
	ws_connection(std::shared_ptr<stream> s) : socket(std::move(s)), strand(asio::make_strand(socket->socket.get_executor())) { }

	std::shared_ptr<stream> socket;
	asio::strand<asio::any_io_executor> strand;
	std::deque<queued_frame> write_queue;
	std::atomic_flag close_sent = ATOMIC_FLAG_INIT;
	std::unique_ptr<asio::steady_timer> idle_timer;
	ws_server::Endpoint *endpoint = nullptr;
	bool ended = false;     // left its endpoint: the idle wait stops
};

using connection_ptr = std::shared_ptr<ws_connection>;

} // anonymous namespace

struct ws_server::impl
{
	explicit impl(ws_server &owner) : server(owner) { }

	void accept();
	void read_handshake(std::shared_ptr<stream> socket, timer_ptr timer, std::size_t scanned);
	void write_handshake(connection_ptr connection);
	void read_frames(connection_ptr connection);
	void read_more(connection_ptr connection);
	void send_from_queue(connection_ptr connection);
	void connection_close(const connection_ptr &connection, int status, const std::string &reason);
	void connection_error(const connection_ptr &connection, const std::error_code &error);
	void leave(const connection_ptr &connection);
	void wait_idle(connection_ptr connection);
	void reset_idle(const connection_ptr &connection);

	ws_server &server;
	std::shared_ptr<context> io;
	std::optional<asio::ip::tcp::acceptor> acceptor;
};

void ws_server::impl::accept()
{
	auto socket = std::make_shared<stream>(io->get().io);
	acceptor->async_accept(socket->socket, [this, socket] (const asio::error_code &error)
			{
				if (error != asio::error::operation_aborted)
					accept();
				if (error)
					return;
				asio::error_code ignored;
				socket->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
				read_handshake(socket, timeout_timer(socket, std::int64_t(server.settings.request_timeout)), 0);
			});
}

void ws_server::impl::read_handshake(std::shared_ptr<stream> socket, timer_ptr timer, std::size_t scanned)
{
	std::string_view const unread(socket->next(), socket->unread());
	std::size_t const end = unread.find("\r\n\r\n", (scanned > 3) ? scanned - 3 : 0);
	if (end != std::string_view::npos)
	{
		cancel(timer);
		Request request;
		parse_request(unread.substr(0, end + 4), request);
		asio::error_code error;
		auto const peer = socket->socket.remote_endpoint(error);
		if (!error)
		{
			request.peer_address = peer.address().to_string();
			request.peer_port = peer.port();
		}
		socket->consume(end + 4);
		if (request.path.size() <= MAX_TARGET_BYTES)
			server.upgrade(std::move(socket), request);
		return;
	}
	if (unread.size() > MAX_HEAD_BYTES)
		return cancel(timer);
	stream &s = *socket;
	s.socket.async_read_some(asio::buffer(s.chunk),
			[this, socket = std::move(socket), timer = std::move(timer), scanned = unread.size()]
			(const asio::error_code &error, std::size_t count) mutable
			{
				if (error)
					return cancel(timer);
				socket->append(count);
				read_handshake(std::move(socket), std::move(timer), scanned);
			});
}

void ws_server::impl::write_handshake(connection_ptr connection)
{
	std::lock_guard<std::mutex> lock(server.endpoint_mutex);
	std::smatch match;
	for (auto &entry : server.endpoints)
	{
		if (!std::regex_match(connection->path, match, entry.first.regex))
			continue;
		const std::string *const key = find_header(connection->headers, "Sec-WebSocket-Key");
		if (!key)
			return;
		for (const auto &group : match)
			connection->path_captures.push_back(group.str());
		connection->endpoint = &entry.second;
		auto answer = std::make_shared<std::string>(
				"HTTP/1.1 101 Web Socket Protocol Handshake\r\n"
				"Upgrade: websocket\r\n"
				"Connection: Upgrade\r\n"
				"Sec-WebSocket-Accept: " + websocket_accept(*key) + "\r\n"
				"\r\n");
		asio::async_write(connection->socket->socket, asio::buffer(*answer),
				[this, connection, answer] (const asio::error_code &error, std::size_t)
				{
					if (error)
						return connection_error(connection, error);
					if (server.settings.idle_timeout)
					{
						connection->idle_timer = std::make_unique<asio::steady_timer>(connection->socket->socket.get_executor());
						connection->idle_timer->expires_after(std::chrono::seconds(server.settings.idle_timeout));
						wait_idle(connection);
					}
					Endpoint &endpoint = *connection->endpoint;
					{
						std::lock_guard<std::mutex> guard(endpoint.connections_mutex);
						endpoint.connections.insert(connection);
					}
					if (endpoint.on_open)
						endpoint.on_open(connection);
					read_frames(connection);
				});
		return;
	}
}

// Takes every whole frame already buffered, then reads for the next one.
void ws_server::impl::read_frames(connection_ptr connection)
{
	stream &s = *connection->socket;
	for (;;)
	{
		frame_head head;
		auto const result = parse_frame_head(reinterpret_cast<const std::uint8_t *>(s.next()), s.unread(), head);
		if (result == frame_head::INCOMPLETE)
			return read_more(std::move(connection));
		if (result != frame_head::COMPLETE)
		{
			int const status = (result == frame_head::TOO_BIG) ? 1009 : 1002;
			server.send_close(connection, status, head.reason, [] (const std::error_code &) { });
			return connection_close(connection, status, head.reason);
		}

		auto message = std::make_shared<Message>();
		message->first_byte = head.first_byte;
		message->length = std::size_t(head.length);
		message->content.assign(s.next() + head.header_size, message->length);
		unmask(reinterpret_cast<std::uint8_t *>(message->content.data()), message->length, head.mask);
		s.consume(head.needed);

		switch (message->opcode())
		{
		case 8:
		{
			if (message->length == 1)
			{
				server.send_close(connection, 1002, "close payload of one byte", [] (const std::error_code &) { });
				return connection_close(connection, 1002, "close payload of one byte");
			}
			int status = -1;
			std::string reason;
			if (message->length >= 2)
			{
				status = (std::uint8_t(message->content[0]) << 8) | std::uint8_t(message->content[1]);
				reason = message->content.substr(2);
			}
			server.send_close(connection, status, reason, [] (const std::error_code &) { });
			return connection_close(connection, (status < 0) ? 0 : status, reason);
		}
		case 9:
		{
			auto pong = std::make_shared<SendStream>();
			pong->write(message->content);
			server.send(connection, std::move(pong), nullptr, std::uint8_t(head.first_byte + 1));
			break;
		}
		default:
			if (connection->endpoint->on_message)
			{
				reset_idle(connection);
				connection->endpoint->on_message(connection, std::move(message));
			}
			break;
		}
	}
}

void ws_server::impl::read_more(connection_ptr connection)
{
	stream &s = *connection->socket;
	s.socket.async_read_some(asio::buffer(s.chunk), [this, connection = std::move(connection)] (const asio::error_code &error, std::size_t count) mutable
			{
				if (error)
					return connection_error(connection, error);
				connection->socket->append(count);
				read_frames(std::move(connection));
			});
}

void ws_server::impl::send_from_queue(connection_ptr connection)
{
	queued_frame &frame = connection->write_queue.front();
	std::array<asio::const_buffer, 2> const buffers{
			asio::buffer(frame.header->data()), asio::buffer(frame.payload->data()) };
	asio::async_write(connection->socket->socket, buffers, asio::bind_executor(connection->strand,
			[this, connection] (const asio::error_code &error, std::size_t)
			{
				queued_frame &done = connection->write_queue.front();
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

void ws_server::impl::leave(const connection_ptr &connection)
{
	connection->ended = true;
	if (connection->idle_timer)
		connection->idle_timer->cancel();
	Endpoint &endpoint = *connection->endpoint;
	std::lock_guard<std::mutex> lock(endpoint.connections_mutex);
	endpoint.connections.erase(connection);
}

void ws_server::impl::connection_close(const connection_ptr &connection, int status, const std::string &reason)
{
	leave(connection);
	if (connection->endpoint->on_close)
		connection->endpoint->on_close(connection, status, reason);
}

void ws_server::impl::connection_error(const connection_ptr &connection, const std::error_code &error)
{
	leave(connection);
	if (connection->endpoint->on_error)
		connection->endpoint->on_error(connection, error);
}

void ws_server::impl::wait_idle(connection_ptr connection)
{
	asio::steady_timer &timer = *connection->idle_timer;
	timer.async_wait([this, connection = std::move(connection)] (const asio::error_code &error)
			{
				if (error == asio::error::operation_aborted)
				{
					// pushed ahead: wait again unless the connection has ended
					if (!connection->ended && (connection->idle_timer->expiry() > asio::steady_timer::clock_type::now()))
						wait_idle(connection);
					return;
				}
				server.send_close(connection, 1000, "idle timeout");
			});
}

void ws_server::impl::reset_idle(const connection_ptr &connection)
{
	if (!server.settings.idle_timeout || !connection->idle_timer)
		return;
	asio::steady_timer &timer = *connection->idle_timer;
	if (timer.expiry() <= asio::steady_timer::clock_type::now())
		return;
	timer.expires_after(std::chrono::seconds(server.settings.idle_timeout));
}


//**************************************************************************
//  THE SERVER
//**************************************************************************

ws_server::ws_server() : m_impl(std::make_unique<impl>(*this)) { }

ws_server::~ws_server()
{
	if (m_impl->acceptor)
	{
		asio::error_code ignored;
		m_impl->acceptor->close(ignored);
	}
}

void ws_server::set_context(std::shared_ptr<context> io)
{
	m_impl->io = std::move(io);
}

void ws_server::listen()
{
	if (!m_impl->io)
		m_impl->io = std::make_shared<context>();
	if (m_impl->io->stopped())
		m_impl->io->restart();
	if (!m_impl->acceptor)
		m_impl->acceptor.emplace(m_impl->io->get().io);
	open_loopback(*m_impl->acceptor, settings.port, settings.reuse_address);
	m_impl->accept();
}

void ws_server::start()
{
	listen();
	m_impl->io->run();
}

void ws_server::stop()
{
	if (m_impl->acceptor)
	{
		asio::error_code ignored;
		m_impl->acceptor->close(ignored);
	}
}

ws_server::Endpoint &ws_server::endpoint(const std::string &pattern)
{
	auto found = std::find_if(endpoints.begin(), endpoints.end(), [&pattern] (const auto &entry) { return entry.first.pattern_text == pattern; });
	if (found != endpoints.end())
		return found->second;
	return endpoints.try_emplace(regex_orderable(pattern)).first->second;
}

void ws_server::upgrade(std::shared_ptr<stream> socket, Request &request)
{
	auto connection = std::make_shared<ws_connection>(std::move(socket));
	connection->method = std::move(request.method);
	connection->path = std::move(request.path);
	connection->http_version = std::move(request.http_version);
	connection->headers = std::move(request.headers);
	connection->peer_address = std::move(request.peer_address);
	connection->peer_port = request.peer_port;
	m_impl->write_handshake(std::move(connection));
}

void ws_server::send(const std::shared_ptr<Connection> &connection, std::shared_ptr<SendStream> payload, written_callback on_written, std::uint8_t first_byte)
{
	auto target = std::dynamic_pointer_cast<ws_connection>(connection);
	if (!target)
		return;
	if ((first_byte != 0x88) && settings.idle_timeout)
		m_impl->reset_idle(target);
	auto header = std::make_shared<SendStream>();
	std::uint8_t bytes[10];
	header->write(bytes, build_frame_header(first_byte, payload->size(), bytes));
	asio::post(target->strand, [this, target, header = std::move(header), payload = std::move(payload), on_written = std::move(on_written)] () mutable
			{
				target->write_queue.push_back(queued_frame{ std::move(header), std::move(payload), std::move(on_written) });
				if (target->write_queue.size() == 1)
					m_impl->send_from_queue(target);
			});
}

void ws_server::send_close(const std::shared_ptr<Connection> &connection, int status, const std::string &reason, written_callback on_written)
{
	auto target = std::dynamic_pointer_cast<ws_connection>(connection);
	if (!target || target->close_sent.test_and_set())
		return;
	auto payload = std::make_shared<SendStream>();
	if (status >= 0)
	{
		std::uint8_t const code[2] = { std::uint8_t((status >> 8) & 0xff), std::uint8_t(status & 0xff) };
		payload->write(code, 2);
		payload->write(reason);
	}
	send(connection, std::move(payload), std::move(on_written), 0x88);
}

} // namespace webpp
