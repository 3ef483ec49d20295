// The execution interface: clocks and cycles, queued input lines, interrupt
// acknowledgement, suspension and triggers.
#include "diexec.h"

#include "debug/debugcpu.h"
#include "emucore.h"
#include "machine/machine.h"
#include "machine/schedule.h"
#include "mconfig.h"
#include "video/screen.h"

#include "osdcore.h"

namespace {

// HALT | RESET | DISABLE | CLOCK: while any is pending, interrupt sources stay quiet
constexpr u32 SUSPEND_BLOCKS_INTERRUPTS = SUSPEND_REASON_HALT | SUSPEND_REASON_RESET | SUSPEND_REASON_DISABLE | SUSPEND_REASON_CLOCK;

// the minimum quantum of a device that never runs
constexpr attoseconds_t NO_QUANTUM = ATTOSECONDS_PER_SECOND - 1;

} // anonymous namespace

// Shared by every executing device, not kept per object, so the trigger numbers handed out by
// spin_until_time differ between devices that spin at the same time. It runs from 0 to 255 and
// then starts again.
int device_execute_interface::s_timetrig = 0;


//**************************************************************************
//  CONSTRUCTION
//**************************************************************************

device_execute_interface::device_execute_interface(const machine_config &mconfig, device_t &device)
	: device_interface(device, "execute")
	, m_scheduler(nullptr)
	, m_disabled(false)
	, m_vblank_handler(device)
	, m_vblank_screen_tag(nullptr)
	, m_periodic_handler(device)
	, m_periodic_interval(attotime::zero)
	, m_exec_next(nullptr)
	, m_irq_acknowledge(device)
	, m_periodic_timer(nullptr)
	, m_profiler_slot(PROFILER_IDLE)
	, m_icountptr(nullptr)
	, m_slice_cycles(0)
	, m_stolen_cycles(0)
	, m_suspend(0)
	, m_nextsuspend(0)
	, m_eatcycles(0)
	, m_nexteatcycles(0)
	, m_trigger(0)
	, m_interrupt_trigger(0)
	, m_totalcycles(0)
	, m_localtime(attotime::zero)
	, m_cycle_divisor(0)
	, m_cycle_shift(0)
	, m_cycle_rate(0)
	, m_cycle_period(0)
{
	(void)mconfig;
	device.m_interfaces.m_execute = this;
}

device_execute_interface::~device_execute_interface() = default;


//**************************************************************************
//  DEFAULT BEHAVIOUR OF THE CORE'S OPERATIONS
//**************************************************************************

u64 device_execute_interface::execute_clocks_to_cycles(u64 clocks) const { return clocks; }
// By default one clock is one cycle. A core that divides its clock overrides the conversion, and
// the rate, the period and the minimum quantum below all follow from it.
u64 device_execute_interface::execute_cycles_to_clocks(u64 cycles) const { return cycles; }
u32 device_execute_interface::execute_min_cycles() const { return 1; }
u32 device_execute_interface::execute_max_cycles() const { return 1; }
u32 device_execute_interface::execute_input_lines() const { return 0; }
u32 device_execute_interface::execute_default_irq_vector(int line) const { (void)line; return 0; }
bool device_execute_interface::execute_input_edge_triggered(int line) const { (void)line; return false; }
void device_execute_interface::execute_burn(s32 cycles) { (void)cycles; }
void device_execute_interface::execute_set_input(int line, int state) { (void)line; (void)state; }


//**************************************************************************
//  CLOCK AND TIME
//**************************************************************************

u64 device_execute_interface::total_cycles() const
{
	if (!executing())
		return m_totalcycles;
	// The executed count is signed and can be negative. Widening it through s64 first makes the
	// unsigned addition subtract correctly: a total of 1000 with -3 executed gives 997.
	return m_totalcycles + u64(s64(executed_cycles()));
}

attotime device_execute_interface::local_time() const
{
	if (!executing())
		return m_localtime;
	int const executed = executed_cycles();
	// A zero or negative count must stop here, because the cast to u32 below would turn a negative
	// one into a huge number of cycles.
	if (executed <= 0)
		return m_localtime;
	return local_time_after(u32(executed));
}

attoseconds_t device_execute_interface::minimum_quantum() const
{
	u32 const clock = device().clock();
	if (!cycle_rate_of(clock))
		return NO_QUANTUM;

	// The period is still 0 until interface_clock_changed has seen a usable clock, so it is then
	// worked out from the clock directly. The check above has already ruled out a rate of 0, which
	// keeps the division valid.
	attoseconds_t base = m_cycle_period;
	if (!base)
		base = attoseconds_t(u64(ATTOSECONDS_PER_SECOND) / execute_clocks_to_cycles(clock));
	return base * execute_min_cycles();
}

// A clock too slow to give one cycle per second would make the period a
// division by zero: it counts as no clock at all.
u32 device_execute_interface::cycle_rate_of(u32 clock) const
{
	return clock ? u32(execute_clocks_to_cycles(clock)) : 0;
}

void device_execute_interface::interface_clock_changed()
{
	// Derives everything the time slice needs from the clock. With no usable rate the device is
	// suspended and the previous rate, period and divisor stay as they were, so nothing divides by
	// zero.
	u32 const rate = cycle_rate_of(device().clock());
	if (!rate)
	{
		suspend(SUSPEND_REASON_CLOCK, true);
		return;
	}
	if (suspended(SUSPEND_REASON_CLOCK))
		resume(SUSPEND_REASON_CLOCK);

	m_cycle_rate = rate;
	m_cycle_period = ATTOSECONDS_PER_SECOND / rate;

	// the divisor must fit 31 bits, so that the slice divides by a 32-bit value
	u64 divisor = u64(m_cycle_period);
	// Halves the divisor until it fits and counts the halvings. At 1,000,000 cycles per second the
	// period is 10^12 attoseconds, which nine halvings bring to 1,953,125,000, below 2^31, so the
	// shift is 9. Whoever divides by m_cycle_divisor must apply m_cycle_shift as well.
	u8 shift = 0;
	while (divisor >= (u64(1) << 31))
	{
		divisor >>= 1;
		++shift;
	}
	m_cycle_divisor = s32(divisor);
	m_cycle_shift = shift;

	// The clock can be set before interface_pre_start has fetched the scheduler, and then there is
	// no interleave to recompute yet.
	if (m_scheduler)
		m_scheduler->compute_perfect_interleave();
}


//**************************************************************************
//  LIFE CYCLE
//**************************************************************************

int device_execute_interface::device_index() const
{
	// Position of this device in a walk of the whole device tree, or -1 if the walk does not meet
	// it. It is unique per device but depends on the machine's configuration.
	int index = 0;
	for (device_t &walked : device_iterator(device().machine().root_device()))
	{
		if (&walked == &device())
			return index;
		++index;
	}
	return -1;
}

void device_execute_interface::interface_validity_check(validity_checker &valid) const
{
	(void)valid;

	if (!m_vblank_handler.isnull())
	{
		screen_device *const screen = device_type_iterator<screen_device>(device().mconfig().root_device()).first();
		if (!screen)
			osd_printf_error("VBLANK interrupt specified, but the driver is screenless\n");
		else if (m_vblank_screen_tag && *m_vblank_screen_tag && !device().siblingdevice(m_vblank_screen_tag))
			osd_printf_error("VBLANK interrupt references a nonexistent screen tag '%s'\n", m_vblank_screen_tag);
	}

	// Handler and period belong together: either both are set or neither is.
	if (!m_periodic_handler.isnull() && m_periodic_interval.is_zero())
		osd_printf_error("Timed interrupt handler specified with 0 period\n");
	else if (m_periodic_handler.isnull() && !m_periodic_interval.is_zero())
		osd_printf_error("No timer interrupt handler specified, but has a non-0 period given\n");
}

void device_execute_interface::interface_pre_start()
{
	// Must come first, since the timer allocation below uses it. While it is null, executing()
	// returns false and abort_timeslice() does nothing.
	m_scheduler = &device().machine().scheduler();

	m_vblank_handler.resolve();
	m_periodic_handler.resolve();
	m_irq_acknowledge.resolve();

	// The index gives each device its own profiler slot and its own interrupt trigger number, so
	// an interrupt on one device does not release another. The device starts out suspended for
	// reset.
	int const index = device_index();
	m_suspend = SUSPEND_REASON_RESET;
	m_profiler_slot = profile_type(PROFILER_DEVICE_FIRST + index);
	m_interrupt_trigger = TRIGGER_INTERRUPT_BASE + index;

	// The timer is only allocated here. It is armed in interface_post_reset, so it does not run
	// before the first reset.
	if (!m_periodic_interval.is_zero())
	{
		m_periodic_timer = m_scheduler->timer_alloc(timer_expired_delegate(&device_execute_interface::trigger_periodic_interrupt,
				"device_execute_interface::trigger_periodic_interrupt", this));
	}
}

void device_execute_interface::interface_post_start()
{
	// The core has to register its cycle counter while it starts, because abort_timeslice later
	// writes through this pointer to end a slice.
	if (!m_icountptr)
		throw emu_fatalerror("m_icountptr never initialized!");

	device_t &owner = device();
	owner.save_item(m_suspend, "m_suspend");
	owner.save_item(m_nextsuspend, "m_nextsuspend");
	owner.save_item(m_eatcycles, "m_eatcycles");
	owner.save_item(m_nexteatcycles, "m_nexteatcycles");
	owner.save_item(m_trigger, "m_trigger");
	owner.save_item(m_totalcycles, "m_totalcycles");
	owner.save_item(m_localtime, "m_localtime");
	if (!m_inputs)
		make_inputs();
	// A reference to the whole array, so that each save_item call below can store one member
	// across all the lines.
	device_input (&lines)[INPUT_LINE_COUNT] = m_inputs->m_line;
	owner.save_item(lines, &device_input::m_stored_vector, "m_input.m_stored_vector");
	owner.save_item(lines, &device_input::m_curvector, "m_input.m_curvector");
	owner.save_item(lines, &device_input::m_curstate, "m_input.m_curstate");
	// the changes still waiting for their synchronisation point
	owner.save_item(lines, &device_input::m_event_count, "m_input.m_event_count").range(0, EVENT_QUEUE_SIZE);
	owner.save_item(lines, &device_input::m_events, "m_input.m_events");

	for (int line = 0; line < INPUT_LINE_COUNT; ++line)
		lines[line].start(*this, line);
}

// Every line starts clear with no vector and nothing queued.
void device_execute_interface::make_inputs()
{
	m_inputs = std::make_unique<input_lines>();
}

// A load drops the scheduler's pending one-shot timers, and with them the
// flush of any queue the state holds: each such line gets its flush again.
void device_execute_interface::interface_post_load()
{
	for (device_input &line : m_inputs->m_line)
		line.reschedule_flush();
}

void device_execute_interface::interface_pre_reset()
{
	m_totalcycles = 0;
	// With neither branch taken, the device has no usable clock and its suspension stays in place.
	// Otherwise a reset lifts all pending reasons at once, including a halt or a wait for a
	// trigger.
	if (m_disabled)
		suspend(SUSPEND_REASON_DISABLE, true);
	else if (cycle_rate_of(device().clock()))
		resume(SUSPEND_ANY_REASON);
}

void device_execute_interface::interface_post_reset()
{
	// Puts back the default vectors only. The current state of a line and its queued changes
	// survive a reset.
	for (device_input &line : m_inputs->m_line)
		line.reset();

	// the screen ignores a callback it already holds, so resets add no copies
	if (m_vblank_screen_tag)
	{
		screen_device *const screen = device().siblingdevice<screen_device>(m_vblank_screen_tag);
		if (screen)
			screen->register_vblank_callback(screen_device::vblank_state_delegate(&device_execute_interface::on_vblank, this));
	}

	// Arms the timer to expire one full interval from now and every interval after that, so each
	// reset restarts the phase of the periodic interrupt.
	if (m_periodic_timer)
		m_periodic_timer->adjust(m_periodic_interval, 0, m_periodic_interval);
}


//**************************************************************************
//  INTERRUPTS
//**************************************************************************

int device_execute_interface::standard_irq_callback(int line)
{
	// Runs even when a configured callback replaces the vector, because it also releases a line
	// held with LINE_HOLD. Skipping it would leave such a line asserted after the acknowledge.
	int vector = input(line).default_irq_callback();
	if (!m_irq_acknowledge.isnull())
		vector = m_irq_acknowledge(device(), line);
	if ((device().machine().debug_flags & DEBUG_FLAG_ENABLED) && device().debug())
		device().debug()->interrupt_hook(line);
	return vector;
}

int device_execute_interface::standard_irq_callback_member(device_t &device, int line)
{
	device_execute_interface *const exec = device.interfaces().execute();
	if (!exec)
		report_bad_device_cast(&device, typeid(device_t), typeid(device_execute_interface));
	return exec->standard_irq_callback(line);
}

void device_execute_interface::pulse_input_line(int line, const attotime &duration)
{
	if (duration.is_zero())
	{
		// Both changes of a zero-width pulse happen at the same moment, which a level-sensitive
		// input could not notice. Only the reset line and edge-triggered lines may use one.
		if ((line != LINE_RESET) && !execute_input_edge_triggered(line))
			throw emu_fatalerror("device '%s': zero-width pulse is not allowed for input line %d\n", device().tag(), line);
		set_line_state(line, LINE_ASSERT);
		set_line_state(line, LINE_CLEAR);
		return;
	}

	set_line_state(line, LINE_ASSERT);
	// The pulse is measured from the device's local time, while the timer counts from the
	// scheduler's. With local time at 105 us, the scheduler at 100 us and a 10 us pulse, the delay
	// is 15 us. A target of never is passed on unchanged, without the subtraction.
	attotime const target = local_time() + duration;
	m_scheduler->timer_set(target.is_never() ? attotime::never : (target - m_scheduler->time()),
			timer_expired_delegate(&device_execute_interface::irq_pulse_clear, "device_execute_interface::irq_pulse_clear", this), line);
}

void device_execute_interface::irq_pulse_clear(void *ptr, int param)
{
	(void)ptr;
	set_line_state(param, LINE_CLEAR);
}

void device_execute_interface::trigger_periodic_interrupt(void *ptr, int param)
{
	(void)ptr;
	(void)param;
	// Tests the pending reasons, so a suspension requested a moment ago already silences the
	// handler. Waiting for a trigger is not among the blocking reasons: a spinning device still
	// gets its interrupts, which may be what wakes it.
	if (!(m_nextsuspend & SUSPEND_BLOCKS_INTERRUPTS) && !m_periodic_handler.isnull())
		m_periodic_handler(device());
}

void device_execute_interface::on_vblank(screen_device &screen, bool vblank_state)
{
	(void)screen;
	// The screen reports both edges of the blanking period, and the interrupt belongs to its
	// start.
	if (!vblank_state)
		return;
	if (!(m_nextsuspend & SUSPEND_BLOCKS_INTERRUPTS) && !m_vblank_handler.isnull())
		m_vblank_handler(device());
}


//**************************************************************************
//  SUSPENSION AND TRIGGERS
//**************************************************************************

void device_execute_interface::suspend_resume_changed()
{
	if (m_scheduler)
		m_scheduler->suspend_resume_changed();
	abort_timeslice();
}

bool device_execute_interface::executing() const
{
	return m_scheduler && (m_scheduler->currently_executing() == this);
}

void device_execute_interface::suspend(u32 reasons, bool eatcycles)
{
	// Reasons are bits that add up, and only the pending mask changes here, not m_suspend. The
	// eatcycles choice is not kept per reason: the latest call decides.
	m_nextsuspend |= reasons;
	m_nexteatcycles = eatcycles;
	suspend_resume_changed();
}

void device_execute_interface::resume(u32 reasons)
{
	// Clears just the given bits. With HALT and RESET both pending, resuming RESET leaves the
	// device halted.
	m_nextsuspend &= ~reasons;
	suspend_resume_changed();
}

void device_execute_interface::abort_timeslice()
{
	if (!executing() || !m_icountptr)
		return;
	// Takes the unused cycles off both the slice and the counter, so the number already executed
	// does not change. With a slice of 100 and 40 left, the slice becomes 60 and the counter 0:
	// still 60 executed, and 40 are noted as stolen.
	int const delta = *m_icountptr;
	m_stolen_cycles += delta;
	m_slice_cycles -= delta;
	*m_icountptr -= delta;
}

void device_execute_interface::suspend_until_trigger(int trigger, bool eatcycles)
{
	m_nextsuspend |= SUSPEND_REASON_TRIGGER;
	m_nexteatcycles = eatcycles;
	if (m_scheduler)
		m_scheduler->suspend_resume_changed();
	abort_timeslice();
	// One trigger number is remembered at a time, so a later wait replaces an earlier one.
	m_trigger = trigger;
}

void device_execute_interface::spin_until_time(const attotime &duration)
{
	int const id = TRIGGER_SPIN_BASE + s_timetrig;
	suspend_until_trigger(id, true);
	// The number travels as the timer's parameter and comes back through timed_trigger_callback,
	// where trigger() compares it with m_trigger. If the device is by then waiting for another
	// number, the expiry does not resume it.
	m_scheduler->timer_set(duration,
			timer_expired_delegate(&device_execute_interface::timed_trigger_callback, "device_execute_interface::timed_trigger_callback", this),
			id, this);
	s_timetrig = (s_timetrig + 1) % 256;
}

void device_execute_interface::trigger(int trigger)
{
	// Ends the slice if this device is running, whether or not the number matches.
	abort_timeslice();
	if ((m_nextsuspend & SUSPEND_REASON_TRIGGER) && (m_trigger == trigger))
	{
		resume(SUSPEND_REASON_TRIGGER);
		m_trigger = 0;
	}
}

void device_execute_interface::timed_trigger_callback(void *ptr, int param)
{
	(void)ptr;
	trigger(param);
}


//**************************************************************************
//  INPUT LINES
//**************************************************************************

void device_execute_interface::device_input::start(device_execute_interface &owner, int line)
{
	// Owner and line number must be set before reset(), which asks the owner for this line's
	// default vector.
	m_owner = &owner;
	m_line = line;
	reset();
}

void device_execute_interface::device_input::reset()
{
	m_curvector = m_stored_vector = int(m_owner->execute_default_irq_vector(m_line));
}

void device_execute_interface::device_input::set_state_synced(int state, u32 vector)
{
	int index = m_event_count;
	if (index >= EVENT_QUEUE_SIZE)
	{
		// the queue is full: apply it now, ahead of its synchronisation point
		empty_event_queue(nullptr, 0);
		// Emptying the queue set the count back to 0, so the new change takes slot 0 and gets a
		// flush of its own below.
		index = m_event_count;
		m_event_count = index + 1;
		m_owner->device().logerror("Exceeded pending input line event queue on device '%s'!\n", m_owner->device().tag());
	}
	else
	{
		m_event_count = index + 1;
	}

	if (vector == VECTOR_STORED)
		vector = u32(m_stored_vector);
	// Packs state and vector into one saved word: the state in the low 8 bits, the vector above
	// it. Vector 0x20 with state 1 becomes 0x2001. Only the low 24 bits of a vector fit.
	m_events[index] = s32((vector << 8) | (u32(state) & 0xff));

	// The first entry schedules the flush and later ones share it. This relies on a non-empty
	// queue having a flush pending, which is why a state load must schedule it again.
	if (!index)
		schedule_flush();
}

void device_execute_interface::device_input::schedule_flush()
{
	// A delay of zero still goes through the scheduler, so the change is applied from the timer
	// callback and not inside the caller.
	m_owner->m_scheduler->timer_set(attotime::zero,
			timer_expired_delegate(&device_input::empty_event_queue, "device_execute_interface::device_input::empty_event_queue", this),
			0, this);
}

void device_execute_interface::device_input::reschedule_flush()
{
	if (m_event_count)
		schedule_flush();
}

void device_execute_interface::device_input::empty_event_queue(void *ptr, int param)
{
	(void)ptr;
	(void)param;
	device_execute_interface &owner = *m_owner;

	// changes queued while applying are applied in the same pass
	for (int i = 0; i < m_event_count; ++i)
	{
		s32 const event = m_events[i];
		m_curstate = u8(event & 0xff);
		m_curvector = event >> 8;

		if (m_line == LINE_RESET)
		{
			// Asserting holds the device in reset; any other state releases it. The actual reset
			// happens on release, before the device resumes, and a release without a reset
			// suspension does nothing.
			if (m_curstate == LINE_ASSERT)
			{
				owner.suspend(SUSPEND_REASON_RESET, true);
			}
			else if (owner.suspended(SUSPEND_REASON_RESET))
			{
				owner.device().reset();
				owner.resume(SUSPEND_REASON_RESET);
			}
		}
		else if (m_line == LINE_HALT)
		{
			if (m_curstate == LINE_ASSERT)
				owner.suspend(SUSPEND_REASON_HALT, true);
			else if (m_curstate == LINE_CLEAR)
				owner.resume(SUSPEND_REASON_HALT);
		}
		else
		{
			switch (m_curstate)
			{
			// The core sees a held line as plainly asserted. The difference lives on in
			// m_curstate, which default_irq_callback checks at the acknowledge.
			case LINE_ASSERT:
			case LINE_HOLD:
				owner.execute_set_input(m_line, LINE_ASSERT);
				break;
			case LINE_CLEAR:
				owner.execute_set_input(m_line, LINE_CLEAR);
				break;
			default:
				owner.device().logerror("empty_event_queue device '%s', line %d, unknown state %d\n", owner.device().tag(), m_line, m_curstate);
				break;
			}

			// releases a device spinning until an interrupt
			if (m_curstate != LINE_CLEAR)
				owner.trigger(owner.m_interrupt_trigger);
		}
	}
	// Cleared only after the loop: a change queued meanwhile then finds a non-zero count, is
	// appended for this pass and schedules no extra flush.
	m_event_count = 0;
}

int device_execute_interface::device_input::default_irq_callback()
{
	int const vector = m_curvector;
	// A held line drops at its first acknowledge. The core is told directly, without the queue,
	// and the state becomes clear so that a second acknowledge does not release it again.
	if (m_curstate == LINE_HOLD)
	{
		m_owner->execute_set_input(m_line, LINE_CLEAR);
		m_curstate = LINE_CLEAR;
	}
	return vector;
}
