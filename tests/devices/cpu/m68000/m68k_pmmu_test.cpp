// The paged MMU on synthetic tables: the 68030 walk against
// m68k_pmmu_model.py (results, status, faults and the descriptors it marks),
// the translation cache, the 68040 tables, guest tables that used to stop the
// host, and the debugger's side-effect-free translation.
#include "m68k_test_support.h"

#include "strformat.h"
#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using m68k_test::core;
using m68k_test::m68k_machine;

// Builds small descriptor tables in the test machine's memory, sets the MMU registers through the
// core accessor and calls the translation routines directly, with no guest program running. The
// 68030 fixture takes its cases from trees(): load() installs one, then access() makes single
// translations whose results and side effects are checked. The 68040 fixture installs one fixed
// set of tables in its constructor and has its own access(). Both model comparisons write their
// cases to a text file, run the Python model once over it and replay the same cases in the same
// order, reading one output line per check.
struct tree_access
{
	u32 address;
	u8 fc;
	bool read;
};

// The low two bits of the root limits hold the root's descriptor type: 1 is a page, 2 a table of
// short entries, 3 a table of long entries. Each pair in longs is an address and the value stored
// there. Accesses run in order on the same tables, so marks left by one are seen by the next.
struct tree
{
	const char *what;
	u32 tc, crp_limit, crp_aptr, srp_limit, srp_aptr, tt0, tt1;
	std::vector<std::pair<u32, u32>> longs;
	std::vector<tree_access> accesses;
};

// 3 levels of 16 entries below an initial shift of 8, 4 KB pages
constexpr u32 TC_THREE_LEVELS = 0x80c84440;

// Tests pick trees by position, [0], [2] and [5], so a new tree belongs at the end.
std::vector<tree> trees()
{
	std::vector<tree> result;
	// For 0x00123456 the indices after the skipped top byte are 1, 2 and 3: 0x1004 leads to the
	// table at 0x1100, 0x1108 to the one at 0x1200, and 0x120c holds page 0x00abc000, giving
	// 0x00abc456. The neighbours cover a write-protected page (0x1210), an invalid one (0x1214),
	// one already modified (0x1218), an indirect descriptor (0x121c) and a page descriptor one
	// level early (0x110c).
	result.push_back({ "short tables", TC_THREE_LEVELS, 2, 0x1000, 0, 0, 0, 0,
		{ { 0x1004, 0x1102 }, { 0x1108, 0x1202 }, { 0x110c, 0x00500001 },
		  { 0x120c, 0x00abc001 }, { 0x1210, 0x00def005 }, { 0x1214, 0 }, { 0x1218, 0x00abd011 },
		  { 0x121c, 0x1302 }, { 0x1300, 0x00777001 } },
		{ { 0x00123456, 5, true }, { 0x00123456, 5, false }, { 0x00124456, 5, true }, { 0x00124456, 1, false },
		  { 0x00125456, 5, true }, { 0x00126000, 1, false }, { 0x00133456, 5, true }, { 0x00127010, 2, true },
		  { 0x00123456, 1, true } } });
	// The two extra TC bits turn on the function code lookup and the separate supervisor root.
	// Entries under the CRP are 8 bytes, so function code 1 selects 0x2008 and 2 selects 0x2010;
	// the SRP table has 4-byte entries, so function code 5 selects 0x3014. Bit 8 in the long at
	// 0x2008 makes that branch supervisor only.
	result.push_back({ "function codes, long descriptors, supervisor root", TC_THREE_LEVELS | 0x03000000, 3, 0x2000, 2, 0x3000, 0, 0,
		{ { 0x2008, 0x00000102 }, { 0x200c, 0x2400 }, { 0x2010, 0x00000002 }, { 0x2014, 0x2500 },
		  { 0x2504, 0x00999001 }, { 0x3014, 0x00888001 } },
		{ { 0x00123456, 1, true }, { 0x00123456, 2, true }, { 0x00123456, 5, false } } });
	// Root type 1 maps without tables: the address is added to the root's page address.
	result.push_back({ "page root", TC_THREE_LEVELS, 1, 0x00400000, 0, 0, 0, 0, {},
		{ { 0x00123456, 5, true }, { 0x00fff000, 1, false } } });
	result.push_back({ "transparent", TC_THREE_LEVELS, 2, 0x1000, 0, 0, 0x00ff8107, 0, {},
		{ { 0x12345678, 5, true }, { 0x12345678, 1, false } } });
	// Here the register matches reads alone, and a root of type 0 leaves a write that misses it
	// nothing to walk.
	result.push_back({ "transparent by direction only", TC_THREE_LEVELS, 0, 0, 0, 0, 0x00ff8207, 0, {},
		{ { 0x00345678, 5, true }, { 0x00345678, 5, false }, { 0x00345678, 7, false } } });
	// every entry points back at its own table: the walk runs out of levels
	std::vector<std::pair<u32, u32>> loop;
	for (u32 i = 0; i < 16; i++)
		loop.push_back({ 0x4000 + 4 * i, 0x00004002 });
	// This TC adds a function code level to four 4-bit index levels, and whichever index is used
	// leads back to 0x4000.
	result.push_back({ "self-pointing tables", 0x81c44444, 2, 0x4000, 0, 0, 0, 0, loop,
		{ { 0x12345678, 1, true } } });
	return result;
}

class M68kPmmu : public ::testing::Test
{
protected:
	M68kPmmu() : m(m68k_test::of(M68030)) { }

	m68000_base_device &cpu() { return m.cpu(); }

	// Installs a tree without touching the translation cache, its replacement counter or the
	// enable flag.
	void load(const tree &t)
	{
		core::mmu_tc(cpu()) = t.tc;
		core::mmu_crp_limit(cpu()) = t.crp_limit;
		core::mmu_crp_aptr(cpu()) = t.crp_aptr;
		core::mmu_srp_limit(cpu()) = t.srp_limit;
		core::mmu_srp_aptr(cpu()) = t.srp_aptr;
		core::mmu_tt0(cpu()) = t.tt0;
		core::mmu_tt1(cpu()) = t.tt1;
		// Clears the area that holds the trees' tables first, so that entries and marks of an
		// earlier tree cannot turn an invalid entry of this one into a valid one.
		for (u32 a = 0x1000; a < 0x5000; a += 4)
			m.poke32(a, 0);
		for (auto const &[address, value] : t.longs)
			m.poke32(address, value);
	}

	// one access as the bus shape makes it, with a fresh fault record
	u32 access(u32 address, u8 fc, bool read, bool fresh_cache = true)
	{
		// A cached translation would skip the walk, and with it the descriptor marks under test.
		// Pass false to keep the 22 entries between accesses.
		if (fresh_cache)
			std::fill_n(core::mmu_atc_tag(cpu()), 22, 0U);
		core::bus_fc(cpu()) = fc;
		core::bus_rw(cpu()) = read ? 1 : 0;
		core::bus_size(cpu()) = 2;
		// The flag is cleared here so that a check after the call sees this access's fault and not
		// an earlier one's.
		core::buserr_occurred(cpu()) = 0;
		return core::translate_030(cpu(), address, fc, read);
	}

	m68k_machine m;
};

TEST_F(M68kPmmu, WalkEqualsTheModel)
{
	std::vector<tree> const all = trees();
	vexo_test::temp_dir dir("m68k_pmmu_model");
	std::ostringstream input;
	for (const tree &t : all)
	{
		input << util::string_format("tree %x %x %x %x %x %x %x\n", t.tc, t.crp_limit, t.crp_aptr, t.srp_limit, t.srp_aptr, t.tt0, t.tt1);
		for (auto const &[address, value] : t.longs)
			input << util::string_format("long %x %x\n", address, value);
		for (const tree_access &a : t.accesses)
			input << util::string_format("access %x %x %s\n", a.address, a.fc, a.read ? "R" : "W");
		input << "end\n";
	}
	std::string const cases = dir.write("trees.txt", input.str());
	std::string const command = "python3 " + vexo_test::quote(vexo_test::source_file("m68k_pmmu_model.py")) + " " + vexo_test::quote(cases);
	vexo_test::command_result const model = vexo_test::run(command);
	ASSERT_TRUE(model.ok()) << command << "\n" << model.output;

	std::istringstream lines(model.output);
	std::string line;
	for (const tree &t : all)
	{
		SCOPED_TRACE(t.what);
		load(t);
		for (const tree_access &a : t.accesses)
		{
			// The translation must run before the line is formatted, because it sets the status
			// and fault flag read there.
			u32 const physical = access(a.address, a.fc, a.read);
			std::string const core_line = util::string_format("%x %x %d", physical, core::mmu_status(cpu()), core::buserr_occurred(cpu()) ? 1 : 0);
			ASSERT_TRUE(std::getline(lines, line));
			EXPECT_EQ(line, core_line) << util::string_format("%s %08x fc %d", a.read ? "read" : "write", a.address, a.fc);
		}
		// Descriptors are compared after all accesses of the tree, so the values carry the
		// accumulated used and modified bits.
		for (auto const &[address, value] : t.longs)
		{
			ASSERT_TRUE(std::getline(lines, line));
			EXPECT_EQ(line, util::string_format("long %x %x", address, m.peek32(address)));
		}
	}
}

// 0x00124456 reaches the write-protected descriptor at 0x1210, so a user write faults; a recorded
// direction of 0 means write.
TEST_F(M68kPmmu, FaultRecordsTheFirstAddressAndDirection)
{
	load(trees()[0]);
	access(0x00124456, 1, false);
	EXPECT_EQ(1, core::buserr_occurred(cpu()));
	EXPECT_EQ(0x00124456U, core::buserr_address(cpu()));
	EXPECT_EQ(0, core::buserr_rw(cpu()));
	EXPECT_EQ(1, core::buserr_fc(cpu()));
}

// The read sets only the used bit, 0x00abc001 to 0x00abc009; the write then adds modified, giving
// 0x00abc019.
TEST_F(M68kPmmu, WriteThroughAnEntryWithoutModifiedWalksAgain)
{
	load(trees()[0]);
	EXPECT_EQ(0x00abc456U, access(0x00123456, 5, true));
	EXPECT_EQ(0x00abc009U, m.peek32(0x120c));
	// the cached entry lacks M: the write walks and marks the page modified
	EXPECT_EQ(0x00abc456U, access(0x00123456, 5, false, false));
	EXPECT_EQ(0x00abc019U, m.peek32(0x120c));
	int entries = 0;
	for (int i = 0; i < 22; i++)
	{
		// Bit 27 of a tag marks a valid entry, and bit 24 of its data says the page is already
		// modified.
		if (core::mmu_atc_tag(cpu())[i] & 0x08000000)
		{
			++entries;
			EXPECT_TRUE(core::mmu_atc_data(cpu())[i] & 0x01000000);
		}
	}
	// The second walk must not leave the old entry beside the new one.
	EXPECT_EQ(1, entries);
}

// 0x00400000 + 0x00123456 gives 0x00523456, and the low three status bits stay 0 because no table
// level was read.
TEST_F(M68kPmmu, PageRootCachesModifiedEvenForReads)
{
	load(trees()[2]);
	EXPECT_EQ(0x00523456U, access(0x00123456, 5, true));
	EXPECT_EQ(0, core::mmu_status(cpu()) & 7);
	EXPECT_TRUE(core::mmu_atc_data(cpu())[0] & 0x01000000);
}

TEST_F(M68kPmmu, TheTwentyThirdPageReplacesRoundRobin)
{
	load(trees()[2]);
	for (u32 page = 0; page < 22; page++)
		access(page << 12, 5, true, false);
	// Free slots are filled without moving the replacement counter.
	EXPECT_EQ(0U, core::mmu_atc_rr(cpu()));
	// Starting at the last slot shows both the replacement there and the wrap to 0.
	core::mmu_atc_rr(cpu()) = 21;
	access(22 << 12, 5, true, false);
	EXPECT_EQ(0U, core::mmu_atc_rr(cpu()));
	// A tag is the valid bit, the function code from bit 24 and the logical address shifted right
	// by 8: page 22 with function code 5 gives 0x0d000160.
	EXPECT_EQ(0x08000000U | (5U << 24) | (22U << 4), core::mmu_atc_tag(cpu())[21]);
	access(23 << 12, 5, true, false);
	EXPECT_EQ(1U, core::mmu_atc_rr(cpu()));
	EXPECT_EQ(0x08000000U | (5U << 24) | (23U << 4), core::mmu_atc_tag(cpu())[0]);
}

TEST_F(M68kPmmu, DebuggerTranslationLeavesNoTrace)
{
	load(trees()[0]);
	// access() calls the 68030 walk directly and never sets this flag; the debugger entry point is
	// tested with the MMU switched on.
	core::pmmu_enabled(cpu()) = 1;
	// An arbitrary status value, so that an overwrite would show.
	core::mmu_status(cpu()) = 0x1234;
	std::fill_n(core::mmu_atc_tag(cpu()), 22, 0U);

	offs_t address = 0x00123456;
	EXPECT_TRUE(core::translate_debug(cpu(), address));
	EXPECT_EQ(0x00abc456U, address);
	// invalid page: refused, and nothing recorded
	address = 0x00125456;
	EXPECT_FALSE(core::translate_debug(cpu(), address));
	EXPECT_EQ(0U, address);

	EXPECT_EQ(0, core::buserr_occurred(cpu()));
	EXPECT_EQ(0x1234, core::mmu_status(cpu()));
	// An ordinary read would have left 0x00abc009 here.
	EXPECT_EQ(0x00abc001U, m.peek32(0x120c));
	EXPECT_EQ(0x1102U, m.peek32(0x1004));
	for (int i = 0; i < 22; i++)
		EXPECT_EQ(0U, core::mmu_atc_tag(cpu())[i]) << i;
}

TEST_F(M68kPmmu, SelfPointingTablesFaultInsteadOfStopping)
{
	load(trees()[5]);
	access(0x12345678, 1, true);
	EXPECT_EQ(1, core::buserr_occurred(cpu()));
	EXPECT_TRUE(core::mmu_status(cpu()) & 0x0400);
}

// 68040 tables: root at 0x1000, pointer tables at 0x1200, pages at 0x1400
class M68kPmmu040 : public ::testing::Test
{
protected:
	M68kPmmu040() : m(m68k_test::of(M68040))
	{
		// User and supervisor roots share one table, so results that differ by function code come
		// from the descriptors' protection bits.
		core::pmmu_enabled(cpu()) = 1;
		core::mmu_urp_aptr(cpu()) = 0x1000;
		core::mmu_srp_aptr(cpu()) = 0x1000;
		for (auto const &[address, value] : tables())
			m.poke32(address, value);
	}

	// logical 0x02345678: root index 1, pointer index 0x0d, page index 0x05 (4 KB);
	// page index 6: supervisor only; 7: write protected; 8: invalid; 9: indirect;
	// pointer index 0x0e: the 8 KB pages; page 0x0a points at itself
	static std::vector<std::pair<u32, u32>> tables()
	{
		// In the upper levels type 2 means a resident table; in a page table 1 is a resident page
		// and 2 an indirect descriptor. Bit 2 write-protects and bit 7 restricts to supervisor.
		// The last entry, at 0x1428, holds 0x142a, its own address with type 2.
		return { { 0x1004, 0x00001200 | 2 }, { 0x1200 + 4 * 0x0d, 0x00001400 | 2 }, { 0x1400 + 4 * 0x05, 0x00abc000 | 1 },
			{ 0x1400 + 4 * 0x06, 0x00abd000 | 0x80 | 1 }, { 0x1400 + 4 * 0x07, 0x00abe000 | 4 | 1 }, { 0x1400 + 4 * 0x08, 0 },
			{ 0x1400 + 4 * 0x09, 0x00001500 | 2 }, { 0x1500, 0x00abf000 | 1 }, { 0x1200 + 4 * 0x0e, 0x00001600 | 2 },
			{ 0x1600 + 4 * 0x0d, 0x00ab2000 | 1 }, { 0x1400 + 4 * 0x0a, 0x00001400 + 4 * 0x0a + 2 } };
	}

	m68000_base_device &cpu() { return m.cpu(); }

	// The direction reaches the walk through bus_rw, not as an argument. A nonzero test asks for a
	// probe that reports in the status register.
	u32 access(u32 address, u8 fc, bool read, u8 test = 0)
	{
		core::bus_fc(cpu()) = fc;
		core::bus_rw(cpu()) = read ? 1 : 0;
		core::buserr_occurred(cpu()) = 0;
		return core::translate_040(cpu(), address, fc, test);
	}

	m68k_machine m;
};

TEST_F(M68kPmmu040, TablesAndProtection)
{
	struct case_040 { u32 address; u8 fc; bool read; u32 result; bool fault; };
	const case_040 cases[] = {
		{ 0x02345678, 5, true, 0x00abc678, false },
		{ 0x02345678, 1, false, 0x00abc678, false },
		{ 0x02346678, 1, true, 0x02346678, true },
		{ 0x02346678, 5, true, 0x00abd678, false },
		{ 0x02347678, 5, false, 0x02347678, true },
		{ 0x02347678, 5, true, 0x00abe678, false },
		{ 0x02348678, 5, true, 0x02348678, true },
		{ 0x02349678, 6, true, 0x00abf678, false },
		// root entry 0 is not resident
		{ 0x00345678, 5, true, 0x00345678, true },
		// neither data nor program: an invalid page, not a stop
		{ 0x02345678, 4, true, 0x02345678, true },
	};
	for (const case_040 &c : cases)
	{
		// A refused access returns the logical address unchanged, so the fault flag has to be
		// checked as well.
		EXPECT_EQ(c.result, access(c.address, c.fc, c.read)) << std::hex << c.address << " fc " << int(c.fc);
		EXPECT_EQ(c.fault, core::buserr_occurred(cpu()) != 0) << std::hex << c.address << " fc " << int(c.fc);
	}
	// used set on the way down, modified by the write
	EXPECT_TRUE(m.peek32(0x1004) & 8);
	EXPECT_TRUE(m.peek32(0x1200 + 4 * 0x0d) & 8);
	EXPECT_EQ(0x00abc000U | 0x19, m.peek32(0x1400 + 4 * 0x05));
}

TEST_F(M68kPmmu040, EightKilobytePages)
{
	core::mmu_tc(cpu()) = 0xc000;
	// logical 0x0239a678: pointer index 0x0e, page index (bits 17-13) 0x0d, offset 0x0678
	EXPECT_EQ(0x00ab2678U, access(0x0239a678, 5, true));
	EXPECT_EQ(0x1600U + 4 * 0x0d, core::mmu_last_page_entry_addr(cpu()));
	// bit 12 belongs to the offset
	EXPECT_EQ(0x00ab3678U, access(0x0239b678, 5, true));
}

TEST_F(M68kPmmu040, SelfPointingIndirectionFaults)
{
	EXPECT_EQ(0x0234a678U, access(0x0234a678, 5, true));
	EXPECT_EQ(1, core::buserr_occurred(cpu()));
}

TEST_F(M68kPmmu040, TestModeLeavesTablesAlone)
{
	// The same write without test mode would set the used and modified bits checked below.
	EXPECT_EQ(0x00abc678U, access(0x02345678, 5, false, 1));
	EXPECT_EQ(0, core::buserr_occurred(cpu()));
	EXPECT_EQ(1, core::mmu_status(cpu()) & 1);
	EXPECT_EQ(0x00001202U, m.peek32(0x1004));
	EXPECT_EQ(0x00abc001U, m.peek32(0x1400 + 4 * 0x05));
	// write protection shows as W in test mode
	access(0x02347678, 5, false, 1);
	EXPECT_EQ(0, core::buserr_occurred(cpu()));
}

TEST_F(M68kPmmu040, TransparentRegistersBySupervisorField)
{
	// DTT0: base 0x12, mask 0, enabled, supervisor only; DTT1: user only, write protected
	core::mmu_dtt0(cpu()) = 0x12000000 | 0x8000 | (1 << 13);
	core::mmu_dtt1(cpu()) = 0x13000000 | 0x8000 | (0 << 13) | 4;
	// A transparent match and a refused walk both return the address unchanged; the fault flag
	// tells them apart.
	EXPECT_EQ(0x12345678U, access(0x12345678, 5, true));
	EXPECT_EQ(0, core::buserr_occurred(cpu()));
	EXPECT_EQ(0x13345678U, access(0x13345678, 1, true));
	EXPECT_EQ(0, core::buserr_occurred(cpu()));
	EXPECT_EQ(0x13345678U, access(0x13345678, 1, false));
	EXPECT_EQ(1, core::buserr_occurred(cpu()));
	// a user access misses the supervisor-only register and walks
	EXPECT_EQ(0x12345678U, access(0x12345678, 1, true));
	EXPECT_EQ(1, core::buserr_occurred(cpu()));
}

// Covers the hand-checked cases above again, adding the status register and every table long to
// the comparison.
TEST_F(M68kPmmu040, TablesEqualTheModel)
{
	struct access_040 { u32 address; u8 fc; bool read; bool test; };
	struct tree_040 { u32 tc, dtt0, dtt1; std::vector<access_040> accesses; };
	const tree_040 trees040[] = {
		{ 0, 0, 0, { { 0x02345678, 5, true, false }, { 0x02345678, 1, false, false }, { 0x02346678, 1, true, false },
			{ 0x02346678, 5, true, false }, { 0x02347678, 5, false, false }, { 0x02347678, 5, true, false },
			{ 0x02348678, 5, true, false }, { 0x02349678, 6, true, false }, { 0x00345678, 5, true, false },
			{ 0x02345678, 4, true, false }, { 0x0234a678, 5, true, false },
			{ 0x02345678, 5, false, true }, { 0x02347678, 5, false, true }, { 0x02348678, 5, true, true },
			{ 0x02346678, 1, true, true }, { 0x00345678, 5, true, true } } },
		{ 0xc000, 0, 0, { { 0x0239a678, 5, true, false }, { 0x0239b678, 1, false, false }, { 0x0239b678, 5, true, true } } },
		{ 0, 0x12008000 | (1 << 13), 0x13008000 | 4, { { 0x12345678, 5, true, false }, { 0x12345678, 1, true, false },
			{ 0x13345678, 1, true, false }, { 0x13345678, 1, false, false }, { 0x13345678, 1, false, true } } },
	};
	vexo_test::temp_dir dir("m68k_pmmu_model_040");
	std::ostringstream input;
	for (const tree_040 &t : trees040)
	{
		input << util::string_format("tree040 %x %x %x %x %x %x %x\n", t.tc, 0x1000, 0x1000, 0, 0, t.dtt0, t.dtt1);
		for (auto const &[address, value] : tables())
			input << util::string_format("long %x %x\n", address, value);
		for (const access_040 &a : t.accesses)
			input << util::string_format("access %x %x %s%s\n", a.address, a.fc, a.read ? "R" : "W", a.test ? " T" : "");
		input << "end\n";
	}
	std::string const cases = dir.write("trees.txt", input.str());
	std::string const command = "python3 " + vexo_test::quote(vexo_test::source_file("m68k_pmmu_model.py")) + " " + vexo_test::quote(cases);
	vexo_test::command_result const model = vexo_test::run(command);
	ASSERT_TRUE(model.ok()) << command << "\n" << model.output;

	std::istringstream lines(model.output);
	std::string line;
	for (const tree_040 &t : trees040)
	{
		core::mmu_tc(cpu()) = t.tc;
		core::mmu_dtt0(cpu()) = t.dtt0;
		core::mmu_dtt1(cpu()) = t.dtt1;
		// Restores the descriptors, since the previous tree's accesses marked them and the model
		// starts each tree from the original values.
		for (auto const &[address, value] : tables())
			m.poke32(address, value);
		for (const access_040 &a : t.accesses)
		{
			u32 const physical = access(a.address, a.fc, a.read, a.test ? 1 : 0);
			ASSERT_TRUE(std::getline(lines, line));
			EXPECT_EQ(line, util::string_format("%x %x %d", physical, core::mmu_status(cpu()), core::buserr_occurred(cpu()) ? 1 : 0))
					<< util::string_format("tc %x %s %08x fc %d%s", t.tc, a.read ? "read" : "write", a.address, a.fc, a.test ? " test" : "");
		}
		for (auto const &[address, value] : tables())
		{
			ASSERT_TRUE(std::getline(lines, line));
			EXPECT_EQ(line, util::string_format("long %x %x", address, m.peek32(address)));
		}
	}
}

// Unlike the 68030 case, which returns false and sets the address to 0, an invalid 68040 page
// returns true and leaves the address as it was.
TEST_F(M68kPmmu040, DebuggerTranslationOfAnUnmappedPageIsTheAddress)
{
	offs_t address = 0x02348678;
	EXPECT_TRUE(core::translate_debug(cpu(), address));
	EXPECT_EQ(0x02348678U, address);
	address = 0x02345678;
	EXPECT_TRUE(core::translate_debug(cpu(), address));
	EXPECT_EQ(0x00abc678U, address);
	EXPECT_EQ(0, core::buserr_occurred(cpu()));
}

} // anonymous namespace
