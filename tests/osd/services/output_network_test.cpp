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
#include <string>
#include <thread>

using emu_test::mini_machine;

namespace {

TEST(OutputRequest, ParsesTheFourRequestsAndNothingElse)
{
	const struct { const char *text; output_request expected; } cases[] =
	{
		{ "vexo_message = 0,1\r\n", output_request::pause },
		{ "vexo_message = 0,0", output_request::resume },
		{ "vexo_message=1,01", output_request::save },
		{ "  ==vexo_message ==,,1,,0", output_request::load },
		{ "vexo_message = 0, 1", output_request::none },
		{ "vexo_message = 0,\t1", output_request::pause },
		{ "vexo_message = +0,1x", output_request::pause },
		{ "vexo_message = ,x", output_request::none },
		{ "vexo_message = a,1", output_request::pause },
		{ "VEXO_MESSAGE = 0,1", output_request::none },
		{ "vexo_message = 2,1", output_request::none },
		{ "vexo_message = 0,-1", output_request::none },
		{ "vexo_message = 0", output_request::none },
		{ "vexo_message", output_request::none },
		{ "vexo_message\r\n = 0,1", output_request::none },
		{ "vexo_messages = 0,1", output_request::none },
		{ "vexo_message = 99999999999999999999,1", output_request::none },
		{ "", output_request::none },
	};
	for (const auto &test : cases)
		EXPECT_EQ(parse_output_request(test.text, std::strlen(test.text)), test.expected) << test.text;
	// the text ends at a zero byte
	const char embedded[] = "vexo_message = 0\0,1";
	EXPECT_EQ(parse_output_request(embedded, sizeof(embedded) - 1), output_request::none);
}

TEST(OutputLine, NamesValuesAndTheCut)
{
	EXPECT_EQ(output_network::format_line("led0", -5), "led0 = -5\r");
	EXPECT_EQ(output_network::format_line(nullptr, 1), output_network::format_line("none", 1));
	const std::string name(2000, 'x');
	EXPECT_EQ(output_network::format_line(name.c_str(), 1), name.substr(0, output_network::MAX_LINE));
}


// A connected client: reads what the server sends, with a time limit.
class client
{
public:
	explicit client(unsigned short port)
	{
		m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in address = { };
		address.sin_family = AF_INET;
		address.sin_port = htons(port);
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
	}
	~client() { ::close(m_fd); }

	bool connected() const { return m_connected; }
	void send(const std::string &text) { ASSERT_EQ(::write(m_fd, text.data(), text.size()), ssize_t(text.size())); }

	// at least count bytes, or what came before the time ran out or the stream ended
	std::string read(std::size_t count, int timeout_ms = 60000)
	{
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
		while (m_buffer.size() < count && !m_ended)
		{
			const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
			if (left <= 0)
				break;
			pollfd waiting = { m_fd, POLLIN, 0 };
			if (::poll(&waiting, 1, left) <= 0)
				break;
			char chunk[65536];
			const ssize_t got = ::recv(m_fd, chunk, sizeof(chunk), 0);
			if (got <= 0)
				m_ended = true;
			else
				m_buffer.append(chunk, std::size_t(got));
		}
		const std::size_t taken = std::min(count, m_buffer.size());
		std::string result = m_buffer.substr(0, taken);
		m_buffer.erase(0, taken);
		return result;
	}

	bool ended() const { return m_ended; }

private:
	int m_fd = -1;
	bool m_connected = false;
	bool m_ended = false;
	std::string m_buffer;
};

class OutputServerTest : public testing::Test
{
protected:
	OutputServerTest() : m_machine([] (machine_config &, device_t &) { })
	{
		m_machine.start();
		emu_test::machine_access::set_phase(m_machine.machine(), machine_phase::RUNNING);
		m_server.set_machine(&m_machine.machine());
		osd_options options;
		EXPECT_EQ(m_server.init(options), 0);
		m_port = m_server.listening_port();
	}
	~OutputServerTest() override { m_server.exit(); }

	// runs the emulation thread's side until the condition holds, for a minute at most
	template <typename Condition>
	bool frames_until(Condition &&condition)
	{
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		while (std::chrono::steady_clock::now() < deadline)
		{
			m_server.frame_update();
			if (condition())
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return false;
	}

	mini_machine m_machine;
	output_network m_server{ 0 };
	unsigned short m_port = 0;
};

TEST_F(OutputServerTest, ClientsHearTheStartEveryChangeAndTheStop)
{
	ASSERT_NE(m_port, 0);
	client first(m_port), second(m_port);
	ASSERT_TRUE(first.connected() && second.connected());
	const std::string start = "vexo_start = testsys\r";
	EXPECT_EQ(first.read(start.size()), start);
	EXPECT_EQ(second.read(start.size()), start);

	std::string expected;
	for (int index = 0; index < 10000; ++index)
	{
		m_server.notify("lamp", index);
		expected += util::string_format("lamp = %d\r", index);
	}
	EXPECT_EQ(first.read(expected.size()), expected);
	EXPECT_EQ(second.read(expected.size()), expected);

	m_server.exit();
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
	m_machine.machine().output().set_notifier(nullptr, [] (const char *name, s32 value, void *param) { static_cast<output_network *>(param)->notify(name, value); }, &m_server);
	client asking(m_port), listening(m_port);
	asking.read(21);
	listening.read(21);

	// ignored requests leave the connection open for the next
	asking.send("VEXO_MESSAGE = 0,1\r\n");
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	asking.send("vexo_message = 2,1\r\n");
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	m_server.frame_update();
	EXPECT_FALSE(machine.paused());

	asking.send("vexo_message = 0,1\r\n");
	ASSERT_TRUE(frames_until([&] { return machine.paused(); }));
	EXPECT_EQ(listening.read(10), "pause = 1\r");
	EXPECT_EQ(asking.read(10), "pause = 1\r");

	asking.send("vexo_message = 0,0\r\n");
	ASSERT_TRUE(frames_until([&] { return !machine.paused(); }));
	EXPECT_EQ(listening.read(10), "pause = 0\r");
	EXPECT_FALSE(asking.ended());
}

TEST(OutputServer, APortInUseLeavesTheModuleInert)
{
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
	EXPECT_EQ(server.init(options), 0);
	EXPECT_EQ(server.listening_port(), 0);
	server.notify("lamp", 1);
	server.exit();
	EXPECT_NE(capture.text(OSD_OUTPUT_CHANNEL_ERROR).find("cannot listen on 127.0.0.1:"), std::string::npos);
	::close(holder);
}

} // anonymous namespace
