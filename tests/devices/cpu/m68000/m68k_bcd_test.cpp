// ABCD, SBCD and NBCD on memory bytes and data registers, PACK and UNPK on
// the recording rig: every byte pair against m68k_alu_reference.py and the
// valid ones against plain decimal arithmetic, then the rows for
// invalid digits, the flags at the write, the address steps and the byte
// orders of PACK and UNPK.
#include "m68k_rig.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {
namespace m68k_bcd_checks {

using m68k_test::core;
using m68k_test::logged_access;
using m68k_test::m68k_rig;

using m68k_test::ccr;

struct bcd_case { std::string op; u32 s, d, ccr_in, result, ccr_out; int written; };

std::vector<bcd_case> read_bcd_cases()
{
	return m68k_test::read_model_cases<bcd_case>("m68k_bcd_cases.txt", [] (std::istream &file, bcd_case &c) {
		return bool(file >> c.op >> std::hex >> c.s >> c.d >> c.ccr_in >> c.result >> c.ccr_out >> std::dec >> c.written);
	});
}

// ABCD or SBCD -(A1),-(A0) with S at $3001 and D at $3101, or NBCD (A0) of S
// at $3101; returns the byte at $3101
u32 run_case(m68k_rig &rig, const bcd_case &c)
{
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	r[8] = (c.op == "nbcd") ? 0x3101 : 0x3102;
	r[9] = 0x3002;
	rig.poke8(0x3001, u8(c.s));
	rig.poke8(0x3101, u8((c.op == "nbcd") ? c.s : c.d));
	core::set_sr_noint(cpu, 0x2700 | c.ccr_in);
	rig.exec({ u16((c.op == "abcd") ? 0xc109 : (c.op == "sbcd") ? 0x8109 : 0x4810) });
	EXPECT_EQ(0x3101U, r[8]);
	return rig.peek8(0x3101);
}

// ABCD or SBCD D1,D0 with S in D1 and D in D0, or NBCD D0 of S; the upper
// bits of both registers are not the operands'; returns D0
u32 run_register_case(m68k_rig &rig, const bcd_case &c)
{
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	r[0] = 0x5a5a5a00 | ((c.op == "nbcd") ? c.s : c.d);
	r[1] = 0xa5a5a500 | c.s;
	core::set_sr_noint(cpu, 0x2700 | c.ccr_in);
	rig.exec({ u16((c.op == "abcd") ? 0xc101 : (c.op == "sbcd") ? 0x8101 : 0x4800) });
	EXPECT_EQ(0xa5a5a500U | c.s, r[1]);
	return r[0];
}

u32 decimal(u32 b) { return 10 * (b >> 4) + (b & 15); }
bool valid(u32 b) { return ((b >> 4) < 10) && ((b & 15) < 10); }

TEST(M68kBcd, AgainstTheModelAndDecimalArithmetic)
{
	std::vector<bcd_case> const cases = read_bcd_cases();
	ASSERT_EQ(2U * 65536 * 4 + 256 * 4, cases.size());
	int failures = 0;
	for (const bcd_case &c : cases)
	{
		if (c.op == "nbcd")
			continue;
		// valid digits: the decimal sum or difference modulo 100, X = C its
		// carry or borrow, Z only ever cleared
		if (!valid(c.s) || !valid(c.d))
			continue;
		u32 const x = (c.ccr_in >> 4) & 1;
		int const sum = (c.op == "abcd") ? int(decimal(c.d) + decimal(c.s) + x) : int(decimal(c.d)) - int(decimal(c.s)) - int(x);
		int const wrapped = (sum + 100) % 100;
		u32 const expected = u32(((wrapped / 10) << 4) | (wrapped % 10));
		bool const carry = (sum > 99) || (sum < 0);
		bool const z = (c.ccr_in & 4) && (expected == 0);
		if ((c.result != expected) || (((c.ccr_out >> 4) & 1) != carry) || ((c.ccr_out & 1) != carry) || (((c.ccr_out >> 2) & 1) != z))
		{
			ADD_FAILURE() << "model against decimal: " << c.op << std::hex << " s " << c.s << " d " << c.d << " ccr " << c.ccr_in;
			if (++failures > 10)
				return;
		}
	}
	for (device_type type : { std::cref(M68000), std::cref(M68020) })
	{
		m68k_rig rig(type);
		rig.logging = false;
		m68000_base_device &cpu = rig.cpu();
		for (std::size_t k = 0; k < cases.size(); k++)
		{
			// the 68020 takes a sample of every eighth case
			if ((type == M68020) && (k % 8))
				continue;
			const bcd_case &c = cases[k];
			u32 const result = run_case(rig, c);
			if ((result != c.result) || (ccr(cpu) != c.ccr_out))
			{
				ADD_FAILURE() << cpu.shortname() << " " << c.op << std::hex << " s " << c.s << " d " << c.d << " ccr " << c.ccr_in
						<< ": got " << result << " ccr " << ccr(cpu) << ", model " << c.result << " ccr " << c.ccr_out;
				if (++failures > 20)
					return;
			}
		}
	}
	// the register forms: the low byte of D0, or D0 whole when nothing is
	// written
	for (device_type type : { std::cref(M68000), std::cref(SCC68070_TEST), std::cref(M68010), std::cref(M68020) })
	{
		m68k_rig rig(type);
		rig.logging = false;
		m68000_base_device &cpu = rig.cpu();
		for (std::size_t k = 0; k < cases.size(); k++)
		{
			if ((type != M68000) && (k % 8))
				continue;
			const bcd_case &c = cases[k];
			u32 const before = 0x5a5a5a00 | ((c.op == "nbcd") ? c.s : c.d);
			u32 const expected = c.written ? ((before & 0xffffff00) | c.result) : before;
			u32 const d0 = run_register_case(rig, c);
			if ((d0 != expected) || (ccr(cpu) != c.ccr_out))
			{
				ADD_FAILURE() << cpu.shortname() << " register " << c.op << std::hex << " s " << c.s << " d " << c.d << " ccr "
						<< c.ccr_in << ": got " << d0 << " ccr " << ccr(cpu) << ", model " << c.result << " ccr " << c.ccr_out;
				if (++failures > 20)
					return;
			}
		}
	}
}

// the data accesses of the last instruction, the fetches left out
std::vector<logged_access> data_accesses(const m68k_rig &rig)
{
	std::vector<logged_access> out;
	for (const logged_access &a : rig.log)
		if ((a.fc & 3) == 1)
			out.push_back(a);
	return out;
}

TEST(M68kBcd, TheEdgeRowsAndTheFlagsAtTheWrite)
{
	struct edge { const char *op; u8 s, d; u32 ccr_in; u8 result; u32 ccr_out; u32 ccr_at_write; };
	// ccr_at_write 0xff: nothing written
	const edge edges[] = {
		{ "abcd", 0x41, 0x39, 0x04, 0x80, 0x0a, 0x0a },
		{ "abcd", 0x01, 0x99, 0x04, 0x00, 0x15, 0x15 },
		{ "abcd", 0x01, 0x99, 0x00, 0x00, 0x11, 0x11 },
		{ "abcd", 0x99, 0x99, 0x10, 0x99, 0x1b, 0x1b },
		{ "sbcd", 0x15, 0x42, 0x04, 0x27, 0x00, 0x00 },
		{ "sbcd", 0x01, 0x00, 0x04, 0x99, 0x19, 0x19 },
		{ "sbcd", 0x70, 0x10, 0x04, 0x40, 0x13, 0x13 },
		{ "sbcd", 0x0b, 0x10, 0x00, 0xff, 0x19, 0x19 },
		// NBCD: V alone set before its write, the rest after it
		{ "nbcd", 0x00, 0, 0x0f, 0x00, 0x04, 0xff },
		{ "nbcd", 0x00, 0, 0x10, 0x99, 0x19, 0x10 },
		{ "nbcd", 0x70, 0, 0x04, 0x30, 0x13, 0x06 },
		{ "nbcd", 0x01, 0, 0x04, 0x99, 0x19, 0x04 },
		{ "nbcd", 0x9a, 0, 0x04, 0x00, 0x15, 0x04 },
	};
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	for (const edge &e : edges)
	{
		SCOPED_TRACE(std::string(e.op) + " " + std::to_string(e.s) + " " + std::to_string(e.d));
		bcd_case const c = { e.op, e.s, e.d, e.ccr_in, 0, 0, 0 };
		EXPECT_EQ(e.result, run_case(rig, c));
		EXPECT_EQ(e.ccr_out, ccr(cpu));
		std::vector<logged_access> const accesses = data_accesses(rig);
		ASSERT_FALSE(accesses.empty());
		if (e.ccr_at_write == 0xff)
			EXPECT_EQ(1U, accesses.size());
		else
		{
			ASSERT_EQ('w', accesses.back().dir);
			EXPECT_EQ(0x2700 | e.ccr_at_write, accesses.back().sr);
		}
	}
}

TEST(M68kBcd, AddressSteps)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	// ABCD -(A0),-(A0) with A0 = $1002: S at $1001, D at $1000, written at $1000
	r[8] = 0x1002;
	rig.poke8(0x1001, 0x12);
	rig.poke8(0x1000, 0x34);
	core::set_sr_noint(cpu, 0x2700);
	EXPECT_EQ(18, rig.exec({ 0xc108 }, 0x2000));
	EXPECT_EQ(0x1000U, r[8]);
	EXPECT_EQ(0x46, rig.peek8(0x1000));
	std::vector<logged_access> const expected = { { 'r', 0x1001, 1, 5, 0x12 }, { 'r', 0x1000, 1, 5, 0x34 }, { 'w', 0x1000, 1, 5, 0x46, 0x2700 } };
	EXPECT_EQ(expected, data_accesses(rig));
	// ABCD -(A1),-(A7) with A7 = $2000: D read and written at $1ffe
	r[9] = 0x3001;
	r[15] = 0x2000;
	rig.poke8(0x3000, 0x05);
	rig.poke8(0x1ffe, 0x05);
	rig.exec({ 0xcf09 }, 0x4000);
	EXPECT_EQ(0x1ffeU, r[15]);
	EXPECT_EQ(0x10, rig.peek8(0x1ffe));
	// SBCD -(A1),-(A7) likewise
	r[9] = 0x3001;
	rig.exec({ 0x8f09 }, 0x4000);
	EXPECT_EQ(0x1ffcU, r[15]);
	// NBCD -(A7) and (A7)+ step A7 by 2
	r[15] = 0x2000;
	rig.exec({ 0x4827 }, 0x4000);
	EXPECT_EQ(0x1ffeU, r[15]);
	rig.exec({ 0x481f }, 0x4000);
	EXPECT_EQ(0x2000U, r[15]);
	// ABCD -(A7),-(A7) with A7 = $1000: reads $ffe and $ffc, writes $ffc
	r[15] = 0x1000;
	rig.poke8(0x0ffe, 0x19);
	rig.poke8(0x0ffc, 0x23);
	core::set_sr_noint(cpu, 0x2700);
	EXPECT_EQ(18, rig.exec({ 0xcf0f }, 0x4000));
	EXPECT_EQ(0x0ffcU, r[15]);
	std::vector<logged_access> const both_a7 = { { 'r', 0x0ffe, 1, 5, 0x19 }, { 'r', 0x0ffc, 1, 5, 0x23 }, { 'w', 0x0ffc, 1, 5, 0x42, 0x2700 } };
	EXPECT_EQ(both_a7, data_accesses(rig));
	// SBCD -(A7),-(A1) and ABCD -(A7),-(A1): the source from A7 - 2, the
	// destination from A1 - 1
	for (u16 const opcode : { u16(0x830f), u16(0xc30f) })
	{
		SCOPED_TRACE(opcode);
		r[15] = 0x1000;
		r[9] = 0x3001;
		rig.poke8(0x0ffe, 0x19);
		rig.poke8(0x3000, 0x42);
		core::set_sr_noint(cpu, 0x2700);
		EXPECT_EQ(18, rig.exec({ opcode }, 0x4000));
		EXPECT_EQ(0x0ffeU, r[15]);
		EXPECT_EQ(0x3000U, r[9]);
		EXPECT_EQ((opcode == 0x830f) ? 0x23 : 0x61, rig.peek8(0x3000));
	}
	// SBCD -(A7),-(A7)
	r[15] = 0x1000;
	rig.poke8(0x0ffe, 0x19);
	rig.poke8(0x0ffc, 0x42);
	EXPECT_EQ(18, rig.exec({ 0x8f0f }, 0x4000));
	EXPECT_EQ(0x0ffcU, r[15]);
	EXPECT_EQ(0x23, rig.peek8(0x0ffc));
	// NBCD ($3010).W: one read and one write there
	rig.poke8(0x3010, 0x01);
	core::set_sr_noint(cpu, 0x2700);
	EXPECT_EQ(16, rig.exec({ 0x4838, 0x3010 }, 0x4000));
	std::vector<logged_access> const absolute = { { 'r', 0x3010, 1, 5, 0x01 }, { 'w', 0x3010, 1, 5, 0x99, 0x2700 } };
	EXPECT_EQ(absolute, data_accesses(rig));
	EXPECT_EQ(0x4004U, core::pc(cpu));
}

TEST(M68kBcd, RegisterFormsAndTheirCosts)
{
	// ABCD D1,D0, SBCD D1,D0 and NBCD D3 by column
	struct cost { device_type type; int abcd, nbcd; };
	const cost costs[] = { { M68000, 6, 6 }, { SCC68070_TEST, 10, 10 }, { M68010, 6, 6 }, { M68020, 4, 6 }, { MCF5206E, 4, 6 } };
	struct row { const char *what; u16 opcode; u32 d0, d1, ccr_in, d0_after, ccr_out; };
	const row rows[] = {
		{ "ABCD $45 + $38", 0xc101, 0x12345638, 0xffffff45, 0x04, 0x12345683, 0x0a },
		{ "ABCD $99 + $01 + X", 0xc101, 0x99, 0x01, 0x14, 0x01, 0x11 },
		{ "SBCD $00 - $01", 0x8101, 0xabcdef00, 0x01, 0x04, 0xabcdef99, 0x19 },
		{ "SBCD $34 - $12", 0x8101, 0x34, 0x12, 0x00, 0x22, 0x00 },
		// one register as both operands
		{ "SBCD D0,D0", 0x8100, 0x47, 0, 0x00, 0x00, 0x00 },
		// of 0 with X clear only V, C, X and N change
		{ "NBCD D0 of 0", 0x4800, 0x77777700, 0, 0x0f, 0x77777700, 0x04 },
		{ "NBCD D0 of $10", 0x4800, 0x10, 0, 0x04, 0x90, 0x19 },
	};
	for (const cost &c : costs)
	{
		m68k_rig rig(c.type);
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		for (const row &t : rows)
		{
			SCOPED_TRACE(std::string(cpu.shortname()) + " " + t.what);
			r[0] = t.d0;
			r[1] = t.d1;
			core::set_sr_noint(cpu, 0x2700 | t.ccr_in);
			EXPECT_EQ((t.opcode == 0x4800) ? c.nbcd : c.abcd, rig.exec({ t.opcode }));
			EXPECT_EQ(t.d0_after, r[0]);
			EXPECT_EQ(t.ccr_out, ccr(cpu));
			EXPECT_EQ(m68k_rig::CODE + 2, core::pc(cpu));
		}
	}
}

TEST(M68kBcd, PackAndUnpack)
{
	for (device_type type : { std::cref(M68020), std::cref(MCF5206E) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		u32 *const r = core::da_regs(cpu);
		// PACK D0,D1,#0 of $0304: $34 in D1's low byte; no flag changes
		r[0] = 0xffff0304;
		r[1] = 0x12345678;
		core::set_sr_noint(cpu, 0x2715);
		EXPECT_EQ(6, rig.exec({ 0x8340, 0x0000 }));
		EXPECT_EQ(0x12345634U, r[1]);
		EXPECT_EQ(0x15U, ccr(cpu));
		EXPECT_EQ(m68k_rig::CODE + 4, core::pc(cpu));
		// the adjustment before packing: $3334 + $cfd0 = $0304
		r[0] = 0x3334;
		rig.exec({ 0x8340, 0xcfd0 });
		EXPECT_EQ(0x12345634U, r[1]);
		// PACK -(A0),-(A1),#$cfd0 of $33 (lower) and $34: reads $2fff then
		// $2ffe, writes $34 at $1fff
		r[8] = 0x3000;
		r[9] = 0x2000;
		rig.poke8(0x2ffe, 0x33);
		rig.poke8(0x2fff, 0x34);
		core::set_sr_noint(cpu, 0x2700);
		EXPECT_EQ(13, rig.exec({ 0x8348, 0xcfd0 }, 0x4000));
		EXPECT_EQ(0x2ffeU, r[8]);
		EXPECT_EQ(0x1fffU, r[9]);
		std::vector<logged_access> const packed = { { 'r', 0x2fff, 1, 5, 0x34 }, { 'r', 0x2ffe, 1, 5, 0x33 }, { 'w', 0x1fff, 1, 5, 0x34, 0x2700 } };
		EXPECT_EQ(packed, data_accesses(rig));
		// the A7 rows step A7 by 2 a byte: PACK -(A7),-(A1), -(A0),-(A7) and
		// -(A7),-(A7)
		struct a7_case { u16 opcode; u32 a7_after, a0_after, a1_after; offs_t written; };
		const a7_case a7_cases[] = {
			{ 0x834f, 0x0ffc, 0x3000, 0x1fff, 0x1fff },
			{ 0x8f48, 0x0ffe, 0x2ffe, 0x2000, 0x0ffe },
			{ 0x8f4f, 0x0ffa, 0x3000, 0x2000, 0x0ffa },
		};
		for (const a7_case &a : a7_cases)
		{
			SCOPED_TRACE(a.opcode);
			r[8] = 0x3000;
			r[9] = 0x2000;
			r[15] = 0x1000;
			// the stack's bytes at $ffe and $ffc, the A0 bytes at $2fff and $2ffe
			rig.poke8(0x0ffe, 0x06);
			rig.poke8(0x0ffc, 0x05);
			EXPECT_EQ(13, rig.exec({ a.opcode, 0x0000 }, 0x4000));
			EXPECT_EQ(a.a7_after, r[15]);
			EXPECT_EQ(a.a0_after, r[8]);
			EXPECT_EQ(a.a1_after, r[9]);
			EXPECT_EQ((a.opcode == 0x8f48) ? 0x34 : 0x56, rig.peek8(a.written));
		}
		// UNPK -(A0),-(A1),#$3030 of $47: $37 at $1fff, then $34 at $1ffe
		r[8] = 0x3001;
		r[9] = 0x2000;
		rig.poke8(0x3000, 0x47);
		core::set_sr_noint(cpu, 0x271f);
		EXPECT_EQ(13, rig.exec({ 0x8388, 0x3030 }, 0x4000));
		EXPECT_EQ(0x1ffeU, r[9]);
		EXPECT_EQ(0x3000U, r[8]);
		EXPECT_EQ(0x1fU, ccr(cpu));
		EXPECT_EQ(0x4004U, core::pc(cpu));
		std::vector<logged_access> const expected = { { 'r', 0x3000, 1, 5, 0x47 }, { 'w', 0x1fff, 1, 5, 0x37, 0x271f }, { 'w', 0x1ffe, 1, 5, 0x34, 0x271f } };
		EXPECT_EQ(expected, data_accesses(rig));
		// UNPK -(A0),-(A7),#0: the low byte at $1ffe, the high one at $1ffc
		r[8] = 0x3001;
		r[15] = 0x2000;
		rig.exec({ 0x8f88, 0x0000 }, 0x4000);
		EXPECT_EQ(0x1ffcU, r[15]);
		EXPECT_EQ(0x07, rig.peek8(0x1ffe));
		EXPECT_EQ(0x04, rig.peek8(0x1ffc));
		// UNPK D0,D1,#$3030 of $34: $3334 in D1's low word
		r[0] = 0xffffff34;
		r[1] = 0x12345678;
		core::set_sr_noint(cpu, 0x2700);
		EXPECT_EQ(8, rig.exec({ 0x8380, 0x3030 }));
		EXPECT_EQ(0x12343334U, r[1]);
		EXPECT_EQ(0U, ccr(cpu));
		// the adjustment wraps at 16 bits
		r[0] = 0x99;
		rig.exec({ 0x8380, 0xf6f7 });
		EXPECT_EQ(0x12340000U, r[1]);
		// UNPK -(A7),-(A1),#$3030 of the byte at $ffe: $37 at $1fff, $34 at $1ffe
		r[15] = 0x1000;
		r[9] = 0x2000;
		rig.poke8(0x0ffe, 0x47);
		EXPECT_EQ(13, rig.exec({ 0x838f, 0x3030 }, 0x4000));
		EXPECT_EQ(0x0ffeU, r[15]);
		EXPECT_EQ(0x1ffeU, r[9]);
		EXPECT_EQ(0x34, rig.peek8(0x1ffe));
		EXPECT_EQ(0x37, rig.peek8(0x1fff));
		// UNPK -(A7),-(A7),#$3030 from $1000: reads $ffe, writes $ffc then $ffa
		r[15] = 0x1000;
		rig.poke8(0x0ffe, 0x34);
		EXPECT_EQ(13, rig.exec({ 0x8f8f, 0x3030 }, 0x4000));
		EXPECT_EQ(0x0ffaU, r[15]);
		std::vector<logged_access> const stacked = { { 'r', 0x0ffe, 1, 5, 0x34 }, { 'w', 0x0ffc, 1, 5, 0x34, 0x2700 }, { 'w', 0x0ffa, 1, 5, 0x33, 0x2700 } };
		EXPECT_EQ(stacked, data_accesses(rig));
	}
	// absent before the 68020: the illegal instruction, for PACK and UNPK in
	// every form
	for (device_type type : { std::cref(M68000), std::cref(SCC68070_TEST), std::cref(M68010) })
	{
		m68k_rig rig(type);
		SCOPED_TRACE(rig.cpu().shortname());
		for (u16 const opcode : { u16(0x8388), u16(0x8380), u16(0x838f), u16(0x8f8f), u16(0x8340), u16(0x8348), u16(0x834f), u16(0x8f48), u16(0x8f4f) })
		{
			core::da_regs(rig.cpu())[15] = m68k_rig::SSP;
			core::set_sr_noint(rig.cpu(), 0x2700);
			rig.exec({ opcode, 0x3030 });
			EXPECT_EQ(rig.sled() + 0x100 * 4, core::pc(rig.cpu())) << std::hex << opcode;
		}
	}
}

} // namespace m68k_bcd_checks
} // anonymous namespace
