// Timers and the time slice: firing order, re-arming from a callback, save
// names, the quantum list, suspensions within a slice, loads, and cycle
// accounting against exact figures worked out in Python.
#include "emu_test_support.h"
#include "toy_cpu.h"

#include "debug/debugcpu.h"
#include "debug/debugger.h"

#include "test_command.h"
#include "test_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using emu_test::mini_machine;
using emu_test::saved_item;
using emu_test::saved_items;
using emu_test::toy_cpu_device;
using emu_test::TOY_CPU;

namespace {

// These tests drive a small emulated machine through the device scheduler and check exactly when
// timers fire and how many cycles each CPU runs. A test calls build() first, since the accessors
// go through the machine it creates, then arms timers or hooks a CPU's instructions, and moves
// time on with the machine's advance() or a single timeslice(). Results come back through the
// lists kept by the recording device and the toy CPUs, and through vectors that the callbacks
// fill. Expectations are compared to the attosecond, apart from the slice starts in the debugger
// test, which may lie up to a cycle early.
DECLARE_DEVICE_TYPE(SCHED_TEST_DEVICE, sched_test_device)

class sched_test_device : public emu_test::recording_device
{
public:
	sched_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: emu_test::recording_device(mconfig, SCHED_TEST_DEVICE, tag, owner, clock)
	{
	}
};

DEFINE_DEVICE_TYPE(SCHED_TEST_DEVICE, sched_test_device, "sched_test", "Scheduler Test Device")

constexpr attoseconds_t QUANTUM = 16'666'666'666'666'666;

// A started and reset machine with a recording device at ":dev" and toy
// CPUs of the given clocks at ":cpu0", ":cpu1" and on.
class ScheduleTest : public ::testing::Test
{
protected:
	// Replaces any earlier machine, so a test can call this once per case in a loop and start
	// again from time zero. References to devices or timers of the previous machine are dangling
	// after the call.
	void build(std::vector<u32> clocks = {}, bool debugger = false)
	{
		// The clocks are captured by value, so the configuration callback holds its own copy of
		// the list.
		m = std::make_unique<mini_machine>([clocks] (machine_config &config, device_t &)
		{
			config.device_add("dev", SCHED_TEST_DEVICE, 0);
			for (std::size_t i = 0; i < clocks.size(); ++i)
			{
				toy_cpu_device &cpu = static_cast<toy_cpu_device &>(config.device_add(("cpu" + std::to_string(i)).c_str(), TOY_CPU, clocks[i]));
				// With one cycle a step, an on_instruction hook sees each cycle count in turn and
				// can act at exactly cycle 100, say. A test that only needs totals can raise this
				// afterwards.
				cpu.step_cycles = 1;
			}
		});
		// The debugger and logging are switched on before the start, so that they are in place
		// when the devices come up.
		if (debugger)
			m->enable_debugger();
		m->enable_logging();
		m->start();
		m->reset();
	}

	device_scheduler &scheduler() { return m->machine().scheduler(); }
	sched_test_device &dev() { return m->device<sched_test_device>("dev"); }
	toy_cpu_device &cpu(int index) { return m->device<toy_cpu_device>(("cpu" + std::to_string(index)).c_str()); }

	// a callback timer that records the time it sees
	timer_expired_delegate recorder(const char *name, std::vector<attotime> &seen)
	{
		// The vector is held by reference and must outlive the last firing of the timer. The time
		// is read inside the callback, so it is what the scheduler reports during the firing and
		// not the time reached when advance() returns.
		return timer_expired_delegate([this, &seen] (void *, s32) { seen.push_back(scheduler().time()); }, name);
	}

	// Walks the scheduler's own list, which also holds the machine's timers and the sentinel. The
	// absolute number therefore means little, and tests compare it with an earlier count or with
	// the length of a dump.
	int timer_count()
	{
		int result = 0;
		for (const emu_timer *timer = scheduler().first_timer(); timer; timer = timer->next())
			++result;
		return result;
	}

	// The ids in the order the device saw them fire, which lets a test check ordering with a
	// single comparison.
	std::vector<u32> fired_ids()
	{
		std::vector<u32> result;
		for (const emu_test::fired_timer &fired : dev().fired)
			result.push_back(fired.id);
		return result;
	}

	std::unique_ptr<mini_machine> m;
};

attotime usec(s64 count) { return attotime::from_usec(count); }
attotime msec(s64 count) { return attotime::from_msec(count); }

} // anonymous namespace


//**************************************************************************
//  TIMERS
//**************************************************************************

TEST_F(ScheduleTest, TimersFireByExpiryThenArmingOrder)
{
	build();
	// Starting at 1 ms and not at zero shows that delays count from the current time: 10 ms
	// becomes an expiry of 11 ms.
	m->advance(msec(1));
	emu_timer *const timers[] = {
		dev().timer_alloc(1), dev().timer_alloc(2), dev().timer_alloc(3), dev().timer_alloc(4), dev().timer_alloc(5), dev().timer_alloc(6) };
	timers[0]->adjust(msec(10));
	timers[1]->adjust(msec(10));
	timers[2]->adjust(msec(5));
	timers[4]->adjust(msec(-3), 55);
	timers[5]->adjust(attotime::never);
	// Armed last, so it has to come behind timers 1 and 2, which share its expiry of 11 ms.
	timers[3]->adjust(msec(10));

	m->advance(msec(20));
	// Id 5 fires at 1 ms, id 3 at 1 + 5 = 6 ms, then 1, 2 and 4 at 11 ms in arming order. Id 6 is
	// missing because its expiry is never.
	EXPECT_EQ(std::vector<u32>({ 5, 3, 1, 2, 4 }), fired_ids());
	// a negative delay fires at once
	EXPECT_EQ(msec(1), dev().fired[0].when);
	EXPECT_EQ(55, dev().fired[0].param);
	EXPECT_EQ(msec(6), dev().fired[1].when);
	EXPECT_EQ(msec(11), dev().fired[4].when);
	// a never delay parks the timer armed
	EXPECT_TRUE(timers[5]->enabled());
	EXPECT_TRUE(timers[5]->expire().is_never());
	EXPECT_TRUE(timers[5]->remaining().is_never());
	// fired one-shots are disarmed with their period's expiry
	EXPECT_FALSE(timers[0]->enabled());
	EXPECT_TRUE(timers[0]->expire().is_never());
}

// Hundreds of timers re-armed at random, many to equal expiries, against a
// stable sort of the arming record.
TEST_F(ScheduleTest, ManyTimersFireByExpiryThenArmingOrder)
{
	build();
	emu_test::disarm_timers(m->machine());
	constexpr int COUNT = 600;
	std::vector<emu_timer *> timers;
	for (int i = 0; i < COUNT; ++i)
		timers.push_back(dev().timer_alloc(u32(i)));

	// The latest arming of one timer. The machine is still at time zero, so the delay is also the
	// absolute expiry. A sequence of -1 marks a timer that was not armed or was disarmed again.
	struct arming
	{
		attotime expire;
		int sequence;
		u32 id;
	};
	std::vector<arming> last(COUNT, arming{ attotime::never, -1, 0 });
	// A fixed seed gives the same armings on each run, so a failure can be repeated.
	std::mt19937 generator(20241227);
	for (int sequence = 0; sequence < 4 * COUNT; ++sequence)
	{
		// The two draws sit in separate statements because their order matters; within one call's
		// arguments it would be unspecified.
		u32 const which = generator() % COUNT;
		// Delays are 1 to 300 us for 600 timers, so with most of them armed there must be many
		// equal expiries.
		attotime const delay = usec(1 + generator() % 300);
		timers[which]->adjust(delay);
		// A later arming overwrites the earlier one, as adjust() does: the timer loses its old
		// place among equal expiries and goes behind those armed before it.
		last[which] = arming{ delay, sequence, which };
	}
	// a few disarmed again
	for (int i = 0; i < COUNT; i += 7)
	{
		timers[i]->enable(false);
		last[i].sequence = -1;
	}

	std::vector<arming> expected;
	for (const arming &a : last)
	{
		if (a.sequence >= 0)
			expected.push_back(a);
	}
	std::stable_sort(expected.begin(), expected.end(), [] (const arming &a, const arming &b)
	{
		// Sequence numbers are unique, so this orders the records completely. With delays of 50,
		// 50 and 20 us armed in that order, the third comes first and the other two keep their
		// order.
		return (a.expire < b.expire) || ((a.expire == b.expire) && (a.sequence < b.sequence));
	});

	// 1 ms is well past the longest delay of 300 us, so all timers still armed fire in this call.
	m->advance(msec(1));
	// The sizes must agree before the loop indexes both lists.
	ASSERT_EQ(expected.size(), dev().fired.size());
	for (std::size_t i = 0; i < expected.size(); ++i)
	{
		ASSERT_EQ(expected[i].id, dev().fired[i].id) << i;
		EXPECT_EQ(expected[i].expire, dev().fired[i].when) << i;
	}
}

TEST_F(ScheduleTest, CallbackRearmingItsTimerFiresAgainInThePass)
{
	build();
	std::vector<std::string> order;
	// Declared before the callback, which captures it by reference and reads it only when fired,
	// after the assignment below.
	emu_timer *self = nullptr;
	self = scheduler().timer_alloc(timer_expired_delegate([&] (void *, s32)
	{
		order.push_back("self " + std::string(scheduler().time().as_string(6)));
		// Only the first firing re-arms. Without the size check, each zero delay would put the
		// timer back at the current time and the pass would not end.
		if (order.size() == 1)
			self->adjust(attotime::zero, 0, msec(10));
	}, "rearming"));
	emu_timer *const other = scheduler().timer_alloc(timer_expired_delegate([&] (void *, s32)
	{
		order.push_back("other " + std::string(scheduler().time().as_string(6)));
	}, "other"));
	self->adjust(msec(1), 0, msec(10));
	other->adjust(msec(1));

	m->advance(msec(1));
	// re-armed at its own expiry, behind the other timer due then; the pass
	// did not add a period to the re-armed expiry
	EXPECT_EQ(std::vector<std::string>({ "self 0.001000", "other 0.001000", "self 0.001000" }), order);
	// The second firing at 1 ms leaves the timer alone, so the period is added then: 1 + 10 = 11
	// ms.
	EXPECT_EQ(msec(11), self->expire());
	EXPECT_EQ(msec(1), self->start());
	m->advance(msec(10));
	EXPECT_EQ("self 0.011000", order.back());
}

TEST_F(ScheduleTest, PeriodicTimerFarBehindCatchesUpInOnePass)
{
	build();
	emu_timer *const timer = dev().timer_alloc(9);
	timer->adjust(msec(1), 0, msec(1));
	// enable() returns the previous state: true here, because adjust() armed the timer, and false
	// when it is enabled again below.
	EXPECT_TRUE(timer->enable(false));
	// Time passes the expiries of 1 to 5 ms while the timer is disabled, and none of them fires.
	m->advance(usec(5500));
	EXPECT_TRUE(dev().fired.empty());

	// enabling keeps the old expiry; each firing sees its own
	EXPECT_FALSE(timer->enable(true));
	// Advancing by zero leaves the time at 5.5 ms but still runs a pass over the timers that are
	// due.
	m->advance(attotime::zero);
	ASSERT_EQ(5U, dev().fired.size());
	for (int i = 0; i < 5; ++i)
		EXPECT_EQ(msec(i + 1), dev().fired[i].when) << i;
	// After the firing for 5 ms the next expiry is 6 ms, which lies beyond 5.5 ms, so the catching
	// up stops there.
	EXPECT_EQ(msec(6), timer->expire());
	EXPECT_EQ(msec(5), timer->start());
}

TEST_F(ScheduleTest, RemainingAndElapsed)
{
	build();
	emu_timer *const timer = dev().timer_alloc(1);
	timer->adjust(msec(10));
	m->advance(msec(4));
	EXPECT_EQ(msec(6), timer->remaining());
	EXPECT_EQ(msec(4), timer->elapsed());

	// disabled, it still measures to its stored expiry
	timer->enable(false);
	m->advance(msec(2));
	EXPECT_EQ(msec(4), timer->remaining());
	m->advance(msec(7));
	// The time is now 4 + 2 + 7 = 13 ms, 3 ms past the expiry. The remaining time stops at zero
	// and does not go negative, while the elapsed time keeps counting from the start.
	EXPECT_EQ(attotime::zero, timer->remaining());
	EXPECT_EQ(msec(13), timer->elapsed());
	EXPECT_TRUE(dev().fired.empty());

	// reset re-arms with the same parameter and period
	timer->set_param(4);
	timer->reset(msec(1));
	m->advance(msec(1));
	ASSERT_EQ(1U, dev().fired.size());
	EXPECT_EQ(4, dev().fired[0].param);
	// The reset delay counts from the current time of 13 ms, not from the old expiry of 10 ms.
	EXPECT_EQ(msec(14), dev().fired[0].when);
}

TEST_F(ScheduleTest, TemporaryTimersAreRecycledAndNeverSaved)
{
	build();
	// Both baselines are taken after build(), so the timers and save entries of the machine itself
	// cancel out.
	int const timers = timer_count();
	int const registered = m->machine().save().registration_count();
	std::vector<attotime> seen;
	scheduler().timer_set(msec(3), recorder("temporary", seen), 0, nullptr);
	scheduler().timer_set(msec(2), dev(), 7, 8, &seen);
	EXPECT_EQ(timers + 2, timer_count());
	// A temporary timer adds nothing to the save registrations, though it is in the timer list
	// until it fires.
	EXPECT_EQ(registered, m->machine().save().registration_count());

	m->advance(msec(5));
	EXPECT_EQ(std::vector<attotime>({ msec(3) }), seen);
	ASSERT_EQ(1U, dev().fired.size());
	EXPECT_EQ(7U, dev().fired[0].id);
	EXPECT_EQ(8, dev().fired[0].param);
	EXPECT_EQ(static_cast<void *>(&seen), dev().fired[0].ptr);
	// Both one-shots have left the active list after firing, so the count is back at its baseline.
	EXPECT_EQ(timers, timer_count());
}

TEST_F(ScheduleTest, TimersAndTheBaseTimeSaveUnderTheirNames)
{
	build();
	save_manager &save = m->machine().save();
	// Timers that share a name are told apart by an index counted per name. The two with id 3 get
	// 0 and 1, whatever is allocated between them, and the same holds for unnamed and equally
	// named callbacks.
	dev().timer_alloc(3);
	dev().timer_alloc(4);
	dev().timer_alloc(3);
	scheduler().timer_alloc(timer_expired_delegate());
	scheduler().timer_alloc(timer_expired_delegate([] (void *, s32) { }, "sched_test::tick"));
	scheduler().timer_alloc(timer_expired_delegate());
	scheduler().timer_alloc(timer_expired_delegate([] (void *, s32) { }, "sched_test::tick"));

	// The order matters, since the loop below matches entries by position; the sizes run in
	// parallel with it.
	static const char *const items[] = {
		"m_param", "m_enabled", "m_period.attoseconds", "m_period.seconds",
		"m_start.attoseconds", "m_start.seconds", "m_expire.attoseconds", "m_expire.seconds" };
	static const u32 sizes[] = { 4, 1, 8, 4, 8, 4, 8, 4 };
	struct name_case
	{
		const char *tag;
		u32 timers;
	};
	static const name_case cases[] = {
		{ ":dev/3", 2 },
		{ ":dev/4", 1 },
		{ "unnamed", 2 },
		{ "sched_test::tick", 2 },
	};
	for (const name_case &c : cases)
	{
		SCOPED_TRACE(c.tag);
		std::vector<saved_item> const saved = saved_items(save, "timer", c.tag);
		ASSERT_EQ(c.timers * std::size(items), saved.size());
		for (std::size_t i = 0; i < saved.size(); ++i)
		{
			// Each timer contributes eight consecutive entries. Entry 9, for example, belongs to
			// index 9 / 8 = 1 and is item 9 % 8 = 1, m_enabled, with a size of 1 byte.
			EXPECT_EQ(i / std::size(items), saved[i].index);
			EXPECT_EQ(items[i % std::size(items)], saved[i].item);
			EXPECT_EQ(sizes[i % std::size(items)], saved[i].size);
			EXPECT_EQ(1U, saved[i].count);
			EXPECT_EQ(1U, saved[i].blockcount);
		}
	}

	std::vector<std::string> global;
	for (const saved_item &item : saved_items(save))
	{
		if (item.name.starts_with("global/0/m_basetime"))
			global.push_back(item.name + " " + std::to_string(item.size));
	}
	EXPECT_EQ(std::vector<std::string>({ "global/0/m_basetime.attoseconds 8", "global/0/m_basetime.seconds 4" }), global);
}

TEST_F(ScheduleTest, DumpLines)
{
	build();
	// Only its address is used, as a pointer value that can be recognised in the dump.
	int marker = 0;
	emu_timer *const device_timer = dev().timer_alloc(3, &marker);
	device_timer->adjust(msec(10), -5, msec(20));
	emu_timer *const named = scheduler().timer_alloc(timer_expired_delegate([] (void *, s32) { }, "sched_test::named"), &marker);
	// Remembers where the dump begins, so that lines logged during start and reset are skipped.
	std::size_t const first = m->log().size();
	scheduler().dump_timers();

	// the expected lines through the C library's printf
	auto line = [] (const char *format, auto... args)
	{
		char buffer[256];
		std::snprintf(buffer, sizeof(buffer), format, args...);
		return std::string(buffer);
	};
	std::vector<std::string> const log(m->log().begin() + first, m->log().end());
	ASSERT_LE(8U, log.size());
	EXPECT_EQ("=============================================\n", log[0]);
	EXPECT_EQ("Timer Dump: Time =     0.000000000\n", log[1]);
	EXPECT_EQ("=============================================\n", log.back());
	// two lines a timer, in list order
	std::size_t timers = 0;
	for (const emu_timer *timer = scheduler().first_timer(); timer; timer = timer->next())
		++timers;
	// The three extra lines are the rule and the title at the top and the rule at the end.
	ASSERT_EQ(3 + 2 * timers, log.size());

	// This entry has no newline: the dump logs a timer's second half separately, and that half
	// ends the line. So the device or callback text is looked for in the next entry.
	auto const device_line = std::find(log.begin(), log.end(), line("%p: en=1 temp=0 exp=%15s start=%15s per=%15s param=-5 ptr=%p",
			static_cast<void *>(device_timer), "0.010000000", "0.000000000", "0.020000000", static_cast<void *>(&marker)));
	ASSERT_NE(log.end(), device_line);
	EXPECT_EQ(" dev=:dev id=3\n", *(device_line + 1));
	// Never adjusted, so it is disabled, with expiry and period both never. The two blanks after
	// "(never)" belong to the text and count towards the width of 15.
	auto const named_line = std::find(log.begin(), log.end(), line("%p: en=0 temp=0 exp=%15s start=%15s per=%15s param=0 ptr=%p",
			static_cast<void *>(named), "(never)  ", "0.000000000", "(never)  ", static_cast<void *>(&marker)));
	ASSERT_NE(log.end(), named_line);
	EXPECT_EQ(" cb=sched_test::named\n", *(named_line + 1));
	// the sentinel: armed, temporary, never expiring, with no callback
	auto const sentinel_line = std::find_if(log.begin(), log.end(), [] (const std::string &text)
	{
		return text.find(": en=1 temp=1 exp=      (never)   start=    0.000000000 per=      (never)   param=0 ptr=") != std::string::npos;
	});
	ASSERT_NE(log.end(), sentinel_line);
	EXPECT_EQ(" cb=NULL\n", *(sentinel_line + 1));
}


//**************************************************************************
//  TIME SLICES
//**************************************************************************

TEST_F(ScheduleTest, WithoutExecutingDevicesASliceEndsAtTheNextExpiry)
{
	build();
	// Without this, a timer of the machine, such as the sound update every 20 ms, would end the
	// slice before the expiry of about 50 ms.
	emu_test::disarm_timers(m->machine());

	std::vector<attotime> seen;
	emu_timer *const timer = scheduler().timer_alloc(recorder("far", seen));
	// Three quanta and a bit: the slice has to run past the quantum in one go and land on the
	// exact attosecond.
	attotime const far(0, 3 * QUANTUM + 12345);
	timer->adjust(far);
	scheduler().timeslice();
	EXPECT_EQ(far, scheduler().time());
	EXPECT_EQ(std::vector<attotime>({ far }), seen);
}

TEST_F(ScheduleTest, ZeroDelayTimerFromExecuteRunStopsTheSliceThere)
{
	build({ 1'000'000, 1'000'000 });
	std::vector<attotime> seen;
	std::vector<attotime> cpu_time;
	cpu(0).on_instruction = [&] (toy_cpu_device &self)
	{
		// The hook runs before its step is counted, so at 100 cycles the local time is 100 us and
		// the zero-delay timer expires there.
		if (self.cycles_run == 100)
			scheduler().synchronize(timer_expired_delegate([&] (void *, s32)
			{
				seen.push_back(scheduler().time());
				cpu_time.push_back(cpu(0).local_time());
			}, "sync"));
	};
	scheduler().timer_set(attotime::from_seconds(1), timer_expired_delegate());

	scheduler().timeslice();
	EXPECT_EQ(std::vector<attotime>({ usec(100) }), seen);
	EXPECT_EQ(std::vector<attotime>({ usec(100) }), cpu_time);
	EXPECT_EQ(usec(100), scheduler().time());
	EXPECT_EQ(100U, cpu(0).cycles_run);
	// The CPU was still granted the full quantum: at 1 MHz a cycle is 10^12 attoseconds, which
	// gives 16666 whole cycles. It gave up the rest when the timer was armed.
	EXPECT_EQ(std::vector<int>({ int(QUANTUM / 1'000'000'000'000) }), cpu(0).granted);
	// the device after it runs only to the lowered target
	EXPECT_EQ(100U, cpu(1).cycles_run);
	EXPECT_EQ(usec(100), cpu(1).local_time());
}

TEST_F(ScheduleTest, LoweredTargetNeverFallsBelowTheBaseTime)
{
	// 3 MHz: after 1 ms the device lags by 1000 attoseconds, less than a cycle
	build({ 3'000'000, 1'000'000 });
	m->advance(msec(1));
	attotime const lagging = cpu(0).local_time();
	// A 3 MHz cycle is rounded down to 333,333,333,333 attoseconds; 3000 of them come to 1000
	// attoseconds less than 1 ms.
	ASSERT_EQ(attotime(0, ATTOSECONDS_PER_MILLISECOND - 1000), lagging);

	std::vector<attotime> seen;
	bool armed = false;
	cpu(0).on_instruction = [&] (toy_cpu_device &)
	{
		// Arms the timer on the first instruction only, since exchange() returns the old flag
		// while setting it.
		if (!std::exchange(armed, true))
			scheduler().synchronize(recorder("sync", seen));
	};
	scheduler().timer_set(attotime::from_seconds(1), timer_expired_delegate());
	u64 const before = cpu(0).cycles_run;
	scheduler().timeslice();
	// The callback sees the timer's own expiry, the CPU's lagging local time, although the base
	// time is already 1 ms and stays there.
	EXPECT_EQ(std::vector<attotime>({ lagging }), seen);
	EXPECT_EQ(msec(1), scheduler().time());
	EXPECT_EQ(before, cpu(0).cycles_run);
}

TEST_F(ScheduleTest, BoostsSetTheQuantumForTheirDuration)
{
	struct boost
	{
		attotime quantum;
		attotime duration;
	};
	// One advance() and the grants that CPU 0 must get during it. At 1 MHz a cycle is a
	// microsecond, so a grant of 100 is a slice of 100 us.
	struct step
	{
		attotime advance;
		std::vector<int> grants;
	};
	struct boost_case
	{
		const char *what;
		std::vector<boost> boosts;
		std::vector<step> steps;
	};
	const boost_case cases[] = {
		{ "a second or more changes nothing", { { attotime::from_seconds(1), msec(1) } }, { { msec(1), { 1000 } } } },
		{ "equal boosts share the later expiry", { { usec(100), usec(300) }, { usec(100), usec(100) } },
				{ { usec(300), { 100, 100, 100 } }, { usec(200), { 200 } } } },
		{ "the shorter boost goes first", { { usec(200), msec(1) }, { usec(100), usec(200) } },
				{ { usec(200), { 100, 100 } }, { usec(400), { 200, 200 } } } },
		{ "a zero quantum interleaves at the floor", { { attotime::zero, usec(5) } },
				{ { usec(5), { 1, 1, 1, 1, 1 } }, { usec(5), { 5 } } } },
		// expired slots go only when a call begins
		{ "a boost lasts to the end of its call", { { usec(100), usec(150) } }, { { usec(300), { 100, 100, 100 } }, { usec(300), { 300 } } } },
	};
	for (const boost_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// A new machine for each case, so boosts left from one case cannot shorten the slices of
		// the next.
		build({ 1'000'000, 1'000'000 });
		// Lets a first slice run before boosting; a boost made earlier than that has a test of its
		// own below.
		m->advance(usec(1));
		// the floor: the second-shortest minimum quantum, a cycle of 1 MHz
		EXPECT_EQ(1'000'000'000'000, scheduler().quantum_minimum());
		for (const boost &b : c.boosts)
			scheduler().boost_interleave(b.quantum, b.duration);
		for (const step &s : c.steps)
		{
			// Each step is compared with its own grants only. In the second case that is three of
			// 100 while the boost lasts, then one of 200 because the whole advance fits in the
			// base quantum.
			cpu(0).granted.clear();
			m->advance(s.advance);
			EXPECT_EQ(s.grants, cpu(0).granted);
		}
	}
}

TEST_F(ScheduleTest, BoostBeforeTheFirstSliceLeavesTheBaseQuantumBehind)
{
	build();
	emu_test::disarm_timers(m->machine());
	scheduler().boost_interleave(usec(10), usec(30));

	// the first slice outlives the boost, so the second starts without it
	std::vector<attotime> seen;
	// With no CPUs the first slice runs straight to 40 us, past the end of the boost at 30 us.
	scheduler().timer_alloc(recorder("early", seen))->adjust(usec(40));
	scheduler().timer_alloc(recorder("late", seen))->adjust(usec(100));
	// The limit of 100 slices turns a scheduler that makes no progress into a failed comparison
	// and not a hang.
	for (int slices = 0; seen.size() < 2 && slices < 100; ++slices)
		scheduler().timeslice();
	EXPECT_EQ(std::vector<attotime>({ usec(40), usec(100) }), seen);
}

TEST_F(ScheduleTest, OneExecutingDeviceIgnoresBoosts)
{
	build({ 1'000'000 });
	EXPECT_EQ(999'999'999'999'999'999, scheduler().quantum_minimum());
	m->advance(usec(1));
	scheduler().boost_interleave(usec(10), msec(1));
	cpu(0).granted.clear();
	m->advance(msec(1));
	// Had the boost of 10 us applied, this would be a hundred grants of 10 cycles.
	EXPECT_EQ(std::vector<int>({ 1000 }), cpu(0).granted);
}

TEST_F(ScheduleTest, TimesliceSuspensionLastsOnePass)
{
	build({ 1'000'000, 1'000'000 });
	// passes of whole cycles, so that none stops short of its target
	scheduler().boost_interleave(usec(100), msec(10));
	m->advance(usec(100));
	int const runs0 = cpu(0).runs;
	int const runs1 = cpu(1).runs;
	cpu(0).suspend(SUSPEND_REASON_TIMESLICE, false);
	m->advance(usec(400));
	// 400 us makes four passes of 100 us. The suspended CPU sits out the first and runs in the
	// other three.
	EXPECT_EQ(runs0 + 3, cpu(0).runs);
	EXPECT_EQ(runs1 + 4, cpu(1).runs);
	EXPECT_FALSE(cpu(0).suspended());
	// Despite the missed pass, both CPUs end at the same local time and with the same cycle total.
	EXPECT_EQ(cpu(1).local_time(), cpu(0).local_time());
	EXPECT_EQ(cpu(1).total_cycles(), cpu(0).total_cycles());
}

TEST_F(ScheduleTest, EatAllCyclesCountsTheRestAsRun)
{
	build({ 1'000'000 });
	m->advance(usec(1));
	cpu(0).on_instruction = [&] (toy_cpu_device &self)
	{
		// One cycle ran before the hook was set, so this is reached after 10 of the 1000 cycles
		// granted below.
		if (self.cycles_run == 11)
			scheduler().eat_all_cycles();
	};
	u64 const total = cpu(0).total_cycles();
	m->advance(msec(1));
	EXPECT_EQ(11U, cpu(0).cycles_run);
	// The 990 cycles given up still count in the total and in the local time, though cycles_run
	// stays at 11.
	EXPECT_EQ(total + 1000, cpu(0).total_cycles());
	EXPECT_EQ(msec(1) + usec(1), cpu(0).local_time());
	// outside a device's run it does nothing
	scheduler().eat_all_cycles();
}

TEST_F(ScheduleTest, DebuggerHooksFrameEverySliceOnlyWithTheFlag)
{
	for (bool debugger : { false, true })
	{
		SCOPED_TRACE(debugger);
		build({ 1'000'000, 1'000'000 }, debugger);
		if (!debugger)
		{
			m->advance(attotime(0, 2 * QUANTUM));
			EXPECT_EQ(nullptr, cpu(0).debug());
			continue;
		}
		ASSERT_NE(nullptr, cpu(0).debug());
		// each slice makes its CPU the debugger's live one from its start,
		// and none is live between slices
		debugger_cpu &state = m->machine().debugger()->cpu();
		std::vector<std::pair<const device_t *, attotime>> slices;
		for (int i = 0; i < 2; ++i)
		{
			cpu(i).on_instruction = [&] (toy_cpu_device &self)
			{
				EXPECT_EQ(&self, state.live_cpu());
				// The two CPUs take turns, so a change of device marks a new slice, and only its
				// first instruction is recorded. With a single CPU, slices could not be told apart
				// this way.
				if (slices.empty() || (slices.back().first != &self))
					slices.emplace_back(&self, self.local_time());
			};
		}
		// Two quanta are about 33.3 ms. The third slice starts at 20 ms and reaches the end within
		// one quantum, so there are three slices for each CPU.
		m->advance(attotime(0, 2 * QUANTUM));
		EXPECT_EQ(nullptr, state.live_cpu());
		// the sound manager's update every 20 ms ends a slice of its own: the
		// slices begin at 0, a quantum and 20 ms, within the cycle a slice ends short
		std::vector<attotime> const starts{ attotime::zero, attotime(0, QUANTUM), msec(20) };
		ASSERT_EQ(2 * starts.size(), slices.size());
		for (std::size_t i = 0; i < slices.size(); ++i)
		{
			EXPECT_EQ(&cpu(int(i % 2)), slices[i].first) << i;
			// A CPU runs whole cycles only: after the first quantum it stands at 16,666 us, about
			// 0.67 us before the slice start, so the recorded time may be early by less than a
			// cycle but not late.
			EXPECT_LE(slices[i].second, starts[i / 2]) << i;
			EXPECT_LT(starts[i / 2] - slices[i].second, usec(1)) << i;
		}
	}
}


//**************************************************************************
//  SAVING AND LOADING
//**************************************************************************

TEST_F(ScheduleTest, PendingOneShotsRefuseSavesAndDoNotSurviveALoad)
{
	build();
	EXPECT_TRUE(scheduler().can_save());
	emu_timer *const early = dev().timer_alloc(1);
	emu_timer *const late = dev().timer_alloc(2);
	early->adjust(msec(5));
	late->adjust(msec(10));
	// The only temporary timer here, and the one that makes can_save() refuse; the two allocated
	// timers may be pending during a save.
	scheduler().timer_set(msec(3), dev(), 3);

	std::size_t const lines = m->log().size();
	EXPECT_FALSE(scheduler().can_save());
	ASSERT_LT(lines + 2, m->log().size());
	EXPECT_EQ("Failed save state attempt due to anonymous timers:\n", m->log()[lines]);
	EXPECT_EQ("=============================================\n", m->log()[lines + 1]);

	// as a load would leave it: the later timer's saved expiry is 2 ms
	int const timers = timer_count();
	// Writes straight into the timer's registered field, so the list is not re-sorted until the
	// post-load step. The seconds part is already zero and can stay.
	for (const saved_item &item : saved_items(m->machine().save(), "timer", ":dev/2"))
	{
		if (item.item == "m_expire.attoseconds")
			*static_cast<attoseconds_t *>(item.data) = 2 * ATTOSECONDS_PER_MILLISECOND;
	}
	m->machine().save().dispatch_postload();
	// The post-load step drops the temporary timer and orders the rest by their new expiries: 2 ms
	// before 5 ms.
	EXPECT_EQ(timers - 1, timer_count());
	EXPECT_EQ(late, scheduler().first_timer());
	EXPECT_EQ(early, late->next());
	EXPECT_TRUE(scheduler().can_save());

	m->advance(msec(20));
	// Id 3 is absent: the dropped one-shot would have been due at 3 ms.
	EXPECT_EQ(std::vector<u32>({ 2, 1 }), fired_ids());
	EXPECT_EQ(msec(2), dev().fired[0].when);
}


//**************************************************************************
//  CYCLE ACCOUNTING
//**************************************************************************

// Two devices burning every granted cycle for one emulated second, against
// the figures Python works out from the cycle rules in exact integers.
TEST_F(ScheduleTest, CycleAccountingMatchesPython)
{
	// The clocks must be the same, and in the same order, as in build() below, because the output
	// is read one device at a time in CPU order.
	const std::string command = "python3 " + vexo_test::quote(vexo_test::source_file("machine/schedule_reference.py")) + " 33868800 8000000";
	const vexo_test::command_result reference = vexo_test::run(command);
	ASSERT_TRUE(reference.ok()) << command;

	build({ 33'868'800, 8'000'000 });
	// Other timers would cut slices short, which changes the number of runs and the points where
	// rounding occurs.
	emu_test::disarm_timers(m->machine());
	// A step larger than any grant lets a CPU use up its whole grant at once, instead of taking
	// millions of single-cycle steps.
	for (int i = 0; i < 2; ++i)
		cpu(i).step_cycles = std::numeric_limits<int>::max();
	m->advance(attotime::from_seconds(1));

	std::istringstream lines(reference.output);
	for (int i = 0; i < 2; ++i)
	{
		u32 clock;
		u64 total;
		s32 seconds;
		attoseconds_t attos;
		int runs;
		// Output that is too short or malformed stops the test here, before unread values are
		// compared.
		ASSERT_TRUE(lines >> clock >> total >> seconds >> attos >> runs);
		SCOPED_TRACE(clock);
		EXPECT_EQ(clock, cpu(i).clock());
		EXPECT_EQ(total, cpu(i).total_cycles());
		// Both counts must match the reference: no cycles were eaten, so what the scheduler
		// accounts for is what the CPU burned.
		EXPECT_EQ(total, cpu(i).cycles_run);
		EXPECT_EQ(attotime(seconds, attos), cpu(i).local_time());
		EXPECT_EQ(runs, cpu(i).runs);
	}
}
