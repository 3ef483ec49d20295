// The interrupt-driven program ticks.s on the 68000 and, built for the
// 68020, on the 68020 column: the test raises level 2 and lets it go once
// the CPU has taken it, as a device acknowledging it would; the program
// prints a line through TRAP #0 for each tick and idles in STOP between.
#include "m68k_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using m68k_test::core;
using m68k_test::m68k_machine;

constexpr u32 MAILBOX = 0x8000;
constexpr u32 TICKS = 0x8100;
constexpr u32 LINES = 8;

// one level-2 interrupt: taken from the stopped state, then the program runs
// until it stops again
void tick(m68000_base_device &cpu)
{
	core::set_input(cpu, 2, LINE_ASSERT);
	core::run(cpu, 1);
	core::set_input(cpu, 2, LINE_CLEAR);
	core::run(cpu, 100000);
}

TEST(M68kTicks, TableThroughTrapAndInterruptsOnEachColumn)
{
	struct build { device_type type; const char *program; };
	const build builds[] = { { M68000, "ticks" }, { M68020, "ticks_020" } };
	for (const build &b : builds)
	{
		m68k_machine m(m68k_test::of(b.type));
		m68000_base_device &cpu = m.cpu();
		SCOPED_TRACE(b.program);
		m68k_test::load_program(m, b.program);
		// to the first STOP, with the mask lowered
		core::run(cpu, 100000);
		ASSERT_EQ(1U, core::stop_state(cpu)) << std::hex << core::pc(cpu) << ' ' << core::get_sr(cpu) << ' ' << core::da_regs(cpu)[15];
		EXPECT_EQ(0x2000U, core::get_sr(cpu));
		EXPECT_EQ(0U, m.peek32(MAILBOX + 4));
		std::vector<u32> lines;
		for (u32 t = 1; t <= LINES; t++)
		{
			SCOPED_TRACE(t);
			tick(cpu);
			ASSERT_EQ(1U, core::stop_state(cpu));
			EXPECT_EQ(t, m.peek32(TICKS));
			EXPECT_EQ(t, m.peek32(MAILBOX + 4));
		}
		for (u32 i = 0; i < LINES; i++)
			lines.push_back(m.peek32(MAILBOX + 8 + 4 * i));
		EXPECT_EQ((std::vector<u32>{ 0, 1, 4, 9, 16, 25, 36, 49 }), lines);
		EXPECT_EQ(0x600dc0deU, m.peek32(MAILBOX));
		// the mask is up now: a further tick is not taken
		EXPECT_EQ(0x2700U, core::get_sr(cpu));
		tick(cpu);
		EXPECT_EQ(LINES, m.peek32(TICKS));
		EXPECT_EQ(1U, core::stop_state(cpu));
		EXPECT_EQ(0x10000U, core::da_regs(cpu)[15]);
	}
}

} // anonymous namespace
