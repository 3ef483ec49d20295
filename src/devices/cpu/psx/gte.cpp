// The geometry transformation engine: registers, limiters, division and
// commands. Plain integer arithmetic throughout, bit-exact and untimed.
#include "gte.h"

#include <array>
#include <bit>

namespace {

// data registers
enum : int
{
	// Vertex n is the register pair VXY0 + 2n and VZ0 + 2n: x and y are the low and high halves of
	// the first, z the low half of the second.
	VXY0 = 0, VZ0 = 1, RGB = 6, OTZ = 7,
	IR0 = 8, IR1 = 9, IR2 = 10, IR3 = 11,
	SXY0 = 12, SXY1 = 13, SXY2 = 14, SXYP = 15,
	SZ0 = 16, SZ1 = 17, SZ2 = 18, SZ3 = 19,
	RGB0 = 20, RGB1 = 21, RGB2 = 22,
	MAC0 = 24, MAC1 = 25, MAC2 = 26, MAC3 = 27,
	IRGB = 28, ORGB = 29, LZCS = 30, LZCR = 31
};

// control registers; the three matrices start at their first element
enum : int
{
	// A matrix packs nine 16-bit elements row by row into five words, low half first, so the ninth
	// sits alone in the low half of the fifth word. TRX, RBK and RFC each start three consecutive
	// 32-bit values.
	ROTATION = 0, TRX = 5, LIGHT = 8, RBK = 13, LIGHT_COLOUR = 16, RFC = 21,
	OFX = 24, OFY = 25, H = 26, DQA = 27, DQB = 28, ZSF3 = 29, ZSF4 = 30
};

// the command word's fields
constexpr int command_code(int command) { return command & 0x3f; }
constexpr int command_lm(int command) { return (command >> 10) & 1; }
constexpr int command_cv(int command) { return (command >> 13) & 3; }
constexpr int command_v(int command) { return (command >> 15) & 3; }
constexpr int command_mx(int command) { return (command >> 17) & 3; }
constexpr int command_sf(int command) { return (command >> 19) & 1; }

// the two signed halves of a packed word
constexpr s32 lo(u32 word) { return s16(word); }
constexpr s32 hi(u32 word) { return s16(word >> 16); }

// a command's 16-bit result goes into its half only
inline void set_lo(u32 &word, s32 value) { word = (word & 0xffff0000) | (u32(value) & 0xffff); }
inline void set_hi(u32 &word, s32 value) { word = (word & 0x0000ffff) | (u32(value) << 16); }

constexpr u32 sign_extend16(u32 value) { return u32(s32(s16(value))); }

// Gives a 32-bit operand the 12 fraction bits that a product of matrix element and coordinate
// carries. A full-range s32 becomes at most 43 bits plus sign, so it fits int44 without raising a
// mark on its own.
constexpr s64 fraction12(s64 value) { return value * 4096; }

// colour byte i (0 red, 1 green, 2 blue) of an rgb-style register
constexpr s64 colour(u32 word, int i) { return (word >> (8 * i)) & 0xff; }

constexpr std::array<u8, 257> make_reciprocals()
{
	std::array<u8, 257> table{};
	for (int i = 0; i < 257; i++)
	{
		// Rounds 0x40000 / (i + 0x100) to half and drops the 0x101 that gte_divide adds back.
		// Entry 0 gives 0x400, 0x200, then 0xff; entry 256 gives 0x100 - 0x101 = -1, which the
		// next line holds at 0.
		const int entry = (0x40000 / (i + 0x100) + 1) / 2 - 0x101;
		table[i] = u8(entry > 0 ? entry : 0);
	}
	return table;
}

} // anonymous namespace

// the shared steps of the commands, folded into the one dispatch
#define VEXO_GTE_STEP [[gnu::always_inline]] inline

// The header's extern declaration comes first and gives this constant external linkage; constexpr
// alone would keep it local to the unit.
constexpr std::array<u8, 257> gte_reciprocals = make_reciprocals();
static_assert(gte_reciprocals[0] == 0xff && gte_reciprocals[1] == 0xfd && gte_reciprocals[256] == 0);

u32 gte_divide(u16 numerator, u16 denominator)
{
	// This also catches a zero denominator, since every numerator is at least 0. Past this point
	// the denominator is non-zero and the quotient stays near or below 2.0 in 16 fraction bits.
	if (u32(numerator) >= u32(denominator) * 2)
		return 0xffffffff;

	// Scaling both operands alike keeps the quotient and brings d into 0x8000..0xffff, so the
	// table index runs from 0 to 256.
	const int shift_count = std::countl_zero(denominator);
	const u64 n = u64(numerator) << shift_count;
	const u32 d = u32(denominator) << shift_count;
	const u32 u = gte_reciprocals[(d - 0x7fc0) >> 7] + 0x101;
	// The refinement: masking the negative difference to 17 bits adds the 0x20000 of the "2 - d *
	// u" term. For 1 / 1, d is 0x8000 and u 0x200, so d2 is 0x10000, d3 is 0x20000 and the result
	// 0x10000, which is 1.0. The last product can pass 32 bits, hence the 64-bit n.
	const u32 d2 = u32(s32(0x80 - d * u) >> 8) & 0x1ffff;
	const u32 d3 = (0x80 + d2 * u) >> 8;
	return u32((n * d3 + 0x8000) >> 16);
}


//**************************************************************************
//  REGISTER ACCESS
//**************************************************************************

u32 gte::getcp2dr(u32 pc, int reg)
{
	(void)pc;
	reg &= 31;
	switch (reg)
	{
	case 1: case 3: case 5: case IR0: case IR1: case IR2: case IR3:
		// Commands replace just the low half of these registers through set_lo, so the upper half
		// may be stale until a read extends the sign and stores it back.
		m_cp2dr[reg] = sign_extend16(m_cp2dr[reg]);
		break;

	case OTZ: case SZ0: case SZ1: case SZ2: case SZ3:
		m_cp2dr[reg] &= 0xffff;
		break;

	case SXYP:
		// A read shows the newest screen point; only a write moves the queue.
		m_cp2dr[reg] = m_cp2dr[SXY2];
		break;

	case IRGB: case ORGB:
	{
		u32 packed = 0;
		for (int i = 0; i < 3; i++)
		{
			// Both registers are rebuilt from IR1 to IR3 on each read, 5 bits apiece with red
			// lowest. An IR of 0x0f80 gives 31, larger ones are held at 31 and negative ones at 0.
			const s32 level = lo(m_cp2dr[IR1 + i]) >> 7;
			packed |= u32(level < 0 ? 0 : level > 31 ? 31 : level) << (5 * i);
		}
		m_cp2dr[reg] = packed;
		break;
	}

	default:
		break;
	}
	return m_cp2dr[reg];
}

void gte::setcp2dr(u32 pc, int reg, u32 value)
{
	(void)pc;
	reg &= 31;
	switch (reg)
	{
	case SXYP:
		// Writing here pushes a point, and the copies run oldest first so that none is lost.
		// Writes to SXY0, SXY1 or SXY2 take the default case and replace one entry in place.
		m_cp2dr[SXY0] = m_cp2dr[SXY1];
		m_cp2dr[SXY1] = m_cp2dr[SXY2];
		m_cp2dr[SXY2] = value;
		m_cp2dr[SXYP] = value;
		break;

	case IRGB:
		for (int i = 0; i < 3; i++)
			set_lo(m_cp2dr[IR1 + i], s32(((value >> (5 * i)) & 0x1f) << 7));
		m_cp2dr[IRGB] = value;
		break;

	case LZCS:
		m_cp2dr[LZCS] = value;
		// Counts the leading bits equal to the sign bit: 0x0000ffff gives 16, while both 0 and
		// 0xffffffff give 32.
		m_cp2dr[LZCR] = u32((value & 0x80000000) ? std::countl_one(value) : std::countl_zero(value));
		break;

	case LZCR:
		// The count follows from LZCS alone, so a direct write is dropped.
		break;

	default:
		m_cp2dr[reg] = value;
		break;
	}
}

u32 gte::getcp2cr(u32 pc, int reg)
{
	(void)pc;
	return m_cp2cr[reg & 31];
}

void gte::setcp2cr(u32 pc, int reg, u32 value)
{
	(void)pc;
	reg &= 31;
	switch (reg)
	{
	case 4: case 12: case 20: case H: case DQA: case ZSF3: case ZSF4:
		// Signed storage applies to H too, although perspective divides by way of u16: 0x8000
		// reads back as 0xffff8000 but projects as 32768. Registers 4, 12 and 20 are the lone
		// ninth elements of the matrices.
		m_cp2cr[reg] = sign_extend16(value);
		break;

	case FLAG:
		// Bits 12 to 30 can be written; bit 31 is derived as the summary of bits 30-23 and 18-13.
		// Bits 22-19 and 12 stay out of it, just as the limiters that set them leave bit 31 alone.
		m_cp2cr[FLAG] = (value & 0x7ffff000) | ((value & 0x7f87e000) ? 0x80000000 : 0);
		break;

	default:
		m_cp2cr[reg] = value;
		break;
	}
}


//**************************************************************************
//  SHARED STEPS
//**************************************************************************

VEXO_GTE_STEP void gte::ir_from_mac(int lm)
{
	// Saturates the 32-bit MAC values, not the wider sums behind them, so the MAC registers must
	// be stored first. With lm set, negative values become 0 and are flagged.
	set_lo(m_cp2dr[IR1], Lm_B1(s32(m_cp2dr[MAC1]), lm));
	set_lo(m_cp2dr[IR2], Lm_B2(s32(m_cp2dr[MAC2]), lm));
	set_lo(m_cp2dr[IR3], Lm_B3(s32(m_cp2dr[MAC3]), lm));
}

// the light matrix times vertex n
VEXO_GTE_STEP void gte::light(int n, int lm)
{
	const s64 x = lo(m_cp2dr[VXY0 + 2 * n]);
	const s64 y = hi(m_cp2dr[VXY0 + 2 * n]);
	const s64 z = lo(m_cp2dr[VZ0 + 2 * n]);
	const u32 *const l = &m_cp2cr[LIGHT];
	// int44 wraps and checks after each addition, so the order of the terms can decide which
	// overflow bits are set. A1 to A3 then apply the sf shift, and MAC keeps the low 32 bits.
	m_cp2dr[MAC1] = u32(A1(int44(lo(l[0]) * x) + hi(l[0]) * y + lo(l[1]) * z));
	m_cp2dr[MAC2] = u32(A2(int44(hi(l[1]) * x) + lo(l[2]) * y + hi(l[2]) * z));
	m_cp2dr[MAC3] = u32(A3(int44(lo(l[3]) * x) + hi(l[3]) * y + lo(l[4]) * z));
	ir_from_mac(lm);
}

// the background colour plus the light colour matrix times IR
VEXO_GTE_STEP void gte::light_colour(int lm)
{
	// The input vector is whatever IR holds, which is the result of light() when that ran just
	// before, and the program's own values otherwise.
	const s64 ir1 = lo(m_cp2dr[IR1]);
	const s64 ir2 = lo(m_cp2dr[IR2]);
	const s64 ir3 = lo(m_cp2dr[IR3]);
	const u32 *const c = &m_cp2cr[LIGHT_COLOUR];
	const u32 *const bk = &m_cp2cr[RBK];
	m_cp2dr[MAC1] = u32(A1(int44(fraction12(s32(bk[0]))) + lo(c[0]) * ir1 + hi(c[0]) * ir2 + lo(c[1]) * ir3));
	m_cp2dr[MAC2] = u32(A2(int44(fraction12(s32(bk[1]))) + hi(c[1]) * ir1 + lo(c[2]) * ir2 + hi(c[2]) * ir3));
	m_cp2dr[MAC3] = u32(A3(int44(fraction12(s32(bk[2]))) + lo(c[3]) * ir1 + hi(c[3]) * ir2 + lo(c[4]) * ir3));
	ir_from_mac(lm);
}

VEXO_GTE_STEP void gte::colour_push()
{
	m_cp2dr[RGB0] = m_cp2dr[RGB1];
	m_cp2dr[RGB1] = m_cp2dr[RGB2];
	// The top byte comes from RGB unchanged. MAC carries 4 fraction bits below the colour byte:
	// 0x800 becomes 0x80, and 0x1000 is limited to 0xff with a flag.
	m_cp2dr[RGB2] = (m_cp2dr[RGB] & 0xff000000)
			| u32(Lm_C1(s32(m_cp2dr[MAC1]) >> 4))
			| (u32(Lm_C2(s32(m_cp2dr[MAC2]) >> 4)) << 8)
			| (u32(Lm_C3(s32(m_cp2dr[MAC3]) >> 4)) << 16);
}

// interpolates p towards the far colour by IR0
VEXO_GTE_STEP void gte::depth_cue(const s64 (&p)[3], int lm)
{
	const s64 ir0 = lo(m_cp2dr[IR0]);
	const u32 *const fc = &m_cp2cr[RFC];
	// p carries 12 extra fraction bits. The distance to the far colour is limited as signed
	// whatever lm is, then weighted by IR0. With sf 1, p = 0x800000, far colour 0x1000 and IR0 =
	// 0x800, the distance is 0x800, MAC1 is 0xc00 and the pushed byte 0xc0, halfway from 0x80 to
	// 0x100.
	const s32 u1 = Lm_B1(s32(A1(int44(fraction12(s32(fc[0])) - p[0]))), 0);
	m_cp2dr[MAC1] = u32(A1(int44(p[0] + ir0 * u1)));
	const s32 u2 = Lm_B2(s32(A2(int44(fraction12(s32(fc[1])) - p[1]))), 0);
	m_cp2dr[MAC2] = u32(A2(int44(p[1] + ir0 * u2)));
	const s32 u3 = Lm_B3(s32(A3(int44(fraction12(s32(fc[2])) - p[2]))), 0);
	m_cp2dr[MAC3] = u32(A3(int44(p[2] + ir0 * u3)));
	ir_from_mac(lm);
	colour_push();
}

VEXO_GTE_STEP void gte::colour_multiply(int lm)
{
	const u32 rgb = m_cp2dr[RGB];
	// An IR of 0x1000 stands for 1.0 when sf is 1: a colour byte of 0x80 gives 0x800 * 0x1000 >>
	// 12 = 0x800, which colour_push turns back into 0x80.
	m_cp2dr[MAC1] = u32(A1(int44((colour(rgb, 0) << 4) * lo(m_cp2dr[IR1]))));
	m_cp2dr[MAC2] = u32(A2(int44((colour(rgb, 1) << 4) * lo(m_cp2dr[IR2]))));
	m_cp2dr[MAC3] = u32(A3(int44((colour(rgb, 2) << 4) * lo(m_cp2dr[IR3]))));
	ir_from_mac(lm);
	colour_push();
}

// depth cue of the colour in rgb times IR
VEXO_GTE_STEP void gte::depth_cue_colour(int lm)
{
	const u32 rgb = m_cp2dr[RGB];
	// The products go on unshifted, because depth_cue needs their 12 fraction bits. They are taken
	// before it overwrites IR.
	const s64 p[3] = {
			(colour(rgb, 0) << 4) * lo(m_cp2dr[IR1]),
			(colour(rgb, 1) << 4) * lo(m_cp2dr[IR2]),
			(colour(rgb, 2) << 4) * lo(m_cp2dr[IR3]) };
	depth_cue(p, lm);
}

// The lit colour commands: the light of each vertex (none for cdp and cc),
// the light colour, then a depth cue (ncds, cdp, ncdt), a colour multiply
// (nccs, cc, ncct) or a plain colour push (ncs, nct).
template <int Code>
VEXO_GTE_STEP void gte::normal_colour(int lm)
{
	constexpr int vertices = (Code == 0x16 || Code == 0x20 || Code == 0x3f) ? 3 : 1;
	for (int n = 0; n < vertices; n++)
	{
		if constexpr (Code != 0x14 && Code != 0x1c)
			light(n, lm);
		// Must follow light(), whose result it reads from IR. Each pass ends in one colour push,
		// so after three passes RGB0 to RGB2 hold vertices 0 to 2 in order.
		light_colour(lm);
		if constexpr (Code == 0x13 || Code == 0x14 || Code == 0x16)
			depth_cue_colour(lm);
		else if constexpr (Code == 0x1b || Code == 0x1c || Code == 0x3f)
			colour_multiply(lm);
		else
			colour_push();
	}
}

// rtps and one vertex of rtpt; the last vertex also sets the depth cue
VEXO_GTE_STEP void gte::perspective(int n, int lm, bool last)
{
	const s64 x = lo(m_cp2dr[VXY0 + 2 * n]);
	const s64 y = hi(m_cp2dr[VXY0 + 2 * n]);
	const s64 z = lo(m_cp2dr[VZ0 + 2 * n]);
	const u32 *const r = &m_cp2cr[ROTATION];
	const u32 *const tr = &m_cp2cr[TRX];
	m_cp2dr[MAC1] = u32(A1(int44(fraction12(s32(tr[0]))) + lo(r[0]) * x + hi(r[0]) * y + lo(r[1]) * z));
	m_cp2dr[MAC2] = u32(A2(int44(fraction12(s32(tr[1]))) + hi(r[1]) * x + lo(r[2]) * y + hi(r[2]) * z));
	m_cp2dr[MAC3] = u32(A3(int44(fraction12(s32(tr[2]))) + lo(r[3]) * x + hi(r[3]) * y + lo(r[4]) * z));

	const s32 ir1 = Lm_B1(s32(m_cp2dr[MAC1]), lm);
	const s32 ir2 = Lm_B2(s32(m_cp2dr[MAC2]), lm);
	set_lo(m_cp2dr[IR1], ir1);
	set_lo(m_cp2dr[IR2], ir2);
	// Uses the unshifted sum that A3 has just left in m_mac3, since the report looks at the 12-bit
	// shift even when sf is 0.
	set_lo(m_cp2dr[IR3], Lm_B3_sf(m_mac3, m_sf, lm));

	set_lo(m_cp2dr[SZ0], s32(m_cp2dr[SZ1]));
	set_lo(m_cp2dr[SZ1], s32(m_cp2dr[SZ2]));
	set_lo(m_cp2dr[SZ2], s32(m_cp2dr[SZ3]));
	// Depth is the sum shifted by 12 whatever sf is, limited to 0..0xffff. The older depths have
	// to move down before it is stored.
	const s32 sz3 = Lm_D(m_mac3, 1);
	set_lo(m_cp2dr[SZ3], sz3);

	// The quotient has 16 fraction bits: H = 0x200 over a depth of 0x400 gives 0x8000, so an ir1
	// of 100 lands 50 pixels from the offset. A depth of 0 divides as an overflow and yields
	// 0x1ffff with a flag.
	const s64 q = Lm_E(gte_divide(u16(m_cp2cr[H]), u16(sz3)));

	m_cp2dr[SXY0] = m_cp2dr[SXY1];
	m_cp2dr[SXY1] = m_cp2dr[SXY2];
	set_lo(m_cp2dr[SXY2], Lm_G1(F(s32(m_cp2cr[OFX]) + ir1 * q) >> 16));
	set_hi(m_cp2dr[SXY2], Lm_G2(F(s32(m_cp2cr[OFY]) + ir2 * q) >> 16));

	if (last)
	{
		// F leaves the full sum in m_mac0 for Lm_H, replacing the one from the y coordinate. For
		// the earlier vertices of rtpt, MAC0 and IR0 keep their old values.
		m_cp2dr[MAC0] = u32(F(s32(m_cp2cr[DQB]) + lo(m_cp2cr[DQA]) * q));
		set_lo(m_cp2dr[IR0], Lm_H(m_mac0, 1));
	}
}

void gte::mvmva(int command, int lm)
{
	s64 m[9];
	const int mx = command_mx(command);
	if (mx == 3)
	{
		const s64 r = colour(m_cp2dr[RGB], 0) << 4;
		const s64 r13 = lo(m_cp2cr[ROTATION + 1]);
		const s64 r22 = lo(m_cp2cr[ROTATION + 2]);
		// Selection 3 names no stored matrix; the rows are put together from the red byte times
		// 16, IR0 and two rotation elements.
		const s64 odd[9] = { -r, r, lo(m_cp2dr[IR0]), r13, r13, r13, r22, r22, r22 };
		for (int k = 0; k < 9; k++)
			m[k] = odd[k];
	}
	else
	{
		const u32 *const base = &m_cp2cr[mx == 0 ? ROTATION : mx == 1 ? LIGHT : LIGHT_COLOUR];
		for (int k = 0; k < 9; k++)
			m[k] = (k & 1) ? hi(base[k >> 1]) : lo(base[k >> 1]);
	}

	const int v = command_v(command);
	s64 x, y, z;
	if (v == 3)
	{
		// The vector is copied out before ir_from_mac replaces IR at the end.
		x = lo(m_cp2dr[IR1]);
		y = lo(m_cp2dr[IR2]);
		z = lo(m_cp2dr[IR3]);
	}
	else
	{
		x = lo(m_cp2dr[VXY0 + 2 * v]);
		y = hi(m_cp2dr[VXY0 + 2 * v]);
		z = lo(m_cp2dr[VZ0 + 2 * v]);
	}

	const int cv = command_cv(command);
	if (cv == 2)
	{
		// the far colour and the first column only report
		const u32 *const fc = &m_cp2cr[RFC];
		m_cp2dr[MAC1] = u32(A1(int44(m[1] * y) + m[2] * z));
		// The limited value is dropped; the call is there for the flag bits that A1 and Lm_B1
		// raise. MAC1 keeps the sum of the second and third columns stored above.
		Lm_B1(s32(A1(int44(fraction12(s32(fc[0])) + m[0] * x))), 0);
		m_cp2dr[MAC2] = u32(A2(int44(m[4] * y) + m[5] * z));
		Lm_B2(s32(A2(int44(fraction12(s32(fc[1])) + m[3] * x))), 0);
		m_cp2dr[MAC3] = u32(A3(int44(m[7] * y) + m[8] * z));
		Lm_B3(s32(A3(int44(fraction12(s32(fc[2])) + m[6] * x))), 0);
	}
	else
	{
		// Selection 3 adds no translation.
		s64 t[3] = { 0, 0, 0 };
		if (cv != 3)
		{
			const u32 *const tr = &m_cp2cr[cv == 0 ? TRX : RBK];
			for (int i = 0; i < 3; i++)
				t[i] = fraction12(s32(tr[i]));
		}
		m_cp2dr[MAC1] = u32(A1(int44(t[0]) + m[0] * x + m[1] * y + m[2] * z));
		m_cp2dr[MAC2] = u32(A2(int44(t[1]) + m[3] * x + m[4] * y + m[5] * z));
		m_cp2dr[MAC3] = u32(A3(int44(t[2]) + m[6] * x + m[7] * y + m[8] * z));
	}
	ir_from_mac(lm);
}


//**************************************************************************
//  COMMANDS
//**************************************************************************

bool gte::docop2(u32 pc, int command)
{
	(void)pc;
	// Every A1 to A3 shifts by m_sf, so it is set before any command runs. FLAG starts from 0 and
	// gathers the reports of this command alone, and both happen even for an undefined code.
	m_sf = command_sf(command);
	const int lm = command_lm(command);
	m_cp2cr[FLAG] = 0;

	switch (command_code(command))
	{
	case 0x00:
	case 0x01: // rtps
		perspective(0, lm, true);
		return true;

	case 0x06: // nclip
	{
		const s64 sx0 = lo(m_cp2dr[SXY0]), sy0 = hi(m_cp2dr[SXY0]);
		const s64 sx1 = lo(m_cp2dr[SXY1]), sy1 = hi(m_cp2dr[SXY1]);
		const s64 sx2 = lo(m_cp2dr[SXY2]), sy2 = hi(m_cp2dr[SXY2]);
		m_cp2dr[MAC0] = u32(F(sx0 * sy1 + sx1 * sy2 + sx2 * sy0 - sx0 * sy2 - sx1 * sy0 - sx2 * sy1));
		return true;
	}

	case 0x0c: // op
	{
		const s64 d1 = lo(m_cp2cr[ROTATION]);
		const s64 d2 = lo(m_cp2cr[ROTATION + 2]);
		const s64 d3 = lo(m_cp2cr[ROTATION + 4]);
		const s64 ir1 = lo(m_cp2dr[IR1]);
		const s64 ir2 = lo(m_cp2dr[IR2]);
		const s64 ir3 = lo(m_cp2dr[IR3]);
		// The cross product of the rotation matrix's diagonal with IR; the diagonal lies in the
		// low halves of words 0, 2 and 4.
		m_cp2dr[MAC1] = u32(A1(int44(d2 * ir3 - d3 * ir2)));
		m_cp2dr[MAC2] = u32(A2(int44(d3 * ir1 - d1 * ir3)));
		m_cp2dr[MAC3] = u32(A3(int44(d1 * ir2 - d2 * ir1)));
		ir_from_mac(lm);
		return true;
	}

	case 0x10: // dpcs
	{
		const u32 rgb = m_cp2dr[RGB];
		// The shift by 16 is the 4 fraction bits of a colour plus the 12 that depth_cue expects.
		const s64 p[3] = { colour(rgb, 0) << 16, colour(rgb, 1) << 16, colour(rgb, 2) << 16 };
		depth_cue(p, lm);
		return true;
	}

	case 0x11: // intpl
	{
		const s64 p[3] = { fraction12(lo(m_cp2dr[IR1])), fraction12(lo(m_cp2dr[IR2])), fraction12(lo(m_cp2dr[IR3])) };
		depth_cue(p, lm);
		return true;
	}

	case 0x12: // mvmva
		mvmva(command, lm);
		return true;

	case 0x13: normal_colour<0x13>(lm); return true; // ncds
	case 0x14: normal_colour<0x14>(lm); return true; // cdp
	case 0x16: normal_colour<0x16>(lm); return true; // ncdt
	case 0x1b: normal_colour<0x1b>(lm); return true; // nccs
	case 0x1c: normal_colour<0x1c>(lm); return true; // cc
	case 0x1e: normal_colour<0x1e>(lm); return true; // ncs
	case 0x20: normal_colour<0x20>(lm); return true; // nct
	case 0x3f: normal_colour<0x3f>(lm); return true; // ncct

	case 0x1a:
	case 0x29: // dpcl
		depth_cue_colour(lm);
		return true;

	case 0x28: // sqr
	{
		const s64 ir1 = lo(m_cp2dr[IR1]);
		const s64 ir2 = lo(m_cp2dr[IR2]);
		const s64 ir3 = lo(m_cp2dr[IR3]);
		m_cp2dr[MAC1] = u32(A1(int44(ir1 * ir1)));
		m_cp2dr[MAC2] = u32(A2(int44(ir2 * ir2)));
		m_cp2dr[MAC3] = u32(A3(int44(ir3 * ir3)));
		ir_from_mac(lm);
		return true;
	}

	case 0x2a: // dpct
		for (int pass = 0; pass < 3; pass++)
		{
			// Each pass takes the oldest colour and its push moves the next one into RGB0, so
			// three passes treat all three and leave them in their order.
			const u32 rgb0 = m_cp2dr[RGB0];
			const s64 p[3] = { colour(rgb0, 0) << 16, colour(rgb0, 1) << 16, colour(rgb0, 2) << 16 };
			depth_cue(p, lm);
		}
		return true;

	case 0x2d: // avsz3
	{
		const s64 sum = s64(m_cp2dr[SZ1] & 0xffff) + (m_cp2dr[SZ2] & 0xffff) + (m_cp2dr[SZ3] & 0xffff);
		// F must run first, as Lm_D reads m_mac0. In avsz4, four depths of 0x100 with ZSF4 = 0x400
		// give 0x100000, and the shift by 12 makes OTZ 0x100, the average.
		m_cp2dr[MAC0] = u32(F(lo(m_cp2cr[ZSF3]) * sum));
		set_lo(m_cp2dr[OTZ], Lm_D(m_mac0, 1));
		return true;
	}

	case 0x2e: // avsz4
	{
		const s64 sum = s64(m_cp2dr[SZ0] & 0xffff) + (m_cp2dr[SZ1] & 0xffff) + (m_cp2dr[SZ2] & 0xffff) + (m_cp2dr[SZ3] & 0xffff);
		m_cp2dr[MAC0] = u32(F(lo(m_cp2cr[ZSF4]) * sum));
		set_lo(m_cp2dr[OTZ], Lm_D(m_mac0, 1));
		return true;
	}

	case 0x30: // rtpt
		perspective(0, lm, false);
		perspective(1, lm, false);
		perspective(2, lm, true);
		return true;

	case 0x3d: // gpf
	{
		const s64 ir0 = lo(m_cp2dr[IR0]);
		m_cp2dr[MAC1] = u32(A1(int44(ir0 * lo(m_cp2dr[IR1]))));
		m_cp2dr[MAC2] = u32(A2(int44(ir0 * lo(m_cp2dr[IR2]))));
		m_cp2dr[MAC3] = u32(A3(int44(ir0 * lo(m_cp2dr[IR3]))));
		ir_from_mac(lm);
		colour_push();
		return true;
	}

	case 0x3e: // gpl
	{
		const s64 ir0 = lo(m_cp2dr[IR0]);
		// With sf 1 the old MAC is shifted up by 12 to line up with the product before A1 shifts
		// the sum down: MAC1 = 0x100, IR0 = 0x1000 and IR1 = 0x80 give 0x180. With sf 0 it is
		// added as it is.
		m_cp2dr[MAC1] = u32(A1(int44(shift_by_sf(s32(m_cp2dr[MAC1]), -m_sf) + ir0 * lo(m_cp2dr[IR1]))));
		m_cp2dr[MAC2] = u32(A2(int44(shift_by_sf(s32(m_cp2dr[MAC2]), -m_sf) + ir0 * lo(m_cp2dr[IR2]))));
		m_cp2dr[MAC3] = u32(A3(int44(shift_by_sf(s32(m_cp2dr[MAC3]), -m_sf) + ir0 * lo(m_cp2dr[IR3]))));
		ir_from_mac(lm);
		colour_push();
		return true;
	}

	default:
		return false;
	}
}
