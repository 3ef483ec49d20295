// The debugger's execution control over a small test processor: stops,
// steps, breakpoints, registerpoints, watchpoints, hotspots and the console.
#include "debug/debugcmd.h"
#include "debug/debugcon.h"
#include "debug/debugcpu.h"
#include "debug/debugger.h"
#include "debug/dvtext.h"
#include "debug/textbuf.h"

#include "../emu_test_support.h"
#include "../machine_access.h"
#include "dbg_test_cpu.h"

#include "fatal_error_capture.h"
#include "machine/emuopts.h"
#include "test_tempdir.h"
#include "video/screen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using emu_test::machine_access;
using namespace emu_test::dbg;

// The single priority at which these tests set machine options, both in the fixture's start() and
// in the test that builds its own machine.
constexpr int PRIORITY_CMDLINE = 151;

// Owns one machine at a time with one test processor at 1 MHz. Nothing is built until a test calls
// start(), so a test can first write files or choose extra devices. Emulated time moves only
// through run() and run_until_stop(), so between those calls a test may inspect or change the
// debugger at a fixed moment.
class DebuggerTest : public testing::Test
{
protected:
	// Builds and starts the machine. The extra callback runs after "cpu" is added, so the test
	// processor stays the first device and the visible CPU. A script given here is read during
	// start-up; if it can't be opened, the exception leaves this function with m_mini and
	// m_manager already set.
	void start(std::function<void (machine_config &, device_t &)> extra = nullptr, const char *script = nullptr)
	{
		m_mini = std::make_unique<emu_test::mini_machine>([extra] (machine_config &config, device_t &root)
		{
			config.device_add<dbg_cpu_device>("cpu", DBG_CPU_record, 1'000'000);
			if (extra)
				extra(config, root);
		});
		// The options go in before the manager and the machine are made from them; the debugger is
		// created only when the debug option is already on.
		m_mini->options().set_value(OPTION_DEBUG, "1", PRIORITY_CMDLINE);
		m_mini->options().set_value(OPTION_CFG_DIRECTORY, m_dir.path().c_str(), PRIORITY_CMDLINE);
		if (script)
			m_mini->options().set_value(OPTION_DEBUGSCRIPT, script, PRIORITY_CMDLINE);
		m_manager = std::make_unique<machine_manager>(m_mini->options(), m_osd);
		running_machine &machine = m_mini->machine(*m_manager);
		m_osd.machine = &machine;
		machine_access::start(machine);
		machine_access::reset(machine);
		// The phase is moved on by hand because no normal main loop runs here. From this point the
		// console refuses new commands, so a test that registers some has to set the phase back to
		// INIT for a while.
		machine_access::set_phase(machine, machine_phase::RUNNING);
	}

	// the devices stop, and their debug states go, while the debugger lives
	void TearDown() override
	{
		// Both pointers are needed to reach the machine. They are null if a test never built one,
		// or has already torn it down itself, and then there is nothing to stop.
		if (m_mini && m_manager)
			machine_access::stop(machine());
	}

	// Dereferences both pointers, so this and the accessors below are valid only once start() has
	// filled them.
	running_machine &machine() { return m_mini->machine(*m_manager); }
	dbg_cpu_device &cpu() { return m_mini->device<dbg_cpu_device>("cpu"); }
	device_debug &debug() { return *cpu().debug(); }
	debugger_manager &debugger() { return *machine().debugger(); }
	debugger_console &console() { return debugger().console(); }

	// runs the given number of instructions' time
	void run(int instructions) { m_mini->advance(attotime::from_usec(instructions)); }
	// runs until the next stop, a step of time at a time
	void run_until_stop()
	{
		// Compares the number of stops, not the stopped state, so a stop whose queued commands
		// resume the CPU at once is still noticed. The loop gives up after 100000 steps of 1 us, a
		// tenth of an emulated second.
		std::size_t const before = m_osd.stops.size();
		for (int i = 0; (i < 100000) && (m_osd.stops.size() == before); ++i)
			run(1);
		// A fatal assertion in a helper returns from the helper only; the calling test is marked
		// failed but carries on with its next line.
		ASSERT_LT(before, m_osd.stops.size()) << "no stop";
	}

	// the console's lines from the given one on
	std::vector<std::string> console_lines(u32 from = 0) { return emu_test::debugger_console_lines(machine(), from); }
	// Taken just before an action and then passed to console_lines() or printed(), so that only
	// text written after the mark is compared.
	u32 console_mark() { return emu_test::debugger_console_end(machine()); }
	bool printed(const std::string &line, u32 from = 0)
	{
		// Matches a whole line exactly; part of a line doesn't count.
		std::vector<std::string> const lines = console_lines(from);
		return std::find(lines.begin(), lines.end(), line) != lines.end();
	}

	vexo_test::temp_dir m_dir{ "debugger_test" };
	// Stands in for the user at the debugger. Commands queued in lines are taken while execution
	// is stopped, one after another until one resumes it, and stops gains the address of each
	// stop. With nothing queued, a stop is recorded and the CPU goes on.
	queue_osd m_osd;
	std::unique_ptr<emu_test::mini_machine> m_mini;
	// Declared last so that it is destroyed first: it was built from the options in m_mini and
	// from m_osd, which must outlive it.
	std::unique_ptr<machine_manager> m_manager;
};

//**************************************************************************
//  START-UP AND GLOBAL STATE
//**************************************************************************

TEST_F(DebuggerTest, StartsStoppedWithTheBannerAndTheSymbols)
{
	start();
	EXPECT_EQ(&cpu(), debugger().cpu().visible_cpu());
	EXPECT_TRUE(debugger().cpu().execution_stopped());
	std::vector<std::string> const lines = console_lines();
	ASSERT_GE(lines.size(), 2U);
	// Only the start of the line is compared, since the version text follows it.
	EXPECT_EQ(0U, lines[0].find("VEXO debugger version "));
	EXPECT_EQ("Currently targeting testsys (" + std::string(machine().root_device().type().fullname()) + ")", lines[1]);

	symbol_table &global = debugger().cpu().global_symtable();
	for (const char *name : { "wpaddr", "wpdata", "cpunum", "temp0", "temp9", "min", "max", "if" })
		EXPECT_NE(nullptr, global.find(name)) << name;
	EXPECT_EQ(nullptr, global.find("beamx")) << "no screen";
	EXPECT_EQ(0U, global.value("cpunum"));
	for (const char *name : { "pc", "r0", "r3", "curpc", "cycles", "totalcycles", "lastinstructioncycles", "logunmap" })
		EXPECT_NE(nullptr, debug().symtable().find(name)) << name;
	// Compares the whole flag word, so an additional flag set at start-up fails here as surely as
	// a missing one.
	EXPECT_EQ(device_debug::DFLAG_OBSERVING | device_debug::DFLAG_HISTORY, debug().flags());
}

TEST_F(DebuggerTest, EmptySystemHasNoVisibleCpuAndIgnoresBreaks)
{
	// Built by hand because start() always adds a processor. With no CPU each query needs a
	// defined fallback: a null visible CPU, the global symbol table, an error code, and all ones
	// as the CPU number.
	m_mini = std::make_unique<emu_test::mini_machine>([] (machine_config &, device_t &) { });
	m_mini->options().set_value(OPTION_DEBUG, "1", PRIORITY_CMDLINE);
	m_mini->options().set_value(OPTION_CFG_DIRECTORY, m_dir.path().c_str(), PRIORITY_CMDLINE);
	m_manager = std::make_unique<machine_manager>(m_mini->options(), m_osd);
	machine_access::start(m_mini->machine(*m_manager));
	EXPECT_EQ(nullptr, debugger().cpu().visible_cpu());
	// Has no expectation of its own; the point is that a break with no CPU to stop returns
	// normally.
	debugger().debug_break();
	EXPECT_EQ(&debugger().cpu().global_symtable(), &debugger().cpu().visible_symtable());
	EXPECT_EQ(expression_error::XERR_NO_SUCH_SPACE, debugger().cpu().expression_validate(nullptr, XSPACE_PROGRAM_LOGICAL));
	EXPECT_EQ(~u64(0), debugger().cpu().get_cpunum());
}

TEST_F(DebuggerTest, ExpressionMemoryValidation)
{
	start();
	debugger_cpu &dc = debugger().cpu();
	// A null name means the visible CPU, except for a region, which must be named. The last two
	// rows cast plain numbers to a space and expect an ordinary error code for them.
	struct row { const char *name; expression_space space; expression_error::error_code code; };
	for (const row &r : std::initializer_list<row>{
			{ nullptr, XSPACE_PROGRAM_LOGICAL, expression_error::XERR_NONE },
			{ nullptr, XSPACE_DATA_LOGICAL, expression_error::XERR_NO_SUCH_SPACE },
			{ "nothere", XSPACE_PROGRAM_LOGICAL, expression_error::XERR_MEMORY_NAME },
			{ "", XSPACE_PROGRAM_PHYSICAL, expression_error::XERR_NO_SUCH_SPACE },
			{ "", XSPACE_OPCODE, expression_error::XERR_MEMORY_NAME },
			{ "", XSPACE_PROGRAM_DIRECT, expression_error::XERR_MEMORY_NAME },
			{ nullptr, XSPACE_PROGRAM_DIRECT, expression_error::XERR_NONE },
			{ nullptr, XSPACE_OPCODE, expression_error::XERR_NO_SUCH_SPACE },
			{ nullptr, XSPACE_REGION, expression_error::XERR_MISSING_MEMORY_NAME },
			{ "noregion", XSPACE_REGION, expression_error::XERR_MEMORY_NAME },
			{ nullptr, expression_space(0), expression_error::XERR_NO_SUCH_SPACE },
			{ nullptr, expression_space(12), expression_error::XERR_NO_SUCH_SPACE } })
		EXPECT_EQ(r.code, dc.expression_validate(r.name, r.space)) << (r.name ? r.name : "(null)") << " " << int(r.space);

	// The processor is little-endian: two bytes read at 0x100 give the low half, 0x5678. Writing
	// 0xaa to 0x101 then replaces bits 8 to 15, the 0x56, which makes the word 0x1234aa78. The
	// last read names the CPU by its full tag and sees the same memory through the logical space.
	cpu().place(0x100, { 0x12345678 });
	EXPECT_EQ(0x5678U, dc.expression_read_memory(nullptr, XSPACE_PROGRAM_LOGICAL, 0x100, 2, true));
	EXPECT_EQ(0x12345678U, dc.expression_read_memory(nullptr, XSPACE_PROGRAM_DIRECT, 0x100, 4, true));
	dc.expression_write_memory(nullptr, XSPACE_PROGRAM_DIRECT, 0x101, 1, 0xaa, true);
	EXPECT_TRUE(dc.memory_modified());
	EXPECT_EQ(0x1234aa78U, dc.expression_read_memory(":cpu", XSPACE_PROGRAM_LOGICAL, 0x100, 4, true));
}

TEST_F(DebuggerTest, HaltOnNextInstructionPrintsOnceForAWaitingDevice)
{
	start();
	cpu().place(0, { op(OP_JUMP, 0, 0) });
	run(5);
	u32 const mark = console_mark();
	m_osd.lines = { "go" };
	// Called between slices, when the device isn't executing. The message appears at once, before
	// any time passes, and the second request prints nothing because a halt is already pending.
	debug().halt_on_next_instruction("Halt %d\n", 1);
	debug().halt_on_next_instruction("Halt %d\n", 2);
	std::vector<std::string> lines = console_lines(mark);
	EXPECT_EQ(std::vector<std::string>({ "Halt 1" }), lines);
	run_until_stop();
	EXPECT_EQ(0U, m_osd.stops.back()) << "stops when its next slice starts";
}

TEST_F(DebuggerTest, BeamAndFrameSymbolsReadTheirOwnScreen)
{
	// one screen of 100 x 200 clocks at 1 MHz (20 ms a frame), one of 50 x 100 at 2 MHz (2.5 ms)
	auto const add_screen = [] (machine_config &config, const char *tag, u32 pixclock, u16 htotal, u16 vtotal)
	{
		screen_device &screen = config.device_add<screen_device>(tag, SCREEN, 0);
		screen.set_raw_params(pixclock, htotal, 0, htotal * 4 / 5, vtotal, 0, vtotal * 4 / 5);
		// Draws nothing; only the beam position and the frame count matter here.
		screen.set_screen_update([] (screen_device &, bitmap_rgb32 &, const rectangle &) { return 0U; }, "update");
	};
	for (int count : { 1, 2 })
	{
		SCOPED_TRACE(count);
		// Each pass builds a complete machine, because the symbol names depend on how many screens
		// exist at start-up: one screen gives plain names such as beamx, two give beamx0 and
		// beamx1 and no plain ones.
		start([&] (machine_config &config, device_t &)
		{
			add_screen(config, "screen", 1'000'000, 100, 200);
			if (count == 2)
				add_screen(config, "screen2", 2'000'000, 50, 100);
		});
		cpu().place(0, { op(OP_JUMP, 0, 0) });
		// 12345 us is 123 lines and 45 clocks of the first screen, still within one frame time.
		// The second screen passes four whole frames (10 ms) in it, then 93 lines and 40 clocks.
		// Reading the wrong screen would therefore give a different position.
		run(12'345);
		symbol_table &global = debugger().cpu().global_symtable();
		std::vector<screen_device *> const screens = (count == 1)
				? std::vector<screen_device *>{ &m_mini->device<screen_device>("screen") }
				: std::vector<screen_device *>{ &m_mini->device<screen_device>("screen"), &m_mini->device<screen_device>("screen2") };
		EXPECT_EQ(count == 1, global.find("beamx") != nullptr);
		// Looks for a name that belongs to the other case: a numbered symbol with a single screen,
		// or a third screen's symbol when there are two.
		EXPECT_EQ(nullptr, global.find(count == 1 ? "beamx0" : "frame2"));
		for (std::size_t i = 0; i < screens.size(); ++i)
		{
			std::string const suffix = (count == 1) ? std::string() : std::to_string(i);
			ASSERT_NE(nullptr, global.find(("frame" + suffix).c_str())) << suffix;
			// The position is a signed int and a symbol's value is u64, so it is widened through
			// s64 to keep its sign extension the same on both sides.
			EXPECT_EQ(u64(s64(screens[i]->hpos())), global.value(("beamx" + suffix).c_str())) << suffix;
			EXPECT_EQ(u64(s64(screens[i]->vpos())), global.value(("beamy" + suffix).c_str())) << suffix;
			EXPECT_EQ(screens[i]->frame_number(), global.value(("frame" + suffix).c_str())) << suffix;
		}
		if (count == 2)
		{
			// at 12.345 ms the two beams stand at different lines
			EXPECT_NE(global.value("beamy0"), global.value("beamy1"));
		}
		// Stops the machine before it is dropped, then releases the manager before the machine
		// holder, as the fixture's destructor would. The fixture's own TearDown() later finds null
		// pointers and does nothing.
		TearDown();
		m_manager.reset();
		m_mini.reset();
	}
}

//**************************************************************************
//  EXECUTION CONTROL
//**************************************************************************

TEST_F(DebuggerTest, StepsStopInTheHookOfTheNextInstruction)
{
	start();
	// Five nops at 0 to 0x10, then a jump to itself at 0x14, where the breakpoint will sit.
	cpu().place(0, { op(OP_NOP), op(OP_NOP), op(OP_NOP), op(OP_NOP), op(OP_NOP), op(OP_JUMP, 0, 0x14) });
	// Numbers in commands are hexadecimal, so the breakpoint goes to 0x14. Setting it doesn't
	// resume execution, so "bpset 14" and "go" are both taken at the stop at 0x10.
	m_osd.lines = { "step 3", "step", "bpset 14", "go" };
	run(40);
	// At least four and not exactly four, because the jump at 0x14 returns to the breakpoint again
	// and again for the rest of the 40 us.
	ASSERT_GE(m_osd.stops.size(), 4U);
	EXPECT_EQ(0x0U, m_osd.stops[0]) << "the debugger starts stopped";
	EXPECT_EQ(0xcU, m_osd.stops[1]) << "three executed, stopped at the fourth";
	EXPECT_EQ(0x10U, m_osd.stops[2]);
	EXPECT_EQ(0x14U, m_osd.stops[3]);
	EXPECT_TRUE(printed("Stopped at breakpoint 1"));

	// the PC history: newest first, clamped at both ends
	EXPECT_EQ(0x14U, debug().history_pc(5));
	// Index 0 is the newest entry and older ones are negative. A positive index falls back to 0,
	// and anything below -255 to -255.
	EXPECT_EQ(debug().history_pc(0), debug().history_pc(1));
	EXPECT_EQ(debug().history_pc(-255), debug().history_pc(-300));
}

TEST_F(DebuggerTest, StepOverRunsCallsAndStepOutRunsToTheReturn)
{
	start();
	// The word at 8 is data that follows the second call and is never meant to run; that call
	// returns to 0xc. Stepping over it must therefore stop at 0xc, where a stop planted at 8 would
	// never be reached.
	cpu().place(0, { op(OP_CALL, 0, 0x100), op(OP_DCALL, 0, 0x100), 0xdeadbeef, op(OP_CALL, 0, 0x200), op(OP_JUMP, 0, 0x10) });
	cpu().place(0x100, { op(OP_NOP), op(OP_NOP), op(OP_RET) });
	cpu().place(0x200, { op(OP_NOP), op(OP_NOP), op(OP_RET) });
	// The first two commands step over the calls at 0 and 4. The third enters the call at 0xc and
	// stops at 0x200, the fourth moves to 0x204, and "out" runs the remaining nop and the return
	// to stop at 0x10.
	m_osd.lines = { "over", "over", "step", "step", "out" };
	run(60);
	ASSERT_GE(m_osd.stops.size(), 6U);
	EXPECT_EQ(0x4U, m_osd.stops[1]) << "over a call";
	EXPECT_EQ(0xcU, m_osd.stops[2]) << "over a call and the word after it";
	EXPECT_EQ(0x200U, m_osd.stops[3]);
	EXPECT_EQ(0x204U, m_osd.stops[4]);
	EXPECT_EQ(0x10U, m_osd.stops[5]) << "out: after the return";
}

TEST_F(DebuggerTest, LongStepRunsRefreshOnlyNearTheirEnd)
{
	start();
	cpu().place(0, { op(OP_JUMP, 0, 0) });
	// 3e8 is hexadecimal for 1000 steps.
	m_osd.lines = { "step 3", "step 3e8" };
	// The three stops are the one at start-up, the one after 3 steps and the one after 1000.
	for (int i = 0; i < 3; ++i)
		run_until_stop();
	ASSERT_EQ(3U, m_osd.marks.size());
	// between two stops: the echoed command's redraw, one a counted step
	// (2 and 1; 900 ... 200 and then every step), and the stop's own
	EXPECT_EQ(1 + 2 + 1, m_osd.marks[1] - m_osd.marks[0]);
	// With 200 or more steps left only multiples of 100 redraw, which is 8 times from 900 to 200;
	// from 199 down to 1 each step does. The total is 209 redraws for 1000 steps, where one a step
	// would take 1001.
	EXPECT_EQ(1 + 8 + 199 + 1, m_osd.marks[2] - m_osd.marks[1]);
}

TEST_F(DebuggerTest, InterruptExceptionAndPrivilegeStops)
{
	start();
	// A loop that raises each event once a pass, so a request finds its event no matter where the
	// previous row stopped. The stop comes at the instruction after the one that raised the event:
	// IRQ 2 is raised at 4 and stops at 8.
	cpu().place(0, { op(OP_IRQ, 0, 1), op(OP_IRQ, 0, 2), op(OP_EXCEPTION, 0, 5), op(OP_EXCEPTION, 0, 6),
			op(OP_PRIVILEGE), op(OP_JUMP, 0, 0) });
	run_until_stop();
	struct row { std::function<void ()> request; const char *message; offs_t stop; };
	// An argument of -1 accepts whichever number comes next. From the stop at 8 the loop wraps
	// round to IRQ 1 at 0, hence the stop at 4. A second privilege request replaces the first, so
	// "r0==0" overrides the "0" before it. In the last row r0 is 0, and a condition that divides
	// by zero still stops.
	std::vector<row> const rows{
		{ [this] { debug().go_interrupt(2); }, "Stopped on interrupt (CPU ':cpu', IRQ 2)", 0x8 },
		{ [this] { debug().go_interrupt(-1); }, "Stopped on interrupt (CPU ':cpu', IRQ 1)", 0x4 },
		{ [this] { debug().go_exception(-1); }, "Stopped on exception (CPU ':cpu', exception 5)", 0xc },
		{ [this] { debug().go_exception(6); }, "Stopped on exception (CPU ':cpu', exception 6)", 0x10 },
		{ [this] { debug().go_privilege("0"); debug().go_privilege("r0==0"); }, "Stopped due to privilege change", 0x14 },
		{ [this] { debug().go_privilege(""); }, "Stopped due to privilege change", 0x14 },
		{ [this] { debug().go_privilege("nosuch"); }, nullptr, 0 },
		{ [this] { debug().go_privilege("1/r0"); }, "Stopped due to privilege change", 0x14 } };
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.message ? r.message : "parse error");
		u32 const mark = console_mark();
		if (!r.message)
		{
			// A condition that doesn't parse throws out of the request itself, so there is no stop
			// to wait for.
			EXPECT_THROW(r.request(), expression_error);
			continue;
		}
		r.request();
		run_until_stop();
		// Compares everything printed since the mark, so a second message for the same stop would
		// fail too.
		EXPECT_EQ(std::vector<std::string>({ r.message }), console_lines(mark));
		EXPECT_EQ(r.stop, m_osd.stops.back());
	}

	// a condition of 0 never stops
	debug().go_privilege("0");
	std::size_t const before = m_osd.stops.size();
	run(50);
	EXPECT_EQ(before, m_osd.stops.size());
}

TEST_F(DebuggerTest, RunningCaseLeavesTheCycleSymbolsRight)
{
	start();
	cpu().running_case = true;
	// a nop of 3 cycles, another, a store of 1
	cpu().place(0, { op(OP_NOP, 0, 2), op(OP_NOP, 0, 2), op(OP_STORE, 0, 0x1000), op(OP_JUMP, 0, 0) });
	run_until_stop();
	symbol_table &global = debugger().cpu().global_symtable();
	// In each row, last is the expected length of the last instruction, and a stop of all ones
	// means that the address isn't checked and the cycle total is compared with the slice's start
	// instead.
	struct row { const char *what; std::function<void ()> arm; offs_t stop; u64 last; };
	std::vector<row> const rows{
		// stopped by the store's watchpoint, inside a slice
		{ "watchpoint", [this] { debug().watchpoint_set(cpu().space(AS_PROGRAM), read_or_write::WRITE, 0x1000, 4); }, 0xc, 1 },
		// stopped at a slice's start: the last instruction ran in the slice before
		{ "next slice", [this]
			{
				debug().watchpoint_clear_all();
				// Fills the memory with 3-cycle nops, so whichever instruction ran last before the
				// halt took 3 cycles. Where the CPU stops then depends on timing, which is why
				// this row gives no address.
				for (offs_t address = 0; address < 0x10000; address += 4)
					cpu().place(address, { op(OP_NOP, 0, 2) });
				run(20);
				debug().halt_on_next_instruction("halt\n");
			}, ~offs_t(0), 3 } };
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.what);
		r.arm();
		// Copies both symbols into temporaries while the CPU is stopped. Read after
		// run_until_stop() they could have moved on, since the CPU resumes once the queue is
		// empty.
		m_osd.lines = { "temp0=lastinstructioncycles", "temp1=totalcycles" };
		u64 const slice_start = cpu().total_cycles();
		run_until_stop();
		if (r.stop != ~offs_t(0))
		{
			EXPECT_EQ(r.stop, m_osd.stops.back());
			EXPECT_EQ(7U, global.value("temp1")) << "3 + 3 + 1";
		}
		else
		{
			EXPECT_EQ(slice_start, global.value("temp1")) << "nothing ran in the slice yet";
		}
		EXPECT_EQ(r.last, global.value("temp0"));
	}
}

TEST_F(DebuggerTest, IgnoringTheLiveCpuResumesIt)
{
	start();
	cpu().place(0, { op(OP_JUMP, 0, 0) });
	run(2);
	debug().ignore(true);
	EXPECT_FALSE(debug().observing());
	debug().ignore(false);
	EXPECT_TRUE(debug().observing());
}

TEST_F(DebuggerTest, GoMillisecondsStopsAtTheTimeOrNever)
{
	start();
	cpu().place(0, { op(OP_JUMP, 0, 0) });
	run_until_stop();
	// the machine's time at the stop: 2 ms on, then 3 ms more, then never
	struct row { u64 milliseconds; const char *message; };
	// Each interval counts from the moment of the request, so 2 ms and then 3 ms more stop at
	// 0.002 and 0.005. The largest u64 can't be added to the time without overflow; it has to
	// become "never", not wrap to a time that has already passed.
	for (const row &r : std::initializer_list<row>{
			{ 2, "Stopped at time interval 0.002" },
			{ 3, "Stopped at time interval 0.005" },
			{ ~u64(0), nullptr } })
	{
		SCOPED_TRACE(r.milliseconds);
		u32 const mark = console_mark();
		std::size_t const before = m_osd.stops.size();
		debug().go_milliseconds(r.milliseconds);
		EXPECT_TRUE(debug().flags() & device_debug::DFLAG_STOP_TIME);
		if (!r.message)
		{
			// 4 ms is longer than either of the intervals that did stop.
			run(4'000);
			EXPECT_EQ(before, m_osd.stops.size()) << "saturates at never";
			continue;
		}
		run_until_stop();
		EXPECT_EQ(std::vector<std::string>({ r.message }), console_lines(mark));
		EXPECT_FALSE(debug().flags() & device_debug::DFLAG_STOP_TIME) << "a stop clears the request";
	}
}

namespace suspend_hook {

// Kept outside the hook because a plain function can't carry state; the test sets it back to 0
// before installing the hook.
int s_calls = 0;

// the third instruction suspends its own CPU from inside its slice
int suspend_on_third(device_t &device, offs_t)
{
	// Tests for exactly 3, so the suspension is requested once and later calls leave the state
	// alone.
	if (++s_calls == 3)
		device.debug()->suspend(true);
	return 0;
}

} // namespace suspend_hook

TEST_F(DebuggerTest, SuspendHaltsTheCpuAndStopsOnTheNextDevice)
{
	start([] (machine_config &config, device_t &) { config.device_add<dbg_cpu_device>("cpu2", DBG_CPU_record, 1'000'000); });
	dbg_cpu_device &cpu2 = m_mini->device<dbg_cpu_device>("cpu2");
	cpu().place(0, { op(OP_JUMP, 0, 0) });
	// The second CPU settles in a loop at 0x40 while the first stays at 0, so the address of a
	// stop tells which of them it happened on.
	cpu2.place(0, { op(OP_JUMP, 0, 0x40) });
	cpu2.place(0x40, { op(OP_JUMP, 0, 0x40) });
	run_until_stop();
	run(10);

	// suspended by hand: no instruction passes until it resumes
	debug().suspend(true);
	EXPECT_TRUE(debug().suspended());
	// The history count grows with each instruction that passes through the debugger, so an
	// unchanged count over 100 us shows that none ran.
	u32 const held = debug().history_count();
	run(100);
	EXPECT_EQ(held, debug().history_count());
	debug().suspend(false);
	EXPECT_FALSE(debug().suspended());
	run(100);
	EXPECT_LT(held + 50, debug().history_count());

	// suspended while live: the debugger stops in the next device to run
	suspend_hook::s_calls = 0;
	// This time the suspension comes from inside the CPU's own slice, while it is the live device.
	// It can't go on to a stop of its own, so the debugger has to stop in the other CPU.
	debug().set_instruction_hook(&suspend_hook::suspend_on_third);
	std::size_t const before = m_osd.stops.size();
	run_until_stop();
	EXPECT_EQ(before + 1, m_osd.stops.size());
	EXPECT_EQ(0x40U, m_osd.stops.back()) << "the other CPU";
	EXPECT_TRUE(debug().suspended());
	// Removing the hook doesn't lift the suspension, so the count must still stand still
	// afterwards.
	debug().set_instruction_hook(nullptr);
	u32 const after = debug().history_count();
	run(100);
	EXPECT_EQ(after, debug().history_count());
	EXPECT_LT(0U, cpu2.debug()->history_count());
}

TEST_F(DebuggerTest, HotspotsDropSilentlyThenReportTheBusyRead)
{
	start();
	address_space &program = cpu().space(AS_PROGRAM);
	// Tracks 4 addresses and reports one that drops out with at least 2 hits. The fifth read
	// pushes out 0x100, which had a single hit, in silence.
	debug().hotspot_track(4, 2);
	u32 const mark = console_mark();
	for (offs_t address : { 0x100, 0x104, 0x108, 0x10c, 0x110 })
		program.read_dword(address);
	EXPECT_TRUE(console_lines(mark).empty()) << "a read hit once drops silently";
	for (int i = 0; i < 3; ++i)
		program.read_dword(0x200);
	// Reading 0x200 made it the newest entry, in front of 0x110, 0x10c and 0x108. The first three
	// reads here push those out silently, and the fourth pushes out 0x200 with its 3 hits, so
	// exactly four new addresses are needed to see the report.
	for (offs_t address : { 0x300, 0x304, 0x308, 0x30c })
		program.read_dword(address);
	EXPECT_EQ(std::vector<std::string>({ "Hotspot @ program 00000200 (PC=00000000) hit 3 times (fell off bottom)" }), console_lines(mark));
	// A size of 0 turns the tracking off.
	debug().hotspot_track(0, 0);
}

//**************************************************************************
//  BREAKPOINTS, REGISTERPOINTS AND WATCHPOINTS
//**************************************************************************

TEST_F(DebuggerTest, PointsAreNumberedApartAndTheNewestFires)
{
	start();
	EXPECT_EQ(1, debug().breakpoint_set(0x10));
	EXPECT_EQ(1, debug().registerpoint_set("0"));
	// The failed attempt still uses up number 2, so the next breakpoint is 3 and clearing 2 finds
	// nothing.
	EXPECT_THROW(debug().breakpoint_set(0x10, "(("), expression_error);
	EXPECT_EQ(3, debug().breakpoint_set(0x10));
	EXPECT_EQ(3, debug().breakpoint_find(0x10)->index()) << "newest first";
	EXPECT_TRUE(debug().breakpoint_enable(3, false));
	EXPECT_EQ(3, debug().breakpoint_find(0x10)->index()) << "disabled ones are found";
	EXPECT_FALSE(debug().breakpoint_clear(2));
	EXPECT_TRUE(debug().breakpoint_enable(1, false));
	// Breakpoints and registerpoints share this one live flag. It may drop only when no enabled
	// point of either kind is left, or the remaining ones would no longer be checked.
	EXPECT_TRUE(debug().flags() & device_debug::DFLAG_LIVE_BP) << "an enabled registerpoint keeps it";
	EXPECT_TRUE(debug().registerpoint_enable(1, false));
	EXPECT_FALSE(debug().flags() & device_debug::DFLAG_LIVE_BP);
	// the address index counts each enabled breakpoint as it changes
	EXPECT_FALSE(debug().breakpoint_address(0x10));
	debug().breakpoint_enable_all(true);
	EXPECT_TRUE(debug().breakpoint_address(0x10));
	EXPECT_TRUE(debug().breakpoint_clear(3));
	EXPECT_TRUE(debug().breakpoint_address(0x10)) << "the other one there is still enabled";
	// An address that falls on the same filter bit as 0x10. With 1 disabled the bit stays set for
	// this breakpoint, so only the exact index can tell that nothing is enabled at 0x10.
	int const near = debug().breakpoint_set(0x1010);
	EXPECT_TRUE(debug().breakpoint_enable(1, false));
	EXPECT_FALSE(debug().breakpoint_address(0x10)) << "its filter bit is shared, its index entry is gone";
	EXPECT_TRUE(debug().breakpoint_address(0x1010));
	EXPECT_TRUE(debug().breakpoint_clear(near));
	EXPECT_FALSE(debug().breakpoint_address(0x1010));
	EXPECT_FALSE(debug().flags() & device_debug::DFLAG_LIVE_BP);
	debug().breakpoint_clear_all();
	debug().registerpoint_clear_all();

	cpu().place(0, { op(OP_NOP), op(OP_NOP), op(OP_NOP), op(OP_JUMP, 0, 0xc) });
	// Clearing everything doesn't restart the numbers: these breakpoints are 5 and 6, the one with
	// the action is 7, and the registerpoint is 2. Of the two at 0x8 only the newer fires, and the
	// registerpoint is still tested at the same instruction.
	int const older = debug().breakpoint_set(0x8);
	int const newer = debug().breakpoint_set(0x8);
	debug().registerpoint_set("pc==8");
	// Its action resumes execution, so the hit at 4 leaves neither a stop nor a message behind.
	int const silent = debug().breakpoint_set(0x4, nullptr, "go");
	u32 const mark = console_mark();
	run(20);
	std::vector<std::string> const lines = console_lines(mark);
	auto pos = [&lines] (const std::string &text) { return std::find(lines.begin(), lines.end(), text) - lines.begin(); };
	EXPECT_LT(pos(util::string_format("Stopped at breakpoint %X", newer)), pos("Stopped at registerpoint 2"));
	EXPECT_FALSE(printed(util::string_format("Stopped at breakpoint %X", older), mark));
	EXPECT_FALSE(printed(util::string_format("Stopped at breakpoint %X", silent), mark)) << "its action went on";
	ASSERT_NE(nullptr, debug().triggered_breakpoint());
	EXPECT_EQ(newer, debug().triggered_breakpoint()->index());
}

TEST_F(DebuggerTest, AnActionMayClearItsOwnBreakpoint)
{
	start();
	cpu().place(0, { op(OP_NOP), op(OP_NOP), op(OP_JUMP, 0, 0x8) });
	// The action destroys the record of the breakpoint that is being handled, so the number for
	// the message has to be kept apart from the record.
	EXPECT_EQ(1, debug().breakpoint_set(0x8, nullptr, "bpclear 1"));
	// The first stop is the one at start-up, the second the breakpoint at 0x8.
	run_until_stop();
	run_until_stop();
	EXPECT_TRUE(printed("Stopped at breakpoint 1 (cleared by its action)"));
	EXPECT_EQ(nullptr, debug().breakpoint_first());
	EXPECT_EQ(nullptr, debug().triggered_breakpoint()) << "the record is gone";

	int const own = debug().breakpoint_set(0x8);
	run_until_stop();
	ASSERT_NE(nullptr, debug().triggered_breakpoint());
	EXPECT_EQ(own, debug().triggered_breakpoint()->index());
	// The triggered pointer refers to a record the list owns, so clearing that breakpoint must
	// reset the pointer or it would dangle.
	debug().breakpoint_clear(own);
	EXPECT_EQ(nullptr, debug().triggered_breakpoint()) << "a clear forgets the record";
}

TEST_F(DebuggerTest, WatchpointRangesSplitIntoLanes)
{
	start();
	address_space &program = cpu().space(AS_PROGRAM);
	struct row { offs_t address, length; int used; offs_t start[3], end[3]; u64 mask[3]; };
	// Ranges are widened to whole 32-bit words, and the mask picks the watched bytes. For 0x1002
	// with 8 bytes the last byte is 0x1009: the upper half of the word at 0x1000, all of the one
	// at 0x1004, and the lower half of the one at 0x1008. A start or end that is already aligned
	// needs no piece of its own, and a length of 0 runs to the end of the space.
	for (const row &r : std::initializer_list<row>{
			{ 0x1001, 2, 1, { 0x1000 }, { 0x1003 }, { 0x00ffff00 } },
			{ 0x1002, 8, 3, { 0x1000, 0x1004, 0x1008 }, { 0x1003, 0x1007, 0x100b }, { 0xffff0000, 0xffffffff, 0x0000ffff } },
			{ 0x1001, 7, 2, { 0x1000, 0x1004 }, { 0x1003, 0x1007 }, { 0xffffff00, 0xffffffff } },
			{ 0x1000, 0, 1, { 0x1000 }, { 0xffff }, { 0xffffffff } } })
	{
		SCOPED_TRACE(r.address);
		debug().watchpoint_set(program, read_or_write::WRITE, r.address, r.length);
		// The newest watchpoint is at the back; those of earlier rows stay in place until the end.
		const device_debug::watchpoint &wp = *debug().watchpoint_vector(AS_PROGRAM).back();
		for (int i = 0; i < 3; ++i)
		{
			// An unused range is marked by a mask of 0, so its start and end mean nothing and
			// aren't compared.
			EXPECT_EQ((i < r.used) ? r.mask[i] : 0, wp.range_mask(i)) << i;
			if (i < r.used)
			{
				EXPECT_EQ(r.start[i], wp.range_start(i)) << i;
				EXPECT_EQ(r.end[i], wp.range_end(i)) << i;
			}
		}
	}
	debug().watchpoint_clear_all();
}

TEST_F(DebuggerTest, WatchpointsReportTheAccessUnits)
{
	start();
	address_space &program = cpu().space(AS_PROGRAM);
	int const wp = debug().watchpoint_set(program, read_or_write::READWRITE, 0x1000, 4);
	EXPECT_EQ(1, wp);
	struct row { bool write; u32 data, mask; const char *line; };
	// The mask gives the address and size that are reported. 0x00ff0000 selects byte 2, so
	// 0x005a0000 is shown as 5A at 0x1002. The order of the rows matters: the last one reads byte
	// 1 of what the first row wrote, the 0x56 that the second left alone.
	for (const row &r : std::initializer_list<row>{
			{ true, 0x12345678, 0xffffffff, "Stopped at watchpoint 1 writing 12345678 to 00001000 (PC=0)" },
			{ true, 0x005a0000, 0x00ff0000, "Stopped at watchpoint 1 writing 5A to 00001002 (PC=0)" },
			{ false, 0, 0x0000ff00, "Stopped at watchpoint 1 reading 56 from 00001001 (PC=0)" } })
	{
		SCOPED_TRACE(r.line);
		// Ends the stop left by start-up or the previous row, so the check below shows that this
		// access caused the new one.
		debugger().cpu().resume_execution();
		u32 const mark = console_mark();
		if (r.write)
			program.write_dword(0x1000, r.data, r.mask);
		else
			program.read_dword(0x1000, r.mask);
		EXPECT_EQ(std::vector<std::string>({ r.line }), console_lines(mark));
		EXPECT_TRUE(debugger().cpu().execution_stopped());
	}

	// a condition sees the access; no watchpoint fires inside the hook or without side effects
	debug().watchpoint_clear_all();
	// The numbers in the condition are hexadecimal, matching the 0x1000 and 0x77 used below.
	debug().watchpoint_set(program, read_or_write::WRITE, 0x1000, 4, "wpaddr==1000 && wpdata==77");
	debugger().cpu().resume_execution();
	program.write_dword(0x1000, 0x76);
	EXPECT_FALSE(debugger().cpu().execution_stopped());
	// The same matching write is made with side effects off, then inside the instruction hook,
	// then plainly. Only the last may stop, which shows that the silence came from the two guards
	// and not from the condition.
	machine().disable_side_effects_count();
	program.write_dword(0x1000, 0x77);
	machine().enable_side_effects_count();
	debugger().cpu().set_within_instruction_hook(true);
	program.write_dword(0x1000, 0x77);
	debugger().cpu().set_within_instruction_hook(false);
	EXPECT_FALSE(debugger().cpu().execution_stopped());
	program.write_dword(0x1000, 0x77);
	EXPECT_TRUE(debugger().cpu().execution_stopped());
	// This watchpoint is number 2, since clearing the first didn't restart the numbering; 7 was
	// never set, so enabling it reports failure.
	EXPECT_TRUE(debug().watchpoint_enable(2, true));
	EXPECT_FALSE(debug().watchpoint_enable(7, true));
}

TEST_F(DebuggerTest, StoreByAnInstructionStopsAfterIt)
{
	start();
	cpu().reg[0] = 0x12345678;
	cpu().place(0, { op(OP_NOP), op(OP_STORE, 0, 0x1000), op(OP_NOP), op(OP_JUMP, 0, 0xc) });
	m_osd.lines = { "wpset 1000,4,w", "go" };
	run(20);
	// The reported PC is that of the store at 4, although the CPU stops only once the store is
	// complete.
	EXPECT_TRUE(printed("Stopped at watchpoint 1 writing 12345678 to 00001000 (PC=4)"));
}

//**************************************************************************
//  CONSOLE
//**************************************************************************

TEST_F(DebuggerTest, ConsoleParsesAndReportsErrors)
{
	start();
	// commands are registered only while the machine starts
	EXPECT_THROW(console().register_command("late", 0, 0, 0, 0, [] (int, const std::vector<std::string> &) { }), emu_fatalerror);

	// The result holds an error code with a column counted from 0, or with the expression's own
	// error code. An unclosed parenthesis is reported at the end of the line, a stray one at its
	// own place, and an open quote where it begins. For an unknown command after ';' the column is
	// that of the character right after the ';', blank included: 8 in "temp1=1; nothing".
	struct row { const char *line; u32 result; };
	for (const row &r : std::initializer_list<row>{
			{ "", 0 },
			{ "temp0=5", 0 },
			{ "do temp0+1", 0 },
			{ "temp0==1", 0 },
			{ "h", make_cmderr(CE_AMBIGUOUS_COMMAND, 0) },
			{ "nothing", make_cmderr(CE_UNKNOWN_COMMAND, 0) },
			{ "bpset (1", make_cmderr(CE_UNBALANCED_PARENS, 8) },
			{ "bpset 1)", make_cmderr(CE_UNBALANCED_PARENS, 7) },
			{ "bpset \"abc", make_cmderr(CE_UNBALANCED_QUOTES, 6) },
			{ "rpset", make_cmderr(CE_NOT_ENOUGH_PARAMS, 0) },
			{ "step 1,2", make_cmderr(CE_TOO_MANY_PARAMS, 0) },
			{ "temp1=1; nothing", make_cmderr(CE_UNKNOWN_COMMAND, 8) },
			{ "go x==1", make_cmderr(CE_EXPRESSION_ERROR, expression_error::XERR_UNKNOWN_SYMBOL) },
			{ "temp2=3;", 0 },
			// blanks after the last ';' are nothing; a command of nothing is a mistake
			{ "temp2=3;  ", 0 },
			{ "   ", 0 },
			{ "temp2=3;;temp2=4", make_cmderr(CE_EMPTY_COMMAND, 8) },
			{ "; temp2=4", make_cmderr(CE_EMPTY_COMMAND, 0) },
			{ "temp2=3; ;", make_cmderr(CE_EMPTY_COMMAND, 9) },
			// a command's argument may count up or down; a line of its own is an expression
			{ "bpset temp0++", 0 },
			{ "bps --temp0", 0 },
			{ "temp0++", 0 },
			{ "nothing ++", make_cmderr(CE_EXPRESSION_ERROR, expression_error::XERR_UNKNOWN_SYMBOL) },
			// do after ';' and spaces is the do command, whatever its expression holds
			{ "temp2=3; do temp2=7", 0 },
			{ "temp2=3;   do temp2++", 0 },
			// a backslash in quotes takes the next character as it is
			{ "bpset 1,\"a\\\\\"", 0 },
			{ "bpset 1,\"a\\\"b\"", 0 },
			{ "bpset 1,\"a\\\"", make_cmderr(CE_UNBALANCED_QUOTES, 8) } })
	{
		SCOPED_TRACE(r.line);
		EXPECT_EQ(r.result, console().validate_command(r.line));
	}
	EXPECT_EQ(0U, console().validate_command("temp3=9"));
	EXPECT_EQ(0U, debugger().cpu().global_symtable().value("temp3")) << "validating evaluates nothing";
	EXPECT_EQ(0U, console().execute_command("temp3=9;temp4=temp3+1", false));
	EXPECT_EQ(0xaU, debugger().cpu().global_symtable().value("temp4"));
	EXPECT_EQ(make_cmderr(CE_UNKNOWN_COMMAND, 0), console().execute_command("nothing;temp5=1", false));
	EXPECT_EQ(0U, debugger().cpu().global_symtable().value("temp5")) << "the rest is not run";

	// limits keep the scan inside the line
	EXPECT_EQ(debugger_console::CMDERR_LINE_TOO_LONG, console().validate_command(std::string(4096, 'a').c_str()));
	// Makes 131 arguments, which must end in an ordinary error and not run past the space the
	// parser has for them.
	std::string many = "bpset 1";
	for (int i = 0; i < 130; ++i)
		many += ",1";
	EXPECT_EQ(make_cmderr(CE_TOO_MANY_PARAMS, 0), console().validate_command(many.c_str()));

	// the failure with echo off: the line, a caret under the column, the text
	u32 const mark = console_mark();
	console().execute_command("bpset 1)", false);
	// The echoed line begins with '>', so the caret for column 7 stands after 8 spaces.
	EXPECT_EQ(std::vector<std::string>({ ">bpset 1)", "        ^", "unbalanced parentheses" }), console_lines(mark));
	// a line over the limit says so
	u32 const long_mark = console_mark();
	console().execute_command(std::string(4096, 'a'), false);
	std::vector<std::string> const too_long = console_lines(long_mark);
	ASSERT_FALSE(too_long.empty());
	EXPECT_EQ("line too long (at most 4095 characters)", too_long.back());
	EXPECT_EQ(make_cmderr(CE_UNKNOWN_COMMAND, 0), console().validate_command(std::string(4095, 'a').c_str()));
	EXPECT_EQ("error in assignment expression: unknown symbol", debugger_console::cmderr_to_string(make_cmderr(CE_EXPRESSION_ERROR, expression_error::XERR_UNKNOWN_SYMBOL)));
	EXPECT_EQ("empty command (nothing before this ';')", debugger_console::cmderr_to_string(make_cmderr(CE_EMPTY_COMMAND, 3)));
	EXPECT_EQ("unknown error", debugger_console::cmderr_to_string(0x90000));
}

TEST_F(DebuggerTest, ConsoleHandsArgumentsTrimmedAndLowerCased)
{
	start();
	u32 const mark = console_mark();
	// Covers several rules at once: a shortened command name in capitals, blanks around the
	// arguments, and braces that are taken off before the address is evaluated as 0x10.
	EXPECT_EQ(0U, console().execute_command("BPS { 10 } , \"R0 == 1\"", false));
	EXPECT_EQ(std::vector<std::string>({ "Breakpoint 1 set" }), console_lines(mark));
	ASSERT_NE(nullptr, debug().breakpoint_find(0x10));
	EXPECT_STREQ("R0 == 1", debug().breakpoint_find(0x10)->condition()) << "quoted text keeps its case";
	EXPECT_EQ(0U, console().execute_command("bpset {20,r0}", false)) << "braces hold a comma";
}

TEST_F(DebuggerTest, HelpCustomAsksEachCustomCommandForItsHelp)
{
	start();
	// commands of the machine's start: two that answer "help", one that does not
	std::vector<std::string> heard;
	auto const command = [&] (const char *name, u32 flags)
	{
		console().register_command(name, flags, 0, 0, 1, [&heard, name] (int, const std::vector<std::string> &params)
		{
			heard.push_back(std::string(name) + (params.empty() ? std::string() : " " + params[0]));
		});
	};
	// Registration is refused while the machine runs, so the phase goes back to INIT just for
	// these three commands.
	machine_access::set_phase(machine(), machine_phase::INIT);
	command("alpha", CMD_CUSTOM_HELP);
	command("beta", 0);
	// Carries a second flag, so the custom-help flag has to be tested as one bit and not by
	// comparing the whole value.
	command("gamma", CMD_CUSTOM_HELP | CMD_KEEP_QUOTES);
	machine_access::set_phase(machine(), machine_phase::RUNNING);

	EXPECT_EQ(0U, console().execute_command("helpcustom", false));
	EXPECT_EQ(std::vector<std::string>({ "gamma help", "alpha help" }), heard) << "newest first, only the custom ones";
	heard.clear();
	EXPECT_EQ(make_cmderr(CE_TOO_MANY_PARAMS, 0), console().execute_command("helpcustom x", false));
	// Typed by hand, "help" is an argument like any other and reaches beta too; it is only
	// helpcustom that passes beta over.
	EXPECT_EQ(0U, console().execute_command("beta help", false));
	EXPECT_EQ(std::vector<std::string>({ "beta help" }), heard);
}

TEST_F(DebuggerTest, ScriptsRunWhileStoppedAndSkipComments)
{
	std::string const script = m_dir.path() + "/script.cmd";
	{
		// The inner block closes the stream, so the text is on disk before start() opens the
		// script.
		std::ofstream out(script);
		// A comment may follow a command or fill a line, and a blank line is skipped. Only temp0
		// and temp3 may therefore change.
		out << "temp0=1 // temp1=1\n\n// temp2=1\ntemp3=1\n";
	}
	start(nullptr, script.c_str());
	cpu().place(0, { op(OP_JUMP, 0, 0) });
	m_osd.lines = { "temp9=0" };
	run_until_stop();
	symbol_table &global = debugger().cpu().global_symtable();
	EXPECT_EQ(1U, global.value("temp0"));
	EXPECT_EQ(0U, global.value("temp1"));
	EXPECT_EQ(0U, global.value("temp2"));
	EXPECT_EQ(1U, global.value("temp3"));

	// a missing script, once running, only prints
	u32 const mark = console_mark();
	console().source_script((m_dir.path() + "/none.cmd").c_str());
	EXPECT_EQ(std::vector<std::string>({ "Cannot open command file '" + m_dir.path() + "/none.cmd': No such file or directory" }), console_lines(mark));
}

TEST_F(DebuggerTest, MissingScriptIsFatalAtStart)
{
	std::string const script = m_dir.path() + "/absent.cmd";
	// The exception leaves start() after the machine and its manager exist but before the RUNNING
	// phase, so machine() can still be used here and TearDown() still stops the machine.
	EXPECT_THROW(start(nullptr, script.c_str()), emu_fatalerror);
	// the debugger stays whole for the machine's exit, which prints to its console
	ASSERT_NE(nullptr, machine().debugger());
	console().printf("after\n");
	EXPECT_TRUE(printed("after"));
}

//**************************************************************************
//  CONSOLE AND LOG VIEWS
//**************************************************************************

TEST_F(DebuggerTest, ConsoleViewFollowsOrHolds)
{
	start();
	debug_view *const view = machine().debug_view()->alloc_view(VIEW_TYPE_CONSOLE, [] (debug_view &, void *) { }, nullptr);
	auto &textview = static_cast<debug_view_textbuf &>(*view);
	// Drops the start-up banner, so the rows counted below are only those the test prints.
	textview.clear();
	view->set_visible_size(debug_view_xy(80, 10));
	for (int i = 0; i < 3; ++i)
		console().printf("line %d\n", i);
	EXPECT_EQ(0, view->visible_position().y);
	EXPECT_EQ('l', view->viewdata()[0].byte);
	// Cells are stored row by row, 80 to a row here, so this is the first cell of row 3, just
	// below the three printed lines.
	EXPECT_EQ(' ', view->viewdata()[3 * 80].byte);

	for (int i = 3; i < 99; ++i)
		console().printf("line %d\n", i);
	// 99 printed lines plus the empty one the last newline opened. With 10 rows visible, the
	// bottom position is 100 - 10 = 90.
	EXPECT_EQ(100, view->total_size().y);
	EXPECT_EQ(90, view->visible_position().y);
	struct row { int top; bool follows; };
	// At 89 the view is one row above the bottom and holds its place. At 90 it is at the bottom
	// and moves to 91 with the new line. The 91 asked for in the last row is past the end, so it
	// counts as the bottom and follows as well.
	for (const row &r : { row{ 89, false }, row{ 90, true }, row{ 91, true } })
	{
		SCOPED_TRACE(r.top);
		textview.clear();
		for (int i = 0; i < 99; ++i)
			console().printf("line %d\n", i);
		view->set_visible_position(debug_view_xy(0, r.top));
		console().printf("more\n");
		EXPECT_EQ(r.follows ? 91 : r.top, view->visible_position().y);
	}
	EXPECT_EQ(80, view->total_size().x);
	console().printf("%s\n", std::string(120, 'x'));
	// The width starts at the 80 visible columns and grows to the longest line.
	EXPECT_EQ(120, view->total_size().x);
}

} // anonymous namespace
