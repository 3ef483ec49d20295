// Timers, the current emulated time and the time slice.
#include "schedule.h"

#include "debug/debugcpu.h"
#include "device/device.h"
#include "device/diexec.h"
#include "device/mconfig.h"
#include "machine.h"
#include "save.h"

#include "invariant.h"
#include "strformat.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

namespace {

// the quantum in force when nobody asks for a finer one: 1/60 s
constexpr attoseconds_t BASE_QUANTUM = 16'666'666'666'666'666;

// the longest minimum quantum a device can have
constexpr attoseconds_t QUANTUM_LIMIT = ATTOSECONDS_PER_SECOND - 1;

template <typename... Params>
void log(const running_machine &machine, const char *format, Params &&...args)
{
	if (machine.allow_logging())
		machine.strlog(util::string_format(format, std::forward<Params>(args)...).c_str());
}

bool same_name(const char *a, const char *b)
{
	if (!a || !b)
		return a == b;
	return std::string_view(a) == std::string_view(b);
}

} // anonymous namespace


//**************************************************************************
//  TIMERS
//**************************************************************************

emu_timer::emu_timer() noexcept
	: m_machine(nullptr)
	, m_scheduler(nullptr)
	, m_next(nullptr)
	, m_prev(nullptr)
	, m_param(0)
	, m_ptr(nullptr)
	, m_enabled(false)
	, m_temporary(false)
	, m_period(attotime::zero)
	, m_start(attotime::zero)
	, m_expire(attotime::never)
	, m_device(nullptr)
	, m_id(0)
	, m_anchor(false)
{
}

emu_timer &emu_timer::init(device_t &device, device_timer_id id, void *ptr, bool temporary)
{
	return init(device.machine(), timer_expired_delegate(&emu_timer::device_timer_expired, "emu_timer::device_timer_expired", this),
			ptr, temporary, &device, id);
}

emu_timer &emu_timer::init(running_machine &machine, timer_expired_delegate callback, void *ptr, bool temporary, device_t *device, device_timer_id id)
{
	m_machine = &machine;
	m_next = nullptr;
	m_prev = nullptr;
	m_callback = std::move(callback);
	m_param = 0;
	m_ptr = ptr;
	m_temporary = temporary;
	m_device = device;
	m_id = id;
	m_enabled = false;
	m_period = attotime::never;
	m_start = m_scheduler->time();
	m_expire = attotime::never;

	// before the insertion, so that a timer never counts itself
	if (!m_temporary)
		register_save();
	m_scheduler->timer_list_insert(*this);
	return *this;
}

void emu_timer::adjust(attotime start_delay, s32 param, const attotime &period)
{
	device_scheduler &scheduler = *m_scheduler;
	if (scheduler.m_callback_timer == this)
		scheduler.m_callback_timer_modified = true;

	m_param = param;
	m_enabled = true;
	if (start_delay.seconds() < 0)
		start_delay = attotime::zero;
	m_start = scheduler.time();
	m_expire = m_start + start_delay;
	m_period = period;

	scheduler.timer_list_remove(*this);
	scheduler.timer_list_insert(*this);

	// the running device stops here, so that the timer is served in this slice
	if (scheduler.first_timer() == this)
		scheduler.abort_timeslice();
}

bool emu_timer::enable(bool enable)
{
	bool const previous = m_enabled;
	if (enable != previous)
	{
		m_enabled = enable;
		m_scheduler->timer_list_remove(*this);
		m_scheduler->timer_list_insert(*this);
	}
	return previous;
}

attotime emu_timer::elapsed() const
{
	return m_scheduler->time() - m_start;
}

attotime emu_timer::remaining() const
{
	attotime const now = m_scheduler->time();
	if (now >= m_expire)
		return attotime::zero;
	return m_expire - now;
}

void emu_timer::dump() const
{
	log(*m_machine, "%p: en=%d temp=%d exp=%15s start=%15s per=%15s param=%d ptr=%p",
			static_cast<const void *>(this), int(m_enabled), int(m_temporary),
			m_expire.as_string(9), m_start.as_string(9), m_period.as_string(9), m_param, m_ptr);
	if (m_device)
		log(*m_machine, " dev=%s id=%d\n", m_device->tag(), int(m_id));
	else if (m_callback.name())
		log(*m_machine, " cb=%s\n", m_callback.name());
	else
		log(*m_machine, " cb=NULL\n");
}

void emu_timer::device_timer_expired(emu_timer &timer, void *ptr, s32 param)
{
	timer.m_device->device_timer(timer, timer.m_id, param, ptr);
}

emu_timer &emu_timer::release()
{
	m_scheduler->timer_list_remove(*this);
	return *this;
}

void emu_timer::register_save()
{
	// the index tells apart timers of one name, counted among those already listed
	std::string name;
	int index = 0;
	if (m_device)
	{
		name = util::string_format("%s/%d", m_device->tag(), int(m_id));
		for (const emu_timer *timer = m_scheduler->first_timer(); timer; timer = timer->m_next)
		{
			if (!timer->m_temporary && (timer->m_device == m_device) && (timer->m_id == m_id))
				++index;
		}
	}
	else
	{
		name = m_callback.name() ? m_callback.name() : "unnamed";
		for (const emu_timer *timer = m_scheduler->first_timer(); timer; timer = timer->m_next)
		{
			if (!timer->m_temporary && !timer->m_device && same_name(timer->m_callback.name(), m_callback.name()))
				++index;
		}
	}

	save_manager &save = m_machine->save();
	save.save_memory(m_device, "timer", name.c_str(), u32(index), "m_param", &m_param, sizeof(m_param));
	save.save_bool(m_device, "timer", name.c_str(), u32(index), "m_enabled", m_enabled);
	save.save_item(m_device, "timer", name.c_str(), index, m_period, "m_period");
	save.save_item(m_device, "timer", name.c_str(), index, m_start, "m_start");
	save.save_item(m_device, "timer", name.c_str(), index, m_expire, "m_expire");
}

// Counts from the previous expiry, not from now, so that periods do not drift.
void emu_timer::schedule_next_period()
{
	m_start = m_expire;
	m_expire += m_period;
	m_scheduler->timer_list_remove(*this);
	m_scheduler->timer_list_insert(*this);
}


//**************************************************************************
//  SCHEDULER
//**************************************************************************

device_scheduler::device_scheduler(running_machine &machine) : m_machine(machine)
{
	// enabled with expiry never for the machine's life, so the list is never empty
	emu_timer &sentinel = new_timer().init(machine, timer_expired_delegate(), nullptr, true);
	sentinel.adjust(attotime::never, 0, attotime::never);

	save_manager &save = machine.save();
	save.save_item(nullptr, "global", nullptr, 0, m_basetime, "m_basetime");
	save.register_presave(save_prepost_delegate(&device_scheduler::presave, "device_scheduler::presave", this));
	save.register_postload(save_prepost_delegate(&device_scheduler::postload, "device_scheduler::postload", this));
	save.register_check([this] (const save_state_view &state) { return check_local_times(state); });
}

// Between slices every executing device has run up to the base time, within
// a slice; a device a loaded state puts far from it would catch up (or wait)
// one second per pass for as long as the gap, which is a hang.
std::string device_scheduler::check_local_times(const save_state_view &state) const
{
	attotime base;
	if (!state.time("global/0/m_basetime", base))
		return std::string();
	attotime const earliest = (base.seconds() > 0) ? (base - attotime(1, 0)) : attotime::zero;
	attotime const latest = base + attotime(1, 0);
	for (device_t &device : device_iterator(m_machine.root_device()))
	{
		if (!device.interfaces().execute())
			continue;
		std::string const name = util::string_format("%s/%s/0/m_localtime", device.shortname(), device.tag());
		attotime local;
		if (state.time(name, local) && ((local < earliest) || (local > latest)))
			return util::string_format("Save state entry %s is more than a second from global/0/m_basetime", name);
	}

	// a slice ends up to a second past the base time, which devices may lead
	// by a second: at never every timer would be due at once, the list's end too
	if (base >= attotime(ATTOTIME_MAX_SECONDS - 2, 0))
		return "Save state entry global/0/m_basetime lies within two seconds of the end of emulated time";
	return check_timers(state, earliest);
}

// An enabled timer fires at most once per nanosecond: a shorter period, or
// none, would fire without end at one time. Between slices every timer due
// has fired, so an enabled timer's expiry lies ahead of the base time (a
// state taken inside a slice may be a slice behind).
std::string device_scheduler::check_timers(const save_state_view &state, const attotime &earliest) const
{
	static constexpr std::string_view ENABLED = "/m_enabled";
	attotime const shortest(0, ATTOSECONDS_PER_NANOSECOND);
	std::string problem;
	state.for_each_name("timer/", [&state, &problem, &earliest, &shortest] (std::string_view name)
	{
		if (!name.ends_with(ENABLED))
			return true;
		s64 enabled = 0;
		if (!state.value(name, enabled) || !enabled)
			return true;
		std::string const timer(name.substr(0, name.size() - ENABLED.size()));
		attotime period, expire;
		if (state.time(timer + "/m_period", period) && !period.is_never() && (period < shortest))
			problem = util::string_format("Save state entry %s/m_period is shorter than a nanosecond", timer);
		else if (state.time(timer + "/m_expire", expire) && !expire.is_never() && (expire < earliest))
			problem = util::string_format("Save state entry %s/m_expire is more than a second behind global/0/m_basetime", timer);
		// the next period's expiry would be never, so a periodic timer would stop
		else if (!expire.is_never() && !period.is_never() && (expire + period).is_never())
			problem = util::string_format("Save state entry %s/m_expire is less than its period before the end of emulated time", timer);
		return problem.empty();
	});
	return problem;
}

// every timer and quantum slot belongs to its allocator
device_scheduler::~device_scheduler() = default;

attotime device_scheduler::time() const
{
	if (m_callback_timer)
		return m_callback_timer_expire_time;
	if (m_executing_device)
		return m_executing_device->local_time();
	return m_basetime;
}

emu_timer &device_scheduler::new_timer()
{
	emu_timer &timer = *m_timer_allocator.alloc();
	timer.m_scheduler = this;
	return timer;
}

emu_timer *device_scheduler::timer_alloc(device_t &device, device_timer_id id, void *ptr)
{
	return &new_timer().init(device, id, ptr, false);
}

emu_timer *device_scheduler::timer_alloc(timer_expired_delegate callback, void *ptr)
{
	return &new_timer().init(m_machine, std::move(callback), ptr, false);
}

void device_scheduler::timer_set(const attotime &duration, device_t &device, device_timer_id id, int param, void *ptr)
{
	new_timer().init(device, id, ptr, true).adjust(duration, param, attotime::never);
}

void device_scheduler::timer_set(const attotime &duration, timer_expired_delegate callback, int param, void *ptr)
{
	new_timer().init(m_machine, std::move(callback), ptr, true).adjust(duration, param, attotime::never);
}

// In front of the first timer that expires later, so that equal expiries
// fire first in, first out; disabled timers go behind the sentinel.
emu_timer &device_scheduler::timer_list_insert(emu_timer &timer)
{
	attotime const &expire = timer.m_enabled ? timer.m_expire : attotime::never;

	// every timer before an anchor expires no later than it: the walk may
	// start after the last anchor that expires no later than the key
	emu_timer *prev = nullptr;
	emu_timer *cur = m_timer_list;
	if (m_anchor_count && (m_anchors[0]->m_expire <= expire))
	{
		int low = 1;
		int high = m_anchor_count;
		while (low < high)
		{
			int const mid = (low + high) / 2;
			if (m_anchors[mid]->m_expire > expire)
				high = mid;
			else
				low = mid + 1;
		}
		prev = m_anchors[low - 1];
		cur = prev->m_next;
	}

	int steps = 0;
	for ( ; cur && (cur->m_expire <= expire); prev = cur, cur = cur->m_next)
		++steps;

	timer.m_prev = prev;
	timer.m_next = cur;
	if (cur)
		cur->m_prev = &timer;
	if (prev)
		prev->m_next = &timer;
	else
		m_timer_list = &timer;

	// a long walk through the armed timers means the anchors have thinned out
	if ((steps > 2 * ANCHOR_SPACING) && !expire.is_never())
		rebuild_anchors();
	return timer;
}

void device_scheduler::rebuild_anchors()
{
	clear_anchors();
	int position = 0;
	for (emu_timer *timer = m_timer_list; timer && !timer->m_expire.is_never() && (m_anchor_count < ANCHOR_CAPACITY); timer = timer->m_next)
	{
		if (++position % ANCHOR_SPACING)
			continue;
		timer->m_anchor = true;
		m_anchors[m_anchor_count++] = timer;
	}
}

void device_scheduler::clear_anchors()
{
	for (int i = 0; i < m_anchor_count; ++i)
		m_anchors[i]->m_anchor = false;
	m_anchor_count = 0;
}

emu_timer &device_scheduler::timer_list_remove(emu_timer &timer)
{
	if (timer.m_anchor)
	{
		timer.m_anchor = false;
		auto const end = m_anchors.begin() + m_anchor_count;
		auto const found = std::find(m_anchors.begin(), end, &timer);
		std::copy(found + 1, end, found);
		--m_anchor_count;
	}

	if (timer.m_prev)
		timer.m_prev->m_next = timer.m_next;
	else if (m_timer_list == &timer)
		m_timer_list = timer.m_next;
	if (timer.m_next)
		timer.m_next->m_prev = timer.m_prev;
	timer.m_prev = nullptr;
	timer.m_next = nullptr;
	return timer;
}

void device_scheduler::abort_timeslice()
{
	if (m_executing_device)
		m_executing_device->abort_timeslice();
}

void device_scheduler::end_timeslice_after_pass()
{
	m_end_after_pass = true;
	abort_timeslice();
}

void device_scheduler::eat_all_cycles()
{
	if (!m_executing_device || !m_executing_device->m_icountptr)
		return;
	int &counter = *m_executing_device->m_icountptr;
	if (counter > 999'999'999)
		counter -= 1'000'000'000;
	else
		counter = 0;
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

	// a boost asked for before the first slice must not stand in for the
	// base quantum, or the list runs dry when the boost expires
	bool has_base = false;
	for (quantum_slot *slot = m_quantum_list.first(); slot; slot = slot->m_next)
		has_base |= slot->m_expire.is_never();
	if (!has_base)
	{
		attotime quantum = m_machine.config().maximum_quantum(attotime(0, BASE_QUANTUM));
		if (device_execute_interface *const perfect = m_machine.config().perfect_quantum_device())
			quantum = std::min(attotime(0, perfect->minimum_quantum()), quantum);
		add_scheduling_quantum(quantum, attotime::never);
	}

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
	for (device_execute_interface *exec = m_execute_list; exec; exec = exec->m_exec_next)
	{
		changed |= exec->m_suspend ^ exec->m_nextsuspend;
		exec->m_suspend = exec->m_nextsuspend;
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
	execute_list();
	if (!after.is_zero())
	{
		timer_set(after, timer_expired_delegate(&device_scheduler::timed_trigger, "device_scheduler::timed_trigger", this), trigid);
		return;
	}
	for (device_execute_interface *exec = m_execute_list; exec; exec = exec->m_exec_next)
		exec->trigger(trigid);
}

void device_scheduler::timed_trigger(void *ptr, s32 param)
{
	(void)ptr;
	trigger(param);
}

void device_scheduler::boost_interleave(const attotime &timeslice_time, const attotime &boost_duration)
{
	if (timeslice_time.seconds() > 0)
		return;
	add_scheduling_quantum(timeslice_time, boost_duration);
}

// One slot per requested quantum, shortest first; the head is in force.
void device_scheduler::add_scheduling_quantum(const attotime &quantum, const attotime &duration)
{
	attotime const now = time();
	attotime const expire = now + duration;
	attoseconds_t const requested = quantum.attoseconds();

	quantum_slot *insert_after = nullptr;
	quantum_slot *prev = nullptr;
	for (quantum_slot *slot = m_quantum_list.first(); slot; )
	{
		quantum_slot *const next = slot->m_next;
		if (slot->m_expire <= now)
		{
			m_quantum_allocator.reclaim(m_quantum_list.detach_after(prev));
		}
		else
		{
			if (slot->m_requested <= requested)
				insert_after = slot;
			prev = slot;
		}
		slot = next;
	}

	if (insert_after && (insert_after->m_requested == requested))
	{
		insert_after->m_expire = std::max(insert_after->m_expire, expire);
		return;
	}

	quantum_slot &slot = *m_quantum_allocator.alloc();
	slot.m_requested = requested;
	slot.m_actual = std::max(requested, m_quantum_minimum);
	slot.m_expire = expire;
	m_quantum_list.insert_after(slot, insert_after);
}

void device_scheduler::compute_perfect_interleave()
{
	device_execute_interface *const first = execute_list();
	if (!first)
		return;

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

	if (second == m_quantum_minimum)
		return;
	m_quantum_minimum = second;
	for (quantum_slot *slot = m_quantum_list.first(); slot; slot = slot->m_next)
		slot->m_actual = std::max(slot->m_requested, m_quantum_minimum);
}

void device_scheduler::timeslice()
{
	bool const debugging = m_machine.debug_flags & DEBUG_FLAG_ENABLED;
	if (!m_execute_list_built)
		rebuild_execute_list();

	// only here, so that a quantum expiring within a call lasts to its end
	while (m_basetime >= m_quantum_list.first()->m_expire)
		m_quantum_allocator.reclaim(m_quantum_list.detach_after(nullptr));

	while (m_basetime < m_timer_list->m_expire)
	{
		attotime target = m_basetime + attotime(0, m_quantum_list.first()->m_actual);
		if (m_timer_list->m_expire < target)
			target = m_timer_list->m_expire;

		if (m_suspend_changes_pending)
			apply_suspend_changes();
		run_devices(target, debugging);
		m_basetime = target;
		if (m_end_after_pass)
		{
			m_end_after_pass = false;
			break;
		}
	}

	execute_timers();
}

// One pass: every device that may run catches up with the target. A device
// that stops early lowers the target for the devices after it.
void device_scheduler::run_devices(attotime &target, bool debugging)
{
	struct executing_guard
	{
		device_execute_interface *&executing;
		~executing_guard() { executing = nullptr; }
	} const guard{ m_executing_device };

	for (device_execute_interface *exec = m_execute_list; exec; exec = exec->m_exec_next)
	{
		if ((exec->m_suspend && !exec->m_eatcycles) || (target.seconds() < exec->m_localtime.seconds()))
			continue;

		// whole seconds beyond the first are not counted
		attoseconds_t delta = target.attoseconds() - exec->m_localtime.attoseconds();
		if ((delta < 0) && (target.seconds() > exec->m_localtime.seconds()))
			delta += ATTOSECONDS_PER_SECOND;

		if (!exec->m_cycle_period)
		{
			exec->m_localtime = target;
			continue;
		}
		if (delta < exec->m_cycle_period)
			continue;

		// one shift and one 64-by-32 division
		VEXO_HOT_ASSERT(exec->m_cycle_divisor > 0, "a device with a cycle period has a divisor");
		u64 const grant = (u64(delta) >> exec->m_cycle_shift) / u32(exec->m_cycle_divisor);
		VEXO_ASSERT(grant <= u64(std::numeric_limits<int>::max()), "a slice's grant fits the cycle counter");
		exec->m_slice_cycles = int(grant);
		int ran = exec->m_slice_cycles;
		if (!exec->m_suspend)
		{
			exec->m_stolen_cycles = 0;
			m_executing_device = exec;
			*exec->m_icountptr = exec->m_slice_cycles;
			bool const hooked = debugging && (exec->device().machine().debug_flags & DEBUG_FLAG_ENABLED) && exec->device().debug();
			if (hooked)
				exec->device().debug()->start_hook(target);
			exec->execute_run();
			if (hooked && (exec->device().machine().debug_flags & DEBUG_FLAG_ENABLED))
				exec->device().debug()->stop_hook();
			m_executing_device = nullptr;
			// stolen cycles have left the slice already, and so have those a
			// save during the run counted
			ran = exec->m_slice_cycles - *exec->m_icountptr;
		}
		// a negative count would move the device's local time backwards by wrapping
		VEXO_HOT_ASSERT(ran >= 0, "a device runs no fewer than zero cycles");
		exec->m_totalcycles += u64(s64(ran));
		advance_local_time(*exec, u32(ran));

		if (exec->m_localtime < target)
			target = std::max(exec->m_localtime, m_basetime);
	}
}

void device_scheduler::advance_local_time(device_execute_interface &exec, u32 cycles)
{
	exec.m_localtime = exec.local_time_after(cycles);
}

// The cycles the executing device has run in its slice so far go into its
// totals and its local time, and out of the slice: a state taken now (the
// debugger's, at an instruction) holds the device's time with its registers.
void device_scheduler::settle_executing_device()
{
	device_execute_interface &exec = *m_executing_device;
	int const executed = exec.m_slice_cycles - *exec.m_icountptr;
	if (executed <= 0)
		return;
	exec.m_totalcycles += u64(executed);
	advance_local_time(exec, u32(executed));
	exec.m_slice_cycles -= executed;
}

void device_scheduler::execute_timers()
{
	struct callback_guard
	{
		emu_timer *&timer;
		~callback_guard() { timer = nullptr; }
	} const guard{ m_callback_timer };

	while (m_timer_list->m_expire <= m_basetime)
	{
		emu_timer &timer = *m_timer_list;
		bool const was_enabled = timer.m_enabled;
		if (timer.m_period.is_zero() || timer.m_period.is_never())
			timer.m_enabled = false;

		m_callback_timer_modified = false;
		m_callback_timer = &timer;
		m_callback_timer_expire_time = timer.m_expire;
		if (was_enabled && !timer.m_callback.isnull())
			timer.m_callback(timer.m_ptr, timer.m_param);

		// a callback that re-armed its own timer has placed it already
		if (m_callback_timer_modified)
			continue;
		if (timer.m_temporary)
			m_timer_allocator.reclaim(timer.release());
		else
			timer.schedule_next_period();
	}
}

bool device_scheduler::can_save() const
{
	for (const emu_timer *timer = m_timer_list; timer; timer = timer->m_next)
	{
		if (timer->m_temporary && !timer->m_expire.is_never())
		{
			log(m_machine, "Failed save state attempt due to anonymous timers:\n");
			dump_timers();
			return false;
		}
	}
	return true;
}

void device_scheduler::dump_timers() const
{
	log(m_machine, "=============================================\n");
	log(m_machine, "Timer Dump: Time = %15s\n", time().as_string(9));
	for (const emu_timer *timer = m_timer_list; timer; timer = timer->m_next)
		timer->dump();
	log(m_machine, "=============================================\n");
}

void device_scheduler::presave()
{
	if (m_executing_device && m_executing_device->m_icountptr)
		settle_executing_device();
}

// Pending one-shot timers do not survive a load; the rest are sorted again
// by their loaded expiries.
void device_scheduler::postload()
{
	// the loaded expiries no longer match the anchors' places
	clear_anchors();
	emu_timer *kept_head = nullptr;
	emu_timer *kept_tail = nullptr;
	while (emu_timer *const timer = m_timer_list)
	{
		timer_list_remove(*timer);
		if (timer->m_temporary && !timer->m_expire.is_never())
		{
			m_timer_allocator.reclaim(*timer);
			continue;
		}
		if (kept_tail)
			kept_tail->m_next = timer;
		else
			kept_head = timer;
		kept_tail = timer;
	}

	for (emu_timer *timer = kept_head; timer; )
	{
		emu_timer *const next = timer->m_next;
		timer->m_next = nullptr;
		timer_list_insert(*timer);
		timer = next;
	}

	m_suspend_changes_pending = true;
	rebuild_execute_list();
}
