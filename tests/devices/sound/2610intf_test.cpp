// The YM2610B "ymsnd" at 8 MHz on a mini machine, driven by register writes
// from the test: streams, timer A, sample ROM spaces, FM pitch and logging.
#include "emu_test_support.h"
#include "opn_test_support.h"
#include "sound/2610intf.h"
#include "sound/opnb.h"
#include "sound_test_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
namespace ym2610_intf_checks {

using emu_test::mini_machine;

constexpr u32 CLOCK = 8000000;

struct opnb_machine
{
	mini_machine machine;
	std::unique_ptr<sound_test::captured> fm;

	opnb_machine(device_type type, bool deltat_region, bool with_map = false)
		: machine([&type, with_map] (machine_config &config, device_t &)
		{
			auto &dev = dynamic_cast<ym2610_device &>(config.device_add("ymsnd", type, CLOCK));
			if (with_map)
				dev.set_addrmap(1, address_map_constructor([] (address_map &) { }, "empty"));
		})
	{
		u8 *const a = machine.machine().memory().region_alloc(":ymsnd", 0x10000, 1, ENDIANNESS_LITTLE)->base();
		std::memset(a, 0x19, 0x10000);
		if (deltat_region)
		{
			u8 *const b = machine.machine().memory().region_alloc(":ymsnd.deltat", 0x10000, 1, ENDIANNESS_LITTLE)->base();
			std::memset(b, 0x7e, 0x10000);
		}
		machine.enable_logging();
		machine.start();
		machine.reset();
		fm = sound_test::capture(dev(), *dev().fm_stream());
	}

	ym2610_device &dev() { return machine.device<ym2610_device>("ymsnd"); }
	opn::ym2610_state &chip() { return *static_cast<opn::ym2610_state *>(dev().chip()); }

	void write(int bank, int reg, int value)
	{
		dev().write(offs_t(bank * 2), u8(reg));
		dev().write(offs_t(bank * 2 + 1), u8(value));
	}

	std::vector<stream_sample_t> run(int samples)
	{
		std::size_t const before = fm->read()[0].size();
		machine.advance(attotime(0, dev().fm_stream()->attoseconds_per_sample() * samples));
		std::vector<stream_sample_t> const &all = fm->read()[0];
		return std::vector<stream_sample_t>(all.begin() + std::ptrdiff_t(before), all.end());
	}

	// ADPCM-B from block start to block stop, full level, both sides
	void play_deltat(int start, int stop, int delta_n)
	{
		write(0, 0x12, start);
		write(0, 0x14, stop);
		write(0, 0x19, delta_n & 0xff);
		write(0, 0x1a, delta_n >> 8);
		write(0, 0x1b, 0xff);
		write(0, 0x11, 0xc0);
		write(0, 0x10, 0x80);
	}

	void tone(int c)
	{
		opn_test::tone([this](int bank, int reg, int value) { write(bank, reg, value); }, c);
	}
};

TEST(Ym2610Device, StreamsPitchAndMirroredOffsets)
{
	opnb_machine m(YM2610B, true);
	m.tone(0);
	std::vector<stream_sample_t> const s = m.run(111111 / 2);
	EXPECT_EQ(m.dev().fm_stream()->sample_rate(), 111111);
	EXPECT_EQ(m.dev().ssg_stream()->sample_rate(), 250000);
	EXPECT_NEAR(opn_test::frequency_of(s, 111111), 261.9, 0.3);
	EXPECT_NEAR(opn_test::sox_stat_near(s, 111111, 261.9).rough_frequency, 261.9, 261.9 * 0.01);

	m.dev().write(4, 0xff);
	EXPECT_EQ(m.dev().read(5), 0x01);
	m.dev().write(6, 0xb1);
	m.dev().write(7, 0x05);
	EXPECT_EQ(m.chip().CH[4].algorithm, 5);
}

// A reset chip is not at 0: the SSG's three channels at level 0 still load
// the shared output network, so output 0 holds that combination's level
// (215 of 98301, 0.0016 at the board's gain of 0.25) while FM and ADPCM are 0.
TEST(Ym2610Device, ResetChipRestsAtTheSsgLevelZero)
{
	opnb_machine m(YM2610B, true);
	auto const ssg = sound_test::capture(m.dev(), *m.dev().ssg_stream());
	std::vector<stream_sample_t> const fm = m.run(20000);
	std::vector<stream_sample_t> const &left = m.fm->read()[0], &right = m.fm->read()[1];
	std::vector<stream_sample_t> const &rest = ssg->read()[0];
	ASSERT_EQ(fm.size(), 20000u);
	ASSERT_GT(rest.size(), 40000u);
	EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](stream_sample_t v) { return v == 0; }));
	EXPECT_TRUE(std::all_of(right.begin(), right.end(), [](stream_sample_t v) { return v == 0; }));
	EXPECT_TRUE(std::all_of(rest.begin(), rest.end(), [](stream_sample_t v) { return v == 215; }));
	EXPECT_EQ(m.dev().mix3_table(0), 215);
}

TEST(Ym2610Device, TimerARaisesItsFlagAtTheComputedTime)
{
	opnb_machine m(YM2610B, true);
	int const ta = 0x300;
	m.write(0, 0x24, ta >> 2);
	m.write(0, 0x25, ta & 3);
	m.write(0, 0x27, 0x05);
	attotime const period = attotime::from_hz(CLOCK) * u32((1024 - ta) * 144);
	m.machine.advance(period - attotime::from_hz(CLOCK) * 200);
	EXPECT_EQ(m.dev().read(0) & 0x01, 0);
	m.machine.advance(attotime::from_hz(CLOCK) * 400);
	EXPECT_EQ(m.dev().read(0) & 0x01, 0x01);
	EXPECT_EQ(m.chip().OPN.ST.irq, 1);
	// cleared, it comes back one period later
	m.write(0, 0x27, 0x15);
	EXPECT_EQ(m.dev().read(0) & 0x01, 0);
	EXPECT_EQ(m.chip().OPN.ST.irq, 0);
	m.machine.advance(period);
	EXPECT_EQ(m.dev().read(0) & 0x01, 0x01);
}

TEST(Ym2610Device, SampleSpacesFromTheRegions)
{
	opnb_machine both(YM2610B, true);
	EXPECT_EQ(both.dev().space(0).read_byte(0x1234), 0x19);
	EXPECT_EQ(both.dev().space(1).read_byte(0x1234), 0x7e);

	opnb_machine shared(YM2610B, false);
	EXPECT_EQ(shared.dev().space(1).read_byte(0x1234), 0x19);

	opnb_machine mapped(YM2610B, true, true);
	EXPECT_NE(mapped.dev().space(0).read_byte(0x1234), 0x19);
	EXPECT_NE(mapped.dev().space(1).read_byte(0x1234), 0x7e);

	// ADPCM-A channel 0 over block 1 and ADPCM-B over blocks 1-2 both sound
	both.write(1, 0x01, 0x3f);
	both.write(1, 0x08, 0xdf);
	both.write(1, 0x10, 1);
	both.write(1, 0x20, 1);
	both.write(1, 0x00, 0x01);
	std::vector<stream_sample_t> const a = both.run(4000);
	EXPECT_TRUE(std::any_of(a.begin(), a.end(), [](stream_sample_t v) { return v != 0; }));
	EXPECT_EQ(both.dev().read(2) & 0x01, 0x01);

	both.play_deltat(1, 2, 0xffff);
	both.run(100);
	EXPECT_NE(both.chip().deltat.adpcml, 0);
	EXPECT_EQ(both.chip().deltat.cur_byte, 0x7e);
}

TEST(Ym2610Device, Ym2610LogsKeyedChannelsOneAndFour)
{
	opnb_machine m(YM2610, true);
	m.tone(0);
	std::vector<stream_sample_t> const s = m.run(500);
	EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](stream_sample_t v) { return v == 0; }));
	auto const &log = m.machine.log();
	bool const found = std::any_of(log.begin(), log.end(), [](std::string const &line) {
		return line.find(".CH0 is playing,Check whether the type of the chip is YM2610B") != std::string::npos;
	});
	EXPECT_TRUE(found);
}

// Each FM channel alone on both types: the YM2610 sounds indices 1, 2, 4 and
// 5 at the note's pitch and, for a keyed 0 or 3, logs the channel at every
// update instead; the YM2610B sounds all six and logs nothing.
TEST(Ym2610Device, Ym2610RendersChannelsTwoThreeFiveAndSix)
{
	double const hz = 618.0 * CLOCK * 8.0 / (144.0 * 1048576.0);
	for (bool const b : { false, true })
	{
		device_type type = b ? static_cast<device_type>(YM2610B) : static_cast<device_type>(YM2610);
		for (int c = 0; c < 6; c++)
		{
			opnb_machine m(type, true);
			m.tone(c);
			std::vector<stream_sample_t> s;
			for (int part = 0; part < 4; part++)
			{
				std::vector<stream_sample_t> const piece = m.run(111111 / 40);
				s.insert(s.end(), piece.begin(), piece.end());
			}
			std::vector<stream_sample_t> const right = m.fm->read()[1];
			bool const expected = b || (c != 0 && c != 3);
			SCOPED_TRACE(std::string(b ? "YM2610B" : "YM2610") + " channel index " + std::to_string(c));
			if (expected)
			{
				EXPECT_NEAR(opn_test::frequency_of(s, 111111), hz, hz * 0.005);
				EXPECT_NEAR(opn_test::sox_stat_near(s, 111111, hz).rough_frequency, hz, hz * 0.01);
			}
			else
				EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](stream_sample_t v) { return v == 0; }));
			EXPECT_TRUE(std::equal(s.begin(), s.end(), right.end() - std::ptrdiff_t(s.size())));

			char text[128];
			std::snprintf(text, sizeof(text), "YM2610-%p.CH%d is playing,Check whether the type of the chip is YM2610B\n",
					static_cast<void *>(&m.dev()), c);
			auto const &log = m.machine.log();
			std::ptrdiff_t const lines = std::count_if(log.begin(), log.end(), [](std::string const &line) {
				return line.find("is playing,Check whether") != std::string::npos;
			});
			if (!b && (c == 0 || c == 3))
			{
				EXPECT_GE(lines, 4) << "one line for each of the four updates at least";
				EXPECT_EQ(std::count_if(log.begin(), log.end(), [&text](std::string const &line) {
					return line.find(text) != std::string::npos;
				}), lines);
			}
			else
				EXPECT_EQ(lines, 0);
		}
	}
}

// FM keyed, ADPCM-B playing: the loaded machine renders what the unbroken
// run does, also after the held note's key-off
TEST(Ym2610Device, StateLoadedMidNoteRendersTheSame)
{
	auto setup = [](opnb_machine &m) {
		m.machine.machine().save().allow_registration(false);
	};
	opnb_machine a(YM2610B, true);
	setup(a);
	a.tone(1);
	a.play_deltat(1, 0x40, 0x8000);
	a.run(3000);
	save_manager &save = a.machine.machine().save();
	std::vector<u8> state(save.state_size());
	ASSERT_EQ(STATERR_NONE, save.write_buffer(state.data(), state.size()));

	opnb_machine b(YM2610B, true);
	setup(b);
	ASSERT_EQ(STATERR_NONE, b.machine.machine().save().read_buffer(state.data(), state.size()));

	EXPECT_EQ(a.run(2000), b.run(2000));
	a.write(0, 0x28, 0x01);
	b.write(0, 0x28, 0x01);
	EXPECT_EQ(a.run(3000), b.run(3000));
}

// The same with the LFO on, its pitch and amplitude modulation deep on the
// held note: the LFO's position and setting come back with the state.
TEST(Ym2610Device, StateLoadedWithTheLfoOnRendersTheSame)
{
	auto play = [](opnb_machine &m) {
		m.machine.machine().save().allow_registration(false);
		m.tone(1);
		m.write(0, 0x22, 0x08 | 6);   // LFO on, its second-fastest rate
		m.write(0, 0xb5, 0xc0 | 0x30 | 7);   // both sides, AMS 3, PMS 7
		m.write(0, 0x6d, 0x80);   // operator 4 takes the amplitude modulation
	};
	opnb_machine a(YM2610B, true);
	play(a);
	a.run(3001);
	ASSERT_NE(a.chip().OPN.lfo_count, 0u);
	save_manager &save = a.machine.machine().save();
	std::vector<u8> state(save.state_size());
	ASSERT_EQ(STATERR_NONE, save.write_buffer(state.data(), state.size()));

	opnb_machine b(YM2610B, true);
	b.machine.machine().save().allow_registration(false);
	ASSERT_EQ(STATERR_NONE, b.machine.machine().save().read_buffer(state.data(), state.size()));
	EXPECT_EQ(b.chip().OPN.lfo_count, a.chip().OPN.lfo_count);
	EXPECT_EQ(b.chip().OPN.lfo_step, a.chip().OPN.lfo_step);

	std::vector<stream_sample_t> const unbroken = a.run(4000);
	EXPECT_EQ(unbroken, b.run(4000));
	// the modulation is there to be lost: the note is not a steady sine
	EXPECT_NE(std::vector<stream_sample_t>(unbroken.begin(), unbroken.begin() + 2000),
			std::vector<stream_sample_t>(unbroken.begin() + 2000, unbroken.end()));
}



// every chip-level entry carries the chip's prefix the same way, the ones
// added for the key codes and the LFO's position included
TEST(Ym2610Device, ChipEntriesTakeTheChipsPrefix)
{
	opnb_machine m(YM2610B, true);
	std::vector<std::string> chip_items;
	for (const emu_test::saved_item &item : emu_test::saved_items(m.dev()))
		if (item.item.rfind("F2610", 0) == 0)
			chip_items.push_back(item.item);
	for (const std::string &item : chip_items)
		EXPECT_EQ(0u, item.rfind("F2610->", 0)) << item;
	for (const char *name : { "F2610->OPN.SL3.blk_fnum", "F2610->OPN.lfo_count" })
		EXPECT_NE(chip_items.end(), std::find(chip_items.begin(), chip_items.end(), name)) << name;
}

} // namespace ym2610_intf_checks
} // anonymous namespace
