// The rendering layer over OpenGL 3.3 core through GLX. Everything a view
// is asked to do is recorded; frame() runs the views in id order (frame
// buffer, viewport, one clear, the blits, the draws in submission order),
// then the read-backs, then swaps every window drawn. Texture creation and
// updates go to the context at once; destruction waits for the frame end,
// so a draw recorded before a destroy still finds its objects.
#include "bgfx/bgfx.h"

// glext.h declares the newer GL entry points as callable functions only when this macro is defined
// before it is included. The code below calls glGenSamplers, glBlitFramebuffer and others
// directly, so the define has to stay above these includes.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bgfx {

namespace {

constexpr int MAX_VIEWS = 256;
// In bytes: 6 << 20 is 6 MiB of vertex data for a whole frame, shared by all views.
constexpr std::uint32_t TRANSIENT_VB_SIZE = 6 << 20;
// In indices, not bytes: 2 << 20 is 2,097,152 entries of 16 bits, so 4 MiB.
constexpr std::uint32_t TRANSIENT_IB_COUNT = 2 << 20;
constexpr int MAX_STAGES = 8;

// The allocation behind a Memory pointer handed to callers. alloc(), copy() and makeRef() give out
// the address of mem, and release() casts it back to the block.
struct memory_block
{
	// Must stay the first member: release() treats the address of mem as the address of the block
	// and passes it to free().
	Memory mem;
	bool reference;
};

// Frees the block and, for alloc() and copy(), the payload that lies in the same allocation. For
// makeRef() the payload belongs to the caller and is left alone. Null is accepted, since texture
// creation may come without data.
void release(const Memory *mem)
{
	if (mem)
		std::free(const_cast<memory_block *>(reinterpret_cast<const memory_block *>(mem)));
}

// a handle table with a free list; records are reused only after release
template <typename Record>
struct pool
{
	// A handle is an index into this vector. Records keep their place for life; removed ones stay
	// as dead slots until add() fills them again.
	std::vector<Record> records;
	std::vector<std::uint16_t> free_list;

	// Takes the slot freed last before growing the table, so with slots 4 and then 7 freed, the
	// next record lands in 7. Returns kInvalidHandle when the table is full; the record has not
	// been moved from in that case, so the caller can still read its GL name to delete it.
	std::uint16_t add(Record &&record)
	{
		if (!free_list.empty())
		{
			const std::uint16_t index = free_list.back();
			free_list.pop_back();
			records[index] = std::move(record);
			return index;
		}
		// Indices stop one below kInvalidHandle, so no valid record can share its number with the
		// failure value.
		if (records.size() >= kInvalidHandle)
			return kInvalidHandle;
		records.push_back(std::move(record));
		return std::uint16_t(records.size() - 1);
	}
	// Returns null for an index out of range, which includes kInvalidHandle, and for a dead slot.
	// The pointer goes into the vector, so an add() that grows the table invalidates it.
	Record *get(std::uint16_t index)
	{
		if (index >= records.size() || !records[index].live)
			return nullptr;
		return &records[index];
	}
	// The index must name a live record. destroy_dead() looks it up with get() first, which also
	// keeps a handle queued twice from entering the free list twice.
	void remove(std::uint16_t index)
	{
		records[index] = Record();
		free_list.push_back(index);
	}
	void clear()
	{
		records.clear();
		free_list.clear();
	}
};

struct texture_record
{
	bool live = false;
	GLuint id = 0;
	std::uint16_t width = 0;
	std::uint16_t height = 0;
	TextureFormat::Enum format = TextureFormat::Unknown;
	// Sampler flags given at creation; run_draw() falls back to them when a binding carries
	// UINT32_MAX.
	std::uint64_t flags = 0;
};

// A render target of one of two kinds: a texture wrapped in a GL framebuffer object (fbo set), or
// an X window (fbo 0, window set). run_view() picks orientation, drawable and swapping by testing
// fbo.
struct framebuffer_record
{
	bool live = false;
	GLuint fbo = 0;                // 0 for a window
	::Window window = 0;
	std::uint16_t width = 0;
	std::uint16_t height = 0;
	TextureHandle texture = BGFX_INVALID_HANDLE;
	// When set, destroy_dead() queues the texture for deletion together with this record.
	bool owns_texture = false;
};

struct shader_record
{
	bool live = false;
	GLuint id = 0;
	GLenum stage = 0;
};

// One active uniform of a linked program, other than the five matrices the layer fills itself. It
// links the GL location to a record in the uniform table by name and type.
struct program_uniform
{
	std::string name;
	GLint location;
	std::uint16_t handle;          // kInvalidHandle until a uniform of that name and type exists
	UniformType::Enum type;        // as the program declares it
};

struct program_record
{
	bool live = false;
	GLuint id = 0;
	ShaderHandle vsh = BGFX_INVALID_HANDLE;
	ShaderHandle fsh = BGFX_INVALID_HANDLE;
	bool destroy_shaders = false;
	// Locations of the predefined matrices; -1 means the program has no such active uniform and
	// run_draw() skips the upload.
	GLint view_proj = -1, model_view_proj = -1, model = -1, view = -1, proj = -1;
	std::vector<program_uniform> uniforms;
	// Compared with uniform_generation, which starts at 0, so this start value makes the first
	// draw resolve the handles.
	std::uint32_t resolved_generation = ~0U;
};

// The current value of a named uniform, shared by the programs that declare it with the same type.
// Values arrive here while frame() runs the draws, not when setUniform() is called.
struct uniform_record
{
	bool live = false;
	std::string name;
	UniformType::Enum type = UniformType::Vec4;
	// At least 1, as createUniform() turns 0 into 1; setUniform() and run_draw() divide by it.
	std::uint16_t num = 1;
	// Number of createUniform() calls not yet matched by a processed destroy; the record goes when
	// it reaches 0.
	int refs = 0;
	std::vector<float> value;
	// False until a draw has delivered a value. Until then nothing is uploaded, and a program
	// keeps the initial value its GLSL source gives the uniform.
	bool set = false;
};

struct stage_binding
{
	UniformHandle sampler;
	TextureHandle texture;
	std::uint32_t flags;
};

// A full copy of the pending state at submit() time, so later set calls cannot change a draw
// already recorded. Handles are looked up when the draw runs.
struct draw_command
{
	ProgramHandle program;
	std::uint64_t state;
	// Bytes from the start of the frame's vertex buffer; it already includes the start vertex.
	std::uint32_t vb_offset;
	std::uint32_t num_vertices;
	std::uint32_t first_index, num_indices;
	std::uint16_t scissor[4];      // width 0: no scissor
	// Held by address and read when frame() runs the draw, so the caller's layout object has to
	// live and stay unchanged until then.
	const VertexLayout *layout;
	stage_binding stages[MAX_STAGES];
	// Bit n is set when stages[n] was filled by setTexture(); entries without their bit are
	// ignored.
	std::uint32_t stage_mask;
	// Half-open range in uniform_stream: the values set between the previous submit() and this
	// one.
	std::uint32_t uniform_begin, uniform_end;
	std::int32_t model;            // index into the frame's matrices, -1 for identity
};

struct blit_command
{
	TextureHandle dst, src;
	std::uint16_t dst_x, dst_y, src_x, src_y, width, height;
};

// A recorded setUniform() call: num elements whose floats begin at offset in uniform_data. An
// offset is used since the vector may move as it grows.
struct uniform_entry
{
	std::uint16_t handle;
	std::uint16_t num;
	std::uint32_t offset;
};

// Settings of a view plus the work recorded for it. The settings persist from frame to frame;
// touched, draws and blits are emptied by reset_frame_state().
struct view_record
{
	// A width or height of 0 stands for the full size of the render target, worked out in
	// run_view().
	std::uint16_t x = 0, y = 0, width = 0, height = 0;
	std::uint16_t clear_flags = BGFX_CLEAR_NONE;
	std::uint32_t clear_rgba = 0x000000ff;
	float clear_depth = 1.0f;
	std::uint8_t clear_stencil = 0;
	ViewMode::Enum mode = ViewMode::Default;
	FrameBufferHandle framebuffer = BGFX_INVALID_HANDLE;
	float view[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
	float proj[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
	bool touched = false;
	std::vector<draw_command> draws;
	std::vector<blit_command> blits;
};

struct read_request
{
	TextureHandle texture;
	void *data;
	std::uint8_t mip;
};

// The state that the set calls build up for the next submit(). The defaults describe a draw
// without vertices, which run_draw() skips, so a vertex buffer must be set before a submission has
// any effect.
struct pending_draw
{
	std::uint64_t state = BGFX_STATE_WRITE_RGB | BGFX_STATE_WRITE_A | BGFX_STATE_WRITE_Z | BGFX_STATE_DEPTH_TEST_LESS | BGFX_STATE_CULL_CW;
	std::uint32_t vb_offset = 0;
	std::uint32_t num_vertices = 0;
	std::uint32_t first_index = 0, num_indices = 0;
	std::uint16_t scissor[4] = { };
	const VertexLayout *layout = nullptr;
	stage_binding stages[MAX_STAGES] = { };
	std::uint32_t stage_mask = 0;
	std::int32_t model = -1;
};

typedef GLXContext (*create_context_attribs_fn)(Display *, GLXFBConfig, GLXContext, Bool, const int *);
typedef void (*swap_interval_fn)(Display *, GLXDrawable, int);

// All state of the layer apart from the platform data, the backend pointer and the counters, which
// survive shutdown(). shutdown() rebuilds this object in place, so a new member needs a default
// value here, and a GL or X resource also needs its own release there.
struct layer_state
{
	bool initialized = false;
	Display *display = nullptr;
	bool owns_display = false;
	::Window window = 0;
	// A 1 x 1 drawable that keeps the context usable when there is no default window; 0 if the
	// configuration cannot make one.
	GLXPbuffer pbuffer = 0;
	GLXFBConfig config = nullptr;
	GLXContext context = nullptr;
	// Drawable the context is current on, 0 for none. make_current() relies on it to skip needless
	// switches, so code that changes the binding has to update it too.
	GLXDrawable current = 0;
	swap_interval_fn swap_interval = nullptr;
	std::uint32_t width = 0, height = 0, reset_flags = 0;
	std::uint32_t debug = 0;
	std::uint32_t frame_number = 0;
	Caps caps = { };

	GLuint vao = 0, vbo = 0, ibo = 0, read_fbo = 0, draw_fbo = 0;
	// One GL sampler object for each distinct masked flag value, made on first use and kept until
	// shutdown().
	std::unordered_map<std::uint32_t, GLuint> samplers;

	pool<texture_record> textures;
	pool<framebuffer_record> framebuffers;
	pool<shader_record> shaders;
	pool<program_record> programs;
	pool<uniform_record> uniforms;
	// Maps uniform_key() to an index in uniforms. Entries are added and removed together with
	// their records.
	std::unordered_map<std::string, std::uint16_t> uniform_names;
	// Grows whenever a uniform record is added or removed, which tells programs that their cached
	// handles are out of date.
	std::uint32_t uniform_generation = 0;

	view_record views[MAX_VIEWS];
	// Sized once in init() and not resized while the layer runs, so the pointers handed out by the
	// transient allocators stay valid.
	std::vector<std::uint8_t> transient;
	std::uint32_t transient_used = 0;
	std::vector<std::uint16_t> transient_indices;
	std::uint32_t transient_indices_used = 0;
	std::vector<uniform_entry> uniform_stream;
	std::vector<float> uniform_data;
	// Model matrices of the frame, 16 floats apiece. Draws refer to them by float index, so the
	// second matrix has index 16.
	std::vector<float> matrices;
	std::vector<read_request> reads;
	// Windows drawn in this frame and not yet swapped; present_current() takes a window out when
	// it swaps it.
	std::vector<::Window> swapped;
	pending_draw pending;
	std::uint32_t pending_uniform_begin = 0;

	std::vector<TextureHandle> dead_textures;
	std::vector<FrameBufferHandle> dead_framebuffers;
	std::vector<ProgramHandle> dead_programs;
	std::vector<ShaderHandle> dead_shaders;
	std::vector<UniformHandle> dead_uniforms;
};

layer_state s_layer;
PlatformData s_platform;
// When set, the rendering calls are forwarded to it in place of the GL layer. init() and
// shutdown() both follow the pointer as it stands when they are called, so it must not change
// between them. The layer does not delete it.
Backend *s_backend = nullptr;
LayerCounters s_counters;

struct format_info
{
	GLenum internal, format, type;
	std::uint8_t bits;
};

// Unsupported formats give all zeros: createTexture2D() rejects them by internal == 0, and
// calcTextureSize() reports no storage. BGRA8 is stored as GL_RGBA8 and differs from RGBA8 only in
// the byte order of uploads and read-backs.
format_info gl_format(TextureFormat::Enum format)
{
	switch (format)
	{
	case TextureFormat::RG8: return { GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 16 };
	case TextureFormat::BGRA8: return { GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 32 };
	case TextureFormat::RGBA8: return { GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 32 };
	case TextureFormat::D24S8: return { GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 32 };
	default: return { 0, 0, 0, 0 };
	}
}

// 0 is the default back buffer: the platform window, or without one the
// context's own 1 x 1 buffer; false when there is neither
// A window drawn in this frame is swapped before the context leaves it:
// Mesa's software drivers keep no back buffer for a drawable the context is
// no longer current on, so what was drawn there would be lost
void present_current()
{
	// The current drawable may be the pbuffer or a window without drawing in this frame; neither
	// is in the list, and then nothing is swapped.
	const auto drawn = std::find(s_layer.swapped.begin(), s_layer.swapped.end(), ::Window(s_layer.current));
	if (!s_layer.current || drawn == s_layer.swapped.end())
		return;
	glXSwapBuffers(s_layer.display, s_layer.current);
	++s_counters.swaps;
	s_layer.swapped.erase(drawn);
}

// Used before GL work, since GL calls need a current context. Asking for the drawable that is
// already current costs only the comparison.
bool make_current(GLXDrawable drawable)
{
	if (!drawable)
		drawable = s_layer.window ? s_layer.window : s_layer.pbuffer;
	if (!drawable)
		return false;
	if (drawable == s_layer.current)
		return true;
	// Has to come before the switch, while s_layer.current still names the drawable being left.
	present_current();
	glXMakeContextCurrent(s_layer.display, drawable, drawable, s_layer.context);
	s_layer.current = drawable;
	return true;
}

// Picks the frame buffer configuration for the context. With a window, the visual must be the
// window's own and allow window rendering; without one, pbuffer support is required. Candidates
// also need RGBA rendering and 8 bits of red. Returns null when none fits.
GLXFBConfig choose_config(::Window window)
{
	int count = 0;
	GLXFBConfig *configs = glXGetFBConfigs(s_layer.display, DefaultScreen(s_layer.display), &count);
	if (!configs)
		return nullptr;
	VisualID visual = 0;
	if (window)
	{
		XWindowAttributes attributes;
		if (XGetWindowAttributes(s_layer.display, window, &attributes))
			visual = XVisualIDFromVisual(attributes.visual);
	}
	GLXFBConfig chosen = nullptr;
	int best = -1;
	for (int i = 0; i < count; ++i)
	{
		int render = 0, drawable = 0, doublebuffer = 0, id = 0, red = 0, depth = 0;
		glXGetFBConfigAttrib(s_layer.display, configs[i], GLX_RENDER_TYPE, &render);
		glXGetFBConfigAttrib(s_layer.display, configs[i], GLX_DRAWABLE_TYPE, &drawable);
		glXGetFBConfigAttrib(s_layer.display, configs[i], GLX_DOUBLEBUFFER, &doublebuffer);
		glXGetFBConfigAttrib(s_layer.display, configs[i], GLX_VISUAL_ID, &id);
		glXGetFBConfigAttrib(s_layer.display, configs[i], GLX_RED_SIZE, &red);
		glXGetFBConfigAttrib(s_layer.display, configs[i], GLX_DEPTH_SIZE, &depth);
		if (!(render & GLX_RGBA_BIT) || red != 8)
			continue;
		if (window && (!(drawable & GLX_WINDOW_BIT) || VisualID(id) != visual))
			continue;
		if (!window && !(drawable & GLX_PBUFFER_BIT))
			continue;
		// The weights rank double buffering above the other two together: a double-buffered
		// configuration without depth or pbuffer scores 4, a single-buffered one with both scores
		// 3. On a tie the earlier configuration stays, and best starts at -1 so that a score of 0
		// can still win.
		const int score = (doublebuffer ? 4 : 0) + (depth ? 2 : 0) + ((drawable & GLX_PBUFFER_BIT) ? 1 : 0);
		if (score > best)
		{
			best = score;
			chosen = configs[i];
		}
	}
	// Frees the array only; the chosen GLXFBConfig handle remains usable after it.
	XFree(configs);
	return chosen;
}

// Flags outside the mask do not affect filtering or wrapping here, so values that differ only
// there share one sampler object. The filters are the plain, non-mipmap kinds, matching textures
// that have only level 0.
GLuint sampler_for(std::uint32_t flags)
{
	flags &= 0x7ff;
	auto found = s_layer.samplers.find(flags);
	if (found != s_layer.samplers.end())
		return found->second;
	GLuint sampler = 0;
	glGenSamplers(1, &sampler);
	const GLint wrap_u = (flags & BGFX_SAMPLER_U_CLAMP) ? GL_CLAMP_TO_EDGE : GL_REPEAT;
	const GLint wrap_v = (flags & BGFX_SAMPLER_V_CLAMP) ? GL_CLAMP_TO_EDGE : GL_REPEAT;
	glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap_u);
	glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap_v);
	glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, (flags & BGFX_SAMPLER_MIN_POINT) ? GL_NEAREST : GL_LINEAR);
	glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, (flags & BGFX_SAMPLER_MAG_POINT) ? GL_NEAREST : GL_LINEAR);
	s_layer.samplers.emplace(flags, sampler);
	return sampler;
}

// Indexed by the 4-bit factor fields of the blend state, so it needs all 16 entries.
const GLenum s_blend_factors[16] = {
	GL_ONE, GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
	GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE,
	GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR, GL_ONE, GL_ONE };
const GLenum s_blend_equations[8] = { GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX, GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_ADD };
const GLenum s_depth_funcs[9] = { GL_ALWAYS, GL_LESS, GL_LEQUAL, GL_EQUAL, GL_GEQUAL, GL_GREATER, GL_NOTEQUAL, GL_NEVER, GL_ALWAYS };

// Sets blending, depth, culling and write masks from one state word. Each part is set on both
// outcomes, so nothing leaks from the previous draw. flipped tells that the projection was
// mirrored for a texture target.
void apply_state(std::uint64_t state, bool flipped)
{
	const std::uint32_t blend = std::uint32_t((state & BGFX_STATE_BLEND_MASK) >> BGFX_STATE_BLEND_SHIFT);
	if (blend)
	{
		glEnable(GL_BLEND);
		const unsigned src_rgb = blend & 0xf, dst_rgb = (blend >> 4) & 0xf;
		unsigned src_a = (blend >> 8) & 0xf, dst_a = (blend >> 12) & 0xf;
		// Zero alpha factors mean that the alpha channel uses the colour factors. A field of
		// 0x0065 gives source 5 (GL_SRC_ALPHA) and destination 6 (GL_ONE_MINUS_SRC_ALPHA), and
		// alpha then takes the same pair.
		if (!src_a && !dst_a)
		{
			src_a = src_rgb;
			dst_a = dst_rgb;
		}
		glBlendFuncSeparate(s_blend_factors[src_rgb], s_blend_factors[dst_rgb], s_blend_factors[src_a], s_blend_factors[dst_a]);
		// The low three bits hold the colour equation, the next three the alpha equation.
		const unsigned equation = unsigned((state & BGFX_STATE_BLEND_EQUATION_MASK) >> BGFX_STATE_BLEND_EQUATION_SHIFT);
		glBlendEquationSeparate(s_blend_equations[equation & 7], s_blend_equations[(equation >> 3) & 7]);
	}
	else
		glDisable(GL_BLEND);

	const unsigned depth = unsigned((state & BGFX_STATE_DEPTH_TEST_MASK) >> 4);
	const bool write_z = (state & BGFX_STATE_WRITE_Z) != 0;
	// GL writes no depth while the depth test is disabled. A draw that writes depth without
	// testing it therefore enables the test with GL_ALWAYS.
	if (depth || write_z)
	{
		glEnable(GL_DEPTH_TEST);
		glDepthFunc(depth ? s_depth_funcs[std::min(depth, 8U)] : GL_ALWAYS);
	}
	else
		glDisable(GL_DEPTH_TEST);
	glDepthMask(write_z ? GL_TRUE : GL_FALSE);

	// winding as seen on the screen, whose y grows downwards
	const std::uint64_t cull = state & BGFX_STATE_CULL_MASK;
	if (cull)
	{
		glEnable(GL_CULL_FACE);
		const bool cull_cw = cull == BGFX_STATE_CULL_CW;
		// GL's front face is counter-clockwise by default, so culling clockwise triangles means
		// GL_BACK. Mirroring y reverses every winding, and the comparison swaps the face:
		// clockwise culling on a flipped target becomes GL_FRONT.
		glCullFace((cull_cw != flipped) ? GL_BACK : GL_FRONT);
	}
	else
		glDisable(GL_CULL_FACE);
	glColorMask((state & BGFX_STATE_WRITE_R) != 0, (state & BGFX_STATE_WRITE_G) != 0, (state & BGFX_STATE_WRITE_B) != 0, (state & BGFX_STATE_WRITE_A) != 0);
}

// The element at row r and column c is at c * 4 + r, so a translation sits in elements 12 to 14.
// out must not overlap a or b, as the inputs are read while out is written.
void multiply(float *out, const float *a, const float *b)
{
	// out = a * b, column-major
	for (int col = 0; col < 4; ++col)
		for (int row = 0; row < 4; ++row)
		{
			float sum = 0.0f;
			for (int k = 0; k < 4; ++k)
				sum += a[k * 4 + row] * b[col * 4 + k];
			out[col * 4 + row] = sum;
		}
}

// One record for each name and type: two effects that give one name two
// types would otherwise share a record the size of the first one's.
std::string uniform_key(std::string_view name, UniformType::Enum type)
{
	// The NUL cannot occur in a name taken from a C string, so a name that ends in a digit cannot
	// be mistaken for another name plus its type.
	std::string key(name);
	key.push_back('\0');
	key.push_back(char('0' + int(type)));
	return key;
}

// the record a program's uniform takes: a sampler's (which sets an integer)
// for samplers and integers, a matrix's for matrices, a vector's for the rest
UniformType::Enum declared_uniform_type(GLenum type)
{
	switch (type)
	{
	case GL_FLOAT_MAT3: return UniformType::Mat3;
	case GL_FLOAT_MAT4: return UniformType::Mat4;
	case GL_SAMPLER_1D: case GL_SAMPLER_2D: case GL_SAMPLER_3D: case GL_SAMPLER_CUBE: case GL_INT: return UniformType::Sampler;
	default: return UniformType::Vec4;
	}
}

// Looks up the table index of each program uniform again, but only after uniforms were created or
// removed since the last time. A uniform that no longer exists gets kInvalidHandle and is skipped
// by the draw.
void resolve_uniforms(program_record &program)
{
	if (program.resolved_generation == s_layer.uniform_generation)
		return;
	for (program_uniform &entry : program.uniforms)
	{
		auto found = s_layer.uniform_names.find(uniform_key(entry.name, entry.type));
		entry.handle = found == s_layer.uniform_names.end() ? kInvalidHandle : found->second;
	}
	program.resolved_generation = s_layer.uniform_generation;
}

// Writes to the program in use, so glUseProgram() has to come first. The matrices are column-major
// already, hence GL_FALSE for transposing. Samplers fall to the default case because run_draw()
// sets them from the texture stages.
void upload_uniform(const uniform_record &uniform, GLint location)
{
	switch (uniform.type)
	{
	case UniformType::Vec4: glUniform4fv(location, uniform.num, uniform.value.data()); break;
	case UniformType::Mat3: glUniformMatrix3fv(location, uniform.num, GL_FALSE, uniform.value.data()); break;
	case UniformType::Mat4: glUniformMatrix4fv(location, uniform.num, GL_FALSE, uniform.value.data()); break;
	default: break;
	}
}

// Points one vertex input at an attribute of the interleaved buffer; base is the byte offset of
// the draw's first vertex. The enable flag lives in the shared vertex array object, so an absent
// attribute has to be switched off explicitly.
void bind_attribute(GLuint index, const VertexLayout &layout, Attrib::Enum attrib, std::uint32_t base)
{
	if (!layout.has(attrib))
	{
		glDisableVertexAttribArray(index);
		// With the array off, the shader reads the constant attribute value, whose GL default is
		// black. Setting white leaves a shader that multiplies by the vertex colour unchanged.
		if (attrib == Attrib::Color0)
			glVertexAttrib4f(index, 1.0f, 1.0f, 1.0f, 1.0f);
		return;
	}
	glEnableVertexAttribArray(index);
	const GLenum type = layout.type(attrib) == AttribType::Uint8 ? GL_UNSIGNED_BYTE : GL_FLOAT;
	glVertexAttribPointer(index, layout.count(attrib), type, layout.normalized(attrib) ? GL_TRUE : GL_FALSE, layout.getStride(),
			reinterpret_cast<const void *>(std::uintptr_t(base + layout.offset(attrib))));
}

// Executes one recorded draw on the target that run_view() has bound. The order matters: recorded
// uniform values go into their records first, then the program is put in use, and then matrices
// and uniforms are uploaded to it.
void run_draw(const view_record &view, const draw_command &draw, bool flipped)
{
	program_record *const program = s_layer.programs.get(draw.program.idx);
	if (!program || !draw.layout || !draw.num_vertices)
		return;
	for (std::uint32_t i = draw.uniform_begin; i < draw.uniform_end; ++i)
	{
		const uniform_entry &entry = s_layer.uniform_stream[i];
		uniform_record *const uniform = s_layer.uniforms.get(entry.handle);
		if (!uniform)
			continue;
		// value.size() / num is the number of floats in one element. For a Vec4 array of 3, value
		// holds 12 floats; an entry with num 2 copies 2 * 4 = 8 of them and leaves the third
		// vector as it was.
		const std::size_t count = std::min<std::size_t>(uniform->value.size(), entry.num * (uniform->value.size() / uniform->num));
		// The value stays in the record after this draw. Later draws that set nothing new use it
		// too, in the order the views run and not the order of the calls across views.
		std::memcpy(uniform->value.data(), &s_layer.uniform_data[entry.offset], count * sizeof(float));
		uniform->set = true;
	}

	glUseProgram(program->id);
	float proj[16];
	std::memcpy(proj, view.proj, sizeof(proj));
	// Negates row 1 of the projection, elements 1, 5, 9 and 13, which mirrors clip-space y. The
	// image then lands in the texture with its top row first.
	if (flipped)
		for (int col = 0; col < 4; ++col)
			proj[col * 4 + 1] = -proj[col * 4 + 1];
	static const float identity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
	const float *const model = draw.model >= 0 ? &s_layer.matrices[draw.model] : identity;
	float view_proj[16], model_view_proj[16];
	multiply(view_proj, proj, view.view);
	multiply(model_view_proj, view_proj, model);
	if (program->view_proj >= 0) glUniformMatrix4fv(program->view_proj, 1, GL_FALSE, view_proj);
	if (program->model_view_proj >= 0) glUniformMatrix4fv(program->model_view_proj, 1, GL_FALSE, model_view_proj);
	if (program->model >= 0) glUniformMatrix4fv(program->model, 1, GL_FALSE, model);
	if (program->view >= 0) glUniformMatrix4fv(program->view, 1, GL_FALSE, view.view);
	if (program->proj >= 0) glUniformMatrix4fv(program->proj, 1, GL_FALSE, proj);

	resolve_uniforms(*program);
	for (const program_uniform &entry : program->uniforms)
	{
		// A cached handle can be invalid when no uniform of that name and type has been created;
		// the program then keeps whatever value it holds.
		const uniform_record *const uniform = entry.handle == kInvalidHandle ? nullptr : s_layer.uniforms.get(entry.handle);
		if (!uniform)
			continue;
		if (uniform->type == UniformType::Sampler)
		{
			// A sampler uniform takes the number of the stage its handle was bound to: if
			// setTexture() put this sampler on stage 1, the uniform is set to 1.
			for (int stage = 0; stage < MAX_STAGES; ++stage)
				if ((draw.stage_mask & (1U << stage)) && draw.stages[stage].sampler.idx == entry.handle)
					glUniform1i(entry.location, stage);
		}
		else if (uniform->set)
			upload_uniform(*uniform, entry.location);
	}

	for (int stage = 0; stage < MAX_STAGES; ++stage)
	{
		if (!(draw.stage_mask & (1U << stage)))
			continue;
		const stage_binding &binding = draw.stages[stage];
		texture_record *const texture = s_layer.textures.get(binding.texture.idx);
		glActiveTexture(GL_TEXTURE0 + stage);
		// A texture handle without a live record binds 0, so the stage does not keep the texture
		// of an earlier draw.
		glBindTexture(GL_TEXTURE_2D, texture ? texture->id : 0);
		// UINT32_MAX asks for the flags the texture was created with.
		const std::uint32_t flags = binding.flags == UINT32_MAX ? std::uint32_t(texture ? texture->flags : 0) : binding.flags;
		glBindSampler(stage, sampler_for(flags));
	}

	apply_state(draw.state, flipped);
	// The indices match the names that createProgram() binds before linking: 0 position, 1 colour,
	// 2 texture coordinate.
	bind_attribute(0, *draw.layout, Attrib::Position, draw.vb_offset);
	bind_attribute(1, *draw.layout, Attrib::Color0, draw.vb_offset);
	bind_attribute(2, *draw.layout, Attrib::TexCoord0, draw.vb_offset);
	if (draw.scissor[2] && draw.scissor[3])
	{
		const int target_height = int(view.height ? view.height : s_layer.height);
		const int y = flipped ? view.y + draw.scissor[1] : view.y + target_height - draw.scissor[1] - draw.scissor[3];
		glEnable(GL_SCISSOR_TEST);
		glScissor(view.x + draw.scissor[0], y, draw.scissor[2], draw.scissor[3]);
	}
	// The attribute pointers already start at the draw's first vertex, so indices count from there
	// and glDrawArrays begins at 0. first_index becomes a byte offset into the bound index buffer:
	// index 300 is byte 600.
	if (draw.num_indices)
		glDrawElements(GL_TRIANGLES, GLsizei(draw.num_indices), GL_UNSIGNED_SHORT,
				reinterpret_cast<const void *>(std::uintptr_t(draw.first_index) * sizeof(std::uint16_t)));
	else
		glDrawArrays(GL_TRIANGLES, 0, GLsizei(draw.num_vertices));
	if (draw.scissor[2] && draw.scissor[3])
		glDisable(GL_SCISSOR_TEST);
}

// Copies a rectangle between two textures through two scratch framebuffers. Both textures keep
// their rows in the same order, so no flip is needed. It leaves framebuffer 0 bound, and
// run_view() has to bind its own target again.
void run_blit(const blit_command &blit)
{
	texture_record *const src = s_layer.textures.get(blit.src.idx);
	texture_record *const dst = s_layer.textures.get(blit.dst.idx);
	if (!src || !dst || blit.src_x >= src->width || blit.src_y >= src->height || blit.dst_x >= dst->width || blit.dst_y >= dst->height)
		return;
	// Clips to both textures, starting inside both thanks to the test above. A 64-wide copy from x
	// 100 of a 128-wide source shrinks to 28. Source and destination get the same size, so nothing
	// is scaled.
	const int width = std::min<int>({ blit.width, src->width - blit.src_x, dst->width - blit.dst_x });
	const int height = std::min<int>({ blit.height, src->height - blit.src_y, dst->height - blit.dst_y });
	glBindFramebuffer(GL_READ_FRAMEBUFFER, s_layer.read_fbo);
	glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, src->id, 0);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s_layer.draw_fbo);
	glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, dst->id, 0);
	// glBlitFramebuffer obeys the scissor test, which would cut the copy.
	glDisable(GL_SCISSOR_TEST);
	glBlitFramebuffer(blit.src_x, blit.src_y, blit.src_x + width, blit.src_y + height,
			blit.dst_x, blit.dst_y, blit.dst_x + width, blit.dst_y + height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	++s_counters.blits;
}

// Runs one view: selects the target, sets viewport and shared buffers, clears, then blits and
// draws. A missing or removed framebuffer handle falls back to the default target.
void run_view(view_record &view)
{
	framebuffer_record *const framebuffer = s_layer.framebuffers.get(view.framebuffer.idx);
	std::uint32_t target_width = s_layer.width, target_height = s_layer.height;
	bool flipped = false;
	::Window window = s_layer.window;
	if (framebuffer && framebuffer->fbo)
	{
		// Any drawable serves here, since the output goes to the framebuffer object; the call
		// makes sure a context is current.
		make_current(0);
		glBindFramebuffer(GL_FRAMEBUFFER, framebuffer->fbo);
		target_width = framebuffer->width;
		target_height = framebuffer->height;
		flipped = true;    // texture rows run from the top, as uploaded images do
		window = 0;
	}
	else
	{
		if (framebuffer)
		{
			window = framebuffer->window;
			target_width = framebuffer->width;
			target_height = framebuffer->height;
		}
		if (!make_current(window))
			return;
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
		// Listed once however many views draw to it. Without a window the pbuffer is the target,
		// window is 0 and nothing is queued for swapping.
		if (window && std::find(s_layer.swapped.begin(), s_layer.swapped.end(), window) == s_layer.swapped.end())
			s_layer.swapped.push_back(window);
	}
	const int width = view.width ? view.width : int(target_width);
	const int height = view.height ? view.height : int(target_height);
	// View rectangles count y from the top, GL counts from the bottom of a window. With a target
	// 1080 high, a view at y 100 and 200 high begins at 1080 - 100 - 200 = 780. Texture targets
	// are drawn mirrored and take y as it is.
	const int y = flipped ? view.y : int(target_height) - view.y - height;
	glViewport(view.x, y, width, height);
	glBindVertexArray(s_layer.vao);
	glBindBuffer(GL_ARRAY_BUFFER, s_layer.vbo);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s_layer.ibo);

	if (view.clear_flags)
	{
		// glClear ignores the viewport, so the scissor rectangle confines it to the view.
		glEnable(GL_SCISSOR_TEST);
		glScissor(view.x, y, width, height);
		GLbitfield mask = 0;
		if (view.clear_flags & BGFX_CLEAR_COLOR)
		{
			const std::uint32_t rgba = view.clear_rgba;
			// Clears obey the write masks, and the last draw may have left them off; the same
			// holds for the depth and stencil masks below.
			glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
			// The colour is packed as 0xRRGGBBAA, so 0x000000ff is opaque black.
			glClearColor((rgba >> 24) / 255.0f, ((rgba >> 16) & 0xff) / 255.0f, ((rgba >> 8) & 0xff) / 255.0f, (rgba & 0xff) / 255.0f);
			mask |= GL_COLOR_BUFFER_BIT;
		}
		if (view.clear_flags & BGFX_CLEAR_DEPTH)
		{
			glDepthMask(GL_TRUE);
			glClearDepth(view.clear_depth);
			mask |= GL_DEPTH_BUFFER_BIT;
		}
		if (view.clear_flags & BGFX_CLEAR_STENCIL)
		{
			glStencilMask(0xff);
			glClearStencil(view.clear_stencil);
			mask |= GL_STENCIL_BUFFER_BIT;
		}
		glClear(mask);
		glDisable(GL_SCISSOR_TEST);
	}
	for (const blit_command &blit : view.blits)
		run_blit(blit);
	// The blits ended with framebuffer 0 bound; without this the draws would miss the texture
	// target.
	if (!view.blits.empty() && framebuffer && framebuffer->fbo)
		glBindFramebuffer(GL_FRAMEBUFFER, framebuffer->fbo);
	for (const draw_command &draw : view.draws)
		run_draw(view, draw, flipped);
}

// Carries out the queued destructions. Programs come before shaders and framebuffers before
// textures, because removing the former may append to the lists of the latter. get() returns null
// for a handle that is already gone, so a repeated entry does nothing.
void destroy_dead()
{
	for (ProgramHandle handle : s_layer.dead_programs)
		if (program_record *const program = s_layer.programs.get(handle.idx))
		{
			glDeleteProgram(program->id);
			if (program->destroy_shaders)
			{
				s_layer.dead_shaders.push_back(program->vsh);
				s_layer.dead_shaders.push_back(program->fsh);
			}
			s_layer.programs.remove(handle.idx);
		}
	for (ShaderHandle handle : s_layer.dead_shaders)
		if (shader_record *const shader = s_layer.shaders.get(handle.idx))
		{
			glDeleteShader(shader->id);
			s_layer.shaders.remove(handle.idx);
		}
	for (FrameBufferHandle handle : s_layer.dead_framebuffers)
		if (framebuffer_record *const framebuffer = s_layer.framebuffers.get(handle.idx))
		{
			if (framebuffer->fbo)
				glDeleteFramebuffers(1, &framebuffer->fbo);
			if (framebuffer->owns_texture)
				s_layer.dead_textures.push_back(framebuffer->texture);
			// Moves the context off a window whose record is going away, to the default window if
			// that is another one, otherwise to the pbuffer.
			if (framebuffer->window && s_layer.current == framebuffer->window)
				make_current(s_layer.window && s_layer.window != framebuffer->window ? s_layer.window : s_layer.pbuffer);
			s_layer.framebuffers.remove(handle.idx);
		}
	for (TextureHandle handle : s_layer.dead_textures)
		if (texture_record *const texture = s_layer.textures.get(handle.idx))
		{
			glDeleteTextures(1, &texture->id);
			s_layer.textures.remove(handle.idx);
			++s_counters.textures_destroyed;
		}
	// Each queued destroy drops one reference. A createUniform() of the same name and type before
	// the frame end raises the count first, so the record and its value survive.
	for (UniformHandle handle : s_layer.dead_uniforms)
		if (uniform_record *const uniform = s_layer.uniforms.get(handle.idx); uniform && --uniform->refs <= 0)
		{
			s_layer.uniform_names.erase(uniform_key(uniform->name, uniform->type));
			s_layer.uniforms.remove(handle.idx);
			++s_layer.uniform_generation;
		}
	s_layer.dead_programs.clear();
	s_layer.dead_shaders.clear();
	s_layer.dead_framebuffers.clear();
	s_layer.dead_textures.clear();
	s_layer.dead_uniforms.clear();
}

// Prepares recording of the next frame. State set but not submitted before frame() is dropped as
// well: the pending model index and uniform range refer to vectors emptied here.
void reset_frame_state()
{
	for (view_record &view : s_layer.views)
	{
		view.touched = false;
		view.draws.clear();
		view.blits.clear();
	}
	s_layer.transient_used = 0;
	s_layer.transient_indices_used = 0;
	s_layer.uniform_stream.clear();
	s_layer.uniform_data.clear();
	s_layer.matrices.clear();
	s_layer.reads.clear();
	s_layer.swapped.clear();
	s_layer.pending = pending_draw();
	s_layer.pending_uniform_begin = 0;
}

// Copies a rectangle into level 0. The caller clips it and checks that data covers it, as nothing
// is checked here. The context must be current.
void upload(texture_record &texture, std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height, const std::uint8_t *data, std::uint32_t pitch)
{
	const format_info info = gl_format(texture.format);
	const std::uint32_t bytes = info.bits / 8;
	glBindTexture(GL_TEXTURE_2D, texture.id);
	glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	// The row length is given in pixels, not bytes: a pitch of 1024 with 4 bytes a pixel gives
	// 256. It is set back to 0 afterwards so that other transfers see tightly packed rows.
	glPixelStorei(GL_UNPACK_ROW_LENGTH, bytes ? GLint(pitch / bytes) : 0);
	glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, info.format, info.type, data);
	glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
	++s_counters.uploads;
}

} // anonymous namespace

void setBackend(Backend *backend) { s_backend = backend; }

const LayerCounters &getLayerCounters() noexcept { return s_counters; }
void resetLayerCounters() noexcept { s_counters = LayerCounters(); }

VertexLayout &VertexLayout::begin()
{
	*this = VertexLayout();
	return *this;
}

// Appends an attribute directly after the previous ones, without padding. Three floats, four
// normalised bytes and two floats get the offsets 0, 12 and 16 and a stride of 24. The order of
// the calls is therefore the order in the vertex structure.
VertexLayout &VertexLayout::add(Attrib::Enum attrib, std::uint8_t num, AttribType::Enum type, bool normalized)
{
	m_offset[attrib] = m_stride;
	m_count[attrib] = num;
	m_type[attrib] = type;
	m_normalized[attrib] = normalized;
	m_stride += std::uint16_t(num * (type == AttribType::Uint8 ? 1 : 4));
	return *this;
}

// Nothing is left to do, since add() keeps offsets and stride up to date.
void VertexLayout::end() { }

void setPlatformData(const PlatformData &data)
{
	s_platform = data;
	// a running layer takes a new default window, or none when it is going away
	if (!s_layer.initialized || !s_layer.display)
		return;
	const ::Window window = ::Window(reinterpret_cast<std::uintptr_t>(data.nwh));
	if (window == s_layer.window)
		return;
	s_layer.window = window;
	// make_current(0) fails only when there is neither a window nor a pbuffer. The context is then
	// released, so that it does not stay on the old window.
	if (!make_current(0))
	{
		glXMakeContextCurrent(s_layer.display, None, None, nullptr);
		s_layer.current = 0;
	}
}

// Sets up display, context and shared GL objects. A second call on a running layer succeeds
// without doing anything. Failures after the display is open go through shutdown(), which copes
// with a half-built state.
bool init(const Init &init)
{
	if (s_backend)
		return s_backend->init(init);
	if (s_layer.initialized)
		return true;
	// The data in init wins if it names a display or a window; otherwise what setPlatformData()
	// stored is used.
	const PlatformData &platform = (init.platformData.ndt || init.platformData.nwh) ? init.platformData : s_platform;
	s_layer.display = static_cast<Display *>(platform.ndt);
	if (!s_layer.display)
	{
		s_layer.display = XOpenDisplay(nullptr);
		s_layer.owns_display = true;
		if (!s_layer.display)
		{
			std::fprintf(stderr, "bgfx: no X display\n");
			return false;
		}
	}
	s_layer.window = ::Window(reinterpret_cast<std::uintptr_t>(platform.nwh));
	const GLXFBConfig config = choose_config(s_layer.window);
	const create_context_attribs_fn create_context = reinterpret_cast<create_context_attribs_fn>(
			glXGetProcAddressARB(reinterpret_cast<const GLubyte *>("glXCreateContextAttribsARB")));
	if (!config || !create_context)
	{
		std::fprintf(stderr, "bgfx: no GLX frame buffer configuration for OpenGL 3.3\n");
		shutdown();
		return false;
	}
	const int attributes[] = {
		GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 3,
		GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None };
	s_layer.context = create_context(s_layer.display, config, nullptr, True, attributes);
	if (!s_layer.context)
	{
		std::fprintf(stderr, "bgfx: could not create an OpenGL 3.3 core context\n");
		shutdown();
		return false;
	}
	const int pbuffer_attributes[] = { GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None };
	int drawable_types = 0;
	glXGetFBConfigAttrib(s_layer.display, config, GLX_DRAWABLE_TYPE, &drawable_types);
	// A configuration picked for a window may lack pbuffer support. pbuffer then stays 0 and the
	// window is the only default drawable.
	if (drawable_types & GLX_PBUFFER_BIT)
		s_layer.pbuffer = glXCreatePbuffer(s_layer.display, config, pbuffer_attributes);
	s_layer.config = config;
	s_layer.initialized = true;
	s_layer.current = 0;
	make_current(0);
	s_layer.swap_interval = reinterpret_cast<swap_interval_fn>(glXGetProcAddressARB(reinterpret_cast<const GLubyte *>("glXSwapIntervalEXT")));

	GLint max_texture = 0;
	glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
	// texture targets keep their rows from the top (views into them draw
	// flipped), as uploaded images do: no origin at the bottom left
	s_layer.caps = Caps{ RendererType::OpenGL, true, false, std::uint32_t(max_texture), MAX_VIEWS };
	glGenVertexArrays(1, &s_layer.vao);
	glGenBuffers(1, &s_layer.vbo);
	glGenBuffers(1, &s_layer.ibo);
	glGenFramebuffers(1, &s_layer.read_fbo);
	glGenFramebuffers(1, &s_layer.draw_fbo);
	s_layer.transient.resize(TRANSIENT_VB_SIZE);
	s_layer.transient_indices.resize(TRANSIENT_IB_COUNT);
	s_layer.uniform_stream.reserve(4096);
	s_layer.uniform_data.reserve(16384);
	for (view_record &view : s_layer.views)
		view = view_record();
	reset_frame_state();
	// Comes last because it applies the swap interval, which needs the function pointer fetched
	// above and the initialized flag.
	reset(init.resolution.width, init.resolution.height, init.resolution.reset);
	return true;
}

// Also the clean-up path of a failed init(), hence the tests for context, pbuffer and display. A
// display passed in by the caller is left open.
void shutdown()
{
	if (s_backend)
	{
		s_backend->shutdown();
		return;
	}
	if (s_layer.context)
	{
		make_current(0);
		// Processes the queued destructions first; the loops below then delete what is still live.
		destroy_dead();
		for (auto &texture : s_layer.textures.records)
			if (texture.live)
				glDeleteTextures(1, &texture.id);
		for (auto &framebuffer : s_layer.framebuffers.records)
			if (framebuffer.live && framebuffer.fbo)
				glDeleteFramebuffers(1, &framebuffer.fbo);
		for (auto &program : s_layer.programs.records)
			if (program.live)
				glDeleteProgram(program.id);
		for (auto &shader : s_layer.shaders.records)
			if (shader.live)
				glDeleteShader(shader.id);
		for (auto &sampler : s_layer.samplers)
			glDeleteSamplers(1, &sampler.second);
		glDeleteVertexArrays(1, &s_layer.vao);
		glDeleteBuffers(1, &s_layer.vbo);
		glDeleteBuffers(1, &s_layer.ibo);
		glDeleteFramebuffers(1, &s_layer.read_fbo);
		glDeleteFramebuffers(1, &s_layer.draw_fbo);
		glXMakeContextCurrent(s_layer.display, None, None, nullptr);
		glXDestroyContext(s_layer.display, s_layer.context);
	}
	if (s_layer.pbuffer)
		glXDestroyPbuffer(s_layer.display, s_layer.pbuffer);
	if (s_layer.owns_display && s_layer.display)
		XCloseDisplay(s_layer.display);
	const std::uint32_t debug = s_layer.debug;
	// Destroying and rebuilding the object in place resets all members at once. GL names and X
	// handles are plain numbers without destructors, so they have to be released before this
	// point. Only the debug flags are carried over.
	s_layer.~layer_state();
	new (&s_layer) layer_state();
	s_layer.debug = debug;
}

void reset(std::uint32_t width, std::uint32_t height, std::uint32_t flags, TextureFormat::Enum format)
{
	if (s_backend)
		return s_backend->reset(width, height, flags);
	(void)format;
	s_layer.width = width;
	s_layer.height = height;
	s_layer.reset_flags = flags;
	if (s_layer.initialized && s_layer.swap_interval && s_layer.window)
		s_layer.swap_interval(s_layer.display, s_layer.window, (flags & BGFX_RESET_VSYNC) ? 1 : 0);
}

// Plays back the recorded frame and empties the recordings. It returns the new frame number, which
// is what readTexture() promised for its data.
std::uint32_t frame(bool capture)
{
	if (s_backend)
		return s_backend->frame();
	(void)capture;
	if (!s_layer.initialized)
		return s_layer.frame_number;
	make_current(0);
	glBindBuffer(GL_ARRAY_BUFFER, s_layer.vbo);
	glBufferData(GL_ARRAY_BUFFER, s_layer.transient_used, s_layer.transient_used ? s_layer.transient.data() : nullptr, GL_STREAM_DRAW);
	// The index buffer binding belongs to the vertex array object, so that must be bound first.
	glBindVertexArray(s_layer.vao);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s_layer.ibo);
	glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(s_layer.transient_indices_used) * sizeof(std::uint16_t),
			s_layer.transient_indices_used ? s_layer.transient_indices.data() : nullptr, GL_STREAM_DRAW);
	// A view with nothing recorded is skipped along with its clear; touch() is the way to get the
	// clear alone.
	for (view_record &view : s_layer.views)
		if (view.touched || !view.draws.empty() || !view.blits.empty())
			run_view(view);
	make_current(0);
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	// Runs after the views, so the read-backs include this frame's drawing, and before
	// destroy_dead(), so a texture destroyed in the same frame can still be read. Rows are written
	// tightly packed.
	for (const read_request &read : s_layer.reads)
		if (texture_record *const texture = s_layer.textures.get(read.texture.idx))
		{
			const format_info info = gl_format(texture->format);
			glBindTexture(GL_TEXTURE_2D, texture->id);
			glGetTexImage(GL_TEXTURE_2D, read.mip, info.format, info.type, read.data);
		}
	// a window is swapped with the context current on it, as GLX asks
	while (!s_layer.swapped.empty())
	{
		// If another drawn window is current, make_current() swaps that one on leaving it.
		// present_current() then swaps the requested one, so the list shrinks on every pass and
		// the loop ends.
		make_current(s_layer.swapped.front());
		present_current();
	}
	make_current(0);
	destroy_dead();
	reset_frame_state();
	++s_counters.frames;
	return ++s_layer.frame_number;
}

RendererType::Enum getRendererType() { return s_backend ? s_backend->getRendererType() : RendererType::OpenGL; }
const Caps *getCaps() { return s_backend ? s_backend->getCaps() : &s_layer.caps; }
void setDebug(std::uint32_t debug) { s_layer.debug = debug; }
std::uint32_t getDebug() { return s_layer.debug; }

// Header and payload share one allocation, with the data directly behind the block, so a single
// free() returns both. The payload is not initialised. The call that receives the Memory releases
// it.
const Memory *alloc(std::uint32_t size)
{
	memory_block *const block = static_cast<memory_block *>(std::malloc(sizeof(memory_block) + size));
	block->mem.data = reinterpret_cast<std::uint8_t *>(block + 1);
	block->mem.size = size;
	block->reference = false;
	return &block->mem;
}

const Memory *copy(const void *data, std::uint32_t size)
{
	const Memory *const mem = alloc(size);
	if (size)
		std::memcpy(mem->data, data, size);
	return mem;
}

// Stores the pointer without copying. The data has to stay valid until the create or update call
// that takes this Memory has returned.
const Memory *makeRef(const void *data, std::uint32_t size)
{
	memory_block *const block = static_cast<memory_block *>(std::malloc(sizeof(memory_block)));
	block->mem.data = static_cast<std::uint8_t *>(const_cast<void *>(data));
	block->mem.size = size;
	block->reference = true;
	return &block->mem;
}

void setViewRect(ViewId id, std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height)
{
	if (s_backend)
		return s_backend->setViewRect(id, x, y, width, height);
	// The remainder keeps any id inside the table: 300 would address view 44. The other view
	// functions do the same.
	view_record &view = s_layer.views[id % MAX_VIEWS];
	view.x = x;
	view.y = y;
	view.width = width;
	view.height = height;
}

void setViewClear(ViewId id, std::uint16_t flags, std::uint32_t rgba, float depth, std::uint8_t stencil)
{
	if (s_backend)
		return s_backend->setViewClear(id, flags, rgba, depth, stencil);
	view_record &view = s_layer.views[id % MAX_VIEWS];
	view.clear_flags = flags;
	view.clear_rgba = rgba;
	view.clear_depth = depth;
	view.clear_stencil = stencil;
}

void setViewMode(ViewId id, ViewMode::Enum mode)
{
	if (s_backend)
		return s_backend->setViewMode(id, mode);
	s_layer.views[id % MAX_VIEWS].mode = mode;
}

void setViewFrameBuffer(ViewId id, FrameBufferHandle handle)
{
	if (s_backend)
		return s_backend->setViewFrameBuffer(id, handle);
	s_layer.views[id % MAX_VIEWS].framebuffer = handle;
}

void setViewTransform(ViewId id, const void *view_matrix, const void *proj)
{
	if (s_backend)
		return s_backend->setViewTransform(id, view_matrix, proj);
	view_record &view = s_layer.views[id % MAX_VIEWS];
	// A null matrix leaves the one set earlier in place.
	if (view_matrix)
		std::memcpy(view.view, view_matrix, sizeof(view.view));
	if (proj)
		std::memcpy(view.proj, proj, sizeof(view.proj));
}

void touch(ViewId id)
{
	if (s_backend)
		return s_backend->touch(id);
	s_layer.views[id % MAX_VIEWS].touched = true;
}

// Tells how many of num vertices still fit after alignment to the stride.
// allocTransientVertexBuffer() computes the same start, and the two formulas have to stay alike.
std::uint32_t getAvailTransientVertexBuffer(std::uint32_t num, const VertexLayout &layout)
{
	if (s_backend)
		return s_backend->getAvailTransientVertexBuffer(num, layout);
	// A layout without attributes has stride 0; 1 avoids dividing by it.
	const std::uint32_t stride = std::max<std::uint32_t>(layout.getStride(), 1);
	const std::uint32_t start = (s_layer.transient_used + stride - 1) / stride * stride;
	const std::uint32_t room = start < s_layer.transient.size() ? std::uint32_t(s_layer.transient.size()) - start : 0;
	return std::min(num, room / stride);
}

// Hands out part of the frame's vertex memory, valid until frame() uploads it. It may give fewer
// vertices than asked for, down to none with data null, so callers must go by size.
void allocTransientVertexBuffer(TransientVertexBuffer *tvb, std::uint32_t num, const VertexLayout &layout)
{
	if (s_backend)
		return s_backend->allocTransientVertexBuffer(tvb, num, layout);
	const std::uint32_t stride = std::max<std::uint32_t>(layout.getStride(), 1);
	num = getAvailTransientVertexBuffer(num, layout);
	// Rounds up to a multiple of the stride so that startVertex is a whole number. With 100 bytes
	// used and a stride of 24, start is 120 and startVertex is 5.
	const std::uint32_t start = (s_layer.transient_used + stride - 1) / stride * stride;
	tvb->data = num ? s_layer.transient.data() + start : nullptr;
	tvb->size = num * stride;
	tvb->startVertex = start / stride;
	tvb->stride = std::uint16_t(stride);
	tvb->layout = &layout;
	if (num)
		s_layer.transient_used = start + num * stride;
}

std::uint32_t getAvailTransientIndexBuffer(std::uint32_t num)
{
	if (s_backend)
		return s_backend->getAvailTransientIndexBuffer(num);
	return std::min<std::uint32_t>(num, std::uint32_t(s_layer.transient_indices.size()) - s_layer.transient_indices_used);
}

// Works like the vertex allocator, counted in indices: the grant may be smaller than num, and data
// is null when nothing is left.
void allocTransientIndexBuffer(TransientIndexBuffer *tib, std::uint32_t num)
{
	if (s_backend)
		return s_backend->allocTransientIndexBuffer(tib, num);
	num = getAvailTransientIndexBuffer(num);
	tib->data = num ? reinterpret_cast<std::uint8_t *>(s_layer.transient_indices.data() + s_layer.transient_indices_used) : nullptr;
	tib->size = num * std::uint32_t(sizeof(std::uint16_t));
	tib->startIndex = s_layer.transient_indices_used;
	s_layer.transient_indices_used += num;
}

void calcTextureSize(TextureInfo &info, std::uint16_t width, std::uint16_t height, std::uint16_t depth, bool cubeMap, bool hasMips, std::uint16_t numLayers, TextureFormat::Enum format)
{
	const format_info gl = gl_format(format);
	info.format = format;
	info.width = width;
	info.height = height;
	info.depth = depth ? depth : 1;
	info.numLayers = numLayers ? numLayers : 1;
	info.numMips = 1;
	info.bitsPerPixel = gl.bits;
	info.cubeMap = cubeMap;
	(void)hasMips;
	// The size of a single mip level: 256 x 128 in BGRA8 gives 256 * 128 * 4 = 131072 bytes. An
	// unsupported format gives 0.
	info.storageSize = std::uint32_t(width) * height * info.depth * info.numLayers * (gl.bits / 8) * (cubeMap ? 6 : 1);
}

// Takes ownership of mem and releases it on every path, also when a backend handles the call, so a
// backend must not keep the pointer. Unsupported formats, zero sizes and sizes above the GL limit
// return an invalid handle.
TextureHandle createTexture2D(std::uint16_t width, std::uint16_t height, bool hasMips, std::uint16_t numLayers, TextureFormat::Enum format, std::uint64_t flags, const Memory *mem)
{
	if (s_backend)
	{
		const TextureHandle handle = s_backend->createTexture2D(width, height, hasMips, numLayers, format, flags, mem);
		release(mem);
		return handle;
	}
	(void)hasMips;
	(void)numLayers;
	const format_info info = gl_format(format);
	if (!s_layer.initialized || !info.internal || !width || !height || width > s_layer.caps.maxTextureSize || height > s_layer.caps.maxTextureSize)
	{
		release(mem);
		return BGFX_INVALID_HANDLE;
	}
	make_current(0);
	texture_record record;
	record.live = true;
	record.width = width;
	record.height = height;
	record.format = format;
	record.flags = flags;
	glGenTextures(1, &record.id);
	glBindTexture(GL_TEXTURE_2D, record.id);
	// Only level 0 is allocated; limiting the range makes the texture complete without further mip
	// levels.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
	glTexImage2D(GL_TEXTURE_2D, 0, info.internal, width, height, 0, info.format, info.type, nullptr);
	const std::uint16_t index = s_layer.textures.add(std::move(record));
	if (index == kInvalidHandle)
	{
		glDeleteTextures(1, &record.id);
		release(mem);
		return BGFX_INVALID_HANDLE;
	}
	++s_counters.textures_created;
	if (mem)
	{
		texture_record &texture = s_layer.textures.records[index];
		// Initial data is used only if it covers the whole image. Otherwise the texture exists
		// with undefined contents until an update.
		if (mem->size >= std::uint32_t(width) * height * (info.bits / 8))
			upload(texture, 0, 0, width, height, mem->data, width * (info.bits / 8));
		release(mem);
	}
	return { index };
}

void updateTexture2D(TextureHandle handle, std::uint16_t layer, std::uint8_t mip, std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height, const Memory *mem, std::uint16_t pitch)
{
	if (s_backend)
	{
		s_backend->updateTexture2D(handle, layer, mip, x, y, width, height, mem, pitch);
		release(mem);
		return;
	}
	(void)layer;
	texture_record *const texture = s_layer.textures.get(handle.idx);
	if (texture && mem && mip == 0 && x < texture->width && y < texture->height)
	{
		const std::uint32_t bytes = gl_format(texture->format).bits / 8;
		// Taken from the width before clipping, because the rows in memory keep the caller's
		// length. A 64-wide BGRA8 update at x 100 of a 128-wide texture keeps a pitch of 256 bytes
		// while the width drops to 28.
		const std::uint32_t row_pitch = pitch == UINT16_MAX ? width * bytes : pitch;
		width = std::min<std::uint16_t>(width, texture->width - x);
		height = std::min<std::uint16_t>(height, texture->height - y);
		// never read past the block: rows beyond it are left out
		if (row_pitch && height && std::uint64_t(row_pitch) * (height - 1) + std::uint64_t(width) * bytes > mem->size)
			height = std::uint16_t(mem->size >= width * bytes ? (mem->size - width * bytes) / row_pitch + 1 : 0);
		if (width && height && row_pitch >= width * bytes)
		{
			make_current(0);
			upload(*texture, x, y, width, height, mem->data, row_pitch);
		}
	}
	release(mem);
}

// Queues the read and returns the number of the frame() call that fills data. If frame_number is
// 7, the result is 8 and the buffer is ready once frame() has returned 8. It must stay allocated
// until then.
std::uint32_t readTexture(TextureHandle handle, void *data, std::uint8_t mip)
{
	if (s_backend)
		return s_backend->readTexture(handle, data, mip);
	if (s_layer.textures.get(handle.idx) && data)
		s_layer.reads.push_back({ handle, data, mip });
	return s_layer.frame_number + 1;
}

void blit(ViewId id, TextureHandle dst, std::uint8_t dstMip, std::uint16_t dstX, std::uint16_t dstY, std::uint16_t dstZ,
		TextureHandle src, std::uint8_t srcMip, std::uint16_t srcX, std::uint16_t srcY, std::uint16_t srcZ,
		std::uint16_t width, std::uint16_t height, std::uint16_t depth)
{
	(void)dstMip; (void)dstZ; (void)srcMip; (void)srcZ; (void)depth;
	if (s_backend)
		return s_backend->blit(id, dst, dstX, dstY, src, srcX, srcY, width, height);
	s_layer.views[id % MAX_VIEWS].blits.push_back({ dst, src, dstX, dstY, srcX, srcY, width, height });
}

void blit(ViewId id, TextureHandle dst, std::uint16_t dstX, std::uint16_t dstY, TextureHandle src,
		std::uint16_t srcX, std::uint16_t srcY, std::uint16_t width, std::uint16_t height)
{
	blit(id, dst, 0, dstX, dstY, 0, src, 0, srcX, srcY, 0, width, height, 1);
}

// Wraps the first texture as a colour target and takes its size. The texture handle must be live;
// with destroyTextures it is destroyed along with the framebuffer.
FrameBufferHandle createFrameBuffer(std::uint8_t num, const TextureHandle *handles, bool destroyTextures)
{
	if (s_backend)
		return s_backend->createFrameBuffer(num, handles, destroyTextures);
	texture_record *const texture = num ? s_layer.textures.get(handles[0].idx) : nullptr;
	if (!texture)
		return BGFX_INVALID_HANDLE;
	make_current(0);
	framebuffer_record record;
	record.live = true;
	record.width = texture->width;
	record.height = texture->height;
	record.texture = handles[0];
	record.owns_texture = destroyTextures;
	glGenFramebuffers(1, &record.fbo);
	glBindFramebuffer(GL_FRAMEBUFFER, record.fbo);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->id, 0);
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	return { s_layer.framebuffers.add(std::move(record)) };
}

// Only records the window and its size. The context is made current on it when a view draws there.
FrameBufferHandle createFrameBuffer(void *nwh, std::uint16_t width, std::uint16_t height, TextureFormat::Enum format, TextureFormat::Enum depthFormat)
{
	if (s_backend)
		return s_backend->createFrameBuffer(nwh, width, height, format, depthFormat);
	(void)format;
	(void)depthFormat;
	if (!s_layer.initialized)
		return BGFX_INVALID_HANDLE;
	framebuffer_record record;
	record.live = true;
	record.window = ::Window(reinterpret_cast<std::uintptr_t>(nwh));
	record.width = width;
	record.height = height;
	return { s_layer.framebuffers.add(std::move(record)) };
}

TextureHandle getTexture(FrameBufferHandle handle, std::uint8_t attachment)
{
	if (s_backend)
		return s_backend->getTexture(handle, attachment);
	framebuffer_record *const framebuffer = s_layer.framebuffers.get(handle.idx);
	if (!framebuffer || attachment != 0 || !framebuffer->fbo)
		return BGFX_INVALID_HANDLE;
	return framebuffer->texture;
}

// Compiles one shader stage and releases mem on every path. A bad header or a compile error is
// reported on stderr and gives an invalid handle.
ShaderHandle createShader(const Memory *mem)
{
	if (s_backend)
	{
		const ShaderHandle handle = s_backend->createShader(mem);
		release(mem);
		return handle;
	}
	if (!s_layer.initialized || !mem)
	{
		release(mem);
		return BGFX_INVALID_HANDLE;
	}
	// one header line naming the stage, then GLSL 330 core source
	const char *const text = reinterpret_cast<const char *>(mem->data);
	const std::size_t size = std::find(text, text + mem->size, '\0') - text;
	// The text is copied because mem is freed on the next line, before the header is examined. It
	// ends at the first NUL, if there is one.
	const std::string source(text, size);
	release(mem);
	const std::size_t eol = source.find('\n');
	const std::string header = source.substr(0, eol);
	GLenum stage = 0;
	if (header == "// vexo shader: vertex")
		stage = GL_VERTEX_SHADER;
	else if (header == "// vexo shader: fragment")
		stage = GL_FRAGMENT_SHADER;
	if (!stage || eol == std::string::npos)
	{
		std::fprintf(stderr, "bgfx: not a shader of this layer (header '%s')\n", header.substr(0, 64).c_str());
		return BGFX_INVALID_HANDLE;
	}
	make_current(0);
	const GLuint id = glCreateShader(stage);
	const char *body = source.c_str() + eol + 1;
	glShaderSource(id, 1, &body, nullptr);
	glCompileShader(id);
	GLint compiled = GL_FALSE;
	glGetShaderiv(id, GL_COMPILE_STATUS, &compiled);
	if (!compiled)
	{
		char log[1024] = { };
		glGetShaderInfoLog(id, sizeof(log) - 1, nullptr, log);
		std::fprintf(stderr, "bgfx: shader compile failed: %s\n", log);
		glDeleteShader(id);
		return BGFX_INVALID_HANDLE;
	}
	shader_record record;
	record.live = true;
	record.id = id;
	record.stage = stage;
	return { s_layer.shaders.add(std::move(record)) };
}

// Links two compiled shaders and collects the active uniforms. destroyShaders takes effect when
// the program is destroyed, not here.
ProgramHandle createProgram(ShaderHandle vsh, ShaderHandle fsh, bool destroyShaders)
{
	if (s_backend)
		return s_backend->createProgram(vsh, fsh, destroyShaders);
	shader_record *const vertex = s_layer.shaders.get(vsh.idx);
	shader_record *const fragment = s_layer.shaders.get(fsh.idx);
	if (!vertex || !fragment)
		return BGFX_INVALID_HANDLE;
	if (vertex->stage != GL_VERTEX_SHADER || fragment->stage != GL_FRAGMENT_SHADER)
	{
		std::fprintf(stderr, "bgfx: program link failed: a %s shader where the vertex shader goes and a %s shader where the fragment shader goes\n",
				(vertex->stage == GL_VERTEX_SHADER) ? "vertex" : "fragment", (fragment->stage == GL_VERTEX_SHADER) ? "vertex" : "fragment");
		return BGFX_INVALID_HANDLE;
	}
	make_current(0);
	program_record record;
	record.live = true;
	record.id = glCreateProgram();
	record.vsh = vsh;
	record.fsh = fsh;
	record.destroy_shaders = destroyShaders;
	glAttachShader(record.id, vertex->id);
	glAttachShader(record.id, fragment->id);
	// Attribute locations are fixed at link time, so these calls must precede glLinkProgram(). The
	// numbers match those passed to bind_attribute().
	glBindAttribLocation(record.id, 0, "a_position");
	glBindAttribLocation(record.id, 1, "a_color0");
	glBindAttribLocation(record.id, 2, "a_texcoord0");
	glLinkProgram(record.id);
	GLint linked = GL_FALSE;
	glGetProgramiv(record.id, GL_LINK_STATUS, &linked);
	if (!linked)
	{
		char log[1024] = { };
		glGetProgramInfoLog(record.id, sizeof(log) - 1, nullptr, log);
		std::fprintf(stderr, "bgfx: program link failed: %s\n", log);
		glDeleteProgram(record.id);
		return BGFX_INVALID_HANDLE;
	}
	GLint count = 0;
	glGetProgramiv(record.id, GL_ACTIVE_UNIFORMS, &count);
	for (GLint i = 0; i < count; ++i)
	{
		char name[256];
		GLint array_size = 0;
		GLenum type = 0;
		glGetActiveUniform(record.id, GLuint(i), sizeof(name), nullptr, &array_size, &type, name);
		std::string uniform(name);
		// GL reports an array as "name[0]"; the suffix is cut off so that the name matches the one
		// given to createUniform().
		if (const std::size_t bracket = uniform.find('['); bracket != std::string::npos)
			uniform.resize(bracket);
		const GLint location = glGetUniformLocation(record.id, name);
		if (uniform == "u_viewProj") record.view_proj = location;
		else if (uniform == "u_modelViewProj") record.model_view_proj = location;
		else if (uniform == "u_model") record.model = location;
		else if (uniform == "u_view") record.view = location;
		else if (uniform == "u_proj") record.proj = location;
		else record.uniforms.push_back({ uniform, location, kInvalidHandle, declared_uniform_type(type) });
	}
	return { s_layer.programs.add(std::move(record)) };
}

// Asking again for the same name and type returns the existing handle with one more reference, so
// each call needs its own destroy(). The element count of the first call stays in force.
UniformHandle createUniform(const char *name, UniformType::Enum type, std::uint16_t num)
{
	if (s_backend)
		return s_backend->createUniform(name, type, num);
	std::string key = uniform_key(name, type);
	auto found = s_layer.uniform_names.find(key);
	if (found != s_layer.uniform_names.end())
	{
		++s_layer.uniforms.records[found->second].refs;
		return { found->second };
	}
	uniform_record record;
	record.live = true;
	record.name = name;
	record.type = type;
	record.num = num ? num : 1;
	record.refs = 1;
	const std::size_t floats = type == UniformType::Mat4 ? 16 : type == UniformType::Mat3 ? 9 : 4;
	record.value.assign(floats * record.num, 0.0f);
	const std::uint16_t index = s_layer.uniforms.add(std::move(record));
	if (index != kInvalidHandle)
	{
		s_layer.uniform_names.emplace(std::move(key), index);
		// Makes programs look their uniforms up again, including those linked before this uniform
		// existed.
		++s_layer.uniform_generation;
	}
	return { index };
}

// Records a value for the next submit(). The data is copied, so the caller's buffer may go at
// once. Samplers are refused, since their value follows from setTexture().
void setUniform(UniformHandle handle, const void *value, std::uint16_t num)
{
	if (s_backend)
		return s_backend->setUniform(handle, value, num);
	uniform_record *const uniform = s_layer.uniforms.get(handle.idx);
	if (!uniform || !value || uniform->type == UniformType::Sampler)
		return;
	num = std::min(num == UINT16_MAX ? uniform->num : num, uniform->num);
	// Floats for num elements: a Mat4 array of 2 holds 32, so num 1 records 32 / 2 * 1 = 16.
	const std::size_t floats = uniform->value.size() / uniform->num * num;
	const std::uint32_t offset = std::uint32_t(s_layer.uniform_data.size());
	s_layer.uniform_data.insert(s_layer.uniform_data.end(), static_cast<const float *>(value), static_cast<const float *>(value) + floats);
	s_layer.uniform_stream.push_back({ handle.idx, num, offset });
}

void setTexture(std::uint8_t stage, UniformHandle sampler, TextureHandle handle, std::uint32_t flags)
{
	if (s_backend)
		return s_backend->setTexture(stage, sampler, handle, flags);
	if (stage >= MAX_STAGES)
		return;
	s_layer.pending.stages[stage] = { sampler, handle, flags };
	s_layer.pending.stage_mask |= 1U << stage;
}

void setState(std::uint64_t state, std::uint32_t rgba)
{
	if (s_backend)
		return s_backend->setState(state, rgba);
	(void)rgba;
	s_layer.pending.state = state;
}

void setTransform(const void *matrix)
{
	if (s_backend)
		return s_backend->setTransform(matrix);
	if (!matrix)
		return;
	// An index is kept rather than a pointer, because the vector may move when more matrices are
	// added.
	s_layer.pending.model = std::int32_t(s_layer.matrices.size());
	s_layer.matrices.insert(s_layer.matrices.end(), static_cast<const float *>(matrix), static_cast<const float *>(matrix) + 16);
}

void setVertexBuffer(std::uint8_t stream, const TransientVertexBuffer *tvb)
{
	if (tvb)
		setVertexBuffer(stream, tvb, 0, tvb->stride ? tvb->size / tvb->stride : 0);
}

// Selects vertices for the next draw. Any stream but 0, or an allocation that returned no data,
// sets the count to 0, and the draw is then skipped.
void setVertexBuffer(std::uint8_t stream, const TransientVertexBuffer *tvb, std::uint32_t startVertex, std::uint32_t numVertices)
{
	if (s_backend)
		return s_backend->setVertexBuffer(stream, tvb, startVertex, numVertices);
	if (stream != 0 || !tvb || !tvb->data)
	{
		s_layer.pending.num_vertices = 0;
		return;
	}
	const std::uint32_t total = tvb->stride ? tvb->size / tvb->stride : 0;
	startVertex = std::min(startVertex, total);
	// startVertex counts inside the allocation, tvb->startVertex from the start of the frame's
	// buffer. With 5, 2 and a stride of 24 the offset is (5 + 2) * 24 = 168 bytes.
	s_layer.pending.vb_offset = (tvb->startVertex + startVertex) * tvb->stride;
	s_layer.pending.num_vertices = std::min(numVertices, total - startVertex);
	s_layer.pending.layout = tvb->layout;
}

// Without index data the count becomes 0 and the draw runs unindexed. Start and count are clipped
// to the allocation, so an oversized count means everything from firstIndex on.
void setIndexBuffer(const TransientIndexBuffer *tib, std::uint32_t firstIndex, std::uint32_t numIndices)
{
	if (s_backend)
		return s_backend->setIndexBuffer(tib, firstIndex, numIndices);
	if (!tib || !tib->data)
	{
		s_layer.pending.num_indices = 0;
		return;
	}
	const std::uint32_t total = tib->size / std::uint32_t(sizeof(std::uint16_t));
	firstIndex = std::min(firstIndex, total);
	s_layer.pending.first_index = tib->startIndex + firstIndex;
	s_layer.pending.num_indices = std::min(numIndices, total - firstIndex);
}

void setScissor(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height)
{
	if (s_backend)
		return s_backend->setScissor(x, y, width, height);
	s_layer.pending.scissor[0] = x;
	s_layer.pending.scissor[1] = y;
	s_layer.pending.scissor[2] = width;
	s_layer.pending.scissor[3] = height;
}

// Turns the pending state into a draw of the given view. No GL call is made here; the draw runs in
// frame().
void submit(ViewId id, ProgramHandle program, std::uint32_t depth, bool preserveState)
{
	if (s_backend)
		return s_backend->submit(id, program, depth, preserveState);
	(void)depth;
	const pending_draw &pending = s_layer.pending;
	draw_command draw;
	draw.program = program;
	draw.state = pending.state;
	draw.vb_offset = pending.vb_offset;
	draw.num_vertices = pending.num_vertices;
	draw.first_index = pending.first_index;
	draw.num_indices = pending.num_indices;
	std::copy(std::begin(pending.scissor), std::end(pending.scissor), std::begin(draw.scissor));
	draw.layout = pending.layout;
	std::copy(std::begin(pending.stages), std::end(pending.stages), std::begin(draw.stages));
	draw.stage_mask = pending.stage_mask;
	draw.uniform_begin = s_layer.pending_uniform_begin;
	draw.uniform_end = std::uint32_t(s_layer.uniform_stream.size());
	draw.model = pending.model;
	s_layer.views[id % MAX_VIEWS].draws.push_back(draw);
	// Advances even with preserveState. The next draw does not replay these uniform values, but
	// still finds them in the uniform records.
	s_layer.pending_uniform_begin = draw.uniform_end;
	++s_counters.submissions;
	if (!preserveState)
		s_layer.pending = pending_draw();
}

// The handle is only queued, as in the overloads below, so draws recorded earlier in the frame can
// still use it. Its slot becomes free for reuse when frame() runs destroy_dead().
void destroy(TextureHandle handle)
{
	if (s_backend)
		return s_backend->destroy(handle);
	if (isValid(handle))
		s_layer.dead_textures.push_back(handle);
}

void destroy(FrameBufferHandle handle)
{
	if (s_backend)
		return s_backend->destroy(handle);
	if (isValid(handle))
		s_layer.dead_framebuffers.push_back(handle);
}

void destroy(ShaderHandle handle)
{
	if (s_backend)
		return s_backend->destroy(handle);
	if (isValid(handle))
		s_layer.dead_shaders.push_back(handle);
}

void destroy(ProgramHandle handle)
{
	if (s_backend)
		return s_backend->destroy(handle);
	if (isValid(handle))
		s_layer.dead_programs.push_back(handle);
}

void destroy(UniformHandle handle)
{
	if (s_backend)
		return s_backend->destroy(handle);
	if (isValid(handle))
		s_layer.dead_uniforms.push_back(handle);
}

} // namespace bgfx
