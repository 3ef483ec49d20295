// The Video System board's fixed and banked windows over ROM regions the
// tests fill.
#include "zn_rig.h"

#include "drivers/zn/visco.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Fills the fixed and banked ROM regions with words that tell where they lie, then reads them back
// through the CPU's program space. The driver record below names this state class, so the rig
// builds its machine from the Video System configuration with the CPU disabled. The board object
// allocates and fills both regions before it starts the machine. Tests then pick a bank entry with
// a byte write to 0x1fb00000, or by loading a changed state, and compare the words they read.
class visco_test_state : public visco_zn_state
{
public:
	using visco_zn_state::visco_zn_state;

	void configure(machine_config &config)
	{
		coh1002v(config);
		config.device<cpu_device>("maincpu")->set_disabled();
	}
};

} // anonymous namespace

SYSTEM_DRIVER_RECORD(znvisco, 0, "2026", "Vexo", visco_test_state, configure, construct_ioport_zn, empty_init, nullptr, 0, "Video System test board", __FILE__)

namespace {
namespace visco_checks {

// Size of one bank entry and of the window that shows it, 0x1fb00000 to 0x1fbfffff; 24 entries
// make 0x1800000 bytes.
constexpr u32 ENTRY = 0x100000;

class visco_board
{
public:
	visco_board()
		: m_rig(setup())
	{
		memory_manager &memory = m_rig.machine().memory();
		memory_region &fixed = *memory.region_alloc(":fixedroms", 0x280000, 4, ENDIANNESS_LITTLE);
		// The top byte 0xf1 cannot occur in a banked word, whose top byte ends at 0x17.
		for (u32 offset = 0; offset < fixed.bytes(); offset += 4)
			put(fixed, offset, 0xf1000000 | offset);
		memory_region &banked = *memory.region_alloc(":bankedroms", 24 * ENTRY, 4, ENDIANNESS_LITTLE);
		// Offset 0x17ffffc is entry 23 with remainder 0xffffc, so it holds 0x170ffffc.
		for (u32 offset = 0; offset < banked.bytes(); offset += 4)
			put(banked, offset, (offset / ENTRY) << 24 | (offset % ENTRY));
		m_rig.start();
	}

	address_space &program() { return m_rig.program(); }
	zn_test::zn_rig &rig() { return m_rig; }

private:
	static zn_test::rig_setup setup()
	{
		zn_test::rig_setup result;
		result.driver = &driver_znvisco;
		return result;
	}

	static void put(memory_region &region, u32 offset, u32 word) { std::memcpy(region.base() + offset, &word, 4); }

	zn_test::zn_rig m_rig;
};

TEST(ViscoBoard, BankedAndFixedWindows)
{
	visco_board board;
	address_space &program = board.program();
	EXPECT_EQ(0x00000000U, program.read_dword(0x1fb00000)) << "reset selects entry 0";
	program.write_byte(0x1fb00000, 23);
	EXPECT_EQ(0x17000000U, program.read_dword(0x1fb00000)) << "bank data, not the select register";
	EXPECT_EQ(0x170ffffcU, program.read_dword(0x1fbffffc));
	EXPECT_EQ(0xf1000000U, program.read_dword(0x1f000000));
	EXPECT_EQ(0xf127fffcU, program.read_dword(0x1f27fffc));
	program.write_byte(0x1fb00000, 5);
	EXPECT_EQ(0x05000010U, program.read_dword(0x1fb00010));
	EXPECT_EQ(0xf1000010U, program.read_dword(0x1f000010)) << "the fixed window stays";
}

TEST(ViscoBoard, SelectPastTheEntriesIsFatal)
{
	visco_board board;
	// Entries run from 0 to 23, so 24 is the first number that must be refused.
	EXPECT_THROW(board.program().write_byte(0x1fb00000, 24), emu_fatalerror);
}

// The bank's saved entry: one past the 24 fails the load, the last loads.
TEST(ViscoBoard, StateSelectsOnlyConfiguredEntries)
{
	visco_board board;
	std::vector<u8> state = board.rig().take_state();
	board.rig().poke_state(state, "memory/:rombank/0/m_curentry", 24);
	EXPECT_EQ(STATERR_READ_ERROR, board.rig().give_state(state));
	EXPECT_EQ(0x00000000U, board.program().read_dword(0x1fb00000));
	// The same buffer is used again, with the refused entry overwritten.
	board.rig().poke_state(state, "memory/:rombank/0/m_curentry", 23);
	ASSERT_EQ(STATERR_NONE, board.rig().give_state(state));
	EXPECT_EQ(0x17000000U, board.program().read_dword(0x1fb00000));
}

} // namespace visco_checks
} // anonymous namespace
