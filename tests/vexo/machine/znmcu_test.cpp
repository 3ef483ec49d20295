// The ZN board MCU: the DSR pulse timeline on the scheduler, the three bytes
// of a transfer, stale bytes, releases, and loaded counters.
#include "machine/znmcu.h"

#include "zn_line_sink.h"

#include "emu_test_support.h"

#include <gtest/gtest.h>

#include <vector>

using emu_test::mini_machine;

namespace {

class znmcu_rig
{
public:
	explicit znmcu_rig(bool bind_inputs = true)
		: m_machine([bind_inputs] (machine_config &config, device_t &)
			{
				config.device_add<zn_line_sink_device>("sink", ZN_TEST_LINE_SINK, 0);
				znmcu_device &mcu = config.device_add<znmcu_device>("znmcu", ZNMCU, 0);
				mcu.dataout_handler().set("^sink", FUNC(zn_line_sink_device::write_data));
				mcu.dsr_handler().set("^sink", FUNC(zn_line_sink_device::write_dsr));
				if (bind_inputs)
				{
					mcu.dsw_handler().set_constant(0xf5);
					mcu.analog1_handler().set_constant(0x81);
					mcu.analog2_handler().set_constant(0x3c);
				}
			})
	{
		m_machine.start();
		// the clock idles high
	}

	znmcu_device &mcu() { return m_machine.device<znmcu_device>("znmcu"); }
	zn_line_sink_device &sink() { return m_machine.device<zn_line_sink_device>("sink"); }
	mini_machine &machine() { return m_machine; }
	attotime now() { return m_machine.machine().scheduler().time(); }
	void advance_us(int us) { m_machine.advance(attotime::from_usec(us)); }

	u8 clock_byte()
	{
		u8 result = 0;
		for (int bit = 0; bit < 8; ++bit)
		{
			mcu().write_clock(0);
			result |= u8(sink().last_data() << bit);
			mcu().write_clock(1);
		}
		return result;
	}

	// a point to measure the DSR changes from
	struct mark
	{
		attotime when;
		std::size_t changes;
	};
	mark here() { return mark{ now(), sink().dsr.size() }; }

	// the DSR changes since a mark, as offsets in microseconds
	std::vector<std::pair<double, int>> dsr_since(const mark &start)
	{
		std::vector<std::pair<double, int>> result;
		for (std::size_t i = start.changes; i < sink().dsr.size(); ++i)
			result.emplace_back((sink().dsr[i].when - start.when).as_double() * 1e6, sink().dsr[i].level);
		return result;
	}

private:
	mini_machine m_machine;
};

void expect_pulses(const std::vector<std::pair<double, int>> &actual, const std::vector<std::pair<double, int>> &expected)
{
	ASSERT_EQ(expected.size(), actual.size());
	for (std::size_t i = 0; i < expected.size(); ++i)
	{
		EXPECT_NEAR(expected[i].first, actual[i].first, 0.01) << "change " << i;
		EXPECT_EQ(expected[i].second, actual[i].second) << "change " << i;
	}
}

} // anonymous namespace

TEST(Znmcu, TransferTimeline)
{
	znmcu_rig rig;
	EXPECT_EQ(1, rig.sink().last_data());
	EXPECT_EQ(1, rig.sink().last_dsr());

	auto const start = rig.here();
	rig.mcu().write_select(0);
	rig.advance_us(49);
	EXPECT_EQ(1, rig.sink().last_dsr());
	rig.advance_us(10);
	expect_pulses(rig.dsr_since(start), { { 50, 0 }, { 55, 1 } });

	// byte 0 after its pulse, then the next pulse 50 us after its last edge
	EXPECT_EQ(0x25, rig.clock_byte());
	auto const second = rig.here();
	rig.advance_us(60);
	expect_pulses(rig.dsr_since(second), { { 50, 0 }, { 55, 1 } });
	EXPECT_EQ(0x81, rig.clock_byte());
	rig.advance_us(60);
	EXPECT_EQ(0x3c, rig.clock_byte());

	// past the third byte: no pulse, zero bits
	auto const after = rig.here();
	rig.advance_us(100);
	EXPECT_TRUE(rig.dsr_since(after).empty());
	EXPECT_EQ(0x00, rig.clock_byte());
}

TEST(Znmcu, UnboundInputsReadAllOnes)
{
	znmcu_rig rig(false);
	rig.mcu().write_select(0);
	rig.advance_us(60);
	EXPECT_EQ(0x2f, rig.clock_byte());
	rig.advance_us(60);
	EXPECT_EQ(0xff, rig.clock_byte());
}

TEST(Znmcu, StaleBytesAndReleases)
{
	znmcu_rig rig;

	// clocking before the first pulse gives the bytes latched last time:
	// zeros after start; and the pulse then finds byte 1 current, so
	// nothing is latched in this selected period
	rig.mcu().write_select(0);
	EXPECT_EQ(0x00, rig.clock_byte());
	rig.advance_us(60);
	EXPECT_EQ(0x00, rig.clock_byte());
	rig.mcu().write_select(1);

	// a full transfer latches; the next select clocking early gets its bytes
	rig.mcu().write_select(0);
	rig.advance_us(60);
	EXPECT_EQ(0x25, rig.clock_byte());
	rig.mcu().write_select(1);
	rig.mcu().write_select(0);
	EXPECT_EQ(0x25, rig.clock_byte());

	// a release mid-transfer drives both lines high at once and cancels the
	// pending pulse
	rig.mcu().write_clock(0);
	rig.mcu().write_clock(1);
	rig.mcu().write_clock(0);
	auto const released = rig.here();
	rig.mcu().write_select(1);
	EXPECT_EQ(1, rig.sink().last_data());
	EXPECT_EQ(1, rig.sink().last_dsr());
	rig.advance_us(100);
	expect_pulses(rig.dsr_since(released), { { 0, 1 } });

	// the next select starts at byte 0, bit 0
	rig.mcu().write_clock(1);
	rig.mcu().write_select(0);
	rig.advance_us(60);
	EXPECT_EQ(0x25, rig.clock_byte());
}

TEST(Znmcu, LastBitDuringThePulseReplacesItsEnd)
{
	znmcu_rig rig;
	rig.mcu().write_select(0);
	rig.advance_us(50);
	auto const low = rig.here();
	ASSERT_EQ(0, rig.sink().last_dsr());
	// all of byte 0 while DSR is low: the pulse's end gives way to the next
	// byte's pulse
	EXPECT_EQ(0x25, rig.clock_byte());
	rig.advance_us(100);
	expect_pulses(rig.dsr_since(low), { { 50, 0 }, { 55, 1 } });
	EXPECT_EQ(0x81, rig.clock_byte());
}

TEST(Znmcu, LoadedCountersStayUsable)
{
	znmcu_rig rig;
	rig.mcu().write_select(0);
	rig.advance_us(60);
	for (const emu_test::saved_item &item : emu_test::saved_items(rig.mcu()))
	{
		if (item.item == "m_bit")
			*static_cast<int *>(item.data) = 13;
		if (item.item == "m_byte")
			*static_cast<int *>(item.data) = -7;
	}
	rig.machine().postload();
	// bit 5 of a byte past the transfer
	EXPECT_EQ(0x00, rig.clock_byte());
}

// Saved inside a DSR pulse with a byte half clocked out: the loaded MCU ends
// the same pulse at the same time and goes on with the same bits.
TEST(Znmcu, StateTakenMidTransferResumesExactly)
{
	znmcu_rig rig;
	save_manager &save = rig.machine().machine().save();
	save.allow_registration(false);
	rig.mcu().write_select(0);
	rig.advance_us(52);
	for (int bit = 0; bit < 3; ++bit)
	{
		rig.mcu().write_clock(0);
		rig.mcu().write_clock(1);
	}
	rig.mcu().write_clock(0);
	std::vector<u8> state(save.state_size());
	ASSERT_EQ(STATERR_NONE, save.write_buffer(state.data(), state.size()));

	auto const run = [&rig] {
		auto const start = rig.here();
		std::size_t const data_from = rig.sink().data.size();
		rig.advance_us(2);
		for (int byte = 0; byte < 3; ++byte)
		{
			rig.mcu().write_clock(1);
			rig.clock_byte();
			rig.advance_us(60);
		}
		std::vector<std::pair<double, int>> seen = rig.dsr_since(start);
		for (std::size_t i = data_from; i < rig.sink().data.size(); ++i)
			seen.emplace_back((rig.sink().data[i].when - start.when).as_double() * 1e6, rig.sink().data[i].level);
		return seen;
	};
	std::vector<std::pair<double, int>> const first = run();
	ASSERT_EQ(STATERR_NONE, save.read_buffer(state.data(), state.size()));
	EXPECT_EQ(first, run());
}
