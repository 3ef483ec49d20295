// The renderer of video "soft": primitives drawn on the CPU into a streaming
// SDL texture, optionally at the target's native size and through a YUV
// texture that SDL enlarges.
#ifndef VEXO_OSD_SDL_DRAWSDL_H
#define VEXO_OSD_SDL_DRAWSDL_H

#include "osdwindow.h"

#include <SDL2/SDL.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

class running_machine;

// what the renderer draws into: any window with an SDL window
using sdl_window = osd_window_t<SDL_Window *>;

using yuv_converter = void (*)(const std::uint16_t *bitmap, std::uint8_t *ptr, int pitch, const std::uint32_t *lookup, int width, int height);

struct sdl_scale_mode
{
	const char *name;
	int is_scale;
	int is_yuv;
	int mult_w;
	int mult_h;
	const char *sdl_scale_mode_hint;
	std::uint32_t pixel_format;  // 0: the display's
	yuv_converter yuv_blit;
};

extern const sdl_scale_mode scale_modes[];

// the index of the mode of that exact name, or -1
int drawsdl_scale_mode(const char *name);

void yuv_RGB_to_YV12(const std::uint16_t *bitmap, std::uint8_t *ptr, int pitch, const std::uint32_t *lookup, int width, int height);
void yuv_RGB_to_YV12X2(const std::uint16_t *bitmap, std::uint8_t *ptr, int pitch, const std::uint32_t *lookup, int width, int height);
void yuv_RGB_to_YUY2(const std::uint16_t *bitmap, std::uint8_t *ptr, int pitch, const std::uint32_t *lookup, int width, int height);
void yuv_RGB_to_YUY2X2(const std::uint16_t *bitmap, std::uint8_t *ptr, int pitch, const std::uint32_t *lookup, int width, int height);

class renderer_sdl1 : public osd_renderer
{
public:
	renderer_sdl1(std::shared_ptr<osd_window> window, int extra_flags);
	~renderer_sdl1() override;

	static void init(running_machine &machine);

	int create() override;
	render_primitive_list *get_primitives() override;
	int draw(int update) override;
	bool xy_to_render_target(int x, int y, int *xt, int *yt) override;

	// 0x7FFF-indexed packed Y U Y V words of 5-5-5 pixels
	static std::uint32_t yuv_entry(unsigned red8, unsigned green8, unsigned blue8);
	void yuv_init();
	void yuv_lookup_set(unsigned index, unsigned red, unsigned green, unsigned blue);
	const std::uint32_t *yuv_lookup() const { return m_yuv_lookup.get(); }

	int clear_frames() const noexcept { return m_clear_frames; }
	osd_dim blit_dim() const noexcept { return m_blit_dim; }
	osd_dim texture_size() const noexcept { return m_texture_size; }
	osd_dim drawing_size() const noexcept { return m_drawing_size; }
	int texture_builds() const noexcept { return m_texture_builds; }

private:
	void show_info(const SDL_RendererInfo &info);
	void setup_texture(const osd_dim &size);
	void destroy_all_textures();

	int m_clear_frames = 0;
	SDL_Renderer *m_sdl_renderer = nullptr;
	SDL_Texture *m_texture = nullptr;
	std::unique_ptr<std::uint32_t[]> m_yuv_lookup;
	std::vector<std::uint16_t> m_yuv_buffer;
	int m_last_hofs = 0;
	int m_last_vofs = 0;
	osd_dim m_blit_dim;
	osd_dim m_last_dim;
	osd_dim m_texture_size;
	osd_dim m_drawing_size;
	int m_texture_builds = 0;
	osd_dim m_largest{ INT_MAX, INT_MAX };
	bool m_said_too_large = false;
};

#endif // VEXO_OSD_SDL_DRAWSDL_H
