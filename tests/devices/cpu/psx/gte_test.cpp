// The geometry engine: register packing, the accumulator, the limiters, the
// division and the commands, on exact register images.
#include "cpu/psx/gte.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// data registers
enum : int
{
	// The values are indexes into m_cp2dr as well as register numbers for the accessors; tests use
	// them both ways.
	VXY0 = 0, VZ0 = 1, VXY1 = 2, VZ1 = 3, VXY2 = 4, VZ2 = 5, RGB = 6, OTZ = 7,
	IR0 = 8, IR1 = 9, IR2 = 10, IR3 = 11, SXY0 = 12, SXY1 = 13, SXY2 = 14, SXYP = 15,
	SZ0 = 16, SZ1 = 17, SZ2 = 18, SZ3 = 19, RGB0 = 20, RGB1 = 21, RGB2 = 22, RES1 = 23,
	MAC0 = 24, MAC1 = 25, MAC2 = 26, MAC3 = 27, IRGB = 28, ORGB = 29, LZCS = 30, LZCR = 31
};

// control registers
enum : int
{
	// Numbers overlap with the data registers: FLAG and LZCR are both 31. Both enums convert to
	// int, so passing a control name to dr() compiles and reaches a data register.
	R11R12 = 0, R13R21 = 1, R22R23 = 2, R31R32 = 3, R33 = 4, TRX = 5, TRY = 6, TRZ = 7,
	L11L12 = 8, L13L21 = 9, L22L23 = 10, L31L32 = 11, L33 = 12, RBK = 13, GBK = 14, BBK = 15,
	LR1LR2 = 16, LR3LG1 = 17, LG2LG3 = 18, LB1LB2 = 19, LB3 = 20, RFC = 21, GFC = 22, BFC = 23,
	OFX = 24, OFY = 25, H = 26, DQA = 27, DQB = 28, ZSF3 = 29, ZSF4 = 30, FLAG = 31
};

// command words: code, sf (bit 19) and lm (bit 10)
constexpr int SF = 1 << 19;
constexpr int LM = 1 << 10;
// Builds an mvmva command from its matrix, vector and translation selectors, two bits each:
// mvmva_word(1, 1, 1) is 0x2a012. The arguments are not masked, so a value above 3 would spill
// into the next field.
constexpr int mvmva_word(int mx, int v, int cv) { return 0x12 | (mx << 17) | (v << 15) | (cv << 13); }

// A freshly zeroed engine: the CPU device's members start cleared.
struct GteFixture : ::testing::Test
{
	gte g{};

	void dr(int reg, u32 value) { g.setcp2dr(0, reg, value); }
	void cr(int reg, u32 value) { g.setcp2cr(0, reg, value); }
	// A read can rewrite the stored word, as AverageZScalesTheSum shows for OTZ. A test that cares
	// about the raw word has to look at g.m_cp2dr before calling this.
	u32 dr(int reg) { return g.getcp2dr(0, reg); }
	u32 flag() { return g.getcp2cr(0, FLAG); }

	// sets m_sf through an undefined code, which also clears the flags
	void set_sf(int sf) { ASSERT_FALSE(g.docop2(0, 0x02 | (sf ? SF : 0))); }
};


//**************************************************************************
//  REGISTERS
//**************************************************************************

struct register_write
{
	bool control;
	int reg;
	u32 value;
};

// The writes are applied in order, then one register is read. Keeping the read value apart from
// the stored word shows what the access leaves behind.
struct register_case
{
	const char *what;
	std::vector<register_write> writes;
	bool control;
	int reg;
	u32 read;      // what the read returns
	u32 stored;    // the word afterwards
};

// irgb packs IR1 to IR3 as value >> 7, limited to 0 to 0x1f: 0x0f80 gives 0x1f, -1 gives 0 and
// 0x7fff gives 0x1f, which makes 0x7c1f. Three writes of 1, 2 and 3 to sxyp shift through the fifo
// and leave them in sxy0, sxy1 and sxy2.
TEST_F(GteFixture, RegistersPackAndExtendAsWrittenAndRead)
{
	// lzcr counts the leading bits equal to the top bit, so 0 and all ones both give 32 and
	// 0x12345 gives 15. The flag register drops its low 12 bits and works out bit 31 itself: bit
	// 13 raises it, bits 12 and 22 do not, and a written bit 31 is ignored.
	const register_case cases[] = {
		{ "lzcs 0", { { false, LZCS, 0 } }, false, LZCR, 32, 32 },
		{ "lzcs all ones", { { false, LZCS, 0xffffffff } }, false, LZCR, 32, 32 },
		{ "lzcs top bit", { { false, LZCS, 0x80000000 } }, false, LZCR, 1, 1 },
		{ "lzcs below top bit", { { false, LZCS, 0x7fffffff } }, false, LZCR, 1, 1 },
		{ "lzcs 0x12345", { { false, LZCS, 0x00012345 } }, false, LZCR, 15, 15 },
		{ "lzcs keeps its word", { { false, LZCS, 0xfff00000 } }, false, LZCS, 0xfff00000, 0xfff00000 },
		{ "lzcr ignores writes", { { false, LZCS, 0x00012345 }, { false, LZCR, 5 } }, false, LZCR, 15, 15 },
		{ "flag all ones", { { true, FLAG, 0xffffffff } }, true, FLAG, 0xfffff000, 0xfffff000 },
		{ "flag bit 12", { { true, FLAG, 0x00001000 } }, true, FLAG, 0x00001000, 0x00001000 },
		{ "flag bit 22", { { true, FLAG, 0x00400000 } }, true, FLAG, 0x00400000, 0x00400000 },
		{ "flag bit 13", { { true, FLAG, 0x00002000 } }, true, FLAG, 0x80002000, 0x80002000 },
		{ "flag bit 31 alone", { { true, FLAG, 0x80000000 } }, true, FLAG, 0, 0 },
		{ "vz0 sign-extends", { { false, VZ0, 0x12348000 } }, false, VZ0, 0xffff8000, 0xffff8000 },
		{ "vz2 sign-extends", { { false, VZ2, 0x12347fff } }, false, VZ2, 0x00007fff, 0x00007fff },
		{ "ir0 sign-extends", { { false, IR0, 0x0000ffff } }, false, IR0, 0xffffffff, 0xffffffff },
		{ "otz zero-extends", { { false, OTZ, 0x1234ffff } }, false, OTZ, 0x0000ffff, 0x0000ffff },
		{ "sz3 zero-extends", { { false, SZ3, 0xffff8000 } }, false, SZ3, 0x00008000, 0x00008000 },
		{ "vxy0 whole", { { false, VXY0, 0x80017fff } }, false, VXY0, 0x80017fff, 0x80017fff },
		{ "mac0 whole", { { false, MAC0, 0x80000000 } }, false, MAC0, 0x80000000, 0x80000000 },
		{ "irgb from IR", { { false, IR1, 0x0f80 }, { false, IR2, 0xffffffff }, { false, IR3, 0x7fff } }, false, IRGB, 0x7c1f, 0x7c1f },
		{ "orgb from IR", { { false, IR1, 0x0f7f }, { false, IR2, 0x1000 }, { false, IR3, 0x0080 }, { false, ORGB, 0xffffffff } }, false, ORGB, 0x07fe, 0x07fe },
		{ "sxyp shifts the fifo", { { false, SXYP, 1 }, { false, SXYP, 2 }, { false, SXYP, 3 } }, false, SXY0, 1, 1 },
		{ "sxyp fills sxy1", { { false, SXYP, 1 }, { false, SXYP, 2 }, { false, SXYP, 3 } }, false, SXY1, 2, 2 },
		{ "sxyp reads sxy2", { { false, SXYP, 1 }, { false, SXYP, 2 }, { false, SXYP, 3 }, { false, SXY2, 4 } }, false, SXYP, 4, 4 },
		{ "r33 sign-extends", { { true, R33, 0x12348000 } }, true, R33, 0xffff8000, 0xffff8000 },
		{ "lb3 sign-extends", { { true, LB3, 0x00018001 } }, true, LB3, 0xffff8001, 0xffff8001 },
		{ "h sign-extends", { { true, H, 0x8000 } }, true, H, 0xffff8000, 0xffff8000 },
		{ "dqa sign-extends", { { true, DQA, 0x0000ff00 } }, true, DQA, 0xffffff00, 0xffffff00 },
		{ "dqb whole", { { true, DQB, 0x8000 } }, true, DQB, 0x00008000, 0x00008000 },
		{ "zsf4 sign-extends", { { true, ZSF4, 0x0001ffff } }, true, ZSF4, 0xffffffff, 0xffffffff },
		{ "lr3lg1 whole", { { true, LR3LG1, 0x8000ffff } }, true, LR3LG1, 0x8000ffff, 0x8000ffff },
		{ "trx whole", { { true, TRX, 0x80000001 } }, true, TRX, 0x80000001, 0x80000001 },
	};
	for (const register_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// The engine is new for each row, because a leftover IR or fifo value would change the
		// irgb and sxyp rows.
		gte fresh{};
		for (const register_write &w : c.writes)
		{
			if (w.control)
				fresh.setcp2cr(0, w.reg, w.value);
			else
				fresh.setcp2dr(0, w.reg, w.value);
		}
		const u32 read = c.control ? fresh.getcp2cr(0, c.reg) : fresh.getcp2dr(0, c.reg);
		EXPECT_EQ(c.read, read);
		// Checked after the read above, so it sees any value that the read wrote back.
		EXPECT_EQ(c.stored, c.control ? fresh.m_cp2cr[c.reg] : fresh.m_cp2dr[c.reg]);
	}
}

TEST_F(GteFixture, IrgbWriteSetsTheLowHalvesOfIrOnly)
{
	for (int reg : { IR1, IR2, IR3 })
		dr(reg, 0xabcd1234);
	dr(IRGB, 0xffff7fff);
	// Each five-bit field becomes 0x1f << 7 = 0xf80 in the low half, while the 0xabcd above it
	// survives.
	for (int reg : { IR1, IR2, IR3 })
		EXPECT_EQ(0xabcd0f80U, g.m_cp2dr[reg]) << reg;
	EXPECT_EQ(0xffff7fffU, g.m_cp2dr[IRGB]);

	// nothing written to irgb or orgb is read back
	dr(ORGB, 0x1234);
	EXPECT_EQ(0x1234U, g.m_cp2dr[ORGB]);
	// The read packs the three IR values again, 0x1f in each field, and ignores the 0x1234 just
	// stored.
	EXPECT_EQ(0x7fffU, dr(ORGB));
}

// H is unsigned to the division, whatever its read-back says
TEST_F(GteFixture, HOf0x8000DividesAsUnsigned)
{
	cr(H, 0x8000);
	cr(TRX, 0x100);
	// With no rotation set, SZ3 becomes 0x4001. Twice that is 0x8002, just above H, so the
	// division must not overflow; the sign-extended H would be out of reach. Bit 17 of the flags
	// is the overflow report.
	cr(TRZ, 0x4001);
	ASSERT_TRUE(g.docop2(0, 0x01 | SF));
	EXPECT_EQ(0U, flag() & 0x00020000);
	EXPECT_EQ((0x100U * gte_divide(0x8000, 0x4001)) >> 16, dr(SXY2) & 0xffff);
}


//**************************************************************************
//  ACCUMULATOR AND LIMITERS
//**************************************************************************

TEST(GteInt44, MarksAreStickyAndSumsWrapAt44Bits)
{
	// The range runs from -2^43 to 2^43 - 1. Tests below step just past either end, where the
	// value wraps by 2^44 and the matching mark is set.
	const s64 max = 0x7ffffffffffLL;
	const s64 min = -0x80000000000LL;

	const gte::int44 top(max);
	EXPECT_FALSE(top.positive_overflow());
	EXPECT_TRUE(gte::int44(max + 1).positive_overflow());
	EXPECT_EQ(max + 1, gte::int44(max + 1).value()) << "the first term is not wrapped";
	EXPECT_TRUE(gte::int44(min - 1).negative_overflow());

	const gte::int44 over = top + 1;
	EXPECT_EQ(min, over.value());
	EXPECT_TRUE(over.positive_overflow());
	EXPECT_FALSE(over.negative_overflow());

	// back in range the mark stays, and the wrap back is a negative overflow
	const gte::int44 back = over + -1;
	EXPECT_EQ(max, back.value());
	EXPECT_TRUE(back.positive_overflow());
	EXPECT_TRUE(back.negative_overflow());

	// -2^43 - 2 wraps to 2^43 - 2, which is max - 1.
	const gte::int44 under = gte::int44(min) + -2;
	EXPECT_EQ(max - 1, under.value());
	EXPECT_TRUE(under.negative_overflow());
	EXPECT_FALSE(under.positive_overflow());

	// both marks along one chain
	const gte::int44 both = under + 2;
	EXPECT_EQ(min, both.value());
	EXPECT_TRUE(both.negative_overflow());
	EXPECT_TRUE(both.positive_overflow());

	const gte::int44 plain = gte::int44(-5) + 3 + -7;
	EXPECT_EQ(-9, plain.value());
	EXPECT_FALSE(plain.positive_overflow() || plain.negative_overflow());
}

// 2^43, one past the accumulator's largest value
constexpr s64 big = 0x80000000000LL;

// run is a plain function pointer, so its lambda captures nothing and works on the engine passed
// in. flag is the whole flag register expected afterwards, which also catches a limiter that
// reports too much.
struct limiter_case
{
	const char *what;
	int sf;
	s64 result;
	u32 flag;
	s64 (*run)(gte &g);
};

// A limiter's returned value and its report are separate results. F returns 0x80000000 unclipped
// but reports it, whereas Lm_E cuts 0x20000 to 0x1ffff in silence and reports just the 0xffffffff
// that marks a failed division.
TEST_F(GteFixture, LimitersClampAndReportTheirMasks)
{
	using i44 = gte::int44;
	// Lm_B3_sf judges the range on the value shifted by 12 but limits the one shifted by sf:
	// 0x10000 with sf 0 is 0x10 for the report, so no flag, and still comes back as 0x7fff. Lm_H
	// splits the other way: 0x2000 with sf 0 is reported as above 0x1000, yet returned as 0x2000
	// >> 12 = 2. In the A3 row, 2^43 >> 12 gives 0x80000000.
	const limiter_case cases[] = {
		{ "LIM above", 0, 10, 0x1234, [] (gte &g) -> s64 { return g.LIM(11, 10, -10, 0x1234); } },
		{ "LIM below", 0, -10, 0x1234, [] (gte &g) -> s64 { return g.LIM(-11, 10, -10, 0x1234); } },
		{ "LIM inside", 0, 10, 0, [] (gte &g) -> s64 { return g.LIM(10, 10, -10, 0x1234); } },
		{ "BOUNDS both", 1, -1, 0x3, [] (gte &g) -> s64 { return g.BOUNDS(i44(big) + 0 + -big + -1, 1, 2); } },
		{ "A1 over", 0, -big, 0xc0000000, [] (gte &g) -> s64 { return g.A1(i44(big - 1) + 1); } },
		{ "A1 under", 0, big - 1, 0x88000000, [] (gte &g) -> s64 { return g.A1(i44(-big) + -1); } },
		{ "A2 over", 0, big, 0xa0000000, [] (gte &g) -> s64 { return g.A2(i44(big)); } },
		{ "A2 under", 0, -big - 1, 0x84000000, [] (gte &g) -> s64 { return g.A2(i44(-big - 1)); } },
		{ "A3 over, shifted", 1, 0x80000000, 0x90000000, [] (gte &g) -> s64 { return g.A3(i44(big)); } },
		{ "A3 under", 0, -big - 1, 0x82000000, [] (gte &g) -> s64 { return g.A3(i44(-big - 1)); } },
		{ "A1 shifts by sf", 1, -1, 0, [] (gte &g) -> s64 { return g.A1(i44(-1)); } },
		{ "Lm_B1 above", 0, 0x7fff, 0x81000000, [] (gte &g) -> s64 { return g.Lm_B1(0x8000, 0); } },
		{ "Lm_B1 below", 0, -0x8000, 0x81000000, [] (gte &g) -> s64 { return g.Lm_B1(-0x8001, 0); } },
		{ "Lm_B1 lm", 0, 0, 0x81000000, [] (gte &g) -> s64 { return g.Lm_B1(-1, 1); } },
		{ "Lm_B1 inside", 0, -0x8000, 0, [] (gte &g) -> s64 { return g.Lm_B1(-0x8000, 0); } },
		{ "Lm_B2 above", 0, 0x7fff, 0x80800000, [] (gte &g) -> s64 { return g.Lm_B2(0x10000, 1); } },
		{ "Lm_B3 below", 0, 0, 0x00400000, [] (gte &g) -> s64 { return g.Lm_B3(-1, 1); } },
		{ "Lm_B3_sf lm, in range at 12", 0, 0, 0, [] (gte &g) -> s64 { return g.Lm_B3_sf(-0x1000, 1, 1); } },
		{ "Lm_B3_sf sf 0, in range at 12", 0, 0x7fff, 0, [] (gte &g) -> s64 { return g.Lm_B3_sf(0x10000, 0, 0); } },
		{ "Lm_B3_sf out of range at 12", 0, 0x7fff, 0x00400000, [] (gte &g) -> s64 { return g.Lm_B3_sf(0x8000000, 1, 0); } },
		{ "Lm_B3_sf below at 12", 0, -0x8000, 0x00400000, [] (gte &g) -> s64 { return g.Lm_B3_sf(-0x8001000, 1, 0); } },
		{ "Lm_B3_sf sf 0 returns the low 32 bits", 0, -0x8000, 0x00400000, [] (gte &g) -> s64 { return g.Lm_B3_sf(0x80000000LL, 0, 0); } },
		{ "Lm_C1 above", 0, 0xff, 0x00200000, [] (gte &g) -> s64 { return g.Lm_C1(0x100); } },
		{ "Lm_C2 below", 0, 0, 0x00100000, [] (gte &g) -> s64 { return g.Lm_C2(-1); } },
		{ "Lm_C3 above", 0, 0xff, 0x00080000, [] (gte &g) -> s64 { return g.Lm_C3(0x1000); } },
		{ "Lm_C3 inside", 0, 0xff, 0, [] (gte &g) -> s64 { return g.Lm_C3(0xff); } },
		{ "Lm_D above", 0, 0xffff, 0x80040000, [] (gte &g) -> s64 { return g.Lm_D(0x10000000, 1); } },
		{ "Lm_D below", 0, 0, 0x80040000, [] (gte &g) -> s64 { return g.Lm_D(-0x1000, 1); } },
		{ "Lm_D unshifted", 0, 0xffff, 0, [] (gte &g) -> s64 { return g.Lm_D(0xffff, 0); } },
		{ "Lm_E overflow", 0, 0x1ffff, 0x80020000, [] (gte &g) -> s64 { return g.Lm_E(0xffffffff); } },
		{ "Lm_E limits silently", 0, 0x1ffff, 0, [] (gte &g) -> s64 { return g.Lm_E(0x20000); } },
		{ "F above", 0, 0x80000000LL, 0x80010000, [] (gte &g) -> s64 { return g.F(0x80000000LL); } },
		{ "F below", 0, -0x80000001LL, 0x80008000, [] (gte &g) -> s64 { return g.F(-0x80000001LL); } },
		{ "F inside", 0, -0x80000000LL, 0, [] (gte &g) -> s64 { return g.F(-0x80000000LL); } },
		{ "Lm_G1 below", 0, -0x400, 0x80004000, [] (gte &g) -> s64 { return g.Lm_G1(-0x401); } },
		{ "Lm_G2 above", 0, 0x3ff, 0x80002000, [] (gte &g) -> s64 { return g.Lm_G2(0x400); } },
		{ "Lm_H inside", 0, 0x1000, 0, [] (gte &g) -> s64 { return g.Lm_H(0x1000000, 1); } },
		{ "Lm_H above", 0, 0x1000, 0x00001000, [] (gte &g) -> s64 { return g.Lm_H(0x1001000, 1); } },
		{ "Lm_H negative", 0, 0, 0x00001000, [] (gte &g) -> s64 { return g.Lm_H(-1, 1); } },
		{ "Lm_H reports on sf, returns on 12", 0, 2, 0x00001000, [] (gte &g) -> s64 { return g.Lm_H(0x2000, 0); } },
	};
	for (const limiter_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// Also wipes the flags of the row before, so the comparison below sees this row's report
		// alone.
		set_sf(c.sf);
		EXPECT_EQ(c.result, c.run(g));
		EXPECT_EQ(c.flag, g.m_cp2cr[FLAG]);
	}
}


//**************************************************************************
//  DIVISION
//**************************************************************************

TEST(GteDivide, ReciprocalTableMatchesItsFormula)
{
	// Python's integers evaluate the formula outside the engine. For entry 0, 0x40000 // 0x100 is
	// 1024, half of 1025 is 512, and 512 - 0x101 is 255. Entry 256 comes to -1, which is why the
	// formula needs its max with 0.
	const vexo_test::command_result python = vexo_test::run(
			"python3 -c 'print(\" \".join(str(max(0, (0x40000 // (i + 0x100) + 1) // 2 - 0x101)) for i in range(257)))'");
	ASSERT_TRUE(python.ok());
	std::istringstream expected(python.output);
	for (int i = 0; i < 257; i++)
	{
		// A value the table cannot be expected to hold, so output with too few numbers is not
		// mistaken for a match.
		int entry = -1;
		ASSERT_TRUE(expected >> entry);
		EXPECT_EQ(entry, gte_reciprocals[i]) << i;
	}
	EXPECT_EQ(0xff, gte_reciprocals[0]);
	EXPECT_EQ(0xfd, gte_reciprocals[1]);
	EXPECT_EQ(0xfb, gte_reciprocals[2]);
	EXPECT_EQ(0xf9, gte_reciprocals[3]);
	// An OR of the three is 0 exactly when each of them is 0.
	EXPECT_EQ(0, gte_reciprocals[254] | gte_reciprocals[255] | gte_reciprocals[256]);
}

// The quotient has 16 fraction bits and must stay below 2, so n >= 2 * d gives 0xffffffff. A
// denominator of 0 falls under the same rule, even for n = 0. 0x8000 over 0x4000 is exactly 2 and
// overflows, while 0x200 over 0x400 is a half, 0x8000.
TEST(GteDivide, OverflowsAtTwiceTheDenominator)
{
	for (u16 d : { 1, 2, 0x100, 0x4000, 0xffff })
		EXPECT_EQ(0U, gte_divide(0, d)) << d;
	for (u16 n : { 0, 1, 0xffff })
		EXPECT_EQ(0xffffffffU, gte_divide(n, 0)) << n;
	EXPECT_EQ(0xffffffffU, gte_divide(0x8000, 0x4000));
	EXPECT_NE(0xffffffffU, gte_divide(0x7fff, 0x4000));
	EXPECT_EQ(0x8000U, gte_divide(0x200, 0x400));
}

// an 8-bit seed and one Newton-Raphson step leave the 17-bit quotient
// within a few units of n * 0x10000 / d
TEST(GteDivide, ApproximatesTheFixedPointQuotient)
{
	// A fixed seed with unsigned wraparound yields the same pairs on each run, so a failure can be
	// repeated.
	unsigned seed = 12345;
	for (int k = 0; k < 20000; k++)
	{
		seed = seed * 1103515245 + 12345;
		// The low bit is forced on to keep the denominator away from 0, and the remainder below
		// holds n under 2 * d. Without both, the overflow value would be compared with a real
		// quotient.
		const u16 d = u16((seed >> 8) | 1);
		seed = seed * 1103515245 + 12345;
		const u16 n = u16(((seed >> 8) & 0xffff) % (2U * d));
		const double exact = double(n) * 65536.0 / double(d);
		const double got = double(gte_divide(n, d));
		ASSERT_LT(std::abs(got - exact), 4.0) << n << " / " << d;
	}
}


//**************************************************************************
//  COMMANDS
//**************************************************************************

TEST_F(GteFixture, RtpsOnZerosOverflowsTheDivision)
{
	// SZ3 is 0, so the division reports overflow: bit 17 plus the summary bit 31. The screen
	// position still comes out as 0, since the large quotient multiplies an IR of 0.
	ASSERT_TRUE(g.docop2(0, 0x01 | SF));
	EXPECT_EQ(0x80020000U, flag());
	EXPECT_EQ(0U, dr(SXY2));
	EXPECT_EQ(0U, dr(MAC0));
	EXPECT_EQ(0U, dr(IR0));
}

// the worked case: a vertex on the axis, a quarter turn of the divider
struct RtpsFixture : GteFixture
{
	void SetUp() override
	{
		// 0x1000 is 1.0 with 12 fraction bits, so these three lines make an identity rotation. The
		// vertex is x 0x100, y 0x80, z 0, and TRZ alone gives it its depth of 0x400. OFX and OFY
		// have 16 fraction bits and place the centre at 0x100, 0x80.
		cr(R11R12, 0x1000);
		cr(R22R23, 0x1000);
		cr(R33, 0x1000);
		cr(TRZ, 0x400);
		dr(VXY0, 0x00800100);
		cr(H, 0x200);
		cr(OFX, 0x1000000);
		cr(OFY, 0x800000);
		cr(DQA, u32(-0x100));
		cr(DQB, 0x1000000);
	}
};

TEST_F(RtpsFixture, ProjectsTheWorkedExample)
{
	ASSERT_TRUE(g.docop2(0, 0x01 | SF));
	EXPECT_EQ(0x100U, dr(IR1));
	EXPECT_EQ(0x80U, dr(IR2));
	EXPECT_EQ(0x400U, dr(IR3));
	EXPECT_EQ(0x400U, dr(SZ3));
	EXPECT_EQ(0x8000U, gte_divide(0x200, 0x400));
	// The quotient is a half, so x is 0x100 + 0x80 = 0x180 and y is 0x80 + 0x40 = 0xc0, with y in
	// the upper half.
	EXPECT_EQ(0x00c00180U, dr(SXY2));
	// DQB + DQA * q is 0x1000000 - 0x100 * 0x8000 = 0x800000, and shifting that by 12 gives the
	// 0x800 in IR0.
	EXPECT_EQ(0x800000U, dr(MAC0));
	EXPECT_EQ(0x800U, dr(IR0));
	EXPECT_EQ(0U, flag());
	EXPECT_EQ(0x100U, dr(MAC1));
	EXPECT_EQ(0x400U, dr(MAC3));
}

TEST_F(RtpsFixture, RtptAccumulatesOverItsThreeVertices)
{
	// the second vertex far off screen, the third behind the divider's reach
	dr(VXY1, 0x00007fff);
	dr(VXY2, 0x00800100);
	dr(VZ2, u32(-0x800));
	// Three results are pushed into a fifo of three, so none of these old values may be left in
	// the places checked.
	for (int reg : { SXY0, SXY1, SXY2 })
		dr(reg, 0xdeadbeef);
	ASSERT_TRUE(g.docop2(0, 0x30 | SF));

	EXPECT_EQ(0x00c00180U, dr(SXY0));
	// x would be 0x100 plus about half of 0x7fff, far above the limit of 0x3ff; y is 0, so the
	// centre's 0x80 remains.
	EXPECT_EQ(0x008003ffU, dr(SXY1)) << "SX saturated on the second vertex";
	// Flags add up over the vertices: SX saturation from the second, then division overflow, SZ3
	// and IR0 limits from the third, whose depth is 0x400 - 0x800. Clearing them between vertices
	// would lose the first term.
	EXPECT_EQ(0x80004000U | 0x80020000U | 0x80040000U | 0x00001000U, flag());
	// the third vertex alone gives MAC0 and IR0: SZ3 saturates to 0, q to 0x1ffff
	EXPECT_EQ(0U, dr(SZ3));
	EXPECT_EQ(u32(0x1000000 - 0x100 * 0x1ffff), dr(MAC0));
	EXPECT_EQ(0U, dr(IR0));
	EXPECT_EQ(0x400U, dr(SZ1));
	EXPECT_EQ(0x400U, dr(SZ2));
}

TEST_F(GteFixture, NclipGivesTheSignedArea)
{
	// The points are (0, 0), (10, 0) and (0, 10), which give 10 * 10 = 100, twice the triangle's
	// area. Swapping the last two reverses the winding and so the sign.
	dr(SXY0, 0x00000000);
	dr(SXY1, 0x0000000a);
	dr(SXY2, 0x000a0000);
	ASSERT_TRUE(g.docop2(0, 0x06 | SF | LM));
	EXPECT_EQ(100U, dr(MAC0));
	dr(SXY1, 0x000a0000);
	dr(SXY2, 0x0000000a);
	ASSERT_TRUE(g.docop2(0, 0x06));
	EXPECT_EQ(u32(-100), dr(MAC0));
	EXPECT_EQ(0U, flag());
}

TEST_F(GteFixture, AverageZScalesTheSum)
{
	cr(ZSF3, 0x155);
	// avsz3 leaves SZ0 out, and this large value would show if it did not. The sum is 0x3000,
	// times 0x155 gives 0x3ff000, and shifting by 12 gives 0x3ff.
	dr(SZ0, 0xffff);
	for (int reg : { SZ1, SZ2, SZ3 })
		dr(reg, 0x1000);
	dr(OTZ, 0xabcd0000);
	ASSERT_TRUE(g.docop2(0, 0x2d));
	EXPECT_EQ(0xabcd03ffU, g.m_cp2dr[OTZ]) << "the upper half stays until read";
	EXPECT_EQ(0x3ff000U, dr(MAC0));
	// This read zero-extends OTZ, so the raw word had to be checked before it.
	EXPECT_EQ(0x3ffU, dr(OTZ));

	cr(ZSF4, 0x1000);
	ASSERT_TRUE(g.docop2(0, 0x2e));
	// avsz4 does include SZ0. The sum 0x12fff times 0x1000 still fits MAC0, but the average
	// 0x12fff exceeds 0xffff and is limited with a report.
	EXPECT_EQ(u32(0x1000 * (0xffff + 0x3000)), dr(MAC0));
	EXPECT_EQ(0xffffU, dr(OTZ));
	EXPECT_EQ(0x80040000U, flag());
}

TEST_F(GteFixture, UndefinedCodeClearsTheFlagsAndReturnsFalse)
{
	// A non-zero flag register to start from, or the clearing could not be seen.
	cr(FLAG, 0x12345678);
	dr(MAC1, 0x55);
	EXPECT_FALSE(g.docop2(0, 0x02));
	EXPECT_EQ(0U, flag());
	EXPECT_EQ(0x55U, dr(MAC1));
	for (int code : { 0x03, 0x0b, 0x15, 0x2f, 0x3c })
		EXPECT_FALSE(g.docop2(0, code)) << code;
}

TEST_F(GteFixture, LmClampsIrAtZero)
{
	// sqr of a negative IR is positive: use mvmva with IR as the vector
	cr(R11R12, u32(-0x1000) & 0xffff);
	// R11 is -1.0, masked to 16 bits so that R12 in the upper half stays 0. The product is
	// therefore -0x100, which lm turns into 0 in IR1 while MAC1 keeps the sign.
	dr(IR1, 0x100);
	ASSERT_TRUE(g.docop2(0, mvmva_word(0, 3, 3) | SF | LM));
	EXPECT_EQ(u32(-0x100), dr(MAC1));
	EXPECT_EQ(0U, dr(IR1));
	EXPECT_EQ(0x81000000U, flag());

	ASSERT_TRUE(g.docop2(0, mvmva_word(0, 3, 3) | SF));
	// IR is both the vector and the destination, so the second run starts from the clamped 0 and
	// not from 0x100.
	EXPECT_EQ(0U, dr(MAC1));

	// rtps: an IR3 accumulator of -0x1000 saturates without a report
	gte fresh{};
	// The accumulator is -1 << 12 = -0x1000, which is -1 after the shift by 12. That lies inside
	// the signed 16-bit range used for the report, so lm gives 0 without setting bit 22.
	fresh.setcp2cr(0, TRZ, u32(-1));
	ASSERT_TRUE(fresh.docop2(0, 0x01 | SF | LM));
	EXPECT_EQ(0U, fresh.getcp2dr(0, IR3));
	EXPECT_EQ(0U, fresh.getcp2cr(0, FLAG) & 0x00400000);
}

TEST_F(GteFixture, MvmvaFarColourOnlyReports)
{
	// 0x7fffffff << 12 is 4096 short of 2^43, so adding the first product, 0x1000 * 0x7fff,
	// overflows and is reported. Neither term reaches the result: the product alone would have
	// left 0x7fff in MAC1.
	cr(RFC, 0x7fffffff);
	cr(R11R12, 0x1000);
	dr(VXY0, 0x7fff);
	ASSERT_TRUE(g.docop2(0, mvmva_word(0, 0, 2) | SF));
	EXPECT_EQ(0U, dr(MAC1));
	EXPECT_EQ(0U, dr(IR1));
	EXPECT_EQ(0xc1000000U, flag());
}

TEST_F(GteFixture, MvmvaSelectsMatrixVectorAndTranslation)
{
	// light matrix, V1, background colour
	cr(L11L12, 0x00020001);
	cr(L13L21, 0x00040003);
	cr(L22L23, 0x00060005);
	cr(L31L32, 0x00080007);
	cr(L33, 9);
	cr(RBK, 1);
	cr(GBK, 2);
	cr(BBK, u32(-3));
	dr(VXY1, 0x00200010);
	dr(VZ1, 0x30);
	ASSERT_TRUE(g.docop2(0, mvmva_word(1, 1, 1)));
	// The matrix holds 1 to 9 row by row, with the lower half of each word first, so a swapped
	// element changes a sum. With sf 0 nothing is shifted down and the translation counts as RBK
	// << 12 = 0x1000.
	EXPECT_EQ(u32(0x1000 + 0x10 * 1 + 0x20 * 2 + 0x30 * 3), dr(MAC1));
	EXPECT_EQ(u32(0x2000 + 0x10 * 4 + 0x20 * 5 + 0x30 * 6), dr(MAC2));
	EXPECT_EQ(u32(-0x3000 + 0x10 * 7 + 0x20 * 8 + 0x30 * 9), dr(MAC3));
	EXPECT_EQ(0x10e0U, dr(IR1));
	EXPECT_EQ(u32(-0x2ce0), dr(IR3));
	EXPECT_EQ(0U, flag());

	// the odd matrix: rows (-R << 4, R << 4, IR0), (R13 x3), (R22 x3)
	gte odd{};
	// The low byte of RGB is 2, and 2 << 4 gives the 32 of the first row. The 0xff in the code
	// byte would show up in the sums if it were used.
	odd.setcp2dr(0, RGB, 0xff000002);
	odd.setcp2dr(0, IR0, 5);
	odd.setcp2cr(0, R13R21, 7);
	odd.setcp2cr(0, R22R23, 11);
	odd.setcp2dr(0, IR1, 1);
	odd.setcp2dr(0, IR2, 2);
	odd.setcp2dr(0, IR3, 3);
	ASSERT_TRUE(odd.docop2(0, mvmva_word(3, 3, 3)));
	EXPECT_EQ(u32(-32 * 1 + 32 * 2 + 5 * 3), odd.getcp2dr(0, MAC1));
	EXPECT_EQ(u32(7 * 6), odd.getcp2dr(0, MAC2));
	EXPECT_EQ(u32(11 * 6), odd.getcp2dr(0, MAC3));
}

TEST_F(GteFixture, GplAddsToTheShiftedAccumulator)
{
	dr(IR0, 0x1000);
	dr(IR1, 0x100);
	dr(IR2, 0x10);
	dr(IR3, 0);
	// With sf set, the old MAC is shifted up by 12 before the product is added and the sum shifted
	// back: 0x20 + 0x100 = 0x120, and -0x10 + 0x10 = 0.
	dr(MAC1, 0x20);
	dr(MAC2, u32(-0x10));
	dr(MAC3, 0x7fffffff);
	dr(RGB, 0xab000000);
	ASSERT_TRUE(g.docop2(0, 0x3e | SF));
	EXPECT_EQ(0x120U, dr(MAC1));
	EXPECT_EQ(0U, dr(MAC2));
	EXPECT_EQ(0x7fffffffU, dr(MAC3)) << "0x7fffffff << 12 stays inside 44 bits";
	// Each colour is MAC >> 4 limited to 0xff: 0x120 gives 0x12, 0 stays 0 and the huge third
	// value gives 0xff. The 0xab comes from the code byte of RGB.
	EXPECT_EQ(0xabff0012U, dr(RGB2));

	// past 2^43 - 1 the sum reports with the summary bit
	dr(IR0, 0x7fff);
	dr(IR3, 0x7fff);
	dr(MAC3, 0x7fffffff);
	ASSERT_TRUE(g.docop2(0, 0x3e | SF));
	// Masked to the third accumulator's overflow and the summary bit, since other limiters may
	// report in the same command.
	EXPECT_EQ(0x90000000U, flag() & 0x90000000U);
}

TEST_F(GteFixture, SqrAndOpAndGpfKeepTheirShapes)
{
	dr(IR1, u32(-0x200));
	dr(IR2, 0x300);
	dr(IR3, 0x10);
	// Without sf the squares stay unshifted, so 0x200 squared is 0x40000 in MAC1 while IR1 stops
	// at 0x7fff.
	ASSERT_TRUE(g.docop2(0, 0x28));
	EXPECT_EQ(0x40000U, dr(MAC1));
	EXPECT_EQ(0x90000U, dr(MAC2));
	EXPECT_EQ(0x100U, dr(MAC3));
	EXPECT_EQ(0x7fffU, dr(IR1));

	gte op{};
	op.setcp2cr(0, R11R12, 2);
	op.setcp2cr(0, R22R23, 3);
	op.setcp2cr(0, R33, 5);
	op.setcp2dr(0, IR1, 7);
	op.setcp2dr(0, IR2, 11);
	op.setcp2dr(0, IR3, 13);
	ASSERT_TRUE(op.docop2(0, 0x0c));
	// op takes the diagonal (2, 3, 5) of the rotation matrix and forms the cross product with IR
	// (7, 11, 13); the first component is 39 - 55 = -16.
	EXPECT_EQ(u32(3 * 13 - 5 * 11), op.getcp2dr(0, MAC1));
	EXPECT_EQ(u32(5 * 7 - 2 * 13), op.getcp2dr(0, MAC2));
	EXPECT_EQ(u32(2 * 11 - 3 * 7), op.getcp2dr(0, MAC3));
	EXPECT_EQ(u32(-16), op.getcp2dr(0, IR1));

	gte gpf{};
	gpf.setcp2dr(0, IR0, 0x800);
	gpf.setcp2dr(0, IR1, 0x1000);
	gpf.setcp2dr(0, IR2, 0x20);
	gpf.setcp2dr(0, IR3, u32(-0x1000));
	gpf.setcp2dr(0, RGB, 0x5a000000);
	ASSERT_TRUE(gpf.docop2(0, 0x3d | SF));
	EXPECT_EQ(0x800U, gpf.getcp2dr(0, MAC1));
	EXPECT_EQ(0x10U, gpf.getcp2dr(0, MAC2));
	EXPECT_EQ(u32(-0x800), gpf.getcp2dr(0, MAC3));
	// IR0 is 0.5, so the MACs are 0x800, 0x10 and -0x800. Shifted by 4 they give red 0x80, green 1
	// and a negative blue limited to 0.
	EXPECT_EQ(0x5a000180U, gpf.getcp2dr(0, RGB2));
	EXPECT_EQ(0x00080000U, gpf.getcp2cr(0, FLAG)) << "blue saturated to 0";
}

// Every code once over the same busy registers: what it writes, and that
// the rest stays, half-words included.
TEST(GteCommands, EachCodeWritesItsRegistersOnly)
{
	// Data registers each kind of command may change. The fifo registers appear in full because a
	// push moves the older entries too.
	const std::set<int> projection = { MAC0, MAC1, MAC2, MAC3, IR0, IR1, IR2, IR3, SZ0, SZ1, SZ2, SZ3, SXY0, SXY1, SXY2 };
	const std::set<int> vector = { MAC1, MAC2, MAC3, IR1, IR2, IR3 };
	const std::set<int> colour = { MAC1, MAC2, MAC3, IR1, IR2, IR3, RGB0, RGB1, RGB2 };
	const std::set<int> depth = { MAC0, OTZ };
	const struct { int code; const char *name; std::set<int> writes; } commands[] = {
		{ 0x00, "rtps", projection }, { 0x01, "rtps", projection }, { 0x06, "nclip", { MAC0 } },
		{ 0x0c, "op", vector }, { 0x10, "dpcs", colour }, { 0x11, "intpl", colour },
		{ 0x12, "mvmva", vector }, { 0x13, "ncds", colour }, { 0x14, "cdp", colour },
		{ 0x16, "ncdt", colour }, { 0x1a, "dpcl", colour }, { 0x29, "dpcl", colour },
		{ 0x1b, "nccs", colour }, { 0x1c, "cc", colour }, { 0x1e, "ncs", colour },
		{ 0x20, "nct", colour }, { 0x28, "sqr", vector }, { 0x2a, "dpct", colour },
		{ 0x2d, "avsz3", depth }, { 0x2e, "avsz4", depth }, { 0x30, "rtpt", projection },
		{ 0x3d, "gpf", colour }, { 0x3e, "gpl", colour }, { 0x3f, "ncct", colour },
	};

	gte busy{};
	for (int reg = 0; reg < 32; reg++)
	{
		// Each register gets a different word, so a fifo shift changes what every stage holds. The
		// words go in directly, which also fills the upper halves that the 16-bit checks below
		// rely on.
		busy.m_cp2dr[reg] = 0x5a000000U + u32(reg) * 0x00010123U;
		busy.m_cp2cr[reg] = 0x00200040U + u32(reg) * 0x00030011U;
	}
	busy.m_cp2dr[IR0] = 0x7a000c00;
	busy.m_cp2cr[H] = 0x300;
	busy.m_cp2cr[FLAG] = 0;

	for (const auto &command : commands)
	{
		SCOPED_TRACE(command.name);
		gte g = busy;
		// mvmva gets explicit selectors; the code it shares with mvmva_word is ORed in twice
		// without effect.
		ASSERT_TRUE(g.docop2(0, command.code | SF | (command.code == 0x12 ? mvmva_word(2, 1, 1) : 0)));
		for (int reg = 0; reg < 32; reg++)
		{
			const u32 before = busy.m_cp2dr[reg];
			const u32 after = g.m_cp2dr[reg];
			if (!command.writes.count(reg))
			{
				EXPECT_EQ(before, after) << "data register " << reg;
				continue;
			}
			// Demands a visible change, so the starting values matter: a command that happened to
			// produce the old word would fail here. Keep that in mind when changing the values in
			// busy.
			EXPECT_NE(before, after) << "data register " << reg;
			// 16-bit results go into their half only
			if (reg == OTZ || (reg >= IR0 && reg <= IR3) || (reg >= SZ0 && reg <= SZ3))
			{
				EXPECT_EQ(before & 0xffff0000, after & 0xffff0000) << "data register " << reg;
			}
			// colours keep the code byte moving with them
			if (reg == RGB2)
			{
				// Compared with RGB and not with the old RGB2, since the code byte of the pushed
				// colour is taken from there.
				EXPECT_EQ(busy.m_cp2dr[RGB] & 0xff000000, after & 0xff000000);
			}
		}
		// Stops before register 31: that is FLAG, which a command rewrites with its own report.
		for (int reg = 0; reg < 31; reg++)
			EXPECT_EQ(busy.m_cp2cr[reg], g.m_cp2cr[reg]) << "control register " << reg;
	}
}

} // anonymous namespace
