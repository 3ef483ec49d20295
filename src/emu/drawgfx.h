// Graphics element sets: what a decode produced, as the palette and graphics
// interfaces read it; and row copies of source pixels into screen bitmaps.
// Decoding the pixels and drawing elements come later.
#ifndef VEXO_EMU_DRAWGFX_H
#define VEXO_EMU_DRAWGFX_H

#include "digfx.h"

#include "bitmap.h"
#include "coretypes.h"

#include <vector>

class device_palette_interface;

class gfx_element
{
public:
	// The layout is copied with its extended offset tables; a null source
	// means the elements are filled later.
	gfx_element(device_palette_interface *palette, const gfx_layout &gl, const u8 *srcdata, u32 xormask, u32 total_colors, u32 color_base);
	gfx_element(const gfx_element &) = delete;
	gfx_element &operator=(const gfx_element &) = delete;

	device_palette_interface *palette() const { return m_palette; }
	const gfx_layout &layout() const { return m_layout; }
	const u8 *source() const { return m_srcdata; }
	u32 xormask() const { return m_xormask; }

	u16 width() const { return m_layout.width; }
	u16 height() const { return m_layout.height; }
	u32 elements() const { return m_layout.total; }
	u16 planes() const { return m_layout.planes; }
	bool is_raw() const { return m_layout.planeoffset[0] == GFX_LAYOUT_RAW; }

	// the first palette entry, the number of colour codes, the palette
	// entries per code and the number of pen values
	u32 colorbase() const { return m_color_base; }
	u32 colors() const { return m_total_colors; }
	u32 granularity() const { return m_color_granularity; }
	u32 depth() const { return m_color_depth; }

	// changes whenever the decoded pixels are invalidated, so that caches
	// built from them can tell
	u32 dirtyseq() const { return m_dirtyseq; }
	void mark_all_dirty() { ++m_dirtyseq; }

private:
	device_palette_interface *m_palette;
	gfx_layout m_layout;
	std::vector<u32> m_xoffsets;
	std::vector<u32> m_yoffsets;
	const u8 *m_srcdata;
	u32 m_xormask;
	u32 m_total_colors;
	u32 m_color_base;
	u32 m_color_granularity;
	u32 m_color_depth;
	u32 m_dirtyseq = 1;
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

#endif // VEXO_EMU_DRAWGFX_H
