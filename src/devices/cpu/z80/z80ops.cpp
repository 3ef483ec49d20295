// The Z80's prefixed groups: CB, ED, the DD and FD index forms with their
// prefix chains, and DD CB / FD CB.
#include "cpu/z80/z80.h"
#include "cpu/z80/z80ops.h"

#include <utility>

using namespace z80;

//**************************************************************************
//  CB
//**************************************************************************

void z80_device::op_cb()
{
	// The opcode splits into a group in bits 7-6, a bit number or shift kind in bits 5-3 and an
	// operand in bits 2-0. 0xcf gives group 3, n = 1, r = 7: set bit 1 of A.
	u8 const op = rop(m_cc_cb);
	int const n = (op >> 3) & 7;
	int const r = op & 7;
	// Operand 6 means the byte at HL and has no register, so the null entry must be caught before
	// the table is dereferenced.
	u8 *const regs[8] = { &BC.b.h, &BC.b.l, &DE.b.h, &DE.b.l, &HL.b.h, &HL.b.l, nullptr, &Z80_A };

	if (r == 6)
	{
		u8 const value = rm(HL.w.l);
		switch (op >> 6)
		{
		case 0: wm(HL.w.l, cb_shift(n, value)); break;
		// A bit test changes flags only; the other three groups write the byte back.
		case 1: bit_hl(n, value); break;
		case 2: wm(HL.w.l, value & ~(1 << n)); break;
		default: wm(HL.w.l, value | (1 << n)); break;
		}
		return;
	}

	u8 &reg = *regs[r];
	switch (op >> 6)
	{
	case 0: reg = cb_shift(n, reg); break;
	case 1: bit(n, reg); break;
	case 2: reg &= ~(1 << n); break;
	default: reg |= (1 << n); break;
	}
}


//**************************************************************************
//  ED
//**************************************************************************

u8 z80_device::in_c()
{
	// The whole of BC goes out as the port address, so B appears on the upper half. The caller
	// stores the result afterwards, which lets B or C be the target without disturbing the address
	// or WZ.
	u8 const value = m_io->read_byte(BC.w.l);
	WZ.w.l = BC.w.l + 1;
	m_q = Z80_F = (Z80_F & CF) | SZP[value];
	return value;
}

void z80_device::out_c(u8 value)
{
	m_io->write_byte(BC.w.l, value);
	WZ.w.l = BC.w.l + 1;
}

// Subtracts in 32 bits so that a borrow shows in bit 16. For 0x8000 - 0x0001 with carry clear, res
// is 0x7fff: the operands differ in sign and the result's sign differs from HL's, so bit 15 of the
// mask is set and the shift by 13 puts it on the overflow flag, bit 2.
void z80_device::sbc_hl(const PAIR &r)
{
	u32 const res = u32(HL.w.l) - r.w.l - (Z80_F & CF);
	WZ.w.l = HL.w.l + 1;
	m_q = Z80_F = (((HL.w.l ^ res ^ r.w.l) >> 8) & HF) | NF | ((res >> 16) & CF) | ((res >> 8) & (SF | YXF))
			| ((res & 0xffff) ? 0 : ZF) | (((r.w.l ^ HL.w.l) & (HL.w.l ^ res) & 0x8000) >> 13);
	// HL is written last because WZ and the flags need the old value, and r may be HL itself, as
	// in ED 62.
	HL.w.l = u16(res);
}

void z80_device::adc_hl(const PAIR &r)
{
	u32 const res = u32(HL.w.l) + r.w.l + (Z80_F & CF);
	WZ.w.l = HL.w.l + 1;
	// Overflow needs operands of equal sign and a result of the other sign, hence the extra 0x8000
	// in the first term: 0x7fff + 0x0001 gives 0x8000 and sets it.
	m_q = Z80_F = (((HL.w.l ^ res ^ r.w.l) >> 8) & HF) | ((res >> 16) & CF) | ((res >> 8) & (SF | YXF))
			| ((res & 0xffff) ? 0 : ZF) | (((r.w.l ^ HL.w.l ^ 0x8000) & (r.w.l ^ res) & 0x8000) >> 13);
	HL.w.l = u16(res);
}

// One step of LDI or LDD, with step 1 or -1; the repeating forms call it once per pass. V tells
// whether BC is still nonzero. Starting with BC = 0 wraps to 0xffff, so a repeated copy then moves
// 65536 bytes.
void z80_device::ldi(int step)
{
	u8 const value = rm(HL.w.l);
	wm(DE.w.l, value);
	u8 const n = Z80_A + value;
	// Y and X come from A plus the copied byte, Y from bit 1 and not bit 5. With A = 0x01 and a
	// byte of 0x09 the sum is 0x0a, which sets both.
	u8 f = (Z80_F & (SF | ZF | CF)) | ((n & 0x02) ? YF : 0) | (n & XF);
	HL.w.l += step;
	DE.w.l += step;
	BC.w.l--;
	if (BC.w.l)
		f |= VF;
	m_q = Z80_F = f;
}

void z80_device::cpi(int step)
{
	u8 const value = rm(HL.w.l);
	u8 res = Z80_A - value;
	WZ.w.l += step;
	HL.w.l += step;
	BC.w.l--;
	// Carry is kept as it was, and the table's Y and X are masked out because they are worked out
	// separately below.
	u8 f = (Z80_F & CF) | (SZ[res] & ~YXF) | ((Z80_A ^ value ^ res) & HF) | NF;
	// Y and X come from the difference less the half borrow. A = 0x10 against 0x08 gives 0x08 with
	// H set, so 0x07 is used: Y is set from bit 1 and X stays clear. S and Z were already taken
	// from the unadjusted difference.
	if (f & HF)
		res -= 1;
	if (res & 0x02)
		f |= YF;
	if (res & 0x08)
		f |= XF;
	if (BC.w.l)
		f |= VF;
	m_q = Z80_F = f;
}

// the flags both block I/O directions share, from the byte and t
#define Z80_BLOCK_IO_FLAGS(io, t) \
	(SZ[BC.b.h] | (((io) & SF) ? NF : 0) | (((t) & 0x100) ? (HF | CF) : 0) | (SZP[((t) & 0x07) ^ BC.b.h] & PF))

// One step of INI or IND. The port address and WZ use B before it is decremented; outi()
// decrements first, so its port address and WZ hold the new B.
void z80_device::ini(int step)
{
	u8 const io = m_io->read_byte(BC.w.l);
	WZ.w.l = BC.w.l + step;
	BC.b.h--;
	wm(HL.w.l, io);
	HL.w.l += step;
	// The narrowing wraps C within eight bits before the byte is added, so bit 8 of t is the carry
	// of that addition alone. C = 0x10 stepping up and a byte of 0xf0 give 0x101, which sets H and
	// C; bit 7 of the byte sets N.
	unsigned const t = unsigned(u8(BC.b.l + step)) + io;
	m_q = Z80_F = Z80_BLOCK_IO_FLAGS(io, t);
}

void z80_device::outi(int step)
{
	u8 const io = rm(HL.w.l);
	BC.b.h--;
	WZ.w.l = BC.w.l + step;
	m_io->write_byte(BC.w.l, io);
	HL.w.l += step;
	// Output adds L where input adds the stepped C, and L must already have moved.
	unsigned const t = unsigned(HL.b.l) + io;
	m_q = Z80_F = Z80_BLOCK_IO_FLAGS(io, t);
}

#undef Z80_BLOCK_IO_FLAGS

// a repeating step: back onto the instruction, Y and X from bits 13 and 11 of PC
void z80_device::block_repeat_flags()
{
	// A repeat is not a loop in here: PC returns to the ED byte and the instruction is fetched
	// anew for each pass.
	PC.w.l -= 2;
	m_q = Z80_F = (Z80_F & ~YXF) | (PC.b.h & YXF);
}

// Adjusts H and P for a repeating INIR, INDR, OTIR or OTDR. It must follow ini() or outi(), since
// it reads the C and N they set and the B they decremented.
void z80_device::block_io_repeat_flags()
{
	block_repeat_flags();
	WZ.w.l = PC.w.l + 1;
	u8 f = Z80_F;
	u8 const b = BC.b.h;
	if (f & CF)
	{
		// H is rebuilt from the low nibble of B. With N set and B = 0x10, B - 1 borrows out of
		// that nibble, so H is set; (B - 1) & 7 is 7, whose odd bit count flips P.
		f &= ~HF;
		if (f & NF)
		{
			f ^= (SZP[(b - 1) & 0x07] ^ PF) & PF;
			if ((b & 0x0f) == 0x00)
				f |= HF;
		}
		else
		{
			f ^= (SZP[(b + 1) & 0x07] ^ PF) & PF;
			if ((b & 0x0f) == 0x0f)
				f |= HF;
		}
	}
	else
	{
		// H needs no work here, because the step sets H and C together and C is clear.
		f ^= (SZP[b & 0x07] ^ PF) & PF;
	}
	m_q = Z80_F = f;
}

void z80_device::illegal_2()
{
	// PC is already past the opcode, so PC - 1 is the byte to report. Apart from this log entry
	// the instruction does nothing.
	logerror("Z80 ill. opcode $ed $%02x\n", m_opcodes_cache->read_byte(u16(PC.w.l - 1)));
}

void z80_device::op_ed()
{
	u8 const op = rop(m_cc_ed);
	switch (op)
	{
	case 0x40: BC.b.h = in_c(); break;
	case 0x41: out_c(BC.b.h); break;
	case 0x42: sbc_hl(BC); break;
	// Here and in the other direct 16-bit loads WZ ends one past the operand address, wrapping
	// from 0xffff to 0.
	case 0x43: m_ea = arg16(); wm16(u16(m_ea), BC); WZ.w.l = u16(m_ea + 1); break;
	// NEG is 0 - A through sub(), which reads A as the minuend and sets the flags. The old value
	// must be saved before A is cleared; 0x01 becomes 0xff.
	case 0x44: { u8 const value = Z80_A; Z80_A = 0; sub(value); break; }
	// RETN restores IFF1 from the copy in IFF2.
	case 0x45: pop(PC); WZ.w.l = PC.w.l; m_iff1 = m_iff2; break;
	case 0x46: m_im = 0; break;
	case 0x48: BC.b.l = in_c(); break;
	case 0x49: out_c(BC.b.l); break;
	case 0x4a: adc_hl(BC); break;
	case 0x4b: m_ea = arg16(); rm16(u16(m_ea), BC); WZ.w.l = u16(m_ea + 1); break;
	case 0x4c: { u8 const value = Z80_A; Z80_A = 0; sub(value); break; }
	// RETI does all that RETN does and also tells the daisy chain that the service routine is
	// over.
	case 0x4d: pop(PC); WZ.w.l = PC.w.l; m_iff1 = m_iff2; daisy_call_reti_device(); break;
	case 0x4e: m_im = 0; break;
	case 0x50: DE.b.h = in_c(); break;
	case 0x51: out_c(DE.b.h); break;
	case 0x52: sbc_hl(DE); break;
	case 0x53: m_ea = arg16(); wm16(u16(m_ea), DE); WZ.w.l = u16(m_ea + 1); break;
	case 0x54: { u8 const value = Z80_A; Z80_A = 0; sub(value); break; }
	case 0x55: pop(PC); WZ.w.l = PC.w.l; m_iff1 = m_iff2; break;
	case 0x56: m_im = 1; break;
	case 0x58: DE.b.l = in_c(); break;
	case 0x59: out_c(DE.b.l); break;
	case 0x5a: adc_hl(DE); break;
	case 0x5b: m_ea = arg16(); rm16(u16(m_ea), DE); WZ.w.l = u16(m_ea + 1); break;
	case 0x5c: { u8 const value = Z80_A; Z80_A = 0; sub(value); break; }
	case 0x5d: pop(PC); WZ.w.l = PC.w.l; m_iff1 = m_iff2; daisy_call_reti_device(); break;
	case 0x5e: m_im = 2; break;
	case 0x60: HL.b.h = in_c(); break;
	case 0x61: out_c(HL.b.h); break;
	case 0x62: sbc_hl(HL); break;
	case 0x63: m_ea = arg16(); wm16(u16(m_ea), HL); WZ.w.l = u16(m_ea + 1); break;
	case 0x64: { u8 const value = Z80_A; Z80_A = 0; sub(value); break; }
	case 0x65: pop(PC); WZ.w.l = PC.w.l; m_iff1 = m_iff2; break;
	case 0x66: m_im = 0; break;
	case 0x68: HL.b.l = in_c(); break;
	case 0x69: out_c(HL.b.l); break;
	case 0x6a: adc_hl(HL); break;
	case 0x6b: m_ea = arg16(); rm16(u16(m_ea), HL); WZ.w.l = u16(m_ea + 1); break;
	case 0x6c: { u8 const value = Z80_A; Z80_A = 0; sub(value); break; }
	case 0x6d: pop(PC); WZ.w.l = PC.w.l; m_iff1 = m_iff2; daisy_call_reti_device(); break;
	case 0x6e: m_im = 0; break;
	// The byte read is discarded and the flags are the whole result.
	case 0x70: in_c(); break;
	case 0x71: out_c(0); break;
	case 0x72: sbc_hl(SP); break;
	case 0x73: m_ea = arg16(); wm16(u16(m_ea), SP); WZ.w.l = u16(m_ea + 1); break;
	case 0x74: { u8 const value = Z80_A; Z80_A = 0; sub(value); break; }
	case 0x75: pop(PC); WZ.w.l = PC.w.l; m_iff1 = m_iff2; break;
	case 0x76: m_im = 1; break;
	case 0x78: Z80_A = in_c(); break;
	case 0x79: out_c(Z80_A); break;
	case 0x7a: adc_hl(SP); break;
	case 0x7b: m_ea = arg16(); rm16(u16(m_ea), SP); WZ.w.l = u16(m_ea + 1); break;
	case 0x7c: { u8 const value = Z80_A; Z80_A = 0; sub(value); break; }
	case 0x7d: pop(PC); WZ.w.l = PC.w.l; m_iff1 = m_iff2; daisy_call_reti_device(); break;
	case 0x7e: m_im = 2; break;
	case 0x47: m_i = Z80_A; break;
	// Bit 7 of R is kept apart in m_r2, because refresh counts in the low seven bits. Reading R
	// back with ED 5F joins the two, so a count running over in m_r cannot alter the bit the
	// program wrote.
	case 0x4f: m_r = Z80_A; m_r2 = Z80_A & 0x80; break;
	// P/V receives IFF2, shifted from bit 0 to bit 2, which relies on m_iff2 being 0 or 1.
	// m_after_ldair records that the last instruction made this copy.
	case 0x57: Z80_A = m_i; m_q = Z80_F = (Z80_F & CF) | SZ[Z80_A] | (m_iff2 << 2); m_after_ldair = true; break;
	case 0x5f: Z80_A = (m_r & 0x7f) | m_r2; m_q = Z80_F = (Z80_F & CF) | SZ[Z80_A] | (m_iff2 << 2); m_after_ldair = true; break;
	// RRD rotates three nibbles right through A and memory. With A = 0x12 and memory 0x34, memory
	// becomes 0x23 and A becomes 0x14. Memory is written first because it needs the old low nibble
	// of A.
	case 0x67:
	{
		u8 const n = rm(HL.w.l);
		WZ.w.l = HL.w.l + 1;
		wm(HL.w.l, u8((n >> 4) | (Z80_A << 4)));
		Z80_A = (Z80_A & 0xf0) | (n & 0x0f);
		m_q = Z80_F = (Z80_F & CF) | SZP[Z80_A];
		break;
	}
	// RLD goes the other way: A = 0x12 and memory 0x34 give 0x42 in memory and 0x13 in A.
	case 0x6f:
	{
		u8 const n = rm(HL.w.l);
		WZ.w.l = HL.w.l + 1;
		wm(HL.w.l, u8((n << 4) | (Z80_A & 0x0f)));
		Z80_A = (Z80_A & 0xf0) | (n >> 4);
		m_q = Z80_F = (Z80_F & CF) | SZP[Z80_A];
		break;
	}

	case 0xa0: ldi(1); break;
	case 0xa1: cpi(1); break;
	case 0xa2: ini(1); break;
	case 0xa3: outi(1); break;
	case 0xa8: ldi(-1); break;
	case 0xa9: cpi(-1); break;
	case 0xaa: ini(-1); break;
	case 0xab: outi(-1); break;

	case 0xb0:
	case 0xb8:
		ldi((op == 0xb0) ? 1 : -1);
		if (BC.w.l)
		{
			// PC still points past the instruction, so PC - 1 is the instruction's address plus
			// one. This must come before block_repeat_flags() moves PC.
			WZ.w.l = PC.w.l - 1;
			block_repeat_flags();
			// The extra cycles are charged for a repeating pass, not for the last one.
			m_icount -= m_cc_ex[op];
		}
		break;

	case 0xb1:
	case 0xb9:
		cpi((op == 0xb1) ? 1 : -1);
		// The search ends when BC runs out or when cpi() found a match and set Z.
		if (BC.w.l && !(Z80_F & ZF))
		{
			WZ.w.l = PC.w.l - 1;
			block_repeat_flags();
			m_icount -= m_cc_ex[op];
		}
		break;

	case 0xb2:
	case 0xba:
		ini((op == 0xb2) ? 1 : -1);
		// B was decremented before this test, so starting with B = 0 makes 256 passes.
		if (BC.b.h)
		{
			block_io_repeat_flags();
			m_icount -= m_cc_ex[op];
		}
		break;

	case 0xb3:
	case 0xbb:
		outi((op == 0xb3) ? 1 : -1);
		if (BC.b.h)
		{
			block_io_repeat_flags();
			m_icount -= m_cc_ex[op];
		}
		break;

	default:
		illegal_2();
		break;
	}
}


//**************************************************************************
//  DD, FD
//**************************************************************************

void z80_device::illegal_1()
{
	logerror("Z80 ill. opcode $%02x $%02x ($%04x)\n",
			m_opcodes_cache->read_byte(u16(PC.w.l - 1)), m_opcodes_cache->read_byte(PC.w.l), u16(PC.w.l - 1));
}

void z80_device::op_dd()
{
	op_xy(IX, 0xdd);
}

void z80_device::op_fd()
{
	op_xy(IY, 0xfd);
}

// Runs one instruction with IX or IY in place of HL. xr is a pointer so that a later prefix in a
// chain can switch registers.
void z80_device::op_xy(PAIR &first, u8 prefix)
{
	PAIR *xr = &first;
	for (;;)
	{
		u8 const op = rop(m_cc_xy);
		if ((op == 0xdd) || (op == 0xfd))
		{
			// only the last index prefix of a chain counts
			illegal_1();
			// A long run of prefix bytes could hold this loop far beyond the time slice. Once the
			// cycles are used up, the latest prefix is kept in m_pending_prefix so the chain can
			// go on with the right register.
			if (m_icount <= 0)
			{
				m_pending_prefix = op;
				return;
			}
			prefix = op;
			xr = (op == 0xdd) ? &IX : &IY;
			continue;
		}

		PAIR &x = *xr;
		switch (op)
		{
		case 0x09: add16(x, BC); break;
		case 0x19: add16(x, DE); break;
		case 0x29: add16(x, x); break;
		case 0x39: add16(x, SP); break;
		case 0x21: x.w.l = arg16(); break;
		case 0x22: m_ea = arg16(); wm16(u16(m_ea), x); WZ.w.l = u16(m_ea + 1); break;
		case 0x2a: m_ea = arg16(); rm16(u16(m_ea), x); WZ.w.l = u16(m_ea + 1); break;
		case 0x23: x.w.l++; break;
		case 0x2b: x.w.l--; break;
		case 0x24: x.b.h = inc(x.b.h); break;
		case 0x2c: x.b.l = inc(x.b.l); break;
		case 0x25: x.b.h = dec(x.b.h); break;
		case 0x2d: x.b.l = dec(x.b.l); break;
		case 0x26: x.b.h = arg(); break;
		case 0x2e: x.b.l = arg(); break;
		// eaxy() leaves the indexed address in m_ea, which serves both the read and the write
		// back.
		case 0x34: eaxy(x); wm(u16(m_ea), inc(rm(u16(m_ea)))); break;
		case 0x35: eaxy(x); wm(u16(m_ea), dec(rm(u16(m_ea)))); break;
		// The displacement precedes the immediate byte in the instruction, so eaxy() must run
		// before arg().
		case 0x36: eaxy(x); wm(u16(m_ea), arg()); break;

		case 0x44: BC.b.h = x.b.h; break;
		case 0x4c: BC.b.l = x.b.h; break;
		case 0x54: DE.b.h = x.b.h; break;
		case 0x5c: DE.b.l = x.b.h; break;
		case 0x7c: Z80_A = x.b.h; break;
		case 0x45: BC.b.h = x.b.l; break;
		case 0x4d: BC.b.l = x.b.l; break;
		case 0x55: DE.b.h = x.b.l; break;
		case 0x5d: DE.b.l = x.b.l; break;
		case 0x7d: Z80_A = x.b.l; break;
		case 0x60: x.b.h = BC.b.h; break;
		case 0x61: x.b.h = BC.b.l; break;
		case 0x62: x.b.h = DE.b.h; break;
		case 0x63: x.b.h = DE.b.l; break;
		case 0x67: x.b.h = Z80_A; break;
		case 0x65: x.b.h = x.b.l; break;
		case 0x6c: x.b.l = x.b.h; break;
		// Copying a half onto itself changes nothing, but the case keeps it from being logged as
		// illegal.
		case 0x64: break;
		case 0x6d: break;
		case 0x68: x.b.l = BC.b.h; break;
		case 0x69: x.b.l = BC.b.l; break;
		case 0x6a: x.b.l = DE.b.h; break;
		case 0x6b: x.b.l = DE.b.l; break;
		case 0x6f: x.b.l = Z80_A; break;

		case 0x46: eaxy(x); BC.b.h = rm(u16(m_ea)); break;
		case 0x4e: eaxy(x); BC.b.l = rm(u16(m_ea)); break;
		case 0x56: eaxy(x); DE.b.h = rm(u16(m_ea)); break;
		case 0x5e: eaxy(x); DE.b.l = rm(u16(m_ea)); break;
		// When the operand is in memory, H and L mean the real registers and not the index halves,
		// for loads and stores alike.
		case 0x66: eaxy(x); HL.b.h = rm(u16(m_ea)); break;
		case 0x6e: eaxy(x); HL.b.l = rm(u16(m_ea)); break;
		case 0x7e: eaxy(x); Z80_A = rm(u16(m_ea)); break;
		case 0x70: eaxy(x); wm(u16(m_ea), BC.b.h); break;
		case 0x71: eaxy(x); wm(u16(m_ea), BC.b.l); break;
		case 0x72: eaxy(x); wm(u16(m_ea), DE.b.h); break;
		case 0x73: eaxy(x); wm(u16(m_ea), DE.b.l); break;
		case 0x74: eaxy(x); wm(u16(m_ea), HL.b.h); break;
		case 0x75: eaxy(x); wm(u16(m_ea), HL.b.l); break;
		case 0x77: eaxy(x); wm(u16(m_ea), Z80_A); break;

		case 0x84: add_a(x.b.h); break;
		case 0x85: add_a(x.b.l); break;
		case 0x86: eaxy(x); add_a(rm(u16(m_ea))); break;
		case 0x8c: adc_a(x.b.h); break;
		case 0x8d: adc_a(x.b.l); break;
		case 0x8e: eaxy(x); adc_a(rm(u16(m_ea))); break;
		case 0x94: sub(x.b.h); break;
		case 0x95: sub(x.b.l); break;
		case 0x96: eaxy(x); sub(rm(u16(m_ea))); break;
		case 0x9c: sbc_a(x.b.h); break;
		case 0x9d: sbc_a(x.b.l); break;
		case 0x9e: eaxy(x); sbc_a(rm(u16(m_ea))); break;
		case 0xa4: and_a(x.b.h); break;
		case 0xa5: and_a(x.b.l); break;
		case 0xa6: eaxy(x); and_a(rm(u16(m_ea))); break;
		case 0xac: xor_a(x.b.h); break;
		case 0xad: xor_a(x.b.l); break;
		case 0xae: eaxy(x); xor_a(rm(u16(m_ea))); break;
		case 0xb4: or_a(x.b.h); break;
		case 0xb5: or_a(x.b.l); break;
		case 0xb6: eaxy(x); or_a(rm(u16(m_ea))); break;
		case 0xbc: cp(x.b.h); break;
		case 0xbd: cp(x.b.l); break;
		case 0xbe: eaxy(x); cp(rm(u16(m_ea))); break;

		// The displacement comes before the final opcode byte, so the address is formed first and
		// op_xycb() finds it in m_ea.
		case 0xcb: eaxy(x); op_xycb(); break;
		case 0xe1: pop(x); break;
		// The stack word is read into tmp before the index register overwrites it; WZ takes the
		// word that was read.
		case 0xe3: { PAIR tmp; rm16(SP.w.l, tmp); wm16(SP.w.l, x); x.w.l = tmp.w.l; WZ.w.l = tmp.w.l; break; }
		case 0xe5: push(x); break;
		// The jump goes to the address held in the register itself; no memory is read for it.
		case 0xe9: PC.w.l = x.w.l; break;
		case 0xf9: SP.w.l = x.w.l; break;

		// An ED opcode cancels the index prefix: op_ed() works on HL as usual.
		case 0xed:
			illegal_1();
			op_ed();
			break;

		default:
			// no index meaning: the plain instruction, at the prefixed cost
			illegal_1();
			execute_op(op);
			break;
		}
		(void)prefix;
		return;
	}
}

void z80_device::op_xycb()
{
	// This byte is read as an operand and not through rop(), so its cycles are charged by hand.
	u8 const op = arg();
	m_icount -= m_cc_xycb[op];
	int const n = (op >> 3) & 7;
	int const r = op & 7;
	u16 const ea = u16(m_ea);
	u8 const value = rm(ea);
	u8 *const regs[8] = { &BC.b.h, &BC.b.l, &DE.b.h, &DE.b.l, &HL.b.h, &HL.b.l, nullptr, &Z80_A };

	u8 res;
	switch (op >> 6)
	{
	case 0: res = cb_shift(n, value); break;
	// The test has no result to store, so it returns before the write.
	case 1: bit_xy(n, value); return;
	case 2: res = value & ~(1 << n); break;
	default: res = value | (1 << n); break;
	}
	// The result goes to memory and, unless r is 6, also into the register that r names. Opcode
	// 0xc0 sets bit 0 of the byte at the indexed address and copies the new byte to B. Codes 4 and
	// 5 mean H and L, not the index halves.
	wm(ea, res);
	if (r != 6)
		*regs[r] = res;
}
