// The UEP board's two FIFOs as each CPU's map shows them, the Tecmo bank
// beside them, and the sound Z80 running cbaj_echo.asm (assembled by z80asm
// when the test runs) with the main CPU still.
#include "zn_rig.h"

#include "drivers/zn/cbaj.h"

#include "test_command.h"
#include "test_z80asm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Tests the UEP board with the main CPU disabled, so that the test code plays its part on the bus.
// cbaj_board fills the ROM regions, starts the machine and hands out the main CPU's program space
// and the Z80's port space. The CbajBoard tests leave out the program, which suspends the Z80 and
// lets them drive both ends of the FIFOs by hand. The CbajSound test runs a real program and talks
// to it from the main side only.
class cbaj_test_state : public cbaj_state
{
public:
	using cbaj_state::cbaj_state;

	void configure(machine_config &config)
	{
		// Comes first because it adds the "maincpu" device that the next line looks up.
		cbaj(config);
		config.device<cpu_device>("maincpu")->set_disabled();
	}
};

} // anonymous namespace

SYSTEM_DRIVER_RECORD(zncbaj, 0, "2026", "Vexo", cbaj_test_state, configure, construct_ioport_zn, empty_init, nullptr, 0, "UEP test board", __FILE__)

namespace {

constexpr u32 ENTRY = 0x800000;
constexpr offs_t FIFO = 0x1fb00000;
// Byte lane 3 of the 32-bit word whose lane 0 is the FIFO, so a dword read touches both. The tests
// expect 0x02 while a byte waits and 0x00 when none does.
constexpr offs_t MAIN_STATUS = 0x1fb00003;
constexpr offs_t Z80_FIFO = 0x90;
constexpr offs_t Z80_STATUS = 0x91;

// The regions are filled before start(), so the devices find their data when they come up.
class cbaj_board
{
public:
	explicit cbaj_board(const std::vector<u8> &program = {})
		: m_rig(setup())
	{
		running_machine &machine = m_rig.machine();
		u8 *const audio = machine.memory().region_alloc(":audiocpu", 0x40000, 1, ENDIANNESS_LITTLE)->base();
		std::fill(audio, audio + 0x40000, 0x00);
		std::copy(program.begin(), program.end(), audio);
		// a square wave of 8-bit samples for the voice the program starts
		u8 *const samples = machine.memory().region_alloc(":ymz", 0x800000, 1, ENDIANNESS_LITTLE)->base();
		// Bit 4 of the address picks the level: 16 bytes of 0xa0, then 16 of 0x60, a period of 32
		// bytes.
		for (u32 i = 0; i < 0x800000; ++i)
			samples[i] = (i & 0x10) ? 0x60 : 0xa0;
		memory_region &banked = *machine.memory().region_alloc(":bankedroms", 0x2800000, 4, ENDIANNESS_LITTLE);
		// Each 8 MB entry begins with its own number, so a dword read through the bank window
		// tells which entry is selected. Five entries make up the 0x2800000 bytes.
		for (u32 entry = 0; entry < 5; ++entry)
			std::memcpy(banked.base() + entry * ENTRY, &entry, 4);
		m_rig.start();
		// The zero-filled region would run as NOPs; suspending the CPU leaves the ports to the
		// test alone.
		if (program.empty())
			audiocpu().suspend(SUSPEND_REASON_DISABLE, true);
	}

	zn_test::zn_rig &rig() { return m_rig; }
	address_space &program() { return m_rig.program(); }
	cpu_device &audiocpu() { return m_rig.device<cpu_device>("audiocpu"); }
	address_space &io() { return audiocpu().space(AS_IO); }

private:
	static zn_test::rig_setup setup()
	{
		zn_test::rig_setup result;
		result.driver = &driver_zncbaj;
		return result;
	}

	zn_test::zn_rig m_rig;
};

TEST(CbajBoard, BytesCrossEachWayInOrder)
{
	cbaj_board board;
	address_space &program = board.program();
	address_space &io = board.io();
	EXPECT_EQ(0x00, program.read_byte(MAIN_STATUS));
	EXPECT_EQ(0x00, io.read_byte(Z80_STATUS));

	program.write_byte(FIFO, 0x12);
	program.write_byte(FIFO, 0x34);
	EXPECT_EQ(0x02, io.read_byte(Z80_STATUS));
	EXPECT_EQ(0x02, io.read_byte(Z80_STATUS)) << "a status read pops nothing";
	EXPECT_EQ(0x00, program.read_byte(MAIN_STATUS)) << "nothing came back";
	EXPECT_EQ(0x12, io.read_byte(Z80_FIFO));
	EXPECT_EQ(0x34, io.read_byte(Z80_FIFO));
	EXPECT_EQ(0x00, io.read_byte(Z80_STATUS));

	// the Z80's bytes go to the main CPU only; port 0x190 is port 0x90
	io.write_byte(Z80_FIFO, 0x56);
	io.write_byte(0x100 | Z80_FIFO, 0x78);
	EXPECT_EQ(0x00, io.read_byte(Z80_STATUS));
	EXPECT_EQ(0x00, io.read_byte(0x100 | Z80_STATUS));
	EXPECT_EQ(0x02, program.read_byte(MAIN_STATUS));
	// one word read pops lane 0 and shows the status in lane 3
	EXPECT_EQ(0x02000056U, program.read_dword(FIFO));
	// The dword read took only 0x56, so 0x78 is still waiting.
	EXPECT_EQ(0x02, program.read_byte(MAIN_STATUS));
	EXPECT_EQ(0x78, program.read_byte(FIFO));
	EXPECT_EQ(0x00, program.read_byte(MAIN_STATUS));
	program.write_byte(FIFO, 0x9a);
	EXPECT_EQ(0x02, io.read_byte(0x100 | Z80_STATUS));
	EXPECT_EQ(0x9a, io.read_byte(0x100 | Z80_FIFO));
	EXPECT_EQ(0, board.rig().logged("underflow"));
}

TEST(CbajBoard, EmptyReadsGiveFFAndLog)
{
	cbaj_board board;
	EXPECT_EQ(0xff, board.program().read_byte(FIFO));
	// The message names the FIFO: the main CPU drains cbaj_fifo2, the Z80 drains cbaj_fifo1.
	EXPECT_EQ(1, board.rig().logged("IDT7200 :cbaj_fifo2 fifo_read underflow!"));
	EXPECT_EQ(0xff, board.io().read_byte(Z80_FIFO));
	EXPECT_EQ(1, board.rig().logged("IDT7200 :cbaj_fifo1 fifo_read underflow!"));
	EXPECT_EQ(0x00, board.program().read_byte(MAIN_STATUS));
}

TEST(CbajBoard, ResetEmptiesBothWays)
{
	cbaj_board board;
	board.program().write_byte(FIFO, 1);
	board.io().write_byte(Z80_FIFO, 2);
	// One byte is waiting in each direction here, so a reset that cleared a single FIFO would fail
	// one of the two checks.
	emu_test::machine_access::reset(board.rig().machine());
	EXPECT_EQ(0x00, board.program().read_byte(MAIN_STATUS));
	EXPECT_EQ(0x00, board.io().read_byte(Z80_STATUS));
}

TEST(CbajBoard, TecmoBankAndQuantumStay)
{
	cbaj_board board;
	address_space &program = board.program();
	EXPECT_EQ(0U, program.read_dword(0x1f000000));
	program.write_byte(0x1fb00006, 3);
	// Entry 3 starts at 3 * 0x800000 = 0x1800000, where the constructor stored the number 3.
	EXPECT_EQ(3U, program.read_dword(0x1f000000));
	EXPECT_EQ(0x00, program.read_byte(MAIN_STATUS)) << "the bank byte is no FIFO byte";
	// 1/6000 s is about 167 microseconds, much shorter than the 60 Hz period passed in.
	EXPECT_EQ(attotime::from_hz(6000), board.rig().config().maximum_quantum(attotime::from_hz(60)));
	EXPECT_EQ(4'000'000U, board.audiocpu().clock());
}

TEST(CbajSound, EchoesEachBytePlusOneThenPlays)
{
	if (!vexo_test::have_command("z80asm"))
		GTEST_SKIP() << "needs z80asm";
	std::string error;
	std::vector<u8> const program = vexo_test::assemble_z80("drivers/zn/sound/cbaj_echo.asm", error);
	ASSERT_FALSE(program.empty()) << error;
	cbaj_board board(program);
	address_space &main = board.program();
	device_t &ymz = board.rig().device("ymz");

	// blocks of 100, each answered in full before the next goes
	for (int block = 0; block < 6; ++block)
	{
		// 100 bytes stay within the 256 an IDT7200 holds; all 600 at once would not fit. The
		// values wrap at 8 bits: block 2, byte 56 is 256 and goes out as 0x00.
		for (int i = 0; i < 100; ++i)
			main.write_byte(FIFO, u8(block * 100 + i));
		// Emulated time has not moved since the writes, so even in the last block the Z80 has not
		// yet seen the 600th byte.
		EXPECT_EQ(0, board.rig().saved_int(ymz, "m_voice[j].playing")) << "block " << block;
		// 5 ms at 4 MHz is 20000 cycles, or 200 for each byte to be read and answered.
		board.rig().advance(attotime::from_msec(5));
		for (int i = 0; i < 100; ++i)
		{
			ASSERT_EQ(0x02, main.read_byte(MAIN_STATUS)) << "block " << block << " byte " << i;
			ASSERT_EQ(u8(block * 100 + i + 1), main.read_byte(FIFO)) << "block " << block << " byte " << i;
		}
		// Exactly 100 answers came back, with no extra byte left over for the next block.
		EXPECT_EQ(0x00, main.read_byte(MAIN_STATUS));
	}
	address_space &ram = board.audiocpu().space(AS_PROGRAM);
	// The program's 16-bit count, low byte first: 600 is 0x0258, so 0x58 at 0x8000 and 0x02 at
	// 0x8001.
	EXPECT_EQ(600, ram.read_byte(0x8000) | ram.read_byte(0x8001) << 8);
	EXPECT_EQ(1, board.rig().saved_int(ymz, "m_voice[j].playing")) << "the 600th byte starts the voice";
	// Neither the Z80 program nor the loop above read a FIFO while it was empty.
	EXPECT_EQ(0, board.rig().logged("underflow"));
}

} // anonymous namespace
