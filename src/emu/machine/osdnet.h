// Host network adapters: the registered adapters by number, and the network
// device each opens for an emulated adapter, which polls the host for frames
// on a timer of the machine's scheduler and hands them to the interface.
#ifndef VEXO_EMU_OSDNET_H
#define VEXO_EMU_OSDNET_H

#include "coretypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class device_network_interface;
class emu_timer;

class osd_netdev
{
public:
	using creator = std::function<std::unique_ptr<osd_netdev> (const char *name, device_network_interface *ifdev, int rate)>;

	// one registered host adapter; the texts are cut at 255 characters
	struct entry_t
	{
		int id;
		char name[256];
		char description[256];
		creator func;
	};

	// Polls once per period of rate frames per second, the first poll one
	// period from now; a rate of 0 or less never polls. Without an interface
	// it polls nothing.
	osd_netdev(device_network_interface *ifdev, int rate);
	osd_netdev(const osd_netdev &) = delete;
	osd_netdev &operator=(const osd_netdev &) = delete;
	virtual ~osd_netdev();

	// enable and disable the receive poll
	void start();
	void stop();

	// the host's result of sending the frame
	virtual int send(u8 *buf, int len);
	virtual void set_mac(const char *mac);
	virtual void set_promisc(bool promisc);

	// what the interface holds; a zero address without one
	const char *get_mac() const;
	bool get_promisc() const;

protected:
	// One frame from the host: its length with buf pointing at it, until the
	// next call; 0 when none is waiting.
	virtual int recv_dev(u8 **buf);

	device_network_interface *interface_device() const { return m_dev; }

private:
	void recv(void *ptr, int param);

	device_network_interface *m_dev;
	emu_timer *m_timer = nullptr;
};


using create_netdev = osd_netdev::creator;

// Registers a host adapter under the next number (counting from 0); a null
// description reads "(no name)".
void add_netdev(const char *name, const char *description, create_netdev func);
// forgets every adapter
void clear_netdev();

// null when no adapter has the number
std::unique_ptr<osd_netdev> open_netdev(int id, device_network_interface *ifdev, int rate);
int netdev_count();
// the registered adapters in number order
const std::vector<std::unique_ptr<osd_netdev::entry_t> > &get_netdev_list();
// the adapters' descriptions on standard output
void osd_list_network_adapters();

#endif // VEXO_EMU_OSDNET_H
