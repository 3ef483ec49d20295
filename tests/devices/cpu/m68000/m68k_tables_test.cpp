// The dispatch tables: the subset walk against m68k_table_model.py's brute
// force over a small set of overlapping rows, the rows this core holds, the
// exception costs, and one build per process shared by every variant.
#include "m68k_test_support.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using m68k_test::core;
using m68k_test::m68k_machine;
using row = m68000_base_device::opcode_handler_struct;

// Rebuilds the real tables after a test that built its own rows into them.
class M68kTables : public ::testing::Test
{
protected:
	void TearDown() override { m68000_base_device::m68ki_build_opcode_table(core::rows(), core::illegal_state()); }
};

TEST_F(M68kTables, SubsetWalkEqualsTheBruteForce)
{
	// later, more specific rows win; 0xff cells keep what an earlier row set;
	// rows with a free bit pattern that is not contiguous
	const row rows[] = {
		{ 0xa000, 0xf000, { 4, 4, 4, 4, 4, 4, 4, 4 } },
		{ 0xf000, 0xf000, { 4, 4, 4, 20, 20, 20, 20, 20 } },
		{ 0xf000, 0xfe00, { 0xff, 0xff, 0xff, 8, 8, 8, 8, 0xff } },
		{ 0x4e40, 0xfff0, { 34, 34, 38, 20, 20, 20, 20, 20 } },
		{ 0x1000, 0xf1f8, { 4, 7, 4, 2, 2, 2, 2, 1 } },
		{ 0x0148, 0xf1f8, { 16, 0xff, 16, 12, 12, 12, 12, 0xff } },
		{ 0x4e72, 0xffff, { 4, 13, 4, 8, 8, 8, 8, 8 } },
		{ 0x4e71, 0xffff, { 4, 7, 4, 2, 2, 2, 2, 2 } },
		{ 0x4e71, 0xffff, { 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 3, 0xff } },
		{ 0x4afc, 0xffff, { 4, 4, 4, 4, 4, 4, 4, 4 } },
		{ 0xa5a5, 0xffff, { 0xff, 9, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff } },
		{ 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0 } }
	};
	u16 const illegal = 9;
	m68000_base_device::m68ki_build_opcode_table(rows, illegal);

	vexo_test::temp_dir dir("m68k_table_model");
	std::string const input = dir.path() + "/rows.txt";
	std::string const output = dir.path() + "/tables.bin";
	{
		std::ofstream file(input);
		file << std::hex << "illegal " << illegal << "\n";
		for (const row &r : rows)
		{
			if (r.mask == 0)
				break;
			file << r.match << ' ' << r.mask;
			for (u8 const c : r.cycles)
				file << ' ' << unsigned(c);
			file << "\n";
		}
	}
	std::string const command = "python3 " + vexo_test::quote(vexo_test::source_file("m68k_table_model.py")) + " "
			+ vexo_test::quote(input) + " " + vexo_test::quote(output);
	vexo_test::command_result const model = vexo_test::run(command);
	ASSERT_TRUE(model.ok()) << command << "\n" << model.output;

	std::ifstream file(output, std::ios::binary);
	std::vector<u8> const bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	ASSERT_EQ(8U * 3 * 65536, bytes.size());
	for (int k = 0; k < 8; k++)
	{
		const u8 *const column = bytes.data() + k * 3 * 65536;
		int differences = 0;
		for (int opcode = 0; opcode < 65536; opcode++)
		{
			u16 const state = u16(column[2 * opcode] | (column[2 * opcode + 1] << 8));
			u8 const cycles = column[2 * 65536 + opcode];
			if ((state != m68000_base_device::m68ki_instruction_state_table[k][opcode]) || (cycles != m68000_base_device::m68ki_cycles[k][opcode]))
			{
				if (++differences <= 5)
					ADD_FAILURE() << "column " << k << " opcode " << std::hex << opcode << ": model " << state << "/" << unsigned(cycles)
							<< ", core " << m68000_base_device::m68ki_instruction_state_table[k][opcode] << "/" << unsigned(m68000_base_device::m68ki_cycles[k][opcode]);
			}
		}
		EXPECT_EQ(0, differences) << "column " << k;
	}

	// the cases the model's comparison must not pass by accident
	EXPECT_EQ(2, m68000_base_device::m68ki_instruction_state_table[3][0xf123]);
	EXPECT_EQ(1, m68000_base_device::m68ki_instruction_state_table[0][0xf123]);
	EXPECT_EQ(1, m68000_base_device::m68ki_instruction_state_table[7][0xf123]);
	EXPECT_EQ(7, m68000_base_device::m68ki_instruction_state_table[5][0x4e71]);
	EXPECT_EQ(8, m68000_base_device::m68ki_instruction_state_table[6][0x4e71]);
	EXPECT_EQ(3, m68000_base_device::m68ki_cycles[6][0x4e71]);
	EXPECT_EQ(illegal, m68000_base_device::m68ki_instruction_state_table[0][0x4afa]);
	EXPECT_EQ(0, m68000_base_device::m68ki_cycles[0][0x4afa]);
}

TEST_F(M68kTables, TheCoresOwnRows)
{
	// the first start in the process builds them
	m68k_machine m;
	// a row's index, found by its match alone among the rows of mask 0xffff
	auto const state_of = [] (u16 match) {
		u16 state = 0;
		while ((core::rows()[state].mask != 0) && ((core::rows()[state].mask != 0xffff) || (core::rows()[state].match != match)))
			state++;
		return state;
	};
	u16 const nop = state_of(0x4e71);
	u16 const stop = state_of(0x4e72);
	struct cell { u16 opcode; int column; u16 state; u8 cycles; };
	const cell cells[] = {
		{ 0x4e71, 0, nop, 4 }, { 0x4e71, 1, nop, 7 }, { 0x4e71, 2, nop, 4 }, { 0x4e71, 3, nop, 2 },
		{ 0x4e72, 1, stop, 13 }, { 0x4e72, 5, stop, 8 },
		{ 0x4afc, 0, core::illegal_state(), 4 }, { 0x4afc, 7, core::illegal_state(), 4 },
		// no row: the ILLEGAL handler at no base cost
		{ 0x4afa, 0, core::illegal_state(), 0 }, { 0x4afa, 4, core::illegal_state(), 0 },
	};
	for (const cell &c : cells)
	{
		EXPECT_EQ(c.state, m68000_base_device::m68ki_instruction_state_table[c.column][c.opcode]) << std::hex << c.opcode << " column " << c.column;
		EXPECT_EQ(c.cycles, m68000_base_device::m68ki_cycles[c.column][c.opcode]) << std::hex << c.opcode << " column " << c.column;
	}
}

TEST_F(M68kTables, ExceptionCosts)
{
	struct cost { u32 vector; u8 c0, c1, c2, c3; };
	const cost costs[] = {
		{ 0, 40, 40, 40, 4 }, { 2, 50, 126, 126, 50 }, { 4, 34, 38, 38, 20 }, { 9, 34, 38, 38, 25 },
		{ 15, 44, 44, 44, 30 }, { 26, 44, 46, 46, 30 }, { 32, 34, 38, 38, 20 }, { 47, 34, 38, 38, 20 }, { 48, 4, 4, 4, 4 },
	};
	const auto &table = m68000_base_device::m68ki_exception_cycle_table;
	for (const cost &c : costs)
	{
		EXPECT_EQ(c.c0, table[0][c.vector]) << c.vector;
		EXPECT_EQ(c.c1, table[1][c.vector]) << c.vector;
		EXPECT_EQ(c.c2, table[2][c.vector]) << c.vector;
		for (int k = 3; k < 8; k++)
			EXPECT_EQ(c.c3, table[k][c.vector]) << c.vector << " column " << k;
	}
}

TEST_F(M68kTables, BuiltOncePerProcessAndShared)
{
	m68k_machine first(m68k_test::of(M68000));
	// a mark a second build would wipe
	u16 const saved = m68000_base_device::m68ki_instruction_state_table[3][0x0000];
	m68000_base_device::m68ki_instruction_state_table[3][0x0000] = 0x1234;
	m68k_machine second(m68k_test::of(M68020));
	EXPECT_EQ(0x1234, m68000_base_device::m68ki_instruction_state_table[3][0x0000]);
	EXPECT_EQ(core::state_table(second.cpu()), m68000_base_device::m68ki_instruction_state_table[3]);
	m68000_base_device::m68ki_instruction_state_table[3][0x0000] = saved;
}

} // anonymous namespace
