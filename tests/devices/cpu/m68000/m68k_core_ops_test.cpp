// What the handlers stand on, on the recording rig: the prefetching fetch,
// alignment by model, the PC-relative reads, the addressing modes with the
// brief and full index words (against objdump's lengths), the status
// register with its stack banks, and the exceptions' frames and costs.
#include "m68k_rig.h"
#include "m68k_rows.h"

#include "strformat.h"
#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace {

using m68k_test::core;
using m68k_test::logged_access;
using m68k_test::m68k_rig;

// Keeps the reads in bus order and drops the writes, such as those of an exception frame.
// Instruction fetches are logged as reads too, so callers pick out operands by address or function
// code.
std::vector<logged_access> reads_of(const std::vector<logged_access> &log)
{
	std::vector<logged_access> reads;
	for (const logged_access &a : log)
		if (a.dir == 'r')
			reads.push_back(a);
	return reads;
}

TEST(M68kFetch, OneReadPerSequentialWordTwoAfterAJump)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	rig.load(m68k_rig::CODE, { 0x4e71, 0x4e71, 0x4e71 });
	core::pc(cpu) = m68k_rig::CODE;
	// An address no fetch here can match, so the prefetch counts as empty: the first fetch must
	// read its own word at 0x1000 and then the one ahead at 0x1002.
	core::pref_addr(cpu) = 0xffffffff;
	EXPECT_EQ(0x4e71U, core::read_imm_16(cpu));
	ASSERT_EQ(2U, rig.log.size());
	EXPECT_EQ((logged_access{ 'r', 0x1000, 2, 6, 0x4e71 }), rig.log[0]);
	EXPECT_EQ(0x1002U, rig.log[1].address);
	rig.log.clear();
	// The word at 0x1002 is already held, so this fetch costs one bus read, the new prefetch at
	// 0x1004.
	core::read_imm_16(cpu);
	ASSERT_EQ(1U, rig.log.size());
	EXPECT_EQ(0x1004U, rig.log[0].address);
	EXPECT_EQ(0x1004U, core::pref_addr(cpu));
}

TEST(M68kFetch, LongAtThePrefetchReadsTwice)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	rig.load(m68k_rig::CODE, { 0x1111, 0x2222, 0x3333 });
	core::pc(cpu) = m68k_rig::CODE;
	core::pref_addr(cpu) = m68k_rig::CODE;
	core::pref_data(cpu) = 0xabcd;   // the held word is used, not re-read
	rig.log.clear();
	// Memory holds 0x1111 at 0x1000, so ABCD in the upper half can only come from the held word.
	// The lower half is read from 0x1002, and the second read refills the prefetch from 0x1004.
	EXPECT_EQ(0xabcd2222U, core::read_imm_32(cpu));
	ASSERT_EQ(2U, rig.log.size());
	EXPECT_EQ(0x1002U, rig.log[0].address);
	EXPECT_EQ(0x1004U, rig.log[1].address);
	EXPECT_EQ(0x1004U, core::pref_addr(cpu));
	EXPECT_EQ(0x3333U, core::pref_data(cpu));
}

TEST(M68kFetch, FailedTranslationInvalidatesThePrefetch)
{
	m68k_rig rig(M68030);
	m68000_base_device &cpu = rig.cpu();
	rig.load(0x1ffe, { 0x4e71 });
	// The word at 0x1ffe is the last one before the failing page, so the fetch itself succeeds and
	// only the read ahead at 0x2000 fails.
	rig.fail_page(0x20);
	core::pc(cpu) = 0x1ffe;
	core::pref_addr(cpu) = 0xffffffff;
	EXPECT_EQ(0x4e71U, core::read_imm_16(cpu));
	// the failed prefetch alone is forgotten
	EXPECT_EQ(0xffffffffU, core::pref_addr(cpu));
	// The word ahead may not be executed at all, so its failure must not raise a bus error for an
	// instruction that was read well.
	EXPECT_EQ(0U, core::buserr_occurred(cpu));
	EXPECT_EQ(0x2000U, core::pc(cpu));
}

TEST(M68kFetch, OddPcIsAnAddressErrorOnEveryModel)
{
	for (device_type type : { std::cref(M68000), std::cref(M68020), std::cref(M68040) })
	{
		for (bool const user : { false, true })
		{
			m68k_rig rig(type);
			m68000_base_device &cpu = rig.cpu();
			SCOPED_TRACE(std::string(cpu.shortname()) + (user ? " user" : " supervisor"));
			if (user)
			{
				core::set_sr_noint(cpu, 0x0700);
				// A7 is set after the switch to user mode, because the switch loads A7 from the
				// user bank and would replace a value written earlier.
				core::da_regs(cpu)[15] = 0x6000;
			}
			rig.exec({ 0x4e71, 0x4e71 }, 0x1001);
			EXPECT_EQ(0x1001U, core::aerr_address(cpu));
			EXPECT_EQ(0x10U, core::aerr_write_mode(cpu));
			// Function code 2 is user program space and 6 supervisor program space; an odd pc is a
			// program fetch, so the data codes 1 and 5 must not appear.
			EXPECT_EQ(user ? 2U : 6U, core::aerr_fc(cpu));
			// the address-error vector's sled
			EXPECT_EQ(0x400300U, core::pc(cpu));
		}
	}
}

TEST(M68kFetch, OddDataChecksOnlyOnTheOldestModels)
{
	struct model { device_type type; bool checks; };
	const model models[] = { { M68000, true }, { M68010, true }, { M68EC020, false }, { M68030, false }, { M68040, false } };
	// MOVE.W (A0),D0 / MOVE.L (A0),D0 / MOVE.B (A0),D0 with A0 odd
	struct access { u16 opcode; int size; };
	const access accesses[] = { { 0x3010, 2 }, { 0x2010, 4 }, { 0x1010, 1 } };
	for (const model &m : models)
	{
		for (const access &a : accesses)
		{
			m68k_rig rig(m.type);
			m68000_base_device &cpu = rig.cpu();
			SCOPED_TRACE(std::string(cpu.shortname()) + " size " + std::to_string(a.size));
			core::da_regs(cpu)[8] = 0x3001;
			// Cleared so that 0 after the run means no address error was recorded.
			core::aerr_address(cpu) = 0;
			rig.exec({ a.opcode, 0x4e71 });
			// A byte has no alignment, so even the models that check let MOVE.B through at 0x3001.
			bool const faults = m.checks && (a.size > 1);
			std::vector<logged_access> const reads = reads_of(rig.log);
			bool const read_odd = std::any_of(reads.begin(), reads.end(), [] (const logged_access &r) { return r.address == 0x3001; });
			EXPECT_EQ(faults ? 0x3001U : 0U, core::aerr_address(cpu));
			// the odd address reaches the bus only when it does not fault
			EXPECT_EQ(!faults, read_odd);
			if (faults)
			{
				EXPECT_EQ(0x10U, core::aerr_write_mode(cpu));
			}
		}
	}
}

TEST(M68kFetch, OddDataRecordsNothingBeforeTheError)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	// The bus fields get values of their own, such as function code 7 where the read below uses 5,
	// so a store made before the alignment check would show.
	core::bus_fc(cpu) = 7;
	core::bus_rw(cpu) = 0;
	core::bus_size(cpu) = 1;
	rig.log.clear();
	// The core leaves the access by throwing an int. The address and function code have to be
	// recorded before the throw, while the bus fields and the bus stay untouched.
	EXPECT_THROW(core::read_32_fc(cpu, 0x3001, 5), int);
	EXPECT_EQ(7, core::bus_fc(cpu));
	EXPECT_EQ(0, core::bus_rw(cpu));
	EXPECT_EQ(1, core::bus_size(cpu));
	EXPECT_TRUE(rig.log.empty());
	EXPECT_EQ(0x3001U, core::aerr_address(cpu));
	EXPECT_EQ(5U, core::aerr_fc(cpu));
}

TEST(M68kFetch, OddPcRelativeLongIsThreeWordReads)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	rig.load(0x2000, { 0x1122, 0x3344, 0x5566 });
	rig.log.clear();
	// The bytes from 0x2000 are 11 22 33 44 55 66, so a long at 0x2001 is 22 33 44 55. It touches
	// three words, and each is read at its even address instead of raising an address error.
	EXPECT_EQ(0x22334455U, core::read_pcrelative_32(cpu, 0x2001));
	ASSERT_EQ(3U, rig.log.size());
	EXPECT_EQ(0x2000U, rig.log[0].address);
	EXPECT_EQ(0x2002U, rig.log[1].address);
	EXPECT_EQ(0x2004U, rig.log[2].address);
	EXPECT_EQ(0x2233U, core::read_pcrelative_16(cpu, 0x2001));
}

// the modes' addresses and register steps, through MOVE.B and MOVE.W to D0
TEST(M68kAddressing, RegisterStepsOfEachMode)
{
	struct mode_case { const char *what; u16 opcode; int reg; u32 before; u32 after; offs_t read; };
	// A byte step through A7 is 2 and through another address register 1, which keeps the stack
	// even: from 0x3000, -(A7) gives 0x2ffe but -(A6) gives 0x2fff.
	const mode_case cases[] = {
		{ "(A0)", 0x3010, 8, 0x3000, 0x3000, 0x3000 },
		{ "(A0)+ word", 0x3018, 8, 0x3000, 0x3002, 0x3000 },
		{ "-(A0) word", 0x3020, 8, 0x3000, 0x2ffe, 0x2ffe },
		{ "(A0)+ byte", 0x1018, 8, 0x3000, 0x3001, 0x3000 },
		{ "(A7)+ byte", 0x101f, 15, 0x3000, 0x3002, 0x3000 },
		{ "-(A7) byte", 0x1027, 15, 0x3000, 0x2ffe, 0x2ffe },
		{ "-(A6) byte", 0x1026, 14, 0x3000, 0x2fff, 0x2fff },
		{ "-(A7) long", 0x2027, 15, 0x3000, 0x2ffc, 0x2ffc },
	};
	for (const mode_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		m68k_rig rig;
		m68000_base_device &cpu = rig.cpu();
		core::da_regs(cpu)[c.reg] = c.before;
		rig.exec({ c.opcode, 0x4e71 });
		EXPECT_EQ(c.after, core::da_regs(cpu)[c.reg]);
		std::vector<logged_access> const reads = reads_of(rig.log);
		// Bit 0 is dropped on both sides, so a byte read passes whether it is logged at its own
		// address or at its word's. Function code 5, supervisor data, keeps instruction fetches
		// from matching.
		EXPECT_TRUE(std::any_of(reads.begin(), reads.end(), [&c] (const logged_access &r) { return (r.address & ~1U) == (c.read & ~1U) && r.fc == 5; }));
	}
}

TEST(M68kAddressing, AbsoluteImmediateAndPcRelative)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	rig.poke16(0x1004, 0x5a5a);
	// The short address 0x8000 extends to 0xffff8000, which on 24 address lines is 0xff8000.
	// Without the sign extension the read below would go to 0x8000.
	rig.poke16(0xffff8000 & 0xffffff, 0x1234);
	// (2,PC) with the instruction at 0x1000: the extension word at 0x1002
	rig.load(0x1000, { 0x303a, 0x0002 });
	core::pc(cpu) = 0x1002;
	// The base is the address of the extension word, not of the instruction: 0x1002 + 2 = 0x1004.
	EXPECT_EQ(0x5a5aU, (core::read_ea<2, core::ea_pcdi>(cpu, 0)));
	EXPECT_EQ(0x1004U, core::pc(cpu));
	// (xxx).W sign-extends
	rig.load(0x1100, { 0x8000 });
	core::pc(cpu) = 0x1100;
	EXPECT_EQ(0x1234U, (core::read_ea<2, core::ea_aw>(cpu, 0)));
	// #imm: a byte is the low half of its word, a long two words
	rig.load(0x1200, { 0x12ab, 0xdead, 0xbeef });
	core::pc(cpu) = 0x1200;
	EXPECT_EQ(0xabU, (core::read_ea<1, core::ea_i>(cpu, 0)));
	EXPECT_EQ(0xdeadbeefU, (core::read_ea<4, core::ea_i>(cpu, 0)));
	EXPECT_EQ(0x1206U, core::pc(cpu));
}

TEST(M68kAddressing, BriefIndexWordByModel)
{
	// (0x10,A0,D1.W*4) with bit 8 clear; then D1 = 0x00018000 as .W and .L
	struct model { device_type type; bool scales; };
	// the 68LC040 scales too, as every model outside the oldest four
	const model models[] = { { M68000, false }, { M68010, false }, { M68020, true }, { M68LC040, true }, { M68EC040, true } };
	for (const model &m : models)
	{
		m68k_rig rig(m.type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		core::da_regs(cpu)[1] = 0x00000020;
		rig.load(0x1000, { 0x1410, 0x1010, 0x1810 });
		core::pc(cpu) = 0x1000;
		// Index word 1410 is D1.W*4 with displacement 0x10. With D1 = 0x20 a scaling model gives
		// 0x10090; the others ignore the scale bits and give 0x10030.
		EXPECT_EQ(0x10000U + 0x10 + (m.scales ? 0x80 : 0x20), core::get_ea_ix(cpu, 0x10000));
		core::da_regs(cpu)[1] = 0x00018000;
		// As a word, D1 = 0x00018000 is 0x8000 and extends to -0x8000, giving 0x8010. As a long,
		// in the next line, all of it counts and the address is 0x28010.
		EXPECT_EQ(0x10000U + 0x10 - 0x8000, core::get_ea_ix(cpu, 0x10000));
		EXPECT_EQ(0x10000U + 0x10 + 0x18000, core::get_ea_ix(cpu, 0x10000));
		EXPECT_EQ(0x1006U, core::pc(cpu));
	}
	// the oldest models take bit 8 and the scale as a brief word
	m68k_rig rig(M68000);
	m68000_base_device &cpu = rig.cpu();
	core::da_regs(cpu)[1] = 0x20;
	rig.load(0x1000, { 0x1510 });
	core::pc(cpu) = 0x1000;
	EXPECT_EQ(0x10030U, core::get_ea_ix(cpu, 0x10000));
}

TEST(M68kAddressing, FullFormatWordsAgainstObjdump)
{
	std::vector<u8> const program = m68k_test::program_bytes("ea_full_020");
	ASSERT_FALSE(program.empty());
	std::map<u32, m68k_test::objdump_line> const lines = m68k_test::objdump_lines(std::string(m68k_test::program_directory) + "/ea_full_020.bin", "m68k:68020");
	// the program's lines in order, with A0 = 0x10000 and D1 = 0x20, and
	// the pointers the memory-indirect forms read
	struct form { u32 address; int cycles; };
	const form forms[] = {
		{ 0x10090, 0 },               // (0x10,a0,d1.l*4), brief
		{ 0x11254, 2 },               // (0x1234,a0,d1.l)
		{ 0x30000, 7 },               // ([0x100,a0])
		{ 0x30008, 9 },               // ([0x100,a0],8)
		{ 0x40008, 9 },               // ([0x100,a0,d1.l*4],8): pre-indexed
		{ 0x30088, 9 },               // ([0x100,a0],d1.l*4,8): post-indexed
		{ 0x62365, 13 },              // ([0x12345,a0],d1.w,0x12345): one long read, at an odd address
		{ 0x60078, 9 },               // ([0x100,za0],d1.l*4,-8)
		{ 0x123456b8, 6 },            // (0x12345678,za0,d1.l*2)
		{ 0x0000f000, 2 },            // (-0x1000,a0,zd1)
		{ 0x70000, 5 },               // ([a0])
		{ 0xfffff000, 2 },            // (-0x1000,za0,zd1): 0x20, the displacement alone
	};
	m68k_rig rig(M68020);
	m68000_base_device &cpu = rig.cpu();
	for (std::size_t i = 0; i < program.size(); i++)
		rig.poke8(0x1000 + i, program[i]);
	// One pointer for each indirect address: 0x10100 is A0 + 0x100, 0x10180 adds the index 0x20 *
	// 4 before the read, 0x22345 is A0 + 0x12345, 0x100 has the base suppressed and 0x10000 is A0
	// alone.
	rig.poke32(0x10100, 0x30000);
	rig.poke32(0x10180, 0x40000);
	rig.poke32(0x22345, 0x50000);
	rig.poke32(0x100, 0x60000);
	rig.poke32(0x10000, 0x70000);
	core::da_regs(cpu)[1] = 0x20;
	u32 offset = 0;
	for (const form &f : forms)
	{
		SCOPED_TRACE(util::string_format("at %x", offset));
		ASSERT_EQ(1U, lines.count(offset));
		u32 const length = lines.at(offset).length;
		// The pc starts past the two-byte opcode, on the index word, where a handler stands when
		// it calls get_ea_ix. The end of the instruction by objdump's length is then where the pc
		// must stop.
		core::pc(cpu) = 0x1000 + offset + 2;
		core::icount(cpu) = 100;
		rig.log.clear();
		EXPECT_EQ(f.address, core::get_ea_ix(cpu, 0x10000));
		EXPECT_EQ(0x1000 + offset + length, core::pc(cpu));
		EXPECT_EQ(100 - f.cycles, core::icount(cpu));
		offset += length;
	}
	// The forms are walked by objdump's lengths and must follow the program's order; ending
	// exactly at its size shows that no line was left out.
	EXPECT_EQ(program.size(), offset);
}

// random index words, brief and full, against m68k_ea_model.py: the
// address, the words taken and the full format's cycles
TEST(M68kAddressing, IndexWordsEqualTheModel)
{
	// The case file carries no memory contents, so what a pointer read returns has to follow from
	// the address alone. For 0x1234 it is the low byte of 0x7f6c + 0x12, which is 0x7e.
	auto const pattern = [] (u32 a) { return u8(a * 7 + (a >> 8)); };
	std::mt19937 random(72);
	constexpr offs_t AT = 0x1000;
	for (device_type type : { std::cref(M68000), std::cref(M68020), std::cref(M68LC040) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		bool const oldest = (type == M68000);
		if (!oldest)
		{
			// the pattern everywhere, above the RAM through a handler
			for (offs_t a = 0; a < m68k_rig::RAM_BYTES; a++)
				rig.poke8(a, pattern(a));
			read32_space_offset_mask_delegate reader(cpu);
			reader.set([pattern] (address_space &, offs_t offset, u32) -> u32 {
				// The handler's offset counts longwords, so it is turned into a byte address; the
				// four pattern bytes are then joined with the lowest address on top, in the CPU's
				// big-endian order.
				u32 const a = offset * 4;
				return (u32(pattern(a)) << 24) | (u32(pattern(a + 1)) << 16) | (u32(pattern(a + 2)) << 8) | pattern(a + 3);
			}, "pattern");
			rig.machine().program().install_read_handler(m68k_rig::RAM_BYTES, 0xffffffff, 0, 0, 0, reader);
		}
		rig.logging = false;

		vexo_test::temp_dir dir("m68k_ea_model");
		std::string const input = dir.path() + "/cases.txt";
		struct result { u32 address; int words; int cycles; };
		std::vector<result> results;
		{
			std::ofstream file(input);
			for (int i = 0; i < 600; i++)
			{
				u32 const base = random();
				// Five words are the longest index extension: the full format word, a long base
				// displacement and a long outer displacement.
				std::vector<u16> words(5);
				for (u16 &w : words)
					w = u16(random());
				for (int r = 0; r < 16; r++)
					core::da_regs(cpu)[r] = random();
				file << std::hex << (oldest ? 1 : 0) << ' ' << base;
				for (int r = 0; r < 16; r++)
					file << ' ' << core::da_regs(cpu)[r];
				file << ' ' << AT;
				for (u16 const w : words)
					file << ' ' << w;
				file << '\n';
				rig.load(AT, words);
				core::pc(cpu) = AT;
				// Each case starts at the same address, so a word held from the case before could
				// be taken for the new one; this drops it.
				core::pref_addr(cpu) = 0xffffffff;
				core::icount(cpu) = 1000;
				u32 const address = core::get_ea_ix(cpu, base);
				// The extension length comes from how far the pc moved, in words, and the cost
				// from what is gone of the 1000 cycles set above.
				results.push_back({ address, int(core::pc(cpu) - AT) / 2, 1000 - core::icount(cpu) });
			}
		}
		vexo_test::command_result const model = vexo_test::run(std::string(m68k_test::python_program) + " "
				+ vexo_test::quote(vexo_test::source_file("m68k_ea_model.py")) + " " + vexo_test::quote(input));
		ASSERT_TRUE(model.ok()) << model.output;
		std::istringstream lines(model.output);
		int differences = 0;
		for (std::size_t i = 0; i < results.size(); i++)
		{
			std::string address;
			int words = 0, cycles = 0;
			lines >> address >> words >> cycles;
			// If the model prints too few lines, address stays empty and stoul throws, so a short
			// output cannot pass.
			u32 const expected = u32(std::stoul(address, nullptr, 16));
			if ((expected != results[i].address) || (words != results[i].words) || (cycles != results[i].cycles))
			{
				if (++differences <= 5)
					ADD_FAILURE() << "case " << i << ": model " << address << " " << words << " " << cycles << ", core "
							<< std::hex << results[i].address << std::dec << " " << results[i].words << " " << results[i].cycles;
			}
		}
		EXPECT_EQ(0, differences);
	}
}

TEST(M68kStatus, ImplementedBitsByModel)
{
	for (auto [type, readback] : { std::pair(std::cref(M68000), 0xa71fU), std::pair(std::cref(M68010), 0xa71fU), std::pair(std::cref(M68020), 0xf71fU) })
	{
		m68k_rig rig(type);
		// Writing all ones leaves only the bits a model implements. The 68020 adds T0 (0x4000) and
		// M (0x1000) to the older set: 0xa71f + 0x5000 = 0xf71f.
		core::set_sr_noint(rig.cpu(), 0xffff);
		EXPECT_EQ(readback, core::get_sr(rig.cpu())) << rig.cpu().shortname();
	}
}

TEST(M68kStatus, StackPointersFollowSAndM)
{
	m68k_rig rig(M68020);
	m68000_base_device &cpu = rig.cpu();
	core::set_sr_noint(cpu, 0x2000);
	// The active stack pointer lives in A7, and its bank slot is brought up to date only when a
	// status change leaves that mode. The ISP is therefore set through A7 and the other two
	// through their slots.
	core::da_regs(cpu)[15] = 0x4000;           // ISP
	core::sp_bank(cpu)[0] = 0x1000;            // USP
	core::sp_bank(cpu)[6] = 0x6000;            // MSP
	// Leaving supervisor mode saves 0x4000 to slot 4 and loads the USP from slot 0. S counts 4 and
	// M counts 2 in the slot number, so the MSP is slot 6.
	core::set_sr_noint(cpu, 0x0000);
	EXPECT_EQ(0x4000U, core::sp_bank(cpu)[4]);
	EXPECT_EQ(0x1000U, core::da_regs(cpu)[15]);
	core::da_regs(cpu)[15] = 0x1100;
	core::set_sr_noint(cpu, 0x3000);
	EXPECT_EQ(0x1100U, core::sp_bank(cpu)[0]);
	EXPECT_EQ(0x6000U, core::da_regs(cpu)[15]);
	core::set_sr_noint(cpu, 0x2000);
	EXPECT_EQ(0x6000U, core::sp_bank(cpu)[6]);
	EXPECT_EQ(0x4000U, core::da_regs(cpu)[15]);
}

TEST(M68kExceptions, PrivilegeViolationFrames)
{
	struct model { device_type type; u32 ssp; };
	for (const model &m : { model{ M68000, 0xffa }, model{ M68010, 0xff8 } })
	{
		m68k_rig rig(m.type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		// Written while still in supervisor mode, this becomes the supervisor stack once the next
		// line switches to user mode; the 0x6000 after it is the user stack.
		core::da_regs(cpu)[15] = 0x1000;
		core::set_sr_noint(cpu, 0x0304);
		core::da_regs(cpu)[15] = 0x6000;
		// STOP in user mode
		int const cycles = rig.exec({ 0x4e72, 0x2700 });
		EXPECT_EQ(m.ssp, core::da_regs(cpu)[15]);
		EXPECT_EQ(0x0304, rig.peek16(m.ssp));
		// This 0x1000 is the address of the STOP itself, which only happens to equal the initial
		// stack pointer. A privilege violation saves the offending instruction's address, not the
		// next one.
		EXPECT_EQ(0x1000U, rig.peek32(m.ssp + 2));
		if (m.ssp == 0xff8)
		{
			// The 68010 adds a word with format 0 and the vector offset: vector 8 * 4 = 0x20. That
			// makes its frame eight bytes against six on the 68000.
			EXPECT_EQ(0x0020, rig.peek16(0xffe));
		}
		EXPECT_EQ(0x400800U, core::pc(cpu));
		EXPECT_EQ((m.type == M68000) ? 34 : 38, cycles);
		// the mask stays; the sled's first NOP is under way
		EXPECT_EQ(0x2300U, core::get_sr(cpu) & 0xff00);
		EXPECT_EQ(0x6000U, core::sp_bank(cpu)[0]);
	}
}

TEST(M68kExceptions, TrapFramesByModel)
{
	struct model { device_type type; u32 bytes; int cycles; };
	for (const model &m : { model{ M68000, 6, 40 }, model{ M68010, 8, 44 }, model{ M68020, 12, 40 } })
	{
		m68k_rig rig(m.type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		core::set_sr_noint(cpu, 0x3000);          // M set on the 68020, ignored before
		core::da_regs(cpu)[15] = 0x1000;
		core::ppc(cpu) = 0x2000;
		core::pc(cpu) = 0x2004;
		core::icount(cpu) = 100;
		core::exception_trap(cpu, 6);
		u32 const sp = core::da_regs(cpu)[15];
		EXPECT_EQ(0x1000U - m.bytes, sp);
		EXPECT_EQ(0x2004U, rig.peek32(sp + 2));
		if (m.bytes >= 8)
		{
			// Vector 6 has offset 6 * 4 = 0x18. On the 68020 the top digit 2 names the longer
			// frame, which adds the address of the trapping instruction, taken from ppc, at sp +
			// 8.
			EXPECT_EQ((m.bytes == 12) ? 0x2018 : 0x0018, rig.peek16(sp + 6));
		}
		if (m.bytes == 12)
		{
			EXPECT_EQ(0x2000U, rig.peek32(sp + 8));
		}
		EXPECT_EQ(0x400600U, core::pc(cpu));
		EXPECT_EQ(100 - m.cycles, core::icount(cpu));
		// A trap leaves M set, so on the 68020 the frame goes to the master stack; the 68010 and
		// 68000 have no M bit and read 0.
		EXPECT_EQ((m.type == M68020) ? 2U : 0U, core::flag_m(cpu));
	}
}

TEST(M68kExceptions, IllegalAndLine1111Costs)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	// ILLEGAL's own row charges 4, the exception the rest of 34
	EXPECT_EQ(34, rig.exec({ 0x4afc }));
	EXPECT_EQ(0x400400U, core::pc(cpu));
	EXPECT_EQ(8U, core::instr_mode(cpu));
	// a word no row serves costs the same
	EXPECT_EQ(34, rig.exec({ 0x4afa }));
	// line 1111 under its row of 4: the service charges the rest of the count
	// (none on this model), and the mark stays clear
	core::instr_mode(cpu) = 0;
	core::da_regs(cpu)[15] = 0x1000;
	core::ir(cpu) = 0xf000;
	core::ppc(cpu) = 0x2000;
	core::icount(cpu) = 100;
	core::exception_1111(cpu);
	EXPECT_EQ(100, core::icount(cpu));
	EXPECT_EQ(0x2000U, rig.peek32(0x1000 - 4));
	EXPECT_EQ(0x400b00U, core::pc(cpu));
	EXPECT_EQ(0U, core::instr_mode(cpu));
}

TEST(M68kExceptions, PrivilegeHookOnlyFromUserMode)
{
	m68k_test::machine_setup setup = m68k_test::of(M68000);
	setup.debugger = true;
	m68k_test::m68k_machine m(setup);
	m68000_base_device &cpu = m.cpu();
	ASSERT_NE(nullptr, cpu.debug());
	core::da_regs(cpu)[15] = 0x8000;
	core::ppc(cpu) = 0x1000;
	core::icount(cpu) = 1000;
	// This exception starts in supervisor mode and must count no stop. The next one starts in user
	// mode, after the status register is cleared, and must count one.
	EXPECT_EQ(0, m.privilege_stops([&] { core::exception_illegal(cpu); }));
	core::set_sr_noint(cpu, 0x0000);
	EXPECT_EQ(1, m.privilege_stops([&] { core::exception_privilege(cpu); }));
}

TEST(M68kExceptions, InterruptCheckAgainstTheMask)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	core::set_sr_noint(cpu, 0x2300);
	// The level uses the same bits as the mask in the status register. Level 3 under mask 3 must
	// wait, since a request has to be above the mask.
	core::int_level(cpu) = 0x300;
	core::pc(cpu) = 0x1000;
	core::check_interrupts(cpu);
	EXPECT_EQ(0x1000U, core::pc(cpu));
	core::int_level(cpu) = 0x400;
	core::check_interrupts(cpu);
	// Level 4 takes autovector 24 + 4 = 28, and the mask rises to 4 so that the same level cannot
	// interrupt its own handler.
	EXPECT_EQ(0x400000U + 0x100 * 28, core::pc(cpu));
	EXPECT_EQ(0x400U, core::int_mask(cpu));
	// an NMI under mask 7
	core::set_sr_noint(cpu, 0x2700);
	core::int_level(cpu) = 0x700;
	// Level 7 is not above mask 7, so only this pending mark lets it through. Taking the interrupt
	// has to clear the mark, or the next check would take it again.
	core::nmi_pending(cpu) = 1;
	core::check_interrupts(cpu);
	EXPECT_EQ(0x400000U + 0x100 * 31, core::pc(cpu));
	EXPECT_EQ(0U, core::nmi_pending(cpu));
}

} // anonymous namespace
