// The FR disassembler.
#include "cpu/fr/frdasm.h"

#include "strformat.h"

namespace {

// The low part of a result is the instruction's length in bytes, so a three-word form returns 6.
// Step flags are ORed on top and must not reach into the length.
constexpr offs_t ONE_WORD = 2 | util::disasm_interface::SUPPORTED;
constexpr offs_t TWO_WORDS = 4 | util::disasm_interface::SUPPORTED;
constexpr offs_t THREE_WORDS = 6 | util::disasm_interface::SUPPORTED;
// one delay-slot instruction after the delayed calls and returns
constexpr offs_t ONE_DELAY_SLOT = 0x08000000;

// Indexed by the low four bits of the upper byte. The delayed table below keeps the same order, so
// one index serves both: 0xE2 gives BEQ and 0xF2 gives BEQ:D.
const char *const s_branch_names[16] = {
	"BRA", "BNO", "BEQ", "BNE", "BC", "BNC", "BN", "BP",
	"BV", "BNV", "BLT", "BGE", "BLE", "BGT", "BLS", "BHI" };
const char *const s_delayed_branch_names[16] = {
	"BRA:D", "BNO:D", "BEQ:D", "BNE:D", "BC:D", "BNC:D", "BN:D", "BP:D",
	"BV:D", "BNV:D", "BLT:D", "BGE:D", "BLE:D", "BGT:D", "BLS:D", "BHI:D" };

// The rows of upper bytes 0x80-0xBF that one group writer lists with a
// mnemonic of their own; the others are written out in the dispatch.
enum group_kind { OTHER, BOP, RROP, RIND, I4OP, SHIFT, LDSTM };

struct group_form
{
	group_kind kind;
	const char *mnemonic;
};

// Indexed by the upper byte minus 0x80, with 0x40 rows for 0x80-0xBF. An OTHER row has a null
// mnemonic and must not reach a group writer; disassemble leaves it to its final switch. Paired
// rows such as 0xA4 and 0xA5 share a mnemonic because the low bit of the upper byte belongs to the
// operand.
const group_form s_group_forms[0x40] = {
	{ BOP, "BANDL" }, { BOP, "BANDH" }, { RROP, "AND" }, { OTHER, nullptr },  // 0x80
	{ RIND, "AND" }, { RIND, "ANDH" }, { RIND, "ANDB" }, { OTHER, nullptr },  // 0x84
	{ BOP, "BTSTL" }, { BOP, "BTSTH" }, { OTHER, nullptr }, { RROP, "MOV" },  // 0x88
	{ LDSTM, "LDM0" }, { LDSTM, "LDM1" }, { LDSTM, "STM0" }, { LDSTM, "STM1" },  // 0x8C
	{ BOP, "BORL" }, { BOP, "BORH" }, { RROP, "OR" }, { OTHER, nullptr },  // 0x90
	{ RIND, "OR" }, { RIND, "ORH" }, { RIND, "ORB" }, { OTHER, nullptr },  // 0x94
	{ BOP, "BEORL" }, { BOP, "BEORH" }, { RROP, "EOR" }, { OTHER, nullptr },  // 0x98
	{ RIND, "EOR" }, { RIND, "EORH" }, { RIND, "EORB" }, { OTHER, nullptr },  // 0x9C
	{ I4OP, "ADDN" }, { I4OP, "ADDN" }, { RROP, "ADDN" }, { OTHER, nullptr },  // 0xA0
	{ I4OP, "ADD" }, { I4OP, "ADD" }, { RROP, "ADD" }, { RROP, "ADDC" },  // 0xA4
	{ I4OP, "CMP" }, { I4OP, "CMP" }, { RROP, "CMP" }, { RROP, "MULH" },  // 0xA8
	{ RROP, "SUB" }, { RROP, "SUBC" }, { RROP, "SUBN" }, { RROP, "MUL" },  // 0xAC
	{ SHIFT, "LSR" }, { SHIFT, "LSR" }, { RROP, "LSR" }, { OTHER, nullptr },  // 0xB0
	{ SHIFT, "LSL" }, { SHIFT, "LSL" }, { RROP, "LSL" }, { OTHER, nullptr },  // 0xB4
	{ SHIFT, "ASR" }, { SHIFT, "ASR" }, { RROP, "ASR" }, { RROP, "MULUH" },  // 0xB8
	{ OTHER, nullptr }, { OTHER, nullptr }, { OTHER, nullptr }, { RROP, "MULU" },  // 0xBC
};

// The direct-address moves of upper bytes 0x08-0x0E (from the address) and
// 0x18-0x1E (to it), by the upper byte's low three bits: the mnemonic, the
// address's scale and the other operand.
struct direct_form
{
	const char *mnemonic;
	// Multiplies the opcode's low byte, so a byte of 0x10 means address 0x40 for DMOV, 0x20 for
	// DMOVH and 0x10 for DMOVB. The largest product, 0xff * 4 = 0x3fc, fits the three digits of
	// format_dir.
	u16 scale;
	const char *other;
};

const direct_form s_direct_forms[2][7] = {
	{ { "DMOV", 4, "R13" }, { "DMOVH", 2, "R13" }, { "DMOVB", 1, "R13" }, { "DMOV", 4, "@-R15" },
		{ "DMOV", 4, "@R13+" }, { "DMOVH", 2, "@R13+" }, { "DMOVB", 1, "@R13+" } },
	{ { "DMOV", 4, "R13" }, { "DMOVH", 2, "R13" }, { "DMOVB", 1, "R13" }, { "DMOV", 4, "@R15+" },
		{ "DMOV", 4, "@R13+" }, { "DMOVH", 2, "@R13+" }, { "DMOVB", 1, "@R13+" } },
};

int field_i(u16 opcode) { return opcode & 0x0f; }
int field_j(u16 opcode) { return (opcode >> 4) & 0x0f; }
u8 field_u8(u16 opcode) { return u8(opcode); }

// a small number in decimal, a larger one in hexadecimal
void format_small(std::ostream &stream, u32 value)
{
	if (value <= 9)
		util::stream_format(stream, "%d", value);
	else
		util::stream_format(stream, "0x%X", value);
}

} // anonymous namespace

u32 fr_disassembler::opcode_alignment() const
{
	return 2;
}

void fr_disassembler::format_u8(std::ostream &stream, u8 value)
{
	util::stream_format(stream, "#0x%02X", value);
}

// The byte is printed unsigned: 0xff appears as #0xFF and not as -1.
void fr_disassembler::format_i8(std::ostream &stream, u8 value)
{
	stream << '#';
	format_small(stream, value);
}

// Prints a signed displacement as a sign and a scaled magnitude. With shift 2, 0xff has magnitude
// 256 - 255 = 1 and prints as -4, and 0x80 has magnitude 128 and prints as -0x200. Zero prints
// without a sign.
void fr_disassembler::format_disp(std::ostream &stream, u8 disp, int shift)
{
	u32 magnitude = disp;
	if (disp & 0x80)
	{
		stream << '-';
		magnitude = 256 - disp;
	}
	format_small(stream, u16(magnitude << shift));
}

void fr_disassembler::format_u10(std::ostream &stream, u16 value)
{
	stream << '#';
	format_small(stream, value);
}

void fr_disassembler::format_i20(std::ostream &stream, u32 value)
{
	util::stream_format(stream, "#0x%05X", value);
}

void fr_disassembler::format_i32(std::ostream &stream, u32 value)
{
	util::stream_format(stream, "#0x%08X", value);
}

void fr_disassembler::format_label(std::ostream &stream, u32 target)
{
	util::stream_format(stream, "0x%X", target);
}

void fr_disassembler::format_dir(std::ostream &stream, u16 addr)
{
	if (addr <= 0xff)
		util::stream_format(stream, "@0x%02X", addr);
	else
		util::stream_format(stream, "@0x%03X", addr);
}

void fr_disassembler::format_ac_rdisp(std::ostream &stream, int rj)
{
	util::stream_format(stream, "@(R13, R%d)", rj);
}

void fr_disassembler::format_sp_udisp(std::ostream &stream, int disp)
{
	util::stream_format(stream, "@(R15, %d)", disp);
}

// Numbers from 6 up print as "reserved" and the instruction still counts as decoded, so the
// callers need no range check of their own.
void fr_disassembler::format_rs(std::ostream &stream, int reg)
{
	static const char *const s_dedicated[6] = { "TBR", "RP", "SSP", "USP", "MDH", "MDL" };
	stream << ((reg >= 0 && reg < 6) ? s_dedicated[reg] : "reserved");
}

// An unknown opcode is shown as data and still returns a supported length of one word, so a
// listing can go on at the next word.
offs_t fr_disassembler::dasm_invalid(std::ostream &stream, u16 opcode)
{
	util::stream_format(stream, "%-8s0x%04X", ".DATA.H", opcode);
	return ONE_WORD;
}

offs_t fr_disassembler::dasm_i4op(std::ostream &stream, u16 opcode, const char *inst)
{
	util::stream_format(stream, "%-8s#", inst);
	u32 value = field_j(opcode);
	// Bit 8, the low bit of the upper byte, selects the negative range -16 to -1. Opcode 0xA5F3
	// has j = 15, so the value is 16 - 15 = 1 and the line reads ADD #-1, R3; j = 0 gives #-0x10.
	if (opcode & 0x100)
	{
		stream << '-';
		value = 16 - value;
	}
	format_small(stream, value);
	util::stream_format(stream, ", R%d", field_i(opcode));
	return ONE_WORD;
}

offs_t fr_disassembler::dasm_shift(std::ostream &stream, u16 opcode, const char *inst)
{
	// The count takes five bits, the fifth being bit 8 of the opcode, which is why each shift has
	// two rows in the table. Opcode 0xB512 gives 0x11, so it prints LSL #17, R2.
	util::stream_format(stream, "%-8s#%d, R%d", inst, (opcode >> 4) & 0x1f, field_i(opcode));
	return ONE_WORD;
}

offs_t fr_disassembler::dasm_rrop(std::ostream &stream, u16 opcode, const char *inst)
{
	util::stream_format(stream, "%-8sR%d, R%d", inst, field_j(opcode), field_i(opcode));
	return ONE_WORD;
}

offs_t fr_disassembler::dasm_ld_fp_disp(std::ostream &stream, u16 opcode, const char *inst, int shift)
{
	util::stream_format(stream, "%-8s@(R14, ", inst);
	// The displacement is the eight bits above the register field. Opcode 0x2FF1 holds 0xff there
	// and prints LD @(R14, -4), R1; the caller's shift is the log2 of the access size.
	format_disp(stream, u8(opcode >> 4), shift);
	util::stream_format(stream, "), R%d", field_i(opcode));
	return ONE_WORD;
}

offs_t fr_disassembler::dasm_st_fp_disp(std::ostream &stream, u16 opcode, const char *inst, int shift)
{
	util::stream_format(stream, "%-8sR%d, @(R14, ", inst, field_i(opcode));
	format_disp(stream, u8(opcode >> 4), shift);
	stream << ')';
	return ONE_WORD;
}

offs_t fr_disassembler::dasm_ldstm(std::ostream &stream, u16 opcode, const char *inst)
{
	util::stream_format(stream, "%-8s(", inst);
	// Bit 8 selects R8-R15 instead of R0-R7, and bit 9 reverses the bit order for the stores.
	// Opcode 0x8D81 lists R8, R15, while 0x8E03 lists R7, R6.
	const int base = (opcode & 0x100) ? 8 : 0;
	const bool descending = opcode & 0x200;
	const u8 list = field_u8(opcode);
	for (int k = 0; k < 8; k++)
	{
		if (!(list & (1 << k)))
			continue;
		util::stream_format(stream, "R%d", descending ? base + 7 - k : base + k);
		// A comma follows only while higher bits of the list remain, so none trails the last
		// register. An empty list prints as ().
		if (list >> (k + 1))
			stream << ", ";
	}
	stream << ')';
	return ONE_WORD;
}

offs_t fr_disassembler::dasm_bop(std::ostream &stream, u16 opcode, const char *inst)
{
	util::stream_format(stream, "%-8s#0x%X, @R%d", inst, field_j(opcode), field_i(opcode));
	return ONE_WORD;
}

// The register numbers come from the second word's low byte, and its high byte is printed as a
// hexadecimal operand. The two flags put a C before the register, which marks coprocessor
// registers on either side.
offs_t fr_disassembler::dasm_cop(std::ostream &stream, u16 op1, u16 op2, const char *inst, bool crj, bool cri)
{
	util::stream_format(stream, "%-8s#%d, ", inst, field_i(op1));
	util::stream_format(stream, "#0x%02X", op2 >> 8);
	util::stream_format(stream, ", %sR%d, %sR%d", crj ? "C" : "", (op2 >> 4) & 0x0f, cri ? "C" : "", op2 & 0x0f);
	return TWO_WORDS;
}

offs_t fr_disassembler::dasm_call(std::ostream &stream, offs_t pc, const char *inst, u16 disp)
{
	util::stream_format(stream, "%-8s", inst);
	// The displacement arrives doubled, as an even 12-bit signed value counted from the next
	// instruction. From 0x800 up it is negative: pc + 2 + disp - 0x1000 equals pc + disp - 0xffe,
	// so disp 0xffe targets the call itself.
	format_label(stream, (disp <= 0x7ff) ? u32(pc + 2 + disp) : u32(pc + disp - 0xffe));
	return ONE_WORD | STEP_OVER;
}

offs_t fr_disassembler::dasm_branch(std::ostream &stream, offs_t pc, const char *inst, u16 disp)
{
	util::stream_format(stream, "%-8s", inst);
	// The same scheme with nine bits: from 0x100 up the displacement is negative, and 0x1fe gives
	// pc, a branch to itself.
	format_label(stream, (disp <= 0xff) ? u32(pc + 2 + disp) : u32(pc + disp - 0x1fe));
	return ONE_WORD;
}

offs_t fr_disassembler::dasm_07(std::ostream &stream, u16 opcode)
{
	const int i = field_i(opcode);
	switch (field_j(opcode))
	{
	case 0x0:
		util::stream_format(stream, "%-8s@R15+, R%d", "LD", i);
		return ONE_WORD;
	case 0x1:
		util::stream_format(stream, "%-8sR%d, PS", "MOV", i);
		return ONE_WORD;
	case 0x8:
		util::stream_format(stream, "%-8s@R15+, ", "LD");
		format_rs(stream, i);
		return ONE_WORD;
	case 0x9:
		util::stream_format(stream, "%-8s@R15+, PS", "LD");
		return ONE_WORD;
	default:
		return dasm_invalid(stream, opcode);
	}
}

offs_t fr_disassembler::dasm_17(std::ostream &stream, u16 opcode)
{
	const int i = field_i(opcode);
	switch (field_j(opcode))
	{
	case 0x0:
		util::stream_format(stream, "%-8sR%d, @-R15", "ST", i);
		return ONE_WORD;
	case 0x1:
		util::stream_format(stream, "%-8sPS, R%d", "MOV", i);
		return ONE_WORD;
	case 0x8:
		util::stream_format(stream, "%-8s", "ST");
		format_rs(stream, i);
		stream << ", @-R15";
		return ONE_WORD;
	case 0x9:
		util::stream_format(stream, "%-8sPS, @-R15", "ST");
		return ONE_WORD;
	default:
		return dasm_invalid(stream, opcode);
	}
}

offs_t fr_disassembler::dasm_97(std::ostream &stream, u16 opcode)
{
	static const char *const s_one_register[16] = {
		nullptr, nullptr, nullptr, nullptr, "DIV0S", "DIV0U", "DIV1", "DIV2",
		"EXTSB", "EXTUB", "EXTSH", "EXTUH", nullptr, nullptr, nullptr, nullptr };
	const int i = field_i(opcode);
	const int j = field_j(opcode);
	switch (j)
	{
	case 0x0:
		util::stream_format(stream, "%-8s@R%d", "JMP", i);
		return ONE_WORD;
	case 0x1:
		util::stream_format(stream, "%-8s@R%d", "CALL", i);
		return ONE_WORD | STEP_OVER;
	case 0x2:
		if (i != 0)
			return dasm_invalid(stream, opcode);
		stream << "RET";
		return ONE_WORD | STEP_OUT;
	case 0x3:
		if (i != 0)
			return dasm_invalid(stream, opcode);
		stream << "RETI";
		return ONE_WORD | STEP_OUT;
	default:
		// Values 0 to 3 of j have been handled above, so their null entries are not reached from
		// here; 12 to 15 are null and end up as data.
		if (!s_one_register[j])
			return dasm_invalid(stream, opcode);
		util::stream_format(stream, "%-8sR%d", s_one_register[j], i);
		return ONE_WORD;
	}
}

offs_t fr_disassembler::dasm_9f(std::ostream &stream, offs_t pc, u16 opcode, const data_buffer &opcodes)
{
	const int i = field_i(opcode);
	// the forms that take no operand, by j
	const auto bare = [&] (const char *inst, offs_t result) {
		if (i != 0)
			return dasm_invalid(stream, opcode);
		stream << inst;
		return result;
	};
	switch (field_j(opcode))
	{
	case 0x0:
		util::stream_format(stream, "%-8s@R%d", "JMP:D", i);
		return ONE_WORD;
	case 0x1:
		util::stream_format(stream, "%-8s@R%d", "CALL:D", i);
		return ONE_WORD | STEP_OVER | ONE_DELAY_SLOT;
	case 0x2:
		return bare("RET:D", ONE_WORD | STEP_OUT | ONE_DELAY_SLOT);
	case 0x3:
		return bare("INTE", ONE_WORD | STEP_OVER);
	case 0x6:
		return bare("DIV3", ONE_WORD);
	case 0x7:
		return bare("DIV4S", ONE_WORD);
	case 0x8:
		util::stream_format(stream, "%-8s", "LDI");
		// The 32-bit immediate follows the opcode word directly, hence the offset of 2 and a total
		// length of 6.
		format_i32(stream, opcodes.r32(pc + 2));
		util::stream_format(stream, ", R%d", i);
		return THREE_WORDS;
	case 0x9:
		return bare("LEAVE", ONE_WORD);
	case 0xa:
		return bare("NOP", ONE_WORD);
	case 0xc:
		return dasm_cop(stream, opcode, opcodes.r16(pc + 2), "COPOP", true, true);
	case 0xd:
		return dasm_cop(stream, opcode, opcodes.r16(pc + 2), "COPLD", false, true);
	case 0xe:
		return dasm_cop(stream, opcode, opcodes.r16(pc + 2), "COPST", true, false);
	case 0xf:
		return dasm_cop(stream, opcode, opcodes.r16(pc + 2), "COPSV", true, false);
	default:
		return dasm_invalid(stream, opcode);
	}
}

// Decodes in stages by the upper byte: 0xC0 and above, 0x20-0x7F, the direct moves, the group
// table, then a switch over what remains. The ranges tested before the table are disjoint, but the
// table must come before the switch, which treats the group rows it does not name as invalid.
offs_t fr_disassembler::disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &)
{
	const u16 opcode = opcodes.r16(pc);
	const int i = field_i(opcode);
	const int j = field_j(opcode);
	const u8 u8op = field_u8(opcode);
	const u8 upper = u8(opcode >> 8);

	if (upper >= 0xc0)
	{
		if (upper < 0xd0)
		{
			util::stream_format(stream, "%-8s", "LDI");
			// The immediate straddles the byte boundary in bits 4-11: opcode 0xC123 loads 0x12
			// into R3.
			format_i8(stream, u8(opcode >> 4));
			util::stream_format(stream, ", R%d", i);
			return ONE_WORD;
		}
		if (upper < 0xd8)
			return dasm_call(stream, pc, "CALL", (opcode & 0x7ff) * 2);
		if (upper < 0xe0)
			return dasm_call(stream, pc, "CALL:D", (opcode & 0x7ff) * 2) | ONE_DELAY_SLOT;
		const char *const *const names = (upper < 0xf0) ? s_branch_names : s_delayed_branch_names;
		return dasm_branch(stream, pc, names[(opcode >> 8) & 0x0f], u8op * 2);
	}
	if (upper >= 0x20 && upper < 0x80)
	{
		static const char *const s_fp_names[6] = { "LD", "ST", "LDUH", "STH", "LDUB", "STB" };
		// The upper nibble gives row 0 to 5: even rows load, odd rows store, and each pair halves
		// the access size. 0x2 and 0x3 get shift 2, 0x4 and 0x5 shift 1, 0x6 and 0x7 shift 0.
		const int row = (upper >> 4) - 2;
		const int shift = 2 - row / 2;
		if (row & 1)
			return dasm_st_fp_disp(stream, opcode, s_fp_names[row], shift);
		return dasm_ld_fp_disp(stream, opcode, s_fp_names[row], shift);
	}

	// The mask accepts 0x08-0x0F and 0x18-0x1F. The second test excludes 0x0F and 0x1F, which are
	// ENTER and INT in the switch below and would index past the seven table entries.
	if ((upper & 0xe8) == 0x08 && (upper & 0x07) != 0x07)
	{
		const bool to_address = upper & 0x10;
		const direct_form &form = s_direct_forms[to_address ? 1 : 0][upper & 0x07];
		util::stream_format(stream, "%-8s", form.mnemonic);
		if (to_address)
			stream << form.other << ", ";
		format_dir(stream, u16(u8op * form.scale));
		if (!to_address)
			stream << ", " << form.other;
		return ONE_WORD;
	}
	if (upper >= 0x80 && upper < 0xc0)
	{
		const group_form &form = s_group_forms[upper - 0x80];
		switch (form.kind)
		{
		case BOP: return dasm_bop(stream, opcode, form.mnemonic);
		case RROP: return dasm_rrop(stream, opcode, form.mnemonic);
		case I4OP: return dasm_i4op(stream, opcode, form.mnemonic);
		case SHIFT: return dasm_shift(stream, opcode, form.mnemonic);
		case LDSTM: return dasm_ldstm(stream, opcode, form.mnemonic);
		case RIND:
			util::stream_format(stream, "%-8sR%d, @R%d", form.mnemonic, j, i);
			return ONE_WORD;
		case OTHER:
			break;
		}
	}

	static const char *const s_load_names[3] = { "LD", "LDUH", "LDUB" };
	static const char *const s_store_names[3] = { "ST", "STH", "STB" };
	switch (upper)
	{
	case 0x00: case 0x01: case 0x02:
		util::stream_format(stream, "%-8s", s_load_names[upper]);
		format_ac_rdisp(stream, j);
		util::stream_format(stream, ", R%d", i);
		return ONE_WORD;
	case 0x03:
		util::stream_format(stream, "%-8s", "LD");
		format_sp_udisp(stream, j * 4);
		util::stream_format(stream, ", R%d", i);
		return ONE_WORD;
	case 0x04: case 0x05: case 0x06:
		util::stream_format(stream, "%-8s@R%d, R%d", s_load_names[upper - 0x04], j, i);
		return ONE_WORD;
	case 0x07:
		return dasm_07(stream, opcode);
	case 0x0f:
		util::stream_format(stream, "%-8s", "ENTER");
		format_u10(stream, u8op * 4);
		return ONE_WORD;
	case 0x10: case 0x11: case 0x12:
		util::stream_format(stream, "%-8sR%d, ", s_store_names[upper - 0x10], i);
		format_ac_rdisp(stream, j);
		return ONE_WORD;
	case 0x13:
		util::stream_format(stream, "%-8sR%d, ", "ST", i);
		format_sp_udisp(stream, j * 4);
		return ONE_WORD;
	case 0x14: case 0x15: case 0x16:
		util::stream_format(stream, "%-8sR%d, @R%d", s_store_names[upper - 0x14], i, j);
		return ONE_WORD;
	case 0x17:
		return dasm_17(stream, opcode);
	case 0x1f:
		util::stream_format(stream, "%-8s", "INT");
		format_u8(stream, u8op);
		return ONE_WORD | STEP_OVER;
	case 0x83:
		util::stream_format(stream, "%-8s", "ANDCCR");
		format_u8(stream, u8op);
		return ONE_WORD;
	case 0x87:
		util::stream_format(stream, "%-8s", "STILM");
		format_u8(stream, u8op);
		return ONE_WORD;
	case 0x8a:
		util::stream_format(stream, "%-8s@R%d, R%d", "XCHB", j, i);
		return ONE_WORD;
	case 0x93:
		util::stream_format(stream, "%-8s", "ORCCR");
		format_u8(stream, u8op);
		return ONE_WORD;
	case 0x97:
		return dasm_97(stream, opcode);
	case 0x9b:
		util::stream_format(stream, "%-8s", "LDI");
		// The four top bits sit in the opcode's j field and the low sixteen in the next word:
		// 0x9B12 followed by 0x3456 loads 0x13456 into R2.
		format_i20(stream, (u32(j) << 16) | opcodes.r16(pc + 2));
		util::stream_format(stream, ", R%d", i);
		return TWO_WORDS;
	case 0x9f:
		return dasm_9f(stream, pc, opcode, opcodes);
	case 0xa3:
		util::stream_format(stream, "%-8s#", "ADDSP");
		// Scaled by four like the word-sized frame displacements, so the operand runs from -0x200
		// to 0x1FC.
		format_disp(stream, u8op, 2);
		return ONE_WORD;
	case 0xb3:
		util::stream_format(stream, "%-8sR%d, ", "MOV", i);
		format_rs(stream, j);
		return ONE_WORD;
	case 0xb7:
		util::stream_format(stream, "%-8s", "MOV");
		format_rs(stream, j);
		util::stream_format(stream, ", R%d", i);
		return ONE_WORD;
	case 0xbc:
		util::stream_format(stream, "%-8s@R%d+, #%d", "LDRES", i, j);
		return ONE_WORD;
	case 0xbd:
		util::stream_format(stream, "%-8s#%d, @R%d+", "STRES", j, i);
		return ONE_WORD;
	default:
		return dasm_invalid(stream, opcode);
	}
}
