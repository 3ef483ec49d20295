// MULU.W and MULS.W from memory and MULL on the recording rig: results and
// flags against m68k_alu_reference.py (MULL also against the host's 128-bit
// product), then the edge cases, the register choices of MULL and a
// charge that does not depend on the operands.
#include "m68k_rig.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using m68k_test::core;
using m68k_test::m68k_rig;

using m68k_test::ccr;

struct mul_case { std::string op; u32 s, d, ccr_in, low, high, ccr_out; };

std::vector<mul_case> read_mul_cases()
{
	return m68k_test::read_model_cases<mul_case>("m68k_mul_cases.txt", [] (std::istream &file, mul_case &c) {
		return bool(file >> c.op >> std::hex >> c.s >> c.d >> c.ccr_in >> c.low >> c.high >> c.ccr_out >> std::dec);
	});
}

// MULx.W (4,A0),D1 or MULx.L (A0),D1 or (A0),D2:D1 with the source at $3004
// or $3000, or with register the same from D3 (its upper word not the
// source's); D2 starts as $a5a5a5a5
void run_case(m68k_rig &rig, const mul_case &c, bool register_source)
{
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	bool const is_signed = c.op.starts_with("muls");
	bool const word = c.op.ends_with("_w");
	r[1] = c.d;
	r[2] = 0xa5a5a5a5;
	r[3] = word ? (c.s | (~c.d << 16)) : c.s;
	r[8] = 0x3000;
	core::set_sr_noint(cpu, 0x2700 | c.ccr_in);
	if (word)
	{
		rig.poke16(0x3004, u16(c.s));
		if (register_source)
			rig.exec({ u16(is_signed ? 0xc3c3 : 0xc2c3) });
		else
			rig.exec({ u16(is_signed ? 0xc3e8 : 0xc2e8), 0x0004 });
		return;
	}
	rig.poke32(0x3000, c.s);
	u16 const extension = u16(0x1000 | (is_signed ? 0x800 : 0) | (c.op.ends_with("64") ? 0x400 : 0) | 2);
	rig.exec({ u16(register_source ? 0x4c03 : 0x4c10), extension });
}

TEST(M68kMul, AgainstTheModelAndTheHost)
{
	std::vector<mul_case> const cases = read_mul_cases();
	ASSERT_GT(cases.size(), 5000U);
	int failures = 0;
	for (device_type type : { std::cref(M68000), std::cref(SCC68070_TEST), std::cref(M68010), std::cref(M68020), std::cref(MCF5206E) })
	for (bool const register_source : { false, true })
	{
		m68k_rig rig(type);
		rig.logging = false;
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		for (const mul_case &c : cases)
		{
			bool const word = c.op.ends_with("_w");
			if (!word && !(type == M68020) && !(type == MCF5206E))
				continue;
			run_case(rig, c, register_source);
			bool const wide = c.op.ends_with("64");
			u32 const high = wide ? r[2] : 0;
			bool fault = (r[1] != c.low) || (high != c.high) || (ccr(cpu) != c.ccr_out) || (!wide && (r[2] != 0xa5a5a5a5));
			if (word)
			{
				// the host's 32-bit product of the two words
				bool const is_signed = c.op.starts_with("muls");
				u32 const host = is_signed ? u32(s32(s16(c.s)) * s32(s16(c.d))) : (c.s & 0xffff) * (c.d & 0xffff);
				fault |= (r[1] != host) || ((ccr(cpu) & 0x0f) != (((host >> 28) & 8) | ((host == 0) ? 4 : 0)));
			}
			else
			{
				// the host's product, and what a 32-bit register keeps of it
				bool const is_signed = c.op.starts_with("muls");
				__int128 const p = is_signed ? __int128(s32(c.s)) * s32(c.d) : __int128(u64(c.s) * u64(c.d));
				u64 const bits = u64(p);
				bool const fits = is_signed ? (p == __int128(s32(u32(bits)))) : ((bits >> 32) == 0);
				fault |= (r[1] != u32(bits)) || (wide && (r[2] != u32(bits >> 32)));
				fault |= !wide && (((ccr(cpu) >> 1) & 1) != u32(!fits));
			}
			if (fault)
			{
				ADD_FAILURE() << cpu.shortname() << (register_source ? " register " : " ") << c.op << std::hex << " s " << c.s << " d " << c.d << ": got " << r[2]
						<< ":" << r[1] << " ccr " << ccr(cpu) << ", model " << c.high << ":" << c.low << " ccr " << c.ccr_out;
				if (++failures > 20)
					return;
			}
		}
	}
}

TEST(M68kMul, WordEdgeCases)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	r[8] = 0x3000;
	struct edge { u16 opcode; u32 d1; u16 s; u32 result; u32 ccr_out; };
	const edge edges[] = {
		{ 0xc2e8, 0x1234ffff, 0xffff, 0xfffe0001, 0x18 },
		{ 0xc3e8, 0x5678ffff, 0x0002, 0xfffffffe, 0x18 },
		{ 0xc2e8, 0x12345678, 0x0000, 0x00000000, 0x14 },
	};
	for (const edge &e : edges)
	{
		r[1] = e.d1;
		rig.poke16(0x3004, e.s);
		// X set, V and C set before: X kept, V and C cleared
		core::set_sr_noint(cpu, 0x2713);
		rig.exec({ e.opcode, 0x0004 });
		EXPECT_EQ(e.result, r[1]);
		EXPECT_EQ(e.ccr_out, ccr(cpu));
	}
	// an odd word source: refused on the 68000 group with D1 and the flags
	// kept, C among them
	for (u32 const ccr_in : { 0x00U, 0x03U, 0x1fU })
	{
		r[1] = 3;
		rig.poke16(0x3005, 0x0101);
		core::set_sr_noint(cpu, 0x2700 | ccr_in);
		rig.exec({ 0xc2e8, 0x0005 });
		EXPECT_EQ(3U, r[1]);
		EXPECT_EQ(0x3005U, core::aerr_address(cpu));
		EXPECT_EQ(ccr_in, ccr(cpu));
	}
	// MULU.W (d16,PC),D0 at an odd address: the two bytes there on every type
	for (device_type type : { std::cref(M68000), std::cref(SCC68070_TEST), std::cref(M68010), std::cref(M68020), std::cref(MCF5206E) })
	{
		m68k_rig rig2(type);
		m68000_base_device &cpu2 = rig2.cpu();
		SCOPED_TRACE(cpu2.shortname());
		core::da_regs(cpu2)[0] = 3;
		rig2.poke16(m68k_rig::CODE + 0x20, 0xaa00);
		rig2.poke16(m68k_rig::CODE + 0x22, 0x02bb);
		core::set_sr_noint(cpu2, 0x2700);
		rig2.exec({ 0xc0fa, 0x001f });
		EXPECT_EQ(6U, core::da_regs(cpu2)[0]);
		EXPECT_EQ(m68k_rig::CODE + 4, core::pc(cpu2));
	}
}

TEST(M68kMul, ChargeIndependentOfTheOperands)
{
	// MULU.W ($3010).L,D0, MULS.W D1,D0, MULS.L ($3010).L,D1 and MULU.L
	// D0,D2:D1 over operands of every weight
	struct cost { device_type type; int mulu_w, muls_w_reg, mull, mull_reg; };
	const cost costs[] = { { M68000, 66, 54, 0, 0 }, { SCC68070_TEST, 88, 76, 0, 0 }, { M68010, 42, 32, 0, 0 },
		{ M68020, 31, 27, 47, 43 }, { M68030, 31, 27, 47, 43 }, { M68040, 31, 27, 47, 43 }, { FSCPU32, 31, 27, 47, 43 },
		{ MCF5206E, 27, 27, 43, 43 } };
	for (const cost &c : costs)
	{
		m68k_rig rig(c.type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		for (u32 v : { 0x00000000U, 0x00000001U, 0x0000ffffU, 0x5555aaaaU, 0xffffffffU })
		{
			core::da_regs(cpu)[0] = v;
			core::da_regs(cpu)[1] = ~v;
			rig.poke32(0x3010, v * 3);
			core::set_sr_noint(cpu, 0x2700);
			EXPECT_EQ(c.mulu_w, rig.exec({ 0xc0f9, 0x0000, 0x3010 }));
			core::da_regs(cpu)[0] = v;
			core::da_regs(cpu)[1] = ~v;
			EXPECT_EQ(c.muls_w_reg, rig.exec({ 0xc1c1 }));
			if (c.mull)
			{
				EXPECT_EQ(c.mull, rig.exec({ 0x4c39, 0x1c01, 0x0000, 0x3010 }));
				core::da_regs(cpu)[0] = v;
				EXPECT_EQ(c.mull_reg, rig.exec({ 0x4c00, 0x1402 }));
			}
		}
	}
}

TEST(M68kMul, LongForms)
{
	m68k_rig rig(M68020);
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	struct long_case { const char *what; u16 extension; u32 dl, source; u32 dl_after, dh_after, ccr_out; };
	// MULx.L #imm with Dl = D0 and Dh = D4 ($a5a5a5a5 before); X set before and kept
	const long_case cases[] = {
		{ "MULU.L #$10000,D0 of $10000", 0x0000, 0x00010000, 0x00010000, 0x00000000, 0xa5a5a5a5, 0x16 },
		{ "MULS.L #-1,D0 of -1", 0x0800, 0xffffffff, 0xffffffff, 0x00000001, 0xa5a5a5a5, 0x10 },
		{ "MULU.L #-1,D0 of -1", 0x0000, 0xffffffff, 0xffffffff, 0x00000001, 0xa5a5a5a5, 0x12 },
		{ "MULS.L #2,D4:D0 of -1", 0x0c04, 0xffffffff, 0x00000002, 0xfffffffe, 0xffffffff, 0x18 },
		{ "MULU.L #-1,D4:D0 of -1", 0x0404, 0xffffffff, 0xffffffff, 0x00000001, 0xfffffffe, 0x18 },
		{ "MULS.L #0,D4:D0", 0x0c04, 0x12345678, 0x00000000, 0x00000000, 0x00000000, 0x14 },
	};
	for (const long_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		r[0] = c.dl;
		r[4] = 0xa5a5a5a5;
		core::set_sr_noint(cpu, 0x2713);
		EXPECT_EQ(47, rig.exec({ 0x4c3c, c.extension, u16(c.source >> 16), u16(c.source) }));
		EXPECT_EQ(c.dl_after, r[0]);
		EXPECT_EQ(c.dh_after, r[4]);
		EXPECT_EQ(c.ccr_out, ccr(cpu));
		EXPECT_EQ(m68k_rig::CODE + 8, core::pc(cpu));
	}
	// MULU.L (A0)+,D3:D3: D3 keeps the low half; A0 steps by 4
	r[3] = 0x00010003;
	r[8] = 0x3000;
	rig.poke32(0x3000, 0x00020000);
	rig.exec({ 0x4c18, 0x3403 });
	EXPECT_EQ(0x00060000U, r[3]);
	EXPECT_EQ(0x3004U, r[8]);
	// MULL has no row before the 68020, in its memory, immediate and
	// register forms
	for (device_type type : { std::cref(M68000), std::cref(SCC68070_TEST), std::cref(M68010) })
	{
		m68k_rig rig2(type);
		rig2.exec({ 0x4c3c, 0x0000, 0x0000, 0x0001 });
		EXPECT_EQ(rig2.sled() + 0x100 * 4, core::pc(rig2.cpu()));
		for (u16 const word : { u16(0x4c00), u16(0x4c07), u16(0x4c3a) })
		{
			core::set_sr_noint(rig2.cpu(), 0x2700);
			rig2.exec({ word, 0x1000, 0x0000 });
			EXPECT_EQ(rig2.sled() + 0x100 * 4, core::pc(rig2.cpu())) << std::hex << word;
		}
	}
	// MULS.L D3,D0:D0 from the register form: D0 keeps the low half
	r[0] = 0x00010003;
	r[3] = 0xfffe0000;
	core::set_sr_noint(cpu, 0x2700);
	EXPECT_EQ(43, rig.exec({ 0x4c03, 0x0c00 }));
	EXPECT_EQ(0xfffa0000U, r[0]);
	EXPECT_EQ(0x08U, ccr(cpu));
	// MULS.L (d16,PC),D1: the long 16 past the displacement word
	r[1] = 3;
	rig.poke32(m68k_rig::CODE + 0x14, 0xfffffffe);
	EXPECT_EQ(48, rig.exec({ 0x4c3a, 0x1801, 0x0010 }));
	EXPECT_EQ(0xfffffffaU, r[1]);
	EXPECT_EQ(m68k_rig::CODE + 6, core::pc(cpu));
}

} // anonymous namespace
