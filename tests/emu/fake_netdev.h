// Test support: a host network adapter the test scripts. Frames queued in
// the host's inbound list arrive on the adapter's polls; sends and settings
// are recorded.
#ifndef VEXO_TESTS_EMU_FAKE_NETDEV_H
#define VEXO_TESTS_EMU_FAKE_NETDEV_H

#include "machine/osdnet.h"

#include "coretypes.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace emu_test {

// What the host side of every fake adapter sees, and what it will deliver.
struct fake_host
{
	using frame = std::vector<u8>;

	std::deque<frame> inbound;
	std::vector<frame> sent;
	int send_result = 0;
	std::vector<std::string> settings;
	std::vector<int> opened_rates;
	std::vector<int> live_at_open;
	int live = 0;
};

class fake_netdev : public osd_netdev
{
public:
	fake_netdev(fake_host &host, device_network_interface *ifdev, int rate)
		: osd_netdev(ifdev, rate)
		, m_host(host)
	{
		++m_host.live;
	}

	~fake_netdev() override { --m_host.live; }

	int send(u8 *buf, int len) override
	{
		m_host.sent.emplace_back(buf, buf + len);
		return m_host.send_result;
	}

	// marks an address passed as the interface's own stored copy
	void set_mac(const char *mac) override
	{
		m_host.settings.push_back("mac " + std::string(mac, 6) + (mac == get_mac() ? " (stored)" : ""));
	}

	void set_promisc(bool promisc) override
	{
		m_host.settings.push_back(promisc ? "promisc on" : "promisc off");
	}

protected:
	int recv_dev(u8 **buf) override
	{
		if (m_host.inbound.empty())
			return 0;
		m_current = std::move(m_host.inbound.front());
		m_host.inbound.pop_front();
		*buf = m_current.data();
		return int(m_current.size());
	}

private:
	fake_host &m_host;
	fake_host::frame m_current;
};

} // namespace emu_test

#endif // VEXO_TESTS_EMU_FAKE_NETDEV_H
