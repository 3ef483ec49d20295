// The Taito FX-1 boards with their main CPU still: the ROM bank and the
// watchdog clock in one register, the FX-1A Z80's bank and quiet ports, and
// the FX-1B FRAM lanes, Zoom read-back and sound routes.
#include "zn_rig.h"

#include "drivers/zn/taito.h"

#include "sound/spu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The tests take the place of the disabled CPUs: they read and write the boards' address spaces
// directly and move time on by hand. fx_board fills the ROM regions with values computed from
// their own offsets before it starts the machine, so a value read through a window tells which
// bank entry is selected. The watchdog is watched from outside, through its saved clock level and
// the line a reset leaves in the log.
class fx1a_test_state : public taito_fx1a_state
{
public:
	using taito_fx1a_state::taito_fx1a_state;

	void configure(machine_config &config)
	{
		coh1000ta(config);
		// Comes after the board's own configuration, since the device has to exist before it can
		// be looked up. With the CPUs still, no program changes the banks or clocks the watchdog
		// between a test's steps.
		config.device<cpu_device>("maincpu")->set_disabled();
		config.device<cpu_device>("audiocpu")->set_disabled();
	}
};

class fx1b_test_state : public taito_fx1b_state
{
public:
	using taito_fx1b_state::taito_fx1b_state;

	void configure(machine_config &config)
	{
		coh1000tb(config);
		config.device<cpu_device>("maincpu")->set_disabled();
		// The Zoom board's CPU is a subdevice, so its tag is a path through its owner.
		config.device<cpu_device>("taito_zoom:mn10200")->set_disabled();
	}
};

} // anonymous namespace

SYSTEM_DRIVER_RECORD(znfx1a, 0, "2026", "Vexo", fx1a_test_state, configure, construct_ioport_znt, empty_init, nullptr, 0, "Taito FX-1A test board", __FILE__)
SYSTEM_DRIVER_RECORD(znfx1b, 0, "2026", "Vexo", fx1b_test_state, configure, construct_ioport_znt, empty_init, nullptr, 0, "Taito FX-1B test board", __FILE__)

namespace {

// Two bank entries of 0x800000 bytes, so entries 0 and 1 are backed by ROM.
constexpr u32 BANKED_BYTES = 0x1000000;
// Nine pages of 0x4000 bytes: the fixed one and eight for the bank.
constexpr u32 AUDIOCPU_BYTES = 0x24000;
constexpr offs_t BANK_REGISTER = 0x1fb40000;
constexpr const char *WATCHDOG_TEXT = "Reset caused by watchdog\n";

// every word of the ROM board and every byte of the Z80's region tell where they are
u32 rom_word(u32 offset) { return 0xb0000000 | offset; }
// The low byte of the offset is 0 at every page start, so the page bits are mixed in: 0x4000 gives
// 0x04, 0xc000 gives 0x0c and 0x20000 gives 0x20.
u8 audio_byte(u32 offset) { return u8((offset >> 12) ^ offset); }

class fx_board
{
public:
	// The regions are allocated and filled first and the machine is started last, so that the
	// devices find their ROM when they start.
	explicit fx_board(const game_driver &driver)
		: m_rig(setup(driver))
	{
		memory_manager &memory = m_rig.machine().memory();
		u8 *const rom = memory.region_alloc(":bankedroms", BANKED_BYTES, 4, ENDIANNESS_LITTLE)->base();
		for (u32 offset = 0; offset < BANKED_BYTES; offset += 4)
		{
			const u32 word = rom_word(offset);
			std::memcpy(rom + offset, &word, 4);
		}
		// Compares addresses, so the caller has to pass one of the two records themselves and not
		// a copy.
		if (&driver == &driver_znfx1a)
		{
			u8 *const audio = memory.region_alloc(":audiocpu", AUDIOCPU_BYTES, 1, ENDIANNESS_LITTLE)->base();
			for (u32 offset = 0; offset < AUDIOCPU_BYTES; offset++)
				audio[offset] = audio_byte(offset);
			std::memset(memory.region_alloc(":ymsnd", 0x200000, 1, ENDIANNESS_LITTLE)->base(), 0, 0x200000);
		}
		else
		{
			std::memset(memory.region_alloc(":taito_zoom:mn10200", 0x80000, 1, ENDIANNESS_LITTLE)->base(), 0, 0x80000);
			std::memset(memory.region_alloc(":taito_zoom:zsg2", 0x400000, 4, ENDIANNESS_LITTLE)->base(), 0, 0x400000);
		}
		m_rig.start();
	}

	zn_test::zn_rig &rig() { return m_rig; }
	address_space &program() { return m_rig.program(); }
	address_space &z80() { return m_rig.device<cpu_device>("audiocpu").space(AS_PROGRAM); }
	// The clock level the watchdog last took, read from its save-state entry by name; renaming
	// that member breaks this lookup.
	s32 watchdog_clock() { return m_rig.saved_int(m_rig.device("mb3773"), "m_ck"); }
	int watchdog_resets() const { return m_rig.logged(WATCHDOG_TEXT); }

private:
	// Static because it runs in the initializer list, before m_rig exists.
	static zn_test::rig_setup setup(const game_driver &driver)
	{
		zn_test::rig_setup result;
		result.driver = &driver;
		return result;
	}

	zn_test::zn_rig m_rig;
};

TEST(TaitoFxBoards, BankRegisterSelectsTheEntryAndClocksTheWatchdog)
{
	struct select_case { u8 data; u32 entry; s32 clock; };
	// The entry is the low two bits and the clock is bit 5: 0x25 gives entry 1 and clock 1, 0xe4
	// gives entry 0 and clock 1. The other bits set in 0x1f and 0xe4 must change nothing.
	static constexpr select_case s_cases[] = {
		{ 0x01, 1, 0 }, { 0x25, 1, 1 }, { 0x02, 2, 0 }, { 0x1f, 3, 0 }, { 0xe4, 0, 1 },
	};
	for (const game_driver *driver : { &driver_znfx1a, &driver_znfx1b })
	{
		fx_board board(*driver);
		address_space &program = board.program();
		EXPECT_EQ(rom_word(0), program.read_dword(0x1f000000)) << driver->name << " after reset";
		for (const select_case &c : s_cases)
		{
			program.write_byte(BANK_REGISTER, c.data);
			// entries 2 and 3 lie past the 16 MB region
			const bool backed = c.entry < 2;
			EXPECT_EQ(backed ? rom_word(c.entry * 0x800000) : 0xffffffffU, program.read_dword(0x1f000000)) << driver->name << " data " << int(c.data);
			// For entry 1 the offset is 0x800000 + 0x7ffffc = 0xfffffc, the last word of the
			// region, which reads 0xb0fffffc.
			EXPECT_EQ(backed ? rom_word(c.entry * 0x800000 + 0x7ffffc) : 0xffffffffU, program.read_dword(0x1f7ffffc)) << driver->name << " data " << int(c.data);
			EXPECT_EQ(c.clock, board.watchdog_clock()) << driver->name << " data " << int(c.data);
		}
		// the window is read-only
		program.write_byte(BANK_REGISTER, 0);
		// The word there is 0xb0000000, so a write of 0 that got through would show.
		program.write_dword(0x1f000000, 0);
		EXPECT_EQ(rom_word(0), program.read_dword(0x1f000000)) << driver->name;
	}
}

TEST(TaitoFxBoards, WatchdogRestartsOnAFallingEdgeOnly)
{
	// 0x00 twice is no edge: the countdown from the reset runs out at 5 s
	{
		fx_board board(driver_znfx1a);
		board.rig().advance(attotime::from_msec(200));
		board.program().write_byte(BANK_REGISTER, 0x00);
		board.program().write_byte(BANK_REGISTER, 0x00);
		// 200 + 4790 = 4990 ms, just short of 5 s. The next step reaches 5010 ms; had the two
		// writes restarted the countdown, it would run to 5200 ms and no reset would be seen.
		board.rig().advance(attotime::from_msec(4790));
		EXPECT_EQ(0, board.watchdog_resets());
		board.rig().advance(attotime::from_msec(20));
		EXPECT_EQ(1, board.watchdog_resets());
	}
	// a reset starts it again, and 0x20 then 0x00 restarts it; a rising edge does not
	fx_board board(driver_znfx1a);
	board.rig().advance(attotime::from_msec(500));
	// Moves the deadline from 5000 to 5500 ms on the test's time line.
	emu_test::machine_access::reset(board.rig().machine());
	board.rig().advance(attotime::from_msec(500));
	board.program().write_byte(BANK_REGISTER, 0x20);
	// The falling edge, at 1000 ms, moves the deadline to 6000 ms. The write before it is needed
	// to raise the clock first.
	board.program().write_byte(BANK_REGISTER, 0x00);
	board.rig().advance(attotime::from_msec(100));
	board.program().write_byte(BANK_REGISTER, 0x20);
	// Now at 5990 ms. No reset yet proves that the 5500 ms deadline was replaced; the one at 6010
	// ms proves that the rising edge at 1100 ms did not move it to 6100 ms.
	board.rig().advance(attotime::from_msec(4890));
	EXPECT_EQ(0, board.watchdog_resets()) << "5 s after the reset";
	board.rig().advance(attotime::from_msec(20));
	EXPECT_EQ(1, board.watchdog_resets()) << "5 s after the falling edge";
}

TEST(TaitoFxBoards, Fx1aZ80BankAndQuietPorts)
{
	fx_board board(driver_znfx1a);
	address_space &z80 = board.z80();
	struct page_case { int data; u32 offset; };
	// -1 writes nothing and so checks the entry after reset. Otherwise the low three bits select
	// the page: 0x0b gives 3, at 3 * 0x4000 = 0xc000, and 0xf9 gives 1. 0 selects the ninth page,
	// at 0x20000, not the fixed one.
	static constexpr page_case s_cases[] = {
		{ -1, 0x4000 }, { 0x00, 0x20000 }, { 0x0b, 0xc000 }, { 0x07, 0x1c000 }, { 0xf9, 0x4000 },
	};
	for (const page_case &c : s_cases)
	{
		if (c.data >= 0)
			z80.write_byte(0xf200, u8(c.data));
		EXPECT_EQ(audio_byte(c.offset), z80.read_byte(0x4000)) << c.data;
		EXPECT_EQ(audio_byte(c.offset + 0x3fff), z80.read_byte(0x7fff)) << c.data;
	}
	EXPECT_EQ(audio_byte(0x1234), z80.read_byte(0x1234)) << "the fixed page";

	const std::size_t lines = board.rig().log().size();
	z80.read_byte(0xe200);
	z80.read_byte(0xee00);
	z80.write_byte(0xee00, 1);
	z80.write_byte(0xe400, 1);
	z80.write_byte(0xf000, 1);
	EXPECT_EQ(lines, board.rig().log().size());

	// a reset selects entry 1 again
	z80.write_byte(0xf200, 3);
	// Page 3 was selected just before, so the byte read changes from 0x0c to 0x04 only if the
	// reset moves the bank.
	emu_test::machine_access::reset(board.rig().machine());
	EXPECT_EQ(audio_byte(0x4000), z80.read_byte(0x4000));
}

TEST(TaitoFxBoards, Fx1bFramOnTheEvenBytesAndZoomReadBack)
{
	fx_board board(driver_znfx1b);
	address_space &program = board.program();
	program.write_byte(0x1fb00002, 0x5a);
	program.write_byte(0x1fb00001, 0x11);
	program.write_byte(0x1fb00003, 0x22);
	EXPECT_EQ(0x5a, program.read_byte(0x1fb00002));
	// The mask keeps lanes 0 and 2, the even addresses. Lane 0 still reads 0, so neither odd write
	// reached the FRAM.
	EXPECT_EQ(0x005a0000U, program.read_dword(0x1fb00000) & 0x00ff00ff) << "FRAM byte 1 in lane 2";
	// Offset 0x3fe halved is 511, the last byte of a 512-byte FRAM.
	program.write_byte(0x1fb003fe, 0xa7);
	EXPECT_EQ(0xa7, program.read_byte(0x1fb003fe)) << "FRAM byte 511";

	EXPECT_EQ(0, program.read_word(0x1fbc0000));
	program.write_word(0x1fba0000, 0xffff);
	EXPECT_EQ(0, program.read_word(0x1fbc0000));

	taito_zoom_device &zoom = board.rig().device<taito_zoom_device>("taito_zoom");
	program.write_byte(0x1fbe0020, 0x3c);
	// Shared RAM also sits on even addresses: offset 0x20 halved is 0x10.
	EXPECT_EQ(0x3c, zoom.shared_ram_r(0x10));

	// the SPU rerouted at 0.3, the Zoom board at 1.0
	spu_device &spu = board.rig().device<spu_device>("spu");
	// Without the count, an empty route list would pass the loop below.
	ASSERT_EQ(2U, spu.routes().size());
	for (const auto &route : spu.routes())
		EXPECT_FLOAT_EQ(0.3f, route.m_gain);
	ASSERT_EQ(2U, zoom.routes().size());
	for (const auto &route : zoom.routes())
		EXPECT_FLOAT_EQ(1.0f, route.m_gain);
}

TEST(TaitoFxBoards, Fx1bFramIsSaved)
{
	fx_board board(driver_znfx1b);
	board.program().write_byte(0x1fb00010, 0x99);
	std::vector<u8> state = board.rig().take_state();
	// Overwritten after the state is taken, so 0x99 can come back only from the state.
	board.program().write_byte(0x1fb00010, 0x00);
	ASSERT_EQ(STATERR_NONE, board.rig().give_state(state));
	EXPECT_EQ(0x99, board.program().read_byte(0x1fb00010));
}

} // anonymous namespace
