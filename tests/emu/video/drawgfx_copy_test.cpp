// Bitmap, scrolling and rotate-zoom copies: every form against references
// written from the placement, scroll and mapping rules over random bitmaps,
// clips and priority values; flips, crops, cyclic shifts and rotations
// against ffmpeg's filters on raw 16-bit grey and 32-bit BGRA.
#include "video/drawgfx.h"

#include "drawgfx_test_support.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

using vexo_test::quote;
using vexo_test::run;
using vexo_test::temp_dir;

namespace {
namespace bitmap_copy {

using namespace drawgfx_test;

// Plain writes the pixel alone, test lets the priority value decide and then marks it, stamp
// writes the pixel and merges a code into the priority. random_form casts a number from 0 to 2 to
// this type, so a new form needs that range widened too.
enum class form { plain, test, stamp };
// transalpha has to stay last: random_form draws from the first two rules for 16-bit bitmaps and
// from all three for rgb32 only, because the alpha copies are called for rgb32 alone.
enum class rule { opaque, transpen, transalpha };

// One random case carries the arguments of all forms and rules together; a given call uses only
// those its form and rule need, while describe prints them all.
struct copy_form
{
	form f = form::plain;
	rule r = rule::opaque;
	u32 pen = 0;
	// Bit n set hides the new pixel wherever the low five bits of the priority value are n.
	u32 pmask = 0;
	u8 code = 0;
	u8 stamp_mask = 0xff;
};

std::string describe(const copy_form &c)
{
	return "form " + std::to_string(int(c.f)) + " rule " + std::to_string(int(c.r)) + " pen " + std::to_string(c.pen)
			+ " pmask " + std::to_string(c.pmask) + " code " + std::to_string(c.code) + " mask " + std::to_string(c.stamp_mask);
}

// One source pixel into one destination pixel, from the rules.
template <typename Pixel>
void ref_pixel(const copy_form &c, bool pen_is_real, Pixel &d, u8 &q, Pixel v)
{
	// A transparent pixel returns before the switch, so it leaves the priority value alone as well
	// as the destination. With the test form this means a hole in the picture does not mark the
	// spot as covered.
	if (c.r == rule::transpen && pen_is_real && u32(v) == c.pen)
		return;
	if (c.r == rule::transalpha && (u32(v) >> 24) == 0)
		return;
	switch (c.f)
	{
	case form::plain: d = v; break;
	case form::test:
		// Bit 31 is forced on, so a spot already marked 31 rejects every later pixel whatever
		// pmask says. With pmask 0x4, priority 2 or 34 (34 & 31 = 2) blocks the pixel and priority
		// 1 lets it through.
		if (!(((c.pmask | 0x80000000U) >> (q & 31)) & 1))
			d = v;
		// The mark is set whether or not the pixel was drawn: a pixel hidden by the priority still
		// claims the spot.
		q = 31;
		break;
	case form::stamp:
		d = v;
		// The mask picks the old bits that survive, then the code is added: 0x35 with mask 0xf0
		// and code 0x08 becomes 0x38.
		q = u8((q & c.stamp_mask) | c.code);
		break;
	}
}

// Tells whether a pen can make pixels transparent in the bitmap and scrolling copies. For rgb32
// the value 0xffffffff means no pen at all, so white pixels are drawn; for 16-bit bitmaps a pen
// above 0xffff can match no pixel. The rotate-zoom reference does not use this and passes true
// instead.
template <typename Bitmap>
bool pen_is_real_in_copies(u32 pen)
{
	return std::is_same_v<Bitmap, bitmap_ind16> ? (pen <= 0xffff) : (pen != 0xffffffff);
}

copy_form random_form(std::mt19937 &rng, bool rgb, u32 pixel_mask)
{
	copy_form c;
	c.f = form(rng() % 3);
	c.r = rule(rng() % (rgb ? 3 : 2));
	// Half of the pens come from the pixel range and can match; the others include 0x10000, just
	// past the 16-bit range, and 0xffffffff, which the rgb32 copies take as no pen.
	static const u32 special[] = { 0, 0x10000, 0xffffffff, 0xff000000 };
	c.pen = (rng() & 1) ? (rng() & pixel_mask) : special[rng() % 4];
	c.pmask = rng();
	if (rng() & 1)
	{
		// Code 0 with mask 0xff is the neutral stamp, which leaves each priority value as it was:
		// (q & 0xff) | 0 = q.
		c.code = 0;
		c.stamp_mask = 0xff;
	}
	else
	{
		c.code = u8(rng());
		c.stamp_mask = u8(rng());
	}
	return c;
}

// Gives a clip that stays inside width by height but may be empty. With width 24 and x0 = 20 the
// right edge is 19 to 23, and 19 means no columns. The corner is never negative, which
// scroll_reference relies on.
rectangle random_clip(std::mt19937 &rng, s32 width, s32 height)
{
	s32 const x0 = s32(rng() % width), y0 = s32(rng() % height);
	return rectangle(x0, x0 + s32(rng() % (width + 1 - x0)) - 1, y0, y0 + s32(rng() % (height + 1 - y0)) - 1);
}


//**************************************************************************
//  Bitmap copies
//**************************************************************************

template <typename Bitmap>
void copy(Bitmap &dest, const Bitmap &src, int fx, int fy, s32 x, s32 y, const rectangle &clip, bitmap_ind8 &pri, const copy_form &c)
{
	// The argument order differs between the forms: the pen comes last in the plain and test calls
	// but before the priority bitmap in the primask calls. Both are easy to mix up when a call is
	// added.
	switch (c.r)
	{
	case rule::opaque:
		if (c.f == form::plain) copybitmap(dest, src, fx, fy, x, y, clip);
		else if (c.f == form::test) prio_copybitmap(dest, src, fx, fy, x, y, clip, pri, c.pmask);
		else primask_copybitmap(dest, src, fx, fy, x, y, clip, pri, c.code, c.stamp_mask);
		break;
	case rule::transpen:
		if (c.f == form::plain) copybitmap_trans(dest, src, fx, fy, x, y, clip, c.pen);
		else if (c.f == form::test) prio_copybitmap_trans(dest, src, fx, fy, x, y, clip, pri, c.pmask, c.pen);
		else primask_copybitmap_trans(dest, src, fx, fy, x, y, clip, c.pen, pri, c.code, c.stamp_mask);
		break;
	case rule::transalpha:
		// The discarded branch is not instantiated for 16-bit bitmaps, so the alpha copies need no
		// version for them.
		if constexpr (std::is_same_v<Bitmap, bitmap_rgb32>)
		{
			if (c.f == form::plain) copybitmap_transalpha(dest, src, fx, fy, x, y, clip);
			else if (c.f == form::test) prio_copybitmap_transalpha(dest, src, fx, fy, x, y, clip, pri, c.pmask);
			else primask_copybitmap_transalpha(dest, src, fx, fy, x, y, clip, pri, c.code, c.stamp_mask);
		}
		break;
	}
}

template <typename Bitmap>
void copy_reference(Bitmap &dest, const Bitmap &src, int fx, int fy, s32 dx, s32 dy, const rectangle &clip, bitmap_ind8 &pri, const copy_form &c)
{
	for (s32 y = clip.min_y; y <= clip.max_y; y++)
		for (s32 x = clip.min_x; x <= clip.max_x; x++)
		{
			// The 64-bit difference cannot overflow for any 32-bit position.
			s64 const i = s64(x) - dx, j = s64(y) - dy;
			if (i < 0 || j < 0 || i >= src.width() || j >= src.height())
				continue;
			// A flip mirrors inside the source and does not move the placed rectangle: with width
			// 12, the leftmost destination column reads column 11 instead of 0.
			s32 const sx = fx ? s32(src.width() - 1 - i) : s32(i);
			s32 const sy = fy ? s32(src.height() - 1 - j) : s32(j);
			ref_pixel(c, pen_is_real_in_copies<Bitmap>(c.pen), dest.pix(y, x), pri.pix(y, x), src.pix(sy, sx));
		}
}

template <typename Bitmap>
void bitmap_copies_against_reference(u32 seed, u32 pixel_mask)
{
	// The fixed seed makes case n in a failure message repeatable. Adding or removing a draw from
	// rng changes every case after it.
	std::mt19937 rng(seed);
	for (int n = 0; n < 3000; n++)
	{
		Bitmap src(1 + s32(rng() % 12), 1 + s32(rng() % 12));
		fill_random(src, rng, pixel_mask);
		copy_form const c = random_form(rng, std::is_same_v<Bitmap, bitmap_rgb32>, pixel_mask);
		int const fx = int(rng() % 2), fy = int(rng() % 2);
		// x runs from -12 to 23 and y from -12 to 19 with sources up to 12 pixels a side, so
		// pictures hang over each edge of the 24 by 20 target and sometimes miss it altogether.
		// The cast comes before the subtraction to keep the result signed.
		s32 const x = s32(rng() % 36) - 12, y = s32(rng() % 32) - 12;
		rectangle const clip = random_clip(rng, 24, 20);
		random_targets<Bitmap> t(24, 20, rng, pixel_mask);
		auto &[dest, expected, pri, expected_pri] = t;
		copy_reference(expected, src, fx, fy, x, y, clip, expected_pri, c);
		copy(dest, src, fx, fy, x, y, clip, pri, c);
		ASSERT_TRUE(same(expected, dest)) << "copy " << n << " " << describe(c) << " at " << x << "," << y << " flips " << fx << fy;
		ASSERT_TRUE(same(expected_pri, pri)) << "priority, copy " << n << " " << describe(c);
	}
}

// small pixel values so that pens match now and then; the top bytes 0 and
// 1 for the alpha rule
TEST(CopyBitmap, Ind16MatchesTheReference) { bitmap_copies_against_reference<bitmap_ind16>(3, 0x7); }
TEST(CopyBitmap, Rgb32MatchesTheReference) { bitmap_copies_against_reference<bitmap_rgb32>(4, 0x01000003); }

TEST(CopyBitmap, PensThatMatchNothing)
{
	bitmap_rgb32 src(4, 1), dest(4, 1);
	src.pix(0, 0) = 0xffffffff;
	src.pix(0, 1) = 0xff000000;
	src.pix(0, 2) = 0x00ffffff;
	src.pix(0, 3) = 0x01000000;
	rectangle const clip(0, 3, 0, 0);
	fill_all(dest, 0x12345678);
	copybitmap_trans(dest, src, 0, 0, 0, 0, clip, 0xffffffff);
	EXPECT_EQ(0xffffffffU, dest.pix(0, 0));
	fill_all(dest, 0x12345678);
	// The pen is compared with all 32 bits, so pen 0 does not match 0xff000000.
	copybitmap_trans(dest, src, 0, 0, 0, 0, clip, 0);
	EXPECT_EQ(0xff000000U, dest.pix(0, 1));
	fill_all(dest, 0x12345678);
	// Only the top byte decides here: 0x00ffffff is skipped despite its colour bits, and
	// 0x01000000 is copied with its alpha byte intact.
	copybitmap_transalpha(dest, src, 0, 0, 0, 0, clip);
	EXPECT_EQ(0x12345678U, dest.pix(0, 2));
	EXPECT_EQ(0x01000000U, dest.pix(0, 3));

	bitmap_ind16 src16(3, 1), dest16(3, 1), opaque16(3, 1);
	fill_all(src16, 0);
	fill_all(dest16, 9);
	fill_all(opaque16, 9);
	// Cut to 16 bits, pen 0x10000 would become 0 and hide this all-zero source entirely. The
	// result has to equal the opaque copy instead.
	copybitmap_trans(dest16, src16, 0, 0, 0, 0, rectangle(0, 2, 0, 0), 0x10000);
	copybitmap(opaque16, src16, 0, 0, 0, 0, rectangle(0, 2, 0, 0));
	EXPECT_TRUE(same(opaque16, dest16));
	EXPECT_EQ(0, dest16.pix(0, 1));
}


//**************************************************************************
//  Scrolling copies
//**************************************************************************

template <typename Bitmap>
void scroll(Bitmap &dest, const Bitmap &src, const std::vector<s32> &rows, const std::vector<s32> &cols, const rectangle &clip, bitmap_ind8 &pri, const copy_form &c)
{
	u32 const nr = u32(rows.size()), nc = u32(cols.size());
	const s32 *const r = rows.data(), *const k = cols.data();
	// Every rule but opaque goes to the pen versions, so a case with transalpha must not get here;
	// the scroll and rotate-zoom loops ensure that by passing false for rgb to random_form.
	if (c.r == rule::opaque)
	{
		if (c.f == form::plain) copyscrollbitmap(dest, src, nr, r, nc, k, clip);
		else if (c.f == form::test) prio_copyscrollbitmap(dest, src, nr, r, nc, k, clip, pri, c.pmask);
		else primask_copyscrollbitmap(dest, src, nr, r, nc, k, clip, pri, c.code, c.stamp_mask);
	}
	else
	{
		if (c.f == form::plain) copyscrollbitmap_trans(dest, src, nr, r, nc, k, clip, c.pen);
		else if (c.f == form::test) prio_copyscrollbitmap_trans(dest, src, nr, r, nc, k, clip, pri, c.pmask, c.pen);
		else primask_copyscrollbitmap_trans(dest, src, nr, r, nc, k, clip, c.pen, pri, c.code, c.stamp_mask);
	}
}

// The % operator keeps the sign of the left operand, so the second step brings negatives back into
// 0 to m - 1: mod(-3, 10) is -3, then 7. With 64 bits the extreme scroll values do not overflow.
s64 mod(s64 v, s64 m) { return ((v % m) + m) % m; }

// The picture of each case, pixel by pixel.
template <typename Bitmap>
void scroll_reference(Bitmap &dest, const Bitmap &src, const std::vector<s32> &rows, const std::vector<s32> &cols, const rectangle &clip, bitmap_ind8 &pri, const copy_form &c)
{
	s64 const w = src.width(), h = src.height();
	std::size_t const nr = rows.size(), nc = cols.size();
	if (nr >= 2 && nc >= 2)
		return;
	for (s32 y = clip.min_y; y <= clip.max_y; y++)
		for (s32 x = clip.min_x; x <= clip.max_x; x++)
		{
			s64 sx, sy;
			if (!nr && !nc)
			{
				// Without any scroll value the source is drawn once at the origin and does not
				// repeat. Only the far edges are tested because the clip never starts below zero.
				if (x >= w || y >= h)
					continue;
				sx = x;
				sy = y;
			}
			else if (nc >= 2)
			{
				// The division drops the remainder: ten columns with three values give bands of 3,
				// and column 9 belongs to none. With more values than columns the width is 0, and
				// the test below then skips every pixel before u / colwidth could divide by zero.
				s64 const colwidth = w / s64(nc);
				// Bands belong to source columns, not screen columns, so the single row scroll is
				// undone first. With row scroll 2 and bands of 3, screen column 5 is source column
				// 3 and uses the second value.
				s64 const u = mod(s64(x) - (nr ? rows[0] : 0), w);
				if (u >= s64(nc) * colwidth)
					continue;
				sx = u;
				sy = mod(s64(y) - cols[u / colwidth], h);
			}
			else if (nr >= 2)
			{
				// The same scheme with the axes swapped: the column scroll finds the source row,
				// and that row's band gives the horizontal scroll.
				s64 const rowheight = h / s64(nr);
				s64 const v = mod(s64(y) - (nc ? cols[0] : 0), h);
				if (v >= s64(nr) * rowheight)
					continue;
				sy = v;
				sx = mod(s64(x) - rows[v / rowheight], w);
			}
			else
			{
				sx = mod(s64(x) - (nr ? rows[0] : 0), w);
				sy = mod(s64(y) - (nc ? cols[0] : 0), h);
			}
			ref_pixel(c, pen_is_real_in_copies<Bitmap>(c.pen), dest.pix(y, x), pri.pix(y, x), src.pix(s32(sy), s32(sx)));
		}
}

std::vector<s32> random_scrolls(std::mt19937 &rng, s32 size)
{
	// Sources are at most 11 by 9, so 16 values always exceed the size and give the case that
	// draws nothing.
	static const u32 counts[] = { 0, 1, 1, 2, 3, 4, 7, 16 };
	std::vector<s32> values(counts[rng() % 8]);
	for (s32 &v : values)
	{
		switch (rng() % 5)
		{
		// A scroll by the full size, either way, must look like no scroll, and the 32-bit extremes
		// test the wrapping of large values.
		case 0: v = size; break;
		case 1: v = -size; break;
		case 2: v = (rng() & 1) ? INT32_MIN : INT32_MAX; break;
		default: v = s32(rng() % 61) - 30; break;
		}
		// The first element has no predecessor to copy, hence the address check.
		if (&v != values.data() && (rng() & 1))
			v = (&v)[-1];           // runs of equal values merge into bands
	}
	return values;
}

template <typename Bitmap>
void scrolls_against_reference(u32 seed, u32 pixel_mask)
{
	std::mt19937 rng(seed);
	for (int n = 0; n < 2000; n++)
	{
		Bitmap src(1 + s32(rng() % 11), 1 + s32(rng() % 9));
		fill_random(src, rng, pixel_mask);
		copy_form c = random_form(rng, false, pixel_mask);
		std::vector<s32> const rows = random_scrolls(rng, src.width());
		std::vector<s32> const cols = random_scrolls(rng, src.height());
		rectangle const clip = random_clip(rng, 24, 20);
		random_targets<Bitmap> t(24, 20, rng, pixel_mask);
		auto &[dest, expected, pri, expected_pri] = t;
		scroll_reference(expected, src, rows, cols, clip, expected_pri, c);
		scroll(dest, src, rows, cols, clip, pri, c);
		ASSERT_TRUE(same(expected, dest)) << "scroll " << n << " " << describe(c) << " rows " << testing::PrintToString(rows)
				<< " cols " << testing::PrintToString(cols) << " source " << src.width() << "x" << src.height();
		ASSERT_TRUE(same(expected_pri, pri)) << "priority, scroll " << n << " " << describe(c);
	}
}

TEST(CopyScrollBitmap, Ind16MatchesTheReference) { scrolls_against_reference<bitmap_ind16>(5, 0x7); }
TEST(CopyScrollBitmap, Rgb32MatchesTheReference) { scrolls_against_reference<bitmap_rgb32>(6, 0x01000003); }

TEST(CopyScrollBitmap, EqualPictures)
{
	std::mt19937 rng(8);
	bitmap_ind16 src(10, 6);
	fill_random(src, rng, 0xffff);
	rectangle const clip(0, 31, 0, 15);
	auto const picture = [&] (std::vector<s32> rows, std::vector<s32> cols) {
		bitmap_ind16 dest(32, 16);
		fill_all(dest, 0xabcd);
		copyscrollbitmap(dest, src, u32(rows.size()), rows.data(), u32(cols.size()), cols.data(), clip);
		return dest;
	};
	struct pair_case { const char *name; std::vector<s32> rows1, cols1, rows2, cols2; } const cases[] = {
		{ "W + 5 is 5", { 15 }, {}, { 5 }, {} },
		{ "5 - W is 5", { -5 }, {}, { 5 }, {} },
		{ "-W is 0", { -10 }, {}, { 0 }, {} },
	};
	for (const pair_case &c : cases)
		EXPECT_TRUE(same(picture(c.rows1, c.cols1), picture(c.rows2, c.cols2))) << c.name;

	// 3, 3, 7 over ten columns: three bands of three, each scrolled on its own
	bitmap_ind16 separate(32, 16);
	fill_all(separate, 0xabcd);
	s32 const values[] = { 3, 3, 7 };
	for (s32 band = 0; band < 3; band++)
		for (s32 repeat = 0; repeat < 32; repeat += 10)
		{
			rectangle const strip(repeat + band * 3, std::min(31, repeat + band * 3 + 2), 0, 15);
			// The last repetition starts at column 30, where only the first band has columns left;
			// the second would start at 33, past the right edge at 31.
			if (strip.min_x <= strip.max_x)
				copyscrollbitmap(separate, src, 0, nullptr, 1, &values[band], strip);
		}
	EXPECT_TRUE(same(picture({}, { 3, 3, 7 }), separate)) << "three bands";

	// three column values over ten columns: the last column of every
	// repetition keeps its pixels
	bitmap_ind16 const bands = picture({}, { 3, 3, 7 });
	for (s32 y = 0; y < 16; y++)
		for (s32 x = 9; x < 32; x += 10)
			EXPECT_EQ(0xabcd, bands.pix(y, x)) << x << "," << y;
	// more values than columns, and both kinds at once, draw nothing
	bitmap_ind16 const none = picture({}, std::vector<s32>(11, 1));
	bitmap_ind16 const both = picture({ 1, 2 }, { 1, 2 });
	for (s32 y = 0; y < 16; y++)
		for (s32 x = 0; x < 32; x++)
		{
			ASSERT_EQ(0xabcd, none.pix(y, x));
			ASSERT_EQ(0xabcd, both.pix(y, x));
		}
}


//**************************************************************************
//  Rotate-zoom copies
//**************************************************************************

struct roz_map
{
	// Positions and steps have 16 fraction bits, so 0x10000 is one source pixel. incxx and incxy
	// are added to the source x and y for each destination column, incyx and incyy for each
	// destination row.
	s32 startx, starty, incxx, incxy, incyx, incyy;
	bool wrap;
};

template <typename Bitmap>
void roz(Bitmap &dest, const rectangle &clip, const Bitmap &src, const roz_map &m, bitmap_ind8 &pri, const copy_form &c)
{
#define MAP m.startx, m.starty, m.incxx, m.incxy, m.incyx, m.incyy, m.wrap
	if (c.r == rule::opaque)
	{
		if (c.f == form::plain) copyrozbitmap(dest, clip, src, MAP);
		else if (c.f == form::test) prio_copyrozbitmap(dest, clip, src, MAP, pri, c.pmask);
		else primask_copyrozbitmap(dest, clip, src, MAP, pri, c.code, c.stamp_mask);
	}
	else
	{
		if (c.f == form::plain) copyrozbitmap_trans(dest, clip, src, MAP, c.pen);
		else if (c.f == form::test) prio_copyrozbitmap_trans(dest, clip, src, MAP, pri, c.pmask, c.pen);
		else primask_copyrozbitmap_trans(dest, clip, src, MAP, c.pen, pri, c.code, c.stamp_mask);
	}
#undef MAP
}

// the general walk, pixel by pixel, with every pen a real colour
template <typename Bitmap>
void roz_reference(Bitmap &dest, const rectangle &clip, const Bitmap &src, const roz_map &m, bitmap_ind8 &pri, const copy_form &c)
{
	if (clip.min_x > clip.max_x || clip.min_y > clip.max_y)
		return;
	u32 const xlimit = u32(src.width()) << 16, ylimit = u32(src.height()) << 16;
	// Wrapping is a bit mask, which equals a true modulo only for power-of-two sizes. For width
	// 320 the column mask is 319, so column 64 becomes 0 and column 320 becomes 256.
	u32 const xmask = m.wrap ? xlimit - 1 : ~0U, ymask = m.wrap ? ylimit - 1 : ~0U;
	// Unsigned arithmetic lets positions wrap at 32 bits without undefined behaviour. A position
	// left of or above the source turns into a huge number, so the single comparison with the
	// limit rejects both sides.
	u32 rx = (u32(m.startx) + u32(clip.min_x) * u32(m.incxx) + u32(clip.min_y) * u32(m.incyx)) & xmask;
	u32 ry = (u32(m.starty) + u32(clip.min_x) * u32(m.incxy) + u32(clip.min_y) * u32(m.incyy)) & ymask;
	for (s32 y = clip.min_y; y <= clip.max_y; y++)
	{
		u32 cx = rx, cy = ry;
		for (s32 x = clip.min_x; x <= clip.max_x; x++)
		{
			if (cx < xlimit && cy < ylimit)
				ref_pixel(c, true, dest.pix(y, x), pri.pix(y, x), src.pix(s32(cy >> 16), s32(cx >> 16)));
			cx = (cx + u32(m.incxx)) & xmask;
			cy = (cy + u32(m.incxy)) & ymask;
		}
		rx = (rx + u32(m.incyx)) & xmask;
		ry = (ry + u32(m.incyy)) & ymask;
	}
}

template <typename Bitmap>
void rozs_against_reference(u32 seed, u32 pixel_mask)
{
	std::mt19937 rng(seed);
	for (int n = 0; n < 3000; n++)
	{
		// Powers of two and other sizes are mixed because the wrap mask treats them differently.
		static const s32 sizes[] = { 1, 4, 8, 16, 5, 12, 7 };
		Bitmap src(sizes[rng() % 7], sizes[rng() % 7]);
		fill_random(src, rng, pixel_mask);
		copy_form c = random_form(rng, false, pixel_mask);
		static const s32 steps[] = { 0x10000, 0x8000, -0x10000, 0x1ffff, 0, 0x18000, -0x6000 };
		auto const step = [&] { return (rng() & 1) ? steps[rng() % 7] : s32(rng() % 0x40000) - 0x20000; };
		// whole-pixel starts now and then, so that positions meet the source's edges exactly
		auto const start = [&] { return (rng() & 1) ? s32(rng() % 0x100000) - 0x80000 : (s32(rng() % 40) - 20) * 0x10000; };
		roz_map m{ start(), start(), step(), 0, 0, step(), bool(rng() & 1) };
		// Half of the cases keep the cross steps at zero, a pure zoom or mirror; the others also
		// rotate or shear.
		if (rng() & 1)
		{
			m.incxy = step();
			m.incyx = step();
		}
		rectangle const clip = random_clip(rng, 24, 20);
		random_targets<Bitmap> t(24, 20, rng, pixel_mask);
		auto &[dest, expected, pri, expected_pri] = t;
		roz_reference(expected, clip, src, m, expected_pri, c);
		roz(dest, clip, src, m, pri, c);
		ASSERT_TRUE(same(expected, dest)) << "roz " << n << " " << describe(c) << " map " << m.startx << " " << m.starty << " " << m.incxx << " "
				<< m.incxy << " " << m.incyx << " " << m.incyy << " wrap " << m.wrap;
		ASSERT_TRUE(same(expected_pri, pri)) << "priority, roz " << n << " " << describe(c);
	}
}

TEST(CopyRozBitmap, Ind16MatchesTheReference) { rozs_against_reference<bitmap_ind16>(9, 0x7); }
TEST(CopyRozBitmap, Rgb32MatchesTheReference) { rozs_against_reference<bitmap_rgb32>(10, 0x01000003); }

TEST(CopyRozBitmap, NamedMappings)
{
	// a 320-wide wrap reads only columns 0-63 and 256-319
	bitmap_ind16 wide(320, 1), dest(640, 1);
	for (s32 x = 0; x < 320; x++)
		wide.pix(0, x) = u16(x);
	for (s32 start : { 0, 100, 256 })
	{
		copyrozbitmap(dest, rectangle(0, 639, 0, 0), wide, start << 16, 0, 0x10000, 0, 0, 0x10000, true);
		for (s32 x = 0; x < 640; x++)
		{
			u16 const column = dest.pix(0, x);
			ASSERT_TRUE(column < 64 || column >= 256) << "start " << start << " x " << x;
		}
	}
	// dest still holds the last pass, which started at column 256: it reads 256 to 319, and then
	// 320 & 319 goes back to 256.
	EXPECT_EQ(256, dest.pix(0, 0));
	EXPECT_EQ(256, dest.pix(0, 64));
	EXPECT_EQ(319, dest.pix(0, 63));

	// a 256 x 256 source wrapped under the identity tiles the clip
	std::mt19937 rng(13);
	bitmap_ind16 tile(256, 256), tiled(600, 300);
	fill_random(tile, rng, 0xffff);
	copyrozbitmap(tiled, rectangle(0, 599, 0, 299), tile, 0, 0, 0x10000, 0, 0, 0x10000, true);
	for (s32 y = 0; y < 300; y++)
		for (s32 x = 0; x < 600; x++)
			ASSERT_EQ(tile.pix(y & 255, x & 255), tiled.pix(y, x)) << x << "," << y;

	// 0x8000 steps: 2x2 blocks; 0x1ffff reads column 1
	bitmap_ind16 small(4, 4), big(8, 8);
	for (s32 y = 0; y < 4; y++)
		for (s32 x = 0; x < 4; x++)
			small.pix(y, x) = u16(y * 4 + x);
	copyrozbitmap(big, rectangle(0, 7, 0, 7), small, 0, 0, 0x8000, 0, 0, 0x8000, false);
	for (s32 y = 0; y < 8; y++)
		for (s32 x = 0; x < 8; x++)
			ASSERT_EQ(small.pix(y / 2, x / 2), big.pix(y, x));
	// The fraction is cut off, not rounded: 0x1ffff >> 16 is 1 although the position is almost 2.
	copyrozbitmap(big, rectangle(0, 0, 0, 0), small, 0x1ffff, 0, 0x10000, 0, 0, 0x10000, false);
	EXPECT_EQ(1, big.pix(0, 0));

	// the mirror leaves the columns from W on untouched
	fill_all(big, 0xeeee);
	// At x = 4 the position has stepped to -0x10000, which as an unsigned number lies beyond the
	// limit.
	copyrozbitmap(big, rectangle(0, 7, 0, 3), small, 3 * 0x10000, 0, -0x10000, 0, 0, 0x10000, false);
	EXPECT_EQ(3, big.pix(0, 0));
	EXPECT_EQ(0, big.pix(0, 3));
	EXPECT_EQ(0xeeee, big.pix(0, 4));

	// rgb32: 0xffffffff is a real transparent colour here
	bitmap_rgb32 white(2, 1), out(2, 1);
	white.pix(0, 0) = 0xffffffff;
	white.pix(0, 1) = 0x80808080;
	fill_all(out, 0);
	copyrozbitmap_trans(out, rectangle(0, 1, 0, 0), white, 0, 0, 0x10000, 0, 0, 0x10000, false, 0xffffffff);
	EXPECT_EQ(0U, out.pix(0, 0));
	EXPECT_EQ(0x80808080U, out.pix(0, 1));
}


//**************************************************************************
//  Against ffmpeg
//**************************************************************************

std::string bytes_of(const bitmap_ind16 &b)
{
	std::string out;
	for (s32 y = 0; y < b.height(); y++)
		for (s32 x = 0; x < b.width(); x++)
		{
			// Writing the low byte first gives gray16le on any host; the rgb32 version does the
			// same with four bytes, which is the order of bgra.
			out += char(b.pix(y, x) & 0xff);
			out += char(b.pix(y, x) >> 8);
		}
	return out;
}

std::string bytes_of(const bitmap_rgb32 &b)
{
	std::string out;
	for (s32 y = 0; y < b.height(); y++)
		for (s32 x = 0; x < b.width(); x++)
			for (int shift = 0; shift < 32; shift += 8)
				out += char(b.pix(y, x) >> shift);
	return out;
}

// Owns the temporary folder for as long as the rig lives. Each call reuses the same two file
// names, so the result is read into a string before the next call overwrites it.
class ffmpeg_rig
{
public:
	ffmpeg_rig() : m_dir("drawcopy") { }

	// the picture through one video filter, as raw pixels of the same format
	std::string filtered(const std::string &picture, const char *format, s32 width, s32 height, const std::string &filter)
	{
		std::string const in = m_dir.write("in.raw", picture);
		std::string const out = m_dir / "out.raw";
		std::string const size = std::to_string(width) + "x" + std::to_string(height);
		auto const result = run(std::string("ffmpeg -v error -y -f rawvideo -pix_fmt ") + format + " -s " + size + " -i " + quote(in)
				+ " -filter_complex " + quote(filter) + " -f rawvideo -pix_fmt " + format + " " + quote(out));
		// A fatal ASSERT cannot be used in a function that returns a value, so a failed run is
		// recorded and the caller's comparison still takes place.
		EXPECT_TRUE(result.ok()) << filter;
		std::ifstream file(out, std::ios::binary);
		return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	}

private:
	temp_dir m_dir;
};

template <typename Bitmap>
void copies_match_ffmpeg(const char *format)
{
	std::mt19937 rng(12);
	s32 const w = 23, h = 17;
	Bitmap src(w, h);
	fill_random(src, rng, 0xffffffff);
	std::string const picture = bytes_of(src);
	ffmpeg_rig ffmpeg;

	// flips over the whole picture, and a crop through the clip rectangle
	struct flip_case { const char *filter; int fx, fy; } const flips[] = { { "hflip", 1, 0 }, { "vflip", 0, 1 }, { "hflip,vflip", 1, 1 } };
	for (const flip_case &c : flips)
	{
		Bitmap dest(w, h);
		copybitmap(dest, src, c.fx, c.fy, 0, 0, rectangle(0, w - 1, 0, h - 1));
		EXPECT_EQ(ffmpeg.filtered(picture, format, w, h, c.filter), bytes_of(dest)) << c.filter;
	}
	{
		Bitmap dest(w, h), cropped(9, 5);
		fill_all(dest, 0);
		// Placing the source at -4,-6 brings its pixel 4,6 to the origin, which matches the offset
		// in the crop filter.
		copybitmap(dest, src, 0, 0, -4, -6, rectangle(0, 8, 0, 4));
		for (s32 y = 0; y < 5; y++)
			for (s32 x = 0; x < 9; x++)
				cropped.pix(y, x) = dest.pix(y, x);
		EXPECT_EQ(ffmpeg.filtered(picture, format, w, h, "crop=9:5:4:6"), bytes_of(cropped)) << "crop";
	}

	// one scroll value: the cyclic shift of the picture, tiled
	{
		s32 const sx = 7, sy = 5;
		Bitmap dest(w, h);
		copyscrollbitmap(dest, src, 1, &sx, 1, &sy, rectangle(0, w - 1, 0, h - 1));
		// ffmpeg builds the cyclic shift from a two by two tiling cropped at w - sx, h - sy. The
		// crop starts at column 16, and the scroll copy reads the same one for x = 0: (0 - 7) mod
		// 23 = 16.
		std::string const shifted = ffmpeg.filtered(picture, format, w, h,
				"[0]split=4[a][b][c][d];[a][b]hstack[top];[c][d]hstack[bottom];[top][bottom]vstack,crop="
				+ std::to_string(w) + ":" + std::to_string(h) + ":" + std::to_string(w - sx) + ":" + std::to_string(h - sy));
		EXPECT_EQ(shifted, bytes_of(dest)) << "scroll";
	}

	// rotations: a transpose and a half turn
	{
		Bitmap turned(h, w);
		// Each step right moves one source row up and each step down moves one source column
		// right. The top left pixel therefore reads the bottom left of the source, a clockwise
		// turn, and the target has width and height exchanged.
		copyrozbitmap(turned, rectangle(0, h - 1, 0, w - 1), src, 0, (h - 1) << 16, 0, -0x10000, 0x10000, 0, false);
		EXPECT_EQ(ffmpeg.filtered(picture, format, w, h, "transpose=clock"), bytes_of(turned)) << "quarter turn";
		Bitmap half(w, h);
		copyrozbitmap(half, rectangle(0, w - 1, 0, h - 1), src, (w - 1) << 16, (h - 1) << 16, -0x10000, 0, 0, -0x10000, false);
		EXPECT_EQ(ffmpeg.filtered(picture, format, w, h, "hflip,vflip"), bytes_of(half)) << "half turn";
	}
}

TEST(CopyAgainstFfmpeg, Gray16)
{
	// GTEST_SKIP returns from the function it stands in, so it has to be here and not inside the
	// shared template, where the test body would carry on after it.
	if (!vexo_test::have_command("ffmpeg"))
		GTEST_SKIP() << "ffmpeg is not installed";
	copies_match_ffmpeg<bitmap_ind16>("gray16le");
}

TEST(CopyAgainstFfmpeg, Bgra)
{
	if (!vexo_test::have_command("ffmpeg"))
		GTEST_SKIP() << "ffmpeg is not installed";
	copies_match_ffmpeg<bitmap_rgb32>("bgra");
}

} // namespace bitmap_copy
} // anonymous namespace
