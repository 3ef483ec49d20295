// ADSP-21xx execution: the ALU, MAC and shifter, the sequencer with its
// loops and stacks, the address generators, and the interrupt logic with the
// board-facing callbacks, IDMA and boot pages.
#include "adsp_encode.h"
#include "adsp_test_support.h"

#include "debug/debugcpu.h"
#include "machine/machine.h"
#include "test_command.h"
#include "test_source.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace adsp_test;
namespace enc = adsp_encode;
using machine2181 = adsp_machine<adsp2181_test_device>;

// ASTAT bits. The ALU tests compare the whole register with a sum of these, so an unexpected extra
// flag fails too. The shifter's sign bit, 0x80, is tested by its number.
constexpr u32 AZ = 0x01, AN = 0x02, AV = 0x04, AC = 0x08, AS = 0x10, MV = 0x40;

// runs one instruction placed at the current PC
template <class Machine>
void step(Machine &m, u32 word)
{
	// Overwrites the word at the PC, so successive steps fill successive addresses and may replace
	// a loaded program. The mask keeps the index within the 16K words of program memory.
	m.pgm[m.cpu().m_pc & 0x3fff] = word;
	m.cpu().run(1);
}

TEST(Adsp2100Alu, EdgeCasesSetTheirFlags)
{
	struct alu_case { u32 code; u32 x, y, mstat; u32 result, flags; };
	// Code 3 is X+Y, 7 is X-Y, 15 is ABS X, 1 is Y+1, 5 is -Y and 8 is Y-1. 0x7fff + 1 overflows
	// to 0x8000; with AR_SAT the result becomes 0x7fff, but AN still describes the sum before
	// saturation. ABS of 0x8000 has no positive counterpart in 16 bits, so it stays 0x8000 and
	// sets AV.
	alu_case const cases[] = {
		{ 3, 0x7fff, 0x0001, 0x00, 0x8000, AV | AN },
		{ 3, 0x7fff, 0x0001, 0x08, 0x7fff, AV | AN },     // AR_SAT
		{ 7, 0x0000, 0x0001, 0x00, 0xffff, AN },
		{ 7, 0x0001, 0x0001, 0x00, 0x0000, AZ | AC },
		{ 15, 0x8000, 0x0000, 0x00, 0x8000, AN | AV | AS },
		{ 15, 0x0005, 0x0000, 0x00, 0x0005, 0 },
		{ 1, 0x0000, 0xffff, 0x00, 0x0000, AZ | AC },
		{ 1, 0x0000, 0x7fff, 0x00, 0x8000, AV | AN },
		{ 5, 0x0000, 0x0000, 0x00, 0x0000, AZ | AC },
		{ 8, 0x0000, 0x8000, 0x00, 0x7fff, AV },
	};
	for (auto const &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "code " << c.code << " x " << c.x << " y " << c.y);
		// A new machine for each row keeps flags of the previous row out of the comparison.
		machine2181 m;
		auto &cpu = m.cpu();
		cpu.m_core.ax0.u = u16(c.x);
		cpu.m_core.ay0.u = u16(c.y);
		// Register 1 of group 3 is MSTAT. It is written through write_reg3 so that the core reacts
		// to the new mode bits as it would for a program.
		cpu.write_reg3(1, s32(c.mstat));
		step(m, enc::compute(enc::TO_AR, c.code, 0, 0));
		EXPECT_EQ(cpu.m_core.ar.u, c.result);
		EXPECT_EQ(cpu.m_astat, c.flags);
	}
}

TEST(Adsp2100Alu, AbsKeepsAsAndStickyAvSaturates)
{
	machine2181 m;
	auto &cpu = m.cpu();
	// 0xfffb is -5: its ABS is 5 and sets AS. The ABS of +5 that follows must not clear it.
	cpu.m_core.ax0.u = 0xfffb;
	step(m, enc::compute(enc::TO_AR, 15, 0, 0));
	EXPECT_EQ(cpu.m_core.ar.u, 5u);
	cpu.m_core.ax0.u = 5;
	step(m, enc::compute(enc::TO_AR, 15, 0, 0));
	EXPECT_EQ(cpu.m_astat & AS, AS) << "a positive ABS leaves AS";

	// 0x04 is AV_LATCH and 0x08 is AR_SAT. 0x7fff + 1 sets AV; the next sum, 1 + 1, does not
	// overflow, yet the latched AV remains and makes AR read 0x7fff instead of 2.
	cpu.write_reg3(1, 0x0c);
	cpu.m_core.ax0.u = 0x7fff;
	cpu.m_core.ay0.u = 1;
	step(m, enc::compute(enc::TO_AR, 3, 0, 0));
	cpu.m_core.ax0.u = 1;
	step(m, enc::compute(enc::TO_AR, 3, 0, 0));
	EXPECT_EQ(cpu.m_astat & AV, AV) << "AV_LATCH keeps AV";
	EXPECT_EQ(cpu.m_core.ar.u, 0x7fffu) << "and AR_SAT keeps saturating";
}

TEST(Adsp2100Mac, ProductsKeepTheirValueAtTwoToThe31)
{
	struct mac_case { u32 code; u32 x, y; bool integer; u64 mr; bool mv; };
	// Codes 4, 5 and 7 multiply signed by signed, signed by unsigned and unsigned by unsigned;
	// code 1 rounds. Fractional mode doubles the product: 0x4000 * 0x4000 is 0x10000000 as
	// integers and 0x20000000 as fractions. 0x8000 squared gives +0x80000000, which no longer fits
	// 32 signed bits and sets MV. In the rounding rows 0x8000 is a tie that goes down to 0, and
	// 0x18000 one that goes up to 0x20000.
	mac_case const cases[] = {
		{ 4, 0x4000, 0x4000, false, 0x20000000, false },
		{ 4, 0x4000, 0x4000, true, 0x10000000, false },
		{ 4, 0x8000, 0x8000, false, 0x0080000000, true },
		{ 7, 0xffff, 0xffff, true, 0x00fffe0001, true },
		{ 7, 0xffff, 0xffff, false, 0x01fffc0002, true },
		{ 5, 0xffff, 0xffff, true, 0xffffffffffff0001, false },
		{ 1, 0x4000, 0x0001, false, 0x0, false },          // RND tie to even
		{ 1, 0x4000, 0x0003, false, 0x20000, false },
	};
	for (auto const &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "code " << c.code << " x " << c.x << " y " << c.y << " integer " << c.integer);
		machine2181 m;
		auto &cpu = m.cpu();
		cpu.m_core.mx0.u = u16(c.x);
		cpu.m_core.my0.u = u16(c.y);
		// MSTAT bit 0x10 selects integer mode, which leaves out the doubling.
		cpu.write_reg3(1, c.integer ? 0x10 : 0x00);
		step(m, enc::compute(enc::TO_MR, c.code, 0, 0));
		// MR is held sign-extended to 64 bits, which is why the negative product is expected with
		// all its upper bits set.
		EXPECT_EQ(cpu.m_core.mr.mr, c.mr);
		EXPECT_EQ(bool(cpu.m_astat & MV), c.mv);
	}
}

TEST(Adsp2100Mac, MfTakesTheHighWordAndSquaresUseX)
{
	machine2181 m;
	auto &cpu = m.cpu();
	cpu.m_core.mx0.u = 0x4000;
	cpu.m_core.my0.u = 0x4000;
	step(m, enc::compute(enc::TO_MF, 4, 0, 0));
	// The product is 0x20000000 and MF receives bits 16 to 31. MR must stay untouched when MF is
	// the target.
	EXPECT_EQ(cpu.m_core.mf.u, 0x2000u);
	EXPECT_EQ(cpu.m_core.mr.mr, 0u);
	// the ADSP-2181 square form: yop 0 and bits 4-7 0001
	cpu.m_core.mx1.u = 0x0003;
	// X operand 1 selects MX1, and the extra bit 0x10 makes it the second factor as well: 3 * 3,
	// doubled, is 18.
	step(m, enc::compute(enc::TO_MR, 4, 1, 0) | 0x10);
	EXPECT_EQ(cpu.m_core.mr.mr, 18u);
}

TEST(Adsp2100Shifter, ShiftsAndExponents)
{
	machine2181 m;
	auto &cpu = m.cpu();
	cpu.m_core.si.u = 0x1234;
	// Code 0 places the input in the upper half of SR, so a shift right by 16 brings it down to
	// the lower half unchanged.
	step(m, enc::shift_imm(0, 0, -16));
	EXPECT_EQ(cpu.m_core.sr.sr, 0x1234u);
	cpu.m_core.si.u = 0x8000;
	// Code 6 is the arithmetic shift from the lower half. The count exceeds the 32 bits of SR, so
	// only copies of the sign are left.
	step(m, enc::shift_imm(6, 0, -40));
	EXPECT_EQ(cpu.m_core.sr.sr, 0xffffffffu);
	cpu.m_core.si.u = 0x1234;
	// NORM shifts right by one for an exponent of 1 and takes the carry in at bit 31, hence the
	// 0x80000000 in the expected value.
	cpu.m_astat = AC;
	step(m, enc::shift_imm(8, 0, 1));
	EXPECT_EQ(cpu.m_core.sr.sr, 0x80000000u | (0x1234u << 15));
	step(m, enc::shift_imm(12, 0, 1));
	EXPECT_EQ(cpu.m_core.sr.sr, 0x80000000u | (0x1234u << 15)) << "no exponent forms with an immediate";

	struct exp_case { u32 x; s16 se; bool ss; };
	// The exponent is minus the number of redundant sign bits: 0x4000 has none, 0x2000 has one,
	// and a word of equal bits has 15. ASTAT bit 0x80 receives the sign of the input.
	exp_case const exps[] = { { 0x0000, -15, false }, { 0xffff, -15, true }, { 0x4000, 0, false }, { 0x2000, -1, false } };
	for (auto const &c : exps)
	{
		cpu.m_core.si.u = u16(c.x);
		step(m, enc::shift(12, 0));
		EXPECT_EQ(cpu.m_core.se.s, c.se) << c.x;
		EXPECT_EQ(bool(cpu.m_astat & 0x80), c.ss) << c.x;
	}
	cpu.m_core.si.u = 0;
	step(m, enc::shift(12, 0));
	// EXP LO continues from the high word before it: 15 redundant bits there plus 16 in the low
	// word give -31. Without the preceding EXP HI the result would have nothing to extend.
	step(m, enc::shift(14, 0));
	EXPECT_EQ(cpu.m_core.se.s, -31);

	// EXPADJ keeps the largest exponent of a block. 0x0100 has six redundant sign bits, so SB
	// rises from -16 to -6; 0x0080 has seven, and -7 does not replace -6.
	cpu.m_core.sb.s = -16;
	cpu.m_core.si.u = 0x0100;
	step(m, enc::shift(15, 0));
	EXPECT_EQ(cpu.m_core.sb.s, -6);
	cpu.m_core.si.u = 0x0080;
	step(m, enc::shift(15, 0));
	EXPECT_EQ(cpu.m_core.sb.s, -6);
}

TEST(Adsp2100Sequencer, LoopsRunTheirPasses)
{
	{
		machine2181 m;
		m.load(0, { enc::do_until(2, enc::ALWAYS), enc::compute(enc::TO_AF, 1, 0, 2), enc::nop() });
		// One cycle for the DO and two for each pass: 1 + 10 * 2 = 21. The compute is AF = AF + 1,
		// so AF counts the passes.
		m.cpu().run(21);
		EXPECT_EQ(m.cpu().m_core.af.u, 10u) << "FOREVER";
	}
	{
		machine2181 m;
		// DO UNTIL CE is encoded with the NOT_CE condition. The first argument is the address of
		// the last instruction of the body, so this body is addresses 2 and 3.
		m.load(0, { enc::load(3, 5, 3), enc::do_until(3, enc::NOT_CE), enc::compute(enc::TO_AF, 1, 0, 2), enc::nop(), enc::idle() });
		m.cpu().run(100);
		auto &cpu = m.cpu();
		EXPECT_EQ(cpu.m_core.af.u, 3u);
		EXPECT_EQ(cpu.m_pc, 5u);
		// 0xffff stands for no active loop; it must return together with the empty stacks.
		EXPECT_EQ(cpu.m_loop, 0xffffu);
		EXPECT_EQ(cpu.m_loop_sp, 0);
		EXPECT_EQ(cpu.m_pc_sp, 0);
		EXPECT_EQ(cpu.m_cntr_sp, 0);
		// The four set bits report the PC, count, status and loop stacks as empty, with no
		// overflow bit set.
		EXPECT_EQ(cpu.m_sstat, 0x55u);
	}
	{
		machine2181 m;
		// The body starts and ends at address 2, so the loop end must be recognised on its very
		// first instruction.
		m.load(0, { enc::load(3, 5, 4), enc::do_until(2, enc::NOT_CE), enc::compute(enc::TO_AF, 1, 0, 2), enc::idle() });
		m.cpu().run(100);
		EXPECT_EQ(m.cpu().m_core.af.u, 4u) << "one-instruction body";
	}
	{
		machine2181 m;
		m.load(0, { enc::do_until(2, enc::ALWAYS), enc::compute(enc::TO_AF, 1, 0, 2), enc::jump(5), enc::nop(), enc::nop(), enc::idle() });
		m.cpu().run(3);
		EXPECT_EQ(m.cpu().m_pc, 5u) << "the jump overrides the loop";
		// Jumping out at the last address does not pop the loop stack, so the entry is still
		// there.
		EXPECT_EQ(m.cpu().m_loop_sp, 1);
	}
}

TEST(Adsp2100Sequencer, NotCeCountsDown)
{
	for (u32 count : { 1u, 2u })
	{
		machine2181 m;
		m.load(0, { enc::load(3, 5, count), enc::jump(0x20, enc::NOT_CE) });
		m.cpu().run(2);
		// Testing NOT CE decrements the counter. From 1 it reaches 0, so the jump falls through to
		// 2 and the count stack is popped; from 2 it becomes 1 and the jump is taken.
		EXPECT_EQ(m.cpu().m_pc, count == 1 ? 2u : 0x20u);
		EXPECT_EQ(m.cpu().m_cntr, count == 1 ? 0u : 1u);
		EXPECT_EQ(m.cpu().m_cntr_sp, count == 1 ? 0 : 1);
	}
}

TEST(Adsp2100Sequencer, JumpToItselfEndsTheSliceCallDoesNot)
{
	machine2181 jm;
	jm.load(0, { enc::jump(0) });
	// A jump to its own address can only wait for an interrupt, so run gives up the rest of the
	// slice and returns -1. A call to itself pushes the PC every time, so it has to execute all
	// 100 cycles, and it overflows the PC stack (SSTAT bit 0x02).
	EXPECT_EQ(jm.cpu().run(100), -1);
	machine2181 cm;
	cm.load(0, { enc::call(0) });
	EXPECT_EQ(cm.cpu().run(100), 0);
	EXPECT_EQ(cm.cpu().m_sstat & 0x02, 0x02u);
}

TEST(Adsp2100Sequencer, IdleWaitsForAnInterrupt)
{
	machine2181 m;
	auto &cpu = m.cpu();
	m.load(0, { enc::idle(), enc::compute(enc::TO_AF, 1, 0, 2) });
	m.load(0x0c, { enc::rti() });
	EXPECT_EQ(cpu.run(10), -1);
	EXPECT_EQ(cpu.m_idle, 1u);
	EXPECT_EQ(cpu.run(10), 0) << "idle takes the whole slice";
	EXPECT_EQ(cpu.m_core.af.u, 0u);
	cpu.set_input(9, 1);
	cpu.write_reg3(3, 0x080);
	EXPECT_EQ(cpu.m_idle, 0u);
	EXPECT_EQ(cpu.m_pc, 0x000cu);
	EXPECT_EQ(cpu.m_pc_stack[0], 1u) << "the address after the IDLE is pushed";
	// The line is level-sensitive; if it were still high, the RTI would lead straight back into
	// the handler. The two cycles are then the RTI and the compute after the IDLE.
	cpu.set_input(9, 0);
	cpu.run(2);
	EXPECT_EQ(cpu.m_core.af.u, 1u);
}

TEST(Adsp2100Dag, CircularBufferWrapsBothWays)
{
	machine2181 m;
	auto &cpu = m.cpu();
	// I0 is in group 1 at register 0, M0 at 4 and L0 at 8. A length of 16 puts the buffer at 0x100
	// to 0x10f: stepping by +1 from 0x10f gives 0x100, and by -1 from there gives 0x10f again.
	cpu.write_reg1(0, 0x010f);
	cpu.write_reg1(8, 16);
	cpu.write_reg1(4, 1);
	cpu.write_reg1(5, -1);
	step(m, enc::dm_read_dag(0, enc::AX0, 0, 0));
	EXPECT_EQ(cpu.m_i[0], 0x0100u);
	step(m, enc::dm_read_dag(0, enc::AX0, 0, 1));
	EXPECT_EQ(cpu.m_i[0], 0x010fu);
}

TEST(Adsp2100Dag, BitReverseOnDag1Only)
{
	machine2181 m;
	auto &cpu = m.cpu();
	m.data[0x2000] = 0xaaaa;
	m.data[0x0001] = 0x5555;
	// MSTAT bit 0x02 reverses the 14 address bits, so address 1 from I0 becomes 0x2000. I4 holds
	// the same 1 but belongs to the second generator, which must use it unchanged.
	cpu.write_reg1(0, 1);
	cpu.write_reg2(0, 1);
	cpu.write_reg3(1, 0x02);
	step(m, enc::dm_read_dag(0, enc::AX0, 0, 0));
	step(m, enc::dm_read_dag(0, enc::AX1, 4, 4));
	EXPECT_EQ(cpu.m_core.ax0.u, 0xaaaau);
	EXPECT_EQ(cpu.m_core.ax1.u, 0x5555u);
}

TEST(Adsp2100Dag, PxCarriesTheLowByteOfProgramWords)
{
	machine2181 m;
	auto &cpu = m.cpu();
	// Group 2 reaches the second generator, so register 0 is I4. Program words have 24 bits: the
	// data register supplies the upper 16 and PX the lower 8, and a read splits them the same way.
	cpu.write_reg2(0, 0x100);
	cpu.write_reg3(7, 0x5a);
	cpu.m_core.ax0.u = 0x1234;
	step(m, enc::pm_write(0, enc::AX0, 4, 4));
	EXPECT_EQ(m.pgm[0x100], 0x12345au);
	m.pgm[0x100] = 0xabcdef;
	step(m, enc::pm_read(0, enc::AX1, 4, 4));
	EXPECT_EQ(cpu.m_core.ax1.u, 0xabcdu);
	EXPECT_EQ(cpu.m_px, 0xefu);
}

TEST(Adsp2100Registers, LoadsAndStackMoves)
{
	machine2181 m;
	auto &cpu = m.cpu();
	step(m, enc::load(0, enc::AX0, 0x3fff));
	// The short immediate has 14 bits and is sign-extended, so 0x3fff loads as 0xffff; load16
	// carries all 16 bits.
	EXPECT_EQ(cpu.m_core.ax0.u, 0xffffu);
	step(m, enc::load16(enc::AY1, 0xbeef));
	EXPECT_EQ(cpu.m_core.ay1.u, 0xbeefu);
	cpu.m_core.ax1.u = 0x0123;
	// Register 15 of group 3 is the top of the PC stack: moving into it pushes, and moving out of
	// it pops.
	step(m, enc::move(3, 15, 0, enc::AX1));
	EXPECT_EQ(cpu.m_pc_sp, 1);
	EXPECT_EQ(cpu.m_pc_stack[0], 0x0123u);
	step(m, enc::move(0, enc::AR, 3, 15));
	EXPECT_EQ(cpu.m_pc_sp, 0);
	EXPECT_EQ(cpu.m_core.ar.u, 0x0123u);
}

TEST(Adsp2100Registers, IoGroupOnTheAdsp2181)
{
	machine2181 m;
	auto &cpu = m.cpu();
	cpu.m_core.ax0.u = 0x4321;
	step(m, enc::io_write(enc::AX0, 0x123));
	EXPECT_EQ(m.io[0x123], 0x4321u);
	m.io[0x7ff] = 0x9999;
	step(m, enc::io_read(enc::AX1, 0x7ff));
	EXPECT_EQ(cpu.m_core.ax1.u, 0x9999u);
}

TEST(Adsp2100Registers, ModeControlBitsByVariant)
{
	// The fields each carry an enable bit and a value bit. 0x0030 is the register bank, 0xf000
	// covers the timer and integer mode, and 0x000c is the GO mode. The ADSP-2100 obeys only the
	// bank field, giving 0x01; the ADSP-2181 takes all four, 0x71, and reports the timer through
	// the 'm' callback.
	u32 const word = enc::mode(0xf000 | 0x000c | 0x0030);
	adsp_machine<adsp2100_test_device> m2100;
	step(m2100, word);
	EXPECT_EQ(m2100.cpu().m_mstat, 0x01u);
	machine2181 m2181;
	step(m2181, word);
	EXPECT_EQ(m2181.cpu().m_mstat, 0x71u);
	ASSERT_EQ(m2181.probe().calls.size(), 1u);
	EXPECT_EQ(m2181.probe().calls[0], (callback_call{ 'm', 0, 1, 0 }));
}

TEST(Adsp2100Interrupts, PriorityMaskingAndNesting)
{
	{
		machine2181 m;
		auto &cpu = m.cpu();
		m.load(4, { enc::rti() });
		cpu.write_reg3(4, 0x04);
		cpu.set_input(2, 1);
		cpu.set_input(5, 1);
		cpu.write_reg3(3, 0x3ff);
		EXPECT_EQ(cpu.m_pc, 0x0004u);
		EXPECT_EQ(cpu.m_irq_latch[2], 0u);
		EXPECT_EQ(cpu.m_imask, 0u);
		cpu.run(1);
		EXPECT_EQ(cpu.m_pc, 0x0028u) << "after the RTI line 5";
	}
	{
		machine2181 m;
		auto &cpu = m.cpu();
		cpu.write_reg3(4, 0x10);
		cpu.set_input(4, 1);
		cpu.write_reg3(3, 0x3ff);
		EXPECT_EQ(cpu.m_pc, 0x0010u);
		EXPECT_EQ(cpu.m_imask, 0x380u) << "nesting keeps the higher sources";
	}
	{
		machine2181 m;
		auto &cpu = m.cpu();
		cpu.write_reg3(4, 0x04);
		cpu.set_input(2, 1);
		cpu.set_input(5, 1);
		cpu.write_reg3(3, 0x001);
		EXPECT_EQ(cpu.m_pc, 0x0028u);
		EXPECT_EQ(cpu.m_irq_latch[2], 1u) << "the masked line stays pending";
	}
	for (u32 icntl : { 0x04u, 0x00u })
	{
		machine2181 m;
		auto &cpu = m.cpu();
		cpu.write_reg3(4, s32(icntl));
		cpu.write_reg3(3, 0x200);
		// IFC sets the latch, which counts only for an edge-sensitive input. With ICNTL 0 the core
		// looks at the line itself, which is low, and stays at address 0.
		cpu.write_reg3(12, 0x8000);
		EXPECT_EQ(cpu.m_pc, icntl ? 0x0004u : 0x0000u) << "IFC forcing IRQ2, ICNTL " << icntl;
	}
	for (u32 icntl : { 0x00u, 0x01u })
	{
		adsp_machine<adsp2101_test_device> m;
		auto &cpu = m.cpu();
		cpu.write_reg3(4, s32(icntl));
		cpu.set_input(0, 1);
		// The pulse is over before the mask opens. An edge-sensitive input has latched it, while a
		// level-sensitive one has nothing left to see.
		cpu.set_input(0, 0);
		cpu.write_reg3(3, 0x02);
		EXPECT_EQ(cpu.m_pc, icntl ? 0x0014u : 0x0000u) << "2101 IRQ0, ICNTL " << icntl;
	}
}

TEST(Adsp2100Interrupts, LevelHeldAcrossResetIsStillSeen)
{
	machine2181 m;
	auto &cpu = m.cpu();
	cpu.set_input(9, 1);
	// Reset clears the latches but must keep the line states: a board that holds the line high
	// sends no new change, and its request would otherwise be lost.
	cpu.reset_alone();
	EXPECT_EQ(cpu.m_irq_state[9], 1u);
	EXPECT_EQ(cpu.m_irq_latch[9], 0u);
	cpu.write_reg3(3, 0x080);
	EXPECT_EQ(cpu.m_pc, 0x000cu);
}

TEST(Adsp2100Peripherals, CallbacksSeeTheirValues)
{
	machine2181 m;
	auto &cpu = m.cpu();
	cpu.write_reg3(9, 0x1234);
	cpu.write_reg3(11, 0x5678);
	cpu.m_core.ax0.u = 0x8000;
	// The move sign-extends the 16-bit register, so the transmit callback sees 0xffff8000, whereas
	// the direct writes before it pass their value as given.
	step(m, enc::move(3, 9, 0, enc::AX0));
	// This register reaches the 'd' callback cut to 14 bits, 0x7fff becoming 0x3fff.
	cpu.write_reg1(15, 0x7fff);
	cpu.write_reg3(1, 0x20);
	// Resetting clears the timer bit set just before, which accounts for the second 'm' call, with
	// value 0.
	cpu.reset_alone();
	m.probe().rx_value = 0xabcd;
	EXPECT_EQ(cpu.read_reg3(10), 0xabcd);
	std::vector<callback_call> const expected = {
		{ 't', 0, 0x1234, 0xffff }, { 't', 1, 0x5678, 0xffff }, { 't', 0, 0xffff8000, 0xffff },
		{ 'd', 0, 0x3fff, 0xffff }, { 'm', 0, 1, 0 }, { 'm', 0, 0, 0 }, { 'r', 1, 0xabcd, 0xffffffff } };
	EXPECT_EQ(m.probe().calls, expected);
}

TEST(Adsp2100Peripherals, IdmaMovesThroughBothMemories)
{
	machine2181 m;
	auto &cpu = m.cpu();
	cpu.idma_addr_w(0x0010);
	// A program word takes two transfers, the upper 16 bits first and then the low byte, and the
	// address advances after the second.
	cpu.idma_data_w(0x1234);
	cpu.idma_data_w(0x0056);
	EXPECT_EQ(m.pgm[0x10] & 0xffffff, 0x123456u);
	EXPECT_EQ(cpu.idma_addr_r(), 0x0011u);
	m.data[0] = 0x7777;
	// Bit 0x4000 selects data memory, where a single transfer moves the word and advances the
	// address.
	cpu.idma_addr_w(0x4000);
	EXPECT_EQ(cpu.idma_data_r(), 0x7777u);
	EXPECT_EQ(cpu.idma_addr_r(), 0x4001u);
	cpu.idma_addr_w(0x3fff);
	m.pgm[0x3fff] = 0xa1b2c3;
	EXPECT_EQ(cpu.idma_data_r(), 0xa1b2u);
	EXPECT_EQ(cpu.idma_data_r(), 0x00c3u);
	EXPECT_EQ(cpu.idma_addr_r(), 0x4000u) << "program 0x3FFF moves on to data 0";
	cpu.idma_addr_w(0x7fff);
	cpu.idma_data_w(1);
	EXPECT_EQ(cpu.idma_addr_r(), 0x8000u) << "data 0x3FFF moves on to program 0";
}

TEST(Adsp2100Peripherals, BootPagesAndTheirBounds)
{
	machine2181 m;
	std::vector<u8> src(4 * 2048);
	for (size_t i = 0; i < src.size(); ++i)
		src[i] = u8(i * 7);
	std::vector<u32> dst(2048);
	// Byte 3 of the page gives its length in units of eight words, less one: 0 loads 8 words and
	// 0xff loads 2048. A word occupies four bytes, of which the first three form its 24 bits.
	src[3] = 0;
	EXPECT_EQ(m.cpu().load_boot_data(src, dst), 8u);
	EXPECT_EQ(dst[1], (u32(src[4]) << 16) | (u32(src[5]) << 8) | src[6]);
	src[3] = 0xff;
	EXPECT_EQ(m.cpu().load_boot_data(src, dst), 2048u);
	// One word too few on either side loads nothing at all and returns 0, not a shortened page.
	EXPECT_EQ(m.cpu().load_boot_data(std::span<const u8>(src).first(4 * 2047), dst), 0u) << "a short source";
	EXPECT_EQ(m.cpu().load_boot_data(src, std::span<u32>(dst).first(2047)), 0u) << "a short destination";
	// With three bytes even the length byte is out of reach.
	EXPECT_EQ(m.cpu().load_boot_data(std::span<const u8>(src).first(3), dst), 0u);
}

} // anonymous namespace

namespace {

TEST(Adsp2100Programs, SixteenTapFirLeavesTheSumInMr)
{
	machine2181 m;
	auto &cpu = m.cpu();
	// CNTR = 15; MR = 0, MX0 = DM(I0,M0), MY0 = PM(I4,M4); DO 3 UNTIL CE;
	// MR = MR + MX0 * MY0 (SS) with both reads; MR = MR + MX0 * MY0 (SS); IDLE
	u32 const first = enc::dual(enc::unit(enc::TO_MR, 4, 0, 3), 2, 0, 0, 2, 4, 4);
	u32 const body = enc::dual(enc::unit(enc::TO_MR, 8, 0, 0), 2, 0, 0, 2, 4, 4);
	m.load(0, { enc::load(3, 5, 15), first, enc::do_until(3, enc::NOT_CE), body, enc::compute(enc::TO_MR, 8, 0, 0), enc::idle() });
	s64 expected = 0;
	for (u32 n = 0; n < 16; ++n)
	{
		s16 const x = s16(0x1234 * (n + 1) - 0x8000);
		s16 const c = s16(0x0777 * (n + 3) ^ (n & 1 ? 0xc000 : 0));
		// Sample n lies at (n + 5) & 15: n = 0 is at 0x205 and n = 11 wraps to 0x200. Sixteen
		// steps bring I0 and I4 back to their starting values, as checked at the end.
		m.data[0x200 + ((n + 5) & 15)] = u16(x);
		m.pgm[0x100 + ((n + 5) & 15)] = u32(u16(c)) << 8;
		// The factor 2 is the doubling of fractional mode.
		expected += s64(x) * c * 2;
	}
	// the buffers start in their middles and wrap
	cpu.write_reg1(0, 0x205);
	cpu.write_reg1(8, 16);
	cpu.write_reg1(4, 1);
	cpu.write_reg2(0, 0x105);
	cpu.write_reg2(8, 16);
	cpu.write_reg2(4, 1);
	EXPECT_EQ(cpu.run(1000), -1);
	EXPECT_EQ(cpu.m_core.mr.mr, u64(expected));
	EXPECT_EQ(cpu.m_i[0], 0x205u);
	EXPECT_EQ(cpu.m_i[4], 0x105u);
	EXPECT_EQ(cpu.m_pc, 6u);
}

TEST(Adsp2100Programs, SoundBoardStyleLoopAnswersALevelHeldThroughReset)
{
	machine2181 m;
	auto &cpu = m.cpu();
	// main: IMASK = IRQL0; IDLE; JUMP 1. Line 9's handler: AX0 = IO(3); TX0 = AX0; RTI
	m.load(0, { enc::load(3, 3, 0x080), enc::idle(), enc::jump(1) });
	m.load(0x0c, { enc::io_read(enc::AX0, 3), enc::move(3, 9, 0, enc::AX0), enc::rti() });
	m.io[3] = 0x00a5;
	cpu.set_input(9, 1);
	cpu.reset_alone();
	// the command is taken as soon as the mask opens, and answered
	EXPECT_EQ(cpu.run(3), 0);
	ASSERT_EQ(m.probe().calls.size(), 1u);
	EXPECT_EQ(m.probe().calls[0], (callback_call{ 't', 0, 0x00a5, 0xffff }));
	// Dropped before the RTI runs, or the level would be taken again. The next two cycles are the
	// RTI back to address 1 and the IDLE there.
	cpu.set_input(9, 0);
	cpu.run(2);
	EXPECT_EQ(cpu.m_pc, 2u) << "back in the IDLE loop";
	EXPECT_EQ(cpu.run(100), 0) << "waiting";
}

} // anonymous namespace

namespace {

// Every ALU function over a 64-value grid of X and Y (AC and AS in and out),
// and every MAC function in both modes to MR and MF over X, Y and MR, as
// adsp_reference.py works them out.
TEST(Adsp2100Units, AluAndMacAgainstThePythonReference)
{
	std::string const command = "python3 " + vexo_test::quote(vexo_test::source_file("adsp_reference.py"));
	vexo_test::command_result const reference = vexo_test::run(command);
	ASSERT_TRUE(reference.ok()) << command;

	// One machine serves every line, so the operands and flags an instruction reads are set anew
	// each time.
	machine2181 m;
	auto &cpu = m.cpu();
	std::istringstream lines(reference.output);
	std::string line;
	int alu_cases = 0, mac_cases = 0, failures = 0;
	// Stops after 20 mismatches so that a broken function does not flood the report.
	while (std::getline(lines, line) && failures < 20)
	{
		std::istringstream fields(line);
		std::string kind;
		fields >> kind;
		if (kind == "alu")
		{
			u32 code, x, y, astat, result, flags;
			fields >> code >> x >> y >> astat >> result >> flags;
			cpu.m_core.ax0.u = u16(x);
			cpu.m_core.ay0.u = u16(y);
			cpu.m_astat = astat;
			step(m, enc::compute(enc::TO_AR, code, 0, 0));
			// The whole ASTAT is compared, as the incoming AC and AS may either feed the result or
			// have to survive.
			if (cpu.m_core.ar.u != result || cpu.m_astat != flags)
			{
				ADD_FAILURE() << line << ": got " << cpu.m_core.ar.u << " " << cpu.m_astat;
				++failures;
			}
			++alu_cases;
		}
		else if (kind == "mac")
		{
			u32 code, integer, target, x, y, mv;
			u64 mr, result;
			fields >> code >> integer >> target >> x >> y >> mr >> result >> mv;
			cpu.write_reg3(1, integer ? 0x10 : 0x00);
			cpu.m_core.mx0.u = u16(x);
			cpu.m_core.my0.u = u16(y);
			// MR is preloaded because the accumulating functions add to it or subtract from it.
			cpu.m_core.mr.mr = mr;
			cpu.m_astat = 0;
			step(m, enc::compute(target ? enc::TO_MF : enc::TO_MR, code, 0, 0));
			// A result sent to MF must leave both MR and ASTAT as they were; one sent to MR is
			// checked together with MV.
			bool const ok = target
					? (cpu.m_core.mf.u == result && cpu.m_core.mr.mr == mr && cpu.m_astat == 0)
					: (cpu.m_core.mr.mr == result && bool(cpu.m_astat & MV) == bool(mv));
			if (!ok)
			{
				ADD_FAILURE() << line << ": got MR " << cpu.m_core.mr.mr << " MF " << cpu.m_core.mf.u << " ASTAT " << cpu.m_astat;
				++failures;
			}
			++mac_cases;
		}
	}
	// 16 functions, 64 values each of X and Y and two input states make 131072 lines. The exact
	// count also catches output that is cut short or cannot be parsed.
	EXPECT_EQ(alu_cases, 16 * 64 * 64 * 2);
	EXPECT_GT(mac_cases, 0);
}

} // anonymous namespace

namespace {

TEST(Adsp2100Debugger, HookSeesEveryInstructionOnlyWhileAsked)
{
	machine_setup setup;
	setup.debugger = true;
	machine2181 m(setup);
	auto &cpu = m.cpu();
	ASSERT_NE(cpu.debug(), nullptr);
	m.load(0, { enc::nop(), enc::nop(), enc::jump(4), enc::nop(), enc::idle() });
	cpu.run(10);
	// The two NOPs, the jump and the IDLE are recorded; address 3 is jumped over. Entry 0 of the
	// history is the newest one, the IDLE at 4.
	EXPECT_EQ(cpu.debug()->history_count(), 4u);
	EXPECT_EQ(cpu.debug()->history_pc(0), 4u);
	// The debugger stays enabled but its hook flag is dropped, so running the same program again
	// must leave the count at 4.
	m.mini().machine().debug_flags = DEBUG_FLAG_ENABLED;
	cpu.reset_alone();
	cpu.run(10);
	EXPECT_EQ(cpu.debug()->history_count(), 4u) << "no hook calls without DEBUG_FLAG_CALL_HOOK";
}

} // anonymous namespace
