// The renderer of video "accel": primitive lists drawn through SDL's 2D
// renderer, every textured quad from a cache of SDL textures filled by the
// conversion that measures fastest among those SDL supports.
#ifndef VEXO_OSD_MODULES_RENDER_DRAWSDL2_H
#define VEXO_OSD_MODULES_RENDER_DRAWSDL2_H

#include "copyinfo13.h"
#include "osdwindow.h"

#include <SDL2/SDL.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

class running_machine;

class renderer_sdl2 : public osd_renderer
{
public:
	static constexpr int FORMAT_SUPPORT_SLOTS = 30;

	renderer_sdl2(std::shared_ptr<osd_window> window, int extra_flags);
	~renderer_sdl2() override;

	// loads the GL library that this mode's windows may need; never fails
	static bool init(running_machine &machine);
	// "auto" (or empty) for SDL's default library, else that file
	static void load_gl_library(const std::string &gl_lib);
	// prints the candidates' statistics and frees the lists
	static void exit();

	int create() override;
	render_primitive_list *get_primitives() override;
	int draw(int update) override;
	bool xy_to_render_target(int x, int y, int *xt, int *yt) override;

	void destroy_all_textures();
	// 1 when the SDL renderer can create textures of that format, else 0; asked of SDL once per format
	int RendererSupportsFormat(Uint32 format, Uint32 access, const char *name);

	SDL_Renderer *sdl_renderer() const noexcept { return m_sdl_renderer; }
	int clear_frames() const noexcept { return m_clear_frames; }
	const texture_info *textures() const noexcept { return m_textures; }
	int texture_count() const noexcept { return m_texture_count; }
	osd_dim blit_dim() const noexcept { return m_blit_dim; }
	std::int64_t last_blit_pixels() const noexcept { return m_last_blit_pixels; }

	// the candidate lists, shared by every renderer of the process until exit
	static copy_info_t *blit_info(int format) { return s_blit_info.head(format); }
	static bool blit_info_initialized() noexcept { return s_blit_info_initialized; }

private:
	texture_info *texture_find(const render_primitive &prim, const quad_setup_data &setup);
	texture_info *texture_update(const render_primitive &prim);
	void render_quad(texture_info *texture, const render_primitive &prim, int x, int y);
	void clear_target();
	void free_textures();

	SDL_Renderer *m_sdl_renderer = nullptr;
	int m_clear_frames = 0;
	texture_info *m_textures = nullptr;
	int m_texture_count = 0;
	float m_last_hofs = 0.0f;
	float m_last_vofs = 0.0f;
	int m_width = 0;
	int m_height = 0;
	osd_dim m_largest{ INT_MAX, INT_MAX };
	bool m_said_too_large = false;
	osd_dim m_blit_dim;
	struct format_entry
	{
		Uint32 format;
		int status;
	};
	format_entry m_format_support[FORMAT_SUPPORT_SLOTS] = {};
	std::int64_t m_last_blit_time = 0;
	std::int64_t m_last_blit_pixels = 0;

	static copy_info_lists s_blit_info;
	static bool s_blit_info_initialized;
};

// the SDL blend mode of a render blend mode; an unknown one warns and blends none
int map_blendmode(int blendmode);

#endif // VEXO_OSD_MODULES_RENDER_DRAWSDL2_H
