// The instruction forms of the TMS57002: one row per form, from which the
// decoder takes its numbers and the micro-operation table its handlers.
// Each form owns a block of numbers, laid out in row order from 4; within
// it the number is a mixed-radix index over the form's variant axes.
#ifndef VEXO_DEVICES_CPU_TMS57002_TMS57KDEC_H
#define VEXO_DEVICES_CPU_TMS57002_TMS57KDEC_H

#include "emucore.h"

namespace tms57k {

// variant axes, least significant first
enum : u16
{
	// Bit a here pairs with axis_digits[a], and the order also fixes the weights, so moving an
	// axis renumbers every form that has it.
	AX_COEF = 0x001, AX_DATA = 0x002, AX_SFAI = 0x004, AX_DBP = 0x008, AX_SFAO = 0x010,
	AX_SFMA = 0x020, AX_SFMO = 0x040, AX_RND = 0x080, AX_MOM = 0x100
};
inline constexpr int AXIS_COUNT = 9;
// The 4s cover two-bit mode fields. The 5 is for AX_RND, whose field values above 4 are folded to
// 0 before they become a digit.
inline constexpr u8 axis_digits[AXIS_COUNT] = { 2, 2, 2, 2, 2, 4, 4, 5, 2 };

// The values index the first dimension of number_table, which has room for exactly these four.
enum form_category : u8 { CAT1, CAT2_PRE, CAT2_POST, CAT3 };

// what the handlers of a form compute
enum form_kind : u8
{
	// Several rows may share a kind: K_DIS serves codes 0x10-0x13, and a handler has to tell them
	// apart by code.
	K_NONE, K_ABS, K_NEG, K_ADD_DA, K_ADD_CA, K_ADD_DM, K_ADD_CM, K_ADD_DC, K_SUB_DA, K_SUB_CA, K_SUB_DM,
	K_SUB_CM, K_SUB_DC, K_LACD, K_LACC, K_AND_DA, K_AND_CA, K_AND_DC, K_OR_DA, K_OR_CA, K_OR_DC,
	K_MPY_DC, K_MPY_CA, K_MAC_DC, K_MAC_AD, K_MAC_CA, K_MPYU_DC, K_MACU_DC, K_MACU_AD, K_MACS_CA,
	K_LMHD, K_LMLD, K_LMHC, K_SFML, K_SFMR, K_WRE, K_RDE,
	K_SACC, K_SACD, K_SMHD, K_SMHC, K_SLMH, K_SLML, K_LCAA, K_LIRA, K_REF, K_SRBD, K_DIS, K_DOMH, K_LPC,
	// the mode and program-control words act by their code
	K_MODE, K_CONTROL
};

// Category and code together identify a row and must be unique; a second row with the same pair
// would overwrite the first in make_number_table.
struct form
{
	form_category category;
	u8 code;
	u16 axes;
	form_kind kind;
	u8 stop;        // category 3: 1 conditional branch, 2 idle
	const char *text;   // as the disassembler lists it
};

// Row order determines the numbers, so inserting a row or changing its axes shifts all later
// blocks. The sizes add up to 1652, which with the four end entries gives
// tms57002_device::OP_COUNT, 1656, and the two must be kept equal. A row should list just the axes
// its handler depends on, as each one multiplies its block: data "add %s,m" takes 2*2*2*4*5*2 =
// 320 numbers, "add %s,%s" only 8.
inline constexpr form forms[] = {
	{ CAT1, 0x01, AX_SFAO, K_ABS, 0, "abs" },
	{ CAT1, 0x02, AX_SFAO, K_NEG, 0, "neg" },
	{ CAT1, 0x03, AX_DATA | AX_DBP | AX_SFAO, K_ADD_DA, 0, "add %s,a" },
	{ CAT1, 0x04, AX_COEF | AX_SFAO, K_ADD_CA, 0, "add %s,a" },
	{ CAT1, 0x05, AX_DATA | AX_SFAI | AX_DBP | AX_SFMO | AX_RND | AX_MOM, K_ADD_DM, 0, "add %s,m" },
	{ CAT1, 0x06, AX_COEF | AX_SFMO | AX_RND | AX_MOM, K_ADD_CM, 0, "add %s,m" },
	{ CAT1, 0x07, AX_COEF | AX_DATA | AX_DBP, K_ADD_DC, 0, "add %s,%s" },
	{ CAT1, 0x09, AX_DATA | AX_DBP | AX_SFAO, K_SUB_DA, 0, "sub %s,a" },
	{ CAT1, 0x0A, AX_COEF | AX_SFAO, K_SUB_CA, 0, "sub %s,a" },
	{ CAT1, 0x0B, AX_DATA | AX_SFAI | AX_DBP | AX_SFMO | AX_RND | AX_MOM, K_SUB_DM, 0, "sub %s,m" },
	{ CAT1, 0x0C, AX_COEF | AX_SFMO | AX_RND | AX_MOM, K_SUB_CM, 0, "sub %s,m" },
	{ CAT1, 0x0D, AX_COEF | AX_DATA | AX_DBP, K_SUB_DC, 0, "sub %s,%s" },
	{ CAT1, 0x11, AX_DATA | AX_SFAI | AX_DBP, K_LACD, 0, "lacd %s" },
	{ CAT1, 0x12, AX_COEF, K_LACC, 0, "lacc %s" },
	{ CAT1, 0x14, AX_DATA | AX_SFAI | AX_DBP, K_AND_DA, 0, "and %s,a" },
	{ CAT1, 0x15, AX_COEF, K_AND_CA, 0, "and %s,a" },
	{ CAT1, 0x16, AX_COEF | AX_DATA | AX_SFAI | AX_DBP, K_AND_DC, 0, "and %s,%s" },
	{ CAT1, 0x17, AX_DATA | AX_SFAI | AX_DBP, K_OR_DA, 0, "or %s,a" },
	{ CAT1, 0x18, AX_COEF, K_OR_CA, 0, "or %s,a" },
	{ CAT1, 0x19, AX_COEF | AX_DATA | AX_SFAI | AX_DBP, K_OR_DC, 0, "or %s,%s" },
	{ CAT1, 0x21, AX_COEF | AX_DATA | AX_DBP, K_MPY_DC, 0, "mpy %s,%s" },
	{ CAT1, 0x22, AX_COEF | AX_SFAO, K_MPY_CA, 0, "mpy %s,a" },
	{ CAT1, 0x24, AX_COEF | AX_DATA | AX_DBP | AX_SFMA, K_MAC_DC, 0, "mac %s,%s" },
	{ CAT1, 0x25, AX_DATA | AX_DBP | AX_SFAO | AX_SFMA, K_MAC_AD, 0, "mac a,%s" },
	{ CAT1, 0x26, AX_COEF | AX_SFAO | AX_SFMA, K_MAC_CA, 0, "mac %s,a" },
	{ CAT1, 0x28, AX_COEF | AX_DATA | AX_DBP, K_MPYU_DC, 0, "mpyu %s,%s" },
	{ CAT1, 0x29, AX_COEF | AX_DATA | AX_DBP | AX_SFMA, K_MACU_DC, 0, "macu %s,%s" },
	{ CAT1, 0x2A, AX_DATA | AX_DBP | AX_SFAO | AX_SFMA, K_MACU_AD, 0, "macu a,%s" },
	{ CAT1, 0x2E, AX_COEF | AX_SFAO | AX_SFMA, K_MACS_CA, 0, "macs %s,a" },
	{ CAT1, 0x31, AX_DATA | AX_DBP, K_LMHD, 0, "lmhd %s" },
	{ CAT1, 0x32, AX_DATA | AX_DBP, K_LMLD, 0, "lmld %s" },
	{ CAT1, 0x33, AX_COEF, K_LMHC, 0, "lmhc %s" },
	{ CAT1, 0x34, 0, K_SFML, 0, "sfml" },
	{ CAT1, 0x35, 0, K_SFMR, 0, "sfmr" },
	{ CAT1, 0x38, AX_COEF | AX_DATA | AX_DBP, K_WRE, 0, "wre %s,%s" },
	{ CAT1, 0x39, AX_COEF, K_RDE, 0, "rde %s" },

	{ CAT2_PRE, 0x01, AX_COEF | AX_SFAO, K_SACC, 0, "sacc %s" },
	{ CAT2_PRE, 0x02, AX_DATA | AX_DBP | AX_SFAO, K_SACD, 0, "sacd %s" },
	{ CAT2_PRE, 0x03, AX_DATA | AX_DBP | AX_SFMO | AX_RND | AX_MOM, K_SMHD, 0, "smhd %s" },
	{ CAT2_PRE, 0x05, AX_COEF | AX_SFMO | AX_RND | AX_MOM, K_SMHC, 0, "smhc %s" },
	{ CAT2_PRE, 0x06, AX_DATA | AX_DBP | AX_SFMO | AX_MOM, K_SLMH, 0, "slmh %s" },
	{ CAT2_PRE, 0x07, AX_DATA | AX_DBP | AX_SFMO | AX_MOM, K_SLML, 0, "slml %s" },
	{ CAT2_PRE, 0x08, AX_SFAO, K_LCAA, 0, "lcaa" },
	{ CAT2_PRE, 0x09, AX_SFAO, K_LIRA, 0, "lira" },
	{ CAT2_PRE, 0x0E, 0, K_REF, 0, "ref" },
	{ CAT2_PRE, 0x0F, AX_DATA | AX_DBP, K_SRBD, 0, "srbd %s" },
	{ CAT2_PRE, 0x10, AX_DATA | AX_DBP, K_DIS, 0, "dis si0_l,%s" },
	{ CAT2_PRE, 0x11, AX_DATA | AX_DBP, K_DIS, 0, "dis si0_r,%s" },
	{ CAT2_PRE, 0x12, AX_DATA | AX_DBP, K_DIS, 0, "dis si1_l,%s" },
	{ CAT2_PRE, 0x13, AX_DATA | AX_DBP, K_DIS, 0, "dis si1_r,%s" },
	{ CAT2_PRE, 0x20, AX_SFMO | AX_RND | AX_MOM, K_DOMH, 0, "domh so0_l" },
	{ CAT2_PRE, 0x21, AX_SFMO | AX_RND | AX_MOM, K_DOMH, 0, "domh so0_r" },
	{ CAT2_PRE, 0x22, AX_SFMO | AX_RND | AX_MOM, K_DOMH, 0, "domh so1_l" },
	{ CAT2_PRE, 0x23, AX_SFMO | AX_RND | AX_MOM, K_DOMH, 0, "domh so1_r" },
	{ CAT2_PRE, 0x31, AX_COEF, K_LPC, 0, "lpc %s" },

	{ CAT2_POST, 0x3A, 0, K_MODE, 0, "rmov" },
	{ CAT2_POST, 0x3C, 0, K_MODE, 0, "raom" },
	{ CAT2_POST, 0x3D, 0, K_MODE, 0, "saom" },
	{ CAT2_POST, 0x40, 0, K_MODE, 0, "rmom" },
	{ CAT2_POST, 0x41, 0, K_MODE, 0, "smom" },
	{ CAT2_POST, 0x44, 0, K_MODE, 0, "ldpk 0" },
	{ CAT2_POST, 0x45, 0, K_MODE, 0, "ldpk 1" },
	{ CAT2_POST, 0x48, 0, K_MODE, 0, "scrm 32" },
	{ CAT2_POST, 0x49, 0, K_MODE, 0, "scrm 16h" },
	{ CAT2_POST, 0x4A, 0, K_MODE, 0, "scrm 16l" },
	{ CAT2_POST, 0x4B, 0, K_MODE, 0, "scrm <3>" },
	{ CAT2_POST, 0x50, 0, K_MODE, 0, "sfao 0" },
	{ CAT2_POST, 0x51, 0, K_MODE, 0, "sfao 7" },
	{ CAT2_POST, 0x54, 0, K_MODE, 0, "sfai 0" },
	{ CAT2_POST, 0x55, 0, K_MODE, 0, "sfai -1" },
	{ CAT2_POST, 0x58, 0, K_MODE, 0, "sfma 0" },
	{ CAT2_POST, 0x59, 0, K_MODE, 0, "sfma 2" },
	{ CAT2_POST, 0x5A, 0, K_MODE, 0, "sfma 4" },
	{ CAT2_POST, 0x5B, 0, K_MODE, 0, "sfma -16" },
	{ CAT2_POST, 0x60, 0, K_MODE, 0, "sfmo 0" },
	{ CAT2_POST, 0x61, 0, K_MODE, 0, "sfmo 2" },
	{ CAT2_POST, 0x62, 0, K_MODE, 0, "sfmo 4" },
	{ CAT2_POST, 0x63, 0, K_MODE, 0, "sfmo -8" },
	{ CAT2_POST, 0x68, 0, K_MODE, 0, "rnd 48" },
	{ CAT2_POST, 0x69, 0, K_MODE, 0, "rnd 32" },
	{ CAT2_POST, 0x6A, 0, K_MODE, 0, "rnd 24" },
	{ CAT2_POST, 0x6B, 0, K_MODE, 0, "rnd 20" },
	{ CAT2_POST, 0x6C, 0, K_MODE, 0, "rnd 16" },
	{ CAT2_POST, 0x6D, 0, K_MODE, 0, "rnd <5>" },
	{ CAT2_POST, 0x6E, 0, K_MODE, 0, "rnd <6>" },
	{ CAT2_POST, 0x6F, 0, K_MODE, 0, "rnd <7>" },

	{ CAT3, 0x08, 0, K_CONTROL, 2, "idle" },
	{ CAT3, 0x10, 0, K_CONTROL, 0, "rptk %02x" },
	{ CAT3, 0x18, 0, K_CONTROL, 0, "lcak %02x" },
	{ CAT3, 0x20, 0, K_CONTROL, 0, "lirk %02x" },
	{ CAT3, 0x40, 0, K_CONTROL, 0, "lcac %02x" },
	{ CAT3, 0x48, 0, K_CONTROL, 0, "b %02x" },
	{ CAT3, 0x50, 0, K_CONTROL, 1, "bgz %02x" },
	{ CAT3, 0x58, 0, K_CONTROL, 1, "blz %02x" },
	{ CAT3, 0x60, 0, K_CONTROL, 1, "bnz %02x" },
	{ CAT3, 0x78, 0, K_CONTROL, 1, "bv %02x" },
};
// Must not exceed 256, because number_table keeps row indexes in a u8.
inline constexpr int FORM_COUNT = int(sizeof(forms) / sizeof(forms[0]));

constexpr int block_size(u16 axes)
{
	// Starts at 1, so a form without axes, such as a mode word, still owns one number.
	int size = 1;
	for (int a = 0; a < AXIS_COUNT; ++a)
		if (axes & (1 << a))
			size *= axis_digits[a];
	return size;
}

// the weight of an axis within a form, 0 when the form lacks it
constexpr int axis_weight(u16 axes, u16 axis)
{
	// The zero lets form_number add every axis unconditionally.
	if (!(axes & axis))
		return 0;
	int weight = 1;
	// axis must be a single AX_ bit, or the loop would not stop on it. The weight is the product
	// of the digit counts of the lower axes present: with data, DBP and SFAO, SFAO weighs 2*2 = 4.
	for (int a = 0; (1 << a) != axis; ++a)
		if (axes & (1 << a))
			weight *= axis_digits[a];
	return weight;
}

struct first_numbers
{
	// The extra element holds the end of the last block, so any row's block runs from of[f] up to
	// but not including of[f + 1].
	u16 of[FORM_COUNT + 1];
};

constexpr first_numbers make_first_numbers()
{
	first_numbers t{};
	// Numbers 0-3 are reserved for the end entries.
	t.of[0] = 4;
	// A running sum of block sizes. The first rows start at 4, 6, 8, 16, 20 and 340.
	for (int f = 0; f < FORM_COUNT; ++f)
		t.of[f + 1] = u16(t.of[f] + block_size(forms[f].axes));
	return t;
}

inline constexpr first_numbers firsts = make_first_numbers();

// the first number of a form's block; of FORM_COUNT, one past the last number
constexpr int first_number(int index)
{
	return firsts.of[index];
}

// the row of a number, -1 for the end entries 0-3
constexpr int form_of(int number)
{
	// Finds the block by scanning the rows in order; numbers past the last block also give -1.
	for (int f = 0; f < FORM_COUNT; ++f)
		if (number >= first_number(f) && number < first_number(f + 1))
			return f;
	return -1;
}

// the digit of an axis in a number of a form
constexpr int axis_digit(int number, int f, u16 axis)
{
	// Undoes the numbering of form_number. Number 11 in the block that starts at 8 has offset 3:
	// data 3/1 % 2 = 1, DBP 3/2 % 2 = 1, SFAO 3/4 % 2 = 0.
	const int weight = axis_weight(forms[f].axes, axis);
	// An absent axis reads as 0, the same as a present axis with digit 0, so a caller that cares
	// must test the form's axes too.
	if (!weight)
		return 0;
	int digits = 0;
	for (int a = 0; a < AXIS_COUNT; ++a)
		if ((1 << a) == axis)
			digits = axis_digits[a];
	return ((number - first_number(f)) / weight) % digits;
}

// a number no word decodes to: both operands at the immediate address,
// which one direct field cannot give; its handler still reads both there
constexpr bool never_decoded(int number)
{
	// For "add %s,%s", whose block is 420-427, the coefficient weighs 1, data 2 and DBP 4, so 420
	// and 424 are the numbers with both operands immediate.
	const int f = form_of(number);
	return f >= 0 && (forms[f].axes & AX_COEF) && (forms[f].axes & AX_DATA)
			&& !axis_digit(number, f, AX_COEF) && !axis_digit(number, f, AX_DATA);
}

// first numbers by category and code, 0 where no form is
struct number_table
{
	// Indexed by category, then by the seven-bit code; category 1 uses only the lower 64 columns.
	u16 first[4][128];
	// Row 0 is a real form, so a 0 here proves nothing; test first[][] before using it.
	u8 form_index[4][128];
};

constexpr number_table make_number_table()
{
	// Zero initialisation is what marks the codes without a form.
	number_table t{};
	for (int f = 0; f < FORM_COUNT; ++f)
	{
		t.first[forms[f].category][forms[f].code] = u16(first_number(f));
		t.form_index[forms[f].category][forms[f].code] = u8(f);
	}
	return t;
}

// Built at compile time, so a lookup during decoding is a plain array read.
inline constexpr number_table numbers = make_number_table();

} // namespace tms57k

#endif // VEXO_DEVICES_CPU_TMS57002_TMS57KDEC_H
