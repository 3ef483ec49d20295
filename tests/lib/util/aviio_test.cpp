/*
 * Checks the writing half of avi_file: which movie settings create() accepts, which bytes reach
 * the disk, and what they decode to. The tests make frames and sound from test_pixel and
 * test_sample, append them, and release the avi_file before they look at the path, because the
 * release completes the file wherever finish() is not called. The result is judged from two sides:
 * list_chunks splits the raw bytes into chunks whose headers and indexes are compared field by
 * field, while ffmpeg or avi_file::open turns the same file back into pixels and samples. Each
 * test that writes has a scratch_dir of its own. The RIFF size limit is set through a free
 * function and outlives a test, so the AviFileLarge fixture lowers it and puts it back.
 */
#include "aviio.h"

#include "aviio_test_support.h"

#include "corefile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace avitest;
using error = avi_file::error;

// The top byte is forced to 0xff because the reader hands back opaque pixels. That lets a test
// compare whole 32-bit values with what read_uncompressed_video_frame gives, without masking.
bitmap_rgb32 rgb_frame(u32 frame, s32 width, s32 height)
{
	bitmap_rgb32 bitmap(width, height);
	for (s32 y = 0; y < height; y++)
		for (s32 x = 0; x < width; x++)
			bitmap.pix(y, x) = test_pixel(frame, u32(x), u32(y)) | 0xff000000;
	return bitmap;
}

// Keeps the low 16 bits of test_pixel. The writer treats the high byte of such a pixel as luma and
// the low byte as chroma, so both halves vary from pixel to pixel.
bitmap_yuy16 yuv_frame(u32 frame, s32 width, s32 height)
{
	bitmap_yuy16 bitmap(width, height);
	for (s32 y = 0; y < height; y++)
		for (s32 x = 0; x < width; x++)
			bitmap.pix(y, x) = u16(test_pixel(frame, u32(x), u32(y)));
	return bitmap;
}

// The frame as ffmpeg's bgr24 gives it: top row first, blue, green, red.
void append_bgr24(bytes &out, const bitmap_rgb32 &bitmap, u32 width, u32 height)
{
	// The width and height are those of the stored frame and may be smaller than the bitmap's: a
	// 322-wide bitmap written with width 320 loses its last two columns here, as it does in the
	// file.
	for (u32 y = 0; y < height; y++)
		for (u32 x = 0; x < width; x++)
		{
			const u32 pixel = bitmap.pix(s32(y), s32(x));
			// The casts keep the lowest byte of each shift, so 0xff102030 is appended as 30 20 10
			// and the alpha byte is dropped.
			out.push_back(u8(pixel));
			out.push_back(u8(pixel >> 8));
			out.push_back(u8(pixel >> 16));
		}
}

// The pointers lead into the caller's vector and keep its order. That vector must outlive the
// result and must not grow meanwhile, so a temporary list cannot be passed.
std::vector<const listed_chunk *> chunks_of_type(const std::vector<listed_chunk> &chunks, const std::string &type)
{
	std::vector<const listed_chunk *> result;
	for (const listed_chunk &c : chunks)
		if (c.type == type)
			result.push_back(&c);
	return result;
}


TEST(AviFile, ErrorStringsCoverEveryCode)
{
	// A string's position is the numeric value of its code, from 0 for success to 16 for the sound
	// buffer overflow. A new code needs its string here, a higher loop bound, and a new first
	// value past the end in the checks that follow.
	const char *const expected[] = {
		"success", "hit end of file", "invalid data", "out of memory", "read error", "write error",
		"stack overflow", "unsupported feature", "unable to open file", "found incompatible audio streams",
		"found invalid sample rate", "invalid stream", "invalid frame index", "invalid bitmap",
		"unsupported video format", "unsupported audio format", "sound buffer overflow" };
	for (int code = 0; code < 17; code++)
		EXPECT_STREQ(expected[code], avi_file::error_string(error(code))) << code;
	// Both sides of the range are tried, 17 as the first value past the last code and -1 below the
	// first, since the lookup has to reject negative values as well.
	EXPECT_STREQ("undocumented error", avi_file::error_string(error(17)));
	EXPECT_STREQ("undocumented error", avi_file::error_string(error(-1)));
}


TEST(AviFileCreate, RefusesWhatItCannotWrite)
{
	struct create_case
	{
		const char *name;
		avi_file::movie_info info;
		error expected;
	};
	// The settings are taken by value, so every case alters its own copy and the shared good movie
	// stays valid for the next one.
	auto with = [] (avi_file::movie_info info, auto change) { change(info); return info; };
	const avi_file::movie_info good = movie(0, 64, 48, 24, 30, 1, 2, 44100);
	// Nearly every refused case departs from the good movie in one respect, so the error can be
	// traced to it. The 40000 x 40000 frame would need 4,800,000,000 bytes at 24 bits. Eight-bit
	// sound is refused even with no channels, and the last case breaks both video and audio to pin
	// down that video is checked first.
	const create_case cases[] = {
		{ "valid", good, error::NONE },
		{ "valid yuy2", movie(fourcc("YUY2"), 64, 48, 16, 30, 1), error::NONE },
		{ "valid vyuy", movie(fourcc("VYUY"), 64, 48, 16, 30, 1), error::NONE },
		{ "huffyuv", movie(fourcc("HFYU"), 64, 48, 16, 30, 1), error::UNSUPPORTED_VIDEO_FORMAT },
		{ "width 0", with(good, [] (auto &i) { i.video_width = 0; }), error::UNSUPPORTED_VIDEO_FORMAT },
		{ "height 0", with(good, [] (auto &i) { i.video_height = 0; }), error::UNSUPPORTED_VIDEO_FORMAT },
		// sides the headers' rounding to multiples of 4 would make none
		{ "width 3", with(good, [] (auto &i) { i.video_width = 3; }), error::UNSUPPORTED_VIDEO_FORMAT },
		{ "16384x1", with(good, [] (auto &i) { i.video_width = 16384; i.video_height = 1; }), error::UNSUPPORTED_VIDEO_FORMAT },
		{ "4x4", with(good, [] (auto &i) { i.video_width = 4; i.video_height = 4; }), error::NONE },
		{ "depth 0", with(good, [] (auto &i) { i.video_depth = 0; }), error::UNSUPPORTED_VIDEO_FORMAT },
		{ "depth 12", with(good, [] (auto &i) { i.video_depth = 12; }), error::UNSUPPORTED_VIDEO_FORMAT },
		{ "rate 0", with(good, [] (auto &i) { i.video_rate = 0; }), error::UNSUPPORTED_VIDEO_FORMAT },
		{ "scale 0", with(good, [] (auto &i) { i.video_scale = 0; }), error::UNSUPPORTED_VIDEO_FORMAT },
		{ "frame over 2 GiB", with(good, [] (auto &i) { i.video_width = 40000; i.video_height = 40000; }), error::UNSUPPORTED_VIDEO_FORMAT },
		{ "no sound, 8 bits", with(good, [] (auto &i) { i.audio_channels = 0; i.audio_bits = 8; }), error::UNSUPPORTED_AUDIO_FORMAT },
		{ "three channels", with(good, [] (auto &i) { i.audio_channels = 3; }), error::UNSUPPORTED_AUDIO_FORMAT },
		{ "compressed sound", with(good, [] (auto &i) { i.audio_fourcc = 0x55; }), error::UNSUPPORTED_AUDIO_FORMAT },
		{ "bad video wins", with(good, [] (auto &i) { i.video_width = 0; i.audio_bits = 8; }), error::UNSUPPORTED_VIDEO_FORMAT },
	};

	scratch_dir dir;
	for (const create_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string path = dir / (std::string(c.name) + ".avi");
		avi_file::ptr file;
		EXPECT_EQ(c.expected, avi_file::create(path, c.info, file));
		// The pointer must be set exactly when the call succeeds, so callers may test either one.
		EXPECT_EQ(c.expected == error::NONE, bool(file));
		// The writer is released first, so the path is examined after the movie has been closed.
		file.reset();
		// Settings that are refused must leave no file behind, not even an empty one.
		EXPECT_EQ(c.expected == error::NONE, std::filesystem::exists(path));
	}
}


TEST(AviFileCreate, OpensItsPathOrSaysWhy)
{
	scratch_dir dir;
	avi_file::ptr file;
	// None of the three parent directories exists in the new scratch directory, so create() has to
	// make them.
	ASSERT_EQ(error::NONE, avi_file::create(dir / "made/on/the/way.avi", movie(0, 16, 16, 24, 30, 1), file));
	file.reset();
	EXPECT_TRUE(std::filesystem::exists(dir / "made/on/the/way.avi"));

	// An ordinary file now stands where a directory would be needed, so the parent of x.avi cannot
	// be made and the open has to fail.
	write_file(dir / "plain", bytes{ 1 });
	EXPECT_EQ(error::CANT_OPEN_FILE, avi_file::create(dir / "plain/x.avi", movie(0, 16, 16, 24, 30, 1), file));
	// The pointer was emptied by the reset above, so this shows that the failed call put nothing
	// into it.
	EXPECT_FALSE(file);
	EXPECT_EQ(error::CANT_OPEN_FILE, avi_file::open(dir / "missing.avi", file));
}


// A movie written into a core file the caller opened is the movie written
// under a name, byte for byte, sound and indexes too.
TEST(AviFileCreate, ACallersFileHoldsTheBytesOfANamedOne)
{
	scratch_dir dir;
	// Both movies are fed by this one lambda, so any difference in the files comes from how the
	// output was opened. A failed ASSERT leaves only the lambda, not the test, and the comparison
	// at the end still runs.
	const auto write = [] (avi_file::ptr &file)
	{
		for (u32 frame = 0; frame < 3; frame++)
		{
			// One frame lasts 48000 / 30 = 1600 samples per channel. Left and right alternate in
			// the vector, and the skip of 1 passed below makes the writer step over the other
			// channel.
			std::vector<s16> sound(2 * 1600);
			for (u32 i = 0; i < 1600; i++)
			{
				sound[2 * i] = test_sample(0, frame * 1600 + i);
				sound[2 * i + 1] = test_sample(1, frame * 1600 + i);
			}
			ASSERT_EQ(error::NONE, file->append_sound_samples(0, sound.data(), 1600, 1));
			ASSERT_EQ(error::NONE, file->append_sound_samples(1, sound.data() + 1, 1600, 1));
			bitmap_rgb32 bitmap = rgb_frame(frame, 32, 24);
			ASSERT_EQ(error::NONE, file->append_video_frame(bitmap));
		}
		// Finishing explicitly gives an error code to check; a reset of the pointer reports
		// nothing.
		EXPECT_EQ(error::NONE, file->finish());
	};
	const avi_file::movie_info info = movie(0, 32, 24, 24, 30, 1, 2, 48000);
	avi_file::ptr named;
	ASSERT_EQ(error::NONE, avi_file::create(dir / "named.avi", info, named));
	write(named);
	named.reset();

	// The test keeps ownership of this core file, as create() gets only a reference. The movie
	// must therefore be released before the file is closed and freed, or its writer would be left
	// with a dangling reference.
	util::core_file::ptr output;
	ASSERT_EQ(osd_file::error::NONE, util::core_file::open(dir / "given.avi", OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, output));
	avi_file::ptr given;
	ASSERT_EQ(error::NONE, avi_file::create(*output, info, given));
	write(given);
	given.reset();
	ASSERT_EQ(osd_file::error::NONE, output->close());
	output.reset();

	const bytes expected = read_file(dir / "named.avi");
	// Three frames of 32 x 24 x 3 bytes are 6,912 bytes of pixels alone. The check keeps two
	// equally empty files from passing as equal.
	EXPECT_GT(expected.size(), 3U * 32 * 24 * 3);
	EXPECT_TRUE(expected == read_file(dir / "given.avi"));
}


TEST(AviFileWrite, UncompressedFramesDecodeByteExactInFfmpeg)
{
	AVITEST_REQUIRE_FFMPEG();
	scratch_dir dir;
	const std::string path = dir / "rgb.avi";

	// a requested width of 322 is stored as 320
	avi_file::ptr file;
	ASSERT_EQ(error::NONE, avi_file::create(path, movie(0, 322, 240, 24, 30000, 1001), file));
	// The movie info goes on reporting the width that was asked for; only the stored headers and
	// rows use the rounded 320.
	EXPECT_EQ(322U, file->get_movie_info().video_width);
	bytes expected;
	for (u32 frame = 0; frame < 4; frame++)
	{
		// The source bitmap keeps the full 322 columns, so the writer has to drop the last two
		// itself while the expected bytes take only 320.
		bitmap_rgb32 bitmap = rgb_frame(frame, 322, 240);
		ASSERT_EQ(error::NONE, file->append_video_frame(bitmap));
		append_bgr24(expected, bitmap, 320, 240);
	}
	// a bitmap smaller than the stream is padded with black
	bitmap_rgb32 small = rgb_frame(9, 100, 50);
	ASSERT_EQ(error::NONE, file->append_video_frame(small));
	bitmap_rgb32 padded(320, 240);
	// The rectangle's bounds are inclusive, hence 319 and 239. Alpha does not matter here because
	// append_bgr24 leaves it out.
	padded.fill(0, rectangle(0, 319, 0, 239));
	for (s32 y = 0; y < 50; y++)
		for (s32 x = 0; x < 100; x++)
			padded.pix(y, x) = small.pix(y, x);
	append_bgr24(expected, padded, 320, 240);
	EXPECT_EQ(5U, file->get_movie_info().video_frames);
	file.reset();

	EXPECT_EQ("5", probe(path, "v:0", "nb_read_frames", true));
	EXPECT_EQ("320\n240", probe(path, "v:0", "width,height"));
	EXPECT_EQ("30000/1001", probe(path, "v:0", "r_frame_rate"));
	const bytes decoded = ffmpeg_raw(path, "0:v", "-f rawvideo -pix_fmt bgr24");
	// The sizes are compared first: five frames of 320 x 240 x 3 bytes make 1,152,000, so a lost
	// or extra frame shows up as a count and not just as unequal data.
	ASSERT_EQ(expected.size(), decoded.size());
	EXPECT_TRUE(expected == decoded);

	const bytes data = read_file(path);
	const std::vector<listed_chunk> chunks = list_chunks(data);
	const auto strf = chunks_of_type(chunks, "strf");
	ASSERT_EQ(1U, strf.size());
	ASSERT_EQ(40U, strf[0]->size);
	// Adding 8 skips the chunk's id and size. From there the 40-byte bitmap header has the width
	// at 4, the height at 8, the bit depth at 14 and the image size at 20, here 230,400 bytes.
	const u8 *const header = &data[strf[0]->offset + 8];
	EXPECT_EQ(320U, le32(header + 4));
	EXPECT_EQ(240U, le32(header + 8));
	EXPECT_EQ(24U, le16(header + 14));
	EXPECT_EQ(320U * 240 * 3, le32(header + 20));
	EXPECT_EQ(5U, chunks_of_type(chunks, "00db").size());
}


TEST(AviFileWrite, YuvFramesDecodeByteExactInFfmpeg)
{
	AVITEST_REQUIRE_FFMPEG();
	// The flag tells which half of a 16-bit pixel is stored first. It drives the expected bytes,
	// while pix_fmt has ffmpeg hand back the same layout without converting it.
	struct yuv_case
	{
		const char *fourcc;
		const char *pix_fmt;
		bool luma_first;
	};
	const yuv_case cases[] = {
		{ "YUY2", "yuyv422", true },
		{ "UYVY", "uyvy422", false },
	};

	scratch_dir dir;
	for (const yuv_case &c : cases)
	{
		SCOPED_TRACE(c.fourcc);
		const std::string path = dir / (std::string(c.fourcc) + ".avi");
		avi_file::ptr file;
		ASSERT_EQ(error::NONE, avi_file::create(path, movie(fourcc(c.fourcc), 64, 36, 16, 25, 1), file));

		// a bitmap below the stream's size is refused
		bitmap_yuy16 narrow(60, 36);
		// Unlike RGB frames, which are padded with black, a YUV bitmap must cover the whole
		// stream: 60 columns do not cover 64.
		EXPECT_EQ(error::INVALID_BITMAP, file->append_video_frame(narrow));
		bitmap_rgb32 rgb(64, 36);
		// This bitmap has the right size, so its pixel format is the only reason left to refuse
		// it.
		EXPECT_EQ(error::UNSUPPORTED_VIDEO_FORMAT, file->append_video_frame(rgb));

		bytes expected;
		for (u32 frame = 0; frame < 3; frame++)
		{
			// The bitmap is larger than the stream on both sides, and just its top left 64 x 36
			// pixels may be stored.
			bitmap_yuy16 bitmap = yuv_frame(frame, 70, 40);
			ASSERT_EQ(error::NONE, file->append_video_frame(bitmap));
			for (s32 y = 0; y < 36; y++)
				for (s32 x = 0; x < 64; x++)
				{
					const u16 pixel = bitmap.pix(y, x);
					// A pixel of 0xa1b2 goes out as a1 b2 for YUY2 and as b2 a1 for UYVY.
					expected.push_back(u8(c.luma_first ? (pixel >> 8) : pixel));
					expected.push_back(u8(c.luma_first ? pixel : (pixel >> 8)));
				}
		}
		file.reset();

		// A count of 3 also proves that the two refused bitmaps above left no frame behind.
		EXPECT_EQ("3", probe(path, "v:0", "nb_read_frames", true));
		const bytes decoded = ffmpeg_raw(path, "0:v", std::string("-f rawvideo -pix_fmt ") + c.pix_fmt);
		ASSERT_EQ(expected.size(), decoded.size());
		EXPECT_TRUE(expected == decoded);

		// the chunk itself holds the bytes in the format's order
		const bytes data = read_file(path);
		const std::vector<listed_chunk> chunks = list_chunks(data);
		const auto frames = chunks_of_type(chunks, "00dc");
		// These frames are stored under "00dc", where uncompressed RGB uses "00db".
		ASSERT_EQ(3U, frames.size());
		EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 64 * 36 * 2, data.begin() + frames[0]->offset + 8));
	}
}


// At 60 frames per second and 48 kHz the sound runs 46 frames ahead: the
// chunk before frame 0 holds 36,800 sample frames, every later one 800.
TEST(AviFileWrite, SoundChunksLeadTheVideo)
{
	scratch_dir dir;
	const std::string path = dir / "lead.avi";
	avi_file::ptr file;
	ASSERT_EQ(error::NONE, avi_file::create(path, movie(0, 32, 32, 24, 60, 1, 2, 48000), file));
	// 48000 / 60 gives 800 samples per frame, and 46 x 800 = 36,800 is the size of the lead.
	EXPECT_EQ(800U, file->first_sample_in_frame(1));
	EXPECT_EQ(36800U, file->first_sample_in_frame(46));

	std::vector<s16> left(800), right(800);
	bitmap_rgb32 bitmap = rgb_frame(0, 32, 32);
	for (int frame = 0; frame < 60; frame++)
	{
		// Each frame is appended before its own sound, so the file order checked below is the
		// writer's work and not a result of the call order.
		ASSERT_EQ(error::NONE, file->append_video_frame(bitmap));
		ASSERT_EQ(error::NONE, file->append_sound_samples(0, left.data(), 800, 0));
		ASSERT_EQ(error::NONE, file->append_sound_samples(1, right.data(), 800, 0));
	}
	EXPECT_EQ(48000U, file->get_movie_info().audio_samples);
	file.reset();

	const bytes data = read_file(path);
	const std::vector<listed_chunk> chunks = list_chunks(data);
	// inside 'movi': a sound chunk (or the "JUNK" left of an unfilled one)
	// before every frame
	std::vector<std::string> order;
	std::vector<u32> sound_sizes;
	for (const listed_chunk &c : chunks)
	{
		// Depth 0 is the RIFF, 1 the 'movi' list and 2 the chunks inside it. Without the depth
		// test the "JUNK" index slots of the stream headers, at depth 3, would be counted too.
		if ((c.depth == 2) && ((c.type == "00db") || (c.type == "01wb") || (c.type == "JUNK")))
			order.push_back(c.type);
		if (c.type == "01wb")
			sound_sizes.push_back(c.size);
	}
	ASSERT_EQ(120U, order.size());
	for (std::size_t i = 0; i < order.size(); i += 2)
	{
		// The index moves in steps of two, so i < 30 covers the first 15 pairs: the lead chunk and
		// (48000 - 36800) / 800 = 14 more. From then on no sound is left and the reserved space
		// stays "JUNK".
		EXPECT_EQ((i < 30) ? "01wb" : "JUNK", order[i]) << i;
		EXPECT_EQ("00db", order[i + 1]) << i;
	}
	// 48000 samples fill the lead chunk and 14 more
	ASSERT_EQ(15U, sound_sizes.size());
	EXPECT_EQ(36800U * 4, sound_sizes[0]);
	for (std::size_t i = 1; i < 15; i++)
		EXPECT_EQ(800U * 4, sound_sizes[i]) << i;
	EXPECT_EQ(60U, chunks_of_type(chunks, "00db").size());
}


TEST(AviFileWrite, SoundReadsBackThroughFfmpeg)
{
	AVITEST_REQUIRE_FFMPEG();
	scratch_dir dir;
	const std::string path = dir / "sound.avi";
	avi_file::ptr file;
	ASSERT_EQ(error::NONE, avi_file::create(path, movie(0, 16, 16, 24, 10, 1, 2, 8000), file));

	// interleaved source, taken with a skip of one; pieces of odd sizes
	const u32 total = 16100;
	std::vector<s16> interleaved;
	for (u32 i = 0; i < total; i++)
	{
		interleaved.push_back(test_sample(0, i));
		interleaved.push_back(test_sample(1, i));
	}
	// With two channels only 0 and 1 are valid, so the first index past the end and a negative one
	// are tried.
	EXPECT_EQ(error::INVALID_STREAM, file->append_sound_samples(2, interleaved.data(), 1, 1));
	EXPECT_EQ(error::INVALID_STREAM, file->append_sound_samples(-1, interleaved.data(), 1, 1));

	bitmap_rgb32 bitmap = rgb_frame(1, 16, 16);
	u32 fed = 0;
	for (int frame = 0; frame < 20; frame++)
	{
		ASSERT_EQ(error::NONE, file->append_video_frame(bitmap));
		// The pieces grow from 700 samples by 37 per frame and so never settle into step with the
		// 800 that a frame lasts. After 16 frames 15,640 samples are in, and the minimum cuts the
		// next piece to 460.
		const u32 piece = std::min<u32>(total - fed, 700 + 37 * u32(frame));
		ASSERT_EQ(error::NONE, file->append_sound_samples(0, &interleaved[2 * fed], piece, 1));
		ASSERT_EQ(error::NONE, file->append_sound_samples(1, &interleaved[2 * fed + 1], piece, 1));
		fed += piece;
	}
	ASSERT_EQ(error::NONE, file->append_sound_samples(0, &interleaved[2 * fed], total - fed, 1));
	ASSERT_EQ(error::NONE, file->append_sound_samples(1, &interleaved[2 * fed + 1], total - fed, 1));
	// two seconds is all the buffer takes
	std::vector<s16> lots(20000);
	// Two seconds at 8 kHz are 16,000 samples, so 20,000 cannot fit whatever is already buffered.
	EXPECT_EQ(error::EXCEEDED_SOUND_BUFFER, file->append_sound_samples(0, lots.data(), 20000, 0));
	file.reset();

	EXPECT_EQ("pcm_s16le\n8000\n2", probe(path, "a:0", "codec_name,sample_rate,channels"));
	EXPECT_EQ("20", probe(path, "v:0", "nb_read_frames", true));

	// the lead chunk holds 6400 sample frames and the others 800 each, so
	// the last filled chunk ends at 16800: zeros after the sound
	const bytes decoded = ffmpeg_raw(path, "0:a", "-f s16le -acodec pcm_s16le");
	// Past the lead, 16100 - 6400 = 9700 samples need 13 chunks of 800, which gives 6400 + 10400 =
	// 16,800 sample frames of 4 bytes.
	ASSERT_EQ(16800U * 4, decoded.size());
	for (u32 i = 0; i < 16800; i++)
	{
		const s16 l = s16(le16(&decoded[4 * i]));
		const s16 r = s16(le16(&decoded[4 * i + 2]));
		ASSERT_EQ((i < total) ? test_sample(0, i) : 0, l) << i;
		ASSERT_EQ((i < total) ? test_sample(1, i) : 0, r) << i;
	}
}


TEST(AviFileWrite, OneRiffHasIdx1AndJunkIndexSlots)
{
	scratch_dir dir;
	const std::string path = dir / "single.avi";
	avi_file::ptr file;
	ASSERT_EQ(error::NONE, avi_file::create(path, movie(0, 16, 16, 24, 10, 1, 1, 8000), file));
	bitmap_rgb32 bitmap = rgb_frame(2, 16, 16);
	std::vector<s16> sound(800);
	for (int frame = 0; frame < 12; frame++)
	{
		ASSERT_EQ(error::NONE, file->append_video_frame(bitmap));
		ASSERT_EQ(error::NONE, file->append_sound_samples(0, sound.data(), 800, 0));
	}
	file.reset();

	const bytes data = read_file(path);
	const std::vector<listed_chunk> chunks = list_chunks(data);
	ASSERT_EQ(1U, chunks_of_type(chunks, "RIFF").size());
	// A RIFF size leaves out its own 8-byte header. The equality also shows that nothing follows
	// the one RIFF.
	EXPECT_EQ(u64(data.size()), u64(chunks[0].size) + 8);
	EXPECT_EQ(0U, chunks_of_type(chunks, "indx").size());
	std::vector<const listed_chunk *> slots;
	for (const listed_chunk &c : chunks)
		if ((c.type == "JUNK") && (c.depth == 3))
			slots.push_back(&c);
	ASSERT_EQ(2U, slots.size());
	// Each slot is a super index's worth of space: a 24-byte header and 256 entries of 16 bytes.
	// Depth 3 places it inside a stream's 'strl' list, one for video and one for sound.
	EXPECT_EQ(4120U, slots[0]->size);

	// one entry per data chunk in file order, offsets from the 'movi' type
	const auto movi = std::find_if(chunks.begin(), chunks.end(), [] (const listed_chunk &c) { return c.listtype == "movi"; });
	const auto idx1 = chunks_of_type(chunks, "idx1");
	ASSERT_EQ(1U, idx1.size());
	std::vector<const listed_chunk *> data_chunks;
	for (const listed_chunk &c : chunks)
		if ((c.type == "00db") || (c.type == "01wb"))
			data_chunks.push_back(&c);
	ASSERT_EQ(data_chunks.size() * 16, idx1[0]->size);
	for (std::size_t i = 0; i < data_chunks.size(); i++)
	{
		// An entry is 16 bytes: the chunk id, flags, offset and size. The flag 0x10 marks a key
		// frame, and the first data chunk would have offset 4, just past the 'movi' type word.
		const u8 *const entry = &data[idx1[0]->offset + 8 + 16 * i];
		EXPECT_EQ(data_chunks[i]->type, std::string(reinterpret_cast<const char *>(entry), 4));
		EXPECT_EQ(0x10U, le32(entry + 4));
		EXPECT_EQ(data_chunks[i]->offset - (movi->offset + 8), le32(entry + 8));
		EXPECT_EQ(data_chunks[i]->size, le32(entry + 12));
	}

	// avih and strh carry the final counts
	const auto avih = chunks_of_type(chunks, "avih");
	ASSERT_EQ(1U, avih.size());
	// The main header starts with the microseconds per frame, 1,000,000 / 10. Its flags of 0x110
	// join "has an index" (0x10) and "is interleaved" (0x100); the frame total is at 16 and the
	// stream count at 24.
	EXPECT_EQ(100000U, le32(&data[avih[0]->offset + 8]));
	EXPECT_EQ(0x110U, le32(&data[avih[0]->offset + 8 + 12]));
	EXPECT_EQ(12U, le32(&data[avih[0]->offset + 8 + 16]));
	EXPECT_EQ(2U, le32(&data[avih[0]->offset + 8 + 24]));
	const auto strh = chunks_of_type(chunks, "strh");
	ASSERT_EQ(2U, strh.size());
	EXPECT_EQ("DIB ", std::string(reinterpret_cast<const char *>(&data[strh[0]->offset + 12]), 4));
	EXPECT_EQ(12U, le32(&data[strh[0]->offset + 8 + 32]));
	// The sound stream's length counts samples: 12 frames x 800 = 9,600.
	EXPECT_EQ(9600U, le32(&data[strh[1]->offset + 8 + 32]));
}


// Lowers the RIFF limit to 64 KiB so that a recording of a few hundred KiB runs through several
// RIFFs. TearDown also runs after a failed test and sets 0x7ffffbff, 1 KiB below 0x7fffffff, so no
// later test inherits the small limit.
class AviFileLarge : public ::testing::Test
{
protected:
	void SetUp() override { util::detail::set_avi_riff_limit(64 * 1024); }
	void TearDown() override { util::detail::set_avi_riff_limit(0x7ffffbff); }
};

// Past the RIFF limit the recording continues in "AVIX" RIFFs: 'idx1' stays
// in the first, and the index slots become super indexes over 'ix00' and
// 'ix01' at the end of the last RIFF.
TEST_F(AviFileLarge, RecordingContinuesInAvixRiffs)
{
	AVITEST_REQUIRE_FFMPEG();
	scratch_dir dir;
	const std::string path = dir / "large.avi";
	avi_file::ptr file;
	// Sixty frames of 48 x 32 x 3 bytes and 60 x 800 stereo samples come to 468,480 bytes, more
	// than seven times the limit.
	ASSERT_EQ(error::NONE, avi_file::create(path, movie(0, 48, 32, 24, 10, 1, 2, 8000), file));
	std::vector<s16> sound(1600);
	bytes expected;
	for (u32 frame = 0; frame < 60; frame++)
	{
		bitmap_rgb32 bitmap = rgb_frame(frame, 48, 32);
		append_bgr24(expected, bitmap, 48, 32);
		ASSERT_EQ(error::NONE, file->append_video_frame(bitmap));
		for (u32 i = 0; i < 800; i++)
		{
			sound[2 * i] = test_sample(0, frame * 800 + i);
			sound[2 * i + 1] = test_sample(1, frame * 800 + i);
		}
		ASSERT_EQ(error::NONE, file->append_sound_samples(0, &sound[0], 800, 1));
		ASSERT_EQ(error::NONE, file->append_sound_samples(1, &sound[1], 800, 1));
	}
	file.reset();

	const bytes data = read_file(path);
	const std::vector<listed_chunk> chunks = list_chunks(data);
	const auto riffs = chunks_of_type(chunks, "RIFF");
	ASSERT_GT(riffs.size(), 3U);
	EXPECT_EQ("AVI ", riffs[0]->listtype);
	for (std::size_t i = 1; i < riffs.size(); i++)
		EXPECT_EQ("AVIX", riffs[i]->listtype) << i;
	EXPECT_EQ(u64(data.size()), riffs.back()->offset + 8 + riffs.back()->size);
	// the limit keeps 1 KiB of slack below the size it protects
	for (std::size_t i = 0; i + 1 < riffs.size(); i++)
		EXPECT_LT(riffs[i]->size + 8U, 64U * 1024 + 1025) << i;

	const auto idx1 = chunks_of_type(chunks, "idx1");
	ASSERT_EQ(1U, idx1.size());
	EXPECT_LT(idx1[0]->offset, riffs[1]->offset);

	const auto indx = chunks_of_type(chunks, "indx");
	ASSERT_EQ(2U, indx.size());
	const char *const ix_names[] = { "ix00", "ix01" };
	const char *const data_names[] = { "00db", "01wb" };
	for (int stream = 0; stream < 2; stream++)
	{
		SCOPED_TRACE(stream);
		// In a super index the word at 0 is the entry size in 32-bit units (4), byte 3 is the type
		// (0 for an index of indexes), and the count is at 4. The first entry starts at 24 with a
		// 64-bit file offset, then the size at 32 and the duration at 36.
		const u8 *const super = &data[indx[stream]->offset + 8];
		EXPECT_EQ(4120U, indx[stream]->size);
		EXPECT_EQ(4U, le16(super));
		EXPECT_EQ(0U, super[3]);
		ASSERT_EQ(1U, le32(super + 4));
		EXPECT_EQ(fourcc(data_names[stream]), le32(super + 8));
		const u64 ixoffset = le64(super + 24);
		ASSERT_LT(ixoffset + 8, data.size());
		EXPECT_GT(ixoffset, riffs.back()->offset);
		EXPECT_EQ(ix_names[stream], std::string(reinterpret_cast<const char *>(&data[ixoffset]), 4));

		// the standard index lists every data chunk of the stream
		const u8 *const standard = &data[ixoffset + 8];
		const auto listed = chunks_of_type(chunks, data_names[stream]);
		// The size in the super index includes the 8-byte header of the chunk it points at, which
		// that chunk's own size field leaves out.
		EXPECT_EQ(le32(super + 32), 8 + le32(&data[ixoffset + 4]));
		EXPECT_EQ(2U, le16(standard));
		EXPECT_EQ(1U, standard[3]);
		ASSERT_EQ(listed.size(), le32(standard + 4));
		// With a base offset of 0 the 32-bit entries are plain file positions. They point at the
		// data, 8 bytes past the chunk header.
		EXPECT_EQ(0U, le64(standard + 12));
		for (std::size_t i = 0; i < listed.size(); i++)
		{
			EXPECT_EQ(listed[i]->offset + 8, le32(standard + 24 + 8 * i));
			EXPECT_EQ(listed[i]->size, le32(standard + 28 + 8 * i));
		}
		// duration: frames for video, sample frames for sound
		EXPECT_EQ((stream == 0) ? 60U : 48000U, le32(super + 36));
	}

	EXPECT_EQ("60", probe(path, "v:0", "nb_read_frames", true));
	const bytes decoded = ffmpeg_raw(path, "0:v", "-f rawvideo -pix_fmt bgr24");
	EXPECT_TRUE(expected == decoded);

	// and the reader finds every frame and sample through the indexes
	ASSERT_EQ(error::NONE, avi_file::open(path, file));
	EXPECT_EQ(60U, file->get_movie_info().video_frames);
	bitmap_argb32 frame;
	for (u32 f = 0; f < 60; f++)
	{
		ASSERT_EQ(error::NONE, file->read_uncompressed_video_frame(f, frame));
		const bitmap_rgb32 original = rgb_frame(f, 48, 32);
		for (s32 y = 0; y < 32; y++)
			for (s32 x = 0; x < 48; x++)
				ASSERT_EQ(original.pix(y, x), frame.pix(y, x)) << f << " " << x << "," << y;
	}
	std::vector<s16> samples(48000);
	// One read takes all 48,000 samples of the right channel, across every sound chunk and RIFF
	// boundary.
	ASSERT_EQ(error::NONE, file->read_sound_samples(1, 0, 48000, samples.data()));
	for (u32 i = 0; i < 48000; i++)
		ASSERT_EQ(test_sample(1, i), samples[i]) << i;
}


TEST(AviFileWrite, WritingAndReadingDoNotMix)
{
	scratch_dir dir;
	const std::string path = dir / "mix.avi";
	avi_file::ptr file;
	ASSERT_EQ(error::NONE, avi_file::create(path, movie(0, 16, 16, 24, 10, 1, 1, 8000), file));
	bitmap_argb32 argb;
	bitmap_yuy16 yuy;
	s16 sample;
	// The movie has no frame 0 either, yet the answer is UNSUPPORTED_FEATURE and not
	// INVALID_FRAME: the mode is checked before the index.
	EXPECT_EQ(error::UNSUPPORTED_FEATURE, file->read_uncompressed_video_frame(0, argb));
	EXPECT_EQ(error::UNSUPPORTED_FEATURE, file->read_video_frame(0, yuy));
	EXPECT_EQ(error::UNSUPPORTED_FEATURE, file->read_sound_samples(0, 0, 1, &sample));
	file.reset();

	// A movie closed without a single frame still has complete headers and indexes, so it opens.
	ASSERT_EQ(error::NONE, avi_file::open(path, file));
	bitmap_rgb32 rgb(16, 16);
	EXPECT_EQ(error::UNSUPPORTED_FEATURE, file->append_video_frame(rgb));
	EXPECT_EQ(error::UNSUPPORTED_FEATURE, file->append_sound_samples(0, &sample, 1, 0));
}


TEST(AviFileWrite, ThirtyTwoBitRgbIsNotWritten)
{
	scratch_dir dir;
	avi_file::ptr file;
	// Creating a 32-bit stream succeeds. The refusal comes with the first frame, which must then
	// leave the frame count at 0.
	ASSERT_EQ(error::NONE, avi_file::create(dir / "rgb32.avi", movie(0, 16, 16, 32, 10, 1), file));
	bitmap_rgb32 bitmap(16, 16);
	EXPECT_EQ(error::UNSUPPORTED_VIDEO_FORMAT, file->append_video_frame(bitmap));
	EXPECT_EQ(0U, file->get_movie_info().video_frames);
}

} // anonymous namespace
