// CHK against 0 and an upper bound, and CHK2 and CMP2 against a pair of
// bounds in memory: one template over the opcode row. Included by
// m68kops_bound.cpp, which instantiates it.
#ifndef VEXO_DEVICES_CPU_M68000_M68KOPS_BOUND_H
#define VEXO_DEVICES_CPU_M68000_M68KOPS_BOUND_H

#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

namespace m68k_bound {

constexpr u32 VECTOR_CHK = 6;

// CHK.W is 110 in bits 8-6, CHK.L 100; CHK2 and CMP2 carry their size in bits 10-9
constexpr int size_of(u32 match)
{
	if ((match >> 12) == 4)
		return (match & 0x80) ? 2 : 4;
	return 1 << ((match >> 9) & 3);
}

} // namespace m68k_bound

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_bound()
{
	using namespace m68k_bound;
	constexpr int size = size_of(Match);
	constexpr bool ea_reg_fixed = (Mask & 7) == 7;
	constexpr int ea = m68ki_ea_mode((Match >> 3) & 7, Match & 7, ea_reg_fixed, size);
	u32 const ea_reg = ea_reg_fixed ? (Match & 7) : (m_ir & 7);

	if constexpr ((Match >> 12) == 4)
	{
		u32 const bound = m68ki_read_ea<size, ea>(ea_reg);
		u32 const dn = m_da_regs[(m_ir >> 9) & 7];
		s32 const value = (size == 2) ? s32(s16(dn)) : s32(dn);
		s32 const limit = (size == 2) ? s32(s16(bound)) : s32(bound);
		m_not_z_flag = u32(value);
		m_v_flag = m_c_flag = 0;
		// N tells which bound was crossed, and is kept when none was
		if (value < 0)
			m_n_flag = 0x80;
		else if (value > limit)
			m_n_flag = 0;
		else
			return;
		m68ki_exception_trap(VECTOR_CHK);
	}
	else
		m68k_bound_pair<size, ea>(ea_reg);
}

// CHK2 and CMP2: bit 15 of the extension word an address register, 14-12 its
// number, 11 CHK2
template <int size, int ea>
void m68000_base_device::m68k_bound_pair(u32 ea_reg)
{
	using namespace m68k_bound;
	u32 const extension = m68ki_read_imm_16();
	u32 const address = m68ki_ea_address<size, ea>(ea_reg);
	// the lower bound first, the upper one right after it
	auto const read = [this] (u32 a) -> u32 {
		if constexpr ((ea == EA_PCDI) || (ea == EA_PCIX))
		{
			if constexpr (size == 1)
				return m68k_read_pcrelative_8(a);
			else if constexpr (size == 2)
				return m68k_read_pcrelative_16(a);
			else
				return m68k_read_pcrelative_32(a);
		}
		else if constexpr (size == 1)
			return m68ki_read_8_fc(a, m_s_flag | 1);
		else if constexpr (size == 2)
			return m68ki_read_16_fc(a, m_s_flag | 1);
		else
			return m68ki_read_32_fc(a, m_s_flag | 1);
	};
	u32 lower = read(address);
	u32 upper = read(address + size);

	// the lower bound's top bit makes the whole comparison signed
	constexpr u32 top = 1U << (8 * size - 1);
	constexpr u32 mask = u32(~0ULL >> (64 - 8 * size));
	bool const is_signed = lower & top;
	auto const extend = [is_signed] (u32 v) { return (is_signed && (v & top)) ? (v | ~mask) : v; };
	u32 const reg = m_da_regs[(extension >> 12) & 15];
	u32 const value = ((size == 4) || (extension & 0x8000)) ? reg : extend(reg & mask);
	lower = extend(lower);
	upper = extend(upper);
	bool out;
	if ((size == 4) && !is_signed)
		out = (value < lower) || (value > upper);
	else
		out = (s32(value) < s32(lower)) || (s32(value) > s32(upper));
	m_not_z_flag = ((value == lower) || (value == upper)) ? 0 : 1;
	m_c_flag = out ? 0x100 : 0;
	if (out && (extension & 0x800))
		m68ki_exception_trap(VECTOR_CHK);
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_bound<match, mask, columns>(); }

#endif // VEXO_DEVICES_CPU_M68000_M68KOPS_BOUND_H
