// The Acclaim boards on regions the tests fill: the common board's logging
// registers, the NBA Jam Extreme banks, backup RAM and sound registers, and
// the Judge Dredd guns and their ports.
#include "zn_rig.h"

#include "drivers/zn/acclaim.h"

#include "input/ioport_field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace {

// Disables the main CPU, so nothing but the test writes to the bus and the log holds the test's
// own accesses.
class coh1000a_test_state : public acclaim_zn_state
{
public:
	using acclaim_zn_state::acclaim_zn_state;

	void configure(machine_config &config)
	{
		coh1000a(config);
		config.device<cpu_device>("maincpu")->set_disabled();
	}
};

// Besides stopping the main CPU, this opens up the backup RAM and the two bank registers, so a
// test can tell what was stored from what the memory map shows.
class nbajamex_test_state : public nbajamex_state
{
public:
	using nbajamex_state::nbajamex_state;

	void configure(machine_config &config)
	{
		nbajamex(config);
		config.device<cpu_device>("maincpu")->set_disabled();
	}

	const u8 *sram() const { return m_sram.get(); }
	const u32 *curr_rombank() const { return m_curr_rombank; }
};

// Exposes the gun multiplexer itself. The CPU is stopped here too, so the multiplexer moves when a
// test calls vblank.
class jdredd_test_state : public jdredd_state
{
public:
	using jdredd_state::jdredd_state;

	void configure(machine_config &config)
	{
		jdredd(config);
		config.device<cpu_device>("maincpu")->set_disabled();
	}

	u8 gun_mux() const { return m_gun_mux; }
};

} // anonymous namespace

// Each record ties a test state class and its configure method to real input ports, and defines
// the driver_ object that setup_for is given below.
SYSTEM_DRIVER_RECORD(zncoh1000a, 0, "2026", "Vexo", coh1000a_test_state, configure, construct_ioport_zn, empty_init, nullptr, 0, "Acclaim test board", __FILE__)
SYSTEM_DRIVER_RECORD(znnbajamex, 0, "2026", "Vexo", nbajamex_test_state, configure, construct_ioport_nbajamex, empty_init, nullptr, 0, "NBA Jam Extreme test board", __FILE__)
SYSTEM_DRIVER_RECORD(znjdredd, 0, "2026", "Vexo", jdredd_test_state, configure, construct_ioport_jdredd, empty_init, nullptr, 0, "Judge Dredd test board", __FILE__)

namespace {

using zn_test::rig_setup;
using zn_test::zn_rig;

// The setup keeps a pointer to the driver, which is fine for the records above because they last
// as long as the program.
rig_setup setup_for(const game_driver &driver)
{
	rig_setup result;
	result.driver = &driver;
	return result;
}

// Goes through memcpy, so the offset needs no alignment.
void put(u8 *base, u32 offset, u32 word) { std::memcpy(base + offset, &word, 4); }

// The logged offsets count 16-bit words from the start of each register range: 0x1fbfff02 is word
// 1 of the first range, while 0x1fbfff12 is word 0 of the second.
TEST(AcclaimBoard, RegistersOnlyLog)
{
	zn_rig rig(setup_for(driver_zncoh1000a));
	rig.start();
	address_space &program = rig.program();
	program.write_word(0x1fbfff02, 0x1234);
	program.write_word(0x1fbfff12, 0xbeef);
	EXPECT_EQ(1, rig.logged("acpsx_00_w( 00000001, 00001234, 0000ffff )\n"));
	EXPECT_EQ(1, rig.logged("acpsx_10_w( 00000000, 0000beef, 0000ffff )\n"));
}

// Every 2 MB entry of the banked ROM names itself in its first word and
// 0x8000 bytes in, where the second bank shows through past the backup RAM.
constexpr u32 ENTRY = 0x200000;
// The upper half is a fixed mark and the lower half the entry number, so entry_of can tell a ROM
// entry from backup RAM or unmapped space.
u32 first_word(int entry) { return 0xe0e00000 | u32(entry); }
// Never zero, not even for entry 0, which is what bank() relies on.
u32 past_sram_word(int entry) { return 0x5a5a0000 | u32(entry); }

// A running board whose banked ROM can be recognised by reading it. The helpers work out the
// current banks from what the bus returns, not from the driver's variables, so they check the
// mapping itself.
class nbajamex_board
{
public:
	explicit nbajamex_board(u32 region_bytes = 0x2000000)
		: m_rig(setup_for(driver_znnbajamex))
	{
		memory_manager &memory = m_rig.machine().memory();
		u8 *const roms = memory.region_alloc(":bankedroms", region_bytes, 4, ENDIANNESS_LITTLE)->base();
		std::memset(roms, 0, region_bytes);
		// Marks the entries that fit whole: 0x2000000 bytes hold sixteen, numbered 0 to 15. The
		// u64 keeps the product from wrapping for a region near 4 GB.
		for (u32 entry = 0; (entry + 1) * u64(ENTRY) <= region_bytes; ++entry)
		{
			put(roms, entry * ENTRY, first_word(int(entry)));
			put(roms, entry * ENTRY + 0x8000, past_sram_word(int(entry)));
		}
		// the DSP boots into NOPs
		std::memset(memory.region_alloc(":rax", acclaim_rax_device::ROM_BYTES, 2, ENDIANNESS_LITTLE)->base(), 0, acclaim_rax_device::ROM_BYTES);
		m_rig.start();
	}

	zn_rig &rig() { return m_rig; }
	address_space &program() { return m_rig.program(); }
	// The cast holds because the driver record makes nbajamex_test_state the root device.
	nbajamex_test_state &state() { return static_cast<nbajamex_test_state &>(m_rig.machine().root_device()); }

	// the bank the window shows, by whether 0x1f200000 reads the backup RAM
	int bank()
	{
		// The backup RAM is 0x8000 bytes, so this address lies just past it. Bank 0 reads 0 here,
		// and bank 1 reads the entry's second mark, or 0xffffffff when the entry lies past the
		// region.
		return (program().read_dword(0x1f208000) == 0) ? 0 : 1;
	}
	int rombank1() { return entry_of(program().read_dword(0x1f000000)); }
	// seen from bank 1
	int rombank2() { return entry_of(program().read_dword(0x1f200000)); }

private:
	// Gives -1 for a word without the mark, such as 0xffffffff, so a wrong mapping cannot pass for
	// an entry number.
	static int entry_of(u32 word) { return ((word & 0xffff0000) == 0xe0e00000) ? int(word & 0xffff) : -1; }

	zn_rig m_rig;
};

// The first register picks the entry from bits 0-2 times two, plus one when bit 4 is set: 0x0007
// gives 14 and 0x0010 gives 1. The second uses the same bits but adds one when bit 4 is clear, so
// 0 gives 1 and 1 gives 3. In these cases any non-zero value in the first register selects bank 1,
// and writing the second register alone leaves the window in bank 0.
TEST(NbajamexBoard, BankRegisters)
{
	struct write { offs_t address; u16 data; };
	struct bank_case
	{
		const char *name;
		std::initializer_list<write> writes;
		int bank, rombank1;
		// Left unset when the case ends in bank 0, because 0x1f200000 then shows the backup RAM
		// and says nothing about the second ROM bank.
		std::optional<int> rombank2; // seen once bank 1 is selected
	};
	static const bank_case s_cases[] = {
		{ "0x0000", { { 0x1fbfff00, 0x0000 } }, 0, 0, std::nullopt },
		{ "0x0001", { { 0x1fbfff00, 0x0001 } }, 1, 2, 1 },
		{ "0x0010", { { 0x1fbfff00, 0x0010 } }, 1, 1, 1 },
		{ "0x0008", { { 0x1fbfff00, 0x0008 } }, 1, 0, 1 },
		{ "0x0007 bank 2 0x0001", { { 0x1fbfff00, 0x0007 }, { 0x1fbfff02, 0x0001 } }, 1, 14, 3 },
		{ "bank 2 waits", { { 0x1fbfff02, 0x0001 } }, 0, 0, std::nullopt },
		{ "bank 2 then 0x0001", { { 0x1fbfff02, 0x0001 }, { 0x1fbfff00, 0x0001 } }, 1, 2, 3 },
		{ "0x0001 then 0x0000", { { 0x1fbfff00, 0x0001 }, { 0x1fbfff00, 0x0000 } }, 0, 0, std::nullopt },
		{ "offsets 2 and 3", { { 0x1fbfff04, 0x0001 }, { 0x1fbfff06, 0x0001 } }, 0, 0, std::nullopt },
	};
	for (const bank_case &c : s_cases)
	{
		// A new board per case, since the registers would otherwise carry over from the case
		// before.
		nbajamex_board board;
		EXPECT_EQ(0, board.bank()) << c.name << ": reset";
		for (const write &w : c.writes)
			board.program().write_word(w.address, w.data);
		EXPECT_EQ(c.bank, board.bank()) << c.name;
		EXPECT_EQ(c.rombank1, board.rombank1()) << c.name;
		if (c.rombank2)
		{
			EXPECT_EQ(*c.rombank2, board.rombank2()) << c.name;
		}
	}

	// Offsets 2 and 3 must be logged and leave both stored bank values at 0, which the table above
	// cannot show.
	nbajamex_board board;
	board.program().write_word(0x1fbfff04, 0x0001);
	board.program().write_word(0x1fbfff06, 0x0001);
	EXPECT_EQ(1, board.rig().logged("Unknown banking offset 2!\n"));
	EXPECT_EQ(1, board.rig().logged("Unknown banking offset 3!\n"));
	EXPECT_EQ(0U, board.state().curr_rombank()[0]);
	EXPECT_EQ(0U, board.state().curr_rombank()[1]);
}

// Entries 14 and 15 of the second bank run past the 32 MB region into 0xff.
TEST(NbajamexBoard, SecondBankPastTheRegion)
{
	nbajamex_board board;
	address_space &program = board.program();
	program.write_word(0x1fbfff00, 0x0001);
	program.write_word(0x1fbfff02, 0x0006); // entries: bits 0-2 of 6 give 12, bit 4 clear 1
	EXPECT_EQ(first_word(13), program.read_dword(0x1f200000));
	// The window at 0x1f200000 covers 6 MB, or three entries. Starting from 13 it shows 13, 14 and
	// 15, which just reaches the end of the region.
	EXPECT_EQ(first_word(15), program.read_dword(0x1f600000)) << "the window's last 2 MB";
	program.write_word(0x1fbfff02, 0x0007); // 14 | 1 = 15
	EXPECT_EQ(first_word(15), program.read_dword(0x1f200000));
	// Entry 15 is the last, so the remaining 4 MB of the window read as 0xff bytes.
	EXPECT_EQ(0xffffffffU, program.read_dword(0x1f400000));
	EXPECT_EQ(0xffffffffU, program.read_dword(0x1f7ffffc));
	program.write_word(0x1fbfff02, 0x0017); // 14
	EXPECT_EQ(first_word(14), program.read_dword(0x1f200000));
	EXPECT_EQ(first_word(15), program.read_dword(0x1f400000));
	// From entry 14 two entries are still inside the region, and the last 2 MB alone are past it.
	EXPECT_EQ(0xffffffffU, program.read_dword(0x1f600000));
}

TEST(NbajamexBoard, BackupRamInBothBanks)
{
	nbajamex_board board;
	address_space &program = board.program();
	program.write_byte(0x1f200005, 0xa7);
	EXPECT_EQ(0xa7, board.state().sram()[5]);
	EXPECT_EQ(0xa7U, program.read_byte(0x1f200005));
	program.write_word(0x1fbfff00, 0x0001);
	// Offset 5 was just written with 0xa7, so reading the ROM's mark here shows that the backup
	// RAM is hidden from reads.
	EXPECT_EQ(first_word(1), program.read_dword(0x1f200000)) << "bank 1 reads the second ROM bank";
	program.write_byte(0x1f207fff, 0x3c);
	EXPECT_EQ(0x3c, board.state().sram()[0x7fff]) << "and writes the backup RAM";
	program.write_word(0x1fbfff00, 0x0000);
	EXPECT_EQ(0x3cU, program.read_byte(0x1f207fff));
	// The byte written before the switch is still there, so changing banks does not disturb the
	// RAM.
	EXPECT_EQ(0xa7U, program.read_byte(0x1f200005));
}

TEST(NbajamexBoard, SoundRegistersAnswerTheSame)
{
	nbajamex_board board;
	// Repeated to show that reading changes nothing and that each read adds one log line.
	for (int i = 0; i < 3; ++i)
	{
		EXPECT_EQ(0x0400U, board.program().read_word(0x1fbfff08));
		EXPECT_EQ(0xffffU, board.program().read_word(0x1fbfff80));
	}
	EXPECT_EQ(3, board.rig().logged("nbajamex_08_r( 00000000, 00000000, 0000ffff )\n"));
	EXPECT_EQ(3, board.rig().logged("nbajamex_80_r( 00000000, 00000000, 0000ffff )\n"));
}

// The command reaches the sound board's latch and holds its IRQL0.
TEST(NbajamexBoard, CommandReachesTheSoundBoard)
{
	nbajamex_board board;
	board.program().write_word(0x1fbfff80, 0x1234);
	// Lets the write reach the latch before it is read back through the sound board's own side.
	board.rig().advance(attotime::from_usec(1));
	EXPECT_EQ(0x1234, board.rig().device<acclaim_rax_device>("rax").host_r());
}

// A state restores both bank registers and what they select.
TEST(NbajamexBoard, StateKeepsTheBanks)
{
	nbajamex_board board;
	address_space &program = board.program();
	program.write_word(0x1fbfff00, 0x0001);
	program.write_byte(0x1f200005, 0x11);
	std::vector<u8> const state = board.rig().take_state();
	// Changes both the bank and the RAM after the snapshot, so the values checked below can only
	// come from the restore.
	program.write_word(0x1fbfff00, 0x0000);
	program.write_byte(0x1f200005, 0x22);
	ASSERT_EQ(STATERR_NONE, board.rig().give_state(state));
	EXPECT_EQ(1, board.bank());
	// Reads the bus, so it fails if the restore brings back the register but does not point the
	// ROM bank at entry 2 again.
	EXPECT_EQ(2, board.rombank1());
	EXPECT_EQ(0x11, board.state().sram()[5]);
	EXPECT_EQ(1U, board.state().curr_rombank()[0]);
}

// A running board with two guns. The test sets where the guns point, calls the blank by hand and
// reads the position that reached the GPU.
class jdredd_board
{
public:
	jdredd_board()
		: m_rig(setup_for(driver_znjdredd))
	{
		u8 *const roms = m_rig.machine().memory().region_alloc(":roms", 0x200000, 4, ENDIANNESS_LITTLE)->base();
		std::memset(roms, 0, 0x200000);
		put(roms, 0, 0x4a445244);
		m_rig.start();
	}

	zn_rig &rig() { return m_rig; }
	jdredd_test_state &state() { return static_cast<jdredd_test_state &>(m_rig.machine().root_device()); }
	ioport_port &port(const char *tag) { return *m_rig.machine().ioport().port(std::string(":") + tag); }
	// Expects the port to have one analog field over the full 0xffff mask; the field found is
	// dereferenced without a test.
	analog_field &analog(const char *tag) { return *port(tag).field(0xffff)->live().analog; }

	// the gun port reads value: the accumulator found for it
	void aim(const char *tag, ioport_value value)
	{
		analog_field &field = analog(tag);
		for (s32 accum = -0x20000; accum <= 0x20000; ++accum)
		{
			if (field.apply_settings(accum) == s32(value))
			{
				field.set_accum(accum, accum);
				return;
			}
		}
		throw std::logic_error("no accumulator for the gun position");
	}

	// A whole blank, start and end. The start does the work: it flips the multiplexer and samples
	// one gun.
	void vblank() { state().vblank(1); state().vblank(0); }
	// Read from the GPU's saved state by name, so renaming that saved item breaks the tests.
	u32 gun_x() { return u32(m_rig.saved_int(m_rig.device("gpu"), "n_lightgun_x")); }
	u32 gun_y() { return u32(m_rig.saved_int(m_rig.device("gpu"), "n_lightgun_y")); }

private:
	zn_rig m_rig;
};

// The first blank turns the multiplexer to 1 and samples gun 2, whose x of 0x393 is one short of
// the window, so the position stays 0, 0. The second turns it to 0 and passes gun 1. The third
// rejects gun 2 again and leaves gun 1's position standing, so a rejected gun does not clear the
// old value.
TEST(JdreddBoard, GunsAlternateAndOnlyTheWindowPasses)
{
	jdredd_board board;
	board.aim("GUN1X", 0x394);
	board.aim("GUN1Y", 0x2e);
	board.aim("GUN2X", 0x393);
	board.aim("GUN2Y", 0x100);
	ASSERT_EQ(0x394U, board.port("GUN1X").read());
	ASSERT_EQ(0x393U, board.port("GUN2X").read());

	struct blank_case { u32 x, y; ioport_value mux; };
	static const blank_case s_steps[] = { { 0, 0, 1 }, { 0x394, 0x2e, 0 }, { 0x394, 0x2e, 1 } };
	for (const blank_case &step : s_steps)
	{
		board.vblank();
		EXPECT_EQ(step.x, board.gun_x());
		EXPECT_EQ(step.y, board.gun_y());
		EXPECT_EQ(step.mux, board.state().gun_mux_r());
	}
	board.state().vblank(0);
	EXPECT_EQ(1U, board.state().gun_mux_r()) << "the end of a blank changes nothing";
}

// The window runs from 0x394 to 0xcb1 in x and 0x2e to 0x216 in y, ends included. Gun 2 is the one
// aimed because a new board's first blank samples it, and a new board per case means a rejected
// position reads as 0.
TEST(JdreddBoard, WindowEdges)
{
	struct edge_case { ioport_value x, y; bool passes; };
	static const edge_case s_cases[] = {
		{ 0x394, 0x2e, true }, { 0xcb1, 0x216, true }, { 0x393, 0x2e, false }, { 0xcb2, 0x100, false },
		{ 0x800, 0x2d, false }, { 0x800, 0x217, false } };
	for (const edge_case &c : s_cases)
	{
		jdredd_board board;
		board.aim("GUN2X", c.x);
		board.aim("GUN2Y", c.y);
		board.vblank();
		EXPECT_EQ(c.passes ? c.x : 0U, board.gun_x()) << std::hex << c.x << " " << c.y;
		EXPECT_EQ(c.passes ? c.y : 0U, board.gun_y()) << std::hex << c.x << " " << c.y;
	}
}

// One blank sets it to 1, and the machine reset must not put it back to 0, so the guns keep their
// turn.
TEST(JdreddBoard, MultiplexerSurvivesReset)
{
	jdredd_board board;
	board.vblank();
	emu_test::machine_access::reset(board.rig().machine());
	EXPECT_EQ(1U, board.state().gun_mux_r());
}

// Bit 3 is the inverse of the multiplexer: 0xcf while it is 0, 0xc7 while it is 1.
TEST(JdreddPorts, ServiceFollowsTheMultiplexer)
{
	jdredd_board board;
	ioport_port &service = board.port("SERVICE");
	EXPECT_EQ(0xcfU, service.read());
	board.vblank();
	EXPECT_EQ(0xc7U, service.read());
	board.vblank();
	EXPECT_EQ(0xcfU, service.read());
	for (ioport_field &field : service.fields())
		if (field.mask() == 0x80)
			field.set_value(1);
	// The new field value reaches the port at the next frame update. The trigger is active low, so
	// pressing it takes 0x80 away from 0xcf.
	board.rig().machine().ioport().frame_update();
	EXPECT_EQ(0x4fU, service.read()) << "gun 2's trigger";
}

// The idle x of 0x822 is the middle of 0x392 and 0xcb3, rounded down. Those limits lie two steps
// outside the window that passes, so a gun can be aimed where its position is rejected.
// Accumulators far beyond the range must still be held to it.
TEST(JdreddPorts, GunStaysInItsRange)
{
	jdredd_board board;
	EXPECT_EQ(0x0822U, board.port("GUN1X").read()) << "idle";
	EXPECT_EQ(0x0122U, board.port("GUN1Y").read());
	for (s32 accum : { -0x100000, -0x10000, 0x10000, 0x100000 })
	{
		board.analog("GUN1X").set_accum(accum, accum);
		ioport_value const x = board.port("GUN1X").read();
		EXPECT_GE(x, 0x0392U) << accum;
		EXPECT_LE(x, 0x0cb3U) << accum;
	}
}

TEST(JdreddBoard, RomWindow)
{
	jdredd_board board;
	EXPECT_EQ(0x4a445244U, board.rig().program().read_dword(0x1f000000));
}

} // anonymous namespace
