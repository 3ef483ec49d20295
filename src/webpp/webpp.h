// What the embedded HTTP/1.x and WebSocket servers share with their users:
// requests, responses and connections as handlers see them, and the parsers
// of request heads and frames. The servers themselves (server_http.h,
// server_ws.h) are built on the networking library; this header names none
// of its types.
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
constexpr std::size_t MAX_BUFFERED_BODY_BYTES = 16 * 1024 * 1024;  // bodies of all connections at once, 503
constexpr std::size_t MAX_QUEUED_BYTES = 1024 * 1024;    // a WebSocket's unsent frames: reading stops
constexpr std::size_t MAX_QUEUED_TOTAL_BYTES = 16 * 1024 * 1024;  // all WebSockets' unsent frames: the largest queue is cut
constexpr std::size_t QUEUED_FRAME_COST = 1024;          // what a queued frame holds beside its bytes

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

//**************************************************************************
//  HTTP
//**************************************************************************

class Request
{
public:
	virtual ~Request() = default;

	std::string method;
	std::string path;           // the target in origin form, query and fragment included
	std::string http_version;   // after "HTTP/": "1.0" or "1.1"
	header_map headers;         // values without the white space around them
	std::string authority;      // an absolute-form target's host and port, in place of Host
	std::vector<path2regex::Token> path_keys;
	std::map<std::string, std::string> path_params;
	std::string peer_address;
	std::uint16_t peer_port = 0;
};

// The size of the head at the start of data (request line and header lines,
// up to and including the empty line that ends them), or npos while it has
// not all come. A line ends at LF, with or without a CR before it. from is
// where a caller that has looked before may start again.
std::size_t head_size(std::string_view data, std::size_t from = 0);

// Fills method, path, version and headers from a head that head_size
// measured. False for a head the server cannot take, with the status to
// answer it with in refusal when given: 400 for a malformed request line or
// header line (no colon, white space before the colon or at a line's start,
// a control byte), 501 for a method that is a token but not one of HTTP's,
// 505 for a version other than 1.0 and 1.1.
bool parse_request(std::string_view head, Request &request, int *refusal = nullptr);

// The status a parsed request is refused with before its body is read, or 0:
// 400 for two Host headers, none on HTTP/1.1, one that is not well formed
// or a bad Content-Length, 403
// for a Host (or an absolute target's authority) that is no loopback name,
// 413 for a body past MAX_BODY_BYTES, 501 for a Transfer-Encoding, 417 for
// an expectation other than "100-continue". length gets the body's size.
int request_refusal(const Request &request, std::uint64_t &length);

// A Content-Length value: decimal digits, or a list of one repeated value.
bool parse_content_length(std::string_view text, std::uint64_t &length);

// One of the comma-separated tokens of a list header is token, ASCII case
// ignored.
bool has_token(std::string_view list, std::string_view token);

// Decodes %XX escapes; false for a '%' not followed by two hex digits.
bool percent_decode(std::string_view text, std::string &decoded);

// The path of a target (up to its query or fragment), decoded: what routes
// and endpoints are matched on, exactly. False for a bad escape.
bool route_path(const std::string &target, std::string &path);

// A host and optional port as a Host header or an absolute target gives
// them: a bracketed address, or a name with no ':', and a port of at most
// five digits up to 65535.
bool well_formed_host(std::string_view host);

// "HTTP/1.x <code> <reason>" without the line end; "Unknown" for a code
// with no standard reason. The version is the request's (1.0 or 1.1).
std::string status_line(int code, bool http_11 = false);

// "Date: <IMF-fixdate>\r\n" for now, made once a second.
const std::string &date_header();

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

// The status an opening request is refused with, or 0: 400 unless it is a
// GET over HTTP/1.1 asking for "websocket" with a key of 16 bytes and
// version 13, 426 for another version, 403 when its Origin is a page of a
// host other than this one's loopback (a request without one is no browser's).
int handshake_refusal(const Connection &connection);

// Whether an Origin header names a loopback host (localhost, 127.0.0.0/8, [::1]).
bool loopback_origin(std::string_view origin);

// Whether a host with an optional port names the loopback: "localhost",
// a name under ".localhost", 127.0.0.0/8 or [::1].
bool loopback_host(std::string_view host);

// A close code a peer may send: one the protocol defines for the wire
// (1000-1003, 1007-1014) or one for libraries and applications (3000-4999).
inline bool sendable_close_code(int status)
{
	return ((status >= 1000) && (status <= 1003)) || ((status >= 1007) && (status <= 1014)) || ((status >= 3000) && (status <= 4999));
}

// Checks UTF-8 a piece at a time: a character may be split between the
// frames of one message.
class utf8_check
{
public:
	// false at the first byte that cannot continue valid text
	bool feed(const std::uint8_t *data, std::size_t length);
	// no character is left unfinished
	bool complete() const { return m_need == 0; }
	void reset() { m_need = 0; m_low = 0x80; m_high = 0xbf; }

private:
	std::uint8_t m_need = 0;        // continuation bytes still to come
	std::uint8_t m_low = 0x80;      // the range of the next one
	std::uint8_t m_high = 0xbf;
};

constexpr const char *websocket_guid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

} // namespace webpp

#endif // VEXO_WEBPP_WEBPP_H
