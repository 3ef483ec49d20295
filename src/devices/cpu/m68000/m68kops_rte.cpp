// RTE for the three frame generations, and RESET. STOP stays with the core
// (m68kops.cpp), whose run loop owns the stopped state.
#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

namespace {

constexpr u32 VECTOR_FORMAT_ERROR = 14;
constexpr u32 COLUMNS_68000 = 0x01;
constexpr u32 COLUMNS_SCC68070_68010 = 0x06;

// the bytes past SR, PC and the format word that RTE drops, by format; 0 where
// the 68020 group refuses the format (format 0 is handled before this)
constexpr u8 rest_of_frame_020[16] = { 0, 0, 4, 0, 0, 0, 0, 52, 0, 0, 24, 84, 0, 0, 0, 0 };

} // anonymous namespace

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_rte()
{
	if (!m_s_flag)
	{
		m68ki_exception_privilege_violation();
		return;
	}
	if constexpr (Match == 0x4e70)
	{
		if (!m_reset_instr_cb.isnull())
			m_reset_instr_cb(1);
		m68k_reset_peripherals();
		m_icount -= m_reset_instr_cycles;
		return;
	}
	else
	{
		// a format-0 frame below the refused one, naming the instruction after
		// the RTE; the whole RTE costs the exception's count alone
		auto const format_error = [this] {
			m_not_instruction_bit = 0;
			m_run_mode = 0;
			u32 const sr = m68ki_init_exception();
			m68ki_stack_frame_0000(m_pc, sr, VECTOR_FORMAT_ERROR);
			m68ki_jump_vector(VECTOR_FORMAT_ERROR);
			m_icount -= int(m_exception_cycles[VECTOR_FORMAT_ERROR]) - int(m_instr_cycles[m_ir]);
		};
		if (!m_rte_instr_cb.isnull())
			m_rte_instr_cb(1);
		m_trace_pending |= m_t0_flag;
		u32 &a7 = m_da_regs[15];
		auto const pull_16 = [this, &a7] { a7 += 2; return m68ki_read_16_fc(a7 - 2, m_s_flag | 1); };
		auto const pull_32 = [this, &a7] { a7 += 4; return m68ki_read_32_fc(a7 - 4, m_s_flag | 1); };
		u32 rest;
		if constexpr (Columns == COLUMNS_68000)
		{
			rest = 0;
		}
		else if constexpr (Columns == COLUMNS_SCC68070_68010)
		{
			u32 const format = m68ki_read_16_fc(a7 + 6, m_s_flag | 1) >> 12;
			if ((format != 0) && (format != 8))
				return format_error();
			rest = (format == 8) ? 2 + 50 : 2;
		}
		else
		{
			// throwaway frames give only their SR, which may select another stack
			for (;;)
			{
				u32 const format = m68ki_read_16_fc(a7 + 6, m_s_flag | 1) >> 12;
				if (format == 1)
				{
					u32 const sr = pull_16();
					a7 += 6;
					m68ki_set_sr_noint(sr);
					continue;
				}
				if ((format != 0) && !rest_of_frame_020[format])
					return format_error();
				rest = 2 + rest_of_frame_020[format];
				break;
			}
		}
		u32 const sr = pull_16();
		u32 const pc = pull_32();
		a7 += rest;
		m_pc = pc;
		m68ki_set_sr(sr);
		m_not_instruction_bit = 0;
		m_run_mode = 0;
	}
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_rte<match, mask, columns>(); }
#define M68K_FAMILY_rte
#define M68K_FAMILY_reset
#include "m68k_handler_rows.ipp"
