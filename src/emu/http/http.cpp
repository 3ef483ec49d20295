// The HTTP manager: one I/O context on one server thread, the file route
// below the document root, the core's GET routes and WebSocket endpoints.
#include "http.h"

#include "corefile.h"
#include "osdcore.h"
#include "pathpattern.h"
#include "server_http.h"
#include "server_ws.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct mime_row { const char *extension; const char *type; };
constexpr mime_row mappings[] = {
	{ "aac", "audio/aac" }, { "aat", "application/font-sfnt" }, { "aif", "audio/x-aif" },
	{ "arj", "application/x-arj-compressed" }, { "asf", "video/x-ms-asf" }, { "avi", "video/x-msvideo" },
	{ "bmp", "image/bmp" }, { "cff", "application/font-sfnt" }, { "css", "text/css" }, { "csv", "text/csv" },
	{ "doc", "application/msword" }, { "eps", "application/postscript" }, { "exe", "application/octet-stream" },
	{ "gif", "image/gif" }, { "gz", "application/x-gunzip" }, { "htm", "text/html" }, { "html", "text/html" },
	{ "ico", "image/x-icon" }, { "ief", "image/ief" }, { "jpeg", "image/jpeg" }, { "jpg", "image/jpeg" },
	{ "jpm", "image/jpm" }, { "jpx", "image/jpx" }, { "js", "application/javascript" },
	{ "json", "application/json" }, { "lay", "text/xml" }, { "m3u", "audio/x-mpegurl" }, { "m4v", "video/x-m4v" },
	{ "mid", "audio/x-midi" }, { "mov", "video/quicktime" }, { "mp3", "audio/mpeg" }, { "mp4", "video/mp4" },
	{ "mpeg", "video/mpeg" }, { "mpg", "video/mpeg" }, { "oga", "audio/ogg" }, { "ogg", "audio/ogg" },
	{ "ogv", "video/ogg" }, { "otf", "application/font-sfnt" }, { "pct", "image/x-pct" },
	{ "pdf", "application/pdf" }, { "pfr", "application/font-tdpfr" }, { "pict", "image/pict" },
	{ "png", "image/png" }, { "ppt", "application/x-mspowerpoint" }, { "ps", "application/postscript" },
	{ "qt", "video/quicktime" }, { "ra", "audio/x-pn-realaudio" }, { "ram", "audio/x-pn-realaudio" },
	{ "rar", "application/x-arj-compressed" }, { "rgb", "image/x-rgb" }, { "rtf", "application/rtf" },
	{ "sgm", "text/sgml" }, { "shtm", "text/html" }, { "shtml", "text/html" }, { "sil", "application/font-sfnt" },
	{ "svg", "image/svg+xml" }, { "swf", "application/x-shockwave-flash" }, { "tar", "application/x-tar" },
	{ "tgz", "application/x-tar-gz" }, { "tif", "image/tiff" }, { "tiff", "image/tiff" },
	{ "torrent", "application/x-bittorrent" }, { "ttf", "application/font-sfnt" }, { "txt", "text/plain" },
	{ "wav", "audio/x-wav" }, { "webm", "video/webm" }, { "woff", "application/font-woff" },
	{ "wrl", "model/vrml" }, { "xhtml", "application/xhtml+xml" }, { "xls", "application/x-msexcel" },
	{ "xml", "text/xml" }, { "xsl", "application/xml" }, { "xslt", "application/xml" },
	{ "zip", "application/x-zip-compressed" } };
static_assert(std::size(mappings) == 74);

const char *mime_type(std::string_view extension)
{
	auto const found = std::lower_bound(std::begin(mappings), std::end(mappings), extension,
			[] (const mime_row &row, std::string_view key) { return std::string_view(row.extension) < key; });
	// a type nobody named is bytes, not text a browser would show
	return ((found != std::end(mappings)) && (extension == found->extension)) ? found->type : "application/octet-stream";
}

// the whole file in one sized read
bool read_whole(const std::string &filename, std::string &data)
{
	util::core_file::ptr file;
	if (util::core_file::open(filename, OPEN_FLAG_READ, file) != osd_file::error::NONE)
		return false;
	u64 const size = file->size();
	if (size > u64(std::numeric_limits<u32>::max()))
		return false;
	data.resize(std::size_t(size));
	data.resize(file->read(data.data(), u32(size)));
	return true;
}

// The target's parts: path, then '?' query, then '#' fragment, searched over
// the whole target.
class http_request_impl : public http_manager::http_request
{
public:
	explicit http_request_impl(std::shared_ptr<webpp::Request> request)
		: m_request(std::move(request))
		, m_query_pos(m_request->path.find('?'))
		, m_fragment_pos(m_request->path.find('#'))
		, m_query_end((m_fragment_pos == std::string::npos) ? m_request->path.size() : m_fragment_pos)
		, m_path_end((m_query_pos == std::string::npos) ? m_query_end : m_query_pos)
	{
	}

	std::string get_resource() override { return m_request->path; }
	std::string get_path() override { return m_request->path.substr(0, m_path_end); }

	std::string get_query() override
	{
		if (m_query_pos == std::string::npos)
			return std::string();
		if (m_query_end < m_query_pos)
			return m_request->path.substr(m_query_pos);
		return m_request->path.substr(m_query_pos, m_query_end - m_query_pos);
	}

	std::string get_fragment() override
	{
		return (m_fragment_pos == std::string::npos) ? std::string() : m_request->path.substr(m_fragment_pos);
	}

	std::string get_header(const std::string &name) override
	{
		const std::string *const value = webpp::find_header(m_request->headers, name);
		return value ? *value : std::string();
	}

	std::vector<std::string> get_headers(const std::string &name) override
	{
		std::vector<std::string> values;
		auto const range = m_request->headers.equal_range(name);
		for (auto it = range.first; it != range.second; ++it)
			values.push_back(it->second);
		return values;
	}

	std::string get_body() override { return std::string(); }

private:
	std::shared_ptr<webpp::Request> const m_request;
	std::size_t const m_query_pos;
	std::size_t const m_fragment_pos;
	std::size_t const m_query_end;
	std::size_t const m_path_end;
};

class http_response_impl : public http_manager::http_response
{
public:
	void set_status(int status) override { m_status = status; }
	void set_content_type(const std::string &type) override { m_content_type = type; }
	void set_body(const std::string &body) override { m_body.clear(); append_body(body); }
	void append_body(const std::string &body) override { m_body += body; }

	void deliver(webpp::Response &response) const
	{
		response.type(m_content_type);
		response.status(m_status);
		response.send(m_body);
	}

private:
	int m_status = 200;
	std::string m_content_type;
	std::string m_body;
};

void on_get(const http_manager::http_handler &handler, std::shared_ptr<webpp::Response> response, std::shared_ptr<webpp::Request> request)
{
	auto const wrapped_request = std::make_shared<http_request_impl>(std::move(request));
	auto const wrapped_response = std::make_shared<http_response_impl>();
	handler(wrapped_request, wrapped_response);
	wrapped_response->deliver(*response);
}

// Runs the context until it stops. After a handler has run the loop polls
// for the next event a while before it sleeps in the kernel: a client's next
// request, or the next part of a long answer, usually comes within a few
// tens of microseconds, and waking a sleeping thread for it costs about as
// much as serving it. An idle server sleeps as before.
void run_polling(asio::io_context &context)
{
	constexpr auto POLL_TIME = std::chrono::microseconds(250);
	auto last = std::chrono::steady_clock::now();
	while (!context.stopped())
	{
		if (context.poll())
			last = std::chrono::steady_clock::now();
		else if (std::chrono::steady_clock::now() - last > POLL_TIME)
		{
			context.run_one();
			last = std::chrono::steady_clock::now();
		}
	}
}

// A segment the file route refuses: empty, "." or "..", or holding a
// control byte.
bool bad_segment(std::string_view segment)
{
	if (segment.empty() || (segment == ".") || (segment == ".."))
		return true;
	return std::any_of(segment.begin(), segment.end(), [] (char c) { return (static_cast<unsigned char>(c) < 0x20) || (c == 0x7f); });
}

// An endpoint record with the server's endpoint whose callbacks feed it.
struct websocket_endpoint_impl : public http_manager::websocket_endpoint
{
	explicit websocket_endpoint_impl(webpp::ws_server::Endpoint &server_endpoint) : endpoint(&server_endpoint) { }

	webpp::ws_server::Endpoint *const endpoint;
};

} // anonymous namespace


struct http_manager::websocket_connection_impl : public http_manager::websocket_connection
{
	websocket_connection_impl(webpp::ws_server &owner, std::weak_ptr<webpp::Connection> link) : server(owner), connection(std::move(link)) { }

	void send_message(const std::string &payload, int opcode) override
	{
		auto const target = connection.lock();
		if (!target)
			return;
		auto message = std::make_shared<webpp::ws_server::SendStream>();
		message->write(payload.data(), std::streamsize(payload.size()));
		server.send(target, std::move(message), nullptr, u8(0x80 | (opcode & 0xff)));
	}

	void close() override
	{
		auto const target = connection.lock();
		if (target)
			server.send_close(target, 1000, std::string());
	}

	webpp::ws_server &server;
	std::weak_ptr<webpp::Connection> connection;
};


//**************************************************************************
//  LIFE CYCLE
//**************************************************************************

http_manager::http_manager(bool enabled, u16 port, const char *root)
	: m_enabled(enabled)
	, m_io_context(std::make_shared<asio::io_context>(1))
	, m_root(root ? root : "")
{
	if (!m_enabled)
		return;
	// a client that goes away while its answer is written costs only its
	// connection; the server may run before the host takes the signals over
	struct sigaction previous = {};
	if ((::sigaction(SIGPIPE, nullptr, &previous) == 0) && (previous.sa_handler == SIG_DFL))
		::signal(SIGPIPE, SIG_IGN);

	std::error_code ignored;
	m_canonical_root = std::filesystem::weakly_canonical(std::filesystem::absolute(m_root, ignored), ignored).string();
	m_root_fd.reset(::open(m_canonical_root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
	if (!m_root_fd)
		osd_printf_error("HTTP server: -http_root names \"%s\", which is no folder; no files are served\n", m_root.c_str());

	m_server = std::make_unique<webpp::http_server>();
	m_server->settings.port = port;
	m_server->io_context = m_io_context;
	m_server->external_context = true;
	m_wsserver = std::make_unique<webpp::ws_server>();
	m_wsserver->io_context = m_io_context;
	// frames begun and bodies on their way share one bound
	m_wsserver->frames = m_server->bodies;

	webpp::ws_server::Endpoint &root_endpoint = m_wsserver->endpoint("/");
	{
		std::lock_guard<std::mutex> lock(m_server->resource_mutex);
		m_server->default_resources["GET"] = [this] (std::shared_ptr<webpp::http_server::Response> response, std::shared_ptr<webpp::http_server::Request> request)
				{ serve_file(std::move(response), std::move(request)); };
	}
	webpp::ws_server &ws = *m_wsserver;
	root_endpoint.on_open = [&ws] (std::shared_ptr<webpp::ws_server::Connection> connection)
			{
				auto message = std::make_shared<webpp::ws_server::SendStream>();
				*message << "update_machine";
				ws.send(connection, std::move(message), nullptr, 0x81);
			};
	// the connection goes on from the bytes read past the request head
	m_server->on_upgrade = [&ws] (std::shared_ptr<webpp::HTTP> socket, std::shared_ptr<webpp::http_server::Request> request)
			{
				auto connection = std::make_shared<webpp::ws_server::Connection>(std::move(socket));
				connection->method = std::move(request->method);
				connection->path = std::move(request->path);
				connection->http_version = std::move(request->http_version);
				connection->headers = std::move(request->headers);
				connection->peer_address = std::move(request->peer_address);
				connection->peer_port = request->peer_port;
				ws.write_handshake(std::move(connection), request->read_buffer);
			};

	try
	{
		m_server->start();
	}
	catch (const std::system_error &error)
	{
		osd_printf_error("HTTP server: cannot listen on 127.0.0.1:%d (%s); it stays disabled\n", port, error.what());
		m_server.reset();
		m_wsserver.reset();
		m_enabled = false;
		m_root_fd.reset();
		return;
	}

	m_server_thread = std::thread([this] ()
			{
				// an escaping error is reported and the context runs on
				auto const work = asio::make_work_guard(*m_io_context);
				while (!m_io_context->stopped())
				{
					try
					{
						run_polling(*m_io_context);
					}
					catch (const std::exception &error)
					{
						osd_printf_error("HTTP server: %s\n", error.what());
					}
					catch (...)
					{
						osd_printf_error("HTTP server: unexpected exception\n");
					}
				}
			});
}

http_manager::~http_manager()
{
	if (!m_enabled)
		return;
	// the server's objects are the server thread's while it runs: the
	// listener closes once the thread has ended
	m_io_context->stop();
	m_server_thread.join();
	m_server->stop();
	// the pending operations hold the connections: drop them before the servers
	m_ws_connections.clear();
	m_io_context.reset();
}


//**************************************************************************
//  ROUTES
//**************************************************************************

void http_manager::add_http_handler(const std::string &path, http_handler handler)
{
	if (!m_enabled)
		return;
	m_server->on_get(path, [handler] (std::shared_ptr<webpp::http_server::Response> response, std::shared_ptr<webpp::http_server::Request> request)
			{ on_get(handler, std::move(response), std::move(request)); });
	std::lock_guard<std::mutex> lock(m_handlers_mutex);
	m_handlers.emplace(path, std::move(handler));
}

void http_manager::remove_http_handler(const std::string &path)
{
	if (!m_enabled)
		return;
	{
		std::lock_guard<std::mutex> lock(m_server->resource_mutex);
		auto const found = std::find_if(m_server->resources.begin(), m_server->resources.end(),
				[&path] (const auto &entry) { return entry.first.pattern_text == path; });
		if (found != m_server->resources.end())
			m_server->resources.erase(found);
	}
	std::lock_guard<std::mutex> lock(m_handlers_mutex);
	m_handlers.erase(path);
}

void http_manager::clear()
{
	if (!m_enabled)
		return;
	{
		std::lock_guard<std::mutex> lock(m_server->resource_mutex);
		m_server->resources.clear();
	}
	std::lock_guard<std::mutex> lock(m_handlers_mutex);
	m_handlers.clear();
}


//**************************************************************************
//  FILES
//**************************************************************************

// The file below the root that a request path names: a leading '/', no
// empty, "." or ".." segment and no control byte, and after symbolic links
// are followed still inside the root.
namespace {

// The file below the root that a request path names, relative to the root:
// false for a path the file route refuses
bool relative_target(const std::string &path, std::string &relative)
{
	if (path.empty() || (path[0] != '/') || (path.find('\0') != std::string::npos))
		return false;
	relative.assign(path, 1);
	if (relative.empty() || (relative.back() == '/'))
		relative += "index.html";
	std::string_view rest(relative);
	while (true)
	{
		std::size_t const slash = rest.find('/');
		if (bad_segment(rest.substr(0, slash)))
			return false;
		if (slash == std::string_view::npos)
			return true;
		rest.remove_prefix(slash + 1);
	}
}

} // anonymous namespace

bool http_manager::resolve(const std::string &path, std::string &resolved) const
{
	std::string relative;
	if (!relative_target(path, relative))
		return false;
	// every link followed: the file must exist to be served
	std::string const joined = m_canonical_root + '/' + relative;
	char *const real = ::realpath(joined.c_str(), nullptr);
	if (!real)
		return false;
	std::string const text(real);
	std::free(real);
	if ((text.size() <= m_canonical_root.size()) || (text.compare(0, m_canonical_root.size(), m_canonical_root) != 0)
			|| ((m_canonical_root.back() != '/') && (text[m_canonical_root.size()] != '/')))
		return false;
	resolved = text;
	return true;
}

namespace {

// The status a failed open is answered with: a file that is not there (or
// is no file: a socket, a device without its driver), one the server may not
// read, one that cannot be opened for now, and the rest.
int open_failure_status(int error)
{
	switch (error)
	{
	case ENOENT:
	case ENOTDIR:
	case ENAMETOOLONG:
	case ENXIO:
	case ENODEV:
	case EOPNOTSUPP:
		return 404;
	case EACCES:
	case EPERM:
		return 403;
	case EMFILE:
	case ENFILE:
	case ENOMEM:
	case EAGAIN:
	case EINTR:
	case ETXTBSY:
		return 503;
	default:
		return 500;
	}
}

} // anonymous namespace

// The file a request path names, opened for reading, and its name; none,
// with the status to answer, when there is none to serve. A path of no
// symbolic link is opened in one call that cannot leave the root; links (and
// kernels without that call) take the whole resolution, which follows them
// and checks where they end. The open never waits: a FIFO below the root is
// opened and then refused as no regular file.
util::unique_fd http_manager::open_below_root(const std::string &path, std::string &filename, int &status) const
{
	status = 400;
	if (!relative_target(path, filename))
		return util::unique_fd();
	if (!m_root_fd)
	{
		status = 404;
		return util::unique_fd();
	}
	open_how how = { };
	how.flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
	how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
	int const fd = int(::syscall(SYS_openat2, m_root_fd.get(), filename.c_str(), &how, sizeof(how)));
	if (fd >= 0)
		return util::unique_fd(fd);
	int const failure = errno;
	// a link, or a kernel without the call: resolved in full
	if ((failure != ELOOP) && (failure != EXDEV) && (failure != ENOSYS))
	{
		status = open_failure_status(failure);
		return util::unique_fd();
	}
	std::string const joined = m_canonical_root + '/' + filename;
	if (!resolve(path, filename))
	{
		// a link that leads out of the root is refused as such
		status = (::access(joined.c_str(), F_OK) == 0) ? 400 : 404;
		return util::unique_fd();
	}
	util::unique_fd file(::open(filename.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
	if (!file)
		status = open_failure_status(errno);
	return file;
}

void http_manager::serve_file(std::shared_ptr<webpp::Response> response, std::shared_ptr<webpp::Request> request)
{
	// every check of the root is made on the decoded path
	std::string path;
	int status = 400;
	std::string filename;
	util::unique_fd file;
	if (webpp::percent_decode(http_request_impl(request).get_path(), path))
		file = open_below_root(path, filename, status);
	struct stat info;
	if (file && (::fstat(file.get(), &info) == 0) && S_ISREG(info.st_mode))
	{
		std::size_t const slash = filename.rfind('/');
		std::size_t const dot = filename.rfind('.');
		bool const named = (dot != std::string::npos) && ((slash == std::string::npos) || (dot > slash));
		std::string_view const extension = named ? std::string_view(filename).substr(dot + 1) : std::string_view();
		response->type(mime_type(extension));
		// the response closes it
		response->status(200).send_file(file.release(), u64(info.st_size));
		return;
	}
	// a folder or a device below the root is no file to serve
	if (file)
		status = 404;
	response->status(status).send("Error");
}

bool http_manager::read_file(std::ostream &out, const std::string &path)
{
	std::string filename, data;
	std::error_code error;
	if (!resolve(path, filename) || !std::filesystem::is_regular_file(filename, error) || !read_whole(filename, data))
		return false;
	out.write(data.data(), std::streamsize(data.size()));
	return true;
}

void http_manager::serve_document(http_request_ptr request, http_response_ptr response, const std::string &path)
{
	(void)request;
	if (!m_enabled)
		return;
	std::ostringstream text;
	if (!read_file(text, path))
	{
		response->set_status(500);
		return;
	}
	response->set_status(200);
	response->set_body(text.str());
}

void http_manager::serve_template(http_request_ptr request, http_response_ptr response, const std::string &path,
		std::function<bool (std::string &)> substitute, char init, char term)
{
	(void)request;
	if (!m_enabled)
		return;
	std::stringstream stream;
	if (!read_file(stream, path))
	{
		response->set_status(500);
		return;
	}
	std::string result, text;
	while (stream.good())
	{
		std::getline(stream, text, init);
		result += text;
		if (!stream.good())
			break;
		std::getline(stream, text, term);
		if (!stream.good())
		{
			result += init;
			result += text;
		}
		else if (substitute(text))
			result += text;
		else
		{
			result += init;
			result += text;
			result += term;
		}
	}
	response->set_status(200);
	response->set_body(result);
}


//**************************************************************************
//  WEBSOCKETS
//**************************************************************************

http_manager::websocket_endpoint_ptr http_manager::add_endpoint(const std::string &path, websocket_open_handler on_open,
		websocket_message_handler on_message, websocket_close_handler on_close, websocket_error_handler on_error)
{
	if (!m_enabled)
		return nullptr;
	auto const known = m_ws_endpoints.find(path);
	if (known != m_ws_endpoints.end())
		return known->second;

	std::shared_ptr<websocket_endpoint_impl> record;
	{
		std::lock_guard<std::mutex> lock(m_wsserver->endpoint_mutex);
		webpp::ws_server::Endpoint &endpoint = m_wsserver->endpoint(path);
		record = std::make_shared<websocket_endpoint_impl>(endpoint);
		record->on_open = std::move(on_open);
		record->on_message = std::move(on_message);
		record->on_close = std::move(on_close);
		record->on_error = std::move(on_error);
		endpoint.on_open = [this, record] (std::shared_ptr<webpp::ws_server::Connection> connection)
				{ this->on_open(record, std::move(connection)); };
		endpoint.on_message = [this, record] (std::shared_ptr<webpp::ws_server::Connection> connection, std::shared_ptr<webpp::ws_server::Message> message)
				{ this->on_message(record, std::move(connection), message->string(), int(message->opcode())); };
		endpoint.on_close = [this, record] (std::shared_ptr<webpp::ws_server::Connection> connection, int status, const std::string &reason)
				{ this->on_close(record, std::move(connection), status, reason); };
		endpoint.on_error = [this, record] (std::shared_ptr<webpp::ws_server::Connection> connection, const std::error_code &error)
				{ this->on_error(record, std::move(connection), error); };
	}
	m_ws_endpoints.emplace(path, record);
	return record;
}

void http_manager::remove_endpoint(const std::string &path)
{
	if (m_enabled)
		m_ws_endpoints.erase(path);
}

void http_manager::on_open(websocket_endpoint_ptr endpoint, std::shared_ptr<webpp::Connection> connection)
{
	std::lock_guard<std::mutex> lock(m_connections_mutex);
	auto wrapper = std::make_shared<websocket_connection_impl>(*m_wsserver, connection);
	m_ws_connections[connection.get()] = wrapper;
	if (endpoint->on_open)
		endpoint->on_open(wrapper);
}

void http_manager::on_message(websocket_endpoint_ptr endpoint, std::shared_ptr<webpp::Connection> connection, const std::string &text, int opcode)
{
	std::lock_guard<std::mutex> lock(m_connections_mutex);
	if (!endpoint->on_message)
		return;
	auto const found = m_ws_connections.find(connection.get());
	if (found != m_ws_connections.end())
		endpoint->on_message(found->second, text, opcode);
}

void http_manager::on_close(websocket_endpoint_ptr endpoint, std::shared_ptr<webpp::Connection> connection, int status, const std::string &reason)
{
	std::lock_guard<std::mutex> lock(m_connections_mutex);
	auto const found = m_ws_connections.find(connection.get());
	if (found == m_ws_connections.end())
		return;
	if (endpoint->on_close)
		endpoint->on_close(found->second, status, reason);
	m_ws_connections.erase(found);
}

void http_manager::on_error(websocket_endpoint_ptr endpoint, std::shared_ptr<webpp::Connection> connection, const std::error_code &error)
{
	std::lock_guard<std::mutex> lock(m_connections_mutex);
	auto const found = m_ws_connections.find(connection.get());
	if (found == m_ws_connections.end())
		return;
	if (endpoint->on_error)
		endpoint->on_error(found->second, error);
	m_ws_connections.erase(found);
}
