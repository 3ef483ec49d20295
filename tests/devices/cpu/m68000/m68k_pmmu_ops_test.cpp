// The 68851/68030 MMU instructions on hand-built tables: PTEST's walk
// (one to three levels, short and long descriptors, the function-code level,
// indirect descriptors at TIC and TID, the level limit), PLOAD into the
// translation cache with its round-robin replacement, PMOVE with its flush
// rules and configuration errors, PFLUSH's modes, the function-code field,
// the words that only log or take line F, and PLOAD and PTEST with the
// machine's side effects disabled; and the same words assembled by binutils
// in a program run through translation.
#include "m68k_rig.h"

#include "fatal_error_capture.h"
#include "strformat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using m68k_test::core;
using m68k_test::m68k_rig;

// the tables sit above the code, vectors and stack
constexpr u32 T = 0x100000;
constexpr u32 VALID = 0x08000000;
constexpr u16 PMMU_A0 = 0xf010;     // the MMU word with (A0) as its operand

struct table_tree
{
	u32 tc, crp_limit, crp_aptr, srp_limit, srp_aptr;
	std::vector<std::pair<u32, u32>> longs;
};

// 4 KB pages below an initial shift of 8: three levels of 16 entries, a
// page cut short at the second level, a write-protected, a modified and an
// invalid page, and an indirect descriptor at TIC
const table_tree three_levels = { 0x80c84440, 2, T + 0x1000, 0, 0,
	{ { T + 0x1004, T + 0x1102 }, { T + 0x1108, T + 0x1202 }, { T + 0x110c, 0x00500001 },
	  { T + 0x120c, 0x00abc001 }, { T + 0x1210, 0x00def005 }, { T + 0x1214, 0 }, { T + 0x1218, 0x00abd011 },
	  { T + 0x121c, T + 0x1302 }, { T + 0x1300, 0x00777001 } } };
// one level of 4096 entries
const table_tree one_level = { 0x80c8c000, 2, T + 0x2000, 0, 0, { { T + 0x2d14, 0x00999001 } } };
// a function-code level of long descriptors (one supervisor only) and a
// supervisor root of short ones
const table_tree function_codes = { 0x83c84440, 3, T + 0x3000, 2, T + 0x4000,
	{ { T + 0x3008, 0x00000102 }, { T + 0x300c, T + 0x3400 }, { T + 0x3404, T + 0x3602 }, { T + 0x3608, 0x00aaa001 },
	  { T + 0x3010, 0x00000002 }, { T + 0x3014, T + 0x3500 }, { T + 0x3504, 0x00999001 }, { T + 0x4014, 0x00888001 } } };
// TIC of width 0 and an indirect descriptor at TID pointing at a long page
// descriptor that is supervisor only, write protected and modified
const table_tree indirect_tid = { 0x80c84404, 2, T + 0x5000, 0, 0,
	{ { T + 0x5004, T + 0x5102 }, { T + 0x5108, T + 0x5203 }, { T + 0x5200, 0x00000002 }, { T + 0x5204, T + 0x5300 },
	  { T + 0x530c, T + 0x5403 }, { T + 0x5400, 0x00000115 }, { T + 0x5404, 0x00abc000 } } };

void load(m68k_rig &rig, const table_tree &t)
{
	m68000_base_device &cpu = rig.cpu();
	core::mmu_tc(cpu) = t.tc;
	core::mmu_crp_limit(cpu) = t.crp_limit;
	core::mmu_crp_aptr(cpu) = t.crp_aptr;
	core::mmu_srp_limit(cpu) = t.srp_limit;
	core::mmu_srp_aptr(cpu) = t.srp_aptr;
	for (auto const &[address, value] : t.longs)
		rig.poke32(address, value);
}

// the commands, with the function code as an immediate
constexpr u16 ptest(int level, bool read, int fc) { return u16(0x8000 | (level << 10) | (read ? 0x200 : 0) | 0x100 | (1 << 5) | 0x10 | fc); }
constexpr u16 pload(bool read, int fc) { return u16(0x2000 | (read ? 0x200 : 0) | 0x10 | fc); }
constexpr u16 pflush(int mode, int mask, int fc) { return u16(0x2000 | (mode << 10) | (mask << 5) | 0x10 | fc); }

std::string logged(m68000_base_device &cpu, const char *text) { return util::string_format("[%s] %s", cpu.tag(), text); }

struct ptest_case
{
	const char *what;
	const table_tree *tree;
	u32 tt0;
	u32 address;
	int fc, level;
	bool read;
	u16 mmusr;
	u32 a1;
};

TEST(M68kPmmuOps, PtestWalksHandBuiltTables)
{
	const ptest_case cases[] = {
		{ "three levels to a page", &three_levels, 0, 0x00123456, 5, 7, true, 0x0003, T + 0x120c },
		{ "write-protected page", &three_levels, 0, 0x00124456, 5, 7, true, 0x0803, T + 0x1210 },
		{ "invalid page", &three_levels, 0, 0x00125456, 5, 7, true, 0x0403, T + 0x1214 },
		{ "modified page", &three_levels, 0, 0x00126456, 5, 7, false, 0x0203, T + 0x1218 },
		{ "indirect at TIC", &three_levels, 0, 0x00127456, 5, 7, true, 0x0004, T + 0x1300 },
		{ "page at the second level", &three_levels, 0, 0x00133456, 1, 7, true, 0x0002, T + 0x110c },
		{ "invalid at the first level", &three_levels, 0, 0x00223456, 5, 7, true, 0x0401, T + 0x1008 },
		{ "limit 2 stops at the second level", &three_levels, 0, 0x00123456, 5, 2, true, 0x0002, T + 0x1108 },
		{ "limit 3 stops on the page", &three_levels, 0, 0x00123456, 5, 3, true, 0x0003, T + 0x120c },
		{ "one level, limit 7", &one_level, 0, 0x00345000, 5, 7, true, 0x0001, T + 0x2d14 },
		{ "one level, limit 1", &one_level, 0, 0x00345000, 5, 1, true, 0x0001, T + 0x2d14 },
		{ "function-code level, supervisor-only table", &function_codes, 0, 0x00123456, 1, 7, true, 0x2003, T + 0x3608 },
		{ "function-code level, program", &function_codes, 0, 0x00123456, 2, 7, true, 0x0002, T + 0x3504 },
		{ "supervisor root", &function_codes, 0, 0x00123456, 5, 7, true, 0x0001, T + 0x4014 },
		{ "indirect at TID, user", &indirect_tid, 0, 0x00123000, 1, 7, true, 0x2a05, T + 0x5400 },
		{ "indirect at TID, supervisor", &indirect_tid, 0, 0x00123000, 5, 7, true, 0x0a05, T + 0x5400 },
		{ "transparent", &three_levels, 0x00ff8107, 0x12345678, 5, 7, true, 0x0040, 0x12345678 },
		{ "transparent for reads, a write", &three_levels, 0x00ff8207, 0x00123456, 5, 7, false, 0x0003, T + 0x120c },
		{ "transparent for reads, a read", &three_levels, 0x00ff8207, 0x00123456, 5, 7, true, 0x0040, 0x00123456 },
		{ "CPU space", &three_levels, 0, 0x00123456, 7, 7, true, 0x0000, 0x00123456 },
		{ "level 0 misses the empty cache", &three_levels, 0, 0x00123456, 5, 0, true, 0x0400, 0 },
	};
	for (auto *const type : { &M68030, &M68020PMMU })
	{
		// the trees lie apart, and PTEST writes neither them nor the cache
		m68k_rig rig(*type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		for (const ptest_case &c : cases)
		{
			SCOPED_TRACE(c.what);
			load(rig, *c.tree);
			core::mmu_tt0(cpu) = c.tt0;
			core::da_regs(cpu)[8] = c.address;
			core::da_regs(cpu)[9] = 0xdeadbeef;
			rig.exec({ PMMU_A0, ptest(c.level, c.read, c.fc) });
			EXPECT_EQ(c.mmusr, core::mmu_sr(cpu));
			EXPECT_EQ(c.a1, core::da_regs(cpu)[9]);
			EXPECT_EQ(m68k_rig::CODE + 4, core::pc(cpu));
			// the tables are only read, and nothing is cached
			for (auto const &[address, value] : c.tree->longs)
				EXPECT_EQ(value, rig.peek32(address)) << std::hex << address;
			EXPECT_EQ(0, std::count_if(core::mmu_atc_tag(cpu), core::mmu_atc_tag(cpu) + 22, [] (u32 tag) { return tag & VALID; }));
		}
	}
}

TEST(M68kPmmuOps, PtestWithoutTheABitLeavesAn)
{
	m68k_rig rig(M68030);
	m68000_base_device &cpu = rig.cpu();
	load(rig, three_levels);
	core::da_regs(cpu)[8] = 0x00124456;
	core::da_regs(cpu)[9] = 0x1234;
	rig.exec({ PMMU_A0, u16(ptest(7, true, 5) & ~0x100) });
	EXPECT_EQ(0x0803U, core::mmu_sr(cpu));
	EXPECT_EQ(0x1234U, core::da_regs(cpu)[9]);
}

TEST(M68kPmmuOps, PloadFillsTheCacheThatPtestLevelZeroReads)
{
	struct load_case
	{
		u32 address;
		bool read;
		u32 data;            // the entry PLOAD makes
		u16 mmusr;           // PTEST #0 of it
		u32 physical;        // and its address
	};
	const load_case cases[] = {
		{ 0x00123456, true, 0x0000abc0, 0x0000, 0x00abc456 },
		{ 0x00123456, false, 0x0100abc0, 0x0200, 0x00abc456 },
		{ 0x00124456, true, 0x0200def0, 0x0800, 0x00def456 },
		{ 0x00125456, true, 0x08000000, 0x8400, 0x00000456 },
	};
	for (const load_case &c : cases)
	{
		SCOPED_TRACE(c.address);
		SCOPED_TRACE(c.read);
		m68k_rig rig(M68030);
		m68000_base_device &cpu = rig.cpu();
		load(rig, three_levels);
		core::da_regs(cpu)[8] = c.address;
		rig.exec({ PMMU_A0, pload(c.read, 5) });
		EXPECT_EQ(m68k_rig::CODE + 4, core::pc(cpu));
		u32 const tag = VALID | (5U << 24) | ((c.address >> 12) << 4);
		EXPECT_EQ(tag, core::mmu_atc_tag(cpu)[0]);
		EXPECT_EQ(c.data, core::mmu_atc_data(cpu)[0]);
		rig.exec({ PMMU_A0, ptest(0, true, 5) });
		EXPECT_EQ(c.mmusr, core::mmu_sr(cpu));
		EXPECT_EQ(c.physical, core::da_regs(cpu)[9]);
		// another function code misses
		rig.exec({ PMMU_A0, ptest(0, true, 1) });
		EXPECT_EQ(0x0400U, core::mmu_sr(cpu));
		EXPECT_EQ(0U, core::da_regs(cpu)[9]);
	}
	// the walk marks the descriptors as a translation does: a write sets U and M
	m68k_rig rig(M68030);
	load(rig, three_levels);
	core::da_regs(rig.cpu())[8] = 0x00123456;
	rig.exec({ PMMU_A0, pload(false, 5) });
	EXPECT_EQ(T + 0x110a, rig.peek32(T + 0x1004));
	EXPECT_EQ(0x00abc019U, rig.peek32(T + 0x120c));
}

TEST(M68kPmmuOps, TheTwentyThirdPloadReplacesTheRoundRobinEntry)
{
	m68k_rig rig(M68030);
	m68000_base_device &cpu = rig.cpu();
	load(rig, one_level);
	auto const pload_page = [&] (u32 page) {
		core::da_regs(cpu)[8] = page << 12;
		rig.exec({ PMMU_A0, pload(true, 5) });
	};
	for (u32 page = 0; page < 22; page++)
		pload_page(page);
	for (u32 i = 0; i < 22; i++)
		EXPECT_EQ(VALID | (5U << 24) | (i << 4), core::mmu_atc_tag(cpu)[i]) << i;
	EXPECT_EQ(0U, core::mmu_atc_rr(cpu));
	// a page already held is reloaded in place
	pload_page(7);
	EXPECT_EQ(0U, core::mmu_atc_rr(cpu));
	pload_page(22);
	EXPECT_EQ(VALID | (5U << 24) | (22U << 4), core::mmu_atc_tag(cpu)[0]);
	EXPECT_EQ(1U, core::mmu_atc_rr(cpu));
	core::mmu_atc_rr(cpu) = 21;
	pload_page(23);
	EXPECT_EQ(VALID | (5U << 24) | (23U << 4), core::mmu_atc_tag(cpu)[21]);
	EXPECT_EQ(0U, core::mmu_atc_rr(cpu));
	pload_page(24);
	EXPECT_EQ(VALID | (5U << 24) | (24U << 4), core::mmu_atc_tag(cpu)[0]);
	EXPECT_EQ(1U, core::mmu_atc_rr(cpu));
}

TEST(M68kPmmuOps, PloadOutsideTheTables)
{
	// translation off: the 68851 takes vector 57, the 68030 loads
	{
		m68k_rig rig(M68020PMMU);
		load(rig, three_levels);
		core::da_regs(rig.cpu())[8] = 0x00123456;
		rig.exec({ PMMU_A0, pload(true, 5) });
		EXPECT_EQ(rig.sled() + 0x100 * 57, core::pc(rig.cpu()));
		EXPECT_EQ(0U, core::mmu_atc_tag(rig.cpu())[0]);
		EXPECT_EQ(m68k_rig::CODE + 4, rig.peek32(m68k_rig::SSP - 10));
	}
	// a transparent match and CPU space load nothing
	for (int fc : { 5, 7 })
	{
		m68k_rig rig(M68030);
		load(rig, three_levels);
		core::mmu_tt1(rig.cpu()) = (fc == 5) ? 0x00ff8107 : 0;
		core::da_regs(rig.cpu())[8] = 0x00123456;
		rig.exec({ PMMU_A0, pload(true, fc) });
		EXPECT_EQ(0U, core::mmu_atc_tag(rig.cpu())[0]) << fc;
		EXPECT_EQ(0x00abc001U, rig.peek32(T + 0x120c)) << fc;
	}
	// tables that never reach a page stop the run
	m68k_rig rig(M68030);
	core::mmu_tc(rig.cpu()) = 0x81c44444;
	core::mmu_crp_limit(rig.cpu()) = 2;
	core::mmu_crp_aptr(rig.cpu()) = T;
	for (u32 i = 0; i < 16; i++)
		rig.poke32(T + 4 * i, T | 2);
	core::da_regs(rig.cpu())[8] = 0x12345678;
	EXPECT_EQ("Table walk did not resolve\n", vexo_test::fatal_text([&] { rig.exec({ PMMU_A0, pload(true, 5) }); }));
}

struct fc_case
{
	device_type type;
	u16 field;
	u32 d2;
	int fc;          // -1: fatal
};

TEST(M68kPmmuOps, FunctionCodeField)
{
	const fc_case cases[] = {
		{ M68030, 0x00, 0, 3 },         // SFC
		{ M68030, 0x01, 0, 6 },         // DFC
		{ M68030, 0x0a, 0x1d, 5 },      // D2, three bits
		{ M68020PMMU, 0x0a, 0x1d, 13 }, // D2, four bits
		{ M68030, 0x16, 0, 6 },
		{ M68020PMMU, 0x1e, 0, 14 },
		{ M68030, 0x1e, 0, -1 },
		{ M68030, 0x02, 0, -1 },
		{ M68020PMMU, 0x07, 0, -1 },
	};
	for (const fc_case &c : cases)
	{
		m68k_rig rig(c.type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		SCOPED_TRACE(c.field);
		load(rig, three_levels);
		core::sfc(cpu) = 3;
		core::dfc(cpu) = 6;
		core::da_regs(cpu)[2] = c.d2;
		core::da_regs(cpu)[8] = 0x00123456;
		// PFLUSH by function code under a full mask: the field picks the entry removed
		for (u32 fc = 0; fc < 8; fc++)
			core::mmu_atc_tag(cpu)[fc] = VALID | (fc << 24) | 0x1230;
		u16 const command = u16(pflush(4, 7, 0) & ~0x1f) | c.field;
		if (c.fc < 0)
		{
			char text[64];
			std::snprintf(text, sizeof(text), "fc_from_modes: unknown fc mode: 0x%02xn", c.field);
			EXPECT_EQ(text, vexo_test::fatal_text([&] { rig.exec({ PMMU_A0, command }); }));
			continue;
		}
		rig.exec({ PMMU_A0, command });
		for (u32 fc = 0; fc < 8; fc++)
			EXPECT_EQ(fc != u32(c.fc & 7), (core::mmu_atc_tag(cpu)[fc] & VALID) != 0) << fc;
	}
}

TEST(M68kPmmuOps, PflushModes)
{
	// 4 KB pages; entries of function codes 1, 2, 5 and 6 for page 0x123 and of 5 for 0x124
	auto const fill = [] (m68000_base_device &cpu) {
		u32 *const tag = core::mmu_atc_tag(cpu);
		std::fill_n(tag, 22, 0U);
		tag[0] = VALID | (1U << 24) | 0x1230;
		tag[1] = VALID | (2U << 24) | 0x1230;
		tag[2] = VALID | (5U << 24) | 0x1230;
		tag[3] = VALID | (6U << 24) | 0x1230;
		tag[4] = VALID | (5U << 24) | 0x1240;
		core::mmu_atc_rr(cpu) = 9;
	};
	struct flush_case
	{
		const char *what;
		u16 command;
		u32 a0;
		std::vector<int> left;
		u32 rr;
	};
	const flush_case cases[] = {
		{ "PFLUSHA", pflush(1, 0, 0) & 0xffe0, 0, {}, 0 },
		{ "whole cache by its own word", 0xa000, 0, {}, 0 },
		{ "function code 5", pflush(4, 7, 5), 0, { 0, 1, 3 }, 9 },
		{ "function codes 4-7", pflush(4, 4, 4), 0, { 0, 1 }, 9 },
		{ "function code 5, page 0x123 at its start", pflush(6, 7, 5), 0x00123000, { 0, 1, 3, 4 }, 9 },
		// EA bits 8-11 do not hide the page
		{ "function code 5, page 0x123 inside it", pflush(6, 7, 5), 0x00123456, { 0, 1, 3, 4 }, 9 },
		{ "function codes 4-7, page 0x124", pflush(6, 4, 4), 0x00124fff, { 0, 1, 2, 3 }, 9 },
		{ "no such page", pflush(6, 0, 0), 0x00125000, { 0, 1, 2, 3, 4 }, 9 },
	};
	for (const flush_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		m68k_rig rig(M68030);
		m68000_base_device &cpu = rig.cpu();
		core::mmu_tc(cpu) = three_levels.tc;
		fill(cpu);
		core::da_regs(cpu)[8] = c.a0;
		rig.exec({ PMMU_A0, c.command });
		std::vector<int> left;
		for (int i = 0; i < 22; i++)
			if (core::mmu_atc_tag(cpu)[i])
				left.push_back(i);
		EXPECT_EQ(c.left, left);
		EXPECT_EQ(c.rr, core::mmu_atc_rr(cpu));
		EXPECT_EQ(m68k_rig::CODE + 4, core::pc(cpu));
	}
}

struct pmove_case
{
	const char *what;
	device_type type;
	u16 command;
	std::vector<u32> memory;        // the longs at $3000 before
	bool flushed;
	u32 vector;                     // 0: runs on
	const char *log;                // "" none
	std::vector<u32> after;         // the longs at $3000 after (empty: unchanged)
};

TEST(M68kPmmuOps, PmoveRegistersFlushesAndVectors)
{
	const pmove_case cases[] = {
		{ "to TT0", M68030, 0x0800, { 0x12345678 }, false, 0, "", {} },
		{ "to TT1", M68030, 0x0c00, { 0x12345678 }, false, 0, "", {} },
		{ "to TT register 1, dropped", M68030, 0x0400, { 0x12345678 }, false, 0, "", {} },
		{ "to TC", M68030, 0x4000, { 0x80c84440 }, true, 0, "", {} },
		{ "to TC with FD", M68030, 0x4100, { 0x80c84440 }, false, 0, "", {} },
		{ "to TC, disabled", M68030, 0x4000, { 0x00c84441 }, true, 0, "", {} },
		{ "to TC summing to 31", M68030, 0x4000, { 0x80c84430 }, true, 56, "MMU: TC invalid!\n", {} },
		{ "to TC summing to 31 with FD", M68030, 0x4100, { 0x80c84430 }, false, 56, "MMU: TC invalid!\n", {} },
		{ "to TC with 128-byte pages", M68030, 0x4000, { 0x80794444 }, true, 56, "MMU: TC invalid!\n", {} },
		{ "to CRP", M68030, 0x4c00, { 0x7fff0002, 0x00101000 }, true, 0, "", {} },
		{ "to CRP with FD", M68030, 0x4d00, { 0x7fff0002, 0x00101000 }, false, 0, "", {} },
		{ "to CRP of DT 0", M68030, 0x4c00, { 0x7fff0000, 0x00101000 }, false, 56, "", {} },
		{ "to SRP", M68030, 0x4800, { 0x00000003, 0x00104000 }, true, 0, "", {} },
		{ "to SRP of DT 0", M68030, 0x4800, { 0x00000000, 0x00104000 }, false, 56, "", {} },
		{ "to register 7 of the 68851", M68020PMMU, 0x5c00, { 0x12345678 }, false, 0, "", {} },
		{ "to register 7 of the 68030", M68030, 0x5c00, { 0x12345678 }, false, 0, "680x0: PMOVE to unknown MMU register 7, PC 1004\n", {} },
		{ "to register 1", M68030, 0x4400, { 0x12345678 }, false, 0, "680x0: PMOVE to unknown MMU register 1, PC 1004\n", {} },
		{ "from TT0", M68030, 0x0a00, { 0 }, true, 0, "", { 0x00ff8107 } },
		{ "from TT1 with FD", M68030, 0x0f00, { 0 }, false, 0, "", { 0x01fe8207 } },
		{ "from TC", M68030, 0x4200, { 0 }, true, 0, "", { 0x00c84440 } },
		{ "from SRP", M68030, 0x4a00, { 0, 0 }, true, 0, "", { 0x00000002, 0x00104000 } },
		{ "from CRP with FD", M68030, 0x4f00, { 0, 0 }, false, 0, "", { 0x80000003, 0x00101000 } },
		{ "from register 1", M68030, 0x4600, { 0 }, false, 0, "680x0: PMOVE from unknown MMU register 1, PC 1004\n", {} },
		{ "from register 20", M68030, 0x5200, { 0 }, false, 0, "680x0: PMOVE from unknown MMU register 4, PC 1004\n", {} },
		{ "to MMUSR", M68030, 0x6000, { 0xa5a50000 }, false, 0, "", {} },
		{ "from MMUSR", M68030, 0x6200, { 0 }, false, 0, "", { 0x06030000 } },
		{ "unknown mode", M68030, 0xc000, { 0 }, false, 0, "680x0: unknown PMOVE mode 6 (modes c000) (PC 1004)\n", {} },
		{ "PFLUSH mode 2", M68030, 0x2800, { 0 }, false, 0, "PFLUSH mode 2 not supported\n", {} },
	};
	for (const pmove_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		m68k_rig rig(c.type);
		m68000_base_device &cpu = rig.cpu();
		rig.machine().mini().enable_logging();
		core::mmu_tc(cpu) = 0x00c84440;
		core::mmu_tt0(cpu) = 0x00ff8107;
		core::mmu_tt1(cpu) = 0x01fe8207;
		core::mmu_crp_limit(cpu) = 0x80000003;
		core::mmu_crp_aptr(cpu) = 0x00101000;
		core::mmu_srp_limit(cpu) = 0x00000002;
		core::mmu_srp_aptr(cpu) = 0x00104000;
		core::mmu_sr(cpu) = 0x0603;
		core::mmu_atc_tag(cpu)[3] = VALID | 0x1230;
		core::mmu_atc_rr(cpu) = 5;
		core::da_regs(cpu)[8] = 0x3000;
		for (std::size_t i = 0; i < c.memory.size(); i++)
			rig.poke32(0x3000 + 4 * u32(i), c.memory[i]);
		rig.exec({ PMMU_A0, c.command });

		EXPECT_EQ(c.flushed, core::mmu_atc_tag(cpu)[3] == 0);
		EXPECT_EQ(c.flushed ? 0U : 5U, core::mmu_atc_rr(cpu));
		EXPECT_EQ(c.vector ? rig.sled() + 0x100 * c.vector : m68k_rig::CODE + 4, core::pc(cpu));
		const std::vector<std::string> &log = rig.machine().mini().log();
		if (*c.log)
		{
			ASSERT_EQ(1U, log.size());
			EXPECT_EQ(logged(cpu, c.log), log[0]);
		}
		else
		{
			EXPECT_TRUE(log.empty()) << log.front();
		}
		std::vector<u32> const &after = c.after.empty() ? c.memory : c.after;
		for (std::size_t i = 0; i < after.size(); i++)
			EXPECT_EQ(after[i], rig.peek32(0x3000 + 4 * u32(i))) << i;
	}
}

TEST(M68kPmmuOps, PmoveLoadsTheRegisters)
{
	m68k_rig rig(M68030);
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	r[8] = 0x3000;
	rig.poke32(0x3000, 0x12345678);
	rig.exec({ PMMU_A0, 0x0800 });
	EXPECT_EQ(0x12345678U, core::mmu_tt0(cpu));
	rig.exec({ PMMU_A0, 0x0c00 });
	EXPECT_EQ(0x12345678U, core::mmu_tt1(cpu));
	// TC: a valid one enables translation, a clear E disables it, an invalid one leaves it
	rig.poke32(0x3000, 0x80c84440);
	rig.exec({ PMMU_A0, 0x4000 });
	EXPECT_EQ(0x80c84440U, core::mmu_tc(cpu));
	EXPECT_EQ(1, core::pmmu_enabled(cpu));
	core::pmmu_enabled(cpu) = 0;
	rig.poke32(0x3000, 0x80c84430);
	rig.exec({ PMMU_A0, 0x4000 });
	EXPECT_EQ(0x00c84430U, core::mmu_tc(cpu));
	EXPECT_EQ(0, core::pmmu_enabled(cpu));
	// translating, through a page root at 0 (the identity below 16 MiB)
	core::mmu_crp_limit(cpu) = 1;
	core::mmu_crp_aptr(cpu) = 0;
	core::pmmu_enabled(cpu) = 1;
	rig.exec({ PMMU_A0, 0x4000 });
	EXPECT_EQ(rig.sled() + 0x100 * 56, core::pc(cpu));
	EXPECT_EQ(1, core::pmmu_enabled(cpu));
	rig.poke32(0x3000, 0x00c84440);
	rig.exec({ PMMU_A0, 0x4000 });
	EXPECT_EQ(0, core::pmmu_enabled(cpu));
	// the root pointers, also when their DT 0 raises vector 56; (A0)+ steps 8
	rig.poke32(0x3000, 0x7fff0002);
	rig.poke32(0x3004, 0x00101000);
	rig.poke32(0x3008, 0x00000000);
	rig.poke32(0x300c, 0x00104000);
	r[8] = 0x3000;
	rig.exec({ 0xf018, 0x4c00 });
	EXPECT_EQ(0x7fff0002U, core::mmu_crp_limit(cpu));
	EXPECT_EQ(0x00101000U, core::mmu_crp_aptr(cpu));
	EXPECT_EQ(0x3008U, r[8]);
	rig.exec({ 0xf018, 0x4800 });
	EXPECT_EQ(0U, core::mmu_srp_limit(cpu));
	EXPECT_EQ(0x00104000U, core::mmu_srp_aptr(cpu));
	EXPECT_EQ(0x3010U, r[8]);
	EXPECT_EQ(rig.sled() + 0x100 * 56, core::pc(cpu));
	// MMUSR through D1
	r[1] = 0xffff8405;
	rig.exec({ 0xf001, 0x6000 });
	EXPECT_EQ(0x8405U, core::mmu_sr(cpu));
}

TEST(M68kPmmuOps, BranchConditionalAndStateWords)
{
	struct word_case
	{
		const char *what;
		device_type type;
		std::vector<u16> words;
		u32 pc;              // 0: line F
		bool logs;
	};
	const word_case cases[] = {
		{ "PBcc.W", M68030, { 0xf081, 0xfffe }, m68k_rig::CODE + 4, true },
		{ "PBcc.L", M68030, { 0xf0c1, 0xffff, 0xfffe }, m68k_rig::CODE + 6, true },
		{ "PBcc.W on the 68851", M68020PMMU, { 0xf08f, 0x0040 }, m68k_rig::CODE + 4, true },
		{ "PScc", M68030, { 0xf040, 0x0001 }, 0, false },
		{ "PScc (A0)", M68020PMMU, { 0xf050, 0x0001 }, 0, false },
		{ "PSAVE", M68030, { 0xf110 }, 0, false },
		{ "PRESTORE", M68020PMMU, { 0xf150 }, 0, false },
		{ "PDBcc", M68040, { 0xf048, 0x0001, 0xfffc }, 0, false },
		{ "PTRAPcc", M68040, { 0xf07c, 0x0001 }, 0, false },
	};
	for (const word_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		m68k_rig rig(c.type);
		m68000_base_device &cpu = rig.cpu();
		rig.machine().mini().enable_logging();
		core::da_regs(cpu)[8] = 0x3000;
		rig.poke32(0x3000, 0x5000);
		rig.exec(c.words);
		if (c.pc)
		{
			EXPECT_EQ(c.pc, core::pc(cpu));
		}
		else
		{
			EXPECT_EQ(rig.sled() + 0xb00, core::pc(cpu));
			EXPECT_EQ(m68k_rig::CODE, rig.peek32(m68k_rig::SSP - 6));
		}
		const std::vector<std::string> &log = rig.machine().mini().log();
		if (c.logs)
		{
			ASSERT_EQ(1U, log.size());
			EXPECT_EQ(logged(cpu, "680x0: unhandled PBcc\n"), log[0]);
		}
		else
		{
			EXPECT_TRUE(log.empty()) << log.front();
		}
		EXPECT_TRUE(rig.data_log().empty() || !c.pc);
		EXPECT_EQ(0x5000U, rig.peek32(0x3000));
	}
}

TEST(M68kPmmuOps, SideEffectsDisabled)
{
	m68k_rig rig(M68030);
	m68000_base_device &cpu = rig.cpu();
	load(rig, indirect_tid);
	core::da_regs(cpu)[8] = 0x00123000;
	{
		auto const quiet = cpu.machine().disable_side_effects();
		rig.exec({ PMMU_A0, pload(false, 1) });
		rig.exec({ PMMU_A0, ptest(7, true, 1) });
	}
	// no entry, no descriptor marked, and of the status only N
	EXPECT_EQ(0U, core::mmu_atc_tag(cpu)[0]);
	for (auto const &[address, value] : indirect_tid.longs)
		EXPECT_EQ(value, rig.peek32(address)) << std::hex << address;
	EXPECT_EQ(0x0005U, core::mmu_sr(cpu));
	EXPECT_EQ(T + 0x5400, core::da_regs(cpu)[9]);
	// and with them
	rig.exec({ PMMU_A0, pload(false, 1) });
	EXPECT_EQ(VALID | (1U << 24) | 0x1230, core::mmu_atc_tag(cpu)[0]);
	rig.exec({ PMMU_A0, ptest(7, true, 1) });
	EXPECT_EQ(0x2a05U, core::mmu_sr(cpu));
}

// programs/pmmu_030.s, assembled for the 68030: its PMOVE turns translation
// on, and its PTEST, PLOAD and PFLUSH words, as the assembler writes them,
// leave what the hand-built cases above lead one to expect
TEST(M68kPmmuOps, AssembledProgram)
{
	m68k_test::m68k_machine m(m68k_test::of(M68030));
	m68k_test::load_program(m, "pmmu_030");
	m68000_base_device &cpu = m.cpu();
	core::run(cpu, 2000);
	EXPECT_EQ(1U, core::stop_state(cpu)) << std::hex << "at " << core::pc(cpu);
	EXPECT_EQ(1, core::pmmu_enabled(cpu));
	struct record { u16 mmusr; u32 a1; };
	const record want[] = {
		{ 0x0001, 0x0c0c },     // a page, one level down
		{ 0x0401, 0x0c38 },     // the invalid page
		{ 0x0801, 0x0c34 },     // the write-protected page
		{ 0x0000, 0x5678 },     // PLOADed, found in the cache
		{ 0x0400, 0 },          // flushed by an address inside the page
		{ 0x0200, 0x3010 },     // the results page, modified through the cache
		{ 0x0400, 0 },          // after PFLUSHA
	};
	for (u32 i = 0; i < std::size(want); i++)
	{
		EXPECT_EQ(want[i].mmusr, m.peek16(0x3000 + 6 * i)) << i;
		EXPECT_EQ(want[i].a1, m.peek32(0x3002 + 6 * i)) << i;
	}
	EXPECT_EQ(0x80cf5000U, m.peek32(0x3000 + 6 * std::size(want)));
	// used: the code page (read), the stack and results pages (written), the PLOADed page
	EXPECT_EQ(0x00000009U, m.peek32(0x0c00));
	EXPECT_EQ(0x00001019U, m.peek32(0x0c04));
	EXPECT_EQ(0x00003019U, m.peek32(0x0c0c));
	EXPECT_EQ(0x00005009U, m.peek32(0x0c14));
	EXPECT_EQ(0x0000d005U, m.peek32(0x0c34));
}

} // anonymous namespace
