/* The integer helpers GCC calls on a 68000, which Debian's libgcc for this
   target provides only as 68020 code (BSR.L, DIVU.L, BFFFO). Written with
   shifts, adds and compares alone, so that they call nothing themselves. */
typedef unsigned int u32;
typedef int s32;
typedef unsigned long long u64;
typedef long long s64;

#define SHIFT_ADD_MULTIPLY(name, type) \
	type name(type a, type b) \
	{ \
		type result = 0; \
		for (; b; b >>= 1, a <<= 1) \
			if (b & 1) \
				result += a; \
		return result; \
	}

SHIFT_ADD_MULTIPLY(__mulsi3, u32)
SHIFT_ADD_MULTIPLY(__muldi3, u64)

static u32 udivmod32(u32 n, u32 d, u32 *rem)
{
	u32 q = 0, r = 0;
	for (int i = 31; i >= 0; i--)
	{
		r = (r << 1) | ((n >> i) & 1);
		if (r >= d)
		{
			r -= d;
			q |= 1U << i;
		}
	}
	*rem = r;
	return q;
}

u32 __udivsi3(u32 n, u32 d) { u32 r; return udivmod32(n, d, &r); }
u32 __umodsi3(u32 n, u32 d) { u32 r; udivmod32(n, d, &r); return r; }

/* the signed forms over the unsigned one: the quotient truncates toward
   zero and the remainder takes the dividend's sign */
#define SIGNED_DIVISION(div, mod, stype, utype, udivmod) \
	stype div(stype n, stype d) \
	{ \
		utype r; \
		utype const q = udivmod((n < 0) ? -(utype)n : (utype)n, (d < 0) ? -(utype)d : (utype)d, &r); \
		return ((n < 0) != (d < 0)) ? -(stype)q : (stype)q; \
	} \
	stype mod(stype n, stype d) \
	{ \
		utype r; \
		udivmod((n < 0) ? -(utype)n : (utype)n, (d < 0) ? -(utype)d : (utype)d, &r); \
		return (n < 0) ? -(stype)r : (stype)r; \
	}

SIGNED_DIVISION(__divsi3, __modsi3, s32, u32, udivmod32)

static u64 udivmod64(u64 n, u64 d, u64 *rem)
{
	u64 q = 0, r = 0;
	for (int i = 63; i >= 0; i--)
	{
		r = (r << 1) | ((n >> 63) & 1);
		n <<= 1;
		q <<= 1;
		if (r >= d)
		{
			r -= d;
			q |= 1;
		}
	}
	*rem = r;
	return q;
}

u64 __udivdi3(u64 n, u64 d) { u64 r; return udivmod64(n, d, &r); }
u64 __umoddi3(u64 n, u64 d) { u64 r; udivmod64(n, d, &r); return r; }

SIGNED_DIVISION(__divdi3, __moddi3, s64, u64, udivmod64)
