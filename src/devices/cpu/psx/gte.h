// The geometry transformation engine, coprocessor 2 of the PSX CPU: its
// register file, its limiters and flag register, and its command set.
#ifndef VEXO_DEVICES_CPU_PSX_GTE_H
#define VEXO_DEVICES_CPU_PSX_GTE_H

#include "coretypes.h"

#include <array>

class gte
{
public:
	// The accumulator: a 64-bit value with sticky marks for overflows past
	// 44 bits anywhere along a chain of sums.
	class int44
	{
	public:
		static constexpr s64 MAX = 0x7ffffffffffLL;
		static constexpr s64 MIN = -0x80000000000LL;

		constexpr int44(s64 value)
			: m_value(value), m_positive_overflow(value > MAX), m_negative_overflow(value < MIN)
		{
		}

		// a mark is the sign of the wrapped sum against two like signs
		constexpr int44 operator+(s64 add) const
		{
			const s64 sum = s64((u64(m_value) + u64(add)) << 20) >> 20;
			return int44(sum,
					m_positive_overflow | ((~m_value & ~add & sum) < 0),
					m_negative_overflow | ((m_value & add & ~sum) < 0));
		}

		constexpr s64 value() const { return m_value; }
		constexpr bool positive_overflow() const { return m_positive_overflow; }
		constexpr bool negative_overflow() const { return m_negative_overflow; }

	private:
		constexpr int44(s64 value, bool positive, bool negative)
			: m_value(value), m_positive_overflow(positive), m_negative_overflow(negative)
		{
		}

		s64 m_value;
		bool m_positive_overflow;
		bool m_negative_overflow;
	};

	static constexpr int FLAG = 31;

	// The CPU's transfer instructions; pc is the instruction's address.
	u32 getcp2dr(u32 pc, int reg);
	void setcp2dr(u32 pc, int reg, u32 value);
	u32 getcp2cr(u32 pc, int reg);
	void setcp2cr(u32 pc, int reg, u32 value);

	// One command (the instruction's low 25 bits); false for an undefined code.
	bool docop2(u32 pc, int command);

	// saved by the CPU device as "m_gte.m_cp2cr" and "m_gte.m_cp2dr"
	u32 m_cp2cr[32];
	u32 m_cp2dr[32];

	// 12 fraction bits dropped for sf > 0, added for sf < 0
	static constexpr s64 shift_by_sf(s64 value, int sf)
	{
		if (sf > 0)
			return value >> 12;
		if (sf < 0)
			return s64(u64(value) << 12);
		return value;
	}

	// The limiters, each ORing its mask into the flag register when it
	// reports; inline, since every command runs several of them.

	int LIM(int value, int max, int min, u32 flag)
	{
		if (value > max)
		{
			m_cp2cr[FLAG] |= flag;
			return max;
		}
		if (value < min)
		{
			m_cp2cr[FLAG] |= flag;
			return min;
		}
		return value;
	}

	s64 BOUNDS(int44 value, int max_flag, int min_flag)
	{
		if (value.positive_overflow())
			m_cp2cr[FLAG] |= u32(max_flag);
		if (value.negative_overflow())
			m_cp2cr[FLAG] |= u32(min_flag);
		// a command's sf is 0 or 1
		return value.value() >> (12 * m_sf);
	}

	s64 A1(int44 value)
	{
		m_mac1 = value.value();
		return BOUNDS(value, int(0xc0000000), int(0x88000000));
	}

	s64 A2(int44 value)
	{
		m_mac2 = value.value();
		return BOUNDS(value, int(0xa0000000), int(0x84000000));
	}

	s64 A3(int44 value)
	{
		m_mac3 = value.value();
		return BOUNDS(value, int(0x90000000), int(0x82000000));
	}

	int Lm_B1(int value, int lm)
	{
		return LIM(value, 0x7fff, lm ? 0 : -0x8000, 0x81000000);
	}

	int Lm_B2(int value, int lm)
	{
		return LIM(value, 0x7fff, lm ? 0 : -0x8000, 0x80800000);
	}

	int Lm_B3(int value, int lm)
	{
		return LIM(value, 0x7fff, lm ? 0 : -0x8000, 0x00400000);
	}

	// reports on the 12-bit shift whatever sf is, and clamps silently
	int Lm_B3_sf(s64 value, int sf, int lm)
	{
		const s64 reported = value >> 12;
		if (reported < -0x8000 || reported > 0x7fff)
			m_cp2cr[FLAG] |= 0x00400000;

		const s32 shifted = s32(shift_by_sf(value, sf));
		const s32 min = lm ? 0 : -0x8000;
		return shifted < min ? min : shifted > 0x7fff ? 0x7fff : shifted;
	}

	int Lm_C1(int value)
	{
		return LIM(value, 0xff, 0, 0x00200000);
	}

	int Lm_C2(int value)
	{
		return LIM(value, 0xff, 0, 0x00100000);
	}

	int Lm_C3(int value)
	{
		return LIM(value, 0xff, 0, 0x00080000);
	}

	int Lm_D(s64 value, int sf)
	{
		return LIM(s32(shift_by_sf(value, sf)), 0xffff, 0, 0x80040000);
	}

	u32 Lm_E(u32 quotient)
	{
		if (quotient == 0xffffffff)
		{
			m_cp2cr[FLAG] |= 0x80020000;
			return 0x1ffff;
		}
		return quotient > 0x1ffff ? 0x1ffff : quotient;
	}

	s64 F(s64 value)
	{
		m_mac0 = value;
		if (value > 0x7fffffffLL)
			m_cp2cr[FLAG] |= 0x80010000;
		if (value < -0x80000000LL)
			m_cp2cr[FLAG] |= 0x80008000;
		return value;
	}

	int Lm_G1(s64 value)
	{
		return Lm_G(value, 0x80004000);
	}

	int Lm_G2(s64 value)
	{
		return Lm_G(value, 0x80002000);
	}

	// reports on the shift by sf, returns on a shift by 12
	int Lm_H(s64 value, int sf)
	{
		if (u64(shift_by_sf(value, sf)) > 0x1000)
			m_cp2cr[FLAG] |= 0x00001000;

		const s32 shifted = s32(value >> 12);
		return shifted < 0 ? 0 : shifted > 0x1000 ? 0x1000 : shifted;
	}

private:
	// the screen coordinate limit of Lm_G1 and Lm_G2
	int Lm_G(s64 value, u32 flag)
	{
		if (value < -0x400)
		{
			m_cp2cr[FLAG] |= flag;
			return -0x400;
		}
		if (value > 0x3ff)
		{
			m_cp2cr[FLAG] |= flag;
			return 0x3ff;
		}
		return int(value);
	}

	// shared steps of the commands
	void ir_from_mac(int lm);
	void light(int n, int lm);
	void light_colour(int lm);
	void colour_push();
	void depth_cue(const s64 (&p)[3], int lm);
	void colour_multiply(int lm);
	void depth_cue_colour(int lm);
	template <int Code> void normal_colour(int lm);
	void perspective(int n, int lm, bool last);
	void mvmva(int command, int lm);

	int m_sf;
	s64 m_mac0;
	s64 m_mac1;
	s64 m_mac2;
	s64 m_mac3;
};

// Unsigned division of the projection: a reciprocal refined by one
// Newton-Raphson step; 0xffffffff when n >= 2 * d.
u32 gte_divide(u16 numerator, u16 denominator);

// the reciprocal table gte_divide looks up
extern const std::array<u8, 257> gte_reciprocals;

#endif // VEXO_DEVICES_CPU_PSX_GTE_H
