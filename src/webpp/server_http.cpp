// The HTTP/1.x server, and the pieces both servers share.
#include "server_http.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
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
	regex = path2regex::path_to_regex(text, keys ? *keys : ignored, path2regex::options_map{ { "sensitive", true } });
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

deadline_ptr close_when_stalled(const std::shared_ptr<asio::ip::tcp::socket> &socket, std::int64_t seconds)
{
	if (seconds <= 0)
		return nullptr;
	auto deadline = std::make_shared<progress_deadline>(socket->get_executor(), std::chrono::seconds(seconds),
			[socket] () { close_socket(*socket); });
	deadline->start();
	return deadline;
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

bool is_tchar(char c)
{
	unsigned char const u = static_cast<unsigned char>(c);
	if (std::isalnum(u) && (u < 0x80))
		return true;
	return (c != '\0') && (std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

bool is_token(std::string_view text)
{
	return !text.empty() && std::all_of(text.begin(), text.end(), is_tchar);
}

bool is_ows(char c)
{
	return (c == ' ') || (c == '\t');
}

std::string_view trim_ows(std::string_view text)
{
	while (!text.empty() && is_ows(text.front()))
		text.remove_prefix(1);
	while (!text.empty() && is_ows(text.back()))
		text.remove_suffix(1);
	return text;
}

bool same_text(std::string_view a, std::string_view b)
{
	return (a.size() == b.size()) && std::equal(a.begin(), a.end(), b.begin(), [] (char x, char y)
			{ return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// The next line of a head, its LF and a CR right before it removed; false
// at the end of the text.
bool next_line(std::string_view &text, std::string_view &line)
{
	if (text.empty())
		return false;
	std::size_t const end = text.find('\n');
	line = text.substr(0, end);
	text.remove_prefix((end == std::string_view::npos) ? text.size() : end + 1);
	if (!line.empty() && (line.back() == '\r'))
		line.remove_suffix(1);
	return true;
}

// the methods HTTP defines; the others are not implemented
constexpr const char *KNOWN_METHODS[] = { "GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH" };

// A request line: method, target and version, one space apart. An
// absolute-form target gives its authority and leaves its path.
int parse_request_line(std::string_view line, Request &request)
{
	std::size_t const s1 = line.find(' ');
	if (s1 == std::string_view::npos)
		return 400;
	std::size_t const s2 = line.find(' ', s1 + 1);
	if ((s2 == std::string_view::npos) || (line.find(' ', s2 + 1) != std::string_view::npos))
		return 400;
	std::string_view const method = line.substr(0, s1), target = line.substr(s1 + 1, s2 - s1 - 1), version = line.substr(s2 + 1);
	// the version first: the refusals of the rest are answered in it
	if ((version.size() != 8) || (version.substr(0, 5) != "HTTP/") || !std::isdigit(static_cast<unsigned char>(version[5]))
			|| (version[6] != '.') || !std::isdigit(static_cast<unsigned char>(version[7])))
		return 400;
	request.http_version.assign(version.substr(5));
	if ((request.http_version != "1.0") && (request.http_version != "1.1"))
		return 505;
	if (!is_token(method) || target.empty())
		return 400;
	if (std::any_of(target.begin(), target.end(), [] (char c) { return (static_cast<unsigned char>(c) <= 0x20) || (c == 0x7f); }))
		return 400;
	request.method.assign(method);
	if (std::none_of(std::begin(KNOWN_METHODS), std::end(KNOWN_METHODS), [method] (const char *known) { return method == known; }))
		return 501;
	// the whole target as sent, an absolute one's scheme and authority too
	if (target.size() > MAX_TARGET_BYTES)
		return 414;

	if (target.front() == '/')
	{
		request.path.assign(target);
		return 0;
	}
	// "http://authority/path?query": the authority takes the Host's place
	std::size_t const scheme = target.find("://");
	if ((scheme == std::string_view::npos) || !same_text(target.substr(0, scheme), "http"))
	{
		if ((method != "OPTIONS") || (target != "*"))
			return 400;
		request.path.assign(target);
		return 0;
	}
	std::string_view const rest = target.substr(scheme + 3);
	std::size_t const path = rest.find_first_of("/?");
	request.authority.assign(rest.substr(0, path));
	if (request.authority.empty())
		return 400;
	request.path = (path == std::string_view::npos) ? std::string("/") : std::string(rest.substr(path));
	if (request.path.front() == '?')
		request.path.insert(0, 1, '/');
	return 0;
}

// A header line: a token, a colon right after it, and a value of visible
// bytes, spaces and tabs; the white space around the value is not its.
int parse_header_line(std::string_view line, Request &request)
{
	std::size_t const colon = line.find(':');
	if ((colon == std::string_view::npos) || !is_token(line.substr(0, colon)))
		return 400;
	std::string_view const value = trim_ows(line.substr(colon + 1));
	if (std::any_of(value.begin(), value.end(), [] (char c)
			{ unsigned char const u = static_cast<unsigned char>(c); return ((u < 0x20) && (c != '\t')) || (u == 0x7f); }))
		return 400;
	request.headers.emplace(std::string(line.substr(0, colon)), std::string(value));
	return 0;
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

std::size_t head_size(std::string_view data, std::size_t from)
{
	for (std::size_t lf = data.find('\n', from); lf != std::string_view::npos; lf = data.find('\n', lf + 1))
	{
		// an empty line: LF right after the line before's LF, or CR LF
		if ((lf >= 1) && (data[lf - 1] == '\n'))
			return lf + 1;
		if ((lf >= 2) && (data[lf - 1] == '\r') && (data[lf - 2] == '\n'))
			return lf + 1;
	}
	return std::string_view::npos;
}

bool parse_request(std::string_view head, Request &request, int *refusal)
{
	int ignored;
	int &status = refusal ? *refusal : ignored;
	status = 400;
	std::string_view line;
	if (!next_line(head, line) || (line.find('\r') != std::string_view::npos))
		return false;
	if ((status = parse_request_line(line, request)) != 0)
		return false;
	status = 400;
	while (next_line(head, line) && !line.empty())
	{
		// a folded line, or a CR that ends no line
		if (is_ows(line.front()) || (line.find('\r') != std::string_view::npos) || parse_header_line(line, request))
			return false;
	}
	status = 0;
	return true;
}

bool parse_content_length(std::string_view text, std::uint64_t &length)
{
	// "5, 5" is one length said twice
	bool first = true;
	std::uint64_t value = 0;
	while (true)
	{
		std::size_t const comma = text.find(',');
		std::string_view const item = trim_ows(text.substr(0, comma));
		if (item.empty())
			return false;
		std::uint64_t number = 0;
		for (char c : item)
		{
			if ((c < '0') || (c > '9') || (number > (UINT64_MAX - unsigned(c - '0')) / 10))
				return false;
			number = number * 10 + unsigned(c - '0');
		}
		if (!first && (number != value))
			return false;
		value = number;
		first = false;
		if (comma == std::string_view::npos)
			break;
		text.remove_prefix(comma + 1);
	}
	length = value;
	return true;
}

bool has_token(std::string_view list, std::string_view token)
{
	while (true)
	{
		std::size_t const comma = list.find(',');
		if (same_text(trim_ows(list.substr(0, comma)), token))
			return true;
		if (comma == std::string_view::npos)
			return false;
		list.remove_prefix(comma + 1);
	}
}

bool well_formed_host(std::string_view host)
{
	std::size_t colon = std::string_view::npos;
	if (!host.empty() && (host.front() == '['))
	{
		std::size_t const end = host.find(']');
		if ((end == std::string_view::npos) || ((end + 1 < host.size()) && (host[end + 1] != ':')))
			return false;
		colon = (end + 1 < host.size()) ? end + 1 : std::string_view::npos;
	}
	else
	{
		colon = host.find(':');
		if (host.find(':', (colon == std::string_view::npos) ? host.size() : colon + 1) != std::string_view::npos)
			return false;
	}
	if (colon == std::string_view::npos)
		return true;
	std::string_view const port = host.substr(colon + 1);
	if ((port.size() > 5) || !std::all_of(port.begin(), port.end(), [] (char c) { return (c >= '0') && (c <= '9'); }))
		return false;
	return port.empty() || (std::stoul(std::string(port)) <= 65535);
}

bool loopback_host(std::string_view host)
{
	if (!host.empty() && (host.front() == '['))
	{
		std::size_t const end = host.find(']');
		if (end == std::string_view::npos)
			return false;
		std::string_view const rest = host.substr(end + 1);
		return same_text(host.substr(0, end + 1), "[::1]") && (rest.empty() || (rest.front() == ':'));
	}
	std::size_t const colon = host.find(':');
	if (colon != std::string_view::npos)
	{
		std::string_view const port = host.substr(colon + 1);
		if (!std::all_of(port.begin(), port.end(), [] (char c) { return (c >= '0') && (c <= '9'); }))
			return false;
		host = host.substr(0, colon);
	}
	std::string name(host);
	std::transform(name.begin(), name.end(), name.begin(), [] (unsigned char c) { return char(std::tolower(c)); });
	if (!name.empty() && (name.back() == '.'))
		name.pop_back();
	if ((name == "localhost") || ((name.size() > 10) && (name.compare(name.size() - 10, 10, ".localhost") == 0)))
		return true;
	in_addr address{};
	return (::inet_pton(AF_INET, name.c_str(), &address) == 1) && ((ntohl(address.s_addr) >> 24) == 127);
}

int request_refusal(const Request &request, std::uint64_t &length)
{
	length = 0;
	auto const hosts = request.headers.equal_range("Host");
	std::size_t const host_count = std::size_t(std::distance(hosts.first, hosts.second));
	if ((host_count > 1) || (!host_count && (request.http_version == "1.1")))
		return 400;
	if (!request.authority.empty() ? !well_formed_host(request.authority) : (host_count && !well_formed_host(hosts.first->second)))
		return 400;
	// a page whose name was bound to this address reads nothing here
	if (!request.authority.empty() ? !loopback_host(request.authority) : (host_count && !loopback_host(hosts.first->second)))
		return 403;

	// a body is read by its length only; one sent in chunks is not taken
	// for the next request
	if (find_header(request.headers, "Transfer-Encoding"))
		return 501;
	auto const lengths = request.headers.equal_range("Content-Length");
	bool first = true;
	for (auto header = lengths.first; header != lengths.second; ++header, first = false)
	{
		std::uint64_t value = 0;
		// lengths that disagree leave the body's end unknown
		if (!parse_content_length(header->second, value) || (!first && (value != length)))
			return 400;
		length = value;
	}
	if (length > MAX_BODY_BYTES)
		return 413;
	auto const expects = request.headers.equal_range("Expect");
	for (auto header = expects.first; header != expects.second; ++header)
		if (!same_text(header->second, "100-continue"))
			return 417;
	return 0;
}

bool percent_decode(std::string_view text, std::string &decoded)
{
	auto const hex = [] (char c) -> int
	{
		if ((c >= '0') && (c <= '9'))
			return c - '0';
		c = char(std::tolower(static_cast<unsigned char>(c)));
		return ((c >= 'a') && (c <= 'f')) ? (c - 'a' + 10) : -1;
	};
	decoded.clear();
	decoded.reserve(text.size());
	for (std::size_t i = 0; i < text.size(); ++i)
	{
		if (text[i] != '%')
		{
			decoded += text[i];
			continue;
		}
		int const high = (i + 1 < text.size()) ? hex(text[i + 1]) : -1;
		int const low = (i + 2 < text.size()) ? hex(text[i + 2]) : -1;
		if ((high < 0) || (low < 0))
			return false;
		decoded += char((high << 4) | low);
		i += 2;
	}
	return true;
}

bool route_path(const std::string &target, std::string &path)
{
	return percent_decode(std::string_view(target).substr(0, std::min(target.find_first_of("?#"), target.size())), path);
}

std::string status_line(int code, bool http_11)
{
	auto const found = std::find_if(std::begin(STATUS_REASONS), std::end(STATUS_REASONS), [code] (const status_row &row) { return row.code == code; });
	std::string line = http_11 ? "HTTP/1.1 " : "HTTP/1.0 ";
	line += std::to_string(code);
	line += ' ';
	line += (found == std::end(STATUS_REASONS)) ? "Unknown" : found->reason;
	return line;
}

const std::string &date_header()
{
	// the server's own thread asks; a second is the field's resolution
	thread_local std::time_t made = -1;
	thread_local std::string text;
	std::time_t const now = std::time(nullptr);
	if (now != made)
	{
		std::tm parts{};
		::gmtime_r(&now, &parts);
		char field[64];
		static constexpr const char *DAYS[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
		static constexpr const char *MONTHS[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
		std::snprintf(field, sizeof(field), "Date: %s, %02d %s %04d %02d:%02d:%02d GMT\r\n", DAYS[parts.tm_wday % 7], parts.tm_mday,
				MONTHS[parts.tm_mon % 12], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
		text = field;
		made = now;
	}
	return text;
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
	if (size <= m_charged)
		return true;
	std::size_t const more = size - m_charged;
	if (budget->fetch_add(more) + more > MAX_BUFFERED_BODY_BYTES)
	{
		*budget -= more;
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
	output += status_line(code, m_http_11);
	output += "\r\n";
	output += date_header();
	if (m_http_11 && close)
		output += "Connection: close\r\n";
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

namespace {

// Each connection may hold two descriptors, its socket and a file it sends;
// an eighth of the limit (at least 32) stays for the rest of the process.
std::size_t connections_for_descriptors()
{
	rlimit limit{};
	if ((::getrlimit(RLIMIT_NOFILE, &limit) != 0) || (limit.rlim_cur == RLIM_INFINITY))
		return 0;
	std::size_t const descriptors = std::size_t(limit.rlim_cur);
	std::size_t const kept = std::max<std::size_t>(32, descriptors / 8);
	return (descriptors > kept + 2) ? (descriptors - kept) / 2 : 1;
}

} // anonymous namespace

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
	m_connection_limit = settings.max_connections ? settings.max_connections : connections_for_descriptors();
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
	if (request.http_version != "1.1")
		return true;
	auto const range = request.headers.equal_range("Connection");
	return std::any_of(range.first, range.second, [] (const auto &header) { return has_token(header.second, "close"); });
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
	// empty lines before a request (after a body, say) are not one
	while (buffer.unread() && ((*buffer.next() == '\n') || ((*buffer.next() == '\r') && (buffer.unread() >= 2) && (buffer.next()[1] == '\n'))))
	{
		buffer.consume((*buffer.next() == '\n') ? 1 : 2);
		scanned = 0;
	}
	std::string_view const unread(buffer.next(), buffer.unread());
	std::size_t const end = head_size(unread, (scanned > 2) ? scanned - 2 : 0);
	if (end != std::string_view::npos)
	{
		cancel(timer);
		if (end > MAX_HEAD_BYTES)
			return answer_and_close(std::move(socket), std::move(request), 431);
		return head_complete(std::move(socket), std::move(request), end);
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
bool ServerBase<socket_type>::parse_request(std::shared_ptr<Request> request, std::size_t size, int &refusal)
{
	byte_buffer &buffer = *request->read_buffer;
	bool const parsed = webpp::parse_request(std::string_view(buffer.next(), size), *request, &refusal);
	buffer.consume(size);
	return parsed;
}

template <class socket_type>
bool ServerBase<socket_type>::serves(const std::string &method)
{
	std::string const &served = (method == "HEAD") ? std::string("GET") : method;
	std::lock_guard<std::mutex> lock(resource_mutex);
	if (default_resources.count(served))
		return true;
	return std::any_of(resources.begin(), resources.end(), [&served] (const auto &entry) { return entry.second.count(served) != 0; });
}

template <class socket_type>
void ServerBase<socket_type>::head_complete(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request, std::size_t head_size)
{
	int refusal = 0;
	bool const parsed = parse_request(request, head_size, refusal);
	if (request->path.size() > MAX_TARGET_BYTES)
		return answer_and_close(std::move(socket), std::move(request), 414);
	if (!parsed)
		return answer_and_close(std::move(socket), std::move(request), refusal);
	std::uint64_t length = 0;
	if ((refusal = request_refusal(*request, length)) != 0)
		return answer_and_close(std::move(socket), std::move(request), refusal);
	// refused before its body is read: a client that waits to be told to
	// send it is told no at once
	if (!wants_websocket(*request) && !serves(request->method))
		return answer_and_close(std::move(socket), std::move(request), 405, "Allow: GET, HEAD\r\n");
	if (!length)
		return find_resource(std::move(socket), std::move(request));
	byte_buffer &buffer = *request->read_buffer;
	if ((buffer.unread() < length) && (request->http_version == "1.1") && find_header(request->headers, "Expect"))
	{
		static constexpr char CONTINUE[] = "HTTP/1.1 100 Continue\r\n\r\n";
		// a few bytes into an empty send buffer; a client that cannot take
		// them sends its body after its own wait
		(void)::send(socket->descriptor(), CONTINUE, sizeof(CONTINUE) - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
	}
	read_content(std::move(socket), std::move(request), length, nullptr);
}

// The body counts against the budget as its bytes come, so heads that only
// announce one hold nothing; its wait starts again with every read.
template <class socket_type>
void ServerBase<socket_type>::read_content(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request, std::uint64_t length, deadline_ptr deadline)
{
	byte_buffer &buffer = *request->read_buffer;
	if (!request->reserve_body(bodies, std::min<std::uint64_t>(buffer.unread(), length)))
	{
		cancel(deadline);
		return answer_and_close(std::move(socket), std::move(request), 503);
	}
	if (buffer.unread() >= length)
	{
		cancel(deadline);
		request->content.assign(buffer.next(), std::size_t(length));
		buffer.consume(std::size_t(length));
		return find_resource(std::move(socket), std::move(request));
	}
	if (!deadline)
	{
		socket->attach();
		deadline = close_when_stalled(socket, settings.content_timeout);
	}
	touch(deadline);
	socket_type &s = *socket;
	s.async_read_some(asio::buffer(buffer.chunk),
			[this, socket = std::move(socket), request = std::move(request), length, deadline = std::move(deadline)]
			(const asio::error_code &error, std::size_t count) mutable
			{
				if (error)
				{
					cancel(deadline);
					return report(request, error);
				}
				request->read_buffer->append(count);
				read_content(std::move(socket), std::move(request), length, std::move(deadline));
			});
}

template <class socket_type>
void ServerBase<socket_type>::find_resource(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request)
{
	if (wants_websocket(*request))
	{
		socket->attach();
		return on_upgrade(std::move(socket), std::move(request));
	}

	std::unique_lock<std::mutex> lock(resource_mutex);
	bool const head_only = request->method == "HEAD";
	std::string const &method = head_only ? std::string("GET") : request->method;
	// routes name decoded paths: the query and what follows are not theirs,
	// and a path with a bad escape is left to the default
	std::string path;
	bool const decoded = route_path(request->path, path);
	std::smatch match;
	for (auto &entry : resources)
	{
		auto const route = entry.second.find(method);
		if (!decoded || (route == entry.second.end()) || !std::regex_match(path, match, entry.first.regex))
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
	answer(std::move(socket), std::move(request), (method == "GET") ? 404 : 405, closes_after(*request), (method == "GET") ? "" : "Allow: GET, HEAD\r\n");
}

template <class socket_type>
bool ServerBase<socket_type>::wants_websocket(const Request &request) const
{
	// another protocol asked for, or one over HTTP/1.0, is no reason to
	// leave this one: the request is answered as it stands
	if (!on_upgrade || (request.http_version != "1.1"))
		return false;
	auto const range = request.headers.equal_range("Upgrade");
	return std::any_of(range.first, range.second, [] (const auto &header) { return has_token(header.second, "websocket"); });
}

template <class socket_type>
void ServerBase<socket_type>::write_response(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request, const handler &function, bool head_only)
{
	// the answer leaves when the last handle to it goes
	bool const http_11 = request->http_version == "1.1";
	std::shared_ptr<Response> response(new Response(socket, head_only, http_11, closes_after(*request)), [this, socket, request] (Response *done)
			{
				std::shared_ptr<Response> const last(done);
				if (done->failed)
				{
					done->output.clear();
					done->close = true;
					done->status(500);
					done->output += "Content-Length: 0\r\n\r\n";
					done->body.reset();
				}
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
	response->socket->attach();
	response->timeout = close_when_stalled(response->socket, settings.content_timeout);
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
		{
			// a reader that keeps taking the file is not cut off
			touch(response->timeout);
			continue;
		}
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
	read_request_and_content(std::move(socket), request->read_buffer);
}

template <class socket_type>
void ServerBase<socket_type>::answer_and_close(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request, int code, const char *extra)
{
	answer(std::move(socket), std::move(request), code, true, extra);
}

// A request whose version is not known yet is answered as the server's own,
// HTTP/1.1.
template <class socket_type>
void ServerBase<socket_type>::answer(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request, int code, bool close, const char *extra)
{
	auto response = std::make_shared<Response>(socket, false, request->http_version != "1.0", close);
	response->status(code);
	response->output += extra;
	response->output += "Content-Length: 0\r\n\r\n";
	send(std::move(response), [this, socket = std::move(socket), request = std::move(request), close] (const std::error_code &error)
			{ sent(socket, request, nullptr, error, close); });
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
		if (m_connection_limit && (connections->load() >= m_connection_limit))
		{
			turn_away(fd);
			continue;
		}
		auto socket = std::make_shared<HTTP>(*io_context);
		socket->adopt(fd, connections);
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

// What the client has sent is read first, so that the close after the
// answer does not reset the connection before the client has read it.
void Server::turn_away(int fd)
{
	char discard[4096];
	while (::recv(fd, discard, sizeof(discard), MSG_DONTWAIT) > 0) { }
	std::string answer = status_line(503, true);
	answer += "\r\n";
	answer += date_header();
	answer += "Connection: close\r\nContent-Length: 0\r\n\r\n";
	(void)::send(fd, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
	::shutdown(fd, SHUT_WR);
	::close(fd);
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
