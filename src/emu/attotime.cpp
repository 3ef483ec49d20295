/*
 * Carries out the attotime conversions that need floating point, plus the text form. The public
 * templates and the XTAL overloads end in three private helpers: ticks_at multiplies a time out,
 * while period_of and ticks_of build one, going through from_double wherever whole seconds may
 * arise. Bad frequencies do not trap: zero, negative or NaN gives zero ticks or never. as_string
 * is the one routine with state, a ring of static buffers shared by its callers.
 */
#include "attotime.h"

#include "xtal.h"

#include <cmath>
#include <cstdio>


namespace {

// Entry n is 10^(9-n): dividing a nine-digit group by it leaves the first n digits, so 123456789
// with n = 3 gives 123.
constexpr u32 s_divisors[10] = { 1'000'000'000, 100'000'000, 10'000'000, 1'000'000, 100'000, 10'000, 1'000, 100, 10, 1 };

} // anonymous namespace


double attotime::as_hz() const noexcept
{
	if (m_seconds == 0)
		return double(ATTOSECONDS_PER_SECOND) / double(m_attoseconds);
	if (is_never())
		return 0.0;
	return 1.0 / as_double();
}

u64 attotime::ticks_at(double frequency) const noexcept
{
	const double ticks = as_double() * frequency;
	if (!(ticks > 0.0))
		return 0;
	// The bound is 2^64; converting a double that large to u64 is undefined, so the count
	// saturates.
	if (ticks >= 18446744073709551616.0)
		return ~u64(0);
	return u64(ticks);
}

attotime attotime::period_of(double hz) noexcept
{
	if (!(hz > 0.0))
		return never_value();
	if (hz > 1.0)
		return attotime(0, attoseconds_t(double(ATTOSECONDS_PER_SECOND) / hz));
	return from_double(1.0 / hz);
}

// a crystal clock counts as its current frequency, as a double
u64 attotime::as_ticks(const XTAL &xtal) const noexcept
{
	return ticks_at(xtal.dvalue());
}

attotime attotime::from_hz(const XTAL &xtal) noexcept
{
	return period_of(xtal.dvalue());
}

attotime attotime::from_ticks(u64 ticks, const XTAL &xtal) noexcept
{
	return ticks_of(ticks, xtal.dvalue());
}

attotime attotime::ticks_of(u64 ticks, double frequency) noexcept
{
	if (!(frequency > 0.0))
		return never_value();
	return from_double(double(ticks) / frequency);
}

attotime attotime::from_double(double seconds) noexcept
{
	// NaN and values past the finite range have no fields to convert to
	if (!(seconds < double(ATTOTIME_MAX_SECONDS)))
		return never_value();
	if (seconds < double(INT32_MIN))
		return attotime(INT32_MIN, 0);

	// floor keeps the fraction non-negative: -0.25 becomes -1 second plus 0.75 of a second in
	// attoseconds.
	const double whole = std::floor(seconds);
	attoseconds_t attos = attoseconds_t((seconds - whole) * double(ATTOSECONDS_PER_SECOND));
	seconds_t secs = seconds_t(whole);

	// the fraction of a tiny negative value rounds up to a whole second
	if (attos >= ATTOSECONDS_PER_SECOND)
	{
		attos -= ATTOSECONDS_PER_SECOND;
		if (++secs >= ATTOTIME_MAX_SECONDS)
			return never_value();
	}
	return attotime(secs, attos);
}

const char *attotime::as_string(int precision) const
{
	// eight rotating buffers: a result stays valid for eight further calls
	static char s_buffers[8][30];
	static unsigned s_next = 0;
	char *const buffer = s_buffers[s_next++ % 8];
	constexpr std::size_t size = sizeof(s_buffers[0]);

	if (precision < 0)
		precision = 0;
	else if (precision > 18)
		precision = 18;

	if (m_seconds == ATTOTIME_MAX_SECONDS && m_attoseconds == 0)
	{
		std::snprintf(buffer, size, "%-*s", precision, "(never)");
	}
	else if (precision == 0)
	{
		std::snprintf(buffer, size, "%d", m_seconds);
	}
	else if (precision <= 9)
	{
		const u32 nsec = u32(m_attoseconds / ATTOSECONDS_PER_NANOSECOND) / s_divisors[precision];
		std::snprintf(buffer, size, "%d.%0*u", m_seconds, precision, nsec);
	}
	else
	{
		const u32 nsec = u32(m_attoseconds / ATTOSECONDS_PER_NANOSECOND);
		// Digits 10 to 18 come from the remainder below a nanosecond, cut rather than rounded.
		const u32 sub = u32(m_attoseconds % ATTOSECONDS_PER_NANOSECOND) / s_divisors[precision - 9];
		std::snprintf(buffer, size, "%d.%09u%0*u", m_seconds, nsec, precision - 9, sub);
	}
	return buffer;
}
