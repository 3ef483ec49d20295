// Timers, the current emulated time and the time slice.
#include "schedule.h"

#include "device.h"
#include "diexec.h"
#include "machine.h"

#include "invariant.h"

#include <algorithm>

namespace {

// the quantum in force when nobody asks for a finer one
constexpr attoseconds_t BASE_QUANTUM = ATTOSECONDS_PER_SECOND / 60;

// the longest minimum quantum a device can have
constexpr attoseconds_t QUANTUM_LIMIT = ATTOSECONDS_PER_SECOND - 1;

} // anonymous namespace


// A new timer is disarmed, with an expiry of never, until adjust() arms it.
emu_timer::emu_timer(device_scheduler &scheduler, device_t *device, u32 id, void *ptr, timer_expired_delegate callback, bool temporary)
	: m_scheduler(scheduler)
	, m_device(device)
	, m_id(id)
	, m_ptr(ptr)
	, m_callback(std::move(callback))
	, m_temporary(temporary)
{
}

void emu_timer::adjust(attotime start_delay, int param, const attotime &period)
{
	if (start_delay < attotime::zero)
		start_delay = attotime::zero;
	m_param = param;
	m_enabled = true;
	// The delay counts from the scheduler's time(): with a device executing at 5 ms, a delay of 2
	// ms expires at 7 ms even if the base time is still 4 ms.
	m_start = m_scheduler.time();
	m_expire = m_start + start_delay;
	m_period = period;

	// the executing device stops here, so that the timer is served in time
	if (m_scheduler.currently_executing() && (m_scheduler.next_expiring() == this))
		m_scheduler.abort_timeslice();
}

// Only the flag changes. The expiry is kept, so a timer enabled again after its expiry has passed
// is due at once.
bool emu_timer::enable(bool enable)
{
	bool const previous = m_enabled;
	m_enabled = enable;
	return previous;
}

void emu_timer::fire()
{
	bool const periodic = !m_period.is_zero() && !m_period.is_never();
	if (periodic)
	{
		// The next period is set up before the callback runs, so an adjust() made there wins. It
		// counts from the old expiry: 10 ms with a period of 4 ms gives 14 ms, however late the
		// timer is served.
		m_start = m_expire;
		m_expire += m_period;
	}
	else
	{
		// Disarmed first, so that the callback may arm the timer again; a temporary one that does
		// so stays in m_timers.
		m_enabled = false;
	}
	if (m_device)
		m_device->device_timer(*this, m_id, m_param, m_ptr);
	else if (!m_callback.isnull())
		m_callback(m_ptr, m_param);
}


device_scheduler::device_scheduler(running_machine &machine) : m_machine(machine)
{
}

device_scheduler::~device_scheduler() = default;

attotime device_scheduler::time() const
{
	if (!m_callback_time.is_never())
		return m_callback_time;
	if (m_executing_device)
		return m_executing_device->local_time();
	return m_basetime;
}

emu_timer &device_scheduler::allocate(device_t *device, u32 id, void *ptr, timer_expired_delegate &&callback, bool temporary)
{
	if (m_free_timers.empty())
	{
		m_timers.emplace_back(new emu_timer(*this, device, id, ptr, std::move(callback), temporary));
		return *m_timers.back();
	}

	// a recycled timer starts over as a new one
	std::unique_ptr<emu_timer> timer = std::move(m_free_timers.back());
	m_free_timers.pop_back();
	// one armed again after its release would be lost to the timer list
	VEXO_ASSERT(timer->m_temporary && !timer->m_enabled, "only a spent one-shot timer is recycled");
	timer->m_device = device;
	timer->m_id = id;
	timer->m_param = 0;
	timer->m_ptr = ptr;
	timer->m_callback = std::move(callback);
	timer->m_enabled = false;
	timer->m_temporary = temporary;
	timer->m_start = attotime::zero;
	timer->m_expire = attotime::never;
	timer->m_period = attotime::never;
	m_timers.push_back(std::move(timer));
	return *m_timers.back();
}

emu_timer *device_scheduler::timer_alloc(device_t &device, u32 id, void *ptr)
{
	// A timer that is not temporary never goes to the free list, and the vector holds pointers, so
	// this address stays valid as long as the scheduler lives.
	return &allocate(&device, id, ptr, timer_expired_delegate(), false);
}

emu_timer *device_scheduler::timer_alloc(timer_expired_delegate callback, void *ptr)
{
	return &allocate(nullptr, 0, ptr, std::move(callback), false);
}

void device_scheduler::timer_set(const attotime &duration, device_t &device, u32 id, int param, void *ptr)
{
	allocate(&device, id, ptr, timer_expired_delegate(), true).adjust(duration, param);
}

void device_scheduler::timer_set(const attotime &duration, timer_expired_delegate callback, int param, void *ptr)
{
	allocate(nullptr, 0, ptr, std::move(callback), true).adjust(duration, param);
}

emu_timer *device_scheduler::next_expiring() const
{
	emu_timer *result = nullptr;
	for (auto const &timer : m_timers)
	{
		// The comparison is strict, so of timers with equal expiry the one earlier in the list is
		// served first.
		if (timer->m_enabled && (!result || (timer->m_expire < result->m_expire)))
			result = timer.get();
	}
	return result;
}

void device_scheduler::release_temporaries()
{
	// Compacts the list in place and keeps its order. Until a timer is removed, keep and it name
	// the same slot; unique_ptr's move assignment releases before it resets, so the pointer
	// survives.
	auto keep = m_timers.begin();
	for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
	{
		if ((*it)->m_temporary && !(*it)->m_enabled)
			m_free_timers.push_back(std::move(*it));
		else
			*keep++ = std::move(*it);
	}
	m_timers.erase(keep, m_timers.end());
}

void device_scheduler::abort_timeslice()
{
	if (m_executing_device)
		m_executing_device->abort_timeslice();
}

device_execute_interface *device_scheduler::execute_list()
{
	if (!m_execute_list_built)
		rebuild_execute_list();
	return m_execute_list;
}

void device_scheduler::rebuild_execute_list()
{
	// a pass walks the list through m_exec_next while devices run
	VEXO_ASSERT(!m_executing_device, "the execute list is rebuilt only between device runs");
	// Two chains grow in one walk, each in device order, and are joined at the end.
	device_execute_interface *running = nullptr;
	device_execute_interface **running_tail = &running;
	device_execute_interface *suspended = nullptr;
	device_execute_interface **suspended_tail = &suspended;

	for (device_t &device : device_iterator(m_machine.root_device()))
	{
		device_execute_interface *const exec = device.interfaces().execute();
		if (!exec)
			continue;
		exec->m_exec_next = nullptr;
		device_execute_interface **&tail = exec->m_suspend ? suspended_tail : running_tail;
		*tail = exec;
		tail = &exec->m_exec_next;
	}
	*running_tail = suspended;
	m_execute_list = running;
	m_execute_list_built = true;
}

void device_scheduler::apply_suspend_changes()
{
	u32 changed = 0;
	for (device_execute_interface *exec = execute_list(); exec; exec = exec->m_exec_next)
	{
		changed |= exec->m_suspend ^ exec->m_nextsuspend;
		exec->m_suspend = exec->m_nextsuspend;
		// Drops the time-slice reason for the next pass. That pass then finds a difference and
		// lifts the suspension, and the one after it finds none, which ends the pending changes.
		exec->m_nextsuspend &= ~SUSPEND_REASON_TIMESLICE;
		exec->m_eatcycles = exec->m_nexteatcycles;
	}

	// a change is applied again at the next pass, so that a time-slice
	// suspension lasts exactly one pass
	if (changed)
		rebuild_execute_list();
	m_suspend_changes_pending = changed != 0;
}

void device_scheduler::trigger(int trigid, const attotime &after)
{
	// The loop below reads m_execute_list directly, so the list has to be built first.
	execute_list();
	if (!after.is_zero())
	{
		timer_set(after, timer_expired_delegate(&device_scheduler::timed_trigger, "device_scheduler::timed_trigger", this), trigid);
		return;
	}
	for (device_execute_interface *exec = m_execute_list; exec; exec = exec->m_exec_next)
		exec->trigger(trigid);
}

void device_scheduler::timed_trigger(void *ptr, int param)
{
	(void)ptr;
	trigger(param);
}

void device_scheduler::compute_perfect_interleave()
{
	device_execute_interface *const first = execute_list();
	if (!first)
		return;

	// Keeps the two smallest values in one walk: quanta of 5, 3 and 4 end with smallest 3 and
	// second 4. A lone device leaves QUANTUM_LIMIT as the result.
	attoseconds_t smallest = first->minimum_quantum();
	attoseconds_t second = QUANTUM_LIMIT;
	for (device_execute_interface *exec = first->m_exec_next; exec; exec = exec->m_exec_next)
	{
		attoseconds_t const value = exec->minimum_quantum();
		if (value < smallest)
		{
			second = smallest;
			smallest = value;
		}
		else if (value < second)
		{
			second = value;
		}
	}
	m_quantum_minimum = second;
}

// One pass: every device that may run catches up with the target. A device
// that stops early lowers the target for the devices after it.
void device_scheduler::run_devices(attotime &target)
{
	// Clears the executing device when execute_run() throws; otherwise time() would go on
	// reporting that device's local time.
	struct executing_guard
	{
		device_execute_interface *&executing;
		~executing_guard() { executing = nullptr; }
	} const guard{ m_executing_device };

	for (device_execute_interface *exec = execute_list(); exec; exec = exec->m_exec_next)
	{
		// A suspended device is passed over and its local time stands still, unless it eats
		// cycles: then the cycles are charged below without running it.
		if ((exec->m_suspend && !exec->m_eatcycles) || (target.seconds() < exec->m_localtime.seconds()))
			continue;

		// whole seconds beyond the first are not counted
		attoseconds_t delta = target.attoseconds() - exec->m_localtime.attoseconds();
		// Borrows a second: a target of 2.1 s and a local time of 1.9 s give -0.8 s, then 0.2 s.
		if ((delta < 0) && (target.seconds() > exec->m_localtime.seconds()))
			delta += ATTOSECONDS_PER_SECOND;

		if (!exec->m_cycle_period)
		{
			exec->m_localtime = target;
			continue;
		}
		// Less than one cycle is left, so the device waits for a later slice. It must not lower
		// the target, or time could stop advancing.
		if (delta < exec->m_cycle_period)
			continue;

		// one shift and one division by a 32-bit value
		VEXO_HOT_ASSERT(exec->m_cycle_divisor > 0, "a device with a cycle period has a divisor");
		exec->m_slice_cycles = int(u32((u64(delta) >> exec->m_cycle_shift) / u32(exec->m_cycle_divisor)));
		int ran = exec->m_slice_cycles;
		if (!exec->m_suspend)
		{
			exec->m_stolen_cycles = 0;
			m_executing_device = exec;
			*exec->m_icountptr = exec->m_slice_cycles;
			exec->execute_run();
			m_executing_device = nullptr;
			// Takes off the cycles left in the counter and the stolen ones: a slice of 100 with 10
			// left and 5 stolen ran 85. An overrun leaves a negative count and so adds cycles.
			ran -= *exec->m_icountptr + exec->m_stolen_cycles;
		}
		// a negative count would move the device's local time backwards by wrapping
		VEXO_HOT_ASSERT(ran >= 0, "a device runs no fewer than zero cycles");
		exec->m_totalcycles += u64(s64(ran));

		u32 const cycles = u32(ran);
		// Whole seconds are split off to keep the product below one second: at 1000 cycles per
		// second, 2500 cycles become 2 s and 500 periods.
		if (cycles < exec->m_cycle_rate)
			exec->m_localtime += attotime(0, exec->m_cycle_period * cycles);
		else
			exec->m_localtime += attotime(seconds_t(cycles / exec->m_cycle_rate), exec->m_cycle_period * (cycles % exec->m_cycle_rate));

		// Later devices should not run past one that stopped early, but the target never falls
		// below the base time.
		if (exec->m_localtime < target)
			target = std::max(exec->m_localtime, m_basetime);
	}
}

void device_scheduler::fire_due_timers()
{
	// The earliest timer is looked up afresh each round, because a callback may arm, disable or
	// add timers.
	for (emu_timer *timer = next_expiring(); timer && (timer->m_expire <= m_basetime); timer = next_expiring())
	{
		m_callback_time = timer->m_expire;
		try
		{
			timer->fire();
		}
		catch (...)
		{
			m_callback_time = attotime::never;
			throw;
		}
		m_callback_time = attotime::never;
		// Done only after the callback has returned: a timer recycled during it would have its
		// fields overwritten while still in use.
		release_temporaries();
	}
}

void device_scheduler::advance_to(const attotime &target)
{
	for (;;)
	{
		fire_due_timers();
		if (m_basetime >= target)
			return;

		emu_timer const *const next = next_expiring();
		attotime stop = (next && (next->m_expire < target)) ? next->m_expire : target;
		while (m_basetime < stop)
		{
			// Time moves by at least the base quantum of 1/60 s, unless the stop comes sooner.
			attotime slice = m_basetime + attotime(0, std::max(BASE_QUANTUM, m_quantum_minimum));
			if (stop < slice)
				slice = stop;
			if (m_suspend_changes_pending)
				apply_suspend_changes();
			run_devices(slice);
			VEXO_HOT_ASSERT(slice >= m_basetime, "emulated time never runs backwards");
			// run_devices() may have lowered the slice, so the base time advances only as far as
			// the devices really got.
			m_basetime = slice;

			// a timer armed while the devices ran may be due before the stop
			emu_timer const *const head = next_expiring();
			if (head && (head->m_expire < stop))
				stop = head->m_expire;
		}
	}
}
