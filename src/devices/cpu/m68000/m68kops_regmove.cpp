// MOVEP, UNLK, EXG, SWAP, EXT and EXTB.L: whole registers moved between
// registers, alternate bytes of memory and the stack frame.
#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_regmove()
{
	if constexpr ((Match & 0xf138) == 0x0108)
	{
		// byte accesses only, so no alignment check whatever the address
		constexpr int bytes = (Match & 0x40) ? 4 : 2;
		u32 &dx = m_da_regs[(m_ir >> 9) & 7];
		u32 const address = m_da_regs[8 + (m_ir & 7)] + s16(m68ki_read_imm_16());
		if constexpr (Match & 0x80)
		{
			u32 const value = dx;
			for (int i = 0; i < bytes; i++)
				m68ki_write_8_fc(address + 2 * i, m_s_flag | 1, value >> (8 * (bytes - 1 - i)));
		}
		else
		{
			u32 value = 0;
			for (int i = 0; i < bytes; i++)
				value = (value << 8) | m68ki_read_8_fc(address + 2 * i, m_s_flag | 1);
			dx = (bytes == 4) ? value : ((dx & 0xffff0000) | value);
		}
	}
	else if constexpr (Match == 0x4e5f)
	{
		m_da_regs[15] = m68ki_read_32_fc(m_da_regs[15], m_s_flag | 1);
	}
	else if constexpr (Match == 0x4e58)
	{
		// A7 moves before the read, which may fault with An still as it was
		u32 &an = m_da_regs[8 + (m_ir & 7)];
		u32 const frame = an;
		m_da_regs[15] = frame + 4;
		an = m68ki_read_32_fc(frame, m_s_flag | 1);
	}
	else if constexpr ((Match & 0xf100) == 0xc100)
	{
		// Dx,Dy; Ax,Ay; Dx,Ay
		u32 &rx = m_da_regs[((Match & 0xf8) == 0x48 ? 8 : 0) + ((m_ir >> 9) & 7)];
		u32 &ry = m_da_regs[((Match & 0xf8) == 0x40 ? 0 : 8) + (m_ir & 7)];
		u32 const x = rx;
		rx = ry;
		ry = x;
	}
	else
	{
		u32 &dy = m_da_regs[m_ir & 7];
		u32 result;
		if constexpr (Match == 0x4840)
			result = (dy << 16) | (dy >> 16);
		else if constexpr (Match == 0x4880)
			result = (dy & 0xffff0000) | u16(s8(dy));
		else if constexpr (Match == 0x48c0)
			result = u32(s16(dy));
		else if constexpr (Match == 0x49c0)
			result = u32(s8(dy));
		else
			static_assert((Match & 0) != 0, "no register move for this row");
		dy = result;
		m_n_flag = (Match == 0x4880) ? m68k_flags::n_of<2>(result) : m68k_flags::n_of<4>(result);
		m_not_z_flag = (Match == 0x4880) ? (result & 0xffff) : result;
		m_v_flag = 0;
		m_c_flag = 0;
	}
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_regmove<match, mask, columns>(); }
#define M68K_FAMILY_movep
#define M68K_FAMILY_unlk
#define M68K_FAMILY_exg
#define M68K_FAMILY_swap
#define M68K_FAMILY_ext
#define M68K_FAMILY_extb
#include "m68k_handler_rows.ipp"
