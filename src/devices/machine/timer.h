// One scheduler timer as a configurable device: generic (its owner starts
// it), periodic (restarted by every reset) or scanline (fires at chosen
// raster lines of a screen).
#ifndef VEXO_DEVICES_MACHINE_TIMER_H
#define VEXO_DEVICES_MACHINE_TIMER_H

#include "device/devdelegate.h"
#include "device/device.h"
#include "device/devfind.h"
#include "machine/schedule.h"
#include "video/screen.h"

DECLARE_DEVICE_TYPE(TIMER, timer_device)

class timer_device : public device_t
{
public:
	using expired_delegate = emu::device_delegate<void (timer_device &, void *, s32)>;

	// The type selects the branch taken by the validity check, reset and expiry; the settings of
	// the other types stay stored but are mostly ignored.
	enum timer_type : u32
	{
		TIMER_TYPE_PERIODIC,
		TIMER_TYPE_SCANLINE,
		TIMER_TYPE_GENERIC
	};

	timer_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	// The arguments go straight to the delegate's set(). No period is given, so reset does not
	// start the timer unless set_period() is used as well.
	template <typename... T>
	void configure_generic(T &&... args)
	{
		m_type = TIMER_TYPE_GENERIC;
		m_callback.set(std::forward<T>(args)...);
	}
	// The start delay is not touched, so the first expiry follows a reset immediately unless
	// set_start_delay() is also called.
	template <typename F>
	void configure_periodic(F &&callback, const char *name, const attotime &period)
	{
		m_type = TIMER_TYPE_PERIODIC;
		m_callback.set(std::forward<F>(callback), name);
		m_period = period;
	}
	// An increment of 0 gives one callback per frame, at first_vpos.
	template <typename F>
	void configure_scanline(F &&callback, const char *name, const char *screen, int first_vpos, int increment)
	{
		m_type = TIMER_TYPE_SCANLINE;
		m_callback.set(std::forward<F>(callback), name);
		m_screen.set_tag(screen);
		m_first_vpos = first_vpos;
		m_increment = increment;
	}

	expired_delegate &callback() { return m_callback; }
	void set_type(timer_type type) { m_type = type; }
	void set_ptr(void *ptr) { m_ptr = ptr; }
	void set_start_delay(const attotime &delay) { m_start_delay = delay; }
	// Only stored: reset reads the period, so a running timer keeps its old one until then.
	void set_period(const attotime &period) { m_period = period; }
	void set_param(s32 param) { m_param = param; }
	void set_screen(const char *screen) { m_screen.set_tag(screen); }
	void set_first_vpos(s32 first_vpos) { m_first_vpos = first_vpos; }
	void set_increment(s32 increment) { m_increment = increment; }

	// Fires once by default, since the period is never. Like enabled() and remaining(), it uses
	// the timer allocated in device_start and must not be called earlier.
	void adjust(const attotime &duration, s32 param = 0, const attotime &period = attotime::never) const { m_timer->adjust(duration, param, period); }

	bool enabled() const { return m_timer->enabled(); }
	attotime remaining() const { return m_timer->remaining(); }

protected:
	void device_validity_check(validity_checker &valid) const override;
	void device_start() override;
	void device_reset() override;
	void device_timer(emu_timer &timer, u32 id, int param, void *ptr) override;

private:
	// The constructor gives the finder a dummy tag, which marks a screen that was not configured.
	bool has_screen_tag() const { return !m_screen.has_dummy_tag(); }

	timer_type m_type;
	expired_delegate m_callback;
	// Handed to the callback unchanged; the device neither reads through it nor frees it.
	void *m_ptr;
	attotime m_start_delay;
	attotime m_period;
	// Reaches the callback of generic and periodic timers; a scanline callback gets the raster
	// line in its place.
	s32 m_param;
	optional_device<screen_device> m_screen;
	s32 m_first_vpos;
	s32 m_increment;

	emu_timer *m_timer;
	// True from reset until the first scanline expiry, which positions the timer without calling
	// back.
	bool m_first_time;
};

#endif // VEXO_DEVICES_MACHINE_TIMER_H
