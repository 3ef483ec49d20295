// The execution interface: the mix-in of every device that runs code and
// consumes emulated time. It converts between clocks, cycles and time, keeps
// the counters of the slice in progress, queues input line changes until the
// next synchronisation point, and suspends, resumes and triggers the device.
#ifndef VEXO_EMU_DIEXEC_H
#define VEXO_EMU_DIEXEC_H

#include "attotime.h"
#include "devdelegate.h"
#include "device.h"
#include "profiler.h"

#include "coretypes.h"

#include <memory>
#include <utility>

class device_scheduler;
class screen_device;

// suspension reasons
constexpr u32 SUSPEND_REASON_HALT = 0x0001;      // HALT line asserted, or the debugger's hold
constexpr u32 SUSPEND_REASON_RESET = 0x0002;     // RESET line asserted; every device starts here
constexpr u32 SUSPEND_REASON_SPIN = 0x0004;
constexpr u32 SUSPEND_REASON_TRIGGER = 0x0008;   // waiting for m_trigger
constexpr u32 SUSPEND_REASON_DISABLE = 0x0010;   // configured as disabled
constexpr u32 SUSPEND_REASON_TIMESLICE = 0x0020; // for the rest of the slice only
constexpr u32 SUSPEND_REASON_CLOCK = 0x0040;     // the clock is 0
constexpr u32 SUSPEND_ANY_REASON = 0xffffffff;

// input line states
constexpr int LINE_CLEAR = 0;
constexpr int LINE_ASSERT = 1;
constexpr int LINE_HOLD = 2;   // asserted until the device acknowledges the interrupt

// special input lines; 0 to 63 are ordinary interrupt lines
constexpr int LINE_NMI = 64;
constexpr int LINE_RESET = 65;
constexpr int LINE_HALT = 66;
constexpr int INPUT_LINE_COUNT = 67;

// pending changes one input line can hold
constexpr int EVENT_QUEUE_SIZE = 32;

// as a vector: the line's stored vector
constexpr u32 VECTOR_STORED = 0xff000000;

// a device's interrupt trigger is the first plus its device index; time
// spins use the second plus a counter 0..255
constexpr int TRIGGER_INTERRUPT_BASE = -2000;
constexpr int TRIGGER_SPIN_BASE = -4000;


class device_execute_interface : public device_interface
{
	// the time slice reads and writes the counters, the suspension state and
	// the local time directly
	friend class device_scheduler;

public:
	using handler_delegate = emu::device_delegate<void (device_t &)>;
	using irq_acknowledge_delegate = emu::device_delegate<int (device_t &, int)>;

	// One input line: its current state and vector, and the changes waiting
	// for the next synchronisation point, oldest first.
	class device_input
	{
		friend class device_execute_interface;

	public:
		void start(device_execute_interface &owner, int line);
		void reset();

		// queues a change; the vector VECTOR_STORED takes the stored vector
		void set_state_synced(int state, u32 vector);
		// applies every queued change (a timer callback)
		void empty_event_queue(void *ptr, int param);
		// acknowledges the line: a held line clears; returns its vector
		int default_irq_callback();

	private:
		// a loaded queue is applied at the next synchronisation point
		void schedule_flush();
		void reschedule_flush();

		device_execute_interface *m_owner = nullptr;
		int m_line = 0;
		int m_stored_vector = 0;
		int m_curvector = 0;
		u8 m_curstate = LINE_CLEAR;
		s32 m_events[EVENT_QUEUE_SIZE] = { };
		int m_event_count = 0;
	};

	device_execute_interface(const machine_config &mconfig, device_t &device);
	~device_execute_interface() override;

	// configuration
	bool disabled() const { return m_disabled; }
	void set_disabled() { m_disabled = true; }

	void set_vblank_handler(const handler_delegate &handler, const char *screen_tag)
	{
		m_vblank_handler = handler;
		m_vblank_screen_tag = screen_tag;
	}

	template <typename Function>
	void set_vblank_handler(Function &&function, const char *name, const char *screen_tag)
	{
		m_vblank_handler.set(std::forward<Function>(function), name);
		m_vblank_screen_tag = screen_tag;
	}

	template <typename Function>
	void set_vblank_handler(const char *tag, Function &&function, const char *name, const char *screen_tag)
	{
		m_vblank_handler.set(tag, std::forward<Function>(function), name);
		m_vblank_screen_tag = screen_tag;
	}

	void set_periodic_handler(const handler_delegate &handler, const attotime &interval)
	{
		m_periodic_handler = handler;
		m_periodic_interval = interval;
	}

	template <typename Function>
	void set_periodic_handler(Function &&function, const char *name, const attotime &interval)
	{
		m_periodic_handler.set(std::forward<Function>(function), name);
		m_periodic_interval = interval;
	}

	template <typename Function>
	void set_periodic_handler(const char *tag, Function &&function, const char *name, const attotime &interval)
	{
		m_periodic_handler.set(tag, std::forward<Function>(function), name);
		m_periodic_interval = interval;
	}

	void set_irq_acknowledge(const irq_acknowledge_delegate &handler) { m_irq_acknowledge = handler; }

	template <typename Function>
	void set_irq_acknowledge(Function &&function, const char *name)
	{
		m_irq_acknowledge.set(std::forward<Function>(function), name);
	}

	template <typename Function>
	void set_irq_acknowledge(const char *tag, Function &&function, const char *name)
	{
		m_irq_acknowledge.set(tag, std::forward<Function>(function), name);
	}

	// Every executing device points this at its own cycle counter when it starts.
	void set_cycle_counter(int &counter) { m_icountptr = &counter; }

	// the acknowledge step a core takes when it takes the interrupt of a line
	int standard_irq_callback(int line);
	int standard_irq_callback_member(device_t &device, int line);

	// clock and time
	u64 total_cycles() const;
	// the running slice's cycles still to go; 0 while the device is not executing
	int cycles_remaining() const { return executing() ? *m_icountptr : 0; }
	attotime local_time() const;
	attoseconds_t minimum_quantum() const;
	u32 cycles_per_second() const { return m_cycle_rate; }
	attoseconds_t attoseconds_per_cycle() const { return m_cycle_period; }
	s32 cycle_divisor() const { return m_cycle_divisor; }
	u8 cycle_shift() const { return m_cycle_shift; }

	// input lines 0..66, applied at the next synchronisation point
	void set_line_state(int line, int state) { input(line).set_state_synced(state, VECTOR_STORED); }
	void set_line_state_and_vector(int line, int state, u32 vector) { input(line).set_state_synced(state, vector); }
	void set_line_vector(int line, int vector) { input(line).m_stored_vector = vector; }
	int line_state(int line) const { return m_inputs ? m_inputs->m_line[line].m_curstate : LINE_CLEAR; }
	void pulse_input_line(int line, const attotime &duration);

	// suspension and triggers
	void suspend(u32 reasons, bool eatcycles);
	void resume(u32 reasons);
	bool suspended(u32 reasons = SUSPEND_ANY_REASON) const { return (m_nextsuspend & reasons) != 0; }
	bool executing() const;
	void abort_timeslice();
	void suspend_until_trigger(int trigger, bool eatcycles);
	void spin_until_time(const attotime &duration);
	void trigger(int trigger);

	// timer and screen callbacks
	void timed_trigger_callback(void *ptr, int param);
	void irq_pulse_clear(void *ptr, int param);
	void trigger_periodic_interrupt(void *ptr, int param);
	void on_vblank(screen_device &screen, bool vblank_state);

protected:
	// conversions and queries a core overrides
	virtual u64 execute_clocks_to_cycles(u64 clocks) const;
	virtual u64 execute_cycles_to_clocks(u64 cycles) const;
	virtual u32 execute_min_cycles() const;
	virtual u32 execute_max_cycles() const;
	virtual u32 execute_input_lines() const;
	virtual u32 execute_default_irq_vector(int line) const;
	virtual bool execute_input_edge_triggered(int line) const;

	// runs until the device's cycle counter is exhausted
	virtual void execute_run() = 0;
	virtual void execute_burn(s32 cycles);
	// receives LINE_ASSERT or LINE_CLEAR
	virtual void execute_set_input(int line, int state);

	void interface_validity_check(validity_checker &valid) const override;
	void interface_pre_start() override;
	void interface_post_start() override;
	void interface_pre_reset() override;
	void interface_post_reset() override;
	void interface_post_load() override;
	void interface_clock_changed() override;

private:
	// The input lines live outside the device, made on first use (at the
	// latest when the device starts), so that building a configuration
	// neither clears nor holds them.
	struct input_lines
	{
		device_input m_line[INPUT_LINE_COUNT];
	};

	device_input &input(int line)
	{
		if (!m_inputs) [[unlikely]]
			make_inputs();
		return m_inputs->m_line[line];
	}
	void make_inputs();

	void suspend_resume_changed();
	u32 cycle_rate_of(u32 clock) const;
	int device_index() const;
	int executed_cycles() const { return m_slice_cycles - *m_icountptr; }
	// The local time that many cycles on, as the scheduler advances it: the
	// time a device reports inside its slice is then the one a state saved
	// there holds, and a load gives back.
	attotime local_time_after(u32 cycles) const
	{
		if (cycles < m_cycle_rate)
			return m_localtime + attotime(0, m_cycle_period * cycles);
		return m_localtime + attotime(seconds_t(cycles / m_cycle_rate), m_cycle_period * (cycles % m_cycle_rate));
	}

	// shared by every device, so that concurrent spins never share an id
	static int s_timetrig;

	device_scheduler *m_scheduler;
	bool m_disabled;
	handler_delegate m_vblank_handler;
	const char *m_vblank_screen_tag;
	handler_delegate m_periodic_handler;
	attotime m_periodic_interval;
	device_execute_interface *m_exec_next;
	irq_acknowledge_delegate m_irq_acknowledge;
	std::unique_ptr<input_lines> m_inputs;
	emu_timer *m_periodic_timer;
	profile_type m_profiler_slot;
	int *m_icountptr;
	int m_slice_cycles;
	int m_stolen_cycles;
	u32 m_suspend;
	u32 m_nextsuspend;
	u8 m_eatcycles;
	u8 m_nexteatcycles;
	s32 m_trigger;
	s32 m_interrupt_trigger;
	u64 m_totalcycles;
	attotime m_localtime;
	s32 m_cycle_divisor;
	u8 m_cycle_shift;
	u32 m_cycle_rate;
	attoseconds_t m_cycle_period;
};

#endif // VEXO_EMU_DIEXEC_H
