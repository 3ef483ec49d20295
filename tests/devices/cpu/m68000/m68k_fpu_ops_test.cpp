// The FPU's operand accessors, memory formats and general arithmetic on a
// 68030 with its coprocessor: the register steps of the byte forms on A7,
// the extended format's pad word, the packed decimal cases (rounding with
// carry, infinities and NaNs), FMOVECR's constants, the opmodes with their
// cycles and condition codes, two CPUs with different FPCR interleaved, the
// control-register moves, FMOVEM's list modes and FSAVE/FRESTORE frames.
#include "m68k_rig.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstring>

namespace {

using m68k_test::core;
using m68k_test::m68k_rig;

constexpr u32 FPSR_N = 0x08000000;
constexpr u32 FPSR_Z = 0x04000000;
constexpr u32 FPSR_I = 0x02000000;
constexpr u32 FPSR_NAN = 0x01000000;

using m68k_test::host;
using m68k_test::x80;

bool same(floatx80 a, floatx80 b) { return (a.high == b.high) && (a.low == b.low); }

// the command word of a general operation
constexpr u16 fp_reg(int src, int dst, int opmode) { return u16((src << 10) | (dst << 7) | opmode); }
constexpr u16 fp_mem(int format, int dst, int opmode) { return u16(0x4000 | (format << 10) | (dst << 7) | opmode); }

TEST(M68kFpuOps, ByteOperandsKeepA7EvenAndExtendedSkipsItsPad)
{
	m68k_rig rig(M68030);
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	// FMOVE.B (A7)+,FP0 and FMOVE.B -(A7),FP1 step 2; (A0)+ steps 1
	r[15] = 0x3000;
	rig.poke8(0x3000, 0xfe);
	rig.exec({ 0xf21f, fp_mem(6, 0, 0) });
	EXPECT_EQ(0x3002U, r[15]);
	EXPECT_EQ(-2.0L, host(core::fpr(cpu)[0]));
	rig.exec({ 0xf227, fp_mem(6, 1, 0) });
	EXPECT_EQ(0x3000U, r[15]);
	EXPECT_EQ(-2.0L, host(core::fpr(cpu)[1]));
	r[8] = 0x3000;
	rig.exec({ 0xf218, fp_mem(6, 2, 0) });
	EXPECT_EQ(0x3001U, r[8]);
	// FMOVE.X FP0,(A0): 0 at +2; FMOVE.X (A1),FP3 ignores what is there
	r[8] = 0x3100;
	rig.poke16(0x3102, 0xffff);
	rig.exec({ 0xf210, u16(0x6800 | (0 << 7)) });
	EXPECT_EQ(0xc000U, rig.peek16(0x3100));
	EXPECT_EQ(0U, rig.peek16(0x3102));
	EXPECT_EQ(0x80000000U, rig.peek32(0x3104));
	rig.poke16(0x3102, 0x1234);
	r[9] = 0x3100;
	rig.exec({ 0xf211, fp_mem(2, 3, 0) });
	EXPECT_TRUE(same(core::fpr(cpu)[3], core::fpr(cpu)[0]));
	// FMOVE.X -(A0) and (A0)+ move by 12
	r[8] = 0x3200;
	rig.exec({ 0xf220, 0x6800 });
	EXPECT_EQ(0x31f4U, r[8]);
	rig.exec({ 0xf218, fp_mem(2, 4, 0) });
	EXPECT_EQ(0x3200U, r[8]);
}

// the three long words of a packed store of a value with a k-factor
std::array<u32, 3> packed(m68k_rig &rig, long double value, int k)
{
	m68000_base_device &cpu = rig.cpu();
	core::fpr(cpu)[0] = x80(value);
	core::da_regs(cpu)[8] = 0x3000;
	rig.exec({ 0xf210, u16(0x6c00 | (k & 0x7f)) });
	return { rig.peek32(0x3000), rig.peek32(0x3004), rig.peek32(0x3008) };
}

TEST(M68kFpuOps, PackedStoresRoundWithCarry)
{
	struct packed_case { long double value; int k; u32 first, second, third; };
	const packed_case cases[] = {
		{ 1234.5678L, 0, 0x00030001, 0x23500000, 0 },
		{ 1234.5678L, -2, 0x00030001, 0x23457000, 0 },
		{ 1234.5678L, 5, 0x00030001, 0x23450000, 0 },
		{ 1234.5678L, 30, 0x00030001, 0x23456780, 0 },
		{ 1234.5678L, -20, 0x00030001, 0x23456780, 0 },
		// a rounded 9 carries into the integer digit, and on into the exponent
		{ 1.996L, -2, 0x00000002, 0, 0 },
		{ 9.996L, -2, 0x00010001, 0, 0 },
		{ -0.0999L, -3, 0xc0010001, 0, 0 },
		{ 0.0L, 0, 0, 0, 0 },
		{ -0.0L, 0, 0x80000000, 0, 0 },
		{ INFINITY, 0, 0x7fff0000, 0, 0 },
		{ -INFINITY, 3, 0xffff0000, 0, 0 },
	};
	m68k_rig rig(M68030);
	for (packed_case const &c : cases)
	{
		std::array<u32, 3> const got = packed(rig, c.value, c.k);
		EXPECT_EQ(c.first, got[0]) << double(c.value) << " k " << c.k;
		EXPECT_EQ(c.second, got[1]) << double(c.value) << " k " << c.k;
		EXPECT_EQ(c.third, got[2]) << double(c.value) << " k " << c.k;
	}
	// infinities and NaNs read back as they were written
	m68000_base_device &cpu = rig.cpu();
	for (floatx80 v : { floatx80{ 0x7fff, 0x8000000000000000ULL }, floatx80{ 0xffff, 0x8000000000000000ULL }, floatx80{ 0x7fff, 0xc000000000001234ULL } })
	{
		core::fpr(cpu)[0] = v;
		core::da_regs(cpu)[8] = 0x3000;
		rig.exec({ 0xf210, 0x6c00 });
		rig.exec({ 0xf210, fp_mem(3, 5, 0) });
		EXPECT_TRUE(same(v, core::fpr(cpu)[5])) << std::hex << v.high << ' ' << v.low;
	}
	// a load is the double nearest the decimal text
	rig.poke32(0x3000, 0x00030001);
	rig.poke32(0x3004, 0x23456780);
	rig.poke32(0x3008, 0x00000001);
	rig.exec({ 0xf210, fp_mem(3, 6, 0) });
	EXPECT_EQ((long double)1234.5678000000001, host(core::fpr(cpu)[6]));
	// a packed source through -(An) is fatal
	EXPECT_EQ("M68kFPU: READ_EA_PACK: unhandled mode 4, reg 0, at 00001004\n", vexo_test::fatal_text([&] () { rig.exec({ 0xf220, fp_mem(3, 0, 0) }); }));
}

TEST(M68kFpuOps, ConstantRom)
{
	struct rom_row { u8 offset; floatx80 value; };
	const rom_row rom[] = {
		{ 0x00, { 0x4000, 0xc90fdaa22168c235ULL } }, { 0x0b, { 0x3ffd, 0x9a209a84fbcff798ULL } },
		{ 0x0c, { 0x4000, 0xadf85458a2bb4a9bULL } }, { 0x0d, { 0x3fff, 0xb8aa3b295c17f0bcULL } },
		{ 0x0e, { 0x3ffd, 0xde5bd8a937287195ULL } }, { 0x0f, x80(0.0L) },
		{ 0x30, { 0x3ffe, 0xb17217f7d1cf79acULL } }, { 0x31, { 0x4000, 0x935d8dddaaa8ac17ULL } },
		{ 0x32, x80(1.0L) }, { 0x33, x80(10.0L) }, { 0x34, x80(100.0L) }, { 0x35, x80(1e4L) }, { 0x36, x80(1e8L) },
		{ 0x37, { 0x4034, 0x8e1bc9bf04000000ULL } }, { 0x38, { 0x4069, 0x9dc5ada82b70b59eULL } },
		{ 0x39, { 0x40d3, 0xc2781f49ffcfa6d5ULL } }, { 0x3a, { 0x41a8, 0x93ba47c980e98ce0ULL } },
		{ 0x3b, { 0x4351, 0xaa7eebfb9df9de8eULL } }, { 0x3c, { 0x46a3, 0xe319a0aea60e91c7ULL } },
		{ 0x3d, { 0x4d48, 0xc976758681750c17ULL } }, { 0x3e, { 0x5a92, 0x9e8b3b5dc53d5de5ULL } },
		{ 0x3f, { 0x7525, 0xc46052028a20979bULL } } };
	m68k_rig rig(M68030);
	m68000_base_device &cpu = rig.cpu();
	for (rom_row const &row : rom)
	{
		core::fpsr(cpu) = FPSR_N | FPSR_NAN;
		EXPECT_EQ(4, rig.exec({ 0xf200, u16(0x5c00 | (7 << 7) | row.offset) }));
		EXPECT_TRUE(same(row.value, core::fpr(cpu)[7])) << std::hex << int(row.offset);
		// the codes come from the constant
		EXPECT_EQ((row.offset == 0x0f) ? FPSR_Z : 0U, core::fpsr(cpu)) << std::hex << int(row.offset);
	}
	EXPECT_EQ("fmove_rm_reg: unknown constant ROM offset 10 at 00001000\n", vexo_test::fatal_text([&] () { rig.exec({ 0xf200, 0x5c10 }); }));
}

TEST(M68kFpuOps, OpmodesWithTheirCyclesAndCodes)
{
	long double const inf = INFINITY;
	struct op_case { int opmode; long double fpn, src, want; u32 codes; int cycles; };
	const op_case cases[] = {
		{ 0x00, 0, -2.5L, -2.5L, FPSR_N, 4 },
		{ 0x01, 0, 3.5e9L, 3.5e9L + 0.0L, 0, 0 },             // integral in 80 bits, past 2^31
		{ 0x01, 0, 2.5L, 2.0L, 0, 0 },
		{ 0x03, 0, -2.7L, -2.0L, FPSR_N, 0 },
		{ 0x04, 0, 2.25L, 1.5L, 0, 109 },
		{ 0x18, 0, -inf, inf, FPSR_I, 3 },
		{ 0x1a, 0, 0.0L, -0.0L, FPSR_N | FPSR_Z, 3 },
		{ 0x1e, 0, 1.0L, 0.0L, FPSR_Z, 6 },
		{ 0x1e, 0, -8.0L, 3.0L, 0, 6 },
		{ 0x1e, 0, -0.0L, -0.0L, FPSR_N | FPSR_Z, 6 },
		{ 0x20, 1.0L, 4.0L, 0.25L, 0, 43 },
		{ 0x20, 1.0L, 0.0L, inf, FPSR_I, 43 },
		{ 0x22, 1.5L, 2.25L, 3.75L, 0, 9 },
		{ 0x23, -3.0L, 0.5L, -1.5L, FPSR_N, 11 },
		{ 0x24, 1.0L, 3.0L, (long double)(1.0f / 3.0f), 0, 43 },
		{ 0x25, 7.0L, 2.0L, -1.0L, FPSR_N, 43 },
		{ 0x26, 3.0L, 4.9L, 48.0L, 0, 46 },
		{ 0x27, 1.0L + 0x1p-30L, 1.0L, 1.0L, 0, 11 },
		{ 0x28, 1.0L, 1.0L, 0.0L, FPSR_Z, 9 },
	};
	m68k_rig rig(M68030);
	m68000_base_device &cpu = rig.cpu();
	// FINT and FINTRZ charge nothing, so the run goes on to a NOP
	int const nop = rig.exec({ 0x4e71 });
	for (op_case const &c : cases)
	{
		core::fpr(cpu)[2] = x80(c.fpn);
		core::fpr(cpu)[3] = x80(c.src);
		core::fpsr(cpu) = FPSR_NAN;
		EXPECT_EQ(c.cycles ? c.cycles : nop, rig.exec({ 0xf200, fp_reg(3, 2, c.opmode), 0x4e71 })) << std::hex << c.opmode;
		EXPECT_TRUE(same(x80(c.want), core::fpr(cpu)[2])) << std::hex << c.opmode << ' ' << double(host(core::fpr(cpu)[2]));
		EXPECT_EQ(c.codes, core::fpsr(cpu)) << std::hex << c.opmode;
	}
	// FGETEXP of an infinity is a NaN
	core::fpr(cpu)[3] = x80(-inf);
	rig.exec({ 0xf200, fp_reg(3, 2, 0x1e) });
	EXPECT_EQ(FPSR_NAN, core::fpsr(cpu) & FPSR_NAN);
	// FCMP: equal infinities are equal, less sets N, a NaN is unordered; FPn stays
	struct compare_case { long double fpn, src; u32 codes; };
	const compare_case compares[] = { { inf, inf, FPSR_Z }, { -inf, -inf, FPSR_Z }, { 1.0L, 2.0L, FPSR_N }, { 2.0L, 1.0L, 0 },
			{ 0.0L, -0.0L, FPSR_Z }, { NAN, 1.0L, FPSR_NAN } };
	for (compare_case const &c : compares)
	{
		core::fpr(cpu)[2] = x80(c.fpn);
		core::fpr(cpu)[3] = x80(c.src);
		EXPECT_EQ(7, rig.exec({ 0xf200, fp_reg(3, 2, 0x38) }));
		EXPECT_EQ(c.codes, core::fpsr(cpu)) << double(c.fpn) << ' ' << double(c.src);
		EXPECT_TRUE(same(x80(c.fpn), core::fpr(cpu)[2]) || std::isnan(c.fpn));
	}
	// FTST of -0 sets N and Z and leaves FPn
	core::fpr(cpu)[3] = x80(-0.0L);
	EXPECT_EQ(7, rig.exec({ 0xf200, fp_reg(3, 2, 0x3a) }));
	EXPECT_EQ(FPSR_N | FPSR_Z, core::fpsr(cpu));
	// FSIN FP4,FP4 works on the value FP4 held
	core::fpr(cpu)[4] = x80(0.5L);
	EXPECT_EQ(75, rig.exec({ 0xf200, fp_reg(4, 4, 0x0e) }));
	EXPECT_NEAR(double(std::sin(0.5L)), double(host(core::fpr(cpu)[4])), 1e-18);
	// a memory source: FADD.L #3,FP2 and FMUL.D (A0)+,FP2
	core::fpr(cpu)[2] = x80(1.0L);
	rig.exec({ 0xf23c, fp_mem(0, 2, 0x22), 0x0000, 0x0003 });
	EXPECT_EQ(4.0L, host(core::fpr(cpu)[2]));
	core::da_regs(cpu)[8] = 0x3000;
	rig.poke32(0x3000, 0x3fe00000);
	rig.poke32(0x3004, 0x00000000);
	rig.exec({ 0xf218, fp_mem(5, 2, 0x23) });
	EXPECT_EQ(2.0L, host(core::fpr(cpu)[2]));
	EXPECT_EQ(0x3008U, core::da_regs(cpu)[8]);
	EXPECT_EQ("fpgen_rm_reg: unimplemented opmode 40 at 00001000\n", vexo_test::fatal_text([&] () { rig.exec({ 0xf200, fp_reg(0, 0, 0x40) }); }));
}

TEST(M68kFpuOps, TranscendentalOpmodesWithTheirCycles)
{
	struct transcendental_case { int opmode; long double src; long double (*host)(long double); u32 codes; int cycles; };
	const transcendental_case cases[] = {
		{ 0x06, 0.5L, [] (long double x) { return std::log1p(x); }, 0, 594 },
		{ 0x0e, -0.5L, [] (long double x) { return std::sin(x); }, FPSR_N, 75 },
		{ 0x0f, 0.5L, [] (long double x) { return std::tan(x); }, 0, 75 },
		{ 0x14, 0.25L, [] (long double x) { return std::log(x); }, FPSR_N, 548 },
		{ 0x15, 1000.0L, [] (long double x) { return std::log10(x); }, 0, 604 },
		{ 0x16, 1.0L, [] (long double x) { return std::log2(x); }, FPSR_Z, 604 },
		{ 0x1d, 0.5L, [] (long double x) { return std::cos(x); }, 0, 75 },
	};
	m68k_rig rig(M68030);
	m68000_base_device &cpu = rig.cpu();
	for (transcendental_case const &c : cases)
	{
		// a source register apart from FPn: the result replaces FPn
		volatile long double const src = c.src;
		core::fpr(cpu)[2] = x80(123.0L);
		core::fpr(cpu)[3] = x80(src);
		core::fpsr(cpu) = FPSR_NAN;
		EXPECT_EQ(c.cycles, rig.exec({ 0xf200, fp_reg(3, 2, c.opmode) })) << std::hex << c.opmode;
		EXPECT_TRUE(same(x80(c.host(src)), core::fpr(cpu)[2])) << std::hex << c.opmode << ' ' << double(host(core::fpr(cpu)[2]));
		EXPECT_EQ(c.codes, core::fpsr(cpu)) << std::hex << c.opmode;
		EXPECT_TRUE(same(x80(src), core::fpr(cpu)[3]));
	}
}

TEST(M68kFpuOps, TwoCpusWithTheirOwnRounding)
{
	// one rounds toward zero in single precision, the other up in double; in turn
	m68k_rig zero(M68030), up(M68030);
	core::fpcr(zero.cpu()) = 0x50;
	core::fpcr(up.cpu()) = 0xb0;
	for (int i = 0; i < 3; i++)
		for (m68k_rig *rig : { &zero, &up })
		{
			m68000_base_device &cpu = rig->cpu();
			core::fpr(cpu)[0] = x80(1.0L);
			core::fpr(cpu)[1] = x80(3.0L);
			rig->exec({ 0xf200, fp_reg(1, 0, 0x20) });
		}
	EXPECT_EQ((long double)std::bit_cast<float>(0x3eaaaaaaU), host(core::fpr(zero.cpu())[0]));
	EXPECT_EQ((long double)std::nextafter(1.0 / 3.0, 1.0), host(core::fpr(up.cpu())[0]));
	// the host's own rounding is back to nearest
	EXPECT_EQ(FE_TONEAREST, std::fegetround());
}

TEST(M68kFpuOps, ControlRegisterMoves)
{
	m68k_rig rig(M68030);
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	// FMOVEM.L FPCR/FPSR/FPIAR,-(A7) then (A7)+: FPCR lowest, A7 back where it was
	r[15] = 0x3100;
	core::fpcr(cpu) = 0x70;
	core::fpsr(cpu) = 0x08000000;
	core::fpiar(cpu) = 0x12345678;
	EXPECT_EQ(10, rig.exec({ 0xf227, 0xbc00 }));
	EXPECT_EQ(0x30f4U, r[15]);
	EXPECT_EQ(0x70U, rig.peek32(0x30f4));
	EXPECT_EQ(0x08000000U, rig.peek32(0x30f8));
	EXPECT_EQ(0x12345678U, rig.peek32(0x30fc));
	core::fpcr(cpu) = core::fpsr(cpu) = core::fpiar(cpu) = 0;
	rig.exec({ 0xf21f, 0x9c00 });
	EXPECT_EQ(0x3100U, r[15]);
	EXPECT_EQ(0x70U, core::fpcr(cpu));
	EXPECT_EQ(0x08000000U, core::fpsr(cpu));
	EXPECT_EQ(0x12345678U, core::fpiar(cpu));
	// FMOVEM.L #imm,FPCR/FPSR takes two longs; nothing selected still costs 10
	EXPECT_EQ(10, rig.exec({ 0xf23c, 0x9800, 0x0000, 0x00b0, 0x0400, 0x0000 }));
	EXPECT_EQ(0xb0U, core::fpcr(cpu));
	EXPECT_EQ(0x04000000U, core::fpsr(cpu));
	EXPECT_EQ(m68k_rig::CODE + 12, core::pc(cpu));
	EXPECT_EQ(10, rig.exec({ 0xf200, 0xa000 }));
	// FMOVE.L FPSR,D0 and FPIAR to A1
	rig.exec({ 0xf200, 0xa800 });
	EXPECT_EQ(0x04000000U, r[0]);
	rig.exec({ 0xf209, 0xa400 });
	EXPECT_EQ(0x12345678U, r[9]);
	EXPECT_EQ("M68kFPU: READ_EA_32: unhandled mode 1, reg 1 at 00001004\n", vexo_test::fatal_text([&] () { rig.exec({ 0xf209, 0x8400 }); }));
	EXPECT_EQ("M68kFPU: WRITE_EA_32: unhandled mode 7, reg 4 at 00001004\n", vexo_test::fatal_text([&] () { rig.exec({ 0xf23c, 0xa400 }); }));
	// FPCR 0x70, 0xb0 and 0xc0: single rounding up, double rounding up, extended to nearest
	// (-1/3 to nearest in single precision would round away from zero)
	struct fpcr_case { u32 fpcr; long double fpn, want; };
	const fpcr_case fpcrs[] = { { 0x70, -1.0L, -(long double)std::bit_cast<float>(0x3eaaaaaaU) },
			{ 0xb0, 1.0L, (long double)std::nextafter(1.0 / 3.0, 1.0) }, { 0xc0, 1.0L, 1.0L / 3.0L } };
	for (fpcr_case const &c : fpcrs)
	{
		rig.exec({ 0xf23c, 0x9000, u16(c.fpcr >> 16), u16(c.fpcr) });
		core::fpr(cpu)[0] = x80(c.fpn);
		core::fpr(cpu)[1] = x80(3.0L);
		rig.exec({ 0xf200, fp_reg(1, 0, 0x20) });
		EXPECT_EQ(c.want, host(core::fpr(cpu)[0])) << std::hex << c.fpcr;
	}
}

TEST(M68kFpuOps, DataRegisterListsAndImages)
{
	m68k_rig rig(M68030);
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	for (int i = 0; i < 8; i++)
		core::fpr(cpu)[i] = int32_to_floatx80(i + 1);
	// mode 2 static, FP0/FP1 (bits 7 and 6) at (A0): FP1 at the lower address
	r[8] = 0x3000;
	EXPECT_EQ(4, rig.exec({ 0xf210, 0xf0c0 }));
	EXPECT_TRUE(same(int32_to_floatx80(2), floatx80{ rig.peek16(0x3000), (u64(rig.peek32(0x3004)) << 32) | rig.peek32(0x3008) }));
	EXPECT_TRUE(same(int32_to_floatx80(1), floatx80{ rig.peek16(0x300c), (u64(rig.peek32(0x3010)) << 32) | rig.peek32(0x3014) }));
	// mode 0 under -(A0) with FP0/FP1 (bits 0 and 1): FP0 at the higher address
	r[8] = 0x3100;
	rig.exec({ 0xf220, 0xe003 });
	EXPECT_EQ(0x30e8U, r[8]);
	EXPECT_EQ(int32_to_floatx80(2).high, rig.peek16(0x30e8));
	EXPECT_EQ(int32_to_floatx80(1).low >> 32, rig.peek32(0x30f8));
	// then the load of mode 2 under (A0)+ with bits 7 and 6 puts both back
	core::fpr(cpu)[0] = core::fpr(cpu)[1] = int32_to_floatx80(0);
	rig.exec({ 0xf218, 0xd0c0 });
	EXPECT_EQ(0x3100U, r[8]);
	EXPECT_TRUE(same(int32_to_floatx80(1), core::fpr(cpu)[0]));
	EXPECT_TRUE(same(int32_to_floatx80(2), core::fpr(cpu)[1]));
	// a dynamic list from D2 (store mode 1): bit i selects FPi
	r[2] = 0x04;
	r[8] = 0x3200;
	EXPECT_EQ(2, rig.exec({ 0xf210, 0xe820 }));
	EXPECT_EQ(int32_to_floatx80(3).low >> 32, rig.peek32(0x3204));
	// an empty list moves nothing, (d16,A0) still takes its word
	int const nop = rig.exec({ 0x4e71 });
	EXPECT_EQ(nop, rig.exec({ 0xf228, 0xf000, 0x0010, 0x4e71 }));
	EXPECT_EQ(m68k_rig::CODE + 8, core::pc(cpu));
	EXPECT_EQ("M680x0: FMOVEM: mode 3 unimplemented at 00001000\n", vexo_test::fatal_text([&] () { rig.exec({ 0xf210, 0xf8ff }); }));
	EXPECT_EQ("M680x0: FMOVEM: mode 0 unimplemented at 00001000\n", vexo_test::fatal_text([&] () { rig.exec({ 0xf210, 0xc0ff }); }));
	EXPECT_EQ("M68kFPU: WRITE_EA_FPE: unhandled mode 7, reg 1, at 00001004\n", vexo_test::fatal_text([&] () { rig.exec({ 0xf239, 0xf001 }); }));
}

TEST(M68kFpuOps, StateFrames)
{
	struct frame_case { device_type type; u32 format; u32 drop; };
	const frame_case frames[] = { { M68030, 0x1f180000, 32 }, { M68040, 0x41000000, 8 } };
	for (frame_case const &f : frames)
	{
		m68k_rig rig(f.type);
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		SCOPED_TRACE(cpu.shortname());
		// FSAVE -(A7): the frame at the new A7, 4 bytes left unwritten above it
		r[15] = 0x3100;
		rig.poke32(0x30fc, 0xdeadbeef);
		EXPECT_EQ(0, rig.exec({ 0xf327, 0x4e71 }) - rig.exec({ 0x4e71 }));
		r[15] = 0x3100;
		rig.exec({ 0xf327 });
		EXPECT_EQ(0x3100 - f.drop, r[15]);
		EXPECT_EQ(f.format, rig.peek32(r[15]));
		EXPECT_EQ(0xdeadbeefU, rig.peek32(0x30fc));
		// FRESTORE (A7)+ undoes it
		rig.exec({ 0xf35f });
		EXPECT_EQ(0x3100U, r[15]);
		// a null frame: the reset state, and FSAVE then writes one zero long
		core::fpcr(cpu) = 0x30;
		rig.poke32(0x3000, 0);
		r[8] = 0x3000;
		rig.exec({ 0xf350 });
		EXPECT_EQ(0U, core::fpcr(cpu));
		EXPECT_TRUE(same(floatx80{ 0x7fff, 0xffffffffffffffffULL }, core::fpr(cpu)[5]));
		r[15] = 0x3100;
		rig.poke32(0x30fc, 0xffffffff);
		rig.exec({ 0xf327 });
		EXPECT_EQ(0x30fcU, r[15]);
		EXPECT_EQ(0U, rig.peek32(0x30fc));
		// after a general instruction the idle frame again
		rig.exec({ 0xf200, 0x0000 });
		r[8] = 0x3000;
		rig.exec({ 0xf310 });
		EXPECT_EQ(f.format, rig.peek32(0x3000));
		EXPECT_EQ("M68kFPU: FSAVE unhandled mode 0 reg 0 at 1002\n", vexo_test::fatal_text([&] () { rig.exec({ 0xf300 }); }));
		EXPECT_EQ("M68kFPU: FRESTORE unhandled mode 4 reg 7 at 1002\n", vexo_test::fatal_text([&] () { rig.exec({ 0xf367 }); }));
	}
}

} // anonymous namespace
