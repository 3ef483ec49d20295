// Debugger expressions: chained symbol tables, the tokenizer and postfix
// conversion of the expression language, and its evaluator over u64.
#ifndef VEXO_EMU_DEBUG_EXPRESS_H
#define VEXO_EMU_DEBUG_EXPRESS_H

#include "coretypes.h"

#include <array>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>


// the memory space an expression's memory accessor names
enum expression_space
{
	XSPACE_PROGRAM_LOGICAL = 1,
	XSPACE_DATA_LOGICAL,
	XSPACE_IO_LOGICAL,
	XSPACE_SPACE3_LOGICAL,
	XSPACE_PROGRAM_PHYSICAL,
	XSPACE_DATA_PHYSICAL,
	XSPACE_IO_PHYSICAL,
	XSPACE_SPACE3_PHYSICAL,
	XSPACE_OPCODE,
	XSPACE_PROGRAM_DIRECT,
	XSPACE_REGION
};


// A fault of parsing or evaluation and the character it was found at.
// Thrown by value; deliberately not a std::exception.
class expression_error
{
public:
	enum error_code
	{
		XERR_NONE,
		XERR_NOT_LVALUE,
		XERR_NOT_RVALUE,
		XERR_SYNTAX,
		XERR_UNKNOWN_SYMBOL,
		XERR_INVALID_NUMBER,
		XERR_INVALID_TOKEN,
		XERR_STACK_OVERFLOW,
		XERR_STACK_UNDERFLOW,
		XERR_UNBALANCED_PARENS,
		XERR_DIVIDE_BY_ZERO,
		XERR_OUT_OF_MEMORY,
		XERR_PARAM_COUNT,
		XERR_UNBALANCED_QUOTES,
		XERR_TOO_MANY_STRINGS,
		XERR_MEMORY_SIZE,
		XERR_MEMORY_SPACE,
		XERR_NO_SUCH_SPACE,
		XERR_MEMORY_NAME,
		XERR_MISSING_MEMORY_NAME,
		XERR_NUMBER_TOO_LARGE,
		XERR_EMPTY_EXPRESSION
	};

	expression_error(error_code code, int offset = 0) : m_code(code), m_offset(offset) { }

	operator error_code() const { return m_code; }
	error_code code() const { return m_code; }
	int offset() const { return m_offset; }
	const char *code_string() const { return code_string(m_code); }
	static const char *code_string(int code);

private:
	error_code m_code;
	int m_offset;
};


class symbol_table;

class symbol_entry
{
public:
	enum symbol_type
	{
		SYM_INTEGER,
		SYM_FUNCTION
	};

	virtual ~symbol_entry() = default;
	symbol_entry(const symbol_entry &) = delete;
	symbol_entry &operator=(const symbol_entry &) = delete;

	symbol_table &table() const { return m_table; }
	const char *name() const { return m_name.c_str(); }
	symbol_type type() const { return m_type; }
	const std::string &format() const { return m_format; }
	bool is_function() const { return m_type == SYM_FUNCTION; }

	virtual bool is_lval() const = 0;
	virtual u64 value() const = 0;
	virtual void set_value(u64 newvalue) = 0;

	// the evaluator's forms: plain storage is read in place, and written in
	// place when writable; anything else goes through the entry's accessors
	u64 read_value() const { return m_storage ? *m_storage : value(); }
	void write_value(u64 newvalue) { if (m_writable) *m_storage = newvalue; else set_value(newvalue); }
	bool lval() const { return m_writable || is_lval(); }
	u64 *storage() const { return m_storage; }
	bool writable_in_place() const { return m_writable; }

protected:
	symbol_entry(symbol_table &table, symbol_type type, const char *name, const std::string &format);

	// set by entries over plain storage
	u64 *m_storage = nullptr;
	bool m_writable = false;

private:
	symbol_table &m_table;
	symbol_type m_type;
	std::string m_name;
	std::string m_format;
};


class symbol_table
{
	// looks names up without making a string of them
	struct name_hash
	{
		using is_transparent = void;
		std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
	};

public:
	using entry_map = std::unordered_map<std::string, std::unique_ptr<symbol_entry>, name_hash, std::equal_to<>>;

	enum read_write
	{
		RW_READ_ONLY,
		RW_READ_WRITE
	};

	using getter_func = std::function<u64 ()>;
	using setter_func = std::function<void (u64 value)>;
	using execute_func = std::function<u64 (int numparams, const u64 *paramlist)>;
	using memory_valid_func = std::function<expression_error::error_code (const char *name, expression_space space)>;
	using memory_read_func = std::function<u64 (const char *name, expression_space space, u32 address, int size, bool disable_se)>;
	using memory_write_func = std::function<void (const char *name, expression_space space, u32 address, int size, u64 data, bool disable_se)>;

	explicit symbol_table(symbol_table *parent = nullptr) : m_parent(parent) { }
	symbol_table(const symbol_table &) = delete;
	symbol_table &operator=(const symbol_table &) = delete;

	symbol_table *parent() const { return m_parent; }
	const entry_map &entries() const { return m_symlist; }

	void configure_memory(memory_valid_func &&valid, memory_read_func &&read, memory_write_func &&write);

	symbol_entry &add(const char *name, read_write rw, u64 *ptr = nullptr);
	symbol_entry &add(const char *name, u64 constvalue);
	symbol_entry &add(const char *name, getter_func getter, setter_func setter = setter_func(), const std::string &format = std::string());
	symbol_entry &add(const char *name, int minparams, int maxparams, execute_func execute);

	symbol_entry *find(const char *name) const;
	symbol_entry *find_deep(const char *name);

	u64 value(const char *name);
	void set_value(const char *name, u64 value);

	expression_error::error_code memory_valid(const char *name, expression_space space);
	u64 memory_value(const char *name, expression_space space, u32 offset, int size, bool disable_se);
	void set_memory_value(const char *name, expression_space space, u32 offset, int size, u64 value, bool disable_se);

private:
	// the first table up the chain that validates memory accessors, or null
	symbol_table *memory_table();
	symbol_entry &store(std::unique_ptr<symbol_entry> &&entry);

	symbol_table *m_parent;
	entry_map m_symlist;
	memory_valid_func m_memvalid;
	memory_read_func m_memread;
	memory_write_func m_memwrite;
};


class integer_symbol_entry : public symbol_entry
{
public:
	integer_symbol_entry(symbol_table &table, const char *name, symbol_table::read_write rw, u64 *ptr = nullptr);
	integer_symbol_entry(symbol_table &table, const char *name, u64 constval);
	integer_symbol_entry(symbol_table &table, const char *name, symbol_table::getter_func getter, symbol_table::setter_func setter, const std::string &format);

	virtual bool is_lval() const override { return bool(m_setter); }
	virtual u64 value() const override { return m_getter(); }
	virtual void set_value(u64 newvalue) override;

private:
	symbol_table::getter_func m_getter;
	symbol_table::setter_func m_setter;
	u64 m_value = 0;
};


class function_symbol_entry : public symbol_entry
{
public:
	function_symbol_entry(symbol_table &table, const char *name, int minparams, int maxparams, symbol_table::execute_func execute);

	u16 minparams() const { return m_minparams; }
	u16 maxparams() const { return m_maxparams; }

	virtual bool is_lval() const override { return false; }
	virtual u64 value() const override;
	virtual void set_value(u64 newvalue) override;
	virtual u64 execute(int numparams, const u64 *paramlist);

private:
	u16 m_minparams;
	u16 m_maxparams;
	symbol_table::execute_func m_execute;
};


class parsed_expression
{
public:
	// one token, as tokenized and, in postfix order, as kept for evaluation
	class parse_token
	{
	public:
		enum token_type
		{
			TK_INVALID,
			TK_NUMBER,
			TK_STRING,
			TK_MEMORY,
			TK_SYMBOL,
			TK_OPERATOR
		};

		// packed bits of the info word; a symbol token keeps what the
		// evaluator asks of its entry, so evaluation need not read the entry
		static constexpr u32 TIN_OPTYPE_MASK = 0x000000ff;
		static constexpr int TIN_TYPE_SHIFT = 8;
		static constexpr u32 TIN_TYPE_MASK = 0x7 << TIN_TYPE_SHIFT;
		static constexpr u32 TIN_SYMBOL_FUNCTION = 0x00000800;
		static constexpr u32 TIN_SYMBOL_LVAL = 0x00001000;
		static constexpr u32 TIN_SYMBOL_IN_PLACE = 0x00002000;
		static constexpr u32 TIN_SYMBOL_MASK = TIN_SYMBOL_FUNCTION | TIN_SYMBOL_LVAL | TIN_SYMBOL_IN_PLACE;
		static constexpr u32 TIN_RIGHT_TO_LEFT = 0x00010000;
		static constexpr u32 TIN_FUNCTION = 0x00020000;
		static constexpr int TIN_MEMORY_SIZE_SHIFT = 18;
		static constexpr u32 TIN_MEMORY_SIZE_MASK = 3 << TIN_MEMORY_SIZE_SHIFT;
		static constexpr int TIN_MEMORY_SPACE_SHIFT = 20;
		static constexpr u32 TIN_MEMORY_SPACE_MASK = 0xf << TIN_MEMORY_SPACE_SHIFT;
		static constexpr int TIN_PRECEDENCE_SHIFT = 24;
		static constexpr u32 TIN_PRECEDENCE_MASK = 0x1f << TIN_PRECEDENCE_SHIFT;
		static constexpr u32 TIN_MEMORY_DISABLE_SE = 0x20000000;

		explicit parse_token(int offset = 0) : m_offset(offset) { }

		token_type type() const { return token_type((m_info & TIN_TYPE_MASK) >> TIN_TYPE_SHIFT); }
		int offset() const { return m_offset; }
		u64 value() const { return is_symbol() ? 0 : m_value; }
		u32 info() const { return m_info; }
		const char *string() const { return is_symbol() ? nullptr : m_string; }
		symbol_entry *symbol() const { return is_symbol() ? m_symbol : nullptr; }

		bool is_number() const { return type() == TK_NUMBER; }
		bool is_string() const { return type() == TK_STRING; }
		bool is_memory() const { return type() == TK_MEMORY; }
		bool is_symbol() const { return type() == TK_SYMBOL; }
		bool is_operator() const { return type() == TK_OPERATOR; }
		bool is_operator(int op) const { return is_operator() && optype() == op; }
		bool is_function_symbol() const { return is_symbol() && (m_info & TIN_SYMBOL_FUNCTION); }
		bool is_lval() const { return (is_symbol() && (m_info & TIN_SYMBOL_LVAL)) || is_memory(); }

		int optype() const { return m_info & TIN_OPTYPE_MASK; }
		int precedence() const { return (m_info & TIN_PRECEDENCE_MASK) >> TIN_PRECEDENCE_SHIFT; }
		bool right_to_left() const { return m_info & TIN_RIGHT_TO_LEFT; }
		bool is_function_separator() const { return m_info & TIN_FUNCTION; }
		int memory_size() const { return (m_info & TIN_MEMORY_SIZE_MASK) >> TIN_MEMORY_SIZE_SHIFT; }
		expression_space memory_space() const { return expression_space((m_info & TIN_MEMORY_SPACE_MASK) >> TIN_MEMORY_SPACE_SHIFT); }
		bool memory_disable_se() const { return m_info & TIN_MEMORY_DISABLE_SE; }

		parse_token &set_offset(int offset) { m_offset = offset; return *this; }
		parse_token &configure_number(u64 value) { set_type(TK_NUMBER); m_value = value; return *this; }
		parse_token &configure_string(const char *string) { set_type(TK_STRING); m_string = string; return *this; }
		parse_token &configure_memory(u32 address, const parse_token &memoryat);
		parse_token &configure_symbol(symbol_entry &symbol);
		parse_token &configure_operator(int optype, int precedence);
		parse_token &set_function_separator() { m_info |= TIN_FUNCTION; return *this; }
		parse_token &set_right_to_left() { m_info |= TIN_RIGHT_TO_LEFT; return *this; }
		parse_token &set_memory(int size, expression_space space, bool disable_se, const char *name);

		// read and store through a symbol or a memory token (others read as 0)
		u64 get_lval_value(symbol_table *symtable) const;
		void set_lval_value(symbol_table *symtable, u64 value) const;
		// a symbol token's value, its plain storage read in place
		u64 symbol_value() const { return m_storage ? *m_storage : m_symbol->value(); }

	private:
		void set_type(token_type type) { m_info = (m_info & ~TIN_TYPE_MASK) | (u32(type) << TIN_TYPE_SHIFT); }

		// three words on a 64-bit host: the evaluator walks lists of these
		union
		{
			u64 m_value = 0;       // a number, or a memory token's address
			u64 *m_storage;        // a symbol's plain storage, or null
		};
		union
		{
			const char *m_string = nullptr; // a string, or a memory token's device or region name
			symbol_entry *m_symbol;
		};
		u32 m_info = 0;
		int m_offset;
	};

	// the evaluation stack, over storage as long as the token list: no
	// evaluation pushes more values than the list has tokens
	struct value_stack
	{
		parse_token *base;
		parse_token *top;
		parse_token *limit;

		bool empty() const { return top == base; }
		parse_token &back() const { return top[-1]; }
		void pop_back() { --top; }
	};

	// the postfix list: a short one is held inside the expression, so that
	// evaluation finds its tokens next to the expression itself
	class token_list
	{
	public:
		static constexpr std::size_t INLINE_TOKENS = 8;

		token_list() { m_begin = m_end = m_inline.data(); }
		token_list(token_list &&that) noexcept;
		token_list(const token_list &) = delete;
		token_list &operator=(const token_list &) = delete;

		const parse_token *begin() const { return m_begin; }
		const parse_token *end() const { return m_end; }
		std::size_t size() const { return std::size_t(m_end - m_begin); }
		bool empty() const { return m_begin == m_end; }
		const parse_token &operator[](std::size_t index) const { return m_begin[index]; }

		void assign(std::vector<parse_token> &&tokens);
		void clear();

	private:
		const parse_token *m_begin = nullptr;
		const parse_token *m_end = nullptr;
		std::array<parse_token, INLINE_TOKENS> m_inline;
		std::vector<parse_token> m_spilled;
	};

	parsed_expression(symbol_table &symtable, const char *expression = nullptr, int default_base = 16);
	// over no table: no symbols, and no memory space exists
	explicit parsed_expression(symbol_table *symtable = nullptr, const char *expression = nullptr, int default_base = 16);
	// a moved expression keeps its tokens: their strings live in list nodes
	// that move with it
	parsed_expression(parsed_expression &&that) = default;
	parsed_expression(const parsed_expression &) = delete;
	parsed_expression &operator=(const parsed_expression &) = delete;

	const char *original_string() const { return m_original_string.c_str(); }
	bool is_empty() const { return m_tokenlist.empty(); }
	symbol_table *symbols() const { return m_symtable; }
	int default_base() const { return m_default_base; }
	const token_list &tokens() const { return m_tokenlist; }

	// replaces the table without re-parsing: symbol tokens keep their entries
	void set_symbols(symbol_table *symtable) { m_symtable = symtable; }
	void set_default_base(int base) { m_default_base = base; }

	void parse(const char *expression);
	u64 execute_tokens();
	// throws, as evaluation would, when the parsed list cannot evaluate
	void check_operands() const;

private:
	void parse_string_into_tokens(std::vector<parse_token> &infix);
	void parse_symbol_or_number(parse_token &token, const char *&string);
	static void parse_number(parse_token &token, const char *string, int base, expression_error::error_code errcode);
	void parse_quoted_char(parse_token &token, const char *&string);
	void parse_quoted_string(parse_token &token, const char *&string);
	void parse_memory_operator(parse_token &token, bool disable_se);
	void normalize_operator(parse_token &thistoken, const parse_token *prevtoken, const parse_token *nexttoken, const std::vector<parse_token> &stack);
	void infix_to_postfix(std::vector<parse_token> &infix);

	u64 execute_tokens(value_stack &stack);
	static void push_token(value_stack &stack, const parse_token &token);
	static void push_number(value_stack &stack, u64 value, int offset);
	static void pop_token(value_stack &stack, parse_token &token, int offset);
	static void pop_token_lval(value_stack &stack, parse_token &token, int offset);
	u64 top_rval(value_stack &stack, int offset, int &valueoffset);
	u64 pop_token_rval(value_stack &stack, int offset, int &valueoffset);
	static parse_token &top_lval(value_stack &stack, int offset);
	void execute_function(value_stack &stack, const parse_token &token);
	static u64 compute(int optype, u64 left, u64 right, int rightoffset);

	// what evaluation reads first
	symbol_table *m_symtable;
	token_list m_tokenlist;
	int m_default_base;
	std::string m_original_string;
	std::list<std::string> m_stringlist;
	// the stack of a list too long for the host stack, kept between evaluations
	std::vector<parse_token> m_token_stack;
	// scratch of the tokenizer, reused across parses
	std::string m_buffer;
};

#endif // VEXO_EMU_DEBUG_EXPRESS_H
