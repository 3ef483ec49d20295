// The debugger's registers: one table of entries per variant, the stack
// pointer views, SR writes with their banking, hook and interrupt check, the
// flags text, and the FP registers' text against MPFR's rounding.
#include "m68k_test_support.h"

#include "strformat.h"

#include <gtest/gtest.h>

#include <mpfr.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

using m68k_test::core;
using m68k_test::m68k_machine;

// What sets one variant's register list apart: the entries after the common ones, whether the
// supervisor stack appears as ISP and MSP or as SSP, and the hex digits of an address (6 for 24
// bits, 8 for 32).
struct view_case
{
	device_type type;
	std::vector<std::pair<int, const char *>> extra;
	bool isp_msp;
	int address_digits;
};

std::vector<std::pair<int, const char *>> view_of(const view_case &v)
{
	// the state interface names the generic flags and stack entries itself
	std::vector<std::pair<int, const char *>> entries = {
		{ -1, "PC" }, { -2, "CURPC" }, { 5, "SR" }, { -4, "CURFLAGS" }, { 1, "SP" }, { -3, "CURSP" }, { 3, "USP" } };
	// ISP and SSP share index 2, so a variant shows one or the other; MSP at index 4 comes with
	// ISP.
	if (v.isp_msp)
	{
		entries.push_back({ 2, "ISP" });
		entries.push_back({ 4, "MSP" });
	}
	else
	{
		entries.push_back({ 2, "SSP" });
	}
	static const char *const d[8] = { "D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7" };
	static const char *const a[8] = { "A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7" };
	for (int i = 0; i < 8; i++)
		entries.push_back({ 14 + i, d[i] });
	for (int i = 0; i < 8; i++)
		entries.push_back({ 22 + i, a[i] });
	// These follow the data and address registers although their indexes are lower: the list is in
	// the order the device gives its entries, which the test compares position by position.
	entries.push_back({ 11, "IR" });
	entries.push_back({ 12, "PREF_ADDR" });
	entries.push_back({ 13, "PREF_DATA" });
	entries.insert(entries.end(), v.extra.begin(), v.extra.end());
	return entries;
}

const std::vector<std::pair<int, const char *>> control_010 = { { 7, "SFC" }, { 8, "DFC" }, { 6, "VBR" } };
const std::vector<std::pair<int, const char *>> control_020 = { { 7, "SFC" }, { 8, "DFC" }, { 6, "VBR" }, { 9, "CACR" }, { 10, "CAAR" } };

// Concatenates the groups in the order given, which becomes the expected order of entries. One-off
// groups can be written inline as nested braces.
std::vector<std::pair<int, const char *>> join(std::initializer_list<std::vector<std::pair<int, const char *>>> parts)
{
	std::vector<std::pair<int, const char *>> result;
	for (const auto &p : parts)
		result.insert(result.end(), p.begin(), p.end());
	return result;
}

// The indexes carry on from A7, which view_of puts at 22 + 7 = 29.
const std::vector<std::pair<int, const char *>> fpu = {
	{ 30, "FP0" }, { 31, "FP1" }, { 32, "FP2" }, { 33, "FP3" }, { 34, "FP4" }, { 35, "FP5" }, { 36, "FP6" }, { 37, "FP7" },
	{ 38, "FPSR" }, { 39, "FPCR" } };

TEST(M68kState, RegisterViewByVariant)
{
	// An index does not fix the symbol: 43 is SRP_APTR on the 68030 and SRP on the 68040. The
	// order inside a group counts too, so PSR (47) stands before TT0 (45).
	const view_case cases[] = {
		{ M68000, { }, false, 6 },
		{ M68008, { }, false, 6 },
		{ M68010, control_010, false, 6 },
		{ M68EC020, control_020, true, 6 },
		{ M68020, control_020, true, 8 },
		// the state is defined before the PMMU is flagged
		{ M68020PMMU, control_020, true, 8 },
		{ M68030, join({ control_020, fpu, { { 44, "TC" }, { 47, "PSR" }, { 45, "TT0" }, { 46, "TT1" },
				{ 40, "CRP_LIMIT" }, { 41, "CRP_APTR" }, { 42, "SRP_LIMIT" }, { 43, "SRP_APTR" } } }), true, 8 },
		{ M68EC030, join({ control_020, fpu }), true, 8 },
		{ M68EC040, join({ control_020, fpu }), true, 8 },
		{ M68LC040, { { 44, "TC" }, { 47, "PSR" } }, false, 8 },
		{ M68040, join({ control_020, fpu, { { 44, "TC" }, { 47, "PSR" }, { 48, "ITT0" }, { 49, "ITT1" }, { 50, "DTT0" },
				{ 51, "DTT1" }, { 52, "URP" }, { 43, "SRP" } } }), true, 8 },
		{ FSCPU32, control_020, true, 8 },
		{ MCF5206E, { }, false, 8 },
	};
	for (const view_case &v : cases)
	{
		m68k_machine m(m68k_test::of(v.type));
		SCOPED_TRACE(m.cpu().shortname());
		std::vector<std::pair<int, std::string>> got;
		for (const auto &entry : m.cpu().state_entries())
			got.push_back({ entry->index(), entry->symbol() });
		auto const expected = view_of(v);
		// This is fatal because the loop below indexes both lists by the size of got.
		ASSERT_EQ(expected.size(), got.size());
		for (std::size_t i = 0; i < got.size(); i++)
		{
			EXPECT_EQ(expected[i].first, got[i].first) << i;
			EXPECT_EQ(expected[i].second, got[i].second) << i;
		}
		EXPECT_EQ(v.address_digits, m.cpu().state_string_max_length(STATE_GENERIC_PC));
		EXPECT_EQ(v.address_digits, m.cpu().state_string_max_length(M68K_PREF_ADDR));
		EXPECT_EQ(4, m.cpu().state_string_max_length(M68K_SR));
		EXPECT_EQ(8, m.cpu().state_string_max_length(M68K_D0));
		// The lookup skips variants without the entry. That hides no missing register, since the
		// comparison above has already fixed which entries exist.
		if (m.cpu().state_find_entry(M68K_SFC))
		{
			EXPECT_EQ(1, m.cpu().state_string_max_length(M68K_SFC));
		}
		if (m.cpu().state_find_entry(M68K_MMU_SR))
		{
			EXPECT_EQ(4, m.cpu().state_string_max_length(M68K_MMU_SR));
		}
	}
}

TEST(M68kState, PcDropsHighBitsOnA24BitCpu)
{
	m68k_machine m;
	// The upper byte is masked off, so 0x12345678 becomes 0x345678, and the one write sets both pc
	// and ppc.
	m.cpu().set_state_int(STATE_GENERIC_PC, 0x12345678);
	EXPECT_EQ(0x345678U, core::pc(m.cpu()));
	EXPECT_EQ(0x345678U, core::ppc(m.cpu()));
	EXPECT_EQ("345678", m.cpu().state_string(STATE_GENERIC_PC));
}

TEST(M68kState, UserStackPointerInEachMode)
{
	m68k_machine m(m68k_test::of(M68020));
	m68000_base_device &cpu = m.cpu();
	// Entry 15 is the live A7. The stack pointers not in use rest in sp_bank: slot 0 for user, 4
	// for interrupt and 6 for master.
	core::da_regs(cpu)[15] = 0x4000;
	// In supervisor mode the user pointer is banked, so the write lands in slot 0 and A7 stays.
	// ISP is the active stack here and is read from A7.
	cpu.set_state_int(M68K_USP, 0x1111);
	EXPECT_EQ(0x1111U, core::sp_bank(cpu)[0]);
	EXPECT_EQ(0x4000U, core::da_regs(cpu)[15]);
	EXPECT_EQ(0x4000U, cpu.state_int(M68K_ISP));

	// Dropping S saves A7 (0x4000) to its bank slot and loads 0x1111 from slot 0. From here USP
	// means the live A7, while ISP comes from the bank.
	core::set_sr_noint(cpu, 0x0000);
	EXPECT_EQ(0x1111U, core::da_regs(cpu)[15]);
	cpu.set_state_int(M68K_USP, 0x2222);
	EXPECT_EQ(0x2222U, core::da_regs(cpu)[15]);
	EXPECT_EQ(0x4000U, cpu.state_int(M68K_ISP));
	cpu.set_state_int(M68K_MSP, 0x6666);
	EXPECT_EQ(0x6666U, core::sp_bank(cpu)[6]);
	EXPECT_EQ(0x2222U, cpu.state_int(M68K_USP));
}

TEST(M68kState, SupervisorWriteOfSrBanksTheStackAndTellsTheDebugger)
{
	m68k_test::machine_setup setup = m68k_test::of(M68020);
	// This has to be set before the machine is built from setup.
	setup.debugger = true;
	m68k_machine m(setup);
	m68000_base_device &cpu = m.cpu();
	core::set_sr_noint(cpu, 0x0000);
	ASSERT_NE(nullptr, cpu.debug());
	// The stack values go in after the switch to user mode, because that switch itself exchanges
	// A7 with the bank and would overwrite them.
	core::da_regs(cpu)[15] = 0x1111;
	core::sp_bank(cpu)[4] = 0x3000;
	// Raising S from user mode must trigger the privilege hook exactly once, with A7 saved to slot
	// 0 and reloaded from slot 4.
	EXPECT_EQ(1, m.privilege_stops([&] { cpu.set_state_int(M68K_SR, 0x2700); }));
	EXPECT_EQ(0x1111U, core::sp_bank(cpu)[0]);
	EXPECT_EQ(0x3000U, core::da_regs(cpu)[15]);
	EXPECT_EQ(0x2700U, cpu.state_int(M68K_SR));
}

TEST(M68kState, LoweringTheMaskTakesAPendingInterrupt)
{
	m68k_machine m;
	m68000_base_device &cpu = m.cpu();
	// Vector 29 is the level 5 autovector (24 + 5), so its handler address is stored at 29 * 4 =
	// 0x74.
	m.poke32(29 * 4, 0x00000700);
	core::da_regs(cpu)[15] = 0x1000;
	core::icount(cpu) = 100;
	core::set_input(cpu, 5, LINE_ASSERT);
	// A7 has not moved, so no exception frame was pushed: the interrupt is still held off by the
	// mask.
	EXPECT_EQ(0x1000U, core::da_regs(cpu)[15]);
	// The interrupt is taken inside this write, with no instruction run. The mask rises to 5, and
	// the frame takes 6 bytes: 2 for SR and 4 for PC.
	cpu.set_state_int(M68K_SR, 0x2000);
	EXPECT_EQ(0x700U, core::pc(cpu));
	EXPECT_EQ(0x500U, core::int_mask(cpu));
	EXPECT_EQ(0x1000U - 6, core::da_regs(cpu)[15]);
}

TEST(M68kState, FlagsText)
{
	m68k_machine m(m68k_test::of(M68020));
	struct flags_case { u32 sr; const char *text; };
	// One character per SR bit, from bit 15 down, with a dot for a clear bit. 0x2704 sets bits 13,
	// 10-8 and 2, which gives S, III and Z.
	const flags_case cases[] = {
		{ 0x2704, "..S..III.....Z.." },
		{ 0xf71f, "TtSM.III...XNZVC" },
		{ 0x0000, "................" },
	};
	for (const flags_case &c : cases)
	{
		core::set_sr_noint(m.cpu(), c.sr);
		EXPECT_EQ(c.text, m.cpu().state_string(STATE_GENERIC_FLAGS)) << std::hex << c.sr;
	}
}

TEST(M68kState, WritingAnFpEntryLeavesTheRegister)
{
	m68k_machine m(m68k_test::of(M68030));
	// This is 1.0: the biased exponent 0x3fff stands for 2^0 and the top bit of low is the
	// explicit integer bit.
	core::fpr(m.cpu())[3] = floatx80{ 0x3fff, 0x8000000000000000ULL };
	m.cpu().set_state_int(M68K_FP3, 0x1234);
	EXPECT_EQ(0x3fff, core::fpr(m.cpu())[3].high);
	EXPECT_EQ(0x8000000000000000ULL, core::fpr(m.cpu())[3].low);
	EXPECT_EQ("1.000000", core::string_export(m.cpu(), M68K_FP3));
}

// the value of an 80-bit register rounded to double by MPFR
double mpfr_double(floatx80 value)
{
	int const exponent = value.high & 0x7fff;
	bool const negative = value.high & 0x8000;
	mpfr_t x;
	// 64 bits hold the whole significand exactly, so the one rounding happens in mpfr_get_d. A
	// smaller precision would round twice and could spoil ties.
	mpfr_init2(x, 64);
	if (exponent == 0x7fff)
	{
		// The shift drops the integer bit, so infinity is recognised by an empty fraction whether
		// or not that bit is set.
		if ((value.low << 1) == 0)
			mpfr_set_inf(x, negative ? -1 : 1);
		else
			mpfr_set_nan(x);
	}
	else
	{
		// mpfr_set_ui_2exp takes an unsigned long; with a 32-bit one the upper half of low would
		// be lost.
		static_assert(sizeof(unsigned long) == 8);
		// The value is low * 2^(exponent - 16383 - 63): for 1.0 that is 2^63 * 2^-63. Unnormals
		// need no case of their own, as 0x4000000000000000 at 0x3fff simply gives 0.5. Exponent 0
		// needs none either, since such values lie far below the smallest double and round to 0.
		mpfr_set_ui_2exp(x, value.low, exponent - 16383 - 63, MPFR_RNDN);
		// The sign is applied last, so a zero significand with the sign bit set comes out as -0,
		// which the bitwise comparison tells from +0.
		if (negative)
			mpfr_neg(x, x, MPFR_RNDN);
	}
	double const result = mpfr_get_d(x, MPFR_RNDN);
	mpfr_clear(x);
	return result;
}

TEST(M68kState, FpTextEqualsMpfr)
{
	// A double drops the low 11 bits of the significand, so 0x400 is exactly half a unit: ...0400
	// goes down to even, ...0c00 goes up to ...1000, and ...0401 is past the tie and goes up.
	// Exponent 0x3bcd is 16383 - 1074, the smallest double denormal.
	std::vector<floatx80> values = {
		{ 0x3fff, 0x8000000000000000ULL }, { 0xc000, 0xa000000000000000ULL }, { 0x3ffd, 0xaaaaaaaaaaaaaaabULL },
		// ties to even at the 53rd bit, both ways
		{ 0x3fff, 0x8000000000000400ULL }, { 0x3fff, 0x8000000000000c00ULL }, { 0x3fff, 0x8000000000000401ULL },
		// unnormals: the integer bit clear
		{ 0x3fff, 0x4000000000000000ULL }, { 0x4010, 0x0000000000012345ULL },
		// the largest double, rounding up to infinity, overflow
		{ 0x43fe, 0xfffffffffffff800ULL }, { 0x43fe, 0xfffffffffffffc00ULL }, { 0x7ffe, 0xffffffffffffffffULL },
		// double denormals, the smallest, half of it (ties to 0) and a bit above
		{ 0x3c00, 0x8000000000000000ULL }, { 0x3bcd, 0x8000000000000000ULL }, { 0x3bcc, 0x8000000000000000ULL },
		{ 0x3bcc, 0x8000000000000001ULL }, { 0x3bcb, 0xffffffffffffffffULL }, { 0x3be0, 0xc000000000000001ULL },
		// extended denormals, zero, infinities
		{ 0x0000, 0x0000000000000001ULL }, { 0x0000, 0 }, { 0x8000, 0 }, { 0x7fff, 0x8000000000000000ULL }, { 0xffff, 0x8000000000000000ULL },
	};
	// the NaNs are checked apart below
	auto const is_nan = [] (const floatx80 &v) { return ((v.high & 0x7fff) == 0x7fff) && (v.low << 1); };
	// The fixed seed yields the same values on each run, so a mismatch can be reproduced.
	std::mt19937_64 random(680);
	for (int i = 0; i < 2000; i++)
	{
		// around both ends of the double range and the ordinary middle
		static const int centres[3] = { 0x3c00, 0x3fff, 0x43ff };
		// The exponents run from 40 below a centre to 39 above. 0x3c00 is 16383 - 1023, where
		// doubles turn denormal, and 0x43ff is 16383 + 1024, where they overflow.
		u16 const exponent = u16(centres[i % 3] + int(random() % 80) - 40);
		// The shift by 0 to 2 places clears the integer bit in many values, mixing unnormals with
		// normal numbers.
		values.push_back({ u16(exponent | ((i & 8) ? 0x8000 : 0)), random() >> (random() % 3) });
	}

	m68k_machine m(m68k_test::of(M68030));
	int mismatches = 0;
	for (const floatx80 &v : values)
	{
		if (is_nan(v))
			continue;
		core::fpr(m.cpu())[0] = v;
		double const expected = mpfr_double(v);
		double const got = floatx80_to_float64(v);
		u64 expected_bits, got_bits;
		// Comparing bits and not values tells -0 from +0, which == would treat as equal.
		std::memcpy(&expected_bits, &expected, 8);
		std::memcpy(&got_bits, &got, 8);
		if ((expected_bits != got_bits) || (util::string_format("%f", expected) != core::string_export(m.cpu(), M68K_FP0)))
		{
			// Reports stop after ten, but the count goes on, so the final check shows the full
			// total.
			if (++mismatches <= 10)
				ADD_FAILURE() << util::string_format("%04x %016x: MPFR %a, core %a (%s)", v.high, v.low, expected, got, core::string_export(m.cpu(), M68K_FP0));
		}
	}
	EXPECT_EQ(0, mismatches);

	// NaNs: no rounding to compare and MPFR gives them no sign, only that a NaN stays one
	for (u16 const high : { u16(0x7fff), u16(0xffff) })
	{
		floatx80 const nan{ high, 0xc000000000000000ULL };
		EXPECT_TRUE(std::isnan(mpfr_double(nan)));
		EXPECT_TRUE(std::isnan(floatx80_to_float64(nan)));
	}
}

} // anonymous namespace
