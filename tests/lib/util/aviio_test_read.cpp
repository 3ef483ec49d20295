/*
 * Checks the reading half of avi_file, from opening a file to fetching frames and sound and
 * dumping the chunk tree. The input comes from three places: ffmpeg, whose own raw decode of the
 * same file is the yardstick; avi_file's writer, for round trips; and avi_builder, which puts
 * files together byte by byte so that a test can bend a single field. The small helpers below
 * produce chunk payloads, strl() wraps them into a stream, and build() adds the RIFF, 'movi' and
 * 'idx1' around them. For the Huffman YUV tests, length_table and bit_writer play the encoder, so
 * that table and bit patterns can be chosen freely.
 */
#include "aviio.h"

#include "aviio_test_support.h"

#include "osd_output_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace avitest;
using error = avi_file::error;

//-------------------------------------------------
//  hand-built files
//-------------------------------------------------

bytes avih_data(u32 streams)
{
	// Everything but the stream count at 24 stays zero. The count is stored little-endian and may
	// disagree with the 'strl' lists really present, which the malformed cases use.
	bytes out(56, 0);
	out[24] = u8(streams);
	out[25] = u8(streams >> 8);
	out[26] = u8(streams >> 16);
	out[27] = u8(streams >> 24);
	return out;
}

// The type is at 0, the scale at 20, the rate at 24 and the length at 32, with zeros between. Rate
// over scale is the speed: 1 and 10 mean ten frames a second, 1 and 8000 mean 8 kHz sound.
bytes strh_data(const char *type, u32 scale, u32 rate, u32 samples)
{
	bytes out;
	put_text(out, type);
	out.resize(20, 0);
	put32(out, scale);
	put32(out, rate);
	put32(out, 0);
	put32(out, samples);
	out.resize(56, 0);
	return out;
}

bytes strf_video(u32 width, s32 height, u16 depth, u32 format, const bytes &extra = bytes())
{
	bytes out;
	// The size field counts the extra bytes as well, which is how a HuffYUV stream announces the
	// code tables that follow its 40-byte header.
	put32(out, u32(40 + extra.size()));
	put32(out, width);
	put32(out, u32(height));
	put16(out, 1);
	put16(out, depth);
	put32(out, format);
	out.resize(40, 0);
	append(out, extra);
	return out;
}

// Lays out a 16-byte PCM format: the tag 1, the channels, the sample rate, the bytes per second,
// the bytes per sample frame and the bits. Mono 8-bit sound at 8000 Hz gives 8000 bytes per second
// and frames of 1 byte.
bytes strf_audio(u16 channels, u32 samplerate, u16 bits)
{
	bytes out;
	put16(out, 1);
	put16(out, channels);
	put32(out, samplerate);
	put32(out, samplerate * channels * bits / 8);
	put16(out, channels * bits / 8);
	put16(out, bits);
	return out;
}

// The id is four characters, two digits for the stream and two letters for the kind of data.
// build() copies it into the index too, so a bad id spoils both places.
struct data_chunk
{
	std::string id;
	bytes data;
};

// RIFF "AVI " with the given 'hdrl' children, the data chunks in 'movi' and
// an 'idx1' listing them (unless idx1 is given, or suppressed).
struct avi_builder
{
	std::vector<bytes> hdrl;
	std::vector<data_chunk> movi;
	// When set, this replaces the generated index as it stands. It has no effect if with_idx1 is
	// false.
	std::optional<bytes> idx1;
	bool with_idx1 = true;
	std::vector<bytes> trailer;     // top-level chunks after idx1 inside the RIFF

	// offsets the data chunks get in the file built
	std::vector<u64> chunk_offsets() const
	{
		// The first 12 is the RIFF header with its type, the second the header of the 'movi' list.
		// Only the size of the 'hdrl' children counts, so a placeholder as long as the final chunk
		// gives offsets that stay true.
		const bytes header = list("LIST", "hdrl", hdrl);
		u64 pos = 12 + header.size() + 12;
		std::vector<u64> result;
		for (const data_chunk &c : movi)
		{
			result.push_back(pos);
			// Chunks start at even positions: 17 bytes of data take 8 + 17 + 1 = 26 bytes in the
			// file.
			pos += 8 + c.data.size() + (c.data.size() & 1);
		}
		return result;
	}

	bytes build() const
	{
		std::vector<bytes> movichunks;
		bytes index;
		// Index offsets are counted from the 'movi' type word, so the first chunk is at 4.
		u32 offset = 4;
		for (const data_chunk &c : movi)
		{
			movichunks.push_back(chunk(c.id.c_str(), c.data));
			put_text(index, c.id.c_str());
			put32(index, 0x10);
			put32(index, offset);
			put32(index, u32(c.data.size()));
			// The step is the size of the finished chunk with its header and any padding, while
			// the entry above records the bare data size.
			offset += u32(movichunks.back().size());
		}
		std::vector<bytes> top = { list("LIST", "hdrl", hdrl), list("LIST", "movi", movichunks) };
		if (with_idx1)
			top.push_back(chunk("idx1", idx1 ? *idx1 : index));
		for (const bytes &t : trailer)
			top.push_back(t);
		return list("RIFF", "AVI ", top);
	}
};

// Extra chunks, such as an 'indx', are placed after the format.
bytes strl(const bytes &strh, const bytes &strf, const std::vector<bytes> &more = {})
{
	std::vector<bytes> children = { chunk("strh", strh), chunk("strf", strf) };
	for (const bytes &m : more)
		children.push_back(m);
	return list("LIST", "strl", children);
}

// Taking ints lets the callers write 0x80 or 0xff without a cast.
bytes bytes_of(std::initializer_list<int> values)
{
	bytes out;
	for (int v : values)
		out.push_back(u8(v));
	return out;
}

// A file with one stream of 8-bit mono sound in chunks.
avi_builder u8_sound(const std::vector<bytes> &chunks, u32 samples)
{
	// The sample count goes only into the stream header, so it may claim more than the chunks
	// hold.
	avi_builder b;
	b.hdrl = { chunk("avih", avih_data(1)), strl(strh_data("auds", 1, 8000, samples), strf_audio(1, 8000, 8)) };
	for (const bytes &c : chunks)
		b.movi.push_back({ "00wb", c });
	return b;
}


//-------------------------------------------------
//  media made by ffmpeg
//-------------------------------------------------

std::string make_media(const scratch_dir &dir, const std::string &name, const std::string &args)
{
	const std::string path = dir / name;
	// The option -y lets a case overwrite the file of an earlier one, as several cases share a
	// name.
	run_command("ffmpeg -v error -nostdin -y " + args + " " + quote(path) + " 2>&1");
	return path;
}

std::string video_source(const std::string &size, const char *seconds = "0.5")
{
	// Ten frames a second for the default half second make the five frames the tests count on.
	return std::string("-t ") + seconds + " -f lavfi -i testsrc2=size=" + size + ":rate=10";
}

// Half a second at 22050 Hz is 11,025 sample frames. The two channels differ in pitch and level,
// so a swap cannot go unnoticed.
const char *const stereo_source = "-f lavfi -i \"aevalsrc=sin(440*2*PI*t)|0.6*sin(1130*2*PI*t+1):s=22050:d=0.5\"";

// What a 4:2:2 layout gives for pixel x of a row: luma high, the chroma of
// its column (Cb even, Cr odd) low.
u16 yuy(u8 luma, u8 cb, u8 cr, s32 x)
{
	// With luma 0x50, Cb 0x60 and Cr 0x70, an even column gives 0x5060 and an odd one 0x5070.
	return u16((luma << 8) | ((x & 1) ? cr : cb));
}

// Brings three layouts into the reader's form. Chroma is shared by two columns but not by rows, so
// the width must be even. Bytes after the last whole frame are ignored.
std::vector<std::vector<u16>> expected_yuy16(const bytes &raw, const std::string &pix_fmt, s32 width, s32 height)
{
	std::vector<std::vector<u16>> frames;
	const std::size_t framebytes = std::size_t(width) * height * 2;
	for (std::size_t base = 0; base + framebytes <= raw.size(); base += framebytes)
	{
		const u8 *const f = &raw[base];
		std::vector<u16> pixels(std::size_t(width) * height);
		for (s32 y = 0; y < height; y++)
			for (s32 x = 0; x < width; x++)
			{
				u16 &p = pixels[std::size_t(y) * width + x];
				// This is the byte position of the 4-byte group holding pixel x. For x = 5 in row
				// 0 it is 8: YUYV has that pixel's luma at 10 and the chroma at 9 and 11, UYVY has
				// the luma at 11 and the chroma at 8 and 10.
				const s32 pair = (y * width + (x & ~1)) * 2;
				if (pix_fmt == "yuv422p")
				{
					const u8 *const yp = f;
					const u8 *const up = f + width * height;
					const u8 *const vp = up + (width / 2) * height;
					const s32 c = y * (width / 2) + x / 2;
					p = yuy(yp[y * width + x], up[c], vp[c], x);
				}
				else if (pix_fmt == "yuyv422")
					p = yuy(f[pair + 2 * (x & 1)], f[pair + 1], f[pair + 3], x);
				else
					p = yuy(f[pair + 1 + 2 * (x & 1)], f[pair], f[pair + 2], x);
			}
		frames.push_back(std::move(pixels));
	}
	return frames;
}

// ffmpeg's yuv420p decode turned into ARGB by Python with single-precision
// arithmetic, truncated toward zero and clamped.
const char *const i420_script = R"PY(
import struct, sys
w, h = int(sys.argv[2]), int(sys.argv[3])
raw = open(sys.argv[1], 'rb').read()
def f(x): return struct.unpack('f', struct.pack('f', x))[0]
def c(x):
    x = int(x)
    return 0 if x < 0 else 255 if x > 255 else x
k1, k2, k3, k4 = f(1.370705), f(0.698001), f(0.337633), f(1.732446)
cw, ch = (w + 1) // 2, (h + 1) // 2
size = w * h + 2 * cw * ch
out = bytearray()
for base in range(0, len(raw) - size + 1, size):
    for y in range(h):
        for x in range(w):
            l = float(raw[base + y * w + x])
            ci = (y // 2) * cw + x // 2
            u = float(raw[base + w * h + ci] - 128)
            v = float(raw[base + w * h + cw * ch + ci] - 128)
            r = c(f(l + f(k1 * v)))
            g = c(f(f(l - f(k2 * v)) - f(k3 * u)))
            b = c(f(l + f(k4 * u)))
            out += struct.pack('<I', 0xff000000 | (r << 16) | (g << 8) | b)
sys.stdout.buffer.write(out)
)PY";

std::vector<u32> expected_argb(const scratch_dir &dir, const bytes &raw, const std::string &pix_fmt, s32 width, s32 height)
{
	std::vector<u32> pixels;
	if (pix_fmt == "bgr24")
	{
		// The bytes come as blue, green, red, so 30 20 10 becomes 0xff102030.
		for (std::size_t i = 0; i + 2 < raw.size(); i += 3)
			pixels.push_back(0xff000000 | (u32(raw[i + 2]) << 16) | (u32(raw[i + 1]) << 8) | raw[i]);
		return pixels;
	}
	const std::string rawpath = dir / "i420.raw";
	const std::string script = dir / "i420.py";
	write_file(rawpath, raw);
	// The stream is a temporary, destroyed at the end of this statement. The script is therefore
	// flushed and closed before Python is started.
	std::ofstream(script) << i420_script;
	const std::string out = run_command("python3 " + quote(script) + " " + quote(rawpath) + " " +
			std::to_string(width) + " " + std::to_string(height));
	// The script packs each pixel as a little-endian 32-bit word, so four bytes of its output make
	// one value.
	for (std::size_t i = 0; i + 3 < out.size(); i += 4)
		pixels.push_back(le32(reinterpret_cast<const u8 *>(&out[i])));
	return pixels;
}


TEST(AviFileRead, FfmpegFramesEqualItsOwnRawDecode)
{
	AVITEST_REQUIRE_FFMPEG();
	struct media_case
	{
		const char *name;
		s32 width;
		s32 height;
		const char *codec;
		const char *raw_fmt;
		bool yuv;
	};
	// The raw format does three jobs: it names the file, selects ffmpeg's output and picks the
	// branch that builds the expected pixels.
	const media_case cases[] = {
		{ "huffyuv", 96, 64, "-c:v huffyuv -pred left -pix_fmt yuv422p", "yuv422p", true },
		{ "huffyuv tall", 160, 290, "-c:v huffyuv -pred left -pix_fmt yuv422p", "yuv422p", true },
		{ "yuyv422", 96, 64, "-c:v rawvideo -pix_fmt yuyv422", "yuyv422", true },
		{ "uyvy422", 96, 64, "-c:v rawvideo -pix_fmt uyvy422", "uyvy422", true },
		{ "i420", 96, 64, "-c:v rawvideo -pix_fmt yuv420p -vtag I420", "yuv420p", false },
		{ "bgr24", 96, 64, "-c:v rawvideo -pix_fmt bgr24", "bgr24", false },
		// rows of 195 bytes are stored padded to 196
		{ "bgr24 odd width", 65, 40, "-vf format=rgb24,crop=65:40:0:0 -c:v rawvideo -pix_fmt bgr24", "bgr24", false },
	};

	scratch_dir dir;
	for (const media_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		const s32 width = c.width;
		const s32 height = c.height;
		// An odd width is rounded up for the source and cropped by the case's own filter: 65 asks
		// for 66x40 and keeps 65 columns.
		const std::string size = std::to_string(width + (width & 1)) + "x" + std::to_string(height);
		const std::string path = make_media(dir, std::string(c.raw_fmt) + ".avi", video_source(size) + " " + c.codec);

		avi_file::ptr file;
		ASSERT_EQ(error::NONE, avi_file::open(path, file));
		// This refers to data inside the open file, so it is valid only as long as that file is.
		const avi_file::movie_info &info = file->get_movie_info();
		EXPECT_EQ(u32(width), info.video_width);
		EXPECT_EQ(u32(height), info.video_height);
		EXPECT_EQ(probe(path, "v:0", "nb_read_frames", true), std::to_string(info.video_frames));
		ASSERT_EQ(5U, info.video_frames);

		const bytes raw = ffmpeg_raw(path, "0:v", std::string("-f rawvideo -pix_fmt ") + c.raw_fmt);
		if (c.yuv)
		{
			const auto expected = expected_yuy16(raw, c.raw_fmt, width, height);
			ASSERT_EQ(5U, expected.size());
			// read_video_frame needs a bitmap that already covers the stream; it does not resize
			// one as the ARGB read does.
			bitmap_yuy16 bitmap(width, height);
			for (u32 f = 0; f < 5; f++)
			{
				ASSERT_EQ(error::NONE, file->read_video_frame(f, bitmap));
				for (s32 y = 0; y < height; y++)
					for (s32 x = 0; x < width; x++)
						ASSERT_EQ(expected[f][std::size_t(y) * width + x], bitmap.pix(y, x)) << "frame " << f << " at " << x << "," << y;
			}
			// Frames count from 0, so 5 is the first index past the end of five frames.
			EXPECT_EQ(error::INVALID_FRAME, file->read_video_frame(5, bitmap));
		}
		else
		{
			const std::vector<u32> expected = expected_argb(dir, raw, c.raw_fmt, width, height);
			ASSERT_EQ(std::size_t(width) * height * 5, expected.size());
			bitmap_argb32 bitmap;   // grows to the stream's size
			for (u32 f = 0; f < 5; f++)
			{
				ASSERT_EQ(error::NONE, file->read_uncompressed_video_frame(f, bitmap));
				ASSERT_EQ(width, bitmap.width());
				ASSERT_EQ(height, bitmap.height());
				for (s32 y = 0; y < height; y++)
					for (s32 x = 0; x < width; x++)
						ASSERT_EQ(expected[(std::size_t(f) * height + y) * width + x], bitmap.pix(y, x)) << "frame " << f << " at " << x << "," << y;
			}
			EXPECT_EQ(error::INVALID_FRAME, file->read_uncompressed_video_frame(5, bitmap));
		}
	}
}


TEST(AviFileRead, FfmpegSoundEqualsItsOwnDecode)
{
	AVITEST_REQUIRE_FFMPEG();
	struct sound_case
	{
		const char *name;
		const char *codec;
		u32 channels;
		u32 bits;
	};
	const sound_case cases[] = {
		{ "s16 stereo", "-c:a pcm_s16le", 2, 16 },
		{ "u8 mono", "-c:a pcm_u8 -ac 1", 1, 8 },
	};

	scratch_dir dir;
	for (const sound_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string path = make_media(dir, std::to_string(c.bits) + ".avi",
				video_source("32x32") + " " + stereo_source + " -c:v rawvideo -pix_fmt bgr24 " + c.codec);
		avi_file::ptr file;
		ASSERT_EQ(error::NONE, avi_file::open(path, file));
		const avi_file::movie_info &info = file->get_movie_info();
		EXPECT_EQ(c.channels, info.audio_channels);
		EXPECT_EQ(c.bits, info.audio_bits);
		EXPECT_EQ(22050U, info.audio_sample_rate);

		// ffmpeg widens the 8-bit case to 16 bits, as the reader does, so one comparison serves
		// both cases and a sample is always two bytes.
		const bytes raw = ffmpeg_raw(path, "0:a", "-f s16le -acodec pcm_s16le");
		const u32 total = u32(raw.size() / (2 * c.channels));
		ASSERT_EQ(11025U, total);
		ASSERT_EQ(total, info.audio_samples);
		for (u32 ch = 0; ch < c.channels; ch++)
		{
			// sequential reads in pieces that cross chunk ends
			std::vector<s16> samples(total);
			// The pieces grow as 1, 4, 13, 40 and so on. The ninth begins at 4,916 and asks for
			// 9,841 samples where 6,109 are left, so the reader must stop at the end of the stream
			// to stay within the vector.
			for (u32 first = 0, piece = 1; first < total; first += piece, piece = piece * 3 + 1)
				ASSERT_EQ(error::NONE, file->read_sound_samples(int(ch), first, piece, &samples[first]));
			for (u32 i = 0; i < total; i++)
				ASSERT_EQ(s16(le16(&raw[2 * (i * c.channels + ch)])), samples[i]) << "channel " << ch << " sample " << i;
		}

		s16 sample;
		// A read that begins at the end is an error, unlike one that merely runs past it.
		EXPECT_EQ(error::INVALID_FRAME, file->read_sound_samples(0, total, 1, &sample));
		EXPECT_EQ(error::INVALID_STREAM, file->read_sound_samples(int(c.channels), 0, 1, &sample));
		EXPECT_EQ(error::INVALID_STREAM, file->read_sound_samples(-1, 0, 1, &sample));
	}
}


// Sound streams that agree add their channels; a stream with another sample
// rate makes the file incompatible.
TEST(AviFileRead, EqualSoundStreamsSumTheirChannels)
{
	AVITEST_REQUIRE_FFMPEG();
	scratch_dir dir;
	const std::string both = make_media(dir, "two.avi",
			video_source("32x32") + " " + stereo_source + " -f lavfi -i sine=frequency=300:sample_rate=22050:d=0.5 "
			"-map 0:v -map 1:a -map 2:a -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le");
	avi_file::ptr file;
	ASSERT_EQ(error::NONE, avi_file::open(both, file));
	// Two channels of the first sound stream and one of the second.
	EXPECT_EQ(3U, file->get_movie_info().audio_channels);

	const bytes second = ffmpeg_raw(both, "0:a:1", "-f s16le -acodec pcm_s16le");
	ASSERT_EQ(11025U * 2, second.size());
	std::vector<s16> samples(11025);
	// Channels are numbered across the streams in order, so channel 2 is the only one of the mono
	// stream.
	ASSERT_EQ(error::NONE, file->read_sound_samples(2, 0, 11025, samples.data()));
	for (u32 i = 0; i < 11025; i++)
		ASSERT_EQ(s16(le16(&second[2 * i])), samples[i]) << i;

	const std::string mixed = make_media(dir, "mixed.avi",
			video_source("32x32") + " " + stereo_source + " -f lavfi -i sine=frequency=300:sample_rate=11025:d=0.5 "
			"-map 0:v -map 1:a -map 2:a -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le");
	// The second stream has half the sample rate of the first, 11025 against 22050.
	EXPECT_EQ(error::INCOMPATIBLE_AUDIO_STREAMS, avi_file::open(mixed, file));
}


TEST(AviFileRead, OwnFramesReadBackTheRightWayUp)
{
	scratch_dir dir;
	const std::string rgbpath = dir / "rgb.avi";
	avi_file::ptr file;
	ASSERT_EQ(error::NONE, avi_file::create(rgbpath, movie(0, 8, 4, 24, 10, 1), file));
	bitmap_rgb32 rgb(8, 4);
	// Red counts the rows and blue the columns, so every pixel is different and a flipped or
	// mirrored frame is caught. Row 3, column 7 is 0x00132037.
	for (s32 y = 0; y < 4; y++)
		for (s32 x = 0; x < 8; x++)
			rgb.pix(y, x) = 0x00102030 + u32(y << 16) + u32(x);
	ASSERT_EQ(error::NONE, file->append_video_frame(rgb));
	file.reset();

	ASSERT_EQ(error::NONE, avi_file::open(rgbpath, file));
	// This starts smaller than the frame on purpose: the ARGB read has to reallocate it to 8 x 4.
	bitmap_argb32 argb(2, 2);
	ASSERT_EQ(error::NONE, file->read_uncompressed_video_frame(0, argb));
	ASSERT_EQ(8, argb.width());
	for (s32 y = 0; y < 4; y++)
		for (s32 x = 0; x < 8; x++)
			EXPECT_EQ(0xff000000 | rgb.pix(y, x), argb.pix(y, x)) << x << "," << y;
	bitmap_yuy16 yuy(8, 4);
	EXPECT_EQ(error::UNSUPPORTED_VIDEO_FORMAT, file->read_video_frame(0, yuy));

	for (const char *format : { "YUY2", "UYVY", "VYUY" })
	{
		SCOPED_TRACE(format);
		const std::string path = dir / (std::string(format) + ".avi");
		ASSERT_EQ(error::NONE, avi_file::create(path, movie(fourcc(format), 4, 4, 16, 10, 1), file));
		bitmap_yuy16 frame(4, 4);
		// Both bytes change with every pixel, so swapped luma and chroma would show. Row 1, column
		// 2 is 0x1266: luma 0x12, chroma 0x66.
		for (s32 y = 0; y < 4; y++)
			for (s32 x = 0; x < 4; x++)
				frame.pix(y, x) = u16(0x1000 * y + 0x100 * x + 0x11 * (x + 4 * y));
		ASSERT_EQ(error::NONE, file->append_video_frame(frame));
		file.reset();

		ASSERT_EQ(error::NONE, avi_file::open(path, file));
		bitmap_yuy16 back(4, 4);
		ASSERT_EQ(error::NONE, file->read_video_frame(0, back));
		// The bitmap's layout is the same for all three formats; only the byte order in the file
		// differs.
		for (s32 y = 0; y < 4; y++)
			for (s32 x = 0; x < 4; x++)
				EXPECT_EQ(frame.pix(y, x), back.pix(y, x)) << x << "," << y;
		bitmap_yuy16 small(3, 4);
		// Three columns cannot hold a row of four, and a bitmap of this kind is refused, not
		// enlarged.
		EXPECT_EQ(error::INVALID_BITMAP, file->read_video_frame(0, small));
		EXPECT_EQ(error::UNSUPPORTED_VIDEO_FORMAT, file->read_uncompressed_video_frame(0, argb));
	}
}


// Odd sizes round the chroma planes up, as they are stored.
TEST(AviFileRead, GreyI420IsGreyRgb)
{
	scratch_dir dir;
	avi_builder b;
	b.hdrl = { chunk("avih", avih_data(1)), strl(strh_data("vids", 1, 10, 1), strf_video(5, 3, 12, fourcc("I420"))) };
	// At 5 x 3 the luma takes 15 bytes and each chroma plane is 3 x 2 = 6, so a frame is 27 bytes.
	// A chroma of 128 means no colour, which leaves the luma of 0x80 in all three channels.
	b.movi = { { "00dc", bytes(15 + 6 + 6, 128) } };
	write_file(dir / "grey.avi", b.build());

	avi_file::ptr file;
	ASSERT_EQ(error::NONE, avi_file::open(dir / "grey.avi", file));
	bitmap_argb32 bitmap(5, 3);
	ASSERT_EQ(error::NONE, file->read_uncompressed_video_frame(0, bitmap));
	for (s32 y = 0; y < 3; y++)
		for (s32 x = 0; x < 5; x++)
			EXPECT_EQ(0xff808080U, bitmap.pix(y, x));

	// a chunk too short for the frame is not read past its end
	b.movi = { { "00dc", bytes(15 + 6 + 5, 128) } };
	write_file(dir / "short.avi", b.build());
	// One byte is missing, yet the file opens: the chunk's size is compared with the frame's only
	// when the frame is read.
	ASSERT_EQ(error::NONE, avi_file::open(dir / "short.avi", file));
	EXPECT_EQ(error::INVALID_DATA, file->read_uncompressed_video_frame(0, bitmap));
}


// The bitmap is sized for the stream only once its chunk is known to hold a frame.
TEST(AviFileRead, ShortChunkLeavesTheBitmapAlone)
{
	scratch_dir dir;
	for (const char *format : { "\0\0\0\0", "I420" })
	{
		SCOPED_TRACE(format[0] ? format : "RGB");
		avi_builder b;
		// A format whose first character is zero selects the RGB case, with a compression code of
		// 0.
		const u32 fourcc_value = format[0] ? fourcc(format) : 0;
		// At 24 bits a frame of this size takes 32768 x 16384 x 3 = 1,610,612,736 bytes, while its
		// chunk holds 4. Sizing the bitmap from the header alone would allocate even more, at 4
		// bytes a pixel.
		b.hdrl = { chunk("avih", avih_data(1)), strl(strh_data("vids", 1, 10, 1), strf_video(32768, 16384, 24, fourcc_value)) };
		b.movi = { { "00db", bytes(4, 1) } };
		write_file(dir / "claims.avi", b.build());

		avi_file::ptr file;
		ASSERT_EQ(error::NONE, avi_file::open(dir / "claims.avi", file));
		bitmap_argb32 bitmap(3, 2);
		EXPECT_EQ(error::INVALID_DATA, file->read_uncompressed_video_frame(0, bitmap));
		EXPECT_EQ(3, bitmap.width());
		EXPECT_EQ(2, bitmap.height());
	}
}


TEST(AviFileRead, EightBitSoundIsCentredOnZero)
{
	scratch_dir dir;
	// the strh claims more samples than the chunks hold: the rest reads as 0
	avi_builder b = u8_sound({ bytes_of({ 0x80, 0xff, 0x00 }), bytes(), bytes_of({ 0x81, 0x7f }) }, 8);
	write_file(dir / "u8.avi", b.build());

	avi_file::ptr file;
	ASSERT_EQ(error::NONE, avi_file::open(dir / "u8.avi", file));
	EXPECT_EQ(0U, file->first_sample_in_frame(10));    // no video
	// The filler shows that the zeros past the stored sound are really written by the reader.
	std::vector<s16> samples(8, 0x5555);
	ASSERT_EQ(error::NONE, file->read_sound_samples(0, 0, 100, samples.data()));
	// A byte v becomes (v - 0x80) x 256: 0xff gives 0x7f00, 0x00 gives -0x8000 and 0x7f gives
	// -0x100. The request for 100 samples is cut to the 8 the header claims, and the empty chunk
	// in the middle adds nothing.
	EXPECT_EQ((std::vector<s16>{ 0, 0x7f00, -0x8000, 0x100, -0x100, 0, 0, 0 }), samples);
	s16 one = 0x5555;
	// Sample 4 is the second one of the last chunk, so a read that starts there has to pass the
	// three samples of the first chunk and the empty one.
	ASSERT_EQ(error::NONE, file->read_sound_samples(0, 4, 1, &one));
	EXPECT_EQ(-0x100, one);
	EXPECT_EQ(error::INVALID_FRAME, file->read_sound_samples(0, 8, 1, &one));
	bitmap_argb32 bitmap;
	// Without a video stream the error is about the stream, not the frame index.
	EXPECT_EQ(error::INVALID_STREAM, file->read_uncompressed_video_frame(0, bitmap));
}


TEST(AviFileRead, MalformedStructureIsRefused)
{
	struct malformed_case
	{
		const char *name;
		bytes file;
		error expected;
	};
	const bytes good_strl = strl(strh_data("vids", 1, 10, 1), strf_video(4, 4, 24, 0));
	// Starts from a valid movie, whose one frame is 4 x 4 x 3 = 48 bytes, and lets the case alter
	// the builder before the bytes are made.
	auto built = [&] (auto change)
	{
		avi_builder b;
		b.hdrl = { chunk("avih", avih_data(1)), good_strl };
		b.movi = { { "00db", bytes(48, 1) } };
		change(b);
		return b.build();
	};
	bytes truncated = built([] (avi_builder &) { });
	// The index at the end is 8 + 16 = 24 bytes. Cutting 20 leaves 4, which is half a chunk
	// header.
	truncated.resize(truncated.size() - 20);
	bytes wave = built([] (avi_builder &) { });
	// The RIFF's type word is at 8, after its id and size.
	std::copy_n("WAVE", 4, wave.begin() + 8);

	// END stands for something that is not there, such as an empty file or a required chunk that
	// is never found. INVALID_DATA stands for something present but wrong. In "0:db" the colon is
	// the character right after '9', so it tests the edge of the digit check, and "01db" names a
	// second stream where there is one.
	const malformed_case cases[] = {
		{ "good", built([] (avi_builder &) { }), error::NONE },
		{ "empty file", bytes(), error::END },
		{ "not AVI", wave, error::INVALID_DATA },
		{ "no hdrl", list("RIFF", "AVI ", { chunk("JUNK", bytes(4)) }), error::END },
		{ "no idx1", built([] (avi_builder &b) { b.with_idx1 = false; }), error::END },
		{ "no idx1 but indx", built([&] (avi_builder &b) {
				bytes indx;
				put16(indx, 2); indx.push_back(0); indx.push_back(1);
				put32(indx, 1); put_text(indx, "00db"); put64(indx, 0); put32(indx, 0);
				put32(indx, u32(b.chunk_offsets()[0] + 8)); put32(indx, 48);
				b.hdrl[1] = strl(strh_data("vids", 1, 10, 1), strf_video(4, 4, 24, 0), { chunk("indx", indx) });
				b.with_idx1 = false; }), error::END },
		{ "no strf", built([] (avi_builder &b) { b.hdrl[1] = list("LIST", "strl", { chunk("strh", strh_data("vids", 1, 10, 1)) }); }), error::END },
		{ "short strh", built([] (avi_builder &b) { b.hdrl[1] = strl(bytes(20, 0), strf_video(4, 4, 24, 0)); }), error::INVALID_DATA },
		{ "101 streams", built([] (avi_builder &b) { b.hdrl[0] = chunk("avih", avih_data(101)); }), error::INVALID_DATA },
		{ "idx1 stream not digits", built([] (avi_builder &b) { b.movi[0].id = "0:db"; }), error::INVALID_DATA },
		{ "idx1 stream beyond count", built([] (avi_builder &b) { b.movi[0].id = "01db"; }), error::INVALID_DATA },
		{ "header cut off", truncated, error::INVALID_DATA },
	};

	scratch_dir dir;
	for (const malformed_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string path = dir / "case.avi";
		write_file(path, c.file);
		avi_file::ptr file;
		EXPECT_EQ(c.expected, avi_file::open(path, file));
		// After a failed open no half-built object may be left in the pointer.
		EXPECT_EQ(c.expected == error::NONE, bool(file));
	}
}


// A stream with an 'indx' takes its chunks from it alone; one whose 'indx'
// cannot be used falls back to 'idx1'.
TEST(AviFileRead, IndexesAreNotCountedTwice)
{
	struct index_case
	{
		const char *name;
		u8 super_type;      // what the super index points at
		u32 entries_in_use;
	};
	// Only the first case has a usable index. In the second the super index points at another
	// super index, and in the third the count is far too large: 24 + 8 x 0xffffffff would wrap to
	// 16 in 32 bits and seem to fit the 48-byte chunk. Both must fall back to 'idx1' and still
	// give three frames.
	const index_case cases[] = {
		{ "super over standard", 1, 3 },
		{ "super over super", 0, 1 },
		{ "entries beyond the chunk", 1, 0xffffffff },
	};

	scratch_dir dir;
	for (const index_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		avi_builder b;
		b.hdrl = { chunk("avih", avih_data(1)), bytes() };
		for (int f = 0; f < 3; f++)
			b.movi.push_back({ "00db", bytes(48, u8(f + 1)) });
		b.hdrl[1] = strl(strh_data("vids", 1, 10, 3), strf_video(4, 4, 24, 0), { chunk("indx", bytes(24 + 16, 0)) });
		const std::vector<u64> offsets = b.chunk_offsets();

		// the standard (or a bogus super) index after idx1, then the super index in strl
		bytes inner;
		put16(inner, (c.super_type == 1) ? 2 : 4);
		inner.push_back(0);
		inner.push_back(c.super_type);
		put32(inner, c.entries_in_use);
		put_text(inner, "00db");
		put64(inner, 0);
		put32(inner, 0);
		for (u64 offset : offsets)
		{
			// The base offset above is 0, so each entry is a file position, 8 bytes past the chunk
			// header where the data begins.
			put32(inner, u32(offset + 8));
			put32(inner, 48);
		}
		b.trailer = { chunk("ix00", inner) };
		// The index is the last chunk in the file and has an even size, so its start is found by
		// counting back from the end.
		const u64 inner_offset = b.build().size() - (8 + inner.size());

		bytes super;
		put16(super, 4);
		super.push_back(0);
		super.push_back(0);
		put32(super, 1);
		put_text(super, "00db");
		super.resize(24, 0);
		put64(super, inner_offset);
		put32(super, u32(inner.size() + 8));
		put32(super, 3);
		b.hdrl[1] = strl(strh_data("vids", 1, 10, 3), strf_video(4, 4, 24, 0), { chunk("indx", super) });
		write_file(dir / "indexed.avi", b.build());

		avi_file::ptr file;
		ASSERT_EQ(error::NONE, avi_file::open(dir / "indexed.avi", file));
		bitmap_argb32 bitmap;
		for (u32 f = 0; f < 3; f++)
		{
			ASSERT_EQ(error::NONE, file->read_uncompressed_video_frame(f, bitmap));
			// Frame f is filled with the byte f + 1, so frame 2 reads as 0xff030303.
			EXPECT_EQ(0xff000000U | (0x010101U * (f + 1)), u32(bitmap.pix(0, 0))) << f;
		}
		// Were both indexes used, there would be six chunks and frame 3 would exist.
		EXPECT_EQ(error::INVALID_FRAME, file->read_uncompressed_video_frame(3, bitmap));
	}
}


// The chunk dump of a file, line by line.
std::vector<std::string> printed_chunks(const std::string &path)
{
	avi_file::ptr file;
	// An EXPECT is used because an ASSERT cannot return from a function that has a result. The
	// check below then hands back an empty list.
	EXPECT_EQ(error::NONE, avi_file::open(path, file));
	if (!file)
		return { };
	// The capture starts after the file is open, so it collects the output of the dump alone.
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_INFO));
	file->printf_chunks();
	std::istringstream text(capture.text(OSD_OUTPUT_CHANNEL_INFO));
	std::vector<std::string> lines;
	for (std::string line; std::getline(text, line); )
		lines.push_back(line);
	return lines;
}


TEST(AviFileRead, PrintChunksIndentsFourSpacesPerLevel)
{
	scratch_dir dir;
	avi_builder b;
	b.hdrl = { chunk("avih", avih_data(1)), strl(strh_data("vids", 1, 10, 1), strf_video(4, 4, 24, 0)) };
	// Seventeen bytes need a second line of hex and one byte of padding, so the next chunk is at
	// 0xE0 + 8 + 17 + 1 = 0xFA.
	b.movi = { { "00db", bytes(17, 0xab) } };
	write_file(dir / "tree.avi", b.build());
	const std::vector<std::string> lines = printed_chunks(dir / "tree.avi");

	// Sizes and the file offsets in brackets are hexadecimal. The 'hdrl' size is 4 for its type,
	// 64 for 'avih' and 124 for 'strl': 192, or C0. The single 01 in the dump is the stream count.
	const std::vector<std::string> expected_start = {
		"chunk = RIFF, size=10A (0)",
		"type = AVI ",
		"    chunk = LIST, size=C0 (C)",
		"    type = hdrl",
		"        chunk = avih, size=38 (18)",
		"           00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ",
		"           00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 ",
		"           00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ",
		"           00 00 00 00 00 00 00 00 ",
		"        chunk = LIST, size=74 (58)",
		"        type = strl",
		"            chunk = strh, size=38 (64)",
	};
	ASSERT_GE(lines.size(), expected_start.size());
	for (std::size_t i = 0; i < expected_start.size(); i++)
		EXPECT_EQ(expected_start[i], lines[i]) << i;

	const auto data = std::find(lines.begin(), lines.end(), "        chunk = 00db, size=11 (E0)");
	ASSERT_NE(lines.end(), data);
	ASSERT_LT(data + 2, lines.end());
	EXPECT_EQ("           AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB ", data[1]);
	EXPECT_EQ("           AB ", data[2]);
	EXPECT_EQ("    chunk = idx1, size=10 (FA)", data[3]);
}


// Lists nested far deeper than any real file are reported, not walked.
TEST(AviFileRead, PrintChunksStopsAtDeepNesting)
{
	scratch_dir dir;
	avi_builder b;
	b.hdrl = { chunk("avih", avih_data(1)), strl(strh_data("vids", 1, 10, 1), strf_video(4, 4, 24, 0)) };
	b.movi = { { "00db", bytes(48, 0) } };
	bytes nested = chunk("JUNK", bytes(2));
	// Every pass wraps the previous result in one more list, so the "JUNK" chunk ends up 1,000
	// levels down.
	for (int level = 0; level < 1000; level++)
		nested = list("LIST", "deep", { nested });
	b.trailer = { nested };
	write_file(dir / "deep.avi", b.build());

	avi_file::ptr file;
	// Opening works because the stray lists are not needed for it; the limit concerns only the
	// walk that prints.
	ASSERT_EQ(error::NONE, avi_file::open(dir / "deep.avi", file));
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_INFO));
	file->printf_chunks();
	const std::string text = capture.text(OSD_OUTPUT_CHANNEL_INFO);
	// Code 6 is the one error_string calls "stack overflow". The innermost chunk must not appear,
	// as the walk ends long before it.
	EXPECT_NE(std::string::npos, text.find("[chunk error 6]\n"));
	EXPECT_EQ(std::string::npos, text.find("chunk = JUNK, size=2 "));
}


// Each list here holds only the header of one claiming the rest of the file:
// walked to its own claimed end, every level would walk all later levels again.
TEST(AviFileRead, PrintChunksBoundsChildrenByTheirParent)
{
	scratch_dir dir;
	avi_builder b;
	b.hdrl = { chunk("avih", avih_data(1)), strl(strh_data("vids", 1, 10, 1), strf_video(4, 4, 24, 0)) };
	b.movi = { { "00db", bytes(48, 0) } };
	constexpr int levels = 16;
	for (int level = 0; level < levels; level++)
	{
		// Twelve bytes in all: an id, a size of almost 2 GiB and a type, with no content behind
		// them.
		bytes claim;
		put_text(claim, "LIST");
		put32(claim, 0x7fffffff);
		put_text(claim, "over");
		b.trailer.push_back(list("LIST", "wrap", { claim }));
	}
	write_file(dir / "claims.avi", b.build());

	int wrappers = 0;
	int claims = 0;
	for (const std::string &line : printed_chunks(dir / "claims.avi"))
	{
		wrappers += (line.find("type = wrap") != std::string::npos) ? 1 : 0;
		claims += (line.find("type = over") != std::string::npos) ? 1 : 0;
	}
	// Each list must be printed exactly once. If a claim were followed past its parent, the count
	// would double with every level, to 65,535 wrappers for 16.
	EXPECT_EQ(levels, wrappers);
	EXPECT_EQ(levels, claims);
}


//-------------------------------------------------
//  Huffman YUV
//-------------------------------------------------

// Run-length coded bit lengths: one byte per run of up to seven, a zero
// run byte followed by the count for longer ones.
bytes length_table(const std::vector<u8> &lengths)
{
	bytes out;
	for (std::size_t i = 0; i < lengths.size(); )
	{
		// A run is capped at 255 because its count has to fit one byte. 256 equal lengths of 8
		// become 8, 255 and then 0x28, a run of one.
		std::size_t run = 1;
		while ((i + run < lengths.size()) && (lengths[i + run] == lengths[i]) && (run < 255))
			run++;
		// The length takes the low five bits and the run the top three, so lengths go up to 31 and
		// short runs up to 7. Zero in the run bits announces a separate count byte.
		if (run <= 7)
			out.push_back(u8(lengths[i] | (run << 5)));
		else
		{
			out.push_back(lengths[i]);
			out.push_back(u8(run));
		}
		i += run;
	}
	return out;
}

bytes huffyuv_strf(u8 predictor, const std::vector<u8> &lengths)
{
	// The same lengths serve all three tables. With 256 equal lengths each table is 3 bytes, which
	// makes 4 + 9 = 13 here; filling up to 16 brings the header to 56 bytes.
	bytes extra = { predictor, 16, 0x20, 0 };
	for (int table = 0; table < 3; table++)
		append(extra, length_table(lengths));
	// tables are read only from a format header of more than 55 bytes
	extra.resize(std::max<std::size_t>(extra.size(), 16), 0);
	return strf_video(4, 1, 16, fourcc("HFYU"), extra);
}

// Symbol k is k zero bits and a one (k < 30); 30 and 31 take 31 bits, so the
// table needs the second lookup.
std::vector<u8> unary_lengths()
{
	// A length of 0 means the symbol has no code. The lengths 1 to 30 and two of 31 use up the
	// code space exactly, so the table counts as complete.
	std::vector<u8> lengths(256, 0);
	for (int k = 0; k < 30; k++)
		lengths[k] = u8(k + 1);
	lengths[30] = 31;
	lengths[31] = 31;
	return lengths;
}

// MSB-first bits packed into little-endian 32-bit words.
class bit_writer
{
public:
	void put(u32 value, int count)
	{
		for (int i = count - 1; i >= 0; i--)
			bit((value >> i) & 1);
	}
	void unary(u32 symbol)
	{
		// The last two symbols share 30 zero bits and differ in the final one: 0 for symbol 30, 1
		// for symbol 31.
		if (symbol >= 30)
		{
			put(0, 30);
			put(symbol - 30, 1);
			return;
		}
		put(0, int(symbol));
		bit(1);
	}
	bytes finish()
	{
		// Fills the last word with zeros. If the bits already end on a word boundary, nothing is
		// added.
		while (m_count != 0)
			bit(0);
		return m_out;
	}

private:
	void bit(u32 b)
	{
		m_word = (m_word << 1) | b;
		if (++m_count == 32)
		{
			// The first bit put is the word's highest and so lands in the fourth byte: a one
			// followed by 31 zeros is stored as 00 00 00 80.
			put32(m_out, m_word);
			m_word = 0;
			m_count = 0;
		}
	}
	bytes m_out;
	u32 m_word = 0;
	int m_count = 0;
};

avi_builder huffyuv_file(const bytes &strf, const bytes &frame)
{
	avi_builder b;
	b.hdrl = { chunk("avih", avih_data(1)), strl(strh_data("vids", 1, 10, 1), strf) };
	b.movi = { { "00dc", frame } };
	return b;
}

TEST(AviFileHuffyuv, LongCodesGoThroughTheSecondLookup)
{
	// 4 x 1: two raw pixels, then pixels 2 and 3 as luma, chroma, luma, chroma
	const u32 symbols[] = { 31, 3, 30, 29 };
	// The codes take 31 + 4 + 31 + 30 = 96 bits, exactly three words, so the frame has no padding.
	bit_writer bits;
	for (u32 s : symbols)
		bits.unary(s);
	bytes frame = { 10, 20, 11, 40 };       // Y0 Cb Y1 Cr
	append(frame, bits.finish());

	scratch_dir dir;
	// Both predictor bytes have to lead to the same pixels.
	for (u8 predictor : { u8(0), u8(0x40) })
	{
		SCOPED_TRACE(int(predictor));
		write_file(dir / "long.avi", huffyuv_file(huffyuv_strf(predictor, unary_lengths()), frame).build());
		avi_file::ptr file;
		ASSERT_EQ(error::NONE, avi_file::open(dir / "long.avi", file));
		bitmap_yuy16 bitmap(4, 1);
		ASSERT_EQ(error::NONE, file->read_video_frame(0, bitmap));
		// left prediction: luma 11+31, 42+30; Cb 20+3, Cr 40+29
		EXPECT_EQ(0x0a14, bitmap.pix(0, 0));
		EXPECT_EQ(0x0b28, bitmap.pix(0, 1));
		// Luma is predicted from the pixel before, chroma from the last value of its own kind.
		// That gives 42 and 23, or 0x2a17, and then 72 and 69, or 0x4845.
		EXPECT_EQ(u16(((11 + 31) << 8) | (20 + 3)), bitmap.pix(0, 2));
		EXPECT_EQ(u16(((11 + 31 + 30) << 8) | (40 + 29)), bitmap.pix(0, 3));
	}
}

TEST(AviFileHuffyuv, TablesAndPrefixesWithoutCodes)
{
	struct table_case
	{
		const char *name;
		u8 predictor;
		std::vector<u8> lengths;
		error open_result;
	};
	// Three codes of two bits cover three quarters of the code space, and the five one-bit codes
	// below are three more than fit. The 256 codes of eight bits fill it exactly.
	std::vector<u8> incomplete(256, 0);       // three codes of two bits
	incomplete[0] = incomplete[1] = incomplete[2] = 2;
	std::vector<u8> overfull(256, 0);         // five codes of one bit
	std::fill_n(overfull.begin(), 5, u8(1));
	std::vector<u8> eights(256, 8);
	const table_case cases[] = {
		{ "median predictor", 2, eights, error::UNSUPPORTED_VIDEO_FORMAT },
		{ "gradient predictor", 1, eights, error::UNSUPPORTED_VIDEO_FORMAT },
		{ "incomplete code", 0, incomplete, error::INVALID_DATA },
		{ "overfull code", 0, overfull, error::INVALID_DATA },
		{ "complete code", 0, eights, error::NONE },
	};

	scratch_dir dir;
	const bytes frame = { 1, 2, 3, 4, 5, 6, 7, 8 };
	for (const table_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		write_file(dir / "table.avi", huffyuv_file(huffyuv_strf(c.predictor, c.lengths), frame).build());
		avi_file::ptr file;
		// The tables are checked when the file is opened, so the frame's content plays no part
		// here.
		EXPECT_EQ(c.open_result, avi_file::open(dir / "table.avi", file));
	}

	// header bytes run out before the third table is complete
	bytes cut = huffyuv_strf(0, unary_lengths());
	// The last byte of the third table is the count of its 224 trailing zeros. Without it the run
	// has no length, and the header's size field claims 143 bytes where 142 are left.
	cut.resize(cut.size() - 1);
	write_file(dir / "cut.avi", huffyuv_file(cut, frame).build());
	avi_file::ptr file;
	EXPECT_EQ(error::INVALID_DATA, avi_file::open(dir / "cut.avi", file));

	// one code of one bit leaves every prefix from 0x8000 uncovered, with no
	// second lookup: a frame reaching one is invalid data
	std::vector<u8> half(256, 0);
	// This table leaves half the code space open and is still accepted, unlike the incomplete one
	// above, so the gap can show only while a frame is decoded.
	half[5] = 1;
	// The first four bytes are the raw pixels. The rest is all ones, so the first prefix is
	// uncovered whatever the order of bytes in the word.
	write_file(dir / "half.avi", huffyuv_file(huffyuv_strf(0, half), bytes_of({ 1, 2, 3, 4, 0xff, 0xff, 0xff, 0xff })).build());
	ASSERT_EQ(error::NONE, avi_file::open(dir / "half.avi", file));
	bitmap_yuy16 bitmap(4, 1);
	EXPECT_EQ(error::INVALID_DATA, file->read_video_frame(0, bitmap));
}

} // anonymous namespace
