// JMP and JSR, RTS, RTD, RTR and NOP, LEA and PEA, and LINK.
#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_jump()
{
	u32 &a7 = m_da_regs[15];
	if constexpr (Match == 0x4e71)
	{
		// NOP: a change of flow as far as the trace is concerned
		m_trace_pending |= m_t0_flag;
	}
	else if constexpr ((Match == 0x4e75) || (Match == 0x4e74))
	{
		// the pull steps A7 before its read; RTD's displacement follows the
		// opcode and is added to the stepped A7 once the address is in
		if constexpr (Match == 0x4e75)
			m_trace_pending |= m_t0_flag;
		u32 const pc_at = a7;
		a7 += 4;
		u32 const target = m68ki_read_32_fc(pc_at, m_s_flag | 1);
		if constexpr (Match == 0x4e74)
		{
			m_trace_pending |= m_t0_flag;
			a7 += u32(s16(m68ki_read_imm_16()));
		}
		m_pc = target;
	}
	else if constexpr (Match == 0x4e77)
	{
		// each pull steps A7 before its read; only the CCR comes back
		m_trace_pending |= m_t0_flag;
		u32 const ccr_at = a7;
		a7 += 2;
		u32 const ccr = m68ki_read_16_fc(ccr_at, m_s_flag | 1);
		m68ki_set_ccr(ccr);
		u32 const pc_at = a7;
		a7 += 4;
		m_pc = m68ki_read_32_fc(pc_at, m_s_flag | 1);
	}
	else if constexpr (((Match & 0xfff0) == 0x4800) || ((Match & 0xfff8) == 0x4e50))
	{
		// the displacement is fetched after the push
		u32 const reg = m_ir & 7;
		if constexpr ((Match == 0x480f) || (Match == 0x4e57))
		{
			a7 -= 4;
			m68ki_write_32_fc(a7, m_s_flag | 1, a7);
		}
		else
		{
			u32 const old = m_da_regs[8 + reg];
			a7 -= 4;
			m68ki_write_32_fc(a7, m_s_flag | 1, old);
			m_da_regs[8 + reg] = a7;
		}
		a7 += ((Match & 0xfff0) == 0x4800) ? m68ki_read_imm_32() : u32(s16(m68ki_read_imm_16()));
	}
	else
	{
		constexpr u32 mode = m68ki_ea_mode((Match >> 3) & 7, Match & 7, (Mask & 7) == 7, 4);
		u32 const address = m68ki_ea_address<4, mode>(m_ir & 7);
		if constexpr ((Match & 0xffc0) == 0x4ec0)
		{
			m_trace_pending |= m_t0_flag;
			m_pc = address;
		}
		else if constexpr ((Match & 0xffc0) == 0x4e80)
		{
			m_trace_pending |= m_t0_flag;
			a7 -= 4;
			m68ki_write_32_fc(a7, m_s_flag | 1, m_pc);
			m_pc = address;
		}
		else if constexpr ((Match & 0xf1c0) == 0x41c0)
		{
			m_da_regs[8 + ((m_ir >> 9) & 7)] = address;
		}
		else if constexpr ((Match & 0xffc0) == 0x4840)
		{
			a7 -= 4;
			m68ki_write_32_fc(a7, m_s_flag | 1, address);
		}
		else
		{
			static_assert((Match & 0) != 0, "no jump or address form for this row");
		}
	}
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_jump<match, mask, columns>(); }
#define M68K_FAMILY_jmp
#define M68K_FAMILY_jsr
#define M68K_FAMILY_lea
#define M68K_FAMILY_pea
#define M68K_FAMILY_link
#define M68K_FAMILY_rtr
#define M68K_FAMILY_rts
#define M68K_FAMILY_rtd
#define M68K_FAMILY_nop
#include "m68k_handler_rows.ipp"
