// MOVEM to and from memory in every mode, and MOVE16 (Ax)+,(Ay)+.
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
		constexpr bool ea_reg_fixed = (Mask & 7) == 7;
		constexpr int mode = m68ki_ea_mode((Match >> 3) & 7, Match & 7, ea_reg_fixed, size);
		constexpr bool to_memory = !(Match & 0x400);
		constexpr bool pc_relative = (mode == EA_PCDI) || (mode == EA_PCIX);
		u32 const list = m68ki_read_imm_16();
		[[maybe_unused]] u32 &an = m_da_regs[8 + (m_ir & 7)];
		int count = 0;
		if constexpr (mode == EA_PD)
		{
			// bit 0 is A7; An is written once at the end, so a listed An stores its starting value
			u32 address = an;
			for (u32 rest = list; rest; rest &= rest - 1, count++)
			{
				u32 const value = m_da_regs[15 - std::countr_zero(rest)];
				if constexpr (size == 2)
				{
					address -= 2;
					m68ki_write_16_fc(address, m_s_flag | 1, value);
				}
				else
				{
					m68ki_write_16_fc(address - 2, m_s_flag | 1, value);
					m68ki_write_16_fc(address - 4, m_s_flag | 1, value >> 16);
					address -= 4;
				}
			}
			an = address;
		}
		else
		{
			// one address before any register moves, so a loaded base changes nothing
			u32 address = (mode == EA_PI) ? an : m68ki_ea_address<size, (mode == EA_PI) ? EA_AI : mode>(m_ir & 7);
			for (u32 rest = list; rest; rest &= rest - 1, count++)
			{
				u32 const reg = std::countr_zero(rest);
				if constexpr (to_memory)
					m68ki_write_data<size>(address, m_da_regs[reg]);
				else if constexpr (pc_relative)
					m_da_regs[reg] = (size == 2) ? u32(s16(m68k_read_pcrelative_16(address))) : m68k_read_pcrelative_32(address);
				else
					m_da_regs[reg] = (size == 2) ? u32(s16(m68ki_read_data<2>(address))) : m68ki_read_data<4>(address);
				address += size;
			}
			// the final address replaces whatever the list loaded into An
			if constexpr (mode == EA_PI)
				an = address;
		}
		m_icount -= count * ((size == 2) ? m_movem_w_cycles : m_movem_l_cycles);
	}
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_movem<match, mask, columns>(); }
#define M68K_FAMILY_movem
#define M68K_FAMILY_move16
#include "m68k_handler_rows.ipp"
