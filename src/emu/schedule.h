// The scheduler, as the device model meets it: timers that call a device or a
// delegate when they expire, and the current emulated time. The time-slicing
// of executing devices comes with the machine.
#ifndef VEXO_EMU_SCHEDULE_H
#define VEXO_EMU_SCHEDULE_H

#include "attotime.h"

#include "coretypes.h"
#include "delegate.h"

#include <memory>
#include <vector>

class device_scheduler;
class device_t;
class running_machine;

using timer_expired_delegate = emu::named_delegate<void (void *, int)>;

class emu_timer
{
	friend class device_scheduler;

public:
	emu_timer(const emu_timer &) = delete;
	emu_timer &operator=(const emu_timer &) = delete;

	device_t *device() const { return m_device; }
	u32 id() const { return m_id; }
	int param() const { return m_param; }
	void *ptr() const { return m_ptr; }
	bool enabled() const { return m_enabled; }
	bool temporary() const { return m_temporary; }
	const attotime &start() const { return m_start; }
	const attotime &expire() const { return m_enabled ? m_expire : attotime::never; }
	const attotime &period() const { return m_period; }
	const char *name() const { return m_callback.name(); }

	// Arms the timer: a negative delay counts as none; a period of zero or
	// never makes it one-shot.
	void adjust(attotime start_delay, int param = 0, const attotime &period = attotime::never);
	// returns the previous state
	bool enable(bool enable = true);
	void set_param(int param) { m_param = param; }

private:
	emu_timer(device_scheduler &scheduler, device_t *device, u32 id, void *ptr, timer_expired_delegate callback, bool temporary);

	void fire();

	device_scheduler &m_scheduler;
	device_t *m_device;
	u32 m_id;
	int m_param = 0;
	void *m_ptr;
	timer_expired_delegate m_callback;
	bool m_enabled = false;
	bool m_temporary;
	attotime m_start;
	attotime m_expire = attotime::never;
	attotime m_period = attotime::never;
};

class device_scheduler
{
	friend class emu_timer;

public:
	explicit device_scheduler(running_machine &machine);
	~device_scheduler();

	running_machine &machine() const { return m_machine; }

	// inside a timer callback the expiry of that timer, else the current time
	attotime time() const { return m_callback_time.is_never() ? m_basetime : m_callback_time; }

	// disabled timers owned by the scheduler
	emu_timer *timer_alloc(device_t &device, u32 id = 0, void *ptr = nullptr);
	emu_timer *timer_alloc(timer_expired_delegate callback, void *ptr = nullptr);

	// one-shot timers that go away once they have fired
	void timer_set(const attotime &duration, device_t &device, u32 id = 0, int param = 0, void *ptr = nullptr);
	void timer_set(const attotime &duration, timer_expired_delegate callback, int param = 0, void *ptr = nullptr);

	// Fires, earliest first, every enabled timer that expires no later than
	// the target, then makes the target the current time.
	void advance_to(const attotime &target);

	const std::vector<std::unique_ptr<emu_timer> > &timers() const { return m_timers; }

private:
	emu_timer *next_expiring() const;
	void release_temporaries();

	running_machine &m_machine;
	attotime m_basetime;
	attotime m_callback_time = attotime::never;
	std::vector<std::unique_ptr<emu_timer> > m_timers;
};

#endif // VEXO_EMU_SCHEDULE_H
