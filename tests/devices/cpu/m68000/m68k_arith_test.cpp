// ADD, SUB, CMP and NEG with their address, immediate, quick and extended
// forms on the recording rig: results and flags against the independent
// model m68k_alu_reference.py, one instruction a case, then the forms'
// operand order, register steps, address errors and the CMPI.L hook.
#include "m68k_model_runs.h"
#include "m68k_rig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

using m68k_test::core;
using m68k_test::logged_access;
using m68k_test::m68k_rig;

using m68k_test::ccr;

u32 size_field(int size) { return (size == 1) ? 0 : (size == 2) ? 1 : 2; }

u32 peek(m68k_rig &rig, offs_t a, int size)
{
	return (size == 1) ? rig.peek8(a) : (size == 2) ? rig.peek16(a) : rig.peek32(a);
}

void poke(m68k_rig &rig, offs_t a, int size, u32 v)
{
	if (size == 1)
		rig.poke8(a, u8(v));
	else if (size == 2)
		rig.poke16(a, u16(v));
	else
		rig.poke32(a, v);
}

struct alu_case
{
	std::string op;
	int size;
	u32 s, d, ccr_in, result, ccr_out;
};

std::vector<alu_case> read_alu_cases()
{
	return m68k_test::read_model_cases<alu_case>("m68k_alu_cases.txt", [] (std::istream &file, alu_case &c) {
		return bool(file >> c.op >> c.size >> std::hex >> c.s >> c.d >> c.ccr_in >> c.result >> c.ccr_out >> std::dec);
	});
}

// Runs one case as one instruction, the operands where its form takes them:
// ea,Dn forms read (2,A0) into D0; Dn,ea forms and NEG change (2,A0,D7.W),
// ADDX and SUBX -(A1),-(A0). Returns the result.
u32 run_case(m68k_rig &rig, const alu_case &c, bool memory_destination)
{
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	constexpr offs_t DATA = 0x3000;
	u32 const sz = size_field(c.size);
	r[7] = 0;
	r[8] = DATA;
	core::set_sr_noint(cpu, 0x2700 | c.ccr_in);
	bool const extend = (c.op == "addx") || (c.op == "subx");
	u32 const line = (c.op[0] == 'a') ? 0xd000 : (c.op[0] == 's') ? 0x9000 : 0xb000;
	if (extend)
	{
		r[8] = DATA + c.size;
		r[9] = DATA + 0x40 + c.size;
		poke(rig, DATA, c.size, c.d);
		poke(rig, DATA + 0x40, c.size, c.s);
		rig.exec({ u16(line | 0x108 | (sz << 6) | 1) });
		return peek(rig, DATA, c.size);
	}
	if ((c.op == "neg") || (c.op == "negx"))
	{
		poke(rig, DATA + 2, c.size, c.d);
		rig.exec({ u16(((c.op == "neg") ? 0x4430 : 0x4030) | (sz << 6)), 0x7002 });
		return peek(rig, DATA + 2, c.size);
	}
	if (memory_destination && (c.op != "cmp"))
	{
		// OP.s D1,(2,A0,D7.W)
		r[1] = 0xa5a5a5a5;
		poke(rig, DATA + 2, c.size, c.d);
		r[1] = (c.size == 4) ? c.s : ((r[1] & ~((1U << (8 * c.size)) - 1)) | c.s);
		rig.exec({ u16(line | (1 << 9) | 0x130 | (sz << 6)), 0x7002 });
		return peek(rig, DATA + 2, c.size);
	}
	// OP.s (2,A0),D0: the bits above the size kept
	u32 const keep = (c.size == 4) ? 0 : (0x5a5a5a5a & ~((1U << (8 * c.size)) - 1));
	r[0] = keep | c.d;
	poke(rig, DATA + 2, c.size, c.s);
	rig.exec({ u16(line | 0x28 | (sz << 6)), 0x0002 });
	EXPECT_EQ(keep, r[0] & ~((c.size == 4) ? 0xffffffffU : ((1U << (8 * c.size)) - 1))) << c.op << " kept bits";
	if (c.op == "cmp")
	{
		EXPECT_EQ(keep | c.d, r[0]) << "compare wrote its register";
		return c.result;
	}
	return r[0] & ((c.size == 4) ? 0xffffffffU : ((1U << (8 * c.size)) - 1));
}

TEST(M68kArith, AgainstTheModel)
{
	std::vector<alu_case> const cases = read_alu_cases();
	ASSERT_GT(cases.size(), 600000U);
	for (device_type type : { std::cref(M68000), std::cref(M68020) })
	{
		m68k_rig rig(type);
		rig.logging = false;
		m68000_base_device &cpu = rig.cpu();
		int failures = 0;
		for (std::size_t k = 0; k < cases.size(); k++)
		{
			// the 68020 takes a sample of every eighth case
			if ((type == M68020) && (k % 8))
				continue;
			const alu_case &c = cases[k];
			bool const memory = ((k >> 1) & 1) != 0;
			u32 const result = run_case(rig, c, memory);
			if ((result != c.result) || (ccr(cpu) != c.ccr_out))
			{
				ADD_FAILURE() << cpu.shortname() << " " << c.op << "." << c.size << std::hex << " s " << c.s << " d " << c.d
						<< " ccr " << c.ccr_in << (memory ? " to memory" : "") << ": got " << result << " ccr " << ccr(cpu)
						<< ", model " << c.result << " ccr " << c.ccr_out;
				if (++failures > 20)
					return;
			}
		}
	}
}

//**************************************************************************
//  operand order, register steps and address errors
//**************************************************************************

TEST(M68kArith, ExtendedMemoryFormsStepBothRegisters)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	// ADDX.W -(A1),-(A1): the two adjacent words below A1, the sum at a - 4
	r[9] = 0x3004;
	rig.poke16(0x3000, 0x1000);
	rig.poke16(0x3002, 0x0234);
	core::set_sr_noint(cpu, 0x2714);
	rig.exec({ 0xd349 });
	EXPECT_EQ(0x3000U, r[9]);
	EXPECT_EQ(0x1235, rig.peek16(0x3000));
	EXPECT_EQ(0x0234, rig.peek16(0x3002));
	// SUBX.L -(A2),-(A2): the long at a - 4 and X from the long at a - 8
	r[10] = 0x3108;
	rig.poke32(0x3100, 0x00000010);
	rig.poke32(0x3104, 0x00000003);
	core::set_sr_noint(cpu, 0x2710);
	rig.exec({ 0x958a });
	EXPECT_EQ(0x3100U, r[10]);
	EXPECT_EQ(0x0000000cU, rig.peek32(0x3100));
	// ADDX.B -(A0),-(A7) and SUBX.B -(A0),-(A7): A0 by 1, A7 by 2
	for (u16 opcode : { u16(0xdf08), u16(0x9f08) })
	{
		r[8] = 0x3201;
		r[15] = 0x3302;
		rig.poke8(0x3200, 0x01);
		rig.poke8(0x3300, 0x05);
		core::set_sr_noint(cpu, 0x2700);
		rig.exec({ opcode });
		EXPECT_EQ(0x3200U, r[8]);
		EXPECT_EQ(0x3300U, r[15]);
		EXPECT_EQ((opcode == 0xdf08) ? 0x06 : 0x04, rig.peek8(0x3300));
	}
	// -(A7),-(A0): A7 by 2 and A0 by 1; -(A7),-(A7): the byte at A7 - 2 into
	// the one at A7 - 4, A7 by 4 in all
	struct a7_case { u16 opcode; u32 a0_after, a7_after; offs_t at; u8 result; };
	const a7_case a7_cases[] = {
		{ 0xd10f, 0x31ff, 0x32fe, 0x31ff, 0x0b }, { 0x910f, 0x31ff, 0x32fe, 0x31ff, 0x07 },
		{ 0xdf0f, 0x3200, 0x32fc, 0x32fc, 0x09 }, { 0x9f0f, 0x3200, 0x32fc, 0x32fc, 0x05 },
	};
	for (const a7_case &c : a7_cases)
	{
		SCOPED_TRACE(testing::Message() << std::hex << c.opcode);
		r[8] = 0x3200;
		r[15] = 0x3300;
		rig.poke8(0x31ff, 0x09);
		rig.poke8(0x32fe, 0x01);
		rig.poke8(0x32fc, 0x07);
		core::set_sr_noint(cpu, 0x2710);
		rig.exec({ c.opcode });
		EXPECT_EQ(c.a0_after, r[8]);
		EXPECT_EQ(c.a7_after, r[15]);
		EXPECT_EQ(c.result, rig.peek8(c.at));
	}
}

// the read-modify-write forms of this family show their flags at the write
TEST(M68kArith, FlagsBeforeTheWrite)
{
	struct rmw { const char *what; std::vector<u16> words; u8 before, after; u32 sr_at_write; };
	const rmw cases[] = {
		{ "NEG.B (A0)", { 0x4410 }, 0x01, 0xff, 0x2719 },
		{ "NEGX.B (2,A0)", { 0x4028, 0x0002 }, 0x00, 0x00, 0x2704 },
		{ "NEG.B (0x3000).W", { 0x4438, 0x3000 }, 0x80, 0x80, 0x271b },
		{ "ADDX.B -(A1),-(A0)", { 0xd109 }, 0xff, 0x00, 0x2715 },
		{ "SUBX.B -(A1),-(A0)", { 0x9109 }, 0x00, 0xff, 0x2719 },
	};
	for (const rmw &c : cases)
	{
		SCOPED_TRACE(c.what);
		m68k_rig rig;
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		// the destination byte at 0x3000 (0x3002 for the displaced form), the source 1 below 0x3101
		bool const displaced = c.words[0] == 0x4028;
		bool const pair = (c.words[0] & 0xf000) != 0x4000;
		r[8] = pair ? 0x3001 : 0x3000;
		r[9] = 0x3101;
		rig.poke8(0x3100, 0x01);
		rig.poke8(displaced ? 0x3002 : 0x3000, c.before);
		core::set_sr_noint(cpu, 0x2704);
		rig.exec(c.words);
		std::vector<logged_access> const data = rig.data_log();
		ASSERT_FALSE(data.empty());
		const logged_access &write = data.back();
		EXPECT_EQ('w', write.dir);
		EXPECT_EQ(displaced ? 0x3002U : 0x3000U, write.address);
		EXPECT_EQ(c.after, write.value);
		EXPECT_EQ(c.sr_at_write, write.sr);
		// one read of the destination and one write back to it
		EXPECT_EQ(pair ? 3U : 2U, data.size());
	}
}

// 96-bit sums and differences through ADD.L, ADDX.L, ADDX.L and SUB.L,
// SUBX.L, SUBX.L on D2:D1:D0 and D5:D4:D3, against host 128-bit arithmetic:
// the result, X and C from the carry out of bit 95, N from bit 95, V from
// the signed 96-bit overflow, and Z only when all 96 bits are zero
TEST(M68kArith, ChainsOf96BitsAgainstTheHost)
{
	using u128 = unsigned __int128;
	constexpr u128 top = u128(1) << 96;
	auto const signed96 = [] (u128 v) { return (v & (u128(1) << 95)) ? __int128(v) - __int128(u128(1) << 96) : __int128(v); };
	m68k_rig rig;
	rig.logging = false;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	std::vector<u128> values = { 0, 1, top - 1, top >> 1, (top >> 1) - 1, u128(0xffffffff), u128(1) << 32, u128(1) << 64, (u128(1) << 64) - 1 };
	u64 seed = 0x76767676;
	auto const next = [&seed] { seed = seed * 6364136223846793005ULL + 1442695040888963407ULL; return u32(seed >> 32); };
	for (int k = 0; k < 200; k++)
		values.push_back((u128(next()) << 64) | (u128(next()) << 32) | next());
	auto const load = [] (u32 *regs, u128 v) { regs[0] = u32(v); regs[1] = u32(v >> 32); regs[2] = u32(v >> 64); };
	for (u128 const a : values)
	{
		for (u128 const b : values)
		{
			for (bool const subtract : { false, true })
			{
				load(r, a);
				load(r + 3, b);
				// X and Z both set before, so a stale X would show and Z is the chain's
				core::set_sr_noint(cpu, 0x2714);
				static constexpr u16 add_chain[] = { 0xd083, 0xd384, 0xd585 };
				static constexpr u16 sub_chain[] = { 0x9083, 0x9384, 0x9585 };
				for (u16 const w : subtract ? sub_chain : add_chain)
					rig.exec({ w });
				u128 const wide = subtract ? (a - b) : (a + b);
				u128 const expected = wide & (top - 1);
				bool const carry = subtract ? (a < b) : (wide >= top);
				__int128 const signed_wide = subtract ? (signed96(a) - signed96(b)) : (signed96(a) + signed96(b));
				bool const overflow = (signed_wide < -__int128(top >> 1)) || (signed_wide >= __int128(top >> 1));
				u32 const expected_ccr = (carry ? 0x11 : 0) | ((expected >> 95) ? 0x08 : 0) | ((expected == 0) ? 0x04 : 0) | (overflow ? 0x02 : 0);
				u128 const got = (u128(r[2]) << 64) | (u128(r[1]) << 32) | r[0];
				if ((got != expected) || (ccr(cpu) != expected_ccr))
				{
					ADD_FAILURE() << (subtract ? "SUB" : "ADD") << std::hex << " a " << u64(a >> 64) << ':' << u64(a) << " b " << u64(b >> 64) << ':' << u64(b)
							<< ": ccr " << ccr(cpu) << " against " << expected_ccr;
					return;
				}
			}
		}
	}
}

TEST(M68kArith, ImmediateBeforeDisplacement)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	r[8] = 0x3000;
	r[7] = 0;
	struct imm_case { const char *what; std::vector<u16> words; offs_t at; u16 before, after; };
	const imm_case cases[] = {
		{ "ADDI.W #$0102,($10,A0)", { 0x0668, 0x0102, 0x0010 }, 0x3010, 0x1000, 0x1102 },
		{ "SUBI.W #$0102,($10,A0)", { 0x0468, 0x0102, 0x0010 }, 0x3010, 0x1000, 0x0efe },
		{ "ADDI.B #$ff01 keeps the low byte", { 0x0630, 0xff01, 0x7010 }, 0x3010, 0x7f00, 0x8000 },
		{ "ADDQ.W #8 (field 0),($10,A0)", { 0x5068, 0x0010 }, 0x3010, 0x0001, 0x0009 },
		{ "SUBQ.W #8 (field 0),($10,A0)", { 0x5168, 0x0010 }, 0x3010, 0x0001, 0xfff9 },
	};
	for (const imm_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		rig.poke16(c.at, c.before);
		rig.exec(c.words);
		EXPECT_EQ(c.after, rig.peek16(c.at));
		EXPECT_EQ(m68k_rig::CODE + 2 * c.words.size(), core::pc(cpu));
	}
	// CMPI.W #imm,(d16,PC) on a 68020: the base is the displacement's own word
	m68k_rig rig20(M68020);
	rig20.poke16(m68k_rig::CODE + 4 + 0x10, 0x1234);
	rig20.exec({ 0x0c7a, 0x1234, 0x0010 });
	EXPECT_EQ(0x04U, ccr(rig20.cpu()));
}

TEST(M68kArith, AddressAndCompareForms)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	r[8] = 0x3000;
	struct a_case { const char *what; std::vector<u16> words; u16 word; u32 an, an_after, ccr_in, ccr_after; };
	const a_case cases[] = {
		// word sources sign-extended over all of An, no flag touched
		{ "ADDA.W ($10,A0),A1", { 0xd2e8, 0x0010 }, 0x8000, 0x00010000, 0x00008000, 0x1f, 0x1f },
		{ "SUBA.W ($10,A0),A1", { 0x92e8, 0x0010 }, 0xffff, 0x00010000, 0x00010001, 0x00, 0x00 },
		// the compare is 32 bits wide at both sizes, X untouched
		{ "CMPA.W ($10,A0),A1 all ones", { 0xb2e8, 0x0010 }, 0xffff, 0xffffffff, 0xffffffff, 0x10, 0x14 },
		{ "CMPA.W ($10,A0),A1 $8000", { 0xb2e8, 0x0010 }, 0x8000, 0x00008000, 0x00008000, 0x00, 0x01 },
	};
	for (const a_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		rig.poke16(0x3010, c.word);
		r[9] = c.an;
		core::set_sr_noint(cpu, 0x2700 | c.ccr_in);
		rig.exec(c.words);
		EXPECT_EQ(c.an_after, r[9]);
		EXPECT_EQ(c.ccr_after, ccr(cpu));
	}
	// SUB Dn,ea: the memory operand minus the register
	rig.poke16(0x3010, 5);
	r[1] = 3;
	rig.exec({ 0x9368, 0x0010 });
	EXPECT_EQ(2, rig.peek16(0x3010));
	// no compare changes X, whichever way it borrows
	for (u32 x : { 0x00U, 0x10U })
	{
		r[0] = 1;
		rig.poke8(0x3010, 2);
		core::set_sr_noint(cpu, 0x2700 | x);
		rig.exec({ 0xb028, 0x0010 });
		EXPECT_EQ(x | 0x09, ccr(cpu));
		rig.exec({ 0x0c28, 0x0001, 0x0010 });
		EXPECT_EQ(x | 0x00, ccr(cpu) & 0x15);
	}
	// CMPI.B takes the immediate word's low byte alone
	rig.poke8(0x3010, 0x34);
	rig.exec({ 0x0c28, 0x1234, 0x0010 });
	EXPECT_EQ(0x04U, ccr(cpu) & 0x04);
}

TEST(M68kArith, OddOperandsByModel)
{
	for (device_type type : { std::cref(M68000), std::cref(SCC68070_TEST), std::cref(M68010), std::cref(M68020) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		bool const checks = (type != M68020);
		u32 *const r = core::da_regs(cpu);
		// SUB.W D1,($11,A0) at an odd address: read refused, nothing written
		r[8] = 0x3000;
		r[1] = 1;
		rig.poke16(0x3011, 0x0005);
		core::set_sr_noint(cpu, 0x2704);
		rig.exec({ 0x9368, 0x0011 });
		if (checks)
		{
			EXPECT_EQ(0x3011U, core::aerr_address(cpu));
			EXPECT_EQ(0x10U, core::aerr_write_mode(cpu));
			EXPECT_EQ(0x0005, rig.peek16(0x3011));
			EXPECT_EQ(0x04U, ccr(cpu));
		}
		else
		{
			EXPECT_EQ(0x0004, rig.peek16(0x3011));
			EXPECT_EQ(0x00U, ccr(cpu));
		}
		// NEG.W (A3)+ with A3 odd: A3 keeps its step
		r[11] = 0x3101;
		rig.exec({ 0x445b });
		EXPECT_EQ(0x3103U, r[11]);
		// ADDX.W -(A1),-(A2): a refused source leaves A2 as it was
		r[9] = 0x3203;
		r[10] = 0x3302;
		rig.exec({ 0xd549 });
		EXPECT_EQ(0x3201U, r[9]);
		EXPECT_EQ(checks ? 0x3302U : 0x3300U, r[10]);
		// ADD.W (d16,PC),D0 at an odd address is never refused
		rig.poke16(m68k_rig::CODE + 2 + 0x10, 0x1234);
		rig.poke16(m68k_rig::CODE + 2 + 0x12, 0x5678);
		r[0] = 0;
		rig.exec({ 0xd07a, 0x0011 });
		EXPECT_EQ(0x3456U, r[0]);
	}
}

TEST(M68kArith, ChainsAndCopiesEndAsTheModelSays)
{
	// multi-precision ADDX, SUBX and NEGX chains, then copies through every
	// MOVE form, run to their STOP
	m68k_test::m68k_machine machine;
	m68k_test::load_program(machine, "arith_chains");
	m68000_base_device &cpu = machine.cpu();
	core::run(cpu, 100000);
	ASSERT_EQ(1U, core::stop_state(cpu));
	std::string const path = std::string(m68k_test::program_directory) + "/arith_chains_expected.txt";
	std::ifstream file(path);
	ASSERT_TRUE(file) << path;
	std::string kind;
	int checked = 0;
	while (file >> kind)
	{
		u32 address, size = 2, value;
		if (kind == "mem")
			file >> std::hex >> address >> size >> value >> std::dec;
		else
			file >> std::hex >> address >> value >> std::dec;
		u32 const got = (kind == "ccr") ? (machine.peek16(address) & 0x1f)
				: (size == 1) ? machine.peek8(address) : (size == 2) ? machine.peek16(address) : machine.peek32(address);
		EXPECT_EQ(value, got) << kind << " at " << std::hex << address;
		checked++;
	}
	EXPECT_GT(checked, 60);
}

TEST(M68kArith, CmpiLongHook)
{
	// bound: once per execution, with the register's number, not its value
	struct call { address_space *space; offs_t offset; u32 data, mask; };
	std::vector<call> calls;
	m68k_test::m68k_machine machine(m68k_test::of(M68000, [&calls] (m68000_base_device &cpu) {
		cpu.set_cmpi_l_instr_callback([&calls] (address_space &space, offs_t offset, u32 data, u32 mask) {
			calls.push_back({ &space, offset, data, mask });
		}, "cmpi hook");
	}));
	m68000_base_device &cpu = machine.cpu();
	machine.load(0x1000, { 0x0c83, 0x1234, 0x5678, 0x0c83, 0x1234, 0x5678 });
	core::da_regs(cpu)[3] = 0x12345678;
	core::reset_cycles(cpu) = 0;
	core::pc(cpu) = 0x1000;
	core::pref_addr(cpu) = 0xffffffff;
	core::set_sr_noint(cpu, 0x2700);
	core::run(cpu, 1);
	EXPECT_EQ(0x1006U, core::pc(cpu));
	EXPECT_EQ(0x0c83U, core::ir(cpu));
	ASSERT_EQ(1U, calls.size());
	EXPECT_EQ(&machine.program(), calls[0].space);
	EXPECT_EQ(3U, calls[0].offset);
	EXPECT_EQ(0x12345678U, calls[0].data);
	EXPECT_EQ(0xffffffffU, calls[0].mask);
	EXPECT_EQ(0x04U, ccr(cpu));
	EXPECT_EQ(0x1006U, core::pc(cpu));
	core::run(cpu, 1);
	EXPECT_EQ(2U, calls.size());

	// unbound: the flags alone change
	m68k_rig rig;
	m68000_base_device &plain = rig.cpu();
	core::da_regs(plain)[3] = 1;
	core::set_sr_noint(plain, 0x2700);
	std::vector<u32> const before(core::da_regs(plain), core::da_regs(plain) + 16);
	rig.exec({ 0x0c83, 0x0000, 0x0002 });
	EXPECT_EQ(before, std::vector<u32>(core::da_regs(plain), core::da_regs(plain) + 16));
	EXPECT_EQ(0x09U, ccr(plain));
	for (const logged_access &a : rig.log)
		EXPECT_EQ('r', a.dir);
}

//**************************************************************************
//  register destinations and the first memory forms
//**************************************************************************

TEST(M68kArith, RegisterFormsAgainstTheModel)
{
	// ADD.s, SUB.s, ADDX.s and SUBX.s D1,D0, NEG.s and NEGX.s D0, the bits
	// above the size kept
	std::vector<alu_case> const cases = read_alu_cases();
	const std::map<std::string, u16> opcodes = {
		{ "add", 0xd001 }, { "sub", 0x9001 }, { "addx", 0xd101 }, { "subx", 0x9101 }, { "neg", 0x4400 }, { "negx", 0x4000 },
	};
	m68k_test::run_model_cases({ &M68000, &M68020 }, cases, [&opcodes] (m68k_rig &rig, const alu_case &c, std::ostream &failure) {
		auto const opcode = opcodes.find(c.op);
		if (opcode == opcodes.end())
			return true;
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		u32 const low = (c.size == 4) ? 0xffffffffU : ((1U << (8 * c.size)) - 1);
		u32 const keep = 0x5a5a5a5a & ~low;
		r[0] = keep | c.d;
		r[1] = (0xa5a5a5a5 & ~low) | c.s;
		core::set_sr_noint(cpu, 0x2700 | c.ccr_in);
		rig.exec({ u16(opcode->second | (size_field(c.size) << 6)) });
		if ((r[0] == (keep | c.result)) && (ccr(cpu) == c.ccr_out))
			return true;
		failure << c.op << "." << c.size << std::hex << " s " << c.s << " d " << c.d
				<< " ccr " << c.ccr_in << ": got " << r[0] << " ccr " << ccr(cpu) << ", model " << c.result << " ccr " << c.ccr_out;
		return false;
	});
}

// CMP.s D1,D0, CMPI.s #s,D0 and CMPM.s (A1)+,(A0)+ over the model's compare
// cases: the flags (X kept), no register or memory written
TEST(M68kArith, CompareFormsAgainstTheModel)
{
	std::vector<alu_case> const cases = read_alu_cases();
	int form = 0;
	m68k_test::run_model_cases({ &M68000, &M68020 }, cases, [&form] (m68k_rig &rig, const alu_case &c, std::ostream &failure) {
		if (c.op != "cmp")
			return true;
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		u32 const sz = size_field(c.size);
		u32 const low = (c.size == 4) ? 0xffffffffU : ((1U << (8 * c.size)) - 1);
		u32 const d0 = (0x5a5a5a5a & ~low) | c.d;
		r[0] = d0;
		r[1] = (0xa5a5a5a5 & ~low) | c.s;
		r[8] = 0x3000;
		r[9] = 0x3100;
		poke(rig, 0x3000, c.size, c.d);
		poke(rig, 0x3100, c.size, c.s);
		core::set_sr_noint(cpu, 0x2700 | c.ccr_in);
		form = (form + 1) % 3;
		if (form == 0)
			rig.exec({ u16(0xb001 | (sz << 6)) });
		else if (form == 1)
			rig.exec((c.size == 4) ? std::vector<u16> { u16(0x0c80), u16(c.s >> 16), u16(c.s) } : std::vector<u16> { u16(0x0c00 | (sz << 6)), u16(((c.size == 1) ? 0xa500U : 0U) | c.s) });
		else
			rig.exec({ u16(0xb109 | (sz << 6)) });
		bool const kept = (r[0] == d0) && (peek(rig, 0x3000, c.size) == c.d) && ((form != 2) || ((r[8] == 0x3000 + u32(c.size)) && (r[9] == 0x3100 + u32(c.size))));
		if ((ccr(cpu) == c.ccr_out) && kept)
			return true;
		failure << "form " << form << " cmp." << c.size << std::hex << " s " << c.s << " d " << c.d
				<< " ccr " << c.ccr_in << ": got ccr " << ccr(cpu) << ", model " << c.ccr_out << (kept ? "" : ", operand changed");
		return false;
	});
}

TEST(M68kArith, RegisterDestinations)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	struct reg_case { const char *what; std::vector<u16> words; int reg; u32 before, source, after, ccr_in, ccr_out; int cycles; };
	const reg_case cases[] = {
		{ "ADD.B D1,D0 $ff + 1", { 0xd001 }, 0, 0x123456ff, 0x01, 0x12345600, 0x00, 0x15, 4 },
		{ "ADD.L D1,D0 $7fffffff + 1", { 0xd081 }, 0, 0x7fffffff, 0x01, 0x80000000, 0x00, 0x0a, 8 },
		{ "SUB.B D1,D0 $80 - 1", { 0x9001 }, 0, 0xabcdef80, 0x01, 0xabcdef7f, 0x00, 0x02, 4 },
		{ "SUB.B D1,D0 0 - 1", { 0x9001 }, 0, 0xabcdef00, 0x01, 0xabcdefff, 0x00, 0x19, 4 },
		{ "ADD.W D1,D0 keeps the high word", { 0xd041 }, 0, 0xabcdffff, 0x0002, 0xabcd0001, 0x00, 0x11, 4 },
		{ "SUB.W D1,D0 keeps the high word", { 0x9041 }, 0, 0xabcd0000, 0x0001, 0xabcdffff, 0x00, 0x19, 4 },
		{ "ADD.W A1,D0", { 0xd049 }, 0, 0x00000001, 0x00000001, 0x00000002, 0x1f, 0x00, 4 },
		{ "ADDA.W D1,A0 $8000", { 0xd0c1 }, 8, 0x00010000, 0x8000, 0x00008000, 0x1f, 0x1f, 8 },
		{ "SUBA.W D1,A0 $ffff", { 0x90c1 }, 8, 0x00010000, 0xffff, 0x00010001, 0x00, 0x00, 8 },
		{ "ADDA.L D1,A0", { 0xd1c1 }, 8, 0x00010000, 0xffffffff, 0x0000ffff, 0x00, 0x00, 8 },
		{ "ADDQ.L #8 (field 0),D0", { 0x5080 }, 0, 0xfffffff8, 0, 0x00000000, 0x00, 0x15, 8 },
		{ "ADDQ.B #8,D0 keeps the upper bits", { 0x5000 }, 0, 0x123456fc, 0, 0x12345604, 0x00, 0x11, 4 },
		{ "SUBQ.W #1,A0 on $10000", { 0x5348 }, 8, 0x00010000, 0, 0x0000ffff, 0x1f, 0x1f, 8 },
		{ "ADDQ.W #1,A0 on $ffff", { 0x5248 }, 8, 0x0000ffff, 0, 0x00010000, 0x00, 0x00, 4 },
		{ "SUBQ.L #8,A0", { 0x5188 }, 8, 0x00000004, 0, 0xfffffffc, 0x04, 0x04, 8 },
		{ "ADDI.B #$ff01,D0", { 0x0600, 0xff01 }, 0, 0x1234567f, 0, 0x12345680, 0x00, 0x0a, 8 },
		{ "SUBI.W #1,D0", { 0x0440, 0x0001 }, 0, 0x12340000, 0, 0x1234ffff, 0x00, 0x19, 8 },
		{ "ADD.B #$ff01,D0", { 0xd03c, 0xff01 }, 0, 0x00000001, 0, 0x00000002, 0x00, 0x00, 8 },
		{ "NEG.B D0 of $80", { 0x4400 }, 0, 0x12345680, 0, 0x12345680, 0x00, 0x1b, 4 },
		{ "NEG.B D0 of 0", { 0x4400 }, 0, 0x12345600, 0, 0x12345600, 0x1b, 0x04, 4 },
		{ "NEGX.B D0 of 0 with X set", { 0x4000 }, 0, 0x12345600, 0, 0x123456ff, 0x14, 0x19, 4 },
		{ "NEGX.B D0 of 0 with X clear", { 0x4000 }, 0, 0x12345600, 0, 0x12345600, 0x04, 0x04, 4 },
		{ "NEG.L D0", { 0x4480 }, 0, 0x00000001, 0, 0xffffffff, 0x00, 0x19, 6 },
		{ "ADDX.W D1,D0 keeps the high word", { 0xd141 }, 0, 0xabcdfffe, 0x0001, 0xabcd0000, 0x14, 0x15, 4 },
		{ "SUBX.W D1,D0 keeps the high word", { 0x9141 }, 0, 0xabcd0001, 0x0000, 0xabcd0000, 0x10, 0x00, 4 },
		{ "ADDX.L D1,D0", { 0xd181 }, 0, 0x7fffffff, 0x00000000, 0x80000000, 0x10, 0x0a, 8 },
		{ "CMP.B D1,D0 0 against 1", { 0xb001 }, 0, 0x12345600, 0x01, 0x12345600, 0x10, 0x19, 4 },
		{ "CMP.W D1,D0 $8000 against 1", { 0xb041 }, 0, 0x00008000, 0x0001, 0x00008000, 0x00, 0x02, 4 },
		{ "CMP.L D1,D0 equal", { 0xb081 }, 0, 0x87654321, 0x87654321, 0x87654321, 0x0b, 0x04, 6 },
		{ "CMPA.W D1,A0 $8000 against $8000", { 0xb0c1 }, 8, 0x00008000, 0x8000, 0x00008000, 0x04, 0x01, 6 },
		{ "CMPA.W D1,A0 $ffff against all ones", { 0xb0c1 }, 8, 0xffffffff, 0xffff, 0xffffffff, 0x00, 0x04, 6 },
		{ "CMPA.L A1,A0", { 0xb1c9 }, 8, 0x00000001, 0x00000002, 0x00000001, 0x00, 0x09, 6 },
		{ "CMPI.B #$ff01,D0", { 0x0c00, 0xff01 }, 0, 0xffffff01, 0, 0xffffff01, 0x00, 0x04, 8 },
	};
	for (const reg_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		r[c.reg] = c.before;
		r[1] = c.source;
		r[9] = c.source;
		core::set_sr_noint(cpu, 0x2700 | c.ccr_in);
		int const cycles = rig.exec(c.words);
		EXPECT_EQ(c.after, r[c.reg]);
		EXPECT_EQ(c.ccr_out, ccr(cpu));
		EXPECT_EQ(c.cycles, cycles);
		EXPECT_EQ(m68k_rig::CODE + 2 * c.words.size(), core::pc(cpu));
	}
}

TEST(M68kArith, FirstMemoryForms)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	// ADDA.L (A0)+,A0: the long at the old A0 added to the stepped A0
	r[8] = 0x3000;
	rig.poke32(0x3000, 0x00000100);
	rig.exec({ 0xd1d8 });
	EXPECT_EQ(0x3104U, r[8]);
	// ADD.B D0,(A7)+ and ADDI.B #n,-(A7) move A7 by 2
	r[15] = 0x3100;
	r[0] = 0x01;
	rig.poke8(0x3100, 0x41);
	rig.exec({ 0xd11f });
	EXPECT_EQ(0x3102U, r[15]);
	EXPECT_EQ(0x42, rig.peek8(0x3100));
	rig.exec({ 0x0627, 0x0010 });
	EXPECT_EQ(0x3100U, r[15]);
	EXPECT_EQ(0x52, rig.peek8(0x3100));
	// ADDI.B #n,(d16,A0): the immediate word comes before the displacement
	r[8] = 0x3000;
	rig.poke8(0x3010, 0x7f);
	rig.exec({ 0x0628, 0x0001, 0x0010 });
	EXPECT_EQ(0x80, rig.peek8(0x3010));
	EXPECT_EQ(0x0aU, ccr(cpu));
	// one read and one write at the same address, the flags set before the write
	rig.log.clear();
	core::set_sr_noint(cpu, 0x2700);
	rig.poke16(0x3010, 0xffff);
	r[8] = 0x3010;
	rig.exec({ 0x5250 });
	std::vector<logged_access> data;
	for (const logged_access &a : rig.log)
		if (a.address == 0x3010)
			data.push_back(a);
	ASSERT_EQ(2U, data.size());
	EXPECT_EQ('r', data[0].dir);
	EXPECT_EQ('w', data[1].dir);
	EXPECT_EQ(0x2715U, data[1].sr);
	EXPECT_EQ(0U, rig.peek16(0x3010));
	// SUB.L (d16,PC),D0 reads through the program path
	r[0] = 10;
	rig.poke32(m68k_rig::CODE + 2 + 0x10, 3);
	rig.exec({ 0x90ba, 0x0010 });
	EXPECT_EQ(7U, r[0]);
	// an odd word at (A1)+ fails at the read, A1 stepped, memory and flags kept
	m68k_rig odd;
	u32 *const o = core::da_regs(odd.cpu());
	o[9] = 0x3001;
	odd.poke16(0x3000, 0x1234);
	core::set_sr_noint(odd.cpu(), 0x2700 | 0x04);
	odd.exec({ 0xd359 });
	EXPECT_EQ(0x3003U, o[9]);
	EXPECT_EQ(0x1234, odd.peek16(0x3000));
	for (const logged_access &a : odd.log)
		EXPECT_FALSE((a.address >= 0x3000) && (a.address < 0x3004)) << a.dir << " at " << std::hex << a.address;
}

} // anonymous namespace
