// RTE by frame generation (the formats each accepts, what it releases, the
// format error, throwaway frames), STOP and RESET, with their callbacks,
// costs and the privilege rule.
#include "m68k_rig.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using m68k_test::core;
using m68k_test::logged_access;
using m68k_test::m68k_rig;

constexpr u32 VECTOR_PRIVILEGE = 8;
constexpr u32 VECTOR_FORMAT_ERROR = 14;

// SR, PC and (past the 68000) a format word at A7, the rest of the frame zero
void place_frame(m68k_rig &rig, u32 a7, u16 sr, u32 pc, u16 format_word)
{
	for (u32 a = a7; a < a7 + 96; a += 2)
		rig.poke16(a, 0);
	rig.poke16(a7, sr);
	rig.poke32(a7 + 2, pc);
	rig.poke16(a7 + 6, format_word);
}

TEST(M68kRte, ShortFrameOnThe68000)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	core::sp_bank(cpu)[0] = 0x5000;
	place_frame(rig, m68k_rig::SSP, 0x0000, 0x1234, 0xffff);
	EXPECT_EQ(20, rig.exec({ 0x4e73 }));
	EXPECT_EQ(0x1234U, core::pc(cpu));
	EXPECT_EQ(0x0000U, core::get_sr(cpu));
	EXPECT_EQ(0x5000U, core::da_regs(cpu)[15]);
	EXPECT_EQ(m68k_rig::SSP + 6, core::sp_bank(cpu)[4]);
	EXPECT_EQ(0U, core::instr_mode(cpu));
	EXPECT_EQ(0U, core::run_mode(cpu));
}

TEST(M68kRte, FormatsOfThe68010)
{
	struct format_case { u16 format_word; u16 sr; u32 released; };
	// format 8 comes off the supervisor stack whole, also when the new SR is the user's
	const format_case cases[] = { { 0x0000, 0x2700, 8 }, { 0x8008, 0x0000, 58 }, { 0x8008, 0x2000, 58 } };
	for (const auto *type : { &M68010, &SCC68070_TEST })
	{
		for (const format_case &c : cases)
		{
			m68k_rig rig(*type);
			m68000_base_device &cpu = rig.cpu();
			SCOPED_TRACE(testing::Message() << cpu.shortname() << ' ' << std::hex << c.format_word << ' ' << c.sr);
			core::sp_bank(cpu)[0] = 0x5000;
			place_frame(rig, m68k_rig::SSP, c.sr, 0x2468, c.format_word);
			EXPECT_EQ((type == &M68010) ? 24 : 39, rig.exec({ 0x4e73 }));
			EXPECT_EQ(0x2468U, core::pc(cpu));
			EXPECT_EQ(c.sr, core::get_sr(cpu));
			u32 const ssp = (c.sr & 0x2000) ? core::da_regs(cpu)[15] : core::sp_bank(cpu)[4];
			EXPECT_EQ(m68k_rig::SSP + c.released, ssp);
			EXPECT_EQ(0x5000U, core::sp_bank(cpu)[0]);
		}
	}
}

// the refused frame stays; a format-0 frame below it names the instruction
// after the RTE, and the whole RTE costs 4
TEST(M68kRte, FormatErrorBelowTheRefusedFrame)
{
	struct refused { device_type type; u16 format_word; };
	const refused cases[] = {
		{ M68010, 0x2008 }, { M68010, 0x1008 }, { SCC68070_TEST, 0x7008 },
		{ M68020, 0x9008 }, { M68020, 0xc008 }, { M68020, 0x3008 }, { M68040, 0x8008 },
	};
	for (const refused &c : cases)
	{
		m68k_rig rig(c.type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(testing::Message() << cpu.shortname() << ' ' << std::hex << c.format_word);
		core::set_sr_noint(cpu, 0x2715);
		place_frame(rig, m68k_rig::SSP, 0x0000, 0x2468, c.format_word);
		EXPECT_EQ(4, rig.exec({ 0x4e73 }, 0x3000));
		EXPECT_EQ(rig.sled() + 0x100 * VECTOR_FORMAT_ERROR, core::pc(cpu));
		u32 const a7 = m68k_rig::SSP - 8;
		EXPECT_EQ(a7, core::da_regs(cpu)[15]);
		EXPECT_EQ(0x2715, rig.peek16(a7));
		EXPECT_EQ(0x3002U, rig.peek32(a7 + 2));
		EXPECT_EQ(0x0038, rig.peek16(a7 + 6));
		EXPECT_EQ(c.format_word, rig.peek16(m68k_rig::SSP + 6));
	}
}

TEST(M68kRte, FormatsOfThe68020Group)
{
	struct format_case { u16 format_word; u32 released; };
	const format_case cases[] = { { 0x0000, 8 }, { 0x2008, 12 }, { 0x7008, 60 }, { 0xa008, 32 }, { 0xb008, 92 } };
	for (const format_case &c : cases)
	{
		m68k_rig rig(M68020);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(testing::Message() << std::hex << c.format_word);
		place_frame(rig, m68k_rig::SSP, 0x2700, 0x2468, c.format_word);
		EXPECT_EQ(20, rig.exec({ 0x4e73 }));
		EXPECT_EQ(0x2468U, core::pc(cpu));
		EXPECT_EQ(m68k_rig::SSP + c.released, core::da_regs(cpu)[15]);
	}
}

// a throwaway frame on the master stack whose SR selects the interrupt stack,
// where the frame that returns is read
TEST(M68kRte, ThrowawayFrameThenTheInterruptStack)
{
	m68k_rig rig(M68020);
	m68000_base_device &cpu = rig.cpu();
	core::sp_bank(cpu)[6] = m68k_rig::SSP;
	core::set_sr_noint(cpu, 0x3700);
	ASSERT_EQ(m68k_rig::SSP, core::da_regs(cpu)[15]);
	core::sp_bank(cpu)[4] = 0x6000;
	place_frame(rig, m68k_rig::SSP, 0x2700, 0x1111, 0x1064);
	place_frame(rig, 0x6000, 0x0015, 0x2468, 0x0078);
	core::sp_bank(cpu)[0] = 0x5000;
	rig.exec({ 0x4e73 });
	EXPECT_EQ(0x2468U, core::pc(cpu));
	EXPECT_EQ(0x0015U, core::get_sr(cpu));
	EXPECT_EQ(0x5000U, core::da_regs(cpu)[15]);
	EXPECT_EQ(m68k_rig::SSP + 8, core::sp_bank(cpu)[6]);
	EXPECT_EQ(0x6008U, core::sp_bank(cpu)[4]);
}

// the refused stack read reaches no bus; the address error's own frame on
// the same odd stack is refused too, and the processor halts
TEST(M68kRte, OddStackRefusedAtTheFirstRead)
{
	for (const auto *type : { &M68000, &M68010 })
	{
		m68k_rig rig(*type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		core::da_regs(cpu)[15] = 0x7001;
		place_frame(rig, 0x7000, 0x2700, 0x2468, 0x0000);
		rig.exec({ 0x4e73 });
		for (const logged_access &a : rig.log)
			EXPECT_NE(5U, a.fc) << a.dir << ' ' << std::hex << a.address;
		EXPECT_EQ(2U, core::stop_state(cpu) & 2);
	}
}

TEST(M68kRte, CallbackOnceBeforeAnyStackReadAndNeverInUserMode)
{
	m68k_rig rig(M68010);
	m68000_base_device &cpu = rig.cpu();
	struct call { int state; std::size_t data_reads; };
	std::vector<call> calls;
	cpu.set_rte_instr_callback([&calls, &rig] (int state) {
		std::size_t reads = 0;
		for (const logged_access &a : rig.log)
			reads += (a.dir == 'r') && (a.fc == 5);
		calls.push_back({ state, reads });
	}, "rte");
	place_frame(rig, m68k_rig::SSP, 0x2700, 0x2468, 0x0000);
	rig.exec({ 0x4e73 });
	ASSERT_EQ(1U, calls.size());
	EXPECT_EQ(1, calls[0].state);
	EXPECT_EQ(0U, calls[0].data_reads);
	EXPECT_EQ(0x2468U, core::pc(cpu));
	// from user mode: the privilege violation, no call
	core::set_sr_noint(cpu, 0x0000);
	core::sp_bank(cpu)[4] = m68k_rig::SSP;
	rig.exec({ 0x4e73 });
	EXPECT_EQ(rig.sled() + 0x100 * VECTOR_PRIVILEGE, core::pc(cpu));
	EXPECT_EQ(1U, calls.size());
}

TEST(M68kStop, PendingInterruptTakenAtOnce)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	core::int_level(cpu) = 0x300;
	// STOP #0x2000 under a pending level 3: the interrupt, and no stop
	rig.exec({ 0x4e72, 0x2000 });
	EXPECT_EQ(rig.sled() + 0x100 * 27, core::pc(cpu));
	EXPECT_EQ(0U, core::stop_state(cpu));
	EXPECT_EQ(0x2300U, core::get_sr(cpu));
	EXPECT_EQ(m68k_rig::CODE + 4, rig.peek32(m68k_rig::SSP - 4));
}

TEST(M68kStop, WaitsForALevelAboveTheMask)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	rig.load(m68k_rig::CODE, { 0x4e72, 0x2700 });
	core::pc(cpu) = m68k_rig::CODE;
	core::pref_addr(cpu) = 0xffffffff;
	// the slice ends at once, the row's 4 below zero
	EXPECT_EQ(-4, core::run(cpu, 100));
	EXPECT_EQ(1U, core::stop_state(cpu));
	EXPECT_EQ(m68k_rig::CODE + 4, core::pc(cpu));
	// stopped: a whole slice spent without an instruction, level 3 not enough
	core::set_input(cpu, 3, LINE_ASSERT);
	rig.log.clear();
	EXPECT_LE(core::run(cpu, 1000), 0);
	EXPECT_TRUE(rig.log.empty());
	EXPECT_EQ(1U, core::stop_state(cpu));
	// level 7 wakes it
	core::set_input(cpu, 7, LINE_ASSERT);
	core::run(cpu, 1);
	EXPECT_EQ(0U, core::stop_state(cpu));
	EXPECT_EQ(rig.sled() + 0x100 * 31, core::pc(cpu));
	EXPECT_EQ(m68k_rig::CODE + 4, rig.peek32(m68k_rig::SSP - 4));
}

TEST(M68kReset, CostPerModelAndTheCallback)
{
	struct column { device_type type; int cycles; };
	const column columns[] = { { M68000, 132 }, { SCC68070_TEST, 154 }, { M68010, 130 }, { M68020, 518 }, { M68040, 518 } };
	for (const column &c : columns)
	{
		m68k_rig rig(c.type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		std::vector<int> calls;
		cpu.set_reset_instr_callback([&calls] (int state) { calls.push_back(state); }, "reset");
		core::da_regs(cpu)[3] = 0x12345678;
		EXPECT_EQ(c.cycles, rig.exec({ 0x4e70 }));
		EXPECT_EQ(std::vector<int>{ 1 }, calls);
		EXPECT_EQ(m68k_rig::CODE + 2, core::pc(cpu));
		EXPECT_EQ(0x12345678U, core::da_regs(cpu)[3]);
		EXPECT_EQ(0x2700U, core::get_sr(cpu));
	}
}

TEST(M68kControl, PrivilegedInUserMode)
{
	for (const std::vector<u16> &words : { std::vector<u16>{ 0x4e73 }, std::vector<u16>{ 0x4e70 }, std::vector<u16>{ 0x4e72, 0x2000 } })
	{
		m68k_rig rig(M68020);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(testing::Message() << std::hex << words[0]);
		int resets = 0;
		cpu.set_reset_instr_callback([&resets] (int) { resets++; }, "reset");
		core::set_sr_noint(cpu, 0x0000);
		core::sp_bank(cpu)[4] = m68k_rig::SSP;
		rig.exec(words);
		EXPECT_EQ(rig.sled() + 0x100 * VECTOR_PRIVILEGE, core::pc(cpu));
		EXPECT_EQ(0, resets);
		EXPECT_EQ(0U, core::stop_state(cpu));
	}
}

} // anonymous namespace
