// Test support: a back end of the rendering layer that draws nothing and
// keeps every call with its arguments and bytes, frame by frame. It installs
// itself for its lifetime (before bgfx::init) and reports the renderer type,
// the homogeneous-depth cap and the clock the test gives it.
#ifndef VEXO_TESTS_SUPPORT_BGFX_BGFX_RECORDING_H
#define VEXO_TESTS_SUPPORT_BGFX_BGFX_RECORDING_H

#include <bgfx/bgfx.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace vexo_test {

// One logged call, owning copies of everything it holds, so it can be read after the caller's
// buffers are gone. A field the call has no use for stays empty.
struct bgfx_call
{
	std::uint32_t frame;              // frames ended before the call
	std::string name;                 // the layer's function
	std::vector<std::uint64_t> args;  // integer arguments, handles as indices
	std::string text;                 // a uniform's name
	std::vector<std::uint8_t> bytes;  // uploaded pixels, values, matrices, vertices

	// the bytes as values of one type, from byte offset on
	template <typename T>
	T value(std::size_t index, std::size_t offset = 0) const
	{
		// Copied with memcpy because the bytes need not be aligned for T, which must be trivially
		// copyable. The range is not checked, so bytes must reach offset + (index + 1) *
		// sizeof(T). For setViewTransform, value<float>(3, 64) reads bytes 76 to 79, the fourth
		// float of the projection.
		T result;
		std::memcpy(&result, bytes.data() + offset + index * sizeof(T), sizeof(T));
		return result;
	}
};

// Create it before the code under test calls bgfx::init, and keep one at a time, since the layer
// is given a single back end and the destructor clears it.
class bgfx_recording : public bgfx::Backend
{
public:
	bgfx_recording();
	~bgfx_recording() override;
	// The layer holds this object's address, and a copy's destructor would uninstall the back end
	// while the original is still in use.
	bgfx_recording(const bgfx_recording &) = delete;
	bgfx_recording &operator=(const bgfx_recording &) = delete;

	// The setters change the same object that getCaps() points to, so a new value shows at once
	// through a pointer obtained earlier. Code that copied a cap keeps the old value, so set them
	// before that code starts.
	void set_renderer_type(bgfx::RendererType::Enum type) { m_caps.rendererType = type; }
	void set_homogeneous_depth(bool homogeneous) { m_caps.homogeneousDepth = homogeneous; }
	void set_max_texture_size(std::uint32_t size) { m_caps.maxTextureSize = size; }
	void set_origin_bottom_left(bool bottom_left) { m_caps.originBottomLeft = bottom_left; }
	// what bx::getHPCounter returns, in nanoseconds (bx::getHPFrequency is 1e9)
	static void set_clock(std::int64_t nanoseconds);

	// The reference follows the live log: further calls extend it, which may move the entries, and
	// clear() empties it. Use the overload with a name for a copy that lasts.
	const std::vector<bgfx_call> &calls() const { return m_calls; }
	std::vector<bgfx_call> calls(const std::string &name) const;
	// Drops the entries and nothing else, so a test can discard its setup calls. Frame number,
	// count, handles and pool positions go on from where they were.
	void clear() { m_calls.clear(); }
	// the calls are only counted, not kept (for benchmarks)
	void set_keeping(bool keep) { m_keep = keep; }
	// Counts since construction, including calls removed by clear() and those made while keeping
	// was off.
	std::uint64_t count() const { return m_count; }

	bool init(const bgfx::Init &init) override;
	void shutdown() override;
	void reset(std::uint32_t width, std::uint32_t height, std::uint32_t flags) override;
	std::uint32_t frame() override;
	bgfx::RendererType::Enum getRendererType() override { return m_caps.rendererType; }
	const bgfx::Caps *getCaps() override { return &m_caps; }

	void setViewRect(bgfx::ViewId id, std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height) override;
	void setViewClear(bgfx::ViewId id, std::uint16_t flags, std::uint32_t rgba, float depth, std::uint8_t stencil) override;
	void setViewMode(bgfx::ViewId id, bgfx::ViewMode::Enum mode) override;
	void setViewFrameBuffer(bgfx::ViewId id, bgfx::FrameBufferHandle handle) override;
	void setViewTransform(bgfx::ViewId id, const void *view, const void *proj) override;
	void touch(bgfx::ViewId id) override;

	std::uint32_t getAvailTransientVertexBuffer(std::uint32_t num, const bgfx::VertexLayout &layout) override;
	void allocTransientVertexBuffer(bgfx::TransientVertexBuffer *tvb, std::uint32_t num, const bgfx::VertexLayout &layout) override;
	std::uint32_t getAvailTransientIndexBuffer(std::uint32_t num) override;
	void allocTransientIndexBuffer(bgfx::TransientIndexBuffer *tib, std::uint32_t num) override;

	bgfx::TextureHandle createTexture2D(std::uint16_t width, std::uint16_t height, bool hasMips, std::uint16_t numLayers, bgfx::TextureFormat::Enum format,
			std::uint64_t flags, const bgfx::Memory *mem) override;
	void updateTexture2D(bgfx::TextureHandle handle, std::uint16_t layer, std::uint8_t mip, std::uint16_t x, std::uint16_t y, std::uint16_t width,
			std::uint16_t height, const bgfx::Memory *mem, std::uint16_t pitch) override;
	std::uint32_t readTexture(bgfx::TextureHandle handle, void *data, std::uint8_t mip) override;
	void blit(bgfx::ViewId id, bgfx::TextureHandle dst, std::uint16_t dstX, std::uint16_t dstY, bgfx::TextureHandle src,
			std::uint16_t srcX, std::uint16_t srcY, std::uint16_t width, std::uint16_t height) override;
	bgfx::FrameBufferHandle createFrameBuffer(std::uint8_t num, const bgfx::TextureHandle *handles, bool destroyTextures) override;
	bgfx::FrameBufferHandle createFrameBuffer(void *nwh, std::uint16_t width, std::uint16_t height, bgfx::TextureFormat::Enum format,
			bgfx::TextureFormat::Enum depthFormat) override;
	bgfx::TextureHandle getTexture(bgfx::FrameBufferHandle handle, std::uint8_t attachment) override;

	bgfx::ShaderHandle createShader(const bgfx::Memory *mem) override;
	bgfx::ProgramHandle createProgram(bgfx::ShaderHandle vsh, bgfx::ShaderHandle fsh, bool destroyShaders) override;
	bgfx::UniformHandle createUniform(const char *name, bgfx::UniformType::Enum type, std::uint16_t num) override;
	void setUniform(bgfx::UniformHandle handle, const void *value, std::uint16_t num) override;
	void setTexture(std::uint8_t stage, bgfx::UniformHandle sampler, bgfx::TextureHandle handle, std::uint32_t flags) override;
	void setState(std::uint64_t state, std::uint32_t rgba) override;
	void setTransform(const void *matrix) override;
	void setVertexBuffer(std::uint8_t stream, const bgfx::TransientVertexBuffer *tvb, std::uint32_t startVertex, std::uint32_t numVertices) override;
	void setIndexBuffer(const bgfx::TransientIndexBuffer *tib, std::uint32_t firstIndex, std::uint32_t numIndices) override;
	void setScissor(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height) override;
	void submit(bgfx::ViewId id, bgfx::ProgramHandle program, std::uint32_t depth, bool preserveState) override;

	void destroy(bgfx::TextureHandle handle) override;
	void destroy(bgfx::FrameBufferHandle handle) override;
	void destroy(bgfx::ShaderHandle handle) override;
	void destroy(bgfx::ProgramHandle handle) override;
	void destroy(bgfx::UniformHandle handle) override;

private:
	// What readTexture() needs to work out how many bytes to clear.
	struct texture_info { std::uint16_t width, height; bgfx::TextureFormat::Enum format; };
	// num is at least 1 here, and setUniform() uses it as the upper limit for the elements it
	// copies.
	struct uniform_info { std::string name; bgfx::UniformType::Enum type; std::uint16_t num; };

	// Nearly every override ends here. A null bytes pointer means that the call carries no data,
	// and text is used for the uniform's name.
	void record(const char *name, std::initializer_list<std::uint64_t> args, const void *bytes = nullptr, std::size_t size = 0, const std::string &text = std::string());

	bgfx::Caps m_caps;
	// While false, record() returns after counting, so no entry and no copy of the bytes is made.
	bool m_keep = true;
	std::uint64_t m_count = 0;
	// Goes up at the end of frame() and is stamped on each entry.
	std::uint32_t m_frame = 0;
	std::vector<bgfx_call> m_calls;
	// Indexed by texture handle, so entries must not be erased or reordered; the same holds for
	// the frame buffers and uniforms below.
	std::vector<texture_info> m_textures;
	std::vector<bgfx::TextureHandle> m_framebuffer_textures;
	std::vector<uniform_info> m_uniforms;
	// Shaders and programs need no table, since no later call looks anything up about them; a
	// running number is enough for the handle.
	std::uint16_t m_shaders = 0;
	std::uint16_t m_programs = 0;
	std::vector<std::uint8_t> m_transient;
	// Bytes taken from m_transient since the last frame(), not above its size because requests are
	// cut to fit.
	std::uint32_t m_transient_used = 0;
	std::vector<std::uint16_t> m_indices;
	// Indices taken from m_indices, not bytes.
	std::uint32_t m_indices_used = 0;
};

} // namespace vexo_test

#endif // VEXO_TESTS_SUPPORT_BGFX_BGFX_RECORDING_H
