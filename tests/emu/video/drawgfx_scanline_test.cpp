// Row copies into screen bitmaps: all eighteen routines against a reference
// of the value table and the two priority forms, with every byte of the
// bitmaps around the span checked; every pen of a full 16-bit table; and the
// ZN GPU's 15-bit display path against ffmpeg's own conversion.
#include "video/drawgfx.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using vexo_test::quote;
using vexo_test::run;
using vexo_test::temp_dir;

enum class form { plain, test, stamp };

struct priority_args
{
	u32 test_mask = 0;
	u8 code = 0;
	u8 stamp_mask = 0xff;
};

#define SCANLINE_CALL(bits) \
	switch (f) \
	{ \
	case form::plain: draw_scanline##bits(dest, x, y, length, src, pens); return; \
	case form::test: prio_draw_scanline##bits(dest, x, y, length, src, pens, priority, p.test_mask); return; \
	case form::stamp: primask_draw_scanline##bits(dest, x, y, length, src, pens, priority, p.code, p.stamp_mask); return; \
	}

template <typename Source, typename Bitmap>
void draw(form f, Bitmap &dest, s32 x, s32 y, s32 length, const Source *src, const u32 *pens, bitmap_ind8 &priority, const priority_args &p)
{
	if constexpr (std::is_same_v<Source, u8>)
		SCANLINE_CALL(8)
	else if constexpr (std::is_same_v<Source, u16>)
		SCANLINE_CALL(16)
	else
		SCANLINE_CALL(32)
}

#undef SCANLINE_CALL

// Written from the rules, not from the loops: the value of the table (the
// pen, or the source value, cut to the pixel type), then the form.
template <typename Pixel>
void reference_draw(form f, Pixel *dst, u8 *pri, s32 length, const std::vector<u32> &src, const u32 *pens, const priority_args &p)
{
	for (s32 i = 0; i < length; i++)
	{
		const Pixel value = Pixel(pens ? pens[src[i]] : src[i]);
		if (f == form::plain)
			dst[i] = value;
		else if (f == form::test)
		{
			const u32 widened = p.test_mask | 0x80000000U;
			if (!(widened & (u32(1) << (pri[i] & 31))))
				dst[i] = value;
			pri[i] = 31;
		}
		else
		{
			dst[i] = value;
			pri[i] = (pri[i] & p.stamp_mask) | p.code;
		}
	}
}

template <typename Bitmap>
u8 *storage_of(Bitmap &bitmap)
{
	return const_cast<u8 *>(static_cast<const u8 *>(bitmap.storage()));
}

template <typename Bitmap>
std::vector<u8> bytes_of(Bitmap &bitmap)
{
	const u8 *const start = storage_of(bitmap);
	return std::vector<u8>(start, start + bitmap.storage_bytes());
}

// Small bitmaps with slop on every side, filled with noise so that every
// byte around the span, in the slop and in the rows above and below, guards.
constexpr s32 k_width = 24;
constexpr s32 k_height = 3;
constexpr s32 k_x = 3;
constexpr s32 k_y = 1;
const std::vector<s32> k_lengths = { -1, 0, 1, 2, 3, 4, 5, 17 };

template <typename Bitmap>
void fill_noise(Bitmap &bitmap, std::mt19937 &random)
{
	u8 *const start = storage_of(bitmap);
	for (u32 i = 0; i < bitmap.storage_bytes(); i++)
		start[i] = u8(random());
}

// One draw and its reference on copies of the same noisy bitmaps; the whole
// storage of both bitmaps must match byte for byte.
template <typename Source, typename Bitmap>
void check_draw(form f, s32 length, const std::vector<u32> &src, const u32 *pens, const priority_args &p, const std::vector<u8> &priorities, std::mt19937 &random)
{
	using pixel = typename Bitmap::pixel_t;
	Bitmap dest(k_width, k_height, 4, 1);
	bitmap_ind8 priority(k_width, k_height, 2, 1);
	ASSERT_GT(dest.rowpixels(), dest.width());
	fill_noise(dest, random);
	fill_noise(priority, random);
	for (std::size_t i = 0; i < priorities.size(); i++)
		priority.pix(k_y, k_x + s32(i)) = priorities[i];

	Bitmap expected(k_width, k_height, 4, 1);
	bitmap_ind8 expected_priority(k_width, k_height, 2, 1);
	std::memcpy(storage_of(expected), storage_of(dest), dest.storage_bytes());
	std::memcpy(storage_of(expected_priority), storage_of(priority), priority.storage_bytes());
	reference_draw<pixel>(f, &expected.pix(k_y, k_x), &expected_priority.pix(k_y, k_x), length, src, pens, p);

	const std::vector<Source> source_run(src.begin(), src.end());
	draw<Source>(f, dest, k_x, k_y, length, source_run.data(), pens, priority, p);
	EXPECT_EQ(bytes_of(dest), bytes_of(expected));
	EXPECT_EQ(bytes_of(priority), bytes_of(expected_priority));
}

std::vector<u32> pen_table()
{
	std::mt19937 random(31);
	std::vector<u32> pens(65536);
	for (u32 &pen : pens)
		pen = u32(random());
	return pens;
}

struct form_case
{
	const char *name;
	form f;
	priority_args p;
};

const form_case k_forms[] = {
	{ "plain", form::plain, { } },
	{ "test mask 0", form::test, { 0, 0, 0 } },
	{ "test mask 0x4", form::test, { 0x4, 0, 0 } },
	{ "test mask 0x5a5a0ff0", form::test, { 0x5a5a0ff0, 0, 0 } },
	{ "test mask all", form::test, { 0xffffffff, 0, 0 } },
	{ "stamp 0 0xff", form::stamp, { 0, 0x00, 0xff } },
	{ "stamp 0 0x0f", form::stamp, { 0, 0x00, 0x0f } },
	{ "stamp 0x08 0xf0", form::stamp, { 0, 0x08, 0xf0 } },
	{ "stamp 0x01 0xff", form::stamp, { 0, 0x01, 0xff } },
	{ "stamp 0x10 0x0f", form::stamp, { 0, 0x10, 0x0f } },
};

// every form and length, with and without a table, over random source
// values of the full width and random priority values
template <typename Source, typename Bitmap>
void sweep(const std::vector<u32> &pens)
{
	std::mt19937 random(sizeof(Source) * 10 + sizeof(typename Bitmap::pixel_t));
	for (const form_case &c : k_forms)
		for (const s32 length : k_lengths)
			for (const bool with_pens : { false, true })
			{
				SCOPED_TRACE(testing::Message() << c.name << ", length " << length << (with_pens ? ", pen table" : ", no table"));
				const u32 limit = (with_pens && sizeof(Source) == 4) ? 0xffff : u32(Source(~0U));
				std::vector<u32> src(32);
				std::vector<u8> priorities(32);
				for (u32 &value : src)
					value = u32(random()) & limit;
				for (u8 &value : priorities)
					value = u8(random());
				check_draw<Source, Bitmap>(c.f, length, src, with_pens ? pens.data() : nullptr, c.p, priorities, random);
			}
}

TEST(DrawScanline, EveryRoutineMatchesTheReference)
{
	const std::vector<u32> pens = pen_table();
	{ SCOPED_TRACE("8 into ind16"); sweep<u8, bitmap_ind16>(pens); }
	{ SCOPED_TRACE("8 into rgb32"); sweep<u8, bitmap_rgb32>(pens); }
	{ SCOPED_TRACE("16 into ind16"); sweep<u16, bitmap_ind16>(pens); }
	{ SCOPED_TRACE("16 into rgb32"); sweep<u16, bitmap_rgb32>(pens); }
	{ SCOPED_TRACE("32 into ind16"); sweep<u32, bitmap_ind16>(pens); }
	{ SCOPED_TRACE("32 into rgb32"); sweep<u32, bitmap_rgb32>(pens); }
}

// Rows with their outcome written out: the priority values under the span,
// and for each pixel whether it is drawn and the priority it leaves.
struct priority_row
{
	const char *name;
	form f;
	priority_args p;
	std::vector<u8> before;
	std::vector<bool> drawn;
	std::vector<u8> after;
};

std::vector<priority_row> priority_rows()
{
	std::vector<u8> low(31);
	for (u8 i = 0; i < 31; i++)
		low[i] = i;
	return {
		{ "test mask 0 over 0 to 30", form::test, { 0, 0, 0 }, low, std::vector<bool>(31, true), std::vector<u8>(31, 31) },
		{ "test mask 0 over 31 and 63", form::test, { 0, 0, 0 }, { 31, 63 }, { false, false }, { 31, 31 } },
		{ "test mask 0x4 over 2, 34 and 1", form::test, { 0x4, 0, 0 }, { 2, 34, 1 }, { false, false, true }, { 31, 31, 31 } },
		{ "stamp 0x08 0xf0 over 0x35", form::stamp, { 0, 0x08, 0xf0 }, { 0x35 }, { true }, { 0x38 } },
		{ "stamp 0x01 0xff over 0x40", form::stamp, { 0, 0x01, 0xff }, { 0x40 }, { true }, { 0x41 } },
		{ "stamp 0x10 0x0f over 0x23", form::stamp, { 0, 0x10, 0x0f }, { 0x23 }, { true }, { 0x13 } },
		{ "stamp 0 0xff keeps every value", form::stamp, { 0, 0, 0xff }, { 0x00, 0x1f, 0x80, 0xff, 0x55 }, std::vector<bool>(5, true), { 0x00, 0x1f, 0x80, 0xff, 0x55 } },
	};
}

template <typename Source, typename Bitmap>
void check_priority_row(const priority_row &row, const u32 *pens)
{
	const s32 length = s32(row.before.size());
	Bitmap dest(k_width + 16, k_height, 4, 1);
	bitmap_ind8 priority(k_width + 16, k_height, 2, 1);
	dest.fill(0x5555, dest.cliprect());
	for (s32 i = 0; i < length; i++)
		priority.pix(k_y, k_x + i) = row.before[i];

	std::vector<Source> src(length);
	for (s32 i = 0; i < length; i++)
		src[i] = Source(0x40 + i);
	draw<Source>(row.f, dest, k_x, k_y, length, src.data(), pens, priority, row.p);
	for (s32 i = 0; i < length; i++)
	{
		SCOPED_TRACE(testing::Message() << "pixel " << i);
		const u32 value = u32(typename Bitmap::pixel_t(pens ? pens[src[i]] : src[i]));
		EXPECT_EQ(u32(dest.pix(k_y, k_x + i)), row.drawn[i] ? value : 0x5555U);
		EXPECT_EQ(priority.pix(k_y, k_x + i), row.after[i]);
	}

	// once covered by a priority test, nothing is drawn there again
	if (row.f != form::test)
		return;
	const std::vector<u8> before(bytes_of(dest));
	std::vector<Source> other(length, Source(0x21));
	draw<Source>(row.f, dest, k_x, k_y, length, other.data(), pens, priority, row.p);
	EXPECT_EQ(bytes_of(dest), before);
	for (s32 i = 0; i < length; i++)
		EXPECT_EQ(priority.pix(k_y, k_x + i), 31);
}

TEST(DrawScanline, PriorityFormsDecideAndMarkAsTheRulesSay)
{
	const std::vector<u32> pens = pen_table();
	for (const priority_row &row : priority_rows())
		for (const u32 *table : { static_cast<const u32 *>(nullptr), pens.data() })
		{
			SCOPED_TRACE(testing::Message() << row.name << (table ? ", pen table" : ", no table"));
			check_priority_row<u8, bitmap_ind16>(row, table);
			check_priority_row<u8, bitmap_rgb32>(row, table);
			check_priority_row<u16, bitmap_ind16>(row, table);
			check_priority_row<u16, bitmap_rgb32>(row, table);
			check_priority_row<u32, bitmap_ind16>(row, table);
			check_priority_row<u32, bitmap_rgb32>(row, table);
		}
}

// The stamp with code 0 and mask 0xff is the plain form and leaves even an
// odd priority bitmap alone.
TEST(DrawScanline, NeutralStampIsThePlainForm)
{
	const std::vector<u32> pens = pen_table();
	std::vector<u16> src(17);
	for (std::size_t i = 0; i < src.size(); i++)
		src[i] = u16(0x1234 * (i + 1));
	bitmap_rgb32 plain(k_width, k_height, 4, 1);
	bitmap_rgb32 stamped(k_width, k_height, 4, 1);
	bitmap_ind8 priority(k_width, k_height, 2, 1);
	std::mt19937 random(7);
	fill_noise(priority, random);
	const std::vector<u8> priority_before(bytes_of(priority));

	draw_scanline16(plain, k_x, k_y, 17, src.data(), pens.data());
	primask_draw_scanline16(stamped, k_x, k_y, 17, src.data(), pens.data(), priority, 0, 0xff);
	EXPECT_EQ(bytes_of(stamped), bytes_of(plain));
	EXPECT_EQ(bytes_of(priority), priority_before);
}

// The widths as they land, with and without a table.
TEST(DrawScanline, ValuesLandCutOrWidened)
{
	bitmap_ind16 ind16(8, 2);
	bitmap_rgb32 rgb32(8, 2);
	bitmap_ind8 priority(8, 2);
	std::vector<u32> pens(0x10006, 0);
	pens[5] = 0x10005;
	pens[0xff] = 0xabcd1234;
	pens[0x10005] = 0x00fe0007;

	const u8 byte_ff = 0xff;
	const u16 five16 = 5;
	const u32 five32 = 5;
	const u32 wide32 = 0x10005;
	draw_scanline16(ind16, 0, 0, 1, &five16, pens.data());
	EXPECT_EQ(ind16.pix(0, 0), 5) << "pen 0x10005 into ind16";
	draw_scanline32(ind16, 1, 0, 1, &wide32, nullptr);
	EXPECT_EQ(ind16.pix(0, 1), 5) << "32-bit source 0x10005 into ind16";
	draw_scanline32(ind16, 2, 0, 1, &wide32, pens.data());
	EXPECT_EQ(ind16.pix(0, 2), 7) << "a 32-bit source indexes the table unchanged";
	prio_draw_scanline32(ind16, 3, 0, 1, &five32, pens.data(), priority, 0);
	EXPECT_EQ(ind16.pix(0, 3), 5) << "the priority test cuts the same way";
	draw_scanline8(rgb32, 0, 0, 1, &byte_ff, nullptr);
	EXPECT_EQ(rgb32.pix(0, 0), 0x000000ffU) << "8-bit 0xff into rgb32";
	draw_scanline8(rgb32, 1, 0, 1, &byte_ff, pens.data());
	EXPECT_EQ(rgb32.pix(0, 1), 0xabcd1234U) << "all 32 bits of a pen";
	primask_draw_scanline8(rgb32, 2, 0, 1, &byte_ff, nullptr, priority, 1, 0);
	EXPECT_EQ(rgb32.pix(0, 2), 0x000000ffU) << "the stamp widens the same way";
}

// Rows are found through the signed pitch alone: a bottom-up view over a
// buffer, for the destination and the priority bitmap alike.
TEST(DrawScanline, NegativePitchFindsTheRow)
{
	constexpr s32 pitch = 10;
	std::vector<u32> pixels(3 * pitch, 0xeeeeeeee);
	std::vector<u8> priorities(3 * pitch, 0x55);
	bitmap_rgb32 dest(&pixels[2 * pitch], 8, 3, -pitch);
	bitmap_ind8 priority(&priorities[2 * pitch], 8, 3, -pitch);
	const u8 src[5] = { 1, 2, 3, 4, 5 };
	primask_draw_scanline8(dest, 2, 1, 5, src, nullptr, priority, 0x80, 0x0f);

	for (s32 i = 0; i < 3 * pitch; i++)
	{
		const bool inside = i >= pitch + 2 && i < pitch + 7;
		EXPECT_EQ(pixels[i], inside ? u32(src[i - pitch - 2]) : 0xeeeeeeeeU) << "pixel " << i;
		EXPECT_EQ(priorities[i], inside ? 0x85 : 0x55) << "priority " << i;
	}
}

// Every value of a 16-bit table through the GPU's own path, as 256 rows of
// 256; the pens are all different, so any wrong index shows.
TEST(DrawScanline, EverySixteenBitPenLands)
{
	std::vector<u32> pens(65536);
	std::vector<u16> src(65536);
	for (u32 v = 0; v < 65536; v++)
	{
		pens[v] = (v + 1) * 0x9e3779b1U;
		src[v] = u16(v);
	}
	bitmap_rgb32 dest(256, 256);
	for (s32 y = 0; y < 256; y++)
		draw_scanline16(dest, 0, y, 256, &src[y * 256], pens.data());
	u32 wrong = 0;
	for (u32 v = 0; v < 65536; v++)
		wrong += dest.pix(v >> 8, v & 0xff) != pens[v];
	EXPECT_EQ(wrong, 0U);
}

#ifndef NDEBUG
// The caller's guarantees are checked where the hot checks are live.
TEST(DrawScanlineDeathTest, SpansOutsideTheBitmapStop)
{
	bitmap_rgb32 dest(16, 4);
	bitmap_ind8 priority(16, 4);
	bitmap_ind8 narrow(8, 4);
	std::vector<u16> src(32);
	EXPECT_DEATH(draw_scanline16(dest, -1, 0, 4, src.data(), nullptr), "inside the destination's width");
	EXPECT_DEATH(draw_scanline16(dest, 13, 0, 4, src.data(), nullptr), "inside the destination's width");
	EXPECT_DEATH(draw_scanline16(dest, 0, 4, 4, src.data(), nullptr), "row lies inside the destination");
	EXPECT_DEATH(prio_draw_scanline16(dest, 6, 0, 4, src.data(), nullptr, narrow, 0), "priority bitmap covers the span");
	EXPECT_DEATH(primask_draw_scanline16(dest, 6, 3, 4, src.data(), nullptr, narrow, 1, 0), "priority bitmap covers the span");
	// an empty span may lie anywhere
	draw_scanline16(dest, -5, 99, 0, src.data(), nullptr);
	prio_draw_scanline16(dest, 40, -1, -3, src.data(), nullptr, priority, 0);
}
#endif

std::vector<u8> read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixtures, made by CMake rules in this test's build folder (the tests'
// working folder):
//   ffmpeg -f lavfi -i testsrc2=s=320x240 -frames:v 1 -f rawvideo -pix_fmt bgr555le picture.bgr555
//   ffmpeg -f rawvideo -pix_fmt bgr555le -s 320x240 -i picture.bgr555 -f rawvideo -pix_fmt bgra picture.bgra
//   python3 drawgfx_scanline_values.py every_value.bgr555   (each 16-bit value once, 256 x 256)
//   ffmpeg -f rawvideo -pix_fmt bgr555le -s 256x256 -i every_value.bgr555 -f rawvideo -pix_fmt bgra pens.bgra
// The second frame's conversion is the pen table; the picture drawn through
// it line by line must be ffmpeg's conversion of the picture.
TEST(DrawScanline, FifteenBitPictureMatchesFfmpeg)
{
	const std::string folder = "drawgfx_scanline/";
	const std::vector<u8> picture = read_file(folder + "picture.bgr555");
	const std::vector<u8> pen_bytes = read_file(folder + "pens.bgra");
	ASSERT_EQ(picture.size(), 320U * 240 * 2) << "fixture " << folder << "picture.bgr555 (made by ffmpeg at build time)";
	ASSERT_EQ(pen_bytes.size(), 65536U * 4) << "fixture " << folder << "pens.bgra (made by ffmpeg at build time)";
	std::vector<u32> pens(65536);
	for (std::size_t v = 0; v < pens.size(); v++)
		pens[v] = u32(pen_bytes[4 * v]) | (u32(pen_bytes[4 * v + 1]) << 8) | (u32(pen_bytes[4 * v + 2]) << 16) | (u32(pen_bytes[4 * v + 3]) << 24);

	constexpr u32 guard = 0x13579bdf;
	constexpr s32 left = 7;
	constexpr s32 top = 3;
	bitmap_rgb32 screen(400, 260);
	screen.fill(guard, screen.cliprect());
	std::vector<u16> line(320);
	for (s32 y = 0; y < 240; y++)
	{
		for (s32 x = 0; x < 320; x++)
			line[x] = u16(picture[(y * 320 + x) * 2] | (picture[(y * 320 + x) * 2 + 1] << 8));
		draw_scanline16(screen, left, top + y, 320, line.data(), pens.data());
	}

	temp_dir dir("drawscan");
	std::string drawn;
	drawn.reserve(320 * 240 * 4);
	u32 guards_lost = 0;
	for (s32 y = 0; y < screen.height(); y++)
		for (s32 x = 0; x < screen.width(); x++)
		{
			const u32 pixel = screen.pix(y, x);
			if (x < left || x >= left + 320 || y < top || y >= top + 240)
			{
				guards_lost += pixel != guard;
				continue;
			}
			for (int shift = 0; shift < 32; shift += 8)
				drawn.push_back(char(pixel >> shift));
		}
	EXPECT_EQ(guards_lost, 0U);
	const std::string drawn_path = dir.write("drawn.bgra", drawn);
	const auto compared = run("cmp " + quote(drawn_path) + " " + quote(folder + "picture.bgra"));
	EXPECT_EQ(compared.status, 0) << compared.output;
}

} // anonymous namespace
