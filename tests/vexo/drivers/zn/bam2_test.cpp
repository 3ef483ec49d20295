// The Metro board with its main CPU still: the fixed window and the bank
// over a 44 MB ROM board the test fills, the microcontroller's registers as
// bam2_state answers them, the read at 0x1fa20000 beside the coin write, and
// the record and ROM layout of "bam2".
#include "zn_rig.h"
#include "zn_system_view.h"

#include "drivers/zn/bam2.h"
#include "drivers/zn/zn_ports.h"

#include "media/romentry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

class bam2_test_state : public bam2_state
{
public:
	using bam2_state::bam2_state;

	void configure(machine_config &config)
	{
		bam2(config);
		config.device<cpu_device>("maincpu")->set_disabled();
	}
};

} // anonymous namespace

SYSTEM_DRIVER_RECORD(znbam2, 0, "2026", "Vexo", bam2_test_state, configure, construct_ioport_zn, empty_init, nullptr, 0, "Metro test board", __FILE__)

namespace {
namespace bam2_checks {

constexpr u32 ENTRY = 0x400000;
constexpr u32 BANKED_BYTES = 0x2c00000;
constexpr int BACKED_ENTRIES = 11;
constexpr offs_t FIXED = 0x1f000000;
constexpr offs_t BANK = 0x1f400000;
constexpr offs_t BANK_LAST = 0x1f7ffffc;
constexpr offs_t MCU = 0x1fb00000;
constexpr offs_t MCU_COMMAND = 0x1fb00002;
constexpr offs_t MCU_STATUS = 0x1fb00004;

// every 4 MB entry's first and last words name it
u32 first_word(int entry) { return 0xb2000000 | u32(entry); }
u32 last_word(int entry) { return 0x2b000000 | u32(entry); }

class bam2_board
{
public:
	bam2_board()
		: m_rig(setup())
	{
		u8 *const rom = m_rig.machine().memory().region_alloc(":bankedroms", BANKED_BYTES, 4, ENDIANNESS_LITTLE)->base();
		std::memset(rom, 0, BANKED_BYTES);
		for (int entry = 0; entry < BACKED_ENTRIES; ++entry)
		{
			const u32 first = first_word(entry), last = last_word(entry);
			std::memcpy(rom + entry * ENTRY, &first, 4);
			std::memcpy(rom + entry * ENTRY + ENTRY - 4, &last, 4);
		}
		m_rig.start();
	}

	zn_test::zn_rig &rig() { return m_rig; }
	address_space &program() { return m_rig.program(); }
	u16 status() { return program().read_word(MCU_STATUS); }

private:
	static zn_test::rig_setup setup()
	{
		zn_test::rig_setup result;
		result.driver = &driver_znbam2;
		return result;
	}

	zn_test::zn_rig m_rig;
};

// Reset selects entry 1, so the two windows show the first 8 MB in one
// piece; register 0 selects by its low four bits, and the entries past the
// 44 MB read 0xff.
TEST(Bam2Board, BankWindowAndItsSelect)
{
	bam2_board board;
	address_space &program = board.program();
	EXPECT_EQ(first_word(0), program.read_dword(FIXED));
	EXPECT_EQ(last_word(0), program.read_dword(0x1f3ffffc));
	EXPECT_EQ(first_word(1), program.read_dword(BANK));
	EXPECT_EQ(last_word(1), program.read_dword(BANK_LAST));

	struct select_case { u16 data; int entry; };
	static constexpr select_case s_cases[] = { { 0x0013, 3 }, { 0x0000, 0 }, { 0x000a, 10 }, { 0x000b, 11 }, { 0xfff5, 5 }, { 0x000f, 15 } };
	for (const select_case &c : s_cases)
	{
		program.write_word(MCU, c.data);
		bool const backed = c.entry < BACKED_ENTRIES;
		EXPECT_EQ(backed ? first_word(c.entry) : 0xffffffffU, program.read_dword(BANK)) << std::hex << c.data;
		EXPECT_EQ(backed ? last_word(c.entry) : 0xffffffffU, program.read_dword(BANK_LAST)) << std::hex << c.data;
		EXPECT_EQ(first_word(0), program.read_dword(FIXED)) << "the fixed window stays";
	}

	// a reset selects entry 1 again; the last command outlives it
	program.write_word(MCU_COMMAND, 0x001c);
	emu_test::machine_access::reset(board.rig().machine());
	EXPECT_EQ(first_word(1), program.read_dword(BANK));
	EXPECT_EQ(1, board.status());
}

// The status follows the last command only: 1 after 0x001c or 0x007f, 4
// before any command and after every other.
TEST(Bam2Board, StatusFollowsTheLastCommand)
{
	bam2_board board;
	address_space &program = board.program();
	EXPECT_EQ(4, board.status()) << "before any command";
	EXPECT_EQ(4U, program.read_dword(MCU_STATUS)) << "bits 16-31 are register 3's 0";
	struct command_case { u16 command; u16 status; };
	static constexpr command_case s_cases[] = {
		{ 0x001c, 1 }, { 0x0006, 4 }, { 0x007f, 1 }, { 0x007e, 4 }, { 0x011c, 4 }, { 0x001c, 1 }, { 0x0000, 4 },
	};
	for (const command_case &c : s_cases)
	{
		program.write_word(MCU_COMMAND, c.command);
		EXPECT_EQ(c.status, board.status()) << std::hex << c.command;
	}
	// registers 2 and 3 take nothing, 1 and 3 read 0
	program.write_word(MCU_COMMAND, 0x007f);
	program.write_dword(MCU_STATUS, 0x00070007);
	EXPECT_EQ(1, board.status());
	EXPECT_EQ(0, program.read_word(MCU_COMMAND));
	EXPECT_EQ(0, program.read_word(0x1fb00006));

	// one 32-bit write is a bank select and a command
	program.write_dword(MCU, 0x00070003);
	EXPECT_EQ(first_word(3), program.read_dword(BANK));
	EXPECT_EQ(4, board.status());
	EXPECT_EQ(1, board.rig().logged("BAM2 MCU command: 0007 (PC bfc00000)\n"));

	// a state keeps the command and the entry
	std::vector<u8> const state = board.rig().take_state();
	program.write_dword(MCU, 0x001c0005);
	ASSERT_EQ(STATERR_NONE, board.rig().give_state(state));
	EXPECT_EQ(4, board.status());
	EXPECT_EQ(first_word(3), program.read_dword(BANK));
}

TEST(Bam2Board, PortAndStatusReadsLogTheirMask)
{
	bam2_board board;
	address_space &program = board.program();
	EXPECT_EQ(0, program.read_word(MCU));
	EXPECT_EQ(1, board.rig().logged("BAM2 MCU port 0 read @ PC bfc00000 mask 0000ffff\n"));
	EXPECT_EQ(4, program.read_byte(MCU_STATUS));
	EXPECT_EQ(1, board.rig().logged("BAM2 MCU status read @ PC bfc00000 mask 000000ff\n"));
	program.read_word(MCU_COMMAND);
	program.read_word(0x1fb00006);
	EXPECT_EQ(0, board.rig().logged("BAM2 MCU command")) << "registers 1 and 3 read quietly";
	EXPECT_EQ(2, board.rig().logged("BAM2 MCU"));
}

// 0x1fa20000 reads 0; a byte written there still reaches the coin handler.
TEST(Bam2Board, UnknownReadBesideTheCoinWrite)
{
	bam2_board board;
	address_space &program = board.program();
	program.write_byte(0x1fa20000, 0xa5);
	EXPECT_EQ(1, board.rig().logged("coin_w 000000a5\n"));
	EXPECT_EQ(0, program.read_word(0x1fa20000));
	EXPECT_EQ(0U, program.read_dword(0x1fa20000) & 0xffff);
}

TEST(Bam2Systems, RecordAndRomLayout)
{
	const game_driver &driver = zn_test::system("bam2");
	EXPECT_STREQ("coh1002e", driver.parent);
	EXPECT_STREQ("1999", driver.year);
	EXPECT_STREQ("Metro / Enix / Namco", driver.manufacturer);
	EXPECT_STREQ("Bust a Move 2 - Dance Tengoku Mix (Japanese ROM ver. 1999/07/17 10:00:00)", driver.type.fullname());
	EXPECT_EQ(0x048U, u32(driver.flags));
	EXPECT_EQ(u32(device_feature::SOUND), u32(driver.type.imperfect_features()));
	EXPECT_EQ(typeid(bam2_state), driver.type.type());
	EXPECT_EQ(construct_ioport_zn, driver.ipt);

	std::string banked = "\nbankedroms 2c00000 32";
	for (int n = 0; n < BACKED_ENTRIES; ++n)
		banked += " bam2_bankedroms_" + std::to_string(n) + ".bin@" + (std::ostringstream() << std::hex << n * ENTRY).str() + "+400000";
	EXPECT_EQ("\nmaincpu:rom 80000 32 m27c402cz-54.ic353@0+80000"
			"\ncat702_1 8 8 et01.ic652@0+8"
			"\nupd78081 2000 8 78081g503.ic655@0+2000" + banked +
			"\nh83644 8000 8 hd64f3644.u2@0+8000"
			"\nata:0:hdd:image disk bam2@0+0"
			"\ncat702_2 8 8 bam2_cat702_2_0.bin@0+8", zn_test::layout(driver.rom));
	// no good dump is known of the two microcontrollers' programs; the disk must be there
	for (const tiny_rom_entry *rom = driver.rom; rom->type() != ROMENTRYTYPE_END; ++rom)
	{
		if (rom->type() != ROMENTRYTYPE_LOAD)
			continue;
		bool const undumped = !std::strcmp(rom->name, "hd64f3644.u2") || !std::strcmp(rom->name, "78081g503.ic655");
		EXPECT_STREQ(undumped ? "!" : "", rom->hashdata) << rom->name;
	}
}

} // namespace bam2_checks
} // anonymous namespace
