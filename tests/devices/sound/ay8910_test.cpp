// The AY-3-8910 family on mini machines: output tables, pitch, the sixteen
// envelope shapes, the bus and the variants' registers.
#include "emu_test_support.h"
#include "sound/ay8910.h"
#include "sound_test_reader.h"
#include "sox_pitch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

// Records what the PSG writes to its two ports.
class psg_port_sink : public device_t
{
public:
	psg_port_sink(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	void port_a_w(offs_t offset, u8 data, u8 mem_mask) { (void)offset; (void)mem_mask; writes.push_back({ 'A', data }); }
	void port_b_w(offs_t offset, u8 data, u8 mem_mask) { (void)offset; (void)mem_mask; writes.push_back({ 'B', data }); }

	struct port_write
	{
		char port;
		u8 data;
		bool operator==(const port_write &) const = default;
	};
	std::vector<port_write> writes;

protected:
	void device_start() override { }
};

DECLARE_DEVICE_TYPE(PSG_PORT_SINK, psg_port_sink)
DEFINE_DEVICE_TYPE(PSG_PORT_SINK, psg_port_sink, "psg_port_sink", "PSG port sink")

psg_port_sink::psg_port_sink(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, PSG_PORT_SINK, tag, owner, clock)
{
}

namespace {

using emu_test::mini_machine;

template <class Device>
struct psg_rig
{
	mini_machine machine;
	std::unique_ptr<sound_test::captured> out;

	psg_rig(device_type type, u32 clock, std::function<void (Device &)> setup = nullptr)
		: machine([&type, clock, setup] (machine_config &config, device_t &)
		{
			auto &psg = dynamic_cast<Device &>(config.device_add("psg", type, clock));
			if (setup)
				setup(psg);
		})
	{
		machine.start();
		machine.reset();
		out = sound_test::capture(dev(), *dev().ssg_stream());
	}

	Device &dev() { return machine.template device<Device>("psg"); }

	void write(int reg, int value)
	{
		dev().address_w(u8(reg));
		dev().data_w(u8(value));
	}

	std::vector<stream_sample_t> run(int samples)
	{
		std::size_t const before = out->read()[0].size();
		machine.advance(attotime(0, dev().ssg_stream()->attoseconds_per_sample() * samples));
		std::vector<stream_sample_t> const &all = out->read()[0];
		return std::vector<stream_sample_t>(all.begin() + std::ptrdiff_t(before), all.end());
	}
};

TEST(Ay8910Output, LevelTablesOfTheThreeModels)
{
	static const int normalised[16] = { -4095, -3873, -3806, -3717, -3581, -3381, -3137, -2536, -2171, -944, 267, 1698, 3645, 5712, 8887, 12287 };
	psg_rig<ay8910_device> ay(AY8910, 2000000);
	for (int n = 0; n < 3; n++)
		for (int j = 0; j < 16; j++)
			EXPECT_EQ(ay.dev().level_table(n, j), normalised[j]) << "channel " << n << " level " << j;

	psg_rig<ay8910_device> raw(AY8910, 2000000, [](ay8910_device &d) { d.set_flags(0); });
	EXPECT_EQ(raw.dev().level_table(0, 0), 1932);
	EXPECT_EQ(raw.dev().level_table(0, 15), 9815);

	psg_rig<ay8910_device> res(AY8910, 2000000, [](ay8910_device &d) { d.set_flags(ay8910_device::AY8910_RESISTOR_OUTPUT); });
	EXPECT_EQ(res.dev().level_table(0, 0), 268435456);
	EXPECT_EQ(res.dev().level_table(0, 15), 4266);

	psg_rig<ay8910_device> ym(YM2149, 2000000);
	EXPECT_EQ(ym.dev().level_table(0, 0), -4095);
	EXPECT_EQ(ym.dev().level_table(0, 15), 12287);
	EXPECT_EQ(ym.dev().level_table(0, 11), 15);
	EXPECT_EQ(ym.dev().env_level_table(0, 0), -4095);
	EXPECT_EQ(ym.dev().env_level_table(0, 31), 12287);
}

TEST(Ay8910Output, OneOutputTableMixesTheChannels)
{
	psg_rig<ay8910_device> ym(YMZ284, 2000000);
	EXPECT_EQ(ym.dev().mix3_table(15 | (15 << 5) | (15 << 10)), 98301);
	EXPECT_EQ(ym.dev().mix3_table(15), 52116);
	EXPECT_EQ(ym.dev().mix3_table(15 | (15 << 5)), 80451);
	EXPECT_EQ(ym.dev().mix3_table(0), 215);

	// tones and noise off: the gates stay open and the volumes alone set the level
	ym.write(7, 0x3f);
	ym.write(8, 15);
	ym.write(9, 15);
	for (stream_sample_t v : ym.run(10))
		ASSERT_EQ(v, 80451);
}

TEST(Ay8910Tone, PeriodGivesClockOver16P)
{
	// the YM2610's SSG runs at 250,000 Hz
	psg_rig<ay8910_device> ym(YMZ284, 2000000);
	EXPECT_EQ(ym.dev().ssg_stream()->sample_rate(), 250000);
	ym.write(0, 284 & 0xff);
	ym.write(1, 284 >> 8);
	ym.write(7, 0x3e);
	ym.write(8, 15);
	std::vector<stream_sample_t> const s = ym.run(250000);
	int rises = 0, first = -1, last = -1;
	for (std::size_t i = 1; i < s.size(); i++)
	{
		if (s[i] > s[i - 1])
		{
			if (first < 0)
				first = int(i);
			last = int(i);
			rises++;
		}
	}
	ASSERT_GT(rises, 2);
	double const hz = 2000000.0 / (16 * 284);
	EXPECT_NEAR(double(rises - 1) * 250000.0 / double(last - first), hz, 0.2);

	// sox on the fundamental alone (the square's harmonics and its offset
	// would move the rough frequency), a quarter of the level as the board
	// mixes it to keep 16 bits
	std::vector<stream_sample_t> quarter(s);
	for (stream_sample_t &v : quarter)
		v /= 4;
	EXPECT_NEAR(sound_test::sox_stat(quarter, 250000, "sinc -t 220 220-660").rough_frequency, hz, hz * 0.01 + 1.0);
	// a square between channel A at level 0 and at 15 of the combined table
	double const low = ym.dev().mix3_table(0) / 4, high = ym.dev().mix3_table(15) / 4;
	EXPECT_NEAR(sound_test::sox_stat(quarter, 250000).rms_amplitude, std::sqrt((low * low + high * high) / 2.0) / 32768.0, 0.002);
}

TEST(Ay8910Envelope, TheSixteenShapes)
{
	auto expected = [](int shape, int k) {
		int const seg = k / 16, pos = k % 16;
		if (shape < 4 || shape == 9)
			return k <= 15 ? 15 - k : 0;
		if (shape < 8 || shape == 15)
			return k <= 15 ? k : 0;
		switch (shape)
		{
		case 8: return 15 - pos;
		case 10: return (seg & 1) ? pos : 15 - pos;
		case 11: return k <= 15 ? 15 - k : 15;
		case 12: return pos;
		case 13: return k <= 15 ? k : 15;
		default: return (seg & 1) ? 15 - pos : pos;   // 14
		}
	};
	psg_rig<ay8910_device> ay(AY8910, 2000000);
	// period 0: one step per sample
	for (int shape = 0; shape < 16; shape++)
	{
		ay.write(13, shape);
		for (int k = 1; k <= 48; k++)
		{
			ay.run(1);
			ASSERT_EQ(ay.dev().envelope_volume(0), expected(shape, k)) << "shape " << shape << " sample " << k;
		}
	}
	// writing R13 again with the same shape restarts it
	ay.write(13, 13);
	ay.run(20);
	EXPECT_EQ(ay.dev().envelope_volume(0), 15);
	ay.write(13, 13);
	EXPECT_EQ(ay.dev().envelope_volume(0), 0);
}

// Reset turns both ports into inputs, which their bound writers see as 0xff
// once each; the port data registers survive it.
TEST(Ay8910Bus, ResetWrites0xffToBoundPorts)
{
	using write = psg_port_sink::port_write;
	mini_machine machine([] (machine_config &config, device_t &)
	{
		config.device_add("sink", PSG_PORT_SINK, 0);
		auto &psg = config.device_add<ay8910_device>("psg", AY8910, 2000000);
		psg.port_a_write_callback().set(":sink", FUNC(psg_port_sink::port_a_w));
		psg.port_b_write_callback().set(":sink", FUNC(psg_port_sink::port_b_w));
	});
	machine.start();
	machine.reset();
	auto &psg = machine.device<ay8910_device>("psg");
	auto &sink = machine.device<psg_port_sink>("sink");
	auto set = [&psg](int reg, int value) { psg.address_w(u8(reg)); psg.data_w(u8(value)); };
	EXPECT_EQ(sink.writes, (std::vector<write>{ { 'A', 0xff }, { 'B', 0xff } }));

	// port A an output with data, then only its direction bit changing calls it
	sink.writes.clear();
	set(7, 0x40);
	set(14, 0x5a);
	set(7, 0x40);
	set(15, 0x33);   // port B still an input: not written
	EXPECT_EQ(sink.writes, (std::vector<write>{ { 'A', 0x00 }, { 'A', 0x5a } }));

	sink.writes.clear();
	machine.reset();
	EXPECT_EQ(sink.writes, (std::vector<write>{ { 'A', 0xff }, { 'B', 0xff } }));
	psg.address_w(7);
	EXPECT_EQ(psg.ay8910_read_ym(), 0);
	// register 14 kept its byte: making port A an output again drives it
	sink.writes.clear();
	set(7, 0xc0);
	EXPECT_EQ(sink.writes, (std::vector<write>{ { 'A', 0x5a }, { 'B', 0x33 } }));
}

TEST(Ay8910Bus, SelectionPortsModesAndThe8914)
{
	psg_rig<ay8910_device> ay(AY8910, 2000000);
	ay.write(1, 0xff);
	EXPECT_EQ(ay.dev().ay8910_read_ym(), 0x0f);   // read mask
	ay.dev().address_w(0x11);   // upper nibble set: deselected
	EXPECT_EQ(ay.dev().ay8910_read_ym(), -1);
	ay.dev().data_w(0x33);
	ay.dev().address_w(0x01);
	EXPECT_EQ(ay.dev().ay8910_read_ym(), 0x0f);

	psg_rig<ay8910_device> epsg(AY8930, 2000000);
	epsg.write(0, 0x12);
	epsg.write(8, 0x0f);
	epsg.write(13, 0xa0);   // mode 0xa, bank A
	epsg.dev().address_w(0);
	EXPECT_EQ(epsg.dev().ay8910_read_ym(), 0);
	epsg.dev().address_w(8);
	EXPECT_EQ(epsg.dev().ay8910_read_ym(), 0);
	epsg.write(13, 0xb0);   // bank B
	epsg.write(0x0b, 0x77);   // 0x1b reads back 0
	epsg.dev().address_w(0x0b);
	EXPECT_EQ(epsg.dev().ay8910_read_ym(), 0);
	epsg.dev().address_w(0x0d);
	EXPECT_EQ(epsg.dev().ay8910_read_ym(), 0xb0);

	psg_rig<ay8914_device> old(AY8914, 2000000);
	old.dev().write(11, 0xff);   // volume A
	EXPECT_EQ(old.dev().read(11), 0x3f);
	old.dev().write(8, 0xff);   // mixer
	EXPECT_EQ(old.dev().read(8), 0xff);
	old.dev().write(3, 0x12);   // envelope fine
	old.dev().address_w(11);
	EXPECT_EQ(old.dev().ay8910_read_ym(), 0x12);
}

} // namespace
