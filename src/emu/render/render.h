// The render system's core: the value types and orientation arithmetic,
// primitives and the primitive lists renderers draw, textures with their
// cached scaled copies, containers of lines, quads and characters, and the
// render manager that owns targets, containers and the texture pool.
// Targets show the views of their layout files, sized inside their bounds.
#ifndef VEXO_EMU_RENDER_H
#define VEXO_EMU_RENDER_H

#include "bitmap.h"
#include "coretypes.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class device_t;
class ioport_port;
class layout_element;
class layout_file;
class layout_view;
class palette_client;
class palette_t;
class render_container;
class render_font;
class render_manager;
class running_machine;
class screen_device;
enum class config_type : int;
struct internal_layout;
namespace util::xml { class data_node; }

//**************************************************************************
//  VALUE TYPES AND ORIENTATIONS
//**************************************************************************

constexpr int ORIENTATION_FLIP_X = 0x0001;
constexpr int ORIENTATION_FLIP_Y = 0x0002;
constexpr int ORIENTATION_SWAP_XY = 0x0004;
constexpr int ROT0 = 0;
constexpr int ROT90 = ORIENTATION_SWAP_XY | ORIENTATION_FLIP_X;
constexpr int ROT180 = ORIENTATION_FLIP_X | ORIENTATION_FLIP_Y;
constexpr int ROT270 = ORIENTATION_SWAP_XY | ORIENTATION_FLIP_Y;

enum texture_format
{
	TEXFORMAT_UNDEFINED = 0,
	TEXFORMAT_PALETTE16 = 1,  // 16-bit indexes into the texture's palette
	TEXFORMAT_RGB32 = 2,      // 0xxxRRGGBB; the top byte takes no part
	TEXFORMAT_ARGB32 = 3,     // 0xAARRGGBB
	TEXFORMAT_YUY16 = 4       // luma high byte; Cb on even texels, Cr on odd ones
};

enum
{
	BLENDMODE_NONE = 0,
	BLENDMODE_ALPHA = 1,
	BLENDMODE_RGB_MULTIPLY = 2,
	BLENDMODE_ADD = 3
};

// primitive flag fields
constexpr u32 PRIMFLAG_TEXORIENT_SHIFT = 0;
constexpr u32 PRIMFLAG_TEXORIENT_MASK = 0x0f << PRIMFLAG_TEXORIENT_SHIFT;
constexpr u32 PRIMFLAG_TEXFORMAT_SHIFT = 4;
constexpr u32 PRIMFLAG_TEXFORMAT_MASK = 0x0f << PRIMFLAG_TEXFORMAT_SHIFT;
constexpr u32 PRIMFLAG_BLENDMODE_SHIFT = 8;
constexpr u32 PRIMFLAG_BLENDMODE_MASK = 0x0f << PRIMFLAG_BLENDMODE_SHIFT;
constexpr u32 PRIMFLAG_ANTIALIAS_SHIFT = 12;
constexpr u32 PRIMFLAG_ANTIALIAS_MASK = 1 << PRIMFLAG_ANTIALIAS_SHIFT;
constexpr u32 PRIMFLAG_SCREENTEX_SHIFT = 13;
constexpr u32 PRIMFLAG_SCREENTEX_MASK = 1 << PRIMFLAG_SCREENTEX_SHIFT;  // the quad shows a screen's bitmap
constexpr u32 PRIMFLAG_TEXWRAP_SHIFT = 14;
constexpr u32 PRIMFLAG_TEXWRAP_MASK = 1 << PRIMFLAG_TEXWRAP_SHIFT;
constexpr u32 PRIMFLAG_TEXSHADE_SHIFT = 15;
constexpr u32 PRIMFLAG_TEXSHADE_MASK = 1 << PRIMFLAG_TEXSHADE_SHIFT;
constexpr u32 PRIMFLAG_VECTOR_SHIFT = 17;
constexpr u32 PRIMFLAG_VECTOR_MASK = 1 << PRIMFLAG_VECTOR_SHIFT;
constexpr u32 PRIMFLAG_VECTORBUF_SHIFT = 18;
constexpr u32 PRIMFLAG_VECTORBUF_MASK = 1 << PRIMFLAG_VECTORBUF_SHIFT;
constexpr u32 PRIMFLAG_TYPE_SHIFT = 19;
constexpr u32 PRIMFLAG_TYPE_MASK = 3 << PRIMFLAG_TYPE_SHIFT;
constexpr u32 PRIMFLAG_TYPE_LINE = 0 << PRIMFLAG_TYPE_SHIFT;
constexpr u32 PRIMFLAG_TYPE_QUAD = 1 << PRIMFLAG_TYPE_SHIFT;
constexpr u32 PRIMFLAG_PACKABLE_SHIFT = 21;
constexpr u32 PRIMFLAG_PACKABLE = 1 << PRIMFLAG_PACKABLE_SHIFT;  // small enough for a renderer's atlas

constexpr u32 PRIMFLAG_TEXORIENT(u32 x) { return x << PRIMFLAG_TEXORIENT_SHIFT; }
constexpr u32 PRIMFLAG_TEXFORMAT(u32 x) { return x << PRIMFLAG_TEXFORMAT_SHIFT; }
constexpr u32 PRIMFLAG_BLENDMODE(u32 x) { return x << PRIMFLAG_BLENDMODE_SHIFT; }
constexpr u32 PRIMFLAG_ANTIALIAS(u32 x) { return x << PRIMFLAG_ANTIALIAS_SHIFT; }
constexpr u32 PRIMFLAG_SCREENTEX(u32 x) { return x << PRIMFLAG_SCREENTEX_SHIFT; }
constexpr u32 PRIMFLAG_TEXWRAP(u32 x) { return x << PRIMFLAG_TEXWRAP_SHIFT; }
constexpr u32 PRIMFLAG_TEXSHADE(u32 x) { return x << PRIMFLAG_TEXSHADE_SHIFT; }
constexpr u32 PRIMFLAG_VECTOR(u32 x) { return x << PRIMFLAG_VECTOR_SHIFT; }
constexpr u32 PRIMFLAG_VECTORBUF(u32 x) { return x << PRIMFLAG_VECTORBUF_SHIFT; }

constexpr u32 PRIMFLAG_GET_TEXORIENT(u32 f) { return (f & PRIMFLAG_TEXORIENT_MASK) >> PRIMFLAG_TEXORIENT_SHIFT; }
constexpr u32 PRIMFLAG_GET_TEXFORMAT(u32 f) { return (f & PRIMFLAG_TEXFORMAT_MASK) >> PRIMFLAG_TEXFORMAT_SHIFT; }
constexpr u32 PRIMFLAG_GET_BLENDMODE(u32 f) { return (f & PRIMFLAG_BLENDMODE_MASK) >> PRIMFLAG_BLENDMODE_SHIFT; }
constexpr u32 PRIMFLAG_GET_ANTIALIAS(u32 f) { return (f & PRIMFLAG_ANTIALIAS_MASK) >> PRIMFLAG_ANTIALIAS_SHIFT; }
constexpr u32 PRIMFLAG_GET_SCREENTEX(u32 f) { return (f & PRIMFLAG_SCREENTEX_MASK) >> PRIMFLAG_SCREENTEX_SHIFT; }
constexpr u32 PRIMFLAG_GET_TEXWRAP(u32 f) { return (f & PRIMFLAG_TEXWRAP_MASK) >> PRIMFLAG_TEXWRAP_SHIFT; }
constexpr u32 PRIMFLAG_GET_TEXSHADE(u32 f) { return (f & PRIMFLAG_TEXSHADE_MASK) >> PRIMFLAG_TEXSHADE_SHIFT; }
constexpr u32 PRIMFLAG_GET_VECTOR(u32 f) { return (f & PRIMFLAG_VECTOR_MASK) >> PRIMFLAG_VECTOR_SHIFT; }
constexpr u32 PRIMFLAG_GET_VECTORBUF(u32 f) { return (f & PRIMFLAG_VECTORBUF_MASK) >> PRIMFLAG_VECTORBUF_SHIFT; }

// target_alloc flags
constexpr u32 RENDER_CREATE_NO_ART = 0x01;       // views with artwork are not usable
constexpr u32 RENDER_CREATE_SINGLE_FILE = 0x02;  // only the layout given, no layout files
constexpr u32 RENDER_CREATE_HIDDEN = 0x04;       // not shown by the OS layer, not counted as live

struct render_bounds
{
	float x0, y0, x1, y1;

	float width() const { return x1 - x0; }
	float height() const { return y1 - y0; }
};

struct render_color
{
	float a, r, g, b;
};

struct render_texuv
{
	float u, v;
};

struct render_quad_texuv
{
	render_texuv tl, tr, bl, br;
};

// the coordinates that show a texture turned by each orientation on an upright quad
extern const render_quad_texuv oriented_texcoords[8];

// an 8-bit channel as a float is channel * this, never a division
constexpr float RENDER_COLOR_SCALE = 0.003921569f;

inline render_color to_render_color(rgb_t c)
{
	return render_color{ c.a() * RENDER_COLOR_SCALE, c.r() * RENDER_COLOR_SCALE, c.g() * RENDER_COLOR_SCALE, c.b() * RENDER_COLOR_SCALE };
}

// the inner orientation as seen through the outer one
constexpr int combine_orientation(int inner, int outer)
{
	if (outer & ORIENTATION_SWAP_XY)
		inner = (inner & ORIENTATION_SWAP_XY) | ((inner & ORIENTATION_FLIP_X) ? ORIENTATION_FLIP_Y : 0) | ((inner & ORIENTATION_FLIP_Y) ? ORIENTATION_FLIP_X : 0);
	return inner ^ outer;
}

constexpr int invert_orientation(int orientation)
{
	int const flips = orientation & (ORIENTATION_FLIP_X | ORIENTATION_FLIP_Y);
	if ((orientation & ORIENTATION_SWAP_XY) && ((flips == ORIENTATION_FLIP_X) || (flips == ORIENTATION_FLIP_Y)))
		return orientation ^ (ORIENTATION_FLIP_X | ORIENTATION_FLIP_Y);
	return orientation;
}

// bounds in unit coordinates, turned by the orientation
render_bounds orient_bounds(const render_bounds &bounds, int orientation);
render_bounds sort_bounds(const render_bounds &bounds);

inline float round_to_nearest(float f)
{
	return std::floor(f + 0.5f);
}


//**************************************************************************
//  PRIMITIVES AND LISTS
//**************************************************************************

// the texels a primitive draws from
struct render_texinfo
{
	void *base = nullptr;           // first texel of the area; null for a flat quad
	u32 rowpixels = 0;
	u32 width = 0;
	u32 height = 0;
	u32 seqid = 0;                  // changes whenever the texels may have changed
	u64 unique_id = 0;
	u64 old_id = 0;                 // an identity the texture had before, reported once; all ones for none
	const rgb_t *palette = nullptr; // palette16: the colours; direct formats: a channel table, or null
	u32 palette_length = 0;
};

class render_primitive
{
public:
	enum primitive_type
	{
		INVALID = 0,
		LINE = 1,
		QUAD = 2
	};

	render_primitive *next() const { return m_next; }
	// everything from type through the texture coordinates to zero
	void reset();

	primitive_type type = INVALID;
	render_bounds bounds = { 0, 0, 0, 0 };       // destination pixels, clipped
	render_bounds full_bounds = { 0, 0, 0, 0 };  // before clipping
	render_color color = { 1, 1, 1, 1 };
	u32 flags = 0;
	float width = 0;                             // lines: the beam's width in pixels
	render_texinfo texture;
	render_quad_texuv texcoords = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
	render_container *container = nullptr;       // on primitives made from a container's items

private:
	template <typename T> friend class render_chain;
	render_primitive *m_next = nullptr;
};

// A singly linked chain through T::m_next, with its tail and count; it
// never owns what it links.
template <typename T>
class render_chain
{
public:
	T *first() const { return m_head; }
	T *last() const { return m_tail; }
	std::size_t count() const { return m_count; }
	bool empty() const { return !m_head; }

	void append(T &item)
	{
		item.m_next = nullptr;
		if (m_tail)
			m_tail->m_next = &item;
		else
			m_head = &item;
		m_tail = &item;
		++m_count;
	}

	T *detach_head()
	{
		T *const item = m_head;
		if (item)
		{
			m_head = item->m_next;
			if (!m_head)
				m_tail = nullptr;
			item->m_next = nullptr;
			--m_count;
		}
		return item;
	}

	// moves every link to the end of the other chain
	void append_all_to(render_chain &other)
	{
		if (!m_head)
			return;
		if (other.m_tail)
			other.m_tail->m_next = m_head;
		else
			other.m_head = m_head;
		other.m_tail = m_tail;
		other.m_count += m_count;
		m_head = m_tail = nullptr;
		m_count = 0;
	}

private:
	T *m_head = nullptr;
	T *m_tail = nullptr;
	std::size_t m_count = 0;
};

// The primitives of one frame in drawing order, and the bitmaps they point
// into. Whoever draws or empties the list holds its lock; every texture
// invalidation takes it too, so it is recursive.
class render_primitive_list
{
public:
	render_primitive_list() = default;
	render_primitive_list(const render_primitive_list &) = delete;
	render_primitive_list &operator=(const render_primitive_list &) = delete;
	~render_primitive_list();

	render_primitive *first() const { return m_primitives.first(); }
	std::size_t count() const { return m_primitives.count(); }
	std::size_t pool_count() const { return m_primitive_pool.count(); }
	std::size_t reference_count() const { return m_references.count(); }

	void acquire_lock() { m_lock.lock(); }
	void release_lock() { m_lock.unlock(); }

	// from the pool when it has one; not yet in the list
	render_primitive *alloc(render_primitive::primitive_type type);
	void append(render_primitive &prim) { m_primitives.append(prim); }
	// the chain's primitives go in front of the list's, in their order
	void prepend(render_chain<render_primitive> &front)
	{
		m_primitives.append_all_to(front);
		front.append_all_to(m_primitives);
	}
	// a clipped-away primitive goes back to the pool
	void append_or_return(render_primitive &prim, bool clipped);

	void add_reference(void *refptr);
	bool has_reference(void *refptr) const;

	// everything back to the pools; the caller holds the lock when it matters
	void release_all();

private:
	struct reference
	{
		reference *m_next = nullptr;
		void *m_refptr = nullptr;
	};
	friend class render_chain<reference>;

	// an open-addressed set of the referenced pointers beside the ordered
	// chain, so a frame of many distinct bitmaps stays linear
	bool hash_contains(void *refptr) const;
	void hash_insert(void *refptr);
	void hash_grow();

	render_chain<render_primitive> m_primitives;
	render_chain<reference> m_references;
	render_chain<render_primitive> m_primitive_pool;
	render_chain<reference> m_reference_pool;
	std::vector<void *> m_reference_hash;
	std::recursive_mutex m_lock;
};


//**************************************************************************
//  TEXTURES
//**************************************************************************

// makes dest, at its own size, from the sbounds part of source
using texture_scaler_func = void (*)(bitmap_argb32 &dest, bitmap_argb32 &source, const rectangle &sbounds, void *param);

// Shows a part of a borrowed bitmap, directly or through scaled copies it
// owns; copies are made by the scaler at the sizes asked for.
class render_texture
{
public:
	static constexpr int MAX_TEXTURE_SCALES = 16;
	static constexpr u64 NO_ID = ~u64(0);

	render_texture();
	render_texture(const render_texture &) = delete;
	render_texture &operator=(const render_texture &) = delete;
	~render_texture();

	// a fresh identity follows from the manager; the scaler is the one
	// given, null included, so a pooled texture never keeps an old one
	void reset(render_manager &manager, texture_scaler_func scaler = nullptr, void *param = nullptr);
	void release();

	void set_bitmap(bitmap_t &bitmap, const rectangle &sbounds, texture_format format);
	void set_id(u64 id) { m_id = id; }

	u64 id() const { return m_id; }
	u64 old_id() const { return m_old_id; }
	bitmap_t *bitmap() const { return m_bitmap; }
	const rectangle &sbounds() const { return m_sbounds; }
	texture_format format() const { return m_format; }
	texture_scaler_func scaler() const { return m_scaler; }
	void *scaler_param() const { return m_param; }
	// the cached copy of one entry, or null
	const bitmap_argb32 *scaled_copy(int index) const { return m_scaled[index].bitmap.get(); }

	// fills texinfo for drawing at this size and records the bitmap it
	// points into in the list
	void get_scaled(u32 dwidth, u32 dheight, render_texinfo &texinfo, render_primitive_list &primlist);
	const rgb_t *get_adjusted_palette(render_container &container, u32 &out_length);

	// the scaler of glyphs and artwork: the resampler, unforced, white
	static void hq_scale(bitmap_argb32 &dest, bitmap_argb32 &source, const rectangle &sbounds, void *param);

private:
	friend class render_manager;
	friend class render_chain<render_texture>;

	struct scaled_texture
	{
		std::unique_ptr<bitmap_argb32> bitmap;
		u32 seqid = 0;
		u32 width = 0;   // the copy's size, 0 without one, kept here for the search
		u32 height = 0;
		void *base = nullptr;
		u32 rowpixels = 0;
	};

	void invalidate_everywhere(void *bitmap);
	void free_scaled(scaled_texture &scaled);

	render_manager *m_manager = nullptr;
	render_texture *m_next = nullptr;
	bitmap_t *m_bitmap = nullptr;
	rectangle m_sbounds;
	texture_format m_format = TEXFORMAT_ARGB32;
	u64 m_id = NO_ID;
	u64 m_old_id = NO_ID;
	texture_scaler_func m_scaler = nullptr;
	void *m_param = nullptr;
	u32 m_curseq = 0;
	std::array<scaled_texture, MAX_TEXTURE_SCALES> m_scaled;
	int m_lastscaled = 0;  // the entry found last; sizes are unique, so it is tried first
};


//**************************************************************************
//  CONTAINERS
//**************************************************************************

enum
{
	CONTAINER_ITEM_LINE = 0,
	CONTAINER_ITEM_QUAD = 1
};

// What is drawn over one screen, the UI or a debug overlay, in the
// container's unit square, with the settings that place and colour it.
class render_container
{
public:
	struct user_settings
	{
		int m_orientation = ROT0;
		float m_brightness = 1.0f;
		float m_contrast = 1.0f;
		float m_gamma = 1.0f;
		float m_xscale = 1.0f;
		float m_yscale = 1.0f;
		float m_xoffset = 0.0f;
		float m_yoffset = 0.0f;
	};

	class item
	{
	public:
		item *next() const { return m_next; }
		bool is_char() const { return (internal & 1) != 0; }

		u8 type = CONTAINER_ITEM_LINE;
		render_bounds bounds = { 0, 0, 0, 0 };  // unsorted, in the unit square
		render_color color = { 0, 0, 0, 0 };
		u32 flags = 0;
		u32 internal = 0;                       // bit 0: a font character
		float width = 0;                        // lines, in unit-square units
		render_texture *texture = nullptr;      // quads; borrowed

	private:
		friend class render_chain<item>;
		item *m_next = nullptr;
	};

	// the items in drawing order, for walking and for reading back
	class item_range
	{
	public:
		class iterator
		{
		public:
			explicit iterator(const item *i) : m_item(i) { }
			const item &operator*() const { return *m_item; }
			const item *operator->() const { return m_item; }
			iterator &operator++() { m_item = m_item->next(); return *this; }
			bool operator==(const iterator &that) const { return m_item == that.m_item; }
			bool operator!=(const iterator &that) const { return m_item != that.m_item; }
		private:
			const item *m_item;
		};

		explicit item_range(const item *first, std::size_t count) : m_first(first), m_count(count) { }
		iterator begin() const { return iterator(m_first); }
		iterator end() const { return iterator(nullptr); }
		std::size_t size() const { return m_count; }
		// walks from the front: for reading back, not for drawing
		const item &operator[](std::size_t index) const;

	private:
		const item *m_first;
		std::size_t m_count;
	};

	render_container(render_manager &manager, screen_device *screen = nullptr);
	render_container(const render_container &) = delete;
	render_container &operator=(const render_container &) = delete;
	~render_container();

	render_manager &manager() const { return m_manager; }
	screen_device *screen() const { return m_screen; }
	render_texture *overlay() const { return m_overlaytexture; }
	bitmap_argb32 *overlay_bitmap() const { return m_overlaybitmap; }

	const user_settings &get_user_settings() const { return m_user; }
	void set_user_settings(const user_settings &settings);
	int orientation() const { return m_user.m_orientation; }
	float xscale() const { return m_user.m_xscale; }
	float yscale() const { return m_user.m_yscale; }
	float xoffset() const { return m_user.m_xoffset; }
	float yoffset() const { return m_user.m_yoffset; }
	bool is_empty() const { return m_items.empty(); }
	const item *first_item() const { return m_items.first(); }
	item_range items() const { return item_range(m_items.first(), m_items.count()); }
	std::size_t pool_count() const { return m_item_pool.count(); }

	void empty();
	void add_line(float x0, float y0, float x1, float y1, float width, rgb_t argb, u32 flags);
	void add_quad(float x0, float y0, float x1, float y1, rgb_t argb, render_texture *texture, u32 flags);
	// the character is 16 bits wide
	void add_char(float x0, float y0, float height, float aspect, rgb_t argb, render_font &font, u16 ch);
	void add_point(float x0, float y0, float diameter, rgb_t argb, u32 flags) { add_line(x0, y0, x0, y0, diameter, argb, flags); }
	void add_rect(float x0, float y0, float x1, float y1, rgb_t argb, u32 flags) { add_quad(x0, y0, x1, y1, argb, nullptr, flags); }

	// tiled over the screen and multiplied into it; null removes it
	void set_overlay(bitmap_argb32 *bitmap);
	static void overlay_scale(bitmap_argb32 &dest, bitmap_argb32 &source, const rectangle &sbounds, void *param);

	bool has_brightness_contrast_gamma_changes() const
	{
		return (m_user.m_brightness != 1.0f) || (m_user.m_contrast != 1.0f) || (m_user.m_gamma != 1.0f);
	}
	u8 apply_brightness_contrast_gamma(u8 value) const;
	float apply_brightness_contrast_gamma_fp(float value) const;
	// the palette is needed for palette16 only
	const rgb_t *bcg_lookup_table(int texformat, u32 &out_length, palette_t *palette = nullptr);
	void recompute_lookups();
	void update_palette();

private:
	item &add_generic(u8 type, float x0, float y0, float x1, float y1, rgb_t argb);
	rgb_t adjusted_entry(rgb_t c) const;

	render_manager &m_manager;
	render_chain<item> m_items;
	render_chain<item> m_item_pool;
	std::vector<std::unique_ptr<item> > m_item_storage;
	screen_device *m_screen;
	user_settings m_user;
	bitmap_argb32 *m_overlaybitmap = nullptr;
	render_texture *m_overlaytexture = nullptr;
	std::unique_ptr<palette_client> m_palclient;
	std::vector<rgb_t> m_bcglookup;
	std::array<rgb_t, 1024> m_bcglookup256;
};


//**************************************************************************
//  TARGETS
//**************************************************************************

// bit 0 zooms the view to its screens; bit 1 enables screen overlays
using render_layer_config = u8;
constexpr render_layer_config LAYER_CONFIG_ZOOM_TO_SCREEN = 0x01;
constexpr render_layer_config LAYER_CONFIG_ENABLE_SCREEN_OVERLAY = 0x02;
constexpr render_layer_config LAYER_CONFIG_DEFAULT = LAYER_CONFIG_ENABLE_SCREEN_OVERLAY;

// One surface the machine is drawn on: an OS window, the snapshot target or
// any other consumer. It owns the layout files loaded for it, shows one of
// their views sized inside its bounds, and yields a primitive list per frame.
class render_target
{
public:
	// the number of ints the clear extents may use
	static constexpr int MAX_CLEAR_EXTENTS = 1000;

	render_target(render_manager &manager, const util::xml::data_node &layout, u32 flags);
	// the layout may be null
	render_target(render_manager &manager, const internal_layout *layout, u32 flags);
	render_target(const render_target &) = delete;
	render_target &operator=(const render_target &) = delete;
	~render_target();

	render_manager &manager() const { return m_manager; }
	bool hidden() const { return (m_flags & RENDER_CREATE_HIDDEN) != 0; }
	u32 flags() const { return m_flags; }
	// among every target of the manager, hidden ones too; -1 when absent
	int index() const;
	bool is_ui_target() const;

	s32 width() const { return m_width; }
	s32 height() const { return m_height; }
	float pixel_aspect() const { return m_pixel_aspect; }
	int orientation() const { return m_orientation; }
	void set_orientation(int orientation) { m_orientation = orientation; }
	int scale_mode() const { return m_scale_mode; }
	bool keep_aspect() const { return m_keepaspect; }
	// a pixel aspect of 0 counts as 1
	void set_bounds(s32 width, s32 height, float pixel_aspect = 0);
	void set_max_texture_size(int width, int height) { m_maxtexwidth = width; m_maxtexheight = height; }
	// off for a renderer that applies the containers' stretch and offset itself
	void set_transform_container(bool transform) { m_transform_container = transform; }

	// host refresh rate of the window showing the target; 0 when unknown
	float max_update_rate() const { return m_max_refresh; }
	void set_max_update_rate(float rate) { m_max_refresh = rate; }

	// Views count only those usable on this target, file by file from 0.
	layout_view *view_by_index(int index);
	int view_index(layout_view &view) const;
	// the usable views in index order, for callers that look at many of them
	std::vector<layout_view *> usable_views() const;
	const char *view_name(int index);
	layout_view *current_view() const { return m_curview; }
	int view() const { return m_curview ? view_index(*m_curview) : 0; }
	// an index that names no usable view leaves the view as it is
	void set_view(int viewindex);
	// the view a name selects (a case-insensitive prefix), or the automatic choice
	int configured_view(const char *viewname, int targetindex, int numtargets);
	// whether the current view shows the screen
	bool shows(const screen_device &screen) const;
	const std::list<layout_file> &files() const { return m_filelist; }

	render_layer_config layer_config() const { return m_layerconfig; }
	bool zoom_to_screen() const { return (m_layerconfig & LAYER_CONFIG_ZOOM_TO_SCREEN) != 0; }
	bool screen_overlay_enabled() const { return (m_layerconfig & LAYER_CONFIG_ENABLE_SCREEN_OVERLAY) != 0; }
	void set_zoom_to_screen(bool zoom);
	void set_screen_overlay_enabled(bool enable);
	void update_layer_config();

	// the size at which the current view is drawn inside a surface
	void compute_visible_area(s32 target_width, s32 target_height, float target_pixel_aspect, int target_orientation, s32 &visible_width, s32 &visible_height);
	// the smallest size that shows the current view's screens at their native size
	void compute_minimum_size(s32 &minwidth, s32 &minheight);

	// the next of the target's lists, rebuilt from the view and the containers; read it under its lock
	render_primitive_list &get_primitives();
	// empties every list of the target that points into the bitmap
	void invalidate_all(void *refptr);
	// after every device has started, for every view loaded
	void resolve_tags();

	// containers drawn over the view at 90% opacity, owned by the target
	render_container &debug_alloc();
	void debug_free(render_container &container);
	// drawn last from now on
	void debug_append(render_container &container);

	// a target pixel in a container's unit square
	bool map_point_container(s32 x, s32 y, render_container &container, float &mapped_x, float &mapped_y);
	// the clickable view item under a target pixel, with the point's place inside it (0 to 1);
	// false, a null port, mask 0 and -1 positions when there is none
	bool map_point_input(s32 x, s32 y, ioport_port *&port, u32 &mask, float &mapped_x, float &mapped_y);

	// the "target" element of the saved settings; saving tells whether
	// anything but the index was written
	void config_load(const util::xml::data_node &targetnode);
	bool config_save(util::xml::data_node &targetnode);

private:
	// the placement handed down while a frame is built
	struct object_transform
	{
		float xoffs, yoffs;
		float xscale, yscale;
		render_color color;
		int orientation;
		bool no_center;
	};

	render_target(render_manager &manager, u32 flags);
	template <typename T> void init(const T &layout);

	// layout loading: the creation layout, then whatever else applies
	void load_layout_files(const internal_layout *layoutfile, bool singlefile);
	void load_layout_files(const util::xml::data_node &rootnode, bool singlefile);
	void load_additional_layout_files(const char *basename, bool have_artwork);
	bool load_layout_file(const char *dirname, const char *filename);
	bool load_layout_file(const char *dirname, const internal_layout &layout_data, device_t *device = nullptr);
	bool load_layout_file(device_t &device, const char *dirname, const util::xml::data_node &rootnode, const char *filename = nullptr, const char *path = nullptr);

	bool map_point_internal(s32 target_x, s32 target_y, render_container *container, float &mapped_x, float &mapped_y, ioport_port *&mapped_input_port, u32 &mapped_input_mask);

	void add_container_primitives(render_primitive_list &list, const object_transform &root_xform, const object_transform &xform, render_container &container, int blendmode);
	void add_element_primitives(render_primitive_list &list, const object_transform &xform, layout_element &element, int state, int blendmode);

	void init_clear_extents();
	bool remove_clear_extent(const render_bounds &bounds);
	void add_clear_extents(render_primitive_list &list);
	void add_clear_and_optimize_primitive_list(render_primitive_list &list);

	render_manager &m_manager;
	layout_view *m_curview = nullptr;
	std::list<layout_file> m_filelist;
	u32 m_flags;
	std::array<render_primitive_list, 3> m_primlist;
	int m_listindex = 0;
	s32 m_width = 640;
	s32 m_height = 480;
	render_bounds m_bounds = { 0.0f, 0.0f, 640.0f, 480.0f };
	bool m_keepaspect = false;
	bool m_int_overscan = false;
	float m_pixel_aspect = 0.0f;
	int m_scale_mode = 0;
	int m_int_scale_x = 0;
	int m_int_scale_y = 0;
	float m_max_refresh = 0.0f;
	int m_orientation = ROT0;
	render_layer_config m_layerconfig = LAYER_CONFIG_DEFAULT;
	layout_view *m_base_view = nullptr;
	int m_base_orientation = ROT0;
	render_layer_config m_base_layerconfig = LAYER_CONFIG_DEFAULT;
	int m_maxtexwidth = 65536;
	int m_maxtexheight = 65536;
	std::list<render_container> m_debug_containers;
	s32 m_clear_extent_count = 0;
	std::array<s32, MAX_CLEAR_EXTENTS> m_clear_extents;
	bool m_transform_container = true;
};


//**************************************************************************
//  MANAGER
//**************************************************************************

class render_manager
{
public:
	explicit render_manager(running_machine &machine);
	render_manager(const render_manager &) = delete;
	render_manager &operator=(const render_manager &) = delete;
	~render_manager();

	running_machine &machine() const { return m_machine; }

	// null for a device that is not one of the machine's screens
	render_container *screen_container(const screen_device &screen) const;
	// the machine's screens in device-tree order
	const std::vector<screen_device *> &screens() const { return m_screens; }

	// once every device has started
	void resolve_tags();

	// No layout means the system's own views.
	render_target *target_alloc(const util::xml::data_node *layout = nullptr, u32 flags = 0);
	void target_free(render_target *target);
	const std::vector<std::unique_ptr<render_target> > &targets() const { return m_targets; }
	render_target *first_target() const { return m_targets.empty() ? nullptr : m_targets.front().get(); }
	// counting only targets that are not hidden
	render_target *target_by_index(int index) const;
	// the position among the targets that are not hidden; -1 for a hidden one
	int visible_index(const render_target &target) const;

	render_target *ui_target() const { return m_ui_target; }
	void set_ui_target(render_target &target) { m_ui_target = &target; }
	// what loading layouts said: every target loads the same files, said once a run
	std::set<std::string> &layout_problems_said() { return m_layout_problems_said; }
	render_container &ui_container() const { return *m_ui_container; }
	// height over width of what the container draws on, clamped for the UI
	float ui_aspect(render_container *rc = nullptr);

	// shown in the current view of a target that is not hidden
	bool is_live(const screen_device &screen) const;
	// the lowest non-zero host refresh rate of the targets; 0 when none has one
	float max_update_rate() const;

	render_texture *texture_alloc(texture_scaler_func scaler = nullptr, void *param = nullptr);
	void texture_free(render_texture *texture);
	u32 live_textures() const { return m_live_textures; }
	std::size_t texture_pool_count() const { return m_texture_pool.count(); }

	render_font *font_alloc(const char *filename = nullptr);
	// a font this manager did not make, or has freed already, is left alone
	void font_free(render_font *font);
	// the "default" font of layout text, made on first use and kept
	render_font &layout_font();

	render_container *container_alloc(screen_device *screen = nullptr);
	void container_free(render_container *container);

	// empties every primitive list that points into the bitmap
	void invalidate_all(void *refptr);

	// the "video" section of the saved settings
	void config_load(config_type cfg_type, const util::xml::data_node *parentnode);
	void config_save(config_type cfg_type, util::xml::data_node *parentnode);

private:
	// fonts hold host font objects that must go before the OS layer's font module stops
	void exit();

	running_machine &m_machine;
	std::vector<screen_device *> m_screens;
	std::vector<std::unique_ptr<render_target> > m_targets;
	render_target *m_ui_target = nullptr;
	u32 m_live_textures = 0;
	u64 m_texture_id = 0;
	std::vector<std::unique_ptr<render_texture> > m_texture_storage;
	render_chain<render_texture> m_texture_pool;
	std::unique_ptr<render_container> m_ui_container;
	std::vector<std::unique_ptr<render_container> > m_screen_containers;
	std::vector<std::unique_ptr<render_container> > m_other_containers;  // allocated without a screen
	std::vector<std::unique_ptr<render_font> > m_fonts;
	std::set<std::string> m_layout_problems_said;
	render_font *m_layout_font = nullptr;
	bool m_exit_registered = false;
};

#endif // VEXO_EMU_RENDER_H
