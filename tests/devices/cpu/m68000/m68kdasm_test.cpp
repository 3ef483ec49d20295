// The 680x0 disassembler: the dispatch table, the operand formatters, every
// instruction family's example lines on every CPU type, and the step flags.
#include "cpu/m68000/m68kdasm.h"
#include "m68k_test_support.h"
#include "m68kdasm_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// what the tests read of the disassembler's own tables and formatters
struct m68k_disassembler_test_access
{
	using handler = m68k_disassembler::handler;

	// The value is a single type bit, such as 4 for the 68010, so tests can compare it directly
	// with the numbers in their device tables.
	static u32 type(const m68k_disassembler &dasm) { return dasm.m_cpu_type; }
	static handler entry(const m68k_disassembler &dasm, u16 word) { return dasm.m_instruction_table[word]; }
	// std::equal takes its length from the first table and reads as many entries from the second,
	// so both tables must be equally long.
	static bool same_table(const m68k_disassembler &a, const m68k_disassembler &b)
	{
		return std::equal(std::begin(a.m_instruction_table), std::end(a.m_instruction_table), std::begin(b.m_instruction_table));
	}
	// Returns a copy, not a view. A test can therefore take a snapshot of a table, construct more
	// disassemblers and still compare against the earlier state.
	static std::vector<handler> table(const m68k_disassembler &dasm)
	{
		return { std::begin(dasm.m_instruction_table), std::end(dasm.m_instruction_table) };
	}
	static unsigned row_count()
	{
		unsigned count = 0;
		// The row list ends at the first entry whose handler is null, and that entry is not
		// counted. A list without this terminator would send the loop past its end.
		while (m68k_disassembler::m_opcode_info[count].opcode_handler)
			count++;
		return count;
	}
	static handler illegal() { return &m68k_disassembler::d68000_illegal; }
	static handler cptrapcc_16() { return &m68k_disassembler::d68020_cptrapcc_16; }
	static handler ftrap() { return &m68k_disassembler::d68881_ftrap; }
	static std::string signed_hex_8(u8 value) { return m68k_disassembler::make_signed_hex_str_8(value); }
	static std::string signed_hex_16(u16 value) { return m68k_disassembler::make_signed_hex_str_16(value); }
	static std::string signed_hex_32(u32 value) { return m68k_disassembler::make_signed_hex_str_32(value); }
	static std::string fc(u16 modes) { return m68k_disassembler::fc_to_string(modes); }
};

namespace {

using access = m68k_disassembler_test_access;
using m68k_test::all_types;
using m68k_test::disassemble_words;

// These flags share the result word with the length, which sits in the low 16 bits. In the
// examples below, "rts" gives 0xc0000002: SUPPORTED is bit 31, STEP_OUT is bit 30 and the length
// is 2. "bsr" gives 0xa0000004, where STEP_OVER is bit 29 and the length is 4.
constexpr u32 SUPPORTED = util::disasm_interface::SUPPORTED;
constexpr u32 STEP_OVER = util::disasm_interface::STEP_OVER;
constexpr u32 STEP_OUT = util::disasm_interface::STEP_OUT;

// CPU-type sets of the examples
constexpr u32 ALL = 0xff;
// Each CPU type is one bit, so a set is the sum of its members: 1, 2 and 4 for the 68000, 68008
// and 68010 make 0x07. This set and FROM_020 split ALL between them without overlap, which lets an
// instruction have one row for the types that know it and one for those that print a data word.
constexpr u32 UP_TO_010 = 0x07;
// Besides the later 680x0 types, this takes in the CPU32 bit (0x40) and the ColdFire bit (0x80). A
// row whose text differs on ColdFire has to mask that bit out and give it a row of its own.
// UP_TO_000 is the complement.
constexpr u32 FROM_010 = 0xfc;
constexpr u32 FROM_020 = 0xf8;
constexpr u32 UP_TO_000 = 0x03;

TEST(M68kDisassemblerFrame, TableOfRowsAndIllegalWords)
{
	// Pins the number of rows, so one added or lost shows up here even if the words it covers
	// still reach some handler.
	EXPECT_EQ(308u, access::row_count());
	auto const dasm = std::make_unique<m68k_disassembler>(m68k_disassembler::TYPE_68000);
	unsigned illegal = 0;
	// The counter is wider than an opcode word on purpose of the bound: a u16 would wrap from
	// 0xffff to 0 and never reach 0x10000.
	for (u32 word = 0; word < 0x10000; word++)
		illegal += access::entry(*dasm, u16(word)) == access::illegal();
	// the 9,924 words that no row accepts, and ILLEGAL's own row
	EXPECT_EQ(9924u + 1, illegal);
	// the only words that two of the most specific rows share
	EXPECT_TRUE(access::entry(*dasm, 0xf27a) == access::cptrapcc_16());
	// The FPU trap wins for 0xf27b and 0xf27c, while 0xf27a stays with the general coprocessor
	// trap. The family tests depend on this split: they expect "ftrapeq.l" for 0xf27b but
	// "1trapeq" for 0xf27a.
	EXPECT_TRUE(access::entry(*dasm, 0xf27b) == access::ftrap());
	EXPECT_TRUE(access::entry(*dasm, 0xf27c) == access::ftrap());
}

// The table does not depend on the CPU type, so a 68000 finds the same handler for 0x4e7a as a
// 68010 does. Whether the instruction exists on the type is settled later, when the word is
// disassembled, and that is where the "dc.w" lines come from.
TEST(M68kDisassemblerFrame, EveryTypeBuildsTheSameTableAndInstancesStayApart)
{
	auto const first = std::make_unique<m68k_disassembler>(m68k_disassembler::TYPE_68000);
	// The snapshot has to be taken before the loop constructs the others. Compared again at the
	// end, it shows whether building another instance has altered the first one's table.
	std::vector<access::handler> const before = access::table(*first);
	for (u32 type : all_types)
	{
		auto const other = std::make_unique<m68k_disassembler>(type);
		EXPECT_TRUE(access::same_table(*first, *other)) << "type " << type;
	}
	EXPECT_TRUE(access::table(*first) == before);
}

TEST(M68kDisassemblerFrame, SignedHexAndFunctionCodes)
{
	// The sign bit becomes a leading minus and the rest is the magnitude: 0x80 is -128 and prints
	// as "-$80", 0xff is -1 and prints as "-$1". The smallest value of each width is the edge
	// case, because its magnitude does not fit the signed type of that width; 0x80000000 must
	// still come out as "-$80000000".
	EXPECT_EQ("-$80", access::signed_hex_8(0x80));
	EXPECT_EQ("-$1", access::signed_hex_8(0xff));
	EXPECT_EQ("$7f", access::signed_hex_8(0x7f));
	EXPECT_EQ("$0", access::signed_hex_8(0));
	EXPECT_EQ("-$8000", access::signed_hex_16(0x8000));
	EXPECT_EQ("-$1", access::signed_hex_16(0xffff));
	EXPECT_EQ("$7fff", access::signed_hex_16(0x7fff));
	EXPECT_EQ("-$80000000", access::signed_hex_32(0x80000000));
	EXPECT_EQ("-$1", access::signed_hex_32(0xffffffff));
	EXPECT_EQ("$0", access::signed_hex_32(0));

	// Bits 3 and 4 choose the form and the low three bits give the number. 0x0a is 01010, a data
	// register with number 2, and 0x13 is 10011, an immediate 3. With neither bit set only 0 and 1
	// have names, so 5 is unknown, and with both set 0x18 is unknown too. The unknown value is
	// printed in hex.
	EXPECT_EQ("sfc", access::fc(0));
	EXPECT_EQ("dfc", access::fc(1));
	EXPECT_EQ("D2", access::fc(0x0a));
	EXPECT_EQ("#3", access::fc(0x13));
	EXPECT_EQ("unknown fc 5", access::fc(5));
	EXPECT_EQ("unknown fc 18", access::fc(0x18));
	EXPECT_EQ("#3", access::fc(0xf3)); // only the low five bits count
}

// One instruction with the exact line and result expected from it. The same words can appear in
// several rows as long as their type sets do not overlap; otherwise one type would be held to two
// different texts.
struct example
{
	// A mask of type bits. The example is checked on the types in it and skipped on the others, so
	// a type left out of all rows for an instruction is simply not tested for it.
	u32 types;
	// Matters wherever the text shows a target address, as with branches and (d16,PC) operands.
	offs_t pc;
	// The opcode word followed by its extension words. The list must not be empty, since the
	// failure messages read the first element.
	std::vector<u16> words;
	// Compared character for character, so double spaces, trailing blanks and odd separators in
	// the tables are part of the expectation.
	const char *text;
	// The whole result word: flags in the top bits and the length in bytes in the low 16, opcode
	// word included.
	u32 result;
};

// Runs the examples on one disassembler per CPU type. The checks are EXPECTs, so a wrong line does
// not hide later ones, and the type and first word in the message identify the row that failed.
void check_examples(const std::vector<example> &examples)
{
	for (u32 type : all_types)
	{
		auto const dasm = std::make_unique<m68k_disassembler>(type);
		for (const example &e : examples)
		{
			// The type is a single bit, so a nonzero AND means that the example applies to it.
			if (!(e.types & type))
				continue;
			auto const [text, result] = disassemble_words(*dasm, e.pc, e.words);
			EXPECT_EQ(e.text, text) << "type " << type << " word " << std::hex << e.words[0];
			EXPECT_EQ(e.result, result) << "type " << type << " word " << std::hex << e.words[0] << " " << text;
		}
	}
}

// Covers what the later family tests build on: the flags in the result, the data word printed for
// unknown or unavailable instructions, and the operand formats. LEA carries most operand cases
// because it accepts the memory and PC-relative modes while adding little text of its own.
TEST(M68kDisassemblerFrame, ResultsDataWordsAndOperandFormats)
{
	// Index words can be read bit by bit. 0xa8fe names A2 as a long index with displacement 0xfe,
	// or -2. In 0xbd26 the index is A3.l, scale bits 10 mean *4, bit 8 selects the full format,
	// and the low bits ask for word-sized base and outer displacements, which makes 2+2+2+2 = 8
	// bytes. Types up to the 68010 reject scaled and full formats: they print "INVALID" with the
	// low six opcode bits, 0x30 for 0x41f0, and count just the one extension word.
	check_examples({
		{ ALL, 0x1000, { 0x4e71 }, "nop", 0x80000002 },
		{ ALL, 0x1000, { 0x4e75 }, "rts", 0xc0000002 },
		{ ALL, 0x1000, { 0x6100, 0x0010 }, "bsr     $1012", 0xa0000004 },
		{ ALL, 0x1000, { 0x4e4f }, "trap    #$f", 0x80000002 },
		{ ALL, 0x1000, { 0x4e76 }, "trapv", 0xa0000002 },
		{ ALL, 0x1000, { 0x4e73 }, "rte", 0xc0000002 },
		{ ALL, 0x1000, { 0x0008 }, "dc.w    $0008; ILLEGAL", 0x80000002 },
		{ ALL, 0x1000, { 0x4afc }, "dc.w    $4afc; ILLEGAL", 0x80000002 },
		{ ALL, 0x1000, { 0xa123 }, "dc.w    $a123; opcode 1010", 0x80000002 },
		{ ALL, 0x1000, { 0xffff }, "dc.w    $ffff; opcode 1111", 0x80000002 },
		// (d16,PC) counts from its extension word and wraps below 0
		{ ALL, 0x1000, { 0x41fa, 0xfffe }, "lea     (-$2,PC) ; ($1000), A0", 0x80000004 },
		{ ALL, 0x0000, { 0x41fa, 0xfff0 }, "lea     (-$10,PC) ; ($fffffff2), A0", 0x80000004 },
		{ ALL, 0x1000, { 0x41e9, 0x8000 }, "lea     (-$8000,A1), A0", 0x80000004 },
		{ ALL, 0x1000, { 0x41f8, 0x8000 }, "lea     $8000.w, A0", 0x80000004 },
		{ ALL, 0x1000, { 0x41f9, 0x0012, 0x3456 }, "lea     $123456.l, A0", 0x80000006 },
		{ ALL, 0x1000, { 0x4a3d }, "dc.w    $4a3d; ILLEGAL", 0x80000002 },
		// brief index words
		{ ALL, 0x1000, { 0x41f0, 0x1000 }, "lea     (A0,D1.w), A0", 0x80000004 },
		{ ALL, 0x1000, { 0x41f3, 0xa8fe }, "lea     (-$2,A3,A2.l), A0", 0x80000004 },
		{ ALL, 0x1000, { 0x41fb, 0x0080 }, "lea     (-$80,PC,D0.w), A0", 0x80000004 },
		{ FROM_020, 0x1000, { 0x41f0, 0x1200 }, "lea     (A0,D1.w*2), A0", 0x80000004 },
		{ FROM_020, 0x1000, { 0x41fb, 0x1e10 }, "lea     ($10,PC,D1.l*8), A0", 0x80000004 },
		{ UP_TO_010, 0x1000, { 0x41f0, 0x1200 }, "lea     INVALID 30, A0", 0x80000004 },
		{ UP_TO_010, 0x1000, { 0x41fb, 0x1110 }, "lea     INVALID 3b, A0", 0x80000004 },
		// full formats: plain, post-indexed with both displacements, long
		// base displacement pre-indexed, and both registers suppressed
		{ FROM_020, 0x1000, { 0x41f0, 0x1110 }, "lea     (A0,D1.w), A0", 0x80000004 },
		{ FROM_020, 0x1000, { 0x41f2, 0xbd26, 0x0010, 0x0004 }, "lea     ([$10,A2],A3.l*4,$4), A0", 0x80000008 },
		{ FROM_020, 0x1000, { 0x41f0, 0x01f1, 0x1234, 0x5678 }, "lea     ([$12345678]), A0", 0x80000008 },
		{ FROM_020, 0x1000, { 0x41f0, 0x01d4 }, "lea     0, A0", 0x80000004 },
		{ FROM_020, 0x1000, { 0x41f0, 0x01d0 }, "lea     0, A0", 0x80000004 },
		{ FROM_020, 0x1000, { 0x41f0, 0x1113, 0x1234, 0x5678 }, "lea     ([A0,D1.w],$12345678), A0", 0x80000008 },
		{ FROM_020, 0x1000, { 0x41f0, 0x1192, 0xfff0 }, "lea     ([D1.w],-$10), A0", 0x80000006 },
		{ FROM_020, 0x1000, { 0x41fb, 0x1137, 0x8000, 0x0000, 0xffff, 0xfffe }, "lea     ([-$80000000,PC],D1.w,-$2), A0", 0x8000000c },
		{ FROM_020, 0x1000, { 0x41f0, 0x0156, 0x0004 }, "lea     ([A0]), A0", 0x80000004 },
		{ UP_TO_010, 0x1000, { 0x41f2, 0xbd26, 0x0010, 0x0004 }, "lea     INVALID 32, A0", 0x80000004 },
		// a form the type lacks is its data word
		{ UP_TO_010, 0x1000, { 0x49c0 }, "dc.w    $49c0; ILLEGAL", 0x80000002 },
		{ UP_TO_000, 0x1000, { 0x4e7a, 0x0801 }, "dc.w    $4e7a; ILLEGAL", 0x80000002 },
		{ UP_TO_000, 0x1000, { 0xf200, 0x0422 }, "dc.w    $f200; opcode 1111", 0x80000002 },
	});
}

// Sign handling differs by instruction and is fixed by these rows: ADDI and CMPI print
// 0xffff-style immediates as negative, whereas MOVE, MULS and the MOVEP displacement print them
// unsigned. For byte operations the upper half of the immediate word is ignored, so 0x12ff gives
// $ff for MOVE and -$1 for ADDI.
TEST(M68kDisassemblerFamilies, DataMovementAndArithmetic)
{
	// MOVEM masks run in opposite directions. With (A7)+ bit 0 is D0, so 0x0180 is D7 and A0; with
	// -(A7) bit 15 is D0, so 0xc0c0 is D0, D1, A0 and A1. Runs never join D7 to A0, and an empty
	// mask leaves the list blank. ADDQ and SUBQ encode 8 as 0, hence "#8" for 0x5040.
	check_examples({
		{ ALL, 0, { 0x4890, 0x0000 }, "movem.w , (A0)", 0x80000004 },
		{ ALL, 0, { 0x4cdf, 0xffff }, "movem.l (A7)+, D0-D7/A0-A7", 0x80000004 },
		{ ALL, 0, { 0x4cdf, 0x0180 }, "movem.l (A7)+, D7/A0", 0x80000004 },
		{ ALL, 0, { 0x4cdf, 0x5555 }, "movem.l (A7)+, D0/D2/D4/D6/A0/A2/A4/A6", 0x80000004 },
		{ ALL, 0, { 0x48e7, 0xc0c0 }, "movem.l D0-D1/A0-A1, -(A7)", 0x80000004 },
		{ ALL, 0, { 0x48a7, 0x8001 }, "movem.w D0/A7, -(A7)", 0x80000004 },
		{ ALL, 0, { 0x48e8, 0x7ffe, 0x0010 }, "movem.l D1-D7/A0-A6, ($10,A0)", 0x80000006 },
		{ ALL, 0, { 0x70ff }, "moveq   #-$1, D0", 0x80000002 },
		{ ALL, 0, { 0x7080 }, "moveq   #-$80, D0", 0x80000002 },
		{ ALL, 0, { 0x707f }, "moveq   #$7f, D0", 0x80000002 },
		{ ALL, 0, { 0x7100 }, "dc.w    $7100; ILLEGAL", 0x80000002 },
		{ ALL, 0, { 0x103c, 0x12ff }, "move.b  #$ff, D0", 0x80000004 },
		{ ALL, 0, { 0x0600, 0x12ff }, "addi.b  #-$1, D0", 0x80000004 },
		{ ALL, 0, { 0x0680, 0x8000, 0x0000 }, "addi.l  #-$80000000, D0", 0x80000006 },
		{ ALL, 0, { 0x5040 }, "addq.w  #8, D0", 0x80000002 },
		{ ALL, 0, { 0x5348 }, "subq.w  #1, A0", 0x80000002 },
		{ ALL, 0, { 0x5008 }, "dc.w    $5008; ILLEGAL", 0x80000002 },
		{ ALL, 0, { 0x3368, 0x0010, 0x0020 }, "move.w  ($10,A0), ($20,A1)", 0x80000006 },
		{ ALL, 0, { 0x23fc, 0x1234, 0x5678, 0x0000, 0x1000 }, "move.l  #$12345678, $1000.l", 0x8000000a },
		{ ALL, 0, { 0x3040 }, "movea.w D0, A0", 0x80000002 },
		{ ALL, 0, { 0x1040 }, "dc.w    $1040; ILLEGAL", 0x80000002 },
		{ ALL, 0, { 0x13c8 }, "dc.w    $13c8; ILLEGAL", 0x80000002 },
		{ ALL, 0, { 0x0308, 0xfffe }, "movep.w ($fffe,A0), D1", 0x80000004 },
		{ ALL, 0, { 0x03c9, 0x0004 }, "movep.l D1, ($4,A1)", 0x80000004 },
		{ ALL, 0, { 0xc38a }, "exg     D1, A2", 0x80000002 },
		{ ALL, 0, { 0xc34a }, "exg     A1, A2", 0x80000002 },
		{ ALL, 0, { 0xb109 }, "cmpm.b  (A1)+, (A0)+", 0x80000002 },
		{ ALL, 0, { 0xd189 }, "addx.l  -(A1), -(A0)", 0x80000002 },
		{ ALL, 0, { 0x9f42 }, "subx.w  D2, D7", 0x80000002 },
		{ ALL, 0, { 0x4e56, 0xfff8 }, "link    A6, #-$8", 0x80000004 },
		{ ALL, 0, { 0x4e5e }, "unlk    A6", 0x80000002 },
		{ ALL, 0, { 0x4847 }, "swap    D7", 0x80000002 },
		{ ALL, 0, { 0x48c3 }, "ext.l   D3", 0x80000002 },
		{ ALL, 0, { 0x4850 }, "pea     (A0)", 0x80000002 },
		{ ALL, 0, { 0x4298 }, "clr.l   (A0)+", 0x80000002 },
		{ UP_TO_010, 0, { 0x4a48 }, "dc.w    $4a48; ILLEGAL", 0x80000002 },
		{ ALL, 0, { 0xd0c8 }, "adda.w  A0, A0", 0x80000002 },
		{ ALL, 0, { 0xd008 }, "dc.w    $d008; ILLEGAL", 0x80000002 },
		{ ALL, 0, { 0x0c40, 0xffff }, "cmpi.w  #-$1, D0", 0x80000004 },
		{ ALL, 0, { 0xb3fc, 0x0001, 0x0000 }, "cmpa.l  #$10000, A1", 0x80000006 },
		{ ALL, 0, { 0x4460 }, "neg.w   -(A0)", 0x80000002 },
		{ ALL, 0, { 0xc1fc, 0xfffe }, "muls.w  #$fffe, D0", 0x80000004 },
		{ ALL, 0, { 0x82c1 }, "divu.w  D1, D1", 0x80000002 },
	});
}

// Several rows sit on words that share a pattern with a neighbouring instruction. 0xb348 lies in
// the EOR range but is CMPM, 0xc501 and 0x8509 are the decimal operations inside the AND and OR
// ranges, and an address register as a logical source, as in 0xc048, is a data word.
TEST(M68kDisassemblerFamilies, LogicalBitShiftAndDecimal)
{
	// Shift words hold either a count or a register. In 0xe149 the count field is 0, which stands
	// for 8; in 0xe4a3 bit 5 is set, so the field 2 means D2. Bit numbers are shown as encoded,
	// $21 and not $1 for a data register. The PC-relative BTST at address 0 has its extension word
	// at 4, after the bit number, so $10 resolves to $14.
	check_examples({
		{ ALL, 0, { 0x0280, 0xffff, 0x0000 }, "andi.l  #$ffff0000, D0", 0x80000006 },
		{ ALL, 0, { 0x0200, 0x00ff }, "andi.b  #$ff, D0", 0x80000004 },
		{ ALL, 0, { 0x0a79, 0x8000, 0x0000, 0x1000 }, "eori.w  #$8000, $1000.l", 0x80000008 },
		{ ALL, 0, { 0x0800, 0x0021 }, "btst    #$21, D0", 0x80000004 },
		{ ALL, 0, { 0x033c, 0x0012 }, "btst    D1, #$12", 0x80000004 },
		{ ALL, 0, { 0x083a, 0x0003, 0x0010 }, "btst    #$3, ($10,PC) ; ($14)", 0x80000006 },
		{ ALL, 0, { 0x083c, 0x0003 }, "dc.w    $083c; ILLEGAL", 0x80000002 },
		{ ALL, 0, { 0x01fc }, "dc.w    $01fc; ILLEGAL", 0x80000002 },
		{ ALL, 0, { 0xe149 }, "lsl.w   #8, D1", 0x80000002 },
		{ ALL, 0, { 0xe4a3 }, "asr.l   D2, D3", 0x80000002 },
		{ ALL, 0, { 0xe5d0 }, "roxl.w  (A0)", 0x80000002 },
		{ ALL, 0, { 0xe2b8 }, "ror.l   D1, D0", 0x80000002 },
		{ ALL, 0, { 0xe6c0 }, "dc.w    $e6c0; ILLEGAL", 0x80000002 },
		{ ALL, 0, { 0xc501 }, "abcd    D1, D2", 0x80000002 },
		{ ALL, 0, { 0x8509 }, "sbcd    -(A1), -(A2)", 0x80000002 },
		{ ALL, 0, { 0x4810 }, "nbcd    (A0)", 0x80000002 },
		{ ALL, 0, { 0xc048 }, "dc.w    $c048; ILLEGAL", 0x80000002 },
		{ ALL, 0, { 0x8e48 }, "dc.w    $8e48; ILLEGAL", 0x80000002 },
		{ ALL, 0, { 0xb348 }, "cmpm.w  (A0)+, (A1)+", 0x80000002 },
		{ ALL, 0, { 0x4ad0 }, "tas     (A0)", 0x80000002 },
		{ ALL, 0, { 0x4640 }, "not.w   D0", 0x80000002 },
	});
}

// Branch targets count from the address after the opcode word, whatever the displacement size.
// These rows also separate instructions that change the flow but carry no step flag, such as BRA,
// BNE and JMP, from BSR, JSR and DBcc, which have STEP_OVER, and RTR, which has STEP_OUT.
TEST(M68kDisassemblerFamilies, ProgramControlAndSystem)
{
	// 0x60fe at $1000 gives $1002 - 2 = $1000, and DBRA with 0xfffc gives $1002 - 4 = $ffe. A
	// branch at 0 wraps in 32 bits to $fffffff2. Condition 1 prints as "dbra", not as a false
	// condition. The CCR forms use just the low byte of their word, so 0x1234 becomes $34, and
	// STOP prints a signed value: 0xa700 is -$5900.
	check_examples({
		{ ALL, 0x1000, { 0x60fe }, "bra     $1000", 0x80000002 },
		{ ALL, 0x2000, { 0x6610 }, "bne     $2012", 0x80000002 },
		{ ALL, 0x2000, { 0x6210 }, "bhi     $2012", 0x80000002 },
		{ ALL, 0x1000, { 0x6700, 0xfffe }, "beq     $1000", 0x80000004 },
		{ ALL, 0x0000, { 0x6000, 0xfff0 }, "bra     $fffffff2", 0x80000004 },
		{ ALL, 0x1000, { 0x61fe }, "bsr     $1000", 0xa0000002 },
		{ ALL, 0x1000, { 0x51cb, 0xfffc }, "dbra    D3, $ffe", 0xa0000004 },
		{ ALL, 0x1000, { 0x50c8, 0x0000 }, "dbt     D0, $1002", 0xa0000004 },
		{ ALL, 0x1000, { 0x56cf, 0x0010 }, "dbne    D7, $1012", 0xa0000004 },
		{ ALL, 0x1000, { 0x50c0 }, "st      D0", 0x80000002 },
		{ ALL, 0x1000, { 0x57d1 }, "seq     (A1)", 0x80000002 },
		{ ALL, 0x1000, { 0x4ed0 }, "jmp     (A0)", 0x80000002 },
		{ ALL, 0x1000, { 0x4eb9, 0x0000, 0x2000 }, "jsr     $2000.l", 0xa0000006 },
		{ ALL, 0x1000, { 0x4e77 }, "rtr", 0xc0000002 },
		{ ALL, 0x1000, { 0x4e70 }, "reset", 0x80000002 },
		{ ALL, 0x1000, { 0x4e72, 0x2700 }, "stop    #$2700", 0x80000004 },
		{ ALL, 0x1000, { 0x4e72, 0xa700 }, "stop    #-$5900", 0x80000004 },
		{ ALL, 0x1000, { 0x4181 }, "chk.w   D1, D0", 0xa0000002 },
		{ ALL, 0x1000, { 0x003c, 0x001f }, "ori     #$1f, CCR", 0x80000004 },
		{ ALL, 0x1000, { 0x027c, 0xf8ff }, "andi    #$f8ff, SR", 0x80000004 },
		{ ALL, 0x1000, { 0x0a3c, 0x0101 }, "eori    #$1, CCR", 0x80000004 },
		{ ALL, 0x1000, { 0x44fc, 0x1234 }, "move    #$34, CCR", 0x80000004 },
		{ ALL, 0x1000, { 0x46fc, 0x2700 }, "move    #$2700, SR", 0x80000004 },
		{ ALL, 0x1000, { 0x40c1 }, "move    SR, D1", 0x80000002 },
		{ ALL, 0x1000, { 0x4e6b }, "move    USP, A3", 0x80000002 },
		{ ALL, 0x1000, { 0x4e62 }, "move    A2, USP", 0x80000002 },
	});
}

// The note after the semicolon is part of the text and does not limit where the line appears. A
// 68010 is expected to print "movec   CACR, D0; (2+)" as well; only the instruction itself has to
// exist on the type.
TEST(M68kDisassemblerFamilies, Additions68010And68020Forms)
{
	// In a MOVEC extension word the top four bits name the register and the low twelve the control
	// register: 0x8801 is A0 with 0x801, VBR. Code 0x004 has two names, ACR0 on ColdFire and ITT0
	// elsewhere, so it needs two rows. A branch with low byte 0xff takes a 32-bit displacement
	// from the 68020 on, and earlier types show a data word. The set 0x48 is the 68020 and the
	// 68340, the two types with CALLM and RTM.
	check_examples({
		{ FROM_010, 0, { 0x4e7b, 0x8801 }, "movec   A0, VBR; (1+)", 0x80000004 },
		{ FROM_010, 0, { 0x4e7a, 0x8801 }, "movec   VBR, A0; (1+)", 0x80000004 },
		{ FROM_010, 0, { 0x4e7a, 0x0002 }, "movec   CACR, D0; (2+)", 0x80000004 },
		{ FROM_010, 0, { 0x4e7a, 0x0802 }, "movec   CAAR, D0; (2,3)", 0x80000004 },
		{ FROM_010, 0, { 0x4e7a, 0x0123 }, "movec   $123, D0; (?)", 0x80000004 },
		{ FROM_010, 0, { 0x4e7a, 0x0c02 }, "movec   $c02, D0; (?)", 0x80000004 },
		{ m68k_disassembler::TYPE_COLDFIRE, 0, { 0x4e7a, 0x0004 }, "movec   ACR0, D0; (CF)", 0x80000004 },
		{ m68k_disassembler::TYPE_COLDFIRE, 0, { 0x4e7b, 0x0007 }, "movec   D0, ACR3; (CF)", 0x80000004 },
		{ FROM_010 & ~m68k_disassembler::TYPE_COLDFIRE, 0, { 0x4e7a, 0x0004 }, "movec   ITT0, D0; (4+)", 0x80000004 },
		{ FROM_010 & ~m68k_disassembler::TYPE_COLDFIRE, 0, { 0x4e7b, 0x0007 }, "movec   D0, DTT1; (4+)", 0x80000004 },
		{ FROM_010, 0, { 0x4e7b, 0x7c0f }, "movec   D7, MBAR; (CF)", 0x80000004 },
		{ UP_TO_000, 0, { 0x4e7a, 0x8801 }, "dc.w    $4e7a; ILLEGAL", 0x80000002 },
		{ FROM_010, 0, { 0x0e50, 0x9800 }, "moves.w A1, (A0); (1+)", 0x80000004 },
		{ FROM_010, 0, { 0x0e90, 0x1000 }, "moves.l (A0), D1; (1+)", 0x80000004 },
		{ FROM_010, 0, { 0x484f }, "bkpt #7; (1+)", 0x80000002 },
		{ FROM_010, 0, { 0x42c0 }, "move    CCR, D0; (1+)", 0x80000002 },
		{ FROM_010, 0, { 0x4e74, 0x8000 }, "rtd     #-$8000; (1+)", 0xc0000004 },
		{ UP_TO_000, 0, { 0x4e74, 0x8000 }, "dc.w    $4e74; ILLEGAL", 0x80000002 },
		{ UP_TO_000, 0, { 0x484f }, "dc.w    $484f; ILLEGAL", 0x80000002 },
		{ FROM_020, 0x1000, { 0x66ff, 0xffff, 0xfffe }, "bne     $1000; (2+)", 0x80000006 },
		{ FROM_020, 0x1000, { 0x60ff, 0x0000, 0x0010 }, "bra     $1012; (2+)", 0x80000006 },
		{ FROM_020, 0x1000, { 0x61ff, 0x0000, 0x0010 }, "bsr     $1012; (2+)", 0xa0000006 },
		{ UP_TO_010, 0x1000, { 0x60ff, 0x0000, 0x0010 }, "dc.w    $60ff; ILLEGAL", 0x80000002 },
		{ UP_TO_010, 0x1000, { 0x61ff, 0x0000, 0x0010 }, "dc.w    $61ff; ILLEGAL", 0x80000002 },
		{ FROM_020, 0, { 0x480e, 0xffff, 0xfff0 }, "link    A6, #-$10; (2+)", 0x80000006 },
		{ FROM_020, 0, { 0x49c1 }, "extb.l  D1; (2+)", 0x80000002 },
		{ FROM_020, 0, { 0x413c, 0x0000, 0x0010 }, "chk.l   #$10, D0; (2+)", 0xa0000006 },
		{ FROM_020, 0, { 0x4a7c, 0x1234 }, "tst.w   #$1234; (2+)", 0x80000004 },
		{ FROM_020, 0, { 0x4a3c, 0x1234 }, "tst.b   #$34; (2+)", 0x80000004 },
		{ FROM_020, 0x1000, { 0x4aba, 0x0010 }, "tst.l   ($10,PC) ; ($1012); (2+)", 0x80000004 },
		{ FROM_020, 0, { 0x4a89 }, "tst.l   A1; (2+)", 0x80000002 },
		{ UP_TO_010, 0, { 0x4a3a, 0x0010 }, "dc.w    $4a3a; ILLEGAL", 0x80000002 },
		{ FROM_020, 0x1000, { 0x0c3a, 0x00ff, 0x0010 }, "cmpi.b  #-$1, ($10,PC) ; ($1014); (2+)", 0x80000006 },
		{ FROM_020, 0x1000, { 0x0cbb, 0x0000, 0x0001, 0x1000 }, "cmpi.l  #$1, (PC,D1.w); (2+)", 0x80000008 },
		{ UP_TO_010, 0x1000, { 0x0c7a, 0x0001, 0x0010 }, "dc.w    $0c7a; ILLEGAL", 0x80000002 },
		{ FROM_020, 0, { 0x50fc }, "trapt ; (2+)", 0xa0000002 },
		{ FROM_020, 0, { 0x57fa, 0x1234 }, "trapeq  #$1234; (2+)", 0xa0000004 },
		{ FROM_020, 0, { 0x5ffb, 0x1234, 0x5678 }, "traple  #$12345678; (2+)", 0xa0000006 },
		{ UP_TO_010, 0, { 0x50fc }, "dc.w    $50fc; ILLEGAL", 0x80000002 },
		{ m68k_disassembler::TYPE_68020 | m68k_disassembler::TYPE_68340, 0, { 0x06d0, 0x0003 }, "callm   #$3, (A0); (2)", 0x80000004 },
		{ m68k_disassembler::TYPE_68020 | m68k_disassembler::TYPE_68340, 0, { 0x06cb }, "rtm     A3; (2+)", 0xc0000002 },
		{ ALL & ~0x48u, 0, { 0x06d0, 0x0003 }, "dc.w    $06d0; ILLEGAL", 0x80000002 },
		{ ALL & ~0x48u, 0, { 0x06cb }, "dc.w    $06cb; ILLEGAL", 0x80000002 },
	});
}

// These instructions keep their registers and options in extension words, so the same opcode word
// appears with different second words. Types up to the 68010 must stop after the opcode and report
// two bytes.
TEST(M68kDisassemblerFamilies, BitFieldsCasBoundsLongMultiplyAndPack)
{
	// In a bit-field word, 0x3100 holds offset 4 and width 0, which stands for 32; 0x38a5 sets
	// bits 11 and 5, so both numbers come from registers, D2 and D5. For long division bit 10
	// selects the 64-bit dividend: 0x1c02 is "divs.l" with D2:D1, 0x1802 without that bit is
	// "divsl.l", and 0x1801, naming one register twice, is the plain form. Bit 11 tells CHK2 from
	// CMP2.
	check_examples({
		{ FROM_020, 0, { 0xe9c0, 0x3100 }, "bfextu  D3, D0 {4:32}; (2+)", 0x80000004 },
		{ FROM_020, 0, { 0xe9c0, 0x38a5 }, "bfextu  D3, D0 {D2:D5}; (2+)", 0x80000004 },
		{ FROM_020, 0, { 0xe8d0, 0x07df }, "bftst   (A0) {31:31}; (2+)", 0x80000004 },
		{ FROM_020, 0, { 0xefe8, 0x7001, 0x0010 }, "bfins   D7, ($10,A0) {0:1}; (2+)", 0x80000006 },
		{ UP_TO_010, 0, { 0xe9c0, 0x3100 }, "dc.w    $e9c0; ILLEGAL", 0x80000002 },
		{ FROM_020, 0, { 0x0cd0, 0x0141 }, "cas.w   D1, D5, (A0); (2+)", 0x80000004 },
		{ FROM_020, 0, { 0x0cfc, 0x80c1, 0x4142 }, "cas2.w  D1:D2:D3:D5, (A0):(D4); (2+)", 0x80000006 },
		{ FROM_020, 0, { 0x0efc, 0x0000, 0x0000 }, "cas2.l  D0:D0:D0:D0, (D0):(D0); (2+)", 0x80000006 },
		{ UP_TO_010, 0, { 0x0cfc, 0x80c1, 0x4142 }, "dc.w    $0cfc; ILLEGAL", 0x80000002 },
		{ FROM_020, 0, { 0x00d0, 0xb800 }, "chk2.b  (A0), A3; (2+)", 0x80000004 },
		{ FROM_020, 0, { 0x00d0, 0x3000 }, "cmp2.b  (A0), D3; (2+)", 0x80000004 },
		{ FROM_020, 0, { 0x4c40, 0x1c02 }, "divs.l  D0, D2:D1; (2+)", 0x80000004 },
		{ FROM_020, 0, { 0x4c40, 0x1802 }, "divsl.l D0, D2:D1; (2+)", 0x80000004 },
		{ FROM_020, 0, { 0x4c40, 0x1801 }, "divs.l  D0, D1; (2+)", 0x80000004 },
		{ FROM_020, 0, { 0x4c00, 0x1402 }, "mulu.l D0, D2-D1; (2+)", 0x80000004 },
		{ FROM_020, 0, { 0x4c00, 0x1002 }, "mulu.l  D0, D1; (2+)", 0x80000004 },
		{ FROM_020, 0, { 0x4c3c, 0x1002, 0x0001, 0x0000 }, "mulu.l  #$10000, D1; (2+)", 0x80000008 },
		{ UP_TO_010, 0, { 0x4c00, 0x1002 }, "dc.w    $4c00; ILLEGAL", 0x80000002 },
		{ FROM_020, 0, { 0x8141, 0x3030 }, "pack    D1, D0, #$3030; (2+)", 0x80000004 },
		{ FROM_020, 0, { 0x8349, 0xffff }, "pack    -(A1), -(A1), #$ffff; (2+)", 0x80000004 },
		{ FROM_020, 0, { 0x8582, 0x0030 }, "unpk    D2, D2, #$30; (2+)", 0x80000004 },
		{ UP_TO_010, 0, { 0x8141, 0x3030 }, "dc.w    $8141; ILLEGAL", 0x80000002 },
	});
}

// Bits 11 to 9 of a line F word hold the coprocessor number, which becomes the first character of
// the mnemonic: 0xf680 gives 3 and 0xfa00 gives 5. Number 1 is shared with the FPU rows, so 0xf310
// prints as "fsave" while 0xf710 prints as "3save".
TEST(M68kDisassemblerFamilies, CoprocessorAnd68040Additions)
{
	// In the cache words bits 7-6 pick the cache, bit 5 push or invalidate, and bits 4-3 the
	// scope. 0xf468 is 01, 1, 01: push one line of the data cache. Scope 0 is reported as illegal,
	// and cache 0 as "nop". For the trap forms the low three bits set the operand: 2 is a word, 3
	// a long and 4 none, giving 8, 10 and 6 bytes with the two command words.
	check_examples({
		{ m68k_disassembler::TYPE_68040, 0, { 0xf4d8 }, "cinva   both; (4)", 0x80000002 },
		{ ALL & ~u32(m68k_disassembler::TYPE_68040), 0, { 0xf4d8 }, "dc.w    $f4d8; opcode 1111", 0x80000002 },
		{ m68k_disassembler::TYPE_68040, 0, { 0xf468 }, "cpushl  data, (A0); (4)", 0x80000002 },
		{ m68k_disassembler::TYPE_68040, 0, { 0xf4b1 }, "cpushp  inst, (A1); (4)", 0x80000002 },
		{ m68k_disassembler::TYPE_68040, 0, { 0xf420 }, "cpush (illegal scope); (4)", 0x80000002 },
		{ m68k_disassembler::TYPE_68040, 0, { 0xf408 }, "cinvl   nop, (A0); (4)", 0x80000002 },
		{ m68k_disassembler::TYPE_68040, 0, { 0xf400 }, "cinv (illegal scope); (4)", 0x80000002 },
		{ m68k_disassembler::TYPE_68040, 0, { 0xf620, 0x9000 }, "move16  (A0)+, (A1)+; (4)", 0x80000004 },
		{ m68k_disassembler::TYPE_68040, 0, { 0xf600, 0x0000, 0x1000 }, "move16  (A0)+, #$1000; (4)", 0x80000006 },
		{ m68k_disassembler::TYPE_68040, 0, { 0xf61a, 0x0000, 0x1000 }, "move16  #$1000, (A2); (4)", 0x80000006 },
		{ m68k_disassembler::TYPE_68030, 0, { 0xf620, 0x9000 }, "dc.w    $f620; opcode 1111", 0x80000002 },
		{ FROM_020, 0x1000, { 0xf680, 0x0000, 0x0010, 0x0005 }, "3bf     #$5; 1012 (extension = 0) (2-3)", 0x80000008 },
		{ FROM_020, 0x1000, { 0xf6c1, 0x0000, 0x0000, 0x0010, 0x0005 }, "3beq    #$5; 1012 (extension = 0) (2-3)", 0x8000000a },
		{ FROM_020, 0, { 0xf310 }, "fsave   (A0)", 0x80000002 },
		{ FROM_020, 0, { 0xf710 }, "3save   (A0); (2-3)", 0x80000002 },
		{ FROM_020, 0, { 0xf358 }, "frestore (A0)+", 0x80000002 },
		{ FROM_020, 0, { 0xf950 }, "4restore (A0); (2-3)", 0x80000002 },
		{ FROM_020, 0, { 0xf650, 0x0020, 0x0000 }, "3s?     (A0); (extension = 0) (2-3)", 0x80000006 },
		{ FROM_020, 0x1000, { 0xf248, 0x0001, 0x0000, 0xfffe, 0x0000 }, "1dbeq   D0,#$0; 1000 (extension = 0) (2-3)", 0x8000000a },
		{ FROM_020, 0, { 0xfa00, 0x1234, 0x5678 }, "5gen    #$12345678; (2-3)", 0x80000006 },
		{ FROM_020, 0, { 0xf47a, 0x000f, 0x0001, 0xabcd }, "2trapt    #$abcd; (extension = 1) (2-3)", 0x80000008 },
		{ FROM_020, 0, { 0xf47b, 0x0001, 0x0000, 0x1234, 0x5678 }, "2trapeq   #$12345678; (extension = 0) (2-3)", 0x8000000a },
		{ FROM_020, 0, { 0xf47c, 0x0001, 0x0002 }, "2trapeq  ; (extension = 2) (2-3)", 0x80000006 },
		{ FROM_020, 0, { 0xf27a, 0x0001, 0x0002, 0x0003 }, "1trapeq   #$3; (extension = 2) (2-3)", 0x80000008 },
		{ UP_TO_010, 0, { 0xf680, 0x0000, 0x0010, 0x0005 }, "dc.w    $f680; opcode 1111", 0x80000002 },
	});
}

// The FPU rows need a 68020 or later, but the MMU rows are expected on every type, the 68000
// included, because those words are not filtered by type.
TEST(M68kDisassemblerFamilies, FpuAndPmmu)
{
	// An immediate takes its format's size after the four bytes of opcode and command: 2 for byte
	// and word, 4 for long and single, 8 for double, 12 for extended and packed, so "fadd.x" is 16
	// bytes. The static k-factor is a signed seven-bit number: 0x7f is -1 and 0x3f is 63. FMOVEM
	// lists registers from mask bit 0 upward, and the mask reverses with the direction, so 0xc1
	// reads "FP7 FP1 FP0" with (A0)+ but "FP0 FP6 FP7" with -(A7).
	check_examples({
		{ FROM_020, 0, { 0xf200, 0x5c00 }, "fmovecr   #$0, fp0", 0x80000004 },
		{ FROM_020, 0, { 0xf200, 0x5fb2 }, "fmovecr   #$32, fp7", 0x80000004 },
		{ FROM_020, 0, { 0xf200, 0x0422 }, "fadd.x   FP1, FP0", 0x80000004 },
		{ FROM_020, 0, { 0xf200, 0x0007 }, "FPU (?).x   FP0, FP0", 0x80000004 },
		{ FROM_020, 0, { 0xf200, 0x007f }, "FPU (?).x   FP0, FP0", 0x80000004 },
		{ FROM_020, 0, { 0xf200, 0x00b1 }, "fsincos.x   FP0, FP1", 0x80000004 },
		{ FROM_020, 0, { 0xf210, 0x4422 }, "fadd.s   (A0), FP0", 0x80000004 },
		{ FROM_020, 0, { 0xf210, 0x2000 }, "FPU (?) ", 0x80000004 },
		{ FROM_020, 0, { 0xf210, 0x6c7f }, "fmove.p   FP0, (A0) {#-1}", 0x80000004 },
		{ FROM_020, 0, { 0xf210, 0x6c3f }, "fmove.p   FP0, (A0) {#63}", 0x80000004 },
		{ FROM_020, 0, { 0xf210, 0x7ca0 }, "fmove.p   FP1, (A0) {D2}", 0x80000004 },
		{ FROM_020, 0, { 0xf210, 0x7580 }, "fmove.d   FP3, (A0)", 0x80000004 },
		{ FROM_020, 0, { 0xf210, 0x9800 }, "fmovem.l   (A0), fpcr/fpsr", 0x80000004 },
		{ FROM_020, 0, { 0xf210, 0xa800 }, "fmovem.l   /fpsr, (A0)", 0x80000004 },
		{ FROM_020, 0, { 0xf210, 0xd805 }, "fmovem.x   (A0), D0", 0x80000004 },
		{ FROM_020, 0, { 0xf218, 0xd0c1 }, "fmovem.x   (A0)+, FP7 FP1 FP0 ", 0x80000004 },
		{ FROM_020, 0, { 0xf227, 0xe0c1 }, "fmovem.x   FP0 FP6 FP7 , -(A7)", 0x80000004 },
		{ FROM_020, 0, { 0xf227, 0xe8c1 }, "fmovem.x   D4, -(A7)", 0x80000004 },
		// immediates as long as their source format
		{ FROM_020, 0, { 0xf23c, 0x5822, 0x00ff }, "fadd.b   #$ff, FP0", 0x80000006 },
		{ FROM_020, 0, { 0xf23c, 0x5022, 0x1234 }, "fadd.w   #$1234, FP0", 0x80000006 },
		{ FROM_020, 0, { 0xf23c, 0x4022, 0x0001, 0x0002 }, "fadd.l   #$10002, FP0", 0x80000008 },
		{ FROM_020, 0, { 0xf23c, 0x4422, 0x3f80, 0x0000 }, "fadd.s   #$3f800000, FP0", 0x80000008 },
		{ FROM_020, 0, { 0xf23c, 0x5422, 0x3ff0, 0x0000, 0x0000, 0x0001 }, "fadd.d   #$3ff0000000000001, FP0", 0x8000000c },
		{ FROM_020, 0, { 0xf23c, 0x4822, 0x3fff, 0x0000, 0x8000, 0x0000, 0x0000, 0x0000 }, "fadd.x   #$3fff00008000000000000000, FP0", 0x80000010 },
		{ FROM_020, 0, { 0xf23c, 0x4c22, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000 }, "fadd.p   #$0, FP0", 0x80000010 },
		{ UP_TO_010, 0, { 0xf200, 0x0422 }, "dc.w    $f200; opcode 1111", 0x80000002 },
		{ FROM_020, 0, { 0xf27b, 0x0001, 0x1234, 0x5678 }, "ftrapeq.l   $12345678", 0x80000008 },
		{ FROM_020, 0, { 0xf27c, 0x000f }, "ftrapt", 0x80000004 },
		{ FROM_020, 0, { 0xf279, 0x0001 }, "ftrapeq<1>?", 0x80000004 },
		// FBcc on every type with an FPU, the 68020 with a 68881 included
		{ FROM_020, 0x1000, { 0xf281, 0x0010 }, "fbeq   $1012", 0x80000004 },
		{ FROM_020, 0x1000, { 0xf2cf, 0xffff, 0xfffe }, "fbt   $1000", 0x80000006 },
		{ UP_TO_010, 0x1000, { 0xf281, 0x0010 }, "dc.w    $f281; opcode 1111", 0x80000002 },
		{ ALL, 0x1000, { 0xf081, 0x0010 }, "pbbc 1012", 0x80000004 },
		{ ALL, 0x1000, { 0xf0c2, 0x0000, 0x0010 }, "pbls 1012", 0x80000006 },
		{ ALL, 0x1000, { 0xf048, 0x0001, 0xfffc }, "pbbc ffe", 0x80000006 },
		{ ALL, 0, { 0xf050 }, "MMU 001 group", 0x80000002 },
		{ ALL, 0, { 0xf010, 0x2210 }, "pload   #0, (A0)", 0x80000004 },
		{ ALL, 0, { 0xf010, 0x2010 }, "pload   (A0), #0", 0x80000004 },
		{ ALL, 0, { 0xf010, 0x4200 }, "pmove   tc, (A0)", 0x80000004 },
		{ ALL, 0, { 0xf010, 0x4c00 }, "pmove   (A0), crp", 0x80000004 },
		{ ALL, 0, { 0xf010, 0x6200 }, "pmove   mmusr, (A0)", 0x80000004 },
		{ ALL, 0, { 0xf010, 0x8215 }, "ptestr  #5, (A0), 0", 0x80000004 },
		{ ALL, 0, { 0xf010, 0x9d68 }, "ptestw  D0, (A0), 7, @A3", 0x80000004 },
		{ ALL, 0, { 0xf028, 0xa000, 0x0010 }, "pflushr ($10,A0)", 0x80000006 },
		// the PFLUSHR pattern comes first and takes PVALID's command words
		{ ALL, 0, { 0xf010, 0x2800 }, "pflushr 0, 0, (A0)", 0x80000004 },
		{ ALL, 0, { 0xf010, 0xe000 }, "pmove [unknown form] (A0)", 0x80000004 },
		{ ALL, 0, { 0xf548 }, "ptestw  (A0)", 0x80000002 },
		{ ALL, 0, { 0xf569 }, "ptestr  (A1)", 0x80000002 },
		{ ALL, 0, { 0xf50a }, "pflush  (A2)", 0x80000002 },
		{ ALL, 0, { 0xf518 }, "pflusha", 0x80000002 },
		{ ALL, 0, { 0xf540 }, "unknown instruction: f540", 0x80000002 },
	});
}

// Looks at the flags alone, apart from text and length, for calls, traps, loops and returns and
// for near relatives that must stay without a flag. TRAPV and CHK have STEP_OVER but TRAP does
// not, and DBcc has it while Bcc does not.
TEST(M68kDisassembler, StepFlags)
{
	struct flag_case
	{
		u32 types;
		std::vector<u16> words;
		// Holds the step flag without SUPPORTED, which the comparison adds for all cases.
		u32 flags;
	};
	flag_case const cases[] =
	{
		{ ALL, { 0x6110 }, STEP_OVER },
		{ ALL, { 0x6100, 0x0010 }, STEP_OVER },
		{ FROM_020, { 0x61ff, 0x0000, 0x0010 }, STEP_OVER },
		{ ALL, { 0x4e90 }, STEP_OVER },
		{ ALL, { 0x56c8, 0x0010 }, STEP_OVER },
		{ ALL, { 0x51c8, 0x0010 }, STEP_OVER },
		{ ALL, { 0x4e76 }, STEP_OVER },
		{ ALL, { 0x4181 }, STEP_OVER },
		{ FROM_020, { 0x4101 }, STEP_OVER },
		{ FROM_020, { 0x50fc }, STEP_OVER },
		{ FROM_020, { 0x50fa, 0x0001 }, STEP_OVER },
		{ FROM_020, { 0x50fb, 0x0000, 0x0001 }, STEP_OVER },
		{ ALL, { 0x4e75 }, STEP_OUT },
		{ ALL, { 0x4e77 }, STEP_OUT },
		{ ALL, { 0x4e73 }, STEP_OUT },
		{ FROM_010, { 0x4e74, 0x0004 }, STEP_OUT },
		{ 0x48, { 0x06c0 }, STEP_OUT },
		{ ALL, { 0x4e40 }, 0 },
		{ ALL, { 0x6610 }, 0 },
		{ ALL, { 0x6010 }, 0 },
		{ ALL, { 0x4ed0 }, 0 },
		// no flag where the type lacks the instruction
		{ UP_TO_010, { 0x61ff, 0x0000, 0x0010 }, 0 },
		{ UP_TO_000, { 0x4e74, 0x0004 }, 0 },
		{ ALL & ~0x48u, { 0x06c0 }, 0 },
	};
	for (u32 type : all_types)
	{
		auto const dasm = std::make_unique<m68k_disassembler>(type);
		for (const flag_case &c : cases)
		{
			if (!(c.types & type))
				continue;
			u32 const result = disassemble_words(*dasm, 0x1000, c.words).second;
			// The mask keeps bits 31 to 27 and drops the length. For RTS, 0xc0000002 becomes
			// 0xc0000000, which is STEP_OUT with SUPPORTED. Bits 28 and 27 are inside the mask, so
			// they have to be clear too.
			EXPECT_EQ(c.flags | SUPPORTED, result & 0xf8000000) << "type " << type << " word " << std::hex << c.words[0];
		}
	}
}

// Sweeps the full opcode range on all types without looking at the text. It catches words whose
// handler returns no SUPPORTED flag, sets bits 27 or 28, or reports an impossible length.
TEST(M68kDisassembler, EveryWordIsSupportedWithoutExtraSteps)
{
	// each word followed by extension words that select the longest forms
	std::vector<u16> words(16, 0x0130);
	for (u32 type : all_types)
	{
		auto const dasm = std::make_unique<m68k_disassembler>(type);
		for (u32 word = 0; word < 0x10000; word++)
		{
			// Only the opcode changes between rounds; the other fifteen words stay 0x0130. The 32
			// bytes in the buffer exceed the longest accepted instruction.
			words[0] = u16(word);
			u32 const result = disassemble_words(*dasm, 0x1000, words).second;
			u32 const length = result & 0xffff;
			// An ASSERT ends the test at the first bad word. A general fault would otherwise
			// report up to 65,536 failures for each type.
			ASSERT_EQ(SUPPORTED, result & (SUPPORTED | 0x18000000)) << "type " << type << " word " << std::hex << word;
			// Instructions are whole words, so the length must be even. The upper limit of 22 is a
			// MOVE with two full-format operands: 2 bytes of opcode plus twice 10, each an index
			// word with a long base and a long outer displacement.
			ASSERT_TRUE(length >= 2 && length <= 22 && !(length & 1)) << "type " << type << " word " << std::hex << word << " length " << length;
		}
	}
}

// each device hands out a disassembler of its generation, which disassembles
// the words of the program space
TEST(M68kDisassembler, EveryDeviceHasOneOfItsType)
{
	struct device_case
	{
		device_type type;
		u32 dasm_type;
	};
	// Variants of a generation share one type bit: the EC, FPU, PMMU and HMMU forms of the 68020
	// all expect 8. A new device needs a row here to be covered.
	device_case const devices[] =
	{
		{ M68000, 1 }, { M68008, 2 }, { M68008FN, 2 }, { M68010, 4 },
		{ M68EC020, 8 }, { M68020, 8 }, { M68020FPU, 8 }, { M68020PMMU, 8 }, { M68020HMMU, 8 },
		{ M68EC030, 16 }, { M68030, 16 }, { M68EC040, 32 }, { M68LC040, 32 }, { M68040, 32 },
		{ FSCPU32, 64 }, { MCF5206E, 128 },
	};
	for (const device_case &d : devices)
	{
		m68k_test::m68k_machine m(m68k_test::of(d.type));
		// Adds the device's short name to failures below, which otherwise could not be told apart
		// inside the loop.
		SCOPED_TRACE(m.cpu().shortname());
		util::disasm_interface &dasm = m.cpu().get_disassembler();
		// Asking twice must give the same object, so a reference held by a caller stays the one
		// the device uses.
		EXPECT_EQ(&dasm, &m.cpu().get_disassembler());
		auto *const m68k = dynamic_cast<m68k_disassembler *>(&dasm);
		// The cast gives null for any other disassembler class, and the next check dereferences
		// the pointer, so the test must stop here in that case.
		ASSERT_NE(nullptr, m68k);
		EXPECT_EQ(d.dasm_type, access::type(*m68k));

		// One instruction is enough to tell three groups apart: types without MOVEC print a data
		// word, ColdFire calls control register 4 ACR0, and the rest call it ITT0.
		m68k_test::word_buffer const buffer({ 0x4e7a, 0x0004 }, 0x100);
		std::ostringstream text;
		u32 const result = dasm.disassemble(text, 0x100, buffer, buffer);
		if (d.dasm_type & UP_TO_000)
			EXPECT_EQ("dc.w    $4e7a; ILLEGAL", text.str());
		else if (d.dasm_type == m68k_disassembler::TYPE_COLDFIRE)
			EXPECT_EQ("movec   ACR0, D0; (CF)", text.str());
		else
			EXPECT_EQ("movec   ITT0, D0; (4+)", text.str());
		// A rejected instruction consumes just its opcode word, 2 bytes, while an accepted MOVEC
		// also takes its extension word, 4 bytes.
		EXPECT_EQ((d.dasm_type & UP_TO_000) ? 0x80000002u : 0x80000004u, result);
	}
}

// Ties the flags to the helpers that read them. The stop address is the instruction's address plus
// its length, and exists only if STEP_OVER is set: JSR with a long address gives 0x1000 + 6, BSR
// with a word displacement 0x1000 + 4, and BRA gives no address.
TEST(M68kDisassembler, StepOverStopsAfterACallOnly)
{
	auto const dasm = std::make_unique<m68k_disassembler>(m68k_disassembler::TYPE_68000);
	m68k_test::word_buffer const jsr({ 0x4eb9, 0x0000, 0x2000 }, 0x1000);
	EXPECT_EQ(std::optional<offs_t>(0x1006), util::disasm_step_over_stop(*dasm, 0x1000, jsr, jsr));
	m68k_test::word_buffer const bsr({ 0x6100, 0x0100 }, 0x1000);
	EXPECT_EQ(std::optional<offs_t>(0x1004), util::disasm_step_over_stop(*dasm, 0x1000, bsr, bsr));
	m68k_test::word_buffer const bra({ 0x6000, 0x0100 }, 0x1000);
	EXPECT_EQ(std::nullopt, util::disasm_step_over_stop(*dasm, 0x1000, bra, bra));
	m68k_test::word_buffer const rts({ 0x4e75 }, 0x1000);
	std::ostringstream text;
	// RTS ends a step out and BRA does not. Both calls write to the same stream, which does no
	// harm because just the returned flags are examined.
	EXPECT_TRUE(util::disasm_ends_step_out(dasm->disassemble(text, 0x1000, rts, rts)));
	EXPECT_FALSE(util::disasm_ends_step_out(dasm->disassemble(text, 0x1000, bra, bra)));
}

} // namespace
