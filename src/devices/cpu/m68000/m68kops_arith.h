// ADD, SUB, CMP and NEG with their address, immediate, quick and extended
// forms, and CMPM: one template over the opcode row, everything but the
// register fields fixed by the row's match. Included by the files that
// instantiate it (m68kops_add.cpp, m68kops_sub.cpp, m68kops_cmp.cpp,
// m68kops_neg.cpp), each for its own families so that no one file grows too
// large to build.
#ifndef VEXO_DEVICES_CPU_M68000_M68KOPS_ARITH_H
#define VEXO_DEVICES_CPU_M68000_M68KOPS_ARITH_H

#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

namespace m68k_arith {

enum class op { ADD, SUB, CMP, NEG };

template <int Size> constexpr u32 size_mask = (Size == 1) ? 0xff : (Size == 2) ? 0xffff : 0xffffffff;

// the size field of bits 7-6
constexpr int field_size(u32 field) { return (field == 0) ? 1 : (field == 1) ? 2 : 4; }

// the held carry form: the msb of an operand of Size bytes at bit 8
template <int Size> constexpr u32 carry_of(u32 bits) { return ((bits >> (8 * Size - 1)) & 1) << 8; }

// what a row does, read from its match alone
struct form
{
	op operation;
	int size;
	bool extend;       // ADDX, SUBX, NEGX: X joins in and Z only clears
	bool extend_memory; // ADDX and SUBX -(Ay),-(Ax)
	bool postincrement_pair; // CMPM (Ay)+,(Ax)+
	bool to_address;   // ADDA, SUBA, CMPA
	bool immediate;    // ADDI, SUBI, CMPI
	bool quick;        // ADDQ, SUBQ
	bool to_memory;    // the EA operand is read, changed and written back
	bool to_register;  // the result goes to Dn of bits 11-9
};

constexpr form decode(u32 match)
{
	form f { };
	u32 const line = match >> 12;
	u32 const opmode = (match >> 6) & 7;
	switch (line)
	{
	case 0xd: case 0x9: case 0xb:
		f.operation = (line == 0xd) ? op::ADD : (line == 0x9) ? op::SUB : op::CMP;
		if ((opmode & 3) == 3)
		{
			f.to_address = true;
			f.size = (opmode == 7) ? 4 : 2;
		}
		else
		{
			f.size = field_size(opmode & 3);
			// bits 5-3 of 0 or 1 make ADDX and SUBX Dy,Dx or -(Ay),-(Ax)
			f.extend = (opmode & 4) && (((match >> 3) & 7) <= 1) && (line != 0xb);
			f.extend_memory = f.extend && (((match >> 3) & 7) == 1);
			f.postincrement_pair = (opmode & 4) && (((match >> 3) & 7) == 1) && (line == 0xb);
			f.to_memory = (opmode & 4) && !f.extend && !f.postincrement_pair;
			f.to_register = (!(opmode & 4) && (line != 0xb)) || (f.extend && !f.extend_memory);
		}
		break;
	case 0x0:
		f.operation = (((match >> 8) & 0xf) == 6) ? op::ADD : (((match >> 8) & 0xf) == 4) ? op::SUB : op::CMP;
		f.size = field_size((match >> 6) & 3);
		f.immediate = true;
		f.to_memory = (f.operation != op::CMP);
		break;
	case 0x5:
		f.operation = (match & 0x100) ? op::SUB : op::ADD;
		f.size = field_size((match >> 6) & 3);
		f.quick = true;
		f.to_memory = ((match >> 3) & 7) != 1;
		break;
	default:
		f.operation = op::NEG;
		f.size = field_size((match >> 6) & 3);
		f.extend = !(match & 0x400);
		f.to_memory = true;
		break;
	}
	return f;
}

} // namespace m68k_arith

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_arith()
{
	using namespace m68k_arith;
	constexpr form f = decode(Match);
	constexpr int size = f.size;
	constexpr u32 mask = size_mask<size>;
	constexpr bool ea_reg_fixed = (Mask & 7) == 7;
	constexpr int ea = m68ki_ea_mode((Match >> 3) & 7, Match & 7, ea_reg_fixed, size);
	u32 const ea_reg = ea_reg_fixed ? (Match & 7) : (m_ir & 7);
	u32 const reg = (((Mask >> 9) & 7) == 7) ? ((Match >> 9) & 7) : ((m_ir >> 9) & 7);

	if constexpr (f.to_address)
	{
		u32 const source = m68ki_read_ea<size, ea>(ea_reg);
		u32 const s = (size == 2) ? u32(s16(source)) : source;
		u32 &a = m_da_regs[8 + reg];
		if constexpr (f.operation == op::ADD)
			a += s;
		else if constexpr (f.operation == op::SUB)
			a -= s;
		else
		{
			// a 32-bit compare at both sizes
			u32 const r = a - s;
			m_n_flag = m68k_flags::n_of<4>(r);
			m_not_z_flag = r;
			m_v_flag = m68k_flags::n_of<4>((s ^ a) & (r ^ a));
			m_c_flag = carry_of<4>((s & r) | (~a & (s | r)));
		}
		return;
	}

	// ADDQ and SUBQ to An act on the whole register and leave the flags
	if constexpr (f.quick && (ea == EA_A))
	{
		u32 const q = (((m_ir >> 9) - 1) & 7) + 1;
		if constexpr (f.operation == op::ADD)
			m_da_regs[8 + ea_reg] += q;
		else
			m_da_regs[8 + ea_reg] -= q;
		return;
	}

	// the source and, for the memory forms, the destination's address, in
	// the instruction stream's order: immediate first, then the EA's words
	u32 s = 0, d = 0;
	[[maybe_unused]] u32 address = 0;
	// the pairs of ADDX, SUBX and CMPM: a byte step of A7 is 2, for either operand
	constexpr bool byte_a7_source = (size == 1) && ea_reg_fixed && ((Match & 7) == 7);
	constexpr bool byte_a7_destination = (size == 1) && (((Mask >> 9) & 7) == 7) && (((Match >> 9) & 7) == 7);
	if constexpr (f.extend_memory)
	{
		s = m68ki_read_ea<size, byte_a7_source ? EA_PD7 : EA_PD>(ea_reg);
		address = m68ki_ea_address<size, byte_a7_destination ? EA_PD7 : EA_PD>(reg);
	}
	else if constexpr (f.extend && (f.operation != op::NEG))
	{
		s = m_da_regs[ea_reg] & mask;
		d = m_da_regs[reg] & mask;
	}
	else if constexpr (f.postincrement_pair)
	{
		// Ay's step and read come before Ax's
		s = m68ki_read_ea<size, byte_a7_source ? EA_PI7 : EA_PI>(ea_reg);
		d = m68ki_read_ea<size, byte_a7_destination ? EA_PI7 : EA_PI>(reg);
	}
	else if constexpr (f.to_memory || f.immediate)
	{
		if constexpr (f.immediate)
			s = m68ki_read_ea<size, EA_I>(0);
		else if constexpr (f.quick)
			s = (((m_ir >> 9) - 1) & 7) + 1;
		else if constexpr (f.operation != op::NEG)
			s = m_da_regs[reg] & mask;
		if constexpr (ea == EA_D)
			d = m_da_regs[ea_reg] & mask;
		else if constexpr (!f.to_memory)
			d = m68ki_read_ea<size, ea>(ea_reg);
		else
			address = m68ki_ea_address<size, ea>(ea_reg);
	}
	else
	{
		s = m68ki_read_ea<size, ea>(ea_reg);
		d = m_da_regs[reg] & mask;
	}

	constexpr bool rmw = (f.to_memory && (ea != EA_D)) || f.extend_memory;
	if constexpr (rmw)
		d = m68ki_read_data<size>(address);

	if constexpr ((Match == 0x0c80) && (f.operation == op::CMP))
	{
		if (!m_cmpi_l_instr_cb.isnull())
			m_cmpi_l_instr_cb(*m_program, ea_reg, s, 0xffffffff);
	}

	u32 r;
	u32 const x = f.extend ? ((m_x_flag >> 8) & 1) : 0;
	if constexpr (f.operation == op::ADD)
	{
		r = (d + s + x) & mask;
		m_x_flag = m_c_flag = carry_of<size>((s & d) | (~r & (s | d)));
		m_v_flag = m68k_flags::n_of<size>((s ^ r) & (d ^ r));
	}
	else if constexpr (f.operation == op::SUB)
	{
		r = (d - s - x) & mask;
		m_x_flag = m_c_flag = carry_of<size>((s & r) | (~d & (s | r)));
		m_v_flag = m68k_flags::n_of<size>((s ^ d) & (r ^ d));
	}
	else if constexpr (f.operation == op::NEG)
	{
		r = (0 - d - x) & mask;
		m_x_flag = m_c_flag = carry_of<size>(d | r);
		m_v_flag = m68k_flags::n_of<size>(d & r);
	}
	else
	{
		// X stays, nothing is written
		r = (d - s) & mask;
		m_c_flag = carry_of<size>((s & r) | (~d & (s | r)));
		m_v_flag = m68k_flags::n_of<size>((s ^ d) & (r ^ d));
		m_n_flag = m68k_flags::n_of<size>(r);
		m_not_z_flag = r;
		return;
	}
	m_n_flag = m68k_flags::n_of<size>(r);
	if constexpr (f.extend)
		m_not_z_flag |= r;
	else
		m_not_z_flag = r;

	// the read accepted the address, so the write cannot be refused
	if constexpr (rmw)
		m68ki_write_data<size>(address, r);
	else if constexpr (f.to_register)
		m68ki_write_ea<size, EA_D>(reg, r);
	else
		m68ki_write_ea<size, EA_D>(ea_reg, r);
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_arith<match, mask, columns>(); }

#endif // VEXO_DEVICES_CPU_M68000_M68KOPS_ARITH_H
