// The one file of opcode rows, read here on its own: each name carries its
// match and the columns it serves, each match lies inside its mask, no name
// repeats, and the built table holds the rows in the dispatch order with one
// distinct handler each.
#include "m68k_rig.h"
#include "m68k_rows.h"
#include "m68k_test_support.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <set>

namespace {

using m68k_test::core;
using m68k_test::m68k_rig;
using m68k_test::opcode_row;

TEST(M68kRows, EachNameCarriesItsMatchAndColumns)
{
	std::vector<opcode_row> const rows = m68k_test::read_opcode_rows();
	ASSERT_FALSE(rows.empty());
	std::set<std::string> names;
	for (const opcode_row &r : rows)
	{
		SCOPED_TRACE(r.name);
		EXPECT_TRUE(names.insert(r.name).second) << "named twice";
		ASSERT_GE(r.name.size(), 7U);
		EXPECT_EQ('x', r.name[0]);
		EXPECT_EQ(r.match, std::stoul(r.name.substr(1, 4), nullptr, 16));
		EXPECT_EQ(0U, r.match & ~r.mask & 0xffff) << "match outside its mask";
		std::string const digits = r.name.substr(r.name.rfind('_') + 1);
		EXPECT_EQ(r.column_digits(), digits);
	}
	// the row every word without one of its own runs
	EXPECT_EQ(1U, names.count("x4afc_illegal_071234fc"));
}

TEST(M68kRows, TableHoldsTheRowsInDispatchOrder)
{
	std::vector<opcode_row> rows = m68k_test::read_opcode_rows();
	m68k_test::sort_dispatch_order(rows);

	const m68000_base_device::opcode_handler_struct *const table = core::rows();
	std::size_t count = 0;
	while (table[count].mask != 0)
		count++;
	ASSERT_EQ(rows.size(), count);
	for (std::size_t i = 0; i < count; i++)
	{
		SCOPED_TRACE(rows[i].name);
		EXPECT_EQ(rows[i].match, table[i].match);
		EXPECT_EQ(rows[i].mask, table[i].mask);
		for (int k = 0; k < 8; k++)
			EXPECT_EQ(rows[i].cycles[k], table[i].cycles[k]) << "column " << k;
		if (rows[i].name == "x4afc_illegal_071234fc")
		{
			EXPECT_EQ(i, core::illegal_state());
		}
	}
	// the end row is all zero
	EXPECT_EQ(0U, table[count].match);
	EXPECT_TRUE(std::all_of(std::begin(table[count].cycles), std::end(table[count].cycles), [] (u8 c) { return c == 0; }));

	// fewer mask bits first, so a more specific row wins
	for (std::size_t i = 1; i < count; i++)
		EXPECT_LE(std::popcount(table[i - 1].mask), std::popcount(table[i].mask)) << i;

	// one handler per row
	for (std::size_t i = 0; i < count; i++)
		for (std::size_t j = i + 1; j < count; j++)
			EXPECT_NE(core::handlers()[i], core::handlers()[j]) << rows[i].name << " and " << rows[j].name;
}

// the build refuses a bad row with its line named, and writes nothing
TEST(M68kRows, GeneratorRefusesBadRows)
{
	std::string const illegal = "x4afc_illegal_071234fc 0x4afc 0xffff 4 4 4 4 4 4 4 4\n";
	struct bad { const char *what; std::string rows; const char *message; };
	const bad cases[] = {
		{ "name without its match", illegal + "x1234_move_b_071234fc 0x1000 0xf1f8 4 7 4 2 2 2 2 2\n", ":3: x1234_move_b_071234fc does not name its match" },
		{ "columns not named", illegal + "x1000_move_b_0 0x1000 0xf1f8 4 7 4 2 2 2 2 2\n", ":3: x1000_move_b_0 names columns 0 but has 071234fc" },
		{ "match outside mask", illegal + "x1001_move_b_071234fc 0x1001 0xf1f8 4 7 4 2 2 2 2 2\n", ":3: match 0x1001 has bits outside mask 0xf1f8" },
		{ "named twice", illegal + illegal, ":3: handler x4afc_illegal_071234fc named twice" },
		{ "too few values", illegal + "x1000_move_b_071234fc 0x1000 0xf1f8 4 7 4\n", ":3: expected a name, match, mask and 8 cycle values" },
		{ "value out of range", illegal + "x1000_move_b_071234fc 0x1000 0xf1f8 4 7 4 2 2 2 2 255\n", ":3: cycle value \"255\"" },
		{ "no ILLEGAL row", "x1000_move_b_071234fc 0x1000 0xf1f8 4 7 4 2 2 2 2 2\n", "no x4afc_illegal_071234fc row" },
	};
	vexo_test::temp_dir dir("m68k_bad_rows");
	for (const bad &c : cases)
	{
		SCOPED_TRACE(c.what);
		std::string const rows = dir.write("rows.txt", "# a comment\n" + c.rows);
		std::string const out = dir.path() + "/out";
		vexo_test::command_result const r = vexo_test::run(std::string(m68k_test::python_program) + " " + vexo_test::quote(m68k_test::table_generator)
				+ " " + vexo_test::quote(rows) + " " + vexo_test::quote(out) + " 2>&1");
		EXPECT_FALSE(r.ok());
		EXPECT_NE(std::string::npos, r.output.find(c.message)) << r.output;
		EXPECT_FALSE(std::ifstream(out + "/m68k_tables.ipp").good());
	}
}

// the vector a row's word takes with SR 0x2700 (every flag clear), or -1
// for the rows that run on: ILLEGAL and BKPT 4, TRAP #n 32 + n, line A 10,
// line F 11, and the TRAPcc whose condition holds on clear flags 7 (TRAPV
// does not trap with V clear)
int trap_vector(const std::string &name, u16 word)
{
	std::string const mnemonic = name.substr(6, name.find('_', 6) - 6);
	if ((mnemonic == "illegal") || (mnemonic == "bkpt"))
		return 4;
	if (mnemonic == "trap")
		return 32 + (word & 15);
	if (mnemonic == "1010")
		return 10;
	if (mnemonic == "1111")
		return 11;
	static const std::set<std::string> holding = { "trapt", "traphi", "trapcc", "trapne", "trapvc", "trappl", "trapge", "trapgt" };
	if (holding.count(mnemonic))
		return 7;
	// the word divisions by D3 = 0 and by the test's zero words (the
	// immediate, and the PC-relative words at and past the opcode); DIVL by D3
	std::string const form = name.substr(name.find('_', 6) + 3);
	if (((mnemonic == "divu") || (mnemonic == "divs")) && (form.starts_with("071") || form.starts_with("pc") || form.starts_with("i_")))
		return 5;
	if ((mnemonic == "divl") && form.starts_with("234"))
		return 5;
	return -1;
}

// The F-line rows and CALLM/RTM with what they do here on clear flags and
// zero extension words: line F without the unit, and also with it for the
// FPU's routines not carried out yet, for the coprocessor interface (after
// its line) and for CINV's cache field 0; FTRAPcc with an FPU runs on past
// its operand (its condition F fails); the PMMU word with command 0 (PMOVE
// D0 to register 0, dropped) runs past its command word; CPUSH, PFLUSHA,
// PFLUSHAN and PTEST with a PMMU only log. Returns -2 for the other rows.
int fline_vector(const std::string &mnemonic, bool fpu, bool pmmu)
{
	static const std::set<std::string> line_f = { "040fpu1", "cpgen", "cpbcc", "cpscc", "cpdbcc", "cptrapcc", "cinv" };
	if (line_f.count(mnemonic))
		return 11;
	// with the unit, the general word's command 0 (FMOVE FP0,FP0) runs past its command word
	if (mnemonic == "040fpu0")
		return fpu ? -3 : 11;
	if (mnemonic == "pmmu")
		return pmmu ? -3 : 11;
	if (mnemonic == "ftrapcc")
		return fpu ? -1 : 11;
	if ((mnemonic == "pflusha") || (mnemonic == "pflushan"))
		return pmmu ? -1 : 11;
	if ((mnemonic == "cpush") || (mnemonic == "ptest") || (mnemonic == "callm") || (mnemonic == "rtm"))
		return -1;
	return -2;
}

// where a row's word continues with every flag clear and the test's
// extension words (displacements 0 and 0x00000010, a displacement byte of 3):
// the branches taken there go to their displacement, the rest run on past
// the words their path consumes
u32 branch_target(const std::string &name, u32 length)
{
	std::string const mnemonic = name.substr(6, name.find('_', 6) - 6);
	static const std::set<std::string> taken = { "bra", "bsr", "bhi", "bcc", "bne", "bvc", "bpl", "bge", "bgt" };
	if ((name[1] == '6') && (mnemonic[0] == 'b'))
	{
		// a byte displacement: the row's free low byte 3, or 0xff (-1) before the 68020
		bool const byte = name.ends_with("_b_071234fc") || name.ends_with("_l_071");
		u32 const displacement = !byte ? (name.substr(3, 2) == "ff" ? 0x10 : 0) : name.ends_with("_l_071") ? u32(-1) : 3;
		if (taken.count(mnemonic))
			return m68k_rig::CODE + 2 + displacement;
		return m68k_rig::CODE + (byte ? 2 : length);
	}
	// JMP and JSR to 0x00000010, to (A3) and (0,A3) and (0,A3,D0.w) with A3
	// 0x3000 and D0 0, to (0).W and to their extension word
	if ((mnemonic == "jmp") || (mnemonic == "jsr"))
	{
		if (name.ends_with("_al_071234fc"))
			return 0x10;
		if (name.ends_with("_aw_071234fc"))
			return 0;
		if (name.ends_with("_pcdi_071234fc") || name.ends_with("_pcix_071234fc"))
			return m68k_rig::CODE + 2;
		return 0x3000;
	}
	// RTR and RTE to the PC placed on the stack, RTS and RTD to the long at A7
	if ((mnemonic == "rtr") || (mnemonic == "rte"))
		return 0x2000;
	if ((mnemonic == "rts") || (mnemonic == "rtd"))
		return 0;
	return m68k_rig::CODE + length;
}

// every row's word, its free fields filled and four extension words after
// it, through objdump for the machine of its first column and through the
// core on every column it has: the word runs the row's own handler and moves
// the PC by objdump's length, or takes the trap its family names
TEST(M68kRows, EveryRowAgainstObjdumpAndTheCore)
{
	std::vector<opcode_row> rows = m68k_test::read_opcode_rows();
	m68k_test::sort_dispatch_order(rows);
	const char *const machines[8] = { "m68k:68000", "m68k:68010", "m68k:68010", "m68k:68020", "m68k:68030", "m68k:68040", "m68k:cpu32", "m68k:5206e" };
	const std::remove_reference_t<device_type> *const types[8] = { &M68000, &SCC68070_TEST, &M68010, &M68020, &M68030, &M68040, &FSCPU32, &MCF5206E };
	// the register fields D1/A1 as destination, D3/A3 as source
	constexpr u16 fields = 0x0203;
	const std::vector<u16> extension = { 0x0000, 0x0010, 0x0000, 0x0020 };
	// MOVE16's extension word has bit 15 set, Ay in bits 14-12
	const std::vector<u16> move16_extension = { 0x8000, 0x0010, 0x0000, 0x0020 };
	auto const extension_of = [&] (const opcode_row &r) -> const std::vector<u16> & {
		return r.name.starts_with("xf620_move16") ? move16_extension : extension;
	};
	constexpr u32 SLOT = 16;
	// the coprocessor-interface rows on coprocessor 2, so the word is not the
	// FPU's, and line F on a word no other row takes on any column
	auto const word_of = [] (const opcode_row &r) {
		bool const interface = r.name.substr(6, 2) == "cp" && r.name.substr(6, 5) != "cpush";
		u16 const free = (r.name == "xf000_1111_071234fc") ? 0x0f83 : interface ? 0x0403 : fields;
		return u16(r.match | (free & ~r.mask));
	};

	// one binary per machine, a row to a slot, the slot's tail NOPs
	vexo_test::temp_dir dir("m68k_rows");
	std::map<u32, m68k_test::objdump_line> lines[8];
	for (int k = 0; k < 8; k++)
	{
		std::string const path = dir.path() + "/column" + std::to_string(k) + ".bin";
		std::ofstream bin(path, std::ios::binary);
		for (const opcode_row &r : rows)
		{
			std::vector<u16> slot = { word_of(r) };
			slot.insert(slot.end(), extension_of(r).begin(), extension_of(r).end());
			slot.resize(SLOT / 2, 0x4e71);
			for (u16 const w : slot)
				bin.put(char(w >> 8)).put(char(w));
		}
		bin.close();
		lines[k] = m68k_test::objdump_lines(path, machines[k]);
	}

	std::unique_ptr<m68k_rig> rigs[8];
	for (int k = 0; k < 8; k++)
		rigs[k] = std::make_unique<m68k_rig>(*types[k]);
	for (std::size_t i = 0; i < rows.size(); i++)
	{
		const opcode_row &r = rows[i];
		SCOPED_TRACE(r.name);
		u32 const offset = u32(i) * SLOT;
		const m68k_test::objdump_line &line = lines[r.first_column()][offset];
		std::string mnemonic = r.name.substr(6, r.name.find('_', 6) - 6);
		// objdump lists the emulator lines as data words
		if ((mnemonic == "1010") || (mnemonic == "1111"))
			mnemonic = ".short";
		// objdump names MULL by its sign (extension word 0: MULU.L)
		if (mnemonic == "mull")
			mnemonic = "mulul";
		// and CHK2 and CMP2 by bit 11 (0: CMP2)
		if (mnemonic == "chk2cmp2")
			mnemonic = "cmp2";
		// and DIVL by its sign (extension word 0: DIVUL.L)
		if (mnemonic == "divl")
			mnemonic = "divul";
		// it decodes no FPU, PMMU or coprocessor word for these machines but
		// FTRAPcc (FTRAPF here), whose operand it leaves out of the length
		bool const fline = fline_vector(mnemonic, false, false) != -2;
		if (fline && (mnemonic != "callm") && (mnemonic != "rtm") && (mnemonic != "pflusha") && (mnemonic != "pflushan") && (mnemonic != "ptest"))
			mnemonic = (mnemonic == "ftrapcc") ? "ftrapf" : ".short";
		u32 length = (mnemonic != "ftrapf") ? line.length : ((word_of(r) & 7) == 2) ? 6 : ((word_of(r) & 7) == 3) ? 8 : 4;
		// nor ColdFire's MOVEC to a general register
		if (r.name == "x4e7a_movec_l_c")
		{
			mnemonic = ".short";
			length = 4;
		}
		EXPECT_TRUE(line.mnemonic.starts_with(mnemonic)) << "objdump: " << line.mnemonic;
		ASSERT_GE(line.length, 2U);
		for (int k = 0; k < 8; k++)
		{
			if (!r.has_column(k))
				continue;
			m68k_rig &rig = *rigs[k];
			m68000_base_device &cpu = rig.cpu();
			SCOPED_TRACE(cpu.shortname());
			// FSAVE and FRESTORE of a data register stop the run (their frames have their own tests)
			if ((r.name.find("_040fpu1_") != std::string::npos) && core::has_fpu(cpu))
				continue;
			u16 const word = word_of(r);
			EXPECT_EQ(i, core::state_table(cpu)[word]);
			core::set_sr_noint(cpu, 0x2700);
			core::da_regs(cpu)[15] = m68k_rig::SSP;
			for (int reg = 0; reg < 15; reg++)
				core::da_regs(cpu)[reg] = (reg < 8) ? 0 : 0x3000;
			std::vector<u16> words = { word };
			words.insert(words.end(), extension_of(r).begin(), extension_of(r).end());
			// earlier rows may have written over the vectors
			int const fline = fline_vector(r.name.substr(6, r.name.find('_', 6) - 6), core::has_fpu(cpu), core::has_pmmu(cpu));
			int const vector = (fline != -2) ? fline : trap_vector(r.name, word);
			if (vector >= 0)
				rig.poke32(4 * vector, rig.sled() + 0x100 * vector);
			rig.poke16(m68k_rig::SSP, 0);
			rig.poke32(m68k_rig::SSP + 2, 0x2000);
			rig.poke16(m68k_rig::SSP + 6, 0);
			// the moves to SR read (A3), -(A3) and (0,A3): an SR without trace
			rig.poke16(0x2ffe, 0x2700);
			rig.poke16(0x3000, 0x2700);
			// DIVL's long divisors at (16,A3), (0x100000).l and 16 past its
			// extension word: not zero
			for (offs_t const at : { offs_t(0x3010), offs_t(0x100000), offs_t(m68k_rig::CODE + 0x14) })
				rig.poke32(at, 0x00010000);
			rig.exec(words);
			u32 const expected = (vector >= 0) ? rig.sled() + 0x100 * vector : (fline == -3) ? m68k_rig::CODE + 4 : branch_target(r.name, length);
			EXPECT_EQ(expected, core::pc(cpu));
			core::stop_state(cpu) = 0;
		}
	}
}

} // anonymous namespace
