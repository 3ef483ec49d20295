// The 80-bit layer on the host's x87 extended type. The caller's control-word
// changes are calls and asm statements that clobber memory, and this file is
// built with -frounding-math, so no operation here is folded or moved across
// them; only the transcendentals, which change the control word themselves,
// pass their values through volatile ones.
#include "cpu/m68000/m68kfloat.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#if !defined(__x86_64__)
#error "the 80-bit layer works on the x86-64 host's x87 unit"
#endif

static_assert(LDBL_MANT_DIG == 64, "the 80-bit layer needs the x87 extended long double");

namespace {

u16 x87_control()
{
	u16 cw;
	asm volatile("fnstcw %0" : "=m"(cw));
	return cw;
}

void set_x87_control(u16 cw)
{
	asm volatile("fldcw %0" : : "m"(cw) : "memory");
}

u32 mxcsr()
{
	u32 value;
	asm volatile("stmxcsr %0" : "=m"(value));
	return value;
}

void set_mxcsr(u32 value)
{
	asm volatile("ldmxcsr %0" : : "m"(value) : "memory");
}

// x87 control word fields: precision in bits 8-9, rounding in bits 10-11
constexpr u16 X87_PRECISION_ROUNDING = 0x0f00;
constexpr u16 X87_NEAREST_64 = 0x0300;

// the register value as the host's extended type; unnormals are normalised
// first (the host refuses them) and an exponent of all ones keeps its
// fraction as the infinity or NaN it names whatever the integer bit
long double to_host(floatx80 value)
{
	int exponent = value.high & 0x7fff;
	u64 mantissa = value.low;
	if ((mantissa >> 63) || (exponent == 0))
		;
	else if (exponent == 0x7fff)
		mantissa |= u64(1) << 63;
	else if ((exponent != 0) && !(mantissa >> 63))
	{
		if (mantissa == 0)
			exponent = 0;
		else
		{
			int const shift = std::min(std::countl_zero(mantissa), exponent - 1);
			mantissa <<= shift;
			exponent -= shift;
			if (!(mantissa >> 63))
				exponent = 0;
		}
	}
	u16 const high = u16((value.high & 0x8000) | exponent);
	unsigned char bytes[sizeof(long double)] = { };
	std::memcpy(bytes, &mantissa, 8);
	std::memcpy(bytes + 8, &high, 2);
	long double result;
	std::memcpy(&result, bytes, sizeof(result));
	return result;
}

floatx80 from_host(long double value)
{
	unsigned char bytes[sizeof(long double)];
	std::memcpy(bytes, &value, sizeof(bytes));
	floatx80 result;
	std::memcpy(&result.low, bytes, 8);
	std::memcpy(&result.high, bytes + 8, 2);
	return result;
}

// a register read by the host unit straight from its place, when the host
// takes it as it stands (the integer bit set, or a zero exponent); the
// operand is the ten bytes the register format shares with the host type
long double load_host(const floatx80 &value)
{
	if (!(value.low >> 63) && (value.high & 0x7fff))
		return to_host(value);
	long double result;
	asm("fldt %1" : "=t"(result) : "m"(*reinterpret_cast<const unsigned char (*)[10]>(&value)));
	return result;
}

void store_host(floatx80 &place, long double value)
{
	asm("fstpt %0" : "=m"(*reinterpret_cast<unsigned char (*)[10]>(&place)) : "t"(value) : "st");
}

template <typename Operation>
floatx80 binary(floatx80 a, floatx80 b, Operation operation)
{
	return from_host(operation(to_host(a), to_host(b)));
}

// the operands are both read before the result is written, so it may be one of them
template <typename Operation>
void binary_in_place(floatx80 &result, const floatx80 &a, const floatx80 &b, Operation operation)
{
	long double const x = load_host(a);
	long double const y = load_host(b);
	store_host(result, operation(x, y));
}

template <typename Operation>
floatx80 binary_by_value(floatx80 a, floatx80 b, Operation operation)
{
	floatx80 result;
	binary_in_place(result, a, b, operation);
	return result;
}

constexpr auto host_add = [] (long double x, long double y) { return x + y; };
constexpr auto host_sub = [] (long double x, long double y) { return x - y; };
constexpr auto host_mul = [] (long double x, long double y) { return x * y; };
constexpr auto host_div = [] (long double x, long double y) { return x / y; };

long double host_sqrt(long double x)
{
	long double r;
	asm("fsqrt" : "=t"(r) : "0"(x));
	return r;
}

s32 saturate(long double rounded)
{
	if (std::isnan(rounded) || (rounded > 2147483647.0L))
		return std::numeric_limits<s32>::max();
	if (rounded < -2147483648.0L)
		return std::numeric_limits<s32>::min();
	return s32(rounded);
}

// worked to 64 bits and to nearest, then rounded once by the caller's
// settings (a product with one, which the x87 rounds to its precision)
template <typename Function>
floatx80 transcendental(floatx80 a, Function function)
{
	static volatile long double one = 1.0L;
	volatile long double const x = to_host(a);
	u16 const cw = x87_control();
	u16 const work = u16((cw & ~X87_PRECISION_ROUNDING) | X87_NEAREST_64);
	if (cw != work)
		set_x87_control(work);
	volatile long double const wide = function(x);
	if (cw != work)
		set_x87_control(cw);
	volatile long double const result = wide * one;
	return from_host(result);
}

// the SSE unit's rounding field (bits 13-14) takes the x87 one's value
// (same encoding) around a single-precision operation
template <typename Operation>
float single(float a, float b, Operation operation)
{
	u32 const saved = mxcsr();
	u32 const wanted = (saved & ~u32(0x6000)) | (u32(x87_control() & 0x0c00) << 3);
	if (wanted != saved)
		set_mxcsr(wanted);
	volatile float const x = a;
	volatile float const y = b;
	// the operation stays between the two writes of the control register
	volatile float const result = operation(x, y);
	if (wanted != saved)
		set_mxcsr(saved);
	return result;
}

} // anonymous namespace

floatx80 int32_to_floatx80(s32 value)
{
	if (value == 0)
		return floatx80{ 0, 0 };
	u64 const magnitude = (value < 0) ? u64(-s64(value)) : u64(value);
	int const leading = std::countl_zero(magnitude);
	return floatx80{ u16(((value < 0) ? 0x8000 : 0) | (16383 + 63 - leading)), magnitude << leading };
}

floatx80 float32_to_floatx80(float value)
{
	return from_host(value);
}

floatx80 float64_to_floatx80(double value)
{
	return from_host(value);
}

s32 floatx80_to_int32(floatx80 value)
{
	return saturate(std::nearbyint(to_host(value)));
}

s32 floatx80_to_int32_round_to_zero(floatx80 value)
{
	return saturate(std::trunc(to_host(value)));
}

float floatx80_to_float32(floatx80 value)
{
	return float(to_host(value));
}

double floatx80_to_float64(floatx80 value)
{
	return double(to_host(value));
}

floatx80 floatx80_add(floatx80 a, floatx80 b) { return binary_by_value(a, b, host_add); }
floatx80 floatx80_sub(floatx80 a, floatx80 b) { return binary_by_value(a, b, host_sub); }
floatx80 floatx80_mul(floatx80 a, floatx80 b) { return binary_by_value(a, b, host_mul); }
floatx80 floatx80_div(floatx80 a, floatx80 b) { return binary_by_value(a, b, host_div); }

void floatx80_add(floatx80 &result, const floatx80 &a, const floatx80 &b) { binary_in_place(result, a, b, host_add); }
void floatx80_sub(floatx80 &result, const floatx80 &a, const floatx80 &b) { binary_in_place(result, a, b, host_sub); }
void floatx80_mul(floatx80 &result, const floatx80 &a, const floatx80 &b) { binary_in_place(result, a, b, host_mul); }
void floatx80_div(floatx80 &result, const floatx80 &a, const floatx80 &b) { binary_in_place(result, a, b, host_div); }

floatx80 floatx80_rem(floatx80 a, floatx80 b)
{
	// the x87 partial remainder, repeated until it reports completion; exact
	return binary(a, b, [] (long double x, long double y) {
		long double r;
		asm("1: fprem1\n\tfnstsw %%ax\n\ttestw $0x400, %%ax\n\tjnz 1b" : "=t"(r) : "0"(x), "u"(y) : "eax", "cc");
		return r;
	});
}

floatx80 floatx80_sqrt(floatx80 a)
{
	floatx80 result;
	floatx80_sqrt(result, a);
	return result;
}

void floatx80_sqrt(floatx80 &result, const floatx80 &a)
{
	store_host(result, host_sqrt(load_host(a)));
}

floatx80 floatx80_scale(floatx80 a, floatx80 b)
{
	// within the powers of two the host holds, one product rounds once to
	// the precision in force; past them the x87 scale (at 64 bits, then to
	// the precision), whose result can only be an overflow, a zero or a
	// denormal of a huge or tiny operand
	return binary(a, b, [] (long double x, long double y) {
		if (std::isnan(y) || std::isinf(y))
		{
			long double r;
			asm("fscale" : "=t"(r) : "0"(x), "u"(y));
			return r;
		}
		long double const whole = std::trunc(y);
		int const n = (whole > 40000.0L) ? 40000 : (whole < -40000.0L) ? -40000 : int(whole);
		if ((n >= -16445) && (n <= 16383))
			return x * std::ldexp(1.0L, n);
		long double r;
		long double const power = n;
		asm("fscale" : "=t"(r) : "0"(x), "u"(power));
		static volatile long double one = 1.0L;
		return r * one;
	});
}

float float32_mul(float a, float b)
{
	return single(a, b, [] (float x, float y) { return x * y; });
}

float float32_div(float a, float b)
{
	return single(a, b, [] (float x, float y) { return x / y; });
}

floatx80 floatx80_round_to_int(floatx80 value)
{
	return from_host(std::nearbyint(to_host(value)));
}

floatx80 floatx80_round_to_int_round_to_zero(floatx80 value)
{
	return from_host(std::trunc(to_host(value)));
}

int floatx80_compare(floatx80 a, floatx80 b)
{
	long double const x = to_host(a), y = to_host(b);
	if (std::isunordered(x, y))
		return 2;
	return (x < y) ? -1 : (x > y) ? 1 : 0;
}

bool floatx80_is_nan(floatx80 value)
{
	return ((value.high & 0x7fff) == 0x7fff) && (value.low & ~(u64(1) << 63));
}

floatx80 floatx80_fsin(floatx80 a)
{
	return transcendental(a, [] (long double x) { return std::sin(x); });
}

floatx80 floatx80_fcos(floatx80 a)
{
	return transcendental(a, [] (long double x) { return std::cos(x); });
}

floatx80 floatx80_ftan(floatx80 a)
{
	return transcendental(a, [] (long double x) { return std::tan(x); });
}

floatx80 floatx80_flognp1(floatx80 a)
{
	return transcendental(a, [] (long double x) { return std::log1p(x); });
}

floatx80 floatx80_flogn(floatx80 a)
{
	return transcendental(a, [] (long double x) { return std::log(x); });
}

floatx80 floatx80_flog10(floatx80 a)
{
	return transcendental(a, [] (long double x) { return std::log10(x); });
}

floatx80 floatx80_flog2(floatx80 a)
{
	return transcendental(a, [] (long double x) { return std::log2(x); });
}
