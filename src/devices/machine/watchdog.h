// The general arcade watchdog: kicked through handlers or driver code, it
// soft-resets the machine after N VBLANK starts or a span of emulated time
// without a kick.
#ifndef VEXO_DEVICES_MACHINE_WATCHDOG_H
#define VEXO_DEVICES_MACHINE_WATCHDOG_H

#include "device/device.h"
#include "device/devfind.h"
#include "video/screen.h"

class emu_timer;

DECLARE_DEVICE_TYPE(WATCHDOG_TIMER, watchdog_timer_device)

class watchdog_timer_device : public device_t
{
public:
	watchdog_timer_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	template <typename T>
	void set_vblank_count(T &&screen_tag, s32 count)
	{
		m_screen.set_tag(std::forward<T>(screen_tag));
		m_vblank_count = count;
	}
	void set_time(const attotime &time) { m_time = time; }

	void watchdog_reset();
	void watchdog_enable(bool enable);

	void reset_w(u8 data);
	u8 reset_r(address_space &space);
	void reset16_w(u16 data);
	u16 reset16_r(address_space &space);
	void reset32_w(u32 data);
	u32 reset32_r(address_space &space);

protected:
	void device_validity_check(validity_checker &valid) const override;
	void device_start() override;
	void device_reset() override;
	void device_timer(emu_timer &timer, u32 id, int param, void *ptr) override;

private:
	void watchdog_vblank(screen_device &screen, bool vblank_state);
	void watchdog_fired();
	// a read kick changes nothing while the debugger looks
	bool read_kicks() const;

	s32 m_vblank_count;
	optional_device<screen_device> m_screen;
	attotime m_time;

	bool m_enabled;
	s32 m_counter;
	emu_timer *m_timer;
};

#endif // VEXO_DEVICES_MACHINE_WATCHDOG_H
