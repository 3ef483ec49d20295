// The host's TAP interface as a network adapter, and the provider module
// that registers it.
#ifndef VEXO_OSD_MODULES_NETDEV_TAPTUN_H
#define VEXO_OSD_MODULES_NETDEV_TAPTUN_H

#include "machine/osdnet.h"
#include "osdmodule.h"

#include "coretypes.h"

class netdev_tap : public osd_netdev
{
public:
	static constexpr int MAX_FRAME = 2048;

	// opens this user's TAP interface; without one the adapter stays inert
	netdev_tap(const char *name, device_network_interface *ifdev, int rate);
	// adopts a descriptor that carries one frame per read and write
	netdev_tap(int fd, device_network_interface *ifdev, int rate);
	~netdev_tap() override;

	int send(u8 *buf, int len) override;
	void set_mac(const char *mac) override;

	bool is_open() const { return m_fd >= 0; }
	const char *ifname() const { return m_ifname; }

protected:
	int recv_dev(u8 **buf) override;

private:
	bool accepted(const u8 *frame, int len) const;

	int m_fd = -1;
	char m_ifname[10] = { };
	char m_mac[6] = { };
	u8 m_buf[MAX_FRAME + 4];
};

std::unique_ptr<osd_netdev> create_tap(const char *name, device_network_interface *ifdev, int rate);

extern const osd_module_creator NETDEV_TAPTUN;

#endif // VEXO_OSD_MODULES_NETDEV_TAPTUN_H
