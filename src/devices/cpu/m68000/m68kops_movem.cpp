// MOVEM to and from an absolute long, indexed or PC-indexed address, and
// MOVE16 (Ax)+,(Ay)+.
#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

#include <bit>

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_movem()
{
	if constexpr (Match == 0xf620)
	{
		// the addresses as they are, not the aligned line the hardware moves
		u32 const extension = m68ki_read_imm_16();
		u32 &ax = m_da_regs[8 + (m_ir & 7)];
		u32 &ay = m_da_regs[8 + ((extension >> 12) & 7)];
		for (u32 i = 0; i < 16; i += 4)
			m68ki_write_data<4>(ay + i, m68ki_read_data<4>(ax + i));
		ax += 16;
		ay += 16;
	}
	else
	{
		constexpr int size = (Match & 0x40) ? 4 : 2;
		constexpr int mode = ((Match & 0x3f) == 0x39) ? EA_AL : ((Match & 0x3f) == 0x3b) ? EA_PCIX : EA_IX;
		constexpr bool to_memory = !(Match & 0x400);
		u32 const list = m68ki_read_imm_16();
		// one address before any register moves, so a loaded base changes nothing
		u32 address = m68ki_ea_address<size, mode>(m_ir & 7);
		int count = 0;
		for (u32 rest = list; rest; rest &= rest - 1, count++)
		{
			u32 const reg = std::countr_zero(rest);
			if constexpr (to_memory)
				m68ki_write_data<size>(address, m_da_regs[reg]);
			else if constexpr (mode == EA_PCIX)
				m_da_regs[reg] = (size == 2) ? u32(s16(m68k_read_pcrelative_16(address))) : m68k_read_pcrelative_32(address);
			else
				m_da_regs[reg] = (size == 2) ? u32(s16(m68ki_read_data<2>(address))) : m68ki_read_data<4>(address);
			address += size;
		}
		m_icount -= count * ((size == 2) ? m_cyc_movem_w_per_reg : m_cyc_movem_l_per_reg);
	}
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_movem<match, mask, columns>(); }
#define M68K_FAMILY_movem
#define M68K_FAMILY_move16
#include "m68k_handler_rows.ipp"
