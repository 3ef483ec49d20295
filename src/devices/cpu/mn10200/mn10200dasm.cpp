// The MN10200 disassembler.
#include "cpu/mn10200/mn10200dasm.h"

#include "strformat.h"

namespace {

// Turns the bytes at one address into a line of assembly text and returns the instruction's
// length, so that the caller can step to the next one. The first byte settles the form for
// 0x00-0xef and a few values above; the remaining 0xf0 page values need a second byte, and four of
// them pass it on to a helper of their own. Register numbers come from small bit fields in the
// opcode bytes, signed operands go through the string helpers and branch targets through rel.
// Bytes without a form are printed as dc.b data, with a length equal to the bytes printed. No
// state is kept between calls.
const char *const s_branch_names[16] = {
	"blt", "bgt", "bge", "ble", "bcs", "bhi", "bcc", "bls", "beq", "bne", "bra", nullptr, "bvc", "bvs", "bnc", "bns" };

// the branch target of an instruction of length len with displacement d
u32 rel(offs_t pc, int len, s32 d) { return (pc + len + d) & 0xffffff; }

} // anonymous namespace

// The negation is done in int and cut back to eight bits, which also covers the lowest value: -128
// is 0x80, negates to 0x80 again and prints as -$80.
std::string mn10200_disassembler::i8str(s8 value)
{
	if (value < 0)
		return util::string_format("-$%x", u8(-u8(value)));
	return util::string_format("$%x", value);
}

std::string mn10200_disassembler::i16str(s16 value)
{
	// The cast back to u16 is needed because u16 promotes to int: for -2 the bare negation of
	// 0xfffe would print as ffff0002, while the cast leaves -$2.
	if (value < 0)
		return util::string_format("-$%x", u16(-u16(value)));
	return util::string_format("$%x", value);
}

// Takes the raw 24 bits and treats bit 23 as the sign, so 0xfffffe prints as -$2 and 0x800000 as
// -$800000. Bits 24-31 must be clear, as r24 leaves them, because the positive path prints the
// value unmasked.
std::string mn10200_disassembler::i24str(u32 value)
{
	if (value & 0x800000)
		return util::string_format("-$%x", (0x1000000 - value) & 0xffffff);
	return util::string_format("$%x", value);
}

// The low 16 bits sit at the address itself and bits 16-23 in the byte after them, so the result
// never exceeds 0xffffff.
u32 mn10200_disassembler::r24(const data_buffer &opcodes, offs_t address)
{
	return opcodes.r16(address) | (u32(opcodes.r8(address + 2)) << 16);
}

// Operands are read from opcodes alone, at fixed offsets from pc. Each return value must match the
// bytes the form occupies, and for branches also the length given to rel, or the listing loses
// step with the code.
offs_t mn10200_disassembler::disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &params)
{
	(void)params;
	const u8 b0 = opcodes.r8(pc);
	const auto s8at = [&] (int k) { return i8str(s8(opcodes.r8(pc + k))); };
	const auto s16at = [&] (int k) { return i16str(s16(opcodes.r16(pc + k))); };
	const auto d8at = [&] (int k) { return s32(s8(opcodes.r8(pc + k))); };
	// Used for a known page byte whose second byte has no form; both bytes are consumed, so
	// decoding resumes after them.
	const auto undefined2 = [&] (u8 b1) { util::stream_format(stream, "dc.b $%02x $%02x", b0, b1); return 2; };

	// The two low bit pairs of the opcode are register numbers: 0x2d gives n = 1 and m = 3, hence
	// mov (a3), d1. Which of them is source or destination depends on the form.
	int n = b0 & 3, m = (b0 >> 2) & 3;
	switch (b0 >> 4)
	{
	case 0x0: util::stream_format(stream, "mov d%d, (a%d)", n, m); return 1;
	case 0x1: util::stream_format(stream, "movb d%d, (a%d)", n, m); return 1;
	case 0x2: util::stream_format(stream, "mov (a%d), d%d", m, n); return 1;
	case 0x3: util::stream_format(stream, "movbu (a%d), d%d", m, n); return 1;
	case 0x4: util::stream_format(stream, "mov d%d, (%s, a%d)", n, s8at(1), m); return 2;
	case 0x5: util::stream_format(stream, "mov a%d, (%s, a%d)", n, s8at(1), m); return 2;
	case 0x6: util::stream_format(stream, "mov (%s, a%d), d%d", s8at(1), m, n); return 2;
	case 0x7: util::stream_format(stream, "mov (%s, a%d), a%d", s8at(1), m, n); return 2;
	case 0x8:
		// Copying a register to itself would be pointless, so those four encodings carry an 8-bit
		// immediate instead: 0x84 is the one-byte mov d1, d0, but 0x85 is mov with an immediate
		// into d1 and takes two bytes.
		if (m == n)
		{
			util::stream_format(stream, "mov %s, d%d", s8at(1), n);
			return 2;
		}
		util::stream_format(stream, "mov d%d, d%d", m, n);
		return 1;
	case 0x9: util::stream_format(stream, "add d%d, d%d", m, n); return 1;
	case 0xa: util::stream_format(stream, "sub d%d, d%d", m, n); return 1;
	case 0xb:
	{
		static const char *const names[4] = { "extx", "extxu", "extxb", "extxbu" };
		util::stream_format(stream, "%s d%d", names[m], n);
		return 1;
	}
	case 0xc:
	{
		static const char *const forms[4] = { "mov d%d, ($%04x)", "movb d%d, ($%04x)", "mov ($%04x), d%d", "movbu ($%04x), d%d" };
		// The first two forms are stores and name the register before the address, the other two
		// are loads and name it after. The arguments have to be swapped to suit, since the format
		// string is chosen at run time.
		if (m < 2)
			util::stream_format(stream, forms[m], n, opcodes.r16(pc + 1));
		else
			util::stream_format(stream, forms[m], opcodes.r16(pc + 1), n);
		return 3;
	}
	case 0xd:
		switch (m)
		{
		case 0: util::stream_format(stream, "add %s, a%d", s8at(1), n); return 2;
		case 1: util::stream_format(stream, "add %s, d%d", s8at(1), n); return 2;
		case 2: util::stream_format(stream, "cmp %s, d%d", s8at(1), n); return 2;
		default: util::stream_format(stream, "move $%04x, a%d", opcodes.r16(pc + 1), n); return 3;
		}
	case 0xe:
		// 0xe0-0xea are the two-byte branches, so the table index stops at 10 (bra) and never
		// reaches the null entry at 11. With e8 fe at $1000 the target is $1000 + 2 - 2, a beq to
		// itself.
		if (b0 <= 0xea)
		{
			util::stream_format(stream, "%s $%x", s_branch_names[b0 & 0xf], rel(pc, 2, d8at(1)));
			return 2;
		}
		if (b0 == 0xeb)
		{
			util::stream_format(stream, "rti");
			return 1;
		}
		// What remains of this row is 0xec-0xef, where the low two bits still give the address
		// register.
		util::stream_format(stream, "cmp $%04x, a%d", opcodes.r16(pc + 1), n);
		return 3;
	default:
		break;
	}

	// 0xF0-0xFF
	switch (b0)
	{
	case 0xf6: util::stream_format(stream, "nop"); return 1;
	// n still comes from the first byte here, so 0xf9 loads d1. It is replaced only once a second
	// opcode byte is fetched below.
	case 0xf8: case 0xf9: case 0xfa: case 0xfb:
		util::stream_format(stream, "mov %s, d%d", s16at(1), n);
		return 3;
	case 0xfc:
		util::stream_format(stream, "jmp $%x", rel(pc, 3, s16(opcodes.r16(pc + 1))));
		return 3;
	case 0xfd:
		util::stream_format(stream, "jsr $%x", rel(pc, 3, s16(opcodes.r16(pc + 1))));
		return 3;
	case 0xfe: util::stream_format(stream, "rts"); return 1;
	case 0xff: util::stream_format(stream, "dc.b $%02x", b0); return 1;
	default: break;
	}

	// From here on the register fields belong to the second byte, and i is a third field, used by
	// the forms that index an address register with a data register.
	const u8 b1 = opcodes.r8(pc + 1);
	n = b1 & 3;
	m = (b1 >> 2) & 3;
	const int i = (b1 >> 4) & 3;

	switch (b0)
	{
	case 0xf0:
		// The tests run from the highest range down, each relying on the ones before it to have
		// taken the values above, so their order must stay.
		if (b1 >= 0xc0) { util::stream_format(stream, "movb d%d, (d%d, a%d)", n, i, m); return 2; }
		if (b1 >= 0x80) { util::stream_format(stream, "movbu (d%d, a%d), d%d", i, m, n); return 2; }
		if (b1 >= 0x40) { util::stream_format(stream, "movb (d%d, a%d), d%d", i, m, n); return 2; }
		if (b1 >= 0x30) { util::stream_format(stream, "bclr d%d, (a%d)", n, m); return 2; }
		if (b1 >= 0x20) { util::stream_format(stream, "bset d%d, (a%d)", n, m); return 2; }
		// The mask 0xf3 leaves out only the register field: 0x00, 0x04, 0x08 and 0x0c are jumps
		// through a0-a3. Bit 4 is part of the test, so 0x10-0x1f end as undefined.
		if ((b1 & 0xf3) == 0x00) { util::stream_format(stream, "jmp (a%d)", m); return 2; }
		if ((b1 & 0xf3) == 0x01) { util::stream_format(stream, "jsr (a%d)", m); return 2; }
		return undefined2(b1);

	case 0xf1:
		switch (b1 >> 6)
		{
		case 0: util::stream_format(stream, "mov (d%d, a%d), a%d", i, m, n); break;
		case 1: util::stream_format(stream, "mov (d%d, a%d), d%d", i, m, n); break;
		case 2: util::stream_format(stream, "mov a%d, (d%d, a%d)", n, i, m); break;
		default: util::stream_format(stream, "mov d%d, (d%d, a%d)", n, i, m); break;
		}
		return 2;

	case 0xf2:
	{
		// Indexed by the high nibble of the second byte. Every form takes source m and then
		// destination n, so one call serves them all; the null entries at 10 and 11 have to be
		// caught before formatting.
		static const char *const forms[16] = {
			"add d%d, a%d", "sub d%d, a%d", "cmp d%d, a%d", "mov d%d, a%d",
			"add a%d, a%d", "sub a%d, a%d", "cmp a%d, a%d", "mov a%d, a%d",
			"addc d%d, d%d", "subc d%d, d%d", nullptr, nullptr,
			"add a%d, d%d", "sub a%d, d%d", "cmp a%d, d%d", "mov a%d, d%d" };
		const char *const form = forms[b1 >> 4];
		if (!form)
			return undefined2(b1);
		util::stream_format(stream, form, m, n);
		return 2;
	}

	case 0xf3:
		return disassemble_f3(stream, pc, opcodes, b1);
	case 0xf4:
		return disassemble_f4(stream, pc, opcodes, b1);
	case 0xf5:
		return disassemble_f5(stream, pc, opcodes, b1);

	// Only 0xf7 can get here: 0xf6 and 0xf8-0xff returned from the switch before the second byte
	// was read.
	default: // 0xf7
		break;
	}
	return disassemble_f7(stream, pc, opcodes, b1);
}

// Decodes the 0xf3 page by ranges first and single values after. The second byte is already
// fetched, so further operands start at pc + 2.
int mn10200_disassembler::disassemble_f3(std::ostream &stream, offs_t pc, const data_buffer &opcodes, u8 b1)
{
	const u8 b0 = 0xf3;
	const int n = b1 & 3, m = (b1 >> 2) & 3;
	if (b1 < 0x30)
	{
		static const char *const names[3] = { "and", "or", "xor" };
		util::stream_format(stream, "%s d%d, d%d", names[b1 >> 4], m, n);
		return 2;
	}
	if (b1 < 0x40)
	{
		static const char *const names[4] = { "rol", "ror", "asr", "lsr" };
		util::stream_format(stream, "%s d%d", names[m], n);
		return 2;
	}
	if (b1 < 0x70)
	{
		static const char *const names[3] = { "mul", "mulu", "divu" };
		// The range starts at 0x40, so 4 is taken off the high nibble to index the table: 0x59
		// gives entry 1, mulu d2, d1.
		util::stream_format(stream, "%s d%d, d%d", names[(b1 >> 4) - 4], m, n);
		return 2;
	}
	if (b1 >= 0x90 && b1 < 0xa0)
	{
		util::stream_format(stream, "cmp d%d, d%d", m, n);
		return 2;
	}
	switch (b1)
	{
	// In these three rows the register is in bits 2-3 and the low two bits belong to the opcode:
	// 0xc4 is mov d1, mdr while 0xc5 is ext d1.
	case 0xc0: case 0xc4: case 0xc8: case 0xcc: util::stream_format(stream, "mov d%d, mdr", m); return 2;
	case 0xc1: case 0xc5: case 0xc9: case 0xcd: util::stream_format(stream, "ext d%d", m); return 2;
	case 0xd0: case 0xd4: case 0xd8: case 0xdc: util::stream_format(stream, "mov d%d, psw", m); return 2;
	case 0xe0: case 0xe1: case 0xe2: case 0xe3: util::stream_format(stream, "mov mdr, d%d", n); return 2;
	case 0xe4: case 0xe5: case 0xe6: case 0xe7: util::stream_format(stream, "not d%d", n); return 2;
	case 0xf0: case 0xf1: case 0xf2: case 0xf3: util::stream_format(stream, "mov psw, d%d", n); return 2;
	case 0xfc: util::stream_format(stream, "pxst"); return 2;
	case 0xfe:
	{
		// The third byte holds the operation in its top five bits and the bit number in the low
		// three, followed by a 24-bit address. The test-and-branch forms add a displacement byte
		// at pc + 6, which makes them 7 bytes instead of 6.
		const u8 b2 = opcodes.r8(pc + 2);
		const int bit = b2 & 7;
		const u32 address = r24(opcodes, pc + 3);
		switch (b2 & 0xf8)
		{
		case 0xc0: util::stream_format(stream, "tbz ($%x) %d, $%x", address, bit, rel(pc, 7, s8(opcodes.r8(pc + 6)))); return 7;
		case 0xc8: util::stream_format(stream, "tbnz ($%x) %d, $%x", address, bit, rel(pc, 7, s8(opcodes.r8(pc + 6)))); return 7;
		case 0xd0: util::stream_format(stream, "bset ($%x) %d", address, bit); return 6;
		case 0xd8: util::stream_format(stream, "bclr ($%x) %d", address, bit); return 6;
		default: break;
		}
		util::stream_format(stream, "dc.b $%02x $%02x $%02x", b0, b1, b2);
		return 3;
	}
	case 0xff:
	{
		const u8 b2 = opcodes.r8(pc + 2);
		const int bit = b2 & 7;
		// Bit 3 chooses between a2 and a3, which is why the switch below masks with 0xf0 and not
		// 0xf8. A third byte of 0x8d is tbz on bit 5 through a3.
		const int reg = 2 + ((b2 >> 3) & 1);
		const std::string d8 = i8str(s8(opcodes.r8(pc + 3)));
		switch (b2 & 0xf0)
		{
		case 0x80: util::stream_format(stream, "tbz (%s, a%d) %d, $%x", d8, reg, bit, rel(pc, 5, s8(opcodes.r8(pc + 4)))); return 5;
		case 0x90: util::stream_format(stream, "bset (%s, a%d) %d", d8, reg, bit); return 4;
		case 0xa0: util::stream_format(stream, "tbnz (%s, a%d) %d, $%x", d8, reg, bit, rel(pc, 5, s8(opcodes.r8(pc + 4)))); return 5;
		case 0xb0: util::stream_format(stream, "bclr (%s, a%d) %d", d8, reg, bit); return 4;
		default: break;
		}
		util::stream_format(stream, "dc.b $%02x $%02x $%02x", b0, b1, b2);
		return 3;
	}
	default:
		break;
	}
	util::stream_format(stream, "dc.b $%02x $%02x", b0, b1);
	return 2;
}

// Decodes the 0xf4 page in three passes, from forms with two register fields to forms with one and
// then to exact values. The 24-bit operand is read up front in both raw and signed form, although
// a few encodings use its bytes differently.
int mn10200_disassembler::disassemble_f4(std::ostream &stream, offs_t pc, const data_buffer &opcodes, u8 b1)
{
	const int n = b1 & 3, m = (b1 >> 2) & 3;
	const u32 u24 = r24(opcodes, pc + 2);
	const std::string s24 = i24str(u24);
	switch (b1 >> 4)
	{
	case 0x0: util::stream_format(stream, "mov d%d, (%s, a%d)", n, s24, m); return 5;
	case 0x1: util::stream_format(stream, "mov a%d, (%s, a%d)", n, s24, m); return 5;
	case 0x2: util::stream_format(stream, "movb d%d, (%s, a%d)", n, s24, m); return 5;
	case 0x3: util::stream_format(stream, "movx d%d, (%s, a%d)", n, s24, m); return 5;
	case 0x8: util::stream_format(stream, "mov (%s, a%d), d%d", s24, m, n); return 5;
	case 0x9: util::stream_format(stream, "movbu (%s, a%d), d%d", s24, m, n); return 5;
	case 0xa: util::stream_format(stream, "movb (%s, a%d), d%d", s24, m, n); return 5;
	case 0xb: util::stream_format(stream, "movx (%s, a%d), d%d", s24, m, n); return 5;
	case 0xf: util::stream_format(stream, "mov (%s, a%d), a%d", s24, m, n); return 5;
	default: break;
	}
	// Here only the low two bits name a register. Absolute addresses, and the values that mov and
	// cmp use with an address register, print as six raw digits; the other 24-bit immediates print
	// signed.
	switch (b1 & 0xfc)
	{
	case 0x40: util::stream_format(stream, "mov d%d, ($%06x)", n, u24); return 5;
	case 0x44: util::stream_format(stream, "movb d%d, ($%06x)", n, u24); return 5;
	case 0x50: util::stream_format(stream, "mov a%d, ($%06x)", n, u24); return 5;
	case 0x60: util::stream_format(stream, "add %s, d%d", s24, n); return 5;
	case 0x64: util::stream_format(stream, "add %s, a%d", s24, n); return 5;
	case 0x68: util::stream_format(stream, "sub %s, d%d", s24, n); return 5;
	case 0x6c: util::stream_format(stream, "sub %s, a%d", s24, n); return 5;
	case 0x70: util::stream_format(stream, "mov %s, d%d", s24, n); return 5;
	case 0x74: util::stream_format(stream, "mov $%06x, a%d", u24, n); return 5;
	case 0x78: util::stream_format(stream, "cmp %s, d%d", s24, n); return 5;
	case 0x7c: util::stream_format(stream, "cmp $%06x, a%d", u24, n); return 5;
	case 0xc0: util::stream_format(stream, "mov ($%06x), d%d", u24, n); return 5;
	case 0xc4: util::stream_format(stream, "movb ($%06x), d%d", u24, n); return 5;
	case 0xc8: util::stream_format(stream, "movbu ($%06x), d%d", u24, n); return 5;
	case 0xd0: util::stream_format(stream, "mov ($%06x), a%d", u24, n); return 5;
	// These two do not use the 24-bit operand: the displacement is at pc + 2 and the immediate
	// mask at pc + 3, giving 4 bytes.
	case 0xe8: util::stream_format(stream, "bset $%02x, (%s, a%d)", opcodes.r8(pc + 3), i8str(s8(opcodes.r8(pc + 2))), n); return 4;
	case 0xec: util::stream_format(stream, "bclr $%02x, (%s, a%d)", opcodes.r8(pc + 3), i8str(s8(opcodes.r8(pc + 2))), n); return 4;
	default: break;
	}
	switch (b1)
	{
	case 0x4b: util::stream_format(stream, "bset %02x, ($%06x)", opcodes.r8(pc + 5), u24); return 6;
	case 0x4f: util::stream_format(stream, "bclr %02x, ($%06x)", opcodes.r8(pc + 5), u24); return 6;
	// The operand needs no sign extension because rel keeps only 24 bits. At $1000 the operand
	// 0xfffffb gives 0x1005 + 0xfffffb = 0x1001000, which is cut to $1000.
	case 0xe0: util::stream_format(stream, "jmp $%x", rel(pc, 5, s32(u24))); return 5;
	case 0xe1: util::stream_format(stream, "jsr $%x", rel(pc, 5, s32(u24))); return 5;
	case 0xe3: util::stream_format(stream, "bset $%02x, ($%x)", opcodes.r8(pc + 4), opcodes.r16(pc + 2)); return 6;
	case 0xe7: util::stream_format(stream, "bclr $%02x, ($%x)", opcodes.r8(pc + 4), opcodes.r16(pc + 2)); return 6;
	default: break;
	}
	util::stream_format(stream, "dc.b $%02x $%02x", 0xf4, b1);
	return 2;
}

// Decodes the 0xf5 page. The third byte is fetched at once, since it may be a displacement, an
// immediate, the low part of an address or a further opcode byte.
int mn10200_disassembler::disassemble_f5(std::ostream &stream, offs_t pc, const data_buffer &opcodes, u8 b1)
{
	const int n = b1 & 3, m = (b1 >> 2) & 3;
	const int b = b1 & 7;
	// The bit operations on this page reach a0 or a1 through bit 3, with the bit number in bits
	// 0-2: 0x8d is tbz on bit 5 through a1.
	const int reg = (b1 >> 3) & 1;
	const u8 b2 = opcodes.r8(pc + 2);
	const std::string s8_2 = i8str(s8(b2));
	const auto undefined3 = [&] { util::stream_format(stream, "dc.b $%02x $%02x $%02x", 0xf5, b1, b2); return 3; };
	switch (b1 >> 4)
	{
	case 0x1: util::stream_format(stream, "movb d%d, (%s, a%d)", n, s8_2, m); return 3;
	case 0x2: util::stream_format(stream, "movb (%s, a%d), d%d", s8_2, m, n); return 3;
	case 0x3: util::stream_format(stream, "movbu (%s, a%d), d%d", s8_2, m, n); return 3;
	case 0x4:
		// The third byte is an opcode extension here: 0 and 1 select the two products, and
		// anything else is printed as three data bytes.
		if (b2 > 1)
			return undefined3();
		util::stream_format(stream, b2 ? "mulqh d%d, d%d" : "mulql d%d, d%d", (b1 >> 3) & 3, n);
		return 3;
	case 0x5: util::stream_format(stream, "movx d%d, (%s, a%d)", n, s8_2, m); return 3;
	case 0x6:
		if (b2 != 0x10)
			return undefined3();
		util::stream_format(stream, "mulq d%d, d%d", (b1 >> 3) & 3, n);
		return 3;
	case 0x7: util::stream_format(stream, "movx (%s, a%d), d%d", s8_2, m, n); return 3;
	case 0x8: util::stream_format(stream, "tbz (%s, a%d) %d, $%x", s8_2, reg, b, rel(pc, 4, s8(opcodes.r8(pc + 3)))); return 4;
	case 0x9: util::stream_format(stream, "bset (%s, a%d) %d", s8_2, reg, b); return 3;
	case 0xa: util::stream_format(stream, "tbnz (%s, a%d) %d, $%x", s8_2, reg, b, rel(pc, 4, s8(opcodes.r8(pc + 3)))); return 4;
	case 0xb: util::stream_format(stream, "bclr (%s, a%d) %d", s8_2, reg, b); return 3;
	case 0xc:
		// The 16-bit address starts at pc + 2, so it includes the byte already held in b2. Bit 3
		// of the second byte picks the sense of the test.
		util::stream_format(stream, (b1 & 8) ? "tbnz ($%x) %d, $%x" : "tbz ($%x) %d, $%x", opcodes.r16(pc + 2), b, rel(pc, 5, s8(opcodes.r8(pc + 4))));
		return 5;
	case 0xd:
		util::stream_format(stream, (b1 & 8) ? "bclr ($%x) %d" : "bset ($%x) %d", opcodes.r16(pc + 2), b);
		return 4;
	default:
		break;
	}
	switch (b1)
	{
	case 0x00: case 0x01: case 0x02: case 0x03: util::stream_format(stream, "and $%02x, d%d", b2, n); return 3;
	case 0x04: case 0x05: case 0x06: case 0x07: util::stream_format(stream, "btst $%02x, d%d", b2, n); return 3;
	case 0x08: case 0x09: case 0x0a: case 0x0b: util::stream_format(stream, "or $%02x, d%d", b2, n); return 3;
	case 0x0c: case 0x0d: case 0x0e: case 0x0f: util::stream_format(stream, "addnf %s, a%d", s8_2, n); return 3;
	default: break;
	}
	// The gap at 0xea and 0xeb matches the null table entries; those two values fall through to
	// the two-byte dc.b at the end.
	if ((b1 >= 0xe0 && b1 <= 0xe9) || (b1 >= 0xec && b1 <= 0xef))
	{
		static const char *const names[16] = {
			"bltx", "bgtx", "bgex", "blex", "bcsx", "bhix", "bccx", "blsx", "beqx", "bnex", nullptr, nullptr, "bvcx", "bvsx", "bncx", "bnsx" };
		util::stream_format(stream, "%s $%x", names[b1 & 0xf], rel(pc, 3, s8(b2)));
		return 3;
	}
	if (b1 >= 0xfc)
	{
		// Indices 12-15 give bvc, bvs, bnc and bns from the shared table, the names the one-byte
		// opcodes cannot reach. The extra prefix byte makes the length 3.
		util::stream_format(stream, "%s $%x", s_branch_names[b1 & 0xf], rel(pc, 3, s8(b2)));
		return 3;
	}
	if (b1 >= 0xf0 && b1 <= 0xf7)
	{
		// The third byte selects product and immediate size: 0x04 and 0x05 take one byte at pc +
		// 3, 0x08 and 0x09 take two. Bit 2 of the second byte is ignored, so 0xf4-0xf7 read like
		// 0xf0-0xf3.
		switch (b2)
		{
		case 0x04: util::stream_format(stream, "mulql %s, d%d", i8str(s8(opcodes.r8(pc + 3))), n); return 4;
		case 0x05: util::stream_format(stream, "mulqh %s, d%d", i8str(s8(opcodes.r8(pc + 3))), n); return 4;
		case 0x08: util::stream_format(stream, "mulql %s, d%d", i16str(s16(opcodes.r16(pc + 3))), n); return 5;
		case 0x09: util::stream_format(stream, "mulqh %s, d%d", i16str(s16(opcodes.r16(pc + 3))), n); return 5;
		default: return undefined3();
		}
	}
	util::stream_format(stream, "dc.b $%02x $%02x", 0xf5, b1);
	return 2;
}

// Decodes the 0xf7 page, whose forms all carry a 16-bit operand and take 4 bytes. It is prepared
// twice: signed for displacements and arithmetic, raw for absolute addresses and logical masks.
int mn10200_disassembler::disassemble_f7(std::ostream &stream, offs_t pc, const data_buffer &opcodes, u8 b1)
{
	const int n = b1 & 3, m = (b1 >> 2) & 3;
	const u16 u16v = opcodes.r16(pc + 2);
	const std::string d16 = i16str(s16(u16v));
	switch (b1 >> 4)
	{
	case 0x5: util::stream_format(stream, "movbu (%s, a%d), d%d", d16, m, n); return 4;
	case 0x6: util::stream_format(stream, "movx d%d, (%s, a%d)", n, d16, m); return 4;
	case 0x7: util::stream_format(stream, "movx (%s, a%d), d%d", d16, m, n); return 4;
	case 0x8: util::stream_format(stream, "mov d%d, (%s, a%d)", n, d16, m); return 4;
	case 0x9: util::stream_format(stream, "movb d%d, (%s, a%d)", n, d16, m); return 4;
	case 0xa: util::stream_format(stream, "mov a%d, (%s, a%d)", n, d16, m); return 4;
	case 0xb: util::stream_format(stream, "mov (%s, a%d), a%d", d16, m, n); return 4;
	case 0xc: util::stream_format(stream, "mov (%s, a%d), d%d", d16, m, n); return 4;
	case 0xd: util::stream_format(stream, "movb (%s, a%d), d%d", d16, m, n); return 4;
	default: break;
	}
	switch (b1)
	{
	// Matched on the full byte, as there is no register field; 0x11-0x13 and 0x15-0x17 therefore
	// end as dc.b.
	case 0x10: util::stream_format(stream, "and $%04x, psw", u16v); return 4;
	case 0x14: util::stream_format(stream, "or $%04x, psw", u16v); return 4;
	default: break;
	}
	switch (b1 & 0xfc)
	{
	case 0x00: util::stream_format(stream, "and $%04x, d%d", u16v, n); return 4;
	case 0x04: util::stream_format(stream, "btst $%04x, d%d", u16v, n); return 4;
	case 0x08: util::stream_format(stream, "add %s, a%d", d16, n); return 4;
	case 0x0c: util::stream_format(stream, "sub %s, a%d", d16, n); return 4;
	case 0x18: util::stream_format(stream, "add %s, d%d", d16, n); return 4;
	case 0x1c: util::stream_format(stream, "sub %s, d%d", d16, n); return 4;
	case 0x20: util::stream_format(stream, "mov a%d, ($%04x)", n, u16v); return 4;
	case 0x30: util::stream_format(stream, "mov ($%04x), a%d", u16v, n); return 4;
	case 0x40: util::stream_format(stream, "or $%04x, d%d", u16v, n); return 4;
	case 0x48: util::stream_format(stream, "cmp %s, d%d", d16, n); return 4;
	case 0x4c: util::stream_format(stream, "xor $%04x, d%d", u16v, n); return 4;
	default: break;
	}
	util::stream_format(stream, "dc.b $%02x $%02x", 0xf7, b1);
	return 2;
}
