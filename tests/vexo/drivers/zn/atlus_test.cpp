// The Atlus board: the latch word and the bank byte in one main-CPU word,
// the 68000's latch read dropping level 3, and its logged write, with the
// main CPU still. The 68000 runs atlus_sound.m68k, assembled when the test
// runs.
#include "zn_rig.h"

#include "drivers/zn/atlus.h"

#include "test_m68kasm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps the main CPU still, so the tests write its bus themselves and a command arrives when they
// choose.
class atlus_test_state : public atlus_zn_state
{
public:
	using atlus_zn_state::atlus_zn_state;

	void configure(machine_config &config)
	{
		coh1001l(config);
		config.device<cpu_device>("maincpu")->set_disabled();
	}
};

} // anonymous namespace

SYSTEM_DRIVER_RECORD(znatlus, 0, "2026", "Vexo", atlus_test_state, configure, construct_ioport_zn, empty_init, nullptr, 0, "Atlus test board", __FILE__)

namespace {
namespace atlus_checks {

constexpr u32 ENTRY = 0x800000;

// Marks each 8 MB entry with its number, so one read at the bottom of the window tells which is
// selected.
u32 first_word(int entry) { return 0xa71e0000 | u32(entry); }

// The board in one of two modes. Without a program the 68000 is suspended and the test reads and
// writes its bus in its place; with one, the 68000 runs it and the test looks at the results in
// its RAM.
class atlus_board
{
public:
	explicit atlus_board(const std::vector<u8> &program = {}, const std::vector<u8> &samples = {})
		: m_rig(setup())
	{
		running_machine &machine = m_rig.machine();
		// The regions are filled before the start, so the CPU finds its vectors and code there
		// when it comes out of reset.
		memory_region &banked = *machine.memory().region_alloc(":bankedroms", 4 * ENTRY, 4, ENDIANNESS_LITTLE);
		for (u32 entry = 0; entry < 4; ++entry)
		{
			u32 const word = first_word(int(entry));
			std::memcpy(banked.base() + entry * ENTRY, &word, 4);
		}
		// The program must fit in 0x40000 bytes. Its bytes are swapped in pairs on the way in: 12
		// 34 is stored as 34 12, which the 68000 then reads as the word 0x1234.
		u8 *const audio = machine.memory().region_alloc(":audiocpu", 0x40000, 1, ENDIANNESS_LITTLE)->base();
		std::fill(audio, audio + 0x40000, 0x00);
		// the little-endian region holds each of the bus's words low byte first
		for (std::size_t i = 0; i < program.size(); ++i)
			audio[i ^ 1] = program[i];
		// The sample region is sized from the data and is allocated here only when a test brings
		// samples.
		if (!samples.empty())
			std::copy(samples.begin(), samples.end(), machine.memory().region_alloc(":ymz", u32(samples.size()), 1, ENDIANNESS_LITTLE)->base());
		m_rig.start();
		// Comes after the start, once the CPU exists to be suspended. Otherwise it would run the
		// zero-filled region and could touch the latch.
		if (program.empty())
			audiocpu().suspend(SUSPEND_REASON_DISABLE, true);
	}

	zn_test::zn_rig &rig() { return m_rig; }
	address_space &program() { return m_rig.program(); }
	cpu_device &audiocpu() { return m_rig.device<cpu_device>("audiocpu"); }
	address_space &sound() { return audiocpu().space(AS_PROGRAM); }
	// lets the latch's zero-delay write land
	void settle() { m_rig.advance(attotime::from_usec(10)); }

private:
	static zn_test::rig_setup setup()
	{
		zn_test::rig_setup result;
		result.driver = &driver_znatlus;
		return result;
	}

	zn_test::zn_rig m_rig;
};

// The low half of the word is the latch and the byte above it the bank, so 0x00021234 carries
// 0x1234 and entry 2. The masks show that each part works without the other: the low half alone
// leaves entry 0, and the bank byte alone leaves level 3 down.
TEST(AtlusBoard, OneWordCarriesLatchAndBank)
{
	struct lane_case { u32 mask; bool latched; int entry; };
	static constexpr lane_case s_cases[] = {
		{ 0xffffffff, true, 2 },
		{ 0x0000ffff, true, 0 },
		{ 0x00ff0000, false, 2 },
	};
	for (const lane_case &c : s_cases)
	{
		atlus_board board;
		EXPECT_EQ(first_word(0), board.program().read_dword(0x1f000000)) << "reset selects entry 0";
		board.program().write_dword(0x1fb00000, 0x00021234, c.mask);
		board.settle();
		EXPECT_EQ(c.latched ? LINE_ASSERT : LINE_CLEAR, board.audiocpu().line_state(3)) << std::hex << c.mask;
		if (c.latched)
		{
			// A read on the 68000's bus runs the real handler, so it drops level 3 as the CPU's
			// own read would. The settle after it lets the line change arrive.
			EXPECT_EQ(0x1234, board.sound().read_word(0x100000)) << std::hex << c.mask;
			board.settle();
			EXPECT_EQ(LINE_CLEAR, board.audiocpu().line_state(3)) << "the read takes the word";
			EXPECT_EQ(0x1234, board.sound().read_word(0x100000)) << "a second read sees it again";
			board.settle();
			EXPECT_EQ(LINE_CLEAR, board.audiocpu().line_state(3));
		}
		EXPECT_EQ(first_word(c.entry), board.program().read_dword(0x1f000000)) << std::hex << c.mask;
	}
}

// The upper bits are ignored: 0xff selects 3 and 0x05 selects 1. A reset goes back to entry 0.
TEST(AtlusBoard, BankByteTakesTwoBits)
{
	atlus_board board;
	board.program().write_byte(0x1fb00002, 0xff);
	EXPECT_EQ(first_word(3), board.program().read_dword(0x1f000000));
	board.program().write_byte(0x1fb00002, 0x05);
	EXPECT_EQ(first_word(1), board.program().read_dword(0x1f000000));
	emu_test::machine_access::reset(board.rig().machine());
	EXPECT_EQ(first_word(0), board.program().read_dword(0x1f000000));
}

TEST(AtlusBoard, SoundWriteAtTheLatchIsLogged)
{
	atlus_board board;
	board.program().write_word(0x1fb00000, 0x0042);
	board.settle();
	// Written to the upper byte lane alone, to show that the log gives both the data and the mask.
	board.sound().write_word(0x100000, 0xbeef, 0xff00);
	EXPECT_EQ(1, board.rig().logged("coh1001l_sound_unk_w: beef ff00\n"));
	EXPECT_EQ(0x0042, board.sound().read_word(0x100000)) << "the latch keeps the main CPU's word";
	// The RAM at 0x700000 takes writes as usual, so it is the latch's address that is special.
	board.sound().write_word(0x700000, 0x1357);
	EXPECT_EQ(0x1357, board.sound().read_word(0x700000));
	EXPECT_EQ(10'000'000U, board.audiocpu().clock());
}

// Level 3 per command word, dropped by the latch read; the voice it starts
// ends into level 2, which the status read drops.
TEST(AtlusSound, CommandStartsAVoiceWhoseEndInterrupts)
{
	if (!vexo_test::have_m68k_tools())
		GTEST_SKIP() << "needs the m68k binutils";
	std::string error;
	std::vector<u8> const image = vexo_test::assemble_m68000("drivers/zn/sound/atlus_sound.m68k", error);
	ASSERT_FALSE(image.empty()) << error;
	std::vector<u8> samples(0x800000);
	for (std::size_t i = 0; i < samples.size(); ++i)
		samples[i] = u8(0x17 * (i & 0xff) + 0x71);
	atlus_board board(image, samples);
	zn_test::zn_rig &rig = board.rig();
	address_space &sound = board.sound();
	cpu_device &audiocpu = board.audiocpu();
	device_t &ymz = rig.device("ymz");

	// Gives the program time to set itself up. The count must still be 0, so that the 1 seen later
	// belongs to the command.
	rig.advance(attotime::from_msec(1));
	EXPECT_EQ(0x00, sound.read_byte(0x700002));
	// The mask keeps the write to the latch's half of the word and leaves the bank alone.
	board.program().write_dword(0x1fb00000, 0x00001234, 0x0000ffff);
	rig.advance(attotime::from_msec(1));
	EXPECT_EQ(0x01, sound.read_byte(0x700002)) << "level 3 taken once";
	EXPECT_EQ(0x1234, sound.read_word(0x700000));
	EXPECT_EQ(LINE_CLEAR, audiocpu.line_state(3));
	EXPECT_EQ(1, rig.saved_int(ymz, "m_voice[j].playing"));
	// The voice is still playing, so no level 2 interrupt may have been counted yet.
	EXPECT_EQ(0x00, sound.read_byte(0x700003));

	// 0x2000 nibbles at 44.1 kHz: about 186 ms
	rig.advance(attotime::from_msec(300));
	// The voice has stopped by itself. The 300 ms leave a good margin over its 186 ms, so the
	// check does not depend on exact timing.
	EXPECT_EQ(0, rig.saved_int(ymz, "m_voice[j].playing"));
	EXPECT_EQ(0x01, sound.read_byte(0x700003)) << "level 2 taken once";
	EXPECT_EQ(0x01, sound.read_byte(0x700004) & 0x01) << "voice 0's end in the status";
	EXPECT_EQ(LINE_CLEAR, audiocpu.line_state(2)) << "the status read drops it";
	// Still one after the voice has ended, so the level 3 line was not taken a second time.
	EXPECT_EQ(0x01, sound.read_byte(0x700002)) << "no second command";
}

} // namespace atlus_checks
} // anonymous namespace
