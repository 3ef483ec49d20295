// BTST, BCHG, BCLR and BSET on a memory byte on the recording rig: the bit
// number modulo 8, Z from the bit before any change with N, V, C and X kept,
// the write-back made every time, and the PC-relative reads of BTST.
#include "m68k_rig.h"

#include <gtest/gtest.h>

namespace {
namespace m68k_bit_checks {

using m68k_test::core;
using m68k_test::logged_access;
using m68k_test::m68k_rig;

using m68k_test::ccr;

// the data accesses of the last instruction, the fetches left out
std::vector<logged_access> data_accesses(const m68k_rig &rig)
{
	std::vector<logged_access> out;
	for (const logged_access &a : rig.log)
		if ((a.fc & 3) == 1)
			out.push_back(a);
	return out;
}

TEST(M68kBit, OperationsOnAByte)
{
	struct bit_case
	{
		const char *what;
		std::vector<u16> words;
		u32 d0, d1;
		u8 before, after;
		bool z;
		offs_t at;
	};
	// A0 = $3000; the byte at `at`
	const bit_case cases[] = {
		{ "BTST D1,(4,A0), D1 = 10: bit 2", { 0x0328, 0x0004 }, 0, 10, 0x04, 0x04, false, 0x3004 },
		{ "BTST D1,(4,A0), D1 = 10, bit 2 clear", { 0x0328, 0x0004 }, 0, 10, 0xfb, 0xfb, true, 0x3004 },
		{ "BSET #7,($3010).L on $80", { 0x08f9, 0x0007, 0x0000, 0x3010 }, 0, 0, 0x80, 0x80, false, 0x3010 },
		{ "BCLR #0,($3010).L on $01", { 0x08b9, 0x0000, 0x0000, 0x3010 }, 0, 0, 0x01, 0x00, false, 0x3010 },
		{ "BCLR #0,($3010).L on $00", { 0x08b9, 0x0000, 0x0000, 0x3010 }, 0, 0, 0x00, 0x00, true, 0x3010 },
		{ "BCHG D0,(0,A0,D1.W), D0 = 3", { 0x0170, 0x1000 }, 3, 0, 0xf7, 0xff, true, 0x3000 },
		{ "BCHG #$0109,($3010).L: bit 1", { 0x0879, 0x0109, 0x0000, 0x3010 }, 0, 0, 0x02, 0x00, false, 0x3010 },
		{ "BSET D0,(1,A0,D1.W) at an odd address", { 0x01f0, 0x1001 }, 0x21, 0, 0x00, 0x02, true, 0x3001 },
		{ "BSET D0,($3010).L, D0 = $ffffffff: bit 7", { 0x01f9, 0x0000, 0x3010 }, 0xffffffff, 0, 0x7f, 0xff, true, 0x3010 },
	};
	for (device_type type : { std::cref(M68000), std::cref(M68020) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		for (const bit_case &c : cases)
			for (u32 flags : { 0x00U, 0x1bU })
			{
				SCOPED_TRACE(std::string(cpu.shortname()) + " " + c.what);
				r[0] = c.d0;
				r[1] = c.d1;
				r[8] = 0x3000;
				rig.poke8(c.at, c.before);
				core::set_sr_noint(cpu, 0x2700 | flags | (c.z ? 0 : 4));
				rig.exec(c.words);
				EXPECT_EQ(c.after, rig.peek8(c.at));
				EXPECT_EQ(m68k_rig::CODE + 2 * c.words.size(), core::pc(cpu));
				// Z from the old bit, the rest kept
				EXPECT_EQ(flags | (c.z ? 4 : 0), ccr(cpu));
				// one byte read, and a byte write of every changing operation
				std::vector<logged_access> expected = { { 'r', c.at, 1, 5, c.before } };
				if ((c.words[0] & 0xc0) != 0)
					expected.push_back({ 'w', c.at, 1, 5, c.after, 0x2700 | flags | (c.z ? 4 : 0) });
				EXPECT_EQ(expected, data_accesses(rig));
			}
	}
}

TEST(M68kBit, ProgramRelativeTest)
{
	// BTST #0,(d16,PC) at an odd address: the aligned word below, through the
	// program path, its low byte; no data access and no address error
	for (device_type type : { std::cref(M68000), std::cref(SCC68070_TEST), std::cref(M68010), std::cref(M68020), std::cref(MCF5206E) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		// the displacement word at CODE + 4: the address CODE + 4 + $21
		rig.poke16(m68k_rig::CODE + 0x24, 0x01fe);
		core::set_sr_noint(cpu, 0x2704);
		rig.exec({ 0x083a, 0x0000, 0x0021 });
		EXPECT_EQ(m68k_rig::CODE + 6, core::pc(cpu));
		EXPECT_EQ(0x04U, ccr(cpu));
		rig.poke16(m68k_rig::CODE + 0x24, 0xfe01);
		rig.exec({ 0x083a, 0x0000, 0x0021 });
		EXPECT_EQ(0x00U, ccr(cpu));
		EXPECT_TRUE(data_accesses(rig).empty());
		// BTST D1,(d8,PC,D2.W): the byte at the index word's address plus D2
		core::da_regs(cpu)[1] = 0x0e;
		core::da_regs(cpu)[2] = 0x20;
		rig.poke8(m68k_rig::CODE + 2 + 0x20 + 0x02, 0x40);
		rig.exec({ 0x033b, 0x2002 });
		EXPECT_EQ(0x00U, ccr(cpu));
	}
}

TEST(M68kBit, CostsByColumn)
{
	struct cost { device_type type; int dynamic_bclr, static_bclr, dynamic_btst; };
	// BCLR D0,($3010).L, BCLR #1,($3010).L, BTST D0,($3010).L
	const cost costs[] = { { M68000, 20, 24, 16 }, { SCC68070_TEST, 26, 33, 19 }, { M68010, 22, 24, 16 },
		{ M68020, 8, 8, 8 }, { FSCPU32, 8, 8, 8 }, { MCF5206E, 4, 4, 4 } };
	for (const cost &c : costs)
	{
		m68k_rig rig(c.type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		core::set_sr_noint(cpu, 0x2700);
		EXPECT_EQ(c.dynamic_bclr, rig.exec({ 0x01b9, 0x0000, 0x3010 }));
		EXPECT_EQ(c.static_bclr, rig.exec({ 0x08b9, 0x0001, 0x0000, 0x3010 }));
		EXPECT_EQ(c.dynamic_btst, rig.exec({ 0x0139, 0x0000, 0x3010 }));
	}
}

} // namespace m68k_bit_checks
} // anonymous namespace
