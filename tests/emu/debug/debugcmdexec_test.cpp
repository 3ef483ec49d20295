// The console's execution, device, machine state and point commands on the
// Z80 test system. Its program, as z80asm lists it:
//   0000 ld sp,0f000h   0003 xor a   0004 loop: inc a   0005 ld (8000h),a
//   0008 call sub       000b jr loop 000d sub: ld hl,1234h  0010 ret
#include "z80_test_system.h"

#include "../ioport_test_support.h"
#include "../machine_access.h"

#include "debug/debugcmd.h"

#include "render/render.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace debugcmdexec_test {

using emu_test::dbg::z80_system_setup;
using emu_test::dbg::z80_test_system;
using lines = std::vector<std::string>;

// whether one of the console's lines since the mark starts with this text
bool printed(z80_test_system &sys, u32 mark, const std::string &line)
{
	for (const std::string &text : sys.console_lines(mark))
		if (text.compare(0, line.size(), line) == 0)
			return true;
	return false;
}

// a console command and the lines it answers with, in order
struct step
{
	const char *command;
	lines expected;
};

void run_steps(z80_test_system &sys, const std::vector<step> &steps)
{
	for (const step &s : steps)
		EXPECT_EQ(s.expected, sys.command(s.command)) << s.command;
}

TEST(DebuggerExecCommands, RunningCommandsStopWhereTheListingSays)
{
	struct run_case
	{
		lines commands;
		std::vector<offs_t> stops;
		const char *line;
	};
	std::vector<run_case> const cases = {
		{ { "step" }, { 0x0003 }, nullptr },
		// ten is hexadecimal: sixteen instructions, and the 17th is the call
		{ { "step 10" }, { 0x0008 }, nullptr },
		{ { "go 8", "over" }, { 0x0008, 0x000b }, "Stopped at temporary breakpoint 8 on CPU ':maincpu'" },
		// "d" alone would be the register
		{ { "go 0d", "out" }, { 0x000d, 0x000b }, nullptr },
		{ { "g #8" }, { 0x0008 }, "Stopped at temporary breakpoint 8 on CPU ':maincpu'" },
		{ { "bp 4", "go", "go" }, { 0x0004, 0x0004 }, "Stopped at breakpoint 1" },
		// A is 5 once inc a ran the fifth time; braces keep the console from
		// taking a lone condition with "=" for an assignment
		{ { "rp {a==5}", "go" }, { 0x0005 }, "Stopped at registerpoint 1" },
		// the counter's store, in the instruction that makes it
		{ { "wp 8000,2,w", "go" }, { 0x0005 }, "Stopped at watchpoint 1" },
	};
	for (const run_case &c : cases)
	{
		SCOPED_TRACE(c.commands.front());
		z80_test_system sys;
		u32 const mark = sys.console_mark();
		sys.osd().lines.assign(c.commands.begin(), c.commands.end());
		ASSERT_TRUE(sys.run_until_stop());
		for (offs_t pc : c.stops)
		{
			ASSERT_TRUE(sys.run_until_stop()) << testing::PrintToString(sys.console_lines(mark));
			EXPECT_EQ(pc, sys.osd().stops.back());
		}
		if (c.line)
		{
			EXPECT_TRUE(printed(sys, mark, c.line)) << c.line;
		}
	}
}

TEST(DebuggerExecCommands, StopTargetsGoToTheCore)
{
	{
		z80_test_system sys;
		// a 60 Hz raster, so that frames end, and ports its frames may read
		emu_test::open_ports(sys.machine());
		sys.screen().configure(256, 224, rectangle(0, 255, 0, 223), ATTOSECONDS_PER_SECOND / 60);
		u32 const mark = sys.console_mark();
		sys.osd().lines = { "gvblank" };
		ASSERT_TRUE(sys.run_until_stop());
		ASSERT_TRUE(sys.run_until_stop());
		EXPECT_TRUE(printed(sys, mark, "Stopped at VBLANK"));
	}
	{
		z80_test_system sys;
		sys.osd().lines = { "next" };
		// the second stop, in the other processor, may come in the first's slice
		while (sys.osd().stops.size() < 2)
			ASSERT_TRUE(sys.run_until_stop());
		EXPECT_EQ(&sys.subcpu(), sys.cpu().visible_cpu());
	}
	// the others set their stop and let the machine go
	for (const char *line : { "gint", "gex", "gp", "gtime #100", "gp {pc==3}" })
	{
		SCOPED_TRACE(line);
		z80_test_system sys;
		EXPECT_EQ(lines(), sys.command(line));
		EXPECT_FALSE(sys.cpu().execution_stopped());
	}
	z80_test_system sys;
	EXPECT_EQ((lines{ "Error in expression: nosuch", "                     ^unknown symbol" }), sys.command("gp nosuch"));
	EXPECT_TRUE(sys.cpu().execution_stopped());
	// a target too wide for its own kind would stop at another, or never
	struct wide_case { const char *line; const char *error; };
	for (const wide_case &c : { wide_case{ "go 10000", "Value '10000' out of range (must be 0 to FFFF)" },
			wide_case{ "gint 100000000", "Value '100000000' out of range (must be 0 to 7FFFFFFF)" },
			wide_case{ "gex -1", "Value '-1' out of range (must be 0 to 7FFFFFFF)" } })
	{
		EXPECT_EQ(lines{ c.error }, sys.command(c.line));
		EXPECT_TRUE(sys.cpu().execution_stopped()) << c.line;
	}
}

TEST(DebuggerExecCommands, WithoutACpuNothingRuns)
{
	z80_system_setup setup;
	setup.devices = false;
	z80_test_system sys(setup);
	for (const char *line : { "step", "go", "bpset 0", "rpset 1", "wpset 0,1,r", "gp" })
		EXPECT_EQ(lines{ "No valid CPU is currently selected" }, sys.command(line)) << line;
}

TEST(DebuggerExecCommands, DevicesAreIgnoredSuspendedAndListed)
{
	z80_test_system sys;
	std::vector<step> const steps = {
		{ "ignore", { "Not currently ignoring any devices" } },
		{ "observe", { "Currently observing CPU ':maincpu', ':subcpu'" } },
		{ "ignore :subcpu,nosuch", { "Unable to find CPU 'nosuch'" } },
		{ "ignore", { "Not currently ignoring any devices" } },
		{ "ignore :subcpu", { "Now ignoring device ':subcpu'" } },
		{ "ignore", { "Currently ignoring device ':subcpu'" } },
		{ "ignore :maincpu", { "Can't ignore all devices!" } },
		{ "observe :subcpu", { "Now observing device ':subcpu'" } },
		{ "observe :subcpu", { "Now observing device ':subcpu'" } },
		{ "suspend", { "No currently suspended devices" } },
		{ "suspend :maincpu,:subcpu", { "Suspended device ':maincpu'", "Can't suspend all devices!" } },
		{ "resume", { "Currently suspended device ':maincpu'" } },
		{ "suspend :screen", { "Device ':screen' has no execution interface" } },
		{ "resume :maincpu", { "Resumed device ':maincpu'" } },
		{ "suspend", { "No currently suspended devices" } },
		{ "cpulist", { "[*0] :maincpu", "[1] :subcpu" } },
		{ "focus :subcpu", { "Now focused on CPU ':subcpu'" } },
		{ "observe", { "Currently observing CPU ':subcpu'" } },
		// a device that does not execute would leave none to stop in
		{ "focus :screen", { "Device ':screen' has no execution interface" } },
		{ "focus \"\"", { "Device ':' has no execution interface" } },
		{ "observe", { "Currently observing CPU ':subcpu'" } },
	};
	run_steps(sys, steps);
}

// At a stop, inside the processor's run: a save takes the state there, the
// cycles of the slice so far counted in the processor's time; a load waits
// for the pass to end, and the processor stops again at the loaded
// instruction, its cycle count where it was at the save; a file that is not
// there fails at the stop. The main loop runs, as it loads between slices.
TEST(DebuggerExecCommands, StatesAtAStopAreTakenAndLoadedThere)
{
	vexo_test::temp_dir dir("debug_stop_state");
	z80_system_setup setup;
	setup.options = { { "state_directory", dir.path() } };
	z80_test_system sys(setup);
	ASSERT_EQ(lines{ "Breakpoint 1 set" }, sys.command("bpset 8,a==3"));
	u32 const mark = sys.console_mark();
	// the machine stops first at its first instruction
	sys.osd().lines = { "go",
		"print totalcycles", "statesave s1", "bpclear 1", "bpset 8,a==6", "go",
		"print a", "stateload nosuch", "print pc", "stateload s1",
		"print pc", "print a", "print totalcycles", "bpclear", "go" };
	for (int i = 0; (i < 100000) && (sys.osd().stops.size() < 4); ++i)
		emu_test::machine_access::main_loop_iteration(sys.machine());
	ASSERT_EQ(4U, sys.osd().stops.size());
	EXPECT_EQ(0x0008U, sys.osd().stops[3]);

	// the value each line printed, by the line's place among the echoes
	std::vector<std::string> values;
	lines const console = sys.console_lines(mark);
	for (std::size_t i = 0; i + 1 < console.size(); ++i)
		if (console[i].compare(0, 7, ">print ") == 0)
			values.push_back(console[i + 1]);
	ASSERT_EQ(6U, values.size());
	EXPECT_NE("0", values[0]);
	EXPECT_EQ("6", values[1]);
	EXPECT_EQ("8", values[2]) << "a file that is not there leaves the stop as it is";
	EXPECT_EQ("8", values[3]);
	EXPECT_EQ("3", values[4]);
	EXPECT_EQ(values[0], values[5]) << "the total cycles";
	EXPECT_TRUE(std::filesystem::exists(dir / "testsys/s1.sta"));
}

TEST(DebuggerExecCommands, MachineStateCommandsReportTheirAttempt)
{
	vexo_test::temp_dir shots("debug_snap");
	z80_system_setup setup;
	setup.options = { { "snapshot_directory", shots.path() }, { "state_directory", shots / "states" } };
	z80_test_system sys(setup);
	EXPECT_EQ(lines(), sys.command("softreset x"));
	EXPECT_EQ(lines(), sys.command("hardreset"));
	EXPECT_EQ(lines{ "State save attempted.  Please refer to window message popup for results." }, sys.command("statesave s1"));
	// the tracking of visited PCs and writes: a failed rewind keeps it, a
	// load, even of no file, drops it
	device_debug &debug = *sys.maincpu().debug();
	auto const track = [&debug, &sys] ()
	{
		debug.set_track_pc_visited(0x0004);
		debug.write_tracking(sys.maincpu().space(AS_PROGRAM), 0x8000, 7);
	};
	auto const tracked = [&debug] ()
	{
		return debug.track_pc_visited(0x0004) && (debug.track_mem_pc_from_space_address_data(AS_PROGRAM, 0x8000, 7) != ~offs_t(0));
	};
	track();
	ASSERT_TRUE(tracked());
	EXPECT_EQ(lines{ "No rewind state to go back to: rewinding is off (the rewind option keeps states)" }, sys.command("rewind"));
	EXPECT_TRUE(tracked());
	// the reason a load fails is said on the console too
	std::string const missing = "Could not load state " + (shots / "states/testsys/nosuch.sta") + ": No such file or directory";
	EXPECT_EQ((lines{ missing, "State load attempted.  Please refer to window message popup for results." }), sys.command("stateload nosuch"));
	EXPECT_FALSE(debug.track_pc_visited(0x0004));
	EXPECT_EQ(~offs_t(0), debug.track_mem_pc_from_space_address_data(AS_PROGRAM, 0x8000, 7));
	EXPECT_EQ(lines{ "Saved snapshot" }, sys.command("snap"));
	EXPECT_EQ(lines{ "Invalid screen number '1'" }, sys.command("snap x,1"));
	// shown nowhere yet
	EXPECT_EQ(lines{ "Invalid screen number '0'" }, sys.command("snap x"));

	sys.machine().render().target_alloc();
	ASSERT_TRUE(sys.machine().render().is_live(sys.screen()));
	struct snap_case
	{
		const char *command;
		const char *file;
	};
	// each line names the file written, below the snapshot folder whatever the name
	std::vector<snap_case> const cases = {
		{ "snap \"Shot.PNG\"", "Shot.PNG.png" },
		{ "snap \"a.png.x\",#0", "a.png.x" },
		{ "snap Lower", "lower.png" },
		{ "snap ../escape", "escape.png" },
		{ "snap /abs/../../s", "abs/s.png" },
	};
	for (const snap_case &c : cases)
	{
		SCOPED_TRACE(c.command);
		std::string const path = shots / c.file;
		EXPECT_EQ(lines{ "Saved screen #0 snapshot as '" + path + "'" }, sys.command(c.command));
		ASSERT_TRUE(std::filesystem::exists(path));
		if (vexo_test::have_command("pngfix"))
		{
			EXPECT_EQ(0, vexo_test::run("pngfix -q " + vexo_test::quote(path)).status);
		}
		if (vexo_test::have_command("ffprobe"))
		{
			std::string const size = vexo_test::run_command("ffprobe -v error -show_entries stream=width,height -of csv=p=0 " + vexo_test::quote(path));
			EXPECT_EQ(util::string_format("%d,%d\n", sys.screen().visible_area().width(), sys.screen().visible_area().height()), size);
		}
	}
	// a folder that cannot be made: a plain file holds its place
	shots.write("plain", "");
	EXPECT_EQ(lines{ "Could not save screen #0 snapshot: Error creating " + (shots / "plain/x.png") + ": Not a directory" }, sys.command("snap plain/x"));
	EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(shots.path()).parent_path() / "escape.png"));
	EXPECT_EQ(lines{ "Invalid snapshot name ''" }, sys.command("snap \"\""));
	EXPECT_EQ(lines{ "Invalid snapshot name '../.'" }, sys.command("snap ../."));
	EXPECT_EQ(lines{ "Invalid screen number '99999999999'" }, sys.command("snap x,99999999999"));
	EXPECT_EQ(lines{ "Invalid screen number '100000000'" }, sys.command("snap x,100000000"));
}

TEST(DebuggerExecCommands, BreakpointsAreNumberedListedAndCleared)
{
	z80_test_system sys;
	std::vector<step> const steps = {
		{ "bplist", { "No breakpoints currently installed" } },
		{ "bpset 104", { "Breakpoint 1 set" } },
		{ "bp 200,a==3,print pc", { "Breakpoint 2 set" } },
		{ "bp 300,1", { "Breakpoint 3 set" } },
		// an address past the space's own is no alias of one inside it
		{ "bp 1400000300,,print a", { "Value '1400000300' out of range (must be 0 to FFFF)" } },
		{ "bp 300,,print a", { "Breakpoint 4 set" } },
		{ "bp 310,1+", { "Error in expression: 1+", "                      ^stack underflow" } },
		{ "bpclear 100000004", { "Value '100000004' out of range (must be 0 to 7FFFFFFF)" } },
		{ "bp 0,nosuch", { "Error in expression: nosuch", "                     ^unknown symbol" } },
		{ "bpdisable 2", { "Breakpoint 2 disabled" } },
		{ "bplist", { "Device ':maincpu' breakpoints:", "    4 @ 0300 do print a", "    3 @ 0300", "D   2 @ 0200 if a==3 do print pc", "    1 @ 0104" } },
		{ "bpenable 2", { "Breakpoint 2 enabled" } },
		{ "bpenable 2", { "Breakpoint 2 enabled" } },
		{ "bpclear 0", { "Invalid breakpoint number 0" } },
		{ "bpclear 3", { "Breakpoint 3 cleared" } },
		{ "bpclear 3", { "Invalid breakpoint number 3" } },
		{ "bp 5", { "Breakpoint 5 set" } },
		{ "bpdisable", { "Disabled all breakpoints" } },
		{ "bpclear", { "Cleared all breakpoints" } },
		{ "bpenable", { "Enabled all breakpoints" } },
		{ "bplist", { "No breakpoints currently installed" } },
		// a watchpoint's number is no breakpoint's
		{ "wp 8000,1,w", { "Watchpoint 1 set" } },
		{ "bpclear 1", { "Invalid breakpoint number 1" } },
		{ "wplist", { "Device ':maincpu' program space watchpoints:", "    1 @ 8000-8000 write" } },
	};
	run_steps(sys, steps);
}

TEST(DebuggerExecCommands, WatchpointsTakeTheirTypeAndSpace)
{
	z80_test_system sys;
	std::vector<step> const steps = {
		{ "wplist", { "No watchpoints currently installed" } },
		{ "wp 8000,1,r", { "Watchpoint 1 set" } },
		{ "wp 8010,0,w", { "Invalid length '0' (must be 1 to 7FF0 from address 8010)" } },
		{ "wp ffff,2,w", { "Invalid length '2' (must be 1 to 1 from address FFFF)" } },
		{ "wp 10000,1,w", { "Value '10000' out of range (must be 0 to FFFF)" } },
		{ "wp 8010,10,w", { "Watchpoint 2 set" } },
		{ "wp 8020,10,rw,a==1", { "Watchpoint 3 set" } },
		{ "wp 8030,1,wr,,print a", { "Watchpoint 4 set" } },
		{ "wp 8040,1,R", { "Watchpoint 5 set" } },
		{ "wp 8040,1,\"R\"", { "Invalid watchpoint type: expected r, w, or rw" } },
		{ "wp 8040,1,x", { "Invalid watchpoint type: expected r, w, or rw" } },
		{ "wp 8040,1,r,nosuch", { "Error in expression: nosuch", "                     ^unknown symbol" } },
		{ "wpiset 10,2,w", { "Watchpoint 6 set" } },
		{ "wpdset 0,1,r", { "No matching memory space found for CPU ':maincpu'" } },
		{ "wpdisable 2", { "Watchpoint 2 disabled" } },
		{ "wplist", { "Device ':maincpu' program space watchpoints:", "    1 @ 8000-8000 read ", "D   2 @ 8010-801F write",
				"    3 @ 8020-802F r/w   if a==1", "    4 @ 8030-8030 r/w   do print a", "    5 @ 8040-8040 read ",
				"Device ':maincpu' io space watchpoints:", "    6 @ 0010-0011 write" } },
		{ "wpclear 0", { "Invalid watchpoint number 0" } },
		{ "wpclear 6", { "Watchpoint 6 cleared" } },
		{ "wpenable", { "Enabled all watchpoints" } },
		{ "wpclear", { "Cleared all watchpoints" } },
		{ "wplist", { "No watchpoints currently installed" } },
	};
	run_steps(sys, steps);
}

TEST(DebuggerExecCommands, HotspotTrackingToggles)
{
	z80_test_system sys;
	std::vector<step> const steps = {
		{ "hotspot", { "Now tracking hotspots on CPU ':maincpu' using 64 slots with a threshold of 250" } },
		{ "hotspot", { "Cleared hotspot tracking on CPU ':maincpu'" } },
		{ "hotspot :subcpu,10,#7", { "Now tracking hotspots on CPU ':subcpu' using 16 slots with a threshold of 7" } },
		{ "hotspot", { "Cleared hotspot tracking on CPU ':subcpu'" } },
		{ "hotspot :maincpu,10", { "Now tracking hotspots on CPU ':maincpu' using 16 slots with a threshold of 250" } },
		{ "hotspot :maincpu,0", { "Cleared hotspot tracking on CPU ':maincpu'" } },
		{ "hotspot :screen", { "Device ':screen' has no memory interface" } },
		{ "hotspot ,100000", { "Value '100000' out of range (must be 0 to 10000)" } },
		{ "hotspot ,7fffffff", { "Value '7fffffff' out of range (must be 0 to 10000)" } },
		{ "hotspot ,-1", { "Value '-1' out of range (must be 0 to 10000)" } },
		{ "hotspot ,100000000", { "Value '100000000' out of range (must be 0 to 10000)" } },
		{ "hotspot ,10,100000000", { "Value '100000000' out of range (must be 0 to 7FFFFFFF)" } },
	};
	run_steps(sys, steps);
	EXPECT_FALSE(sys.maincpu().debug()->hotspot_tracking_enabled());
}

TEST(DebuggerExecCommands, RegisterpointsAlwaysListTheirCondition)
{
	z80_test_system sys;
	std::vector<step> const steps = {
		{ "rplist", { "No registerpoints currently installed" } },
		{ "bp 10", { "Breakpoint 1 set" } },
		{ "rp 1", { "Registerpoint 1 set" } },
		{ "rp a==5,print a", { "Registerpoint 2 set" } },
		{ "rp nosuch", { "Error in expression: nosuch", "                     ^unknown symbol" } },
		{ "rpdisable 1", { "Registerpoint 1 disabled" } },
		{ "rplist", { "Device ':maincpu' registerpoints:", "    2 if a==5 do print a", "D   1 if 1" } },
		{ "rpenable", { "Enabled all registerpoints" } },
		{ "rpdisable", { "Disabled all registerpoints" } },
		{ "rpclear 3", { "Invalid registerpoint number 3" } },
		{ "rpclear 1", { "Registerpoint 1 cleared" } },
		{ "bplist", { "Device ':maincpu' breakpoints:", "    1 @ 0010" } },
		{ "rpclear", { "Cleared all registerpoints" } },
		{ "rplist", { "No registerpoints currently installed" } },
	};
	run_steps(sys, steps);
}

} // namespace debugcmdexec_test
