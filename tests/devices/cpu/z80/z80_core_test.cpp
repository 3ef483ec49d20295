// The execute loop over the assembled interrupt program: the interrupt modes
// and their costs, HALT, the EI delay, NMI edges, WAIT, refresh, reset, the
// forms the single-step data leaves out, and the saved state.
#include "z80_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace z80_test;

namespace {

// Runs the core in counted slices and checks registers, cycles, stack and callback records after
// them. A slice of one cycle still finishes the instruction it begins, so run(1) acts as a single
// step and 1 - run(1) is its cost, with any interrupt taken on the way included; only a chain of
// index prefixes can stop part way. The interrupt tests start program_machine at fixed addresses
// of the assembled image, while the prefix tests load their own bytes into a bare z80_machine.
constexpr u16 MAIN = 0x0100, HALT_CASE = 0x0200, EI_CASE = 0x0300, REFRESH_CASE = 0x0400;

u16 stacked(z80_machine &m)
{
	// The word is little-endian. The cast wraps the second address, so with SP at 0xffff the high
	// byte comes from 0x0000.
	return u16(m.ram()[m.cpu().SP.w.l] | (m.ram()[u16(m.cpu().SP.w.l + 1)] << 8));
}

// a machine over the interrupt program, with the given interrupt vector
struct program_machine
{
	explicit program_machine(int vector = 0xff, bool probed = true)
		: m([vector, probed] {
			machine_setup setup;
			setup.probed = probed;
			setup.configure = [vector] (machine_config &, z80_device &cpu)
			{
				// The vector is captured by value because the callback runs long after the
				// constructor's parameter is gone.
				cpu.set_irq_acknowledge([vector] (device_t &, int) { return vector; }, "test vector");
			};
			return setup;
		}())
	{
		std::vector<u8> const bytes = program_bytes("interrupts");
		// The image has to cover the whole address space, since the tests rely on its handlers, on
		// its IM 2 tables and on the byte pair that wraps at 0xffff. A file that could not be
		// opened gives an empty vector and fails here.
		EXPECT_EQ(bytes.size(), 0x10000U);
		m.load(0, bytes);
		m.cpu().SP.w.l = 0xf000;
	}
	z80_machine m;
};

struct interrupt_case
{
	const char *name;
	int im;
	int vector;
	u8 i;
	u16 pc_after;
	int cycles;       // the acceptance; a NOP follows at the new PC
	bool pushed;
};

TEST(Z80Interrupts, ModesVectorsAndCosts)
{
	interrupt_case const cases[] =
	{
		{ "IM 0 vector 0: a NOP on the bus", 0, 0x000000, 0, MAIN + 1, 2, false },
		{ "IM 0 CALL 0x1234", 0, 0xcd1234, 0, 0x1235, 19, true },
		{ "IM 0 JP 0x1234", 0, 0xc31234, 0, 0x1235, 12, false },
		{ "IM 0 RST 10h", 0, 0x0000d7, 0, 0x0011, 13, true },
		{ "IM 0 RST 38h", 0, 0x0000ff, 0, 0x0039, 13, true },
		{ "IM 1", 1, 0x000000, 0, 0x0039, 13, true },
		{ "IM 2 table at 0x1234", 2, 0x34, 0x12, 0x2001, 19, true },
		{ "IM 2 table at 0xffff wraps", 2, 0xff, 0xff, 0x0041, 19, true },
	};
	for (const interrupt_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		program_machine p(c.vector);
		auto &cpu = p.m.cpu();
		cpu.PC.w.l = MAIN;
		cpu.m_im = u8(c.im);
		cpu.m_i = c.i;
		cpu.m_iff1 = cpu.m_iff2 = 1;
		cpu.set_input(0, LINE_ASSERT);
		int const used = 1 - cpu.run(1);
		// The extra 4 is the NOP that the same slice runs at the new PC, because accepting the
		// interrupt does not end the step. IM 1 therefore uses 13 + 4 = 17.
		EXPECT_EQ(used, c.cycles + 4);
		EXPECT_EQ(cpu.PC.w.l, c.pc_after);
		// WZ holds the address control went to, before the NOP moved PC on by one. For the NOP
		// vector that is still MAIN.
		EXPECT_EQ(cpu.WZ.w.l, u16(c.pc_after - 1));
		EXPECT_EQ(cpu.m_iff1, 0);
		EXPECT_EQ(cpu.m_iff2, 0);
		EXPECT_EQ(cpu.SP.w.l, c.pushed ? 0xeffe : 0xf000);
		if (c.pushed)
		{
			EXPECT_EQ(stacked(p.m), MAIN);
		}
		// The acknowledge callback fires once per acceptance, also for the vector that pushes
		// nothing.
		EXPECT_EQ(p.m.probe().acks, std::vector<int>{ 1 });
	}
}

TEST(Z80Interrupts, HaltWaitsForTheInterruptAndReturnsPastIt)
{
	program_machine p;
	auto &cpu = p.m.cpu();
	cpu.PC.w.l = HALT_CASE;
	cpu.m_im = 1;
	cpu.m_iff1 = cpu.m_iff2 = 1;
	EXPECT_EQ(1 - cpu.run(1), 4);
	EXPECT_EQ(cpu.m_halt, 1);
	// PC stays on the HALT while the CPU is halted, so the step past it has to come at acceptance.
	EXPECT_EQ(cpu.PC.w.l, HALT_CASE);
	u8 const r = cpu.m_r;
	// Forty cycles are ten halted passes of 4 cycles, and R moves by ten with them.
	EXPECT_EQ(cpu.run(40), 0);
	EXPECT_EQ(u8(cpu.m_r - r), 10) << "one fetch per pass";
	EXPECT_EQ(cpu.PC.w.l, HALT_CASE);

	cpu.set_input(0, LINE_ASSERT);
	cpu.run(1);
	EXPECT_EQ(cpu.m_halt, 0);
	// The return address is the instruction after HALT; pushing PC as it stood would make the
	// handler return into the HALT again.
	EXPECT_EQ(stacked(p.m), HALT_CASE + 1);
	EXPECT_EQ(cpu.PC.w.l, 0x0039);
	// The callback reports changes only: one 1 on entry and one 0 on leaving, with nothing for the
	// ten passes between.
	EXPECT_EQ(p.m.probe().halts, (std::vector<int>{ 1, 0 }));
}

TEST(Z80Interrupts, EiHoldsOffIntForOneInstructionButNotNmi)
{
	{
		program_machine p;
		auto &cpu = p.m.cpu();
		cpu.PC.w.l = EI_CASE;
		cpu.m_im = 1;
		// The line is up before EI runs, so the delay alone keeps the interrupt away from the next
		// instruction.
		cpu.set_input(0, LINE_ASSERT);
		cpu.run(1);
		EXPECT_EQ(cpu.PC.w.l, EI_CASE + 1);
		EXPECT_TRUE(cpu.m_after_ei);
		cpu.run(1);
		EXPECT_EQ(cpu.PC.w.l, EI_CASE + 2) << "the instruction after EI runs first";
		cpu.run(1);
		EXPECT_EQ(cpu.PC.w.l, 0x0039);
		EXPECT_EQ(stacked(p.m), EI_CASE + 2);
	}
	{
		program_machine p;
		auto &cpu = p.m.cpu();
		cpu.PC.w.l = EI_CASE;
		cpu.run(1);
		cpu.set_input(LINE_NMI, LINE_ASSERT);
		// No instruction runs between EI and the NMI: the 11 cycles are the acceptance and the 4
		// are the NOP at 0x0066.
		EXPECT_EQ(1 - cpu.run(1), 11 + 4);
		EXPECT_EQ(cpu.PC.w.l, 0x0067);
		EXPECT_EQ(stacked(p.m), EI_CASE + 1);
		EXPECT_EQ(cpu.m_iff1, 0);
		// NMI clears IFF1 but leaves IFF2 as EI set it, which is the copy RETN restores from.
		EXPECT_EQ(cpu.m_iff2, 1);
	}
}

TEST(Z80Interrupts, NmiTakesOneEdgeOnce)
{
	program_machine p;
	auto &cpu = p.m.cpu();
	cpu.PC.w.l = MAIN;
	cpu.set_input(LINE_NMI, LINE_ASSERT);
	// Asserting a line that is already up is no new edge, so it must not queue a second NMI.
	cpu.set_input(LINE_NMI, LINE_ASSERT);
	cpu.run(1);
	EXPECT_EQ(cpu.PC.w.l, 0x0067);
	cpu.run(1);
	EXPECT_EQ(cpu.PC.w.l, 0x0068) << "a held line is one NMI";
	cpu.set_input(LINE_NMI, LINE_CLEAR);
	cpu.set_input(LINE_NMI, LINE_ASSERT);
	cpu.run(1);
	EXPECT_EQ(cpu.PC.w.l, 0x0067);
	// The second NMI interrupts the first handler, two NOPs into it.
	EXPECT_EQ(stacked(p.m), 0x0068);
}

TEST(Z80Interrupts, WaitSpendsTheSliceAndKeepsTheNmiPending)
{
	program_machine p;
	auto &cpu = p.m.cpu();
	cpu.PC.w.l = MAIN;
	cpu.set_input(Z80_LINE_WAIT, LINE_ASSERT);
	cpu.set_input(LINE_NMI, LINE_ASSERT);
	// Nothing is fetched while WAIT is held, yet the counter must reach 0, or the caller would see
	// unused time.
	EXPECT_EQ(cpu.run(1000), 0);
	EXPECT_EQ(cpu.PC.w.l, MAIN);
	EXPECT_EQ(cpu.m_nmi_pending, 1);
	cpu.set_input(Z80_LINE_WAIT, LINE_CLEAR);
	cpu.run(1);
	EXPECT_EQ(cpu.PC.w.l, 0x0067);
}

TEST(Z80Refresh, OneCallPerFetchWithRBeforeIt)
{
	program_machine p;
	auto &cpu = p.m.cpu();
	cpu.PC.w.l = REFRESH_CASE;
	cpu.m_i = 0x5a;
	// The address joins I, bit 7 of m_r2 and the low seven bits of m_r as they were before the
	// increment. The first is 0x5a, 0x80 | 0x7f, giving 0x5aff; then m_r counts on to 0x80, whose
	// low bits are 0, giving 0x5a80.
	cpu.m_r = 0x7f;
	cpu.m_r2 = 0x80;
	cpu.run(1);
	cpu.run(1);
	cpu.run(1);
	// NOP, CB 00, ED 44: R wraps its low seven bits and keeps bit 7
	EXPECT_EQ(p.m.probe().refreshes, (std::vector<u16>{ 0x5aff, 0x5a80, 0x5a81, 0x5a82, 0x5a83 }));
}

TEST(Z80Refresh, RWrittenThroughTheDebuggerKeepsBit7)
{
	program_machine p(0xff, false);
	auto &cpu = p.m.cpu();
	cpu.PC.w.l = MAIN;
	// The written value has to reach both halves of R. Two fetches then take the low bits from 0
	// to 2, and bit 7 is joined on again: 0x82. Counting does not need the refresh callback, which
	// is unbound here.
	cpu.set_state_int(Z80_R, 0x80);
	cpu.run(1);
	cpu.run(1);
	EXPECT_EQ(cpu.state_int(Z80_R), 0x82U);
}

TEST(Z80Reset, KeepsImAndSpAndClearsTheRest)
{
	program_machine p;
	auto &cpu = p.m.cpu();
	cpu.PC.w.l = HALT_CASE;
	// Stepping into HALT first lets the test see that a reset also leaves that state and reports
	// it through the callback.
	cpu.run(1);
	cpu.m_im = 2;
	cpu.SP.w.l = 0x1234;
	cpu.m_i = 0x55;
	cpu.m_r = 0x33;
	cpu.m_iff1 = cpu.m_iff2 = 1;
	p.m.mini().reset();
	EXPECT_EQ(cpu.PC.w.l, 0);
	EXPECT_EQ(cpu.m_i, 0);
	EXPECT_EQ(cpu.m_r, 0);
	EXPECT_EQ(cpu.m_iff1, 0);
	EXPECT_EQ(cpu.m_iff2, 0);
	EXPECT_EQ(cpu.m_halt, 0);
	EXPECT_EQ(cpu.m_im, 2);
	EXPECT_EQ(cpu.SP.w.l, 0x1234);
	EXPECT_EQ(p.m.probe().halts, (std::vector<int>{ 1, 0 }));
}

// forms the single-step data does not hold
struct illegal_case
{
	const char *name;
	std::vector<u8> bytes;
	int cycles;
	u16 pc_after;
	u8 r_steps;
	const char *log;
};

// The totals add 4 cycles and one R step for each overridden prefix to the instruction that
// finally runs: DD DD 21 is 4 + 14, and DD ED B0 is 4 + 16. BC is 1 so that LDIR makes a single
// pass and PC ends behind it.
TEST(Z80Illegal, PrefixChainsAndUndefinedEd)
{
	illegal_case const cases[] =
	{
		{ "ED 00", { 0xed, 0x00 }, 8, 0x1002, 2, "[:maincpu] Z80 ill. opcode $ed $00\n" },
		{ "DD 00", { 0xdd, 0x00, 0x00 }, 8, 0x1002, 2, "[:maincpu] Z80 ill. opcode $00 $00 ($1001)\n" },
		{ "DD DD 21 nn nn", { 0xdd, 0xdd, 0x21, 0x34, 0x12 }, 18, 0x1005, 3, "[:maincpu] Z80 ill. opcode $dd $21 ($1001)\n" },
		{ "DD FD 21 nn nn", { 0xdd, 0xfd, 0x21, 0x34, 0x12 }, 18, 0x1005, 3, "[:maincpu] Z80 ill. opcode $fd $21 ($1001)\n" },
		{ "DD ED B0", { 0xdd, 0xed, 0xb0 }, 20, 0x1003, 3, "[:maincpu] Z80 ill. opcode $ed $b0 ($1001)\n" },
	};
	for (const illegal_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		machine_setup setup;
		setup.logging = true;
		z80_machine m(setup);
		auto &cpu = m.cpu();
		m.load(0x1000, c.bytes);
		cpu.PC.w.l = 0x1000;
		cpu.IX.w.l = 0x1111;
		cpu.IY.w.l = 0x2222;
		cpu.BC.w.l = 1;
		cpu.HL.w.l = 0x3000;
		cpu.DE.w.l = 0x4000;
		u8 const r = cpu.m_r;
		// one-cycle slices: a chain of index prefixes goes on in the next one
		int used = 0;
		do
			used += 1 - cpu.run(1);
		while (cpu.m_pending_prefix);
		EXPECT_EQ(used, c.cycles);
		EXPECT_EQ(cpu.PC.w.l, c.pc_after);
		EXPECT_EQ(u8(cpu.m_r - r), c.r_steps);
		ASSERT_EQ(m.mini().log().size(), 1U);
		EXPECT_EQ(m.mini().log()[0], c.log);
	}
}

TEST(Z80Illegal, WhichIndexAndWhatTheChainRuns)
{
	z80_machine m;
	auto &cpu = m.cpu();
	m.load(0x1000, { 0xdd, 0xfd, 0x21, 0x34, 0x12, 0xdd, 0xed, 0xb0 });
	cpu.PC.w.l = 0x1000;
	cpu.IX.w.l = 0x1111;
	// Exactly 18 cycles end the slice after the first chain, so the byte for LDIR can be planted
	// before the second chain starts.
	cpu.run(18);
	EXPECT_EQ(cpu.IY.w.l, 0x1234);
	EXPECT_EQ(cpu.IX.w.l, 0x1111);
	m.ram()[0x3000] = 0x77;
	cpu.HL.w.l = 0x3000;
	cpu.DE.w.l = 0x4000;
	cpu.BC.w.l = 1;
	cpu.run(20);
	EXPECT_EQ(m.ram()[0x4000], 0x77) << "LDIR runs unchanged";
	EXPECT_EQ(cpu.BC.w.l, 0);
}

TEST(Z80Illegal, PrefixFloodReturnsAtTheSliceAndResumesTheChain)
{
	z80_machine m;
	auto &cpu = m.cpu();
	// With each byte a prefix the chain never reaches an instruction, so only the slice's end can
	// bring run() back.
	std::fill(m.ram().begin(), m.ram().end(), 0xdd);
	cpu.PC.w.l = 0;
	cpu.m_iff1 = 1;
	cpu.m_im = 1;
	EXPECT_LE(cpu.run(1000), 0);
	EXPECT_EQ(cpu.m_pending_prefix, 0xdd);
	cpu.set_input(0, LINE_ASSERT);
	u16 const pc = cpu.PC.w.l;
	cpu.run(1);
	EXPECT_EQ(cpu.PC.w.l, u16(pc + 1)) << "no interrupt between the bytes of a chain";
	// SP started at 0; an accepted interrupt would have left it at 0xfffe.
	EXPECT_EQ(cpu.SP.w.l, 0) << "nothing pushed";
	// a chain that ends on an instruction
	m.load(0x2000, { 0xdd, 0xfd, 0x21, 0x78, 0x56 });
	// The flood's open prefix is dropped by hand, or the first byte at 0x2000 would continue the
	// old chain.
	cpu.m_pending_prefix = 0;
	cpu.set_input(0, LINE_CLEAR);
	cpu.PC.w.l = 0x2000;
	// The first DD costs the 4 cycles, but the FD behind it is already fetched. That is why PC
	// stands at 0x2002 and the FD waits in m_pending_prefix for the next slice.
	cpu.run(4);
	ASSERT_EQ(cpu.m_pending_prefix, 0xfd);
	EXPECT_EQ(cpu.PC.w.l, 0x2002);
	cpu.run(1);
	EXPECT_EQ(cpu.m_pending_prefix, 0);
	EXPECT_EQ(cpu.IY.w.l, 0x5678);
	EXPECT_EQ(cpu.PC.w.l, 0x2005);
}

TEST(Z80Debugger, HookBeforeEachInstructionOnlyWhenAsked)
{
	for (bool const hooked : { false, true })
	{
		machine_setup setup;
		setup.debugger = true;
		z80_machine m(setup);
		auto &cpu = m.cpu();
		// Only the call-hook flag is taken away, after the start, so the CPU has its debug object
		// in both rounds and the hook is the one difference.
		if (!hooked)
			m.mini().machine().debug_flags = DEBUG_FLAG_ENABLED;
		m.load(0x0100, { 0x00, 0xcb, 0x00, 0xdd, 0x21, 0x34, 0x12 });
		cpu.PC.w.l = 0x0100;
		cpu.run(1);
		cpu.run(1);
		cpu.run(1);
		ASSERT_NE(cpu.debug(), nullptr);
		EXPECT_EQ(cpu.debug()->history_count(), hooked ? 3U : 0U) << "one call per instruction, prefixes included";
		if (hooked)
		{
			// Index 0 is the newest entry: the DD 21 at 0x0103, after the NOP at 0x0100 and the CB
			// 00 at 0x0101.
			EXPECT_EQ(cpu.debug()->history_pc(0), 0x0103U);
		}
	}
}

TEST(Z80State, ItemsInOrderAndFlagText)
{
	z80_machine m;
	std::vector<std::string> names;
	for (const emu_test::saved_item &item : emu_test::saved_items(m.cpu()))
		names.push_back(item.item);
	std::vector<std::string> const want =
	{
		"m_prvpc.w.l", "PC", "SP", "AF", "BC", "DE", "HL", "IX", "IY", "WZ",
		"m_af2.w.l", "m_bc2.w.l", "m_de2.w.l", "m_hl2.w.l",
		"m_r", "m_r2", "m_iff1", "m_iff2", "m_halt", "m_im", "m_i", "m_nmi_state", "m_nmi_pending", "m_irq_state",
		"m_wait_state", "m_busrq_state", "m_after_ei", "m_after_ldair", "m_q", "m_pending_prefix"
	};
	ASSERT_GE(names.size(), want.size());
	// Whatever is saved after the core's own items is cut off, so only the leading names and their
	// order are fixed.
	names.resize(want.size());
	EXPECT_EQ(names, want) << "the core's own items come first";

	m.cpu().AF.b.l = 0x40;
	EXPECT_EQ(m.cpu().state_string(STATE_GENERIC_FLAGS), ".Z......");
	m.cpu().AF.b.l = 0xff;
	EXPECT_EQ(m.cpu().state_string(STATE_GENERIC_FLAGS), "SZYHXPNC");
}

} // anonymous namespace
