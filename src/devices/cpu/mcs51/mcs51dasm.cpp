// The MCS-51 disassembler.
#include "cpu/mcs51/mcs51dasm.h"

#include "strformat.h"

// Turns MCS-51 machine code into text, one instruction at a time. Constructors load name tables
// into m_names, and the address helpers later look operands up there, falling back to hexadecimal.
// One map serves two kinds of key: a byte address is stored as it is, and a bit address has 0x100
// added, so 0xd0 is the byte psw and 0x1d0 its lowest bit. disassemble reads the opcode, and
// disassemble_op then consumes operand bytes through a moving PC, whose distance from the start
// becomes the instruction length.
const mcs51_disassembler::mem_info mcs51_disassembler::default_names[] = {
	{ 0x00, "rb0r0" }, { 0x01, "rb0r1" }, { 0x02, "rb0r2" }, { 0x03, "rb0r3" },
	{ 0x04, "rb0r4" }, { 0x05, "rb0r5" }, { 0x06, "rb0r6" }, { 0x07, "rb0r7" },
	{ 0x08, "rb1r0" }, { 0x09, "rb1r1" }, { 0x0a, "rb1r2" }, { 0x0b, "rb1r3" },
	{ 0x0c, "rb1r4" }, { 0x0d, "rb1r5" }, { 0x0e, "rb1r6" }, { 0x0f, "rb1r7" },
	{ 0x10, "rb2r0" }, { 0x11, "rb2r1" }, { 0x12, "rb2r2" }, { 0x13, "rb2r3" },
	{ 0x14, "rb2r4" }, { 0x15, "rb2r5" }, { 0x16, "rb2r6" }, { 0x17, "rb2r7" },
	{ 0x18, "rb3r0" }, { 0x19, "rb3r1" }, { 0x1a, "rb3r2" }, { 0x1b, "rb3r3" },
	{ 0x1c, "rb3r4" }, { 0x1d, "rb3r5" }, { 0x1e, "rb3r6" }, { 0x1f, "rb3r7" },

	{ 0x80, "p0" }, { 0x81, "sp" }, { 0x82, "dpl" }, { 0x83, "dph" }, { 0x87, "pcon" },
	{ 0x88, "tcon" }, { 0x89, "tmod" }, { 0x8a, "tl0" }, { 0x8b, "tl1" }, { 0x8c, "th0" }, { 0x8d, "th1" },
	{ 0x90, "p1" }, { 0x98, "scon" }, { 0x99, "sbuf" }, { 0xa0, "p2" }, { 0xa8, "ie" }, { 0xb0, "p3" },
	{ 0xb8, "ip" }, { 0xd0, "psw" }, { 0xe0, "acc" }, { 0xf0, "b" },

	{ 0x188, "it0" }, { 0x189, "ie0" }, { 0x18a, "it1" }, { 0x18b, "ie1" },
	{ 0x18c, "tr0" }, { 0x18d, "tf0" }, { 0x18e, "tr1" }, { 0x18f, "tf1" },
	{ 0x198, "ri" }, { 0x199, "ti" }, { 0x19a, "rb8" }, { 0x19b, "tb8" },
	{ 0x19c, "ren" }, { 0x19d, "sm2" }, { 0x19e, "sm1" }, { 0x19f, "sm0" },
	{ 0x1a8, "ex0" }, { 0x1a9, "et0" }, { 0x1aa, "ex1" }, { 0x1ab, "et1" },
	{ 0x1ac, "es" }, { 0x1ad, "ie.5" }, { 0x1ae, "ie.6" }, { 0x1af, "ea" },
	{ 0x1b0, "rxd" }, { 0x1b1, "txd" }, { 0x1b2, "int0" }, { 0x1b3, "int1" },
	{ 0x1b4, "t0" }, { 0x1b5, "t1" }, { 0x1b6, "wr" }, { 0x1b7, "rd" },
	{ 0x1b8, "px0" }, { 0x1b9, "pt0" }, { 0x1ba, "px1" }, { 0x1bb, "pt1" },
	{ 0x1bc, "ps" }, { 0x1bd, "ip.5" }, { 0x1be, "ip.6" }, { 0x1bf, "ip.7" },
	{ 0x1d0, "p" }, { 0x1d1, "psw.1" }, { 0x1d2, "ov" }, { 0x1d3, "rs0" },
	{ 0x1d4, "rs1" }, { 0x1d5, "f0" }, { 0x1d6, "ac" }, { 0x1d7, "cy" },
	{ -1, nullptr } };

// Keys 0x1c8 to 0x1cf name the eight bits of the byte at 0xc8, so 0x1ca is bit 2 of t2con. Keys
// 0x190 and 0x191 are the two lowest pins of port 1.
const mcs51_disassembler::mem_info mcs51_disassembler::i8052_names[] = {
	{ 0xc8, "t2con" }, { 0xca, "rcap2l" }, { 0xcb, "rcap2h" }, { 0xcc, "tl2" }, { 0xcd, "th2" },
	{ 0x1ad, "et2" }, { 0x1bd, "pt2" }, { 0x190, "t2" }, { 0x191, "t2ex" },
	{ 0x1c8, "cprl2" }, { 0x1c9, "ct2" }, { 0x1ca, "tr2" }, { 0x1cb, "exen2" },
	{ 0x1cc, "tclk" }, { 0x1cd, "rclk" }, { 0x1ce, "exf2" }, { 0x1cf, "tf2" },
	{ -1, nullptr } };

// None of these addresses is a multiple of eight, so the registers are not bit addressable and
// need no 0x100 keys.
const mcs51_disassembler::mem_info mcs51_disassembler::i80c52_names[] = {
	{ 0xb7, "iph" }, { 0xa9, "saddr" }, { 0xb9, "saden" }, { 0xc9, "t2mod" },
	{ -1, nullptr } };

// Keys 0x192 to 0x197 name pins of the port at 0x90. Bit 5 of ccon has no entry here, so for this
// family bit address 0xdd prints as ccon.5 through the byte fallback.
const mcs51_disassembler::mem_info mcs51_disassembler::i8xc51fx_names[] = {
	{ 0xd8, "ccon" }, { 0xd9, "cmod" }, { 0xe9, "cl" }, { 0xf9, "ch" },
	{ 0xda, "ccapm0" }, { 0xdb, "ccapm1" }, { 0xdc, "ccapm2" }, { 0xdd, "ccapm3" }, { 0xde, "ccapm4" },
	{ 0xea, "ccap0l" }, { 0xfa, "ccap0h" }, { 0xeb, "ccap1l" }, { 0xfb, "ccap1h" }, { 0xec, "ccap2l" },
	{ 0xfc, "ccap2h" }, { 0xed, "ccap3l" }, { 0xfd, "ccap3h" }, { 0xee, "ccap4l" }, { 0xfe, "ccap4h" },
	{ 0x192, "eci" }, { 0x193, "cex0" }, { 0x194, "cex1" }, { 0x195, "cex2" }, { 0x196, "cex3" }, { 0x197, "cex4" },
	{ 0x1ae, "ec" }, { 0x1be, "ppc" },
	{ 0x1d8, "ccf0" }, { 0x1d9, "ccf1" }, { 0x1da, "ccf2" }, { 0x1db, "ccf3" }, { 0x1dc, "ccf4" },
	{ 0x1de, "cr" }, { 0x1df, "cf" },
	{ -1, nullptr } };

// The same text may appear under two keys, as sepdat does for byte 0xe7 and bit 0x1c1, because
// lookups go from number to name. Port 5 has names for bits 2 to 6; bit address 0xf8 falls back to
// p5.0.
const mcs51_disassembler::mem_info mcs51_disassembler::i8xc51gb_names[] = {
	{ 0x84, "ad0" }, { 0x94, "ad1" }, { 0xa4, "ad2" }, { 0xb4, "ad3" },
	{ 0xc4, "ad4" }, { 0xd4, "ad5" }, { 0xe4, "ad6" }, { 0xf4, "ad7" },
	{ 0x85, "acon" }, { 0xc7, "acmp" }, { 0xe8, "c1con" }, { 0x9f, "c1mod" }, { 0xaf, "cl1" }, { 0xbf, "ch1" },
	{ 0x9a, "c1capm0" }, { 0x9b, "c1capm1" }, { 0x9c, "c1capm2" }, { 0x9d, "c1capm3" }, { 0x9e, "c1capm4" },
	{ 0xaa, "c1cap0l" }, { 0xba, "c1cap0h" }, { 0xab, "c1cap1l" }, { 0xbb, "c1cap1h" }, { 0xac, "c1cap2l" },
	{ 0xbc, "c1cap2h" }, { 0xad, "c1cap3l" }, { 0xbd, "c1cap3h" }, { 0xae, "c1cap4l" }, { 0xbe, "c1cap4h" },
	{ 0xc6, "exicon" }, { 0xa7, "iea" }, { 0xb6, "ipa" }, { 0xb5, "ipah" }, { 0xa5, "oscr" }, { 0xa6, "wdtrst" },
	{ 0xc0, "p4" }, { 0xf8, "p5" }, { 0xd7, "sepcon" }, { 0xe7, "sepdat" }, { 0xf7, "sepstat" },
	{ 0x1c0, "sepclk" }, { 0x1c1, "sepdat" }, { 0x1c2, "eci1" },
	{ 0x1c3, "c1ex0" }, { 0x1c4, "c1ex1" }, { 0x1c5, "c1ex2" }, { 0x1c6, "c1ex3" }, { 0x1c7, "c1ex4" },
	{ 0x1e8, "c1cf0" }, { 0x1e9, "c1cf1" }, { 0x1ea, "c1cf2" }, { 0x1eb, "c1cf3" }, { 0x1ec, "c1cf4" },
	{ 0x1ed, "cre" }, { 0x1ee, "cr1" }, { 0x1ef, "cf1" },
	{ 0x1fa, "int2" }, { 0x1fb, "int3" }, { 0x1fc, "int4" }, { 0x1fd, "int5" }, { 0x1fe, "int6" },
	{ -1, nullptr } };

// The text rnr stands both for the byte at 0xcf and for the bit key 0x1df; the 0x100 offset keeps
// the two apart.
const mcs51_disassembler::mem_info mcs51_disassembler::ds5002fp_names[] = {
	{ 0x8e, "pwcm" }, { 0x8f, "pwmp" }, { 0xc1, "crcr" }, { 0xc2, "crcl" }, { 0xc3, "crch" },
	{ 0xc6, "mcon" }, { 0xc7, "ta" }, { 0xcf, "rnr" }, { 0xd8, "rpctl" }, { 0xd9, "rps" },
	{ 0x1d8, "rg0" }, { 0x1d9, "rpc" }, { 0x1da, "dma" }, { 0x1db, "ibi" },
	{ 0x1dc, "ae" }, { 0x1dd, "exbs" }, { 0x1de, "d8.6" }, { 0x1df, "rnr" },
	{ -1, nullptr } };

// All eight bits of the bytes at 0x98, 0xd8 and 0xf8 have entries of their own, so the table
// leaves none of them to the byte fallback.
const mcs51_disassembler::mem_info mcs51_disassembler::i8xc751_names[] = {
	{ 0x98, "i2con" }, { 0x99, "i2dat" }, { 0xd8, "i2cfg" }, { 0xf8, "i2sta" },
	{ 0x198, "xstp" }, { 0x199, "xstr" }, { 0x19a, "cstp" }, { 0x19b, "cstr" },
	{ 0x19c, "carl" }, { 0x19d, "cdr" }, { 0x19e, "idle" }, { 0x19f, "cxa" },
	{ 0x1ac, "ei2" }, { 0x1bc, "pi2" },
	{ 0x1d8, "ct0" }, { 0x1d9, "ct1" }, { 0x1da, "i2cfg.2" }, { 0x1db, "i2cfg.3" },
	{ 0x1dc, "tirun" }, { 0x1dd, "clrti" }, { 0x1de, "masterq" }, { 0x1df, "slaven" },
	{ 0x1f8, "xstp" }, { 0x1f9, "xstr" }, { 0x1fa, "makstp" }, { 0x1fb, "makstr" },
	{ 0x1fc, "xactv" }, { 0x1fd, "xdata" }, { 0x1fe, "idle" }, { 0x1ff, "i2sta.7" },
	{ -1, nullptr } };

// With the default table alone, a bit address such as 0xc8 has neither a bit name nor a byte name
// and prints as $C8.0.
i8051_disassembler::i8051_disassembler()
{
	add_names(default_names);
}

i80c51_disassembler::i80c51_disassembler()
{
	add_names(default_names);
}

// Bit address 0x90 prints as t2 here, while the 8051 class has no key 0x190 and prints p1.0.
i8052_disassembler::i8052_disassembler()
{
	add_names(i8052_names);
	add_names(default_names);
}

// Byte 0xc9 now prints as t2mod, where the 8052 class prints $C9.
i80c52_disassembler::i80c52_disassembler()
{
	add_names(i80c52_names);
	add_names(i8052_names);
	add_names(default_names);
}

// Includes the 80C52 and 8052 tables as well, so timer 2 registers such as 0xcc are still named.
i8xc51fx_disassembler::i8xc51fx_disassembler()
{
	add_names(i8xc51fx_names);
	add_names(i80c52_names);
	add_names(i8052_names);
	add_names(default_names);
}

// Loads the tables of the preceding class plus its own, so a name added to i8xc51fx_names shows up
// here too.
i8xc51gb_disassembler::i8xc51gb_disassembler()
{
	add_names(i8xc51gb_names);
	add_names(i8xc51fx_names);
	add_names(i80c52_names);
	add_names(i8052_names);
	add_names(default_names);
}

ds5002fp_disassembler::ds5002fp_disassembler()
{
	add_names(i8xc751_names);
	add_names(ds5002fp_names);
	add_names(i80c52_names);
	add_names(i8052_names);
	add_names(default_names);
}

void mcs51_disassembler::add_names(const mem_info *info)
{
	// The loop stops at the first negative address, so a table must end with the -1 entry; without
	// it the loop would run past the array. The null name in that entry is not stored.
	for (; info->addr >= 0; info++)
		m_names[u32(info->addr)] = info->name;
}

// The argument is a u8, so it cannot reach the bit keys from 0x100 up. Address 0x05 gives rb0r5,
// while 0x30 has no name and gives $30.
std::string mcs51_disassembler::get_data_address(u8 arg) const
{
	// Uses find rather than the index operator, which would insert an empty entry and is not
	// allowed in a const method.
	const auto found = m_names.find(arg);
	if (found == m_names.end())
		return util::string_format("$%02X", arg);
	return found->second;
}

std::string mcs51_disassembler::get_bit_address(u8 arg) const
{
	// Bit addresses below 0x80 lie in RAM bytes 0x20 to 0x2f, eight to a byte: 0x4b gives byte
	// 0x20 + 9 and bit 3, printed as $29.3.
	if (arg < 0x80)
		return util::string_format("$%02X.%d", 0x20 + (arg >> 3), arg & 7);
	// A bit with its own name wins over the byte form, so 0xd7 prints as cy and not as psw.7.
	const auto bit = m_names.find(0x100 + arg);
	if (bit != m_names.end())
		return bit->second;
	// From 0x80 up, the byte holding a bit is the address with its low three bits cleared. Bit
	// 0xe3 has no name of its own, so byte 0xe0 makes it acc.3.
	const auto byte = m_names.find(arg & 0xf8);
	if (byte != m_names.end())
		return util::string_format("%s.%d", byte->second, arg & 7);
	return util::string_format("$%02X.%d", arg & 0xf8, arg & 7);
}

offs_t mcs51_disassembler::disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &params)
{
	// PC starts just past the opcode and moves on with the operands, while pc stays at the opcode
	// for the length. The opcode comes from opcodes and the operands from params.
	return disassemble_op(stream, pc + 1, pc, opcodes, params, opcodes.r8(pc));
}

void mcs51_disassembler::disassemble_op_ljmp(std::ostream &stream, unsigned &PC, const data_buffer &params)
{
	// The high byte comes first, so 02 12 34 prints as ljmp $1234. Both reads use fixed offsets
	// and PC moves afterwards, so their order does not matter here.
	const u16 addr = u16((params.r8(PC) << 8) | params.r8(PC + 1));
	PC += 2;
	util::stream_format(stream, "ljmp  $%04X", addr);
}

void mcs51_disassembler::disassemble_op_lcall(std::ostream &stream, unsigned &PC, const data_buffer &params)
{
	const u16 addr = u16((params.r8(PC) << 8) | params.r8(PC + 1));
	// PC is a reference, so this step also counts the two operand bytes into the length that the
	// caller returns.
	PC += 2;
	util::stream_format(stream, "lcall $%04X", addr);
}

// The two counters differ in case alone: PC is the read cursor and pc the address of the opcode.
// Operand readers advance PC as a side effect, so they must run in the order in which the bytes
// are encoded, and a statement should not call two of them as arguments.
offs_t mcs51_disassembler::disassemble_op(std::ostream &stream, unsigned PC, offs_t pc, const data_buffer &opcodes, const data_buffer &params, u8 op)
{
	(void)opcodes;
	// Stays 0 for instructions that need no special handling when a debugger steps.
	u32 flags = 0;
	// Captures PC by reference, and the other operand readers rely on the same shared cursor.
	const auto byte = [&params, &PC] () { return params.r8(PC++); };
	// the displacement is the last byte; the target wraps as execution does
	const auto rel = [&params, &PC] () { const s8 d = s8(params.r8(PC++)); return u16(PC + d); };
	const auto data = [this, &byte] () { return get_data_address(byte()); };
	const auto bit = [this, &byte] () { return get_bit_address(byte()); };
	// Register forms occupy the upper eight opcodes of a row, so the low three bits are the
	// register number: 0x0b is inc r3.
	const int r = op & 7;
	// Indirect forms end in 6 or 7, so the lowest bit picks r0 or r1: 0xe7 reads through r1.
	const int ri = op & 1;

	// All 256 opcode values have a case, so there is no default.
	switch (op)
	{
	case 0x00: util::stream_format(stream, "nop"); break;
	case 0x01: case 0x21: case 0x41: case 0x61: case 0x81: case 0xa1: case 0xc1: case 0xe1:
	{
		// Must be read before the target is built, because the 2K page is that of the next
		// instruction. With the opcode at 0x07fe, PC is then 0x0800 and the page is 0x0800, not
		// 0x0000.
		const u8 low = byte();
		// The top three opcode bits become address bits 8 to 10. At 0x1234, bytes 61 45 give PC
		// 0x1236, page 0x1000, 0x60 << 3 = 0x300 and low 0x45, so the target is $1345.
		util::stream_format(stream, "ajmp  $%04X", (PC & 0xf800) | ((op & 0xe0) << 3) | low);
		break;
	}
	case 0x11: case 0x31: case 0x51: case 0x71: case 0x91: case 0xb1: case 0xd1: case 0xf1:
	{
		const u8 low = byte();
		util::stream_format(stream, "acall $%04X", (PC & 0xf800) | ((op & 0xe0) << 3) | low);
		// Marks a call, so that a debugger can step over the subroutine as a single instruction.
		flags = STEP_OVER;
		break;
	}
	case 0x02: disassemble_op_ljmp(stream, PC, params); break;
	// The step-over flag is set here because the helper prints the text and moves PC but has no
	// access to flags.
	case 0x12: disassemble_op_lcall(stream, PC, params); flags = STEP_OVER; break;
	case 0x03: util::stream_format(stream, "rr    a"); break;
	case 0x04: util::stream_format(stream, "inc   a"); break;
	case 0x05: util::stream_format(stream, "inc   %s", data()); break;
	case 0x06: case 0x07: util::stream_format(stream, "inc   @r%d", ri); break;
	case 0x08: case 0x09: case 0x0a: case 0x0b: case 0x0c: case 0x0d: case 0x0e: case 0x0f: util::stream_format(stream, "inc   r%d", r); break;
	// The bit is read into a string first because C++ does not fix the order in which arguments
	// are evaluated. If rel() ran first, it would take the bit address as the displacement. The
	// other cases with two operand bytes store the first one for the same reason.
	case 0x10: { const std::string b = bit(); util::stream_format(stream, "jbc   %s,$%04X", b, rel()); break; }
	case 0x13: util::stream_format(stream, "rrc   a"); break;
	case 0x14: util::stream_format(stream, "dec   a"); break;
	case 0x15: util::stream_format(stream, "dec   %s", data()); break;
	case 0x16: case 0x17: util::stream_format(stream, "dec   @r%d", ri); break;
	case 0x18: case 0x19: case 0x1a: case 0x1b: case 0x1c: case 0x1d: case 0x1e: case 0x1f: util::stream_format(stream, "dec   r%d", r); break;
	case 0x20: { const std::string b = bit(); util::stream_format(stream, "jb    %s,$%04X", b, rel()); break; }
	// Lets a debugger recognise the return when stepping out of a routine.
	case 0x22: util::stream_format(stream, "ret"); flags = STEP_OUT; break;
	case 0x23: util::stream_format(stream, "rl    a"); break;
	case 0x24: util::stream_format(stream, "add   a,#$%02X", byte()); break;
	case 0x25: util::stream_format(stream, "add   a,%s", data()); break;
	case 0x26: case 0x27: util::stream_format(stream, "add   a,@r%d", ri); break;
	case 0x28: case 0x29: case 0x2a: case 0x2b: case 0x2c: case 0x2d: case 0x2e: case 0x2f: util::stream_format(stream, "add   a,r%d", r); break;
	case 0x30: { const std::string b = bit(); util::stream_format(stream, "jnb   %s,$%04X", b, rel()); break; }
	// Treated like ret for stepping, so leaving an interrupt handler is recognised too.
	case 0x32: util::stream_format(stream, "reti"); flags = STEP_OUT; break;
	case 0x33: util::stream_format(stream, "rlc   a"); break;
	case 0x34: util::stream_format(stream, "addc  a,#$%02X", byte()); break;
	case 0x35: util::stream_format(stream, "addc  a,%s", data()); break;
	case 0x36: case 0x37: util::stream_format(stream, "addc  a,@r%d", ri); break;
	case 0x38: case 0x39: case 0x3a: case 0x3b: case 0x3c: case 0x3d: case 0x3e: case 0x3f: util::stream_format(stream, "addc  a,r%d", r); break;
	case 0x40: util::stream_format(stream, "jc    $%04X", rel()); break;
	case 0x42: util::stream_format(stream, "orl   %s,a", data()); break;
	// The direct address is encoded before the immediate value: 43 e0 0f prints orl acc,#$0F.
	case 0x43: { const std::string d = data(); util::stream_format(stream, "orl   %s,#$%02X", d, byte()); break; }
	case 0x44: util::stream_format(stream, "orl   a,#$%02X", byte()); break;
	case 0x45: util::stream_format(stream, "orl   a,%s", data()); break;
	case 0x46: case 0x47: util::stream_format(stream, "orl   a,@r%d", ri); break;
	case 0x48: case 0x49: case 0x4a: case 0x4b: case 0x4c: case 0x4d: case 0x4e: case 0x4f: util::stream_format(stream, "orl   a,r%d", r); break;
	case 0x50: util::stream_format(stream, "jnc   $%04X", rel()); break;
	case 0x52: util::stream_format(stream, "anl   %s,a", data()); break;
	case 0x53: { const std::string d = data(); util::stream_format(stream, "anl   %s,#$%02X", d, byte()); break; }
	case 0x54: util::stream_format(stream, "anl   a,#$%02X", byte()); break;
	case 0x55: util::stream_format(stream, "anl   a,%s", data()); break;
	case 0x56: case 0x57: util::stream_format(stream, "anl   a,@r%d", ri); break;
	case 0x58: case 0x59: case 0x5a: case 0x5b: case 0x5c: case 0x5d: case 0x5e: case 0x5f: util::stream_format(stream, "anl   a,r%d", r); break;
	case 0x60: util::stream_format(stream, "jz    $%04X", rel()); break;
	case 0x62: util::stream_format(stream, "xrl   %s,a", data()); break;
	case 0x63: { const std::string d = data(); util::stream_format(stream, "xrl   %s,#$%02X", d, byte()); break; }
	case 0x64: util::stream_format(stream, "xrl   a,#$%02X", byte()); break;
	case 0x65: util::stream_format(stream, "xrl   a,%s", data()); break;
	case 0x66: case 0x67: util::stream_format(stream, "xrl   a,@r%d", ri); break;
	case 0x68: case 0x69: case 0x6a: case 0x6b: case 0x6c: case 0x6d: case 0x6e: case 0x6f: util::stream_format(stream, "xrl   a,r%d", r); break;
	case 0x70: util::stream_format(stream, "jnz   $%04X", rel()); break;
	case 0x72: util::stream_format(stream, "orl   c,%s", bit()); break;
	case 0x73: util::stream_format(stream, "jmp   @a+dptr"); break;
	case 0x74: util::stream_format(stream, "mov   a,#$%02X", byte()); break;
	case 0x75: { const std::string d = data(); util::stream_format(stream, "mov   %s,#$%02X", d, byte()); break; }
	// A single reader may sit among the arguments, since ri is a plain value and does not move PC.
	case 0x76: case 0x77: util::stream_format(stream, "mov   @r%d,#$%02X", ri, byte()); break;
	case 0x78: case 0x79: case 0x7a: case 0x7b: case 0x7c: case 0x7d: case 0x7e: case 0x7f: util::stream_format(stream, "mov   r%d,#$%02X", r, byte()); break;
	// At 0x0100, bytes 80 fe leave PC at 0x0102 and add -2, which prints $0100, a jump to itself.
	// At 0xfff0, a displacement of 0x20 gives 0xfff2 + 0x20, cut to 16 bits as $0012.
	case 0x80: util::stream_format(stream, "sjmp  $%04X", rel()); break;
	case 0x82: util::stream_format(stream, "anl   c,%s", bit()); break;
	case 0x83: util::stream_format(stream, "movc  a,@a+pc"); break;
	case 0x84: util::stream_format(stream, "div   ab"); break;
	case 0x85:
	{
		// The encoding holds the source first and the text shows the destination first, so 85 e0
		// f0 prints mov b,acc.
		const std::string src = data();
		const std::string dst = data();
		util::stream_format(stream, "mov   %s,%s", dst, src);
		break;
	}
	case 0x86: case 0x87: util::stream_format(stream, "mov   %s,@r%d", data(), ri); break;
	case 0x88: case 0x89: case 0x8a: case 0x8b: case 0x8c: case 0x8d: case 0x8e: case 0x8f: util::stream_format(stream, "mov   %s,r%d", data(), r); break;
	case 0x90:
	{
		// Two separate statements keep the high byte first; two byte() calls inside one expression
		// could be evaluated in either order. Bytes 90 12 34 give $1234.
		const u8 high = byte();
		const u8 low = byte();
		util::stream_format(stream, "mov   dptr,#$%04X", (high << 8) | low);
		break;
	}
	case 0x92: util::stream_format(stream, "mov   %s,c", bit()); break;
	case 0x93: util::stream_format(stream, "movc  a,@a+dptr"); break;
	case 0x94: util::stream_format(stream, "subb  a,#$%02X", byte()); break;
	case 0x95: util::stream_format(stream, "subb  a,%s", data()); break;
	case 0x96: case 0x97: util::stream_format(stream, "subb  a,@r%d", ri); break;
	case 0x98: case 0x99: case 0x9a: case 0x9b: case 0x9c: case 0x9d: case 0x9e: case 0x9f: util::stream_format(stream, "subb  a,r%d", r); break;
	// The slash marks that the complement of the bit is used, which tells this opcode apart from
	// 0x72.
	case 0xa0: util::stream_format(stream, "orl   c,/%s", bit()); break;
	case 0xa2: util::stream_format(stream, "mov   c,%s", bit()); break;
	case 0xa3: util::stream_format(stream, "inc   dptr"); break;
	case 0xa4: util::stream_format(stream, "mul   ab"); break;
	// Takes no operand, so its length is one and disassembly goes on at the very next byte.
	case 0xa5: util::stream_format(stream, "ill/rsv"); break;
	case 0xa6: case 0xa7: util::stream_format(stream, "mov   @r%d,%s", ri, data()); break;
	case 0xa8: case 0xa9: case 0xaa: case 0xab: case 0xac: case 0xad: case 0xae: case 0xaf: util::stream_format(stream, "mov   r%d,%s", r, data()); break;
	case 0xb0: util::stream_format(stream, "anl   c,/%s", bit()); break;
	case 0xb2: util::stream_format(stream, "cpl   %s", bit()); break;
	case 0xb3: util::stream_format(stream, "cpl   c"); break;
	// At 0x0200, bytes b4 41 03 compare with $41; PC is 0x0203 after the last byte, so the target
	// is $0206.
	case 0xb4: { const u8 s = byte(); util::stream_format(stream, "cjne  a,#$%02X,$%04X", s, rel()); break; }
	case 0xb5: { const std::string d = data(); util::stream_format(stream, "cjne  a,%s,$%04X", d, rel()); break; }
	case 0xb6: case 0xb7: { const u8 s = byte(); util::stream_format(stream, "cjne  @r%d,#$%02X,$%04X", ri, s, rel()); break; }
	case 0xb8: case 0xb9: case 0xba: case 0xbb: case 0xbc: case 0xbd: case 0xbe: case 0xbf:
		{ const u8 s = byte(); util::stream_format(stream, "cjne  r%d,#$%02X,$%04X", r, s, rel()); break; }
	// The operand is a direct address, not a register number, so c0 07 prints push rb0r7, the bank
	// 0 name, whichever bank is selected at run time.
	case 0xc0: util::stream_format(stream, "push  %s", data()); break;
	case 0xc2: util::stream_format(stream, "clr   %s", bit()); break;
	case 0xc3: util::stream_format(stream, "clr   c"); break;
	case 0xc4: util::stream_format(stream, "swap  a"); break;
	case 0xc5: util::stream_format(stream, "xch   a,%s", data()); break;
	case 0xc6: case 0xc7: util::stream_format(stream, "xch   a,@r%d", ri); break;
	case 0xc8: case 0xc9: case 0xca: case 0xcb: case 0xcc: case 0xcd: case 0xce: case 0xcf: util::stream_format(stream, "xch   a,r%d", r); break;
	case 0xd0: util::stream_format(stream, "pop   %s", data()); break;
	case 0xd2: util::stream_format(stream, "setb  %s", bit()); break;
	case 0xd3: util::stream_format(stream, "setb  c"); break;
	case 0xd4: util::stream_format(stream, "da    a"); break;
	// Flagged like a call, so a debugger can step over the loop that this instruction closes
	// rather than follow each pass.
	case 0xd5: { const std::string d = data(); util::stream_format(stream, "djnz  %s,$%04X", d, rel()); flags = STEP_OVER; break; }
	case 0xd6: case 0xd7: util::stream_format(stream, "xchd  a,@r%d", ri); break;
	case 0xd8: case 0xd9: case 0xda: case 0xdb: case 0xdc: case 0xdd: case 0xde: case 0xdf:
		// Needs no stored operand, unlike 0xd5: the register number is in the opcode and the
		// displacement is the sole byte read.
		util::stream_format(stream, "djnz  r%d,$%04X", r, rel());
		flags = STEP_OVER;
		break;
	case 0xe0: util::stream_format(stream, "movx  a,@dptr"); break;
	case 0xe2: case 0xe3: util::stream_format(stream, "movx  a,@r%d", ri); break;
	case 0xe4: util::stream_format(stream, "clr   a"); break;
	case 0xe5: util::stream_format(stream, "mov   a,%s", data()); break;
	case 0xe6: case 0xe7: util::stream_format(stream, "mov   a,@r%d", ri); break;
	case 0xe8: case 0xe9: case 0xea: case 0xeb: case 0xec: case 0xed: case 0xee: case 0xef: util::stream_format(stream, "mov   a,r%d", r); break;
	case 0xf0: util::stream_format(stream, "movx  @dptr,a"); break;
	case 0xf2: case 0xf3: util::stream_format(stream, "movx  @r%d,a", ri); break;
	case 0xf4: util::stream_format(stream, "cpl   a"); break;
	case 0xf5: util::stream_format(stream, "mov   %s,a", data()); break;
	case 0xf6: case 0xf7: util::stream_format(stream, "mov   @r%d,a", ri); break;
	case 0xf8: case 0xf9: case 0xfa: case 0xfb: case 0xfc: case 0xfd: case 0xfe: case 0xff: util::stream_format(stream, "mov   r%d,a", r); break;
	}

	// PC has passed all operands, so the difference is the length: pc + 3 for ljmp gives 3. The
	// mask keeps the length out of the flag bits. PC is not cut to 16 bits, so an instruction that
	// crosses 0xffff still gets its true length.
	return ((PC - pc) & RESULT_LENGTH_MASK) | flags | SUPPORTED;
}
