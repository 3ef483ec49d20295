// The ZN boards' small MCU on the CPU's first serial port: once selected it
// announces each of three bytes with a low pulse on DSR, and the port clocks
// them out least significant bit first: 0x20 | the low four DIP switches,
// then the two analog inputs, latched together at the first pulse.
#ifndef VEXO_VEXO_MACHINE_ZNMCU_H
#define VEXO_VEXO_MACHINE_ZNMCU_H

#include "device/devcb.h"
#include "device/device.h"

DECLARE_DEVICE_TYPE(ZNMCU, znmcu_device)

class znmcu_device : public device_t
{
public:
	znmcu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	auto dsw_handler() { return m_dsw_handler.bind(); }
	auto analog1_handler() { return m_analog1_handler.bind(); }
	auto analog2_handler() { return m_analog2_handler.bind(); }
	auto dataout_handler() { return m_dataout_handler.bind(); }
	auto dsr_handler() { return m_dsr_handler.bind(); }

	void write_select(int state);
	void write_clock(int state);

protected:
	void device_start() override;
	void device_post_load() override;
	void device_timer(emu_timer &timer, u32 id, int param, void *ptr) override;

private:
	devcb_read8 m_dsw_handler;
	devcb_read8 m_analog1_handler;
	devcb_read8 m_analog2_handler;
	devcb_write_line m_dataout_handler;
	devcb_write_line m_dsr_handler;
	int m_select;
	int m_clk;
	int m_bit;
	// grows past 2 while the host goes on clocking
	int m_byte;
	int m_databytes;
	u8 m_send[3];
	emu_timer *m_mcu_timer;
};

#endif // VEXO_VEXO_MACHINE_ZNMCU_H
