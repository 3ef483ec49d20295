// The debugger over a PSX CPU running a program of the mipsel cross
// toolchain, driven by a command script as a user starts it: the places come
// from nm, the expected addresses from objdump.
#include "mipsel_program.h"

#include "debuggdbstub.h"

#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace emu_test::dbg;

bool has_line(const std::vector<std::string> &lines, const std::string &line)
{
	return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(PsxDebugger, ScriptStopsAtALabelStepsOverACallAndWatchesAStore)
{
	mipsel_program const program("debug_walk");
	offs_t const call = program.label("call_site");
	offs_t const store = program.label("store_site");
	offs_t const data = program.label("data_word");
	ASSERT_NE(nullptr, program.at(call));
	ASSERT_EQ(0U, program.at(call)->text.find("jal")) << program.at(call)->text;
	ASSERT_EQ(0U, program.at(store)->text.find("sw")) << program.at(store)->text;

	vexo_test::temp_dir dir("psx_debugger");
	std::string const script = dir.path() + "/walk.cmd";
	{
		std::ofstream out(script);
		out << util::string_format("bpset %X\n", call)
			<< util::string_format("wpset %X,4,w\n", data)
			<< "go\n"
			<< "over\n"
			<< "go\n";
	}
	mipsel_system system(program, dir.path(), script);
	ASSERT_TRUE(system.run_until_stops(4));

	std::vector<offs_t> const &stops = system.osd().stops;
	EXPECT_EQ(mipsel_program::BASE, stops[0]) << "stopped at the start";
	EXPECT_EQ(call, stops[1]) << "at the breakpoint";
	EXPECT_EQ(call + 8, stops[2]) << "over the call and its delay slot";
	EXPECT_EQ(1U + 2U, system.gpr(4)) << "the delay slot and the instruction after it ran once";
	EXPECT_EQ(1U + 3U, system.gpr(2)) << "the subroutine ran";

	std::vector<std::string> const lines = system.console_lines();
	EXPECT_TRUE(has_line(lines, "Breakpoint 1 set"));
	EXPECT_TRUE(has_line(lines, "Watchpoint 1 set"));
	EXPECT_TRUE(has_line(lines, "Stopped at breakpoint 1"));
	EXPECT_TRUE(has_line(lines, util::string_format("Stopped at watchpoint 1 writing 12345678 to %08X (PC=%X)", data, program.at(store)->address)))
			<< testing::PrintToString(lines);
	EXPECT_EQ(0x12345678U, system.debugger().cpu().read_dword(system.cpu().space(AS_PROGRAM), data, true));
}

// "out" runs to the caller's next instruction: past the return and its
// delay slot, from inside the subroutine or from the return itself
TEST(PsxDebugger, StepOutLandsAfterTheReturnsDelaySlot)
{
	mipsel_program const program("debug_walk");
	offs_t const subroutine = program.label("subroutine");
	offs_t const after_call = program.label("after_call");
	ASSERT_EQ(0U, program.at(subroutine + 4)->text.find("jr")) << program.at(subroutine + 4)->text;

	for (offs_t const from : { subroutine, subroutine + 4 })
	{
		SCOPED_TRACE(util::string_format("out from %X", from));
		vexo_test::temp_dir dir("psx_step_out");
		std::string const script = dir.path() + "/out.cmd";
		std::ofstream(script) << util::string_format("bpset %X\n", from) << "go\n" << "out\n" << "print a0\n" << "print v0\n";
		mipsel_system system(program, dir.path(), script);
		ASSERT_TRUE(system.run_until_stops(3));
		EXPECT_EQ(from, system.osd().stops[1]);
		EXPECT_EQ(after_call, system.osd().stops[2]);
		// the call's delay slot ran, the caller's next instruction not yet
		std::vector<std::string> const lines = system.console_lines();
		ASSERT_LE(4U, lines.size());
		EXPECT_EQ(std::vector<std::string>({ ">print a0", "1", ">print v0", "4" }), std::vector<std::string>(lines.end() - 4, lines.end()));
	}
}

// Breakpoints alone leave the core on its fast path; each still stops
// before its own instruction, a delay slot too, once its condition holds,
// and one sharing the low address bits of a loop's instruction never stops.
// A registerpoint tests its condition before every instruction.
TEST(PsxDebugger, BreakpointsStopAtTheirInstructionWhenTheirConditionHolds)
{
	mipsel_program const program("debug_walk");
	offs_t const loop = program.label("count_loop");
	ASSERT_EQ(0U, program.at(loop + 8)->text.find("nop")) << "the branch's delay slot";

	vexo_test::temp_dir dir("psx_breakpoints");
	std::string const script = dir.path() + "/points.cmd";
	std::ofstream(script) << util::string_format("bpset %X\n", loop + 0x1000)
			<< util::string_format("bpset %X,t2==5\n", loop + 8)
			<< util::string_format("bpset %X,t2==3\n", loop)
			<< "rpset (t2==7)\n"
			<< "go\n" << "print t2\n" << "rpclear\n"
			<< "go\n" << "print t2\n" << "go\n" << "print t2\n";
	mipsel_system system(program, dir.path(), script);
	ASSERT_TRUE(system.run_until_stops(4)) << testing::PrintToString(system.console_lines());
	EXPECT_EQ(loop + 4, system.osd().stops[1]) << "after the decrement to 7";
	EXPECT_EQ(loop + 8, system.osd().stops[2]);
	EXPECT_EQ(loop, system.osd().stops[3]);

	std::vector<std::string> const lines = system.console_lines();
	auto const first = std::find(lines.begin(), lines.end(), "Stopped at registerpoint 1");
	ASSERT_NE(lines.end(), first) << testing::PrintToString(lines);
	EXPECT_EQ(std::vector<std::string>({ "Stopped at registerpoint 1", ">print t2", "7", ">rpclear", "Cleared all registerpoints", ">go",
			"Stopped at breakpoint 2", ">print t2", "5", ">go", "Stopped at breakpoint 3", ">print t2", "3" }),
			std::vector<std::string>(first, lines.end()));
	EXPECT_FALSE(has_line(lines, "Stopped at breakpoint 1"));
	EXPECT_EQ(loop, system.debug().history_pc(0)) << "the history goes on through the fast path";
}

// A hardware interrupt line stops "gint" (with its number) and "gex" (as
// exception 0) at the handler's first instruction; another line's "gint" not.
TEST(PsxDebugger, HardwareInterruptStopsGintAndGex)
{
	mipsel_program const program("debug_walk");
	struct irq_case { const char *command; const char *stop; };
	irq_case const cases[] = {
		{ "gint", "Stopped on interrupt (CPU ':maincpu', IRQ 0)" },
		{ "gint 0", "Stopped on interrupt (CPU ':maincpu', IRQ 0)" },
		{ "gex", "Stopped on exception (CPU ':maincpu', exception 0)" },
		{ "gint 1", nullptr },
	};
	for (const irq_case &c : cases)
	{
		SCOPED_TRACE(c.command);
		vexo_test::temp_dir dir("psx_interrupt");
		std::string const script = dir.path() + "/irq.cmd";
		// line 0 unmasked and interrupts on, the vectors in RAM
		std::ofstream(script) << "sr=401\n" << c.command << "\n";
		mipsel_system system(program, dir.path(), script);
		ASSERT_TRUE(system.run_until_stops(1));
		system.cpu().set_line_state(0, LINE_ASSERT);
		bool const stopped = system.run_until_stops(2, 2000);
		std::vector<std::string> const lines = system.console_lines();
		if (!c.stop)
		{
			EXPECT_FALSE(stopped) << testing::PrintToString(lines);
			continue;
		}
		ASSERT_TRUE(stopped);
		EXPECT_EQ(0x80000080U, system.osd().stops[1]);
		EXPECT_TRUE(has_line(lines, c.stop)) << testing::PrintToString(lines);
	}
}

// the board's CPU has no register map: the remote stub ends the run at the
// first stop, naming its type, before it listens
TEST(PsxDebugger, RemoteStubHasNoMapForTheBoardCpu)
{
	mipsel_program const program("debug_walk");
	vexo_test::temp_dir dir("psx_gdbstub");
	mipsel_system system(program, dir.path());
	debug_gdbstub stub;
	stub.init_debugger(system.machine());
	try
	{
		stub.wait_for_debugger(system.cpu(), true);
		ADD_FAILURE() << "no fatal error";
	}
	catch (const emu_fatalerror &error)
	{
		EXPECT_EQ(util::string_format("gdbstub: cpuname %s not found in gdb stub descriptions\n", system.cpu().shortname()), error.what());
		EXPECT_EQ(gdb_register_maps.end(), gdb_register_maps.find(system.cpu().shortname()));
	}
}

} // anonymous namespace
