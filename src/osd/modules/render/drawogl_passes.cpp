// The OpenGL renderer's GLSL passes: the programs and uniforms of each pass,
// the ping-pong framebuffer textures at bitmap and screen size, and the
// switching of render destinations from one pass to the next.
#include "drawogl.h"

#include "gl_shader_tool.h"
#include "glsl_shader_sets.h"
#include "osd_opengl.h"

#include "render/render.h"

#include "osdcore.h"

#include <memory>

namespace {

// Uniform calls act on the program in use, so the caller must have made this same program current
// first. A name the linked program does not have gives location -1, which GL ignores without an
// error.
void set_uniform_2f(GLhandleARB program, const char *name, float x, float y)
{
	const GLfloat values[2] = { x, y };
	pfn_glUniform2fvARB(pfn_glGetUniformLocationARB(program, name), 1, values);
	gl_check_error(1, __FILE__, __LINE__);
}

void set_uniform_1i(GLhandleARB program, const char *name, int value)
{
	pfn_glUniform1iARB(pfn_glGetUniformLocationARB(program, name), value);
	gl_check_error(1, __FILE__, __LINE__);
}

const char *fbo_status_text(GLenum status)
{
	switch (status)
	{
	case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT: return "GL FBO: incomplete,incomplete attachment\n";
	case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT: return "GL FBO: incomplete,missing attachment\n";
	case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT: return "GL FBO: incomplete,attached images must have same dimensions\n";
	case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT: return "GL FBO: incomplete,attached images must have same format\n";
	case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT: return "GL FBO: incomplete,missing draw buffer\n";
	case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT: return "GL FBO: incomplete,missing read buffer\n";
	case GL_FRAMEBUFFER_UNSUPPORTED_EXT: return "GL FBO: Unsupported framebuffer format\n";
	// GL answers a status query with 0 when the query itself raised an error, so 0 is kept apart
	// from the real status codes.
	case 0: return "GL FBO: incomplete, implementation fault\n";
	default: return "GL FBO: incomplete, implementation ERROR\n";
	}
}

// a texture and framebuffer pair, both generated, of one pass destination
int create_pass_pair(unsigned (&units)[2], unsigned (&textures)[2], unsigned (&fbos)[2], int width, int height)
{
	// Both pairs of names are generated before the first step that can fail, so after a failure
	// they are still in the arrays for texture_pass_objects_free to delete. On success the second
	// framebuffer is left bound, which is why the caller binds framebuffer 0 afterwards.
	pfn_glGenFramebuffers(2, fbos);
	glGenTextures(2, textures);
	for (int k = 0; k < 2; ++k)
		if (texture_fbo_create(units[k], textures[k], fbos[k], width, height))
			return -1;
	return 0;
}

} // anonymous namespace

// Leaves the unit active and both the texture and the framebuffer bound. The return value is 0
// only for a framebuffer that GL reports as complete.
int texture_fbo_create(unsigned unit, unsigned texture, unsigned fbo, int width, int height)
{
	pfn_glActiveTexture(unit);
	pfn_glBindFramebuffer(GL_FRAMEBUFFER_EXT, fbo);
	glBindTexture(GL_TEXTURE_2D, texture);
	GLint avail_width = 0, avail_height = 0;
	if (gl_texture_check_size(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &avail_width, &avail_height, 1))
	{
		osd_printf_error("cannot create fbo texture, req: %dx%d, avail: %dx%d - bail out\n", width, height, int(avail_width), int(avail_height));
		return -1;
	}
	// The null pointer reserves storage without filling it. The contents are undefined until
	// texture_mpass_flip clears the texture as a destination.
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
	// Only level 0 exists. GL's default minifying filter expects mipmaps and would leave the
	// texture incomplete for sampling.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	pfn_glFramebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
	const GLenum status = pfn_glCheckFramebufferStatus(GL_FRAMEBUFFER_EXT);
	if (status == GL_FRAMEBUFFER_COMPLETE_EXT)
		return 0;
	osd_printf_error("%s", fbo_status_text(status));
	osd_printf_error("FBO error fbo texture - bail out\n");
	return -1;
}

int renderer_ogl::texture_shader_create(const render_texinfo &texsource, ogl_texture_info &texture, u32 flags)
{
	(void)texsource;
	const int screen_width = texture.pow2 ? gl_round_to_pow2(m_blit_dim.width) : m_blit_dim.width;
	const int screen_height = texture.pow2 ? gl_round_to_pow2(m_blit_dim.height) : m_blit_dim.height;
	gl_check_error(0, __FILE__, __LINE__);

	if (m_program_count > 1)
	{
		// The first flip turns this to 1, so pass 0 writes to texture 1 of the pair and pass 1
		// reads it from there.
		texture.pass_dest = 0;
		texture.pass_units[0] = GL_TEXTURE3;
		texture.pass_units[1] = GL_TEXTURE2;
	}

	for (int i = 0; i < m_program_count; ++i)
	{
		// Programs up to and including m_screen_pass are fetched by their own index, the later
		// ones by an index that starts again at 0. With m_screen_pass 1 and four programs, i = 2
		// and i = 3 fetch screen programs 0 and 1.
		const GLhandleARB program = (i <= m_screen_pass)
				? glsl_shader_get_program_vexobm(glsl_shader_feature, i)
				: glsl_shader_get_program_scrn(i - 1 - m_screen_pass);
		m_programs[i] = program;
		pfn_glUseProgramObjectARB(program);
		gl_check_error(1, __FILE__, __LINE__);
		if (i <= m_screen_pass)
			set_uniform_1i(program, "color_texture", 0);
		// The content size and the allocated size are both passed on, since the bitmap may cover
		// only part of its texture and coordinates have to be scaled to match.
		set_uniform_2f(program, "color_texture_sz", float(texture.content_width), float(texture.content_height));
		set_uniform_2f(program, "color_texture_pow2_sz", float(texture.alloc_width), float(texture.alloc_height));
		set_uniform_2f(program, "screen_texture_sz", float(m_blit_dim.width), float(m_blit_dim.height));
		set_uniform_2f(program, "screen_texture_pow2_sz", float(screen_width), float(screen_height));
	}
	// The loop leaves the last program in use, so the first is made current again.
	pfn_glUseProgramObjectARB(m_programs[0]);
	gl_check_error(1, __FILE__, __LINE__);

	if (m_program_count > 1)
	{
		if (create_pass_pair(texture.pass_units, texture.bitmap_pass_textures, texture.bitmap_pass_fbos, texture.alloc_width, texture.alloc_height))
			return -1;
		pfn_glBindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
		osd_printf_verbose("GL texture: mpass vexo-bmp   2x %dx%d (pow2 %dx%d)\n", texture.content_width, texture.content_height, texture.alloc_width, texture.alloc_height);
		// The pass numbered m_screen_pass reads at bitmap size and writes at screen size. If it is
		// also the last pass it draws straight to framebuffer 0, and no screen-sized pair is
		// needed.
		if (m_screen_pass < m_program_count - 1)
		{
			if (create_pass_pair(texture.pass_units, texture.screen_pass_textures, texture.screen_pass_fbos, screen_width, screen_height))
				return -1;
			pfn_glBindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
			osd_printf_verbose("GL texture: mpass screen-bmp 2x %dx%d (pow2 %dx%d)\n", m_view_width, m_view_height, screen_width, screen_height);
		}
	}

	glGenTextures(1, &texture.gl_name);
	// Unit 0 is the one color_texture was set to above; the pass textures live on units 2 and 3.
	pfn_glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D, texture.gl_name);
	// Uploads now step through client memory by the allocated width per row, not by the width of
	// the uploaded area. The setting belongs to the context and outlasts this call.
	glPixelStorei(GL_UNPACK_ROW_LENGTH, texture.alloc_width);
	GLint avail_width = 0, avail_height = 0;
	if (gl_texture_check_size(GL_TEXTURE_2D, 0, GL_RGBA8, texture.alloc_width, texture.alloc_height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &avail_width, &avail_height, 1))
	{
		osd_printf_error("cannot create bitmap texture, req: %dx%d, avail: %dx%d - bail out\n",
				texture.alloc_width, texture.alloc_height, int(avail_width), int(avail_height));
		return -1;
	}

	{
		// One factor is widened first so that the product is not computed in int. The buffer can
		// go at the end of the block because glTexImage2D has read client memory by the time it
		// returns.
		const auto zeros = std::make_unique<u32[]>(std::size_t(texture.alloc_width) * texture.alloc_height);
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.alloc_width, texture.alloc_height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, zeros.get());
		glFinish();
	}

	const GLint filter = (PRIMFLAG_GET_SCREENTEX(flags) && video_config.filter) ? GL_LINEAR : GL_NEAREST;
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
	const GLint wrap = PRIMFLAG_GET_TEXWRAP(flags) ? GL_REPEAT : GL_CLAMP_TO_EDGE;
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
	gl_check_error(1, __FILE__, __LINE__);
	return 0;
}

// The program at shader_idx must be in use when this is called. Without a container the uniform
// keeps its previous value.
void renderer_ogl::texture_shader_update(ogl_texture_info &texture, render_container *container, int shader_idx)
{
	(void)texture;
	if (!container)
		return;
	const render_container::user_settings &settings = container->get_user_settings();
	const GLfloat values[4] = { settings.m_gamma, settings.m_contrast, settings.m_brightness, 0.0f };
	const GLhandleARB program = m_programs[shader_idx];
	pfn_glUniform4fvARB(pfn_glGetUniformLocationARB(program, "vid_attributes"), 1, values);
	if (gl_check_error(0, __FILE__, __LINE__))
		osd_printf_verbose("GLSL: could not set 'vid_attributes' for shader prog idx %d\n", shader_idx);
}

// Call once per pass, in order from 0, with that pass's program in use. Take four programs and
// m_screen_pass 1, starting from pass_dest 0: pass 0 writes bitmap texture 1, pass 1 reads it and
// writes screen texture 0, pass 2 reads that and writes screen texture 1, and pass 3 reads that
// and draws to framebuffer 0. Source and destination always have different indices, so no pass
// samples the texture it renders to.
void renderer_ogl::texture_mpass_flip(ogl_texture_info &texture, int shader_idx)
{
	const int src = texture.pass_dest;
	texture.pass_dest = 1 - src;
	const int dest = texture.pass_dest;
	const bool bitmap_pass = shader_idx <= m_screen_pass;

	// The sampler takes a unit number, not the GL enum: GL_TEXTURE3 becomes 3. Pass 0 has no
	// earlier pass to read from.
	if (shader_idx > 0)
		set_uniform_1i(m_programs[shader_idx], "mpass_texture", int(texture.pass_units[src] - GL_TEXTURE0));

	pfn_glActiveTexture(texture.pass_units[src]);
	glBindTexture(GL_TEXTURE_2D, bitmap_pass ? texture.bitmap_pass_textures[src] : texture.screen_pass_textures[src]);
	pfn_glActiveTexture(texture.pass_units[dest]);
	glBindTexture(GL_TEXTURE_2D, 0);

	if (shader_idx < m_program_count - 1)
	{
		// passes before the bitmap-to-screen pass write at bitmap size
		if (shader_idx < m_screen_pass)
		{
			glBindTexture(GL_TEXTURE_2D, texture.bitmap_pass_textures[dest]);
			pfn_glBindFramebuffer(GL_FRAMEBUFFER_EXT, texture.bitmap_pass_fbos[dest]);
		}
		else
		{
			glBindTexture(GL_TEXTURE_2D, texture.screen_pass_textures[dest]);
			pfn_glBindFramebuffer(GL_FRAMEBUFFER_EXT, texture.screen_pass_fbos[dest]);
		}
		if (shader_idx == 0)
		{
			// The viewport is saved once, in pass 0, and the bitmap-sized one then holds until
			// m_screen_pass restores it. If m_screen_pass is 0, the push and the pop both happen
			// in this call and the pass draws with the caller's viewport.
			glPushAttrib(GL_VIEWPORT_BIT);
			gl_check_error(1, __FILE__, __LINE__);
			glViewport(0, 0, GLsizei(texture.content_width), GLsizei(texture.content_height));
		}
		if (shader_idx == m_screen_pass)
		{
			glPopAttrib();
			gl_check_error(1, __FILE__, __LINE__);
		}
		// The destination still holds what an earlier use of the pair left there.
		glClear(GL_COLOR_BUFFER_BIT);
	}
	else
	{
		glBindTexture(GL_TEXTURE_2D, 0);
		pfn_glBindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
		// When the screen pass is the last one, the pop in the other branch was not reached, so
		// the saved viewport is restored here. Push and pop must stay balanced or the attribute
		// stack grows each frame.
		if (m_screen_pass == m_program_count - 1)
		{
			glPopAttrib();
			gl_check_error(1, __FILE__, __LINE__);
		}
		pfn_glActiveTexture(GL_TEXTURE0);
		glBindTexture(GL_TEXTURE_2D, 0);
	}
}

// Clearing the names makes a second call harmless. The bitmap texture in gl_name is not touched
// here.
void renderer_ogl::texture_pass_objects_free(ogl_texture_info &texture)
{
	const auto free_pair = [] (unsigned (&textures)[2], unsigned (&fbos)[2])
	{
		if (fbos[0] || fbos[1])
			pfn_glDeleteFramebuffers(2, fbos);
		if (textures[0] || textures[1])
			glDeleteTextures(2, textures);
		fbos[0] = fbos[1] = 0;
		textures[0] = textures[1] = 0;
	};
	free_pair(texture.bitmap_pass_textures, texture.bitmap_pass_fbos);
	free_pair(texture.screen_pass_textures, texture.screen_pass_fbos);
}
