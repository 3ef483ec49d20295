// The TMS57002 disassembler. A word holds a category 3 instruction when
// bits 18-23 are all ones, else a category 1 operation (bits 18-25) and a
// category 2 operation (bits 11-17) that share the addressing bits 7-10.
#include "cpu/tms57002/tms57002dasm.h"

#include "strformat.h"

#include <iterator>
#include <ostream>

namespace {

// operand kinds of a text: none, data, coefficient, data then coefficient
enum operands : u8 { OP_NONE, OP_D, OP_C, OP_DC };

// The number of %s in format must agree with kind: none for OP_NONE, one for OP_D or OP_C, two for
// OP_DC.
struct text
{
	const char *format;
	operands kind;
};

// Indexed directly by the category 1 code, so position is meaning: an entry added or removed in
// the middle renames every code after it. A null format marks a code with no mnemonic; code 0 is
// one of them and is printed as nothing.
constexpr text cat1_texts[0x3A] = {
	{ nullptr, OP_NONE }, { "abs", OP_NONE }, { "neg", OP_NONE }, { "add %s,a", OP_D },
	{ "add %s,a", OP_C }, { "add %s,m", OP_D }, { "add %s,m", OP_C }, { "add %s,%s", OP_DC },
	{ "adds %s", OP_D }, { "sub %s,a", OP_D }, { "sub %s,a", OP_C }, { "sub %s,m", OP_D },
	{ "sub %s,m", OP_C }, { "sub %s,%s", OP_DC }, { nullptr, OP_NONE }, { nullptr, OP_NONE },
	{ "zacc", OP_NONE }, { "lacd %s", OP_D }, { "lacc %s", OP_C }, { "cmpl", OP_NONE },
	{ "and %s,a", OP_D }, { "and %s,a", OP_C }, { "and %s,%s", OP_DC }, { "or %s,a", OP_D },
	{ "or %s,a", OP_C }, { "or %s,%s", OP_DC }, { "xor %s,a", OP_D }, { "xor %s,a", OP_C },
	{ "xor %s,%s", OP_DC }, { nullptr, OP_NONE }, { nullptr, OP_NONE }, { nullptr, OP_NONE },
	{ nullptr, OP_NONE }, { "mpy %s,%s", OP_DC }, { "mpy %s,a", OP_C }, { "mpy creg,%s", OP_D },
	{ "mac %s,%s", OP_DC }, { "mac a,%s", OP_D }, { "mac %s,a", OP_C }, { nullptr, OP_NONE },
	{ "mpyu %s,%s", OP_DC }, { "macu %s,%s", OP_DC }, { "macu a,%s", OP_D }, { nullptr, OP_NONE },
	{ "ampy %s,%s,a", OP_DC }, { "amac %s,%s,a", OP_DC }, { "macs %s,a", OP_C }, { nullptr, OP_NONE },
	{ "zmac", OP_NONE }, { "lmhd %s", OP_D }, { "lmld %s", OP_D }, { "lmhc %s", OP_C },
	{ "sfml", OP_NONE }, { "sfmr", OP_NONE }, { nullptr, OP_NONE }, { nullptr, OP_NONE },
	{ "wre %s,%s", OP_DC }, { "rde %s", OP_C },
};

// Carries its own code, unlike text, because the category 2 codes have wide gaps and the table is
// searched rather than indexed.
struct cat2_text
{
	u8 code;
	const char *format;
	operands kind;
};

constexpr cat2_text cat2_texts[] = {
	{ 0x01, "sacc %s", OP_C }, { 0x02, "sacd %s", OP_D }, { 0x03, "smhd %s", OP_D }, { 0x04, "smld %s", OP_D },
	{ 0x05, "smhc %s", OP_C }, { 0x06, "slmh %s", OP_D }, { 0x07, "slml %s", OP_D },
	{ 0x08, "lcaa", OP_NONE }, { 0x09, "lira", OP_NONE },
	{ 0x0C, "ld0t %s", OP_D }, { 0x0D, "std1 %s", OP_D }, { 0x0E, "ref", OP_NONE }, { 0x0F, "srbd %s", OP_D },
	{ 0x10, "dis si0_l,%s", OP_D }, { 0x11, "dis si0_r,%s", OP_D }, { 0x12, "dis si1_l,%s", OP_D }, { 0x13, "dis si1_r,%s", OP_D },
	{ 0x14, "dimh si0_l", OP_NONE }, { 0x15, "dimh si0_r", OP_NONE }, { 0x16, "dimh si1_l", OP_NONE }, { 0x17, "dimh si1_r", OP_NONE },
	{ 0x18, "diml si0_l", OP_NONE }, { 0x19, "diml si0_r", OP_NONE }, { 0x1A, "diml si1_l", OP_NONE }, { 0x1B, "diml si1_r", OP_NONE },
	{ 0x1C, "dos so0_l,%s", OP_D }, { 0x1D, "dos so0_r,%s", OP_D }, { 0x1E, "dos so1_l,%s", OP_D }, { 0x1F, "dos so1_r,%s", OP_D },
	{ 0x20, "domh so0_l", OP_NONE }, { 0x21, "domh so0_r", OP_NONE }, { 0x22, "domh so1_l", OP_NONE }, { 0x23, "domh so1_r", OP_NONE },
	{ 0x24, "doml so0_l", OP_NONE }, { 0x25, "doml so0_r", OP_NONE }, { 0x26, "doml so1_l", OP_NONE }, { 0x27, "doml so1_r", OP_NONE },
	{ 0x30, "lpd %s", OP_D }, { 0x31, "lpc %s", OP_C },
	{ 0x38, "raov", OP_NONE }, { 0x3A, "rmov", OP_NONE }, { 0x3C, "raom", OP_NONE }, { 0x3D, "saom", OP_NONE },
	{ 0x40, "rmom", OP_NONE }, { 0x41, "smom", OP_NONE }, { 0x42, "incd", OP_NONE },
	{ 0x44, "ldpk 0", OP_NONE }, { 0x45, "ldpk 1", OP_NONE },
	{ 0x48, "scrm 32", OP_NONE }, { 0x49, "scrm 16h", OP_NONE }, { 0x4A, "scrm 16l", OP_NONE }, { 0x4B, "scrm <3>", OP_NONE },
	{ 0x50, "sfao 0", OP_NONE }, { 0x51, "sfao 7", OP_NONE }, { 0x54, "sfai 0", OP_NONE }, { 0x55, "sfai -1", OP_NONE },
	{ 0x58, "sfma 0", OP_NONE }, { 0x59, "sfma 2", OP_NONE }, { 0x5A, "sfma 4", OP_NONE }, { 0x5B, "sfma -16", OP_NONE },
	{ 0x60, "sfmo 0", OP_NONE }, { 0x61, "sfmo 2", OP_NONE }, { 0x62, "sfmo 4", OP_NONE }, { 0x63, "sfmo -8", OP_NONE },
	{ 0x68, "rnd 48", OP_NONE }, { 0x69, "rnd 32", OP_NONE }, { 0x6A, "rnd 24", OP_NONE }, { 0x6B, "rnd 20", OP_NONE },
	{ 0x6C, "rnd 16", OP_NONE }, { 0x6D, "rnd <5>", OP_NONE }, { 0x6E, "rnd <6>", OP_NONE }, { 0x6F, "rnd <7>", OP_NONE },
};

// The format receives the low byte of the word as its one argument; idle has no place for it.
struct cat3_text
{
	u8 code;
	const char *format;
};

constexpr cat3_text cat3_texts[] = {
	{ 0x08, "idle" }, { 0x10, "rptk %02x" }, { 0x18, "lcak %02x" }, { 0x20, "lirk %02x" }, { 0x28, "lbrk %02x" },
	{ 0x40, "lcac %02x" }, { 0x48, "b %02x" }, { 0x50, "bgz %02x" }, { 0x58, "blz %02x" }, { 0x60, "bnz %02x" },
	{ 0x70, "bioz %02x" }, { 0x78, "bv %02x" },
};

// Linear search, which is enough for a listing. A null result makes the caller print the code as
// unknown.
const cat2_text *find_cat2(u8 code)
{
	for (const cat2_text &t : cat2_texts)
		if (t.code == code)
			return &t;
	return nullptr;
}

} // anonymous namespace

// Formats one operand. The word has a single full addressing field, and bit 10 gives it to the
// coefficient when set or to the data operand when clear; the other operand can only be indirect.
// With low bits 0x512, type 'c' gives "c(12)" and type 'd' gives "d*".
std::string tms57002_disassembler::get_memadr(u32 opcode, char type)
{
	const bool owner = (opcode & 0x400) ? type == 'c' : type == 'd';
	// The operand without the field has just bit 9, which asks for a pointer increment after use.
	if (!owner)
		return util::string_format((opcode & 0x200) ? "%c*+" : "%c*", type);
	// With bit 8 set, all eight low bits are the address, so bit 7 belongs to it: 0x1A0 gives
	// "d(a0)".
	if (opcode & 0x100)
		return util::string_format("%c(%02x)", type, opcode & 0xFF);
	// In the indirect form bit 7 is free to be the increment flag.
	return util::string_format((opcode & 0x80) ? "%c*+" : "%c*", type);
}

// Prints up to two operations for one word. For 0x901110, cat1 is 0x24 and cat2 is 0x02, bit 10 is
// clear and bit 8 set, which lists as "mac d(10),c* ; sacd d(10)". Both halves resolve their
// operands from the same addressing bits.
offs_t tms57002_disassembler::disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &)
{
	const u32 opcode = opcodes.r32(pc);
	// The cast keeps bits 18-25 and drops the rest.
	const u8 cat1 = u8(opcode >> 18);
	const u8 cat2 = u8((opcode >> 11) & 0x7F);

	auto print = [&stream, opcode] (const char *format, operands kind)
	{
		switch (kind)
		{
		// The text goes through "%s" as an argument, so it is printed literally and never read as
		// a format.
		case OP_NONE: util::stream_format(stream, "%s", format); break;
		case OP_D: util::stream_format(stream, format, get_memadr(opcode, 'd')); break;
		case OP_C: util::stream_format(stream, format, get_memadr(opcode, 'c')); break;
		// Data comes first and the coefficient second, so a two-operand format must be written in
		// that order.
		case OP_DC: util::stream_format(stream, format, get_memadr(opcode, 'd'), get_memadr(opcode, 'c')); break;
		}
	};

	// Tested before anything else, because such a word has no category 1 part and its low byte is
	// a plain operand, not an addressing field.
	if (cat1 == 0x3F)
	{
		for (const cat3_text &t : cat3_texts)
			if (t.code == cat2)
			{
				util::stream_format(stream, t.format, opcode & 0xFF);
				return 1;
			}
		util::stream_format(stream, "unk c3 %02x", cat2);
		return 1;
	}

	// Remembers the position so that the code below can tell whether category 1 printed something.
	// This needs a stream that supports tellp.
	const auto start = stream.tellp();
	// The size test comes first because cat1 can exceed the table's last code, 0x39. Such codes,
	// and the null rows other than 0, fall through to the unknown text.
	if (cat1 < std::size(cat1_texts) && cat1_texts[cat1].format)
		print(cat1_texts[cat1].format, cat1_texts[cat1].kind);
	else if (cat1)
		util::stream_format(stream, "unk c1 %02x", cat1);

	const bool printed = stream.tellp() != start;
	if (!cat2)
	{
		// Only a word with neither operation is a nop; a category 1 operation on its own is
		// already complete.
		if (!printed)
			stream << "nop";
		return 1;
	}
	// The separator appears only between two operations, so a lone category 2 operation starts the
	// line.
	if (printed)
		stream << " ; ";
	if (const cat2_text *t = find_cat2(cat2))
		print(t->format, t->kind);
	else
		util::stream_format(stream, "unk c2 %02x", cat2);
	return 1;
}
