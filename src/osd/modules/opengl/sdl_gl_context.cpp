// The GL context of an OpenGL-capable SDL window.
#include "sdl_gl_context.h"

#include <cstdio>

sdl_gl_context::sdl_gl_context(SDL_Window *window) : m_window(window)
{
	m_context = SDL_GL_CreateContext(window);
	// A failed creation does not throw: it leaves m_context null and the reason in m_error, so the
	// caller has to ask LastErrorMsg() before using the context.
	if (!m_context)
		std::snprintf(m_error, sizeof(m_error), "OpenGL not supported on this driver: %s", SDL_GetError());
}

sdl_gl_context::~sdl_gl_context()
{
	if (m_context)
		SDL_GL_DeleteContext(m_context);
}

void sdl_gl_context::MakeCurrent()
{
	SDL_GL_MakeCurrent(m_window, m_context);
}

const char *sdl_gl_context::LastErrorMsg()
{
	// m_error starts zeroed and only a failed creation fills it.
	return m_error[0] ? m_error : nullptr;
}

void *sdl_gl_context::getProcAddress(const char *name)
{
	return SDL_GL_GetProcAddress(name);
}

void sdl_gl_context::SetSwapInterval(int interval)
{
	SDL_GL_SetSwapInterval(interval);
}

void sdl_gl_context::SwapBuffer()
{
	SDL_GL_SwapWindow(m_window);
}
