// TAS, CAS and CAS2: plain data reads and, where they write, plain data
// writes; no indivisible bus cycle is marked.
#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

namespace {

// the CAS extension words' compare and update registers
constexpr u32 dc_of(u32 extension) { return extension & 7; }
constexpr u32 du_of(u32 extension) { return (extension >> 6) & 7; }

// operand - compare as CMP sets N, Z, V and C (X stays); true when equal
template <int Size>
bool compare(u32 operand, u32 compare, u32 &n, u32 &notz, u32 &v, u32 &c)
{
	constexpr u32 mask = u32(~0ULL >> (64 - 8 * Size));
	auto const carry_of = [] (u32 bits) { return ((bits >> (8 * Size - 1)) & 1) << 8; };
	u32 const d = operand & mask, s = compare & mask;
	u32 const r = (d - s) & mask;
	c = carry_of((s & r) | (~d & (s | r)));
	v = m68k_flags::n_of<Size>((s ^ d) & (r ^ d));
	n = m68k_flags::n_of<Size>(r);
	notz = r;
	return r == 0;
}

} // anonymous namespace

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_rmw()
{
	constexpr bool reg_fixed = (Mask & 7) == 7;
	if constexpr (Match == 0x4ac0)
	{
		// the whole register's old value holds N in bit 7
		u32 &dy = m_da_regs[m_ir & 7];
		m_n_flag = dy;
		m_not_z_flag = dy & 0xff;
		m_v_flag = 0;
		m_c_flag = 0;
		dy |= 0x80;
	}
	else if constexpr ((Match & 0xffc0) == 0x4ac0)
	{
		constexpr int ea = m68ki_ea_mode((Match >> 3) & 7, Match & 7, reg_fixed, 1);
		u32 const address = m68ki_ea_address<1, ea>(m_ir & 7);
		u32 const value = m68ki_read_data<1>(address);
		m_n_flag = value;
		m_not_z_flag = value;
		m_v_flag = 0;
		m_c_flag = 0;
		// a board may refuse the write-back, as some 68000 systems' buses do
		if ((m_cpu_type & CPU_GROUP_ADDRESS_ERROR) && !m_tas_write_cb.isnull())
			m_tas_write_cb(*m_program, address, u8(value | 0x80), 0xff);
		else
			m68ki_write_data<1>(address, value | 0x80);
	}
	else if constexpr ((Match & 0xf9ff) == 0x08fc)
	{
		constexpr int size = (Match & 0x200) ? 4 : 2;
		u32 const extension = m68ki_read_imm_32();
		u32 const address1 = m_da_regs[extension >> 28];
		u32 const address2 = m_da_regs[(extension >> 12) & 15];
		u32 const operand1 = m68ki_read_data<size>(address1);
		u32 const operand2 = m68ki_read_data<size>(address2);
		m_trace_pending |= m_t0_flag;
		u32 &dc1 = m_da_regs[(extension >> 16) & 7];
		u32 &dc2 = m_da_regs[extension & 7];
		if (compare<size>(operand1, dc1, m_n_flag, m_not_z_flag, m_v_flag, m_c_flag) && compare<size>(operand2, dc2, m_n_flag, m_not_z_flag, m_v_flag, m_c_flag))
		{
			m_icount -= 3;
			m68ki_write_data<size>(address1, m_da_regs[(extension >> 22) & 7]);
			m68ki_write_data<size>(address2, m_da_regs[(extension >> 6) & 7]);
			return;
		}
		if constexpr (size == 4)
		{
			dc1 = operand1;
			dc2 = operand2;
		}
		else
		{
			// an address register as Rn widens its Dc's load to the whole register
			dc1 = (extension & 0x80000000) ? u32(s16(operand1)) : ((dc1 & 0xffff0000) | operand1);
			dc2 = (extension & 0x00008000) ? u32(s16(operand2)) : ((dc2 & 0xffff0000) | operand2);
		}
	}
	else if constexpr ((Match & 0xf9c0) == 0x08c0)
	{
		constexpr int size = 1 << (((Match >> 9) & 3) - 1);
		constexpr int ea = m68ki_ea_mode((Match >> 3) & 7, Match & 7, reg_fixed, size);
		u32 const extension = m68ki_read_imm_16();
		u32 const address = m68ki_ea_address<size, ea>(m_ir & 7);
		u32 const operand = m68ki_read_data<size>(address);
		m_trace_pending |= m_t0_flag;
		if (compare<size>(operand, m_da_regs[dc_of(extension)], m_n_flag, m_not_z_flag, m_v_flag, m_c_flag))
		{
			m_icount -= 3;
			m68ki_write_data<size>(address, m_da_regs[du_of(extension)]);
		}
		else
			m68ki_write_ea<size, EA_D>(dc_of(extension), operand);
	}
	else
	{
		static_assert((Match & 0) != 0, "no read-modify-write form for this row");
	}
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_rmw<match, mask, columns>(); }
#define M68K_FAMILY_tas
#define M68K_FAMILY_cas
#define M68K_FAMILY_cas2
#include "m68k_handler_rows.ipp"
