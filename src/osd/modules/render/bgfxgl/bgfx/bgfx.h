// The rendering layer the bgfx renderer and its effect chains draw through:
// views recorded per frame and run in id order at frame(), 16-bit handles,
// transient vertices, textures, frame buffers over textures and windows,
// GLSL programs and their uniforms. One OpenGL 3.3 core context (GLX) serves
// every window.
#ifndef VEXO_OSD_MODULES_RENDER_BGFXGL_BGFX_BGFX_H
#define VEXO_OSD_MODULES_RENDER_BGFXGL_BGFX_BGFX_H

#include <cstdint>

// render state word
#define BGFX_STATE_WRITE_R                 UINT64_C(0x0000000000000001)
#define BGFX_STATE_WRITE_G                 UINT64_C(0x0000000000000002)
#define BGFX_STATE_WRITE_B                 UINT64_C(0x0000000000000004)
// The three colour bits together (1 | 2 | 4). Alpha and depth writes have bits of their own and
// must be asked for separately.
#define BGFX_STATE_WRITE_RGB               UINT64_C(0x0000000000000007)
#define BGFX_STATE_WRITE_A                 UINT64_C(0x0000000000000008)
#define BGFX_STATE_WRITE_Z                 UINT64_C(0x0000004000000000)
// The depth tests are codes in a four-bit field, not flags, so a state may hold one of them: LESS
// | LEQUAL gives 0x30, which is EQUAL. Compare under the mask instead of testing single bits.
#define BGFX_STATE_DEPTH_TEST_LESS         UINT64_C(0x0000000000000010)
#define BGFX_STATE_DEPTH_TEST_LEQUAL       UINT64_C(0x0000000000000020)
#define BGFX_STATE_DEPTH_TEST_EQUAL        UINT64_C(0x0000000000000030)
#define BGFX_STATE_DEPTH_TEST_GEQUAL       UINT64_C(0x0000000000000040)
#define BGFX_STATE_DEPTH_TEST_GREATER      UINT64_C(0x0000000000000050)
#define BGFX_STATE_DEPTH_TEST_NOTEQUAL     UINT64_C(0x0000000000000060)
#define BGFX_STATE_DEPTH_TEST_NEVER        UINT64_C(0x0000000000000070)
#define BGFX_STATE_DEPTH_TEST_ALWAYS       UINT64_C(0x0000000000000080)
#define BGFX_STATE_DEPTH_TEST_MASK         UINT64_C(0x00000000000000f0)
// Blend factors are likewise codes of four bits, written for the lowest of the four places under
// the blend mask. The macros below move them to the other places; joining two factors directly
// with | makes a different factor.
#define BGFX_STATE_BLEND_ZERO              UINT64_C(0x0000000000001000)
#define BGFX_STATE_BLEND_ONE               UINT64_C(0x0000000000002000)
#define BGFX_STATE_BLEND_SRC_COLOR         UINT64_C(0x0000000000003000)
#define BGFX_STATE_BLEND_INV_SRC_COLOR     UINT64_C(0x0000000000004000)
#define BGFX_STATE_BLEND_SRC_ALPHA         UINT64_C(0x0000000000005000)
#define BGFX_STATE_BLEND_INV_SRC_ALPHA     UINT64_C(0x0000000000006000)
#define BGFX_STATE_BLEND_DST_ALPHA         UINT64_C(0x0000000000007000)
#define BGFX_STATE_BLEND_INV_DST_ALPHA     UINT64_C(0x0000000000008000)
#define BGFX_STATE_BLEND_DST_COLOR         UINT64_C(0x0000000000009000)
#define BGFX_STATE_BLEND_INV_DST_COLOR     UINT64_C(0x000000000000a000)
#define BGFX_STATE_BLEND_SHIFT             12
#define BGFX_STATE_BLEND_MASK              UINT64_C(0x000000000ffff000)
// Zero, so a state that names no equation adds.
#define BGFX_STATE_BLEND_EQUATION_ADD      UINT64_C(0x0000000000000000)
#define BGFX_STATE_BLEND_EQUATION_SUB      UINT64_C(0x0000000010000000)
#define BGFX_STATE_BLEND_EQUATION_REVSUB   UINT64_C(0x0000000020000000)
#define BGFX_STATE_BLEND_EQUATION_MIN      UINT64_C(0x0000000030000000)
#define BGFX_STATE_BLEND_EQUATION_MAX      UINT64_C(0x0000000040000000)
#define BGFX_STATE_BLEND_EQUATION_SHIFT    28
// Covers six bits, 28 to 33, while each equation above fits in the lowest three of them.
#define BGFX_STATE_BLEND_EQUATION_MASK     UINT64_C(0x00000003f0000000)
#define BGFX_STATE_CULL_CW                 UINT64_C(0x0000001000000000)
#define BGFX_STATE_CULL_CCW                UINT64_C(0x0000002000000000)
#define BGFX_STATE_CULL_MASK               UINT64_C(0x0000003000000000)

// Fills four places, from the lowest up: source colour, destination colour, source alpha,
// destination alpha. SRC_ALPHA with INV_SRC_ALPHA for both gives 0x5000 | 0x60000 | 0x500000 |
// 0x6000000 = 0x6565000. The casts to 64 bits come before the shifts so that no bits are lost.
#define BGFX_STATE_BLEND_FUNC_SEPARATE(src_rgb, dst_rgb, src_a, dst_a) \
	(((std::uint64_t)(src_rgb) | ((std::uint64_t)(dst_rgb) << 4)) | (((std::uint64_t)(src_a) | ((std::uint64_t)(dst_a) << 4)) << 8))
#define BGFX_STATE_BLEND_FUNC(src, dst) BGFX_STATE_BLEND_FUNC_SEPARATE(src, dst, src, dst)

// texture and sampler flags
#define BGFX_SAMPLER_U_CLAMP               UINT32_C(0x00000002)
// Clamping is chosen per axis; without its flag an axis repeats the texture.
#define BGFX_SAMPLER_V_CLAMP               UINT32_C(0x00000008)
// Without the POINT flags the texture is filtered linearly.
#define BGFX_SAMPLER_MIN_POINT             UINT32_C(0x00000040)
#define BGFX_SAMPLER_MIN_ANISOTROPIC       UINT32_C(0x00000080)
#define BGFX_SAMPLER_MAG_POINT             UINT32_C(0x00000100)
#define BGFX_SAMPLER_MAG_ANISOTROPIC       UINT32_C(0x00000200)
#define BGFX_SAMPLER_MIP_POINT             UINT32_C(0x00000400)
#define BGFX_SAMPLER_INTERNAL_DEFAULT      UINT32_C(0x10000000)
// The texture flags lie above bit 31, so they need the 64-bit parameter of createTexture2D(); the
// 32-bit flags of setTexture() cannot carry them.
#define BGFX_TEXTURE_RT                    UINT64_C(0x0000001000000000)
#define BGFX_TEXTURE_BLIT_DST              UINT64_C(0x0000400000000000)
#define BGFX_TEXTURE_READ_BACK             UINT64_C(0x0000800000000000)

#define BGFX_CLEAR_NONE                    UINT16_C(0x0000)
// One bit for each buffer, combined with |; a view whose flags are zero clears nothing.
#define BGFX_CLEAR_COLOR                   UINT16_C(0x0001)
#define BGFX_CLEAR_DEPTH                   UINT16_C(0x0002)
#define BGFX_CLEAR_STENCIL                 UINT16_C(0x0004)

#define BGFX_RESET_NONE                    UINT32_C(0x00000000)
#define BGFX_RESET_VSYNC                   UINT32_C(0x00000080)

#define BGFX_DEBUG_NONE                    UINT32_C(0x00000000)
#define BGFX_DEBUG_STATS                   UINT32_C(0x00000004)
#define BGFX_DEBUG_TEXT                    UINT32_C(0x00000008)

// Expands to a braced initializer, not an expression. It serves in a declaration or a return, but
// elsewhere the type must come first, as in bgfx::FrameBufferHandle BGFX_INVALID_HANDLE.
#define BGFX_INVALID_HANDLE { bgfx::kInvalidHandle }

namespace bx { struct AllocatorI; }

namespace bgfx {

// The highest 16-bit value marks "no object", so 0 is an ordinary index. A handle that is merely
// zeroed therefore counts as valid; set it to BGFX_INVALID_HANDLE instead.
constexpr std::uint16_t kInvalidHandle = 0xffff;

// A separate type for each kind of object keeps a texture from being passed as a program, and lets
// destroy() choose its overload by the argument.
struct TextureHandle { std::uint16_t idx; };
struct FrameBufferHandle { std::uint16_t idx; };
struct ShaderHandle { std::uint16_t idx; };
struct ProgramHandle { std::uint16_t idx; };
struct UniformHandle { std::uint16_t idx; };
struct VertexLayoutHandle { std::uint16_t idx; };

// Compares with the marker and nothing else: a handle whose object has been destroyed still
// passes.
template <typename Handle>
constexpr bool isValid(Handle handle) noexcept { return handle.idx != kInvalidHandle; }

using ViewId = std::uint16_t;

struct RendererType
{
	enum Enum { Noop, Direct3D9, Direct3D11, Direct3D12, Gnm, Metal, Nvn, OpenGLES, OpenGL, Vulkan, Count };
};

struct TextureFormat
{
	// Count also serves as "no format chosen" in the defaults of reset() and createFrameBuffer().
	enum Enum { Unknown, RG8, BGRA8, RGBA8, D24S8, Count };
};

struct UniformType
{
	// End is a place holder between the real types, so code that switches on the type needs a
	// default case.
	enum Enum { Sampler, End, Vec4, Mat3, Mat4, Count };
};

struct Attrib
{
	// Count sizes the arrays in VertexLayout, so an attribute added before it gets its slot there.
	enum Enum { Position, Color0, TexCoord0, Count };
};

struct AttribType
{
	enum Enum { Uint8, Float, Count };
};

struct ViewMode
{
	// Sequential keeps the draws of a view in the order of their submission, which matters where
	// later draws blend over earlier ones.
	enum Enum { Default, Sequential, DepthAscending, DepthDescending, Count };
};

// The functions pass this as a pointer to const, yet the bytes behind data stay writable. That is
// how a block from alloc() is filled before it is handed over.
struct Memory
{
	std::uint8_t *data;
	std::uint32_t size;
};

struct PlatformData
{
	void *ndt = nullptr;           // the X display
	void *nwh = nullptr;           // the X window of the default back buffer
	void *context = nullptr;
	void *backBuffer = nullptr;
	void *backBufferDS = nullptr;
};

struct Resolution
{
	TextureFormat::Enum format = TextureFormat::RGBA8;
	std::uint32_t width = 1280;
	std::uint32_t height = 720;
	std::uint32_t reset = BGFX_RESET_NONE;
};

struct Init
{
	// Count here means that no particular renderer is asked for.
	RendererType::Enum type = RendererType::Count;
	std::uint16_t vendorId = 0;
	std::uint16_t deviceId = 0;
	Resolution resolution;
	PlatformData platformData;
};

struct Caps
{
	RendererType::Enum rendererType;
	// True if clip depth runs from -1 to 1, false if from 0 to 1. Projection matrices have to be
	// built to match.
	bool homogeneousDepth;
	bool originBottomLeft;
	// The longest side a texture may have, in pixels.
	std::uint32_t maxTextureSize;
	std::uint32_t maxViews;
};

struct TextureInfo
{
	TextureFormat::Enum format;
	// Bytes for the whole texture; it is the size to allocate for a full upload.
	std::uint32_t storageSize;
	std::uint16_t width;
	std::uint16_t height;
	std::uint16_t depth;
	std::uint16_t numLayers;
	std::uint8_t numMips;
	std::uint8_t bitsPerPixel;
	bool cubeMap;
};

// Describes one vertex: begin(), then add() for each attribute, then end(). The first two return
// the layout so the calls can be chained.
class VertexLayout
{
public:
	VertexLayout &begin();
	VertexLayout &add(Attrib::Enum attrib, std::uint8_t num, AttribType::Enum type, bool normalized = false);
	void end();
	std::uint16_t getStride() const noexcept { return m_stride; }
	// An attribute with no components is absent. Ask this before offset(), which gives 0 both for
	// an absent attribute and for one at the start of the vertex.
	bool has(Attrib::Enum attrib) const noexcept { return m_count[attrib] != 0; }
	std::uint16_t offset(Attrib::Enum attrib) const noexcept { return m_offset[attrib]; }
	std::uint8_t count(Attrib::Enum attrib) const noexcept { return m_count[attrib]; }
	AttribType::Enum type(Attrib::Enum attrib) const noexcept { return m_type[attrib]; }
	bool normalized(Attrib::Enum attrib) const noexcept { return m_normalized[attrib]; }

private:
	// The stride and the offsets are in bytes.
	std::uint16_t m_stride = 0;
	std::uint16_t m_offset[Attrib::Count] = { };
	std::uint8_t m_count[Attrib::Count] = { };
	AttribType::Enum m_type[Attrib::Count] = { };
	bool m_normalized[Attrib::Count] = { };
};

// Space for vertices that last for one frame: fill data after the allocation and use it before
// frame(). The layout is a plain pointer, so the layout it points to must live as long as the
// buffer is in use.
struct TransientVertexBuffer
{
	std::uint8_t *data = nullptr;
	std::uint32_t size = 0;
	std::uint32_t startVertex = 0;
	std::uint16_t stride = 0;
	const VertexLayout *layout = nullptr;
};

// 16-bit indices into the vertex range bound beside them
struct TransientIndexBuffer
{
	// Two bytes an index, so the six indices of a two-triangle quad take 12 bytes, and a draw can
	// reach at most 65536 vertices.
	std::uint8_t *data = nullptr;
	std::uint32_t size = 0;         // in bytes
	std::uint32_t startIndex = 0;
};

// what the layer has done since the last reset, for tests
struct LayerCounters
{
	std::uint64_t submissions = 0;   // draws submitted
	std::uint64_t uploads = 0;       // texture uploads (creation data and updates)
	std::uint64_t textures_created = 0;
	std::uint64_t textures_destroyed = 0;
	std::uint64_t blits = 0;
	std::uint64_t frames = 0;
	std::uint64_t swaps = 0;
};
// Returns a reference, not a snapshot: copy the values to compare the state before and after some
// calls.
const LayerCounters &getLayerCounters() noexcept;
void resetLayerCounters() noexcept;

// A back end that takes every call below in place of OpenGL, for checks
// that need only the calls: installed before init() and used until it is
// uninstalled (null). The layer keeps the memory blocks: a block handed to
// the back end is released when its call returns. alloc, copy, makeRef,
// calcTextureSize, the vertex layouts, the platform data and the debug
// flags stay the layer's own.
class Backend
{
public:
	// Every other member is pure virtual, so a back end must implement them all, and a new call
	// added here has to be added to each of them.
	virtual ~Backend() = default;

	virtual bool init(const Init &init) = 0;
	virtual void shutdown() = 0;
	virtual void reset(std::uint32_t width, std::uint32_t height, std::uint32_t flags) = 0;
	virtual std::uint32_t frame() = 0;
	virtual RendererType::Enum getRendererType() = 0;
	virtual const Caps *getCaps() = 0;

	virtual void setViewRect(ViewId id, std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height) = 0;
	virtual void setViewClear(ViewId id, std::uint16_t flags, std::uint32_t rgba, float depth, std::uint8_t stencil) = 0;
	virtual void setViewMode(ViewId id, ViewMode::Enum mode) = 0;
	virtual void setViewFrameBuffer(ViewId id, FrameBufferHandle handle) = 0;
	virtual void setViewTransform(ViewId id, const void *view, const void *proj) = 0;
	virtual void touch(ViewId id) = 0;

	// Ask this before allocating: the allocation returns nothing, so it cannot report how much was
	// granted through a result.
	virtual std::uint32_t getAvailTransientVertexBuffer(std::uint32_t num, const VertexLayout &layout) = 0;
	virtual void allocTransientVertexBuffer(TransientVertexBuffer *tvb, std::uint32_t num, const VertexLayout &layout) = 0;
	virtual std::uint32_t getAvailTransientIndexBuffer(std::uint32_t num) = 0;
	virtual void allocTransientIndexBuffer(TransientIndexBuffer *tib, std::uint32_t num) = 0;

	// No default arguments here: the free functions below carry them, so a back end gets each
	// value spelled out.
	virtual TextureHandle createTexture2D(std::uint16_t width, std::uint16_t height, bool hasMips, std::uint16_t numLayers, TextureFormat::Enum format, std::uint64_t flags, const Memory *mem) = 0;
	virtual void updateTexture2D(TextureHandle handle, std::uint16_t layer, std::uint8_t mip, std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height, const Memory *mem, std::uint16_t pitch) = 0;
	virtual std::uint32_t readTexture(TextureHandle handle, void *data, std::uint8_t mip) = 0;
	// Has no mip or depth parameters, unlike the longer free form of blit().
	virtual void blit(ViewId id, TextureHandle dst, std::uint16_t dstX, std::uint16_t dstY, TextureHandle src,
			std::uint16_t srcX, std::uint16_t srcY, std::uint16_t width, std::uint16_t height) = 0;
	virtual FrameBufferHandle createFrameBuffer(std::uint8_t num, const TextureHandle *handles, bool destroyTextures) = 0;
	virtual FrameBufferHandle createFrameBuffer(void *nwh, std::uint16_t width, std::uint16_t height, TextureFormat::Enum format, TextureFormat::Enum depthFormat) = 0;
	virtual TextureHandle getTexture(FrameBufferHandle handle, std::uint8_t attachment) = 0;

	virtual ShaderHandle createShader(const Memory *mem) = 0;
	virtual ProgramHandle createProgram(ShaderHandle vsh, ShaderHandle fsh, bool destroyShaders) = 0;
	virtual UniformHandle createUniform(const char *name, UniformType::Enum type, std::uint16_t num) = 0;
	virtual void setUniform(UniformHandle handle, const void *value, std::uint16_t num) = 0;
	virtual void setTexture(std::uint8_t stage, UniformHandle sampler, TextureHandle handle, std::uint32_t flags) = 0;
	virtual void setState(std::uint64_t state, std::uint32_t rgba) = 0;
	virtual void setTransform(const void *matrix) = 0;
	virtual void setVertexBuffer(std::uint8_t stream, const TransientVertexBuffer *tvb, std::uint32_t startVertex, std::uint32_t numVertices) = 0;
	virtual void setIndexBuffer(const TransientIndexBuffer *tib, std::uint32_t firstIndex, std::uint32_t numIndices) = 0;
	virtual void setScissor(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height) = 0;
	virtual void submit(ViewId id, ProgramHandle program, std::uint32_t depth, bool preserveState) = 0;

	virtual void destroy(TextureHandle handle) = 0;
	virtual void destroy(FrameBufferHandle handle) = 0;
	virtual void destroy(ShaderHandle handle) = 0;
	virtual void destroy(ProgramHandle handle) = 0;
	virtual void destroy(UniformHandle handle) = 0;
};
// The object is not copied, so it has to live until null is installed in its place.
void setBackend(Backend *backend);

bool init(const Init &init = Init());
void shutdown();
void setPlatformData(const PlatformData &data);
void reset(std::uint32_t width, std::uint32_t height, std::uint32_t flags = BGFX_RESET_NONE, TextureFormat::Enum format = TextureFormat::Count);
std::uint32_t frame(bool capture = false);
RendererType::Enum getRendererType();
const Caps *getCaps();
void setDebug(std::uint32_t debug);
std::uint32_t getDebug();   // the flags last set; the layer draws no overlay

// The three ways to get a block differ in who holds the bytes: alloc() gives room to fill, copy()
// duplicates the caller's data at once, and makeRef() only points to it, so that data must stay
// unchanged until the layer has used it.
const Memory *alloc(std::uint32_t size);
const Memory *copy(const void *data, std::uint32_t size);
const Memory *makeRef(const void *data, std::uint32_t size);

void setViewRect(ViewId id, std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height);
// Red is in the highest byte and alpha in the lowest, so the default 0x000000ff is opaque black.
void setViewClear(ViewId id, std::uint16_t flags, std::uint32_t rgba = 0x000000ff, float depth = 1.0f, std::uint8_t stencil = 0);
void setViewMode(ViewId id, ViewMode::Enum mode = ViewMode::Default);
void setViewFrameBuffer(ViewId id, FrameBufferHandle handle);
// Each pointer is to a matrix of 16 floats.
void setViewTransform(ViewId id, const void *view, const void *proj);
// Makes a view run, and so be cleared, in a frame in which nothing is drawn to it.
void touch(ViewId id);

std::uint32_t getAvailTransientVertexBuffer(std::uint32_t num, const VertexLayout &layout);
void allocTransientVertexBuffer(TransientVertexBuffer *tvb, std::uint32_t num, const VertexLayout &layout);
std::uint32_t getAvailTransientIndexBuffer(std::uint32_t num);
void allocTransientIndexBuffer(TransientIndexBuffer *tib, std::uint32_t num);

void calcTextureSize(TextureInfo &info, std::uint16_t width, std::uint16_t height, std::uint16_t depth, bool cubeMap, bool hasMips, std::uint16_t numLayers, TextureFormat::Enum format);
// Without mem the content is undefined until updateTexture2D() fills it.
TextureHandle createTexture2D(std::uint16_t width, std::uint16_t height, bool hasMips, std::uint16_t numLayers, TextureFormat::Enum format, std::uint64_t flags = 0, const Memory *mem = nullptr);
// The pitch is the length of a source row in bytes; the default stands for rows packed without
// gaps.
void updateTexture2D(TextureHandle handle, std::uint16_t layer, std::uint8_t mip, std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height, const Memory *mem, std::uint16_t pitch = UINT16_MAX);
std::uint32_t readTexture(TextureHandle handle, void *data, std::uint8_t mip = 0);
void blit(ViewId id, TextureHandle dst, std::uint8_t dstMip, std::uint16_t dstX, std::uint16_t dstY, std::uint16_t dstZ,
		TextureHandle src, std::uint8_t srcMip = 0, std::uint16_t srcX = 0, std::uint16_t srcY = 0, std::uint16_t srcZ = 0,
		std::uint16_t width = UINT16_MAX, std::uint16_t height = UINT16_MAX, std::uint16_t depth = UINT16_MAX);
// The short form leaves out mips and depth. Left at their defaults, width and height reach as far
// as the textures allow.
void blit(ViewId id, TextureHandle dst, std::uint16_t dstX, std::uint16_t dstY, TextureHandle src,
		std::uint16_t srcX = 0, std::uint16_t srcY = 0, std::uint16_t width = UINT16_MAX, std::uint16_t height = UINT16_MAX);

// With destroyTextures set the textures go with the frame buffer, and the caller must not destroy
// them as well.
FrameBufferHandle createFrameBuffer(std::uint8_t num, const TextureHandle *handles, bool destroyTextures = false);
FrameBufferHandle createFrameBuffer(void *nwh, std::uint16_t width, std::uint16_t height,
		TextureFormat::Enum format = TextureFormat::Count, TextureFormat::Enum depthFormat = TextureFormat::Count);
TextureHandle getTexture(FrameBufferHandle handle, std::uint8_t attachment = 0);

ShaderHandle createShader(const Memory *mem);
// With destroyShaders set the program takes over both shaders, so their handles must not be
// destroyed again.
ProgramHandle createProgram(ShaderHandle vsh, ShaderHandle fsh, bool destroyShaders = false);
UniformHandle createUniform(const char *name, UniformType::Enum type, std::uint16_t num = 1);
// Values are read through an untyped pointer: it must hold num elements of the type the uniform
// was created with, such as 16 bytes for each vec4.
void setUniform(UniformHandle handle, const void *value, std::uint16_t num = 1);
void setTexture(std::uint8_t stage, UniformHandle sampler, TextureHandle handle, std::uint32_t flags = UINT32_MAX);
// Applies to the next submit. The default state there is not carried over from the draw before, so
// set it for each draw unless preserveState is used.
void setState(std::uint64_t state, std::uint32_t rgba = 0);
void setTransform(const void *matrix);
void setVertexBuffer(std::uint8_t stream, const TransientVertexBuffer *tvb);
// Binds a part of the buffer; the shorter form above binds all of it.
void setVertexBuffer(std::uint8_t stream, const TransientVertexBuffer *tvb, std::uint32_t startVertex, std::uint32_t numVertices);
// the draw indexes its vertices; without an index buffer it draws them in order
void setIndexBuffer(const TransientIndexBuffer *tib, std::uint32_t firstIndex, std::uint32_t numIndices);
// the draw is clipped to the rectangle, in pixels from the view's top left
void setScissor(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height);
// Records one draw from the state, textures, uniforms and buffers set since the last submit, so
// those calls must come first. Nothing reaches the screen until frame().
void submit(ViewId id, ProgramHandle program, std::uint32_t depth = 0, bool preserveState = false);

// Each object is destroyed once, by its owner, and before shutdown().
void destroy(TextureHandle handle);
void destroy(FrameBufferHandle handle);
void destroy(ShaderHandle handle);
void destroy(ProgramHandle handle);
void destroy(UniformHandle handle);


} // namespace bgfx

#endif // VEXO_OSD_MODULES_RENDER_BGFXGL_BGFX_BGFX_H
