// The TAP adapter over a socket pair standing in for /dev/net/tun, inside a
// mini machine whose network device receives what the adapter accepts.
#include "emu_test_support.h"

#include "taptun.h"

#include "device/dinetwork.h"
#include "machine/osdnet.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

// The constructor below names the type, so the declaration comes before the class, while the
// definition follows it because it needs the class complete.
DECLARE_DEVICE_TYPE(TAP_TEST_ADAPTER, tap_test_device)

class tap_test_device : public device_t, public device_network_interface
{
public:
	tap_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TAP_TEST_ADAPTER, tag, owner, clock)
		, device_network_interface(mconfig, *this, 10.0f)
	{
	}

	// Copies the bytes, so the tests can look at a frame after the adapter has used its buffer
	// again.
	void recv_cb(u8 *buf, int len) override { frames.emplace_back(buf, buf + len); }

	std::vector<std::vector<u8> > frames;

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(TAP_TEST_ADAPTER, tap_test_device, "tap_test_adapter", "TAP Test Adapter")

const char s_mac[6] = { 0x02, 0x11, 0x22, 0x33, 0x44, 0x55 };

class TapAdapterTest : public testing::Test
{
protected:
	TapAdapterTest()
		: m_machine([] (machine_config &config, device_t &) { config.device_add("net", TAP_TEST_ADAPTER, 0); })
	{
		m_machine.start();
		// The address is set before a test opens the adapter, so the first frame is already judged
		// against it.
		net().set_mac(s_mac);
		int fds[2];
		// Sequenced packets keep message boundaries: one write arrives as one read, as frames do
		// on a TAP device. A byte stream could join two frames.
		EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
		m_host = fds[0];
		m_adapter_fd = fds[1];
	}
	~TapAdapterTest() override
	{
		// The adapter goes first, while the device it points to and the host end of the pair still
		// exist.
		m_tap.reset();
		::close(m_host);
	}

	tap_test_device &net() { return m_machine.device<tap_test_device>("net"); }

	void open(int rate) { m_tap = std::make_unique<netdev_tap>(m_adapter_fd, &net(), rate); }

	// The assertion returns from this helper only: a failed write is recorded, but the calling
	// test runs on.
	void host_sends(std::vector<u8> frame) { ASSERT_EQ(::write(m_host, frame.data(), frame.size()), ssize_t(frame.size())); }

	// The length must be at least 6 to hold the address. The pattern first reaches zero at index
	// 73, so a 42-byte frame to s_mac has no zero byte that could pass for padding.
	static std::vector<u8> frame_to(const u8 *dest, int length)
	{
		std::vector<u8> frame(length);
		for (int index = 0; index < length; ++index)
			frame[index] = u8(index * 7 + 1);
		std::copy(dest, dest + 6, frame.begin());
		return frame;
	}

	mini_machine m_machine;
	int m_host = -1;
	int m_adapter_fd = -1;
	std::unique_ptr<netdev_tap> m_tap;
};

TEST_F(TapAdapterTest, ShortFrameComesBackPaddedWithItsChecksum)
{
	open(1000);
	const std::vector<u8> frame = frame_to(reinterpret_cast<const u8 *>(s_mac), 42);
	host_sends(frame);
	m_machine.advance(attotime::from_msec(5));
	ASSERT_EQ(net().frames.size(), 1U);
	const std::vector<u8> &got = net().frames[0];
	// 42 bytes are padded with 18 zeros to 60, and the checksum adds four.
	ASSERT_EQ(got.size(), 64U);
	EXPECT_TRUE(std::equal(frame.begin(), frame.end(), got.begin()));
	EXPECT_TRUE(std::all_of(got.begin() + 42, got.begin() + 60, [] (u8 byte) { return byte == 0; }));

	// the checksum as zlib computes it over the 60 padded bytes, least significant byte first
	std::string hex;
	for (int index = 0; index < 60; ++index)
		hex += util::string_format("%02x", got[index]);
	const std::string expected = vexo_test::run_command("python3 -c 'import zlib,sys; print(\"%08x\" % zlib.crc32(bytes.fromhex(sys.argv[1])))' " + hex);
	// The top byte is widened to unsigned first, since a value from 0x80 up shifted by 24 would
	// run into the sign bit of an int.
	const u32 fcs = got[60] | (got[61] << 8) | (got[62] << 16) | (u32(got[63]) << 24);
	EXPECT_EQ(util::string_format("%08x\n", fcs), expected);
}

TEST_F(TapAdapterTest, AcceptsItsOwnAddressGroupsAndAllInPromiscuousMode)
{
	const u8 other[6] = { 0x02, 0x99, 0x99, 0x99, 0x99, 0x99 };
	const u8 broadcast[6] = { 0xff, 0xff, 0xff, 0xff, 0xff, 0xff };
	const u8 multicast[6] = { 0x01, 0x00, 0x5e, 0x00, 0x00, 0x01 };
	open(1000);
	host_sends(frame_to(other, 100));
	host_sends(frame_to(broadcast, 100));
	host_sends(frame_to(multicast, 100));
	// a runt without a whole address is no frame for anyone
	host_sends({ 0xff, 0xff });
	m_machine.advance(attotime::from_msec(5));
	// The lowest bit of the first byte marks a group address: 0xff and 0x01 have it, 0x02 does
	// not. Of the four writes, the stranger's frame and the runt are dropped.
	ASSERT_EQ(net().frames.size(), 2U);
	EXPECT_EQ(net().frames[0][0], 0xff);
	EXPECT_EQ(net().frames[1][0], 0x01);
	EXPECT_EQ(net().frames[1].size(), 104U);

	net().set_promisc(true);
	host_sends(frame_to(other, 100));
	m_machine.advance(attotime::from_msec(5));
	ASSERT_EQ(net().frames.size(), 3U);
	// The first byte is 0x02 in the adapter's own address too, so the second one tells them apart.
	EXPECT_EQ(net().frames[2][1], 0x99);
}

TEST_F(TapAdapterTest, RateZeroNeverPolls)
{
	open(0);
	// The frame carries the adapter's own address and full length, so only the lack of polling can
	// keep it out.
	host_sends(frame_to(reinterpret_cast<const u8 *>(s_mac), 60));
	m_machine.advance(attotime::from_seconds(2));
	EXPECT_TRUE(net().frames.empty());
}

TEST_F(TapAdapterTest, SendsWholeFramesToTheHost)
{
	open(1000);
	std::vector<u8> frame = frame_to(reinterpret_cast<const u8 *>(s_mac), 300);
	EXPECT_EQ(m_tap->send(frame.data(), int(frame.size())), 300);
	u8 got[2048];
	// The host gets the 300 bytes with no checksum added; the larger buffer would let extra bytes
	// show.
	EXPECT_EQ(::read(m_host, got, sizeof(got)), 300);
	// once the host side is gone, a send reports nothing written
	::close(m_host);
	// The destructor closes m_host again, so it is given a new descriptor instead of a number
	// already closed.
	m_host = ::dup(0);
	EXPECT_EQ(m_tap->send(frame.data(), int(frame.size())), 0);
}

// without CAP_NET_ADMIN, in a child that gives it up, so that a privileged run tests it too
bool drop_net_admin()
{
	// A process id of zero means the caller itself, and version 3 of the interface takes two
	// 32-bit sets, hence the array of two and the division by 32 below.
	__user_cap_header_struct header = { _LINUX_CAPABILITY_VERSION_3, 0 };
	__user_cap_data_struct data[2] = { };
	if (::syscall(SYS_capget, &header, data) != 0)
		return false;
	data[CAP_NET_ADMIN / 32].effective &= ~(1U << (CAP_NET_ADMIN % 32));
	// The permitted set has to lose the right as well, or the process could raise it again.
	data[CAP_NET_ADMIN / 32].permitted &= ~(1U << (CAP_NET_ADMIN % 32));
	return ::syscall(SYS_capset, &header, data) == 0;
}

TEST(TapDevice, WithoutTheRightItStaysInertAndSaysWhy)
{
	int result[2];
	ASSERT_EQ(::pipe(result), 0);
	// A right given up cannot be taken back, so the child gives it up and the other tests keep
	// theirs. Expectations failing in the child would not reach this process, so it sends its
	// findings through the pipe as text.
	const pid_t child = ::fork();
	ASSERT_GE(child, 0);
	if (child == 0)
	{
		::close(result[0]);
		// A failure here stands at the front of the report, where it breaks the check on how the
		// text begins.
		std::string report = drop_net_admin() ? "" : "capset failed";
		{
			// The capture has to exist before the adapter, whose constructor already writes the
			// message.
			osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
			netdev_tap tap("tap", nullptr, 0);
			u8 frame[60] = { };
			report += capture.text(OSD_OUTPUT_CHANNEL_VERBOSE) + "|" + std::to_string(tap.is_open()) + "|" + std::to_string(tap.send(frame, sizeof(frame)));
		}
		(void)!::write(result[1], report.data(), report.size());
		::_exit(0);
	}
	::close(result[1]);
	char buffer[512];
	std::string said;
	// The read gives zero only once no write end is open, which is why the parent closed its own
	// before this loop.
	for (ssize_t got; (got = ::read(result[0], buffer, sizeof(buffer))) > 0; )
		said.append(buffer, std::size_t(got));
	::close(result[0]);
	int status = 0;
	::waitpid(child, &status, 0);
	// Which step fails depends on the system: the device may not open at all, or it opens and the
	// ioctl is refused.
	EXPECT_TRUE(said.rfind("tap: open failed ", 0) == 0 || said.rfind("tap: ioctl failed ", 0) == 0) << said;
	EXPECT_EQ(said.substr(said.find('|')), "|0|0");
}

TEST(TapProvider, RegistersOneAdapterAndListsIt)
{
	// The list is shared by the whole process, so entries left by an earlier test would upset the
	// counts.
	clear_netdev();
	std::unique_ptr<osd_module> module(NETDEV_TAPTUN());
	ASSERT_TRUE(module->probe());
	osd_options options;
	EXPECT_EQ(module->init(options), 0);
	ASSERT_EQ(get_netdev_list().size(), 1U);
	EXPECT_STREQ(get_netdev_list()[0]->name, "tap");
	// The single adapter has number 0, so 1 is the first number that finds nothing.
	EXPECT_EQ(open_netdev(1, nullptr, 0), nullptr);

	testing::internal::CaptureStdout();
	osd_list_network_adapters();
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "Available network adapters:\n    TAP/TUN Device\n");
	module->exit();
	testing::internal::CaptureStdout();
	osd_list_network_adapters();
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "No network adapters were found\n");
	EXPECT_EQ(netdev_count(), 0);
}

TEST(NetdevList, TextsAreCutAndNamelessAdaptersSaySo)
{
	clear_netdev();
	const std::string longname(300, 'n');
	add_netdev(longname.c_str(), nullptr, nullptr);
	// The temporary string is gone after this statement, so the length checked below holds only if
	// the list keeps its own copy.
	add_netdev("b", std::string(400, 'd').c_str(), nullptr);
	const auto &list = get_netdev_list();
	ASSERT_EQ(list.size(), 2U);
	EXPECT_EQ(std::string(list[0]->name), longname.substr(0, 255));
	EXPECT_STREQ(list[0]->description, "(no name)");
	EXPECT_EQ(std::string(list[1]->description).size(), 255U);
	EXPECT_EQ(list[1]->id, 1);
	clear_netdev();
}

} // anonymous namespace
