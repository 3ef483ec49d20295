// The scheduler, as the device model meets it: timers that call a device or a
// delegate when they expire, the current emulated time, and a plain time
// slice that runs the executing devices up to each timer expiry. Quantum
// lists, interleave boosts and saving come with the machine.
#ifndef VEXO_EMU_SCHEDULE_H
#define VEXO_EMU_SCHEDULE_H

#include "attotime.h"

#include "coretypes.h"
#include "delegate.h"

#include <memory>
#include <vector>

class device_execute_interface;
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

	// inside a timer callback the expiry of that timer; while a device
	// executes, its local time; else the base time
	attotime time() const;

	// the device whose execute_run is in progress, else null
	device_execute_interface *currently_executing() const { return m_executing_device; }
	// the executing devices: the running ones, then the suspended ones
	device_execute_interface *execute_list();

	// some device's pending suspension may differ from its current one
	void suspend_resume_changed() { m_suspend_changes_pending = true; }
	bool suspend_changes_pending() const { return m_suspend_changes_pending; }

	// ends the executing device's slice at its current point
	void abort_timeslice();

	// Triggers every executing device, now or after the delay.
	void trigger(int trigid, const attotime &after = attotime::zero);
	void timed_trigger(void *ptr, int param);

	// the floor of every quantum: the second-shortest minimum quantum of the
	// executing devices, at most 10^18 - 1 attoseconds
	void compute_perfect_interleave();
	attoseconds_t quantum_minimum() const { return m_quantum_minimum; }

	// disabled timers owned by the scheduler
	emu_timer *timer_alloc(device_t &device, u32 id = 0, void *ptr = nullptr);
	emu_timer *timer_alloc(timer_expired_delegate callback, void *ptr = nullptr);

	// one-shot timers that go away once they have fired
	void timer_set(const attotime &duration, device_t &device, u32 id = 0, int param = 0, void *ptr = nullptr);
	void timer_set(const attotime &duration, timer_expired_delegate callback, int param = 0, void *ptr = nullptr);

	// Moves time on to the target in slices: the executing devices run up to
	// each timer expiry, at most a quantum at a time (1/60 s, or the
	// interleave floor when that is longer), and the due timers fire,
	// earliest first; ends with the target as the base time.
	void advance_to(const attotime &target);

	// the armed and the unarmed timers; fired one-shots are recycled
	const std::vector<std::unique_ptr<emu_timer> > &timers() const { return m_timers; }

private:
	emu_timer *next_expiring() const;
	emu_timer &allocate(device_t *device, u32 id, void *ptr, timer_expired_delegate &&callback, bool temporary);
	void release_temporaries();
	void rebuild_execute_list();
	void apply_suspend_changes();
	void run_devices(attotime &target);
	void fire_due_timers();

	running_machine &m_machine;
	device_execute_interface *m_executing_device = nullptr;
	device_execute_interface *m_execute_list = nullptr;
	bool m_execute_list_built = false;
	attotime m_basetime;
	attotime m_callback_time = attotime::never;
	bool m_suspend_changes_pending = true;
	attoseconds_t m_quantum_minimum = 1'000'000;
	std::vector<std::unique_ptr<emu_timer> > m_timers;
	std::vector<std::unique_ptr<emu_timer> > m_free_timers;
};

#endif // VEXO_EMU_SCHEDULE_H
