// The GL shader tool: the ARB shader-object entry points, compiling, linking
// and deleting shaders and programs with their error reports, and the
// texture-size probes of the OpenGL renderer.
#ifndef VEXO_OSD_MODULES_OPENGL_GL_SHADER_TOOL_H
#define VEXO_OSD_MODULES_OPENGL_GL_SHADER_TOOL_H

#include "osd_opengl.h"

extern PFNGLGETOBJECTPARAMETERIVARBPROC pfn_glGetObjectParameterivARB;
extern PFNGLGETINFOLOGARBPROC pfn_glGetInfoLogARB;
extern PFNGLDELETEOBJECTARBPROC pfn_glDeleteObjectARB;
extern PFNGLCREATESHADEROBJECTARBPROC pfn_glCreateShaderObjectARB;
extern PFNGLSHADERSOURCEARBPROC pfn_glShaderSourceARB;
extern PFNGLCOMPILESHADERARBPROC pfn_glCompileShaderARB;
extern PFNGLCREATEPROGRAMOBJECTARBPROC pfn_glCreateProgramObjectARB;
extern PFNGLATTACHOBJECTARBPROC pfn_glAttachObjectARB;
extern PFNGLLINKPROGRAMARBPROC pfn_glLinkProgramARB;
extern PFNGLVALIDATEPROGRAMARBPROC pfn_glValidateProgramARB;
extern PFNGLUSEPROGRAMOBJECTARBPROC pfn_glUseProgramObjectARB;
extern PFNGLGETUNIFORMLOCATIONARBPROC pfn_glGetUniformLocationARB;
extern PFNGLUNIFORM1FARBPROC pfn_glUniform1fARB;
extern PFNGLUNIFORM1IARBPROC pfn_glUniform1iARB;
extern PFNGLUNIFORM1FVARBPROC pfn_glUniform1fvARB;
extern PFNGLUNIFORM2FVARBPROC pfn_glUniform2fvARB;
extern PFNGLUNIFORM3FVARBPROC pfn_glUniform3fvARB;
extern PFNGLUNIFORM4FVARBPROC pfn_glUniform4fvARB;
extern PFNGLUNIFORM1IVARBPROC pfn_glUniform1ivARB;
extern PFNGLUNIFORM2IVARBPROC pfn_glUniform2ivARB;
extern PFNGLUNIFORM3IVARBPROC pfn_glUniform3ivARB;
extern PFNGLUNIFORM4IVARBPROC pfn_glUniform4ivARB;

// 0, or -1 when an entry point is missing
int gl_shader_loadExtention(osd_gl_context *ctx);

int gl_check_error(int verbose, const char *file, int line);
int gl_shader_check_error(GLhandleARB obj, GLenum query, int verbose, const char *file, int line);

// 0 when the size fits, 1 when nothing does, -1 for bad arguments, or a GL error;
// the largest size found by halving in the two outputs
int gl_texture_check_size(GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height, GLint border,
		GLenum format, GLenum type, GLint *avail_width, GLint *avail_height, GLint verbose);

// the next power of two, or v itself when it is one (or 0); exact for every
// value up to 131072
int gl_round_to_pow2(int v);

int gl_compile_shader_source(GLhandleARB *shader, GLenum type, const char *source, int verbose);
int gl_compile_shader_file(GLhandleARB *shader, GLenum type, const char *file, int verbose);
int gl_compile_shader_files(GLhandleARB *program, GLhandleARB *vertex_shader, GLhandleARB *fragment_shader,
		const char *vertex_file, const char *fragment_file, int verbose);
int gl_compile_shader_sources(GLhandleARB *program, GLhandleARB *vertex_shader, GLhandleARB *fragment_shader,
		const char *vertex_source, const char *fragment_source);
int gl_delete_shader(GLhandleARB *program, GLhandleARB *vertex_shader, GLhandleARB *fragment_shader);

#endif // VEXO_OSD_MODULES_OPENGL_GL_SHADER_TOOL_H
