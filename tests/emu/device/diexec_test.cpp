// The execution interface on a toy CPU: clocks and cycles, queued input
// lines, suspension, triggers, interrupt sources, start and validity.
#include "emu_test_support.h"
#include "toy_cpu.h"

#include "device/diexec.h"
#include "video/screen.h"

#include "fatal_error_capture.h"
#include "test_command.h"
#include "test_source.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using emu_test::mini_machine;
using emu_test::saved_item;
using emu_test::saved_items;
using emu_test::toy_cpu_device;
using emu_test::TOY_CPU;
using input_change = toy_cpu_device::input_change;
using vexo_test::fatal_text;

namespace {

// One attosecond short of a second. The tests expect it from a device without a usable clock, and
// from the scheduler when just one device executes.
constexpr attoseconds_t NO_QUANTUM = ATTOSECONDS_PER_SECOND - 1;

toy_cpu_device &add_cpu(machine_config &config, const char *tag, u32 clock)
{
	return static_cast<toy_cpu_device &>(config.device_add(tag, TOY_CPU, clock));
}

// a started and reset machine with one toy CPU at ":cpu"
class ExecTest : public ::testing::Test
{
protected:
	using configure_cpu = std::function<void (machine_config &, toy_cpu_device &)>;

	// Makes a new machine but does not start it, so a test can check what start() does. The extra
	// callback runs after the CPU is added and may add more devices. A second call destroys the
	// earlier machine, and references taken from it are then dead.
	void build(u32 clock = 1'000'000, configure_cpu extra = nullptr, bool debugger = false)
	{
		m = std::make_unique<mini_machine>([clock, extra] (machine_config &config, device_t &)
		{
			toy_cpu_device &cpu = add_cpu(config, "cpu", clock);
			if (extra)
				extra(config, cpu);
		});
		if (debugger)
			m->enable_debugger();
		m->machine();
	}

	void start_and_reset()
	{
		// Logging is turned on before the start, so m->log() also covers messages from the start
		// and the reset.
		m->enable_logging();
		m->start();
		m->reset();
	}

	// Looked up on every call and never kept, so it stays right after build() replaces the
	// machine. Tests with several CPUs fill m themselves and use their own references.
	toy_cpu_device &cpu() { return m->device<toy_cpu_device>("cpu"); }
	device_scheduler &scheduler() { return m->machine().scheduler(); }

	// a synchronisation point: the timers due now fire
	void sync() { m->advance(attotime::zero); }

	// Collects the matching timers in the scheduler's list order. A timer without a name counts as
	// having an empty one. The result is a snapshot, so tests call this again after timers change.
	std::vector<const emu_timer *> timers_named(const char *name)
	{
		std::vector<const emu_timer *> result;
		for (const emu_timer *timer = scheduler().first_timer(); timer; timer = timer->next())
		{
			if (std::string(timer->name() ? timer->name() : "") == name)
				result.push_back(timer);
		}
		return result;
	}

	std::unique_ptr<mini_machine> m;
};

} // anonymous namespace


//**************************************************************************
//  CLOCKS AND CYCLES
//**************************************************************************

TEST_F(ExecTest, ClockRatesOfTheKnownClocks)
{
	struct row { u32 clock; attoseconds_t period; u8 shift; s32 divisor; };
	// The period is 10^18 divided by the clock, and the divisor is the period shifted right until
	// it fits in 31 bits. At 1 MHz, 10^12 >> 8 is still too large, while 10^12 >> 9 gives
	// 1,953,125,000.
	const row rows[] = {
		{ 1, 1'000'000'000'000'000'000, 29, 1'862'645'149 },
		{ 1'000'000, 1'000'000'000'000, 9, 1'953'125'000 },
		{ 33'868'800, 29'525'699'168, 4, 1'845'356'198 },
		{ 100'000'000, 10'000'000'000, 3, 1'250'000'000 },
	};
	// A clock that is in none of the rows, so that the first row is a real change as well.
	build(7);
	start_and_reset();
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.clock);
		cpu().set_clock(r.clock);
		EXPECT_EQ(r.clock, cpu().cycles_per_second());
		EXPECT_EQ(r.period, cpu().attoseconds_per_cycle());
		EXPECT_EQ(r.shift, cpu().cycle_shift());
		EXPECT_EQ(r.divisor, cpu().cycle_divisor());
	}
}

// Rates and the cycles and local time successive spans give, against what
// Python works out from the clock, the divider and the spans alone (the
// rules, the one-second rule among them, are stated in the script).
TEST_F(ExecTest, ClockTableMatchesPython)
{
	const std::string command = "python3 " + vexo_test::quote(vexo_test::source_file("device/diexec_reference.py"));
	const vexo_test::command_result reference = vexo_test::run(command);
	// If Python or the script fails, the test stops here and does not go on to compare nothing.
	ASSERT_TRUE(reference.ok()) << command;

	std::istringstream lines(reference.output);
	std::string kind;
	int clocks = 0;
	int spans = 0;
	toy_cpu_device *toy = nullptr;
	while (lines >> kind)
	{
		// A "C" line gives a clock and its expected rates and starts a new machine. The "S" lines
		// after it advance that same machine, so their order in the output matters.
		if (kind == "C")
		{
			u64 clock, divider, rate, shift;
			s64 period, divisor;
			// A malformed row ends the test, as the values left in these variables would mean
			// nothing.
			ASSERT_TRUE(lines >> clock >> divider >> rate >> period >> shift >> divisor);
			build(u32(clock), [divider] (machine_config &, toy_cpu_device &cpu)
			{
				cpu.clock_divider = divider;
				cpu.step_cycles = std::numeric_limits<int>::max();
			});
			start_and_reset();
			// one span, one pass: no other timer splits it
			emu_test::disarm_timers(m->machine());
			// The machine has just been replaced, so the pointer from the previous clock is no
			// longer valid.
			toy = &cpu();
			SCOPED_TRACE(clock);
			EXPECT_EQ(rate, toy->cycles_per_second());
			EXPECT_EQ(period, toy->attoseconds_per_cycle());
			EXPECT_EQ(shift, toy->cycle_shift());
			EXPECT_EQ(divisor, toy->cycle_divisor());
			++clocks;
		}
		else
		{
			ASSERT_EQ("S", kind);
			// A span needs a CPU to run on, so a "C" line must have come first.
			ASSERT_NE(nullptr, toy);
			s64 span, local_attos;
			u64 cycles, total;
			s32 local_seconds;
			ASSERT_TRUE(lines >> span >> cycles >> local_seconds >> local_attos >> total);
			SCOPED_TRACE(testing::Message() << "clock " << toy->clock() << " span " << span);
			// The cycles are compared for this span alone, while local time and the total add up
			// over all spans since the machine was built, so an error in one span also shows in
			// later ones.
			u64 const before = toy->cycles_run;
			m->advance(attotime(0, span));
			EXPECT_EQ(cycles, toy->cycles_run - before);
			EXPECT_EQ(attotime(local_seconds, local_attos), toy->local_time());
			EXPECT_EQ(total, toy->total_cycles());
			++spans;
		}
	}
	// Guards against output that is cut short or empty, which would otherwise pass without a
	// single comparison.
	EXPECT_EQ(40, clocks);
	EXPECT_EQ(440, spans);
}

TEST_F(ExecTest, ZeroClockSuspendsAndANewClockResumes)
{
	build(2'000'000);
	start_and_reset();
	m->advance(attotime::from_msec(1));
	// 2 MHz for 1 ms is 2000 cycles.
	EXPECT_EQ(2000U, cpu().cycles_run);

	cpu().set_clock(0);
	EXPECT_TRUE(cpu().suspended(SUSPEND_REASON_CLOCK));
	EXPECT_EQ(NO_QUANTUM, cpu().minimum_quantum());
	// the rates keep their previous values
	EXPECT_EQ(2'000'000U, cpu().cycles_per_second());
	// A stopped clock must keep the core from being entered at all, so the number of runs is
	// compared as well as the suspend flag.
	int const runs = cpu().runs;
	m->advance(attotime::from_msec(1));
	EXPECT_EQ(runs, cpu().runs);
	// a device whose clock stopped still keeps pace
	EXPECT_EQ(attotime::from_msec(2), cpu().local_time());

	cpu().set_clock(4'000'000);
	EXPECT_FALSE(cpu().suspended(SUSPEND_REASON_CLOCK));
	EXPECT_EQ(4'000'000U, cpu().cycles_per_second());
	EXPECT_EQ(250'000'000'000, cpu().attoseconds_per_cycle());
	// Counted from here: 4 MHz for 1 ms must give 4000 cycles, with nothing made up for the time
	// spent stopped.
	u64 const before = cpu().cycles_run;
	m->advance(attotime::from_msec(1));
	EXPECT_EQ(4000U, cpu().cycles_run - before);
}

// a clock that gives no cycle at all is taken as no clock, not divided by
TEST_F(ExecTest, ClockGivingNoCyclesCountsAsNoClock)
{
	// The integer division 5 / 8 gives a rate of 0. The later clock of 16 gives 16 / 8 = 2 cycles
	// per second and ends the suspension.
	build(5, [] (machine_config &, toy_cpu_device &cpu) { cpu.clock_divider = 8; });
	start_and_reset();
	EXPECT_TRUE(cpu().suspended(SUSPEND_REASON_CLOCK));
	EXPECT_EQ(NO_QUANTUM, cpu().minimum_quantum());
	// No valid rate was ever set here, so there is no earlier period to keep.
	EXPECT_EQ(0, cpu().attoseconds_per_cycle());
	m->advance(attotime::from_seconds(2));
	EXPECT_EQ(0, cpu().runs);

	cpu().set_clock(16);
	EXPECT_FALSE(cpu().suspended(SUSPEND_REASON_CLOCK));
	EXPECT_EQ(2U, cpu().cycles_per_second());
}

TEST_F(ExecTest, MinimumQuantumAndPerfectInterleave)
{
	m = std::make_unique<mini_machine>([] (machine_config &config, device_t &)
	{
		// A cycle at 2 MHz lasts 0.5 microseconds, so a minimum of 3 cycles makes this device's
		// quantum 1.5 microseconds, longer than that of the slower "slow".
		add_cpu(config, "fast", 2'000'000).min_cycles = 3;
		add_cpu(config, "slow", 1'000'000);
		add_cpu(config, "slower", 500'000);
	});
	m->start();
	auto &fast = m->device<toy_cpu_device>("fast");
	EXPECT_EQ(1'500'000'000'000, fast.minimum_quantum());
	EXPECT_EQ(1'000'000'000'000, m->device<toy_cpu_device>("slow").minimum_quantum());
	// the second smallest of 1.5, 1 and 2 microseconds
	EXPECT_EQ(1'500'000'000'000, m->machine().scheduler().quantum_minimum());

	// one executing device: nothing to interleave with
	build();
	m->start();
	EXPECT_EQ(NO_QUANTUM, scheduler().quantum_minimum());
}


//**************************************************************************
//  INPUT LINES
//**************************************************************************

TEST_F(ExecTest, HeldLineIsClearedWhenAcknowledged)
{
	build();
	start_and_reset();
	// The change is queued, not applied: both the core and line_state() see the old state until
	// the next synchronisation point.
	cpu().set_line_state(0, LINE_HOLD);
	EXPECT_TRUE(cpu().inputs.empty());
	EXPECT_EQ(LINE_CLEAR, cpu().line_state(0));

	sync();
	// The core is told ASSERT, while the interface keeps HOLD for itself so that it knows to clear
	// the line on acknowledge.
	EXPECT_EQ(std::vector<input_change>({ { 0, LINE_ASSERT } }), cpu().inputs);
	EXPECT_EQ(LINE_HOLD, cpu().line_state(0));

	// Without a handler or a stored vector the acknowledge returns the line's default vector.
	EXPECT_EQ(int(toy_cpu_device::default_vector(0)), cpu().standard_irq_callback(0));
	EXPECT_EQ(std::vector<input_change>({ { 0, LINE_ASSERT }, { 0, LINE_CLEAR } }), cpu().inputs);
	EXPECT_EQ(LINE_CLEAR, cpu().line_state(0));

	// an asserted line stays asserted through the acknowledge
	cpu().set_line_state(1, LINE_ASSERT);
	sync();
	cpu().standard_irq_callback(1);
	EXPECT_EQ(LINE_ASSERT, cpu().line_state(1));
	EXPECT_EQ(3U, cpu().inputs.size());
}

TEST_F(ExecTest, StoredVectorsAndTheirReset)
{
	build();
	start_and_reset();
	// Stored apart from the line state, so the plain LINE_ASSERT that follows picks it up.
	cpu().set_line_vector(3, 0x42);
	cpu().set_line_state(3, LINE_ASSERT);
	cpu().set_line_state_and_vector(4, LINE_ASSERT, 0x77);
	// a vector with the top bits set survives the packing
	cpu().set_line_state_and_vector(5, LINE_ASSERT, 0xffff80);
	sync();
	EXPECT_EQ(0x42, cpu().standard_irq_callback(3));
	EXPECT_EQ(0x77, cpu().standard_irq_callback(4));
	// 0xffff80 comes back as a signed 24-bit number: 0xffff80 - 0x1000000 = -0x80, or -128.
	EXPECT_EQ(-128, cpu().standard_irq_callback(5));

	// A machine reset puts the default vector back, and asserting the line again without a vector
	// must not revive 0x42.
	m->reset();
	EXPECT_EQ(int(toy_cpu_device::default_vector(3)), cpu().standard_irq_callback(3));
	cpu().set_line_state(3, LINE_ASSERT);
	sync();
	EXPECT_EQ(int(toy_cpu_device::default_vector(3)), cpu().standard_irq_callback(3));
}

TEST_F(ExecTest, AcknowledgeHandlerAndDebuggerHook)
{
	std::vector<int> acknowledged;
	build(1'000'000, [&acknowledged] (machine_config &, toy_cpu_device &cpu)
	{
		cpu.set_irq_acknowledge([&acknowledged] (device_t &device, int line)
		{
			EXPECT_STREQ(":cpu", device.tag());
			acknowledged.push_back(line);
			// Made from the line number, so the value returned below proves that the handler was
			// asked and got the right line.
			return 0x1000 + line;
		}, "acknowledge");
	}, true);
	start_and_reset();
	ASSERT_NE(nullptr, cpu().debug());

	cpu().set_line_state(2, LINE_HOLD);
	sync();
	// the debugger hears of every acknowledged line
	cpu().debug()->go_interrupt(-1);
	// Taken just before the acknowledges, so that earlier console output stays out of the
	// comparison.
	u32 const mark = emu_test::debugger_console_end(m->machine());
	EXPECT_EQ(0x1002, cpu().standard_irq_callback(2));
	// the held line clears before the handler is asked
	EXPECT_EQ(LINE_CLEAR, cpu().line_state(2));
	EXPECT_EQ(0x1007, cpu().standard_irq_callback_member(cpu(), 7));
	EXPECT_EQ(std::vector<int>({ 2, 7 }), acknowledged);
	EXPECT_EQ(std::vector<std::string>({ "Stopped on interrupt (CPU ':cpu', IRQ 2)", "Stopped on interrupt (CPU ':cpu', IRQ 7)" }),
			emu_test::debugger_console_lines(m->machine(), mark));
}

TEST_F(ExecTest, QueueOverflowAppliesEarlyAndLogsOnce)
{
	build();
	start_and_reset();
	// Fills the queue exactly, ending with a CLEAR at i = 31. A full queue alone neither reaches
	// the core nor logs anything.
	for (int i = 0; i < EVENT_QUEUE_SIZE; ++i)
		cpu().set_line_state(1, (i & 1) ? LINE_CLEAR : LINE_ASSERT);
	EXPECT_TRUE(cpu().inputs.empty());
	EXPECT_TRUE(m->log().empty());

	cpu().set_line_state(1, LINE_HOLD);
	// The change that finds no room makes the 32 waiting ones apply at once, in order and without
	// a synchronisation point.
	ASSERT_EQ(32U, cpu().inputs.size());
	EXPECT_EQ((input_change{ 1, LINE_ASSERT }), cpu().inputs.front());
	EXPECT_EQ((input_change{ 1, LINE_CLEAR }), cpu().inputs.back());
	EXPECT_EQ(std::vector<std::string>({ "[:cpu] Exceeded pending input line event queue on device ':cpu'!\n" }), m->log());

	// the 33rd change waits for its own synchronisation point
	EXPECT_EQ(LINE_CLEAR, cpu().line_state(1));
	sync();
	ASSERT_EQ(33U, cpu().inputs.size());
	EXPECT_EQ((input_change{ 1, LINE_ASSERT }), cpu().inputs.back());
	EXPECT_EQ(LINE_HOLD, cpu().line_state(1));
	// Applying the last change must not log the overflow a second time.
	EXPECT_EQ(1U, m->log().size());
}

// Changes still queued when a state is taken reach the core after a load of
// it, in the machine it came from or in another; changes queued after it
// belong to a time the load undoes, and later ones are applied as usual.
TEST_F(ExecTest, AStateCarriesTheQueuedLineChanges)
{
	build();
	start_and_reset();
	save_manager &save = m->machine().save();
	// Registration is closed before the size is asked for, so that the set of saved items, and
	// with it the buffer size, is settled.
	save.allow_registration(false);
	std::vector<u8> nothing_queued(save.state_size());
	ASSERT_EQ(STATERR_NONE, save.write_buffer(nothing_queued.data(), nothing_queued.size()));

	cpu().set_line_state(3, LINE_ASSERT);
	cpu().set_line_state(3, LINE_CLEAR);
	cpu().set_line_state(5, LINE_HOLD);
	std::vector<u8> queued(save.state_size());
	ASSERT_EQ(STATERR_NONE, save.write_buffer(queued.data(), queued.size()));
	std::vector<input_change> const changes = { { 3, LINE_ASSERT }, { 3, LINE_CLEAR }, { 5, LINE_ASSERT } };
	sync();
	ASSERT_EQ(changes, cpu().inputs);

	// Emptied so that whatever appears next can only come from the loaded state.
	cpu().inputs.clear();
	ASSERT_EQ(STATERR_NONE, save.read_buffer(queued.data(), queued.size()));
	EXPECT_TRUE(cpu().inputs.empty()) << "not before the synchronisation point";
	sync();
	EXPECT_EQ(changes, cpu().inputs);
	EXPECT_EQ(LINE_HOLD, cpu().line_state(5));

	// Configured like the first machine, but it never had a change queued itself, so the changes
	// it sees must come from the buffer.
	mini_machine other([] (machine_config &config, device_t &) { add_cpu(config, "cpu", 1'000'000); });
	other.start();
	other.reset();
	other.machine().save().allow_registration(false);
	ASSERT_EQ(STATERR_NONE, other.machine().save().read_buffer(queued.data(), queued.size()));
	other.advance(attotime::zero);
	EXPECT_EQ(changes, other.device<toy_cpu_device>("cpu").inputs);

	cpu().inputs.clear();
	// Puts a change in the queue and then loads the state with an empty one, which must win over
	// it.
	cpu().set_line_state(6, LINE_ASSERT);
	ASSERT_EQ(STATERR_NONE, save.read_buffer(nothing_queued.data(), nothing_queued.size()));
	sync();
	EXPECT_TRUE(cpu().inputs.empty()) << "a change from after the state is dropped";
	cpu().set_line_state(6, LINE_ASSERT);
	sync();
	EXPECT_EQ(std::vector<input_change>({ { 6, LINE_ASSERT } }), cpu().inputs);
}

TEST_F(ExecTest, ResetLineSuspendsThenResets)
{
	build();
	start_and_reset();
	m->advance(attotime::from_msec(1));
	// The machine reset has already counted, so later checks are made against this baseline.
	int const resets = cpu().resets;

	cpu().set_line_state(LINE_RESET, LINE_ASSERT);
	sync();
	// Asserting RESET holds the device without resetting it. The reset itself comes when the line
	// is released, which is why the count is unchanged at this point.
	EXPECT_TRUE(cpu().suspended(SUSPEND_REASON_RESET));
	int const runs = cpu().runs;
	m->advance(attotime::from_msec(1));
	EXPECT_EQ(runs, cpu().runs);
	EXPECT_EQ(resets, cpu().resets);

	cpu().set_line_state(LINE_RESET, LINE_CLEAR);
	sync();
	EXPECT_EQ(resets + 1, cpu().resets);
	EXPECT_FALSE(cpu().suspended());
	m->advance(attotime::from_msec(1));
	EXPECT_LT(runs, cpu().runs);

	// a zero-width pulse is always allowed on RESET, and resets once
	cpu().pulse_input_line(LINE_RESET, attotime::zero);
	sync();
	EXPECT_EQ(resets + 2, cpu().resets);
	EXPECT_FALSE(cpu().suspended());
	// RESET and HALT never reach the core
	EXPECT_TRUE(cpu().inputs.empty());
}

TEST_F(ExecTest, HaltEatsCycles)
{
	build();
	start_and_reset();
	// Gives 2 ms of normal running, or 2000 cycles at 1 MHz, before the halt.
	m->advance(attotime::from_msec(1));
	m->advance(attotime::from_msec(1));
	EXPECT_FALSE(scheduler().suspend_changes_pending());
	cpu().set_line_state(LINE_HALT, LINE_ASSERT);
	sync();
	EXPECT_TRUE(cpu().suspended(SUSPEND_REASON_HALT));
	EXPECT_TRUE(scheduler().suspend_changes_pending());

	int const runs = cpu().runs;
	u64 const executed = cpu().cycles_run;
	m->advance(attotime::from_msec(10));
	EXPECT_EQ(runs, cpu().runs);
	EXPECT_EQ(executed, cpu().cycles_run);
	// its time passes as if it had run
	EXPECT_EQ(12'000U, cpu().total_cycles());
	EXPECT_EQ(attotime::from_msec(12), cpu().local_time());

	cpu().set_line_state(LINE_HALT, LINE_CLEAR);
	sync();
	EXPECT_FALSE(cpu().suspended(SUSPEND_REASON_HALT));
	m->advance(attotime::from_msec(1));
	// After the release it runs 1 ms worth of cycles; the eaten ones are not made up.
	EXPECT_EQ(executed + 1000, cpu().cycles_run);
	EXPECT_TRUE(cpu().inputs.empty());
}

TEST_F(ExecTest, ZeroWidthPulses)
{
	build();
	start_and_reset();
	// The fatal error text gives the line as a number, so LINE_NMI appears as 64.
	EXPECT_EQ("device ':cpu': zero-width pulse is not allowed for input line 64\n",
			fatal_text([this] { cpu().pulse_input_line(LINE_NMI, attotime::zero); }));
	EXPECT_EQ("device ':cpu': zero-width pulse is not allowed for input line 3\n",
			fatal_text([this] { cpu().pulse_input_line(3, attotime::zero); }));

	// With this set the same zero-width NMI pulse is allowed. Both edges wait in the queue, and
	// the core sees them one after the other at a single synchronisation point.
	cpu().nmi_edge_triggered = true;
	cpu().pulse_input_line(LINE_NMI, attotime::zero);
	EXPECT_TRUE(cpu().inputs.empty());
	sync();
	EXPECT_EQ(std::vector<input_change>({ { LINE_NMI, LINE_ASSERT }, { LINE_NMI, LINE_CLEAR } }), cpu().inputs);
}

TEST_F(ExecTest, TimedPulseClearsAfterItsDuration)
{
	build();
	start_and_reset();
	m->advance(attotime::from_msec(1));
	// The assert goes through the queue, so it needs the sync below; the clear comes from a timer.
	// Advancing 299 and then 1 microsecond checks both sides of the 300 microsecond end.
	cpu().pulse_input_line(5, attotime::from_usec(300));
	sync();
	EXPECT_EQ(LINE_ASSERT, cpu().line_state(5));
	m->advance(attotime::from_usec(299));
	EXPECT_EQ(LINE_ASSERT, cpu().line_state(5));
	m->advance(attotime::from_usec(1));
	EXPECT_EQ(LINE_CLEAR, cpu().line_state(5));
	EXPECT_EQ(std::vector<input_change>({ { 5, LINE_ASSERT }, { 5, LINE_CLEAR } }), cpu().inputs);
}

TEST_F(ExecTest, UnknownLineStateIsLoggedAndKept)
{
	build();
	start_and_reset();
	// 7 is none of the known line states. It is logged and stored, but no change is passed on to
	// the core.
	cpu().set_line_state(6, 7);
	sync();
	EXPECT_EQ(std::vector<std::string>({ "[:cpu] empty_event_queue device ':cpu', line 6, unknown state 7\n" }), m->log());
	EXPECT_EQ(7, cpu().line_state(6));
	EXPECT_TRUE(cpu().inputs.empty());
}


//**************************************************************************
//  SUSPENSION AND TRIGGERS
//**************************************************************************

TEST_F(ExecTest, SpinIdsRepeatAfter256)
{
	build();
	start_and_reset();
	// One more spin than there are ids. Each lasts a second and no time passes here, so all the
	// timers are still waiting when they are collected.
	for (int i = 0; i < 257; ++i)
		cpu().spin_until_time(attotime::from_seconds(1));
	EXPECT_TRUE(cpu().suspended(SUSPEND_REASON_TRIGGER));

	std::vector<const emu_timer *> const spins = timers_named("device_execute_interface::timed_trigger_callback");
	ASSERT_EQ(257U, spins.size());
	// The timers share one expiry time, and these checks rely on the list holding them in the
	// order they were armed.
	EXPECT_EQ(spins[0]->param(), spins[256]->param());
	for (std::size_t i = 0; i < spins.size(); ++i)
	{
		int const id = spins[i]->param();
		EXPECT_GE(id, TRIGGER_SPIN_BASE);
		EXPECT_LE(id, TRIGGER_SPIN_BASE + 255);
		// The timer carries the interface's address, which may differ from the device's own under
		// multiple inheritance, hence the cast.
		EXPECT_EQ(static_cast<device_execute_interface *>(&cpu()), spins[i]->ptr());
		if (i)
		{
			// Each id is one above the last, with 255 followed by 0 as an offset from the base.
			EXPECT_EQ((spins[i - 1]->param() - TRIGGER_SPIN_BASE + 1) % 256, id - TRIGGER_SPIN_BASE);
		}
	}
	// the counter wraps at -4000
	int wraps = 0;
	// Starts at 1 because the first timer had no step before it. The 256 steps after it pass
	// through the base exactly once.
	for (std::size_t i = 1; i < spins.size(); ++i)
		wraps += spins[i]->param() == TRIGGER_SPIN_BASE;
	EXPECT_EQ(1, wraps);
}

TEST_F(ExecTest, SpinEndsAfterItsDuration)
{
	build();
	start_and_reset();
	m->advance(attotime::from_msec(1));
	// Advancing 499 and then 1 microsecond checks both sides of the end. The 500 microseconds
	// after it give 500 cycles, while local time counts the spin too: 1000 + 500 + 500
	// microseconds.
	cpu().spin_until_time(attotime::from_usec(500));
	EXPECT_TRUE(cpu().suspended(SUSPEND_REASON_TRIGGER));
	u64 const executed = cpu().cycles_run;
	m->advance(attotime::from_usec(499));
	EXPECT_TRUE(cpu().suspended(SUSPEND_REASON_TRIGGER));
	EXPECT_EQ(executed, cpu().cycles_run);
	m->advance(attotime::from_usec(1));
	EXPECT_FALSE(cpu().suspended(SUSPEND_REASON_TRIGGER));
	m->advance(attotime::from_usec(500));
	EXPECT_EQ(executed + 500, cpu().cycles_run);
	EXPECT_EQ(attotime::from_msec(2), cpu().local_time());
}

TEST_F(ExecTest, InterruptTriggersFollowTheDeviceIndex)
{
	m = std::make_unique<mini_machine>([] (machine_config &config, device_t &)
	{
		add_cpu(config, "cpu", 1'000'000);
		add_cpu(config, "cpu:sub", 1'000'000);
		add_cpu(config, "cpu2", 1'000'000);
	});
	start_and_reset();
	// root 0, cpu 1, cpu:sub 2, cpu2 3
	auto &cpu2 = m->device<toy_cpu_device>("cpu2");
	// The interrupt trigger is the base plus the device's index. The trigger for index 2 must
	// leave this device waiting, and -1997, the base of -2000 plus 3, must release it.
	cpu2.suspend_until_trigger(TRIGGER_INTERRUPT_BASE + 3, true);
	scheduler().trigger(TRIGGER_INTERRUPT_BASE + 2);
	EXPECT_TRUE(cpu2.suspended(SUSPEND_REASON_TRIGGER));
	scheduler().trigger(-1997);
	EXPECT_FALSE(cpu2.suspended(SUSPEND_REASON_TRIGGER));

	// an interrupt releases a device waiting for its own interrupt trigger
	auto &sub = m->device<toy_cpu_device>("cpu:sub");
	sub.suspend_until_trigger(-1998, true);
	sub.set_line_state(0, LINE_ASSERT);
	// Queuing the change is not enough: the trigger goes off when the queue is emptied at the
	// synchronisation point.
	EXPECT_TRUE(sub.suspended(SUSPEND_REASON_TRIGGER));
	sync();
	EXPECT_FALSE(sub.suspended(SUSPEND_REASON_TRIGGER));

	// a cleared line does not
	sub.suspend_until_trigger(-1998, true);
	sub.set_line_state(0, LINE_CLEAR);
	sync();
	EXPECT_TRUE(sub.suspended(SUSPEND_REASON_TRIGGER));
}

TEST_F(ExecTest, DelayedMachineTrigger)
{
	build();
	start_and_reset();
	cpu().suspend_until_trigger(1234, true);
	// A trigger with a delay becomes a timer that carries the trigger number as its parameter, and
	// the device stays suspended until it fires.
	scheduler().trigger(1234, attotime::from_usec(10));
	std::vector<const emu_timer *> const timers = timers_named("device_scheduler::timed_trigger");
	ASSERT_EQ(1U, timers.size());
	EXPECT_EQ(1234, timers[0]->param());
	EXPECT_TRUE(cpu().suspended(SUSPEND_REASON_TRIGGER));
	m->advance(attotime::from_usec(10));
	EXPECT_FALSE(cpu().suspended(SUSPEND_REASON_TRIGGER));
}

TEST_F(ExecTest, DisabledDeviceNeverRuns)
{
	build(1'000'000, [] (machine_config &, toy_cpu_device &cpu) { cpu.set_disabled(); });
	start_and_reset();
	m->advance(attotime::from_msec(5));
	// The device was disabled while being configured, and neither the start nor the reset lifts
	// that.
	EXPECT_TRUE(cpu().suspended(SUSPEND_REASON_DISABLE));
	EXPECT_EQ(0, cpu().runs);
}

// A timer armed while the device runs ends its slice there; the timer sees
// the device's local time, and the device catches up afterwards.
TEST_F(ExecTest, TimerArmedWhileRunningEndsTheSlice)
{
	build();
	start_and_reset();
	m->advance(attotime::from_msec(1));

	std::vector<attotime> fired;
	attotime seen_by_core;
	// 1000 cycles have run by now, so this is cycle 1100, in the middle of the next slice.
	u64 const arm_at = cpu().cycles_run + 100;
	bool armed = false;
	cpu().on_instruction = [&] (toy_cpu_device &core)
	{
		// The hook is called for later instructions as well; armed keeps it from setting a second
		// timer.
		if (armed || (core.cycles_run != arm_at))
			return;
		armed = true;
		// Read while the device executes, so the scheduler must report the device's own time, 1100
		// microseconds, and not the start of the slice.
		seen_by_core = scheduler().time();
		EXPECT_EQ(1100U, core.total_cycles());
		scheduler().timer_set(attotime::zero, timer_expired_delegate([&] (void *, int)
		{
			fired.push_back(scheduler().time());
			EXPECT_EQ(1100U, cpu().total_cycles());
		}, "test timer"));
		// Arming a timer that is already due must take away the rest of the slice at once, so no
		// further cycles pass before it fires.
		EXPECT_EQ(0, core.icount());
	};
	m->advance(attotime::from_msec(1));

	EXPECT_EQ(attotime::from_usec(1100), seen_by_core);
	EXPECT_EQ(std::vector<attotime>({ attotime::from_usec(1100) }), fired);
	// The 900 cycles cut off at 1100 are run after the timer, within the same advance.
	EXPECT_EQ(2000U, cpu().total_cycles());
	EXPECT_EQ(attotime::from_msec(2), cpu().local_time());
}


//**************************************************************************
//  INTERRUPT SOURCES
//**************************************************************************

TEST_F(ExecTest, PeriodicInterruptQuietWhileBlocked)
{
	// HALT, RESET, DISABLE and CLOCK hold the interrupt back; SPIN, TRIGGER and TIMESLICE stop the
	// core but let it through.
	struct row { u32 reason; bool blocks; };
	const row rows[] = {
		{ SUSPEND_REASON_HALT, true },
		{ SUSPEND_REASON_RESET, true },
		{ SUSPEND_REASON_DISABLE, true },
		{ SUSPEND_REASON_CLOCK, true },
		{ SUSPEND_REASON_SPIN, false },
		{ SUSPEND_REASON_TRIGGER, false },
		{ SUSPEND_REASON_TIMESLICE, false },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.reason);
		int calls = 0;
		build(1'000'000, [&calls] (machine_config &, toy_cpu_device &cpu)
		{
			cpu.set_periodic_handler([&calls] (device_t &device)
			{
				EXPECT_STREQ(":cpu", device.tag());
				++calls;
			}, "periodic", attotime::from_msec(10));
		});
		start_and_reset();
		// At a period of 10 ms the handler is called at 10, 20 and 30 ms. The odd 5 ms keeps each
		// later check away from the moment of a call.
		m->advance(attotime::from_msec(35));
		EXPECT_EQ(3, calls);

		cpu().suspend(r.reason, true);
		m->advance(attotime::from_msec(20));
		// The calls due at 40 and 50 ms fall in the suspension, so a blocked device stays at 3.
		EXPECT_EQ(r.blocks ? 3 : 5, calls);

		cpu().resume(r.reason);
		m->advance(attotime::from_msec(10));
		// One more call comes at 60 ms in either case: the timer kept its rhythm while blocked,
		// and missed calls are not made up.
		EXPECT_EQ(r.blocks ? 4 : 6, calls);
	}
}

TEST_F(ExecTest, VblankInterruptOncePerFrameAndQuietWhileBlocked)
{
	build(1'000'000, [] (machine_config &config, toy_cpu_device &cpu)
	{
		config.device_add("screen", SCREEN, 0);
		// The screen is named by tag, which must match the device added just above.
		cpu.set_vblank_handler(&toy_cpu_device::vblank_irq, "toy_cpu_device::vblank_irq", "screen");
	});
	start_and_reset();
	auto &screen = m->device<screen_device>("screen");
	screen.vblank_begin();
	screen.vblank_end();
	EXPECT_EQ(1, cpu().vblank_calls);

	// every reset registers again; the screen keeps one copy
	m->reset();
	m->reset();
	screen.vblank_begin();
	// One call more than before, although the handler has by now been registered by three resets.
	EXPECT_EQ(2, cpu().vblank_calls);

	cpu().suspend(SUSPEND_REASON_DISABLE, true);
	screen.vblank_begin();
	EXPECT_EQ(2, cpu().vblank_calls);
	cpu().resume(SUSPEND_REASON_DISABLE);
	cpu().suspend(SUSPEND_REASON_TIMESLICE, false);
	screen.vblank_begin();
	EXPECT_EQ(3, cpu().vblank_calls);
}

TEST_F(ExecTest, NoInterruptSourcesNoTimer)
{
	// There is a screen here but no handler, so its vertical blank must not reach the CPU either.
	build(1'000'000, [] (machine_config &config, toy_cpu_device &) { config.device_add("screen", SCREEN, 0); });
	start_and_reset();
	EXPECT_TRUE(timers_named("device_execute_interface::trigger_periodic_interrupt").empty());
	m->device<screen_device>("screen").vblank_begin();
	EXPECT_EQ(0, cpu().vblank_calls);
}


//**************************************************************************
//  START AND VALIDITY
//**************************************************************************

TEST_F(ExecTest, MissingCycleCounterIsFatal)
{
	// Stops the toy CPU from setting its cycle counter, which the interface insists on when it
	// starts.
	build(1'000'000, [] (machine_config &, toy_cpu_device &cpu) { cpu.sets_counter = false; });
	EXPECT_EQ("m_icountptr never initialized!", fatal_text([this] { m->start(); }));
}

TEST_F(ExecTest, SavedItemsInOrder)
{
	build();
	m->start();
	// Size is in bytes and count is the number of values per block. The m_input items have 67
	// blocks, one per input line, and m_events holds 32 values in each, the length of the queue.
	struct item { const char *name; u32 size; u32 count; u32 blockcount; };
	const item expected[] = {
		{ "m_suspend", 4, 1, 1 },
		{ "m_nextsuspend", 4, 1, 1 },
		{ "m_eatcycles", 1, 1, 1 },
		{ "m_nexteatcycles", 1, 1, 1 },
		{ "m_trigger", 4, 1, 1 },
		{ "m_totalcycles", 8, 1, 1 },
		{ "m_localtime.attoseconds", 8, 1, 1 },
		{ "m_localtime.seconds", 4, 1, 1 },
		{ "m_input.m_stored_vector", 4, 1, 67 },
		{ "m_input.m_curvector", 4, 1, 67 },
		{ "m_input.m_curstate", 1, 1, 67 },
		{ "m_input.m_event_count", 4, 1, 67 },
		{ "m_input.m_events", 4, 32, 67 },
	};
	std::vector<saved_item> const entries = saved_items(cpu());
	// the core's own items come first, from its start
	std::size_t first = 0;
	while ((first < entries.size()) && (entries[first].item != "m_suspend"))
		++first;
	// If m_suspend was not found, first equals the number of entries and this fails, so the loop
	// below cannot read past the end.
	ASSERT_LE(first + std::size(expected), entries.size());
	for (std::size_t i = 0; i < std::size(expected); ++i)
	{
		const saved_item &entry = entries[first + i];
		EXPECT_EQ(expected[i].name, entry.item);
		EXPECT_EQ(expected[i].size, entry.size) << expected[i].name;
		EXPECT_EQ(expected[i].count, entry.count) << expected[i].name;
		EXPECT_EQ(expected[i].blockcount, entry.blockcount) << expected[i].name;
		// The full name is made of the short name, the tag, an index and the item, joined by
		// slashes.
		EXPECT_EQ(std::string(cpu().shortname()) + "/:cpu/0/" + expected[i].name, entry.name);
	}
}

TEST_F(ExecTest, TimerNames)
{
	build(1'000'000, [] (machine_config &, toy_cpu_device &cpu)
	{
		cpu.set_periodic_handler([] (device_t &) { }, "periodic", attotime::from_msec(10));
	});
	start_and_reset();
	std::vector<const emu_timer *> periodic = timers_named("device_execute_interface::trigger_periodic_interrupt");
	ASSERT_EQ(1U, periodic.size());
	EXPECT_EQ(nullptr, periodic[0]->ptr());
	EXPECT_TRUE(periodic[0]->enabled());
	EXPECT_EQ(attotime::from_msec(10), periodic[0]->period());

	cpu().set_line_state(9, LINE_ASSERT);
	std::vector<const emu_timer *> queue = timers_named("device_execute_interface::device_input::empty_event_queue");
	ASSERT_EQ(1U, queue.size());
	EXPECT_NE(nullptr, queue[0]->ptr());
	// No time has passed since the start, so a timer due immediately expires at zero, and the
	// pulse below at its bare duration.
	EXPECT_EQ(attotime::zero, queue[0]->expire());
	// a second change joins the queue already waiting
	cpu().set_line_state(9, LINE_CLEAR);
	EXPECT_EQ(1U, timers_named("device_execute_interface::device_input::empty_event_queue").size());

	cpu().pulse_input_line(8, attotime::from_usec(5));
	std::vector<const emu_timer *> pulse = timers_named("device_execute_interface::irq_pulse_clear");
	ASSERT_EQ(1U, pulse.size());
	// The parameter tells the callback which line to clear.
	EXPECT_EQ(8, pulse[0]->param());
	EXPECT_EQ(nullptr, pulse[0]->ptr());
	EXPECT_EQ(attotime::from_usec(5), pulse[0]->expire());

	sync();
	EXPECT_TRUE(timers_named("device_execute_interface::device_input::empty_event_queue").empty());
}

namespace {

// Describes one configuration and what validating it should report. The configure callback may be
// null, and the report leaves out the device prefix, which the test adds.
struct validity_case
{
	const char *what;
	std::function<void (machine_config &, toy_cpu_device &)> configure;
	int errors;
	const char *report;
};

} // anonymous namespace

TEST(ExecValidity, Texts)
{
	// Makes a configure callback that asks for a vertical blank interrupt from the given screen
	// tag, which may be null.
	auto const vblank = [] (const char *screen_tag)
	{
		return [screen_tag] (machine_config &, toy_cpu_device &cpu)
		{
			cpu.set_vblank_handler(&toy_cpu_device::vblank_irq, "toy_cpu_device::vblank_irq", screen_tag);
		};
	};
	// Wraps another callback and adds a valid screen first, so that an error can only concern the
	// CPU's interrupt settings.
	auto const with_screen = [] (std::function<void (machine_config &, toy_cpu_device &)> inner)
	{
		return [inner] (machine_config &config, toy_cpu_device &cpu)
		{
			// a screen that passes its own checks
			screen_device &screen = config.device_add<screen_device>("screen", SCREEN, 0);
			screen.set_refresh_rate(60);
			screen.set_screen_update([] (screen_device &, bitmap_rgb32 &, const rectangle &) { return 0U; }, "update");
			inner(config, cpu);
		};
	};
	const validity_case cases[] = {
		{ "nothing configured", nullptr, 0, "" },
		{ "screenless, bad tag", vblank("nosuch"), 1, "VBLANK interrupt specified, but the driver is screenless\n" },
		{ "screenless, no tag", vblank(nullptr), 1, "VBLANK interrupt specified, but the driver is screenless\n" },
		{ "bad screen tag", with_screen(vblank("nosuch")), 1, "VBLANK interrupt references a nonexistent screen tag 'nosuch'\n" },
		{ "good screen tag", with_screen(vblank("screen")), 0, "" },
		{ "empty screen tag", with_screen(vblank("")), 0, "" },
		{ "periodic with 0 period",
				[] (machine_config &, toy_cpu_device &cpu) { cpu.set_periodic_handler([] (device_t &) { }, "p", attotime::zero); },
				1, "Timed interrupt handler specified with 0 period\n" },
		{ "period without handler",
				[] (machine_config &, toy_cpu_device &cpu) { cpu.set_periodic_handler(device_execute_interface::handler_delegate(cpu), attotime::from_msec(1)); },
				1, "No timer interrupt handler specified, but has a non-0 period given\n" },
		{ "periodic", [] (machine_config &, toy_cpu_device &cpu) { cpu.set_periodic_handler([] (device_t &) { }, "p", attotime::from_hz(60)); }, 0, "" },
	};
	for (const validity_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// The configuration is validated without starting the machine, so its mistakes show as
		// reported errors and not as a fatal start.
		mini_machine m([&c] (machine_config &config, device_t &)
		{
			toy_cpu_device &cpu = add_cpu(config, "cpu", 1'000'000);
			if (c.configure)
				c.configure(config, cpu);
		});
		emu_test::validation_result const result = emu_test::validate(m.config());
		// The count and the text are both compared, so an extra error fails the case too.
		EXPECT_EQ(c.errors, result.errors);
		EXPECT_EQ(emu_test::prefix_lines("Toy CPU device 'cpu': ", c.report), result.report);
	}
}
