// Host network adapters and their poll timers.
#include "osdnet.h"

#include "device/device.h"
#include "device/dinetwork.h"
#include "machine.h"
#include "schedule.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The list is built on the first call, so adapters may be registered even while other static
// objects are still being constructed.
std::vector<std::unique_ptr<osd_netdev::entry_t> > &netdev_list()
{
	static std::vector<std::unique_ptr<osd_netdev::entry_t> > s_list;
	return s_list;
}

void copy_text(char (&dest)[256], const char *text)
{
	std::strncpy(dest, text, sizeof(dest) - 1);
	// strncpy adds no terminator when the text fills all 255 characters it may copy, so the last
	// byte is set by hand.
	dest[sizeof(dest) - 1] = '\0';
}

attotime poll_period(int rate)
{
	if (rate <= 0)
		return attotime::never;
	// At a rate of 1 the quotient below would be a whole second, which belongs in the seconds
	// part; from 2 up it is a true fraction, such as half a second.
	if (rate == 1)
		return attotime::from_seconds(1);
	return attotime(0, ATTOSECONDS_PER_SECOND / rate);
}

const char s_zero_mac[6] = { 0, 0, 0, 0, 0, 0 };

} // anonymous namespace


osd_netdev::osd_netdev(device_network_interface *ifdev, int rate)
	: m_dev(ifdev)
{
	// Without an interface or a running machine m_timer stays null, and start, stop and the
	// destructor then do nothing.
	if (!m_dev || !m_dev->device().has_running_machine())
		return;
	m_timer = m_dev->device().machine().scheduler().timer_alloc(timer_expired_delegate(&osd_netdev::recv, "osd_netdev::recv", this));
	attotime const period = poll_period(rate);
	m_timer->adjust(period, 0, period);
}

osd_netdev::~osd_netdev()
{
	// The scheduler keeps the timer; silence it while the machine still runs.
	// After a stop the device has let go of the machine, and the timer with it.
	if (m_timer && m_dev->device().has_running_machine())
		m_timer->enable(false);
}

void osd_netdev::start()
{
	if (m_timer)
		m_timer->enable(true);
}

void osd_netdev::stop()
{
	if (m_timer)
		m_timer->enable(false);
}

int osd_netdev::send(u8 *buf, int len)
{
	(void)buf;
	(void)len;
	return 0;
}

void osd_netdev::set_mac(const char *mac)
{
	(void)mac;
}

void osd_netdev::set_promisc(bool promisc)
{
	(void)promisc;
}

const char *osd_netdev::get_mac() const
{
	return m_dev ? m_dev->get_mac() : s_zero_mac;
}

bool osd_netdev::get_promisc() const
{
	return m_dev && m_dev->get_promisc();
}

int osd_netdev::recv_dev(u8 **buf)
{
	(void)buf;
	return 0;
}

// The interface may stop the adapter from inside recv_cb: then the rest waits.
void osd_netdev::recv(void *ptr, int param)
{
	(void)ptr;
	(void)param;
	// One tick drains every waiting frame, not just one. Each frame is delivered before recv_dev
	// runs again, because its buffer holds good only until that next call.
	while (m_timer->enabled())
	{
		u8 *buf = nullptr;
		int const len = recv_dev(&buf);
		if ((len <= 0) || !buf)
			break;
		m_dev->recv_cb(buf, len);
	}
}


void add_netdev(const char *name, const char *description, create_netdev func)
{
	std::vector<std::unique_ptr<osd_netdev::entry_t> > &list = netdev_list();
	auto entry = std::make_unique<osd_netdev::entry_t>();
	// The size before the push is the next free number. Entries are only ever removed all
	// together, so numbers stay dense and start again from 0 after clear_netdev.
	entry->id = int(list.size());
	copy_text(entry->name, name ? name : "");
	copy_text(entry->description, description ? description : "(no name)");
	entry->func = std::move(func);
	list.push_back(std::move(entry));
}

void clear_netdev()
{
	netdev_list().clear();
}

std::unique_ptr<osd_netdev> open_netdev(int id, device_network_interface *ifdev, int rate)
{
	for (const auto &entry : netdev_list())
	{
		// An adapter registered with an empty creator is listed and counted but can't be opened:
		// the call ends in null, as for an unknown number.
		if ((entry->id == id) && entry->func)
			return entry->func(entry->name, ifdev, rate);
	}
	return nullptr;
}

int netdev_count()
{
	return int(netdev_list().size());
}

const std::vector<std::unique_ptr<osd_netdev::entry_t> > &get_netdev_list()
{
	// This is the live list, not a copy: clear_netdev destroys the entries that a caller may still
	// be pointing at.
	return netdev_list();
}

void osd_list_network_adapters()
{
	const auto &list = netdev_list();
	if (list.empty())
	{
		std::printf("No network adapters were found\n");
		return;
	}
	std::printf("Available network adapters:\n");
	for (const auto &entry : list)
		std::printf("    %s\n", entry->description);
}
