// The MN10200 core: state after start and reset, the debugger's view, one
// instruction at a time from every page, undefined encodings and save states.
#include "mn10200_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace mn10200_test {
namespace {

// Checks the core by setting registers and memory directly, running it for a small cycle budget
// and comparing what it leaves behind. The instruction tables go through run_case(), while the
// other tests drive the CPU themselves. run() returns what is left of the budget, so budget minus
// result is the number of cycles used. Each test has a machine of its own, but the cases of one
// table share it: registers are set anew for each case, while memory keeps what earlier cases
// wrote.
constexpr u32 base = mn10200_machine::rom_base;

// Registers before and after one instruction; unset fields are not checked.
struct regs
{
	std::array<u32, 4> d{ };
	// a3 is the stack pointer. Starting it at 0x8000 puts a pushed return address at 0x7ffc, where
	// the call cases look for it.
	std::array<u32, 4> a{ 0, 0, 0, 0x8000 };
	u16 psw = 0;
	u16 mdr = 0;
};

struct step_case
{
	const char *name;
	std::vector<u8> bytes;
	regs before;
	regs after;
	int length;          // bytes the PC moved on; -1 when it jumps
	int cycles;
	// When set, this is the full expected PC and length is ignored; the jump cases fill it in and
	// give -1 as the length.
	std::optional<u32> pc = std::nullopt;
	std::vector<std::pair<u32, u8>> memory = { };   // loaded before
	std::vector<std::pair<u32, u8>> expect = { };   // checked after
};

class Mn10200StepTest : public ::testing::Test
{
protected:
	mn10200_machine m;

	void run_case(const step_case &c)
	{
		SCOPED_TRACE(c.name);
		m.load(base, c.bytes);
		for (const auto &[address, value] : c.memory)
			m.load(address, { value });
		auto &cpu = m.cpu();
		// An earlier case may have jumped elsewhere, so the PC is put back to where the bytes were
		// loaded.
		cpu.m_pc = base;
		for (int i = 0; i < 4; i++)
		{
			cpu.m_d[i] = c.before.d[i];
			cpu.m_a[i] = c.before.a[i];
		}
		cpu.m_psw = c.before.psw;
		cpu.m_mdr = c.before.mdr;
		// A budget of 1 is used up by any single instruction, so exactly one runs. A taken bra
		// leaves -1, which the next line turns into 2 cycles.
		const int left = cpu.run(1);
		EXPECT_EQ(1 - left, c.cycles);
		for (int i = 0; i < 4; i++)
		{
			EXPECT_EQ(cpu.m_d[i], c.after.d[i]) << "d" << i;
			EXPECT_EQ(cpu.m_a[i], c.after.a[i]) << "a" << i;
		}
		EXPECT_EQ(cpu.m_psw, c.after.psw);
		EXPECT_EQ(cpu.m_mdr, c.after.mdr);
		if (c.pc)
			EXPECT_EQ(cpu.m_pc, *c.pc);
		else
			EXPECT_EQ(cpu.m_pc, base + c.length);
		for (const auto &[address, value] : c.expect)
			EXPECT_EQ(m.byte(address), value) << std::hex << address;
	}
};

// The address registers keep their defaults, including the stack pointer at 0x8000.
regs with_d(std::array<u32, 4> d, u16 psw = 0, u16 mdr = 0) { regs r; r.d = d; r.psw = psw; r.mdr = mdr; return r; }
// Replaces all four address registers, so callers must give a3 themselves even when the case does
// not use the stack.
regs with_da(std::array<u32, 4> d, std::array<u32, 4> a, u16 psw = 0) { regs r; r.d = d; r.a = a; r.psw = psw; return r; }

// The low byte of the PSW holds two sets of flags in the order V, C, N, Z: bits 4 to 7 for the
// 24-bit result and bits 0 to 3 for the 16-bit one. Adding 1 to 0x7fffff shows them apart. In 24
// bits the result 0x800000 is negative and overflows, giving 0xa; in 16 bits 0xffff + 1 is zero
// with a carry, giving 5; together 0xa5.
TEST_F(Mn10200StepTest, one_byte_page)
{
	// Calls lower a3 by 4 and store the address low byte first: the three-byte jsr at 0x080000
	// leaves 03 00 08 at 0x7ffc and jumps to 0x080003 + 0x10. rti takes the PSW from the two bytes
	// below that address, so a3 rises by 6, from 0x7ffa to 0x8000. In the 24-bit store case the
	// byte at 0x203 is loaded with 0xee to show that only three bytes are written.
	const step_case cases[] = {
		{ "mov imm8 at 0x80", { 0x80, 0x7f }, regs(), with_d({ 0x7f, 0, 0, 0 }), 2, 1 },
		{ "mov imm8 at 0x85 sign-extends", { 0x85, 0x80 }, regs(), with_d({ 0, 0xffffff80, 0, 0 }), 2, 1 },
		{ "mov imm8 at 0x8a", { 0x8a, 0x01 }, regs(), with_d({ 0, 0, 1, 0 }), 2, 1 },
		{ "mov imm8 at 0x8f", { 0x8f, 0xff }, regs(), with_d({ 0, 0, 0, 0xffffffff }), 2, 1 },
		{ "mov d1, d0", { 0x84 }, with_d({ 0, 0x1234567, 0, 0 }), with_d({ 0x1234567, 0x1234567, 0, 0 }), 1, 1 },
		{ "mov imm16, d0 sign-extends", { 0xf8, 0x00, 0x80 }, regs(), with_d({ 0xffff8000, 0, 0, 0 }), 3, 1 },
		{ "mov imm16, a0 zero-extends", { 0xdc, 0x00, 0x80 }, regs(), with_da({ }, { 0x8000, 0, 0, 0x8000 }), 3, 1 },
		{ "cmp imm16, a0 zero-extends", { 0xec, 0x00, 0x80 }, with_da({ }, { 0x8000, 0, 0, 0x8000 }),
			with_da({ }, { 0x8000, 0, 0, 0x8000 }, 0x11), 3, 1 },
		{ "odd word load uses the even word", { 0x21 }, with_da({ }, { 0x101, 0, 0, 0x8000 }),
			with_da({ 0, 0xffff9234, 0, 0 }, { 0x101, 0, 0, 0x8000 }), 1, 1, std::nullopt, { { 0x100, 0x34 }, { 0x101, 0x92 } } },
		{ "odd 24-bit load: even word and the byte two above", { 0x70, 0x00 }, with_da({ }, { 0x101, 0, 0, 0x8000 }),
			with_da({ }, { 0x561234, 0, 0, 0x8000 }), 2, 2, std::nullopt, { { 0x100, 0x34 }, { 0x101, 0x12 }, { 0x102, 0x56 }, { 0x103, 0x78 } } },
		{ "odd 24-bit store", { 0x50, 0x00 }, with_da({ }, { 0x201, 0, 0, 0x8000 }),
			with_da({ }, { 0x201, 0, 0, 0x8000 }), 2, 2, std::nullopt, { { 0x203, 0xee } },
			{ { 0x200, 0x01 }, { 0x201, 0x02 }, { 0x202, 0x00 }, { 0x203, 0xee } } },
		{ "add carries out of bit 23 and keeps bit 24", { 0x94 }, with_d({ 0xffffff, 1, 0, 0 }),
			with_d({ 0x1000000, 1, 0, 0 }, 0x55), 1, 1 },
		{ "sub borrows", { 0xa4 }, with_d({ 0, 1, 0, 0 }), with_d({ 0xffffffff, 1, 0, 0 }, 0x66), 1, 1 },
		{ "signed overflow in both widths", { 0x94 }, with_d({ 0x7fffff, 1, 0, 0 }), with_d({ 0x800000, 1, 0, 0 }, 0xa5), 1, 1 },
		{ "extx", { 0xb0 }, with_d({ 0x128000, 0, 0, 0 }), with_d({ 0xffff8000, 0, 0, 0 }), 1, 1 },
		{ "extxbu", { 0xbc }, with_d({ 0x1234ff, 0, 0, 0 }), with_d({ 0xff, 0, 0, 0 }), 1, 1 },
		{ "movbu (abs16)", { 0xcc, 0x00, 0x03 }, regs(), with_d({ 0x9a, 0, 0, 0 }), 3, 1, std::nullopt, { { 0x300, 0x9a } } },
		{ "bra taken costs two", { 0xea, 0x10 }, regs(), regs(), -1, 2, base + 0x12 },
		{ "beq not taken", { 0xe8, 0x10 }, regs(), regs(), 2, 1 },
		{ "blt taken on N != V", { 0xe0, 0xfe }, with_d({ }, 0x02), with_d({ }, 0x02), -1, 2, base },
		{ "jmp d16", { 0xfc, 0xfd, 0xff }, regs(), regs(), -1, 2, base },
		{ "jsr d16 pushes the next address", { 0xfd, 0x10, 0x00 }, regs(), with_da({ }, { 0, 0, 0, 0x7ffc }), -1, 4, base + 0x13, { },
			{ { 0x7ffc, 0x03 }, { 0x7ffd, 0x00 }, { 0x7ffe, 0x08 } } },
		{ "rts", { 0xfe }, with_da({ }, { 0, 0, 0, 0x7ffc }), regs(), -1, 5, 0x083456, { { 0x7ffc, 0x56 }, { 0x7ffd, 0x34 }, { 0x7ffe, 0x08 } } },
		{ "rti restores PSW then PC", { 0xeb }, with_da({ }, { 0, 0, 0, 0x7ffa }), with_d({ }, 0x0f05), -1, 6, 0x081234,
			{ { 0x7ffa, 0x05 }, { 0x7ffb, 0x0f }, { 0x7ffc, 0x34 }, { 0x7ffd, 0x12 }, { 0x7ffe, 0x08 } } },
	};
	for (const step_case &c : cases)
		run_case(c);
}

// addc and subc can clear the 16-bit Z but not set it, so Z over a chain of them means that every
// part was zero. That is why 0 + 0 gives 0x10 from a clear PSW but 0x11 when Z was already set.
TEST_F(Mn10200StepTest, prefixed_pages)
{
	// Multiplication leaves the low 24 bits of the product in the data register and bits 16 to 31
	// in MDR, so bits 16 to 23 appear in both: 0xffff times 0xffff is 0xfffe0001, giving 0xfe0001
	// and 0xfffe. divu takes MDR as the high half of its dividend and returns the remainder there.
	// 0x10000 / 2 gives 0x8000, but 0x20000 / 1 does not fit in 16 bits, so only V is set and both
	// registers keep their values.
	const step_case cases[] = {
		{ "addc with zero operands leaves Z clear", { 0xf2, 0x84 }, regs(), with_d({ }, 0x10), 2, 2 },
		{ "addc keeps a set Z", { 0xf2, 0x84 }, with_d({ }, 0x01), with_d({ }, 0x11), 2, 2 },
		{ "addc adds the carry", { 0xf2, 0x84 }, with_d({ 1, 1, 0, 0 }, 0x04), with_d({ 3, 1, 0, 0 }), 2, 2 },
		{ "subc borrows the carry", { 0xf2, 0x94 }, with_d({ 1, 0, 0, 0 }, 0x04), with_d({ 0, 0, 0, 0 }, 0x10), 2, 2 },
		{ "and keeps bits 16-23", { 0xf3, 0x04 }, with_d({ 0xab1234, 0x00ff00, 0, 0 }), with_d({ 0xab1200, 0x00ff00, 0, 0 }), 2, 2 },
		{ "or never changes bits 16-23", { 0xf3, 0x14 }, with_d({ 0xab0000, 0xcd8001, 0, 0 }), with_d({ 0xab8001, 0xcd8001, 0, 0 }, 0x02), 2, 2 },
		{ "xor to zero", { 0xf3, 0x24 }, with_d({ 0xab00ff, 0xcd00ff, 0, 0 }), with_d({ 0xab0000, 0xcd00ff, 0, 0 }, 0x01), 2, 2 },
		{ "and imm8 also clears bits 8-15", { 0xf5, 0x00, 0x0f }, with_d({ 0xab1234, 0, 0, 0 }), with_d({ 0xab0004, 0, 0, 0 }), 3, 2 },
		{ "rol through the carry", { 0xf3, 0x30 }, with_d({ 0x128001, 0, 0, 0 }, 0x04), with_d({ 0x120003, 0, 0, 0 }, 0x04), 2, 2 },
		{ "asr keeps bit 15", { 0xf3, 0x38 }, with_d({ 0x008001, 0, 0, 0 }), with_d({ 0x00c000, 0, 0, 0 }, 0x06), 2, 2 },
		{ "btst imm8 never sets N", { 0xf5, 0x04, 0x80 }, with_d({ 0x80, 0, 0, 0 }), with_d({ 0x80, 0, 0, 0 }), 3, 2 },
		{ "btst imm16 sets N from bit 15", { 0xf7, 0x04, 0x00, 0x80 }, with_d({ 0x8000, 0, 0, 0 }), with_d({ 0x8000, 0, 0, 0 }, 0x02), 4, 2 },
		{ "bset tests then sets", { 0xf0, 0x20 }, with_da({ 0x81, 0, 0, 0 }, { 0x200, 0, 0, 0x8000 }), with_da({ 0x81, 0, 0, 0 }, { 0x200, 0, 0, 0x8000 }),
			2, 5, std::nullopt, { { 0x200, 0x80 } }, { { 0x200, 0x81 } } },
		{ "bclr on a clear bit sets Z", { 0xf0, 0x30 }, with_da({ 0x10, 0, 0, 0 }, { 0x200, 0, 0, 0x8000 }), with_da({ 0x10, 0, 0, 0 }, { 0x200, 0, 0, 0x8000 }, 0x01),
			2, 5, std::nullopt, { { 0x200, 0x0f } }, { { 0x200, 0x0f } } },
		{ "mul 0x8000 by 0x8000", { 0xf3, 0x44 }, with_d({ 0x8000, 0x8000, 0, 0 }), with_d({ 0, 0x8000, 0, 0 }, 0, 0x4000), 2, 12 },
		{ "mul negative", { 0xf3, 0x44 }, with_d({ 0xffff, 2, 0, 0 }), with_d({ 0xfffffe, 2, 0, 0 }, 0x02, 0xffff), 2, 12 },
		{ "mulu sets Z only", { 0xf3, 0x54 }, with_d({ 0xffff, 0xffff, 0, 0 }), with_d({ 0xfe0001, 0xffff, 0, 0 }, 0, 0xfffe), 2, 12 },
		{ "divu by zero", { 0xf3, 0x64 }, with_d({ 5, 0, 0, 0 }, 0xff, 7), with_d({ 5, 0, 0, 0 }, 0x08, 7), 2, 13 },
		{ "divu overflow", { 0xf3, 0x64 }, with_d({ 0, 1, 0, 0 }, 0, 2), with_d({ 0, 1, 0, 0 }, 0x08, 2), 2, 13 },
		{ "divu small dividend", { 0xf3, 0x64 }, with_d({ 5, 7, 0, 0 }), with_d({ 0, 7, 0, 0 }, 0x11, 5), 2, 13 },
		{ "divu quotient with bit 15", { 0xf3, 0x64 }, with_d({ 0x0000, 2, 0, 0 }, 0, 1), with_d({ 0x8000, 2, 0, 0 }, 0x02, 0), 2, 13 },
		{ "jsr (a0) returns to the first byte + 2", { 0xf0, 0x01 }, with_da({ }, { 0x080100, 0, 0, 0x8000 }),
			with_da({ }, { 0x080100, 0, 0, 0x7ffc }), -1, 5, 0x080100, { }, { { 0x7ffc, 0x02 }, { 0x7ffd, 0x00 }, { 0x7ffe, 0x08 } } },
		{ "jsr d24 returns to the first byte + 5", { 0xf4, 0xe1, 0x00, 0x01, 0x00 }, regs(), with_da({ }, { 0, 0, 0, 0x7ffc }),
			-1, 5, base + 0x105, { }, { { 0x7ffc, 0x05 }, { 0x7ffd, 0x00 }, { 0x7ffe, 0x08 } } },
		{ "jmp d24 of -1 wraps", { 0xf4, 0xe0, 0xfb, 0xff, 0xff }, regs(), regs(), -1, 4, base },
		{ "mov (d24, a0) with 0xffffff acts as -1", { 0xf4, 0x80, 0xff, 0xff, 0xff }, with_da({ }, { 0x301, 0, 0, 0x8000 }),
			with_da({ 0x1234, 0, 0, 0 }, { 0x301, 0, 0, 0x8000 }), 5, 3, std::nullopt, { { 0x300, 0x34 }, { 0x301, 0x12 } } },
		{ "movx 24-bit load", { 0xf5, 0x70, 0x02 }, with_da({ }, { 0x300, 0, 0, 0x8000 }),
			with_da({ 0xabcdef, 0, 0, 0 }, { 0x300, 0, 0, 0x8000 }), 3, 3, std::nullopt, { { 0x302, 0xef }, { 0x303, 0xcd }, { 0x304, 0xab } } },
		{ "add imm16 to a0 sign-extends", { 0xf7, 0x08, 0xff, 0xff }, with_da({ }, { 0x10, 0, 0, 0x8000 }), with_da({ }, { 0x100000f, 0, 0, 0x8000 }, 0x44), 4, 2 },
		{ "bnex taken on the 24-bit flags", { 0xf5, 0xe9, 0x10 }, with_d({ }, 0x01), with_d({ }, 0x01), -1, 3, base + 0x13 },
		{ "bnc not taken", { 0xf5, 0xfe, 0x10 }, with_d({ }, 0x02), with_d({ }, 0x02), 3, 2 },
		{ "mov d0, mdr and ext", { 0xf3, 0xc1 }, with_d({ 0x8000, 0, 0, 0 }), with_d({ 0x8000, 0, 0, 0 }, 0, 0xffff), 2, 3 },
		{ "mov psw, d1", { 0xf3, 0xf1 }, with_d({ }, 0x0abc), with_d({ 0, 0x0abc, 0, 0 }, 0x0abc), 2, 2 },
	};
	for (const step_case &c : cases)
		run_case(c);
}

// The add leaves 0x1000000 in d0, with bit 24 set. The compare with 0 must still report equal in
// both widths, 0x11, since only 24 bits take part.
TEST_F(Mn10200StepTest, the_next_compare_ignores_bit_24)
{
	m.load(base, { 0x94, 0xd8, 0x00 });
	auto &cpu = m.cpu();
	cpu.m_d[0] = 0xffffff;
	cpu.m_d[1] = 1;
	cpu.run(1);
	EXPECT_EQ(cpu.m_d[0], 0x1000000u);
	cpu.run(1);
	EXPECT_EQ(cpu.m_psw & 0xff, 0x11);
}

TEST_F(Mn10200StepTest, a_branch_at_the_top_wraps_to_the_bottom)
{
	std::vector<u8> top(0x1000, 0);
	// The space uses this buffer directly, so the bytes stored after the mapping are the ones the
	// CPU fetches.
	m.program().install_ram_generic(0xfff000, 0xffffff, 0, read_or_write::READWRITE, top.data());
	top[0xffe] = 0xea;
	top[0xfff] = 0x10;
	auto &cpu = m.cpu();
	cpu.m_pc = 0xfffffe;
	cpu.run(1);
	// 0xfffffe + 2 + 0x10 is 0x1000010, and the PC keeps only its low 24 bits.
	EXPECT_EQ(cpu.m_pc, 0x10u);
}

// A PSW write asks for an interrupt check when it leaves bit 11, the interrupt enable, set. The
// and case turns 0x0f00 into 0x0700 and must not ask; the or case leaves the value as it was and
// still must.
TEST_F(Mn10200StepTest, psw_writes_and_the_interrupt_check)
{
	struct { const char *name; std::vector<u8> bytes; bool possible; u16 psw; } const cases[] = {
		{ "and imm16, psw", { 0xf7, 0x10, 0xff, 0xf7 }, false, 0x0700 },
		{ "or imm16, psw", { 0xf7, 0x14, 0x00, 0x08 }, true, 0x0f00 },
		{ "mov d0, psw", { 0xf3, 0xd0 }, true, 0x0812 },
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		m.load(base, c.bytes);
		auto &cpu = m.cpu();
		cpu.m_pc = base;
		cpu.m_psw = 0x0f00;
		// Wider than the PSW on purpose: only the low 16 bits, 0x0812, may arrive.
		cpu.m_d[0] = 0x1230812;
		// Cleared for each case, or the request left by the or case would let the mov case pass
		// without setting it.
		cpu.m_possible_irq = false;
		EXPECT_EQ(1 - cpu.run(1), 3);
		EXPECT_EQ(cpu.m_possible_irq, c.possible);
		EXPECT_EQ(cpu.m_psw, c.psw);
	}
}

class Mn10200LoggedTest : public ::testing::Test
{
protected:
	mn10200_machine m{ machine_setup{ 12'500'000, true } };
};

TEST_F(Mn10200LoggedTest, an_illegal_first_byte_logs_and_enters_the_nmi)
{
	m.load(base, { 0xff });
	// The interrupt entry is at base + 8. A one-byte instruction there lets the second run() enter
	// the handler and execute a single step, so the PC ends at base + 9.
	m.load(base + 8, { 0xf6 });
	auto &cpu = m.cpu();
	cpu.m_a[3] = 0x8000;
	// Any nonzero value will do; entering the NMI must set it to 0.
	cpu.m_iagr = 5;
	const size_t before = m.mini().log().size();
	EXPECT_EQ(1 - cpu.run(1), 1);
	ASSERT_EQ(m.mini().log().size(), before + 1);
	// The PC in the message is already past the opcode byte, hence 80001. The prefixed opcodes in
	// the next test have two bytes read by then and report 80002.
	EXPECT_EQ(m.mini().log().back(), "[:maincpu] MN10200: illegal opcode 0 ff @ PC=80001\n");
	EXPECT_EQ(cpu.m_nmicr, 2);
	cpu.run(1);
	EXPECT_EQ(cpu.m_pc, base + 9);
	EXPECT_EQ(cpu.m_iagr, 0);
	// Entry pushes six bytes, the PSW at 0x7ffa and the return address at 0x7ffc, which is the
	// layout that rti unwinds.
	EXPECT_EQ(cpu.m_a[3], 0x7ffau);
	EXPECT_EQ(m.byte(0x7ffc), 0x01);
	EXPECT_EQ(m.byte(0x7ffe), 0x08);
}

// An undefined code is skipped at the full length used by its prefix, 5 bytes after f4 but 2 after
// f3, and requests the NMI like an illegal first byte.
TEST_F(Mn10200LoggedTest, undefined_sub_opcodes_skip_their_page_length)
{
	struct { std::vector<u8> bytes; int skip; int cycles; const char *line; } const cases[] = {
		{ { 0xf4, 0x48 }, 5, 3, "[:maincpu] MN10200: illegal opcode f4 48 @ PC=80002\n" },
		{ { 0xf5, 0x40 }, 3, 2, "[:maincpu] MN10200: illegal opcode f5 40 @ PC=80002\n" },
		{ { 0xf7, 0x11 }, 4, 2, "[:maincpu] MN10200: illegal opcode f7 11 @ PC=80002\n" },
		{ { 0xf0, 0x02 }, 2, 2, "[:maincpu] MN10200: illegal opcode f0 2 @ PC=80002\n" },
		{ { 0xf2, 0xa0 }, 2, 2, "[:maincpu] MN10200: illegal opcode f2 a0 @ PC=80002\n" },
		{ { 0xf3, 0x70 }, 2, 2, "[:maincpu] MN10200: illegal opcode f3 70 @ PC=80002\n" },
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.line);
		m.load(base, c.bytes);
		auto &cpu = m.cpu();
		cpu.m_pc = base;
		// The request from the previous case is still pending. Unless it and the check flag are
		// cleared, the next run() would enter the NMI instead of executing the new bytes, and the
		// checks on both below would prove nothing.
		cpu.m_nmicr = 0;
		cpu.m_possible_irq = false;
		EXPECT_EQ(1 - cpu.run(1), c.cycles);
		EXPECT_EQ(cpu.m_pc, base + c.skip);
		EXPECT_TRUE(cpu.m_possible_irq);
		EXPECT_EQ(cpu.m_nmicr, 2);
		ASSERT_FALSE(m.mini().log().empty());
		EXPECT_EQ(m.mini().log().back(), c.line);
	}
}

TEST(Mn10200StateTest, reset_state_and_the_debugger_view)
{
	mn10200_machine m;
	auto &cpu = m.cpu();
	EXPECT_EQ(cpu.m_pc, 0x080000u);
	EXPECT_EQ(cpu.m_psw, 0);
	EXPECT_EQ(cpu.m_p4, 0x0f);
	EXPECT_EQ(m.program().read_word(0xfc00), 0);
	EXPECT_EQ(m.program().read_word(0xfc02), 0);
	EXPECT_EQ(cpu.state_string(STATE_GENERIC_FLAGS), "S=0 irq=off im=0 ---- ----");
	cpu.m_psw = 0xffff;
	EXPECT_EQ(cpu.state_string(STATE_GENERIC_FLAGS), "S=3 irq=on  im=7 VCNZ vcnz");
	// Registers can hold bits above 23, but the debugger shows six digits: 0x1abcdef reads ABCDEF
	// and a PC of 0xff123456 reads 123456.
	cpu.m_d[0] = 0x1abcdef;
	cpu.m_a[3] = 0x12;
	cpu.m_pc = 0xff123456;
	EXPECT_EQ(cpu.state_string(MN10200_D0), "ABCDEF");
	EXPECT_EQ(cpu.state_string(MN10200_A3), "000012");
	EXPECT_EQ(cpu.state_string(MN10200_PC), "123456");
	EXPECT_EQ(cpu.state_string(MN10200_MDR), "0000");
	EXPECT_EQ(cpu.state_string(MN10200_IAGR), "00");
}

TEST(Mn10200StateTest, runs_with_the_instruction_hook_called)
{
	// The last field turns the debugger flags on, so that the loop takes its path through the
	// instruction hook. Two one-cycle instructions must still use exactly the budget of 2.
	mn10200_machine m{ machine_setup{ 12'500'000, false, true } };
	m.load(base, { 0xf6, 0xf6 });
	EXPECT_EQ(2 - m.cpu().run(2), 2);
	EXPECT_EQ(m.cpu().m_pc, base + 2);
}

// Instruction bytes come from memory as it stands: a store into the next
// instruction, a range mapped anew and a tap on the code are all seen.
TEST(Mn10200FetchTest, a_store_into_the_next_instruction_is_executed)
{
	mn10200_machine m;
	// mov $080009, a0; mov 0x42, d0; movb d0, (a0); mov 0, d1 (its 0 at 0x080009)
	m.load(base, { 0xf4, 0x74, 0x09, 0x00, 0x08, 0x80, 0x42, 0x10, 0x85, 0x00 });
	// The budget of 6 covers the four instructions and no more. The store replaces the operand of
	// the last one just before it is reached, so a core that had read its bytes ahead would leave
	// 0 in d1.
	EXPECT_EQ(6 - m.cpu().run(6), 6);
	EXPECT_EQ(m.byte(base + 9), 0x42);
	EXPECT_EQ(m.cpu().m_d[1], 0x42u);
	EXPECT_EQ(m.cpu().m_pc, base + 10);
}

TEST(Mn10200FetchTest, code_mapped_anew_is_executed)
{
	// Declared before the machine so that it outlives the address space that points into it.
	std::vector<u8> other(0x10000, 0);
	other[0] = 0x80;   // mov 0x22, d0
	other[1] = 0x22;
	mn10200_machine m;
	m.load(base, { 0x80, 0x11 });
	// Running once from the old memory first gives a core that keeps a pointer to its code the
	// chance to hold on to the wrong one.
	m.cpu().run(1);
	EXPECT_EQ(m.cpu().m_d[0], 0x11u);

	m.program().install_ram_generic(base, base + 0xffff, 0, read_or_write::READWRITE, other.data());
	m.cpu().m_pc = base;
	m.cpu().run(1);
	EXPECT_EQ(m.cpu().m_d[0], 0x22u);
	EXPECT_EQ(m.cpu().m_pc, base + 2);
}

TEST(Mn10200FetchTest, a_tap_on_the_code_sees_each_byte)
{
	mn10200_machine m;
	m.load(base, { 0xf8, 0x34, 0x92 });   // mov 0x9234, d0
	std::vector<std::pair<offs_t, u16>> reads;
	m.program().install_read_tap(base, base + 0xf, 0, "code", [&reads] (offs_t offset, u16 &, u16 mask) { reads.push_back({ offset, mask }); });
	m.cpu().run(1);
	EXPECT_EQ(m.cpu().m_d[0], 0xffff9234u);
	// The bus is 16 bits wide and the tap reports word addresses, so the byte at base + 1 shows up
	// as base with the upper half of the mask. Three bytes give three separate reads.
	const std::vector<std::pair<offs_t, u16>> expected = { { base, 0x00ff }, { base, 0xff00 }, { base + 2, 0x00ff } };
	EXPECT_EQ(reads, expected);
}

// A tick lasts two clocks, with the halved rate rounded down: 12.5 MHz gives 6.25 MHz or 160 ns, 3
// Hz gives one second, and 1 Hz gives a rate of 0, so no ticks at all. Converting clocks to cycles
// rounds up instead, 5 to 3.
TEST(Mn10200StateTest, clock_sets_the_tick_period)
{
	struct { u32 clock; attotime period; } const cases[] = {
		{ 0, attotime::never }, { 1, attotime::never },
		{ 2, attotime(1, 0) }, { 3, attotime(1, 0) },
		{ 12'500'000, attotime(0, 160 * ATTOSECONDS_PER_NANOSECOND) },
	};
	for (const auto &c : cases)
	{
		mn10200_machine m{ machine_setup{ c.clock } };
		EXPECT_EQ(m.cpu().m_sysclock_period, c.period) << c.clock;
	}
	mn10200_machine m;
	EXPECT_EQ(m.cpu().clocks_to_cycles(5), 3u);
}

// The order is part of what is checked, so an item added, moved or renamed in the core needs the
// same change here.
TEST(Mn10200StateTest, save_items_in_order)
{
	std::vector<std::pair<std::string, u32>> expected;
	for (const char *name : { "m_pc", "m_d", "m_a", "m_psw", "m_mdr", "m_nmicr", "m_iagr", "m_extmdl", "m_extmdh", "m_icrl", "m_icrh", "m_possible_irq" })
		expected.emplace_back(name, 0);
	// Items are registered element by element, not field by field: mode, base and cur of timer 0
	// come before mode of timer 1. The names contain the literal text [i], and the element number
	// is carried by the index.
	for (u32 i = 0; i < 10; i++)
		for (const char *field : { "mode", "base", "cur" })
			expected.emplace_back(std::string("m_simple_timer[i].") + field, i);
	for (u32 i = 0; i < 2; i++)
		for (const char *field : { "mode", "base", "cur" })
			expected.emplace_back(std::string("m_prescaler[i].") + field, i);
	for (u32 i = 0; i < 8; i++)
		for (const char *field : { "adr", "count", "iadr", "ctrll", "ctrlh", "irq" })
			expected.emplace_back(std::string("m_dma[i].") + field, i);
	for (u32 i = 0; i < 2; i++)
		for (const char *field : { "ctrll", "ctrlh", "buf", "recv" })
			expected.emplace_back(std::string("m_serial[i].") + field, i);
	for (const char *name : { "m_pplul", "m_ppluh", "m_p3md", "m_p4" })
		expected.emplace_back(name, 0);
	for (u32 i = 0; i < 4; i++)
		for (const char *field : { "out", "dir" })
			expected.emplace_back(std::string("m_port[i].") + field, i);

	mn10200_machine m;
	std::vector<std::pair<std::string, u32>> actual;
	for (const emu_test::saved_item &item : emu_test::saved_items(m.cpu()))
		actual.emplace_back(item.item, item.index);
	// the execute interface registers its own after the core's
	ASSERT_GE(actual.size(), expected.size());
	for (size_t i = 0; i < expected.size(); i++)
		EXPECT_EQ(actual[i], expected[i]) << i;
}

TEST(Mn10200StateTest, a_saved_state_with_armed_timers_runs_on_identically)
{
	// prescaler 0 dividing by 4 clocks timer 0, which requests every 3 ticks
	const auto arm = [] (mn10200_machine &m)
	{
		address_space &space = m.program();
		// The base values are one less than the counts they produce: 3 for dividing by 4 and 2 for
		// a request every 3 ticks. They are written before the two mode bytes that set the
		// counters going.
		space.write_byte(0xfe1a, 3);
		space.write_byte(0xfe10, 2);
		space.write_byte(0xfe20, 0xc2);
		space.write_byte(0xfe2a, 0xc0);
	};
	const attotime tick = attotime(0, 160 * ATTOSECONDS_PER_NANOSECOND) * 4;

	mn10200_machine first;
	arm(first);
	// Stops short of the first request, so the state is saved with the timer partly run down.
	first.mini().advance(tick * 2);
	std::vector<u8> image(first.mini().machine().save().state_size());
	ASSERT_EQ(first.mini().machine().save().write_buffer(image.data(), image.size()), STATERR_NONE);

	// This machine is never armed. Its timers can only run if the saved state brings back both the
	// registers and the time left to the next tick.
	mn10200_machine second;
	ASSERT_EQ(second.mini().machine().save().read_buffer(image.data(), image.size()), STATERR_NONE);
	for (mn10200_machine *m : { &first, &second })
	{
		EXPECT_EQ(m->cpu().m_icrl[1] & 0x10, 0);
		m->mini().advance(tick * 2);
		// Two ticks more take both machines past the third, so each must have raised its request
		// and reloaded the counter to 2.
		EXPECT_EQ(m->cpu().m_icrl[1] & 0x10, 0x10);
		EXPECT_EQ(m->cpu().m_simple_timer[0].cur, 2);
	}
}

} // anonymous namespace
} // namespace mn10200_test
