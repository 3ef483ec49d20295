// MULU.W, MULS.W and MULL: one template over the opcode row.
// The cost is the row's alone, so the host multiplies. Included by
// m68kops_mul.cpp, which instantiates it.
#ifndef VEXO_DEVICES_CPU_M68000_M68KOPS_MUL_H
#define VEXO_DEVICES_CPU_M68000_M68KOPS_MUL_H

#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_mul()
{
	constexpr bool long_form = (Match >> 12) == 4;
	constexpr bool ea_reg_fixed = (Mask & 7) == 7;
	constexpr int ea = m68ki_ea_mode((Match >> 3) & 7, Match & 7, ea_reg_fixed, long_form ? 4 : 2);
	u32 const ea_reg = ea_reg_fixed ? (Match & 7) : (m_ir & 7);
	if constexpr (!long_form)
	{
		// bit 8: signed
		constexpr bool is_signed = Match & 0x100;
		u32 const s = m68ki_read_ea<2, ea>(ea_reg);
		u32 &dn = m_da_regs[(m_ir >> 9) & 7];
		u32 const r = is_signed ? u32(s32(s16(s)) * s32(s16(dn))) : s * (dn & 0xffff);
		dn = r;
		m_n_flag = m68k_flags::n_of<4>(r);
		m_not_z_flag = r;
		m_v_flag = m_c_flag = 0;
		return;
	}

	// Dl in bits 14-12, signed in 11, the 64-bit product in 10, Dh in 2-0
	u32 const extension = m68ki_read_imm_16();
	u32 const s = m68ki_read_ea<4, ea>(ea_reg);
	// C only once the source is read: an address error leaves the flags
	m_c_flag = 0;
	u32 &dl = m_da_regs[(extension >> 12) & 7];
	bool const is_signed = extension & 0x800;
	u64 const product = is_signed ? u64(s64(s32(s)) * s64(s32(dl))) : u64(s) * dl;
	u32 const low = u32(product);
	u32 const high = u32(product >> 32);
	if (extension & 0x400)
	{
		m_n_flag = m68k_flags::n_of<4>(high);
		m_not_z_flag = low | high;
		m_v_flag = 0;
		// Dh first, so that Dh = Dl keeps the low half
		m_da_regs[extension & 7] = high;
		dl = low;
		return;
	}
	m_n_flag = m68k_flags::n_of<4>(low);
	m_not_z_flag = low;
	// what the low half cannot hold: any high bit, or a high word other than its sign
	bool const overflow = is_signed ? (high != ((low & 0x80000000) ? 0xffffffffU : 0)) : (high != 0);
	m_v_flag = overflow ? 0x80 : 0;
	dl = low;
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_mul<match, mask, columns>(); }

#endif // VEXO_DEVICES_CPU_M68000_M68KOPS_MUL_H
