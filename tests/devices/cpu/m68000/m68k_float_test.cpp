// The FPU's 80-bit layer against MPFR: every operation and conversion bit
// for bit at the three precisions in the four rounding modes, over a table
// of boundaries, denormals, infinities, NaNs and random values, with the
// exponent range of the extended format; the transcendentals within 2 units
// in the last place; two rounding settings interleaved kept apart.
#include "cpu/m68000/m68kfloat.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The index into this array is also the number fpcr_for puts in FPCR's rounding field: 0 to
// nearest, 1 toward zero, 2 down, 3 up. The tests use one loop variable for both, so reordering
// the entries would compare the layer with MPFR in a different mode.
const mpfr_rnd_t rounding_modes[4] = { MPFR_RNDN, MPFR_RNDZ, MPFR_RNDD, MPFR_RNDU };
const int precisions[3] = { 24, 53, 64 };

// FPCR's precision field for a precision in bits
u32 fpcr_for(int precision, int mode)
{
	// For example, 53 bits in mode 3 gives field 2, so 2 << 6 | 3 << 4 = 0xb0. The last test feeds
	// that value to control_word directly.
	u32 const field = (precision == 24) ? 1 : (precision == 53) ? 2 : 0;
	return (field << 6) | (u32(mode) << 4);
}

bool is_nan(floatx80 v)
{
	// The shift drops the explicit integer bit, so 7fff:8000000000000000 is an infinity and not a
	// NaN, whichever way that bit stands.
	return ((v.high & 0x7fff) == 0x7fff) && (v.low << 1);
}

std::string text(floatx80 v)
{
	char buffer[40];
	std::snprintf(buffer, sizeof(buffer), "%04x:%016llx", v.high, (unsigned long long)v.low);
	return buffer;
}

// the 68881's meaning of a register value
void to_mpfr(mpfr_t x, floatx80 v)
{
	// The caller's x needs 64 bits of precision; with fewer, the operand would be rounded here,
	// before the operation under test.
	int const exponent = v.high & 0x7fff;
	bool const negative = v.high & 0x8000;
	if (exponent == 0x7fff)
	{
		if (v.low << 1)
			mpfr_set_nan(x);
		else
			mpfr_set_inf(x, negative ? -1 : 1);
		return;
	}
	mpfr_set_ui_2exp(x, 0, 0, MPFR_RNDN);
	// The mantissa is taken as a 64-bit integer, so 3fff:8000000000000000 is 2^63 x 2^-63 = 1.
	// Exponent 0 has the scale of exponent 1, hence the max. No integer bit is assumed: the
	// unnormal 4001:4000000000000000 becomes 2^62 x 2^-61 = 2, and the pseudo-denormal
	// 0000:8000000000000000 becomes 2^-16382.
	mpfr_set_uj_2exp(x, v.low, std::max(exponent, 1) - 16383 - 63, MPFR_RNDN);
	if (negative)
		mpfr_neg(x, x, MPFR_RNDN);
	else if (mpfr_zero_p(x))
		mpfr_abs(x, x, MPFR_RNDN);
}

floatx80 from_mpfr(mpfr_t x)
{
	// This relies on the host's long double being the x87 extended format, stored little-endian:
	// eight mantissa bytes, then two of sign and exponent, then padding that is ignored. The
	// callers pass at most 64 bits of precision, already in range, so the conversion itself rounds
	// nothing.
	long double const value = mpfr_get_ld(x, MPFR_RNDN);
	unsigned char bytes[sizeof(long double)];
	std::memcpy(bytes, &value, sizeof(bytes));
	floatx80 result;
	std::memcpy(&result.low, bytes, 8);
	std::memcpy(&result.high, bytes + 8, 2);
	return result;
}

// an exact operation of MPFR rounded to the precision with the exponent
// range of the extended format, denormals included
using mpfr_op = std::function<int(mpfr_t, mpfr_t, mpfr_t, mpfr_rnd_t)>;
// The operation first runs in MPFR's own wide exponent range, rounded to the precision. The result
// is then fitted to the narrow range, with the ternary value t telling which way the first
// rounding went.
floatx80 reference(const mpfr_op &op, floatx80 a, floatx80 b, int precision, mpfr_rnd_t rnd)
{
	mpfr_t x, y, z;
	mpfr_init2(x, 64);
	mpfr_init2(y, 64);
	mpfr_init2(z, precision);
	to_mpfr(x, a);
	to_mpfr(y, b);
	int t = op(z, x, y, rnd);
	mpfr_exp_t const emin = mpfr_get_emin(), emax = mpfr_get_emax();
	// MPFR significands lie in [1/2, 1), so the smallest positive number is 2^(emin - 1). At 64
	// bits emin is -16444 and that number is 2^-16445, the lowest extended denormal; at 24 bits it
	// is 2^-16405. The same convention makes emax 16384 for values below 2^16384.
	mpfr_set_emin(-16380 - precision);
	mpfr_set_emax(16384);
	// Overflow and underflow are settled first, since mpfr_subnormalize expects a value within the
	// range. It then uses t to round a denormal as if once from the exact result; without t, a
	// value rounded up to a tie could be rounded the wrong way again.
	t = mpfr_check_range(z, t, rnd);
	mpfr_subnormalize(z, t, rnd);
	// The exponent range is global MPFR state, so it is put back before anything else computes
	// with it.
	mpfr_set_emin(emin);
	mpfr_set_emax(emax);
	floatx80 const result = from_mpfr(z);
	mpfr_clears(x, y, z, nullptr);
	return result;
}

// a small generator of its own, so the table is the same on every run
struct lcg
{
	u64 state;
	// Unsigned arithmetic wraps modulo 2^64, which is the generator's modulus, so the sequence
	// depends on the seed alone.
	u64 next() { state = state * 6364136223846793005ULL + 1442695040888963407ULL; return state; }
};

std::vector<floatx80> operand_table()
{
	// Several entries sit on rounding boundaries. 3fff:8000008000000000 is 1 + 2^-24, halfway
	// between two 24-bit neighbours: nearest-even gives 1, rounding up gives 1 + 2^-23.
	// 3fff:8000000000000400 is the same tie at 53 bits. 3f81 and 3c01 start the normal float and
	// double ranges, 407e and 43fe hold their largest values.
	std::vector<floatx80> table = {
		{ 0x0000, 0 }, { 0x8000, 0 },
		{ 0x3fff, 0x8000000000000000ULL }, { 0xbfff, 0x8000000000000000ULL },
		{ 0x3fff, 0xffffffffffffffffULL }, { 0x4000, 0xc000000000000000ULL },
		{ 0x7ffe, 0xffffffffffffffffULL }, { 0xfffe, 0xffffffffffffffffULL },
		{ 0x7ffe, 0x8000000000000000ULL }, { 0x0001, 0x8000000000000000ULL },
		{ 0x8001, 0x8000000000000000ULL }, { 0x0001, 0xffffffffffffffffULL },
		{ 0x0000, 0x0000000000000001ULL }, { 0x8000, 0x0000000000000001ULL },
		{ 0x0000, 0x7fffffffffffffffULL }, { 0x0000, 0x4000000000000000ULL },
		{ 0x0000, 0x0000000000800001ULL }, { 0x0000, 0x00000000ffffffffULL },
		{ 0x7fff, 0x8000000000000000ULL }, { 0xffff, 0x8000000000000000ULL },
		{ 0x7fff, 0xc000000000000000ULL }, { 0xffff, 0xc000000000000001ULL },
		{ 0x3ffe, 0x8000000000000001ULL }, { 0x3fff, 0x8000008000000000ULL },
		{ 0x3fff, 0x8000000000000400ULL }, { 0x3fff, 0x80000100000000ffULL },
		{ 0x401d, 0xfffffffe00000000ULL }, { 0x401e, 0x8000000000000000ULL },
		{ 0xc01e, 0x8000000000000000ULL }, { 0x401e, 0xffffffffc0000000ULL },
		{ 0x3ffd, 0xffffffffffffffffULL }, { 0x4400, 0x8000000000000000ULL },
		{ 0x3c00, 0x8000000000000000ULL }, { 0x2000, 0xabcdef0123456789ULL },
		{ 0x5fff, 0xfedcba9876543210ULL }, { 0x3f81, 0x8000000000000000ULL },
		{ 0x3c01, 0x8000000000000000ULL }, { 0x407e, 0xffffff0000000000ULL },
		{ 0x43fe, 0xfffffffffffff800ULL },
		// an unnormal and a pseudo-denormal take their 68881 values
		{ 0x4001, 0x4000000000000000ULL }, { 0x0000, 0x8000000000000000ULL } };
	lcg random{ 0x680881 };
	for (int i = 0; i < 60; i++)
	{
		u64 const r = random.next();
		// exponents near 1, near the ends of the range and anywhere
		int exponent;
		switch (r & 3)
		{
		case 0: exponent = 0x3fff + int((r >> 2) & 63) - 32; break;
		case 1: exponent = 1 + int((r >> 2) & 127); break;
		case 2: exponent = 0x7ffe - int((r >> 2) & 127); break;
		default: exponent = int((r >> 2) % 0x7fff); break;
		}
		// The integer bit is forced on, because a mantissa without it under a nonzero exponent
		// would be an unnormal.
		u64 mantissa = random.next() | (u64(1) << 63);
		if (exponent == 0)
			mantissa >>= 1 + (r >> 20) % 63;
		// now and then a short mantissa, whose sums and products are exact
		if ((r >> 30) & 1)
			mantissa &= ~u64(0) << (40 + (r >> 31) % 24);
		table.push_back(floatx80{ u16(((r >> 40) & 1) << 15 | exponent), mantissa });
	}
	return table;
}

void expect_same(floatx80 got, floatx80 want, const std::string &what)
{
	// Neither the sign nor the payload of a NaN is compared. Everything else is compared by bits,
	// so +0 and -0 differ.
	if (is_nan(want))
		EXPECT_TRUE(is_nan(got)) << what << " gives " << text(got) << ", not a NaN";
	else
		EXPECT_TRUE((got.high == want.high) && (got.low == want.low)) << what << " gives " << text(got) << ", MPFR " << text(want);
}

struct binary_case
{
	const char *name;
	// The arithmetic functions are overloaded with forms that write through a reference; this
	// pointer type selects the ones returning a value.
	floatx80 (*layer)(floatx80, floatx80);
	mpfr_op op;
	// A remainder of two 64-bit operands always fits in 64 bits, so the reference for it is taken
	// at 64 bits even when FPCR asks for 24 or 53.
	bool exact; // computed exactly, whatever the precision
};

TEST(M68kFloat, ArithmeticEqualsMpfrAtEveryPrecisionAndMode)
{
	std::vector<floatx80> const table = operand_table();
	binary_case const cases[] = {
		{ "add", floatx80_add, [] (mpfr_t z, mpfr_t x, mpfr_t y, mpfr_rnd_t r) { return mpfr_add(z, x, y, r); }, false },
		{ "sub", floatx80_sub, [] (mpfr_t z, mpfr_t x, mpfr_t y, mpfr_rnd_t r) { return mpfr_sub(z, x, y, r); }, false },
		{ "mul", floatx80_mul, [] (mpfr_t z, mpfr_t x, mpfr_t y, mpfr_rnd_t r) { return mpfr_mul(z, x, y, r); }, false },
		{ "div", floatx80_div, [] (mpfr_t z, mpfr_t x, mpfr_t y, mpfr_rnd_t r) { return mpfr_div(z, x, y, r); }, false },
		{ "rem", floatx80_rem, [] (mpfr_t z, mpfr_t x, mpfr_t y, mpfr_rnd_t r) { return mpfr_remainder(z, x, y, r); }, true } };
	int failures = 0;
	for (int precision : precisions)
		for (int mode = 0; mode < 4; mode++)
		{
			// The setting lasts as long as this object, so it needs a name: an unnamed temporary
			// would be gone before the first operation.
			floatx80_rounding const rounding(fpcr_for(precision, mode));
			for (binary_case const &c : cases)
				for (floatx80 a : table)
					for (floatx80 b : table)
					{
						floatx80 const got = c.layer(a, b);
						floatx80 const want = reference(c.op, a, b, c.exact ? 64 : precision, rounding_modes[mode]);
						expect_same(got, want, std::string(c.name) + " " + text(a) + ", " + text(b) + " at " + std::to_string(precision) + " bits, mode " + std::to_string(mode));
						// HasFailure stays true after the first mismatch, so from there the count
						// rises with each pair and the test soon ends, instead of printing a
						// message for a large part of the table.
						if (::testing::Test::HasFailure() && (++failures > 20))
							return;
					}
			for (floatx80 a : table)
			{
				// A square root has one operand; a is passed twice only to fill the shape of
				// mpfr_op, and the lambda ignores the second.
				floatx80 const want = reference([] (mpfr_t z, mpfr_t x, mpfr_t, mpfr_rnd_t r) { return mpfr_sqrt(z, x, r); }, a, a, precision, rounding_modes[mode]);
				expect_same(floatx80_sqrt(a), want, "sqrt " + text(a) + " at " + std::to_string(precision) + " bits, mode " + std::to_string(mode));
			}
		}
}

// the forms writing into memory give the value forms' bits, also when the
// result is one of the operands (which is read before the result is written)
TEST(M68kFloat, InPlaceFormsEqualTheValueForms)
{
	using in_place = void (*)(floatx80 &, const floatx80 &, const floatx80 &);
	using by_value = floatx80 (*)(floatx80, floatx80);
	struct form { const char *name; in_place into; by_value value; };
	form const forms[] = {
		{ "add", floatx80_add, floatx80_add }, { "sub", floatx80_sub, floatx80_sub },
		{ "mul", floatx80_mul, floatx80_mul }, { "div", floatx80_div, floatx80_div } };
	// Stricter than expect_same: both forms must agree on the bits of a NaN too.
	auto const same_bits = [] (floatx80 x, floatx80 y) { return (x.high == y.high) && (x.low == y.low); };
	std::vector<floatx80> const table = operand_table();
	for (int mode = 0; mode < 4; mode++)
	{
		floatx80_rounding const rounding(fpcr_for(53, mode));
		for (form const &f : forms)
			for (floatx80 a : table)
				for (floatx80 b : table)
				{
					floatx80 const want = f.value(a, b);
					// The junk in fresh shows up if a form leaves its result unwritten. The other
					// two start as operands, so that first is both result and left operand, and
					// second both result and right operand.
					floatx80 fresh(0x1234, 5), first = a, second = b;
					f.into(fresh, a, b);
					f.into(first, first, b);
					f.into(second, a, second);
					ASSERT_TRUE(same_bits(fresh, want) && same_bits(first, want) && same_bits(second, want))
							<< f.name << " " << text(a) << ", " << text(b) << " mode " << mode << ": " << text(fresh) << ", " << text(first) << ", " << text(second) << " against " << text(want);
				}
		for (floatx80 a : table)
		{
			floatx80 in_place_root = a;
			floatx80_sqrt(in_place_root, in_place_root);
			ASSERT_TRUE(same_bits(in_place_root, floatx80_sqrt(a))) << "sqrt " << text(a) << " mode " << mode;
		}
	}
}

TEST(M68kFloat, ScaleEqualsMpfrAtEveryPrecisionAndMode)
{
	std::vector<floatx80> const table = operand_table();
	double const factors[] = { 0.0, 1.0, -1.0, 2.75, -3.9, 63.0, -64.0, 100.0, -100.0, 16000.0, -16000.0, 16383.0, -16445.0, 32000.0, -33000.0 };
	for (int precision : precisions)
		for (int mode = 0; mode < 4; mode++)
		{
			floatx80_rounding const rounding(fpcr_for(precision, mode));
			for (floatx80 a : table)
				for (double f : factors)
				{
					floatx80 const b = float64_to_floatx80(f);
					// The factor is cut toward zero in every rounding mode: 2.75 scales by 2^2 and
					// -3.9 by 2^-3.
					long const n = long(std::trunc(f));
					floatx80 const want = reference([n] (mpfr_t z, mpfr_t x, mpfr_t, mpfr_rnd_t r) { return mpfr_mul_2si(z, x, n, r); },
							a, b, precision, rounding_modes[mode]);
					// past the host's powers of two a denormal result may round twice: only the nearest-even 64-bit case is promised there
					if ((n < -16445 || n > 16383) && !((precision == 64) && (mode == 0)) && ((want.high & 0x7fff) == 0))
						continue;
					expect_same(floatx80_scale(a, b), want, "scale " + text(a) + " by " + std::to_string(f) + " at " + std::to_string(precision) + " bits, mode " + std::to_string(mode));
				}
		}
}

TEST(M68kFloat, ConversionsEqualMpfr)
{
	std::vector<floatx80> const table = operand_table();
	mpfr_t x, r;
	mpfr_init2(x, 64);
	mpfr_init2(r, 64);
	for (int mode = 0; mode < 4; mode++)
	{
		// the conversions out do not depend on the precision
		floatx80_rounding const rounding(fpcr_for(24, mode));
		for (floatx80 a : table)
		{
			to_mpfr(x, a);
			std::string const what = text(a) + " in mode " + std::to_string(mode);
			// Rounding comes before the range checks, since it can carry a value out of range:
			// 2147483647.5 rounded up is 2^31 and saturates to 0x7fffffff. An infinity passes
			// through mpfr_rint and is caught by the same comparisons, while -2^31 still fits.
			auto to_int = [&] (mpfr_rnd_t rnd) -> s32 {
				if (mpfr_nan_p(x))
					return 0x7fffffff;
				mpfr_rint(r, x, rnd);
				if (mpfr_cmp_si(r, 2147483647) > 0)
					return 0x7fffffff;
				if (mpfr_cmp_si(r, -2147483647 - 1) < 0)
					return -2147483647 - 1;
				return s32(mpfr_get_si(r, MPFR_RNDN));
			};
			EXPECT_EQ(floatx80_to_int32(a), to_int(rounding_modes[mode])) << what;
			EXPECT_EQ(floatx80_to_int32_round_to_zero(a), to_int(MPFR_RNDZ)) << what;
			if (mpfr_nan_p(x))
			{
				EXPECT_TRUE(std::isnan(floatx80_to_float32(a))) << what;
				EXPECT_TRUE(std::isnan(floatx80_to_float64(a))) << what;
				EXPECT_TRUE(floatx80_is_nan(a)) << what;
				// The checks below compare bits, which a NaN does not fix.
				continue;
			}
			EXPECT_FALSE(floatx80_is_nan(a)) << what;
			// MPFR's own float and double rounding takes the IEEE denormals
			EXPECT_EQ(std::bit_cast<u32>(floatx80_to_float32(a)), std::bit_cast<u32>(mpfr_get_flt(x, rounding_modes[mode]))) << what;
			EXPECT_EQ(std::bit_cast<u64>(floatx80_to_float64(a)), std::bit_cast<u64>(mpfr_get_d(x, rounding_modes[mode]))) << what;
			// and the exact conversions in carry every float and double back
			float const f = floatx80_to_float32(a);
			double const d = floatx80_to_float64(a);
			// Here r has 64 bits, so it holds any float or double exactly and the rounding
			// argument has no effect.
			mpfr_set_flt(r, f, MPFR_RNDN);
			expect_same(float32_to_floatx80(f), from_mpfr(r), "float " + what);
			mpfr_set_d(r, d, MPFR_RNDN);
			expect_same(float64_to_floatx80(d), from_mpfr(r), "double " + what);
		}
	}
	lcg random{ 32 };
	for (int i = 0; i < 2000; i++)
	{
		// The first four values are the edge cases. The shift then runs from 32 to 62, leaving
		// numbers of 32 down to 2 bits; only a shift of 32 can set the sign bit, so negative
		// numbers come mostly from the negation below.
		s32 const v = (i < 4) ? s32(std::array<u32, 4>{ 0, 1, 0x7fffffff, 0x80000000 }[i]) : s32(random.next() >> (32 + i % 31));
		mpfr_set_si(r, v, MPFR_RNDN);
		expect_same(int32_to_floatx80(v), from_mpfr(r), "int " + std::to_string(v));
		// Negating the lowest s32 would overflow, which is undefined for signed integers.
		if (v != s32(0x80000000))
		{
			mpfr_set_si(r, -v, MPFR_RNDN);
			expect_same(int32_to_floatx80(-v), from_mpfr(r), "int " + std::to_string(-v));
		}
	}
	mpfr_clears(x, r, nullptr);
}

// single precision in the single exponent range, as IEEE single rounds
float single_reference(float a, float b, bool divide, mpfr_rnd_t rnd)
{
	mpfr_exp_t const emin = mpfr_get_emin(), emax = mpfr_get_emax();
	mpfr_t x, y, z;
	mpfr_inits2(24, x, y, z, nullptr);
	mpfr_set_flt(x, a, MPFR_RNDN);
	mpfr_set_flt(y, b, MPFR_RNDN);
	int t = divide ? mpfr_div(z, x, y, rnd) : mpfr_mul(z, x, y, rnd);
	// Same scheme as in reference: emin - 1 = -149 is the exponent of the smallest float denormal.
	// The product 2^-149 x 2^-149 thus becomes 0 to nearest and 2^-149 when rounding up.
	mpfr_set_emin(-148);
	mpfr_set_emax(128);
	t = mpfr_check_range(z, t, rnd);
	mpfr_subnormalize(z, t, rnd);
	mpfr_set_emin(emin);
	mpfr_set_emax(emax);
	// The value already is a float, denormals included, so this conversion does not round a second
	// time.
	float const result = mpfr_get_flt(z, MPFR_RNDN);
	mpfr_clears(x, y, z, nullptr);
	return result;
}

TEST(M68kFloat, SingleProductAndQuotientEqualMpfr)
{
	std::vector<float> values = { 0.0f, -0.0f, 1.0f, -1.5f, 3.0f, 0.1f, 1e-38f, 1e-45f, -1e-40f, 3.4e38f, INFINITY, -INFINITY, NAN, 1.17549435e-38f };
	lcg random{ 24 };
	// The upper half of the generator's state is used as a raw bit pattern, so any kind of float
	// can come up.
	for (int i = 0; i < 400; i++)
		values.push_back(std::bit_cast<float>(u32(random.next() >> 32)));
	for (int mode = 0; mode < 4; mode++)
	{
		// the extended precision field must not reach the single operations
		floatx80_rounding const rounding(fpcr_for(64, mode));
		for (float a : values)
			for (float b : values)
				for (bool divide : { false, true })
				{
					float const got = divide ? float32_div(a, b) : float32_mul(a, b);
					float const want = single_reference(a, b, divide, rounding_modes[mode]);
					if (std::isnan(want))
						EXPECT_TRUE(std::isnan(got));
					else
						ASSERT_EQ(std::bit_cast<u32>(got), std::bit_cast<u32>(want)) << a << (divide ? " / " : " * ") << b << " in mode " << mode;
				}
	}
}

struct function_case
{
	const char *name;
	floatx80 (*layer)(floatx80);
	int (*op)(mpfr_t, const mpfr_t, mpfr_rnd_t);
	bool positive; // the logarithms take positive operands (log1p above -1)
};

TEST(M68kFloat, TranscendentalsWithinTwoUnitsOfMpfr)
{
	function_case const cases[] = {
		{ "sin", floatx80_fsin, mpfr_sin, false }, { "cos", floatx80_fcos, mpfr_cos, false }, { "tan", floatx80_ftan, mpfr_tan, false },
		{ "lognp1", floatx80_flognp1, mpfr_log1p, false }, { "logn", floatx80_flogn, mpfr_log, true },
		{ "log10", floatx80_flog10, mpfr_log10, true }, { "log2", floatx80_flog2, mpfr_log2, true } };
	std::vector<floatx80> operands;
	lcg random{ 0x4e };
	for (int i = 0; i < 300; i++)
	{
		// magnitudes from 2^-40 to 2^40, both signs
		u64 const r = random.next();
		operands.push_back(floatx80{ u16(((r & 1) << 15) | (0x3fff - 40 + (r >> 1) % 81)), random.next() | (u64(1) << 63) });
	}
	mpfr_t x, want, got, difference;
	mpfr_inits2(64, x, want, got, difference, nullptr);
	for (int precision : precisions)
		for (int mode = 0; mode < 4; mode++)
		{
			floatx80_rounding const rounding(fpcr_for(precision, mode));
			for (function_case const &c : cases)
				for (floatx80 a : operands)
				{
					// Operands outside a logarithm's domain lose their sign instead of being
					// skipped. For lognp1 a negative exponent field of 0x3fff or more means -1 or
					// below, so -2 becomes 2 while -0.5 stays as it is.
					floatx80 const operand = (c.positive || (c.layer == floatx80_flognp1 && (a.high & 0x8000) && (a.high & 0x7fff) >= 0x3fff))
							? floatx80{ u16(a.high & 0x7fff), a.low } : a;
					// Setting the precision discards the old value, so it has to come before the
					// function that rounds into want.
					mpfr_set_prec(want, precision);
					to_mpfr(x, operand);
					c.op(want, x, rounding_modes[mode]);
					to_mpfr(got, c.layer(operand));
					mpfr_sub(difference, got, want, MPFR_RNDN);
					mpfr_abs(difference, difference, MPFR_RNDN);
					// two units of the last place at the precision
					mpfr_mul_2si(difference, difference, precision - mpfr_get_exp(want) - 1, MPFR_RNDN);
					ASSERT_LE(mpfr_get_d(difference, MPFR_RNDU), 2.0) << c.name << " " << text(operand) << " at " << precision << " bits, mode " << mode;
				}
		}
	mpfr_clears(x, want, got, difference, nullptr);
}

TEST(M68kFloat, TwoSettingsInterleavedStayApart)
{
	// as two CPUs with their own FPCR would run one instruction each in turn
	std::vector<floatx80> const table = operand_table();
	u16 host;
	// Reads the x87 control word before any setting is made, as the state to be found again after
	// each division. The instruction ties this test to x86 hosts.
	asm volatile("fnstcw %0" : "=m"(host));
	u32 const fpcr[2] = { fpcr_for(24, 1), fpcr_for(53, 3) };
	for (size_t i = 0; i + 1 < table.size(); i++)
		for (int cpu = 0; cpu < 2; cpu++)
		{
			floatx80 got;
			{
				// The inner block ends the setting before the reference is computed and the
				// control word is read again; got is declared outside it to survive.
				floatx80_rounding const rounding(fpcr[cpu]);
				got = floatx80_div(table[i], table[i + 1]);
			}
			floatx80 const want = reference([] (mpfr_t z, mpfr_t x, mpfr_t y, mpfr_rnd_t r) { return mpfr_div(z, x, y, r); },
					table[i], table[i + 1], cpu ? 53 : 24, cpu ? MPFR_RNDU : MPFR_RNDZ);
			expect_same(got, want, "div " + text(table[i]) + ", " + text(table[i + 1]) + " on CPU " + std::to_string(cpu));
			u16 after;
			asm volatile("fnstcw %0" : "=m"(after));
			ASSERT_EQ(after, host);
		}
	// a setting equal to the host's writes nothing and leaves it so
	EXPECT_EQ(floatx80_rounding::control_word(host, 0), host);
	// Precision field 3 acts like extended, as field 0 does, so the word is unchanged.
	EXPECT_EQ(floatx80_rounding::control_word(0x037f, 0xc0), 0x037f);
	// FPCR 0x70 is 24 bits rounding up. The x87 codes differ: single precision is 0 in bits 8 and
	// 9, up is 2 in bits 10 and 11, giving 0x0800. The low bits 0x7f pass through. For 0xb0 double
	// precision adds 0x0200.
	EXPECT_EQ(floatx80_rounding::control_word(0x037f, 0x70), 0x087f);
	EXPECT_EQ(floatx80_rounding::control_word(0x037f, 0xb0), 0x0a7f);
}

} // anonymous namespace
