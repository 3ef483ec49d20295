// MOVEC and MOVES: the control registers each CPU set reaches, and moves
// through the address space that SFC or DFC names. Privileged, from the 68010
// on; each CPU set has its own MOVEC handlers, so the register matrix is
// resolved when the handler is compiled.
#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

namespace {

// the dispatch columns as the rows' column masks hold them
constexpr u32 COLUMN_68010 = 0x04;
constexpr u32 COLUMN_68020 = 0x08;
constexpr u32 COLUMN_68030 = 0x10;
constexpr u32 COLUMN_68040 = 0x20;
constexpr u32 COLUMN_COLDFIRE = 0x80;

// what a CACR write keeps, by CPU set
constexpr u32 cacr_write_mask(u32 columns)
{
	if (columns == COLUMN_68030)
		return 0xff1f;
	if (columns == COLUMN_68040)
		return 0xffffffff;
	return 0xf;
}

// CACR bits 2 and 3: clear an entry or the whole instruction cache
constexpr u32 CACR_CLEAR_BITS = 0x0c;
constexpr u32 TC_ENABLE = 0x8000;

} // anonymous namespace

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_movec()
{
	if (!m_s_flag)
	{
		m68ki_exception_privilege_violation();
		return;
	}
	u32 const word = m68ki_read_imm_16();
	m_trace_pending |= m_t0_flag;
	if constexpr ((Match & 0xfffe) == 0x4e7a)
		m68ki_movec<Columns, (Match & 1) != 0>(word);
	else
		m68ki_moves<Match, Mask, Columns>(word);
}

template <u32 Columns, bool ToControl>
void m68000_base_device::m68ki_movec(u32 word)
{
	constexpr bool m68010 = Columns == COLUMN_68010;
	constexpr bool m68040 = Columns == COLUMN_68040;
	constexpr bool coldfire = Columns == COLUMN_COLDFIRE;
	u32 &rn = m_da_regs[word >> 12];
	auto const move = [&rn] (u32 &control) {
		if constexpr (ToControl)
			control = rn;
		else
			rn = control;
	};
	switch (word & 0xfff)
	{
	case 0x000:
	case 0x001:
	{
		u32 &fc = (word & 1) ? m_dfc : m_sfc;
		if constexpr (ToControl)
			fc = rn & 7;
		else
			rn = fc;
		return;
	}
	case 0x002:
		if constexpr (m68010)
			break;
		else
		{
			if constexpr (ToControl)
			{
				m_cacr = rn & cacr_write_mask(Columns);
				if (rn & CACR_CLEAR_BITS)
					m68ki_ic_clear();
			}
			else
				rn = m_cacr;
			return;
		}
	case 0x003:
		if constexpr (!m68040)
			break;
		else
		{
			move(m_mmu_tc);
			if constexpr (ToControl)
				m_pmmu_enabled = (m_mmu_tc & TC_ENABLE) ? 1 : 0;
			return;
		}
	case 0x004: case 0x005: case 0x006: case 0x007:
		if constexpr (m68040)
		{
			u32 *const tt[4] = { &m_mmu_itt0, &m_mmu_itt1, &m_mmu_dtt0, &m_mmu_dtt1 };
			move(*tt[word & 3]);
			return;
		}
		else if constexpr (coldfire)
		{
			u32 *const acr[4] = { &m_mmu_acr0, &m_mmu_acr1, &m_mmu_acr2, &m_mmu_acr3 };
			move(*acr[word & 3]);
			return;
		}
		else
			break;
	case 0x800:
		move(m_sp[0]);
		return;
	case 0x801:
		move(m_vbr);
		return;
	case 0x802: case 0x803: case 0x804:
		if constexpr (m68010)
			break;
		else
		{
			// MOVEC runs in supervisor mode, so the active one of ISP and MSP is A7
			if ((word & 0xfff) == 0x802)
				move(m_caar);
			else if ((word & 0xfff) == 0x803)
				move(m_m_flag ? m_da_regs[15] : m_sp[6]);
			else
				move(m_m_flag ? m_sp[4] : m_da_regs[15]);
			return;
		}
	case 0x805: case 0x806: case 0x807:
		if constexpr (m68040)
		{
			u32 *const mmu[3] = { &m_mmu_sr_040, &m_mmu_urp_aptr, &m_mmu_srp_aptr };
			move(*mmu[(word & 0xfff) - 0x805]);
			return;
		}
		else
			break;
	case 0xc00: case 0xc01: case 0xc04: case 0xc05: case 0xc0c: case 0xc0d: case 0xc0e: case 0xc0f:
		// ColdFire's base registers are accepted and hold nothing
		if constexpr (coldfire)
			return;
		else
			break;
	default:
		break;
	}
	m68ki_exception_illegal();
}

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68ki_moves(u32 word)
{
	constexpr int size = ((Match & 0xc0) == 0x00) ? 1 : ((Match & 0xc0) == 0x40) ? 2 : 4;
	constexpr int mode = m68ki_ea_mode((Match >> 3) & 7, Match & 7, (Mask & 7) == 7, size);
	// the 68020 takes 2 more for a read and for a long write
	constexpr bool m68020 = Columns == COLUMN_68020;
	u32 const address = m68ki_ea_address<size, mode>(m_ir & 7);
	u32 &reg = m_da_regs[word >> 12];
	if (word & 0x800)
	{
		// the register is read after its own update, so MOVES A0,(A0)+ stores the new A0
		if constexpr (size == 1)
			m68ki_write_8_fc(address, m_dfc, reg);
		else if constexpr (size == 2)
			m68ki_write_16_fc(address, m_dfc, reg);
		else
			m68ki_write_32_fc(address, m_dfc, reg);
		if constexpr (m68020 && (size == 4))
			m_icount -= 2;
		return;
	}
	u32 value;
	if constexpr (size == 1)
		value = m68ki_read_8_fc(address, m_sfc);
	else if constexpr (size == 2)
		value = m68ki_read_16_fc(address, m_sfc);
	else
		value = m68ki_read_32_fc(address, m_sfc);
	if (word & 0x8000)
		reg = (size == 1) ? u32(s32(s8(value))) : (size == 2) ? u32(s32(s16(value))) : value;
	else if constexpr (size == 1)
		reg = (reg & 0xffffff00) | value;
	else if constexpr (size == 2)
		reg = (reg & 0xffff0000) | value;
	else
		reg = value;
	if constexpr (m68020)
		m_icount -= 2;
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_movec<match, mask, columns>(); }
#define M68K_FAMILY_movec
#define M68K_FAMILY_moves
#include "m68k_handler_rows.ipp"
