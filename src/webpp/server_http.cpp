// The HTTP/1.x server: reads a head, a body sized by Content-Length, picks
// a handler by method and path pattern and writes its response; keeps an
// HTTP/1.1 connection for the next request, starting from the bytes already
// read past the last one.
#include "webpp_asio.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/sendfile.h>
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

context::context() : m_impl(std::make_unique<impl>()) { }
context::~context() = default;
void context::run() { m_impl->io.run(); }
void context::stop() { m_impl->io.stop(); }
void context::restart() { m_impl->io.restart(); }
bool context::stopped() const { return m_impl->io.stopped(); }

void close_stream(stream &socket)
{
	asio::error_code ignored;
	socket.socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
	socket.socket.close(ignored);
}

timer_ptr timeout_timer(const std::shared_ptr<stream> &socket, std::int64_t seconds)
{
	if (seconds <= 0)
		return nullptr;
	auto timer = std::make_shared<asio::steady_timer>(socket->socket.get_executor());
	timer->expires_after(std::chrono::seconds(seconds));
	timer->async_wait([socket] (const asio::error_code &error)
			{
				if (!error)
					close_stream(*socket);
			});
	return timer;
}

void open_loopback(asio::ip::tcp::acceptor &acceptor, std::uint16_t port, bool reuse_address)
{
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
	acceptor.listen(4096, error);
	if (error)
		throw std::system_error(error, "listen");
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

namespace {

// An open file that a response sends as its body.
struct file_body
{
	~file_body()
	{
		if (fd >= 0)
			::close(fd);
	}

	int fd = -1;
	off_t offset = 0;
	off_t size = 0;
};

// Collects the answer; a HEAD request gets the same head without the body.
class response_impl final : public Response
{
public:
	explicit response_impl(bool head_only) : m_head_only(head_only) { }

	Response &status(int code) override
	{
		output += status_line(code);
		output += "\r\n";
		return *this;
	}

	void type(const std::string &text) override
	{
		header_text += "Content-Type: ";
		header_text += text;
		header_text += "\r\n";
	}

	void send(const std::string &body) override
	{
		output += header_text;
		header_text.clear();
		output += "Content-Length: ";
		output += std::to_string(body.size());
		output += "\r\n\r\n";
		if (!m_head_only)
			output += body;
	}

	std::size_t size() const override { return output.size(); }

	void send_file(int fd, std::uint64_t size) override
	{
		auto opened = std::make_shared<file_body>();
		opened->fd = fd;
		opened->size = off_t(size);
		output += header_text;
		header_text.clear();
		output += "Content-Length: ";
		output += std::to_string(size);
		output += "\r\n\r\n";
		if (m_head_only)
			return;
		// a small file goes out with its head in one write: one segment, one
		// wakeup of the client
		if (size <= SMALL_FILE_BYTES)
		{
			std::size_t const head = output.size();
			output.resize(head + std::size_t(size));
			std::size_t done = 0;
			while (done < size)
			{
				ssize_t const n = ::pread(fd, output.data() + head + done, std::size_t(size) - done, off_t(done));
				if (n <= 0)
				{
					if ((n < 0) && (errno == EINTR))
						continue;
					failed = true;
					return;
				}
				done += std::size_t(n);
			}
			return;
		}
		body = std::move(opened);
	}

	static constexpr std::uint64_t SMALL_FILE_BYTES = 64 * 1024;

	std::string output;
	std::shared_ptr<file_body> body;
	std::string header_text;
	bool failed = false;

private:
	bool const m_head_only;
};

} // anonymous namespace

struct http_server::impl
{
	explicit impl(http_server &owner) : server(owner) { }

	void accept();
	void read_request(std::shared_ptr<stream> socket);
	void read_head(std::shared_ptr<stream> socket, std::shared_ptr<Request> request, timer_ptr timer, std::size_t scanned);
	void head_complete(std::shared_ptr<stream> socket, std::shared_ptr<Request> request, std::size_t head_size);
	void read_body(std::shared_ptr<stream> socket, std::shared_ptr<Request> request, std::uint64_t length, timer_ptr timer);
	void find_resource(std::shared_ptr<stream> socket, std::shared_ptr<Request> request);
	void write_response(std::shared_ptr<stream> socket, std::shared_ptr<Request> request, const handler &function, bool head_only);
	void send(std::shared_ptr<stream> socket, std::shared_ptr<Request> request, timer_ptr timer, std::string &&output, bool close,
			std::shared_ptr<file_body> body = nullptr);
	void send_body(std::shared_ptr<stream> socket, std::shared_ptr<Request> request, timer_ptr timer, bool close, std::shared_ptr<file_body> body);
	void sent(std::shared_ptr<stream> socket, std::shared_ptr<Request> request, const timer_ptr &timer, const std::error_code &error, bool close);
	void answer_and_close(std::shared_ptr<stream> socket, std::shared_ptr<Request> request, int code, const char *extra = "");
	void linger(std::shared_ptr<stream> socket);
	void report(const std::shared_ptr<Request> &request, const std::error_code &error)
	{
		if (server.on_error)
			server.on_error(request, error);
	}

	http_server &server;
	std::shared_ptr<context> io;
	std::optional<asio::ip::tcp::acceptor> acceptor;
};

void http_server::impl::accept()
{
	auto socket = std::make_shared<stream>(io->get().io);
	acceptor->async_accept(socket->socket, [this, socket] (const asio::error_code &error)
			{
				if (error != asio::error::operation_aborted)
					accept();
				if (error)
				{
					if (error != asio::error::operation_aborted)
						report(std::make_shared<Request>(), error);
					return;
				}
				asio::error_code ignored;
				socket->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
				read_request(socket);
			});
}

void http_server::impl::read_request(std::shared_ptr<stream> socket)
{
	auto request = std::make_shared<Request>();
	asio::error_code error;
	auto const peer = socket->socket.remote_endpoint(error);
	if (!error)
	{
		request->peer_address = peer.address().to_string();
		request->peer_port = peer.port();
	}
	timer_ptr timer = timeout_timer(socket, server.settings.request_timeout);
	read_head(std::move(socket), std::move(request), std::move(timer), 0);
}

void http_server::impl::read_head(std::shared_ptr<stream> socket, std::shared_ptr<Request> request, timer_ptr timer, std::size_t scanned)
{
	std::string_view const unread(socket->next(), socket->unread());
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
	stream &s = *socket;
	s.socket.async_read_some(asio::buffer(s.chunk),
			[this, socket = std::move(socket), request = std::move(request), timer = std::move(timer), scanned = unread.size()]
			(const asio::error_code &error, std::size_t count) mutable
			{
				if (error)
				{
					cancel(timer);
					return report(request, error);
				}
				socket->append(count);
				read_head(std::move(socket), std::move(request), std::move(timer), scanned);
			});
}

void http_server::impl::head_complete(std::shared_ptr<stream> socket, std::shared_ptr<Request> request, std::size_t head_size)
{
	bool const parsed = parse_request(std::string_view(socket->next(), head_size), *request);
	socket->consume(head_size);
	if (!parsed)
		return;
	if (request->path.size() > MAX_TARGET_BYTES)
		return answer_and_close(std::move(socket), std::move(request), 414);

	const std::string *const length_text = find_header(request->headers, "Content-Length");
	if (!length_text)
		return find_resource(std::move(socket), std::move(request));
	std::uint64_t length = 0;
	if (!parse_content_length(*length_text, length))
		return report(request, std::make_error_code(std::errc::protocol_error));
	if (length > MAX_BODY_BYTES)
		return answer_and_close(std::move(socket), std::move(request), 413);
	timer_ptr timer = timeout_timer(socket, server.settings.content_timeout);
	read_body(std::move(socket), std::move(request), length, std::move(timer));
}

void http_server::impl::read_body(std::shared_ptr<stream> socket, std::shared_ptr<Request> request, std::uint64_t length, timer_ptr timer)
{
	if (socket->unread() >= length)
	{
		cancel(timer);
		request->content.assign(socket->next(), std::size_t(length));
		socket->consume(std::size_t(length));
		return find_resource(std::move(socket), std::move(request));
	}
	stream &s = *socket;
	s.socket.async_read_some(asio::buffer(s.chunk),
			[this, socket = std::move(socket), request = std::move(request), length, timer = std::move(timer)]
			(const asio::error_code &error, std::size_t count) mutable
			{
				if (error)
				{
					cancel(timer);
					return report(request, error);
				}
				socket->append(count);
				read_body(std::move(socket), std::move(request), length, std::move(timer));
			});
}

void http_server::impl::find_resource(std::shared_ptr<stream> socket, std::shared_ptr<Request> request)
{
	std::unique_lock<std::mutex> lock(server.resource_mutex);
	if (server.on_upgrade && find_header(request->headers, "Upgrade"))
	{
		lock.unlock();
		return server.on_upgrade(std::move(socket), std::move(request));
	}

	bool const head_only = request->method == "HEAD";
	std::string const &method = head_only ? std::string("GET") : request->method;
	std::smatch match;
	for (auto &entry : server.resources)
	{
		auto const route = entry.second.find(method);
		if (route == entry.second.end() || !std::regex_match(request->path, match, entry.first.regex))
			continue;
		request->path_keys = route->second.path_keys;
		for (std::size_t i = 0; i < request->path_keys.size(); ++i)
			request->path_params.emplace(request->path_keys[i].name, (i + 1 < match.size()) ? match[i + 1].str() : std::string());
		return write_response(std::move(socket), std::move(request), route->second.function, head_only);
	}

	auto const fallback = server.default_resources.find(method);
	if (fallback != server.default_resources.end())
		return write_response(std::move(socket), std::move(request), fallback->second, head_only);
	lock.unlock();
	if (method != "GET")
		answer_and_close(std::move(socket), std::move(request), 405, "Allow: GET, HEAD\r\n");
}

void http_server::impl::write_response(std::shared_ptr<stream> socket, std::shared_ptr<Request> request, const handler &function, bool head_only)
{
	timer_ptr timer = timeout_timer(socket, server.settings.content_timeout);
	// the answer leaves when the last handle to it goes
	std::shared_ptr<response_impl> response(new response_impl(head_only), [this, socket, request, timer] (response_impl *done)
			{
				std::unique_ptr<response_impl> const owned(done);
				if (done->failed)
				{
					done->output = status_line(500);
					done->output += "\r\nContent-Length: 0\r\n\r\n";
					done->body.reset();
				}
				send(socket, request, timer, std::move(done->output), done->failed, std::move(done->body));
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

void http_server::impl::send(std::shared_ptr<stream> socket, std::shared_ptr<Request> request, timer_ptr timer, std::string &&output, bool close,
		std::shared_ptr<file_body> body)
{
	stream &s = *socket;
	s.output = std::move(output);
	asio::async_write(s.socket, asio::buffer(s.output),
			[this, socket = std::move(socket), request = std::move(request), timer = std::move(timer), close, body = std::move(body)]
			(const asio::error_code &error, std::size_t) mutable
			{
				if (!error && body)
					return send_body(std::move(socket), std::move(request), std::move(timer), close, std::move(body));
				sent(std::move(socket), std::move(request), timer, error, close);
			});
}

// The file goes from the page cache to the socket; a full send buffer waits
// until the socket can take more.
void http_server::impl::send_body(std::shared_ptr<stream> socket, std::shared_ptr<Request> request, timer_ptr timer, bool close, std::shared_ptr<file_body> body)
{
	asio::error_code error;
	socket->socket.native_non_blocking(true, error);
	while (!error && (body->offset < body->size))
	{
		ssize_t const n = ::sendfile(socket->socket.native_handle(), body->fd, &body->offset, std::size_t(body->size - body->offset));
		if (n > 0)
			continue;
		if ((n < 0) && (errno == EAGAIN || errno == EWOULDBLOCK))
		{
			stream &s = *socket;
			s.socket.async_wait(asio::ip::tcp::socket::wait_write,
					[this, socket = std::move(socket), request = std::move(request), timer = std::move(timer), close, body = std::move(body)]
					(const asio::error_code &waited) mutable
					{
						if (waited)
							return sent(std::move(socket), std::move(request), timer, waited, close);
						send_body(std::move(socket), std::move(request), std::move(timer), close, std::move(body));
					});
			return;
		}
		if ((n < 0) && (errno == EINTR))
			continue;
		// a file that shrank, or a socket that failed
		error = (n < 0) ? asio::error_code(errno, asio::system_category()) : asio::error::eof;
	}
	sent(std::move(socket), std::move(request), timer, error, close);
}

void http_server::impl::sent(std::shared_ptr<stream> socket, std::shared_ptr<Request> request, const timer_ptr &timer, const std::error_code &error, bool close)
{
	cancel(timer);
	if (error)
		return report(request, error);
	if (close)
		return linger(std::move(socket));
	char *end = nullptr;
	float const version = std::strtof(request->http_version.c_str(), &end);
	if (end == request->http_version.c_str())
		return report(request, std::make_error_code(std::errc::protocol_error));
	auto const range = request->headers.equal_range("Connection");
	bool const closing = std::any_of(range.first, range.second, [] (const auto &header)
			{ return case_insensitive_equals()(header.second, "close"); });
	if (closing || (double(version) <= 1.05))
		return linger(std::move(socket));
	read_request(std::move(socket));
}

void http_server::impl::answer_and_close(std::shared_ptr<stream> socket, std::shared_ptr<Request> request, int code, const char *extra)
{
	std::string output = status_line(code);
	output += "\r\n";
	output += extra;
	output += "Content-Length: 0\r\n\r\n";
	timer_ptr timer = timeout_timer(socket, server.settings.content_timeout);
	send(std::move(socket), std::move(request), std::move(timer), std::move(output), true);
}

// Ends the sending side and reads what the client still sends until it
// closes too (or a few seconds pass), so that unread input does not reset
// the connection before the client has read the answer.
void http_server::impl::linger(std::shared_ptr<stream> socket)
{
	asio::error_code ignored;
	if (!socket->unread() && !socket->socket.available(ignored) && !ignored)
	{
		// nothing unread: the close cannot reset what the client still reads
		close_stream(*socket);
		return;
	}
	socket->socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
	timer_ptr timer = timeout_timer(socket, 2);
	struct drain
	{
		void operator()(const asio::error_code &error, std::size_t)
		{
			if (error)
			{
				cancel(timer);
				asio::error_code ignored;
				socket->socket.close(ignored);
				return;
			}
			stream &s = *socket;
			s.socket.async_read_some(asio::buffer(s.chunk), std::move(*this));
		}
		std::shared_ptr<stream> socket;
		timer_ptr timer;
	};
	drain{ std::move(socket), std::move(timer) }(asio::error_code(), 0);
}

http_server::http_server() : m_impl(std::make_unique<impl>(*this)) { }

http_server::~http_server()
{
	if (m_impl->acceptor)
	{
		asio::error_code ignored;
		m_impl->acceptor->close(ignored);
	}
}

void http_server::set_context(std::shared_ptr<context> io)
{
	m_impl->io = std::move(io);
}

void http_server::start()
{
	bool const external = bool(m_impl->io);
	if (!external)
		m_impl->io = std::make_shared<context>();
	if (m_impl->io->stopped())
		m_impl->io->restart();
	if (!m_impl->acceptor)
		m_impl->acceptor.emplace(m_impl->io->get().io);
	open_loopback(*m_impl->acceptor, settings.port, settings.reuse_address);
	m_impl->accept();
	if (!external)
		m_impl->io->run();
}

void http_server::stop()
{
	if (!m_impl->acceptor)
		return;
	asio::error_code ignored;
	m_impl->acceptor->close(ignored);
}

void http_server::on_get(const std::string &pattern, handler function)
{
	std::lock_guard<std::mutex> lock(resource_mutex);
	std::vector<path2regex::Token> keys;
	regex_orderable key(pattern, &keys);
	auto &methods = resources.try_emplace(std::move(key)).first->second;
	methods["GET"] = route{ std::move(keys), std::move(function) };
}

} // namespace webpp
