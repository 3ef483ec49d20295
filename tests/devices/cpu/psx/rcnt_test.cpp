// The root counters under a toy CPU whose cycles make their time base: reads
// computed from the cycle count, expiries at exact tick counts, the mode
// bits and the wrap.
#include "cpu/psx/psxperiph.h"
#include "cpu/psx/rcnt.h"

#include "psx_periph_test_support.h"
#include "psx_state_test_support.h"
#include "toy_cpu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using emu_test::mini_machine;
using psx_test::PSX_LINE_PROBE;
using psx_test::line_probe_device;

// at this clock the counters' time base (cycles x 2) runs at the tick rate
constexpr u32 IN_STEP_CLOCK = 16'934'400;

class RcntFixture : public ::testing::Test
{
protected:
	std::unique_ptr<mini_machine> m;
	psxrcnt_device *rcnt = nullptr;
	line_probe_device *probe = nullptr;
	attotime t0;

	void build(u32 clock)
	{
		m = std::make_unique<mini_machine>([clock] (machine_config &config, device_t &)
		{
			config.device_add("probe", PSX_LINE_PROBE, 0);
			config.device_add("cpu", emu_test::TOY_CPU, clock);
			psxrcnt_device &counters = config.device_add<psxrcnt_device>("cpu:rcnt", PSX_RCNT, 0);
			counters.irq0().set(":probe", FUNC(line_probe_device::line0));
			counters.irq1().set(":probe", FUNC(line_probe_device::line1));
			counters.irq2().set(":probe", FUNC(line_probe_device::line2));
		});
		m->enable_logging();
		m->start();
		m->reset();
		emu_test::disarm_timers(m->machine());
		rcnt = &m->device<psxrcnt_device>("cpu:rcnt");
		probe = &m->device<line_probe_device>("probe");
		t0 = m->machine().time();
	}

	void SetUp() override { build(IN_STEP_CLOCK); }

	address_space &space() { return m->machine().dummy_space(); }
	u32 reg(int n, int r) { return rcnt->read(space(), offs_t(4 * n + r)); }
	void set(int n, int r, u32 data) { rcnt->write(space(), offs_t(4 * n + r), data); }
	void program(int n, u32 mode, u32 target, u32 count)
	{
		set(n, 1, mode);
		set(n, 2, target);
		set(n, 0, count);
		t0 = m->machine().time();
	}
	void ticks(u32 count) { m->advance(psx_ticks(count)); }
	attotime at(u32 count) const { return t0 + psx_ticks(count); }
};

TEST_F(RcntFixture, TheDividerOfCounterOneHolds2150Units)
{
	program(1, 0x100, 0, 0);
	ticks(2148);
	EXPECT_EQ(0U, reg(1, 0));
	ticks(4);
	EXPECT_EQ(1U, reg(1, 0));
	ticks(2146);
	EXPECT_EQ(1U, reg(1, 0));
	ticks(4);
	EXPECT_EQ(2U, reg(1, 0));
}

TEST_F(RcntFixture, RepeatingTargetsExpireOnTheTick)
{
	struct row { u32 mode; u32 period; };
	for (const row &r : { row{ 0x058, 100 }, row{ 0x158, 500 } })
	{
		probe->clear();
		program(0, r.mode, 100, 0);
		ticks(r.period * 2 + 1);
		set(0, 1, 0x0001);
		const auto events = probe->of(0);
		ASSERT_EQ(2U, events.size()) << "mode " << r.mode;
		EXPECT_EQ(at(r.period), events[0].when);
		EXPECT_EQ(at(2 * r.period), events[1].when);
		EXPECT_EQ(1, events[1].state);
	}
}

TEST_F(RcntFixture, ATargetAlreadyReachedOrZeroIsAWholeTurnAway)
{
	struct row { const char *what; int counter; u32 mode; u32 target; u32 count; u32 ticks; };
	const row rows[] = {
		{ "count at the target",  2, 0x010, 0x1234, 0x1234, 0x10000 },
		{ "target 0",             1, 0x028, 0, 0, 0x10000 },
		{ "divided by 8",         2, 0x210, 7, 7, 0x80000 },
	};
	for (const row &r : rows)
	{
		probe->clear();
		program(r.counter, r.mode, r.target, r.count);
		ticks(r.ticks + 1);
		const auto events = probe->of(r.counter);
		ASSERT_EQ(1U, events.size()) << r.what;
		EXPECT_EQ(at(r.ticks), events[0].when) << r.what;
	}
}

TEST_F(RcntFixture, WithoutRepeatAnExpiryHappensOnce)
{
	program(0, 0x010, 50, 0);
	ticks(50 + 0x28000);
	EXPECT_EQ(1U, probe->of(0).size());
	const u32 count = reg(0, 0);
	EXPECT_GT(count, 0U) << "it keeps counting from 0";
	EXPECT_LT(count, 0x10000U);
}

TEST_F(RcntFixture, ModeBitsZeroAndTwo)
{
	program(2, 0, 0, 0x1234);
	ticks(1000);
	set(2, 1, 0x0005);
	EXPECT_EQ(0U, reg(2, 1)) << "bits 0 and 2 are not stored";
	EXPECT_EQ(0U, reg(2, 0));
	ticks(100);
	EXPECT_NEAR(100.0, double(reg(2, 0)), 2.0);

	set(2, 1, 0x0001);
	const u32 frozen = reg(2, 0);
	ticks(5000);
	EXPECT_EQ(frozen, reg(2, 0));
	EXPECT_EQ(0x0001U, reg(2, 1));
	set(2, 1, 0x0000);
	ticks(300);
	EXPECT_NEAR(double(frozen + 300), double(reg(2, 0)), 2.0);
}

TEST_F(RcntFixture, ASoftResetKeepsTheCounters)
{
	program(1, 0x058, 0x4321, 0x10);
	m->reset();
	EXPECT_EQ(0x058U, reg(1, 1));
	EXPECT_EQ(0x4321U, reg(1, 2));
	EXPECT_GE(reg(1, 0), 0x10U);
}

TEST_F(RcntFixture, TheFourthWordIsLogged)
{
	EXPECT_EQ(0U, reg(1, 3));
	set(2, 3, 0x55);
	auto logged = [this] (const std::string &text) {
		for (const std::string &line : m->log())
			if (line.find(text) != std::string::npos)
				return true;
		return false;
	};
	EXPECT_TRUE(logged("psx_counter_r( 00000007, ffffffff ) unknown register\n"));
	EXPECT_TRUE(logged("psx_counter_w( 0000000b, 00000055, ffffffff ) unknown register\n"));
}

// At twice the clock the time base runs ahead of the expiries, so a read can
// see the count pass 0xffff before the timer restarts it.
TEST_F(RcntFixture, ACountPastTheWrapGoesOnFromItsLowBits)
{
	build(2 * IN_STEP_CLOCK);
	program(0, 0, 0, 0xfff0);
	ticks(10);
	EXPECT_NEAR(0x0004, double(reg(0, 0)), 1.0);
	ticks(2);
	EXPECT_NEAR(0x0008, double(reg(0, 0)), 1.0);
	// the expiry at 16 ticks restarts the count at 0
	ticks(5);
	EXPECT_LE(reg(0, 0), 3U);
}

// Saved part of the way into a divided unit, a counter goes on from the
// state with the phase of its expiries and of its reads: re-arming from the
// count would drop the ticks of the unit already run.
TEST_F(RcntFixture, AStateLoadKeepsThePhaseOfTheCount)
{
	psx_test::close_registration(m->machine());
	program(0, 0x158, 100, 0);
	program(2, 0x210, 0x100, 0);
	ticks(1234);
	const std::vector<u8> state = psx_test::take_state(m->machine());

	struct run { std::vector<psx_test::line_event> events; std::vector<u32> counts; };
	auto run_on = [this] {
		run r;
		probe->clear();
		for (int k = 0; k < 40; k++)
		{
			ticks(97);
			r.counts.push_back(reg(0, 0));
			r.counts.push_back(reg(2, 0));
		}
		r.events = probe->events;
		return r;
	};
	const run straight = run_on();
	ASSERT_EQ(STATERR_NONE, psx_test::load_state(m->machine(), state));
	const run loaded = run_on();

	ASSERT_EQ(straight.events.size(), loaded.events.size());
	EXPECT_GT(straight.events.size(), 5U);
	for (std::size_t k = 0; k < straight.events.size(); k++)
	{
		EXPECT_EQ(straight.events[k].line, loaded.events[k].line) << k;
		EXPECT_EQ(straight.events[k].when, loaded.events[k].when) << k;
	}
	EXPECT_EQ(straight.counts, loaded.counts);
}

} // anonymous namespace
