// The rows of the displaced, indexed, absolute and PC-relative MOVE forms and
// of the memory ADD, SUB, CMP, NEG, AND, OR, EOR, NOT, CLR, TST, shift,
// single-bit, packed-decimal, multiplication, bound-check and division
// families: each family's members with their match and mask, and every row's
// eight costs recomputed from the families' cost rules (base by column plus
// the addressing form's time); then every form assembled by gas runs its
// row's handler on every column and moves the PC by the length objdump lists
// (the divisions, which trap on the zero registers there, in the row check).
#include "m68k_rig.h"
#include "m68k_rows.h"

#include "test_source.h"

#include <gtest/gtest.h>

#include <fstream>

#include <array>
#include <map>
#include <sstream>

namespace {

using m68k_test::core;
using m68k_test::m68k_rig;
using m68k_test::opcode_row;
using cycles8 = std::array<int, 8>;
// Cost in a column whose CPU doesn't have the row. The columns are 68000, SCC68070, 68010, 68020,
// 68030, 68040, CPU32 and ColdFire, and the tail of a row's name lists those it serves: a _234fc
// row holds this value in the first three.
constexpr int ABSENT = 255;

// the EA field of an addressing form's suffix ("D" and "A" for the registers)
u32 ea_field(const std::string &form)
{
	// Bits 5-3 are the mode and bits 2-0 the register. Forms from D to ix carry register 0, and
	// pi7 and pd7 are modes 3 and 4 with register 7. In mode 7 the register bits pick among the
	// absolute, PC-relative and immediate forms. An unknown suffix makes at() throw.
	static const std::map<std::string, u32> fields = {
		{ "D", 0x00 }, { "A", 0x08 }, { "ai", 0x10 }, { "pi", 0x18 }, { "pi7", 0x1f }, { "pd", 0x20 }, { "pd7", 0x27 },
		{ "di", 0x28 }, { "ix", 0x30 }, { "aw", 0x38 }, { "al", 0x39 }, { "pcdi", 0x3a }, { "pcix", 0x3b }, { "i", 0x3c } };
	return fields.at(form);
}

// True where the low three bits may name any register, so a row's mask leaves them open. The A7
// forms pi7 and pd7 are not among these, since their register is part of the match.
bool register_free(const std::string &form)
{
	return (form == "D") || (form == "A") || (form == "ai") || (form == "pi") || (form == "pd") || (form == "di") || (form == "ix");
}

// An empty string gives no words, which is how a family states that it has no rows of a size, as
// ADDA does for bytes.
std::vector<std::string> words(const char *text)
{
	std::istringstream in(text);
	std::vector<std::string> out;
	for (std::string w; in >> w; )
		out.push_back(w);
	return out;
}

int size_bytes(char size) { return (size == 'b') ? 1 : (size == 'w') ? 2 : 4; }

// One row as the rules predict it. An opcode word belongs to the row when (word & mask) == match;
// bits clear in the mask are operand bits, such as a register number.
struct expected_row
{
	std::string name;
	u32 match, mask;
	cycles8 cycles;
};

//**************************************************************************
//  MOVE and MOVEA
//**************************************************************************

// time of a form as a source: 68000 group byte/word, long; 68020 group byte/word, long
cycles8 move_source(const std::string &f)
{
	// Only the first four of the eight elements are used and the rest are zero. In the 68000 group
	// a long costs 4 more than a word for the memory and immediate forms; in the 68020 group the
	// size matters for #imm alone, 2 against 4.
	static const std::map<std::string, cycles8> t = {
		{ "D", { 0, 0, 0, 0 } }, { "A", { 0, 0, 0, 0 } }, { "ai", { 4, 8, 4, 4 } }, { "pi", { 4, 8, 4, 4 } },
		{ "pi7", { 4, 8, 4, 4 } }, { "pd", { 6, 10, 5, 5 } }, { "pd7", { 6, 10, 5, 5 } }, { "di", { 8, 12, 5, 5 } },
		{ "ix", { 10, 14, 7, 7 } }, { "aw", { 8, 12, 4, 4 } }, { "al", { 12, 16, 4, 4 } }, { "pcdi", { 8, 12, 5, 5 } },
		{ "pcix", { 10, 14, 7, 7 } }, { "i", { 4, 8, 2, 4 } } };
	return t.at(f);
}

// time of a form as a destination: 68000 and 68010 byte/word, 68000 long,
// 68010 long, SCC68070 byte/word, SCC68070 long, 68020 group, ColdFire total
cycles8 move_destination(const std::string &f)
{
	// The first six values are added to a base and the source time, while the seventh is
	// ColdFire's whole cost and takes no source time. The table has no pi7 or pd7, so the A7
	// destination groups use the names pi and pd.
	static const std::map<std::string, cycles8> t = {
		{ "D", { 0, 0, 0, 0, 0, 0, 2 } }, { "A", { 0, 0, 0, 0, 0, 0, 2 } }, { "ai", { 4, 8, 8, 4, 8, 2, 4 } },
		{ "pi", { 4, 8, 8, 4, 8, 2, 4 } }, { "pd", { 4, 8, 10, 7, 11, 3, 5 } }, { "di", { 8, 12, 12, 11, 15, 3, 5 } },
		{ "ix", { 10, 14, 14, 14, 18, 5, 7 } }, { "aw", { 8, 12, 12, 8, 12, 2, 4 } }, { "al", { 12, 16, 16, 12, 16, 4, 6 } } };
	return t.at(f);
}

std::vector<expected_row> move_members()
{
	// dest_field keeps the mode in its low three bits and the register above them: 0x3b is mode 3
	// with register 7, 0x0f is mode 7 with register 1, the absolute long form.
	struct group { char size; const char *dest; u32 dest_field; const char *sources; };
	// the destination field as bits 11-6 (register then mode)
	static const group groups[] = {
		{ 'b', "D", 0x00, "di ix al pcdi pcix" }, { 'b', "ai", 0x02, "di ix al pcdi pcix" },
		{ 'b', "pi", 0x03, "di ix al pcdi pcix" }, { 'b', "pi", 0x3b, "di ix al pcdi pcix" },
		{ 'b', "pd", 0x04, "di ix al pcdi pcix" }, { 'b', "pd", 0x3c, "di ix al pcdi pcix" },
		{ 'b', "di", 0x05, "ix al pcix" }, { 'b', "ix", 0x06, "D ai pi pi7 pd pd7 di ix aw al pcdi pcix i" },
		{ 'b', "aw", 0x07, "di ix al pcdi pcix" }, { 'b', "al", 0x0f, "D ai pi pi7 pd pd7 di ix aw al pcdi pcix i" },
		{ 'w', "D", 0x00, "di ix al pcdi pcix" }, { 'w', "A", 0x01, "di ix al pcix" },
		{ 'w', "ai", 0x02, "di ix aw al pcdi pcix" }, { 'w', "pi", 0x03, "di ix aw al pcdi pcix" },
		{ 'w', "pd", 0x04, "di ix aw al pcdi pcix" }, { 'w', "di", 0x05, "A di ix aw al pcdi pcix" },
		{ 'w', "ix", 0x06, "D A ai pi pd di ix aw al pcdi pcix i" }, { 'w', "aw", 0x07, "di ix al pcdi pcix" },
		{ 'w', "al", 0x0f, "D A ai pi pd di ix aw al pcdi pcix i" },
		{ 'l', "D", 0x00, "di ix al pcix i" }, { 'l', "A", 0x01, "di ix al pcix i" }, { 'l', "ai", 0x02, "di ix al pcix i" },
		{ 'l', "pi", 0x03, "di ix al pcix i" }, { 'l', "pd", 0x04, "D A ai pi pd di ix aw al pcdi pcix i" },
		{ 'l', "di", 0x05, "di ix al pcix i" }, { 'l', "ix", 0x06, "D A ai pi pd di ix aw al pcdi pcix i" },
		{ 'l', "aw", 0x07, "di ix al pcix i" }, { 'l', "al", 0x0f, "D A ai pi pd di ix aw al pcdi pcix i" },
	};
	std::vector<expected_row> rows;
	for (const group &g : groups)
		for (const std::string &src : words(g.sources))
		{
			// MOVE numbers its sizes 1, 3, 2 for byte, word and long in bits 13-12, unlike the 0,
			// 1, 2 in bits 7-6 used by most families below.
			u32 const size_field = (g.size == 'b') ? 1 : (g.size == 'w') ? 3 : 2;
			// Puts the mode in bits 8-6 and the register in bits 11-9, the reverse of the source
			// order. For 0x0f this is 0x1c0 | 0x200 = 0x3c0, so MOVE.B D0 to an absolute long
			// address matches 0x13c0.
			u32 const dest = ((g.dest_field & 7) << 6) | ((g.dest_field >> 3) << 9);
			u32 const match = (size_field << 12) | dest | ea_field(src);
			// In mode 7 the register bits choose the form, and the two A7 groups stand for one
			// register, so bits 11-9 must then be in the mask.
			bool const dest_fixed = ((g.dest_field & 7) == 7) || (g.dest_field == 0x3b) || (g.dest_field == 0x3c);
			// Starts from 0xf1f8, which leaves both register fields open. A fixed destination
			// makes it 0xfff8, and a fixed source adds the low three bits, so absolute long to
			// absolute long has the full 0xffff.
			u32 const mask = 0xf000 | 0x01c0 | 0x0038 | (dest_fixed ? 0x0e00 : 0) | (register_free(src) && (src != "pi7") && (src != "pd7") ? 0 : 7);
			// Register sources have no suffix and the destination isn't named at all; the hex
			// match at the front is what keeps such names apart.
			std::string const suffix = ((src == "D") || (src == "A")) ? "" : "_" + src;
			char name[64];
			std::snprintf(name, sizeof(name), "x%04x_%s_%c%s_071234fc", match, std::string(g.dest) == "A" ? "movea" : "move", g.size, suffix.c_str());
			bool const lg = g.size == 'l';
			cycles8 const s = move_source(src), d = move_destination(g.dest);
			// s68 is the source time for the first three columns and s20 the one for the 68020
			// group, each at the operand's size.
			int const s68 = s[lg ? 1 : 0], s20 = s[lg ? 3 : 2];
			int const c0 = 4 + s68 + d[lg ? 1 : 0];
			int const c1 = 7 + s68 + d[lg ? 4 : 3];
			int const c2 = 4 + s68 + d[lg ? 2 : 0];
			int const c3 = 2 + s20 + d[5];
			// For MOVE.L #imm,-(An), x213c, the source times are 8 and 4, which gives 4+8+8 = 20,
			// 7+8+11 = 26, 4+8+10 = 22 and 2+4+3 = 9. The last column is 5, straight from the
			// destination table.
			rows.push_back({ name, match, mask, { c0, c1, c2, c3, c3, c3, c3, d[6] } });
		}
	return rows;
}

//**************************************************************************
//  ADD, SUB, CMP, NEG
//**************************************************************************

// time of an operand form: 68000 group byte/word, long; 68020 group byte/word, long
cycles8 ea_time(const std::string &f)
{
	// The figures equal those in move_source, but the tables are separate, so a change to one has
	// to be weighed for the other.
	static const std::map<std::string, cycles8> t = {
		{ "D", { 0, 0, 0, 0 } }, { "A", { 0, 0, 0, 0 } }, { "ai", { 4, 8, 4, 4 } }, { "pi", { 4, 8, 4, 4 } },
		{ "pi7", { 4, 8, 4, 4 } }, { "pd", { 6, 10, 5, 5 } }, { "pd7", { 6, 10, 5, 5 } }, { "di", { 8, 12, 5, 5 } },
		{ "ix", { 10, 14, 7, 7 } }, { "aw", { 8, 12, 4, 4 } }, { "al", { 12, 16, 4, 4 } }, { "pcdi", { 8, 12, 5, 5 } },
		{ "pcix", { 10, 14, 7, 7 } }, { "i", { 4, 8, 2, 4 } } };
	return t.at(f);
}

// Each member's cost is base[size] plus the operand's time, except on ColdFire, where the base is
// the whole cost. An empty base, as for ADDA bytes, goes with an empty form list and is never
// read.
struct family
{
	const char *mnemonic;
	u32 opcode;            // with the size field at 0
	bool size_field;       // bits 7-6 give the size (else bit 8: ADDA, SUBA, CMPA)
	bool register_field;   // bits 11-9 are a register or quick value left open
	const char *forms[3];  // byte, word, long members
	// bases 68000, SCC68070, 68010, 68020 group, ColdFire flat: byte, word, long
	cycles8 base[3];
};

// The to-memory ADD and SUB entries, 0xd100 and 0x9100, list no D or A form, because those two
// modes encode ADDX and SUBX there. Immediate families have register_field false, since bits 11-9
// are part of their opcode.
const family families[] = {
	{ "add", 0xd000, true, true, { "D ai pi pi7 pd pd7 aw i di ix al pcdi pcix", "D A ai pi pd i di ix aw al pcdi pcix",
		"D A ai pi pd aw pcdi di ix al pcix i" },
		{ { 4, 7, 4, 2, 2 }, { 4, 7, 4, 2, 2 }, { 6, 7, 6, 2, 2 } } },
	{ "add", 0xd100, true, true, { "ai pi pi7 pd pd7 di aw ix al", "ai pi pd di ix aw al", "ai pi pd di ix aw al" },
		{ { 8, 11, 8, 4, 4 }, { 8, 11, 8, 4, 4 }, { 12, 15, 12, 4, 4 } } },
	{ "adda", 0xd0c0, false, true, { "", "D A ai pi pd aw pcdi i di ix al pcix", "D A ai pi pd aw pcdi di ix al pcix i" }, { { }, { 8, 7, 8, 2, 2 }, { 6, 7, 6, 2, 2 } } },
	{ "addi", 0x0600, true, false, { "D ai pi pi7 pd pd7 di aw ix al", "D ai pi pd di ix aw al", "D ai pi pd di ix aw al" },
		{ { 12, 18, 12, 4, 4 }, { 12, 18, 12, 4, 4 }, { 20, 26, 20, 4, 4 } } },
	{ "addq", 0x5000, true, true, { "D ai pi pi7 pd pd7 di aw ix al", "D A ai pi pd di ix aw al", "D A ai pi pd di ix aw al" },
		{ { 8, 11, 8, 4, 4 }, { 8, 11, 8, 4, 4 }, { 12, 15, 12, 4, 4 } } },
	{ "sub", 0x9000, true, true, { "D ai pi pi7 pd pd7 aw i di ix al pcdi pcix", "D A ai pi pd i di ix aw al pcdi pcix",
		"D A ai pi pd aw pcdi di ix al pcix i" },
		{ { 4, 7, 4, 2, 2 }, { 4, 7, 4, 2, 2 }, { 6, 7, 6, 2, 2 } } },
	// SUB.W Dn,ea costs 4 more than SUBQ.W on the SCC68070
	{ "sub", 0x9100, true, true, { "ai pi pi7 pd pd7 di aw ix al", "ai pi pd di ix aw al", "ai pi pd di ix aw al" },
		{ { 8, 11, 8, 4, 4 }, { 8, 15, 8, 4, 4 }, { 12, 15, 12, 4, 4 } } },
	{ "suba", 0x90c0, false, true, { "", "D A ai pi pd aw pcdi i di ix al pcix", "D A ai pi pd aw pcdi di ix al pcix i" }, { { }, { 8, 7, 8, 2, 2 }, { 6, 7, 6, 2, 2 } } },
	{ "subi", 0x0400, true, false, { "D ai pi pi7 pd pd7 di aw ix al", "D ai pi pd di ix aw al", "D ai pi pd di ix aw al" },
		{ { 12, 18, 12, 4, 4 }, { 12, 18, 12, 4, 4 }, { 20, 26, 20, 4, 4 } } },
	{ "subq", 0x5100, true, true, { "D ai pi pi7 pd pd7 di aw ix al", "D A ai pi pd di ix aw al", "D A ai pi pd di ix aw al" },
		{ { 8, 11, 8, 4, 4 }, { 8, 11, 8, 4, 4 }, { 12, 15, 12, 4, 4 } } },
	{ "cmp", 0xb000, true, true, { "di ix al pcdi pcix", "di ix aw al pcdi pcix", "di ix al pcix i" },
		{ { 4, 7, 4, 2, 2 }, { 4, 7, 4, 2, 2 }, { 6, 7, 6, 2, 2 } } },
	{ "cmpa", 0xb0c0, false, true, { "", "di ix aw al pcdi pcix", "di ix al pcix i" }, { { }, { 6, 7, 6, 4, 4 }, { 6, 7, 6, 4, 4 } } },
	{ "cmpi", 0x0c00, true, false, { "di ix al", "di ix al", "D ai pi pd di ix aw al" },
		{ { 8, 14, 8, 2, 2 }, { 8, 14, 8, 2, 2 }, { 12, 18, 12, 2, 2 } } },
	{ "neg", 0x4400, true, false, { "ix al", "ai pi pd di ix aw al", "ai pi pd di ix aw al" },
		{ { 8, 11, 8, 4, 4 }, { 8, 11, 8, 4, 4 }, { 12, 15, 12, 4, 4 } } },
	{ "negx", 0x4000, true, false, { "ix al", "ai pi pd di ix aw al", "ai pi pd di ix aw al" },
		{ { 8, 11, 8, 4, 4 }, { 8, 11, 8, 4, 4 }, { 12, 15, 12, 4, 4 } } },
};

// the rows whose costs are given whole rather than by the rule
const std::map<std::string, cycles8> &whole_rows()
{
	// Keyed by the full row name and looked up before the rule is applied. The rule would give
	// ADD.L #imm 6 + 8 = 14 on the 68000, where the row has 16. A key that matches no generated
	// name has no effect, so a changed name must be changed here too.
	static const std::map<std::string, cycles8> rows = {
		{ "xd0bc_add_l_i_071234fc", { 16, 15, 14, 6, 6, 6, 6, 2 } }, { "x90bc_sub_l_i_071234fc", { 16, 15, 14, 6, 6, 6, 6, 2 } },
		{ "xd1fc_adda_l_i_071234fc", { 16, 17, 14, 6, 6, 6, 6, 2 } }, { "x91fc_suba_l_i_071234fc", { 16, 17, 14, 6, 6, 6, 6, 2 } },
		{ "x0680_addi_l_071234fc", { 16, 18, 14, 2, 2, 2, 2, 2 } }, { "x0480_subi_l_071234fc", { 16, 18, 14, 2, 2, 2, 2, 2 } },
		{ "x0c80_cmpi_l_071234fc", { 14, 18, 12, 2, 2, 2, 2, 2 } },
		// a register destination: the long forms' 68000 and SCC68070 time, the
		// quick and immediate ones' own bases, SUBQ.W to An as ADDQ.L
		{ "xd080_add_l_071234fc", { 8, 7, 6, 2, 2, 2, 2, 2 } }, { "xd088_add_l_071234fc", { 8, 7, 6, 2, 2, 2, 2, 2 } },
		{ "x9080_sub_l_071234fc", { 8, 7, 6, 2, 2, 2, 2, 2 } }, { "x9088_sub_l_071234fc", { 8, 7, 6, 2, 2, 2, 2, 2 } },
		{ "xd1c0_adda_l_071234fc", { 8, 9, 6, 2, 2, 2, 2, 2 } }, { "xd1c8_adda_l_071234fc", { 8, 9, 6, 2, 2, 2, 2, 2 } },
		{ "x91c0_suba_l_071234fc", { 8, 9, 6, 2, 2, 2, 2, 2 } }, { "x91c8_suba_l_071234fc", { 8, 9, 6, 2, 2, 2, 2, 2 } },
		{ "x5000_addq_b_071234fc", { 4, 7, 4, 2, 2, 2, 2, 2 } }, { "x5040_addq_w_071234fc", { 4, 7, 4, 2, 2, 2, 2, 2 } },
		{ "x5048_addq_w_071234fc", { 4, 7, 4, 2, 2, 2, 2, 2 } }, { "x5080_addq_l_071234fc", { 8, 7, 8, 2, 2, 2, 2, 2 } },
		{ "x5088_addq_l_071234fc", { 8, 7, 8, 2, 2, 2, 2, 2 } },
		{ "x5100_subq_b_071234fc", { 4, 7, 4, 2, 2, 2, 2, 2 } }, { "x5140_subq_w_071234fc", { 4, 7, 4, 2, 2, 2, 2, 2 } },
		{ "x5148_subq_w_071234fc", { 8, 7, 4, 2, 2, 2, 2, 2 } }, { "x5180_subq_l_071234fc", { 8, 7, 8, 2, 2, 2, 2, 2 } },
		{ "x5188_subq_l_071234fc", { 8, 7, 8, 2, 2, 2, 2, 2 } },
		{ "x0600_addi_b_071234fc", { 8, 14, 8, 2, 2, 2, 2, 2 } }, { "x0640_addi_w_071234fc", { 8, 14, 8, 2, 2, 2, 2, 2 } },
		{ "x0400_subi_b_071234fc", { 8, 14, 8, 2, 2, 2, 2, 2 } }, { "x0440_subi_w_071234fc", { 8, 14, 8, 2, 2, 2, 2, 2 } },
	};
	return rows;
}

std::vector<expected_row> arith_members()
{
	std::vector<expected_row> rows;
	for (const family &fam : families)
		for (int k = 0; k < 3; k++)
			for (const std::string &f : words(fam.forms[k]))
			{
				char const size = "bwl"[k];
				int const bytes = size_bytes(size);
				// Families with a size field put 0, 1 or 2 in bits 7-6. The address-register ones
				// use bit 8 instead: 0xd0c0 is ADDA.W and 0xd1c0 ADDA.L.
				u32 const size_bits = fam.size_field ? (u32(k) << 6) : ((k == 2) ? 0x100 : 0);
				u32 const match = fam.opcode | size_bits | ea_field(f);
				// Comes to 0xf1f8 when bits 11-9 are an operand and 0xfff8 when they are opcode
				// bits; the low three are added for forms with a fixed register.
				u32 const mask = (fam.register_field ? 0xf1c0 : 0xffc0) | 0x38 | (register_free(f) ? 0 : 7);
				std::string const suffix = ((f == "D") || (f == "A")) ? "" : "_" + f;
				char name[64];
				std::snprintf(name, sizeof(name), "x%04x_%s_%c%s_071234fc", match, fam.mnemonic, size, suffix.c_str());
				// A row found here skips the rule entirely, though its match and mask are still
				// the computed ones.
				auto const whole = whole_rows().find(name);
				if (whole != whole_rows().end())
				{
					rows.push_back({ name, match, mask, whole->second });
					continue;
				}
				cycles8 const t = ea_time(f);
				int const t68 = t[(bytes == 4) ? 1 : 0], t20 = t[(bytes == 4) ? 3 : 2];
				cycles8 const &b = fam.base[k];
				int const c3 = b[3] + t20;
				// SUB.W Dn,(An), x9150, has bases 8, 15, 8, 4, 4 and a time of 4 in both groups:
				// 12, 19, 12, then 8 four times. ColdFire keeps its flat 4.
				rows.push_back({ name, match, mask, { b[0] + t68, b[1] + t68, b[2] + t68, c3, c3, c3, c3, b[4] } });
			}
	// ADDX and SUBX -(Ay),-(Ax), the byte rows with Ax = A7 apart
	for (const char *op : { "addx", "subx" })
	{
		u32 const line = (op[0] == 'a') ? 0xd000 : 0x9000;
		cycles8 const short_op = { 18, 28, 18, 12, 12, 12, 12, 12 };
		cycles8 const long_op = { 30, 40, 30, 12, 12, 12, 12, 12 };
		// The last entry is the byte form with bits 11-9 at 7, hence the tighter mask 0xfff8. A
		// byte step on A7 moves it by 2 to keep the stack even, so it can't share the general byte
		// row.
		struct { u32 low; u32 mask; char size; } const forms[] = {
			{ 0x108, 0xf1f8, 'b' }, { 0x148, 0xf1f8, 'w' }, { 0x188, 0xf1f8, 'l' }, { 0xf08, 0xfff8, 'b' } };
		for (const auto &f : forms)
		{
			char name[64];
			std::snprintf(name, sizeof(name), "x%04x_%s_%c_071234fc", line | f.low, op, f.size);
			rows.push_back({ name, line | f.low, f.mask, (f.size == 'l') ? long_op : short_op });
		}
	}
	// CMPI on PC-relative operands from the 68020 on
	for (u32 size = 0; size < 3; size++)
		for (u32 form = 0x3a; form <= 0x3b; form++)
		{
			char name[64];
			std::snprintf(name, sizeof(name), "x%04x_cmpi_%c_234fc", 0x0c00 | (size << 6) | form, "bwl"[size]);
			// These equal the base of 2 plus the PC-relative times 5 and 7. ColdFire has the same
			// value as the 68020 here instead of a flat base.
			int const c = (form == 0x3a) ? 7 : 9;
			rows.push_back({ name, 0x0c00 | (size << 6) | form, 0xffff, { ABSENT, ABSENT, ABSENT, c, c, c, c, c } });
		}
	return rows;
}

//**************************************************************************
//  AND, OR, EOR
//**************************************************************************

struct logic_form { int time; int time_020_to_dn; int time_020_to_ea; };

// the 68000 group's operand time at byte and word size (4 more at
// long), and the 68020 group's cost as a source and as a destination
const std::map<std::string, logic_form> &logic_forms()
{
	// A 0 in a 68020 column marks a direction that no form list below asks for, not a free
	// operand: (An) is absent from the source lists and the PC-relative forms can't be written to.
	// Fill in the value before adding such a form to a list.
	static const std::map<std::string, logic_form> forms = {
		{ "ai", { 4, 0, 8 } }, { "pi", { 4, 0, 8 } }, { "pd", { 6, 0, 9 } }, { "di", { 8, 7, 9 } },
		{ "ix", { 10, 9, 11 } }, { "aw", { 8, 0, 8 } }, { "al", { 12, 6, 8 } },
		{ "pcdi", { 8, 7, 0 } }, { "pcix", { 10, 9, 0 } }, { "i", { 4, 6, 0 } } };
	return forms;
}

std::vector<expected_row> logic_members()
{
	// Hides the outer family type inside this function. It carries no bases, because the logic
	// costs follow from the direction and the size alone.
	struct family { const char *mnemonic; u32 opcode; const char *forms[3]; };
	const family families[] = {
		{ "and", 0xc000, { "di ix al pcdi pcix", "di ix al pcdi pcix", "di ix al pcix i" } },
		{ "or", 0x8000, { "di ix al pcdi pcix", "di ix al pcdi pcix", "di ix al pcix i" } },
		{ "and", 0xc100, { "ix al", "ai pi pd di ix aw al", "ai pi pd di ix aw al" } },
		{ "or", 0x8100, { "ix al", "ai pi pd di ix aw al", "ai pi pd di ix aw al" } },
		{ "eor", 0xb100, { "ix al", "ai pi pd di ix aw al", "ai pi pd di ix aw al" } },
	};
	std::vector<expected_row> rows;
	for (const family &fam : families)
		for (int k = 0; k < 3; k++)
			for (const std::string &f : words(fam.forms[k]))
			{
				const logic_form &form = logic_forms().at(f);
				// Bit 8 is the direction: set in 0xc100, 0x8100 and 0xb100, where the result goes
				// to memory, and clear where it goes to a data register.
				bool const to_memory = fam.opcode & 0x100;
				bool const lg = k == 2;
				u32 const match = fam.opcode | (u32(k) << 6) | ea_field(f);
				char name[64];
				std::snprintf(name, sizeof(name), "x%04x_%s_%c_%s_071234fc", match, fam.mnemonic, "bwl"[k], f.c_str());
				int const t = form.time + (lg ? 4 : 0);
				cycles8 c;
				if (to_memory)
				{
					int const c20 = form.time_020_to_ea;
					// OR.L to an indexed operand has t = 10 + 4 = 14, so 26, 29, 26, then 11 for
					// the 68020 group and 4 on ColdFire.
					c = { (lg ? 12 : 8) + t, (lg ? 15 : 11) + t, (lg ? 12 : 8) + t, c20, c20, c20, c20, 4 };
				}
				else
				{
					bool const imm = f == "i";
					int const c0 = (lg ? 6 : 4) + t + (imm ? 2 : 0);
					int const c20 = form.time_020_to_dn;
					// AND.L #imm has t = 8, so the 68000 pays 6 + 8 + 2 = 16 and the SCC68070 7 +
					// 8 = 15. The 68010 is set to 14 directly, as the extra 2 is not charged
					// there.
					c = { c0, 7 + t, imm ? 14 : c0, c20, c20, c20, c20, 2 };
				}
				rows.push_back({ name, match, register_free(f) ? 0xf1f8U : 0xf1ffU, c });
			}
	// the immediates, whose register forms are long alone
	for (const char *mnemonic : { "ori", "andi", "eori" })
	{
		u32 const opcode = (mnemonic[0] == 'o') ? 0x0000 : (mnemonic[0] == 'a') ? 0x0200 : 0x0a00;
		// By size: byte, word, long. D appears in the long list alone, so the register branch
		// below can use fixed long costs.
		const char *const forms[3] = { "ix al", "ai pi pd di ix aw al", "D ai pi pd di ix aw al" };
		for (int k = 0; k < 3; k++)
			for (const std::string &f : words(forms[k]))
			{
				bool const lg = k == 2;
				u32 const match = opcode | (u32(k) << 6) | ea_field(f);
				char name[64];
				std::string const suffix = (f == "D") ? "" : "_" + f;
				std::snprintf(name, sizeof(name), "x%04x_%s_%c%s_071234fc", match, mnemonic, "bwl"[k], suffix.c_str());
				u32 const mask = register_free(f) ? 0xfff8U : 0xffffU;
				// The register form must leave before the lookup below, since logic_forms has no
				// "D" entry and at() would throw.
				if (f == "D")
				{
					// ANDI.L is the 68000's one cheaper register form
					int const c0 = (mnemonic[0] == 'a') ? 14 : 16;
					rows.push_back({ name, match, mask, { c0, 18, 14, 2, 2, 2, 2, 2 } });
					continue;
				}
				const logic_form &form = logic_forms().at(f);
				int const t = form.time + (lg ? 4 : 0);
				int const c20 = form.time_020_to_ea;
				// ORI.B to an indexed operand has t = 10: 12 + 10 = 22, 18 + 10 = 28 and 22, then
				// 11 and 4. A long raises the bases by 8 and t by 4.
				rows.push_back({ name, match, mask, { (lg ? 20 : 12) + t, (lg ? 26 : 18) + t, (lg ? 20 : 12) + t, c20, c20, c20, c20, 4 } });
			}
	}
	return rows;
}

// NOT, CLR and TST on memory: NOT and the 68000's CLR cost the memory
// destination's base, the other columns' CLR 14 or 20 on the 68010, and TST
// the source's; the 68020-only TST rows cost the 68020's value on ColdFire too
std::vector<expected_row> single_operand_members()
{
	std::vector<expected_row> rows;
	// Builds a row from its opcode, size index and form. The set is the tail of the name and must
	// agree with the columns that aren't ABSENT in c; nothing here checks that it does.
	auto const add = [&rows] (u32 opcode, const char *mnemonic, int k, const std::string &f, const char *set, cycles8 c) {
		u32 const match = opcode | (u32(k) << 6) | ea_field(f);
		char name[64];
		// The 68020-only rows leave the form out of their names, as in x4abb_tst_l_234fc, so the
		// hex match alone tells them apart.
		if (std::string(set) == "234fc")
			std::snprintf(name, sizeof(name), "x%04x_%s_%c_%s", match, mnemonic, "bwl"[k], set);
		else
			std::snprintf(name, sizeof(name), "x%04x_%s_%c_%s_%s", match, mnemonic, "bwl"[k], f.c_str(), set);
		rows.push_back({ name, match, register_free(f) ? 0xfff8U : 0xffffU, c });
	};
	const char *const not_forms[3] = { "ix al", "ai pi pd di ix al", "pi pd di ix al" };
	const char *const clr_forms[3] = { "ix al", "pi pd di ix al", "pi pd di ix al" };
	for (int k = 0; k < 3; k++)
	{
		bool const lg = k == 2;
		// The 68000 group's operand time at the current size, shared by the three mnemonics; lg is
		// captured by value for this pass of the loop.
		auto const t = [lg] (const std::string &f) { return logic_forms().at(f).time + (lg ? 4 : 0); };
		for (const std::string &f : words(not_forms[k]))
		{
			int const c20 = logic_forms().at(f).time_020_to_ea;
			add(0x4600, "not", k, f, "071234fc", { (lg ? 12 : 8) + t(f), (lg ? 15 : 11) + t(f), (lg ? 12 : 8) + t(f), c20, c20, c20, c20, 4 });
		}
		// CLR is split by CPU: the 0 rows fill the 68000's column and the 71234fc rows the other
		// seven. Indexed and absolute long forms thus have two rows with the same match and mask,
		// which the name and the columns keep apart.
		for (const std::string &f : words(clr_forms[k]))
			add(0x4200, "clr", k, f, "0", { (lg ? 12 : 8) + t(f), ABSENT, ABSENT, ABSENT, ABSENT, ABSENT, ABSENT, ABSENT });
		for (const std::string &f : words("ix al"))
		{
			int const c20 = logic_forms().at(f).time_020_to_ea;
			// The 68010's cost depends on the size and not on the form. CLR.L indexed gives 15 +
			// 14 = 29 on the SCC68070, 20 on the 68010, 11 on the 68020 group and 4 on ColdFire.
			add(0x4200, "clr", k, f, "71234fc", { ABSENT, (lg ? 15 : 11) + t(f), lg ? 20 : 14, c20, c20, c20, c20, 4 });
		}
		for (const std::string &f : words("di ix al"))
		{
			int const c20 = logic_forms().at(f).time_020_to_dn;
			// TST reads its operand and writes nothing, so it takes the source column: the
			// displaced byte form costs 12, 15, 12, then 7 and 2.
			add(0x4a00, "tst", k, f, "071234fc", { 4 + t(f), 7 + t(f), 4 + t(f), c20, c20, c20, c20, 2 });
		}
		add(0x4a00, "tst", k, "pcix", "234fc", { ABSENT, ABSENT, ABSENT, 9, 9, 9, 9, 9 });
	}
	// Added after the loop because the immediate form is expected at long size alone.
	add(0x4a00, "tst", 2, "i", "234fc", { ABSENT, ABSENT, ABSENT, 6, 6, 6, 6, 6 });
	return rows;
}

//**************************************************************************
//  memory shifts and rotates
//**************************************************************************

// one rule a column: 8 plus the word's addressing time on the 68000 and the
// 68010, 6 more on the SCC68070, a base by operation plus an increment by form
// on the 68020 group, the base less 4 on ColdFire whatever the form
std::vector<expected_row> shift_members()
{
	// time is for a word and is used in the first three columns; increment_020 is added to the
	// operation's base in the 68020 group.
	struct form { const char *name; int time; int increment_020; };
	const form forms[] = { { "ai", 4, 0 }, { "pi", 4, 0 }, { "pd", 6, 1 }, { "di", 8, 1 }, { "ix", 10, 3 }, { "aw", 8, 0 }, { "al", 12, 0 } };
	struct operation { const char *mnemonic; u32 opcode; int base_020; };
	const operation operations[] = { { "asr", 0xe0d0, 9 }, { "asl", 0xe1d0, 10 }, { "lsr", 0xe2d0, 9 }, { "lsl", 0xe3d0, 9 },
		{ "roxr", 0xe4d0, 9 }, { "roxl", 0xe5d0, 9 }, { "ror", 0xe6d0, 11 }, { "rol", 0xe7d0, 11 } };
	std::vector<expected_row> rows;
	for (const operation &op : operations)
		for (const form &f : forms)
		{
			std::string const name = f.name;
			// LSR.W (xxx).W is a first-half row
			if ((std::string(op.mnemonic) == "lsr") && (name == "aw"))
				continue;
			// The operation opcodes already contain mode 2, the (An) form, so 0x10 is taken off
			// before the field is added: ASR.W displaced is 0xe0d0 + 0x28 - 0x10 = 0xe0e8. Without
			// this the two modes would add up to a wrong one.
			u32 const match = op.opcode + ea_field(name) - 0x10;
			char text[64];
			std::snprintf(text, sizeof(text), "x%04x_%s_w_%s_071234fc", match, op.mnemonic, f.name);
			int const c0 = 8 + f.time;
			int const c20 = op.base_020 + f.increment_020;
			// ASR.W displaced comes to 8 + 8 = 16, 22 and 16, then 9 + 1 = 10 for the 68020 group
			// and 9 - 4 = 5 on ColdFire.
			rows.push_back({ text, match, register_free(name) ? 0xfff8U : 0xffffU, { c0, c0 + 6, c0, c20, c20, c20, c20, op.base_020 - 4 } });
		}
	return rows;
}

//**************************************************************************
//  single-bit operations on memory
//**************************************************************************

// a base by operation and form plus the byte's addressing time on the 68000,
// 3, 6 or 9 more on the SCC68070, the 68000's on the 68010 but 2 more for the
// dynamic BCLR, the form's time on the 68020 group, 4 on ColdFire
std::vector<expected_row> bit_members()
{
	// Unlike the shifts, time_020 is the complete 68020 cost whatever the operation, not an
	// increment on a base.
	struct form { const char *name; int time; int time_020; };
	const std::map<std::string, form> forms = { { "di", { "di", 8, 9 } }, { "ix", { "ix", 10, 11 } }, { "al", { "al", 12, 8 } },
		{ "pcdi", { "pcdi", 8, 9 } }, { "pcix", { "pcix", 10, 11 } } };
	const char *const mnemonics[4] = { "btst", "bchg", "bclr", "bset" };
	std::vector<expected_row> rows;
	for (bool const dynamic : { true, false })
		for (int op = 0; op < 4; op++)
			for (const std::string &f : words((op == 0) ? "di ix al pcdi pcix" : "ix al"))
			{
				const form &fm = forms.at(f);
				// The mnemonic order is the encoding: op goes into bits 7-6 as 0 to 3. Bit 8 marks
				// the dynamic form, whose bit number is in a data register; the static form uses
				// 0x0800 and an immediate word.
				u32 const match = (dynamic ? 0x0100U : 0x0800U) | (u32(op) << 6) | ea_field(f);
				char name[64];
				std::snprintf(name, sizeof(name), "x%04x_%s_b_%s_071234fc", match, mnemonics[op], f.c_str());
				// BTST doesn't write back and is 4 cheaper than the others; a static form is 4
				// dearer than its dynamic one.
				int const base = (op == 0) ? (dynamic ? 4 : 8) : (dynamic ? 8 : 12);
				int const c0 = base + fm.time;
				int const extra_070 = (op == 0) ? (dynamic ? 3 : 6) : (dynamic ? 6 : 9);
				// BCLR Dn,indexed, 0x01b0, costs 8 + 10 = 18 on the 68000, 18 + 6 = 24 on the
				// SCC68070 and 18 + 2 = 20 on the 68010.
				int const c2 = c0 + ((dynamic && (op == 2)) ? 2 : 0);
				// Dynamic rows leave bits 11-9 open for the register with the bit number; in
				// static rows those bits belong to the opcode.
				u32 const mask = dynamic ? (register_free(f) ? 0xf1f8U : 0xf1ffU) : (register_free(f) ? 0xfff8U : 0xffffU);
				rows.push_back({ name, match, mask, { c0, c0 + extra_070, c2, fm.time_020, fm.time_020, fm.time_020, fm.time_020, 4 } });
			}
	return rows;
}

//**************************************************************************
//  packed decimal
//**************************************************************************

// ABCD and SBCD at fixed costs, UNPK from the 68020 on, NBCD 8 plus the
// byte's time on the 68000 and the 68010 (6 more on the SCC68070) and 10 plus
// the form's increment on the 68020 group
std::vector<expected_row> bcd_members()
{
	std::vector<expected_row> rows;
	for (const char *mnemonic : { "abcd", "sbcd" })
	{
		u32 const opcode = (mnemonic[0] == 'a') ? 0xc108 : 0x8108;
		char name[64];
		std::snprintf(name, sizeof(name), "x%04x_%s_b_071234fc", opcode, mnemonic);
		rows.push_back({ name, opcode, 0xf1f8, { 18, 31, 18, 16, 16, 16, 16, 16 } });
		// ORing in 0x0e00 sets the destination register to 7, giving 0xcf08 and 0x8f08. These rows
		// need the tighter mask 0xfff8 and cost the same as the general ones.
		std::snprintf(name, sizeof(name), "x%04x_%s_b_071234fc", opcode | 0x0e00, mnemonic);
		rows.push_back({ name, opcode | 0x0e00, 0xfff8, { 18, 31, 18, 16, 16, 16, 16, 16 } });
	}
	rows.push_back({ "x8188_unpk_w_234fc", 0x8188, 0xf1f8, { ABSENT, ABSENT, ABSENT, 13, 13, 13, 13, 13 } });
	rows.push_back({ "x8f88_unpk_w_234fc", 0x8f88, 0xfff8, { ABSENT, ABSENT, ABSENT, 13, 13, 13, 13, 13 } });
	struct form { const char *name; int time; int increment_020; };
	// pi7 and pd7 have the times of pi and pd but rows of their own, 0x481f and 0x4827, with a
	// full mask.
	const form forms[] = { { "ai", 4, 0 }, { "pi", 4, 0 }, { "pi7", 4, 0 }, { "pd", 6, 1 }, { "pd7", 6, 1 }, { "di", 8, 1 }, { "ix", 10, 3 }, { "al", 12, 0 } };
	for (const form &f : forms)
	{
		u32 const match = 0x4800 | ea_field(f.name);
		char name[64];
		std::snprintf(name, sizeof(name), "x%04x_nbcd_b_%s_071234fc", match, f.name);
		int const c0 = 8 + f.time;
		int const c20 = 10 + f.increment_020;
		// NBCD -(An) costs 8 + 6 = 14, 20 and 14, then 10 + 1 = 11 for the 68020 group. ColdFire
		// takes 6 for any form.
		rows.push_back({ name, match, register_free(f.name) ? 0xfff8U : 0xffffU, { c0, c0 + 6, c0, c20, c20, c20, c20, 6 } });
	}
	return rows;
}

//**************************************************************************
//  multiplication
//**************************************************************************

// fixed costs: 54 (68000), 76 (SCC68070) and 30 or 32 (68010) plus the
// word's time, 31 plus the form's increment on the 68020 group and 27 on
// ColdFire; MULL 47 plus the increment and 43
std::vector<expected_row> mul_members()
{
	struct form { const char *name; int time; int increment_020; };
	// The forms with time 0 and a memory or immediate operand are not free: they occur here in
	// MULL rows alone, which have no 68000-group cost. Set the time before adding one of them to
	// the word lists.
	const std::map<std::string, form> forms = { { "ai", { "ai", 0, 0 } }, { "pi", { "pi", 0, 0 } }, { "pd", { "pd", 0, 1 } },
		{ "di", { "di", 8, 1 } }, { "ix", { "ix", 10, 3 } }, { "aw", { "aw", 0, 0 } }, { "al", { "al", 12, 0 } },
		{ "pcdi", { "pcdi", 8, 1 } }, { "pcix", { "pcix", 10, 3 } }, { "i", { "i", 0, 0 } } };
	std::vector<expected_row> rows;
	for (bool const is_signed : { false, true })
		for (const std::string &f : words(is_signed ? "di ix al pcix" : "di ix al pcdi pcix"))
		{
			const form &fm = forms.at(f);
			u32 const match = (is_signed ? 0xc1c0U : 0xc0c0U) | ea_field(f);
			char name[64];
			std::snprintf(name, sizeof(name), "x%04x_%s_w_%s_071234fc", match, is_signed ? "muls" : "mulu", f.c_str());
			int const c20 = 31 + fm.increment_020;
			// MULU.W displaced gives 54 + 8 = 62, 76 + 8 = 84, 30 + 8 = 38, then 31 + 1 = 32 for
			// the 68020 group and 27.
			rows.push_back({ name, match, register_free(f) ? 0xf1f8U : 0xf1ffU,
				{ 54 + fm.time, 76 + fm.time, (is_signed ? 32 : 30) + fm.time, c20, c20, c20, c20, 27 } });
		}
	for (const std::string &f : words("ai pi pd di ix aw al pcix i"))
	{
		u32 const match = 0x4c00 | ea_field(f);
		char name[64];
		std::snprintf(name, sizeof(name), "x%04x_mull_l_%s_234fc", match, f.c_str());
		int const c20 = 47 + forms.at(f).increment_020;
		// MULL names its result registers in an extension word, so bits 11-9 belong to the opcode
		// and the mask is 0xfff8 rather than 0xf1f8.
		rows.push_back({ name, match, register_free(f) ? 0xfff8U : 0xffffU, { ABSENT, ABSENT, ABSENT, c20, c20, c20, c20, 43 } });
	}
	return rows;
}

//**************************************************************************
//  bound checks
//**************************************************************************

// CHK.W 10 (68000), 19 (SCC68070) and 8 (68010) plus the word's time, 8 plus
// the form's increment on the 68020 group (2 for #imm) and 8 on ColdFire;
// CHK.L from the 68020 on at the same 68020 costs (4 for #imm); CHK2 and
// CMP2 by form, 18 on ColdFire but the PC-relative 23
std::vector<expected_row> bound_members()
{
	struct form { int time; int increment_020; };
	const std::map<std::string, form> forms = { { "D", { 0, 0 } }, { "ai", { 4, 4 } }, { "pi", { 4, 4 } }, { "pd", { 6, 5 } },
		{ "di", { 8, 5 } }, { "ix", { 10, 7 } }, { "aw", { 8, 4 } }, { "al", { 12, 4 } }, { "pcdi", { 8, 5 } }, { "pcix", { 10, 7 } },
		{ "i", { 4, 2 } } };
	std::vector<expected_row> rows;
	for (bool const lg : { false, true })
		for (const std::string &f : words("D ai pi pd di ix aw al pcdi pcix i"))
		{
			const form &fm = forms.at(f);
			// Bit 7 tells the sizes apart, set for word and clear for long, so neither the size
			// index nor bits 7-6 as a size field is used here.
			u32 const match = (lg ? 0x4100U : 0x4180U) | ea_field(f);
			char name[64];
			std::string const suffix = (f == "D") ? "" : "_" + f;
			std::snprintf(name, sizeof(name), "x%04x_chk_%c%s_%s", match, lg ? 'l' : 'w', suffix.c_str(), lg ? "234fc" : "071234fc");
			u32 const mask = (register_free(f) && (f != "A")) ? 0xf1f8U : 0xf1ffU;
			// The immediate is the one form whose 68020 time depends on the size: CHK.W #imm costs
			// 8 + 2 = 10 and CHK.L #imm 8 + 4 = 12.
			int const c20 = 8 + ((lg && (f == "i")) ? 4 : fm.increment_020);
			if (lg)
				rows.push_back({ name, match, mask, { ABSENT, ABSENT, ABSENT, c20, c20, c20, c20, 8 } });
			else
				rows.push_back({ name, match, mask, { 10 + fm.time, 19 + fm.time, 8 + fm.time, c20, c20, c20, c20, 8 } });
		}
	// Whole costs, not increments. There is no (An)+ or -(An), since these instructions read a
	// pair of bounds and accept control addressing modes alone.
	const std::map<std::string, int> pair_costs = { { "ai", 22 }, { "di", 23 }, { "ix", 25 }, { "aw", 22 }, { "al", 22 }, { "pcdi", 23 }, { "pcix", 23 } };
	for (int k = 0; k < 3; k++)
		for (const std::string &f : words("ai di ix aw al pcdi pcix"))
		{
			// The size is in bits 10-9, giving 0x00c0, 0x02c0 and 0x04c0; bits 7-6 are fixed at 3.
			// CHK2 and CMP2 share each word and differ in the extension word, hence the joint
			// name.
			u32 const match = (u32(k) << 9) | 0xc0 | ea_field(f);
			bool const pc = f.starts_with("pc");
			char name[64];
			// The PC-relative rows drop the form from their names, leaving the match to separate
			// 0x00fa from 0x00fb.
			std::string const suffix = pc ? "" : "_" + f;
			std::snprintf(name, sizeof(name), "x%04x_chk2cmp2_%c%s_234fc", match, "bwl"[k], suffix.c_str());
			int const c = pair_costs.at(f);
			rows.push_back({ name, match, register_free(f) ? 0xfff8U : 0xffffU, { ABSENT, ABSENT, ABSENT, c, c, c, c, pc ? 23 : 18 } });
		}
	return rows;
}

//**************************************************************************
//  division
//**************************************************************************

// fixed costs: the register form's plus the word's time on the 68000 group,
// plus the form's increment on the 68020 group (DIVL's #imm 4 where the word
// forms' is 2), the register form's on ColdFire
std::vector<expected_row> div_members()
{
	struct form { int time; int increment_020; };
	const std::map<std::string, form> forms = { { "D", { 0, 0 } }, { "ai", { 4, 4 } }, { "pi", { 4, 4 } }, { "pd", { 6, 5 } },
		{ "di", { 8, 5 } }, { "ix", { 10, 7 } }, { "aw", { 8, 4 } }, { "al", { 12, 4 } }, { "pcdi", { 8, 5 } }, { "pcix", { 10, 7 } },
		{ "i", { 4, 2 } } };
	struct family { const char *mnemonic; u32 opcode; cycles8 base; };
	// The bases are the register form's costs. DIVL starts with ABSENT in the first three columns,
	// and the loops below rely on that to tell which columns exist.
	const family families[] = { { "divu", 0x80c0, { 140, 130, 108, 44, 44, 44, 44, 44 } }, { "divs", 0x81c0, { 158, 169, 122, 56, 56, 56, 56, 56 } },
		{ "divl", 0x4c40, { ABSENT, ABSENT, ABSENT, 84, 84, 84, 84, 84 } } };
	std::vector<expected_row> rows;
	for (const family &fam : families)
		for (const std::string &f : words("D ai pi pd di ix aw al pcdi pcix i"))
		{
			const form &fm = forms.at(f);
			bool const lg = fam.opcode == 0x4c40;
			u32 const match = fam.opcode | ea_field(f);
			char name[64];
			std::string const suffix = (f == "D") ? "" : "_" + f;
			std::snprintf(name, sizeof(name), "x%04x_%s_%c%s_%s", match, fam.mnemonic, lg ? 'l' : 'w', suffix.c_str(), lg ? "234fc" : "071234fc");
			// The word forms keep the dividend register in bits 11-9, so those stay open; DIVL has
			// its registers in an extension word and fixes them.
			u32 const mask = register_free(f) ? (lg ? 0xfff8U : 0xf1f8U) : (lg ? 0xffffU : 0xf1ffU);
			int const inc = (lg && (f == "i")) ? 4 : fm.increment_020;
			cycles8 c = fam.base;
			// ABSENT must stay exactly 255. Adding the time without the test would turn it into a
			// plain number such as 259 for (An), and the comparison with the table would fail.
			for (int k = 0; k < 3; k++)
				if (c[k] != ABSENT)
					c[k] += fm.time;
			// Stops before column 7, so ColdFire keeps the base. DIVU.W indexed ends up as 150,
			// 140, 118, then 51 four times and 44.
			for (int k = 3; k < 7; k++)
				c[k] += inc;
			rows.push_back({ name, match, mask, c });
		}
	return rows;
}

// Looks rows up by name, so the order of either list doesn't matter. The count guards the lists
// themselves: a form dropped from a list would otherwise just go unchecked.
void expect_rows(const std::vector<expected_row> &expected, std::size_t count)
{
	std::map<std::string, opcode_row> rows;
	for (const opcode_row &r : m68k_test::read_opcode_rows())
		rows[r.name] = r;
	EXPECT_EQ(count, expected.size());
	for (const expected_row &e : expected)
	{
		SCOPED_TRACE(e.name);
		auto const r = rows.find(e.name);
		// Has to be an ASSERT because the next lines use the iterator. It leaves this function, so
		// rows after the first missing one aren't compared.
		ASSERT_NE(rows.end(), r) << "no such row";
		EXPECT_EQ(e.match, r->second.match);
		EXPECT_EQ(e.mask, r->second.mask);
		for (int k = 0; k < 8; k++)
			EXPECT_EQ(e.cycles[k], r->second.cycles[k]) << "column " << k;
	}
}

TEST(M68kArithRows, MoveMembersAndCosts)
{
	// 64 byte, 63 word and 66 long rows.
	expect_rows(move_members(), 193);
}

TEST(M68kArithRows, ArithmeticMembersAndCosts)
{
	// 78 + 64 ADD, 78 + 64 SUB, 47 CMP and 32 NEG rows
	expect_rows(arith_members(), 363);
}

TEST(M68kArithRows, LogicMembersAndCosts)
{
	// 30 <ea>,Dn and 48 Dn,<ea> rows, 51 immediate ones
	expect_rows(logic_members(), 129);
}

TEST(M68kArithRows, SingleOperandMembersAndCosts)
{
	// 13 NOT, 12 + 6 CLR and 13 TST rows
	expect_rows(single_operand_members(), 44);
}

TEST(M68kArithRows, ShiftMembersAndCosts)
{
	// eight operations by seven forms, less LSR (xxx).W
	expect_rows(shift_members(), 55);
}

TEST(M68kArithRows, BitMembersAndCosts)
{
	// 11 dynamic and 11 static rows
	expect_rows(bit_members(), 22);
}

TEST(M68kArithRows, BcdMembersAndCosts)
{
	// 4 ABCD and SBCD, 2 UNPK and 8 NBCD rows
	expect_rows(bcd_members(), 14);
}

TEST(M68kArithRows, MulMembersAndCosts)
{
	// 9 word and 9 long rows
	expect_rows(mul_members(), 18);
}

TEST(M68kArithRows, BoundMembersAndCosts)
{
	// 11 CHK.W, 11 CHK.L and 21 CHK2 and CMP2 rows
	expect_rows(bound_members(), 43);
}

TEST(M68kArithRows, DivMembersAndCosts)
{
	// 11 DIVU.W, 11 DIVS.W and 11 DIVL rows
	expect_rows(div_members(), 33);
}

TEST(M68kArithRows, TellingRows)
{
	// rows whose costs the cost rules' quirks decide, spelt out
	struct telling { const char *name; cycles8 cycles; };
	// These figures are written out rather than computed, so a slip in the rules can't hide in
	// them. For x2100, MOVE.L Dn,-(An), the rule gives 4+8 = 12, 7+11 = 18, 4+10 = 14 and 2+3 = 5,
	// the values listed.
	const telling rows[] = {
		{ "x9150_sub_w_ai_071234fc", { 12, 19, 12, 8, 8, 8, 8, 4 } },
		{ "x5150_subq_w_ai_071234fc", { 12, 15, 12, 8, 8, 8, 8, 4 } },
		{ "x2100_move_l_071234fc", { 12, 18, 14, 5, 5, 5, 5, 5 } },
		{ "x213c_move_l_i_071234fc", { 20, 26, 22, 9, 9, 9, 9, 5 } },
		{ "xd188_addx_l_071234fc", { 30, 40, 30, 12, 12, 12, 12, 12 } },
		{ "x0cba_cmpi_l_234fc", { ABSENT, ABSENT, ABSENT, 7, 7, 7, 7, 7 } },
		{ "xb0bc_cmp_l_i_071234fc", { 14, 15, 14, 6, 6, 6, 6, 2 } },
		{ "xb1fc_cmpa_l_i_071234fc", { 14, 15, 14, 8, 8, 8, 8, 4 } },
		{ "x4239_clr_b_al_71234fc", { ABSENT, 23, 14, 8, 8, 8, 8, 4 } },
		{ "x42b0_clr_l_ix_71234fc", { ABSENT, 29, 20, 11, 11, 11, 11, 4 } },
		{ "x4abb_tst_l_234fc", { ABSENT, ABSENT, ABSENT, 9, 9, 9, 9, 9 } },
		{ "x4abc_tst_l_234fc", { ABSENT, ABSENT, ABSENT, 6, 6, 6, 6, 6 } },
	};
	std::map<std::string, opcode_row> byname;
	for (const opcode_row &r : m68k_test::read_opcode_rows())
		byname[r.name] = r;
	for (const telling &t : rows)
	{
		SCOPED_TRACE(t.name);
		// Checked first because byname[] would insert an empty row for an unknown name and the
		// loop would then compare against that.
		ASSERT_EQ(1U, byname.count(t.name));
		for (int k = 0; k < 8; k++)
			EXPECT_EQ(t.cycles[k], byname[t.name].cycles[k]) << "column " << k;
	}
}

// programs/arith_forms.s, arith_forms_020.s, logic_forms.s and the other
// *_forms*.s hold one instruction a row (the first-half rows of the
// multiplication and decimal families in the *_first_forms*.s), each under a
// comment naming its handler
TEST(M68kArithRows, GasFormsRunTheirHandlers)
{
	std::vector<opcode_row> rows = m68k_test::read_opcode_rows();
	// The position after sorting is the number that the CPU's state table holds for a handler, so
	// index must be built after this call and from the same vector.
	m68k_test::sort_dispatch_order(rows);
	std::map<std::string, u16> index;
	for (std::size_t i = 0; i < rows.size(); i++)
		index[rows[i].name] = u16(i);
	// In the order of the cost columns. first_type below is an index into this array: 0 runs a
	// program on all eight CPUs, 3 from the 68020 through ColdFire.
	const std::remove_reference_t<device_type> *const every[] = { &M68000, &SCC68070_TEST, &M68010, &M68020, &M68030, &M68040, &FSCPU32, &MCF5206E };
	struct program { const char *name; const char *machine; std::size_t first_type; std::size_t count; };
	const program programs[] = { { "arith_forms", "m68k:68000", 0, 422 }, { "arith_forms_020", "m68k:68020", 3, 6 },
		{ "logic_forms", "m68k:68000", 0, 129 }, { "shift_forms", "m68k:68000", 0, 55 },
		{ "bit_forms", "m68k:68000", 0, 22 }, { "bcd_forms", "m68k:68000", 0, 12 }, { "bcd_forms_020", "m68k:68020", 3, 2 },
		{ "mul_forms", "m68k:68000", 0, 9 }, { "mul_forms_020", "m68k:68020", 3, 9 },
		{ "bound_forms", "m68k:68000", 0, 11 }, { "bound_forms_020", "m68k:68020", 3, 32 },
		{ "mul_first_forms", "m68k:68000", 0, 13 }, { "mul_first_forms_020", "m68k:68020", 3, 3 },
		{ "bcd_first_forms", "m68k:68000", 0, 8 }, { "bcd_first_forms_020", "m68k:68020", 3, 8 },
		{ "bitfield_reg_forms_020", "m68k:68020", 3, 8 } };
	for (const program &p : programs)
	{
		SCOPED_TRACE(p.name);
		std::ifstream source(vexo_test::source_file(std::string("programs/") + p.name + ".s"));
		ASSERT_TRUE(source);
		std::vector<std::string> names;
		for (std::string line; std::getline(source, line); )
			if (line.starts_with("| x"))
				names.push_back(line.substr(2));
		ASSERT_EQ(p.count, names.size());
		std::vector<u8> const bytes = m68k_test::program_bytes(p.name);
		std::map<u32, m68k_test::objdump_line> const lines = m68k_test::objdump_lines(std::string(m68k_test::program_directory) + "/" + p.name + ".bin", p.machine);
		// Names and instructions are paired purely by position, so the two counts must agree
		// before the loop; one instruction without its comment would shift all later pairs.
		ASSERT_EQ(names.size(), lines.size());
		for (std::size_t t = p.first_type; t < std::size(every); t++)
		{
			// One rig serves all of a program's instructions on this CPU, which is why the
			// registers and the status register are set again before each one.
			m68k_rig rig(*every[t]);
			m68000_base_device &cpu = rig.cpu();
			SCOPED_TRACE(cpu.shortname());
			std::size_t k = 0;
			for (const auto &[offset, line] : lines)
			{
				const std::string &name = names[k++];
				SCOPED_TRACE(name);
				// Stops on an unknown name, because index[name] would otherwise insert 0 and
				// compare with the first handler.
				ASSERT_EQ(1U, index.count(name));
				std::vector<u16> words;
				// Joins the bytes into big-endian words for the whole instruction, extension words
				// included: bytes 0x91, 0x50 become 0x9150.
				for (u32 i = 0; i < line.length; i += 2)
					words.push_back(u16((bytes[offset + i] << 8) | bytes[offset + i + 1]));
				EXPECT_EQ(index[name], core::state_table(cpu)[words[0]]);
				u32 *const r = core::da_regs(cpu);
				// Clears the data registers and points A0 to A6 at 0x3000, so indexed operands
				// with a zero index land on the same address. Without this, values left by the
				// previous instruction would move the operands about.
				for (int reg = 0; reg < 15; reg++)
					r[reg] = (reg < 8) ? 0 : 0x3000;
				// A7 gets the rig's supervisor stack instead of 0x3000, as the status register set
				// next selects supervisor mode with the interrupt mask at 7.
				r[15] = m68k_rig::SSP;
				core::set_sr_noint(cpu, 0x2700);
				rig.exec(words);
				// A handler that reads too few or too many extension words stops at a different
				// PC, even if the state table pointed to the right one.
				EXPECT_EQ(m68k_rig::CODE + line.length, core::pc(cpu));
			}
		}
	}
}

} // anonymous namespace
