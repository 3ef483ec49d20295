// The GL shader tool: the size helpers of the OpenGL renderer's textures.
#ifndef VEXO_OSD_MODULES_OPENGL_GL_SHADER_TOOL_H
#define VEXO_OSD_MODULES_OPENGL_GL_SHADER_TOOL_H

// the next power of two, or v itself when it is one (or 0); exact for every
// value up to 131072
int gl_round_to_pow2(int v);

#endif // VEXO_OSD_MODULES_OPENGL_GL_SHADER_TOOL_H
