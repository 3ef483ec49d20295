// The validity run's tests of the build itself: the host's byte order, the
// integer helpers against plain wide arithmetic, and every rgbaint_t
// operation against the same arithmetic done channel by channel.
#include "validity.h"

#include "video/rgbutil.h"

#include "intmath.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

namespace {

constexpr s32 S32_MIN = std::numeric_limits<s32>::min();
constexpr s32 S32_MAX = std::numeric_limits<s32>::max();

// two draws, the second above the first's 15 significant bits
u32 random_u32()
{
	// The two draws stand in statements of their own because the order of two calls within one
	// expression is unspecified; this way a given seed yields the same value whichever compiler
	// built the code.
	u32 const r0 = u32(std::rand());
	u32 const r1 = u32(std::rand());
	return r0 ^ (r1 << 15);
}

// Both halves are named first to fix the order of the draws. Where std::rand gives only 15 bits,
// each half has 30 bits and the two join without overlap, for 62 bits in all; with wider draws the
// overlapping bits are mixed by the XOR.
u64 random_u64()
{
	u64 const low = random_u32();
	u64 const high = random_u32();
	return low ^ (high << 30);
}

s32 random_s32() { return s32(random_u32()); }

// Positive and non-zero; the most negative value has no positive
// counterpart and is drawn again.
template <typename T, typename Draw>
T positive(T value, Draw draw)
{
	// This test has to come before the negation below, since negating the most negative value
	// overflows a signed type. The draw may return the unsigned type of the same width, hence the
	// cast to T.
	while (value == std::numeric_limits<T>::min())
		value = T(draw());
	// Zero becomes 1 because callers divide by the result.
	if (value == 0)
		value = 1;
	return (value < 0) ? T(-value) : value;
}

// the four channels as plain integers, with 32-bit wrap-around
struct channels
{
	s32 a, r, g, b;

	// Replaces each channel with op(channel, matching channel of other). The operands go in as u32
	// so that overflow wraps instead of being undefined: with add, 0x7fffffff and 1 give
	// 0x80000000, which is stored as S32_MIN. An operation that needs signed operands must cast
	// them back itself, as sra, gt and lt do.
	template <typename Op>
	void apply(const channels &other, Op op)
	{
		a = s32(op(u32(a), u32(other.a)));
		r = s32(op(u32(r), u32(other.r)));
		g = s32(op(u32(g), u32(other.g)));
		b = s32(op(u32(b), u32(other.b)));
	}
};

// The braces matter: a braced list is evaluated left to right, so the draws go to a, r, g and b in
// that order.
channels random_channels() { return channels{ random_s32(), random_s32(), random_s32(), random_s32() }; }
channels splat(s32 value) { return channels{ value, value, value, value }; }
rgbaint_t make(const channels &c) { return rgbaint_t(c.a, c.r, c.g, c.b); }
// Subtracts in unsigned arithmetic so that S32_MIN is allowed; it comes back as itself instead of
// overflowing.
s32 negated(s32 value) { return s32(0U - u32(value)); }
channels negated(const channels &c) { return channels{ negated(c.a), negated(c.r), negated(c.g), negated(c.b) }; }
// Unpacks alpha from the top byte down to blue in the lowest, each as 0 to 255 with no sign
// extension: 0xfeffffff becomes 254, 255, 255, 255.
channels bytes_of(u32 packed) { return channels{ s32(packed >> 24), s32((packed >> 16) & 0xff), s32((packed >> 8) & 0xff), s32(packed & 0xff) }; }

// a value one more or one less than which still fits
s32 random_comparable()
{
	s32 value = random_s32();
	while ((value == S32_MAX) || (value == S32_MIN))
		value = random_s32();
	return value;
}

channels random_comparables()
{
	s32 const a = random_comparable();
	s32 const r = random_comparable();
	s32 const g = random_comparable();
	s32 const b = random_comparable();
	return channels{ a, r, g, b };
}

// Compares the full 32-bit channels and reports every one that differs as an error of its own, so
// one bad operation can give up to four messages. It neither stops the run nor brings the value
// back in line with the expectation.
void check(const rgbaint_t &value, const channels &expected, const char *label)
{
	if (value.get_a32() != expected.a)
		osd_printf_error("Error testing %s get_a32() = %d (expected %d)\n", label, value.get_a32(), expected.a);
	if (value.get_r32() != expected.r)
		osd_printf_error("Error testing %s get_r32() = %d (expected %d)\n", label, value.get_r32(), expected.r);
	if (value.get_g32() != expected.g)
		osd_printf_error("Error testing %s get_g32() = %d (expected %d)\n", label, value.get_g32(), expected.g);
	if (value.get_b32() != expected.b)
		osd_printf_error("Error testing %s get_b32() = %d (expected %d)\n", label, value.get_b32(), expected.b);
}

u32 add(u32 x, u32 y) { return x + y; }
u32 sub(u32 x, u32 y) { return x - y; }
// Reversed subtraction: the operand minus the current value, so a channel of 3 with operand 10
// becomes 7.
u32 subr(u32 x, u32 y) { return y - x; }
u32 mul(u32 x, u32 y) { return x * y; }
u32 andnot(u32 x, u32 y) { return x & ~y; }
u32 bit_or(u32 x, u32 y) { return x | y; }
u32 bit_and(u32 x, u32 y) { return x & y; }
u32 bit_xor(u32 x, u32 y) { return x ^ y; }
// For this and the two right shifts the count must stay below 32, as a larger one is undefined for
// a 32-bit value. The counts in the shift table keep to that.
u32 shl(u32 x, u32 n) { return x << n; }
u32 shr(u32 x, u32 n) { return x >> n; }
// The cast to s32 makes the shift copy the sign bit: 0xfffffff0 by 2 gives 0xfffffffc here, but
// 0x3ffffffc in shr.
u32 sra(u32 x, u32 n) { return u32(s32(x) >> n); }
// Comparisons yield a mask per channel, all ones for true and 0 for false, and they compare as
// signed numbers, so 0xffffffff counts as -1 and is less than 0.
u32 eq(u32 x, u32 y) { return (s32(x) == s32(y)) ? 0xffffffffU : 0U; }
u32 gt(u32 x, u32 y) { return (s32(x) > s32(y)) ? 0xffffffffU : 0U; }
u32 lt(u32 x, u32 y) { return (s32(x) < s32(y)) ? 0xffffffffU : 0U; }

// One row of the shift table. At most one of reg and imm is set; with both null the row exercises
// operator>>=. The immediate forms take a single count, from counts.a, while the plain form uses
// all four, so such a row must repeat the same count in every channel.
struct shift_case
{
	const char *label;
	void (rgbaint_t::*reg)(const rgbaint_t &);
	void (rgbaint_t::*imm)(u8);
	u32 (*plain)(u32, u32);
	channels counts;
	channels negated_counts;    // all 0: not repeated on the negated values
};

// One comparison in its three forms: a register operand, one number for all channels, and one
// number per channel. All three are held against the same plain function, each under its own
// label.
struct compare_case
{
	const char *reg_label;
	const char *imm_label;
	const char *imm_rgba_label;
	void (rgbaint_t::*reg)(const rgbaint_t &);
	void (rgbaint_t::*imm)(s32);
	void (rgbaint_t::*imm_rgba)(s32, s32, s32, s32);
	u32 (*plain)(u32, u32);
};

} // anonymous namespace


void validity_checker::validate_core()
{
	// Only the byte at the lowest address is set. A little-endian host then reads the word as
	// 0x00ff and a big-endian one as 0xff00.
	u16 word = 0;
	*reinterpret_cast<u8 *>(&word) = 0xff;
	if (word == 0xff00)
		osd_printf_error("LSB_FIRST specified, but running on a big-endian machine\n");
}

void validity_checker::validate_inlines()
{
	// read from storage at each use, so that routine and reference are evaluated apart
	volatile u64 a64u = random_u64();
	volatile s64 a64s = s64(random_u64());
	volatile u32 a32u = random_u32();
	volatile u32 b32u = random_u32();
	volatile s32 a32s = random_s32();
	volatile s32 b32s = random_s32();
	if (a64u == 0)
		a64u = 1;
	// a32u is the divisor of all the unsigned divisions below, so it must not be 0.
	if (a32u == 0)
		a32u = 1;
	if (b32u == 0)
		b32u = 1;
	// With dividend and divisor both positive, the halving loop further down needs only an upper
	// bound, and the 64-bit signed quotients and remainders are not negative.
	a64s = positive<s64>(a64s, [] { return random_u64(); });
	a32s = positive<s32>(a32s, random_u32);
	b32s = positive<s32>(b32s, random_u32);

	// Each factor is widened before multiplying, so the full 64-bit product is kept. The high-half
	// and shifted expectations are cut from this same product: 0x10000 times 0x10000 is
	// 0x100000000, whose high half is 1 and which shifted right by 7 gives 0x02000000.
	s64 const mul_expected = s64(a32s) * s64(b32s);
	s64 const mul_result = mul_32x32(a32s, b32s);
	if (mul_result != mul_expected)
		osd_printf_error("Error testing mul_32x32 (%08X x %08X) = %16X (expected %16X)\n", s32(a32s), s32(b32s), mul_result, mul_expected);

	u64 const mulu_expected = u64(a32u) * u64(b32u);
	u64 const mulu_result = mulu_32x32(a32u, b32u);
	if (mulu_result != mulu_expected)
		osd_printf_error("Error testing mulu_32x32 (%08X x %08X) = %16X (expected %16X)\n", u32(a32u), u32(b32u), mulu_result, mulu_expected);

	s32 const hi_expected = s32(u32(u64(mul_expected) >> 32));
	s32 const hi_result = mul_32x32_hi(a32s, b32s);
	if (hi_result != hi_expected)
		osd_printf_error("Error testing mul_32x32_hi (%08X x %08X) = %08X (expected %08X)\n", s32(a32s), s32(b32s), hi_result, hi_expected);

	u32 const hiu_expected = u32(mulu_expected >> 32);
	u32 const hiu_result = mulu_32x32_hi(a32u, b32u);
	if (hiu_result != hiu_expected)
		osd_printf_error("Error testing mulu_32x32_hi (%08X x %08X) = %08X (expected %08X)\n", u32(a32u), u32(b32u), hiu_result, hiu_expected);

	// The shift is done on the 64-bit product and only then cut to its low 32 bits; bits above
	// those are dropped on purpose, as the product shifted by 7 may still be wider than 32 bits.
	s32 const shift_expected = s32(u32(u64(mul_expected >> 7)));
	s32 const shift_result = mul_32x32_shift(a32s, b32s, 7);
	if (shift_result != shift_expected)
		osd_printf_error("Error testing mul_32x32_shift (%08X x %08X) >> 7 = %08X (expected %08X)\n", s32(a32s), s32(b32s), shift_result, shift_expected);

	u32 const shiftu_expected = u32(mulu_expected >> 7);
	u32 const shiftu_result = mulu_32x32_shift(a32u, b32u, 7);
	if (shiftu_result != shiftu_expected)
		osd_printf_error("Error testing mulu_32x32_shift (%08X x %08X) >> 7 = %08X (expected %08X)\n", u32(a32u), u32(b32u), shiftu_result, shiftu_expected);

	// every quotient must fit 32 bits
	while (a64s > s64(a32s) * 0x7fffffff)
		a64s = a64s / 2;
	// Halves the dividend until the quotient is at most 0xffffffff. With a32u = 1 and a64u =
	// 0x300000000 it takes two steps, through 0x180000000 to 0xc0000000. The limit itself cannot
	// overflow, being a product of two 32-bit numbers held in 64 bits.
	while (a64u > u64(a32u) * 0xffffffff)
		a64u = a64u >> 1;

	s32 const div_expected = s32(a64s / a32s);
	s32 const div_result = div_64x32(a64s, a32s);
	if (div_result != div_expected)
		osd_printf_error("Error testing div_64x32 (%16X / %08X) = %08X (expected %08X)\n", s64(a64s), s32(a32s), div_result, div_expected);

	u32 const divu_expected = u32(a64u / a32u);
	u32 const divu_result = divu_64x32(a64u, a32u);
	if (divu_result != divu_expected)
		osd_printf_error("Error testing divu_64x32 (%16X / %08X) = %08X (expected %08X)\n", u64(a64u), u32(a32u), divu_result, divu_expected);

	s32 const rem_expected = s32(a64s % a32s);
	s32 rem_result = 0;
	// The quotient is tested again along with the remainder, because this routine returns one and
	// stores the other through the pointer.
	s32 const quot_result = div_64x32_rem(a64s, a32s, &rem_result);
	if ((quot_result != div_expected) || (rem_result != rem_expected))
		osd_printf_error("Error testing div_64x32_rem (%16X / %08X) = %08X,%08X (expected %08X,%08X)\n", s64(a64s), s32(a32s), quot_result, rem_result, div_expected, rem_expected);

	u32 const remu_expected = u32(a64u % a32u);
	u32 remu_result = 0;
	u32 const quotu_result = divu_64x32_rem(a64u, a32u, &remu_result);
	if ((quotu_result != divu_expected) || (remu_result != remu_expected))
		osd_printf_error("Error testing divu_64x32_rem (%16X / %08X) = %08X,%08X (expected %08X,%08X)\n", u64(a64u), u32(a32u), quotu_result, remu_result, divu_expected, remu_expected);

	s32 const mod_result = mod_64x32(a64s, a32s);
	if (mod_result != rem_expected)
		osd_printf_error("Error testing mod_64x32 (%16X / %08X) = %08X (expected %08X)\n", s64(a64s), s32(a32s), mod_result, rem_expected);

	u32 const modu_result = modu_64x32(a64u, a32u);
	if (modu_result != remu_expected)
		osd_printf_error("Error testing modu_64x32 (%16X / %08X) = %08X (expected %08X)\n", u64(a64u), u32(a32u), modu_result, remu_expected);

	// the dividend of the shift-divisions is the low half, widened and shifted by 3
	while (s64(s32(u32(u64(a64s)))) * 8 > s64(a32s) * 0x7fffffff)
		a64s = a64s / 2;
	// This must follow the 64-bit division tests, since their expected quotients and remainders
	// belong to the dividend as it was before this loop. With a32u = 1 and a low half of
	// 0x40000000, the shifted value 0x200000000 is too large; two halvings give 0x10000000, which
	// shifts to 0x80000000 and fits.
	while ((u64(u32(a64u)) << 3) > u64(a32u) * 0xffffffff)
		a64u = a64u >> 1;

	// Keeps only the low 32 bits, the same value the loop condition tested. Bit 31 may be set, so
	// low_s can be negative even though a64s is positive.
	s32 const low_s = s32(u32(u64(a64s)));
	s32 const divs_expected = s32((s64(low_s) * 8) / a32s);
	s32 const divs_result = div_32x32_shift(low_s, a32s, 3);
	if (divs_result != divs_expected)
		osd_printf_error("Error testing div_32x32_shift (%08X << 3) / %08X = %08X (expected %08X)\n", low_s, s32(a32s), divs_result, divs_expected);

	u32 const low_u = u32(a64u);
	u32 const divsu_expected = u32((u64(low_u) << 3) / a32u);
	u32 const divsu_result = divu_32x32_shift(low_u, a32u, 3);
	if (divsu_result != divsu_expected)
		osd_printf_error("Error testing divu_32x32_shift (%08X << 3) / %08X = %08X (expected %08X)\n", low_u, u32(a32u), divsu_result, divsu_expected);

	// The result is an approximation, so it is allowed to be off by 0.0001, which is one percent
	// of the exact 0.01.
	if (std::fabs(recip_approx(100.0f) - 0.01f) > 0.0001f)
		osd_printf_error("Error testing recip_approx\n");

	for (unsigned i = 0; i <= 32; ++i)
	{
		// Forcing bit 31 on and shifting right by i leaves exactly i leading zeros, with random
		// bits below the first one: 0x80000001 shifted by 4 is 0x08000000. A count of 32 needs the
		// literal 0, because shifting a 32-bit value by 32 is undefined.
		u32 const value = (i == 32) ? 0 : ((a32u | 0x80000000U) >> i);
		// Goes through the member pointer, so a routine installed with set_count_leading_zeros is
		// the one tested; the leading-ones test below calls its helper directly.
		unsigned const zeros = m_count_leading_zeros(value);
		if (zeros != i)
			osd_printf_error("Error testing count_leading_zeros %08x=%02x (expected %02x)\n", value, zeros, i);
		// Inverting the value turns its i leading zeros into i leading ones, so the same expected
		// count serves: 0x08000000 becomes 0xf7ffffff, with four.
		unsigned const ones = count_leading_ones(~value);
		if (ones != i)
			osd_printf_error("Error testing count_leading_ones %08x=%02x (expected %02x)\n", ~value, ones, i);
	}
}

// Holds an rgbaint_t and its plain counterpart side by side and puts both through the same
// operations. Up to the bitwise tests, most steps start from the result of the one before, so a
// wrong result can also show up under later labels; the first error reported is the one to look
// at. The order of the steps therefore matters when one is added or moved.
void validity_checker::validate_rgb()
{
	rgbaint_t rgb;
	channels expected{ 0, 0, 0, 0 };

	// setting
	expected = random_channels();
	rgb.set(expected.a, expected.r, expected.g, expected.b);
	check(rgb, expected, "rgbaint_t::set(a, r, g, b)");

	expected = random_channels();
	rgb.set(make(expected));
	check(rgb, expected, "rgbaint_t::set(rgbaint_t)");

	u32 packed = random_u32();
	expected = bytes_of(packed);
	rgb.set(rgb_t(packed));
	check(rgb, expected, "rgbaint_t::set(const rgb_t& rgb)");

	expected = random_channels();
	rgb = make(expected);
	check(rgb, expected, "rgbaint_t assignment");

	// Only one field of the expectation changes per setter, so each check also shows that the
	// other three channels were left alone.
	expected.a = random_s32();
	rgb.set_a(expected.a);
	check(rgb, expected, "rgbaint_t::set_a");
	expected.r = random_s32();
	rgb.set_r(expected.r);
	check(rgb, expected, "rgbaint_t::set_r");
	expected.g = random_s32();
	rgb.set_g(expected.g);
	check(rgb, expected, "rgbaint_t::set_g");
	expected.b = random_s32();
	rgb.set_b(expected.b);
	check(rgb, expected, "rgbaint_t::set_b");

	channels operand = random_channels();
	// Only alpha is taken from the operand; red, green and blue must keep the values the setters
	// gave them.
	expected.a = operand.a;
	rgb.merge_alpha(make(operand));
	check(rgb, expected, "rgbaint_t::merge_alpha");

	// One channel operation against its plain form: a register operand, one
	// number for every channel, or one number per channel. The operation is
	// a member or a callable taking the value and the operand.
	auto const with_reg = [&] (auto op, u32 (*plain)(u32, u32), const char *label)
	{
		channels const value = random_channels();
		// std::invoke calls a pointer to member function on rgb, or a plain callable with rgb as
		// its first argument, so named methods and the operator lambdas share this helper.
		std::invoke(op, rgb, make(value));
		expected.apply(value, plain);
		check(rgb, expected, label);
	};
	auto const with_imm = [&] (auto op, u32 (*plain)(u32, u32), const char *label)
	{
		s32 const value = random_s32();
		std::invoke(op, rgb, value);
		// The single number is spread over four channels because apply works channel by channel.
		expected.apply(splat(value), plain);
		check(rgb, expected, label);
	};
	auto const with_imm_rgba = [&] (void (rgbaint_t::*op)(s32, s32, s32, s32), u32 (*plain)(u32, u32), const char *label)
	{
		channels const value = random_channels();
		(rgb.*op)(value.a, value.r, value.g, value.b);
		expected.apply(value, plain);
		check(rgb, expected, label);
	};
	// The operand type is left generic so that the same lambda serves the register form and the
	// single-number form of the operator.
	auto const add_assign = [] (rgbaint_t &value, const auto &operand) { value += operand; };
	auto const sub_assign = [] (rgbaint_t &value, const auto &operand) { value -= operand; };
	auto const mul_assign = [] (rgbaint_t &value, const auto &operand) { value *= operand; };

	// addition and subtraction
	with_reg(&rgbaint_t::add, add, "rgbaint_t::add");
	with_reg(add_assign, add, "rgbaint_t::operator+=");
	with_imm(&rgbaint_t::add_imm, add, "rgbaint_t::add_imm");
	with_imm(add_assign, add, "rgbaint_t::operator+=");
	with_imm_rgba(&rgbaint_t::add_imm_rgba, add, "rgbaint_t::add_imm_rgba");

	with_reg(&rgbaint_t::sub, sub, "rgbaint_t::sub");
	with_reg(sub_assign, sub, "rgbaint_t::operator-=");
	with_imm(&rgbaint_t::sub_imm, sub, "rgbaint_t::sub_imm");
	with_imm_rgba(&rgbaint_t::sub_imm_rgba, sub, "rgbaint_t::sub_imm_rgba");

	with_reg(&rgbaint_t::subr, subr, "rgbaint_t::subr");
	with_imm(&rgbaint_t::subr_imm, subr, "rgbaint_t::subr_imm");
	with_imm_rgba(&rgbaint_t::subr_imm_rgba, subr, "rgbaint_t::subr_imm_rgba");

	// multiplication
	with_reg(&rgbaint_t::mul, mul, "rgbaint_t::mul");
	with_reg(mul_assign, mul, "rgbaint_t::operator*=");
	with_imm(&rgbaint_t::mul_imm, mul, "rgbaint_t::mul_imm");
	with_imm(mul_assign, mul, "rgbaint_t::operator*=");
	with_imm_rgba(&rgbaint_t::mul_imm_rgba, mul, "rgbaint_t::mul_imm_rgba");

	// Ties a selector to the plain channel it should pick. The selected channel is expected in all
	// four places, so the product is checked against a splat of that one channel.
	struct select_case
	{
		rgbaint_t (rgbaint_t::*select)() const;
		s32 channels::*channel;
		const char *label;
	};
	static constexpr select_case s_selects[] = {
		{ &rgbaint_t::select_alpha32, &channels::a, "rgbaint_t::mul(select_alpha32)" },
		{ &rgbaint_t::select_red32, &channels::r, "rgbaint_t::mul(select_red32)" },
		{ &rgbaint_t::select_green32, &channels::g, "rgbaint_t::mul(select_green32)" },
		{ &rgbaint_t::select_blue32, &channels::b, "rgbaint_t::mul(select_blue32)" },
	};
	for (const select_case &c : s_selects)
	{
		operand = random_channels();
		// The selector runs on a fresh operand, not on rgb, and its result multiplies the running
		// value: if the operand's red is 3, select_red32 must triple every channel.
		rgb.mul((make(operand).*c.select)());
		expected.apply(splat(operand.*c.channel), mul);
		check(rgb, expected, c.label);
	}

	// bitwise
	with_reg(&rgbaint_t::andnot_reg, andnot, "rgbaint_t::andnot_reg");
	with_reg(&rgbaint_t::or_reg, bit_or, "rgbaint_t::or_reg");
	with_reg(&rgbaint_t::and_reg, bit_and, "rgbaint_t::and_reg");
	with_reg(&rgbaint_t::xor_reg, bit_xor, "rgbaint_t::xor_reg");
	with_imm(&rgbaint_t::or_imm, bit_or, "rgbaint_t::or_imm");
	with_imm(&rgbaint_t::and_imm, bit_and, "rgbaint_t::and_imm");
	with_imm(&rgbaint_t::xor_imm, bit_xor, "rgbaint_t::xor_imm");
	with_imm_rgba(&rgbaint_t::or_imm_rgba, bit_or, "rgbaint_t::or_imm_rgba");
	with_imm_rgba(&rgbaint_t::and_imm_rgba, bit_and, "rgbaint_t::and_imm_rgba");
	with_imm_rgba(&rgbaint_t::xor_imm_rgba, bit_xor, "rgbaint_t::xor_imm_rgba");

	// byte getters
	if (rgb.get_a() != u8(expected.a))
		osd_printf_error("Error testing rgbaint_t::get_a() = %d (expected %d)\n", int(rgb.get_a()), int(u8(expected.a)));
	// The byte getters return the low 8 bits without clamping, so a channel of 300 reads as 44.
	// They are tried on the full-width values the last XOR left behind.
	if (rgb.get_r() != u8(expected.r))
		osd_printf_error("Error testing rgbaint_t::get_r() = %d (expected %d)\n", int(rgb.get_r()), int(u8(expected.r)));
	if (rgb.get_g() != u8(expected.g))
		osd_printf_error("Error testing rgbaint_t::get_g() = %d (expected %d)\n", int(rgb.get_g()), int(u8(expected.g)));
	if (rgb.get_b() != u8(expected.b))
		osd_printf_error("Error testing rgbaint_t::get_b() = %d (expected %d)\n", int(rgb.get_b()), int(u8(expected.b)));

	// packed values
	packed = random_u32();
	// From here on the running expectation is not kept up: these tests compare with the unpacked
	// bytes directly, and the shift and comparison tests set it afresh before using it.
	rgb.set(packed);
	check(rgb, bytes_of(packed), "rgbaint_t::set(u32)");
	// Packing must give back the exact input, since each channel now holds a value from 0 to 255.
	if (rgb.to_rgba() != packed)
		osd_printf_error("Error testing rgbaint_t::to_rgba() = %08x (expected %08x)\n", rgb.to_rgba(), packed);

	packed = random_u32();
	rgb = rgbaint_t(packed);
	check(rgb, bytes_of(packed), "rgbaint_t(u32)");
	if (rgb.to_rgba() != packed)
		osd_printf_error("Error testing rgbaint_t::to_rgba() = %08x (expected %08x)\n", rgb.to_rgba(), packed);

	for (int pass = 0; pass < 2; ++pass)
	{
		packed = random_u32();
		rgb.set(rgba_t(packed));
		check(rgb, bytes_of(packed), "rgbaint_t::set(rgba_t)");
	}

	// clamping
	struct clamp_case
	{
		channels value;
		u32 packed;
		// The expected number is written out in the text and only the actual result is passed to
		// it, so the message has to be changed together with packed.
		const char *message;
	};
	// The rows put values below 0, inside the range and above 255 into different channels. In the
	// second, 254 and 255 stay while 256 and S32_MAX both become 255, which packs to 0xfeffffff.
	static constexpr clamp_case s_clamps[] = {
		{ { S32_MIN, -1, 0, 1 }, 0x00000001, "Error testing rgbaint_t::to_rgba_clamp() = %08x (expected 0x00000001)\n" },
		{ { 254, 255, 256, S32_MAX }, 0xfeffffff, "Error testing rgbaint_t::to_rgba_clamp() = %08x (expected 0xfeffffff)\n" },
		{ { S32_MAX, S32_MIN, 256, -1 }, 0xff00ff00, "Error testing rgbaint_t::to_rgba_clamp() = %08x (expected 0xff00ff00)\n" },
		{ { 0, 255, 1, 254 }, 0x00ff01fe, "Error testing rgbaint_t::to_rgba_clamp() = %08x (expected 0x00ff01fe)\n" },
	};
	for (const clamp_case &c : s_clamps)
	{
		rgb = make(c.value);
		// The packed form is tested before clamp_to_uint8 changes rgb; afterwards every channel
		// would already be in range and the clamping inside to_rgba_clamp would go untested.
		if (rgb.to_rgba_clamp() != c.packed)
			osd_printf_error(c.message, rgb.to_rgba_clamp());
		rgb.clamp_to_uint8();
		check(rgb, bytes_of(c.packed), "rgbaint_t::clamp_to_uint8");
	}

	// shifts; the right shifts again on negated values, which tell logical from arithmetic
	static constexpr shift_case s_shifts[] = {
		{ "rgbaint_t::shl", &rgbaint_t::shl, nullptr, shl, { 19, 3, 21, 6 }, { 0, 0, 0, 0 } },
		{ "rgbaint_t::shl_imm", nullptr, &rgbaint_t::shl_imm, shl, { 7, 7, 7, 7 }, { 0, 0, 0, 0 } },
		{ "rgbaint_t::shr", &rgbaint_t::shr, nullptr, shr, { 8, 18, 26, 4 }, { 21, 13, 11, 17 } },
		{ "rgbaint_t::shr_imm", nullptr, &rgbaint_t::shr_imm, shr, { 5, 5, 5, 5 }, { 15, 15, 15, 15 } },
		{ "rgbaint_t::sra", &rgbaint_t::sra, nullptr, sra, { 16, 20, 14, 2 }, { 1, 29, 10, 22 } },
		{ "rgbaint_t::sra_imm", nullptr, &rgbaint_t::sra_imm, sra, { 12, 12, 12, 12 }, { 9, 9, 9, 9 } },
		{ "rgbaint_t::operator>>=", nullptr, nullptr, sra, { 7, 7, 7, 7 }, { 11, 11, 11, 11 } },
	};
	for (const shift_case &c : s_shifts)
	{
		channels const drawn = random_channels();
		// Every shift starts from a value set anew in both rgb and expected, so an error in one
		// row does not spread to the next.
		auto const shift = [&] (const channels &value, const channels &counts)
		{
			rgb = make(value);
			if (c.reg)
				(rgb.*c.reg)(make(counts));
			else if (c.imm)
				(rgb.*c.imm)(u8(counts.a));
			else
				rgb >>= counts.a;
			expected = value;
			expected.apply(counts, c.plain);
			check(rgb, expected, c.label);
		};
		shift(drawn, c.counts);
		// Only the alpha count is looked at to decide whether there is a second round, so a row
		// that wants one must have a non-zero count there. Negating flips the sign of nearly every
		// drawn value, so between the two rounds each channel normally has its top bit set once.
		if (c.negated_counts.a)
			shift(negated(drawn), c.negated_counts);
	}

	// comparisons, signed
	static constexpr compare_case s_compares[] = {
		{ "rgbaint_t::cmpeq", "rgbaint_t::cmpeq_imm", "rgbaint_t::cmpeq_imm_rgba", &rgbaint_t::cmpeq, &rgbaint_t::cmpeq_imm, &rgbaint_t::cmpeq_imm_rgba, eq },
		{ "rgbaint_t::cmpgt", "rgbaint_t::cmpgt_imm", "rgbaint_t::cmpgt_imm_rgba", &rgbaint_t::cmpgt, &rgbaint_t::cmpgt_imm, &rgbaint_t::cmpgt_imm_rgba, gt },
		{ "rgbaint_t::cmplt", "rgbaint_t::cmplt_imm", "rgbaint_t::cmplt_imm_rgba", &rgbaint_t::cmplt, &rgbaint_t::cmplt_imm, &rgbaint_t::cmplt_imm_rgba, lt },
	};
	for (const compare_case &c : s_compares)
	{
		// Loads rgb, lets op compare it in place with the operand, and checks the masks. The value
		// is loaded again on each call because a comparison overwrites it with its result.
		auto const compare = [&] (const channels &value, const channels &against, auto &&op, const char *label)
		{
			rgb = make(value);
			op(against);
			expected = value;
			expected.apply(against, c.plain);
			check(rgb, expected, label);
		};
		auto const reg = [&] (const channels &against) { (rgb.*c.reg)(make(against)); };
		// This form passes only the alpha number, so its callers must hand in a splat.
		auto const imm = [&] (const channels &against) { (rgb.*c.imm)(against.a); };
		auto const imm_rgba = [&] (const channels &against) { (rgb.*c.imm_rgba)(against.a, against.r, against.g, against.b); };

		channels v = random_comparables();
		// Puts equal, one less, one more and the lowest number side by side. For cmpgt the
		// expected masks are 0, all ones, 0 and all ones; the last is certain because
		// random_comparable never returns S32_MIN.
		compare(v, channels{ v.a, v.r - 1, v.g + 1, S32_MIN }, reg, c.reg_label);
		compare(v, channels{ S32_MAX, v.r, v.g - 1, v.b + 1 }, reg, c.reg_label);

		v = random_comparables();
		// Using each channel's own value in turn gives every channel at least one equal
		// comparison, while the others are measured against an unrelated number. The extremes
		// would expose a comparison done as unsigned, where S32_MIN ranks above all positive
		// numbers.
		for (s32 const number : { v.a, v.r, v.g, v.b, S32_MIN, s32(0), S32_MAX })
			compare(v, splat(number), imm, c.imm_label);

		v = random_comparables();
		// Between them the two calls give every channel one extreme and one value that is equal or
		// next to its own, so a mix-up in the order of the four arguments is likely to show.
		compare(v, channels{ S32_MIN, S32_MAX, v.g, v.b - 1 }, imm_rgba, c.imm_rgba_label);
		compare(v, channels{ v.a + 1, S32_MIN, S32_MAX, v.b }, imm_rgba, c.imm_rgba_label);
	}
}
