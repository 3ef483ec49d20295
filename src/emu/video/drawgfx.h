// Graphics element sets with their lazy decoding and drawing; row copies of
// source pixels; whole-bitmap, scrolling and rotate-zoom copies.
#ifndef VEXO_EMU_DRAWGFX_H
#define VEXO_EMU_DRAWGFX_H

#include "device/digfx.h"

#include "bitmap.h"
#include "coretypes.h"

#include <vector>

class device_palette_interface;

// the first plane offset of a layout whose source already holds one byte per pixel
constexpr u32 LAYOUT_RAW_MARKER = GFX_LAYOUT_RAW;

// codes of a transtable draw-mode table, indexed by pen
constexpr u8 TRANSTABLE_SKIP = 0;       // the pixel is left alone
constexpr u8 TRANSTABLE_SOURCE = 1;     // the pen is drawn
constexpr u8 TRANSTABLE_SHADOW = 2;     // (any other code) the pixel is darkened through the shadow table

// One set of equally sized tiles or sprites. Each code is decoded on first
// use into one byte per pixel (its pen), with a mask of the pens it uses.
class gfx_element
{
public:
	// The layout is copied with its offset tables; a null source means the
	// elements are filled later. total_colors is the number of colour groups.
	gfx_element(device_palette_interface *palette, const gfx_layout &gl, const u8 *srcdata, u32 xormask, u32 total_colors, u32 color_base);
	// one code over the caller's 8-bit bitmap; granularity is at least 1
	gfx_element(device_palette_interface *palette, u8 *base, u16 width, u16 height, u32 rowbytes, u32 total_colors, u32 color_base, u32 color_granularity);
	gfx_element(const gfx_element &) = delete;
	gfx_element &operator=(const gfx_element &) = delete;

	// set-up; each of these but set_source_clip marks every code dirty
	void set_layout(const gfx_layout &gl, const u8 *srcdata);
	void set_raw_layout(const u8 *srcdata, u32 width, u32 height, u32 total, u32 linemod, u32 charmod);
	void set_source(const u8 *source);
	void set_source_and_total(const u8 *source, u32 total);
	void set_source_clip(u32 xoffs, u32 width, u32 yoffs, u32 height);
	void decode(u32 code);

	device_palette_interface *palette() const { return m_palette; }
	const gfx_layout &layout() const { return m_layout; }
	const u8 *source() const { return m_source; }
	u32 xormask() const { return m_xor_mask; }
	u16 planes() const { return m_layout.planes; }
	bool is_raw() const { return m_raw; }

	u16 width() const { return m_width; }
	u16 height() const { return m_height; }
	u32 row_stride() const { return m_row_stride; }
	u32 element_count() const { return m_element_count; }

	// the first pen of colour group 0, the pens per group, the pen distance
	// between groups and the number of groups
	u32 color_base() const { return m_color_base; }
	u16 color_depth() const { return m_color_depth; }
	u16 color_granularity() const { return m_color_granularity; }
	u32 color_count() const { return m_color_count; }

	// what caches built from the decoded pixels compare; changing it makes
	// them rebuild
	u32 dirty_sequence() const { return m_dirty_sequence; }
	void mark_all_dirty() { ++m_dirty_sequence; }

	bool tracks_pen_usage() const { return !m_pen_usage.empty(); }
	u32 pen_usage(u32 code) const { return m_pen_usage[code]; }

	// the visible top-left pixel of a code, decoded first when dirty
	const u8 *element_pixels(u32 code)
	{
		if (code < m_dirty.size() && m_dirty[code])
			decode(code);
		return m_pixels + std::size_t(code) * m_element_stride + std::size_t(m_window_y) * m_row_stride + m_window_x;
	}

	// Drawing one code at (destx, desty), clipped to cliprect (which lies
	// inside dest and the priority bitmap); the code counts modulo the
	// number of codes and the colour modulo the number of groups.
	void opaque(bitmap_ind16 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty);
	void opaque(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty);
	void transpen(bitmap_ind16 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 transpen);
	void transpen(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 transpen);
	void transpen_raw(bitmap_ind16 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 transpen);
	void transpen_raw(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 transpen);
	void transmask(bitmap_ind16 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 transmask);
	void transmask(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 transmask);
	void transtable(bitmap_ind16 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, const u8 *pentable);
	void transtable(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, const u8 *pentable);
	void alpha(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 transpen, u8 alpha);

	// scaled by 16.16 factors (0x10000 is full size)
	void zoom_opaque(bitmap_ind16 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley);
	void zoom_opaque(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley);
	void zoom_transpen(bitmap_ind16 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, u32 transpen);
	void zoom_transpen(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, u32 transpen);
	void zoom_transpen_raw(bitmap_ind16 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, u32 transpen);
	void zoom_transpen_raw(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, u32 transpen);
	void zoom_transmask(bitmap_ind16 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, u32 transmask);
	void zoom_transmask(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, u32 transmask);
	void zoom_transtable(bitmap_ind16 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, const u8 *pentable);
	void zoom_transtable(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, const u8 *pentable);
	void zoom_alpha(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, u32 transpen, u8 alpha);

	// with the priority test against priority
	void prio_opaque(bitmap_ind16 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, bitmap_ind8 &priority, u32 pmask);
	void prio_opaque(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, bitmap_ind8 &priority, u32 pmask);
	void prio_transpen(bitmap_ind16 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, bitmap_ind8 &priority, u32 pmask, u32 transpen);
	void prio_transpen(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, bitmap_ind8 &priority, u32 pmask, u32 transpen);
	void prio_transpen_raw(bitmap_ind16 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, bitmap_ind8 &priority, u32 pmask, u32 transpen);
	void prio_transpen_raw(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, bitmap_ind8 &priority, u32 pmask, u32 transpen);
	void prio_transmask(bitmap_ind16 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, bitmap_ind8 &priority, u32 pmask, u32 transmask);
	void prio_transmask(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, bitmap_ind8 &priority, u32 pmask, u32 transmask);
	void prio_transtable(bitmap_ind16 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, bitmap_ind8 &priority, u32 pmask, const u8 *pentable);
	void prio_transtable(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, bitmap_ind8 &priority, u32 pmask, const u8 *pentable);
	void prio_alpha(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, bitmap_ind8 &priority, u32 pmask, u32 transpen, u8 alpha);

	void prio_zoom_opaque(bitmap_ind16 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, bitmap_ind8 &priority, u32 pmask);
	void prio_zoom_opaque(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, bitmap_ind8 &priority, u32 pmask);
	void prio_zoom_transpen(bitmap_ind16 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, bitmap_ind8 &priority, u32 pmask, u32 transpen);
	void prio_zoom_transpen(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, bitmap_ind8 &priority, u32 pmask, u32 transpen);
	void prio_zoom_transpen_raw(bitmap_ind16 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, bitmap_ind8 &priority, u32 pmask, u32 transpen);
	void prio_zoom_transpen_raw(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, bitmap_ind8 &priority, u32 pmask, u32 transpen);
	void prio_zoom_transmask(bitmap_ind16 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, bitmap_ind8 &priority, u32 pmask, u32 transmask);
	void prio_zoom_transmask(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, bitmap_ind8 &priority, u32 pmask, u32 transmask);
	void prio_zoom_transtable(bitmap_ind16 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, bitmap_ind8 &priority, u32 pmask, const u8 *pentable);
	void prio_zoom_transtable(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, bitmap_ind8 &priority, u32 pmask, const u8 *pentable);
	void prio_zoom_alpha(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, bitmap_ind8 &priority, u32 pmask, u32 transpen, u8 alpha);

	// saturating sums of the pen colour and the pixel
	void prio_transpen_additive(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, bitmap_ind8 &priority, u32 pmask, u32 transpen);
	void prio_zoom_transpen_additive(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, u32 scalex, u32 scaley, bitmap_ind8 &priority, u32 pmask, u32 transpen);

	// pen 0 transparent; the alpha of each pen from alphatable unless
	// fixedalpha is 0 or more
	void alphastore(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, int fixedalpha, const u8 *alphatable);
	void alphatable(bitmap_rgb32 &dest, const rectangle &cliprect, u32 code, u32 color, int flipx, int flipy, s32 destx, s32 desty, int fixedalpha, const u8 *alphatable);

private:
	void layout_setup(const gfx_layout &gl, const u8 *srcdata);

	device_palette_interface *m_palette;
	u16 m_width;                    // the visible window of every code
	u16 m_height;
	u16 m_window_x;                 // where that window starts inside the decoded code
	u16 m_window_y;
	u16 m_decoded_width;
	u16 m_decoded_height;
	u32 m_element_count;
	u32 m_color_base;
	u16 m_color_depth;
	u16 m_color_granularity;
	u32 m_color_count;
	u32 m_row_stride;               // in bytes of the cache
	u32 m_element_stride;
	const u8 *m_source;
	u32 m_dirty_sequence = 1;
	const u8 *m_pixels;             // the cache, or the source itself when raw
	std::vector<u8> m_pixel_buffer;
	std::vector<u8> m_dirty;        // one flag per code; empty for the bitmap form
	std::vector<u32> m_pen_usage;   // kept up to 32 pens per group
	bool m_raw;
	u8 m_planes;
	u32 m_xor_mask;
	u32 m_element_increment;
	std::vector<u32> m_plane_offsets;
	std::vector<u32> m_x_offsets;
	std::vector<u32> m_y_offsets;
	gfx_layout m_layout;            // as last set, its extended tables pointing at the copies above
};

// One run of length source pixels into row y of dest from column x on,
// through the pen table when one is given (else the source value itself);
// into bitmap_ind16 only the low 16 bits land. The caller clips: x and
// x + length inside the width, y inside the height, the priority bitmap
// covering the span, and a table entry for every source value. A length of
// zero or less draws nothing.
void draw_scanline8(bitmap_ind16 &dest, s32 destx, s32 desty, s32 length, const u8 *srcptr, const u32 *paldata);
void draw_scanline8(bitmap_rgb32 &dest, s32 destx, s32 desty, s32 length, const u8 *srcptr, const u32 *paldata);
void draw_scanline16(bitmap_ind16 &dest, s32 destx, s32 desty, s32 length, const u16 *srcptr, const u32 *paldata);
void draw_scanline16(bitmap_rgb32 &dest, s32 destx, s32 desty, s32 length, const u16 *srcptr, const u32 *paldata);
void draw_scanline32(bitmap_ind16 &dest, s32 destx, s32 desty, s32 length, const u32 *srcptr, const u32 *paldata);
void draw_scanline32(bitmap_rgb32 &dest, s32 destx, s32 desty, s32 length, const u32 *srcptr, const u32 *paldata);

// Priority test: a pixel is drawn where bit (priority AND 31) of pmask, with
// bit 31 always set, is clear; every covered priority value becomes 31.
void prio_draw_scanline8(bitmap_ind16 &dest, s32 destx, s32 desty, s32 length, const u8 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u32 pmask);
void prio_draw_scanline8(bitmap_rgb32 &dest, s32 destx, s32 desty, s32 length, const u8 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u32 pmask);
void prio_draw_scanline16(bitmap_ind16 &dest, s32 destx, s32 desty, s32 length, const u16 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u32 pmask);
void prio_draw_scanline16(bitmap_rgb32 &dest, s32 destx, s32 desty, s32 length, const u16 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u32 pmask);
void prio_draw_scanline32(bitmap_ind16 &dest, s32 destx, s32 desty, s32 length, const u32 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u32 pmask);
void prio_draw_scanline32(bitmap_rgb32 &dest, s32 destx, s32 desty, s32 length, const u32 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u32 pmask);

// Priority stamp: every pixel is drawn and its priority value becomes
// (priority AND pmask) OR pcode.
void primask_draw_scanline8(bitmap_ind16 &dest, s32 destx, s32 desty, s32 length, const u8 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u8 pcode, u8 pmask);
void primask_draw_scanline8(bitmap_rgb32 &dest, s32 destx, s32 desty, s32 length, const u8 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u8 pcode, u8 pmask);
void primask_draw_scanline16(bitmap_ind16 &dest, s32 destx, s32 desty, s32 length, const u16 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u8 pcode, u8 pmask);
void primask_draw_scanline16(bitmap_rgb32 &dest, s32 destx, s32 desty, s32 length, const u16 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u8 pcode, u8 pmask);
void primask_draw_scanline32(bitmap_ind16 &dest, s32 destx, s32 desty, s32 length, const u32 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u8 pcode, u8 pmask);
void primask_draw_scanline32(bitmap_rgb32 &dest, s32 destx, s32 desty, s32 length, const u32 *srcptr, const u32 *paldata, bitmap_ind8 &priority, u8 pcode, u8 pmask);

// Whole-bitmap copies of src at (destx, desty), mirrored about its own
// extent, clipped to cliprect (which lies inside dest and the priority
// bitmap). A transparent pen of 0xffffffff, or above 0xffff into
// bitmap_ind16, leaves nothing transparent; transalpha skips pixels whose
// top byte is 0.
void copybitmap(bitmap_ind16 &dest, const bitmap_ind16 &src, int flipx, int flipy, s32 destx, s32 desty, const rectangle &cliprect);
void copybitmap(bitmap_rgb32 &dest, const bitmap_rgb32 &src, int flipx, int flipy, s32 destx, s32 desty, const rectangle &cliprect);
void prio_copybitmap(bitmap_ind16 &dest, const bitmap_ind16 &src, int flipx, int flipy, s32 destx, s32 desty, const rectangle &cliprect, bitmap_ind8 &priority, u32 pmask);
void prio_copybitmap(bitmap_rgb32 &dest, const bitmap_rgb32 &src, int flipx, int flipy, s32 destx, s32 desty, const rectangle &cliprect, bitmap_ind8 &priority, u32 pmask);
void primask_copybitmap(bitmap_ind16 &dest, const bitmap_ind16 &src, int flipx, int flipy, s32 destx, s32 desty, const rectangle &cliprect, bitmap_ind8 &priority, u8 pcode, u8 pmask);
void primask_copybitmap(bitmap_rgb32 &dest, const bitmap_rgb32 &src, int flipx, int flipy, s32 destx, s32 desty, const rectangle &cliprect, bitmap_ind8 &priority, u8 pcode, u8 pmask);
void copybitmap_trans(bitmap_ind16 &dest, const bitmap_ind16 &src, int flipx, int flipy, s32 destx, s32 desty, const rectangle &cliprect, u32 transpen);
void copybitmap_trans(bitmap_rgb32 &dest, const bitmap_rgb32 &src, int flipx, int flipy, s32 destx, s32 desty, const rectangle &cliprect, u32 transpen);
void prio_copybitmap_trans(bitmap_ind16 &dest, const bitmap_ind16 &src, int flipx, int flipy, s32 destx, s32 desty, const rectangle &cliprect, bitmap_ind8 &priority, u32 pmask, u32 transpen);
void prio_copybitmap_trans(bitmap_rgb32 &dest, const bitmap_rgb32 &src, int flipx, int flipy, s32 destx, s32 desty, const rectangle &cliprect, bitmap_ind8 &priority, u32 pmask, u32 transpen);
void primask_copybitmap_trans(bitmap_ind16 &dest, const bitmap_ind16 &src, int flipx, int flipy, s32 destx, s32 desty, const rectangle &cliprect, u32 transpen, bitmap_ind8 &priority, u8 pcode, u8 pmask);
void primask_copybitmap_trans(bitmap_rgb32 &dest, const bitmap_rgb32 &src, int flipx, int flipy, s32 destx, s32 desty, const rectangle &cliprect, u32 transpen, bitmap_ind8 &priority, u8 pcode, u8 pmask);
void copybitmap_transalpha(bitmap_rgb32 &dest, const bitmap_rgb32 &src, int flipx, int flipy, s32 destx, s32 desty, const rectangle &cliprect);
void prio_copybitmap_transalpha(bitmap_rgb32 &dest, const bitmap_rgb32 &src, int flipx, int flipy, s32 destx, s32 desty, const rectangle &cliprect, bitmap_ind8 &priority, u32 pmask);
void primask_copybitmap_transalpha(bitmap_rgb32 &dest, const bitmap_rgb32 &src, int flipx, int flipy, s32 destx, s32 desty, const rectangle &cliprect, bitmap_ind8 &priority, u8 pcode, u8 pmask);

// Scrolled copies: one offset for the whole source (numrows and numcols at
// most 1), or one horizontal offset per band of source rows, or one vertical
// offset per band of source columns, the source repeating endlessly. Both
// counts 2 or more draw nothing.
void copyscrollbitmap(bitmap_ind16 &dest, const bitmap_ind16 &src, u32 numrows, const s32 *rowscroll, u32 numcols, const s32 *colscroll, const rectangle &cliprect);
void copyscrollbitmap(bitmap_rgb32 &dest, const bitmap_rgb32 &src, u32 numrows, const s32 *rowscroll, u32 numcols, const s32 *colscroll, const rectangle &cliprect);
void copyscrollbitmap_trans(bitmap_ind16 &dest, const bitmap_ind16 &src, u32 numrows, const s32 *rowscroll, u32 numcols, const s32 *colscroll, const rectangle &cliprect, u32 transpen);
void copyscrollbitmap_trans(bitmap_rgb32 &dest, const bitmap_rgb32 &src, u32 numrows, const s32 *rowscroll, u32 numcols, const s32 *colscroll, const rectangle &cliprect, u32 transpen);
void prio_copyscrollbitmap(bitmap_ind16 &dest, const bitmap_ind16 &src, u32 numrows, const s32 *rowscroll, u32 numcols, const s32 *colscroll, const rectangle &cliprect, bitmap_ind8 &priority, u32 pmask);
void prio_copyscrollbitmap(bitmap_rgb32 &dest, const bitmap_rgb32 &src, u32 numrows, const s32 *rowscroll, u32 numcols, const s32 *colscroll, const rectangle &cliprect, bitmap_ind8 &priority, u32 pmask);
void prio_copyscrollbitmap_trans(bitmap_ind16 &dest, const bitmap_ind16 &src, u32 numrows, const s32 *rowscroll, u32 numcols, const s32 *colscroll, const rectangle &cliprect, bitmap_ind8 &priority, u32 pmask, u32 transpen);
void prio_copyscrollbitmap_trans(bitmap_rgb32 &dest, const bitmap_rgb32 &src, u32 numrows, const s32 *rowscroll, u32 numcols, const s32 *colscroll, const rectangle &cliprect, bitmap_ind8 &priority, u32 pmask, u32 transpen);
void primask_copyscrollbitmap(bitmap_ind16 &dest, const bitmap_ind16 &src, u32 numrows, const s32 *rowscroll, u32 numcols, const s32 *colscroll, const rectangle &cliprect, bitmap_ind8 &priority, u8 pcode, u8 pmask);
void primask_copyscrollbitmap(bitmap_rgb32 &dest, const bitmap_rgb32 &src, u32 numrows, const s32 *rowscroll, u32 numcols, const s32 *colscroll, const rectangle &cliprect, bitmap_ind8 &priority, u8 pcode, u8 pmask);
void primask_copyscrollbitmap_trans(bitmap_ind16 &dest, const bitmap_ind16 &src, u32 numrows, const s32 *rowscroll, u32 numcols, const s32 *colscroll, const rectangle &cliprect, u32 transpen, bitmap_ind8 &priority, u8 pcode, u8 pmask);
void primask_copyscrollbitmap_trans(bitmap_rgb32 &dest, const bitmap_rgb32 &src, u32 numrows, const s32 *rowscroll, u32 numcols, const s32 *colscroll, const rectangle &cliprect, u32 transpen, bitmap_ind8 &priority, u8 pcode, u8 pmask);

// Rotate-zoom copies: destination pixel (x, y) reads the source at the 16.16
// position (startx + x * incxx + y * incyx, starty + x * incxy + y * incyy),
// the position ANDed with the source size when wrapping, else skipped
// outside it. Every transparent pen is a real colour here.
void copyrozbitmap(bitmap_ind16 &dest, const rectangle &cliprect, const bitmap_ind16 &src, s32 startx, s32 starty, s32 incxx, s32 incxy, s32 incyx, s32 incyy, bool wraparound);
void copyrozbitmap(bitmap_rgb32 &dest, const rectangle &cliprect, const bitmap_rgb32 &src, s32 startx, s32 starty, s32 incxx, s32 incxy, s32 incyx, s32 incyy, bool wraparound);
void copyrozbitmap_trans(bitmap_ind16 &dest, const rectangle &cliprect, const bitmap_ind16 &src, s32 startx, s32 starty, s32 incxx, s32 incxy, s32 incyx, s32 incyy, bool wraparound, u32 transpen);
void copyrozbitmap_trans(bitmap_rgb32 &dest, const rectangle &cliprect, const bitmap_rgb32 &src, s32 startx, s32 starty, s32 incxx, s32 incxy, s32 incyx, s32 incyy, bool wraparound, u32 transpen);
void prio_copyrozbitmap(bitmap_ind16 &dest, const rectangle &cliprect, const bitmap_ind16 &src, s32 startx, s32 starty, s32 incxx, s32 incxy, s32 incyx, s32 incyy, bool wraparound, bitmap_ind8 &priority, u32 pmask);
void prio_copyrozbitmap(bitmap_rgb32 &dest, const rectangle &cliprect, const bitmap_rgb32 &src, s32 startx, s32 starty, s32 incxx, s32 incxy, s32 incyx, s32 incyy, bool wraparound, bitmap_ind8 &priority, u32 pmask);
void prio_copyrozbitmap_trans(bitmap_ind16 &dest, const rectangle &cliprect, const bitmap_ind16 &src, s32 startx, s32 starty, s32 incxx, s32 incxy, s32 incyx, s32 incyy, bool wraparound, bitmap_ind8 &priority, u32 pmask, u32 transpen);
void prio_copyrozbitmap_trans(bitmap_rgb32 &dest, const rectangle &cliprect, const bitmap_rgb32 &src, s32 startx, s32 starty, s32 incxx, s32 incxy, s32 incyx, s32 incyy, bool wraparound, bitmap_ind8 &priority, u32 pmask, u32 transpen);
void primask_copyrozbitmap(bitmap_ind16 &dest, const rectangle &cliprect, const bitmap_ind16 &src, s32 startx, s32 starty, s32 incxx, s32 incxy, s32 incyx, s32 incyy, bool wraparound, bitmap_ind8 &priority, u8 pcode, u8 pmask);
void primask_copyrozbitmap(bitmap_rgb32 &dest, const rectangle &cliprect, const bitmap_rgb32 &src, s32 startx, s32 starty, s32 incxx, s32 incxy, s32 incyx, s32 incyy, bool wraparound, bitmap_ind8 &priority, u8 pcode, u8 pmask);
void primask_copyrozbitmap_trans(bitmap_ind16 &dest, const rectangle &cliprect, const bitmap_ind16 &src, s32 startx, s32 starty, s32 incxx, s32 incxy, s32 incyx, s32 incyy, bool wraparound, u32 transpen, bitmap_ind8 &priority, u8 pcode, u8 pmask);
void primask_copyrozbitmap_trans(bitmap_rgb32 &dest, const rectangle &cliprect, const bitmap_rgb32 &src, s32 startx, s32 starty, s32 incxx, s32 incxy, s32 incyx, s32 incyy, bool wraparound, u32 transpen, bitmap_ind8 &priority, u8 pcode, u8 pmask);

#endif // VEXO_EMU_DRAWGFX_H
