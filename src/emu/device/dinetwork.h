// The network interface: an emulated network adapter joined to one host
// adapter by number. Every frame occupies the wire for the time its bytes
// take at the device's bandwidth, and a timer tells the device when each
// transfer ends. In loopback, sent frames come back as received ones and host
// traffic is ignored.
#ifndef VEXO_EMU_DINETWORK_H
#define VEXO_EMU_DINETWORK_H

#include "device.h"

#include "coretypes.h"

#include <memory>

class emu_timer;
class osd_netdev;

class device_network_interface : public device_interface
{
public:
	// bandwidth in megabits per second
	device_network_interface(const machine_config &mconfig, device_t &device, float bandwidth);
	~device_network_interface() override;

	// Sends a frame; the result is also what send_complete_cb gets once the
	// frame has left the wire.
	int send(u8 *buf, int len);
	// called by the host adapter for every frame it picks up
	virtual void recv_cb(u8 *buf, int len);

	// an unknown number is logged and leaves no adapter, and -1
	void set_interface(int id);
	void set_promisc(bool promisc);
	// six bytes
	void set_mac(const char *mac);
	void set_loopback(bool loopback);

	int get_interface() const { return m_interface; }
	bool get_promisc() const { return m_promisc; }
	const char *get_mac() const { return m_mac; }
	bool get_loopback() const { return m_loopback_control; }

	// the wire in bytes per second, and frames of 1,500 bytes per second
	u32 link_rate() const;
	int poll_rate() const;
	// never at a rate of 0
	attotime transfer_time(int len) const;

protected:
	virtual void send_complete_cb(int result);
	// copy the frame while the call lasts; non-zero accepts it, and comes
	// back to recv_complete_cb when the receive ends
	virtual int recv_start_cb(u8 *buf, int len);
	virtual void recv_complete_cb(int result);

	void interface_pre_start() override;
	void interface_post_start() override;

	bool m_promisc = false;
	char m_mac[6] = { };
	float m_bandwidth;
	std::unique_ptr<osd_netdev> m_netdev;
	int m_interface = 0;
	bool m_loopback_control = false;

private:
	void send_complete(void *ptr, int param);
	void recv_complete(void *ptr, int param);

	emu_timer *m_send_timer = nullptr;
	emu_timer *m_recv_timer = nullptr;
};

#endif // VEXO_EMU_DINETWORK_H
