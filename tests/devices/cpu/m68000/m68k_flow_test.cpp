// Branches, DBcc, JMP, JSR, RTS, RTD, NOP and TRAPF on the recording rig:
// the totals per column with the per-model constants, the displacement
// words read only on the path taken, return addresses and stack steps, the
// odd-stack and odd-target failures, and which handlers ask for a trace on
// a change of flow.
#include "m68k_rig.h"
#include "m68k_rows.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using m68k_test::core;
using m68k_test::m68k_rig;

// the program fetches of the last instruction, by address
std::vector<offs_t> fetches(const m68k_rig &rig)
{
	std::vector<offs_t> addresses;
	for (const m68k_test::logged_access &a : rig.log)
	{
		if ((a.fc & 3) == 2)
			addresses.push_back(a.address);
	}
	return addresses;
}

// the constants each model starts with: Bcc.B and Bcc.W not taken, DBcc
// looping and expired, Scc true
TEST(M68kFlow, PerModelConstants)
{
	struct model { device_type type; int bcc_b, bcc_w, dbcc_loop, dbcc_expired, scc; };
	const model models[] = {
		{ M68000, -2, 2, -2, 2, 2 }, { M68008, -2, 2, -2, 2, 2 }, { M68010, -4, 0, 0, 6, 0 },
		{ SCC68070_TEST, 0, 0, 3, 3, 0 }, { M68EC020, -2, 0, 0, 4, 0 }, { M68020, -2, 0, 0, 4, 0 },
		{ M68030, -2, 0, 0, 4, 0 }, { M68EC040, -2, 0, 0, 4, 0 }, { M68040, -2, 0, 0, 4, 0 },
		{ FSCPU32, -2, 0, 0, 4, 0 }, { MCF5206E, -2, 0, 0, 4, 0 },
	};
	for (const model &m : models)
	{
		m68k_test::m68k_machine machine(m68k_test::of(m.type));
		m68000_base_device &cpu = machine.cpu();
		SCOPED_TRACE(cpu.shortname());
		EXPECT_EQ(m.bcc_b, core::cyc_bcc_b_not_taken(cpu));
		EXPECT_EQ(m.bcc_w, core::cyc_bcc_w_not_taken(cpu));
		EXPECT_EQ(m.dbcc_loop, core::cyc_dbcc_false_not_expired(cpu));
		EXPECT_EQ(m.dbcc_expired, core::cyc_dbcc_false_expired(cpu));
		EXPECT_EQ(m.scc, core::cyc_scc_reg_true(cpu));
	}
}

// a row charging 0 on a column it serves must charge itself there, or a
// jump to itself would never spend the slice; the eight JMP and JSR rows on
// (An), (d16,An), (xxx).W and (d16,PC) charge 1 on ColdFire
TEST(M68kFlow, NoRowIsFreeUnlessItChargesItself)
{
	// RESET by the model's count, the FPU's two entries by their operation
	static const std::set<std::string> charges_itself = { "x4e70_reset_071234fc", "xf200_040fpu0_l_234f", "xf300_040fpu1_l_234f" };
	std::map<std::string, m68k_test::opcode_row> rows;
	for (const m68k_test::opcode_row &r : m68k_test::read_opcode_rows())
	{
		rows[r.name] = r;
		for (int k = 0; k < 8; k++)
			EXPECT_TRUE((r.cycles[k] != 0) || charges_itself.count(r.name)) << r.name << " column " << k;
	}
	for (const char *name : { "x4e90_jsr_l_ai_071234fc", "x4ea8_jsr_l_di_071234fc", "x4eb8_jsr_l_aw_071234fc", "x4eba_jsr_l_pcdi_071234fc",
			"x4ed0_jmp_l_ai_071234fc", "x4ee8_jmp_l_di_071234fc", "x4ef8_jmp_l_aw_071234fc", "x4efa_jmp_l_pcdi_071234fc" })
	{
		ASSERT_EQ(1U, rows.count(name)) << name;
		EXPECT_EQ(1, rows[name].cycles[7]) << name;
	}
	// JMP (A0) to itself on ColdFire: one cycle an instruction
	m68k_rig rig(MCF5206E);
	core::da_regs(rig.cpu())[8] = m68k_rig::CODE;
	EXPECT_EQ(1, rig.exec({ 0x4ed0 }));
	EXPECT_EQ(m68k_rig::CODE, core::pc(rig.cpu()));
}

// the base counts and the constants together, on four columns; a branch
// not taken reads no displacement (only the opcode's own prefetch), a taken
// one reads it and refills the prefetch at its end
TEST(M68kFlow, TotalsPerColumn)
{
	enum { B_TAKEN, B_NOT, W_TAKEN, W_NOT, DB_TRUE, DB_LOOP, DB_EXPIRED, DBT, FORMS };
	struct column { device_type type; int totals[FORMS]; };
	const column columns[] = {
		{ M68000, { 10, 8, 10, 12, 12, 10, 14, 12 } },
		{ SCC68070_TEST, { 13, 13, 14, 14, 14, 17, 17, 14 } },
		{ M68010, { 10, 6, 10, 10, 10, 10, 16, 12 } },
		{ M68020, { 6, 4, 6, 6, 6, 6, 10, 6 } },
	};
	struct form { std::vector<u16> words; u32 sr; u32 d0; u32 pc; u32 d0_after; size_t fetches; };
	const form forms[FORMS] = {
		// BEQ.B +4 with Z set and clear
		{ { 0x6704 }, 0x2704, 0, 0x1006, 0, 2 },
		{ { 0x6704 }, 0x2700, 0, 0x1002, 0, 2 },
		// BLS.W +0x20 with Z set and with C and Z clear
		{ { 0x6300, 0x0020 }, 0x2704, 0, 0x1022, 0, 3 },
		{ { 0x6300, 0x0020 }, 0x2700, 0, 0x1004, 0, 2 },
		// DBEQ D0,-2: Z set, then Z clear with the counter at 2 and at 0
		{ { 0x57c8, 0xfffe }, 0x2704, 0x55550002, 0x1004, 0x55550002, 2 },
		{ { 0x57c8, 0xfffe }, 0x2700, 0x55550002, 0x1000, 0x55550001, 3 },
		{ { 0x57c8, 0xfffe }, 0x2700, 0x55550000, 0x1004, 0x5555ffff, 2 },
		// DBT D0 never counts
		{ { 0x50c8, 0xfffe }, 0x2700, 0, 0x1004, 0, 2 },
	};
	for (const column &c : columns)
	{
		m68k_rig rig(c.type);
		m68000_base_device &cpu = rig.cpu();
		for (int f = 0; f < FORMS; f++)
		{
			const form &s = forms[f];
			SCOPED_TRACE(testing::Message() << cpu.shortname() << " form " << f);
			core::set_sr_noint(cpu, s.sr);
			core::da_regs(cpu)[0] = s.d0;
			EXPECT_EQ(c.totals[f], rig.exec(s.words));
			EXPECT_EQ(s.pc, core::pc(cpu));
			EXPECT_EQ(s.d0_after, core::da_regs(cpu)[0]);
			EXPECT_EQ(s.sr, core::get_sr(cpu));
			EXPECT_EQ(s.fetches, fetches(rig).size());
			EXPECT_TRUE(rig.data_log().empty());
		}
	}
}

// BRA and BSR at both sizes, JMP and JSR to the first-half modes, RTS, RTD
// and TRAPF: where each goes and what it pushes or pops
TEST(M68kFlow, TargetsAndStack)
{
	struct step
	{
		const char *what;
		device_type type;
		std::vector<u16> words;
		u32 a0, a7;
		u32 pc, a7_after;
		int cycles;
		u32 pushed;     // the long at the new A7 when it was lowered
		offs_t at = m68k_rig::CODE;
	};
	constexpr u32 S = m68k_rig::SSP;
	const step steps[] = {
		{ "BRA.B -2", M68000, { 0x60fe }, 0, S, 0x1000, S, 10, 0 },
		{ "BRA.W +0x100", M68000, { 0x6000, 0x0100 }, 0, S, 0x1102, S, 10, 0 },
		{ "BSR.B +0x10", M68000, { 0x6110 }, 0, S, 0x1012, S - 4, 18, 0x1002 },
		{ "BSR.W pushes the address after its word", M68000, { 0x6100, 0x0010 }, 0, S, 0x1012, S - 4, 18, 0x1004 },
		{ "BSR.W on the 68020", M68020, { 0x6100, 0xfff0 }, 0, S, 0x0ff2, S - 4, 7, 0x1004 },
		{ "JMP (A0)", M68000, { 0x4ed0 }, 0x2468, S, 0x2468, S, 8, 0 },
		{ "JMP (-2,A0)", M68000, { 0x4ee8, 0xfffe }, 0x2468, S, 0x2466, S, 10, 0 },
		{ "JMP (0x8000).W sign-extends", M68020, { 0x4ef8, 0x8000 }, 0, S, 0xffff8000, S, 4, 0 },
		{ "JMP (0x20,PC)", M68000, { 0x4efa, 0x0020 }, 0, S, 0x1022, S, 10, 0 },
		{ "JSR (d16,PC) pushes the instruction + 4", M68000, { 0x4eba, 0x0100 }, 0, S, 0x1102, S - 4, 18, 0x1004 },
		{ "JSR (A7) jumps to A7 before the push", M68000, { 0x4e97 }, 0, S, S, S - 4, 16, 0x1002 },
		{ "JSR (4,A0)", M68010, { 0x4ea8, 0x0004 }, 0x3000, S, 0x3004, S - 4, 18, 0x1004 },
		{ "JSR (0x2000).W", M68000, { 0x4eb8, 0x2000 }, 0, S, 0x2000, S - 4, 18, 0x1004 },
		{ "RTS", M68000, { 0x4e75 }, 0, S - 4, 0x12345678, S, 16, 0 },
		{ "RTS on the SCC68070", SCC68070_TEST, { 0x4e75 }, 0, S - 4, 0x12345678, S, 15, 0 },
		{ "RTD #-8 from A7 0x1000 leaves 0x0ffc", M68010, { 0x4e74, 0xfff8 }, 0, 0x1000, 0x12345678, 0x0ffc, 16, 0, 0x2000 },
		{ "RTD #0x10", M68020, { 0x4e74, 0x0010 }, 0, S - 4, 0x12345678, S + 0x10, 10, 0 },
		{ "TRAPF", M68020, { 0x51fc }, 0, S, 0x1002, S, 4, 0 },
		{ "TRAPF.W skips its word", M68020, { 0x51fa, 0x4afc }, 0, S, 0x1004, S, 6, 0 },
		{ "TRAPF.L skips its long", M68020, { 0x51fb, 0x4afc, 0x4afc }, 0, S, 0x1006, S, 8, 0 },
	};
	for (const step &s : steps)
	{
		m68k_rig rig(s.type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(s.what);
		core::da_regs(cpu)[8] = s.a0;
		core::da_regs(cpu)[15] = s.a7;
		rig.poke32(s.a7, 0x12345678);
		EXPECT_EQ(s.cycles, rig.exec(s.words, s.at));
		EXPECT_EQ(s.pc, core::pc(cpu));
		EXPECT_EQ(s.a7_after, core::da_regs(cpu)[15]);
		// the push writes the long at the new A7, the pull reads the one at
		// the old A7 (in two words on a 16-bit bus); nothing else
		std::vector<m68k_test::logged_access> const data = rig.data_log();
		bool const pulled = !s.pushed && (s.a7_after != s.a7);
		u32 const at = s.pushed ? s.a7_after : s.a7;
		EXPECT_EQ(s.pushed || pulled, !data.empty());
		for (const m68k_test::logged_access &a : data)
		{
			EXPECT_EQ(s.pushed ? 'w' : 'r', a.dir);
			EXPECT_TRUE((a.address >= at) && (a.address + a.size <= at + 4)) << testing::PrintToString(a);
		}
		if (s.pushed)
		{
			EXPECT_EQ(s.pushed, rig.peek32(s.a7_after));
		}
		// TRAPF reads nothing past its opcode's prefetch
		if ((s.words[0] >> 4) == 0x51f)
		{
			EXPECT_EQ(2U, fetches(rig).size());
		}
	}
}

// odd stacks: the 68000 refuses the push at the lowered A7 (write mode) and
// the pull at the old A7 (read mode), keeping the step; the 68020 performs
// the access at the odd address. Run in user mode, so the address error's
// frame goes to the other stack.
TEST(M68kFlow, OddStackPointer)
{
	// mode: 0x10 for the pulls' read, 0 for the pushes' write
	struct step { const char *what; std::vector<u16> words; u32 usp; u32 usp_after; u32 mode; u32 fault; };
	const step steps[] = {
		{ "BSR.B", { 0x6110 }, 0x5001, 0x4ffd, 0x00, 0x4ffd },
		{ "JSR (A0)", { 0x4e90 }, 0x5001, 0x4ffd, 0x00, 0x4ffd },
		{ "RTS", { 0x4e75 }, 0x5001, 0x5005, 0x10, 0x5001 },
		{ "RTD #4", { 0x4e74, 0x0004 }, 0x5001, 0x5005, 0x10, 0x5001 },
	};
	for (const step &s : steps)
	{
		SCOPED_TRACE(s.what);
		for (const auto *type : { &M68000, &M68010, &M68020 })
		{
			m68k_rig rig(*type);
			m68000_base_device &cpu = rig.cpu();
			SCOPED_TRACE(cpu.shortname());
			bool const rtd = s.words[0] == 0x4e74;
			if (rtd && (*type == M68000))
				continue;
			core::set_sr_noint(cpu, 0x0000);
			core::da_regs(cpu)[15] = s.usp;
			core::da_regs(cpu)[8] = 0x3000;
			rig.poke32(0x5001, 0x00246802);
			rig.exec(s.words);
			if (*type == M68020)
			{
				EXPECT_EQ(0U, core::flag_s(cpu));
				if (s.mode)
				{
					EXPECT_EQ(0x00246802U, core::pc(cpu));
					EXPECT_EQ(s.usp_after + (rtd ? 4 : 0), core::da_regs(cpu)[15]);
				}
				else
				{
					EXPECT_EQ(0x1002U, rig.peek32(s.usp_after));
					EXPECT_EQ(s.usp_after, core::da_regs(cpu)[15]);
				}
				continue;
			}
			EXPECT_EQ(rig.sled() + 0x300, core::pc(cpu));
			EXPECT_EQ(s.usp_after, core::sp_bank(cpu)[0]);
			EXPECT_EQ(s.fault, core::aerr_address(cpu));
			EXPECT_EQ(s.mode, core::aerr_write_mode(cpu));
			EXPECT_EQ(1U, core::aerr_fc(cpu));
			EXPECT_EQ(0x00246802U, rig.peek32(0x5001)) << "nothing pushed";
		}
	}
}

// 0x66ff: before the 68020 a BNE.B of -1 to the instruction + 1, whose
// fetch then fails; from the 68020 on BNE.L
TEST(M68kFlow, BneWithDisplacementByteFF)
{
	struct column { device_type type; int taken, not_taken; };
	for (const column &c : { column { M68000, 10, 8 }, column { SCC68070_TEST, 13, 13 }, column { M68010, 10, 6 } })
	{
		m68k_rig rig(c.type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		EXPECT_EQ(c.taken, rig.exec({ 0x66ff, 0x0000, 0x0040 }));
		EXPECT_EQ(m68k_rig::CODE + 1, core::pc(cpu));
		core::run(cpu, 1);
		EXPECT_EQ(rig.sled() + 0x300, core::pc(cpu));
		EXPECT_EQ(m68k_rig::CODE + 1, core::aerr_address(cpu));
		EXPECT_EQ(0x10U, core::aerr_write_mode(cpu));
		EXPECT_EQ(6U, core::aerr_fc(cpu));
		// not taken: the 8-bit form's charge and the next word
		core::set_sr_noint(cpu, 0x2704);
		EXPECT_EQ(c.not_taken, rig.exec({ 0x66ff }));
		EXPECT_EQ(m68k_rig::CODE + 2, core::pc(cpu));
	}
	m68k_rig rig(M68020);
	rig.exec({ 0x66ff, 0x0000, 0x0040 });
	EXPECT_EQ(m68k_rig::CODE + 2 + 0x40, core::pc(rig.cpu()));
}

// which handlers ask for the trace on a change of flow (T0, from the 68020
// on): the trace exception follows at once on those, and on no other
TEST(M68kFlow, TraceOnChangeOfFlow)
{
	struct path { const char *what; std::vector<u16> words; u32 ccr; u32 d0; bool traced; };
	const path paths[] = {
		{ "BEQ.B taken", { 0x6710 }, 0x04, 0, true }, { "BEQ.B not taken", { 0x6710 }, 0x00, 0, false },
		{ "BLS.W taken", { 0x6300, 0x0010 }, 0x01, 0, true }, { "BLS.W not taken", { 0x6300, 0x0010 }, 0x00, 0, false },
		{ "BRA.B", { 0x6010 }, 0, 0, true }, { "BRA.W", { 0x6000, 0x0010 }, 0, 0, true },
		{ "BSR.B", { 0x6110 }, 0, 0, true }, { "BSR.W", { 0x6100, 0x0010 }, 0, 0, true },
		{ "DBNE looping", { 0x56c8, 0x0010 }, 0x04, 1, true }, { "DBNE true", { 0x56c8, 0x0010 }, 0x00, 1, false },
		{ "DBNE expired", { 0x56c8, 0x0010 }, 0x04, 0, false }, { "DBT", { 0x50c8, 0x0010 }, 0, 1, false },
		{ "JMP (A0)", { 0x4ed0 }, 0, 0, true }, { "JMP (d16,PC)", { 0x4efa, 0x0010 }, 0, 0, true },
		{ "JSR (A0)", { 0x4e90 }, 0, 0, true }, { "JSR (xxx).W", { 0x4eb8, 0x3000 }, 0, 0, true },
		{ "RTS", { 0x4e75 }, 0, 0, true }, { "RTD", { 0x4e74, 0x0000 }, 0, 0, true },
		{ "NOP", { 0x4e71 }, 0, 0, true },
		{ "TRAPF", { 0x51fc }, 0, 0, false }, { "TRAPF.W", { 0x51fa, 0 }, 0, 0, false }, { "TRAPF.L", { 0x51fb, 0, 0 }, 0, 0, false },
	};
	for (const path &p : paths)
	{
		SCOPED_TRACE(p.what);
		for (bool t0 : { true, false })
		{
			m68k_rig rig(M68020);
			m68000_base_device &cpu = rig.cpu();
			core::set_sr_noint(cpu, (t0 ? 0x6700 : 0x2700) | p.ccr);
			core::da_regs(cpu)[0] = p.d0;
			core::da_regs(cpu)[8] = 0x3000;
			rig.poke32(m68k_rig::SSP, 0x3000);
			rig.exec(p.words);
			EXPECT_EQ(t0 && p.traced, core::pc(cpu) == rig.sled() + 0x900) << "t0 " << t0;
		}
	}
}

// the assembled loop, call and ladder programs on the 68000, one instruction
// at a time up to their STOP: the registers and the cycles of a table
TEST(M68kFlow, ProgramsEndWithTheirRegistersAndCycles)
{
	struct program { const char *name; u32 stop_at; int cycles; std::vector<std::pair<int, u32>> registers; };
	const program programs[] = {
		// 8 + 10 x 8 + 9 x 10 + 14, then 8 + 3 x (4 + 8) + 2 x 10 + 12
		{ "flow_dbra", 0x418, 268, { { 0, 30 }, { 1, 0x0000ffff }, { 4, 3 }, { 5, 3 } } },
		// 4 + 3 x (18 + 8 + 16)
		{ "flow_bsr", 0x40c, 130, { { 0, 3 }, { 15, 0x8000 } } },
		// 8 + (8 + 8 + 4) + (8 + 10) + (8 + 8 + 4) + (8 + 8 + 4) + 4 + 8 + 10
		{ "flow_ladder", 0x430, 108, { { 0, 7 }, { 1, 13 } } },
	};
	for (const program &p : programs)
	{
		SCOPED_TRACE(p.name);
		m68k_test::m68k_machine machine;
		m68k_test::load_program(machine, p.name);
		m68000_base_device &cpu = machine.cpu();
		core::reset_cycles(cpu) = 0;
		core::set_sr_noint(cpu, 0x2700);
		core::da_regs(cpu)[15] = 0x8000;
		core::pc(cpu) = 0x400;
		core::pref_addr(cpu) = 0xffffffff;
		int cycles = 0;
		for (int steps = 0; (core::pc(cpu) != p.stop_at) && (steps < 1000); steps++)
			cycles += 1 - core::run(cpu, 1);
		EXPECT_EQ(p.stop_at, core::pc(cpu));
		EXPECT_EQ(p.cycles, cycles);
		for (const auto &[reg, value] : p.registers)
			EXPECT_EQ(value, core::da_regs(cpu)[reg]) << "register " << reg;
	}
}

} // anonymous namespace
