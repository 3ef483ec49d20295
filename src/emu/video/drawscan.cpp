// Row copies of 8-, 16- and 32-bit source pixels into screen bitmaps: raw or
// through a pen table, plain or with a priority form. The ZN GPU's 15-bit
// output runs draw_scanline16 through its 65,536-entry table on every
// displayed line, so the loops do one look-up and one store per pixel.
#include "drawgfx.h"
#include "drawgfx_priority.h"

#include "invariant.h"

#include <cstring>

namespace {

using drawgfx_detail::priority_none;
using drawgfx_detail::priority_stamp;
using drawgfx_detail::priority_test;

// a pixel's value before the bitmap's pixel type cuts it
struct through_pens
{
	// The source value indexes the table with no range check, so the table needs an entry for
	// every value a run can hold: 256 for 8-bit sources and 65,536 for 16-bit ones.
	const u32 *pens;
	template <typename Source>
	u32 operator()(Source value) const { return pens[value]; }
};

// Stands in for through_pens when no table is given. Both return u32, so draw_run() makes the same
// cut to the bitmap's pixel type in either case.
struct raw_value
{
	template <typename Source>
	u32 operator()(Source value) const { return value; }
};

// The caller's guarantees, checked in the test build. Only spans that draw
// are checked: an empty one may sit anywhere.
template <typename Bitmap>
void check_span(const Bitmap &dest, s32 x, s32 y, s32 length, const void *source)
{
	// Comparing length with the room left avoids the sum x + length, which could overflow for a
	// huge length. With a width of 320 and x at 300, up to 20 pixels pass.
	VEXO_HOT_ASSERT(x >= 0 && length <= dest.width() - x, "the span lies inside the destination's width");
	VEXO_HOT_ASSERT(y >= 0 && y < dest.height(), "the row lies inside the destination");
	VEXO_HOT_ASSERT(source != nullptr, "a source run is given");
}

// Relies on check_span() having run first: that is where negative x and y are caught. The priority
// bitmap may be larger than the destination, but not too small for the span.
void check_priority(const bitmap_ind8 &priority, s32 x, s32 y, s32 length)
{
	VEXO_HOT_ASSERT(length <= priority.width() - x && y < priority.height(), "the priority bitmap covers the span");
}

// Four pixels a step, then the last one to three. The form is taken by value
// so that its fields stay in registers across the priority stores.
template <typename Pixel, typename Source, typename Value, typename Priority>
inline void draw_run(Pixel *dst, const Source *src, s32 length, Value value, const Priority prio)
{
	s32 i = 0;
	// A length of 10 takes the blocks at 0 and 4 and leaves pixels 8 and 9 to the loop below. For
	// lengths under 4 the bound is negative, which works because both sides are signed.
	for (; i <= length - 4; i += 4)
	{
		// The same index serves the form and both pointers, so all three must start at the same
		// column. The source read and the look-up sit inside the lambda, so a pixel the priority
		// test rejects costs neither.
		prio.pixel(i + 0, [&] { dst[i + 0] = Pixel(value(src[i + 0])); });
		prio.pixel(i + 1, [&] { dst[i + 1] = Pixel(value(src[i + 1])); });
		prio.pixel(i + 2, [&] { dst[i + 2] = Pixel(value(src[i + 2])); });
		prio.pixel(i + 3, [&] { dst[i + 3] = Pixel(value(src[i + 3])); });
	}
	for (; i < length; i++)
		prio.pixel(i, [&] { dst[i] = Pixel(value(src[i])); });
}

// Without a table the plain form is a pure copy, widening or narrowing of
// the source values, which the compiler turns into wide moves.
template <typename Pixel, typename Source>
inline void copy_run(Pixel *dst, const Source *src, s32 length)
{
	// Equal sizes need no conversion, so the bytes are copied as they are; source and destination
	// must not overlap. The length must already be known to be positive, since a negative one
	// would turn into a huge byte count. When a 32-bit source goes into 16-bit pixels the low half
	// is kept: 0x12345678 becomes 0x5678.
	if constexpr (sizeof(Pixel) == sizeof(Source))
		std::memcpy(dst, src, std::size_t(length) * sizeof(Pixel));
	else
		for (s32 i = 0; i < length; i++)
			dst[i] = Pixel(src[i]);
}

template <typename Bitmap, typename Source>
void draw_plain(Bitmap &dest, s32 x, s32 y, s32 length, const Source *src, const u32 *pens)
{
	// Leaving before the checks and before pix() means an empty run forms no address, so its
	// position and source pointer may be anything.
	if (length <= 0)
		return;
	check_span(dest, x, y, length, src);
	typename Bitmap::pixel_t *const dst = &dest.pix(y, x);
	// A null table means the source values are already pixels. The choice is made once per run,
	// not once per pixel.
	if (pens)
		draw_run(dst, src, length, through_pens{ pens }, priority_none());
	else
		copy_run(dst, src, length);
}

// Callers have already rejected empty runs and bound prio to column x of row y, so index 0 means
// the same pixel in the form and in dst.
template <typename Bitmap, typename Source, typename Priority>
void draw_with(Bitmap &dest, s32 x, s32 y, s32 length, const Source *src, const u32 *pens, const Priority &prio)
{
	typename Bitmap::pixel_t *const dst = &dest.pix(y, x);
	if (pens)
		draw_run(dst, src, length, through_pens{ pens }, prio);
	else
		draw_run(dst, src, length, raw_value(), prio);
}

// Earlier runs win over later ones. With a pmask of 0x6, a pixel of priority 1 or 2 is kept and
// one of priority 0 is written, but each ends at 31, so the next tested run leaves all of them
// alone.
template <typename Bitmap, typename Source>
void draw_prio(Bitmap &dest, s32 x, s32 y, s32 length, const Source *src, const u32 *pens, bitmap_ind8 &priority, u32 pmask)
{
	if (length <= 0)
		return;
	check_span(dest, x, y, length, src);
	check_priority(priority, x, y, length);
	draw_with(dest, x, y, length, src, pens, priority_test(&priority.pix(y, x), pmask));
}

// Later runs win here, as nothing is tested. With pcode 0x04 and pmask 0xf0, a priority value of
// 0x13 becomes 0x10 | 0x04 = 0x14.
template <typename Bitmap, typename Source>
void draw_primask(Bitmap &dest, s32 x, s32 y, s32 length, const Source *src, const u32 *pens, bitmap_ind8 &priority, u8 pcode, u8 pmask)
{
	// Tested ahead of the length because draw_plain() rejects empty runs itself. On this path the
	// priority bitmap is neither checked nor addressed, and a run without a table gets the faster
	// copy.
	if (priority_stamp::is_plain(pcode, pmask))
		return draw_plain(dest, x, y, length, src, pens);
	if (length <= 0)
		return;
	check_span(dest, x, y, length, src);
	check_priority(priority, x, y, length);
	draw_with(dest, x, y, length, src, pens, priority_stamp(&priority.pix(y, x), pcode, pmask));
}

} // anonymous namespace

// In all the entry points below, a null paldata stores the source values directly; otherwise each
// value is replaced by its table entry, cut to the destination's pixel size.
void draw_scanline8(bitmap_ind16 &dest, s32 destx, s32 desty, s32 length, const u8 *srcptr, const u32 *paldata) { draw_plain(dest, destx, desty, length, srcptr, paldata); }
void draw_scanline8(bitmap_rgb32 &dest, s32 destx, s32 desty, s32 length, const u8 *srcptr, const u32 *paldata) { draw_plain(dest, destx, desty, length, srcptr, paldata); }
void draw_scanline16(bitmap_ind16 &dest, s32 destx, s32 desty, s32 length, const u16 *srcptr, const u32 *paldata) { draw_plain(dest, destx, desty, length, srcptr, paldata); }
void draw_scanline16(bitmap_rgb32 &dest, s32 destx, s32 desty, s32 length, const u16 *srcptr, const u32 *paldata) { draw_plain(dest, destx, desty, length, srcptr, paldata); }
// With 32-bit sources the whole value is the table index, so the table must reach past the largest
// value in the run.
void draw_scanline32(bitmap_ind16 &dest, s32 destx, s32 desty, s32 length, const u32 *srcptr, const u32 *paldata) { draw_plain(dest, destx, desty, length, srcptr, paldata); }
void draw_scanline32(bitmap_rgb32 &dest, s32 destx, s32 desty, s32 length, const u32 *srcptr, const u32 *paldata) { draw_plain(dest, destx, desty, length, srcptr, paldata); }

// pmask holds one bit per priority value from 0 to 31 here. It is not interchangeable with the
// 8-bit pmask of the primask functions, which selects the priority bits to keep.
void prio_draw_scanline8(bitmap_ind16 &dest, s32 destx, s32 desty, s32 length, const u8 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u32 pmask) { draw_prio(dest, destx, desty, length, srcptr, paldata, priority, pmask); }
void prio_draw_scanline8(bitmap_rgb32 &dest, s32 destx, s32 desty, s32 length, const u8 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u32 pmask) { draw_prio(dest, destx, desty, length, srcptr, paldata, priority, pmask); }
void prio_draw_scanline16(bitmap_ind16 &dest, s32 destx, s32 desty, s32 length, const u16 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u32 pmask) { draw_prio(dest, destx, desty, length, srcptr, paldata, priority, pmask); }
void prio_draw_scanline16(bitmap_rgb32 &dest, s32 destx, s32 desty, s32 length, const u16 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u32 pmask) { draw_prio(dest, destx, desty, length, srcptr, paldata, priority, pmask); }
void prio_draw_scanline32(bitmap_ind16 &dest, s32 destx, s32 desty, s32 length, const u32 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u32 pmask) { draw_prio(dest, destx, desty, length, srcptr, paldata, priority, pmask); }
void prio_draw_scanline32(bitmap_rgb32 &dest, s32 destx, s32 desty, s32 length, const u32 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u32 pmask) { draw_prio(dest, destx, desty, length, srcptr, paldata, priority, pmask); }

// The priority bitmap is updated along the whole span, whatever the source values are: no value
// counts as transparent.
void primask_draw_scanline8(bitmap_ind16 &dest, s32 destx, s32 desty, s32 length, const u8 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u8 pcode, u8 pmask) { draw_primask(dest, destx, desty, length, srcptr, paldata, priority, pcode, pmask); }
void primask_draw_scanline8(bitmap_rgb32 &dest, s32 destx, s32 desty, s32 length, const u8 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u8 pcode, u8 pmask) { draw_primask(dest, destx, desty, length, srcptr, paldata, priority, pcode, pmask); }
void primask_draw_scanline16(bitmap_ind16 &dest, s32 destx, s32 desty, s32 length, const u16 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u8 pcode, u8 pmask) { draw_primask(dest, destx, desty, length, srcptr, paldata, priority, pcode, pmask); }
void primask_draw_scanline16(bitmap_rgb32 &dest, s32 destx, s32 desty, s32 length, const u16 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u8 pcode, u8 pmask) { draw_primask(dest, destx, desty, length, srcptr, paldata, priority, pcode, pmask); }
void primask_draw_scanline32(bitmap_ind16 &dest, s32 destx, s32 desty, s32 length, const u32 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u8 pcode, u8 pmask) { draw_primask(dest, destx, desty, length, srcptr, paldata, priority, pcode, pmask); }
void primask_draw_scanline32(bitmap_rgb32 &dest, s32 destx, s32 desty, s32 length, const u32 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u8 pcode, u8 pmask) { draw_primask(dest, destx, desty, length, srcptr, paldata, priority, pcode, pmask); }
