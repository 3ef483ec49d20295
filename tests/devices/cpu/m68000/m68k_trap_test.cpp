// The exception-raising handlers: TRAP #n, TRAPV, TRAPcc, line A, line F and
// BKPT, their frames, stacked PCs and whole costs per column, through the
// recording rig and the real loop.
#include "m68k_rig.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

using m68k_test::core;
using m68k_test::m68k_rig;

// the frame an exception leaves at A7: SR, PC and, past the 68008, the format/vector word
struct frame { u16 sr; u32 pc; u16 format; };
frame frame_at(const m68k_rig &rig, u32 a7) { return { rig.peek16(a7), rig.peek32(a7 + 2), rig.peek16(a7 + 6) }; }

TEST(M68kTrap, TrapNFromUserModeByColumn)
{
	struct column { device_type type; u32 vbr; u32 a7; u16 format; int cycles; };
	// TRAP #3 at 0x1000, S clear, USP 0x8000, ISP 0x4000
	const column columns[] = {
		{ M68000, 0, 0x3ffa, 0, 38 },
		{ M68010, 0x10000, 0x3ff8, 0x008c, 42 },
		{ SCC68070_TEST, 0, 0x3ff8, 0x008c, 42 },
		{ M68020, 0, 0x3ff8, 0x008c, 24 },
	};
	for (const column &c : columns)
	{
		m68k_rig rig(c.type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		core::vbr(cpu) = c.vbr;
		rig.poke32(c.vbr + 0x8c, 0x5000);
		core::set_sr_noint(cpu, 0x0015);
		core::sp_bank(cpu)[4] = 0x4000;
		core::da_regs(cpu)[15] = 0x8000;
		EXPECT_EQ(c.cycles, rig.exec({ 0x4e43 }));
		EXPECT_EQ(0x8000U, core::sp_bank(cpu)[0]);
		EXPECT_EQ(4U, core::flag_s(cpu));
		EXPECT_EQ(c.a7, core::da_regs(cpu)[15]);
		frame const f = frame_at(rig, c.a7);
		EXPECT_EQ(0x0015, f.sr);
		EXPECT_EQ(0x1002U, f.pc);
		if (c.format)
		{
			EXPECT_EQ(c.format, f.format);
		}
		EXPECT_EQ(0x5000U, core::pc(cpu));
	}
}

TEST(M68kTrap, TrapvAndLineA)
{
	{
		m68k_rig rig;
		m68000_base_device &cpu = rig.cpu();
		// V clear: the row alone; V set: 34 more
		EXPECT_EQ(4, rig.exec({ 0x4e76 }));
		EXPECT_EQ(m68k_rig::CODE + 2, core::pc(cpu));
		core::set_sr_noint(cpu, 0x2702);
		EXPECT_EQ(38, rig.exec({ 0x4e76 }));
		EXPECT_EQ(rig.sled() + 0x700, core::pc(cpu));
		EXPECT_EQ(m68k_rig::CODE + 2, rig.peek32(m68k_rig::SSP - 4));
		// line A: 4 in all, its own address stacked
		core::da_regs(cpu)[15] = m68k_rig::SSP;
		EXPECT_EQ(4, rig.exec({ 0xa123 }));
		EXPECT_EQ(rig.sled() + 0xa00, core::pc(cpu));
		EXPECT_EQ(m68k_rig::CODE, rig.peek32(m68k_rig::SSP - 4));
		// line F the same on this model
		core::da_regs(cpu)[15] = m68k_rig::SSP;
		EXPECT_EQ(4, rig.exec({ 0xf123 }));
		EXPECT_EQ(rig.sled() + 0xb00, core::pc(cpu));
		EXPECT_EQ(m68k_rig::CODE, rig.peek32(m68k_rig::SSP - 4));
	}
	{
		// the 68020's trap frame: format 2 with the TRAPV's own address
		m68k_rig rig(M68020);
		m68000_base_device &cpu = rig.cpu();
		core::set_sr_noint(cpu, 0x2702);
		EXPECT_EQ(24, rig.exec({ 0x4e76 }, 0x2000));
		u32 const a7 = m68k_rig::SSP - 12;
		EXPECT_EQ(a7, core::da_regs(cpu)[15]);
		frame const f = frame_at(rig, a7);
		EXPECT_EQ(0x2702, f.sr);
		EXPECT_EQ(0x2002U, f.pc);
		EXPECT_EQ(0x201c, f.format);
		EXPECT_EQ(0x2000U, rig.peek32(a7 + 8));
		// line A costs 20 there
		core::da_regs(cpu)[15] = m68k_rig::SSP;
		EXPECT_EQ(20, rig.exec({ 0xa000 }));
	}
}

// TRAPcc on the 68020: the operand is skipped unread, so the stacked PC is
// the next instruction while the frame's instruction address is the TRAPcc's
TEST(M68kTrap, TrapccFormsSkipTheirOperand)
{
	struct form { u16 word; int length; int cycles; };
	const form forms[] = { { 0x57fc, 2, 4 }, { 0x57fa, 4, 6 }, { 0x57fb, 6, 8 } };
	for (const form &f : forms)
	{
		for (bool z : { true, false })
		{
			m68k_rig rig(M68020);
			m68000_base_device &cpu = rig.cpu();
			SCOPED_TRACE(testing::Message() << std::hex << f.word << (z ? " Z set" : " Z clear"));
			core::set_sr_noint(cpu, z ? 0x2704 : 0x2700);
			int const cycles = rig.exec({ f.word, 0x1234, 0x5678 }, 0x3000);
			u32 const next = 0x3000 + f.length;
			if (z)
			{
				EXPECT_EQ(f.cycles + 20, cycles);
				EXPECT_EQ(rig.sled() + 0x700, core::pc(cpu));
				u32 const a7 = m68k_rig::SSP - 12;
				EXPECT_EQ(next, rig.peek32(a7 + 2));
				EXPECT_EQ(0x201c, rig.peek16(a7 + 6));
				EXPECT_EQ(0x3000U, rig.peek32(a7 + 8));
			}
			else
			{
				EXPECT_EQ(f.cycles, cycles);
				EXPECT_EQ(next, core::pc(cpu));
			}
			// no data read at all, and past the prefetch no word of the operand
			for (const m68k_test::logged_access &a : rig.log)
			{
				EXPECT_FALSE(a.dir == 'r' && (a.fc & 3) == 1 && a.address >= 0x3000 && a.address < 0x3008) << testing::PrintToString(a);
				EXPECT_FALSE(a.dir == 'r' && a.address > 0x3002 && a.address < next) << testing::PrintToString(a);
			}
		}
	}
	// TRAPT traps in all three forms, with every flag clear
	for (u16 const word : { 0x50fc, 0x50fa, 0x50fb })
	{
		m68k_rig rig(M68020);
		SCOPED_TRACE(testing::Message() << std::hex << word);
		rig.exec({ word, 0, 0 }, 0x3000);
		EXPECT_EQ(rig.sled() + 0x700, core::pc(rig.cpu()));
	}
}

// every TRAPcc condition on every N, Z, V, C combination, by the condition
// table written out here
TEST(M68kTrap, TrapccConditionsOnEveryFlagCombination)
{
	m68k_rig rig(M68020);
	m68000_base_device &cpu = rig.cpu();
	for (u32 cond = 0; cond < 16; cond++)
	{
		if (cond == 1)
			continue;
		for (u32 flags = 0; flags < 16; flags++)
		{
			bool const n = flags & 8, z = flags & 4, v = flags & 2, c = flags & 1;
			bool const expected[16] = { true, false, !c && !z, c || z, !c, c, !z, z, !v, v, !n, n, n == v, n != v, (n == v) && !z, z || (n != v) };
			SCOPED_TRACE(testing::Message() << "condition " << cond << " flags " << flags);
			core::set_sr_noint(cpu, 0x2700 | flags);
			core::da_regs(cpu)[15] = m68k_rig::SSP;
			rig.exec({ u16(0x50fc | (cond << 8)) });
			EXPECT_EQ(expected[cond] ? rig.sled() + 0x700 : m68k_rig::CODE + 2, core::pc(cpu));
			EXPECT_EQ(0x2700 | flags, core::get_sr(cpu) & 0x271f) << "flags unchanged";
		}
	}
}

// the byte address of each read's first byte on a bus of T
template <typename T>
void tap_reads(address_space &space, std::vector<offs_t> &reads)
{
	space.install_read_tap(0, 0xff, 0, "bkpt reads", [&reads] (offs_t offset, T &, T mask) {
		offs_t const base = offset & ~offs_t(sizeof(T) - 1);
		reads.push_back(base + offs_t(sizeof(T)) - offs_t(std::countr_zero(u32(mask)) / 8) - offs_t(std::popcount(u32(mask)) / 8));
	});
}

TEST(M68kTrap, BkptReadsTheCpuSpaceThenTakesIllegal)
{
	struct column { device_type type; u16 word; offs_t address; int cycles; };
	const column columns[] = { { M68020, 0x484d, 0x14, 20 }, { M68010, 0x484d, 0, 38 } };
	for (const column &c : columns)
	{
		m68k_rig rig(c.type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		std::vector<offs_t> reads;
		// the core's own CPU space, space 4
		address_space &cpu_space = cpu.space(4);
		if (cpu_space.data_width() == 16)
			tap_reads<u16>(cpu_space, reads);
		else
			tap_reads<u32>(cpu_space, reads);
		EXPECT_EQ(c.cycles, rig.exec({ c.word }));
		ASSERT_EQ(1U, reads.size());
		EXPECT_EQ(c.address, reads[0]);
		EXPECT_EQ(rig.sled() + 0x400, core::pc(cpu));
		EXPECT_EQ(m68k_rig::CODE, rig.peek32(m68k_rig::SSP - 6));
	}
	// no row on the 68000: the word is illegal at 34
	m68k_rig rig;
	EXPECT_EQ(34, rig.exec({ 0x484d }));
}

TEST(M68kTrap, OddSupervisorStackRefusedAtTheFirstPush)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	core::set_sr_noint(cpu, 0x0000);
	core::sp_bank(cpu)[4] = 0x4001;
	core::da_regs(cpu)[15] = 0x8000;
	// the refused push at A7 - 4 leaves A7 there, so the address error's own
	// first push is refused in turn at A7 - 8, and that is the record left
	rig.exec({ 0x4e43 });
	EXPECT_EQ(4U, core::flag_s(cpu));
	EXPECT_EQ(0x4001U - 8, core::aerr_address(cpu));
	EXPECT_EQ(0U, core::aerr_write_mode(cpu));
	EXPECT_EQ(5U, core::aerr_fc(cpu));
	EXPECT_EQ(0x8000U, core::sp_bank(cpu)[0]);
	for (const m68k_test::logged_access &a : rig.log)
		EXPECT_FALSE(a.dir == 'w' && a.address >= 0x3ff0 && a.address < 0x4002) << testing::PrintToString(a);
}

} // anonymous namespace
