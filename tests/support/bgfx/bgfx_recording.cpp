/*
 * Stands in for the renderer by turning each call the rendering layer makes into a log entry
 * through record(), which stamps it with the current frame number. Constructing the recorder
 * installs it as the back end and puts its own clock behind bx, and destroying it takes both out
 * again. Create calls hand out consecutive indices as handles and keep just enough about textures,
 * frame buffers and uniforms to answer later calls. Transient vertex and index data live in two
 * fixed pools that frame() rewinds, so their contents are copied into the log when a buffer is
 * set.
 */
#include "bgfx_recording.h"

#include <bx/bx.h>

#include <algorithm>

namespace vexo_test {

namespace {

// Shared by the whole process, since the counter bx calls is a plain function with no object to
// read from. Neither the constructor nor the destructor resets it, so a time set in one test is
// still there in the next until set_clock() is called again.
std::int64_t s_clock = 0;

std::int64_t recorded_clock() { return s_clock; }

// Gives readTexture() the size of a pixel. A format outside these four counts as 0 bytes, which
// makes the read-back leave the caller's buffer untouched.
std::uint32_t bytes_per_pixel(bgfx::TextureFormat::Enum format)
{
	switch (format)
	{
	case bgfx::TextureFormat::RG8: return 2;
	case bgfx::TextureFormat::BGRA8:
	case bgfx::TextureFormat::RGBA8:
	case bgfx::TextureFormat::D24S8: return 4;
	default: return 0;
	}
}

// Logs whether a pointer was given rather than its address, which would differ from run to run and
// could not be compared in a test.
std::uint64_t ref(const void *pointer) { return pointer ? 1 : 0; }

} // anonymous namespace

bgfx_recording::bgfx_recording()
	: m_caps{ bgfx::RendererType::OpenGL, true, true, 16384, 256 }
{
	// Both pools get their full size here and are not resized later, so pointers handed out by the
	// alloc functions stay valid while the recorder lives. That is 6291456 bytes for vertices and
	// 2097152 indices of 16 bits.
	m_transient.resize(6 << 20);
	m_indices.resize(2 << 20);
	bgfx::setBackend(this);
	bx::setHPCounter(&recorded_clock);
}

bgfx_recording::~bgfx_recording()
{
	bgfx::setBackend(nullptr);
	bx::setHPCounter(nullptr);
}

void bgfx_recording::set_clock(std::int64_t nanoseconds) { s_clock = nanoseconds; }

// Copies the matching calls in the order they were made, so the result outlives clear() and later
// recording. A name that was not logged gives an empty vector.
std::vector<bgfx_call> bgfx_recording::calls(const std::string &name) const
{
	std::vector<bgfx_call> result;
	for (const bgfx_call &call : m_calls)
		if (call.name == name)
			result.push_back(call);
	return result;
}

void bgfx_recording::record(const char *name, std::initializer_list<std::uint64_t> args, const void *bytes, std::size_t size, const std::string &text)
{
	// Counted before the check below, so count() advances even when nothing is kept.
	++m_count;
	if (!m_keep)
		return;
	const std::uint8_t *const begin = static_cast<const std::uint8_t *>(bytes);
	// The bytes are copied now because the caller's memory may be reused right after the call.
	// With a null pointer the size is ignored and the entry holds no bytes.
	m_calls.push_back({ m_frame, name, args, text, begin ? std::vector<std::uint8_t>(begin, begin + size) : std::vector<std::uint8_t>() });
}

bool bgfx_recording::init(const bgfx::Init &init)
{
	record("init", { std::uint64_t(init.type), init.resolution.width, init.resolution.height, init.resolution.reset });
	return true;
}

void bgfx_recording::shutdown() { record("shutdown", { }); }

void bgfx_recording::reset(std::uint32_t width, std::uint32_t height, std::uint32_t flags) { record("reset", { width, height, flags }); }

std::uint32_t bgfx_recording::frame()
{
	// Logged before the number goes up, so the entry belongs to the frame it ends: the first call
	// is stored with frame 0 and argument 0, and returns 1.
	record("frame", { m_frame });
	// Rewinding the pools lets the next frame's allocations overwrite this frame's, so a transient
	// buffer must be filled and set before frame() is called.
	m_transient_used = 0;
	m_indices_used = 0;
	return ++m_frame;
}

void bgfx_recording::setViewRect(bgfx::ViewId id, std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height)
{
	record("setViewRect", { id, x, y, width, height });
}

void bgfx_recording::setViewClear(bgfx::ViewId id, std::uint16_t flags, std::uint32_t rgba, float depth, std::uint8_t stencil)
{
	// The depth is a float and the arguments are integers, so it travels as bytes and is read back
	// with value<float>(0).
	record("setViewClear", { id, flags, rgba, stencil }, &depth, sizeof(depth));
}

void bgfx_recording::setViewMode(bgfx::ViewId id, bgfx::ViewMode::Enum mode) { record("setViewMode", { id, std::uint64_t(mode) }); }

void bgfx_recording::setViewFrameBuffer(bgfx::ViewId id, bgfx::FrameBufferHandle handle) { record("setViewFrameBuffer", { id, handle.idx }); }

void bgfx_recording::setViewTransform(bgfx::ViewId id, const void *view, const void *proj)
{
	// the view matrix, then the projection, 16 floats each, a zero matrix for a null pointer
	float matrices[32] = { };
	if (view)
		std::memcpy(matrices, view, 16 * sizeof(float));
	if (proj)
		std::memcpy(matrices + 16, proj, 16 * sizeof(float));
	// The two flags let a test tell a null pointer from a matrix that really is all zeros. The
	// projection starts at float 16, or byte 64.
	record("setViewTransform", { id, ref(view), ref(proj) }, matrices, sizeof(matrices));
}

void bgfx_recording::touch(bgfx::ViewId id) { record("touch", { id }); }

std::uint32_t bgfx_recording::getAvailTransientVertexBuffer(std::uint32_t num, const bgfx::VertexLayout &layout)
{
	// A layout without attributes may have a stride of 0, so at least 1 is used to keep the
	// division defined. With a stride of 20 and an empty pool, 6291456 / 20 leaves room for 314572
	// whole vertices.
	const std::uint32_t stride = std::max<std::uint32_t>(layout.getStride(), 1);
	return std::min(num, std::uint32_t(m_transient.size() - m_transient_used) / stride);
}

void bgfx_recording::allocTransientVertexBuffer(bgfx::TransientVertexBuffer *tvb, std::uint32_t num, const bgfx::VertexLayout &layout)
{
	const std::uint32_t stride = std::max<std::uint32_t>(layout.getStride(), 1);
	// The request is cut to what still fits, so size may be smaller than asked for and data is
	// null when nothing fits. The log holds the number granted, not the number requested.
	num = getAvailTransientVertexBuffer(num, layout);
	tvb->data = num ? m_transient.data() + m_transient_used : nullptr;
	tvb->size = num * stride;
	// Zero because data already points at this block and not at the start of the pool.
	tvb->startVertex = 0;
	tvb->stride = std::uint16_t(stride);
	// Just the address is kept, so the layout must outlive the transient buffer.
	tvb->layout = &layout;
	m_transient_used += num * stride;
	record("allocTransientVertexBuffer", { num, stride });
}

std::uint32_t bgfx_recording::getAvailTransientIndexBuffer(std::uint32_t num)
{
	return std::min(num, std::uint32_t(m_indices.size()) - m_indices_used);
}

void bgfx_recording::allocTransientIndexBuffer(bgfx::TransientIndexBuffer *tib, std::uint32_t num)
{
	num = getAvailTransientIndexBuffer(num);
	tib->data = num ? reinterpret_cast<std::uint8_t *>(m_indices.data() + m_indices_used) : nullptr;
	tib->size = num * std::uint32_t(sizeof(std::uint16_t));
	tib->startIndex = 0;
	// Counted in indices, while tib->size is in bytes: 6 indices move this by 6 and give a size of
	// 12.
	m_indices_used += num;
	record("allocTransientIndexBuffer", { num });
}

bgfx::TextureHandle bgfx_recording::createTexture2D(std::uint16_t width, std::uint16_t height, bool hasMips, std::uint16_t numLayers,
		bgfx::TextureFormat::Enum format, std::uint64_t flags, const bgfx::Memory *mem)
{
	// The handle is the position in m_textures. destroy() does not remove the entry, so later
	// textures keep counting up and the handles in the log stay distinct.
	const std::uint16_t index = std::uint16_t(m_textures.size());
	m_textures.push_back({ width, height, format });
	record("createTexture2D", { index, width, height, hasMips, numLayers, std::uint64_t(format), flags, ref(mem) },
			mem ? mem->data : nullptr, mem ? mem->size : 0);
	return { index };
}

void bgfx_recording::updateTexture2D(bgfx::TextureHandle handle, std::uint16_t layer, std::uint8_t mip, std::uint16_t x, std::uint16_t y,
		std::uint16_t width, std::uint16_t height, const bgfx::Memory *mem, std::uint16_t pitch)
{
	record("updateTexture2D", { handle.idx, layer, mip, x, y, width, height, pitch }, mem ? mem->data : nullptr, mem ? mem->size : 0);
}

std::uint32_t bgfx_recording::readTexture(bgfx::TextureHandle handle, void *data, std::uint8_t mip)
{
	// nothing is drawn: a read-back gives zeros of the texture's size
	if (handle.idx < m_textures.size() && data)
	{
		const texture_info &texture = m_textures[handle.idx];
		// The whole top level is cleared whatever mip is asked for, so the buffer must have room
		// for it: a 64 x 32 RGBA8 texture needs 8192 bytes.
		std::memset(data, 0, std::size_t(texture.width) * texture.height * bytes_per_pixel(texture.format));
	}
	record("readTexture", { handle.idx, mip });
	// This is the number the next frame() will return, by which a caller waits for the data,
	// although the zeros are already written.
	return m_frame + 1;
}

void bgfx_recording::blit(bgfx::ViewId id, bgfx::TextureHandle dst, std::uint16_t dstX, std::uint16_t dstY, bgfx::TextureHandle src,
		std::uint16_t srcX, std::uint16_t srcY, std::uint16_t width, std::uint16_t height)
{
	record("blit", { id, dst.idx, dstX, dstY, src.idx, srcX, srcY, width, height });
}

bgfx::FrameBufferHandle bgfx_recording::createFrameBuffer(std::uint8_t num, const bgfx::TextureHandle *handles, bool destroyTextures)
{
	const std::uint16_t index = std::uint16_t(m_framebuffer_textures.size());
	// One attachment is remembered, the first, and getTexture() answers for that one alone.
	// Without attachments the slot holds an invalid handle.
	const bgfx::TextureHandle texture = num ? handles[0] : bgfx::TextureHandle BGFX_INVALID_HANDLE;
	m_framebuffer_textures.push_back(texture);
	record("createFrameBuffer", { index, num, texture.idx, destroyTextures });
	return { index };
}

bgfx::FrameBufferHandle bgfx_recording::createFrameBuffer(void *nwh, std::uint16_t width, std::uint16_t height, bgfx::TextureFormat::Enum format,
		bgfx::TextureFormat::Enum depthFormat)
{
	const std::uint16_t index = std::uint16_t(m_framebuffer_textures.size());
	// Window frame buffers share the numbering with the texture ones, so an invalid handle fills
	// the slot and keeps index and position in step. The separate log name tells the two kinds
	// apart.
	m_framebuffer_textures.push_back(BGFX_INVALID_HANDLE);
	record("createWindowFrameBuffer", { index, std::uint64_t(reinterpret_cast<std::uintptr_t>(nwh)), width, height, std::uint64_t(format), std::uint64_t(depthFormat) });
	return { index };
}

bgfx::TextureHandle bgfx_recording::getTexture(bgfx::FrameBufferHandle handle, std::uint8_t attachment)
{
	if (handle.idx >= m_framebuffer_textures.size() || attachment != 0)
		return BGFX_INVALID_HANDLE;
	return m_framebuffer_textures[handle.idx];
}

bgfx::ShaderHandle bgfx_recording::createShader(const bgfx::Memory *mem)
{
	const std::uint16_t index = m_shaders++;
	record("createShader", { index }, mem ? mem->data : nullptr, mem ? mem->size : 0);
	return { index };
}

bgfx::ProgramHandle bgfx_recording::createProgram(bgfx::ShaderHandle vsh, bgfx::ShaderHandle fsh, bool destroyShaders)
{
	// An invalid shader gives an invalid program, with nothing logged and no number used up.
	if (!bgfx::isValid(vsh) || !bgfx::isValid(fsh))
		return BGFX_INVALID_HANDLE;
	const std::uint16_t index = m_programs++;
	record("createProgram", { index, vsh.idx, fsh.idx, destroyShaders });
	return { index };
}

bgfx::UniformHandle bgfx_recording::createUniform(const char *name, bgfx::UniformType::Enum type, std::uint16_t num)
{
	// A name already known returns its existing handle, and the type and count of the first
	// creation stay in force for setUniform(). The repeated call is still logged with the values
	// it was given.
	for (std::size_t i = 0; i < m_uniforms.size(); ++i)
		if (m_uniforms[i].name == name)
		{
			record("createUniform", { i, std::uint64_t(type), num }, nullptr, 0, name);
			return { std::uint16_t(i) };
		}
	const std::uint16_t index = std::uint16_t(m_uniforms.size());
	// A count of 0 is stored as 1, so setUniform() copies at least one element when called with
	// the default count. The log keeps the 0.
	m_uniforms.push_back({ name, type, num ? num : std::uint16_t(1) });
	record("createUniform", { index, std::uint64_t(type), num }, nullptr, 0, name);
	return { index };
}

void bgfx_recording::setUniform(bgfx::UniformHandle handle, const void *value, std::uint16_t num)
{
	if (handle.idx >= m_uniforms.size())
	{
		// Without a known uniform the size of the value can't be worked out, so the call is logged
		// without bytes.
		record("setUniform", { handle.idx, num });
		return;
	}
	const uniform_info &uniform = m_uniforms[handle.idx];
	const std::size_t floats = uniform.type == bgfx::UniformType::Mat4 ? 16 : uniform.type == bgfx::UniformType::Mat3 ? 9
			: uniform.type == bgfx::UniformType::Sampler ? 1 : 4;
	// UINT16_MAX stands for the declared count, and a larger count is cut to it so the copy stays
	// within the declared size. A Vec4 array declared with 4 elements and set with 9 copies 4 * 4
	// floats, 64 bytes, while the logged count remains 9.
	const std::uint16_t count = std::min(num == UINT16_MAX ? uniform.num : num, uniform.num);
	record("setUniform", { handle.idx, num }, value, value ? floats * count * sizeof(float) : 0, uniform.name);
}

void bgfx_recording::setTexture(std::uint8_t stage, bgfx::UniformHandle sampler, bgfx::TextureHandle handle, std::uint32_t flags)
{
	record("setTexture", { stage, sampler.idx, handle.idx, flags });
}

void bgfx_recording::setState(std::uint64_t state, std::uint32_t rgba) { record("setState", { state, rgba }); }

void bgfx_recording::setTransform(const void *matrix) { record("setTransform", { ref(matrix) }, matrix, matrix ? 16 * sizeof(float) : 0); }

void bgfx_recording::setVertexBuffer(std::uint8_t stream, const bgfx::TransientVertexBuffer *tvb, std::uint32_t startVertex, std::uint32_t numVertices)
{
	if (!tvb || !tvb->data || !tvb->stride)
	{
		// The range is logged as it was passed, and the stride of 0 marks that there was no data.
		record("setVertexBuffer", { stream, startVertex, numVertices, 0 });
		return;
	}
	const std::uint32_t total = tvb->size / tvb->stride;
	// The start is limited first, as total - startVertex would wrap round otherwise. With 10
	// vertices, a start of 8 and a count of 6 become 8 and 2, and a count of UINT32_MAX means all
	// the rest.
	startVertex = std::min(startVertex, total);
	numVertices = std::min(numVertices, total - startVertex);
	record("setVertexBuffer", { stream, startVertex, numVertices, tvb->stride }, tvb->data + std::size_t(startVertex) * tvb->stride,
			std::size_t(numVertices) * tvb->stride);
}

void bgfx_recording::setIndexBuffer(const bgfx::TransientIndexBuffer *tib, std::uint32_t firstIndex, std::uint32_t numIndices)
{
	// A missing buffer counts as 0 indices, so the limits below turn the logged range into 0 and
	// 0, unlike setVertexBuffer(), which logs it as passed.
	const std::uint32_t total = tib && tib->data ? tib->size / std::uint32_t(sizeof(std::uint16_t)) : 0;
	firstIndex = std::min(firstIndex, total);
	numIndices = std::min(numIndices, total - firstIndex);
	record("setIndexBuffer", { firstIndex, numIndices }, tib && tib->data ? tib->data + std::size_t(firstIndex) * sizeof(std::uint16_t) : nullptr,
			std::size_t(numIndices) * sizeof(std::uint16_t));
}

void bgfx_recording::setScissor(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height)
{
	record("setScissor", { x, y, width, height });
}

void bgfx_recording::submit(bgfx::ViewId id, bgfx::ProgramHandle program, std::uint32_t depth, bool preserveState)
{
	// The state, buffers and textures in force are not gathered here; a test finds them in the
	// entries logged before this one.
	record("submit", { id, program.idx, depth, preserveState });
}

// The overloads log under different names because the handle is stored as a bare index, which
// would not show its kind. The tables stay as they are, so no index is freed.
void bgfx_recording::destroy(bgfx::TextureHandle handle) { record("destroyTexture", { handle.idx }); }
void bgfx_recording::destroy(bgfx::FrameBufferHandle handle) { record("destroyFrameBuffer", { handle.idx }); }
void bgfx_recording::destroy(bgfx::ShaderHandle handle) { record("destroyShader", { handle.idx }); }
void bgfx_recording::destroy(bgfx::ProgramHandle handle) { record("destroyProgram", { handle.idx }); }
void bgfx_recording::destroy(bgfx::UniformHandle handle) { record("destroyUniform", { handle.idx }); }

} // namespace vexo_test
