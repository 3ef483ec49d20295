// The execution core: programs the cross assembler built, run from the
// boot ROM with their results in RAM, and short sequences placed in RAM.
#include "psxcpu_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

using psx_test::machine_setup;
using psx_test::psx_machine;

namespace {

constexpr u32 CODE = 0x1000;      // where the short sequences go in RAM

// the words at CODE, run from their kernel-segment address
void place(psx_machine &m, std::initializer_list<u32> words)
{
	u32 offset = CODE;
	for (u32 word : words)
	{
		m.set_ram_word(offset, word);
		offset += 4;
	}
	m.cpu().set_pc(0x80000000 | CODE);
}

// The program goes into the boot ROM, where execution starts at reset. Tests that use this check
// separately that the program's bytes are not empty.
psx_machine rom_machine(const char *program)
{
	machine_setup setup;
	setup.rom = psx_test::program_bytes(program);
	return psx_machine(setup);
}

} // anonymous namespace

TEST(PsxCore, CyclesAreFourClocksAndAnEmptyCounterStillRunsOne)
{
	psx_machine m;
	// A part of a cycle is rounded up: 5 clocks are one cycle of 4 and a remainder, so 2 cycles.
	// Zero clocks stay zero.
	EXPECT_EQ(2U, m.cpu().clocks_to_cycles(5));
	EXPECT_EQ(1U, m.cpu().clocks_to_cycles(1));
	EXPECT_EQ(0U, m.cpu().clocks_to_cycles(0));
	EXPECT_EQ(8U, m.cpu().cycles_to_clocks(2));

	// With nothing left in the budget the core still executes one instruction and goes further
	// below zero: 0 returns -1 and -3 returns -4.
	for (int counter : { 0, -3 })
	{
		place(m, { 0x24020007 });                 // addiu v0,zero,7
		// The machine is shared by both rounds, so the 7 from the first would otherwise hide an
		// instruction that did not run in the second.
		m.cpu().set_gpr(2, 0);
		EXPECT_EQ(counter - 1, m.cpu().run(counter));
		EXPECT_EQ(7U, m.cpu().gpr(2));
		EXPECT_EQ(0x80000000U | (CODE + 4), m.cpu().pc_now());
	}
}

TEST(PsxCore, ProgramResultsInRam)
{
	psx_machine m = rom_machine("core");
	ASSERT_NE(0U, psx_test::program_bytes("core").size()) << "the program core was not built";
	m.cpu().run(2000);

	// Both operands are widened before multiplying, so the high half that mfhi must give is kept.
	u64 const product = u64(0x12345678) * u64(0x9abcdef0);
	struct result { const char *what; u32 value; };
	// The order of the rows is the layout in RAM: the program stores one word per row from 0x100
	// on, so the third row is at 0x108. A row added or moved here needs the same change in the
	// program. The last row is a marker that shows the program got to its end within its budget.
	const result expected[] = {
		{ "delay slot sees the old value", 7 },
		{ "the next instruction sees the load", 0x11223344 },
		{ "two loads: the second", 0x55667788 },
		{ "the slot's own write wins", 5 },
		{ "lwl then lwr merge", 0x77881122 },
		{ "a jump in a taken branch's slot", 1 },
		{ "jal links past its slot", 0 },
		{ "bltzal links when not taken", 0 },
		{ "rt 2 does not link", 0x55 },
		{ "div 0x80000000 by -1: lo", 0x80000000 },
		{ "div 0x80000000 by -1: hi", 0 },
		{ "div -5 by 0: lo", 1 },
		{ "div -5 by 0: hi", u32(-5) },
		{ "div 7 by 0: lo", 0xffffffff },
		{ "div 7 by 0: hi", 7 },
		{ "divu 7 by 0: lo", 0xffffffff },
		{ "divu 7 by 0: hi", 7 },
		{ "div -7 by 2: lo", u32(-3) },
		{ "div -7 by 2: hi", u32(-1) },
		{ "multu then mfhi", u32(product >> 32) },
		{ "multu then mflo", u32(product) },
		{ "mult, mthi, mflo: the first operand", 0x12345678 },
		{ "register 0", 0 },
		{ "blez and bgtz on rs alone", 1 },
		{ "sra", 0xf8000000 },
		{ "srl", 0x08000000 },
		{ "sllv by the low five bits", 0 },
		{ "slti signed", 1 },
		{ "sltiu against the extended immediate", 1 },
		{ "sltu", 0 },
		{ "jalr rd = rs", 0 },
		{ "the end", 0x600dd0e5 },
	};
	u32 offset = 0x100;
	for (const result &r : expected)
	{
		EXPECT_EQ(r.value, m.ram_word(offset)) << r.what;
		offset += 4;
	}
}

TEST(PsxCore, ChecksumLoopMatchesTheSameSumInCpp)
{
	psx_machine m = rom_machine("checksum");
	ASSERT_NE(0U, psx_test::program_bytes("checksum").size()) << "the program checksum was not built";
	m.cpu().run(300000);

	// The sum is worked out again here as the reference, so generator, rotation and write-back
	// must stay in step with the assembled program.
	u32 buffer[256];
	u32 state = 0x12345678;
	for (u32 &word : buffer)
	{
		state = state * 1664525 + 1013904223;
		word = state;
	}
	u32 sum = 0;
	for (int pass = 0; pass < 64; pass++)
	{
		// The count falls while the index rises, so the first word adds 256 and the last adds 1.
		for (u32 n = 256, i = 0; n > 0; n--, i++)
		{
			u32 const rotated = (sum << 5) | (sum >> 27);
			sum = ((rotated ^ buffer[i]) + n) + ((buffer[i] >> 8) & 0xff);
			// The low half of the running sum replaces the word's upper half, so later passes read
			// changed data. The sum has to be updated first, since it uses the word's old value.
			buffer[i] = (buffer[i] & 0xffff) | (sum << 16);
		}
	}
	EXPECT_EQ(sum, m.ram_word(0));
	// The last word of the buffer shows that the stores of the final pass arrived as well as the
	// sum.
	EXPECT_EQ(buffer[255], m.ram_word(0x1000 + 255 * 4));
}

TEST(PsxCore, FaultsAndUnknownInstructions)
{
	struct fault_case
	{
		const char *what;
		bool user;
		std::vector<u32> words;
		u32 r8;               // the base register
		// 4 is an address error on a load, 5 on a store, 10 a reserved instruction and 12 an
		// arithmetic overflow.
		u32 code;             // the exception code, or ~0 for none
		u32 bada;
		// Unknown primary opcodes are logged; the unknown SPECIAL function raises the same
		// exception without a log line.
		bool logs;
	};
	const fault_case cases[] = {
		{ "primary opcode 0x3f", false, { 0xfc000000 }, 0, 10, 0, true },
		{ "primary opcode 0x14", false, { 0x50000000 }, 0, 10, 0, true },
		{ "SPECIAL function 0x01", false, { 0x00000001 }, 0, 10, 0, false },
		{ "add overflow", false, { 0x01094020 }, 0x7fffffff, 12, 0, false },             // add t0,t0,t1
		{ "sub overflow", false, { 0x01094022 }, 0x80000000, 12, 0, false },             // sub t0,t0,t1
		{ "addi overflow", false, { 0x21080001 }, 0x7fffffff, 12, 0, false },            // addi t0,t0,1
		{ "lb of kernel space in user mode", true, { 0x81020000 }, 0x80000000, 4, 0x80000000, false },
		{ "lh of an odd address", false, { 0x85020000 }, 0x00001001, 4, 0x00001001, false },
		{ "lw of an unaligned address", false, { 0x8d020000 }, 0x00001002, 4, 0x00001002, false },
		{ "sw of an unaligned address", false, { 0xad020000 }, 0x00001002, 5, 0x00001002, false },
		{ "lwl never faults on alignment", false, { 0x89020000 }, 0x00001003, ~0U, 0, false },
		{ "lwr never faults on alignment", false, { 0x99020000 }, 0x00001003, ~0U, 0, false },
	};
	for (const fault_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		psx_machine m;
		m.mini().enable_logging();
		auto &cpu = m.cpu();
		u32 offset = CODE;
		for (u32 word : c.words)
		{
			m.set_ram_word(offset, word);
			offset += 4;
		}
		// user code runs from the user segment
		u32 const pc = (c.user ? 0 : 0x80000000) | CODE;
		cpu.set_pc(pc);
		cpu.set_gpr(8, c.r8);
		// The second operand of add and sub: 0x7fffffff + 1 and 0x80000000 - 1 both leave the
		// signed range.
		cpu.set_gpr(9, 1);
		// Bit 22 selects the boot exception vectors, hence the 0xbfc00180 expected below; bit 1
		// puts the core in user mode, where addresses from 0x80000000 up are refused.
		cpu.set_cp0(psxcpu_device::CP0_SR, c.user ? 0x00400002 : 0x00400000);
		// Cleared so that faults without an address can be seen to leave it alone.
		cpu.set_cp0(psxcpu_device::CP0_BADA, 0);
		cpu.run(1);
		if (c.code == ~0U)
		{
			EXPECT_EQ(pc + 4, cpu.pc_now());
			continue;
		}
		EXPECT_EQ(0xbfc00180U, cpu.pc_now());
		EXPECT_EQ(c.code, (cpu.cp0(psxcpu_device::CP0_CAUSE) >> 2) & 0x1f);
		// The instruction is not in a delay slot, so the saved address is its own and not that of
		// a branch before it.
		EXPECT_EQ(pc, cpu.cp0(psxcpu_device::CP0_EPC));
		EXPECT_EQ(c.bada, cpu.cp0(psxcpu_device::CP0_BADA));
		EXPECT_EQ(c.r8, cpu.gpr(8)) << "the destination is not written";
		bool logged = false;
		for (const std::string &line : m.mini().log())
			logged = logged || (line.find("unknown opcode") != std::string::npos);
		EXPECT_EQ(c.logs, logged);
		if (c.logs)
		{
			char text[64];
			std::snprintf(text, sizeof(text), "%08x: unknown opcode %08x\n", pc, c.words[0]);
			ASSERT_FALSE(m.mini().log().empty());
			EXPECT_NE(std::string::npos, m.mini().log().back().find(text));
		}
	}
}
