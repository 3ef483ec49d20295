// The watchdog of the MB3773 power-supply monitor: without a falling clock
// edge within 5 s of emulated time it resets the machine.
#ifndef VEXO_DEVICES_MACHINE_MB3773_H
#define VEXO_DEVICES_MACHINE_MB3773_H

#include "device/device.h"

class emu_timer;

DECLARE_DEVICE_TYPE(MB3773, mb3773_device)

class mb3773_device : public device_t
{
public:
	mb3773_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	void write_line_ck(int state);

protected:
	void device_start() override;
	void device_reset() override;
	void device_timer(emu_timer &timer, u32 id, int param, void *ptr) override;

private:
	void reset_timer();

	emu_timer *m_watchdog_timer;
	s32 m_ck;
};

#endif // VEXO_DEVICES_MACHINE_MB3773_H
