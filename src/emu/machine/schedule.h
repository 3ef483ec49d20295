// The time base of a running machine: timers kept in one list sorted by
// expiry, and the time slice that runs every executing device in interleaved
// passes up to the next expiry and then fires the due timers.
#ifndef VEXO_EMU_SCHEDULE_H
#define VEXO_EMU_SCHEDULE_H

#include "attotime.h"

#include "coretypes.h"
#include "delegate.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class save_state_view;
class device_execute_interface;
class device_scheduler;
class device_t;
class running_machine;

using timer_expired_delegate = emu::named_delegate<void (void *, s32)>;
using device_timer_id = u32;


// A first-in, first-out free list of objects linked through their m_next;
// it owns every object it ever made, so nothing is freed before it goes.
template <class T>
class fixed_allocator
{
public:
	fixed_allocator() = default;
	fixed_allocator(const fixed_allocator &) = delete;
	fixed_allocator &operator=(const fixed_allocator &) = delete;

	// the oldest released object, or a new one
	T *alloc()
	{
		T *const result = m_free_head;
		if (!result)
			return m_owned.emplace_back(std::make_unique<T>()).get();
		m_free_head = result->m_next;
		if (!m_free_head)
			m_free_tail = nullptr;
		result->m_next = nullptr;
		return result;
	}

	void reclaim(T &object)
	{
		object.m_next = nullptr;
		if (m_free_tail)
			m_free_tail->m_next = &object;
		else
			m_free_head = &object;
		m_free_tail = &object;
	}

	std::size_t made() const { return m_owned.size(); }

private:
	std::vector<std::unique_ptr<T> > m_owned;
	T *m_free_head = nullptr;
	T *m_free_tail = nullptr;
};


// An intrusive singly linked list over objects with their own m_next.
template <class T>
class simple_list
{
public:
	T *first() const { return m_head; }
	T *last() const { return m_tail; }
	int count() const { return m_count; }
	bool empty() const { return !m_head; }

	// links the object after prev, or at the head when prev is null
	void insert_after(T &object, T *prev)
	{
		T *&link = prev ? prev->m_next : m_head;
		object.m_next = link;
		link = &object;
		if (!object.m_next)
			m_tail = &object;
		++m_count;
	}

	// unlinks the object that follows prev (the head when prev is null)
	T &detach_after(T *prev)
	{
		T *&link = prev ? prev->m_next : m_head;
		T &object = *link;
		link = object.m_next;
		if (m_tail == &object)
			m_tail = prev;
		object.m_next = nullptr;
		--m_count;
		return object;
	}

private:
	T *m_head = nullptr;
	T *m_tail = nullptr;
	int m_count = 0;
};


class emu_timer
{
	friend class device_scheduler;
	friend class fixed_allocator<emu_timer>;

public:
	// a never-initialised timer: no machine, disabled, expiry never
	emu_timer() noexcept;
	emu_timer(const emu_timer &) = delete;
	emu_timer &operator=(const emu_timer &) = delete;

	running_machine &machine() const { return *m_machine; }
	emu_timer *next() const { return m_next; }
	bool enabled() const { return m_enabled; }
	int param() const { return m_param; }
	void *ptr() const { return m_ptr; }
	const attotime &start() const { return m_start; }
	const attotime &expire() const { return m_expire; }
	const attotime &period() const { return m_period; }
	device_t *device() const { return m_device; }
	device_timer_id id() const { return m_id; }
	bool temporary() const { return m_temporary; }
	// the callback's name, null when it has none
	const char *name() const { return m_callback.name(); }

	void set_param(int param) { m_param = param; }
	void set_ptr(void *ptr) { m_ptr = ptr; }

	// Arms the timer: a negative delay counts as none, a never delay never
	// fires; a period of zero or never makes it one-shot.
	void adjust(attotime start_delay, s32 param = 0, const attotime &period = attotime::never);
	// re-arms with the same parameter and period; the default parks the timer
	void reset(const attotime &duration = attotime::never) { adjust(duration, m_param, m_period); }
	// returns the previous state
	bool enable(bool enable = true);

	attotime elapsed() const;
	attotime remaining() const;

	// one line of the timer dump, through the machine's log
	void dump() const;

	static void device_timer_expired(emu_timer &timer, void *ptr, s32 param);

private:
	emu_timer &init(device_t &device, device_timer_id id, void *ptr, bool temporary);
	emu_timer &init(running_machine &machine, timer_expired_delegate callback, void *ptr, bool temporary,
			device_t *device = nullptr, device_timer_id id = 0);
	emu_timer &release();
	void register_save();
	void schedule_next_period();

	running_machine *m_machine;
	device_scheduler *m_scheduler;
	emu_timer *m_next;
	emu_timer *m_prev;
	timer_expired_delegate m_callback;
	s32 m_param;
	void *m_ptr;
	bool m_enabled;
	bool m_temporary;
	attotime m_period;
	attotime m_start;
	attotime m_expire;
	device_t *m_device;
	device_timer_id m_id;
	// one of the scheduler's insertion anchors
	bool m_anchor;
};


class device_scheduler
{
	friend class emu_timer;

public:
	explicit device_scheduler(running_machine &machine);
	device_scheduler(const device_scheduler &) = delete;
	device_scheduler &operator=(const device_scheduler &) = delete;
	~device_scheduler();

	running_machine &machine() const { return m_machine; }

	// Runs the executing devices up to the next timer expiry, in passes of
	// at most the quantum in force, then fires every timer due at the new
	// base time, earliest first, ties in arming order.
	void timeslice();

	// inside a timer callback the expiry of that timer; while a device
	// executes, its local time; else the base time
	attotime time() const;

	emu_timer *first_timer() const { return m_timer_list; }
	// the device whose execute_run is in progress, else null
	device_execute_interface *currently_executing() const { return m_executing_device; }
	// inside a device's run or a timer's callback: the pass and the timers
	// due go on after the caller returns
	bool within_timeslice() const { return m_executing_device || m_callback_timer; }
	// the executing devices: the running ones, then the suspended ones
	device_execute_interface *execute_list();

	// some device's pending suspension may differ from its current one
	void suspend_resume_changed() { m_suspend_changes_pending = true; }
	bool suspend_changes_pending() const { return m_suspend_changes_pending; }

	// ends the executing device's slice at its current point
	void abort_timeslice();
	// the executing device's remaining cycles count as run
	void eat_all_cycles();
	// ends the executing device's slice, and the time slice after the pass
	// in progress, so that the main loop acts on a request at once
	void end_timeslice_after_pass();

	// Triggers every executing device, now or after the delay.
	void trigger(int trigid, const attotime &after = attotime::zero);
	void timed_trigger(void *ptr, s32 param);

	// interleaves the devices at the quantum (under a second) for a while
	void boost_interleave(const attotime &timeslice_time, const attotime &boost_duration);
	void add_scheduling_quantum(const attotime &quantum, const attotime &duration);
	// the floor of every quantum: the second-shortest minimum quantum of the
	// executing devices, at most 10^18 - 1 attoseconds
	void compute_perfect_interleave();
	attoseconds_t quantum_minimum() const { return m_quantum_minimum; }

	// permanent timers, disabled until armed
	emu_timer *timer_alloc(device_t &device, device_timer_id id = 0, void *ptr = nullptr);
	emu_timer *timer_alloc(timer_expired_delegate callback, void *ptr = nullptr);

	// one-shot timers recycled once they have fired
	void timer_set(const attotime &duration, device_t &device, device_timer_id id = 0, int param = 0, void *ptr = nullptr);
	void timer_set(const attotime &duration, timer_expired_delegate callback, int param = 0, void *ptr = nullptr);
	void synchronize(timer_expired_delegate callback = timer_expired_delegate(), int param = 0, void *ptr = nullptr)
	{
		timer_set(attotime::zero, std::move(callback), param, ptr);
	}

	// false, with a log of the timers, while a one-shot timer is pending
	bool can_save() const;
	void dump_timers() const;

	// the save manager's hooks
	void presave();
	void postload();
	std::string check_local_times(const save_state_view &state) const;
	std::string check_timers(const save_state_view &state, const attotime &earliest) const;

private:
	struct quantum_slot
	{
		quantum_slot *m_next = nullptr;
		attoseconds_t m_actual = 0;
		attoseconds_t m_requested = 0;
		attotime m_expire;
	};
	friend class fixed_allocator<quantum_slot>;

	emu_timer &new_timer();
	void rebuild_execute_list();
	void apply_suspend_changes();
	void execute_timers();
	void run_devices(attotime &target, bool debugging);
	static void advance_local_time(device_execute_interface &exec, u32 cycles);
	void settle_executing_device();

	emu_timer &timer_list_insert(emu_timer &timer);
	emu_timer &timer_list_remove(emu_timer &timer);
	void rebuild_anchors();
	void clear_anchors();

	running_machine &m_machine;
	device_execute_interface *m_executing_device = nullptr;
	device_execute_interface *m_execute_list = nullptr;
	bool m_execute_list_built = false;
	attotime m_basetime;
	emu_timer *m_timer_list = nullptr;
	fixed_allocator<emu_timer> m_timer_allocator;
	emu_timer *m_callback_timer = nullptr;
	bool m_callback_timer_modified = false;
	attotime m_callback_timer_expire_time;
	bool m_suspend_changes_pending = true;
	bool m_end_after_pass = false;
	simple_list<quantum_slot> m_quantum_list;
	fixed_allocator<quantum_slot> m_quantum_allocator;
	attoseconds_t m_quantum_minimum = 1'000'000;

	// Every ANCHOR_SPACING-th armed timer, in list order, so that an insertion
	// walks on from the last anchor expiring no later than it instead of from
	// the head; an anchor that leaves the list leaves the array.
	static constexpr int ANCHOR_SPACING = 16;
	static constexpr int ANCHOR_CAPACITY = 256;
	std::array<emu_timer *, ANCHOR_CAPACITY> m_anchors{};
	int m_anchor_count = 0;
};

#endif // VEXO_EMU_SCHEDULE_H
