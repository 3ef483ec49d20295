// The GPU's drawing: the colour tables, the polygon walk, lines, rectangles,
// the VRAM fill and copy, and the textured forms. Each primitive picks one
// inner loop for its depth, layout, window and opacity before it draws, so
// the pixel loops carry no mode test.
#include "psxgpu.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

void psxgpu_tables::build()
{
	for (u32 level = 0; level < 32; ++level)
	{
		for (u32 shade = 0; shade < 256; ++shade)
		{
			u32 const index = (level << 8) | shade;
			u32 const product = level * shade;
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
		m_p_n_mod_index_r[w] = u16(r << 8);
		m_p_n_mod_index_g[w] = u16(g << 8);
		m_p_n_mod_index_b[w] = u16(b << 8);
		m_p_n_bg_full_r[w] = u16(r << 5);
		m_p_n_bg_full_g[w] = u16(g << 5);
		m_p_n_bg_full_b[w] = u16(b << 5);
		m_p_n_bg_half_r[w] = u16((r >> 1) << 5);
		m_p_n_bg_half_g[w] = u16((g >> 1) << 5);
		m_p_n_bg_half_b[w] = u16((b >> 1) << 5);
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

namespace {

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

} // anonymous namespace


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

void psxgpu_device::set_raster_env(raster_env &env, bool blend) const
{
	psxgpu_tables const &t = *m_tables;
	env.t = &t;
	env.rows = m_vram_rows.get();
	env.x1 = s32(n_drawarea_x1);
	env.y1 = s32(n_drawarea_y1);
	env.x2 = s32(n_drawarea_x2);
	env.y2 = s32(n_drawarea_y2);
	env.offx = n_drawoffset_x;
	env.offy = n_drawoffset_y;
	env.set = m_draw_stp ? 0x8000 : 0;
	env.check = m_check_stp ? 0x8000 : 0;
	env.fg = t.m_p_n_fg_full;
	env.bg_r = t.m_p_n_bg_full_r;
	env.bg_g = t.m_p_n_bg_full_g;
	env.bg_b = t.m_p_n_bg_full_b;
	env.res_r = t.m_p_n_blend_add_r;
	env.res_g = t.m_p_n_blend_add_g;
	env.res_b = t.m_p_n_blend_add_b;
	env.mode = n_abr & 3;
	if (!blend)
		return;
	switch (env.mode)
	{
	case 0:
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


//**************************************************************************
//  TEXTURES
//**************************************************************************

namespace {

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

} // anonymous namespace

struct psxgpu_device::texture_setup
{
	texel_kind kind;
	texel_reach reach;
	u32 bx, by;
	u32 tww, twh;
	const u16 *clut;
	u16 clut_copy[256];
};

// True when some row of by to by + 255 lies on the last VRAM line and a
// column past 1023 is reached, where a read would run off the buffer.
bool psxgpu_device::texture_reaches_last_line(u32 by, u32 max_column) const
{
	if (max_column < 1024)
		return false;
	for (u32 row = m_vram_lines - 1; row < 1024; row += m_vram_lines)
	{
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
	setup.bx = u32(m_n_tx) + ((depth == 0) ? (n_twx / 4) : (depth == 1) ? (n_twx / 2) : n_twx);
	setup.by = u32(m_n_ty) + n_twy;
	setup.tww = n_tww;
	setup.twh = n_twh;

	static constexpr u32 s_max_column[3] = { 63, 127, 255 };
	bool const neutral = !n_twx && !n_twy && (n_tww == 0xff) && (n_twh == 0xff);
	setup.reach = texture_reaches_last_line(setup.by, setup.bx + s_max_column[depth]) ? texel_reach::WRAPPED
			: neutral ? texel_reach::NEUTRAL : texel_reach::WINDOW;

	setup.clut = nullptr;
	if (depth == 2)
		return true;
	u32 const entries = (depth == 0) ? 16 : 256;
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
	setup.clut = setup.clut_copy;
	return true;
}

namespace {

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

} // anonymous namespace


//**************************************************************************
//  POLYGON WALK
//**************************************************************************

namespace {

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
bool choose_vertices(polygon_packet &pk, int n_points)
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
polygon_vertex read_vertex(u32 *packet, int index)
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
void opaque_run(u16 *d, s32 count, u16 value, u32 check)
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

} // anonymous namespace

template <bool Gouraud>
void psxgpu_device::untextured_polygon(int n_points)
{
	u32 *const packet = m_packet.n_entry;
	polygon_packet pk;
	for (int k = 0; k < n_points; ++k)
	{
		polygon_vertex &v = pk.v[k];
		v = read_vertex(packet, Gouraud ? (2 * k + 1) : (k + 1));
		u32 const colour = packet[Gouraud ? (2 * k) : 0];
		v.a[0] = s32(colour & 0xff) << 16;
		v.a[1] = s32((colour >> 8) & 0xff) << 16;
		v.a[2] = s32((colour >> 16) & 0xff) << 16;
	}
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
		u32 const colour = raw ? 0x808080 : packet[Gouraud ? base : 0];
		u32 const uv = packet[base + 2];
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
	textured_polygon<false>(n_points, m_packet.n_entry[4] >> 16);
}

void psxgpu_device::GouraudTexturedPolygon(int n_points)
{
	textured_polygon<true>(n_points, m_packet.n_entry[5] >> 16);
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

	s32 n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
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
		w -= env.x1 - start;
		start = env.x1;
	}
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
	if (!set_texture(setup, packet[2] >> 16))
		return;

	raster_env env;
	bool const raw = packet[0] & 0x01000000;
	bool const blend = packet[0] & 0x02000000;
	set_raster_env(env, blend);

	u32 const u0 = packet[2] & 0xff;
	u32 const v0 = (packet[2] >> 8) & 0xff;
	u32 const ustep = n_ix ? 0xff : 1;
	u32 const vstep = n_iy ? 0xff : 1;

	s32 start = x + env.offx;
	s32 w = width;
	u32 ustart = u0;
	if (start < env.x1)
	{
		s32 const hidden = env.x1 - start;
		w -= hidden;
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
	bool const straight = ((sx & 0x3ff) + width <= 1024) && ((dx & 0x3ff) + width <= 1024);

	u16 *const *const rows = m_vram_rows.get();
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
