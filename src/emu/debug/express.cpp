// Debugger expressions: symbol tables, tokenizer, postfix conversion and
// evaluation.
#include "express.h"

#include "emucore.h"

#include "corestr.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Operator numbers shared by the tokenizer, the converter and the evaluator. configure_operator
// tests two runs as ranges, OP_LNOT to OP_UMINUS and OP_ASSIGN to OP_ASSIGN_BOR, so both must stay
// unbroken when an operator is added. OP_PLUSPLUS and OP_MINUSMINUS are interim:
// normalize_operator turns them into a prefix or a postfix form.
enum
{
	OP_LPAREN,
	OP_RPAREN,
	OP_PLUSPLUS,
	OP_MINUSMINUS,
	OP_PREINC,
	OP_PREDEC,
	OP_POSTINC,
	OP_POSTDEC,
	OP_LNOT,
	OP_BNOT,
	OP_UPLUS,
	OP_UMINUS,
	OP_MUL,
	OP_DIV,
	OP_MOD,
	OP_ADD,
	OP_SUB,
	OP_LSHIFT,
	OP_RSHIFT,
	OP_LT,
	OP_LE,
	OP_GT,
	OP_GE,
	OP_EQ,
	OP_NE,
	OP_BAND,
	OP_BXOR,
	OP_BOR,
	OP_LAND,
	OP_LOR,
	OP_ASSIGN,
	OP_ASSIGN_MUL,
	OP_ASSIGN_DIV,
	OP_ASSIGN_MOD,
	OP_ASSIGN_ADD,
	OP_ASSIGN_SUB,
	OP_ASSIGN_LSHIFT,
	OP_ASSIGN_RSHIFT,
	OP_ASSIGN_BAND,
	OP_ASSIGN_BXOR,
	OP_ASSIGN_BOR,
	OP_COMMA,
	OP_MEMORYAT,
	OP_EXECUTEFUNC,
	OP_COUNT
};

struct keyword
{
	const char *name;
	int op;
	// A smaller number binds tighter, so times at 3 is applied before plus at 4.
	int precedence;
};

// Words that stand for operators, in lower case because the parser lowers its buffer before
// comparing. They are matched before symbols, so a symbol with one of these names cannot be
// reached from an expression.
constexpr keyword s_keywords[] = {
	{ "bnot", OP_BNOT, 2 }, { "plus", OP_ADD, 4 }, { "minus", OP_SUB, 4 }, { "times", OP_MUL, 3 },
	{ "mul", OP_MUL, 3 }, { "div", OP_DIV, 3 }, { "mod", OP_MOD, 3 }, { "lt", OP_LT, 6 }, { "le", OP_LE, 6 },
	{ "gt", OP_GT, 6 }, { "ge", OP_GE, 6 }, { "eq", OP_EQ, 7 }, { "ne", OP_NE, 7 }, { "not", OP_LNOT, 2 },
	{ "and", OP_LAND, 8 }, { "band", OP_BAND, 8 }, { "or", OP_LOR, 12 }, { "bor", OP_BOR, 10 },
	{ "bxor", OP_BXOR, 9 }, { "lshift", OP_LSHIFT, 5 }, { "rshift", OP_RSHIFT, 5 } };

// The dot and the colon count as word characters, so an accessor such as :cpu.pb stays in one
// piece until parse_memory_operator splits it.
constexpr char SYMBOL_CHARACTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789_$#.:";

// The cast keeps a character above 127 from reaching tolower as a negative number, which is
// undefined.
inline char lower(char c) { return char(std::tolower(u8(c))); }

} // anonymous namespace


//**************************************************************************
//  ERRORS
//**************************************************************************

const char *expression_error::code_string(int code)
{
	// Indexed by the error code, so the texts must stand in the order of the codes. A code outside
	// the table gets the first text.
	static const char *const s_texts[] = {
		"unknown error", "not an lvalue", "not an rvalue", "syntax error", "unknown symbol", "invalid number",
		"invalid token", "stack overflow", "stack underflow", "unbalanced parentheses", "divide by zero",
		"out of memory", "invalid number of parameters", "unbalanced quotes", "too many strings",
		"invalid memory size (b/w/d/q expected)", "invalid memory space (p/d/i/o/r/m expected)",
		"non-existent memory space", "invalid memory name", "missing memory name", "number too large (more than 64 bits)",
		"empty expression" };
	if (code < 0 || code >= int(std::size(s_texts)))
		return s_texts[0];
	return s_texts[code];
}


//**************************************************************************
//  SYMBOL ENTRIES
//**************************************************************************

symbol_entry::symbol_entry(symbol_table &table, symbol_type type, const char *name, const std::string &format)
	: m_table(table)
	, m_type(type)
	, m_name(name)
	, m_format(format)
{
}

integer_symbol_entry::integer_symbol_entry(symbol_table &table, const char *name, symbol_table::read_write rw, u64 *ptr)
	: symbol_entry(table, SYM_INTEGER, name, std::string())
{
	// Without a pointer the symbol lives in its own m_value. The lambdas then hold an address
	// inside this entry, so it must not move once built; symbol_table owns entries through
	// unique_ptr, which keeps the address fixed.
	u64 *const target = ptr ? ptr : &m_value;
	m_getter = [target] () { return *target; };
	m_storage = target;
	// A read-only symbol gets no setter, and set_value throws on finding none.
	if (rw == symbol_table::RW_READ_WRITE)
	{
		m_setter = [target] (u64 value) { *target = value; };
		m_writable = true;
	}
}

integer_symbol_entry::integer_symbol_entry(symbol_table &table, const char *name, u64 constval)
	: symbol_entry(table, SYM_INTEGER, name, std::string())
	, m_value(constval)
{
	// No setter is made, so an attempt to write the constant throws in set_value.
	m_getter = [this] () { return m_value; };
	m_storage = &m_value;
}

// A symbol computed by callbacks. It sets no storage pointer, so writes go through the setter, and
// an empty setter makes the symbol read-only.
integer_symbol_entry::integer_symbol_entry(symbol_table &table, const char *name, symbol_table::getter_func getter, symbol_table::setter_func setter, const std::string &format)
	: symbol_entry(table, SYM_INTEGER, name, format)
	, m_getter(std::move(getter))
	, m_setter(std::move(setter))
{
}

void integer_symbol_entry::set_value(u64 newvalue)
{
	if (!m_setter)
		throw emu_fatalerror("Symbol '%s' is read-only", name());
	m_setter(newvalue);
}

function_symbol_entry::function_symbol_entry(symbol_table &table, const char *name, int minparams, int maxparams, symbol_table::execute_func execute)
	: symbol_entry(table, SYM_FUNCTION, name, std::string())
	, m_minparams(u16(minparams))
	, m_maxparams(u16(maxparams))
	, m_execute(std::move(execute))
{
}

// A function symbol yields a number through execute, so asking for its value is an error.
u64 function_symbol_entry::value() const
{
	throw emu_fatalerror("Symbol '%s' is a function and cannot be used in this context", name());
}

void function_symbol_entry::set_value(u64)
{
	throw emu_fatalerror("Symbol '%s' is a function and cannot be written", name());
}

// Both limits are inclusive. execute_function makes the same test first and reports it as an
// expression_error with an offset; a direct caller gets the fatal error from here.
u64 function_symbol_entry::execute(int numparams, const u64 *paramlist)
{
	if (numparams < m_minparams)
		throw emu_fatalerror("Function '%s' requires at least %d parameters", name(), int(m_minparams));
	if (numparams > m_maxparams)
		throw emu_fatalerror("Function '%s' accepts no more than %d parameters", name(), int(m_maxparams));
	return m_execute(numparams, paramlist);
}


//**************************************************************************
//  SYMBOL TABLES
//**************************************************************************

void symbol_table::configure_memory(memory_valid_func &&valid, memory_read_func &&read, memory_write_func &&write)
{
	// m_memvalid also marks the table as one that knows about memory: memory_table and
	// memory_valid pass over tables where it is empty.
	m_memvalid = std::move(valid);
	m_memread = std::move(read);
	m_memwrite = std::move(write);
}

// Adds an entry, replacing one of the same name. The name is copied out before the entry is moved
// away, and the erase is needed because emplace leaves an existing key alone. Parsed tokens keep a
// pointer to their symbol's entry, so an expression that uses a replaced name has to be parsed
// again.
symbol_entry &symbol_table::store(std::unique_ptr<symbol_entry> &&entry)
{
	std::string name(entry->name());
	m_symlist.erase(name);
	return *m_symlist.emplace(std::move(name), std::move(entry)).first->second;
}

symbol_entry &symbol_table::add(const char *name, read_write rw, u64 *ptr)
{
	return store(std::make_unique<integer_symbol_entry>(*this, name, rw, ptr));
}

symbol_entry &symbol_table::add(const char *name, u64 constvalue)
{
	return store(std::make_unique<integer_symbol_entry>(*this, name, constvalue));
}

symbol_entry &symbol_table::add(const char *name, getter_func getter, setter_func setter, const std::string &format)
{
	return store(std::make_unique<integer_symbol_entry>(*this, name, std::move(getter), std::move(setter), format));
}

symbol_entry &symbol_table::add(const char *name, int minparams, int maxparams, execute_func execute)
{
	return store(std::make_unique<function_symbol_entry>(*this, name, minparams, maxparams, std::move(execute)));
}

symbol_entry *symbol_table::find(const char *name) const
{
	if (!name)
		return nullptr;
	auto const found = m_symlist.find(std::string_view(name));
	return (found != m_symlist.end()) ? found->second.get() : nullptr;
}

// Searches from this table outwards, so a name defined here hides the same name in a parent.
symbol_entry *symbol_table::find_deep(const char *name)
{
	for (symbol_table *table = this; table; table = table->m_parent)
	{
		if (symbol_entry *const entry = table->find(name))
			return entry;
	}
	return nullptr;
}

// An unknown name reads as 0, and set_value quietly ignores one. A function symbol throws in both.
u64 symbol_table::value(const char *name)
{
	symbol_entry *const entry = find_deep(name);
	return entry ? entry->value() : 0;
}

void symbol_table::set_value(const char *name, u64 value)
{
	if (symbol_entry *const entry = find_deep(name))
		entry->set_value(value);
}

symbol_table *symbol_table::memory_table()
{
	for (symbol_table *table = this; table; table = table->m_parent)
	{
		if (table->m_memvalid)
			return table;
	}
	return nullptr;
}

// Asks from this table outwards. A table that reports no such space passes the question to its
// parent; the first other answer, be it success or a different error, is final.
expression_error::error_code symbol_table::memory_valid(const char *name, expression_space space)
{
	for (symbol_table *table = this; table; table = table->m_parent)
	{
		if (!table->m_memvalid)
			continue;
		expression_error::error_code const result = table->m_memvalid(name, space);
		if (result != expression_error::XERR_NO_SUCH_SPACE)
			return result;
	}
	return expression_error::XERR_NO_SUCH_SPACE;
}

// A missing table, space or read callback gives 0 here, not an error; parse_memory_operator is the
// place that reports a bad space to the user.
u64 symbol_table::memory_value(const char *name, expression_space space, u32 offset, int size, bool disable_se)
{
	symbol_table *const table = memory_table();
	if (!table || table->m_memvalid(name, space) == expression_error::XERR_NO_SUCH_SPACE || !table->m_memread)
		return 0;
	return table->m_memread(name, space, offset, size, disable_se);
}

void symbol_table::set_memory_value(const char *name, expression_space space, u32 offset, int size, u64 value, bool disable_se)
{
	symbol_table *const table = memory_table();
	if (!table || table->m_memvalid(name, space) == expression_error::XERR_NO_SUCH_SPACE || !table->m_memwrite)
		return;
	table->m_memwrite(name, space, offset, size, value, disable_se);
}


//**************************************************************************
//  TOKENS
//**************************************************************************

parsed_expression::parse_token &parsed_expression::parse_token::configure_operator(int optype, int precedence)
{
	// Builds the info word anew, so a token can be configured a second time, as when a minus turns
	// out to be unary, without bits of the old operator or precedence left behind. The function
	// flag alone is carried over.
	m_info = (m_info & TIN_FUNCTION) | (u32(TK_OPERATOR) << TIN_TYPE_SHIFT) | u32(optype) | (u32(precedence) << TIN_PRECEDENCE_SHIFT);
	// a prefix operator applies to what follows it, another prefix operator included
	bool const prefix = (optype == OP_PREINC) || (optype == OP_PREDEC) || ((optype >= OP_LNOT) && (optype <= OP_UMINUS)) || (optype == OP_MEMORYAT);
	// Right to left makes an equal operator already on the stack wait: in a = b = 3 the second
	// assignment runs first, and in - ~ 1 the ~ does.
	if (prefix || (optype >= OP_ASSIGN && optype <= OP_ASSIGN_BOR))
		m_info |= TIN_RIGHT_TO_LEFT;
	return *this;
}

parsed_expression::parse_token &parsed_expression::parse_token::set_memory(int size, expression_space space, bool disable_se, const char *name)
{
	// size is an exponent: 0 to 3 stand for 1, 2, 4 and 8 bytes. The name is kept as a bare
	// pointer, so its text must outlive the token.
	m_info = (m_info & ~(TIN_MEMORY_SIZE_MASK | TIN_MEMORY_SPACE_MASK | TIN_MEMORY_DISABLE_SE))
			| (u32(size) << TIN_MEMORY_SIZE_SHIFT) | (u32(space) << TIN_MEMORY_SPACE_SHIFT)
			| (disable_se ? TIN_MEMORY_DISABLE_SE : 0);
	m_string = name;
	return *this;
}

// Joins an accessor and an address into a place that can be read or written. The info word is
// copied first, bringing the size, space and side-effect flag along, and then the type is changed.
parsed_expression::parse_token &parsed_expression::parse_token::configure_memory(u32 address, const parse_token &memoryat)
{
	m_info = memoryat.m_info;
	set_type(TK_MEMORY);
	m_value = address;
	m_string = memoryat.m_string;
	return *this;
}

// Copies the symbol's properties into the token at parse time, so evaluation can test flags
// without asking the entry again.
parsed_expression::parse_token &parsed_expression::parse_token::configure_symbol(symbol_entry &symbol)
{
	m_info &= ~TIN_SYMBOL_MASK;
	set_type(TK_SYMBOL);
	if (symbol.is_function())
		m_info |= TIN_SYMBOL_FUNCTION;
	if (symbol.lval())
		m_info |= TIN_SYMBOL_LVAL;
	if (symbol.writable_in_place())
		m_info |= TIN_SYMBOL_IN_PLACE;
	m_storage = symbol.storage();
	m_symbol = &symbol;
	return *this;
}

// Reads the place at the time of the call. A size field of 2 asks for 1 << 2 = 4 bytes. A token
// that is neither symbol nor memory gives 0, as does memory without a symbol table.
u64 parsed_expression::parse_token::get_lval_value(symbol_table *symtable) const
{
	if (is_symbol())
		return symbol_value();
	if (is_memory() && symtable)
		return symtable->memory_value(m_string, memory_space(), u32(m_value), 1 << memory_size(), memory_disable_se());
	return 0;
}

void parsed_expression::parse_token::set_lval_value(symbol_table *symtable, u64 value) const
{
	if (is_symbol())
	{
		// An in-place symbol is written through its pointer with no setter call. Others go through
		// set_value, which throws for a read-only symbol.
		if (m_info & TIN_SYMBOL_IN_PLACE)
			*m_storage = value;
		else
			m_symbol->set_value(value);
	}
	else if (is_memory() && symtable)
		symtable->set_memory_value(m_string, memory_space(), u32(m_value), 1 << memory_size(), value, memory_disable_se());
}


// Stores the finished list. Up to INLINE_TOKENS tokens are copied into the object itself; a longer
// list takes over the vector's heap block. The count is read first because the vector may be moved
// from before m_end is set.
void parsed_expression::token_list::assign(std::vector<parse_token> &&tokens)
{
	std::size_t const count = tokens.size();
	if (count <= INLINE_TOKENS)
	{
		std::copy(tokens.begin(), tokens.end(), m_inline.begin());
		m_spilled.clear();
		m_begin = m_inline.data();
	}
	else
	{
		m_spilled = std::move(tokens);
		m_begin = m_spilled.data();
	}
	m_end = m_begin + count;
}

// Inline tokens sit inside the source object, so they are copied and the pointers aimed at this
// object's own array; taking over the old pointers would leave them looking into the other list.
// Spilled tokens keep their heap block. The source ends up empty and can be used again.
parsed_expression::token_list::token_list(token_list &&that) noexcept
	: m_spilled(std::move(that.m_spilled))
{
	if (that.m_begin == that.m_inline.data())
	{
		std::copy(that.m_begin, that.m_end, m_inline.begin());
		m_begin = m_inline.data();
		m_end = m_begin + (that.m_end - that.m_begin);
	}
	else
	{
		m_begin = m_spilled.data();
		m_end = m_begin + m_spilled.size();
	}
	that.clear();
}

void parsed_expression::token_list::clear()
{
	m_spilled.clear();
	m_begin = m_end = m_inline.data();
}


//**************************************************************************
//  PARSING
//**************************************************************************

parsed_expression::parsed_expression(symbol_table &symtable, const char *expression, int default_base)
	: parsed_expression(&symtable, expression, default_base)
{
}

parsed_expression::parsed_expression(symbol_table *symtable, const char *expression, int default_base)
	: m_symtable(symtable)
	, m_default_base(default_base)
{
	if (expression)
		parse(expression);
}

// Replaces any earlier expression, dropping the tokens together with the strings they point into.
// Offsets in tokens and errors count from the start of the copied text. After an expression_error
// the token list is empty and the error goes on to the caller.
void parsed_expression::parse(const char *expression)
{
	m_original_string.assign(expression ? expression : "");
	m_tokenlist.clear();
	m_stringlist.clear();
	try
	{
		// the tokens in their written order, gone once the postfix list is made
		std::vector<parse_token> infix;
		parse_string_into_tokens(infix);
		infix_to_postfix(infix);
	}
	catch (const expression_error &)
	{
		// half a token list would evaluate as something else
		m_tokenlist.clear();
		throw;
	}
}

// Counts the operands each postfix operator will find, giving the error
// evaluation would: a condition kept for later is then never one that fails
// each time it is tested.
void parsed_expression::check_operands() const
{
	const token_list &tokens = m_tokenlist;
	// An empty expression passes this check; execute_tokens is what reports it.
	if (tokens.empty())
		return;
	// per stack place: the function awaiting its call there, or null for a value
	std::vector<const parse_token *> places;
	auto const need = [&places] (std::size_t count, int offset)
	{
		if (places.size() < count)
			throw expression_error(expression_error::XERR_STACK_UNDERFLOW, offset);
	};
	// Runs the list with places instead of values. For 1 2 3 * + there are three places after the
	// operands, two after the * and one after the +.
	for (const parse_token &token : tokens)
	{
		if (!token.is_operator())
		{
			places.push_back(token.is_function_symbol() ? &token : nullptr);
			continue;
		}
		int const offset = token.offset();
		switch (token.optype())
		{
		case OP_PREINC: case OP_PREDEC: case OP_POSTINC: case OP_POSTDEC:
		case OP_LNOT: case OP_BNOT: case OP_UPLUS: case OP_UMINUS: case OP_MEMORYAT:
			need(1, offset);
			places.back() = nullptr;
			break;

		case OP_COMMA:
			if (token.is_function_separator())
				break;
			[[fallthrough]];
		case OP_MUL: case OP_DIV: case OP_MOD: case OP_ADD: case OP_SUB: case OP_LSHIFT: case OP_RSHIFT:
		case OP_LT: case OP_LE: case OP_GT: case OP_GE: case OP_EQ: case OP_NE:
		case OP_BAND: case OP_BXOR: case OP_BOR: case OP_LAND: case OP_LOR:
		case OP_ASSIGN: case OP_ASSIGN_MUL: case OP_ASSIGN_DIV: case OP_ASSIGN_MOD: case OP_ASSIGN_ADD: case OP_ASSIGN_SUB:
		case OP_ASSIGN_LSHIFT: case OP_ASSIGN_RSHIFT: case OP_ASSIGN_BAND: case OP_ASSIGN_BXOR: case OP_ASSIGN_BOR:
			need(2, offset);
			places.pop_back();
			places.back() = nullptr;
			break;

		case OP_EXECUTEFUNC:
		{
			// The values above the nearest function are its arguments. A finished call leaves null
			// in the function's place, so in f(g(1), 2) the inner call counts as one argument of
			// the outer.
			int count = 0;
			for ( ; !places.empty() && !places.back(); ++count)
				places.pop_back();
			if (places.empty())
				throw expression_error(expression_error::XERR_PARAM_COUNT, offset);
			auto const &function = static_cast<const function_symbol_entry &>(*places.back()->symbol());
			if ((count < function.minparams()) || (count > function.maxparams()))
				throw expression_error(expression_error::XERR_PARAM_COUNT, offset);
			places.back() = nullptr;
			break;
		}

		default:
			throw expression_error(expression_error::XERR_SYNTAX, offset);
		}
	}
	// Mirrors the end of execute_tokens, where one result must remain.
	if (places.size() != 1)
		throw expression_error((places.size() > 1) ? expression_error::XERR_SYNTAX : expression_error::XERR_STACK_UNDERFLOW, 0);
}

// Splits the text from left to right and gives operators their first precedence, from 1 for ++ up
// to 14 for the comma. At this stage + and - are taken as binary and ++ and -- are undecided;
// normalize_operator settles them once their neighbours are known.
void parsed_expression::parse_string_into_tokens(std::vector<parse_token> &infix)
{
	const char *const base = m_original_string.c_str();
	const char *string = base;
	while (*string)
	{
		if (std::isspace(u8(*string)))
		{
			++string;
			continue;
		}

		parse_token token(int(string - base));
		// At the last character this is the terminating zero, which matches none of the pairs
		// tested below.
		const char next = string[1];
		const auto two = [&] (int pairop, int pairprec, int op, int prec)
		{
			if (next == '=')
			{
				token.configure_operator(pairop, pairprec);
				string += 2;
			}
			else
			{
				token.configure_operator(op, prec);
				string += 1;
			}
		};
		// ++ && ||, or else the compound assignment, or else the operator alone
		const auto doubled = [&] (int pairop, int pairprec, int assignop, int op, int prec)
		{
			if (next == *string)
			{
				token.configure_operator(pairop, pairprec);
				string += 2;
			}
			else
			{
				two(assignop, 13, op, prec);
			}
		};
		switch (lower(*string))
		{
		case '(': token.configure_operator(OP_LPAREN, 0); ++string; break;
		case ')': token.configure_operator(OP_RPAREN, 0); ++string; break;
		case '~': token.configure_operator(OP_BNOT, 2); ++string; break;
		case ',': token.configure_operator(OP_COMMA, 14); ++string; break;
		case '!': two(OP_NE, 7, OP_LNOT, 2); break;
		case '%': two(OP_ASSIGN_MOD, 13, OP_MOD, 3); break;
		case '*': two(OP_ASSIGN_MUL, 13, OP_MUL, 3); break;
		case '/': two(OP_ASSIGN_DIV, 13, OP_DIV, 3); break;
		case '^': two(OP_ASSIGN_BXOR, 13, OP_BXOR, 9); break;
		case '=': token.configure_operator(next == '=' ? OP_EQ : OP_ASSIGN, next == '=' ? 7 : 13); string += (next == '=') ? 2 : 1; break;

		case '+': doubled(OP_PLUSPLUS, 1, OP_ASSIGN_ADD, OP_ADD, 4); break;
		case '-': doubled(OP_MINUSMINUS, 1, OP_ASSIGN_SUB, OP_SUB, 4); break;
		case '&': doubled(OP_LAND, 11, OP_ASSIGN_BAND, OP_BAND, 8); break;
		case '|': doubled(OP_LOR, 12, OP_ASSIGN_BOR, OP_BOR, 10); break;
		case '<':
		case '>':
		{
			const bool left = (*string == '<');
			// Tries the longest form first: <<=, then <<, then <=, then <. The third character is
			// read only after the second has matched the first, so the read stays within the
			// string.
			if (next == *string && string[2] == '=') { token.configure_operator(left ? OP_ASSIGN_LSHIFT : OP_ASSIGN_RSHIFT, 13); string += 3; }
			else if (next == *string) { token.configure_operator(left ? OP_LSHIFT : OP_RSHIFT, 5); string += 2; }
			else two(left ? OP_LE : OP_GE, 6, left ? OP_LT : OP_GT, 6);
			break;
		}

		case '\'': parse_quoted_char(token, string); break;
		case '"': parse_quoted_string(token, string); break;

		default:
			parse_symbol_or_number(token, string);
			// f(1) + 2 becomes f, the call, (, 1, ), + and 2. The call has precedence 0 and binds
			// tightest, so the + sends it out first and the postfix order is f, 1, call, 2, +.
			infix.push_back(token);
			// a function's call is executed where its name ends
			if (token.is_function_symbol())
				infix.push_back(parse_token(int(string - base)).configure_operator(OP_EXECUTEFUNC, 0));
			// The word's tokens are already in the list, so the shared push below must be skipped.
			continue;
		}
		infix.push_back(token);
	}
}

namespace {

// The characters between the quote at string and its partner, a doubled
// quote standing for one, each handed to take; string ends past the closing quote.
template <typename Take>
void scan_quoted(const parsed_expression::parse_token &token, const char *&string, Take &&take)
{
	const char quote = *string;
	for (++string; ; ++string)
	{
		if (!*string)
			throw expression_error(expression_error::XERR_UNBALANCED_QUOTES, token.offset());
		// A doubled quote stays in the text as one, so 'it''s' is read as it's. A lone quote ends
		// the scan.
		if (*string == quote)
		{
			if (string[1] != quote)
				break;
			++string;
		}
		take(*string);
	}
	++string;
}

} // anonymous namespace

void parsed_expression::parse_quoted_char(parse_token &token, const char *&string)
{
	// eight characters fill the 64 bits; a ninth would push the first out
	u64 value = 0;
	int count = 0;
	// Earlier characters end up in higher bytes: 'AB' gives 0x41 << 8 | 0x42, or 0x4142. Empty
	// quotes give 0.
	scan_quoted(token, string, [&value, &count] (char c) { value = (value << 8) | u8(c); ++count; });
	if (count > 8)
		throw expression_error(expression_error::XERR_NUMBER_TOO_LARGE, token.offset());
	token.configure_number(value);
}

void parsed_expression::parse_quoted_string(parse_token &token, const char *&string)
{
	std::string text;
	scan_quoted(token, string, [&text] (char c) { text.push_back(c); });
	// The token points into the stored text, so m_stringlist has to keep its elements in place as
	// it grows and live as long as the tokens.
	m_stringlist.push_back(std::move(text));
	token.configure_string(m_stringlist.back().c_str());
}

// Reads one word and tries its meanings in turn: memory accessor, operator word, number with a
// prefix, symbol, and last a number in the default base. The order settles clashes: in base 16 a
// symbol named a hides the number a, which can still be written $a.
void parsed_expression::parse_symbol_or_number(parse_token &token, const char *&string)
{
	m_buffer.clear();
	// The test for the end comes first because strchr also finds the terminating zero.
	while (*string && std::strchr(SYMBOL_CHARACTERS, lower(*string)))
		m_buffer.push_back(lower(*string++));

	// a memory accessor, or else nothing: the '@' or '!' stays for the next token
	if (*string == '@' || *string == '!')
	{
		try
		{
			// Side effects are disabled for @ and left on for !. parse_memory_operator throws
			// before it changes the token, the buffer or the string list, and this is what allows
			// the same word to be tried as something else below.
			parse_memory_operator(token, *string == '@');
			++string;
			return;
		}
		catch (const expression_error &)
		{
		}
	}

	if (m_buffer.empty())
		throw expression_error(expression_error::XERR_INVALID_TOKEN, token.offset());

	for (const keyword &word : s_keywords)
	{
		if (m_buffer == word.name)
		{
			token.configure_operator(word.op, word.precedence);
			return;
		}
	}

	const char *const text = m_buffer.c_str();
	if (text[0] == '$')
		return parse_number(token, text + 1, 16, expression_error::XERR_INVALID_NUMBER);
	if (text[0] == '#')
		return parse_number(token, text + 1, 10, expression_error::XERR_INVALID_NUMBER);
	if (text[0] == '0' && text[1] == 'x')
		return parse_number(token, text + 2, 16, expression_error::XERR_INVALID_NUMBER);
	if (text[0] == '0' && text[1] == 'o')
		return parse_number(token, text + 2, 8, expression_error::XERR_INVALID_NUMBER);
	if (text[0] == '0' && text[1] == 'b')
	{
		// In base 16 these two characters may also be the first digits of a hex number. 0b5 fails
		// as binary, since 5 is no binary digit, and is read again whole as hex B5, or 181. 0b1
		// succeeds as binary and gives 1.
		try
		{
			return parse_number(token, text + 2, 2, expression_error::XERR_INVALID_NUMBER);
		}
		catch (const expression_error &)
		{
			if (m_default_base != 16)
				throw;
		}
		return parse_number(token, text, 16, expression_error::XERR_INVALID_NUMBER);
	}

	if (symbol_entry *const symbol = m_symtable ? m_symtable->find_deep(text) : nullptr)
	{
		token.configure_symbol(*symbol);
		return;
	}
	// This is the last meaning left, so a bad digit is reported as an unknown symbol.
	parse_number(token, text, m_default_base, expression_error::XERR_UNKNOWN_SYMBOL);
}

// Converts the digits after any prefix. errcode is what a character outside the base throws,
// letting the caller say whether the word was meant as a number.
void parsed_expression::parse_number(parse_token &token, const char *string, int base, expression_error::error_code errcode)
{
	// a prefix with no digits after it names no number
	if (!*string)
		throw expression_error(expression_error::XERR_INVALID_NUMBER, token.offset());
	u64 value = 0;
	bool too_large = false;
	for ( ; *string; ++string)
	{
		int const digit = util::hex_digit_value(*string);
		if ((digit < 0) || (digit >= base))
			throw expression_error(errcode, token.offset());
		// Tests before multiplying, because u64 wraps silently. In base 10 with value
		// 1844674407370955161 and digit 6, the limit is 1844674407370955160 and the number is too
		// large; with digit 5 the limit is one higher and the number fits.
		too_large = too_large || (value > (~u64(0) - u64(digit)) / u64(base));
		value = value * u64(base) + u64(digit);
	}
	// a number read as another would be worse than none; reported once the
	// whole word is known to be a number
	if (too_large)
		throw expression_error(expression_error::XERR_NUMBER_TOO_LARGE, token.offset());
	token.configure_number(value);
}

// Reads the buffered word as an accessor. cpu.ppw means the memory named cpu, physical program
// space, two bytes; pb means logical program space, one byte, and b alone means the same. Any
// failure throws, and the caller then tries the word's other meanings.
void parsed_expression::parse_memory_operator(parse_token &token, bool disable_se)
{
	// [name.][l|p]{p|d|i|3|o|r|m}{b|w|d|q} held in the buffer
	const char *const text = m_buffer.c_str();
	// Splits at the last dot, so the name may contain dots itself.
	const char *const dot = std::strrchr(text, '.');
	const char *const rest = dot ? dot + 1 : text;
	std::string name;
	if (dot)
		name.assign(text, dot);
	const int spaceoffset = token.offset() + int(rest - text);

	const std::size_t length = std::strlen(rest);
	if (length < 1 || length > 3)
		throw expression_error(expression_error::XERR_INVALID_TOKEN, token.offset());
	bool physical = false;
	bool prefixed = false;
	char spacechar = 'p';
	if (length == 3)
	{
		if (rest[0] != 'l' && rest[0] != 'p')
			throw expression_error(expression_error::XERR_MEMORY_SPACE, spaceoffset);
		// The l or p prefix goes with the four spaces that have a logical and a physical form; o,
		// r and m are written without it.
		if (!std::strchr("pdi3", rest[1]))
			throw expression_error(expression_error::XERR_MEMORY_SPACE, spaceoffset);
		physical = (rest[0] == 'p');
		prefixed = true;
		spacechar = rest[1];
	}
	else if (length == 2)
	{
		spacechar = rest[0];
	}

	expression_space space;
	switch (spacechar)
	{
	case 'p': space = physical ? XSPACE_PROGRAM_PHYSICAL : XSPACE_PROGRAM_LOGICAL; break;
	case 'd': space = physical ? XSPACE_DATA_PHYSICAL : XSPACE_DATA_LOGICAL; break;
	case 'i': space = physical ? XSPACE_IO_PHYSICAL : XSPACE_IO_LOGICAL; break;
	case '3': space = physical ? XSPACE_SPACE3_PHYSICAL : XSPACE_SPACE3_LOGICAL; break;
	case 'o': space = XSPACE_OPCODE; break;
	case 'r': space = XSPACE_PROGRAM_DIRECT; break;
	case 'm': space = XSPACE_REGION; break;
	default: throw expression_error(expression_error::XERR_MEMORY_SPACE, spaceoffset);
	}
	if (prefixed && space > XSPACE_SPACE3_PHYSICAL)
		throw expression_error(expression_error::XERR_MEMORY_SPACE, spaceoffset);

	int size;
	switch (rest[length - 1])
	{
	case 'b': size = 0; break;
	case 'w': size = 1; break;
	case 'd': size = 2; break;
	case 'q': size = 3; break;
	default: throw expression_error(expression_error::XERR_MEMORY_SIZE, spaceoffset + int(length) - 1);
	}

	const char *const validname = dot ? name.c_str() : nullptr;
	// Checks the space during parsing, before anything is evaluated. The name passed is null when
	// no dot was written, and without a symbol table there is no space to find.
	expression_error::error_code const valid = m_symtable ? m_symtable->memory_valid(validname, space) : expression_error::XERR_NO_SUCH_SPACE;
	if (valid != expression_error::XERR_NONE)
		throw expression_error(valid, spaceoffset);

	const char *stored = nullptr;
	if (dot)
	{
		// The name moves into the list after the last check: validname points into it until then,
		// and a throw must leave the list as it was.
		m_stringlist.push_back(std::move(name));
		stored = m_stringlist.back().c_str();
	}
	token.configure_operator(OP_MEMORYAT, 2).set_memory(size, space, disable_se, stored);
}

namespace {

// whether the token, the one before an operator, ends an operand (a string
// counts where asked)
bool ends_operand(const parsed_expression::parse_token *token, bool strings)
{
	if (!token)
		return false;
	// A postfix ++ or -- ends an operand too. It can be recognized because tokens are normalized
	// in place from left to right, so the token before already has its final operator.
	return token->is_number() || token->is_symbol() || (strings && token->is_string()) || token->is_operator(OP_RPAREN)
			|| token->is_operator(OP_POSTINC) || token->is_operator(OP_POSTDEC);
}

} // anonymous namespace

// Settles operators whose meaning depends on what stands beside them. The previous token is
// already settled, the next one is still as the tokenizer left it, and the stack holds the
// operators waiting at this point.
void parsed_expression::normalize_operator(parse_token &thistoken, const parse_token *prevtoken, const parse_token *nexttoken, const std::vector<parse_token> &stack)
{
	const auto names_lvalue = [] (const parse_token *token) { return token && (token->is_symbol() || token->is_operator(OP_MEMORYAT)); };
	switch (thistoken.optype())
	{
	case OP_LPAREN:
		// Marks the parenthesis that opens an argument list, so that a comma inside it can be told
		// from the comma operator.
		if (prevtoken && prevtoken->is_operator(OP_EXECUTEFUNC))
			thistoken.set_function_separator();
		break;

	case OP_PLUSPLUS:
	case OP_MINUSMINUS:
	{
		const bool up = thistoken.optype() == OP_PLUSPLUS;
		// The prefix form is tried first; the token before is considered only if no symbol or
		// memory accessor follows.
		if (names_lvalue(nexttoken))
			thistoken.configure_operator(up ? OP_PREINC : OP_PREDEC, 2);
		else if (names_lvalue(prevtoken))
			thistoken.configure_operator(up ? OP_POSTINC : OP_POSTDEC, 1);
		else
			throw expression_error(expression_error::XERR_SYNTAX, thistoken.offset());
		break;
	}

	case OP_ADD:
	case OP_SUB:
		// after an operand, or after what ends one (x++ - 1 subtracts)
		if (!ends_operand(prevtoken, false))
			thistoken.configure_operator(thistoken.optype() == OP_ADD ? OP_UPLUS : OP_UMINUS, 2);
		break;

	case OP_LNOT:
	case OP_BNOT:
	case OP_MEMORYAT:
		// an operand right before would leave 1 ~ meaning ~1
		if (ends_operand(prevtoken, true))
			throw expression_error(expression_error::XERR_SYNTAX, thistoken.offset());
		break;

	case OP_COMMA:
		// Looks outwards through the waiting operators for an enclosing call. In f(1, 2) the comma
		// finds the marked parenthesis and becomes a separator; in (1, 2) it finds none and stays
		// an operator that yields 2.
		for (auto it = stack.rbegin(); it != stack.rend(); ++it)
		{
			if (it->is_operator(OP_EXECUTEFUNC) || (it->is_operator(OP_LPAREN) && it->is_function_separator()))
			{
				thistoken.set_function_separator();
				break;
			}
		}
		break;
	}
}

// Reorders the tokens with a stack of waiting operators. In 1 + 2 * 3 the * binds tighter than the
// waiting +, goes on top of it and leaves first, giving 1 2 3 * +. In 8 - 4 - 2 the second - is
// equal, so the first is sent out before it and the result is 2.
void parsed_expression::infix_to_postfix(std::vector<parse_token> &infix)
{
	std::vector<parse_token> output;
	std::vector<parse_token> stack;
	output.reserve(infix.size());
	for (std::size_t index = 0; index < infix.size(); ++index)
	{
		// A reference, so the normalized form stays in the list and is what the following token
		// sees as its predecessor.
		parse_token &token = infix[index];
		if (!token.is_operator())
		{
			output.push_back(token);
			continue;
		}

		const parse_token *const prev = index ? &infix[index - 1] : nullptr;
		const parse_token *const next = (index + 1 < infix.size()) ? &infix[index + 1] : nullptr;
		normalize_operator(token, prev, next, stack);

		if (token.is_operator(OP_LPAREN))
		{
			stack.push_back(token);
		}
		else if (token.is_operator(OP_RPAREN))
		{
			// Sends out what waited inside the parentheses, and the opening one is then dropped.
			// An empty stack means that this one has no partner.
			while (!stack.empty() && !stack.back().is_operator(OP_LPAREN))
			{
				output.push_back(stack.back());
				stack.pop_back();
			}
			if (stack.empty())
				throw expression_error(expression_error::XERR_UNBALANCED_PARENS, token.offset());
			stack.pop_back();
		}
		else
		{
			const int precedence = token.precedence();
			while (!stack.empty() && !stack.back().is_operator(OP_LPAREN))
			{
				const parse_token &top = stack.back();
				// Stops at a waiting operator that binds looser, or equally and from right to
				// left, because it must run after this one.
				if (top.precedence() > precedence || (top.precedence() == precedence && top.right_to_left()))
					break;
				output.push_back(top);
				stack.pop_back();
			}
			stack.push_back(token);
		}
	}

	while (!stack.empty())
	{
		// A parenthesis still waiting at the end has no closing partner.
		if (stack.back().is_operator(OP_LPAREN))
			throw expression_error(expression_error::XERR_UNBALANCED_PARENS, stack.back().offset());
		output.push_back(stack.back());
		stack.pop_back();
	}
	m_tokenlist.assign(std::move(output));
}


//**************************************************************************
//  EVALUATION
//**************************************************************************

inline void parsed_expression::push_token(value_stack &stack, const parse_token &token)
{
	// The token is built in raw memory just past the top, so the limit has to be tested first.
	if (stack.top == stack.limit)
		throw expression_error(expression_error::XERR_STACK_OVERFLOW, token.offset());
	new (stack.top++) parse_token(token);
}

void parsed_expression::pop_token(value_stack &stack, parse_token &token, int offset)
{
	if (stack.empty())
		throw expression_error(expression_error::XERR_STACK_UNDERFLOW, offset);
	token = stack.back();
	stack.pop_back();
}

// Hands back the place as a copy, which stays usable after its stack slot is reused for a result.
void parsed_expression::pop_token_lval(value_stack &stack, parse_token &token, int offset)
{
	pop_token(stack, token, offset);
	if (!token.is_lval())
		throw expression_error(expression_error::XERR_NOT_LVALUE, token.offset());
}

// the value of the top of the stack, read in place
u64 parsed_expression::top_rval(value_stack &stack, int offset, int &valueoffset)
{
	if (stack.empty())
		throw expression_error(expression_error::XERR_STACK_UNDERFLOW, offset);
	const parse_token &top = stack.back();
	valueoffset = top.offset();
	// A symbol or memory place is read here, when an operator takes it, and not when it was
	// pushed. A place that is merely assigned to is therefore not read at all.
	switch (top.type())
	{
	case parse_token::TK_NUMBER:
		return top.value();
	case parse_token::TK_SYMBOL:
		// a function only runs through its call
		if (top.is_function_symbol())
			throw expression_error(expression_error::XERR_NOT_RVALUE, top.offset());
		return top.symbol_value();
	case parse_token::TK_MEMORY:
		return top.get_lval_value(m_symtable);
	default:
		throw expression_error(expression_error::XERR_NOT_RVALUE, top.offset());
	}
}

inline u64 parsed_expression::pop_token_rval(value_stack &stack, int offset, int &valueoffset)
{
	const u64 value = top_rval(stack, offset, valueoffset);
	stack.pop_back();
	return value;
}

// the top of the stack, which must name a place
parsed_expression::parse_token &parsed_expression::top_lval(value_stack &stack, int offset)
{
	if (stack.empty())
		throw expression_error(expression_error::XERR_STACK_UNDERFLOW, offset);
	parse_token &top = stack.back();
	if (!top.is_lval())
		throw expression_error(expression_error::XERR_NOT_LVALUE, top.offset());
	return top;
}

inline void parsed_expression::push_number(value_stack &stack, u64 value, int offset)
{
	push_token(stack, parse_token(offset).configure_number(value));
}

void parsed_expression::execute_function(value_stack &stack, const parse_token &token)
{
	// arguments fill from the back, so the first one written comes first
	constexpr int MAX_ARGUMENTS = 15;
	u64 arguments[MAX_ARGUMENTS];
	int count = 0;
	for (;;)
	{
		if (stack.empty())
			throw expression_error(expression_error::XERR_PARAM_COUNT, token.offset());
		const parse_token &top = stack.back();
		if (top.is_function_symbol())
		{
			function_symbol_entry &function = static_cast<function_symbol_entry &>(*top.symbol());
			// The function leaves the stack before the call, so the result lands in its place.
			stack.pop_back();
			if (count < function.minparams() || count > function.maxparams())
				throw expression_error(expression_error::XERR_PARAM_COUNT, token.offset());
			// For f(1, 2) the 2 was popped into arguments[14] and the 1 into arguments[13], so the
			// call gets arguments + 13 and a count of 2.
			push_number(stack, function.execute(count, arguments + MAX_ARGUMENTS - count), token.offset());
			return;
		}
		int argoffset;
		const u64 argument = pop_token_rval(stack, token.offset(), argoffset);
		// Counted and tested before the store, as a sixteenth argument would land at index -1.
		if (++count > MAX_ARGUMENTS)
			throw expression_error(expression_error::XERR_PARAM_COUNT, token.offset());
		arguments[MAX_ARGUMENTS - count] = argument;
	}
}

// the two-operand arithmetic of an operator or of its compound assignment
u64 parsed_expression::compute(int optype, u64 left, u64 r, int rightoffset)
{
	// Values are unsigned 64-bit throughout. 0 - 1 wraps to the largest value and is compared as
	// such, so -1 < 0 is false.
	switch (optype)
	{
	case OP_MUL: case OP_ASSIGN_MUL: return left * r;
	case OP_DIV: case OP_ASSIGN_DIV:
		// Tested first because integer division by zero is undefined. The error points at the
		// divisor.
		if (!r)
			throw expression_error(expression_error::XERR_DIVIDE_BY_ZERO, rightoffset);
		return left / r;
	case OP_MOD: case OP_ASSIGN_MOD:
		if (!r)
			throw expression_error(expression_error::XERR_DIVIDE_BY_ZERO, rightoffset);
		return left % r;
	case OP_ADD: case OP_ASSIGN_ADD: return left + r;
	case OP_SUB: case OP_ASSIGN_SUB: return left - r;
	// A shift by 64 or more is undefined for a 64-bit value, so the count is masked: 65 shifts by
	// 1.
	case OP_LSHIFT: case OP_ASSIGN_LSHIFT: return left << (r & 63);
	case OP_RSHIFT: case OP_ASSIGN_RSHIFT: return left >> (r & 63);
	case OP_LT: return left < r;
	case OP_LE: return left <= r;
	case OP_GT: return left > r;
	case OP_GE: return left >= r;
	case OP_EQ: return left == r;
	case OP_NE: return left != r;
	case OP_BAND: case OP_ASSIGN_BAND: return left & r;
	case OP_BXOR: case OP_ASSIGN_BXOR: return left ^ r;
	case OP_BOR: case OP_ASSIGN_BOR: return left | r;
	// Both operands were evaluated before this point, so there is no short circuit: 0 && f(1)
	// still calls f.
	case OP_LAND: return left && r;
	case OP_LOR: return left || r;
	default: return r;
	}
}

u64 parsed_expression::execute_tokens()
{
	// a short list evaluates on the host stack, which is always at hand
	constexpr std::size_t LOCAL_TOKENS = 32;
	// The stack cannot grow deeper than the number of tokens, since an operand adds one place and
	// no operator leaves more places than it found. A list of up to 32 therefore fits the local
	// array.
	if (m_tokenlist.size() <= LOCAL_TOKENS)
	{
		alignas(parse_token) unsigned char local[LOCAL_TOKENS * sizeof(parse_token)];
		parse_token *const base = reinterpret_cast<parse_token *>(local);
		value_stack stack{ base, base, base + LOCAL_TOKENS };
		return execute_tokens(stack);
	}
	// Longer lists use a member stack, which grows when needed and is kept for later evaluations.
	if (m_token_stack.size() < m_tokenlist.size())
		m_token_stack.resize(m_tokenlist.size());
	value_stack stack{ m_token_stack.data(), m_token_stack.data(), m_token_stack.data() + m_token_stack.size() };
	return execute_tokens(stack);
}

// Walks the postfix list, pushing operands and letting operators replace theirs with a result. For
// 8 2 - the right side, 2, is on top and comes off first, then 8 is taken as the left.
u64 parsed_expression::execute_tokens(value_stack &stack)
{
	for (const parse_token &token : m_tokenlist)
	{
		if (!token.is_operator())
		{
			push_token(stack, token);
			continue;
		}

		const int optype = token.optype();
		const int offset = token.offset();
		int leftoffset, rightoffset;
		switch (optype)
		{
		case OP_PREINC:
		case OP_PREDEC:
		case OP_POSTINC:
		case OP_POSTDEC:
		{
			// A copy is needed because push_number reuses the slot the place came from. With x at
			// 5, ++x yields 6 and x++ yields 5, and both leave x at 6.
			parse_token left;
			pop_token_lval(stack, left, offset);
			const u64 old = left.get_lval_value(m_symtable);
			const u64 updated = (optype == OP_PREINC || optype == OP_POSTINC) ? old + 1 : old - 1;
			push_number(stack, (optype == OP_PREINC || optype == OP_PREDEC) ? updated : old, left.offset());
			left.set_lval_value(m_symtable, updated);
			break;
		}

		case OP_LNOT: { const u64 r = pop_token_rval(stack, offset, rightoffset); push_number(stack, !r, rightoffset); break; }
		case OP_BNOT: { const u64 r = pop_token_rval(stack, offset, rightoffset); push_number(stack, ~r, rightoffset); break; }
		case OP_UPLUS: { const u64 r = pop_token_rval(stack, offset, rightoffset); push_number(stack, r, rightoffset); break; }
		case OP_UMINUS: { const u64 r = pop_token_rval(stack, offset, rightoffset); push_number(stack, u64(0) - r, rightoffset); break; }

		case OP_MUL: case OP_DIV: case OP_MOD: case OP_ADD: case OP_SUB: case OP_LSHIFT: case OP_RSHIFT:
		case OP_LT: case OP_LE: case OP_GT: case OP_GE: case OP_EQ: case OP_NE:
		case OP_BAND: case OP_BXOR: case OP_BOR: case OP_LAND: case OP_LOR:
		{
			// the left operand's place on the stack takes the result
			const u64 r = pop_token_rval(stack, offset, rightoffset);
			const u64 l = top_rval(stack, offset, leftoffset);
			// The result carries the smaller of the two offsets, so a later error about it points
			// at the leftmost operand.
			stack.back() = parse_token(std::min(leftoffset, rightoffset)).configure_number(compute(optype, l, r, rightoffset));
			break;
		}

		case OP_ASSIGN:
		{
			const u64 r = pop_token_rval(stack, offset, rightoffset);
			parse_token &left = top_lval(stack, offset);
			// The write must come before the slot is overwritten, because left refers to the stack
			// itself. The slot then holds r as a plain number, so a = b = 3 hands 3 on to a
			// without reading b back.
			left.set_lval_value(m_symtable, r);
			left = parse_token(rightoffset).configure_number(r);
			break;
		}

		case OP_ASSIGN_MUL: case OP_ASSIGN_DIV: case OP_ASSIGN_MOD: case OP_ASSIGN_ADD: case OP_ASSIGN_SUB:
		case OP_ASSIGN_LSHIFT: case OP_ASSIGN_RSHIFT: case OP_ASSIGN_BAND: case OP_ASSIGN_BXOR: case OP_ASSIGN_BOR:
		{
			const u64 r = pop_token_rval(stack, offset, rightoffset);
			parse_token left;
			pop_token_lval(stack, left, offset);
			// The place is read once, and the computed value is pushed as it stands rather than
			// read again after the write.
			const u64 result = compute(optype, left.get_lval_value(m_symtable), r, rightoffset);
			push_number(stack, result, std::min(left.offset(), rightoffset));
			left.set_lval_value(m_symtable, result);
			break;
		}

		case OP_COMMA:
		{
			// A separator does nothing: the arguments stay on the stack for execute_function to
			// collect.
			if (token.is_function_separator())
				break;
			const u64 r = pop_token_rval(stack, offset, rightoffset);
			// The left value is dropped but still read, so a memory place there is accessed and a
			// string there is an error.
			pop_token_rval(stack, offset, leftoffset);
			push_number(stack, r, rightoffset);
			break;
		}

		case OP_MEMORYAT:
		{
			const u64 r = pop_token_rval(stack, offset, rightoffset);
			// Leaves a place rather than its contents, so the result can be assigned to as well as
			// read. The address is cut to its low 32 bits.
			push_token(stack, parse_token(offset).configure_memory(u32(r), token));
			break;
		}

		case OP_EXECUTEFUNC:
			execute_function(stack, token);
			break;

		default:
			throw expression_error(expression_error::XERR_SYNTAX, offset);
		}
	}

	// nothing at all to evaluate is said as such, not as a missing operand
	if (stack.empty() && m_tokenlist.empty())
		throw expression_error(expression_error::XERR_EMPTY_EXPRESSION, 0);
	int resultoffset;
	// The result may still be a symbol or a memory place, and this is where it is read.
	const u64 result = pop_token_rval(stack, 0, resultoffset);
	// Anything left below the result means operands with no operator to join them, as in 1 2.
	if (!stack.empty())
		throw expression_error(expression_error::XERR_SYNTAX, 0);
	return result;
}
