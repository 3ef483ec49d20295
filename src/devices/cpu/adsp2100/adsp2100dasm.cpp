// The ADSP-21xx disassembler.
#include "cpu/adsp2100/adsp2100dasm.h"

#include "strformat.h"

namespace {

// The three results differ only in bits 29 and 30: a call sets bit 29, a return sets bit 30, and a
// plain instruction leaves both clear.
constexpr u32 RESULT_PLAIN = 0x80000001;
constexpr u32 RESULT_CALL = 0xa0000001;
constexpr u32 RESULT_RETURN = 0xc0000001;

} // anonymous namespace

const char *const adsp21xx_disassembler::reg_grp[4][16] =
{
	{ "AX0", "AX1", "MX0", "MX1", "AY0", "AY1", "MY0", "MY1", "SI", "SE", "AR", "MR0", "MR1", "MR2", "SR0", "SR1" },
	{ "I0", "I1", "I2", "I3", "M0", "M1", "M2", "M3", "L0", "L1", "L2", "L3", "??", "??", "PMOVLAY", "DMOVLAY" },
	{ "I4", "I5", "I6", "I7", "M4", "M5", "M6", "M7", "L4", "L5", "L6", "L7", "??", "??", "??", "??" },
	{ "ASTAT", "MSTAT", "SSTAT", "IMASK", "ICNTL", "CNTR", "SB", "PX", "RX0", "TX0", "RX1", "TX1", "IFC", "OWRCNTR", "??", "??" }
};

const char *const adsp21xx_disassembler::alu_xop[8] = { "AX0", "AX1", "AR", "MR0", "MR1", "MR2", "SR0", "SR1" };
// Y field 3 reads as zero. Many of its operations have a shorter format in alumac_op; the others,
// and DIVS, print this "0".
const char *const adsp21xx_disassembler::alu_yop[4] = { "AY0", "AY1", "AF", "0" };
const char *const adsp21xx_disassembler::alu_dst[3] = { "AR", "AF", "NONE" };
const char *const adsp21xx_disassembler::mac_xop[8] = { "MX0", "MX1", "AR", "MR0", "MR1", "MR2", "SR0", "SR1" };
const char *const adsp21xx_disassembler::mac_yop[4] = { "MY0", "MY1", "MF", "0" };
const char *const adsp21xx_disassembler::mac_dst[3] = { "MR", "MF", "NONE" };
const char *const adsp21xx_disassembler::shift_xop[8] = { "SI", "??", "AR", "MR0", "MR1", "MR2", "SR0", "SR1" };
const char *const adsp21xx_disassembler::dual_xreg[4] = { "AX0", "AX1", "MX0", "MX1" };
const char *const adsp21xx_disassembler::dual_yreg[4] = { "AY0", "AY1", "MY0", "MY1" };

// The trailing space lets the text go straight in front of the instruction; entry 15 is
// unconditional and prints nothing.
const char *const adsp21xx_disassembler::condition[16] =
{
	"IF EQ ", "IF NE ", "IF GT ", "IF LE ", "IF LT ", "IF GE ", "IF AV ", "IF NOT AV ",
	"IF AC ", "IF NOT AC ", "IF NEG ", "IF POS ", "IF MV ", "IF NOT MV ", "IF NOT CE ", ""
};

// Entry by entry the negation of condition[]: the same code that reads "IF EQ" on a jump reads
// "UNTIL NE" on a loop, and the unconditional code 15 becomes FOREVER. The two tables must stay in
// step.
const char *const adsp21xx_disassembler::do_condition[16] =
{
	"NE", "EQ", "LE", "GT", "GE", "LT", "NOT AV", "AV",
	"NOT AC", "AC", "POS", "NEG", "NOT MV", "MV", "CE", "FOREVER"
};

// Format strings for two-bit fields, given the flag or mode name as their argument. An empty entry
// prints nothing, so callers can run through the fields without testing them; for modes both 0 and
// 1 mean no change.
const char *const adsp21xx_disassembler::flag_change[4] = { "", "TOGGLE %s ", "RESET %s ", "SET %s " };
const char *const adsp21xx_disassembler::mode_change[4] = { "", "", "DIS %s ", "ENA %s " };

// Two formats for each five-bit function code: the even entry for a real Y operand, the odd one
// for Y field 3, where the expression often collapses (X + Y becomes X). Codes 0 to 15 are MAC
// functions, 16 to 31 ALU functions. Arguments come as destination, X, Y, and a format may use
// fewer; one that needs only Y must start with "!" to get it ahead of X.
const char *const adsp21xx_disassembler::alumac_op[64] =
{
	"", "",
	"%s = %s * %s (RND)", "%s = %s * %s (RND)",
	"%s = MR + %s * %s (RND)", "%s = MR + %s * %s (RND)",
	"%s = MR - %s * %s (RND)", "%s = MR - %s * %s (RND)",
	"%s = %s * %s (SS)", "%s = 0",
	"%s = %s * %s (SU)", "%s = %s * %s (SU)",
	"%s = %s * %s (US)", "%s = %s * %s (US)",
	"%s = %s * %s (UU)", "%s = %s * %s (UU)",
	"%s = MR + %s * %s (SS)", "%s = MR + %s * %s (SS)",
	"%s = MR + %s * %s (SU)", "%s = MR + %s * %s (SU)",
	"%s = MR + %s * %s (US)", "%s = MR + %s * %s (US)",
	"%s = MR + %s * %s (UU)", "%s = MR + %s * %s (UU)",
	"%s = MR - %s * %s (SS)", "%s = MR - %s * %s (SS)",
	"%s = MR - %s * %s (SU)", "%s = MR - %s * %s (SU)",
	"%s = MR - %s * %s (US)", "%s = MR - %s * %s (US)",
	"%s = MR - %s * %s (UU)", "%s = MR - %s * %s (UU)",
	"!%s = %s", "%s = 0",
	"!%s = %s + 1", "%s = 1",
	"%s = %s + %s + C", "%s = %s + %s + C",
	"%s = %s + %s", "%s = %s",
	"!%s = NOT %s", "!%s = NOT %s",
	"!%s = -%s", "!%s = -%s",
	"%s = %s - %s + C - 1", "%s = %s + C - 1",
	"%s = %s - %s", "%s = %s - %s",
	"!%s = %s - 1", "%s = -1",
	"!%s = %s - %s", "%s = -%s",
	"!%s = %s - %s + C - 1", "%s = -%s + C - 1",
	"%s = NOT %s", "%s = NOT %s",
	"%s = %s AND %s", "%s = %s AND %s",
	"%s = %s OR %s", "%s = %s OR %s",
	"%s = %s XOR %s", "%s = %s XOR %s",
	"%s = ABS %s", "%s = ABS %s"
};

// Entry 2k is the single bit 1 << k and entry 2k + 1 its 16-bit complement: entry 10 is $0020 and
// entry 11 is $FFDF.
const char *const adsp21xx_disassembler::constants[32] =
{
	"$0001", "$FFFE", "$0002", "$FFFD", "$0004", "$FFFB", "$0008", "$FFF7",
	"$0010", "$FFEF", "$0020", "$FFDF", "$0040", "$FFBF", "$0080", "$FF7F",
	"$0100", "$FEFF", "$0200", "$FDFF", "$0400", "$FBFF", "$0800", "$F7FF",
	"$1000", "$EFFF", "$2000", "$DFFF", "$4000", "$BFFF", "$8000", "$7FFF"
};

// Codes 0 to 11 shift or normalize into SR, the odd ones ORing with its old value; codes 12 to 15
// derive an exponent into SE or SB.
const char *const adsp21xx_disassembler::shift_op[16] =
{
	"SR = LSHIFT %s (HI)", "SR = SR OR LSHIFT %s (HI)", "SR = LSHIFT %s (LO)", "SR = SR OR LSHIFT %s (LO)",
	"SR = ASHIFT %s (HI)", "SR = SR OR ASHIFT %s (HI)", "SR = ASHIFT %s (LO)", "SR = SR OR ASHIFT %s (LO)",
	"SR = NORM %s (HI)", "SR = SR OR NORM %s (HI)", "SR = NORM %s (LO)", "SR = SR OR NORM %s (LO)",
	"SE = EXP %s (HI)", "SE = EXP %s (HIX)", "SE = EXP %s (LO)", "SB = EXPADJ %s"
};

// The immediate forms cover only the eight LSHIFT and ASHIFT codes. The upper half takes no
// arguments and is there so that the four-bit code stays inside the table.
const char *const adsp21xx_disassembler::shift_by_op[16] =
{
	"SR = LSHIFT %s BY %d (HI)", "SR = SR OR LSHIFT %s BY %d (HI)", "SR = LSHIFT %s BY %d (LO)", "SR = SR OR LSHIFT %s BY %d (LO)",
	"SR = ASHIFT %s BY %d (HI)", "SR = SR OR ASHIFT %s BY %d (HI)", "SR = ASHIFT %s BY %d (LO)", "SR = SR OR ASHIFT %s BY %d (LO)",
	"???", "???", "???", "???", "???", "???", "???", "???"
};

namespace {

// a format of alumac_op: "!" takes Y before X
void write_operation(std::ostream &stream, const char *format, const char *dst, const char *x, const char *y)
{
	// The mark itself is skipped. With X = AX0 and Y = AY0, "!%s = %s - %s" gives "AR = AY0 -
	// AX0", and "!%s = %s + 1" gives "AR = AY0 + 1".
	if (*format == '!')
		util::stream_format(stream, format + 1, dst, y, x);
	else
		util::stream_format(stream, format, dst, x, y);
}

} // anonymous namespace

// Prints the computation held in bits 8 to 17. dest picks the result name: 0 for AR or MR, 1 for
// AF or MF, 2 for NONE.
void adsp21xx_disassembler::alumac(std::ostream &stream, int dest, int op)
{
	int const code = (op >> 13) & 0x1f;
	int const yfield = (op >> 11) & 3;
	// For example 0x22600F has code 19 and Y field 0, so entry 38 gives "AR = AX0 + AY0"; with Y
	// field 3 entry 39 gives "AR = AX0".
	const char *const format = alumac_op[2 * code + (yfield == 3 ? 1 : 0)];
	// The top bit of the code separates the units, and the X and Y fields name different registers
	// in each.
	if (code & 0x10)
		write_operation(stream, format, alu_dst[dest], alu_xop[(op >> 8) & 7], alu_yop[yfield]);
	else
		write_operation(stream, format, mac_dst[dest], mac_xop[(op >> 8) & 7], mac_yop[yfield]);
}

// The variant of alumac without a Y register: an ALU function takes a constant in its place, and a
// MAC function multiplies X by itself.
void adsp21xx_disassembler::aluconst(std::ostream &stream, int dest, int op)
{
	int const code = (op >> 13) & 0x1f;
	// Only the even format fits here, since the Y field now holds part of the constant's index; a
	// value of 3 in it does not mean zero.
	const char *const format = alumac_op[2 * code];
	// The index joins bits 11-12 as its upper part with bits 5-7 as its lower: 01 and 010 give 10,
	// the constant $0020.
	if (code & 0x10)
		write_operation(stream, format, alu_dst[dest], alu_xop[(op >> 8) & 7], constants[((op >> 8) & 0x18) | ((op >> 5) & 7)]);
	else
		write_operation(stream, format, mac_dst[dest], mac_xop[(op >> 8) & 7], mac_xop[(op >> 8) & 7]);
}

offs_t adsp21xx_disassembler::disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &params)
{
	(void)params;
	u32 const word = opcodes.r32(pc);
	// The range tests in the default case compare the whole of op, so it must hold nothing above
	// bit 23.
	int const op = int(word & 0xffffff);
	// Cases that call or return replace this, whether or not the instruction is conditional.
	u32 result = RESULT_PLAIN;

	auto undefined = [&stream, word] () { util::stream_format(stream, "??? (%06X)", word); };
	auto operation_part = [this, &stream, op] (int dest)
	{
		// Function code 0 means no computation, only the move that shares the word. Its formats
		// are empty, so without this test a stray ", " would come out.
		if (op & 0x3e000)
		{
			alumac(stream, dest, op);
			stream << ", ";
		}
	};

	switch ((op >> 16) & 0xff)
	{
	case 0x00:
		stream << "NOP";
		break;
	case 0x01:
		if (op & 0x8000)
			util::stream_format(stream, "IO($%X) = %s", (op >> 4) & 0x7ff, reg_grp[0][op & 15]);
		else
			util::stream_format(stream, "%s = IO($%X)", reg_grp[0][op & 15], (op >> 4) & 0x7ff);
		break;
	case 0x02:
		if (op & 0xf000)
		{
			// IDLE shares its top byte with the flag changes and is told apart by bits 4 to 15;
			// the low four bits are ignored.
			if (((op >> 4) & 0xfff) == 0x800)
				stream << "IDLE";
			else
				undefined();
			break;
		}
		stream << condition[op & 15];
		// Four two-bit fields from bit 4 upwards, any number of them active in one word: 0x02003F
		// prints only "SET FLAG_OUT".
		util::stream_format(stream, flag_change[(op >> 4) & 3], "FLAG_OUT");
		util::stream_format(stream, flag_change[(op >> 6) & 3], "FL0");
		util::stream_format(stream, flag_change[(op >> 8) & 3], "FL1");
		util::stream_format(stream, flag_change[(op >> 10) & 3], "FL2");
		break;
	case 0x03:
		stream << ((op & 2) ? "IF FLAG_IN " : "IF NOT FLAG_IN ");
		stream << ((op & 1) ? "CALL " : "JUMP ");
		// The 14-bit target is split: bits 4-15 hold its low twelve bits and bits 2-3 its top two.
		// 0x03123A gives "IF FLAG_IN JUMP $2123".
		util::stream_format(stream, "$%04X", ((op >> 4) & 0x0fff) | ((op << 10) & 0x3000));
		if (op & 1)
			result = RESULT_CALL;
		break;
	case 0x04:
		if (op & 0xffe0)
		{
			undefined();
			break;
		}
		// The stack operations are independent bits and can be combined in one word; only the
		// status stack uses a two-bit code, where 0 and 1 leave it alone.
		if (op & 0x10) stream << "POP PC ";
		if (op & 0x08) stream << "POP LOOP ";
		if (op & 0x04) stream << "POP CNTR ";
		if ((op & 3) == 2) stream << "PUSH STAT ";
		if ((op & 3) == 3) stream << "POP STAT ";
		if (op & 0x10)
			result = RESULT_RETURN;
		break;
	case 0x05:
		if (op & 0xffff)
			undefined();
		else
			stream << "IF MV SAT MR";
		break;
	case 0x06:
		if (op & 0xe0ff)
			undefined();
		else
			util::stream_format(stream, "DIVS %s,%s", alu_yop[(op >> 11) & 3], alu_xop[(op >> 8) & 7]);
		break;
	case 0x07:
		// Bits 11 to 15 must hold exactly 2, leaving only the X field free.
		if ((op & 0xff) || ((op >> 11) & 0x1f) != 2)
			undefined();
		else
			util::stream_format(stream, "DIVQ %s", alu_xop[(op >> 8) & 7]);
		break;
	case 0x08:
		undefined();
		break;
	case 0x09:
		if (op & 0xffe0)
			undefined();
		else
			util::stream_format(stream, "MODIFY (I%d,M%d)", (op >> 2) & 7, (op & 3) + ((op & 0x10) ? 4 : 0));
		break;
	case 0x0a:
		if (op & 0xffe0)
		{
			undefined();
			break;
		}
		stream << condition[op & 15] << ((op & 0x10) ? "RTI" : "RTS");
		result = RESULT_RETURN;
		break;
	case 0x0b:
		if (op & 0xff00)
		{
			undefined();
			break;
		}
		stream << condition[op & 15];
		// Only I4 to I7 can hold an indirect target, so the two-bit field is offset by 4.
		util::stream_format(stream, (op & 0x10) ? "CALL (I%d)" : "JUMP (I%d)", 4 + ((op >> 6) & 3));
		if (op & 0x10)
			result = RESULT_CALL;
		break;
	case 0x0c:
		// One two-bit field for each mode, so a single word can change several. G_MODE sits in
		// bits 2-3, below the others, but is printed last.
		util::stream_format(stream, mode_change[(op >> 4) & 3], "SEC_REG");
		util::stream_format(stream, mode_change[(op >> 6) & 3], "BIT_REV");
		util::stream_format(stream, mode_change[(op >> 8) & 3], "AV_LATCH");
		util::stream_format(stream, mode_change[(op >> 10) & 3], "AR_SAT");
		util::stream_format(stream, mode_change[(op >> 12) & 3], "M_MODE");
		util::stream_format(stream, mode_change[(op >> 14) & 3], "TIMER");
		util::stream_format(stream, mode_change[(op >> 2) & 3], "G_MODE");
		break;
	case 0x0d:
		if (op & 0xf000)
			undefined();
		else
			util::stream_format(stream, "%s = %s", reg_grp[(op >> 10) & 3][(op >> 4) & 15], reg_grp[(op >> 8) & 3][op & 15]);
		break;
	case 0x0e:
		if (op & 0x80f0)
		{
			undefined();
			break;
		}
		stream << condition[op & 15];
		util::stream_format(stream, shift_op[(op >> 11) & 15], shift_xop[(op >> 8) & 7]);
		break;
	case 0x0f:
		if (op & 0x8000)
			undefined();
		else
			util::stream_format(stream, shift_by_op[(op >> 11) & 15], shift_xop[(op >> 8) & 7], int(s8(op & 0xff)));
		break;
	case 0x10:
		if (op & 0x8000)
		{
			undefined();
			break;
		}
		util::stream_format(stream, shift_op[(op >> 11) & 15], shift_xop[(op >> 8) & 7]);
		util::stream_format(stream, ", %s = %s", reg_grp[0][(op >> 4) & 15], reg_grp[0][op & 15]);
		break;
	case 0x11:
		util::stream_format(stream, shift_op[(op >> 11) & 15], shift_xop[(op >> 8) & 7]);
		if (op & 0x8000)
			util::stream_format(stream, ", PM(I%d,M%d) = %s", 4 + ((op >> 2) & 3), 4 + (op & 3), reg_grp[0][(op >> 4) & 15]);
		else
			util::stream_format(stream, ", %s = PM(I%d,M%d)", reg_grp[0][(op >> 4) & 15], 4 + ((op >> 2) & 3), 4 + (op & 3));
		break;
	case 0x12:
	case 0x13:
	{
		// Bit 16, the difference between the two case labels, picks I0-I3 with M0-M3 or I4-I7 with
		// M4-M7.
		int const dag = (op & 0x10000) ? 4 : 0;
		util::stream_format(stream, shift_op[(op >> 11) & 15], shift_xop[(op >> 8) & 7]);
		if (op & 0x8000)
			util::stream_format(stream, ", DM(I%d,M%d) = %s", dag + ((op >> 2) & 3), dag + (op & 3), reg_grp[0][(op >> 4) & 15]);
		else
			util::stream_format(stream, ", %s = DM(I%d,M%d)", reg_grp[0][(op >> 4) & 15], dag + ((op >> 2) & 3), dag + (op & 3));
		break;
	}
	case 0x14: case 0x15: case 0x16: case 0x17:
		util::stream_format(stream, "DO $%04X UNTIL %s", (op >> 4) & 0x3fff, do_condition[op & 15]);
		break;
	case 0x18: case 0x19: case 0x1a: case 0x1b: case 0x1c: case 0x1d: case 0x1e: case 0x1f:
		util::stream_format(stream, (op & 0x40000) ? "%sCALL $%04X" : "%sJUMP $%04X", condition[op & 15], (op >> 4) & 0x3fff);
		if (op & 0x40000)
			result = RESULT_CALL;
		break;
	case 0x20: case 0x21: case 0x22: case 0x23: case 0x24: case 0x25: case 0x26: case 0x27:
		stream << condition[op & 15];
		// Bit 4 tells the constant and squaring forms from those with a Y register.
		if (op & 0x10)
			aluconst(stream, (op >> 18) & 1, op);
		else
			alumac(stream, (op >> 18) & 1, op);
		break;
	case 0x28: case 0x29: case 0x2a: case 0x2b: case 0x2c: case 0x2d: case 0x2e: case 0x2f:
		// An ALU function to AR paired with the move "AR = AR" (0xAA) stands for a computation
		// whose result is dropped, so it prints with NONE and without the move.
		if (((op >> 17) & 3) == 1 && (op & 0xff) == 0xaa)
		{
			alumac(stream, 2, op);
			break;
		}
		operation_part((op >> 18) & 1);
		util::stream_format(stream, "%s = %s", reg_grp[0][(op >> 4) & 15], reg_grp[0][op & 15]);
		break;
	// From 0x30 up the opcodes are narrower than a byte and their lower bits are operands, so
	// ascending ranges replace case labels; each test relies on the ones before it having failed.
	default:
		// Loads to any group carry 14 bits of data; the next range gives the group bits to the
		// data, so it takes 16 bits but reaches group 0 only.
		if (op < 0x400000)
			util::stream_format(stream, "%s = $%04X", reg_grp[(op >> 18) & 3][op & 15], (op >> 4) & 0x3fff);
		else if (op < 0x500000)
			util::stream_format(stream, "%s = $%04X", reg_grp[0][op & 15], (op >> 4) & 0xffff);
		else if (op < 0x600000)
		{
			// Bit 18 chooses the result register and bit 19 the direction, set for a write to
			// memory.
			operation_part((op >> 18) & 1);
			if (op & 0x80000)
				util::stream_format(stream, "PM(I%d,M%d) = %s", 4 + ((op >> 2) & 3), 4 + (op & 3), reg_grp[0][(op >> 4) & 15]);
			else
				util::stream_format(stream, "%s = PM(I%d,M%d)", reg_grp[0][(op >> 4) & 15], 4 + ((op >> 2) & 3), 4 + (op & 3));
		}
		else if (op < 0x800000)
		{
			int const dag = (op & 0x100000) ? 4 : 0;
			operation_part((op >> 18) & 1);
			if (op & 0x80000)
				util::stream_format(stream, "DM(I%d,M%d) = %s", dag + ((op >> 2) & 3), dag + (op & 3), reg_grp[0][(op >> 4) & 15]);
			else
				util::stream_format(stream, "%s = DM(I%d,M%d)", reg_grp[0][(op >> 4) & 15], dag + ((op >> 2) & 3), dag + (op & 3));
		}
		else if (op < 0xa00000)
		{
			// Direct addressing spends bits 18-19 on the register group, so no computation fits
			// alongside and the direction moves to bit 20.
			const char *const reg = reg_grp[(op >> 18) & 3][op & 15];
			if (op & 0x100000)
				util::stream_format(stream, "DM($%04X) = %s", (op >> 4) & 0x3fff, reg);
			else
				util::stream_format(stream, "%s = DM($%04X)", reg, (op >> 4) & 0x3fff);
		}
		else if (op < 0xc00000)
		{
			int const dag = (op & 0x100000) ? 4 : 0;
			util::stream_format(stream, "DM(I%d,M%d) = $%04X", dag + ((op >> 2) & 3), dag + (op & 3), (op >> 4) & 0xffff);
		}
		else
		{
			// Bits 18 to 21 name the two registers being loaded, which leaves no destination bit:
			// the computation goes to AR or MR. Data memory is addressed through I0-I3 and program
			// memory through I4-I7.
			operation_part(0);
			util::stream_format(stream, "%s = DM(I%d,M%d), %s = PM(I%d,M%d)",
					dual_xreg[(op >> 18) & 3], (op >> 2) & 3, op & 3,
					dual_yreg[(op >> 20) & 3], 4 + ((op >> 6) & 3), 4 + ((op >> 4) & 3));
		}
		break;
	}
	return result;
}
