// The FPU's entry words: line F without the unit, FBcc and FScc with their
// charges, the 32 predicates over N, Z and NaN, FMOVE out to .L, .S and .D
// against MPFR's rounding of the same 80-bit values in all four modes, the
// .W and .B range flags, FTRAPcc skipping its operand before it traps, and
// the fatal texts of the forms not carried out.
#include "m68k_rig.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <mpfr.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <random>

namespace {
namespace m68k_fpu_entry_checks {

using m68k_test::core;
using m68k_test::m68k_rig;

constexpr u32 FPSR_N = 0x08000000;
constexpr u32 FPSR_Z = 0x04000000;
constexpr u32 FPSR_NAN = 0x01000000;

TEST(M68kFpuEntry, LineFWithoutTheUnit)
{
	for (device_type type : { std::cref(M68020), std::cref(M68EC020), std::cref(M68EC040), std::cref(M68LC040) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		ASSERT_EQ(0, core::has_fpu(cpu));
		for (u32 word = 0xf200; word < 0xf400; word++)
		{
			// the 68020's F248 and F278 words are the coprocessor handlers', line F as well
			core::da_regs(cpu)[15] = m68k_rig::SSP;
			int const cycles = rig.exec({ u16(word), 0x0000, 0x0000, 0x0000 });
			ASSERT_EQ(rig.sled() + 0xb00, core::pc(cpu)) << std::hex << word;
			ASSERT_EQ(m68k_rig::CODE, rig.peek32(m68k_rig::SSP - 6)) << std::hex << word;
			ASSERT_EQ(20, cycles) << std::hex << word;
		}
	}
}

TEST(M68kFpuEntry, BranchesAndSets)
{
	m68k_rig rig(M68020FPU);
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	// FBEQ.W +$10 at $1000: taken to $1012, else $1004; 7 either way
	core::fpsr(cpu) = FPSR_Z;
	EXPECT_EQ(7, rig.exec({ 0xf281, 0x0010 }));
	EXPECT_EQ(0x1012U, core::pc(cpu));
	core::fpsr(cpu) = 0;
	EXPECT_EQ(7, rig.exec({ 0xf281, 0x0010 }));
	EXPECT_EQ(0x1004U, core::pc(cpu));
	// FBT.W $8000 at $10000 jumps back to $8002
	EXPECT_EQ(7, rig.exec({ 0xf28f, 0x8000 }, 0x10000));
	EXPECT_EQ(0x8002U, core::pc(cpu));
	// FBT.L +$10000 from its displacement at $1002
	EXPECT_EQ(7, rig.exec({ 0xf2cf, 0x0001, 0x0000 }));
	EXPECT_EQ(0x11002U, core::pc(cpu));
	// FSEQ D0 writes the whole register; FSNE (A0) one byte
	r[0] = 0xaabbccdd;
	core::fpsr(cpu) = FPSR_Z;
	EXPECT_EQ(7, rig.exec({ 0xf240, 0x0001 }));
	EXPECT_EQ(0xffU, r[0]);
	EXPECT_EQ(m68k_rig::CODE + 4, core::pc(cpu));
	r[8] = 0x3000;
	rig.poke8(0x3000, 0x55);
	EXPECT_EQ(7, rig.exec({ 0xf250, 0x000e }));
	EXPECT_EQ(0x00, rig.peek8(0x3000));
	ASSERT_EQ(1U, rig.data_log().size());
	EXPECT_EQ('w', rig.data_log()[0].dir);
	EXPECT_EQ(1, rig.data_log()[0].size);
	// the general handler clears the just-reset state
	core::fpu_just_reset(cpu) = 1;
	rig.exec({ 0xf281, 0x0010 });
	EXPECT_EQ(0, core::fpu_just_reset(cpu));
}

TEST(M68kFpuEntry, ThePredicatesOverNZAndNan)
{
	// bit b of a row: the predicate with N = b & 4, Z = b & 2, NaN = b & 1
	const u8 truth[16] = {
		0x00,   // F
		0xcc,   // EQ: Z
		0x01,   // OGT: not (NaN or Z or N)
		0xcd,   // OGE: Z or not (NaN or N)
		0x10,   // OLT: N and not (NaN or Z)
		0xdc,   // OLE: Z or (N and not NaN)
		0x11,   // OGL: not (NaN or Z)
		0x55,   // OR: not NaN
		0xaa,   // UN: NaN
		0xee,   // UEQ: NaN or Z
		0xab,   // UGT: NaN or not (N or Z)
		0xef,   // UGE: NaN or Z or not N
		0xba,   // ULT: NaN or (N and not Z)
		0xfe,   // ULE: NaN or Z or N
		0x33,   // NE: not Z
		0xff,   // T
	};
	m68k_rig rig(M68030);
	m68000_base_device &cpu = rig.cpu();
	for (u32 predicate = 0; predicate < 32; predicate++)
		for (u32 b = 0; b < 8; b++)
		{
			core::fpsr(cpu) = ((b & 4) ? FPSR_N : 0) | ((b & 2) ? FPSR_Z : 0) | ((b & 1) ? FPSR_NAN : 0) | 0x02000000;
			rig.exec({ 0xf240, u16(predicate) });
			EXPECT_EQ(((truth[predicate & 15] >> b) & 1) ? 0xffU : 0U, core::da_regs(cpu)[0]) << "predicate " << predicate << " flags " << b;
		}
}

// the 80-bit value in MPFR, exactly
void to_mpfr(mpfr_t x, floatx80 value)
{
	int const exponent = value.high & 0x7fff;
	if (exponent == 0x7fff)
		mpfr_set_inf(x, (value.high & 0x8000) ? -1 : 1);
	else
	{
		static_assert(sizeof(unsigned long) == 8);
		mpfr_set_ui_2exp(x, value.low, std::max(exponent, 1) - 16383 - 63, MPFR_RNDN);
		if (value.high & 0x8000)
			mpfr_neg(x, x, MPFR_RNDN);
	}
}

TEST(M68kFpuEntry, FmoveOutAgainstMpfrInEveryMode)
{
	std::vector<floatx80> values = {
		{ 0x3fff, 0x8000000000000000ULL }, { 0xbffe, 0xc000000000000000ULL }, { 0x401d, 0xffffffff80000000ULL },
		{ 0x401e, 0x8000000000000000ULL }, { 0xc01e, 0x8000000000000000ULL }, { 0xc01e, 0x8000000100000000ULL },
		{ 0x7fff, 0x8000000000000000ULL }, { 0xffff, 0x8000000000000000ULL }, { 0x0000, 0x0000000000000001ULL },
		{ 0x3f80, 0x8000000000000000ULL }, { 0x3c00, 0x8000000000000001ULL }, { 0x7ffe, 0xffffffffffffffffULL },
	};
	std::mt19937_64 random(78);
	for (int i = 0; i < 3000; i++)
	{
		// integers near the 32-bit range, singles' and doubles' normal and denormal ends
		static const int centres[6] = { 0x3fff, 0x401e, 0x3f81, 0x407f, 0x3c01, 0x43ff };
		u16 const exponent = u16(centres[i % 6] + int(random() % 64) - 32);
		values.push_back({ u16(exponent | ((i & 16) ? 0x8000 : 0)), random() | (u64(1) << 63) });
	}
	const mpfr_rnd_t modes[4] = { MPFR_RNDN, MPFR_RNDZ, MPFR_RNDD, MPFR_RNDU };
	m68k_rig rig(M68040);
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	mpfr_t x, rounded;
	mpfr_init2(x, 64);
	mpfr_init2(rounded, 64);
	int mismatches = 0;
	for (const floatx80 &v : values)
		for (u32 mode = 0; mode < 4; mode++)
		{
			to_mpfr(x, v);
			core::fpr(cpu)[2] = v;
			core::fpcr(cpu) = mode << 4;
			core::fpsr(cpu) = 0;
			// FMOVE.L FP2,D0
			EXPECT_EQ(12, rig.exec({ 0xf200, 0x6100 }));
			mpfr_rint(rounded, x, modes[mode]);
			u32 want_l;
			if (mpfr_cmp_si(rounded, 2147483647) > 0)
				want_l = 0x7fffffff;
			else if (mpfr_cmp_si(rounded, -2147483647 - 1) < 0)
				want_l = 0x80000000;
			else
				want_l = u32(mpfr_get_si(rounded, MPFR_RNDN));
			// FMOVE.S FP2,D1 and FMOVE.D FP2,(A0)
			rig.exec({ 0xf201, 0x6500 });
			r[8] = 0x3000;
			rig.exec({ 0xf210, 0x7500 });
			u32 const want_s = std::bit_cast<u32>(mpfr_get_flt(x, modes[mode]));
			u64 const want_d = std::bit_cast<u64>(mpfr_get_d(x, modes[mode]));
			u64 const got_d = (u64(rig.peek32(0x3000)) << 32) | rig.peek32(0x3004);
			if ((r[0] != want_l) || (r[1] != want_s) || (got_d != want_d) || core::fpsr(cpu))
			{
				if (++mismatches <= 10)
					ADD_FAILURE() << util::string_format("%04x %016x mode %d: .L %08x want %08x, .S %08x want %08x, .D %016x want %016x, FPSR %08x",
							v.high, v.low, mode, r[0], want_l, r[1], want_s, got_d, want_d, core::fpsr(cpu));
			}
		}
	mpfr_clear(x);
	mpfr_clear(rounded);
	EXPECT_EQ(0, mismatches);
	// the host's own mode is left as it was
	EXPECT_EQ(FE_TONEAREST, std::fegetround());
}

TEST(M68kFpuEntry, WordAndByteRange)
{
	struct range_case { floatx80 value; u16 command; u32 d0; u32 fpsr; };
	const range_case cases[] = {
		// 40000.0 to .W: the low 16 bits of the 32-bit conversion, the whole register
		{ { 0x400e, 0x9c40000000000000ULL }, 0x7000, 0x00009c40, 0x2080 },
		{ { 0xc00d, 0x8000000000000000ULL }, 0x7000, 0x0000c000, 0 },
		{ { 0xc00e, 0x8000000000000000ULL }, 0x7000, 0x00008000, 0 },
		{ { 0xc00e, 0x8002000000000000ULL }, 0x7000, 0x00007ffe, 0x2080 },
		{ { 0x4005, 0xfe00000000000000ULL }, 0x7800, 0x0000007f, 0 },
		{ { 0x4006, 0x8000000000000000ULL }, 0x7800, 0x00000080, 0x2080 },
		{ { 0xc006, 0x8000000000000000ULL }, 0x7800, 0x00000080, 0 },
		{ { 0x7fff, 0xc000000000000000ULL }, 0x7800, 0x000000ff, 0x2080 },
	};
	m68k_rig rig(M68030);
	m68000_base_device &cpu = rig.cpu();
	for (const range_case &c : cases)
	{
		core::fpr(cpu)[0] = c.value;
		core::fpsr(cpu) = FPSR_Z;
		core::da_regs(cpu)[0] = 0xaaaaaaaa;
		EXPECT_EQ(12, rig.exec({ 0xf200, c.command }));
		EXPECT_EQ(c.d0, core::da_regs(cpu)[0]) << std::hex << c.value.high;
		EXPECT_EQ(FPSR_Z | c.fpsr, core::fpsr(cpu)) << std::hex << c.value.high;
	}
}

TEST(M68kFpuEntry, FtrapccSkipsItsOperandThenTraps)
{
	m68k_rig rig(M68030);
	m68000_base_device &cpu = rig.cpu();
	core::fpsr(cpu) = 0;
	// false (F): 0, 1 or 2 operand words read past, the row's 4
	struct skip { u16 opcode; u32 length; };
	for (const skip &s : { skip{ 0xf27c, 4 }, skip{ 0xf27a, 6 }, skip{ 0xf27b, 8 } })
	{
		EXPECT_EQ(4, rig.exec({ s.opcode, 0x0000, 0x4afc, 0x4afc }));
		EXPECT_EQ(m68k_rig::CODE + s.length, core::pc(cpu));
		// true (T): vector 7, the next instruction's address in the frame
		core::da_regs(cpu)[15] = m68k_rig::SSP;
		EXPECT_EQ(4 + 20, rig.exec({ s.opcode, 0x000f, 0x4afc, 0x4afc }));
		EXPECT_EQ(rig.sled() + 0x700, core::pc(cpu));
		EXPECT_EQ(m68k_rig::CODE + s.length, rig.peek32(m68k_rig::SSP - 10));
		EXPECT_EQ(0x201c, rig.peek16(m68k_rig::SSP - 6));
		EXPECT_EQ(m68k_rig::CODE, rig.peek32(m68k_rig::SSP - 4));
	}
}

TEST(M68kFpuEntry, FatalTextsOfTheFormsNotCarriedOut)
{
	struct fatal_case { device_type type; std::vector<u16> words; const char *text; };
	const fatal_case cases[] = {
		{ M68030, { 0xf240, 0x0020 }, "M68kFPU: test_condition: unhandled condition 20\n" },
		{ M68030, { 0xf2a0, 0x0000 }, "M68kFPU: test_condition: unhandled condition 20\n" },
		{ M68030, { 0xf27a, 0x0030, 0x0000 }, "M68kFPU: test_condition: unhandled condition 30\n" },
		{ M68040, { 0xf248, 0x0001, 0x0000 }, "M68kFPU: unimplemented main op 1 with mode 1 at 00001000\n" },
		{ M68030, { 0xf200, 0x2000 }, "M68kFPU: unimplemented subop 1 at 00001000\n" },
		{ M68030, { 0xf208, 0x7800 }, "M68kFPU: WRITE_EA_8: unhandled mode 1, reg 0, data 00000003 at 00001004\n" },
		{ M68030, { 0xf238, 0x7800, 0x3000 }, "M68kFPU: WRITE_EA_8: unhandled mode 7, reg 0 at 00001004\n" },
		{ M68030, { 0xf209, 0x7000 }, "M68kFPU: WRITE_EA_16: unhandled mode 1, reg 1, data 00000003 at 00001004\n" },
		{ M68030, { 0xf23b, 0x7000, 0x0000 }, "M68kFPU: WRITE_EA_16: unhandled mode 7, reg 3 at 00001004\n" },
		{ M68030, { 0xf23c, 0x6000 }, "M68kFPU: WRITE_EA_32: unhandled mode 7, reg 4 at 00001004\n" },
		{ M68030, { 0xf202, 0x7400 }, "M68kFPU: WRITE_EA_64: unhandled mode 0, reg 2, data 4008000000000000 at 00001004\n" },
		{ M68030, { 0xf238, 0x7400, 0x3000 }, "M68kFPU: WRITE_EA_64: unhandled mode 7, reg 0 at 00001004\n" },
	};
	for (const fatal_case &c : cases)
	{
		m68k_rig rig(c.type);
		m68000_base_device &cpu = rig.cpu();
		// 3.0 in FP0
		core::fpr(cpu)[0] = floatx80{ 0x4000, 0xc000000000000000ULL };
		EXPECT_EQ(c.text, vexo_test::fatal_text([&] () { rig.exec(c.words); }));
	}
}

} // namespace m68k_fpu_entry_checks
} // anonymous namespace
