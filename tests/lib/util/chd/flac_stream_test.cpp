// The FLAC wrapper's memory and header-less forms, and FLAC hunks checked by
// the reference decoder with a stream header built here in front.
#include "chd.h"
#include "chdcodec.h"
#include "flac.h"

#include "chd_test_support.h"

#include <cmath>
#include <cstring>

namespace {

using namespace vexo_chd_test;

std::vector<s16> tone(u32 frames, u32 channels)
{
	std::vector<s16> samples(std::size_t(frames) * channels);
	for (u32 i = 0; i < frames; i++)
		for (u32 c = 0; c < channels; c++)
			samples[i * channels + c] = s16(9000 * std::sin(0.01 * i * (c + 3)) + 40 * c);
	return samples;
}

// a stripped stream of bare frames in memory
std::vector<u8> bare_frames(const std::vector<s16> &samples, u32 channels, u32 blocksize)
{
	flac_encoder encoder;
	encoder.set_rate_hz(44100);
	encoder.set_channel_count(u8(channels));
	encoder.set_frame_block_size(blocksize);
	encoder.set_header_stripping(true);
	std::vector<u8> out(samples.size() * 2 + 1024);
	EXPECT_TRUE(encoder.reset(out.data(), u32(out.size())));
	EXPECT_TRUE(encoder.encode_interleaved(samples.data(), u32(samples.size() / channels)));
	out.resize(encoder.finish());
	return out;
}

TEST(FlacStream, HeaderlessFramesDecodeFromMemory)
{
	std::vector<s16> const samples = tone(588, 2);
	std::vector<u8> const frames = bare_frames(samples, 2, 588);
	ASSERT_FALSE(frames.empty());
	EXPECT_NE(0, std::memcmp(frames.data(), "fLaC", 4));

	flac_decoder decoder;
	ASSERT_TRUE(decoder.reset(44100, 2, 588, frames.data(), u32(frames.size())));
	EXPECT_EQ(44100U, decoder.stream_sample_rate());
	EXPECT_EQ(2, decoder.stream_channels());
	EXPECT_EQ(16, decoder.stream_bits_per_sample());
	std::vector<s16> back(samples.size());
	ASSERT_TRUE(decoder.decode_interleaved(back.data(), 588));
	EXPECT_EQ(samples, back);
	// the frames alone, without the 42 bytes of the built-in header
	EXPECT_EQ(frames.size(), decoder.finish());

	// swapped: 0x1234 becomes 0x3412
	std::vector<s16> const word(2 * 16, 0x1234);
	std::vector<u8> const wordframes = bare_frames(word, 2, 16);
	ASSERT_TRUE(decoder.reset(44100, 2, 16, wordframes.data(), u32(wordframes.size())));
	std::vector<s16> swapped(word.size());
	ASSERT_TRUE(decoder.decode_interleaved(swapped.data(), 16, true));
	EXPECT_EQ(0x3412, u16(swapped[5]));
	decoder.finish();

	// per channel, and a call short of a frame drops its rest
	std::vector<s16> const long_tone = tone(4 * 256, 2);
	std::vector<u8> const blocks = bare_frames(long_tone, 2, 256);
	ASSERT_TRUE(decoder.reset(44100, 2, 256, blocks.data(), u32(blocks.size())));
	std::vector<s16> left(256), right(256);
	s16 *const channels[2] = { left.data(), right.data() };
	ASSERT_TRUE(decoder.decode(channels, 100));
	EXPECT_EQ(long_tone[2 * 99 + 1], right[99]);
	ASSERT_TRUE(decoder.decode(channels, 1));
	EXPECT_EQ(long_tone[2 * 256], left[0]);
	decoder.finish();

	// a stream marker and metadata from the plain encoder, read as one memory part
	flac_encoder plain;
	std::vector<u8> stream(8192);
	ASSERT_TRUE(plain.reset(stream.data(), u32(stream.size())));
	ASSERT_TRUE(plain.encode_interleaved(samples.data(), 588));
	stream.resize(plain.finish());
	EXPECT_EQ(0, std::memcmp(stream.data(), "fLaC", 4));
	flac_decoder from_memory(stream.data(), u32(stream.size()));
	EXPECT_EQ(2, from_memory.stream_channels());
	ASSERT_TRUE(from_memory.decode_interleaved(back.data(), 588));
	EXPECT_EQ(samples, back);
}

TEST(FlacStream, RefusalsAndAFullOutput)
{
	// no stream yet
	flac_decoder decoder;
	s16 none[2];
	EXPECT_FALSE(decoder.decode_interleaved(none, 1));

	// a header of one channel over stereo frames: writes stay within the one channel's buffer
	std::vector<u8> const frames = bare_frames(tone(64, 2), 2, 64);
	ASSERT_TRUE(decoder.reset(44100, 1, 64, frames.data(), u32(frames.size())));
	ASSERT_EQ(1, decoder.stream_channels());
	std::vector<s16> mono(64);
	decoder.decode_interleaved(mono.data(), 64);
	decoder.finish();

	// the memory output never grows past its capacity, and finish says how much was wanted
	flac_encoder small;
	std::vector<u8> tiny(16 + 8, 0xcc);
	ASSERT_TRUE(small.reset(tiny.data(), 16));
	ASSERT_TRUE(small.encode_interleaved(tone(512, 2).data(), 512));
	EXPECT_GT(small.finish(), 16U);
	EXPECT_EQ(std::vector<u8>(8, 0xcc), std::vector<u8>(tiny.begin() + 16, tiny.end()));
}

TEST(FlacStream, HunksDecodeWithTheReferenceTool)
{
	if (!vexo_test::have_command("flac"))
		GTEST_SKIP() << "needs flac";
	vexo_test::temp_dir dir("flachunk");
	chd_file chd;
	ASSERT_EQ(CHDERR_NONE, chd.create((dir / "f.chd").c_str(), 4096, 4096, 4, {}));
	std::unique_ptr<chd_compressor> const compressor(chd_codec_list::new_compressor(CHD_CODEC_FLAC, chd));
	std::unique_ptr<chd_decompressor> const decompressor(chd_codec_list::new_decompressor(CHD_CODEC_FLAC, chd));

	// the hunk holds big-endian samples, so big-endian codes smaller
	std::vector<s16> const samples = tone(1024, 2);
	std::vector<u8> hunk(4096);
	for (std::size_t i = 0; i < samples.size(); i++)
	{
		hunk[2 * i] = u8(u16(samples[i]) >> 8);
		hunk[2 * i + 1] = u8(samples[i]);
	}
	std::vector<u8> packed(4096);
	u32 const length = compressor->compress(hunk.data(), 4096, packed.data());
	ASSERT_LT(length, 4096U);
	EXPECT_EQ('B', packed[0]);
	std::vector<u8> back(4096);
	decompressor->decompress(packed.data(), length, back.data(), 4096);
	EXPECT_EQ(hunk, back);

	// a STREAMINFO header for 44,100 Hz, 2 channels, block size 1024, then the frames
	write_file(dir / "hunk.bin", packed.data() + 1, length - 1);
	write_file(dir / "expected.raw", hunk);
	sh_in(dir.path(), "python3 -c \"import struct; h = b'fLaC' + bytes([0x80, 0, 0, 34]) + struct.pack('>HH', 1024, 1024) + bytes(6) + "
			"bytes([44100 >> 12, (44100 >> 4) & 255, ((44100 << 4) & 255) | (1 << 1), 0xf0]) + bytes(20); "
			"open('hunk.flac', 'wb').write(h + open('hunk.bin', 'rb').read())\" && "
			"flac -s -f -d --force-raw-format --endian=big --sign=signed -o hunk.raw hunk.flac && cmp hunk.raw expected.raw");

	// equal codings go to little-endian; a marker neither L nor B is refused
	std::vector<u8> const zeros(4096, 0);
	u32 const zerolength = compressor->compress(zeros.data(), 4096, packed.data());
	EXPECT_EQ('L', packed[0]);
	packed[0] = 'X';
	EXPECT_THROW(decompressor->decompress(packed.data(), zerolength, back.data(), 4096), chd_error);
	// a hunk that is not whole sample pairs is no FLAC hunk
	chd_file odd;
	ASSERT_EQ(CHDERR_NONE, odd.create((dir / "odd.chd").c_str(), 4098, 4098, 2, {}));
	std::unique_ptr<chd_compressor> const oddcompressor(chd_codec_list::new_compressor(CHD_CODEC_FLAC, odd));
	std::vector<u8> const oddhunk(4098, 0);
	EXPECT_THROW(oddcompressor->compress(oddhunk.data(), 4098, packed.data()), chd_error);
}

} // anonymous namespace
