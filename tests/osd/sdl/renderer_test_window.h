// What the renderers' tests and benchmarks share: SDL video on the x11
// driver, a window of their own over a machine with the list it is given,
// and the fixture list every renderer draws.
#ifndef VEXO_TESTS_OSD_SDL_RENDERER_TEST_WINDOW_H
#define VEXO_TESTS_OSD_SDL_RENDERER_TEST_WINDOW_H

#include "osdwindow.h"
#include "render/render.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace renderer_test {

// Starts SDL's video on the x11 driver; the reason it cannot, or empty.
inline std::string start_x_video()
{
	const char *const display = std::getenv("DISPLAY");
	if (!display || !*display)
		return "no X display";
	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
		return std::string("SDL video: ") + SDL_GetError();
	const char *const driver = SDL_GetCurrentVideoDriver();
	if (!driver || std::strcmp(driver, "x11"))
	{
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		return "not SDL's x11 driver";
	}
	return std::string();
}

// A window with nothing to show, no target and no pointer: what a test
// window needs beyond the base it builds on.
template <typename Base>
class quiet_window : public Base
{
public:
	using Base::Base;
	explicit quiet_window(running_machine &machine) : Base(machine, 0, nullptr, osd_window_config()) { }

	render_target *target() const override { return nullptr; }
	bool fullscreen() const override { return false; }
	osd_dim get_size() override { return { 0, 0 }; }
	void capture_pointer() override { }
	void release_pointer() override { }
	void show_pointer() override { }
	void hide_pointer() override { }
	void update() override { }
	void destroy() override { }
};

class fake_window : public quiet_window<osd_window_t<SDL_Window *>>
{
public:
	fake_window(running_machine &machine, int width, int height, int prescale = 1, Uint32 flags = SDL_WINDOW_OPENGL)
		: quiet_window<osd_window_t<SDL_Window *>>(machine)
	{
		m_prescale = prescale;
		m_platform_window = SDL_CreateWindow("renderer test", 0, 0, width, height, flags);
	}
	~fake_window() override
	{
		if (m_platform_window)
			SDL_DestroyWindow(m_platform_window);
	}

	osd_dim get_size() override
	{
		int width = 0, height = 0;
		SDL_GetWindowSize(m_platform_window, &width, &height);
		return { width, height };
	}
	osd_dim target_minimum_size() const override { return { 320, 240 }; }

	void set_primitives(render_primitive_list *list) { m_primitives = list; }
	void set_index(int index) { m_index = index; }
};

// Over a background, as a target's list starts: a gradient RGB32 texture, a
// blended rectangle over it and an antialiased line, for a 320 x 240 window.
struct fixture_list
{
	std::vector<u32> gradient = std::vector<u32>(64 * 48);
	render_primitive_list list;

	fixture_list()
	{
		for (int y = 0; y < 48; ++y)
			for (int x = 0; x < 64; ++x)
				gradient[y * 64 + x] = u32((x * 4) << 16 | (y * 5) << 8 | ((x + y) * 2));
		render_primitive &background = *list.alloc(render_primitive::QUAD);
		background.bounds = { 0, 0, 320, 240 };
		background.color = { 1.0f, 0.1f, 0.1f, 0.2f };
		list.append(background);
		render_primitive &quad = *list.alloc(render_primitive::QUAD);
		quad.bounds = { 10.3f, 12.6f, 170.2f, 131.4f };
		quad.color = { 1.0f, 1.0f, 1.0f, 1.0f };
		quad.flags = PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32);
		quad.texture = render_texinfo{ .base = gradient.data(), .rowpixels = 64, .width = 64, .height = 48, .palette = nullptr };
		quad.texcoords = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
		list.append(quad);
		render_primitive &rect = *list.alloc(render_primitive::QUAD);
		rect.bounds = { 100, 60, 300, 200 };
		rect.color = { 0.5f, 1.0f, 0.25f, 0.5f };
		rect.flags = PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA);
		list.append(rect);
		render_primitive &line = *list.alloc(render_primitive::LINE);
		line.bounds = { 20, 220, 300, 20 };
		line.color = { 1.0f, 1.0f, 1.0f, 1.0f };
		line.width = 2.0f;
		line.flags = PRIMFLAG_ANTIALIAS(1);
		list.append(line);
	}

	render_primitive &textured_quad() const { return *list.first()->next(); }
};

} // namespace renderer_test

#endif // VEXO_TESTS_OSD_SDL_RENDERER_TEST_WINDOW_H
