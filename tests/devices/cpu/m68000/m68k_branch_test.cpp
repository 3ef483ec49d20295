// Bcc.W, the long branches, DBF and Scc to memory: targets, costs per column,
// the trace mark on a change of flow, and Scc's one byte write.
#include "m68k_rig.h"

#include <gtest/gtest.h>

namespace {

using m68k_test::core;
using m68k_test::m68k_rig;

TEST(M68kBranch, WordBranchesAndDbfCosts)
{
	struct step { device_type type; std::vector<u16> words; u32 sr; u32 d0; u32 pc; int cycles; u32 d0_after; };
	const step steps[] = {
		// BEQ.W +0x20 taken and not taken
		{ M68000, { 0x6700, 0x0020 }, 0x2704, 0, 0x1022, 10, 0 },
		{ M68000, { 0x6700, 0x0020 }, 0x2700, 0, 0x1004, 12, 0 },
		{ M68010, { 0x6700, 0x0020 }, 0x2700, 0, 0x1004, 10, 0 },
		// a taken displacement of 0 continues at the displacement word
		{ M68000, { 0x6600, 0x0000 }, 0x2700, 0, 0x1002, 10, 0 },
		{ M68000, { 0x6d00, 0xfffe }, 0x2708, 0, 0x1000, 10, 0 },
		// DBF D0 loops at 1 and runs out at 0, the high word kept, the flags unread
		{ M68000, { 0x51c8, 0xfffe }, 0x2704, 0x12340001, 0x1000, 10, 0x12340000 },
		{ M68000, { 0x51c8, 0xfffe }, 0x2704, 0x12340000, 0x1004, 14, 0x1234ffff },
		{ M68010, { 0x51c8, 0xfffe }, 0x2700, 0x00000000, 0x1004, 16, 0x0000ffff },
		{ M68020, { 0x51c8, 0xfffe }, 0x2700, 0x00000005, 0x1000, 6, 0x00000004 },
		// the long forms on the 68020: BNE.L displacement 0 lands on its first extension word
		{ M68020, { 0x66ff, 0x0000, 0x0000 }, 0x2700, 0, 0x1002, 6, 0 },
		{ M68020, { 0x67ff, 0x0000, 0x0100 }, 0x2700, 0, 0x1006, 6, 0 },
		{ M68020, { 0x60ff, 0xffff, 0xfffe }, 0x2700, 0, 0x1000, 10, 0 },
	};
	for (const step &s : steps)
	{
		m68k_rig rig(s.type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(testing::Message() << cpu.shortname() << ' ' << std::hex << s.words[0] << " sr " << s.sr);
		core::set_sr_noint(cpu, s.sr);
		core::da_regs(cpu)[0] = s.d0;
		EXPECT_EQ(s.cycles, rig.exec(s.words));
		EXPECT_EQ(s.pc, core::pc(cpu));
		EXPECT_EQ(s.d0_after, core::da_regs(cpu)[0]);
		EXPECT_EQ(s.sr, core::get_sr(cpu) & 0xffff) << "no flag changes";
	}
}

TEST(M68kBranch, BsrLongPushesTheNextInstruction)
{
	m68k_rig rig(M68020);
	m68000_base_device &cpu = rig.cpu();
	EXPECT_EQ(7, rig.exec({ 0x61ff, 0x0000, 0x0100 }));
	EXPECT_EQ(0x1102U, core::pc(cpu));
	EXPECT_EQ(m68k_rig::SSP - 4, core::da_regs(cpu)[15]);
	EXPECT_EQ(0x1006U, rig.peek32(m68k_rig::SSP - 4));
}

// T0 marks a change of flow only on a taken path
TEST(M68kBranch, TraceOnChangeOfFlowOnlyWhenTaken)
{
	struct path { std::vector<u16> words; u32 sr; u32 d0; bool traced; };
	const path paths[] = {
		{ { 0x6700, 0x0010 }, 0x6704, 0, true }, { { 0x6700, 0x0010 }, 0x6700, 0, false },
		{ { 0x51c8, 0x0010 }, 0x6700, 1, true }, { { 0x51c8, 0x0010 }, 0x6700, 0, false },
		{ { 0x61ff, 0x0000, 0x0010 }, 0x6700, 0, true }, { { 0x6fff, 0x0000, 0x0010 }, 0x6700, 0, false },
	};
	for (const path &p : paths)
	{
		m68k_rig rig(M68020);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(testing::Message() << std::hex << p.words[0] << " d0 " << p.d0);
		core::set_sr_noint(cpu, p.sr);
		core::da_regs(cpu)[0] = p.d0;
		rig.exec(p.words);
		// the trace exception follows at once on the traced paths
		bool const traced = core::pc(cpu) == rig.sled() + 0x900;
		EXPECT_EQ(p.traced, traced);
	}
}

TEST(M68kBranch, SccWritesOneByteAndReadsNone)
{
	struct store { device_type type; std::vector<u16> words; u32 sr; u32 address; u8 value; int cycles; };
	const store stores[] = {
		{ M68000, { 0x50f9, 0x0000, 0x3001 }, 0x2700, 0x3001, 0xff, 20 },
		{ M68000, { 0x51f9, 0x0000, 0x3001 }, 0x2700, 0x3001, 0x00, 20 },
		{ M68000, { 0x57f9, 0x0000, 0x3000 }, 0x2700, 0x3000, 0x00, 20 },
		{ M68000, { 0x57f9, 0x0000, 0x3000 }, 0x2704, 0x3000, 0xff, 20 },
		// SGT (8,A0,D1.W) with A0 0x3000 and D1 2
		{ M68000, { 0x5ef0, 0x1008 }, 0x2700, 0x300a, 0xff, 18 },
		{ M68020, { 0x5ff0, 0x1008 }, 0x2702, 0x300a, 0xff, 13 },
	};
	for (const store &s : stores)
	{
		m68k_rig rig(s.type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(testing::Message() << std::hex << s.words[0] << " sr " << s.sr);
		core::set_sr_noint(cpu, s.sr);
		core::da_regs(cpu)[8] = 0x3000;
		core::da_regs(cpu)[1] = 2;
		rig.poke8(s.address, 0x5a);
		EXPECT_EQ(s.cycles, rig.exec(s.words));
		EXPECT_EQ(s.value, rig.peek8(s.address));
		int writes = 0;
		for (const m68k_test::logged_access &a : rig.log)
		{
			EXPECT_FALSE((a.dir == 'r') && ((a.fc & 3) == 1)) << testing::PrintToString(a);
			if (a.dir == 'w')
			{
				writes++;
				EXPECT_EQ(s.address, a.address);
				EXPECT_EQ(1, a.size);
				EXPECT_EQ(5U, a.fc);
			}
		}
		EXPECT_EQ(1, writes);
	}
}

} // anonymous namespace
