// The sample player: stepping and interpolation, looping, pause, the search
// along the sample path, and the WAV and FLAC files sox and flac make at
// test time, damaged ones included.
#include "emu_test_support.h"

#include "sound/samples.h"

#include "machine/emuopts.h"
#include "machine/fileio.h"

#include "sound_test_reader.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

// a player of eight channels over a list of names
mini_machine player(const char *const *names)
{
	// The machine is returned unstarted: configure() has to set its options before the test calls
	// start(), which is when the samples are loaded. The list of names ends with a null pointer.
	return mini_machine([names] (machine_config &config, device_t &)
	{
		auto &samples = dynamic_cast<samples_device &>(config.device_add("samples", SAMPLES, 0));
		samples.set_channel_count(8);
		samples.set_sample_names(names);
	});
}

// before the machine is made: 44.1 kHz, and the sample path when given
void configure(mini_machine &m, const std::string &samplepath = std::string())
{
	// This rate is the unit of every step below: a 44100 Hz sample advances by 0x1000000 per
	// output sample, a 22050 Hz one by 0x800000.
	m.options().set_value(OPTION_SAMPLERATE, "44100", 151);
	if (!samplepath.empty())
		m.options().set_value(OPTION_SAMPLEPATH, samplepath, 151);
}

samples_device &dev(mini_machine &m) { return m.device<samples_device>("samples"); }

// Gives a reference into the device's own saved state, so a test can also write through it before
// postload(). T must be the item's exact type, as the cast from a void pointer checks nothing; a
// wrong name or channel throws.
template <typename T>
T &channel_item(mini_machine &m, const char *name, u32 channel)
{
	for (const emu_test::saved_item &it : emu_test::saved_items(dev(m)))
		if (it.item == name && it.index == channel)
			return *static_cast<T *>(it.data);
	throw std::logic_error(std::string("no saved item ") + name);
}

// Captures one channel's output. Create it after start(), when the channel's stream can be looked
// up, and keep it while the machine runs, since the capturing stream writes into m_out. It holds
// the machine by reference, so the machine has to outlive it.
class channel_reader
{
public:
	channel_reader(mini_machine &m, u8 channel) : m_machine(m), m_out(sound_test::capture(dev(m), *dev(m).channel_stream(channel))) { }

	std::vector<stream_sample_t> run(int count)
	{
		// read() returns the whole history, brought up to date first, so the length taken here
		// marks where the new samples begin. Keep it as a number: the vector grows during the
		// advance and an iterator could be left dangling.
		std::size_t const before = m_out->read()[0].size();
		m_machine.advance(attotime(0, m_out->stream->attoseconds_per_sample() * count));
		const std::vector<stream_sample_t> &all = m_out->read()[0];
		// Checks that the advance produced exactly count samples, so that an expected list lines
		// up with the output one to one.
		EXPECT_EQ(before + std::size_t(count), all.size());
		return std::vector<stream_sample_t>(all.begin() + std::ptrdiff_t(before), all.end());
	}

private:
	mini_machine &m_machine;
	std::unique_ptr<sound_test::captured> m_out;
};

// Nothing but the terminator: the player loads no files, and the start_raw() tests need no sample
// path.
const char *const s_no_names[] = { nullptr };

TEST(Samples, HalfRateSampleStepsHalfwayAndEndsOnTheFirstValue)
{
	mini_machine m = player(s_no_names);
	configure(m);
	m.start();
	channel_reader out(m, 2);
	static const s16 data[] = { 0, 1000, 2000, 3000 };
	dev(m).start_raw(2, data, 4, 22050);
	EXPECT_EQ(0x800000U, channel_item<u32>(m, "chan.step", 2));
	// Each step is half a sample, so every second value is the mean of two neighbours. The eighth,
	// 1500, lies between the last sample, 3000, and data[0] = 0: even without looping, the last
	// sample's neighbour is the first one.
	EXPECT_EQ((std::vector<stream_sample_t>{ 0, 500, 1000, 1500, 2000, 2500, 3000, 1500, 0, 0 }), out.run(10));
	EXPECT_FALSE(dev(m).playing(2));
	EXPECT_EQ(-1, channel_item<s32>(m, "chan.source_num", 2));
}

TEST(Samples, FullRateSamplePlaysOnceAndStops)
{
	mini_machine m = player(s_no_names);
	configure(m);
	m.start();
	channel_reader out(m, 0);
	static const s16 data[] = { 100, -200, 300 };
	dev(m).start_raw(0, data, 3, 44100);
	EXPECT_TRUE(dev(m).playing(0));
	EXPECT_EQ(0x1000000U, channel_item<u32>(m, "chan.step", 0));
	// With whole steps the fraction stays 0, so nothing is blended and silence follows directly
	// after the third sample.
	EXPECT_EQ((std::vector<stream_sample_t>{ 100, -200, 300, 0, 0 }), out.run(5));
	EXPECT_FALSE(dev(m).playing(0));
	EXPECT_EQ(44100U, dev(m).base_frequency(0));
}

TEST(Samples, LoopWrapsModuloTheLength)
{
	mini_machine m = player(s_no_names);
	configure(m);
	m.start();
	channel_reader out(m, 1);
	static const s16 data[] = { 10, 20, 30 };
	struct loop_case { u32 frequency; std::vector<stream_sample_t> expected; };
	// Positions are taken modulo 3. Steps of 4 and 7 both leave 1, giving positions 0, 1, 2, 0, 1;
	// a step of 2 gives 0, 2, 1, 0, 2. The 7 matters because subtracting the length once would
	// leave position 4, still past the end.
	for (const loop_case &c : { loop_case{ 44100 * 4, { 10, 20, 30, 10, 20 } }, loop_case{ 44100 * 7, { 10, 20, 30, 10, 20 } },
			loop_case{ 44100 * 2, { 10, 30, 20, 10, 30 } } })
	{
		SCOPED_TRACE(c.frequency);
		// The channel is still looping from the previous case; each start has to begin again at
		// position 0, hence the leading 10.
		dev(m).start_raw(1, data, 3, c.frequency, true);
		EXPECT_EQ(c.expected, out.run(5));
		EXPECT_TRUE(dev(m).playing(1));
	}
	dev(m).set_frequency(1, 44100);
	// set_frequency() leaves the base frequency alone: it stays at the 88200 of the last
	// start_raw().
	EXPECT_EQ(44100U * 2, dev(m).base_frequency(1));
	dev(m).stop(1);
	EXPECT_FALSE(dev(m).playing(1));
}

TEST(Samples, PauseHoldsThePosition)
{
	mini_machine m = player(s_no_names);
	configure(m);
	m.start();
	channel_reader out(m, 0);
	static const s16 data[] = { 1, 2, 3, 4, 5, 6, 7, 8 };
	dev(m).start_raw(0, data, 8, 44100);
	EXPECT_EQ((std::vector<stream_sample_t>{ 1, 2, 3 }), out.run(3));
	dev(m).pause(0, true);
	EXPECT_EQ((std::vector<stream_sample_t>{ 0, 0, 0 }), out.run(3));
	// Three samples were played and three were paused: the position counts the played ones, and
	// playback resumes with data[3] = 4.
	EXPECT_EQ(3U, channel_item<u32>(m, "chan.pos", 0));
	dev(m).pause(0, false);
	EXPECT_EQ((std::vector<stream_sample_t>{ 4, 5 }), out.run(2));
	dev(m).stop_all();
	// Three of the eight samples are still unplayed here, so it is the stop that ends the channel
	// and not the end of the data.
	EXPECT_FALSE(dev(m).playing(0));
}

// the state's numbers never reach past the data the player holds
TEST(Samples, RestoredChannelsStayInsideTheirData)
{
	mini_machine m = player(s_no_names);
	configure(m);
	m.start();
	static const s16 data[] = { 1, 2, 3, 4 };
	dev(m).start_raw(0, data, 4, 44100);
	dev(m).start_raw(1, data, 4, 44100, true);
	dev(m).start_raw(2, data, 4, 44100);
	// The state is altered in place and then postload() runs, as after loading a save. Channel 0
	// gets an overlong length with a valid position, channel 1 a position beyond its end as well,
	// channel 2 a sample number the empty list doesn't have, and channel 3 a sample number though
	// it was never started.
	channel_item<s32>(m, "chan.source_length", 0) = 100000;
	channel_item<u32>(m, "chan.pos", 0) = 2;
	channel_item<s32>(m, "chan.source_length", 1) = 100000;
	channel_item<u32>(m, "chan.pos", 1) = 9;
	channel_item<s32>(m, "chan.source_num", 2) = 5;
	channel_item<s32>(m, "chan.source_num", 3) = 0;
	m.postload();

	EXPECT_EQ(4, channel_item<s32>(m, "chan.source_length", 0));
	EXPECT_TRUE(dev(m).playing(0));
	// A looping channel's position wraps instead of stopping: 9 modulo the restored length 4 is 1.
	EXPECT_EQ(1U, channel_item<u32>(m, "chan.pos", 1));
	EXPECT_FALSE(dev(m).playing(2));
	EXPECT_FALSE(dev(m).playing(3));

	channel_reader out(m, 0);
	// No time has passed since the start, so playback goes on from the written position 2: two
	// samples remain, then silence.
	EXPECT_EQ((std::vector<stream_sample_t>{ 3, 4, 0 }), out.run(3));
}


// Sample files made by sox and flac in a scratch sample path.
class SampleFiles : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Skipping in SetUp() keeps the test body from running, so a host without the tools
		// reports a skip and not a failure.
		if (!vexo_test::have_command("sox") || !vexo_test::have_command("flac"))
			GTEST_SKIP() << "needs sox and flac";
	}

	// Writes a 440 Hz sine of 0.01 seconds, 80 samples at 8000 Hz, creating the folders above it.
	// The path is returned so that calls can be nested. The check is an EXPECT because a fatal
	// assertion needs a function returning void.
	std::string sox(const std::string &output, const std::string &format)
	{
		std::filesystem::create_directories(std::filesystem::path(output).parent_path());
		vexo_test::command_result const result = vexo_test::run("sox -n " + format + " " + vexo_test::quote(output) + " synth 0.01 sine 440");
		EXPECT_TRUE(result.ok()) << output;
		return output;
	}

	// Unlike sox(), this creates no folders; the output's folder has to exist already.
	std::string flac_of(const std::string &wav, const std::string &output)
	{
		EXPECT_TRUE(vexo_test::run("flac -s -f -o " + vexo_test::quote(output) + " " + vexo_test::quote(wav)).ok());
		return output;
	}

	// what read_sample makes of a file, and the warnings it printed
	bool read(const std::string &path, samples_device::sample_t &sample, std::string &warnings)
	{
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
		emu_file file(OPEN_FLAG_READ);
		// Damaged files must open too, so that a false result comes from read_sample() and not
		// from a missing file.
		EXPECT_EQ(osd_file::error::NONE, file.open(path));
		bool const result = samples_device::read_sample(file, sample);
		warnings = capture.text(OSD_OUTPUT_CHANNEL_WARNING);
		return result;
	}

	static std::vector<char> bytes_of(const std::string &path)
	{
		std::ifstream in(path, std::ios::binary);
		// Stream buffer iterators take the bytes as they are; formatted ones would skip those that
		// look like white space.
		return std::vector<char>{ std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
	}

	vexo_test::temp_dir m_dir{ "samples" };
};

TEST_F(SampleFiles, EightBitBytesBecomeSignedWords)
{
	// The length is given explicitly because the last byte is zero and would otherwise end the
	// string early.
	std::string const raw = m_dir.write("bytes.raw", std::string("\x80\xff\x00", 3));
	std::string const wav = m_dir / "bytes.wav";
	ASSERT_TRUE(vexo_test::run("sox -t raw -r 8000 -e unsigned -b 8 -c 1 " + vexo_test::quote(raw) + " " + vexo_test::quote(wav)).ok());
	samples_device::sample_t sample;
	std::string warnings;
	ASSERT_TRUE(read(wav, sample, warnings));
	EXPECT_EQ(8000U, sample.frequency);
	// Each byte loses its offset of 128 and is scaled by 256: 0x80 gives 0, 0xff gives 127 * 256 =
	// 32512, and 0x00 gives -128 * 256 = -32768.
	EXPECT_EQ((std::vector<s16>{ 0, 32512, -32768 }), sample.data);
	EXPECT_EQ("", warnings);
}

TEST_F(SampleFiles, UnusableFilesAreRefusedWithTheirReason)
{
	struct refusal { const char *name; const char *format; const char *message; };
	for (const refusal &c : {
			// The messages keep their %s until the path is known. The 24-bit file asks for wavpcm
			// because sox would otherwise write an extensible header, whose format code would
			// differ from plain PCM and hide the bits check.
			refusal{ "stereo.wav", "-r 8000 -b 16 -c 2", "unsupported number of channels 2 - only mono is supported (%s)\n" },
			refusal{ "deep.wav", "-r 8000 -b 24 -c 1 -t wavpcm", "unsupported bits/sample 24 - only 8 and 16 are supported (%s)\n" },
			refusal{ "ulaw.wav", "-r 8000 -e u-law -c 1", "unsupported format 7 - only PCM is supported (%s)\n" } })
	{
		SCOPED_TRACE(c.name);
		std::string const path = sox(m_dir / c.name, c.format);
		samples_device::sample_t sample;
		std::string warnings;
		EXPECT_FALSE(read(path, sample, warnings));
		EXPECT_EQ(util::string_format(c.message, path), warnings);
	}

	struct damaged { const char *name; std::string contents; const char *message; };
	// The last of these holds five bytes: the whole RIFF tag but one byte of the four-byte size,
	// hence the offset 5 in its message.
	for (const damaged &c : { damaged{ "empty.wav", "", "Unable to read %s, 0-byte file?\n" },
			damaged{ "other.wav", "OggS and more", "Unable to read %s, corrupt file?\n" },
			damaged{ "short.wav", "RIFF\x10", "Unexpected size offset 5 (%s)\n" } })
	{
		SCOPED_TRACE(c.name);
		std::string const path = m_dir.write(c.name, c.contents);
		samples_device::sample_t sample;
		std::string warnings;
		EXPECT_FALSE(read(path, sample, warnings));
		EXPECT_EQ(util::string_format(c.message, path), warnings);
	}
}

// Chunk lengths are held to the file: an odd chunk has its pad byte, a data
// chunk claiming more than is there gives what is there, and a format
// chunk too short to hold its fields is refused.
TEST_F(SampleFiles, ChunkLengthsAreCheckedAgainstTheFile)
{
	std::string const plain = sox(m_dir / "plain.wav", "-r 8000 -b 16 -c 1");
	std::vector<char> const original = bytes_of(plain);
	// The edits below use fixed offsets: format chunk size at 16, its fields from 20, the data tag
	// at 36, data size at 40, samples from 44. A different header layout would make them damage
	// the wrong bytes.
	ASSERT_EQ(0, std::memcmp(&original[36], "data", 4));
	samples_device::sample_t reference;
	std::string warnings;
	ASSERT_TRUE(read(plain, reference, warnings));
	ASSERT_EQ(80U, reference.data.size());

	// Every variant starts from a fresh copy of the original. The RIFF size at offset 4 is never
	// adjusted, so it disagrees with the file in the variants that insert or cut bytes.
	auto variant = [&] (const char *name, auto &&edit)
	{
		std::vector<char> bytes = original;
		edit(bytes);
		return m_dir.write(name, std::string(bytes.begin(), bytes.end()));
	};
	std::string const odd_list = variant("list.wav", [] (std::vector<char> &b)
	{
		// Eight bytes of header, three of contents and one of padding make the 12 inserted. A
		// reader that skipped just the stated 3 would look for the data tag one byte early. The
		// literal is split so that "abc" isn't read as more hex digits.
		static const char chunk[] = "LIST\x03\x00\x00\x00" "abc" "\x00";
		b.insert(b.begin() + 36, chunk, chunk + 12);
	});
	// Raises the data size from 160 to 0x7fffff bytes, while the file still holds 160.
	std::string const long_data = variant("long.wav", [] (std::vector<char> &b) { b[40] = '\xff'; b[41] = '\xff'; b[42] = '\x7f'; });
	std::string const short_fmt = variant("fmt.wav", [] (std::vector<char> &b) { b[16] = 8; });
	// Ends the file 10 bytes into the 16 of the format fields.
	std::string const cut = variant("cut.wav", [] (std::vector<char> &b) { b.resize(30); });
	// 48 bytes leave four after the 44-byte header, two whole samples; the 45 of the next variant
	// leave one byte, which is no sample at all.
	std::string const cut_data = variant("cutdata.wav", [] (std::vector<char> &b) { b.resize(48); });
	std::string const lone_byte = variant("lone.wav", [] (std::vector<char> &b) { b.resize(45); });

	samples_device::sample_t sample;
	ASSERT_TRUE(read(odd_list, sample, warnings)) << warnings;
	// The same sample object serves several reads, so each successful read has to replace the data
	// and not append to it.
	EXPECT_EQ(reference.data, sample.data);
	ASSERT_TRUE(read(long_data, sample, warnings)) << warnings;
	EXPECT_EQ(reference.data, sample.data);
	EXPECT_FALSE(read(short_fmt, sample, warnings));
	EXPECT_EQ(util::string_format("Unable to read %s, corrupt file?\n", short_fmt), warnings);
	EXPECT_FALSE(read(cut, sample, warnings));
	EXPECT_EQ(util::string_format("Unable to read %s, corrupt file?\n", cut), warnings);
	ASSERT_TRUE(read(cut_data, sample, warnings));
	EXPECT_EQ(std::vector<s16>(reference.data.begin(), reference.data.begin() + 2), sample.data);
	EXPECT_FALSE(read(lone_byte, sample, warnings));
	EXPECT_EQ(util::string_format("empty data block (%s)\n", lone_byte), warnings);
}

TEST_F(SampleFiles, MonoFlacMatchesItsWavAndStereoIsRefused)
{
	std::string const wav = sox(m_dir / "tone.wav", "-r 22050 -b 16 -c 1");
	std::string const flac = flac_of(wav, m_dir / "tone.flac");
	samples_device::sample_t from_wav, from_flac;
	std::string warnings;
	ASSERT_TRUE(read(wav, from_wav, warnings));
	ASSERT_TRUE(read(flac, from_flac, warnings)) << warnings;
	EXPECT_EQ(22050U, from_flac.frequency);
	EXPECT_EQ(from_wav.data, from_flac.data);

	std::string const stereo = flac_of(sox(m_dir / "stereo.wav", "-r 22050 -b 16 -c 2"), m_dir / "stereo.flac");
	// A fresh object, so that the empty check shows the refused file left no samples behind.
	samples_device::sample_t refused;
	EXPECT_FALSE(read(stereo, refused, warnings));
	EXPECT_TRUE(refused.data.empty());
}

// "*floppy" then a: a.flac in the system's folder, then in floppy, then
// a.wav likewise, each along every folder of the path
TEST_F(SampleFiles, SearchGoesFlacBeforeWavAndSystemBeforeAlternative)
{
	// The entry with the asterisk names a folder and takes no sample number: "a" is sample 0.
	static const char *const names[] = { "*floppy", "a", nullptr };
	std::string const system = mini_machine([] (machine_config &, device_t &) { }).machine().basename();
	std::string const first = m_dir / "first";
	std::string const second = m_dir / "second";
	struct placed { std::string path; u32 rate; };
	struct search_case { std::vector<placed> files; u32 rate; };
	// Each file has its own rate, so the base frequency tells which one was loaded. The winners in
	// the first three cases lie in the second folder of the path while a lesser choice waits in
	// the first: format outranks folder name, and both outrank the path's order.
	for (const search_case &c : {
			search_case{ { { second + "/" + system + "/a.flac", 11025 }, { first + "/floppy/a.flac", 12000 }, { first + "/" + system + "/a.wav", 16000 } }, 11025 },
			search_case{ { { second + "/floppy/a.flac", 12000 }, { first + "/" + system + "/a.wav", 16000 } }, 12000 },
			search_case{ { { second + "/" + system + "/a.wav", 16000 }, { first + "/floppy/a.wav", 22050 } }, 16000 },
			search_case{ { { second + "/floppy/a.wav", 22050 } }, 22050 } })
	{
		SCOPED_TRACE(c.rate);
		// A file left from the previous case could win the search, so both trees are emptied.
		std::filesystem::remove_all(first);
		std::filesystem::remove_all(second);
		for (const placed &p : c.files)
		{
			std::string const format = util::string_format("-r %u -b 16 -c 1", p.rate);
			if (p.path.ends_with(".flac"))
			{
				std::filesystem::create_directories(std::filesystem::path(p.path).parent_path());
				flac_of(sox(m_dir / "staging.wav", format), p.path);
			}
			else
			{
				sox(p.path, format);
			}
		}
		mini_machine m = player(names);
		configure(m, first + ";" + second);
		m.enable_logging();
		m.start();
		EXPECT_TRUE(m.log().empty());
		dev(m).start(0, 0);
		EXPECT_TRUE(dev(m).playing(0));
		EXPECT_EQ(c.rate, dev(m).base_frequency(0));
	}
}

TEST_F(SampleFiles, MissingSamplesAreLoggedAndSwitchedOffLoadsNothing)
{
	static const char *const names[] = { "here", "gone", nullptr };
	std::string const path = m_dir / "path";
	sox(path + "/" + mini_machine([] (machine_config &, device_t &) { }).machine().basename() + "/here.wav", "-r 8000 -b 16 -c 1");
	mini_machine m = player(names);
	configure(m, path);
	m.enable_logging();
	m.start();
	ASSERT_EQ(1U, m.log().size());
	EXPECT_EQ("[:samples] :samples: Sample 'gone' NOT FOUND\n", m.log()[0]);
	// One missing sample makes the whole load report false, yet "here" is loaded and plays below.
	EXPECT_FALSE(dev(m).load_samples());
	dev(m).start(0, 0);
	EXPECT_TRUE(dev(m).playing(0));
	// the missing one leaves its channel idle
	dev(m).start(1, 1);
	EXPECT_FALSE(dev(m).playing(1));
	EXPECT_EQ(-1, channel_item<s32>(m, "chan.source_num", 1));

	mini_machine off = player(names);
	configure(off, path);
	// The path still holds here.wav, so the silence comes from the option alone. Even "gone" isn't
	// logged, as no search is made.
	off.options().set_value(OPTION_SAMPLES, "0", 151);
	off.enable_logging();
	off.start();
	EXPECT_TRUE(off.log().empty());
	EXPECT_FALSE(dev(off).load_samples());
	dev(off).start(0, 0);
	EXPECT_FALSE(dev(off).playing(0));
}

} // anonymous namespace
