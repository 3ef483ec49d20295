// The HTTP manager and its servers over real loopback sockets: files below
// the root and the paths refused, size limits, request parsing, keep-alive,
// routes, the WebSocket handshake and frames, and the manager's life.
#include "http/http.h"
#include "http_test_support.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"
#include "server_http.h"
#include "server_ws.h"
#include "webpp.h"

#include "osd_output_capture.h"
#include "osdcore.h"

#include <gtest/gtest.h>

// AddressSanitizer, as GCC says it and as Clang does
#if defined(__SANITIZE_ADDRESS__)
#define HTTP_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in an #if of its own because a preprocessor without __has_feature could
// not parse it next to defined() in one condition, even behind a false &&. Either branch sets the
// same macro, which later picks how memory_held() measures.
#define HTTP_TEST_ASAN 1
#endif
#endif
#if defined(HTTP_TEST_ASAN)
// the sanitizer run-time's count of the bytes allocated and not yet freed
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <fcntl.h>
#include <ifaddrs.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

using http_test::client;

// Pastes the target in unescaped, so malformed ones reach the server as written. HTTP/1.0 needs no
// Host header here, and the server ends the connection after the answer, which lets a caller read
// up to the close.
std::string get_request(const std::string &target) { return "GET " + target + " HTTP/1.0\r\n\r\n"; }

// The file route's refusals carry the five-byte body "Error", while refusal() below builds replies
// with an empty body. Comparing whole replies therefore also tells which layer turned a request
// down. No expected text holds a Date line.
const std::string ERROR_REPLY = "HTTP/1.0 400 Bad Request\r\nContent-Length: 5\r\n\r\nError";
const std::string NOT_FOUND = "HTTP/1.0 404 Not Found\r\nContent-Length: 5\r\n\r\nError";
// the server's own refusal of a request it could not read, ending the connection
std::string refusal(int code, bool http_11 = true, const std::string &extra = "")
{
	// An extra header goes between Connection and Content-Length and has to bring its own line
	// end, as in "Allow: GET, HEAD\r\n". A 1.0 refusal has no Connection line, since closing is
	// the default there: refusal(400, false) is the status line, "Content-Length: 0" and a blank
	// line. The status line comes from the server's own function, so the reason wording is pinned
	// down in the StatusLines test instead.
	return webpp::status_line(code, http_11) + "\r\n" + (http_11 ? "Connection: close\r\n" : "") + extra + "Content-Length: 0\r\n\r\n";
}

// Gives the HTTP/1.0 form. Tests that talk HTTP/1.1 spell their reply out or swap the version in
// afterwards.
std::string ok_reply(const std::string &type, const std::string &body)
{
	// The length comes from body.size(), so a body with NUL bytes, such as the 300000-byte file,
	// is described and compared in full.
	return "HTTP/1.0 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

void write_file(const std::filesystem::path &path, const std::string &text)
{
	// Makes missing parent folders first, because an ofstream will not create them and would fail
	// without a word.
	std::filesystem::create_directories(path.parent_path());
	// The unnamed stream closes at the end of this statement, so the text has been handed to the
	// system before the next request is sent. An existing file is replaced, which the template
	// test uses to rewrite t.txt for each row.
	std::ofstream(path, std::ios::binary) << text;
}

// A client frame: masked unless asked otherwise, with the shortest length
// code unless one is forced.
std::string client_frame(std::uint8_t first, const std::string &payload, bool masked = true, int code = -1)
{
	// first is the whole opening byte, final bit and opcode together: 0x81 is a complete text
	// frame, 0x01 a text that goes on, 0x80 its last continuation, and 0xc1 a text with a reserved
	// bit set. Tests can thus build frames the protocol forbids.
	std::string frame(1, char(first));
	std::uint64_t const n = payload.size();
	// Up to 125 the code is the length itself; 126 announces two length bytes and 127 eight. A
	// payload of 126 bytes thus gets code 126 and 65536 bytes get 127, while forcing 127 on "long"
	// writes the number 4 in eight bytes.
	int const length_code = (code >= 0) ? code : (n <= 125) ? int(n) : (n <= 65535) ? 126 : 127;
	frame += char((masked ? 0x80 : 0) | length_code);
	int const extended = (length_code == 126) ? 2 : (length_code == 127) ? 8 : 0;
	// The extended length goes out highest byte first. For 300 bytes extended is 2, and the loop
	// adds 0x01 and then 0x2c; with extended at 0 it adds nothing.
	for (int i = extended - 1; i >= 0; --i)
		frame += char(n >> (8 * i));
	// The four key bytes stand between the length and the payload, and payload byte i is XORed
	// with key byte i mod 4. A fixed key keeps the frames the same from run to run.
	std::string const key = "\x12\x34\x56\x78";
	if (masked)
		frame += key;
	for (std::size_t i = 0; i < n; ++i)
		frame += masked ? char(payload[i] ^ key[i & 3]) : payload[i];
	return frame;
}

// One frame as read off the wire. header is the number of bytes before the payload, kept so that a
// test can check that the server chose the shortest length form.
struct server_frame
{
	std::uint8_t first = 0;
	std::size_t header = 0;
	std::string payload;
	// Stays false until the two opening bytes have come and the payload has its announced length.
	// That tells a connection that ended from a frame whose payload is empty.
	bool complete = false;
};

// Reads exactly one frame and leaves what follows it in the client, so calls in a row walk through
// the frames in order. When the stream ends before two bytes have come, the result is a default
// frame with first at 0, which no expected opening byte matches.
server_frame read_frame(client &c)
{
	server_frame frame;
	std::string const head = c.take(2);
	if (head.size() < 2)
		return frame;
	frame.first = std::uint8_t(head[0]);
	// The low seven bits are the length code. Code 126 followed by 0x01 0x00 gives n = 256 and a
	// header of 4 bytes, and code 127 takes eight more bytes and gives a header of 10.
	std::uint64_t n = std::uint8_t(head[1]) & 0x7f;
	int const extended = (n == 126) ? 2 : (n == 127) ? 8 : 0;
	std::string const more = c.take(extended);
	if (extended)
	{
		n = 0;
		for (char b : more)
			n = (n << 8) | std::uint8_t(b);
	}
	frame.header = 2 + extended;
	frame.payload = c.take(std::size_t(n));
	frame.complete = frame.payload.size() == n;
	return frame;
}

std::string close_payload(int status, const std::string &reason)
{
	// The status goes first, high byte before low: 1000 is 0x03e8, so the payload opens with 0x03
	// and 0xe8. Building the string from a list of two chars keeps zero bytes, so status 0 gives
	// two NULs and not an empty payload.
	return std::string{ char(status >> 8), char(status & 0xff) } + reason;
}

std::string upgrade_request(const std::string &path, const std::string &key = "dGhlIHNhbXBsZSBub25jZQ==")
{
	// The default key is the one whose accept value the handshake tests spell out. An empty key
	// leaves its header out altogether instead of sending an empty one.
	std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n";
	if (!key.empty())
		request += "Sec-WebSocket-Key: " + key + "\r\n";
	return request + "Sec-WebSocket-Version: 13\r\n\r\n";
}

// An enabled manager over a document root with a canary beside it.
class HttpManagerTest : public testing::Test
{
protected:
	// Lays out the root, its links and the files beside it before the manager starts in the last
	// statement, so the server finds a complete root. The two files holding CANARY lie outside the
	// root, and no reply may contain that word.
	HttpManagerTest()
	{
		write_file(m_root / "index.html", "<p>index</p>");
		write_file(m_root / "sub" / "index.html", "<p>sub</p>");
		write_file(m_root / "a" / "b.tar.gz", "gz");
		write_file(m_root / "x.JPG", "jpg");
		write_file(m_root / "lib.d" / "readme", "readme");
		write_file(m_root / "template.txt", "a{x}b{y");
		write_file(std::filesystem::path(m_dir / "secret"), "CANARY");
		// This name begins with the root folder's own name, "web". A check that compares path
		// prefixes without the separator would take "websecret" for something below "web".
		write_file(std::filesystem::path(m_dir / "websecret"), "CANARY");
		// The request path of this link lies inside the root and only its destination does not, so
		// it is refused only if links are resolved before the check.
		std::filesystem::create_symlink(m_dir / "secret", m_root / "link");
		// links that stay inside: served as what they name, by its name's type
		std::filesystem::create_symlink(m_root / "index.html", m_root / "page.txt");
		// A relative destination counts from the folder the link is in, so sub/up.txt leads to
		// sub/../a/b.tar.gz. It passes through ".." and still ends below the root.
		std::filesystem::create_symlink("../a/b.tar.gz", m_root / "sub" / "up.txt");
		std::filesystem::create_directory_symlink(m_root / "sub", m_root / "alias");
		m_http = std::make_unique<http_manager>(true, m_port, m_root.c_str());
	}

	// opens a WebSocket on path and reads the 101 answer
	std::unique_ptr<client> open_socket(const std::string &path)
	{
		// The helper returns a value, so it can only use EXPECT: a failed handshake is recorded
		// and the caller goes on to fail at its first frame. Reading up to the blank line leaves
		// the stream at the first frame. An endpoint has to be registered for the path beforehand,
		// or the answer is 404.
		auto c = std::make_unique<client>(m_port);
		c->send(upgrade_request(path));
		EXPECT_EQ(0U, c->read_until("\r\n\r\n").find("HTTP/1.1 101 "));
		return c;
	}

	void add_echo()
	{
		// Answers with the opcode that came in, so text returns as text and binary as binary. Call
		// this before opening a socket on "/echo".
		m_http->add_endpoint("/echo", nullptr,
				[] (http_manager::websocket_connection_ptr connection, const std::string &text, int opcode) { connection->send_message(text, opcode); },
				nullptr, nullptr);
	}

	// The order of these members matters. The root path is built from the temporary folder, and on
	// destruction the manager, declared last, goes first, so its server has ended before the
	// folder is removed.
	vexo_test::temp_dir m_dir{ "http" };
	std::filesystem::path const m_root = std::filesystem::path(m_dir.path()) / "web";
	u16 const m_port = http_test::free_port();
	std::unique_ptr<http_manager> m_http;
};


//**************************************************************************
//  FILES
//**************************************************************************

TEST_F(HttpManagerTest, ServesFilesBelowTheRoot)
{
	// A manager that could not take its port stays disabled, and each row below would then fail
	// for the same reason. Stopping here reports it once.
	ASSERT_TRUE(m_http->is_enabled());
	struct row { const char *target; std::string reply; };
	// Some rows come in pairs. "/sub/" gets the folder's index and "/sub" gets 404; ".JPG" misses
	// the type table because extensions are matched by case; the dot in "lib.d" is no extension of
	// "readme". Query and fragment are cut off before the file is looked up, and "%2F" and "%2e"
	// are decoded first.
	row const rows[] = {
		{ "/", ok_reply("text/html", "<p>index</p>") },
		{ "/sub/", ok_reply("text/html", "<p>sub</p>") },
		{ "/a/b.tar.gz", ok_reply("application/x-gunzip", "gz") },
		{ "/x.JPG", ok_reply("application/octet-stream", "jpg") },
		{ "/page.txt", ok_reply("text/html", "<p>index</p>") },
		{ "/sub/up.txt", ok_reply("application/x-gunzip", "gz") },
		{ "/alias/", ok_reply("text/html", "<p>sub</p>") },
		{ "/lib.d/readme", ok_reply("application/octet-stream", "readme") },
		{ "/index.html?x=1", ok_reply("text/html", "<p>index</p>") },
		{ "/index.html?x=1#top", ok_reply("text/html", "<p>index</p>") },
		{ "/missing.html", NOT_FOUND },
		{ "/sub", NOT_FOUND },
		{ "/a%2Fb.tar.gz", ok_reply("application/x-gunzip", "gz") },
		{ "/lib%2ed/readme", ok_reply("application/octet-stream", "readme") } };
	for (const row &r : rows)
		EXPECT_EQ(r.reply, http_test::exchange(m_port, get_request(r.target))) << r.target;
	struct type_row { const char *extension; const char *type; };
	type_row const types[] = {
		{ "json", "application/json" }, { "js", "application/javascript" }, { "svg", "image/svg+xml" },
		{ "woff", "application/font-woff" }, { "xslt", "application/xml" }, { "torrent", "application/x-bittorrent" },
		{ "tgz", "application/x-tar-gz" }, { "shtml", "text/html" }, { "lay", "text/xml" }, { "ram", "audio/x-pn-realaudio" },
		{ "aac", "audio/aac" }, { "zip", "application/x-zip-compressed" }, { "txt", "text/plain" }, { "Html", "application/octet-stream" }, { "bin", "application/octet-stream" } };
	for (const type_row &t : types)
	{
		// The files are made while the server is running, so this also shows that the folder is
		// looked at on request and not listed once at start.
		write_file(m_root / (std::string("f.") + t.extension), "f");
		EXPECT_EQ(ok_reply(t.type, "f"), http_test::exchange(m_port, get_request(std::string("/f.") + t.extension))) << t.extension;
	}

	// a file past the size sent with its head in one write
	std::string large(300000, '\0');
	// A plain i * 31 would repeat every 256 bytes and hide a lost or doubled block. The second
	// term moves the pattern on by one every 2048 bytes: byte 0 is 0 and byte 2048 is 1, because
	// 2048 * 31 is a multiple of 256.
	for (std::size_t i = 0; i < large.size(); ++i)
		large[i] = char(i * 31 + (i >> 11));
	write_file(m_root / "large.bin", large);
	// Compared inside EXPECT_TRUE so that a mismatch does not print two texts of 300000 bytes.
	EXPECT_TRUE(ok_reply("application/octet-stream", large) == http_test::exchange(m_port, get_request("/large.bin")));
	client kept(m_port);
	// Three requests go out in one write on one connection. The large body must end exactly where
	// the next head begins, HEAD must announce 300000 bytes and send none of them, and the
	// HTTP/1.0 request comes last because it makes the server close, which ends read_to_close().
	kept.send("GET /large.bin HTTP/1.1\r\nHost: localhost\r\n\r\nHEAD /large.bin HTTP/1.1\r\nHost: localhost\r\n\r\nGET /lib.d/readme HTTP/1.0\r\n\r\n");
	std::string replies;
	EXPECT_TRUE(kept.read_to_close(replies));
	EXPECT_EQ(3, kept.dates());
	EXPECT_EQ(0, kept.bad_dates());
	std::string const large_head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 300000\r\n\r\n";
	EXPECT_TRUE(large_head + large + large_head + ok_reply("application/octet-stream", "readme") == replies);
}

TEST_F(HttpManagerTest, HeadIsGetWithoutTheBody)
{
	// The length is that of the page GET would send: "<p>index</p>" has 3 + 5 + 4 = 12 bytes.
	EXPECT_EQ("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 12\r\n\r\n", http_test::exchange(m_port, "HEAD / HTTP/1.0\r\n\r\n"));
}

TEST_F(HttpManagerTest, RefusesPathsLeavingTheRoot)
{
	// the file route's refusals, and the server's own of targets it cannot read
	struct row { const char *target; std::string reply; };
	// Dot segments are refused and not resolved, so even "/sub/./index.html", which stays inside,
	// gets the error reply. Escapes are decoded once: "%252e" becomes the text "%2e", an ordinary
	// name that does not exist, hence 404. Targets that do not begin with a slash, or that hold a
	// control character, fail earlier in the request parser and get its empty 400.
	row const rows[] = {
		{ "/../secret", ERROR_REPLY }, { "/%2e%2e/secret", ERROR_REPLY }, { "/sub/../../secret", ERROR_REPLY },
		{ "/sub%2f..%2f..%2fsecret", ERROR_REPLY }, { "/%2E%2E%2fwebsecret", ERROR_REPLY }, { "/a%00b", ERROR_REPLY },
		{ "/index.html%00", ERROR_REPLY }, { "/%zz", ERROR_REPLY }, { "/x%4", ERROR_REPLY }, { "/link", ERROR_REPLY },
		{ "//index.html", ERROR_REPLY }, { "/./index.html", ERROR_REPLY }, { "/sub/./index.html", ERROR_REPLY },
		{ "/../websecret", ERROR_REPLY }, { "/..", ERROR_REPLY }, { "/%252e%252e/secret", NOT_FOUND },
		{ "x.html", refusal(400, false) }, { "secret", refusal(400, false) }, { "/a\001b", refusal(400, false) },
		{ "", refusal(400, false) } };
	for (const row &r : rows)
	{
		std::string const reply = http_test::exchange(m_port, get_request(r.target));
		EXPECT_EQ(r.reply, reply) << r.target;
		// Checked apart from the exact reply, so that a failure says plainly whether the content
		// of an outside file came through.
		EXPECT_EQ(std::string::npos, reply.find("CANARY")) << r.target;
	}
	// The NUL is added as a char because the table's targets are C strings, which would end at it.
	std::string nul = "GET /index.html";
	nul += '\0';
	EXPECT_EQ(refusal(400, false), http_test::exchange(m_port, nul + " HTTP/1.0\r\n\r\n"));
	// no regular file: refused without waiting for a writer
	ASSERT_EQ(0, ::mkfifo((m_root / "pipe").c_str(), 0600));
	EXPECT_EQ(NOT_FOUND, http_test::exchange(m_port, get_request("/pipe")));
	EXPECT_EQ(NOT_FOUND, http_test::exchange(m_port, get_request("/sub")));
	// a socket, which no open takes
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	std::string const socket_path = m_root / "sock";
	// sun_path is a fixed array, and the copy below takes the terminating NUL too, so the path has
	// to be shorter than the array and not merely equal to it. A long temporary folder name stops
	// the test here.
	ASSERT_LT(socket_path.size(), sizeof(address.sun_path));
	std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
	int const listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
	ASSERT_LE(0, listener);
	// Binding alone creates the socket's entry in the file system; nothing needs to listen on it
	// for this check.
	ASSERT_EQ(0, ::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof(address)));
	EXPECT_EQ(NOT_FOUND, http_test::exchange(m_port, get_request("/sock")));
	::close(listener);
	// a file the server may not read (permissions hold only for others than root)
	if (::geteuid() != 0)
	{
		write_file(m_root / "closed.html", "CANARY");
		ASSERT_EQ(0, ::chmod((m_root / "closed.html").c_str(), 0));
		EXPECT_EQ("HTTP/1.0 403 Forbidden\r\nContent-Length: 5\r\n\r\nError", http_test::exchange(m_port, get_request("/closed.html")));
	}

	// The same path rules hold for read_file(), which is called here without a request. The stream
	// collects over the three calls, so finding just "readme" at the end shows that the two
	// refused reads wrote nothing into it.
	std::ostringstream out;
	EXPECT_FALSE(m_http->read_file(out, "/../secret"));
	EXPECT_FALSE(m_http->read_file(out, "/link"));
	EXPECT_TRUE(m_http->read_file(out, "/lib.d/readme"));
	EXPECT_EQ("readme", out.str());
}


//**************************************************************************
//  LIMITS AND BAD REQUESTS
//**************************************************************************

TEST_F(HttpManagerTest, OversizedAndBadRequestsClose)
{
	struct row { const char *what; std::string request; std::string reply; };
	std::string const host = "Host: 127.0.0.1\r\n";
	// Carries a valid Host, so that its size is the one thing wrong with it.
	std::string const big_head = "GET / HTTP/1.1\r\n" + host + "X-Fill: " + std::string(17 * 1024, 'x') + "\r\n\r\n";
	// Some rows show when a refusal comes: the endless head has no blank line, and the 2 MB body
	// is announced and not sent, so the server has to answer from what it has counted or read so
	// far. The same length given twice is accepted, even with the name in another case.
	// 18446744073709551616 is 2 to the 64th, one more than 64 bits hold. Where the version cannot
	// be read, the refusal takes the 1.1 form.
	row const rows[] = {
		{ "17 KiB head", big_head, refusal(431) },
		{ "endless head", "GET / HTTP/1.1\r\nX-Fill: " + std::string(20 * 1024, 'x'), refusal(431) },
		{ "3 KiB target", get_request("/" + std::string(3 * 1024, 'a')), refusal(414, false) },
		{ "2 MB body", "POST / HTTP/1.1\r\n" + host + "Content-Length: 2000000\r\n\r\n", refusal(413) },
		{ "two lengths", "GET / HTTP/1.1\r\n" + host + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", refusal(400) },
		{ "the same length twice", "GET / HTTP/1.0\r\nContent-Length: 3\r\ncontent-length: 3\r\n\r\nabc", ok_reply("text/html", "<p>index</p>") },
		{ "chunked", "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", refusal(501) },
		{ "chunked with a length", "GET / HTTP/1.1\r\n" + host + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", refusal(501) },
		{ "negative length", "GET / HTTP/1.1\r\n" + host + "Content-Length: -1\r\n\r\n", refusal(400) },
		{ "text length", "GET / HTTP/1.1\r\n" + host + "Content-Length: abc\r\n\r\n", refusal(400) },
		{ "length past 64 bits", "GET / HTTP/1.0\r\nContent-Length: 18446744073709551616\r\n\r\n", refusal(400, false) },
		{ "one space", "GET /\r\n\r\n", refusal(400) },
		{ "HTP", "GET / HTP/1.1\r\n\r\n", refusal(400) },
		{ "lower-case", "GET / http/1.1\r\n\r\n", refusal(400) },
		{ "version 2.0", "GET / HTTP/2.0\r\n\r\n", refusal(505) },
		{ "unknown method", "BREW / HTTP/1.0\r\n\r\n", refusal(501, false) },
		{ "no Host on 1.1", "GET / HTTP/1.1\r\n\r\n", refusal(400) },
		{ "foreign Host", "GET / HTTP/1.0\r\nHost: example.com\r\n\r\n", refusal(403, false) },
		{ "folded header", "GET / HTTP/1.0\r\nX-A: 1\r\n\t2\r\n\r\n", refusal(400, false) } };
	for (const row &r : rows)
	{
		client c(m_port);
		c.send(r.request);
		std::string reply;
		EXPECT_TRUE(c.read_to_close(reply)) << r.what;
		EXPECT_EQ(r.reply, reply) << r.what;
		// A fresh connection after each row shows that the refusal ended one connection and left
		// the server serving.
		EXPECT_EQ(ok_reply("text/html", "<p>index</p>"), http_test::exchange(m_port, get_request("/"))) << r.what;
	}
}

TEST_F(HttpManagerTest, OtherMethodsAreRefused)
{
	// The path names no file, so 405 instead of 404 shows that the method is judged before the
	// path.
	EXPECT_EQ(refusal(405, true, "Allow: GET, HEAD\r\n"), http_test::exchange(m_port, "POST /x HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\n\r\n"));
	// refused before the body it announces is sent
	EXPECT_EQ(refusal(405, true, "Allow: GET, HEAD\r\n"),
			http_test::exchange(m_port, "PUT /x HTTP/1.1\r\nHost: localhost\r\nExpect: 100-continue\r\nContent-Length: 10\r\n\r\n"));
}


// Waits until count of the clients have something to read (or have
// closed); false if they have not within the deadline.
bool wait_readable(const std::vector<std::unique_ptr<client>> &clients, std::size_t count, double seconds = 30.0)
{
	auto const deadline = http_test::after(seconds);
	while (http_test::clock::now() < deadline)
	{
		// The list is built anew on each turn, which leaves no results over from the last poll.
		// The 50 ms limit brings the loop back to its deadline check when nothing happens.
		std::vector<pollfd> fds;
		for (const auto &c : clients)
			fds.push_back(pollfd{ c->fd(), POLLIN, 0 });
		::poll(fds.data(), fds.size(), 50);
		// Nothing is read here, so a client that has become readable still counts on the next turn
		// and the count builds up to the one asked for. Any result bit counts, hang-ups and errors
		// included.
		if (std::size_t(std::count_if(fds.begin(), fds.end(), [] (const pollfd &p) { return p.revents != 0; })) >= count)
			return true;
	}
	return false;
}

// The bodies held at once have a bound: the bytes that come past it are
// refused at once, and the room comes back when a request ends.
TEST_F(HttpManagerTest, BodiesHeldAtOnceAreBounded)
{
	m_http->add_http_handler("/b", [] (http_manager::http_request_ptr, http_manager::http_response_ptr response) { response->set_body("done"); });
	// The bound divided by the largest single body gives how many full bodies fit at once. Four
	// clients more than that are opened, so at least four cannot be held.
	std::size_t const holding = webpp::MAX_BUFFERED_BODY_BYTES / webpp::MAX_BODY_BYTES, refused = 4;
	// Stopping 1000 bytes short keeps every request unfinished. A finished one would be answered
	// and give its room back while the others are still sending, and the count of refusals would
	// mean nothing.
	std::size_t const sent = webpp::MAX_BODY_BYTES - 1000;
	std::string const head = "GET /b HTTP/1.0\r\nContent-Length: " + std::to_string(webpp::MAX_BODY_BYTES) + "\r\n\r\n";
	std::string const body(webpp::MAX_BODY_BYTES, 'b');
	std::vector<std::unique_ptr<client>> clients;
	for (std::size_t i = 0; i < holding + refused; ++i)
		clients.push_back(std::make_unique<client>(m_port));
	// each sends all but the end of its body: no more than the bound's worth
	// of them fit, whichever of them comes first
	std::vector<std::thread> senders;
	// One thread per client puts the bodies under way together and keeps a send that blocks from
	// holding up the rest. The captured reference points into the vector, which must not change
	// before the joins.
	for (const auto &c : clients)
		senders.emplace_back([&c, &head, &body] { c->send(head + body.substr(0, sent)); });
	for (std::thread &t : senders)
		t.join();
	ASSERT_TRUE(wait_readable(clients, refused));
	std::string const UNAVAILABLE = "HTTP/1.0 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n";
	std::vector<client *> held;
	for (const auto &c : clients)
	{
		// A poll with no waiting time sorts the clients: one with nothing to read is still held,
		// waiting for the end of its body, and one with something to read has been refused.
		pollfd p{ c->fd(), POLLIN, 0 };
		if (::poll(&p, 1, 0) == 0)
		{
			held.push_back(c.get());
			continue;
		}
		std::string reply;
		EXPECT_TRUE(c->read_to_close(reply));
		EXPECT_EQ(UNAVAILABLE, reply);
	}
	// the ones refused gave their room back, which others may have taken
	ASSERT_LE(held.size(), holding);
	// The upper limit is exact. The lower one is loose, because how the bodies' bytes interleave
	// decides how many clients are turned away.
	ASSERT_GE(held.size(), holding / 2);
	for (client *c : held)
	{
		c->send(body.substr(sent));
		std::string reply;
		EXPECT_TRUE(c->read_to_close(reply));
		// The handler sets no content type, and the manager then sends the header with an empty
		// value. The route tests below expect the same line.
		EXPECT_EQ("HTTP/1.0 200 OK\r\nContent-Type: \r\nContent-Length: 4\r\n\r\ndone", reply);
	}
	// A whole body of the largest size is taken once the held requests have ended, so their room
	// did come back.
	client again(m_port);
	again.send(head + body);
	std::string reply;
	EXPECT_TRUE(again.read_to_close(reply));
	EXPECT_EQ("HTTP/1.0 200 OK\r\nContent-Type: \r\nContent-Length: 4\r\n\r\ndone", reply);
}


//**************************************************************************
//  REQUESTS AND ROUTES
//**************************************************************************

TEST_F(HttpManagerTest, RequestAccessors)
{
	struct seen { std::string resource, path, query, fragment, host, x; std::vector<std::string> all; };
	std::mutex lock;
	// Written by the handler on the server's thread and read here, hence the lock on both sides.
	seen last;
	m_http->add_http_handler("/a*", [&] (http_manager::http_request_ptr request, http_manager::http_response_ptr)
			{
				std::lock_guard<std::mutex> guard(lock);
				last = seen{ request->get_resource(), request->get_path(), request->get_query(), request->get_fragment(),
						request->get_header("host"), request->get_header("X"), request->get_headers("x") };
			});
	struct row { const char *target; const char *headers; seen expected; };
	// The pieces are cut independently and may overlap. In "/a?x=1#f" the query stops at '#'. In
	// "/a#f?x" the path runs up to the '?', giving "/a#f", while the fragment runs from '#' to the
	// end, giving "#f?x". Blanks and tabs around a header value are dropped.
	row const rows[] = {
		{ "/a?x=1#f", "", { "/a?x=1#f", "/a", "?x=1", "#f", "", "", { } } },
		{ "/a", "", { "/a", "/a", "", "", "", "", { } } },
		{ "/a#f?x", "", { "/a#f?x", "/a#f", "?x", "#f?x", "", "", { } } },
		{ "/ab", "Host:localhost\r\n", { "/ab", "/ab", "", "", "localhost", "", { } } },
		{ "/ab", "Host: \t localhost:80 \t\r\n", { "/ab", "/ab", "", "", "localhost:80", "", { } } },
		{ "/ab", "X: 1\r\nx: 2\r\n", { "/ab", "/ab", "", "", "", "1 or 2", { "1", "2" } } },
		{ "/ab", "X:\r\n", { "/ab", "/ab", "", "", "", "", { "" } } } };
	for (const row &r : rows)
	{
		EXPECT_EQ("HTTP/1.0 200 OK\r\nContent-Type: \r\nContent-Length: 0\r\n\r\n",
				http_test::exchange(m_port, std::string("GET ") + r.target + " HTTP/1.0\r\n" + r.headers + "\r\n")) << r.target;
		std::lock_guard<std::mutex> guard(lock);
		EXPECT_EQ(r.expected.resource, last.resource) << r.target;
		EXPECT_EQ(r.expected.path, last.path) << r.target;
		EXPECT_EQ(r.expected.query, last.query) << r.target;
		EXPECT_EQ(r.expected.fragment, last.fragment) << r.target;
		EXPECT_EQ(r.expected.host, last.host) << r.target << r.headers;
		// "1 or 2" is a marker and not a value: for a header given twice, get_header() may return
		// either.
		if (r.expected.x == "1 or 2")
		{
			EXPECT_TRUE(last.x == "1" || last.x == "2") << last.x;
		}
		else
		{
			EXPECT_EQ(r.expected.x, last.x) << r.target << r.headers;
		}
		// get_headers() promises no order for repeated headers, so the values are sorted before
		// they are compared.
		std::sort(last.all.begin(), last.all.end());
		EXPECT_EQ(r.expected.all, last.all) << r.target << r.headers;
	}
}

TEST_F(HttpManagerTest, BodyWaitsForItsLength)
{
	m_http->add_http_handler("/b", [] (http_manager::http_request_ptr, http_manager::http_response_ptr response) { response->set_body("done"); });
	client c(m_port);
	// Sends 4 of the 10 announced bytes. Nothing may come back during the next 0.3 seconds, and
	// the remaining six bytes then release the answer.
	c.send("GET /b HTTP/1.0\r\nContent-Length: 10\r\n\r\n1234");
	EXPECT_EQ("", c.read(1, 0.3));
	c.send("567890");
	std::string reply;
	EXPECT_TRUE(c.read_to_close(reply));
	EXPECT_EQ("HTTP/1.0 200 OK\r\nContent-Type: \r\nContent-Length: 4\r\n\r\ndone", reply);
}

TEST_F(HttpManagerTest, StatusLines)
{
	struct row { int status; const char *line; };
	// Codes without an entry in the server's table, here 418 and 299, still get a whole status
	// line, with "Unknown" as the reason.
	row const rows[] = {
		{ 200, "HTTP/1.0 200 OK" }, { 204, "HTTP/1.0 204 No Content" }, { 302, "HTTP/1.0 302 Moved Temporarily" },
		{ 404, "HTTP/1.0 404 Not Found" }, { 503, "HTTP/1.0 503 Service Unavailable" },
		{ 504, "HTTP/1.0 504 Gateway Timeout" }, { 418, "HTTP/1.0 418 Unknown" }, { 299, "HTTP/1.0 299 Unknown" } };
	// Atomic because this thread sets it and the server's thread reads it. The handler is
	// registered once and looks the value up on each request.
	std::atomic<int> status{ 0 };
	m_http->add_http_handler("/s", [&status] (http_manager::http_request_ptr, http_manager::http_response_ptr response) { response->set_status(status); });
	for (const row &r : rows)
	{
		status = r.status;
		EXPECT_EQ(std::string(r.line) + "\r\nContent-Type: \r\nContent-Length: 0\r\n\r\n", http_test::exchange(m_port, get_request("/s"))) << r.status;
	}
}

TEST_F(HttpManagerTest, ThrowingHandlerGets500AndServerServesOn)
{
	m_http->add_http_handler("/t", [] (http_manager::http_request_ptr, http_manager::http_response_ptr) { throw std::runtime_error("broken"); });
	// Throws something that is no std::exception, which a catch clause for that type alone would
	// let through.
	m_http->add_http_handler("/u", [] (http_manager::http_request_ptr, http_manager::http_response_ptr) { throw 42; });
	for (const char *target : { "/t", "/u" })
	{
		client c(m_port);
		// HTTP/1.1 would normally keep the connection, so reaching its end shows that the 500
		// itself closes it.
		c.send("GET " + std::string(target) + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
		std::string reply;
		EXPECT_TRUE(c.read_to_close(reply)) << target;
		EXPECT_EQ(refusal(500), reply) << target;
	}
	EXPECT_EQ(ok_reply("text/html", "<p>index</p>"), http_test::exchange(m_port, get_request("/")));
}

TEST_F(HttpManagerTest, RoutesByPatternText)
{
	auto answer = [] (const char *text)
	{
		// Captures the pointer and not the text. That holds because the callers pass string
		// literals, which outlive the route.
		return [text] (http_manager::http_request_ptr, http_manager::http_response_ptr response) { response->set_body(text); };
	};
	// Both patterns match "/r/x", and the one whose text sorts first wins, whatever the order of
	// registration. The literal route is reached once the named one is removed.
	m_http->add_http_handler("/r/:name", answer("named"));
	m_http->add_http_handler("/r/x", answer("literal"));
	m_http->add_http_handler("/api", answer("api"));
	std::string const named = "HTTP/1.0 200 OK\r\nContent-Type: \r\nContent-Length: 5\r\n\r\nnamed";
	// ':' sorts before 'x'
	EXPECT_EQ(named, http_test::exchange(m_port, get_request("/r/x")));
	EXPECT_EQ(named, http_test::exchange(m_port, get_request("/r/y")));
	EXPECT_EQ("HTTP/1.0 200 OK\r\nContent-Type: \r\nContent-Length: 3\r\n\r\napi", http_test::exchange(m_port, get_request("/api")));
	// a route names a path: the query is not part of it
	EXPECT_EQ("HTTP/1.0 200 OK\r\nContent-Type: \r\nContent-Length: 3\r\n\r\napi", http_test::exchange(m_port, get_request("/api?x=1")));

	m_http->remove_http_handler("/r/:name");
	EXPECT_EQ("HTTP/1.0 200 OK\r\nContent-Type: \r\nContent-Length: 7\r\n\r\nliteral", http_test::exchange(m_port, get_request("/r/x")));
	// Clears the routes but not the file service: "/api" now falls through to the files and is
	// missing there, while "/" still gives the index page.
	m_http->clear();
	EXPECT_EQ(NOT_FOUND, http_test::exchange(m_port, get_request("/api")));
	EXPECT_EQ(ok_reply("text/html", "<p>index</p>"), http_test::exchange(m_port, get_request("/")));
}

TEST_F(HttpManagerTest, ClearWaitsForARunningHandler)
{
	std::mutex lock;
	std::condition_variable changed;
	bool running = false, release = false;
	m_http->add_http_handler("/slow", [&] (http_manager::http_request_ptr, http_manager::http_response_ptr response)
			{
				// The handler parks here on the server's side until the test sets release. Waiting
				// on the condition gives the lock up, so the test can take it meanwhile.
				std::unique_lock<std::mutex> guard(lock);
				running = true;
				changed.notify_all();
				changed.wait(guard, [&] { return release; });
				response->set_body("late");
			});
	auto reply = std::async(std::launch::async, [this] { return http_test::exchange(m_port, get_request("/slow")); });
	{
		// Without this wait clear() could run before the request arrives and would then have
		// nothing to wait for.
		std::unique_lock<std::mutex> guard(lock);
		ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(10), [&] { return running; }));
	}
	// Runs on another thread because it is expected to block. Still being unfinished after 200 ms
	// shows that it waits for the handler.
	auto cleared = std::async(std::launch::async, [this] { m_http->clear(); });
	EXPECT_EQ(std::future_status::timeout, cleared.wait_for(std::chrono::milliseconds(200)));
	{
		std::lock_guard<std::mutex> guard(lock);
		release = true;
	}
	changed.notify_all();
	EXPECT_EQ(std::future_status::ready, cleared.wait_for(std::chrono::seconds(10)));
	// The request that was running gets its full answer, and the next one finds the route gone.
	EXPECT_EQ("HTTP/1.0 200 OK\r\nContent-Type: \r\nContent-Length: 4\r\n\r\nlate", reply.get());
	EXPECT_EQ(NOT_FOUND, http_test::exchange(m_port, get_request("/slow")));
}

// Records what the manager writes into a response, so that the document and template calls can be
// tested without a connection.
class recorded_response : public http_manager::http_response
{
public:
	void set_status(int status) override { this->status = status; }
	void set_content_type(const std::string &type) override { content_type = type; }
	void set_body(const std::string &text) override { body.clear(); append_body(text); }
	void append_body(const std::string &text) override { body += text; }

	int status = 0;
	std::string content_type;
	// Starts with text of its own, so that a body nobody touched can be told from one that was set
	// to nothing.
	std::string body = "unchanged";
};

TEST_F(HttpManagerTest, DocumentsAndTemplates)
{
	// The callback gets the text between the delimiters and may rewrite it in place. Returning
	// true puts the rewritten text in the output; returning false leaves the marker there with its
	// delimiters.
	auto const accept_x = [] (std::string &marker)
	{
		if (marker != "x")
			return false;
		marker = "1";
		return true;
	};
	auto response = std::make_shared<recorded_response>();
	// In "a{x}b{y" the marker {x} becomes 1, and "{y", which has no end, is copied as it stands:
	// "a1b{y". The request may be null in these calls.
	m_http->serve_template(nullptr, response, "/template.txt", accept_x, '{', '}');
	EXPECT_EQ(200, response->status);
	EXPECT_EQ("a1b{y", response->body);

	struct row { const char *text; const char *result; };
	// Covers two markers side by side, one of them turned down, then text without markers, an
	// opening or closing delimiter alone, and an empty file, which gives an empty body and not an
	// untouched one.
	row const rows[] = {
		{ "{x}{z}", "1{z}" }, { "plain", "plain" }, { "{x", "{x" }, { "x}", "x}" }, { "", "" } };
	for (const row &r : rows)
	{
		write_file(m_root / "t.txt", r.text);
		response = std::make_shared<recorded_response>();
		m_http->serve_template(nullptr, response, "/t.txt", accept_x, '{', '}');
		EXPECT_EQ(r.result, response->body) << r.text;
	}

	response = std::make_shared<recorded_response>();
	m_http->serve_template(nullptr, response, "/missing.txt", accept_x, '{', '}');
	EXPECT_EQ(500, response->status);
	EXPECT_EQ("unchanged", response->body);

	response = std::make_shared<recorded_response>();
	m_http->serve_document(nullptr, response, "/sub/index.html");
	EXPECT_EQ(200, response->status);
	EXPECT_EQ("<p>sub</p>", response->body);
	response = std::make_shared<recorded_response>();
	// Called directly, a path that leaves the root gives 500 like a missing file, where the file
	// route would answer 400. The body is left alone in both cases.
	m_http->serve_document(nullptr, response, "/../secret");
	EXPECT_EQ(500, response->status);
	EXPECT_EQ("unchanged", response->body);
}


//**************************************************************************
//  CONNECTIONS
//**************************************************************************

// The HTTP server alone, answering every GET with its target.
class HttpServerTest : public testing::Test
{
protected:
	// listens; the server thread runs only from run() on
	void start(std::int64_t request_timeout, bool running = true)
	{
		// The settings are filled in before start(). Giving the server an outside context leaves
		// it to the test to run that context, so the port can be listening for a while with
		// nothing being processed.
		m_server.settings.port = m_port;
		m_server.settings.request_timeout = request_timeout;
		m_server.io_context = m_io;
		m_server.external_context = true;
		m_server.default_resources["GET"] = [] (std::shared_ptr<webpp::Response> response, std::shared_ptr<webpp::Request> request)
				{ response->status(200).send(request->path); };
		m_server.start();
		if (running)
			run();
	}

	void run() { m_thread = std::thread([this] { m_io->run(); }); }

	~HttpServerTest() override
	{
		// The context is stopped and its thread joined before the server is, so that server.stop()
		// does not work on state the thread is still using. The joinable() check covers a test
		// that ended before run().
		m_io->stop();
		if (m_thread.joinable())
			m_thread.join();
		m_server.stop();
	}

	static std::string answer(const std::string &path, const char *version = "1.0", const char *extra = "")
	{
		// No Content-Type line, unlike ok_reply(): the bare server adds none of its own.
		return std::string("HTTP/") + version + " 200 OK\r\n" + extra + "Content-Length: " + std::to_string(path.size()) + "\r\n\r\n" + path;
	}

	std::shared_ptr<asio::io_context> m_io = std::make_shared<asio::io_context>();
	webpp::http_server m_server;
	std::thread m_thread;
	u16 const m_port = http_test::free_port();
};

TEST_F(HttpServerTest, KeepsHttp11UntilTheTimeout)
{
	start(1);
	client c(m_port);
	c.send("GET /one HTTP/1.1\r\nHost: localhost\r\n\r\n");
	// Takes exactly the bytes of one answer, because the connection stays open and reading to its
	// end would wait out the timeout.
	EXPECT_EQ(answer("/one", "1.1"), c.take(answer("/one", "1.1").size()));
	c.send("GET /two HTTP/1.1\r\nHost: localhost\r\n\r\n");
	EXPECT_EQ(answer("/two", "1.1"), c.take(answer("/two", "1.1").size()));
	// The idle time is counted from here, a little after the server began its own, so the lower
	// limit is 0.9 and not a full second. The upper one leaves room for a busy machine.
	auto const after = http_test::clock::now();
	std::string rest;
	EXPECT_TRUE(c.read_to_close(rest, 10));
	double const waited = std::chrono::duration<double>(http_test::clock::now() - after).count();
	EXPECT_EQ("", rest);
	EXPECT_GT(waited, 0.9);
	EXPECT_LT(waited, 5.0);
}

TEST_F(HttpServerTest, ClosesAfterHttp10AndConnectionClose)
{
	// a long head timeout: only the answer itself may close these
	start(60);
	struct row { const char *request; std::string reply; };
	// Close is understood in another case and inside a list. "1.05" is no version, so it gets the
	// 400 in its 1.1 form. After a body the next request may follow directly, as in "abcGET", or
	// after a stray line end, as behind the "abc" of /f. Rows with two requests end with one that
	// closes, which ends the read.
	row const rows[] = {
		{ "GET /a HTTP/1.0\r\n\r\n", answer("/a") },
		{ "GET /b HTTP/1.1\r\nHost: localhost\r\nConnection: Close\r\n\r\n", answer("/b", "1.1", "Connection: close\r\n") },
		{ "GET /b2 HTTP/1.1\r\nHost: localhost\r\nConnection: keep-alive, close \r\n\r\n", answer("/b2", "1.1", "Connection: close\r\n") },
		{ "GET /c HTTP/1.05\r\n\r\n", refusal(400) },
		{ "GET /d HTTP/1.1\r\nHost: localhost\r\n\r\nGET /e HTTP/1.0\r\n\r\n", answer("/d", "1.1") + answer("/e") },
		{ "GET /f HTTP/1.1\r\nHost: localhost\r\nContent-Length: 3\r\n\r\nabc\r\nGET /g HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n",
				answer("/f", "1.1") + answer("/g", "1.1", "Connection: close\r\n") },
		// one rule for a line's end: a bare LF ends one, a CR before it goes with it
		{ "GET /h HTTP/1.1\nHost: localhost\nContent-Length: 3\n\nabcGET /i HTTP/1.1\r\nHost: localhost\r\nConnection: close\n\r\n",
				answer("/h", "1.1") + answer("/i", "1.1", "Connection: close\r\n") },
		{ "GET /j HTTP/1.1\r\nHost: localhost\r\n\nGET /k HTTP/1.0\n\n", answer("/j", "1.1") + answer("/k") } };
	for (const row &r : rows)
	{
		client c(m_port);
		c.send(r.request);
		std::string reply;
		EXPECT_TRUE(c.read_to_close(reply, 10)) << r.request;
		EXPECT_EQ(r.reply, reply) << r.request;
	}
}

// Connections queued before the server looks: more than it takes in one
// turn, and one whose head is still half there when it is taken.
TEST_F(HttpServerTest, ServesEveryQueuedConnection)
{
	// With the thread not yet running, the system completes the connections and queues them on the
	// listening socket, and the server meets all forty at its first look.
	start(60, false);
	std::vector<std::unique_ptr<client>> clients;
	for (int i = 0; i < 40; ++i)
	{
		clients.push_back(std::make_unique<client>(m_port));
		ASSERT_TRUE(clients.back()->connected());
		clients.back()->send("GET /" + std::to_string(i) + (i == 7 ? " HTTP/1.0\r\n" : " HTTP/1.0\r\n\r\n"));
	}
	run();
	for (int i = 0; i < 40; ++i)
	{
		// The unfinished request is left until last. The others must be answered while it is still
		// open, which shows that a slow head holds nobody up.
		if (i == 7)
			continue;
		std::string reply;
		EXPECT_TRUE(clients[std::size_t(i)]->read_to_close(reply, 10)) << i;
		EXPECT_EQ(answer("/" + std::to_string(i)), reply) << i;
	}
	clients[7]->send("\r\n");
	std::string reply;
	EXPECT_TRUE(clients[7]->read_to_close(reply, 10));
	EXPECT_EQ(answer("/7"), reply);
}

TEST_F(HttpServerTest, SilentHeadTimesOut)
{
	start(1);
	client c(m_port);
	// The blank line that ends the head is missing. The server closes without a word, so the reply
	// is expected to be empty.
	c.send("GET / HTTP/1.1\r\nHost: localhost\r\n");
	std::string reply;
	EXPECT_TRUE(c.read_to_close(reply, 10));
	EXPECT_EQ("", reply);
}

// The content timeout counts from the last progress: a reader that keeps
// taking a large file gets all of it though that takes longer than the
// timeout, and one that takes nothing is cut off once it has passed.
TEST_F(HttpServerTest, ContentTimeoutCountsFromProgress)
{
	vexo_test::temp_dir dir("http_timeout");
	std::string const file = dir.path() + "/big.bin";
	std::size_t const size = std::size_t(8) << 20;
	write_file(file, std::string(size, 'z'));
	// Set before start(), while nothing is running yet. The request timeout of 60 seconds stays
	// out of the way, so the content timeout is what ends the silent connection.
	m_server.settings.content_timeout = 2;
	start(60, false);
	// Replaces the handler that start() installed. This has to come before run(), while no other
	// thread can be reading the table. The file is opened once per request, so the two clients do
	// not share a file position.
	m_server.default_resources["GET"] = [file] (std::shared_ptr<webpp::Response> response, std::shared_ptr<webpp::Request>)
			{ response->status(200).send_file(::open(file.c_str(), O_RDONLY | O_CLOEXEC), size); };
	run();
	// small receive windows, so that the file cannot wait in the sockets
	auto const slow_client = [this] ()
	{
		int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
		// Set before connecting, because the window offered to the server is settled while the
		// connection opens.
		int const window = 16384;
		::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof(window));
		sockaddr_in address{};
		address.sin_family = AF_INET;
		address.sin_port = htons(m_port);
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		EXPECT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)));
		std::string const request = "GET /big.bin HTTP/1.0\r\n\r\n";
		EXPECT_EQ(ssize_t(request.size()), ::send(fd, request.data(), request.size(), MSG_NOSIGNAL));
		return fd;
	};
	// reads until the end, at no more than rate bytes a second (0 no limit);
	// the bytes read
	auto const read_all = [] (int fd, std::size_t rate)
	{
		std::size_t total = 0;
		char chunk[65536];
		auto const deadline = http_test::after(60);
		while (http_test::clock::now() < deadline)
		{
			pollfd p{ fd, POLLIN, 0 };
			// Waits at most a second at a time, so that the deadline is looked at even if the
			// connection goes quiet.
			if (::poll(&p, 1, 1000) <= 0)
				continue;
			ssize_t const n = ::recv(fd, chunk, sizeof(chunk), 0);
			if (n <= 0)
				break;
			// Counts whatever arrives, the reply's head included. The pause below holds the rate:
			// a full chunk of 65536 bytes at 3 MiB a second earns 65536 * 1000000 / 3145728 =
			// 20833 microseconds.
			total += std::size_t(n);
			if (rate)
				std::this_thread::sleep_for(std::chrono::microseconds(std::size_t(n) * 1000000 / rate));
		}
		return total;
	};
	// The silent client asks first and reads nothing while the steady one is served, so its
	// connection stands still for longer than the two seconds allowed.
	int const silent = slow_client();
	int const steady = slow_client();
	auto const started = http_test::clock::now();
	// 8 MiB at no more than 3 MiB a second takes about 2.7 seconds, longer than the content
	// timeout of 2.
	std::size_t const got = read_all(steady, std::size_t(3) << 20);
	double const took = std::chrono::duration<double>(http_test::clock::now() - started).count();
	// Greater and not equal, because the head is counted along with the file's bytes.
	EXPECT_GT(got, size);
	EXPECT_GT(took, 2.0) << "the file went faster than the timeout";
	// the silent reader's connection has ended: what it reads stops short
	EXPECT_LT(read_all(silent, 0), size);
	::close(silent);
	::close(steady);
}

// Past the connection limit a client is told so at once and the connection
// ends; one that comes once a connection has gone is served.
TEST_F(HttpServerTest, ConnectionLimitTurnsAway)
{
	// Four clients with half a head each fill this limit: their requests cannot finish, so their
	// connections stay open until the test completes one.
	m_server.settings.max_connections = 4;
	start(60);
	std::vector<std::unique_ptr<client>> held;
	for (int i = 0; i < 4; ++i)
	{
		held.push_back(std::make_unique<client>(m_port));
		held.back()->send("GET /held HTTP/1.0\r\n");
	}
	auto const deadline = http_test::after(30);
	// A client's connect succeeds as soon as the system has queued it, which may be before the
	// server has counted it. Without this wait the fifth client might still find a place.
	while ((m_server.connections->load() < 4) && (http_test::clock::now() < deadline))
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	ASSERT_EQ(4U, m_server.connections->load());
	// The refusal has the HTTP/1.1 form though the request says 1.0, so it does not depend on what
	// the client sent.
	EXPECT_EQ(refusal(503), http_test::exchange(m_port, "GET /more HTTP/1.0\r\n\r\n"));
	held.front()->send("\r\n");
	std::string reply;
	EXPECT_TRUE(held.front()->read_to_close(reply));
	EXPECT_EQ(answer("/held"), reply);
	held.erase(held.begin());
	std::string later;
	// The client can see its connection end before the server's count has gone down, so an early
	// attempt may still be refused. It is repeated until it is served or the deadline passes.
	while ((later = http_test::exchange(m_port, "GET /later HTTP/1.0\r\n\r\n")) != answer("/later") && (http_test::clock::now() < deadline))
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	EXPECT_EQ(answer("/later"), later);
}

TEST(HttpParse, RequestHeads)
{
	webpp::Request request;
	// Blanks and tabs around a value go and the blank inside "b c" stays. A header without a value
	// is still found, as an empty string; names are looked up without regard to case.
	ASSERT_TRUE(webpp::parse_request("GET /x?y HTTP/1.1\r\nHost:x\r\nA: \t b c \t\r\nEmpty:\r\n\r\n", request));
	EXPECT_EQ("GET", request.method);
	EXPECT_EQ("/x?y", request.path);
	EXPECT_EQ("1.1", request.http_version);
	EXPECT_EQ("x", *webpp::find_header(request.headers, "HOST"));
	EXPECT_EQ("b c", *webpp::find_header(request.headers, "a"));
	EXPECT_EQ("", *webpp::find_header(request.headers, "Empty"));

	webpp::Request absolute;
	// The absolute form is split: the host and port become the authority, and the missing path is
	// filled in, so "?q" turns into "/?q". Bare line feeds end the lines here.
	ASSERT_TRUE(webpp::parse_request("GET http://localhost:8080?q HTTP/1.0\n\n", absolute));
	EXPECT_EQ("localhost:8080", absolute.authority);
	EXPECT_EQ("/?q", absolute.path);

	struct refused_row { const char *head; int status; };
	// A status of 0 marks a head that is accepted, as PATCH and "OPTIONS *" are. "Get" is a
	// well-formed but unknown method and gives 501, while the bracket in "G(T" is not allowed in a
	// method and gives 400. Likewise 3.0 is a version not supported and 1.10 is no version.
	refused_row const refused[] = {
		{ "GET / HTTP/1.1\r\nNo colon\r\nLate: x\r\n\r\n", 400 }, { "GET / HTTP/1.1\r\nA : b\r\n\r\n", 400 },
		{ "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", 400 }, { "GET / HTTP/1.1\r\n A: b\r\n\r\n", 400 },
		{ "GET / HTTP/1.1\r\nA: b\rc\r\n\r\n", 400 }, { "GET / HTTP/1.1\r\n: b\r\n\r\n", 400 },
		{ "GET / HTTP/1.1\r\nA: \x7f\r\n\r\n", 400 }, { "GET / HTTP/1.1\r\r\n\r\n", 400 },
		{ "GET / HTTP/3.0\r\n\r\n", 505 }, { "GET / HTTP/1.10\r\n\r\n", 400 }, { "GET / HTTP/11\r\n\r\n", 400 },
		{ "PATCH / HTTP/1.1\r\n\r\n", 0 }, { "Get / HTTP/1.1\r\n\r\n", 501 }, { "G(T / HTTP/1.1\r\n\r\n", 400 },
		{ "GET ftp://x/ HTTP/1.1\r\n\r\n", 400 }, { "GET http:/// HTTP/1.1\r\n\r\n", 400 }, { "OPTIONS * HTTP/1.1\r\n\r\n", 0 } };
	for (const refused_row &r : refused)
	{
		webpp::Request parsed;
		// Starts at a value no row expects, so a 0 afterwards was written by the parser.
		int status = -1;
		EXPECT_EQ(r.status == 0, webpp::parse_request(r.head, parsed, &status)) << r.head;
		EXPECT_EQ(r.status, status) << r.head;
	}

	struct size_row { const char *data; std::size_t size; };
	// The size includes the blank line: "GET / HTTP/1.1" has 14 characters, so two CRLFs give 18,
	// two bare LFs 16 and one of each 17. A head without its blank line, or with just the CR of
	// it, gives npos: more has to be read.
	size_row const sizes[] = {
		{ "GET / HTTP/1.1\r\n\r\nrest", 18 }, { "GET / HTTP/1.1\n\nrest", 16 }, { "GET / HTTP/1.1\r\n\nrest", 17 },
		{ "GET / HTTP/1.1\n\r\nrest", 17 }, { "GET / HTTP/1.1\r\nA: b\r\n", std::string_view::npos }, { "GET / HTTP/1.1\r\n\r", std::string_view::npos } };
	for (const size_row &r : sizes)
		EXPECT_EQ(r.size, webpp::head_size(r.data)) << r.data;

	struct length_row { const char *text; bool valid; std::uint64_t value; };
	// A list counts as one length if its members agree, so "5,5 ,5" is 5, while "5, 6" and the
	// empty member in "5," are refused. A sign is refused too, and the largest 64-bit number is
	// the last one to fit.
	length_row const lengths[] = {
		{ "10", true, 10 }, { " 7 ", true, 7 }, { "-1", false, 0 }, { "abc", false, 0 }, { "1x", false, 0 },
		{ "", false, 0 }, { "18446744073709551615", true, UINT64_MAX }, { "18446744073709551616", false, 0 }, { "+5", false, 0 },
		{ "5, 5", true, 5 }, { "5,5 ,5", true, 5 }, { "5, 6", false, 0 }, { "5,", false, 0 }, { ",", false, 0 } };
	for (const length_row &r : lengths)
	{
		std::uint64_t value = 0;
		EXPECT_EQ(r.valid, webpp::parse_content_length(r.text, value)) << r.text;
		// The value is compared for accepted texts alone; what is left in it after a refusal is
		// not laid down.
		if (r.valid)
		{
			EXPECT_EQ(r.value, value) << r.text;
		}
	}

	struct host_row { const char *host; bool loopback; };
	// The whole 127 block counts, as does a name that is localhost or ends in ".localhost". A name
	// that merely begins like one does not, nor does a port that is no number or an address
	// written in hexadecimal.
	host_row const hosts[] = {
		{ "localhost", true }, { "LOCALHOST:8080", true }, { "a.b.localhost", true }, { "localhost.", true }, { "127.0.0.1", true },
		{ "127.255.0.9:1", true }, { "[::1]", true }, { "[::1]:80", true }, { "", false }, { "example.com", false },
		{ "localhost.example.com", false }, { "127.0.0.1.example.com", false }, { "128.0.0.1", false }, { "[::2]", false },
		{ "localhost:x", false }, { "[::1]x", false }, { "0x7f.1", false } };
	for (const host_row &r : hosts)
		EXPECT_EQ(r.loopback, webpp::loopback_host(r.host)) << r.host;
}


//**************************************************************************
//  WEBSOCKETS
//**************************************************************************

TEST(WebSocketHandshake, AcceptValues)
{
	EXPECT_EQ("s3pPLMBiTxaQ9kYGzzhZRbK+xOo=", webpp::websocket_accept("dGhlIHNhbXBsZSBub25jZQ=="));
	// A fixed seed gives the same keys in each run. They use capital letters alone, so they can go
	// on the command line without quoting.
	std::mt19937 random(127);
	std::string keys, ours;
	for (int i = 0; i < 6; ++i)
	{
		std::string key;
		// The lengths run from 16 to 21 characters, so the hash is tried on several input sizes.
		// websocket_accept() does not judge the key; refusing bad ones belongs to the handshake.
		for (int j = 0; j < 16 + i; ++j)
			key += char('A' + random() % 26);
		keys += key + ' ';
		ours += webpp::websocket_accept(key) + '\n';
	}
	std::string const script = "import sys, hashlib, base64\n"
			"for k in sys.argv[1:]: print(base64.b64encode(hashlib.sha1((k + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11').encode()).digest()).decode())";
	// Python's hashlib and base64 work the same values out independently. One call takes the six
	// keys and prints one line for each, which matches the line ends added to ours.
	EXPECT_EQ(ours, vexo_test::run_command("/usr/bin/python3 -c " + vexo_test::quote(script) + " " + keys));
}

TEST(WebSocketFrames, HeaderSizes)
{
	struct row { std::uint64_t n; std::size_t size; std::uint8_t code; };
	// The rows stand on both sides of the two borders, 125 to 126 and 65535 to 65536. The longest
	// header is 2 + 8 = 10 bytes, the size of the array below. Comparing the second byte with the
	// bare code also shows that the mask bit is off.
	row const rows[] = { { 0, 2, 0 }, { 125, 2, 125 }, { 126, 4, 126 }, { 65535, 4, 126 }, { 65536, 10, 127 } };
	for (const row &r : rows)
	{
		std::uint8_t header[10];
		EXPECT_EQ(r.size, webpp::build_frame_header(0x82, r.n, header)) << r.n;
		EXPECT_EQ(0x82, header[0]);
		EXPECT_EQ(r.code, header[1]) << r.n;
	}
}

TEST_F(HttpManagerTest, HandshakeAndTheRootEndpoint)
{
	client c(m_port);
	c.send(upgrade_request("/"));
	EXPECT_EQ("HTTP/1.1 101 Web Socket Protocol Handshake\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
			"Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n", c.read_until("\r\n\r\n"));
	// The root endpoint speaks first, on opening and without being asked. Tests that connect to
	// "/" have to read this frame before they look for others.
	server_frame const first = read_frame(c);
	EXPECT_EQ(0x81, first.first);
	EXPECT_EQ("update_machine", first.payload);
	// The root endpoint does not answer messages: nothing may come back within 0.3 seconds.
	c.send(client_frame(0x81, "anyone?"));
	EXPECT_EQ("", c.read(1, 0.3));

	struct row { const char *what; std::string request; };
	// An endpoint has to match the whole path. The one on "/" does not take "/x/", although that
	// contains it.
	row const elsewhere[] = {
		{ "no endpoint", upgrade_request("/nowhere") },
		{ "partial match", upgrade_request("/x/") } };
	for (const row &r : elsewhere)
	{
		std::string reply;
		client refused(m_port);
		refused.send(r.request);
		EXPECT_TRUE(refused.read_to_close(reply)) << r.what;
		EXPECT_EQ(refusal(404), reply) << r.what;
	}
	// the endpoint names a path: a query does not change it
	client queried(m_port);
	queried.send(upgrade_request("/?x=1"));
	EXPECT_EQ(0U, queried.read_until("\r\n\r\n").find("HTTP/1.1 101 "));
}

TEST_F(HttpManagerTest, EchoEndpoint)
{
	add_echo();
	auto c = open_socket("/echo");
	c->send(client_frame(0x81, "hello"));
	server_frame frame = read_frame(*c);
	EXPECT_EQ(0x81, frame.first);
	EXPECT_EQ("hello", frame.payload);

	struct row { std::size_t n; std::size_t header; };
	// Sizes on both sides of the borders between the length forms. The echo must choose the
	// shortest form again, so its header is 2, 4 or 10 bytes long.
	row const sizes[] = { { 125, 2 }, { 126, 4 }, { 65535, 4 }, { 65536, 10 }, { 70000, 10 } };
	for (const row &r : sizes)
	{
		std::string payload(r.n, '\0');
		for (std::size_t i = 0; i < r.n; ++i)
			payload[i] = char(i * 7);
		c->send(client_frame(0x82, payload));
		frame = read_frame(*c);
		EXPECT_EQ(0x82, frame.first) << r.n;
		EXPECT_EQ(r.header, frame.header) << r.n;
		EXPECT_TRUE(frame.payload == payload) << r.n;
	}

	// fragments stay apart; a code 127 with a short length is taken as it says
	c->send(client_frame(0x01, "one") + client_frame(0x00, "two") + client_frame(0x80, "three") + client_frame(0x81, "long", true, 127));
	// The fragments reach the callback one by one, each with its own opcode, and each is echoed as
	// a frame that is final: 0x01 comes back as 0x81, and the continuations 0x00 and 0x80 both as
	// 0x80.
	std::uint8_t const firsts[] = { 0x81, 0x80, 0x80, 0x81 };
	char const *const texts[] = { "one", "two", "three", "long" };
	for (int i = 0; i < 4; ++i)
	{
		frame = read_frame(*c);
		EXPECT_EQ(firsts[i], frame.first) << i;
		EXPECT_EQ(texts[i], frame.payload) << i;
	}

	// A ping is answered by the server itself with a pong, 0x8a, carrying the same payload.
	c->send(client_frame(0x89, "abc"));
	frame = read_frame(*c);
	EXPECT_EQ(0x8a, frame.first);
	EXPECT_EQ("abc", frame.payload);

	// The close and a further message go out in one write. The server sends the close back with
	// its status and reason, and what followed it is dropped, so nothing more arrives before the
	// end.
	c->send(client_frame(0x88, close_payload(1000, "bye")) + client_frame(0x81, "never read"));
	frame = read_frame(*c);
	EXPECT_EQ(0x88, frame.first);
	EXPECT_EQ(close_payload(1000, "bye"), frame.payload);
	std::string rest;
	EXPECT_TRUE(c->read_to_close(rest));
	EXPECT_EQ("", rest);
}

TEST_F(HttpManagerTest, MalformedFramesClose)
{
	add_echo();
	// 0xff is the mask bit with code 127, and the eight bytes after it say 0x200000, which is 2
	// MiB. The explicit count of 10 keeps the NULs in the string. No payload follows the key, so
	// the refusal has to come from the announced length.
	std::string const too_long = std::string("\x82\xff\x00\x00\x00\x00\x00\x20\x00\x00", 10) + "\x01\x02\x03\x04";
	struct row { const char *what; std::string frame; std::string close; };
	// The last field is the payload of the close that must come back: 1002 for broken protocol,
	// 1007 for bad text, 1009 for size. A status from the application's range, 4000, is accepted
	// and returned with its reason, and an empty close gets an empty one back.
	row const rows[] = {
		{ "unmasked", client_frame(0x81, "hi", false), close_payload(1002, "message from client not masked") },
		{ "reserved bit", client_frame(0xc1, "hi"), close_payload(1002, "reserved bits set") },
		{ "opcode 3", client_frame(0x83, "hi"), close_payload(1002, "unknown opcode") },
		{ "opcode 11", client_frame(0x8b, "hi"), close_payload(1002, "unknown opcode") },
		{ "fragmented ping", client_frame(0x09, "hi"), close_payload(1002, "fragmented control frame") },
		{ "long ping", client_frame(0x89, std::string(126, 'p')), close_payload(1002, "control frame too long") },
		{ "2 MiB", too_long, close_payload(1009, "message too big") },
		{ "one-byte close", client_frame(0x88, "x"), close_payload(1002, "close payload of one byte") },
		{ "close 1005", client_frame(0x88, close_payload(1005, "")), close_payload(1002, "invalid close code") },
		{ "close 1006", client_frame(0x88, close_payload(1006, "")), close_payload(1002, "invalid close code") },
		{ "close 1015", client_frame(0x88, close_payload(1015, "x")), close_payload(1002, "invalid close code") },
		{ "close 999", client_frame(0x88, close_payload(999, "")), close_payload(1002, "invalid close code") },
		{ "close 0", client_frame(0x88, close_payload(0, "")), close_payload(1002, "invalid close code") },
		{ "close 4000", client_frame(0x88, close_payload(4000, "app")), close_payload(4000, "app") },
		{ "close reason not UTF-8", client_frame(0x88, close_payload(1000, "by\xff")), close_payload(1007, "close reason is not UTF-8") },
		{ "close reason cut in a character", client_frame(0x88, close_payload(1000, "\xe2\x82")), close_payload(1007, "close reason is not UTF-8") },
		{ "text 0xff", client_frame(0x81, "a\xff"), close_payload(1007, "text is not UTF-8") },
		{ "overlong slash", client_frame(0x81, "\xc0\xaf"), close_payload(1007, "text is not UTF-8") },
		{ "surrogate", client_frame(0x81, "\xed\xa0\x80"), close_payload(1007, "text is not UTF-8") },
		{ "past U+10FFFF", client_frame(0x81, "\xf4\x90\x80\x80"), close_payload(1007, "text is not UTF-8") },
		{ "text ends in a character", client_frame(0x01, "\xe2\x82") + client_frame(0x80, ""), close_payload(1007, "text is not UTF-8") },
		{ "empty close", client_frame(0x88, ""), "" } };
	for (const row &r : rows)
	{
		auto c = open_socket("/echo");
		c->send(r.frame);
		// One row is answered by an echo first: its opening fragment ends inside a character,
		// which is no error until the last fragment leaves it unfinished.
		server_frame frame = read_frame(*c);
		// the fragment before the one that fails is echoed
		if (frame.first == 0x81)
			frame = read_frame(*c);
		EXPECT_EQ(0x88, frame.first) << r.what;
		EXPECT_EQ(r.close, frame.payload) << r.what;
		std::string rest;
		EXPECT_TRUE(c->read_to_close(rest)) << r.what;
		EXPECT_EQ("", rest) << r.what;
	}
	// text that is UTF-8: a character split between fragments, binary data
	// that is not text
	auto c = open_socket("/echo");
	// The three bytes of one character are split two and one over the fragments. The server has to
	// carry its check of the text across them, while the echo still returns the two parts
	// separately. The last frame is binary, so its bytes need not be text.
	c->send(client_frame(0x01, "\xe2\x82") + client_frame(0x80, "\xac \xf0\x9f\x98\x80") + client_frame(0x82, "\xff\xfe"));
	EXPECT_EQ("\xe2\x82", read_frame(*c).payload);
	EXPECT_EQ("\xac \xf0\x9f\x98\x80", read_frame(*c).payload);
	EXPECT_EQ("\xff\xfe", read_frame(*c).payload);
	// Shows that none of the frames before it cost the connection.
	c->send(client_frame(0x81, "still here"));
	EXPECT_EQ("still here", read_frame(*c).payload);
}

// The memory the process holds: its resident pages, or under
// AddressSanitizer, which keeps freed memory a while to catch late uses, the
// bytes allocated and not yet freed.
std::size_t memory_held()
{
#if defined(HTTP_TEST_ASAN)
	return __sanitizer_get_current_allocated_bytes();
#else
	// The second number in statm is the count of resident pages, so it is multiplied by the page
	// size to give bytes.
	std::ifstream statm("/proc/self/statm");
	std::size_t pages = 0, resident = 0;
	statm >> pages >> resident;
	return resident * std::size_t(::sysconf(_SC_PAGESIZE));
#endif
}

// Sends bytes without blocking, going round them; returns how many went,
// or -1 once the connection is gone.
ssize_t send_some(int fd, const std::string &bytes, std::size_t &offset)
{
	// MSG_NOSIGNAL turns a write to a closed connection into an error instead of a signal that
	// would end the process.
	ssize_t const n = ::send(fd, bytes.data() + offset, bytes.size() - offset, MSG_DONTWAIT | MSG_NOSIGNAL);
	if (n > 0)
	{
		// A partial send may stop in the middle of a frame. Keeping the offset and going round at
		// the end means the next call carries on at that byte, so the stream stays made of whole
		// frames.
		offset = (offset + std::size_t(n)) % bytes.size();
		return n;
	}
	// A full buffer or an interrupted call counts as nothing sent and may be tried again; other
	// errors mean that the connection is gone.
	return ((errno == EAGAIN) || (errno == EWOULDBLOCK) || (errno == EINTR)) ? 0 : -1;
}

// A client on "/" that sends pings and never reads: its answers wait up to a
// bound, reading from it stops, and when it has not taken them within the
// drain timeout it is disconnected. The server's memory stays flat.
TEST_F(HttpManagerTest, PingFloodThatNeverReads)
{
	client c(m_port);
	c.send(upgrade_request("/"));
	ASSERT_EQ(0U, c.read_until("\r\n\r\n").find("HTTP/1.1 101 "));
	std::string pings;
	for (int i = 0; i < 256; ++i)
		pings += client_frame(0x89, std::string(125, 'p'));
	// Taken after the handshake, so the connection's own cost is not part of the growth. The
	// server runs in this same process, which is why its queue shows in these figures.
	std::size_t const before = memory_held();
	std::size_t peak = before, offset = 0;
	bool closed = false;
	auto const deadline = http_test::after(60);
	while (!closed && (http_test::clock::now() < deadline))
	{
		closed = send_some(c.fd(), pings, offset) < 0;
		pollfd p{ c.fd(), POLLOUT, 0 };
		::poll(&p, 1, 100);
		// The end may show in the poll's result before another send fails, so either one stops the
		// loop.
		closed = closed || (p.revents & (POLLERR | POLLHUP));
		peak = std::max(peak, memory_held());
	}
	EXPECT_TRUE(closed);
	// peak starts at before and only rises, so this unsigned difference cannot wrap.
	EXPECT_LT(peak - before, std::size_t(64) << 20);
	EXPECT_EQ(ok_reply("text/html", "<p>index</p>"), http_test::exchange(m_port, get_request("/")));
}

// A client that reads only once its own sending is stuck gets every answer,
// and its connection goes on.
TEST_F(HttpManagerTest, LateReaderGetsEveryAnswer)
{
	add_echo();
	auto c = open_socket("/echo");
	// Each such ping has 2 + 4 + 125 = 131 bytes on the wire. The sums below depend on every frame
	// having this one size.
	std::string const ping = client_frame(0x89, std::string(125, 'p'));
	std::string pings;
	for (int i = 0; i < 256; ++i)
		pings += ping;
	// until both sides' buffers and the server's queue are full, or the
	// client has sent far more than all of them take
	std::size_t sent = 0, offset = 0;
	// The cap ends the loop on a system whose buffers keep taking data; otherwise it ends when
	// sending is stuck.
	while (sent < (std::size_t(64) << 20))
	{
		ssize_t const n = send_some(c->fd(), pings, offset);
		ASSERT_GE(n, 0);
		sent += std::size_t(n);
		pollfd p{ c->fd(), POLLOUT, 0 };
		// Stuck means that nothing went and that the socket did not become writable again within
		// half a second.
		if (!n && (::poll(&p, 1, 500) == 0))
			break;
	}
	// the rest of the last frame waits for the server to read again, which
	// it does once this side reads
	std::string const rest = ((sent % ping.size()) ? ping.substr(sent % ping.size()) : std::string()) + client_frame(0x81, "after");
	// Rounds up, since the frame cut off by the last send is completed by rest. With 300 bytes
	// sent, 300 % 131 = 38, so rest begins with the other 93 bytes of the third ping, and (300 +
	// 130) / 131 gives 3 frames.
	std::size_t const frames = (sent + ping.size() - 1) / ping.size();
	// Sent from a second thread because this send can block until the server reads again, and the
	// server waits for this thread to take its answers.
	std::thread finish([&c, &rest] { c->send(rest); });
	std::size_t pongs = 0;
	server_frame frame = read_frame(*c);
	// Counts pongs up to the first frame of another kind, which should be the echo of "after". A
	// connection that breaks off leaves an incomplete frame and ends the loop as well.
	for ( ; frame.complete && (frame.first == 0x8a); frame = read_frame(*c))
		++pongs;
	finish.join();
	EXPECT_EQ(frames, pongs);
	EXPECT_EQ("after", frame.payload);
}

// What an opening request must be, and the pages whose sockets are taken.
TEST_F(HttpManagerTest, HandshakeRules)
{
	// The defaults make up a valid opening request, so a row changes just what it is about. An
	// emptied field leaves its header out.
	struct parts
	{
		std::string request_line = "GET / HTTP/1.1";
		std::string upgrade = "websocket";
		std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
		std::string version = "13";
		std::string origin;
		std::string connection = "Upgrade";
	};
	auto const request = [] (const parts &p)
	{
		std::string text = p.request_line + "\r\nHost: 127.0.0.1\r\n" + (p.connection.empty() ? "" : "Connection: " + p.connection + "\r\n");
		if (!p.upgrade.empty())
			text += "Upgrade: " + p.upgrade + "\r\n";
		if (!p.key.empty())
			text += "Sec-WebSocket-Key: " + p.key + "\r\n";
		if (!p.version.empty())
			text += "Sec-WebSocket-Version: " + p.version + "\r\n";
		if (!p.origin.empty())
			text += "Origin: " + p.origin + "\r\n";
		return text + "\r\n";
	};
	// Returns a changed copy of the defaults, which lets each row be written as a single
	// expression.
	auto const with = [] (auto change) { parts p; change(p); return p; };
	std::string const OPENED = "HTTP/1.1 101 ";
	// What a request gets when its Upgrade header asks for something else: it is treated as an
	// ordinary GET of the index page.
	std::string const SERVED = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 12\r\n\r\n<p>index</p>";
	std::string const BAD = refusal(400);
	std::string const FORBIDDEN = refusal(403);
	std::string const port = std::to_string(m_port);
	struct row { const char *what; parts request; std::string reply; };
	// OPENED is the beginning of a reply and the other entries are whole ones. An HTTP/1.0 request
	// is served as a plain GET, and version 8 is told which version is accepted. In the row with
	// stray bits, R is 17 where Q is 16 in base64; before "==" the low four bits must be zero, so
	// R is refused. Pages may have any port, but their host has to be a loopback one.
	row const rows[] = {
		{ "valid", parts(), OPENED },
		{ "POST", with([] (parts &p) { p.request_line = "POST / HTTP/1.1"; }), BAD },
		{ "HTTP/1.0", with([] (parts &p) { p.request_line = "GET / HTTP/1.0"; }), ok_reply("text/html", "<p>index</p>") },
		{ "Upgrade: h2c", with([] (parts &p) { p.upgrade = "h2c"; }), SERVED },
		{ "no Connection", with([] (parts &p) { p.connection.clear(); }), BAD },
		{ "Connection without upgrade", with([] (parts &p) { p.connection = "keep-alive"; }), BAD },
		{ "Connection upgrade in a list", with([] (parts &p) { p.connection = "keep-alive, upgrade"; }), OPENED },
		{ "key with white space after it", with([] (parts &p) { p.key += " \t"; }),
				"HTTP/1.1 101 Web Socket Protocol Handshake\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n" },
		{ "Upgrade in another case, in a list", with([] (parts &p) { p.upgrade = "foo, WebSocket"; }), OPENED },
		{ "no key", with([] (parts &p) { p.key.clear(); }), BAD },
		{ "key of 15 bytes", with([] (parts &p) { p.key = "AAAAAAAAAAAAAAAAAAAA"; }), BAD },
		{ "key of 17 bytes", with([] (parts &p) { p.key = "AAAAAAAAAAAAAAAAAAAAAAA="; }), BAD },
		{ "key not base64", with([] (parts &p) { p.key = "dGhlIHNhbXBsZSBub25j*Q=="; }), BAD },
		{ "key with stray bits", with([] (parts &p) { p.key = "dGhlIHNhbXBsZSBub25jZR=="; }), BAD },
		{ "no version", with([] (parts &p) { p.version.clear(); }), BAD },
		{ "version 8", with([] (parts &p) { p.version = "8"; }), refusal(426, true, "Sec-WebSocket-Version: 13\r\n") },
		{ "page on 127.0.0.1", with([&port] (parts &p) { p.origin = "http://127.0.0.1:" + port; }), OPENED },
		{ "page on localhost", with([] (parts &p) { p.origin = "http://localhost:8080"; }), OPENED },
		{ "page on [::1]", with([] (parts &p) { p.origin = "https://[::1]:443"; }), OPENED },
		{ "page on 127.1.2.3", with([] (parts &p) { p.origin = "http://127.1.2.3"; }), OPENED },
		{ "page elsewhere", with([] (parts &p) { p.origin = "https://example.com"; }), FORBIDDEN },
		{ "page named like loopback", with([] (parts &p) { p.origin = "http://127.0.0.1.example.com"; }), FORBIDDEN },
		{ "page under localhost's name", with([] (parts &p) { p.origin = "http://localhost.example.com"; }), FORBIDDEN },
		{ "page with a user", with([] (parts &p) { p.origin = "http://localhost@example.com"; }), FORBIDDEN },
		{ "opaque origin", with([] (parts &p) { p.origin = "null"; }), FORBIDDEN } };
	for (const row &r : rows)
	{
		client c(m_port);
		c.send(request(r.request));
		if (r.reply.find(OPENED) == 0)
		{
			std::string const head = c.read_until("\r\n\r\n");
			EXPECT_EQ(0U, head.find(OPENED)) << r.what;
			// One row gives the full head instead of the prefix: white space after the key must
			// not enter the accept value.
			if (r.reply != OPENED)
			{
				EXPECT_EQ(r.reply, head) << r.what;
			}
			EXPECT_EQ("update_machine", read_frame(c).payload) << r.what;
			continue;
		}
		// This connection is kept open, so the test reads up to the end of the body and not to a
		// close that would be long in coming.
		if (r.reply == SERVED)
		{
			// answered as the request stands, the connection kept
			EXPECT_EQ(SERVED, c.read_until("<p>index</p>")) << r.what;
			continue;
		}
		std::string reply;
		EXPECT_TRUE(c.read_to_close(reply)) << r.what;
		EXPECT_EQ(r.reply, reply) << r.what;
	}
}

TEST_F(HttpManagerTest, ConnectionWrappers)
{
	// The callbacks run on the server's thread, so the mutex guards both the stored connection and
	// the list of events.
	std::mutex lock;
	std::condition_variable changed;
	http_manager::websocket_connection_ptr opened;
	std::vector<std::string> events;
	auto const note = [&] (std::string event)
	{
		std::lock_guard<std::mutex> guard(lock);
		events.push_back(std::move(event));
		changed.notify_all();
	};
	// The inner block gives the lock up before note() takes it again. A std::mutex locked twice by
	// one thread would hang.
	auto const first = m_http->add_endpoint("/w",
			[&] (http_manager::websocket_connection_ptr connection) { { std::lock_guard<std::mutex> guard(lock); opened = connection; } note("open"); },
			nullptr,
			[&] (http_manager::websocket_connection_ptr, int status, const std::string &reason) { note("close " + std::to_string(status) + " " + reason); },
			nullptr);
	// a second registration keeps the first callbacks
	EXPECT_EQ(first, m_http->add_endpoint("/w", nullptr, nullptr, nullptr, nullptr));

	auto c = open_socket("/w");
	{
		std::unique_lock<std::mutex> guard(lock);
		// The client may have its 101 answer before the open callback has run, so the test waits
		// until the connection has been stored.
		ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(10), [&] { return opened != nullptr; }));
	}
	// two threads: every frame whole, each thread's in its call order
	constexpr int COUNT = 300;
	auto const burst = [&opened] (char tag)
	{
		// The message is the thread's letter, a running number and up to 199 more letters, so the
		// lengths pass 125 and both the short and the two-byte length forms are mixed.
		for (int i = 0; i < COUNT; ++i)
			opened->send_message(std::string(1, tag) + std::to_string(i) + std::string(std::size_t(i % 200), tag), 1);
	};
	std::thread a(burst, 'a'), b(burst, 'b');
	a.join();
	b.join();
	int next[2] = { 0, 0 };
	for (int i = 0; i < 2 * COUNT; ++i)
	{
		server_frame const frame = read_frame(*c);
		ASSERT_TRUE(frame.complete) << i;
		ASSERT_EQ(0x81, frame.first) << i;
		int const which = frame.payload[0] - 'a';
		ASSERT_TRUE(which == 0 || which == 1) << frame.payload;
		// stoi stops at the first letter after the digits, so "a12aaa" without its first character
		// gives 12. Frames of the two threads may alternate freely, but each thread's numbers must
		// rise by one.
		EXPECT_EQ(next[which], std::stoi(frame.payload.substr(1))) << frame.payload;
		next[which]++;
	}

	opened->close();
	// The second call must send nothing: after the one close frame below, the stream holds no more
	// bytes.
	opened->close();
	server_frame const frame = read_frame(*c);
	EXPECT_EQ(0x88, frame.first);
	EXPECT_EQ(close_payload(1000, ""), frame.payload);
	// its close is not answered: this side has sent one
	c->send(client_frame(0x88, close_payload(1001, "going")));
	std::string rest;
	EXPECT_TRUE(c->read_to_close(rest));
	EXPECT_EQ("", rest);
	{
		std::unique_lock<std::mutex> guard(lock);
		ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(10), [&] { return events.size() == 2; }));
		// The callback reports the client's status and reason, 1001, and not the 1000 that this
		// side sent.
		EXPECT_EQ("close 1001 going", events[1]);
	}
	// the wrapper outlives its connection and then does nothing
	opened->send_message("gone", 1);
	opened->close();
}

TEST(WebSocketServer, StandaloneAndWriteErrors)
{
	// Uses the WebSocket server alone, on a port of its own and without the manager, so that
	// failed writes can be seen at the level where they are reported.
	u16 const port = http_test::free_port();
	auto io = std::make_shared<asio::io_context>();
	webpp::ws_server server;
	server.settings.port = port;
	server.io_context = io;
	std::mutex lock;
	std::condition_variable changed;
	std::vector<std::string> written;
	bool errored = false;
	// The part after the colon is captured from the path: for "/s/42" path_captures.at(1) is "42",
	// and the echo answers "42:hi".
	webpp::ws_server::Endpoint &endpoint = server.endpoint("/s/:id");
	endpoint.on_message = [&server] (std::shared_ptr<webpp::ws_server::Connection> connection, std::shared_ptr<webpp::ws_server::Message> message)
			{
				auto reply = std::make_shared<webpp::ws_server::SendStream>();
				*reply << connection->path_captures.at(1) << ':' << message->string();
				server.send(connection, std::move(reply));
			};
	endpoint.on_error = [&] (std::shared_ptr<webpp::ws_server::Connection> connection, const std::error_code &)
			{
				for (int i = 0; i < 3; ++i)
				{
					auto data = std::make_shared<webpp::ws_server::SendStream>();
					*data << std::string(1000, 'x');
					// i is captured by value because the loop is over by the time a callback may
					// run. The rest goes by reference and outlives the callbacks, as the thread is
					// joined before the test ends.
					server.send(connection, std::move(data), [&, i] (const std::error_code &error)
							{
								std::lock_guard<std::mutex> guard(lock);
								written.push_back(std::to_string(i) + (error ? " error" : " ok"));
								changed.notify_all();
							});
				}
				// Taken after the sends and not before them, because their callbacks lock the same
				// mutex.
				std::lock_guard<std::mutex> guard(lock);
				errored = true;
				changed.notify_all();
			};
	server.listen();
	std::thread thread([&io] { io->run(); });
	{
		client c(port);
		// The first frame travels in the same write as the request, so the server must keep the
		// bytes it has read beyond the head and take them as a frame.
		c.send(upgrade_request("/s/42") + client_frame(0x81, "hi"));
		EXPECT_EQ(0U, c.read_until("\r\n\r\n").find("HTTP/1.1 101 Web Socket Protocol Handshake\r\n"));
		EXPECT_EQ("42:hi", read_frame(c).payload);
		// a reset: the server's next write fails
		linger const reset{ 1, 0 };
		::setsockopt(c.fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
	}
	{
		std::unique_lock<std::mutex> guard(lock);
		// Both conditions are awaited, since the error callback and the write callbacks may finish
		// in either order.
		EXPECT_TRUE(changed.wait_for(guard, std::chrono::seconds(10), [&] { return errored && !written.empty(); }));
	}
	io->stop();
	thread.join();
	server.stop();
	// The thread has been joined, so the list can be read without the lock. Of the three sends
	// made after the failure just the first reports back, with an error.
	ASSERT_EQ(1U, written.size());
	EXPECT_EQ("0 error", written[0]);
}


TEST(WebSocketServer, IdleConnectionsAreAskedToClose)
{
	u16 const port = http_test::free_port();
	auto io = std::make_shared<asio::io_context>();
	webpp::ws_server server;
	server.settings.port = port;
	// One second without traffic. The client says nothing after its handshake, so the next thing
	// it reads should be the server's close.
	server.settings.idle_timeout = 1;
	server.io_context = io;
	server.endpoint("/");
	server.listen();
	std::thread thread([&io] { io->run(); });
	{
		client c(port);
		c.send(upgrade_request("/"));
		EXPECT_EQ(0U, c.read_until("\r\n\r\n").find("HTTP/1.1 101 "));
		auto const opened = http_test::clock::now();
		server_frame const frame = read_frame(c);
		double const waited = std::chrono::duration<double>(http_test::clock::now() - opened).count();
		EXPECT_EQ(0x88, frame.first);
		EXPECT_EQ(close_payload(1000, "idle timeout"), frame.payload);
		// Nearly a whole second must have passed, which rules out a close sent straight after the
		// handshake. The clock here starts slightly later than the server's, hence 0.9.
		EXPECT_GT(waited, 0.9);
	}
	io->stop();
	thread.join();
	server.stop();
}

TEST_F(HttpManagerTest, RemovedEndpointTakesNewCallbacks)
{
	auto const reply_with = [] (const char *text)
	{
		return [text] (http_manager::websocket_connection_ptr connection, const std::string &, int) { connection->send_message(text, 1); };
	};
	auto const first = m_http->add_endpoint("/r", nullptr, reply_with("first"), nullptr, nullptr);
	// Without this removal a second registration would hand back the first endpoint with its old
	// callbacks, as the wrapper test shows.
	m_http->remove_endpoint("/r");
	auto const second = m_http->add_endpoint("/r", nullptr, reply_with("second"), nullptr, nullptr);
	EXPECT_NE(first, second);
	auto c = open_socket("/r");
	c->send(client_frame(0x81, "who?"));
	EXPECT_EQ("second", read_frame(*c).payload);
}


//**************************************************************************
//  THE MANAGER'S LIFE
//**************************************************************************

std::string listeners(u16 port)
{
	// Prints the local address and port of each listening TCP socket on this port, one to a line,
	// and nothing if there is none. Callers check first that ss is installed.
	return vexo_test::run_command("ss -ltnH 'sport = :" + std::to_string(port) + "' | awk '{print $4}'");
}

TEST(HttpManagerLife, DisabledOpensNothing)
{
	u16 const port = http_test::free_port();
	http_manager http(false, port, "web");
	// A disabled manager takes the same calls without doing anything: handlers may be added and
	// removed, and add_endpoint() returns null, which callers have to expect.
	EXPECT_FALSE(http.is_enabled());
	http.add_http_handler("/x", [] (http_manager::http_request_ptr, http_manager::http_response_ptr) { });
	http.clear();
	http.remove_http_handler("/x");
	EXPECT_EQ(nullptr, http.add_endpoint("/", nullptr, nullptr, nullptr, nullptr));
	EXPECT_FALSE(client(port).connected());
	if (vexo_test::have_command("ss"))
	{
		EXPECT_EQ("", listeners(port));
	}
}

TEST(HttpManagerLife, ListensOnLoopbackOnly)
{
	vexo_test::temp_dir dir("http_life");
	u16 const port = http_test::free_port();
	auto http = std::make_unique<http_manager>(true, port, dir.path().c_str());
	ASSERT_TRUE(http->is_enabled());
	if (vexo_test::have_command("ss"))
	{
		// The whole output is compared, so a further listener on another address would show up as
		// an extra line.
		EXPECT_EQ("127.0.0.1:" + std::to_string(port) + "\n", listeners(port));
	}

	ifaddrs *interfaces = nullptr;
	std::uint32_t other = 0;
	if (getifaddrs(&interfaces) == 0)
	{
		// Looks for an IPv4 address of this machine outside 127.x.x.x. Some interfaces have no
		// address at all, hence the null check. If none is found, other stays 0 and the check
		// below is left out.
		for (ifaddrs *i = interfaces; i && !other; i = i->ifa_next)
			if (i->ifa_addr && (i->ifa_addr->sa_family == AF_INET))
			{
				std::uint32_t const address = ntohl(reinterpret_cast<sockaddr_in *>(i->ifa_addr)->sin_addr.s_addr);
				if ((address >> 24) != 127)
					other = address;
			}
		freeifaddrs(interfaces);
	}
	if (other)
	{
		EXPECT_FALSE(client(port, other).connected());
	}

	// a second server on the busy port says why and stays disabled
	{
		// Set up before the second manager, whose constructor is where the message is written.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		http_manager busy(true, port, dir.path().c_str());
		EXPECT_FALSE(busy.is_enabled());
		EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_ERROR).find("bind")) << capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	}

	// destruction drops the open connections and the port
	client open(port);
	open.send(upgrade_request("/"));
	EXPECT_EQ(0U, open.read_until("\r\n\r\n").find("HTTP/1.1 101 "));
	http.reset();
	std::string rest;
	// What came before the end is not compared, as the root endpoint's first message may be in it;
	// reaching the end is what counts.
	EXPECT_TRUE(open.read_to_close(rest));
	EXPECT_FALSE(client(port).connected());
}


// A root that is not there is said at start, naming the option and the
// folder; the server runs on without files.
TEST(HttpManagerLife, MissingRootIsSaid)
{
	vexo_test::temp_dir dir("http_noroot");
	std::string const missing = dir.path() + "/not-there";
	u16 const port = http_test::free_port();
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	http_manager http(true, port, missing.c_str());
	std::string const said = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	// The message has to name the option as well as the folder, so that the user knows which
	// setting to change.
	EXPECT_NE(std::string::npos, said.find("-http_root")) << said;
	EXPECT_NE(std::string::npos, said.find(missing)) << said;
	EXPECT_TRUE(http.is_enabled());
	EXPECT_EQ(NOT_FOUND, http_test::exchange(port, get_request("/index.html")));
}

// A manager ends while its server thread is still taking up after the last
// answer (waiting on the listener again): nothing of the server may be
// closed under the running thread.
TEST(HttpManagerLife, EndsRightAfterAnAnswer)
{
	vexo_test::temp_dir dir("http_end");
	std::ofstream(std::filesystem::path(dir.path()) / "index.html") << "x";
	u16 const port = http_test::free_port();
	// The overlap of shutdown and the server's last step depends on timing, so it is tried a
	// hundred times. Reusing one port also requires each manager to have let go of it before the
	// next begins.
	for (int i = 0; i < 100; ++i)
	{
		http_manager http(true, port, dir.path().c_str());
		ASSERT_TRUE(http.is_enabled());
		EXPECT_EQ(ok_reply("text/html", "x"), http_test::exchange(port, get_request("/"))) << i;
	}
}

// The server polls a moment after each request before it sleeps; once the
// requests stop it must take no more processor time.
TEST_F(HttpManagerTest, IdleServerSleeps)
{
	EXPECT_EQ(ok_reply("text/html", "<p>index</p>"), http_test::exchange(m_port, get_request("/")));
	// a kept connection waits for its next request without polling for it
	client kept(m_port);
	kept.send("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n");
	EXPECT_NE(std::string::npos, kept.read_until("<p>index</p>").find("200 OK"));
	auto const cpu_seconds = [] ()
	{
		// This clock adds up the processor time of every thread in the process, so the server's
		// thread is included, while this thread's sleeping adds nothing.
		timespec now{};
		clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
		return double(now.tv_sec) + (1e-9 * double(now.tv_nsec));
	};
	// Lets the short polling phase after the last request run out before the measurement begins.
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	double const before = cpu_seconds();
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	// A thread that kept polling would use up to 0.3 seconds in this time; the limit of 0.1 leaves
	// room for other small work.
	EXPECT_LT(cpu_seconds() - before, 0.1);
}

// The accepted connections send without pacing, whatever the system's
// default congestion control.
TEST_F(HttpManagerTest, ConnectionsAreNotPaced)
{
	if (!vexo_test::have_command("ss"))
		GTEST_SKIP() << "ss is not installed";
	client kept(m_port);
	kept.send("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n");
	EXPECT_NE(std::string::npos, kept.read_until("<p>index</p>").find("200 OK"));
	// The connection has to be open while ss runs, which is why the client is kept. Filtering on
	// the source port picks the server's end of it, and -i adds the name of the congestion control
	// in use.
	std::string const sockets = vexo_test::run_command("ss -tniH state established '( sport = :" + std::to_string(m_port) + " )'");
	EXPECT_NE(std::string::npos, sockets.find(" reno ")) << sockets;
}

//**************************************************************************
//  OUTSIDE CLIENTS
//**************************************************************************

TEST_F(HttpManagerTest, PythonWebsockets)
{
	// Tries the import itself, since the interpreter may be there without the module. The output
	// differs from "1\n" in either case and the test is skipped.
	if (vexo_test::run_command("/usr/bin/python3 -c 'import websockets; print(1)' 2>/dev/null") != "1\n")
		GTEST_SKIP() << "python3-websockets is not installed";
	add_echo();
	// The script's error output is joined to its normal output, so a Python traceback appears in
	// the failed comparison.
	EXPECT_EQ("ok\n", vexo_test::run_command("/usr/bin/python3 " + vexo_test::source_file("http/http_websockets.py") + " " + std::to_string(m_port) + " 2>&1"));
}

TEST_F(HttpManagerTest, CurlSeesTheFiles)
{
	if (!vexo_test::have_command("curl"))
		GTEST_SKIP() << "curl is not installed";
	// the answers as curl shows them, their Date lines aside
	std::string const base = "curl -si --path-as-is http://127.0.0.1:" + std::to_string(m_port);
	auto const fetch = [&base] (const std::string &target) { return vexo_test::run_command(base + target + " | sed '/^Date: /d'"); };
	// Replaces the first 8 characters, "HTTP/1.0", because curl asks in HTTP/1.1 and is answered
	// in kind. The rest of the reply is the same for both versions.
	auto const as_11 = [] (std::string reply) { return reply.replace(0, 8, "HTTP/1.1"); };
	EXPECT_EQ(as_11(ok_reply("text/html", "<p>index</p>")), fetch("/"));
	EXPECT_EQ(as_11(ERROR_REPLY), fetch("/../secret"));
	EXPECT_EQ(as_11(ERROR_REPLY), fetch("/sub/../../secret"));
	EXPECT_EQ(as_11(NOT_FOUND), fetch("/missing"));
	// curl keeps one connection for its requests, and reads every one whole
	std::string const url = "http://127.0.0.1:" + std::to_string(m_port);
	// Both addresses go into one command, which is what lets curl use one connection for the two.
	// A wrong length in the first reply would spoil the second.
	EXPECT_EQ(as_11(ok_reply("text/html", "<p>index</p>")) + as_11(ok_reply("text/html", "<p>sub</p>")),
			vexo_test::run_command("curl -si " + url + "/ " + url + "/sub/ | sed '/^Date: /d'"));
}

TEST_F(HttpManagerTest, BrowserShowsBothMessages)
{
	std::string const chromium = vexo_test::have_command("chromium") ? "chromium" : "";
	if (chromium.empty())
		GTEST_SKIP() << "chromium is not installed";
	add_echo();
	// The page writes what each socket receives into an element of its own, so the dumped document
	// shows both messages. It lies in the server's root, so its origin is a loopback address that
	// the handshake accepts.
	write_file(m_root / "page.html",
			"<html><body><div id=\"root\"></div><div id=\"echo\"></div><script>\n"
			"const root = new WebSocket('ws://' + location.host + '/');\n"
			// one opening handshake at a time: the echo waits for the first
			"root.onmessage = (e) => {\n"
			"  document.getElementById('root').textContent = 'root:' + e.data;\n"
			"  const echo = new WebSocket('ws://' + location.host + '/echo');\n"
			"  echo.onopen = () => echo.send('marco');\n"
			"  echo.onmessage = (m) => { document.getElementById('echo').textContent = 'echo:' + m.data; done = true; };\n"
			"};\n"
			// a fetch in flight holds the browser's clock, so the page is
			// dumped only once the echo has come back
			"let done = false;\n"
			"function poll() { if (!done) fetch('/index.html').then(() => setTimeout(poll, 1)); }\n"
			"poll();\n"
			"</script></body></html>");
	// A profile folder of its own keeps the run apart from a browser profile already on the
	// machine, and it goes away with the test.
	vexo_test::temp_dir profile("http_chromium");
	// The outer timeout ends a browser that hangs after 120 seconds and kills it 5 seconds later
	// if need be. --dump-dom prints the document as the scripts have left it, which is what the
	// two checks search.
	std::string const dom = vexo_test::run_command("timeout -k 5 120 " + chromium + " --headless --no-sandbox --disable-background-networking --disable-gpu"
			" --user-data-dir=" + profile.path() + " --virtual-time-budget=10000 --dump-dom"
			" http://127.0.0.1:" + std::to_string(m_port) + "/page.html 2>/dev/null");
	EXPECT_NE(std::string::npos, dom.find("root:update_machine")) << dom;
	EXPECT_NE(std::string::npos, dom.find("echo:marco")) << dom;
}

} // anonymous namespace
