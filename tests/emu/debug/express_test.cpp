/*
 * Checks the debugger's expression language in three stages: symbol tables, the parser's postfix
 * lists, and the values or faults of evaluation. Several tests walk a table of rows, where a code
 * of -1 means that no fault is expected and offsets count characters from the start of the text.
 * They run against expression_rig, whose table supplies variables, functions and a recorded
 * memory. Its fault() and evaluate() read text in base 16 unless told otherwise, so 10 in a row is
 * sixteen, and postfix() turns a parsed list back into words that a row can spell out.
 */
#include "debug/express.h"

#include "emucore.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using xerr = expression_error;

// what the listing below prints for each operator number
const char *const OPERATOR_NAMES[] = {
	"(", ")", "++?", "--?", "pre++", "pre--", "post++", "post--", "!", "~", "u+", "u-", "*", "/", "%", "+", "-",
	"<<", ">>", "<", "<=", ">", ">=", "==", "!=", "&", "^", "|", "&&", "||", "=", "*=", "/=", "%=", "+=", "-=",
	"<<=", ">>=", "&=", "^=", "|=", ",", "@", "call" };

// the postfix list, one word a token: numbers in hexadecimal
std::string postfix(const parsed_expression &expression)
{
	std::string result;
	// The order of the tests matters: optype() indexes OPERATOR_NAMES, so a token reaches it only
	// after the number, symbol and string cases are ruled out. Number 42 is the memory operator,
	// caught before the table because it can carry a device name, which is printed in front of the
	// @.
	for (const parsed_expression::parse_token &token : expression.tokens())
	{
		if (!result.empty())
			result += ' ';
		if (token.is_number())
			result += util::string_format("%x", token.value());
		else if (token.is_symbol())
			result += token.symbol()->name();
		else if (token.is_string())
			result += std::string("\"") + token.string() + "\"";
		else if (token.is_operator(42))
			result += std::string(token.string() ? token.string() : "") + "@";
		else
			result += OPERATOR_NAMES[token.optype()];
	}
	return result;
}

// One call of the rig's reader or writer. A null device name is stored as an empty string, and
// data stays 0 for a read.
struct memory_access
{
	std::string name;
	int space;
	u32 address;
	int size;
	bool disable_se;
	u64 data;
};

// A table with variables, a read-only symbol, two functions and memory
// callbacks that record what reaches them; "nosuch" names no device.
class expression_rig
{
public:
	// The callbacks capture this, so a rig has to stay where it was built for as long as its table
	// is used.
	expression_rig()
	{
		table.add("x", symbol_table::RW_READ_WRITE);
		// a and b are hexadecimal digits too. A symbol wins over a number, so in base 16 a row
		// that says a or b means the variable, which starts at 0.
		table.add("a", symbol_table::RW_READ_WRITE);
		table.add("b", symbol_table::RW_READ_WRITE);
		table.add("temp0", symbol_table::RW_READ_WRITE);
		table.add("ptr", symbol_table::RW_READ_WRITE);
		table.add("addr", symbol_table::RW_READ_WRITE);
		table.add("ro", symbol_table::RW_READ_ONLY, &readonly);
		// Declared for up to 16 parameters, one more than the evaluator passes on: fifteen
		// arguments reach it, sixteen give XERR_PARAM_COUNT. max_calls shows whether it ran.
		table.add("max", 2, 16, [this] (int count, const u64 *params)
		{
			++max_calls;
			u64 result = 0;
			for (int i = 0; i < count; ++i)
				result = std::max(result, params[i]);
			return result;
		});
		table.add("min", 2, 2, [] (int, const u64 *params) { return std::min(params[0], params[1]); });
		table.add("first", 1, 3, [] (int, const u64 *params) { return params[0]; });
		table.configure_memory(
			[this] (const char *name, expression_space space)
			{
				// The refusal of nosuch does not surface as XERR_MEMORY_NAME: the parser falls
				// back to a symbol, and nosuch.b@0 ends as an unknown symbol at 0.
				validated.emplace_back(name ? name : "", space);
				return (name && std::string(name) == "nosuch") ? xerr::XERR_MEMORY_NAME : xerr::XERR_NONE;
			},
			[this] (const char *name, expression_space space, u32 address, int size, bool disable_se)
			{
				reads.push_back({ name ? name : "", space, address, size, disable_se, 0 });
				// Neither space nor size selects the cell, and the whole u64 comes back, so even
				// b@ can return 0xabcd. An address not set before reads as 0, which operator[]
				// inserts.
				return memory[address];
			},
			[this] (const char *name, expression_space space, u32 address, int size, u64 data, bool disable_se)
			{
				writes.push_back({ name ? name : "", space, address, size, disable_se, data });
				memory[address] = data;
			});
	}

	// the fault of parsing, or else of evaluating, as (code, offset)
	std::pair<int, int> fault(const char *text, int base = 16)
	{
		try
		{
			// Construction parses, so it stands inside the try together with the evaluation. The
			// value is dropped; a caller learns only whether and where the text failed.
			parsed_expression expression(table, text, base);
			expression.execute_tokens();
		}
		catch (const expression_error &error)
		{
			return { error.code(), error.offset() };
		}
		return { -1, -1 };
	}

	u64 evaluate(const char *text)
	{
		parsed_expression expression(table, text, 16);
		return expression.execute_tokens();
	}

	symbol_table table;
	u64 readonly = 0x33;
	int max_calls = 0;
	std::vector<std::pair<std::string, int>> validated;
	std::vector<memory_access> reads;
	std::vector<memory_access> writes;
	std::map<u32, u64> memory;
};

} // anonymous namespace


//**************************************************************************
//  SYMBOL TABLES
//**************************************************************************

TEST(SymbolTable, AddReplacesAndLookupsFollowTheParents)
{
	symbol_table global;
	symbol_table device(&global);
	global.add("temp0", symbol_table::RW_READ_WRITE);
	global.add("pc", u64(1));
	// A second add of a name replaces the first entry, so the table holds two: temp0 and pc.
	global.add("pc", u64(2));
	EXPECT_EQ(2U, global.entries().size());
	EXPECT_EQ(2U, global.value("pc"));

	EXPECT_EQ(nullptr, device.find("temp0"));
	EXPECT_EQ(global.find("temp0"), device.find_deep("temp0"));
	device.add("pc", u64(7));
	EXPECT_EQ(7U, device.value("pc"));
	EXPECT_EQ(2U, global.value("pc"));

	// Lookup here minds case, while the parser takes X and Temp0 for x and temp0.
	EXPECT_EQ(nullptr, global.find("PC"));
	EXPECT_EQ(nullptr, global.find(nullptr));
	EXPECT_EQ(0U, device.value("nothing"));
	device.set_value("nothing", 5);
}

TEST(SymbolTable, VariablesPointersAndTheirFatalMisuse)
{
	symbol_table table;
	symbol_entry &own = table.add("v", symbol_table::RW_READ_WRITE);
	EXPECT_TRUE(own.is_lval());
	EXPECT_EQ(0U, own.value());
	table.set_value("v", 0x1234);
	EXPECT_EQ(0x1234U, table.value("v"));

	u64 outside = 9;
	// The entry reads through the pointer at each request, so the change of outside from 9 to 10
	// shows up in value().
	symbol_entry &pointer = table.add("x", symbol_table::RW_READ_ONLY, &outside);
	outside = 10;
	EXPECT_FALSE(pointer.is_lval());
	EXPECT_EQ(10U, pointer.value());
	try
	{
		table.set_value("x", 1);
		FAIL() << "a read-only symbol took a value";
	}
	catch (const emu_fatalerror &error)
	{
		EXPECT_STREQ("Symbol 'x' is read-only", error.what());
	}
	EXPECT_EQ(10U, outside);

	symbol_entry &getter = table.add("g", [&outside] { return outside * 2; }, [&outside] (u64 value) { outside = value; }, "%08X");
	getter.set_value(4);
	EXPECT_EQ(8U, getter.value());
	EXPECT_EQ("%08X", getter.format());

	auto &pair = static_cast<function_symbol_entry &>(table.add("f", 2, 2, [] (int, const u64 *params) { return params[0] + params[1]; }));
	const u64 params[3] = { 1, 2, 3 };
	EXPECT_EQ(3U, pair.execute(2, params));
	const struct { int count; const char *text; } rows[] = {
		{ 3, "Function 'f' accepts no more than 2 parameters" },
		{ 1, "Function 'f' requires at least 2 parameters" } };
	for (const auto &row : rows)
	{
		try
		{
			pair.execute(row.count, params);
			ADD_FAILURE() << row.count;
		}
		catch (const emu_fatalerror &error)
		{
			EXPECT_STREQ(row.text, error.what());
		}
	}
	// Asked directly, a function has no plain value and the error is fatal; inside an expression a
	// bare max is an XERR_PARAM_COUNT instead.
	EXPECT_THROW(pair.value(), emu_fatalerror);
	EXPECT_THROW(pair.set_value(1), emu_fatalerror);
}

TEST(SymbolTable, MemoryGoesToTheFirstTableThatValidates)
{
	symbol_table parent;
	symbol_table child(&parent);
	int reads = 0;
	parent.configure_memory(
		[] (const char *, expression_space) { return xerr::XERR_NONE; },
		[&reads] (const char *, expression_space, u32, int, bool) { ++reads; return u64(0x55); },
		[] (const char *, expression_space, u32, int, u64, bool) { });
	EXPECT_EQ(0x55U, child.memory_value(nullptr, XSPACE_PROGRAM_LOGICAL, 0, 1, true));
	EXPECT_EQ(1, reads);

	child.configure_memory(
		[] (const char *, expression_space) { return xerr::XERR_NO_SUCH_SPACE; },
		[&reads] (const char *, expression_space, u32, int, bool) { ++reads; return u64(0x66); },
		[] (const char *, expression_space, u32, int, u64, bool) { });
	// The child now refuses the space. The read ends there with 0 and calls neither reader, so the
	// count stays 1, while memory_valid goes on to the parent and reports no error.
	EXPECT_EQ(0U, child.memory_value(nullptr, XSPACE_PROGRAM_LOGICAL, 0, 1, true));
	EXPECT_EQ(1, reads);
	EXPECT_EQ(xerr::XERR_NONE, child.memory_valid(nullptr, XSPACE_PROGRAM_LOGICAL));

	symbol_table lone;
	EXPECT_EQ(xerr::XERR_NO_SUCH_SPACE, lone.memory_valid(nullptr, XSPACE_DATA_LOGICAL));
	EXPECT_EQ(0U, lone.memory_value(nullptr, XSPACE_DATA_LOGICAL, 0, 1, true));
}


//**************************************************************************
//  PARSER
//**************************************************************************

TEST(ExpressionParser, PostfixAndFaultsOfEachForm)
{
	// A null postfix marks text that has to fail to parse; code and offset count only then.
	struct row { const char *text; int base; const char *postfix; int code; int offset; };
	// Words and signs can differ in rank: && binds looser than |, but the word and binds tighter,
	// so 2 and 3 | 4 groups as (2 and 3) | 4. In base 16, 0b2 is the number b2, because 2 is no
	// binary digit; in base 10 it is an invalid number. Quoted text packs its characters from the
	// high end, 'abc' into 616263, and eight characters fill the 64 bits. Offsets point at the
	// start of the faulty token: in 2 * 10000000000000000 the number starts at 4.
	const row rows[] = {
		{ "1+2%3", 16, "1 2 3 % +", -1, -1 },
		{ "a=b=5", 16, "a b 5 = =", -1, -1 },
		{ "1-2-3", 16, "1 2 - 3 -", -1, -1 },
		{ "!x", 16, "x !", -1, -1 },
		{ "x!=1", 16, "x 1 !=", -1, -1 },
		{ "2 and 3 | 4", 16, "2 3 && 4 |", -1, -1 },
		{ "2 && 3 | 4", 16, "2 3 4 | &&", -1, -1 },
		{ "2 or 3 || 4", 16, "2 3 || 4 ||", -1, -1 },
		{ "0x", 16, nullptr, xerr::XERR_INVALID_NUMBER, 0 },
		{ "1 + $", 16, nullptr, xerr::XERR_INVALID_NUMBER, 4 },
		{ "#", 16, nullptr, xerr::XERR_INVALID_NUMBER, 0 },
		{ "0o", 16, nullptr, xerr::XERR_INVALID_NUMBER, 0 },
		{ "0b", 16, "b", -1, -1 },
		{ "ffffffffffffffff", 16, "ffffffffffffffff", -1, -1 },
		{ "#18446744073709551615", 16, "ffffffffffffffff", -1, -1 },
		{ "#18446744073709551616", 16, nullptr, xerr::XERR_NUMBER_TOO_LARGE, 0 },
		{ "2 * 10000000000000000", 16, nullptr, xerr::XERR_NUMBER_TOO_LARGE, 4 },
		{ "#99999999999999999999", 16, nullptr, xerr::XERR_NUMBER_TOO_LARGE, 0 },
		{ "1000000000bfc00004", 16, nullptr, xerr::XERR_NUMBER_TOO_LARGE, 0 },
		{ "0b11111111111111111111111111111111111111111111111111111111111111111", 16, nullptr, xerr::XERR_NUMBER_TOO_LARGE, 0 },
		{ "#19 + 0o17 + 0b101", 16, "13 f + 5 +", -1, -1 },
		{ "0b2", 16, "b2", -1, -1 },
		{ "0b2", 10, nullptr, xerr::XERR_INVALID_NUMBER, 0 },
		{ "12 + 0xg", 16, nullptr, xerr::XERR_INVALID_NUMBER, 5 },
		{ "ffffffffffffffffff", 16, nullptr, xerr::XERR_NUMBER_TOO_LARGE, 0 },
		{ "'abc'", 16, "616263", -1, -1 },
		{ "'a''b'", 16, "612762", -1, -1 },
		{ "'12345678'", 16, "3132333435363738", -1, -1 },
		{ "'123456789'", 16, nullptr, xerr::XERR_NUMBER_TOO_LARGE, 0 },
		{ "1 + 'a''b''c''d''e'", 16, nullptr, xerr::XERR_NUMBER_TOO_LARGE, 4 },
		{ "''", 16, "0", -1, -1 },
		{ "1 + 'abc", 16, nullptr, xerr::XERR_UNBALANCED_QUOTES, 4 },
		{ "\"ab\"\"c\"", 16, "\"ab\"c\"", -1, -1 },
		{ "x + \"ab", 16, nullptr, xerr::XERR_UNBALANCED_QUOTES, 4 },
		{ "(1+2", 16, nullptr, xerr::XERR_UNBALANCED_PARENS, 0 },
		{ "1+2)", 16, nullptr, xerr::XERR_UNBALANCED_PARENS, 3 },
		{ "x++ - 1", 16, "x post++ 1 -", -1, -1 },
		{ "~x++", 16, "x post++ ~", -1, -1 },
		{ "++x * --x", 16, "x pre++ x pre-- *", -1, -1 },
		{ "(temp0)++", 16, nullptr, xerr::XERR_SYNTAX, 7 },
		{ "- - 1", 16, "1 u- u-", -1, -1 },
		{ "~!-1", 16, "1 u- ! ~", -1, -1 },
		{ "b@b@100", 16, "100 @ @", -1, -1 },
		{ "-b@0 * 2", 16, "0 @ u- 2 *", -1, -1 },
		{ "b@(b@100)", 16, "100 @ @", -1, -1 },
		{ "z@100", 16, nullptr, xerr::XERR_UNKNOWN_SYMBOL, 0 },
		{ "nosuch.b@0", 16, nullptr, xerr::XERR_UNKNOWN_SYMBOL, 0 },
		{ "x @ 1", 16, nullptr, xerr::XERR_INVALID_TOKEN, 2 },
		{ "1 ? 2", 16, nullptr, xerr::XERR_INVALID_TOKEN, 2 },
		{ "max(1,2)+3", 16, "max 1 2 , call 3 +", -1, -1 },
		{ "max(1,(2,3))", 16, "max 1 2 3 , , call", -1, -1 },
		{ "X + Temp0", 16, "x temp0 +", -1, -1 },
		{ "a <<= 2 plus 1 minus -3", 16, "a 2 1 + 3 u- - <<=", -1, -1 },
	};
	expression_rig rig;
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.text);
		try
		{
			parsed_expression expression(rig.table, r.text, r.base);
			ASSERT_NE(nullptr, r.postfix) << postfix(expression);
			EXPECT_EQ(r.postfix, postfix(expression));
		}
		catch (const expression_error &error)
		{
			ASSERT_EQ(nullptr, r.postfix) << error.code_string();
			EXPECT_EQ(r.code, error.code()) << error.code_string();
			EXPECT_EQ(r.offset, error.offset());
		}
	}
}

// Lists that parse yet cannot evaluate: the check gives the error and the
// offset evaluation gives, and lets every list that evaluates pass.
TEST(ExpressionParser, TheOperandCheckRefusesWhatCannotEvaluate)
{
	struct row { const char *text; int code; int offset; };
	// 1 2 leaves two values and no operator to join them, a syntax error; in 1 - the minus at 2
	// finds one operand. The offset 3 of max(1) is the parenthesis after the name. Empty text
	// passes the check, though evaluating it is a fault.
	const row rows[] = {
		{ "1+", xerr::XERR_STACK_UNDERFLOW, 1 },
		{ "x = ", xerr::XERR_STACK_UNDERFLOW, 2 },
		{ "-", xerr::XERR_STACK_UNDERFLOW, 0 },
		{ "1 2", xerr::XERR_SYNTAX, 0 },
		{ "1 -", xerr::XERR_STACK_UNDERFLOW, 2 },
		{ "max(1)", xerr::XERR_PARAM_COUNT, 3 },
		{ "min(1,2,3)", xerr::XERR_PARAM_COUNT, 3 },
		{ "", -1, -1 },
		{ "1", -1, -1 },
		{ "max(1,2)+3", -1, -1 },
		{ "max(1,(2,3))", -1, -1 },
		{ "a <<= 2 plus 1 minus -3", -1, -1 },
		{ "b@(b@100)", -1, -1 },
		{ "- - 1", -1, -1 },
		{ "b@b@100", -1, -1 },
		{ "x++ - 1", -1, -1 },
		{ "++x * --x", -1, -1 },
		{ "x = 2, !x", -1, -1 },
	};
	expression_rig rig;
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.text);
		parsed_expression expression(rig.table, r.text, 16);
		try
		{
			expression.check_operands();
			EXPECT_EQ(-1, r.code);
		}
		catch (const expression_error &error)
		{
			EXPECT_EQ(r.code, error.code()) << error.code_string();
			EXPECT_EQ(r.offset, error.offset());
			if (r.code < 0)
				continue;
			// evaluation says the same
			try
			{
				expression.execute_tokens();
				ADD_FAILURE() << "evaluated";
			}
			catch (const expression_error &evaluated)
			{
				EXPECT_EQ(error.code(), evaluated.code());
			}
		}
	}
}

TEST(ExpressionParser, SymbolsWinOverNumbersAndNameTheAtAsToken)
{
	expression_rig rig;
	rig.table.add("z", u64(0x99));
	rig.table.add("ab", u64(0x77));
	// Without the symbol, z@100 is an unknown symbol at 0. Once z exists it is taken as a complete
	// operand, and the @ at 1 has nothing to belong to.
	EXPECT_EQ(std::make_pair(int(xerr::XERR_INVALID_TOKEN), 1), rig.fault("z@100"));
	EXPECT_EQ(0x77U, rig.evaluate("ab"));
	EXPECT_EQ(0xabU, rig.evaluate("$ab"));
	EXPECT_EQ(0xabU, rig.evaluate("0xab"));
}

TEST(ExpressionParser, MemoryAccessorsDecodeNameSpaceSizeAndSideEffects)
{
	struct row { const char *text; const char *name; int space; int size; bool disable_se; u32 address; };
	// The last letter before @ or ! is the size, b w d q for 1 2 4 8 bytes, and the letters before
	// it pick the space. So pd@ is program space with a dword, while pdw@ is physical data space
	// with a word. A device name ends at the dot and may hold colons. @ asks for side effects to
	// be disabled, ! does not. The address is cut to 32 bits: 100000010 becomes 10.
	const row rows[] = {
		{ "b@100", "", XSPACE_PROGRAM_LOGICAL, 1, true, 0x100 },
		{ "w!ptr", "", XSPACE_PROGRAM_LOGICAL, 2, false, 0x40 },
		{ "pd@addr", "", XSPACE_PROGRAM_LOGICAL, 4, true, 0x80 },
		{ "q@100", "", XSPACE_PROGRAM_LOGICAL, 8, true, 0x100 },
		{ "maincpu.id@2", "maincpu", XSPACE_IO_LOGICAL, 4, true, 2 },
		{ "pdw@x", "", XSPACE_DATA_PHYSICAL, 2, true, 0x10 },
		{ "gfx.mb@0", "gfx", XSPACE_REGION, 1, true, 0 },
		{ ":sub:cpu.lpq!3", ":sub:cpu", XSPACE_PROGRAM_LOGICAL, 8, false, 3 },
		{ "l3b@4", "", XSPACE_SPACE3_LOGICAL, 1, true, 4 },
		{ "PIB@5", "", XSPACE_IO_PHYSICAL, 1, true, 5 },
		{ "ob@6", "", XSPACE_OPCODE, 1, true, 6 },
		{ "rw@7", "", XSPACE_PROGRAM_DIRECT, 2, true, 7 },
		{ "b@(100000010)", "", XSPACE_PROGRAM_LOGICAL, 1, true, 0x10 },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.text);
		expression_rig rig;
		rig.table.set_value("ptr", 0x40);
		rig.table.set_value("addr", 0x80);
		rig.table.set_value("x", 0x10);
		rig.memory[r.address] = 0xabcd;
		EXPECT_EQ(0xabcdU, rig.evaluate(r.text));
		ASSERT_EQ(1U, rig.reads.size());
		const memory_access &read = rig.reads[0];
		EXPECT_EQ(r.name, read.name);
		EXPECT_EQ(r.space, read.space);
		EXPECT_EQ(r.size, read.size);
		EXPECT_EQ(r.disable_se, read.disable_se);
		EXPECT_EQ(r.address, read.address);
	}

	// malformed accessors fall back to symbols or numbers
	expression_rig rig;
	// None of lob, pz and lppb forms a valid accessor, and no symbol has that name, so the fault
	// is an unknown symbol at the start.
	EXPECT_EQ(std::make_pair(int(xerr::XERR_UNKNOWN_SYMBOL), 0), rig.fault("lob@0"));
	EXPECT_EQ(std::make_pair(int(xerr::XERR_UNKNOWN_SYMBOL), 0), rig.fault("pz@0"));
	EXPECT_EQ(std::make_pair(int(xerr::XERR_UNKNOWN_SYMBOL), 0), rig.fault("lppb@0"));
}

TEST(ExpressionParser, EveryCodeHasItsText)
{
	const char *const texts[] = {
		"unknown error", "not an lvalue", "not an rvalue", "syntax error", "unknown symbol", "invalid number",
		"invalid token", "stack overflow", "stack underflow", "unbalanced parentheses", "divide by zero",
		"out of memory", "invalid number of parameters", "unbalanced quotes", "too many strings",
		"invalid memory size (b/w/d/q expected)", "invalid memory space (p/d/i/o/r/m expected)",
		"non-existent memory space", "invalid memory name", "missing memory name", "number too large (more than 64 bits)",
		"empty expression" };
	// 22 is the number of texts; a new code needs both its text and a higher bound here, and moves
	// the out-of-range probe below.
	for (int code = 0; code < 22; ++code)
		EXPECT_STREQ(texts[code], expression_error(expression_error::error_code(code), 0).code_string());
	EXPECT_STREQ("unknown error", expression_error::code_string(22));
	EXPECT_STREQ("unknown error", expression_error::code_string(-1));
}


//**************************************************************************
//  EVALUATOR
//**************************************************************************

TEST(ExpressionEvaluator, ValuesAndFaultsOfEachOperator)
{
	struct row { const char *text; u64 value; int code; int offset; };
	// Values are unsigned 64-bit: -1 > 1 holds because -1 is all ones. Shift counts wrap at 64, so
	// 1<<0x41 shifts by 1. 6 & 3 | 8 ^ 1 is 2 | 9, or 0xb. A comma inside a call adds arguments
	// even within inner parentheses: max(1, (5, 3), 2) gives 5, where a plain comma operator would
	// have left 3. A bare max is an error at 3, the position just past its name.
	const row rows[] = {
		{ "9/4", 2, -1, -1 },
		{ "9%4", 1, -1, -1 },
		{ "1/0", 0, xerr::XERR_DIVIDE_BY_ZERO, 2 },
		{ "7 % (1-1)", 0, xerr::XERR_DIVIDE_BY_ZERO, 5 },
		{ "0-1", ~u64(0), -1, -1 },
		{ "0-1 > 1", 1, -1, -1 },
		{ "-1 > 1", 1, -1, -1 },
		{ "1<<0x40", 1, -1, -1 },
		{ "1<<0x41", 2, -1, -1 },
		{ "8000000000000000>>0x3f", 1, -1, -1 },
		{ "~0 == ffffffffffffffff", 1, -1, -1 },
		{ "!5 + !0 + +3", 4, -1, -1 },
		{ "3 <= 3 && 4 >= 5 || 2 != 2", 0, -1, -1 },
		{ "6 & 3 | 8 ^ 1", 0xb, -1, -1 },
		{ "1,2", 2, -1, -1 },
		{ "max(1,2)", 2, -1, -1 },
		{ "max(1, (5, 3), 2)", 5, -1, -1 },
		{ "first(9, 8)", 9, -1, -1 },
		{ "max(1,2,3,4,5,6,7,8,9,a,b,c,d,e,f)", 0xf, -1, -1 },
		{ "max(1,2,3,4,5,6,7,8,9,a,b,c,d,e,f,10)", 0, xerr::XERR_PARAM_COUNT, 3 },
		{ "3=4", 0, xerr::XERR_NOT_LVALUE, 0 },
		{ "ro=1", 0, xerr::XERR_NOT_LVALUE, 0 },
		{ "ro+1", 0x34, -1, -1 },
		{ "\"abc\"", 0, xerr::XERR_NOT_RVALUE, 0 },
		{ "1 + \"abc\"", 0, xerr::XERR_NOT_RVALUE, 4 },
		{ "", 0, xerr::XERR_EMPTY_EXPRESSION, 0 },
		{ "  ", 0, xerr::XERR_EMPTY_EXPRESSION, 0 },
		{ "()", 0, xerr::XERR_EMPTY_EXPRESSION, 0 },
		{ "1 2", 0, xerr::XERR_SYNTAX, 0 },
		// a function used as a value, or called outside its range, is an error of the expression
		{ "max", 0, xerr::XERR_PARAM_COUNT, 3 },
		{ "max+1", 0, xerr::XERR_PARAM_COUNT, 3 },
		{ "min(1)", 0, xerr::XERR_PARAM_COUNT, 3 },
		{ "min(1,2,3)", 0, xerr::XERR_PARAM_COUNT, 3 },
		{ "1 + (max)", 0, xerr::XERR_PARAM_COUNT, 8 },
		{ "max = 2", 0, xerr::XERR_PARAM_COUNT, 3 },
		{ "max(1,2)++", 0, xerr::XERR_SYNTAX, 8 },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.text);
		expression_rig rig;
		if (r.code < 0)
			EXPECT_EQ(r.value, rig.evaluate(r.text));
		else
			EXPECT_EQ(std::make_pair(r.code, r.offset), rig.fault(r.text));
	}
}

// Prefix operators in a row apply from right to left, as in C, each to
// what follows it; a postfix one binds tighter, and ends an operand.
TEST(ExpressionEvaluator, PrefixOperatorsInARowApplyRightToLeft)
{
	struct row { const char *text; u64 value; int code; };
	// --1 is read as one pre-decrement, which a number cannot take, while - -1 is two minus signs
	// and gives 1. x starts at 0 in each row: -++x raises it to 1 and gives all ones, - x++ takes
	// the old 0.
	const row rows[] = {
		{ "~~1", 1, -1 },
		{ "!!1", 1, -1 },
		{ "!!5", 1, -1 },
		{ "- -1", 1, -1 },
		{ "- - - 1", ~u64(0), -1 },
		{ "+-+1", ~u64(0), -1 },
		{ "-~1", 2, -1 },
		{ "~-1", 0, -1 },
		{ "!~0", 0, -1 },
		{ "~!0", ~u64(1), -1 },
		{ "!-x", 1, -1 },
		{ "not not 1", 1, -1 },
		{ "bnot bnot 5", 5, -1 },
		{ "minus minus 3", 3, -1 },
		{ "-b@0", u64(0) - 5, -1 },
		{ "b@b@0", 7, -1 },
		{ "w@b@0 + 1", 8, -1 },
		{ "!b@0", 0, -1 },
		{ "-++x", ~u64(0), -1 },
		{ "- x++", 0, -1 },
		{ "~x--", ~u64(0), -1 },
		{ "x++ - 1", ~u64(0), -1 },
		{ "x-- + 1", 1, -1 },
		{ "2*-3", u64(0) - 6, -1 },
		{ "1 - -1", 2, -1 },
		{ "-(1)", ~u64(0), -1 },
		{ "--1", 0, xerr::XERR_SYNTAX },
		{ "- -", 0, xerr::XERR_STACK_UNDERFLOW },
		{ "1 ~", 0, xerr::XERR_SYNTAX },
		{ "x! 1", 0, xerr::XERR_SYNTAX },
		{ "1 b@0", 0, xerr::XERR_SYNTAX },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.text);
		expression_rig rig;
		// b@0 gives 5 and so b@b@0 gives 7; w@b@0 + 1 is 8, and -b@0 is 0 - 5 in 64 bits.
		rig.memory[0] = 5;
		rig.memory[5] = 7;
		if (r.code < 0)
			EXPECT_EQ(r.value, rig.evaluate(r.text));
		else
			EXPECT_EQ(r.code, rig.fault(r.text).first);
	}
}

TEST(ExpressionEvaluator, AssignmentsStoreAndNothingShortCircuits)
{
	expression_rig rig;
	EXPECT_EQ(0U, rig.evaluate("0 && (x=5)"));
	EXPECT_EQ(5U, rig.table.value("x"));
	EXPECT_EQ(1U, rig.evaluate("1 || (x=6)"));
	EXPECT_EQ(6U, rig.table.value("x"));

	EXPECT_EQ(5U, rig.evaluate("temp0=5"));
	// Post-increment returns the old 5 and leaves 6; the prefix forms return the value they store.
	EXPECT_EQ(5U, rig.evaluate("temp0++"));
	EXPECT_EQ(6U, rig.table.value("temp0"));
	EXPECT_EQ(7U, rig.evaluate("++temp0"));
	EXPECT_EQ(7U, rig.table.value("temp0"));
	EXPECT_EQ(6U, rig.evaluate("--temp0"));
	EXPECT_EQ(6U, rig.evaluate("temp0--"));
	EXPECT_EQ(5U, rig.table.value("temp0"));

	EXPECT_EQ(9U, rig.evaluate("a = b = 9"));
	EXPECT_EQ(9U, rig.table.value("a"));
	EXPECT_EQ(9U, rig.table.value("b"));
	struct row { const char *text; u64 value; };
	// Each row starts from what the one before left in a, so their order counts. From 9: 27, 13,
	// 3, then 10 is sixteen and gives 0x13, then 0x10, 0x100, 0x40, 0x40, 1 and 7.
	const row compounds[] = {
		{ "a *= 3", 27 }, { "a /= 2", 13 }, { "a %= 5", 3 }, { "a += 10", 0x13 }, { "a -= 3", 0x10 },
		{ "a <<= 4", 0x100 }, { "a >>= 2", 0x40 }, { "a &= 0x7f", 0x40 }, { "a ^= 0x41", 1 }, { "a |= 6", 7 } };
	for (const row &r : compounds)
	{
		EXPECT_EQ(r.value, rig.evaluate(r.text)) << r.text;
		EXPECT_EQ(r.value, rig.table.value("a")) << r.text;
	}
	// The error points at the divisor, at 5. With 3 on the left the lvalue check comes before the
	// division, so the fault is at 0. Neither changes a.
	EXPECT_EQ(std::make_pair(int(xerr::XERR_DIVIDE_BY_ZERO), 5), rig.fault("a /= 0"));
	EXPECT_EQ(std::make_pair(int(xerr::XERR_NOT_LVALUE), 0), rig.fault("3 /= 0"));
	EXPECT_EQ(7U, rig.table.value("a"));

	// memory stores go through the writer with the accessor's space and size
	EXPECT_EQ(0x12U, rig.evaluate("maincpu.dw!20 = 12"));
	ASSERT_EQ(1U, rig.writes.size());
	EXPECT_EQ("maincpu", rig.writes[0].name);
	EXPECT_EQ(XSPACE_DATA_LOGICAL, rig.writes[0].space);
	EXPECT_EQ(2, rig.writes[0].size);
	EXPECT_FALSE(rig.writes[0].disable_se);
	EXPECT_EQ(0x20U, rig.writes[0].address);
	EXPECT_EQ(0x12U, rig.writes[0].data);
	// Reads back the 0x12 stored above, as the rig's map ignores the space, and writes 0x13.
	EXPECT_EQ(0x13U, rig.evaluate("b@20 += 1"));
	EXPECT_EQ(0x13U, rig.memory[0x20]);
}

TEST(ExpressionEvaluator, ArgumentsComeInOrderAndTooManyNeverCall)
{
	expression_rig rig;
	std::vector<u64> seen;
	// Accepts zero arguments, which is why list and list() both evaluate to 0 where a bare max is
	// an error.
	rig.table.add("list", 0, 15, [&seen] (int count, const u64 *params) { seen.assign(params, params + count); return u64(count); });
	EXPECT_EQ(3U, rig.evaluate("list(1, 2, 3)"));
	EXPECT_EQ((std::vector<u64>{ 1, 2, 3 }), seen);
	EXPECT_EQ(0U, rig.evaluate("list()"));
	EXPECT_EQ(0U, rig.evaluate("list"));
	EXPECT_EQ(std::make_pair(int(xerr::XERR_PARAM_COUNT), 4), rig.fault("list(1,2,3,4,5,6,7,8,9,a,b,c,d,e,f,10)"));
	// Sixteen arguments again. max declares 16 and is refused all the same, so the limit of 15 is
	// the evaluator's, applied before the call.
	EXPECT_EQ(std::make_pair(int(xerr::XERR_PARAM_COUNT), 3), rig.fault("max(1,2,3,4,5,6,7,8,9,a,b,c,d,e,f,10)"));
	EXPECT_EQ(0, rig.max_calls);
}

TEST(ExpressionEvaluator, RepeatedEvaluationAndReparse)
{
	expression_rig rig;
	parsed_expression expression(rig.table, "x * 2", 16);
	EXPECT_FALSE(expression.is_empty());
	EXPECT_STREQ("x * 2", expression.original_string());
	// The parsed list is kept and x is read anew at each run. The loop leaves x at 3.
	for (u64 x = 0; x < 4; ++x)
	{
		rig.table.set_value("x", x);
		EXPECT_EQ(x * 2, expression.execute_tokens());
	}
	// A failed parse leaves the expression empty rather than with its old tokens. A later parse
	// fills it again, and x + 1 is 4 because x is still 3.
	EXPECT_THROW(expression.parse("(x"), expression_error);
	EXPECT_TRUE(expression.is_empty());
	EXPECT_THROW(expression.execute_tokens(), expression_error);
	expression.parse("x + 1");
	EXPECT_EQ(4U, expression.execute_tokens());

	parsed_expression blank(rig.table);
	EXPECT_TRUE(blank.is_empty());
	// The expression refers to the caller's table and makes no copy, so the table has to outlive
	// it.
	EXPECT_EQ(&rig.table, blank.symbols());
}

TEST(ExpressionEvaluator, MovedExpressionsKeepTheirTokensAndLongOnesEvaluate)
{
	expression_rig rig;
	rig.table.set_value("x", 3);
	// 3 tokens, held inside the expression; 17, held apart; a named memory
	// token, whose name lives with the expression; and 79 tokens, more than
	// the evaluation stack on the host holds
	std::string sum = "x";
	// 40 times x and 39 plus signs make 79 tokens; with x at 3 the sum is 120.
	for (int i = 0; i < 39; ++i)
		sum += " + x";
	// These are parsed in base 10. With x at 3 the second text is (4 * 2 + 9) << 1, or 34, and the
	// third reads address 4.
	const struct { const char *text; u64 value; } rows[] = {
		{ "x * 2", 6 },
		{ "((x + 1) * (x - 1) + max(x, 9, 2)) << 1", 34 },
		{ "mem.b@(x + 1)", 0x5a },
		{ sum.c_str(), 120 },
	};
	rig.memory[4] = 0x5a;
	std::vector<parsed_expression> kept;
	for (const auto &row : rows)
	{
		parsed_expression expression(rig.table, row.text, 10);
		EXPECT_EQ(row.value, expression.execute_tokens()) << row.text;
		kept.push_back(std::move(expression));
		EXPECT_TRUE(expression.is_empty()) << row.text;
	}
	// Moves each expression a second time. Clearing kept then destroys the old objects, so a token
	// still pointing into one of them would not survive.
	std::vector<parsed_expression> moved(std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
	kept.clear();
	for (std::size_t i = 0; i < moved.size(); ++i)
	{
		EXPECT_EQ(rows[i].value, moved[i].execute_tokens()) << rows[i].text;
		EXPECT_STREQ(rows[i].text, moved[i].original_string());
	}
	// The last read came from a moved expression, so its device name moved along with it.
	ASSERT_FALSE(rig.reads.empty());
	EXPECT_EQ("mem", rig.reads.back().name);
}
