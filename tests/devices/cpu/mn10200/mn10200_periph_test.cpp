// The MN10200's on-chip peripherals: interrupt acceptance and the external
// pins, the 8-bit timers over emulated time, and the register window.
#include "mn10200_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mn10200_test {
namespace {
namespace mn10200_periph_checks {

// Checks the core through three fixtures, one for interrupts, one for timers and one for the
// register window, each with its own mn10200_machine. Most interrupt tests put requests straight
// into m_icrl and m_icrh, raise m_possible_irq and run with a budget of one cycle, so that a
// single acceptance and the instruction after it can be seen. The timer tests set timers up
// through the window and move emulated time to just before and just after a request is due. The
// window tests compare read-back values, log lines and the port writes caught by the probe.
constexpr u32 base = mn10200_machine::rom_base;
constexpr u8 NOP = 0xf6;
constexpr u8 RTI = 0xeb;

class Mn10200IrqTest : public ::testing::Test
{
protected:
	mn10200_machine m;

	// The handler entry is base + 8, so a NOP there gives an accepted interrupt something harmless
	// to run. The stack pointer a3 starts at 0x8000, inside the low RAM, where the pushed frame
	// can be read back with byte().
	void SetUp() override
	{
		m.load(base, { NOP, NOP });
		m.load(base + 8, { NOP });
		m.cpu().m_a[3] = 0x8000;
	}
	// a group's request and enable bit 0 with its level
	void pend(int group, int level)
	{
		m.cpu().m_icrl[group] |= 0x10;
		m.cpu().m_icrh[group] = u8(0x01 | (level << 4));
	}
};

TEST_F(Mn10200IrqTest, acceptance)
{
	struct irq_case
	{
		const char *name;
		// IE is 0x0800 and IM is 0x0700. A maskable group is taken only with IE set and a level
		// below IM, so 0x0b00 (IM 3) refuses level 3.
		u16 psw;
		u8 nmicr;
		std::vector<std::pair<int, int>> pending;   // group, level
		bool taken;
		int group;
		// The IM expected after acceptance; the refused cases do not check it.
		int new_im;
	};
	const irq_case cases[] = {
		{ "IM 0 accepts no maskable interrupt", 0x0800, 0, { { 1, 0 } }, false, 0, 0 },
		{ "equal levels go to the lower group", 0x0f00, 0, { { 5, 3 }, { 2, 3 } }, true, 2, 3 },
		{ "the better level wins over the lower group", 0x0f00, 0, { { 2, 4 }, { 6, 1 } }, true, 6, 1 },
		{ "a level equal to IM is refused", 0x0b00, 0, { { 1, 3 } }, false, 0, 3 },
		{ "IE clear refuses", 0x0700, 0, { { 1, 0 } }, false, 0, 7 },
		{ "NMI with IE clear takes the best group's level", 0x0700, 2, { { 4, 2 } }, true, 0, 2 },
		{ "NMI with nothing better pending sets IM 0", 0x0300, 2, { { 4, 5 } }, true, 0, 0 },
	};
	for (const irq_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		// Restores the stack pointer and the code bytes by hand, because the cases share one
		// machine and an accepted interrupt leaves a3 six lower.
		SetUp();
		auto &cpu = m.cpu();
		std::fill(std::begin(cpu.m_icrl), std::end(cpu.m_icrl), 0);
		std::fill(std::begin(cpu.m_icrh), std::end(cpu.m_icrh), 0);
		for (const auto &[group, level] : c.pending)
			pend(group, level);
		cpu.m_pc = base;
		// The low byte 0x55 is a marker that must survive in both the live PSW and the pushed
		// copy.
		cpu.m_psw = c.psw | 0x0055;
		cpu.m_nmicr = c.nmicr;
		// No case expects group 9, so finding it afterwards shows that a refusal left the register
		// alone.
		cpu.m_iagr = 9;
		// The requests were written into the arrays directly, so the flag that makes the core look
		// for them is raised by hand.
		cpu.m_possible_irq = true;
		// The counter may end below zero, so the difference is the true cost: acceptance takes 7
		// cycles and the NOP at base + 8 takes 1, leaving the counter at -7 and giving 8.
		const int cycles = 1 - cpu.run(1);
		if (c.taken)
		{
			EXPECT_EQ(cycles, 8);
			EXPECT_EQ(cpu.m_pc, base + 9);
			EXPECT_EQ(cpu.m_iagr, c.group);
			// IE is gone and IM is the accepted level: 0x0f55 with level 3 becomes 0x0355.
			EXPECT_EQ(cpu.m_psw, 0x0055 | (c.new_im << 8));
			// The frame is six bytes, 0x8000 - 6 = 0x7ffa: the old PSW at the bottom, then the PC
			// from 0x7ffc, low byte first, which puts the 0x08 of 0x080000 at 0x7ffe.
			EXPECT_EQ(cpu.m_a[3], 0x7ffau);
			EXPECT_EQ(m.byte(0x7ffa), 0x55);
			EXPECT_EQ(m.byte(0x7ffb), c.psw >> 8);
			EXPECT_EQ(m.byte(0x7ffc), 0x00);
			EXPECT_EQ(m.byte(0x7ffe), 0x08);
			// acceptance clears nothing
			EXPECT_EQ(cpu.m_nmicr, c.nmicr);
		}
		else
		{
			EXPECT_EQ(cycles, 1);
			EXPECT_EQ(cpu.m_pc, base + 1);
			EXPECT_EQ(cpu.m_iagr, 9);
		}
	}
}

TEST_F(Mn10200IrqTest, rti_from_a_handler_that_left_its_request_reenters)
{
	m.load(base + 8, { RTI });
	auto &cpu = m.cpu();
	pend(1, 1);
	cpu.m_psw = 0x0f00;
	cpu.m_possible_irq = true;
	// Acceptance (7 cycles) and RTI (6) fit in one run and end where they began. The flag was
	// raised only before the first round, so later rounds pass only if the core itself looks again
	// at the request still pending.
	for (int round = 0; round < 3; round++)
	{
		EXPECT_EQ(1 - cpu.run(1), 13) << round;
		EXPECT_EQ(cpu.m_pc, base);
		EXPECT_EQ(cpu.m_psw, 0x0f00);
		EXPECT_EQ(cpu.m_a[3], 0x8000u);
	}
}

TEST_F(Mn10200IrqTest, the_window_shows_the_group_and_the_pins)
{
	auto &cpu = m.cpu();
	address_space &space = m.program();
	EXPECT_EQ(space.read_byte(0xfc57), 0xf0);
	pend(5, 2);
	cpu.m_psw = 0x0f00;
	cpu.m_possible_irq = true;
	cpu.run(1);
	// The window gives twice the group number, 5 * 2 = 10.
	EXPECT_EQ(space.read_byte(0xfc0e), 10);
	// request bits 4-7, requested-and-enabled bits 0-3
	cpu.m_icrl[5] = 0x30;
	EXPECT_EQ(space.read_byte(0xfc4a), 0x31);
	// A zero bit clears its request and a one bit keeps it: 0x30 with 0xef written leaves 0x20.
	space.write_byte(0xfc4a, 0xef);
	EXPECT_EQ(cpu.m_icrl[5], 0x20);
	cpu.set_input(2, 1);
	EXPECT_EQ(space.read_byte(0xfc57), 0xb0);
}

TEST_F(Mn10200IrqTest, a_zero_length_pulse_requests_once_in_every_pin_mode)
{
	auto &cpu = m.cpu();
	for (u8 mode = 0; mode < 4; mode++)
	{
		SCOPED_TRACE(int(mode));
		m.program().write_byte(0xfc56, mode);
		cpu.m_icrl[8] = 0;
		int requests = 0;
		for (const int state : { 1, 0 })
		{
			cpu.set_input(0, state);
			if (cpu.m_icrl[8] & 0x10)
				requests++;
			// Cleared after both the assert and the release, so a mode that requested on both
			// would count two.
			cpu.m_icrl[8] = 0;
		}
		EXPECT_EQ(requests, 1);
		EXPECT_EQ(cpu.m_p4 & 1, 1);
	}
}

TEST_F(Mn10200IrqTest, edge_and_level_modes)
{
	auto &cpu = m.cpu();
	address_space &space = m.program();
	space.write_byte(0xfc56, 0x03 << 2);     // pin 1 rising edge
	cpu.m_icrl[8] = 0;
	cpu.set_input(1, 1);
	EXPECT_EQ(cpu.m_icrl[8], 0);
	cpu.set_input(1, 0);
	EXPECT_EQ(cpu.m_icrl[8], 0x20);
	// a low-level pin held low is requested again by the re-check after a clear
	space.write_byte(0xfc56, 0);
	cpu.set_input(3, 1);
	// The write clears the request, but pin 3 is still low in level mode, so bit 7 comes straight
	// back.
	space.write_byte(0xfc50, 0x00);
	EXPECT_EQ(cpu.m_icrl[8], 0x80);
	EXPECT_TRUE(cpu.m_possible_irq);
}

class Mn10200TimerTest : public ::testing::Test
{
protected:
	mn10200_machine m;
	// Two clocks at the default 12.5 MHz, 2 * 80 ns; timer ticks are counted in this unit.
	const attotime period = attotime(0, 160 * ATTOSECONDS_PER_NANOSECOND);

	void write(u32 address, u8 data) { m.program().write_byte(address, data); }
	u8 request(int group) { return m.cpu().m_icrl[group] & 0xf0; }
	void clear(int group) { m.cpu().m_icrl[group] = 0; }
	// time since the timers were started
	attotime elapsed;
	// Takes a time since the start, not a step. Time advanced directly through mini() is not
	// counted in elapsed, so a test can wait before it starts the timers.
	void advance_to(const attotime &when)
	{
		m.mini().advance(when - elapsed);
		elapsed = when;
	}
	// the request is clear half a period before the tick count since the
	// start and set half a period after it
	void expect_request_at(u32 ticks, u32 divide, int group, u8 bit)
	{
		const attotime due = period * (divide * ticks);
		advance_to(due - period / 2);
		EXPECT_EQ(request(group) & bit, 0) << ticks;
		advance_to(due + period / 2);
		EXPECT_EQ(request(group) & bit, bit) << ticks;
	}
};

TEST_F(Mn10200TimerTest, a_cascaded_pair_requests_from_its_upper_timer)
{
	write(0xfe1a, 1);                     // prescaler 0 divides by 2
	write(0xfe10, 2);
	write(0xfe11, 1);
	write(0xfe20, 0xc2);
	write(0xfe21, 0xc1);
	write(0xfe2a, 0xc0);
	for (u32 round = 1; round <= 2; round++)
	{
		SCOPED_TRACE(round);
		// The pair counts as one 16-bit timer with reload 0x0102, so it takes 258 + 1 = 259 ticks,
		// or 518 periods with the divider of 2. The lower timer's own bit 0x10 must stay clear.
		expect_request_at(round * (1 * 256 + 2 + 1), 2, 1, 0x20);
		EXPECT_EQ(request(1) & 0x10, 0);
		EXPECT_EQ(m.program().read_byte(0xfe00), 2);
		EXPECT_EQ(m.program().read_byte(0xfe01), 1);
		clear(1);
	}
}

TEST_F(Mn10200TimerTest, starting_the_prescaler_arms_from_the_current_count)
{
	write(0xfe10, 5);
	write(0xfe20, 0xc2);
	write(0xfe10, 9);                     // acts at the next reload
	m.mini().advance(period * 100);
	EXPECT_EQ(request(1), 0);
	write(0xfe2a, 0x80);
	// The count of 5 was loaded before the 9 was written, so the first request takes 5 + 1 ticks
	// and the next one 9 + 1 more.
	expect_request_at(6, 1, 1, 0x10);
	clear(1);
	EXPECT_EQ(m.program().read_byte(0xfe00), 9);
	expect_request_at(6 + 10, 1, 1, 0x10);
}

TEST_F(Mn10200TimerTest, timers_8_and_9_request_in_group_3)
{
	write(0xfe1b, 0);
	write(0xfe28, 0xc3);
	write(0xfe29, 0xc3);
	write(0xfe2b, 0xc0);
	// With reload values of 0 the timers expire on the first tick, so one and a half periods are
	// enough.
	m.mini().advance(period * 3 / 2);
	EXPECT_EQ(request(3), 0x30);
	EXPECT_EQ(request(1) | request(2), 0);
}

TEST_F(Mn10200TimerTest, unclocked_timers_stay_silent)
{
	// Prescaler 0 does run here, so the silence has to come from the timers' own settings.
	write(0xfe2a, 0xc0);
	write(0xfe20, 0x42);                  // run bit clear
	write(0xfe21, 0xc0);                  // source 0
	write(0xfe22, 0xc3);                  // stopped prescaler 1
	write(0xfe23, 0xc1);                  // cascaded from a silent timer
	m.mini().advance(period * 1000);
	EXPECT_EQ(request(1), 0);
}

class Mn10200WindowTest : public ::testing::Test
{
protected:
	mn10200_machine m{ machine_setup{ 12'500'000, true } };

	std::vector<std::string> dma_lines()
	{
		std::vector<std::string> lines;
		for (const std::string &line : m.mini().log())
			if (line.starts_with("[:maincpu] MN10200: DMA"))
				lines.push_back(line);
		return lines;
	}
};

TEST_F(Mn10200WindowTest, serial_registers)
{
	address_space &space = m.program();
	const u8 first = space.read_byte(0xfd82);
	// Successive reads go up by one; after 256 reads the byte has wrapped and the first value
	// returns.
	for (int i = 1; i < 256; i++)
		EXPECT_EQ(space.read_byte(0xfd82), u8(first + i));
	EXPECT_EQ(space.read_byte(0xfd82), first);
	EXPECT_EQ(space.read_byte(0xfd92), 0);
	EXPECT_EQ(space.read_byte(0xfd83), 0x10);
	EXPECT_EQ(space.read_byte(0xfd93), 0);
}

TEST_F(Mn10200WindowTest, dma_registers_and_their_log)
{
	address_space &space = m.program();
	// The log already holds lines from building the machine, so only those after this index are
	// compared.
	const size_t before = dma_lines().size();
	// One word write logs two lines because it lands as two bytes, low byte first: 0x34, then
	// 0x1234.
	space.write_word(0xfe80, 0x1234);
	space.write_byte(0xfe88, 0xff);
	// Only ten bits of iadr are kept, so 0xff in both bytes gives 0x3ff.
	space.write_byte(0xfe89, 0xff);
	space.write_byte(0xfe9a, 0xa5);
	space.write_byte(0xfe9b, 0xad);
	space.write_byte(0xfe9c, 0x0f);
	space.write_byte(0xfe9d, 0x0f);
	const std::vector<std::string> expected = {
		"[:maincpu] MN10200: DMA 0 adr=000034\n",
		"[:maincpu] MN10200: DMA 0 adr=001234\n",
		"[:maincpu] MN10200: DMA 0 iadr=0ff\n",
		"[:maincpu] MN10200: DMA 0 iadr=3ff\n",
		"[:maincpu] MN10200: DMA 1 control ack=level, trans=M-M, start=ser1rx\n",
		"[:maincpu] MN10200: DMA 1 control enable irq=on byte single dir=dst continue dec\n",
		"[:maincpu] MN10200: DMA 1 irq=7\n",
	};
	const std::vector<std::string> lines = dma_lines();
	EXPECT_EQ(std::vector<std::string>(lines.begin() + before, lines.end()), expected);
	EXPECT_EQ(m.cpu().m_dma[0].adr, 0x1234u);
	EXPECT_EQ(m.cpu().m_dma[0].iadr, 0x3ff);
	EXPECT_EQ(space.read_byte(0xfe9c), 7);
	EXPECT_EQ(space.read_byte(0xfe98), 0);
}

TEST_F(Mn10200WindowTest, one_reset_logs_four_lines_per_logging_dma_byte)
{
	const size_t before = dma_lines().size();
	m.mini().reset();
	// Four lines for each of 8 * 11 = 88 bytes, 352 in all.
	EXPECT_EQ(dma_lines().size() - before, 8u * 11 * 4);
}

TEST_F(Mn10200WindowTest, ports)
{
	address_space &space = m.program();
	auto &writes = m.probe().writes;
	// The port receives (value | ~dir) cut to its width, so input bits go out as ones: dir 0x01
	// with value 0x00 on the five-bit port 3 passes 0x1e. The latch keeps the value without the
	// direction, here 0x00.
	struct { u32 dir_address; u8 dir; u32 latch; u8 value; int port; u8 passed; u8 latched; } const cases[] = {
		{ 0xffe0, 0x0f, 0xffc0, 0x00, 0, 0xf0, 0x00 },
		{ 0xffe1, 0xff, 0xfe64, 0x5a, 1, 0x5a, 0x5a },
		{ 0xffe2, 0x00, 0xffc2, 0xff, 2, 0x0f, 0x0f },
		{ 0xffe2, 0x0f, 0xffc2, 0xf0, 2, 0x00, 0x00 },
		{ 0xffe3, 0x1f, 0xffc3, 0xff, 3, 0x1f, 0x1f },
		{ 0xffe3, 0x01, 0xffc3, 0x00, 3, 0x1e, 0x00 },
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.latch);
		space.write_byte(c.dir_address, c.dir);
		// Drops anything the direction write sent to the probe, so the count covers the latch
		// write alone.
		writes.clear();
		space.write_byte(c.latch, c.value);
		ASSERT_EQ(writes.size(), 1u);
		EXPECT_EQ(writes[0].port, c.port);
		EXPECT_EQ(writes[0].value, c.passed);
		EXPECT_EQ(space.read_byte(c.latch), c.latched);
	}
	EXPECT_EQ(space.read_byte(0xffc1), 0);
	// Pin reads give pins | dir within the port's width: port 0 with pins 0x00 and dir 0x03 reads
	// 0x03. The high bits set for ports 2 and 3 lie outside their widths and must not show.
	m.probe().pins = { 0x00, 0x00, 0xf0, 0xe0 };
	space.write_byte(0xffe1, 0xff);
	EXPECT_EQ(space.read_byte(0xffd1), 0xff);
	space.write_byte(0xffe0, 0x03);
	EXPECT_EQ(space.read_byte(0xffd0), 0x03);
	space.write_byte(0xffe2, 0xff);
	EXPECT_EQ(space.read_byte(0xffe2), 0x0f);
	EXPECT_EQ(space.read_byte(0xffd2), 0x0f);
	space.write_byte(0xffe3, 0);
	EXPECT_EQ(space.read_byte(0xffd3), 0x00);
}

} // namespace mn10200_test

} // namespace mn10200_periph_checks
} // anonymous namespace
