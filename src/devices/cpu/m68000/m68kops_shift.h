// ASL, ASR, LSL, LSR, ROXL, ROXR, ROL and ROR on a data register and on a
// memory word by one bit: one template over the opcode row, the kind,
// direction and size fixed by the row's match. Included by m68kops_shift.cpp, which instantiates it.
#ifndef VEXO_DEVICES_CPU_M68000_M68KOPS_SHIFT_H
#define VEXO_DEVICES_CPU_M68000_M68KOPS_SHIFT_H

#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

#include <array>

// entry k: the top min(k, width) bits set
template <typename T>
constexpr std::array<T, 65> m68ki_shift_table()
{
	constexpr int width = 8 * sizeof(T);
	std::array<T, 65> table { };
	for (int k = 1; k <= 64; k++)
		table[k] = T(~((k >= width) ? T(0) : T(T(~T(0)) >> k)));
	return table;
}
inline constexpr std::array<u8, 65> m68ki_shift_8_table = m68ki_shift_table<u8>();
inline constexpr std::array<u16, 65> m68ki_shift_16_table = m68ki_shift_table<u16>();
inline constexpr std::array<u32, 65> m68ki_shift_32_table = m68ki_shift_table<u32>();

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_shift()
{
	if constexpr ((Match & 0xc0) != 0xc0)
	{
		m68k_op_shift_register<Match>();
	}
	else
	{
		// bits 10-9: arithmetic, logical, through X, rotate; bit 8: left
		constexpr u32 kind = (Match >> 9) & 3;
		constexpr bool left = Match & 0x100;
		constexpr bool ea_reg_fixed = (Mask & 7) == 7;
		constexpr int ea = m68ki_ea_mode((Match >> 3) & 7, Match & 7, ea_reg_fixed, 2);
		u32 const address = m68ki_ea_address<2, ea>(ea_reg_fixed ? (Match & 7) : (m_ir & 7));
		u32 const s = m68ki_read_16_fc(address, m_s_flag | 1);

		u32 r, c;
		if constexpr (left)
		{
			u32 const in = (kind == 2) ? ((m_x_flag >> 8) & 1) : (kind == 3) ? (s >> 15) : 0;
			r = ((s << 1) | in) & 0xffff;
			c = (s >> 7) & 0x100;
		}
		else
		{
			u32 const in = (kind == 0) ? (s & 0x8000) : (kind == 2) ? ((m_x_flag << 7) & 0x8000) : (kind == 3) ? (s << 15) : 0;
			r = ((s >> 1) | in) & 0xffff;
			c = (s & 1) << 8;
		}
		// through X, X and C are in place at the write; the others set them after it
		if constexpr (kind == 2)
			m_x_flag = m_c_flag = c;
		m68ki_write_16_fc(address, m_s_flag | 1, r);
		if constexpr (kind != 2)
		{
			m_c_flag = c;
			// the rotates alone leave X
			if constexpr (kind != 3)
				m_x_flag = c;
		}
		m_n_flag = m68k_flags::n_of<2>(r);
		m_not_z_flag = r;
		// only ASL can lose the sign: V when bits 15 and 14 differed
		m_v_flag = (left && (kind == 0)) ? (((s ^ (s << 1)) >> 8) & 0x80) : 0;
	}
}

// a data register by a count from the opcode (1-8) or from Dx (0-63): the
// shifts in 64 bits, so a count at or past the width needs no case of its own
template <u32 Match>
void m68000_base_device::m68k_op_shift_register()
{
	// bits 4-3: arithmetic, logical, through X, rotate; bit 8: left; bits 7-6: size
	constexpr u32 kind = (Match >> 3) & 3;
	constexpr bool left = Match & 0x100;
	constexpr int size = 1 << ((Match >> 6) & 3);
	constexpr int n = 8 * size;
	constexpr u64 mask = (u64(1) << n) - 1;
	u32 &dy = m_da_regs[m_ir & 7];
	u64 const s = dy & mask;
	u32 const c = (Match & 0x20) ? (m_da_regs[(m_ir >> 9) & 7] & 63) : ((((m_ir >> 9) - 1) & 7) + 1);
	if (c == 0)
	{
		m_n_flag = m68k_flags::n_of<size>(u32(s));
		m_not_z_flag = u32(s);
		m_v_flag = 0;
		m_c_flag = (kind == 2) ? m_x_flag : 0;
		return;
	}
	// the whole count is charged, also where the operation uses less of it
	m_icount -= m_shift_cycles * int(c);

	u64 r;
	u32 carry;
	u32 v = 0;
	if constexpr (kind == 0 && !left)
	{
		u64 const sign = (s >> (n - 1)) & 1;
		if (c < u32(n))
		{
			u64 const fill = sign ? ((n == 8) ? m68ki_shift_8_table[c] : (n == 16) ? m68ki_shift_16_table[c] : m68ki_shift_32_table[c]) : 0;
			r = (s >> c) | fill;
			carry = (s >> (c - 1)) & 1;
		}
		else
		{
			r = sign ? mask : 0;
			carry = u32(sign);
		}
	}
	else if constexpr (kind <= 1)
	{
		if constexpr (left)
		{
			r = (s << c) & mask;
			carry = ((s << c) >> n) & 1;
			if constexpr (kind == 0)
			{
				// V when the top c+1 bits were not all equal: the sign changed on the way
				if (c < u32(n))
				{
					u64 const top = (n == 8) ? m68ki_shift_8_table[c + 1] : (n == 16) ? m68ki_shift_16_table[c + 1] : m68ki_shift_32_table[c + 1];
					u64 const bits = s & top;
					v = ((bits != 0) && (bits != top)) ? 0x80 : 0;
				}
				else
				{
					v = (s != 0) ? 0x80 : 0;
				}
			}
		}
		else
		{
			r = s >> c;
			carry = (s >> (c - 1)) & 1;
		}
	}
	else if constexpr (kind == 3)
	{
		u32 const rot = c & (n - 1);
		r = rot ? (left ? ((s << rot) | (s >> (n - rot))) : ((s >> rot) | (s << (n - rot)))) & mask : s;
		carry = left ? u32(r & 1) : u32(r >> (n - 1));
	}
	else
	{
		// n + 1 bits: X above the operand's top bit
		u64 const q = s | (u64((m_x_flag >> 8) & 1) << n);
		u32 const rot = c % (n + 1);
		u64 const rotated = rot ? (left ? ((q << rot) | (q >> (n + 1 - rot))) : ((q >> rot) | (q << (n + 1 - rot)))) : q;
		r = rotated & mask;
		carry = (rotated >> n) & 1;
	}
	dy = (dy & ~u32(mask)) | u32(r);
	m_c_flag = carry << 8;
	if constexpr (kind != 3)
		m_x_flag = m_c_flag;
	m_n_flag = m68k_flags::n_of<size>(u32(r));
	m_not_z_flag = u32(r);
	m_v_flag = v;
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_shift<match, mask, columns>(); }

#endif // VEXO_DEVICES_CPU_M68000_M68KOPS_SHIFT_H
