// What the Z80's instruction files share: the flag bits and tables, the
// cycle tables and the register and flag helpers, inline in each file.
#ifndef VEXO_DEVICES_CPU_Z80_Z80OPS_H
#define VEXO_DEVICES_CPU_Z80_Z80OPS_H

#include "cpu/z80/z80.h"

namespace z80 {

// VF is the same bit as PF: arithmetic leaves overflow there and the logic operations leave
// parity.
constexpr u8 CF = 0x01, NF = 0x02, PF = 0x04, VF = PF, XF = 0x08, HF = 0x10, YF = 0x20, ZF = 0x40, SF = 0x80;
constexpr u8 YXF = YF | XF;

extern u8 SZ[256];
extern u8 SZ_BIT[256];
extern u8 SZP[256];
extern u8 SZHV_inc[256];
extern u8 SZHV_dec[256];
extern u8 SZHVC_add[2 * 256 * 256];
// The index is carry-in << 16, old A << 8, then the result; these three fix the operand, so it
// needs no place of its own.
extern u8 SZHVC_sub[2 * 256 * 256];

extern const u8 cc_op[0x100];
extern const u8 cc_cb[0x100];
extern const u8 cc_ed[0x100];
extern const u8 cc_xy[0x100];
extern const u8 cc_xycb[0x100];
extern const u8 cc_ex[0x100];

} // namespace z80

#if defined(__GNUC__) || defined(__clang__)
#define Z80_INLINE [[gnu::always_inline]] inline
#else
// Definitions in a header that several files include must be inline, or the linker would meet
// duplicates.
#define Z80_INLINE inline
#endif

#define Z80_A AF.b.h
#define Z80_F AF.b.l

// a 16-bit address is inside the spaces' mask: the caches' window check alone
Z80_INLINE u8 z80_device::rm(u16 address)
{
	return m_program_cache->read_native(address);
}

Z80_INLINE void z80_device::wm(u16 address, u8 value)
{
	m_program_cache->write_native(address, value);
}

Z80_INLINE u8 z80_device::arg()
{
	return m_program_cache->read_native(PC.w.l++);
}

Z80_INLINE void z80_device::eaxy(const PAIR &xr)
{
	// The displacement byte is signed and the sum wraps at 16 bits: 0x0005 with displacement 0xf0
	// (-16) gives 0xfff5.
	m_ea = u16(xr.w.l + s8(arg()));
	WZ.w.l = u16(m_ea);
}

Z80_INLINE void z80_device::refresh()
{
	if (m_refresh_bound)
	{
		// The callback sees m_icount two lower than before; the two cycles are then given back, so
		// the call has no net cost of its own.
		m_icount -= 2;
		// rop() has already raised m_r, hence the -1. Bit 7 comes from m_r2, so only the low seven
		// bits follow the count.
		m_refresh_cb((m_i << 8) | (m_r2 & 0x80) | ((m_r - 1) & 0x7f), 0x00, 0xff);
		m_icount += 2;
	}
}

Z80_INLINE u8 z80_device::rop(const u8 *cycles)
{
	m_r++;
	// Opcodes come through their own cache while arg() reads operands through the program cache,
	// so the two may see different data.
	u8 const op = m_opcodes_cache->read_native(PC.w.l++);
	refresh();
	m_icount -= cycles[op];
	return op;
}

Z80_INLINE u16 z80_device::arg16()
{
	// Two statements, because the order in which the operands of | are evaluated is not fixed and
	// each arg() advances PC.
	u16 const low = arg();
	return low | (arg() << 8);
}

Z80_INLINE void z80_device::rm16(u16 address, PAIR &r)
{
	r.b.l = rm(address);
	// The cast wraps the second byte of a word at 0xffff round to 0x0000.
	r.b.h = rm(u16(address + 1));
}

Z80_INLINE void z80_device::wm16(u16 address, const PAIR &r)
{
	wm(address, r.b.l);
	wm(u16(address + 1), r.b.h);
}

Z80_INLINE void z80_device::push(const PAIR &r)
{
	SP.w.l -= 2;
	wm16(SP.w.l, r);
}

Z80_INLINE void z80_device::pop(PAIR &r)
{
	rm16(SP.w.l, r);
	SP.w.l += 2;
}

Z80_INLINE void z80_device::add_a(u8 value)
{
	u8 const res = Z80_A + value;
	// The lookup needs the old A, so A is written last. 0x0f + 0x01 reads entry 0x0f10.
	m_q = Z80_F = z80::SZHVC_add[(Z80_A << 8) | res];
	Z80_A = res;
}

Z80_INLINE void z80_device::adc_a(u8 value)
{
	unsigned const c = Z80_F & z80::CF;
	u8 const res = Z80_A + value + c;
	// Carry must be part of the index: A = 0x10 plus 0xff plus carry gives 0x10 again, the same
	// pair as adding 0 without carry.
	m_q = Z80_F = z80::SZHVC_add[(c << 16) | (Z80_A << 8) | res];
	Z80_A = res;
}

Z80_INLINE void z80_device::sub(u8 value)
{
	u8 const res = Z80_A - value;
	m_q = Z80_F = z80::SZHVC_sub[(Z80_A << 8) | res];
	Z80_A = res;
}

Z80_INLINE void z80_device::sbc_a(u8 value)
{
	unsigned const c = Z80_F & z80::CF;
	u8 const res = Z80_A - value - c;
	m_q = Z80_F = z80::SZHVC_sub[(c << 16) | (Z80_A << 8) | res];
	Z80_A = res;
}

Z80_INLINE void z80_device::and_a(u8 value)
{
	Z80_A &= value;
	m_q = Z80_F = z80::SZP[Z80_A] | z80::HF;
}

Z80_INLINE void z80_device::or_a(u8 value)
{
	Z80_A |= value;
	m_q = Z80_F = z80::SZP[Z80_A];
}

Z80_INLINE void z80_device::xor_a(u8 value)
{
	Z80_A ^= value;
	m_q = Z80_F = z80::SZP[Z80_A];
}

Z80_INLINE void z80_device::cp(u8 value)
{
	u8 const res = Z80_A - value;
	// A is left alone, and bits 5 and 3 come from the operand instead of the result.
	m_q = Z80_F = (z80::SZHVC_sub[(Z80_A << 8) | res] & ~z80::YXF) | (value & z80::YXF);
}

Z80_INLINE u8 z80_device::inc(u8 value)
{
	u8 const res = value + 1;
	// Carry survives. The result alone is enough as an index, since it has just one possible
	// input: 0x80 can only come from 0x7f.
	m_q = Z80_F = (Z80_F & z80::CF) | z80::SZHV_inc[res];
	return res;
}

Z80_INLINE u8 z80_device::dec(u8 value)
{
	u8 const res = value - 1;
	m_q = Z80_F = (Z80_F & z80::CF) | z80::SZHV_dec[res];
	return res;
}

Z80_INLINE void z80_device::add16(PAIR &dr, const PAIR &sr)
{
	u32 const res = u32(dr.w.l) + sr.w.l;
	WZ.w.l = dr.w.l + 1;
	// S, Z and P/V are kept. The XOR exposes the carry into bit 12, which the shift moves onto HF:
	// 0x0fff + 0x0001 gives 0x1ffe, then 0x1f, so HF is set. dr is written afterwards because it
	// may be the same register as sr.
	m_q = Z80_F = (Z80_F & (z80::SF | z80::ZF | z80::VF)) | ((res >> 16) & z80::CF) | ((res >> 8) & z80::YXF)
			| (((dr.w.l ^ sr.w.l ^ res) >> 8) & z80::HF);
	dr.w.l = u16(res);
}

Z80_INLINE u8 z80_device::rlc(u8 value)
{
	// Bit 7 goes both to bit 0 and to carry: 0x81 becomes 0x03 with carry set.
	u8 const res = u8((value << 1) | (value >> 7));
	m_q = Z80_F = z80::SZP[res] | (value >> 7);
	return res;
}

Z80_INLINE u8 z80_device::rrc(u8 value)
{
	u8 const res = u8((value >> 1) | (value << 7));
	m_q = Z80_F = z80::SZP[res] | (value & z80::CF);
	return res;
}

Z80_INLINE u8 z80_device::rl(u8 value)
{
	u8 const res = u8((value << 1) | (Z80_F & z80::CF));
	m_q = Z80_F = z80::SZP[res] | (value >> 7);
	return res;
}

Z80_INLINE u8 z80_device::rr(u8 value)
{
	// Only the old carry reaches bit 7; the cast drops the other shifted flags. This must come
	// before F is overwritten.
	u8 const res = u8((value >> 1) | (Z80_F << 7));
	m_q = Z80_F = z80::SZP[res] | (value & z80::CF);
	return res;
}

Z80_INLINE u8 z80_device::sla(u8 value)
{
	u8 const res = u8(value << 1);
	m_q = Z80_F = z80::SZP[res] | (value >> 7);
	return res;
}

Z80_INLINE u8 z80_device::sra(u8 value)
{
	// Bit 7 is copied back to keep the sign: 0x82 becomes 0xc1.
	u8 const res = u8((value >> 1) | (value & 0x80));
	m_q = Z80_F = z80::SZP[res] | (value & z80::CF);
	return res;
}

Z80_INLINE u8 z80_device::sll(u8 value)
{
	u8 const res = u8((value << 1) | 0x01);
	m_q = Z80_F = z80::SZP[res] | (value >> 7);
	return res;
}

Z80_INLINE u8 z80_device::srl(u8 value)
{
	u8 const res = u8(value >> 1);
	m_q = Z80_F = z80::SZP[res] | (value & z80::CF);
	return res;
}

// bits 5-3 of a CB opcode below 0x40
Z80_INLINE u8 z80_device::cb_shift(int kind, u8 value)
{
	switch (kind)
	{
	case 0: return rlc(value);
	case 1: return rrc(value);
	case 2: return rl(value);
	case 3: return rr(value);
	case 4: return sla(value);
	case 5: return sra(value);
	case 6: return sll(value);
	default: return srl(value);
	}
}

Z80_INLINE void z80_device::bit(int n, u8 value)
{
	m_q = Z80_F = (Z80_F & z80::CF) | z80::HF | (z80::SZ_BIT[value & (1 << n)] & ~z80::YXF) | (value & z80::YXF);
}

Z80_INLINE void z80_device::bit_hl(int n, u8 value)
{
	m_q = Z80_F = (Z80_F & z80::CF) | z80::HF | (z80::SZ_BIT[value & (1 << n)] & ~z80::YXF) | (WZ.b.h & z80::YXF);
}

Z80_INLINE void z80_device::bit_xy(int n, u8 value)
{
	// Bits 5 and 3 come from the high byte of the effective address, so m_ea must be set before
	// the call.
	m_q = Z80_F = (Z80_F & z80::CF) | z80::HF | (z80::SZ_BIT[value & (1 << n)] & ~z80::YXF) | ((m_ea >> 8) & z80::YXF);
}

Z80_INLINE void z80_device::daa()
{
	u8 a = Z80_A;
	u8 const f = Z80_F;
	// Both corrections are decided from A as it was on entry. With A = 0x9a and N, H and C clear,
	// both apply: 0x9a + 0x06 + 0x60 wraps to 0x00, with carry and half carry set.
	bool const low = ((Z80_A & 0x0f) > 9) || (f & z80::HF);
	bool const high = (Z80_A > 0x99) || (f & z80::CF);
	if (f & z80::NF)
	{
		if (low) a -= 6;
		if (high) a -= 0x60;
	}
	else
	{
		if (low) a += 6;
		if (high) a += 0x60;
	}
	m_q = Z80_F = (f & (z80::CF | z80::NF)) | (Z80_A > 0x99 ? z80::CF : 0) | ((Z80_A ^ a) & z80::HF) | z80::SZP[a];
	Z80_A = a;
}

// the flags are tested in the order of the condition codes of the opcodes
Z80_INLINE bool z80_device::condition(int code) const
{
	u8 const f = AF.b.l;
	// The mask lets a caller pass an opcode shifted right by three: 0xca >> 3 is 0x19, which
	// leaves 1, zero set.
	switch (code & 7)
	{
	case 0: return !(f & z80::ZF);
	case 1: return f & z80::ZF;
	case 2: return !(f & z80::CF);
	case 3: return f & z80::CF;
	case 4: return !(f & z80::PF);
	case 5: return f & z80::PF;
	case 6: return !(f & z80::SF);
	default: return f & z80::SF;
	}
}

Z80_INLINE void z80_device::jr()
{
	s8 const d = s8(arg());
	// PC is already past the displacement, so the jump counts from the next instruction: 0x8002
	// with 0xfe goes to 0x8000.
	PC.w.l += d;
	WZ.w.l = PC.w.l;
}

Z80_INLINE void z80_device::jr_cond(bool taken, u8 op)
{
	if (taken)
	{
		jr();
		m_icount -= m_cc_ex[op];
	}
	else
	{
		// The displacement is stepped over without being read.
		PC.w.l++;
	}
}

Z80_INLINE void z80_device::jp_cond(bool taken)
{
	// The operand is fetched either way, so WZ changes and PC passes it even when the jump is not
	// taken.
	WZ.w.l = arg16();
	if (taken)
		PC.w.l = WZ.w.l;
}

Z80_INLINE void z80_device::call_cond(bool taken, u8 op)
{
	WZ.w.l = arg16();
	if (taken)
	{
		m_ea = WZ.w.l;
		// arg16() has moved PC past the operand, so the pushed value is the return address: 0x1003
		// for a three-byte call at 0x1000.
		push(PC);
		PC.w.l = WZ.w.l;
		m_icount -= m_cc_ex[op];
	}
}

Z80_INLINE void z80_device::ret_cond(bool taken, u8 op)
{
	if (taken)
	{
		pop(PC);
		WZ.w.l = PC.w.l;
		m_icount -= m_cc_ex[op];
	}
}

Z80_INLINE void z80_device::rst(u16 address)
{
	push(PC);
	PC.w.l = address;
	WZ.w.l = address;
}

#endif // VEXO_DEVICES_CPU_Z80_Z80OPS_H
