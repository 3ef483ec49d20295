// DIVU.W, DIVS.W and DIVL on the recording rig: quotients, remainders and
// flags against m68k_alu_reference.py, then the divide-by-zero trap, the
// overflows that change nothing (DIVS.W 0x80000000 by -1 among them, and
// DIVS.L's most negative dividends by -1), Dr = Dq, and the fixed charge.
#include "m68k_rig.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using m68k_test::core;
using m68k_test::m68k_rig;

using m68k_test::ccr;

struct div_case { std::string op; u32 divisor, high, low, ccr_in, quotient, remainder, ccr_out; int trap; };

std::vector<div_case> read_div_cases()
{
	return m68k_test::read_model_cases<div_case>("m68k_div_cases.txt", [] (std::istream &file, div_case &c) {
		return bool(file >> c.op >> std::hex >> c.divisor >> c.high >> c.low >> c.ccr_in >> c.quotient >> c.remainder >> c.ccr_out >> std::dec >> c.trap);
	});
}

// DIVx.W (4,A0),D1 or DIVx.L (A0),D2:D1 (D1 the dividend and quotient, D2
// the high half and remainder); true when it trapped
bool run_case(m68k_rig &rig, const div_case &c)
{
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	bool const is_signed = c.op.starts_with("divs");
	r[1] = c.low;
	r[2] = c.high;
	r[8] = 0x3000;
	r[15] = m68k_rig::SSP;
	core::set_sr_noint(cpu, 0x2700 | c.ccr_in);
	if (c.op.ends_with("_w"))
	{
		rig.poke16(0x3004, u16(c.divisor));
		rig.exec({ u16(is_signed ? 0x83e8 : 0x82e8), 0x0004 });
	}
	else
	{
		rig.poke32(0x3000, c.divisor);
		rig.exec({ 0x4c50, u16(0x1000 | (is_signed ? 0x800 : 0) | (c.op.ends_with("64") ? 0x400 : 0) | 2) });
	}
	return core::pc(cpu) == rig.sled() + 0x500;
}

TEST(M68kDiv, AgainstTheModel)
{
	std::vector<div_case> const cases = read_div_cases();
	ASSERT_GT(cases.size(), 5000U);
	for (device_type type : { std::cref(M68000), std::cref(M68020), std::cref(MCF5206E) })
	{
		m68k_rig rig(type);
		rig.logging = false;
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		int failures = 0;
		for (const div_case &c : cases)
		{
			if (!c.op.ends_with("_w") && (type == M68000))
				continue;
			bool const trapped = run_case(rig, c);
			if ((r[1] != c.quotient) || (r[2] != c.remainder) || (ccr(cpu) != c.ccr_out) || (trapped != bool(c.trap)))
			{
				ADD_FAILURE() << cpu.shortname() << " " << c.op << std::hex << " " << c.high << ":" << c.low << " / " << c.divisor
						<< " ccr " << c.ccr_in << ": got " << r[2] << " " << r[1] << " ccr " << ccr(cpu) << (trapped ? " trap" : "")
						<< ", model " << c.remainder << " " << c.quotient << " ccr " << c.ccr_out << (c.trap ? " trap" : "");
				if (++failures > 20)
					return;
			}
		}
	}
}

TEST(M68kDiv, WordEdgeCases)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	struct edge { const char *what; u16 opcode; u32 d1; u16 divisor; u32 ccr_in; u32 d1_after; u32 ccr_out; };
	// DIVx.W D2,D1
	const edge edges[] = {
		{ "DIVU.W $10000 / 1 overflows", 0x82c2, 0x00010000, 1, 0x1d, 0x00010000, 0x1e },
		{ "DIVU.W 7 / 2", 0x82c2, 7, 2, 0x0f, 0x00010003, 0x00 },
		{ "DIVS.W -7 / 2", 0x83c2, 0xfffffff9, 2, 0x00, 0xfffffffd, 0x08 },
		{ "DIVS.W $8000 / 1 overflows", 0x83c2, 0x00008000, 1, 0x01, 0x00008000, 0x02 },
		// an overflow: the quotient +2^31 does not fit 16 bits; D1, N and Z kept, C cleared
		{ "DIVS.W $80000000 / -1 overflows", 0x83c2, 0x80000000, 0xffff, 0x0d, 0x80000000, 0x0e },
		{ "DIVS.W $80000000 / -1 overflows, Z clear", 0x83c2, 0x80000000, 0xffff, 0x18, 0x80000000, 0x1a },
	};
	for (const edge &e : edges)
	{
		SCOPED_TRACE(e.what);
		r[1] = e.d1;
		r[2] = 0x55550000 | e.divisor;
		core::set_sr_noint(cpu, 0x2700 | e.ccr_in);
		rig.exec({ e.opcode });
		EXPECT_EQ(e.d1_after, r[1]);
		EXPECT_EQ(e.ccr_out, ccr(cpu));
		EXPECT_EQ(m68k_rig::CODE + 2, core::pc(cpu));
	}
	// an odd word divisor: refused on the 68000 before anything changes
	r[8] = 0x3001;
	r[1] = 7;
	core::set_sr_noint(cpu, 0x2700);
	rig.exec({ 0x82d0 });
	EXPECT_EQ(0x3001U, core::aerr_address(cpu));
	EXPECT_EQ(7U, r[1]);
}

TEST(M68kDiv, ZeroDivisorTraps)
{
	// DIVU.W #0,D1, DIVS.W #0,D1 and DIVL.L #0,D2:D1 keep every flag and
	// register and charge their row plus vector 5's exception count
	struct column { device_type type; int divu, divs, divl, exception; };
	const column columns[] = {
		{ M68000, 144, 162, 0, 38 }, { M68008, 144, 162, 0, 38 }, { M68010, 112, 126, 0, 44 },
		{ M68020, 46, 58, 88, 38 }, { M68030, 46, 58, 88, 38 }, { M68040, 46, 58, 88, 38 },
		{ FSCPU32, 46, 58, 88, 38 }, { MCF5206E, 44, 56, 84, 38 } };
	for (const column &c : columns)
	{
		m68k_rig rig(c.type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		u32 *const r = core::da_regs(cpu);
		for (u32 flags : { 0x00U, 0x1fU, 0x01U })
		{
			r[1] = 0x12345678;
			r[2] = 0x9abcdef0;
			r[15] = m68k_rig::SSP;
			core::set_sr_noint(cpu, 0x2700 | flags);
			EXPECT_EQ(c.divu + c.exception, rig.exec({ 0x82fc, 0x0000 }));
			EXPECT_EQ(rig.sled() + 0x500, core::pc(cpu));
			EXPECT_EQ(flags, ccr(cpu));
			EXPECT_EQ(0x12345678U, r[1]);
			// the trapping instruction's next address is stacked
			EXPECT_EQ(m68k_rig::CODE + 4, rig.peek32(r[15] + 2));
			r[15] = m68k_rig::SSP;
			EXPECT_EQ(c.divs + c.exception, rig.exec({ 0x83fc, 0x0000 }));
			EXPECT_EQ(rig.sled() + 0x500, core::pc(cpu));
			EXPECT_EQ(flags, ccr(cpu));
			EXPECT_EQ(0x12345678U, r[1]);
			if (c.divl)
			{
				r[15] = m68k_rig::SSP;
				EXPECT_EQ(c.divl + c.exception, rig.exec({ 0x4c7c, 0x1c02, 0x0000, 0x0000 }));
				EXPECT_EQ(rig.sled() + 0x500, core::pc(cpu));
				EXPECT_EQ(0x12345678U, r[1]);
				EXPECT_EQ(0x9abcdef0U, r[2]);
				EXPECT_EQ(flags, ccr(cpu));
			}
		}
	}
}

TEST(M68kDiv, LongEdgeCases)
{
	m68k_rig rig(M68020);
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	struct long_case { const char *what; u16 extension; u32 dr, dq, divisor; u32 ccr_in; u32 dr_after, dq_after, ccr_out; };
	// DIVx.L #imm,Dr:Dq with Dq = D1 and Dr = D2
	const long_case cases[] = {
		{ "DIVU.L 64-bit 1:0 / 1 overflows, C kept", 0x1402, 1, 0, 1, 0x05, 1, 0, 0x07 },
		{ "DIVS.L 64-bit -2^63 / -1 overflows", 0x1c02, 0x80000000, 0, 0xffffffff, 0x15, 0x80000000, 0, 0x17 },
		{ "DIVS.L 32-bit -2^31 / -1 overflows", 0x1802, 0x1234, 0x80000000, 0xffffffff, 0x09, 0x1234, 0x80000000, 0x0b },
		{ "DIVS.L 32-bit -7 / 2: remainder -1 into D2", 0x1802, 0x1234, 0xfffffff9, 2, 0x13, 0xffffffff, 0xfffffffd, 0x18 },
		{ "DIVU.L 64-bit 1:0 / 2", 0x1402, 1, 0, 2, 0x00, 0, 0x80000000, 0x08 },
		{ "DIVS.L 64-bit -1:-8 / 4", 0x1c02, 0xffffffff, 0xfffffff8, 4, 0x00, 0, 0xfffffffe, 0x08 },
	};
	for (const long_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		r[1] = c.dq;
		r[2] = c.dr;
		core::set_sr_noint(cpu, 0x2700 | c.ccr_in);
		EXPECT_EQ(88, rig.exec({ 0x4c7c, c.extension, u16(c.divisor >> 16), u16(c.divisor) }));
		EXPECT_EQ(c.dq_after, r[1]);
		EXPECT_EQ(c.dr_after, r[2]);
		EXPECT_EQ(c.ccr_out, ccr(cpu));
	}
	// DIVU.L #2,D1:D1 (Dr = Dq): the quotient stays
	r[1] = 9;
	rig.exec({ 0x4c7c, 0x1001, 0x0000, 0x0002 });
	EXPECT_EQ(4U, r[1]);
	// DIVL absent before the 68020
	m68k_rig rig0(M68010);
	rig0.exec({ 0x4c7c, 0x1001, 0x0000, 0x0002 });
	EXPECT_EQ(rig0.sled() + 0x400, core::pc(rig0.cpu()));
}

TEST(M68kDiv, ChargeIndependentOfTheOperands)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	// DIVU.W ($3010).L,D1 and DIVS.W ($3010).L,D1: quotients that fit,
	// overflows, signs of every kind
	for (u32 dividend : { 0U, 1U, 0x7fffU, 0x12345678U, 0xffffffffU, 0x80000000U })
		for (u16 divisor : { u16(1), u16(3), u16(0x7fff), u16(0x8000), u16(0xffff) })
		{
			rig.poke16(0x3010, divisor);
			r[1] = dividend;
			EXPECT_EQ(152, rig.exec({ 0x82f9, 0x0000, 0x3010 }));
			r[1] = dividend;
			EXPECT_EQ(170, rig.exec({ 0x83f9, 0x0000, 0x3010 }));
		}
	(void)cpu;
}

} // anonymous namespace
