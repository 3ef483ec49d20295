// The TAP adapter: Ethernet frames through /dev/net/tun, filtered by the
// emulated interface's address and padded with their checksum as a wire
// would deliver them.
#include "taptun.h"

#include "osdmodkinds.h"

#include "osdcore.h"

#include "hashing.h"

#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Moves Ethernet frames between a network device and a Linux TAP interface. The module registers
// create_tap as the factory, and a constructor either opens the interface or adopts a descriptor,
// leaving m_fd at -1 if there is none. Receiving skips frames meant for others, then pads and
// checksums the first accepted one in m_buf, so the returned pointer holds good only until the
// next receive.
constexpr int MIN_FRAME = 60;

class taptun_module : public osd_module, public netdev_module
{
public:
	taptun_module() : osd_module("netdevprovider", "taptun") { }

	int init(const osd_options &) override
	{
		add_netdev("tap", "TAP/TUN Device", &create_tap);
		return 0;
	}
	void exit() override { clear_netdev(); }
};

} // anonymous namespace

const osd_module_creator NETDEV_TAPTUN = &module_creator<taptun_module>;

std::unique_ptr<osd_netdev> create_tap(const char *name, device_network_interface *ifdev, int rate)
{
	return std::make_unique<netdev_tap>(name, ifdev, rate);
}


netdev_tap::netdev_tap(const char *name, device_network_interface *ifdev, int rate)
	: osd_netdev(ifdev, rate)
{
	(void)name;
	m_fd = ::open("/dev/net/tun", O_RDWR);
	if (m_fd < 0)
	{
		osd_printf_verbose("tap: open failed %d\n", errno);
		return;
	}

	struct ifreq request;
	std::memset(&request, 0, sizeof(request));
	request.ifr_flags = IFF_TAP | IFF_NO_PI;
	// User 1000 gets tap-zarn-1000-0, whose 15 characters and terminator exactly fill the 16 bytes
	// of ifr_name.
	std::snprintf(request.ifr_name, sizeof(request.ifr_name), "tap-zarn-%d-0", int(getuid()));
	if (::ioctl(m_fd, TUNSETIFF, &request) < 0)
	{
		// errno is printed before close, which could change it.
		osd_printf_verbose("tap: ioctl failed %d\n", errno);
		::close(m_fd);
		m_fd = -1;
		return;
	}

	osd_printf_verbose("netdev_tap: network up!\n");
	std::memcpy(m_ifname, request.ifr_name, sizeof(m_ifname));
	::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
}

netdev_tap::netdev_tap(int fd, device_network_interface *ifdev, int rate)
	: osd_netdev(ifdev, rate)
	, m_fd(fd)
{
	// recv_dev reads until nothing is left, so a blocking descriptor would hang it on an idle
	// network.
	if (m_fd >= 0)
		::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
}

netdev_tap::~netdev_tap()
{
	if (m_fd >= 0)
		::close(m_fd);
}

int netdev_tap::send(u8 *buf, int len)
{
	if ((m_fd < 0) || !buf || (len <= 0))
		return 0;
	const ssize_t written = ::write(m_fd, buf, std::size_t(len));
	// A failed write, a full queue included, reports 0 bytes and the frame is not kept for a
	// retry.
	return (written < 0) ? 0 : int(written);
}

void netdev_tap::set_mac(const char *mac)
{
	std::memcpy(m_mac, mac, sizeof(m_mac));
}

bool netdev_tap::accepted(const u8 *frame, int len) const
{
	// a runt without a whole destination address goes nowhere
	if (len < 6)
		return false;
	// The lowest bit of the first address byte marks multicast, and broadcast with it.
	return !std::memcmp(frame, get_mac(), 6) || get_promisc() || (frame[0] & 1);
}

int netdev_tap::recv_dev(u8 **buf)
{
	if (m_fd < 0)
		return 0;
	for (;;)
	{
		const ssize_t got = ::read(m_fd, m_buf, MAX_FRAME);
		if (got <= 0)
			return 0;
		int len = int(got);
		if (!accepted(m_buf, len))
			continue;
		// A 42-byte ARP frame gets 18 zero bytes, is checksummed over 60 and returned as 64,
		// lowest checksum byte first. m_buf has four bytes beyond MAX_FRAME for this.
		if (len < MIN_FRAME)
		{
			std::memset(m_buf + len, 0, MIN_FRAME - len);
			len = MIN_FRAME;
		}
		util::crc32_creator crc;
		crc.append(m_buf, std::size_t(len));
		const u32 fcs = crc.finish().m_raw;
		for (int index = 0; index < 4; ++index)
			m_buf[len + index] = u8(fcs >> (8 * index));
		*buf = m_buf;
		return len + 4;
	}
}
