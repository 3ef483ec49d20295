// The 680x0 disassembler.
#include "cpu/m68000/m68kdasm.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace {

// the opcode word's register fields
inline u32 reg_x(u16 ir) { return (ir >> 9) & 7; }
inline u32 reg_y(u16 ir) { return ir & 7; }

// Lines are built by the C library's formatter into a buffer on the stack:
// a debugger view formats thousands of them, and a stream per operand cost
// more than the decoding. Integers are at most 32 bits wide.
template <typename T>
auto format_argument(const T &value)
{
	// A variadic call cannot take a std::string, so its character pointer is passed. The pointer
	// refers into the caller's argument, which lives until the formatting call has finished.
	// Narrow integers and chars become int or unsigned to suit %d, %x and %c. Literals reach the
	// last branch, where the auto return type turns the array into a pointer.
	if constexpr (std::is_same_v<T, std::string>)
		return value.c_str();
	else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
		return int(value);
	else if constexpr (std::is_integral_v<T>)
		return unsigned(value);
	else
		return value;
}

// Many callers pass the format as a run-time pointer, so the compiler cannot compare it with the
// arguments. The conversions must match the arguments in number, order and kind: %s for strings,
// %c, %d or %x for integers. A mismatch is undefined behaviour and gives no error message.
template <typename... Params>
std::string text_format(const char *text, const Params &...args)
{
	char buffer[128];
	// snprintf returns the length the whole text needs, without the terminator, even when the
	// buffer cut it short. That one number therefore decides between the stack buffer and the
	// second pass below.
	int const length = std::snprintf(buffer, sizeof(buffer), text, format_argument(args)...);
	if (length < 0)
		return std::string();
	// The comparison is strict because the terminator needs a byte too: 127 characters fit in the
	// 128-byte buffer, while at 128 the last one has been dropped and the text must be formatted
	// again.
	if (std::size_t(length) < sizeof(buffer))
		return std::string(buffer, std::size_t(length));
	// The string is sized to the length the first pass reported, so the second pass has room for
	// the whole text.
	std::string line(std::size_t(length), '\0');
	// The bound is size() + 1 so that the terminator lands on the string's own closing null, which
	// may be overwritten with a zero. With size() alone the last character would be lost.
	std::snprintf(line.data(), line.size() + 1, text, format_argument(args)...);
	return line;
}

} // anonymous namespace


//**************************************************************************
//  NAME TABLES
//**************************************************************************

const char *const m68k_disassembler::m_cc[16] =
{
	"t", "f", "hi", "ls", "cc", "cs", "ne", "eq", "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le"
};

// Coprocessor and FPU conditions, looked up with a six-bit field. Callers mask the index with
// 0x3f, so the table needs all 64 entries: the upper half holds question marks, which keep an
// undefined condition inside the array and still give a printable line.
const char *const m68k_disassembler::m_cpcc[64] =
{
	"f", "eq", "ogt", "oge", "olt", "ole", "ogl", "or", "un", "ueq", "ugt", "uge", "ult", "ule", "ne", "t",
	"sf", "seq", "gt", "ge", "lt", "le", "gl", "gle", "ngle", "ngl", "nle", "nlt", "nge", "ngt", "sne", "st",
	"?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
	"?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?"
};

// Width field of the bit field instructions. A width of zero bits is meaningless, so the encoding
// 0 stands for 32 and the other values stand for themselves. The offset field has no such rule and
// is printed without this table.
const u32 m68k_disassembler::m_5bit_data_table[32] =
{
	32, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
	16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31
};

// Three-bit quick data and shift counts, where 0 stands for 8. The word 0x5040 has zero in bits
// 11-9 and so prints as addq.w #8, D0.
const u32 m68k_disassembler::m_3bit_qdata_table[8] = { 8, 1, 2, 3, 4, 5, 6, 7 };

// PMMU conditions in set and clear pairs, so the lowest index bit inverts the test: 6 is "as" and
// 7 is "ac". Callers mask the index with 0xf, which keeps it within the sixteen entries.
const char *const m68k_disassembler::m_mmucond[16] =
{
	"bs", "bc", "ls", "lc", "ss", "sc", "as", "ac", "ws", "wc", "is", "ic", "gs", "gc", "cs", "cc"
};

// PMOVE register names, indexed by bits 12-10 of the extension word. The extension word 0x4c00
// gives index 3, "crp".
const char *const m68k_disassembler::m_mmuregs[8] = { "tc", "drp", "srp", "crp", "cal", "val", "sccr", "acr" };


//**************************************************************************
//  FRAME
//**************************************************************************

m68k_disassembler::m68k_disassembler(u32 type) : m_cpu_type(type)
{
	// The table must be filled before the first disassemble call, which indexes it without a
	// check. The CPU type plays no part here; handlers compare it with their own masks through
	// limit_cpu_types when they run.
	build_opcode_table();
}

// Decodes one instruction. The opcode word picks a handler from the table, the handler consumes
// extension words through the read functions and returns the text, and the distance m_cpu_pc has
// moved becomes the length. Program counter, buffer, opcode word and flags are members shared with
// the handlers, so one object can decode only one instruction at a time. The second buffer is not
// used.
offs_t m68k_disassembler::disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &)
{
	m_cpu_pc = pc;
	// The buffer is borrowed: the pointer refers to the caller's object, so the read functions may
	// be used only while this call is running.
	m_buffer = &opcodes;
	m_cpu_ir = opcodes.r16(pc);
	// The program counter now stands after the opcode word. Handlers rely on this: the next read
	// fetches the first extension word, and an eight-bit branch displacement counts from this
	// address.
	m_cpu_pc += 2;
	// Cleared for each instruction because a handler sets m_flags only when it has a step flag to
	// report. Without this, the STEP_OUT of an rts would stick to the instruction after it.
	m_flags = 0;
	// The table has an entry for each of the 65536 opcode words, with d68000_illegal where no row
	// matched, so neither a range check nor a null check is needed.
	handler const decode = m_instruction_table[m_cpu_ir];
	// The handler has to run before the return value is computed, since it advances m_cpu_pc and
	// may set m_flags.
	std::string const line = (this->*decode)();
	stream << line;
	// The low part is the length in bytes. A bsr with a word displacement at 0x1000 leaves
	// m_cpu_pc at 0x1004, so the result is 4 combined with STEP_OVER and SUPPORTED.
	return (m_cpu_pc - pc) | m_flags | SUPPORTED;
}

// Checks the six-bit mode and register field of an opcode against a row's set of permitted
// addressing modes. Each mode, or each special form of mode 7, owns one bit of the mask. For
// example 0xbf8 permits all forms except An, the two PC-relative ones and the immediate, and 0x27b
// permits just those that name a memory address without stepping a register.
bool m68k_disassembler::valid_ea(u32 ea, u32 ea_mask)
{
	// Zero means that the row has no effective address to check, not that no mode is allowed. Rows
	// whose low bits are a register number or part of a fixed pattern use it.
	if (ea_mask == 0)
		return true;
	// Higher bits are masked off, so a whole opcode word can be passed as it is.
	switch (ea & 0x3f)
	{
	case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:
		return (ea_mask & 0x800) != 0;
	case 0x08: case 0x09: case 0x0a: case 0x0b: case 0x0c: case 0x0d: case 0x0e: case 0x0f:
		return (ea_mask & 0x400) != 0;
	case 0x10: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15: case 0x16: case 0x17:
		return (ea_mask & 0x200) != 0;
	case 0x18: case 0x19: case 0x1a: case 0x1b: case 0x1c: case 0x1d: case 0x1e: case 0x1f:
		return (ea_mask & 0x100) != 0;
	case 0x20: case 0x21: case 0x22: case 0x23: case 0x24: case 0x25: case 0x26: case 0x27:
		return (ea_mask & 0x080) != 0;
	case 0x28: case 0x29: case 0x2a: case 0x2b: case 0x2c: case 0x2d: case 0x2e: case 0x2f:
		return (ea_mask & 0x040) != 0;
	case 0x30: case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x36: case 0x37:
		return (ea_mask & 0x020) != 0;
	// From here on the register bits choose the form, so each value has a mask bit of its own.
	// Those bits do not follow the order of the values: the immediate 0x3c uses 0x004, above the
	// PC-relative 0x002 and 0x001.
	case 0x38:
		return (ea_mask & 0x010) != 0;
	case 0x39:
		return (ea_mask & 0x008) != 0;
	case 0x3a:
		return (ea_mask & 0x002) != 0;
	case 0x3b:
		return (ea_mask & 0x001) != 0;
	case 0x3c:
		return (ea_mask & 0x004) != 0;
	}
	// The encodings 0x3d to 0x3f name no addressing mode, so with a non-zero mask they are refused
	// whatever the mask holds.
	return false;
}

// Orders rows from the most to the fewest fixed bits, so that a specific pattern is tried before a
// general one covering the same words. 0x4e75 must reach the rts row with its full mask, and
// 0x6000 the word-displacement bra before the wider Bcc rows. Equal counts give false both ways,
// which the tie-break in build_opcode_table depends on.
bool m68k_disassembler::compare_nof_true_bits(const opcode_struct *a, const opcode_struct *b)
{
	return std::popcount(a->mask & 0xffff) > std::popcount(b->mask & 0xffff);
}

// Expands the instruction rows into a direct table with one handler per opcode word, so that
// decoding needs a single lookup. The rows are sorted by how specific they are, and the first row
// whose pattern and addressing modes accept the word wins.
void m68k_disassembler::build_opcode_table()
{
	// the table is the same for every CPU type: match the rows once per process
	static std::unique_ptr<handler[]> s_table;
	static std::once_flag s_built;
	// call_once makes other threads constructing a disassembler wait until the table is complete.
	// If an allocation inside throws, the flag stays unset and the next constructor tries again.
	std::call_once(s_built, [] {
		std::vector<const opcode_struct *> rows;
		// The array ends at the row with a null handler. A new instruction row has to stand before
		// that one, or it will not be seen.
		for (const opcode_struct *row = m_opcode_info; row->opcode_handler; row++)
			rows.push_back(row);
		// ties fall to the row that comes first in the array, which settles the
		// three words that FTRAPcc shares with the coprocessor TRAPcc rows
		std::sort(rows.begin(), rows.end(), [] (const opcode_struct *a, const opcode_struct *b) {
			// Asking the comparison in both directions separates "fewer bits" from "equal bits".
			// Only equal rows go on to the address comparison, which is meaningful because all the
			// pointers refer to elements of one array. std::sort does not keep equal elements in
			// order, so without this step the winner among overlapping rows could change.
			if (compare_nof_true_bits(a, b))
				return true;
			if (compare_nof_true_bits(b, a))
				return false;
			return a < b;
		});

		s_table = std::make_unique<handler[]>(0x10000);
		for (u32 word = 0; word < 0x10000; word++)
		{
			// The default for a word that no row accepts. The loop below overwrites it at the
			// first match.
			s_table[word] = &m68k_disassembler::d68000_illegal;
			for (const opcode_struct *row : rows)
			{
				// The mask selects the fixed bits of the pattern; the bits outside it are
				// operands. Hence a row's match value must have no bit set outside its mask, or
				// the row could not match any word.
				if ((word & row->mask) != row->match)
					continue;
				// The ea_mask of a row covers the source in the low six bits. The three plain
				// moves are the rows with a second effective address, so their destination needs a
				// check of its own.
				bool const move = row->opcode_handler == &m68k_disassembler::d68000_move_8
						|| row->opcode_handler == &m68k_disassembler::d68000_move_16
						|| row->opcode_handler == &m68k_disassembler::d68000_move_32;
				// The destination field holds the register above the mode, the reverse of the
				// source, so it is swapped into the usual layout first. The mask 0xbf8 refuses An,
				// PC-relative and immediate destinations. For 0x1040 the swapped field is 0x08, an
				// address register, so move.b is refused and the word ends up illegal. The word
				// and long forms with an address register belong to the movea rows.
				if (move && !valid_ea(((word >> 9) & 7) | ((word >> 3) & 0x38), 0xbf8))
					continue;
				// A refused addressing mode moves on to the next row instead of ending the search,
				// because a less specific row may still claim the word.
				if (!valid_ea(word, row->ea_mask))
					continue;
				s_table[word] = row->opcode_handler;
				// The rows are sorted, so the first hit is the most specific one. Searching on
				// would let a general row replace it.
				break;
			}
		}
	});
	// Each object gets a full copy of the shared table, which makes the lookup in disassemble a
	// plain member access. The shared table is not changed after it is built, so copying needs no
	// lock.
	std::copy_n(s_table.get(), 0x10000, m_instruction_table);
}

// The gate for instructions that some CPU types lack. An empty result means the type is among the
// allowed bits and decoding may go on; otherwise the result is the finished data line to return.
// Handlers call it before reading extension words or setting m_flags, so a refused opcode counts
// as one word with no step flag, and decoding resumes at the very next word.
std::optional<std::string> m68k_disassembler::limit_cpu_types(u32 allowed) const
{
	if (m_cpu_type & allowed)
		return std::nullopt;
	// Words starting with the digit f belong to the coprocessor line and are labelled as such; any
	// other refused word is shown as ILLEGAL.
	return data_word(((m_cpu_ir & 0xf000) == 0xf000) ? "opcode 1111" : "ILLEGAL");
}

// Shows the opcode word itself as data, always with four digits. It reads nothing further from the
// stream, so the line stands for two bytes.
std::string m68k_disassembler::data_word(const char *what) const
{
	return text_format("dc.w    $%04x; %s", m_cpu_ir, what);
}


//**************************************************************************
//  OPERANDS
//**************************************************************************

u32 m68k_disassembler::read_imm(u32 size)
{
	// The size code used throughout the handlers is 0 for byte, 1 for word and 2 for long.
	// Anything other than 0 or 1 reads a long.
	switch (size)
	{
	case 0: return read_imm_8();
	case 1: return read_imm_16();
	default: return read_imm_32();
	}
}

// Prints a byte as a signed hexadecimal number, so that small negative values are easy to read:
// 0xfe becomes -$2 and 0x7f becomes $7f.
std::string m68k_disassembler::make_signed_hex_str_8(u8 value)
{
	// 0x80 is its own negation in eight bits and has no positive counterpart, so its text is given
	// directly.
	if (value == 0x80)
		return "-$80";
	// The negation is done in int and cut back to eight bits; without the cast, the digits of the
	// wider type would appear. For 0xf0 the result is 0x10, printed as -$10.
	if (value & 0x80)
		return text_format("-$%x", u32(u8(-value)));
	return text_format("$%x", u32(value));
}

std::string m68k_disassembler::make_signed_hex_str_16(u16 value)
{
	// The same edge as in the byte version: negating 0x8000 in sixteen bits gives 0x8000 again.
	if (value == 0x8000)
		return "-$8000";
	if (value & 0x8000)
		return text_format("-$%x", u32(u16(-value)));
	return text_format("$%x", u32(value));
}

std::string m68k_disassembler::make_signed_hex_str_32(u32 value)
{
	if (value == 0x80000000)
		return "-$80000000";
	// The value is unsigned, so the negation wraps modulo 2^32 and is well defined: 0xfffffff0
	// becomes 0x10 and prints as -$10.
	if (value & 0x80000000)
		return text_format("-$%x", u32(-value));
	return text_format("$%x", value);
}

// Reads an immediate of the given size and prints it signed, as the arithmetic instructions want
// it: the word 0xffff gives #-$1. It moves the program counter, so the call must come at the
// immediate's place in the instruction stream.
std::string m68k_disassembler::get_imm_str_s(u32 size)
{
	u32 const value = read_imm(size);
	switch (size)
	{
	case 0: return "#" + make_signed_hex_str_8(u8(value));
	case 1: return "#" + make_signed_hex_str_16(u16(value));
	default: return "#" + make_signed_hex_str_32(value);
	}
}

// The unsigned counterpart of get_imm_str_s, used where the operand is a bit pattern rather than a
// number: andi.w with 0xff00 shows #$ff00 and not a negative value. It too consumes the operand
// from the stream.
std::string m68k_disassembler::get_imm_str_u(u32 size)
{
	return text_format("#$%x", read_imm(size));
}

// Turns a mode and register field into operand text and consumes whatever extension words that
// mode needs. The field comes from the parameter and not from m_cpu_ir, so move can pass a rebuilt
// word for its destination. The size matters just for the immediate form, where it decides how
// much is read. With two operands, calls must follow the order of the extension words in memory.
std::string m68k_disassembler::get_ea_mode_str(u16 instruction, u32 size)
{
	// Only the low six bits count, so callers pass the full opcode word.
	u32 const mode = instruction & 0x3f;
	u32 const n = mode & 7;
	switch (mode >> 3)
	{
	case 0: return text_format("D%d", n);
	case 1: return text_format("A%d", n);
	case 2: return text_format("(A%d)", n);
	case 3: return text_format("(A%d)+", n);
	case 4: return text_format("-(A%d)", n);
	case 5: return text_format("(%s,A%d)", make_signed_hex_str_16(u16(read_imm_16())), n);
	// The extension word is read here, but get_index_str may read more behind it. The temporary
	// string holding the register name lives until that call returns.
	case 6: return get_index_str(read_imm_16(), text_format("A%d", n).c_str(), mode);
	}
	// Mode 7 has no register number; its low three bits select the form, so the whole six-bit
	// value is compared.
	switch (mode)
	{
	case 0x38: return text_format("$%x.w", read_imm_16());
	case 0x39: return text_format("$%x.l", read_imm_32());
	case 0x3a:
	{
		// The displacement counts from the address of its own extension word, so the program
		// counter is saved before the read moves it. With the opcode at 0x1000 and a displacement
		// of 0x10 at 0x1002, the target shown is $1012.
		u32 const base = m_cpu_pc;
		u16 const displacement = u16(read_imm_16());
		return text_format("(%s,PC) ; ($%x)", make_signed_hex_str_16(displacement), u32(base + s16(displacement)));
	}
	case 0x3b: return get_index_str(read_imm_16(), "PC", mode);
	case 0x3c: return get_imm_str_u(size);
	}
	// Reached for 0x3d to 0x3f. The build step filters these out for rows with an ea_mask, but
	// rows with a zero mask, such as the FPU one, can still bring them here.
	return text_format("INVALID %x", mode);
}

// the brief and full index formats after their extension word; base names
// the base register, "A%d" or "PC"
std::string m68k_disassembler::get_index_str(u32 extension, const char *base, u32 mode)
{
	// For the CPU types in the low three mask bits, the scale field and the full-format flag have
	// to be zero. The extension word has already been consumed, so it still counts in the length.
	if ((m_cpu_type & 0x07) && (extension & 0x0700))
		return text_format("INVALID %x", mode);

	// Layout shared by both formats: bit 15 chooses an address or data register, bits 14-12 give
	// its number, bit 11 chooses long or word, and bits 10-9 hold the scale as a power of two.
	// Scale 3 is printed as *8, and scale 0 is left out.
	char const index_letter = (extension & 0x8000) ? 'A' : 'D';
	u32 const index_number = (extension >> 12) & 7;
	char const index_size = (extension & 0x0800) ? 'l' : 'w';
	u32 const scale = (extension >> 9) & 3;
	std::string const scale_text = scale ? text_format("*%d", 1 << scale) : std::string();

	// With bit 8 clear the word is in the brief format, whose low byte is a signed displacement.
	// For base A0 the word 0x1004 gives ($4,A0,D1.w); a zero displacement is dropped from the
	// text.
	if (!(extension & 0x0100))
	{
		u8 const displacement = u8(extension);
		std::string text = displacement
				? text_format("(%s,%s,%c%d.%c", make_signed_hex_str_8(displacement), base, index_letter, index_number, index_size)
				: text_format("(%s,%c%d.%c", base, index_letter, index_number, index_size);
		return text + scale_text + ")";
	}

	// These patterns suppress base register and index and carry neither a base nor an outer
	// displacement, so nothing is left to add and the address is zero. No further word belongs to
	// the operand, which is why returning before the reads below keeps the length right.
	if ((extension & 0xe4) == 0xc4 || (extension & 0xe2) == 0xc0)
		return "0";

	u32 base_displacement = 0;
	// Bits 5-4 give the size of the base displacement: 2 is a word, 3 is a long, and the lower
	// values mean there is none. It comes before the outer displacement in memory and must be read
	// first.
	bool const base_long = ((extension >> 4) & 3) == 3;
	if (((extension >> 4) & 3) == 2)
		base_displacement = read_imm_16();
	else if (base_long)
		base_displacement = read_imm_32();

	u32 outer_displacement = 0;
	bool outer_long = false;
	// Bit 1 announces an outer displacement, and bit 0 then makes it long. The combination of a
	// suppressed index with bit 2 has no outer displacement, so nothing may be read for it, or the
	// following instruction would be decoded from the wrong address.
	if ((extension & 2) && !((extension & 0x40) && (extension & 4)))
	{
		outer_long = (extension & 3) == 3;
		outer_displacement = outer_long ? read_imm_32() : read_imm_16();
	}

	bool const base_suppressed = (extension & 0x80) != 0;
	bool const index_suppressed = (extension & 0x40) != 0;
	u32 const indirection = extension & 7;
	// Values 1 to 3 put the index inside the brackets, before the memory indirection, and 5 to 7
	// put it outside, after it. The values 0 and 4 print no brackets.
	bool const preindex = indirection >= 1 && indirection <= 3;
	bool const postindex = indirection >= 5;

	// The parts are appended in a fixed order, with comma recording whether something already
	// stands before the next one. With base A0, displacements 8 and 4 and the word 0x1122 the text
	// is ([$8,A0,D1.w],$4); with 0x1126 it is ([$8,A0],D1.w,$4).
	std::string text = (preindex || postindex) ? "([" : "(";
	bool comma = false;
	// A displacement of zero is not printed, although its words have been consumed.
	if (base_displacement)
	{
		text += base_long ? make_signed_hex_str_32(base_displacement) : make_signed_hex_str_16(u16(base_displacement));
		comma = true;
	}
	if (!base_suppressed)
	{
		if (comma)
			text += ",";
		text += base;
		comma = true;
	}
	// For the postindexed form the bracket closes before the index is added, for the preindexed
	// form after it. The two flags cannot both be true, so exactly one bracket closes whenever one
	// was opened.
	if (postindex)
	{
		text += "]";
		comma = true;
	}
	if (!index_suppressed)
	{
		if (comma)
			text += ",";
		text += text_format("%c%d.%c", index_letter, index_number, index_size) + scale_text;
		comma = true;
	}
	if (preindex)
	{
		text += "]";
		comma = true;
	}
	if (outer_displacement)
	{
		if (comma)
			text += ",";
		text += outer_long ? make_signed_hex_str_32(outer_displacement) : make_signed_hex_str_16(u16(outer_displacement));
	}
	return text + ")";
}

// Names the function code operand of the PMMU instructions from a five-bit field: 0 and 1 are the
// two function code registers, 8 to 15 a data register, 16 to 23 an immediate from 0 to 7. The
// value 0x15 gives #5, and undefined values are printed as they are.
std::string m68k_disassembler::fc_to_string(u16 modes)
{
	u32 const fc = modes & 0x1f;
	if (fc == 0)
		return "sfc";
	if (fc == 1)
		return "dfc";
	if (fc >= 8 && fc <= 15)
		return text_format("D%d", fc & 7);
	if (fc >= 16 && fc <= 23)
		return text_format("#%d", fc & 7);
	return text_format("unknown fc %x", fc);
}


//**************************************************************************
//  SHARED HANDLER BODIES
//**************************************************************************

std::string m68k_disassembler::ea_only(const char *format, u32 size)
{
	// The helpers in this group take the whole line as a format, so its conversions must stand in
	// the order in which the helper passes the operands. Here that is a single %s.
	return text_format(format, get_ea_mode_str(m_cpu_ir, size));
}

std::string m68k_disassembler::ea_then_rx(const char *format, u32 size)
{
	// The register comes from the opcode word and not from the stream, so the unspecified
	// evaluation order of the two arguments does no harm.
	return text_format(format, get_ea_mode_str(m_cpu_ir, size), reg_x(m_cpu_ir));
}

std::string m68k_disassembler::rx_then_ea(const char *format, u32 size)
{
	return text_format(format, reg_x(m_cpu_ir), get_ea_mode_str(m_cpu_ir, size));
}

std::string m68k_disassembler::imm_s_then_ea(const char *format, u32 size)
{
	// The immediate precedes the extension words of the effective address in memory. It is read in
	// a statement of its own because the order in which function arguments are evaluated is
	// unspecified; inside one call the two reads could change places and swap the operands' words.
	std::string const immediate = get_imm_str_s(size);
	return text_format(format, immediate, get_ea_mode_str(m_cpu_ir, size));
}

std::string m68k_disassembler::imm_u_then_ea(const char *format, u32 size)
{
	// Kept apart from the formatting call for the same reason as in imm_s_then_ea: both operands
	// take words from the stream, and the immediate's come first.
	std::string const immediate = get_imm_str_u(size);
	return text_format(format, immediate, get_ea_mode_str(m_cpu_ir, size));
}

std::string m68k_disassembler::ry_rx(const char *format) const
{
	// For instructions whose source register is in the low bits and whose destination is in bits
	// 11-9, as in addx: 0xd300 prints D0, D1.
	return text_format(format, reg_y(m_cpu_ir), reg_x(m_cpu_ir));
}

std::string m68k_disassembler::rx_ry(const char *format) const
{
	// The reverse order of ry_rx, for shifts by a register, where bits 11-9 hold the count and the
	// low bits the shifted register, and for exg.
	return text_format(format, reg_x(m_cpu_ir), reg_y(m_cpu_ir));
}

std::string m68k_disassembler::quick_ea(const char *format, u32 size)
{
	// The data sits in bits 11-9 of the opcode word itself, so the stream holds nothing but the
	// extension words of the effective address.
	return text_format(format, m_3bit_qdata_table[reg_x(m_cpu_ir)], get_ea_mode_str(m_cpu_ir, size));
}

std::string m68k_disassembler::quick_ry(const char *format) const
{
	return text_format(format, m_3bit_qdata_table[reg_x(m_cpu_ir)], reg_y(m_cpu_ir));
}


//**************************************************************************
//  68000 DATA MOVEMENT AND INTEGER ARITHMETIC
//**************************************************************************

std::string m68k_disassembler::move(const char *format, u32 size)
{
	// The source's extension words come first, so it must be decoded first. Both calls advance the
	// same program counter, and exchanging them would give each operand the other's words.
	std::string const source = get_ea_mode_str(m_cpu_ir, size);
	// The destination field is stored with the register above the mode, so it is rebuilt in the
	// normal order. For 0x2340 the register is 1 and the shifted mode bits are 0x28, which makes
	// 0x29, mode 5 with A1.
	std::string const destination = get_ea_mode_str(u16(((m_cpu_ir >> 9) & 7) | ((m_cpu_ir >> 3) & 0x38)), size);
	return text_format(format, source, destination);
}

std::string m68k_disassembler::d68000_move_8() { return move("move.b  %s, %s", 0); }
std::string m68k_disassembler::d68000_move_16() { return move("move.w  %s, %s", 1); }
std::string m68k_disassembler::d68000_move_32() { return move("move.l  %s, %s", 2); }
std::string m68k_disassembler::d68000_movea_16() { return ea_then_rx("movea.w %s, A%d", 1); }
std::string m68k_disassembler::d68000_movea_32() { return ea_then_rx("movea.l %s, A%d", 2); }
// The data is the low byte of the opcode word, shown signed because the instruction extends it to
// 32 bits: 0x70ff prints #-$1, D0.
std::string m68k_disassembler::d68000_moveq() { return text_format("moveq   #%s, D%d", make_signed_hex_str_8(u8(m_cpu_ir)), reg_x(m_cpu_ir)); }

// Turns a movem register mask into ranges such as D0-D2/A0-A1. The registers are numbered 0 to 15,
// data registers first, and an empty mask gives an empty string.
std::string m68k_disassembler::movem_list(u32 mask, bool predecrement)
{
	std::string list;
	for (u32 bank = 0; bank < 2; bank++)
	{
		char const letter = bank ? 'A' : 'D';
		// Bit 0 normally stands for D0 and bit 15 for A7. In the predecrement form the mask is
		// reversed, so register k is looked up at bit 15 - k: there 0xe0c0 selects D0 to D2 and A0
		// to A1.
		auto const selected = [&] (u32 k) { return ((mask >> (predecrement ? 15 - k : k)) & 1) != 0; };
		for (u32 first = 0; first < 8; first++)
		{
			if (!selected(bank * 8 + first))
				continue;
			u32 last = first;
			// Extends the range while the next register of the same bank is selected. The limit of
			// 7 keeps a range from running out of the data registers into the address registers,
			// so D7 and A0 are listed separately.
			while (last < 7 && selected(bank * 8 + last + 1))
				last++;
			if (!list.empty())
				list += '/';
			list += text_format("%c%d", letter, first);
			if (last != first)
				list += text_format("-%c%d", letter, last);
			// Skips the registers just printed; the loop's own increment then moves past the end
			// of the range.
			first = last;
		}
	}
	return list;
}

std::string m68k_disassembler::movem(const char *format, u32 size, bool to_memory, bool predecrement)
{
	// The register mask is the first extension word, ahead of any belonging to the address, so the
	// list has to be built first. The direction changes only the order of printing, not the order
	// of reading.
	std::string const list = movem_list(read_imm_16(), predecrement);
	std::string const address = get_ea_mode_str(m_cpu_ir, size);
	return to_memory ? text_format(format, list, address) : text_format(format, address, list);
}

// The predecrement rows have a mask with more fixed bits than the general store rows, whose
// ea_mask leaves predecrement out as well. The handler can thus take the reversed mask for
// granted.
std::string m68k_disassembler::d68000_movem_pd_16() { return movem("movem.w %s, %s", 1, true, true); }
std::string m68k_disassembler::d68000_movem_pd_32() { return movem("movem.l %s, %s", 2, true, true); }
std::string m68k_disassembler::d68000_movem_re_16() { return movem("movem.w %s, %s", 1, true, false); }
std::string m68k_disassembler::d68000_movem_re_32() { return movem("movem.l %s, %s", 2, true, false); }
std::string m68k_disassembler::d68000_movem_er_16() { return movem("movem.w %s, %s", 1, false, false); }
std::string m68k_disassembler::d68000_movem_er_32() { return movem("movem.l %s, %s", 2, false, false); }

std::string m68k_disassembler::d68000_movep_re_16() { u32 const d = read_imm_16(); return text_format("movep.w D%d, ($%x,A%d)", reg_x(m_cpu_ir), d, reg_y(m_cpu_ir)); }
std::string m68k_disassembler::d68000_movep_re_32() { u32 const d = read_imm_16(); return text_format("movep.l D%d, ($%x,A%d)", reg_x(m_cpu_ir), d, reg_y(m_cpu_ir)); }
std::string m68k_disassembler::d68000_movep_er_16() { u32 const d = read_imm_16(); return text_format("movep.w ($%x,A%d), D%d", d, reg_y(m_cpu_ir), reg_x(m_cpu_ir)); }
std::string m68k_disassembler::d68000_movep_er_32() { u32 const d = read_imm_16(); return text_format("movep.l ($%x,A%d), D%d", d, reg_y(m_cpu_ir), reg_x(m_cpu_ir)); }

std::string m68k_disassembler::d68000_lea() { return ea_then_rx("lea     %s, A%d", 2); }
std::string m68k_disassembler::d68000_pea() { return ea_only("pea     %s", 2); }
// The register number is in the opcode word and the stack displacement follows it, shown signed
// since a frame is usually reserved with a negative value.
std::string m68k_disassembler::d68000_link_16() { std::string const d = get_imm_str_s16(); return text_format("link    A%d, %s", reg_y(m_cpu_ir), d); }
std::string m68k_disassembler::d68000_unlk() { return text_format("unlk    A%d", reg_y(m_cpu_ir)); }

// The three exchange forms differ only in their register letters. For the mixed one the data
// register is in bits 11-9 and the address register in the low bits, so the same order serves all
// three.
std::string m68k_disassembler::d68000_exg_dd() { return rx_ry("exg     D%d, D%d"); }
std::string m68k_disassembler::d68000_exg_aa() { return rx_ry("exg     A%d, A%d"); }
std::string m68k_disassembler::d68000_exg_da() { return rx_ry("exg     D%d, A%d"); }
std::string m68k_disassembler::d68000_swap() { return text_format("swap    D%d", reg_y(m_cpu_ir)); }
std::string m68k_disassembler::d68000_ext_16() { return text_format("ext.w   D%d", reg_y(m_cpu_ir)); }
std::string m68k_disassembler::d68000_ext_32() { return text_format("ext.l   D%d", reg_y(m_cpu_ir)); }

std::string m68k_disassembler::d68000_clr_8() { return ea_only("clr.b   %s", 0); }
std::string m68k_disassembler::d68000_clr_16() { return ea_only("clr.w   %s", 1); }
std::string m68k_disassembler::d68000_clr_32() { return ea_only("clr.l   %s", 2); }
std::string m68k_disassembler::d68000_tst_8() { return ea_only("tst.b   %s", 0); }
std::string m68k_disassembler::d68000_tst_16() { return ea_only("tst.w   %s", 1); }
std::string m68k_disassembler::d68000_tst_32() { return ea_only("tst.l   %s", 2); }

// The er forms have the register as destination and the re forms have it as source. The size code
// matters when the source is an immediate, because it decides how many words get_ea_mode_str takes
// from the stream.
std::string m68k_disassembler::d68000_add_er_8() { return ea_then_rx("add.b   %s, D%d", 0); }
std::string m68k_disassembler::d68000_add_er_16() { return ea_then_rx("add.w   %s, D%d", 1); }
std::string m68k_disassembler::d68000_add_er_32() { return ea_then_rx("add.l   %s, D%d", 2); }
// The rows of the re forms accept memory destinations only. The encodings with a register in the
// low bits belong to addx, whose rows have a longer mask and their own handlers.
std::string m68k_disassembler::d68000_add_re_8() { return rx_then_ea("add.b   D%d, %s", 0); }
std::string m68k_disassembler::d68000_add_re_16() { return rx_then_ea("add.w   D%d, %s", 1); }
std::string m68k_disassembler::d68000_add_re_32() { return rx_then_ea("add.l   D%d, %s", 2); }
std::string m68k_disassembler::d68000_adda_16() { return ea_then_rx("adda.w  %s, A%d", 1); }
std::string m68k_disassembler::d68000_adda_32() { return ea_then_rx("adda.l  %s, A%d", 2); }
// The arithmetic immediates are printed signed, the logical ones below unsigned, so a value of
// 0xffff shows as #-$1 here and as #$ffff in an andi.w.
std::string m68k_disassembler::d68000_addi_8() { return imm_s_then_ea("addi.b  %s, %s", 0); }
std::string m68k_disassembler::d68000_addi_16() { return imm_s_then_ea("addi.w  %s, %s", 1); }
std::string m68k_disassembler::d68000_addi_32() { return imm_s_then_ea("addi.l  %s, %s", 2); }
std::string m68k_disassembler::d68000_addq_8() { return quick_ea("addq.b  #%d, %s", 0); }
std::string m68k_disassembler::d68000_addq_16() { return quick_ea("addq.w  #%d, %s", 1); }
std::string m68k_disassembler::d68000_addq_32() { return quick_ea("addq.l  #%d, %s", 2); }
std::string m68k_disassembler::d68000_addx_rr_8() { return ry_rx("addx.b  D%d, D%d"); }
std::string m68k_disassembler::d68000_addx_rr_16() { return ry_rx("addx.w  D%d, D%d"); }
std::string m68k_disassembler::d68000_addx_rr_32() { return ry_rx("addx.l  D%d, D%d"); }
std::string m68k_disassembler::d68000_addx_mm_8() { return ry_rx("addx.b  -(A%d), -(A%d)"); }
std::string m68k_disassembler::d68000_addx_mm_16() { return ry_rx("addx.w  -(A%d), -(A%d)"); }
std::string m68k_disassembler::d68000_addx_mm_32() { return ry_rx("addx.l  -(A%d), -(A%d)"); }

std::string m68k_disassembler::d68000_sub_er_8() { return ea_then_rx("sub.b   %s, D%d", 0); }
std::string m68k_disassembler::d68000_sub_er_16() { return ea_then_rx("sub.w   %s, D%d", 1); }
std::string m68k_disassembler::d68000_sub_er_32() { return ea_then_rx("sub.l   %s, D%d", 2); }
std::string m68k_disassembler::d68000_sub_re_8() { return rx_then_ea("sub.b   D%d, %s", 0); }
std::string m68k_disassembler::d68000_sub_re_16() { return rx_then_ea("sub.w   D%d, %s", 1); }
std::string m68k_disassembler::d68000_sub_re_32() { return rx_then_ea("sub.l   D%d, %s", 2); }
std::string m68k_disassembler::d68000_suba_16() { return ea_then_rx("suba.w  %s, A%d", 1); }
std::string m68k_disassembler::d68000_suba_32() { return ea_then_rx("suba.l  %s, A%d", 2); }
std::string m68k_disassembler::d68000_subi_8() { return imm_s_then_ea("subi.b  %s, %s", 0); }
std::string m68k_disassembler::d68000_subi_16() { return imm_s_then_ea("subi.w  %s, %s", 1); }
std::string m68k_disassembler::d68000_subi_32() { return imm_s_then_ea("subi.l  %s, %s", 2); }
std::string m68k_disassembler::d68000_subq_8() { return quick_ea("subq.b  #%d, %s", 0); }
std::string m68k_disassembler::d68000_subq_16() { return quick_ea("subq.w  #%d, %s", 1); }
std::string m68k_disassembler::d68000_subq_32() { return quick_ea("subq.l  #%d, %s", 2); }
std::string m68k_disassembler::d68000_subx_rr_8() { return ry_rx("subx.b  D%d, D%d"); }
std::string m68k_disassembler::d68000_subx_rr_16() { return ry_rx("subx.w  D%d, D%d"); }
std::string m68k_disassembler::d68000_subx_rr_32() { return ry_rx("subx.l  D%d, D%d"); }
std::string m68k_disassembler::d68000_subx_mm_8() { return ry_rx("subx.b  -(A%d), -(A%d)"); }
std::string m68k_disassembler::d68000_subx_mm_16() { return ry_rx("subx.w  -(A%d), -(A%d)"); }
std::string m68k_disassembler::d68000_subx_mm_32() { return ry_rx("subx.l  -(A%d), -(A%d)"); }

std::string m68k_disassembler::d68000_cmp_8() { return ea_then_rx("cmp.b   %s, D%d", 0); }
std::string m68k_disassembler::d68000_cmp_16() { return ea_then_rx("cmp.w   %s, D%d", 1); }
std::string m68k_disassembler::d68000_cmp_32() { return ea_then_rx("cmp.l   %s, D%d", 2); }
std::string m68k_disassembler::d68000_cmpa_16() { return ea_then_rx("cmpa.w  %s, A%d", 1); }
std::string m68k_disassembler::d68000_cmpa_32() { return ea_then_rx("cmpa.l  %s, A%d", 2); }
std::string m68k_disassembler::d68000_cmpi_8() { return imm_s_then_ea("cmpi.b  %s, %s", 0); }
std::string m68k_disassembler::d68000_cmpi_16() { return imm_s_then_ea("cmpi.w  %s, %s", 1); }
std::string m68k_disassembler::d68000_cmpi_32() { return imm_s_then_ea("cmpi.l  %s, %s", 2); }
// cmpm uses encodings of the eor group with an address register in the low bits. The eor rows
// refuse that mode, and the cmpm rows are also the more specific ones.
std::string m68k_disassembler::d68000_cmpm_8() { return ry_rx("cmpm.b  (A%d)+, (A%d)+"); }
std::string m68k_disassembler::d68000_cmpm_16() { return ry_rx("cmpm.w  (A%d)+, (A%d)+"); }
std::string m68k_disassembler::d68000_cmpm_32() { return ry_rx("cmpm.l  (A%d)+, (A%d)+"); }

std::string m68k_disassembler::d68000_neg_8() { return ea_only("neg.b   %s", 0); }
std::string m68k_disassembler::d68000_neg_16() { return ea_only("neg.w   %s", 1); }
std::string m68k_disassembler::d68000_neg_32() { return ea_only("neg.l   %s", 2); }
std::string m68k_disassembler::d68000_negx_8() { return ea_only("negx.b  %s", 0); }
std::string m68k_disassembler::d68000_negx_16() { return ea_only("negx.w  %s", 1); }
std::string m68k_disassembler::d68000_negx_32() { return ea_only("negx.l  %s", 2); }
// The source is a word although the result in the register is 32 bits wide, so size code 1 is
// right for an immediate operand.
std::string m68k_disassembler::d68000_mulu() { return ea_then_rx("mulu.w  %s, D%d", 1); }
std::string m68k_disassembler::d68000_muls() { return ea_then_rx("muls.w  %s, D%d", 1); }
std::string m68k_disassembler::d68000_divu() { return ea_then_rx("divu.w  %s, D%d", 1); }
std::string m68k_disassembler::d68000_divs() { return ea_then_rx("divs.w  %s, D%d", 1); }


//**************************************************************************
//  68000 LOGICAL, BIT, SHIFT AND DECIMAL INSTRUCTIONS
//**************************************************************************

std::string m68k_disassembler::d68000_and_er_8() { return ea_then_rx("and.b   %s, D%d", 0); }
std::string m68k_disassembler::d68000_and_er_16() { return ea_then_rx("and.w   %s, D%d", 1); }
std::string m68k_disassembler::d68000_and_er_32() { return ea_then_rx("and.l   %s, D%d", 2); }
std::string m68k_disassembler::d68000_and_re_8() { return rx_then_ea("and.b   D%d, %s", 0); }
std::string m68k_disassembler::d68000_and_re_16() { return rx_then_ea("and.w   D%d, %s", 1); }
std::string m68k_disassembler::d68000_and_re_32() { return rx_then_ea("and.l   D%d, %s", 2); }
std::string m68k_disassembler::d68000_or_er_8() { return ea_then_rx("or.b    %s, D%d", 0); }
std::string m68k_disassembler::d68000_or_er_16() { return ea_then_rx("or.w    %s, D%d", 1); }
std::string m68k_disassembler::d68000_or_er_32() { return ea_then_rx("or.l    %s, D%d", 2); }
std::string m68k_disassembler::d68000_or_re_8() { return rx_then_ea("or.b    D%d, %s", 0); }
std::string m68k_disassembler::d68000_or_re_16() { return rx_then_ea("or.w    D%d, %s", 1); }
std::string m68k_disassembler::d68000_or_re_32() { return rx_then_ea("or.l    D%d, %s", 2); }
std::string m68k_disassembler::d68000_eor_8() { return rx_then_ea("eor.b   D%d, %s", 0); }
std::string m68k_disassembler::d68000_eor_16() { return rx_then_ea("eor.w   D%d, %s", 1); }
std::string m68k_disassembler::d68000_eor_32() { return rx_then_ea("eor.l   D%d, %s", 2); }
std::string m68k_disassembler::d68000_not_8() { return ea_only("not.b   %s", 0); }
std::string m68k_disassembler::d68000_not_16() { return ea_only("not.w   %s", 1); }
std::string m68k_disassembler::d68000_not_32() { return ea_only("not.l   %s", 2); }

std::string m68k_disassembler::d68000_andi_8() { return imm_u_then_ea("andi.b  %s, %s", 0); }
std::string m68k_disassembler::d68000_andi_16() { return imm_u_then_ea("andi.w  %s, %s", 1); }
std::string m68k_disassembler::d68000_andi_32() { return imm_u_then_ea("andi.l  %s, %s", 2); }
std::string m68k_disassembler::d68000_ori_8() { return imm_u_then_ea("ori.b   %s, %s", 0); }
std::string m68k_disassembler::d68000_ori_16() { return imm_u_then_ea("ori.w   %s, %s", 1); }
std::string m68k_disassembler::d68000_ori_32() { return imm_u_then_ea("ori.l   %s, %s", 2); }
std::string m68k_disassembler::d68000_eori_8() { return imm_u_then_ea("eori.b  %s, %s", 0); }
std::string m68k_disassembler::d68000_eori_16() { return imm_u_then_ea("eori.w  %s, %s", 1); }
std::string m68k_disassembler::d68000_eori_32() { return imm_u_then_ea("eori.l  %s, %s", 2); }

std::string m68k_disassembler::d68000_btst_r() { return rx_then_ea("btst    D%d, %s", 0); }
// The bit number is an immediate of byte size and stands before the address words, hence the
// shared immediate helper with size 0.
std::string m68k_disassembler::d68000_btst_s() { return imm_u_then_ea("btst    %s, %s", 0); }
std::string m68k_disassembler::d68000_bchg_r() { return rx_then_ea("bchg    D%d, %s", 0); }
std::string m68k_disassembler::d68000_bchg_s() { return imm_u_then_ea("bchg    %s, %s", 0); }
std::string m68k_disassembler::d68000_bclr_r() { return rx_then_ea("bclr    D%d, %s", 0); }
std::string m68k_disassembler::d68000_bclr_s() { return imm_u_then_ea("bclr    %s, %s", 0); }
std::string m68k_disassembler::d68000_bset_r() { return rx_then_ea("bset    D%d, %s", 0); }
std::string m68k_disassembler::d68000_bset_s() { return imm_u_then_ea("bset    %s, %s", 0); }
std::string m68k_disassembler::d68000_tas() { return ea_only("tas     %s", 0); }

// The naming of the shift and rotate handlers: s takes the count from the opcode, where a field of
// 0 means 8, r takes it from the data register in bits 11-9, and ea works on a memory operand.
std::string m68k_disassembler::d68000_asr_s_8() { return quick_ry("asr.b   #%d, D%d"); }
std::string m68k_disassembler::d68000_asr_s_16() { return quick_ry("asr.w   #%d, D%d"); }
std::string m68k_disassembler::d68000_asr_s_32() { return quick_ry("asr.l   #%d, D%d"); }
std::string m68k_disassembler::d68000_asr_r_8() { return rx_ry("asr.b   D%d, D%d"); }
std::string m68k_disassembler::d68000_asr_r_16() { return rx_ry("asr.w   D%d, D%d"); }
std::string m68k_disassembler::d68000_asr_r_32() { return rx_ry("asr.l   D%d, D%d"); }
// A shift in memory has no count operand and works on words only, which is why the mnemonic is
// fixed to .w.
std::string m68k_disassembler::d68000_asr_ea() { return ea_only("asr.w   %s", 1); }
std::string m68k_disassembler::d68000_asl_s_8() { return quick_ry("asl.b   #%d, D%d"); }
std::string m68k_disassembler::d68000_asl_s_16() { return quick_ry("asl.w   #%d, D%d"); }
std::string m68k_disassembler::d68000_asl_s_32() { return quick_ry("asl.l   #%d, D%d"); }
std::string m68k_disassembler::d68000_asl_r_8() { return rx_ry("asl.b   D%d, D%d"); }
std::string m68k_disassembler::d68000_asl_r_16() { return rx_ry("asl.w   D%d, D%d"); }
std::string m68k_disassembler::d68000_asl_r_32() { return rx_ry("asl.l   D%d, D%d"); }
std::string m68k_disassembler::d68000_asl_ea() { return ea_only("asl.w   %s", 1); }
std::string m68k_disassembler::d68000_lsr_s_8() { return quick_ry("lsr.b   #%d, D%d"); }
std::string m68k_disassembler::d68000_lsr_s_16() { return quick_ry("lsr.w   #%d, D%d"); }
std::string m68k_disassembler::d68000_lsr_s_32() { return quick_ry("lsr.l   #%d, D%d"); }
std::string m68k_disassembler::d68000_lsr_r_8() { return rx_ry("lsr.b   D%d, D%d"); }
std::string m68k_disassembler::d68000_lsr_r_16() { return rx_ry("lsr.w   D%d, D%d"); }
std::string m68k_disassembler::d68000_lsr_r_32() { return rx_ry("lsr.l   D%d, D%d"); }
std::string m68k_disassembler::d68000_lsr_ea() { return ea_only("lsr.w   %s", 1); }
std::string m68k_disassembler::d68000_lsl_s_8() { return quick_ry("lsl.b   #%d, D%d"); }
std::string m68k_disassembler::d68000_lsl_s_16() { return quick_ry("lsl.w   #%d, D%d"); }
std::string m68k_disassembler::d68000_lsl_s_32() { return quick_ry("lsl.l   #%d, D%d"); }
std::string m68k_disassembler::d68000_lsl_r_8() { return rx_ry("lsl.b   D%d, D%d"); }
std::string m68k_disassembler::d68000_lsl_r_16() { return rx_ry("lsl.w   D%d, D%d"); }
std::string m68k_disassembler::d68000_lsl_r_32() { return rx_ry("lsl.l   D%d, D%d"); }
std::string m68k_disassembler::d68000_lsl_ea() { return ea_only("lsl.w   %s", 1); }
std::string m68k_disassembler::d68000_ror_s_8() { return quick_ry("ror.b   #%d, D%d"); }
std::string m68k_disassembler::d68000_ror_s_16() { return quick_ry("ror.w   #%d, D%d"); }
std::string m68k_disassembler::d68000_ror_s_32() { return quick_ry("ror.l   #%d, D%d"); }
std::string m68k_disassembler::d68000_ror_r_8() { return rx_ry("ror.b   D%d, D%d"); }
std::string m68k_disassembler::d68000_ror_r_16() { return rx_ry("ror.w   D%d, D%d"); }
std::string m68k_disassembler::d68000_ror_r_32() { return rx_ry("ror.l   D%d, D%d"); }
std::string m68k_disassembler::d68000_ror_ea() { return ea_only("ror.w   %s", 1); }
std::string m68k_disassembler::d68000_rol_s_8() { return quick_ry("rol.b   #%d, D%d"); }
std::string m68k_disassembler::d68000_rol_s_16() { return quick_ry("rol.w   #%d, D%d"); }
std::string m68k_disassembler::d68000_rol_s_32() { return quick_ry("rol.l   #%d, D%d"); }
std::string m68k_disassembler::d68000_rol_r_8() { return rx_ry("rol.b   D%d, D%d"); }
std::string m68k_disassembler::d68000_rol_r_16() { return rx_ry("rol.w   D%d, D%d"); }
std::string m68k_disassembler::d68000_rol_r_32() { return rx_ry("rol.l   D%d, D%d"); }
std::string m68k_disassembler::d68000_rol_ea() { return ea_only("rol.w   %s", 1); }
std::string m68k_disassembler::d68000_roxr_s_8() { return quick_ry("roxr.b  #%d, D%d"); }
std::string m68k_disassembler::d68000_roxr_s_16() { return quick_ry("roxr.w  #%d, D%d"); }
std::string m68k_disassembler::d68000_roxr_s_32() { return quick_ry("roxr.l  #%d, D%d"); }
std::string m68k_disassembler::d68000_roxr_r_8() { return rx_ry("roxr.b  D%d, D%d"); }
std::string m68k_disassembler::d68000_roxr_r_16() { return rx_ry("roxr.w  D%d, D%d"); }
std::string m68k_disassembler::d68000_roxr_r_32() { return rx_ry("roxr.l  D%d, D%d"); }
std::string m68k_disassembler::d68000_roxr_ea() { return ea_only("roxr.w  %s", 1); }
std::string m68k_disassembler::d68000_roxl_s_8() { return quick_ry("roxl.b  #%d, D%d"); }
std::string m68k_disassembler::d68000_roxl_s_16() { return quick_ry("roxl.w  #%d, D%d"); }
std::string m68k_disassembler::d68000_roxl_s_32() { return quick_ry("roxl.l  #%d, D%d"); }
std::string m68k_disassembler::d68000_roxl_r_8() { return rx_ry("roxl.b  D%d, D%d"); }
std::string m68k_disassembler::d68000_roxl_r_16() { return rx_ry("roxl.w  D%d, D%d"); }
std::string m68k_disassembler::d68000_roxl_r_32() { return rx_ry("roxl.l  D%d, D%d"); }
std::string m68k_disassembler::d68000_roxl_ea() { return ea_only("roxl.w  %s", 1); }

// The decimal instructions sit in encodings that the and and or store forms refuse, namely those
// with a register in the low bits. Bit 3 chooses between data registers and predecremented memory.
std::string m68k_disassembler::d68000_abcd_rr() { return ry_rx("abcd    D%d, D%d"); }
std::string m68k_disassembler::d68000_abcd_mm() { return ry_rx("abcd    -(A%d), -(A%d)"); }
std::string m68k_disassembler::d68000_sbcd_rr() { return ry_rx("sbcd    D%d, D%d"); }
std::string m68k_disassembler::d68000_sbcd_mm() { return ry_rx("sbcd    -(A%d), -(A%d)"); }
std::string m68k_disassembler::d68000_nbcd() { return ea_only("nbcd    %s", 0); }


//**************************************************************************
//  68000 PROGRAM CONTROL AND SYSTEM INSTRUCTIONS
//**************************************************************************

// the target of a branch whose word or long displacement follows the opcode:
// both count from the displacement's own address
u32 m68k_disassembler::read_branch_16()
{
	// Saved before the read, which moves m_cpu_pc past the displacement. For a branch at 0x2000
	// the base is 0x2002, and a displacement of 0xfffe extends to -2 and leads back to 0x2000.
	u32 const base = m_cpu_pc;
	return base + u32(s32(s16(read_imm_16())));
}

u32 m68k_disassembler::read_branch_32()
{
	u32 const base = m_cpu_pc;
	// No sign extension is needed at full width: unsigned addition wraps modulo 2^32, so
	// 0xfffffffc moves the target four bytes back.
	return base + read_imm_32();
}

// The displacement is the signed low byte of the opcode, counted from the address after it: 0x60fe
// at 0x1000 gives 0x1002 - 2, a branch to itself. The byte values 0x00 and 0xff do not arrive
// here, since rows with a full mask take them for the word and long forms.
std::string m68k_disassembler::d68000_bra_8() { return text_format("bra     $%x", u32(m_cpu_pc + s32(s8(m_cpu_ir)))); }
std::string m68k_disassembler::d68000_bra_16() { return text_format("bra     $%x", read_branch_16()); }

std::string m68k_disassembler::d68000_bsr_8()
{
	// disassemble adds the flag to the returned length, which tells the caller that execution can
	// come back to the instruction after this one.
	m_flags = STEP_OVER;
	return text_format("bsr     $%x", u32(m_cpu_pc + s32(s8(m_cpu_ir))));
}

std::string m68k_disassembler::d68000_bsr_16()
{
	m_flags = STEP_OVER;
	return text_format("bsr     $%x", read_branch_16());
}

std::string m68k_disassembler::d68000_bcc_8()
{
	// Conditions 0 and 1 would be "t" and "f", but their words belong to bra and bsr, whose rows
	// fix more bits. The names left are two letters long, so the operands line up.
	return text_format("b%-2s     $%x", m_cc[(m_cpu_ir >> 8) & 0xf], u32(m_cpu_pc + s32(s8(m_cpu_ir))));
}

std::string m68k_disassembler::d68000_bcc_16()
{
	return text_format("b%-2s     $%x", m_cc[(m_cpu_ir >> 8) & 0xf], read_branch_16());
}

std::string m68k_disassembler::d68000_dbra()
{
	// dbra is the form of DBcc with the condition "f" and has a more specific row of its own. The
	// flag lets a debugger step over the loop instead of following each pass.
	m_flags = STEP_OVER;
	return text_format("dbra    D%d, $%x", reg_y(m_cpu_ir), read_branch_16());
}

std::string m68k_disassembler::d68000_dbcc()
{
	m_flags = STEP_OVER;
	// The displacement word follows the opcode directly, so read_branch_16 gives the target just
	// as for a plain branch. The counter register is in the low bits of the opcode.
	return text_format("db%-2s    D%d, $%x", m_cc[(m_cpu_ir >> 8) & 0xf], reg_y(m_cpu_ir), read_branch_16());
}

std::string m68k_disassembler::d68000_scc()
{
	// Here the one-letter names do occur, giving "st" and "sf"; %-2s pads them so that the operand
	// stays in its column.
	return text_format("s%-2s     %s", m_cc[(m_cpu_ir >> 8) & 0xf], get_ea_mode_str_8(m_cpu_ir));
}

std::string m68k_disassembler::d68000_jmp() { return ea_only("jmp     %s", 2); }

std::string m68k_disassembler::d68000_jsr()
{
	// The flag is a member and not part of the text, so it has to be set before the return.
	// ea_only does not touch it.
	m_flags = STEP_OVER;
	return ea_only("jsr     %s", 2);
}

std::string m68k_disassembler::d68000_rts()
{
	// STEP_OUT marks an instruction that leaves the current routine; rtr, rte, rtd and rtm set it
	// too.
	m_flags = STEP_OUT;
	return "rts";
}

std::string m68k_disassembler::d68000_rtr()
{
	m_flags = STEP_OUT;
	return "rtr";
}

std::string m68k_disassembler::d68000_rte()
{
	m_flags = STEP_OUT;
	return "rte";
}

std::string m68k_disassembler::d68000_trap() { return text_format("trap    #$%x", u32(m_cpu_ir & 0xf)); }

std::string m68k_disassembler::d68000_trapv()
{
	m_flags = STEP_OVER;
	return "trapv";
}

std::string m68k_disassembler::d68000_chk_16()
{
	m_flags = STEP_OVER;
	return ea_then_rx("chk.w   %s, D%d", 1);
}

std::string m68k_disassembler::d68000_nop() { return "nop"; }
std::string m68k_disassembler::d68000_reset() { return "reset"; }
std::string m68k_disassembler::d68000_stop() { return text_format("stop    %s", get_imm_str_s16()); }
std::string m68k_disassembler::d68000_illegal() { return data_word("ILLEGAL"); }
std::string m68k_disassembler::d68000_1010() { return data_word("opcode 1010"); }
std::string m68k_disassembler::d68000_1111() { return data_word("opcode 1111"); }

// The encoding is that of andi with an immediate as destination, a mode the general andi row
// refuses. The full-mask row catches the exact word, and the byte operand is read from the
// extension word.
std::string m68k_disassembler::d68000_andi_to_ccr() { return text_format("andi    %s, CCR", get_imm_str_u(0)); }
std::string m68k_disassembler::d68000_eori_to_ccr() { return text_format("eori    %s, CCR", get_imm_str_u(0)); }
std::string m68k_disassembler::d68000_ori_to_ccr() { return text_format("ori     %s, CCR", get_imm_str_u(0)); }
std::string m68k_disassembler::d68000_andi_to_sr() { return text_format("andi    %s, SR", get_imm_str_u16()); }
std::string m68k_disassembler::d68000_eori_to_sr() { return text_format("eori    %s, SR", get_imm_str_u16()); }
std::string m68k_disassembler::d68000_ori_to_sr() { return text_format("ori     %s, SR", get_imm_str_u16()); }
std::string m68k_disassembler::d68000_move_to_ccr() { return ea_only("move    %s, CCR", 0); }
std::string m68k_disassembler::d68000_move_to_sr() { return ea_only("move    %s, SR", 1); }
std::string m68k_disassembler::d68000_move_fr_sr() { return ea_only("move    SR, %s", 1); }
std::string m68k_disassembler::d68000_move_to_usp() { return text_format("move    A%d, USP", reg_y(m_cpu_ir)); }
std::string m68k_disassembler::d68000_move_fr_usp() { return text_format("move    USP, A%d", reg_y(m_cpu_ir)); }


//**************************************************************************
//  68010 ADDITIONS AND 68020 FORMS OF OLDER INSTRUCTIONS
//**************************************************************************

std::string m68k_disassembler::d68010_bkpt()
{
	// The mask lists the bits of m_cpu_type that may use the instruction, and 0xfc leaves out the
	// two lowest. The mark such as (1+) in the text is only a note for the reader and takes no
	// part in the check.
	if (auto const limit = limit_cpu_types(0xfc))
		return *limit;
	return text_format("bkpt #%d; (1+)", reg_y(m_cpu_ir));
}

std::string m68k_disassembler::d68010_rtd()
{
	if (auto const limit = limit_cpu_types(0xfc))
		return *limit;
	// Set after the type check, so that a refused opcode, which is shown as data, carries no step
	// flag.
	m_flags = STEP_OUT;
	return text_format("rtd     %s; (1+)", get_imm_str_s16());
}

std::string m68k_disassembler::d68010_movec()
{
	if (auto const limit = limit_cpu_types(0xfc))
		return *limit;
	u32 const extension = read_imm_16();
	// The control register numbers 0x004 to 0x007 have different names on ColdFire, so name and
	// tag depend on the type. The remaining numbers have one name whatever the type.
	bool const coldfire = (m_cpu_type & TYPE_COLDFIRE) != 0;
	std::string name;
	const char *tag = "?";
	switch (extension & 0xfff)
	{
	case 0x000: name = "SFC"; tag = "1+"; break;
	case 0x001: name = "DFC"; tag = "1+"; break;
	case 0x002: name = "CACR"; tag = "2+"; break;
	case 0x003: name = "TC"; tag = "4+"; break;
	case 0x004: name = coldfire ? "ACR0" : "ITT0"; tag = coldfire ? "CF" : "4+"; break;
	case 0x005: name = coldfire ? "ACR1" : "ITT1"; tag = coldfire ? "CF" : "4+"; break;
	case 0x006: name = coldfire ? "ACR2" : "DTT0"; tag = coldfire ? "CF" : "4+"; break;
	case 0x007: name = coldfire ? "ACR3" : "DTT1"; tag = coldfire ? "CF" : "4+"; break;
	case 0x800: name = "USP"; tag = "1+"; break;
	case 0x801: name = "VBR"; tag = "1+"; break;
	case 0x802: name = "CAAR"; tag = "2,3"; break;
	case 0x803: name = "MSP"; tag = "2+"; break;
	case 0x804: name = "ISP"; tag = "2+"; break;
	case 0x805: name = "MMUSR"; tag = "4+"; break;
	case 0x806: name = "URP"; tag = "4+"; break;
	case 0x807: name = "SRP"; tag = "4+"; break;
	case 0xc00: name = "ROMBAR0"; tag = "CF"; break;
	case 0xc01: name = "ROMBAR1"; tag = "CF"; break;
	case 0xc04: name = "RAMBAR0"; tag = "CF"; break;
	case 0xc05: name = "RAMBAR1"; tag = "CF"; break;
	case 0xc0c: name = "MPCR"; tag = "CF"; break;
	case 0xc0d: name = "EDRAMBAR"; tag = "CF"; break;
	case 0xc0e: name = "SECMBAR"; tag = "CF"; break;
	case 0xc0f: name = "MBAR"; tag = "CF"; break;
	// An unknown number is shown in hexadecimal with the tag "?". It has only twelve bits, so the
	// sign test in the helper is false and no minus sign can appear.
	default: name = make_signed_hex_str_16(u16(extension & 0xfff)); break;
	}
	char const letter = (extension & 0x8000) ? 'A' : 'D';
	u32 const number = (extension >> 12) & 7;
	// The lowest opcode bit gives the direction: 0x4e7b writes the control register and 0x4e7a
	// reads it. Both words share one row, whose mask leaves this bit open.
	if (m_cpu_ir & 1)
		return text_format("movec   %c%d, %s; (%s)", letter, number, name, tag);
	return text_format("movec   %s, %c%d; (%s)", name, letter, number, tag);
}

// Shared body of the three sizes. The direction is known only after the extension word has been
// read, so the caller supplies both formats, and each must list its conversions in its own operand
// order: letter, number, address or address, letter, number.
std::string m68k_disassembler::moves(const char *to_memory, const char *to_register, u32 size)
{
	if (auto const limit = limit_cpu_types(0xfc))
		return *limit;
	u32 const extension = read_imm_16();
	char const letter = (extension & 0x8000) ? 'A' : 'D';
	u32 const number = (extension >> 12) & 7;
	// The register word precedes the address words, so this call must stay below the read of the
	// extension.
	std::string const address = get_ea_mode_str(m_cpu_ir, size);
	if (extension & 0x0800)
		return text_format(to_memory, letter, number, address);
	return text_format(to_register, address, letter, number);
}

std::string m68k_disassembler::d68010_moves_8() { return moves("moves.b %c%d, %s; (1+)", "moves.b %s, %c%d; (1+)", 0); }
std::string m68k_disassembler::d68010_moves_16() { return moves("moves.w %c%d, %s; (1+)", "moves.w %s, %c%d; (1+)", 1); }
std::string m68k_disassembler::d68010_moves_32() { return moves("moves.l %c%d, %s; (1+)", "moves.l %s, %c%d; (1+)", 2); }

std::string m68k_disassembler::d68010_move_fr_ccr()
{
	if (auto const limit = limit_cpu_types(0xfc))
		return *limit;
	return ea_only("move    CCR, %s; (1+)", 0);
}

std::string m68k_disassembler::d68020_bcc_32()
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	// A displacement byte of 0xff selects the long form. Its row fixes that byte, so it is found
	// before the eight-bit Bcc row, which would otherwise read 0xff as a displacement of -1.
	return text_format("b%-2s     $%x; (2+)", m_cc[(m_cpu_ir >> 8) & 0xf], read_branch_32());
}

std::string m68k_disassembler::d68020_bra_32()
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	return text_format("bra     $%x; (2+)", read_branch_32());
}

std::string m68k_disassembler::d68020_bsr_32()
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	m_flags = STEP_OVER;
	return text_format("bsr     $%x; (2+)", read_branch_32());
}

std::string m68k_disassembler::d68020_link_32()
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	return text_format("link    A%d, %s; (2+)", reg_y(m_cpu_ir), get_imm_str_s32());
}

std::string m68k_disassembler::d68020_extb_32()
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	return text_format("extb.l  D%d; (2+)", reg_y(m_cpu_ir));
}

std::string m68k_disassembler::d68020_chk_32()
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	m_flags = STEP_OVER;
	return ea_then_rx("chk.l   %s, D%d; (2+)", 2);
}

// Serves the addressing modes that the 68000 tst rows refuse: address registers, PC-relative and
// immediate. They have rows of their own so that this type check applies to them alone, while the
// older modes stay available to every type.
std::string m68k_disassembler::tst_020(const char *format, u32 size)
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	return ea_only(format, size);
}

std::string m68k_disassembler::d68020_tst_pcdi_8() { return tst_020("tst.b   %s; (2+)", 0); }
std::string m68k_disassembler::d68020_tst_pcix_8() { return tst_020("tst.b   %s; (2+)", 0); }
std::string m68k_disassembler::d68020_tst_i_8() { return tst_020("tst.b   %s; (2+)", 0); }
std::string m68k_disassembler::d68020_tst_a_16() { return tst_020("tst.w   %s; (2+)", 1); }
std::string m68k_disassembler::d68020_tst_pcdi_16() { return tst_020("tst.w   %s; (2+)", 1); }
std::string m68k_disassembler::d68020_tst_pcix_16() { return tst_020("tst.w   %s; (2+)", 1); }
std::string m68k_disassembler::d68020_tst_i_16() { return tst_020("tst.w   %s; (2+)", 1); }
std::string m68k_disassembler::d68020_tst_a_32() { return tst_020("tst.l   %s; (2+)", 2); }
std::string m68k_disassembler::d68020_tst_pcdi_32() { return tst_020("tst.l   %s; (2+)", 2); }
std::string m68k_disassembler::d68020_tst_pcix_32() { return tst_020("tst.l   %s; (2+)", 2); }
std::string m68k_disassembler::d68020_tst_i_32() { return tst_020("tst.l   %s; (2+)", 2); }

// The PC-relative forms of cmpi, kept apart from the 68000 rows for their type check. The
// immediate still comes before the address words, which imm_s_then_ea sees to.
std::string m68k_disassembler::cmpi_020(const char *format, u32 size)
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	return imm_s_then_ea(format, size);
}

std::string m68k_disassembler::d68020_cmpi_pcdi_8() { return cmpi_020("cmpi.b  %s, %s; (2+)", 0); }
std::string m68k_disassembler::d68020_cmpi_pcix_8() { return cmpi_020("cmpi.b  %s, %s; (2+)", 0); }
std::string m68k_disassembler::d68020_cmpi_pcdi_16() { return cmpi_020("cmpi.w  %s, %s; (2+)", 1); }
std::string m68k_disassembler::d68020_cmpi_pcix_16() { return cmpi_020("cmpi.w  %s, %s; (2+)", 1); }
std::string m68k_disassembler::d68020_cmpi_pcdi_32() { return cmpi_020("cmpi.l  %s, %s; (2+)", 2); }
std::string m68k_disassembler::d68020_cmpi_pcix_32() { return cmpi_020("cmpi.l  %s, %s; (2+)", 2); }

std::string m68k_disassembler::d68020_trapcc_0()
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	m_flags = STEP_OVER;
	// The three TRAPcc forms use the Scc encodings for PC-relative and immediate operands, which
	// Scc cannot have. The low bits tell how much follows: 2 a word, 3 a long, 4 nothing.
	return text_format("trap%-2s; (2+)", m_cc[(m_cpu_ir >> 8) & 0xf]);
}

std::string m68k_disassembler::d68020_trapcc_16()
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	m_flags = STEP_OVER;
	return text_format("trap%-2s  %s; (2+)", m_cc[(m_cpu_ir >> 8) & 0xf], get_imm_str_u16());
}

std::string m68k_disassembler::d68020_trapcc_32()
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	m_flags = STEP_OVER;
	return text_format("trap%-2s  #$%x; (2+)", m_cc[(m_cpu_ir >> 8) & 0xf], read_imm_32());
}

std::string m68k_disassembler::d68020_callm()
{
	if (auto const limit = limit_cpu_types(0x48))
		return *limit;
	// The argument count precedes the address words in memory and is therefore read in a statement
	// of its own.
	std::string const count = get_imm_str_u(0);
	return text_format("callm   %s, %s; (2)", count, get_ea_mode_str_8(m_cpu_ir));
}

std::string m68k_disassembler::d68020_rtm()
{
	if (auto const limit = limit_cpu_types(0x48))
		return *limit;
	m_flags = STEP_OUT;
	// rtm takes the two register modes of the callm encoding, which callm itself does not accept.
	// Bit 3 is thus the choice between a data and an address register.
	return text_format("rtm     %c%d; (2+)", (m_cpu_ir & 8) ? 'A' : 'D', reg_y(m_cpu_ir));
}


//**************************************************************************
//  68020 BIT FIELD, COMPARE AND SWAP, BOUNDS, LONG MULTIPLY-DIVIDE, PACK
//**************************************************************************

std::string m68k_disassembler::bitfield(const char *format, bool with_register)
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	u32 const extension = read_imm_16();
	// Bit 11 decides whether the offset is a register or a number, and bit 5 does the same for the
	// width. The word 0x0108 gives {4:8}, and 0x0100 gives {4:32} because a width field of zero
	// means 32.
	std::string const offset = (extension & 0x0800)
			? text_format("D%d", (extension >> 6) & 7)
			: text_format("%d", (extension >> 6) & 31);
	std::string const width = (extension & 0x0020)
			? text_format("D%d", extension & 7)
			: text_format("%d", m_5bit_data_table[extension & 31]);
	std::string const address = get_ea_mode_str_8(m_cpu_ir);
	if (with_register)
		return text_format(format, (extension >> 12) & 7, address, offset, width);
	return text_format(format, address, offset, width);
}

std::string m68k_disassembler::d68020_bftst() { return bitfield("bftst   %s {%s:%s}; (2+)", false); }
std::string m68k_disassembler::d68020_bfextu() { return bitfield("bfextu  D%d, %s {%s:%s}; (2+)", true); }
std::string m68k_disassembler::d68020_bfchg() { return bitfield("bfchg   %s {%s:%s}; (2+)", false); }
std::string m68k_disassembler::d68020_bfexts() { return bitfield("bfexts  D%d, %s {%s:%s}; (2+)", true); }
std::string m68k_disassembler::d68020_bfclr() { return bitfield("bfclr   %s {%s:%s}; (2+)", false); }
std::string m68k_disassembler::d68020_bfffo() { return bitfield("bfffo   D%d, %s {%s:%s}; (2+)", true); }
std::string m68k_disassembler::d68020_bfset() { return bitfield("bfset   %s {%s:%s}; (2+)", false); }
std::string m68k_disassembler::d68020_bfins() { return bitfield("bfins   D%d, %s {%s:%s}; (2+)", true); }

std::string m68k_disassembler::cas(const char *format, u32 size)
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	// The compare register is in bits 2-0 and the update register in bits 8-6. The word is read
	// before get_ea_mode_str takes the address words that follow it.
	u32 const extension = read_imm_16();
	return text_format(format, extension & 7, (extension >> 6) & 7, get_ea_mode_str(m_cpu_ir, size));
}

std::string m68k_disassembler::d68020_cas_8() { return cas("cas.b   D%d, D%d, %s; (2+)", 0); }
std::string m68k_disassembler::d68020_cas_16() { return cas("cas.w   D%d, D%d, %s; (2+)", 1); }
std::string m68k_disassembler::d68020_cas_32() { return cas("cas.l   D%d, D%d, %s; (2+)", 2); }

std::string m68k_disassembler::cas2(const char *format)
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	// Two extension words of the same layout, read as one long: the first word, for the first
	// operand pair, lands in the upper half. Each field therefore occurs twice, 16 bits apart,
	// such as the compare registers at bits 18-16 and 2-0.
	u32 const x = read_imm_32();
	return text_format(format,
			(x >> 16) & 7, x & 7, (x >> 22) & 7, (x >> 6) & 7,
			(x & 0x80000000) ? 'A' : 'D', (x >> 28) & 7,
			(x & 0x8000) ? 'A' : 'D', (x >> 12) & 7);
}

std::string m68k_disassembler::d68020_cas2_16() { return cas2("cas2.w  D%d:D%d:D%d:D%d, (%c%d):(%c%d); (2+)"); }
std::string m68k_disassembler::d68020_cas2_32() { return cas2("cas2.l  D%d:D%d:D%d:D%d, (%c%d):(%c%d); (2+)"); }

std::string m68k_disassembler::chk2_cmp2(const char *format, u32 size)
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	u32 const extension = read_imm_16();
	// chk2 and cmp2 share the opcode word, and only bit 11 of the extension word tells them apart,
	// so the mnemonic is passed as the first string of the format.
	return text_format(format, (extension & 0x0800) ? "chk2" : "cmp2", get_ea_mode_str(m_cpu_ir, size),
			(extension & 0x8000) ? 'A' : 'D', (extension >> 12) & 7);
}

std::string m68k_disassembler::d68020_chk2_cmp2_8() { return chk2_cmp2("%s.b  %s, %c%d; (2+)", 0); }
std::string m68k_disassembler::d68020_chk2_cmp2_16() { return chk2_cmp2("%s.w  %s, %c%d; (2+)", 1); }
std::string m68k_disassembler::d68020_chk2_cmp2_32() { return chk2_cmp2("%s.l  %s, %c%d; (2+)", 2); }

std::string m68k_disassembler::d68020_mull()
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	u32 const extension = read_imm_16();
	// Signed and unsigned multiplication share one opcode word; bit 11 of the extension word
	// chooses. divl follows the same rule.
	char const sign = (extension & 0x0800) ? 's' : 'u';
	std::string const address = get_ea_mode_str_32(m_cpu_ir);
	// Bit 10 asks for a 64-bit product, which needs a register pair: the high half goes to the
	// register in bits 2-0, the low half to that in bits 14-12.
	if (extension & 0x0400)
		return text_format("mul%c.l %s, D%d-D%d; (2+)", sign, address, extension & 7, (extension >> 12) & 7);
	return text_format("mul%c.l  %s, D%d; (2+)", sign, address, (extension >> 12) & 7);
}

std::string m68k_disassembler::d68020_divl()
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	u32 const extension = read_imm_16();
	char const sign = (extension & 0x0800) ? 's' : 'u';
	u32 const remainder = extension & 7;
	u32 const quotient = (extension >> 12) & 7;
	std::string const address = get_ea_mode_str_32(m_cpu_ir);
	// Three forms: with bit 10 the dividend is 64 bits wide and held in the register pair; without
	// it, two different registers mean that a remainder is kept as well; the same register twice
	// means that only the quotient is kept, so one name is enough.
	if (extension & 0x0400)
		return text_format("div%c.l  %s, D%d:D%d; (2+)", sign, address, remainder, quotient);
	if (remainder != quotient)
		return text_format("div%cl.l %s, D%d:D%d; (2+)", sign, address, remainder, quotient);
	return text_format("div%c.l  %s, D%d; (2+)", sign, address, quotient);
}

std::string m68k_disassembler::pack_unpk(const char *format)
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	// The adjustment word is the only operand read from the stream, so the argument order is
	// harmless. The registers are printed source first, as for the other two-register forms.
	return text_format(format, reg_y(m_cpu_ir), reg_x(m_cpu_ir), get_imm_str_u16());
}

std::string m68k_disassembler::d68020_pack_rr() { return pack_unpk("pack    D%d, D%d, %s; (2+)"); }
std::string m68k_disassembler::d68020_pack_mm() { return pack_unpk("pack    -(A%d), -(A%d), %s; (2+)"); }
std::string m68k_disassembler::d68020_unpk_rr() { return pack_unpk("unpk    D%d, D%d, %s; (2+)"); }
std::string m68k_disassembler::d68020_unpk_mm() { return pack_unpk("unpk    -(A%d), -(A%d), %s; (2+)"); }


//**************************************************************************
//  COPROCESSOR INTERFACE AND 68040 ADDITIONS
//**************************************************************************

std::string m68k_disassembler::d68020_cpgen()
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	// Coprocessor instructions carry the coprocessor number in bits 11-9, and it is printed as a
	// digit in front of the mnemonic. Words with the number 0 or 1 are mostly taken by the more
	// specific PMMU and FPU rows.
	return text_format("%dgen    #$%x; (2-3)", reg_x(m_cpu_ir), read_imm_32());
}

std::string m68k_disassembler::d68020_cpscc()
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	// These words come before any belonging to the address, so all three reads have to stay in
	// this order. The condition is masked to six bits at the lookup, which keeps it inside m_cpcc.
	u32 const condition = read_imm_16();
	u32 const extension = read_imm_16();
	std::string const address = get_ea_mode_str_8(m_cpu_ir);
	return text_format("%ds%-4s  %s; (extension = %x) (2-3)", reg_x(m_cpu_ir), m_cpcc[condition & 0x3f], address, extension);
}

std::string m68k_disassembler::d68020_cpdbcc()
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	u32 const start = m_cpu_pc;
	u32 const condition = read_imm_16();
	u32 const extension = read_imm_16();
	u32 const target = start + u32(s32(s16(read_imm_16())));
	std::string const immediate = get_imm_str_s16();
	return text_format("%ddb%-4s D%d,%s; %x (extension = %x) (2-3)",
			reg_x(m_cpu_ir), m_cpcc[condition & 0x3f], reg_y(m_cpu_ir), immediate, target, extension);
}

std::string m68k_disassembler::cptrapcc(bool long_operand)
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	u32 const condition = read_imm_16();
	u32 const extension = read_imm_16();
	// The operand follows the two words read above, and its length depends on the form, so the
	// wrong choice here would shift the start of the next instruction.
	std::string const operand = long_operand ? text_format("#$%x", read_imm_32()) : get_imm_str_u16();
	return text_format("%dtrap%-4s %s; (extension = %x) (2-3)", reg_x(m_cpu_ir), m_cpcc[condition & 0x3f], operand, extension);
}

std::string m68k_disassembler::d68020_cptrapcc_0()
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	u32 const condition = read_imm_16();
	u32 const extension = read_imm_16();
	return text_format("%dtrap%-4s; (extension = %x) (2-3)", reg_x(m_cpu_ir), m_cpcc[condition & 0x3f], extension);
}

std::string m68k_disassembler::d68020_cptrapcc_16() { return cptrapcc(false); }
std::string m68k_disassembler::d68020_cptrapcc_32() { return cptrapcc(true); }

std::string m68k_disassembler::cpbcc(bool long_displacement)
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	u32 const start = m_cpu_pc;
	u32 const extension = read_imm_16();
	u32 const target = start + (long_displacement ? read_imm_32() : u32(s32(s16(read_imm_16()))));
	std::string const immediate = get_imm_str_s16();
	// Unlike the other conditional coprocessor forms, the branch has its condition in the low six
	// bits of the opcode word, so it is taken from m_cpu_ir.
	return text_format("%db%-4s  %s; %x (extension = %x) (2-3)",
			reg_x(m_cpu_ir), m_cpcc[m_cpu_ir & 0x3f], immediate, target, extension);
}

std::string m68k_disassembler::d68020_cpbcc_16() { return cpbcc(false); }
std::string m68k_disassembler::d68020_cpbcc_32() { return cpbcc(true); }

std::string m68k_disassembler::d68020_cpsave()
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	// Coprocessor 1 is the FPU, which has a mnemonic of its own. Other numbers are printed with
	// the generic form and the number in front.
	if (reg_x(m_cpu_ir) == 1)
		return ea_only("fsave   %s", 0);
	return text_format("%dsave   %s; (2-3)", reg_x(m_cpu_ir), get_ea_mode_str_8(m_cpu_ir));
}

std::string m68k_disassembler::d68020_cprestore()
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	if (reg_x(m_cpu_ir) == 1)
		return ea_only("frestore %s", 0);
	return text_format("%drestore %s; (2-3)", reg_x(m_cpu_ir), get_ea_mode_str_8(m_cpu_ir));
}

std::string m68k_disassembler::d68040_move16_pi_pi()
{
	if (auto const limit = limit_cpu_types(0x20))
		return *limit;
	// The second register is not in the opcode word but in bits 14-12 of an extension word, which
	// makes this form four bytes long.
	return text_format("move16  (A%d)+, (A%d)+; (4)", reg_y(m_cpu_ir), (read_imm_16() >> 12) & 7);
}

std::string m68k_disassembler::move16_absolute(const char *format, bool address_first)
{
	if (auto const limit = limit_cpu_types(0x20))
		return *limit;
	// The absolute address is a long after the opcode in all four forms. address_first decides
	// only the order of printing, and it must agree with the order of %s and %d in the format.
	std::string const address = text_format("#$%x", read_imm_32());
	if (address_first)
		return text_format(format, address, reg_y(m_cpu_ir));
	return text_format(format, reg_y(m_cpu_ir), address);
}

std::string m68k_disassembler::d68040_move16_pi_al() { return move16_absolute("move16  (A%d)+, %s; (4)", false); }
std::string m68k_disassembler::d68040_move16_al_pi() { return move16_absolute("move16  %s, (A%d)+; (4)", true); }
std::string m68k_disassembler::d68040_move16_ai_al() { return move16_absolute("move16  (A%d), %s; (4)", false); }
std::string m68k_disassembler::d68040_move16_al_ai() { return move16_absolute("move16  %s, (A%d); (4)", true); }

// Shared body of cinv and cpush, which bit 5 of the opcode separates in the rows. The line and
// page formats take a cache name and an address register, the format for the whole cache only the
// name, and the illegal text is returned without formatting.
std::string m68k_disassembler::cache_op(const char *illegal, const char *line, const char *page, const char *all)
{
	if (auto const limit = limit_cpu_types(0x20))
		return *limit;
	static const char *const cachetype[4] = { "nop", "data", "inst", "both" };
	const char *const cache = cachetype[(m_cpu_ir >> 6) & 3];
	// Bits 4-3 give the scope and bits 7-6 the caches. For 0xf4d8 both fields are 3, so the line
	// reads cinva both. Scope 0 is undefined and leaves the switch.
	switch ((m_cpu_ir >> 3) & 3)
	{
	case 1: return text_format(line, cache, reg_y(m_cpu_ir));
	case 2: return text_format(page, cache, reg_y(m_cpu_ir));
	case 3: return text_format(all, cache);
	}
	return illegal;
}

std::string m68k_disassembler::d68040_cinv()
{
	return cache_op("cinv (illegal scope); (4)", "cinvl   %s, (A%d); (4)", "cinvp   %s, (A%d); (4)", "cinva   %s; (4)");
}

std::string m68k_disassembler::d68040_cpush()
{
	return cache_op("cpush (illegal scope); (4)", "cpushl  %s, (A%d); (4)", "cpushp  %s, (A%d); (4)", "cpusha  %s; (4)");
}


//**************************************************************************
//  FPU AND PMMU INSTRUCTIONS
//**************************************************************************

// an FPU immediate is as long as its source format: the hex digits of its
// words, upper word first; a byte is the low byte of its word
std::string m68k_disassembler::get_fpu_imm_str(u32 format)
{
	// Number of words for each source format, in the order of the suffix table in d68040_fpu:
	// long, single, extended, packed, word, double, byte, packed. Too small a number would leave
	// part of the constant to be decoded as the next instruction.
	static const u8 s_words[8] = { 2, 2, 6, 6, 1, 4, 1, 6 };
	if (format == 6)
		return text_format("#$%x", read_imm_8());
	std::string text = "#$";
	bool leading = true;
	for (u32 i = 0; i < s_words[format]; i++)
	{
		u32 const word = read_imm_16();
		// Leading zero words are read but not printed. The last word is exempt, so that a constant
		// of zero still shows one digit.
		if (leading && !word && i + 1 < s_words[format])
			continue;
		// Only the first word printed may drop its leading zeros; later ones need four digits to
		// keep their place value. The long 0000 0005 gives #$5, and the single 3f80 0000 gives
		// #$3f800000.
		text += text_format(leading ? "%x" : "%04x", word);
		leading = false;
	}
	return text;
}

// Decodes the general FPU instruction from its extension word. Bits 15-13 choose the class: 0 and
// 2 are arithmetic from a register or from an effective address, 3 stores a register, 4 and 5 move
// control registers, 6 and 7 move register lists. Address words follow the extension word, so they
// are decoded only in branches that have an operand there.
std::string m68k_disassembler::d68040_fpu()
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	static const char *const s_suffix[8] = { ".l", ".s", ".x", ".p", ".w", ".d", ".b", ".p" };
	u32 const w = read_imm_16();
	u32 const src = (w >> 10) & 7;
	u32 const dst = (w >> 7) & 7;
	u32 const opmode = w & 0x7f;
	u32 const command = w >> 13;

	// Source format 7 in this class means the constant ROM, with the low seven bits as the offset.
	// It has no effective address, so it must return before one is decoded.
	if (command == 2 && src == 7)
		return text_format("fmovecr   #$%0x, fp%d", opmode, dst);

	if (command == 0 || command == 2)
	{
		const char *mnemonic;
		switch (opmode)
		{
		case 0x00: mnemonic = "fmove"; break;
		case 0x01: mnemonic = "fint"; break;
		case 0x02: mnemonic = "fsinh"; break;
		case 0x03: mnemonic = "fintrz"; break;
		case 0x04: mnemonic = "fsqrt"; break;
		case 0x06: mnemonic = "flognp1"; break;
		case 0x08: mnemonic = "fetoxm1"; break;
		case 0x09: mnemonic = "ftanh1"; break;
		case 0x0a: mnemonic = "fatan"; break;
		case 0x0c: mnemonic = "fasin"; break;
		case 0x0d: mnemonic = "fatanh"; break;
		case 0x0e: mnemonic = "fsin"; break;
		case 0x0f: mnemonic = "ftan"; break;
		case 0x10: mnemonic = "fetox"; break;
		case 0x11: mnemonic = "ftwotox"; break;
		case 0x12: mnemonic = "ftentox"; break;
		case 0x14: mnemonic = "flogn"; break;
		case 0x15: mnemonic = "flog10"; break;
		case 0x16: mnemonic = "flog2"; break;
		case 0x18: mnemonic = "fabs"; break;
		case 0x19: mnemonic = "fcosh"; break;
		case 0x1a: mnemonic = "fneg"; break;
		case 0x1c: mnemonic = "facos"; break;
		case 0x1d: mnemonic = "fcos"; break;
		case 0x1e: mnemonic = "fgetexp"; break;
		case 0x1f: mnemonic = "fgetman"; break;
		case 0x20: mnemonic = "fdiv"; break;
		case 0x21: mnemonic = "fmod"; break;
		case 0x22: mnemonic = "fadd"; break;
		case 0x23: mnemonic = "fmul"; break;
		case 0x24: mnemonic = "fsgldiv"; break;
		case 0x25: mnemonic = "frem"; break;
		case 0x26: mnemonic = "fscale"; break;
		case 0x27: mnemonic = "fsglmul"; break;
		case 0x28: mnemonic = "fsub"; break;
		// For fsincos the low three bits of the opmode hold the register for the cosine, so eight
		// opmodes share the name.
		case 0x30: case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x36: case 0x37: mnemonic = "fsincos"; break;
		case 0x38: mnemonic = "fcmp"; break;
		case 0x3a: mnemonic = "ftst"; break;
		case 0x41: mnemonic = "fssqrt"; break;
		case 0x45: mnemonic = "fdsqrt"; break;
		case 0x58: mnemonic = "fsabs"; break;
		case 0x5a: mnemonic = "fsneg"; break;
		case 0x5c: mnemonic = "fdabs"; break;
		case 0x5e: mnemonic = "fdneg"; break;
		case 0x60: mnemonic = "fsdiv"; break;
		case 0x62: mnemonic = "fsadd"; break;
		case 0x63: mnemonic = "fsmul"; break;
		case 0x64: mnemonic = "fddiv"; break;
		case 0x66: mnemonic = "fdadd"; break;
		case 0x67: mnemonic = "fdmul"; break;
		case 0x68: mnemonic = "fssub"; break;
		case 0x6c: mnemonic = "fdsub"; break;
		default: mnemonic = "FPU (?)"; break;
		}
		// Bit 14 separates class 2 from class 0. Without it the source is an FPU register, always
		// in extended precision, and no further word is read.
		if (!(w & 0x4000))
			return text_format("%s.x   FP%d, FP%d", mnemonic, src, dst);
		// An FPU immediate can be up to six words long, which get_ea_mode_str with its three sizes
		// cannot read, so this mode goes to get_fpu_imm_str. Other modes take the same extension
		// words whatever the operand format is.
		std::string const source = ((m_cpu_ir & 0x3f) == 0x3c) ? get_fpu_imm_str(src) : get_ea_mode_str_32(m_cpu_ir);
		return text_format("%s%s   %s, FP%d", mnemonic, s_suffix[src], source, dst);
	}

	if (command == 1)
		return "FPU (?) ";

	// The classes left all have an effective address, so its words are taken here once for every
	// case below.
	std::string const address = get_ea_mode_str_32(m_cpu_ir);
	switch (command)
	{
	case 3:
		// Packed decimal stores carry a k-factor in the low seven bits. Shifting left by 25 puts
		// its sign at bit 31, and the signed shift back extends it: 0x7d gives -3.
		if (src == 3)
			return text_format("fmove%s   FP%d, %s {#%d}", ".p", dst, address, s32(w << 25) >> 25);
		// The same packed store with the k-factor in a data register, whose number is in bits 6-4.
		if (src == 7)
			return text_format("fmove%s   FP%d, %s {D%d}", ".p", dst, address, (w >> 4) & 7);
		return text_format("fmove%s   FP%d, %s", s_suffix[src], dst, address);

	case 4:
	case 5:
	{
		std::string registers;
		if (w & 0x1000)
			registers += "fpcr";
		if (w & 0x0800)
			registers += "/fpsr";
		if (w & 0x0400)
			registers += "/fpiar";
		// Bit 13, the lowest bit of the class, gives the direction: class 4 loads the control
		// registers from the address and class 5 stores them. Classes 6 and 7 follow the same
		// rule.
		if (command == 4)
			return "fmovem.l   " + address + ", " + registers;
		return "fmovem.l   " + registers + ", " + address;
	}

	default:
	{
		// With bit 11 set the register list is not in the instruction but in a data register at
		// run time, so only that register can be named.
		if (w & 0x0800)
		{
			if (command == 6)
				return text_format("fmovem.x   %s, D%d", address, (w >> 4) & 7);
			return text_format("fmovem.x   D%d, %s", (w >> 4) & 7, address);
		}
		std::string registers;
		// Bit 12 gives the order of the list: when set, bit 0 stands for FP7 and bit 7 for FP0,
		// otherwise bit i stands for FPi. The mask 0x03 therefore means FP7 and FP6 in the one
		// case and FP0 and FP1 in the other.
		for (u32 i = 0; i < 8; i++)
			if (w & (1 << i))
				registers += text_format("FP%d ", (w & 0x1000) ? 7 - i : i);
		if (command == 6)
			return "fmovem.x   " + address + ", " + registers;
		return "fmovem.x   " + registers + ", " + address;
	}
	}
}

std::string m68k_disassembler::d68881_ftrap()
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	// The condition word comes first and the optional operand after it, so the condition is looked
	// up before the switch reads on.
	const char *const condition = m_cpcc[read_imm_16() & 0x3f];
	// The low bits give the operand size, as in TRAPcc. An undefined value is printed with its
	// number, and no operand is read for it.
	switch (m_cpu_ir & 7)
	{
	case 2: return text_format("ftrap%s.w   $%04x", condition, read_imm_16());
	case 3: return text_format("ftrap%s.l   $%08x", condition, read_imm_32());
	case 4: return text_format("ftrap%s", condition);
	}
	return text_format("ftrap%s<%d>?", condition, m_cpu_ir & 7);
}

// FBcc serves every type with an FPU, the 68020 with its 68881 included
std::string m68k_disassembler::fpu_branch(bool long_displacement)
{
	if (auto const limit = limit_cpu_types_020_up())
		return *limit;
	// Only one of the two readers runs, so the length is four or six bytes. Both return a finished
	// target, already wrapped to 32 bits.
	u32 const target = long_displacement ? read_branch_32() : read_branch_16();
	return text_format("fb%-s   $%x", m_cpcc[m_cpu_ir & 0x3f], target);
}

std::string m68k_disassembler::d68040_fbcc_16() { return fpu_branch(false); }
std::string m68k_disassembler::d68040_fbcc_32() { return fpu_branch(true); }

std::string m68k_disassembler::pmmu_branch(bool long_displacement)
{
	u32 const target = long_displacement ? read_branch_32() : read_branch_16();
	// The condition is in the opcode word, where only the low four bits are used, matching the
	// sixteen names in m_mmucond.
	return text_format("pb%s %x", m_mmucond[m_cpu_ir & 0xf], target);
}

std::string m68k_disassembler::d68851_pbcc16() { return pmmu_branch(false); }
std::string m68k_disassembler::d68851_pbcc32() { return pmmu_branch(true); }

std::string m68k_disassembler::d68851_pdbcc()
{
	u32 const start = m_cpu_pc;
	u32 const condition = read_imm_16();
	u32 const target = start + u32(s32(s16(read_imm_16())));
	return text_format("pb%s %x", m_mmucond[condition & 0xf], target);
}

std::string m68k_disassembler::d68851_p001() { return "MMU 001 group"; }

std::string m68k_disassembler::d68040_p000()
{
	// The mask leaves out bit 5 and the register number, so this test covers both directions:
	// 0xf548 is ptestw and 0xf568 is ptestr, each with (A0).
	if ((m_cpu_ir & 0xffd8) == 0xf548)
		return text_format("ptest%c  (A%d)", (m_cpu_ir & 0x20) ? 'r' : 'w', reg_y(m_cpu_ir));
	if ((m_cpu_ir & 0xffe0) == 0xf500)
	{
		// Bits 4-3 choose what is flushed. The first two forms name a page through an address
		// register; the other two cover all entries and ignore the register bits.
		switch ((m_cpu_ir >> 3) & 3)
		{
		case 0: return text_format("pflushn (A%d)", reg_y(m_cpu_ir));
		case 1: return text_format("pflush  (A%d)", reg_y(m_cpu_ir));
		case 2: return "pflushan";
		default: return "pflusha";
		}
	}
	return text_format("unknown instruction: %04x", m_cpu_ir);
}

std::string m68k_disassembler::d68851_p000()
{
	// The extension word decides which instruction this is, since the opcode word holds only the
	// effective address. It must be read before the address words that follow it.
	u32 const w = read_imm_16();
	std::string const address = get_ea_mode_str_32(m_cpu_ir);
	if ((w & 0xfde0) == 0x2000)
	{
		if (w & 0x0200)
			return text_format("pload   #%d, %s", (w >> 10) & 7, address);
		return text_format("pload   %s, #%d", address, (w >> 10) & 7);
	}
	if ((w & 0xe200) == 0x2000)
		return text_format("pflushr %x, %x, %s", w & 0x1f, (w >> 5) & 0xf, address);
	if (w == 0xa000)
		return text_format("pflushr %s", address);
	if (w == 0x2800)
		return text_format("pvalid  VAL, %s", address);
	if ((w & 0xfff8) == 0x2c00)
		return text_format("pvalid  A%d, %s", w & 0xf, address);
	u32 const command = w >> 13;
	if (command == 0 || command == 2)
	{
		// Bit 8 chooses the "pmovefd" mnemonic and bit 9 the direction. The format holds two plain
		// %s, so swapping the arguments is enough to turn the operands round: 0x4200 prints tc
		// first, 0x4000 prints it last.
		const char *const format = (w & 0x0100) ? "pmovefd %s, %s" : "pmove   %s, %s";
		const char *const name = m_mmuregs[(w >> 10) & 7];
		if (w & 0x0200)
			return text_format(format, name, address);
		return text_format(format, address, name);
	}
	if (command == 3)
	{
		// Bit 9 has the same meaning as in the other pmove forms: set, the MMU register is the
		// source.
		if (w & 0x0200)
			return text_format("pmove   mmusr, %s", address);
		return text_format("pmove   %s, mmusr", address);
	}
	if (command == 4)
	{
		// Bit 9 tells whether a read or a write access is tested. Bits 12-10 are the search level,
		// and the low five bits go to fc_to_string for the function code.
		char const direction = (w & 0x0200) ? 'r' : 'w';
		// With bit 8 set the instruction also returns the address of the last descriptor in the
		// address register of bits 7-5, which adds one operand to the line.
		if (w & 0x0100)
			return text_format("ptest%c  %s, %s, %d, @A%d", direction, fc_to_string(u16(w)), address, (w >> 10) & 7, (w >> 5) & 7);
		return text_format("ptest%c  %s, %s, %d", direction, fc_to_string(u16(w)), address, (w >> 10) & 7);
	}
	// Reached for the classes 1, 5, 6 and 7 that none of the tests above has claimed. The address
	// words are already consumed, so the length includes them.
	return text_format("pmove [unknown form] %s", address);
}


//**************************************************************************
//  INSTRUCTION ROWS
//**************************************************************************

// Among rows of equal mask bits the earlier row wins: FTRAPcc stands between
// the coprocessor TRAPcc rows so that 0xf27a is cpTRAPcc.W and 0xf27b and
// 0xf27c are FTRAPcc.
const m68k_disassembler::opcode_struct m68k_disassembler::m_opcode_info[] =
{
	// data movement and integer arithmetic
	{ &m68k_disassembler::d68000_move_8, 0xf000, 0x1000, 0xbff },
	{ &m68k_disassembler::d68000_move_16, 0xf000, 0x3000, 0xfff },
	{ &m68k_disassembler::d68000_move_32, 0xf000, 0x2000, 0xfff },
	{ &m68k_disassembler::d68000_movea_16, 0xf1c0, 0x3040, 0xfff },
	{ &m68k_disassembler::d68000_movea_32, 0xf1c0, 0x2040, 0xfff },
	{ &m68k_disassembler::d68000_moveq, 0xf100, 0x7000, 0x000 },
	{ &m68k_disassembler::d68000_movem_pd_16, 0xfff8, 0x48a0, 0x000 },
	{ &m68k_disassembler::d68000_movem_pd_32, 0xfff8, 0x48e0, 0x000 },
	{ &m68k_disassembler::d68000_movem_re_16, 0xffc0, 0x4880, 0x2f8 },
	{ &m68k_disassembler::d68000_movem_re_32, 0xffc0, 0x48c0, 0x2f8 },
	{ &m68k_disassembler::d68000_movem_er_16, 0xffc0, 0x4c80, 0x37b },
	{ &m68k_disassembler::d68000_movem_er_32, 0xffc0, 0x4cc0, 0x37b },
	{ &m68k_disassembler::d68000_movep_re_16, 0xf1f8, 0x0188, 0x000 },
	{ &m68k_disassembler::d68000_movep_re_32, 0xf1f8, 0x01c8, 0x000 },
	{ &m68k_disassembler::d68000_movep_er_16, 0xf1f8, 0x0108, 0x000 },
	{ &m68k_disassembler::d68000_movep_er_32, 0xf1f8, 0x0148, 0x000 },
	{ &m68k_disassembler::d68000_lea, 0xf1c0, 0x41c0, 0x27b },
	{ &m68k_disassembler::d68000_pea, 0xffc0, 0x4840, 0x27b },
	{ &m68k_disassembler::d68000_link_16, 0xfff8, 0x4e50, 0x000 },
	{ &m68k_disassembler::d68000_unlk, 0xfff8, 0x4e58, 0x000 },
	{ &m68k_disassembler::d68000_exg_dd, 0xf1f8, 0xc140, 0x000 },
	{ &m68k_disassembler::d68000_exg_aa, 0xf1f8, 0xc148, 0x000 },
	{ &m68k_disassembler::d68000_exg_da, 0xf1f8, 0xc188, 0x000 },
	{ &m68k_disassembler::d68000_swap, 0xfff8, 0x4840, 0x000 },
	{ &m68k_disassembler::d68000_ext_16, 0xfff8, 0x4880, 0x000 },
	{ &m68k_disassembler::d68000_ext_32, 0xfff8, 0x48c0, 0x000 },
	{ &m68k_disassembler::d68000_clr_8, 0xffc0, 0x4200, 0xbf8 },
	{ &m68k_disassembler::d68000_clr_16, 0xffc0, 0x4240, 0xbf8 },
	{ &m68k_disassembler::d68000_clr_32, 0xffc0, 0x4280, 0xbf8 },
	{ &m68k_disassembler::d68000_tst_8, 0xffc0, 0x4a00, 0xbf8 },
	{ &m68k_disassembler::d68000_tst_16, 0xffc0, 0x4a40, 0xbf8 },
	{ &m68k_disassembler::d68000_tst_32, 0xffc0, 0x4a80, 0xbf8 },
	{ &m68k_disassembler::d68000_add_er_8, 0xf1c0, 0xd000, 0xbff },
	{ &m68k_disassembler::d68000_add_er_16, 0xf1c0, 0xd040, 0xfff },
	{ &m68k_disassembler::d68000_add_er_32, 0xf1c0, 0xd080, 0xfff },
	{ &m68k_disassembler::d68000_add_re_8, 0xf1c0, 0xd100, 0x3f8 },
	{ &m68k_disassembler::d68000_add_re_16, 0xf1c0, 0xd140, 0x3f8 },
	{ &m68k_disassembler::d68000_add_re_32, 0xf1c0, 0xd180, 0x3f8 },
	{ &m68k_disassembler::d68000_adda_16, 0xf1c0, 0xd0c0, 0xfff },
	{ &m68k_disassembler::d68000_adda_32, 0xf1c0, 0xd1c0, 0xfff },
	{ &m68k_disassembler::d68000_addi_8, 0xffc0, 0x0600, 0xbf8 },
	{ &m68k_disassembler::d68000_addi_16, 0xffc0, 0x0640, 0xbf8 },
	{ &m68k_disassembler::d68000_addi_32, 0xffc0, 0x0680, 0xbf8 },
	{ &m68k_disassembler::d68000_addq_8, 0xf1c0, 0x5000, 0xbf8 },
	{ &m68k_disassembler::d68000_addq_16, 0xf1c0, 0x5040, 0xff8 },
	{ &m68k_disassembler::d68000_addq_32, 0xf1c0, 0x5080, 0xff8 },
	{ &m68k_disassembler::d68000_addx_rr_8, 0xf1f8, 0xd100, 0x000 },
	{ &m68k_disassembler::d68000_addx_rr_16, 0xf1f8, 0xd140, 0x000 },
	{ &m68k_disassembler::d68000_addx_rr_32, 0xf1f8, 0xd180, 0x000 },
	{ &m68k_disassembler::d68000_addx_mm_8, 0xf1f8, 0xd108, 0x000 },
	{ &m68k_disassembler::d68000_addx_mm_16, 0xf1f8, 0xd148, 0x000 },
	{ &m68k_disassembler::d68000_addx_mm_32, 0xf1f8, 0xd188, 0x000 },
	{ &m68k_disassembler::d68000_sub_er_8, 0xf1c0, 0x9000, 0xbff },
	{ &m68k_disassembler::d68000_sub_er_16, 0xf1c0, 0x9040, 0xfff },
	{ &m68k_disassembler::d68000_sub_er_32, 0xf1c0, 0x9080, 0xfff },
	{ &m68k_disassembler::d68000_sub_re_8, 0xf1c0, 0x9100, 0x3f8 },
	{ &m68k_disassembler::d68000_sub_re_16, 0xf1c0, 0x9140, 0x3f8 },
	{ &m68k_disassembler::d68000_sub_re_32, 0xf1c0, 0x9180, 0x3f8 },
	{ &m68k_disassembler::d68000_suba_16, 0xf1c0, 0x90c0, 0xfff },
	{ &m68k_disassembler::d68000_suba_32, 0xf1c0, 0x91c0, 0xfff },
	{ &m68k_disassembler::d68000_subi_8, 0xffc0, 0x0400, 0xbf8 },
	{ &m68k_disassembler::d68000_subi_16, 0xffc0, 0x0440, 0xbf8 },
	{ &m68k_disassembler::d68000_subi_32, 0xffc0, 0x0480, 0xbf8 },
	{ &m68k_disassembler::d68000_subq_8, 0xf1c0, 0x5100, 0xbf8 },
	{ &m68k_disassembler::d68000_subq_16, 0xf1c0, 0x5140, 0xff8 },
	{ &m68k_disassembler::d68000_subq_32, 0xf1c0, 0x5180, 0xff8 },
	{ &m68k_disassembler::d68000_subx_rr_8, 0xf1f8, 0x9100, 0x000 },
	{ &m68k_disassembler::d68000_subx_rr_16, 0xf1f8, 0x9140, 0x000 },
	{ &m68k_disassembler::d68000_subx_rr_32, 0xf1f8, 0x9180, 0x000 },
	{ &m68k_disassembler::d68000_subx_mm_8, 0xf1f8, 0x9108, 0x000 },
	{ &m68k_disassembler::d68000_subx_mm_16, 0xf1f8, 0x9148, 0x000 },
	{ &m68k_disassembler::d68000_subx_mm_32, 0xf1f8, 0x9188, 0x000 },
	{ &m68k_disassembler::d68000_cmp_8, 0xf1c0, 0xb000, 0xbff },
	{ &m68k_disassembler::d68000_cmp_16, 0xf1c0, 0xb040, 0xfff },
	{ &m68k_disassembler::d68000_cmp_32, 0xf1c0, 0xb080, 0xfff },
	{ &m68k_disassembler::d68000_cmpa_16, 0xf1c0, 0xb0c0, 0xfff },
	{ &m68k_disassembler::d68000_cmpa_32, 0xf1c0, 0xb1c0, 0xfff },
	{ &m68k_disassembler::d68000_cmpi_8, 0xffc0, 0x0c00, 0xbf8 },
	{ &m68k_disassembler::d68000_cmpi_16, 0xffc0, 0x0c40, 0xbf8 },
	{ &m68k_disassembler::d68000_cmpi_32, 0xffc0, 0x0c80, 0xbf8 },
	{ &m68k_disassembler::d68000_cmpm_8, 0xf1f8, 0xb108, 0x000 },
	{ &m68k_disassembler::d68000_cmpm_16, 0xf1f8, 0xb148, 0x000 },
	{ &m68k_disassembler::d68000_cmpm_32, 0xf1f8, 0xb188, 0x000 },
	{ &m68k_disassembler::d68000_neg_8, 0xffc0, 0x4400, 0xbf8 },
	{ &m68k_disassembler::d68000_neg_16, 0xffc0, 0x4440, 0xbf8 },
	{ &m68k_disassembler::d68000_neg_32, 0xffc0, 0x4480, 0xbf8 },
	{ &m68k_disassembler::d68000_negx_8, 0xffc0, 0x4000, 0xbf8 },
	{ &m68k_disassembler::d68000_negx_16, 0xffc0, 0x4040, 0xbf8 },
	{ &m68k_disassembler::d68000_negx_32, 0xffc0, 0x4080, 0xbf8 },
	{ &m68k_disassembler::d68000_mulu, 0xf1c0, 0xc0c0, 0xbff },
	{ &m68k_disassembler::d68000_muls, 0xf1c0, 0xc1c0, 0xbff },
	{ &m68k_disassembler::d68000_divu, 0xf1c0, 0x80c0, 0xbff },
	{ &m68k_disassembler::d68000_divs, 0xf1c0, 0x81c0, 0xbff },

	// logical, bit, shift and decimal instructions
	{ &m68k_disassembler::d68000_and_er_8, 0xf1c0, 0xc000, 0xbff },
	{ &m68k_disassembler::d68000_and_er_16, 0xf1c0, 0xc040, 0xbff },
	{ &m68k_disassembler::d68000_and_er_32, 0xf1c0, 0xc080, 0xbff },
	{ &m68k_disassembler::d68000_and_re_8, 0xf1c0, 0xc100, 0x3f8 },
	{ &m68k_disassembler::d68000_and_re_16, 0xf1c0, 0xc140, 0x3f8 },
	{ &m68k_disassembler::d68000_and_re_32, 0xf1c0, 0xc180, 0x3f8 },
	{ &m68k_disassembler::d68000_or_er_8, 0xf1c0, 0x8000, 0xbff },
	{ &m68k_disassembler::d68000_or_er_16, 0xf1c0, 0x8040, 0xbff },
	{ &m68k_disassembler::d68000_or_er_32, 0xf1c0, 0x8080, 0xbff },
	{ &m68k_disassembler::d68000_or_re_8, 0xf1c0, 0x8100, 0x3f8 },
	{ &m68k_disassembler::d68000_or_re_16, 0xf1c0, 0x8140, 0x3f8 },
	{ &m68k_disassembler::d68000_or_re_32, 0xf1c0, 0x8180, 0x3f8 },
	{ &m68k_disassembler::d68000_eor_8, 0xf1c0, 0xb100, 0xbf8 },
	{ &m68k_disassembler::d68000_eor_16, 0xf1c0, 0xb140, 0xbf8 },
	{ &m68k_disassembler::d68000_eor_32, 0xf1c0, 0xb180, 0xbf8 },
	{ &m68k_disassembler::d68000_not_8, 0xffc0, 0x4600, 0xbf8 },
	{ &m68k_disassembler::d68000_not_16, 0xffc0, 0x4640, 0xbf8 },
	{ &m68k_disassembler::d68000_not_32, 0xffc0, 0x4680, 0xbf8 },
	{ &m68k_disassembler::d68000_andi_8, 0xffc0, 0x0200, 0xbf8 },
	{ &m68k_disassembler::d68000_andi_16, 0xffc0, 0x0240, 0xbf8 },
	{ &m68k_disassembler::d68000_andi_32, 0xffc0, 0x0280, 0xbf8 },
	{ &m68k_disassembler::d68000_ori_8, 0xffc0, 0x0000, 0xbf8 },
	{ &m68k_disassembler::d68000_ori_16, 0xffc0, 0x0040, 0xbf8 },
	{ &m68k_disassembler::d68000_ori_32, 0xffc0, 0x0080, 0xbf8 },
	{ &m68k_disassembler::d68000_eori_8, 0xffc0, 0x0a00, 0xbf8 },
	{ &m68k_disassembler::d68000_eori_16, 0xffc0, 0x0a40, 0xbf8 },
	{ &m68k_disassembler::d68000_eori_32, 0xffc0, 0x0a80, 0xbf8 },
	{ &m68k_disassembler::d68000_btst_r, 0xf1c0, 0x0100, 0xbff },
	{ &m68k_disassembler::d68000_btst_s, 0xffc0, 0x0800, 0xbfb },
	{ &m68k_disassembler::d68000_bchg_r, 0xf1c0, 0x0140, 0xbf8 },
	{ &m68k_disassembler::d68000_bchg_s, 0xffc0, 0x0840, 0xbf8 },
	{ &m68k_disassembler::d68000_bclr_r, 0xf1c0, 0x0180, 0xbf8 },
	{ &m68k_disassembler::d68000_bclr_s, 0xffc0, 0x0880, 0xbf8 },
	{ &m68k_disassembler::d68000_bset_r, 0xf1c0, 0x01c0, 0xbf8 },
	{ &m68k_disassembler::d68000_bset_s, 0xffc0, 0x08c0, 0xbf8 },
	{ &m68k_disassembler::d68000_tas, 0xffc0, 0x4ac0, 0xbf8 },
	{ &m68k_disassembler::d68000_asr_s_8, 0xf1f8, 0xe000, 0x000 },
	{ &m68k_disassembler::d68000_asr_s_16, 0xf1f8, 0xe040, 0x000 },
	{ &m68k_disassembler::d68000_asr_s_32, 0xf1f8, 0xe080, 0x000 },
	{ &m68k_disassembler::d68000_asr_r_8, 0xf1f8, 0xe020, 0x000 },
	{ &m68k_disassembler::d68000_asr_r_16, 0xf1f8, 0xe060, 0x000 },
	{ &m68k_disassembler::d68000_asr_r_32, 0xf1f8, 0xe0a0, 0x000 },
	{ &m68k_disassembler::d68000_asr_ea, 0xffc0, 0xe0c0, 0x3f8 },
	{ &m68k_disassembler::d68000_asl_s_8, 0xf1f8, 0xe100, 0x000 },
	{ &m68k_disassembler::d68000_asl_s_16, 0xf1f8, 0xe140, 0x000 },
	{ &m68k_disassembler::d68000_asl_s_32, 0xf1f8, 0xe180, 0x000 },
	{ &m68k_disassembler::d68000_asl_r_8, 0xf1f8, 0xe120, 0x000 },
	{ &m68k_disassembler::d68000_asl_r_16, 0xf1f8, 0xe160, 0x000 },
	{ &m68k_disassembler::d68000_asl_r_32, 0xf1f8, 0xe1a0, 0x000 },
	{ &m68k_disassembler::d68000_asl_ea, 0xffc0, 0xe1c0, 0x3f8 },
	{ &m68k_disassembler::d68000_lsr_s_8, 0xf1f8, 0xe008, 0x000 },
	{ &m68k_disassembler::d68000_lsr_s_16, 0xf1f8, 0xe048, 0x000 },
	{ &m68k_disassembler::d68000_lsr_s_32, 0xf1f8, 0xe088, 0x000 },
	{ &m68k_disassembler::d68000_lsr_r_8, 0xf1f8, 0xe028, 0x000 },
	{ &m68k_disassembler::d68000_lsr_r_16, 0xf1f8, 0xe068, 0x000 },
	{ &m68k_disassembler::d68000_lsr_r_32, 0xf1f8, 0xe0a8, 0x000 },
	{ &m68k_disassembler::d68000_lsr_ea, 0xffc0, 0xe2c0, 0x3f8 },
	{ &m68k_disassembler::d68000_lsl_s_8, 0xf1f8, 0xe108, 0x000 },
	{ &m68k_disassembler::d68000_lsl_s_16, 0xf1f8, 0xe148, 0x000 },
	{ &m68k_disassembler::d68000_lsl_s_32, 0xf1f8, 0xe188, 0x000 },
	{ &m68k_disassembler::d68000_lsl_r_8, 0xf1f8, 0xe128, 0x000 },
	{ &m68k_disassembler::d68000_lsl_r_16, 0xf1f8, 0xe168, 0x000 },
	{ &m68k_disassembler::d68000_lsl_r_32, 0xf1f8, 0xe1a8, 0x000 },
	{ &m68k_disassembler::d68000_lsl_ea, 0xffc0, 0xe3c0, 0x3f8 },
	{ &m68k_disassembler::d68000_ror_s_8, 0xf1f8, 0xe018, 0x000 },
	{ &m68k_disassembler::d68000_ror_s_16, 0xf1f8, 0xe058, 0x000 },
	{ &m68k_disassembler::d68000_ror_s_32, 0xf1f8, 0xe098, 0x000 },
	{ &m68k_disassembler::d68000_ror_r_8, 0xf1f8, 0xe038, 0x000 },
	{ &m68k_disassembler::d68000_ror_r_16, 0xf1f8, 0xe078, 0x000 },
	{ &m68k_disassembler::d68000_ror_r_32, 0xf1f8, 0xe0b8, 0x000 },
	{ &m68k_disassembler::d68000_ror_ea, 0xffc0, 0xe6c0, 0x3f8 },
	{ &m68k_disassembler::d68000_rol_s_8, 0xf1f8, 0xe118, 0x000 },
	{ &m68k_disassembler::d68000_rol_s_16, 0xf1f8, 0xe158, 0x000 },
	{ &m68k_disassembler::d68000_rol_s_32, 0xf1f8, 0xe198, 0x000 },
	{ &m68k_disassembler::d68000_rol_r_8, 0xf1f8, 0xe138, 0x000 },
	{ &m68k_disassembler::d68000_rol_r_16, 0xf1f8, 0xe178, 0x000 },
	{ &m68k_disassembler::d68000_rol_r_32, 0xf1f8, 0xe1b8, 0x000 },
	{ &m68k_disassembler::d68000_rol_ea, 0xffc0, 0xe7c0, 0x3f8 },
	{ &m68k_disassembler::d68000_roxr_s_8, 0xf1f8, 0xe010, 0x000 },
	{ &m68k_disassembler::d68000_roxr_s_16, 0xf1f8, 0xe050, 0x000 },
	{ &m68k_disassembler::d68000_roxr_s_32, 0xf1f8, 0xe090, 0x000 },
	{ &m68k_disassembler::d68000_roxr_r_8, 0xf1f8, 0xe030, 0x000 },
	{ &m68k_disassembler::d68000_roxr_r_16, 0xf1f8, 0xe070, 0x000 },
	{ &m68k_disassembler::d68000_roxr_r_32, 0xf1f8, 0xe0b0, 0x000 },
	{ &m68k_disassembler::d68000_roxr_ea, 0xffc0, 0xe4c0, 0x3f8 },
	{ &m68k_disassembler::d68000_roxl_s_8, 0xf1f8, 0xe110, 0x000 },
	{ &m68k_disassembler::d68000_roxl_s_16, 0xf1f8, 0xe150, 0x000 },
	{ &m68k_disassembler::d68000_roxl_s_32, 0xf1f8, 0xe190, 0x000 },
	{ &m68k_disassembler::d68000_roxl_r_8, 0xf1f8, 0xe130, 0x000 },
	{ &m68k_disassembler::d68000_roxl_r_16, 0xf1f8, 0xe170, 0x000 },
	{ &m68k_disassembler::d68000_roxl_r_32, 0xf1f8, 0xe1b0, 0x000 },
	{ &m68k_disassembler::d68000_roxl_ea, 0xffc0, 0xe5c0, 0x3f8 },
	{ &m68k_disassembler::d68000_abcd_rr, 0xf1f8, 0xc100, 0x000 },
	{ &m68k_disassembler::d68000_abcd_mm, 0xf1f8, 0xc108, 0x000 },
	{ &m68k_disassembler::d68000_sbcd_rr, 0xf1f8, 0x8100, 0x000 },
	{ &m68k_disassembler::d68000_sbcd_mm, 0xf1f8, 0x8108, 0x000 },
	{ &m68k_disassembler::d68000_nbcd, 0xffc0, 0x4800, 0xbf8 },

	// program control and system instructions
	{ &m68k_disassembler::d68000_bra_8, 0xff00, 0x6000, 0x000 },
	{ &m68k_disassembler::d68000_bra_16, 0xffff, 0x6000, 0x000 },
	{ &m68k_disassembler::d68000_bsr_8, 0xff00, 0x6100, 0x000 },
	{ &m68k_disassembler::d68000_bsr_16, 0xffff, 0x6100, 0x000 },
	{ &m68k_disassembler::d68000_bcc_8, 0xf000, 0x6000, 0x000 },
	{ &m68k_disassembler::d68000_bcc_16, 0xf0ff, 0x6000, 0x000 },
	{ &m68k_disassembler::d68000_dbra, 0xfff8, 0x51c8, 0x000 },
	{ &m68k_disassembler::d68000_dbcc, 0xf0f8, 0x50c8, 0x000 },
	{ &m68k_disassembler::d68000_scc, 0xf0c0, 0x50c0, 0xbf8 },
	{ &m68k_disassembler::d68000_jmp, 0xffc0, 0x4ec0, 0x27b },
	{ &m68k_disassembler::d68000_jsr, 0xffc0, 0x4e80, 0x27b },
	{ &m68k_disassembler::d68000_rts, 0xffff, 0x4e75, 0x000 },
	{ &m68k_disassembler::d68000_rtr, 0xffff, 0x4e77, 0x000 },
	{ &m68k_disassembler::d68000_rte, 0xffff, 0x4e73, 0x000 },
	{ &m68k_disassembler::d68000_trap, 0xfff0, 0x4e40, 0x000 },
	{ &m68k_disassembler::d68000_trapv, 0xffff, 0x4e76, 0x000 },
	{ &m68k_disassembler::d68000_chk_16, 0xf1c0, 0x4180, 0xbff },
	{ &m68k_disassembler::d68000_nop, 0xffff, 0x4e71, 0x000 },
	{ &m68k_disassembler::d68000_reset, 0xffff, 0x4e70, 0x000 },
	{ &m68k_disassembler::d68000_stop, 0xffff, 0x4e72, 0x000 },
	{ &m68k_disassembler::d68000_illegal, 0xffff, 0x4afc, 0x000 },
	{ &m68k_disassembler::d68000_1010, 0xf000, 0xa000, 0x000 },
	{ &m68k_disassembler::d68000_1111, 0xf000, 0xf000, 0x000 },
	{ &m68k_disassembler::d68000_andi_to_ccr, 0xffff, 0x023c, 0x000 },
	{ &m68k_disassembler::d68000_eori_to_ccr, 0xffff, 0x0a3c, 0x000 },
	{ &m68k_disassembler::d68000_ori_to_ccr, 0xffff, 0x003c, 0x000 },
	{ &m68k_disassembler::d68000_andi_to_sr, 0xffff, 0x027c, 0x000 },
	{ &m68k_disassembler::d68000_eori_to_sr, 0xffff, 0x0a7c, 0x000 },
	{ &m68k_disassembler::d68000_ori_to_sr, 0xffff, 0x007c, 0x000 },
	{ &m68k_disassembler::d68000_move_to_ccr, 0xffc0, 0x44c0, 0xbff },
	{ &m68k_disassembler::d68000_move_to_sr, 0xffc0, 0x46c0, 0xbff },
	{ &m68k_disassembler::d68000_move_fr_sr, 0xffc0, 0x40c0, 0xbf8 },
	{ &m68k_disassembler::d68000_move_to_usp, 0xfff8, 0x4e60, 0x000 },
	{ &m68k_disassembler::d68000_move_fr_usp, 0xfff8, 0x4e68, 0x000 },

	// 68010 additions and 68020 forms of older instructions
	{ &m68k_disassembler::d68010_bkpt, 0xfff8, 0x4848, 0x000 },
	{ &m68k_disassembler::d68010_rtd, 0xffff, 0x4e74, 0x000 },
	{ &m68k_disassembler::d68010_movec, 0xfffe, 0x4e7a, 0x000 },
	{ &m68k_disassembler::d68010_moves_8, 0xffc0, 0x0e00, 0x3f8 },
	{ &m68k_disassembler::d68010_moves_16, 0xffc0, 0x0e40, 0x3f8 },
	{ &m68k_disassembler::d68010_moves_32, 0xffc0, 0x0e80, 0x3f8 },
	{ &m68k_disassembler::d68010_move_fr_ccr, 0xffc0, 0x42c0, 0xbf8 },
	{ &m68k_disassembler::d68020_bcc_32, 0xf0ff, 0x60ff, 0x000 },
	{ &m68k_disassembler::d68020_bra_32, 0xffff, 0x60ff, 0x000 },
	{ &m68k_disassembler::d68020_bsr_32, 0xffff, 0x61ff, 0x000 },
	{ &m68k_disassembler::d68020_link_32, 0xfff8, 0x4808, 0x000 },
	{ &m68k_disassembler::d68020_extb_32, 0xfff8, 0x49c0, 0x000 },
	{ &m68k_disassembler::d68020_chk_32, 0xf1c0, 0x4100, 0xbff },
	{ &m68k_disassembler::d68020_tst_pcdi_8, 0xffff, 0x4a3a, 0x000 },
	{ &m68k_disassembler::d68020_tst_pcix_8, 0xffff, 0x4a3b, 0x000 },
	{ &m68k_disassembler::d68020_tst_i_8, 0xffff, 0x4a3c, 0x000 },
	{ &m68k_disassembler::d68020_tst_a_16, 0xfff8, 0x4a48, 0x000 },
	{ &m68k_disassembler::d68020_tst_pcdi_16, 0xffff, 0x4a7a, 0x000 },
	{ &m68k_disassembler::d68020_tst_pcix_16, 0xffff, 0x4a7b, 0x000 },
	{ &m68k_disassembler::d68020_tst_i_16, 0xffff, 0x4a7c, 0x000 },
	{ &m68k_disassembler::d68020_tst_a_32, 0xfff8, 0x4a88, 0x000 },
	{ &m68k_disassembler::d68020_tst_pcdi_32, 0xffff, 0x4aba, 0x000 },
	{ &m68k_disassembler::d68020_tst_pcix_32, 0xffff, 0x4abb, 0x000 },
	{ &m68k_disassembler::d68020_tst_i_32, 0xffff, 0x4abc, 0x000 },
	{ &m68k_disassembler::d68020_cmpi_pcdi_8, 0xffff, 0x0c3a, 0x000 },
	{ &m68k_disassembler::d68020_cmpi_pcix_8, 0xffff, 0x0c3b, 0x000 },
	{ &m68k_disassembler::d68020_cmpi_pcdi_16, 0xffff, 0x0c7a, 0x000 },
	{ &m68k_disassembler::d68020_cmpi_pcix_16, 0xffff, 0x0c7b, 0x000 },
	{ &m68k_disassembler::d68020_cmpi_pcdi_32, 0xffff, 0x0cba, 0x000 },
	{ &m68k_disassembler::d68020_cmpi_pcix_32, 0xffff, 0x0cbb, 0x000 },
	{ &m68k_disassembler::d68020_trapcc_0, 0xf0ff, 0x50fc, 0x000 },
	{ &m68k_disassembler::d68020_trapcc_16, 0xf0ff, 0x50fa, 0x000 },
	{ &m68k_disassembler::d68020_trapcc_32, 0xf0ff, 0x50fb, 0x000 },
	{ &m68k_disassembler::d68020_callm, 0xffc0, 0x06c0, 0x27b },
	{ &m68k_disassembler::d68020_rtm, 0xfff0, 0x06c0, 0x000 },

	// 68020 bit field, compare and swap, bounds, long multiply-divide and pack
	{ &m68k_disassembler::d68020_bftst, 0xffc0, 0xe8c0, 0xa7b },
	{ &m68k_disassembler::d68020_bfextu, 0xffc0, 0xe9c0, 0xa7b },
	{ &m68k_disassembler::d68020_bfchg, 0xffc0, 0xeac0, 0xa78 },
	{ &m68k_disassembler::d68020_bfexts, 0xffc0, 0xebc0, 0xa7b },
	{ &m68k_disassembler::d68020_bfclr, 0xffc0, 0xecc0, 0xa78 },
	{ &m68k_disassembler::d68020_bfffo, 0xffc0, 0xedc0, 0xa7b },
	{ &m68k_disassembler::d68020_bfset, 0xffc0, 0xeec0, 0xa78 },
	{ &m68k_disassembler::d68020_bfins, 0xffc0, 0xefc0, 0xa78 },
	{ &m68k_disassembler::d68020_cas_8, 0xffc0, 0x0ac0, 0x3f8 },
	{ &m68k_disassembler::d68020_cas_16, 0xffc0, 0x0cc0, 0x3f8 },
	{ &m68k_disassembler::d68020_cas_32, 0xffc0, 0x0ec0, 0x3f8 },
	{ &m68k_disassembler::d68020_cas2_16, 0xffff, 0x0cfc, 0x000 },
	{ &m68k_disassembler::d68020_cas2_32, 0xffff, 0x0efc, 0x000 },
	{ &m68k_disassembler::d68020_chk2_cmp2_8, 0xffc0, 0x00c0, 0x27b },
	{ &m68k_disassembler::d68020_chk2_cmp2_16, 0xffc0, 0x02c0, 0x27b },
	{ &m68k_disassembler::d68020_chk2_cmp2_32, 0xffc0, 0x04c0, 0x27b },
	{ &m68k_disassembler::d68020_mull, 0xffc0, 0x4c00, 0xbff },
	{ &m68k_disassembler::d68020_divl, 0xffc0, 0x4c40, 0xbff },
	{ &m68k_disassembler::d68020_pack_rr, 0xf1f8, 0x8140, 0x000 },
	{ &m68k_disassembler::d68020_pack_mm, 0xf1f8, 0x8148, 0x000 },
	{ &m68k_disassembler::d68020_unpk_rr, 0xf1f8, 0x8180, 0x000 },
	{ &m68k_disassembler::d68020_unpk_mm, 0xf1f8, 0x8188, 0x000 },

	// coprocessor interface and 68040 additions
	{ &m68k_disassembler::d68020_cpgen, 0xf1c0, 0xf000, 0x000 },
	{ &m68k_disassembler::d68020_cpscc, 0xf1c0, 0xf040, 0xbf8 },
	{ &m68k_disassembler::d68020_cpdbcc, 0xf1f8, 0xf048, 0x000 },
	{ &m68k_disassembler::d68020_cptrapcc_16, 0xf1ff, 0xf07a, 0x000 },
	{ &m68k_disassembler::d68881_ftrap, 0xfff8, 0xf278, 0x000 },
	{ &m68k_disassembler::d68020_cptrapcc_32, 0xf1ff, 0xf07b, 0x000 },
	{ &m68k_disassembler::d68020_cptrapcc_0, 0xf1ff, 0xf07c, 0x000 },
	{ &m68k_disassembler::d68020_cpbcc_16, 0xf1c0, 0xf080, 0x000 },
	{ &m68k_disassembler::d68020_cpbcc_32, 0xf1c0, 0xf0c0, 0x000 },
	{ &m68k_disassembler::d68020_cpsave, 0xf1c0, 0xf100, 0x2f8 },
	{ &m68k_disassembler::d68020_cprestore, 0xf1c0, 0xf140, 0x37f },
	{ &m68k_disassembler::d68040_move16_pi_pi, 0xfff8, 0xf620, 0x000 },
	{ &m68k_disassembler::d68040_move16_pi_al, 0xfff8, 0xf600, 0x000 },
	{ &m68k_disassembler::d68040_move16_al_pi, 0xfff8, 0xf608, 0x000 },
	{ &m68k_disassembler::d68040_move16_ai_al, 0xfff8, 0xf610, 0x000 },
	{ &m68k_disassembler::d68040_move16_al_ai, 0xfff8, 0xf618, 0x000 },
	{ &m68k_disassembler::d68040_cinv, 0xff20, 0xf400, 0x000 },
	{ &m68k_disassembler::d68040_cpush, 0xff20, 0xf420, 0x000 },

	// FPU and PMMU instructions
	{ &m68k_disassembler::d68040_fpu, 0xffc0, 0xf200, 0x000 },
	{ &m68k_disassembler::d68040_fbcc_16, 0xffc0, 0xf280, 0x000 },
	{ &m68k_disassembler::d68040_fbcc_32, 0xffc0, 0xf2c0, 0x000 },
	{ &m68k_disassembler::d68851_p000, 0xffc0, 0xf000, 0x000 },
	{ &m68k_disassembler::d68851_p001, 0xffc0, 0xf040, 0x000 },
	{ &m68k_disassembler::d68851_pdbcc, 0xfff8, 0xf048, 0x000 },
	{ &m68k_disassembler::d68851_pbcc16, 0xffc0, 0xf080, 0x000 },
	{ &m68k_disassembler::d68851_pbcc32, 0xffc0, 0xf0c0, 0x000 },
	{ &m68k_disassembler::d68040_p000, 0xff80, 0xf500, 0x000 },

	{ nullptr, 0, 0, 0 }
};
