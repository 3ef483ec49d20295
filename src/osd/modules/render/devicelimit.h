// A window larger than the drawing device takes: some drivers fail inside
// their own code on a surface past their limits rather than refuse it, so
// nothing is drawn into one; the window is brought back within the limits
// (one at full screen cannot be), and the first time is said.
#ifndef VEXO_OSD_MODULES_RENDER_DEVICELIMIT_H
#define VEXO_OSD_MODULES_RENDER_DEVICELIMIT_H

#pragma once

#include "osdwindow.h"

#include "osdcore.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>

// The size the server gives the window now: SDL learns of a resize only when
// its events are next read, and the driver may meet the new size before that.
inline osd_dim server_window_size(SDL_Window *window, osd_dim known)
{
#if defined(SDL_VIDEO_DRIVER_X11)
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (window && SDL_GetWindowWMInfo(window, &info) && (info.subsystem == SDL_SYSWM_X11))
	{
		Window root;
		int x, y;
		unsigned width, height, border, depth;
		if (XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &width, &height, &border, &depth))
			return osd_dim{ std::max(known.width, int(width)), std::max(known.height, int(height)) };
	}
#else
	(void)window;
#endif
	return known;
}

// true while the window is past the largest size: the frame is not drawn
inline bool window_past_device(osd_window &window, osd_dim known, osd_dim largest, const char *renderer, bool &said)
{
	auto *const sdl = dynamic_cast<osd_window_t<SDL_Window *> *>(&window);
	const osd_dim size = server_window_size(sdl ? sdl->platform_window() : nullptr, known);
	if ((size.width <= largest.width) && (size.height <= largest.height))
		return false;
	const osd_dim within{ std::min(size.width, largest.width), std::min(size.height, largest.height) };
	if (!said)
	{
		said = true;
		osd_printf_warning("%s: a %dx%d window is more than the device draws (at most %dx%d); it is drawn again at %dx%d\n",
				renderer, size.width, size.height, largest.width, largest.height, within.width, within.height);
	}
	if (sdl && sdl->platform_window() && !window.fullscreen())
		SDL_SetWindowSize(sdl->platform_window(), within.width, within.height);
	return true;
}

#endif // VEXO_OSD_MODULES_RENDER_DEVICELIMIT_H
