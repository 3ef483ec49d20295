// The FX-1A board's sound side with the main CPU still and the Z80 running
// fx1a_sound.asm (assembled by z80asm) from its region: the TC0140SYT's NMI
// taken once per master command, its four nibbles answered back to the
// master, the YM2610B's timer A interrupt at its rate, and the FM note and the
// ADPCM-A channel it starts heard.
#include "zn_rig.h"

#include "drivers/zn/taito.h"
#include "sound/2610intf.h"
#include "sound/opnb.h"

#include "../../../devices/sound/sound_test_reader.h"
#include "test_command.h"
#include "test_z80asm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class fx1a_sound_test_state : public taito_fx1a_state
{
public:
	using taito_fx1a_state::taito_fx1a_state;

	void configure(machine_config &config)
	{
		coh1000ta(config);
		config.device<cpu_device>("maincpu")->set_disabled();
	}
};

} // anonymous namespace

SYSTEM_DRIVER_RECORD(znfx1asound, 0, "2026", "Vexo", fx1a_sound_test_state, configure, construct_ioport_znt, empty_init, nullptr, 0, "Taito FX-1A sound test board", __FILE__)

namespace {

constexpr offs_t MASTER_PORT = 0x1fb80000;
constexpr offs_t MASTER_COMM = 0x1fb80002;
// the program's timer A: 256 counts of 144 clocks at 8 MHz
const attotime TIMER_A_PERIOD = attotime::from_hz(taito_fx1a_state::YM2610B_CLOCK) * u32(256 * 144);

class fx1a_sound_board
{
public:
	explicit fx1a_sound_board(const std::vector<u8> &program)
		: m_rig(setup())
	{
		memory_manager &memory = m_rig.machine().memory();
		std::memset(memory.region_alloc(":bankedroms", 0x1000000, 4, ENDIANNESS_LITTLE)->base(), 0, 0x1000000);
		u8 *const audio = memory.region_alloc(":audiocpu", 0x24000, 1, ENDIANNESS_LITTLE)->base();
		std::memset(audio, 0, 0x24000);
		std::copy(program.begin(), program.end(), audio);
		// ADPCM-A nibbles: runs of the largest rise and the largest fall
		u8 *const samples = memory.region_alloc(":ymsnd", 0x200000, 1, ENDIANNESS_LITTLE)->base();
		for (u32 i = 0; i < 0x200000; i++)
			samples[i] = ((i >> 4) & 1) ? 0x99 : 0x11;
		m_rig.start();
		ym2610_device &ym = m_rig.device<ym2610_device>("ymsnd");
		m_out = sound_test::capture(ym, *ym.fm_stream());
	}

	zn_test::zn_rig &rig() { return m_rig; }
	address_space &z80() { return m_rig.device<cpu_device>("audiocpu").space(AS_PROGRAM); }
	opn::ym2610_state &chip() { return *static_cast<opn::ym2610_state *>(m_rig.device<ym2610_device>("ymsnd").chip()); }
	u8 nmis() { return z80().read_byte(0xc000); }
	u16 ticks() { return z80().read_word(0xc020); }

	void advance(const attotime &delta)
	{
		const attotime step = attotime::from_msec(1);
		for (attotime left = delta; left > attotime::zero; left -= std::min(left, step))
		{
			m_rig.advance(std::min(left, step));
			m_out->read();
		}
	}

	void command(const u8 (&nibbles)[4])
	{
		address_space &program = m_rig.program();
		program.write_byte(MASTER_PORT, 0);
		for (u8 n : nibbles)
			program.write_byte(MASTER_COMM, n);
	}

	// the master's register 4, then its four nibbles from the slave
	u8 status()
	{
		m_rig.program().write_byte(MASTER_PORT, 4);
		return m_rig.program().read_byte(MASTER_COMM);
	}

	std::array<u8, 4> answer()
	{
		address_space &program = m_rig.program();
		program.write_byte(MASTER_PORT, 0);
		std::array<u8, 4> result;
		for (u8 &n : result)
			n = program.read_byte(MASTER_COMM);
		return result;
	}

	stream_sample_t peak(std::size_t from) { return m_out->peak(from); }
	std::size_t samples() { return m_out->read()[0].size(); }

private:
	static zn_test::rig_setup setup()
	{
		zn_test::rig_setup result;
		result.driver = &driver_znfx1asound;
		return result;
	}

	zn_test::zn_rig m_rig;
	std::unique_ptr<sound_test::captured> m_out;
};

TEST(TaitoFx1aSound, CommandsNmiTimerAAndTheSound)
{
	if (!vexo_test::have_command("z80asm"))
		GTEST_SKIP() << "needs z80asm";
	std::string error;
	const std::vector<u8> program = vexo_test::assemble_z80("drivers/zn/sound/fx1a_sound.asm", error);
	ASSERT_FALSE(program.empty()) << error;
	fx1a_sound_board board(program);

	board.advance(attotime::from_msec(2));
	EXPECT_EQ(0, board.nmis()) << "no command, no NMI";
	EXPECT_NE(0, board.z80().read_byte(0xc010)) << "the idle loop runs";
	EXPECT_EQ(1U, board.chip().CH[0].SLOT[3].key_on) << "the FM note";

	// timer A at its rate: twenty periods, twenty interrupts
	const u16 before = board.ticks();
	board.advance(TIMER_A_PERIOD * 20);
	EXPECT_NEAR(board.ticks() - before, 20, 1);
	EXPECT_EQ(0, board.chip().OPN.ST.status & 0x01) << "each one acknowledged";

	const std::size_t fm_from = board.samples();
	board.advance(attotime::from_msec(20));
	EXPECT_GT(board.peak(fm_from), stream_sample_t(0.01 * 32768)) << "the FM note is heard";

	// each command's NMI taken once, its nibbles taken, ADPCM-A channel 1 keyed on
	const u8 first[4] = { 1, 2, 3, 4 };
	board.command(first);
	board.advance(attotime::from_msec(2));
	EXPECT_EQ(1, board.nmis());
	for (int n = 0; n < 4; n++)
		EXPECT_EQ(first[n], board.z80().read_byte(0xc001 + n)) << n;
	EXPECT_EQ(1, board.chip().adpcm[0].flag) << "ADPCM-A channel 1 playing";
	// the slave's answer: both halves full, the complements, then nothing full
	EXPECT_EQ(0x0c, board.status());
	EXPECT_EQ((std::array<u8, 4>{ 0xe, 0xd, 0xc, 0xb }), board.answer());
	EXPECT_EQ(0x00, board.status());

	// the FM note keyed off: the ADPCM-A channel alone is heard
	board.z80().write_byte(0xe000, 0x28);
	board.z80().write_byte(0xe001, 0x00);
	board.advance(attotime::from_msec(50));
	const std::size_t adpcm_from = board.samples();
	board.advance(attotime::from_msec(20));
	EXPECT_GT(board.peak(adpcm_from), stream_sample_t(0.01 * 32768)) << "the ADPCM-A channel is heard";

	const u8 second[4] = { 0xf, 0xe, 0xd, 0xc };
	board.command(second);
	board.advance(attotime::from_msec(5));
	EXPECT_EQ(2, board.nmis());
	EXPECT_EQ(0xc, board.z80().read_byte(0xc004));
	EXPECT_EQ((std::array<u8, 4>{ 0x0, 0x1, 0x2, 0x3 }), board.answer());
}

} // anonymous namespace
