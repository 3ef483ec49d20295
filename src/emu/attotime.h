// Emulated time: whole seconds plus attoseconds, exact integer arithmetic and a
// saturating "never".
#ifndef VEXO_EMU_ATTOTIME_H
#define VEXO_EMU_ATTOTIME_H

#include "coretypes.h"

#include <compare>
#include <concepts>

using attoseconds_t = s64;
using seconds_t = s32;

// The base of the two digits that multiplication and division split the fraction into.
constexpr attoseconds_t ATTOSECONDS_PER_SECOND_SQRT = 1'000'000'000;
constexpr attoseconds_t ATTOSECONDS_PER_SECOND = ATTOSECONDS_PER_SECOND_SQRT * ATTOSECONDS_PER_SECOND_SQRT;
constexpr attoseconds_t ATTOSECONDS_PER_MILLISECOND = ATTOSECONDS_PER_SECOND / 1'000;
constexpr attoseconds_t ATTOSECONDS_PER_MICROSECOND = ATTOSECONDS_PER_SECOND / 1'000'000;
constexpr attoseconds_t ATTOSECONDS_PER_NANOSECOND = ATTOSECONDS_PER_SECOND / 1'000'000'000;

// A time with this many seconds or more reads as never, so finite times stay below it.
constexpr seconds_t ATTOTIME_MAX_SECONDS = 1'000'000'000;

class XTAL;


// The value is m_seconds plus m_attoseconds / 10^18, with the fraction kept in 0 to 10^18 - 1 even
// for negative times: -0.25 s is { -1, 750'000'000'000'000'000 }. Each time then has one
// representation, which the member-by-member comparisons depend on.
class attotime
{
public:
	constexpr attotime() noexcept : m_seconds(0), m_attoseconds(0) { }
	// Stores both fields as given, without carrying, so the caller must pass a fraction already in
	// range.
	constexpr attotime(seconds_t secs, attoseconds_t attos) noexcept : m_seconds(secs), m_attoseconds(attos) { }
	constexpr attotime(const attotime &) noexcept = default;
	constexpr attotime &operator=(const attotime &) noexcept = default;

	static const attotime zero;
	static const attotime never;

	constexpr seconds_t seconds() const noexcept { return m_seconds; }
	constexpr attoseconds_t attoseconds() const noexcept { return m_attoseconds; }

	constexpr bool is_zero() const noexcept { return m_seconds == 0 && m_attoseconds == 0; }
	// Tests the seconds alone, unlike a comparison with never, which also needs a zero fraction.
	constexpr bool is_never() const noexcept { return m_seconds >= ATTOTIME_MAX_SECONDS; }

	// conversions out
	constexpr double as_double() const noexcept { return double(m_attoseconds) * 1e-18 + double(m_seconds); }
	constexpr attoseconds_t as_attoseconds() const noexcept;
	double as_hz() const noexcept;
	double as_khz() const noexcept { return as_hz() * 1e-3; }
	double as_mhz() const noexcept { return as_hz() * 1e-6; }
	constexpr u64 as_ticks(u32 frequency) const noexcept;
	template <std::floating_point T> u64 as_ticks(T frequency) const noexcept { return ticks_at(double(frequency)); }
	u64 as_ticks(const XTAL &xtal) const noexcept;
	const char *as_string(int precision = 9) const;

	// conversions in
	static constexpr attotime from_seconds(s32 seconds) noexcept { return attotime(seconds, 0); }
	static constexpr attotime from_msec(s64 msec) noexcept { return from_units(msec, 1'000, ATTOSECONDS_PER_MILLISECOND); }
	static constexpr attotime from_usec(s64 usec) noexcept { return from_units(usec, 1'000'000, ATTOSECONDS_PER_MICROSECOND); }
	static constexpr attotime from_nsec(s64 nsec) noexcept { return from_units(nsec, 1'000'000'000, ATTOSECONDS_PER_NANOSECOND); }
	static constexpr attotime from_hz(u32 hz) noexcept;
	// Without this overload a negative int would convert to a huge u32 frequency instead of giving
	// never.
	static constexpr attotime from_hz(int hz) noexcept { return (hz > 0) ? from_hz(u32(hz)) : never_value(); }
	template <std::floating_point T> static attotime from_hz(T hz) noexcept { return period_of(double(hz)); }
	static attotime from_hz(const XTAL &xtal) noexcept;
	static constexpr attotime from_ticks(u64 ticks, u32 frequency) noexcept;
	template <std::floating_point T> static attotime from_ticks(u64 ticks, T frequency) noexcept { return ticks_of(ticks, double(frequency)); }
	static attotime from_ticks(u64 ticks, const XTAL &xtal) noexcept;
	static attotime from_double(double seconds) noexcept;

	// arithmetic
	constexpr attotime &operator+=(const attotime &right) noexcept;
	constexpr attotime &operator-=(const attotime &right) noexcept;
	constexpr attotime &operator*=(u32 factor) noexcept;
	constexpr attotime &operator/=(u32 divisor) noexcept;

	// seconds first, then attoseconds, both signed
	constexpr bool operator==(const attotime &) const noexcept = default;
	constexpr std::strong_ordering operator<=>(const attotime &) const noexcept = default;

	// The defaulted comparisons go through the fields in declaration order, so seconds must stay
	// first.
	seconds_t m_seconds;
	attoseconds_t m_attoseconds;

private:
	static constexpr attotime never_value() noexcept { return attotime(ATTOTIME_MAX_SECONDS, 0); }
	static constexpr attotime from_units(s64 count, s64 per_second, attoseconds_t unit) noexcept;

	// the floating-point forms are templates so that an integer frequency picks the exact form
	u64 ticks_at(double frequency) const noexcept;
	static attotime period_of(double hz) noexcept;
	static attotime ticks_of(u64 ticks, double frequency) noexcept;
};

// Defined out here because the class is still incomplete inside its own body and cannot hold a
// constexpr member of its own type.
inline constexpr attotime attotime::zero{ 0, 0 };
inline constexpr attotime attotime::never{ ATTOTIME_MAX_SECONDS, 0 };


//**************************************************************************
//  INLINE IMPLEMENTATION
//**************************************************************************

constexpr attoseconds_t attotime::as_attoseconds() const noexcept
{
	if (m_seconds == 0)
		return m_attoseconds;
	// Only times within a second of zero are exact: { -1, 0.75 * 10^18 } gives -0.25 * 10^18.
	// Anything further out saturates to plus or minus one second.
	if (m_seconds == -1)
		return m_attoseconds - ATTOSECONDS_PER_SECOND;
	return (m_seconds > 0) ? ATTOSECONDS_PER_SECOND : -ATTOSECONDS_PER_SECOND;
}

constexpr u64 attotime::as_ticks(u32 frequency) const noexcept
{
	// Whole ticks in the fraction, truncated. Worked out directly rather than
	// through operator*= so that frequencies above 10^9 Hz, whose fraction can
	// hold 10^9 ticks or more, do not saturate to never.
	const u64 high = u64(m_attoseconds) / u64(ATTOSECONDS_PER_SECOND_SQRT);
	// Both digits are below 10^9 and the frequency below 2^32, so each product stays under 4.3 *
	// 10^18 and fits in 64 bits. Half a second at 48000 Hz has high = 500'000'000 and gives 24000
	// ticks.
	const u64 low = u64(m_attoseconds) % u64(ATTOSECONDS_PER_SECOND_SQRT);
	const u64 carry = (low * frequency) / u64(ATTOSECONDS_PER_SECOND_SQRT);
	const u64 fraction_ticks = (high * frequency + carry) / u64(ATTOSECONDS_PER_SECOND_SQRT);
	return u64(u32(m_seconds)) * frequency + fraction_ticks;
}

constexpr attotime attotime::from_hz(u32 hz) noexcept
{
	if (hz == 0)
		return never_value();
	// 10^18 / 1 would put a full second into the fraction, which must stay below one.
	if (hz == 1)
		return attotime(1, 0);
	return attotime(0, ATTOSECONDS_PER_SECOND / hz);
}

constexpr attotime attotime::from_ticks(u64 ticks, u32 frequency) noexcept
{
	if (frequency == 0)
		return never_value();
	// The truncated period equals from_hz(frequency) above 1 Hz. Whole seconds are split off
	// below, so the truncation does not build up past one second: 4 ticks at 3 Hz give { 1,
	// 333'333'333'333'333'333 }.
	const attoseconds_t period = ATTOSECONDS_PER_SECOND / frequency;
	if (ticks < frequency)
		return attotime(0, attoseconds_t(ticks) * period);
	const u64 whole = ticks / frequency;
	if (whole >= u64(ATTOTIME_MAX_SECONDS))
		return never_value();
	return attotime(seconds_t(whole), attoseconds_t(ticks % frequency) * period);
}

constexpr attotime attotime::from_units(s64 count, s64 per_second, attoseconds_t unit) noexcept
{
	// floor division keeps the fraction non-negative for negative counts
	s64 whole = count / per_second;
	// C++ division truncates toward zero. For -1500 ms it yields -1 and -500, which the adjustment
	// turns into -2 seconds and +500 ms.
	s64 part = count % per_second;
	if (part < 0)
	{
		part += per_second;
		--whole;
	}
	if (whole >= s64(ATTOTIME_MAX_SECONDS))
		return never_value();
	// Counts too negative for the 32-bit seconds field are pinned to its minimum.
	if (whole < s64(INT32_MIN))
		return attotime(INT32_MIN, 0);
	return attotime(seconds_t(whole), part * unit);
}

constexpr attotime &attotime::operator+=(const attotime &right) noexcept
{
	if (is_never() || right.is_never())
		return *this = never_value();

	// The sum is formed in 64 bits and checked before it is narrowed. Two fractions add to less
	// than two seconds, so a single carry is enough.
	s64 secs = s64(m_seconds) + right.m_seconds;
	attoseconds_t attos = m_attoseconds + right.m_attoseconds;
	if (attos >= ATTOSECONDS_PER_SECOND)
	{
		attos -= ATTOSECONDS_PER_SECOND;
		++secs;
	}
	if (secs >= ATTOTIME_MAX_SECONDS)
		return *this = never_value();

	m_seconds = seconds_t(secs);
	m_attoseconds = attos;
	return *this;
}

constexpr attotime &attotime::operator-=(const attotime &right) noexcept
{
	if (is_never())
		return *this = never_value();

	s64 secs = s64(m_seconds) - right.m_seconds;
	attoseconds_t attos = m_attoseconds - right.m_attoseconds;
	// Borrows one second to bring the fraction back into range: 2.25 - 0.5 goes through 2 s and
	// -0.25 s to 1 s and 0.75 s.
	if (attos < 0)
	{
		attos += ATTOSECONDS_PER_SECOND;
		--secs;
	}

	m_seconds = seconds_t(secs);
	m_attoseconds = attos;
	return *this;
}

constexpr attotime &attotime::operator*=(u32 factor) noexcept
{
	// Tested before the zero factor, so never times zero is still never.
	if (is_never())
		return *this = never_value();
	if (factor == 0)
		return *this = attotime(0, 0);

	// two base-10^9 digits of fraction keep every product within 64 bits
	constexpr u64 digit = u64(ATTOSECONDS_PER_SECOND_SQRT);
	const u64 high = u64(m_attoseconds) / digit;
	const u64 low = u64(m_attoseconds) % digit;

	// Schoolbook multiplication, carrying from the low digit to the high one and on into the
	// seconds. For 0.5 s times 3, q is 1'500'000'000: new_high keeps 500'000'000 and one second
	// carries, giving 1.5 s.
	const u64 p = low * factor;
	const u64 new_low = p % digit;
	const u64 q = high * factor + p / digit;
	const u64 new_high = q % digit;
	const u64 s = u64(u32(m_seconds)) * factor + q / digit;

	if (s >= u64(ATTOTIME_MAX_SECONDS))
		return *this = never_value();

	m_seconds = seconds_t(s);
	m_attoseconds = attoseconds_t(new_high * digit + new_low);
	return *this;
}

constexpr attotime &attotime::operator/=(u32 divisor) noexcept
{
	if (is_never())
		return *this = never_value();
	// Dividing by zero leaves the time as it was.
	if (divisor == 0)
		return *this;

	// long division in three base-10^9 digits, rounded to the nearest attosecond
	constexpr u64 digit = u64(ATTOSECONDS_PER_SECOND_SQRT);
	const u64 high = u64(m_attoseconds) / digit;
	const u64 low = u64(m_attoseconds) % digit;
	const u32 secs = u32(m_seconds);

	// Each remainder is scaled by 10^9 and joined to the next digit; being below 2^32, it keeps t1
	// and t2 within 64 bits. For 2 s / 3 both fraction digits come out as 666'666'666 with r3 = 2,
	// so the last place rounds up to 7.
	const u64 r1 = secs % divisor;
	const u64 t1 = r1 * digit + high;
	const u64 t2 = (t1 % divisor) * digit + low;
	const u64 r3 = t2 % divisor;

	seconds_t new_seconds = seconds_t(secs / divisor);
	attoseconds_t attos = attoseconds_t((t1 / divisor) * digit + t2 / divisor);
	if (2 * r3 >= divisor)
		++attos;
	// Rounding can complete a second: { 1, 999'999'999'999'999'999 } / 2 reaches 10^18 attoseconds
	// and becomes { 1, 0 }.
	if (attos >= ATTOSECONDS_PER_SECOND)
	{
		attos = 0;
		++new_seconds;
	}

	m_seconds = new_seconds;
	m_attoseconds = attos;
	return *this;
}

// The free operators work on a copy through the compound forms, so saturation, never and rounding
// are the same in both.
constexpr attotime operator+(const attotime &left, const attotime &right) noexcept
{
	attotime result(left);
	return result += right;
}

constexpr attotime operator-(const attotime &left, const attotime &right) noexcept
{
	attotime result(left);
	return result -= right;
}

constexpr attotime operator*(const attotime &left, u32 factor) noexcept
{
	attotime result(left);
	return result *= factor;
}

constexpr attotime operator*(u32 factor, const attotime &right) noexcept
{
	attotime result(right);
	return result *= factor;
}

constexpr attotime operator/(const attotime &left, u32 divisor) noexcept
{
	attotime result(left);
	return result /= divisor;
}

#endif // VEXO_EMU_ATTOTIME_H
