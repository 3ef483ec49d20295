// The rows of the handler description with their handlers, in the order the
// build applies them: fewest mask bits first, so a more specific row wins.
#include "cpu/m68000/m68kcpu.h"

const m68000_base_device::opcode_handler_struct m68000_base_device::m68k_opcode_table[] = {
	{ 0x4afc, 0xffff, {  4,  4,  4,  4,  4,  4,  4,  4 } },
	{ 0x4e71, 0xffff, {  4,  7,  4,  2,  2,  2,  2,  2 } },
	{ 0x4e72, 0xffff, {  4, 13,  4,  8,  8,  8,  8,  8 } },
	{ 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0 } }
};

const m68000_base_device::opcode_handler m68000_base_device::m68k_handler_table[] = {
	&m68000_base_device::x4afc_illegal_071234fc,
	&m68000_base_device::x4e71_nop_071234fc,
	&m68000_base_device::x4e72_stop_071234fc
};

const u16 m68000_base_device::m68k_state_illegal = 0;

void m68000_base_device::x4afc_illegal_071234fc()
{
	m68ki_exception_illegal();
}

void m68000_base_device::x4e71_nop_071234fc()
{
}

void m68000_base_device::x4e72_stop_071234fc()
{
	if (!m_flag_s)
	{
		m68ki_exception_privilege_violation();
		return;
	}
	u32 const value = m68ki_read_imm_16();
	m_stop_state |= 1;
	m_tracing |= m_flag_t0;
	m68ki_set_sr(value);
	m_icount = 0;
}
