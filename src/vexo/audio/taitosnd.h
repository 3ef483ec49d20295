// Taito's TC0140SYT: the mailbox between a main ("master") CPU and its sound
// ("slave") CPU. Each side selects a register through its port and moves it
// four bits at a time through its comm register; data waiting for the slave
// raises its NMI once the slave has enabled it, and the master can hold the
// slave in reset.
#ifndef VEXO_VEXO_AUDIO_TAITOSND_H
#define VEXO_VEXO_AUDIO_TAITOSND_H

#include "device/devcpu.h"
#include "device/devfind.h"
#include "device/device.h"

#include <utility>

DECLARE_DEVICE_TYPE(TC0140SYT, tc0140syt_device)
DECLARE_DEVICE_TYPE(PC060HA, pc060ha_device)

class tc0140syt_device : public device_t
{
public:
	tc0140syt_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	template <typename T> void set_master_tag(T &&tag) { m_mastercpu.set_tag(std::forward<T>(tag)); }
	template <typename T> void set_slave_tag(T &&tag) { m_slavecpu.set_tag(std::forward<T>(tag)); }

	void master_port_w(u8 data);
	void master_comm_w(u8 data);
	u8 master_comm_r();

	void slave_port_w(u8 data);
	void slave_comm_w(u8 data);
	u8 slave_comm_r();

protected:
	tc0140syt_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);

	void device_start() override;
	void device_reset() override;

private:
	void update_nmi();

	u8 m_slavedata[4];   // written by the master, read by the slave
	u8 m_masterdata[4];  // written by the slave, read by the master
	u8 m_mainmode;
	u8 m_submode;
	u8 m_status;
	u8 m_nmi_enabled;

	required_device<cpu_device> m_mastercpu;
	required_device<cpu_device> m_slavecpu;
};

// the same chip under another part number
class pc060ha_device : public tc0140syt_device
{
public:
	pc060ha_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

#endif // VEXO_VEXO_AUDIO_TAITOSND_H
