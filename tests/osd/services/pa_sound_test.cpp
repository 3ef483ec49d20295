// The PortAudio module: its ring and callback over a clock of the test's
// own, and a real stream into ALSA's file plug-in.
#include "pa_sound.h"

#include "machine/emuopts.h"
#include "osdclock.h"
#include "osdoptions.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

class step_clock : public osd_clock_override
{
public:
	step_clock() { osd_set_clock_override(this); }
	~step_clock() override { osd_set_clock_override(nullptr); }

	osd_ticks_t ticks() override { return m_now; }
	void sleep(osd_ticks_t duration) override { m_now += duration; }

	osd_ticks_t m_now = 1;
};

// Frames whose left sample is positive and right sample negative, so that a
// swap of the channels anywhere shows.
std::vector<std::int16_t> marked_frames(int frames, int &next)
{
	std::vector<std::int16_t> samples;
	for (int index = 0; index < frames; ++index, ++next)
	{
		samples.push_back(std::int16_t(1 + next % 20000));
		samples.push_back(std::int16_t(-1 - next % 20000));
	}
	return samples;
}

bool channels_in_place(const std::vector<std::int16_t> &played)
{
	for (std::size_t index = 0; index + 1 < played.size(); index += 2)
		if (played[index] < 0 || played[index + 1] > 0)
			return false;
	return true;
}

class PortAudioRingTest : public testing::Test
{
protected:
	// 44.1 kHz behind a 10 ms device at latency 2: a threshold of 2646
	// samples, whose quarter and half are odd
	PortAudioRingTest()
	{
		m_sound.m_sample_rate = 44100;
		m_sound.m_audio_latency = 2;
		m_sound.start_without_device(0.010);
	}

	void produce(int frames)
	{
		const std::vector<std::int16_t> samples = marked_frames(frames, m_next);
		m_sound.update_audio_stream(true, samples.data(), frames);
	}
	std::vector<std::int16_t> play(int samples)
	{
		std::vector<std::int16_t> output(samples, 0x5555);
		m_sound.callback(output.data(), output.size());
		m_played.insert(m_played.end(), output.begin(), output.end());
		return output;
	}
	// blocks of 10 ms each played as they come, 50 of them a second by the clock
	void steady_for(int blocks)
	{
		for (int block = 0; block < blocks; ++block)
		{
			m_clock.m_now += osd_ticks_per_second() / 50;
			produce(441);
			play(882);
		}
	}

	step_clock m_clock;
	sound_pa m_sound;
	int m_next = 0;
	std::vector<std::int16_t> m_played;
};

TEST_F(PortAudioRingTest, ThresholdAndFactors)
{
	EXPECT_EQ(m_sound.skip_threshold(), 2646);
	EXPECT_EQ(sound_pa::attenuation_factor(0), 32768);
	EXPECT_EQ(sound_pa::attenuation_factor(-6), 16422);
}

TEST_F(PortAudioRingTest, SilenceBeforeTheFirstBlockIsNoUnderflow)
{
	EXPECT_EQ(play(64), std::vector<std::int16_t>(64, 0));
	produce(10);
	EXPECT_EQ(m_sound.underflows(), 0U);
	EXPECT_EQ(m_sound.ring()->count(), 20);
}

TEST_F(PortAudioRingTest, AnUnderflowBuildsAWholeFrameCushionOnce)
{
	produce(100);
	const std::vector<std::int16_t> first = play(300);
	EXPECT_TRUE(std::all_of(first.begin() + 200, first.end(), [] (std::int16_t s) { return s == 0; }));
	play(300);
	play(300);
	produce(100);
	EXPECT_EQ(m_sound.underflows(), 1U);
	// a quarter of the threshold is 661 samples: 660 of silence keep the frames whole
	EXPECT_EQ(m_sound.ring()->count(), 660 + 200);
	play(860);
	EXPECT_TRUE(channels_in_place(m_played));
}

TEST_F(PortAudioRingTest, LatencyAboveTheAllowanceForASecondSkipsWholeFrames)
{
	// keep 3000 samples ahead of the device through more than a second
	produce(1500);
	steady_for(60);
	produce(441);
	EXPECT_EQ(m_sound.overflows(), 1U);
	EXPECT_LT(m_sound.ring()->count(), 3000);
	EXPECT_EQ(m_sound.ring()->count() % 2, 0);
	play(m_sound.ring()->count());
	EXPECT_TRUE(channels_in_place(m_played));
}

TEST_F(PortAudioRingTest, ASmallExcessIsLeftAlone)
{
	// 1323 + 88 frames' worth of samples stays: not more than 2 ms over half the threshold
	produce(1323 / 2 + 44 + 441);
	steady_for(60);
	produce(1);
	EXPECT_EQ(m_sound.overflows(), 0U);
}

TEST_F(PortAudioRingTest, BlocksAreCutToTheFreeSpaceAndScaled)
{
	produce(30000);
	EXPECT_EQ(m_sound.ring()->count(), 44100);
	EXPECT_EQ(m_sound.ring()->free_space(), 0);
	play(44100);

	m_sound.set_mastervolume(-6);
	const std::int16_t loud[4] = { 32767, -32768, 1000, -1000 };
	m_sound.update_audio_stream(true, loud, 2);
	const std::vector<std::int16_t> scaled = play(4);
	EXPECT_EQ(scaled, (std::vector<std::int16_t>{ std::int16_t((32767 * 16422) >> 15), std::int16_t((-32768 * 16422) >> 15), 501, -502 }));
}

TEST(PortAudioModule, SampleRateZeroTouchesNothing)
{
	sound_pa sound;
	osd_options options;
	osd_output_capture capture;
	EXPECT_EQ(sound.init(options), 0);
	const std::int16_t samples[2] = { 1, 2 };
	sound.update_audio_stream(true, samples, 1);
	sound.exit();
	EXPECT_EQ(capture.total(), 0);
	EXPECT_EQ(sound.ring(), nullptr);
}


// A HOME whose ALSA default device writes what it plays to a raw file.
class PortAudioFileTest : public testing::Test
{
protected:
	void SetUp() override
	{
		m_home = m_dir.path();
		m_raw = m_dir / "out.raw";
		m_dir.write(".asoundrc", "pcm.!default {\n  type plug\n  slave.pcm \"capture_file\"\n}\npcm.capture_file {\n  type file\n  slave.pcm \"null\"\n  file \"" + m_raw + "\"\n  format \"raw\"\n}\n");
		const char *const home = std::getenv("HOME");
		m_old_home = home ? home : "";
		::setenv("HOME", m_home.c_str(), 1);
		// the library reads its configuration once a process, at its first
		// use, which an earlier test of this process may have made
		snd_config_update_free_global();
	}
	void TearDown() override
	{
		::setenv("HOME", m_old_home.c_str(), 1);
		snd_config_update_free_global();
	}

	// plays the samples at the attenuation through the default device and gives what the file holds
	std::vector<std::int16_t> play_through(const std::vector<std::int16_t> &samples, int attenuation, std::string &verbose, const char *api = "none")
	{
		osd_options options;
		options.set_value("pa_api", api, OPTION_PRIORITY_CMDLINE);
		options.set_value(OPTION_VOLUME, attenuation, OPTION_PRIORITY_CMDLINE);
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		sound_pa sound;
		sound.m_sample_rate = 48000;
		sound.m_audio_latency = 2;
		if (sound.init(options) != 0)
		{
			ADD_FAILURE() << capture.text(OSD_OUTPUT_CHANNEL_ERROR);
			return { };
		}
		// The first callback to find more than the allowance buffered trims
		// it at once: let that happen to silence. The device here plays as
		// fast as it is fed, so the samples then go in one block, which the
		// half-second ring holds whole.
		const std::vector<std::int16_t> silence(16000, 0);
		sound.update_audio_stream(true, silence.data(), int(silence.size() / 2));
		EXPECT_TRUE(drained(sound)) << "the callback took no silence";
		sound.update_audio_stream(true, samples.data(), int(samples.size() / 2));
		EXPECT_TRUE(drained(sound)) << "the callback took no samples";
		sound.exit();
		verbose = capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
		std::ifstream raw(m_raw, std::ios::binary);
		const std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
		std::vector<std::int16_t> played(bytes.size() / 2);
		std::memcpy(played.data(), bytes.data(), played.size() * 2);
		return played;
	}

	// the callback has taken every buffered sample, within a minute
	static bool drained(const sound_pa &sound)
	{
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		while ((sound.ring()->count() > 0) && (std::chrono::steady_clock::now() < deadline))
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		return sound.ring()->count() == 0;
	}

	vexo_test::temp_dir m_dir{ "pa_home" };
	std::string m_home;
	std::string m_raw;
	std::string m_old_home;
};

std::vector<std::int16_t> sine(int frames)
{
	std::vector<std::int16_t> samples;
	for (int index = 0; index < frames; ++index)
	{
		const std::int16_t value = std::int16_t(std::lround(16000 * std::sin(2 * M_PI * 1000 * index / 48000.0)));
		samples.push_back(value);
		samples.push_back(std::int16_t(-value));
	}
	return samples;
}

// Whether the samples come out whole after nothing but silence.
bool played_whole(const std::vector<std::int16_t> &played, const std::vector<std::int16_t> &expected)
{
	// the first frame of the sine is silent too
	const auto start = std::find_if(played.begin(), played.end(), [] (std::int16_t sample) { return sample != 0; });
	if (start - played.begin() < 2 || std::size_t(played.end() - start) + 2 < expected.size())
		return false;
	return std::equal(expected.begin(), expected.end(), start - 2);
}

TEST_F(PortAudioFileTest, SamplesReachTheDeviceUnchangedOrScaled)
{
	const std::vector<std::int16_t> tone = sine(20000);
	std::string verbose;
	const std::vector<std::int16_t> played = play_through(tone, 0, verbose);
	EXPECT_TRUE(played_whole(played, tone)) << played.size() << " samples played";

	std::vector<std::int16_t> scaled;
	for (const std::int16_t sample : tone)
		scaled.push_back(std::int16_t((sample * 16422) >> 15));
	const std::vector<std::int16_t> quieter = play_through(tone, -6, verbose);
	EXPECT_TRUE(played_whole(quieter, scaled));
}

TEST_F(PortAudioFileTest, NamedAndUnknownApis)
{
	std::string verbose;
	play_through(sine(4800), 0, verbose, "ALSA");
	EXPECT_EQ(verbose.find("Unable to find specified API"), std::string::npos) << verbose;
	EXPECT_NE(verbose.find("PortAudio: Using device \""), std::string::npos);
	EXPECT_NE(verbose.find("on API \"ALSA\""), std::string::npos) << verbose;

	play_through(sine(4800), 0, verbose, "NoSuchApi");
	EXPECT_NE(verbose.find("PortAudio: Unable to find specified API or device or none set, reverting to default\n"), std::string::npos);
}

} // anonymous namespace
