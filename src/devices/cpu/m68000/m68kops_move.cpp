// MOVE, MOVEA and MOVEQ, the moves to and from CCR and SR, and MOVE USP: one
// template over the opcode row, each row's handler an instance of it.
#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

namespace {

// the operand size in bytes of a MOVE's size field
constexpr int move_size(u32 field) { return (field == 1) ? 1 : (field == 3) ? 2 : 4; }

constexpr u32 COLUMNS_68000_SCC68070 = 0x03;

} // anonymous namespace

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_move()
{
	// the register fields, as constants where the row fixes them
	u32 const src_reg = ((Mask & 7) == 7) ? (Match & 7) : (m_ir & 7);
	u32 const dst_reg = (((Mask >> 9) & 7) == 7) ? ((Match >> 9) & 7) : ((m_ir >> 9) & 7);

	if constexpr ((Match >= 0x1000) && (Match < 0x4000))
	{
		// the source is complete before the destination is touched, and the
		// flags follow the write, so a failed write leaves them
		constexpr int size = move_size(Match >> 12);
		constexpr int src = m68ki_ea_mode((Match >> 3) & 7, Match & 7, (Mask & 7) == 7, size);
		constexpr int dst = m68ki_ea_mode((Match >> 6) & 7, (Match >> 9) & 7, ((Mask >> 9) & 7) == 7, size);
		u32 const value = m68ki_read_ea<size, src>(src_reg);
		if constexpr (dst == EA_A)
		{
			m_da_regs[8 + dst_reg] = (size == 2) ? u32(s16(value)) : value;
		}
		else
		{
			if constexpr ((dst == EA_PD) && (size == 4))
			{
				// two word writes, the low word first, each checked for alignment
				u32 const address = m_da_regs[8 + dst_reg] -= 4;
				m68ki_write_16_fc(address + 2, m_s_flag | 1, value & 0xffff);
				m68ki_write_16_fc(address, m_s_flag | 1, value >> 16);
			}
			else
				m68ki_write_ea<size, dst>(dst_reg, value);
			m_n_flag = m68k_flags::n_of<size>(value);
			m_not_z_flag = value;
			m_v_flag = 0;
			m_c_flag = 0;
		}
	}
	else if constexpr (Match == 0x7000)
	{
		u32 const value = u32(s8(m_ir));
		m_da_regs[dst_reg] = value;
		m_n_flag = value >> 24;
		m_not_z_flag = value;
		m_v_flag = 0;
		m_c_flag = 0;
	}
	else if constexpr ((Match & 0xffc0) == 0x44c0)
	{
		// to CCR: the system byte stays
		constexpr int src = m68ki_ea_mode((Match >> 3) & 7, Match & 7, (Mask & 7) == 7, 2);
		m68ki_set_ccr(m68ki_read_ea<2, src>(src_reg));
	}
	else if constexpr ((Match & 0xffc0) == 0x42c0)
	{
		constexpr int dst = m68ki_ea_mode((Match >> 3) & 7, Match & 7, (Mask & 7) == 7, 2);
		m68ki_write_ea<2, dst>(src_reg, m68ki_get_sr() & 0x1f);
	}
	else if constexpr (((Match & 0xffc0) == 0x40c0) && (Columns == COLUMNS_68000_SCC68070))
	{
		// from SR, unprivileged on these models; the destination is not read
		constexpr int dst = m68ki_ea_mode((Match >> 3) & 7, Match & 7, (Mask & 7) == 7, 2);
		m68ki_write_ea<2, dst>(src_reg, m68ki_get_sr());
	}
	else if constexpr (((Match & 0xffc0) == 0x40c0) || ((Match & 0xffc0) == 0x46c0) || ((Match & 0xfff0) == 0x4e60))
	{
		// the privileged moves: nothing is fetched in user mode
		if (!m_s_flag)
		{
			m68ki_exception_privilege_violation();
			return;
		}
		constexpr int ea = m68ki_ea_mode((Match >> 3) & 7, Match & 7, (Mask & 7) == 7, 2);
		if constexpr ((Match & 0xffc0) == 0x40c0)
		{
			m68ki_write_ea<2, ea>(src_reg, m68ki_get_sr());
		}
		else if constexpr ((Match & 0xffc0) == 0x46c0)
		{
			// to SR: T0 marks every source but a data register
			u32 const value = m68ki_read_ea<2, ea>(src_reg);
			if constexpr (ea != EA_D)
				m_trace_pending |= m_t0_flag;
			m68ki_set_sr(value);
		}
		else if constexpr (Match == 0x4e60)
		{
			// A7 is the supervisor's here, so only the USP slot changes
			m_trace_pending |= m_t0_flag;
			m_sp[0] = m_da_regs[8 + src_reg];
		}
		else
		{
			m_da_regs[8 + src_reg] = m_sp[0];
		}
	}
	else
	{
		static_assert((Match & 0) != 0, "no MOVE form for this row");
	}
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_move<match, mask, columns>(); }
#define M68K_FAMILY_move
#define M68K_FAMILY_movea
#define M68K_FAMILY_moveq
#include "m68k_handler_rows.ipp"
