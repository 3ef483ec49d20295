// Debugger expressions: a breakpoint condition is evaluated before every
// instruction while a breakpoint is live, so evaluation must cost far less
// than parsing; and the console's text ring takes every printed line.
#include "debug/express.h"
#include "debug/textbuf.h"

#include "bench_allocations.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Numbers here carry no prefix, so their value depends on the base the expression is given: with
// base 16, 1234 is the 0x1234 that step() passes through.
constexpr const char CONDITION[] = "pc==1234 && r3>5";

// registers behind getters, as a device's table has them
struct condition_table
{
	// The getters capture this and read pc and r3 at evaluation time, so a changed register needs
	// no new parse. The object must stay at its address while the table is in use.
	condition_table()
	{
		table.add("pc", [this] { return pc; });
		table.add("r3", [this] { return r3; });
	}

	// Both halves of the condition vary: pc runs from 0x1230 to 0x1237 and r3 from 0 to 15. With n
	// = 4, pc matches but r3 is 4 and the test fails; with n = 12, pc is 0x1234 again and r3 is
	// 12, so it holds, once in sixteen steps.
	void step(u64 n)
	{
		pc = 0x1230 + (n & 7);
		r3 = n & 15;
	}

	symbol_table table;
	u64 pc = 0;
	u64 r3 = 0;
};

void BM_ExpressionEvaluate(benchmark::State &state)
{
	condition_table symbols;
	parsed_expression expression(symbols.table, CONDITION, 16);
	// One run before the count is read keeps any first-use allocation out of the figure checked
	// after the loop.
	expression.execute_tokens();
	u64 n = 0;
	u64 const before = vexo_bench::allocations();
	for (auto _ : state)
	{
		symbols.step(++n);
		benchmark::DoNotOptimize(expression.execute_tokens());
	}
	vexo_bench::check_no_allocations(state, before);
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpressionEvaluate);

void BM_ExpressionParseEvaluate(benchmark::State &state)
{
	condition_table symbols;
	parsed_expression expression(symbols.table);
	u64 n = 0;
	for (auto _ : state)
	{
		symbols.step(++n);
		expression.parse(CONDITION);
		benchmark::DoNotOptimize(expression.execute_tokens());
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpressionParseEvaluate);

void BM_ExpressionMemoryEvaluate(benchmark::State &state)
{
	u64 memory[16] = { };
	symbol_table table;
	table.add("temp0", symbol_table::RW_READ_WRITE);
	// The reader ignores space and size and wraps the address to the sixteen slots, so 0x14 reads
	// slot 4. It holds memory by reference, which is why the array is declared before the table.
	table.configure_memory(
		[] (const char *, expression_space) { return expression_error::XERR_NONE; },
		[&memory] (const char *, expression_space, u32 address, int, bool) { return memory[address & 15]; },
		[] (const char *, expression_space, u32, int, u64, bool) { });
	parsed_expression expression(table, "b@(temp0+4) & 0xff", 16);
	expression.execute_tokens();
	u64 n = 0;
	u64 const before = vexo_bench::allocations();
	for (auto _ : state)
	{
		++n;
		memory[n & 15] = n;
		benchmark::DoNotOptimize(expression.execute_tokens());
	}
	vexo_bench::check_no_allocations(state, before);
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpressionMemoryEvaluate);

void BM_ExpressionParse(benchmark::State &state)
{
	// forty characters of symbols, numbers, a call and most operator kinds
	constexpr const char TEXT[] = "(pc + 0x10) * 3 >= max(r3, 0x7f) || !r3f";
	// The subtraction leaves out the terminating null.
	static_assert(sizeof(TEXT) - 1 == 40);
	condition_table symbols;
	symbols.table.add("r3f", u64(0));
	symbols.table.add("max", 2, 2, [] (int, const u64 *params) { return std::max(params[0], params[1]); });
	parsed_expression expression(symbols.table);
	for (auto _ : state)
	{
		expression.parse(TEXT);
		// The expression is parsed but not evaluated here.
		benchmark::DoNotOptimize(expression.is_empty());
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpressionParse);

void BM_TextBufferPrint(benchmark::State &state)
{
	// the console's ring
	text_buffer *const text = text_buffer_alloc(0x100000, 52428);
	if (!text)
	{
		// SkipWithError does not leave the function, so the return is needed.
		state.SkipWithError("no text buffer");
		return;
	}
	std::string line;
	// Nine words of eight letters with single spaces between them: 80 characters, then the
	// newline.
	for (int i = 0; i < 80; ++i)
		line += char((i % 9 == 8) ? ' ' : 'a' + i % 26);
	line += '\n';
	u64 const before = vexo_bench::allocations();
	for (auto _ : state)
		text_buffer_print(text, line.c_str());
	vexo_bench::check_no_allocations(state, before);
	state.SetItemsProcessed(state.iterations());
	text_buffer_free(text);
}
BENCHMARK(BM_TextBufferPrint);

} // anonymous namespace
