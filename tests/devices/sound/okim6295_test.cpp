// The OKI ADPCM decoders, checked against sox's own decoder, and the MSM6295's
// commands, status, playback and rates on a phrase ROM made by the test.
#include "emu_test_support.h"

#include "sound/okiadpcm.h"
#include "sound/okim6295.h"

#include "sound_test_reader.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

TEST(OkiAdpcm, StepListsAndTheFirstRow)
{
	std::vector<s32> steps, steps2;
	// Valid steps are 0 to 48. In the plain decoder each size is about a tenth above the one
	// before, as 1411 to 1552.
	for (int s = 0; s < 49; ++s)
	{
		steps.push_back(oki_adpcm_state::step_size(s));
		steps2.push_back(oki_adpcm2_state::step_size(s));
	}
	EXPECT_EQ((std::vector<s32>{ 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97, 107, 118, 130,
			143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166,
			1282, 1411, 1552 }), steps);
	EXPECT_EQ((std::vector<s32>{ 69, 74, 80, 87, 94, 101, 109, 118, 127, 138, 149, 161, 174, 187, 203, 219, 236, 255, 276, 298,
			322, 347, 375, 405, 438, 473, 511, 552, 596, 644, 695, 751, 811, 876, 946, 1021, 1103, 1192, 1287, 1390, 1501, 1621,
			1751, 1891, 2042, 2206, 2382, 2573, 2779 }), steps2);

	std::vector<s32> row0;
	// Bit 3 is the sign. The size is step / 8, plus step / 4 for bit 0, step / 2 for bit 1 and
	// step for bit 2: with step 16, code 5 gives 2 + 4 + 16 = 22.
	for (int code = 0; code < 16; ++code)
		row0.push_back(oki_adpcm_state::diff_lookup(0, code));
	EXPECT_EQ((std::vector<s32>{ 2, 6, 10, 14, 18, 22, 26, 30, -2, -6, -10, -14, -18, -22, -26, -30 }), row0);
	// the last row of the variant: 2779 / 8 + 2779 / 4 + 2779 / 2 + 2779
	EXPECT_EQ(-(347 + 694 + 1389 + 2779), oki_adpcm2_state::diff_lookup(48, 15));
}

// The decoder is taken by reference, so the caller can look at the step it was left with. Callers
// that use back() need times to be at least 1.
template <typename Decoder>
std::vector<s32> decode(Decoder &decoder, u8 code, int times)
{
	std::vector<s32> result;
	for (int i = 0; i < times; ++i)
		result.push_back(decoder.clock(code));
	return result;
}

TEST(OkiAdpcm, CodesMoveSignalAndStepWithinTheirRanges)
{
	struct first { u8 code; s32 signal; s32 step; };
	// A fresh decoder starts at signal -2 and step 0. Code 7 gives -2 + 30 = 28 and raises the
	// step by 8; code 3 would lower the step, which stays at 0; 0x14 counts as code 4, since bits
	// above the low four are ignored.
	for (const first &c : { first{ 0x7, 28, 8 }, first{ 0xf, -32, 8 }, first{ 0x3, -2 + 14, 0 }, first{ 0x8, -4, 0 }, first{ 0x14, -2 + 18, 2 } })
	{
		SCOPED_TRACE(int(c.code));
		oki_adpcm_state decoder;
		EXPECT_EQ(c.signal, decoder.clock(c.code));
		EXPECT_EQ(c.step, decoder.m_step);
	}

	oki_adpcm_state up;
	// Six codes of 7 bring the step to its top, 48. From there each one adds 1552 + 776 + 388 +
	// 194 = 2910, so 40 codes are sure to hit the 12-bit limit.
	EXPECT_EQ(2047, decode(up, 0x7, 40).back());
	EXPECT_EQ(48, up.m_step);
	oki_adpcm_state down;
	EXPECT_EQ(-2048, decode(down, 0xf, 40).back());

	// low bits below 4 take the step down by 1, or 2 in the variant
	struct lowering { u8 code; s32 step; s32 step2; };
	// One code 7 puts the plain decoder at step 8 and the variant at 11, so the next code leaves 7
	// and 9. Code 0xb shows that the sign bit has no effect on the step.
	for (const lowering &c : { lowering{ 0x0, 7, 9 }, lowering{ 0x3, 7, 9 }, lowering{ 0xb, 7, 9 } })
	{
		SCOPED_TRACE(int(c.code));
		oki_adpcm_state decoder;
		oki_adpcm2_state decoder2;
		decoder.clock(0x7);
		decoder2.clock(0x7);
		EXPECT_EQ(8, decoder.m_step);
		EXPECT_EQ(11, decoder2.m_step);
		decoder.clock(c.code);
		decoder2.clock(c.code);
		EXPECT_EQ(c.step, decoder.m_step);
		EXPECT_EQ(c.step2, decoder2.m_step);
	}
	oki_adpcm_state floor;
	oki_adpcm2_state floor2;
	// Three lowering codes from step 0 must leave it there, since a negative step would index
	// before the table.
	decode(floor, 0x2, 3);
	decode(floor2, 0x2, 3);
	EXPECT_EQ(0, floor.m_step);
	EXPECT_EQ(0, floor2.m_step);
}

// sox's decoder of the same nibbles. It starts from 0 where we start from
// -2, and it rounds each difference once, as ((2m + 1) * step) / 8, where the
// table sums the truncated step / 8, step / 4, step / 2 and step: each of
// its differences is ours or up to 2 further from zero, and the same while
// the step is a multiple of 8.
TEST(OkiAdpcm, MatchesSoxOnDataThatNeverSaturates)
{
	if (!vexo_test::have_command("sox"))
		GTEST_SKIP() << "needs sox";

	// codes that steer the signal back towards zero, of varying size
	std::vector<u8> codes;
	oki_adpcm_state steer;
	// The fixed seed gives the same codes on every run; the u32 product wraps modulo 2^32 by
	// definition.
	u32 seed = 12345;
	for (int i = 0; i < 4000; ++i)
	{
		seed = seed * 1103515245U + 12345U;
		// The low three bits are pseudo-random and the sign bit opposes the signal: a positive
		// signal gets 8, a negative difference.
		u8 code = u8(((seed >> 16) & 7) | ((steer.m_signal > 0) ? 8 : 0));
		// the smallest step back towards zero where a bigger one would go far
		oki_adpcm_state trial = steer;
		// The code is tried on a copy, so one that is turned down leaves steer unmoved.
		s32 const tried = trial.clock(code);
		if (tried >= 1500 || tried <= -1500)
			code = (steer.m_signal > 0) ? 8 : 0;
		s32 const value = steer.clock(code);
		// The signal must stay off both limits: once clipped, the change in signal is no longer
		// the table's difference, and the comparison below would mean nothing.
		ASSERT_LT(value, 2047);
		ASSERT_GT(value, -2048);
		codes.push_back(code);
	}
	std::vector<u8> bytes;
	// Two codes to a byte, the earlier one in the high nibble. There are 4000 codes, so i + 1
	// stays inside.
	for (std::size_t i = 0; i < codes.size(); i += 2)
		bytes.push_back(u8((codes[i] << 4) | codes[i + 1]));

	vexo_test::temp_dir dir("okiadpcm");
	std::string const vox = dir.write("codes.vox", std::string(bytes.begin(), bytes.end()));
	std::string const raw = dir / "codes.raw";
	ASSERT_TRUE(vexo_test::run("sox -t vox -r 8000 " + vexo_test::quote(vox) + " -t raw -e signed -b 16 -L " + vexo_test::quote(raw)).ok());
	std::ifstream in(raw, std::ios::binary);
	std::vector<char> const decoded{ std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
	// One 16-bit sample for each code, so index i means the same code in both decoders.
	ASSERT_EQ(codes.size() * 2, decoded.size());

	oki_adpcm_state ours;
	// Each decoder's own starting signal, so that the first change is measured correctly too.
	s32 ours_before = -2;
	s32 theirs_before = 0;
	int exact = 0;
	for (std::size_t i = 0; i < codes.size(); ++i)
	{
		SCOPED_TRACE(i);
		s16 theirs;
		std::memcpy(&theirs, &decoded[i * 2], 2);
		// sox scales the 12-bit signal by 16 to fill 16 bits, so dividing by 16 loses nothing.
		ASSERT_EQ(0, theirs % 16);
		// Read before clock(), which already moves m_step on to the step for the next code.
		s32 const step = oki_adpcm_state::step_size(ours.m_step);
		s32 const value = ours.clock(codes[i]);
		if (i == 0)
		{
			EXPECT_EQ(value * 16, theirs - 2 * 16);
		}
		// Compares the change each decoder made, not the signals, so earlier rounding doesn't add
		// up. The sign is turned for negative codes, so a positive result means sox moved further
		// from zero. At step 23, code 7 moves ours by 2 + 5 + 11 + 23 = 41 and sox's by 345 / 8 =
		// 43, which gives 2.
		s32 const further = (codes[i] & 8) ? -((theirs / 16 - theirs_before) - (value - ours_before)) : (theirs / 16 - theirs_before) - (value - ours_before);
		if (step % 8 == 0)
		{
			ASSERT_EQ(0, further);
			++exact;
		}
		ASSERT_GE(further, 0);
		ASSERT_LE(further, 2);
		ours_before = value;
		theirs_before = theirs / 16;
	}
	// Makes sure the exact comparison was reached often enough to count.
	EXPECT_GT(exact, 100);
}


// phrase n's table entry: big-endian start and end
void phrase(u8 *rom, int n, u32 start, u32 end)
{
	// An entry takes eight bytes: two 24-bit addresses, then two bytes left untouched. Start 0x400
	// is stored as 00 04 00.
	u8 *const entry = rom + n * 8;
	for (int i = 0; i < 3; ++i)
	{
		entry[i] = u8(start >> (16 - 8 * i));
		entry[3 + i] = u8(end >> (16 - 8 * i));
	}
}

class Okim6295 : public ::testing::Test
{
protected:
	explicit Okim6295(bool configure_pin7 = true)
		: m_machine([configure_pin7] (machine_config &config, device_t &)
		{
			auto &oki = dynamic_cast<okim6295_device &>(config.device_add("oki", OKIM6295, 1'000'000));
			if (configure_pin7)
				oki.set_pin7(okim6295_device::PIN7_LOW);
		})
	{
	}

	// The order matters: the phrase ROM is allocated under the device's tag and filled before the
	// machine starts, logging is on by then, and the capture needs the running stream.
	void SetUp() override
	{
		m_rom = m_machine.machine().memory().region_alloc(":oki", 0x40000, 1, ENDIANNESS_LITTLE)->base();
		std::memset(m_rom, 0, 0x40000);
		// The end address is inclusive, so phrase 1 has 256 bytes or 512 codes and phrase 2 has 16
		// bytes or 32 codes. Phrases 3 and 4 are there to be refused.
		phrase(m_rom, 1, 0x400, 0x4ff);
		phrase(m_rom, 2, 0x500, 0x50f);
		phrase(m_rom, 3, 0x600, 0x600);
		phrase(m_rom, 4, 0x700, 0x6ff);
		// The high nibble is always 7 and the low one runs through the odd values: 0x71, 0x71,
		// 0x73 and so on to 0x7f.
		for (u32 a = 0x400; a < 0x520; ++a)
			m_rom[a] = u8(0x71 + (a & 0x0e));
		m_machine.enable_logging();
		m_machine.start();
		m_machine.reset();
		m_out = sound_test::capture(dev(), *dev().stream());
	}

	okim6295_device &dev() { return m_machine.device<okim6295_device>("oki"); }

	// Advances by exactly count sample periods and returns a copy of just the samples that were
	// added. The time has to stay below one second.
	std::vector<stream_sample_t> run(int count)
	{
		std::size_t const before = m_out->read()[0].size();
		m_machine.advance(attotime(0, dev().stream()->attoseconds_per_sample() * count));
		const std::vector<stream_sample_t> &all = m_out->read()[0];
		EXPECT_EQ(before + std::size_t(count), all.size());
		return std::vector<stream_sample_t>(all.begin() + std::ptrdiff_t(before), all.end());
	}

	// Gives a reference into the live device, so assigning to it changes the voice. T must be the
	// item's real type, as nothing checks the cast.
	template <typename T>
	T &voice(const char *item, u32 voicenum)
	{
		m_items = emu_test::saved_items(dev());
		for (const emu_test::saved_item &it : m_items)
			if (it.item == item && it.index == voicenum)
				return *static_cast<T *>(it.data);
		throw std::logic_error(std::string("no saved item ") + item);
	}

	mini_machine m_machine;
	u8 *m_rom = nullptr;
	std::unique_ptr<sound_test::captured> m_out;
	std::vector<emu_test::saved_item> m_items;
};

TEST_F(Okim6295, StartBytesPickVoicesAndVolumes)
{
	// A byte with the top bit set only picks the phrase; no voice is busy until the second byte
	// comes.
	dev().write(0x81);
	EXPECT_EQ(0xf0, dev().read());
	// The high nibble is a voice mask and the low nibble a volume index: 0x10 is voice 0 at index
	// 0, and 0x28 below is voice 1 at index 8.
	dev().write(0x10);
	EXPECT_EQ(0xf1, dev().read());
	EXPECT_EQ(0x20, voice<u8>("m_voice[voicenum].m_volume", 0));
	EXPECT_EQ(0x400U, voice<u32>("m_voice[voicenum].m_base_offset", 0));
	EXPECT_EQ(512U, voice<u32>("m_voice[voicenum].m_count", 0));

	dev().write(0x82);
	dev().write(0x28);
	EXPECT_EQ(0xf3, dev().read());
	EXPECT_EQ(0x02, voice<u8>("m_voice[voicenum].m_volume", 1));
	EXPECT_EQ(0x500U, voice<u32>("m_voice[voicenum].m_base_offset", 1));

	// a busy voice keeps its phrase
	run(3);
	dev().write(0x82);
	dev().write(0x10);
	ASSERT_EQ(1U, m_machine.log().size());
	EXPECT_EQ("[:oki] Requested to play sample 02 on non-stopped voice\n", m_machine.log()[0]);
	EXPECT_EQ(0x400U, voice<u32>("m_voice[voicenum].m_base_offset", 0));
	EXPECT_EQ(3U, voice<u32>("m_voice[voicenum].m_sample", 0));

	// start = end, or start after end
	dev().write(0x83);
	dev().write(0x40);
	dev().write(0x84);
	// With a phrase pending, even a byte with its top bit set is taken as the voice byte: 0x80 is
	// voice 3 at volume index 0, not a new phrase.
	dev().write(0x80);
	ASSERT_EQ(3U, m_machine.log().size());
	EXPECT_EQ("[:oki] Requested to play invalid sample 03\n", m_machine.log()[1]);
	EXPECT_EQ("[:oki] Requested to play invalid sample 04\n", m_machine.log()[2]);
	EXPECT_EQ(0xf3, dev().read());

	struct stop_case { u8 command; u8 status; };
	// With no phrase pending, a byte below 0x80 stops voices, bit 3 for voice 0 up to bit 6 for
	// voice 3. 0x00 stops none and 0x78 stops all four.
	for (const stop_case &c : { stop_case{ 0x00, 0xf3 }, stop_case{ 0x08, 0xf2 }, stop_case{ 0x78, 0xf0 } })
	{
		dev().write(c.command);
		EXPECT_EQ(c.status, dev().read()) << int(c.command);
	}
}

// 0x400-0x4ff: 512 codes, high nibble first, each (value * 0x20) / 2
TEST_F(Okim6295, PhrasePlaysItsCodesAndThenClearsItsBit)
{
	dev().write(0x81);
	dev().write(0x10);
	// One code short of the end, so the busy bit must still be set; the run(1) further down plays
	// the last code and clears it.
	std::vector<stream_sample_t> const played = run(511);
	EXPECT_EQ(0xf1, dev().read());
	oki_adpcm_state reference;
	for (u32 i = 0; i < 511; ++i)
	{
		u8 const byte = m_rom[0x400 + i / 2];
		s32 const value = reference.clock((i & 1) ? byte : u8(byte >> 4));
		// Volume index 0 is 0x20, which makes the factor 16: the first code, 7, gives 28 and plays
		// as 448.
		ASSERT_EQ(value * 0x20 / 2, played[i]) << i;
	}
	run(1);
	EXPECT_EQ(0xf0, dev().read());
	EXPECT_EQ(std::vector<stream_sample_t>(4, 0), run(4));
}

TEST_F(Okim6295, SilentVolumesStillRunBusy)
{
	for (u8 index = 9; index < 16; ++index)
	{
		SCOPED_TRACE(int(index));
		// Stops the voice left busy by the previous pass, otherwise the new start would be
		// refused.
		dev().write(0x78);
		dev().write(0x82);
		dev().write(u8(0x10 | index));
		// Phrase 2 has 32 codes, so after 8 the voice is still busy, though nothing is heard.
		EXPECT_EQ(std::vector<stream_sample_t>(8, 0), run(8));
		EXPECT_EQ(0xf1, dev().read());
		EXPECT_EQ(8U, voice<u32>("m_voice[voicenum].m_sample", 0));
	}
}

TEST_F(Okim6295, PinSevenPicksTheDivider)
{
	// The 1 MHz clock is divided by 165 with pin 7 low and by 132 with it high, and the fraction
	// is dropped: 6060.6 and 7575.7.
	EXPECT_EQ(6060, dev().stream()->sample_rate());
	dev().set_pin7(okim6295_device::PIN7_HIGH);
	m_machine.advance(attotime::from_msec(40));
	EXPECT_EQ(7575, dev().stream()->sample_rate());
	dev().set_pin7(0);
	m_machine.advance(attotime::from_msec(40));
	EXPECT_EQ(6060, dev().stream()->sample_rate());
}

TEST_F(Okim6295, PendingPhraseSurvivesReset)
{
	dev().write(0x81);
	dev().write(0x10);
	dev().write(0x82);
	m_machine.reset();
	EXPECT_EQ(0xf0, dev().read());
	// Had the reset dropped phrase 2, this byte would be a stop command and no voice would start.
	dev().write(0x20);
	EXPECT_EQ(0xf2, dev().read());
	EXPECT_EQ(0x500U, voice<u32>("m_voice[voicenum].m_base_offset", 1));
}

TEST_F(Okim6295, RestoredDecoderStateIsClamped)
{
	dev().write(0x81);
	dev().write(0x10);
	voice<s32>("m_voice[voicenum].m_adpcm.m_step", 0) = 1000;
	voice<s32>("m_voice[voicenum].m_adpcm.m_signal", 0) = -99999;
	// Voice 1 is idle, so this shows that the clamp isn't limited to voices that are playing.
	voice<s32>("m_voice[voicenum].m_adpcm.m_step", 1) = -7;
	m_machine.postload();
	EXPECT_EQ(48, voice<s32>("m_voice[voicenum].m_adpcm.m_step", 0));
	EXPECT_EQ(-2048, voice<s32>("m_voice[voicenum].m_adpcm.m_signal", 0));
	EXPECT_EQ(0, voice<s32>("m_voice[voicenum].m_adpcm.m_step", 1));
	run(16);
}

TEST(Okim6295Validity, UnsetPinSevenIsAnError)
{
	// The device is added without set_pin7, and the machine is only validated, never started.
	mini_machine m([] (machine_config &config, device_t &) { config.device_add("oki", OKIM6295, 1'000'000); });
	emu_test::validation_result const result = emu_test::validate(m.config());
	EXPECT_EQ(1, result.errors);
	EXPECT_EQ(emu_test::prefix_lines("OKI MSM6295 ADPCM device 'oki': ", "Initial pin 7 state not configured\n"), result.report);

	mini_machine good([] (machine_config &config, device_t &)
	{
		dynamic_cast<okim6295_device &>(config.device_add("oki", OKIM6295, 1'000'000)).set_pin7(okim6295_device::PIN7_HIGH);
	});
	EXPECT_EQ(0, emu_test::validate(good.config()).errors);
}

} // anonymous namespace
