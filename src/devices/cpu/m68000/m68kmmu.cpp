// The paged MMU of the 680x0: the 68851/68030 walk through function-code
// tagged tables with its 22-entry translation cache, the 68040's fixed
// three-level tables, the debugger's translation, and the 68851/68030
// instructions (PMOVE, PLOAD, PTEST with its own walk, PFLUSH). Guest tables
// that do not resolve fault like an invalid page instead of stopping the host.
#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

#include "machine/machine.h"

namespace {

// status bits of the last translation, in the MMUSR layout
constexpr u16 MMU_STATUS_B = 0x8000;
constexpr u16 MMU_STATUS_S = 0x2000;
constexpr u16 MMU_STATUS_W = 0x0800;
constexpr u16 MMU_STATUS_I = 0x0400;
constexpr u16 MMU_STATUS_M = 0x0200;
constexpr u16 MMU_STATUS_T = 0x0040;

// cache entry fields
constexpr u32 ATC_TAG_VALID = 0x08000000;
constexpr u32 ATC_DATA_B = 0x08000000;
constexpr u32 ATC_DATA_W = 0x02000000;
constexpr u32 ATC_DATA_M = 0x01000000;

// descriptor bits
constexpr u32 DESC_WP = 0x04;
constexpr u32 DESC_U = 0x08;
constexpr u32 DESC_M = 0x10;
constexpr u32 DESC_S_LONG = 0x100;

constexpr int ATC_ENTRIES = 22;

// translation control fields
constexpr u32 TC_ENABLE = 0x80000000;
constexpr u32 TC_SRE = 0x02000000;
constexpr u32 TC_FCL = 0x01000000;

constexpr u32 VECTOR_MMU_CONFIGURATION = 56;
constexpr u32 VECTOR_MMU_ILLEGAL_OPERATION = 57;

} // anonymous namespace

void m68000_base_device::pmmu_set_buserror(u32 addr_in)
{
	if (machine().side_effects_disabled())
		return;
	if (++m_buserr_occurred == 1)
	{
		m_buserr_address = addr_in;
		m_buserr_fc = m_access_fc;
		m_buserr_rw = m_access_read;
		m_buserr_size = m_access_size;
	}
}

void m68000_base_device::pmmu_atc_flush()
{
	std::fill(std::begin(m_mmu_atc_tag), std::end(m_mmu_atc_tag), 0U);
	m_mmu_atc_rr = 0;
}

bool m68000_base_device::pmmu_match_tt(u32 addr_in, int fc, u32 tt, bool rw) const
{
	if (!(tt & 0x8000))
		return false;
	if (((addr_in ^ tt) & ~(tt << 8)) & 0xff000000)
		return false;
	if (((u32(fc) ^ (tt >> 4)) & ~tt) & 7)
		return false;
	return (((tt >> 9) & 1) == u32(rw)) || (tt & 0x100);
}

// the logical page of a cache tag: the address without its page offset, shifted right 8
u32 m68000_base_device::pmmu_atc_page(u32 logical) const
{
	int const ps = (m_mmu_tc >> 20) & 0xf;
	return ((ps >= 8) ? ((logical >> ps) << (ps - 8)) : (logical >> 8)) & 0x00ffffff;
}

// the supervisor root with SRE for supervisor function codes, else the CPU root
void m68000_base_device::pmmu_root(int fc, int &type, u32 &table) const
{
	bool const supervisor_root = (m_mmu_tc & TC_SRE) && (fc & 4);
	type = int((supervisor_root ? m_mmu_srp_limit : m_mmu_crp_limit) & 3);
	table = (supervisor_root ? m_mmu_srp_aptr : m_mmu_crp_aptr) & 0xfffffff0;
}

void m68000_base_device::pmmu_atc_add(u32 logical, u32 physical, int fc, bool rw)
{
	int const ps = (m_mmu_tc >> 20) & 0xf;
	u32 const page_mask = (1U << ps) - 1;
	u32 const tag = ATC_TAG_VALID | (u32(fc & 7) << 24) | pmmu_atc_page(logical);
	u32 data = ((physical & ~page_mask) >> 8) & 0x00ffffff;
	int root_type;
	u32 root_table;
	pmmu_root(fc, root_type, root_table);

	if (m_mmu_walk_status & (MMU_STATUS_B | MMU_STATUS_S | MMU_STATUS_I))
		data |= ATC_DATA_B;
	if (m_mmu_walk_status & MMU_STATUS_W)
		data |= ATC_DATA_W;
	else if ((root_type == 1) || !rw)
		data |= ATC_DATA_M;

	for (int i = 0; i < ATC_ENTRIES; i++)
	{
		if (m_mmu_atc_tag[i] == tag)
		{
			m_mmu_atc_data[i] = data;
			return;
		}
	}
	for (int i = 0; i < ATC_ENTRIES; i++)
	{
		if (!(m_mmu_atc_tag[i] & ATC_TAG_VALID))
		{
			m_mmu_atc_tag[i] = tag;
			m_mmu_atc_data[i] = data;
			return;
		}
	}
	m_mmu_atc_tag[m_mmu_atc_rr] = tag;
	m_mmu_atc_data[m_mmu_atc_rr] = data;
	if (++m_mmu_atc_rr >= ATC_ENTRIES)
		m_mmu_atc_rr = 0;
}

// the status and the used and modified bits a descriptor gives
void m68000_base_device::pmmu_update_descriptor(u32 tptr, int type, u32 entry, bool rw)
{
	if (machine().side_effects_disabled())
		return;
	switch (entry & 3)
	{
	case 1:
		if (entry & DESC_M)
			m_mmu_walk_status |= MMU_STATUS_M;
		if (entry & DESC_WP)
			m_mmu_walk_status |= MMU_STATUS_W;
		if (!rw && !(entry & (DESC_M | DESC_WP)))
			m_program->write_dword(tptr, entry | DESC_U | DESC_M);
		else if (!(entry & DESC_U))
			m_program->write_dword(tptr, entry | DESC_U);
		break;
	case 2:
	case 3:
		if (entry & DESC_WP)
			m_mmu_walk_status |= MMU_STATUS_W;
		if (!(entry & DESC_U))
			m_program->write_dword(tptr, entry | DESC_U);
		break;
	default:
		break;
	}
	(void)type;
}

template <bool Ptest>
bool m68000_base_device::pmmu_walk_tables(u32 addr_in, int type, u32 table, int fc, int limit, bool rw, u32 &addr_out)
{
	int const is = (m_mmu_tc >> 16) & 0xf;
	int const ps = (m_mmu_tc >> 20) & 0xf;
	// positions: the function-code level, TIA, TIB, TIC, TID, then one of width 0
	int const widths[6] = { 0, int((m_mmu_tc >> 12) & 0xf), int((m_mmu_tc >> 8) & 0xf), int((m_mmu_tc >> 4) & 0xf), int(m_mmu_tc & 0xf), 0 };
	constexpr int TIC = 3;
	constexpr int TID = 4;

	u32 a = addr_in << is;
	int s = is;
	int n = 0;
	int cur_type = type;
	u32 tptr = table;
	bool resolved = false;

	for (int p = (m_mmu_tc & TC_FCL) ? 0 : 1; p < 6; p++)
	{
		int const w = widths[p];
		u32 const index = (p == 0) ? u32(fc & 7) : (w ? (a >> (32 - w)) : 0);

		if (cur_type == 0)
		{
			m_mmu_walk_status = MMU_STATUS_I;
			resolved = true;
			break;
		}
		if (cur_type == 1)
		{
			u32 const page_mask = (1U << ps) - 1;
			addr_out = (tptr & ~page_mask) + ((s >= 32) ? 0 : ((a >> s) & (0xffffffffU >> s)));
			resolved = true;
			break;
		}
		if (p == 5)
			break;

		bool is_long = (cur_type == 3);
		u32 desc_addr = tptr + (is_long ? 8 : 4) * index;
		n++;
		u32 desc = m_program->read_dword(desc_addr);
		u32 desc2 = is_long ? m_program->read_dword(desc_addr + 4) : 0;

		// a table descriptor at the last levels points at the page descriptor
		if (((p == TIC) || (p == TID)) && ((desc & 3) >= 2))
		{
			n++;
			bool const target_long = (desc & 3) == 3;
			desc_addr = (is_long ? desc2 : desc) & 0xfffffffc;
			is_long = target_long;
			desc = m_program->read_dword(desc_addr);
			desc2 = is_long ? m_program->read_dword(desc_addr + 4) : 0;
		}

		pmmu_update_descriptor(desc_addr, cur_type, desc, rw);
		if (is_long && (desc & DESC_S_LONG) && !(fc & 4) && !machine().side_effects_disabled())
			m_mmu_walk_status |= MMU_STATUS_S;

		cur_type = int(desc & 3);
		tptr = (is_long ? desc2 : desc) & 0xfffffff0;

		if ((m_mmu_walk_status & MMU_STATUS_B) || (!rw && (m_mmu_walk_status & MMU_STATUS_W)) || (!(fc & 4) && (m_mmu_walk_status & MMU_STATUS_S)))
		{
			resolved = true;
			break;
		}
		s += w;
		a = (w >= 32) ? 0 : (a << w);
		if (n >= limit)
			break;
	}

	m_mmu_walk_status = (m_mmu_walk_status & 0xfff0) | u16(n);
	return resolved;
}

template bool m68000_base_device::pmmu_walk_tables<false>(u32, int, u32, int, int, bool, u32 &);

template <bool Ptest, bool Pload>
u32 m68000_base_device::pmmu_translate_addr_with_fc(u32 addr_in, u8 fc, bool rw, int limit)
{
	m_mmu_walk_status = 0;

	if (pmmu_match_tt(addr_in, fc, m_mmu_tt0, rw) || pmmu_match_tt(addr_in, fc, m_mmu_tt1, rw))
	{
		m_mmu_walk_status = MMU_STATUS_T;
		return addr_in;
	}
	if (fc == 7)
		return addr_in;

	int const ps = (m_mmu_tc >> 20) & 0xf;
	u32 const page_mask = (1U << ps) - 1;
	u32 const tag = ATC_TAG_VALID | (u32(fc & 7) << 24) | pmmu_atc_page(addr_in);

	for (int i = 0; i < ATC_ENTRIES; i++)
	{
		if (m_mmu_atc_tag[i] != tag)
			continue;
		u32 const data = m_mmu_atc_data[i];
		if (!rw && !(data & ATC_DATA_M))
		{
			// a write walks again so the page descriptor gets marked modified
			if (!machine().side_effects_disabled())
				m_mmu_atc_tag[i] = 0;
			continue;
		}
		if (data & ATC_DATA_M)
			m_mmu_walk_status |= MMU_STATUS_M;
		if (data & ATC_DATA_W)
			m_mmu_walk_status |= MMU_STATUS_W;
		u32 const result = (data << 8) + (addr_in & page_mask);
		if (data & ATC_DATA_B)
		{
			m_mmu_walk_status |= MMU_STATUS_B | MMU_STATUS_I;
			pmmu_set_buserror(addr_in);
		}
		else if (!rw && (data & ATC_DATA_W))
		{
			pmmu_set_buserror(addr_in);
		}
		return result;
	}

	int type;
	u32 table;
	pmmu_root(fc, type, table);
	u32 addr_out = 0;
	if (!pmmu_walk_tables<false>(addr_in, type, table, fc, limit, rw, addr_out))
	{
		// tables that do not resolve fault like an invalid page
		m_mmu_walk_status |= MMU_STATUS_I;
	}

	if ((m_mmu_walk_status & (MMU_STATUS_S | MMU_STATUS_I)) || (!rw && (m_mmu_walk_status & MMU_STATUS_W)))
		pmmu_set_buserror(addr_in);

	if (machine().side_effects_disabled())
		return addr_out;

	pmmu_atc_add(addr_in, addr_out, fc, rw);
	return addr_out;
}

template u32 m68000_base_device::pmmu_translate_addr_with_fc<false, false>(u32, u8, bool, int);

u32 m68000_base_device::pmmu_translate_addr_with_fc_040(u32 addr_in, u8 fc, u8 ptest)
{
	static constexpr u32 fcmask[4] = { 4, 4, 0, 0 };
	static constexpr u32 fcmatch[4] = { 0, 4, 0, 0 };

	m_mmu_walk_status = 0;

	u32 tt0, tt1;
	if (fc & 1)
	{
		tt0 = m_mmu_dtt0;
		tt1 = m_mmu_dtt1;
	}
	else if (fc & 2)
	{
		tt0 = m_mmu_itt0;
		tt1 = m_mmu_itt1;
	}
	else
	{
		// neither data nor program (MOVES with SFC 0, say): an invalid page
		if (!ptest)
			pmmu_set_buserror(addr_in);
		return addr_in;
	}

	for (u32 const tt : { tt0, tt1 })
	{
		if (!(tt & 0x8000))
			continue;
		u32 const s = (tt >> 13) & 3;
		if (((addr_in ^ tt) & ((~(tt >> 16)) << 24)) != 0)
			continue;
		if ((fc & fcmask[s]) != fcmatch[s])
			continue;
		if ((tt & 4) && !m_access_read && !ptest)
		{
			pmmu_set_buserror(addr_in);
			m_buserr_rw = 0;
		}
		return addr_in;
	}

	if (!m_pmmu_enabled)
		return addr_in;

	bool const side_effects = !machine().side_effects_disabled();
	bool const write = !m_access_read;

	u32 const root_addr = ((fc & 4) ? m_mmu_srp_aptr : m_mmu_urp_aptr) + 4 * (addr_in >> 25);
	u32 const root = m_program->read_dword(root_addr);
	if (!(root & 2))
	{
		logerror("Invalid root entry!  PC=%x, addr=%x\n", m_ppc, addr_in);
		if (!ptest)
			pmmu_set_buserror(addr_in);
		return addr_in;
	}

	u32 const ptr_addr = (root & 0xfffffe00) + 4 * ((addr_in >> 18) & 0x7f);
	u32 const ptr = m_program->read_dword(ptr_addr);
	if (!ptest && side_effects)
	{
		if (!(root & 8))
			m_program->write_dword(root_addr, root | 8);
		if (!(ptr & 8))
			m_program->write_dword(ptr_addr, ptr | 8);
	}
	if (ptest && ((root | ptr) & 4))
		m_mmu_walk_status |= 4;

	if (((root | ptr) & 4) && write && !ptest)
	{
		pmmu_set_buserror(addr_in);
		return addr_in;
	}

	if (!(ptr & 2) && !ptest)
	{
		logerror("Invalid pointer entry!  PC=%x, addr=%x\n", m_ppc, addr_in);
		pmmu_set_buserror(addr_in);
		return addr_in;
	}

	bool const page_8k = m_mmu_tc & 0x4000;
	u32 page_addr;
	u32 offset;
	if (page_8k)
	{
		page_addr = (ptr & 0xffffff80) + 4 * ((addr_in >> 13) & 0x1f);
		offset = addr_in & 0x1fff;
	}
	else
	{
		page_addr = (ptr & 0xffffff00) + 4 * ((addr_in >> 12) & 0x3f);
		offset = addr_in & 0xfff;
	}
	u32 page = m_program->read_dword(page_addr);
	// one indirection only: a descriptor pointing at itself would loop
	if ((page & 3) == 2)
	{
		page_addr = page & 0xfffffffc;
		page = m_program->read_dword(page_addr);
		if ((page & 3) == 2)
			page &= ~3U;
	}
	m_mmu_last_page_entry_addr = page_addr;
	m_mmu_last_page_entry = page;

	if (((page & 4) && write) || ((page & 0x80) && !(fc & 4)))
	{
		if (!ptest)
		{
			pmmu_set_buserror(addr_in);
			return addr_in;
		}
		if ((page & 3) == 0)
			return addr_in;
	}

	if ((page & 3) == 0)
	{
		if (!ptest)
			pmmu_set_buserror(addr_in);
		return addr_in;
	}

	u32 const result = offset | (page & (page_8k ? 0xffffe000 : 0xfffff000));
	if (!ptest)
	{
		u32 const updated = page | 8 | (write ? 0x10 : 0);
		if (side_effects)
		{
			if (updated != page)
				m_program->write_dword(page_addr, updated);
			m_mmu_last_page_entry = updated;
		}
	}
	else if ((result & 0xfffff000) || (page & 0x7f4))
	{
		m_mmu_walk_status |= 1;
	}
	return result;
}

bool m68000_base_device::memory_translate(int spacenum, int intention, offs_t &address)
{
	(void)intention;
	if (spacenum != AS_PROGRAM)
		return true;
	bool const dialect_040 = m_cpu_type & (CPU_TYPE_040 | CPU_TYPE_EC040);
	if (!m_pmmu_enabled && !dialect_040)
		return true;

	// a look that leaves no trace: no fault, no descriptor update, no cache entry
	u16 const saved_status = m_mmu_walk_status;
	u16 const saved_rw = m_access_read;
	m_access_read = 1;
	machine().disable_side_effects_count();
	u8 const fc = m_s_flag ? 6 : 2;
	bool valid = true;
	if (dialect_040)
	{
		address = pmmu_translate_addr_with_fc_040(address, fc, 1);
	}
	else
	{
		address = pmmu_translate_addr_with_fc<false, false>(address, fc, true, 7);
		if (m_mmu_walk_status & MMU_STATUS_I)
		{
			address = 0;
			valid = false;
		}
	}
	machine().enable_side_effects_count();
	m_access_read = saved_rw;
	m_mmu_walk_status = saved_status;
	return valid;
}

// The PTEST walk: the descriptors a translation would read, none of them
// marked; the status gathers M, W and S and its N counts the descriptors
// fetched. A page descriptor is seen at the step after the one that fetched
// it, so a level limit at the table depth stops on it unresolved, with out
// at the last descriptor fetched.
template <>
bool m68000_base_device::pmmu_walk_tables<true>(u32 addr_in, int type, u32 table, int fc, int limit, bool rw, u32 &addr_out)
{
	(void)rw;
	bool const side_effects = !machine().side_effects_disabled();
	u32 a = addr_in << ((m_mmu_tc >> 16) & 0xf);
	// the bit position of the level's index field in TC: 16 is the function-code level
	int position = (m_mmu_tc & TC_FCL) ? 16 : 12;
	int level = 0;
	bool resolved = false;
	addr_out = 0;
	while (true)
	{
		int const width = ((position >= 0) && (position < 16)) ? int((m_mmu_tc >> position) & 0xf) : 0;
		u32 const index = (position == 16) ? u32(fc & 7) : (width ? (a >> (32 - width)) : 0);
		if (type == 0)
		{
			m_mmu_walk_status = MMU_STATUS_I | u16(level);
			return true;
		}
		if (type == 1)
		{
			resolved = true;
			break;
		}
		bool is_long = (type == 3);
		level++;
		addr_out = table + (is_long ? 8 : 4) * index;
		u32 desc = m_program->read_dword(addr_out);
		u32 desc2 = is_long ? m_program->read_dword(addr_out + 4) : 0;
		type = int(desc & 3);
		// an indirect descriptor only at TIC and TID, and only where they index
		if (width && ((position == 4) || (position == 0)) && (type >= 2))
		{
			level++;
			addr_out = (is_long ? desc2 : desc) & 0xfffffffc;
			is_long = (type == 3);
			desc = m_program->read_dword(addr_out);
			desc2 = is_long ? m_program->read_dword(addr_out + 4) : 0;
			type = int(desc & 3);
		}
		table = (is_long ? desc2 : desc) & 0xfffffff0;
		if (side_effects)
		{
			if ((type == 1) && (desc & DESC_M))
				m_mmu_walk_status |= MMU_STATUS_M;
			if ((type != 0) && (desc & DESC_WP))
				m_mmu_walk_status |= MMU_STATUS_W;
			if (is_long && (desc & DESC_S_LONG) && !(fc & 4))
				m_mmu_walk_status |= MMU_STATUS_S;
		}
		if (m_mmu_walk_status & MMU_STATUS_B)
		{
			resolved = true;
			break;
		}
		a <<= width;
		position -= 4;
		if (level >= limit)
			break;
	}
	m_mmu_walk_status = (m_mmu_walk_status & 0xfff0) | u16(level);
	return resolved;
}

// the function code of PLOAD, PTEST and PFLUSH from bits 0-4 of the command:
// SFC, DFC, a data register or an immediate (three bits on the 68030, four
// on the 68851)
int m68000_base_device::fc_from_modes(u16 modes)
{
	u32 const field = modes & 0x1f;
	u32 const fc_mask = (m_cpu_type & CPU_TYPE_030) ? 7 : 15;
	if (field == 0)
		return int(m_sfc);
	if (field == 1)
		return int(m_dfc);
	if ((field & 0x18) == 0x08)
		return int(m_da_regs[field & 7] & fc_mask);
	if ((m_cpu_type & CPU_TYPE_030) ? ((field & 0x18) == 0x10) : (field & 0x10))
		return int(field & fc_mask);
	m68ki_fpu_unhandled("%s: unknown fc mode: 0x%02xn", "fc_from_modes", field);
}

// PMOVE to TT0, TT1, TC, SRP or CRP; a new TC or root pointer empties the
// cache unless FD (bit 8) says not to
void m68000_base_device::m68851_pmove_put(int ea, u16 modes)
{
	bool const flush = !(modes & 0x100);
	if ((modes >> 13) == 0)
	{
		u32 const value = READ_EA_32(ea);
		if ((modes >> 10) == 2)
			m_mmu_tt0 = value;
		else if ((modes >> 10) == 3)
			m_mmu_tt1 = value;
		return;
	}
	switch ((modes >> 10) & 7)
	{
	case 0:
	{
		m_mmu_tc = READ_EA_32(ea);
		if (!(m_mmu_tc & TC_ENABLE))
		{
			m_pmmu_enabled = 0;
		}
		else
		{
			u32 const fields = ((m_mmu_tc >> 20) & 0xf) + ((m_mmu_tc >> 16) & 0xf) + ((m_mmu_tc >> 12) & 0xf) + ((m_mmu_tc >> 8) & 0xf)
					+ ((m_mmu_tc >> 4) & 0xf) + (m_mmu_tc & 0xf);
			if ((fields == 32) && (m_mmu_tc & 0x00800000))
			{
				m_pmmu_enabled = 1;
			}
			else
			{
				logerror("MMU: TC invalid!\n");
				m_mmu_tc &= ~TC_ENABLE;
				m68ki_exception_trap(VECTOR_MMU_CONFIGURATION);
			}
		}
		if (flush)
			pmmu_atc_flush();
		break;
	}
	case 2:
	case 3:
	{
		u64 const value = READ_EA_64(ea);
		u32 &limit = (modes & 0x0400) ? m_mmu_crp_limit : m_mmu_srp_limit;
		u32 &aptr = (modes & 0x0400) ? m_mmu_crp_aptr : m_mmu_srp_aptr;
		limit = u32(value >> 32);
		aptr = u32(value);
		if (!(limit & 3))
			m68ki_exception_trap(VECTOR_MMU_CONFIGURATION);
		else if (flush)
			pmmu_atc_flush();
		break;
	}
	case 7:
		if (m_cpu_type == CPU_TYPE_020)
		{
			(void)READ_EA_16(ea);
			break;
		}
		[[fallthrough]];
	default:
		logerror("680x0: PMOVE to unknown MMU register %x, PC %x\n", (modes >> 10) & 7, m_pc);
		break;
	}
}

// PMOVE from TT0, TT1, TC, SRP or CRP, which empties the cache too unless FD
void m68000_base_device::m68851_pmove_get(int ea, u16 modes)
{
	auto const root = [] (u32 limit, u32 aptr) { return (u64(limit) << 32) | aptr; };
	switch ((modes < 0x5000) ? (modes >> 10) : 0)
	{
	case 2: WRITE_EA_32(ea, m_mmu_tt0); break;
	case 3: WRITE_EA_32(ea, m_mmu_tt1); break;
	case 16: WRITE_EA_32(ea, m_mmu_tc); break;
	case 18: WRITE_EA_64(ea, root(m_mmu_srp_limit, m_mmu_srp_aptr)); break;
	case 19: WRITE_EA_64(ea, root(m_mmu_crp_limit, m_mmu_crp_aptr)); break;
	default:
		logerror("680x0: PMOVE from unknown MMU register %x, PC %x\n", (modes >> 10) & 7, m_pc);
		return;
	}
	if (!(modes & 0x100))
		pmmu_atc_flush();
}

// PFLUSH: the whole cache (mode 1), the entries of a function code under a
// mask (mode 4), or of a function code and one page (mode 6), the page
// compared as the tag holds it
void m68000_base_device::pmmu_atc_flush_fc_ea(u16 modes)
{
	u32 const mode = (modes >> 10) & 7;
	u32 const mask = (modes >> 5) & 7;
	if (mode == 1)
	{
		pmmu_atc_flush();
		return;
	}
	if ((mode != 4) && (mode != 6))
	{
		logerror("PFLUSH mode %d not supported\n", mode);
		return;
	}
	u32 const fc = u32(fc_from_modes(modes));
	bool const by_page = (mode == 6);
	u32 const page = by_page ? pmmu_atc_page(DECODE_EA_32(m_ir & 0x3f)) : 0;
	for (u32 &tag : m_mmu_atc_tag)
	{
		if (!(tag & ATC_TAG_VALID) || (((tag >> 24) & mask) != (fc & mask)))
			continue;
		if (!by_page || ((tag & 0x00ffffff) == page))
			tag = 0;
	}
}

// PLOAD: the walk of a translation from the chosen root, its entry put in
// the cache as a translation would put it
void m68000_base_device::m68851_pload(u16 modes)
{
	u32 const ea = DECODE_EA_32(m_ir & 0x3f);
	int const fc = fc_from_modes(modes);
	bool const read = modes & 0x200;
	if (!m_pmmu_enabled && !(m_cpu_type & CPU_TYPE_030))
	{
		m68ki_exception_trap(VECTOR_MMU_ILLEGAL_OPERATION);
		return;
	}
	if (m_cpu_type & (CPU_TYPE_040 | CPU_TYPE_EC040))
	{
		(void)pmmu_translate_addr_with_fc_040(ea, u8(fc), 0);
		return;
	}
	m_mmu_walk_status = 0;
	if (pmmu_match_tt(ea, fc, m_mmu_tt0, read) || pmmu_match_tt(ea, fc, m_mmu_tt1, read) || (fc == 7))
		return;
	int type;
	u32 table;
	pmmu_root(fc, type, table);
	u32 physical = 0;
	if (!pmmu_walk_tables<false>(ea, type, table, fc, 7, read, physical))
		m68ki_fpu_unhandled("Table walk did not resolve\n");
	if (!machine().side_effects_disabled())
		pmmu_atc_add(ea, physical, fc, read);
}

// PTEST: the status of a transparent match, of the cache entry (level 0) or
// of the walk down to the level limit into MMUSR, and with the A bit the
// physical address or the last descriptor's address into An
void m68000_base_device::m68851_ptest(u16 modes)
{
	u32 const ea = DECODE_EA_32(m_ir & 0x3f);
	int const fc = fc_from_modes(modes);
	int const limit = (modes >> 10) & 7;
	bool const read = modes & 0x200;
	u32 result = 0;
	if (m_cpu_type & (CPU_TYPE_040 | CPU_TYPE_EC040))
	{
		result = pmmu_translate_addr_with_fc_040(ea, u8(fc), 1);
	}
	else if (pmmu_match_tt(ea, fc, m_mmu_tt0, read) || pmmu_match_tt(ea, fc, m_mmu_tt1, read))
	{
		m_mmu_walk_status = MMU_STATUS_T;
		result = ea;
	}
	else if (fc == 7)
	{
		m_mmu_walk_status = 0;
		result = ea;
	}
	else if (limit == 0)
	{
		u32 const tag = ATC_TAG_VALID | (u32(fc & 7) << 24) | pmmu_atc_page(ea);
		m_mmu_walk_status = MMU_STATUS_I;
		for (int i = 0; i < ATC_ENTRIES; i++)
		{
			if (m_mmu_atc_tag[i] != tag)
				continue;
			u32 const data = m_mmu_atc_data[i];
			m_mmu_walk_status = ((data & ATC_DATA_M) ? MMU_STATUS_M : 0) | ((data & ATC_DATA_W) ? MMU_STATUS_W : 0)
					| ((data & ATC_DATA_B) ? (MMU_STATUS_B | MMU_STATUS_I) : 0);
			result = (data << 8) | (ea & ((1U << ((m_mmu_tc >> 20) & 0xf)) - 1));
			break;
		}
	}
	else
	{
		int type;
		u32 table;
		pmmu_root(fc, type, table);
		m_mmu_walk_status = 0;
		// a limit above the tables' depth resolves; one at or below it stops
		// there with N the descriptors fetched
		(void)pmmu_walk_tables<true>(ea, type, table, fc, limit, read, result);
	}
	m_mmu_sr = m_mmu_walk_status;
	if (modes & 0x100)
		m_da_regs[8 + ((modes >> 5) & 7)] = result;
}

// the 68851/68030 instructions of coprocessor 0. PBcc skips its
// displacement and does not branch; PScc, PDBcc, PTRAPcc, PSAVE and
// PRESTORE take the line-F exception, as on a 68030
void m68000_base_device::m68851_mmu_ops()
{
	if (((m_ir & 0xffc0) == 0xf080) || ((m_ir & 0xffc0) == 0xf0c0))
	{
		logerror("680x0: unhandled PBcc\n");
		if (m_ir & 0x40)
			(void)m68ki_read_imm_32();
		else
			(void)m68ki_read_imm_16();
		return;
	}
	if (((m_ir & 0xffc0) == 0xf040) || ((m_ir & 0xff80) == 0xf100))
	{
		m68ki_exception_1111();
		return;
	}
	u16 const modes = u16(m68ki_read_imm_16());
	int const ea = int(m_ir & 0x3f);
	// PVALID's words (0x2800, 0x2c00 + An) fit PFLUSH's pattern too and
	// are taken as its modes 2 and 3
	if ((modes & 0xfde0) == 0x2000)
		m68851_pload(modes);
	else if ((modes & 0xe200) == 0x2000)
		pmmu_atc_flush_fc_ea(modes);
	else if (modes == 0xa000)
		pmmu_atc_flush();
	else if ((modes >> 13) == 4)
		m68851_ptest(modes);
	else if (((modes >> 13) == 0) || ((modes >> 13) == 2))
	{
		if (modes & 0x200)
			m68851_pmove_get(ea, modes);
		else
			m68851_pmove_put(ea, modes);
	}
	else if ((modes >> 13) == 3)
	{
		if (modes & 0x200)
			WRITE_EA_16(ea, m_mmu_sr);
		else
			m_mmu_sr = u16(READ_EA_16(ea));
	}
	else
		logerror("680x0: unknown PMOVE mode %x (modes %04x) (PC %x)\n", modes >> 13, modes, m_pc);
}
