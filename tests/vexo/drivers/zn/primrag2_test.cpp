// The Atari board with its main CPU still and a card in the IDE slot that
// records what the bus hands it: the 16-bit window's configuration, command
// and control blocks at their PC offsets, the 32-bit window's two halves of
// one data read, DMA channel 5 into RAM, the watchdog, and the records and
// ROM layout of "coh1000w" and "primrag2".
#include "zn_rig.h"
#include "zn_system_view.h"

#include "drivers/zn/primrag2.h"
#include "drivers/zn/zn_ports.h"

#include "cpu/psx/dma.h"

#include "../../../devices/bus/ata/ata_test_devices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

class primrag2_test_state : public primrag2_state
{
public:
	using primrag2_state::primrag2_state;

	void configure(machine_config &config)
	{
		coh1000w(config);
		config.device<cpu_device>("maincpu")->set_disabled();
		ata_slot_device &slot = config.device<vt83c461_device>("ide")->slot(0);
		slot.option_add("fake", ata_test::FAKE_ATA_CARD_record);
		slot.set_default_option("fake");
	}
};

} // anonymous namespace

SYSTEM_DRIVER_RECORD(znprimrag2, 0, "2026", "Vexo", primrag2_test_state, configure, construct_ioport_primrag2, empty_init, nullptr, 0, "Atari test board", __FILE__)

namespace {

constexpr offs_t WINDOW16 = 0x1f7e4000;
constexpr offs_t WINDOW32 = 0x1f7f4000;
constexpr u32 ROM_BYTES = 0x200000;
constexpr const char *WATCHDOG_TEXT = "Reset caused by the watchdog!!!\n";

// the program ROM's words tell where they are
u32 rom_word(u32 offset) { return 0xa7000000 | offset; }

class atari_board
{
public:
	atari_board()
		: m_rig(setup())
	{
		u8 *const rom = m_rig.machine().memory().region_alloc(":roms", ROM_BYTES, 4, ENDIANNESS_LITTLE)->base();
		for (u32 offset = 0; offset < ROM_BYTES; offset += 4)
		{
			const u32 word = rom_word(offset);
			std::memcpy(rom + offset, &word, 4);
		}
		m_rig.start();
		card().calls.clear();
	}

	zn_test::zn_rig &rig() { return m_rig; }
	address_space &program() { return m_rig.program(); }
	ata_test::fake_ata_card_device &card() { return m_rig.device<ata_test::fake_ata_card_device>("ide:0:fake"); }
	primrag2_state &state() { return static_cast<primrag2_state &>(m_rig.machine().root_device()); }
	const psxdma_ram &ram() { return m_rig.device<psxdma_device>("maincpu:dma").ram(); }

	// what the card saw since the last look
	std::vector<std::string> calls()
	{
		std::vector<std::string> result;
		result.swap(card().calls);
		return result;
	}

private:
	static zn_test::rig_setup setup()
	{
		zn_test::rig_setup result;
		result.driver = &driver_znprimrag2;
		return result;
	}

	zn_test::zn_rig m_rig;
};

using calls = std::vector<std::string>;

TEST(AtariBoard, BoardByteRamAndProgramRom)
{
	atari_board board;
	address_space &program = board.program();
	EXPECT_EQ(0x62, program.read_byte(0x1fa10200)) << "2 MB VRAM, 8 MB RAM";
	EXPECT_EQ(0x800000U, board.rig().device<ram_device>("maincpu:ram").size());
	EXPECT_EQ(rom_word(0), program.read_dword(0x1f000000));
	EXPECT_EQ(rom_word(ROM_BYTES - 4), program.read_dword(0x1f1ffffc));
	// the watchdog's word takes writes; the ROM stays under them
	program.write_dword(0x1f000000, 0);
	EXPECT_EQ(rom_word(0), program.read_dword(0x1f000000));
	program.write_dword(0x1f7e8000, 0x12345678);
	EXPECT_EQ(0U, program.read_dword(0x1f7e8000));
	EXPECT_TRUE(board.calls().empty());
}

// Task-file register r at 0x1f0 + r, control register r at 0x3f0 + r: each
// 16-bit access as the bus hands it to the drive (register, data, lanes).
TEST(AtariBoard, SixteenBitWindowRouting)
{
	atari_board board;
	address_space &program = board.program();
	board.card().answer = 0xbeef;

	struct access_case { offs_t byte; int width; bool write; u32 data; calls seen; u32 result; };
	const access_case s_cases[] = {
		{ 0x1f0, 16, false, 0, { "read_cs0 0 ffff" }, 0xbeef },
		{ 0x1f2, 8, false, 0, { "read_cs0 2 00ff" }, 0xef },
		{ 0x1f3, 8, false, 0, { "read_cs0 3 00ff" }, 0xef },
		// the status register in bits 8-15
		{ 0x1f6, 16, false, 0, { "read_cs0 6 ffff" }, 0xbeef },
		{ 0x1f7, 8, false, 0, { "read_cs0 7 00ff" }, 0xef },
		{ 0x3f6, 8, false, 0, { "read_cs1 6 00ff" }, 0xef },
		{ 0x1f0, 16, true, 0x1234, { "write_cs0 0 1234 ffff" }, 0 },
		{ 0x1f2, 8, true, 0x05, { "write_cs0 2 0005 00ff" }, 0 },
		{ 0x1f6, 8, true, 0xe0, { "write_cs0 6 00e0 00ff" }, 0 },
		// the command byte: bits 24-31 of the controller's word, mask 0xff000000
		{ 0x1f7, 8, true, 0xec, { "write_cs0 7 00ec 00ff" }, 0 },
		{ 0x3f6, 8, true, 0x02, { "write_cs1 6 0002 00ff" }, 0 },
		{ 0x3f7, 8, true, 0x11, { "write_cs1 7 0011 00ff" }, 0 },
	};
	for (const access_case &c : s_cases)
	{
		offs_t const address = WINDOW16 + c.byte;
		u32 result = 0;
		if (c.write)
			(c.width == 8) ? program.write_byte(address, u8(c.data)) : program.write_word(address, u16(c.data));
		else
			result = (c.width == 8) ? program.read_byte(address) : program.read_word(address);
		EXPECT_EQ(c.seen, board.calls()) << std::hex << c.byte << (c.write ? " write" : " read");
		EXPECT_EQ(c.result, result) << std::hex << c.byte;
	}
	// a 16-bit read of the status with the high lane alone: register 7 in bits 8-15
	board.card().answer = 0x0050;
	EXPECT_EQ(0x5000, program.read_word(WINDOW16 + 0x1f6, 0xff00));
	EXPECT_EQ(calls{ "read_cs0 7 00ff" }, board.calls());
}

// The configuration ports at 0x30-0x3f: 0x38 selects a register of the
// file and 0x3c reaches it; the high half of a port writes zeros into its
// low half, as no mask goes with it.
TEST(AtariBoard, ConfigurationPortsAndTheMasklessHighHalf)
{
	atari_board board;
	address_space &program = board.program();
	program.write_word(WINDOW16 + 0x38, 0x0005);
	program.write_word(WINDOW16 + 0x3c, 0x00a7);
	EXPECT_EQ(0x0005, program.read_word(WINDOW16 + 0x38));
	EXPECT_EQ(0x00a7, program.read_word(WINDOW16 + 0x3c));
	EXPECT_EQ(0x0000, program.read_word(WINDOW16 + 0x3a)) << "bits 16-31 of port 2";

	program.write_word(WINDOW16 + 0x3a, 0x0003);
	EXPECT_EQ(0x0000, program.read_word(WINDOW16 + 0x38)) << "(0x0003 << 16) left the register number 0";
	program.write_word(WINDOW16 + 0x38, 0x0005);
	EXPECT_EQ(0x00a7, program.read_word(WINDOW16 + 0x3c)) << "register 5 kept its value";
	program.write_word(WINDOW16 + 0x32, 0x0042);
	EXPECT_EQ(0x0000, program.read_word(WINDOW16 + 0x30)) << "port 0 is not storage";
	EXPECT_TRUE(board.calls().empty()) << "no configuration access reaches the bus";
}

TEST(AtariBoard, UnhandledOffsetsLogAndAbsorb)
{
	atari_board board;
	address_space &program = board.program();
	EXPECT_EQ(0xffff, program.read_word(WINDOW16));
	EXPECT_EQ(1, board.rig().logged("unhandled 16 bit read 0000 ffff\n"));
	program.write_byte(WINDOW16 + 0x1ef, 0x5a);
	EXPECT_EQ(1, board.rig().logged("unhandled 16 bit write 00f7 5a00 ff00\n"));
	EXPECT_EQ(0xffff, program.read_word(WINDOW32 + 0x1f4));
	EXPECT_EQ(1, board.rig().logged("unhandled 32 bit read 00fa ffff\n"));
	for (offs_t byte : { 0x000U, 0x1f0U, 0x1f2U, 0x1f7U, 0x3f6U, 0xffeU })
		program.write_word(WINDOW32 + byte, 0x1234);
	EXPECT_EQ(1, board.rig().logged("unhandled 32 bit write 00f8 1234 ffff\n"));
	EXPECT_EQ(6, board.rig().logged("unhandled 32 bit write"));
	EXPECT_TRUE(board.calls().empty()) << "nothing reached the bus";
}

// One read at 0x1f0 is two data-register reads; 0x1f2 returns the second
// from the latch without the bus, as often as it is read.
TEST(AtariBoard, ThirtyTwoBitWindowHalves)
{
	atari_board board;
	address_space &program = board.program();
	board.card().answer = 0x4321;
	EXPECT_EQ(0x4321, program.read_word(WINDOW32 + 0x1f0));
	EXPECT_EQ((calls{ "read_cs0 0 ffff", "read_cs0 0 ffff" }), board.calls());
	board.card().answer = 0x9999;
	EXPECT_EQ(0x4321, program.read_word(WINDOW32 + 0x1f2));
	EXPECT_EQ(0x4321, program.read_word(WINDOW32 + 0x1f2));
	EXPECT_TRUE(board.calls().empty());

	// the latch is saved
	std::vector<u8> state = board.rig().take_state();
	board.rig().poke_state(state, "znprimrag2/:/0/m_vt83c461_latch", 0x2468);
	ASSERT_EQ(STATERR_NONE, board.rig().give_state(state));
	EXPECT_EQ(0x2468, program.read_word(WINDOW32 + 0x1f2));
}

// Channel 5 started through the CPU's DMA registers: two data words per
// word of the block as halfwords from the address; below 0x10000 nothing.
TEST(AtariBoard, DmaChannelFiveIntoRam)
{
	atari_board board;
	address_space &program = board.program();
	board.card().answer = 0x5aa5;
	auto const start = [&program] (u32 address, u32 words)
	{
		program.write_dword(0x1f8010f0, program.read_dword(0x1f8010f0) | (8U << 20));
		program.write_dword(0x1f8010d0, address);
		program.write_dword(0x1f8010d4, words);
		program.write_dword(0x1f8010d8, 0x01000000);
	};
	for (u32 a = 0x7fff0; a < 0x80020; a += 4)
		program.write_dword(a, 0x11111111);
	start(0x80000, 4);
	EXPECT_EQ(8U, board.calls().size());
	for (u32 a = 0x7fff0; a < 0x80020; a += 4)
		EXPECT_EQ((a >= 0x80000 && a < 0x80010) ? 0x5aa55aa5U : 0x11111111U, program.read_dword(a)) << std::hex << a;

	program.write_dword(0x8000, 0x11111111);
	start(0x8000, 4);
	EXPECT_TRUE(board.calls().empty());
	EXPECT_EQ(0x11111111U, program.read_dword(0x8000));
	EXPECT_EQ(1, board.rig().logged("skip read to BIOS area\n"));

	board.state().dma_write(board.ram(), 0x80000, 4);
	EXPECT_EQ(1, board.rig().logged("DMA write from 00080000 for 16 bytes\n"));
	EXPECT_TRUE(board.calls().empty());
}

// A block that runs past the end of RAM: the disk gives every word, RAM
// takes those that fit and nothing wraps round to its start.
TEST(AtariBoard, DmaPastTheEndOfRamWritesNothingOutside)
{
	atari_board board;
	const psxdma_ram &ram = board.ram();
	ASSERT_EQ(0x800000U, ram.bytes());
	for (u32 a = 0; a < 0x20; a += 4)
		ram.write_word(a, 0x11111111);
	ram.write_word(0x7ffff8, 0x22222222);
	ram.write_word(0x7ffffc, 0x22222222);
	board.card().answer = 0x7777;
	board.state().dma_read(ram, 0x7ffffa, 4);
	EXPECT_EQ(8U, board.calls().size());
	EXPECT_EQ(0x77772222U, ram.read_word(0x7ffff8));
	EXPECT_EQ(0x77777777U, ram.read_word(0x7ffffc));
	for (u32 a = 0; a < 0x20; a += 4)
		EXPECT_EQ(0x11111111U, ram.read_word(a)) << std::hex << a;
	board.state().dma_read(ram, 0x80000, 0);
	EXPECT_TRUE(board.calls().empty());
}

// 0.6 s after it was last armed the watchdog soft-resets the machine; a
// write to either half of 0x1f000000 arms it again.
TEST(AtariBoard, WatchdogSoftResetsAfterSixTenthsOfASecond)
{
	atari_board board;
	board.rig().advance(attotime::from_msec(590));
	EXPECT_EQ(0, board.rig().logged(WATCHDOG_TEXT));
	board.rig().advance(attotime::from_msec(20));
	EXPECT_EQ(1, board.rig().logged(WATCHDOG_TEXT)) << "armed by its reset";

	atari_board kicked;
	kicked.rig().advance(attotime::from_msec(300));
	kicked.program().write_word(0x1f000002, 0);
	kicked.rig().advance(attotime::from_msec(590));
	EXPECT_EQ(0, kicked.rig().logged(WATCHDOG_TEXT));
	kicked.program().write_word(0x1f000000, 0);
	kicked.rig().advance(attotime::from_msec(590));
	EXPECT_EQ(0, kicked.rig().logged(WATCHDOG_TEXT));
	kicked.rig().advance(attotime::from_msec(20));
	EXPECT_EQ(1, kicked.rig().logged(WATCHDOG_TEXT));
}

TEST(AtariSystems, RecordsAndRomLayout)
{
	struct record_case { const char *name, *parent, *title; u32 flags; bool imperfect; ioport_constructor ports; const char *regions; };
	static const record_case s_cases[] = {
		{ "coh1000w", "0", "Atari PSX", 0x208, false, construct_ioport_zn,
				"\nroms 200000 32 erased\ncat702_2 8 8 copy:cat702_1" },
		{ "primrag2", "coh1000w", "Primal Rage 2 (Ver 0.36a)", 0x048, true, construct_ioport_primrag2,
				"\nroms 200000 32 primrag2_roms_0.bin@0+80000i primrag2_roms_1.bin@1+80000i"
				" primrag2_roms_2.bin@100000+80000i primrag2_roms_3.bin@100001+80000i"
				"\nide:0:hdd:image disk primrag2@0+0\ncat702_2 8 8 primrag2_cat702_2_0.bin@0+8" } };
	for (const record_case &c : s_cases)
	{
		const game_driver &driver = zn_test::system(c.name);
		EXPECT_STREQ(c.parent, driver.parent) << c.name;
		EXPECT_STREQ("1996", driver.year) << c.name;
		EXPECT_STREQ("Atari", driver.manufacturer) << c.name;
		EXPECT_STREQ(c.title, driver.type.fullname()) << c.name;
		EXPECT_EQ(c.flags, u32(driver.flags)) << c.name;
		EXPECT_EQ(c.imperfect ? u32(device_feature::SOUND) : 0U, u32(driver.type.imperfect_features())) << c.name;
		EXPECT_EQ(typeid(primrag2_state), driver.type.type()) << c.name;
		EXPECT_EQ(c.ports, driver.ipt) << c.name;
		EXPECT_EQ(std::string("\nmaincpu:rom 80000 32 msm27c402zb.ic353@0+80000"
				"\ncat702_1 8 8 tw01.ic652@0+8"
				"\nupd78081 2000 8 78081g503.ic655@0+2000") + c.regions, zn_test::layout(driver.rom)) << c.name;
	}
	// the disk must be there: only the MCU's program has no good dump
	for (const tiny_rom_entry *rom = zn_test::system("primrag2").rom; rom->type() != ROMENTRYTYPE_END; ++rom)
	{
		if (rom->type() == ROMENTRYTYPE_LOAD)
		{
			EXPECT_STREQ(!std::strcmp(rom->name, "78081g503.ic655") ? "!" : "", rom->hashdata) << rom->name;
		}
	}
}

} // anonymous namespace
