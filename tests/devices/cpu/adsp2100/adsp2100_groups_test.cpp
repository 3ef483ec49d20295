// ADSP-21xx instruction groups one word at a time: EXP (HIX), the divide
// steps, IF MV SAT MR, flag and stack control, JUMP and CALL through I4-I7,
// and the shifts with a move or memory transfer (groups 0x10-0x13).
#include "adsp_test_support.h"

#include <gtest/gtest.h>

#include <array>

namespace {
namespace adsp2100_groups_checks {

using namespace adsp_test;
using machine2181 = adsp_machine<adsp2181_test_device>;

constexpr u32 AZ = 0x01, AV = 0x04, AC = 0x08, AQ = 0x20, MV = 0x40, SS = 0x80;

template <class Machine>
void step(Machine &m, u32 word)
{
	m.pgm[m.cpu().m_pc & 0x3fff] = word;
	m.cpu().run(1);
}

TEST(Adsp2100Groups, ExpHixTakesAvAsAnOverflowedAddition)
{
	struct row { u32 astat; u16 x; s16 se; bool ss; };
	row const rows[] = {
		{ AV, 0x1234, 1, true },        // overflowed positive operand: the sum was negative
		{ AV | SS, 0x8000, 1, false },
		{ AV, 0xffff, 1, false },
		{ 0, 0x2000, -1, false },      // no AV: as EXP (HI)
		{ SS, 0xf000, -3, true },
		{ 0, 0x0000, -15, false },
	};
	machine2181 m;
	auto &cpu = m.cpu();
	for (auto const &r : rows)
	{
		cpu.m_core.si.u = r.x;
		cpu.m_astat = r.astat | (r.ss ? 0 : SS);
		step(m, 0x0e680f);                      // SE = EXP SI (HIX)
		EXPECT_EQ(cpu.m_core.se.s, r.se) << std::hex << r.astat << " " << r.x;
		EXPECT_EQ(bool(cpu.m_astat & SS), r.ss) << std::hex << r.astat << " " << r.x;
		EXPECT_EQ(cpu.m_astat & AV, r.astat & AV) << "the exponent leaves AV";
	}
}

TEST(Adsp2100Groups, DivideStepsMoveAqOnly)
{
	machine2181 m;
	auto &cpu = m.cpu();
	cpu.m_core.af.u = 0x8001;
	cpu.m_core.ax0.u = 0x0001;
	cpu.m_core.ay0.u = 0x8000;
	cpu.m_astat = AZ | AC;
	step(m, 0x061000);                          // DIVS AF,AX0
	EXPECT_EQ(cpu.m_astat, AZ | AC | AQ) << "AQ = sign of AF XOR AX0";
	EXPECT_EQ(cpu.m_core.af.u, 0x0003u);
	EXPECT_EQ(cpu.m_core.ay0.u, 0x0001u);
	step(m, 0x071000);                          // DIVQ AX0: AQ set, so AF + AX0
	EXPECT_EQ(cpu.m_astat, AZ | AC);
	EXPECT_EQ(cpu.m_core.ay0.u, 0x0003u);
	EXPECT_EQ(cpu.m_core.af.u, 0x0008u);
	step(m, 0x071000);                          // AQ clear: AF - AX0
	EXPECT_EQ(cpu.m_astat, AZ | AC);
	EXPECT_EQ(cpu.m_core.ay0.u, 0x0007u);
	EXPECT_EQ(cpu.m_core.af.u, 0x000eu);
}

TEST(Adsp2100Groups, SatMrOnlyWithMvAndKeepsTheTopBits)
{
	struct row { u32 astat; u64 mr; u64 result; };
	u64 const top = 0xabcd'0000'0000'0000;
	row const rows[] = {
		{ MV, top | 0x00ff'1234'5678, top | 0xffff'8000'0000 },
		{ MV, top | 0x007f'1234'5678, top | 0x0000'7fff'ffff },
		{ 0, top | 0x00ff'1234'5678, top | 0x00ff'1234'5678 },
	};
	machine2181 m;
	auto &cpu = m.cpu();
	for (auto const &r : rows)
	{
		cpu.m_core.mr.mr = r.mr;
		cpu.m_astat = r.astat;
		step(m, 0x050000);                      // IF MV SAT MR
		EXPECT_EQ(cpu.m_core.mr.mr, r.result) << std::hex << r.mr;
		EXPECT_EQ(cpu.m_astat, r.astat);
	}
}

TEST(Adsp2100Groups, FlagControlByVariantAndCondition)
{
	machine2181 m;
	auto &cpu = m.cpu();
	step(m, 0x020fff);                          // SET FLAG_OUT SET FL0 SET FL1 SET FL2
	EXPECT_EQ((std::array<u8, 4>{ cpu.m_flagout, cpu.m_fl0, cpu.m_fl1, cpu.m_fl2 }), (std::array<u8, 4>{ 1, 1, 1, 1 }));
	step(m, 0x02009f);                          // TOGGLE FLAG_OUT RESET FL0
	EXPECT_EQ((std::array<u8, 4>{ cpu.m_flagout, cpu.m_fl0, cpu.m_fl1, cpu.m_fl2 }), (std::array<u8, 4>{ 0, 0, 1, 1 }));
	cpu.m_astat = 0;
	step(m, 0x020100);                          // IF EQ TOGGLE FL1, not taken
	EXPECT_EQ(cpu.m_fl1, 1);
	cpu.m_astat = AZ;
	step(m, 0x020100);
	EXPECT_EQ(cpu.m_fl1, 0);

	adsp_machine<adsp2100_test_device> m2100;
	step(m2100, 0x020fff);
	auto &c2100 = m2100.cpu();
	EXPECT_EQ((std::array<u8, 4>{ c2100.m_flagout, c2100.m_fl0, c2100.m_fl1, c2100.m_fl2 }), (std::array<u8, 4>{ 1, 0, 0, 0 }))
			<< "the ADSP-2100 has FLAG_OUT only";
}

TEST(Adsp2100Groups, StackControlPopsInOrderAndStatusPopChecksInterrupts)
{
	machine2181 m;
	auto &cpu = m.cpu();
	// a DO loop (PC and loop stacks) and a CNTR write (counter stack) to unwind
	m.load(0, { 0x3c0075, 0x14100f, 0x3c0035 });  // CNTR = $0007; DO $0100 UNTIL FOREVER; CNTR = $0003
	cpu.run(3);
	ASSERT_EQ(cpu.m_pc_sp, 1);
	ASSERT_EQ(cpu.m_loop_sp, 1);
	ASSERT_EQ(cpu.m_cntr_sp, 2);
	step(m, 0x04001c);                          // POP PC POP LOOP POP CNTR
	EXPECT_EQ(cpu.m_pc_sp, 0);
	EXPECT_EQ(cpu.m_loop_sp, 0);
	EXPECT_EQ(cpu.m_loop, 0xffffu);
	EXPECT_EQ(cpu.m_cntr_sp, 1);
	EXPECT_EQ(cpu.m_cntr, 7u);

	cpu.write_reg3(1, 0x08);                    // MSTAT AR_SAT
	cpu.write_reg3(3, 0x080);                   // IMASK IRQL0
	cpu.m_astat = AC;
	step(m, 0x040002);                          // PUSH STAT
	EXPECT_EQ(cpu.m_stat_sp, 1);
	cpu.write_reg3(1, 0x00);
	cpu.write_reg3(3, 0x000);
	cpu.m_astat = AZ;
	cpu.set_input(9, 1);
	step(m, 0x000000);
	EXPECT_NE(cpu.m_pc, 0x000cu) << "masked";
	u32 const next = cpu.m_pc + 1;
	step(m, 0x040003);                          // POP STAT: the mask opens and line 9 is taken
	EXPECT_EQ(cpu.m_mstat, 0x08u);
	EXPECT_EQ(cpu.m_astat, AC);
	EXPECT_EQ(cpu.m_pc, 0x000cu);
	EXPECT_EQ(cpu.m_pc_stack[0], next);
	EXPECT_EQ(cpu.m_stat_sp, 1) << "popped, then pushed again by the interrupt";
	EXPECT_EQ(cpu.m_imask, 0x000u) << "no nesting: the interrupt masks every source";
}

TEST(Adsp2100Groups, JumpAndCallThroughI4ToI7)
{
	machine2181 m;
	auto &cpu = m.cpu();
	cpu.write_reg2(2, 0x1234);                  // I6
	cpu.write_reg2(3, 0x0200);                  // I7
	cpu.write_reg2(0, 0x0300);                  // I4
	step(m, 0x0b009f);                          // CALL (I6)
	EXPECT_EQ(cpu.m_pc, 0x1234u);
	EXPECT_EQ(cpu.m_pc_sp, 1);
	EXPECT_EQ(cpu.m_pc_stack[0], 1u);
	cpu.m_astat = 0;
	step(m, 0x0b00c0);                          // IF EQ JUMP (I7), not taken
	EXPECT_EQ(cpu.m_pc, 0x1235u);
	cpu.m_astat = AZ;
	step(m, 0x0b0000);                          // IF EQ JUMP (I4)
	EXPECT_EQ(cpu.m_pc, 0x0300u);
	EXPECT_EQ(cpu.m_pc_sp, 1) << "a jump pushes nothing";
}

TEST(Adsp2100Groups, ShiftsWithATransferKeepTheirOrder)
{
	machine2181 m;
	auto &cpu = m.cpu();
	auto reset_shifter = [&cpu] (u16 si) { cpu.m_core.si.u = si; cpu.m_core.se.u = 0; cpu.m_core.sr.sr = 0x5555'0000; };

	reset_shifter(0x1234);
	step(m, 0x10000f);                          // SR = LSHIFT SI (HI), AX0 = SR1
	EXPECT_EQ(cpu.m_core.sr.sr, 0x1234'0000u);
	EXPECT_EQ(cpu.m_core.ax0.u, 0x1234u) << "the move reads SR1 after the shift";

	cpu.write_reg2(0, 0x0100);                  // I4, M4 = 1
	cpu.write_reg2(4, 1);
	cpu.write_reg3(7, 0x00);                    // PX
	reset_shifter(0x1111);
	step(m, 0x1180f0);                          // SR = LSHIFT SI (HI), PM(I4,M4) = SR1
	EXPECT_EQ(m.pgm[0x100], 0x555500u) << "written before the shift";
	EXPECT_EQ(cpu.m_core.sr.sr, 0x1111'0000u);
	m.pgm[0x101] = 0x2222ab;
	reset_shifter(0x1111);
	step(m, 0x110080);                          // SR = LSHIFT SI (HI), SI = PM(I4,M4)
	EXPECT_EQ(cpu.m_core.sr.sr, 0x1111'0000u) << "shifted before the read";
	EXPECT_EQ(cpu.m_core.si.u, 0x2222u);
	EXPECT_EQ(cpu.m_px, 0xabu);
	EXPECT_EQ(cpu.m_i[4], 0x0102u);

	cpu.write_reg1(0, 0x0200);                  // I0, M0 = 1
	cpu.write_reg1(4, 1);
	reset_shifter(0x3333);
	step(m, 0x1280f0);                          // SR = LSHIFT SI (HI), DM(I0,M0) = SR1
	EXPECT_EQ(m.data[0x200], 0x5555u);
	EXPECT_EQ(cpu.m_i[0], 0x0201u);

	cpu.write_reg2(1, 0x0300);                  // I5, M5 = 2
	cpu.write_reg2(5, 2);
	m.data[0x300] = 0x4444;
	reset_shifter(0x3333);
	step(m, 0x130085);                          // SR = LSHIFT SI (HI), SI = DM(I5,M5)
	EXPECT_EQ(cpu.m_core.sr.sr, 0x3333'0000u);
	EXPECT_EQ(cpu.m_core.si.u, 0x4444u);
	EXPECT_EQ(cpu.m_i[5], 0x0302u);
	EXPECT_EQ(cpu.m_i[0], 0x0201u) << "DAG1 untouched";
}

} // namespace adsp2100_groups_checks
} // anonymous namespace
