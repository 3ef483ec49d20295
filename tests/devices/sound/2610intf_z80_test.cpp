// The YM2610B driven by a Z80 sound program as the FX-1A board wires them:
// the driver (assembled by z80asm when the test runs) programs a tone and
// timer A, and counts the timer's interrupts until it keys the tone off.
#include "emu_test_support.h"
#include "opn_test_support.h"
#include "sound/2610intf.h"
#include "sound/opnb.h"
#include "sound_test_reader.h"
#include "sox_pitch.h"
#include "test_command.h"
#include "test_z80asm.h"

#include "cpu/z80/z80.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

using emu_test::mini_machine;

constexpr u32 YM_CLOCK = 8000000;
constexpr u32 Z80_CLOCK = 4000000;
constexpr int FM_RATE = int(YM_CLOCK / 72);
// what the driver programs
constexpr int TIMER_A = 0x300;
constexpr int KEY_OFF_TICKS = 32;

struct fx1a_sound_machine
{
	mini_machine machine;
	std::unique_ptr<sound_test::captured> fm;

	explicit fx1a_sound_machine(std::vector<u8> const &program)
		: machine([] (machine_config &config, device_t &)
		{
			auto &cpu = config.device_add<z80_device>("audiocpu", Z80, Z80_CLOCK);
			cpu.set_addrmap(AS_PROGRAM, address_map_constructor([] (address_map &map)
			{
				map(0x0000, 0x3fff).rom();
				map(0xc000, 0xdfff).ram();
				map(0xe000, 0xe003).r(":ymsnd", FUNC(ym2610_device::read)).w(":ymsnd", FUNC(ym2610_device::write));
			}, "fx1a sound map"));
			auto &ym = dynamic_cast<ym2610_device &>(config.device_add("ymsnd", YM2610B, YM_CLOCK));
			ym.irq_handler().set_inputline(":audiocpu", 0);
		})
	{
		u8 *const rom = machine.machine().memory().region_alloc(":audiocpu", 0x4000, 1, ENDIANNESS_LITTLE)->base();
		std::fill(rom, rom + 0x4000, 0);
		std::copy(program.begin(), program.end(), rom);
		machine.machine().memory().region_alloc(":ymsnd", 0x10000, 1, ENDIANNESS_LITTLE);
		machine.start();
		machine.reset();
		fm = sound_test::capture(ym(), *ym().fm_stream());
	}

	ym2610_device &ym() { return machine.device<ym2610_device>("ymsnd"); }
	opn::ym2610_state &chip() { return *static_cast<opn::ym2610_state *>(ym().chip()); }
	int ticks() { return machine.device<z80_device>("audiocpu").space(AS_PROGRAM).read_word(0xc000); }

	// the left FM output over the next stretch of time
	std::vector<stream_sample_t> run(const attotime &time)
	{
		std::size_t const before = fm->read()[0].size();
		machine.advance(time);
		std::vector<stream_sample_t> const &all = fm->read()[0];
		return std::vector<stream_sample_t>(all.begin() + std::ptrdiff_t(before), all.end());
	}
};

double rms_of(std::vector<stream_sample_t> const &s)
{
	double sum = 0.0;
	for (stream_sample_t v : s)
		sum += double(v) * double(v);
	return s.empty() ? 0.0 : std::sqrt(sum / double(s.size())) / 32768.0;
}

TEST(Ym2610Z80Driver, TimerInterruptsPaceTheNoteTheDriverPlays)
{
	if (!vexo_test::have_command("z80asm") || !vexo_test::have_command("sox"))
		GTEST_SKIP() << "needs z80asm and sox";
	std::string error;
	std::vector<u8> const program = vexo_test::assemble_z80("fx1a_sound_driver.asm", error);
	ASSERT_FALSE(program.empty()) << error;

	fx1a_sound_machine m(program);
	attotime const period = attotime::from_hz(YM_CLOCK) * u32((1024 - TIMER_A) * 144);

	// well inside the note: the registers the driver wrote, the timer running
	std::vector<stream_sample_t> const settle = m.run(period * 2);
	opn::ym2610_state &chip = m.chip();
	EXPECT_EQ(chip.CH[0].algorithm, 7);
	EXPECT_EQ(chip.CH[0].blk_fnum, (4u << 11) | 618u);
	EXPECT_EQ(chip.CH[0].SLOT[3].key_on, 1u);
	EXPECT_EQ(chip.OPN.ST.TA, TIMER_A);
	EXPECT_EQ(chip.OPN.ST.mode & 0x05, 0x05u);
	EXPECT_NE(chip.OPN.ST.TAC, 0);
	int const early = m.ticks();
	EXPECT_GE(early, 1);
	EXPECT_LE(early, 2);

	// twenty periods give twenty interrupts, each acknowledged by the driver
	std::vector<stream_sample_t> const note = m.run(period * 20);
	EXPECT_NEAR(m.ticks() - early, 20, 1);
	EXPECT_EQ(chip.OPN.ST.status & 0x01, 0);
	EXPECT_EQ(chip.OPN.ST.irq, 0);

	// the note: pitch by zero crossings and by sox, level by sox against the samples
	double const hz = 618.0 * YM_CLOCK * 8.0 / (144.0 * 1048576.0);
	EXPECT_NEAR(opn_test::frequency_of(note, FM_RATE), hz, hz * 0.005);
	sound_test::sox_stats const heard = opn_test::sox_stat_near(note, FM_RATE, hz);
	EXPECT_NEAR(heard.rough_frequency, hz, hz * 0.01);
	// operator 4 at full level, halved by the mix: a sine of 4084
	EXPECT_NEAR(sound_test::sox_stat(note, FM_RATE).rms_amplitude, rms_of(note), 0.0005);
	EXPECT_NEAR(heard.rms_amplitude, 4084.0 / std::sqrt(2.0) / 32768.0, 0.002);

	// the driver keys the note off at its 32nd tick; the fast release leaves silence
	m.run(period * (KEY_OFF_TICKS - 20));
	EXPECT_GE(m.ticks(), KEY_OFF_TICKS);
	EXPECT_EQ(chip.CH[0].SLOT[3].key_on, 0u);
	std::vector<stream_sample_t> const after = m.run(period * 4);
	std::vector<stream_sample_t> const tail(after.end() - FM_RATE / 100, after.end());
	EXPECT_TRUE(std::all_of(tail.begin(), tail.end(), [](stream_sample_t v) { return v == 0; }));
	EXPECT_EQ(sound_test::sox_stat(tail, FM_RATE).rms_amplitude, 0.0);
	EXPECT_TRUE(std::any_of(settle.begin(), settle.end(), [](stream_sample_t v) { return v != 0; }));
}

} // namespace
