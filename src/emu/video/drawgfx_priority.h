// The priority forms and the span walk shared by the drawing loops. A loop binds a form to the
// priority row at its first column once per row and hands it each pixel's
// write; the form decides whether the write happens and updates the priority
// value. Everything inlines: no call or branch on the form per pixel.
#ifndef VEXO_EMU_DRAWGFX_PRIORITY_H
#define VEXO_EMU_DRAWGFX_PRIORITY_H

#include "bitmap.h"
#include "coretypes.h"
#include "invariant.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace drawgfx_detail {

// No priority bitmap: every pixel is written.
class priority_none
{
public:
	template <typename Write>
	void pixel(s32, Write &&write) const { write(); }
	template <typename Write>
	void shadow(s32, Write &&write) const { write(); }
};

// The priority test: bit k of the mask set keeps a pixel whose priority value
// is k in front. Bit 31 is always added, so the 31 left behind on every
// covered pixel hides it from any later test until the bitmap is refilled.
class priority_test
{
public:
	priority_test(u8 *row, u32 pmask) : m_row(row), m_mask(pmask | 0x80000000U) { }

	template <typename Write>
	void pixel(s32 i, Write &&write) const
	{
		u8 &q = m_row[i];
		if (!((m_mask >> (q & 31)) & 1))
			write();
		q = 31;
	}

	// A shadow darkens a pixel once: bit 7 marks it, and a pixel in front
	// or already shadowed keeps both values.
	template <typename Write>
	void shadow(s32 i, Write &&write) const
	{
		u8 &q = m_row[i];
		if (!(q & 0x80) && !((m_mask >> (q & 31)) & 1))
		{
			write();
			q |= 0x80;
		}
	}

private:
	u8 *m_row;
	u32 m_mask;
};

// The priority stamp: every pixel is written and leaves its mark.
class priority_stamp
{
public:
	priority_stamp(u8 *row, u8 pcode, u8 pmask) : m_row(row), m_code(pcode), m_mask(pmask) { }

	// with these two values the stamp changes nothing: callers run the
	// plain form instead and leave the priority bitmap alone
	static constexpr bool is_plain(u8 pcode, u8 pmask) { return pcode == 0 && pmask == 0xff; }

	template <typename Write>
	void pixel(s32 i, Write &&write) const
	{
		write();
		m_row[i] = (m_row[i] & m_mask) | m_code;
	}

private:
	u8 *m_row;
	u8 m_code;
	u8 m_mask;
};

// What a routine holds of its priority argument, giving the form bound to
// one row at a column.
struct no_priority
{
	priority_none at(s32, s32) const { return priority_none(); }
};

struct test_priority
{
	bitmap_ind8 &bitmap;
	u32 mask;
	priority_test at(s32 y, s32 x) const { return priority_test(&bitmap.pix(y, x), mask); }
};

struct stamp_priority
{
	bitmap_ind8 &bitmap;
	u8 code;
	u8 mask;
	priority_stamp at(s32 y, s32 x) const { return priority_stamp(&bitmap.pix(y, x), code, mask); }
};

// One source value through a pixel rule and a priority form. A rule skips
// values, writes the candidates and, when it has shadows, darkens instead of
// writing for some of them.
template <typename Rule, typename Row, typename Pixel, typename Source>
inline void apply(const Rule &rule, const Row &row, Pixel *dst, s32 i, Source value)
{
	if (rule.skip(value))
		return;
	if constexpr (Rule::has_shadow)
	{
		if (rule.is_shadow(value))
		{
			row.shadow(i, [&] { rule.shade(dst[i]); });
			return;
		}
	}
	row.pixel(i, [&] { rule.write(dst[i], value); });
}

// length destination pixels from dst on, the source read from src on by
// step; four pixels a step, then the last zero to three.
template <typename Rule, typename Row, typename Pixel, typename Source>
inline void draw_span(const Rule &rule, const Row row, Pixel *dst, const Source *src, s32 length, s32 step)
{
	s32 i = 0;
	for (; i <= length - 4; i += 4, src += 4 * step)
	{
		apply(rule, row, dst, i + 0, src[0]);
		apply(rule, row, dst, i + 1, src[step]);
		apply(rule, row, dst, i + 2, src[2 * step]);
		apply(rule, row, dst, i + 3, src[3 * step]);
	}
	for (; i < length; i++, src += step)
		apply(rule, row, dst, i, *src);
}

struct walk_span
{
	template <typename Rule, typename Row, typename Pixel, typename Source>
	void operator()(const Rule &rule, const Row &row, Pixel *dst, const Source *src, s32 length, s32 step) const { draw_span(rule, row, dst, src, length, step); }
};

// The part of a w by h picture placed at (destx, desty) that a clip
// rectangle lets through, and where in the picture it starts; false when
// nothing is left.
struct clipped_area
{
	s32 x0, x1, y0, y1;     // inclusive destination bounds
	s32 skipx, skipy;       // picture columns and rows left of and above x0, y0
};

inline bool clip_area(const rectangle &clip, s64 destx, s64 desty, s64 w, s64 h, clipped_area &area)
{
	if (clip.min_x > clip.max_x || clip.min_y > clip.max_y || w <= 0 || h <= 0)
		return false;
	s64 const lastx = destx + w - 1;
	s64 const lasty = desty + h - 1;
	if (destx > clip.max_x || lastx < clip.min_x || desty > clip.max_y || lasty < clip.min_y)
		return false;
	area.skipx = (destx < clip.min_x) ? s32(clip.min_x - destx) : 0;
	area.skipy = (desty < clip.min_y) ? s32(clip.min_y - desty) : 0;
	area.x0 = s32(destx + area.skipx);
	area.y0 = s32(desty + area.skipy);
	area.x1 = s32(std::min<s64>(lastx, clip.max_x));
	area.y1 = s32(std::min<s64>(lasty, clip.max_y));
	return true;
}

// the caller's guarantee that what is drawn lies inside the bitmaps
template <typename Bitmap>
inline void check_inside(const Bitmap &bitmap, const clipped_area &area)
{
	VEXO_HOT_ASSERT(area.x0 >= 0 && area.y0 >= 0 && area.x1 < bitmap.width() && area.y1 < bitmap.height(), "the clip rectangle lies inside the bitmap");
	(void)bitmap;
	(void)area;
}

template <typename Bitmap, typename Prio>
inline void check_area(const Bitmap &dest, const Prio &prio, const clipped_area &area)
{
	check_inside(dest, area);
	if constexpr (!std::is_same_v<Prio, no_priority>)
		check_inside(prio.bitmap, area);
	(void)prio;
}

// The unscaled walk of a w by h picture placed at (destx, desty), mirrored
// about its own extent: pixels(skipx, skipy) gives the address of picture
// pixel (0, 0) once the clip is known to leave something, and pitch the
// distance between its rows. Each row goes through span(rule, row form,
// destination, first source pixel, length, step).
template <typename Bitmap, typename Pixels, typename Rule, typename Prio, typename Span>
inline void draw_placed(Bitmap &dest, const rectangle &clip, s32 w, s32 h, std::ptrdiff_t pitch, Pixels &&pixels, int flipx, int flipy,
		s32 destx, s32 desty, const Rule &rule, const Prio &prio, Span &&span)
{
	clipped_area area;
	if (!clip_area(clip, destx, desty, w, h, area))
		return;
	check_area(dest, prio, area);

	s32 const sx = flipx ? (w - 1 - area.skipx) : area.skipx;
	s32 const sy = flipy ? (h - 1 - area.skipy) : area.skipy;
	std::ptrdiff_t const ystep = flipy ? -pitch : pitch;
	auto srcrow = pixels() + sy * pitch + sx;
	s32 const length = area.x1 - area.x0 + 1;
	for (s32 y = area.y0; y <= area.y1; y++, srcrow += ystep)
		span(rule, prio.at(y, area.x0), &dest.pix(y, area.x0), srcrow, length, flipx ? -1 : 1);
}

// Pixel rules without a shadow code.
struct no_shadow
{
	static constexpr bool has_shadow = false;
};

// Per-pixel work in blocks of four, then the last zero to three; fn is
// called with each index in turn.
template <typename Fn>
inline void four_at_a_time(s32 length, Fn &&fn)
{
	s32 i = 0;
	for (; i <= length - 4; i += 4)
	{
		fn(i + 0);
		fn(i + 1);
		fn(i + 2);
		fn(i + 3);
	}
	for (; i < length; i++)
		fn(i);
}

} // namespace drawgfx_detail

#endif // VEXO_EMU_DRAWGFX_PRIORITY_H
