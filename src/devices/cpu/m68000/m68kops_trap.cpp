// TRAP, TRAPV, TRAPcc, the line-A and line-F words and BKPT: the handlers
// whose purpose is to raise an exception.
#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"
#include "cpu/m68000/m68kops_cond.h"

namespace {

constexpr u32 VECTOR_TRAPV = 7;
constexpr u32 VECTOR_1010 = 10;
constexpr u32 VECTOR_TRAP_BASE = 32;

} // anonymous namespace

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_trap()
{
	if constexpr (Match == 0x4e40)
	{
		// the next instruction's address in a short or format 0 frame; the row's charge stays
		u32 const vector = VECTOR_TRAP_BASE + (m_ir & 15);
		u32 const sr = m68ki_init_exception();
		m68ki_stack_frame_0000(m_pc, sr, vector);
		m68ki_jump_vector(vector);
		m_icount -= m_exception_cycles[vector];
	}
	else if constexpr (Match == 0x4e76)
	{
		if (m_v_flag & 0x80)
			m68ki_exception_trap(VECTOR_TRAPV);
	}
	else if constexpr (Match == 0xa000)
	{
		m68ki_exception_unimplemented(VECTOR_1010, false);
	}
	else if constexpr (Match == 0xf000)
	{
		m68ki_exception_1111();
	}
	else if constexpr (Match == 0x4848)
	{
		// the acknowledge's value is dropped; only the devices' reaction counts
		u32 const address = (Columns & 0x04) ? 0 : ((m_ir & 7) << 2);
		m_cpu_space->read_word(address, 0xffff);
		m68ki_exception_illegal();
	}
	else if constexpr ((Match & 0xf0f8) == 0x50f8)
	{
		// the operand is skipped unread either way, so the handler's RTE
		// returns past it; the frame still names the TRAPcc itself
		constexpr u32 operand = ((Match & 7) == 2) ? 2 : ((Match & 7) == 3) ? 4 : 0;
		m_pc += operand;
		if (m68k_flags::condition(Match >> 8, m_n_flag, m_not_z_flag, m_v_flag, m_c_flag))
			m68ki_exception_trap(VECTOR_TRAPV);
	}
	else
	{
		static_assert((Match & 0) != 0, "no exception-raising form for this row");
	}
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_trap<match, mask, columns>(); }
#define M68K_FAMILY_trap
#define M68K_FAMILY_trapv
#define M68K_FAMILY_1010
#define M68K_FAMILY_1111
#define M68K_FAMILY_bkpt
#define M68K_FAMILY_trapt
#define M68K_FAMILY_traphi
#define M68K_FAMILY_trapls
#define M68K_FAMILY_trapcc
#define M68K_FAMILY_trapcs
#define M68K_FAMILY_trapne
#define M68K_FAMILY_trapeq
#define M68K_FAMILY_trapvc
#define M68K_FAMILY_trapvs
#define M68K_FAMILY_trappl
#define M68K_FAMILY_trapmi
#define M68K_FAMILY_trapge
#define M68K_FAMILY_traplt
#define M68K_FAMILY_trapgt
#define M68K_FAMILY_traple
#include "m68k_handler_rows.ipp"
