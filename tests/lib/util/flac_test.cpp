// FLAC decoding against the reference tools: a sox tone encoded by flac,
// its format as metaflac reports it and its samples as flac -d gives them.
#include "flac.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using vexo_test::quote;

// Binary mode keeps each byte as stored. A file that can't be opened gives an empty vector, which
// the callers notice by comparing sizes.
std::vector<char> read_all(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<char>{ std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

class FlacDecoder : public ::testing::Test
{
protected:
	// A skip in SetUp keeps the test body from running, so the tests below may assume that all
	// three tools are there.
	void SetUp() override
	{
		if (!vexo_test::have_command("sox") || !vexo_test::have_command("flac") || !vexo_test::have_command("metaflac"))
			GTEST_SKIP() << "needs sox, flac and metaflac";
	}

	// a tone of the given shape, encoded
	std::string make(const std::string &name, int rate, int channels, int bits, const char *seconds)
	{
		// With two channels sox plays 440 Hz on one and 660 Hz on the other, so swapped channels
		// would show up in the comparison. The checks are EXPECT because ASSERT needs a function
		// that returns void.
		std::string const wav = m_dir / (name + ".wav"), flac = m_dir / (name + ".flac");
		std::string const synth = util_format(rate, channels, bits) + quote(wav) + " synth " + seconds + " sine 440 sine 660";
		EXPECT_TRUE(vexo_test::run(synth).ok()) << synth;
		EXPECT_TRUE(vexo_test::run("flac -s -f -o " + quote(flac) + ' ' + quote(wav)).ok());
		return flac;
	}

	// The options follow -n, the empty input, and come before the output name, so they shape the
	// file written. The closing blank lets the caller append the quoted path directly.
	static std::string util_format(int rate, int channels, int bits)
	{
		return "sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b " + std::to_string(bits) + ' ';
	}

	// metaflac prints the bare number. If it prints nothing, stoull throws and the test fails.
	static u64 metaflac(const std::string &flac, const char *what)
	{
		return std::stoull(vexo_test::run_command(std::string("metaflac --show-") + what + ' ' + quote(flac)));
	}

	vexo_test::temp_dir m_dir{ "flac" };
};

// Decodes the whole stream in one call and compares it with the reference, then rewinds and
// decodes it again in pieces that stop inside a block.
TEST_F(FlacDecoder, FormatAndSamplesMatchTheReferenceTools)
{
	struct shape { const char *name; int rate; int channels; const char *seconds; };
	for (const shape &c : { shape{ "stereo", 44100, 2, "0.3" }, shape{ "mono", 22050, 1, "0.25" } })
	{
		SCOPED_TRACE(c.name);
		std::string const flac = make(c.name, c.rate, c.channels, 16, c.seconds);
		std::string const raw = m_dir / (std::string(c.name) + ".raw");
		// Raw output has no WAV header, and little-endian signed 16-bit samples have the same
		// bytes as s16 on a little-endian host. That is what lets memcmp compare the two below.
		ASSERT_TRUE(vexo_test::run("flac -s -f -d --force-raw-format --endian=little --sign=signed -o " + quote(raw) + ' ' + quote(flac)).ok());
		std::vector<char> const expected = read_all(raw);

		util::core_file::ptr file;
		ASSERT_EQ(osd_file::error::NONE, util::core_file::open(flac, OPEN_FLAG_READ, file));
		flac_decoder decoder(*file);
		EXPECT_EQ(metaflac(flac, "sample-rate"), decoder.stream_sample_rate());
		EXPECT_EQ(metaflac(flac, "channels"), decoder.stream_channels());
		EXPECT_EQ(metaflac(flac, "bps"), decoder.stream_bits_per_sample());
		u64 const total = metaflac(flac, "total-samples");
		ASSERT_EQ(total, decoder.stream_total_samples());
		// Totals count samples per channel. The stereo tone has 44100 x 0.3 = 13230 of them, so
		// 13230 x 2 channels x 2 bytes = 52920 bytes.
		ASSERT_EQ(expected.size(), total * c.channels * 2);

		std::vector<s16> samples(total * c.channels);
		ASSERT_TRUE(decoder.decode_interleaved(samples.data(), u32(total)));
		EXPECT_EQ(0, std::memcmp(expected.data(), samples.data(), expected.size()));
		// nothing is left after the last sample
		s16 extra[2];
		EXPECT_FALSE(decoder.decode_interleaved(extra, 1));
		EXPECT_NE(0U, decoder.finish());

		// a call that ends inside a block drops the rest of it: the next starts at the next block
		ASSERT_EQ(0, file->seek(0, SEEK_SET));
		ASSERT_TRUE(decoder.reset(*file));
		ASSERT_TRUE(decoder.decode_interleaved(samples.data(), 1000));
		ASSERT_TRUE(decoder.decode_interleaved(samples.data(), 1));
		// 4096 is the block size flac uses here. The first call ended at sample 1000, inside block
		// one, so the next sample returned is number 4096, at byte 16384 in the stereo file. The
		// mono tone, with about 5500 samples, also reaches a second block.
		EXPECT_EQ(0, std::memcmp(&expected[4096 * 2 * c.channels], samples.data(), 2 * c.channels));
		decoder.finish();
	}
}

TEST_F(FlacDecoder, SwappedOrderAndDeeperSamples)
{
	std::string const flac = make("deep", 48000, 2, 24, "0.05");
	std::string const raw = m_dir / "deep.raw";
	ASSERT_TRUE(vexo_test::run("flac -s -f -d --force-raw-format --endian=little --sign=signed -o " + quote(raw) + ' ' + quote(flac)).ok());
	std::vector<char> const expected = read_all(raw);

	util::core_file::ptr file;
	ASSERT_EQ(osd_file::error::NONE, util::core_file::open(flac, OPEN_FLAG_READ, file));
	flac_decoder decoder(*file);
	EXPECT_EQ(24, decoder.stream_bits_per_sample());
	std::vector<s16> samples(decoder.stream_total_samples() * 2);
	// The reference holds 3 bytes for each 24-bit sample, while the decoder hands out 2.
	ASSERT_EQ(expected.size(), samples.size() * 3);
	ASSERT_TRUE(decoder.decode_interleaved(samples.data(), u32(decoder.stream_total_samples()), true));
	for (std::size_t i = 0; i < samples.size(); ++i)
	{
		// the low 16 of the 24 bits, byte swapped from host order
		u16 const low = u16(u8(expected[3 * i]) | (u8(expected[3 * i + 1]) << 8));
		// For the sample 0x123456 the file holds 56 34 12, low becomes 0x3456 and the value
		// expected is 0x5634. The top byte, 0x12, does not reach the output.
		ASSERT_EQ(u16((low << 8) | (low >> 8)), u16(samples[i])) << i;
	}
}

TEST_F(FlacDecoder, DamagedStreamsFailWithoutCrashing)
{
	std::string const flac = make("cut", 44100, 2, 16, "0.2");
	std::vector<char> const whole = read_all(flac);
	struct damage { const char *name; std::vector<char> bytes; };
	std::vector<char> garbled = whole;
	// The first half stays as encoded. From there every seventh byte changes, since XOR with a
	// nonzero value can't leave it the same.
	for (std::size_t i = whole.size() / 2; i < whole.size(); i += 7)
		garbled[i] = char(garbled[i] ^ 0x5a);
	for (const damage &c : { damage{ "not flac", std::vector<char>(4000, 'x') }, damage{ "one byte", { 0x66 } },
			damage{ "cut short", std::vector<char>(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)) }, damage{ "garbled", garbled } })
	{
		SCOPED_TRACE(c.name);
		util::core_file::ptr file;
		ASSERT_EQ(osd_file::error::NONE, util::core_file::open_ram_copy(c.bytes.data(), c.bytes.size(), OPEN_FLAG_READ, file));
		flac_decoder decoder(*file);
		// 44100 x 0.2 = 8820 samples per channel, the full length of the undamaged tone.
		std::vector<s16> samples(8820 * 2);
		bool const decoded = decoder.decode_interleaved(samples.data(), 8820);
		// garbled frames are skipped by the library and may still fill the call
		if (decoder.stream_sample_rate() == 0 || std::string(c.name) == "cut short")
		{
			// A rate of 0 means that no format was read, and half a file can't supply all 8820
			// samples, so in both cases the call has to report failure.
			EXPECT_FALSE(decoded);
		}
		decoder.finish();
	}
}

} // anonymous namespace
