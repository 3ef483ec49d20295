// The Raizing boards: the security select with its bank, the sound latch and
// interrupt as the 68000 sees them, its map's ignored writes, and the
// bootleg's OKI window and microcontroller, with the main CPU still. The
// 68000 runs raizing_sound.m68k, assembled when the test runs.
#include "zn_rig.h"

#include "drivers/zn/raizing.h"

#include "test_m68kasm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes the board's real configuration and only stops the main CPU, so that main bus accesses come
// from the test alone and cannot race with a running program.
class raizing_test_state : public raizing_zn_state
{
public:
	using raizing_zn_state::raizing_zn_state;

	void configure(machine_config &config)
	{
		// Must come first: it adds the "maincpu" device that the next line looks up.
		coh1002e(config);
		config.device<cpu_device>("maincpu")->set_disabled();
	}
};

// The same arrangement around the bootleg's configuration, which has its own state class.
class beastrzrb_test_state : public beastrzrb_state
{
public:
	using beastrzrb_state::beastrzrb_state;

	void configure(machine_config &config)
	{
		beastrzrb(config);
		config.device<cpu_device>("maincpu")->set_disabled();
	}
};

} // anonymous namespace

// The records stand outside the anonymous namespaces, between two of them. raizing_board::setup
// picks one of the two by its driver_ symbol.
SYSTEM_DRIVER_RECORD(znraizing, 0, "2026", "Vexo", raizing_test_state, configure, construct_ioport_znt, empty_init, nullptr, 0, "Raizing test board", __FILE__)
SYSTEM_DRIVER_RECORD(znbeastb, 0, "2026", "Vexo", beastrzrb_test_state, configure, construct_ioport_znt, empty_init, nullptr, 0, "Raizing bootleg test board", __FILE__)

namespace {
namespace raizing_checks {

constexpr u32 ENTRY = 0x800000;
// Exactly three entries, 3 * 0x800000 = 0x1800000, so the fourth one, entry 3, would begin right
// at the region's end.
constexpr u32 BANKED_BYTES = 0x1800000;

// every entry's first word names it
u32 first_word(int entry) { return 0xe0e00000 | u32(entry); }

// Owns the running machine, and the references its accessors return are good only while the board
// lives. The constructor creates the machine, then fills the ROM regions by hand, and starts it
// last.
class raizing_board
{
public:
	// program: the 68000's image, or nothing for a CPU held still
	explicit raizing_board(bool bootleg, const std::vector<u8> &program = {})
		: m_rig(setup(bootleg))
	{
		running_machine &machine = m_rig.machine();
		memory_region &banked = *machine.memory().region_alloc(":bankedroms", BANKED_BYTES, 4, ENDIANNESS_LITTLE);
		std::memset(banked.base(), 0, BANKED_BYTES);
		for (u32 entry = 0; entry < 3; ++entry)
		{
			u32 const word = first_word(int(entry));
			std::memcpy(banked.base() + entry * ENTRY, &word, 4);
		}
		u8 *const audio = machine.memory().region_alloc(":audiocpu", 0x80000, 1, ENDIANNESS_LITTLE)->base();
		// Zeros matter beyond being defined: the map test expects to read them back, and the
		// bootleg's microcontroller executes them. An image laid over them may take up to 0x80000
		// bytes, and its bytes 0 and 1 land at 1 and 0.
		std::fill(audio, audio + 0x80000, 0x00);
		// the little-endian region holds each of the bus's words low byte first
		for (std::size_t i = 0; i < program.size(); ++i)
			audio[i ^ 1] = program[i];
		if (bootleg)
		{
			// each 64 KB of the OKI's ROM carries its number
			u8 *const oki = machine.memory().region_alloc(":oki", 0x100000, 1, ENDIANNESS_LITTLE)->base();
			// Multiplying by 0x11 gives each of the sixteen blocks a different byte, so the same
			// offset never reads alike in two blocks. Offset 0x21234 holds 0x22 ^ 0x34 = 0x16.
			for (u32 i = 0; i < 0x100000; ++i)
				oki[i] = u8((i >> 16) * 0x11 ^ (i & 0xff));
		}
		else
			std::fill_n(machine.memory().region_alloc(":ymf", 0x400000, 1, ENDIANNESS_LITTLE)->base(), 0x400000, 0x00);
		// After the regions, because devices look them up when the machine starts.
		m_rig.start();
		// Without a program the 68000 would run zeros and could disturb the RAM and interrupt line
		// under test. The bootleg's CPU is left running even then, as its test watches the program
		// counter.
		if (program.empty() && !bootleg)
			audiocpu().suspend(SUSPEND_REASON_DISABLE, true);
	}

	zn_test::zn_rig &rig() { return m_rig; }
	address_space &program() { return m_rig.program(); }
	cpu_device &audiocpu() { return m_rig.device<cpu_device>("audiocpu"); }
	address_space &sound() { return audiocpu().space(AS_PROGRAM); }

private:
	// Static, since it runs while m_rig is still being built and no member may be used yet.
	static zn_test::rig_setup setup(bool bootleg)
	{
		zn_test::rig_setup result;
		result.driver = bootleg ? &driver_znbeastb : &driver_znraizing;
		return result;
	}

	zn_test::zn_rig m_rig;
};

TEST(RaizingBoard, SecuritySelectPicksTheBank)
{
	struct select_case { u8 data; s32 cat702, znmcu; int entry; };
	// In these rows the entry equals the low two bits, as 0x8e & 3 = 2. With all bits of 0x8c set
	// both cat702 are at 1 and the znmcu at 0; with none set it is the other way round.
	static constexpr select_case s_cases[] = { { 0x8e, 1, 0, 2 }, { 0x01, 0, 1, 1 }, { 0x8c, 1, 0, 0 }, { 0x03, 0, 1, 3 } };
	for (bool bootleg : { false, true })
	{
		raizing_board board(bootleg);
		address_space &program = board.program();
		EXPECT_EQ(first_word(0), program.read_dword(0x1f000000)) << "reset selects entry 0";
		for (const select_case &c : s_cases)
		{
			program.write_byte(0x1fa10300, c.data);
			zn_test::zn_rig &rig = board.rig();
			EXPECT_EQ(c.cat702, rig.saved_int(rig.device("cat702_1"), "m_select")) << std::hex << int(c.data);
			EXPECT_EQ(c.cat702, rig.saved_int(rig.device("cat702_2"), "m_select")) << std::hex << int(c.data);
			EXPECT_EQ(c.znmcu, rig.saved_int(rig.device("znmcu"), "m_select")) << std::hex << int(c.data);
			EXPECT_EQ(c.data, program.read_byte(0x1fa10300)) << "the base board's read stays";
			// entry 3 lies past the 24 MB region and reads erased bytes
			EXPECT_EQ(c.entry < 3 ? first_word(c.entry) : 0xffffffffU, program.read_dword(0x1f000000)) << std::hex << int(c.data);
		}
		// The last row left entry 3 selected, so reading entry 0 afterwards can only come from the
		// reset.
		emu_test::machine_access::reset(board.rig().machine());
		EXPECT_EQ(first_word(0), program.read_dword(0x1f000000)) << "reset selects entry 0 again";
	}
}

TEST(RaizingBoard, SoundCpuMap)
{
	raizing_board board(false);
	address_space &sound = board.sound();
	sound.set_log_unmap(true); // the rig runs without the log option
	// Drops what start-up logged, so that the emptiness check below covers this test's accesses
	// alone.
	board.rig().log().clear();
	// writes into the ROM and past the YMF271 fall away
	u8 const *const rom = board.rig().machine().root_device().memregion("audiocpu")->base();
	sound.write_word(0x000100, 0x1234);
	sound.write_word(0x07fffe, 0x5678);
	sound.write_word(0x100020, 0x9abc);
	sound.write_word(0xfffffe, 0xdef0);
	// The OR is zero only if all four bytes are, which covers a word inside the ROM and its last
	// one.
	EXPECT_EQ(0, rom[0x100] | rom[0x101] | rom[0x7fffe] | rom[0x7ffff]);
	EXPECT_EQ(0x0000, sound.read_word(0x000100));
	// front() is evaluated only when the check fails, and then the log has at least one line.
	EXPECT_TRUE(board.rig().log().empty()) << board.rig().log().front();
	sound.write_word(0x0ffff0 + 0x100000, 0x1111);
	EXPECT_EQ(0, board.rig().logged("unmapped")) << "past the chip every write is ignored";
	sound.read_word(0x200000);
	EXPECT_EQ(1, board.rig().logged("unmapped program memory read from 200000")) << "reads there stay unmapped";

	// The first and last word of the RAM, each with its own value, so that a mirror of one onto
	// the other would show.
	sound.write_word(0x080000, 0xbeef);
	sound.write_word(0x0ffffe, 0xcafe);
	EXPECT_EQ(0xbeef, sound.read_word(0x080000));
	EXPECT_EQ(0xcafe, sound.read_word(0x0ffffe));

	// the latch: the main CPU's byte at 0x1fb00000 is the 68000's at 0x180009
	board.program().write_byte(0x1fb00000, 0x5a);
	board.rig().advance(attotime::from_usec(10));
	EXPECT_EQ(0x5a, sound.read_byte(0x180009));
	board.program().write_byte(0x1fb00000, 0xa5);
	board.rig().advance(attotime::from_usec(10));
	// The 68000 is big-endian, so the odd address 0x180009 is the low byte of the word at
	// 0x180008. The upper byte is masked off and not checked.
	EXPECT_EQ(0xa5, sound.read_word(0x180008) & 0xff);
}

TEST(RaizingBoard, SoundInterruptIsHeld)
{
	raizing_board board(false);
	cpu_device &audiocpu = board.audiocpu();
	EXPECT_EQ(LINE_CLEAR, audiocpu.line_state(2));
	board.program().write_byte(0x1fb00004, 0x00);
	board.rig().advance(attotime::from_usec(10));
	// The 68000 is suspended and never acknowledges, so the held line can be seen. In the test
	// with a running program it is clear again by the time it is read.
	EXPECT_EQ(LINE_HOLD, audiocpu.line_state(2));
	board.program().write_byte(0x1fb00004, 0xff);
	board.rig().advance(attotime::from_usec(10));
	EXPECT_EQ(LINE_HOLD, audiocpu.line_state(2)) << "a second write changes nothing";
	EXPECT_EQ(12'000'000U, audiocpu.clock());
}

TEST(RaizingBootleg, OkiWindowAndMicrocontroller)
{
	raizing_board board(true);
	device_t &oki = board.rig().device("oki");
	// The cast to a reference throws if the device has no address space, so a wrong device fails
	// here at once.
	address_space &samples = dynamic_cast<device_memory_interface &>(oki).space(0);
	// First, inner and last byte of the 64 KB window. Block 3 of the ROM would give 0x33 ^ 0x34 =
	// 0x07 at 0x1234 where block 0 gives 0x34, so equality shows that the window starts on block
	// 0.
	for (offs_t offset : { 0x0000U, 0x1234U, 0xffffU })
		EXPECT_EQ(samples.read_byte(offset), samples.read_byte(0x30000 + offset)) << std::hex << offset;
	EXPECT_EQ(u8(2 * 0x11 ^ 0x34), samples.read_byte(0x21234)) << "the fixed 192 KB";
	EXPECT_EQ(1'000'000U, oki.clock());

	// the microcontroller runs its zero-filled ROM; its line 2 stays asserted
	cpu_device &mcu = board.audiocpu();
	board.rig().advance(attotime::from_msec(1));
	EXPECT_NE(0U, mcu.state_int(STATE_GENERIC_PC)) << "NOPs move the PC on";
	board.program().write_byte(0x1fb00004, 0x00);
	board.rig().advance(attotime::from_msec(1));
	EXPECT_EQ(LINE_HOLD, mcu.line_state(2));
	// A second look while the program counter keeps moving: the line is not merely waiting for the
	// next instruction.
	board.rig().advance(attotime::from_msec(1));
	EXPECT_EQ(LINE_HOLD, mcu.line_state(2));
}

// One interrupt per sound_irq_w, however many come before the 68000 takes it;
// each copies the latch and keys the YMF271's group 0.
TEST(RaizingSound, InterruptPerCommandKeysAnFmGroup)
{
	if (!vexo_test::have_m68k_tools())
		GTEST_SKIP() << "needs the m68k binutils";
	std::string error;
	std::vector<u8> const image = vexo_test::assemble_m68000("drivers/zn/sound/raizing_sound.m68k", error);
	// Must be fatal: an empty image would make raizing_board suspend the 68000, and the checks
	// below would then fail for the wrong reason.
	ASSERT_FALSE(image.empty()) << error;
	raizing_board board(false, image);
	zn_test::zn_rig &rig = board.rig();
	address_space &program = board.program();
	address_space &sound = board.sound();
	device_t &ymf = rig.device("ymf");

	// Gives the program time to set itself up. Its RAM then serves as the report: 0x080001 counts
	// interrupts and 0x080000 holds the last command.
	rig.advance(attotime::from_msec(1));
	EXPECT_EQ(0x00, sound.read_byte(0x080001));
	EXPECT_EQ(0, rig.saved_int(ymf, "m_slots[i].active"));

	// The command goes in before the interrupt is raised, so the handler finds the new byte. No
	// time passes between the three writes, so the 68000 cannot take the first interrupt before
	// the second is asked for.
	program.write_byte(0x1fb00000, 0x5a);
	program.write_byte(0x1fb00004, 0x00);
	program.write_byte(0x1fb00004, 0x00);
	rig.advance(attotime::from_msec(1));
	EXPECT_EQ(0x01, sound.read_byte(0x080001)) << "two writes before the acknowledge: one interrupt";
	EXPECT_EQ(0x5a, sound.read_byte(0x080000));
	EXPECT_EQ(LINE_CLEAR, board.audiocpu().line_state(2)) << "dropped when taken";
	EXPECT_EQ(1, rig.saved_int(ymf, "m_slots[i].active")) << "slot 0 keyed";

	program.write_byte(0x1fb00000, 0x33);
	program.write_byte(0x1fb00004, 0x00);
	rig.advance(attotime::from_msec(1));
	// The count goes from 1 to 2, which shows that the line can be raised again after an
	// acknowledge.
	EXPECT_EQ(0x02, sound.read_byte(0x080001));
	EXPECT_EQ(0x33, sound.read_byte(0x080000));
	EXPECT_EQ(0, rig.logged("unmapped")) << "the program stays on the board's map";
}

} // namespace raizing_checks
} // anonymous namespace
