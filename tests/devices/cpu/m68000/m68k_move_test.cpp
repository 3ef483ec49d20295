// MOVE, MOVEA, MOVEQ and the CCR and SR moves on the recording rig: the
// write-back widths and flags, the order of source and destination, the
// address errors of each side, the rows' costs by model and the rows a
// model lacks.
#include "m68k_rig.h"

#include <gtest/gtest.h>

namespace {

using m68k_test::core;
using m68k_test::logged_access;
using m68k_test::m68k_rig;

// the flags as the status register shows them (X N Z V C)
using m68k_test::ccr;

TEST(M68kMove, RegisterResultsAndFlags)
{
	struct move_case
	{
		const char *what;
		std::vector<u16> words;
		u32 d0, d1;
		u32 ccr_before;
		int reg;          // the register written
		u32 result;
		u32 ccr_after;
	};
	const move_case cases[] = {
		{ "MOVE.B D1,D0", { 0x1001 }, 0x12345678, 0x000000ff, 0x10, 0, 0x123456ff, 0x18 },
		{ "MOVE.W #0,D0", { 0x303c, 0x0000 }, 0x12345678, 0, 0x0b, 0, 0x12340000, 0x04 },
		{ "MOVE.L D1,D0", { 0x2001 }, 0, 0x80000000, 0x13, 0, 0x80000000, 0x18 },
		{ "MOVEA.W D0,A0", { 0x3040 }, 0x00008000, 0, 0x0f, 8, 0xffff8000, 0x0f },
		{ "MOVEA.L D0,A0", { 0x2040 }, 0x00008000, 0, 0x00, 8, 0x00008000, 0x00 },
		{ "MOVEQ #-1,D0", { 0x70ff }, 0, 0, 0x13, 0, 0xffffffff, 0x18 },
		{ "MOVEQ #0,D0", { 0x7000 }, 0x12345678, 0, 0x0b, 0, 0, 0x04 },
		{ "MOVEQ #$7f,D3", { 0x767f }, 0, 0, 0x00, 3, 0x7f, 0x00 },
		{ "MOVE #$ffff,CCR", { 0x44fc, 0xffff }, 0, 0, 0x00, 0, 0, 0x1f },
		{ "MOVE D1,CCR", { 0x44c1 }, 0, 0xffe5, 0x1f, 0, 0, 0x05 },
		{ "MOVE SR,D0", { 0x40c0 }, 0xabcd0000, 0, 0x15, 0, 0xabcd2715, 0x15 },
	};
	for (const move_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		m68k_rig rig;
		m68000_base_device &cpu = rig.cpu();
		core::da_regs(cpu)[0] = c.d0;
		core::da_regs(cpu)[1] = c.d1;
		core::set_sr_noint(cpu, 0x2700 | c.ccr_before);
		rig.exec(c.words);
		EXPECT_EQ(c.result, core::da_regs(cpu)[c.reg]);
		EXPECT_EQ(c.ccr_after, ccr(cpu));
		// the system byte never changes
		EXPECT_EQ(0x2700U, core::get_sr(cpu) & 0xff00);
		EXPECT_EQ(m68k_rig::CODE + 2 * c.words.size(), core::pc(cpu));
	}
}

TEST(M68kMove, SourceCompleteBeforeTheDestination)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	// MOVE.B -(A0),-(A0): read at A0-1, write at A0-2
	core::da_regs(cpu)[8] = 0x3000;
	rig.poke8(0x2fff, 0x5a);
	rig.exec({ 0x1120 });
	EXPECT_EQ(0x2ffeU, core::da_regs(cpu)[8]);
	EXPECT_EQ(0x5a, rig.peek8(0x2ffe));
	std::vector<logged_access> data;
	for (const logged_access &a : rig.log)
		if (a.fc == 5)
			data.push_back(a);
	ASSERT_EQ(2U, data.size());
	EXPECT_EQ((logged_access{ 'r', 0x2fff, 1, 5, 0x5a }), data[0]);
	EXPECT_EQ('w', data[1].dir);
	EXPECT_EQ(0x2ffeU, data[1].address);

	// MOVE.L -(A0),-(A0): read at A0-4, write at A0-8
	core::da_regs(cpu)[8] = 0x3000;
	rig.poke32(0x2ffc, 0xcafef00d);
	rig.exec({ 0x2120 });
	EXPECT_EQ(0x2ff8U, core::da_regs(cpu)[8]);
	EXPECT_EQ(0xcafef00dU, rig.peek32(0x2ff8));
	EXPECT_EQ(0xcafef00dU, rig.peek32(0x2ffc));

	// MOVE.B (A7)+,-(A7): the same byte, A7 where it was
	core::da_regs(cpu)[15] = 0x4000;
	rig.poke8(0x4000, 0x77);
	rig.exec({ 0x1f1f });
	EXPECT_EQ(0x4000U, core::da_regs(cpu)[15]);
	EXPECT_EQ(0x77, rig.peek8(0x4000));

	// MOVE.B D0,-(A7) steps A7 by 2
	rig.exec({ 0x1f00 });
	EXPECT_EQ(0x3ffeU, core::da_regs(cpu)[15]);
}

TEST(M68kMove, OddDestinationByModel)
{
	for (device_type type : { std::cref(M68000), std::cref(M68010), std::cref(M68020) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		bool const checks = (type != M68020);
		// MOVE.W (A1)+,(A0) with A0 odd: the source's step stays, the flags do not move
		core::da_regs(cpu)[8] = 0x3001;
		core::da_regs(cpu)[9] = 0x2000;
		rig.poke16(0x2000, 0x8000);
		core::set_sr_noint(cpu, 0x2704);
		rig.exec({ 0x3099 });
		EXPECT_EQ(0x2002U, core::da_regs(cpu)[9]);
		if (checks)
		{
			EXPECT_EQ(0x3001U, core::aerr_address(cpu));
			EXPECT_EQ(0U, core::aerr_write_mode(cpu));
			EXPECT_EQ(5U, core::aerr_fc(cpu));
			// the frame's SR holds the flags from before the MOVE
			EXPECT_EQ(0x04U, ccr(cpu));
		}
		else
		{
			EXPECT_EQ(0x8000, rig.peek16(0x3001));
			EXPECT_EQ(0x08U, ccr(cpu));
		}
	}
}

TEST(M68kMove, OddPostIncrementSourceFaultsAfterTheStep)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	core::da_regs(cpu)[8] = 0x3001;
	core::da_regs(cpu)[0] = 0x11111111;
	rig.exec({ 0x2018 });
	EXPECT_EQ(0x3005U, core::da_regs(cpu)[8]);
	EXPECT_EQ(0x3001U, core::aerr_address(cpu));
	EXPECT_EQ(0x10U, core::aerr_write_mode(cpu));
	EXPECT_EQ(0x11111111U, core::da_regs(cpu)[0]);
	// no data access reached the bus
	for (const logged_access &a : rig.log)
		EXPECT_FALSE((a.address == 0x3001) || (a.address == 0x3000)) << a.dir << std::hex << a.address;
}

TEST(M68kMove, MoveFromSrUnprivilegedOnTheOldModels)
{
	for (device_type type : { std::cref(M68000), std::cref(SCC68070_TEST) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		core::set_sr_noint(cpu, 0x0013);
		core::da_regs(cpu)[15] = 0x6000;
		core::da_regs(cpu)[0] = 0xffff0000;
		rig.exec({ 0x40c0 });
		EXPECT_EQ(0xffff0013U, core::da_regs(cpu)[0]);
		EXPECT_EQ(0U, core::flag_s(cpu));
		// MOVE SR,-(A0): a word write, no read of the destination
		core::da_regs(cpu)[8] = 0x3000;
		rig.exec({ 0x40e0 });
		EXPECT_EQ(0x2ffeU, core::da_regs(cpu)[8]);
		EXPECT_EQ(0x0013, rig.peek16(0x2ffe));
		for (const logged_access &a : rig.log)
			EXPECT_FALSE((a.dir == 'r') && (a.fc == 1)) << std::hex << a.address;
	}
}

TEST(M68kMove, RowsAModelLacksRunAsIllegal)
{
	struct absent { device_type type; u16 opcode; int cycles; };
	// MOVE from CCR before the 68010 (from the 68010 on MOVE from SR is privileged instead)
	const absent cases[] = { { M68000, 0x42c0, 34 }, { M68000, 0x42d0, 34 }, { M68000, 0x42f9, 34 } };
	for (const absent &c : cases)
	{
		m68k_rig rig(c.type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		EXPECT_EQ(c.cycles, rig.exec({ c.opcode }));
		EXPECT_EQ(0x400400U, core::pc(cpu));
	}
	// and MOVE from CCR where it exists: the low word only
	m68k_rig rig(M68010);
	m68000_base_device &cpu = rig.cpu();
	core::da_regs(cpu)[2] = 0xffffffff;
	core::set_sr_noint(cpu, 0x2715);
	EXPECT_EQ(4, rig.exec({ 0x42c2 }));
	EXPECT_EQ(0xffff0015U, core::da_regs(cpu)[2]);
}

TEST(M68kMove, CostsByModel)
{
	struct cost { const char *what; std::vector<u16> words; int c68000, c70, c68010, c68020; };
	const cost costs[] = {
		{ "MOVE.B D1,D0", { 0x1001 }, 4, 7, 4, 2 },
		{ "MOVE.L (A1),(A0)", { 0x2091 }, 20, 23, 20, 8 },
		{ "MOVE.W #1,(d16,A0)", { 0x317c, 0x0001, 0x0010 }, 16, 22, 16, 7 },
		{ "MOVE to CCR #imm", { 0x44fc, 0x0000 }, 16, 14, 16, 6 },
		{ "MOVEQ", { 0x7001 }, 4, 7, 4, 2 },
	};
	const std::pair<device_type, int> models[] = { { M68000, 0 }, { SCC68070_TEST, 1 }, { M68010, 2 }, { M68020, 3 } };
	for (const cost &c : costs)
	{
		for (const auto &[type, column] : models)
		{
			m68k_rig rig(type);
			m68000_base_device &cpu = rig.cpu();
			SCOPED_TRACE(std::string(c.what) + " on " + cpu.shortname());
			core::da_regs(cpu)[8] = 0x3000;
			core::da_regs(cpu)[9] = 0x3100;
			int const expected[] = { c.c68000, c.c70, c.c68010, c.c68020 };
			EXPECT_EQ(expected[column], rig.exec(c.words));
		}
	}
}

} // anonymous namespace
