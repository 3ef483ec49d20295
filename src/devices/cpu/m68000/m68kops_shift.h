// ASL, ASR, LSL, LSR, ROXL, ROXR, ROL and ROR on a memory word, by one bit:
// one template over the opcode row, the kind and direction fixed by the
// row's match. Included by m68kops_shift.cpp, which instantiates it.
#ifndef VEXO_DEVICES_CPU_M68000_M68KOPS_SHIFT_H
#define VEXO_DEVICES_CPU_M68000_M68KOPS_SHIFT_H

#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_shift()
{
	// bits 10-9: arithmetic, logical, through X, rotate; bit 8: left
	constexpr u32 kind = (Match >> 9) & 3;
	constexpr bool left = Match & 0x100;
	constexpr bool ea_reg_fixed = (Mask & 7) == 7;
	constexpr int ea = m68ki_ea_mode((Match >> 3) & 7, Match & 7, ea_reg_fixed, 2);
	u32 const address = m68ki_ea_address<2, ea>(ea_reg_fixed ? (Match & 7) : (m_ir & 7));
	u32 const s = m68ki_read_16_fc(address, m_flag_s | 1);

	u32 r, c;
	if constexpr (left)
	{
		u32 const in = (kind == 2) ? ((m_flag_x >> 8) & 1) : (kind == 3) ? (s >> 15) : 0;
		r = ((s << 1) | in) & 0xffff;
		c = (s >> 7) & 0x100;
	}
	else
	{
		u32 const in = (kind == 0) ? (s & 0x8000) : (kind == 2) ? ((m_flag_x << 7) & 0x8000) : (kind == 3) ? (s << 15) : 0;
		r = ((s >> 1) | in) & 0xffff;
		c = (s & 1) << 8;
	}
	// through X, X and C are in place at the write; the others set them after it
	if constexpr (kind == 2)
		m_flag_x = m_flag_c = c;
	m68ki_write_16_fc(address, m_flag_s | 1, r);
	if constexpr (kind != 2)
	{
		m_flag_c = c;
		// the rotates alone leave X
		if constexpr (kind != 3)
			m_flag_x = c;
	}
	m_flag_n = m68k_flags::n_of<2>(r);
	m_flag_notz = r;
	// only ASL can lose the sign: V when bits 15 and 14 differed
	m_flag_v = (left && (kind == 0)) ? (((s ^ (s << 1)) >> 8) & 0x80) : 0;
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_shift<match, mask, columns>(); }

#endif // VEXO_DEVICES_CPU_M68000_M68KOPS_SHIFT_H
