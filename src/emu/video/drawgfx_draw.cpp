// Drawing one code of an element: the pixel rules over a decoded pen, the
// unscaled and scaled walks, and the shortcuts every member takes first.
// One template serves every member; what does not depend on the pixel is
// settled once per call.
#include "drawgfx.h"
#include "drawgfx_priority.h"

#include "device/dipalette.h"
#include "invariant.h"


namespace {

using namespace drawgfx_detail;

// the colour value of pen p, per destination
struct ind16_colour
{
	u32 base;
	// The sum is cut to 16 bits: base 0xfff0 with pen 0x20 gives 0x0010.
	u16 operator()(u8 p) const { return u16(base + p); }
};

struct rgb32_colour
{
	const pen_t *pens;      // at the colour group's first entry
	// The pen is not checked against the size of the colour group; a larger pen reads on into the
	// entries that follow.
	u32 operator()(u8 p) const { return pens[p]; }
};

// the colour base plus the pen as a plain number
struct raw_colour
{
	// Taken from the caller's colour argument as it stands, with no granularity, group count or
	// palette involved.
	u32 base;
	u32 operator()(u8 p) const { return base + p; }
};

// Colours beyond the last group wrap around: with base 0x100, granularity 16 and 16 groups, colour
// 18 becomes group 2 and gives 0x120. The group count must not be zero.
u32 colour_base(const gfx_element &gfx, u32 color)
{
	return gfx.color_base() + gfx.color_granularity() * (color % gfx.color_count());
}

// The bitmap parameter has no name because it only selects the overload. The drawing templates
// also use the return type, through decltype, to pick the colour type of their rule.
ind16_colour colour_of(const gfx_element &gfx, const bitmap_ind16 &, u32 color) { return ind16_colour{ colour_base(gfx, color) }; }
// Reads the palette without a null test, so drawing to a 32-bit bitmap needs an element with a
// palette.
rgb32_colour colour_of(const gfx_element &gfx, const bitmap_rgb32 &, u32 color) { return rgb32_colour{ gfx.palette()->pens() + colour_base(gfx, color) }; }

// The same address as a bare pointer, for the rules that mix or repack the colour before storing
// it.
const pen_t *group_pens(const gfx_element &gfx, u32 color) { return gfx.palette()->pens() + colour_base(gfx, color); }

// Weights the source by a/256 and the destination by the rest: 200 over 100 at a = 128 gives
// (25600 + 12800) >> 8 = 150. An a of 0 returns the destination colour exactly, but 255 falls just
// short of the source: 255 over 0 gives 254. The result's top byte is 0, and a must not exceed 256
// or na would wrap.
u32 blend(u32 s, u32 d, u32 a)
{
	u32 const na = 256 - a;
	u32 const r = ((((s >> 16) & 0xff) * a + ((d >> 16) & 0xff) * na) >> 8) << 16;
	u32 const g = ((((s >> 8) & 0xff) * a + ((d >> 8) & 0xff) * na) >> 8) << 8;
	u32 const b = (((s & 0xff) * a + (d & 0xff) * na) >> 8);
	return r | g | b;
}

// Each channel is added apart and capped, so a sum such as 0xf0 + 0x20 stops at 0xff instead of
// carrying into its neighbour. The result's top byte is 0.
u32 add_saturated(u32 s, u32 d)
{
	u32 const r = std::min<u32>(((s >> 16) & 0xff) + ((d >> 16) & 0xff), 0xff);
	u32 const g = std::min<u32>(((s >> 8) & 0xff) + ((d >> 8) & 0xff), 0xff);
	u32 const b = std::min<u32>((s & 0xff) + (d & 0xff), 0xff);
	return (r << 16) | (g << 8) | b;
}

// the shadow table's index of a pixel: the pen itself, or the 15-bit form
// of a colour
u32 shadow_index(u16 d) { return d; }
// Keeps the upper five bits of each channel: 0xff8040 gives 31, 16 and 8, packed as 0x7e08. The
// top byte is ignored.
u32 shadow_index(u32 d) { return ((d >> 9) & 0x7c00) | ((d >> 6) & 0x03e0) | ((d >> 3) & 0x001f); }

template <typename Colour>
struct opaque_rule : no_shadow
{
	Colour colour;
	bool skip(u8) const { return false; }
	// The cast lets one rule serve both destinations; a 16-bit pixel keeps the low half of the
	// colour value.
	template <typename Pixel> void write(Pixel &d, u8 p) const { d = Pixel(colour(p)); }
};

template <typename Colour>
struct transpen_rule : no_shadow
{
	Colour colour;
	u32 pen;
	// The pen is compared at full width, so one above 0xff matches no pixel.
	bool skip(u8 p) const { return p == pen; }
	template <typename Pixel> void write(Pixel &d, u8 p) const { d = Pixel(colour(p)); }
};

template <typename Colour>
struct transmask_rule : no_shadow
{
	Colour colour;
	u32 mask;
	// The pen is reduced to 0 to 31 because a shift by 32 or more is undefined; pen 33 is thus
	// judged by bit 1. A mask of 0x5 skips pens 0 and 2.
	bool skip(u8 p) const { return (mask >> (p & 31)) & 1; }
	template <typename Pixel> void write(Pixel &d, u8 p) const { d = Pixel(colour(p)); }
};

// Sorts pens three ways through a table: leave the pixel, draw the colour, or shade what is
// already there. It has no no_shadow base, so its initialiser begins with the colour and not with
// empty braces.
template <typename Colour>
struct transtable_rule
{
	static constexpr bool has_shadow = true;
	Colour colour;
	// Indexed by the pen without a bound, so it needs an entry for each pen value the element can
	// hold.
	const u8 *table;
	const pen_t *shadows;   // null: a shadow leaves the pixel
	bool skip(u8 p) const { return table[p] == TRANSTABLE_SKIP; }
	// True for a skipped pen as well, so it gives a useful answer only after skip has returned
	// false.
	bool is_shadow(u8 p) const { return table[p] != TRANSTABLE_SOURCE; }
	template <typename Pixel> void write(Pixel &d, u8 p) const { d = Pixel(colour(p)); }
	// The new value comes from the destination pixel alone; the element's pen decides that a
	// shadow falls, not what colour it has.
	template <typename Pixel> void shade(Pixel &d) const
	{
		if (shadows)
			d = Pixel(shadows[shadow_index(d)]);
	}
};

// For 32-bit destinations, as blend works on colour channels and not on pen numbers.
struct alpha_rule : no_shadow
{
	const pen_t *pens;
	u32 pen;
	// From 0 to 254 here, because draw_alpha sends 0xff down the unblended path.
	u32 alpha;
	bool skip(u8 p) const { return p == pen; }
	void write(u32 &d, u8 p) const { d = blend(pens[p], d, alpha); }
};

struct additive_rule : no_shadow
{
	const pen_t *pens;
	u32 pen;
	bool skip(u8 p) const { return p == pen; }
	void write(u32 &d, u8 p) const { d = add_saturated(pens[p], d); }
};

// Stores an alpha value in the top byte beside the colour, for later use, instead of blending with
// the destination. Whatever the palette entry held in that byte is replaced.
struct alphastore_rule : no_shadow
{
	const pen_t *pens;
	const u8 *alphas;
	// Negative means one alpha per pen from the table; otherwise the low byte serves all pens, and
	// the table is not read.
	s32 fixed;
	bool skip(u8 p) const { return p == 0; }
	void write(u32 &d, u8 p) const
	{
		u32 const a = (fixed < 0) ? alphas[p] : u32(fixed & 0xff);
		d = (a << 24) | (pens[p] & 0xffffff);
	}
};

// Blends each pen with its own weight. An entry of 0xff still goes through blend and so ends
// slightly short of the full colour.
struct alphatable_rule : no_shadow
{
	const pen_t *pens;
	const u8 *alphas;
	bool skip(u8 p) const { return p == 0; }
	void write(u32 &d, u8 p) const { d = blend(pens[p], d, alphas[p]); }
};

// Scaled spans step through the source in 16.16 fixed point.
template <typename Rule, typename Row, typename Pixel>
inline void draw_stepped_span(const Rule &rule, const Row row, Pixel *dst, const u8 *src, s32 length, u32 sx, u32 dx)
{
	// Signed, so that length - 4 goes below zero for short spans and they fall through to the
	// single-pixel loop.
	s32 i = 0;
	for (; i <= length - 4; i += 4)
	{
		// The four positions are derived from one sx, which moves once per group. A backward step
		// arrives as a wrapped u32: from 0x30000 with 0xffff8000, a step of -0.5, the columns read
		// are 3, 2, 2 and 1.
		apply(rule, row, dst, i + 0, src[sx >> 16]);
		apply(rule, row, dst, i + 1, src[(sx + dx) >> 16]);
		apply(rule, row, dst, i + 2, src[(sx + 2 * dx) >> 16]);
		apply(rule, row, dst, i + 3, src[(sx + 3 * dx) >> 16]);
		sx += 4 * dx;
	}
	for (; i < length; i++, sx += dx)
		apply(rule, row, dst, i, src[sx >> 16]);
}

template <typename Bitmap, typename Rule, typename Prio>
void draw_unscaled(gfx_element &gfx, Bitmap &dest, const rectangle &clip, u32 code, int flipx, int flipy, s32 destx, s32 desty, const Rule &rule, const Prio &prio)
{
	// The code must already be in range here; draw_with wraps it on the way in.
	draw_placed(dest, clip, gfx.width(), gfx.height(), gfx.row_stride(), [&gfx, code] { return gfx.element_pixels(code); }, flipx, flipy, destx, desty, rule, prio, walk_span());
}

template <typename Bitmap, typename Rule, typename Prio>
void draw_scaled(gfx_element &gfx, Bitmap &dest, const rectangle &clip, u32 code, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, const Rule &rule, const Prio &prio)
{
	// Rounds to the nearest pixel: 16 pixels at 0x18000 become 24, and 8 at 0x3000 become 2, from
	// 1.5. A very small scale can round to 0.
	u32 const width = (scalex * gfx.width() + 0x8000) >> 16;
	u32 const height = (scaley * gfx.height() + 0x8000) >> 16;
	clipped_area area;
	// The zero tests must stay ahead of the divisions below, which use the scaled size as divisor.
	if (!width || !height || !clip_area(clip, destx, desty, width, height, area))
		return;
	check_area(dest, prio, area);

	// Source step per destination pixel, rounded down so that the last pixel stays inside the
	// source: 16 pixels over 24 give 0xaaaa, and 23 steps reach column 15.
	u32 dx = (u32(gfx.width()) << 16) / width;
	u32 dy = (u32(gfx.height()) << 16) / height;
	// The skipped amounts count destination pixels, so they are multiplied by the step to find the
	// first visible source position.
	u32 sx = u32(area.skipx) * dx;
	u32 sy = u32(area.skipy) * dy;
	if (flipx)
	{
		// Starts from the far end and walks back, reading the same source columns as the
		// unmirrored image in reverse. For 16 pixels over 24 with nothing skipped, the start is 23
		// * 0xaaaa = 0xf5546, column 15. The start has to be computed before dx changes sign.
		sx = dx * (width - 1) - sx;
		dx = -dx;
	}
	if (flipy)
	{
		sy = dy * (height - 1) - sy;
		dy = -dy;
	}

	std::size_t const stride = gfx.row_stride();
	// Asked for after clipping, so an element that is wholly clipped away does not have its pixels
	// fetched.
	const u8 *const pixels = gfx.element_pixels(code);
	s32 const length = area.x1 - area.x0 + 1;
	// Each destination row finds its source row afresh from sy, so enlarging repeats rows and
	// shrinking leaves some out.
	for (s32 y = area.y0; y <= area.y1; y++, sy += dy)
		draw_stepped_span(rule, prio.at(y, area.x0), &dest.pix(y, area.x0), pixels + (sy >> 16) * stride, length, sx, dx);
}

// A scale of 1.0 in 16.16 fixed point.
constexpr u32 UNIT_SCALE = 0x10000;

template <typename Bitmap, typename Rule, typename Prio>
void draw_code(gfx_element &gfx, Bitmap &dest, const rectangle &clip, u32 code, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, const Rule &rule, const Prio &prio)
{
	// Both axes must be exactly 1.0; scaling on one axis alone sends the whole element through the
	// stepped walk.
	if (scalex == UNIT_SCALE && scaley == UNIT_SCALE)
		draw_unscaled(gfx, dest, clip, code, flipx, flipy, destx, desty, rule, prio);
	else
		draw_scaled(gfx, dest, clip, code, flipx, flipy, destx, desty, scalex, scaley, rule, prio);
}

// What the pen usage of a code says against a set of transparent pens.
enum class coverage { nothing, everything, mixed };

// Lets the callers drop an invisible code or trade a transparent rule for the opaque one. With pen
// 0 transparent, usage 0x1 gives nothing, 0x6 everything and 0x5 mixed.
coverage covers(gfx_element &gfx, u32 code, u32 transparent)
{
	// Mixed is the answer that claims nothing: the caller then tests each pixel.
	if (!gfx.tracks_pen_usage())
		return coverage::mixed;
	// The returned pointer is dropped; the call is made for its effect and has to stay ahead of
	// pen_usage.
	gfx.element_pixels(code);
	// One bit per pen, so the verdict is right only if a tracked element's pens all lie below 32.
	u32 const used = gfx.pen_usage(code);
	if (!(used & ~transparent))
		return coverage::nothing;
	if (!(used & transparent))
		return coverage::everything;
	return coverage::mixed;
}

// Pens from 32 up have no bit, and shifting that far would be undefined. The resulting 0 tells
// covers that no pen is transparent.
constexpr u32 pen_bit(u32 pen) { return (pen < 32) ? (u32(1) << pen) : 0; }

// The arguments every member shares.
struct placement
{
	// A reference, so a placement must not outlive the call it is built for.
	const rectangle &clip;
	// As the caller gave it; code_of brings it into range wherever it is used.
	u32 code;
	// A group number for most rules, but the raw forms add it to the pen directly.
	u32 color;
	int flipx;
	int flipy;
	s32 destx;
	s32 desty;
	u32 scalex;
	u32 scaley;
};

// Codes past the end wrap around: with 512 codes, 515 draws code 3. The count must not be zero, as
// it is the divisor.
u32 code_of(const gfx_element &gfx, u32 code)
{
	VEXO_HOT_ASSERT(gfx.element_count() && gfx.color_count(), "the element has a code and a colour group");
	return code % gfx.element_count();
}

template <typename Bitmap, typename Rule, typename Prio>
void draw_with(gfx_element &gfx, Bitmap &dest, const placement &at, const Rule &rule, const Prio &prio)
{
	// Wraps the code itself, so callers pass the placement on unchanged even when they have
	// already wrapped the code for covers.
	draw_code(gfx, dest, at.clip, code_of(gfx, at.code), at.flipx, at.flipy, at.destx, at.desty, at.scalex, at.scaley, rule, prio);
}

template <typename Bitmap, typename Prio>
void draw_opaque(gfx_element &gfx, Bitmap &dest, const placement &at, const Prio &prio)
{
	draw_with(gfx, dest, at, opaque_rule<decltype(colour_of(gfx, dest, 0))>{ {}, colour_of(gfx, dest, at.color) }, prio);
}

template <typename Bitmap, typename Prio>
void draw_transpen(gfx_element &gfx, Bitmap &dest, const placement &at, u32 pen, const Prio &prio)
{
	// Pens are 8 bits wide, so a larger value can match none of them and the compare is dropped.
	if (pen > 0xff)
		return draw_opaque(gfx, dest, at, prio);
	switch (covers(gfx, code_of(gfx, at.code), pen_bit(pen)))
	{
	case coverage::nothing: return;
	// None of the code's pens is the transparent one, so the opaque rule draws the same picture
	// with less work per pixel.
	case coverage::everything: return draw_opaque(gfx, dest, at, prio);
	case coverage::mixed: break;
	}
	draw_with(gfx, dest, at, transpen_rule<decltype(colour_of(gfx, dest, 0))>{ {}, colour_of(gfx, dest, at.color), pen }, prio);
}

template <typename Bitmap, typename Prio>
void draw_transpen_raw(gfx_element &gfx, Bitmap &dest, const placement &at, u32 pen, const Prio &prio)
{
	// Only the empty case is cut short. Full coverage cannot hand over to draw_opaque, which would
	// colour through the element's groups instead of the raw base.
	if (covers(gfx, code_of(gfx, at.code), pen_bit(pen)) == coverage::nothing)
		return;
	draw_with(gfx, dest, at, transpen_rule<raw_colour>{ {}, raw_colour{ at.color }, pen }, prio);
}

template <typename Bitmap, typename Prio>
void draw_transmask(gfx_element &gfx, Bitmap &dest, const placement &at, u32 mask, const Prio &prio)
{
	// An empty mask hides nothing, whatever the pen usage says.
	if (!mask)
		return draw_opaque(gfx, dest, at, prio);
	switch (covers(gfx, code_of(gfx, at.code), mask))
	{
	case coverage::nothing: return;
	case coverage::everything: return draw_opaque(gfx, dest, at, prio);
	case coverage::mixed: break;
	}
	draw_with(gfx, dest, at, transmask_rule<decltype(colour_of(gfx, dest, 0))>{ {}, colour_of(gfx, dest, at.color), mask }, prio);
}

template <typename Bitmap, typename Prio>
void draw_transtable(gfx_element &gfx, Bitmap &dest, const placement &at, const u8 *table, const Prio &prio)
{
	// A 16-bit destination can be drawn without a palette, so null is allowed here; shadows then
	// leave the pixel as it was.
	const pen_t *const shadows = gfx.palette() ? gfx.palette()->shadow_table() : nullptr;
	draw_with(gfx, dest, at, transtable_rule<decltype(colour_of(gfx, dest, 0))>{ colour_of(gfx, dest, at.color), table, shadows }, prio);
}

template <typename Prio>
void draw_alpha(gfx_element &gfx, bitmap_rgb32 &dest, const placement &at, u32 pen, u8 alpha, const Prio &prio)
{
	// blend cannot reach the full source colour at 255, so full alpha is drawn as a plain
	// transparent copy, which also saves the arithmetic.
	if (alpha == 0xff)
		return draw_transpen(gfx, dest, at, pen, prio);
	if (covers(gfx, code_of(gfx, at.code), pen_bit(pen)) == coverage::nothing)
		return;
	draw_with(gfx, dest, at, alpha_rule{ {}, group_pens(gfx, at.color), pen, alpha }, prio);
}

template <typename Prio>
void draw_additive(gfx_element &gfx, bitmap_rgb32 &dest, const placement &at, u32 pen, const Prio &prio)
{
	// Full coverage still needs the additive rule, since the result depends on the destination;
	// only an invisible code is dropped.
	if (covers(gfx, code_of(gfx, at.code), pen_bit(pen)) == coverage::nothing)
		return;
	draw_with(gfx, dest, at, additive_rule{ {}, group_pens(gfx, at.color), pen }, prio);
}

} // anonymous namespace

// The members: each binds its arguments to a placement and its priority
// argument to a form.
#define GFX_AT(sx, sy) placement{ cliprect, code, color, flipx, flipy, destx, desty, sx, sy }
#define GFX_UNSCALED GFX_AT(UNIT_SCALE, UNIT_SCALE)
#define GFX_SCALED GFX_AT(scalex, scaley)
#define GFX_ARGS(Bitmap) Bitmap &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty

// The params text is pasted straight after the shared parameters, so it either starts with COMMA
// or is empty. The same body serves both overloads, and the type of dest selects the templates
// inside it.
#define GFX_BOTH(member, params, body) \
	void gfx_element::member(GFX_ARGS(bitmap_ind16) params) { body; } \
	void gfx_element::member(GFX_ARGS(bitmap_rgb32) params) { body; }
// A bare comma in a macro argument would split it in two; this name expands only after the
// arguments have been told apart.
#define COMMA ,

// The opaque form adds no parameters, hence the empty second argument.
GFX_BOTH(opaque, , draw_opaque(*this, dest, GFX_UNSCALED, no_priority()))
GFX_BOTH(transpen, COMMA u32 transpen, draw_transpen(*this, dest, GFX_UNSCALED, transpen, no_priority()))
GFX_BOTH(transpen_raw, COMMA u32 transpen, draw_transpen_raw(*this, dest, GFX_UNSCALED, transpen, no_priority()))
GFX_BOTH(transmask, COMMA u32 transmask, draw_transmask(*this, dest, GFX_UNSCALED, transmask, no_priority()))
GFX_BOTH(transtable, COMMA const u8 *pentable, draw_transtable(*this, dest, GFX_UNSCALED, pentable, no_priority()))

GFX_BOTH(zoom_opaque, COMMA u32 scalex COMMA u32 scaley, draw_opaque(*this, dest, GFX_SCALED, no_priority()))
GFX_BOTH(zoom_transpen, COMMA u32 scalex COMMA u32 scaley COMMA u32 transpen, draw_transpen(*this, dest, GFX_SCALED, transpen, no_priority()))
GFX_BOTH(zoom_transpen_raw, COMMA u32 scalex COMMA u32 scaley COMMA u32 transpen, draw_transpen_raw(*this, dest, GFX_SCALED, transpen, no_priority()))
GFX_BOTH(zoom_transmask, COMMA u32 scalex COMMA u32 scaley COMMA u32 transmask, draw_transmask(*this, dest, GFX_SCALED, transmask, no_priority()))
GFX_BOTH(zoom_transtable, COMMA u32 scalex COMMA u32 scaley COMMA const u8 *pentable, draw_transtable(*this, dest, GFX_SCALED, pentable, no_priority()))

#define PRIO test_priority{ priority, pmask }
GFX_BOTH(prio_opaque, COMMA bitmap_ind8 &priority COMMA u32 pmask, draw_opaque(*this, dest, GFX_UNSCALED, PRIO))
GFX_BOTH(prio_transpen, COMMA bitmap_ind8 &priority COMMA u32 pmask COMMA u32 transpen, draw_transpen(*this, dest, GFX_UNSCALED, transpen, PRIO))
GFX_BOTH(prio_transpen_raw, COMMA bitmap_ind8 &priority COMMA u32 pmask COMMA u32 transpen, draw_transpen_raw(*this, dest, GFX_UNSCALED, transpen, PRIO))
GFX_BOTH(prio_transmask, COMMA bitmap_ind8 &priority COMMA u32 pmask COMMA u32 transmask, draw_transmask(*this, dest, GFX_UNSCALED, transmask, PRIO))
GFX_BOTH(prio_transtable, COMMA bitmap_ind8 &priority COMMA u32 pmask COMMA const u8 *pentable, draw_transtable(*this, dest, GFX_UNSCALED, pentable, PRIO))

GFX_BOTH(prio_zoom_opaque, COMMA u32 scalex COMMA u32 scaley COMMA bitmap_ind8 &priority COMMA u32 pmask, draw_opaque(*this, dest, GFX_SCALED, PRIO))
GFX_BOTH(prio_zoom_transpen, COMMA u32 scalex COMMA u32 scaley COMMA bitmap_ind8 &priority COMMA u32 pmask COMMA u32 transpen, draw_transpen(*this, dest, GFX_SCALED, transpen, PRIO))
GFX_BOTH(prio_zoom_transpen_raw, COMMA u32 scalex COMMA u32 scaley COMMA bitmap_ind8 &priority COMMA u32 pmask COMMA u32 transpen, draw_transpen_raw(*this, dest, GFX_SCALED, transpen, PRIO))
GFX_BOTH(prio_zoom_transmask, COMMA u32 scalex COMMA u32 scaley COMMA bitmap_ind8 &priority COMMA u32 pmask COMMA u32 transmask, draw_transmask(*this, dest, GFX_SCALED, transmask, PRIO))
GFX_BOTH(prio_zoom_transtable, COMMA u32 scalex COMMA u32 scaley COMMA bitmap_ind8 &priority COMMA u32 pmask COMMA const u8 *pentable, draw_transtable(*this, dest, GFX_SCALED, pentable, PRIO))

void gfx_element::alpha(GFX_ARGS(bitmap_rgb32), u32 transpen, u8 alpha)
{
	draw_alpha(*this, dest, GFX_UNSCALED, transpen, alpha, no_priority());
}

void gfx_element::zoom_alpha(GFX_ARGS(bitmap_rgb32), u32 scalex, u32 scaley, u32 transpen, u8 alpha)
{
	draw_alpha(*this, dest, GFX_SCALED, transpen, alpha, no_priority());
}

void gfx_element::prio_alpha(GFX_ARGS(bitmap_rgb32), bitmap_ind8 &priority, u32 pmask, u32 transpen, u8 alpha)
{
	// PRIO picks up the local names priority and pmask, so members that use it must keep those
	// parameter names.
	draw_alpha(*this, dest, GFX_UNSCALED, transpen, alpha, PRIO);
}

void gfx_element::prio_zoom_alpha(GFX_ARGS(bitmap_rgb32), u32 scalex, u32 scaley, bitmap_ind8 &priority, u32 pmask, u32 transpen, u8 alpha)
{
	draw_alpha(*this, dest, GFX_SCALED, transpen, alpha, PRIO);
}

void gfx_element::prio_transpen_additive(GFX_ARGS(bitmap_rgb32), bitmap_ind8 &priority, u32 pmask, u32 transpen)
{
	draw_additive(*this, dest, GFX_UNSCALED, transpen, PRIO);
}

void gfx_element::prio_zoom_transpen_additive(GFX_ARGS(bitmap_rgb32), u32 scalex, u32 scaley, bitmap_ind8 &priority, u32 pmask, u32 transpen)
{
	draw_additive(*this, dest, GFX_SCALED, transpen, PRIO);
}

void gfx_element::alphastore(GFX_ARGS(bitmap_rgb32), int fixedalpha, const u8 *alphatable)
{
	// Drawn as a plain copy with pen 0 transparent. Palette entries are written whole, so the top
	// byte stored is the one the entry holds.
	if (fixedalpha == 0xff)
		return draw_transpen(*this, dest, GFX_UNSCALED, 0, no_priority());
	// The 1 is the bit of pen 0, the pen alphastore_rule skips.
	if (covers(*this, code_of(*this, code), 1) == coverage::nothing)
		return;
	draw_with(*this, dest, GFX_UNSCALED, alphastore_rule{ {}, group_pens(*this, color), alphatable, fixedalpha }, no_priority());
}

void gfx_element::alphatable(GFX_ARGS(bitmap_rgb32), int fixedalpha, const u8 *alphatable)
{
	// A fixed alpha is one weight for all pens, so the ordinary alpha path does the work, with its
	// shortcut for 0xff; only the low byte is passed on. A negative value selects the table, which
	// must then hold an entry for each pen in use.
	if (fixedalpha >= 0)
		return draw_alpha(*this, dest, GFX_UNSCALED, 0, u8(fixedalpha), no_priority());
	if (covers(*this, code_of(*this, code), 1) == coverage::nothing)
		return;
	draw_with(*this, dest, GFX_UNSCALED, alphatable_rule{ {}, group_pens(*this, color), alphatable }, no_priority());
}

#undef PRIO
#undef COMMA
#undef GFX_BOTH
#undef GFX_ARGS
#undef GFX_SCALED
#undef GFX_UNSCALED
#undef GFX_AT
