// TCP sockets, Unix-domain sockets and pseudo-terminals, each against a Python peer.
#include "osdfile.h"
#include "posixfile.h"

#include "osd_output_capture.h"
#include "osdfile_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using osdfile_test::python_peer;
using vexo_test::temp_dir;
using error = osd_file::error;

// CREATE decides the role of a "socket." or "domain." name: with it open listens, without it open
// connects to an existing listener.
constexpr u32 RWC = OPEN_FLAG_READ | OPEN_FLAG_WRITE | OPEN_FLAG_CREATE;

// a port nobody listens on right now
int free_port(const temp_dir &dir)
{
	// Binding to port 0 lets the kernel pick an unused port. The script then exits and gives it
	// up, so the number is likely to be free but not reserved; another process can take it before
	// the caller does.
	python_peer peer(dir,
			"import socket\n"
			"s = socket.socket()\n"
			"s.bind(('127.0.0.1', 0))\n"
			"print(s.getsockname()[1])\n");
	// std::stoi throws if the line is not a number, so a peer that fails to print its port ends
	// the test with an exception.
	return std::stoi(peer.line());
}

// listens on a free loopback port, retrying if another test took the port first
osd_file::ptr listen_on_free_port(const temp_dir &dir, const std::string &host, int &port)
{
	// Each attempt asks for a new port, since the one just reported may have been taken in
	// between. After ten failures the caller gets a null pointer and must check for it.
	for (int attempt = 0; attempt < 10; ++attempt)
	{
		port = free_port(dir);
		osd_file::ptr file;
		u64 size = 1;
		if (osd_file::open("socket." + host + ":" + std::to_string(port), RWC, file, size) == error::NONE)
		{
			EXPECT_EQ(0u, size);
			return file;
		}
	}
	return nullptr;
}

// Turns one read into a string: the bytes received, an empty string at end of stream, or "<error
// N>" when polling ends with an error. The length is cut to the 256-byte buffer.
std::string read_some(osd_file &file, u32 length = 256)
{
	char buffer[256];
	u32 actual = 0;
	// FAILURE is also what a read gives while no data is waiting, so it is retried. A lasting
	// failure therefore shows only after the full time limit of poll_until_ready.
	const error err = osdfile_test::poll_until_ready([&] { return file.read(buffer, 0, std::min<u32>(length, sizeof(buffer)), actual); });
	if (err != error::NONE)
		return "<error " + std::to_string(int(err)) + ">";
	return std::string(buffer, actual);
}

// reads until want bytes have come or an error or end of stream
std::string read_exactly(osd_file &file, std::size_t want)
{
	std::string result;
	while (result.size() < want)
	{
		// Asks for no more than is still missing, so bytes beyond the wanted count stay in the
		// stream for a later read.
		const std::string chunk = read_some(file, u32(want - result.size()));
		// A leading '<' is taken for the error text of read_some, so peers must not send data in
		// which a chunk could begin with that character.
		if (chunk.empty() || (chunk[0] == '<'))
			return result + chunk;
		result += chunk;
	}
	return result;
}

// ASSERT macros need a function returning void, and on failure they leave only this helper; the
// calling test carries on.
void write_all(osd_file &file, const std::string &text)
{
	u32 actual = 0;
	ASSERT_EQ(error::NONE, file.write(text.data(), 0, u32(text.size()), actual));
	ASSERT_EQ(text.size(), actual);
}

class OsdFileSocket : public ::testing::Test
{
protected:
	temp_dir m_dir;
};

TEST_F(OsdFileSocket, ListenAcceptsOneClient)
{
	// Has to be in place before the client is accepted, because the accept is what writes the
	// peer's address to the verbose channel.
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	int port = 0;
	osd_file::ptr server = listen_on_free_port(m_dir, "localhost", port);
	ASSERT_TRUE(server);

	char buffer[16];
	u32 actual = 99;
	// Reading a listener with no client does not block; it fails at once and leaves actual at 99.
	EXPECT_EQ(error::FAILURE, server->read(buffer, 0, sizeof(buffer), actual)) << "nobody has connected";
	EXPECT_EQ(99u, actual);
	EXPECT_EQ(error::INVALID_ACCESS, server->truncate(0));
	EXPECT_EQ(error::NONE, server->flush());

	// The script gathers its reply in a loop because a stream may deliver the five bytes in
	// pieces. Its printed line ends in a newline, hence "reply\n" below.
	python_peer client(m_dir,
			"import socket, sys\n"
			"c = socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=60)\n"
			"c.sendall(b'hello from python')\n"
			"data = b''\n"
			"while len(data) < 5:\n"
			"    chunk = c.recv(16)\n"
			"    if not chunk: break\n"
			"    data += chunk\n"
			"print(data.decode())\n",
			std::to_string(port));

	// the first ready read accepts the client
	ASSERT_EQ(error::NONE, osdfile_test::poll_until_ready([&] { return server->read(buffer, 0, sizeof(buffer), actual); }));
	// Accepting counts as a successful read of 0 bytes, which looks just like end of stream. It
	// must be consumed before read_exactly is used, since that helper stops at an empty chunk.
	EXPECT_EQ(0u, actual);
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("127.0.0.1")) << capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);

	// "hello from python" is 17 bytes long.
	EXPECT_EQ("hello from python", read_exactly(*server, 17));
	write_all(*server, "reply");
	EXPECT_EQ("reply\n", client.finish());
	EXPECT_EQ(0, client.status());

	// the client has gone: end of stream
	EXPECT_EQ("", read_some(*server));
}

TEST_F(OsdFileSocket, ConnectToPythonServer)
{
	// The port line is flushed because output to a pipe is buffered and the test needs it while
	// the script still runs. The final recv keeps the connection open until this side closes it.
	python_peer server(m_dir,
			"import socket\n"
			"s = socket.socket()\n"
			"s.bind(('127.0.0.1', 0))\n"
			"s.listen(1)\n"
			"s.settimeout(60)\n"
			"print(s.getsockname()[1], flush=True)\n"
			"c, _ = s.accept()\n"
			"c.settimeout(60)\n"
			"data = c.recv(64)\n"
			"c.sendall(data.upper())\n"
			"c.recv(1)\n");
	const std::string port = server.line();
	ASSERT_FALSE(port.empty());

	osd_file::ptr file;
	u64 size = 7;
	ASSERT_EQ(error::NONE, osd_file::open("socket.127.0.0.1:" + port, OPEN_FLAG_READ | OPEN_FLAG_WRITE, file, size));
	EXPECT_EQ(0u, size);
	write_all(*file, "shout");
	EXPECT_EQ("SHOUT", read_exactly(*file, 5));
	// Closing our end lets the script's last recv return, so this has to come before finish waits
	// for the script.
	file.reset();
	server.finish();
	EXPECT_EQ(0, server.status());
}

TEST_F(OsdFileSocket, ConnectFailures)
{
	osd_file::ptr file;
	u64 size = 0;
	// The script that found this port has given it up, so a connection to it is refused.
	const std::string port = std::to_string(free_port(m_dir));
	EXPECT_EQ(error::ACCESS_DENIED, osd_file::open("socket.localhost:" + port, OPEN_FLAG_READ | OPEN_FLAG_WRITE, file, size));
	// The .invalid domain is reserved and does not resolve. Connecting and listening must report
	// the unknown host the same way.
	EXPECT_EQ(error::NOT_FOUND, osd_file::open("socket.no-such-host.invalid:" + port, OPEN_FLAG_READ | OPEN_FLAG_WRITE, file, size));
	EXPECT_EQ(error::NOT_FOUND, osd_file::open("socket.no-such-host.invalid:" + port, RWC, file, size));

	// nothing to resolve: no host, or a host too long to hold; a port that is
	// no whole number from 1 to 65535, none given among them, is refused
	EXPECT_EQ(error::NOT_FOUND, osd_file::open("socket.:" + port, RWC, file, size));
	// 65536 is one past the highest port. 111214 is 65536 + 45678, so a number cut to 16 bits
	// would pass as port 45678. "80x" has trailing text, and "0x50" would be 80 if hexadecimal
	// were accepted.
	for (const char *bad : { "", "0", "65536", "111214", "80x", "0x50" })
		EXPECT_EQ(error::INVALID_ACCESS, osd_file::open(std::string("socket.localhost:") + bad, RWC, file, size)) << bad;
	EXPECT_EQ(error::NOT_FOUND, osd_file::open("socket." + std::string(300, 'a') + ":" + port, RWC, file, size));
	EXPECT_FALSE(file);
}

TEST_F(OsdFileSocket, ListenOnlyOnLoopbackUnlessAllowed)
{
	// The setting belongs to no single file object, so a value left on by another test would make
	// the refusal below fail; the test stops here in that case.
	ASSERT_FALSE(osd_get_socket_listen_any()) << "off by default";
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	osd_file::ptr file;
	u64 size = 0;
	const std::string port = std::to_string(free_port(m_dir));

	EXPECT_EQ(error::ACCESS_DENIED, osd_file::open("socket.0.0.0.0:" + port, RWC, file, size));
	EXPECT_FALSE(file);
	// The refusal gives exactly one warning, and it names the address.
	EXPECT_EQ(1, capture.count(OSD_OUTPUT_CHANNEL_WARNING));
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_WARNING).find("0.0.0.0"));

	// any 127.x.y.z is loopback
	int loop_port = 0;
	file = listen_on_free_port(m_dir, "127.0.0.2", loop_port);
	EXPECT_TRUE(file);
	file.reset();

	osd_set_socket_listen_any(true);
	// The result is stored first, so that the setting is off again before anything is checked.
	const error allowed = osd_file::open("socket.0.0.0.0:" + port, RWC, file, size);
	osd_set_socket_listen_any(false);
	EXPECT_EQ(error::NONE, allowed);
	EXPECT_TRUE(file);
	// Still one: neither the loopback listener nor the permitted open added a warning.
	EXPECT_EQ(1, capture.count(OSD_OUTPUT_CHANNEL_WARNING));
}

TEST_F(OsdFileSocket, ClosedPeerGivesErrorNotSignal)
{
	python_peer server(m_dir,
			"import socket\n"
			"s = socket.socket()\n"
			"s.bind(('127.0.0.1', 0))\n"
			"s.listen(1)\n"
			"s.settimeout(60)\n"
			"print(s.getsockname()[1], flush=True)\n"
			"c, _ = s.accept()\n"
			"c.close()\n"
			"print('closed', flush=True)\n");
	const std::string port = server.line();
	osd_file::ptr file;
	u64 size = 0;
	ASSERT_EQ(error::NONE, osd_file::open("socket.localhost:" + port, OPEN_FLAG_READ | OPEN_FLAG_WRITE, file, size));
	// Waits until the script has really closed its end, so the writes below go to a peer that is
	// gone.
	ASSERT_EQ("closed", server.line());

	// the first write may still be taken; the reset peer then refuses the next
	const std::string block(4096, 'x');
	error err = error::NONE;
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	// How many writes succeed before the reset arrives depends on timing, so the loop writes until
	// one fails or a minute has passed. If a write raised SIGPIPE instead of returning an error,
	// the default action would end the whole test program.
	while ((err == error::NONE) && (std::chrono::steady_clock::now() < deadline))
	{
		u32 actual = 0;
		err = file->write(block.data(), 0, u32(block.size()), actual);
		if (err == error::NONE)
			::usleep(2000);
	}
	EXPECT_EQ(error::FAILURE, err);
}

TEST(OsdFileSocketRead, DescriptorAboveSelectLimit)
{
	rlimit limit;
	ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &limit));
	const rlimit saved = limit;
	// Well above 1024, the size of an fd_set in the usual C library, so a read that relied on
	// select could not handle this descriptor.
	constexpr int HIGH_FD = 1500;
	if (limit.rlim_cur <= HIGH_FD)
	{
		if (limit.rlim_max <= HIGH_FD)
			GTEST_SKIP() << "descriptor limit too low";
		// The limit is one more than the highest number allowed, so 1501 is the least that permits
		// descriptor 1500. Only the soft limit is raised, and the saved one is put back at the
		// end.
		limit.rlim_cur = HIGH_FD + 1;
		ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &limit));
	}

	int pair[2];
	ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
	// F_DUPFD returns the lowest free descriptor at or above 1500; the low-numbered original is
	// then closed so that only the high one is in use.
	int fd = ::fcntl(pair[0], F_DUPFD, HIGH_FD);
	ASSERT_GE(fd, 1024);
	::close(pair[0]);

	char buffer[8];
	u32 actual = 0;
	bool listening = false;
	// With listening false the call receives data instead of accepting a client, and an empty
	// connection gives FAILURE without waiting.
	EXPECT_EQ(error::FAILURE, posix_socket_read(fd, listening, buffer, sizeof(buffer), actual, nullptr));
	ASSERT_EQ(4, ::write(pair[1], "high", 4));
	ASSERT_EQ(error::NONE, posix_socket_read(fd, listening, buffer, sizeof(buffer), actual, nullptr));
	EXPECT_EQ("high", std::string(buffer, actual));
	ASSERT_EQ(error::NONE, posix_socket_write(fd, "back", 4, actual));
	EXPECT_EQ(4u, actual);
	ASSERT_EQ(4, ::read(pair[1], buffer, 4));

	::close(pair[1]);
	ASSERT_EQ(error::NONE, posix_socket_read(fd, listening, buffer, sizeof(buffer), actual, nullptr));
	EXPECT_EQ(0u, actual) << "end of stream";
	EXPECT_EQ(error::FAILURE, posix_socket_write(fd, "x", 1, actual)) << "EPIPE, without a signal";

	::close(fd);
	::setrlimit(RLIMIT_NOFILE, &saved);
}

TEST_F(OsdFileSocket, FailedOpensLeakNoDescriptor)
{
	// Walking /proc/self/fd opens a descriptor of its own, which is counted too. This happens in
	// both counts, so comparing them still works.
	const auto count_fds = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()); };
	const std::string port = std::to_string(free_port(m_dir));
	{
		osd_output_capture quiet;
		osd_file::ptr holder;
		u64 size = 0;
		// Keeps the name "taken" bound for the whole block, so a later listen on it must fail. It
		// is opened before the first count and so belongs to the baseline.
		ASSERT_EQ(error::NONE, osd_file::open("domain." + (m_dir / "taken"), RWC, holder, size));
		const auto before = count_fds();

		osd_file::ptr file;
		// Each open below fails for a different reason: refused connection, forbidden address,
		// absent socket file, name in use, missing folder and missing plain file. A descriptor
		// left open by any one of them would raise the second count.
		EXPECT_EQ(error::ACCESS_DENIED, osd_file::open("socket.127.0.0.1:" + port, OPEN_FLAG_READ, file, size));
		EXPECT_EQ(error::ACCESS_DENIED, osd_file::open("socket.0.0.0.0:" + port, RWC, file, size));
		EXPECT_EQ(error::ACCESS_DENIED, osd_file::open("domain." + (m_dir / "nobody"), OPEN_FLAG_READ, file, size));
		EXPECT_EQ(error::FAILURE, osd_file::open("domain." + (m_dir / "taken"), RWC, file, size));
		EXPECT_EQ(error::NOT_FOUND, osd_file::open("domain." + (m_dir / "no/dir"), RWC, file, size));
		EXPECT_EQ(error::NOT_FOUND, osd_file::open(m_dir / "missing", OPEN_FLAG_READ, file, size));
		EXPECT_FALSE(file);
		EXPECT_EQ(before, count_fds());
	}
}

class OsdFileDomain : public ::testing::Test
{
protected:
	temp_dir m_dir;

	// Connects to the path in its first argument, sends nine bytes and prints the answer it gets.
	static constexpr const char *s_client =
			"import socket, sys\n"
			"c = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
			"c.settimeout(60)\n"
			"c.connect(sys.argv[1])\n"
			"c.sendall(b'over unix')\n"
			"print(c.recv(16).decode())\n";
};

TEST_F(OsdFileDomain, ListenRelativeName)
{
	// The name after "domain." is a path, here the relative "ctl", so the working directory
	// decides where the socket file appears.
	osdfile_test::cwd_guard cwd(m_dir.path());
	osd_file::ptr file;
	u64 size = 5;
	ASSERT_EQ(error::NONE, osd_file::open("domain.ctl", RWC, file, size));
	EXPECT_EQ(0u, size);

	struct stat st;
	ASSERT_EQ(0, ::stat((m_dir / "ctl").c_str(), &st));
	EXPECT_TRUE(S_ISSOCK(st.st_mode));
	// The mask 07777 strips the file type and keeps the permission bits. Connecting to a Unix
	// socket on Linux needs write permission on its file, so 0600 shuts out other ordinary users.
	EXPECT_EQ(0600u, st.st_mode & 07777) << "only the owner may connect";

	char buffer[16];
	u32 actual = 0;
	EXPECT_EQ(error::FAILURE, file->read(buffer, 0, sizeof(buffer), actual));
	EXPECT_EQ(error::INVALID_ACCESS, file->truncate(0));

	python_peer client(m_dir, s_client, vexo_test::quote(m_dir / "ctl"));
	ASSERT_EQ(error::NONE, osdfile_test::poll_until_ready([&] { return file->read(buffer, 0, sizeof(buffer), actual); }));
	EXPECT_EQ(0u, actual);
	EXPECT_EQ("over unix", read_exactly(*file, 9));
	write_all(*file, "ack");
	EXPECT_EQ("ack\n", client.finish());
	EXPECT_EQ(0, client.status());

	// the socket file is left behind, and a second listener cannot bind over it
	osd_file::ptr second;
	// EADDRINUSE is 98 on Linux, outside the mapped errno values, so it comes back as FAILURE.
	EXPECT_EQ(error::FAILURE, osd_file::open("domain.ctl", RWC, second, size)) << "EADDRINUSE";
}

TEST_F(OsdFileDomain, ConnectToPythonListener)
{
	const std::string path = m_dir / "srv";
	osd_file::ptr file;
	u64 size = 0;
	// No socket file exists yet, and connecting reports ACCESS_DENIED, where a missing plain file
	// would give NOT_FOUND.
	EXPECT_EQ(error::ACCESS_DENIED, osd_file::open("domain." + path, OPEN_FLAG_READ | OPEN_FLAG_WRITE, file, size));

	python_peer server(m_dir,
			"import socket, sys\n"
			"s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
			"s.bind(sys.argv[1])\n"
			"s.listen(1)\n"
			"s.settimeout(60)\n"
			"print('ready', flush=True)\n"
			"c, _ = s.accept()\n"
			"c.settimeout(60)\n"
			"c.sendall(c.recv(64)[::-1])\n"
			"c.recv(1)\n",
			vexo_test::quote(path));
	// The script prints this after listen, so the connection below cannot come too early.
	ASSERT_EQ("ready", server.line());
	ASSERT_EQ(error::NONE, osd_file::open("domain." + path, OPEN_FLAG_READ | OPEN_FLAG_WRITE, file, size));
	write_all(*file, "abc");
	EXPECT_EQ("cba", read_exactly(*file, 3));
	file.reset();
	server.finish();
	EXPECT_EQ(0, server.status());
}

class OsdFilePtty : public ::testing::Test
{
protected:
	temp_dir m_dir;

	// opens the slave, sends ping, expects pong back
	static constexpr const char *s_slave =
			"import os, select, sys\n"
			"fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)\n"
			"os.write(fd, b'ping')\n"
			"data = b''\n"
			"while len(data) < 4:\n"
			"    r, _, _ = select.select([fd], [], [], 10)\n"
			"    if not r: break\n"
			"    data += os.read(fd, 4 - len(data))\n"
			"print(data.decode())\n";

	// Runs one exchange between the master and a script on the slave side. "pong" has no newline,
	// so the script can read it only if the terminal does not hold input back for a whole line.
	// After ten seconds without input the script prints what it has, and the comparison fails
	// instead of hanging.
	void talk(osd_file &master, const std::string &slave)
	{
		python_peer peer(m_dir, s_slave, vexo_test::quote(slave));
		// until the slave is opened the master reads EIO, after that EAGAIN: both FAILURE
		EXPECT_EQ("ping", read_exactly(master, 4));
		write_all(master, "pong");
		EXPECT_EQ("pong\n", peer.finish());
		EXPECT_EQ(0, peer.status());
	}
};

TEST_F(OsdFilePtty, OpenptyNamesTheSlave)
{
	osd_file::ptr file;
	std::string name;
	ASSERT_EQ(error::NONE, osd_file::openpty(file, name));
	ASSERT_TRUE(file);
	// Searching backwards from position 0 can match only at the very start, so this tests the
	// prefix and nothing else.
	EXPECT_EQ(0u, name.rfind("/dev/pts/", 0)) << name;
	EXPECT_EQ(error::INVALID_ACCESS, file->truncate(0));
	EXPECT_EQ(error::NONE, file->flush());

	char buffer[4];
	u32 actual = 5;
	EXPECT_EQ(error::FAILURE, file->read(buffer, 0, sizeof(buffer), actual)) << "never blocks";
	EXPECT_EQ(5u, actual);
	talk(*file, name);
}

TEST_F(OsdFilePtty, AnyPtsPathMakesANewTerminal)
{
	osd_file::ptr first;
	osd_file::ptr second;
	u64 size = 3;
	// A plain file opened with flags 0 would give INVALID_ACCESS; a terminal path is taken without
	// that check.
	ASSERT_EQ(error::NONE, osd_file::open("/dev/pts/7", 0, first, size)) << "flags are not examined";
	EXPECT_EQ(0u, size);
	ASSERT_EQ(error::NONE, osd_file::open("/dev/pts/7", OPEN_FLAG_READ | OPEN_FLAG_WRITE, second, size));
	EXPECT_NE(first.get(), second.get());
}

} // anonymous namespace
