// The conventions every handler keeps, seen through the displaced, indexed,
// absolute and PC-relative MOVE forms and MOVE.L to -(An): A7's byte steps,
// address errors with what they leave, PC-relative words from aligned words,
// the columns of the 68008 and SCC68070, the long pre-decrement's two word
// writes, same-register forms and words no row covers.
#include "m68k_rig.h"

#include <gtest/gtest.h>

namespace {

using m68k_test::core;
using m68k_test::logged_access;
using m68k_test::m68k_rig;

using m68k_test::ccr;

// code placed clear of the data addresses the cases use
constexpr offs_t AT = 0x20000;

// cycles of one instruction at 0x1000 on a plain machine of the type
int cost_on(device_type type, const std::vector<u16> &words)
{
	m68k_test::m68k_machine machine(m68k_test::of(type));
	m68000_base_device &cpu = machine.cpu();
	machine.load(0x1000, words);
	core::da_regs(cpu)[8] = 0x3000;
	core::reset_cycles(cpu) = 0;
	core::pc(cpu) = 0x1000;
	core::pref_addr(cpu) = 0xffffffff;
	core::set_sr_noint(cpu, 0x2700);
	return 1 - core::run(cpu, 1);
}

std::vector<logged_access> data_accesses(const m68k_rig &rig)
{
	std::vector<logged_access> data;
	for (const logged_access &a : rig.log)
		if ((a.fc & 3) == 1)
			data.push_back(a);
	return data;
}

TEST(M68kMoveForms, ConventionsOnThe68000And68020)
{
	for (device_type type : { std::cref(M68000), std::cref(M68020) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		u32 *const r = core::da_regs(cpu);
		// (A7)+ and -(A7) at byte size move A7 by 2, other registers by 1
		r[15] = 0x1000;
		rig.poke8(0x1000, 0x5a);
		rig.exec({ 0x101f }, AT);
		EXPECT_EQ(0x1002U, r[15]);
		EXPECT_EQ(0x5aU, r[0] & 0xff);
		r[14] = 0x1000;
		rig.exec({ 0x101e }, AT);
		EXPECT_EQ(0x1001U, r[14]);
		r[15] = 0x1000;
		r[0] = 0x77;
		rig.exec({ 0x1f00 }, AT);
		EXPECT_EQ(0x0ffeU, r[15]);
		EXPECT_EQ(0x77, rig.peek8(0x0ffe));
		// MOVE.B ($10,A0),-(A7) of this half's rows: by 2 as well
		r[8] = 0x3000;
		r[15] = 0x2000;
		rig.poke8(0x3010, 0x42);
		rig.exec({ 0x1f28, 0x0010 }, AT);
		EXPECT_EQ(0x1ffeU, r[15]);
		EXPECT_EQ(0x42, rig.peek8(0x1ffe));

		// bytes are never refused for alignment
		r[8] = 0x3001;
		rig.poke8(0x3001, 0x99);
		rig.exec({ 0x1010 }, AT);
		EXPECT_EQ(0x99U, r[0] & 0xff);

		// a PC-relative word at an odd address comes from the two words around it
		rig.poke16(AT + 2 + 0x10, 0x1234);
		rig.poke16(AT + 2 + 0x12, 0x5678);
		r[1] = 1;
		rig.exec({ 0x303b, 0x1010 }, AT);   // MOVE.W ($10,PC,D1.W),D0 at an odd address
		EXPECT_EQ(0x3456U, r[0] & 0xffff);
		for (const logged_access &a : rig.log)
			EXPECT_EQ('r', a.dir);
		// MOVE.B 1(PC),D0: the low byte of the extension word itself
		rig.exec({ 0x103a, 0x0001 }, AT);
		EXPECT_EQ(0x01U, r[0] & 0xff);
	}
}

TEST(M68kMoveForms, OddWordReadByModelAndMode)
{
	for (device_type type : { std::cref(M68000), std::cref(M68020) })
	{
		for (bool const user : { false, true })
		{
			m68k_rig rig(type);
			m68000_base_device &cpu = rig.cpu();
			SCOPED_TRACE(std::string(cpu.shortname()) + (user ? " user" : " supervisor"));
			u32 *const r = core::da_regs(cpu);
			core::set_sr_noint(cpu, (user ? 0x0000 : 0x2700) | 0x0a);
			if (user)
				r[15] = 0x6000;
			rig.poke16(0x1000, 0x1122);
			rig.poke16(0x1002, 0x3344);
			// MOVE.W (A0),D0 and MOVE.W (A0)+,D0 with A0 = 0x1001
			for (u16 const opcode : { u16(0x3010), u16(0x3018) })
			{
				r[0] = 0xdeadbeef;
				r[8] = 0x1001;
				core::set_sr_noint(cpu, (user ? 0x0000 : 0x2700) | 0x0a);
				if (user)
					r[15] = 0x6000;
				int const cycles = rig.exec({ opcode }, AT);
				if (type == M68000)
				{
					EXPECT_EQ(0x1001U, core::aerr_address(cpu));
					EXPECT_EQ(0x10U, core::aerr_write_mode(cpu));
					EXPECT_EQ(user ? 1U : 5U, core::aerr_fc(cpu));
					EXPECT_EQ(0xdeadbeefU, r[0]);
					EXPECT_EQ((opcode == 0x3018) ? 0x1003U : 0x1001U, r[8]);
					// the frame holds the flags from before
					EXPECT_EQ(0x0aU, rig.peek16(core::da_regs(cpu)[15] + 8) & 0x1f);
					EXPECT_EQ(int(core::cyc_exception(cpu)[3]), cycles);
					EXPECT_EQ(0x400300U, core::pc(cpu));
				}
				else
				{
					EXPECT_EQ(0xdead2233U, r[0]);
					EXPECT_EQ(0x00U, ccr(cpu));
				}
			}
		}
	}
}

TEST(M68kMoveForms, ColumnsOfThe68008AndSCC68070)
{
	// MOVE.B ($10,A0),D0 and MOVE.L #imm,-(A0) at their column's cost
	struct model { device_type type; int di_to_d, imm_to_pd; };
	const model models[] = { { M68000, 12, 20 }, { M68008, 12, 20 }, { SCC68070_TEST, 15, 26 }, { M68010, 12, 22 }, { M68020, 7, 9 } };
	for (const model &m : models)
	{
		SCOPED_TRACE(m.type.shortname());
		EXPECT_EQ(m.di_to_d, cost_on(m.type, { 0x1028, 0x0010 }));
		EXPECT_EQ(m.imm_to_pd, cost_on(m.type, { 0x213c, 0x1234, 0x5678 }));
	}
}

TEST(M68kMoveForms, LongPredecrementWritesTheLowWordFirst)
{
	for (device_type type : { std::cref(M68000), std::cref(M68020) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		u32 *const r = core::da_regs(cpu);
		r[8] = 0x1000;
		rig.exec({ 0x213c, 0x1234, 0x5678 });
		std::vector<logged_access> const data = data_accesses(rig);
		ASSERT_EQ(2U, data.size());
		EXPECT_EQ('w', data[0].dir);
		EXPECT_EQ(0x0ffeU, data[0].address);
		EXPECT_EQ(2, data[0].size);
		EXPECT_EQ(0x5678U, data[0].value);
		EXPECT_EQ(0x0ffcU, data[1].address);
		EXPECT_EQ(0x1234U, data[1].value);
		EXPECT_EQ(0x0ffcU, r[8]);
		EXPECT_EQ(0x12345678U, rig.peek32(0x0ffc));

		// an odd An: refused at the new An + 2, An lowered, nothing written, flags kept
		r[9] = 0x1001;
		r[0] = 0;
		core::set_sr_noint(cpu, 0x2708);
		rig.poke32(0x0ffc, 0xaaaaaaaa);
		rig.exec({ 0x2300 });
		EXPECT_EQ(0x0ffdU, r[9]);
		if (type == M68000)
		{
			EXPECT_EQ(0x0fffU, core::aerr_address(cpu));
			EXPECT_EQ(0U, core::aerr_write_mode(cpu));
			EXPECT_TRUE(data_accesses(rig).empty() || (data_accesses(rig)[0].address >= 0x7000));
			EXPECT_EQ(0xaaaaaaaaU, rig.peek32(0x0ffc));
			// the frame's SR: the flags from before the MOVE
			EXPECT_EQ(0x08U, rig.peek16(core::da_regs(cpu)[15] + 8) & 0x1f);
		}
		else
		{
			EXPECT_EQ(0U, rig.peek32(0x0ffd));
			EXPECT_EQ(0x04U, ccr(cpu));
		}
	}
}

TEST(M68kMoveForms, SameRegisterForms)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	// MOVE.L -(A0),-(A0): read at A0 - 4, write at A0 - 8
	r[8] = 0x3000;
	rig.poke32(0x2ffc, 0xcafef00d);
	rig.exec({ 0x2120 });
	EXPECT_EQ(0x2ff8U, r[8]);
	EXPECT_EQ(0xcafef00dU, rig.peek32(0x2ff8));
	// MOVE.L A0,-(A0): the value A0 had before
	r[8] = 0x1000;
	rig.exec({ 0x2108 });
	EXPECT_EQ(0x0ffcU, r[8]);
	EXPECT_EQ(0x1000U, rig.peek32(0x0ffc));
	// MOVE.W (A0)+,(A0)+: read at A0, written at A0 + 2
	r[8] = 0x3100;
	rig.poke16(0x3100, 0x4321);
	rig.exec({ 0x30d8 });
	EXPECT_EQ(0x3104U, r[8]);
	EXPECT_EQ(0x4321, rig.peek16(0x3102));
}

TEST(M68kMoveForms, FullFormatSourceBeforeTheDestination)
{
	m68k_rig rig(M68020);
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	// MOVE.W ([$10,A0,D0.W],$20),($5000).L: base and outer displacement words,
	// then the destination's long
	r[8] = 0x3000;
	r[0] = 0;
	rig.poke32(0x3010, 0x4000);
	rig.poke16(0x4020, 0xbeef);
	rig.exec({ 0x33f0, 0x0122, 0x0010, 0x0020, 0x0000, 0x5000 });
	EXPECT_EQ(0xbeef, rig.peek16(0x5000));
	EXPECT_EQ(m68k_rig::CODE + 12, core::pc(cpu));
}

TEST(M68kMoveForms, WordsWithoutARowRunIllegal)
{
	const std::pair<device_type, int> models[] = {
		{ M68000, 0 }, { M68008, 0 }, { SCC68070_TEST, 1 }, { M68010, 2 }, { M68020, 3 }, { M68030, 4 }, { M68040, 5 }, { FSCPU32, 6 }, { MCF5206E, 7 } };
	// the dispatch tables are built by the first start in the process
	m68k_rig const started;
	for (const auto &[type, column] : models)
	{
		SCOPED_TRACE(type.shortname());
		// MOVE.W #imm to a PC-relative destination, MOVE.B A0,D0, a byte MOVEA;
		// CMPI on a PC-relative operand before the 68020
		std::vector<u16> words = { 0x35fc, 0x1008, 0x1e7c };
		if (column <= 2)
			words.insert(words.end(), { 0x0c3a, 0x0c7a, 0x0cba, 0x0c3b, 0x0c7b, 0x0cbb });
		for (u16 const w : words)
		{
			SCOPED_TRACE(w);
			EXPECT_EQ(core::illegal_state(), m68000_base_device::m68ki_instruction_state_table[column][w]);
			EXPECT_EQ(0, m68000_base_device::m68ki_cycles[column][w]);
			if (type == M68008)
				continue;
			// the whole charge is the illegal-instruction exception's
			m68k_rig rig(type);
			m68000_base_device &cpu = rig.cpu();
			EXPECT_EQ(int(core::cyc_exception(cpu)[4]), rig.exec({ w, 0x0000, 0x0000 }));
			EXPECT_EQ(0x400400U, core::pc(cpu));
		}
		if (column > 2)
		{
			EXPECT_NE(core::illegal_state(), m68000_base_device::m68ki_instruction_state_table[column][0x0c7a]);
		}
	}
}

} // anonymous namespace
