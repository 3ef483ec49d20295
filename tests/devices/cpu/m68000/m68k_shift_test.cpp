// The one-bit shifts and rotates of a memory word on the recording rig:
// every operation against m68k_alu_reference.py's bit-by-bit shifter, then
// the register updates, the flags at the write, odd addresses and costs.
#include "m68k_rig.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using m68k_test::core;
using m68k_test::logged_access;
using m68k_test::m68k_rig;

using m68k_test::ccr;

// the (An) opcode of each operation
u16 opcode_of(const std::string &op)
{
	// The index becomes bits 10-8 over a base that already selects (A0): "roxl" is 5, giving
	// 0xe5d0.
	const char *const names[8] = { "asr", "asl", "lsr", "lsl", "roxr", "roxl", "ror", "rol" };
	for (u16 k = 0; k < 8; k++)
		if (op == names[k])
			return u16(0xe0d0 | (k << 8));
	throw std::runtime_error("no shift " + op);
}

// There is no size or count, because the memory forms shift one word by one place. The anonymous
// namespace keeps this type apart from the register test's shift_case, which has other fields.
struct shift_case { std::string op; u32 s, ccr_in, result, ccr_out; };

std::vector<shift_case> read_shift_cases()
{
	// The lambda reads one case and returns false once any field fails. It restores decimal so
	// that the stream is left as it was found.
	return m68k_test::read_model_cases<shift_case>("m68k_shift_cases.txt", [] (std::istream &file, shift_case &c) {
		return bool(file >> c.op >> std::hex >> c.s >> c.ccr_in >> c.result >> c.ccr_out >> std::dec);
	});
}

TEST(M68kShift, AgainstTheModel)
{
	std::vector<shift_case> const cases = read_shift_cases();
	ASSERT_GT(cases.size(), 5000U);
	for (device_type type : { std::cref(M68000), std::cref(M68020), std::cref(MCF5206E) })
	{
		m68k_rig rig(type);
		rig.logging = false;
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		int failures = 0;
		for (const shift_case &c : cases)
		{
			// OP.W (A0) and OP.W ($10,A1) in turn
			bool const displaced = c.s & 1;
			// Both addressing forms reach the same word: A0 is 0x3000 and A1 + 0x10 is 0x2ff0 +
			// 0x10 = 0x3000. Both registers are reloaded for each case, whichever form runs.
			r[8] = 0x3000;
			r[9] = 0x2ff0;
			rig.poke16(0x3000, u16(c.s));
			core::set_sr_noint(cpu, 0x2700 | c.ccr_in);
			u16 const opcode = opcode_of(c.op);
			// Adding 0x19 turns the low six bits from 0x10, (A0), into 0x29, (d16,A1), so ASR goes
			// from 0xe0d0 to 0xe0e9. Odd operands take this path.
			if (displaced)
				rig.exec({ u16(opcode + 0x19), 0x0010 });
			else
				rig.exec({ opcode });
			u32 const result = rig.peek16(0x3000);
			if ((result != c.result) || (ccr(cpu) != c.ccr_out))
			{
				ADD_FAILURE() << cpu.shortname() << " " << c.op << std::hex << " s " << c.s << " ccr " << c.ccr_in
						<< ": got " << result << " ccr " << ccr(cpu) << ", model " << c.result << " ccr " << c.ccr_out;
				if (++failures > 20)
					return;
			}
		}
	}
}

TEST(M68kShift, EdgeCases)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	struct edge { const char *op; u16 s; u32 ccr_in; u16 result; u32 ccr_out; };
	// CCR bits are X 0x10, N 8, Z 4, V 2, C 1. ASL of 0x4000 changes the sign, so N and V give
	// 0x0a; ROL of 0x8000 sets C and leaves X as it was, giving 0x11.
	const edge edges[] = {
		{ "asl", 0x4000, 0x00, 0x8000, 0x0a },
		{ "asl", 0xc000, 0x00, 0x8000, 0x19 },
		{ "asr", 0x8001, 0x00, 0xc000, 0x19 },
		{ "lsr", 0x0001, 0x00, 0x0000, 0x15 },
		{ "ror", 0x0001, 0x00, 0x8000, 0x09 },
		{ "roxr", 0x0000, 0x10, 0x8000, 0x08 },
		{ "roxl", 0x8000, 0x00, 0x0000, 0x15 },
		{ "rol", 0x8000, 0x10, 0x0001, 0x11 },
	};
	for (const edge &e : edges)
	{
		SCOPED_TRACE(e.op);
		r[8] = 0x3000;
		rig.poke16(0x3000, e.s);
		core::set_sr_noint(cpu, 0x2700 | e.ccr_in);
		EXPECT_EQ(12, rig.exec({ opcode_of(e.op) }));
		EXPECT_EQ(e.result, rig.peek16(0x3000));
		EXPECT_EQ(e.ccr_out, ccr(cpu));
	}
	// LSL.W (A3)+ and ASR.W -(A3) step A3 by the word
	r[11] = 0x1000;
	rig.poke16(0x1000, 0x0101);
	rig.exec({ 0xe3db }, 0x2000);
	EXPECT_EQ(0x0202, rig.peek16(0x1000));
	EXPECT_EQ(0x1002U, r[11]);
	r[11] = 0x1000;
	// The operand lies at 0x0ffe because A3 is lowered by 2 before the access.
	rig.poke16(0x0ffe, 0x8000);
	rig.exec({ 0xe0e3 }, 0x2000);
	EXPECT_EQ(0xc000, rig.peek16(0x0ffe));
	EXPECT_EQ(0x0ffeU, r[11]);
}

TEST(M68kShift, FlagsAtTheWrite)
{
	// through X, X and C are set before the write; the other operations set
	// every flag after it
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	core::da_regs(cpu)[8] = 0x3000;
	struct order { const char *op; u32 ccr_at_write; };
	const order orders[] = { { "roxl", 0x11 }, { "roxr", 0x11 }, { "asl", 0x00 }, { "lsr", 0x00 }, { "rol", 0x00 } };
	for (const order &o : orders)
	{
		SCOPED_TRACE(o.op);
		// $8001 with all flags clear: C comes out set for every operation
		rig.poke16(0x3000, 0x8001);
		core::set_sr_noint(cpu, 0x2700);
		rig.exec({ opcode_of(o.op) });
		// The first write in the log is the one examined, and its sr field holds the status
		// register as it stood at that access.
		auto const write = std::find_if(rig.log.begin(), rig.log.end(), [] (const logged_access &a) { return a.dir == 'w'; });
		// This must be fatal: write is dereferenced next, and the end iterator must not be.
		ASSERT_NE(rig.log.end(), write);
		EXPECT_EQ(0x2700 | o.ccr_at_write, write->sr);
		// C is set by the time the instruction ends, so a clear C at the write shows a late update
		// and not a missing one.
		EXPECT_EQ(1U, ccr(cpu) & 1);
	}
}

TEST(M68kShift, OddAddressAndCosts)
{
	for (device_type type : { std::cref(M68000), std::cref(M68020) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		// ASR.W (A0) at $3001
		core::da_regs(cpu)[8] = 0x3001;
		rig.poke16(0x3001, 0x8002);
		core::set_sr_noint(cpu, 0x2700);
		rig.exec({ 0xe0d0 });
		if (type == M68000)
		{
			// The 68000 refuses the odd address on the read, so neither the word nor the flags
			// change. Function code 5 is supervisor data.
			EXPECT_EQ(0x8002, rig.peek16(0x3001));
			EXPECT_EQ(0x3001U, core::aerr_address(cpu));
			EXPECT_EQ(0x10U, core::aerr_write_mode(cpu));
			EXPECT_EQ(5U, core::aerr_fc(cpu));
			EXPECT_EQ(0U, ccr(cpu));
		}
		else
		{
			// The 68020 completes the misaligned access: 0x8002 shifted right with its sign kept
			// is 0xc001, and the bit shifted out is 0, so N alone is set.
			EXPECT_EQ(0xc001, rig.peek16(0x3001));
			EXPECT_EQ(0x08U, ccr(cpu));
		}
	}
	// ASL.W ($10,A0) by column
	struct cost { device_type type; int cycles; };
	// On the 68000 the 16 clocks are four more than the 12 that EdgeCases expects for (A0), the
	// price of fetching the displacement word.
	const cost costs[] = { { M68000, 16 }, { SCC68070_TEST, 22 }, { M68010, 16 }, { M68020, 11 }, { M68040, 11 }, { FSCPU32, 11 }, { MCF5206E, 6 } };
	for (const cost &c : costs)
	{
		m68k_rig rig(c.type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		core::da_regs(cpu)[8] = 0x3000;
		core::set_sr_noint(cpu, 0x2700);
		EXPECT_EQ(c.cycles, rig.exec({ 0xe1e8, 0x0010 }));
	}
}

} // anonymous namespace
