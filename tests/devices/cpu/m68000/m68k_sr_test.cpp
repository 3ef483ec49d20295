// The status-register instructions: MOVE to and from SR and CCR, ANDI, ORI
// and EORI to SR and MOVE USP, with the SR masks, the stack switch, the
// interrupt check after the write, T0 and the privilege rule.
#include "m68k_rig.h"

#include <gtest/gtest.h>

namespace {

using m68k_test::core;
using m68k_test::m68k_rig;

constexpr u32 VECTOR_PRIVILEGE = 8;
constexpr u32 VECTOR_TRACE = 9;
constexpr u32 VECTOR_LEVEL_5 = 29;

TEST(M68kSr, MoveToSrTakesAPendingInterruptOnceTheMaskDrops)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	core::int_level(cpu) = 0x500;
	// MOVE #0x2700,SR: level 5 waits
	EXPECT_EQ(16, rig.exec({ 0x46fc, 0x2700 }));
	EXPECT_EQ(m68k_rig::CODE + 4, core::pc(cpu));
	EXPECT_EQ(0x2700U, core::get_sr(cpu));
	// MOVE #0x2000,SR: taken within the instruction, the next one's address stacked
	EXPECT_EQ(16 + 44, rig.exec({ 0x46fc, 0x2000 }));
	EXPECT_EQ(rig.sled() + 0x100 * VECTOR_LEVEL_5, core::pc(cpu));
	EXPECT_EQ(0x2500U, core::get_sr(cpu));
	EXPECT_EQ(0x2000, rig.peek16(m68k_rig::SSP - 6));
	EXPECT_EQ(m68k_rig::CODE + 4, rig.peek32(m68k_rig::SSP - 4));
}

TEST(M68kSr, WrittenValuesAreMaskedPerGroup)
{
	struct group { device_type type; u32 sr; };
	const group groups[] = { { M68000, 0xa71f }, { M68010, 0xa71f }, { SCC68070_TEST, 0xa71f }, { M68020, 0xf71f }, { M68040, 0xf71f } };
	for (const group &g : groups)
	{
		m68k_rig rig(g.type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		core::sp_bank(cpu)[6] = 0x6000;
		// MOVE #0xFFFF,SR, then ORI #0xFFFF,SR on a cleared SR
		rig.exec({ 0x46fc, 0xffff });
		EXPECT_EQ(g.sr, core::get_sr(cpu));
		EXPECT_EQ((g.sr & 0x1000) ? 0x6000U : m68k_rig::SSP, core::da_regs(cpu)[15]);
		core::set_sr_noint(cpu, 0x2000);
		core::tracing(cpu) = 0;
		rig.exec({ 0x007c, 0xffff });
		EXPECT_EQ(g.sr, core::get_sr(cpu));
	}
}

TEST(M68kSr, AndiOriEoriCombineWithTheCurrentSr)
{
	struct op_case { u16 word; u16 immediate; u32 before; u32 after; };
	const op_case cases[] = {
		{ 0x027c, 0xf8ff, 0x2715, 0x2015 },   // ANDI: mask to 0
		{ 0x027c, 0xffe0, 0x271f, 0x2700 },
		{ 0x007c, 0x0700, 0x2015, 0x2715 },   // ORI: mask to 7
		{ 0x007c, 0x0000, 0x2304, 0x2304 },
		{ 0x0a7c, 0x001f, 0x2715, 0x270a },   // EORI: flags flipped
	};
	for (const op_case &c : cases)
	{
		m68k_rig rig;
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(testing::Message() << std::hex << c.word << ' ' << c.immediate);
		core::set_sr_noint(cpu, c.before);
		EXPECT_EQ(20, rig.exec({ c.word, c.immediate }));
		EXPECT_EQ(c.after, core::get_sr(cpu));
		EXPECT_EQ(m68k_rig::CODE + 4, core::pc(cpu));
	}
	// ORI #0x0700,SR leaves only a non-maskable interrupt to take
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	core::set_sr_noint(cpu, 0x2000);
	core::int_level(cpu) = 0x700;
	core::nmi_pending(cpu) = 1;
	rig.exec({ 0x007c, 0x0700 });
	EXPECT_EQ(rig.sled() + 0x100 * 31, core::pc(cpu));
	EXPECT_EQ(0U, core::nmi_pending(cpu));
}

TEST(M68kSr, EoriClearingSSwitchesToTheUserStack)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	core::sp_bank(cpu)[0] = 0x5000;
	rig.exec({ 0x0a7c, 0x2000 });
	EXPECT_EQ(0x0700U, core::get_sr(cpu));
	EXPECT_EQ(0x5000U, core::da_regs(cpu)[15]);
	EXPECT_EQ(m68k_rig::SSP, core::sp_bank(cpu)[4]);
}

// T0 follows ORI #0,SR but not MOVE D0,SR, both leaving SR as it was
TEST(M68kSr, TraceOnChangeOfFlowMarksAllButTheRegisterSource)
{
	struct form { const char *what; std::vector<u16> words; bool traced; };
	const form forms[] = {
		{ "ORI #0,SR", { 0x007c, 0x0000 }, true },
		{ "ANDI #0xFFFF,SR", { 0x027c, 0xffff }, true },
		{ "MOVE #imm,SR", { 0x46fc, 0x6700 }, true },
		{ "MOVE (A0),SR", { 0x46d0 }, true },
		{ "MOVE D0,SR", { 0x46c0 }, false },
		{ "MOVE A1,USP", { 0x4e61 }, true },
		{ "MOVE USP,A1", { 0x4e69 }, false },
	};
	for (const form &f : forms)
	{
		m68k_rig rig(M68020);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(f.what);
		core::set_sr_noint(cpu, 0x6700);
		core::da_regs(cpu)[0] = 0x6700;
		core::da_regs(cpu)[8] = 0x3000;
		rig.poke16(0x3000, 0x6700);
		rig.exec(f.words);
		u32 const next = m68k_rig::CODE + 2 * u32(f.words.size());
		EXPECT_EQ(f.traced ? rig.sled() + 0x100 * VECTOR_TRACE : next, core::pc(cpu));
		// the SR the instruction left, stacked by the trace where one followed
		u32 const sr = f.traced ? rig.peek16(core::da_regs(cpu)[15]) : core::get_sr(cpu);
		EXPECT_EQ(0x6700U, sr & 0xff00);
	}
}

TEST(M68kSr, MoveFromSrPrivilegedFromThe68010On)
{
	{
		// the 68000 in user mode: the low word of D0 takes SR, the high word stays
		m68k_rig rig;
		m68000_base_device &cpu = rig.cpu();
		core::set_sr_noint(cpu, 0x0015);
		core::da_regs(cpu)[0] = 0x12345678;
		EXPECT_EQ(6, rig.exec({ 0x40c0 }));
		EXPECT_EQ(0x12340015U, core::da_regs(cpu)[0]);
		// to (xxx).L with the user data code, the destination unread
		rig.exec({ 0x40f9, 0x0000, 0x3000 });
		ASSERT_FALSE(rig.log.empty());
		EXPECT_EQ((m68k_test::logged_access{ 'w', 0x3000, 2, 1, 0x0015, 0x0015 }), rig.log.back());
		for (const m68k_test::logged_access &a : rig.log)
			EXPECT_FALSE((a.dir == 'r') && (a.address == 0x3000));
	}
	{
		m68k_rig rig(M68010);
		m68000_base_device &cpu = rig.cpu();
		core::set_sr_noint(cpu, 0x0015);
		core::sp_bank(cpu)[4] = m68k_rig::SSP;
		core::da_regs(cpu)[0] = 0x12345678;
		core::da_regs(cpu)[15] = 0x5000;
		rig.exec({ 0x40c0 });
		EXPECT_EQ(0x12345678U, core::da_regs(cpu)[0]);
		EXPECT_EQ(rig.sled() + 0x100 * VECTOR_PRIVILEGE, core::pc(cpu));
		EXPECT_EQ(m68k_rig::CODE, rig.peek32(m68k_rig::SSP - 6));
		// in supervisor mode D0's low word; to (d16,A0) with code 5
		core::set_sr_noint(cpu, 0x2715);
		EXPECT_EQ(4, rig.exec({ 0x40c0 }));
		EXPECT_EQ(0x12342715U, core::da_regs(cpu)[0]);
		core::da_regs(cpu)[8] = 0x3000;
		EXPECT_EQ(16, rig.exec({ 0x40e8, 0x0010 }));
		EXPECT_EQ((m68k_test::logged_access{ 'w', 0x3010, 2, 5, 0x2715, 0x2715 }), rig.log.back());
	}
}

TEST(M68kSr, PrivilegedFormsInUserModeFetchNothing)
{
	const std::vector<u16> forms[] = {
		{ 0x46fc, 0x2700 }, { 0x46f9, 0x0000, 0x3000 }, { 0x027c, 0x0000 }, { 0x007c, 0x0000 }, { 0x0a7c, 0x0000 },
		{ 0x40f9, 0x0000, 0x3000 }, { 0x4e60 }, { 0x4e68 },
	};
	for (const std::vector<u16> &words : forms)
	{
		m68k_rig rig(M68010);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(testing::Message() << std::hex << words[0]);
		core::set_sr_noint(cpu, 0x0000);
		core::sp_bank(cpu)[4] = m68k_rig::SSP;
		core::da_regs(cpu)[15] = 0x5000;
		core::da_regs(cpu)[8] = 0x1234;
		rig.exec(words);
		EXPECT_EQ(rig.sled() + 0x100 * VECTOR_PRIVILEGE, core::pc(cpu));
		EXPECT_EQ(0x1234U, core::da_regs(cpu)[8]);
		EXPECT_EQ(0x5000U, core::sp_bank(cpu)[0]);
		EXPECT_EQ(m68k_rig::CODE, rig.peek32(m68k_rig::SSP - 6));
		// the opcode and the word the prefetch holds, then the vector: no
		// further extension word, no operand
		for (const m68k_test::logged_access &a : rig.log)
		{
			if (a.dir == 'r')
			{
				EXPECT_TRUE((a.address <= m68k_rig::CODE + 2) && (a.address >= 4 * VECTOR_PRIVILEGE)) << std::hex << a.address;
			}
		}
	}
}

TEST(M68kSr, MoveToCcrKeepsTheSystemByte)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	core::set_sr_noint(cpu, 0x250a);
	core::da_regs(cpu)[8] = 0x3000;
	rig.poke16(0x3010, 0xff15);
	// MOVE (16,A0),CCR: X, Z and C set, N and V clear
	EXPECT_EQ(20, rig.exec({ 0x44e8, 0x0010 }));
	EXPECT_EQ(0x2515U, core::get_sr(cpu));
	EXPECT_EQ(m68k_rig::CODE + 4, core::pc(cpu));
	// MOVE (xxx).L,CCR and MOVE (d16,PC),CCR
	rig.poke16(0x3000, 0x0008);
	EXPECT_EQ(24, rig.exec({ 0x44f9, 0x0000, 0x3000 }));
	EXPECT_EQ(0x2508U, core::get_sr(cpu));
	EXPECT_EQ(20, rig.exec({ 0x44fa, 0x0002, 0x0002 }));
	EXPECT_EQ(0x2502U, core::get_sr(cpu));
}

TEST(M68kSr, MoveFromCcrOnThe68010)
{
	m68k_rig rig(M68010);
	m68000_base_device &cpu = rig.cpu();
	core::set_sr_noint(cpu, 0x271f);
	// MOVE CCR,-(A7): bits 15-5 clear, A7 two lower
	EXPECT_EQ(14, rig.exec({ 0x42e7 }));
	EXPECT_EQ(m68k_rig::SSP - 2, core::da_regs(cpu)[15]);
	EXPECT_EQ(0x001f, rig.peek16(m68k_rig::SSP - 2));
	// no row on the 68000
	m68k_rig old;
	old.exec({ 0x42e7 });
	EXPECT_EQ(old.sled() + 0x400, core::pc(old.cpu()));
}

TEST(M68kSr, MoveUspBothWaysOnA7)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	core::sp_bank(cpu)[0] = 0x5000;
	// MOVE USP,A7 loads the supervisor A7
	EXPECT_EQ(4, rig.exec({ 0x4e6f }));
	EXPECT_EQ(0x5000U, core::da_regs(cpu)[15]);
	// MOVE A7,USP copies it back, A7 untouched
	core::da_regs(cpu)[15] = 0x6000;
	EXPECT_EQ(4, rig.exec({ 0x4e67 }));
	EXPECT_EQ(0x6000U, core::sp_bank(cpu)[0]);
	EXPECT_EQ(0x6000U, core::da_regs(cpu)[15]);
	EXPECT_EQ(0x2700U, core::get_sr(cpu));
}

TEST(M68kSr, OddSourceRefusedBeforeSrChanges)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	core::set_sr_noint(cpu, 0x2715);
	core::da_regs(cpu)[8] = 0x3001;
	// MOVE (A0),SR and MOVE (A0),CCR
	for (u16 const word : { u16(0x46d0), u16(0x44d0) })
	{
		SCOPED_TRACE(testing::Message() << std::hex << word);
		core::da_regs(cpu)[15] = m68k_rig::SSP;
		rig.exec({ word });
		EXPECT_EQ(rig.sled() + 0x300, core::pc(cpu));
		EXPECT_EQ(0x3001U, core::aerr_address(cpu));
		EXPECT_EQ(0x10U, core::aerr_write_mode(cpu));
		EXPECT_EQ(5U, core::aerr_fc(cpu));
		EXPECT_EQ(0x2715U, core::get_sr(cpu));
		// the stacked SR is the one before the instruction
		EXPECT_EQ(0x2715, rig.peek16(m68k_rig::SSP - 6));
	}
}

} // anonymous namespace
