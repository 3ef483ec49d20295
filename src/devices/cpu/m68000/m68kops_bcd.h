// ABCD and SBCD -(Ay),-(Ax), NBCD on a memory byte and UNPK -(Ay),-(Ax): one
// template over the opcode row. Included by m68kops_bcd.cpp, which
// instantiates it.
#ifndef VEXO_DEVICES_CPU_M68000_M68KOPS_BCD_H
#define VEXO_DEVICES_CPU_M68000_M68KOPS_BCD_H

#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

namespace m68k_bcd {

enum class op { ABCD, SBCD, NBCD, UNPK };

constexpr op operation_of(u32 match)
{
	if ((match >> 12) == 4)
		return op::NBCD;
	if ((match >> 12) == 0xc)
		return op::ABCD;
	return (match & 0x80) ? op::UNPK : op::SBCD;
}

} // namespace m68k_bcd

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_bcd()
{
	using namespace m68k_bcd;
	constexpr op operation = operation_of(Match);
	u32 const x = (m_flag_x >> 8) & 1;
	if constexpr (operation == op::NBCD)
	{
		constexpr bool ea_reg_fixed = (Mask & 7) == 7;
		constexpr int ea = m68ki_ea_mode((Match >> 3) & 7, Match & 7, ea_reg_fixed, 1);
		u32 const address = m68ki_ea_address<1, ea>(ea_reg_fixed ? (Match & 7) : (m_ir & 7));
		u32 const s = m68ki_read_8_fc(address, m_flag_s | 1);
		if (s + x == 0)
		{
			m_flag_x = m_flag_c = m_flag_v = m_flag_n = 0;
			return;
		}
		u32 const r = ((x == 0) && !(s & 0x0f)) ? ((0xa0 - s) & 0xff) : ((0x9a - s - x) & 0xff);
		u32 const t = (0 - s - x) & 0xff;
		m_flag_v = t & ~r & 0x80;
		m68ki_write_8_fc(address, m_flag_s | 1, r);
		m_flag_notz |= r;
		m_flag_x = m_flag_c = 0x100;
		m_flag_n = r;
		return;
	}

	// the row for Ax = A7 keeps the stack word-aligned
	constexpr u32 step_x = ((Mask & 0x0e00) && ((Match >> 9) & 7) == 7) ? 2 : 1;
	u32 *const ay = &m_da_regs[8 + (m_ir & 7)];
	u32 *const ax = &m_da_regs[8 + ((m_ir >> 9) & 7)];
	u32 const s = m68ki_read_8_fc(*ay -= 1, m_flag_s | 1);
	if constexpr (operation == op::UNPK)
	{
		u32 const u = ((((s & 0xf0) << 4) | (s & 0x0f)) + m68ki_read_imm_16()) & 0xffff;
		m68ki_write_8_fc(*ax -= step_x, m_flag_s | 1, u & 0xff);
		m68ki_write_8_fc(*ax -= step_x, m_flag_s | 1, u >> 8);
		return;
	}
	u32 const d = m68ki_read_8_fc(*ax -= step_x, m_flag_s | 1);
	u32 r;
	if constexpr (operation == op::ABCD)
	{
		u32 const low = (s & 0x0f) + (d & 0x0f) + x;
		u32 const sum = (s & 0xf0) + (d & 0xf0) + low;
		r = sum + ((low > 9) ? 6 : 0);
		bool const carry = r > 0x9f;
		if (carry)
			r -= 0xa0;
		m_flag_x = m_flag_c = carry ? 0x100 : 0;
		m_flag_v = ~sum & r & 0x80;
	}
	else
	{
		// signed: the uncorrected difference may go below 0
		s32 const low = s32(d & 0x0f) - s32(s & 0x0f) - s32(x);
		s32 const diff = s32(d & 0xf0) - s32(s & 0xf0) + low;
		s32 const r1 = diff - ((low < 0) ? 6 : 0);
		m_flag_x = m_flag_c = (r1 < 0) ? 0x100 : 0;
		r = ((u32(r1) & 0xff) + ((diff < 0) ? 0xa0 : 0)) & 0xff;
		m_flag_v = u32(diff) & ~r & 0x80;
	}
	m_flag_n = r & 0x80;
	m_flag_notz |= r & 0xff;
	m68ki_write_8_fc(*ax, m_flag_s | 1, r);
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_bcd<match, mask, columns>(); }

#endif // VEXO_DEVICES_CPU_M68000_M68KOPS_BCD_H
