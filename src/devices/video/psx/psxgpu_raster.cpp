// The GPU's drawing: the colour tables, the pixel environment and texture
// set-up, lines, dots, rectangles, and the VRAM fill and copy (the polygons
// are in psxgpu_polygon.cpp). Each primitive picks one inner loop for its
// depth, layout, window and opacity before it draws, so the pixel loops carry
// no mode test.
#include "psxgpu_raster.h"

// Draws by looking colours up: build fills tables indexed by ORing a shifted component with a
// shade or a second component, and the final lookups for red, green and blue are already in place,
// so ORing them makes a pixel. A primitive copies device state into a raster_env, and a textured
// one also fills a texture_setup; it then limits itself to the drawing area and writes into VRAM
// through the row table. The fill and the copy use no raster_env, so the drawing area and offset
// do not affect them.
void psxgpu_tables::build()
{
	for (u32 level = 0; level < 32; ++level)
	{
		for (u32 shade = 0; shade < 256; ++shade)
		{
			u32 const index = (level << 8) | shade;
			u32 const product = level * shade;
			// Shade 128 leaves a level unchanged. Brighter ones can pass 31, as 31 * 255 >> 7 =
			// 61, hence the cap; the half and quarter products peak at 30 and 15 and need none.
			u32 const full = std::min<u32>(product >> 7, 31);
			m_p_n_modulate_r[index] = u16(full);
			m_p_n_modulate_g[index] = u16(full << 5);
			m_p_n_modulate_b[index] = u16(full << 10);
			m_p_n_fg_full[index] = u16(full);
			m_p_n_fg_half[index] = u16(product >> 8);
			m_p_n_fg_quarter[index] = u16(product >> 9);
		}
	}

	for (u32 w = 0; w < 0x10000; ++w)
	{
		u32 const r = w & 31;
		u32 const g = (w >> 5) & 31;
		u32 const b = (w >> 10) & 31;
		// Shifted by 8 to leave room for a shade, and the backgrounds below by 5 to leave room for
		// a foreground component, so a plain OR completes the index.
		m_p_n_mod_index_r[w] = u16(r << 8);
		m_p_n_mod_index_g[w] = u16(g << 8);
		m_p_n_mod_index_b[w] = u16(b << 8);
		m_p_n_bg_full_r[w] = u16(r << 5);
		m_p_n_bg_full_g[w] = u16(g << 5);
		m_p_n_bg_full_b[w] = u16(b << 5);
		m_p_n_bg_half_r[w] = u16((r >> 1) << 5);
		m_p_n_bg_half_g[w] = u16((g >> 1) << 5);
		m_p_n_bg_half_b[w] = u16((b >> 1) << 5);
		// The words 0x2211, 0x4433, 0x6655 give 0x110000 | 0x2200 | 0x33 = 0x112233 and 0x440000 |
		// 0x5566 = 0x445566.
		m_rgb24_r0g0[w] = ((w & 0xff) << 16) | (w & 0xff00);
		m_rgb24_b0[w] = w & 0xff;
		m_rgb24_r1[w] = (w >> 8) << 16;
		m_rgb24_g1b1[w] = ((w & 0xff) << 8) | (w >> 8);
	}

	for (u32 b = 0; b < 32; ++b)
	{
		for (u32 f = 0; f < 32; ++f)
		{
			u32 const index = (b << 5) | f;
			// Saturates so that nothing carries into the next component: 20 + 15 gives 31 and 10 -
			// 15 gives 0.
			u32 const add = std::min<u32>(b + f, 31);
			u32 const sub = (b > f) ? (b - f) : 0;
			m_p_n_blend_add_r[index] = u16(add);
			m_p_n_blend_add_g[index] = u16(add << 5);
			m_p_n_blend_add_b[index] = u16(add << 10);
			m_p_n_blend_sub_r[index] = u16(sub);
			m_p_n_blend_sub_g[index] = u16(sub << 5);
			m_p_n_blend_sub_b[index] = u16(sub << 10);
		}
	}
}

void psxgpu_device::set_raster_env(raster_env &env, bool blend) const
{
	psxgpu_tables const &t = *m_tables;
	env.t = &t;
	env.rows = m_vram_rows.get();
	// Signed, so that a negative coordinate compares as left of or above the area.
	env.x1 = s32(n_drawarea_x1);
	env.y1 = s32(n_drawarea_y1);
	env.x2 = s32(n_drawarea_x2);
	env.y2 = s32(n_drawarea_y2);
	env.offx = n_drawoffset_x;
	env.offy = n_drawoffset_y;
	env.set = m_draw_stp ? 0x8000 : 0;
	env.check = m_check_stp ? 0x8000 : 0;
	// Full foreground added to full background is the base case, and the switch replaces only what
	// a mode changes.
	env.fg = t.m_p_n_fg_full;
	env.bg_r = t.m_p_n_bg_full_r;
	env.bg_g = t.m_p_n_bg_full_g;
	env.bg_b = t.m_p_n_bg_full_b;
	env.res_r = t.m_p_n_blend_add_r;
	env.res_g = t.m_p_n_blend_add_g;
	env.res_b = t.m_p_n_blend_add_b;
	// blend_run picks its background and result tables by this number, while the per-pixel blend
	// follows the pointers, so the two have to agree for each mode.
	env.mode = n_abr & 3;
	if (!blend)
		return;
	switch (env.mode)
	{
	case 0:
		// A background of 20 under a channel of 240 gives 10 + 15 = 25 here; mode 3 gives 20 + 7 =
		// 27.
		env.fg = t.m_p_n_fg_half;
		env.bg_r = t.m_p_n_bg_half_r;
		env.bg_g = t.m_p_n_bg_half_g;
		env.bg_b = t.m_p_n_bg_half_b;
		break;
	case 1:
		break;
	case 2:
		env.res_r = t.m_p_n_blend_sub_r;
		env.res_g = t.m_p_n_blend_sub_g;
		env.res_b = t.m_p_n_blend_sub_b;
		break;
	case 3:
		env.fg = t.m_p_n_fg_quarter;
		break;
	}
}

// True when some row of by to by + 255 lies on the last VRAM line and a
// column past 1023 is reached, where a read would run off the buffer.
bool psxgpu_device::texture_reaches_last_line(u32 by, u32 max_column) const
{
	if (max_column < 1024)
		return false;
	// With 512 lines, rows 511 and 1023 are both the last line, so each repeat is tested.
	for (u32 row = m_vram_lines - 1; row < 1024; row += m_vram_lines)
	{
		// Rows wrap at 1024. From by = 768 row 1023 is 255 rows on and counts; from by = 767 it is
		// 256 on and does not.
		if (((row - by) & 1023) <= 255)
			return true;
	}
	return false;
}

// False when the depth draws nothing.
bool psxgpu_device::set_texture(texture_setup &setup, u32 clut) const
{
	if (n_tp == 3)
		return false;
	u32 const depth = u32(n_tp & 3);
	bool const interleaved = n_ti && (depth < 2);
	setup.kind = (depth == 0) ? (interleaved ? texel_kind::T4I : texel_kind::T4)
			: (depth == 1) ? (interleaved ? texel_kind::T8I : texel_kind::T8) : texel_kind::T15;
	// The window offset is in texels but columns are words, holding four 4-bit or two 8-bit
	// texels: an offset of 32 adds 8, 16 or 32 columns.
	setup.bx = u32(m_n_tx) + ((depth == 0) ? (n_twx / 4) : (depth == 1) ? (n_twx / 2) : n_twx);
	setup.by = u32(m_n_ty) + n_twy;
	setup.tww = n_tww;
	setup.twh = n_twh;

	// The last word column of 256 texels at each depth; the interleaved layouts span the same 64
	// or 128 columns.
	static constexpr u32 s_max_column[3] = { 63, 127, 255 };
	bool const neutral = !n_twx && !n_twy && (n_tww == 0xff) && (n_twh == 0xff);
	// The wrap is decided first: a texture with a neutral window still needs its index reduced at
	// the last line, and WRAPPED applies the masks as well.
	setup.reach = texture_reaches_last_line(setup.by, setup.bx + s_max_column[depth]) ? texel_reach::WRAPPED
			: neutral ? texel_reach::NEUTRAL : texel_reach::WINDOW;

	setup.clut = nullptr;
	if (depth == 2)
		return true;
	u32 const entries = (depth == 0) ? 16 : 256;
	// Bits 6-15 are the row and bits 0-5 the column in steps of 16, so 0x42 is row 1, column 32.
	u16 *const line = m_vram_rows[(clut >> 6) & 1023];
	u32 const column = (clut & 0x3f) * 16;
	u32 const start = u32(line - p_vram.get()) + column;
	if (start + entries <= m_vram_words)
	{
		setup.clut = line + column;
		return true;
	}
	// the table runs off the end of VRAM and continues at its start
	for (u32 k = 0; k < entries; ++k)
		setup.clut_copy[k] = p_vram[(start + k) % m_vram_words];
	// Points into setup itself, so the structure must stay in place while a fetcher made from it
	// is in use.
	setup.clut = setup.clut_copy;
	return true;
}



//**************************************************************************
//  LINES AND DOTS
//**************************************************************************

void psxgpu_device::untextured_line(bool gouraud)
{
	u32 const *const packet = m_packet.n_entry;
	u32 const c0 = packet[0];
	u32 const c1 = gouraud ? packet[2] : c0;
	u32 const start = packet[1];
	u32 const end = packet[gouraud ? 3 : 2];
	s32 const x0 = psxgpu_sext11(start), y0 = psxgpu_sext11(start >> 16);
	s32 const x1 = psxgpu_sext11(end), y1 = psxgpu_sext11(end >> 16);

	// One point per step of the longer axis, with the end point left out: (0,0) to (4,2) draws
	// (0,0), (1,0), (2,1), (3,1).
	s32 n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
	// Equal ends still draw one point, and the divisions below never see zero.
	if (!n)
		n = 1;
	s32 const ix = (x1 - x0) * 65536 / n;
	s32 const iy = (y1 - y0) * 65536 / n;
	s32 ic[3];
	s32 c[3];
	for (int i = 0; i < 3; ++i)
	{
		c[i] = s32((c0 >> (8 * i)) & 0xff) * 65536;
		ic[i] = (s32((c1 >> (8 * i)) & 0xff) * 65536 - c[i]) / n;
	}

	raster_env env;
	bool const blend = c0 & 0x02000000;
	set_raster_env(env, blend);
	with_bool(blend, [&] (auto b)
	{
		s32 x = x0 * 65536, y = y0 * 65536;
		for (s32 k = 0; k < n; ++k)
		{
			s32 const px = (x >> 16) + env.offx;
			s32 const py = (y >> 16) + env.offy;
			// The line is not clipped beforehand, so each point is tested; hidden points still
			// step position and colour.
			if (env.point_visible(px, py))
				env.template put_colour<decltype(b)::value>(env.rows[py][px], channel(c[0]), channel(c[1]), channel(c[2]));
			x += ix;
			y += iy;
			for (int i = 0; i < 3; ++i)
				c[i] += ic[i];
		}
	});
}

void psxgpu_device::MonochromeLine()
{
	untextured_line(false);
}

void psxgpu_device::GouraudLine()
{
	untextured_line(true);
}

void psxgpu_device::Dot()
{
	flat_rectangle(1, 1);
}

void psxgpu_device::TexturedDot()
{
	textured_rectangle(1, 1);
}


//**************************************************************************
//  RECTANGLES
//**************************************************************************

namespace {

// The rows r < height whose 16-bit wrapped y + r lands, with the offset, in
// the drawing area's rows, in increasing r: calls row(r, screen row).
template <typename Env, typename Row>
void rectangle_rows(const Env &env, s32 y, u32 height, Row &&row)
{
	// The area's rows with the offset taken off, to compare with y before the offset is added.
	s32 const lo = env.y1 - env.offy;
	s32 const hi = env.y2 - env.offy;
	if ((lo > hi) || !height)
		return;
	u32 const count = u32(hi - lo) + 1;
	// a short rectangle: its own rows in order, each tested
	if (height <= count)
	{
		for (u32 r = 0; r < height; ++r)
		{
			s32 const wanted = s16(u16(y + s32(r)));
			if ((wanted >= lo) && (wanted <= hi))
				row(r, wanted + env.offy);
		}
		return;
	}
	// a tall one: each wanted y is reached by at most one r, since height < 65536
	u32 const first = u32(lo - y) & 0xffff;
	// Goes through the visible rows instead of the rectangle's. With y = 10, rows 0-239 and height
	// 300, first is 65526 and split is 10: i = 10-239 gives r = 0-229, then i = 0-9 gives r from
	// 65526 up, past the height.
	auto const visit = [&] (u32 i)
	{
		u32 const r = (first + i) & 0xffff;
		if (r >= height)
			return;
		s32 const wanted = lo + s32(i);
		if (s16(u16(y + s32(r))) == wanted)
			row(r, wanted + env.offy);
	};
	// the wrap of first + i back to 0 splits the run: the part past it has the smaller r
	u32 const split = (first + count > 0x10000) ? (0x10000 - first) : count;
	// The order of r matters when a textured rectangle covers its own texture, since later rows
	// read what earlier ones wrote.
	for (u32 i = split; i < count; ++i)
		visit(i);
	for (u32 i = 0; i < split; ++i)
		visit(i);
}

} // anonymous namespace

void psxgpu_device::flat_rectangle(u32 width, u32 height)
{
	u32 const *const packet = m_packet.n_entry;
	s32 const x = psxgpu_sext11(packet[1]);
	s32 const y = psxgpu_sext11(packet[1] >> 16);
	if (!width)
		return;

	raster_env env;
	bool const blend = packet[0] & 0x02000000;
	set_raster_env(env, blend);

	s32 start = x + env.offx;
	s32 w = s32(width);
	if (start < env.x1)
	{
		// x = -5 with width 8 and a left edge of 0 leaves 3 pixels from column 0.
		w -= env.x1 - start;
		start = env.x1;
	}
	// Column x2 is itself drawn, hence the 1; a start beyond it makes the count zero or negative.
	s32 const count = std::min(env.x2 - start + 1, w);
	if (count <= 0)
		return;

	u32 const r = packet[0] & 0xff, g = (packet[0] >> 8) & 0xff, b = (packet[0] >> 16) & 0xff;
	if (blend)
	{
		u32 const fr = env.fg[LEVEL16 | r], fgr = env.fg[LEVEL16 | g], fb = env.fg[LEVEL16 | b];
		rectangle_rows(env, y, height, [&] (u32, s32 row)
		{
			blend_run(env.rows[row] + start, count, env, fr, fgr, fb);
		});
		return;
	}
	u16 const value = env.colour(r, g, b) | env.set;
	u32 const check = env.check;
	rectangle_rows(env, y, height, [&] (u32, s32 row)
	{
		opaque_run(env.rows[row] + start, count, value, check);
	});
}

void psxgpu_device::textured_rectangle(s32 width, u32 height)
{
	u32 const *const packet = m_packet.n_entry;
	s32 const x = psxgpu_sext11(packet[1]);
	s32 const y = psxgpu_sext11(packet[1] >> 16);
	if (width <= 0)
		return;

	texture_setup setup;
	// The page and depth are whatever is current: unlike a polygon, a rectangle decodes no page
	// word from its packet.
	if (!set_texture(setup, packet[2] >> 16))
		return;

	raster_env env;
	bool const raw = packet[0] & 0x01000000;
	bool const blend = packet[0] & 0x02000000;
	set_raster_env(env, blend);

	u32 const u0 = packet[2] & 0xff;
	u32 const v0 = (packet[2] >> 8) & 0xff;
	// Adding 255 modulo 256 steps back by one: u = 5 goes to 260 & 0xff = 4.
	u32 const ustep = n_ix ? 0xff : 1;
	u32 const vstep = n_iy ? 0xff : 1;

	s32 start = x + env.offx;
	s32 w = width;
	u32 ustart = u0;
	if (start < env.x1)
	{
		s32 const hidden = env.x1 - start;
		w -= hidden;
		// Skips the hidden pixels' texels: from u0 = 10, stepping backwards with 3 hidden, (10 +
		// 765) & 0xff = 7.
		ustart = (u0 + u32(hidden) * ustep) & 0xff;
		start = env.x1;
	}
	s32 const count = s16(u16(std::min(env.x2 - start + 1, w)));
	if (count <= 0)
		return;

	u32 const colour = raw ? 0x808080 : packet[0];
	u32 const fr = colour & 0xff, fgr = (colour >> 8) & 0xff, fb = (colour >> 16) & 0xff;
	with_texture(setup, m_vram_rows.get(), p_vram.get(), m_vram_words, [&] (auto fetch)
	{
		with_bool(blend, [&] (auto b)
		{
			constexpr bool B = decltype(b)::value;
			auto const rows = [&] (auto mod)
			{
				constexpr modulation M = decltype(mod)::value;
				rectangle_rows(env, y, height, [&] (u32 r, s32 row)
				{
					// Worked out from r, not stepped, because rectangle_rows passes over rows
					// outside the area.
					u32 const v = (v0 + r * vstep) & 0xff;
					u32 u = ustart;
					for (u16 *d = env.rows[row] + start, *const end = d + count; d != end; ++d)
					{
						env.template put_texel<B, M>(*d, fetch(u, v), fr, fgr, fb);
						u = (u + ustep) & 0xff;
					}
				});
			};
			if (raw)
				rows(std::integral_constant<modulation, modulation::RAW>());
			else
				rows(std::integral_constant<modulation, modulation::FLAT>());
		});
	});
}

void psxgpu_device::FlatRectangle()
{
	u32 const size = m_packet.n_entry[2];
	flat_rectangle(size & 0xffff, size >> 16);
}

void psxgpu_device::FlatRectangle8x8()
{
	flat_rectangle(8, 8);
}

void psxgpu_device::FlatRectangle16x16()
{
	flat_rectangle(16, 16);
}

void psxgpu_device::FlatTexturedRectangle()
{
	u32 const size = m_packet.n_entry[3];
	// The width is signed here, so 0xffff is -1 and draws nothing, while FlatRectangle takes it as
	// 65535 and clips it.
	textured_rectangle(s16(u16(size)), size >> 16);
}

void psxgpu_device::Sprite8x8()
{
	textured_rectangle(8, 8);
}

void psxgpu_device::Sprite16x16()
{
	textured_rectangle(16, 16);
}


//**************************************************************************
//  VRAM FILL AND COPY
//**************************************************************************

void psxgpu_device::FrameBufferRectangleDraw()
{
	u32 const *const packet = m_packet.n_entry;
	u32 const colour = packet[0];
	psxgpu_tables const &t = *m_tables;
	// Bit 15 stays clear whatever m_draw_stp says, and the fill does not look at m_check_stp.
	u16 const value = t.m_p_n_modulate_r[LEVEL16 | (colour & 0xff)] | t.m_p_n_modulate_g[LEVEL16 | ((colour >> 8) & 0xff)]
			| t.m_p_n_modulate_b[LEVEL16 | ((colour >> 16) & 0xff)];
	u32 const x = packet[1] & 0xffff;
	u32 const y = packet[1] >> 16;
	// more than 1024 of either wraps onto what is already filled
	u32 const width = std::min<u32>(packet[2] & 0xffff, 1024);
	u32 const height = std::min<u32>(packet[2] >> 16, 1024);
	if (!width || !height)
		return;

	u32 const x0 = x & 0x3ff;
	// A fill of 100 from column 1000 puts 24 pixels at the end of the line and 76 at its start.
	u32 const first_run = std::min(width, 1024 - x0);
	for (u32 r = 0; r < height; ++r)
	{
		u16 *const line = m_vram_rows[(y + r) & 0x3ff];
		std::fill_n(line + x0, first_run, value);
		std::fill_n(line, width - first_run, value);
	}
}

void psxgpu_device::MoveImage()
{
	u32 const *const packet = m_packet.n_entry;
	u32 const sx = packet[1] & 0xffff, sy = packet[1] >> 16;
	u32 const dx = packet[2] & 0xffff, dy = packet[2] >> 16;
	s32 const w = s16(u16(packet[3]));
	s32 const h = s16(u16(packet[3] >> 16));
	if ((w <= 0) || (h <= 0))
		return;
	// beyond 1024 a copy only goes round the wrap again
	u32 const width = std::min<u32>(u32(w), 1024);
	u32 const height = std::min<u32>(u32(h), 1024);
	u16 const set = m_draw_stp ? 0x8000 : 0;
	u16 const check = m_check_stp ? 0x8000 : 0;
	// 24 pixels from column 1000 end at 1023 and are straight; 25 would wrap and need the masked
	// loop.
	bool const straight = ((sx & 0x3ff) + width <= 1024) && ((dx & 0x3ff) + width <= 1024);

	u16 *const *const rows = m_vram_rows.get();
	// Rows are copied top down from live VRAM: with dy = sy + 1, equal columns and the mask check
	// off, the first row repeats down the whole height.
	for (u32 k = 0; k < height; ++k)
	{
		u16 *const src = rows[(sy + k) & 0x3ff];
		u16 *const dst = rows[(dy + k) & 0x3ff];
		if (straight)
		{
			// the same order as below: a pixel written may be read again
			u16 *s = src + (sx & 0x3ff);
			u16 *d = dst + (dx & 0x3ff);
			for (u32 j = 0; j < width; ++j, ++s, ++d)
			{
				if (!(*d & check))
					*d = *s | set;
			}
			continue;
		}
		for (u32 j = 0; j < width; ++j)
		{
			u16 &d = dst[(dx + j) & 0x3ff];
			if (!(d & check))
				d = src[(sx + j) & 0x3ff] | set;
		}
	}
}
