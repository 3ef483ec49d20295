// The FPU's 80-bit arithmetic: the register format, the conversions in and
// out of it and the operations the FPU instructions call. Everything runs on
// the host's x87 extended type, whose control word holds the rounding mode
// and precision; a floatx80_rounding object sets them from one CPU's FPCR
// for the length of one instruction.
#ifndef VEXO_DEVICES_CPU_M68000_M68KFLOAT_H
#define VEXO_DEVICES_CPU_M68000_M68KFLOAT_H

#include "coretypes.h"

// the 80-bit register format of the FPU: sign and biased exponent, and the
// mantissa with its explicit integer bit. Laid out as the host's extended
// type (mantissa first, then the exponent word), so that the host unit loads
// a register and stores a result in place; built from the exponent word and
// the mantissa, in that order.
struct floatx80
{
	u64 low;
	u16 high;

	floatx80() = default;
	constexpr floatx80(u16 sign_exponent, u64 mantissa) : low(mantissa), high(sign_exponent) { }
};

// FPCR's rounding mode (bits 4-5) and precision (bits 6-7) on the host for
// its lifetime; the host's settings come back after it. Nothing is written
// when they already agree.
class floatx80_rounding
{
public:
	// inline: an FPU instruction sets it up around a single call of the layer
	explicit floatx80_rounding(u32 fpcr)
	{
		asm volatile("fnstcw %0" : "=m"(m_saved));
		u16 const wanted = control_word(m_saved, fpcr);
		m_changed = wanted != m_saved;
		if (m_changed)
			set_control(wanted);
	}
	~floatx80_rounding()
	{
		if (m_changed)
			set_control(m_saved);
	}
	floatx80_rounding(const floatx80_rounding &) = delete;
	floatx80_rounding &operator=(const floatx80_rounding &) = delete;

	// the host control word FPCR's mode and precision make from a given one:
	// FPCR rounds to nearest, to zero, down, up, and x87 to nearest, down,
	// up, to zero; FPCR's precisions are extended, single, double, extended,
	// x87's 24 bits 0, 53 bits 2, 64 bits 3 (bits 8-9, rounding in 10-11)
	static constexpr u16 control_word(u16 host, u32 fpcr)
	{
		constexpr u16 rounding[4] = { 0, 3, 1, 2 };
		constexpr u16 precision[4] = { 3, 0, 2, 3 };
		return u16((host & ~0x0f00) | (rounding[(fpcr >> 4) & 3] << 10) | (precision[(fpcr >> 6) & 3] << 8));
	}

private:
	// the operations after it are calls, which the compiler keeps on their side of it
	static void set_control(u16 cw) { asm volatile("fldcw %0" : : "m"(cw) : "memory"); }

	u16 m_saved;
	bool m_changed;
};

// exact conversions into the register format
floatx80 int32_to_floatx80(s32 value);
floatx80 float32_to_floatx80(float value);
floatx80 float64_to_floatx80(double value);

// conversions out of it, rounding by the mode in force (the integer ones to
// zero for _round_to_zero); NaN and positive overflow give 0x7fffffff,
// negative overflow 0x80000000
s32 floatx80_to_int32(floatx80 value);
s32 floatx80_to_int32_round_to_zero(floatx80 value);
float floatx80_to_float32(floatx80 value);
double floatx80_to_float64(floatx80 value);

// the arithmetic, rounded once to the precision and mode in force;
// rem is the IEEE remainder (exact), scale multiplies by 2 to the integer
// part of b
floatx80 floatx80_add(floatx80 a, floatx80 b);
floatx80 floatx80_sub(floatx80 a, floatx80 b);
floatx80 floatx80_mul(floatx80 a, floatx80 b);
floatx80 floatx80_div(floatx80 a, floatx80 b);
floatx80 floatx80_rem(floatx80 a, floatx80 b);
floatx80 floatx80_sqrt(floatx80 a);
// the same into a result in memory, which may be one of the operands: the
// host unit reads the operands and writes the result there itself, with no
// copy through integer registers between (an integer read of a value the
// host unit has just written waits for the write to finish)
void floatx80_add(floatx80 &result, const floatx80 &a, const floatx80 &b);
void floatx80_sub(floatx80 &result, const floatx80 &a, const floatx80 &b);
void floatx80_mul(floatx80 &result, const floatx80 &a, const floatx80 &b);
void floatx80_div(floatx80 &result, const floatx80 &a, const floatx80 &b);
void floatx80_sqrt(floatx80 &result, const floatx80 &a);
floatx80 floatx80_scale(floatx80 a, floatx80 b);
// single precision with single exponent range, in the mode in force
float float32_mul(float a, float b);
float float32_div(float a, float b);

// an integral value in 80 bits, by the mode in force or toward zero
floatx80 floatx80_round_to_int(floatx80 value);
floatx80 floatx80_round_to_int_round_to_zero(floatx80 value);
// -1 a below b, 0 equal (either zero's sign), 1 above, 2 unordered (a NaN)
int floatx80_compare(floatx80 a, floatx80 b);

// an exponent of all ones with a nonzero fraction (the integer bit aside)
bool floatx80_is_nan(floatx80 value);

// transcendentals: worked to 64 bits and to nearest, then rounded to the
// precision and mode in force
floatx80 floatx80_fsin(floatx80 a);
floatx80 floatx80_fcos(floatx80 a);
floatx80 floatx80_ftan(floatx80 a);
floatx80 floatx80_flognp1(floatx80 a);
floatx80 floatx80_flogn(floatx80 a);
floatx80 floatx80_flog10(floatx80 a);
floatx80 floatx80_flog2(floatx80 a);

#endif // VEXO_DEVICES_CPU_M68000_M68KFLOAT_H
