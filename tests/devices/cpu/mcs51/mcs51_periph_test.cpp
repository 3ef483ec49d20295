// The MCS-51 timers, serial port, interrupts and input lines, each stepped by
// whole instructions in a mini machine.
#include "mcs51_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace mcs51_test {
namespace {
namespace mcs51_periph_checks {

using at89c4051 = mcs51_machine<at89c4051_device>;
using i8052 = mcs51_machine<i8052_device>;

constexpr size_t PCON = 0x87, TCON = 0x88, TMOD = 0x89, TL0 = 0x8a, TL1 = 0x8b, TH0 = 0x8c, TH1 = 0x8d;
constexpr size_t SCON = 0x98, SBUF = 0x99, IE = 0xa8, IP = 0xb8, SP = 0x81;
constexpr size_t T2CON = 0xc8, RCAP2L = 0xca, RCAP2H = 0xcb, TL2 = 0xcc, TH2 = 0xcd;
constexpr u8 TF1 = 0x80, TR1 = 0x40, TF0 = 0x20, TR0 = 0x10, IE1 = 0x08, IE0 = 0x02, IT0 = 0x01;
constexpr u8 TI = 0x02, RI = 0x01, RB8 = 0x04, REN = 0x10;

// a program of NOPs, so that every step is one machine cycle
std::vector<u8> nops() { return std::vector<u8>(0x200, 0x00); }

TEST(Mcs51Timers, CountsByModeOverOneMachineCycle)
{
	struct timer_case
	{
		const char *name;
		u8 tmod, tcon, th0, tl0;
		u8 expect_th0, expect_tl0, expect_tcon;
	};
	const timer_case cases[] = {
		{ "mode 2 reloads from TH0 and keeps the excess", 0x02, TR0, 0xf0, 0xff, 0xf0, 0xf0, TR0 | TF0 },
		{ "mode 0 drops the three upper bits of TL0", 0x00, TR0, 0x00, 0xe0, 0x00, 0x01, TR0 },
		{ "mode 0 overflows past 0x1FFF", 0x00, TR0, 0xff, 0x1f, 0x00, 0x00, TR0 | TF0 },
		{ "mode 1 counts 16 bits", 0x01, TR0, 0x12, 0xff, 0x13, 0x00, TR0 },
		{ "mode 3: TH0 counts under TR1 with TR0 clear", 0x03, TR1, 0xff, 0x10, 0x00, 0x10, TR1 | TF1 },
		{ "a stopped timer holds", 0x01, 0, 0x12, 0x34, 0x12, 0x34, 0 },
		{ "gated timer counts while INT0 is released", 0x09, TR0, 0x00, 0x05, 0x00, 0x06, TR0 },
	};
	for (const timer_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		at89c4051 m(program_setup(nops()));
		auto &cpu = m.cpu();
		cpu.sfr(TMOD) = c.tmod;
		cpu.sfr(TCON) = c.tcon;
		cpu.sfr(TH0) = c.th0;
		cpu.sfr(TL0) = c.tl0;
		m.step();
		EXPECT_EQ(cpu.sfr(TH0), c.expect_th0);
		EXPECT_EQ(cpu.sfr(TL0), c.expect_tl0);
		EXPECT_EQ(cpu.sfr(TCON), c.expect_tcon);
	}
}

TEST(Mcs51Timers, GateHoldsTheTimerWhileIntIsAsserted)
{
	at89c4051 m(program_setup(nops()));
	auto &cpu = m.cpu();
	cpu.sfr(TMOD) = 0x90 | 0x09;   // both timers gated, mode 1
	cpu.sfr(TCON) = TR0 | TR1;
	cpu.set_input(MCS51_INT0_LINE, 1);
	m.step();
	m.step();
	EXPECT_EQ(cpu.sfr(TL0), 0);
	EXPECT_EQ(cpu.sfr(TL1), 2);
	cpu.set_input(MCS51_INT0_LINE, 0);
	cpu.set_input(MCS51_INT1_LINE, 1);
	m.step();
	EXPECT_EQ(cpu.sfr(TL0), 1);
	EXPECT_EQ(cpu.sfr(TL1), 2);
}

TEST(Mcs51Timers, Timer1ServesTheBaudClockWhileTimer0IsInMode3)
{
	at89c4051 m(program_setup(nops()));
	auto &cpu = m.cpu();
	cpu.sfr(TMOD) = 0x23;   // timer 1 auto-reload, timer 0 split
	cpu.sfr(TH1) = 0xff;
	cpu.sfr(TL1) = 0xfe;
	m.step();
	m.step();
	EXPECT_EQ(cpu.sfr(TL1), 0xff);
	EXPECT_EQ(cpu.sfr(TCON) & TF1, 0);
	EXPECT_EQ(cpu.sfr(TH0), 0);
}

TEST(Mcs51Timers, CounterPinEdgesCountOnlyWhileRunning)
{
	at89c4051 m(program_setup(nops()));
	auto &cpu = m.cpu();
	cpu.sfr(TMOD) = 0x05;   // counter, mode 1
	for (int i = 0; i < 3; i++)
	{
		cpu.set_input(MCS51_T0_LINE, 1);
		cpu.set_input(MCS51_T0_LINE, 0);
	}
	cpu.sfr(TCON) = TR0;
	m.step();
	EXPECT_EQ(cpu.sfr(TL0), 0);
	for (int i = 0; i < 2; i++)
	{
		cpu.set_input(MCS51_T0_LINE, 1);
		cpu.set_input(MCS51_T0_LINE, 0);
	}
	cpu.set_input(MCS51_T0_LINE, 1);
	cpu.set_input(MCS51_T0_LINE, 1);   // held: no second edge
	m.step();
	EXPECT_EQ(cpu.sfr(TL0), 3);
}

TEST(Mcs51Timers, Timer2ReloadsFromT2exUnlessItOverflowed)
{
	i8052 m(program_setup(nops()));
	auto &cpu = m.cpu();
	cpu.sfr(RCAP2H) = 0x12;
	cpu.sfr(RCAP2L) = 0x34;
	cpu.sfr(T2CON) = 0x0c;   // TR2, EXEN2, auto-reload
	cpu.sfr(TH2) = 0x00;
	cpu.sfr(TL2) = 0x10;
	cpu.set_input(MCS51_T2EX_LINE, 1);
	EXPECT_EQ(cpu.sfr(T2CON) & 0x40, 0x40);   // EXF2
	m.step();
	EXPECT_EQ(cpu.sfr(TH2), 0x12);
	EXPECT_EQ(cpu.sfr(TL2), 0x34);
	m.step();
	EXPECT_EQ(cpu.sfr(TL2), 0x35);

	cpu.set_input(MCS51_T2EX_LINE, 0);
	cpu.sfr(TH2) = 0xff;
	cpu.sfr(TL2) = 0xff;
	cpu.set_input(MCS51_T2EX_LINE, 1);
	m.step();   // overflow: reload, TF2, the edge kept
	EXPECT_EQ(cpu.sfr(TL2), 0x34);
	EXPECT_EQ(cpu.sfr(T2CON) & 0x80, 0x80);
	m.step();   // the kept edge reloads now
	EXPECT_EQ(cpu.sfr(TL2), 0x34);
	m.step();
	EXPECT_EQ(cpu.sfr(TL2), 0x35);
}

// Timer 0 read back by a program between runs of instructions that touch no
// SFR, with EA clear, with EA set and nothing enabled, and under the debugger
// hook: the three must see the same counts, flags and serial clock phase.
TEST(Mcs51Timers, CountsAgreeWhateverRunsBetweenSfrAccesses)
{
	const std::vector<u8> program = {
		0x78, 0x30,         // mov r0,#0x30
		0xa3, 0xa4, 0x00,   // loop: inc dptr; mul ab; nop
		0xe5, 0x8a, 0xf6, 0x08,   // mov a,tl0; mov @r0,a; inc r0
		0xe5, 0x8c, 0xf6, 0x08,   // mov a,th0; mov @r0,a; inc r0
		0xe5, 0x88, 0xf6, 0x08,   // mov a,tcon; mov @r0,a; inc r0
		0x7a, 0x50, 0xda, 0xfe,   // mov r2,#0x50; djnz r2,$
		0xb8, 0x7e, 0xea,   // cjne r0,#0x7e,loop
		0x80, 0xfe };       // sjmp $
	struct timer_case
	{
		const char *name;
		u8 tmod, th0, tl0, scon;
		int line;   // pulsed or toggled between slices, -1 for none
	};
	const timer_case cases[] = {
		{ "mode 1 over an overflow", 0x01, 0xf0, 0x00, 0x00, -1 },
		{ "mode 0 over an overflow", 0x00, 0xf0, 0x00, 0x00, -1 },
		{ "mode 1 with the serial port idle in mode 2", 0x01, 0x00, 0x10, 0x80, -1 },
		{ "counter mode 1 on T0 edges", 0x05, 0xff, 0xf0, 0x00, MCS51_T0_LINE },
		{ "gated mode 1 with INT0 toggled", 0x09, 0xf8, 0x00, 0x00, MCS51_INT0_LINE },
	};
	struct outcome
	{
		std::vector<u8> ram, left;
		u8 tl0, th0, tcon, tx_clk, rx_clk;
		bool operator==(const outcome &) const = default;
	};
	for (const timer_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		const auto run = [&c, &program] (bool ea, bool debugger)
		{
			at89c4051 m(program_setup(program, debugger));
			auto &cpu = m.cpu();
			cpu.sfr(TMOD) = c.tmod;
			cpu.sfr(TH0) = c.th0;
			cpu.sfr(TL0) = c.tl0;
			cpu.sfr(SCON) = c.scon;
			cpu.sfr(IE) = ea ? 0x80 : 0x00;
			cpu.sfr(TCON) = TR0;
			outcome o;
			for (int slice = 0; slice < 170; slice++)
			{
				o.left.push_back(u8(cpu.run(37)));
				if (c.line == MCS51_T0_LINE)
				{
					cpu.set_input(c.line, 1);
					cpu.set_input(c.line, 0);
				}
				else if (c.line >= 0)
					cpu.set_input(c.line, slice & 1);
			}
			for (size_t a = 0x30; a < 0x7e; a++)
				o.ram.push_back(cpu.ram(a));
			o.tl0 = cpu.sfr(TL0);
			o.th0 = cpu.sfr(TH0);
			o.tcon = cpu.sfr(TCON);
			o.tx_clk = u8(cpu.m_uart.tx_clk);
			o.rx_clk = u8(cpu.m_uart.rx_clk);
			EXPECT_EQ(cpu.ram(0x7d), o.ram.back());
			EXPECT_EQ(cpu.r(0), 0x7e);
			return o;
		};
		const outcome batched = run(false, false);
		EXPECT_TRUE(batched == run(true, false));
		EXPECT_TRUE(batched == run(false, true));
		// the snapshots moved: the timer ran
		EXPECT_NE(batched.ram[0], batched.ram[batched.ram.size() - 3]);
	}
}

// machine cycles from a write of SBUF to TI, the writing instruction included
int cycles_to_ti(at89c4051 &m)
{
	auto &cpu = m.cpu();
	int cycles = 0;
	while (!(cpu.sfr(SCON) & TI) && cycles < 10000)
		cycles += m.step();
	return cycles;
}

// a write of A to SBUF at `at`, then sjmp $
std::vector<u8> send_then_spin(size_t at)
{
	std::vector<u8> program = nops();
	program[at] = 0xf5;   // mov sbuf,a
	program[at + 1] = 0x99;
	program[at + 2] = 0x80;   // sjmp $
	program[at + 3] = 0xfe;
	return program;
}

// the serial mode and SMOD, and timer 1 running from 0xff in the given mode
void start_serial(at89c4051 &m, u8 scon, u8 pcon, u8 tmod)
{
	auto &cpu = m.cpu();
	cpu.sfr(SCON) = scon;
	cpu.sfr(PCON) = pcon;
	cpu.sfr(TMOD) = tmod;
	cpu.sfr(TH1) = 0xff;
	cpu.sfr(TL1) = 0xff;
	cpu.sfr(TCON) = TR1;
}

TEST(Mcs51Serial, TransmitTimesByMode)
{
	struct serial_case
	{
		const char *name;
		u8 scon, pcon, tmod;
		int cycles;
	};
	const serial_case cases[] = {
		{ "mode 0, one bit per machine cycle", 0x00, 0x00, 0x00, 10 },
		{ "mode 2", 0x80, 0x00, 0x00, 59 },
		{ "mode 2 with SMOD", 0x80, 0x80, 0x00, 30 },
		{ "mode 1 over timer 1: 32 overflows a bit", 0x40, 0x00, 0x20, 320 },
		{ "mode 1 over timer 1 with SMOD: 16 overflows a bit", 0x40, 0x80, 0x20, 160 },
	};
	for (const serial_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		at89c4051 m(program_setup(send_then_spin(0)));
		auto &cpu = m.cpu();
		cpu.sfr(0xe0) = 0xa7;
		start_serial(m, c.scon, c.pcon, c.tmod);
		// the machine cycles can only land where instructions end
		const int cycles = cycles_to_ti(m);
		EXPECT_LE(cycles - c.cycles, 1);
		EXPECT_GE(cycles, c.cycles);
		ASSERT_EQ(m.probe().sent.size(), 1U);
		EXPECT_EQ(m.probe().sent[0], 0xa7);
		EXPECT_EQ(cpu.sfr(SBUF), 0xa7);
	}
}

TEST(Mcs51Serial, Mode1BitClockRunsOnThroughTheWrite)
{
	// timer 1 overflows every machine cycle and SMOD makes 16 of them a bit,
	// so the clock's phase at the write shortens the first bit
	for (const int idle : { 0, 5, 15, 16, 21 })
	{
		SCOPED_TRACE(idle);
		at89c4051 m(program_setup(send_then_spin(size_t(idle))));
		start_serial(m, 0x40, 0x80, 0x20);
		for (int i = 0; i < idle; i++)
			m.step();
		const int expected = 160 - (idle & 15);
		const int cycles = cycles_to_ti(m);
		EXPECT_LE(cycles - expected, 1);
		EXPECT_GE(cycles, expected);
	}
}

TEST(Mcs51Serial, TransmitInMode0TakesExactlyTenCycles)
{
	at89c4051 m(program_setup(nops()));
	m.load(0, { 0xf5, 0x99 });
	for (int cycles = 1; cycles <= 10; cycles++)
	{
		m.step();
		EXPECT_EQ((m.cpu().sfr(SCON) & TI) != 0, cycles == 10) << cycles;
	}
}

TEST(Mcs51Serial, ReceptionSetsRiAndRb8AndNeedsRen)
{
	at89c4051 m(program_setup(nops()));
	auto &cpu = m.cpu();
	m.probe().receive = 0x3c;
	cpu.set_input(MCS51_RX_LINE, 1);
	EXPECT_EQ(cpu.m_uart.delay_cycles, 0);
	EXPECT_EQ(cpu.m_last_line_state, 1U << MCS51_RX_LINE);
	cpu.set_input(MCS51_RX_LINE, 0);

	cpu.sfr(SCON) = REN;
	cpu.set_input(MCS51_RX_LINE, 1);
	for (int i = 0; i < 9; i++)
		m.step();
	EXPECT_EQ(cpu.sfr(SCON) & RI, 0);
	m.step();
	EXPECT_EQ(cpu.sfr(SCON), REN | RB8 | RI);
	EXPECT_EQ(cpu.sfr(SBUF), 0x3c);
}

// a handler at each vector that returns at once
std::vector<u8> with_handlers()
{
	std::vector<u8> program = nops();
	for (int vector = 0x03; vector <= 0x2b; vector += 8)
		program[vector] = 0x32;
	return program;
}

u16 pushed_pc(at89c4051::cpu_type &cpu)
{
	const u8 sp = cpu.sfr(SP);
	return u16((cpu.ram(sp) << 8) | cpu.ram(sp - 1));
}

TEST(Mcs51Interrupts, ArbitrationByLevelThenSourceNumber)
{
	struct arbitration_case
	{
		const char *name;
		u8 ie, ip, tcon, scon;
		u16 vector;
	};
	const arbitration_case cases[] = {
		{ "IE0 before TF0 at one level", 0x83, 0x00, IE0 | TF0, 0, 0x0003 },
		{ "TF0 before IE1", 0x86 | 0x01, 0x00, TF0 | IE1, 0, 0x000b },
		{ "TF1 before the serial port", 0x98, 0x00, TF1, TI, 0x001b },
		{ "level 1 over level 0", 0x83, 0x02, IE0 | TF0, 0, 0x000b },
		{ "EA clear: nothing", 0x1f, 0x00, IE0 | TF0, RI, 0x0000 },
		{ "a disabled source waits", 0x82, 0x00, IE0, 0, 0x0000 },
	};
	for (const arbitration_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		at89c4051 m(program_setup(with_handlers()));
		auto &cpu = m.cpu();
		cpu.sfr_w(IP, c.ip);
		cpu.sfr(IE) = c.ie;
		cpu.sfr(TCON) = c.tcon | 0x05;
		cpu.sfr(SCON) = c.scon;
		cpu.m_pc = 0x100;
		cpu.run(1);
		// an entry at the start of a slice takes the whole budget of 1
		if (c.vector)
		{
			EXPECT_EQ(cpu.m_pc, c.vector);
			EXPECT_EQ(pushed_pc(cpu), 0x100);
		}
		else
			EXPECT_EQ(cpu.m_pc, 0x101);
	}
}

TEST(Mcs51Interrupts, NestingByLevel)
{
	std::vector<u8> program = nops();
	program[0x03] = 0x80;   // INT0 handler: sjmp $
	program[0x04] = 0xfe;
	program[0x0b] = 0x32;   // timer 0 handler: reti
	at89c4051 m(program_setup(program));
	auto &cpu = m.cpu();
	cpu.sfr(IE) = 0x83;
	cpu.sfr(TCON) = IT0;
	cpu.m_pc = 0x100;

	cpu.set_input(MCS51_INT0_LINE, 1);
	cpu.run(1);
	EXPECT_EQ(cpu.m_pc, 0x0003);
	EXPECT_EQ(cpu.sfr(TCON) & IE0, 0);   // edge mode: cleared on entry

	// a second level-0 request waits for the RETI
	cpu.sfr(TCON) |= TF0;
	cpu.run(4);
	EXPECT_EQ(cpu.m_ppc, 0x0003);
	EXPECT_EQ(cpu.sfr(TCON) & TF0, TF0);

	// at level 1 it interrupts the level-0 handler and returns into it
	cpu.sfr_w(IP, 0x02);
	cpu.run(1);
	EXPECT_EQ(cpu.m_pc, 0x000b);
	EXPECT_EQ(cpu.m_cur_irq_prio, 1);
	cpu.run(2);
	EXPECT_EQ(cpu.m_pc, 0x0003);
	EXPECT_EQ(cpu.m_cur_irq_prio, 0);
	EXPECT_EQ(cpu.m_irq_active, 1);

	// a level-0 request never interrupts a level-1 handler
	at89c4051 other(program_setup(program));
	auto &c2 = other.cpu();
	c2.sfr(IE) = 0x83;
	c2.sfr_w(IP, 0x02);
	c2.sfr(TCON) = TF0 | IT0;
	c2.m_pc = 0x100;
	other.load(0x0b, { 0x80, 0xfe });
	c2.run(1);
	EXPECT_EQ(c2.m_pc, 0x000b);
	c2.set_input(MCS51_INT0_LINE, 1);
	c2.run(4);
	EXPECT_EQ(c2.m_ppc, 0x000b);
}

TEST(Mcs51Interrupts, EdgeAndLevelTriggeredInt0)
{
	// edge: two assertions without a release set IE0 once
	at89c4051 m(program_setup(with_handlers()));
	auto &cpu = m.cpu();
	cpu.sfr(TCON) = IT0;
	cpu.set_input(MCS51_INT0_LINE, 1);
	EXPECT_EQ(cpu.sfr(TCON) & IE0, IE0);
	cpu.sfr(TCON) &= u8(~IE0);
	cpu.set_input(MCS51_INT0_LINE, 1);
	EXPECT_EQ(cpu.sfr(TCON) & IE0, 0);

	// level: IE0 follows the line, and a held line requests again after RETI
	at89c4051 l(program_setup(with_handlers()));
	auto &lc = l.cpu();
	lc.sfr(IE) = 0x81;
	lc.m_pc = 0x100;
	lc.set_input(MCS51_INT0_LINE, 1);
	lc.set_input(MCS51_INT0_LINE, 0);
	EXPECT_EQ(lc.sfr(TCON) & IE0, 0);
	lc.run(1);
	EXPECT_EQ(lc.m_pc, 0x101);
	lc.set_input(MCS51_INT0_LINE, 1);
	lc.run(1);
	EXPECT_EQ(lc.m_pc, 0x0003);
	EXPECT_EQ(lc.sfr(TCON) & IE0, IE0);
	lc.run(1);   // the RETI, then straight back in
	EXPECT_EQ(lc.m_ppc, 0x0003);
	EXPECT_EQ(lc.m_pc, 0x0003);
	EXPECT_EQ(pushed_pc(lc), 0x101);
}

TEST(Mcs51Interrupts, SerialHandlerReentersUntilTheFlagIsCleared)
{
	at89c4051 m(program_setup(with_handlers()));
	auto &cpu = m.cpu();
	cpu.sfr(IE) = 0x90;
	cpu.sfr(SCON) = RI;
	cpu.m_pc = 0x100;
	cpu.run(1);
	EXPECT_EQ(cpu.m_pc, 0x0023);
	for (int i = 0; i < 3; i++)
	{
		cpu.run(1);   // the RETI, and in again
		EXPECT_EQ(cpu.m_ppc, 0x0023);
		EXPECT_EQ(cpu.m_pc, 0x0023);
	}
	cpu.sfr(SCON) = 0;
	cpu.run(1);
	EXPECT_EQ(cpu.m_pc, 0x0100);
}

TEST(Mcs51Interrupts, JbOnItsIntPinReturnsPastItself)
{
	std::vector<u8> program = with_handlers();
	program[0x100] = 0x20;   // jb p3.2,$
	program[0x101] = 0xb2;
	program[0x102] = 0xfd;
	at89c4051 m(program_setup(program));
	auto &cpu = m.cpu();
	cpu.sfr(IE) = 0x81;
	cpu.m_pc = 0x100;
	cpu.run(4);
	EXPECT_EQ(cpu.m_pc, 0x100);
	// the pin still reads 1, so the JB jumps back; the handler returns past it
	cpu.sfr(TCON) |= IE0;
	cpu.run(1);
	EXPECT_EQ(cpu.m_pc, 0x0003);
	EXPECT_EQ(pushed_pc(cpu), 0x103);
}

TEST(Mcs51Interrupts, EntryCostsCyclesOnlyAtTheStartOfASlice)
{
	at89c4051 m(program_setup(with_handlers()));
	auto &cpu = m.cpu();
	cpu.sfr(IE) = 0x81;
	cpu.sfr(TCON) = IE0 | IT0;
	cpu.m_pc = 0x100;
	EXPECT_EQ(cpu.run(1), -1);
	EXPECT_EQ(cpu.m_pc, 0x0003);

	// an overflow after the NOP is entered inside the slice, for nothing
	at89c4051 inside(program_setup(with_handlers()));
	auto &c2 = inside.cpu();
	c2.sfr(IE) = 0x82;
	c2.sfr(TMOD) = 0x02;
	c2.sfr(TH0) = 0xff;
	c2.sfr(TL0) = 0xff;
	c2.sfr(TCON) = TR0;
	c2.m_pc = 0x100;
	EXPECT_EQ(c2.run(1), 0);
	EXPECT_EQ(c2.m_pc, 0x000b);
}

TEST(Mcs51Interrupts, IdleEndsOnAnEnabledRequest)
{
	std::vector<u8> program = with_handlers();
	program[0x100] = 0x75;   // mov pcon,#1
	program[0x101] = 0x87;
	program[0x102] = 0x01;
	at89c4051 m(program_setup(program));
	auto &cpu = m.cpu();
	cpu.sfr(IE) = 0x82;
	cpu.sfr(TMOD) = 0x02;
	cpu.sfr(TH0) = 0xf0;
	cpu.sfr(TL0) = 0xf0;
	cpu.sfr(TCON) = TR0;
	cpu.m_pc = 0x100;
	EXPECT_EQ(cpu.run(100), 98);
	EXPECT_EQ(cpu.sfr(PCON), 1);
	cpu.run(100);   // the overflow wakes the core inside the idle loop
	EXPECT_EQ(cpu.sfr(PCON), 0);
	EXPECT_EQ(cpu.m_pc, 0x000b);
	EXPECT_EQ(pushed_pc(cpu), 0x0103);
}

TEST(Mcs51Interrupts, PowerDownEndsOnAnEnabledExternalRequest)
{
	std::vector<u8> program = with_handlers();
	program[0x100] = 0x75;   // mov pcon,#2
	program[0x101] = 0x87;
	program[0x102] = 0x02;
	at89c4051 m(program_setup(program));
	auto &cpu = m.cpu();
	cpu.sfr(IE) = 0x81;
	cpu.sfr(TCON) = IT0;
	cpu.m_pc = 0x100;
	cpu.run(2);
	EXPECT_EQ(cpu.sfr(PCON), 2);
	EXPECT_EQ(cpu.run(50), 0);
	EXPECT_EQ(cpu.m_pc, 0x103);
	cpu.set_input(MCS51_INT0_LINE, 1);
	cpu.run(1);
	EXPECT_EQ(cpu.sfr(PCON), 0);
	EXPECT_EQ(cpu.m_pc, 0x0003);
}

TEST(Mcs51Interrupts, LinesThePartLacksAreFatal)
{
	struct fatal_case
	{
		int line;
		const char *text;
	};
	const fatal_case cases[] = {
		{ MCS51_T2_LINE, "mcs51: Trying to set T2_LINE on a non I8052 type cpu.\n" },
		{ MCS51_T2EX_LINE, "mcs51: Trying to set T2EX_LINE on a non I8052 type cpu.\n" },
		{ DS5002FP_PFI_LINE, "mcs51: Trying to set DS5002FP_PFI_LINE on a non DS5002FP type cpu.\n" },
	};
	at89c4051 m;
	for (const fatal_case &c : cases)
	{
		SCOPED_TRACE(c.text);
		try
		{
			m.cpu().set_input(c.line, 1);
			ADD_FAILURE() << "no error";
		}
		catch (const emu_fatalerror &error)
		{
			EXPECT_EQ(std::string(error.what()), c.text);
		}
		EXPECT_EQ(m.cpu().m_last_line_state, 0U);
	}

	mcs51_machine<i80c31_device> with_timer2;
	with_timer2.cpu().set_input(MCS51_T2_LINE, 1);
	with_timer2.cpu().set_input(MCS51_T2EX_LINE, 1);
	EXPECT_EQ(with_timer2.cpu().m_last_line_state, 0x60U);
}

} // namespace mcs51_test

} // namespace mcs51_periph_checks
} // anonymous namespace
