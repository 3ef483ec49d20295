// The HTTP/1.x server, and the pieces both servers share.
#include "server_http.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

namespace webpp {

//**************************************************************************
//  SHARED PIECES
//**************************************************************************

std::size_t case_insensitive_hash::operator()(const std::string &text) const
{
	std::uint64_t h = 0;
	for (char c : text)
		h ^= std::uint64_t(std::int64_t(std::tolower(static_cast<unsigned char>(c)))) + 0x9e3779b9U + (h << 6) + (h >> 2);
	return std::size_t(h);
}

bool case_insensitive_equals::operator()(const std::string &a, const std::string &b) const
{
	return (a.size() == b.size()) && std::equal(a.begin(), a.end(), b.begin(), [] (char x, char y)
			{ return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

const std::string *find_header(const header_map &headers, const std::string &name)
{
	auto const found = headers.find(name);
	return (found == headers.end()) ? nullptr : &found->second;
}

regex_orderable::regex_orderable(const std::string &text, std::vector<path2regex::Token> *keys)
	: pattern_text(text)
{
	std::vector<path2regex::Token> ignored;
	regex = path2regex::path_to_regex(text, keys ? *keys : ignored);
}

void close_socket(asio::ip::tcp::socket &socket)
{
	asio::error_code ignored;
	socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
	socket.close(ignored);
}

timer_ptr close_on_expiry(const std::shared_ptr<asio::ip::tcp::socket> &socket, std::int64_t seconds)
{
	if (seconds <= 0)
		return nullptr;
	auto timer = std::make_shared<asio::steady_timer>(socket->get_executor());
	timer->expires_after(std::chrono::seconds(seconds));
	timer->async_wait([socket] (const asio::error_code &error)
			{
				if (!error)
					close_socket(*socket);
			});
	return timer;
}

void open_loopback(std::shared_ptr<asio::io_context> &io_context, std::unique_ptr<asio::ip::tcp::acceptor> &listener,
		std::uint16_t port, bool reuse_address)
{
	if (!io_context)
		io_context = std::make_shared<asio::io_context>();
	if (io_context->stopped())
		io_context->restart();
	if (!listener)
		listener = std::make_unique<asio::ip::tcp::acceptor>(*io_context);
	asio::ip::tcp::acceptor &acceptor = *listener;
	asio::ip::tcp::endpoint const local(asio::ip::address_v4::loopback(), port);
	asio::error_code error;
	acceptor.open(local.protocol(), error);
	if (error)
		throw std::system_error(error, "open");
	acceptor.set_option(asio::socket_base::reuse_address(reuse_address), error);
	if (error)
		throw std::system_error(error, "set_option");
	acceptor.bind(local, error);
	if (error)
		throw std::system_error(error, "bind");
	// Nothing on loopback needs its sending paced: a pacing congestion
	// control (BBR, some systems' default) holds a new connection's answer
	// to its first estimate of the path, and a 1 MiB file then took twice as
	// long as with Reno, which every kernel has and lets any process choose.
	// The accepted connections inherit it; where it is refused the default
	// stays.
	::setsockopt(acceptor.native_handle(), IPPROTO_TCP, TCP_CONGESTION, "reno", 4);
	acceptor.listen(4096, error);
	if (error)
		throw std::system_error(error, "listen");
}

void close_listener(const std::unique_ptr<asio::ip::tcp::acceptor> &acceptor)
{
	if (!acceptor)
		return;
	asio::error_code ignored;
	acceptor->close(ignored);
}

void drain_and_close(std::shared_ptr<asio::ip::tcp::socket> socket, std::shared_ptr<byte_buffer> buffer)
{
	timer_ptr timer = close_on_expiry(socket, 2);
	asio::error_code ignored;
	socket->shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
	struct drain
	{
		void operator()(const asio::error_code &error, std::size_t)
		{
			if (error)
			{
				cancel(timer);
				asio::error_code ignored;
				socket->close(ignored);
				return;
			}
			socket->async_read_some(asio::buffer(buffer->chunk), std::move(*this));
		}
		std::shared_ptr<asio::ip::tcp::socket> socket;
		std::shared_ptr<byte_buffer> buffer;
		timer_ptr timer;
	};
	drain{ std::move(socket), std::move(buffer), std::move(timer) }(asio::error_code(), 0);
}


//**************************************************************************
//  REQUEST HEADS
//**************************************************************************

namespace {

// the next LF-ended line, LF removed; false at the end of the text
bool next_line(std::string_view &text, std::string_view &line)
{
	if (text.empty())
		return false;
	std::size_t const end = text.find('\n');
	line = text.substr(0, end);
	text.remove_prefix((end == std::string_view::npos) ? text.size() : end + 1);
	return true;
}

// the line without its last character, taken to be the CR
std::string_view cut_last(std::string_view line)
{
	return line.empty() ? line : line.substr(0, line.size() - 1);
}

struct status_row { int code; const char *reason; };
constexpr status_row STATUS_REASONS[] = {
	{ 100, "Continue" }, { 101, "Switching Protocols" },
	{ 200, "OK" }, { 201, "Created" }, { 202, "Accepted" }, { 203, "Non-Authoritative Information" },
	{ 204, "No Content" }, { 205, "Reset Content" }, { 206, "Partial Content" },
	{ 300, "Multiple Choices" }, { 301, "Moved Permanently" }, { 302, "Moved Temporarily" },
	{ 303, "See Other" }, { 304, "Not Modified" }, { 307, "Temporary Redirect" }, { 308, "Permanent Redirect" },
	{ 400, "Bad Request" }, { 401, "Unauthorized" }, { 402, "Payment Required" }, { 403, "Forbidden" },
	{ 404, "Not Found" }, { 405, "Method Not Allowed" }, { 406, "Not Acceptable" },
	{ 408, "Request Timeout" }, { 409, "Conflict" }, { 410, "Gone" }, { 411, "Length Required" },
	{ 412, "Precondition Failed" }, { 413, "Payload Too Large" }, { 414, "URI Too Long" },
	{ 415, "Unsupported Media Type" }, { 416, "Range Not Satisfiable" }, { 417, "Expectation Failed" },
	{ 426, "Upgrade Required" }, { 428, "Precondition Required" }, { 429, "Too Many Requests" },
	{ 431, "Request Header Fields Too Large" },
	{ 500, "Internal Server Error" }, { 501, "Not Implemented" }, { 502, "Bad Gateway" },
	{ 503, "Service Unavailable" }, { 504, "Gateway Timeout" }, { 505, "HTTP Version Not Supported" } };

} // anonymous namespace

bool parse_request(std::string_view head, Request &request)
{
	std::string_view line;
	if (!next_line(head, line))
		return false;
	std::size_t const s1 = line.find(' ');
	if (s1 == std::string_view::npos)
		return false;
	std::size_t const s2 = line.find(' ', s1 + 1);
	if (s2 == std::string_view::npos)
		return false;
	std::size_t const slash = line.find('/', s2 + 1);
	if ((slash == std::string_view::npos) || (line.substr(s2 + 1, slash - s2 - 1) != "HTTP"))
		return false;
	request.method.assign(line.substr(0, s1));
	request.path.assign(line.substr(s1 + 1, s2 - s1 - 1));
	request.http_version.assign(cut_last(line.substr(slash + 1)));

	while (next_line(head, line))
	{
		std::size_t const colon = line.find(':');
		if (colon == std::string_view::npos)
			break;
		std::size_t value = colon + 1;
		if ((value < line.size()) && (line[value] == ' '))
			++value;
		if (value < line.size())
			request.headers.emplace(std::string(line.substr(0, colon)), std::string(cut_last(line.substr(value))));
	}
	return true;
}

bool parse_content_length(std::string_view text, std::uint64_t &length)
{
	while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
		text.remove_prefix(1);
	while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
		text.remove_suffix(1);
	if (text.empty() || (text.size() > 19))
		return false;
	std::uint64_t value = 0;
	for (char c : text)
	{
		if ((c < '0') || (c > '9'))
			return false;
		value = value * 10 + unsigned(c - '0');
	}
	length = value;
	return true;
}

std::string status_line(int code)
{
	auto const found = std::find_if(std::begin(STATUS_REASONS), std::end(STATUS_REASONS), [code] (const status_row &row) { return row.code == code; });
	std::string line = "HTTP/1.0 " + std::to_string(code) + ' ';
	line += (found == std::end(STATUS_REASONS)) ? "Unknown" : found->reason;
	return line;
}


//**************************************************************************
//  THE SERVER
//**************************************************************************


template <class socket_type>
ServerBase<socket_type>::Request::Request(std::shared_ptr<byte_buffer> buffer)
	: read_buffer(std::move(buffer))
{
	if (read_buffer)
	{
		peer_address = read_buffer->peer_address;
		peer_port = read_buffer->peer_port;
	}
}

template <class socket_type>
ServerBase<socket_type>::Request::~Request()
{
	if (m_budget)
		*m_budget -= m_charged;
}

template <class socket_type>
bool ServerBase<socket_type>::Request::reserve_body(const std::shared_ptr<body_budget> &budget, std::uint64_t length)
{
	std::size_t const size = std::size_t(length);
	if (budget->fetch_add(size) + size > MAX_BUFFERED_BODY_BYTES)
	{
		*budget -= size;
		return false;
	}
	m_budget = budget;
	m_charged = size;
	return true;
}

template <class socket_type>
ServerBase<socket_type>::file_body::~file_body()
{
	if (fd >= 0)
		::close(fd);
}

template <class socket_type>
ServerBase<socket_type>::Response::~Response()
{
	if (m_file >= 0)
		::close(m_file);
}

template <class socket_type>
typename ServerBase<socket_type>::Response &ServerBase<socket_type>::Response::status(int code)
{
	output += status_line(code);
	output += "\r\n";
	return *this;
}

template <class socket_type>
void ServerBase<socket_type>::Response::type(const std::string &text)
{
	header_text += "Content-Type: ";
	header_text += text;
	header_text += "\r\n";
}

template <class socket_type>
void ServerBase<socket_type>::Response::send(const std::string &content)
{
	// the head's last line and the body in one growth of the answer
	output.reserve(output.size() + header_text.size() + 40 + (m_head_only ? 0 : content.size()));
	output += header_text;
	header_text.clear();
	output += "Content-Length: ";
	output += std::to_string(content.size());
	output += "\r\n\r\n";
	if (!m_head_only)
		output += content;
}

template <class socket_type>
void ServerBase<socket_type>::Response::send_file(int fd, std::uint64_t length)
{
	// a small file goes out with its head in one write: one segment, one
	// wakeup of the client
	bool const with_head = !m_head_only && (length <= SMALL_FILE_BYTES);
	output.reserve(output.size() + header_text.size() + 40 + (with_head ? std::size_t(length) : 0));
	output += header_text;
	header_text.clear();
	output += "Content-Length: ";
	output += std::to_string(length);
	output += "\r\n\r\n";
	if (!m_head_only && !with_head)
	{
		body = std::make_shared<file_body>();
		body->fd = fd;
		body->size = off_t(length);
		return;
	}
	// the file is closed after the answer has left rather than before
	if (m_file >= 0)
		::close(m_file);
	m_file = fd;
	if (m_head_only)
		return;
	std::size_t const head = output.size();
	output.resize(head + std::size_t(length));
	std::size_t done = 0;
	while (done < length)
	{
		ssize_t const n = ::pread(fd, output.data() + head + done, std::size_t(length) - done, off_t(done));
		if (n <= 0)
		{
			if ((n < 0) && (errno == EINTR))
				continue;
			failed = true;
			return;
		}
		done += std::size_t(n);
	}
}

template <class socket_type>
ServerBase<socket_type>::~ServerBase()
{
	close_listener(acceptor);
}

template <class socket_type>
void ServerBase<socket_type>::start()
{
	open_loopback(io_context, acceptor, settings.port, settings.reuse_address);
	// accepted connections inherit it from the listener, which is drained
	// without blocking
	asio::error_code ignored;
	acceptor->set_option(asio::ip::tcp::no_delay(true), ignored);
	acceptor->native_non_blocking(true, ignored);
	// a connection is taken once its first bytes are in: the request is read
	// at once, without a wait in the event loop
	int const defer_seconds = 1;
	::setsockopt(acceptor->native_handle(), IPPROTO_TCP, TCP_DEFER_ACCEPT, &defer_seconds, sizeof(defer_seconds));
	accept();
	if (!external_context)
		io_context->run();
}

template <class socket_type>
void ServerBase<socket_type>::stop()
{
	close_listener(acceptor);
	if (io_context && !external_context)
		io_context->stop();
}

template <class socket_type>
void ServerBase<socket_type>::on_get(const std::string &pattern, handler function)
{
	std::lock_guard<std::mutex> lock(resource_mutex);
	std::vector<path2regex::Token> keys;
	regex_orderable key(pattern, &keys);
	auto &methods = resources.try_emplace(std::move(key)).first->second;
	methods["GET"] = std::make_pair(std::move(keys), std::move(function));
}

template <class socket_type>
timer_ptr ServerBase<socket_type>::get_timeout_timer(std::shared_ptr<socket_type> socket, std::int64_t seconds)
{
	// every wait begins here: the connection joins the event loop first
	socket->attach();
	return close_on_expiry(socket, seconds);
}

template <class socket_type>
bool ServerBase<socket_type>::closes_after(const Request &request)
{
	char *end = nullptr;
	float const version = std::strtof(request.http_version.c_str(), &end);
	if (end == request.http_version.c_str())
		return false;
	auto const range = request.headers.equal_range("Connection");
	bool const closing = std::any_of(range.first, range.second, [] (const auto &header)
			{ return case_insensitive_equals()(header.second, "close"); });
	return closing || (double(version) <= 1.05);
}

template <class socket_type>
void ServerBase<socket_type>::read_request_and_content(std::shared_ptr<socket_type> socket, std::shared_ptr<byte_buffer> buffer)
{
	if (!buffer)
		buffer = std::make_shared<byte_buffer>();
	auto request = std::make_shared<Request>(std::move(buffer));
	read_head(std::move(socket), std::move(request), nullptr, 0);
}

template <class socket_type>
void ServerBase<socket_type>::read_head(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request, timer_ptr timer, std::size_t scanned)
{
	byte_buffer &buffer = *request->read_buffer;
	std::string_view const unread(buffer.next(), buffer.unread());
	std::size_t const from = (scanned > 3) ? scanned - 3 : 0;
	std::size_t const end = unread.find("\r\n\r\n", from);
	if (end != std::string_view::npos)
	{
		cancel(timer);
		if (end + 4 > MAX_HEAD_BYTES)
			return answer_and_close(std::move(socket), std::move(request), 431);
		return head_complete(std::move(socket), std::move(request), end + 4);
	}
	if (unread.size() > MAX_HEAD_BYTES)
	{
		cancel(timer);
		return answer_and_close(std::move(socket), std::move(request), 431);
	}
	socket_type &s = *socket;
	if (!timer)
	{
		// what the client has sent already is taken without waiting: the
		// request timeout is armed only to wait for the rest
		ssize_t n;
		do
			n = ::recv(s.descriptor(), buffer.chunk.data(), buffer.chunk.size(), MSG_DONTWAIT);
		while ((n < 0) && (errno == EINTR));
		if (n > 0)
		{
			buffer.append(std::size_t(n));
			return read_head(std::move(socket), std::move(request), nullptr, unread.size());
		}
		if (n == 0)
			return report(request, asio::error::eof);
		if ((errno != EAGAIN) && (errno != EWOULDBLOCK))
			return report(request, asio::error_code(errno, asio::system_category()));
		timer = get_timeout_timer(socket, settings.request_timeout);
	}
	s.async_read_some(asio::buffer(buffer.chunk),
			[this, socket = std::move(socket), request = std::move(request), timer = std::move(timer), scanned = unread.size()]
			(const asio::error_code &error, std::size_t count) mutable
			{
				if (error)
				{
					cancel(timer);
					return report(request, error);
				}
				request->read_buffer->append(count);
				read_head(std::move(socket), std::move(request), std::move(timer), scanned);
			});
}

template <class socket_type>
bool ServerBase<socket_type>::parse_request(std::shared_ptr<Request> request, std::size_t head_size)
{
	byte_buffer &buffer = *request->read_buffer;
	bool const parsed = webpp::parse_request(std::string_view(buffer.next(), head_size), *request);
	buffer.consume(head_size);
	return parsed;
}

template <class socket_type>
void ServerBase<socket_type>::head_complete(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request, std::size_t head_size)
{
	if (!parse_request(request, head_size))
		return;
	if (request->path.size() > MAX_TARGET_BYTES)
		return answer_and_close(std::move(socket), std::move(request), 414);

	// a body is read by its length only; one sent in chunks is not taken
	// for the next request
	if (find_header(request->headers, "Transfer-Encoding"))
		return answer_and_close(std::move(socket), std::move(request), 501);
	auto const lengths = request->headers.equal_range("Content-Length");
	if (lengths.first == lengths.second)
		return find_resource(std::move(socket), std::move(request));
	std::uint64_t length = 0;
	bool first = true;
	for (auto header = lengths.first; header != lengths.second; ++header, first = false)
	{
		std::uint64_t value = 0;
		if (!parse_content_length(header->second, value))
			return report(request, std::make_error_code(std::errc::protocol_error));
		// lengths that disagree leave the body's end unknown
		if (!first && (value != length))
			return answer_and_close(std::move(socket), std::move(request), 400);
		length = value;
	}
	if (length > MAX_BODY_BYTES)
		return answer_and_close(std::move(socket), std::move(request), 413);
	if (length && !request->reserve_body(bodies, length))
		return answer_and_close(std::move(socket), std::move(request), 503);
	timer_ptr timer = get_timeout_timer(socket, settings.content_timeout);
	read_content(std::move(socket), std::move(request), length, std::move(timer));
}

template <class socket_type>
void ServerBase<socket_type>::read_content(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request, std::uint64_t length, timer_ptr timer)
{
	byte_buffer &buffer = *request->read_buffer;
	if (buffer.unread() >= length)
	{
		cancel(timer);
		request->content.assign(buffer.next(), std::size_t(length));
		buffer.consume(std::size_t(length));
		return find_resource(std::move(socket), std::move(request));
	}
	socket_type &s = *socket;
	s.async_read_some(asio::buffer(buffer.chunk),
			[this, socket = std::move(socket), request = std::move(request), length, timer = std::move(timer)]
			(const asio::error_code &error, std::size_t count) mutable
			{
				if (error)
				{
					cancel(timer);
					return report(request, error);
				}
				request->read_buffer->append(count);
				read_content(std::move(socket), std::move(request), length, std::move(timer));
			});
}

template <class socket_type>
void ServerBase<socket_type>::find_resource(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request)
{
	std::unique_lock<std::mutex> lock(resource_mutex);
	if (on_upgrade && find_header(request->headers, "Upgrade"))
	{
		lock.unlock();
		socket->attach();
		return on_upgrade(std::move(socket), std::move(request));
	}

	bool const head_only = request->method == "HEAD";
	std::string const &method = head_only ? std::string("GET") : request->method;
	std::smatch match;
	for (auto &entry : resources)
	{
		auto const route = entry.second.find(method);
		if (route == entry.second.end() || !std::regex_match(request->path, match, entry.first.regex))
			continue;
		request->path_keys = route->second.first;
		for (std::size_t i = 0; i < request->path_keys.size(); ++i)
			request->path_params.emplace(request->path_keys[i].name, (i + 1 < match.size()) ? match[i + 1].str() : std::string());
		return write_response(std::move(socket), std::move(request), route->second.second, head_only);
	}

	auto const fallback = default_resources.find(method);
	if (fallback != default_resources.end())
		return write_response(std::move(socket), std::move(request), fallback->second, head_only);
	lock.unlock();
	if (method != "GET")
		answer_and_close(std::move(socket), std::move(request), 405, "Allow: GET, HEAD\r\n");
}

template <class socket_type>
void ServerBase<socket_type>::write_response(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request, const handler &function, bool head_only)
{
	// the answer leaves when the last handle to it goes
	std::shared_ptr<Response> response(new Response(socket, head_only), [this, socket, request] (Response *done)
			{
				std::shared_ptr<Response> const last(done);
				if (done->failed)
				{
					done->output = status_line(500);
					done->output += "\r\nContent-Length: 0\r\n\r\n";
					done->body.reset();
					done->close = true;
				}
				done->close = done->close || closes_after(*request);
				bool const close = done->close;
				send(last, [this, socket, request, close] (const std::error_code &error)
						{ sent(socket, request, nullptr, error, close); });
			});
	try
	{
		function(response, request);
	}
	catch (...)
	{
		response->failed = true;
		report(request, std::make_error_code(std::errc::protocol_error));
	}
}

// Most answers fit the socket's send buffer: they are written at once and
// need no timeout. What has to wait for the socket (the rest of the head, a
// file body) goes on under the content timeout.
template <class socket_type>
template <class Callback>
void ServerBase<socket_type>::send(std::shared_ptr<Response> response, Callback callback)
{
	socket_type &s = *response->socket;
	std::string const &output = response->output;
	asio::error_code error;
	std::size_t written = 0;
	while (written < output.size())
	{
		ssize_t const n = ::send(s.descriptor(), output.data() + written, output.size() - written, MSG_DONTWAIT | MSG_NOSIGNAL);
		if (n > 0)
			written += std::size_t(n);
		else if ((n < 0) && (errno == EINTR))
			continue;
		else
		{
			if ((n < 0) && (errno != EAGAIN) && (errno != EWOULDBLOCK))
				error = asio::error_code(errno, asio::system_category());
			break;
		}
	}
	// the answer may be written from a handler under the resource lock: what
	// follows it (the next request of the connection) runs after, as it
	// would after a wait. An answer that ends its connection is followed by
	// the close at once, on the server's thread: the client reads the end of
	// the stream with the answer.
	if (!response->body && !error && (written == output.size()) && response->close
			&& io_context->get_executor().running_in_this_thread())
		return callback(error);
	if ((!response->body && !error && (written == output.size())) || error)
		return asio::post(s.get_executor(), [callback = std::move(callback), error] () mutable { callback(error); });
	response->timeout = get_timeout_timer(response->socket, settings.content_timeout);
	auto finish = [response, callback = std::move(callback)] (const std::error_code &done) mutable
			{
				cancel(response->timeout);
				callback(done);
			};
	if (written == response->output.size())
		return asio::post(s.get_executor(), [this, response = std::move(response), finish = std::move(finish)] () mutable
				{ send_body(std::move(response), std::move(finish)); });
	asio::async_write(s, asio::buffer(response->output.data() + written, response->output.size() - written),
			[this, response, finish = std::move(finish)] (const asio::error_code &failed, std::size_t) mutable
			{
				if (!failed && response->body)
					return send_body(std::move(response), std::move(finish));
				finish(failed);
			});
}

// The file goes from the page cache to the socket; a full send buffer waits
// until the socket can take more.
template <class socket_type>
template <class Callback>
void ServerBase<socket_type>::send_body(std::shared_ptr<Response> response, Callback callback)
{
	socket_type &s = *response->socket;
	file_body &body = *response->body;
	asio::error_code error;
	s.native_non_blocking(true, error);
	while (!error && (body.offset < body.size))
	{
		ssize_t const n = ::sendfile(s.native_handle(), body.fd, &body.offset, std::size_t(body.size - body.offset));
		if (n > 0)
			continue;
		if ((n < 0) && (errno == EAGAIN || errno == EWOULDBLOCK))
		{
			s.async_wait(socket_type::wait_write, [this, response = std::move(response), callback = std::move(callback)]
					(const asio::error_code &waited) mutable
					{
						if (waited)
							return callback(waited);
						send_body(std::move(response), std::move(callback));
					});
			return;
		}
		if ((n < 0) && (errno == EINTR))
			continue;
		// a file that shrank, or a socket that failed
		error = (n < 0) ? asio::error_code(errno, asio::system_category()) : asio::error::eof;
	}
	callback(error);
}

template <class socket_type>
void ServerBase<socket_type>::sent(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request, const timer_ptr &timer, const std::error_code &error, bool close)
{
	cancel(timer);
	if (error)
		return report(request, error);
	if (close)
		return linger(std::move(socket), request->read_buffer);
	char *end = nullptr;
	std::strtof(request->http_version.c_str(), &end);
	if (end == request->http_version.c_str())
		return report(request, std::make_error_code(std::errc::protocol_error));
	read_request_and_content(std::move(socket), request->read_buffer);
}

template <class socket_type>
void ServerBase<socket_type>::answer_and_close(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request, int code, const char *extra)
{
	auto response = std::make_shared<Response>(socket, false);
	response->close = true;
	response->output = status_line(code);
	response->output += "\r\n";
	response->output += extra;
	response->output += "Content-Length: 0\r\n\r\n";
	send(std::move(response), [this, socket = std::move(socket), request = std::move(request)] (const std::error_code &error)
			{ sent(socket, request, nullptr, error, true); });
}

// An answer that ends its connection: what the client still sends is
// drained first, so that it does not reset the connection before the
// client has read the answer.
template <class socket_type>
void ServerBase<socket_type>::linger(std::shared_ptr<socket_type> socket, std::shared_ptr<byte_buffer> buffer)
{
	int pending = 0;
	if (!buffer->unread() && (::ioctl(socket->descriptor(), FIONREAD, &pending) == 0) && !pending)
	{
		// nothing unread: the close cannot reset what the client still reads,
		// and it sends the end of the stream itself
		socket->close_now();
		return;
	}
	socket->attach();
	drain_and_close(std::move(socket), std::move(buffer));
}

template class ServerBase<HTTP>;

void Server::accept()
{
	acceptor->async_wait(asio::socket_base::wait_read, [this] (const asio::error_code &error)
			{
				if (!error)
					return take_connections();
				if ((error != asio::error::operation_aborted) && acceptor->is_open())
				{
					accept();
					if (on_error)
						on_error(std::make_shared<Request>(nullptr), error);
				}
			});
}

// The listener signals new arrivals only, so it is drained before it is
// waited on again; a long queue is taken in turns with the rest of the loop.
// Each request has mostly arrived with its connection and is served before
// the next connection is taken.
void Server::take_connections()
{
	if (!acceptor->is_open())
		return;
	for (int taken = 0; taken < 16; ++taken)
	{
		sockaddr_in peer{};
		socklen_t length = sizeof(peer);
		int const fd = ::accept4(acceptor->native_handle(), reinterpret_cast<sockaddr *>(&peer), &length, SOCK_CLOEXEC);
		if (fd < 0)
		{
			int const failure = errno;
			if ((failure == EINTR) || (failure == ECONNABORTED))
				continue;
			if (accept_must_wait(failure))
				retry_later();
			else
				accept();
			if ((failure != EAGAIN) && (failure != EWOULDBLOCK) && on_error)
				on_error(std::make_shared<Request>(nullptr), asio::error_code(failure, asio::system_category()));
			return;
		}
		auto socket = std::make_shared<HTTP>(*io_context);
		socket->adopt(fd);
		auto buffer = std::make_shared<byte_buffer>();
		buffer->peer_address = asio::ip::address_v4(ntohl(peer.sin_addr.s_addr)).to_string();
		buffer->peer_port = ntohs(peer.sin_port);
		try
		{
			read_request_and_content(std::move(socket), std::move(buffer));
		}
		catch (...)
		{
			accept();
			throw;
		}
	}
	asio::post(*io_context, [this] () { take_connections(); });
}

// The connections that could not be taken are still queued on the listener,
// which signals no new arrival for them: they are taken when the wait ends.
void Server::retry_later()
{
	if (!m_retry)
		m_retry = std::make_unique<asio::steady_timer>(*io_context);
	m_retry->expires_after(ACCEPT_RETRY);
	m_retry->async_wait([this] (const asio::error_code &error)
			{
				if (!error)
					take_connections();
			});
}

} // namespace webpp
