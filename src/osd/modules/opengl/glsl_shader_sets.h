// The GLSL shader sets of the OpenGL renderer: the built-in plain, bilinear
// and bicubic filter programs, the user's bitmap and screen sets loaded from
// files, and the program handles by filter feature and pass.
#ifndef VEXO_OSD_MODULES_OPENGL_GLSL_SHADER_SETS_H
#define VEXO_OSD_MODULES_OPENGL_GLSL_SHADER_SETS_H

#include "osd_opengl.h"

// present while the built-in programs are compiled
struct glsl_shader_info;

enum
{
	GLSL_SHADER_FEAT_PLAIN = 0,
	GLSL_SHADER_FEAT_BILINEAR,
	GLSL_SHADER_FEAT_BICUBIC,
	GLSL_SHADER_FEAT_CUSTOM,
	GLSL_SHADER_FEAT_MAX_NUMBER = GLSL_SHADER_FEAT_CUSTOM
};

// filter feature of the active set: 0 plain, 1 bilinear, 2 bicubic, 3 custom
extern int glsl_shader_feature;

// the built-in sources, as compiled
extern const char *const glsl_vexobm_vsh_source;
extern const char *const glsl_vexobm_fsh_sources[3];

glsl_shader_info *glsl_shader_init(osd_gl_context *ctx);
int glsl_shader_free(glsl_shader_info *info);

// a bitmap set "<name>.vsh" and "<name>_rgb32_dir.fsh" as custom set index
int glsl_shader_add_vexobm(glsl_shader_info *info, const char *name, int index);
// a screen set "<name>.vsh" and "<name>.fsh" as screen set index
int glsl_shader_add_scrn(glsl_shader_info *info, const char *name, int index);

GLhandleARB glsl_shader_get_program_vexobm(int feature, int pass);
GLhandleARB glsl_shader_get_program_scrn(int index);
const char *glsl_shader_get_filter_name_vexobm(int feature);

#endif // VEXO_OSD_MODULES_OPENGL_GLSL_SHADER_SETS_H
