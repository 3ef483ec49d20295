// CMPM, CLR and TST on registers and their first memory modes, on the
// recording rig: CMPM's two steps in order with the A7 rows, CLR's read
// before its write on the 68000 alone, and TST's 68020 operands (An,
// (d16,PC), #imm).
#include "m68k_rig.h"

#include <gtest/gtest.h>

namespace {

using m68k_test::core;
using m68k_test::logged_access;
using m68k_test::m68k_rig;

using m68k_test::ccr;

// CMPM.B with A7 steps 2 for A7 and 1 for any other register; Ay's operand
// comes first, so with Ax = Ay the destination is the next element
TEST(M68kCompare, CmpmStepsAndOrder)
{
	struct step { const char *what; u16 opcode; int ax, ay; u32 start; u32 ax_after, ay_after; offs_t source, destination; int cycles; };
	const step steps[] = {
		{ "CMPM.B (A7)+,(A7)+", 0xbf0f, 15, 15, 0x3000, 0x3004, 0x3004, 0x3000, 0x3002, 12 },
		{ "CMPM.B (A3)+,(A3)+", 0xb70b, 11, 11, 0x3000, 0x3002, 0x3002, 0x3000, 0x3001, 12 },
		{ "CMPM.B (A7)+,(A0)+", 0xb10f, 8, 15, 0x3000, 0x3001, 0x3002, 0x3000, 0x3000, 12 },
		{ "CMPM.B (A0)+,(A7)+", 0xbf08, 15, 8, 0x3000, 0x3002, 0x3001, 0x3000, 0x3000, 12 },
		{ "CMPM.W (A1)+,(A2)+", 0xb549, 10, 9, 0x3000, 0x3002, 0x3002, 0x3000, 0x3000, 12 },
		{ "CMPM.L (A1)+,(A1)+", 0xb389, 9, 9, 0x3000, 0x3008, 0x3008, 0x3000, 0x3004, 20 },
	};
	for (const step &s : steps)
	{
		SCOPED_TRACE(s.what);
		m68k_rig rig;
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		r[s.ax] = s.start;
		r[s.ay] = s.start;
		for (offs_t a = 0x3000; a < 0x3010; a++)
			rig.poke8(a, u8(0x10 + a));
		core::set_sr_noint(cpu, 0x2710);
		EXPECT_EQ(s.cycles, rig.exec({ s.opcode }));
		EXPECT_EQ(s.ax_after, r[s.ax]);
		EXPECT_EQ(s.ay_after, r[s.ay]);
		std::vector<logged_access> const data = rig.data_log();
		ASSERT_FALSE(data.empty());
		EXPECT_EQ(s.source, data.front().address);
		// a long is two words on the 16-bit bus: the destination's first access halfway
		EXPECT_EQ(s.destination, data[data.size() / 2].address);
		for (const logged_access &a : data)
			EXPECT_EQ('r', a.dir);
		// with one register the destination is the next, larger element: no
		// borrow, X kept
		if (s.ax == s.ay)
		{
			EXPECT_EQ(0x10U, ccr(cpu));
		}
	}
	// an odd Ay on the 68000: refused at the source read with Ay stepped, Ax and the flags kept
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	r[9] = 0x3001;
	r[10] = 0x3100;
	core::set_sr_noint(cpu, 0x2704);
	rig.exec({ 0xb549 });
	EXPECT_EQ(rig.sled() + 0x300, core::pc(cpu));
	EXPECT_EQ(0x3003U, r[9]);
	EXPECT_EQ(0x3100U, r[10]);
	EXPECT_EQ(0x3001U, core::aerr_address(cpu));
	EXPECT_EQ(0x10U, core::aerr_write_mode(cpu));
	EXPECT_EQ(0x04U, core::get_sr(cpu) & 0x1f) << "the frame's status word keeps the flags";
}

// CLR: a data register's low part; on memory one read and one write on the
// 68000, one write elsewhere; an odd word refused as a read on the 68000 and
// as a write on the 68010 and SCC68070
TEST(M68kCompare, Clear)
{
	m68k_rig regs;
	m68000_base_device &c = regs.cpu();
	struct reg_case { u16 opcode; u32 after; int cycles; };
	for (const reg_case &k : { reg_case { 0x4200, 0x12345600, 4 }, reg_case { 0x4240, 0x12340000, 4 }, reg_case { 0x4280, 0, 6 } })
	{
		core::da_regs(c)[0] = 0x12345678;
		core::set_sr_noint(c, 0x271b);
		EXPECT_EQ(k.cycles, regs.exec({ k.opcode }));
		EXPECT_EQ(k.after, core::da_regs(c)[0]);
		EXPECT_EQ(0x14U, ccr(c));
		EXPECT_TRUE(regs.data_log().empty());
	}

	struct mem_case { const char *what; std::vector<u16> words; int size; u32 a0, a7; offs_t at; u32 a0_after, a7_after; };
	const mem_case cases[] = {
		{ "CLR.B (A0)", { 0x4210 }, 1, 0x3001, 0x8000, 0x3001, 0x3001, 0x8000 },
		{ "CLR.B (A0)+", { 0x4218 }, 1, 0x3001, 0x8000, 0x3001, 0x3002, 0x8000 },
		{ "CLR.B (A7)+", { 0x421f }, 1, 0, 0x3000, 0x3000, 0, 0x3002 },
		{ "CLR.B -(A0)", { 0x4220 }, 1, 0x3001, 0x8000, 0x3000, 0x3000, 0x8000 },
		{ "CLR.B -(A7)", { 0x4227 }, 1, 0, 0x3002, 0x3000, 0, 0x3000 },
		{ "CLR.B (3,A0)", { 0x4228, 0x0003 }, 1, 0x3000, 0x8000, 0x3003, 0x3000, 0x8000 },
		{ "CLR.B (0x3005).W", { 0x4238, 0x3005 }, 1, 0, 0x8000, 0x3005, 0, 0x8000 },
		{ "CLR.W (A0)", { 0x4250 }, 2, 0x3000, 0x8000, 0x3000, 0x3000, 0x8000 },
		{ "CLR.W (A0)+", { 0x4258 }, 2, 0x3000, 0x8000, 0x3000, 0x3002, 0x8000 },
		{ "CLR.W -(A0)", { 0x4260 }, 2, 0x3002, 0x8000, 0x3000, 0x3000, 0x8000 },
		{ "CLR.W (2,A0)", { 0x4268, 0x0002 }, 2, 0x3000, 0x8000, 0x3002, 0x3000, 0x8000 },
		{ "CLR.W (0x3004).W", { 0x4278, 0x3004 }, 2, 0, 0x8000, 0x3004, 0, 0x8000 },
		{ "CLR.L (A0)", { 0x4290 }, 4, 0x3000, 0x8000, 0x3000, 0x3000, 0x8000 },
		{ "CLR.L (A0)+", { 0x4298 }, 4, 0x3000, 0x8000, 0x3000, 0x3004, 0x8000 },
		{ "CLR.L -(A0)", { 0x42a0 }, 4, 0x3004, 0x8000, 0x3000, 0x3000, 0x8000 },
		{ "CLR.L (4,A0)", { 0x42a8, 0x0004 }, 4, 0x3000, 0x8000, 0x3004, 0x3000, 0x8000 },
		{ "CLR.L (0x3008).W", { 0x42b8, 0x3008 }, 4, 0, 0x8000, 0x3008, 0, 0x8000 },
	};
	for (device_type type : { std::cref(M68000), std::cref(SCC68070_TEST), std::cref(M68010), std::cref(M68020) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		bool const reads = type == M68000;
		for (const mem_case &k : cases)
		{
			SCOPED_TRACE(testing::Message() << cpu.shortname() << ' ' << k.what);
			r[8] = k.a0;
			r[15] = k.a7;
			for (offs_t a = 0x3000; a < 0x3010; a++)
				rig.poke8(a, 0xa5);
			core::set_sr_noint(cpu, 0x271b);
			rig.exec(k.words);
			EXPECT_EQ(k.a0_after, r[8]);
			EXPECT_EQ(k.a7_after, r[15]);
			EXPECT_EQ(0x14U, ccr(cpu));
			for (offs_t a = 0x3000; a < 0x3010; a++)
				EXPECT_EQ(((a >= k.at) && (a < k.at + k.size)) ? 0x00 : 0xa5, rig.peek8(a)) << std::hex << a;
			// the 16-bit buses move a long as two words
			std::string dirs;
			for (const logged_access &a : rig.data_log())
			{
				EXPECT_TRUE((a.address >= k.at) && (a.address + a.size <= k.at + k.size)) << testing::PrintToString(a);
				dirs += a.dir;
			}
			std::string const once = (k.size == 4) && (type != M68020) ? "ww" : "w";
			EXPECT_EQ(reads ? std::string(once.size(), 'r') + once : once, dirs);
		}
		// CLR.W (A0) at an odd address: refused before any write, as a read on the 68000 only
		if (type == M68020)
			continue;
		SCOPED_TRACE(cpu.shortname());
		r[8] = 0x3001;
		rig.poke16(0x3000, 0x1234);
		rig.poke16(0x3002, 0x5678);
		core::set_sr_noint(cpu, 0x2700);
		rig.exec({ 0x4250 });
		EXPECT_EQ(rig.sled() + 0x300, core::pc(cpu));
		EXPECT_EQ(0x3001U, core::aerr_address(cpu));
		EXPECT_EQ(reads ? 0x10U : 0x00U, core::aerr_write_mode(cpu));
		EXPECT_EQ(0x12345678U, rig.peek32(0x3000));
	}
}

// TST: N and Z from the operand, V and C cleared, X kept; An, (d16,PC) and
// #imm from the 68020 on (illegal before it); a PC-relative byte at an odd
// address is the low byte of the word below it, with no address error
TEST(M68kCompare, Test)
{
	// length: the words the instruction itself takes
	struct tst { const char *what; std::vector<u16> words; u32 length; u32 a0; u32 ccr_out; int cycles_020; };
	const tst cases[] = {
		{ "TST.W A0, low word zero", { 0x4a48 }, 1, 0x12340000, 0x14, 2 },
		{ "TST.W A0, low word negative", { 0x4a48 }, 1, 0x00008000, 0x18, 2 },
		{ "TST.L A0", { 0x4a88 }, 1, 0x80000000, 0x18, 2 },
		// (3,PC) is the odd address opcode + 5, the low byte of the word at + 4
		{ "TST.B (3,PC) at an odd address", { 0x4a3a, 0x0003, 0x0080 }, 2, 0, 0x18, 0 },
		{ "TST.B (2,PC)", { 0x4a3a, 0x0002, 0x0080 }, 2, 0, 0x14, 0 },
		{ "TST.W (0,PC)", { 0x4a7a, 0x0000 }, 2, 0, 0x14, 0 },
		{ "TST.B #imm, the high byte ignored", { 0x4a3c, 0x8000 }, 2, 0, 0x14, 0 },
		{ "TST.W #imm", { 0x4a7c, 0x8000 }, 2, 0, 0x18, 0 },
		{ "TST.L #imm", { 0x4abc, 0x0000, 0x0001 }, 3, 0, 0x10, 0 },
	};
	for (device_type type : { std::cref(M68020), std::cref(FSCPU32), std::cref(MCF5206E), std::cref(M68000), std::cref(M68010) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		bool const present = (type != M68000) && (type != M68010);
		for (const tst &t : cases)
		{
			SCOPED_TRACE(testing::Message() << cpu.shortname() << ' ' << t.what);
			core::da_regs(cpu)[8] = t.a0;
			core::set_sr_noint(cpu, 0x2713);
			int const cycles = rig.exec(t.words);
			if (!present)
			{
				EXPECT_EQ(rig.sled() + 0x400, core::pc(cpu)) << "illegal";
				continue;
			}
			EXPECT_EQ(m68k_rig::CODE + 2 * t.length, core::pc(cpu));
			EXPECT_EQ(t.ccr_out, ccr(cpu));
			if ((type == M68020) && t.cycles_020)
			{
				EXPECT_EQ(t.cycles_020, cycles);
			}
			EXPECT_TRUE(rig.data_log().empty());
		}
	}
	// the memory forms on the 68000: TST.B -(A7) by 2, TST.W (A0)+ by 2
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	r[15] = 0x3002;
	rig.poke8(0x3000, 0x00);
	core::set_sr_noint(cpu, 0x2700);
	EXPECT_EQ(10, rig.exec({ 0x4a27 }));
	EXPECT_EQ(0x3000U, r[15]);
	EXPECT_EQ(0x04U, ccr(cpu));
	r[8] = 0x3000;
	rig.poke16(0x3000, 0x8001);
	EXPECT_EQ(8, rig.exec({ 0x4a58 }));
	EXPECT_EQ(0x3002U, r[8]);
	EXPECT_EQ(0x08U, ccr(cpu));
}

} // anonymous namespace
