// A breakpoint condition is evaluated before every instruction: from the
// second evaluation on it allocates nothing. A program of its own, so that
// its counting operator new does not stand in for the sanitizer's in every test.
#include "debug/express.h"

#include <gtest/gtest.h>

#include "counting_new.h"

TEST(ExpressionAllocation, RepeatedEvaluationAllocatesNothing)
{
	u64 pc = 0;
	u64 r3 = 0;
	u64 memory[16] = { };
	symbol_table table;
	table.add("pc", [&pc] { return pc; });
	table.add("r3", [&r3] { return r3; });
	table.add("temp0", symbol_table::RW_READ_WRITE);
	table.configure_memory(
		[] (const char *, expression_space) { return expression_error::XERR_NONE; },
		[&memory] (const char *, expression_space, u32 address, int, bool) { return memory[address & 15]; },
		[] (const char *, expression_space, u32, int, u64, bool) { });

	for (const char *text : { "pc==1234 && r3>5", "b@(temp0+4) & 0xff", "temp0 = temp0 + 1, max(1, 2)" })
	{
		SCOPED_TRACE(text);
		table.add("max", 1, 4, [] (int count, const u64 *params) { return count ? params[count - 1] : 0; });
		parsed_expression expression(table, text, 16);
		expression.execute_tokens();
		const u64 before = emu_test::allocations();
		u64 hits = 0;
		for (u64 step = 0; step < 4000; ++step)
		{
			pc = 0x1230 + (step & 7);
			r3 = step & 15;
			memory[(step + 4) & 15] = step;
			hits += expression.execute_tokens();
		}
		EXPECT_EQ(before, emu_test::allocations());
		EXPECT_NE(0U, hits);
	}
}
