// The real-time clock interface.
#include "dirtc.h"

#include "machine/machine.h"

// Keeps a calendar in plain integer registers and passes it to the device through
// rtc_time_changed. Each advance adds one unit and carries upward, from seconds through minutes
// and hours to days, months and years. The carry steps hand the notification on to the last step
// reached, so one advance gives one call of the hook, with the registers already settled. Writes
// through set_clock_register bypass both the carry and the hook.
device_rtc_interface::device_rtc_interface(const machine_config &mconfig, device_t &device)
	: device_interface(device, "rtc")
{
	(void)mconfig;
}

device_rtc_interface::~device_rtc_interface() = default;

void device_rtc_interface::set_time(bool update, int year, int month, int day, int day_of_week, int hour, int minute, int second)
{
	// Without the y2k feature only two digits are kept, so 2024 is stored as 24.
	m_register[RTC_YEAR] = year_form(year);
	m_register[RTC_MONTH] = month;
	m_register[RTC_DAY] = day;
	m_register[RTC_DAY_OF_WEEK] = day_of_week;
	m_register[RTC_HOUR] = hour;
	m_register[RTC_MINUTE] = minute;
	m_register[RTC_SECOND] = second;
	if (update)
		clock_updated();
}

void device_rtc_interface::set_current_time(const system_time &systime)
{
	// the host counts months from 0 and weekdays from 0 = Sunday
	system_time::full_time const &local = systime.local_time;
	set_time(true, local.year, local.month + 1, local.mday, local.weekday + 1, local.hour, local.minute, local.second);
}

void device_rtc_interface::clock_updated()
{
	rtc_time_changed(m_register[RTC_YEAR], m_register[RTC_MONTH], m_register[RTC_DAY], m_register[RTC_DAY_OF_WEEK],
			m_register[RTC_HOUR], m_register[RTC_MINUTE], m_register[RTC_SECOND]);
}

void device_rtc_interface::advance_seconds()
{
	if (++m_register[RTC_SECOND] != 60)
	{
		clock_updated();
		return;
	}
	m_register[RTC_SECOND] = 0;
	carry_minute();
}

void device_rtc_interface::advance_minutes()
{
	carry_minute();
}

void device_rtc_interface::adjust_seconds()
{
	// 29 seconds round down and 30 round up; the latter carries like any other minute.
	bool const round_up = m_register[RTC_SECOND] > 29;
	m_register[RTC_SECOND] = 0;
	if (!round_up)
	{
		clock_updated();
		return;
	}
	carry_minute();
}

void device_rtc_interface::advance_days()
{
	m_register[RTC_DAY]++;
	// Weekdays run from 1 to 7, independently of the date.
	if (++m_register[RTC_DAY_OF_WEEK] == 8)
		m_register[RTC_DAY_OF_WEEK] = 1;

	// a month register outside 1-12 has no length to roll over at
	int const month = m_register[RTC_MONTH];
	if ((month >= 1) && (month <= 12))
	{
		if (m_register[RTC_DAY] > DAYS_PER_MONTH[month - 1])
		{
			// Day 29 of February stays only in a year divisible by 4. The next advance makes it
			// 30, which fails this test and becomes March 1.
			bool const leap_day = (m_register[RTC_DAY] == 29) && (month == 2) && rtc_feature_leap_year() && !(m_register[RTC_YEAR] % 4);
			if (!leap_day)
			{
				m_register[RTC_DAY] = 1;
				m_register[RTC_MONTH]++;
			}
		}

		if (m_register[RTC_MONTH] == 13)
		{
			m_register[RTC_MONTH] = 1;
			m_register[RTC_YEAR]++;
			// A two-digit year goes from 99 to 0.
			if (!rtc_feature_y2k() && (m_register[RTC_YEAR] >= 100))
				m_register[RTC_YEAR] = 0;
		}
	}

	clock_updated();
}

// minute += 1 with the carry into the hour and, at midnight, the day
void device_rtc_interface::carry_minute()
{
	if (++m_register[RTC_MINUTE] == 60)
	{
		m_register[RTC_MINUTE] = 0;
		m_register[RTC_HOUR]++;
	}
	// Called even when the minute did not wrap, because carry_hour also does the notification.
	carry_hour();
}

void device_rtc_interface::carry_hour()
{
	if (m_register[RTC_HOUR] != 24)
	{
		clock_updated();
		return;
	}
	m_register[RTC_HOUR] = 0;
	advance_days();
}
