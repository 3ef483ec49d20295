/* Floating-point C for the 68020 with its 68881, and the same source for
   the host: sums, products, square roots, divisions, conversions between
   integers, floats and doubles, compare-and-branch over an array, and the
   four rounding modes, set by an inline FMOVE to FPCR on the 680x0 and by
   fesetround on the host. Each line is "i LABEL HEX" for an integer, which
   must be equal, or "f LABEL HEX" for a double's bits, which the test
   compares within a tolerance (the 68881 keeps its intermediate results in
   80 bits, the host in 64). */
#include "console.h"

#ifdef __mc68000__
static void set_rounding(u32 mode)
{
	u32 const fpcr = mode << 4;
	__asm__ volatile("fmove.l %0, %%fpcr" : : "d"(fpcr) : "memory");
}

/* a conversion under the rounding mode, as FMOVE.L to a data register makes it */
static s32 to_integer(double value)
{
	s32 result;
	__asm__ volatile("fmove.l %1, %0" : "=d"(result) : "f"(value));
	return result;
}

static void start(void)
{
	vector_table()[32] = putc_trap;
}
#else
#include <fenv.h>
#include <math.h>
static void set_rounding(u32 mode)
{
	static const int modes[4] = { FE_TONEAREST, FE_TOWARDZERO, FE_DOWNWARD, FE_UPWARD };
	fesetround(modes[mode]);
}

static s32 to_integer(double value) { return (s32)lrint(value); }
static void start(void) { }
#endif

static void label(char kind, const char *name)
{
	put(kind);
	put(' ');
	print(name);
	put(' ');
}

static void exact(const char *name, u32 value)
{
	label('i', name);
	print_hex(value);
	put('\n');
}

static void real(const char *name, double value)
{
	union { double d; u64 u; } bits;
	bits.d = value;
	label('f', name);
	print_hex64(bits.u);
	put('\n');
}

/* a double rounded to float: a store, since GCC may keep a cast's excess
   precision in an FP register */
static double through_float(double value)
{
	volatile float rounded = (float)value;
	return rounded;
}

/* inputs the compiler cannot fold */
static volatile double one = 1.0, two = 2.0, three = 3.0, tenth = 0.1, big = 1e300, tiny = 1e-310;
static volatile double samples[] = { 3.7, -3.7, 2.5, -2.5, 0.5, -0.5, 1e9, -2147483648.0, 123456.789, -0.0 };
static volatile s32 integers[] = { 0, 1, -1, 16777217, 2147483647, -2147483647 - 1, 123456789, -98765 };
static volatile double unsorted[] = { 5.25, -1e10, 3.0, 1e-5, -7.5, 42.0, 0.0, -0.001, 1e20, 2.75, -3e-8, 99.5 };

int main(void)
{
	start();

	double harmonic = 0, alternating = 0, squares = 0;
	for (int i = 1; i <= 1000; i++)
	{
		harmonic += one / i;
		alternating += ((i & 1) ? one : -one) / i;
		squares += (i * tenth) * (i * tenth);
	}
	real("harmonic", harmonic);
	real("ln2", alternating);
	real("squares", squares);

	double product = one, factorial = one;
	for (int i = 1; i <= 50; i++)
		product *= one + one / ((double)i * i);
	for (int i = 1; i <= 20; i++)
		factorial *= i;
	real("product", product);
	real("factorial", factorial);
	exact("factorial-high", (u32)(factorial / 4294967296.0));
	exact("factorial-low", (u32)(factorial - (double)(u32)(factorial / 4294967296.0) * 4294967296.0));

	real("sqrt2", __builtin_sqrt(two));
	double root = 12345.678, guess = root;
	for (int i = 0; i < 30; i++)
		guess = (guess + root / guess) / two;
	real("newton", guess);
	real("sqrt", __builtin_sqrt(root));
	double roots = 0;
	for (int i = 1; i <= 100; i++)
		roots += __builtin_sqrt((double)i);
	real("roots", roots);

	real("third", one / three);
	real("seventh", 22.0 * one / 7.0);
	real("overflow", big * big);
	real("underflow", tiny / 1e10);
	real("denormal", tiny / three);
	real("minus-zero", -one * 0.0 / three);

	for (u32 i = 0; i < sizeof(samples) / sizeof(samples[0]); i++)
	{
		double const x = samples[i];
		exact("truncated", (u32)(s32)x);
		real("float", through_float(x));
		exact("float-bits", (u32)(s32)((float)x * 0.25f));
	}
	for (u32 i = 0; i < sizeof(integers) / sizeof(integers[0]); i++)
	{
		s32 const n = integers[i];
		real("from-int", (double)n);
		real("from-int-float", through_float((double)n));
		real("from-unsigned", (double)(u32)n);
		exact("round-trip", (u32)(s32)((double)n / two * two));
	}

	/* compare-and-branch: a selection sort, the order printed */
	double values[12];
	int order[12];
	for (int i = 0; i < 12; i++)
	{
		values[i] = unsorted[i];
		order[i] = i;
	}
	for (int i = 0; i < 12; i++)
	{
		int smallest = i;
		for (int j = i + 1; j < 12; j++)
			if (values[j] < values[smallest])
				smallest = j;
		double const v = values[i];
		values[i] = values[smallest];
		values[smallest] = v;
		int const o = order[i];
		order[i] = order[smallest];
		order[smallest] = o;
	}
	u32 permutation = 0, positive = 0;
	for (int i = 0; i < 12; i++)
	{
		permutation = permutation * 13 + (u32)order[i];
		positive += (values[i] > 0) + 2 * (values[i] >= 1.0) + 4 * (values[i] != values[i]);
	}
	exact("order", permutation);
	exact("positive", positive);
	real("smallest", values[0]);
	real("largest", values[11]);

	for (u32 mode = 0; mode < 4; mode++)
	{
		set_rounding(mode);
		for (u32 i = 0; i < 6; i++)
			exact("rounded", (u32)to_integer(samples[i]));
		real("third-rounded", one / three);
		real("float-rounded", through_float(one / three));
	}
	set_rounding(0);

	console_finish();
	return 0;
}
