// The output server with real sockets on the loopback interface, over a mini
// machine: the start line, change lines to every client, the requests run
// on the emulation thread, and the closing line.
#include "emu_test_support.h"

#include "output_network.h"
#include "output_request.h"

#include "machine/output.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using emu_test::mini_machine;

namespace {

// The first number picks a pair, 0 for pause and resume, 1 for save and load, and the second picks
// within it: 1 is pause or save, 0 is resume or load.
TEST(OutputRequest, ParsesTheFourRequestsExactlyAndNothingElse)
{
	// The accepted rows show how loose the form is: runs of = and of commas, a comma or space at
	// the end, a plus sign, a leading zero and a tab before a number all pass. A space after the
	// comma or a tab at the end does not. The twenty-digit number is beyond 64 bits and must match
	// no request instead of wrapping round to one.
	const struct { const char *text; output_request expected; } cases[] =
	{
		{ "vexo_message = 0,1", output_request::pause },
		{ "vexo_message = 0,0", output_request::resume },
		{ "vexo_message=1,01", output_request::save },
		{ "  ==vexo_message ==,,1,,0", output_request::load },
		{ "vexo_message = 0,1,", output_request::pause },
		{ "vexo_message = 0,1 ", output_request::pause },
		{ "vexo_message = 0,\t1", output_request::pause },
		{ "vexo_message = +0,1", output_request::pause },
		{ "vexo_message = 0,1xyz", output_request::none },
		{ "vexo_message = 0,1 x", output_request::none },
		{ "vexo_message = 0,1,1", output_request::none },
		{ "vexo_message = 0, 1", output_request::none },
		{ "vexo_message = ,x", output_request::none },
		{ "vexo_message = a,1", output_request::none },
		{ "vexo_message = 0,1\t", output_request::none },
		{ "VEXO_MESSAGE = 0,1", output_request::none },
		{ "vexo_message = 2,1", output_request::none },
		{ "vexo_message = 0,-1", output_request::none },
		{ "vexo_message = 0,+", output_request::none },
		{ "vexo_message = 0", output_request::none },
		{ "vexo_message", output_request::none },
		{ "vexo_messages = 0,1", output_request::none },
		{ "vexo_message = 99999999999999999999,1", output_request::none },
		{ "", output_request::none },
	};
	for (const auto &test : cases)
		EXPECT_EQ(parse_output_request(test.text), test.expected) << test.text;
	using namespace std::literals;
	// The sv literals keep the NUL as part of the text. As plain C strings both would end at it,
	// and the second would read as a valid pause request.
	EXPECT_EQ(parse_output_request("vexo_message = 0\0,1"sv), output_request::none);
	EXPECT_EQ(parse_output_request("vexo_message = 0,1\0"sv), output_request::none);
}

// Each row feeds its reads in order to one fresh reader, then compares the requests gathered and
// whether the reader still takes input.
TEST(OutputRequest, ReadsSplitJoinedAndLongLines)
{
	using request_list = std::vector<output_request>;
	const std::string junk(1000, 'j');
	// One byte over the limit and with no line end, so the reader has to give up on length alone,
	// before a CR or LF arrives.
	const std::string too_long(output_request_reader::MAX_REQUEST_LINE + 1, 'x');
	// The request text "vexo_message = 0,1" has 18 characters, so with this padding the line is
	// exactly MAX_REQUEST_LINE long, its CR not counted. Leading spaces are skipped by the parser,
	// so the request still counts.
	const std::string longest(output_request_reader::MAX_REQUEST_LINE - 18, ' ');
	// The limit is on a line, not on a read: the row cut at 600 bytes fails although neither piece
	// needs to be over the limit. Requests completed before the over-long line are kept, and those
	// after it are lost even when they came in the same read.
	const struct { const char *what; std::vector<std::string> reads; request_list expected; bool reading; } cases[] =
	{
		{ "split", { "vexo_message = 0", ",1\r" }, { output_request::pause }, true },
		{ "split at every byte", { "v", "e", "xo_message = 1,", "1", "\n" }, { output_request::save }, true },
		{ "joined", { "vexo_message = 0,1\rvexo_message = 0,0\n" }, { output_request::pause, output_request::resume }, true },
		{ "CR LF and blank lines", { "\r\n\n\rvexo_message = 1,0\r\n\r\n" }, { output_request::load }, true },
		{ "after junk", { junk + "\r", "vexo_message = 0,1\r" }, { output_request::pause }, true },
		{ "junk on the same line", { junk + "vexo_message = 0,1\r" }, { }, true },
		{ "no end yet", { "vexo_message = 0,1" }, { }, true },
		{ "a bad line between", { "vexo_message = 0,1x\rvexo_message = 0,0\r" }, { output_request::resume }, true },
		{ "the longest line", { longest + "vexo_message = 0,1\r" }, { output_request::pause }, true },
		{ "too long", { too_long }, { }, false },
		{ "too long over reads", { too_long.substr(0, 600), too_long.substr(600) + "\r" }, { }, false },
		{ "nothing after too long", { "vexo_message = 0,1\r" + too_long + "\rvexo_message = 0,0\r" }, { output_request::pause }, false },
	};
	for (const auto &test : cases)
	{
		SCOPED_TRACE(test.what);
		output_request_reader reader;
		request_list requests;
		// Overwritten by each feed, so the value compared is the one after the last read.
		bool reading = true;
		for (const std::string &read : test.reads)
			reading = reader.feed(read, requests);
		EXPECT_EQ(requests, test.expected);
		EXPECT_EQ(reading, test.reading);
	}
}

TEST(OutputLine, NamesValuesAndTheCut)
{
	EXPECT_EQ(output_network::format_line("led0", -5), "led0 = -5\r");
	// A null name is written as "none".
	EXPECT_EQ(output_network::format_line(nullptr, 1), output_network::format_line("none", 1));
	// a long name is cut, and the line still ends as every line does
	const std::string name(2000, 'x');
	// The lowest 32-bit value gives the longest number, 11 characters. It is written as a
	// subtraction because 2147483648 itself does not fit an int.
	const std::string line = output_network::format_line(name.c_str(), -2147483647 - 1);
	EXPECT_EQ(line.size(), output_network::MAX_LINE);
	// The tail " = -2147483648\r" takes 3 + 11 + 1 = 15 characters, and the name gets what is left
	// of MAX_LINE.
	EXPECT_EQ(line, name.substr(0, output_network::MAX_LINE - 15) + " = -2147483648\r");
}


// A connected client: reads what the server sends, with a time limit.
class client
{
public:
	// A failed connection is recorded, not reported, so a test that depends on it checks
	// connected().
	explicit client(unsigned short port)
	{
		m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in address = { };
		address.sin_family = AF_INET;
		address.sin_port = htons(port);
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
	}
	// Closing the socket here is how a test makes a client leave: it ends the client's scope.
	~client() { ::close(m_fd); }

	bool connected() const { return m_connected; }
	// The assertion also fails on a partial write. It returns from send() alone, so the calling
	// test goes on with the failure recorded.
	void send(const std::string &text) { ASSERT_EQ(::write(m_fd, text.data(), text.size()), ssize_t(text.size())); }

	// at least count bytes, or what came before the time ran out or the stream ended
	std::string read(std::size_t count, int timeout_ms = 60000)
	{
		// One deadline covers the whole call, however many pieces the data comes in.
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
		// Bytes left from an earlier read count first, so a call they satisfy never touches the
		// socket and cannot notice that the stream has ended.
		while (m_buffer.size() < count && !m_ended)
		{
			const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
			if (left <= 0)
				break;
			pollfd waiting = { m_fd, POLLIN, 0 };
			if (::poll(&waiting, 1, left) <= 0)
				break;
			char chunk[65536];
			// This may take more than was asked for; the surplus waits in m_buffer.
			const ssize_t got = ::recv(m_fd, chunk, sizeof(chunk), 0);
			// Zero is the server's orderly close and a negative result an error such as a reset;
			// both end the stream for good.
			if (got <= 0)
				m_ended = true;
			else
				m_buffer.append(chunk, std::size_t(got));
		}
		// The result never exceeds count. If "vexo_start = testsys\rlamp = 0\r" has arrived,
		// read(21) returns the start line and leaves "lamp = 0\r" for the next call.
		const std::size_t taken = std::min(count, m_buffer.size());
		std::string result = m_buffer.substr(0, taken);
		m_buffer.erase(0, taken);
		return result;
	}

	// Becomes true only once read() has run into the end, so a test asks for more bytes than it
	// expects before checking this.
	bool ended() const { return m_ended; }

private:
	int m_fd = -1;
	bool m_connected = false;
	bool m_ended = false;
	// Received bytes that no read() has returned yet.
	std::string m_buffer;
};

class OutputServerTest : public testing::Test
{
protected:
	// The machine is started, set to RUNNING and handed to the server before init(), and the port
	// is known only after it.
	OutputServerTest() : m_machine([] (machine_config &, device_t &) { })
	{
		m_machine.start();
		emu_test::machine_access::set_phase(m_machine.machine(), machine_phase::RUNNING);
		m_server.set_machine(&m_machine.machine());
		osd_options options;
		EXPECT_EQ(m_server.init(options), 0);
		m_port = m_server.listening_port();
	}
	// Tests that stop the server themselves reach this too, so exit() has to stand a second call.
	~OutputServerTest() override { m_server.exit(); }

	// runs the emulation thread's side until the condition holds, for a minute at most
	template <typename Condition>
	bool frames_until(Condition &&condition)
	{
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		while (std::chrono::steady_clock::now() < deadline)
		{
			// Requests arrive over a socket at their own time, so a single update may find none
			// yet; updates are repeated with the condition tested after each.
			m_server.frame_update();
			if (condition())
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return false;
	}

	// Declared before the server, which is given a pointer to it, so the machine is destroyed
	// last.
	mini_machine m_machine;
	// Port 0 lets the system pick a free one, which listening_port() then reports.
	output_network m_server{ 0 };
	unsigned short m_port = 0;
};

TEST_F(OutputServerTest, ClientsHearTheStartEveryChangeAndTheStop)
{
	ASSERT_NE(m_port, 0);
	client first(m_port), second(m_port);
	ASSERT_TRUE(first.connected() && second.connected());
	// Both start lines are read before the first change, which proves that both clients are in;
	// one taken in later could miss early lines.
	const std::string start = "vexo_start = testsys\r";
	EXPECT_EQ(first.read(start.size()), start);
	EXPECT_EQ(second.read(start.size()), start);

	std::string expected;
	// Neither client reads during the loop, so about 119 kB wait for each, and the comparison
	// below demands every line, in order.
	for (int index = 0; index < 10000; ++index)
	{
		m_server.notify("lamp", index);
		expected += util::string_format("lamp = %d\r", index);
	}
	EXPECT_EQ(first.read(expected.size()), expected);
	EXPECT_EQ(second.read(expected.size()), expected);

	m_server.exit();
	// The stop line has 14 characters. Asking for 100 makes the read go on to the end of the
	// stream, which is what sets ended().
	EXPECT_EQ(first.read(100), "vexo_stop = 1\r");
	EXPECT_TRUE(first.ended());
	EXPECT_EQ(second.read(100), "vexo_stop = 1\r");
	EXPECT_TRUE(second.ended());
}

TEST_F(OutputServerTest, AClientLeavingDisturbsNoOther)
{
	client staying(m_port);
	{
		client leaving(m_port);
		// The start line is 21 characters; waiting for it makes sure the server had taken this
		// client in before it goes.
		leaving.read(21);
	}
	staying.read(21);
	for (int index = 0; index < 3; ++index)
		m_server.notify(nullptr, index);
	const std::string lines = "none = 0\rnone = 1\rnone = 2\r";
	EXPECT_EQ(staying.read(lines.size()), lines);
	// and nothing else before the stop
	m_server.exit();
	EXPECT_EQ(staying.read(100), "vexo_stop = 1\r");
}

TEST_F(OutputServerTest, RequestsPauseResumeAndScheduleOnTheEmulationThread)
{
	running_machine &machine = m_machine.machine();
	// Passes the machine's own output changes to the server, so pausing is heard by the clients as
	// a "pause" line. The lambda captures nothing and gets the server through param.
	m_machine.machine().output().set_notifier(nullptr, [] (const char *name, s32 value, void *param) { static_cast<output_network *>(param)->notify(name, value); }, &m_server);
	client asking(m_port), listening(m_port);
	asking.read(21);
	listening.read(21);

	// ignored requests leave the connection open for the next
	asking.send("VEXO_MESSAGE = 0,1\r\n");
	// An ignored request has no answer to wait for. The pause gives it time to arrive, as
	// otherwise the check below could pass before the server had seen it.
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	asking.send("vexo_message = 2,1\r\n");
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	m_server.frame_update();
	EXPECT_FALSE(machine.paused());

	asking.send("vexo_message = 0,1\r\n");
	ASSERT_TRUE(frames_until([&] { return machine.paused(); }));
	// The client that asked and the one that only listens both hear the change.
	EXPECT_EQ(listening.read(10), "pause = 1\r");
	EXPECT_EQ(asking.read(10), "pause = 1\r");

	asking.send("vexo_message = 0,0\r\n");
	ASSERT_TRUE(frames_until([&] { return !machine.paused(); }));
	EXPECT_EQ(listening.read(10), "pause = 0\r");
	EXPECT_FALSE(asking.ended());
}

// Each stream goes to the server in its own sends, and the pause lines the
// listening client hears say what was taken; the closing pair (pause, then
// resume) brings the machine back to running and ends what the case says.
TEST_F(OutputServerTest, RequestsAreLinesHoweverTheyArrive)
{
	running_machine &machine = m_machine.machine();
	machine.output().set_notifier(nullptr, [] (const char *name, s32 value, void *param) { static_cast<output_network *>(param)->notify(name, value); }, &m_server);
	client listening(m_port);
	listening.read(21);

	const std::string closing = "vexo_message = 0,1\rvexo_message = 0,0\r";
	const std::string junk(1000, '#');
	// heard holds the lines the sends cause by themselves, left_paused the state they leave the
	// machine in, and dropped whether the server closes the connection.
	const struct { const char *what; std::vector<std::string> sends; const char *heard; bool left_paused; bool dropped; } cases[] =
	{
		{ "split", { "vexo_message = 0", ",1\r" }, "pause = 1\r", true, false },
		{ "joined", { "vexo_message = 0,1\r\nvexo_message = 0,0\r\nvexo_message = 0,1\n" }, "pause = 1\rpause = 0\rpause = 1\r", true, false },
		{ "after junk", { junk, "\r", "vexo_message = 0,1\r" }, "pause = 1\r", true, false },
		{ "more than asked", { "vexo_message = 0,1xyz\r" }, "", false, false },
		{ "over-long", { std::string(2000, 'v') + "\rvexo_message = 0,1\r" }, "", false, true },
	};
	for (const auto &test : cases)
	{
		SCOPED_TRACE(test.what);
		client asking(m_port);
		ASSERT_EQ(asking.read(21), "vexo_start = testsys\r");
		for (const std::string &piece : test.sends)
			asking.send(piece);
		if (test.dropped)
		{
			// the server closes the connection, and nothing it sent was taken
			asking.read(1);
			EXPECT_TRUE(asking.ended());
		}
		// A dropped client cannot send the closing pair, so this one does it in its place.
		client closer(m_port);
		closer.read(21);
		(test.dropped ? closer : asking).send(closing);
		// the closing pair's pause is heard only when the case left the machine running
		const std::string expected = test.heard + std::string(test.left_paused ? "" : "pause = 1\r") + "pause = 0\r";
		// For "split" the machine is already paused, so the closing pause changes nothing and the
		// whole is "pause = 1\rpause = 0\r". "More than asked" causes no line itself, and the same
		// text comes from the closing pair alone.
		std::string heard;
		// The lines appear only as frames run the requests, so each frame is followed by a short
		// 10 ms read. It asks just for what is still lacking, which leaves later lines for the
		// next row.
		ASSERT_TRUE(frames_until([&] { heard += listening.read(expected.size() - heard.size(), 10); return heard.size() >= expected.size(); })) << heard;
		EXPECT_EQ(heard, expected);
		EXPECT_FALSE(machine.paused());
	}
}

// a name longer than a line keeps its line's end, so the next line is whole
TEST_F(OutputServerTest, LongNamesKeepTheFraming)
{
	client listening(m_port);
	listening.read(21);
	const std::string name(3000, 'n');
	m_server.notify(name.c_str(), 7);
	m_server.notify("lamp", 1);
	const std::string first = listening.read(output_network::MAX_LINE);
	// The tail " = 7\r" takes 5 characters, so a shorter value leaves more of the name than the
	// 15-character tail of the lowest one.
	EXPECT_EQ(first, name.substr(0, output_network::MAX_LINE - 5) + " = 7\r");
	EXPECT_EQ(listening.read(9), "lamp = 1\r");
}

// With every other place taken by clients that never read, while outputs
// change by the hundred, a new client hears its first line at once, and one
// past the limit is closed.
TEST_F(OutputServerTest, IdleClientsDelayNoNewOne)
{
	// Held by pointer because a client closes its descriptor when destroyed; copies made as the
	// vector grows would close sockets still in use.
	std::vector<std::unique_ptr<client> > idle;
	// Stops one short of MAX_CLIENTS, leaving a single place for the client below.
	for (std::size_t index = 0; index + 1 < output_network::MAX_CLIENTS; ++index)
	{
		idle.push_back(std::make_unique<client>(m_port));
		ASSERT_TRUE(idle.back()->connected());
	}
	// every idle client is in before the last place is taken
	for (auto &waiting : idle)
		ASSERT_EQ(waiting->read(21), "vexo_start = testsys\r");
	// 50 frames of 200 outputs make 10000 lines for each idle client, none of which is read.
	for (int frame = 0; frame < 50; ++frame)
	{
		for (int output = 0; output < 200; ++output)
			m_server.notify(util::string_format("lamp%d", output).c_str(), frame);
	}

	// Taken before connecting, so the two seconds cover the connection as well as the first line.
	const auto connected = std::chrono::steady_clock::now();
	client last(m_port);
	EXPECT_EQ(last.read(21, 2000), "vexo_start = testsys\r");
	EXPECT_LT(std::chrono::steady_clock::now() - connected, std::chrono::seconds(2));

	// The system may complete the connection before the server turns it away, so the refusal is
	// seen as a stream that ends without a byte.
	client refused(m_port);
	EXPECT_EQ(refused.read(1), "");
	EXPECT_TRUE(refused.ended());
}

TEST(OutputServer, APortInUseLeavesTheModuleInert)
{
	// The port in the address stays 0, so the system chooses one, and getsockname() tells which;
	// the server is then given a port that is surely taken.
	const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in address = { };
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
	ASSERT_EQ(::listen(holder, 1), 0);
	socklen_t length = sizeof(address);
	::getsockname(holder, reinterpret_cast<sockaddr *>(&address), &length);

	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	output_network server(ntohs(address.sin_port));
	osd_options options;
	// Failing to listen is not a failure of init(): it returns 0, the listening port reads 0 and
	// the reason goes to the error channel. The calls to notify() and exit() that follow must
	// still be harmless.
	EXPECT_EQ(server.init(options), 0);
	EXPECT_EQ(server.listening_port(), 0);
	server.notify("lamp", 1);
	server.exit();
	EXPECT_NE(capture.text(OSD_OUTPUT_CHANNEL_ERROR).find("cannot listen on 127.0.0.1:"), std::string::npos);
	::close(holder);
}

} // anonymous namespace
