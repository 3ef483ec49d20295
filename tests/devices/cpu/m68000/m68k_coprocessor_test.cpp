// The F-line map of every CPU type, word by word, against the map written out
// here; the coprocessor-interface words (their line, then line F), CINV,
// CPUSH, the PMMU words, PFLUSHA, PFLUSHAN, PTEST, CALLM and RTM with their
// log texts byte for byte.
#include "m68k_rig.h"
#include "m68k_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using m68k_test::core;
using m68k_test::m68k_rig;

// the handler an F-line word runs on a column
std::string fline_handler(int column, u32 w)
{
	std::string const line_f = "xf000_1111_071234fc";
	if (column <= 2)
		return line_f;
	if ((w & 0xfe00) == 0xf000 && (column != 3 && column != 4))
		return "xf000_pmmu_l_234fc";
	if ((column == 3) || (column == 4))
	{
		// These eight-word blocks must be cut out before the wider tests below: F04A on column 3
		// is cpDBcc, but being under F1FF it would otherwise pass for a PMMU word.
		if ((w >= 0xf048 && w <= 0xf04f) || (w >= 0xf248 && w <= 0xf24f))
			return "xf048_cpdbcc_l_23";
		if (w >= 0xf078 && w <= 0xf07f)
			return "xf078_cptrapcc_l_23";
		if (w >= 0xf278 && w <= 0xf27f)
			return "xf278_ftrapcc_l_23";
		if (w <= 0xf1ff)
			return "xf000_pmmu_l_234fc";
		if (w <= 0xf2ff)
			return "xf200_040fpu0_l_234f";
		if (w <= 0xf3ff)
			return "xf300_040fpu1_l_234f";
		// From F400 up the map repeats for each coprocessor number, which sits in bits 9 to 11, so
		// only the low nine bits count. F481 and FE81 both give 081 and so the cpBcc row.
		u32 const within = w & 0x1ff;
		if (within <= 0x03f)
			return "xf000_cpgen_l_23";
		if (within <= 0x047)
			return "xf040_cpscc_l_23";
		// cpDBcc lies inside the cpScc span 040 to 077, hence the three ranges: 04A stops here,
		// 050 goes on to cpScc again.
		if (within <= 0x04f)
			return "xf048_cpdbcc_l_23";
		if (within <= 0x077)
			return "xf040_cpscc_l_23";
		if (within <= 0x07f)
			return "xf078_cptrapcc_l_23";
		if (within <= 0x0ff)
			return "xf080_cpbcc_l_23";
		return line_f;
	}
	if ((column == 5) || (column == 6))
	{
		if (w >= 0xf200 && w <= 0xf2ff)
			return "xf200_040fpu0_l_234f";
		if (w >= 0xf300 && w <= 0xf3ff)
			return "xf300_040fpu1_l_234f";
	}
	// Bit 5 parts the two cache instructions: F458 has it clear and is CINV, F4F8 has it set and
	// is CPUSH.
	if ((column == 5) && (w >= 0xf400) && (w <= 0xf4ff))
		return (w & 0x20) ? "xf420_cpush_l_4" : "xf400_cinv_l_4";
	// Columns 0 to 4 have returned by now, so the tests that name no column hold for 5, 6 and 7
	// alike.
	if ((w >= 0xf510) && (w <= 0xf517))
		return "xf510_pflushan_l_4fc";
	if ((w >= 0xf518) && (w <= 0xf51f))
		return "xf518_pflusha_l_4fc";
	if ((column == 5) && ((w >= 0xf548 && w <= 0xf54f) || (w >= 0xf568 && w <= 0xf56f)))
		return "xf548_ptest_l_4";
	if ((w >= 0xf620) && (w <= 0xf627))
		return "xf620_move16_l_4fc";
	return line_f;
}

TEST(M68kFlineMap, EveryWordOnEveryColumn)
{
	m68k_test::m68k_machine m;
	std::vector<m68k_test::opcode_row> rows = m68k_test::read_opcode_rows();
	// The dispatch table holds row numbers in sorted order, so a row's position after this sort is
	// the number to look for. An index built before the sort would not match it.
	m68k_test::sort_dispatch_order(rows);
	std::map<std::string, u16> index;
	for (std::size_t i = 0; i < rows.size(); i++)
		index[rows[i].name] = u16(i);
	for (int column = 0; column < 8; column++)
	{
		int wrong = 0;
		for (u32 w = 0xf000; w <= 0xffff; w++)
		{
			std::string const want = fline_handler(column, w);
			// An unknown name has to stop the test here, because index[want] below would insert it
			// with the value 0 and compare against row 0.
			ASSERT_EQ(1U, index.count(want)) << want;
			u16 const state = m68000_base_device::m68ki_instruction_state_table[column][w];
			// The count takes in each mismatch, while the text is printed for the first five of a
			// column only.
			if ((state != index[want]) && (++wrong <= 5))
				ADD_FAILURE() << "column " << column << " word " << std::hex << w << ": " << rows[state].name << ", not " << want;
		}
		EXPECT_EQ(0, wrong) << "column " << column;
	}
	// among rows of seven mask bits the PMMU row comes last, so F000-F03F is the PMMU's on the 68020
	EXPECT_LT(index["xf000_cpgen_l_23"], index["xf000_pmmu_l_234fc"]);
	EXPECT_LT(index["xf040_cpscc_l_23"], index["xf000_pmmu_l_234fc"]);
}

// the log text of an unimplemented instruction at CODE
std::string unimplemented(m68000_base_device &cpu, u16 word, const char *name)
{
	return util::string_format("[%s] %s at %08x: called unimplemented instruction %04x (%s)\n", cpu.tag(), cpu.tag(), m68k_rig::CODE, word, name);
}

struct system_case
{
	const char *what;
	device_type type;
	std::vector<u16> words;
	// True when the words end in the line F exception; the row's pc is then not looked at and
	// stands as 0.
	bool line_f;
	u32 pc;                 // when it runs on
	std::string log;        // the name in the unimplemented line, or the whole text after the tag
	int cycles;
};

TEST(M68kCoprocessor, LinesAndExceptions)
{
	const system_case cases[] = {
		// the coprocessor interface: a line, then line F with the word's own address
		{ "68030 cpGEN of coprocessor 2", M68030, { 0xf400, 0x0000 }, true, 0, "cpgen", 20 },
		{ "68030 cpBcc", M68030, { 0xf481, 0x0010 }, true, 0, "cpbcc", 20 },
		{ "68030 cpScc", M68030, { 0xf440, 0x0001 }, true, 0, "cpscc", 20 },
		{ "68030 cpDBcc", M68030, { 0xf448, 0x0001, 0xfffc }, true, 0, "cpdbcc", 20 },
		{ "68030 cpTRAPcc", M68030, { 0xf47a, 0x0001, 0x0000 }, true, 0, "cptrapcc", 20 },
		{ "68030 cpDBcc of the PMMU", M68030, { 0xf048, 0x0001, 0xfffc }, true, 0, "cpdbcc", 20 },
		{ "68020 cpTRAPcc of the PMMU", M68020, { 0xf07c, 0x0001 }, true, 0, "cptrapcc", 20 },
		{ "68020 FDBcc word without an FPU", M68020, { 0xf249, 0x0001, 0xfffc }, true, 0, "cpdbcc", 20 },
		{ "68020 cpGEN without FPU or PMMU", M68020, { 0xfe00, 0x0000 }, true, 0, "", 20 },
		{ "68020 cpBcc without FPU or PMMU", M68020, { 0xfe80, 0x0000 }, true, 0, "cpbcc", 20 },
		{ "68020 with FPU cpGEN", M68020FPU, { 0xfe3f, 0x0000 }, true, 0, "cpgen", 20 },
		// the PMMU words without a PMMU (with one: m68k_pmmu_ops_test.cpp)
		{ "68020 PMMU word without PMMU", M68020, { 0xf000, 0x0000 }, true, 0, "", 20 },
		// the 68040's caches
		{ "68040 CINVA DC", M68040, { 0xf458 }, false, m68k_rig::CODE + 2, "", 16 },
		{ "68040 CINV with cache field 0", M68040, { 0xf418 }, true, 0, "", 20 },
		{ "68040 CPUSHA BC", M68040, { 0xf4f8 }, false, m68k_rig::CODE + 2, "cpush", 16 },
		{ "68LC040 PFLUSHA", M68LC040, { 0xf518 }, false, m68k_rig::CODE + 2, "=68040: unhandled PFLUSHA (ir=f518)\n", 4 },
		{ "68040 PFLUSHAN", M68040, { 0xf512 }, false, m68k_rig::CODE + 2, "=68040: unhandled PFLUSHAN (ir=f512)\n", 4 },
		{ "68040 PTEST", M68040, { 0xf56a }, false, m68k_rig::CODE + 2, "=68040: unhandled PTEST\n", 8 },
		{ "ColdFire PFLUSHA without PMMU", MCF5206E, { 0xf518 }, true, 0, "", 20 },
		{ "68EC040 PFLUSHA", M68EC040, { 0xf518 }, true, 0, "", 20 },
		{ "CPU32 PFLUSHAN without PMMU", FSCPU32, { 0xf510 }, true, 0, "", 20 },
		// CALLM and RTM
		{ "68020 CALLM #0,($3000).L", M68020, { 0x06f9, 0x0000, 0x3000, 0x0000 }, false, m68k_rig::CODE + 8, "callm", 64 },
		{ "CPU32 CALLM #0,(8,A0)", FSCPU32, { 0x06e8, 0x0008, 0x0000 }, false, m68k_rig::CODE + 6, "callm", 65 },
		{ "68040 RTM D0", M68040, { 0x06c0 }, false, m68k_rig::CODE + 2, "rtm", 19 },
		{ "68020 RTM A3", M68020, { 0x06cb }, false, m68k_rig::CODE + 2, "rtm", 19 },
	};
	for (const system_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		m68k_rig rig(c.type);
		m68000_base_device &cpu = rig.cpu();
		rig.machine().mini().enable_logging();
		u32 *const r = core::da_regs(cpu);
		// D0 to A6 get one value that the last loop expects back, so neither CALLM nor RTM may
		// change a register. A7 is left out, being the stack pointer that an exception frame
		// moves.
		for (int i = 0; i < 15; i++)
			r[i] = 0x3000;
		rig.poke32(0x3000, 0x5000);
		int const cycles = rig.exec(c.words);
		EXPECT_EQ(c.cycles, cycles);
		if (c.line_f)
		{
			// Each vector has 0x100 bytes of the sled and line F is vector 11, so 11 * 0x100 =
			// 0xb00.
			EXPECT_EQ(rig.sled() + 0xb00, core::pc(cpu));
			// An eight-byte frame, status word lowest, puts the return address at SSP - 6. It has
			// to be the F-line word's own address, so that a handler can find the instruction it
			// is to emulate.
			EXPECT_EQ(m68k_rig::CODE, rig.peek32(m68k_rig::SSP - 6));
		}
		else
		{
			EXPECT_EQ(c.pc, core::pc(cpu));
			EXPECT_EQ(m68k_rig::SSP, r[15]);
		}
		const std::vector<std::string> &log = rig.machine().mini().log();
		if (c.log.empty())
		{
			EXPECT_TRUE(log.empty()) << log.front();
		}
		else
		{
			ASSERT_EQ(1U, log.size());
			// A log text starting with '=' is the message itself and gets only the tag put before
			// it; any other is a mnemonic for the unimplemented line, printed with the first word,
			// such as 06f9 for CALLM.
			std::string const want = (c.log[0] == '=') ? util::string_format("[%s] %s", cpu.tag(), c.log.substr(1)) : unimplemented(cpu, c.words[0], c.log.c_str());
			EXPECT_EQ(want, log[0]);
		}
		for (int i = 0; i < 15; i++)
			EXPECT_EQ(0x3000U, r[i]) << i;
	}
}

TEST(M68kCoprocessor, CinvEmptiesTheInstructionCache)
{
	m68k_rig rig(M68040);
	m68000_base_device &cpu = rig.cpu();
	bool *const valid = core::ic_valid(cpu);
	for (u16 word : { u16(0xf498), u16(0xf4d8), u16(0xf48b), u16(0xf4d0), u16(0xf458) })
	{
		std::fill(valid, valid + 128, true);
		rig.exec({ word });
		// Bit 7 selects the instruction cache. F48B names a line and F4D0 a page, yet both are
		// expected to empty all 128 entries; F458 selects the data cache alone and leaves them.
		bool const emptied = word & 0x80;
		EXPECT_EQ(emptied ? 0 : 128, std::count(valid, valid + 128, true)) << std::hex << word;
		EXPECT_EQ(m68k_rig::CODE + 2, core::pc(cpu));
	}
}

TEST(M68kCoprocessor, CallmReadsItsIndexWords)
{
	// (d8,A0,D1.L*4) at (A0 = $3000, D1 = 4): the address is formed and dropped
	m68k_rig rig(M68020);
	m68000_base_device &cpu = rig.cpu();
	rig.machine().mini().enable_logging();
	core::da_regs(cpu)[1] = 4;
	core::da_regs(cpu)[8] = 0x3000;
	EXPECT_EQ(67, rig.exec({ 0x06f0, 0x1c10, 0x0000 }));
	EXPECT_EQ(m68k_rig::CODE + 6, core::pc(cpu));
	// The index word 1C10 gives 0x3000 + 4 * 4 + 0x10 = 0x3020, but nothing may be read there; the
	// pc past all three words shows that the index word was taken.
	EXPECT_TRUE(rig.data_log().empty());
	ASSERT_EQ(1U, rig.machine().mini().log().size());
}

} // anonymous namespace
