// TAS on memory, CAS and CAS2: flags, the write made or refused, the
// registers a failed compare loads, the successful swap's 3 cycles and the
// TAS write-back callback of the 68000 group.
#include "m68k_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using m68k_test::core;
using m68k_test::logged_access;
using m68k_test::m68k_rig;

std::vector<logged_access> data_accesses(const m68k_rig &rig)
{
	std::vector<logged_access> data;
	for (const logged_access &a : rig.log)
		if (a.fc == 5)
			data.push_back(a);
	return data;
}

TEST(M68kTas, FlagsFromTheByteAndBit7WrittenBack)
{
	struct byte_case { u8 value; u32 sr; };
	// X set beforehand stays; N from bit 7, Z from zero
	const byte_case cases[] = { { 0x00, 0x2714 }, { 0x80, 0x2718 }, { 0x41, 0x2710 } };
	for (const auto *type : { &M68000, &M68020 })
	{
		for (const byte_case &c : cases)
		{
			m68k_rig rig(*type);
			m68000_base_device &cpu = rig.cpu();
			SCOPED_TRACE(testing::Message() << cpu.shortname() << ' ' << std::hex << int(c.value));
			core::set_sr_noint(cpu, 0x2713);
			core::da_regs(cpu)[8] = 0x3001;
			rig.poke8(0x3001, c.value);
			// TAS (A0)
			EXPECT_EQ((type == &M68000) ? 18 : 16, rig.exec({ 0x4ad0 }));
			EXPECT_EQ(c.sr, core::get_sr(cpu));
			EXPECT_EQ(c.value | 0x80, rig.peek8(0x3001));
			std::vector<logged_access> const data = data_accesses(rig);
			ASSERT_EQ(2U, data.size());
			EXPECT_EQ('r', data[0].dir);
			EXPECT_EQ(1, data[0].size);
			EXPECT_EQ((logged_access{ 'w', 0x3001, 1, 5, u32(c.value | 0x80), c.sr }), data[1]);
		}
	}
	// TAS -(A7) steps A7 by 2
	m68k_rig rig;
	rig.exec({ 0x4ae7 });
	EXPECT_EQ(m68k_rig::SSP - 2, core::da_regs(rig.cpu())[15]);
	EXPECT_EQ(0x80, rig.peek8(m68k_rig::SSP - 2));
}

TEST(M68kTas, WriteBackCallbackOnThe68000GroupOnly)
{
	for (const auto *type : { &M68000, &M68010, &M68020 })
	{
		struct call { offs_t address; u8 value; u8 mask; };
		std::vector<call> calls;
		m68k_test::m68k_machine m(m68k_test::of(*type, [&calls] (m68000_base_device &c) {
			c.set_tas_write_callback([&calls] (address_space &, offs_t address, u8 value, u8 mask) { calls.push_back({ address, value, mask }); }, "tas");
		}));
		m68000_base_device &cpu = m.cpu();
		SCOPED_TRACE(cpu.shortname());
		core::set_sr_noint(cpu, 0x2700);
		core::da_regs(cpu)[15] = 0x8000;
		core::da_regs(cpu)[8] = 0x3000;
		m.program().write_byte(0x3000, 0x00);
		m.load(0x1000, { 0x4ad0 });
		core::pc(cpu) = 0x1000;
		core::pref_addr(cpu) = 0xffffffff;
		core::reset_cycles(cpu) = 0;
		core::run(cpu, 1);
		// the flags either way; the byte only where there is no callback to take it
		EXPECT_EQ(0x2704U, core::get_sr(cpu));
		if (type == &M68020)
		{
			EXPECT_TRUE(calls.empty());
			EXPECT_EQ(0x80, m.peek8(0x3000));
		}
		else
		{
			ASSERT_EQ(1U, calls.size());
			EXPECT_EQ(0x3000U, calls[0].address);
			EXPECT_EQ(0x80, calls[0].value);
			EXPECT_EQ(0xff, calls[0].mask);
			EXPECT_EQ(0x00, m.peek8(0x3000));
		}
	}
}

TEST(M68kCas, SwapOrLoadAtEachSize)
{
	struct cas_case { const char *what; u16 word; u32 operand; u32 dc; u32 du; u32 memory_after; u32 dc_after; int cycles; u32 ccr; };
	// CAS Dc,Du,(A0) with Dc = D1, Du = D2
	const cas_case cases[] = {
		{ "byte equal", 0x0ad0, 0x42, 0xaaaaaa42, 0xbbbbbb99, 0x99, 0xaaaaaa42, 16 + 3, 0x04 },
		{ "byte unequal", 0x0ad0, 0x43, 0xaaaaaa42, 0xbbbbbb99, 0x43, 0xaaaaaa43, 16, 0x00 },
		{ "word equal", 0x0cd0, 0x8000, 0x12348000, 0x5678abcd, 0xabcd, 0x12348000, 16 + 3, 0x04 },
		{ "word unequal", 0x0cd0, 0x7fff, 0x12348000, 0x5678abcd, 0x7fff, 0x12347fff, 16, 0x0b },
		{ "long unequal", 0x0ed0, 0x00000001, 0x00000002, 0, 0x00000001, 0x00000001, 16, 0x09 },
	};
	for (const cas_case &c : cases)
	{
		m68k_rig rig(M68020);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(c.what);
		int const size = (c.word == 0x0ad0) ? 1 : (c.word == 0x0cd0) ? 2 : 4;
		core::set_sr_noint(cpu, 0x2700);
		core::da_regs(cpu)[8] = 0x3001;
		core::da_regs(cpu)[1] = c.dc;
		core::da_regs(cpu)[2] = c.du;
		if (size == 1)
			rig.poke8(0x3001, u8(c.operand));
		else if (size == 2)
			rig.poke16(0x3001, u16(c.operand));
		else
			rig.poke32(0x3001, c.operand);
		EXPECT_EQ(c.cycles, rig.exec({ c.word, 0x0081 }));
		u32 const memory = (size == 1) ? rig.peek8(0x3001) : (size == 2) ? rig.peek16(0x3001) : rig.peek32(0x3001);
		EXPECT_EQ(c.memory_after, memory);
		EXPECT_EQ(c.dc_after, core::da_regs(cpu)[1]);
		EXPECT_EQ(c.ccr | 0x2700, core::get_sr(cpu));
		// a failed compare writes nothing
		bool const wrote = std::any_of(rig.log.begin(), rig.log.end(), [] (const logged_access &a) { return a.dir == 'w'; });
		EXPECT_EQ(c.cycles > 16, wrote);
	}
	// no row before the 68020
	m68k_rig old(M68010);
	old.exec({ 0x0ad0, 0x0081 });
	EXPECT_EQ(old.sled() + 0x400, core::pc(old.cpu()));
}

TEST(M68kCas, TraceMarkedOnEveryExecution)
{
	m68k_rig rig(M68020);
	m68000_base_device &cpu = rig.cpu();
	core::set_sr_noint(cpu, 0x6700);
	core::da_regs(cpu)[8] = 0x3000;
	rig.exec({ 0x0cd0, 0x0081 });
	EXPECT_EQ(rig.sled() + 0x900, core::pc(cpu));
}

struct cas2_setup
{
	u32 rn1, rn2;           // register numbers 0-15
	u32 operand1, operand2;
	u32 dc1, dc2;           // D1 and D2 unless the same
	bool same_dc = false;
};

// CAS2.W or .L D1:D2,D3:D4,(Rn1):(Rn2) at 0x3000 and 0x3010
int run_cas2(m68k_rig &rig, bool longs, const cas2_setup &s)
{
	m68000_base_device &cpu = rig.cpu();
	core::set_sr_noint(cpu, 0x2700);
	core::da_regs(cpu)[s.rn1] = 0x3000;
	core::da_regs(cpu)[s.rn2] = 0x3010;
	core::da_regs(cpu)[1] = s.dc1;
	core::da_regs(cpu)[2] = s.same_dc ? s.dc1 : s.dc2;
	core::da_regs(cpu)[3] = 0x33333333;
	core::da_regs(cpu)[4] = 0x44444444;
	if (longs)
	{
		rig.poke32(0x3000, s.operand1);
		rig.poke32(0x3010, s.operand2);
	}
	else
	{
		rig.poke16(0x3000, u16(s.operand1));
		rig.poke16(0x3010, u16(s.operand2));
	}
	u32 const dc2 = s.same_dc ? 1 : 2;
	u16 const first = u16((s.rn1 << 12) | (3 << 6) | 1);
	u16 const second = u16((s.rn2 << 12) | (4 << 6) | dc2);
	return rig.exec({ u16(longs ? 0x0efc : 0x0cfc), first, second });
}

TEST(M68kCas2, BothEqualSwapsBoth)
{
	m68k_rig rig(M68020);
	m68000_base_device &cpu = rig.cpu();
	EXPECT_EQ(12 + 3, run_cas2(rig, true, { 8, 9, 0x11, 0x22, 0x11, 0x22 }));
	EXPECT_EQ(0x33333333U, rig.peek32(0x3000));
	EXPECT_EQ(0x44444444U, rig.peek32(0x3010));
	EXPECT_EQ(0x2704U, core::get_sr(cpu));
	// both reads before the first write, then Du1 before Du2
	std::vector<logged_access> const data = data_accesses(rig);
	ASSERT_EQ(4U, data.size());
	EXPECT_EQ('r', data[0].dir);
	EXPECT_EQ('r', data[1].dir);
	EXPECT_EQ(0x3000U, data[2].address);
	EXPECT_EQ(0x3010U, data[3].address);
}

TEST(M68kCas2, FailedCompareLoadsBothCompareRegisters)
{
	struct cas2_case { const char *what; cas2_setup setup; u32 dc1_after, dc2_after; u32 ccr; };
	const cas2_case cases[] = {
		// the first compare fails: Dc2 still takes operand 2; the flags are the first compare's
		{ "first fails, data registers", { 0, 5, 0x8000, 0x1234, 0xaaaa0001, 0xbbbb0000 }, 0xaaaa8000, 0xbbbb1234, 0x02 },
		// an address register as Rn widens the load to the whole Dc
		{ "first fails, address registers", { 8, 9, 0x8000, 0x0005, 0xaaaa0001, 0xbbbb0001 }, 0xffff8000, 0x00000005, 0x02 },
		// the second fails: its flags
		{ "second fails", { 8, 9, 0x0001, 0x0005, 0xaaaa0001, 0xbbbb0006 }, 0x00000001, 0x00000005, 0x09 },
		// Dc1 = Dc2 = D1: operand 2 is what stays; D2 is no operand here
		{ "same compare register", { 8, 9, 0x0007, 0x0009, 0x00000001, 0, true }, 0x00000009, 0x00000001, 0x00 },
	};
	for (const cas2_case &c : cases)
	{
		m68k_rig rig(M68020);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(c.what);
		EXPECT_EQ(12, run_cas2(rig, false, c.setup));
		EXPECT_EQ(c.dc1_after, core::da_regs(cpu)[1]);
		EXPECT_EQ(c.dc2_after, core::da_regs(cpu)[2]);
		EXPECT_EQ(c.ccr | 0x2700, core::get_sr(cpu));
		for (const logged_access &a : rig.log)
			EXPECT_NE('w', a.dir);
	}
}

} // anonymous namespace
