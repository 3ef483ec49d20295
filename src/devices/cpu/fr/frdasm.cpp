// The FR disassembler.
#include "cpu/fr/frdasm.h"

#include "strformat.h"

namespace {

constexpr offs_t ONE_WORD = 2 | util::disasm_interface::SUPPORTED;
constexpr offs_t TWO_WORDS = 4 | util::disasm_interface::SUPPORTED;
constexpr offs_t THREE_WORDS = 6 | util::disasm_interface::SUPPORTED;
// one delay-slot instruction after the delayed calls and returns
constexpr offs_t ONE_DELAY_SLOT = 0x08000000;

const char *const s_branch_names[16] = {
	"BRA", "BNO", "BEQ", "BNE", "BC", "BNC", "BN", "BP",
	"BV", "BNV", "BLT", "BGE", "BLE", "BGT", "BLS", "BHI" };
const char *const s_delayed_branch_names[16] = {
	"BRA:D", "BNO:D", "BEQ:D", "BNE:D", "BC:D", "BNC:D", "BN:D", "BP:D",
	"BV:D", "BNV:D", "BLT:D", "BGE:D", "BLE:D", "BGT:D", "BLS:D", "BHI:D" };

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

void fr_disassembler::format_i8(std::ostream &stream, u8 value)
{
	stream << '#';
	format_small(stream, value);
}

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

void fr_disassembler::format_rs(std::ostream &stream, int reg)
{
	static const char *const s_dedicated[6] = { "TBR", "RP", "SSP", "USP", "MDH", "MDL" };
	stream << ((reg >= 0 && reg < 6) ? s_dedicated[reg] : "reserved");
}

offs_t fr_disassembler::dasm_invalid(std::ostream &stream, u16 opcode)
{
	util::stream_format(stream, "%-8s0x%04X", ".DATA.H", opcode);
	return ONE_WORD;
}

offs_t fr_disassembler::dasm_i4op(std::ostream &stream, u16 opcode, const char *inst)
{
	util::stream_format(stream, "%-8s#", inst);
	u32 value = field_j(opcode);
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
	const int base = (opcode & 0x100) ? 8 : 0;
	const bool descending = opcode & 0x200;
	const u8 list = field_u8(opcode);
	for (int k = 0; k < 8; k++)
	{
		if (!(list & (1 << k)))
			continue;
		util::stream_format(stream, "R%d", descending ? base + 7 - k : base + k);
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
	format_label(stream, (disp <= 0x7ff) ? u32(pc + 2 + disp) : u32(pc + disp - 0xffe));
	return ONE_WORD | STEP_OVER;
}

offs_t fr_disassembler::dasm_branch(std::ostream &stream, offs_t pc, const char *inst, u16 disp)
{
	util::stream_format(stream, "%-8s", inst);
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
		const int row = (upper >> 4) - 2;
		const int shift = 2 - row / 2;
		if (row & 1)
			return dasm_st_fp_disp(stream, opcode, s_fp_names[row], shift);
		return dasm_ld_fp_disp(stream, opcode, s_fp_names[row], shift);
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
	case 0x08:
		util::stream_format(stream, "%-8s", "DMOV");
		format_dir(stream, u8op * 4);
		stream << ", R13";
		return ONE_WORD;
	case 0x09:
		util::stream_format(stream, "%-8s", "DMOVH");
		format_dir(stream, u8op * 2);
		stream << ", R13";
		return ONE_WORD;
	case 0x0a:
		util::stream_format(stream, "%-8s@0x%02X, R13", "DMOVB", u8op);
		return ONE_WORD;
	case 0x0b:
		util::stream_format(stream, "%-8s", "DMOV");
		format_dir(stream, u8op * 4);
		stream << ", @-R15";
		return ONE_WORD;
	case 0x0c:
		util::stream_format(stream, "%-8s", "DMOV");
		format_dir(stream, u8op * 4);
		stream << ", @R13+";
		return ONE_WORD;
	case 0x0d:
		util::stream_format(stream, "%-8s", "DMOVH");
		format_dir(stream, u8op * 2);
		stream << ", @R13+";
		return ONE_WORD;
	case 0x0e:
		util::stream_format(stream, "%-8s@0x%02X, @R13+", "DMOVB", u8op);
		return ONE_WORD;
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
	case 0x18:
		util::stream_format(stream, "%-8sR13, ", "DMOV");
		format_dir(stream, u8op * 4);
		return ONE_WORD;
	case 0x19:
		util::stream_format(stream, "%-8sR13, ", "DMOVH");
		format_dir(stream, u8op * 2);
		return ONE_WORD;
	case 0x1a:
		util::stream_format(stream, "%-8sR13, @0x%02X", "DMOVB", u8op);
		return ONE_WORD;
	case 0x1b:
		util::stream_format(stream, "%-8s@R15+, ", "DMOV");
		format_dir(stream, u8op * 4);
		return ONE_WORD;
	case 0x1c:
		util::stream_format(stream, "%-8s@R13+, ", "DMOV");
		format_dir(stream, u8op * 4);
		return ONE_WORD;
	case 0x1d:
		util::stream_format(stream, "%-8s@R13+, ", "DMOVH");
		format_dir(stream, u8op * 2);
		return ONE_WORD;
	case 0x1e:
		util::stream_format(stream, "%-8s@R13+, @0x%02X", "DMOVB", u8op);
		return ONE_WORD;
	case 0x1f:
		util::stream_format(stream, "%-8s", "INT");
		format_u8(stream, u8op);
		return ONE_WORD | STEP_OVER;
	case 0x80: return dasm_bop(stream, opcode, "BANDL");
	case 0x81: return dasm_bop(stream, opcode, "BANDH");
	case 0x82: return dasm_rrop(stream, opcode, "AND");
	case 0x83:
		util::stream_format(stream, "%-8s", "ANDCCR");
		format_u8(stream, u8op);
		return ONE_WORD;
	case 0x84: case 0x85: case 0x86:
	{
		static const char *const s_names[3] = { "AND", "ANDH", "ANDB" };
		util::stream_format(stream, "%-8sR%d, @R%d", s_names[upper - 0x84], j, i);
		return ONE_WORD;
	}
	case 0x87:
		util::stream_format(stream, "%-8s", "STILM");
		format_u8(stream, u8op);
		return ONE_WORD;
	case 0x88: return dasm_bop(stream, opcode, "BTSTL");
	case 0x89: return dasm_bop(stream, opcode, "BTSTH");
	case 0x8a:
		util::stream_format(stream, "%-8s@R%d, R%d", "XCHB", j, i);
		return ONE_WORD;
	case 0x8b: return dasm_rrop(stream, opcode, "MOV");
	case 0x8c: return dasm_ldstm(stream, opcode, "LDM0");
	case 0x8d: return dasm_ldstm(stream, opcode, "LDM1");
	case 0x8e: return dasm_ldstm(stream, opcode, "STM0");
	case 0x8f: return dasm_ldstm(stream, opcode, "STM1");
	case 0x90: return dasm_bop(stream, opcode, "BORL");
	case 0x91: return dasm_bop(stream, opcode, "BORH");
	case 0x92: return dasm_rrop(stream, opcode, "OR");
	case 0x93:
		util::stream_format(stream, "%-8s", "ORCCR");
		format_u8(stream, u8op);
		return ONE_WORD;
	case 0x94: case 0x95: case 0x96:
	{
		static const char *const s_names[3] = { "OR", "ORH", "ORB" };
		util::stream_format(stream, "%-8sR%d, @R%d", s_names[upper - 0x94], j, i);
		return ONE_WORD;
	}
	case 0x97:
		return dasm_97(stream, opcode);
	case 0x98: return dasm_bop(stream, opcode, "BEORL");
	case 0x99: return dasm_bop(stream, opcode, "BEORH");
	case 0x9a: return dasm_rrop(stream, opcode, "EOR");
	case 0x9b:
		util::stream_format(stream, "%-8s", "LDI");
		format_i20(stream, (u32(j) << 16) | opcodes.r16(pc + 2));
		util::stream_format(stream, ", R%d", i);
		return TWO_WORDS;
	case 0x9c: case 0x9d: case 0x9e:
	{
		static const char *const s_names[3] = { "EOR", "EORH", "EORB" };
		util::stream_format(stream, "%-8sR%d, @R%d", s_names[upper - 0x9c], j, i);
		return ONE_WORD;
	}
	case 0x9f:
		return dasm_9f(stream, pc, opcode, opcodes);
	case 0xa0: case 0xa1: return dasm_i4op(stream, opcode, "ADDN");
	case 0xa2: return dasm_rrop(stream, opcode, "ADDN");
	case 0xa3:
		util::stream_format(stream, "%-8s#", "ADDSP");
		format_disp(stream, u8op, 2);
		return ONE_WORD;
	case 0xa4: case 0xa5: return dasm_i4op(stream, opcode, "ADD");
	case 0xa6: return dasm_rrop(stream, opcode, "ADD");
	case 0xa7: return dasm_rrop(stream, opcode, "ADDC");
	case 0xa8: case 0xa9: return dasm_i4op(stream, opcode, "CMP");
	case 0xaa: return dasm_rrop(stream, opcode, "CMP");
	case 0xab: return dasm_rrop(stream, opcode, "MULH");
	case 0xac: return dasm_rrop(stream, opcode, "SUB");
	case 0xad: return dasm_rrop(stream, opcode, "SUBC");
	case 0xae: return dasm_rrop(stream, opcode, "SUBN");
	case 0xaf: return dasm_rrop(stream, opcode, "MUL");
	case 0xb0: case 0xb1: return dasm_shift(stream, opcode, "LSR");
	case 0xb2: return dasm_rrop(stream, opcode, "LSR");
	case 0xb3:
		util::stream_format(stream, "%-8sR%d, ", "MOV", i);
		format_rs(stream, j);
		return ONE_WORD;
	case 0xb4: case 0xb5: return dasm_shift(stream, opcode, "LSL");
	case 0xb6: return dasm_rrop(stream, opcode, "LSL");
	case 0xb7:
		util::stream_format(stream, "%-8s", "MOV");
		format_rs(stream, j);
		util::stream_format(stream, ", R%d", i);
		return ONE_WORD;
	case 0xb8: case 0xb9: return dasm_shift(stream, opcode, "ASR");
	case 0xba: return dasm_rrop(stream, opcode, "ASR");
	case 0xbb: return dasm_rrop(stream, opcode, "MULUH");
	case 0xbc:
		util::stream_format(stream, "%-8s@R%d+, #%d", "LDRES", i, j);
		return ONE_WORD;
	case 0xbd:
		util::stream_format(stream, "%-8s#%d, @R%d+", "STRES", j, i);
		return ONE_WORD;
	case 0xbf: return dasm_rrop(stream, opcode, "MULU");
	default:
		return dasm_invalid(stream, opcode);
	}
}
