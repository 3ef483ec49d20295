// Checks of the exception and flow handlers against what they were copied
// from: the exception counts per column, the privilege hook on a trap's
// entry to supervisor mode, and the sixteen conditions against
// m68k_cond_model.py.
#include "m68k_rig.h"

#include "cpu/m68000/m68kops_cond.h"

#include "test_command.h"
#include "test_source.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using m68k_test::core;
using m68k_test::m68k_rig;

// the exception costs of the instruction table: 68000, SCC68070, 68010, the 68020 group
TEST(M68kFlowChecks, ExceptionCountsEqualTheCoresTable)
{
	struct count { int vector_first, vector_last; int c68000, scc68070, c68010, c020; };
	const count counts[] = {
		{ 4, 4, 34, 38, 38, 20 }, { 5, 5, 38, 44, 44, 38 }, { 6, 6, 40, 44, 44, 40 }, { 7, 7, 34, 34, 34, 20 },
		{ 8, 8, 34, 38, 38, 34 }, { 10, 10, 4, 4, 4, 20 }, { 11, 11, 4, 4, 4, 20 }, { 14, 14, 4, 4, 4, 4 },
		{ 32, 47, 34, 38, 38, 20 },
	};
	const auto &table = m68000_base_device::m68ki_exception_cycle_table;
	for (const count &c : counts)
	{
		for (int v = c.vector_first; v <= c.vector_last; v++)
		{
			SCOPED_TRACE(v);
			EXPECT_EQ(c.c68000, table[0][v]);
			EXPECT_EQ(c.scc68070, table[1][v]);
			EXPECT_EQ(c.c68010, table[2][v]);
			for (int k = 3; k < 8; k++)
				EXPECT_EQ(c.c020, table[k][v]) << "column " << k;
		}
	}
	// and each model reads its own column
	struct model { device_type type; int column; };
	const model models[] = { { M68000, 0 }, { SCC68070_TEST, 1 }, { M68010, 2 }, { M68020, 3 }, { M68040, 5 }, { MCF5206E, 7 } };
	for (const model &m : models)
	{
		m68k_rig rig(m.type);
		EXPECT_EQ(table[m.column].data(), core::cyc_exception(rig.cpu())) << rig.cpu().shortname();
	}
}

// TRAP #0 with the debugger on: the hook once when S comes on, never when it was on
TEST(M68kFlowChecks, PrivilegeHookOnceThroughTrapFromUserMode)
{
	for (const auto *type : { &M68000, &M68020 })
	{
		m68k_test::machine_setup setup = m68k_test::of(*type);
		setup.debugger = true;
		m68k_test::m68k_machine m(setup);
		m68000_base_device &cpu = m.cpu();
		SCOPED_TRACE(cpu.shortname());
		ASSERT_NE(nullptr, cpu.debug());
		m.poke32(32 * 4, 0x2000);
		m.load(0x1000, { 0x4e40 });
		m.load(0x2000, { 0x4e71 });
		core::reset_cycles(cpu) = 0;
		core::sp_bank(cpu)[4] = 0x8000;
		for (bool user : { true, false })
		{
			SCOPED_TRACE(user ? "user" : "supervisor");
			core::set_sr_noint(cpu, user ? 0x0000 : 0x2000);
			core::da_regs(cpu)[15] = user ? 0x6000 : 0x8000;
			core::pc(cpu) = 0x1000;
			core::pref_addr(cpu) = 0xffffffff;
			EXPECT_EQ(user ? 1 : 0, m.privilege_stops([&] { core::run(cpu, 1); }));
			EXPECT_EQ(0x2000U, core::pc(cpu));
			EXPECT_EQ(4U, core::flag_s(cpu));
		}
	}
}

// every condition on every N, Z, V, C: the shared function and Scc on the core
TEST(M68kFlowChecks, ConditionsEqualTheModel)
{
	vexo_test::command_result const model = vexo_test::run(std::string(m68k_test::python_program) + " "
			+ vexo_test::quote(vexo_test::source_file("m68k_cond_model.py")));
	ASSERT_TRUE(model.ok()) << model.output;
	std::istringstream lines(model.output);
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	for (u32 cond = 0; cond < 16; cond++)
	{
		std::string expected;
		ASSERT_TRUE(std::getline(lines, expected));
		ASSERT_EQ(16U, expected.size());
		std::string function, handler;
		for (u32 flags = 0; flags < 16; flags++)
		{
			u32 const n = (flags & 8) ? 0x80 : 0, notz = (flags & 4) ? 0 : 1, v = (flags & 2) ? 0x80 : 0, c = (flags & 1) ? 0x100 : 0;
			function += m68k_flags::condition(cond, n, notz, v, c) ? '1' : '0';
			// Scc (0x3000).L
			core::set_sr_noint(cpu, 0x2700 | flags);
			rig.poke8(0x3000, 0x55);
			rig.exec({ u16(0x50f9 | (cond << 8)), 0x0000, 0x3000 });
			handler += (rig.peek8(0x3000) == 0xff) ? '1' : (rig.peek8(0x3000) == 0x00) ? '0' : '?';
		}
		EXPECT_EQ(expected, function) << "condition " << cond;
		EXPECT_EQ(expected, handler) << "condition " << cond;
	}
}

} // anonymous namespace
