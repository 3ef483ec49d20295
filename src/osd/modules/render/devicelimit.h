// A window larger than the drawing device takes: some drivers fail inside
// their own code on a surface past their limits rather than refuse it, so
// nothing is drawn into one; the window is brought back within the limits
// (one at full screen cannot be), and the first time is said.
//
// Another client may resize the window at any moment, and a software GL
// driver reads the window's size again at its first drawing after a swap,
// when the frame's commands are flushed, long after our reading: a size past
// its limits could come between the two. So the renderer holds the server
// (`server_hold`) from its reading until its first drawing of the frame has
// been flushed, and only then lets the other clients' requests through.
#ifndef VEXO_OSD_MODULES_RENDER_DEVICELIMIT_H
#define VEXO_OSD_MODULES_RENDER_DEVICELIMIT_H

#pragma once

#include "osdwindow.h"

#include "osdcore.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>

// The server held for this process's requests alone, on the connection the
// window's drawing goes through, until release() or the end of the scope;
// nothing on a video driver other than X11.
class server_hold
{
public:
	explicit server_hold(osd_window &window)
	{
		auto *const sdl = dynamic_cast<osd_window_t<SDL_Window *> *>(&window);
		m_window = sdl ? sdl->platform_window() : nullptr;
#if defined(SDL_VIDEO_DRIVER_X11)
		SDL_SysWMinfo info;
		SDL_VERSION(&info.version);
		if (m_window && SDL_GetWindowWMInfo(m_window, &info) && (info.subsystem == SDL_SYSWM_X11))
		{
			m_display = info.info.x11.display;
			m_xwindow = info.info.x11.window;
			XGrabServer(m_display);
		}
#endif
	}
	~server_hold() { release(); }
	server_hold(const server_hold &) = delete;
	server_hold &operator=(const server_hold &) = delete;

	void release()
	{
#if defined(SDL_VIDEO_DRIVER_X11)
		if (m_display)
		{
			XUngrabServer(m_display);
			XFlush(m_display);
			m_display = nullptr;
		}
#endif
	}

	SDL_Window *window() const noexcept { return m_window; }

	// The size the server gives the window now: SDL learns of a resize only
	// when its events are next read, and the driver may meet the new size
	// before that.
	osd_dim server_size(osd_dim known) const
	{
#if defined(SDL_VIDEO_DRIVER_X11)
		if (m_display)
		{
			::Window root;
			int x, y;
			unsigned width, height, border, depth;
			if (XGetGeometry(m_display, m_xwindow, &root, &x, &y, &width, &height, &border, &depth))
				return osd_dim{ std::max(known.width, int(width)), std::max(known.height, int(height)) };
		}
#endif
		return known;
	}

private:
	SDL_Window *m_window = nullptr;
#if defined(SDL_VIDEO_DRIVER_X11)
	Display *m_display = nullptr;
	::Window m_xwindow = 0;
#endif
};

// true while the window is past the largest size: the frame is not drawn, and
// the hold is released before the window is brought back
inline bool window_past_device(osd_window &window, server_hold &hold, osd_dim known, osd_dim largest, const char *renderer, bool &said)
{
	const osd_dim size = hold.server_size(known);
	if ((size.width <= largest.width) && (size.height <= largest.height))
		return false;
	hold.release();
	const osd_dim within{ std::min(size.width, largest.width), std::min(size.height, largest.height) };
	if (!said)
	{
		said = true;
		osd_printf_warning("%s: a %dx%d window is more than the device draws (at most %dx%d); it is drawn again at %dx%d\n",
				renderer, size.width, size.height, largest.width, largest.height, within.width, within.height);
	}
	if (hold.window() && !window.fullscreen())
		SDL_SetWindowSize(hold.window(), within.width, within.height);
	return true;
}

#endif // VEXO_OSD_MODULES_RENDER_DEVICELIMIT_H
