// The DMA-fed DAC: ring filling and overrun, playback with volume, rate
// changes at the manager's update, groups fed from one interleaved block.
#include "emu_test_support.h"

#include "sound/dmadac.h"

#include "sound_test_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

mini_machine two_dacs()
{
	return mini_machine([] (machine_config &config, device_t &)
	{
		config.device_add("dacl", DMADAC, 0);
		config.device_add("dacr", DMADAC, 0);
	});
}

// The last value, from + count - 1, has to fit an s16: ramp(20, 1000) gives 1000 to 1019.
std::vector<s16> ramp(std::size_t count, int from = 1)
{
	std::vector<s16> result(count);
	std::iota(result.begin(), result.end(), s16(from));
	return result;
}

TEST(Dmadac, VolumeScalesAndADryRingPlaysSilence)
{
	struct volume_case { u16 volume; int numerator; int denominator; };
	// 0x100 is unity gain. The volume acts as a signed 16-bit number, so 0xff00 is -0x100 and
	// inverts the signal.
	for (const volume_case &c : { volume_case{ 0x100, 1, 1 }, volume_case{ 0x80, 1, 2 }, volume_case{ 0x200, 2, 1 }, volume_case{ 0xff00, -1, 1 } })
	{
		SCOPED_TRACE(c.volume);
		mini_machine m = two_dacs();
		m.start();
		dmadac_sound_device &dac = m.device<dmadac_sound_device>("dacl");
		EXPECT_EQ(0x100, dac.volume());
		auto out = sound_test::capture(dac, *dac.stream());
		dac.enable(1);
		dac.set_volume(c.volume);
		std::vector<s16> const data = ramp(20, 1000);
		dmadac_sound_device *list[] = { &dac };
		dmadac_transfer(list, 1, 0, 1, u32(data.size()), data.data());
		EXPECT_EQ(20U, dac.queued());

		// 1 ms at 44100 Hz gives 44 whole samples: the 20 queued, then 24 of a dry ring.
		m.advance(attotime::from_msec(1));
		std::vector<stream_sample_t> const &played = out->read()[0];
		ASSERT_EQ(44U, played.size());
		// The expected value is truncated like integer division: at volume 0x80, 1001 plays as
		// 500.
		for (std::size_t i = 0; i < data.size(); ++i)
			ASSERT_EQ(data[i] * c.numerator / c.denominator, played[i]) << i;
		EXPECT_TRUE(std::all_of(played.begin() + 20, played.end(), [] (stream_sample_t v) { return v == 0; }));
		EXPECT_EQ(0U, dac.queued());
	}
}

TEST(Dmadac, FullRingHoldsOneLessAndLogsTheRest)
{
	mini_machine m = two_dacs();
	m.enable_logging();
	m.start();
	dmadac_sound_device &dac = m.device<dmadac_sound_device>("dacl");
	std::vector<s16> const data(32768, 7);

	// disabled: ignored without a word
	dac.transfer(0, 0, 1, u32(data.size()), data.data());
	EXPECT_EQ(0U, dac.queued());
	EXPECT_TRUE(m.log().empty());

	dac.enable(1);
	dac.transfer(0, 0, 1, u32(data.size()), data.data());
	// The queued count is an index difference masked with 0x7fff, so a ring holding 32768 would
	// look empty. It stops at 32767, which leaves this block one frame short.
	EXPECT_EQ(32767U, dac.queued());
	ASSERT_EQ(1U, m.log().size());
	EXPECT_EQ("[:dacl] dmadac_transfer: buffer overrun (short 1 frames)\n", m.log()[0]);
	// No time has passed, so nothing has drained and all three frames are refused.
	dac.transfer(0, 0, 1, 3, data.data());
	EXPECT_EQ("[:dacl] dmadac_transfer: buffer overrun (short 3 frames)\n", m.log().back());

	// disabling drops what was queued at once
	dac.enable(0);
	EXPECT_EQ(0U, dac.queued());
}

TEST(Dmadac, FrequencyTakesEffectAtTheManagersUpdate)
{
	mini_machine m = two_dacs();
	m.start();
	// The null in the middle checks that a group call skips an empty entry and still reaches the
	// one after it.
	dmadac_sound_device *list[] = { &m.device<dmadac_sound_device>("dacl"), nullptr, &m.device<dmadac_sound_device>("dacr") };
	dmadac_set_frequency(list, 3, 31250.7);
	// The new rate is still pending after 10 ms and in force by 20 ms, with the fraction dropped:
	// 31250.7 becomes 31250.
	m.advance(attotime::from_msec(10));
	EXPECT_EQ(44100, list[0]->stream()->sample_rate());
	m.advance(attotime::from_msec(10));
	EXPECT_EQ(31250, list[0]->stream()->sample_rate());
	EXPECT_EQ(31250, list[2]->stream()->sample_rate());

	// rates that are no number of hertz silence it rather than wrap
	list[0]->set_frequency(-5.0);
	// NaN compares false with everything, so a test for negative rates alone would not catch it.
	list[2]->set_frequency(std::numeric_limits<double>::quiet_NaN());
	m.advance(attotime::from_msec(20));
	EXPECT_EQ(0, list[0]->stream()->sample_rate());
	EXPECT_EQ(0, list[2]->stream()->sample_rate());
}

TEST(Dmadac, PairTakesAlternateSamplesOfOneBlock)
{
	mini_machine m = two_dacs();
	m.start();
	dmadac_sound_device *list[] = { &m.device<dmadac_sound_device>("dacl"), &m.device<dmadac_sound_device>("dacr") };
	auto left = sound_test::capture(*list[0], *list[0]->stream());
	auto right = sound_test::capture(*list[1], *list[1]->stream());
	dmadac_enable(list, 2, 1);
	dmadac_set_volume(list, 2, 0x100);
	std::vector<s16> const block = ramp(40);
	// Channel spacing 1 and frame spacing 2: the first device starts at sample 0 and the second at
	// sample 1, and each then takes every other one. Of 1 to 40, the left plays 1, 3, 5 and the
	// right 2, 4, 6.
	dmadac_transfer(list, 2, 1, 2, 20, block.data());

	m.advance(attotime::from_msec(1));
	for (std::size_t k = 0; k < 20; ++k)
	{
		ASSERT_EQ(block[2 * k], left->read()[0][k]) << k;
		ASSERT_EQ(block[2 * k + 1], right->read()[0][k]) << k;
	}

	// a count of 0 touches nothing
	dmadac_enable(list, 0, 0);
	EXPECT_EQ(1, list[0]->enabled());
}

TEST(Dmadac, LoadedIndexesStayInsideTheRing)
{
	mini_machine m = two_dacs();
	m.start();
	dmadac_sound_device &dac = m.device<dmadac_sound_device>("dacl");
	std::vector<emu_test::saved_item> const items = emu_test::saved_items(dac);
	std::vector<std::string> names;
	for (const emu_test::saved_item &item : items)
		names.push_back(item.item);
	// the device's own items come first, in this order
	names.resize(std::min<std::size_t>(names.size(), 6));
	// The writes below pick items[0] and items[1] by position and treat them as u32, so they
	// depend on this order.
	EXPECT_EQ(std::vector<std::string>({ "m_bufin", "m_bufout", "m_volume", "m_enabled", "m_frequency", "m_buffer" }), names);

	*static_cast<u32 *>(items[0].data) = 0x12345;
	*static_cast<u32 *>(items[1].data) = 0xffff8001;
	m.postload();
	// Both indexes are cut to 15 bits on load: 0x12345 becomes 0x2345 and 0xffff8001 becomes 1,
	// which leaves 0x2344 = 9028 frames queued.
	EXPECT_EQ((0x2345U - 0x0001U) & 0x7fff, dac.queued());
	// Playing from the corrected indexes makes the stream really read the ring at them.
	dac.enable(1);
	m.advance(attotime::from_msec(1));
}

} // anonymous namespace
