// The 80-bit to double conversion against the expected bit patterns, worked
// out by hand, and against the host's own narrowing of a long double.
#include "extfloat80.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cstring>

namespace {

// The bits are compared, not the doubles: with == a wrong sign on zero would pass, as -0.0 equals
// +0.0, and a correct NaN would fail, as NaN is unequal to itself.
u64 f64_bits(double value)
{
	u64 bits;
	std::memcpy(&bits, &value, sizeof(bits));
	return bits;
}

// the host's narrowing, under round to nearest
u64 host_f64_bits(const extFloat80M &value)
{
	// The two copies below rely on the x87 layout: a 64-bit significand in the first 8 bytes, then
	// sign and exponent in the next 2. A host whose long double has 53 or 113 bits of precision
	// stops here at compile time.
	static_assert(LDBL_MANT_DIG == 64);
	long double extended = 0;
	std::memcpy(&extended, &value.signif, 8);
	std::memcpy(reinterpret_cast<char *>(&extended) + 8, &value.signExp, 2);
	return f64_bits(double(extended));
}

// In sign_exp, bit 15 is the sign and the low 15 bits are the exponent plus 0x3fff. So 0x3c00
// means 2^-1023, as 0x3c00 - 0x3fff = -1023.
struct ext80_conversion
{
	const char *what;
	u16 sign_exp;
	u64 signif;
	u64 expected;
};

// bit 63 of the significand is the integer bit; bit 10 is 2^-53 of it
constexpr u64 EXT80_ONE = u64(1) << 63;

// A normal double drops the low 11 bits of the significand. With 3 << 10, bit 11 (the last one
// kept) is odd and bit 10 is exactly half, so the result goes up to the even 2.
const ext80_conversion s_ext80_conversions[] = {
	{ "+0", 0x0000, 0, 0x0000000000000000 },
	{ "-0", 0x8000, 0, 0x8000000000000000 },
	{ "1", 0x3fff, EXT80_ONE, 0x3ff0000000000000 },
	{ "-2", 0xc000, EXT80_ONE, 0xc000000000000000 },
	{ "+inf", 0x7fff, EXT80_ONE, 0x7ff0000000000000 },
	{ "-inf", 0xffff, EXT80_ONE, 0xfff0000000000000 },
	{ "quiet NaN", 0x7fff, 0xc000000000000000, 0x7ff8000000000000 },
	{ "negative NaN", 0xffff, 0xc000000000000000, 0xfff8000000000000 },
	{ "NaN payload", 0x7fff, 0xc000000000001000, 0x7ff8000000000002 },
	{ "signalling NaN, quieted", 0x7fff, 0xa000000000000000, 0x7ffc000000000000 },
	{ "tie to even, down", 0x3fff, EXT80_ONE | (u64(1) << 10), 0x3ff0000000000000 },
	{ "tie to even, up", 0x3fff, EXT80_ONE | (u64(3) << 10), 0x3ff0000000000002 },
	{ "just above a tie", 0x3fff, EXT80_ONE | (u64(1) << 10) | 1, 0x3ff0000000000001 },
	{ "just below a tie", 0x3fff, EXT80_ONE | ((u64(1) << 10) - 1), 0x3ff0000000000000 },
	{ "largest double", 0x43fe, 0xfffffffffffff800, 0x7fefffffffffffff },
	{ "rounds past the largest", 0x43fe, 0xfffffffffffffc00, 0x7ff0000000000000 },
	{ "largest extended", 0x7ffe, ~u64(0), 0x7ff0000000000000 },
	{ "2^-1023, a subnormal double", 0x3c00, EXT80_ONE, 0x0008000000000000 },
	{ "2^-1074, the least subnormal", 0x3bcd, EXT80_ONE, 0x0000000000000001 },
	{ "2^-1075, a tie to zero", 0x3bcc, EXT80_ONE, 0x0000000000000000 },
	{ "1.5 x 2^-1075, up to the least", 0x3bcc, 0xc000000000000000, 0x0000000000000001 },
	{ "-2^-1075", 0xbbcc, EXT80_ONE, 0x8000000000000000 },
	{ "a subnormal extended", 0x0000, 1, 0x0000000000000000 },
	{ "a negative subnormal extended", 0x8000, 0x4000000000000000, 0x8000000000000000 },
	{ "1/3", 0x3ffd, 0xaaaaaaaaaaaaaaab, 0x3fd5555555555555 } };

} // anonymous namespace


TEST(ExtFloat80, ConvertsToTheNearestDoubleTiesToEven)
{
	for (const ext80_conversion &c : s_ext80_conversions)
	{
		extFloat80M const value{ c.signif, c.sign_exp };
		EXPECT_EQ(c.expected, f64_bits(extF80M_to_f64(&value))) << c.what;
		EXPECT_EQ(host_f64_bits(value), f64_bits(extF80M_to_f64(&value))) << c.what;
	}
}

TEST(ExtFloat80, RoundsToNearestWhateverTheHostMode)
{
	int const saved = std::fegetround();
	for (int mode : { FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO })
	{
		ASSERT_EQ(0, std::fesetround(mode));
		// Rounding downward or toward zero would cut this to 0x3ff0000000000000. Rounding downward
		// would also push the negative tie below to 0xbff0000000000001.
		extFloat80M const up{ EXT80_ONE | (u64(1) << 10) | 1, 0x3fff };
		extFloat80M const tie{ EXT80_ONE | (u64(1) << 10), 0xbfff };
		EXPECT_EQ(0x3ff0000000000001U, f64_bits(extF80M_to_f64(&up))) << mode;
		EXPECT_EQ(0xbff0000000000000U, f64_bits(extF80M_to_f64(&tie))) << mode;
		EXPECT_EQ(mode, std::fegetround()) << "the mode comes back";
	}
	std::fesetround(saved);
}
