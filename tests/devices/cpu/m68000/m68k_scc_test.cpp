// Scc to a data register and the first memory modes on the recording rig:
// the sixteen conditions on every N, Z, V, C against m68k_cond_model.py, the
// true case's extra cycles, one write and no read, and no flag changed.
#include "m68k_rig.h"

#include "test_command.h"
#include "test_source.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using m68k_test::core;
using m68k_test::logged_access;
using m68k_test::m68k_rig;

using m68k_test::ccr;

// For each condition the loop builds a string of sixteen digits, one per flag value 0 to 15 with C
// as bit 0 and Z as bit 2, and compares it with the model's line of the same index. Condition 7,
// true when Z is set, gives 0000111100001111.
TEST(M68kScc, ConditionsOnADataRegisterEqualTheModel)
{
	vexo_test::command_result const model = vexo_test::run(std::string(m68k_test::python_program) + " "
			+ vexo_test::quote(vexo_test::source_file("m68k_cond_model.py")));
	ASSERT_TRUE(model.ok()) << model.output;
	std::vector<std::string> expected;
	std::istringstream lines(model.output);
	for (std::string line; std::getline(lines, line); )
		expected.push_back(line);
	// The lines are indexed by condition below, so a short output has to stop the test here.
	ASSERT_EQ(16U, expected.size());
	// the register row's base and the true case's extra
	struct column { device_type type; int base_st, base, extra; };
	const column columns[] = { { M68000, 6, 4, 2 }, { SCC68070_TEST, 13, 13, 0 }, { M68010, 4, 4, 0 }, { M68020, 4, 4, 0 }, { MCF5206E, 4, 4, 0 } };
	for (const column &col : columns)
	{
		m68k_rig rig(col.type);
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		SCOPED_TRACE(cpu.shortname());
		for (u32 cond = 0; cond < 16; cond++)
		{
			std::string got;
			// Bit 4 is X, so values 16 to 31 repeat the sixteen N, Z, V, C patterns with X set.
			for (u32 flags = 0; flags < 32; flags++)
			{
				SCOPED_TRACE(testing::Message() << "condition " << cond << " ccr " << flags);
				// 0x55 is neither result, so a byte left unwritten fails the check on the low
				// byte; the upper digits show a write wider than a byte.
				r[1] = 0x12345655;
				core::set_sr_noint(cpu, 0x2700 | flags);
				// Scc D1
				int const cycles = rig.exec({ u16(0x50c1 | (cond << 8)) });
				bool const holds = (r[1] & 0xff) == 0xff;
				EXPECT_TRUE(holds || ((r[1] & 0xff) == 0));
				EXPECT_EQ(0x12345600U, r[1] & 0xffffff00);
				EXPECT_EQ(flags, ccr(cpu));
				EXPECT_EQ((cond == 0) ? col.base_st : col.base + (holds ? col.extra : 0), cycles);
				// With X set, only the byte, flags and cycles are checked; the model's lines end
				// at sixteen digits.
				if (flags < 16)
					got += holds ? '1' : '0';
			}
			EXPECT_EQ(expected[cond], got) << "condition " << cond;
		}
	}
}

TEST(M68kScc, SeqCostsOnThe68000)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	core::da_regs(cpu)[1] = 0xabcdef00;
	core::set_sr_noint(cpu, 0x2704);
	EXPECT_EQ(6, rig.exec({ 0x57c1 }));
	EXPECT_EQ(0xabcdefffU, core::da_regs(cpu)[1]);
	core::set_sr_noint(cpu, 0x2700);
	EXPECT_EQ(4, rig.exec({ 0x57c1 }));
	EXPECT_EQ(0xabcdef00U, core::da_regs(cpu)[1]);
}

TEST(M68kScc, MemoryDestinationsWriteOnceWithoutARead)
{
	// reg indexes the joined register file, where 8 to 15 are A0 to A7: 11 is A3, 15 is A7.
	struct mem_case { const char *what; std::vector<u16> words; int reg; u32 a, a_out; offs_t at; int cycles; };
	const mem_case cases[] = {
		{ "ST (A3)", { 0x50d3 }, 11, 0x3000, 0x3000, 0x3000, 12 },
		{ "ST (A3)+ steps 1", { 0x50db }, 11, 0x3000, 0x3001, 0x3000, 12 },
		{ "ST (A7)+ steps 2", { 0x50df }, 15, 0x3000, 0x3002, 0x3000, 12 },
		{ "ST -(A3) steps 1", { 0x50e3 }, 11, 0x3001, 0x3000, 0x3000, 14 },
		{ "ST -(A7) steps 2", { 0x50e7 }, 15, 0x3002, 0x3000, 0x3000, 14 },
		{ "ST (1,A3) at an odd address", { 0x50eb, 0x0001 }, 11, 0x3000, 0x3000, 0x3001, 16 },
		{ "ST ($3001).W", { 0x50f8, 0x3001 }, 11, 0, 0, 0x3001, 16 },
	};
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	for (const mem_case &c : cases)
		for (u16 const cond : { 0, 1 })
		{
			SCOPED_TRACE(std::string(c.what) + (cond ? " as SF" : ""));
			// The rig is shared by all cases and the A7 rows overwrite the stack pointer, so it is
			// saved here and put back at the end.
			u32 const ssp = r[15];
			r[c.reg] = c.a;
			rig.poke8(c.at, 0x55);
			core::set_sr_noint(cpu, 0x271f);
			std::vector<u16> words = c.words;
			// Condition 1 turns ST into SF, 0x50d3 into 0x51d3, and must cost the same cycles in
			// memory.
			words[0] |= u16(cond << 8);
			EXPECT_EQ(c.cycles, rig.exec(words));
			EXPECT_EQ(c.a_out, r[c.reg]);
			std::vector<logged_access> const data = rig.data_log();
			// A read before the write would make this two entries.
			ASSERT_EQ(1U, data.size());
			EXPECT_EQ('w', data[0].dir);
			EXPECT_EQ(c.at, data[0].address);
			EXPECT_EQ(1, data[0].size);
			EXPECT_EQ(cond ? 0x00 : 0xff, rig.peek8(c.at));
			EXPECT_EQ(0x1fU, ccr(cpu));
			r[15] = ssp;
		}
}

} // anonymous namespace
