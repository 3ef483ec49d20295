// Draws a render primitive list into a plain pixel buffer, with no graphics
// hardware: lines (antialiased or not), flat and textured quads, four blend
// modes and optional bilinear filtering. One instance per destination pixel
// layout; everything per pixel is integer arithmetic, and every choice of
// formula or factor is made once per primitive.
#ifndef VEXO_EMU_RENDERSW_H
#define VEXO_EMU_RENDERSW_H

#include "emucore.h"
#include "render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>

// PixelType: u32 or u16. SrcShift*: how far an 8-bit channel is narrowed.
// DstShift*: where each channel sits in a pixel. NoDestRead: blends take
// the destination as black instead of reading it. BilinearFilter: filter
// texels instead of taking the nearest.
template <typename PixelType, int SrcShiftR, int SrcShiftG, int SrcShiftB,
		int DstShiftR, int DstShiftG, int DstShiftB, bool NoDestRead = false, bool BilinearFilter = false>
class software_renderer
{
public:
	// 16.16 texel steps and starts, and the destination pixels covered (end exclusive)
	struct quad_setup_data
	{
		// The steps are signed, with 0x10000 meaning one texel per pixel: dudx and dvdx apply per
		// destination column, dudy and dvdy per row. A step of 0x8000 shows each texel twice, and
		// a negative one walks the texture backwards.
		s32 dudx, dvdx, dudy, dvdy;
		// The texel position sampled for pixel (startx, starty). It has to match the clipped
		// corner, because the pixel loops count their steps from there.
		s32 startu, startv;
		// Clamped to the destination during setup. The pixel loops check no destination bounds of
		// their own, so these values are what keeps their writes inside the buffer.
		s32 startx, starty, endx, endy;
	};

	// The caller holds the list's lock.
	static void draw_primitive_list(const render_primitive_list &primlist, void *dstdata, u32 width, u32 height, u32 pitch)
	{
		// The pointer is typed before any row is addressed, so pitch counts pixels and not bytes
		// throughout the class. Primitives are drawn in list order, and a blend reads what earlier
		// ones left behind.
		PixelType *const dest = static_cast<PixelType *>(dstdata);
		for (const render_primitive *prim = primlist.first(); prim; prim = prim->next())
			draw_primitive(*prim, dest, width, height, pitch);
	}

	static void draw_primitive(const render_primitive &prim, PixelType *dstdata, u32 width, u32 height, u32 pitch)
	{
		switch (prim.type)
		{
		case render_primitive::LINE:
			draw_line(prim, dstdata, s32(width), s32(height), pitch);
			break;
		case render_primitive::QUAD:
			// A null texture base is what marks a quad as flat; its colour then fills the
			// rectangle.
			if (prim.texture.base)
				setup_and_draw_textured_quad(prim, dstdata, s32(width), s32(height), pitch);
			else
				fill_quad(prim, dstdata, s32(width), s32(height), pitch);
			break;
		default:
			throw emu_fatalerror("Unexpected render_primitive type");
		}
	}

	//-------------------------------------------------
	//  lines
	//-------------------------------------------------

	// adds the colour to one pixel, each channel saturating
	static void draw_aa_pixel(PixelType *dstdata, u32 pitch, s32 x, s32 y, u32 col)
	{
		// No bounds are checked here: both line drawers test x and y before they plot. Widening y
		// first lets the row offset be computed in the pointer's own range.
		PixelType *const dest = dstdata + std::ptrdiff_t(y) * pitch + x;
		*dest = add_saturated(read_dest(*dest), source8_r(col), source8_g(col), source8_b(col));
	}

	// Lines are added to the destination whatever blend mode the primitive carries; the flags are
	// consulted just for the antialias choice.
	static void draw_line(const render_primitive &prim, PixelType *dstdata, s32 width, s32 height, u32 pitch)
	{
		s32 const x0 = to_fixed(prim.bounds.x0);
		s32 const y0 = to_fixed(prim.bounds.y0);
		s32 const x1 = to_fixed(prim.bounds.x1);
		s32 const y1 = to_fixed(prim.bounds.y1);

		// Alpha is folded into the colour here, since the pixel writer takes no separate weight. A
		// component of 0.5 at alpha 0.5 gives 63.75, truncated to 63.
		u32 const r = u32(int(255.0f * prim.color.r * prim.color.a)) & 0xff;
		u32 const g = u32(int(255.0f * prim.color.g * prim.color.a)) & 0xff;
		u32 const b = u32(int(255.0f * prim.color.b * prim.color.a)) & 0xff;
		u32 const col = 0xff000000 | (r << 16) | (g << 8) | b;

		if (!PRIMFLAG_GET_ANTIALIAS(prim.flags))
			draw_plain_line(dstdata, width, height, pitch, x0, y0, x1, y1, col);
		else
			draw_aa_line(prim, dstdata, width, height, pitch, x0, y0, x1, y1, col);
	}

	//-------------------------------------------------
	//  flat quads
	//-------------------------------------------------

	static void fill_quad(const render_primitive &prim, PixelType *dstdata, s32 width, s32 height, u32 pitch)
	{
		// A reversed rectangle draws nothing. One with equal edges passes this test and is dropped
		// below, once rounding shows that it covers no pixel.
		if ((prim.bounds.x0 > prim.bounds.x1) || (prim.bounds.y0 > prim.bounds.y1))
			return;
		// Edges are rounded, not truncated, and the end is exclusive, so quads that share an edge
		// neither overlap nor leave a gap. Bounds of 1.4 to 3.6 cover columns 1, 2 and 3.
		s32 const startx = std::clamp(nearest(prim.bounds.x0), 0, width);
		s32 const starty = std::clamp(nearest(prim.bounds.y0), 0, height);
		s32 const endx = std::clamp(nearest(prim.bounds.x1), 0, width);
		s32 const endy = std::clamp(nearest(prim.bounds.y1), 0, height);
		// This must come before count is computed: a negative width would turn into a huge
		// unsigned number.
		if ((endx <= startx) || (endy <= starty))
			return;
		std::size_t const count = std::size_t(endx - startx);

		// BLENDMODE_NONE overwrites whatever the alpha is. The other modes are not told apart for
		// flat quads and blend by alpha, unless it is 1 or more, when nothing of the destination
		// would remain.
		if ((PRIMFLAG_GET_BLENDMODE(prim.flags) == BLENDMODE_NONE) || is_opaque(prim.color.a))
		{
			// Scaling by 256 and clamping to 255 spreads the range evenly: 0.5 gives 128, and 1.0
			// gives 256, which is held to 255.
			u32 const r = u32(std::clamp(to_int(prim.color.r * 256.0f), 0, 255));
			u32 const g = u32(std::clamp(to_int(prim.color.g * 256.0f), 0, 255));
			u32 const b = u32(std::clamp(to_int(prim.color.b * 256.0f), 0, 255));
			PixelType const pix = dest_assemble(r >> SrcShiftR, g >> SrcShiftG, b >> SrcShiftB);
			for (s32 y = starty; y < endy; ++y)
				std::fill_n(dstdata + std::ptrdiff_t(y) * pitch + startx, count, pix);
			return;
		}
		// Tested after the overwriting case, because BLENDMODE_NONE has to paint even at alpha
		// zero.
		if (is_transparent(prim.color.a))
			return;

		// The source's share is the same for the whole quad, so it is multiplied by alpha and
		// narrowed once. What is left per pixel is scaling the destination and adding.
		u32 const sr = u32(std::clamp(to_int(prim.color.r * 256.0f * prim.color.a), 0, 255)) >> SrcShiftR;
		u32 const sg = u32(std::clamp(to_int(prim.color.g * 256.0f * prim.color.a), 0, 255)) >> SrcShiftG;
		u32 const sb = u32(std::clamp(to_int(prim.color.b * 256.0f * prim.color.a), 0, 255)) >> SrcShiftB;
		u32 const inverse = fac(1.0f - prim.color.a);
		if constexpr (BYTE_CHANNELS && !NoDestRead)
		{
			// two channels per multiply; exact while no channel's sum can pass 255
			u32 const most = (0xff * inverse) >> 8;
			// The packed sum below has no guard between channels, so a carry would leak into the
			// next one. White at alpha 0.5 gives 128 and an inverse of 128, so most is 127 and the
			// sum is exactly 255. A component of 1.2 at the same alpha gives 153 + 127 = 280 and
			// has to take the loop further down.
			if (std::max({ sr, sg, sb }) + most <= 0xff)
			{
				u32 const add = dest_assemble(sr, sg, sb);
				// Covers the three colour bytes. The fourth byte of the pixel is outside the mask
				// and is written as zero.
				u32 const keep = dest_assemble(0xff, 0xff, 0xff);
				for (s32 y = starty; y < endy; ++y)
				{
					PixelType *const dest = dstdata + std::ptrdiff_t(y) * pitch + startx;
					for (std::size_t x = 0; x < count; ++x)
					{
						u32 const pix = dest[x];
						// Bytes 0 and 2 each have 16 bits of room. The largest product is 255 *
						// 256 = 0xff00, so neither reaches the other.
						u32 const even = (((pix & 0x00ff00ff) * inverse) >> 8) & 0x00ff00ff;
						// Bytes 1 and 3 are moved down before the multiply, and their products
						// then land back in their own places, so no shift is needed afterwards.
						u32 const odd = (((pix >> 8) & 0x00ff00ff) * inverse) & 0xff00ff00;
						dest[x] = ((even | odd) & keep) + add;
					}
				}
				return;
			}
		}
		// The general path: 16-bit pixels, other channel placements, NoDestRead, and colours whose
		// sums could pass 255.
		for (s32 y = starty; y < endy; ++y)
		{
			PixelType *dest = dstdata + std::ptrdiff_t(y) * pitch + startx;
			for (std::size_t x = 0; x < count; ++x, ++dest)
			{
				u32 const pix = NoDestRead ? 0 : u32(*dest);
				// The mask keeps the sum inside its channel's width; without it, extra bits would
				// be ORed into the neighbouring channel by dest_assemble.
				u32 const r = (sr + ((dest_r(pix) * inverse) >> 8)) & LIMIT_R;
				u32 const g = (sg + ((dest_g(pix) * inverse) >> 8)) & LIMIT_G;
				u32 const b = (sb + ((dest_b(pix) * inverse) >> 8)) & LIMIT_B;
				*dest = dest_assemble(r, g, b);
			}
		}
	}

	//-------------------------------------------------
	//  textured quads
	//-------------------------------------------------

	static void setup_and_draw_textured_quad(const render_primitive &prim, PixelType *dstdata, s32 width, s32 height, u32 pitch)
	{
		quad_setup_data setup;
		// The unclipped corner is kept beside the clamped one, because the difference between them
		// tells how many columns and rows of texels to skip.
		s32 const firstx = nearest(prim.bounds.x0);
		s32 const firsty = nearest(prim.bounds.y0);
		setup.startx = std::clamp(firstx, 0, width);
		setup.starty = std::clamp(firsty, 0, height);
		setup.endx = std::clamp(nearest(prim.bounds.x1), 0, width);
		setup.endy = std::clamp(nearest(prim.bounds.y1), 0, height);
		// nothing covered: the steps below would divide by a zero width
		if ((setup.endx <= setup.startx) || (setup.endy <= setup.starty))
			return;
		// The fetches hold positions to width - 1 and height - 1, which would wrap to a huge
		// number for an empty texture.
		if ((prim.texture.width == 0) || (prim.texture.height == 0))
			return;

		// The gradients use the exact bounds and not the rounded ones. The divisors are above
		// zero: the rounded end can pass the rounded start only if x1 is greater than x0, and
		// likewise for y.
		float const fdudx = (prim.texcoords.tr.u - prim.texcoords.tl.u) / (prim.bounds.x1 - prim.bounds.x0);
		float const fdvdx = (prim.texcoords.tr.v - prim.texcoords.tl.v) / (prim.bounds.x1 - prim.bounds.x0);
		float const fdudy = (prim.texcoords.bl.u - prim.texcoords.tl.u) / (prim.bounds.y1 - prim.bounds.y0);
		float const fdvdy = (prim.texcoords.bl.v - prim.texcoords.tl.v) / (prim.bounds.y1 - prim.bounds.y0);
		// Texture coordinates run from 0 to 1 across the texture, so this turns them into 16.16
		// texels. For a 64-texel texture over 128 pixels, 1/128 * 64 * 65536 = 0x8000, half a
		// texel per pixel.
		float const texwidth = float(prim.texture.width) * 65536.0f;
		float const texheight = float(prim.texture.height) * 65536.0f;
		setup.dudx = nearest(fdudx * texwidth);
		setup.dvdx = nearest(fdvdx * texheight);
		setup.dudy = nearest(fdudy * texwidth);
		setup.dvdy = nearest(fdvdy * texheight);

		// the pixel centre, in texels whose centres lie at half-texel
		// positions; bilinear filtering weighs the texels either side of it
		constexpr s32 centre = BilinearFilter ? 0x8000 : 0;
		// Half a step along each axis moves from the corner to the middle of the first pixel. At
		// one texel per pixel from u = 0 this gives 0x8000, inside texel 0. With bilinear
		// filtering the centre is taken off, leaving 0 and a zero fraction, so the texel comes out
		// unmixed.
		setup.startu = (setup.dudx + setup.dudy) / 2 + nearest(prim.texcoords.tl.u * texwidth) - centre;
		setup.startv = (setup.dvdx + setup.dvdy) / 2 + nearest(prim.texcoords.tl.v * texheight) - centre;

		// columns and rows cut at the left and top edges still step the
		// texels, so the visible part shows what it shows unclipped (wrapping
		// sums, as in the quad loop)
		u32 const skipx = u32(setup.startx) - u32(firstx);
		// With the left edge at -10, startx is 0 and skipx is 10, so the first visible pixel
		// starts ten steps into the row. An edge already inside the destination gives a skip of
		// zero.
		u32 const skipy = u32(setup.starty) - u32(firsty);
		setup.startu = s32(u32(setup.startu) + skipx * u32(setup.dudx) + skipy * u32(setup.dudy));
		setup.startv = s32(u32(setup.startv) + skipx * u32(setup.dvdx) + skipy * u32(setup.dvdy));

		// Format and blend mode are packed into one key so that a single switch picks the drawer.
		// Pairs with no case throw, among them palette and YUY textures with
		// BLENDMODE_RGB_MULTIPLY.
		u32 const format = PRIMFLAG_GET_TEXFORMAT(prim.flags);
		u32 const blend = PRIMFLAG_GET_BLENDMODE(prim.flags);
		switch ((format << 8) | blend)
		{
		// The alpha mode shares this drawer because no per-texel alpha is used for this format;
		// the primitive's own alpha is applied in draw_tinted.
		case (TEXFORMAT_PALETTE16 << 8) | BLENDMODE_NONE:
		case (TEXFORMAT_PALETTE16 << 8) | BLENDMODE_ALPHA:
			draw_quad_palette16_none(prim, dstdata, pitch, setup);
			break;
		case (TEXFORMAT_PALETTE16 << 8) | BLENDMODE_ADD:
			draw_quad_palette16_add(prim, dstdata, pitch, setup);
			break;
		case (TEXFORMAT_YUY16 << 8) | BLENDMODE_NONE:
		case (TEXFORMAT_YUY16 << 8) | BLENDMODE_ALPHA:
			draw_quad_yuy16_none(prim, dstdata, pitch, setup);
			break;
		case (TEXFORMAT_YUY16 << 8) | BLENDMODE_ADD:
			draw_quad_yuy16_add(prim, dstdata, pitch, setup);
			break;
		// These three pairs ignore the texel's alpha byte: the primitive's alpha is the one weight
		// applied. Just ARGB32 with the alpha or add mode reads the top byte as a weight.
		case (TEXFORMAT_RGB32 << 8) | BLENDMODE_NONE:
		case (TEXFORMAT_RGB32 << 8) | BLENDMODE_ALPHA:
		case (TEXFORMAT_ARGB32 << 8) | BLENDMODE_NONE:
			draw_quad_rgb32(prim, dstdata, pitch, setup);
			break;
		case (TEXFORMAT_RGB32 << 8) | BLENDMODE_RGB_MULTIPLY:
		case (TEXFORMAT_ARGB32 << 8) | BLENDMODE_RGB_MULTIPLY:
			draw_quad_rgb32_multiply(prim, dstdata, pitch, setup);
			break;
		case (TEXFORMAT_RGB32 << 8) | BLENDMODE_ADD:
			draw_quad_rgb32_add(prim, dstdata, pitch, setup);
			break;
		case (TEXFORMAT_ARGB32 << 8) | BLENDMODE_ALPHA:
			draw_quad_argb32_alpha(prim, dstdata, pitch, setup);
			break;
		case (TEXFORMAT_ARGB32 << 8) | BLENDMODE_ADD:
			draw_quad_argb32_add(prim, dstdata, pitch, setup);
			break;
		default:
			throw emu_fatalerror("Unknown texformat(%d)/blendmode(%d) combo\n", int(format), int(blend));
		}
	}

	static void draw_quad_palette16_none(const render_primitive &prim, PixelType *dstdata, u32 pitch, const quad_setup_data &setup)
	{
		// With all four components at 1 or more the factors would be 1, so the texel can be stored
		// without multiplying.
		if (is_plain(prim.color))
		{
			// The run copy gives the same pixels as the loop below it, and declines any quad that
			// is not one texel to one pixel.
			if (draw_palette16_rows(prim, dstdata, pitch, setup))
				return;
			quad_loop<texels::PALETTE16>(prim, dstdata, pitch, setup, [] (PixelType &dest, u32 texel) { dest = source_as_dest(texel); });
			return;
		}
		draw_tinted<texels::PALETTE16>(prim, dstdata, pitch, setup, [] (u32 texel) { return texel; });
	}

	static void draw_quad_palette16_add(const render_primitive &prim, PixelType *dstdata, u32 pitch, const quad_setup_data &setup)
	{
		if (is_plain(prim.color))
		{
			quad_loop<texels::PALETTE16>(prim, dstdata, pitch, setup, [] (PixelType &dest, u32 texel)
			{
				// Black adds nothing, so the pixel is left alone. Under NoDestRead this also
				// matters for the result: writing would replace the pixel with black.
				if ((texel & 0xffffff) == 0)
					return;
				u32 const pix = read_dest(dest);
				dest = add_saturated(pix, source8_r(texel), source8_g(texel), source8_b(texel));
			});
			return;
		}
		// Colour and alpha are multiplied before the clamp to 256, giving one factor and a shift
		// of 8. Components of 0.5 and 0.5 give 64, and a texel channel of 255 then adds 255 * 64
		// >> 8 = 63.
		u32 const sr = fac(prim.color.r * 256.0f * prim.color.a, true);
		u32 const sg = fac(prim.color.g * 256.0f * prim.color.a, true);
		u32 const sb = fac(prim.color.b * 256.0f * prim.color.a, true);
		quad_loop<texels::PALETTE16>(prim, dstdata, pitch, setup, [sr, sg, sb] (PixelType &dest, u32 texel)
		{
			if ((texel & 0xffffff) == 0)
				return;
			u32 const pix = read_dest(dest);
			dest = add_saturated(pix, ((source8_r(texel) * sr) >> 8), ((source8_g(texel) * sg) >> 8), ((source8_b(texel) * sb) >> 8));
		});
	}

	static void draw_quad_yuy16_none(const render_primitive &prim, PixelType *dstdata, u32 pitch, const quad_setup_data &setup)
	{
		if (is_plain(prim.color))
		{
			// The conversion runs on the fetched sample, after any filtering, since
			// get_texel_yuy16 hands back luma and chroma and not a colour.
			quad_loop<texels::YUY16>(prim, dstdata, pitch, setup, [] (PixelType &dest, u32 texel) { dest = source_as_dest(ycc_to_rgb(texel)); });
			return;
		}
		draw_tinted<texels::YUY16>(prim, dstdata, pitch, setup, [] (u32 texel) { return ycc_to_rgb(texel); });
	}

	static void draw_quad_yuy16_add(const render_primitive &prim, PixelType *dstdata, u32 pitch, const quad_setup_data &setup)
	{
		if (is_plain(prim.color))
		{
			quad_loop<texels::YUY16>(prim, dstdata, pitch, setup, [] (PixelType &dest, u32 texel)
			{
				u32 const rgb = ycc_to_rgb(texel);
				u32 const pix = read_dest(dest);
				dest = add_saturated(pix, source8_r(rgb), source8_g(rgb), source8_b(rgb));
			});
			return;
		}
		// Colour and alpha are clamped to 256 separately here and then multiplied, so the factor
		// reaches 65536 and the shift is 16. A component of 2.0 at alpha 0.5 therefore counts as
		// 256 * 128, one half.
		u32 const a = fac(prim.color.a);
		u32 const sr = fac(prim.color.r) * a;
		u32 const sg = fac(prim.color.g) * a;
		u32 const sb = fac(prim.color.b) * a;
		quad_loop<texels::YUY16>(prim, dstdata, pitch, setup, [sr, sg, sb] (PixelType &dest, u32 texel)
		{
			u32 const rgb = ycc_to_rgb(texel);
			u32 const pix = read_dest(dest);
			dest = add_saturated(pix, ((source8_r(rgb) * sr) >> 16), ((source8_g(rgb) * sg) >> 16), ((source8_b(rgb) * sb) >> 16));
		});
	}

	static void draw_quad_rgb32(const render_primitive &prim, PixelType *dstdata, u32 pitch, const quad_setup_data &setup)
	{
		// For 32-bit textures the palette pointer is not an index palette but an optional
		// per-channel lookup, applied by apply_table. Null means that the texels are used as they
		// are.
		const rgb_t *const table = prim.texture.palette;
		if (is_plain(prim.color))
		{
			if (!table)
			{
				// Tried just when there is no table, because it copies the texture words without
				// looking at them.
				if (draw_rgb32_rows(prim, dstdata, pitch, setup))
					return;
				quad_loop<texels::RGB32>(prim, dstdata, pitch, setup, [] (PixelType &dest, u32 texel) { dest = source_as_dest(texel); });
			}
			else
			{
				// The mask clears the top byte, which a layout equal to the source's own would
				// otherwise store along with the colour.
				quad_loop<texels::RGB32>(prim, dstdata, pitch, setup, [table] (PixelType &dest, u32 texel) { dest = source_as_dest(apply_table(texel, table) & 0xffffff); });
			}
			return;
		}
		// Two lambdas, so that the loop without a table does no lookups.
		if (!table)
			draw_tinted<texels::RGB32>(prim, dstdata, pitch, setup, [] (u32 texel) { return texel; });
		else
			draw_tinted<texels::RGB32>(prim, dstdata, pitch, setup, [table] (u32 texel) { return apply_table(texel, table); });
	}

	static void draw_quad_rgb32_multiply(const render_primitive &prim, PixelType *dstdata, u32 pitch, const quad_setup_data &setup)
	{
		const rgb_t *const table = prim.texture.palette;
		if (is_plain(prim.color))
		{
			quad_loop<texels::RGB32>(prim, dstdata, pitch, setup, [table] (PixelType &dest, u32 texel)
			{
				u32 const t = apply_table(texel, table);
				// Under NoDestRead this is zero, so the product is black for any texel.
				u32 const pix = read_dest(dest);
				dest = dest_assemble(
						(source8_r(t) * dest_r(pix)) >> 8,
						(source8_g(t) * dest_g(pix)) >> 8,
						(source8_b(t) * dest_b(pix)) >> 8);
			});
			return;
		}
		// The colour scales the product of texel and destination; there is no share of the
		// untouched destination added back at lower alpha.
		u32 const sr = fac(prim.color.r * 256.0f * prim.color.a, true);
		u32 const sg = fac(prim.color.g * 256.0f * prim.color.a, true);
		u32 const sb = fac(prim.color.b * 256.0f * prim.color.a, true);
		quad_loop<texels::RGB32>(prim, dstdata, pitch, setup, [table, sr, sg, sb] (PixelType &dest, u32 texel)
		{
			u32 const t = apply_table(texel, table);
			u32 const pix = read_dest(dest);
			// The largest product, 256 * 255 * 255, is about 16.6 million and fits 32 bits easily.
			// The shift of 16 undoes the factor's 8 bits and one channel's 8 bits.
			dest = dest_assemble(
					(sr * dest_r(pix) * source8_r(t)) >> 16,
					(sg * dest_g(pix) * source8_g(t)) >> 16,
					(sb * dest_b(pix) * source8_b(t)) >> 16);
		});
	}

	static void draw_quad_rgb32_add(const render_primitive &prim, PixelType *dstdata, u32 pitch, const quad_setup_data &setup)
	{
		const rgb_t *const table = prim.texture.palette;
		if (is_plain(prim.color))
		{
			quad_loop<texels::RGB32>(prim, dstdata, pitch, setup, [table] (PixelType &dest, u32 texel)
			{
				u32 const t = apply_table(texel, table);
				u32 const pix = read_dest(dest);
				dest = add_saturated(pix, source8_r(t), source8_g(t), source8_b(t));
			});
			return;
		}
		// Same two-step factor as the YUY add: up to 65536, undone by the shift of 16 below.
		u32 const a = fac(prim.color.a);
		u32 const sr = fac(prim.color.r) * a;
		u32 const sg = fac(prim.color.g) * a;
		u32 const sb = fac(prim.color.b) * a;
		quad_loop<texels::RGB32>(prim, dstdata, pitch, setup, [table, sr, sg, sb] (PixelType &dest, u32 texel)
		{
			u32 const t = apply_table(texel, table);
			u32 const pix = read_dest(dest);
			dest = add_saturated(pix, ((source8_r(t) * sr) >> 16), ((source8_g(t) * sg) >> 16), ((source8_b(t) * sb) >> 16));
		});
	}

	static void draw_quad_argb32_alpha(const render_primitive &prim, PixelType *dstdata, u32 pitch, const quad_setup_data &setup)
	{
		const rgb_t *const table = prim.texture.palette;
		if (is_plain(prim.color))
		{
			if constexpr (IDENTITY_LAYOUT && !NoDestRead)
			{
				// red and blue in one multiply, green in another; a clear texel keeps the pixel whole
				auto const blend = [] (PixelType &dest, u32 texel, u32 t)
				{
					// The weight comes from the texel as fetched. The table changes colour
					// channels and not alpha, so t would carry the same byte.
					u32 const ta = texel >> 24;
					if (ta == 0)
						return;
					u32 const pix = dest;
					// The weights are ta and 256 - ta, so they sum to 256. At ta = 128, a texel
					// channel of 200 over 100 gives (200 * 128 + 100 * 128) >> 8 = 150.
					u32 const inverse = 256 - ta;
					// Each 16-bit half holds at most 255 * ta + 255 * (256 - ta) = 0xff00, so blue
					// cannot carry into red and red cannot pass bit 31.
					u32 const rb = (((t & 0x00ff00ff) * ta + (pix & 0x00ff00ff) * inverse) >> 8) & 0x00ff00ff;
					u32 const g = (((t & 0x0000ff00) * ta + (pix & 0x0000ff00) * inverse) >> 8) & 0x0000ff00;
					// The top byte of a blended pixel becomes zero; a skipped pixel keeps its own.
					dest = rb | g;
				};
				if (!table)
					quad_loop<texels::RGB32>(prim, dstdata, pitch, setup, [&blend] (PixelType &dest, u32 texel) { blend(dest, texel, texel); });
				else
					quad_loop<texels::RGB32>(prim, dstdata, pitch, setup, [&blend, table] (PixelType &dest, u32 texel) { blend(dest, texel, apply_table(texel, table)); });
				return;
			}
			// The same weights channel by channel, for the other layouts and for NoDestRead, where
			// the destination's share is zero.
			quad_loop<texels::RGB32>(prim, dstdata, pitch, setup, [table] (PixelType &dest, u32 texel)
			{
				u32 const ta = texel >> 24;
				if (ta == 0)
					return;
				u32 const t = apply_table(texel, table);
				u32 const pix = read_dest(dest);
				u32 const inverse = 256 - ta;
				dest = dest_assemble(
						(source8_r(t) * ta + dest_r(pix) * inverse) >> 8,
						(source8_g(t) * ta + dest_g(pix) * inverse) >> 8,
						(source8_b(t) * ta + dest_b(pix) * inverse) >> 8);
			});
			return;
		}
		// Four factors of 0 to 256 kept apart: alpha weighs both texel and destination, while the
		// colour factors scale the texel alone.
		u32 const sr = fac(prim.color.r);
		u32 const sg = fac(prim.color.g);
		u32 const sb = fac(prim.color.b);
		u32 const sa = fac(prim.color.a);
		if (sa == 0)
			return;  // every texel's weight is zero
		if constexpr (IDENTITY_LAYOUT && !NoDestRead)
		{
			// in 32 bits: a factor is at most 256, a weight at most 255 * 256
			// and a channel at most 255, so no sum reaches 2^32
			auto const blend = [sr, sg, sb, sa] (PixelType &dest, u32 texel, u32 t)
			{
				u32 const ta = texel >> 24;
				// Texel alpha times primitive alpha, 65536 standing for one. With ta = 128 and sa
				// = 128, k is 16384, a quarter.
				u32 const k = ta * sa;
				if (k == 0)
					return;
				u32 const pix = dest;
				// Raised by 8 bits to match the colour factor in the other term. The two weights
				// then add up to at most 1 << 24, so the sum is at most 255 << 24 and the shift by
				// 24 leaves a channel of at most 255.
				u32 const inverse = (65536 - k) << 8;
				u32 const r = (sr * k * ((t >> 16) & 0xff) + ((pix >> 16) & 0xff) * inverse) >> 24;
				u32 const g = (sg * k * ((t >> 8) & 0xff) + ((pix >> 8) & 0xff) * inverse) >> 24;
				u32 const b = (sb * k * (t & 0xff) + (pix & 0xff) * inverse) >> 24;
				dest = (r << 16) | (g << 8) | b;
			};
			if (!table)
				quad_loop<texels::RGB32>(prim, dstdata, pitch, setup, [&blend] (PixelType &dest, u32 texel) { blend(dest, texel, texel); });
			else
				quad_loop<texels::RGB32>(prim, dstdata, pitch, setup, [&blend, table] (PixelType &dest, u32 texel) { blend(dest, texel, apply_table(texel, table)); });
			return;
		}
		// The same formula in 64 bits, on channels narrowed to the destination's widths.
		quad_loop<texels::RGB32>(prim, dstdata, pitch, setup, [table, sr, sg, sb, sa] (PixelType &dest, u32 texel)
		{
			u64 const k = u64(texel >> 24) * sa;
			if (k == 0)
				return;
			u32 const t = apply_table(texel, table);
			u32 const pix = read_dest(dest);
			u64 const inverse = (65536 - k) << 8;
			dest = dest_assemble(
					u32((sr * k * source8_r(t) + dest_r(pix) * inverse) >> 24),
					u32((sg * k * source8_g(t) + dest_g(pix) * inverse) >> 24),
					u32((sb * k * source8_b(t) + dest_b(pix) * inverse) >> 24));
		});
	}

	static void draw_quad_argb32_add(const render_primitive &prim, PixelType *dstdata, u32 pitch, const quad_setup_data &setup)
	{
		const rgb_t *const table = prim.texture.palette;
		if (is_plain(prim.color))
		{
			quad_loop<texels::RGB32>(prim, dstdata, pitch, setup, [table] (PixelType &dest, u32 texel)
			{
				u32 const ta = texel >> 24;
				if (ta == 0)
					return;
				u32 const t = apply_table(texel, table);
				u32 const pix = read_dest(dest);
				// Alpha scales what is added and the destination is kept in full, unlike the alpha
				// mode, which fades it.
				dest = add_saturated(pix, ((source8_r(t) * ta) >> 8), ((source8_g(t) * ta) >> 8), ((source8_b(t) * ta) >> 8));
			});
			return;
		}
		u32 const sr = fac(prim.color.r);
		u32 const sg = fac(prim.color.g);
		u32 const sb = fac(prim.color.b);
		u32 const sa = fac(prim.color.a);
		if (sa == 0)
			return;  // every texel's weight is zero
		quad_loop<texels::RGB32>(prim, dstdata, pitch, setup, [table, sr, sg, sb, sa] (PixelType &dest, u32 texel)
		{
			// Texel alpha and primitive alpha make one weight, and the colour factor brings in 8
			// more bits, hence the shift of 24 below. A zero weight leaves the pixel unwritten.
			u64 const k = u64(texel >> 24) * sa;
			if (k == 0)
				return;
			u32 const t = apply_table(texel, table);
			u32 const pix = read_dest(dest);
			dest = add_saturated(pix, u32((source8_r(t) * k * sr) >> 24), u32((source8_g(t) * k * sg) >> 24), u32((source8_b(t) * k * sb) >> 24));
		});
	}

	//-------------------------------------------------
	//  texel fetches
	//-------------------------------------------------

	static u32 get_texel_palette16(const render_texinfo &texture, s32 curu, s32 curv)
	{
		// The texture holds 16-bit indices, and no index is checked against the palette's length,
		// so the palette has to cover each value the texture contains.
		const u16 *const base = static_cast<const u16 *>(texture.base);
		if constexpr (BilinearFilter)
		{
			// The colours are blended, not the indices: neighbouring indices may stand for
			// unrelated colours. That takes four palette lookups per pixel.
			filter_taps const taps = taps_for(texture, curu, curv);
			return bilinear(
					texture.palette[base[taps.p00]], texture.palette[base[taps.p00 + taps.right]],
					texture.palette[base[taps.p00 + taps.down]], texture.palette[base[taps.p00 + taps.down + taps.right]],
					taps.fu, taps.fv);
		}
		else
		{
			return texture.palette[base[nearest_offset(texture, curu, curv)]];
		}
	}

	static u32 get_texel_rgb32(const render_texinfo &texture, s32 curu, s32 curv)
	{
		const u32 *const base = static_cast<const u32 *>(texture.base);
		if constexpr (BilinearFilter)
		{
			filter_taps const taps = taps_for(texture, curu, curv);
			// The top byte is filtered with the rest, so an ARGB texture's alpha is smoothed along
			// with its colour.
			return bilinear(base[taps.p00], base[taps.p00 + taps.right], base[taps.p00 + taps.down], base[taps.p00 + taps.down + taps.right], taps.fu, taps.fv);
		}
		else
		{
			return base[nearest_offset(texture, curu, curv)];
		}
	}

	static u32 get_texel_argb32(const render_texinfo &texture, s32 curu, s32 curv)
	{
		return get_texel_rgb32(texture, curu, curv);
	}

	// Y | Cb << 8 | Cr << 16, filtered as three channels before conversion
	static u32 get_texel_yuy16(const render_texinfo &texture, s32 curu, s32 curv)
	{
		const u16 *const base = static_cast<const u16 *>(texture.base);
		// Bit 16 is the lowest bit of the whole texel column, so it tells which half of a
		// two-pixel pair is wanted.
		bool const odd = (curu & 0x10000) != 0;
		if constexpr (BilinearFilter)
		{
			filter_taps const taps = taps_for(texture, curu, curv);
			// Chroma is split over a pair of words, Cb in the low byte of the even one and Cr in
			// the low byte of the odd one, so reading has to begin at an even column.
			u32 const column = taps.column & ~1U;
			// Taking the column off leaves the offset of the row's first word, from which pairs
			// can be addressed.
			u32 const row = taps.p00 - taps.column;
			u32 p00, p01, p10, p11;
			yuy_pair_samples(texture, base + row, column, odd, taps.right != 0, p00, p01);
			yuy_pair_samples(texture, base + row + taps.down, column, odd, taps.right != 0, p10, p11);
			return bilinear(p00, p01, p10, p11, taps.fu, taps.fv);
		}
		else
		{
			u32 const offset = nearest_offset(texture, curu, curv);
			// The offset is row * rowpixels + column, so the remainder gives the column back,
			// already held to the texture; clearing its lowest bit finds the pair.
			u32 const column = (offset % texture.rowpixels) & ~1U;
			const u16 *const pair = base + (offset - (offset % texture.rowpixels)) + column;
			u32 const first = pair[0];
			u32 const second = (column + 1 < texture.width) ? pair[1] : 0x8080;
			u32 const luma = odd ? (second >> 8) : (first >> 8);
			return luma | ((first & 0xff) << 8) | ((second & 0xff) << 16);
		}
	}

	// from a Y | Cb << 8 | Cr << 16 sample to 0xffRRGGBB
	static u32 ycc_to_rgb(u32 ycc)
	{
		s32 const y = s32(ycc & 0xff);
		s32 const cb = s32((ycc >> 8) & 0xff);
		s32 const cr = s32((ycc >> 16) & 0xff);
		// Video-range arithmetic with 8 fraction bits. With neutral chroma of 128, the three sums
		// below all become 298 * y - 4640, a grey: y = 16 gives 128 >> 8 = 0, and y = 235 gives
		// 65390 >> 8 = 255.
		s32 const common = 298 * y;
		// The constant gathers the offsets and the rounding: 298 * 16 for luma plus 409 * 128 for
		// chroma, less 128 for half a unit, is 56992. The other two are built likewise.
		u32 const r = ycc_clamp(common + 409 * cr - 56992);
		u32 const g = ycc_clamp(common - 100 * cb - 208 * cr + 34784);
		u32 const b = ycc_clamp(common + 516 * cb - 70688);
		return 0xff000000 | (r << 16) | (g << 8) | b;
	}

	// stretch factors of a beam by slope i / 2048, in 4.28 fixed point
	static const std::array<u32, 2049> &cosine_table()
	{
		// Built on the first call and shared by later ones; the language makes the initialisation
		// of a local static happen once even with several threads.
		static const std::array<u32, 2049> s_cosine_table = []
		{
			std::array<u32, 2049> table{};
			table[0] = 1U << 28;
			for (int i = 1; i <= 2048; ++i)
				table[i] = u32(1.0 / std::cos(std::atan(double(i) / 2048.0)) * double(1U << 28) + 0.5);
			return table;
		}();
		return s_cosine_table;
	}

private:
	// The largest value of a channel after narrowing, so a shift of 3 gives 31. It serves both as
	// the saturation ceiling and as the mask for reading the channel back.
	static constexpr u32 LIMIT_R = 0xff >> SrcShiftR;
	static constexpr u32 LIMIT_G = 0xff >> SrcShiftG;
	static constexpr u32 LIMIT_B = 0xff >> SrcShiftB;
	// True when a destination pixel has the same layout as a 0xxxRRGGBB source word, which lets
	// words be copied or blended without taking channels apart.
	static constexpr bool IDENTITY_LAYOUT = (sizeof(PixelType) == 4) && (SrcShiftR == 0) && (SrcShiftG == 0) && (SrcShiftB == 0)
			&& (DstShiftR == 16) && (DstShiftG == 8) && (DstShiftB == 0);

	// 32-bit pixels of three 8-bit channels at byte positions: blends can
	// work on two channels in one word
	static constexpr bool BYTE_CHANNELS = (sizeof(PixelType) == 4) && (SrcShiftR == 0) && (SrcShiftG == 0) && (SrcShiftB == 0)
			&& (DstShiftR % 8 == 0) && (DstShiftG % 8 == 0) && (DstShiftB % 8 == 0);

	// a line's beam is at most this wide, so that it fits 32 bits in 12.20
	static constexpr float MAX_LINE_WIDTH = 2047.0f;

	// how a quad's texels are fetched (argb32 words are fetched as rgb32 ones)
	enum class texels { PALETTE16, RGB32, YUY16 };

	struct filter_taps
	{
		u32 p00;     // offset of the base sample
		u32 right;   // 0 or 1
		u32 down;    // 0 or the row length
		u32 column;  // of the base sample
		// Fractions of a texel from 0 to 255: the weights of the right-hand and lower samples, out
		// of 256.
		u32 fu, fv;
	};

	// Source colours are 0xxxRRGGBB whatever the destination is. The result is already narrowed,
	// so it can be combined directly with dest_r and its siblings.
	static u32 source8_r(u32 col) { return ((col >> 16) & 0xff) >> SrcShiftR; }
	static u32 source8_g(u32 col) { return ((col >> 8) & 0xff) >> SrcShiftG; }
	static u32 source8_b(u32 col) { return (col & 0xff) >> SrcShiftB; }
	static u32 dest_r(u32 pix) { return (pix >> DstShiftR) & LIMIT_R; }
	static u32 dest_g(u32 pix) { return (pix >> DstShiftG) & LIMIT_G; }
	static u32 dest_b(u32 pix) { return (pix >> DstShiftB) & LIMIT_B; }
	// Nothing is masked here. Each caller has to bring its channels within their limits first, or
	// the excess lands in the neighbouring channel.
	static PixelType dest_assemble(u32 r, u32 g, u32 b) { return PixelType((r << DstShiftR) | (g << DstShiftG) | (b << DstShiftB)); }
	// Since NoDestRead is a template constant, the load disappears entirely from instances that
	// set it.
	static u32 read_dest(const PixelType &dest) { return NoDestRead ? 0 : u32(dest); }
	// each channel of the pixel plus the amount, at most the channel's maximum
	static PixelType add_saturated(u32 pix, u32 r, u32 g, u32 b)
	{
		// Each channel is limited before assembly, while there is still room above it: 200 + 100
		// becomes 255 and not a carry into the next channel.
		return dest_assemble(std::min(dest_r(pix) + r, LIMIT_R), std::min(dest_g(pix) + g, LIMIT_G), std::min(dest_b(pix) + b, LIMIT_B));
	}

	// a whole source colour, all four bytes where the layout is the source's own
	static PixelType source_as_dest(u32 col)
	{
		if constexpr (IDENTITY_LAYOUT)
			return PixelType(col);
		else
			return dest_assemble(source8_r(col), source8_g(col), source8_b(col));
	}

	static u32 apply_table(u32 texel, const rgb_t *table)
	{
		if (!table)
			return texel;
		// One table serves all three channels: each channel value picks an entry, and the entry's
		// low byte replaces it. Alpha passes through, so callers may take it before or after.
		return (texel & 0xff000000) | ((u32(table[(texel >> 16) & 0xff]) & 0xff) << 16)
				| ((u32(table[(texel >> 8) & 0xff]) & 0xff) << 8) | (u32(table[texel & 0xff]) & 0xff);
	}

	static u32 ycc_clamp(s32 value)
	{
		if (value < 0)
			return 0;
		// Values carry 8 fraction bits, so 65536 stands for 256, the first result that no longer
		// fits a byte.
		if (value >= 65536)
			return 255;
		return u32(value) >> 8;
	}

	static bool is_opaque(float a) { return a >= 1.0f; }
	static bool is_transparent(float a) { return a < 0.0001f; }
	static bool is_plain(const render_color &c) { return (c.r >= 1.0f) && (c.g >= 1.0f) && (c.b >= 1.0f) && (c.a >= 1.0f); }

	// a float to an int that the conversion can hold; NaN gives the low end
	static s32 to_int(float f)
	{
		constexpr float LIMIT = 1073741824.0f;  // 2^30
		// Written as a negated comparison so that NaN, for which each comparison is false, is
		// caught here too. Converting NaN or an out-of-range float to an integer is undefined.
		if (!(f > -LIMIT))
			return -(1 << 30);
		if (f >= LIMIT)
			return 1 << 30;
		return s32(f);
	}

	// Halves go up on both sides of zero: 2.5 gives 3 and -1.5 gives -1. Truncation would instead
	// make the pixel around zero wider than the others.
	static s32 nearest(float f) { return to_int(std::floor(f + 0.5f)); }

	// a colour component as an 8-bit blend factor: c * 256, or the product already scaled
	static u32 fac(float f, bool scaled = false)
	{
		// Full strength is 256 and not 255, so that a multiply followed by a shift of 8 returns
		// the channel unchanged: 255 * 256 >> 8 = 255.
		float const x = scaled ? f : (f * 256.0f);
		// NaN and negative values both end up here and count as zero.
		if (!(x > 0.0f))
			return 0;
		if (x >= 256.0f)
			return 256;
		return u32(s32(x));
	}

	// 16.16 fixed point of a destination coordinate, kept where the shifts stay defined
	static s32 to_fixed(float f)
	{
		// The widest difference is 2 * 16383 * 65536 = 2147352576, just below 2^31, so the line
		// drawers can subtract end points in 32 bits.
		constexpr float LIMIT = 16383.0f;  // differences of two coordinates fit 32 bits
		if (!(f > -LIMIT))
			f = -LIMIT;
		else if (f > LIMIT)
			f = LIMIT;
		return s32(double(f) * 65536.0);
	}

	static u32 nearest_offset(const render_texinfo &texture, s32 curu, s32 curv)
	{
		// under magnification the first samples can lie before the texture: hold them to its edge
		u32 column = u32(curu >> 16);
		// A negative column becomes a very large unsigned one, so a single comparison catches both
		// ends; the sign then tells which edge to hold to.
		if (column >= texture.width)
			column = (curu < 0) ? 0 : (texture.width - 1);
		u32 row = u32(curv >> 16);
		if (row >= texture.height)
			row = (curv < 0) ? 0 : (texture.height - 1);
		// Rows are rowpixels apart in memory, which need not equal the visible width, so the two
		// must not be swapped.
		return row * texture.rowpixels + column;
	}

	static filter_taps taps_for(const render_texinfo &texture, s32 curu, s32 curv)
	{
		filter_taps taps;
		u32 row;
		// Left of the first texel's centre there is nothing to mix in. With right at zero both
		// horizontal samples are the same word, and the fraction has no effect.
		if (curu < 0)
		{
			taps.column = 0;
			taps.right = 0;
		}
		else if (u32(curu >> 16) + 1 < texture.width)
		{
			// The neighbour is used just when it exists, so p00 + right never leaves the row.
			taps.column = u32(curu >> 16);
			taps.right = 1;
		}
		else
		{
			taps.column = texture.width - 1;
			taps.right = 0;
		}
		if (curv < 0)
		{
			row = 0;
			taps.down = 0;
		}
		else if (u32(curv >> 16) + 1 < texture.height)
		{
			row = u32(curv >> 16);
			// A whole row length, so that adding it to p00 reaches the same column one row lower.
			taps.down = texture.rowpixels;
		}
		else
		{
			row = texture.height - 1;
			taps.down = 0;
		}
		taps.p00 = row * texture.rowpixels + taps.column;
		// The top 8 of the 16 fraction bits: a position of 0x18000 is column 1 with fu = 0x80,
		// halfway to column 2.
		taps.fu = u32(curu >> 8) & 0xff;
		taps.fv = u32(curv >> 8) & 0xff;
		return taps;
	}

	// the two horizontal samples of one row of a YCbCr texture
	static void yuy_pair_samples(const render_texinfo &texture, const u16 *row, u32 column, bool odd, bool has_right, u32 &base_sample, u32 &right_sample)
	{
		u32 const first = row[column];
		u32 const second = (column + 1 < texture.width) ? row[column + 1] : 0x8080;
		u32 const chroma = ((first & 0xff) << 8) | ((second & 0xff) << 16);
		// The right neighbour of an odd column belongs to the next pair and has that pair's
		// chroma, so two more words are needed, again with a neutral partner at an odd width's
		// end.
		if (odd)
		{
			base_sample = (second >> 8) | chroma;
			if (has_right && (column + 2 < texture.width))
			{
				u32 const next_first = row[column + 2];
				u32 const next_second = (column + 3 < texture.width) ? row[column + 3] : 0x8080;
				right_sample = (next_first >> 8) | ((next_first & 0xff) << 8) | ((next_second & 0xff) << 16);
			}
			else
			{
				// At the right edge the base sample stands in for its neighbour, so the fraction
				// changes nothing.
				right_sample = base_sample;
			}
		}
		else
		{
			// An even column and its right neighbour share a pair, so they differ in luma alone.
			base_sample = (first >> 8) | chroma;
			right_sample = has_right ? ((second >> 8) | chroma) : base_sample;
		}
	}

	// four samples weighed by 8-bit fractions, byte by byte
	static u32 bilinear(u32 p00, u32 p01, u32 p10, u32 p11, u32 fu, u32 fv)
	{
		u32 result = 0;
		for (int shift = 0; shift < 32; shift += 8)
		{
			u32 const c00 = (p00 >> shift) & 0xff;
			u32 const c01 = (p01 >> shift) & 0xff;
			u32 const c10 = (p10 >> shift) & 0xff;
			u32 const c11 = (p11 >> shift) & 0xff;
			// The horizontal weights sum to 256, so each row's result is at most 255 * 256.
			u32 const top = c01 * fu + c00 * (256 - fu);
			u32 const bottom = c11 * fu + c10 * (256 - fu);
			// Sixteen bits of weight less the one dropped by halving leave a shift of 15. Four
			// equal samples come back unchanged: 200 * 256 / 2 * 256 >> 15 = 200.
			u32 const value = (((bottom >> 1) * fv) + ((top >> 1) * (256 - fv))) >> 15;
			result |= std::min(value, 255U) << shift;
		}
		return result;
	}

	// Walks the covered pixels, stepping the texel position, and hands each
	// destination pixel and its texel to combine. Nearest texels of a
	// 32-bit or palette texture along rows that stay on one texel row are
	// found row by row: the row once per destination row, only the column
	// per pixel.
	template <texels Kind, typename Combine>
	static void quad_loop(const render_primitive &prim, PixelType *dstdata, u32 pitch, const quad_setup_data &setup, Combine &&combine)
	{
		const render_texinfo &texture = prim.texture;
		if constexpr (!BilinearFilter && (Kind == texels::RGB32))
		{
			// With no vertical step along a row, the row offset is the same for each of its
			// pixels. YUY textures stay with the general loop, since they decode pairs of words.
			if (setup.dvdx == 0)
			{
				nearest_rows<u32>(texture, dstdata, pitch, setup, [] (u32 texel) { return texel; }, combine);
				return;
			}
		}
		else if constexpr (!BilinearFilter && (Kind == texels::PALETTE16))
		{
			if (setup.dvdx == 0)
			{
				const rgb_t *const palette = texture.palette;
				nearest_rows<u16>(texture, dstdata, pitch, setup, [palette] (u16 index) { return u32(palette[index]); }, combine);
				return;
			}
		}
		// Steps are added as unsigned numbers because signed overflow is undefined; each fetch
		// turns the sum back into a signed position.
		u32 const dudx = u32(setup.dudx);
		u32 const dvdx = u32(setup.dvdx);
		for (s32 y = setup.starty; y < setup.endy; ++y)
		{
			PixelType *dest = dstdata + std::ptrdiff_t(y) * pitch + setup.startx;
			// wrapping sums: a quad with wild texture coordinates still samples inside the texture
			u32 curu = u32(setup.startu) + u32(y - setup.starty) * u32(setup.dudy);
			// Each row's start is computed from its number, so the steps taken along the previous
			// row do not carry over.
			u32 curv = u32(setup.startv) + u32(y - setup.starty) * u32(setup.dvdy);
			for (s32 x = setup.startx; x < setup.endx; ++x, ++dest)
			{
				if constexpr (Kind == texels::PALETTE16)
					combine(*dest, get_texel_palette16(texture, s32(curu), s32(curv)));
				else if constexpr (Kind == texels::RGB32)
					combine(*dest, get_texel_rgb32(texture, s32(curu), s32(curv)));
				else
					combine(*dest, get_texel_yuy16(texture, s32(curu), s32(curv)));
				curu += dudx;
				curv += dvdx;
			}
		}
	}

	// formulas 2 to 4 of a tinted quad, on texels already in 0xxxRRGGBB form
	template <texels Kind, typename Convert>
	static void draw_tinted(const render_primitive &prim, PixelType *dstdata, u32 pitch, const quad_setup_data &setup, Convert &&convert)
	{
		// At full alpha the destination has no share, so it is not read. The colour can still
		// darken the texel: a factor of 128 halves it.
		if (is_opaque(prim.color.a))
		{
			u32 const sr = fac(prim.color.r);
			u32 const sg = fac(prim.color.g);
			u32 const sb = fac(prim.color.b);
			quad_loop<Kind>(prim, dstdata, pitch, setup, [&convert, sr, sg, sb] (PixelType &dest, u32 texel)
			{
				u32 const t = convert(texel);
				dest = dest_assemble((source8_r(t) * sr) >> 8, (source8_g(t) * sg) >> 8, (source8_b(t) * sb) >> 8);
			});
			return;
		}
		if (is_transparent(prim.color.a))
			return;
		// For colour components up to 1 the two weights sum to about 256 or less. White at alpha
		// 0.25 gives 64 and 192, so a texel channel of 100 over 200 becomes (6400 + 38400) >> 8 =
		// 175.
		u32 const sr = fac(prim.color.r * 256.0f * prim.color.a, true);
		u32 const sg = fac(prim.color.g * 256.0f * prim.color.a, true);
		u32 const sb = fac(prim.color.b * 256.0f * prim.color.a, true);
		u32 const inverse = fac(1.0f - prim.color.a);
		quad_loop<Kind>(prim, dstdata, pitch, setup, [&convert, sr, sg, sb, inverse] (PixelType &dest, u32 texel)
		{
			u32 const t = convert(texel);
			u32 const pix = read_dest(dest);
			dest = dest_assemble(
					(source8_r(t) * sr + dest_r(pix) * inverse) >> 8,
					(source8_g(t) * sg + dest_g(pix) * inverse) >> 8,
					(source8_b(t) * sb + dest_b(pix) * inverse) >> 8);
		});
	}

	// A row that steps one texel per pixel along one texel row reads texels
	// in a run: copy it whole. False when the quad is not of that shape.
	static bool one_to_one_rows(const render_texinfo &texture, const quad_setup_data &setup)
	{
		if ((setup.dudx != 0x10000) || (setup.dvdx != 0) || (setup.dudy != 0))
			return false;
		// bilinear filtering at a whole texel position returns the texel itself
		if (BilinearFilter && ((((setup.startu | setup.startv) & 0xff00) != 0) || ((setup.dvdy & 0xffff) != 0)))
			return false;
		s32 const first = setup.startu >> 16;
		// The run must lie wholly inside the texture, because the row copies do not hold columns
		// to its edges. First column 10 and 50 pixels need a width of at least 60.
		return (first >= 0) && (u32(first) + u32(setup.endx - setup.startx) <= texture.width);
	}

	// Nearest texels along rows that stay on one texel row each (no step of
	// v along a row), read as Texel words and turned into 32-bit texels by
	// lookup; the columns are held to the texture like nearest_offset holds them.
	template <typename Texel, typename Lookup, typename Combine>
	static void nearest_rows(const render_texinfo &texture, PixelType *dstdata, u32 pitch, const quad_setup_data &setup, Lookup &&lookup, Combine &&combine)
	{
		// the setup in locals: the pixel stores could otherwise alias it
		const Texel *const base = static_cast<const Texel *>(texture.base);
		// The last valid column. Setup returns early for a zero-width texture, so the subtraction
		// does not wrap.
		s32 const last = s32(texture.width - 1);
		s32 const starty = setup.starty, endy = setup.endy;
		std::size_t const count = std::size_t(setup.endx - setup.startx);
		u32 const startu = u32(setup.startu), startv = u32(setup.startv);
		u32 const dudx = u32(setup.dudx), dudy = u32(setup.dudy), dvdy = u32(setup.dvdy);
		for (s32 y = starty; y < endy; ++y)
		{
			u32 const step = u32(y - starty);
			// Passing 0 for u yields the offset of the row's first texel, with the row held to the
			// texture, so src can be indexed by column alone.
			const Texel *const src = base + nearest_offset(texture, 0, s32(startv + step * dvdy));
			PixelType *const dest = dstdata + std::ptrdiff_t(y) * pitch + setup.startx;
			u32 curu = startu + step * dudy;
			// a row that starts and ends inside the texture, stepping right
			// without wrapping, needs no column held to it
			s64 const end = s64(s32(curu)) + s64(count - 1) * s64(s32(dudx));
			// The position never decreases along such a row, so checking both ends covers the
			// pixels between. For 128 pixels at step 0x8000 from 0x4000, the last is at 63.75:
			// column 63, fine for a width of 64.
			if ((s32(curu) >= 0) && (s32(dudx) >= 0) && ((end >> 16) <= last))
			{
				for (std::size_t x = 0; x < count; ++x, curu += dudx)
					combine(dest[x], lookup(src[curu >> 16]));
				continue;
			}
			for (std::size_t x = 0; x < count; ++x, curu += dudx)
			{
				// The slow path, for rows that run backwards or leave the texture: the shift is
				// signed so that a negative position turns into a column past the last one and is
				// then held to 0.
				u32 column = u32(s32(curu) >> 16);
				if (column > u32(last))
					column = (s32(curu) < 0) ? 0 : u32(last);
				combine(dest[x], lookup(src[column]));
			}
		}
	}

	static bool draw_rgb32_rows(const render_primitive &prim, PixelType *dstdata, u32 pitch, const quad_setup_data &setup)
	{
		// Other layouts need each texel rearranged, so a plain copy would be wrong; returning
		// false sends the caller to the general loop.
		if constexpr (!IDENTITY_LAYOUT)
		{
			(void)prim;
			(void)dstdata;
			(void)pitch;
			(void)setup;
			return false;
		}
		else
		{
			const render_texinfo &texture = prim.texture;
			if (!one_to_one_rows(texture, setup))
				return false;
			const u32 *const base = static_cast<const u32 *>(texture.base);
			std::size_t const count = std::size_t(setup.endx - setup.startx);
			u32 const column = u32(setup.startu >> 16);
			u32 curv = u32(setup.startv);
			for (s32 y = setup.starty; y < setup.endy; ++y, curv += u32(setup.dvdy))
			{
				// With u at 0 the offset is a multiple of rowpixels, so the division gives back
				// the row, already held to the texture's height.
				u32 const row = u32(nearest_offset(texture, 0, s32(curv)) / texture.rowpixels);
				const u32 *const src = base + std::size_t(row) * texture.rowpixels + column;
				std::copy(src, src + count, dstdata + std::ptrdiff_t(y) * pitch + setup.startx);
			}
			return true;
		}
	}

	// Unlike its 32-bit counterpart this serves every layout, since each index is looked up and
	// converted on the way; what it saves is the position arithmetic per pixel.
	static bool draw_palette16_rows(const render_primitive &prim, PixelType *dstdata, u32 pitch, const quad_setup_data &setup)
	{
		const render_texinfo &texture = prim.texture;
		if (!one_to_one_rows(texture, setup))
			return false;
		const u16 *const base = static_cast<const u16 *>(texture.base);
		const rgb_t *const palette = texture.palette;
		std::size_t const count = std::size_t(setup.endx - setup.startx);
		u32 const column = u32(setup.startu >> 16);
		u32 curv = u32(setup.startv);
		for (s32 y = setup.starty; y < setup.endy; ++y, curv += u32(setup.dvdy))
		{
			u32 const row = u32(nearest_offset(texture, 0, s32(curv)) / texture.rowpixels);
			const u16 *const src = base + std::size_t(row) * texture.rowpixels + column;
			PixelType *const dest = dstdata + std::ptrdiff_t(y) * pitch + setup.startx;
			for (std::size_t x = 0; x < count; ++x)
				dest[x] = source_as_dest(palette[src[x]]);
		}
		return true;
	}

	static void draw_plain_line(PixelType *dstdata, s32 width, s32 height, u32 pitch, s32 x0, s32 y0, s32 x1, s32 y1, u32 col)
	{
		// Adding half before the shift rounds the end points to the nearest pixel; from there on
		// the line is stepped in whole pixels.
		s32 x = (x0 + 0x8000) >> 16;
		s32 y = (y0 + 0x8000) >> 16;
		s32 const xend = (x1 + 0x8000) >> 16;
		s32 const yend = (y1 + 0x8000) >> 16;
		s32 const dx = std::abs(x - xend);
		s32 const dy = std::abs(y - yend);
		s32 const sx = (x <= xend) ? 1 : -1;
		s32 const sy = (y <= yend) ? 1 : -1;
		// Off-screen points are skipped one by one and the end points are not moved, so the
		// visible part falls on the same pixels as it would on a larger destination.
		auto const plot = [&] { if ((x >= 0) && (x < width) && (y >= 0) && (y < height)) draw_aa_pixel(dstdata, pitch, x, y, col); };

		if (dx >= dy)
		{
			// Starting at half the length centres the minor steps. From (0,0) to (4,2) the error
			// runs 2, 0, -2 and steps y, giving (1,0), (2,1), (3,1) and (4,2).
			s32 error = dx >> 1;
			for (;;)
			{
				plot();
				// Tested after plotting, so both end points are drawn and a line of zero length
				// still gives one pixel.
				if (x == xend)
					break;
				x += sx;
				error -= dy;
				if (error < 0)
				{
					y += sy;
					error += dx;
				}
			}
		}
		else
		{
			// The same walk with the axes exchanged, so that a steep line has one pixel in each
			// row and no gaps.
			s32 error = dy >> 1;
			for (;;)
			{
				plot();
				if (y == yend)
					break;
				y += sy;
				error -= dx;
				if (error < 0)
				{
					x += sx;
					error += dy;
				}
			}
		}
	}

	// One beam run across the line at position pos (16.16, along the minor
	// axis), bw thick: a partly covered first pixel, whole ones, a partly
	// covered last one.
	template <typename Plot>
	static void draw_beam_run(s32 pos, s32 bw, s32 limit, u32 col, Plot &&plot)
	{
		// The first pixel is covered from pos to its far edge. At pos 2.25 the fraction byte is
		// 0x40 and its complement 0xbf, about three quarters.
		s32 cell = pos >> 16;
		if ((cell >= 0) && (cell < limit))
			plot(cell, rgb_t(col).scale8(u8(((~pos) >> 8) & 0xff)));
		// What is left of the thickness after the first pixel. Callers pass at least 0x10000 for
		// bw, so this is not negative. A beam of 1.5 at 2.25 leaves 0.75: no whole pixel, and a
		// last one at 0xc0.
		s32 const rest = bw - (0x10000 - (pos & 0xffff));
		for (s32 whole = rest >> 16; whole > 0; --whole)
		{
			++cell;
			if ((cell >= 0) && (cell < limit))
				plot(cell, rgb_t(col));
		}
		++cell;
		if ((cell >= 0) && (cell < limit))
			plot(cell, rgb_t(col).scale8(u8((rest >> 8) & 0xff)));
	}

	static void draw_aa_line(const render_primitive &prim, PixelType *dstdata, s32 width, s32 height, u32 pitch, s32 x0, s32 y0, s32 x1, s32 y1, u32 col)
	{
		const std::array<u32, 2049> &table = cosine_table();
		float const beamwidth = std::min(prim.width, MAX_LINE_WIDTH);
		// Never thinner than one pixel, which draw_beam_run relies on.
		s32 const beam = std::max(to_int(beamwidth * 65536.0f), 0x10000);
		s32 const dx = std::abs(x0 - x1);
		s32 const dy = std::abs(y0 - y1);

		// Stepping along the longer axis keeps the slope within -1 to 1, which is also the range
		// the stretch table covers.
		if (dx >= dy)
		{
			s32 const sx = (x0 <= x1) ? 1 : -1;
			// The equality test also prevents a division by zero: here dy is at most dx, so a dx
			// of zero means that y0 equals y1.
			s32 const slope = (y0 == y1) ? 0 : s32((s64(y1 - y0) * 65536) / dx);
			// The beam in 12.20 times the stretch in 4.28 has 48 fraction bits, and the shift by
			// 32 leaves 16. The largest slope, 65536 >> 5, is index 2048, the table's last. A beam
			// of 2 at slope 1 becomes about 2.83 pixels.
			s32 const bw = s32((s64(s32(u32(beam) << 4)) * s64(table[std::abs(slope) >> 5])) >> 32);
			s32 x = x0 >> 16;
			s32 const xend = x1 >> 16;
			// Moved back by half the thickness so that the beam is centred on the line.
			u32 y = u32(y0 - (bw >> 1));
			for (;;)
			{
				// Columns are checked here and rows inside draw_beam_run, which between them cover
				// both axes. An off-screen column still steps y, so the slope is kept.
				if ((x >= 0) && (x < width))
					draw_beam_run(s32(y), bw, height, col, [&] (s32 row, u32 c) { draw_aa_pixel(dstdata, pitch, x, row, c); });
				if (x == xend)
					break;
				x += sx;
				y += u32(slope);
			}
		}
		else
		{
			s32 const sy = (y0 <= y1) ? 1 : -1;
			// No test for zero is needed in this branch: dy is greater than dx, and so at least 1.
			s32 const slope = s32((s64(x1 - x0) * 65536) / dy);
			s32 const bw = s32((s64(s32(u32(beam) << 4)) * s64(table[std::abs(slope) >> 5])) >> 32);
			s32 y = y0 >> 16;
			s32 const yend = y1 >> 16;
			u32 x = u32(x0 - (bw >> 1));
			for (;;)
			{
				// The roles are exchanged: the run goes across columns, so the limit handed over
				// is the width and the row is checked here.
				if ((y >= 0) && (y < height))
					draw_beam_run(s32(x), bw, width, col, [&] (s32 column, u32 c) { draw_aa_pixel(dstdata, pitch, column, y, c); });
				if (y == yend)
					break;
				y += sy;
				x += u32(slope);
			}
		}
	}
};

#endif // VEXO_EMU_RENDERSW_H
