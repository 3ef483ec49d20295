// The bgfx renderer and the rendering layer under it, on an X server (the
// window runs start one with Mesa's software GL; skipped without one).
// Layer: draws into a texture target read back by pixels, blits, deferred
// destruction, the read-back frame number, shaders of the tree's folder.
// Renderer: submissions per batch, atlas admission, oriented atlas quads by
// pixels, the shader-folder failures, the back-end names, AVI recording
// checked by ffprobe and by its decoded frame, the second window's first
// frame, the fixture list against the soft renderer's drawing.
#include "aviwrite.h"
#include "drawbgfx.h"
#include "drawsdl.h"
#include "renderer_test_capture.h"
#include "renderer_test_suite.h"

#include "bgfx/effect.h"
#include "bgfx/effectmanager.h"
#include "bgfx/shadermanager.h"
#include "bgfx/target.h"
#include "bgfx/texturemanager.h"
#include "bgfx/view.h"

#include "emu_test_support.h"
#include "fatal_error_capture.h"
#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include "osdobj_common.h"
#include "osdoptions.h"

#include <bgfx/bgfx.h>
#include <bx/bx.h>

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace drawbgfx_checks {

// With VEXO_TEST_SOURCE_DIR unset the path is relative to the working directory. It carries no
// trailing slash, so callers append parts such as "/shaders/glsl/".
std::string tree_bgfx_folder()
{
	const char *const source = std::getenv("VEXO_TEST_SOURCE_DIR");
	return std::string(source ? source : ".") + "/../../../bgfx";
}

// Reads in binary so that shader blobs and raw frames keep each byte. A file that cannot be opened
// gives an empty string rather than an error, so callers notice through an invalid shader handle
// or a wrong size.
std::string read_file(const std::string &path)
{
	std::ifstream file(path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// ------------------------------------------------------------------ layer

class BgfxLayerOnX : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
			GTEST_SKIP() << "no X display";
		bgfx::setPlatformData(bgfx::PlatformData());
		ASSERT_TRUE(bgfx::init());
		// Tests compare absolute counts, so the counters start from zero here, after init and
		// before the fixture makes its own resources.
		bgfx::resetLayerCounters();
		// The layout has to describe the vertex struct in quad() byte for byte: three floats, four
		// colour bytes and two floats, 24 bytes in all. The final true normalises the colour
		// bytes, so 0xff reaches the shader as 1.0.
		m_layout.begin().add(bgfx::Attrib::Position, 3, bgfx::AttribType::Float).add(bgfx::Attrib::Color0, 4, bgfx::AttribType::Uint8, true)
			.add(bgfx::Attrib::TexCoord0, 2, bgfx::AttribType::Float).end();
		// The shader handles are not kept, so the last argument hands them to the program, which
		// then releases them.
		m_program = bgfx::createProgram(shader("vs_gui"), shader("fs_gui"), true);
		ASSERT_TRUE(bgfx::isValid(m_program));
		m_sampler = bgfx::createUniform("s_tex", bgfx::UniformType::Sampler);
		const std::uint32_t white = 0xffffffff;
		m_white = bgfx::createTexture2D(1, 1, false, 1, bgfx::TextureFormat::RGBA8, 0, bgfx::copy(&white, 4));
	}

	void TearDown() override
	{
		bgfx::shutdown();
	}

	static bgfx::ShaderHandle shader(const char *name)
	{
		const std::string text = read_file(tree_bgfx_folder() + "/shaders/glsl/" + name + ".bin");
		return bgfx::createShader(bgfx::copy(text.data(), std::uint32_t(text.size())));
	}

	// a quad in target pixels, coloured 0xAABBGGRR, into the view
	void quad(bgfx::ViewId view, float x0, float y0, float x1, float y1, std::uint32_t abgr)
	{
		bgfx::TransientVertexBuffer buffer;
		bgfx::allocTransientVertexBuffer(&buffer, 6, m_layout);
		// A fatal assertion in a helper returns from the helper alone. The test body goes on and
		// would then fail on its submission count or pixels.
		ASSERT_TRUE(buffer.data);
		struct vertex { float x, y, z; std::uint32_t c; float u, v; };
		// Two triangles cover the rectangle. All texture coordinates are zero because the sampler
		// is given a 1x1 white texture, which leaves the vertex colour as the result.
		const vertex vertices[6] = { { x0, y0, 0, abgr, 0, 0 }, { x1, y0, 0, abgr, 0, 0 }, { x1, y1, 0, abgr, 0, 0 },
			{ x1, y1, 0, abgr, 0, 0 }, { x0, y1, 0, abgr, 0, 0 }, { x0, y0, 0, abgr, 0, 0 } };
		std::memcpy(buffer.data, vertices, sizeof(vertices));
		bgfx::setVertexBuffer(0, &buffer);
		bgfx::setTexture(0, m_sampler, m_white);
		// No blend or depth bits are set, so a later quad simply overwrites an earlier one. Alpha
		// is written too, because the pixel checks compare all four channels.
		bgfx::setState(BGFX_STATE_WRITE_RGB | BGFX_STATE_WRITE_A);
		bgfx::submit(view, m_program);
	}

	void ortho_view(bgfx::ViewId view, bgfx::FrameBufferHandle target, int width, int height)
	{
		float projection[16];
		// Bottom is the height and top is 0, so y grows downwards and quads can be given in target
		// rows. The depth range has to follow the caps, since back ends differ in whether near
		// maps to -1 or 0.
		bx::mtxOrtho(projection, 0, float(width), float(height), 0, 0, 100, 0, bgfx::getCaps()->homogeneousDepth);
		bgfx::setViewFrameBuffer(view, target);
		bgfx::setViewRect(view, 0, 0, std::uint16_t(width), std::uint16_t(height));
		bgfx::setViewTransform(view, nullptr, projection);
	}

	bgfx::VertexLayout m_layout;
	bgfx::ProgramHandle m_program = BGFX_INVALID_HANDLE;
	bgfx::UniformHandle m_sampler = BGFX_INVALID_HANDLE;
	bgfx::TextureHandle m_white = BGFX_INVALID_HANDLE;
};

TEST_F(BgfxLayerOnX, DrawsClearsBlitsAndReadsBackInRowOrder)
{
	const bgfx::TextureHandle colour = bgfx::createTexture2D(8, 8, false, 1, bgfx::TextureFormat::RGBA8, BGFX_TEXTURE_RT);
	// The true makes the frame buffer own the colour texture, so the end of the test destroys the
	// target and the copy but not the colour texture.
	const bgfx::FrameBufferHandle target = bgfx::createFrameBuffer(1, &colour, true);
	const bgfx::TextureHandle copy = bgfx::createTexture2D(8, 8, false, 1, bgfx::TextureFormat::RGBA8, BGFX_TEXTURE_BLIT_DST | BGFX_TEXTURE_READ_BACK);
	ASSERT_TRUE(bgfx::isValid(target));
	EXPECT_EQ(colour.idx, bgfx::getTexture(target).idx);

	ortho_view(1, target, 8, 8);
	bgfx::setViewClear(1, BGFX_CLEAR_COLOR, 0x0000ffff);
	quad(1, 0, 0, 8, 3, 0xff0000ff);         // red over the top three rows
	quad(1, 0, 3, 4, 8, 0xff00ff00);         // green on the lower left
	// Views run in ascending order, so the blit in view 2 sees the finished quads of view 1. The
	// touch makes view 2 run although nothing is drawn in it, and it is not counted: the two
	// submissions expected below are the two quads.
	bgfx::blit(2, copy, 0, 0, colour);
	bgfx::touch(2);
	std::vector<std::uint8_t> pixels(8 * 8 * 4), copied(8 * 8 * 4);
	// The call merely queues the read. The vector is filled by the time the returned frame number
	// has been reached, here by the very next frame(), so it must stay alive and unresized until
	// then.
	const std::uint32_t ready = bgfx::readTexture(colour, pixels.data());
	bgfx::readTexture(copy, copied.data());
	EXPECT_EQ(ready, bgfx::frame());

	// Joins the bytes as 0xRRGGBBAA, while quad() takes 0xAABBGGRR. Green goes in as 0xff00ff00,
	// lies in memory as 00 ff 00 ff and comes out as 0x00ff00ff.
	const auto at = [&pixels] (int x, int y) { const std::uint8_t *p = &pixels[(y * 8 + x) * 4]; return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; };
	EXPECT_EQ(0xff0000ffU, at(0, 0));
	EXPECT_EQ(0xff0000ffU, at(7, 2));
	// The asymmetric picture pins the row order: were the rows returned bottom first, this pixel
	// would be red.
	EXPECT_EQ(0x00ff00ffU, at(0, 7));
	EXPECT_EQ(0x0000ffffU, at(7, 7));       // the clear, as 0xRRGGBBAA
	EXPECT_EQ(pixels, copied);

	const bgfx::LayerCounters &counters = bgfx::getLayerCounters();
	EXPECT_EQ(2U, counters.submissions);
	EXPECT_EQ(1U, counters.blits);
	EXPECT_EQ(1U, counters.frames);
	bgfx::destroy(target);
	bgfx::destroy(copy);
}

TEST_F(BgfxLayerOnX, DestructionWaitsForTheFrameAndUploadsAreCounted)
{
	const bgfx::TextureHandle colour = bgfx::createTexture2D(4, 4, false, 1, bgfx::TextureFormat::RGBA8, BGFX_TEXTURE_RT);
	// With false the texture stays the test's own, so it needs a destroy of its own and is counted
	// once.
	const bgfx::FrameBufferHandle target = bgfx::createFrameBuffer(1, &colour, false);
	std::vector<std::uint8_t> texels(4 * 4 * 4, 0x80);
	const bgfx::TextureHandle updated = bgfx::createTexture2D(4, 4, false, 1, bgfx::TextureFormat::BGRA8, 0);
	bgfx::updateTexture2D(updated, 0, 0, 0, 0, 4, 4, bgfx::copy(texels.data(), std::uint32_t(texels.size())));
	// a block shorter than the rectangle is never read past
	bgfx::updateTexture2D(updated, 0, 0, 0, 0, 4, 4, bgfx::alloc(10));
	// The 4x4 update needs 64 bytes and the second block holds 10, yet both calls count. The white
	// texture's initial data, passed at creation after the counters were reset, does not.
	EXPECT_EQ(2U, bgfx::getLayerCounters().uploads);

	ortho_view(0, target, 4, 4);
	quad(0, 0, 0, 4, 4, 0xffffffff);
	bgfx::destroy(m_white);                 // recorded before, still drawn
	std::vector<std::uint8_t> pixels(4 * 4 * 4);
	bgfx::readTexture(colour, pixels.data());
	bgfx::frame();
	EXPECT_EQ(0xff, pixels[0]);
	EXPECT_EQ(1U, bgfx::getLayerCounters().textures_destroyed);
	bgfx::destroy(target);
	bgfx::destroy(colour);
	bgfx::destroy(updated);
	// Destruction is counted when a frame runs, hence this extra one. The total of three is the
	// white texture from before plus the colour and updated textures.
	bgfx::frame();
	EXPECT_EQ(3U, bgfx::getLayerCounters().textures_destroyed);
}

TEST_F(BgfxLayerOnX, ShadersOfAnotherFormatAreRefused)
{
	testing::internal::CaptureStderr();
	// This text lacks the leading marker line and is refused before compiling. The next one has
	// the marker but an undeclared name in its body, so it gets as far as the compiler. The two
	// messages checked below tell the cases apart.
	const std::string plain = "#version 330 core\nvoid main() { }\n";
	EXPECT_FALSE(bgfx::isValid(bgfx::createShader(bgfx::copy(plain.data(), std::uint32_t(plain.size())))));
	const std::string broken = "// vexo shader: fragment\n#version 330 core\nvoid main() { nonsense; }\n";
	EXPECT_FALSE(bgfx::isValid(bgfx::createShader(bgfx::copy(broken.data(), std::uint32_t(broken.size())))));
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(std::string::npos, err.find("not a shader of this layer"));
	EXPECT_NE(std::string::npos, err.find("shader compile failed"));
	EXPECT_EQ(bgfx::RendererType::OpenGL, bgfx::getRendererType());
	bgfx::setDebug(BGFX_DEBUG_STATS);
	EXPECT_EQ(BGFX_DEBUG_STATS, bgfx::getDebug());
}

TEST(BgfxLayer, OrthographicProjectionMapsTheWindowCorners)
{
	float m[16];
	bx::mtxOrtho(m, 0, 640, 480, 0, 0, 100, 0, true);
	// Multiplies a point by one row of the column-major matrix, with the translation in elements
	// 12 to 14. For x = 640, row 0 gives 2/640 * 640 - 1 = 1. No divide by w is needed, as w stays
	// 1 in an orthographic projection.
	const auto apply = [&m] (float x, float y, float z, int row) { return m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row]; };
	EXPECT_FLOAT_EQ(-1.0f, apply(0, 0, 0, 0));
	EXPECT_FLOAT_EQ(1.0f, apply(0, 0, 0, 1));
	EXPECT_FLOAT_EQ(1.0f, apply(640, 480, 0, 0));
	EXPECT_FLOAT_EQ(-1.0f, apply(640, 480, 0, 1));
	EXPECT_FLOAT_EQ(-1.0f, apply(0, 0, 0, 2));
	EXPECT_FLOAT_EQ(1.0f, apply(0, 0, 100, 2));
	bx::mtxOrtho(m, 0, 640, 480, 0, 0, 100, 0, false);
	EXPECT_FLOAT_EQ(0.0f, apply(0, 0, 0, 2));
	EXPECT_FLOAT_EQ(1.0f, apply(0, 0, 100, 2));
}

// --------------------------------------------------------------- renderer

class BgfxRendererOnX : public renderer_test::x_window_test
{
protected:
	void SetUp() override
	{
		x_window_test::SetUp();
		// A skip inside the base SetUp returns from that function alone, so it has to be checked
		// here before the machine and window are used.
		if (IsSkipped())
			return;
		m_machine.options().add_entries(osd_options::s_option_entries, true);
		set_option("bgfx_path", tree_bgfx_folder());
		m_snapshots = std::make_unique<vexo_test::temp_dir>("bgfx_snap");
		set_option("snapshot_directory", m_snapshots->path());
	}

	// The order matters. Primitive lists are locals of the test body and are gone by now, so the
	// window must drop its pointer first. The renderer then goes before the static exit(), and the
	// shared window list is emptied before the base class tears down. A skipped test may have no
	// window at all.
	void TearDown() override
	{
		if (m_window)
			m_window->set_primitives(nullptr);
		m_renderer.reset();
		renderer_bgfx::exit();
		osd_common_t::s_window_list.clear();
		x_window_test::TearDown();
	}

	void set_option(const char *name, const std::string &value)
	{
		m_machine.options().set_value(name, value, OPTION_PRIORITY_CMDLINE);
	}

	// Without an argument the fixture's window is used. The new renderer is constructed before the
	// assignment releases a previous one, so a test that wants no overlap must reset m_renderer
	// itself. The check is non-fatal because a function returning a reference cannot use a fatal
	// one.
	renderer_bgfx &make_renderer(std::shared_ptr<renderer_test::fake_window> window = nullptr)
	{
		m_renderer = std::make_unique<renderer_bgfx>(window ? window : m_window);
		EXPECT_EQ(0, m_renderer->create());
		return *m_renderer;
	}

	void frame(osd_renderer &renderer)
	{
		SDL_PumpEvents();
		renderer.draw(0);
	}

	// submissions one frame of the list makes
	std::uint64_t submissions_of(render_primitive_list &list)
	{
		// The window keeps this pointer after the return, so further frames may be drawn only
		// while the list is alive or after another has been set.
		m_window->set_primitives(&list);
		bgfx::resetLayerCounters();
		frame(*m_renderer);
		return bgfx::getLayerCounters().submissions;
	}

	// the window's pixel as 0xRRGGBB, read from the server
	u32 window_pixel(renderer_test::fake_window &window, int x, int y)
	{
		SDL_SysWMinfo info;
		// SDL fills the structure only if the caller has stored its version first. The failure
		// value 0xdeadbeef lies above the 24-bit mask, so it cannot match an expected colour.
		SDL_VERSION(&info.version);
		if (!SDL_GetWindowWMInfo(window.platform_window(), &info))
			return 0xdeadbeef;
		// Waits until the server has handled the requests already queued on this connection before
		// the pixel is read.
		XSync(info.info.x11.display, False);
		XImage *const image = XGetImage(info.info.x11.display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
		if (!image)
			return 0xdeadbeef;
		const u32 pixel = u32(XGetPixel(image, 0, 0)) & 0xffffff;
		XDestroyImage(image);
		return pixel;
	}

	// The primitive belongs to the list, and the returned reference lets callers change bounds,
	// flags or texture after it has been appended.
	static render_primitive &add_quad(render_primitive_list &list, float x0, float y0, float x1, float y1, u32 blend = BLENDMODE_NONE)
	{
		render_primitive &quad = *list.alloc(render_primitive::QUAD);
		quad.bounds = { x0, y0, x1, y1 };
		quad.color = { 1.0f, 1.0f, 1.0f, 1.0f };
		quad.flags = PRIMFLAG_BLENDMODE(blend);
		list.append(quad);
		return quad;
	}

	// The primitive stores a pointer to the texels, not a copy, so the vector must outlive each
	// frame drawn from the list. unique_id is built from the size alone, so two textures of equal
	// size share it; for 128x128 it is 128 << 16 | 128.
	static render_primitive &add_texture(render_primitive_list &list, std::vector<u32> &texels, u32 width, u32 height, u32 flags)
	{
		render_primitive &quad = add_quad(list, 0, 0, float(width), float(height));
		quad.flags |= PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32) | flags;
		quad.texture = render_texinfo{ .base = texels.data(), .rowpixels = width, .width = width, .height = height, .seqid = 1, .unique_id = u64(width) << 16 | height, .old_id = ~u64(0) };
		return quad;
	}

	std::unique_ptr<renderer_bgfx> m_renderer;
	std::unique_ptr<vexo_test::temp_dir> m_snapshots;
};

TEST_F(BgfxRendererOnX, BatchesOneSubmissionPerBlendRun)
{
	make_renderer();
	EXPECT_TRUE(renderer_bgfx::window_set());
	{
		render_primitive_list list;
		EXPECT_EQ(0U, submissions_of(list));
		EXPECT_EQ(1U, bgfx::getLayerCounters().frames);
		EXPECT_EQ(1U, bgfx::getLayerCounters().swaps);   // the empty list still presents
	}
	{
		render_primitive_list list;
		add_quad(list, 0, 0, 10, 10);
		render_primitive &line = *list.alloc(render_primitive::LINE);
		line.bounds = { 0, 0, 100, 100 };
		line.width = 2.0f;
		list.append(line);
		add_quad(list, 20, 20, 40, 40);
		// The line has the same blend mode as the quads around it, so all three share one batch.
		// Two alpha quads and one additive quad then add two more runs, giving three.
		EXPECT_EQ(1U, submissions_of(list));
		add_quad(list, 50, 50, 60, 60, BLENDMODE_ALPHA);
		add_quad(list, 70, 50, 80, 60, BLENDMODE_ALPHA);
		add_quad(list, 90, 50, 100, 60, BLENDMODE_ADD);
		EXPECT_EQ(3U, submissions_of(list));
	}
	{
		// a texture over 128 first flushes the batch, then is drawn alone
		std::vector<u32> big(200 * 20, 0xff00ff00);
		render_primitive_list list;
		add_quad(list, 0, 0, 10, 10);
		add_texture(list, big, 200, 20, PRIMFLAG_PACKABLE);
		add_quad(list, 20, 0, 30, 10);
		EXPECT_EQ(3U, submissions_of(list));
		EXPECT_EQ(3U, submissions_of(list));
	}
	// the view ids stay where the first frame put them
	EXPECT_EQ(1U, renderer_bgfx::current_view());
	int xt = 0, yt = 0;
	// 319,239 is the last pixel of the 320x240 window. For a point outside the result is false,
	// but the coordinates are still written, as the check of 320 shows.
	EXPECT_TRUE(m_renderer->xy_to_render_target(319, 239, &xt, &yt));
	EXPECT_FALSE(m_renderer->xy_to_render_target(320, 0, &xt, &yt));
	EXPECT_EQ(320, xt);
}

TEST_F(BgfxRendererOnX, AtlasAdmissionAndRebuilds)
{
	make_renderer();
	// The sizes sit on both sides of the admission limit: 128 is accepted and 129 is one too many.
	std::vector<u32> packable(128 * 128, 0xffff0000), wide(129 * 16, 0xff0000ff), zero(4 * 4, 0xffffffff);
	render_primitive_list list;
	add_texture(list, packable, 128, 128, PRIMFLAG_PACKABLE);
	add_texture(list, packable, 128, 128, PRIMFLAG_PACKABLE);       // the same texture again
	add_texture(list, wide, 129, 16, PRIMFLAG_PACKABLE);
	render_primitive &keyless = add_texture(list, zero, 4, 4, PRIMFLAG_PACKABLE);
	keyless.texture.palette = reinterpret_cast<const rgb_t *>(zero.data());   // base ^ palette == 0
	// the three atlas quads (two of them one texture) and the white square batch; 129 wide and key 0 alone
	EXPECT_EQ(3U, submissions_of(list));
	const auto &entries = m_renderer->atlas_entries();
	EXPECT_EQ(1U, entries.count(renderer_bgfx::get_texture_hash(list.first()[0])));
	EXPECT_EQ(0U, entries.count(renderer_bgfx::get_texture_hash(*list.first()->next()->next())));
	EXPECT_EQ(0U, entries.count(0));
	EXPECT_EQ(1U, entries.count(renderer_bgfx::WHITE_HASH));
	// The repeated texture must not add a second source, and the 129-wide and key 0 textures add
	// none.
	EXPECT_EQ(2U, m_renderer->atlas_source_count());

	// nothing new: no rebuild, no upload; changed pixels of an entry: that entry alone written again
	bgfx::resetLayerCounters();
	frame(*m_renderer);
	EXPECT_EQ(0U, bgfx::getLayerCounters().uploads - 0);
	// The texels stay the same; the changed sequence number alone marks the entry as dirty. The
	// second quad shares that entry and must not cause another upload.
	list.first()->texture.seqid = 2;
	bgfx::resetLayerCounters();
	frame(*m_renderer);
	EXPECT_EQ(1U, bgfx::getLayerCounters().uploads);
}

TEST_F(BgfxRendererOnX, SwappedAndFlippedAtlasQuadShowsTheBottomLeftTexel)
{
	make_renderer();
	// 0xAARRGGBB texels: top-left red, top-right green, bottom-left blue, bottom-right white
	std::vector<u32> texels = { 0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff };
	render_primitive_list list;
	// For each screen corner, undo the flip and then the swap. Top-left (0,0) becomes (1,0), then
	// texel (0,1), the blue one. Top-right (1,0) becomes (0,0), red. Bottom-left (0,1) becomes
	// (1,1), white.
	render_primitive &quad = add_texture(list, texels, 2, 2, PRIMFLAG_PACKABLE | PRIMFLAG_TEXORIENT(ORIENTATION_SWAP_XY | ORIENTATION_FLIP_X));
	quad.bounds = { 0, 0, 320, 240 };
	m_window->set_primitives(&list);
	u32 top_left = 0;
	// A presented frame may take a while to show on the server, so frames are repeated until the
	// expected colour appears, at most 50 times. The other two corners are then read from the same
	// picture.
	for (int i = 0; i < 50 && top_left != 0x0000ff; ++i)
	{
		frame(*m_renderer);
		top_left = window_pixel(*m_window, 10, 10);
	}
	EXPECT_EQ(0x0000ffU, top_left);
	EXPECT_EQ(0xff0000U, window_pixel(*m_window, 310, 10));    // swap, then mirror: top-right is the top-left texel
	EXPECT_EQ(0xffffffU, window_pixel(*m_window, 10, 230));
}

TEST_F(BgfxRendererOnX, MissingFolderAndBackEnds)
{
	set_option("bgfx_path", m_snapshots->path() + "/none");
	{
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
		// init() returns true when the folder is missing and false on success, as the call further
		// down with the real folder shows.
		EXPECT_TRUE(renderer_bgfx::init(m_machine.machine()));
		EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("Unable to find the " + m_snapshots->path() + "/none folder. Please reinstall it to use the BGFX renderer\n"));
	}
	// Built by hand because create() must throw here, whereas make_renderer() expects it to return
	// 0. The inner handler checks the message and rethrows so that the outer macro still sees the
	// exception.
	m_renderer = std::make_unique<renderer_bgfx>(m_window);
	testing::internal::CaptureStdout();
	EXPECT_THROW({
		try { m_renderer->create(); }
		catch (const emu_fatalerror &error)
		{
			EXPECT_EQ("BGFX: Unable to load required shaders. Please check and reinstall the " + m_snapshots->path() + "/none folder\n", std::string(error.what()));
			throw;
		}
	}, emu_fatalerror);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("Unable to open effect file " + m_snapshots->path() + "/none/effects/gui_opaque.json\n"));
	m_renderer.reset();

	set_option("bgfx_path", tree_bgfx_folder());
	EXPECT_FALSE(renderer_bgfx::init(m_machine.machine()));
	for (const char *backend : { "glsl", "opengl", "foo", "metal" })
	{
		set_option("bgfx_backend", backend);
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
		testing::internal::CaptureStdout();
		make_renderer();
		const std::string out = testing::internal::GetCapturedStdout();
		EXPECT_EQ(bgfx::RendererType::OpenGL, bgfx::getRendererType());
		// Only the unknown name prints to stdout. "metal" is a known name that ends up on OpenGL
		// with a single warning, and the two OpenGL names pass silently.
		EXPECT_EQ(std::string(backend) == "foo" ? "Unknown backend type 'foo', going with auto-detection\n" : "", out) << backend;
		EXPECT_EQ(std::string(backend) == "metal", capture.count(OSD_OUTPUT_CHANNEL_WARNING) == 1) << backend;
		m_renderer.reset();
	}
}

TEST_F(BgfxRendererOnX, RecordsTheFirstWindowAsAvi)
{
	if (!vexo_test::have_command("ffprobe") || !vexo_test::have_command("ffmpeg"))
		GTEST_SKIP() << "ffmpeg is not installed";
	// the test machine has no video manager to give the next free name
	set_option("bgfx_avi_name", "movie.avi");
	make_renderer();
	std::vector<u32> texels(16 * 16, 0xff336699);
	render_primitive_list list;
	render_primitive &quad = add_texture(list, texels, 16, 16, PRIMFLAG_PACKABLE);
	quad.bounds = { 0, 0, 320, 240 };
	m_window->set_primitives(&list);
	frame(*m_renderer);
	m_renderer->record();
	ASSERT_TRUE(m_renderer->recorder() && m_renderer->recorder()->recording());
	attotime now = attotime::zero;
	// The lambda holds a reference, so advancing now moves the recorder's clock. Each pass below
	// steps it by exactly one frame period, which makes the frame count independent of real time.
	m_renderer->recorder()->set_time_source([&now] { return now; });
	for (int i = 0; i < 10; ++i)
	{
		frame(*m_renderer);
		now += m_renderer->recorder()->frame_period();
	}
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_INFO));
	// The same call that started the recording now stops it, and the capture has to be in place
	// before it to catch the message.
	m_renderer->record();
	EXPECT_EQ("Stopping AVI recording after 10 frames.\n", capture.text(OSD_OUTPUT_CHANNEL_INFO));

	const std::string movie = m_snapshots->path() + "/movie.avi";
	const vexo_test::command_result probe = vexo_test::run("ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=width,height,r_frame_rate,nb_read_frames -of csv=p=0 " + vexo_test::quote(movie));
	ASSERT_TRUE(probe.ok()) << probe.output;
	// no screen device: 60 frames a second, each of the ten frames due for one movie frame
	EXPECT_EQ("320,240,60/1,10\n", probe.output);
	const std::string raw = m_snapshots->path() + "/frame.rgb";
	ASSERT_TRUE(vexo_test::run("ffmpeg -v error -i " + vexo_test::quote(movie) + " -frames:v 1 -f rawvideo -pix_fmt rgb24 " + vexo_test::quote(raw)).ok());
	const std::string frame_bytes = read_file(raw);
	ASSERT_EQ(320U * 240U * 3U, frame_bytes.size());
	// Texel 0xff336699 is red 33, green 66, blue 99, so a swapped channel order would show here.
	// The last byte of the frame is the blue of its last pixel.
	EXPECT_EQ(0x33, std::uint8_t(frame_bytes[0]));
	EXPECT_EQ(0x66, std::uint8_t(frame_bytes[1]));
	EXPECT_EQ(0x99, std::uint8_t(frame_bytes[2]));
	EXPECT_EQ(0x99, std::uint8_t(frame_bytes.back()));
	// the window shows the recording's copy while it records, and again after
	EXPECT_EQ(0x336699U, window_pixel(*m_window, 160, 120));
}

TEST_F(BgfxRendererOnX, WriterFollowsEmulatedTime)
{
	avi_write writer(m_machine.machine(), 32, 16);
	attotime now = attotime::from_seconds(5);
	// Set before record(), so that the recording starts at five seconds. A writer that measured
	// from zero would find 300 frames due at once.
	writer.set_time_source([&now] { return now; });
	writer.record("Auto");
	ASSERT_TRUE(writer.recording());
	EXPECT_EQ(60000U, writer.movie_info().video_rate);
	EXPECT_EQ(attotime::from_seconds(1000) / 60000, writer.frame_period());
	bitmap_rgb32 bitmap(32, 16);
	writer.video_frame(bitmap);                       // due at once
	EXPECT_EQ(1, writer.frame());
	now += attotime::from_hz(120);                    // early: nothing appended
	writer.video_frame(bitmap);
	EXPECT_EQ(1, writer.frame());
	// The clock is now 1/120 + 1/20 = 7/120 s past the start, or 3.5 periods of 1/60 s. Frames 0
	// to 3 are due and one is already written, so three are appended.
	now += attotime::from_hz(20);                     // late: the frame repeats for the three due
	writer.video_frame(bitmap);
	EXPECT_EQ(4, writer.frame());
	writer.stop();
	std::ifstream file(m_snapshots->path() + "/Auto", std::ios::binary);
	EXPECT_TRUE(file.good());                          // only "auto" itself asks for the next free name
}

TEST_F(BgfxRendererOnX, SecondWindowFirstFrameOnlyMakesItsBackBuffer)
{
	make_renderer();
	auto second = std::make_shared<renderer_test::fake_window>(m_machine.machine(), 200, 100);
	ASSERT_TRUE(second->platform_window());
	second->set_index(1);
	// Moves the second window aside, since a covered window may not give its own pixels when read
	// back from the server.
	SDL_SetWindowPosition(second->platform_window(), 400, 300);
	osd_common_t::s_window_list = { m_window, second };
	auto other = std::make_unique<renderer_bgfx>(second);
	ASSERT_EQ(0, other->create());
	render_primitive_list list;
	add_quad(list, 0, 0, 50, 50);
	m_window->set_primitives(&list);
	second->set_primitives(&list);

	bgfx::resetLayerCounters();
	frame(*m_renderer);
	frame(*other);
	EXPECT_EQ(1U, bgfx::getLayerCounters().submissions);   // the first window's alone
	EXPECT_EQ(2U, bgfx::getLayerCounters().frames);
	bgfx::resetLayerCounters();
	frame(*m_renderer);
	frame(*other);
	EXPECT_EQ(2U, bgfx::getLayerCounters().submissions);
	// the second window's drawing runs with the first window's next frame
	bgfx::resetLayerCounters();
	frame(*m_renderer);
	EXPECT_EQ(2U, bgfx::getLayerCounters().swaps);
	// both windows show the quad on black
	EXPECT_EQ(0xffffffU, window_pixel(*m_window, 10, 10));
	EXPECT_EQ(0U, window_pixel(*m_window, 100, 80));
	EXPECT_EQ(0xffffffU, window_pixel(*second, 10, 10));
	EXPECT_EQ(0U, window_pixel(*second, 100, 80));
	// The list is about to go out of scope, so the window drops it first, and the renderer goes
	// before its window. The window list still holds a reference, so the window itself lasts until
	// TearDown clears that list.
	second->set_primitives(nullptr);
	other.reset();
	second.reset();
}

TEST_F(BgfxRendererOnX, FixtureListAgainstTheSoftRenderer)
{
	if (!vexo_test::have_command("import") || !vexo_test::have_command("compare"))
		GTEST_SKIP() << "ImageMagick is not installed";
	vexo_test::temp_dir dir("bgfx_renderer");
	osd_renderer *drawing = nullptr;
	// The pointer is captured by reference, so the same lambda drives whichever renderer it
	// currently points to. It must be set again after the soft renderer is gone and before the
	// next capture.
	const auto draw_once = [&drawing] { SDL_PumpEvents(); drawing->get_primitives(); drawing->draw(1); };
	std::string soft;
	{
		renderer_test::fixture_list fixture;
		m_window->set_primitives(&fixture.list);
		auto renderer = std::make_unique<renderer_sdl1>(m_window, 0);
		ASSERT_EQ(0, renderer->create());
		drawing = renderer.get();
		soft = renderer_test::settled_capture(draw_once, dir / "soft.rgb");
		// The fixture and the soft renderer both end with this block, so the window must let go of
		// the list here. The bgfx renderer is then created on the same window with no other
		// renderer attached.
		m_window->set_primitives(nullptr);
	}
	ASSERT_FALSE(soft.empty()) << "the soft renderer's window never settled";
	renderer_test::fixture_list fixture;
	m_window->set_primitives(&fixture.list);
	drawing = &make_renderer();
	const std::string path = dir / "bgfx.rgb";
	const std::string drawn = renderer_test::settled_capture(draw_once, path);
	ASSERT_FALSE(drawn.empty()) << "the bgfx renderer's window never settled";
	const double pixels = renderer_test::expect_close_to_soft("bgfx", drawn, path, soft, dir / "soft.rgb");
	std::printf("bgfx against soft: %.0f pixels differ past 2%%\n", pixels);
}

} // namespace drawbgfx_checks
} // anonymous namespace
