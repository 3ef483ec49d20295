// The GLSL shader sets.
#include "glsl_shader_sets.h"

#include "gl_shader_tool.h"

#include <cstdio>

// Holds the built-in GLSL filters and the table of programs made from them and from shader files
// on disk. glsl_shader_init loads the GL entry points and builds the three filters, which has to
// come before a custom set is added. Custom sets are compiled into numbered slots, and the getters
// turn a feature and pass, or a screen index, into a program handle. The handles live in arrays
// shared by the whole process, so glsl_shader_free empties them for every user at once.
int glsl_shader_feature = GLSL_SHADER_FEAT_PLAIN;

// one general vertex shader serves the three built-in programs
const char *const glsl_vexobm_vsh_source =
	"\n"
	"void main()\n"
	"{\n"
	"   gl_TexCoord[0]  = gl_TextureMatrix[0] * gl_MultiTexCoord0;\n"
	"   gl_Position     = ftransform();\n"
	"}\n"
	"\n";

// what the three filters share: the pragmas, the uniforms and the colour
// adjustment of their result (gamma compiled out)
#define FILTER_HEAD \
	"#pragma optimize (on)\n" \
	"#pragma debug (off)\n" \
	"\n" \
	"uniform sampler2D color_texture;\n" \
	"uniform vec2      color_texture_pow2_sz; // the texture's allocated size\n" \
	"uniform vec4      vid_attributes;        // gamma, contrast, brightness\n" \
	"\n" \
	"// #define DO_GAMMA 1 // pow() costs too much on most hardware\n" \
	"\n"
// Texel centres lie at half positions, hence the 0.5. In a texture 256 wide, a coordinate at texel
// position 10.25 gives pixel 9.75: xy is the centre of texel 9, and the ratio of 0.75 leans
// towards texel 10.
#define FILTER_SAMPLE_POINT \
	"   vec2 pixel = gl_TexCoord[0].st * color_texture_pow2_sz - 0.5;\n" \
	"   vec2 ratio = fract(pixel);\n" \
	"   vec2 one   = 1.0 / color_texture_pow2_sz;\n" \
	"   vec2 xy    = (floor(pixel) + 0.5) * one;\n" \
	"\n"
// Contrast 1 and brightness 1 leave the colour as it was. With contrast 1.5 and brightness 1.1, a
// value of 0.5 becomes 0.75 + 1.1 - 1.0 = 0.85. The scalars act on alpha as well.
#define FILTER_TAIL \
	"#ifdef DO_GAMMA\n" \
	"   color = pow(color, vec4(1.0 / vid_attributes.r, 1.0 / vid_attributes.r, 1.0 / vid_attributes.r, 1.0));\n" \
	"#endif\n" \
	"   // contrast and brightness\n" \
	"   gl_FragColor = (color * vid_attributes.g) + vid_attributes.b - 1.0;\n" \
	"}\n"

// The order must match the program slots and the filter names. The bicubic weights add up to 1, so
// flat areas keep their colour: s = 0 gives 0, 1, 0, 0, the texel itself, and s = 0.5 gives
// -0.0625, 0.5625, 0.5625, -0.0625.
const char *const glsl_vexobm_fsh_sources[3] = {
	// plain: the texel as it is
	FILTER_HEAD
	"void main()\n"
	"{\n"
	"   vec4 color = texture2D(color_texture, gl_TexCoord[0].st);\n"
	FILTER_TAIL,

	// bilinear: the four texels around the sample point, weighted by distance
	FILTER_HEAD
	"void main()\n"
	"{\n"
	FILTER_SAMPLE_POINT
	"   vec4 color = mix(mix(texture2D(color_texture, xy), texture2D(color_texture, xy + vec2(one.x, 0.0)), ratio.x),\n"
	"                    mix(texture2D(color_texture, xy + vec2(0.0, one.y)), texture2D(color_texture, xy + one), ratio.x),\n"
	"                    ratio.y);\n"
	FILTER_TAIL,

	// bicubic: cubic convolution over the 4 x 4 texels around the sample point
	FILTER_HEAD
	"// the weights of the taps at -1, 0, 1 and 2 for a sample s past tap 0\n"
	"vec4 cubic_weights(float s)\n"
	"{\n"
	"   float s2 = s * s;\n"
	"   float s3 = s2 * s;\n"
	"   return 0.5 * vec4(-s3 + 2.0 * s2 - s, 3.0 * s3 - 5.0 * s2 + 2.0, -3.0 * s3 + 4.0 * s2 + s, s3 - s2);\n"
	"}\n"
	"\n"
	"// one row of four taps, dy rows away from tap 0\n"
	"vec4 cubic_row(vec2 xy, vec2 one, float dy, vec4 wx)\n"
	"{\n"
	"   vec2 p = xy + vec2(0.0, dy * one.y);\n"
	"   return texture2D(color_texture, p - vec2(one.x, 0.0)) * wx.x\n"
	"        + texture2D(color_texture, p) * wx.y\n"
	"        + texture2D(color_texture, p + vec2(one.x, 0.0)) * wx.z\n"
	"        + texture2D(color_texture, p + vec2(2.0 * one.x, 0.0)) * wx.w;\n"
	"}\n"
	"\n"
	"void main()\n"
	"{\n"
	FILTER_SAMPLE_POINT
	"   vec4 wx = cubic_weights(ratio.x);\n"
	"   vec4 wy = cubic_weights(ratio.y);\n"
	"   vec4 color = cubic_row(xy, one, -1.0, wx) * wy.x\n"
	"              + cubic_row(xy, one,  0.0, wx) * wy.y\n"
	"              + cubic_row(xy, one,  1.0, wx) * wy.z\n"
	"              + cubic_row(xy, one,  2.0, wx) * wy.w;\n"
	FILTER_TAIL,
};

#undef FILTER_HEAD
#undef FILTER_SAMPLE_POINT
#undef FILTER_TAIL

// Carries no shader state: a non-null pointer tells the caller that glsl_shader_init succeeded.
struct glsl_shader_info
{
	int unused;
};

namespace {

// GL handles of the process's one set, 0 for an empty slot
GLhandleARB glsl_vexobm_vsh_shader[1 + 10];   // 0 the built-in vertex shader, then custom sets 0-9
GLhandleARB glsl_vexobm_fsh_shader[3 + 10];   // 0-2 the built-in filters, then custom sets 0-9
// Shares the slot numbers of the fragment shaders, so custom set 0 is slot 3 in both, but slot 1
// among the vertex shaders.
GLhandleARB glsl_vexobm_programs[3 + 10];
GLhandleARB glsl_scrn_vsh_shader[10];
GLhandleARB glsl_scrn_fsh_shader[10];
GLhandleARB glsl_scrn_programs[10];

// the vertex shader of each built-in filter (the last entry is never read)
const int glsl_vexobm_fsh2vsh[4] = { 0, 0, 0, 1 };

const char *const glsl_vexobm_filter_names[4] = { "plain", "bilinear", "bicubic", "custom" };

// a set's file name, in a buffer of the set kind's own
template <std::size_t N>
const char *set_file(char (&buffer)[N], const char *format, const char *name)
{
	// The format must hold exactly one %s. A path longer than the buffer is cut off, still
	// terminated.
	std::snprintf(buffer, N, format, name);
	return buffer;
}

char s_vexobm_file[8192];
char s_scrn_file[8192];

} // anonymous namespace

glsl_shader_info *glsl_shader_init(osd_gl_context *ctx)
{
	// Must come first, since every compile below calls through the pointers it fills.
	if (gl_shader_loadExtention(ctx))
		return nullptr;
	if (gl_compile_shader_source(&glsl_vexobm_vsh_shader[0], GL_VERTEX_SHADER_ARB, glsl_vexobm_vsh_source, 0))
		return nullptr;
	for (int i = 0; i < 3; ++i)
	{
		// The null vertex source makes the builder attach the vertex shader compiled above instead
		// of compiling another. If a filter fails, the builder also deletes that shared shader.
		if (gl_compile_shader_sources(&glsl_vexobm_programs[i], &glsl_vexobm_vsh_shader[glsl_vexobm_fsh2vsh[i]],
				&glsl_vexobm_fsh_shader[i], nullptr, glsl_vexobm_fsh_sources[i]))
			return nullptr;
	}
	return new glsl_shader_info{ 0 };
}

int glsl_shader_free(glsl_shader_info *info)
{
	// A program in use is only marked for deletion, so it is released first, and glFinish waits
	// for drawing that still needs it.
	pfn_glUseProgramObjectARB(0);
	glFinish();
	// Shaders still attached to a program are only marked here and disappear when their program is
	// deleted below. Each deletion zeroes its slot, so the getters return 0 from then on.
	for (GLhandleARB &shader : glsl_vexobm_vsh_shader)
		if (shader)
			gl_delete_shader(nullptr, &shader, nullptr);
	for (GLhandleARB &shader : glsl_vexobm_fsh_shader)
		if (shader)
			gl_delete_shader(nullptr, nullptr, &shader);
	for (GLhandleARB &program : glsl_vexobm_programs)
		if (program)
			gl_delete_shader(&program, nullptr, nullptr);
	for (int i = 0; i < 10; ++i)
	{
		if (glsl_scrn_vsh_shader[i])
			gl_delete_shader(nullptr, &glsl_scrn_vsh_shader[i], nullptr);
		if (glsl_scrn_fsh_shader[i])
			gl_delete_shader(nullptr, nullptr, &glsl_scrn_fsh_shader[i]);
		if (glsl_scrn_programs[i])
			gl_delete_shader(&glsl_scrn_programs[i], nullptr, nullptr);
	}
	delete info;
	return 0;
}

int glsl_shader_add_vexobm(glsl_shader_info *info, const char *name, int index)
{
	(void)info;
	if ((index < 0) || (index >= 10))
		return -1;
	// The name crt with index 2 reads crt.vsh into vertex slot 3, then crt_rgb32_dir.fsh into
	// fragment and program slot 5. Both names use the same buffer, which works because the first
	// file is finished with before the second name is written.
	const int err = gl_compile_shader_file(&glsl_vexobm_vsh_shader[index + 1], GL_VERTEX_SHADER_ARB,
			set_file(s_vexobm_file, "%s.vsh", name), 0);
	if (err)
		return err;
	// The null vertex file selects the shader just compiled. If this step fails, that shader is
	// deleted too and its slot is empty again.
	return gl_compile_shader_files(&glsl_vexobm_programs[index + 3], &glsl_vexobm_vsh_shader[index + 1],
			&glsl_vexobm_fsh_shader[index + 3], nullptr, set_file(s_vexobm_file, "%s_rgb32_dir.fsh", name), 0);
}

int glsl_shader_add_scrn(glsl_shader_info *info, const char *name, int index)
{
	(void)info;
	if ((index < 0) || (index >= 10))
		return -1;
	const int err = gl_compile_shader_file(&glsl_scrn_vsh_shader[index], GL_VERTEX_SHADER_ARB,
			set_file(s_scrn_file, "%s.vsh", name), 0);
	if (err)
		return err;
	// Screen sets have no built-in entries, so the index is the slot in all three arrays.
	return gl_compile_shader_files(&glsl_scrn_programs[index], &glsl_scrn_vsh_shader[index],
			&glsl_scrn_fsh_shader[index], nullptr, set_file(s_scrn_file, "%s.fsh", name), 0);
}

GLhandleARB glsl_shader_get_program_vexobm(int feature, int pass)
{
	// The cast turns a negative feature into a huge number, so one comparison rejects both ends.
	if (unsigned(feature) > GLSL_SHADER_FEAT_MAX_NUMBER)
		return 0;
	// Feature 3, custom in the name table, with pass 2 gives slot 5, the one
	// glsl_shader_add_vexobm fills for index 2. A built-in filter is found under its own number
	// only with pass 0. The slot is tested again because pass can carry it out of range.
	const int slot = feature + pass;
	return ((slot >= 0) && (slot < 13)) ? glsl_vexobm_programs[slot] : 0;
}

GLhandleARB glsl_shader_get_program_scrn(int index)
{
	// 0 stands for a bad index and for a slot never filled alike.
	return (unsigned(index) > 9) ? 0 : glsl_scrn_programs[index];
}

const char *glsl_shader_get_filter_name_vexobm(int feature)
{
	return (unsigned(feature) > GLSL_SHADER_FEAT_MAX_NUMBER) ? "illegal shader feature" : glsl_vexobm_filter_names[feature];
}
