// Two programs over this half's handlers, run on the harness to their STOP:
// a 68000 one adding and subtracting packed-decimal strings and dividing a
// table with a vector-5 handler counting the divisions by zero, and a 68020
// one over MULL and DIVL in both widths and CHK2 with a vector-6 handler.
// Their memory and stored condition codes equal m68k_alu_reference.py's.
#include "m68k_rig.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using m68k_test::core;

void expect_model_memory(m68k_test::m68k_machine &machine, const std::string &name, int at_least)
{
	std::string const path = std::string(m68k_test::program_directory) + "/" + name + "_expected.txt";
	std::ifstream file(path);
	ASSERT_TRUE(file) << path;
	std::string kind;
	int checked = 0;
	while (file >> kind)
	{
		u32 address, size = 2, value;
		if (kind == "mem")
			file >> std::hex >> address >> size >> value >> std::dec;
		else
			file >> std::hex >> address >> value >> std::dec;
		u32 const got = (kind == "ccr") ? (machine.peek16(address) & 0x1f)
				: (size == 1) ? machine.peek8(address) : (size == 2) ? machine.peek16(address) : machine.peek32(address);
		EXPECT_EQ(value, got) << kind << " at " << std::hex << address;
		checked++;
	}
	EXPECT_GT(checked, at_least);
}

TEST(M68kPrograms, DecimalStringsAndDivisionTable)
{
	m68k_test::m68k_machine machine;
	m68k_test::load_program(machine, "bcd_divide");
	m68000_base_device &cpu = machine.cpu();
	core::run(cpu, 100000);
	ASSERT_EQ(1U, core::stop_state(cpu));
	expect_model_memory(machine, "bcd_divide", 70);
}

TEST(M68kPrograms, LongMultiplyDivideAndBounds)
{
	m68k_test::m68k_machine machine(m68k_test::of(M68020));
	m68k_test::load_program(machine, "long_ops_020");
	m68000_base_device &cpu = machine.cpu();
	core::run(cpu, 100000);
	ASSERT_EQ(1U, core::stop_state(cpu));
	expect_model_memory(machine, "long_ops_020", 70);
}

} // anonymous namespace
