// The emulated screen: the beam of a raster display in emulated time. It
// knows the frame with its blanking, the visible area and the frame period,
// tells where the beam is and how long until it reaches a position, fires
// the VBLANK events, draws through its update callback in partial updates
// into double-buffered bitmaps, and hands each finished frame to its render
// container as a texture.
#ifndef VEXO_EMU_SCREEN_H
#define VEXO_EMU_SCREEN_H

#include "device/devcb.h"
#include "device/devdelegate.h"
#include "device/devfind.h"
#include "device/device.h"
#include "render/render.h"

#include "bitmap.h"
#include "delegate.h"

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class XTAL;
class device_palette_interface;
class screen_device;

enum screen_type_enum
{
	SCREEN_TYPE_INVALID = 0,
	SCREEN_TYPE_RASTER,
	SCREEN_TYPE_VECTOR,
	SCREEN_TYPE_LCD,
	SCREEN_TYPE_SVG
};

// video flags
constexpr u32 VIDEO_FRAME_AT_VBLANK_END = 0x0004;  // the first screen ends frames at the end of VBLANK
constexpr u32 VIDEO_OWN_CONTAINER = 0x0008;        // the driver fills the container itself
constexpr u32 VIDEO_UPDATE_WHEN_HIDDEN = 0x0080;   // draw even when skipped or not shown
constexpr u32 VIDEO_PER_SCANLINE_UPDATE = 0x0100;  // a partial update at every visible line
constexpr u32 VIDEO_PER_SCANLINE_WIDTH = 0x0200;   // every line has its own width

// draw the clip area of a frame into the bitmap; bit 0 of the result means nothing changed
using screen_update_ind16_delegate = emu::device_delegate<u32 (screen_device &, bitmap_ind16 &, const rectangle &)>;
using screen_update_rgb32_delegate = emu::device_delegate<u32 (screen_device &, bitmap_rgb32 &, const rectangle &)>;

DECLARE_DEVICE_TYPE(SCREEN, screen_device)

class screen_device : public device_t
{
public:
	// called with (screen, true) when VBLANK starts and (screen, false) when it ends
	using vblank_state_delegate = delegate<void (screen_device &, bool)>;

	// 1/60 s, truncated to whole attoseconds
	static constexpr attotime DEFAULT_FRAME_PERIOD = attotime(0, 16'666'666'666'666'666);

	screen_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
	~screen_device() override;

	// configuration: the raster, in pixels and lines with blanking, the
	// visible part of it and the frame rate
	void set_screen_type(screen_type_enum type) { m_type = type; }
	void set_raw_params(u32 pixclock, u16 htotal, u16 hbend, u16 hbstart, u16 vtotal, u16 vbend, u16 vbstart);
	void set_raw_params(const XTAL &pixclock, u16 htotal, u16 hbend, u16 hbstart, u16 vtotal, u16 vbend, u16 vbstart);
	void set_refresh_period(attoseconds_t period) { m_refresh = period; }
	void set_refresh_rate(u32 hz) { m_refresh = hz ? (ATTOSECONDS_PER_SECOND / hz) : 0; }
	void set_vblank_duration(attoseconds_t duration) { m_vblank = duration; m_oldstyle_vblank_supplied = true; }
	void set_total_size(int width, int height) { m_width = width; m_height = height; }
	void set_default_visible_area(s32 minx, s32 maxx, s32 miny, s32 maxy) { m_visarea.set(minx, maxx, miny, maxy); }
	void set_screen_orientation(int orientation) { m_orientation = orientation; }
	void set_physical_aspect(unsigned x, unsigned y) { m_phys_aspect = { x, y }; }
	void set_aspect_from_visible_area() { m_phys_aspect = { ~0U, ~0U }; }
	void set_default_scale_offset(float xscale, float xoffset, float yscale, float yoffset)
	{
		m_xscale = xscale;
		m_xoffset = xoffset;
		m_yscale = yscale;
		m_yoffset = yoffset;
	}
	void set_video_flags(u32 flags) { m_video_attributes = flags; }

	// The update function, a member of the device being configured; the
	// bitmap it draws into chooses between the indexed and the RGB callback.
	template <typename Function>
	void set_screen_update(Function &&function, const char *name)
	{
		if constexpr (std::is_invocable_v<Function, screen_device &, bitmap_ind16 &, const rectangle &> || is_member_with_bitmap<std::remove_cvref_t<Function>, bitmap_ind16>::value)
		{
			m_screen_update_ind16.set(DEVICE_SELF, std::forward<Function>(function), name);
			m_screen_update_rgb32.set(nullptr);
		}
		else
		{
			m_screen_update_rgb32.set(DEVICE_SELF, std::forward<Function>(function), name);
			m_screen_update_ind16.set(nullptr);
		}
	}

	// configuration: the palette device the screen draws with
	void set_palette(const char *tag) { m_palette.set_tag(tag); }
	void set_palette(device_t &base, const char *tag) { m_palette.set_tag(base, tag); }
	void set_palette_tag(const char *tag) { m_palette.set_tag(tag); }
	// configuration: the region holding an SVG screen's document
	void set_svg_region_tag(const char *tag) { m_svg_region.set_tag(tag); }

	// draws an SVG screen; made at start
	class svg_renderer;
	svg_renderer *svg() const { return m_svg.get(); }

	auto vblank_line() { return m_screen_vblank.bind(); }
	auto scanline_line() { return m_scanline_cb.bind(); }

	// handed over by the render manager before the devices start
	void set_container(render_container &container) { m_container = &container; }

	screen_type_enum screen_type() const { return m_type; }
	int orientation() const { return m_orientation; }
	int width() const { return m_width; }
	int height() const { return m_height; }
	const rectangle &visible_area() const { return m_visarea; }
	const rectangle &cliprect() const { return m_bitmap[0].cliprect(); }
	attoseconds_t refresh_attoseconds() const { return m_refresh; }
	// configured with a VBLANK time rather than raw raster parameters
	bool oldstyle_vblank_supplied() const { return m_oldstyle_vblank_supplied; }
	attoseconds_t frame_period_attoseconds() const { return m_frame_period; }
	attotime frame_period() const { return attotime(0, m_frame_period); }
	attoseconds_t scan_period() const { return m_scantime; }
	attoseconds_t pixel_period() const { return m_pixeltime; }
	attoseconds_t vblank_period() const { return m_vblank_period; }
	u32 video_attributes() const { return m_video_attributes; }
	u32 unique_id() const { return m_unique_id; }
	render_container *container() const { return m_container; }
	u64 frame_number() const { return m_frame_number; }
	u32 partial_updates() const { return m_partial_updates_this_frame; }
	bool primary_screen() const { return m_is_primary_screen; }
	float xscale() const { return m_xscale; }
	float yscale() const { return m_yscale; }
	float xoffset() const { return m_xoffset; }
	float yoffset() const { return m_yoffset; }
	rgb_t color() const { return m_color; }
	void set_color(rgb_t color) { m_color = color; }
	u8 brightness() const { return m_brightness; }
	void set_brightness(u8 brightness) { m_brightness = brightness; }
	// bound to its device once the screen starts
	const screen_update_rgb32_delegate &screen_update_rgb32() const { return m_screen_update_rgb32; }
	const screen_update_ind16_delegate &screen_update_ind16() const { return m_screen_update_ind16; }

	// the palette, once found; has_palette() is false when none was configured
	bool has_palette() const { return m_palette.found(); }
	device_palette_interface &palette() const { return *m_palette.target(); }
	const optional_device<device_palette_interface> &palette_finder() const { return m_palette; }

	// Changes the raster at any time; a raster without pixels is refused.
	void configure(int width, int height, const rectangle &visarea, attoseconds_t frame_period);
	void set_visible_area(int min_x, int max_x, int min_y, int max_y);
	// the beam is at (beamx, beamy) now
	void reset_origin(int beamy = 0, int beamx = 0);

	// the beam now, and the time until it next reaches a position
	int vpos() const;
	int hpos() const;
	attotime time_until_pos(int vpos, int hpos = 0) const;
	attotime time_until_vblank_start() const { return time_until_pos(m_visarea.max_y + 1); }
	attotime time_until_vblank_end() const;
	attotime time_until_update() const { return time_until_vblank_start(); }
	bool vblank() const;
	bool hblank() const { int const h = hpos(); return (h < m_visarea.min_x) || (h > m_visarea.max_x); }

	// A callback equal to one already held (same function, same object) is
	// ignored, so a device that registers at every reset is told only once.
	void register_vblank_callback(vblank_state_delegate callback);
	// sizes the bitmap with the screen and gives it the screen's palette
	void register_screen_bitmap(bitmap_t &bitmap);

	// Vertical blanking starts or ends: every callback hears it, in
	// registration order.
	void vblank_begin();
	void vblank_end();

	// draws from the first undrawn line down to scanline; true when the callback ran
	bool update_partial(int scanline);
	// draws up to the beam, the current line's part left of it included
	void update_now();
	void reset_partial_updates();
	// hands the finished frame to the renderer; the changed flag, cleared
	bool update_quads();

	// How far the machine's own frame has come: the lines drawn, the buffer
	// drawn into and whether it changed. A drawing for the debugger's display
	// gives it back, so that the machine goes on as if it had not been drawn.
	struct frame_progress
	{
		u8 curbitmap;
		u8 curtexture;
		bool changed;
		s32 last_partial_scan;
		s32 partial_scan_hpos;
		u32 partial_updates;
	};
	frame_progress progress() const { return { m_curbitmap, m_curtexture, m_changed, m_last_partial_scan, m_partial_scan_hpos, m_partial_updates_this_frame }; }
	void restore_progress(const frame_progress &progress);

	// the frame being drawn, as RGB
	u32 pixel(s32 x, s32 y);
	// the visible area row by row into a buffer of count words; nothing when it is short
	void pixels(u32 *buffer, std::size_t count);

	// the display's aspect ratio in lowest terms
	std::pair<unsigned, unsigned> physical_aspect() const;

	void update_scan_bitmap_size(int y);
	void pre_update_scanline(int y);

	// burn-in: one accumulation pass over the picture just handed to the renderer
	void update_burnin();
	const bitmap_ind64 &burnin_bitmap() const { return m_burnin; }
	// the overlay multiplied over the picture: name with its extension replaced by ".png"
	void load_effect_overlay(const char *filename);
	const bitmap_argb32 &screen_overlay_bitmap() const { return m_screen_overlay_bitmap; }

	bitmap_ind8 &priority() { return m_priority; }
	bitmap_t &curbitmap() { return m_bitmap[m_curbitmap].live(); }
	u8 curbitmap_index() const { return m_curbitmap; }
	u8 curtexture_index() const { return m_curtexture; }

protected:
	void device_config_complete() override;
	void device_validity_check(validity_checker &valid) const override;
	void device_resolve_objects() override;
	void device_start() override;
	void device_stop() override;
	void device_reset() override;
	void device_post_load() override;
	void device_timer(emu_timer &timer, u32 id, int param, void *ptr) override;

private:
	enum
	{
		TID_VBLANK_START = 0,
		TID_VBLANK_END = 1,
		TID_SCANLINE0 = 2,
		TID_SCANLINE = 3
	};

	// one buffer of the double buffer: the bitmap of the screen's format
	class screen_bitmap
	{
	public:
		void set_format(bitmap_format format, texture_format texformat)
		{
			m_format = format;
			m_texformat = texformat;
			m_live = (format == BITMAP_FORMAT_IND16) ? static_cast<bitmap_t *>(&m_ind16) : static_cast<bitmap_t *>(&m_rgb32);
			m_ind16.reset();
			m_rgb32.reset();
		}
		bitmap_format format() const { return m_format; }
		texture_format texformat() const { return m_texformat; }
		bitmap_t &live() { return *m_live; }
		bitmap_ind16 &as_ind16() { return m_ind16; }
		bitmap_rgb32 &as_rgb32() { return m_rgb32; }
		const rectangle &cliprect() const { return m_live->cliprect(); }

	private:
		bitmap_format m_format = BITMAP_FORMAT_RGB32;
		texture_format m_texformat = TEXFORMAT_RGB32;
		bitmap_ind16 m_ind16;
		bitmap_rgb32 m_rgb32;
		bitmap_t *m_live = &m_rgb32;
	};

	template <typename T, typename Bitmap> struct is_member_with_bitmap : std::false_type { };
	template <class C, typename Bitmap>
	struct is_member_with_bitmap<u32 (C::*)(screen_device &, Bitmap &, const rectangle &), Bitmap> : std::true_type { };
	template <class C, typename Bitmap>
	struct is_member_with_bitmap<u32 (C::*)(screen_device &, Bitmap &, const rectangle &) const, Bitmap> : std::true_type { };

	attoseconds_t since_vblank_start() const;
	void derive_beam_periods();
	bool skip_drawing() const;
	u32 draw(bitmap_t &bitmap, const rectangle &clip);
	u32 draw_line_of(int y, const rectangle &clip);
	void reset_partial_state() { m_last_partial_scan = 0; m_partial_scan_hpos = 0; m_partial_updates_this_frame = 0; }
	void realloc_screen_bitmaps();
	void allocate_scan_bitmaps();
	void destroy_scan_bitmaps();
	void create_composited_bitmap();
	int effective_width() const;
	int effective_height() const;
	int line_width() const;
	void notify_vblank(bool vblank_state);
	void allocate_burnin();
	void finalize_burnin();

	// configuration
	screen_type_enum m_type;
	int m_orientation;
	std::pair<unsigned, unsigned> m_phys_aspect;
	bool m_oldstyle_vblank_supplied;
	attoseconds_t m_refresh;
	attoseconds_t m_vblank;
	float m_xoffset, m_yoffset;
	float m_xscale, m_yscale;
	screen_update_ind16_delegate m_screen_update_ind16;
	screen_update_rgb32_delegate m_screen_update_rgb32;
	devcb_write_line m_screen_vblank;
	devcb_write32 m_scanline_cb;
	optional_device<device_palette_interface> m_palette;
	optional_memory_region m_svg_region;
	std::unique_ptr<svg_renderer> m_svg;
	u32 m_video_attributes;

	// the raster
	render_container *m_container;
	int m_max_width;
	int m_width;
	int m_height;
	rectangle m_visarea;

	// the pixels
	screen_bitmap m_bitmap[2];
	render_texture *m_texture[2];
	u8 m_curbitmap;
	u8 m_curtexture;
	bool m_changed;
	s32 m_last_partial_scan;
	s32 m_partial_scan_hpos;
	u32 m_partial_updates_this_frame;
	std::vector<int> m_scan_widths;
	std::vector<std::unique_ptr<bitmap_t> > m_scan_bitmaps[2];
	bitmap_ind8 m_priority;
	std::vector<bitmap_t *> m_auto_bitmaps;

	bitmap_ind64 m_burnin;
	bitmap_argb32 m_screen_overlay_bitmap;

	u32 m_unique_id;
	rgb_t m_color;
	u8 m_brightness;

	// timing
	attoseconds_t m_frame_period;
	attoseconds_t m_scantime;
	attoseconds_t m_pixeltime;
	attoseconds_t m_vblank_period;
	attotime m_vblank_start_time;
	attotime m_vblank_end_time;
	emu_timer *m_vblank_begin_timer;
	emu_timer *m_vblank_end_timer;
	emu_timer *m_scanline0_timer;
	emu_timer *m_scanline_timer;
	u64 m_frame_number;
	bool m_is_primary_screen;

	std::vector<vblank_state_delegate> m_callback_list;

	static u32 m_id_counter;
};

#endif // VEXO_EMU_SCREEN_H
