// A window the host dispatcher takes as its focus window the way a run's
// window becomes it: an SDL window, listed with the OS interface, named by a
// focus-gained window event. Its render target is the window's client area.
#ifndef VEXO_TESTS_OSD_SDL_INPUT_FOCUS_WINDOW_H
#define VEXO_TESTS_OSD_SDL_INPUT_FOCUS_WINDOW_H

#include "osdobj_common.h"
#include "sdlevents.h"
#include "window.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace input_test {

// a renderer that draws nothing and maps the window's client area one to one
class client_area_renderer : public osd_renderer
{
public:
	client_area_renderer(std::shared_ptr<osd_window> window, int width, int height) :
		osd_renderer(std::move(window), 0), m_width(width), m_height(height)
	{
	}

	int create() override { return 0; }
	render_primitive_list *get_primitives() override { return nullptr; }
	int draw(int) override { return 0; }
	bool xy_to_render_target(int x, int y, int *xt, int *yt) override
	{
		if ((x < 0) || (y < 0) || (x >= m_width) || (y >= m_height))
			return false;
		*xt = x;
		*yt = y;
		return true;
	}

private:
	const int m_width;
	const int m_height;
};

class focus_window : public sdl_window_info
{
public:
	focus_window(running_machine &machine, int width, int height) : sdl_window_info(machine, 0, nullptr, nullptr)
	{
		m_platform_window = SDL_CreateWindow("input test", 0, 0, width, height, SDL_WINDOW_SHOWN);
	}
	~focus_window() override
	{
		m_renderer.reset();
		if (m_platform_window)
			SDL_DestroyWindow(m_platform_window);
	}

	void map_client_area(int width, int height)
	{
		m_renderer = std::make_unique<client_area_renderer>(shared_from_this(), width, height);
	}
};

// SDL's video for the windows of one test: the X server when there is one, else the dummy driver
class video_scope
{
public:
	video_scope()
	{
		const char *const display = std::getenv("DISPLAY");
		if ((!display || !*display) && !std::getenv("SDL_VIDEODRIVER"))
			setenv("SDL_VIDEODRIVER", "dummy", 1);
		m_started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
		if (!m_started)
			m_error = SDL_GetError();
	}
	~video_scope()
	{
		release_focus();
		if (m_started)
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
	}
	video_scope(const video_scope &) = delete;
	video_scope &operator=(const video_scope &) = delete;

	bool started() const { return m_started; }
	const std::string &error() const { return m_error; }

	// a window of that size becomes the dispatcher's focus window
	std::shared_ptr<focus_window> give_focus(running_machine &machine, int width = 200, int height = 100)
	{
		m_window = std::make_shared<focus_window>(machine, width, height);
		m_window->map_client_area(width, height);
		osd_common_t::s_window_list.push_back(m_window);
		SDL_Event event{};
		event.type = SDL_WINDOWEVENT;
		event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
		event.window.windowID = SDL_GetWindowID(m_window->platform_window());
		SDL_PushEvent(&event);
		sdl_event_manager::instance().process_events(machine);
		return m_window;
	}

	void release_focus()
	{
		if (!m_window)
			return;
		sdl_event_manager::instance().forget_window(m_window.get());
		osd_common_t::s_window_list.clear();
		m_window.reset();
	}

private:
	bool m_started = false;
	std::string m_error;
	std::shared_ptr<focus_window> m_window;
};

} // namespace input_test

#endif // VEXO_TESTS_OSD_SDL_INPUT_FOCUS_WINDOW_H
