// The SDL sound module: its ring and audio-thread side without a device,
// and a tone through SDL's disk audio driver measured by sox.
#include "sdl_sound.h"

#include "osdoptions.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

TEST(SdlSoundSizes, RingFollowsRateAndClampedLatency)
{
	// A latency outside 1 to 5 gets the size of the nearer end: 0 and -3 give the 18432 bytes of
	// 1, and 7 the 44032 of 5. At 4 bytes a frame and 48000 Hz, 18432 bytes are 4608 frames, or 96
	// ms.
	const struct { int rate, latency; std::uint32_t bytes; } cases[] =
	{
		{ 48000, 1, 18432 }, { 48000, 2, 25600 }, { 48000, 3, 31744 }, { 48000, 4, 37888 }, { 48000, 5, 44032 },
		{ 44100, 2, 22528 }, { 1000, 1, 1024 }, { 48000, 0, 18432 }, { 48000, -3, 18432 }, { 48000, 7, 44032 },
	};
	for (const auto &test : cases)
		EXPECT_EQ(sound_sdl::ring_size(test.rate, test.latency), test.bytes) << test.rate << " Hz, latency " << test.latency;
}

TEST(SdlSoundSizes, AttenuationFactors)
{
	// The factor is 128 * 10^(dB / 20) with the fraction cut off: -3 dB gives 90.6 and so 90, -20
	// dB gives 12.8 and so 12.
	const struct { int db, factor; } cases[] = { { 0, 128 }, { -3, 90 }, { -6, 64 }, { -10, 40 }, { -20, 12 }, { -32, 3 } };
	for (const auto &test : cases)
		EXPECT_EQ(sound_sdl::attenuation_factor(test.db), test.factor) << test.db << " dB";
	std::int16_t samples[4] = { 32767, -32768, 100, -1 };
	// The length is in bytes, 8 for the four samples. Halving rounds down, not towards zero: 32767
	// becomes 16383, and -1 stays -1 where a division would give 0.
	sound_sdl::attenuate(samples, sizeof(samples), 64);
	EXPECT_EQ(std::vector<std::int16_t>(samples, samples + 4), (std::vector<std::int16_t>{ 16383, -16384, 50, -1 }));
}

TEST(SdlSoundRing, WrapsFillsExactlyAndZeroesWhatItGives)
{
	sound_sdl::ring_buffer ring(10);
	std::vector<std::int8_t> block(7, 5), out(10);
	ASSERT_EQ(ring.append(block.data(), 7), 0);
	ASSERT_EQ(ring.pop(out.data(), 6), 0);
	// across the end: exactly the free bytes fit, one more does not
	EXPECT_EQ(ring.free_bytes(), 9U);
	std::vector<std::int8_t> wrap = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
	// A refused call must leave the ring as it was: nine bytes still fit after this append, and
	// all ten still come out after the refused pop of eleven.
	EXPECT_EQ(ring.append(wrap.data(), 10), -1);
	ASSERT_EQ(ring.append(wrap.data(), 9), 0);
	EXPECT_EQ(ring.free_bytes(), 0U);
	EXPECT_EQ(ring.pop(out.data(), 11), -1);
	ASSERT_EQ(ring.pop(out.data(), 10), 0);
	EXPECT_EQ(out, (std::vector<std::int8_t>{ 5, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
	EXPECT_EQ(ring.used_bytes(), 0U);
	// The ten bytes lay across the end of the storage, so pop has to clear both parts of what it
	// hands out.
	EXPECT_TRUE(std::all_of(ring.storage(), ring.storage() + ring.storage_size(), [] (std::int8_t byte) { return byte == 0; }));
}

class SdlSoundModuleTest : public testing::Test
{
protected:
	// Rate and latency must be in place before start_without_device, which sizes the ring from
	// them: 18432 bytes for these two.
	SdlSoundModuleTest()
	{
		m_sound.m_sample_rate = 48000;
		m_sound.m_audio_latency = 1;
	}

	void block(int frames, std::int16_t value = 1000)
	{
		// A frame is two 16-bit samples, 4 bytes, so block(100) queues 400 bytes.
		const std::vector<std::int16_t> samples(std::size_t(frames) * 2, value);
		m_sound.update_audio_stream(true, samples.data(), frames);
	}

	sound_sdl m_sound;
};

TEST_F(SdlSoundModuleTest, FirstBlockFollowsHalfARingOfSilence)
{
	m_sound.start_without_device();
	ASSERT_EQ(m_sound.ring_bytes(), 18432U);
	// The first block starts the stream, and 9216 bytes of silence go in ahead of it: 9216 + 400 =
	// 9616 bytes used.
	block(100);
	EXPECT_TRUE(m_sound.stream_started());
	EXPECT_FALSE(m_sound.device_paused());
	EXPECT_EQ(m_sound.ring()->used_bytes(), 18432U / 2 + 400);

	std::vector<std::uint8_t> out(18432 / 2);
	m_sound.fill(out.data(), int(out.size()));
	EXPECT_TRUE(std::all_of(out.begin(), out.end(), [] (std::uint8_t byte) { return byte == 0; }));
	std::vector<std::int16_t> tone(200);
	m_sound.fill(reinterpret_cast<std::uint8_t *>(tone.data()), 400);
	EXPECT_EQ(tone, std::vector<std::int16_t>(200, 1000));
	EXPECT_EQ(m_sound.underflows(), 0);
}

TEST_F(SdlSoundModuleTest, OverflowsDropWholeBlocksAndUnderflowsPlaySilence)
{
	m_sound.start_without_device();
	// more than the other half of the ring: dropped whole, while the silence plays
	block(18432 / 8 + 1);
	// 18432 / 8 + 1 is 2305 frames or 9220 bytes, 4 more than the silence leaves free. The stream
	// has started all the same, so the silence stays queued.
	EXPECT_EQ(m_sound.overflows(), 1);
	EXPECT_EQ(m_sound.ring()->used_bytes(), 18432U / 2);
	block(int(m_sound.ring()->free_bytes() / 4));
	EXPECT_EQ(m_sound.ring()->free_bytes(), 0U);
	EXPECT_EQ(m_sound.overflows(), 1);

	std::vector<std::uint8_t> out(20000, 0xaa);
	// 20000 bytes are more than the 18432 queued, so fill hands out none of them and the ring
	// stays full. The 0xaa bytes show that the silence covers the whole output.
	m_sound.fill(out.data(), int(out.size()));
	EXPECT_EQ(m_sound.underflows(), 1);
	EXPECT_TRUE(std::all_of(out.begin(), out.end(), [] (std::uint8_t byte) { return byte == 0; }));
	EXPECT_EQ(m_sound.ring()->free_bytes(), 0U);

	// the counts are totals since the module was made, reported at each exit
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	m_sound.exit();
	m_sound.start_without_device();
	// The restart queues its half ring of silence again, so the same 2305 frames are 4 bytes too
	// many once more and the overflows go from 1 to 2.
	block(18432 / 8 + 1);
	m_sound.exit();
	EXPECT_EQ(capture.text(OSD_OUTPUT_CHANNEL_VERBOSE), "sdl_kill: closing audio\nSound buffer: overflows=1 underflows=1\n"
			"sdl_create_buffers: creating stream buffer of 18432 bytes\n"
			"sdl_kill: closing audio\nSound buffer: overflows=2 underflows=1\n");
}

TEST_F(SdlSoundModuleTest, NoClosingCountsWhenNothingWentWrong)
{
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	m_sound.start_without_device();
	block(10);
	m_sound.exit();
	EXPECT_EQ(capture.text(OSD_OUTPUT_CHANNEL_VERBOSE), "sdl_create_buffers: creating stream buffer of 18432 bytes\nsdl_kill: closing audio\n");
}

TEST_F(SdlSoundModuleTest, VolumeIsClampedAndFullAttenuationPauses)
{
	m_sound.set_mastervolume(-40);
	EXPECT_EQ(m_sound.attenuation(), -32);
	m_sound.start_without_device();
	EXPECT_TRUE(m_sound.device_paused());
	block(10);
	// the stream starts playing whatever the volume
	EXPECT_FALSE(m_sound.device_paused());
	m_sound.set_mastervolume(-40);
	EXPECT_TRUE(m_sound.device_paused());
	m_sound.set_mastervolume(5);
	EXPECT_EQ(m_sound.attenuation(), 0);
	m_sound.set_mastervolume(-31);
	EXPECT_FALSE(m_sound.device_paused());

	std::vector<std::uint8_t> silence(18432 / 2);
	m_sound.fill(silence.data(), int(silence.size()));
	std::vector<std::int16_t> quiet(20);
	m_sound.fill(reinterpret_cast<std::uint8_t *>(quiet.data()), 40);
	// -31 dB gives 128 * 10^(-31 / 20) = 3.6, cut to 3, so a sample of 1000 becomes 3000 >> 7 =
	// 23.
	EXPECT_EQ(quiet, std::vector<std::int16_t>(20, (1000 * 3) >> 7));
}

TEST_F(SdlSoundModuleTest, SampleRateZeroDoesNothing)
{
	// A rate of zero means no sound: init still reports success but makes no ring, so the later
	// calls have to cope with a null one.
	m_sound.m_sample_rate = 0;
	osd_options options;
	osd_output_capture capture;
	EXPECT_EQ(m_sound.init(options), 0);
	block(10);
	m_sound.exit();
	EXPECT_EQ(m_sound.ring(), nullptr);
	EXPECT_EQ(capture.total(), 0);
}


// The disk driver writes what the callback gives to a file, at the pace of a real device.
class SdlDiskAudioTest : public testing::Test
{
protected:
	// SDL reads these variables when the audio starts, so they are set before a test calls init.
	SdlDiskAudioTest()
	{
		::setenv("SDL_AUDIODRIVER", "disk", 1);
		::setenv("SDL_DISKAUDIOFILE", m_raw.c_str(), 1);
	}
	~SdlDiskAudioTest() override
	{
		::unsetenv("SDL_DISKAUDIOFILE");
		::setenv("SDL_AUDIODRIVER", "dummy", 1);
	}

	// Plays one second of a 1 kHz stereo sine and gives what sox says of the
	// left channel after the silence (its rough frequency of both channels
	// together is off by a factor of the square root of two).
	std::string play_sine(sound_sdl &sound, int attenuation, std::size_t &leading_zero_bytes)
	{
		osd_options options;
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
		sound.m_sample_rate = 48000;
		sound.m_audio_latency = 2;
		EXPECT_EQ(sound.init(options), 0);
		sound.set_mastervolume(attenuation);
		for (int frame = 0; frame < 48000; frame += 800)
		{
			std::vector<std::int16_t> samples;
			for (int index = frame; index < frame + 800; ++index)
			{
				// The index runs on through all 60 blocks to keep the phase. A period is 48 frames
				// and a block 800, no whole number of periods, so starting each block at zero
				// would break the sine.
				const std::int16_t value = std::int16_t(std::lround(20000 * std::sin(2 * M_PI * 1000 * index / 48000.0)));
				samples.push_back(value);
				samples.push_back(value);
			}
			// kept full, so that nothing but the pre-fill is silent
			while (sound.ring()->free_bytes() < samples.size() * 2)
				osd_sleep(osd_ticks_per_second() / 1000);
			sound.update_audio_stream(true, samples.data(), 800);
		}
		sound.exit();
		m_verbose = capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);

		std::ifstream file(m_raw, std::ios::binary);
		const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
		leading_zero_bytes = bytes.find_first_not_of('\0');
		// Rounding down to a multiple of 4 starts the tone on a whole frame; starting inside one
		// would swap the channels or split a sample.
		const std::string tone = m_dir.write("tone.raw", bytes.substr(leading_zero_bytes & ~std::size_t(3)));
		return vexo_test::run_command("sox -t raw -r 48000 -e signed -b 16 -c 2 " + vexo_test::quote(tone) + " -n remix 1 stat 2>&1");
	}

	static double stat_value(const std::string &stat, const char *name)
	{
		// Reads the number after the first colon that follows the name. A missing name gives -1,
		// which no check here accepts.
		const std::size_t at = stat.find(name);
		return (at == std::string::npos) ? -1.0 : std::atof(stat.c_str() + stat.find(':', at) + 1);
	}

	vexo_test::temp_dir m_dir{ "sdl_disk" };
	// Built from m_dir, so it has to be declared after it.
	std::string m_raw = m_dir / "out.raw";
	std::string m_verbose;
};

TEST_F(SdlDiskAudioTest, ASineComesOutAfterHalfARingOfSilence)
{
	if (!vexo_test::have_command("sox"))
		GTEST_SKIP() << "sox is not installed";
	sound_sdl sound;
	std::size_t leading = 0;
	const std::string full = play_sine(sound, 0, leading);
	// the pre-fill, after whatever the paused device played before the
	// first block (a callback or two), and the sine's own first sample
	EXPECT_GE(leading, std::size_t(25600 / 2));
	// The upper limit is 12800 + 6144 + 4 = 18948 bytes; the last 4 are the sine's first frame,
	// which is zero.
	EXPECT_LE(leading, std::size_t(25600 / 2 + 3 * 2048 + 4));
	EXPECT_NEAR(stat_value(full, "Rough   frequency"), 1000.0, 20.0) << full;
	const double loud = stat_value(full, "Maximum amplitude");
	EXPECT_NEAR(loud, 20000.0 / 32768.0, 0.01) << full;

	const std::string half = play_sine(sound, -6, leading);
	EXPECT_NEAR(stat_value(half, "Maximum amplitude"), loud / 2, 0.01) << half;
	EXPECT_NE(m_verbose.find("Audio: frequency: 48000, channels: 2, samples: "), std::string::npos) << m_verbose;
}

} // anonymous namespace
