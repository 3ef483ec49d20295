// A colour as four signed 32-bit channels (a, r, g, b) for blending
// arithmetic that may leave 0-255 before it is clamped and packed again.
// Channel arithmetic wraps around at 32 bits; comparisons give all ones
// where they hold and 0 where they do not.
#ifndef VEXO_EMU_VIDEO_RGBUTIL_H
#define VEXO_EMU_VIDEO_RGBUTIL_H

#include "bitmap.h"
#include "coretypes.h"

#include <algorithm>

// the packed colour with its alpha byte, as rgbaint_t reads and writes it
using rgba_t = rgb_t;

// Every operation works on the four channels alike and in place, alpha included. To leave a
// channel alone, use an _rgba form with a neutral value for it, such as 0 for add or 1 for mul.
class rgbaint_t
{
public:
	constexpr rgbaint_t() = default;
	constexpr rgbaint_t(s32 a, s32 r, s32 g, s32 b) : m_a(a), m_r(r), m_g(g), m_b(b) { }
	// Explicit, so that a packed colour and a plain number are not confused: the operators taking
	// s32 apply the number to each channel instead of unpacking it.
	constexpr explicit rgbaint_t(u32 rgba) { set(rgba); }
	constexpr explicit rgbaint_t(const rgb_t &rgb) { set(rgb); }

	constexpr void set(s32 a, s32 r, s32 g, s32 b) { m_a = a; m_r = r; m_g = g; m_b = b; }
	constexpr void set(const rgbaint_t &other) { *this = other; }
	// the four bytes of 0xAARRGGBB
	constexpr void set(u32 rgba) { set(s32((rgba >> 24) & 0xff), s32((rgba >> 16) & 0xff), s32((rgba >> 8) & 0xff), s32(rgba & 0xff)); }
	constexpr void set(const rgb_t &rgb) { set(u32(rgb)); }

	constexpr void set_a(s32 value) { m_a = value; }
	constexpr void set_r(s32 value) { m_r = value; }
	constexpr void set_g(s32 value) { m_g = value; }
	constexpr void set_b(s32 value) { m_b = value; }
	// Only alpha is taken from the operand; r, g and b stay.
	constexpr void merge_alpha(const rgbaint_t &alpha) { m_a = alpha.m_a; }

	constexpr s32 get_a32() const { return m_a; }
	constexpr s32 get_r32() const { return m_r; }
	constexpr s32 get_g32() const { return m_g; }
	constexpr s32 get_b32() const { return m_b; }
	// The 8-bit getters cut to the low byte and do not clamp: a channel of 256 reads as 0 and -1
	// as 255. Use clamp_to_uint8 first where the value may have left 0-255.
	constexpr u8 get_a() const { return u8(m_a); }
	constexpr u8 get_r() const { return u8(m_r); }
	constexpr u8 get_g() const { return u8(m_g); }
	constexpr u8 get_b() const { return u8(m_b); }

	// the low byte of each channel, packed 0xAARRGGBB
	constexpr u32 to_rgba() const { return pack(m_a, m_r, m_g, m_b); }
	// Saturates on the way out and leaves the channels as they are: 300 packs as 255 and -5 as 0,
	// where to_rgba would pack 300 as 44.
	constexpr u32 to_rgba_clamp() const { return pack(clamp8(m_a), clamp8(m_r), clamp8(m_g), clamp8(m_b)); }
	constexpr void clamp_to_uint8() { set(clamp8(m_a), clamp8(m_r), clamp8(m_g), clamp8(m_b)); }

	constexpr void add(const rgbaint_t &other) { apply(other, [] (u32 x, u32 y) { return x + y; }); }
	// The immediate forms spread one value over all four channels, so alpha changes as well.
	constexpr void add_imm(s32 value) { add(splat(value)); }
	constexpr void add_imm_rgba(s32 a, s32 r, s32 g, s32 b) { add(rgbaint_t(a, r, g, b)); }
	// This minus operand, the reverse of subr.
	constexpr void sub(const rgbaint_t &other) { apply(other, [] (u32 x, u32 y) { return x - y; }); }
	constexpr void sub_imm(s32 value) { sub(splat(value)); }
	constexpr void sub_imm_rgba(s32 a, s32 r, s32 g, s32 b) { sub(rgbaint_t(a, r, g, b)); }
	// operand minus this
	constexpr void subr(const rgbaint_t &other) { apply(other, [] (u32 x, u32 y) { return y - x; }); }
	constexpr void subr_imm(s32 value) { subr(splat(value)); }
	constexpr void subr_imm_rgba(s32 a, s32 r, s32 g, s32 b) { subr(rgbaint_t(a, r, g, b)); }
	// the low 32 bits of each product
	constexpr void mul(const rgbaint_t &other) { apply(other, [] (u32 x, u32 y) { return x * y; }); }
	// For fractions, multiply and then shift back: 200 times 128 is 25600, and sra_imm(8) makes it
	// 100. Nothing is clamped in between.
	constexpr void mul_imm(s32 value) { mul(splat(value)); }
	constexpr void mul_imm_rgba(s32 a, s32 r, s32 g, s32 b) { mul(rgbaint_t(a, r, g, b)); }

	constexpr rgbaint_t &operator+=(const rgbaint_t &other) { add(other); return *this; }
	constexpr rgbaint_t &operator+=(s32 value) { add_imm(value); return *this; }
	constexpr rgbaint_t &operator-=(const rgbaint_t &other) { sub(other); return *this; }
	constexpr rgbaint_t &operator-=(s32 value) { sub_imm(value); return *this; }
	constexpr rgbaint_t &operator*=(const rgbaint_t &other) { mul(other); return *this; }
	constexpr rgbaint_t &operator*=(s32 value) { mul_imm(value); return *this; }

	// one channel in all four, as the operand of a scaling
	constexpr rgbaint_t select_alpha32() const { return splat(m_a); }
	constexpr rgbaint_t select_red32() const { return splat(m_r); }
	constexpr rgbaint_t select_green32() const { return splat(m_g); }
	constexpr rgbaint_t select_blue32() const { return splat(m_b); }

	// this AND NOT operand
	constexpr void andnot_reg(const rgbaint_t &other) { apply(other, [] (u32 x, u32 y) { return x & ~y; }); }
	// Clears the given bits: andnot_imm(0xff) turns a channel of 0x1234 into 0x1200.
	constexpr void andnot_imm(s32 value) { andnot_reg(splat(value)); }
	constexpr void andnot_imm_rgba(s32 a, s32 r, s32 g, s32 b) { andnot_reg(rgbaint_t(a, r, g, b)); }
	constexpr void or_reg(const rgbaint_t &other) { apply(other, [] (u32 x, u32 y) { return x | y; }); }
	constexpr void or_imm(s32 value) { or_reg(splat(value)); }
	constexpr void or_imm_rgba(s32 a, s32 r, s32 g, s32 b) { or_reg(rgbaint_t(a, r, g, b)); }
	constexpr void and_reg(const rgbaint_t &other) { apply(other, [] (u32 x, u32 y) { return x & y; }); }
	// Masking also removes the sign: and_imm(0xff) turns -1 into 255.
	constexpr void and_imm(s32 value) { and_reg(splat(value)); }
	constexpr void and_imm_rgba(s32 a, s32 r, s32 g, s32 b) { and_reg(rgbaint_t(a, r, g, b)); }
	constexpr void xor_reg(const rgbaint_t &other) { apply(other, [] (u32 x, u32 y) { return x ^ y; }); }
	constexpr void xor_imm(s32 value) { xor_reg(splat(value)); }
	constexpr void xor_imm_rgba(s32 a, s32 r, s32 g, s32 b) { xor_reg(rgbaint_t(a, r, g, b)); }

	// Counts per channel from the operand; a count of 32 or more shifts
	// every bit out (only the sign stays for the arithmetic shift).
	constexpr void shl(const rgbaint_t &counts) { apply(counts, [] (u32 x, u32 n) { return (n < 32) ? (x << n) : 0; }); }
	constexpr void shl_imm(u8 count) { shl(splat(count)); }
	constexpr void shr(const rgbaint_t &counts) { apply(counts, [] (u32 x, u32 n) { return (n < 32) ? (x >> n) : 0; }); }
	// A logical shift brings in zeros, so it suits only channels that are not negative: -256
	// shifted by 4 gives 268435440 here, but -16 with sra_imm.
	constexpr void shr_imm(u8 count) { shr(splat(count)); }
	constexpr void sra(const rgbaint_t &counts) { apply(counts, [] (u32 x, u32 n) { return u32(s32(x) >> std::min<u32>(n, 31)); }); }
	constexpr void sra_imm(u8 count) { sra(splat(count)); }
	// Arithmetic like sra, so negative channels stay negative. A negative count becomes a large
	// unsigned one and acts as 31.
	constexpr rgbaint_t &operator>>=(s32 count) { sra(splat(count)); return *this; }

	// The results are masks for and_reg and andnot_reg, with which a channel can be picked without
	// a branch. They replace the channels, so compare a copy when the colour is still needed.
	constexpr void cmpeq(const rgbaint_t &other) { apply(other, [] (u32 x, u32 y) { return mask(s32(x) == s32(y)); }); }
	constexpr void cmpeq_imm(s32 value) { cmpeq(splat(value)); }
	constexpr void cmpeq_imm_rgba(s32 a, s32 r, s32 g, s32 b) { cmpeq(rgbaint_t(a, r, g, b)); }
	// Compared as signed values: apply hands over u32, in which -1 would count as greater than 1.
	// For example, cmpgt_imm(255) on channels 0, 300, 10, 0 gives 0, all ones, 0, 0.
	constexpr void cmpgt(const rgbaint_t &other) { apply(other, [] (u32 x, u32 y) { return mask(s32(x) > s32(y)); }); }
	constexpr void cmpgt_imm(s32 value) { cmpgt(splat(value)); }
	constexpr void cmpgt_imm_rgba(s32 a, s32 r, s32 g, s32 b) { cmpgt(rgbaint_t(a, r, g, b)); }
	constexpr void cmplt(const rgbaint_t &other) { apply(other, [] (u32 x, u32 y) { return mask(s32(x) < s32(y)); }); }
	constexpr void cmplt_imm(s32 value) { cmplt(splat(value)); }
	constexpr void cmplt_imm_rgba(s32 a, s32 r, s32 g, s32 b) { cmplt(rgbaint_t(a, r, g, b)); }

private:
	static constexpr rgbaint_t splat(s32 value) { return rgbaint_t(value, value, value, value); }
	static constexpr s32 clamp8(s32 value) { return std::clamp<s32>(value, 0, 255); }
	static constexpr u32 mask(bool holds) { return holds ? 0xffffffffU : 0U; }
	static constexpr u32 pack(s32 a, s32 r, s32 g, s32 b)
	{
		// Each channel is masked before it is shifted, or the sign bits of a negative one would
		// spill over its neighbours.
		return ((u32(a) & 0xff) << 24) | ((u32(r) & 0xff) << 16) | ((u32(g) & 0xff) << 8) | (u32(b) & 0xff);
	}

	// unsigned, so that wrap-around is defined
	template <typename Op>
	constexpr void apply(const rgbaint_t &other, Op op)
	{
		// Each channel is computed from its own pair alone, so the operand may be this same
		// object: x.add(x) doubles it.
		m_a = s32(op(u32(m_a), u32(other.m_a)));
		m_r = s32(op(u32(m_r), u32(other.m_r)));
		m_g = s32(op(u32(m_g), u32(other.m_g)));
		m_b = s32(op(u32(m_b), u32(other.m_b)));
	}

	s32 m_a = 0;
	s32 m_r = 0;
	s32 m_g = 0;
	s32 m_b = 0;
};

#endif // VEXO_EMU_VIDEO_RGBUTIL_H
