// The renderer of video "opengl": the per-frame draw loop, the capability
// detection and the loading of the extension entry points.
#include "drawogl.h"

#include "osd_opengl.h"
#include "sdl_gl_context.h"

#include "emucore.h"
#include "render.h"

#include "osdcore.h"
#include "osdfile.h"

#include <cstring>

PFNGLGENBUFFERSPROC pfn_glGenBuffers = nullptr;
PFNGLDELETEBUFFERSPROC pfn_glDeleteBuffers = nullptr;
PFNGLBINDBUFFERPROC pfn_glBindBuffer = nullptr;
PFNGLBUFFERDATAPROC pfn_glBufferData = nullptr;
PFNGLBUFFERSUBDATAPROC pfn_glBufferSubData = nullptr;
PFNGLMAPBUFFERPROC pfn_glMapBuffer = nullptr;
PFNGLUNMAPBUFFERPROC pfn_glUnmapBuffer = nullptr;
PFNGLISFRAMEBUFFEREXTPROC pfn_glIsFramebuffer = nullptr;
PFNGLBINDFRAMEBUFFEREXTPROC pfn_glBindFramebuffer = nullptr;
PFNGLDELETEFRAMEBUFFERSEXTPROC pfn_glDeleteFramebuffers = nullptr;
PFNGLGENFRAMEBUFFERSEXTPROC pfn_glGenFramebuffers = nullptr;
PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC pfn_glCheckFramebufferStatus = nullptr;
PFNGLFRAMEBUFFERTEXTURE2DEXTPROC pfn_glFramebufferTexture2D = nullptr;
PFNGLACTIVETEXTUREARBPROC pfn_glActiveTexture = nullptr;

bool renderer_ogl::s_dll_loaded = false;
bool renderer_ogl::s_shown_video_info = false;
bool renderer_ogl::s_extensions_once = true;

namespace {

template <typename T>
void load_entry(osd_gl_context &context, T &entry, const char *name)
{
	entry = reinterpret_cast<T>(context.getProcAddress(name));
}

bool has_extension(const char *extensions, const char *name)
{
	return extensions && std::strstr(extensions, name);
}

const char *gl_string(GLenum name)
{
	const GLubyte *const text = glGetString(name);
	return text ? reinterpret_cast<const char *>(text) : "";
}

} // anonymous namespace

renderer_ogl::renderer_ogl(std::shared_ptr<osd_window> window, int extra_flags)
	: osd_renderer(std::move(window), FLAG_OPENGL_WINDOW | extra_flags)
{
}

renderer_ogl::~renderer_ogl()
{
	destroy_all_textures();
}

bool renderer_ogl::init(running_machine &machine)
{
	(void)machine;
	s_dll_loaded = true;
	osd_printf_verbose("Using SDL multi-window OpenGL driver (SDL 2.0+)\n");
	return false;
}

void renderer_ogl::load_gl_lib(running_machine &machine)
{
	(void)machine;
	if (!s_dll_loaded)
		s_dll_loaded = true;
}

void renderer_ogl::exit()
{
	for (std::string &name : video_config.glsl_shader_vexo)
		name.clear();
	for (std::string &name : video_config.glsl_shader_screen)
		name.clear();
}

void renderer_ogl::reset_process_state() noexcept
{
	s_shown_video_info = false;
	s_extensions_once = true;
}

int renderer_ogl::create()
{
	auto const window = std::static_pointer_cast<osd_window_t<SDL_Window *>>(assert_window());
	m_context = std::make_unique<sdl_gl_context>(window->platform_window());
	if (const char *const error = m_context->LastErrorMsg())
	{
		osd_printf_error("%s\n", error);
		return 1;
	}
	m_context->SetSwapInterval(video_config.waitvsync ? 1 : 0);

	m_clear_frames = 0;
	m_state_width = 0;
	m_state_height = 0;
	m_gl_ready = 0;
	m_max_texture_width = 64;
	m_max_texture_height = 64;
	initialize_gl();

	m_reset_state = 0;
	osd_printf_verbose("Leave renderer_ogl::create\n");
	return 0;
}

void renderer_ogl::initialize_gl()
{
	const char *const extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
	const bool report = !s_shown_video_info;
	const auto say = [report] (const char *text) { if (report) osd_printf_verbose("%s", text); };

	if (report)
		osd_printf_verbose("OpenGL: %s\nOpenGL: %s\nOpenGL: %s\n", gl_string(GL_VENDOR), gl_string(GL_RENDERER), gl_string(GL_VERSION));

	m_use_rect_textures = 0;
	m_use_glsl = 0;
	m_pow2_textures = 1;
	m_use_vbo = 0;
	m_use_pbo = 0;
	m_use_fbo = 0;

	const bool npot = !video_config.gl_forcepow2texture && has_extension(extensions, "GL_ARB_texture_non_power_of_two");
	if (video_config.gl_texturerect && (has_extension(extensions, "GL_ARB_texture_rectangle") || has_extension(extensions, "GL_EXT_texture_rectangle")))
	{
		say("OpenGL: texture rectangle supported\n");
		if (npot)
		{
			say("OpenGL: non-power-of-2 textures supported (new method)\n");
			m_pow2_textures = 0;
		}
		else
		{
			say("OpenGL: non-power-of-2 textures supported (old method)\n");
			m_use_rect_textures = 1;
		}
	}
	else if (npot)
	{
		say("OpenGL: non-power-of-2 textures supported (new method)\n");
		m_pow2_textures = 0;
	}
	else
	{
		say("OpenGL: forcing power-of-2 textures (creation, not copy)\n");
	}

	if (has_extension(extensions, "GL_ARB_vertex_buffer_object"))
	{
		m_use_vbo = video_config.gl_vbo ? 1 : 0;
		say(m_use_vbo ? "OpenGL: vertex buffer supported\n" : "OpenGL: vertex buffer supported, but disabled\n");
	}

	if (has_extension(extensions, "GL_ARB_pixel_buffer_object"))
	{
		if (m_use_vbo)
		{
			m_use_pbo = video_config.gl_pbo ? 1 : 0;
			say(m_use_pbo ? "OpenGL: pixel buffers supported\n" : "OpenGL: pixel buffers supported, but disabled\n");
		}
		else
		{
			say("OpenGL: pixel buffers supported, but disabled due to disabled vbo\n");
		}
	}
	else
	{
		say("OpenGL: pixel buffers not supported\n");
	}

	if (has_extension(extensions, "GL_EXT_framebuffer_object"))
	{
		m_use_fbo = 1;
		say("OpenGL: framebuffer object supported\n");
	}

	if (has_extension(extensions, "GL_ARB_shader_objects") && has_extension(extensions, "GL_ARB_shading_language_100")
			&& has_extension(extensions, "GL_ARB_vertex_shader") && has_extension(extensions, "GL_ARB_fragment_shader"))
	{
		m_use_glsl = video_config.gl_glsl ? 1 : 0;
		say(m_use_glsl ? "OpenGL: GLSL supported\n" : "OpenGL: GLSL supported, but disabled\n");
	}
	else
	{
		say("OpenGL: GLSL not supported\n");
	}

	if (osd_getenv("SDLVEXO_VMWARE"))
	{
		m_use_rect_textures = 1;
		m_pow2_textures = 1;
	}

	GLint max_size = 0;
	glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
	m_max_texture_width = max_size;
	m_max_texture_height = max_size;
	if (report)
		osd_printf_verbose("OpenGL: max texture size %d x %d\n", m_max_texture_width, m_max_texture_height);

	s_shown_video_info = true;
}

int renderer_ogl::loadGLExtensions()
{
	const bool once = s_extensions_once;
	s_extensions_once = false;
	const auto warn = [once] (const char *text) { if (once) osd_printf_warning("%s", text); };
	const auto say = [once] (const char *text) { if (once) osd_printf_verbose("%s", text); };
	const auto say_filter = [once] () { if (once) osd_printf_verbose("OpenGL: using vid filter: %d\n", video_config.filter); };

	if (!m_use_vbo)
	{
		if (m_use_pbo)
		{
			warn("OpenGL: PBO not supported, no VBO support. (sdlvexo error)\n");
			m_use_pbo = 0;
		}
		if (m_use_glsl)
		{
			warn("OpenGL: GLSL not supported, no VBO support. (sdlvexo error)\n");
			m_use_glsl = 0;
		}
	}

	osd_gl_context &context = *m_context;
	if (m_use_vbo)
	{
		load_entry(context, pfn_glGenBuffers, "glGenBuffers");
		load_entry(context, pfn_glDeleteBuffers, "glDeleteBuffers");
		load_entry(context, pfn_glBindBuffer, "glBindBuffer");
		load_entry(context, pfn_glBufferData, "glBufferData");
		load_entry(context, pfn_glBufferSubData, "glBufferSubData");
	}
	if (m_use_pbo)
	{
		load_entry(context, pfn_glMapBuffer, "glMapBuffer");
		load_entry(context, pfn_glUnmapBuffer, "glUnmapBuffer");
	}
	if (m_use_fbo)
	{
		load_entry(context, pfn_glIsFramebuffer, "glIsFramebufferEXT");
		load_entry(context, pfn_glBindFramebuffer, "glBindFramebufferEXT");
		load_entry(context, pfn_glDeleteFramebuffers, "glDeleteFramebuffersEXT");
		load_entry(context, pfn_glGenFramebuffers, "glGenFramebuffersEXT");
		load_entry(context, pfn_glCheckFramebufferStatus, "glCheckFramebufferStatusEXT");
		load_entry(context, pfn_glFramebufferTexture2D, "glFramebufferTexture2DEXT");
	}

	struct entry_name { bool missing; const char *text; };
	const auto report_missing = [&warn] (const char *head, std::initializer_list<entry_name> entries)
	{
		warn(head);
		for (const entry_name &entry : entries)
			if (entry.missing)
				warn(entry.text);
		warn("\n");
	};

	if (m_use_vbo && (!pfn_glGenBuffers || !pfn_glDeleteBuffers || !pfn_glBindBuffer || !pfn_glBufferData || !pfn_glBufferSubData))
	{
		report_missing("OpenGL: VBO not supported, missing: ", {
				{ !pfn_glGenBuffers, "glGenBuffers, " },
				{ !pfn_glDeleteBuffers, "glDeleteBuffers" },
				{ !pfn_glBindBuffer, "glBindBuffer, " },
				{ !pfn_glBufferData, "glBufferData, " },
				{ !pfn_glBufferSubData, "glBufferSubData, " } });
		m_use_vbo = 0;
		warn("OpenGL: PBO not supported, no VBO support.\n");
		m_use_pbo = 0;
	}

	if (m_use_pbo && (!pfn_glMapBuffer || !pfn_glUnmapBuffer))
	{
		m_use_pbo = 0;
		report_missing("OpenGL: PBO not supported, missing: ", {
				{ !pfn_glMapBuffer, "glMapBuffer, " },
				{ !pfn_glUnmapBuffer, "glUnmapBuffer, " } });
	}

	if (m_use_fbo && (!pfn_glIsFramebuffer || !pfn_glBindFramebuffer || !pfn_glDeleteFramebuffers
			|| !pfn_glGenFramebuffers || !pfn_glCheckFramebufferStatus || !pfn_glFramebufferTexture2D))
	{
		m_use_fbo = 0;
		report_missing("OpenGL: FBO not supported, missing: ", {
				{ !pfn_glIsFramebuffer, "pfn_glIsFramebuffer, " },
				{ !pfn_glBindFramebuffer, "pfn_glBindFramebuffer, " },
				{ !pfn_glDeleteFramebuffers, "pfn_glDeleteFramebuffers, " },
				{ !pfn_glGenFramebuffers, "pfn_glGenFramebuffers, " },
				{ !pfn_glCheckFramebufferStatus, "pfn_glCheckFramebufferStatus, " },
				{ !pfn_glFramebufferTexture2D, "pfn_glFramebufferTexture2D, " } });
	}

	if (m_use_vbo)
		say("OpenGL: VBO supported\n");
	else
		warn("OpenGL: VBO not supported\n");
	if (m_use_pbo)
		say("OpenGL: PBO supported\n");
	else
		warn("OpenGL: PBO not supported\n");
	if (m_use_fbo)
		say("OpenGL: FBO supported\n");
	else
		warn("OpenGL: FBO not supported\n");

	if (!m_use_glsl)
	{
		say_filter();
		return 0;
	}

	load_entry(context, pfn_glActiveTexture, "glActiveTextureARB");
	if (!pfn_glActiveTexture)
	{
		warn("OpenGL: GLSL disabled, glActiveTexture(ARB) not supported\n");
		m_use_glsl = 0;
		say_filter();
		return 0;
	}

	// the GLSL shader sets are not part of this build yet: GLSL stays off as
	// it does when the built-in programs cannot be instantiated
	m_shader_info = nullptr;
	m_use_glsl = 0;
	warn("OpenGL: GLSL supported, but shader instantiation failed - disabled\n");
	say_filter();
	return 0;
}

void renderer_ogl::destroy_all_textures()
{
	m_shader_info = nullptr;
	m_program_count = 0;
	m_screen_pass = 0;
	m_gl_ready = 0;
}

ogl_texture_info *renderer_ogl::texture_update(const render_primitive &prim, int shader_idx)
{
	// textured quads come with the texture cache; until then a quad draws in
	// its colour alone
	(void)prim;
	(void)shader_idx;
	return nullptr;
}

render_primitive_list *renderer_ogl::get_primitives()
{
	auto const window = try_getwindow();
	if (!window)
		return nullptr;
	const osd_dim size = window->get_size();
	if (!(size == m_blit_dim))
	{
		m_blit_dim = size;
		set_flags(FLAG_CHANGED);
	}
	if ((m_blit_dim.width == 0) || (m_blit_dim.height == 0))
		return nullptr;
	render_target *const target = window->target();
	if (!target)
		return nullptr;
	target->set_bounds(m_blit_dim.width, m_blit_dim.height, window->pixel_aspect());
	return &target->get_primitives();
}

void renderer_ogl::set_blendmode(int blendmode)
{
	if (blendmode == m_current_blend)
		return;
	switch (blendmode)
	{
	case BLENDMODE_NONE:
		glDisable(GL_BLEND);
		break;
	case BLENDMODE_ALPHA:
		glEnable(GL_BLEND);
		glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
		break;
	case BLENDMODE_RGB_MULTIPLY:
		glEnable(GL_BLEND);
		glBlendFunc(GL_DST_COLOR, GL_ZERO);
		break;
	case BLENDMODE_ADD:
		glEnable(GL_BLEND);
		glBlendFunc(GL_SRC_ALPHA, GL_ONE);
		break;
	default:
		break;
	}
	m_current_blend = blendmode;
}

int renderer_ogl::draw(int update)
{
	(void)update;
	auto const window = assert_window();
	const osd_dim size = window->get_size();
	if (has_flags(FLAG_CHANGED) || (size.width != m_view_width) || (size.height != m_view_height))
	{
		destroy_all_textures();
		clear_flags(FLAG_CHANGED);
		m_view_width = size.width;
		m_view_height = size.height;
		m_clear_frames = 3;
		m_reset_state = 1;
	}

	m_context->MakeCurrent();

	if (m_reset_state)
	{
		glShadeModel(GL_SMOOTH);
		glClearColor(0, 0, 0, 0);
		glClearDepth(1.0);
		glEnable(GL_DEPTH_TEST);
		glDepthFunc(GL_LEQUAL);
		glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
	}

	if ((m_clear_frames > 0) || has_flags(FLAG_VECTOR_SCREEN))
	{
		glClear(GL_COLOR_BUFFER_BIT);
		--m_clear_frames;
	}

	bool set_state = true;
	if (!m_gl_ready)
		loadGLExtensions();
	else if ((m_state_width == m_view_width) && (m_state_height == m_view_height))
		set_state = false;
	if (set_state)
	{
		m_state_width = m_view_width;
		m_state_height = m_view_height;
		glDisable(GL_DEPTH_TEST);
		glEnable(GL_LINE_SMOOTH);
		glEnable(GL_POINT_SMOOTH);
		glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
		glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
		glEnable(GL_BLEND);
		glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
		m_current_blend = BLENDMODE_ALPHA;
		glLineWidth(video_config.beam_width);
		glPointSize(video_config.beam_width);
		glViewport(0, 0, m_view_width, m_view_height);
		glMatrixMode(GL_PROJECTION);
		glLoadIdentity();
		glOrtho(0.0, GLdouble(m_view_width), GLdouble(m_view_height), 0.0, 0.0, -1.0);
		glMatrixMode(GL_MODELVIEW);
		glLoadIdentity();
		if (!m_gl_ready)
		{
			glEnableClientState(GL_VERTEX_ARRAY);
			glVertexPointer(2, GL_FLOAT, 0, m_quad_vertices);
			m_gl_ready = 1;
		}
	}

	m_offset_y = video_config.centerv ? float(m_view_height - m_blit_dim.height) * 0.5f : 0.0f;
	m_offset_x = video_config.centerh ? float(m_view_width - m_blit_dim.width) * 0.5f : 0.0f;
	const float hofs = m_offset_x;
	const float vofs = m_offset_y;

	if (render_primitive_list *const list = window->primitives())
	{
		enum { BATCH_NONE, BATCH_LINES, BATCH_POINTS } batch = BATCH_NONE;
		list->acquire_lock();
		try
		{
			for (const render_primitive *prim = list->first(); prim; prim = prim->next())
			{
				switch (prim->type)
				{
				case render_primitive::LINE:
				{
					const bool point = (prim->bounds.x1 == prim->bounds.x0) && (prim->bounds.y1 == prim->bounds.y0);
					const auto kind = point ? BATCH_POINTS : BATCH_LINES;
					if (batch != kind)
					{
						if (batch != BATCH_NONE)
							glEnd();
						set_blendmode(int(PRIMFLAG_GET_BLENDMODE(prim->flags)));
						glColor4f(prim->color.r, prim->color.g, prim->color.b, prim->color.a);
						glLineWidth(prim->width);
						glBegin(point ? GL_POINTS : GL_LINES);
						batch = kind;
					}
					else
					{
						glColor4f(prim->color.r, prim->color.g, prim->color.b, prim->color.a);
					}
					glVertex2f(prim->bounds.x0 + hofs, prim->bounds.y0 + vofs);
					if (!point)
						glVertex2f(prim->bounds.x1 + hofs, prim->bounds.y1 + vofs);
					break;
				}

				case render_primitive::QUAD:
				{
					if (batch != BATCH_NONE)
					{
						glEnd();
						batch = BATCH_NONE;
					}
					glColor4f(prim->color.r, prim->color.g, prim->color.b, prim->color.a);
					set_blendmode(int(PRIMFLAG_GET_BLENDMODE(prim->flags)));
					texture_update(*prim, 0);
					const float x0 = prim->bounds.x0 + hofs, y0 = prim->bounds.y0 + vofs;
					const float x1 = prim->bounds.x1 + hofs, y1 = prim->bounds.y1 + vofs;
					const float vertices[8] = { x0, y0, x1, y0, x1, y1, x0, y1 };
					std::memcpy(m_quad_vertices, vertices, sizeof(vertices));
					glDrawArrays(GL_QUADS, 0, 4);
					break;
				}

				default:
					throw emu_fatalerror("Unexpected render_primitive type");
				}
			}
		}
		catch (...)
		{
			if (batch != BATCH_NONE)
				glEnd();
			list->release_lock();
			throw;
		}
		if (batch != BATCH_NONE)
			glEnd();
		list->release_lock();
	}

	m_reset_state = 0;
	m_context->SwapBuffer();
	return 0;
}

bool renderer_ogl::xy_to_render_target(int x, int y, int *xt, int *yt)
{
	*xt = int(float(x) - m_offset_x);
	*yt = int(float(y) - m_offset_y);
	return (*xt >= 0) && (*xt < m_blit_dim.width) && (*yt >= 0) && (*yt < m_blit_dim.height);
}
