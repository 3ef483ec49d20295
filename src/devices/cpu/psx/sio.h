// The PSX CPU's two serial ports, shifting a byte one bit per timer period.
// The first is synchronous and full duplex: each bit it sends clocks one bit
// in from its receive line. The second only sends.
#ifndef VEXO_DEVICES_CPU_PSX_SIO_H
#define VEXO_DEVICES_CPU_PSX_SIO_H

#include "device/devcb.h"
#include "device/device.h"
#include "memory/emumem.h"

DECLARE_DEVICE_TYPE(PSX_SIO0, psxsio0_device)
DECLARE_DEVICE_TYPE(PSX_SIO1, psxsio1_device)

class psxsio_device : public device_t
{
public:
	auto irq_handler() { return m_irq_handler.bind(); }
	auto sck_handler() { return m_sck_handler.bind(); }
	auto txd_handler() { return m_txd_handler.bind(); }
	auto dtr_handler() { return m_dtr_handler.bind(); }

	u32 read(address_space &space, offs_t offset, u32 mem_mask = ~0U);
	void write(address_space &space, offs_t offset, u32 data, u32 mem_mask = ~0U);

	// the receive line, also from inside a clock edge this port drives
	void write_rxd(int state);
	// DSR, active low
	void write_dsr(int state);

protected:
	psxsio_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);

	void device_start() override;
	void device_post_load() override;
	void device_timer(emu_timer &timer, u32 id, int param, void *ptr) override;

private:
	bool is_sio0() const;
	void sio_interrupt();
	void sio_timer_adjust();
	void control_actions();

	u32 m_status;
	u32 m_mode;
	u32 m_control;
	u32 m_baud;
	s32 m_rxd;
	u32 m_tx_data;
	u32 m_rx_data;
	u32 m_tx_shift;
	u32 m_rx_shift;
	u32 m_tx_bits;
	u32 m_rx_bits;
	emu_timer *m_timer;

	devcb_write_line m_irq_handler;
	devcb_write_line m_sck_handler;
	devcb_write_line m_txd_handler;
	devcb_write_line m_dtr_handler;
};

class psxsio0_device : public psxsio_device
{
public:
	psxsio0_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

class psxsio1_device : public psxsio_device
{
public:
	psxsio1_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

#endif // VEXO_DEVICES_CPU_PSX_SIO_H
