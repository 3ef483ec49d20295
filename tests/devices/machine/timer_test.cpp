// The timer device in its three modes on the real scheduler and a real
// screen, and its validity checks.
#include "machine/timer.h"

#include "emu_test_support.h"

#include "emucore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using emu_test::mini_machine;

namespace {

extern emu::detail::device_type_impl_base TIMER_SINK_record;

// notes each callback: microseconds since start, parameter
class timer_sink_device : public device_t
{
public:
	timer_sink_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TIMER_SINK_record, tag, owner, clock)
	{
	}

	void fired(timer_device &timer, void *ptr, s32 param)
	{
		(void)timer;
		EXPECT_EQ(this, ptr);
		attotime const now = machine().scheduler().time();
		calls.emplace_back(s64(now.seconds()) * 1'000'000 + now.attoseconds() / ATTOSECONDS_PER_MICROSECOND, param);
	}

	std::vector<std::pair<s64, s32>> calls;

protected:
	void device_start() override { }
};

constinit emu::detail::device_type_impl_base TIMER_SINK_record{
		emu::detail::device_tag_struct<timer_sink_device>{}, "timer_sink", "Timer sink", __FILE__ };

using timer_setup = std::function<void (timer_device &)>;

void add_screen(machine_config &config)
{
	screen_device &screen = config.device_add<screen_device>("screen", SCREEN, 0);
	// 262 lines of 100 pixels at 60 Hz
	screen.set_raw_params(262 * 100 * 60, 100, 0, 80, 262, 0, 240);
	screen.set_screen_update([] (screen_device &, bitmap_rgb32 &, const rectangle &) { return 0U; }, "update");
}

mini_machine timer_machine(timer_setup setup)
{
	return mini_machine([setup] (machine_config &config, device_t &) {
		add_screen(config);
		auto &sink = static_cast<timer_sink_device &>(config.device_add("sink", TIMER_SINK_record, 0));
		auto &timer = config.device_add<timer_device>("timer", TIMER, 0);
		timer.callback().set(":sink", &timer_sink_device::fired, "timer_sink_device::fired");
		timer.set_ptr(&sink);
		setup(timer);
	});
}

std::vector<std::pair<s64, s32>> &calls(mini_machine &m) { return m.device<timer_sink_device>("sink").calls; }

} // anonymous namespace

TEST(TimerDevice, PeriodicAndGenericTimes)
{
	using call_list = std::vector<std::pair<s64, s32>>;
	struct periodic_case
	{
		const char *what;
		s64 start_delay_us;
		call_list expected;
	};
	const periodic_case cases[] = {
		{ "no delay: at the reset instant, then every 1 ms", 0, { { 0, 7 }, { 1000, 7 }, { 2000, 7 }, { 3000, 7 } } },
		{ "5 ms delay", 5000, { { 5000, 7 }, { 6000, 7 }, { 7000, 7 } } },
		{ "a negative delay counts as none", -3000, { { 0, 7 }, { 1000, 7 }, { 2000, 7 }, { 3000, 7 } } },
	};
	for (const periodic_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		mini_machine m = timer_machine([&c] (timer_device &t) {
			t.set_type(timer_device::TIMER_TYPE_PERIODIC);
			t.set_period(attotime::from_msec(1));
			t.set_start_delay(attotime::from_usec(c.start_delay_us));
			t.set_param(7);
		});
		m.start();
		emu_test::disarm_timers(m.machine());
		m.reset();
		m.advance(attotime::from_usec(c.expected.back().first + 500));
		EXPECT_EQ(c.expected, calls(m));
	}

	mini_machine m = timer_machine([] (timer_device &) { });
	m.start();
	emu_test::disarm_timers(m.machine());
	m.reset();
	m.advance(attotime::from_msec(10));
	m.reset();
	m.advance(attotime::from_msec(10));
	EXPECT_TRUE(calls(m).empty()) << "an unstarted generic timer never fires";
	m.device<timer_device>("timer").adjust(attotime::from_msec(2), 9);
	m.advance(attotime::from_msec(10));
	EXPECT_EQ((call_list{ { 22000, 9 } }), calls(m));
}

TEST(TimerDevice, ScanlineTimersFireAtTheirLines)
{
	struct scanline_case
	{
		int first;
		int increment;
		std::vector<s32> lines;   // in three frames
	};
	const scanline_case cases[] = {
		{ 0, 0, { 0, 0, 0 } },
		{ 16, 64, { 16, 80, 144, 208, 16, 80, 144, 208, 16, 80, 144, 208 } },
		// a step back stays on the screen, so it lands in the next frame
		{ 100, -5, { 100, 95, 90 } },
	};
	for (const scanline_case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.first << "/" << c.increment);
		mini_machine m = timer_machine([&c] (timer_device &t) {
			t.set_type(timer_device::TIMER_TYPE_SCANLINE);
			t.set_screen("screen");
			t.set_first_vpos(c.first);
			t.set_increment(c.increment);
		});
		m.start();
		m.reset();
		// three frames and a bit
		m.advance(attotime::from_hz(60) * 3 + attotime::from_usec(100));
		std::vector<s32> lines;
		for (auto const &[when, line] : calls(m))
			lines.push_back(line);
		EXPECT_EQ(c.lines, lines);
	}

	// the screen is looked for at reset
	mini_machine m = timer_machine([] (timer_device &t) {
		t.set_type(timer_device::TIMER_TYPE_SCANLINE);
		t.set_screen("nosuch");
	});
	m.start();
	try
	{
		m.reset();
		ADD_FAILURE() << "no error for a missing screen";
	}
	catch (const emu_fatalerror &error)
	{
		EXPECT_STREQ("timer ':timer': unable to find screen 'nosuch'\n", error.what());
	}
}

TEST(TimerDevice, ValidityChecks)
{
	struct validity_case
	{
		timer_setup setup;
		int errors;
		const char *text;
	};
	auto const periodic = [] (timer_device &t) { t.set_type(timer_device::TIMER_TYPE_PERIODIC); t.set_period(attotime::from_msec(1)); };
	auto const scanline = [] (timer_device &t) { t.set_type(timer_device::TIMER_TYPE_SCANLINE); t.set_screen("screen"); };
	const validity_case cases[] = {
		{ [&] (timer_device &t) { periodic(t); t.set_first_vpos(3); }, 0, "Periodic timer specified parameters for a scanline timer\n" },
		{ [] (timer_device &t) { t.set_type(timer_device::TIMER_TYPE_PERIODIC); t.set_period(attotime::zero - attotime::from_msec(1)); }, 1, "Periodic timer specified invalid period\n" },
		{ [&] (timer_device &t) { scanline(t); t.set_start_delay(attotime::from_msec(1)); }, 0, "Scanline timer specified parameters for a periodic timer\n" },
		{ [&] (timer_device &t) { scanline(t); t.set_param(1); }, 0, "Scanline timer specified parameter which is ignored\n" },
		{ [] (timer_device &t) { t.set_type(timer_device::TIMER_TYPE_SCANLINE); }, 1, "Scanline timer has no screen specified\n" },
		{ [] (timer_device &t) { t.set_type(timer_device::TIMER_TYPE_SCANLINE); t.set_screen("nosuch"); }, 1, "Scanline timer specifies nonexistent screen nosuch\n" },
		{ [] (timer_device &t) { t.set_screen("screen"); }, 0, "Generic timer specified parameters for a scanline timer\n" },
		{ [] (timer_device &t) { t.set_period(attotime::from_msec(1)); }, 0, "Generic timer specified parameters for a periodic timer\n" },
		{ [] (timer_device &t) { t.set_type(timer_device::timer_type(3)); }, 1, "Invalid type specified\n" },
	};
	for (const validity_case &c : cases)
	{
		SCOPED_TRACE(c.text);
		mini_machine m = timer_machine(c.setup);
		emu_test::validation_result const result = emu_test::validate(m.config());
		EXPECT_EQ(c.errors, result.errors);
		EXPECT_EQ(1 - c.errors, result.warnings);
		EXPECT_NE(std::string::npos, result.report.find(c.text)) << result.report;
	}
}
