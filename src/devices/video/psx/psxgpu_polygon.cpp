// The GPU's polygons: flat and Gouraud, plain and textured, three or four
// vertices, each scanned by the shared walk with one inner loop per mode.
#include "psxgpu_raster.h"

// Reads a polygon's vertices from m_packet, drops the triangles whose edges are too long, and
// hands the rest to polygon_walk, which calls back with one clipped span per visible row. The
// callbacks step 16.16 attributes along the span and write pixels through raster_env. Reading a
// vertex also stores it back sign-extended, so the packet changes. For textured polygons the page
// word has to be decoded first, because set_texture and set_raster_env take their page, depth and
// blend mode from device state.
template <bool Gouraud>
void psxgpu_device::untextured_polygon(int n_points)
{
	u32 *const packet = m_packet.n_entry;
	polygon_packet pk;
	for (int k = 0; k < n_points; ++k)
	{
		polygon_vertex &v = pk.v[k];
		// Gouraud packets alternate colour and vertex, so vertex 2 is word 5 with its colour in
		// word 4; a flat packet has one colour and vertex 2 in word 3.
		v = read_vertex(packet, Gouraud ? (2 * k + 1) : (k + 1));
		u32 const colour = packet[Gouraud ? (2 * k) : 0];
		v.a[0] = s32(colour & 0xff) << 16;
		v.a[1] = s32((colour >> 8) & 0xff) << 16;
		v.a[2] = s32((colour >> 16) & 0xff) << 16;
	}
	// A quad with one failing triangle is cut down to the other one.
	if (!choose_vertices(pk, n_points))
		return;

	raster_env env;
	bool const blend = packet[0] & 0x02000000;
	set_raster_env(env, blend);
	constexpr int ATTRIBUTES = Gouraud ? 3 : 0;
	if constexpr (Gouraud)
	{
		with_bool(blend, [&] (auto b)
		{
			polygon_walk<ATTRIBUTES>(env, pk.v, pk.first, pk.last, pk.prev, pk.next, [&env] (u16 *row, s32 start, s32 count, s32 *a, const s32 *da)
			{
				s32 r = a[0], g = a[1], bl = a[2];
				for (u16 *d = row + start, *const end = d + count; d != end; ++d)
				{
					env.template put_colour<decltype(b)::value>(*d, channel(r), channel(g), channel(bl));
					r += da[0];
					g += da[1];
					bl += da[2];
				}
			});
		});
		return;
	}

	u32 const colour = packet[0];
	u32 const r = colour & 0xff, g = (colour >> 8) & 0xff, b = (colour >> 16) & 0xff;
	if (blend)
	{
		// The colour is constant, so its lookups are done once. They come out already scaled for
		// the mode: a channel of 200 gives 16 * 200 >> 8 = 12 in mode 0.
		u32 const fr = env.fg[LEVEL16 | r], fgr = env.fg[LEVEL16 | g], fb = env.fg[LEVEL16 | b];
		polygon_walk<0>(env, pk.v, pk.first, pk.last, pk.prev, pk.next, [&env, fr, fgr, fb] (u16 *row, s32 start, s32 count, s32 *, const s32 *)
		{
			blend_run(row + start, count, env, fr, fgr, fb);
		});
	}
	else
	{
		u16 const value = env.colour(r, g, b) | env.set;
		u32 const check = env.check;
		polygon_walk<0>(env, pk.v, pk.first, pk.last, pk.prev, pk.next, [value, check] (u16 *row, s32 start, s32 count, s32 *, const s32 *)
		{
			opaque_run(row + start, count, value, check);
		});
	}
}

template <bool Gouraud>
void psxgpu_device::textured_polygon(int n_points, u32 tpage_word)
{
	u32 *const packet = m_packet.n_entry;
	decode_tpage(tpage_word);

	bool const raw = packet[0] & 0x01000000;
	bool const blend = packet[0] & 0x02000000;
	polygon_packet pk;
	for (int k = 0; k < n_points; ++k)
	{
		int const base = Gouraud ? (3 * k) : (2 * k);
		polygon_vertex &v = pk.v[k];
		v = read_vertex(packet, base + 1);
		// 128 is the neutral shade: a component of 20 gives 20 * 128 >> 7 = 20. Raw polygons need
		// it because blended texels still go through the foreground tables.
		u32 const colour = raw ? 0x808080 : packet[Gouraud ? base : 0];
		u32 const uv = packet[base + 2];
		// u and v come first so that a walk of two attributes steps them and leaves the colours
		// alone.
		v.a[0] = s32(uv & 0xff) << 16;
		v.a[1] = s32((uv >> 8) & 0xff) << 16;
		v.a[2] = s32(colour & 0xff) << 16;
		v.a[3] = s32((colour >> 8) & 0xff) << 16;
		v.a[4] = s32((colour >> 16) & 0xff) << 16;
	}

	texture_setup setup;
	if (!set_texture(setup, packet[2] >> 16))
		return;
	if (!choose_vertices(pk, n_points))
		return;

	raster_env env;
	set_raster_env(env, blend);
	u32 const colour = raw ? 0x808080 : packet[0];
	u32 const fr = colour & 0xff, fgr = (colour >> 8) & 0xff, fb = (colour >> 16) & 0xff;

	with_texture(setup, m_vram_rows.get(), p_vram.get(), m_vram_words, [&] (auto fetch)
	{
		with_bool(blend, [&] (auto b)
		{
			constexpr bool B = decltype(b)::value;
			// A raw Gouraud polygon has the neutral colour at each vertex, so it can take the
			// two-attribute walk below.
			if (Gouraud && !raw)
			{
				polygon_walk<5>(env, pk.v, pk.first, pk.last, pk.prev, pk.next, [&env, &fetch] (u16 *row, s32 start, s32 count, s32 *a, const s32 *da)
				{
					s32 u = a[0], v = a[1], r = a[2], g = a[3], bl = a[4];
					for (u16 *d = row + start, *const end = d + count; d != end; ++d)
					{
						env.template put_texel<B, modulation::GOURAUD>(*d, fetch(channel(u), channel(v)), channel(r), channel(g), channel(bl));
						u += da[0];
						v += da[1];
						r += da[2];
						g += da[3];
						bl += da[4];
					}
				});
				return;
			}
			auto const flat = [&] (auto mod)
			{
				constexpr modulation M = decltype(mod)::value;
				// only u and v step
				polygon_walk<2>(env, pk.v, pk.first, pk.last, pk.prev, pk.next, [&env, &fetch, fr, fgr, fb] (u16 *row, s32 start, s32 count, s32 *a, const s32 *da)
				{
					s32 u = a[0], v = a[1];
					s32 const du = da[0], dv = da[1];
					for (u16 *d = row + start, *const end = d + count; d != end; ++d)
					{
						env.template put_texel<B, M>(*d, fetch(channel(u), channel(v)), fr, fgr, fb);
						u += du;
						v += dv;
					}
				});
			};
			if (raw)
				flat(std::integral_constant<modulation, modulation::RAW>());
			else
				flat(std::integral_constant<modulation, modulation::FLAT>());
		});
	});
}

void psxgpu_device::FlatPolygon(int n_points)
{
	untextured_polygon<false>(n_points);
}

void psxgpu_device::GouraudPolygon(int n_points)
{
	untextured_polygon<true>(n_points);
}

void psxgpu_device::FlatTexturedPolygon(int n_points)
{
	// The page is the upper half of the second vertex's texture word, 2 * 1 + 2 = 4.
	textured_polygon<false>(n_points, m_packet.n_entry[4] >> 16);
}

void psxgpu_device::GouraudTexturedPolygon(int n_points)
{
	// A colour before each vertex moves that word to 3 * 1 + 2 = 5.
	textured_polygon<true>(n_points, m_packet.n_entry[5] >> 16);
}
