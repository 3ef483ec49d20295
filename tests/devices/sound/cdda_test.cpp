// The CD audio player over BIN/CUE discs, one track made by sox: sample-for-sample playback,
// the four-sector cache, the end of a run, pause, and what a failed read or
// a foreign state leaves.
#include "emu_test_support.h"

#include "sound/cdda.h"

#include "cdrom.h"

#include "sound_test_reader.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

// The machine comes back unstarted: a test calls start() before it looks up the device and
// attaches a disc.
mini_machine player()
{
	return mini_machine([] (machine_config &config, device_t &)
	{
		config.device_add("cdda", CDDA, 44100);
	});
}

// big-endian samples, written as the little-endian BIN of a CUE sheet,
// whose audio the view swaps on reading
class test_disc
{
public:
	explicit test_disc(const std::vector<u8> &samples)
	{
		std::vector<u8> little(samples);
		// The bound i + 1 < size leaves the last byte of an odd-sized image where it is instead of
		// reading past the end.
		for (std::size_t i = 0; i + 1 < little.size(); i += 2)
			std::swap(little[i], little[i + 1]);
		// The stream is a temporary, so the file is flushed and closed at the end of this
		// statement, before cdrom_open reads it.
		std::ofstream(m_dir / "track.bin", std::ios::binary).write(reinterpret_cast<const char *>(little.data()), std::streamsize(little.size()));
		m_dir.write("track.cue", "FILE \"track.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
		m_file = cdrom_open((m_dir / "track.cue").c_str());
		// A throw here skips the destructor, which is right because no disc was opened; m_dir,
		// already built, is still destroyed.
		if (!m_file)
			throw std::runtime_error("no disc");
	}
	// Members are destroyed after this body, so the disc is closed while m_dir still exists.
	~test_disc() { cdrom_close(m_file); }
	// A copy would close the same disc twice.
	test_disc(const test_disc &) = delete;
	test_disc &operator=(const test_disc &) = delete;

	cdrom_file *get() const { return m_file; }

private:
	vexo_test::temp_dir m_dir{ "cddadisc" };
	cdrom_file *m_file = nullptr;
};

// Looks at the half-open range [from, to), so an empty range counts as silent. The caller keeps to
// within samples.size().
bool silent(const std::vector<stream_sample_t> &samples, std::size_t from, std::size_t to)
{
	return std::all_of(samples.begin() + std::ptrdiff_t(from), samples.begin() + std::ptrdiff_t(to), [] (stream_sample_t v) { return v == 0; });
}

TEST(Cdda, SoxTrackPlaysBackSampleForSample)
{
	if (!vexo_test::have_command("sox"))
		GTEST_SKIP() << "needs sox";
	vexo_test::temp_dir dir("cdda");
	std::string const raw = dir / "track.raw";
	// a two-tone stereo signal in the little-endian order of a BIN file, cut to fourteen sectors
	ASSERT_TRUE(vexo_test::run("sox -n -r 44100 -c 2 -b 16 -e signed -L -t raw " + vexo_test::quote(raw) + " synth 0.2 sine 1000 sine 1500").ok());
	std::ifstream in(raw, std::ios::binary);
	std::vector<u8> bytes{ std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
	// 0.2 s is 8820 frames of four bytes, 35280 bytes, which covers the 14 * 2352 = 32928 kept
	// below.
	ASSERT_GE(bytes.size(), 14U * CD_MAX_SECTOR_DATA);
	bytes.resize(14 * CD_MAX_SECTOR_DATA);
	// From here bytes is big-endian, as test_disc takes it and as the comparison below reads it.
	// test_disc swaps it again, so the BIN ends up in sox's order.
	for (std::size_t i = 0; i < bytes.size(); i += 2)
		std::swap(bytes[i], bytes[i + 1]);
	// Built before the machine, so it is destroyed after it and the disc stays open as long as the
	// device exists.
	test_disc const disc(bytes);

	mini_machine m = player();
	m.start();
	cdda_device &cdda = m.device<cdda_device>("cdda");
	int outputnum;
	auto out = sound_test::capture(cdda, *cdda.output_to_stream_output(0, outputnum));
	cdda.set_cdrom(disc.get());
	u32 const s = 2;
	cdda.start_audio(s, 10);
	EXPECT_EQ(1, cdda.audio_active());

	// each refill reads four sectors at most, as soon as the cache runs empty
	struct step { u32 frames; u32 lba; };
	// A sector is 588 frames and four are 2352. The first frame loads sectors 2 to 5, frame 2352
	// empties the cache and loads the next four, and frame 4704 finds just two of the ten sectors
	// left, so the address stops at s + 10.
	for (const step &c : { step{ 1, s + 4 }, step{ 2351, s + 4 }, step{ 2352, s + 8 }, step{ 4703, s + 8 }, step{ 4704, s + 10 } })
	{
		// Advances by the frames still missing from the capture, so c.frames is a running total:
		// the step to 2351 after 1 plays 2350. The s64 cast keeps the subtraction signed.
		m.advance(attotime(0, attotime::from_hz(44100).attoseconds() * (c.frames - s64(out->read()[0].size()))));
		EXPECT_EQ(c.lba, cdda.get_audio_lba()) << c.frames;
	}
	// 200 ms is 8820 frames, far more than the 1176 left, so the capture runs well into the
	// silence after the run.
	m.advance(attotime::from_msec(200));
	std::vector<std::vector<stream_sample_t> > const &played = out->read();
	ASSERT_GT(played[0].size(), 5880U + 100);
	for (std::size_t i = 0; i < 5880; ++i)
	{
		// Four bytes a frame, counted from the disc's start: with s = 2 the first frame heard is
		// 1176, at byte 4704.
		std::size_t const at = (s * 588 + i) * 4;
		ASSERT_EQ(s16((bytes[at] << 8) | bytes[at + 1]), played[0][i]) << i;
		ASSERT_EQ(s16((bytes[at + 2] << 8) | bytes[at + 3]), played[1][i]) << i;
	}
	EXPECT_TRUE(silent(played[0], 5880, played[0].size()));
	EXPECT_EQ(0, cdda.audio_active());
	EXPECT_EQ(1, cdda.audio_ended());
	EXPECT_EQ(s + 10, cdda.get_audio_lba());
}

TEST(Cdda, SamplesAreBigEndianAndTheLevelIsTheFirstOfAnUpdate)
{
	std::vector<u8> sector(CD_MAX_SECTOR_DATA, 0);
	// Two frames, left sample first: 0x8000 and 0x0001, then 0x7fff and 0xfffe, which is -2. The
	// rest of the sector is zero.
	u8 const head[] = { 0x80, 0x00, 0x00, 0x01, 0x7f, 0xff, 0xff, 0xfe };
	std::copy(std::begin(head), std::end(head), sector.begin());
	test_disc const disc(sector);

	mini_machine m = player();
	m.start();
	cdda_device &cdda = m.device<cdda_device>("cdda");
	cdda.set_cdrom(disc.get());
	cdda.start_audio(0, 1);
	stream_sample_t left[3], right[3];
	cdda.get_audio_data(left, right, 3);
	EXPECT_EQ(-32768, left[0]);
	EXPECT_EQ(1, right[0]);
	EXPECT_EQ(32767, left[1]);
	EXPECT_EQ(-2, right[1]);
	EXPECT_EQ(0, left[2]);

	// The direct reads above used up three frames, so the run is started again to put the two
	// nonzero frames back at the front.
	cdda.start_audio(0, 1);
	m.advance(attotime::from_msec(1));
	cdda.audio_active();
	// 1 ms is about 44 frames and just the first two are nonzero, so a level taken from the last
	// frame would be 0 here.
	EXPECT_EQ(-32768, cdda.get_channel_volume(0));
	EXPECT_EQ(1, cdda.get_channel_volume(1));
	// Channels other than 0 and 1 give 0.
	EXPECT_EQ(0, cdda.get_channel_volume(2));
	EXPECT_EQ(0, cdda.get_channel_volume(-1));
}

TEST(Cdda, RunsThatEndOrNeverSound)
{
	// No sample on the disc is zero, so any silence heard below comes from the device and not from
	// the data.
	std::vector<u8> const loud(4 * CD_MAX_SECTOR_DATA, 0x11);
	test_disc const disc(loud);
	struct run_case { const char *name; bool attach; u32 sectors; int pause; int active; int ended; };
	// A run of no sectors has ended by the first query. Without a disc, or paused, the run stays
	// active and unended although nothing sounds.
	for (const run_case &c : { run_case{ "no sectors", true, 0, 0, 0, 1 }, run_case{ "no disc", false, 4, 0, 1, 0 }, run_case{ "paused", true, 4, 1, 1, 0 } })
	{
		SCOPED_TRACE(c.name);
		mini_machine m = player();
		m.start();
		cdda_device &cdda = m.device<cdda_device>("cdda");
		int outputnum;
		auto out = sound_test::capture(cdda, *cdda.output_to_stream_output(0, outputnum));
		if (c.attach)
			cdda.set_cdrom(disc.get());
		cdda.start_audio(0, c.sectors);
		cdda.pause_audio(c.pause);
		m.advance(attotime::from_msec(5));
		EXPECT_EQ(c.active, cdda.audio_active());
		EXPECT_EQ(c.ended, cdda.audio_ended());
		EXPECT_EQ(c.pause, cdda.audio_paused());
		EXPECT_TRUE(silent(out->read()[0], 0, out->read()[0].size()));
	}
}

TEST(Cdda, PauseKeepsThePlaceAndStopEndsTheRun)
{
	std::vector<u8> bytes(4 * CD_MAX_SECTOR_DATA);
	// Both samples of frame n hold 1 + n % 200: frame 0 gives 1, frame 1 gives 2. None is zero, so
	// pause silence can't be mistaken for data, and the few ms played stay well below the wrap at
	// 200.
	for (std::size_t i = 0; i < bytes.size(); i += 2)
		bytes[i + 1] = u8(1 + (i / 4) % 200);
	test_disc const disc(bytes);
	mini_machine m = player();
	m.start();
	cdda_device &cdda = m.device<cdda_device>("cdda");
	int outputnum;
	auto out = sound_test::capture(cdda, *cdda.output_to_stream_output(0, outputnum));
	cdda.set_cdrom(disc.get());
	cdda.start_audio(0, 4);
	m.advance(attotime::from_msec(1));
	cdda.pause_audio(1);
	std::size_t const before = out->read()[0].size();
	m.advance(attotime::from_msec(1));
	cdda.pause_audio(0);
	// The two sizes mark the paused stretch as [before, paused), which makes left[paused] the
	// first frame after it.
	std::size_t const paused = out->read()[0].size();
	m.advance(attotime::from_msec(1));
	std::vector<stream_sample_t> const &left = out->read()[0];
	EXPECT_TRUE(silent(left, before, paused));
	// playing on from the frame after the last one heard
	EXPECT_EQ(left[before - 1] + 1, left[paused]);

	cdda.stop_audio();
	EXPECT_EQ(0, cdda.audio_active());
	EXPECT_EQ(1, cdda.audio_ended());
}

TEST(Cdda, FailedReadPlaysSilenceNotTheSlotsOldSectors)
{
	std::vector<u8> const loud(6 * CD_MAX_SECTOR_DATA, 0x22);
	test_disc const disc(loud);
	mini_machine m = player();
	m.start();
	cdda_device &cdda = m.device<cdda_device>("cdda");
	cdda.set_cdrom(disc.get());
	std::vector<stream_sample_t> left(4 * 588), right(4 * 588);
	cdda.start_audio(0, 4);
	// Even one frame fills the cache with sectors 0 to 3, so there is old loud data for the failed
	// read to leave behind.
	cdda.get_audio_data(left.data(), right.data(), 1);
	// sectors 6 and 7 are past the disc's end
	cdda.start_audio(4, 4);
	// The request covers all four sectors of the run. Sectors 4 and 5 exist and give 2 * 588 =
	// 1176 loud frames; the other 1176 have to be zero.
	cdda.get_audio_data(left.data(), right.data(), u32(left.size()));
	EXPECT_EQ(0x2222, left[0]);
	EXPECT_EQ(0x2222, right[2 * 588 - 1]);
	EXPECT_TRUE(silent(left, 2 * 588, left.size()));
	EXPECT_TRUE(silent(right, 2 * 588, right.size()));
}

TEST(Cdda, ForeignStatePointingPastTheCacheStopsPlayback)
{
	std::vector<u8> const loud(4 * CD_MAX_SECTOR_DATA, 0x33);
	test_disc const disc(loud);
	struct bad_state { u32 samples; u32 bptr; int active; };
	// The cache holds 4704 16-bit samples, and bptr + 2 * samples may reach that but not pass it:
	// 0 + 2 * 2352 is accepted, 4703 + 2 is not. In the last case the sum wraps to 0 in 32 bits,
	// so a check in plain u32 arithmetic would let it through.
	for (const bad_state &c : { bad_state{ 2352, 0, 1 }, bad_state{ 2353, 0, 0 }, bad_state{ 1, 4703, 0 }, bad_state{ 0, 4704, 1 }, bad_state{ 0xffffffff, 2, 0 } })
	{
		SCOPED_TRACE(testing::Message() << c.samples << ' ' << c.bptr);
		mini_machine m = player();
		m.start();
		cdda_device &cdda = m.device<cdda_device>("cdda");
		cdda.set_cdrom(disc.get());
		cdda.start_audio(0, 4);
		// Writes through the save-state pointers into the live device, as loading a state would;
		// postload() then makes the device check what it was given.
		for (const emu_test::saved_item &item : emu_test::saved_items(cdda))
		{
			if (item.item == "m_audio_samples")
				*static_cast<u32 *>(item.data) = c.samples;
			if (item.item == "m_audio_bptr")
				*static_cast<u32 *>(item.data) = c.bptr;
		}
		m.postload();
		EXPECT_EQ(c.active, cdda.audio_active());
		// 100 ms is 4410 frames, more than a full cache of 2352, so the accepted states have to
		// run the cache empty and refill it.
		m.advance(attotime::from_msec(100));
	}
}

} // anonymous namespace
