// The bit-field instructions on a data register: the field's mask in place
// and its value come from one rotate and one mask, whatever the offset and
// width, so a field that runs past bit 0 wraps to bit 31 with no case of its
// own. The handlers of the eight register rows are specializations of the
// bit-field template, so the file of the template includes this header
// before its rows and the memory path is never compiled for a register.
#ifndef VEXO_DEVICES_CPU_M68000_M68KOPS_BITFIELD_REG_H
#define VEXO_DEVICES_CPU_M68000_M68KOPS_BITFIELD_REG_H

#include "cpu/m68000/m68kcpu.h"

#include <bit>

namespace m68k_bitfield {

// the operation in bits 8-10 of the opcode
enum : u32 { TST, EXTU, CHG, EXTS, CLR, FFO, SET, INS };

struct register_result
{
	u32 dy;     // the register holding the field, after the operation
	u32 dn;     // the destination of BFEXTU, BFEXTS and BFFFO
	u32 n;      // the held N (bit 7)
	u32 not_z;  // the held Z: zero when the field is
};

// Op on the field {offset:width} of dy; offset is the whole offset value
// (only its low five bits count) and width the width field or register as it
// stands (0 and multiples of 32 meaning 32). Every input is read before any
// result is formed, so dy, dn and the offset and width registers may be the
// same register.
template <u32 Op>
constexpr register_result on_register(u32 dy, u32 dn, u32 offset, u32 width)
{
	int const at = int(offset & 31);
	u32 const bits = ((width - 1) & 31) + 1;
	// the field's bits at the top of a word, then in their place in Dy
	u32 const top_mask = 0xffffffffU << ((32 - bits) % 32);
	u32 const mask = std::rotr(top_mask, at);
	// the field moved to the top of a word, bits below it cleared
	u32 const top = std::rotl(dy, at) & top_mask;
	register_result r = { dy, dn, (top >> 24), dy & mask };
	if constexpr (Op == CHG)
		r.dy = dy ^ mask;
	else if constexpr (Op == CLR)
		r.dy = dy & ~mask;
	else if constexpr (Op == SET)
		r.dy = dy | mask;
	else if constexpr (Op == INS)
	{
		u32 const inserted = (bits == 32) ? dn : (dn << (32 - bits));
		r.dy = (dy & ~mask) | std::rotr(inserted, at);
		r.n = inserted >> 24;
		r.not_z = inserted;
	}
	else if constexpr ((Op == EXTU) || (Op == FFO))
	{
		u32 const value = (bits == 32) ? top : (top >> (32 - bits));
		r.not_z = value;
		if constexpr (Op == EXTU)
			r.dn = value;
		else
			r.dn = u32(at) + (top ? u32(std::countl_zero(top)) : bits);
	}
	else if constexpr (Op == EXTS)
	{
		u32 const value = (bits == 32) ? top : u32(s32(top) >> (32 - bits));
		r.not_z = value;
		r.dn = value;
	}
	return r;
}

// one register row: Dy in bits 2-0 of the opcode, the extension word already
// fetched; every register is read before any is written
template <u32 Op>
inline void run_on_register(u32 *regs, u32 ir, u32 word, u32 &n, u32 &not_z, u32 &v, u32 &c)
{
	u32 &dy = regs[ir & 7];
	u32 &dn = regs[(word >> 12) & 7];
	u32 const offset = (word & 0x800) ? regs[(word >> 6) & 7] : (word >> 6);
	u32 const width = (word & 0x20) ? regs[word & 7] : word;
	register_result const r = on_register<Op>(dy, dn, offset, width);
	n = r.n;
	not_z = r.not_z;
	v = c = 0;
	if constexpr ((Op == CHG) || (Op == CLR) || (Op == SET) || (Op == INS))
		dy = r.dy;
	else if constexpr (Op != TST)
		dn = r.dn;
}

} // namespace m68k_bitfield

// the handler of the register row of operation op (match 0xe8c0 + op << 8)
#define M68K_BITFIELD_REGISTER_ROW(op) \
	template <> inline void m68000_base_device::m68k_op_bitfield<0xe8c0 | ((op) << 8), 0xfff8, 0xf8>() \
	{ \
		u32 const word = m68ki_read_imm_16(); \
		m68k_bitfield::run_on_register<op>(m_da_regs, m_ir, word, m_n_flag, m_not_z_flag, m_v_flag, m_c_flag); \
	}
M68K_BITFIELD_REGISTER_ROW(m68k_bitfield::TST)
M68K_BITFIELD_REGISTER_ROW(m68k_bitfield::EXTU)
M68K_BITFIELD_REGISTER_ROW(m68k_bitfield::CHG)
M68K_BITFIELD_REGISTER_ROW(m68k_bitfield::EXTS)
M68K_BITFIELD_REGISTER_ROW(m68k_bitfield::CLR)
M68K_BITFIELD_REGISTER_ROW(m68k_bitfield::FFO)
M68K_BITFIELD_REGISTER_ROW(m68k_bitfield::SET)
M68K_BITFIELD_REGISTER_ROW(m68k_bitfield::INS)
#undef M68K_BITFIELD_REGISTER_ROW

#endif // VEXO_DEVICES_CPU_M68000_M68KOPS_BITFIELD_REG_H
