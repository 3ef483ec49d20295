// BTST, BCHG, BCLR and BSET on a data register or a memory byte, the bit
// number in a data register or in an extension word: one template over the
// opcode row.
// Included by m68kops_bit.cpp, which instantiates it.
#ifndef VEXO_DEVICES_CPU_M68000_M68KOPS_BIT_H
#define VEXO_DEVICES_CPU_M68000_M68KOPS_BIT_H

#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_bit()
{
	// bits 7-6: test, change, clear, set; bit 8 clear for the static form
	constexpr u32 operation = (Match >> 6) & 3;
	constexpr bool is_static = !(Match & 0x100);
	constexpr bool ea_reg_fixed = (Mask & 7) == 7;
	constexpr int ea = m68ki_ea_mode((Match >> 3) & 7, Match & 7, ea_reg_fixed, 1);
	// a register's bit number is taken modulo 32, a byte's modulo 8
	constexpr u32 modulo = (ea == EA_D) ? 31 : 7;
	// the static bit number comes before the address's extension words
	u32 const bit = 1U << ((is_static ? m68ki_read_imm_16() : m_da_regs[(m_ir >> 9) & 7]) & modulo);
	if constexpr (ea == EA_D)
	{
		u32 &dy = m_da_regs[m_ir & 7];
		m_not_z_flag = dy & bit;
		if constexpr (operation == 1)
			dy ^= bit;
		else if constexpr (operation == 2)
			dy &= ~bit;
		else if constexpr (operation == 3)
			dy |= bit;
	}
	else if constexpr (ea == EA_I)
	{
		// BTST Dn,#imm: only the immediate word's low byte has bits 0-7
		m_not_z_flag = m68ki_read_imm_16() & bit;
	}
	else if constexpr ((ea == EA_PCDI) || (ea == EA_PCIX))
	{
		m_not_z_flag = m68ki_read_ea<1, ea>(0) & bit;
	}
	else
	{
		u32 const address = m68ki_ea_address<1, ea>(ea_reg_fixed ? (Match & 7) : (m_ir & 7));
		u32 const byte = m68ki_read_8_fc(address, m_s_flag | 1);
		m_not_z_flag = byte & bit;
		// the byte goes back also when the bit already had its value
		if constexpr (operation == 1)
			m68ki_write_8_fc(address, m_s_flag | 1, byte ^ bit);
		else if constexpr (operation == 2)
			m68ki_write_8_fc(address, m_s_flag | 1, byte & ~bit);
		else if constexpr (operation == 3)
			m68ki_write_8_fc(address, m_s_flag | 1, byte | bit);
	}
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_bit<match, mask, columns>(); }

#endif // VEXO_DEVICES_CPU_M68000_M68KOPS_BIT_H
