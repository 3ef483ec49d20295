// The renderer of each video mode; a renderer joins here when its class lands.
#include "drawbgfx.h"
#include "drawsdl.h"
#include "drawogl.h"
#include "drawsdl2.h"

std::unique_ptr<osd_renderer> osd_renderer::make_for_type(int mode, std::shared_ptr<osd_window> window, int extra_flags)
{
	switch (mode)
	{
	case VIDEO_MODE_BGFX:
		return std::make_unique<renderer_bgfx>(std::move(window));
	case VIDEO_MODE_OPENGL:
		return std::make_unique<renderer_ogl>(std::move(window), extra_flags);
	case VIDEO_MODE_SDL2ACCEL:
		return std::make_unique<renderer_sdl2>(std::move(window), extra_flags);
	case VIDEO_MODE_SOFT:
		return std::make_unique<renderer_sdl1>(std::move(window), extra_flags);
	default:
		return nullptr;
	}
}
