// MOVEM to and from (xxx).L, (d8,An,Xn) and (d8,PC,Xn), and MOVE16
// (Ax)+,(Ay)+: register order, per-register costs, sign extension, the base
// register in the list and the refused odd start.
#include "m68k_rig.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using m68k_test::core;
using m68k_test::logged_access;
using m68k_test::m68k_rig;

// the data accesses of the last instruction (supervisor data, function code 5)
std::vector<logged_access> data_accesses(const m68k_rig &rig)
{
	std::vector<logged_access> data;
	for (const logged_access &a : rig.log)
		if (a.fc == 5)
			data.push_back(a);
	return data;
}

// D0-A6 distinct in both halves; A7 stays the stack
void number_registers(m68000_base_device &cpu)
{
	for (u32 r = 0; r < 15; r++)
		core::da_regs(cpu)[r] = ((r + 1) << 24) | (0x0101 * (r + 1));
}

TEST(M68kMovem, EightRegistersToAbsoluteLongByColumn)
{
	struct column { device_type type; int word; int longs; };
	// the row and eight times the per-register cost
	const column columns[] = {
		{ M68000, 16 + 8 * 4, 16 + 8 * 8 },
		{ SCC68070_TEST, 31 + 8 * 7, 31 + 8 * 11 },
		{ M68010, 16 + 8 * 4, 16 + 8 * 8 },
		{ M68020, 8 + 8 * 4, 8 + 8 * 4 },
		{ M68040, 8 + 8 * 4, 8 + 8 * 4 },
	};
	for (const column &c : columns)
	{
		m68k_rig rig(c.type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		number_registers(cpu);
		// D0-D3 and A4-A7, ascending from D0 in both sizes
		EXPECT_EQ(c.longs, rig.exec({ 0x48f9, 0xf00f, 0x0000, 0x3000 }));
		EXPECT_EQ(m68k_rig::CODE + 8, core::pc(cpu));
		u32 address = 0x3000;
		for (u32 r : { 0, 1, 2, 3, 12, 13, 14, 15 })
		{
			EXPECT_EQ(core::da_regs(cpu)[r], rig.peek32(address)) << r;
			address += 4;
		}
		EXPECT_EQ(m68k_rig::SSP, rig.peek32(0x3000 + 28));
		EXPECT_EQ(c.word, rig.exec({ 0x48b9, 0xf00f, 0x0000, 0x4000 }));
		address = 0x4000;
		for (u32 r : { 0, 1, 2, 3, 12, 13, 14, 15 })
		{
			EXPECT_EQ(core::da_regs(cpu)[r] & 0xffff, rig.peek16(address)) << r;
			address += 2;
		}
	}
}

TEST(M68kMovem, WordLoadsSignExtendIntoEveryRegister)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	core::da_regs(cpu)[2] = 0x12345678;
	core::da_regs(cpu)[9] = 0x12345678;
	rig.poke16(0x3000, 0x8000);
	rig.poke16(0x3002, 0x7fff);
	// MOVEM.W (0x3000).L,D2/A1
	EXPECT_EQ(20 + 2 * 4, rig.exec({ 0x4cb9, 0x0204, 0x0000, 0x3000 }));
	EXPECT_EQ(0xffff8000U, core::da_regs(cpu)[2]);
	EXPECT_EQ(0x00007fffU, core::da_regs(cpu)[9]);
	// and no read past the last register
	std::vector<logged_access> const data = data_accesses(rig);
	ASSERT_EQ(2U, data.size());
	EXPECT_EQ(0x3002U, data.back().address);
}

TEST(M68kMovem, BaseRegisterInTheListMovesNothingLater)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	core::da_regs(cpu)[8] = 0x3000;
	core::da_regs(cpu)[1] = 0x10;
	rig.poke32(0x3010, 0x11111111);
	rig.poke32(0x3014, 0x22222222);
	rig.poke32(0x3018, 0x33333333);
	// MOVEM.L (0,A0,D1.w),D0/A0/A1
	EXPECT_EQ(18 + 3 * 8, rig.exec({ 0x4cf0, 0x0301, 0x1000 }));
	EXPECT_EQ(0x11111111U, core::da_regs(cpu)[0]);
	EXPECT_EQ(0x22222222U, core::da_regs(cpu)[8]);
	EXPECT_EQ(0x33333333U, core::da_regs(cpu)[9]);
	// to memory the base is stored as it was
	core::da_regs(cpu)[8] = 0x4000;
	core::da_regs(cpu)[1] = 0;
	EXPECT_EQ(14 + 8, rig.exec({ 0x48f0, 0x0100, 0x1000 }));
	EXPECT_EQ(0x4000U, rig.peek32(0x4000));
}

TEST(M68kMovem, EmptyMaskStillFetchesItsWords)
{
	struct form { std::vector<u16> words; int cycles; };
	const form forms[] = {
		{ { 0x48f9, 0x0000, 0x0000, 0x3000 }, 16 },
		{ { 0x4cb9, 0x0000, 0x0000, 0x3000 }, 20 },
		{ { 0x4cf0, 0x0000, 0x0000 }, 18 },
		{ { 0x4cfb, 0x0000, 0x0000 }, 18 },
	};
	for (const form &f : forms)
	{
		m68k_rig rig;
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(testing::Message() << std::hex << f.words[0]);
		EXPECT_EQ(f.cycles, rig.exec(f.words));
		EXPECT_EQ(m68k_rig::CODE + 2 * f.words.size(), core::pc(cpu));
		EXPECT_TRUE(data_accesses(rig).empty());
	}
}

TEST(M68kMovem, OddStartRefusedBeforeAnyChange)
{
	for (u16 const word : { u16(0x48f9), u16(0x4cf9), u16(0x4cb9) })
	{
		m68k_rig rig;
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(testing::Message() << std::hex << word);
		number_registers(cpu);
		u32 const d1 = core::da_regs(cpu)[1];
		rig.poke32(0x3000, 0xaaaaaaaa);
		rig.poke32(0x3004, 0xbbbbbbbb);
		// D0-D1 at 0x3001: the abandoned instruction costs the address error alone
		EXPECT_EQ(core::cyc_exception(cpu)[3], rig.exec({ word, 0x0003, 0x0000, 0x3001 }));
		EXPECT_EQ(rig.sled() + 0x300, core::pc(cpu));
		EXPECT_EQ(0x3001U, core::aerr_address(cpu));
		EXPECT_EQ(d1, core::da_regs(cpu)[1]);
		EXPECT_EQ(0xaaaaaaaaU, rig.peek32(0x3000));
		EXPECT_EQ(0xbbbbbbbbU, rig.peek32(0x3004));
	}
}

// the program-relative path at an odd address: no address error, the word
// from the bytes either side of the boundary
TEST(M68kMovem, PcIndexedReadsAtAnOddAddress)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	core::da_regs(cpu)[1] = 0x0ffd;
	rig.poke32(0x2000, 0x11223344);
	rig.poke32(0x2004, 0x55667788);
	// MOVEM.W (0,PC,D1.w),D3: the index word at 0x1004, so 0x2001
	EXPECT_EQ(18 + 4, rig.exec({ 0x4cbb, 0x0008, 0x1000 }));
	EXPECT_EQ(m68k_rig::CODE + 6, core::pc(cpu));
	EXPECT_EQ(0x2233U, core::da_regs(cpu)[3]);
	// MOVEM.L at 0x2001
	EXPECT_EQ(18 + 8, rig.exec({ 0x4cfb, 0x0008, 0x1000 }));
	EXPECT_EQ(0x22334455U, core::da_regs(cpu)[3]);
}

TEST(M68kMove16, FourLongsReadAndWrittenInTurnUnaligned)
{
	m68k_rig rig(M68040);
	m68000_base_device &cpu = rig.cpu();
	for (u32 i = 0; i < 4; i++)
		rig.poke32(0x1004 + 4 * i, 0x01010101 * (i + 1));
	core::da_regs(cpu)[8 + 2] = 0x1004;
	core::da_regs(cpu)[8 + 5] = 0x5004;
	// MOVE16 (A2)+,(A5)+
	EXPECT_EQ(4, rig.exec({ 0xf622, 0xd000 }, 0x2000));
	std::vector<logged_access> const data = data_accesses(rig);
	ASSERT_EQ(8U, data.size());
	for (u32 i = 0; i < 4; i++)
	{
		EXPECT_EQ((logged_access{ 'r', 0x1004 + 4 * i, 4, 5, 0x01010101 * (i + 1) }), data[2 * i]);
		EXPECT_EQ('w', data[2 * i + 1].dir);
		EXPECT_EQ(0x5004 + 4 * i, data[2 * i + 1].address);
		EXPECT_EQ(0x01010101 * (i + 1), rig.peek32(0x5004 + 4 * i));
	}
	EXPECT_EQ(0x1014U, core::da_regs(cpu)[8 + 2]);
	EXPECT_EQ(0x5014U, core::da_regs(cpu)[8 + 5]);
	// Ax = Ay: the longs onto themselves, the register 32 on
	core::da_regs(cpu)[8 + 2] = 0x1004;
	rig.exec({ 0xf622, 0xa000 }, 0x2000);
	EXPECT_EQ(0x1024U, core::da_regs(cpu)[8 + 2]);
	for (u32 i = 0; i < 4; i++)
		EXPECT_EQ(0x01010101 * (i + 1), rig.peek32(0x1004 + 4 * i));
	// no row before the 68040
	m68k_rig old(M68030);
	old.exec({ 0xf622, 0xd000 });
	EXPECT_EQ(old.sled() + 0xb00, core::pc(old.cpu()));
}

} // anonymous namespace
