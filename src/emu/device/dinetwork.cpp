// The network interface.
#include "dinetwork.h"

#include "emucore.h"
#include "machine/machine.h"
#include "machine/osdnet.h"
#include "machine/schedule.h"

#include <limits>
#include <cstring>

namespace {

// The rates are worked out in single precision. A bandwidth that is not
// positive gives 0, one too large for the type its largest value.
template <typename T>
T rate_of(float bytes_per_second)
{
	// Negated so that a NaN bandwidth also ends here; a plain less-than test would let it through
	// to the cast.
	if (!(bytes_per_second >= 1.0f))
		return 0;
	// As a float, the u32 maximum rounds up to 4,294,967,296, which no longer fits, so equality
	// has to saturate too.
	if (bytes_per_second >= float(std::numeric_limits<T>::max()))
		return std::numeric_limits<T>::max();
	return T(bytes_per_second);
}

} // anonymous namespace

device_network_interface::device_network_interface(const machine_config &mconfig, device_t &device, float bandwidth)
	: device_interface(device, "network")
	, m_bandwidth(bandwidth)
{
	(void)mconfig;
}

// Defined here because the header only forward-declares osd_netdev, and unique_ptr needs the
// complete type to delete the adapter.
device_network_interface::~device_network_interface() = default;

u32 device_network_interface::link_rate() const
{
	// Megabits to bytes: a bandwidth of 10 gives 1,250,000 bytes per second.
	return rate_of<u32>(1'000'000.0f * m_bandwidth * 0.125f);
}

int device_network_interface::poll_rate() const
{
	// The fraction is dropped: a bandwidth of 10 gives 833 frames per second.
	return rate_of<int>(1'000'000.0f * m_bandwidth * 0.125f / 1500.0f);
}

attotime device_network_interface::transfer_time(int len) const
{
	// One tick is one byte, so 1,500 bytes at 1,250,000 per second take 1.2 ms. A negative length
	// counts as 0.
	return attotime::from_ticks(u64(len > 0 ? len : 0), link_rate());
}

void device_network_interface::interface_pre_start()
{
	device_scheduler &scheduler = device().machine().scheduler();
	// Until this runs both timers are null, which is why their users test them first. Each timer's
	// parameter carries the result on to the completion callback.
	m_send_timer = scheduler.timer_alloc(timer_expired_delegate(&device_network_interface::send_complete, "device_network_interface::send_complete", this));
	m_recv_timer = scheduler.timer_alloc(timer_expired_delegate(&device_network_interface::recv_complete, "device_network_interface::recv_complete", this));
}

void device_network_interface::interface_post_start()
{
	device().save_item(m_loopback_control, "m_loopback_control");
}

int device_network_interface::send(u8 *buf, int len)
{
	int result;
	if (m_loopback_control)
	{
		// The device receives its own frame inside the send call; a result of 0 means it refused
		// the frame, so no receive completion follows.
		result = recv_start_cb(buf, len);
		if (result && m_recv_timer)
			m_recv_timer->adjust(transfer_time(len), result);
	}
	else
	{
		result = m_netdev ? m_netdev->send(buf, len) : 0;
	}

	// a send still on the wire has its completion replaced by this one's
	if (m_send_timer)
		m_send_timer->adjust(transfer_time(len), result);
	return result;
}

void device_network_interface::recv_cb(u8 *buf, int len)
{
	// Tested before the loopback flag, so a host frame that arrives during a looped-back receive
	// throws as well.
	if (m_recv_timer && m_recv_timer->enabled())
		throw emu_fatalerror("%s(%s): attempted to receive while receive already in progress", device().shortname(), device().tag());
	if (m_loopback_control)
		return;

	int const result = recv_start_cb(buf, len);
	if (!result)
		return;

	// nothing more arrives while this frame is on the wire
	if (m_netdev)
		m_netdev->stop();
	if (m_recv_timer)
		m_recv_timer->adjust(transfer_time(len), result);
}

void device_network_interface::send_complete(void *ptr, int param)
{
	(void)ptr;
	send_complete_cb(param);
}

void device_network_interface::recv_complete(void *ptr, int param)
{
	(void)ptr;
	// The callback runs before the adapter restarts, so the device finishes with this frame before
	// another can be delivered.
	recv_complete_cb(param);
	if (m_netdev && !m_loopback_control)
		m_netdev->start();
}

void device_network_interface::set_interface(int id)
{
	if (m_netdev)
		m_netdev->stop();

	// the previous adapter goes once the new one is open
	std::unique_ptr<osd_netdev> netdev = open_netdev(id, this, poll_rate());
	if (!netdev)
	{
		device().logerror("Network interface %d not found\n", id);
		id = -1;
	}
	// Reached on failure too: the null pointer drops the old adapter and m_interface becomes -1.
	m_netdev = std::move(netdev);
	m_interface = id;
}

void device_network_interface::set_promisc(bool promisc)
{
	// Kept even without an adapter, so the getter reports the last request.
	m_promisc = promisc;
	if (m_netdev)
		m_netdev->set_promisc(promisc);
}

void device_network_interface::set_mac(const char *mac)
{
	// Copies six raw bytes without a terminator, so get_mac() must not be read as a C string.
	std::memcpy(m_mac, mac, sizeof(m_mac));
	if (m_netdev)
		m_netdev->set_mac(m_mac);
}

void device_network_interface::set_loopback(bool loopback)
{
	if (m_loopback_control == loopback)
		return;
	m_loopback_control = loopback;
	if (!m_netdev)
		return;

	// a receive on the wire restarts the adapter when it ends
	if (loopback)
		m_netdev->stop();
	else if (!m_recv_timer || !m_recv_timer->enabled())
		m_netdev->start();
}

void device_network_interface::send_complete_cb(int result)
{
	(void)result;
}

int device_network_interface::recv_start_cb(u8 *buf, int len)
{
	(void)buf;
	(void)len;
	// Zero refuses the frame, so a device that does not override this never gets a receive
	// completion.
	return 0;
}

void device_network_interface::recv_complete_cb(int result)
{
	(void)result;
}
