// The Tecmo board's banked window over ROM regions the tests fill: entries
// past the region read 0xff, the select takes lane 2 and the whole byte.
#include "zn_rig.h"

#include "drivers/zn/tecmo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class tecmo_test_state : public tecmo_zn_state
{
public:
	using tecmo_zn_state::tecmo_zn_state;

	void configure(machine_config &config)
	{
		coh1002m(config);
		config.device<cpu_device>("maincpu")->set_disabled();
	}
};

} // anonymous namespace

SYSTEM_DRIVER_RECORD(zntecmo, 0, "2026", "Vexo", tecmo_test_state, configure, construct_ioport_zn, empty_init, nullptr, 0, "Tecmo test board", __FILE__)

namespace {

constexpr u32 ENTRY = 0x800000;

// every entry's first and last words name it
u32 first_word(int entry) { return 0xe0e00000 | u32(entry); }
u32 last_word(int entry) { return 0x1a570000 | u32(entry); }

class tecmo_board
{
public:
	explicit tecmo_board(u32 region_bytes)
		: m_rig(setup())
	{
		memory_region &region = *m_rig.machine().memory().region_alloc(":bankedroms", region_bytes, 4, ENDIANNESS_LITTLE);
		if (region_bytes)
			std::memset(region.base(), 0, region_bytes);
		for (u32 entry = 0; (entry + 1) * u64(ENTRY) <= region_bytes; ++entry)
		{
			put(region, entry * ENTRY, first_word(int(entry)));
			put(region, entry * ENTRY + ENTRY - 4, last_word(int(entry)));
		}
		m_region = &region;
		m_rig.start();
	}

	address_space &program() { return m_rig.program(); }
	zn_test::zn_rig &rig() { return m_rig; }
	memory_region &region() { return *m_region; }
	void put(memory_region &region, u32 offset, u32 word) { std::memcpy(region.base() + offset, &word, 4); }

private:
	static zn_test::rig_setup setup()
	{
		zn_test::rig_setup result;
		result.driver = &driver_zntecmo;
		return result;
	}

	zn_test::zn_rig m_rig;
	memory_region *m_region = nullptr;
};

TEST(TecmoBoard, EntriesPastTheRegionReadErasedBytes)
{
	struct size_case { u32 region_bytes; int backed; };
	static constexpr size_case s_cases[] = { { 0x2800000, 5 }, { 0x3800000, 7 }, { 0x1000000, 2 } };
	for (const size_case &c : s_cases)
	{
		tecmo_board board(c.region_bytes);
		address_space &program = board.program();
		EXPECT_EQ(first_word(0), program.read_dword(0x1f000000)) << "reset selects entry 0";
		for (int entry = 0; entry < 8; ++entry)
		{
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
	EXPECT_EQ(0U, board.program().read_dword(0x1f000000));
	EXPECT_EQ(0U, board.program().read_dword(0x1f3ffffc));
	EXPECT_EQ(0xffffffffU, board.program().read_dword(0x1f400000));
	EXPECT_EQ(0xffffffffU, board.program().read_dword(0x1f7ffffc));
}

TEST(TecmoBoard, SelectTakesLaneTwoOnly)
{
	tecmo_board board(0x2800000);
	address_space &program = board.program();
	program.write_dword(0x1fb00004, 0x00030000);
	EXPECT_EQ(first_word(3), program.read_dword(0x1f000000));
	program.write_dword(0x1fb00004, 0x00000001, 0xff00ffff);
	EXPECT_EQ(first_word(3), program.read_dword(0x1f000000)) << "lane 2 clear";
	program.write_byte(0x1fb00006, 2);
	EXPECT_EQ(first_word(2), program.read_dword(0x1f000000));
}

TEST(TecmoBoard, SelectPastTheEntriesIsFatal)
{
	tecmo_board board(0x2800000);
	EXPECT_THROW(board.program().write_byte(0x1fb00006, 8), emu_fatalerror);
	EXPECT_THROW(board.program().write_byte(0x1fb00006, 0xff), emu_fatalerror);
}

// The bank's saved entry: one past the 8 fails the load; an entry past the
// region's end loads and reads erased bytes.
TEST(TecmoBoard, StateSelectsOnlyConfiguredEntries)
{
	tecmo_board board(0x2800000);
	std::vector<u8> state = board.rig().take_state();
	board.rig().poke_state(state, "memory/:rombank/0/m_curentry", 8);
	EXPECT_EQ(STATERR_READ_ERROR, board.rig().give_state(state));
	EXPECT_EQ(first_word(0), board.program().read_dword(0x1f000000));
	board.rig().poke_state(state, "memory/:rombank/0/m_curentry", 4);
	ASSERT_EQ(STATERR_NONE, board.rig().give_state(state));
	EXPECT_EQ(first_word(4), board.program().read_dword(0x1f000000));
	board.rig().poke_state(state, "memory/:rombank/0/m_curentry", 7);
	ASSERT_EQ(STATERR_NONE, board.rig().give_state(state));
	EXPECT_EQ(0xffffffffU, board.program().read_dword(0x1f000000));
}

} // anonymous namespace
