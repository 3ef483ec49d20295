// The renderer of video "opengl": the per-frame draw loop, the capability
// detection and the loading of the extension entry points.
#include "drawogl.h"

#include "devicelimit.h"
#include "osd_opengl.h"
#include "gl_shader_tool.h"
#include "glsl_shader_sets.h"
#include "sdl_gl_context.h"

#include "emucore.h"
#include "render/render.h"

#include "osdcore.h"
#include "osdfile.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The default behind s_ticks. draw reads the source once a frame, and texture_create compares the
// differences with osd_ticks_per_second.
std::uint64_t host_ticks()
{
	return osd_ticks();
}

} // anonymous namespace

// These pointers are shared by every renderer in the process and stay null until loadGLExtensions
// fills them, which it does only for features that are switched on. Test the matching m_use_ flag
// before calling through one.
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

// The capacity has to be nearly twice the number of texture slots, so the index stays about half
// empty even with every slot in use. For 768 slots it would have to be at least 1534, as 1534 / 2
// + 1 = 768.
static_assert(ogl_texture_index::CAPACITY / 2 + 1 >= renderer_ogl::HASH_SIZE + renderer_ogl::OVERFLOW_SIZE, "the index must keep every slot with room to spare");

bool renderer_ogl::s_dll_loaded = false;
bool renderer_ogl::s_shown_video_info = false;
// True until the first loadGLExtensions of the process. Later windows and reloads do the same
// work, but most of their messages are left out.
bool renderer_ogl::s_extensions_once = true;
bool renderer_ogl::s_shown_too_big = false;
std::uint64_t (*renderer_ogl::s_ticks)() = host_ticks;

namespace {

// The cast takes its type from the pointer being filled, so the declaration above decides the
// signature. A null result is stored as it is; loadGLExtensions looks for nulls afterwards.
template <typename T>
void load_entry(osd_gl_context &context, T &entry, const char *name)
{
	entry = reinterpret_cast<T>(context.getProcAddress(name));
}

// A null extension string, which glGetString gives on failure, counts as having no extension at
// all.
bool has_extension(const char *extensions, const char *name)
{
	return extensions && std::strstr(extensions, name);
}

// glGetString can return null, and a null must not reach a %s in printf, so an empty text takes
// its place.
const char *gl_string(GLenum name)
{
	const GLubyte *const text = glGetString(name);
	return text ? reinterpret_cast<const char *>(text) : "";
}

} // anonymous namespace

// the window's extra flags are not taken: this renderer's are exactly its own
renderer_ogl::renderer_ogl(std::shared_ptr<osd_window> window, int extra_flags)
	: osd_renderer(std::move(window), FLAG_OPENGL_WINDOW)
{
	(void)extra_flags;
}

// destroy_all_textures does nothing when GL was never made ready or the window is already gone.
// The loop then frees the remaining records without any GL call; after a full teardown it finds
// only null slots.
renderer_ogl::~renderer_ogl()
{
	destroy_all_textures();
	// with the window gone first the GL objects go with the context; the records are ours
	for (ogl_texture_info *&texture : m_textures)
	{
		// Only a conversion buffer made by texture_create is freed. The pixels of a direct texture
		// point into the bitmap the primitive brought, and those of a dynamic one into a mapped
		// buffer.
		if (texture && texture->pixels_owned)
			delete[] texture->pixels;
		delete texture;
		texture = nullptr;
	}
}

bool renderer_ogl::init(running_machine &machine)
{
	(void)machine;
	s_dll_loaded = true;
	osd_printf_verbose("Using SDL multi-window OpenGL driver (SDL 2.0+)\n");
	return false;
}

// Loads nothing itself: the entry points are looked up through a context, so they wait for
// loadGLExtensions on the first drawn frame.
void renderer_ogl::load_gl_lib(running_machine &machine)
{
	(void)machine;
	if (!s_dll_loaded)
		s_dll_loaded = true;
}

// The shader names sit in the global video_config and would outlive this renderer. Once they are
// cleared, a later loadGLExtensions finds every numbered slot unset.
void renderer_ogl::exit()
{
	for (std::string &name : video_config.glsl_shader_vexo)
		name.clear();
	for (std::string &name : video_config.glsl_shader_screen)
		name.clear();
}

// Puts the process-wide flags back to their starting values, so the next renderer reports its
// capabilities again. It leaves the loaded entry points and the tick source alone.
void renderer_ogl::reset_process_state() noexcept
{
	s_shown_video_info = false;
	s_extensions_once = true;
	s_shown_too_big = false;
	glsl_shader_feature = GLSL_SHADER_FEAT_PLAIN;
}

// A null source restores the host's clock. A replacement has to count in the units of
// osd_ticks_per_second, because the age of a texture is measured against that.
void renderer_ogl::set_tick_source(std::uint64_t (*ticks)()) noexcept
{
	s_ticks = ticks ? ticks : host_ticks;
}

// Makes the context first, as the capability queries in initialize_gl need it. Returns 1 if the
// context reports an error and 0 on success. Extension loading and the drawing state are left to
// the first draw, which sees m_gl_ready at 0.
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

// Turns the extension string and the user's options into the m_use_ flags. Only create calls it,
// and loadGLExtensions can only switch these flags off, so a feature dropped there stays off until
// the renderer is created again. Detection runs each time; just the reporting is limited to the
// first time in the process.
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

	// Textures of any size are preferred. The rectangle target is chosen only if that extension is
	// absent or overruled by gl_forcepow2texture, and with neither available m_pow2_textures stays
	// 1.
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
			// m_pow2_textures stays 1 beside this on purpose: plain textures use the rectangle
			// target at their own size, but shader textures remain GL_TEXTURE_2D and still need
			// powers of two.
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
		// Pixel buffers are created, bound and filled through the vertex buffer entry points, so
		// they cannot be used without them.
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

	// The mere presence of the variable counts, whatever its value. It overrides the choice made
	// from the extensions above.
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
	// This query writes two values, width and height, so it needs an array of two.
	GLint viewport[2] = { 0, 0 };
	glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
	m_max_viewport_width = viewport[0];
	m_max_viewport_height = viewport[1];
	// a GL without framebuffer objects refuses the name and leaves the value
	GLint renderbuffer = 0;
	glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &renderbuffer);
	// Takes the error of a refused query out of the queue, so that a later glGetError does not
	// report it. The limit of 8 ends the loop even if GL keeps returning an error.
	for (int i = 0; (i < 8) && (glGetError() != GL_NO_ERROR); ++i) { }
	m_max_renderbuffer = renderbuffer;

	s_shown_video_info = true;
}

// Runs from draw whenever m_gl_ready is 0, that is on the first frame and after each
// destroy_all_textures. It loads the entry points, drops each feature whose entries are missing,
// then builds the list of shader programs. It returns 0 on every path; the outcome is in the
// m_use_ flags, m_program_count and m_screen_pass.
int renderer_ogl::loadGLExtensions()
{
	const bool once = s_extensions_once;
	s_extensions_once = false;
	const auto warn = [once] (const char *text) { if (once) osd_printf_warning("%s", text); };
	const auto say = [once] (const char *text) { if (once) osd_printf_verbose("%s", text); };
	const auto say_filter = [once] () { if (once) osd_printf_verbose("OpenGL: using vid filter: %d\n", video_config.filter); };

	if (!m_use_vbo)
	{
		// what the user turned off is said as such, not as the host's lack
		const char *const why = video_config.gl_vbo ? "no VBO support" : "VBO is off (-nogl_vbo)";
		if (m_use_pbo)
		{
			warn(util::string_format("OpenGL: PBO not used: %s\n", why).c_str());
			m_use_pbo = 0;
		}
		if (m_use_glsl)
		{
			warn(util::string_format("OpenGL: GLSL not used: %s\n", why).c_str());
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
	// Joins the head, the names of the missing entries and a line end into one line of output
	// through separate warnings.
	const auto report_missing = [&warn] (const char *head, std::initializer_list<entry_name> entries)
	{
		warn(head);
		for (const entry_name &entry : entries)
			if (entry.missing)
				warn(entry.text);
		warn("\n");
	};

	// One missing entry is enough to give up vertex buffers, and pixel buffers go with them
	// because they share these functions.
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
	else if (!video_config.gl_vbo)
		say("OpenGL: VBO off (-nogl_vbo)\n");
	else
		warn("OpenGL: VBO not supported\n");
	if (m_use_pbo)
		say("OpenGL: PBO supported\n");
	else if (!video_config.gl_pbo || !video_config.gl_vbo)
		say(video_config.gl_pbo ? "OpenGL: PBO off (it needs VBO, off by -nogl_vbo)\n" : "OpenGL: PBO off (-nogl_pbo)\n");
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

	// Looked up only when GLSL is still on. texture_update and texture_all_disable select texture
	// units through it, so without it GLSL is given up.
	load_entry(context, pfn_glActiveTexture, "glActiveTextureARB");
	if (!pfn_glActiveTexture)
	{
		warn("OpenGL: GLSL disabled, glActiveTexture(ARB) not supported\n");
		m_use_glsl = 0;
		say_filter();
		return 0;
	}

	// Has to come before any shader is added, since the glsl_shader_add_ calls below take the
	// result.
	m_shader_info = glsl_shader_init(m_context.get());
	if (!m_shader_info)
	{
		m_use_glsl = 0;
		warn("OpenGL: GLSL supported, but shader instantiation failed - disabled\n");
		say_filter();
		return 0;
	}

	// Shader textures are made only at scale 1, so a prescale of 2 would leave the programs
	// without a screen texture to work on.
	if (assert_window()->prescale() != 1)
	{
		m_use_glsl = 0;
		warn("OpenGL: GLSL supported, but disabled due to: prescale !=1 \n");
		say_filter();
		return 0;
	}

	// This changes the global setting, not a copy: screen textures that texture_create makes from
	// here on are sampled with GL_NEAREST. Filtering is left to the shader programs.
	video_config.filter = 0;
	glsl_shader_feature = GLSL_SHADER_FEAT_PLAIN;
	m_program_count = 0;
	m_screen_pass = 0;

	// the numbered options fill their own slots: an unset one leaves a gap
	for (int i = 0; i < 10; ++i)
	{
		const std::string &name = video_config.glsl_shader_vexo[i];
		if (name.empty())
			continue;
		// A second pass has to read what the first one drew, which takes a framebuffer object.
		// Without one, only a single bitmap shader is kept.
		if (!m_use_fbo && (m_program_count == 1))
		{
			if (once)
				osd_printf_verbose("OpenGL: GLSL multipass not supported, due to unsupported FBO. Skipping followup shader\n");
			break;
		}
		if (glsl_shader_add_vexobm(m_shader_info, name.c_str(), m_program_count))
		{
			osd_printf_error("OpenGL: GLSL loading vexo bitmap shader %d failed (%s)\n", i, name.c_str());
		}
		else
		{
			glsl_shader_feature = GLSL_SHADER_FEAT_CUSTOM;
			if (once)
				osd_printf_verbose("OpenGL: GLSL using vexo bitmap shader filter %d: '%s'\n", m_program_count, name.c_str());
			// Ends up as the index of the last bitmap shader that loaded. A shader that fails does
			// not advance m_program_count, so the programs stay numbered without gaps even when
			// the options have them.
			m_screen_pass = m_program_count;
			++m_program_count;
		}
	}

	if ((video_config.glsl_shader_screen_count > 0) && (m_program_count == 0))
	{
		osd_printf_verbose("OpenGL: GLSL cannot use screen bitmap shader without bitmap shader\n");
	}
	else
	{
		for (int i = 0; m_use_fbo && (i < 10); ++i)
		{
			const std::string &name = video_config.glsl_shader_screen[i];
			if (name.empty())
				continue;
			// Screen shaders are numbered from 0 after the bitmap shaders. With two bitmap shaders
			// loaded, m_screen_pass is 1 and m_program_count 2, so the first screen shader gets 2
			// - 1 - 1 = 0 and the next one 1.
			if (glsl_shader_add_scrn(m_shader_info, name.c_str(), m_program_count - 1 - m_screen_pass))
			{
				osd_printf_error("OpenGL: GLSL loading screen bitmap shader %d failed (%s)\n", i, name.c_str());
			}
			else
			{
				if (once)
					osd_printf_verbose("OpenGL: GLSL using screen bitmap shader filter %d: '%s'\n", m_program_count, name.c_str());
				++m_program_count;
			}
		}
	}

	// Reached with no program when no custom shader was named or none loaded. A filter number from
	// 0 to 2 then selects a built-in shader as the single pass.
	if ((m_program_count == 0) && (video_config.gl_glsl_filter >= 0) && (video_config.gl_glsl_filter <= 2))
	{
		glsl_shader_feature = video_config.gl_glsl_filter;
		m_program_count = 1;
		m_screen_pass = 0;
		if (once)
			osd_printf_verbose("OpenGL: GLSL using shader filter '%s', idx: %d, num %d (vid filter: %d)\n",
					glsl_shader_get_filter_name_vexobm(glsl_shader_feature), glsl_shader_feature, m_program_count, video_config.filter);
	}
	return 0;
}

// Frees every GL object of this renderer and clears m_gl_ready, which makes the next draw load the
// extensions and set the state again. Without a ready GL or a window it returns early, having
// touched nothing. It takes the primitive list's lock, so draw calls it before taking that lock
// itself.
void renderer_ogl::destroy_all_textures()
{
	if (!m_gl_ready)
		return;
	auto const window = try_getwindow();
	if (!window)
		return;
	// GL calls act on the current context, and with several windows that may be another one's.
	m_context->MakeCurrent();
	render_primitive_list *const list = window->primitives();
	if (list)
		list->acquire_lock();
	glFinish();
	texture_all_disable();
	glFinish();
	glDisableClientState(GL_VERTEX_ARRAY);
	for (int slot = 0; slot < HASH_SIZE + OVERFLOW_SIZE; ++slot)
		texture_free(slot);
	// The index maps keys to slot numbers. An entry left behind would lead texture_update to a
	// slot that is now null.
	m_texture_index.clear();
	// also after GLSL was turned off once the built-in programs were made
	if (m_shader_info)
		glsl_shader_free(m_shader_info);
	m_shader_info = nullptr;
	m_program_count = 0;
	m_screen_pass = 0;
	m_gl_ready = 0;
	if (list)
		list->release_lock();
}

// Frees the slot but not its entry in m_texture_index: the caller has to erase the key, as
// texture_create does, or clear the index, as destroy_all_textures does. The renderer's context
// has to be current.
void renderer_ogl::texture_free(int slot)
{
	ogl_texture_info *const texture = m_textures[slot];
	if (!texture)
		return;
	m_textures[slot] = nullptr;
	if (m_use_vbo && texture->tex_coord_vbo)
	{
		pfn_glDeleteBuffers(1, &texture->tex_coord_vbo);
		texture->tex_coord_vbo = 0;
	}
	if (m_use_pbo && texture->pbo_name)
	{
		pfn_glDeleteBuffers(1, &texture->pbo_name);
		texture->pbo_name = 0;
	}
	texture_pass_objects_free(*texture);
	glDeleteTextures(1, &texture->gl_name);
	if (texture->pixels_owned)
		delete[] texture->pixels;
	delete texture;
}

// Only picks the preferred slot; lookups go through m_texture_index. The shift drops the low 8
// bits, so of the flags just bits 8 to 11 count. A base of 0x1000 with flags 0x300 gives 0x1300 >>
// 8 = 19 before the modulo.
std::uint64_t renderer_ogl::texture_compute_hash(const render_texinfo &texture, u32 flags) noexcept
{
	return ((std::uint64_t(reinterpret_cast<std::uintptr_t>(texture.base)) ^ (flags & 0xff0)) >> 8) % HASH_SIZE;
}

// A pure lookup: it makes no GL call, creates nothing and does not renew last_used. Returns null
// for a texture that was not drawn yet or has been freed.
const ogl_texture_info *renderer_ogl::texture_find(const render_primitive &prim) const
{
	const int slot = m_texture_index.find(ogl_texture_key::of(prim.texture, prim.flags));
	return (slot >= 0) ? m_textures[slot] : nullptr;
}

// Chooses how the pixels travel and which target holds them. It reads format and both scales, so
// texture_create sets those first.
void renderer_ogl::texture_compute_type_subroutine(const render_texinfo &texsource, ogl_texture_info &texture, u32 flags)
{
	texture.kind = TEXTURE_TYPE_NONE;
	texture.direct = 0;
	const ogl_texture_format &format = ogl_texture_formats[texture.format];
	// A direct texture is uploaded straight from the source bitmap, which works only if GL can
	// read the pixels unchanged: same format, no palette, no scaling. The row length is checked
	// too, as a bitmap can be far wider in memory than its visible part.
	if (format.equal && !format.palette && (texture.scale_x == 1) && (texture.scale_y == 1) && !texsource.palette
			&& (int(texsource.rowpixels) <= m_max_texture_width))
		texture.direct = 1;

	const auto plain_target = [this, &texture] ()
	{
		texture.gl_target = m_use_rect_textures ? GL_TEXTURE_RECTANGLE_ARB : GL_TEXTURE_2D;
		texture.pow2 = m_use_rect_textures ? 0 : m_pow2_textures;
	};
	if (!PRIMFLAG_GET_SCREENTEX(flags))
	{
		texture.kind = TEXTURE_TYPE_PLAIN;
		// Rectangle textures take any size, so rounding to a power of two applies only to the 2D
		// target.
		plain_target();
	}
	else if (m_use_glsl && (texture.scale_x == 1) && (texture.scale_y == 1) && (int(texsource.rowpixels) <= m_max_texture_width))
	{
		texture.kind = TEXTURE_TYPE_SHADER;
		texture.gl_target = GL_TEXTURE_2D;
		texture.pow2 = m_pow2_textures;
	}
	else
	{
		// A pixel buffer pays off only when pixels are converted, since the conversion can write
		// right into the mapped buffer. A direct texture has no such step and stays a surface.
		texture.kind = (m_use_pbo && !texture.direct) ? TEXTURE_TYPE_DYNAMIC : TEXTURE_TYPE_SURFACE;
		plain_target();
	}
}

// Content is the scaled picture, allocation the possibly larger texture around it. It reads pow2
// and kind, so the type has to be settled first, and it may lower the scales stored in the
// texture.
void renderer_ogl::texture_compute_size_subroutine(ogl_texture_info &texture, u32 flags, u32 width, u32 height, int &content_width, int &content_height, int &alloc_width, int &alloc_height)
{
	int base_width = int(width), base_height = int(height);
	if (texture.pow2)
	{
		base_width = gl_round_to_pow2(base_width);
		base_height = gl_round_to_pow2(base_height);
	}
	else if (texture.kind == TEXTURE_TYPE_SHADER)
	{
		// Rounds up to a multiple of 8: a width of 321 becomes 328, while 320 stays as it is.
		base_width = (base_width + 7) & ~7;
		base_height = (base_height + 7) & ~7;
	}

	// Lowers the scale until the texture fits. With a limit of 2048 and a base width of 800, scale
	// 3 asks for 2400 and drops to 2, giving 1600. It stops at 1, so a source wider than the limit
	// still comes out too big and texture_create has to refuse it.
	while ((texture.scale_x > 1) && (texture.scale_x * base_width > m_max_texture_width))
		--texture.scale_x;
	while ((texture.scale_y > 1) && (texture.scale_y * base_height > m_max_texture_height))
		--texture.scale_y;

	if (PRIMFLAG_GET_SCREENTEX(flags))
	{
		const int prescale = assert_window()->prescale();
		if ((texture.scale_x != prescale) || (texture.scale_y != prescale))
			osd_printf_warning("SDL: adjusting prescale from %dx%d to %dx%d\n", prescale, prescale, texture.scale_x, texture.scale_y);
	}

	content_width = int(width) * texture.scale_x;
	content_height = int(height) * texture.scale_y;
	alloc_width = base_width * texture.scale_x;
	alloc_height = base_height * texture.scale_y;
}

void renderer_ogl::texture_compute_size_type(const render_texinfo &texsource, ogl_texture_info &texture, u32 flags)
{
	texture.border = 0;
	texture_compute_type_subroutine(texsource, texture, flags);
	int content_width = 0, content_height = 0, alloc_width = 0, alloc_height = 0;
	texture_compute_size_subroutine(texture, flags, texsource.width, texsource.height, content_width, content_height, alloc_width, alloc_height);
	texture.content_width = content_width;
	texture.content_height = content_height;
	texture.alloc_width = alloc_width;
	texture.alloc_height = alloc_height;

	// The warning appears once per process, however many textures are too big. Nothing is rejected
	// here; texture_create does that by the same comparison.
	if (((alloc_width > m_max_texture_width) || (alloc_height > m_max_texture_height)) && !s_shown_too_big)
	{
		s_shown_too_big = true;
		osd_printf_warning("Texture too big! (wanted: %dx%d, max is %dx%d)\n", alloc_width, alloc_height, m_max_texture_width, m_max_texture_height);
	}

	const int f = texture.format;
	if (!texture.direct || (texture.kind == TEXTURE_TYPE_DYNAMIC) || (texture.kind == TEXTURE_TYPE_SHADER)
			|| (f == 1) || (f == 2) || (f == 5) || (f == 6) || (f == 7) || (f == 8))
	{
		const ogl_texture_format &format = ogl_texture_formats[f];
		osd_printf_verbose("GL texture: copy %d, shader %d, dynamic %d, %dx%d %dx%d [%s, Equal: %d, Palette: %d,\n            scale %dx%d, border %d, pitch %d,%d/%d], bytes/pix %d\n",
				!texture.direct, texture.kind == TEXTURE_TYPE_SHADER, texture.kind == TEXTURE_TYPE_DYNAMIC,
				texture.content_width, texture.content_height, texture.alloc_width, texture.alloc_height,
				format.name, format.equal, format.palette, texture.scale_x, texture.scale_y, texture.border,
				int(texsource.rowpixels), texture.content_width, m_max_texture_width, 4);
	}
}

// Gives the texture's own bucket if it is empty, otherwise the first empty slot of the overflow
// area behind the buckets, or -1 if there is none. Other empty buckets are not tried, so -1 does
// not mean that the whole table is full.
int renderer_ogl::texture_free_slot(std::uint64_t bucket)
{
	if (!m_textures[bucket])
		return int(bucket);
	for (int slot = HASH_SIZE; slot < HASH_SIZE + OVERFLOW_SIZE; ++slot)
		if (!m_textures[slot])
			return slot;
	return -1;
}

// Builds the record, finds it a slot, makes the GL objects and registers it. Returns null for a
// texture that is too big or whose shader setup failed, and the quad is then drawn untextured. The
// record belongs to m_textures afterwards; the returned pointer is only borrowed.
ogl_texture_info *renderer_ogl::texture_create(const render_texinfo &texsource, u32 flags)
{
	auto texture = std::make_unique<ogl_texture_info>();
	texture->prim_flags = flags;
	texture->source = texsource;
	// Marks the pixels as not uploaded: the value differs from the primitive's ordinary sequence
	// ids, so texture_update sends the bitmap right after creation.
	texture->source.seqid = u32(-1);
	texture->hash_index = texture_compute_hash(texsource, flags);

	if (PRIMFLAG_GET_SCREENTEX(flags))
	{
		const int prescale = assert_window()->prescale();
		texture->scale_x = prescale;
		texture->scale_y = prescale;
	}
	else
	{
		texture->scale_x = 1;
		texture->scale_y = 1;
	}

	const u32 core_format = PRIMFLAG_GET_TEXFORMAT(flags);
	switch (core_format)
	{
	case TEXFORMAT_ARGB32: texture->format = SDL_TEXFORMAT_ARGB32; break;
	case TEXFORMAT_RGB32: texture->format = texsource.palette ? SDL_TEXFORMAT_RGB32_PALETTED : SDL_TEXFORMAT_RGB32; break;
	case TEXFORMAT_YUY16: texture->format = texsource.palette ? SDL_TEXFORMAT_YUY16_PALETTED : SDL_TEXFORMAT_YUY16; break;
	case TEXFORMAT_PALETTE16: texture->format = SDL_TEXFORMAT_PALETTE16; break;
	default:
		osd_printf_error("Unknown textureformat %d\n", int(core_format));
		break;
	}

	texture_compute_size_type(texsource, *texture, flags);
	// said once above; the driver is never asked for more than it takes
	if ((texture->alloc_width > m_max_texture_width) || (texture->alloc_height > m_max_texture_height))
		return nullptr;

	// a slot first: a table full of textures in use ends the run before any GL object is made
	int slot = texture_free_slot(texture->hash_index);
	if (slot < 0)
	{
		// textures no frame has drawn for a second make room
		const std::uint64_t second = osd_ticks_per_second();
		for (int i = 0; i < HASH_SIZE + OVERFLOW_SIZE; ++i)
		{
			ogl_texture_info *const old = m_textures[i];
			// Textures of the current frame have last_used equal to m_frame_ticks, an age of 0, so
			// nothing already drawn in this frame is evicted.
			if (old && ((m_frame_ticks - old->last_used) > second))
			{
				// The key has to go before texture_free deletes the record, because it is computed
				// from that record's source and flags.
				m_texture_index.erase(ogl_texture_key::of(old->source, old->prim_flags));
				texture_free(i);
			}
		}
		slot = texture_free_slot(texture->hash_index);
		if (slot < 0)
			throw emu_fatalerror("renderer_ogl::texture_create: texture hash exhausted ...");
	}

	texture->pbo_name = 0;
	// A plain texture is drawn by the fixed pipeline, so a program left active by an earlier
	// texture has to be switched off.
	if ((texture->kind != TEXTURE_TYPE_SHADER) && m_use_glsl)
		pfn_glUseProgramObjectARB(0);
	if (texture->kind == TEXTURE_TYPE_SHADER)
	{
		if (texture_shader_create(texsource, *texture, flags))
		{
			// nothing of it is kept: the next frame tries again
			texture_pass_objects_free(*texture);
			if (texture->gl_name)
				glDeleteTextures(1, &texture->gl_name);
			return nullptr;
		}
	}
	else
	{
		glGenTextures(1, &texture->gl_name);
		glEnable(texture->gl_target);
		glBindTexture(texture->gl_target, texture->gl_name);
		// Only reserves storage, as no pixels are passed. The contents stay undefined until
		// texture_update uploads the bitmap.
		glTexImage2D(texture->gl_target, 0, GL_RGBA8, texture->alloc_width, texture->alloc_height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
		const GLint filter = (PRIMFLAG_GET_SCREENTEX(flags) && video_config.filter) ? GL_LINEAR : GL_NEAREST;
		glTexParameteri(texture->gl_target, GL_TEXTURE_MIN_FILTER, filter);
		glTexParameteri(texture->gl_target, GL_TEXTURE_MAG_FILTER, filter);
		// Rectangle textures do not support GL_REPEAT, so a primitive that asks for wrapping gets
		// it only on the 2D target.
		const GLint wrap = ((texture->gl_target == GL_TEXTURE_2D) && PRIMFLAG_GET_TEXWRAP(flags)) ? GL_REPEAT : GL_CLAMP_TO_EDGE;
		glTexParameteri(texture->gl_target, GL_TEXTURE_WRAP_S, wrap);
		glTexParameteri(texture->gl_target, GL_TEXTURE_WRAP_T, wrap);
	}

	// Four bytes for each pixel of the scaled content, not of the allocation: 320 x 240 needs
	// 307200 bytes.
	const std::size_t bytes = std::size_t(texture->content_width) * texture->content_height * 4;
	if (texture->kind == TEXTURE_TYPE_DYNAMIC)
	{
		pfn_glGenBuffers(1, &texture->pbo_name);
		// The buffer stays bound on return, because texture_update maps whichever unpack buffer is
		// bound. For a texture it finds again, it binds the buffer itself.
		pfn_glBindBuffer(GL_PIXEL_UNPACK_BUFFER_ARB, texture->pbo_name);
		pfn_glBufferData(GL_PIXEL_UNPACK_BUFFER_ARB, GLsizeiptr(bytes), nullptr, GL_STREAM_DRAW);
	}
	if (!texture->direct && (texture->kind != TEXTURE_TYPE_DYNAMIC))
	{
		texture->pixels = new u32[bytes / 4]();
		texture->pixels_owned = 1;
	}

	// Registered only after every step that can return early, so a failed texture leaves neither a
	// slot nor an index entry.
	m_textures[slot] = texture.get();
	m_texture_index.insert(ogl_texture_key::of(texsource, flags), slot);

	if (m_use_vbo)
	{
		pfn_glGenBuffers(1, &texture->tex_coord_vbo);
		pfn_glBindBuffer(GL_ARRAY_BUFFER_ARB, texture->tex_coord_vbo);
		pfn_glBufferData(GL_ARRAY_BUFFER_ARB, sizeof(texture->tex_coords), texture->tex_coords, GL_STREAM_DRAW);
		glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
	}
	else
	{
		glTexCoordPointer(2, GL_FLOAT, 0, texture->tex_coords);
	}
	// Ownership passes to the slot filled above; from here on only texture_free or the destructor
	// deletes the record.
	return texture.release();
}

// Computes the corner coordinates in the order of the quad's vertices: top left, top right, bottom
// right, bottom left. du and dv are the share of the texture that holds picture: 320 pixels at
// scale 2 in an allocation of 1024 give 640 / 1024 = 0.625.
void renderer_ogl::texture_coord_update(ogl_texture_info &texture, const render_primitive &prim, int shader_idx)
{
	float du, dv;
	// Passes after the screen pass read an image of the whole view rather than the bitmap, so the
	// share comes from the view's size.
	if ((texture.kind == TEXTURE_TYPE_SHADER) && (shader_idx > m_screen_pass))
	{
		du = float(m_view_width) / float(texture.pow2 ? gl_round_to_pow2(m_view_width) : m_view_width);
		dv = float(m_view_height) / float(texture.pow2 ? gl_round_to_pow2(m_view_height) : m_view_height);
	}
	else
	{
		du = float(prim.texture.width * u32(texture.scale_x)) / float(texture.alloc_width);
		dv = float(prim.texture.height * u32(texture.scale_y)) / float(texture.alloc_height);
	}
	// Rectangle textures are addressed in texels, not from 0 to 1. Their allocation equals the
	// content, so a du of 1 becomes the content width, for example 640.
	if (texture.gl_target == GL_TEXTURE_RECTANGLE_ARB)
	{
		du *= float(texture.content_width);
		dv *= float(texture.content_height);
	}

	if ((texture.kind == TEXTURE_TYPE_SHADER) && (shader_idx != m_screen_pass))
	{
		// These passes cover the full picture, and v runs from dv at the top to 0 at the bottom,
		// because an image drawn into a framebuffer has its origin at the bottom left.
		const float coords[8] = { 0, dv, du, dv, du, 0, 0, 0 };
		std::memcpy(texture.tex_coords, coords, sizeof(coords));
	}
	else
	{
		const render_quad_texuv &t = prim.texcoords;
		const float coords[8] = { t.tl.u * du, t.tl.v * dv, t.tr.u * du, t.tr.v * dv, t.br.u * du, t.br.v * dv, t.bl.u * du, t.bl.v * dv };
		std::memcpy(texture.tex_coords, coords, sizeof(coords));
	}
}

// Readies the texture of a primitive for one pass: finds or creates it, uploads changed pixels and
// sets the coordinates. draw calls it with pass 0 first, as only that pass uploads. Null means
// that there is no texture and the quad is drawn in plain colour. texture_disable or a reset of
// the program has to follow the drawing.
ogl_texture_info *renderer_ogl::texture_update(const render_primitive &prim, int shader_idx)
{
	ogl_texture_info *texture = nullptr;
	const int found = m_texture_index.find(ogl_texture_key::of(prim.texture, prim.flags));
	if (found >= 0)
	{
		texture = m_textures[found];
		if (texture->kind == TEXTURE_TYPE_SHADER)
		{
			pfn_glUseProgramObjectARB(m_programs[shader_idx]);
		}
		else
		{
			if (texture->kind == TEXTURE_TYPE_DYNAMIC)
				pfn_glBindBuffer(GL_PIXEL_UNPACK_BUFFER_ARB, texture->pbo_name);
			glEnable(texture->gl_target);
		}
	}
	else
	{
		if (!prim.texture.base)
			return nullptr;
		texture = texture_create(prim.texture, prim.flags);
		if (!texture)
			return nullptr;
	}
	// Set on every use, since the eviction in texture_create judges by it.
	texture->last_used = m_frame_ticks;

	if (texture->kind == TEXTURE_TYPE_SHADER)
	{
		texture_shader_update(*texture, prim.container, shader_idx);
		if (m_program_count > 1)
			texture_mpass_flip(*texture, shader_idx);
	}

	// The sequence id changes when the bitmap's pixels do, so an unchanged bitmap is bound without
	// a new upload. Later passes skip this because pass 0 has already sent the pixels.
	if ((shader_idx == 0) && prim.texture.base && (texture->source.seqid != prim.texture.seqid))
	{
		texture->source.seqid = prim.texture.seqid;
		++m_upload_count;
		if (texture->kind == TEXTURE_TYPE_DYNAMIC)
			texture->pixels = static_cast<u32 *>(pfn_glMapBuffer(GL_PIXEL_UNPACK_BUFFER_ARB, GL_WRITE_ONLY));
		if (texture->direct)
		{
			// Taken anew at each upload and not owned, so pixels_owned stays unset and
			// texture_free leaves the memory alone.
			texture->pixels = static_cast<u32 *>(prim.texture.base);
		}
		else if (texture->pixels)
		{
			const u32 core_format = PRIMFLAG_GET_TEXFORMAT(prim.flags);
			if (!ogl_convert_texture(prim.texture, core_format, texture->scale_x, texture->scale_y, texture->content_width, texture->pixels))
				for (int row = 0; row < texture->content_height; ++row)
					osd_printf_error("Unknown texture blendmode=%d format=%d\n", int(PRIMFLAG_GET_BLENDMODE(prim.flags)), int(core_format));
		}

		if (texture->kind == TEXTURE_TYPE_SHADER)
			pfn_glActiveTexture(GL_TEXTURE0);
		glBindTexture(texture->gl_target, texture->gl_name);
		const void *data = texture->pixels;
		if (texture->kind == TEXTURE_TYPE_DYNAMIC)
		{
			glPixelStorei(GL_UNPACK_ROW_LENGTH, texture->content_width);
			// GL may not read a buffer while it is mapped, so it is unmapped before the upload.
			// With an unpack buffer bound, the data argument is an offset into it, and null means
			// its start.
			pfn_glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER_ARB);
			data = nullptr;
		}
		else
		{
			// A direct bitmap can have longer rows than its picture: with rowpixels 336 and a
			// width of 320, GL has to skip 16 pixels after each row. Converted pixels are packed
			// to the content width.
			glPixelStorei(GL_UNPACK_ROW_LENGTH, texture->direct ? GLint(texture->source.rowpixels) : texture->content_width);
		}
		glTexSubImage2D(texture->gl_target, 0, 0, 0, texture->content_width, texture->content_height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, data);
	}
	else
	{
		// a pass flip leaves another unit active; the bitmap is read from unit 0
		if (texture->kind == TEXTURE_TYPE_SHADER)
			pfn_glActiveTexture(GL_TEXTURE0);
		glBindTexture(texture->gl_target, texture->gl_name);
	}

	texture_coord_update(*texture, prim, shader_idx);
	glEnableClientState(GL_TEXTURE_COORD_ARRAY);
	if (m_use_vbo)
	{
		// The coordinates are sent on every call, as two primitives can share a texture but show
		// different parts of it. With the buffer bound, the null pointer means offset 0.
		pfn_glBindBuffer(GL_ARRAY_BUFFER_ARB, texture->tex_coord_vbo);
		pfn_glBufferSubData(GL_ARRAY_BUFFER_ARB, 0, sizeof(texture->tex_coords), texture->tex_coords);
		glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
	}
	else
	{
		glTexCoordPointer(2, GL_FLOAT, 0, texture->tex_coords);
	}
	return texture;
}

// Undoes what texture_update switched on. For a shader texture that is just the program, as its
// target was not enabled there.
void renderer_ogl::texture_disable(ogl_texture_info &texture)
{
	if (texture.kind == TEXTURE_TYPE_SHADER)
	{
		pfn_glUseProgramObjectARB(0);
		return;
	}
	if (texture.kind == TEXTURE_TYPE_DYNAMIC)
		pfn_glBindBuffer(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
	glDisable(texture.gl_target);
}

void renderer_ogl::texture_all_disable()
{
	if (m_use_glsl && pfn_glActiveTexture)
	{
		// Runs from the highest unit down so that unit 0 is the active one at the end; the calls
		// below and later plain textures rely on that.
		for (GLenum unit : { GL_TEXTURE3, GL_TEXTURE2, GL_TEXTURE1, GL_TEXTURE0 })
		{
			pfn_glActiveTexture(unit);
			glBindTexture(GL_TEXTURE_2D, 0);
			if (m_use_fbo)
				pfn_glBindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
		}
	}
	glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
	if (m_use_rect_textures)
		glDisable(GL_TEXTURE_RECTANGLE_ARB);
	glDisable(GL_TEXTURE_2D);
	glDisableClientState(GL_TEXTURE_COORD_ARRAY);
	if (m_use_vbo)
		pfn_glBindBuffer(GL_ARRAY_BUFFER_ARB, 0);
	if (m_use_pbo)
		pfn_glBindBuffer(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
}

// what the device draws into at most: its textures, viewport and renderbuffers
osd_dim renderer_ogl::largest_drawn() const
{
	// A limit of 0 or less counts as not reported and is skipped. Textures of 16384, a viewport of
	// 8192 x 8192 and no renderbuffer value give 8192 x 8192.
	osd_dim largest{ m_max_texture_width, m_max_texture_height };
	for (const auto &[width, height] : { std::pair(m_max_viewport_width, m_max_viewport_height), std::pair(m_max_renderbuffer, m_max_renderbuffer) })
	{
		if (width > 0)
			largest.width = std::min(largest.width, width);
		if (height > 0)
			largest.height = std::min(largest.height, height);
	}
	return largest;
}

// Fits the target's bounds to the window, capped by what the device can draw, and returns the list
// for the frame. A changed size sets FLAG_CHANGED, upon which the next draw discards every
// texture. Returns null without a window or target and for an empty size.
render_primitive_list *renderer_ogl::get_primitives()
{
	auto const window = try_getwindow();
	if (!window)
		return nullptr;
	const osd_dim largest = largest_drawn();
	const osd_dim window_size = window->get_size();
	// no target past the device, not even for the frame before the window is brought back
	const osd_dim size{ std::min(window_size.width, largest.width), std::min(window_size.height, largest.height) };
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

// Skips GL calls if the mode is already set, so m_current_blend has to match the real state. Code
// that changes blending directly has to update it too, as the state setup in draw does. It may not
// be called between glBegin and glEnd.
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
		// Source times destination and nothing added: a white source leaves the picture as it is,
		// a black one turns it black.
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

// Draws one frame: discards outdated textures, clears, restores the GL state where needed, walks
// the primitive list and swaps. A window past the device's limits ends it with 0 before any of
// that.
int renderer_ogl::draw(int update)
{
	(void)update;
	auto const window = assert_window();
	const osd_dim size = window->get_size();
	server_hold hold(*window);
	if (window_past_device(*window, hold, size, largest_drawn(), "OpenGL", m_said_too_large))
		return 0;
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
	// Read once, so all textures of a frame carry the same time.
	m_frame_ticks = s_ticks();

	if (m_reset_state)
	{
		glShadeModel(GL_SMOOTH);
		glClearColor(0, 0, 0, 0);
		glClearDepth(1.0);
		glEnable(GL_DEPTH_TEST);
		glDepthFunc(GL_LEQUAL);
		glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
	}

	// every frame begins with a clear while the server is held: the driver
	// takes the window's size for the frame there
	glClear(GL_COLOR_BUFFER_BIT);
	hold.release();
	if ((m_clear_frames > 0) || has_flags(FLAG_VECTOR_SCREEN))
		--m_clear_frames;

	// The state below is set after a load of the extensions or a change of the view size. In other
	// frames it still holds from before and is left alone.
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
		// Blending was just set without set_blendmode, so the remembered mode has to be brought in
		// line.
		m_current_blend = BLENDMODE_ALPHA;
		glLineWidth(video_config.beam_width);
		glPointSize(video_config.beam_width);
		glViewport(0, 0, m_view_width, m_view_height);
		glMatrixMode(GL_PROJECTION);
		glLoadIdentity();
		// Puts the origin at the top left with y growing downwards, one unit to a pixel, so
		// primitive bounds can be used as coordinates directly.
		glOrtho(0.0, GLdouble(m_view_width), GLdouble(m_view_height), 0.0, 0.0, -1.0);
		glMatrixMode(GL_MODELVIEW);
		glLoadIdentity();
		if (!m_gl_ready)
		{
			glEnableClientState(GL_VERTEX_ARRAY);
			// Set once, since later quads are written into the same array. The call also records
			// the array buffer bound at that moment, so none may be bound here or the address
			// would be taken as an offset into it.
			glVertexPointer(2, GL_FLOAT, 0, m_quad_vertices);
			m_gl_ready = 1;
		}
	}

	// Centres the drawn area within the view: a view 1920 wide and an area 1600 wide give an
	// offset of (1920 - 1600) * 0.5 = 160. xy_to_render_target subtracts the same offsets.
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
					// A line whose ends coincide would leave no mark as GL_LINES, so it is drawn
					// as a point.
					const bool point = (prim->bounds.x1 == prim->bounds.x0) && (prim->bounds.y1 == prim->bounds.y0);
					const auto kind = point ? BATCH_POINTS : BATCH_LINES;
					if (batch != kind)
					{
						// Blend mode and line width may not change between glBegin and glEnd, so
						// an open batch is closed before they are set. Colour may change, which is
						// why the other branch sets only that.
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
					// Binding textures and drawing arrays is not allowed inside glBegin, so a
					// batch of lines has to end first.
					if (batch != BATCH_NONE)
					{
						glEnd();
						batch = BATCH_NONE;
					}
					glColor4f(prim->color.r, prim->color.g, prim->color.b, prim->color.a);
					set_blendmode(int(PRIMFLAG_GET_BLENDMODE(prim->flags)));
					ogl_texture_info *const texture = texture_update(*prim, 0);
					const float x0 = prim->bounds.x0 + hofs, y0 = prim->bounds.y0 + vofs;
					const float x1 = prim->bounds.x1 + hofs, y1 = prim->bounds.y1 + vofs;
					const auto set_quad = [this] (float left, float top, float right, float bottom)
					{
						const float vertices[8] = { left, top, right, top, right, bottom, left, bottom };
						std::memcpy(m_quad_vertices, vertices, sizeof(vertices));
					};
					if (texture && (texture->kind == TEXTURE_TYPE_SHADER))
					{
						// the bitmap pass at the quad's place, the others over the whole view
						for (int pass = 0; pass < m_program_count; ++pass)
						{
							// With two bitmap shaders and one screen shader, m_program_count is 3
							// and m_screen_pass 1: passes 0 and 2 cover the view, and pass 1 is
							// placed at the quad's bounds.
							if (pass == m_screen_pass)
								set_quad(x0, y0, x1, y1);
							else
								set_quad(0, 0, float(m_view_width), float(m_view_height));
							// Pass 0 was already prepared by the call above the loop, which also
							// uploaded the pixels.
							if (pass > 0)
								texture_update(*prim, pass);
							glDrawArrays(GL_QUADS, 0, 4);
						}
						pfn_glUseProgramObjectARB(0);
					}
					else
					{
						set_quad(x0, y0, x1, y1);
						glDrawArrays(GL_QUADS, 0, 4);
						if (texture)
							texture_disable(*texture);
					}
					break;
				}

				default:
					throw emu_fatalerror("Unexpected render_primitive type");
				}
			}
		}
		catch (...)
		{
			// Closes an open batch and releases the list before passing the exception on;
			// otherwise the lock would stay held.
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
	// The outputs are written even when the point lies outside the drawn area, so callers have to
	// check the result before using them. With an offset of 160, a window x of 100 becomes -60 and
	// gives false.
	return (*xt >= 0) && (*xt < m_blit_dim.width) && (*yt >= 0) && (*yt < m_blit_dim.height);
}
