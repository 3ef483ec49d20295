// AND, OR and EOR between a data register and an operand, ANDI, ORI and
// EORI (to CCR and SR too), and NOT, CLR and TST: one template over the
// opcode row, everything but the register fields fixed by the row's match.
// Included by m68kops_logic.cpp, which instantiates it.
#ifndef VEXO_DEVICES_CPU_M68000_M68KOPS_LOGIC_H
#define VEXO_DEVICES_CPU_M68000_M68KOPS_LOGIC_H

#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

namespace m68k_logic {

enum class op { AND, OR, EOR, NOT, CLR, TST };

constexpr op operation_of(u32 match)
{
	u32 const line = match >> 12;
	if (line == 4)
	{
		u32 const kind = (match >> 8) & 0xf;
		return (kind == 6) ? op::NOT : (kind == 2) ? op::CLR : op::TST;
	}
	if (line == 0)
	{
		u32 const kind = (match >> 9) & 7;
		return (kind == 1) ? op::AND : (kind == 0) ? op::OR : op::EOR;
	}
	return (line == 0xc) ? op::AND : (line == 0x8) ? op::OR : op::EOR;
}

// NOT is the exclusive OR with all ones
template <op Operation> constexpr u32 combine(u32 a, u32 b)
{
	if constexpr (Operation == op::AND)
		return a & b;
	else if constexpr (Operation == op::OR)
		return a | b;
	else
		return a ^ b;
}

} // namespace m68k_logic

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_logic()
{
	using namespace m68k_logic;
	constexpr op operation = operation_of(Match);
	constexpr int size = 1 << ((Match >> 6) & 3);
	constexpr u32 mask = u32(~0ULL >> (64 - 8 * size));
	constexpr bool ea_reg_fixed = (Mask & 7) == 7;
	constexpr int ea = m68ki_ea_mode((Match >> 3) & 7, Match & 7, ea_reg_fixed, size);
	u32 const ea_reg = ea_reg_fixed ? (Match & 7) : (m_ir & 7);
	u32 const reg = (m_ir >> 9) & 7;

	auto const set_flags = [this] (u32 r) {
		m_n_flag = m68k_flags::n_of<size>(r);
		m_not_z_flag = r;
		m_v_flag = 0;
		m_c_flag = 0;
	};

	constexpr bool immediate = (Match >> 12) == 0;
	if constexpr ((Match == 0x003c) || (Match == 0x023c) || (Match == 0x0a3c))
	{
		// to CCR: unprivileged; the flags come back normalised, the system byte untouched
		u32 const flags = m68ki_get_sr() & 0x1f;
		u32 const value = m68ki_read_imm_16();
		m68ki_set_ccr(combine<operation>(flags, (operation == op::AND) ? value : (value & 0xff)));
	}
	else if constexpr ((Match & 0xf1ff) == 0x007c)
	{
		// to SR: privileged, nothing fetched in user mode; the interrupt check follows
		if (!m_s_flag)
		{
			m68ki_exception_privilege_violation();
			return;
		}
		u32 const value = combine<operation>(m68ki_read_imm_16(), m68ki_get_sr());
		m_trace_pending |= m_t0_flag;
		m68ki_set_sr(value);
	}
	else if constexpr (operation == op::TST)
		set_flags(m68ki_read_ea<size, ea>(ea_reg));
	else if constexpr ((operation == op::CLR) && (ea == EA_D))
	{
		m68ki_write_ea<size, EA_D>(ea_reg, 0);
		set_flags(0);
	}
	else if constexpr (operation == op::CLR)
	{
		u32 const address = m68ki_ea_address<size, ea>(ea_reg);
		// the 68000 reads the operand first (and is refused on that read)
		if constexpr (Columns == 0x01)
			m68ki_read_data<size>(address);
		m68ki_write_data<size>(address, 0);
		set_flags(0);
	}
	else if constexpr (!immediate && (operation != op::NOT) && !(Match & 0x100))
	{
		u32 const r = combine<operation>(m68ki_read_ea<size, ea>(ea_reg), m_da_regs[reg] & mask);
		m68ki_write_ea<size, EA_D>(reg, r);
		set_flags(r);
	}
	else if constexpr (ea == EA_D)
	{
		// Dy with the immediate, with Dx (EOR), or with all ones (NOT)
		u32 const s = immediate ? m68ki_read_ea<size, EA_I>(0) : (operation == op::NOT) ? mask : (m_da_regs[reg] & mask);
		u32 const r = combine<operation>(s, m_da_regs[ea_reg] & mask);
		m68ki_write_ea<size, EA_D>(ea_reg, r);
		set_flags(r);
	}
	else
	{
		// the immediate comes before the destination's extension words
		u32 const s = immediate ? m68ki_read_ea<size, EA_I>(0) : (operation == op::NOT) ? mask : (m_da_regs[reg] & mask);
		u32 const address = m68ki_ea_address<size, ea>(ea_reg);
		u32 const r = combine<operation>(m68ki_read_data<size>(address), s);
		// AND shows its flags at the write, OR and EOR only after it
		if constexpr (operation == op::AND)
			set_flags(r);
		// the read accepted the address, so the write cannot be refused
		m68ki_write_data<size>(address, r);
		if constexpr (operation != op::AND)
			set_flags(r);
	}
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_logic<match, mask, columns>(); }

#endif // VEXO_DEVICES_CPU_M68000_M68KOPS_LOGIC_H
