/*
 * Records samples through the wav writer into a scratch directory and decodes the files again to
 * compare them with the input. A recording runs from wav_open() through any number of wav_add_data
 * calls to wav_close(), and a file is read back only after the close. Samples start at offset 44,
 * behind the header, and samples_of() takes that offset to skip it. Where sox and ffprobe are at
 * hand, they confirm that other programs read the same format and samples.
 */
#include "wavwrite.h"

#include "coretypes.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using vexo_test::have_command;
using vexo_test::quote;
using vexo_test::run_command;
using vexo_test::temp_dir;

// A file that cannot be opened gives an empty vector, which then fails the caller's comparison.
std::vector<u8> read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each byte is widened to u32 before the shift, so a top byte of 0x80 or more does not run into
// the sign bit of an int. The offset is not checked; callers make sure of the size first.
u32 le32(const std::vector<u8> &data, std::size_t offset)
{
	return u32(data[offset]) | (u32(data[offset + 1]) << 8) | (u32(data[offset + 2]) << 16) | (u32(data[offset + 3]) << 24);
}

// Pairs low byte first, so 0xff, 0xff becomes -1. A single byte left at the end is dropped, and an
// offset past the end gives an empty result.
std::vector<s16> samples_of(const std::vector<u8> &bytes, std::size_t offset = 0)
{
	std::vector<s16> result;
	for (std::size_t i = offset; i + 1 < bytes.size(); i += 2)
		result.push_back(s16(bytes[i] | (bytes[i + 1] << 8)));
	return result;
}

TEST(WavWrite, EmptyRecordingIsTheBareHeader)
{
	temp_dir dir;
	const std::string path = dir / "empty.wav";
	wav_file *const wav = wav_open(path.c_str(), 22050, 1);
	ASSERT_NE(nullptr, wav);
	EXPECT_TRUE(wav_close(wav));

	const std::vector<u8> data = read_file(path);
	// Without samples, the size after RIFF is 36, the 44 bytes less the first 8, and the size
	// after "data" is 0. The rate 22050 is 0x5622, stored low byte first; 16-bit mono needs twice
	// as many bytes a second, 44100 or 0xac44.
	const u8 expected[44] = {
		'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E',
		'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
		0x22, 0x56, 0, 0, 0x44, 0xac, 0, 0, 2, 0, 16, 0,
		'd', 'a', 't', 'a', 0, 0, 0, 0 };
	// Has to stop the test on a short file, since memcmp below reads 44 bytes from it.
	ASSERT_EQ(44U, data.size());
	EXPECT_EQ(0, std::memcmp(expected, data.data(), sizeof(expected)));
}

TEST(WavWrite, StereoRecordingReadsBackThroughSoxAndFfprobe)
{
	temp_dir dir;
	const std::string path = dir / "stereo.wav";
	std::vector<s16> left, right, interleaved;
	// Both channels stay within 16 bits, left from -15000 to 14700 and right between -7546 and
	// 19923, and follow different patterns, so swapped or shifted channels would show.
	for (int i = 0; i < 100; i++)
	{
		left.push_back(s16(i * 300 - 15000));
		right.push_back(s16(-i * 77 + (i & 1) * 20000));
		interleaved.push_back(left.back());
		interleaved.push_back(right.back());
	}

	wav_file *const wav = wav_open(path.c_str(), 48000, 2);
	ASSERT_NE(nullptr, wav);
	// Counts differ between the two calls: 60 is a number of left and right pairs, while 80 is a
	// number of single samples. The second call therefore starts at 120 and adds the remaining 40
	// pairs.
	wav_add_data_16lr(wav, left.data(), right.data(), 60);
	wav_add_data_16(wav, interleaved.data() + 120, 80);
	ASSERT_TRUE(wav_close(wav));

	const std::vector<u8> data = read_file(path);
	// 200 samples of two bytes make 400, plus the header 444; the size at offset 4 leaves out the
	// first 8 bytes, giving 436.
	ASSERT_EQ(444U, data.size());
	EXPECT_EQ(436U, le32(data, 4));
	EXPECT_EQ(400U, le32(data, 40));
	EXPECT_EQ(interleaved, samples_of(data, 44));

	if (have_command("soxi") && have_command("sox"))
	{
		EXPECT_EQ("48000\n", run_command("soxi -r " + quote(path)));
		EXPECT_EQ("2\n", run_command("soxi -c " + quote(path)));
		EXPECT_EQ("16\n", run_command("soxi -b " + quote(path)));
		const std::string raw = run_command("sox " + quote(path) + " -t s16 -L - 2>/dev/null");
		EXPECT_EQ(interleaved, samples_of(std::vector<u8>(raw.begin(), raw.end())));
	}
	else
	{
		// A missing tool fails the test instead of skipping it, though the checks on the raw bytes
		// have run by then.
		ADD_FAILURE() << "sox is not installed";
	}

	if (have_command("ffprobe"))
	{
		EXPECT_EQ("sample_rate=48000\nchannels=2\nbits_per_sample=16\n",
				run_command("ffprobe -v error -show_entries stream=sample_rate,channels,bits_per_sample -of default=nw=1 " + quote(path)));
	}
	else
	{
		ADD_FAILURE() << "ffprobe is not installed";
	}
}

TEST(WavWrite, ThirtyTwoBitSamplesAreShiftedAndClamped)
{
	struct shift_case
	{
		s32 value;
		int shift;
		s16 expected;
	};
	// The shift comes first and the clamp second: 8388608 >> 8 is 32768, one too many, and becomes
	// 32767, while 74496 >> 8 is 291 and passes unchanged.
	const shift_case cases[] = {
		{ 8388608, 8, 32767 },
		{ -9437184, 8, -32768 },
		{ 74496, 8, 291 },
		{ -1, 8, -1 },                  // arithmetic shift keeps the sign
		{ 32767, 0, 32767 },
		{ 32768, 0, 32767 },
		{ -32769, 0, -32768 },
		{ s32(0x80000000), 31, -1 },
		{ 0x7fffffff, 16, 32767 },
	};

	temp_dir dir;
	const std::string mono = dir / "mono.wav";
	const std::string stereo = dir / "stereo.wav";
	wav_file *const wav1 = wav_open(mono.c_str(), 8000, 1);
	wav_file *const wav2 = wav_open(stereo.c_str(), 8000, 2);
	ASSERT_NE(nullptr, wav1);
	ASSERT_NE(nullptr, wav2);
	std::vector<s16> expected_mono, expected_stereo;
	for (const shift_case &c : cases)
	{
		s32 value = c.value;
		// The lowest s32 has no positive counterpart, so negating it would overflow; the highest
		// value stands in.
		s32 negated = (c.value == s32(0x80000000)) ? 0x7fffffff : -c.value;
		// One sample a call lets the shift change from case to case within one recording.
		wav_add_data_32(wav1, &value, 1, c.shift);
		wav_add_data_32lr(wav2, &value, &negated, 1, c.shift);
		expected_mono.push_back(c.expected);
		expected_stereo.push_back(c.expected);
		// Clamped as s32 before narrowing. For -32769 the right channel gets 32769, which must end
		// as 32767 and not wrap to a negative number.
		expected_stereo.push_back(s16(std::clamp<s32>(negated >> c.shift, -32768, 32767)));
	}
	ASSERT_TRUE(wav_close(wav1));
	ASSERT_TRUE(wav_close(wav2));

	EXPECT_EQ(expected_mono, samples_of(read_file(mono), 44));
	EXPECT_EQ(expected_stereo, samples_of(read_file(stereo), 44));
}

TEST(WavWrite, StereoPairsInterleaveLeftFirst)
{
	temp_dir dir;
	const std::string path = dir / "pairs.wav";
	s16 left[] = { 1, 2 };
	s16 right[] = { 3, 4 };
	wav_file *const wav = wav_open(path.c_str(), 44100, 2);
	ASSERT_NE(nullptr, wav);
	wav_add_data_16lr(wav, left, right, 2);
	// A count of zero must add nothing, as the four samples expected below show.
	wav_add_data_16lr(wav, left, right, 0);
	ASSERT_TRUE(wav_close(wav));
	EXPECT_EQ((std::vector<s16>{ 1, 3, 2, 4 }), samples_of(read_file(path), 44));
}

TEST(WavWrite, NullFileAndBadPathsAreHarmless)
{
	s16 data16[2] = { 1, 2 };
	s32 data32[2] = { 1, 2 };
	// Callers may go on recording without a file: adding to a null handle does nothing, and
	// closing one counts as success.
	wav_add_data_16(nullptr, data16, 2);
	wav_add_data_32(nullptr, data32, 2, 4);
	wav_add_data_16lr(nullptr, data16, data16, 2);
	wav_add_data_32lr(nullptr, data32, data32, 2, 4);
	EXPECT_TRUE(wav_close(nullptr));

	temp_dir dir;
	EXPECT_EQ(nullptr, wav_open((dir / "missing/dir/x.wav").c_str(), 44100, 2));
	EXPECT_EQ(nullptr, wav_open(nullptr, 44100, 2));
}

// A full disk must not pass for a good recording, and says so by errno.
TEST(WavWrite, FailedWritesMakeCloseReportFailure)
{
	if (!std::filesystem::exists("/dev/full"))
		GTEST_SKIP() << "no /dev/full";

	// Opening /dev/full works and only writing fails, so even a recording without samples must
	// report the failure on closing.
	wav_file *const empty = wav_open("/dev/full", 44100, 2);
	ASSERT_NE(nullptr, empty);
	EXPECT_FALSE(wav_close(empty));

	wav_file *const wav = wav_open("/dev/full", 44100, 2);
	ASSERT_NE(nullptr, wav);
	std::vector<s16> samples(4096, 1000);
	wav_add_data_16(wav, samples.data(), int(samples.size()));
	wav_add_data_16(wav, samples.data(), int(samples.size()));
	// Cleared after the writes, so ENOSPC has to be set by wav_close() itself and cannot be left
	// over from an earlier call.
	errno = 0;
	EXPECT_FALSE(wav_close(wav));
	EXPECT_EQ(ENOSPC, errno);
}

} // anonymous namespace
