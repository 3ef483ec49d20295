// Integer arithmetic the emulated hardware needs in widths the language
// does not give directly: 32 x 32 products, 64 / 32 divisions, bit counts.
// Division callers guarantee a non-zero divisor and a quotient that fits
// 32 bits.
#ifndef VEXO_LIB_UTIL_INTMATH_H
#define VEXO_LIB_UTIL_INTMATH_H

#include "coretypes.h"

#include <bit>

constexpr s64 mul_32x32(s32 a, s32 b) { return s64(a) * s64(b); }
constexpr u64 mulu_32x32(u32 a, u32 b) { return u64(a) * u64(b); }

constexpr s32 mul_32x32_hi(s32 a, s32 b) { return s32(u32(u64(mul_32x32(a, b)) >> 32)); }
constexpr u32 mulu_32x32_hi(u32 a, u32 b) { return u32(mulu_32x32(a, b) >> 32); }

// the low 32 bits of the product shifted right; arithmetically for the signed form
constexpr s32 mul_32x32_shift(s32 a, s32 b, u8 shift) { return s32(u32(u64(mul_32x32(a, b) >> shift))); }
constexpr u32 mulu_32x32_shift(u32 a, u32 b, u8 shift) { return u32(mulu_32x32(a, b) >> shift); }

constexpr s32 div_64x32(s64 a, s32 b) { return s32(a / b); }
constexpr u32 divu_64x32(u64 a, u32 b) { return u32(a / b); }

constexpr s32 div_64x32_rem(s64 a, s32 b, s32 *remainder)
{
	*remainder = s32(a % b);
	return s32(a / b);
}

constexpr u32 divu_64x32_rem(u64 a, u32 b, u32 *remainder)
{
	*remainder = u32(a % b);
	return u32(a / b);
}

constexpr s32 mod_64x32(s64 a, s32 b) { return s32(a % b); }
constexpr u32 modu_64x32(u64 a, u32 b) { return u32(a % b); }

// (a << shift) / b with a widened to 64 bits first; multiplied, since a may be negative
constexpr s32 div_32x32_shift(s32 a, s32 b, u8 shift) { return s32((s64(a) * (s64(1) << shift)) / b); }
constexpr u32 divu_32x32_shift(u32 a, u32 b, u8 shift) { return u32((u64(a) << shift) / b); }

// 32 for a value without a one bit
constexpr u8 count_leading_zeros(u32 value) { return u8(std::countl_zero(value)); }
// 32 for a value without a zero bit
constexpr u8 count_leading_ones(u32 value) { return u8(std::countl_one(value)); }

constexpr float recip_approx(float value) { return 1.0f / value; }

#endif // VEXO_LIB_UTIL_INTMATH_H
