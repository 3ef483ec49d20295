// The A/V Huffman codec: ffmpeg test-pattern frames with sox-made audio and
// metadata through the compressor and decompressor, into raw frames and into
// configured buffers; each channel decoded by flac behind a stream header;
// the run codes; hand-made frames of raw and Huffman-coded audio deltas; and
// the refusals.
#include "avhuff.h"
#include "chd.h"
#include "chdcodec.h"

#include "chd_test_support.h"
#include "memory_source.h"

#include <cstring>
#include <random>

namespace {

using namespace vexo_chd_test;

constexpr u32 WIDTH = 720;
constexpr u32 HEIGHT = 480;
// 48000 Hz at 29.97 frames a second gives about 1601.6 samples a frame, so 1601 is a realistic
// count and an odd one.
constexpr u32 SAMPLES = 1601;
constexpr u32 CHANNELS = 2;

u32 be16(const u8 *p) { return (u32(p[0]) << 8) | p[1]; }

// Gives the tests a scratch directory, one reusable image and a builder of raw frames. The tests
// reach the codec through the image, or use avhuff_encoder and avhuff_decoder directly.
class AvHuffTest : public ::testing::Test
{
protected:
	std::string path(const std::string &name) const { return m_dir / name; }
	std::string sh(const std::string &command) const { return sh_in(m_dir.path(), command); }

	// an image whose hunks hold one frame, with its A/V metadata or without
	chd_file &image(u32 hunkbytes, const char *metadata)
	{
		// The same m_chd serves each call, so the old image is closed before another is created
		// under the same name. References from earlier calls then refer to the new image.
		m_chd.close();
		// The logical size equals the hunk size, so the image is a single hunk. The checks are
		// EXPECT because googletest's ASSERT macros need a function returning void.
		EXPECT_EQ(CHDERR_NONE, m_chd.create(path("av.chd").c_str(), hunkbytes, hunkbytes, hunkbytes, { CHD_CODEC_AVHUFF, CHD_CODEC_NONE, CHD_CODEC_NONE, CHD_CODEC_NONE }));
		if (metadata)
		{
			EXPECT_EQ(CHDERR_NONE, m_chd.write_metadata(AV_METADATA_TAG, 0, std::string(metadata)));
		}
		return m_chd;
	}

	// a raw frame: w x h pixels as Y/chroma words, the channels' samples and a few metadata bytes
	static std::vector<u8> raw_frame(const std::vector<u8> &yuyv, u32 width, u32 height, const std::vector<std::vector<s16>> &audio, const std::vector<u8> &metadata)
	{
		// Each pixel takes two source bytes, the first going into the high half of the word, so
		// 0x12 0x34 becomes 0x1234 whatever the machine's byte order.
		bitmap_yuy16 bitmap{ s32(width), s32(height) };
		for (u32 y = 0; y < height; y++)
			for (u32 x = 0; x < width; x++)
				bitmap.pix(s32(y), s32(x)) = u16((yuyv[(y * width + x) * 2] << 8) | yuyv[(y * width + x) * 2 + 1]);
		// These pointers borrow the vectors in audio. One sample count, taken from the first
		// channel, is passed for all of them, so the channels must be equally long.
		std::vector<const s16 *> channels;
		for (const std::vector<s16> &channel : audio)
			channels.push_back(channel.data());
		std::vector<u8> frame;
		EXPECT_EQ(AVHUFF_OK, avhuff_encoder::assemble_data(frame, bitmap, u8(audio.size()), audio.empty() ? 0 : u32(audio[0].size()), channels.data(), metadata.data(), u32(metadata.size())));
		return frame;
	}

	// Members are destroyed in reverse order, so m_chd, declared second, goes before the directory
	// its file lies in.
	vexo_test::temp_dir m_dir{ "avhuff" };
	chd_file m_chd;
};

TEST_F(AvHuffTest, TestPatternFramesRoundTripThroughTheCodec)
{
	for (const char *tool : { "ffmpeg", "sox", "flac" })
		if (!vexo_test::have_command(tool))
			GTEST_SKIP() << "needs " << tool;
	sh("ffmpeg -loglevel error -f lavfi -i testsrc=size=720x480:rate=30 -frames:v 2 -pix_fmt yuyv422 -f rawvideo video.yuv && "
			"sox -n -r 48000 -c 2 -b 16 -e signed -B -t raw audio.raw synth 0.07 sine 440 sine 1250");
	std::vector<u8> const video = read_file(path("video.yuv"));
	std::vector<u8> const sound = read_file(path("audio.raw"));
	ASSERT_EQ(2U * WIDTH * HEIGHT * 2, video.size());
	// 0.07 s at 48000 Hz is 3360 samples a channel, enough for the two frames' 3202.
	ASSERT_GE(sound.size(), 2U * SAMPLES * CHANNELS * 2);

	// 12 bytes of header, 6404 of audio and 691200 of video, plus 1024 spare that hold the
	// metadata and leave a zero tail.
	u32 const hunkbytes = 12 + 2 * CHANNELS * SAMPLES + 2 * WIDTH * HEIGHT + 1024;
	chd_file &chd = image(hunkbytes, "FPS:29.970030 WIDTH:720 HEIGHT:480 INTERLACED:1 CHANNELS:2 SAMPLERATE:48000");
	std::unique_ptr<chd_compressor> const compressor(chd_codec_list::new_compressor(CHD_CODEC_AVHUFF, chd));
	std::unique_ptr<chd_decompressor> const decompressor(chd_codec_list::new_decompressor(CHD_CODEC_AVHUFF, chd));
	std::vector<u8> const metadata = { 'L', 'D', 0x00, 0xff, 0x42 };

	for (u32 frame = 0; frame < 2; frame++)
	{
		SCOPED_TRACE(frame);
		std::vector<std::vector<s16>> audio(CHANNELS, std::vector<s16>(SAMPLES));
		// sox wrote big-endian samples with the channels interleaved. Sample i of channel ch in a
		// frame is therefore at ((frame * 1601 + i) * 2 + ch) * 2, and the second frame's audio
		// starts at byte 6404.
		for (u32 ch = 0; ch < CHANNELS; ch++)
			for (u32 i = 0; i < SAMPLES; i++)
				audio[ch][i] = s16(be16(&sound[((frame * SAMPLES + i) * CHANNELS + ch) * 2]));
		std::vector<u8> const yuyv(video.begin() + std::ptrdiff_t(frame) * WIDTH * HEIGHT * 2, video.begin() + std::ptrdiff_t(frame + 1) * WIDTH * HEIGHT * 2);
		std::vector<u8> hunk = raw_frame(yuyv, WIDTH, HEIGHT, audio, metadata);
		// The size worked out from the header must match the assembled length before padding hides
		// the frame's end.
		ASSERT_EQ(hunk.size(), avhuff_encoder::raw_data_size(hunk.data()));
		hunk.resize(hunkbytes, 0);

		std::vector<u8> packed(hunkbytes);
		// The argument is evaluated before resize() runs, so the compressor writes into the
		// full-size buffer, which is then cut to the length it returned.
		packed.resize(compressor->compress(hunk.data(), hunkbytes, packed.data()));
		EXPECT_LT(packed.size(), hunkbytes / 2);
		// Bytes 8 and 9 of a compressed frame hold the size of the Huffman trees. The value 0xffff
		// there says that the audio is FLAC and no trees follow.
		EXPECT_EQ(0xffff, be16(&packed[8]));

		// The 0x77 filling makes the comparison cover the padding too: the decompressor has to
		// write the zeros after the frame itself. In the second pass the decompressor has already
		// been configured, yet a non-null destination still receives a raw frame.
		std::vector<u8> back(hunkbytes, 0x77);
		decompressor->decompress(packed.data(), u32(packed.size()), back.data(), hunkbytes);
		EXPECT_EQ(hunk, back);

		// into a configured bitmap and buffers, in the machine's own order
		bitmap_yuy16 bitmap(WIDTH + 16, HEIGHT + 4);
		// The buffers are longer than the frame needs, so the decoder has to report the real
		// lengths through the pointers below.
		std::vector<s16> left(SAMPLES + 10), right(SAMPLES + 10);
		std::vector<u8> meta(16);
		u32 samples = 0, metalength = 0;
		avhuff_decompress_config config;
		// The bitmap is 16 pixels wider than the frame, so its rows lie further apart than the
		// frame's and the decoder must step by rowpixels, not by the frame's width.
		config.video.wrap(&bitmap.pix(0), bitmap.width(), bitmap.height(), bitmap.rowpixels());
		config.max_samples = u32(left.size());
		config.actual_samples = &samples;
		config.audio[0] = left.data();
		config.audio[1] = right.data();
		config.max_metadata_length = u32(meta.size());
		config.actual_metadata_length = &metalength;
		config.metadata = meta.data();
		decompressor->configure(AVHU_CONFIGURE_DECODER, &config);
		// A null destination sends the output to the configured buffers.
		decompressor->decompress(packed.data(), u32(packed.size()), nullptr, 0);
		EXPECT_EQ(SAMPLES, samples);
		EXPECT_EQ(metadata.size(), metalength);
		EXPECT_TRUE(std::equal(metadata.begin(), metadata.end(), meta.begin()));
		// The samples are compared as s16 values, not as big-endian bytes as in a raw frame.
		EXPECT_TRUE(std::equal(audio[0].begin(), audio[0].end(), left.begin()));
		EXPECT_TRUE(std::equal(audio[1].begin(), audio[1].end(), right.begin()));
		// One flag stands for all 345,600 pixels, and the loops stop at the first difference, so a
		// fault gives one failure message.
		bool same = true;
		for (u32 y = 0; y < HEIGHT && same; y++)
			for (u32 x = 0; x < WIDTH && same; x++)
				same = bitmap.pix(s32(y), s32(x)) == u16((yuyv[(y * WIDTH + x) * 2] << 8) | yuyv[(y * WIDTH + x) * 2 + 1]);
		EXPECT_TRUE(same);

		// each channel is a stripped FLAC stream of 48,000 Hz mono with block size s
		u32 offset = 10 + 2 * CHANNELS + u32(metadata.size());
		for (u32 ch = 0; ch < CHANNELS; ch++)
		{
			u32 const size = be16(&packed[10 + 2 * ch]);
			write_file(path("ch.bin"), &packed[offset], size);
			std::vector<u8> expected;
			for (s16 v : audio[ch])
			{
				expected.push_back(u8(u16(v) >> 8));
				expected.push_back(u8(v));
			}
			write_file(path("expected.raw"), expected);
			// The 34-byte STREAMINFO block is built by hand, since the codec leaves it out. 1601
			// is both the smallest and the largest block size, and the frame sizes are zero for
			// unknown. The rate takes 20 bits: 48000 gives the bytes 11 and 184 and a zero nibble.
			// The next bits hold channels less one, 0, and bits per sample less one, 15, whose low
			// four bits make 0xf0. The zeros after it leave the sample total and the MD5 unset.
			sh("python3 -c \"import struct; h = b'fLaC' + bytes([0x80, 0, 0, 34]) + struct.pack('>HH', " + std::to_string(SAMPLES) + ", " + std::to_string(SAMPLES) + ") + bytes(6) + "
					"bytes([48000 >> 12, (48000 >> 4) & 255, ((48000 << 4) & 255) | (0 << 1), 0xf0]) + bytes(20); "
					"open('ch.flac', 'wb').write(h + open('ch.bin', 'rb').read())\" && "
					"flac -s -f -d --force-raw-format --endian=big --sign=signed -o ch.raw ch.flac && cmp ch.raw expected.raw");
			// The channels' streams follow each other without gaps, so the next one starts where
			// this one's size ends.
			offset += size;
		}
	}
}

// Each byte becomes its difference from the one before, starting from 0, and runs of zero
// differences become codes above 0xff. Codes 0x100 to 0x107 stand for 8 to 15 zeros, and 0x109 for
// 32.
TEST_F(AvHuffTest, RunCodes)
{
	avhuff_encoder::deltarle_encoder encoder;
	struct run_case { std::vector<u8> row; std::vector<u16> symbols; };
	// The row is 5 5, sixteen 9s and 1 1. The second 5 is a single zero difference, too short for
	// a run code, and is written as 0. The step from 9 to 1 is -8, kept as 0xf8.
	std::vector<u8> fifteen(20, 9);
	std::fill(fifteen.begin(), fifteen.begin() + 2, 5);
	std::fill(fifteen.begin() + 18, fifteen.end(), 1);
	// 3, then forty-one 7s, then eight 4s. The forty repeats of 7 split into 32 and 8, giving
	// 0x109 and 0x100. The seven repeats of 4 at the end fall one short of a run and stay as seven
	// zeros.
	std::vector<u8> forty(50, 7);
	forty[0] = 3;
	std::fill(forty.begin() + 42, forty.end(), 4);
	// 2, then twenty-nine 6s. The 28 repeats reach the end of the row, so one 0x10f covers them,
	// without the split used inside a row.
	std::vector<u8> tail(30, 6);
	tail[0] = 2;
	for (const run_case &c : {
			// 9, then 15 repeats of it, inside the row
			run_case{ fifteen, { 5, 0, 4, 0x107, u16((1 - 9) & 0xff), 0 } },
			run_case{ forty, { 3, 4, 0x109, 0x100, u16((4 - 7) & 0xff), 0, 0, 0, 0, 0, 0, 0 } },
			// a row ending in 8 or more repeats ends with 0x10F
			run_case{ tail, { 2, 4, 0x10f } } })
	{
		// One encoder takes all the rows, so symbols left over from an earlier row would also show
		// here.
		encoder.rle_and_histo_bitmap(c.row.data(), u32(c.row.size()), 1, 1, u32(c.row.size()));
		EXPECT_EQ(c.symbols, encoder.symbols());
	}
}

TEST_F(AvHuffTest, HandMadeFramesWithRawAndHuffmanAudioDeltas)
{
	// Chosen for the deltas: a negative step, a repeat that gives 0, and a jump from 32767 to
	// -32768 that passes the range of s16.
	std::vector<s16> const samples = { 100, -200, 300, 300, 32767, -32768, 5 };
	u32 const s = u32(samples.size());
	avhuff_decoder decoder;
	std::vector<u8> raw(12 + 2 * s);

	// t = 0: big-endian deltas
	std::vector<u8> frame = { 0, 1, 0, u8(s), 0, 0, 0, 0, 0, 0, 0, u8(2 * s) };
	u16 previous = 0;
	for (s16 v : samples)
	{
		// Differences wrap modulo 65536. From 32767 to -32768 is 0x8000 - 0x7fff = 1, and from
		// there to 5 is 0x8005; the decoder's sum wraps the same way and returns the sample.
		u16 const delta = u16(u16(v) - previous);
		previous = u16(v);
		frame.push_back(u8(delta >> 8));
		frame.push_back(u8(delta));
	}
	ASSERT_EQ(AVHUFF_OK, decoder.decode_data(frame.data(), u32(frame.size()), raw.data()));
	for (u32 i = 0; i < s; i++)
		EXPECT_EQ(samples[i], s16(be16(&raw[12 + 2 * i]))) << i;
	// a channel shorter than its samples is bad data
	std::vector<u8> short_frame(frame.begin(), frame.end() - 2);
	// The channel's size is lowered along with the data, so the frame agrees with its own length
	// and the fault is that six deltas cannot fill seven samples.
	short_frame[11] = u8(2 * s - 2);
	EXPECT_EQ(AVHUFF_BAD_DATA, decoder.decode_data(short_frame.data(), u32(short_frame.size()), raw.data()));

	// Huffman deltas: the high-byte tree, the low-byte tree, then the codes
	huffman_8bit_encoder high, low;
	std::vector<u16> deltas;
	previous = 0;
	for (s16 v : samples)
	{
		deltas.push_back(u16(u16(v) - previous));
		previous = u16(v);
	}
	for (u16 d : deltas)
	{
		high.count_symbol(d >> 8);
		low.count_symbol(d & 0xff);
	}
	ASSERT_EQ(HUFF_OK, high.compute_tree_from_histo());
	ASSERT_EQ(HUFF_OK, low.compute_tree_from_histo());
	std::vector<u8> trees(1024);
	bitstream_out treebits(trees.data(), u32(trees.size()));
	ASSERT_EQ(HUFF_OK, high.export_tree_rle(treebits));
	// The low-byte tree starts on a byte boundary, so the stream is flushed between the two. The
	// second flush returns the length of both together.
	treebits.flush_to_bytes();
	ASSERT_EQ(HUFF_OK, low.export_tree_rle(treebits));
	trees.resize(treebits.flush_to_bytes());
	std::vector<u8> codes(256);
	bitstream_out codebits(codes.data(), u32(codes.size()));
	for (u16 d : deltas)
	{
		// Each sample is its high-byte code followed by its low-byte code, without alignment
		// between samples. The stream is flushed once, at the end.
		high.write_symbol(codebits, d >> 8);
		low.write_symbol(codebits, d & 0xff);
	}
	codes.resize(codebits.flush_to_bytes());
	// Same header as before, but bytes 8 and 9 now hold the real length of the trees, which makes
	// the decoder read trees first and codes after them.
	std::vector<u8> huff = { 0, 1, 0, u8(s), 0, 0, 0, 0, u8(trees.size() >> 8), u8(trees.size()), 0, u8(codes.size()) };
	huff.insert(huff.end(), trees.begin(), trees.end());
	huff.insert(huff.end(), codes.begin(), codes.end());
	// Clears the samples of the previous decode, which would otherwise pass the checks below.
	std::fill(raw.begin(), raw.end(), 0);
	ASSERT_EQ(AVHUFF_OK, decoder.decode_data(huff.data(), u32(huff.size()), raw.data()));
	for (u32 i = 0; i < s; i++)
		EXPECT_EQ(samples[i], s16(be16(&raw[12 + 2 * i]))) << i;
	// a tree size that does not end where the trees do
	huff[9] = u8(huff[9] + 1);
	huff.push_back(0);
	EXPECT_EQ(AVHUFF_BAD_DATA, decoder.decode_data(huff.data(), u32(huff.size()), raw.data()));
}

TEST_F(AvHuffTest, AudioAloneNarrowBitmapsAndRefusals)
{
	chd_file &chd = image(8192, "FPS:25.000000 WIDTH:16 HEIGHT:8 INTERLACED:0 CHANNELS:1 SAMPLERATE:48000");
	std::unique_ptr<chd_compressor> const compressor(chd_codec_list::new_compressor(CHD_CODEC_AVHUFF, chd));
	std::unique_ptr<chd_decompressor> const decompressor(chd_codec_list::new_decompressor(CHD_CODEC_AVHUFF, chd));

	// a frame of audio and nothing else, as the encoder writes it
	std::vector<std::vector<s16>> tone(1, std::vector<s16>(1920));
	for (std::size_t i = 0; i < tone[0].size(); i++)
		tone[0][i] = s16(3000 * std::sin(0.05 * double(i)));
	std::vector<u8> hunk = raw_frame({}, 0, 0, tone, {});
	hunk.resize(8192, 0);
	std::vector<u8> packed(8192);
	packed.resize(compressor->compress(hunk.data(), 8192, packed.data()));
	std::vector<u8> back(8192);
	decompressor->decompress(packed.data(), u32(packed.size()), back.data(), 8192);
	EXPECT_EQ(hunk, back);

	// video into a bitmap narrower than the frame: 2, nothing written
	std::vector<u8> yuyv(16 * 8 * 2);
	for (std::size_t i = 0; i < yuyv.size(); i++)
		yuyv[i] = u8(i * 3);
	std::vector<u8> picture = raw_frame(yuyv, 16, 8, {}, {});
	picture.resize(8192, 0);
	// The buffer was cut to the previous result, so it is brought back to the full hunk size
	// before being compressed into again.
	packed.resize(8192);
	packed.resize(compressor->compress(picture.data(), 8192, packed.data()));
	avhuff_decoder decoder;
	// One pixel narrower than the 16-pixel frame, and filled with a known word so that a partly
	// written row would show.
	bitmap_yuy16 narrow(15, 8);
	narrow.fill(0x1234, narrow.cliprect());
	avhuff_decompress_config config;
	config.video.wrap(&narrow.pix(0), narrow.width(), narrow.height(), narrow.rowpixels());
	decoder.configure(config);
	EXPECT_EQ(AVHUFF_VIDEO_EXCEEDS_TARGET, decoder.decode_data(packed.data(), u32(packed.size()), nullptr));
	for (s32 y = 0; y < 8; y++)
		for (s32 x = 0; x < 15; x++)
			ASSERT_EQ(0x1234, narrow.pix(y, x));

	// hunks that are no frame, or carry bytes past it
	std::vector<u8> junk(8192, 0);
	junk[0] = 'x';
	EXPECT_THROW(compressor->compress(junk.data(), 8192, packed.data()), chd_error);
	try { compressor->compress(junk.data(), 8192, packed.data()); } catch (chd_error err) { EXPECT_EQ(CHDERR_INVALID_DATA, err); }
	// An all-zero hunk gets another error code than the junk above, so the two kinds of bad hunk
	// are told apart.
	std::vector<u8> zeros(8192, 0);
	try { compressor->compress(zeros.data(), 8192, packed.data()); ADD_FAILURE(); } catch (chd_error err) { EXPECT_EQ(CHDERR_COMPRESSION_ERROR, err); }
	// The picture takes 12 + 256 = 268 bytes, so byte 8000 lies in the padding, which must be zero
	// because its contents would be lost in compression.
	picture[8000] = 1;
	try { compressor->compress(picture.data(), 8192, packed.data()); ADD_FAILURE(); } catch (chd_error err) { EXPECT_EQ(CHDERR_INVALID_DATA, err); }
	EXPECT_EQ(0U, avhuff_encoder::raw_data_size(junk.data()));

	// a crafted height's top bit does not count, in the raw size or the decoder's rows
	std::vector<u8> tall = raw_frame(yuyv, 16, 8, {}, {});
	// Byte 10 is the high half of the height in a raw header. With its top bit set the frame still
	// counts as 8 rows, and the bit itself survives the round trip, as the comparison with tall
	// shows.
	tall[10] |= 0x80;
	EXPECT_EQ(12U + 16 * 8 * 2, avhuff_encoder::raw_data_size(tall.data()));
	std::vector<u8> encoded(8192);
	u32 complen;
	avhuff_encoder encoder;
	ASSERT_EQ(AVHUFF_OK, encoder.encode_data(tall.data(), encoded.data(), 8192, complen));
	std::vector<u8> exact(12 + 16 * 8 * 2);
	// This decoder is still configured for the narrow bitmap that was refused above. The raw
	// destination takes precedence, so the same picture now decodes.
	EXPECT_EQ(AVHUFF_OK, decoder.decode_data(encoded.data(), complen, exact.data()));
	EXPECT_EQ(tall, exact);
	// and a destination too small for the frame is refused before writing
	std::vector<u8> small(100, 0x5a);
	EXPECT_THROW(decompressor->decompress(encoded.data(), complen, small.data(), 100), chd_error);
	EXPECT_EQ(std::vector<u8>(100, 0x5a), small);
	// another configuration parameter
	EXPECT_THROW(decompressor->configure(2, &config), chd_error);
}

// FLAC audio that does not decode is a status like every other fault of a
// frame, into a raw frame or configured buffers: a caller that trusts the
// status is never ended by an exception.
TEST_F(AvHuffTest, UndecodableFlacAudioIsAStatus)
{
	// one channel of 256 samples, 285 bytes of audio: no stream, or a frame sync over noise
	std::vector<u8> const noise(285, 0xa5);
	std::vector<u8> synced = noise;
	// These two bytes look like the start of a FLAC frame, which takes the decoder past the search
	// for a sync and into the noise.
	synced[0] = 0xff;
	synced[1] = 0xf8;
	for (const std::vector<u8> &audio : { noise, synced })
	{
		// 0x0100 is 256 samples, 0xffff marks the audio as FLAC, and 0x011d is the channel's 285
		// bytes, so the frame is consistent up to the audio itself.
		std::vector<u8> frame = { 0, 1, 0x01, 0x00, 0, 0, 0, 0, 0xff, 0xff, 0x01, 0x1d };
		frame.insert(frame.end(), audio.begin(), audio.end());
		ASSERT_EQ(297U, frame.size());

		avhuff_decoder decoder;
		std::vector<u8> raw(12 + 2 * 256);
		// Starting from AVHUFF_OK means that a decoder which threw, and so assigned nothing, would
		// fail the status check as well.
		avhuff_status status = AVHUFF_OK;
		EXPECT_NO_THROW(status = decoder.decode_data(frame.data(), u32(frame.size()), raw.data()));
		EXPECT_EQ(AVHUFF_BAD_DATA, status);

		std::vector<s16> samples(256);
		avhuff_decompress_config config;
		config.audio[0] = samples.data();
		config.max_samples = 256;
		decoder.configure(config);
		status = AVHUFF_OK;
		EXPECT_NO_THROW(status = decoder.decode_data(frame.data(), u32(frame.size()), nullptr));
		EXPECT_EQ(AVHUFF_BAD_DATA, status);
	}
}

// Creating a compressor works without A/V metadata; the first compress() looks for it.
TEST_F(AvHuffTest, MetadataIsReadAtTheFirstHunkAndChecked)
{
	std::vector<std::vector<s16>> tone(1, std::vector<s16>(100, 7));
	std::vector<u8> hunk = raw_frame({}, 0, 0, tone, {});
	hunk.resize(4096, 0);
	std::vector<u8> packed(4096);

	chd_file &chd = image(4096, nullptr);
	std::unique_ptr<chd_compressor> const compressor(chd_codec_list::new_compressor(CHD_CODEC_AVHUFF, chd));
	ASSERT_TRUE(compressor);
	try { compressor->compress(hunk.data(), 4096, packed.data()); ADD_FAILURE(); } catch (chd_error err) { EXPECT_EQ(CHDERR_METADATA_NOT_FOUND, err); }
	// The compressor that just failed is used again, so a missing entry must not leave it unusable
	// once the metadata has been written.
	ASSERT_EQ(CHDERR_NONE, chd.write_metadata(AV_METADATA_TAG, 0, std::string("FPS:50.000000 WIDTH:0 HEIGHT:0 INTERLACED:0 CHANNELS:1 SAMPLERATE:48000")));
	EXPECT_GT(compressor->compress(hunk.data(), 4096, packed.data()), 0U);

	struct bad_metadata { const char *text; };
	// A rate of zero, text that lacks fields, and a well-formed entry whose 691200 bytes of video
	// cannot fit a 4096-byte hunk.
	for (const char *text : { "FPS:0.000000 WIDTH:0 HEIGHT:0 INTERLACED:0 CHANNELS:1 SAMPLERATE:48000", "FPS:50.000000 WIDTH:640", "FPS:25.000000 WIDTH:720 HEIGHT:480 INTERLACED:0 CHANNELS:2 SAMPLERATE:48000" })
	{
		SCOPED_TRACE(text);
		chd_file &bad = image(4096, text);
		std::unique_ptr<chd_compressor> const late(chd_codec_list::new_compressor(CHD_CODEC_AVHUFF, bad));
		try { late->compress(hunk.data(), 4096, packed.data()); ADD_FAILURE(); } catch (chd_error err) { EXPECT_EQ(CHDERR_INVALID_METADATA, err); }
	}
}

TEST_F(AvHuffTest, AFrameOfManyChannelsThatOutgrowsTheHunkFails)
{
	// sixteen channels of noise: the compressed frame needs more than the raw one
	std::mt19937 rng(3);
	std::vector<std::vector<s16>> noise(16, std::vector<s16>(64));
	for (std::vector<s16> &channel : noise)
		for (s16 &v : channel)
			v = s16(rng());
	std::vector<u8> hunk = raw_frame({}, 0, 0, noise, {});
	// The hunk is exactly the frame, 12 + 16 * 64 * 2 = 2060 bytes, with no slack. A compressed
	// header for 16 channels takes 10 + 32 = 42 bytes, 30 more than the raw one, and noise gives
	// no savings to make up for it.
	u32 const hunkbytes = u32(hunk.size());
	chd_file &chd = image(hunkbytes, "FPS:750.000000 WIDTH:0 HEIGHT:0 INTERLACED:0 CHANNELS:16 SAMPLERATE:48000");
	std::unique_ptr<chd_compressor> const compressor(chd_codec_list::new_compressor(CHD_CODEC_AVHUFF, chd));
	std::vector<u8> dest(hunkbytes);
	try { compressor->compress(hunk.data(), hunkbytes, dest.data()); ADD_FAILURE(); } catch (chd_error err) { EXPECT_EQ(CHDERR_COMPRESSION_ERROR, err); }
	avhuff_encoder encoder;
	u32 complen;
	// The encoder itself reports the overflow as a status; the compressor above turns it into an
	// exception.
	EXPECT_EQ(AVHUFF_ENCODE_FAILED, encoder.encode_data(hunk.data(), dest.data(), hunkbytes, complen));
}

TEST_F(AvHuffTest, AnImageOfFramesCompressesAndReadsBack)
{
	// three frames through the image compressor, with the A/V metadata written after creation
	constexpr u32 hunkbytes = 4096;
	std::vector<u8> frames;
	for (u32 f = 0; f < 3; f++)
	{
		std::vector<u8> yuyv(32 * 8 * 2);
		// The pixels, the tone's phase and the metadata byte all depend on f, so hunks that are
		// swapped or repeated cannot pass the comparison.
		for (std::size_t i = 0; i < yuyv.size(); i++)
			yuyv[i] = u8((i + f * 13) / 3);
		std::vector<std::vector<s16>> tone(1, std::vector<s16>(200));
		for (u32 i = 0; i < 200; i++)
			tone[0][i] = s16(4000 * std::sin(0.07 * double(i + f * 200)));
		std::vector<u8> frame = raw_frame(yuyv, 32, 8, tone, { u8('0' + f) });
		frame.resize(hunkbytes, 0);
		frames.insert(frames.end(), frame.begin(), frame.end());
	}
	{
		memory_source source(frames);
		ASSERT_EQ(CHDERR_NONE, source.create(path("frames.chd").c_str(), frames.size(), hunkbytes, hunkbytes, { CHD_CODEC_AVHUFF, CHD_CODEC_NONE, CHD_CODEC_NONE, CHD_CODEC_NONE }));
		// Must come before compress_all(), because the codec needs the metadata when it meets the
		// first hunk. 48000 / 240 gives the 200 samples of each frame.
		ASSERT_EQ(CHDERR_NONE, source.write_metadata(AV_METADATA_TAG, 0, std::string("FPS:240.000000 WIDTH:32 HEIGHT:8 INTERLACED:0 CHANNELS:1 SAMPLERATE:48000")));
		ASSERT_EQ(CHDERR_NONE, source.compress_all());
	}
	// The source went out of scope with the block above, so the file is opened afresh and the data
	// has to come from disk.
	chd_file chd;
	ASSERT_EQ(CHDERR_NONE, chd.open(path("frames.chd").c_str()));
	std::vector<u8> hunk(hunkbytes);
	for (u32 f = 0; f < 3; f++)
	{
		u32 compressor, length;
		ASSERT_EQ(CHDERR_NONE, chd.hunk_info(f, compressor, length));
		// Equal bytes alone would not show that the codec was used, since a hunk stored
		// uncompressed also reads back correctly.
		EXPECT_EQ(CHD_CODEC_AVHUFF, compressor);
		ASSERT_EQ(CHDERR_NONE, chd.read_hunk(f, hunk.data()));
		EXPECT_TRUE(std::equal(hunk.begin(), hunk.end(), frames.begin() + std::ptrdiff_t(f) * hunkbytes)) << f;
	}
}

} // anonymous namespace
