// The renderer of video "bgfx": UI primitives batched into one draw per
// blend-mode run from a 1024 x 1024 atlas, larger textures one quad at a
// time, screens through their post-processing chains; the first window
// owns the rendering device and records AVI movies of its output.
#ifndef VEXO_OSD_MODULES_RENDER_DRAWBGFX_H
#define VEXO_OSD_MODULES_RENDER_DRAWBGFX_H

#include "osdwindow.h"

#include "bgfx/rectpacker.h"
#include "bgfx/sliderdirtynotifier.h"

#include <bgfx/bgfx.h>

#include "bitmap.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class avi_write;
class bgfx_effect;
class bgfx_ortho_view;
class bgfx_target;
class bgfx_texture;
class chain_manager;
class effect_manager;
class core_options;
class render_primitive;
class shader_manager;
class target_manager;
class texture_manager;

// One instance serves one window, while the static members below are shared by all instances. The
// managers belong to the instance; the raw pointers to targets, textures and effects are not
// released by its members' destructors, so something else has to own what they point at.
class renderer_bgfx : public osd_renderer, public slider_dirty_notifier
{
public:
	// Member order is the memory layout of a vertex in a batch: three position floats, a packed
	// colour and two texture floats, 24 bytes in all. ms_decl has to describe the same layout, so
	// a change to one needs the same change in the other.
	class ScreenVertex
	{
	public:
		float m_x;
		float m_y;
		float m_z;
		std::uint32_t m_rgba;
		float m_u;
		float m_v;

		static void init();
		static bgfx::VertexLayout ms_decl;
	};

	static constexpr std::uint16_t CACHE_SIZE = 1024;
	static constexpr std::uint32_t PACKABLE_SIZE = 128;
	static constexpr std::uint32_t WHITE_HASH = 0x87654321;

	enum buffer_status
	{
		BATCH_FLUSH_PENDING = 0,
		BATCH_COMPLETE = 1,
		BATCH_SCREEN_DRAWN = 2,
		BATCH_NONE = 3,
		BATCH_LIST_END = 4
	};

	renderer_bgfx(std::shared_ptr<osd_window> window);
	~renderer_bgfx() override;

	static bool init(running_machine &machine);
	static void exit();

	int create() override;
	render_primitive_list *get_primitives() override;
	void add_audio_to_recording(const std::int16_t *buffer, int samples_this_frame) override;
	std::vector<ui::menu_item> get_slider_list() override;
	int draw(int update) override;
	bool xy_to_render_target(int x, int y, int *xt, int *yt) override;
	void save() override { }
	void record() override;
	void toggle_fsfx() override { }

	// Only raises the flag and rebuilds nothing, so it is cheap to call repeatedly.
	void set_sliders_dirty() override { m_sliders_dirty = true; }

	// The size arrays hold 16 entries; an index of 16 or more gives 0 instead of reading past the
	// end.
	std::uint32_t get_window_width(unsigned index) const { return index < 16 ? m_window_width[index] : 0; }
	std::uint32_t get_window_height(unsigned index) const { return index < 16 ? m_window_height[index] : 0; }

	// Red lands in the lowest byte and alpha in the highest: r 255, g 128, b 0, a 255 gives
	// 0xff0080ff. Nothing is masked, so each argument has to be 0 to 255; an r of 256 would set
	// the lowest bit of green.
	static std::uint32_t u32Color(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) { return (a << 24) | (b << 16) | (g << 8) | r; }
	static std::uint32_t get_texture_hash(const render_primitive &prim);

	static bool window_set() { return s_window_set; }
	static std::uint32_t current_view() { return s_current_view; }

	// what a test reads of the atlas and the recording
	const std::map<std::uint32_t, rectangle_packer::packed_rectangle> &atlas_entries() const { return m_atlas_entries; }
	std::size_t atlas_source_count() const { return m_atlas_sources.size(); }
	// Lends the pointer without passing ownership, as do the two accessors after it. Those two
	// give null while their unique_ptr is empty.
	bgfx_texture *atlas_texture() const { return m_atlas_texture; }
	avi_write *recorder() const { return m_rec_writer.get(); }
	texture_manager *textures() const { return m_texture_mgr.get(); }

private:
	bool update_dimensions();
	void setup_ortho_view();
	bool allocate_buffer(render_primitive *prim, std::uint32_t blend, bgfx::TransientVertexBuffer *buffer);
	// prim is a pointer to the caller's list position and vertices a reference, so one call can
	// report how far it got and how much it filled, besides the status it returns.
	buffer_status buffer_primitives(bool atlas_valid, render_primitive **prim, bgfx::TransientVertexBuffer *buffer, std::int32_t screen, std::uint32_t &vertices);
	void render_textured_quad(render_primitive *prim, bgfx::TransientVertexBuffer *buffer, std::int32_t screen);
	void render_post_screen_quad(int view, render_primitive *prim, bgfx::TransientVertexBuffer *buffer, std::int32_t screen);
	void submit_quad(bgfx::TransientVertexBuffer *buffer, bgfx_effect *effect, bgfx::TextureHandle texture, std::uint32_t flags);

	void put_packed_quad(render_primitive *prim, std::uint32_t hash, ScreenVertex *vertices);
	void put_polygon(const float *coords, std::uint32_t num_coords, float r, std::uint32_t rgba, ScreenVertex *vertices);
	void put_line(float x0, float y0, float x1, float y1, float r, std::uint32_t rgba, ScreenVertex *vertices, float fth = 1.0f);
	void put_packed_line(render_primitive *prim, ScreenVertex *vertices);
	static void put_quad(render_primitive *prim, std::uint32_t rgba, ScreenVertex *vertices);

	bool check_for_dirty_atlas();
	bool update_atlas();
	void process_atlas_packs(std::vector<std::vector<rectangle_packer::packed_rectangle>> &packs);
	void upload_atlas_rectangle(const rectangle_packer::packed_rectangle &rect);

	void render_avi_quad();
	void update_recording();
	void finish_recording_frame(std::uint32_t frame_number);
	void stop_recording();
	static std::uint64_t set_bgfx_state(std::uint32_t blend);
	std::uint32_t sampler_flags() const;

	// A reference, so the options object has to outlive the renderer.
	core_options &m_options;
	bgfx_target *m_backbuffer;
	bgfx_texture *m_atlas_texture;
	osd_dim m_size;

	// Members are destroyed in reverse order of declaration: chains go first, then effects,
	// shaders, targets and finally textures. Reordering these five lines changes that teardown.
	std::unique_ptr<texture_manager> m_texture_mgr;
	std::unique_ptr<target_manager> m_target_mgr;
	std::unique_ptr<shader_manager> m_shader_mgr;
	std::unique_ptr<effect_manager> m_effect_mgr;
	std::unique_ptr<chain_manager> m_chain_mgr;

	bgfx_effect *m_ui_effects[4];
	bgfx_effect *m_screen_effects[4];
	std::vector<std::uint32_t> m_views_seen;

	std::map<std::uint32_t, rectangle_packer::packed_rectangle> m_atlas_entries;
	std::vector<rectangle_packer::packable_rectangle> m_atlas_sources;
	rectangle_packer m_atlas_packer;
	std::uint32_t m_white_texels[256];
	std::vector<std::vector<rectangle_packer::packed_rectangle>> m_atlas_bins;
	// this frame's atlas textures and the pixel sequence ids last uploaded
	std::vector<rectangle_packer::packable_rectangle> m_atlas_current;
	std::map<std::uint32_t, std::uint32_t> m_atlas_current_seqids;
	std::map<std::uint32_t, std::uint32_t> m_atlas_seqids;

	std::uint32_t m_window_width[16];
	std::uint32_t m_window_height[16];
	bool m_said_too_large = false;
	std::unique_ptr<bgfx_ortho_view> m_ui_view;
	// Has no initialiser here, unlike m_said_too_large, so the constructor has to set it before
	// the first read. The same holds for the window size arrays and the recording's numbers.
	std::uint32_t m_view_high_water;

	// one texture per screen drawn without a chain, updated in place
	struct screen_texture { bgfx::TextureHandle handle; std::uint16_t width, height; };
	// A bgfx handle is a plain id without a destructor: emptying this vector frees no texture,
	// each handle has to be passed to bgfx::destroy first.
	std::vector<screen_texture> m_screen_textures;

	std::unique_ptr<avi_write> m_rec_writer;
	// Declared ahead of m_rec_bitmap and therefore destroyed after it.
	std::unique_ptr<std::uint8_t[]> m_rec_pixels;
	bitmap_rgb32 m_rec_bitmap;
	bgfx_target *m_rec_target;
	bgfx::TextureHandle m_rec_texture;
	std::unique_ptr<bgfx_ortho_view> m_rec_view;
	std::uint32_t m_rec_width, m_rec_height;
	std::uint32_t m_rec_read_frame;     // the frame that completes the pending read-back, 0 for none

	static bool s_window_set;
	// the host has no display: the renderers draw nothing and own no device
	static bool s_without_display;
	static std::uint32_t s_current_view;
};

#endif // VEXO_OSD_MODULES_RENDER_DRAWBGFX_H
