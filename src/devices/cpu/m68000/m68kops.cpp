// The handlers the core holds itself until their families take them over
// (the dispatch description written from m68k_opcode_rows.txt is in
// m68kcpu.cpp, beside the run loop whose steps it lists).
#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

void m68000_base_device::x4afc_illegal_071234fc()
{
	m68ki_exception_illegal();
}

void m68000_base_device::x4e72_stop_071234fc()
{
	if (!m_s_flag)
	{
		m68ki_exception_privilege_violation();
		return;
	}
	u32 const value = m68ki_read_imm_16();
	m_stopped |= 1;
	m_trace_pending |= m_t0_flag;
	m68ki_set_sr(value);
	m_icount = 0;
}

M68K_STEP(x4afc_illegal_071234fc)
M68K_STEP(x4e72_stop_071234fc)
