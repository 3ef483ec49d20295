// Crystal-derived clocks. A clock written as an XTAL remembers the crystal it
// comes from through multiplications and divisions, and that crystal is
// checked against the frequencies known to exist when a device or a screen
// is configured with it, which catches mistyped clock values.
#ifndef VEXO_EMU_XTAL_H
#define VEXO_EMU_XTAL_H

#include "coretypes.h"

#include <cstddef>
#include <string>
#include <type_traits>

class XTAL
{
public:
	static constexpr std::size_t known_xtal_count = 384;
	// in Hz, strictly ascending
	static const double known_xtals[known_xtal_count];

	constexpr explicit XTAL(double base_clock) noexcept : m_base_clock(base_clock), m_current_clock(base_clock) { }
	constexpr XTAL(double base_clock, double current_clock) noexcept : m_base_clock(base_clock), m_current_clock(current_clock) { }

	constexpr double dvalue() const noexcept { return m_current_clock; }
	// truncated after a thousandth of a hertz of slack, so that 3 x (1/3 of
	// a clock) is still the clock; out-of-range values saturate
	constexpr u32 value() const noexcept
	{
		double const clock = m_current_clock + 0.001;
		if (!(clock >= 0.0))
			return 0;
		return (clock < 4294967296.0) ? u32(clock) : ~u32(0);
	}
	constexpr double base() const noexcept { return m_base_clock; }

	template <typename T> requires std::is_arithmetic_v<T>
	constexpr XTAL operator*(T mult) const noexcept { return XTAL(m_base_clock, m_current_clock * mult); }
	template <typename T> requires std::is_arithmetic_v<T>
	constexpr XTAL operator/(T div) const noexcept { return XTAL(m_base_clock, m_current_clock / div); }

	// True when the frequency is a known crystal. A miss leaves the known
	// crystals around it for the error text.
	static bool validate(double value);

	// Throws the fatal error naming the crystal and its nearest known ones
	// when the base crystal is unknown; the context says what was being
	// configured.
	void validate(const char *context) const;
	void validate(const std::string &context) const;

	[[noreturn]] static void fail(double base_clock, const std::string &context);

private:
	// Per thread: configurations are also built off the main thread, for
	// the system list, the audit and the XML description.
	static thread_local double last_correct_value;
	static thread_local double xtal_error_low;
	static thread_local double xtal_error_high;

	double m_base_clock;
	double m_current_clock;
};

template <typename T> requires std::is_arithmetic_v<T>
constexpr XTAL operator*(T mult, const XTAL &xtal) noexcept { return xtal * mult; }

#endif // VEXO_EMU_XTAL_H
