// The four-channel colour: clamping and packing, shifts that tell logical
// from arithmetic, signed comparisons and 32-bit wrap-around.
#include "video/rgbutil.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Loads known values into an rgbaint_t, applies an operation in place and reads the four 32-bit
// channels back through expect_channels in a, r, g, b order. Since operations overwrite their
// operand, set reloads it between cases, except where one result is meant to feed the next. Many
// operands sit at the limits of s32, where signed and unsigned, or wrapping and saturating,
// arithmetic part ways.
constexpr s32 S32_MIN = std::numeric_limits<s32>::min();
constexpr s32 S32_MAX = std::numeric_limits<s32>::max();

void expect_channels(const rgbaint_t &value, s32 a, s32 r, s32 g, s32 b)
{
	EXPECT_EQ(a, value.get_a32());
	EXPECT_EQ(r, value.get_r32());
	EXPECT_EQ(g, value.get_g32());
	EXPECT_EQ(b, value.get_b32());
}

TEST(RgbaInt, ClampedPackingOfOutOfRangeChannels)
{
	struct clamp_case { s32 a, r, g, b; u32 packed; };
	static constexpr clamp_case s_cases[] = {
		{ S32_MIN, -1, 0, 1, 0x00000001 },
		{ 254, 255, 256, S32_MAX, 0xfeffffff },
		{ S32_MAX, S32_MIN, 256, -1, 0xff00ff00 },
		{ 0, 255, 1, 254, 0x00ff01fe },
	};
	for (const clamp_case &c : s_cases)
	{
		rgbaint_t value(c.a, c.r, c.g, c.b);
		// Clamping while packing and clamping first must agree: 254, 255, 256, S32_MAX gives fe,
		// ff, ff, ff either way.
		EXPECT_EQ(c.packed, value.to_rgba_clamp()) << std::hex << c.packed;
		value.clamp_to_uint8();
		EXPECT_EQ(c.packed, value.to_rgba()) << std::hex << c.packed;
	}
	// unclamped packing keeps only each channel's low byte
	EXPECT_EQ(0x00ff0001U, rgbaint_t(256, -1, 0x300, 0x101).to_rgba());
}

TEST(RgbaInt, PackedValuesAndByteGetters)
{
	rgbaint_t value(0x80ff1234U);
	expect_channels(value, 0x80, 0xff, 0x12, 0x34);
	EXPECT_EQ(0x80ff1234U, value.to_rgba());
	value.set(rgba_t(0x01020304U));
	expect_channels(value, 1, 2, 3, 4);
	// The byte getters cut rather than clamp: -2 reads as 0xfe, where a clamp would give 0.
	value.set(-2, 0x1ff, 0, 0x7f);
	EXPECT_EQ(0xfe, value.get_a());
	EXPECT_EQ(0xff, value.get_r());
	EXPECT_EQ(0x7f, value.get_b());
	rgbaint_t other(7, 8, 9, 10);
	value.merge_alpha(other);
	expect_channels(value, 7, 0x1ff, 0, 0x7f);
}

TEST(RgbaInt, ShiftsOnNegativeChannels)
{
	rgbaint_t value(-16, -16, 16, S32_MIN);
	// Each channel has its own count. Zeros come in from the left, so -16, or 0xfffffff0, becomes
	// 0x0fffffff.
	value.shr(rgbaint_t(4, 0, 4, 31));
	expect_channels(value, 0x0fffffff, -16, 1, 1);

	value.set(-16, -16, 16, S32_MIN);
	value.sra(rgbaint_t(4, 0, 4, 31));
	expect_channels(value, -1, -16, 1, -1);

	value.set(-16, 1, 3, S32_MAX);
	value >>= 2;
	expect_channels(value, -4, 0, 0, S32_MAX / 4);

	// counts of 32 and more shift every bit out, but the sign
	value.set(-1, -1, 1, 1);
	value.shl(rgbaint_t(32, 31, 40, 1));
	expect_channels(value, 0, S32_MIN, 0, 2);
	value.set(-1, -1, -1, -1);
	value.sra_imm(200);
	expect_channels(value, -1, -1, -1, -1);
}

TEST(RgbaInt, ArithmeticWrapsAround)
{
	rgbaint_t value(S32_MAX, S32_MIN, 0x10000, 3);
	value.add_imm(1);
	expect_channels(value, S32_MIN, S32_MIN + 1, 0x10001, 4);
	value.set(S32_MAX, S32_MIN, 0x10000, 3);
	// Products keep their low 32 bits: 0x10000 * 0x10000 is 2^32 and leaves 0.
	value.mul_imm_rgba(2, 2, 0x10000, -1);
	expect_channels(value, -2, 0, 0, -3);
	value.set(1, 2, 3, 4);
	// The channel is taken from the immediate: 10 - 1 is 9, and S32_MIN - 4 wraps to S32_MAX - 3.
	value.subr_imm_rgba(10, 10, 10, S32_MIN);
	expect_channels(value, 9, 8, 7, S32_MAX - 3);
	value.set(10, 20, 30, 40);
	// The blue 4 is spread to all four factors, hence 10 * 4 = 40.
	value.mul(rgbaint_t(1, 2, 3, 4).select_blue32());
	expect_channels(value, 40, 80, 120, 160);
}

TEST(RgbaInt, ComparisonsAreSigned)
{
	rgbaint_t value(-1, 0, S32_MIN, S32_MAX);
	// A true comparison sets every bit of its channel, giving -1, and a false one gives 0.
	value.cmpgt_imm(0);
	expect_channels(value, 0, 0, 0, -1);
	value.set(-1, 0, S32_MIN, S32_MAX);
	value.cmplt(rgbaint_t(0, 0, S32_MAX, S32_MIN));
	expect_channels(value, -1, 0, -1, 0);
	value.set(-1, 0, 5, 6);
	value.cmpeq_imm_rgba(-1, 1, 5, 7);
	expect_channels(value, -1, 0, -1, 0);
}

TEST(RgbaInt, BitwiseForms)
{
	rgbaint_t value(0xff, 0xf0, 0x0f, -1);
	// Bits set in the argument are cleared: 0xff with 0x0f leaves 0xf0.
	value.andnot_reg(rgbaint_t(0x0f, 0xff, 0, 1));
	expect_channels(value, 0xf0, 0, 0x0f, -2);
	value.xor_imm(-1);
	expect_channels(value, ~0xf0, -1, ~0x0f, 1);
	value.and_imm_rgba(0xff, 0x0f, 0xf0, 3);
	expect_channels(value, 0x0f, 0x0f, 0xf0, 1);
}

} // anonymous namespace
