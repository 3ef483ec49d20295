// The tape core over files in memory (time to sample mapping, conversions,
// channels, modulated data, opening, saving and closing) and the WAV format
// against sox, soxi, ffprobe and python3's wave module.
#include "cassimg.h"
#include "wavfile.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using vexo_test::quote;

namespace {
namespace cassimg_checks {

// a file in memory that logs each read with its offset and length
struct memory_file
{
	std::vector<u8> bytes;
	// An offset that may lie past the end of bytes: a read there returns 0 bytes, and a write
	// there first fills the gap with zeros.
	u64 position = 0;
	// Entries have the form "offset+length" with the length asked for, not the one delivered, so a
	// short read at the end of the file is logged at its full request.
	std::vector<std::string> reads;
};

// The pointer must be the memory_file that was passed as the file to the open or create call;
// nothing checks this.
memory_file &mem(void *file) { return *static_cast<memory_file *>(file); }

// The procedures are set by position, so their order has to match the members of io_procs. Each
// finds its state through the file pointer alone, as a lambda without captures must.
const io_procs memory_procs = {
	nullptr,
	[] (void *file, s64 offset, int whence) {
		memory_file &f = mem(file);
		// Whatever is neither SEEK_SET nor SEEK_CUR counts from the end of the file.
		const s64 base = (whence == SEEK_SET) ? 0 : (whence == SEEK_CUR) ? s64(f.position) : s64(f.bytes.size());
		f.position = u64(base + offset);
		return 0;
	},
	[] (void *file, void *buffer, std::size_t length) {
		memory_file &f = mem(file);
		// Logged before the copy moves the position, so the entry shows where the read began.
		f.reads.push_back(std::to_string(f.position) + "+" + std::to_string(length));
		std::size_t count = 0;
		// The copy ends at the length or at the end of the bytes, whichever comes first; the count
		// returned is then smaller than the length.
		for ( ; (count < length) && (f.position < f.bytes.size()); ++count)
			static_cast<u8 *>(buffer)[count] = f.bytes[f.position++];
		return count;
	},
	[] (void *file, const void *buffer, std::size_t length) {
		memory_file &f = mem(file);
		// memcpy needs the room to exist. With 3 bytes in the file and the position at 10, a write
		// of 4 makes 14 bytes, of which 3 to 9 are zero. A write inside the file leaves its size
		// as it is.
		if (f.bytes.size() < f.position + length)
			f.bytes.resize(f.position + length);
		std::memcpy(f.bytes.data() + f.position, buffer, length);
		f.position += length;
		return length;
	},
	[] (void *file) { return u64(mem(file).bytes.size()); }
};

// a tape of the channels and rate over an empty file in memory
struct tape
{
	// The flags are 0, so closing the tape does not save it. EXPECT is used because gtest's ASSERT
	// macros return from the function and cannot stand in a constructor.
	explicit tape(int channels = 1, u32 frequency = 44100)
	{
		const CassetteOptions opts{ channels, 16, frequency };
		EXPECT_EQ(CASSETTE_SUCCESS, cassette_create(&file, &memory_procs, &wavfile_format, &opts, 0, &image));
	}
	// The destructor body runs before the members are destroyed, so the file still exists while
	// the image closes.
	~tape() { cassette_close(image); }
	s32 at(int channel, std::size_t index) const { return cassette_sample_at(image, channel, index); }

	// The image keeps the address of this member and reads through it later, so a tape must stay
	// where it was made. A copy would also close the same image twice.
	memory_file file;
	cassette_image *image = nullptr;
};

// Lowest byte first, whatever the host's order: 0x1234 in 2 bytes gives 34 12. At most 4 bytes may
// be asked for, since a shift by 32 or more is undefined for a u32.
void put_le(std::string &out, u32 value, int bytes)
{
	for (int i = 0; i < bytes; ++i)
		out.push_back(char(u8(value >> (8 * i))));
}

// The size is given apart from the content so that a test can state a wrong one, such as 4000 over
// 8 bytes. The tag must have four characters to read. No pad byte follows an odd content; the
// caller adds it.
std::string chunk(const char *tag, const std::string &content, u32 size)
{
	std::string out(tag, 4);
	put_le(out, size, 4);
	return out + content;
}

std::string chunk(const char *tag, const std::string &content) { return chunk(tag, content, u32(content.size())); }

// Builds the 16 bytes of a PCM format chunk and then as many zero bytes as extra says. A negative
// byte_rate means the matching one is computed: 16 bits * 2 channels * 44100 Hz >> 3 = 176400.
// Passing 176401 instead gives a header that contradicts itself.
std::string fmt_content(int channels, u32 rate, int bits, u32 extra = 0, s64 byte_rate = -1)
{
	std::string out;
	put_le(out, 1, 2);
	put_le(out, u32(channels), 2);
	put_le(out, rate, 4);
	put_le(out, (byte_rate >= 0) ? u32(byte_rate) : ((u32(bits) * u32(channels) * rate) >> 3), 4);
	put_le(out, u32(channels * bits / 8), 2);
	put_le(out, u32(bits), 2);
	return out + std::string(extra, '\0');
}

// The default size counts the four bytes of "WAVE" and the chunks, but not the 8 bytes before
// them. The parameter is 64 bits wide so that 0xffffffff can be passed as a size and stays
// distinct from -1, which asks for the default; 0 is a size too.
std::string riff(const std::string &chunks, s64 riff_size = -1)
{
	std::string out("RIFF");
	put_le(out, (riff_size >= 0) ? u32(riff_size) : u32(chunks.size() + 4), 4);
	return out + "WAVE" + chunks;
}

// The image goes on using the file, so the caller keeps it alive until the image is closed. The
// null list of formats leaves the choice to the built-in ones, here by the extension "wav".
cassette_error open_bytes(memory_file &file, const std::string &bytes, cassette_image **image)
{
	file.bytes.assign(bytes.begin(), bytes.end());
	return cassette_open_choices(&file, &memory_procs, "wav", nullptr, CASSETTE_FLAG_READONLY, image);
}

// Opens the path anew, so bytes still in another stream's buffer are not seen: flush that stream
// first. A file that cannot be opened gives an empty string.
std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream out;
	out << in.rdbuf();
	return out.str();
}

// Output that is no number, as when soxi fails, becomes 0.0 and so fails the comparison with a
// real length.
double soxi_length(const std::string &path)
{
	return std::strtod(vexo_test::run_command("soxi -D " + quote(path)).c_str(), nullptr);
}

// opens a file on disk through the C stream procedures
struct disk_tape
{
	// A failed fopen leaves the stream null, and the destructor allows for that.
	disk_tape(const std::string &path, const char *mode) : stream(std::fopen(path.c_str(), mode)) { }
	// The image goes first because closing a dirty tape that saves on exit still writes through
	// the stream. The procedures in use leave the stream open, so it is closed here.
	~disk_tape() { cassette_close(image); if (stream) std::fclose(stream); }
	cassette_error open(int flags) { return cassette_open(stream, &stdio_ioprocs_noclose, &wavfile_format, flags, &image); }

	std::FILE *stream;
	cassette_image *image = nullptr;
};


//  the core

TEST(CassetteCore, intervals_cover_the_nearest_samples_and_never_overlap)
{
	const double period = 1.0 / 44100.0;
	tape t;
	// An interval of no length at time 0 writes nothing: the tape keeps its length and is not
	// marked dirty.
	EXPECT_EQ(CASSETTE_SUCCESS, cassette_put_sample(t.image, 0, 0.0, 0.0, 7));
	EXPECT_EQ(0U, t.image->sample_count);
	EXPECT_EQ(0, t.image->flags & CASSETTE_FLAG_DIRTY);

	EXPECT_EQ(CASSETTE_SUCCESS, cassette_put_sample(t.image, 0, 0.0, period, 5));
	EXPECT_EQ(1U, t.image->sample_count);
	EXPECT_NE(0, t.image->flags & CASSETTE_FLAG_DIRTY);
	EXPECT_EQ(5, t.at(0, 0));

	// a quarter of a sample period still writes one sample
	cassette_put_sample(t.image, 0, 3 * period, period / 4, 9);
	EXPECT_EQ(9, t.at(0, 3));
	EXPECT_EQ(0, t.at(0, 4));
	// Sample 3 was the last one written, so the tape is 4 samples long, although 1 and 2 were
	// skipped.
	EXPECT_EQ(4U, t.image->sample_count);

	// The two intervals share the time 10 * period. Sample 10 must go to the second alone, so 0 to
	// 9 hold 1, 10 to 19 hold 2, and 20 was not reached.
	cassette_put_sample(t.image, 0, 0.0, 10 * period, 1);
	cassette_put_sample(t.image, 0, 10 * period, 10 * period, 2);
	for (std::size_t i = 0; i < 21; ++i)
		EXPECT_EQ((i < 10) ? 1 : (i < 20) ? 2 : 0, t.at(0, i)) << i;

	// reading far out gives 0 and neither lengthens the tape nor makes blocks
	const std::size_t blocks = t.image->blocks.size();
	// Starts at 1 so that the 0 expected below must come from the call.
	s32 value = 1;
	cassette_get_sample(t.image, 0, 100.0, 0.0, &value);
	EXPECT_EQ(0, value);
	EXPECT_EQ(20U, t.image->sample_count);
	EXPECT_EQ(blocks, t.image->blocks.size());
	// negative times count as 0
	cassette_get_sample(t.image, 0, -3.0, 0.0, &value);
	EXPECT_EQ(1, value);
}

// Times and counts are chosen so that tape samples and buffer elements differ in number. At 10 Hz,
// 0.2 s is two tape samples; spread over four elements they are read from indices 0, 0, 1, 1. Four
// tape samples into two elements are read from 0 and 2.
TEST(CassetteCore, reads_pick_the_nearest_lower_tape_sample)
{
	tape t(1, 10);
	const s32 four[4] = { 10, 20, 30, 40 };
	// After the time and the duration come the count of elements and the distance in bytes from
	// one to the next, 4 for an s32.
	cassette_put_samples(t.image, 0, 0.0, 0.4, 4, 4, four, CASSETTE_WAVEFORM_32BIT);
	s32 out[4] = {};
	cassette_get_samples(t.image, 0, 0.0, 0.2, 4, 4, out, CASSETTE_WAVEFORM_32BIT);
	EXPECT_EQ((std::vector<s32>{ 10, 10, 20, 20 }), std::vector<s32>(out, out + 4));
	cassette_get_samples(t.image, 0, 0.0, 0.4, 2, 4, out, CASSETTE_WAVEFORM_32BIT);
	EXPECT_EQ(10, out[0]);
	EXPECT_EQ(30, out[1]);
	// two source values stretched over four samples
	cassette_put_samples(t.image, 0, 1.0, 0.4, 2, 4, four, CASSETTE_WAVEFORM_32BIT);
	// The interval covers samples 10 to 13. The first source value fills 10 and 11, the second 12
	// and 13, so these two checks sit on either side of the change.
	EXPECT_EQ(10, t.at(0, 11));
	EXPECT_EQ(20, t.at(0, 12));
}

TEST(CassetteCore, all_channels_are_written_together_and_read_as_their_mean)
{
	// At 100 Hz an interval of 0.01 s is one sample.
	tape t(2, 100);
	cassette_put_sample(t.image, 0, 0.0, 0.01, 100);
	cassette_put_sample(t.image, 1, 0.0, 0.01, -301);
	s32 value = 0;
	cassette_get_sample(t.image, -1, 0.0, 0.01, &value);
	// Channel -1 stands for all channels. The sum is 100 - 301 = -201, and its half loses the
	// fraction towards 0: -100, where rounding down would give -101.
	EXPECT_EQ(-100, value);
	cassette_put_sample(t.image, -1, 0.01, 0.01, 55);
	EXPECT_EQ(55, t.at(0, 1));
	EXPECT_EQ(55, t.at(1, 1));
	// a channel the tape lacks reads 0 and takes nothing
	EXPECT_EQ(CASSETTE_SUCCESS, cassette_put_sample(t.image, 2, 0.0, 0.05, 77));
	// The refused interval would have covered five samples, so a length of 2 shows that it did not
	// lengthen the tape either.
	EXPECT_EQ(2U, t.image->sample_count);
	cassette_get_sample(t.image, 2, 0.0, 0.01, &value);
	EXPECT_EQ(0, value);
}

// Narrow samples go into the top bits of the 32-bit value. Unsigned bytes are first centred on
// 0x80: 0xff becomes 0x7f, then 0x7f000000. The 16-bit value 0xfffe is -2, and -2 * 65536 =
// -131072. Without the flip flag the bytes are taken in the order of a little-endian host.
TEST(CassetteCore, widths_convert_to_and_from_the_32_bit_samples)
{
	struct in_case { std::vector<u8> bytes; int flags; s32 stored; };
	const in_case ins[] = {
		{ { 0x80 }, CASSETTE_WAVEFORM_8BIT_UNSIGNED, 0 },
		{ { 0xff }, CASSETTE_WAVEFORM_8BIT_UNSIGNED, 0x7f000000 },
		{ { 0x00 }, CASSETTE_WAVEFORM_8BIT_UNSIGNED, s32(0x80000000U) },
		{ { 0xff }, CASSETTE_WAVEFORM_8BIT, -0x1000000 },
		{ { 0xfe, 0xff }, CASSETTE_WAVEFORM_16BIT, -131072 },
		{ { 0xff, 0xfe }, CASSETTE_WAVEFORM_16BIT | CASSETTE_WAVEFORM_ENDIAN_FLIP, -131072 },
		{ { 0x78, 0x56, 0x34, 0x12 }, CASSETTE_WAVEFORM_32BIT, 0x12345678 },
		{ { 0x12, 0x34, 0x56, 0x78 }, CASSETTE_WAVEFORM_32BIT | CASSETTE_WAVEFORM_ENDIAN_FLIP, 0x12345678 },
	};
	for (const in_case &c : ins)
	{
		// A new tape for each case, so a value left by the one before cannot pass for the expected
		// one.
		tape t(1, 10);
		// The step between elements may be 0 here because there is just one element.
		EXPECT_EQ(CASSETTE_SUCCESS, cassette_put_samples(t.image, 0, 0.0, 0.1, 1, 0, c.bytes.data(), c.flags));
		EXPECT_EQ(c.stored, t.at(0, 0)) << c.flags;
	}

	tape t(1, 10);
	// Flags of 6 ask for a width that is not supported. Putting reports an error, while the read
	// further down succeeds and writes nothing.
	EXPECT_EQ(CASSETTE_INTERNAL_ERROR, cassette_put_samples(t.image, 0, 0.0, 0.1, 1, 0, "xxxx", 6));
	cassette_put_sample(t.image, 0, 0.0, 0.1, 0x12345678);
	// The filler value makes bytes that a read leaves alone recognisable.
	u8 out[4] = { 0xaa, 0xaa, 0xaa, 0xaa };
	cassette_get_samples(t.image, 0, 0.0, 0.1, 1, 0, out, CASSETTE_WAVEFORM_16BIT);
	// A narrower read keeps the top bits: 0x12345678 gives 0x1234 in 16 bits, stored as 34 12, and
	// 0x12 in 8 bits. The lower bits are dropped.
	EXPECT_EQ(0x34, out[0]);
	EXPECT_EQ(0x12, out[1]);
	cassette_get_samples(t.image, 0, 0.0, 0.1, 1, 0, out, CASSETTE_WAVEFORM_16BIT | CASSETTE_WAVEFORM_ENDIAN_FLIP);
	EXPECT_EQ(0x12, out[0]);
	EXPECT_EQ(0x34, out[1]);
	cassette_get_samples(t.image, 0, 0.0, 0.1, 1, 0, out, CASSETTE_WAVEFORM_8BIT);
	EXPECT_EQ(0x12, out[0]);
	// width 3 leaves the element alone
	out[0] = 0xaa;
	EXPECT_EQ(CASSETTE_SUCCESS, cassette_get_samples(t.image, 0, 0.0, 0.1, 1, 0, out, 6));
	EXPECT_EQ(0xaa, out[0]);
}

// A block keeps its samples as wide as the widest put into it: 8-bit
// samples in a byte each, widened with every value kept when 16 and 32-bit
// samples follow, in this block alone.
TEST(CassetteCore, blocks_keep_their_samples_at_the_width_put)
{
	tape t(1, 1000);
	// The second sample of the second block. With 1000 samples a second, sample n starts at n /
	// 1000 s.
	const std::size_t far = cassette_image::SAMPLE_BLOCK + 1;
	const u8 bytes[2] = { 0xff, 0x01 };
	ASSERT_EQ(CASSETTE_SUCCESS, cassette_put_samples(t.image, 0, 0.0, 0.002, 2, 1, bytes, CASSETTE_WAVEFORM_8BIT_UNSIGNED));
	ASSERT_EQ(CASSETTE_SUCCESS, cassette_put_samples(t.image, 0, double(far) / 1000.0, 0.001, 1, 1, bytes, CASSETTE_WAVEFORM_8BIT_UNSIGNED));
	ASSERT_EQ(2U, t.image->blocks.size());
	// The codes 0, 1 and 2 stand for 1, 2 and 4 bytes per sample.
	EXPECT_EQ(0U, t.image->blocks[0].width_code);
	const u8 word[2] = { 0x34, 0x12 };
	// This puts sample 2 into the first block as 0x1234 and so widens that block. Samples 0 and 1,
	// put as bytes, must read as before: 0xff as 0x7f000000 and 0x01 as 0x81000000.
	ASSERT_EQ(CASSETTE_SUCCESS, cassette_put_samples(t.image, 0, 0.002, 0.001, 1, 2, word, CASSETTE_WAVEFORM_16BIT));
	EXPECT_EQ(1U, t.image->blocks[0].width_code);
	EXPECT_EQ(0x7f000000, t.at(0, 0));
	EXPECT_EQ(s32(0x81000000U), t.at(0, 1));
	EXPECT_EQ(0x12340000, t.at(0, 2));
	cassette_put_sample(t.image, 0, 0.003, 0.001, 0x12345678);
	EXPECT_EQ(2U, t.image->blocks[0].width_code);
	EXPECT_EQ(0x7f000000, t.at(0, 0));
	EXPECT_EQ(0x12340000, t.at(0, 2));
	EXPECT_EQ(0x12345678, t.at(0, 3));
	// The second block got bytes alone and must not widen along with the first.
	EXPECT_EQ(0U, t.image->blocks[1].width_code);
	EXPECT_EQ(0x7f000000, t.at(0, far));
	// read as a deck plays one channel: across the blocks' boundary and past the last
	s32 out[4] = { 1, 1, 1, 1 };
	// The read starts at the last sample of the first block and takes three from the second. Just
	// the third element, sample far, was ever written; the buffer held 1s, so the zeros must come
	// from the call.
	ASSERT_EQ(CASSETTE_SUCCESS, cassette_get_samples(t.image, 0, double(far - 2) / 1000.0, 0.004, 4, 4, out, CASSETTE_WAVEFORM_32BIT));
	EXPECT_EQ((std::vector<s32>{ 0, 0, 0x7f000000, 0 }), std::vector<s32>(out, out + 4));
	// This time falls in a fourth block, while the tape has two.
	ASSERT_EQ(CASSETTE_SUCCESS, cassette_get_samples(t.image, 0, double(3 * cassette_image::SAMPLE_BLOCK) / 1000.0, 0.002, 2, 4, out, CASSETTE_WAVEFORM_32BIT));
	EXPECT_EQ(0, out[0]);
	EXPECT_EQ(0, out[1]);
}

// At 4800 samples a second, a cycle of 1200 Hz takes 4 samples and one of 2400 Hz takes 2. The
// byte 0x01 goes out lowest bit first: one long cycle and seven short ones, 4 + 14 = 18 samples.
// The displacement returned is the time this took, 1/1200 + 7/2400 s.
TEST(CassetteCore, modulated_bits_are_one_wave_cycle_each)
{
	const CassetteModulation square{ CASSETTE_MODULATION_SQUAREWAVE, 2000.0, 2400.0, 2800.0, 1000.0, 1200.0, 1400.0 };
	tape t(1, 4800);
	const u8 byte = 0x01;
	double displacement = 0.0;
	EXPECT_EQ(CASSETTE_SUCCESS, cassette_put_modulated_data(t.image, 0, 0.0, &byte, 1, &square, &displacement));
	EXPECT_DOUBLE_EQ((1.0 / 1200.0) + (7.0 / 2400.0), displacement);
	// the 1 bit first: four samples, low half then high half; then two per 0 bit
	const s32 lo = s32(u32(-128) << 24), hi = s32(127U << 24);
	std::vector<s32> expected{ lo, lo, hi, hi };
	for (int i = 0; i < 7; ++i)
	{
		expected.push_back(lo);
		expected.push_back(hi);
	}
	std::vector<s32> got;
	for (std::size_t i = 0; i < t.image->sample_count; ++i)
		got.push_back(t.at(0, i));
	// The loop above ran to the tape's own length, so this comparison also fails if samples were
	// added at the end.
	EXPECT_EQ(expected, got);

	double bit_time = 0.0;
	EXPECT_EQ(CASSETTE_SUCCESS, cassette_put_modulated_data_bit(t.image, 0, 1.0, 1, &square, &bit_time));
	EXPECT_DOUBLE_EQ(1.0 / 1200.0, bit_time);
	double filler_time = 0.0;
	EXPECT_EQ(CASSETTE_SUCCESS, cassette_put_modulated_filler(t.image, 0, 2.0, 0xff, 3, &square, &filler_time));
	// Three bytes of 0xff are 24 bits at 1200 Hz. The time is a sum of many rounded terms, hence
	// the tolerance.
	EXPECT_NEAR(24.0 / 1200.0, filler_time, 1e-12);

	CassetteOptions opts{};
	cassette_modulation_identify(t.image, &square, &opts);
	// A square wave is given 4 samples per cycle at its highest frequency: 4 * 2800 = 11200, and 4
	// * 2400 = 9600 below. A sine gets 32 per cycle: 32 * 2400 = 76800.
	EXPECT_EQ(11200U, opts.sample_frequency);
	const CassetteModulation at2400{ CASSETTE_MODULATION_SQUAREWAVE, 0, 1200, 2400, 0, 2400, 2400 };
	const CassetteModulation sine{ CASSETTE_MODULATION_SINEWAVE, 0, 1200, 2400, 0, 2400, 2400 };
	cassette_modulation_identify(t.image, &at2400, &opts);
	EXPECT_EQ(9600U, opts.sample_frequency);
	cassette_modulation_identify(t.image, &sine, &opts);
	EXPECT_EQ(76800U, opts.sample_frequency);
	EXPECT_EQ(1, opts.channels);
	EXPECT_EQ(8, opts.bits_per_sample);
}

// The log of the memory file shows how a long read is split: 100000 bytes at a time and then the
// remaining 50000. Zero bytes are 0 bits of 2400 Hz, so the data lasts 250000 * 8 / 2400 s, about
// 833 s. The rate of 100 Hz keeps that tape near 83,000 samples.
TEST(CassetteCore, long_modulated_reads_go_in_chunks_from_consecutive_offsets)
{
	const CassetteModulation square{ CASSETTE_MODULATION_SQUAREWAVE, 0, 2400.0, 2400.0, 0, 1200.0, 1200.0 };
	tape t(1, 100);
	t.file.bytes.assign(250000, 0);
	double displacement = 0.0;
	EXPECT_EQ(CASSETTE_SUCCESS, cassette_read_modulated_data(t.image, 0, 0.0, 0, 250000, &square, &displacement));
	EXPECT_EQ((std::vector<std::string>{ "0+100000", "100000+100000", "200000+50000" }), t.file.reads);
	EXPECT_NEAR(250000.0 * 8.0 / 2400.0, displacement, 1e-6);
}

// The callbacks below add to these counters, which outlive a test, so a test has to set them to 0
// before it counts.
int identify_calls = 0;
int save_calls = 0;

// Accepts whatever the file holds, so an empty file in memory can be opened.
cassette_error counting_identify(cassette_image *, CassetteOptions *opts)
{
	++identify_calls;
	*opts = CassetteOptions{ 1, 16, 1000 };
	return CASSETTE_SUCCESS;
}
// Loading puts a sample by the same call that marks a tape dirty, which lets the test see that
// opening clears the mark afterwards.
cassette_error counting_load(cassette_image *image) { return cassette_put_sample(image, 0, 0.0, 0.001, 1); }
cassette_error counting_save(cassette_image *, const CassetteInfo *) { ++save_calls; return CASSETTE_SUCCESS; }

// The first member lists the extensions, separated by commas. The last is the save procedure;
// reading_format has none and so can be opened for reading alone.
const CassetteFormat saving_format{ "wav,tap", counting_identify, counting_load, counting_save };
const CassetteFormat reading_format{ "wav", counting_identify, counting_load, nullptr };

TEST(CassetteCore, opening_filters_by_extension_and_closing_saves_only_dirty_save_on_exit_tapes)
{
	memory_file file;
	// An address that is not null and must not be followed: the failed opens have to replace it by
	// null.
	cassette_image *image = reinterpret_cast<cassette_image *>(1);
	const CassetteFormat *const savers[] = { &saving_format, nullptr };
	const CassetteFormat *const readers[] = { &reading_format, nullptr };

	identify_calls = 0;
	// The extension is checked before the file is: "cas" is not in "wav,tap", so identify is not
	// called.
	EXPECT_EQ(CASSETTE_INVALID_IMAGE, cassette_open_choices(&file, &memory_procs, "cas", savers, 0, &image));
	EXPECT_EQ(nullptr, image);
	EXPECT_EQ(0, identify_calls);
	EXPECT_EQ(CASSETTE_INVALID_IMAGE, cassette_open_choices(&file, &memory_procs, "cas", nullptr, CASSETTE_FLAG_READONLY, &image));
	// "WAV" matches "wav" whatever the case, so identify runs once. The open is then refused
	// because the format cannot save and the read-only flag is missing.
	EXPECT_EQ(CASSETTE_READ_WRITE_UNSUPPORTED, cassette_open_choices(&file, &memory_procs, "WAV", readers, CASSETTE_FLAG_SAVEONEXIT, &image));
	EXPECT_EQ(nullptr, image);
	EXPECT_EQ(1, identify_calls);

	// touch says whether a sample is put between opening and closing, and saves how many calls of
	// the save procedure must follow. The lists of formats end with a null pointer.
	struct close_case { const CassetteFormat *const *formats; int flags; bool touch; int saves; };
	const close_case cases[] = {
		{ savers, CASSETTE_FLAG_SAVEONEXIT, true, 1 },
		{ savers, CASSETTE_FLAG_SAVEONEXIT, false, 0 },
		{ savers, 0, true, 0 },
		{ readers, CASSETTE_FLAG_READONLY | CASSETTE_FLAG_SAVEONEXIT, true, 0 },
	};
	for (const close_case &c : cases)
	{
		save_calls = 0;
		ASSERT_EQ(CASSETTE_SUCCESS, cassette_open_choices(&file, &memory_procs, "wav", c.formats, c.flags, &image))
				<< c.flags;
		EXPECT_EQ(1000U, image->sample_frequency);
		// what load put does not count as a change
		EXPECT_EQ(0, image->flags & CASSETTE_FLAG_DIRTY);
		if (c.touch)
			cassette_put_sample(image, 0, 0.0, 0.001, 2);
		cassette_close(image);
		EXPECT_EQ(c.saves, save_calls) << c.flags;
	}

	// Creating needs a tape that can be written, so the read-only flag and a format without a save
	// procedure are both refused. Without options the tape gets one channel at 44100 Hz.
	EXPECT_EQ(CASSETTE_INVALID_IMAGE, cassette_create(&file, &memory_procs, &saving_format, nullptr, CASSETTE_FLAG_READONLY, &image));
	EXPECT_EQ(CASSETTE_INVALID_IMAGE, cassette_create(&file, &memory_procs, &reading_format, nullptr, 0, &image));
	ASSERT_EQ(CASSETTE_SUCCESS, cassette_create(&file, &memory_procs, &saving_format, nullptr, 0, &image));
	EXPECT_EQ(44100U, image->sample_frequency);
	EXPECT_EQ(1, image->channels);
	cassette_close(image);
	cassette_close(nullptr);
}

int fill_calls = 0;
// Returns the number of samples it wrote. The header and trailer are told from data by the address
// passed, so those must not be read as bytes. The counter goes up before that test, so a call for
// either would count as well. The data must hold at least six bytes.
int whole_fill(s16 *buffer, int length, const u8 *bytes)
{
	++fill_calls;
	if ((bytes == CASSETTE_LEGACY_HEADER) || (bytes == CASSETTE_LEGACY_TRAILER))
		return 0;
	for (int i = 0; (i < 6) && (i < length); ++i)
		buffer[i] = s16(bytes[i] << 8);
	return std::min(6, length);
}

TEST(CassetteCore, a_legacy_filler_of_chunk_size_minus_one_gets_the_whole_file)
{
	const CassetteLegacyWaveFiller filler{ whole_fill, -1, 6, nullptr, 600, 0, 0 };
	tape t(1, 600);
	t.file.bytes = { 1, 2, 3, 4, 5, 6 };
	fill_calls = 0;
	// The chunk size of -1 makes the filler receive the six bytes in one call. Byte 6 becomes the
	// 16-bit sample 6 << 8, and that sits in the upper half of the stored value: 6 << 24.
	EXPECT_EQ(CASSETTE_SUCCESS, cassette_legacy_construct(t.image, &filler));
	EXPECT_EQ(1, fill_calls);
	EXPECT_EQ(6U, t.image->sample_count);
	EXPECT_EQ(s32(6U << 24), t.at(0, 5));
	CassetteOptions opts{};
	cassette_legacy_identify(t.image, &opts, &filler);
	EXPECT_EQ(600U, opts.sample_frequency);
	EXPECT_EQ(16, opts.bits_per_sample);
}


//  WAV files

class WavTest : public ::testing::Test
{
protected:
	// Returns the path even when sox failed, since a function with a result cannot use ASSERT; the
	// failure is recorded and opening the file then fails too. A second call with the same name
	// replaces the file.
	std::string sox(const std::string &name, const std::string &options, double seconds, const std::string &type = "")
	{
		const std::string path = m_dir / name;
		const std::string command = "sox -n " + options + " " + type + " " + quote(path) + " synth " + std::to_string(seconds) + " sine 300 sine 700";
		EXPECT_TRUE(vexo_test::run(command).ok()) << command;
		return path;
	}

	vexo_test::temp_dir m_dir{ "vexo_wav" };
};

TEST_F(WavTest, sox_files_load_with_the_length_and_samples_sox_reads)
{
	// raw is the output sox is asked for, and shift moves a raw sample of that width to the top of
	// 32 bits: 24 for one byte, 16 for two, 0 for four.
	struct sox_case { const char *options; const char *type; const char *raw; int channels; u32 rate; int shift; };
	const sox_case cases[] = {
		{ "-r 11025 -c 1 -b 8 -e unsigned", "", "-t s8 -", 1, 11025, 24 },
		{ "-r 44100 -c 2 -b 16", "", "-t s16 -", 2, 44100, 16 },
		{ "-r 8000 -c 1 -b 32", "-t wavpcm", "-t s32 -", 1, 8000, 0 },
	};
	for (const sox_case &c : cases)
	{
		SCOPED_TRACE(c.options);
		const std::string path = sox("in.wav", c.options, 0.37, c.type);
		disk_tape t(path, "rb");
		ASSERT_EQ(CASSETTE_SUCCESS, t.open(CASSETTE_FLAG_READONLY));
		EXPECT_EQ(c.channels, t.image->channels);
		EXPECT_EQ(c.rate, t.image->sample_frequency);
		EXPECT_NEAR(soxi_length(path), double(t.image->sample_count) / double(t.image->sample_frequency), 1e-6);

		const std::string raw = vexo_test::run_command("sox " + quote(path) + " " + c.raw);
		const std::size_t width = (c.shift == 24) ? 1 : (c.shift == 16) ? 2 : 4;
		// The loop below runs over the raw bytes, so their number has to agree first; a cut or
		// empty output would otherwise compare too little and pass.
		ASSERT_EQ(raw.size(), t.image->sample_count * width * std::size_t(c.channels));
		// Differences are counted and reported once, instead of one message per sample.
		std::size_t mismatches = 0;
		for (std::size_t i = 0; i < raw.size() / width; ++i)
		{
			u32 value = 0;
			for (std::size_t b = 0; b < width; ++b)
				value |= u32(u8(raw[(i * width) + b])) << (8 * b);
			// Raw samples are interleaved. In stereo, element 5 is channel 5 % 2 = 1 of frame 5 /
			// 2 = 2.
			if (cassette_sample_at(t.image, int(i % std::size_t(c.channels)), i / std::size_t(c.channels)) != s32(value << c.shift))
				++mismatches;
		}
		EXPECT_EQ(0U, mismatches);
	}
}

TEST_F(WavTest, saved_tapes_are_16_bit_pcm_to_sox_ffprobe_and_python)
{
	const std::string path = m_dir / "out.wav";
	{
		disk_tape t(path, "w+b");
		const CassetteOptions opts{ 2, 16, 22050 };
		ASSERT_EQ(CASSETTE_SUCCESS, cassette_create(t.stream, &stdio_ioprocs_noclose, &wavfile_format, &opts, CASSETTE_FLAG_SAVEONEXIT, &t.image));
		std::vector<s32> left(1000), right(1000);
		for (int i = 0; i < 1000; ++i)
		{
			// The product wraps around at 32 bits and fills the lower 16 bits too, which saving as
			// 16-bit samples has to drop.
			left[std::size_t(i)] = s32(u32(i * 2654435761U));
			right[std::size_t(i)] = -s32(u32(i) << 20);
		}
		cassette_put_samples(t.image, 0, 0.0, 1000.0 / 22050.0, 1000, 4, left.data(), CASSETTE_WAVEFORM_32BIT);
		cassette_put_samples(t.image, 1, 0.0, 1000.0 / 22050.0, 1000, 4, right.data(), CASSETTE_WAVEFORM_32BIT);
		ASSERT_EQ(CASSETTE_SUCCESS, cassette_save(t.image));
		// The tape is now unchanged since its save, so closing it at the end of this scope does
		// not save it again.
		EXPECT_EQ(0, t.image->flags & CASSETTE_FLAG_DIRTY);
		// The file is read by its path next, by read_file and by sox, so nothing may remain in the
		// stream's buffer.
		std::fflush(t.stream);

		const std::string bytes = read_file(path);
		// 44 bytes of header and 1000 frames of 2 channels of 2 bytes.
		ASSERT_EQ(4044U, bytes.size());
		auto le = [&bytes] (std::size_t at, int n) { u32 v = 0; for (int i = 0; i < n; ++i) v |= u32(u8(bytes[at + std::size_t(i)])) << (8 * i); return v; };
		// The RIFF size leaves out the first 8 bytes: 4044 - 8. Below, 88200 is 22050 frames of 4
		// bytes a second, and 4000 is the size of the samples alone.
		EXPECT_EQ(4036U, le(4, 4));
		EXPECT_EQ(16U, le(16, 4));
		EXPECT_EQ(88200U, le(28, 4));
		EXPECT_EQ(4U, le(32, 2));
		EXPECT_EQ(4000U, le(40, 4));

		const std::string raw = vexo_test::run_command("sox " + quote(path) + " -t s16 -");
		ASSERT_EQ(4000U, raw.size());
		std::size_t mismatches = 0;
		for (std::size_t i = 0; i < 2000; ++i)
		{
			const s32 stored = cassette_sample_at(t.image, int(i & 1), i / 2);
			// The saved sample is the upper half of the stored one, cut and not rounded.
			if (u16(u8(raw[2 * i]) | (u8(raw[(2 * i) + 1]) << 8)) != u16(u32(stored) >> 16))
				++mismatches;
		}
		EXPECT_EQ(0U, mismatches);
	}
	EXPECT_NEAR(1000.0 / 22050.0, soxi_length(path), 1e-6);
	// ffprobe prints the fields in an order of its own, the rate before the channels, not in the
	// order they are asked for.
	EXPECT_EQ("pcm_s16le,22050,2\n", vexo_test::run_command("ffprobe -v error -show_entries stream=codec_name,channels,sample_rate -of csv=p=0 " + quote(path)));
	EXPECT_EQ("2 2 22050 1000\n", vexo_test::run_command("python3 -c 'import sys, wave; w = wave.open(sys.argv[1]); print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())' " + quote(path)));

	// an 8-bit tape loaded and saved back becomes a 16-bit file
	const std::string eight = sox("eight.wav", "-r 8000 -c 1 -b 8", 0.1);
	{
		disk_tape t(eight, "r+b");
		ASSERT_EQ(CASSETTE_SUCCESS, t.open(CASSETTE_FLAG_SAVEONEXIT));
		// No sample is put here, and closing a tape without changes saves nothing, so it is this
		// call that gets the file written again.
		cassette_change(t.image, t.stream, &stdio_ioprocs_noclose, &wavfile_format, CASSETTE_FLAG_SAVEONEXIT);
	}
	EXPECT_EQ("16\n", vexo_test::run_command("soxi -b " + quote(eight)));
	EXPECT_NEAR(0.1, soxi_length(eight), 1e-9);
}

TEST_F(WavTest, chunk_walks)
{
	// One second at 11025 Hz of the byte 0x80, which is 0 in unsigned 8-bit samples.
	const std::string data8(11025, '\x80');
	std::string data16;
	// One stereo frame: 0x1234 on the left, and -2 on the right, stored as -2 * 65536 = -131072.
	put_le(data16, 0x1234, 2);
	put_le(data16, 0xfffe, 2);
	const std::string fmt8 = chunk("fmt ", fmt_content(1, 11025, 8));
	const std::string fmt16 = chunk("fmt ", fmt_content(2, 44100, 16));
	const std::string no_format = "no \"fmt \" chunk: the tape is empty, with no channels and no sample rate";
	// samples and channels are compared just for files that open. An empty notice means that none
	// may be given.
	struct walk_case { const char *what; std::string bytes; cassette_error result; std::size_t samples; int channels; std::string notice; };
	// The offsets in the notices follow from the sizes: the RIFF header takes 12 bytes, so the
	// first chunk is at 12; a format chunk of 8 + 16 bytes puts the next at 36; and a data chunk
	// with 8 bytes of content ends the file at 52. Where the RIFF size ends inside the data, both
	// frames still load, as the chunk's own size counts. An odd byte after the last whole frame is
	// left out.
	const walk_case cases[] = {
		{ "the bare header", riff("", 4), CASSETTE_SUCCESS, 0, 0, no_format },
		{ "a header cut after WAVE", riff("", 36), CASSETTE_SUCCESS, 0, 0, no_format },
		{ "a list and no fmt", riff(chunk("LIST", "info")), CASSETTE_SUCCESS, 0, 0, no_format },
		{ "1 s of 8 bits", riff(fmt8 + chunk("data", data8)), CASSETTE_SUCCESS, 11025, 1, "" },
		{ "16-bit stereo", riff(fmt16 + chunk("data", data16)), CASSETTE_SUCCESS, 1, 2, "" },
		{ "fmt and no data", riff(fmt16), CASSETTE_SUCCESS, 0, 2, "" },
		{ "byte rate + 1", riff(chunk("fmt ", fmt_content(2, 44100, 16, 0, 176401)) + chunk("data", data16)), CASSETTE_INVALID_IMAGE, 0, 0,
				"a byte rate of 176401 where 2 channels of 16 bits at 44100 Hz make 176400" },
		{ "fmt of 18", riff(chunk("fmt ", fmt_content(2, 44100, 16, 2)) + chunk("data", data16)), CASSETTE_SUCCESS, 1, 2, "" },
		{ "fmt of 40", riff(chunk("fmt ", fmt_content(2, 44100, 16, 24)) + chunk("data", data16)), CASSETTE_SUCCESS, 1, 2, "" },
		{ "fmt of 15", riff(chunk("fmt ", fmt_content(2, 44100, 16).substr(0, 15)) + chunk("data", data16)), CASSETTE_INVALID_IMAGE, 0, 0,
				"the \"fmt \" chunk at offset 12 holds 15 bytes, fewer than 16" },
		{ "two fmt", riff(fmt16 + fmt16 + chunk("data", data16)), CASSETTE_INVALID_IMAGE, 0, 0, "a second \"fmt \" chunk at offset 36" },
		{ "data first", riff(chunk("data", data16) + fmt16), CASSETTE_INVALID_IMAGE, 0, 0,
				"the \"data\" chunk at offset 12 comes before any \"fmt \" chunk" },
		{ "not PCM", riff(chunk("fmt ", "\x03" + fmt_content(2, 44100, 16).substr(1)) + chunk("data", data16)), CASSETTE_INVALID_IMAGE, 0, 0,
				"format 3: only PCM samples (format 1) are read" },
		{ "24 bits", riff(chunk("fmt ", fmt_content(1, 8000, 24))), CASSETTE_INVALID_IMAGE, 0, 0, "24 bits per sample: only 8, 16 and 32 are read" },
		{ "no channels", riff(chunk("fmt ", fmt_content(0, 8000, 16)) + chunk("data", data16)), CASSETTE_INVALID_IMAGE, 0, 0,
				"the \"fmt \" chunk gives no channels" },
		{ "rate 0", riff(chunk("fmt ", fmt_content(1, 0, 16)) + chunk("data", data16)), CASSETTE_INVALID_IMAGE, 0, 0,
				"the \"fmt \" chunk gives a sample rate of 0 Hz" },
		{ "frames of 8194 bytes", riff(chunk("fmt ", fmt_content(4097, 100, 16))), CASSETTE_INVALID_IMAGE, 0, 0,
				"frames of 4097 channels of 16 bits, more than 8192 bytes" },
		{ "RIFF ends before data", riff(fmt16 + chunk("data", data16), 4 + s64(fmt16.size())), CASSETTE_SUCCESS, 0, 2, "" },
		// a length unknown to the writer: the chunks run to the end of the
		// file, each by its own size
		{ "RIFF size 0", riff(fmt16 + chunk("data", data16 + data16), 0), CASSETTE_SUCCESS, 2, 2, "" },
		{ "RIFF size all ones", riff(fmt16 + chunk("data", data16 + data16), 0xffffffff), CASSETTE_SUCCESS, 2, 2, "" },
		{ "data size all ones", riff(fmt16 + chunk("data", data16 + data16 + "\x01", 0xffffffff)), CASSETTE_SUCCESS, 2, 2, "" },
		{ "RIFF size 0, no channels", riff(chunk("fmt ", fmt_content(0, 8000, 16)) + chunk("data", data16), 0), CASSETTE_INVALID_IMAGE, 0, 0,
				"the \"fmt \" chunk gives no channels" },
		{ "RIFF size all ones, rate 0", riff(chunk("fmt ", fmt_content(1, 0, 16)) + chunk("data", data16), 0xffffffff), CASSETTE_INVALID_IMAGE, 0, 0,
				"the \"fmt \" chunk gives a sample rate of 0 Hz" },
		{ "RIFF ends inside data", riff(fmt16 + chunk("data", data16 + data16), 4 + s64(fmt16.size()) + 8 + 4), CASSETTE_SUCCESS, 2, 2, "" },
		{ "not WAVE", "RIFF\x04\x00\x00\x00WAVX", CASSETTE_INVALID_IMAGE, 0, 0, "it begins with no RIFF WAVE header" },
		// an odd chunk is followed by its pad byte
		{ "odd chunk first", riff(chunk("LIST", "abc") + '\0' + fmt16 + chunk("data", data16)), CASSETTE_SUCCESS, 1, 2, "" },
		// sizes past the file: the file is cut, or the size is wrong
		{ "data cut short", riff(fmt16 + chunk("data", data16 + data16, 4000)), CASSETTE_INVALID_IMAGE, 0, 0,
				"the \"data\" chunk at offset 36 says 4000 bytes, which run past the end of the file (52 bytes): the file is cut or the size is wrong" },
		{ "a list of 0xfffffff0 before fmt", riff(chunk("LIST", "info", 0xfffffff0) + fmt16 + chunk("data", data16)), CASSETTE_INVALID_IMAGE, 0, 0,
				"the \"LIST\" chunk at offset 12 says 4294967280 bytes, which run past the end of the file (60 bytes): the file is cut or the size is wrong" },
		{ "a chunk of no printable tag", riff(fmt16 + chunk(std::string("\x01\"ab", 4).c_str(), "", 9)), CASSETTE_INVALID_IMAGE, 0, 0,
				"the \"\\x01\\x22ab\" chunk at offset 36 says 9 bytes, which run past the end of the file (44 bytes): the file is cut or the size is wrong" },
		{ "fmt cut short", riff(chunk("fmt ", fmt_content(2, 44100, 16).substr(0, 10), 16)), CASSETTE_INVALID_IMAGE, 0, 0,
				"the \"fmt \" chunk at offset 12 says 16 bytes, which run past the end of the file (30 bytes): the file is cut or the size is wrong" },
		{ "a chunk header cut", riff(fmt16 + "dat"), CASSETTE_INVALID_IMAGE, 0, 0, "the file ends at 39 bytes, inside the header of the chunk at offset 36" },
		// two data chunks both load from time 0
		{ "two data", riff(fmt16 + chunk("data", data16 + data16) + chunk("data", data16)), CASSETTE_SUCCESS, 2, 2, "" },
	};
	for (const walk_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		memory_file file;
		file.bytes.assign(c.bytes.begin(), c.bytes.end());
		cassette_image *image = nullptr;
		// Filled beforehand, so an open without a notice has to empty it.
		std::string notice = "left over";
		ASSERT_EQ(c.result, cassette_open_choices(&file, &memory_procs, "wav", nullptr, CASSETTE_FLAG_READONLY, &image, &notice));
		EXPECT_EQ(c.notice, notice);
		if (!image)
			continue;
		EXPECT_EQ(c.samples, image->sample_count);
		EXPECT_EQ(c.channels, image->channels);
		// This length occurs in one case, the second of 8-bit silence.
		if (c.samples == 11025)
		{
			EXPECT_EQ(11025U, image->sample_frequency);
			EXPECT_EQ(0, cassette_sample_at(image, 0, 0));
		}
		if (c.channels == 2 && c.samples)
		{
			EXPECT_EQ(0x12340000, cassette_sample_at(image, 0, 0));
			EXPECT_EQ(-131072, cassette_sample_at(image, 1, 0));
		}
		cassette_close(image);
	}
	// 0xFF in 8 bits
	memory_file file;
	cassette_image *image = nullptr;
	// An odd chunk at the very end of the file loads without its pad byte.
	ASSERT_EQ(CASSETTE_SUCCESS, open_bytes(file, riff(fmt8 + chunk("data", "\xff")), &image));
	EXPECT_EQ(0x7f000000, cassette_sample_at(image, 0, 0));
	cassette_close(image);
}

} // namespace cassimg_checks
} // anonymous namespace
