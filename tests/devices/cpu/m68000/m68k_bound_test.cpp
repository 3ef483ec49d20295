// CHK, CHK2 and CMP2 on the recording rig: flags and traps against
// m68k_alu_reference.py, then the edge cases, the 68020's format 2
// frame and CHK.W's odd bound.
#include "m68k_rig.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using m68k_test::core;
using m68k_test::m68k_rig;

using m68k_test::ccr;

// Feeds bound checks to an emulated CPU and compares the condition codes and the trap outcome with
// expected values, first from rows of a model file and then from hand-written tables. The reader
// turns text into rows; the runner lays a row out in registers and memory, executes one
// instruction and tells from the final PC whether it trapped. Callers read the flags from the CPU
// afterwards, so they must do it before the next run. One rig serves many rows, which is why
// registers, stack pointer and status are loaded again for each.
struct bound_case { std::string op; u32 reg, lower, upper, ccr_in, ccr_out; int trap; };

std::vector<bound_case> read_bound_cases()
{
	// The hex flag sticks to the stream, so it covers the five middle columns and must be switched
	// back before the decimal trap column. A row that fails to parse yields false.
	return m68k_test::read_model_cases<bound_case>("m68k_bound_cases.txt", [] (std::istream &file, bound_case &c) {
		return bool(file >> c.op >> std::hex >> c.reg >> c.lower >> c.upper >> c.ccr_in >> c.ccr_out >> std::dec >> c.trap);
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

// CHK.s (A0),D1, or CHK2/CMP2.s (A0),D1 or A1, the bounds at $3000; true
// when it trapped
bool run_case(m68k_rig &rig, const bound_case &c)
{
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	r[8] = 0x3000;
	// A trap pushes a frame; without this reload the stack would creep down through memory over
	// thousands of rows.
	r[15] = m68k_rig::SSP;
	core::set_sr_noint(cpu, 0x2700 | c.ccr_in);
	std::vector<u16> words;
	if (c.op.starts_with("chk_"))
	{
		// CHK has an implied lower bound of zero, so only the upper one is stored and c.lower goes
		// unused.
		int const size = (c.op == "chk_w") ? 2 : 4;
		r[1] = c.reg;
		poke(rig, 0x3000, size, c.upper);
		words = { u16((size == 2) ? 0x4390 : 0x4310) };
	}
	else
	{
		// The names run like chk2_b_d, so index 5 is the size letter and the suffix tells a data
		// from an address register.
		char const sz = c.op[5];
		int const size = (sz == 'b') ? 1 : (sz == 'w') ? 2 : 4;
		bool const address = c.op.ends_with("_a");
		// The address form uses A1 because A0 already points at the bounds.
		r[address ? 9 : 1] = c.reg;
		poke(rig, 0x3000, size, c.lower);
		poke(rig, 0x3000 + size, size, c.upper);
		// Bit 15 picks an address register, bits 14-12 hold register number 1 and bit 11 turns
		// CMP2 into CHK2: CHK2 on A1 gives 0x9800.
		u16 const extension = u16((address ? 0x9000 : 0x1000) | (c.op.starts_with("chk2") ? 0x800 : 0));
		words = { u16(0x00d0 | ((size == 1) ? 0 : (size == 2) ? 0x200 : 0x400)), extension };
	}
	rig.exec(words);
	// Each vector lands 0x100 bytes further along the sled, and CHK and CHK2 share vector 6.
	if (core::pc(cpu) == rig.sled() + 0x100 * 6)
		return true;
	// Any other exception also ends up here, and fails because PC is not just past the
	// instruction.
	EXPECT_EQ(m68k_rig::CODE + 2 * words.size(), core::pc(cpu));
	return false;
}

TEST(M68kBound, AgainstTheModel)
{
	std::vector<bound_case> const cases = read_bound_cases();
	// Without this a missing or truncated file would let the loops below pass with nothing
	// compared.
	ASSERT_GT(cases.size(), 5000U);
	for (device_type type : { std::cref(M68020), std::cref(FSCPU32), std::cref(MCF5206E) })
	{
		m68k_rig rig(type);
		rig.logging = false;
		m68000_base_device &cpu = rig.cpu();
		int failures = 0;
		for (const bound_case &c : cases)
		{
			bool const trapped = run_case(rig, c);
			if ((ccr(cpu) != c.ccr_out) || (trapped != bool(c.trap)))
			{
				ADD_FAILURE() << cpu.shortname() << " " << c.op << std::hex << " reg " << c.reg << " bounds " << c.lower << " "
						<< c.upper << " ccr " << c.ccr_in << ": got ccr " << ccr(cpu) << (trapped ? " trap" : "") << ", model "
						<< c.ccr_out << (c.trap ? " trap" : "");
				// The 21st mismatch leaves the whole test, so the remaining CPU types and the
				// 68000 pass are skipped too.
				if (++failures > 20)
					return;
			}
		}
	}
	// the word form on the 68000, where only CHK.W exists
	m68k_rig rig;
	rig.logging = false;
	int failures = 0;
	for (const bound_case &c : cases)
		if (c.op == "chk_w")
		{
			bool const trapped = run_case(rig, c);
			if ((ccr(rig.cpu()) != c.ccr_out) || (trapped != bool(c.trap)))
			{
				ADD_FAILURE() << "m68000 chk.w " << std::hex << c.reg << " bound " << c.upper;
				if (++failures > 20)
					return;
			}
		}
}

TEST(M68kBound, ChkEdgeCases)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	struct edge { const char *what; u32 d1, bound; u32 ccr_in; bool trap; u32 ccr_out; };
	// CHK.W D2,D1
	const edge edges[] = {
		{ "0 against 0: Z, N kept", 0x00000000, 0x0000, 0x1b, false, 0x1c },
		{ "0 against 0, N clear before", 0x00000000, 0x0000, 0x03, false, 0x04 },
		{ "$8000: N", 0x00008000, 0x7fff, 0x00, true, 0x08 },
		{ "5 against 3: N clear", 0x00000005, 0x0003, 0x08, true, 0x00 },
		{ "0 against a negative bound", 0x00000000, 0xfffe, 0x08, true, 0x04 },
		{ "only the low word of D1", 0xffff0003, 0x0003, 0x00, false, 0x00 },
	};
	for (const edge &e : edges)
	{
		SCOPED_TRACE(e.what);
		r[1] = e.d1;
		// The junk high word shows that the word form reads only the low half of D2.
		r[2] = 0xabcd0000 | e.bound;
		r[15] = m68k_rig::SSP;
		core::set_sr_noint(cpu, 0x2700 | e.ccr_in);
		int const cycles = rig.exec({ 0x4382 });
		EXPECT_EQ(e.ccr_out, ccr(cpu));
		EXPECT_EQ(e.trap ? rig.sled() + 0x600 : m68k_rig::CODE + 2, core::pc(cpu));
		// the row's 10 and, on a trap, the exception's own charge
		if (e.trap)
			EXPECT_GT(cycles, 10);
		else
			EXPECT_EQ(10, cycles);
	}
	// CHK.W (A0),D1 with the bound at an odd address: refused before any flag changes
	r[8] = 0x3001;
	// Zero would set Z if the comparison were reached, so clear flags afterwards show that it was
	// not.
	r[1] = 0;
	core::set_sr_noint(cpu, 0x2700);
	rig.exec({ 0x4390 });
	EXPECT_EQ(0x3001U, core::aerr_address(cpu));
	EXPECT_EQ(0x00U, ccr(cpu));
	// CHK.L looks at all of D1; absent before the 68020
	m68k_rig rig20(M68020);
	m68000_base_device &cpu20 = rig20.cpu();
	core::da_regs(cpu20)[1] = 0x00010000;
	core::da_regs(cpu20)[2] = 0x0000ffff;
	core::set_sr_noint(cpu20, 0x2700);
	rig20.exec({ 0x4302 });
	EXPECT_EQ(rig20.sled() + 0x600, core::pc(cpu20));
	// The same opcode on the 68000 takes vector 4, illegal instruction.
	rig.exec({ 0x4302 });
	EXPECT_EQ(rig.sled() + 0x400, core::pc(cpu));
}

TEST(M68kBound, ChkFrameOnThe68020)
{
	// CHK.W D2,D1 out of bounds at $2000: format 2, vector offset $18, the
	// next instruction's PC and the CHK's own address
	m68k_rig rig(M68020);
	m68000_base_device &cpu = rig.cpu();
	core::da_regs(cpu)[1] = 5;
	core::da_regs(cpu)[2] = 3;
	core::set_sr_noint(cpu, 0x2700);
	rig.exec({ 0x4382 }, 0x2000);
	// Twelve bytes: status word 2, PC 4, format and vector word 2, instruction address 4.
	u32 const a7 = m68k_rig::SSP - 12;
	EXPECT_EQ(a7, core::da_regs(cpu)[15]);
	EXPECT_EQ(0x2700, rig.peek16(a7));
	EXPECT_EQ(0x2002U, rig.peek32(a7 + 2));
	EXPECT_EQ(0x2018, rig.peek16(a7 + 6));
	EXPECT_EQ(0x2000U, rig.peek32(a7 + 8));
}

TEST(M68kBound, Cmp2EdgeCases)
{
	m68k_rig rig(M68020);
	m68000_base_device &cpu = rig.cpu();
	struct edge { const char *what; int size; bool address; u32 reg, lower, upper; u32 ccr_out; };
	// N and V set before, kept
	const edge edges[] = {
		{ "CMP2.B $10-$20, D0 = $ff15: the low byte", 1, false, 0x0000ff15, 0x10, 0x20, 0x0a },
		{ "CMP2.B $10-$20, A0 = $15: all of A0", 1, true, 0x00000015, 0x10, 0x20, 0x0a },
		{ "CMP2.B $10-$20, A0 = $115", 1, true, 0x00000115, 0x10, 0x20, 0x0b },
		{ "CMP2.W $fff0-$0010 signed, $fff8 in", 2, false, 0x0000fff8, 0xfff0, 0x0010, 0x0a },
		{ "CMP2.W $0010-$fff0 unsigned, $fff8 out", 2, false, 0x0000fff8, 0x0010, 0xfff0, 0x0b },
		{ "CMP2.L $80000000-$10 signed, -1 in", 4, false, 0xffffffff, 0x80000000, 0x10, 0x0a },
		{ "CMP2.L $10-$fffffff0 unsigned, $80000000 in", 4, false, 0x80000000, 0x10, 0xfffffff0, 0x0a },
		{ "equal to the lower bound: Z", 2, false, 0x00000010, 0x0010, 0x0020, 0x0e },
		{ "equal to the upper bound: Z", 2, false, 0x00000020, 0x0010, 0x0020, 0x0e },
		{ "reversed bounds: always out", 2, false, 0x00000015, 0x0020, 0x0010, 0x0b },
	};
	for (const edge &e : edges)
		for (bool const chk2 : { false, true })
		{
			SCOPED_TRACE(std::string(e.what) + (chk2 ? " CHK2" : " CMP2"));
			// Dividing the size by 2 maps 1, 2 and 4 to b, w and l. The last two fields stay 0
			// because run_case never reads them; the expectations come from the edge row.
			bound_case const c = { std::string(chk2 ? "chk2_" : "cmp2_") + "bwl"[e.size / 2] + (e.address ? "_a" : "_d"), e.reg, e.lower,
				e.upper, 0x0a, 0, 0 };
			bool const trapped = run_case(rig, c);
			EXPECT_EQ(e.ccr_out, ccr(cpu));
			// CMP2 never traps; CHK2 exactly when C is set
			EXPECT_EQ(chk2 && (e.ccr_out & 1), trapped);
		}
	// CMP2.W (d16,PC),D1: the bounds through the program path
	core::da_regs(cpu)[1] = 0x15;
	// The displacement counts from its own word, which follows the opcode and the extension, hence
	// CODE + 4.
	rig.poke16(m68k_rig::CODE + 4 + 0x20, 0x0010);
	rig.poke16(m68k_rig::CODE + 4 + 0x22, 0x0014);
	core::set_sr_noint(cpu, 0x2700);
	rig.exec({ 0x02fa, 0x1000, 0x0020 });
	// 0x15 lies above the upper bound 0x14, so C is set, yet CMP2 runs on to the next instruction.
	EXPECT_EQ(0x01U, ccr(cpu));
	EXPECT_EQ(m68k_rig::CODE + 6, core::pc(cpu));
	// absent before the 68020
	m68k_rig rig0;
	rig0.exec({ 0x02d0, 0x1800 });
	EXPECT_EQ(rig0.sled() + 0x400, core::pc(rig0.cpu()));
}

} // anonymous namespace
