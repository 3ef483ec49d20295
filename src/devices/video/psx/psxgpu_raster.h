// Private to the GPU's drawing sources: the pixel environment, the texel
// fetchers, the polygon walk and the runs they share, so that the polygons
// and the other primitives compile apart.
#ifndef VEXO_DEVICES_VIDEO_PSX_PSXGPU_RASTER_H
#define VEXO_DEVICES_VIDEO_PSX_PSXGPU_RASTER_H

#include "psxgpu.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

namespace psxgpu_raster {

const int m_p_n_prevpointlist3[3] = { 2, 0, 1 };
const int m_p_n_nextpointlist3[3] = { 1, 2, 0 };
const int m_p_n_prevpointlist4[4] = { 2, 0, 3, 1 };
const int m_p_n_nextpointlist4[4] = { 1, 3, 0, 2 };
const int m_p_n_prevpointlist4b[4] = { 0, 2, 3, 1 };
const int m_p_n_nextpointlist4b[4] = { 0, 3, 1, 2 };

enum class modulation { RAW, FLAT, GOURAUD };

// level 16 turns an 8-bit channel into a component (c >> 3)
constexpr u32 LEVEL16 = 0x1000;

template <bool B> using bool_constant = std::integral_constant<bool, B>;

// Calls f with a compile-time bool.
template <typename F>
void with_bool(bool value, F &&f)
{
	if (value)
		f(bool_constant<true>());
	else
		f(bool_constant<false>());
}

} // namespace psxgpu_raster

using namespace psxgpu_raster;



//**************************************************************************
//  SHARED SET-UP
//**************************************************************************

struct psxgpu_device::raster_env
{
	const psxgpu_tables *t;
	u16 *const *rows;
	s32 x1, y1, x2, y2;
	s32 offx, offy;
	// wider than a pixel, so that no pixel store can be taken to change them
	u32 set;    // ORed into every written pixel
	u32 check;  // a destination with this bit is left alone
	// the blend of the primitive's mode
	const u16 *fg;
	const u16 *bg_r, *bg_g, *bg_b;
	const u16 *res_r, *res_g, *res_b;
	int mode;   // the blend tables' mode, 0-3

	bool row_visible(s32 y) const { return (y >= y1) && (y <= y2); }
	bool point_visible(s32 x, s32 y) const { return (x >= x1) && (x <= x2) && row_visible(y); }

	u16 blend(u16 d, u32 fr, u32 fgreen, u32 fb) const
	{
		return res_r[bg_r[d] | fr] | res_g[bg_g[d] | fgreen] | res_b[bg_b[d] | fb];
	}

	u16 colour(u32 r, u32 g, u32 b) const
	{
		return t->m_p_n_modulate_r[LEVEL16 | r] | t->m_p_n_modulate_g[LEVEL16 | g] | t->m_p_n_modulate_b[LEVEL16 | b];
	}

	// an untextured pixel of channels r, g, b (0-255)
	template <bool Blend>
	void put_colour(u16 &d, u32 r, u32 g, u32 b) const
	{
		if (d & check)
			return;
		if constexpr (Blend)
			d = blend(d, fg[LEVEL16 | r], fg[LEVEL16 | g], fg[LEVEL16 | b]) | set;
		else
			d = colour(r, g, b) | set;
	}

	// a texel modulated by channels r, g, b; 0x0000 is transparent
	template <bool Blend, modulation Mod>
	void put_texel(u16 &d, u16 texel, u32 r, u32 g, u32 b) const
	{
		if (!texel || (d & check))
			return;
		if (Blend && (texel & 0x8000))
		{
			d = blend(d, fg[t->m_p_n_mod_index_r[texel] | r], fg[t->m_p_n_mod_index_g[texel] | g], fg[t->m_p_n_mod_index_b[texel] | b]) | 0x8000;
			return;
		}
		if constexpr (Mod == modulation::RAW)
			d = texel | set;
		else
			d = t->m_p_n_modulate_r[t->m_p_n_mod_index_r[texel] | r] | t->m_p_n_modulate_g[t->m_p_n_mod_index_g[texel] | g]
					| t->m_p_n_modulate_b[t->m_p_n_mod_index_b[texel] | b] | (texel & 0x8000) | set;
	}
};


//**************************************************************************
//  TEXTURES
//**************************************************************************

namespace psxgpu_raster {

enum class texel_kind { T4, T4I, T8, T8I, T15 };

// How a texel is found: NEUTRAL skips the window masks, WINDOW applies
// them, WRAPPED also reduces the word index into the buffer for a texture
// that reaches past the last VRAM line.
enum class texel_reach { NEUTRAL, WINDOW, WRAPPED };

template <texel_kind Kind, texel_reach Reach>
struct texture_fetch
{
	u16 *const *rows;
	const u16 *base;
	u32 words;
	u32 bx, by;
	u32 tww, twh;
	const u16 *clut;

	u16 word(u32 row, u32 column) const
	{
		const u16 *const line = rows[row & 1023];
		if constexpr (Reach == texel_reach::WRAPPED)
		{
			u32 index = u32(line - base) + column;
			if (index >= words)
				index -= words;
			return base[index];
		}
		else
		{
			return line[column];
		}
	}

	u16 operator()(u32 u, u32 v) const
	{
		if constexpr (Reach != texel_reach::NEUTRAL)
		{
			u &= tww;
			v &= twh;
		}
		if constexpr (Kind == texel_kind::T4)
			return clut[(word(by + v, bx + (u >> 2)) >> ((u & 3) * 4)) & 0xf];
		else if constexpr (Kind == texel_kind::T4I)
			return clut[(word(by + ((v & 0xf0) | (u >> 4)), bx + (((v & 0x0f) << 2) | ((u >> 2) & 3))) >> ((u & 3) * 4)) & 0xf];
		else if constexpr (Kind == texel_kind::T8)
			return clut[(word(by + v, bx + (u >> 1)) >> ((u & 1) * 8)) & 0xff];
		else if constexpr (Kind == texel_kind::T8I)
			return clut[(word(by + ((v & 0xf8) | (u >> 5)), bx + (((v & 7) << 3) | ((u & 0x10) << 2) | ((u >> 1) & 7))) >> ((u & 1) * 8)) & 0xff];
		else
			return word(by + v, bx + u);
	}
};

} // namespace psxgpu_raster

struct psxgpu_device::texture_setup
{
	texel_kind kind;
	texel_reach reach;
	u32 bx, by;
	u32 tww, twh;
	const u16 *clut;
	u16 clut_copy[256];
};


namespace psxgpu_raster {

// Calls f with the fetcher of the set-up.
template <typename Setup, typename F>
void with_texture(const Setup &s, u16 *const *rows, const u16 *base, u32 words, F &&f)
{
	auto const go = [&] (auto kind)
	{
		constexpr texel_kind K = decltype(kind)::value;
		switch (s.reach)
		{
		case texel_reach::NEUTRAL:
			f(texture_fetch<K, texel_reach::NEUTRAL>{ rows, base, words, s.bx, s.by, s.tww, s.twh, s.clut });
			break;
		case texel_reach::WINDOW:
			f(texture_fetch<K, texel_reach::WINDOW>{ rows, base, words, s.bx, s.by, s.tww, s.twh, s.clut });
			break;
		case texel_reach::WRAPPED:
			f(texture_fetch<K, texel_reach::WRAPPED>{ rows, base, words, s.bx, s.by, s.tww, s.twh, s.clut });
			break;
		}
	};
	switch (s.kind)
	{
	case texel_kind::T4: go(std::integral_constant<texel_kind, texel_kind::T4>()); break;
	case texel_kind::T4I: go(std::integral_constant<texel_kind, texel_kind::T4I>()); break;
	case texel_kind::T8: go(std::integral_constant<texel_kind, texel_kind::T8>()); break;
	case texel_kind::T8I: go(std::integral_constant<texel_kind, texel_kind::T8I>()); break;
	case texel_kind::T15: go(std::integral_constant<texel_kind, texel_kind::T15>()); break;
	}
}

} // namespace psxgpu_raster


//**************************************************************************
//  POLYGON WALK
//**************************************************************************

namespace psxgpu_raster {

// attributes: red, green, blue, u, v (whichever the primitive carries)
constexpr int MAX_ATTRIBUTES = 5;

struct polygon_vertex
{
	s32 x, y;
	s32 a[MAX_ATTRIBUTES];
};

struct polygon_walker
{
	int target;
	s32 x, dx;
	s32 a[MAX_ATTRIBUTES], da[MAX_ATTRIBUTES];
};

constexpr bool edge_valid(const polygon_vertex &p, const polygon_vertex &q)
{
	return (std::abs(p.x - q.x) <= 1023) && (std::abs(p.y - q.y) <= 1023);
}

// Moves the walker on from the target it reached, past horizontal edges;
// false when the polygon is complete.
template <int Attributes>
bool retarget(polygon_walker &w, const polygon_vertex *v, const int *list, int other_target, s32 y)
{
	int c = w.target;
	int t = list[c];
	for (int guard = 0; (v[t].y == y) && (t != other_target) && (guard < 4); ++guard)
	{
		c = t;
		t = list[t];
	}
	if (v[t].y <= y)
		return false;
	w.target = t;
	s32 const dy = v[t].y - y;
	w.x = v[c].x * 65536;
	w.dx = (v[t].x * 65536 - v[c].x * 65536) / dy;
	for (int i = 0; i < Attributes; ++i)
	{
		w.a[i] = v[c].a[i];
		w.da[i] = (v[t].a[i] - v[c].a[i]) / dy;
	}
	return true;
}

// Scans the polygon of the vertices in the lists, calling
// span(row, start, count, attributes, steps) for each visible span.
template <int Attributes, typename Env, typename Span>
void polygon_walk(const Env &env, const polygon_vertex *v, int first, int last, const int *prev, const int *next, Span &&span)
{
	int top = first;
	for (int i = first + 1; i <= last; ++i)
	{
		if ((v[i].y < v[top].y) || ((v[i].y == v[top].y) && (v[i].x < v[top].x)))
			top = i;
	}

	polygon_walker p{};
	polygon_walker n{};
	p.target = top;
	n.target = top;
	s32 y = v[top].y;
	for (;;)
	{
		if ((v[p.target].y == y) && !retarget<Attributes>(p, v, prev, n.target, y))
			return;
		if ((v[n.target].y == y) && !retarget<Attributes>(n, v, next, p.target, y))
			return;

		s32 const xp = s16(p.x >> 16);
		s32 const xn = s16(n.x >> 16);
		s32 const row = y + env.offy;
		if ((xp != xn) && env.row_visible(row))
		{
			polygon_walker const &l = (xp < xn) ? p : n;
			polygon_walker const &r = (xp < xn) ? n : p;
			s32 width = std::abs(xp - xn);
			s32 start = std::min(xp, xn) + env.offx;
			s32 a[MAX_ATTRIBUTES];
			s32 da[MAX_ATTRIBUTES];
			for (int i = 0; i < Attributes; ++i)
			{
				a[i] = l.a[i];
				da[i] = (r.a[i] - l.a[i]) / width;
			}
			s32 hidden = 0;
			if (start < env.x1)
			{
				hidden = env.x1 - start;
				width -= hidden;
				start = env.x1;
			}
			s32 const count = std::min(env.x2 - start + 1, width);
			if (count > 0)
			{
				for (int i = 0; i < Attributes; ++i)
					a[i] += s32(s64(hidden) * da[i]);
				span(env.rows[row], start, count, a, da);
			}
		}

		p.x += p.dx;
		n.x += n.dx;
		for (int i = 0; i < Attributes; ++i)
		{
			p.a[i] += p.da[i];
			n.a[i] += n.da[i];
		}
		++y;
	}
}

// the polygon's vertices from the packet, sign-extended and written back
struct polygon_packet
{
	polygon_vertex v[4];
	int first, last;
	const int *prev, *next;
};

// Chooses the vertices to scan by the edge test; false when none pass.
inline bool choose_vertices(polygon_packet &pk, int n_points)
{
	polygon_vertex const *const v = pk.v;
	if (n_points == 3)
	{
		if (!edge_valid(v[0], v[1]) || !edge_valid(v[1], v[2]) || !edge_valid(v[2], v[0]))
			return false;
		pk.first = 0;
		pk.last = 2;
		pk.prev = m_p_n_prevpointlist3;
		pk.next = m_p_n_nextpointlist3;
		return true;
	}
	bool const first = edge_valid(v[0], v[1]) && edge_valid(v[1], v[2]) && edge_valid(v[2], v[0]);
	bool const second = edge_valid(v[1], v[2]) && edge_valid(v[2], v[3]) && edge_valid(v[3], v[1]);
	if (first && second)
	{
		pk.first = 0;
		pk.last = 3;
		pk.prev = m_p_n_prevpointlist4;
		pk.next = m_p_n_nextpointlist4;
	}
	else if (first)
	{
		pk.first = 0;
		pk.last = 2;
		pk.prev = m_p_n_prevpointlist3;
		pk.next = m_p_n_nextpointlist3;
	}
	else if (second)
	{
		pk.first = 1;
		pk.last = 3;
		pk.prev = m_p_n_prevpointlist4b;
		pk.next = m_p_n_nextpointlist4b;
	}
	else
	{
		return false;
	}
	return true;
}

// the vertex word at packet word `index`, sign-extended and stored back
inline polygon_vertex read_vertex(u32 *packet, int index)
{
	polygon_vertex result{};
	u32 const word = packet[index];
	result.x = psxgpu_sext11(word);
	result.y = psxgpu_sext11(word >> 16);
	packet[index] = (u32(result.x) & 0xffff) | (u32(result.y) << 16);
	return result;
}

constexpr u32 channel(s32 value) { return u32(value >> 16) & 0xff; }

// count pixels of one colour blended over what they cover: one loop per
// mode, mask check and mask set, so that every table is an offset from one
// base and the loop keeps everything in registers
template <int Mode, bool Check, bool Set>
void blend_run(u16 *d, s32 count, const psxgpu_tables &t, u32 fr, u32 fg, u32 fb)
{
	for (u16 *const end = d + count; d != end; ++d)
	{
		u32 const dest = *d;
		if (Check && (dest & 0x8000))
			continue;
		u32 value;
		if constexpr (Mode == 0)
			value = t.m_p_n_blend_add_r[t.m_p_n_bg_half_r[dest] | fr] | t.m_p_n_blend_add_g[t.m_p_n_bg_half_g[dest] | fg] | t.m_p_n_blend_add_b[t.m_p_n_bg_half_b[dest] | fb];
		else if constexpr (Mode == 2)
			value = t.m_p_n_blend_sub_r[t.m_p_n_bg_full_r[dest] | fr] | t.m_p_n_blend_sub_g[t.m_p_n_bg_full_g[dest] | fg] | t.m_p_n_blend_sub_b[t.m_p_n_bg_full_b[dest] | fb];
		else
			value = t.m_p_n_blend_add_r[t.m_p_n_bg_full_r[dest] | fr] | t.m_p_n_blend_add_g[t.m_p_n_bg_full_g[dest] | fg] | t.m_p_n_blend_add_b[t.m_p_n_bg_full_b[dest] | fb];
		*d = u16(value | (Set ? 0x8000 : 0));
	}
}

template <typename Env>
void blend_run(u16 *d, s32 count, const Env &env, u32 fr, u32 fg, u32 fb)
{
	auto const go = [&] (auto check, auto set)
	{
		constexpr bool C = decltype(check)::value;
		constexpr bool S = decltype(set)::value;
		switch (env.mode)
		{
		case 0: blend_run<0, C, S>(d, count, *env.t, fr, fg, fb); break;
		case 2: blend_run<2, C, S>(d, count, *env.t, fr, fg, fb); break;
		default: blend_run<1, C, S>(d, count, *env.t, fr, fg, fb); break;
		}
	};
	with_bool(env.check, [&] (auto check) { with_bool(env.set, [&] (auto set) { go(check, set); }); });
}

// count pixels of one colour; with the mask check off a plain fill
inline void opaque_run(u16 *d, s32 count, u16 value, u32 check)
{
	if (!check)
	{
		std::fill_n(d, count, value);
		return;
	}
	for (u16 *const end = d + count; d != end; ++d)
	{
		if (!(*d & check))
			*d = value;
	}
}

} // namespace psxgpu_raster

#endif // VEXO_DEVICES_VIDEO_PSX_PSXGPU_RASTER_H
