// The PSX CPU's disassembler. A "!" marks what this CPU does not have.
#include "cpu/psx/psxdasm.h"

#include "strformat.h"

#include <ostream>
#include <sstream>

namespace {

// Turns one 32-bit MIPS instruction word into a line of assembly text plus flags for a debugger's
// step commands. The word is split by small field extractors, decoded by a switch on the primary
// opcode and, where needed, on a second field, and its registers are named from tables indexed by
// 5-bit fields. Text collects in a local stream, so a word that matched no case is noticed at the
// end and printed as raw data. The address helpers share one link to the running CPU, m_config,
// which may be null and whose values are used just for the instruction at the CPU's current pc.
constexpr u32 INS_OP(u32 op) { return op >> 26; }
constexpr u32 INS_RS(u32 op) { return (op >> 21) & 31; }
constexpr u32 INS_RT(u32 op) { return (op >> 16) & 31; }
constexpr u32 INS_RD(u32 op) { return (op >> 11) & 31; }
constexpr u32 INS_SHAMT(u32 op) { return (op >> 6) & 31; }
constexpr u32 INS_FUNCT(u32 op) { return op & 63; }
constexpr u32 INS_IMM(u32 op) { return op & 0xffff; }
// The 20 bits between opcode and funct in syscall and break; the CPU gives them no meaning, but an
// exception handler can read them back from the word.
constexpr u32 INS_CODE(u32 op) { return (op >> 6) & 0xfffff; }
// The low 25 bits: what remains of a coprocessor command below the opcode and bit 25, the bit that
// marks it as a command.
constexpr u32 INS_COFUN(u32 op) { return op & 0x01ffffff; }
// From here to INS_LM the extractors split a geometry engine command. Their masks of 1 and 3 keep
// the results inside the two-entry and four-entry suffix tables below, which are indexed without a
// bounds check.
constexpr u32 INS_SF(u32 op) { return (op >> 19) & 1; }
constexpr u32 INS_MX(u32 op) { return (op >> 17) & 3; }
constexpr u32 INS_V(u32 op) { return (op >> 15) & 3; }
constexpr u32 INS_CV(u32 op) { return (op >> 13) & 3; }
constexpr u32 INS_LM(u32 op) { return (op >> 10) & 1; }

// Bytes per instruction, returned in the low bits of disassemble's result.
constexpr u32 DASMFLAG_LENGTH = 4;
// a call or return whose delay-slot instruction a step over or out runs with it
constexpr u32 ONE_DELAY_SLOT = 1U << 27;

const char *const s_cpugenreg[] = {
	"zero", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7",
	"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "t8", "t9", "k0", "k1", "gp", "sp", "fp", "ra"
};

// Indexed by the 5-bit rd field without a check, so all 32 entries must stay, including the plain
// numbered ones from 16 up.
const char *const s_cp0genreg[] = {
	"!Index", "!Random", "!EntryLo", "BPC", "!Context", "BDA", "TAR", "DCIC",
	"BadA", "BDAM", "!EntryHi", "BPCM", "SR", "Cause", "EPC", "PRId",
	"cp0r16", "cp0r17", "cp0r18", "cp0r19", "cp0r20", "cp0r21", "cp0r22", "cp0r23",
	"cp0r24", "cp0r25", "cp0r26", "cp0r27", "cp0r28", "cp0r29", "cp0r30", "cp0r31"
};

const char *const s_cp0ctlreg[] = {
	"cp0cr0", "cp0cr1", "cp0cr2", "cp0cr3", "cp0cr4", "cp0cr5", "cp0cr6", "cp0cr7",
	"cp0cr8", "cp0cr9", "cp0cr10", "cp0cr11", "cp0cr12", "cp0cr13", "cp0cr14", "cp0cr15",
	"cp0cr16", "cp0cr17", "cp0cr18", "cp0cr19", "cp0cr20", "cp0cr21", "cp0cr22", "cp0cr23",
	"cp0cr24", "cp0cr25", "cp0cr26", "cp0cr27", "cp0cr28", "cp0cr29", "cp0cr30", "cp0cr31"
};

const char *const s_cp1genreg[] = {
	"cp1r0", "cp1r1", "cp1r2", "cp1r3", "cp1r4", "cp1r5", "cp1r6", "cp1r7",
	"cp1r8", "cp1r9", "cp1r10", "cp1r11", "cp1r12", "cp1r13", "cp1r14", "cp1r15",
	"cp1r16", "cp1r17", "cp1r18", "cp1r19", "cp1r20", "cp1r21", "cp1r22", "cp1r23",
	"cp1r24", "cp1r25", "cp1r26", "cp1r27", "cp1r28", "cp1r29", "cp1r30", "cp1r31"
};

const char *const s_cp1ctlreg[] = {
	"cp1cr0", "cp1cr1", "cp1cr2", "cp1cr3", "cp1cr4", "cp1cr5", "cp1cr6", "cp1cr7",
	"cp1cr8", "cp1cr9", "cp1cr10", "cp1cr11", "cp1cr12", "cp1cr13", "cp1cr14", "cp1cr15",
	"cp1cr16", "cp1cr17", "cp1cr18", "cp1cr19", "cp1cr20", "cp1cr21", "cp1cr22", "cp1cr23",
	"cp1cr24", "cp1cr25", "cp1cr26", "cp1cr27", "cp1cr28", "cp1cr29", "cp1cr30", "cp1cr31"
};

// Data registers, reached by mfc2, mtc2, lwc2 and swc2; the control registers in the next table
// have their own numbering and are reached by cfc2 and ctc2.
const char *const s_cp2genreg[] = {
	"vxy0", "vz0", "vxy1", "vz1", "vxy2", "vz2", "rgb", "otz", "ir0", "ir1", "ir2", "ir3", "sxy0", "sxy1", "sxy2", "sxyp",
	"sz0", "sz1", "sz2", "sz3", "rgb0", "rgb1", "rgb2", "cp2cr23", "mac0", "mac1", "mac2", "mac3", "irgb", "orgb", "lzcs", "lzcr"
};

const char *const s_cp2ctlreg[] = {
	"r11r12", "r13r21", "r22r23", "r31r32", "r33", "trx", "try", "trz", "l11l12", "l13l21", "l22l23", "l31l32", "l33", "rbk", "gbk", "bbk",
	"lr1lr2", "lr3lg1", "lg2lg3", "lb1lb2", "lb3", "rfc", "gfc", "bfc", "ofx", "ofy", "h", "dqa", "dqb", "zsf3", "zsf4", "flag"
};

const char *const s_cp3genreg[] = {
	"cp3r0", "cp3r1", "cp3r2", "cp3r3", "cp3r4", "cp3r5", "cp3r6", "cp3r7",
	"cp3r8", "cp3r9", "cp3r10", "cp3r11", "cp3r12", "cp3r13", "cp3r14", "cp3r15",
	"cp3r16", "cp3r17", "cp3r18", "cp3r19", "cp3r20", "cp3r21", "cp3r22", "cp3r23",
	"cp3r24", "cp3r25", "cp3r26", "cp3r27", "cp3r28", "cp3r29", "cp3r30", "cp3r31"
};

const char *const s_cp3ctlreg[] = {
	"cp3cr0", "cp3cr1", "cp3cr2", "cp3cr3", "cp3cr4", "cp3cr5", "cp3cr6", "cp3cr7",
	"cp3cr8", "cp3cr9", "cp3cr10", "cp3cr11", "cp3cr12", "cp3cr13", "cp3cr14", "cp3cr15",
	"cp3cr16", "cp3cr17", "cp3cr18", "cp3cr19", "cp3cr20", "cp3cr21", "cp3cr22", "cp3cr23",
	"cp3cr24", "cp3cr25", "cp3cr26", "cp3cr27", "cp3cr28", "cp3cr29", "cp3cr30", "cp3cr31"
};

// Indexed first by coprocessor number, 0 to 3, then by register number. The order of the four
// tables must follow the coprocessor numbers, since the opcode minus its base is used directly as
// the first index.
const char *const *const s_cpgenreg[4] = { s_cp0genreg, s_cp1genreg, s_cp2genreg, s_cp3genreg };
const char *const *const s_cpctlreg[4] = { s_cp0ctlreg, s_cp1ctlreg, s_cp2ctlreg, s_cp3ctlreg };

// The sf and lm strings carry their own leading space, so they can be appended straight to a
// command name.
const char *const s_gtesf[] = { " sf=0", " sf=12" };
const char *const s_gtelm[] = { " lm=s16", " lm=u15" };
// This table and the next two serve mvmva alone. Index 3 of the matrix and translation tables
// prints 0 in place of a name.
const char *const s_gtemx[] = { "rm", "lm", "cm", "0" };
const char *const s_gtev[] = { "v0", "v1", "v2", "ir" };
const char *const s_gtecv[] = { "tr", "bk", "fc", "0" };

// the moves of coprocessor z by rs: mfc, cfc, mtc, ctc
const char *const s_cop_moves[4][4] = {
	{ "mfc0", "!cfc0", "mtc0", "!ctc0" },
	{ "mfc1", "cfc1", "mtc1", "ctc1" },
	{ "mfc2", "cfc2", "mtc2", "ctc2" },
	{ "mfc3", "cfc3", "mtc3", "ctc3" }
};

// the geometry engine commands that print their name and the two suffixes
const char *gte_command_name(u32 funct)
{
	// Gives null for an unknown funct and also for 6, 18, 45 and 46, which the caller prints
	// itself because they take no suffixes or extra operands. Adding one of those here would hide
	// the caller's own branch for it.
	switch (funct)
	{
	case 0: case 1: return "rtps";
	case 12: return "op";
	case 16: return "dpcs";
	case 17: return "intpl";
	case 19: return "ncds";
	case 20: return "cdp";
	case 22: return "ncdt";
	case 26: return "dpcl";
	case 27: return "nccs";
	case 28: return "cc";
	case 30: return "ncs";
	case 32: return "nct";
	case 40: return "sqr";
	case 41: return "dpcl";
	case 42: return "dpct";
	case 48: return "rtpt";
	case 61: return "gpf";
	case 62: return "gpl";
	case 63: return "ncct";
	default: return nullptr;
	}
}

// a mnemonic padded to 8 columns, its "!" in front of them
void mnemonic(std::ostream &stream, const char *name)
{
	// The mark is written outside the padded field, so !cfc0 takes nine columns and its operands
	// start one column further right than those of mfc0.
	if (name[0] == '!')
	{
		stream << '!';
		++name;
	}
	util::stream_format(stream, "%-8s", name);
}

} // anonymous namespace

// Prints the low 16 bits of value as a signed number and ignores the bits above them.
std::string psxcpu_disassembler::make_signed_hex_str_16(u32 value)
{
	// Bit 15 is the sign. 0xfff8 becomes 0x10000 - 0xfff8 = 8 and prints as -$8; 0x8000 prints as
	// -$8000.
	if (value & 0x8000)
		return util::string_format("-$%x", (0x10000 - (value & 0xffff)) & 0xffff);
	return util::string_format("$%x", value & 0xffff);
}

// Gives the address that a branch or jump at pc is counted from: that of the instruction that runs
// after it, not the one at pc itself.
u32 psxcpu_disassembler::branch_base(u32 pc)
{
	// A delayr of 32 means a taken branch is pending, so the instruction at the live pc sits in a
	// delay slot and execution goes on at delayv instead of pc + 4. For another pc this state says
	// nothing, so the test on pc has to come along with it.
	if (m_config && (pc == m_config->pc()) && (m_config->delayr() == 32))
		return m_config->delayv();
	return pc + 4;
}

u32 psxcpu_disassembler::relative_address(u32 pc, u32 op)
{
	// The offset counts instructions, hence the shift by 2, and is sign-extended first so that
	// backward branches work. The cast to u32 comes before the shift so that it wraps instead of
	// shifting a negative value. With pc 0x80010000 and an immediate of 0xffff, the result is
	// 0x80010004 - 4 = 0x80010000, a branch to itself.
	return branch_base(pc) + (u32(s32(s16(INS_IMM(op)))) << 2);
}

u32 psxcpu_disassembler::jump_address(u32 pc, u32 op)
{
	// A jump holds 26 bits of word address, and the top four bits come from the base. The word
	// 0x0c004010 at 0x80010000 shifts to 0x30010040; the mask drops the opcode bits and leaves
	// 0x00010040, which gives 0x80010040. At 0x8ffffffc the base is already 0x90000000, so the
	// jump lands in the next 256 MB region.
	return (branch_base(pc) & 0xf0000000) | ((op << 2) & 0x0ffffffc);
}

std::string psxcpu_disassembler::effective_address(u32 pc, u32 op)
{
	// The base register's content is known just for the instruction about to run; elsewhere it may
	// change before the instruction is reached, so no address is shown there.
	if (m_config && (pc == m_config->pc()))
	{
		// The sum wraps at 32 bits like the CPU's own. With sp at 0x801fff00 and an immediate of
		// 0xfff8, the text is -$8(sp) ; 0x801ffef8.
		u32 const address = m_config->r(int(INS_RS(op))) + u32(s32(s16(INS_IMM(op))));
		return util::string_format("%s(%s) ; 0x%08x", make_signed_hex_str_16(INS_IMM(op)), s_cpugenreg[INS_RS(op)], address);
	}
	return util::string_format("%s(%s)", make_signed_hex_str_16(INS_IMM(op)), s_cpugenreg[INS_RS(op)]);
}

// Formats the immediate of a lui and, if the next instruction completes the constant, adds the
// full value. The pc passed in is the address of that next instruction, not of the lui.
std::string psxcpu_disassembler::upper_address(u32 op, u32 pc, const data_buffer &opcodes)
{
	// Reads one word beyond the instruction being decoded, so the opcode buffer has to answer for
	// that address too.
	u32 const next = opcodes.r32(pc);
	u32 const high = INS_IMM(op) << 16;
	if (INS_RS(next) == INS_RT(op))
	{
		// The low half of an ori is zero-extended: lui $8001 followed by ori $fff0 gives
		// 0x8001fff0.
		if (INS_OP(next) == 13)
			return util::string_format("$%04x ; 0x%08x", INS_IMM(op), high | INS_IMM(next));
		// The low half of an addiu is signed, so it can lower the upper half: lui $8001 followed
		// by addiu $fff0 gives 0x80010000 - 0x10 = 0x8000fff0.
		if (INS_OP(next) == 9)
			return util::string_format("$%04x ; 0x%08x", INS_IMM(op), high + u32(s32(s16(INS_IMM(next)))));
	}
	return util::string_format("$%04x", INS_IMM(op));
}

offs_t psxcpu_disassembler::disassemble(std::ostream &out, offs_t pc, const data_buffer &opcodes, const data_buffer &params)
{
	(void)params;
	u32 const op = opcodes.r32(pc);
	u32 flags = 0;
	// decoding writes nothing for the words this CPU does not know
	std::ostringstream stream;
	// The three names are looked up before decoding because a 5-bit field is a valid index in any
	// word, even one that turns out to be data.
	const char *const rs = s_cpugenreg[INS_RS(op)];
	const char *const rt = s_cpugenreg[INS_RT(op)];
	const char *const rd = s_cpugenreg[INS_RD(op)];

	switch (INS_OP(op))
	{
	case 0: // SPECIAL
		switch (INS_FUNCT(op))
		{
		case 0:
			// A word of zero encodes a shift of register zero by 0, which is the usual
			// no-operation. Other shifts by 0 are still printed as sll.
			if (op == 0)
				stream << "nop";
			else
				util::stream_format(stream, "sll     %s,%s,$%02x", rd, rt, INS_SHAMT(op));
			break;
		case 2: util::stream_format(stream, "srl     %s,%s,$%02x", rd, rt, INS_SHAMT(op)); break;
		case 3: util::stream_format(stream, "sra     %s,%s,$%02x", rd, rt, INS_SHAMT(op)); break;
		case 4: util::stream_format(stream, "sllv    %s,%s,%s", rd, rt, rs); break;
		case 6: util::stream_format(stream, "srlv    %s,%s,%s", rd, rt, rs); break;
		case 7: util::stream_format(stream, "srav    %s,%s,%s", rd, rt, rs); break;
		case 8:
			util::stream_format(stream, "jr      %s", rs);
			// Only a jump through ra counts as a return. A jr through another register, such as
			// one into a jump table, gets no step flag.
			if (INS_RS(op) == 31)
				flags = STEP_OUT | ONE_DELAY_SLOT;
			break;
		case 9:
			util::stream_format(stream, "jalr    %s,%s", rd, rs);
			flags = STEP_OVER | ONE_DELAY_SLOT;
			break;
		case 12:
			util::stream_format(stream, "syscall $%05x", INS_CODE(op));
			// No delay slot here, unlike the calls: the exception is taken at the instruction
			// itself.
			flags = STEP_OVER;
			break;
		case 13:
			util::stream_format(stream, "break   $%05x", INS_CODE(op));
			flags = STEP_OVER;
			break;
		case 16: util::stream_format(stream, "mfhi    %s", rd); break;
		case 17: util::stream_format(stream, "mthi    %s", rs); break;
		case 18: util::stream_format(stream, "mflo    %s", rd); break;
		case 19: util::stream_format(stream, "mtlo    %s", rs); break;
		case 24: util::stream_format(stream, "mult    %s,%s", rs, rt); break;
		case 25: util::stream_format(stream, "multu   %s,%s", rs, rt); break;
		case 26: util::stream_format(stream, "div     %s,%s", rs, rt); break;
		case 27: util::stream_format(stream, "divu    %s,%s", rs, rt); break;
		case 32: util::stream_format(stream, "add     %s,%s,%s", rd, rs, rt); break;
		case 33: util::stream_format(stream, "addu    %s,%s,%s", rd, rs, rt); break;
		case 34: util::stream_format(stream, "sub     %s,%s,%s", rd, rs, rt); break;
		case 35: util::stream_format(stream, "subu    %s,%s,%s", rd, rs, rt); break;
		case 36: util::stream_format(stream, "and     %s,%s,%s", rd, rs, rt); break;
		case 37: util::stream_format(stream, "or      %s,%s,%s", rd, rs, rt); break;
		case 38: util::stream_format(stream, "xor     %s,%s,%s", rd, rs, rt); break;
		case 39: util::stream_format(stream, "nor     %s,%s,%s", rd, rs, rt); break;
		case 42: util::stream_format(stream, "slt     %s,%s,%s", rd, rs, rt); break;
		case 43: util::stream_format(stream, "sltu    %s,%s,%s", rd, rs, rt); break;
		}
		break;

	case 1: // REGIMM
		switch (INS_RT(op))
		{
		case 16:
			util::stream_format(stream, "bltzal  %s,$%08x", rs, relative_address(pc, op));
			flags = STEP_OVER | ONE_DELAY_SLOT;
			break;
		case 17:
			util::stream_format(stream, "bgezal  %s,$%08x", rs, relative_address(pc, op));
			flags = STEP_OVER | ONE_DELAY_SLOT;
			break;
		default:
			// The two linking forms need an exact match; for other rt values, bit 0 of rt alone
			// picks the condition. An rt of 3 prints as bgez and an rt of 18 as bltz.
			if (op & 0x00010000)
				util::stream_format(stream, "bgez    %s,$%08x", rs, relative_address(pc, op));
			else
				util::stream_format(stream, "bltz    %s,$%08x", rs, relative_address(pc, op));
			break;
		}
		break;

	case 2: util::stream_format(stream, "j       $%08x", jump_address(pc, op)); break;
	case 3:
		util::stream_format(stream, "jal     $%08x", jump_address(pc, op));
		flags = STEP_OVER | ONE_DELAY_SLOT;
		break;
	case 4: util::stream_format(stream, "beq     %s,%s,$%08x", rs, rt, relative_address(pc, op)); break;
	case 5: util::stream_format(stream, "bne     %s,%s,$%08x", rs, rt, relative_address(pc, op)); break;
	case 6: util::stream_format(stream, "blez    %s,%s,$%08x", rs, rt, relative_address(pc, op)); break;
	case 7: util::stream_format(stream, "bgtz    %s,%s,$%08x", rs, rt, relative_address(pc, op)); break;
	// The immediates of this group are sign-extended by the CPU, even for sltiu, whose comparison
	// is unsigned, so they print in signed form.
	case 8: util::stream_format(stream, "addi    %s,%s,%s", rt, rs, make_signed_hex_str_16(INS_IMM(op))); break;
	case 9: util::stream_format(stream, "addiu   %s,%s,%s", rt, rs, make_signed_hex_str_16(INS_IMM(op))); break;
	case 10: util::stream_format(stream, "slti    %s,%s,%s", rt, rs, make_signed_hex_str_16(INS_IMM(op))); break;
	case 11: util::stream_format(stream, "sltiu   %s,%s,%s", rt, rs, make_signed_hex_str_16(INS_IMM(op))); break;
	// The logical operations zero-extend their immediate, so it prints as four plain digits.
	case 12: util::stream_format(stream, "andi    %s,%s,$%04x", rt, rs, INS_IMM(op)); break;
	case 13: util::stream_format(stream, "ori     %s,%s,$%04x", rt, rs, INS_IMM(op)); break;
	case 14: util::stream_format(stream, "xori    %s,%s,$%04x", rt, rs, INS_IMM(op)); break;
	case 15: util::stream_format(stream, "lui     %s,%s", rt, upper_address(op, pc + 4, opcodes)); break;

	case 16: case 17: case 18: case 19: // COP0 to COP3
	{
		// Both the row of the name tables and the digit in the mnemonic, 0 for opcode 16 up to 3
		// for opcode 19.
		int const z = int(INS_OP(op) - 16);
		switch (INS_RS(op))
		{
		case 0: case 4:
			// The rs values 0, 2, 4 and 6 halve to the columns 0 to 3 of the move table, so this
			// case uses columns 0 and 2 and the next one 1 and 3.
			mnemonic(stream, s_cop_moves[z][INS_RS(op) >> 1]);
			util::stream_format(stream, "%s,%s", rt, s_cpgenreg[z][INS_RD(op)]);
			break;
		case 2: case 6:
			mnemonic(stream, s_cop_moves[z][INS_RS(op) >> 1]);
			util::stream_format(stream, "%s,%s", rt, s_cpctlreg[z][INS_RD(op)]);
			break;
		case 8: case 12:
			// Bit 16, the lowest bit of rt, selects branch on true or on false.
			util::stream_format(stream, "bc%d%c    $%08x", z, (op & 0x00010000) ? 't' : 'f', relative_address(pc, op));
			break;
		case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 23:
		case 24: case 25: case 26: case 27: case 28: case 29: case 30: case 31:
			if (z == 0)
			{
				// Five bits are compared here, against six for the geometry engine, so bit 5 has
				// no effect on the name.
				switch (op & 31)
				{
				case 1: stream << "!tlbr"; break;
				case 2: stream << "!tlbwi"; break;
				case 6: stream << "!tlbwr"; break;
				case 8: stream << "!tlbp"; break;
				case 16:
					// the exception return: a step out of a handler ends after it
					stream << "rfe";
					// There is no delay slot flag, as rfe does not jump. It usually sits in the
					// delay slot of a jr k0, which gets no flag of its own because its register is
					// not ra.
					flags = STEP_OUT;
					break;
				default: util::stream_format(stream, "cop0    $%07x", INS_COFUN(op)); break;
				}
			}
			else if (z == 2)
			{
				u32 const funct = INS_FUNCT(op);
				// A known name takes the sf and lm suffixes; nclip, avsz3 and avsz4 drop those
				// bits. The word 0x4a480012 has funct 18 and sf 1 with its other selectors at 0,
				// and prints as mvmva sf=12 lm=s16 tr + rm * v0.
				if (const char *const name = gte_command_name(funct))
					util::stream_format(stream, "%s%s%s", name, s_gtesf[INS_SF(op)], s_gtelm[INS_LM(op)]);
				else if (funct == 6)
					stream << "nclip";
				else if (funct == 18)
					util::stream_format(stream, "mvmva%s%s %s + %s * %s", s_gtesf[INS_SF(op)], s_gtelm[INS_LM(op)],
							s_gtecv[INS_CV(op)], s_gtemx[INS_MX(op)], s_gtev[INS_V(op)]);
				else if (funct == 45)
					stream << "avsz3";
				else if (funct == 46)
					stream << "avsz4";
				else
					util::stream_format(stream, "cop2    $%07x", INS_COFUN(op));
			}
			else
			{
				util::stream_format(stream, "cop%d    $%07x", z, INS_COFUN(op));
			}
			// An rs value without a case, such as 1 or 9, has written nothing by now and ends up
			// as raw data.
			break;
		}
		break;
	}

	// The memory opcodes have gaps: 39, 44, 45 and 47 have no case and print as raw data.
	case 32: util::stream_format(stream, "lb      %s,%s", rt, effective_address(pc, op)); break;
	case 33: util::stream_format(stream, "lh      %s,%s", rt, effective_address(pc, op)); break;
	case 34: util::stream_format(stream, "lwl     %s,%s", rt, effective_address(pc, op)); break;
	case 35: util::stream_format(stream, "lw      %s,%s", rt, effective_address(pc, op)); break;
	case 36: util::stream_format(stream, "lbu     %s,%s", rt, effective_address(pc, op)); break;
	case 37: util::stream_format(stream, "lhu     %s,%s", rt, effective_address(pc, op)); break;
	case 38: util::stream_format(stream, "lwr     %s,%s", rt, effective_address(pc, op)); break;
	case 40: util::stream_format(stream, "sb      %s,%s", rt, effective_address(pc, op)); break;
	case 41: util::stream_format(stream, "sh      %s,%s", rt, effective_address(pc, op)); break;
	case 42: util::stream_format(stream, "swl     %s,%s", rt, effective_address(pc, op)); break;
	case 43: util::stream_format(stream, "sw      %s,%s", rt, effective_address(pc, op)); break;
	case 46: util::stream_format(stream, "swr     %s,%s", rt, effective_address(pc, op)); break;
	case 48: case 49: case 50: case 51:
		// Here rt numbers a coprocessor data register, so its name comes from that coprocessor's
		// table and not from rt above. Opcode 50 gives lwc2.
		util::stream_format(stream, "lwc%d    %s,%s", INS_OP(op) - 48, s_cpgenreg[INS_OP(op) - 48][INS_RT(op)], effective_address(pc, op));
		break;
	case 56: case 57: case 58: case 59:
		util::stream_format(stream, "swc%d    %s,%s", INS_OP(op) - 56, s_cpgenreg[INS_OP(op) - 56][INS_RT(op)], effective_address(pc, op));
		break;
	}

	// Emptiness is the sole sign of an unknown word, so a new case must write some text, or its
	// instruction will print as dw.
	if (stream.view().empty())
		util::stream_format(out, "dw      $%08x", op);
	else
		out << stream.view();

	// The length is 4 even for raw data and for a lui that looked ahead, so a caller walking
	// through memory meets each word in turn.
	return DASMFLAG_LENGTH | SUPPORTED | flags;
}
