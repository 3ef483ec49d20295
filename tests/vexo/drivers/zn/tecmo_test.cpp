// The Tecmo board's banked window over ROM regions the tests fill: entries
// past the region read 0xff, the select takes lane 2 and the whole byte. The
// link variant's Z80 runs tecmo_link.asm (assembled by z80asm when the test
// runs) with the main CPU still.
#include "zn_rig.h"

#include "drivers/zn/tecmo.h"

#include "test_command.h"
#include "test_z80asm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The tests select a bank entry by writing to the board's register, then read the window's ends to
// see which ROM lies behind it. tecmo_board marks the first and last word of each entry that fits
// whole in the region, and the region's size decides how many entries are backed. The main CPU is
// disabled in both variants, while the link variant leaves its Z80 running, so that test checks
// what the assembled program leaves in RAM and in the log.
class tecmo_test_state : public tecmo_zn_state
{
public:
	using tecmo_zn_state::tecmo_zn_state;

	void configure(machine_config &config)
	{
		coh1002m(config);
		config.device<cpu_device>("maincpu")->set_disabled();
	}

	void configure_link(machine_config &config)
	{
		coh1002ml(config);
		config.device<cpu_device>("maincpu")->set_disabled();
	}
};

} // anonymous namespace

SYSTEM_DRIVER_RECORD(zntecmo, 0, "2026", "Vexo", tecmo_test_state, configure, construct_ioport_zn, empty_init, nullptr, 0, "Tecmo test board", __FILE__)
SYSTEM_DRIVER_RECORD(zntecmol, 0, "2026", "Vexo", tecmo_test_state, configure_link, construct_ioport_zn, empty_init, nullptr, 0, "Tecmo link test board", __FILE__)

namespace {

// One entry fills the whole window, 0x1f000000 to 0x1f7fffff.
constexpr u32 ENTRY = 0x800000;

// every entry's first and last words name it
u32 first_word(int entry) { return 0xe0e00000 | u32(entry); }
// Uses other high bits than the first word, so the two ends of an entry cannot be taken for each
// other: entry 3 ends in 0x1a570003.
u32 last_word(int entry) { return 0x1a570000 | u32(entry); }

class tecmo_board
{
public:
	// Passing a program also picks the link variant's driver. The bytes are copied here, so the
	// vector need not outlive the call; it must fit in LINK_BYTES.
	explicit tecmo_board(u32 region_bytes, const std::vector<u8> *link = nullptr)
		: m_rig(setup(link ? driver_zntecmol : driver_zntecmo))
	{
		if (link)
		{
			// past the mapped 32 KB the region holds a mark no read may see
			u8 *const program = m_rig.machine().memory().region_alloc(":link", LINK_BYTES, 1, ENDIANNESS_LITTLE)->base();
			std::fill(program, program + LINK_BYTES, 0xee);
			std::copy(link->begin(), link->end(), program);
		}
		memory_region &region = *m_rig.machine().memory().region_alloc(":bankedroms", region_bytes, 4, ENDIANNESS_LITTLE);
		// An empty region has nothing to clear, so its base is not touched.
		if (region_bytes)
			std::memset(region.base(), 0, region_bytes);
		// Marks whole entries only: a region of 0xc00000 bytes gets marks for entry 0 alone. The
		// product is 64 bits wide so that it cannot wrap to 0 at 4 GB and keep the loop going.
		for (u32 entry = 0; (entry + 1) * u64(ENTRY) <= region_bytes; ++entry)
		{
			put(region, entry * ENTRY, first_word(int(entry)));
			put(region, entry * ENTRY + ENTRY - 4, last_word(int(entry)));
		}
		m_region = &region;
		// Last, once the regions exist and hold their contents.
		m_rig.start();
	}

	address_space &program() { return m_rig.program(); }
	zn_test::zn_rig &rig() { return m_rig; }
	memory_region &region() { return *m_region; }
	// Does no range check: offset + 4 must stay within the region.
	void put(memory_region &region, u32 offset, u32 word) { std::memcpy(region.base() + offset, &word, 4); }

private:
	static constexpr u32 LINK_BYTES = 0x40000;

	static zn_test::rig_setup setup(const game_driver &driver)
	{
		zn_test::rig_setup result;
		result.driver = &driver;
		return result;
	}

	zn_test::zn_rig m_rig;
	memory_region *m_region = nullptr;
};

TEST(TecmoBoard, EntriesPastTheRegionReadErasedBytes)
{
	struct size_case { u32 region_bytes; int backed; };
	// The backed count is the size divided by 0x800000: 0x2800000 gives 5.
	static constexpr size_case s_cases[] = { { 0x2800000, 5 }, { 0x3800000, 7 }, { 0x1000000, 2 } };
	for (const size_case &c : s_cases)
	{
		tecmo_board board(c.region_bytes);
		address_space &program = board.program();
		EXPECT_EQ(first_word(0), program.read_dword(0x1f000000)) << "reset selects entry 0";
		for (int entry = 0; entry < 8; ++entry)
		{
			// Puts the entry number in bits 16 to 23, which is lane 2: entry 3 is written as
			// 0x00030000. All eight selects are accepted, whatever the region's size.
			program.write_dword(0x1fb00004, u32(entry) << 16);
			bool const backed = entry < c.backed;
			EXPECT_EQ(backed ? first_word(entry) : 0xffffffffU, program.read_dword(0x1f000000)) << std::hex << c.region_bytes << " entry " << entry;
			EXPECT_EQ(backed ? last_word(entry) : 0xffffffffU, program.read_dword(0x1f7ffffc)) << std::hex << c.region_bytes << " entry " << entry;
		}
	}
}

// An entry the region's end cuts through keeps its own bytes, then reads 0xff.
TEST(TecmoBoard, EntryCutByTheRegionEnd)
{
	tecmo_board board(ENTRY + 0x400000);
	board.program().write_dword(0x1fb00004, 0x00010000);
	// Entry 1 is cut short and so has no marks. Its bytes are the zeros of the cleared region,
	// which tells them from the 0xff past the end.
	EXPECT_EQ(0U, board.program().read_dword(0x1f000000));
	EXPECT_EQ(0U, board.program().read_dword(0x1f3ffffc));
	// The region has 0x400000 bytes left for entry 1, so this is the first word past its end.
	EXPECT_EQ(0xffffffffU, board.program().read_dword(0x1f400000));
	EXPECT_EQ(0xffffffffU, board.program().read_dword(0x1f7ffffc));
}

TEST(TecmoBoard, SelectTakesLaneTwoOnly)
{
	tecmo_board board(0x2800000);
	address_space &program = board.program();
	program.write_dword(0x1fb00004, 0x00030000);
	EXPECT_EQ(first_word(3), program.read_dword(0x1f000000));
	// The mask leaves out bits 16 to 23. Entry 1 here would mean that lane 0 was taken, and entry
	// 0 that the masked lane was used anyway.
	program.write_dword(0x1fb00004, 0x00000001, 0xff00ffff);
	EXPECT_EQ(first_word(3), program.read_dword(0x1f000000)) << "lane 2 clear";
	// Address 6 is lane 2 of the word at 4, so a byte write selects too.
	program.write_byte(0x1fb00006, 2);
	EXPECT_EQ(first_word(2), program.read_dword(0x1f000000));
}

TEST(TecmoBoard, SelectPastTheEntriesIsFatal)
{
	tecmo_board board(0x2800000);
	EXPECT_THROW(board.program().write_byte(0x1fb00006, 8), emu_fatalerror);
	// Masked to three bits, 0xff would be entry 7 and valid; the throw shows that the whole byte
	// counts.
	EXPECT_THROW(board.program().write_byte(0x1fb00006, 0xff), emu_fatalerror);
}

// The bank's saved entry: one past the 8 fails the load; an entry past the
// region's end loads and reads erased bytes.
TEST(TecmoBoard, StateSelectsOnlyConfiguredEntries)
{
	tecmo_board board(0x2800000);
	std::vector<u8> state = board.rig().take_state();
	// Changes the entry inside the saved bytes, not in the machine. The same state is patched
	// again for each case below.
	board.rig().poke_state(state, "memory/:rombank/0/m_curentry", 8);
	EXPECT_EQ(STATERR_READ_ERROR, board.rig().give_state(state));
	// The refused load leaves the window on the entry it had.
	EXPECT_EQ(first_word(0), board.program().read_dword(0x1f000000));
	board.rig().poke_state(state, "memory/:rombank/0/m_curentry", 4);
	ASSERT_EQ(STATERR_NONE, board.rig().give_state(state));
	EXPECT_EQ(first_word(4), board.program().read_dword(0x1f000000));
	// 7 is one of the eight entries but lies past the five that this region backs.
	board.rig().poke_state(state, "memory/:rombank/0/m_curentry", 7);
	ASSERT_EQ(STATERR_NONE, board.rig().give_state(state));
	EXPECT_EQ(0xffffffffU, board.program().read_dword(0x1f000000));
}

// Each link program's RAM byte after 10 ms: the count loop takes 50 cycles.
TEST(TecmoLink, RunsItsProgramAgainstItsOwnRam)
{
	if (!vexo_test::have_command("z80asm"))
		GTEST_SKIP() << "needs z80asm";
	std::string error;
	std::vector<u8> const program = vexo_test::assemble_z80("drivers/zn/sound/tecmo_link.asm", error);
	ASSERT_FALSE(program.empty()) << error;
	tecmo_board board(0x2800000, &program);
	cpu_device &link = board.rig().device<cpu_device>("link");
	EXPECT_EQ(4'000'000U, link.clock());
	address_space &space = link.space(AS_PROGRAM);
	EXPECT_EQ(0x31, space.read_byte(0x0000)) << "the region's first byte at 0";
	// The program is shorter than 32 KB, so the region's fill byte shows through here.
	EXPECT_EQ(0xee, space.read_byte(0x7fff)) << "the ROM's last mapped byte";

	// Has to come before the time step, as the program's port accesses happen during it.
	link.space(AS_IO).set_log_unmap(true); // the rig runs without the log option
	board.rig().advance(attotime::from_msec(10));
	EXPECT_EQ(0x5a, space.read_byte(0x8000)) << "started at 0, writing RAM where the region holds 0xee";
	// The last address, so the RAM reaches the top of the Z80's space.
	EXPECT_EQ(0xa5, space.read_byte(0xffff));
	EXPECT_EQ(0x00, space.read_byte(0x8001)) << "an unmapped port reads 0";
	// The program keeps its count low byte first, at 0x8002.
	int const count = space.read_byte(0x8002) | space.read_byte(0x8003) << 8;
	// 10 ms at 4 MHz is 40000 cycles, and 40000 / 50 = 800. The margin of 2 leaves room for the
	// cycles spent outside the loop.
	EXPECT_NEAR(800, count, 2) << "4 MHz";
	// Counted as exactly one, so a program that started over and read the port again would fail.
	EXPECT_EQ(1, board.rig().logged("unmapped io memory read from 0012")) << "port 0x12 read";
	EXPECT_EQ(1, board.rig().logged("unmapped io memory write to 0034 = 77")) << "port 0x34 written";
	EXPECT_EQ(first_word(0), board.program().read_dword(0x1f000000)) << "the main CPU's window is the base board's";
}

} // anonymous namespace
