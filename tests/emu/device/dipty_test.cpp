// The pseudo-terminal interface, with Python on the slave side.
#include "emu_test_support.h"

#include "device/dipty.h"

#include "test_command.h"
#include "test_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using emu_test::mini_machine;

namespace {

// Opens a pseudo-terminal through a small device and talks to a Python process on its slave side.
// The fixture owns a machine with that one device and does not start it, as the interface works
// without a start. Data leaves through write() and is gathered by read_bytes(), which polls
// because read() returns -1 when nothing is waiting.
DECLARE_DEVICE_TYPE(TEST_PTY, pty_device)

class pty_device : public device_t, public device_pty_interface
{
public:
	pty_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_PTY, tag, owner, clock)
		, device_pty_interface(mconfig, *this)
	{
	}

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(TEST_PTY, pty_device, "test_pty", "Test Pseudo-Terminal Device")

class PtyInterfaceTest : public testing::Test
{
protected:
	PtyInterfaceTest()
		: m_machine([] (machine_config &config, device_t &) { config.device_add("pty", TEST_PTY, 0); })
		, m_pty(m_machine.device<pty_device>("pty"))
	{
	}

	// Polls the master until count bytes have come or a minute passed.
	std::vector<u8> read_bytes(std::size_t count)
	{
		std::vector<u8> result;
		auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		while ((result.size() < count) && (std::chrono::steady_clock::now() < deadline))
		{
			u8 buffer[64];
			// Asks only for the bytes still missing, so later data stays queued for the next call.
			// After a timeout the result is short, and the caller's comparison fails instead of
			// hanging.
			ssize_t const got = m_pty.read(buffer, std::min(sizeof(buffer), count - result.size()));
			if (got > 0)
				result.insert(result.end(), buffer, buffer + got);
			else
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return result;
	}

	// Must stay declared before m_pty, which is initialised from it.
	mini_machine m_machine;
	pty_device &m_pty;
};

TEST_F(PtyInterfaceTest, ExchangesRawBytesWithPythonOnTheSlave)
{
	ASSERT_TRUE(m_pty.open());
	ASSERT_TRUE(m_pty.is_open());
	std::string const slave = m_pty.slave_name();
	ASSERT_EQ(0U, slave.rfind("/dev/pts/", 0)) << slave;

	vexo_test::running_command peer("python3 " + vexo_test::quote(vexo_test::source_file("device/dipty_peer.py")) + " " + vexo_test::quote(slave));
	ASSERT_TRUE(peer.running());

	// control characters, NUL, CR LF and 0xff all arrive untouched
	EXPECT_EQ((std::vector<u8>{ 0x01, 0x02, 0x03, 0x00, 0xff, 0x0d, 0x0a, 0x7f }), read_bytes(8));

	// The peer reports what it received in hexadecimal and sends each byte back plus one, so 0x41
	// returns as 0x42 and 0xfe as 0xff.
	for (u8 const c : { u8(0x00), u8(0x0a), u8(0x41), u8(0xfe) })
		m_pty.write(c);
	ASSERT_EQ("000a41fe", peer.line());
	EXPECT_EQ((std::vector<u8>{ 0x01, 0x0b, 0x42, 0xff }), read_bytes(4));

	m_pty.write('Q');
	peer.finish();
	EXPECT_EQ(0, peer.status());
}

TEST_F(PtyInterfaceTest, ReadWithNothingPendingOrClosedGivesMinusOne)
{
	u8 buffer[4] = { 0xa5, 0xa5, 0xa5, 0xa5 };
	EXPECT_EQ(-1, m_pty.read(buffer, sizeof(buffer)));
	// A read that yields nothing leaves the buffer as it was.
	EXPECT_EQ(0xa5, buffer[0]);
	m_pty.write('x'); // closed: lost without a fault

	ASSERT_TRUE(m_pty.open());
	EXPECT_EQ(-1, m_pty.read(buffer, sizeof(buffer)));
}

TEST_F(PtyInterfaceTest, OpenTwiceKeepsThePathAndCloseKeepsTheName)
{
	EXPECT_FALSE(m_pty.is_open());
	EXPECT_FALSE(m_pty.is_slave_connected());
	EXPECT_STREQ("", m_pty.slave_name());

	ASSERT_TRUE(m_pty.open());
	std::string const first = m_pty.slave_name();
	// Already true right after open(), with no other process attached.
	EXPECT_TRUE(m_pty.is_slave_connected());
	EXPECT_TRUE(m_pty.open());
	EXPECT_EQ(first, m_pty.slave_name());

	m_pty.close();
	EXPECT_FALSE(m_pty.is_open());
	EXPECT_FALSE(m_pty.is_slave_connected());
	EXPECT_EQ(first, m_pty.slave_name());
}

} // anonymous namespace
