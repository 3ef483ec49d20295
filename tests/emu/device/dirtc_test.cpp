// The real-time clock interface: the calendar steps against Python's
// datetime, the rollover and rounding cases, BCD, and the
// machine setting battery-backed clocks.
#include "emu_test_support.h"

#include "device/dirtc.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

// the registers in the hook's order: year, month, day, day of week, hour, minute, second
using rtc_time = std::array<int, 7>;

DECLARE_DEVICE_TYPE(TEST_RTC, rtc_device)

class rtc_device : public device_t, public device_rtc_interface
{
public:
	rtc_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_RTC, tag, owner, clock)
		, device_rtc_interface(mconfig, *this)
	{
	}

	// The three overrides below read these flags on each call, so a test can change the clock's
	// features between two steps on the same device.
	bool y2k = false;
	bool leap_year = false;
	bool battery = true;
	// One entry per run of the hook, in call order. The fixture builds one device per test, so a
	// test that loops over cases must clear this itself.
	std::vector<rtc_time> changes;

	// Reads the registers back through the interface, in the same order as the hook's arguments,
	// so that one rtc_time can be compared with both.
	rtc_time registers() const
	{
		return { get_clock_register(RTC_YEAR), get_clock_register(RTC_MONTH), get_clock_register(RTC_DAY),
				get_clock_register(RTC_DAY_OF_WEEK), get_clock_register(RTC_HOUR), get_clock_register(RTC_MINUTE),
				get_clock_register(RTC_SECOND) };
	}

	bool rtc_feature_y2k() const override { return y2k; }
	bool rtc_feature_leap_year() const override { return leap_year; }
	bool rtc_battery_backed() const override { return battery; }

protected:
	void device_start() override { }

	void rtc_time_changed(int year, int month, int day, int day_of_week, int hour, int minute, int second) override
	{
		changes.push_back({ year, month, day, day_of_week, hour, minute, second });
	}
};

DEFINE_DEVICE_TYPE(TEST_RTC, rtc_device, "test_rtc", "Test Real-Time Clock")

class RtcInterfaceTest : public testing::Test
{
protected:
	RtcInterfaceTest()
		: m_machine([] (machine_config &config, device_t &)
			{
				config.device_add("rtc", TEST_RTC, 0);
				config.device_add("rtc2", TEST_RTC, 0);
			})
		, m_rtc(m_machine.device<rtc_device>("rtc"))
	{
	}

	// Must stay declared before m_rtc, which the constructor binds to a device inside this
	// machine.
	mini_machine m_machine;
	rtc_device &m_rtc;
};

// The day, month, full year and weekday (1 = Sunday) of every day from
// 1 January 2000 to 1 January 2100, from Python.
std::vector<std::array<int, 4> > python_calendar()
{
	// isoweekday() runs from 1 for Monday to 7 for Sunday. The remainder by 7 plus 1 turns Sunday
	// into 1, Monday into 2 and Saturday into 7, which is the numbering of the day-of-week
	// register.
	char const *const script =
			"import datetime\n"
			"d = datetime.date(2000, 1, 1)\n"
			"while d <= datetime.date(2100, 1, 1):\n"
			"    print(d.day, d.month, d.year, d.isoweekday() % 7 + 1)\n"
			"    d += datetime.timedelta(days=1)\n";
	std::istringstream lines(vexo_test::run_command("python3 -c " + vexo_test::quote(script)));
	std::vector<std::array<int, 4> > result;
	// Reading ends at the first row that does not parse, so a failed or missing python3 gives a
	// short or empty table instead of an error here. The caller's check of the size catches that.
	for (std::array<int, 4> row; lines >> row[0] >> row[1] >> row[2] >> row[3]; )
		result.push_back(row);
	return result;
}

TEST_F(RtcInterfaceTest, AdvanceDaysFollowsPythonCalendarThroughTheCentury)
{
	std::vector<std::array<int, 4> > const calendar = python_calendar();
	// 100 years of 365 days are 36500, the leap days of 2000 to 2096 add 25, and the closing 1
	// January 2100 adds one more. The check has to stop the test, since calendar[0] is read below.
	ASSERT_EQ(36526U, calendar.size());

	// from 2000 to 2099 the year-divisible-by-4 rule is the Gregorian one
	for (bool const y2k : { false, true })
	{
		SCOPED_TRACE(y2k ? "full year" : "two-digit year");
		// Both flags are set before set_time, because the form in which the year is stored depends
		// on y2k at that moment: 2000 is kept as 2000 or as 0.
		m_rtc.y2k = y2k;
		m_rtc.leap_year = true;
		// The first argument keeps the hook quiet, so changes counts the day steps alone.
		m_rtc.set_time(false, 2000, 1, 1, calendar[0][3], 12, 34, 56);
		for (std::size_t i = 1; i < calendar.size(); ++i)
		{
			m_rtc.advance_days();
			auto const &[day, month, year, weekday] = calendar[i];
			// Two-digit years wrap with the century, so the last step, into 2100, expects 0 in
			// that form. The time of day must come through all the steps unchanged.
			rtc_time const expected{ y2k ? year : (year % 100), month, day, weekday, 12, 34, 56 };
			// Each step starts from the registers the last one left, so one wrong day would make
			// the later ones wrong too. The assertion stops at the first.
			ASSERT_EQ(expected, m_rtc.registers()) << "day " << i;
			ASSERT_EQ(expected, m_rtc.changes.back());
		}
		// The first row is the starting date and not a step, which leaves 36525 calls of the hook.
		EXPECT_EQ(calendar.size() - 1, m_rtc.changes.size());
		m_rtc.changes.clear();
	}
}

TEST_F(RtcInterfaceTest, DayStepRollsOverMonthsYearsAndLeapDays)
{
	struct day_case
	{
		bool y2k;
		bool leap_year;
		rtc_time before;
		rtc_time after;
	};
	// The rows cover the year's wrap from 99 to 0, the weekday's wrap from 7 to 1, and the end of
	// February with the leap-year feature on and off. With it off, 28 February of year 24 goes
	// straight to 1 March.
	day_case const cases[] = {
		{ false, false, { 99, 12, 31, 7, 23, 0, 0 }, { 0, 1, 1, 1, 23, 0, 0 } },
		{ true, false, { 2099, 12, 31, 5, 0, 0, 0 }, { 2100, 1, 1, 6, 0, 0, 0 } },
		{ false, true, { 24, 2, 28, 4, 0, 0, 0 }, { 24, 2, 29, 5, 0, 0, 0 } },
		{ false, true, { 24, 2, 29, 5, 0, 0, 0 }, { 24, 3, 1, 6, 0, 0, 0 } },
		{ false, true, { 23, 2, 28, 3, 0, 0, 0 }, { 23, 3, 1, 4, 0, 0, 0 } },
		{ false, false, { 24, 2, 28, 4, 0, 0, 0 }, { 24, 3, 1, 5, 0, 0, 0 } },
		// no century rule: 2100 is taken as a leap year
		{ true, true, { 2100, 2, 28, 1, 0, 0, 0 }, { 2100, 2, 29, 2, 0, 0, 0 } },
		{ false, false, { 5, 4, 30, 1, 0, 0, 0 }, { 5, 5, 1, 2, 0, 0, 0 } },
		{ false, false, { 5, 4, 29, 1, 0, 0, 0 }, { 5, 4, 30, 2, 0, 0, 0 } },
		// month registers outside 1-12 only count the day on
		{ false, false, { 5, 0, 31, 2, 0, 0, 0 }, { 5, 0, 32, 3, 0, 0, 0 } },
		{ false, false, { 5, 13, 31, 2, 0, 0, 0 }, { 5, 13, 32, 3, 0, 0, 0 } },
		{ false, false, { 5, 99, 40, 2, 0, 0, 0 }, { 5, 99, 41, 3, 0, 0, 0 } },
		{ false, false, { 5, -1, 40, 2, 0, 0, 0 }, { 5, -1, 41, 3, 0, 0, 0 } },
	};
	for (day_case const &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.before[0] << '-' << c.before[1] << '-' << c.before[2]);
		m_rtc.y2k = c.y2k;
		m_rtc.leap_year = c.leap_year;
		// Years are given in the form they should have in the registers: 24 without y2k stays 24,
		// and 2100 with y2k stays 2100.
		m_rtc.set_time(false, c.before[0], c.before[1], c.before[2], c.before[3], c.before[4], c.before[5], c.before[6]);
		m_rtc.changes.clear();
		m_rtc.advance_days();
		EXPECT_EQ(c.after, m_rtc.registers());
		// Stops before changes[0] is read if the hook did not run.
		ASSERT_EQ(1U, m_rtc.changes.size());
		EXPECT_EQ(c.after, m_rtc.changes[0]);
	}
}

TEST_F(RtcInterfaceTest, SecondMinuteAndRoundingStepsCarryIntoTheDay)
{
	enum step { SECOND, MINUTE, ROUND };
	struct step_case
	{
		step what;
		rtc_time before;
		rtc_time after;
	};
	// A second step can carry through minute, hour, day and month, as in the first row. A minute
	// step leaves the seconds at 17. Rounding clears the seconds and goes up a minute from 30 on:
	// 23:59:30 becomes midnight of the next day, 23:59:29 becomes 23:59:00.
	step_case const cases[] = {
		{ SECOND, { 24, 1, 31, 4, 23, 59, 59 }, { 24, 2, 1, 5, 0, 0, 0 } },
		{ SECOND, { 24, 1, 31, 4, 22, 59, 59 }, { 24, 1, 31, 4, 23, 0, 0 } },
		{ SECOND, { 24, 1, 31, 4, 22, 58, 59 }, { 24, 1, 31, 4, 22, 59, 0 } },
		{ SECOND, { 24, 1, 31, 4, 22, 58, 10 }, { 24, 1, 31, 4, 22, 58, 11 } },
		{ MINUTE, { 24, 1, 31, 4, 23, 59, 17 }, { 24, 2, 1, 5, 0, 0, 17 } },
		{ MINUTE, { 24, 1, 31, 4, 10, 59, 17 }, { 24, 1, 31, 4, 11, 0, 17 } },
		{ MINUTE, { 24, 1, 31, 4, 10, 20, 17 }, { 24, 1, 31, 4, 10, 21, 17 } },
		{ ROUND, { 24, 1, 31, 4, 23, 59, 30 }, { 24, 2, 1, 5, 0, 0, 0 } },
		{ ROUND, { 24, 1, 31, 4, 23, 59, 29 }, { 24, 1, 31, 4, 23, 59, 0 } },
		{ ROUND, { 24, 1, 31, 4, 12, 15, 45 }, { 24, 1, 31, 4, 12, 16, 0 } },
		{ ROUND, { 24, 1, 31, 4, 12, 15, 0 }, { 24, 1, 31, 4, 12, 15, 0 } },
	};
	for (step_case const &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "step " << int(c.what) << " at " << c.before[4] << ':' << c.before[5] << ':' << c.before[6]);
		m_rtc.set_time(false, c.before[0], c.before[1], c.before[2], c.before[3], c.before[4], c.before[5], c.before[6]);
		m_rtc.changes.clear();
		switch (c.what)
		{
		case SECOND: m_rtc.advance_seconds(); break;
		case MINUTE: m_rtc.advance_minutes(); break;
		case ROUND: m_rtc.adjust_seconds(); break;
		}
		EXPECT_EQ(c.after, m_rtc.registers());
		// This holds for a carry through several registers as well, and for rounding a time whose
		// seconds are already 0.
		ASSERT_EQ(1U, m_rtc.changes.size()) << "the hook runs once per step";
		EXPECT_EQ(c.after, m_rtc.changes[0]);
	}
}

TEST_F(RtcInterfaceTest, BcdRoundTripsEveryTwoDigitValue)
{
	for (int value = 0; value <= 99; ++value)
	{
		// the decimal digits read as hexadecimal
		int const bcd = std::stoi(std::to_string(value), nullptr, 16);
		// For 59 the expected value is the text "59" read in base 16, which is 0x59 or 89.
		EXPECT_EQ(bcd, device_rtc_interface::convert_to_bcd(value)) << value;
		EXPECT_EQ(value, device_rtc_interface::bcd_to_integer(u8(bcd))) << value;
	}
	// A literal pair, which does not depend on the string conversion used in the loop.
	EXPECT_EQ(0x59, device_rtc_interface::convert_to_bcd(59));
	EXPECT_EQ(59, device_rtc_interface::bcd_to_integer(0x59));
}

TEST_F(RtcInterfaceTest, SettingTimeStoresTheYearFormAndCallsTheHookWhenAsked)
{
	// Without y2k the stored year is the remainder by 100, so 2024 becomes 24.
	m_rtc.set_time(false, 2024, 6, 15, 7, 8, 9, 10);
	EXPECT_TRUE(m_rtc.changes.empty());
	EXPECT_EQ((rtc_time{ 24, 6, 15, 7, 8, 9, 10 }), m_rtc.registers());

	m_rtc.set_time(true, 1999, 12, 31, 6, 23, 59, 58);
	ASSERT_EQ(1U, m_rtc.changes.size());
	EXPECT_EQ((rtc_time{ 99, 12, 31, 6, 23, 59, 58 }), m_rtc.changes[0]);

	// The flag does not touch a year already stored. It takes effect with the set_time that
	// follows.
	m_rtc.y2k = true;
	m_rtc.set_time(false, 2024, 6, 15, 7, 8, 9, 10);
	EXPECT_EQ(2024, m_rtc.get_clock_register(device_rtc_interface::RTC_YEAR));

	// raw writes wait for clock_updated
	m_rtc.changes.clear();
	m_rtc.set_clock_register(device_rtc_interface::RTC_MINUTE, 42);
	EXPECT_TRUE(m_rtc.changes.empty());
	m_rtc.clock_updated();
	ASSERT_EQ(1U, m_rtc.changes.size());
	// The hook receives the whole register set, so the values from the last set_time come along
	// with the one minute written since.
	EXPECT_EQ((rtc_time{ 2024, 6, 15, 7, 8, 42, 10 }), m_rtc.changes[0]);
}

TEST_F(RtcInterfaceTest, MachineSetsOnlyBatteryBackedClocksFromHostTime)
{
	rtc_device &other = m_machine.device<rtc_device>("rtc2");
	other.battery = false;
	m_rtc.y2k = true;

	// Wednesday 14 February 2024, 13:05:09 local time
	system_time systime(0);
	systime.local_time.year = 2024;
	// Months of system_time count from 0 and weekdays from 0 for Sunday, while the registers count
	// both from 1. Month 1 and weekday 3 must therefore arrive as 2 and 4.
	systime.local_time.month = 1;
	systime.local_time.mday = 14;
	systime.local_time.weekday = 3;
	systime.local_time.hour = 13;
	systime.local_time.minute = 5;
	systime.local_time.second = 9;
	systime.utc_time = systime.local_time;
	// Differs from the local hour, so a clock set from UTC would show 3 and not 13.
	systime.utc_time.hour = 3;

	m_machine.machine().set_rtc_datetime(systime);
	ASSERT_EQ(1U, m_rtc.changes.size());
	EXPECT_EQ((rtc_time{ 2024, 2, 14, 4, 13, 5, 9 }), m_rtc.changes[0]);
	EXPECT_TRUE(other.changes.empty());
	// The clock without a battery has had no time set at all, so its registers are still zero.
	EXPECT_EQ((rtc_time{ 0, 0, 0, 0, 0, 0, 0 }), other.registers());

	m_rtc.y2k = false;
	// Calling the clock directly takes the same year rule as set_time: the full 2024 is stored as
	// 24 once y2k is off.
	m_rtc.set_current_time(systime);
	EXPECT_EQ(24, m_rtc.get_clock_register(device_rtc_interface::RTC_YEAR));
}

TEST(RtcSystemTime, SplitsHostTimeLikeTheCLibrary)
{
	// 2024-02-29 12:34:56 UTC, a Thursday
	system_time const systime(std::time_t(1709210096));
	EXPECT_EQ(2024, systime.utc_time.year);
	// Months count from 0, so February is 1.
	EXPECT_EQ(1, systime.utc_time.month);
	EXPECT_EQ(29, systime.utc_time.mday);
	EXPECT_EQ(4, systime.utc_time.weekday);
	EXPECT_EQ(12, systime.utc_time.hour);
	EXPECT_EQ(34, systime.utc_time.minute);
	EXPECT_EQ(56, systime.utc_time.second);
	// The day of the year also counts from 0: 31 days of January and 28 of February come before
	// the 29th.
	EXPECT_EQ(59, systime.utc_time.day);

	// The local fields depend on the time zone of the host running the test, so they are compared
	// with localtime_r and not with fixed numbers.
	std::tm local{};
	std::time_t const t = systime.time;
	localtime_r(&t, &local);
	EXPECT_EQ(local.tm_year + 1900, systime.local_time.year);
	EXPECT_EQ(local.tm_hour, systime.local_time.hour);
	EXPECT_EQ(local.tm_wday, systime.local_time.weekday);
}

} // anonymous namespace
