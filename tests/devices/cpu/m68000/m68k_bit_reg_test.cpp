// BTST, BCHG, BCLR and BSET on a data register and on the first memory
// modes, BTST Dn,#imm and TAS Dn on the recording rig: bit numbers modulo 32
// and 8, the static word before the displacement, Z from the bit before
// each change with N, V, C and X kept.
#include "m68k_rig.h"

#include <gtest/gtest.h>

namespace {

using m68k_test::core;
using m68k_test::logged_access;
using m68k_test::m68k_rig;

using m68k_test::ccr;

// An array cannot hold references, so the device types are kept as pointers and each test
// dereferences one to build its rig.
const std::remove_reference_t<device_type> *const types[] = { &M68000, &SCC68070_TEST, &M68010, &M68020 };

TEST(M68kBitRegister, OperationsOnADataRegister)
{
	// d1 is the bit number going in and also the value D1 must still hold afterwards; z is the Z
	// flag expected after the instruction.
	struct reg_case { const char *what; std::vector<u16> words; u32 d0, d1, d0_out; bool z; };
	// A register operand uses the low five bits of the number: $ff10 gives 16, so BCHG clears
	// 0x00010000 and Z ends clear because the bit was 1. The immediate operand of BTST is a byte,
	// so 15 gives bit 7.
	const reg_case cases[] = {
		{ "BTST D1,D0, D1 = 33: bit 1", { 0x0300 }, 0x00000002, 33, 0x00000002, false },
		{ "BTST D1,D0, D1 = 33, bit 1 clear", { 0x0300 }, 0xfffffffd, 33, 0xfffffffd, true },
		{ "BSET #39,D0: bit 7", { 0x08c0, 0x0027 }, 0, 0, 0x00000080, true },
		{ "BSET #31,D0", { 0x08c0, 0x001f }, 0x7fffffff, 0, 0xffffffff, true },
		{ "BCLR D1,D0, D1 = 31", { 0x0380 }, 0x80000001, 31, 0x00000001, false },
		{ "BCLR #0,D0 of 0", { 0x0880, 0x0000 }, 0, 0, 0, true },
		{ "BCHG D1,D0, D1 = 0xffffffe0: bit 0", { 0x0340 }, 0x10, 0xffffffe0, 0x11, true },
		{ "BCHG #$ff10,D0: bit 16", { 0x0840, 0xff10 }, 0x00010000, 0, 0, false },
		{ "BTST D1,#$ff00, D1 = 0: the low byte", { 0x033c, 0xff00 }, 0, 0, 0, true },
		{ "BTST D1,#$00ff, D1 = 15: bit 7", { 0x033c, 0x00ff }, 0, 15, 0, false },
	};
	for (auto const *type : types)
	{
		m68k_rig rig(*type);
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		for (const reg_case &c : cases)
			for (u32 flags : { 0x00U, 0x1bU })
			{
				SCOPED_TRACE(std::string(cpu.shortname()) + " " + c.what);
				r[0] = c.d0;
				r[1] = c.d1;
				// Z starts as the opposite of the expected value, so an instruction that leaves it
				// alone fails. 0x1b is X, N, V and C together; running with all four clear and
				// then all four set shows that none is changed either way.
				core::set_sr_noint(cpu, 0x2700 | flags | (c.z ? 0 : 4));
				rig.exec(c.words);
				EXPECT_EQ(m68k_rig::CODE + 2 * c.words.size(), core::pc(cpu));
				EXPECT_EQ(c.d0_out, r[0]);
				EXPECT_EQ(c.d1, r[1]);
				EXPECT_EQ(flags | (c.z ? 4 : 0), ccr(cpu));
				// The operand is a register or comes with the instruction words, so nothing may be
				// logged as a data access.
				EXPECT_TRUE(rig.data_log().empty());
			}
	}
}

TEST(M68kBitRegister, ChangeTwiceRestores)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	r[0] = 0x12345678;
	r[1] = 3;
	// BCHG D1,D0: bit 3 set, then clear; Z each time from the bit before
	rig.exec({ 0x0340 });
	EXPECT_EQ(0x12345670U, r[0]);
	EXPECT_EQ(0U, ccr(cpu) & 4);
	rig.exec({ 0x0340 });
	EXPECT_EQ(0x12345678U, r[0]);
	EXPECT_EQ(4U, ccr(cpu) & 4);
	// the same on a byte: BCHG #10,(A0) inverts bit 2
	r[8] = 0x3000;
	rig.poke8(0x3000, 0x5a);
	rig.exec({ 0x0850, 0x000a });
	// 0x5a has bit 2 clear, so here the first change sets Z and the second clears it, the reverse
	// of the register run above.
	EXPECT_EQ(0x5e, rig.peek8(0x3000));
	EXPECT_EQ(4U, ccr(cpu) & 4);
	rig.exec({ 0x0850, 0x000a });
	EXPECT_EQ(0x5a, rig.peek8(0x3000));
	EXPECT_EQ(0U, ccr(cpu) & 4);
}

TEST(M68kBitRegister, MemoryForms)
{
	struct mem_case { const char *what; std::vector<u16> words; u32 a, a_out; offs_t at; u8 before, after; bool z; };
	// A0 or A7 = a; D1 = 9
	const mem_case cases[] = {
		{ "BTST D1,(A0): bit 1", { 0x0310 }, 0x3000, 0x3000, 0x3000, 0x02, 0x02, false },
		{ "BCLR #3,(A0)+ steps 1", { 0x0898, 0x0003 }, 0x3000, 0x3001, 0x3000, 0x08, 0x00, false },
		{ "BCLR #3,(A7)+ steps 2", { 0x089f, 0x0003 }, 0x3000, 0x3002, 0x3000, 0x00, 0x00, true },
		{ "BSET #0,-(A7) steps 2", { 0x08e7, 0x0000 }, 0x3002, 0x3000, 0x3000, 0x00, 0x01, true },
		{ "BSET D1,-(A0) steps 1", { 0x03e0 }, 0x3001, 0x3000, 0x3000, 0x00, 0x02, true },
		{ "BSET #7,(A0) at an odd address", { 0x08d0, 0x0007 }, 0x3001, 0x3001, 0x3001, 0x00, 0x80, true },
		{ "BCHG #$0102,(-4,A0): the bit's word first", { 0x0868, 0x0102, 0xfffc }, 0x3005, 0x3005, 0x3001, 0x04, 0x00, false },
		{ "BCLR D1,($3001).W", { 0x03b8, 0x3001 }, 0, 0, 0x3001, 0xff, 0xfd, false },
		{ "BTST #7,($3000).W", { 0x0838, 0x0007, 0x3000 }, 0, 0, 0x3000, 0x7f, 0x7f, true },
	};
	for (auto const *type : types)
	{
		m68k_rig rig(*type);
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		for (const mem_case &c : cases)
		{
			SCOPED_TRACE(std::string(cpu.shortname()) + " " + c.what);
			// The low six opcode bits hold the addressing mode and register: 0x1f is (A7)+ and
			// 0x27 is -(A7). Those rows load and check r[15], the others r[8].
			bool const a7 = ((c.words[0] & 0x3f) == 0x1f) || ((c.words[0] & 0x3f) == 0x27);
			// A7 is the stack pointer too, so its value is kept and put back after the checks;
			// later rows then start with the rig's own stack.
			u32 const ssp = r[15];
			r[a7 ? 15 : 8] = c.a;
			r[1] = 9;
			rig.poke8(c.at, c.before);
			core::set_sr_noint(cpu, 0x271b);
			rig.exec(c.words);
			EXPECT_EQ(m68k_rig::CODE + 2 * c.words.size(), core::pc(cpu));
			EXPECT_EQ(c.a_out, r[a7 ? 15 : 8]);
			EXPECT_EQ(c.after, rig.peek8(c.at));
			EXPECT_EQ(0x1bU | (c.z ? 4 : 0), ccr(cpu));
			std::vector<logged_access> const data = rig.data_log();
			// Opcode bits 7-6 select the operation and 00 is BTST, which only reads. The others
			// read and then write, even when the byte does not change, as in BCLR on 0x00.
			bool const test_only = ((c.words[0] & 0xc0) == 0);
			ASSERT_EQ(test_only ? 1U : 2U, data.size());
			for (const logged_access &a : data)
				EXPECT_EQ(c.at, a.address);
			if (a7)
				r[15] = ssp;
		}
	}
}

TEST(M68kBitRegister, TestAndSetARegister)
{
	struct tas_case { u32 d0, d0_out, ccr_out; };
	// X set before each and kept; V and C cleared
	const tas_case cases[] = {
		{ 0x12345600, 0x12345680, 0x14 },
		{ 0x12345680, 0x12345680, 0x18 },
		{ 0xffffff41, 0xffffffc1, 0x10 },
	};
	for (auto const *type : types)
	{
		m68k_rig rig(*type);
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		for (const tas_case &c : cases)
		{
			SCOPED_TRACE(testing::Message() << cpu.shortname() << std::hex << " " << c.d0);
			r[0] = c.d0;
			// 0x13 sets X, V and C. N and Z must describe the byte before bit 7 is set: 0x41
			// becomes 0xc1 yet N stays clear, and 0x00 becomes 0x80 with Z set.
			core::set_sr_noint(cpu, 0x2713);
			rig.exec({ 0x4ac0 });
			EXPECT_EQ(c.d0_out, r[0]);
			EXPECT_EQ(c.ccr_out, ccr(cpu));
			EXPECT_TRUE(rig.data_log().empty());
		}
	}
}

TEST(M68kBitRegister, CostWhateverTheBit)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	for (u32 const bit : { 0U, 15U, 31U })
	{
		r[1] = bit;
		EXPECT_EQ(10, rig.exec({ 0x0380 }));   // BCLR D1,D0
		EXPECT_EQ(8, rig.exec({ 0x03c0 }));    // BSET D1,D0
		EXPECT_EQ(6, rig.exec({ 0x0300 }));    // BTST D1,D0
		// The static form has one more word to fetch and costs four cycles more than the 10 of
		// BCLR D1,D0.
		EXPECT_EQ(14, rig.exec({ 0x0880, u16(bit) }));   // BCLR #n,D0
	}
}

} // anonymous namespace
