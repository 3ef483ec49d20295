// AND, OR and EOR between a data register and memory, their immediates, and
// NOT, CLR and TST on the recording rig: results and flags against
// m68k_alu_reference.py, then the order of flags and write, the bus accesses
// each form makes, address errors and PC-relative operands.
#include "m68k_model_runs.h"
#include "m68k_rig.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {
namespace m68k_logic_checks {

using m68k_test::core;
using m68k_test::logged_access;
using m68k_test::m68k_rig;

using m68k_test::ccr;

u32 size_mask(int size) { return (size == 4) ? 0xffffffffU : ((1U << (8 * size)) - 1); }

//**************************************************************************
//  against the model
//**************************************************************************

struct logic_case
{
	std::string op;
	int size;
	u32 s, d, ccr_in, result, ccr_out;
};

std::vector<logic_case> read_logic_cases()
{
	return m68k_test::read_model_cases<logic_case>("m68k_logic_cases.txt", [] (std::istream &file, logic_case &c) {
		return bool(file >> c.op >> c.size >> std::hex >> c.s >> c.d >> c.ccr_in >> c.result >> c.ccr_out >> std::dec);
	});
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

u32 line_of(const std::string &op) { return (op == "and") ? 0xc000 : (op == "or") ? 0x8000 : 0xb000; }

// OP.s (2,A0),D0 with the bits of D0 above the size kept, or OP.s
// D1,(2,A0,D7.W) on memory (EOR always); returns the result
u32 run_case(m68k_rig &rig, const logic_case &c, bool memory_destination)
{
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	constexpr offs_t DATA = 0x3000;
	u32 const sz = (c.size == 1) ? 0 : (c.size == 2) ? 1 : 2;
	u32 const mask = size_mask(c.size);
	r[7] = 0;
	r[8] = DATA;
	core::set_sr_noint(cpu, 0x2700 | c.ccr_in);
	if (memory_destination || (c.op == "eor"))
	{
		r[1] = (0xa5a5a5a5 & ~mask) | c.s;
		poke(rig, DATA + 2, c.size, c.d);
		rig.exec({ u16(line_of(c.op) | (1 << 9) | 0x130 | (sz << 6)), 0x7002 });
		return (c.size == 1) ? rig.peek8(DATA + 2) : (c.size == 2) ? rig.peek16(DATA + 2) : rig.peek32(DATA + 2);
	}
	u32 const keep = 0x5a5a5a5a & ~mask;
	r[0] = keep | c.d;
	poke(rig, DATA + 2, c.size, c.s);
	rig.exec({ u16(line_of(c.op) | 0x28 | (sz << 6)), 0x0002 });
	EXPECT_EQ(keep, r[0] & ~mask) << c.op << " kept bits";
	return r[0] & mask;
}

TEST(M68kLogic, AgainstTheModel)
{
	std::vector<logic_case> const cases = read_logic_cases();
	ASSERT_GT(cases.size(), 190000U);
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
			const logic_case &c = cases[k];
			bool const memory = (k & 1) != 0;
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
//  flags at the write, costs, address errors, PC-relative operands
//**************************************************************************

TEST(M68kLogic, AndsShowTheirFlagsAtTheWriteOthersAfter)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	struct order_case { const char *what; u16 opcode; u16 after; u32 ccr_at_write, ccr_after; };
	// D2 or the immediate $ffff against the word $ffff at (A1), all flags set before
	const order_case cases[] = {
		{ "AND.W D2,(A1)", 0xc551, 0xffff, 0x18, 0x18 },
		{ "OR.W D2,(A1)", 0x8551, 0xffff, 0x1f, 0x18 },
		{ "EOR.W D2,(A1)", 0xb551, 0x0000, 0x1f, 0x14 },
		{ "ANDI.W #$ffff,(A1)", 0x0251, 0xffff, 0x18, 0x18 },
		{ "ORI.W #$ffff,(A1)", 0x0051, 0xffff, 0x1f, 0x18 },
		{ "EORI.W #$ffff,(A1)", 0x0a51, 0x0000, 0x1f, 0x14 },
	};
	for (const order_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		r[2] = 0xffff;
		r[9] = 0x3000;
		rig.poke16(0x3000, 0xffff);
		core::set_sr_noint(cpu, 0x271f);
		if (c.opcode >> 12)
			rig.exec({ c.opcode });
		else
			rig.exec({ c.opcode, 0xffff });
		EXPECT_EQ(c.after, rig.peek16(0x3000));
		EXPECT_EQ(c.ccr_after, ccr(cpu));
		auto const write = std::find_if(rig.log.begin(), rig.log.end(), [] (const logged_access &a) { return a.dir == 'w'; });
		ASSERT_NE(rig.log.end(), write);
		EXPECT_EQ((logged_access { 'w', 0x3000, 2, 5, c.after, 0x2700 | c.ccr_at_write }), *write);
	}
}

TEST(M68kLogic, ByteRegisterAndLongImmediate)
{
	// AND.B ($10,A0),D1: $0f & $78 in the low byte, the rest of D1 and X kept
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	r[8] = 0x3000;
	r[1] = 0x12345678;
	rig.poke8(0x3010, 0x0f);
	core::set_sr_noint(cpu, 0x271f);
	rig.exec({ 0xc228, 0x0010 });
	EXPECT_EQ(0x12345608U, r[1]);
	EXPECT_EQ(0x10U, ccr(cpu));
	// OR.L #$80000000,D3 and its cost by column
	struct cost { device_type type; int cycles; };
	const cost costs[] = { { M68000, 16 }, { SCC68070_TEST, 15 }, { M68010, 14 }, { M68020, 6 }, { MCF5206E, 2 } };
	for (const cost &c : costs)
	{
		m68k_rig rig2(c.type);
		m68000_base_device &cpu2 = rig2.cpu();
		SCOPED_TRACE(cpu2.shortname());
		core::da_regs(cpu2)[3] = 0;
		core::set_sr_noint(cpu2, 0x2700);
		EXPECT_EQ(c.cycles, rig2.exec({ 0x86bc, 0x8000, 0x0000 }));
		EXPECT_EQ(0x80000000U, core::da_regs(cpu2)[3]);
		EXPECT_EQ(0x08U, ccr(cpu2));
	}
}

TEST(M68kLogic, OddWordOperands)
{
	for (device_type type : { std::cref(M68000), std::cref(SCC68070_TEST), std::cref(M68010), std::cref(M68020) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		bool const checks = (type != M68020);
		u32 *const r = core::da_regs(cpu);
		// AND.W D0,(A0)+ with A0 = $2001: refused on the read, A0 stepped
		r[8] = 0x2001;
		r[0] = 0x0ff0;
		rig.poke16(0x2001, 0x1234);
		core::set_sr_noint(cpu, 0x2704);
		rig.exec({ 0xc158 });
		EXPECT_EQ(0x2003U, r[8]);
		if (checks)
		{
			EXPECT_EQ(0x2001U, core::aerr_address(cpu));
			EXPECT_EQ(0x10U, core::aerr_write_mode(cpu));
			EXPECT_EQ(0x1234, rig.peek16(0x2001));
			EXPECT_EQ(0x04U, ccr(cpu));
		}
		else
		{
			EXPECT_EQ(0x0230, rig.peek16(0x2001));
			EXPECT_EQ(0x00U, ccr(cpu));
		}
		// OR.W ($11,PC),D0: the bytes at the odd address and after, never refused
		rig.poke16(m68k_rig::CODE + 2 + 0x10, 0x1234);
		rig.poke16(m68k_rig::CODE + 2 + 0x12, 0x5678);
		r[0] = 0xabcd0001;
		rig.exec({ 0x807a, 0x0011 });
		EXPECT_EQ(0xabcd3457U, r[0]);
		EXPECT_EQ(m68k_rig::CODE + 4, core::pc(cpu));
		// AND.B (d8,PC,D1.W),D2: the byte at the address, odd or even
		for (u32 index : { 0U, 1U })
		{
			SCOPED_TRACE(index);
			r[1] = index;
			r[2] = 0xffffffff;
			rig.poke16(m68k_rig::CODE + 2 + 0x20, 0x9a5c);
			rig.exec({ 0xc43b, 0x1020 });
			EXPECT_EQ(index ? 0xffffff5cU : 0xffffff9aU, r[2]);
		}
	}
}

TEST(M68kLogic, Immediates)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	r[8] = 0x3000;
	r[7] = 0;
	struct imm_case { const char *what; std::vector<u16> words; int size; offs_t at; u32 before, after, ccr_after; };
	const imm_case cases[] = {
		// a byte immediate is its word's low byte alone
		{ "ANDI.B #$ff0f,($10,A0,D7.W)", { 0x0230, 0xff0f, 0x7010 }, 1, 0x3010, 0xf0, 0x00, 0x14 },
		{ "ORI.B #$1280,($10,A0,D7.W)", { 0x0030, 0x1280, 0x7010 }, 1, 0x3010, 0x01, 0x81, 0x18 },
		// the two immediate words come first, the displacement third
		{ "EORI.L #$00100020,($40,A0)", { 0x0aa8, 0x0010, 0x0020, 0x0040 }, 4, 0x3040, 0x11111111, 0x11011131, 0x10 },
		{ "EORI.W #$ffff,($10,A0)", { 0x0a68, 0xffff, 0x0010 }, 2, 0x3010, 0x0f0f, 0xf0f0, 0x18 },
		{ "EORI.W #0,($10,A0)", { 0x0a68, 0x0000, 0x0010 }, 2, 0x3010, 0x8000, 0x8000, 0x18 },
		{ "EORI.W #0,($10,A0) of zero", { 0x0a68, 0x0000, 0x0010 }, 2, 0x3010, 0x0000, 0x0000, 0x14 },
	};
	for (const imm_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		poke(rig, c.at, c.size, c.before);
		core::set_sr_noint(cpu, 0x2713);
		rig.exec(c.words);
		EXPECT_EQ(c.after, (c.size == 1) ? rig.peek8(c.at) : (c.size == 2) ? rig.peek16(c.at) : rig.peek32(c.at));
		EXPECT_EQ(c.ccr_after, ccr(cpu));
		EXPECT_EQ(m68k_rig::CODE + 2 * c.words.size(), core::pc(cpu));
	}
	// the long register forms and their costs: ANDI.L the cheaper on the 68000
	struct cost { device_type type; u16 opcode; int cycles; };
	const cost costs[] = {
		{ M68000, 0x0285, 14 }, { M68000, 0x0085, 16 }, { M68000, 0x0a85, 16 },
		{ M68010, 0x0085, 14 }, { M68010, 0x0a85, 14 }, { SCC68070_TEST, 0x0085, 18 }, { SCC68070_TEST, 0x0a85, 18 },
		{ M68020, 0x0285, 2 }, { MCF5206E, 0x0a85, 2 },
	};
	for (const cost &c : costs)
	{
		m68k_rig rig2(c.type);
		m68000_base_device &cpu2 = rig2.cpu();
		SCOPED_TRACE(cpu2.shortname());
		SCOPED_TRACE(c.opcode);
		core::da_regs(cpu2)[5] = 0xf0f0f0f0;
		EXPECT_EQ(c.cycles, rig2.exec({ c.opcode, 0xff00, 0x00ff }));
		u32 const expected = (c.opcode == 0x0285) ? 0xf00000f0 : (c.opcode == 0x0085) ? 0xfff0f0ff : 0x0ff0f00f;
		EXPECT_EQ(expected, core::da_regs(cpu2)[5]);
	}
}

TEST(M68kLogic, OddImmediateDestinationRefused)
{
	// ORI.W #$0101,-(A3) with A3 = $3001 on the 68000: refused on the read at
	// $2fff with A3 lowered, nothing written, the flags kept
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	r[11] = 0x3001;
	rig.poke16(0x2fff, 0x1234);
	core::set_sr_noint(cpu, 0x2704);
	rig.exec({ 0x0063, 0x0101 });
	EXPECT_EQ(0x2fffU, r[11]);
	EXPECT_EQ(0x2fffU, core::aerr_address(cpu));
	EXPECT_EQ(0x10U, core::aerr_write_mode(cpu));
	EXPECT_EQ(0x1234, rig.peek16(0x2fff));
	EXPECT_EQ(0x04U, ccr(cpu));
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

TEST(M68kLogic, ClearReadsFirstOnThe68000Only)
{
	for (device_type type : { std::cref(M68000), std::cref(SCC68070_TEST), std::cref(M68010), std::cref(M68020) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		bool const reads = type == M68000;
		// CLR.W ($3010).L
		rig.poke16(0x3010, 0x1234);
		core::set_sr_noint(cpu, 0x271b);
		rig.exec({ 0x4279, 0x0000, 0x3010 });
		EXPECT_EQ(0, rig.peek16(0x3010));
		EXPECT_EQ(0x14U, ccr(cpu));
		std::vector<logged_access> expected;
		if (reads)
			expected.push_back({ 'r', 0x3010, 2, 5, 0x1234 });
		expected.push_back({ 'w', 0x3010, 2, 5, 0, 0x271b });
		EXPECT_EQ(expected, data_accesses(rig));
		// CLR.L ($3011).L: refused on the read on the 68000, on the write on
		// the SCC68070 and the 68010, made on the 68020
		rig.poke32(0x3011, 0x12345678);
		core::set_sr_noint(cpu, 0x2700);
		rig.exec({ 0x42b9, 0x0000, 0x3011 });
		if (type == M68020)
			EXPECT_EQ(0U, rig.peek32(0x3011));
		else
		{
			EXPECT_EQ(0x12345678U, rig.peek32(0x3011));
			EXPECT_EQ(0x3011U, core::aerr_address(cpu));
			EXPECT_EQ(reads ? 0x10U : 0x00U, core::aerr_write_mode(cpu));
			EXPECT_EQ(0x00U, ccr(cpu));
		}
	}
	// CLR.L (A0)+ on the 68000: the long read, then 0 written, A0 stepped, X kept
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	core::da_regs(cpu)[8] = 0x3000;
	rig.poke32(0x3000, 0x80000001);
	core::set_sr_noint(cpu, 0x271b);
	rig.exec({ 0x4298 });
	EXPECT_EQ(0x3004U, core::da_regs(cpu)[8]);
	EXPECT_EQ(0U, rig.peek32(0x3000));
	EXPECT_EQ(0x14U, ccr(cpu));
	std::vector<logged_access> const accesses = data_accesses(rig);
	// the 68000's 16-bit bus moves a long as two words
	ASSERT_EQ(4U, accesses.size());
	std::string const dirs = { accesses[0].dir, accesses[1].dir, accesses[2].dir, accesses[3].dir };
	EXPECT_EQ("rrww", dirs);
}

TEST(M68kLogic, NotAndTest)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	r[8] = 0x3000;
	// NOT.B ($3010).L both ways, X kept
	for (u8 before : { u8(0xff), u8(0x00) })
	{
		rig.poke8(0x3010, before);
		core::set_sr_noint(cpu, 0x2713);
		rig.exec({ 0x4639, 0x0000, 0x3010 });
		EXPECT_EQ(u8(~before), rig.peek8(0x3010));
		EXPECT_EQ(before ? 0x14U : 0x18U, ccr(cpu));
	}
	// TST.B ($10,A0) of $80 writes nothing
	rig.poke8(0x3010, 0x80);
	core::set_sr_noint(cpu, 0x2717);
	rig.exec({ 0x4a28, 0x0010 });
	EXPECT_EQ(0x18U, ccr(cpu));
	for (const logged_access &a : data_accesses(rig))
		EXPECT_EQ('r', a.dir);
	// TST.L #imm: illegal before the 68020, 6 cycles from it on and on ColdFire
	for (device_type type : { std::cref(M68000), std::cref(SCC68070_TEST), std::cref(M68010), std::cref(M68020), std::cref(MCF5206E) })
	{
		m68k_rig rig2(type);
		m68000_base_device &cpu2 = rig2.cpu();
		SCOPED_TRACE(cpu2.shortname());
		core::set_sr_noint(cpu2, 0x2700);
		int const cycles = rig2.exec({ 0x4abc, 0x8000, 0x0000 });
		if ((type == M68020) || (type == MCF5206E))
		{
			EXPECT_EQ(6, cycles);
			EXPECT_EQ(0x08U, ccr(cpu2));
			EXPECT_EQ(m68k_rig::CODE + 6, core::pc(cpu2));
		}
		else
			EXPECT_EQ(rig2.sled() + 0x100 * 4, core::pc(cpu2));
	}
	// TST.W (d8,PC,D1.W) on the 68020 at an odd address: the two bytes there alone
	m68k_rig rig20(M68020);
	m68000_base_device &cpu20 = rig20.cpu();
	core::da_regs(cpu20)[1] = 1;
	rig20.poke16(m68k_rig::CODE + 2 + 0x20, 0xff00);
	rig20.poke16(m68k_rig::CODE + 2 + 0x22, 0x00ff);
	core::set_sr_noint(cpu20, 0x2700);
	rig20.exec({ 0x4a7b, 0x1020 });
	EXPECT_EQ(0x04U, ccr(cpu20));
}

//**************************************************************************
//  registers, the byte memory forms and the to-CCR forms
//**************************************************************************

// AND.s and OR.s D1,D0, EOR.s D1,D0, ANDI.s, ORI.s and EORI.s #s,D0 over the
// model's cases, and NOT.s D0 of each destination, the bits of D0 above the
// size kept
TEST(M68kLogic, RegisterFormsAgainstTheModel)
{
	std::vector<logic_case> const cases = read_logic_cases();
	m68k_test::run_model_cases({ &M68000, &M68020 }, cases, [] (m68k_rig &rig, const logic_case &c, std::ostream &failure) {
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		bool passed = true;
		u32 const sz = (c.size == 1) ? 0 : (c.size == 2) ? 1 : 2;
		u32 const mask = size_mask(c.size);
		u32 const keep = 0x5a5a5a5a & ~mask;
		u16 const reg_opcode = (c.op == "and") ? 0xc001 : (c.op == "or") ? 0x8001 : 0xb300;
		u16 const imm_opcode = (c.op == "and") ? 0x0200 : (c.op == "or") ? 0x0000 : 0x0a00;
		// the byte immediate's high byte is not part of it
		std::vector<u16> const imm = (c.size == 4) ? std::vector<u16> { u16(c.s >> 16), u16(c.s) } : std::vector<u16> { u16(c.s | ((c.size == 1) ? 0x5a00 : 0)) };
		for (int form = 0; form < 3; form++)
		{
			r[0] = keep | c.d;
			r[1] = (0xa5a5a5a5 & ~mask) | c.s;
			core::set_sr_noint(cpu, 0x2700 | c.ccr_in);
			u32 expected = c.result, expected_ccr = c.ccr_out;
			if (form == 0)
				rig.exec({ u16(reg_opcode | (sz << 6)) });
			else if (form == 1)
			{
				std::vector<u16> words = { u16(imm_opcode | (sz << 6)) };
				words.insert(words.end(), imm.begin(), imm.end());
				rig.exec(words);
			}
			else
			{
				// NOT.s D0
				expected = ~c.d & mask;
				expected_ccr = (c.ccr_in & 0x10) | (((expected >> (8 * c.size - 1)) & 1) << 3) | ((expected == 0) << 2);
				rig.exec({ u16(0x4600 | (sz << 6)) });
			}
			if ((r[0] != (keep | expected)) || (ccr(cpu) != expected_ccr))
			{
				failure << "form " << form << ' ' << c.op << "." << c.size << std::hex << " s " << c.s << " d " << c.d
						<< " ccr " << c.ccr_in << ": got " << r[0] << " ccr " << ccr(cpu) << ", expected " << (keep | expected) << " ccr " << expected_ccr << std::dec << "; ";
				passed = false;
			}
		}
		return passed;
	});
}

TEST(M68kLogic, RegisterEdges)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	struct reg_case { const char *what; std::vector<u16> words; u32 d0, d1, d0_after; u32 ccr_in, ccr_out; int cycles; };
	const reg_case cases[] = {
		{ "AND.B D1,D0", { 0xc001 }, 0xffffffff, 0x80, 0xffffff80, 0x10, 0x18, 4 },
		{ "AND.W D1,D0", { 0xc041 }, 0x123400ff, 0xff00, 0x12340000, 0x0b, 0x04, 4 },
		{ "OR.B #$1280,D0", { 0x803c, 0x1280 }, 0x00000001, 0, 0x00000081, 0x00, 0x08, 8 },
		{ "EOR.L D0,D0", { 0xb180 }, 0x12345678, 0, 0x00000000, 0x1b, 0x14, 8 },
		{ "NOT.B D0", { 0x4600 }, 0x123456ff, 0, 0x12345600, 0x0b, 0x04, 4 },
		{ "NOT.L D0", { 0x4680 }, 0x80000000, 0, 0x7fffffff, 0x08, 0x00, 6 },
		{ "ANDI.B #$ff0f,D0", { 0x0200, 0xff0f }, 0x123456f0, 0, 0x12345600, 0x00, 0x04, 8 },
		{ "EORI.W #$ffff,D0", { 0x0a40, 0xffff }, 0x12340f0f, 0, 0x1234f0f0, 0x00, 0x08, 8 },
	};
	for (const reg_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		r[0] = c.d0;
		r[1] = c.d1;
		core::set_sr_noint(cpu, 0x2700 | c.ccr_in);
		EXPECT_EQ(c.cycles, rig.exec(c.words));
		EXPECT_EQ(c.d0_after, r[0]);
		EXPECT_EQ(c.ccr_out, ccr(cpu));
	}
	// between data registers OR.B costs 4 on the SCC68070, AND.B and EOR.B 7
	m68k_rig scc(SCC68070_TEST);
	EXPECT_EQ(4, scc.exec({ 0x8001 }));
	EXPECT_EQ(7, scc.exec({ 0xc001 }));
	EXPECT_EQ(7, scc.exec({ 0xb300 }));
}

// the byte forms on memory: one read and one write at the stepped address,
// AND and ANDI with their flags at the write, OR, EOR, ORI, EORI and NOT
// only after it; A7 steps by 2
TEST(M68kLogic, ByteMemoryForms)
{
	struct mem_case { const char *what; std::vector<u16> words; u32 a0_after, a7_after; offs_t at; u8 after; bool flags_first; };
	const mem_case cases[] = {
		{ "AND.B D1,(A0)", { 0xc310 }, 0x3001, 0x3100, 0x3001, 0x00, true },
		{ "AND.B D1,(A0)+", { 0xc318 }, 0x3002, 0x3100, 0x3001, 0x00, true },
		{ "AND.B D1,-(A7)", { 0xc327 }, 0x3001, 0x30fe, 0x30fe, 0x00, true },
		{ "OR.B D1,(A7)+", { 0x831f }, 0x3001, 0x3102, 0x3100, 0xff, false },
		{ "OR.B D1,(3,A0)", { 0x8328, 0x0003 }, 0x3001, 0x3100, 0x3004, 0xff, false },
		{ "EOR.B D1,(0x3003).W", { 0xb338, 0x3003 }, 0x3001, 0x3100, 0x3003, 0xff, false },
		{ "EOR.B D1,-(A0)", { 0xb320 }, 0x3000, 0x3100, 0x3000, 0xff, false },
		{ "NOT.B (A0)", { 0x4610 }, 0x3001, 0x3100, 0x3001, 0x7e, false },
		{ "NOT.B -(A7)", { 0x4627 }, 0x3001, 0x30fe, 0x30fe, 0x7e, false },
		{ "ANDI.B #$ff81,(A0)", { 0x0210, 0xff81 }, 0x3001, 0x3100, 0x3001, 0x81, true },
		{ "ANDI.B #$01,(2,A0)", { 0x0228, 0x0001, 0x0002 }, 0x3001, 0x3100, 0x3003, 0x01, true },
		{ "ORI.B #$7e,-(A7)", { 0x0027, 0x007e }, 0x3001, 0x30fe, 0x30fe, 0xff, false },
		{ "ORI.B #$7e,(0x3002).W", { 0x0038, 0x007e, 0x3002 }, 0x3001, 0x3100, 0x3002, 0xff, false },
		{ "EORI.B #$81,(A0)+", { 0x0a18, 0x0081 }, 0x3002, 0x3100, 0x3001, 0x00, false },
		{ "EORI.B #$ff,(A7)+", { 0x0a1f, 0x00ff }, 0x3001, 0x3102, 0x3100, 0x7e, false },
	};
	for (const mem_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		m68k_rig rig;
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		r[1] = 0xffffff7e;
		r[8] = 0x3001;
		r[15] = 0x3100;
		for (offs_t a = 0x3000; a < 0x3008; a++)
			rig.poke8(a, 0x81);
		rig.poke8(0x30fe, 0x81);
		rig.poke8(0x3100, 0x81);
		core::set_sr_noint(cpu, 0x2707);
		rig.exec(c.words);
		EXPECT_EQ(c.a0_after, r[8]);
		EXPECT_EQ(c.a7_after, r[15]);
		EXPECT_EQ(c.after, rig.peek8(c.at));
		u32 const flags = ((c.after & 0x80) ? 0x08 : 0) | ((c.after == 0) ? 0x04 : 0);
		EXPECT_EQ(flags, ccr(cpu));
		std::vector<logged_access> const data = data_accesses(rig);
		ASSERT_EQ(2U, data.size());
		EXPECT_EQ((logged_access { 'r', c.at, 1, 5, 0x81 }), data[0]);
		EXPECT_EQ((logged_access { 'w', c.at, 1, 5, c.after, 0x2700 | (c.flags_first ? flags : 0x07) }), data[1]);
	}
}

// NOT.W (0xfffe).W at the sign-extended address; AND.L (A0)+,D1 at an odd A0
// refused on the 68000 with A0 stepped, read on the 68020; AND.L (d16,PC)
TEST(M68kLogic, LongAndAbsoluteOperands)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	rig.poke16(0xfffffe, 0x00ff);
	rig.exec({ 0x4678, 0xfffe });
	EXPECT_EQ(0xff00, rig.peek16(0xfffffe));
	std::vector<logged_access> const data = data_accesses(rig);
	ASSERT_EQ(2U, data.size());
	EXPECT_EQ(0xfffffeU, data[0].address);
	EXPECT_EQ(0xfffffeU, data[1].address);

	for (device_type type : { std::cref(M68000), std::cref(M68020) })
	{
		m68k_rig odd(type);
		m68000_base_device &c = odd.cpu();
		SCOPED_TRACE(c.shortname());
		u32 *const o = core::da_regs(c);
		o[8] = 0x3001;
		o[1] = 0xffffffff;
		odd.poke32(0x3001, 0x12345678);
		core::set_sr_noint(c, 0x2704);
		odd.exec({ 0xc298 });
		EXPECT_EQ(0x3005U, o[8]);
		if (type == M68000)
		{
			EXPECT_EQ(odd.sled() + 0x300, core::pc(c));
			EXPECT_EQ(0x3001U, core::aerr_address(c));
			EXPECT_EQ(0x10U, core::aerr_write_mode(c));
			EXPECT_EQ(0xffffffffU, o[1]);
			EXPECT_EQ(0x04U, ccr(c));
		}
		else
		{
			EXPECT_EQ(0x12345678U, o[1]);
			EXPECT_EQ(0x00U, ccr(c));
		}
	}

	// AND.L (0x10,PC),D0: the long at the displacement word's address + 0x10
	r[0] = 0xffff0000;
	rig.poke32(m68k_rig::CODE + 2 + 0x10, 0x12345678);
	rig.exec({ 0xc0ba, 0x0010 });
	EXPECT_EQ(0x12340000U, r[0]);
}

// ANDI, ORI and EORI to CCR in user mode, over held flags left unnormalised
// on purpose: the five flags come back in their plain form, the system byte
// is kept, and there is no privilege violation
TEST(M68kLogic, ImmediateToCcr)
{
	struct ccr_case { const char *what; u16 opcode, immediate; u32 ccr_in, ccr_out; };
	const ccr_case cases[] = {
		{ "ANDI #$00,CCR", 0x023c, 0x0000, 0x1f, 0x00 },
		{ "ANDI #$ff1b,CCR", 0x023c, 0xff1b, 0x1f, 0x1b },
		{ "ORI #$04,CCR", 0x003c, 0x0004, 0x0b, 0x0f },
		{ "ORI #$e0,CCR", 0x003c, 0x00e0, 0x0a, 0x0a },
		{ "ORI #$ff00,CCR", 0x003c, 0xff00, 0x01, 0x01 },
		{ "EORI #$1f,CCR", 0x0a3c, 0x001f, 0x15, 0x0a },
		{ "EORI #$ff00,CCR", 0x0a3c, 0xff00, 0x15, 0x15 },
	};
	for (device_type type : { std::cref(M68000), std::cref(M68020) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		for (const ccr_case &c : cases)
		{
			SCOPED_TRACE(testing::Message() << cpu.shortname() << ' ' << c.what);
			core::set_sr_noint(cpu, 0x0000);
			// the same flags as ccr_in in their widest held values
			core::flag_x(cpu) = (c.ccr_in & 0x10) ? 0xffffffff : 0xfffffeff;
			core::flag_n(cpu) = (c.ccr_in & 0x08) ? 0xffffffff : 0xffffff7f;
			core::flag_notz(cpu) = (c.ccr_in & 0x04) ? 0 : 0x12345678;
			core::flag_v(cpu) = (c.ccr_in & 0x02) ? 0xffffffff : 0xffffff7f;
			core::flag_c(cpu) = (c.ccr_in & 0x01) ? 0xffffffff : 0xfffffeff;
			ASSERT_EQ(c.ccr_in, ccr(cpu));
			EXPECT_EQ((type == M68000) ? 20 : 12, rig.exec({ c.opcode, c.immediate }));
			EXPECT_EQ(m68k_rig::CODE + 4, core::pc(cpu));
			EXPECT_EQ(c.ccr_out, core::get_sr(cpu));
			EXPECT_EQ((c.ccr_out & 0x10) ? 0x100U : 0U, core::flag_x(cpu));
			EXPECT_EQ((c.ccr_out & 0x08) ? 0x80U : 0U, core::flag_n(cpu));
			EXPECT_EQ((c.ccr_out & 0x04) ? 0U : 1U, core::flag_notz(cpu));
			EXPECT_EQ((c.ccr_out & 0x02) ? 0x80U : 0U, core::flag_v(cpu));
			EXPECT_EQ((c.ccr_out & 0x01) ? 0x100U : 0U, core::flag_c(cpu));
		}
	}
}

} // namespace m68k_logic_checks
} // anonymous namespace
