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
