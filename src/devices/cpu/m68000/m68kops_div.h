// DIVU.W, DIVS.W and DIVL: one template over the opcode row. The cost is the
// row's alone, so the host divides once the overflow checks have passed;
// the one pair whose host division is undefined (the most negative dividend
// by -1) overflows before it. Included by m68kops_div.cpp, which
// instantiates it.
#ifndef VEXO_DEVICES_CPU_M68000_M68KOPS_DIV_H
#define VEXO_DEVICES_CPU_M68000_M68KOPS_DIV_H

#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

#include <limits>

namespace m68k_div {

constexpr u32 VECTOR_ZERO_DIVIDE = 5;

} // namespace m68k_div

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_div()
{
	using namespace m68k_div;
	constexpr bool long_form = (Match >> 12) == 4;
	constexpr bool ea_reg_fixed = (Mask & 7) == 7;
	constexpr int ea = m68ki_ea_mode((Match >> 3) & 7, Match & 7, ea_reg_fixed, long_form ? 4 : 2);
	u32 const ea_reg = ea_reg_fixed ? (Match & 7) : (m_ir & 7);
	if constexpr (!long_form)
	{
		u32 const divisor = m68ki_read_ea<2, ea>(ea_reg);
		if (divisor == 0)
		{
			m68ki_exception_trap(VECTOR_ZERO_DIVIDE);
			return;
		}
		m_c_flag = 0;
		u32 &dn = m_da_regs[(m_ir >> 9) & 7];
		u32 quotient, remainder;
		// bit 8: signed
		if constexpr (Match & 0x100)
		{
			// in 64 bits, 0x80000000 by -1 is an ordinary (overflowing) quotient
			s64 const q = s64(s32(dn)) / s16(divisor);
			if ((q < -0x8000) || (q > 0x7fff))
			{
				m_v_flag = 0x80;
				return;
			}
			quotient = u32(q);
			remainder = u32(s64(s32(dn)) % s16(divisor));
		}
		else
		{
			quotient = dn / divisor;
			if (quotient > 0xffff)
			{
				m_v_flag = 0x80;
				return;
			}
			remainder = dn % divisor;
		}
		dn = (remainder << 16) | (quotient & 0xffff);
		m_n_flag = m68k_flags::n_of<2>(quotient);
		m_not_z_flag = quotient & 0xffff;
		m_v_flag = 0;
		return;
	}

	// Dq in bits 14-12, signed in 11, the 64-bit dividend Dr:Dq in 10, Dr in 2-0
	u32 const extension = m68ki_read_imm_16();
	u32 const divisor = m68ki_read_ea<4, ea>(ea_reg);
	if (divisor == 0)
	{
		m68ki_exception_trap(VECTOR_ZERO_DIVIDE);
		return;
	}
	u32 &dq = m_da_regs[(extension >> 12) & 7];
	u32 &dr = m_da_regs[extension & 7];
	bool const wide = extension & 0x400;
	u64 quotient = 0, remainder = 0;
	bool fits;
	if (extension & 0x800)
	{
		s64 const dividend = wide ? s64((u64(dr) << 32) | dq) : s64(s32(dq));
		s64 const d = s32(divisor);
		// the host cannot divide the most negative dividend by -1: it overflows
		if ((d == -1) && (dividend == std::numeric_limits<s64>::min()))
			fits = false;
		else
		{
			s64 const q = dividend / d;
			fits = (q >= std::numeric_limits<s32>::min()) && (q <= std::numeric_limits<s32>::max());
			quotient = u64(q);
			remainder = u64(dividend % d);
		}
	}
	else
	{
		u64 const dividend = wide ? ((u64(dr) << 32) | dq) : dq;
		quotient = dividend / divisor;
		fits = quotient <= 0xffffffffU;
		remainder = dividend % divisor;
	}
	// an overflow keeps the registers and N, Z and C
	if (!fits)
	{
		m_v_flag = 0x80;
		return;
	}
	// the remainder first, so that Dr = Dq keeps the quotient
	dr = u32(remainder);
	dq = u32(quotient);
	m_n_flag = m68k_flags::n_of<4>(u32(quotient));
	m_not_z_flag = u32(quotient);
	m_v_flag = 0;
	m_c_flag = 0;
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_div<match, mask, columns>(); }

#endif // VEXO_DEVICES_CPU_M68000_M68KOPS_DIV_H
