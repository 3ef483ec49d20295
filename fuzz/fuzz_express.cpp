// Debugger expressions from outside (console lines, breakpoint conditions,
// cheat files): the input is parsed in base 16 and in base 10 over a table
// with variables, a read-only symbol, functions and memory, and evaluated
// twice. Faults must be expression errors: nothing else may escape, a
// parse that failed leaves nothing to evaluate, and a list the operand check
// refuses does not evaluate.
#include "fuzz_support.h"

#include "debug/express.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

struct fuzz_table
{
	fuzz_table()
	{
		for (const char *name : { "pc", "r0", "r1", "temp0", "a", "b" })
			table.add(name, symbol_table::RW_READ_WRITE);
		table.add("ro", symbol_table::RW_READ_ONLY, &readonly);
		table.add("k", u64(0x1234));
		table.add("max", 2, 4, [] (int count, const u64 *params) { return *std::max_element(params, params + count); });
		table.add("none", 0, 0, [] (int, const u64 *) { return u64(7); });
		table.configure_memory(
			[] (const char *name, expression_space space)
			{
				if (name && std::string(name) != "maincpu")
					return expression_error::XERR_MEMORY_NAME;
				return (space == XSPACE_IO_PHYSICAL) ? expression_error::XERR_NO_SUCH_SPACE : expression_error::XERR_NONE;
			},
			[this] (const char *, expression_space, u32 address, int size, bool)
			{
				VEXO_FUZZ_CHECK(size == 1 || size == 2 || size == 4 || size == 8);
				return memory[address & 0xff];
			},
			[this] (const char *, expression_space, u32 address, int size, u64 data, bool)
			{
				VEXO_FUZZ_CHECK(size == 1 || size == 2 || size == 4 || size == 8);
				memory[address & 0xff] = data;
			});
	}

	symbol_table table;
	u64 readonly = 5;
	u64 memory[0x100] = { };
};

void run(fuzz_table &symbols, const std::string &text, int base)
{
	parsed_expression expression(symbols.table);
	expression.set_default_base(base);
	try
	{
		expression.parse(text.c_str());
	}
	catch (const expression_error &error)
	{
		VEXO_FUZZ_CHECK(expression.is_empty());
		VEXO_FUZZ_CHECK(error.offset() >= 0 && std::size_t(error.offset()) <= text.size());
		return;
	}
	// a list the operand check refuses never evaluates
	bool refused = false;
	try
	{
		expression.check_operands();
	}
	catch (const expression_error &error)
	{
		refused = true;
		VEXO_FUZZ_CHECK(error.offset() >= 0 && std::size_t(error.offset()) <= text.size());
	}
	for (int pass = 0; pass < 2; ++pass)
	{
		try
		{
			expression.execute_tokens();
			VEXO_FUZZ_CHECK(!refused);
		}
		catch (const expression_error &error)
		{
			VEXO_FUZZ_CHECK(error.offset() >= 0 && std::size_t(error.offset()) <= text.size());
		}
	}
	VEXO_FUZZ_CHECK(symbols.readonly == 5);
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	static fuzz_table symbols;
	// the text stops at its first NUL, as a C string does
	const std::string text(reinterpret_cast<const char *>(data), std::find(data, data + size, 0) - data);
	run(symbols, text, 16);
	run(symbols, text, 10);
	return 0;
}
