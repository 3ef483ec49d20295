// The bitmap utilities: the resampler's two paths, line and quad clipping,
// lines widened into quads, and PNG and JPEG pictures made by netpbm,
// libjpeg's tools and ImageMagick, read back against those tools' own output.
#include "render/rendutil.h"

#include "machine/fileio.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace rendutil_checks {

using vexo_test::quote;
using vexo_test::run;

// Opaque alpha and full channels, so the tests that pass it get the source texels unscaled. The
// first member is the alpha, as the translucent test below shows by setting only that one to 0.5.
constexpr render_color WHITE = { 1.0f, 1.0f, 1.0f, 1.0f };

// The same seed gives the same picture on each run, so a failure can be repeated. All 32 bits are
// random, alpha included, which makes most pixels translucent.
void fill_random(bitmap_argb32 &bitmap, u32 seed)
{
	std::mt19937 random(seed);
	for (s32 y = 0; y < bitmap.height(); ++y)
		for (s32 x = 0; x < bitmap.width(); ++x)
			bitmap.pix(y, x) = u32(random());
}

// Copies the visible pixels row by row into a plain vector, so gtest can compare and print whole
// pictures. Padding beyond the width is left out, and a bitmap with no width or height gives an
// empty vector.
std::vector<u32> pixels_of(const bitmap_argb32 &bitmap)
{
	std::vector<u32> pixels;
	for (s32 y = 0; y < bitmap.height(); ++y)
		for (s32 x = 0; x < bitmap.width(); ++x)
			pixels.push_back(bitmap.pix(y, x));
	return pixels;
}


//**************************************************************************
//  RESAMPLING
//**************************************************************************

TEST(RenderResample, ZeroWideDestinationIsLeftAlone)
{
	// Two rows of four pixels, the last constructor argument being the row stride. The backing
	// memory is compared rather than the bitmap, because pixels_of would return nothing at width
	// zero and the check would pass whatever was written.
	std::vector<u32> memory(8, 0x12345678);
	bitmap_argb32 dest(memory.data(), 0, 2, 4);
	bitmap_argb32 source(3, 3);
	fill_random(source, 1);
	render_resample_argb_bitmap_hq(dest, source, WHITE);
	EXPECT_EQ(std::vector<u32>(8, 0x12345678), memory);
}

TEST(RenderResample, SameSizeCopiesExactlyOnBothPaths)
{
	bitmap_argb32 source(7, 5);
	fill_random(source, 2);
	// The last argument forces the resampling path even where the sizes match and a plain copy
	// would do. Both must give identical pixels, and since the source alpha is random this also
	// shows that it is carried over rather than blended.
	for (bool force : { false, true })
	{
		bitmap_argb32 dest(7, 5);
		render_resample_argb_bitmap_hq(dest, source, WHITE, force);
		EXPECT_EQ(pixels_of(source), pixels_of(dest)) << "force " << force;
	}
}

TEST(RenderResample, OnePixelUpscaledFadesTowardsItsBorders)
{
	// Each of the four pixel centres lies a quarter texel from the centre of the only texel, so
	// its weight is 3/4 on each axis, or 3072 of 4096. 255 * 9 / 16 is 143.4, cut to 143, which is
	// 0x8f. The layout is symmetric, so all four pixels agree.
	bitmap_argb32 source(1, 1);
	source.pix(0) = 0xffffffff;
	bitmap_argb32 dest(2, 2);
	render_resample_argb_bitmap_hq(dest, source, WHITE);
	// each pixel reads the texel at weight 3072 x 3072; outside adds nothing
	EXPECT_EQ(std::vector<u32>(4, 0x8f8f8f8f), pixels_of(dest));
}

TEST(RenderResample, HalvingAveragesEachBlockTruncated)
{
	bitmap_argb32 source(8, 6);
	fill_random(source, 3);
	bitmap_argb32 dest(4, 3);
	render_resample_argb_bitmap_hq(dest, source, WHITE);
	for (s32 y = 0; y < 3; ++y)
	{
		for (s32 x = 0; x < 4; ++x)
		{
			// The expected pixel is built one channel at a time, so no carry can pass from one
			// channel to the next. Alpha is averaged like a colour and does not weigh the others.
			// Four values 1, 2, 2, 2 sum to 7 and give 1, not 2.
			u32 expected = 0;
			for (int shift : { 24, 16, 8, 0 })
			{
				u32 sum = 0;
				for (s32 dy = 0; dy < 2; ++dy)
					for (s32 dx = 0; dx < 2; ++dx)
						sum += (source.pix(2 * y + dy, 2 * x + dx) >> shift) & 0xff;
				expected |= (sum / 4) << shift;
			}
			EXPECT_EQ(expected, dest.pix(y, x)) << x << "," << y;
		}
	}
}

TEST(RenderResample, PartialPixelsWeighByTheirShare)
{
	// three texels onto two pixels: each pixel takes one whole and half of the middle
	bitmap_argb32 source(3, 1);
	source.pix(0, 0) = 0xff000000 | 200;
	source.pix(0, 1) = 0xff000000 | 100;
	source.pix(0, 2) = 0xff000000 | 7;
	bitmap_argb32 dest(2, 1);
	render_resample_argb_bitmap_hq(dest, source, WHITE);
	// Each pixel spans 1.5 texels, so a whole texel counts 2 parts in 3 and the shared one counts
	// 1. The left pixel is 500 / 3, cut to 166, and the right one is 114 / 3 = 38. Different end
	// values would expose swapped weights.
	EXPECT_EQ(0xff000000U | ((2 * 200 + 100) / 3), dest.pix(0, 0));
	EXPECT_EQ(0xff000000U | ((100 + 2 * 7) / 3), dest.pix(0, 1));
}

TEST(RenderResample, TranslucentColourBlendsOverTheDestination)
{
	bitmap_argb32 source(2, 2);
	source.fill(0xffffffff, source.cliprect());
	for (bool force : { false, true })
	{
		// The result depends on what the destination held before, so each path starts from a fresh
		// opaque black bitmap.
		bitmap_argb32 dest(2, 2);
		dest.fill(0xff000000, dest.cliprect());
		render_resample_argb_bitmap_hq(dest, source, render_color{ 0.5f, 1.0f, 1.0f, 1.0f }, force);
		// Half of 255 is cut to 127. White over black therefore gives 0x7f in the colours, while
		// the two alpha halves add up to 127 + 127 = 254, which is why the alpha is 0xfe and not
		// 0xff.
		EXPECT_EQ(std::vector<u32>(4, 0xfe7f7f7f), pixels_of(dest)) << "force " << force;
	}
}


//**************************************************************************
//  CLIPPING
//**************************************************************************

TEST(RenderClip, Lines)
{
	render_bounds const clip{ 0, 0, 10, 10 };
	// A line's bounds are its two end points in drawing order, so x1 or y1 may be the smaller
	// value. The expected bounds matter only when outside is false.
	struct row { const char *what; render_bounds line; bool outside; render_bounds expected; };
	row const rows[] =
	{
		{ "inside", { 1, 2, 9, 8 }, false, { 1, 2, 9, 8 } },
		{ "on the edges", { 0, 0, 10, 10 }, false, { 0, 0, 10, 10 } },
		{ "beyond the right", { 11, 0, 12, 10 }, true, { } },
		{ "beyond the top", { 0, -1, 10, -5 }, true, { } },
		{ "across from left to right", { -5, 5, 15, 5 }, false, { 0, 5, 10, 5 } },
		{ "from below through the corner regions", { -2, 12, 12, -2 }, false, { 0, 10, 10, 0 } },
		{ "past the corner", { -1, 5, 5, -1 }, false, { 0, 4, 4, 0 } },
		{ "missing the corner", { -1, 0.5f, 0.5f, -1 }, true, { } },
	};
	for (const row &r : rows)
	{
		// Clipping rewrites the line in place, so it works on a copy and the table stays constant.
		// A true result means that nothing of the line is left to draw.
		render_bounds line = r.line;
		EXPECT_EQ(r.outside, render_clip_line(&line, &clip)) << r.what;
		// For a rejected line only the return value is checked; its coordinates are left
		// unspecified. The last two rows show why end points alone cannot decide: both lines run
		// from left of the clip to above it, but x + y = 4 crosses the corner and x + y = -0.5
		// passes outside it.
		if (r.outside)
			continue;
		EXPECT_FLOAT_EQ(r.expected.x0, line.x0) << r.what;
		EXPECT_FLOAT_EQ(r.expected.y0, line.y0) << r.what;
		EXPECT_FLOAT_EQ(r.expected.x1, line.x1) << r.what;
		EXPECT_FLOAT_EQ(r.expected.y1, line.y1) << r.what;
	}
}

TEST(RenderClip, QuadsAndTheirTextureCoordinates)
{
	render_bounds const clip{ 10, 10, 20, 20 };
	// The corners are listed top left, top right, bottom left, bottom right, so u grows to the
	// right and v grows downwards.
	render_quad_texuv const unit = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };

	render_bounds away{ 21, 10, 30, 20 };
	render_quad_texuv coords = unit;
	EXPECT_TRUE(render_clip_quad(&away, &clip, &coords));
	// A rejected quad keeps its left edge at 21 instead of being pulled to the clip's edge at 20.
	EXPECT_EQ(21.0f, away.x0);

	// the right edge on the clip's left edge: kept, zero wide
	render_bounds touching{ 0, 10, 10, 20 };
	// The coordinates are changed along with the bounds, so they are reset before each call that
	// uses them.
	coords = unit;
	EXPECT_FALSE(render_clip_quad(&touching, &clip, &coords));
	EXPECT_EQ(10.0f, touching.x0);
	EXPECT_EQ(10.0f, touching.x1);
	// All ten units of width are cut from the left, so the left u moves the full way from 0 to 1
	// and meets the right one.
	EXPECT_FLOAT_EQ(coords.tl.u, coords.tr.u);
	EXPECT_FLOAT_EQ(1.0f, coords.tl.u);

	// a quad twice the clip's size keeps its middle half of the texture
	render_bounds big{ 5, 5, 25, 25 };
	coords = unit;
	EXPECT_FALSE(render_clip_quad(&big, &clip, &coords));
	EXPECT_EQ(10.0f, big.x0);
	EXPECT_EQ(20.0f, big.y1);
	// The quad is 20 wide and loses 5 on each side, and 5 / 20 = 0.25 of the texture goes with
	// each cut.
	EXPECT_FLOAT_EQ(0.25f, coords.tl.u);
	EXPECT_FLOAT_EQ(0.25f, coords.tl.v);
	EXPECT_FLOAT_EQ(0.75f, coords.br.u);
	EXPECT_FLOAT_EQ(0.75f, coords.br.v);

	render_bounds plain{ 5, 5, 25, 25 };
	// Texture coordinates are optional; with a null pointer only the bounds are clipped.
	EXPECT_FALSE(render_clip_quad(&plain, &clip, nullptr));
	EXPECT_EQ(10.0f, plain.y0);
}

TEST(RenderClip, LinesWidenedIntoQuads)
{
	// Start and end each hold the two corners at one end of the line, not a rectangle.
	struct row { const char *what; render_bounds line; float width, extension; render_bounds start, end; };
	// Half of width 2 along a diagonal unit vector. A point has no direction of its own, so it is
	// widened along the diagonal, and its extension of 3 plays no part: the corners lie 2 * d,
	// about 1.414, from the centre. In the vertical row the extension of 4 is split, 2 at each
	// end.
	float const d = 1.0f * 0.70710677f;
	row const rows[] =
	{
		{ "horizontal", { 0, 0, 10, 0 }, 2, 0, { 0, 1, 0, -1 }, { 10, 1, 10, -1 } },
		{ "vertical, extended", { 0, 0, 0, 10 }, 2, 4, { -1, -2, 1, -2 }, { -1, 12, 1, 12 } },
		{ "a point", { 5, 5, 5, 5 }, 2, 3, { 5 - d - d, 5 - d + d, 5 - d + d, 5 - d - d }, { 5 + d - d, 5 + d + d, 5 + d + d, 5 + d - d } },
	};
	for (const row &r : rows)
	{
		render_bounds start, end;
		render_line_to_quad(&r.line, r.width, r.extension, &start, &end);
		for (auto [got, want] : { std::pair(start, r.start), std::pair(end, r.end) })
		{
			EXPECT_FLOAT_EQ(want.x0, got.x0) << r.what;
			EXPECT_FLOAT_EQ(want.y0, got.y0) << r.what;
			EXPECT_FLOAT_EQ(want.x1, got.x1) << r.what;
			EXPECT_FLOAT_EQ(want.y1, got.y1) << r.what;
		}
	}
}


//**************************************************************************
//  PICTURES
//**************************************************************************

// Pictures made by the tools in a scratch folder, found through it as a
// search path.
class RenderPicture : public ::testing::Test
{
protected:
	// The picture size goes into the headers written below and into the pixel counts the tests
	// expect, 40 * 30 = 1200.
	static constexpr int WIDTH = 40;
	static constexpr int HEIGHT = 30;

	void SetUp() override
	{
		// GTEST_SKIP returns from SetUp and keeps the test body from running, so a machine without
		// the tools reports a skip and not a failure.
		for (const char *tool : { "pnmtopng", "pngtopam", "convert", "cjpeg", "djpeg" })
			if (!vexo_test::have_command(tool))
				GTEST_SKIP() << tool << " is not installed";

		// enough colours that pnmtopng keeps RGB and grey with alpha, and few for a palette
		std::mt19937 random(7);
		// All calls draw from the one generator, so adding or reordering them changes the contents
		// of every file written afterwards.
		auto const bytes = [&random] (std::size_t count) { std::string s; while (count--) s.push_back(char(random())); return s; };
		std::string const header = std::to_string(WIDTH) + " " + std::to_string(HEIGHT) + " 255\n";
		m_dir.write("rgb.ppm", "P6 " + header + bytes(WIDTH * HEIGHT * 3));
		m_dir.write("grey.pgm", "P5 " + header + bytes(WIDTH * HEIGHT));
		m_dir.write("alpha.pgm", "P5 " + header + bytes(WIDTH * HEIGHT));
		std::string palette;
		std::string const colours = bytes(6 * 3);
		// Each pixel picks one of six three-byte colours, so at most six colours occur and a
		// palette suffices.
		for (int i = 0; i < WIDTH * HEIGHT; ++i)
			palette += colours.substr(3 * (random() % 6), 3);
		m_dir.write("pal.ppm", "P6 " + header + palette);
		std::string wide;
		// Two bytes make one sample, high byte first, as PGM stores values above 255. Both bytes
		// are made odd, though only the low one matters here.
		for (char c : bytes(WIDTH * HEIGHT * 2))
			wide.push_back(char(c | 1));  // odd low bytes keep all 16 bits
		m_dir.write("grey16.pgm", "P5 " + std::to_string(WIDTH) + " " + std::to_string(HEIGHT) + " 65535\n" + wide);
	}

	// Runs a shell command inside the scratch folder and returns what it printed, which may be
	// binary. A failure is recorded but does not stop the test, so callers check sizes before they
	// rely on the output.
	std::string make(const std::string &command)
	{
		vexo_test::command_result const result = run("cd " + quote(m_dir.path()) + " && " + command + " 2>/dev/null");
		EXPECT_TRUE(result.ok()) << command;
		return result.output;
	}

	emu_file file() { return emu_file(m_dir.path(), OPEN_FLAG_READ); }

	// Turns bytes in the order R, G, B, A into 0xAARRGGBB pixels, so 10 20 30 ff becomes
	// 0xff102030. The cast to u8 stops bytes above 0x7f from being sign-extended into the other
	// channels.
	static std::vector<u32> rgba_to_pixels(const std::string &rgba)
	{
		std::vector<u32> pixels;
		for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4)
		{
			auto const c = [&rgba, i] (int n) { return u32(u8(rgba[i + n])); };
			pixels.push_back((c(3) << 24) | (c(0) << 16) | (c(1) << 8) | c(2));
		}
		return pixels;
	}

	vexo_test::temp_dir m_dir;
};

TEST_F(RenderPicture, PngKindsLoadAsConvertPrintsThem)
{
	make("pnmtopng grey.pgm > grey.png && pnmtopng -interlace grey.pgm > grey-i.png"
		" && pnmtopng rgb.ppm > rgb.png && pnmtopng -interlace rgb.ppm > rgb-i.png"
		" && pnmtopng -alpha=alpha.pgm rgb.ppm > rgba.png && pnmtopng -interlace -alpha=alpha.pgm rgb.ppm > rgba-i.png"
		" && pnmtopng -alpha=alpha.pgm grey.pgm > ga.png && pnmtopng -interlace -alpha=alpha.pgm grey.pgm > ga-i.png"
		" && pnmtopng pal.ppm > pal.png && pnmtopng -interlace pal.ppm > pal-i.png");
	struct row { const char *name; bool alpha; };
	row const rows[] = { { "grey", false }, { "rgb", false }, { "rgba", true }, { "ga", true }, { "pal", false } };
	for (const row &r : rows)
	{
		for (const char *suffix : { ".png", "-i.png" })
		{
			std::string const name = std::string(r.name) + suffix;
			std::vector<u32> const expected = rgba_to_pixels(make("convert " + name + " rgba:-"));
			bitmap_argb32 bitmap;
			emu_file f = file();
			// The return value tells whether the picture has translucent pixels, not whether it
			// loaded. An opaque picture gives false as well, so the size and pixels below are what
			// prove success.
			EXPECT_EQ(r.alpha, render_load_png(bitmap, f, nullptr, name.c_str())) << name;
			ASSERT_EQ(WIDTH, bitmap.width()) << name;
			EXPECT_EQ(expected, pixels_of(bitmap)) << name;
		}
	}
}

TEST_F(RenderPicture, PngMergedAsAlphaWeighsTheChannels)
{
	make("pnmtopng grey.pgm > grey.png && pnmtopng -interlace grey.pgm > grey-i.png"
		" && pnmtopng rgb.ppm > rgb.png && pnmtopng -interlace rgb.ppm > rgb-i.png"
		" && pnmtopng -alpha=alpha.pgm rgb.ppm > rgba.png && pnmtopng -interlace -alpha=alpha.pgm rgb.ppm > rgba-i.png"
		" && pnmtopng -alpha=alpha.pgm grey.pgm > ga.png && pnmtopng -interlace -alpha=alpha.pgm grey.pgm > ga-i.png"
		" && pnmtopng pal.ppm > pal.png && pnmtopng -interlace pal.ppm > pal-i.png");
	// The script prints one brightness per pixel. Grey passes through, and colour uses weights
	// that sum to 1000, so white stays 255 while pure red gives 222 * 255 / 1000, cut to 56. The
	// header pattern ends in a single whitespace byte, because the pixel data after it may itself
	// begin with such a byte. pngtopam leaves out the alpha channel by default, so only the
	// colours count.
	std::string const weigh = "python3 -c " + quote(
			"import re, sys\n"
			"d = sys.stdin.buffer.read()\n"
			"m = re.match(rb'(P[56])\\s+\\d+\\s+\\d+\\s+\\d+\\s', d)\n"
			"px = d[m.end():]\n"
			"if m.group(1) == b'P5':\n"
			"    print(' '.join(str(v) for v in px))\n"
			"else:\n"
			"    print(' '.join(str((222 * px[i] + 707 * px[i + 1] + 71 * px[i + 2]) // 1000) for i in range(0, len(px), 3)))\n");
	for (const char *name : { "grey", "rgb", "rgba", "ga", "pal" })
	{
		for (const char *suffix : { ".png", "-i.png" })
		{
			std::string const file_name = std::string(name) + suffix;
			std::istringstream values(make("pngtopam " + file_name + " | " + weigh));
			std::vector<u32> expected;
			// The brightness becomes the alpha, and the colour already in the bitmap has to
			// survive the merge.
			for (u32 v; values >> v; )
				expected.push_back((v << 24) | 0x123456);
			// Stops here if the pipeline printed too little, so an empty list is not taken for the
			// expected picture.
			ASSERT_EQ(std::size_t(WIDTH * HEIGHT), expected.size()) << file_name;

			bitmap_argb32 bitmap(WIDTH, HEIGHT);
			bitmap.fill(0xff123456, bitmap.cliprect());
			emu_file f = file();
			EXPECT_TRUE(render_load_png(bitmap, f, nullptr, file_name.c_str(), true)) << file_name;
			EXPECT_EQ(expected, pixels_of(bitmap)) << file_name;
		}
	}
}

TEST_F(RenderPicture, PngMergeRefusals)
{
	make("pnmtopng grey.pgm > grey.png && pnmtopng grey16.pgm > grey16.png"
		" && ppmmake white 40 30 | pnmtopng > white.png && head -c 300 grey.png > damaged.png");

	struct row { const char *what; const char *name; s32 width; bool merge; const char *message; };
	row const rows[] =
	{
		{ "another size", "grey.png", WIDTH + 1, true, "" },
		{ "opaque white", "white.png", WIDTH, true, "" },
		{ "16 bits", "grey16.png", WIDTH, true, "grey16.png: Unsupported bit depth 16 (8 bit max)\n" },
		{ "damaged, merging", "damaged.png", WIDTH, true, "damaged.png: Error reading PNG file\n" },
		{ "damaged", "damaged.png", WIDTH, false, "damaged.png: Error reading PNG file\n" },
		{ "missing", "missing.png", WIDTH, false, "" },
	};
	for (const row &r : rows)
	{
		bitmap_argb32 bitmap(r.width, HEIGHT);
		// A fill with its own alpha and colour makes any write by a refused merge visible.
		bitmap.fill(0x80abcdef, bitmap.cliprect());
		osd_output_capture capture;
		emu_file f = file();
		EXPECT_FALSE(render_load_png(bitmap, f, nullptr, r.name, r.merge)) << r.what;
		EXPECT_EQ(r.message, capture.text(OSD_OUTPUT_CHANNEL_ERROR)) << r.what;
		// A failed plain load must leave the bitmap empty, whereas a refused merge must leave the
		// caller's pixels as they were, even when the file breaks off partway. White is excepted
		// from that check: it is a valid merge that returns false because every resulting alpha is
		// 255.
		if (!r.merge)
		{
			EXPECT_FALSE(bitmap.valid()) << r.what;
		}
		else if (std::string(r.what) != "opaque white")
		{
			EXPECT_EQ(std::vector<u32>(std::size_t(r.width) * HEIGHT, 0x80abcdef), pixels_of(bitmap)) << r.what;
		}
	}
}

TEST_F(RenderPicture, JpegLoadsAsDjpegDecodesIt)
{
	make("cjpeg -quality 85 rgb.ppm > rgb.jpg && cjpeg -grayscale grey.pgm > grey.jpg && mkdir sub && cp rgb.jpg sub/in.jpg");
	struct row { const char *dir; const char *name; const char *source; };
	// The third row loads a copy through the directory argument, while djpeg still reads the
	// original of the same picture.
	row const rows[] = { { nullptr, "rgb.jpg", "rgb.jpg" }, { nullptr, "grey.jpg", "grey.jpg" }, { "sub", "in.jpg", "rgb.jpg" } };
	for (const row &r : rows)
	{
		std::string const pnm = make(std::string("djpeg -pnm ") + r.source);
		std::istringstream in(pnm);
		std::string magic;
		int w, h, maxval;
		in >> magic >> w >> h >> maxval;
		// Takes exactly the one whitespace byte after the header. The stream iterators then read
		// raw bytes, where the >> operator would skip pixel values that happen to be whitespace.
		in.get();
		std::string const data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		// djpeg writes P5 for a grey picture and P6 for colour. A grey value is repeated in all
		// three channels below.
		int const components = (magic == "P5") ? 1 : 3;
		ASSERT_EQ(std::size_t(w) * h * components, data.size());
		std::vector<u32> expected;
		for (std::size_t i = 0; i < data.size(); i += components)
		{
			u32 const r0 = u8(data[i]);
			u32 const g0 = (components == 3) ? u8(data[i + 1]) : r0;
			u32 const b0 = (components == 3) ? u8(data[i + 2]) : r0;
			expected.push_back(0xff000000 | (r0 << 16) | (g0 << 8) | b0);
		}

		bitmap_argb32 bitmap;
		emu_file f = file();
		render_load_jpeg(bitmap, f, r.dir, r.name);
		ASSERT_EQ(w, bitmap.width()) << r.name;
		EXPECT_EQ(expected, pixels_of(bitmap)) << r.name;
	}
}

TEST_F(RenderPicture, JpegFailuresLeaveAnEmptyBitmap)
{
	make("convert rgb.ppm -colorspace CMYK cmyk.jpg && cjpeg rgb.ppm > rgb.jpg && head -c 600 rgb.jpg > short.jpg"
		" && printf 'not a picture' > text.jpg && mkdir dir && cp cmyk.jpg dir/");
	// The CMYK messages are given in full, but for the damaged files only the leading file name is
	// fixed.
	struct row { const char *dir; const char *name; const char *message; };
	row const rows[] =
	{
		{ nullptr, "cmyk.jpg", "Cannot read JPEG data from cmyk.jpg file.\n" },
		{ "dir", "cmyk.jpg", "Cannot read JPEG data from dir/cmyk.jpg file.\n" },
		{ nullptr, "short.jpg", "short.jpg: " },
		{ nullptr, "text.jpg", "text.jpg: " },
		{ nullptr, "missing.jpg", "" },
	};
	for (const row &r : rows)
	{
		// Starting from a valid bitmap proves that the loader itself empties it.
		bitmap_argb32 bitmap(4, 4);
		osd_output_capture capture;
		emu_file f = file();
		render_load_jpeg(bitmap, f, r.dir, r.name);
		EXPECT_FALSE(bitmap.valid()) << r.name;
		std::string const message = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
		// Position 0 means that the output begins with the expected text. An empty text matches
		// anything, so the count below is what shows that a missing file stays silent.
		EXPECT_EQ(0U, message.find(r.message)) << r.name << ": " << message;
		EXPECT_EQ(*r.message ? 1 : 0, capture.count(OSD_OUTPUT_CHANNEL_ERROR)) << r.name;
	}
}

TEST_F(RenderPicture, DetectionAndNamesOutsideTheSearchPath)
{
	make("pnmtopng grey.pgm > grey.png && cjpeg rgb.ppm > rgb.jpg && mkdir inner && cp grey.png inner/");
	emu_file f = file();
	EXPECT_EQ(IMAGE_KIND_PNG, render_detect_image(f, nullptr, "grey.png"));
	EXPECT_EQ(IMAGE_KIND_OTHER, render_detect_image(f, nullptr, "rgb.jpg"));
	EXPECT_EQ(IMAGE_KIND_ERROR, render_detect_image(f, nullptr, "missing.png"));
	// Detection closes the file after success and failure alike, which lets the same object be
	// used for all three calls.
	EXPECT_FALSE(f.is_open());

	// from inside the folder, "../grey.png" would be a real file
	emu_file inner(m_dir.file("inner"), OPEN_FLAG_READ);
	bitmap_argb32 bitmap;
	// Grey has no alpha, so false is the right answer for a good load too; the valid bitmap shows
	// that this folder and name do work before the refused names are tried.
	EXPECT_FALSE(render_load_png(bitmap, inner, nullptr, "grey.png"));
	EXPECT_TRUE(bitmap.valid());
	// Kept in a named string because the table below stores only a pointer into it.
	std::string const absolute = m_dir.file("grey.png");
	struct row { const char *dir; const char *name; };
	row const rows[] =
	{
		{ nullptr, "../grey.png" }, { "..", "grey.png" }, { nullptr, "x/../../grey.png" }, { nullptr, "..\\grey.png" },
		{ nullptr, absolute.c_str() }, { nullptr, "socket.localhost:9" }, { nullptr, "domain.render" },
		{ nullptr, "/dev/pts/ptmx" },
	};
	for (const row &r : rows)
	{
		osd_output_capture capture;
		bitmap_argb32 refused;
		EXPECT_FALSE(render_load_png(refused, inner, r.dir, r.name)) << r.name;
		EXPECT_FALSE(refused.valid()) << r.name;
		render_load_jpeg(refused, inner, r.dir, r.name);
		EXPECT_EQ(IMAGE_KIND_ERROR, render_detect_image(inner, r.dir, r.name)) << r.name;
		// One warning for each of the three calls, and no error, so a refused name can be told
		// from a picture that fails to decode.
		EXPECT_EQ(3, capture.count(OSD_OUTPUT_CHANNEL_WARNING)) << r.name;
		EXPECT_EQ(0, capture.count(OSD_OUTPUT_CHANNEL_ERROR)) << r.name;
	}
}

} // namespace rendutil_checks
} // anonymous namespace
