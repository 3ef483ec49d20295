// The embedded HTTP/1.x and WebSocket servers. Both run as asynchronous
// operations on one I/O context; the networking library stays inside the
// servers' own units, so this header names none of its types.
#ifndef VEXO_WEBPP_WEBPP_H
#define VEXO_WEBPP_WEBPP_H

#include "pathpattern.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace webpp {

// Sizes past which outside input is refused rather than buffered.
constexpr std::size_t MAX_HEAD_BYTES = 16 * 1024;        // request head, 431
constexpr std::size_t MAX_TARGET_BYTES = 2 * 1024;       // request target, 414
constexpr std::size_t MAX_BODY_BYTES = 1024 * 1024;      // request body, 413
constexpr std::size_t MAX_FRAME_BYTES = 1024 * 1024;     // WebSocket payload, close 1009

struct case_insensitive_hash
{
	std::size_t operator()(const std::string &text) const;
};

struct case_insensitive_equals
{
	bool operator()(const std::string &a, const std::string &b) const;
};

using header_map = std::unordered_multimap<std::string, std::string, case_insensitive_hash, case_insensitive_equals>;

// The value of the first header called name (ASCII case ignored), or null.
const std::string *find_header(const header_map &headers, const std::string &name);

// A compiled path pattern ordered by its text alone, byte by byte.
struct regex_orderable
{
	regex_orderable(const std::string &text, std::vector<path2regex::Token> *keys = nullptr);
	bool operator<(const regex_orderable &rhs) const { return pattern_text < rhs.pattern_text; }

	std::regex regex;
	std::string pattern_text;
};

// The I/O context both servers run on; run() returns once stop() is called.
class context
{
public:
	context();
	~context();
	context(const context &) = delete;
	context &operator=(const context &) = delete;

	void run();
	void stop();
	void restart();
	bool stopped() const;

	struct impl;
	impl &get() { return *m_impl; }

private:
	std::unique_ptr<impl> m_impl;
};

// A connected TCP stream with its read buffer; bytes past one request stay
// in the buffer for the next one, or for the frame reader after an upgrade.
struct stream;


//**************************************************************************
//  HTTP
//**************************************************************************

class Request
{
public:
	virtual ~Request() = default;

	std::string method;
	std::string path;           // the target as received, query and fragment included
	std::string http_version;   // after "HTTP/"
	header_map headers;
	std::vector<path2regex::Token> path_keys;
	std::map<std::string, std::string> path_params;
	std::string peer_address;
	std::uint16_t peer_port = 0;
	std::string content;        // the body, sized by Content-Length
};

// Fills method, path, version and headers from a head (request line and
// header lines, LF-ended, CR kept until cut). False for a malformed request
// line; header lines are taken as they come.
bool parse_request(std::string_view head, Request &request);

// A Content-Length value: decimal digits only, optionally space-padded.
bool parse_content_length(std::string_view text, std::uint64_t &length);

// "HTTP/1.0 <code> <reason>" without the line end; "Unknown" for a code with
// no standard reason.
std::string status_line(int code);

class Response
{
public:
	virtual Response &status(int code) = 0;
	virtual void type(const std::string &text) = 0;
	virtual void send(const std::string &body) = 0;
	virtual std::size_t size() const = 0;
	// Like send(), with size bytes of an open file as the body, written from
	// the file without a copy in memory; the response closes fd.
	virtual void send_file(int fd, std::uint64_t size) = 0;
	virtual ~Response() = default;
};

class http_server
{
public:
	using handler = std::function<void (std::shared_ptr<Response>, std::shared_ptr<Request>)>;
	using error_callback = std::function<void (std::shared_ptr<Request>, const std::error_code &)>;
	using upgrade_callback = std::function<void (std::shared_ptr<stream>, std::shared_ptr<Request>)>;

	// Listens on the loopback address only.
	struct Settings
	{
		std::uint16_t port = 80;
		std::int64_t request_timeout = 5;   // seconds for a head; 0 no limit
		std::int64_t content_timeout = 300; // seconds for a body and its answer; 0 no limit
		bool reuse_address = true;
	};

	http_server();
	virtual ~http_server();
	http_server(const http_server &) = delete;
	http_server &operator=(const http_server &) = delete;

	// An owner's context: start() neither runs nor stops it.
	void set_context(std::shared_ptr<context> io);

	// Opens the listener and arms the first accept; throws std::system_error
	// naming the failed step ("open", "set_option", "bind", "listen").
	virtual void start();
	// Closes the listener; errors are ignored.
	void stop();

	void on_get(const std::string &pattern, handler function);

	Settings settings;
	error_callback on_error;
	upgrade_callback on_upgrade;

	struct route
	{
		std::vector<path2regex::Token> path_keys;
		handler function;
	};
	std::map<regex_orderable, std::map<std::string, route>> resources;
	std::mutex resource_mutex;
	std::map<std::string, handler> default_resources;

	struct impl;

private:
	std::unique_ptr<impl> m_impl;
};


//**************************************************************************
//  WEBSOCKET
//**************************************************************************

class Connection
{
public:
	virtual ~Connection() = default;

	std::string method;
	std::string path;
	std::string http_version;
	header_map headers;
	std::vector<std::string> path_captures;  // whole match, then each group
	std::string peer_address;
	std::uint16_t peer_port = 0;
};

// One received frame, unmasked.
class Message
{
public:
	std::uint8_t first_byte = 0;
	std::size_t length = 0;
	std::string content;

	unsigned opcode() const { return first_byte & 0x0f; }
	std::string string() const { return content; }
};

// An outgoing byte sequence: a frame's header or its payload.
class SendStream
{
public:
	void write(const void *data, std::size_t length) { m_data.append(static_cast<const char *>(data), length); }
	void write(std::string_view text) { m_data.append(text); }
	std::size_t size() const { return m_data.size(); }
	const std::string &data() const { return m_data; }

private:
	std::string m_data;
};

// The head of a frame from a client, parsed from the bytes at hand.
struct frame_head
{
	enum result
	{
		INCOMPLETE,     // more bytes are needed: `needed` in all, when known
		COMPLETE,       // head and payload are at hand
		UNMASKED,       // close 1002 "message from client not masked"
		PROTOCOL_ERROR, // close 1002
		TOO_BIG         // close 1009
	};

	std::uint8_t first_byte = 0;
	std::size_t header_size = 0;
	std::uint64_t length = 0;
	std::uint32_t mask = 0;       // key bytes in wire order, first in the low byte
	std::size_t needed = 2;       // head plus payload bytes
	const char *reason = "";
};

frame_head::result parse_frame_head(const std::uint8_t *data, std::size_t available, frame_head &head);

// Writes a server frame's header (no mask) for a payload of n bytes; returns
// its size, 2 to 10 bytes.
std::size_t build_frame_header(std::uint8_t first_byte, std::uint64_t n, std::uint8_t *out);

// XORs data with the masking key, key byte i mod 4 at byte i.
void unmask(std::uint8_t *data, std::size_t length, std::uint32_t mask);

// The opening handshake's accept value: base64 of SHA-1 over key + GUID.
std::string websocket_accept(const std::string &key);

class ws_server
{
public:
	using written_callback = std::function<void (const std::error_code &)>;

	struct Settings
	{
		std::uint16_t port = 80;
		std::size_t request_timeout = 5;   // standalone opening request; 0 no limit
		std::size_t idle_timeout = 0;      // close after this long without traffic; 0 never
		bool reuse_address = true;
	};

	struct Endpoint
	{
		std::unordered_set<std::shared_ptr<Connection>> connections;
		std::mutex connections_mutex;
		std::function<void (std::shared_ptr<Connection>)> on_open;
		std::function<void (std::shared_ptr<Connection>, std::shared_ptr<Message>)> on_message;
		std::function<void (std::shared_ptr<Connection>, int, const std::string &)> on_close;
		std::function<void (std::shared_ptr<Connection>, const std::error_code &)> on_error;
	};

	static constexpr const char *websocket_guid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

	ws_server();
	virtual ~ws_server();
	ws_server(const ws_server &) = delete;
	ws_server &operator=(const ws_server &) = delete;

	void set_context(std::shared_ptr<context> io);

	// Standalone: listens on the loopback address and runs the context on
	// the calling thread until it is stopped. Throws std::system_error.
	virtual void start();
	// Opens the standalone listener without running the context.
	void listen();
	void stop();

	// Answers an upgrade request read by the HTTP server on its stream.
	void upgrade(std::shared_ptr<stream> socket, Request &request);

	// Sends one frame (callable from any thread); does nothing for a handle
	// that is not a connection of this kind.
	void send(const std::shared_ptr<Connection> &connection, std::shared_ptr<SendStream> payload,
			written_callback on_written = nullptr, std::uint8_t first_byte = 0x81);
	// Sends the close frame once; later calls send nothing. A negative status
	// sends a close frame with an empty payload.
	void send_close(const std::shared_ptr<Connection> &connection, int status, const std::string &reason = "",
			written_callback on_written = nullptr);

	// Finds or makes the endpoint of a pattern; the caller holds endpoint_mutex
	// while handshakes may run.
	Endpoint &endpoint(const std::string &pattern);

	Settings settings;
	std::map<regex_orderable, Endpoint> endpoints;
	std::mutex endpoint_mutex;

	struct impl;

private:
	std::unique_ptr<impl> m_impl;
};

} // namespace webpp

#endif // VEXO_WEBPP_WEBPP_H
