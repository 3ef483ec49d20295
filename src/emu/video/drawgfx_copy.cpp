// Whole-bitmap copies: placed and mirrored, scrolled with the source
// repeating, and through a rotate-zoom mapping. Pixels are copied as raw
// values; the pixel rules and priority forms are those of element drawing.
#include "drawgfx.h"
#include "drawgfx_priority.h"

#include "invariant.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

using namespace drawgfx_detail;

// copy_core compares the rule's type with this one to choose the block move, so an equivalent rule
// under another name would be copied pixel by pixel.
struct copy_opaque : no_shadow
{
	template <typename Pixel> bool skip(Pixel) const { return false; }
	template <typename Pixel> void write(Pixel &d, Pixel v) const { d = v; }
};

// The no_shadow base is the first thing the aggregate initialises, which is why a construction
// starts with an empty pair of braces before the pen.
struct copy_transpen : no_shadow
{
	u32 pen;
	// Widening the pixel, instead of narrowing the pen, keeps a large pen from matching a 16-bit
	// pixel by accident: pen 0x10005 does not skip pixel 0x0005.
	template <typename Pixel> bool skip(Pixel v) const { return u32(v) == pen; }
	template <typename Pixel> void write(Pixel &d, Pixel v) const { d = v; }
};

// The top byte of a 32-bit pixel acts as an on/off switch here, not as a blend weight: 0x00123456
// is skipped, while 0x01123456 is copied whole, top byte included. Both methods take u32 values,
// so the rule is for 32-bit bitmaps.
struct copy_transalpha : no_shadow
{
	bool skip(u32 v) const { return (v >> 24) == 0; }
	void write(u32 &d, u32 v) const { d = v; }
};

// the transparent pens that leave every pixel drawn
bool pen_matches_nothing(const bitmap_ind16 &, u32 pen) { return pen > 0xffff; }
// For 32 bits this is a convention, since a pixel can hold 0xffffffff. Such a pixel is drawn, not
// skipped, when the copy goes through copy_trans.
bool pen_matches_nothing(const bitmap_rgb32 &, u32 pen) { return pen == 0xffffffff; }


//**************************************************************************
//  Bitmap copies
//**************************************************************************

template <typename Bitmap, typename Rule, typename Prio>
void copy_core(Bitmap &dest, const Bitmap &src, int flipx, int flipy, s32 destx, s32 desty, const rectangle &clip, const Rule &rule, const Prio &prio)
{
	using pixel_t = typename Bitmap::pixel_t;
	// draw_placed takes the start of the source as a callable, the same shape in which
	// draw_unscaled hands over an element's pixels.
	auto const pixels = [&src] { return &src.pix(0); };
	// an unmirrored opaque row without priority is a block move
	constexpr bool moves = std::is_same_v<Rule, copy_opaque> && std::is_same_v<Prio, no_priority>;
	// A horizontal mirror reverses the pixels inside a row, which a block move cannot do. A
	// vertical one only changes which row is read, so flipy may take this path. The test is an
	// ordinary if, so both branches must compile for every rule and priority form.
	if (moves && !flipx)
	{
		// The length counts pixels and is turned into bytes: 320 pixels of a 32-bit bitmap are
		// 1280 bytes. memcpy needs rows that do not overlap, so a bitmap must not be copied onto
		// an overlapping part of itself.
		draw_placed(dest, clip, src.width(), src.height(), src.rowpixels(), pixels, flipx, flipy, destx, desty, rule, prio,
				[] (const Rule &, auto, pixel_t *dst, const pixel_t *from, s32 length, s32) { std::memcpy(dst, from, std::size_t(length) * sizeof(pixel_t)); });
		return;
	}
	draw_placed(dest, clip, src.width(), src.height(), src.rowpixels(), pixels, flipx, flipy, destx, desty, rule, prio,
			walk_span());
}

template <typename Bitmap, typename Prio>
void copy_trans(Bitmap &dest, const Bitmap &src, int flipx, int flipy, s32 destx, s32 desty, const rectangle &clip, u32 transpen, const Prio &prio)
{
	// The destination serves here only to select the overload for its pixel type. Swapping a pen
	// that cannot match for copy_opaque drops the compare per pixel and, without priority, opens
	// the way to the block move. The scroll forms without a transparent pen rely on this by
	// passing 0xffffffff.
	if (pen_matches_nothing(dest, transpen))
		copy_core(dest, src, flipx, flipy, destx, desty, clip, copy_opaque(), prio);
	else
		copy_core(dest, src, flipx, flipy, destx, desty, clip, copy_transpen{ {}, transpen }, prio);
}

// a stamp that changes no priority value is the plain form
template <typename Plain, typename Stamped>
void stamp_or_plain(u8 pcode, u8 pmask, Plain &&plain, Stamped &&stamped)
{
	// Settled once per call, before any pixel is visited; exactly one of the two callables runs.
	if (priority_stamp::is_plain(pcode, pmask))
		plain();
	else
		stamped();
}


//**************************************************************************
//  Scrolling copies
//**************************************************************************

// v modulo size, from 0 to size - 1 for v >= 0 and 1 to size below
s32 normalise_scroll(s32 v, s32 size)
{
	// Negating in 64 bits keeps the most negative s32 from overflowing.
	s64 const wide = v;
	// With size 256, 300 gives 44, -1 gives 255 and -256 gives 256. Callers subtract the size once
	// for their first placement, which therefore starts from -size to 0, so no gap opens at the
	// left or top edge.
	return (v >= 0) ? s32(wide % size) : s32(size - ((-wide) % size));
}

// Scroll values per band of source columns (across x) or rows (across y):
// consecutive equal values make one band, whose placements repeat along
// both axes through the caller's clip narrowed to the band.
template <typename Place>
void banded_placements(u32 count, const s32 *values, s32 fixed, s32 across, s32 along, s32 destacross, s32 destalong,
		const rectangle &cliprect, bool columns, Place &&place)
{
	// The single scroll value of the other axis shifts all bands together, along with the source
	// they are cut from.
	s32 const shift = normalise_scroll(fixed, across);
	// The values share the source evenly: 256 columns with 32 values make bands of 8. With more
	// values than source pixels the band is 0 and nothing is drawn.
	s32 const band = s32(u32(across) / count);
	if (!band)
		return;
	for (u32 first = 0, end; first < count; first = end)
	{
		// For 256 columns and the values 5, 5, 9, 9, the first pass ends at 2 and covers source
		// columns 0 to 127, the second covers 128 to 255. Merging equal neighbours saves draws
		// without changing the picture.
		for (end = first + 1; end < count && values[end] == values[first]; end++) { }
		s32 const scroll = normalise_scroll(values[first], along);
		for (s32 a = shift - across; a < destacross; a += across)
		{
			// Each repeat needs a fresh copy, because the narrowing below belongs to one value of
			// a; narrowing the same rectangle again would leave nothing for the next repeat.
			rectangle clip = cliprect;
			// References into the copy, so the assignments below narrow clip itself along the
			// chosen axis.
			s32 &low = columns ? clip.min_x : clip.min_y;
			s32 &high = columns ? clip.max_x : clip.max_y;
			// Band edges are measured from the placement a, which ties a scroll value to source
			// columns or rows and not to destination ones. Clip edges are inclusive, hence the
			// minus 1 on the high side.
			low = std::max<s32>(low, a + s32(first) * band);
			high = std::min<s32>(high, a + s32(end) * band - 1);
			if (low > high)
				continue;
			// The whole source is placed at each step; the narrowed clip alone cuts the band out
			// of it.
			for (s32 b = scroll - along; b < destalong; b += along)
			{
				// place expects x first, so the two axes trade places when the bands are rows.
				if (columns)
					place(a, b, clip);
				else
					place(b, a, clip);
			}
		}
	}
}

// Every placement of the source that the scroll values ask for, each with
// the clip it is drawn through; place(sx, sy, clip) draws one.
template <typename Bitmap, typename Place>
void scroll_placements(const Bitmap &dest, const Bitmap &src, u32 numrows, const s32 *rowscroll, u32 numcols, const s32 *colscroll, const rectangle &cliprect, Place &&place)
{
	s32 const width = src.width();
	s32 const height = src.height();
	s32 const destwidth = dest.width();
	s32 const destheight = dest.height();
	// Without any scroll values the source is placed once at the origin and does not repeat.
	if (!numrows && !numcols)
		return place(0, 0, cliprect);
	// Width and height are divisors in normalise_scroll and step sizes in the loops, so a zero
	// would divide by zero. The single placement above needs neither.
	VEXO_ASSERT(width > 0 && height > 0, "a scrolled source has at least one pixel");

	if (numrows <= 1 && numcols <= 1)
	{
		// An axis without a value scrolls by 0. With a source 256 wide, a destination 320 wide and
		// a scroll of 10, sx takes the values -246, 10 and 266.
		s32 const xscroll = normalise_scroll(numrows ? rowscroll[0] : 0, width);
		s32 const yscroll = normalise_scroll(numcols ? colscroll[0] : 0, height);
		for (s32 sx = xscroll - width; sx < destwidth; sx += width)
			for (s32 sy = yscroll - height; sy < destheight; sy += height)
				place(sx, sy, cliprect);
	}
	else if (numrows <= 1)
		banded_placements(numcols, colscroll, numrows ? rowscroll[0] : 0, width, height, destwidth, destheight, cliprect, true, place);
	else if (numcols <= 1)
		banded_placements(numrows, rowscroll, numcols ? colscroll[0] : 0, height, width, destheight, destwidth, cliprect, false, place);
	// both per row and per column: not provided
}

// The two zeros passed to copy_trans are the mirror flags: a scrolled source is drawn unmirrored.
template <typename Bitmap>
void copyscrollbitmap_trans_common(Bitmap &dest, const Bitmap &src, u32 numrows, const s32 *rowscroll, u32 numcols, const s32 *colscroll, const rectangle &cliprect, u32 transpen)
{
	scroll_placements(dest, src, numrows, rowscroll, numcols, colscroll, cliprect, [&] (s32 sx, s32 sy, const rectangle &clip) {
		copy_trans(dest, src, 0, 0, sx, sy, clip, transpen, no_priority());
	});
}

// The placements of one call lie side by side without overlapping, so no destination pixel meets
// the priority test twice.
template <typename Bitmap>
void prio_copyscrollbitmap_trans_common(Bitmap &dest, const Bitmap &src, u32 numrows, const s32 *rowscroll, u32 numcols, const s32 *colscroll, const rectangle &cliprect, bitmap_ind8 &priority, u32 pmask, u32 transpen)
{
	scroll_placements(dest, src, numrows, rowscroll, numcols, colscroll, cliprect, [&] (s32 sx, s32 sy, const rectangle &clip) {
		copy_trans(dest, src, 0, 0, sx, sy, clip, transpen, test_priority{ priority, pmask });
	});
}

template <typename Bitmap>
void primask_copyscrollbitmap_trans_common(Bitmap &dest, const Bitmap &src, u32 numrows, const s32 *rowscroll, u32 numcols, const s32 *colscroll, const rectangle &cliprect, u32 transpen, bitmap_ind8 &priority, u8 pcode, u8 pmask)
{
	// Tested ahead of the placements, so the answer is found once and not again for each repeat of
	// the source.
	if (priority_stamp::is_plain(pcode, pmask))
		return copyscrollbitmap_trans_common(dest, src, numrows, rowscroll, numcols, colscroll, cliprect, transpen);
	scroll_placements(dest, src, numrows, rowscroll, numcols, colscroll, cliprect, [&] (s32 sx, s32 sy, const rectangle &clip) {
		copy_trans(dest, src, 0, 0, sx, sy, clip, transpen, stamp_priority{ priority, pcode, pmask });
	});
}


//**************************************************************************
//  Rotate-zoom copies
//**************************************************************************

// The walk over the clip rectangle in 16.16 source positions, additions
// only. Without rotation or shear a row reads one source row.
template <typename Bitmap, typename Rule, typename Prio>
void roz_walk(Bitmap &dest, const rectangle &clip, const Bitmap &src, s32 startx, s32 starty, s32 incxx, s32 incxy, s32 incyx, s32 incyy, bool wraparound, const Rule &rule, const Prio &prio)
{
	using pixel_t = typename Bitmap::pixel_t;
	if (clip.min_x > clip.max_x || clip.min_y > clip.max_y)
		return;
	// The clip is walked as given and is not narrowed to the destination here, so it has to lie
	// inside the bitmap. The closing zeros say that no source pixels were skipped.
	check_area(dest, prio, clipped_area{ clip.min_x, clip.max_x, clip.min_y, clip.max_y, 0, 0 });
	VEXO_HOT_ASSERT(!wraparound || (src.width() > 0 && src.height() > 0), "a wrapped source has at least one pixel");
	// At 32768 the limit below becomes 0x80000000. A negative 16.16 position read as unsigned is
	// at least that large, so one compare against the limit rejects both ends.
	VEXO_HOT_ASSERT(src.width() <= 32768 && src.height() <= 32768, "the source positions stay positive");

	// The first position past the source: a width of 256 gives 0x01000000.
	u32 const xlimit = u32(src.width()) << 16;
	u32 const ylimit = u32(src.height()) << 16;
	// For a power-of-two size the mask is a true modulo: width 256 gives 0x00ffffff. Other sizes
	// still stay below the limit but do not repeat evenly. Without wraparound the mask changes
	// nothing.
	u32 const xmask = wraparound ? (xlimit - 1) : ~u32(0);
	u32 const ymask = wraparound ? (ylimit - 1) : ~u32(0);
	// Unsigned steps wrap modulo 2^32, where signed sums could overflow; a negative step keeps its
	// effect through two's complement.
	u32 const dxx = u32(incxx), dxy = u32(incxy), dyx = u32(incyx), dyy = u32(incyy);
	// The source position of the clip's top left pixel. Start values refer to destination pixel
	// (0, 0), so a narrower clip shows the same picture, only less of it.
	u32 rowx = (u32(startx) + u32(clip.min_x) * dxx + u32(clip.min_y) * dyx) & xmask;
	u32 rowy = (u32(starty) + u32(clip.min_x) * dxy + u32(clip.min_y) * dyy) & ymask;

	const pixel_t *const base = &src.pix(0);
	std::ptrdiff_t const pitch = src.rowpixels();
	s32 const length = clip.max_x - clip.min_x + 1;
	for (s32 y = clip.min_y; y <= clip.max_y; y++)
	{
		pixel_t *const dst = &dest.pix(y, clip.min_x);
		auto const row = prio.at(y, clip.min_x);
		u32 cx = rowx;
		// With both cross terms zero, rowy holds for the whole row, so its limit is tested once
		// here instead of at each pixel.
		if (!incxy && !incyx)
		{
			// one source row for the whole destination row
			if (wraparound || rowy < ylimit)
			{
				// Formed after the test on rowy, so the pointer stays within the source rows.
				const pixel_t *const srcrow = base + std::ptrdiff_t(rowy >> 16) * pitch;
				if (wraparound)
				{
					four_at_a_time(length, [&] (s32 i) {
						apply(rule, row, dst, i, srcrow[cx >> 16]);
						// Masking at each step keeps the next read in range: from column 0 a step
						// of -1.0, 0xffff0000, lands on 0x00ff0000, column 255 of a 256 wide
						// source.
						cx = (cx + dxx) & xmask;
					});
				}
				else
				{
					four_at_a_time(length, [&] (s32 i) {
						if (cx < xlimit)
							apply(rule, row, dst, i, srcrow[cx >> 16]);
						// The position moves on even when nothing was drawn, since a row that
						// starts left of the source can still enter it.
						cx += dxx;
					});
				}
			}
		}
		else
		{
			u32 cy = rowy;
			if (wraparound)
			{
				four_at_a_time(length, [&] (s32 i) {
					apply(rule, row, dst, i, base[std::ptrdiff_t(cy >> 16) * pitch + (cx >> 16)]);
					cx = (cx + dxx) & xmask;
					cy = (cy + dxy) & ymask;
				});
			}
			else
			{
				four_at_a_time(length, [&] (s32 i) {
					// Both tests come before the index is formed; a position outside leaves the
					// destination pixel alone.
					if (cx < xlimit && cy < ylimit)
						apply(rule, row, dst, i, base[std::ptrdiff_t(cy >> 16) * pitch + (cx >> 16)]);
					cx += dxx;
					cy += dxy;
				});
			}
		}
		// Row starts advance on their own, not from where cx and cy ended, which depends on the
		// clip's width.
		rowx = (rowx + dyx) & xmask;
		rowy = (rowy + dyy) & ymask;
	}
}

// a caller's operation on (destination pixel, source pixel) as a rule
template <typename Op>
struct op_rule : no_shadow
{
	Op op;
	// Every visited pixel reaches op, and any transparency is decided inside it. Because this rule
	// never reports a skip, the forms with a priority bitmap use copy_transpen for transparency
	// instead.
	template <typename Pixel> bool skip(Pixel) const { return false; }
	// write is const, so op must be callable when const; a mutable lambda would not compile.
	template <typename Pixel> void write(Pixel &d, Pixel v) const { op(d, v); }
};

// Keeps its own copy of op inside the rule and works without priority.
template <typename Bitmap, typename Op>
void copyrozbitmap_core(Bitmap &dest, const rectangle &cliprect, const Bitmap &src, s32 startx, s32 starty, s32 incxx, s32 incxy, s32 incyx, s32 incyy, bool wraparound, Op op)
{
	roz_walk(dest, cliprect, src, startx, starty, incxx, incxy, incyx, incyy, wraparound, op_rule<Op>{ {}, op }, no_priority());
}

} // anonymous namespace


//**************************************************************************
//  Public forms
//**************************************************************************

#define COPY_ARGS(Bitmap) Bitmap &dest, const Bitmap &src, int flipx, int flipy, s32 destx, s32 desty, const rectangle &cliprect
// Relies on the parameter names in COPY_ARGS and on the argument order that copy_core and
// copy_trans share; change the three together.
#define COPY_PASS dest, src, flipx, flipy, destx, desty, cliprect
// Applies a macro to both bitmap types, so each form below exists as a pair of overloads.
#define COPY_BOTH(decl) decl(bitmap_ind16) decl(bitmap_rgb32)

// In the stamped forms the lambdas capture by reference, which is fine because stamp_or_plain
// calls one of them before returning.
#define COPY_PLAIN(Bitmap) \
	void copybitmap(COPY_ARGS(Bitmap)) { copy_core(COPY_PASS, copy_opaque(), no_priority()); } \
	void prio_copybitmap(COPY_ARGS(Bitmap), bitmap_ind8 &priority, u32 pmask) { copy_core(COPY_PASS, copy_opaque(), test_priority{ priority, pmask }); } \
	void primask_copybitmap(COPY_ARGS(Bitmap), bitmap_ind8 &priority, u8 pcode, u8 pmask) \
	{ \
		stamp_or_plain(pcode, pmask, [&] { copy_core(COPY_PASS, copy_opaque(), no_priority()); }, \
				[&] { copy_core(COPY_PASS, copy_opaque(), stamp_priority{ priority, pcode, pmask }); }); \
	} \
	void copybitmap_trans(COPY_ARGS(Bitmap), u32 transpen) { copy_trans(COPY_PASS, transpen, no_priority()); } \
	void prio_copybitmap_trans(COPY_ARGS(Bitmap), bitmap_ind8 &priority, u32 pmask, u32 transpen) { copy_trans(COPY_PASS, transpen, test_priority{ priority, pmask }); } \
	void primask_copybitmap_trans(COPY_ARGS(Bitmap), u32 transpen, bitmap_ind8 &priority, u8 pcode, u8 pmask) \
	{ \
		stamp_or_plain(pcode, pmask, [&] { copy_trans(COPY_PASS, transpen, no_priority()); }, \
				[&] { copy_trans(COPY_PASS, transpen, stamp_priority{ priority, pcode, pmask }); }); \
	}
COPY_BOTH(COPY_PLAIN)

void copybitmap_transalpha(COPY_ARGS(bitmap_rgb32))
{
	// Offered for 32-bit bitmaps alone, as a 16-bit pixel has no top byte to test.
	copy_core(COPY_PASS, copy_transalpha(), no_priority());
}

void prio_copybitmap_transalpha(COPY_ARGS(bitmap_rgb32), bitmap_ind8 &priority, u32 pmask)
{
	copy_core(COPY_PASS, copy_transalpha(), test_priority{ priority, pmask });
}

void primask_copybitmap_transalpha(COPY_ARGS(bitmap_rgb32), bitmap_ind8 &priority, u8 pcode, u8 pmask)
{
	// The plain branch keeps the alpha test; it drops only the stamping.
	stamp_or_plain(pcode, pmask, [&] { copy_core(COPY_PASS, copy_transalpha(), no_priority()); },
			[&] { copy_core(COPY_PASS, copy_transalpha(), stamp_priority{ priority, pcode, pmask }); });
}

#define SCROLL_ARGS(Bitmap) Bitmap &dest, const Bitmap &src, u32 numrows, const s32 *rowscroll, u32 numcols, const s32 *colscroll, const rectangle &cliprect
#define SCROLL_PASS dest, src, numrows, rowscroll, numcols, colscroll, cliprect

// The forms without a transparent pen pass 0xffffffff, which copy_trans turns into an opaque copy
// for both pixel types.
#define SCROLL_FORMS(Bitmap) \
	void copyscrollbitmap(SCROLL_ARGS(Bitmap)) { copyscrollbitmap_trans_common(SCROLL_PASS, 0xffffffff); } \
	void copyscrollbitmap_trans(SCROLL_ARGS(Bitmap), u32 transpen) { copyscrollbitmap_trans_common(SCROLL_PASS, transpen); } \
	void prio_copyscrollbitmap(SCROLL_ARGS(Bitmap), bitmap_ind8 &priority, u32 pmask) { prio_copyscrollbitmap_trans_common(SCROLL_PASS, priority, pmask, 0xffffffff); } \
	void prio_copyscrollbitmap_trans(SCROLL_ARGS(Bitmap), bitmap_ind8 &priority, u32 pmask, u32 transpen) { prio_copyscrollbitmap_trans_common(SCROLL_PASS, priority, pmask, transpen); } \
	void primask_copyscrollbitmap(SCROLL_ARGS(Bitmap), bitmap_ind8 &priority, u8 pcode, u8 pmask) \
	{ \
		if (priority_stamp::is_plain(pcode, pmask)) \
			copyscrollbitmap_trans_common(SCROLL_PASS, 0xffffffff); \
		else \
			primask_copyscrollbitmap_trans_common(SCROLL_PASS, 0xffffffff, priority, pcode, pmask); \
	} \
	void primask_copyscrollbitmap_trans(SCROLL_ARGS(Bitmap), u32 transpen, bitmap_ind8 &priority, u8 pcode, u8 pmask) { primask_copyscrollbitmap_trans_common(SCROLL_PASS, transpen, priority, pcode, pmask); }
COPY_BOTH(SCROLL_FORMS)

#define ROZ_ARGS(Bitmap) Bitmap &dest, const rectangle &cliprect, const Bitmap &src, s32 startx, s32 starty, s32 incxx, s32 incxy, s32 incyx, s32 incyy, bool wraparound
#define ROZ_PASS dest, cliprect, src, startx, starty, incxx, incxy, incyx, incyy, wraparound

#define ROZ_FORMS(Bitmap) \
	void copyrozbitmap(ROZ_ARGS(Bitmap)) \
	{ \
		copyrozbitmap_core(ROZ_PASS, [] (Bitmap::pixel_t &d, Bitmap::pixel_t s) { d = s; }); \
	} \
	void copyrozbitmap_trans(ROZ_ARGS(Bitmap), u32 transpen) \
	{ \
		copyrozbitmap_core(ROZ_PASS, [transpen] (Bitmap::pixel_t &d, Bitmap::pixel_t s) { if (u32(s) != transpen) d = s; }); \
	} \
	void prio_copyrozbitmap(ROZ_ARGS(Bitmap), bitmap_ind8 &priority, u32 pmask) { roz_walk(ROZ_PASS, copy_opaque(), test_priority{ priority, pmask }); } \
	void prio_copyrozbitmap_trans(ROZ_ARGS(Bitmap), bitmap_ind8 &priority, u32 pmask, u32 transpen) { roz_walk(ROZ_PASS, copy_transpen{ {}, transpen }, test_priority{ priority, pmask }); } \
	void primask_copyrozbitmap(ROZ_ARGS(Bitmap), bitmap_ind8 &priority, u8 pcode, u8 pmask) \
	{ \
		stamp_or_plain(pcode, pmask, [&] { copyrozbitmap(ROZ_PASS); }, \
				[&] { roz_walk(ROZ_PASS, copy_opaque(), stamp_priority{ priority, pcode, pmask }); }); \
	} \
	void primask_copyrozbitmap_trans(ROZ_ARGS(Bitmap), u32 transpen, bitmap_ind8 &priority, u8 pcode, u8 pmask) \
	{ \
		stamp_or_plain(pcode, pmask, [&] { copyrozbitmap_trans(ROZ_PASS, transpen); }, \
				[&] { roz_walk(ROZ_PASS, copy_transpen{ {}, transpen }, stamp_priority{ priority, pcode, pmask }); }); \
	}
COPY_BOTH(ROZ_FORMS)

#undef ROZ_FORMS
#undef ROZ_PASS
#undef ROZ_ARGS
#undef SCROLL_FORMS
#undef SCROLL_PASS
#undef SCROLL_ARGS
#undef COPY_PLAIN
#undef COPY_BOTH
#undef COPY_PASS
#undef COPY_ARGS
