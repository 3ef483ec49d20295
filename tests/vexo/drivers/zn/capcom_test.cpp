// The Capcom board's sound side: its Z80 runs capcom_qsound.asm (assembled
// by z80asm when the test runs) from the "audiocpu" region the test fills,
// with the main CPU still; the commands go in through the main CPU's space
// and the results are read from the Z80's RAM through its own space.
#include "zn_rig.h"

#include "drivers/zn/capcom.h"

#include "cpu/z80/z80.h"
#include "sound/qsoundhle.h"

#include "test_command.h"
#include "test_tempdir.h"
#include "test_z80asm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

template <class Base>
class capcom_test_state : public Base
{
public:
	using Base::Base;

	void configure(machine_config &config)
	{
		Base::coh1000c(config);
		config.device<cpu_device>("maincpu")->set_disabled();
	}
};

using zn1_test_state = capcom_test_state<zn1_state>;
using glpracr_test_state = capcom_test_state<glpracr_state>;

} // anonymous namespace

SYSTEM_DRIVER_RECORD(zncapcom, 0, "2026", "Vexo", zn1_test_state, configure, construct_ioport_zn, empty_init, nullptr, 0, "Capcom test board", __FILE__)
SYSTEM_DRIVER_RECORD(zncapcomgl, 0, "2026", "Vexo", glpracr_test_state, configure, construct_ioport_zn, empty_init, nullptr, 0, "Capcom test board, Z80 held", __FILE__)

namespace {

constexpr u32 BANKED_BYTES = 0x2400000;
constexpr u32 ROM_ENTRY = 0x400000;
constexpr u32 AUDIO_BYTES = 0x40000;
constexpr u32 SOUND_ENTRY = 0x4000;

// the program's results in the Z80's RAM
constexpr offs_t NMIS = 0xf000, IRQS = 0xf001, IRQS_DI = 0xf002, IRQS_EI = 0xf003;
constexpr offs_t BANK0 = 0xf004, BANK1 = 0xf005, READY = 0xf006, SOUNDING = 0xf007;
constexpr offs_t COMMANDS = 0xf010;

// each ROM bank entry's first word, each sound bank entry's first byte names it
u32 rom_mark(u32 offset) { return 0xb0b00000 | (offset >> 22); }
u8 sound_mark(int entry) { return u8(0x80 + entry); }

// The DSP's program as far as the tests need it: the pan table's dry
// gains of the reset pan position, so that voice 0 sounds on both sides.
std::vector<u8> dsp_program()
{
	std::vector<u8> image(0x2000, 0);
	for (u32 word : { 0x120u, 0x120u + 0xc4u })
	{
		image[2 * word] = 0x00;
		image[2 * word + 1] = 0xe0; // -0x2000
	}
	return image;
}

class capcom_board
{
public:
	capcom_board(const game_driver &driver, const std::vector<u8> &program)
		: m_rig(setup(driver))
	{
		std::filesystem::create_directories(m_roms.file("qsound_hle"));
		std::vector<u8> const dsp = dsp_program();
		std::ofstream(m_roms.file("qsound_hle/dl-1425.bin"), std::ios::binary).write(reinterpret_cast<const char *>(dsp.data()), std::streamsize(dsp.size()));
		m_rig.config().options().set_value(OPTION_MEDIAPATH, m_roms.path().c_str(), 100);

		memory_manager &memory = m_rig.machine().memory();
		u8 *const banked = memory.region_alloc(":bankedroms", BANKED_BYTES, 4, ENDIANNESS_LITTLE)->base();
		std::memset(banked, 0, BANKED_BYTES);
		for (u32 offset = 0; offset < BANKED_BYTES; offset += ROM_ENTRY)
			put(banked + offset, rom_mark(offset));
		u8 *const country = memory.region_alloc(":countryrom", 0x80000, 4, ENDIANNESS_LITTLE)->base();
		std::memset(country, 0, 0x80000);
		put(country, 0xc0c0c0c0);

		u8 *const audio = memory.region_alloc(":audiocpu", AUDIO_BYTES, 1, ENDIANNESS_LITTLE)->base();
		std::fill(audio, audio + AUDIO_BYTES, 0);
		std::copy(program.begin(), program.end(), audio);
		for (int entry = 0; 0x8000 + (entry + 1) * SOUND_ENTRY <= AUDIO_BYTES; ++entry)
			audio[0x8000 + entry * SOUND_ENTRY] = sound_mark(entry);

		// a square wave of 16 bytes up and 16 down
		u8 *const samples = memory.region_alloc(":qsound", 0x400000, 1, ENDIANNESS_LITTLE)->base();
		std::memset(samples, 0, 0x400000);
		std::fill(samples, samples + 16, 0x40);
		std::fill(samples + 16, samples + 32, 0xc0);
		m_rig.start();
	}

	zn_test::zn_rig &rig() { return m_rig; }
	address_space &program() { return m_rig.program(); }
	cpu_device &z80() { return m_rig.device<cpu_device>("audiocpu"); }
	u8 ram(offs_t address) { return z80().space(AS_PROGRAM).read_byte(address); }
	void run_ms(int ms) { m_rig.advance(attotime::from_msec(ms)); }
	void command(u8 data) { program().write_byte(0x1fb60000, data); }

	// the loudest the Q-Sound device's output was at the ends of count steps of 1 ms
	int loudest(int count)
	{
		qsound_hle_device &qsound = m_rig.device<qsound_hle_device>("qsound");
		int result = 0;
		for (int i = 0; i < count; ++i)
		{
			run_ms(1);
			qsound.stream()->update();
			for (const emu_test::saved_item &item : emu_test::saved_items(qsound))
			{
				if (item.item != "m_out")
					continue;
				const s16 *const out = static_cast<const s16 *>(item.data);
				result = std::max({ result, std::abs(int(out[0])), std::abs(int(out[1])) });
			}
		}
		return result;
	}

private:
	static zn_test::rig_setup setup(const game_driver &driver)
	{
		zn_test::rig_setup result;
		result.driver = &driver;
		return result;
	}
	static void put(u8 *at, u32 word) { std::memcpy(at, &word, 4); }

	vexo_test::temp_dir m_roms{ "capcom_roms" };
	zn_test::zn_rig m_rig;
};

std::vector<u8> assemble(const char *name)
{
	std::string error;
	std::vector<u8> program = vexo_test::assemble_z80(std::string("drivers/zn/sound/") + name, error);
	EXPECT_FALSE(program.empty()) << error;
	return program;
}

// a Z80 program of one instruction, jumping to itself
const std::vector<u8> s_loop = { 0x18, 0xfe };

TEST(CapcomBoard, BanksAfterResetAndPastTheirRegions)
{
	capcom_board board(driver_zncapcom, s_loop);
	address_space &program = board.program();
	address_space &z80 = board.z80().space(AS_PROGRAM);
	EXPECT_EQ(rom_mark(0), program.read_dword(0x1f000000)) << "the fixed window";
	EXPECT_EQ(rom_mark(ROM_ENTRY), program.read_dword(0x1f400000)) << "entry 0 is the second 4 MB";
	EXPECT_EQ(sound_mark(0), z80.read_byte(0x8000));
	for (int entry = 0; entry < 16; ++entry)
	{
		program.write_byte(0x1fb00000, u8(0xf0 | entry));
		z80.write_byte(0xd003, u8(0x30 | entry));
		bool const rom_backed = entry < 8, sound_backed = entry < 14;
		EXPECT_EQ(rom_backed ? rom_mark(ROM_ENTRY * u32(entry + 1)) : 0xffffffffU, program.read_dword(0x1f400000)) << "rombank " << entry;
		EXPECT_EQ(rom_backed ? 0U : 0xffffffffU, program.read_dword(0x1f7ffffc)) << "rombank " << entry;
		EXPECT_EQ(sound_backed ? sound_mark(entry) : 0xff, z80.read_byte(0x8000)) << "soundbank " << entry;
		EXPECT_EQ(sound_backed ? 0x00 : 0xff, z80.read_byte(0xbfff)) << "soundbank " << entry;
	}
	EXPECT_EQ(0xc0c0c0c0U, program.read_dword(0x1fb80000));
	EXPECT_EQ(0xffffU, program.read_word(0x1fb40010));
	EXPECT_EQ(0xffffU, program.read_word(0x1fb40020));
}

class CapcomSound : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!vexo_test::have_command("z80asm"))
			GTEST_SKIP() << "needs z80asm";
	}
};

TEST_F(CapcomSound, InterruptHeldWhileDisabledIsTakenOnce)
{
	capcom_board board(driver_zncapcom, assemble("capcom_qsound.asm"));
	board.run_ms(30);
	ASSERT_EQ(1, board.ram(READY)) << "the program set its voice";
	EXPECT_EQ(0, board.ram(IRQS_DI)) << "three periods with interrupts off";
	EXPECT_EQ(1, board.ram(IRQS_EI)) << "one interrupt for them, taken at once";

	u8 const before = board.ram(IRQS);
	board.run_ms(100);
	EXPECT_NEAR(25, board.ram(IRQS) - before, 1) << "250 Hz";
}

TEST_F(CapcomSound, SoundBankSelectedByTheProgram)
{
	capcom_board board(driver_zncapcom, assemble("capcom_qsound.asm"));
	board.run_ms(30);
	EXPECT_EQ(sound_mark(0), board.ram(BANK0)) << "0x8000 shows offset 0x8000";
	EXPECT_EQ(sound_mark(1), board.ram(BANK1)) << "0x21 selects entry 1, offset 0xc000";
}

TEST_F(CapcomSound, EachCommandTakenOnceThroughNmi)
{
	capcom_board board(driver_zncapcom, assemble("capcom_qsound.asm"));
	board.run_ms(30);
	ASSERT_EQ(1, board.ram(READY));
	EXPECT_EQ(0, board.ram(NMIS));
	int const silent = board.loudest(10);
	EXPECT_EQ(0, silent) << "no volume before the first command";

	const u8 commands[] = { 0x42, 0x17, 0x42 };
	for (int n = 0; n < 3; ++n)
	{
		board.command(commands[n]);
		board.run_ms(1);
		EXPECT_EQ(n + 1, board.ram(NMIS)) << "command " << n;
		EXPECT_EQ(commands[n], board.ram(COMMANDS + offs_t(n))) << "port 0x1200 read the latch";
		EXPECT_EQ(LINE_CLEAR, board.z80().line_state(LINE_NMI)) << "the read dropped the NMI";
		board.run_ms(4);
		EXPECT_EQ(n + 1, board.ram(NMIS)) << "taken once";
	}
	EXPECT_EQ(1, board.ram(SOUNDING));
	EXPECT_LT(327, board.loudest(10)) << "voice 0 plays the sample ROM's square wave";
}

TEST_F(CapcomSound, StateRestoresBothBanks)
{
	capcom_board board(driver_zncapcom, assemble("capcom_qsound.asm"));
	board.run_ms(30);
	board.program().write_byte(0x1fb00000, 0x05);
	std::vector<u8> const state = board.rig().take_state();
	emu_test::machine_access::reset(board.rig().machine());
	EXPECT_EQ(rom_mark(ROM_ENTRY), board.program().read_dword(0x1f400000));
	EXPECT_EQ(sound_mark(0), board.ram(0x8000));
	ASSERT_EQ(STATERR_NONE, board.rig().give_state(state));
	EXPECT_EQ(rom_mark(6 * ROM_ENTRY), board.program().read_dword(0x1f400000));
	EXPECT_EQ(sound_mark(1), board.ram(0x8000));
}

// The glpracr board's Z80 never leaves reset, whatever its region holds: a
// program whose first instructions write its RAM leaves it as it was. The
// held Z80's time still passes, so its cycle count is no witness.
TEST(CapcomBoard, GlpracrZ80RunsNothingAlsoAfterASoftReset)
{
	const std::vector<u8> marker = { 0x3e, 0x5a, 0x32, 0x00, 0xf0, 0x18, 0xfe }; // ld a,0x5a; ld (0xf000),a; jr $
	capcom_board board(driver_zncapcomgl, marker);
	z80_device &z80 = board.rig().device<z80_device>("audiocpu");
	for (int pass = 0; pass < 2; ++pass)
	{
		board.run_ms(20);
		EXPECT_EQ(0, board.ram(0xf000)) << "pass " << pass;
		EXPECT_EQ(0U, z80.pcbase()) << "pass " << pass;
		EXPECT_TRUE(z80.suspended(SUSPEND_REASON_RESET)) << "pass " << pass;
		EXPECT_EQ(LINE_ASSERT, z80.line_state(LINE_RESET)) << "pass " << pass;
		emu_test::machine_access::soft_reset(board.rig().machine());
	}
}

} // anonymous namespace
