// The scheduler's steady state allocates nothing: timers and quantum slots
// come back from their free lists. A program of its own, so that its
// counting operator new does not stand in for the sanitizer's in every test.
#include "../emu_test_support.h"
#include "../toy_cpu.h"

#include <gtest/gtest.h>

#include "counting_new.h"

namespace {

struct sync_target
{
	u64 calls = 0;
	void tick(void *, s32) { ++calls; }
};

} // anonymous namespace

TEST(ScheduleAllocation, SteadyStateSlicesAllocateNothing)
{
	emu_test::mini_machine m([] (machine_config &config, device_t &)
	{
		config.device_add("cpu0", emu_test::TOY_CPU, 33'868'800);
		config.device_add("cpu1", emu_test::TOY_CPU, 8'000'000);
	});
	m.start();
	m.reset();
	auto &cpu0 = m.device<emu_test::toy_cpu_device>("cpu0");
	auto &cpu1 = m.device<emu_test::toy_cpu_device>("cpu1");
	cpu0.step_cycles = 4;
	cpu1.step_cycles = 4;
	cpu0.granted.reserve(1 << 18);
	cpu1.granted.reserve(1 << 18);

	device_scheduler &scheduler = m.machine().scheduler();
	sync_target periodic_target;
	sync_target oneshots;
	sync_target syncs;
	emu_timer *const periodic = scheduler.timer_alloc(timer_expired_delegate(&sync_target::tick, "sync_target::tick", &periodic_target));
	periodic->adjust(attotime::from_usec(63), 0, attotime::from_usec(63));

	// a one-shot, a synchronisation and a boost, then slices until the one-shot has fired
	u64 slices = 0;
	auto round = [&] (int number)
	{
		scheduler.timer_set(attotime::from_usec(20 + number % 7), timer_expired_delegate(&sync_target::tick, "sync_target::tick", &oneshots));
		scheduler.synchronize(timer_expired_delegate(&sync_target::tick, "sync_target::tick", &syncs));
		scheduler.boost_interleave(attotime::from_usec(number % 3), attotime::from_usec(5));
		while (oneshots.calls < u64(number) + 1)
		{
			scheduler.timeslice();
			++slices;
		}
	};
	round(0);
	u64 const before = emu_test::allocations();
	for (int number = 1; number <= 1000; ++number)
		round(number);
	EXPECT_EQ(0U, emu_test::allocations() - before);
	EXPECT_LE(2000U, slices);
	EXPECT_EQ(1001U, syncs.calls);
	EXPECT_LT(attotime::from_msec(20), scheduler.time());
	EXPECT_LT(300U, periodic_target.calls);
	EXPECT_LT(1000U, cpu0.granted.size());
}
