// Bcc, BRA and BSR at every displacement size, DBcc, TRAPF and Scc: the
// conditional changes of flow and the set-on-condition stores.
#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"
#include "cpu/m68000/m68kops_cond.h"

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_branch()
{
	constexpr u32 cond = (Match >> 8) & 15;
	// the displacement in the opcode's low byte; before the 68020 a byte of
	// 0xff is one too (-1, to an odd address), served by rows of their own
	constexpr bool byte_form = ((Match & 0xf000) == 0x6000)
			&& ((Mask == 0xff00) || (((Match & 0xff) == 0xff) && !(Columns & ~0x07U)));
	if constexpr (byte_form)
	{
		// codes 0 and 1 are BRA and BSR here, both unconditional
		if ((cond < 2) || m68k_flags::condition(cond, m_n_flag, m_not_z_flag, m_v_flag, m_c_flag))
		{
			m_trace_pending |= m_t0_flag;
			if constexpr (cond == 1)
				m68ki_push_32(m_pc);
			m_pc += u32(s8(m_ir));
		}
		else
		{
			m_icount -= m_bcc_b_not_taken_cycles;
		}
	}
	else if constexpr ((Match & 0xf0ff) == 0x6000)
	{
		if ((cond < 2) || m68k_flags::condition(cond, m_n_flag, m_not_z_flag, m_v_flag, m_c_flag))
		{
			u32 const base = m_pc;
			u32 const offset = m68ki_read_imm_16();
			m_trace_pending |= m_t0_flag;
			if constexpr (cond == 1)
				m68ki_push_32(m_pc);
			m_pc = base + u32(s16(offset));
		}
		else
		{
			// stepped over unread
			m_pc += 2;
			m_icount -= m_bcc_w_not_taken_cycles;
		}
	}
	else if constexpr ((Match & 0xf0ff) == 0x60ff)
	{
		// codes 0 and 1 are BRA and BSR here, both unconditional
		if ((cond < 2) || m68k_flags::condition(cond, m_n_flag, m_not_z_flag, m_v_flag, m_c_flag))
		{
			u32 const base = m_pc;
			u32 const offset = m68ki_read_imm_32();
			m_trace_pending |= m_t0_flag;
			if constexpr (cond == 1)
				m68ki_push_32(m_pc);
			m_pc = base + offset;
		}
		else
		{
			m_pc += 4;
		}
	}
	else if constexpr ((Match & 0xf0f8) == 0x50c8)
	{
		// a true condition steps over the displacement unread; DBT always does
		if constexpr (cond != 1)
		{
			if (m68k_flags::condition(cond, m_n_flag, m_not_z_flag, m_v_flag, m_c_flag))
			{
				m_pc += 2;
				return;
			}
		}
		u32 &dn = m_da_regs[m_ir & 7];
		u32 const count = (dn - 1) & 0xffff;
		dn = (dn & 0xffff0000) | count;
		if (count != 0xffff)
		{
			u32 const base = m_pc;
			u32 const offset = m68ki_read_imm_16();
			m_trace_pending |= m_t0_flag;
			m_pc = base + u32(s16(offset));
			m_icount -= m_dbcc_loop_cycles;
		}
		else
		{
			m_pc += 2;
			m_icount -= m_dbcc_expired_cycles;
		}
	}
	else if constexpr ((Match == 0x51fa) || (Match == 0x51fb) || (Match == 0x51fc))
	{
		// TRAPF never traps: its operand word or long is stepped over unread
		m_pc += ((Match & 7) == 2) ? 2 : ((Match & 7) == 3) ? 4 : 0;
	}
	else if constexpr ((Match & 0xf0c0) == 0x50c0)
	{
		constexpr int mode = m68ki_ea_mode((Match >> 3) & 7, Match & 7, (Mask & 7) == 7, 1);
		bool const holds = m68k_flags::condition(cond, m_n_flag, m_not_z_flag, m_v_flag, m_c_flag);
		if constexpr (mode == EA_D)
		{
			u32 &dn = m_da_regs[m_ir & 7];
			dn = (dn & 0xffffff00) | (holds ? 0xff : 0x00);
			// ST's row already holds the true case's cost
			if constexpr (cond != 0)
				if (holds)
					m_icount -= m_scc_true_cycles;
		}
		else
		{
			// the byte is written whatever the condition, and never read first
			u32 const address = m68ki_ea_address<1, mode>(m_ir & 7);
			m68ki_write_8_fc(address, m_s_flag | 1, holds ? 0xff : 0x00);
		}
	}
	else
	{
		static_assert((Match & 0) != 0, "no branch or Scc form for this row");
	}
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_branch<match, mask, columns>(); }
#define M68K_FAMILY_bhi
#define M68K_FAMILY_bls
#define M68K_FAMILY_bcc
#define M68K_FAMILY_bcs
#define M68K_FAMILY_bne
#define M68K_FAMILY_beq
#define M68K_FAMILY_bvc
#define M68K_FAMILY_bvs
#define M68K_FAMILY_bpl
#define M68K_FAMILY_bmi
#define M68K_FAMILY_bge
#define M68K_FAMILY_blt
#define M68K_FAMILY_bgt
#define M68K_FAMILY_ble
#define M68K_FAMILY_bra
#define M68K_FAMILY_bsr
#define M68K_FAMILY_dbt
#define M68K_FAMILY_dbf
#define M68K_FAMILY_dbhi
#define M68K_FAMILY_dbls
#define M68K_FAMILY_dbcc
#define M68K_FAMILY_dbcs
#define M68K_FAMILY_dbne
#define M68K_FAMILY_dbeq
#define M68K_FAMILY_dbvc
#define M68K_FAMILY_dbvs
#define M68K_FAMILY_dbpl
#define M68K_FAMILY_dbmi
#define M68K_FAMILY_dbge
#define M68K_FAMILY_dblt
#define M68K_FAMILY_dbgt
#define M68K_FAMILY_dble
#define M68K_FAMILY_trapf
#define M68K_FAMILY_st
#define M68K_FAMILY_sf
#define M68K_FAMILY_shi
#define M68K_FAMILY_sls
#define M68K_FAMILY_scc
#define M68K_FAMILY_scs
#define M68K_FAMILY_sne
#define M68K_FAMILY_seq
#define M68K_FAMILY_svc
#define M68K_FAMILY_svs
#define M68K_FAMILY_spl
#define M68K_FAMILY_smi
#define M68K_FAMILY_sge
#define M68K_FAMILY_slt
#define M68K_FAMILY_sgt
#define M68K_FAMILY_sle
#include "m68k_handler_rows.ipp"
