// The real-time clock interface: a calendar in seven registers, set from the
// host's time and advanced by the device's own timers, with one hook that
// tells the device of every change.
#ifndef VEXO_EMU_DIRTC_H
#define VEXO_EMU_DIRTC_H

#include "device.h"

struct system_time;

class device_rtc_interface : public device_interface
{
public:
	// register indices
	enum
	{
		RTC_SECOND = 0,
		RTC_MINUTE,
		RTC_HOUR,
		RTC_DAY,
		RTC_MONTH,
		RTC_DAY_OF_WEEK,
		RTC_YEAR,
		RTC_REGISTER_COUNT
	};

	device_rtc_interface(const machine_config &mconfig, device_t &device);
	~device_rtc_interface() override;

	// calls rtc_time_changed only when update is set
	void set_time(bool update, int year, int month, int day, int day_of_week, int hour, int minute, int second);
	void set_current_time(const system_time &systime);

	virtual bool rtc_feature_y2k() const { return false; }
	virtual bool rtc_feature_leap_year() const { return false; }
	virtual bool rtc_battery_backed() const { return true; }

	static int convert_to_bcd(int value) { return ((value / 10) << 4) | (value % 10); }
	static int bcd_to_integer(u8 value) { return (value >> 4) * 10 + (value & 0x0f); }

	// raw access, without the hook
	void set_clock_register(int index, int value) { m_register[index] = value; }
	int get_clock_register(int index) const { return m_register[index]; }

	void clock_updated();
	void advance_seconds();
	void advance_minutes();
	void advance_days();
	// rounds to the nearest minute
	void adjust_seconds();

protected:
	static constexpr int DAYS_PER_MONTH[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };

	virtual void rtc_time_changed(int year, int month, int day, int day_of_week, int hour, int minute, int second) = 0;

private:
	int year_form(int year) const { return rtc_feature_y2k() ? year : (year % 100); }
	void carry_minute();
	void carry_hour();

	int m_register[RTC_REGISTER_COUNT] = { };
};

#endif // VEXO_EMU_DIRTC_H
