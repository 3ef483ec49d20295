// The one file of opcode rows, read here on its own: each name carries its
// match and the columns it serves, each match lies inside its mask, no name
// repeats, and the built table holds the rows in the dispatch order with one
// distinct handler each.
#include "m68k_rows.h"
#include "m68k_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

namespace {

using m68k_test::core;
using m68k_test::opcode_row;

TEST(M68kRows, EachNameCarriesItsMatchAndColumns)
{
	std::vector<opcode_row> const rows = m68k_test::read_opcode_rows();
	ASSERT_FALSE(rows.empty());
	std::set<std::string> names;
	for (const opcode_row &r : rows)
	{
		SCOPED_TRACE(r.name);
		EXPECT_TRUE(names.insert(r.name).second) << "named twice";
		ASSERT_GE(r.name.size(), 7U);
		EXPECT_EQ('x', r.name[0]);
		EXPECT_EQ(r.match, std::stoul(r.name.substr(1, 4), nullptr, 16));
		EXPECT_EQ(0U, r.match & ~r.mask & 0xffff) << "match outside its mask";
		std::string const digits = r.name.substr(r.name.rfind('_') + 1);
		EXPECT_EQ(r.column_digits(), digits);
	}
	// the row every word without one of its own runs
	EXPECT_EQ(1U, names.count("x4afc_illegal_071234fc"));
}

TEST(M68kRows, TableHoldsTheRowsInDispatchOrder)
{
	std::vector<opcode_row> rows = m68k_test::read_opcode_rows();
	m68k_test::sort_dispatch_order(rows);

	const m68000_base_device::opcode_handler_struct *const table = core::rows();
	std::size_t count = 0;
	while (table[count].mask != 0)
		count++;
	ASSERT_EQ(rows.size(), count);
	for (std::size_t i = 0; i < count; i++)
	{
		SCOPED_TRACE(rows[i].name);
		EXPECT_EQ(rows[i].match, table[i].match);
		EXPECT_EQ(rows[i].mask, table[i].mask);
		for (int k = 0; k < 8; k++)
			EXPECT_EQ(rows[i].cycles[k], table[i].cycles[k]) << "column " << k;
		if (rows[i].name == "x4afc_illegal_071234fc")
		{
			EXPECT_EQ(i, core::illegal_state());
		}
	}
	// the end row is all zero
	EXPECT_EQ(0U, table[count].match);
	EXPECT_TRUE(std::all_of(std::begin(table[count].cycles), std::end(table[count].cycles), [] (u8 c) { return c == 0; }));

	// fewer mask bits first, so a more specific row wins
	for (std::size_t i = 1; i < count; i++)
		EXPECT_LE(std::popcount(table[i - 1].mask), std::popcount(table[i].mask)) << i;

	// one handler per row
	for (std::size_t i = 0; i < count; i++)
		for (std::size_t j = i + 1; j < count; j++)
			EXPECT_NE(core::handlers()[i], core::handlers()[j]) << rows[i].name << " and " << rows[j].name;
}

} // anonymous namespace
