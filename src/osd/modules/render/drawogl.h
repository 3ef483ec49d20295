// The renderer of video "opengl": primitive lists drawn with fixed-function
// OpenGL into the window's GL context, lines and points in batches, quads
// with their blend modes.
#ifndef VEXO_OSD_MODULES_RENDER_DRAWOGL_H
#define VEXO_OSD_MODULES_RENDER_DRAWOGL_H

#include "osdwindow.h"

#include "ogl_texture.h"

#include <cstdint>
#include <memory>

class osd_gl_context;
class running_machine;
struct ogl_texture_info;
struct glsl_shader_info;
class render_primitive;
class render_container;

class renderer_ogl : public osd_renderer
{
public:
	static constexpr int HASH_SIZE = 1025;
	static constexpr int OVERFLOW_SIZE = 1024;
	static constexpr int MAX_PASSES = 20;

	renderer_ogl(std::shared_ptr<osd_window> window, int extra_flags = 0);
	~renderer_ogl() override;

	static bool init(running_machine &machine);
	static void load_gl_lib(running_machine &machine);
	static void exit();
	// forgets what has been reported, as a fresh process would
	static void reset_process_state() noexcept;
	// the clock that dates each frame's use of a texture (the host's by default)
	static void set_tick_source(std::uint64_t (*ticks)()) noexcept;

	int create() override;
	render_primitive_list *get_primitives() override;
	int draw(int update) override;
	bool xy_to_render_target(int x, int y, int *xt, int *yt) override;

	void destroy_all_textures();

	int max_texture_width() const noexcept { return m_max_texture_width; }
	int max_texture_height() const noexcept { return m_max_texture_height; }
	bool pow2_textures() const noexcept { return m_pow2_textures != 0; }
	bool use_rect_textures() const noexcept { return m_use_rect_textures != 0; }
	bool use_vbo() const noexcept { return m_use_vbo != 0; }
	bool use_pbo() const noexcept { return m_use_pbo != 0; }
	bool use_fbo() const noexcept { return m_use_fbo != 0; }
	bool use_glsl() const noexcept { return m_use_glsl != 0; }
	bool gl_ready() const noexcept { return m_gl_ready != 0; }
	int clear_frames() const noexcept { return m_clear_frames; }
	osd_gl_context *context() const noexcept { return m_context.get(); }
	int texture_count() const noexcept { return int(m_texture_index.size()); }
	const ogl_texture_info *texture_slot(int slot) const noexcept { return m_textures[slot]; }
	const ogl_texture_info *texture_find(const render_primitive &prim) const;
	int upload_count() const noexcept { return m_upload_count; }
	// a smaller limit than the driver's, as a lesser GL would have
	void limit_texture_size(int width, int height) noexcept { m_max_texture_width = width; m_max_texture_height = height; }
	int current_blend() const noexcept { return m_current_blend; }
	int program_count() const noexcept { return m_program_count; }
	int screen_pass() const noexcept { return m_screen_pass; }
	unsigned program(int pass) const noexcept { return m_programs[pass]; }

private:
	void initialize_gl();
	int loadGLExtensions();
	void set_blendmode(int blendmode);
	osd_dim largest_drawn() const;
	ogl_texture_info *texture_update(const render_primitive &prim, int shader_idx);
	ogl_texture_info *texture_create(const render_texinfo &texsource, u32 flags);
	void texture_compute_type_subroutine(const render_texinfo &texsource, ogl_texture_info &texture, u32 flags);
	void texture_compute_size_subroutine(ogl_texture_info &texture, u32 flags, u32 width, u32 height, int &content_width, int &content_height, int &alloc_width, int &alloc_height);
	void texture_compute_size_type(const render_texinfo &texsource, ogl_texture_info &texture, u32 flags);
	void texture_coord_update(ogl_texture_info &texture, const render_primitive &prim, int shader_idx);
	void texture_disable(ogl_texture_info &texture);
	int texture_shader_create(const render_texinfo &texsource, ogl_texture_info &texture, u32 flags);
	void texture_shader_update(ogl_texture_info &texture, render_container *container, int shader_idx);
	void texture_mpass_flip(ogl_texture_info &texture, int shader_idx);
	void texture_pass_objects_free(ogl_texture_info &texture);
	void texture_all_disable();
	void texture_free(int slot);
	int texture_free_slot(std::uint64_t bucket);
	static std::uint64_t texture_compute_hash(const render_texinfo &texture, u32 flags) noexcept;

	int m_clear_frames = 0;
	int m_view_width = 0;
	int m_view_height = 0;
	osd_dim m_blit_dim{ 0, 0 };
	std::unique_ptr<osd_gl_context> m_context;
	int m_gl_ready = 0;
	ogl_texture_info *m_textures[HASH_SIZE + OVERFLOW_SIZE] = {};
	int m_current_blend = 0;
	int m_max_texture_width = 0;
	int m_max_texture_height = 0;
	// the largest viewport and renderbuffer the device reports, 0 when it says none
	int m_max_viewport_width = 0;
	int m_max_viewport_height = 0;
	int m_max_renderbuffer = 0;
	bool m_said_too_large = false;
	int m_pow2_textures = 0;
	int m_use_vbo = 0;
	int m_use_pbo = 0;
	int m_use_fbo = 0;
	int m_use_glsl = 0;
	glsl_shader_info *m_shader_info = nullptr;
	unsigned m_programs[MAX_PASSES] = {};
	int m_program_count = 0;
	int m_screen_pass = 0;
	int m_use_rect_textures = 0;
	int m_reset_state = 0;
	float m_offset_x = 0;
	float m_offset_y = 0;
	int m_state_width = 0;
	int m_state_height = 0;
	float m_quad_vertices[8] = {};

	// the slot of every cached texture by its key
	ogl_texture_index m_texture_index;
	std::uint64_t m_frame_ticks = 0;
	int m_upload_count = 0;

	static bool s_dll_loaded;
	static bool s_shown_video_info;
	static bool s_extensions_once;
	static bool s_shown_too_big;
	static std::uint64_t (*s_ticks)();
};

// gives a GLSL pass framebuffer its texture of that size on that unit; 0, or -1
// with the reason printed
int texture_fbo_create(unsigned unit, unsigned texture, unsigned fbo, int width, int height);

#endif // VEXO_OSD_MODULES_RENDER_DRAWOGL_H
