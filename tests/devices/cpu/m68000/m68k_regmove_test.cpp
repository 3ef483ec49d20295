// MOVEM on its first forms, MOVEP, LEA, PEA, LINK, UNLK, EXG, SWAP, EXT and
// EXTB.L on the recording rig: the order of MOVEM's transfers, An in its own
// list, the refused odd start, alternate bytes, the stack frames and the
// flags of the register moves.
#include "m68k_rig.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using m68k_test::core;
using m68k_test::logged_access;
using m68k_test::m68k_rig;

using m68k_test::ccr;

struct column { device_type type; int movem_w, movem_l; };
// the per-register costs of every column
const column columns[] = {
	{ M68000, 4, 8 }, { SCC68070_TEST, 7, 11 }, { M68010, 4, 8 }, { M68020, 4, 4 },
	{ M68030, 4, 4 }, { M68040, 4, 4 }, { FSCPU32, 4, 4 }, { MCF5206E, 4, 4 },
};
constexpr int movem_l_pd_base[] = { 8, 23, 8, 4, 4, 4, 4, 4 };

TEST(M68kRegmove, MovemLongPredecrementWritesInOrder)
{
	for (std::size_t k = 0; k < std::size(columns); k++)
	{
		m68k_rig rig(columns[k].type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		u32 *const r = core::da_regs(cpu);
		r[0] = 0x11112222;
		r[1] = 0x33334444;
		core::set_sr_noint(cpu, 0x2715);
		// MOVEM.L D0-D1,-(A7): bit 15 is D0, bit 14 D1
		EXPECT_EQ(movem_l_pd_base[k] + 2 * columns[k].movem_l, rig.exec({ 0x48e7, 0xc000 }));
		u32 const a7 = m68k_rig::SSP;
		std::vector<std::pair<offs_t, u32>> writes;
		for (const logged_access &a : rig.data_log())
		{
			EXPECT_EQ('w', a.dir);
			EXPECT_EQ(2, a.size);
			writes.emplace_back(a.address, a.value);
		}
		std::vector<std::pair<offs_t, u32>> const expected = {
			{ a7 - 2, 0x4444 }, { a7 - 4, 0x3333 }, { a7 - 6, 0x2222 }, { a7 - 8, 0x1111 } };
		EXPECT_EQ(expected, writes);
		EXPECT_EQ(a7 - 8, r[15]);
		EXPECT_EQ(0x11112222U, rig.peek32(a7 - 8));
		EXPECT_EQ(0x15U, ccr(cpu));
	}
}

TEST(M68kRegmove, MovemWithTheBaseInTheList)
{
	for (const column &c : columns)
	{
		m68k_rig rig(c.type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		u32 *const r = core::da_regs(cpu);

		// MOVEM.W A0,-(A0): A0's starting value on every model (bit 7 is A0)
		r[8] = 0x00305678;
		rig.exec({ 0x48a0, 0x0080 });
		EXPECT_EQ(0x00305676U, r[8]);
		EXPECT_EQ(0x5678U, rig.peek16(0x305676));

		// MOVEM.W (A0)+,D0/A0: the final address replaces the loaded A0
		r[8] = 0x3000;
		rig.poke16(0x3000, 0x8001);
		rig.poke16(0x3002, 0x1234);
		rig.exec({ 0x4c98, 0x0101 });
		EXPECT_EQ(0xffff8001U, r[0]);
		EXPECT_EQ(0x3004U, r[8]);

		// MOVEM.W (A0),A0/A1: the addresses run on from the start
		r[8] = 0x3000;
		rig.exec({ 0x4c90, 0x0300 });
		EXPECT_EQ(0xffff8001U, r[8]);
		EXPECT_EQ(0x1234U, r[9]);

		// MOVEM.L (A0)+,D2 loads the whole register
		r[8] = 0x3000;
		rig.exec({ 0x4cd8, 0x0004 });
		EXPECT_EQ(0x80011234U, r[2]);
		EXPECT_EQ(0x3004U, r[8]);
	}
}

TEST(M68kRegmove, MovemEveryFirstFormByColumn)
{
	// each row's base and the per-register cost of three registers; the
	// (d16,PC) loads read the words after their displacement
	struct form { const char *what; std::vector<u16> words; bool longs; u8 base[8]; };
	const form forms[] = {
		{ "MOVEM.W D0-D2,(A0)", { 0x4890, 0x0007 }, false, { 8, 23, 8, 8, 8, 8, 8, 4 } },
		{ "MOVEM.W D0-D2,-(A0)", { 0x48a0, 0xe000 }, false, { 8, 23, 8, 4, 4, 4, 4, 4 } },
		{ "MOVEM.W D0-D2,(16,A0)", { 0x48a8, 0x0007, 0x0010 }, false, { 12, 27, 12, 9, 9, 9, 9, 4 } },
		{ "MOVEM.W D0-D2,($3000).W", { 0x48b8, 0x0007, 0x3000 }, false, { 12, 27, 12, 8, 8, 8, 8, 4 } },
		{ "MOVEM.L D0-D2,(A0)", { 0x48d0, 0x0007 }, true, { 8, 23, 8, 8, 8, 8, 8, 4 } },
		{ "MOVEM.L D0-D2,-(A0)", { 0x48e0, 0xe000 }, true, { 8, 23, 8, 4, 4, 4, 4, 4 } },
		{ "MOVEM.L D0-D2,(16,A0)", { 0x48e8, 0x0007, 0x0010 }, true, { 12, 27, 12, 9, 9, 9, 9, 4 } },
		{ "MOVEM.L D0-D2,($3000).W", { 0x48f8, 0x0007, 0x3000 }, true, { 12, 27, 12, 8, 8, 8, 8, 4 } },
		{ "MOVEM.W (A0),D0-D2", { 0x4c90, 0x0007 }, false, { 12, 26, 12, 12, 12, 12, 12, 8 } },
		{ "MOVEM.W (A0)+,D0-D2", { 0x4c98, 0x0007 }, false, { 12, 26, 12, 8, 8, 8, 8, 8 } },
		{ "MOVEM.W (16,A0),D0-D2", { 0x4ca8, 0x0007, 0x0010 }, false, { 16, 30, 16, 13, 13, 13, 13, 8 } },
		{ "MOVEM.W ($3000).W,D0-D2", { 0x4cb8, 0x0007, 0x3000 }, false, { 16, 30, 16, 12, 12, 12, 12, 8 } },
		{ "MOVEM.W (2,PC),D0-D2", { 0x4cba, 0x0007, 0x0002, 0x8001, 0x0002, 0xfffe }, false, { 16, 30, 16, 9, 9, 9, 9, 9 } },
		{ "MOVEM.L (A0),D0-D2", { 0x4cd0, 0x0007 }, true, { 12, 26, 12, 12, 12, 12, 12, 8 } },
		{ "MOVEM.L (A0)+,D0-D2", { 0x4cd8, 0x0007 }, true, { 12, 26, 12, 8, 8, 8, 8, 8 } },
		{ "MOVEM.L (16,A0),D0-D2", { 0x4ce8, 0x0007, 0x0010 }, true, { 16, 30, 16, 13, 13, 13, 13, 8 } },
		{ "MOVEM.L ($3000).W,D0-D2", { 0x4cf8, 0x0007, 0x3000 }, true, { 16, 30, 16, 12, 12, 12, 12, 8 } },
		{ "MOVEM.L (2,PC),D0-D2", { 0x4cfa, 0x0007, 0x0002, 0x8001, 0x0002, 0xfffe, 0x7fff, 0x0003, 0x4444 }, true, { 16, 30, 16, 9, 9, 9, 9, 9 } },
	};
	for (std::size_t k = 0; k < std::size(columns); k++)
	{
		m68k_rig rig(columns[k].type);
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		for (const form &f : forms)
		{
			SCOPED_TRACE(std::string(cpu.shortname()) + " " + f.what);
			int const size = f.longs ? 4 : 2;
			bool const to_memory = !(f.words[0] & 0x400);
			bool const predecrement = (f.words[0] & 0x38) == 0x20;
			bool const pc_relative = (f.words[0] & 0x3f) == 0x3a;
			r[0] = 0x80011111;
			r[1] = 0x00022222;
			r[2] = 0x7fff3333;
			// the list's first address: (A0) and -(A0) at 0x3000 and below it, (16,A0) and (xxx).W at 0x3000
			bool const displaced = (f.words[0] & 0x38) == 0x28;
			r[8] = displaced ? 0x2ff0 : predecrement ? 0x3000 + 3 * size : 0x3000;
			u32 const a0 = r[8];
			for (u32 i = 0; i < 3; i++)
			{
				u32 const v = 0x80010002 + 0x11110000 * i;
				if (!to_memory && !pc_relative)
				{
					if (f.longs)
						rig.poke32(0x3000 + 4 * i, v);
					else
						rig.poke16(0x3000 + 2 * i, u16(v >> 16));
				}
			}
			EXPECT_EQ(f.base[k] + 3 * (f.longs ? columns[k].movem_l : columns[k].movem_w), rig.exec(f.words));
			if (to_memory)
			{
				// D0 at the lowest address in both directions
				for (u32 i = 0; i < 3; i++)
				{
					u32 const at = 0x3000 + size * i;
					EXPECT_EQ(f.longs ? r[i] : (r[i] & 0xffff), f.longs ? rig.peek32(at) : rig.peek16(at)) << i;
				}
				EXPECT_EQ(predecrement ? 0x3000U : a0, r[8]);
				continue;
			}
			std::vector<u32> expected;
			if (pc_relative)
				expected = f.longs ? std::vector<u32> { 0x80010002, 0xfffe7fff, 0x00034444 }
						: std::vector<u32> { 0xffff8001, 0x00000002, 0xfffffffe };
			else
				for (u32 i = 0; i < 3; i++)
				{
					u32 const v = 0x80010002 + 0x11110000 * i;
					expected.push_back(f.longs ? v : u32(s16(v >> 16)));
				}
			for (u32 i = 0; i < 3; i++)
				EXPECT_EQ(expected[i], r[i]) << i;
			EXPECT_EQ(((f.words[0] & 0x38) == 0x18) ? 0x3000U + 3 * size : a0, r[8]);
		}
	}
}

TEST(M68kRegmove, MovemEmptyMaskAndOddStart)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	// an empty mask moves nothing, keeps An and charges the base alone
	for (u16 const word : { u16(0x48e0), u16(0x4cd8), u16(0x4890) })
	{
		SCOPED_TRACE(testing::Message() << std::hex << word);
		r[8] = 0x3000;
		int const base = (word == 0x4cd8) ? 12 : 8;
		EXPECT_EQ(base, rig.exec({ word, 0x0000 }));
		EXPECT_TRUE(rig.data_log().empty());
		EXPECT_EQ(0x3000U, r[8]);
	}

	// an odd start fails at the first transfer, An and the registers kept
	struct odd { std::vector<u16> words; u32 reported; bool write; };
	const odd odds[] = {
		{ { 0x48e0, 0xc000 }, 0x3001 - 2, true },   // MOVEM.L D0-D1,-(A0): the low word's address
		{ { 0x48a0, 0xc000 }, 0x3001 - 2, true },
		{ { 0x4cd8, 0x0003 }, 0x3001, false },
		{ { 0x4c98, 0x0003 }, 0x3001, false },
		{ { 0x4890, 0x0003 }, 0x3001, true },
	};
	for (const odd &o : odds)
	{
		SCOPED_TRACE(testing::Message() << std::hex << o.words[0]);
		r[0] = 0x11111111;
		r[1] = 0x22222222;
		r[8] = 0x3001;
		rig.poke32(0x2ff8, 0xaaaaaaaa);
		rig.poke32(0x2ffc, 0xbbbbbbbb);
		rig.poke32(0x3000, 0xcccccccc);
		EXPECT_EQ(core::cyc_exception(cpu)[3], rig.exec(o.words));
		EXPECT_EQ(rig.sled() + 0x300, core::pc(cpu));
		EXPECT_EQ(o.reported, core::aerr_address(cpu));
		EXPECT_EQ(0x3001U, r[8]);
		EXPECT_EQ(0x11111111U, r[0]);
		EXPECT_EQ(0x22222222U, r[1]);
		EXPECT_EQ(0xaaaaaaaaU, rig.peek32(0x2ff8));
		EXPECT_EQ(0xbbbbbbbbU, rig.peek32(0x2ffc));
		EXPECT_EQ(0xccccccccU, rig.peek32(0x3000));
	}
}

TEST(M68kRegmove, MovepTouchesAlternateBytes)
{
	for (device_type type : { std::cref(M68000), std::cref(SCC68070_TEST), std::cref(M68010), std::cref(M68020) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		u32 *const r = core::da_regs(cpu);
		for (u32 const base : { 0x3000U, 0x3001U })
		{
			r[8] = base - 4;
			for (u32 i = 0; i < 8; i++)
				rig.poke8(base + i, u8(0xa0 + i));
			core::set_sr_noint(cpu, 0x271f);
			// MOVEP.L (4,A0),D1
			r[1] = 0;
			rig.exec({ 0x0348, 0x0004 });
			EXPECT_EQ(0xa0a2a4a6U, r[1]);
			// MOVEP.W (4,A0),D2 keeps the upper word
			r[2] = 0x12345678;
			rig.exec({ 0x0508, 0x0004 });
			EXPECT_EQ(0x1234a0a2U, r[2]);
			// MOVEP.L D3,(4,A0) and MOVEP.W D3,(4,A0): bytes A, A + 2, ... in turn
			r[3] = 0x11223344;
			rig.exec({ 0x07c8, 0x0004 });
			std::vector<logged_access> const writes = rig.data_log();
			ASSERT_EQ(4U, writes.size());
			for (u32 i = 0; i < 4; i++)
			{
				EXPECT_EQ('w', writes[i].dir);
				EXPECT_EQ(base + 2 * i, writes[i].address);
				EXPECT_EQ(1, writes[i].size);
			}
			for (u32 i = 0; i < 8; i++)
				EXPECT_EQ((i & 1) ? u8(0xa0 + i) : u8(0x11 * (i / 2 + 1)), rig.peek8(base + i)) << i;
			r[3] = 0xffff5566;
			rig.exec({ 0x0788, 0x0004 });
			EXPECT_EQ(2U, rig.data_log().size());
			EXPECT_EQ(0x55, rig.peek8(base));
			EXPECT_EQ(0x66, rig.peek8(base + 2));
			EXPECT_EQ(0x33, rig.peek8(base + 4));
			EXPECT_EQ(0x1fU, ccr(cpu));
			EXPECT_EQ(base - 4, r[8]);
		}
	}
}

TEST(M68kRegmove, AddressesAndStackFrames)
{
	for (device_type type : { std::cref(M68000), std::cref(M68020) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		u32 *const r = core::da_regs(cpu);
		u32 const sp = m68k_rig::SSP;
		core::set_sr_noint(cpu, 0x2715);

		// LEA: nothing read at the address
		r[11] = 0x3000;
		rig.exec({ 0x45eb, 0xfff0 });   // LEA (-16,A3),A2
		EXPECT_EQ(0x2ff0U, r[10]);
		EXPECT_TRUE(rig.data_log().empty());
		rig.exec({ 0x45f8, 0x8000 });   // LEA ($8000).W,A2
		EXPECT_EQ(0xffff8000U, r[10]);
		rig.exec({ 0x45fa, 0x0010 });   // LEA (16,PC),A2
		EXPECT_EQ(m68k_rig::CODE + 2 + 0x10, r[10]);
		rig.exec({ 0x45d3 });           // LEA (A3),A2
		EXPECT_EQ(0x3000U, r[10]);

		// PEA (A7) pushes A7 as it was before the push
		r[15] = sp;
		rig.exec({ 0x4857 });
		EXPECT_EQ(sp - 4, r[15]);
		EXPECT_EQ(sp, rig.peek32(sp - 4));
		rig.exec({ 0x487a, 0xfffe });   // PEA (-2,PC)
		EXPECT_EQ(u32(m68k_rig::CODE), rig.peek32(sp - 8));

		// LINK A6,#-8
		r[15] = sp;
		r[14] = 0x12345678;
		rig.exec({ 0x4e56, 0xfff8 });
		EXPECT_EQ(0x12345678U, rig.peek32(sp - 4));
		EXPECT_EQ(sp - 4, r[14]);
		EXPECT_EQ(sp - 12, r[15]);
		// UNLK A6 undoes it
		rig.exec({ 0x4e5e });
		EXPECT_EQ(0x12345678U, r[14]);
		EXPECT_EQ(sp, r[15]);

		// LINK A7,#0 stores the decremented A7 itself
		rig.exec({ 0x4e57, 0x0000 });
		EXPECT_EQ(sp - 4, r[15]);
		EXPECT_EQ(sp - 4, rig.peek32(sp - 4));
		// UNLK A7 loads A7 from A7, nothing added
		rig.poke32(sp - 4, 0x6000);
		rig.exec({ 0x4e5f });
		EXPECT_EQ(0x6000U, r[15]);
		EXPECT_EQ(0x15U, ccr(cpu));
	}

}

// PEA, LINK and UNLK on an odd stack in user mode: the 68000 group faults at
// the push or the read with A7 already moved as far as the instruction had
// gone; the 68020 has no alignment check
TEST(M68kRegmove, StackFramesOnAnOddA7)
{
	for (device_type type : { std::cref(M68000), std::cref(SCC68070_TEST), std::cref(M68010), std::cref(M68020) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		bool const faults = type != M68020;
		u32 *const r = core::da_regs(cpu);
		struct odd_case { const char *what; std::vector<u16> words; u32 a6, a7; u32 fault_at; bool write; u32 a6_after, a7_after; };
		const odd_case cases[] = {
			{ "PEA (A0)", { 0x4850 }, 0x12345678, 0x2001, 0x1ffd, true, 0x12345678, 0x1ffd },
			{ "PEA (A7)", { 0x4857 }, 0x12345678, 0x2001, 0x1ffd, true, 0x12345678, 0x1ffd },
			{ "LINK A6,#-8", { 0x4e56, 0xfff8 }, 0x12345678, 0x2001, 0x1ffd, true, faults ? 0x12345678U : 0x1ffdU, faults ? 0x1ffdU : 0x1ff5U },
			{ "LINK A7,#0", { 0x4e57, 0x0000 }, 0x12345678, 0x2001, 0x1ffd, true, 0x12345678, 0x1ffd },
			{ "UNLK A6 with A6 odd", { 0x4e5e }, 0x3001, 0x2000, 0x3001, false, faults ? 0x3001U : 0x11223344U, 0x3005 },
			{ "UNLK A7", { 0x4e5f }, 0x12345678, 0x2001, 0x2001, false, 0x12345678, faults ? 0x2001U : 0x55667788U },
		};
		for (const odd_case &c : cases)
		{
			SCOPED_TRACE(c.what);
			r[15] = m68k_rig::SSP;
			core::set_sr_noint(cpu, 0x2700);
			core::set_sr_noint(cpu, 0x0715);
			r[8] = 0x00abcdef;
			r[14] = c.a6;
			r[15] = c.a7;
			rig.poke32(0x1ff4, 0);
			rig.poke32(0x1ff8, 0);
			rig.poke32(0x1ffc, 0);
			rig.poke32(0x2000, 0);
			rig.poke32(0x3000, 0);
			rig.poke32(0x3001, 0x11223344);
			rig.poke32(0x2001, 0x55667788);
			rig.exec(c.words);
			if (faults)
			{
				EXPECT_EQ(rig.sled() + 0x300, core::pc(cpu));
				EXPECT_EQ(c.fault_at, core::aerr_address(cpu));
				EXPECT_EQ(c.write ? 0U : 0x10U, core::aerr_write_mode(cpu));
				EXPECT_EQ(c.a7_after, core::sp_bank(cpu)[0]);
				// nothing was written
				if (c.write)
				{
					EXPECT_EQ(0U, rig.peek32(0x1ffc) | rig.peek32(0x1ff8));
				}
			}
			else
			{
				EXPECT_EQ(m68k_rig::CODE + 2 * c.words.size(), core::pc(cpu));
				EXPECT_EQ(c.a7_after, r[15]);
			}
			EXPECT_EQ(c.a6_after, r[14]);
			// no flag changed
			EXPECT_EQ(0x15U, ccr(cpu));
		}
	}
}

TEST(M68kRegmove, RegisterMovesAndTheirFlags)
{
	// X, N, V and C set and Z clear before each: X stays, N and Z show the result
	// D0, D1, A0, A1 in and out
	struct reg_case { const char *what; u16 word; u32 in[4], out[4]; u32 ccr_out; };
	const reg_case cases[] = {
		{ "EXG D0,D1", 0xc141, { 1, 2, 3, 4 }, { 2, 1, 3, 4 }, 0x1b },
		{ "EXG A1,A0", 0xc348, { 1, 2, 3, 4 }, { 1, 2, 4, 3 }, 0x1b },
		{ "EXG D0,A1", 0xc189, { 1, 2, 3, 4 }, { 4, 2, 3, 1 }, 0x1b },
		{ "SWAP D0, low word 0xffff", 0x4840, { 0x0000ffff }, { 0xffff0000 }, 0x18 },
		{ "SWAP D0 of 0", 0x4840, { 0 }, { 0 }, 0x14 },
		{ "EXT.W D0 of 0x80", 0x4880, { 0x12345680 }, { 0x1234ff80 }, 0x18 },
		{ "EXT.W D0 of 0x7f00", 0x4880, { 0x00017f00 }, { 0x00010000 }, 0x14 },
		{ "EXT.L D0 of 0x7fff", 0x48c0, { 0xffff7fff }, { 0x00007fff }, 0x10 },
		{ "EXT.L D0 of 0x8000", 0x48c0, { 0x00008000 }, { 0xffff8000 }, 0x18 },
		{ "EXTB.L D0 of 0x80", 0x49c0, { 0x00000080 }, { 0xffffff80 }, 0x18 },
		{ "EXTB.L D0 of 0x7f", 0x49c0, { 0xffffff7f }, { 0x0000007f }, 0x10 },
		{ "EXTB.L D0 of 0x100", 0x49c0, { 0x00000100 }, { 0 }, 0x14 },
	};
	for (device_type type : { std::cref(M68000), std::cref(SCC68070_TEST), std::cref(M68010), std::cref(M68020), std::cref(MCF5206E) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		bool const has_extb = (&type == &M68020) || (&type == &MCF5206E);
		for (const reg_case &c : cases)
		{
			SCOPED_TRACE(std::string(cpu.shortname()) + " " + c.what);
			for (u32 i = 0; i < 4; i++)
				r[(i < 2) ? i : 6 + i] = c.in[i];
			core::set_sr_noint(cpu, 0x271b);
			rig.exec({ c.word });
			if ((c.word == 0x49c0) && !has_extb)
			{
				// illegal before the 68020
				EXPECT_EQ(rig.sled() + 0x400, core::pc(cpu));
				EXPECT_EQ(c.in[0], r[0]);
				continue;
			}
			EXPECT_EQ(m68k_rig::CODE + 2, core::pc(cpu));
			for (u32 i = 0; i < 4; i++)
				EXPECT_EQ(c.out[i], r[(i < 2) ? i : 6 + i]) << i;
			EXPECT_EQ(c.ccr_out, ccr(cpu));
		}
	}
}

} // anonymous namespace
