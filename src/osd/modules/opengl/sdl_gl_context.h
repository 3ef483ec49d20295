// The GL context of an OpenGL-capable SDL window.
#ifndef VEXO_OSD_MODULES_OPENGL_SDL_GL_CONTEXT_H
#define VEXO_OSD_MODULES_OPENGL_SDL_GL_CONTEXT_H

#include "osd_opengl.h"

#include <SDL2/SDL.h>

class sdl_gl_context : public osd_gl_context
{
public:
	explicit sdl_gl_context(SDL_Window *window);
	~sdl_gl_context() override;
	// The destructor deletes m_context, so a copy would delete the same context a second time.
	sdl_gl_context(const sdl_gl_context &) = delete;
	sdl_gl_context &operator=(const sdl_gl_context &) = delete;

	void MakeCurrent() override;
	const char *LastErrorMsg() override;
	void *getProcAddress(const char *name) override;
	void SetSwapInterval(int interval) override;
	void SwapBuffer() override;

private:
	SDL_GLContext m_context = nullptr;
	// Borrowed, not owned: the destructor leaves the window alone, and it has to exist whenever
	// MakeCurrent() or SwapBuffer() is called.
	SDL_Window *m_window;
	char m_error[256] = {};
};

#endif // VEXO_OSD_MODULES_OPENGL_SDL_GL_CONTEXT_H
