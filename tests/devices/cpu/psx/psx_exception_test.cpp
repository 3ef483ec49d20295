// Exceptions, COP0 and breakpoints: a boot ROM whose handlers log every
// exception, and the interrupt lines, the mode stack and the debugger hooks
// on short sequences in RAM.
#include "psxcpu_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using psx_test::machine_setup;
using psx_test::psx_machine;

namespace {
namespace psx_exception_checks {

constexpr u32 CODE = 0x1000;
constexpr u32 SR = psxcpu_device::CP0_SR;
constexpr u32 CAUSE = psxcpu_device::CP0_CAUSE;
constexpr u32 EPC = psxcpu_device::CP0_EPC;

void place(psx_machine &m, std::initializer_list<u32> words)
{
	u32 offset = CODE;
	for (u32 word : words)
	{
		m.set_ram_word(offset, word);
		offset += 4;
	}
	m.cpu().set_pc(0x80000000 | CODE);
}

u32 code_of(u32 cause) { return (cause >> 2) & 0x1f; }


TEST(PsxExceptions, HandlersAtTheVectorsLogEachCase)
{
	machine_setup setup;
	setup.rom = psx_test::program_bytes("exceptions");
	ASSERT_FALSE(setup.rom.empty()) << "the program exceptions was not built";
	psx_machine m(setup);
	m.cpu().run(5000);
	ASSERT_EQ(0x600dd0e5U, m.ram_word(0x400 + 48)) << "the program did not reach its end";

	auto const where = [&m] (int n) { return m.ram_word(0x400 + 4 * u32(n)); };
	struct entry
	{
		const char *what;
		int epc;          // index in the table of case addresses
		u32 code;
		u32 cause_high;   // Cause bits 28-31: the slot bits, then bits 26-27 of the word in hand
		u32 vector;
		u32 tar_offset;   // TAR from EPC, 0 when not checked
		u32 bada;         // ~0 when not checked
	};
	const entry expected[] = {
		{ "bad load in a taken branch's slot", 0, 4, 0xf, 0x180, 8, 1 },
		{ "bad load in an untaken branch's slot", 1, 4, 0xb, 0x180, 8, 1 },
		{ "syscall with a load pending", 2, 8, 0, 0x180, 0, ~0U },
		{ "syscall with BEV clear", 3, 8, 0, 0x80, 0, ~0U },
		{ "syscall for the SR stack", 4, 8, 0, 0x80, 0, ~0U },
		{ "mtc0 to register 0", 5, 10, 0, 0x80, 0, ~0U },
		{ "software interrupt after the mtc0", 6, 0, 0, 0x80, 0, ~0U },
		{ "bc0f without CU0", 7, 11, 0, 0x80, 0, ~0U },
		{ "mfc2 without CU2", 9, 11, 0x2, 0x80, 0, ~0U },
		{ "trapping PC breakpoint: the next word's coprocessor field", 10, 9, 3, 0x40, 0, ~0U },
		{ "store bus error", 11, 7, 3, 0x80, 0, ~0U },
	};
	u32 offset = 0x200;
	for (const entry &e : expected)
	{
		SCOPED_TRACE(e.what);
		u32 const epc = m.ram_word(offset);
		u32 const cause = m.ram_word(offset + 4);
		EXPECT_EQ(where(e.epc), epc);
		EXPECT_EQ(e.code, code_of(cause));
		EXPECT_EQ(e.cause_high, cause >> 28);
		EXPECT_EQ(e.vector, m.ram_word(offset + 20));
		if (e.tar_offset)
		{
			EXPECT_EQ(epc + e.tar_offset, m.ram_word(offset + 8));
		}
		if (e.bada != ~0U)
		{
			EXPECT_EQ(e.bada, m.ram_word(offset + 12));
		}
		offset += 24;
	}
	EXPECT_EQ(0U, m.ram_word(offset)) << "one exception too many";


	// the mode stack inside the SR-stack handler, and the values the cases kept
	EXPECT_EQ(0x34U, m.ram_word(0x200 + 4 * 24 + 16) & 0x3f);
	struct kept { const char *what; u32 offset; u32 value; };
	const kept values[] = {
		{ "the pending load reached the handler", 4, 0x5a5a5a5a },
		{ "rfe pops the stack", 8, 0x3d },
		{ "Cause takes bits 8 and 9; the last code stays", 12, 0x320 },
		{ "EPC is read-only", 16, where(4) },
		{ "BadA is read-only", 20, 1 },
		{ "PRId is read-only", 24, 2 },
		{ "bc2f always, bc2t never", 28, 2 },
		{ "lwc1 drops its word", 40, 0x77 },
		{ "rtps: sxy2", 44, 0x00c00180 },
		{ "rtps: mac0", 48, 0x800000 },
		{ "rtps: flag", 52, 0 },
		{ "mfc2 of vxy0", 56, 0x00800100 },
		{ "the breakpointed instruction did not run", 60, 0 },
	};
	for (const kept &k : values)
		EXPECT_EQ(k.value, m.ram_word(0x100 + k.offset) & ((k.offset == 8) ? 0x3f : ~0U)) << k.what;

	// mfc1 and swc1 see the word after them
	u32 const next = where(8);
	auto const rom_word = [&setup] (u32 address)
	{
		u32 const o = address - 0xbfc00000;
		return u32(setup.rom[o]) | (u32(setup.rom[o + 1]) << 8) | (u32(setup.rom[o + 2]) << 16) | (u32(setup.rom[o + 3]) << 24);
	};
	EXPECT_EQ(rom_word(next), m.ram_word(0x100 + 32)) << "mfc1";
	EXPECT_EQ(rom_word(next + 20), m.ram_word(0x100 + 36)) << "swc1";
}

// a syscall from user space with 0x0f: 0x3c after it, and rfe makes it 0x3f
TEST(PsxExceptions, ModeStackPushesAndPops)
{
	psx_machine m;
	auto &cpu = m.cpu();
	m.set_ram_word(CODE, 0x0000000c);                     // syscall
	m.set_ram_word(0x80, 0x42000010);                     // rfe at the RAM vector
	cpu.set_cp0(SR, 0x0000000f);
	cpu.set_pc(CODE);
	cpu.run(1);
	EXPECT_EQ(0x80000080U, cpu.pc_now());
	EXPECT_EQ(0x3cU, cpu.cp0(SR) & 0x3f);
	EXPECT_EQ(8U, code_of(cpu.cp0(CAUSE)));
	cpu.run(1);
	EXPECT_EQ(0x3fU, cpu.cp0(SR) & 0x3f);
}

TEST(PsxExceptions, Cop0RegisterTwentyIsAnOperationEvenForUsers)
{
	psx_machine m;
	auto &cpu = m.cpu();
	m.set_ram_word(CODE, 0x4088a000);                     // mtc0 t0,$20
	m.set_ram_word(CODE + 4, 0x40086000);                 // mfc0 t0,SR: unusable for users
	cpu.set_cp0(SR, 0x00400002);
	cpu.set_pc(CODE);
	cpu.run(1);
	EXPECT_EQ(CODE + 4, cpu.pc_now());
	cpu.run(1);
	EXPECT_EQ(11U, code_of(cpu.cp0(CAUSE)));
	EXPECT_EQ(0U, (cpu.cp0(CAUSE) >> 28) & 3);
	EXPECT_EQ(CODE + 4, cpu.cp0(EPC));
}

TEST(PsxExceptions, InterruptLines)
{
	struct line_case { const char *what; u32 sr; int line; int state; u32 cause; bool taken; };
	const line_case cases[] = {
		{ "line 0 enabled", 0x00000401, 0, 1, 0x400, true },
		{ "line 2 masked", 0x00000401, 2, 1, 0x1000, false },
		{ "state 5 changes nothing", 0x00000401, 2, 5, 0, false },
		{ "line 6 is ignored", 0x0000ff01, 6, 1, 0, false },
		{ "interrupts disabled", 0x00000400, 0, 1, 0x400, false },
	};
	for (const line_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		psx_machine m;
		auto &cpu = m.cpu();
		place(m, { 0x00000000 });
		cpu.set_cp0(SR, c.sr);
		cpu.set_input(c.line, c.state);
		EXPECT_EQ(c.cause, cpu.cp0(CAUSE) & 0xff00);
		if (c.taken)
		{
			EXPECT_EQ(0x80000080U, cpu.pc_now());
			EXPECT_EQ(0U, code_of(cpu.cp0(CAUSE)));
			EXPECT_EQ(0x80000000U | CODE, cpu.cp0(EPC));
			cpu.set_input(c.line, 0);
			EXPECT_EQ(0U, cpu.cp0(CAUSE) & 0xff00);
		}
		else
		{
			EXPECT_EQ(0x80000000U | CODE, cpu.pc_now());
		}
	}
}

// an interrupt before a mult latches its operands; the mult runs again after
TEST(PsxExceptions, InterruptedMultiplierWorkRunsTwice)
{
	psx_machine m;
	auto &cpu = m.cpu();
	place(m, { 0x01090018 });                            // mult t0,t1
	cpu.set_gpr(8, 6);
	cpu.set_gpr(9, 7);
	cpu.set_hi_lo(0, 0);
	cpu.set_cp0(SR, 0x00000401);
	cpu.set_input(0, 1);
	EXPECT_EQ(42U, cpu.get_lo());
	EXPECT_EQ(0x80000080U, cpu.pc_now());
	cpu.set_gpr(8, 2);
	cpu.set_pc(0x80000000 | CODE);
	cpu.run(1);
	EXPECT_EQ(14U, cpu.get_lo());
}

TEST(PsxExceptions, DebuggerWritesOfSrAndCauseTakeInterrupts)
{
	psx_machine m;
	auto &cpu = m.cpu();
	place(m, { 0x00000000 });
	cpu.set_cp0(CAUSE, 0x100);
	EXPECT_EQ(0x80000000U | CODE, cpu.pc_now());
	cpu.set_cp0(SR, 0x00000101);
	EXPECT_EQ(0x80000080U, cpu.pc_now());
}

TEST(PsxExceptions, HardwareBreakpoints)
{
	// the program-counter breakpoint without trap only sets the status
	{
		psx_machine m;
		auto &cpu = m.cpu();
		place(m, { 0x24080005 });                        // addiu t0,zero,5
		cpu.set_cp0(psxcpu_device::CP0_BPC, 0x80000000 | CODE);
		cpu.set_cp0(psxcpu_device::CP0_DCIC, 0x61800000);
		cpu.run(1);
		EXPECT_EQ(5U, cpu.gpr(8));
		EXPECT_EQ(0x61800003U, cpu.cp0(psxcpu_device::CP0_DCIC));
	}
	// data breakpoints: never on 0x1f000000-0x1fffffff; a load trap skips the load
	struct data_case { const char *what; u32 address; u32 word; u32 dcic_after; bool trapped; };
	const data_case cases[] = {
		{ "read at 0x1f800000", 0x1f800000, 0x8d090000, 0xe6800000, false },   // lw t1,0(t0)
		{ "read in RAM", 0x80000100, 0x8d090000, 0xe680000d, true },
		{ "write in RAM", 0x80000100, 0xad090000, 0xea800015, true },           // sw t1,0(t0)
	};
	for (const data_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		psx_machine m;
		auto &cpu = m.cpu();
		cpu.biu_w(m.program(), 0, 0x88, 0xffffffff);
		place(m, { c.word });
		m.cpu().set_cp0(psxcpu_device::CP0_BDA, c.address);
		cpu.set_cp0(psxcpu_device::CP0_DCIC, c.dcic_after & 0xfff00000);
		cpu.set_gpr(8, c.address);
		cpu.set_gpr(9, 0x1234);
		cpu.run(1);
		EXPECT_EQ(c.dcic_after, cpu.cp0(psxcpu_device::CP0_DCIC));
		EXPECT_EQ(c.trapped ? 0xbfc00140U : (0x80000004U | CODE), cpu.pc_now());
		if (c.trapped)
		{
			EXPECT_EQ(9U, code_of(cpu.cp0(CAUSE)));
		}
		if (c.word == 0xad090000)
		{
			EXPECT_EQ(0x1234U, m.ram_word(0x100)) << "a store is performed before its trap";
		}
	}
}

TEST(PsxExceptions, DebuggerHooks)
{
	// debugger off: no hooks, and the unknown opcode still traps
	{
		psx_machine m;
		auto &cpu = m.cpu();
		ASSERT_EQ(nullptr, cpu.debug());
		place(m, { 0xfc000000 });
		cpu.run(1);
		EXPECT_EQ(10U, code_of(cpu.cp0(CAUSE)));

		// the hooks flag without a debugger is harmless
		m.mini().machine().debug_flags = DEBUG_FLAG_CALL_HOOK;
		place(m, { 0x00000000, 0x00000000 });
		cpu.run(2);
		EXPECT_EQ(0x80000008U | CODE, cpu.pc_now());
	}

	machine_setup setup;
	setup.debugger = true;
	psx_machine m(setup);
	auto &cpu = m.cpu();
	ASSERT_NE(nullptr, cpu.debug());
	device_debug &debug = *cpu.debug();
	running_machine &machine = m.mini().machine();
	// what a "gex" before each part prints: the exceptions the core reports
	auto const printed = [&] (const std::function<void ()> &part)
	{
		debug.go_exception(-1);
		u32 const mark = emu_test::debugger_console_end(machine);
		part();
		return emu_test::debugger_console_lines(machine, mark);
	};

	// one instruction hook a pass; the unknown opcode adds its stop's own
	EXPECT_EQ(std::vector<std::string>({ "Internal breakpoint", "Stopped on exception (CPU ':maincpu', exception 10)" }), printed([&]
	{
		place(m, { 0x00000000, 0xfc000000 });
		cpu.run(2);
	}));
	EXPECT_EQ(3U, debug.history_count());
	EXPECT_EQ(0x80000004U | CODE, debug.history_pc(0));

	// software interrupt requests call the hook with 0 for each of bits 8 and 9
	EXPECT_EQ(std::vector<std::string>(2, "Stopped on exception (CPU ':maincpu', exception 0)"), printed([&]
	{
		place(m, { 0x0000000c });
		cpu.set_cp0(SR, 0x00000301);
		cpu.set_cp0(CAUSE, 0x300);
	}));
	// a hardware line gives the interrupt hook its number, then the
	// exception hook 0 ("gint" and "gex" both stop)
	EXPECT_EQ(std::vector<std::string>({ "Stopped on interrupt (CPU ':maincpu', IRQ 2)", "Stopped on exception (CPU ':maincpu', exception 0)" }), printed([&]
	{
		debug.go_interrupt(-1);
		cpu.set_cp0(CAUSE, 0);
		cpu.set_cp0(SR, 0x00001001);
		cpu.set_input(2, 1);
	}));

	// a syscall hooks its code
	EXPECT_EQ(std::vector<std::string>({ "Stopped on exception (CPU ':maincpu', exception 8)" }), printed([&]
	{
		cpu.set_input(2, 0);
		place(m, { 0x0000000c });
		cpu.run(1);
	}));
}

} // namespace psx_exception_checks
} // anonymous namespace
