// The render manager: the render targets, textures and containers of a
// machine. One container per screen, made before the devices start; targets
// show views of the screens and turn the containers into primitive lists.
// Only the least of layouts is here: views of whole screens in given bounds.
#ifndef VEXO_EMU_RENDER_H
#define VEXO_EMU_RENDER_H

#include "bitmap.h"
#include "coretypes.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class running_machine;
class screen_device;
namespace util::xml { class data_node; }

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
constexpr u32 PRIMFLAG_TEXFORMAT_SHIFT = 4;
constexpr u32 PRIMFLAG_TEXFORMAT_MASK = 0x0f << PRIMFLAG_TEXFORMAT_SHIFT;
constexpr u32 PRIMFLAG_BLENDMODE_SHIFT = 8;
constexpr u32 PRIMFLAG_BLENDMODE_MASK = 0x0f << PRIMFLAG_BLENDMODE_SHIFT;
constexpr u32 PRIMFLAG_ANTIALIAS_SHIFT = 12;
constexpr u32 PRIMFLAG_ANTIALIAS_MASK = 1 << PRIMFLAG_ANTIALIAS_SHIFT;
constexpr u32 PRIMFLAG_SCREENTEX_MASK = 0x2000;  // the quad shows a screen's bitmap

constexpr u32 PRIMFLAG_TEXFORMAT(u32 x) { return x << PRIMFLAG_TEXFORMAT_SHIFT; }
constexpr u32 PRIMFLAG_BLENDMODE(u32 x) { return x << PRIMFLAG_BLENDMODE_SHIFT; }
constexpr u32 PRIMFLAG_ANTIALIAS(u32 x) { return x << PRIMFLAG_ANTIALIAS_SHIFT; }

constexpr u32 PRIMFLAG_GET_TEXFORMAT(u32 f) { return (f & PRIMFLAG_TEXFORMAT_MASK) >> PRIMFLAG_TEXFORMAT_SHIFT; }
constexpr u32 PRIMFLAG_GET_BLENDMODE(u32 f) { return (f & PRIMFLAG_BLENDMODE_MASK) >> PRIMFLAG_BLENDMODE_SHIFT; }
constexpr u32 PRIMFLAG_GET_ANTIALIAS(u32 f) { return (f & PRIMFLAG_ANTIALIAS_MASK) >> PRIMFLAG_ANTIALIAS_SHIFT; }

// target_alloc flags
constexpr u32 RENDER_CREATE_SINGLE_FILE = 0x02;  // only the layout given, no layout files
constexpr u32 RENDER_CREATE_HIDDEN = 0x04;       // not shown by the OS layer, not counted as live

struct render_bounds
{
	float x0, y0, x1, y1;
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

// the texels a primitive draws from
struct render_texinfo
{
	void *base;            // null for a flat quad
	u32 rowpixels;
	u32 width;
	u32 height;
	const rgb_t *palette;  // palette16: the colours; rgb32/argb32: a channel table, or null
	u64 unique_id;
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

	primitive_type type = INVALID;
	render_bounds bounds = { 0, 0, 0, 0 };  // destination pixels
	render_color color = { 1, 1, 1, 1 };
	u32 flags = 0;
	float width = 0;                        // lines: the beam's width in pixels
	render_texinfo texture = { nullptr, 0, 0, 0, nullptr, 0 };
	render_quad_texuv texcoords = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };

private:
	friend class render_primitive_list;
	render_primitive *m_next = nullptr;
};

// The primitives of one target in drawing order. Whoever draws the list
// holds its lock for the whole walk.
class render_primitive_list
{
public:
	render_primitive_list() = default;
	render_primitive_list(const render_primitive_list &) = delete;
	render_primitive_list &operator=(const render_primitive_list &) = delete;

	render_primitive *first() const { return m_items.empty() ? nullptr : m_items.front().get(); }
	std::size_t count() const { return m_count; }

	void acquire_lock() { m_lock.lock(); }
	void release_lock() { m_lock.unlock(); }

	// for the target that builds the list; the primitives are reused from one build to the next
	void begin();
	render_primitive &append();

private:
	std::vector<std::unique_ptr<render_primitive> > m_items;
	std::size_t m_count = 0;
	std::mutex m_lock;
};

// Shows a part of a bitmap; screens bind their bitmaps to textures.
class render_texture
{
public:
	render_texture() = default;
	render_texture(const render_texture &) = delete;
	render_texture &operator=(const render_texture &) = delete;

	// Shows sbounds of the bitmap from now on; an empty bitmap shows nothing.
	void set_bitmap(bitmap_t &bitmap, const rectangle &sbounds, texture_format format);
	void set_id(u64 id) { m_id = id; }

	u64 id() const { return m_id; }
	bitmap_t *bitmap() const { return m_bitmap; }
	const rectangle &sbounds() const { return m_sbounds; }
	texture_format format() const { return m_format; }

	// false when there is nothing to draw from
	bool get_texinfo(render_texinfo &info) const;

private:
	bitmap_t *m_bitmap = nullptr;
	rectangle m_sbounds;
	texture_format m_format = TEXFORMAT_UNDEFINED;
	u64 m_id = 0;
};

// what is drawn over one screen, in coordinates from 0 to 1 across it
class render_container
{
public:
	struct user_settings
	{
		int m_orientation = 0;
		float m_brightness = 1.0f;
		float m_contrast = 1.0f;
		float m_gamma = 1.0f;
		float m_xscale = 1.0f;
		float m_yscale = 1.0f;
		float m_xoffset = 0.0f;
		float m_yoffset = 0.0f;
	};

	struct item
	{
		render_primitive::primitive_type type;
		render_bounds bounds;
		rgb_t color;
		render_texture *texture;
		u32 flags;
		float width;
	};

	explicit render_container(screen_device *screen) : m_screen(screen) { }
	render_container(const render_container &) = delete;
	render_container &operator=(const render_container &) = delete;

	screen_device *screen() const { return m_screen; }

	const user_settings &get_user_settings() const { return m_user; }
	void set_user_settings(const user_settings &settings) { m_user = settings; }

	void empty() { m_items.clear(); }
	void add_quad(float x0, float y0, float x1, float y1, rgb_t color, render_texture *texture, u32 flags);
	void add_line(float x0, float y0, float x1, float y1, float width, rgb_t color, u32 flags);
	// multiplied over the screen; null removes it
	void set_overlay(bitmap_argb32 *bitmap) { m_overlay = bitmap; }
	bitmap_argb32 *overlay() const { return m_overlay; }

	const std::vector<item> &items() const { return m_items; }

private:
	screen_device *m_screen;
	user_settings m_user;
	std::vector<item> m_items;
	bitmap_argb32 *m_overlay = nullptr;
};

class render_manager;

// One surface the screens are shown on: the OS layer's windows and the
// snapshot target.
class render_target
{
public:
	render_target(render_manager &manager, const util::xml::data_node *layout, u32 flags);
	render_target(const render_target &) = delete;
	render_target &operator=(const render_target &) = delete;

	bool hidden() const { return (m_flags & RENDER_CREATE_HIDDEN) != 0; }
	u32 flags() const { return m_flags; }

	unsigned view_count() const { return unsigned(m_views.size()); }
	const char *view_name(unsigned index) const { return (index < m_views.size()) ? m_views[index].name.c_str() : nullptr; }
	unsigned view() const { return m_curview; }
	// the view the name selects, or the automatic choice
	unsigned configured_view(const char *viewname, int targetindex, int numtargets) const;
	// an index past the last view leaves the view as it is
	void set_view(unsigned viewindex);

	s32 width() const { return m_width; }
	s32 height() const { return m_height; }
	float pixel_aspect() const { return m_pixel_aspect; }
	void set_bounds(s32 width, s32 height, float pixel_aspect = 0);
	// the smallest size that shows the current view's screens at their native size
	void compute_minimum_size(s32 &minwidth, s32 &minheight) const;

	bool screen_overlay_enabled() const { return m_screen_overlay; }
	void set_screen_overlay_enabled(bool enable) { m_screen_overlay = enable; }
	bool zoom_to_screen() const { return m_zoom_to_screen; }
	void set_zoom_to_screen(bool zoom) { m_zoom_to_screen = zoom; }

	// host refresh rate of the window showing the target; 0 when unknown
	float max_update_rate() const { return m_max_refresh; }
	void set_max_update_rate(float rate) { m_max_refresh = rate; }

	// whether the current view shows the screen
	bool shows(const screen_device &screen) const;

	// rebuilt from the containers on every call; read it under its lock
	render_primitive_list &get_primitives();

private:
	struct view_screen
	{
		int index;  // among the machine's screens, in device-tree order
		render_bounds bounds;
	};
	struct layout_view
	{
		std::string name;
		std::vector<view_screen> screens;
	};

	void add_system_views();
	void add_layout_views(const util::xml::data_node &layout);

	render_manager &m_manager;
	u32 m_flags;
	std::vector<layout_view> m_views;
	unsigned m_curview = 0;
	s32 m_width = 640;
	s32 m_height = 480;
	float m_pixel_aspect = 0.0f;
	bool m_screen_overlay = true;
	bool m_zoom_to_screen = false;
	float m_max_refresh = 0.0f;
	render_primitive_list m_primlist;
};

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

	render_texture *texture_alloc();
	void texture_free(render_texture *texture);

	// shown in the current view of a target that is not hidden
	bool is_live(const screen_device &screen) const;
	// the lowest non-zero host refresh rate of the targets; 0 when none has one
	float max_update_rate() const;

private:
	running_machine &m_machine;
	std::vector<screen_device *> m_screens;
	std::vector<std::unique_ptr<render_container> > m_screen_containers;
	std::vector<std::unique_ptr<render_target> > m_targets;
	std::vector<std::unique_ptr<render_texture> > m_textures;
};

#endif // VEXO_EMU_RENDER_H
