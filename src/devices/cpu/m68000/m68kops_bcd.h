// ABCD, SBCD, NBCD, PACK and UNPK in their register and memory forms: one
// template over the opcode row. Included by m68kops_bcd.cpp, which
// instantiates it.
#ifndef VEXO_DEVICES_CPU_M68000_M68KOPS_BCD_H
#define VEXO_DEVICES_CPU_M68000_M68KOPS_BCD_H

#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

namespace m68k_bcd {

enum class op { ABCD, SBCD, NBCD, PACK, UNPK };

constexpr op operation_of(u32 match)
{
	if ((match >> 12) == 4)
		return op::NBCD;
	if ((match >> 12) == 0xc)
		return op::ABCD;
	// line 8: bits 7-6 tell SBCD (0), PACK (1) and UNPK (2)
	return ((match >> 6) & 3) == 1 ? op::PACK : ((match >> 6) & 3) == 2 ? op::UNPK : op::SBCD;
}

// PACK: the digits in bits 11-8 and 3-0 of a word into one byte
constexpr u32 packed(u32 word) { return ((word >> 4) & 0xf0) | (word & 0x0f); }

// UNPK: a byte's digits into bits 11-8 and 3-0 of a word
constexpr u32 unpacked(u32 byte) { return ((byte << 4) & 0x0f00) | (byte & 0x0f); }

} // namespace m68k_bcd

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_bcd()
{
	using namespace m68k_bcd;
	constexpr op operation = operation_of(Match);
	if constexpr (operation == op::NBCD)
	{
		u32 const x = (m_x_flag >> 8) & 1;
		constexpr bool ea_reg_fixed = (Mask & 7) == 7;
		constexpr int ea = m68ki_ea_mode((Match >> 3) & 7, Match & 7, ea_reg_fixed, 1);
		u32 *const dn = &m_da_regs[m_ir & 7];
		u32 address = 0;
		u32 s;
		if constexpr (ea == EA_D)
			s = *dn & 0xff;
		else
		{
			address = m68ki_ea_address<1, ea>(ea_reg_fixed ? (Match & 7) : (m_ir & 7));
			s = m68ki_read_8_fc(address, m_s_flag | 1);
		}
		// 0 - 0 - 0: nothing is written, Z is kept
		if (s + x == 0)
		{
			m_x_flag = m_c_flag = m_v_flag = m_n_flag = 0;
			return;
		}
		u32 const r = ((x == 0) && !(s & 0x0f)) ? ((0xa0 - s) & 0xff) : ((0x9a - s - x) & 0xff);
		u32 const t = (0 - s - x) & 0xff;
		m_v_flag = t & ~r & 0x80;
		if constexpr (ea == EA_D)
			*dn = (*dn & 0xffffff00) | r;
		else
			m68ki_write_8_fc(address, m_s_flag | 1, r);
		m_not_z_flag |= r;
		m_x_flag = m_c_flag = 0x100;
		m_n_flag = r;
		return;
	}

	// ABCD (D + S + X) and SBCD (D - S - X) of two bytes, with the flags
	[[maybe_unused]] auto const add_sub = [this] (u32 s, u32 d) {
		u32 const x = (m_x_flag >> 8) & 1;
		u32 r;
		if constexpr (operation == op::ABCD)
		{
			u32 const low = (s & 0x0f) + (d & 0x0f) + x;
			u32 const sum = (s & 0xf0) + (d & 0xf0) + low;
			r = sum + ((low > 9) ? 6 : 0);
			bool const carry = r > 0x9f;
			if (carry)
				r -= 0xa0;
			m_x_flag = m_c_flag = carry ? 0x100 : 0;
			m_v_flag = ~sum & r & 0x80;
		}
		else
		{
			// signed: the uncorrected difference may go below 0
			s32 const low = s32(d & 0x0f) - s32(s & 0x0f) - s32(x);
			s32 const diff = s32(d & 0xf0) - s32(s & 0xf0) + low;
			s32 const r1 = diff - ((low < 0) ? 6 : 0);
			m_x_flag = m_c_flag = (r1 < 0) ? 0x100 : 0;
			r = ((u32(r1) & 0xff) + ((diff < 0) ? 0xa0 : 0)) & 0xff;
			m_v_flag = u32(diff) & ~r & 0x80;
		}
		r &= 0xff;
		m_n_flag = r & 0x80;
		m_not_z_flag |= r;
		return r;
	};
	u32 *const ry = &m_da_regs[m_ir & 7];
	u32 *const rx = &m_da_regs[(m_ir >> 9) & 7];
	if constexpr (!(Match & 8))
	{
		// Dy,Dx
		if constexpr (operation == op::PACK)
		{
			u32 const sum = *ry + m68ki_read_imm_16();
			*rx = (*rx & 0xffffff00) | packed(sum);
		}
		else if constexpr (operation == op::UNPK)
		{
			u32 const word = (unpacked(*ry) + m68ki_read_imm_16()) & 0xffff;
			*rx = (*rx & 0xffff0000) | word;
		}
		else
		{
			u32 const r = add_sub(*ry & 0xff, *rx & 0xff);
			*rx = (*rx & 0xffffff00) | r;
		}
		return;
	}

	// -(Ay),-(Ax): the rows for A7 keep the stack word-aligned
	constexpr u32 step_y = ((Mask & 7) == 7 && (Match & 7) == 7) ? 2 : 1;
	constexpr u32 step_x = ((Mask & 0x0e00) && ((Match >> 9) & 7) == 7) ? 2 : 1;
	u32 *const ay = ry + 8;
	u32 *const ax = rx + 8;
	u32 const fc = m_s_flag | 1;
	u32 const s = m68ki_read_8_fc(*ay -= step_y, fc);
	if constexpr (operation == op::PACK)
	{
		// the byte at the lower address is the upper one
		u32 const upper = m68ki_read_8_fc(*ay -= step_y, fc);
		u32 const sum = ((upper << 8) | s) + m68ki_read_imm_16();
		m68ki_write_8_fc(*ax -= step_x, fc, packed(sum));
		return;
	}
	if constexpr (operation == op::UNPK)
	{
		u32 const u = (unpacked(s) + m68ki_read_imm_16()) & 0xffff;
		m68ki_write_8_fc(*ax -= step_x, fc, u & 0xff);
		m68ki_write_8_fc(*ax -= step_x, fc, u >> 8);
		return;
	}
	u32 const d = m68ki_read_8_fc(*ax -= step_x, fc);
	u32 const r = add_sub(s, d);
	m68ki_write_8_fc(*ax, fc, r);
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_bcd<match, mask, columns>(); }

#endif // VEXO_DEVICES_CPU_M68000_M68KOPS_BCD_H
