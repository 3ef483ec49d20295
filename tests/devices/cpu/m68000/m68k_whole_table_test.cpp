// The whole opcode table of both halves: the thirteen groups of equal mask
// in order, the words each column serves, one distinct handler a row, the
// ILLEGAL row's place, and which rows charge nothing from the table.
#include "m68k_rows.h"
#include "m68k_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using m68k_test::core;

TEST(M68kWholeTable, GroupsCoverageAndHandlers)
{
	m68k_test::m68k_machine m;
	std::vector<m68k_test::opcode_row> rows = m68k_test::read_opcode_rows();
	m68k_test::sort_dispatch_order(rows);
	ASSERT_EQ(2050U, rows.size());

	struct group { std::size_t first, count; u32 mask; };
	const group groups[] = {
		{ 0, 2, 0xf000 }, { 2, 1, 0xf100 }, { 3, 1, 0xf180 }, { 4, 2, 0xf1c0 }, { 6, 1, 0xfe00 }, { 7, 18, 0xff00 },
		{ 25, 2, 0xff20 }, { 27, 533, 0xf1f8 }, { 560, 1, 0xffd8 }, { 561, 2, 0xfff0 }, { 563, 343, 0xf1ff },
		{ 906, 633, 0xfff8 }, { 1539, 511, 0xffff },
	};
	std::size_t next = 0;
	for (const group &g : groups)
	{
		EXPECT_EQ(next, g.first);
		for (std::size_t i = g.first; i < g.first + g.count; i++)
			EXPECT_EQ(g.mask, rows[i].mask) << rows[i].name;
		next = g.first + g.count;
	}
	EXPECT_EQ(rows.size(), next);
	EXPECT_EQ("xa000_1010_071234fc", rows[0].name);
	EXPECT_EQ("xf000_1111_071234fc", rows[1].name);
	EXPECT_EQ("xf080_cpbcc_l_23", rows[3].name);

	// the ILLEGAL row's index
	EXPECT_EQ(0x0705, core::illegal_state());
	EXPECT_EQ("x4afc_illegal_071234fc", rows[0x0705].name);

	// the words each column gives a row (0x4afc among them)
	const int served[8] = { 54008, 54008, 54195, 55612, 55584, 55584, 55612, 55584 };
	for (int k = 0; k < 8; k++)
	{
		int count = 0;
		for (u32 w = 0; w < 0x10000; w++)
			count += (m68000_base_device::m68ki_instruction_state_table[k][w] != 0x0705) || (w == 0x4afc);
		EXPECT_EQ(served[k], count) << "column " << k;
	}

	// 0xf123: line F on the first three columns, the PMMU row on the 68020's at 8
	for (int k = 0; k < 3; k++)
		EXPECT_EQ(1, m68000_base_device::m68ki_instruction_state_table[k][0xf123]);
	EXPECT_EQ("xf000_pmmu_l_234fc", rows[m68000_base_device::m68ki_instruction_state_table[3][0xf123]].name);
	EXPECT_EQ(8, m68000_base_device::m68ki_cycles[3][0xf123]);

	// 2,050 distinct handlers
	int shared = 0;
	for (std::size_t i = 0; i < rows.size(); i++)
		for (std::size_t j = i + 1; j < rows.size(); j++)
			shared += core::handlers()[i] == core::handlers()[j];
	EXPECT_EQ(0, shared);

	// a table charge of 0 only where the handler charges for itself
	const std::set<std::string> charging = { "x4e70_reset_071234fc", "xf200_040fpu0_l_234f", "xf300_040fpu1_l_234f" };
	for (const m68k_test::opcode_row &r : rows)
		for (int k = 0; k < 8; k++)
			if (r.cycles[k] == 0)
			{
				EXPECT_EQ(1U, charging.count(r.name)) << r.name << " column " << k;
			}
}

} // anonymous namespace
