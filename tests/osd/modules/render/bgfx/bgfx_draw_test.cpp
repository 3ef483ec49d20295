// The effect-chain classes drawing for real on the X server's OpenGL
// (Mesa's llvmpipe under xvfb-run; skipped without a display): blends,
// culling, double-buffered targets, the view's projection against Mesa's
// own glOrtho, and pictures converted or loaded against ffmpeg's bytes.
// Whole chains: the shipped "default" chain and the inserted conversion and
// adjustment passes per screen format, read back from "output" at 1:1
// against the renderer's own conversion of the texture; a chain through a
// half-size target with a gain slider; a double-buffered feedback target
// across frames.
#include "bgfx_recording.h"
#include "bgfx_test_managers.h"

#include "bgfxutil.h"
#include "chainmanager.h"
#include "chainslider.h"
#include "drawbgfx.h"
#include "effect.h"
#include "effectmanager.h"
#include "shadermanager.h"
#include "sliderdirtynotifier.h"
#include "statereaders.h"
#include "target.h"
#include "texture.h"
#include "texturemanager.h"
#include "uniform.h"
#include "view.h"

#include "osd_output_capture.h"
#include "renderer_test_window.h"
#include "test_command.h"
#include "test_tempdir.h"

#include "osdoptions.h"
#include "render/render.h"
#include "render/rendersw.h"

#include <bgfx/bgfx.h>
#include <bx/bx.h>

// The GL headers read this macro when they are included and then declare prototypes for extension
// functions too, so it has to stay above the include of GL/gl.h.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// The path is relative to the tests' source directory. When the variable is unset, the working
// directory takes its place, so the tests then have to be run from the directory that the three
// steps upwards start from.
std::string bgfx_tree()
{
	const char *const source = std::getenv("VEXO_TEST_SOURCE_DIR");
	return std::string(source ? source : ".") + "/../../../bgfx";
}

// A file that cannot be opened gives an empty vector and no error. The callers therefore compare
// the size with the picture's expected byte count before they index into the result.
std::vector<std::uint8_t> file_bytes(const std::string &path)
{
	std::ifstream file(path, std::ios::binary);
	return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool have_display()
{
	// A DISPLAY that is set but empty counts as no display, the same as an unset one.
	return std::getenv("DISPLAY") && *std::getenv("DISPLAY");
}

// Fixture for drawing by hand, without chains. A test sets up a view() on a target, submits a
// screen_quad() with an effect() of its own and then calls read_back(), which runs the frame that
// carries out the queued draws.
class BgfxDrawOnX : public testing::Test
{
protected:
	void SetUp() override
	{
		// GTEST_SKIP returns from SetUp at once, so nothing below has been created when a test is
		// skipped, and gtest does not run the test's body.
		if (!have_display())
			GTEST_SKIP() << "no X display";
		// Platform data without a window handle: this fixture draws into frame buffers of its own
		// and reads them back, so it needs no window. Setting it again for each test also drops
		// whatever an earlier test left there.
		bgfx::setPlatformData(bgfx::PlatformData());
		ASSERT_TRUE(bgfx::init());
		m_options.set_value("bgfx_path", bgfx_tree(), OPTION_PRIORITY_CMDLINE);
		m_shaders = std::make_unique<shader_manager>(m_options);
		// This must match the vertex struct in screen_quad() member by member: three floats of
		// position, four colour bytes scaled to 0..1, two floats of texture coordinates, which is
		// 12 + 4 + 8 = 24 bytes a vertex.
		m_layout.begin().add(bgfx::Attrib::Position, 3, bgfx::AttribType::Float).add(bgfx::Attrib::Color0, 4, bgfx::AttribType::Uint8, true)
			.add(bgfx::Attrib::TexCoord0, 2, bgfx::AttribType::Float).end();
		const std::uint32_t white = 0xffffffff;
		// The tests expect the quad's vertex colour on the target, and a white texel leaves a
		// colour it is multiplied with unchanged. bgfx::copy takes the four bytes at once, so the
		// local variable may go out of scope.
		m_white = bgfx::createTexture2D(1, 1, false, 1, bgfx::TextureFormat::RGBA8, 0, bgfx::copy(&white, 4));
	}

	void TearDown() override
	{
		// Effects were built from the shader manager's shaders, so they go before it, and both go
		// before the layer shuts down, while the handles they hold still mean something.
		m_effects.clear();
		m_shaders.reset();
		bgfx::shutdown();
	}

	// an effect of the tree's UI shaders with the given state blocks
	bgfx_effect &effect(const std::string &blocks)
	{
		// The given blocks are pasted between the opening brace and a comma, so they must be one
		// or more complete JSON members with no comma at the end; an empty string would not parse.
		rapidjson::Document document;
		document.Parse(("{ " + blocks + R"(, "depth": { "function": "always" }, "vertex": "vs_gui", "fragment": "fs_gui",
			"uniforms": [ { "name": "s_tex", "type": "int", "values": [ 0 ] } ] })").c_str());
		bgfx_effect *const loaded = effect_reader::read_from_value(document, "test: ", *m_shaders);
		EXPECT_TRUE(loaded) << blocks;
		// The fixture owns the effect until TearDown. The returned reference stays valid when
		// later calls make the vector grow, because only the pointers move and not the effects.
		m_effects.emplace_back(loaded);
		return *loaded;
	}

	// the view drawing into the target in its pixels, y downwards
	void view(bgfx::ViewId id, bgfx::FrameBufferHandle target, int width, int height, std::uint32_t clear_rgba)
	{
		float projection[16];
		// Bottom is the height and top is 0, so y = 0 lands at +1 in clip space and y = height at
		// -1, which makes vertex positions plain pixel coordinates. The last argument picks the
		// depth range the running backend uses, -1..1 or 0..1.
		bx::mtxOrtho(projection, 0, float(width), float(height), 0, 0, 100, 0, bgfx::getCaps()->homogeneousDepth);
		bgfx::setViewFrameBuffer(id, target);
		bgfx::setViewRect(id, 0, 0, std::uint16_t(width), std::uint16_t(height));
		bgfx::setViewTransform(id, nullptr, projection);
		// The clear colour is packed 0xRRGGBBAA, the reverse of the 0xAABBGGRR that screen_quad()
		// takes: opaque green is 0x00ff00ff here and 0xff00ff00 there.
		bgfx::setViewClear(id, BGFX_CLEAR_COLOR, clear_rgba);
	}

	// the screen quad's two triangles over the whole view, in one colour (0xAABBGGRR)
	void screen_quad(bgfx::ViewId id, bgfx_effect &with, float width, float height, std::uint32_t abgr)
	{
		bgfx::TransientVertexBuffer buffer;
		// Transient vertices last for one frame only, so each draw allocates and fills its own six
		// and nothing has to be destroyed afterwards.
		bgfx::allocTransientVertexBuffer(&buffer, 6, m_layout);
		// A failed ASSERT in a helper leaves the helper, not the test: the test goes on without
		// this quad and fails again on the pixels it reads.
		ASSERT_TRUE(buffer.data);
		struct vertex { float x, y, z; std::uint32_t colour; float u, v; };
		// Both triangles run clockwise as seen on the target with y downwards: right, down, then
		// back along the diagonal. TheScreenQuadFacesAsCulled depends on this order, since
		// swapping two corners would swap the results of "cw" and "ccw".
		const float corners[6][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 1, 1 }, { 0, 1 }, { 0, 0 } };
		vertex *const out = reinterpret_cast<vertex *>(buffer.data);
		for (int i = 0; i < 6; ++i)
			out[i] = { corners[i][0] * width, corners[i][1] * height, 0, abgr, corners[i][0], corners[i][1] };
		bgfx::setVertexBuffer(0, &buffer);
		// effect() adds s_tex to each effect it builds, so the lookup finds it here. The vertex
		// buffer and the texture have to be set before submit(), which uses them up for this one
		// draw.
		bgfx::setTexture(0, with.uniform("s_tex")->handle(), m_white);
		with.submit(id);
	}

	std::vector<std::uint8_t> read_back(bgfx::TextureHandle texture, std::size_t size)
	{
		// The filler 0xee is neither black, white nor opaque, so bytes that the read never wrote
		// stand out in a failure instead of passing for a cleared pixel.
		std::vector<std::uint8_t> bytes(size, 0xee);
		// The read is only queued here, like the draws before it. frame() carries them all out, so
		// it has to come before the return, and the vector must not be resized in between because
		// the layer holds a pointer into it.
		bgfx::readTexture(texture, bytes.data());
		bgfx::frame();
		return bytes;
	}

	osd_options m_options;
	std::unique_ptr<shader_manager> m_shaders;
	std::vector<std::unique_ptr<bgfx_effect>> m_effects;
	bgfx::VertexLayout m_layout;
	bgfx::TextureHandle m_white = BGFX_INVALID_HANDLE;
};

// Each blend state is drawn once over a known clear colour, and the result is compared with the
// blend equation worked out in floating point.
TEST_F(BgfxDrawOnX, BlendsAndWritesAsComputed)
{
	// The same colours as the packed ones in the loop below. The quad's 0x803264c8 is red 0xc8 =
	// 200, green 0x64 = 100, blue 0x32 = 50 and alpha 0x80 = 128; the clear colour 0x204060ff
	// gives the destination in plain order. A change to one needs the same change in the other.
	const double src[4] = { 200, 100, 50, 128 };
	const double dst[4] = { 0x20, 0x40, 0x60, 0xff };
	const double a = src[3] / 255.0;
	struct blend_case { const char *blocks; double expected[4]; };
	// An 8-bit target clamps what blending gives it, so the expectation must too: added alpha is
	// 128 + 255 = 383 and is stored as 255, and red under "revsub" is 32 - 100.4 and is stored as
	// 0.
	const auto channel = [] (double value) { return std::fmin(255.0, std::fmax(0.0, value)); };
	blend_case cases[4] = {
		{ R"("blend": { "srcColor": "srcalpha", "dstColor": "1-srcalpha", "srcAlpha": "srcalpha", "dstAlpha": "1-srcalpha" },
			"cull": { "mode": "none" }, "write": { "rgb": true, "alpha": true })", { } },
		{ R"("blend": { "srcColor": "one", "dstColor": "one", "srcAlpha": "one", "dstAlpha": "one" },
			"cull": { "mode": "none" }, "write": { "rgb": true, "alpha": true })", { } },
		{ R"("blend": { "equation": "revsub", "srcColor": "srcalpha", "dstColor": "one", "srcAlpha": "srcalpha", "dstAlpha": "one" },
			"cull": { "mode": "none" }, "write": { "rgb": true, "alpha": true })", { } },
		{ R"("cull": { "mode": "none" }, "write": { "rgb": false, "alpha": true })", { } } };
	for (int i = 0; i < 4; ++i)
	{
		// With a = 128 / 255 = 0.502 the first case gives red 200 * 0.502 + 32 * 0.498 = 116.3.
		// Alpha goes through the same formula as the colours, because each case names the same
		// factors for both. The last case has no blending: colour writes are off, so red, green
		// and blue stay as cleared while alpha becomes the source's 128.
		cases[0].expected[i] = channel(src[i] * a + dst[i] * (1 - a));
		cases[1].expected[i] = channel(src[i] + dst[i]);
		cases[2].expected[i] = channel(dst[i] - src[i] * a);
		cases[3].expected[i] = i < 3 ? dst[i] : src[3];
	}
	for (const blend_case &test : cases)
	{
		const bgfx::TextureHandle colour = bgfx::createTexture2D(4, 4, false, 1, bgfx::TextureFormat::RGBA8, BGFX_TEXTURE_RT);
		// The last argument hands the texture over to the frame buffer, so destroying the target
		// at the end of the loop frees both. The texture must be read back before that.
		const bgfx::FrameBufferHandle target = bgfx::createFrameBuffer(1, &colour, true);
		view(1, target, 4, 4, 0x204060ff);
		screen_quad(1, effect(test.blocks), 4, 4, 0x803264c8);
		const std::vector<std::uint8_t> pixels = read_back(colour, 4 * 4 * 4);
		// The quad covers the whole target in one colour, so a single pixel stands for all of
		// them: row 2, column 1, starting at byte (2 * 4 + 1) * 4 = 36. The tolerance of 1 covers
		// how the GPU rounds to 8 bits.
		for (int c = 0; c < 4; ++c)
			EXPECT_NEAR(test.expected[c], pixels[(2 * 4 + 1) * 4 + c], 1.0) << test.blocks << " channel " << c;
		bgfx::destroy(target);
	}
}

TEST_F(BgfxDrawOnX, TheScreenQuadFacesAsCulled)
{
	// The flag says whether the quad is still drawn with that cull mode. The mode names the
	// winding that is thrown away, so "cw" drops the clockwise quad and "ccw" keeps it.
	const std::pair<const char *, bool> cases[] = { { "ccw", true }, { "cw", false }, { "none", true } };
	for (const auto &[mode, drawn] : cases)
	{
		const bgfx::TextureHandle colour = bgfx::createTexture2D(4, 4, false, 1, bgfx::TextureFormat::RGBA8, BGFX_TEXTURE_RT);
		const bgfx::FrameBufferHandle target = bgfx::createFrameBuffer(1, &colour, true);
		view(1, target, 4, 4, 0x000000ff);
		screen_quad(1, effect(std::string(R"("cull": { "mode": ")") + mode + R"(" }, "write": { "rgb": true, "alpha": true })"), 4, 4, 0xff00ff00);
		const std::vector<std::uint8_t> pixels = read_back(colour, 4 * 4 * 4);
		// Byte 1 is the green of the first pixel. The quad is pure green on black, so 0xff means
		// it was drawn and 0 means it was culled; both backgrounds are opaque, so alpha would not
		// tell them apart.
		EXPECT_EQ(drawn ? 0xff : 0, pixels[1]) << mode;
		bgfx::destroy(target);
	}
}

TEST_F(BgfxDrawOnX, DoubleBufferedTargetsShowTheFrameBefore)
{
	auto textures = std::make_unique<texture_manager>();
	target_manager targets(*textures);
	bgfx_target *const target = targets.create_target("feedback", bgfx::TextureFormat::RGBA8, 4, 4, target_manager::STYLE_CUSTOM, true, false, 1, 0);
	bgfx_effect &opaque = effect(R"("cull": { "mode": "none" }, "write": { "rgb": true, "alpha": true })");
	// frame 1 draws red, frame 2 green while reading what the chain would sample
	view(1, target->target(), 4, 4, 0x000000ff);
	screen_quad(1, opaque, 4, 4, 0xff0000ff);
	// view() has already bound the first page's frame buffer for the red quad, so flipping before
	// frame() does not send that draw elsewhere. It changes what target() and texture() return
	// from here on.
	target->page_flip();
	bgfx::frame();
	view(1, target->target(), 4, 4, 0x000000ff);
	screen_quad(1, opaque, 4, 4, 0xff00ff00);
	// texture() gives the page that target() does not, so this must be the red of frame 1,
	// although the same frame() that carries out the read also draws green into the other page.
	const std::vector<std::uint8_t> shown = read_back(target->texture(), 4 * 4 * 4);
	EXPECT_EQ((std::vector<std::uint8_t>{ 0xff, 0, 0, 0xff }), std::vector<std::uint8_t>(shown.begin(), shown.begin() + 4));
	// After the second flip the green page is the one to sample. Nothing is submitted before this
	// read, so the page has to keep what the last frame drew.
	target->page_flip();
	const std::vector<std::uint8_t> next = read_back(target->texture(), 4 * 4 * 4);
	EXPECT_EQ((std::vector<std::uint8_t>{ 0, 0xff, 0, 0xff }), std::vector<std::uint8_t>(next.begin(), next.begin() + 4));
	// Locals are destroyed in reverse order, which would take the target manager first. This reset
	// makes the texture manager go before it.
	textures.reset();
}

// the projection Mesa's fixed-function glOrtho makes, from a context of its own
std::vector<float> mesa_ortho(double left, double right, double bottom, double top, double z_near, double z_far)
{
	// An empty matrix is the only sign of failure: without a display, a fitting configuration or a
	// current context it is returned empty, and the caller checks for 16 elements.
	std::vector<float> matrix;
	Display *const display = XOpenDisplay(nullptr);
	if (!display)
		return matrix;
	// A pbuffer is an off-screen surface, so the context can be made current without a window. One
	// pixel is enough, since nothing is drawn and only the matrix state is read.
	const int attributes[] = { GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None };
	int count = 0;
	GLXFBConfig *const configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
	if (configs && count > 0)
	{
		const int size[] = { GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None };
		const GLXPbuffer pbuffer = glXCreatePbuffer(display, configs[0], size);
		const GLXContext context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
		if (context && glXMakeContextCurrent(display, pbuffer, pbuffer, context))
		{
			// glOrtho multiplies the current matrix instead of replacing it, so the projection has
			// to be the identity first for the result to be the pure ortho matrix.
			glMatrixMode(GL_PROJECTION);
			glLoadIdentity();
			glOrtho(left, right, bottom, top, z_near, z_far);
			matrix.resize(16);
			glGetFloatv(GL_PROJECTION_MATRIX, matrix.data());
			// The context is let go before it and the pbuffer are destroyed; GLX would otherwise
			// put off destroying a context that is still current.
			glXMakeContextCurrent(display, None, None, nullptr);
		}
		if (context)
			glXDestroyContext(display, context);
		glXDestroyPbuffer(display, pbuffer);
	}
	if (configs)
		XFree(configs);
	XCloseDisplay(display);
	return matrix;
}

// An ortho view with id 5 and null pointers where it would take its other objects. The size is
// therefore written straight into the base class's members, which lets setup_matrices() run
// without a target. The list is passed on by reference and must outlive the view.
class sized_ortho_view : public bgfx_ortho_view
{
public:
	sized_ortho_view(std::vector<std::uint32_t> &seen, std::uint32_t width, std::uint32_t height) : bgfx_ortho_view(nullptr, 5, nullptr, seen)
	{
		m_view_width = width;
		m_view_height = height;
	}
};

TEST(BgfxViewOnX, ProjectionIsMesasOrthoLeftHanded)
{
	if (!have_display())
		GTEST_SKIP() << "no X display";
	// The GLX context is created, read and destroyed before the bgfx layer starts, so the two
	// never exist at the same time.
	const std::vector<float> mesa = mesa_ortho(0, 640, 480, 0, 0, 100);
	ASSERT_EQ(16U, mesa.size());

	vexo_test::bgfx_recording recording;
	// Selects the -1..1 depth range that glOrtho uses. With 0..1 the elements 10 and 14 would have
	// other values, and flipping one sign would not make the matrices agree.
	recording.set_homogeneous_depth(true);
	ASSERT_TRUE(bgfx::init());
	std::vector<std::uint32_t> seen;
	sized_ortho_view(seen, 640, 480).setup_matrices();
	const std::vector<vexo_test::bgfx_call> transforms = recording.calls("setViewTransform");
	// The recorded calls have been copied by now, and shutting down before the assertions means
	// that a failing ASSERT, which returns at once, does not leave the layer running for the next
	// test.
	bgfx::shutdown();
	ASSERT_EQ(1U, transforms.size());
	EXPECT_EQ(5U, transforms[0].args[0]);
	// Element 0 is 2 / 640, element 5 is 2 / (0 - 480) and element 14 is -1 in both. Element 10
	// scales z: glOrtho looks down the negative axis and has -2 / 100, while the left-handed view
	// has +2 / 100, so only that sign is flipped.
	for (int i = 0; i < 16; ++i)
		EXPECT_NEAR(i == 10 ? -mesa[i] : mesa[i], transforms[0].value<float>(i, 16 * sizeof(float)), 1e-6) << "element " << i;
}

// ------------------------------------------------------------ pictures

class BgfxPicturesOnX : public BgfxDrawOnX
{
protected:
	void SetUp() override
	{
		// A skip inside the base's SetUp returns from that function only, so control comes back
		// here. The check on IsSkipped() keeps the "no X display" reason from being followed by a
		// second one.
		BgfxDrawOnX::SetUp();
		if (!IsSkipped() && !vexo_test::have_command("ffmpeg"))
			GTEST_SKIP() << "ffmpeg is not installed";
	}

	void ffmpeg(const std::string &arguments)
	{
		// As in screen_quad(), a failure here does not stop the calling test. The tests check the
		// size of each output file they read, and an output that was not written has size 0.
		ASSERT_TRUE(vexo_test::run("ffmpeg -v error -y " + arguments).ok()) << arguments;
	}

	vexo_test::temp_dir m_dir{ "bgfx_pictures" };
};

TEST_F(BgfxPicturesOnX, Yuy16ConvertsAsFfmpegDoes)
{
	// The width must be even, because a group of U Y V Y bytes covers two neighbouring pixels.
	const int width = 32, height = 8;
	const std::string size = std::to_string(width) + "x" + std::to_string(height);
	ffmpeg("-f lavfi -i testsrc2=size=" + size + " -frames:v 1 -pix_fmt uyvy422 -f rawvideo " + vexo_test::quote(m_dir / "p.uyvy"));
	// The reference is made from the very file the converter gets and not from the generated
	// picture, so both sides start from the same chroma samples.
	ffmpeg("-f rawvideo -pix_fmt uyvy422 -s " + size + " -i " + vexo_test::quote(m_dir / "p.uyvy") + " -pix_fmt rgba -f rawvideo " + vexo_test::quote(m_dir / "p.rgba"));
	std::vector<std::uint8_t> uyvy = file_bytes(m_dir / "p.uyvy");
	const std::vector<std::uint8_t> rgba = file_bytes(m_dir / "p.rgba");
	ASSERT_EQ(std::size_t(width * height * 2), uyvy.size());
	ASSERT_EQ(std::size_t(width * height * 4), rgba.size());
	// U Y V Y bytes are the render core's 16-bit texels, chroma low, luma high
	std::vector<std::uint16_t> texels(width * height);
	// Copying the bytes as they are puts the first of each pair into a texel's low byte on a
	// little-endian host, which gives the layout described above.
	std::memcpy(texels.data(), uyvy.data(), uyvy.size());

	const bgfx::Memory *const converted = bgfx_util::vexo_texture_data_to_argb32(0x40, width, height, width, nullptr, texels.data());
	const bgfx::TextureHandle texture = bgfx::createTexture2D(width, height, false, 1, bgfx::TextureFormat::RGBA8, 0, converted);
	const std::vector<std::uint8_t> pixels = read_back(texture, rgba.size());
	// ffmpeg's own conversion runs up to 3 below the BT.601 sums (170.5 gives
	// it 168); the sums themselves, rounded, are met within 1
	const auto sum = [&uyvy] (std::size_t pixel, int channel) {
		// Each group of four bytes serves two pixels. Pixel 5 is in group 2, so the pointer is at
		// byte 8, its luma is at pair[3], and its chroma at pair[0] and pair[2] is shared with
		// pixel 4.
		const std::uint8_t *const pair = &uyvy[pixel / 2 * 4];
		// Luma runs from 16 to 235 in video range and is stretched to 0..255: 16 gives 0 and 235
		// gives 255. Chroma is centred on 128, so a grey pixel adds nothing to any channel. Sums
		// outside 0..255 do occur for strong colours and are clamped.
		const double y = 1.164383 * (pair[1 + 2 * (pixel & 1)] - 16), cb = pair[0] - 128.0, cr = pair[2] - 128.0;
		const double value = channel == 0 ? y + 1.596027 * cr : channel == 1 ? y - 0.391762 * cb - 0.812968 * cr : channel == 2 ? y + 2.017232 * cb : 255.0;
		return std::fmin(255.0, std::fmax(0.0, value));
	};
	for (std::size_t i = 0; i < rgba.size(); ++i)
	{
		// ASSERT ends the test at the first wrong byte instead of printing up to 1024 failures for
		// one wrong coefficient.
		ASSERT_NEAR(int(rgba[i]), int(pixels[i]), 3) << "byte " << i;
		ASSERT_NEAR(sum(i / 4, int(i % 4)), double(pixels[i]), 1.0) << "byte " << i;
	}
	bgfx::destroy(texture);
}

TEST_F(BgfxPicturesOnX, PngWithAlphaUploadsFfmpegsBytes)
{
	// Each channel follows a different formula, so swapped channels or rows would show. Some
	// formulas pass 255, such as green in row 3 with 300; that does no harm, because the expected
	// bytes are read from the finished PNG and not worked out from the formulas.
	ffmpeg("-f lavfi -i color=c=black:s=6x4 -frames:v 1 -vf \"format=rgba,geq=r='X*50':g='Y*100':b='128':a='X*40+Y*20+30'\" " + vexo_test::quote(m_dir / "a.png"));
	ffmpeg("-i " + vexo_test::quote(m_dir / "a.png") + " -f rawvideo -pix_fmt rgba " + vexo_test::quote(m_dir / "a.rgba"));
	const std::vector<std::uint8_t> expected = file_bytes(m_dir / "a.rgba");
	ASSERT_EQ(6U * 4 * 4, expected.size());
	ASSERT_NE(0xff, expected[3]);             // the picture does carry alpha

	texture_manager textures;
	bgfx_texture *const png = textures.create_png_texture(m_dir.path(), "a.png", "a.png", BGFX_SAMPLER_U_CLAMP | BGFX_SAMPLER_V_CLAMP, 0);
	ASSERT_TRUE(png);
	// PNG is lossless, so the comparison is exact. Colours multiplied by alpha while loading would
	// fail here, as would a dropped alpha channel.
	EXPECT_EQ(expected, read_back(png->texture(), expected.size()));
}

// ------------------------------------------------------------ chains

constexpr int WIDTH = 320, HEIGHT = 240;

// The chain manager's constructor wants a notifier. No slider menu exists in these tests, so the
// call is ignored.
class draw_notifier : public slider_dirty_notifier
{
public:
	void set_sliders_dirty() override { }
};

using chain_window = renderer_test::quiet_window<osd_window_t<SDL_Window *>>;

// the test's effects: the first input times the slider's gain, opaque
const char *const GAIN_SHADER = R"(// vexo shader: fragment
#version 330 core
in vec2 v_texcoord0;
uniform sampler2D s_tex;
uniform vec4 u_gain;
out vec4 o_color;
void main()
{
	o_color = vec4(texture(s_tex, v_texcoord0).rgb * u_gain.x, 1.0);
}
)";

// The effect names its fragment shader by the file name SetUp() writes, without the extension. The
// gain defaults to 1, so the picture passes unchanged until a slider sets another value.
const char *const GAIN_EFFECT = R"({ "depth": { "function": "always" }, "cull": { "mode": "none" }, "write": { "rgb": true, "alpha": true },
	"vertex": "vs_chain", "fragment": "fs_gain", "uniforms": [ { "name": "s_tex", "type": "int", "values": [ 1.0 ] },
	{ "name": "u_gain", "type": "vec4", "values": [ 1.0, 1.0, 1.0, 1.0 ] } ] })";

// the screen's own texture samples by point: a bilinear copy of it, sampled
// at the half-size target's texel centres, takes the mean of each 2 x 2
// block; the output samples the half-size target by point
const char *const HALF_CHAIN = R"({ "name": "Half", "author": "test",
	"sliders": [ { "name": "gain", "type": "float", "min": 0, "max": 1, "step": 0.05, "scale": 1, "format": "%.2f", "text": "Gain",
		"screen": "any", "default": 1 } ],
	"targets": [ { "name": "full", "mode": "native", "bilinear": true, "doublebuffer": false },
		{ "name": "half", "mode": "custom", "width": 160, "height": 120, "bilinear": false, "doublebuffer": false },
		{ "name": "output", "mode": "native", "bilinear": false, "doublebuffer": false } ],
	"passes": [
		{ "effect": "misc/blit", "name": "Copy", "output": "full", "input": [ { "sampler": "s_tex", "texture": "screen" } ] },
		{ "effect": "gain", "name": "Shrink", "output": "half", "input": [ { "sampler": "s_tex", "target": "full" } ],
			"uniforms": [ { "uniform": "u_gain", "slider": "gain" } ] },
		{ "effect": "misc/blit", "name": "Grow", "output": "output", "input": [ { "sampler": "s_tex", "target": "half" } ] } ] })";

// the output shows what the feedback target kept, before this frame's screen goes into it
const char *const FEEDBACK_CHAIN = R"({ "name": "Feedback", "author": "test",
	"targets": [ { "name": "feedback", "mode": "native", "bilinear": false, "doublebuffer": true },
		{ "name": "output", "mode": "native", "bilinear": false, "doublebuffer": false } ],
	"passes": [
		{ "effect": "misc/blit", "name": "Show", "output": "output", "input": [ { "sampler": "s_tex", "target": "feedback" } ] },
		{ "effect": "misc/blit", "name": "Keep", "output": "feedback", "input": [ { "sampler": "s_tex", "texture": "screen" } ] } ] })";

// two effects that give u_clash two types: the first input times a vector's
// x, or times a matrix's last element
const char *const CLASH_VECTOR_SHADER = R"(// vexo shader: fragment
#version 330 core
in vec2 v_texcoord0;
uniform sampler2D s_tex;
uniform vec4 u_clash;
out vec4 o_color;
void main()
{
	o_color = vec4(texture(s_tex, v_texcoord0).rgb * u_clash.x, 1.0);
}
)";
const char *const CLASH_MATRIX_SHADER = R"(// vexo shader: fragment
#version 330 core
in vec2 v_texcoord0;
uniform sampler2D s_tex;
uniform mat4 u_clash;
out vec4 o_color;
void main()
{
	o_color = vec4(texture(s_tex, v_texcoord0).rgb * u_clash[3][3], 1.0);
}
)";
// The shader reads only x. With 0.5 here and 0.5 in the matrix effect, a chain of the two draws a
// quarter of the screen's brightness in either order.
const char *const CLASH_VECTOR_EFFECT = R"({ "depth": { "function": "always" }, "cull": { "mode": "none" }, "write": { "rgb": true, "alpha": true },
	"vertex": "vs_chain", "fragment": "fs_clash_vector", "uniforms": [ { "name": "s_tex", "type": "int", "values": [ 1.0 ] },
	{ "name": "u_clash", "type": "vec4", "values": [ 0.5, 0.5, 0.5, 0.5 ] } ] })";
// Only the sixteenth value is not zero, and it is the one that u_clash[3][3] reads. If the uniform
// were filled with just its first four values, the pass would draw black.
const char *const CLASH_MATRIX_EFFECT = R"({ "depth": { "function": "always" }, "cull": { "mode": "none" }, "write": { "rgb": true, "alpha": true },
	"vertex": "vs_chain", "fragment": "fs_clash_matrix", "uniforms": [ { "name": "s_tex", "type": "int", "values": [ 1.0 ] },
	{ "name": "u_clash", "type": "mat4", "values": [ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5 ] } ] })";
// the chain of the two, in the order given
std::string clash_chain(const char *first, const char *second)
{
	// The first effect reads the screen and writes "between", and the second reads that and writes
	// "output", so both have to run properly for the result to come out. The names are pasted in
	// without escaping and must be plain effect file names.
	return std::string(R"({ "name": "Clash", "author": "test",
	"targets": [ { "name": "between", "mode": "native", "bilinear": false, "doublebuffer": false },
		{ "name": "output", "mode": "native", "bilinear": false, "doublebuffer": false } ],
	"passes": [
		{ "effect": ")") + first + R"(", "name": "First", "output": "between", "input": [ { "sampler": "s_tex", "texture": "screen" } ] },
		{ "effect": ")" + second + R"(", "name": "Second", "output": "output", "input": [ { "sampler": "s_tex", "target": "between" } ] } ] })";
}

// Fixture for whole chains. SetUp() builds a bgfx directory of its own in a temporary place and
// starts the layer, the managers and a window. A test then calls manager() with a chain's name,
// which has to come before frame(), because frame() uses the manager made there.
class BgfxChainsOnX : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!have_display())
			GTEST_SKIP() << "no X display";
		const char *const source = std::getenv("VEXO_TEST_SOURCE_DIR");
		// A symbolic link with a relative target is resolved from the directory the link is in,
		// not from the working directory, so the links below need an absolute path.
		const std::filesystem::path tree = std::filesystem::absolute(std::string(source ? source : ".") + "/../../../bgfx");
		// the tree's shaders, effects and chains, and the test's own beside them
		std::filesystem::create_directories(m_dir / "shaders/glsl");
		// The shaders are linked one at a time into a real directory, because the test writes
		// files of its own beside them. If the directory itself were a link, those would end up in
		// the source tree.
		for (const auto &shader : std::filesystem::directory_iterator(tree / "shaders/glsl"))
			std::filesystem::create_symlink(shader.path(), m_dir / ("shaders/glsl/" + shader.path().filename().string()));
		m_dir.write("shaders/glsl/fs_gain.bin", GAIN_SHADER);
		std::filesystem::create_directories(m_dir / "effects");
		// This directory can be linked whole, since the tests write nothing into it; their own
		// effects go one level up.
		std::filesystem::create_directory_symlink(tree / "effects/misc", m_dir / "effects/misc");
		m_dir.write("effects/gain.json", GAIN_EFFECT);
		std::filesystem::create_directories(m_dir / "chains");
		std::filesystem::create_symlink(tree / "chains/default.json", m_dir / "chains/default.json");
		m_dir.write("chains/half.json", HALF_CHAIN);
		m_dir.write("chains/feedback.json", FEEDBACK_CHAIN);
		m_dir.write("shaders/glsl/fs_clash_vector.bin", CLASH_VECTOR_SHADER);
		m_dir.write("shaders/glsl/fs_clash_matrix.bin", CLASH_MATRIX_SHADER);
		m_dir.write("effects/clash_vector.json", CLASH_VECTOR_EFFECT);
		m_dir.write("effects/clash_matrix.json", CLASH_MATRIX_EFFECT);
		m_dir.write("chains/clash_vm.json", clash_chain("clash_vector", "clash_matrix"));
		m_dir.write("chains/clash_mv.json", clash_chain("clash_matrix", "clash_vector"));
		// The path is set before the managers are made from these options, and by then the
		// directory already holds all the files written above.
		m_options.set_value("bgfx_path", m_dir.path(), OPTION_PRIORITY_CMDLINE);

		bgfx::setPlatformData(bgfx::PlatformData());
		ASSERT_TRUE(bgfx::init());
		renderer_bgfx::ScreenVertex::init();
		m_managers = std::make_unique<bgfx_test_managers>(m_options);
		m_window = std::make_unique<chain_window>(m_managers->machine.machine());
	}

	void TearDown() override
	{
		// The reverse of the order of creation: the chains were built on the managers, and the
		// window on the managers' machine. All of them go before the layer shuts down.
		m_chains.reset();
		m_window.reset();
		m_managers.reset();
		// TearDown also runs after a skipped SetUp. The pointers are then null and resetting them
		// does nothing, but the layer was never started and must not be shut down.
		if (!IsSkipped())
			bgfx::shutdown();
	}

	chain_manager &manager(const char *selection)
	{
		m_options.set_value("bgfx_screen_chains", selection, OPTION_PRIORITY_CMDLINE);
		// An existing manager would be freed only after the new one has been built, and both would
		// work on the same textures and targets. Tests that call this in a loop therefore reset
		// m_chains between rounds. The returned reference is valid until then.
		m_chains = std::make_unique<chain_manager>(m_managers->machine.machine(), m_options, m_managers->textures, m_managers->targets,
				m_managers->effects, 0, m_notifier);
		return *m_chains;
	}

	// one screen of that format filling the list
	static void add_screen(render_primitive_list &list, std::uint32_t format, void *base, std::uint32_t rowpixels, const rgb_t *palette = nullptr,
			std::uint32_t palette_length = 0)
	{
		render_primitive &prim = *list.alloc(render_primitive::QUAD);
		prim.bounds = { 0, 0, float(WIDTH), float(HEIGHT) };
		prim.full_bounds = prim.bounds;
		prim.color = { 1, 1, 1, 1 };
		prim.flags = PRIMFLAG_TEXFORMAT(format) | PRIMFLAG_SCREENTEX(1);
		// The primitive only points at the pixels and the palette, so the caller's vectors must
		// live until the frame has been drawn. The row length is counted in pixels, not bytes.
		prim.texture = render_texinfo{ .base = base, .rowpixels = rowpixels, .width = WIDTH, .height = HEIGHT, .palette = palette, .palette_length = palette_length };
		prim.texcoords = oriented_texcoords[ROT0];
		list.append(prim);
	}

	// one frame of one screen of that format, then "output" read back
	std::vector<std::uint8_t> frame(std::uint32_t format, void *base, std::uint32_t rowpixels, const rgb_t *palette = nullptr, std::uint32_t palette_length = 0)
	{
		render_primitive_list list;
		add_screen(list, format, base, rowpixels, palette, palette_length);
		// The update has to come first: it loads the chain on the first call and takes in the
		// screen's pixels, which the passes then draw. A return of 1 means that it found the one
		// screen in the list.
		EXPECT_EQ(1U, m_chains->update_screen_textures(0, list.first(), *m_window));
		EXPECT_NE(0U, m_chains->process_screen_chains(0, *m_window));
		bgfx::frame();
		std::vector<std::uint8_t> pixels(std::size_t(WIDTH) * HEIGHT * 4, 0xee);
		// Looked up anew in each frame, since the target comes into being with the chain. If it is
		// missing, the 0xee filler is returned, which matches no expected picture and so fails the
		// caller's comparison as well.
		bgfx_target *const output = m_managers->targets.target(0, "output");
		EXPECT_TRUE(output);
		if (!output)
			return pixels;
		EXPECT_EQ(WIDTH, output->width());
		EXPECT_EQ(HEIGHT, output->height());
		// The passes were carried out by the frame above; this read is queued for a second one.
		bgfx::readTexture(output->texture(), pixels.data());
		bgfx::frame();
		return pixels;
	}

	// the renderer's own conversion of the texture, as RGBA bytes
	static std::vector<std::uint8_t> converted(std::uint32_t format, void *base, std::uint32_t rowpixels, const rgb_t *palette)
	{
		const bgfx::Memory *const mem = bgfx_util::vexo_texture_data_to_argb32(PRIMFLAG_TEXFORMAT(format), WIDTH, HEIGHT, int(rowpixels), palette, base);
		// The bytes are copied out before the block is handed on, because it no longer belongs to
		// this function after that. The throwaway texture exists only to have the layer take the
		// block and release it.
		std::vector<std::uint8_t> bytes(mem->data, mem->data + mem->size);
		// the layer releases a block once a call has taken it
		bgfx::destroy(bgfx::createTexture2D(WIDTH, HEIGHT, false, 1, bgfx::TextureFormat::RGBA8, 0, mem));
		return bytes;
	}

	// the first byte further than the tolerance from the expected, or -1
	static long first_difference(const std::vector<std::uint8_t> &expected, const std::vector<std::uint8_t> &actual, int tolerance)
	{
		// Pictures of different sizes count as different from byte 0, so the loop below can index
		// both vectors without another check.
		if (expected.size() != actual.size())
			return 0;
		for (std::size_t i = 0; i < expected.size(); ++i)
			if (std::abs(int(expected[i]) - int(actual[i])) > tolerance)
				return long(i);
		return -1;
	}

	static std::string where(const std::vector<std::uint8_t> &expected, const std::vector<std::uint8_t> &actual, long byte)
	{
		if (byte < 0)
			return "none";
		// Byte 5001 is in pixel 1250, which is column 1250 % 320 = 290 of row 3, and 5001 % 4 = 1
		// makes it the green channel.
		const long pixel = byte / 4;
		return "pixel (" + std::to_string(pixel % WIDTH) + ", " + std::to_string(pixel / WIDTH) + ") channel " + std::to_string(byte % 4) + ": "
				+ std::to_string(expected[std::size_t(byte)]) + " expected, " + std::to_string(actual[std::size_t(byte)]) + " drawn";
	}

	vexo_test::temp_dir m_dir{ "bgfx_chain_draws" };
	osd_options m_options;
	std::unique_ptr<bgfx_test_managers> m_managers;
	draw_notifier m_notifier;
	std::unique_ptr<chain_window> m_window;
	std::unique_ptr<chain_manager> m_chains;
};

// a pattern of every level in each channel, different per row and column
std::vector<std::uint32_t> screen_pattern(std::uint32_t alpha_step)
{
	std::vector<std::uint32_t> pixels(std::size_t(WIDTH) * HEIGHT);
	for (int y = 0; y < HEIGHT; ++y)
		for (int x = 0; x < WIDTH; ++x)
		{
			// A step of 0 gives a constant top byte of 0x5a. It is deliberately not 0xff, so a
			// pass that mistook the unused byte of an rgb32 pixel for alpha would show up.
			const std::uint32_t a = alpha_step ? (std::uint32_t(x + y) * alpha_step) & 0xff : 0x5a;
			// Pixel (1, 0) gets red 7, green 0 and blue 5, so with a step of 0 it is 0x5a070005.
			// The brightness test relies on that red of 7.
			const std::uint32_t r = std::uint32_t(x * 7 + y) & 0xff, g = std::uint32_t(y * 13 + x / 3) & 0xff, b = std::uint32_t((x ^ y) * 5) & 0xff;
			pixels[std::size_t(y) * WIDTH + x] = a << 24 | r << 16 | g << 8 | b;
		}
	return pixels;
}

TEST_F(BgfxChainsOnX, DefaultChainCopiesTheScreenExactly)
{
	manager("default");
	std::vector<std::uint32_t> pixels = screen_pattern(0);
	const std::vector<std::uint8_t> drawn = frame(TEXFORMAT_RGB32, pixels.data(), WIDTH);
	const std::vector<std::uint8_t> expected = converted(TEXFORMAT_RGB32, pixels.data(), WIDTH, nullptr);
	// the top byte of an rgb32 pixel is no alpha: the copy is opaque
	EXPECT_EQ(0xff, expected[3]);
	// No tolerance: a copy at 1:1 calculates nothing, so each byte has to arrive unchanged.
	const long byte = first_difference(expected, drawn, 0);
	EXPECT_EQ(-1, byte) << where(expected, drawn, byte);
}

TEST_F(BgfxChainsOnX, InsertedPassesMatchTheRenderersConversion)
{
	// one, two and three passes before "output"; a colour table of 300
	// entries, and an adjustment table whose three rows bend each channel
	// differently (row k in byte k)
	std::vector<rgb_t> colours(300);
	// More than 256 entries, so that an index cut down to 8 bits would be noticed: 299 would turn
	// into 43 and fetch a different colour.
	for (std::uint32_t i = 0; i < colours.size(); ++i)
		colours[i] = rgb_t(0xff000000 | ((i * 97) & 0xff) << 16 | ((i * 31 + 7) & 0xff) << 8 | ((i * 211) & 0xff));
	std::vector<rgb_t> adjust(768);
	for (std::uint32_t v = 0; v < 256; ++v)
	{
		// Row 0 is for blue and inverts it, row 1 is for green and squeezes it into 64..191, row 2
		// is for red and bends it into a curve. A level of 100 becomes 155, 114 and 39 in turn, so
		// reading the wrong row gives a clearly wrong colour.
		adjust[v] = rgb_t(255 - v);
		adjust[256 + v] = rgb_t((v / 2 + 64) << 8);
		adjust[512 + v] = rgb_t((v * v / 255) << 16);
	}
	// The remainder keeps each index below the table's 300 entries.
	std::vector<std::uint16_t> indices(std::size_t(WIDTH) * HEIGHT);
	for (std::size_t i = 0; i < indices.size(); ++i)
		indices[i] = std::uint16_t((i * 7 + i / WIDTH) % 300);

	// a frame of ffmpeg's test picture as U Y V Y bytes: the render core's
	// 16-bit texels, chroma low, luma high
	std::vector<std::uint16_t> yuy;
	// Without ffmpeg the vector stays empty, which the loop takes as a sign to leave that one
	// format out while the others are still checked.
	if (vexo_test::have_command("ffmpeg"))
	{
		const std::string raw = m_dir / "p.uyvy";
		// The size is written out here and has to follow WIDTH and HEIGHT; the check on the byte
		// count catches a mismatch.
		ASSERT_TRUE(vexo_test::run("ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240 -frames:v 1 -pix_fmt uyvy422 -f rawvideo " + vexo_test::quote(raw)).ok());
		const std::vector<std::uint8_t> bytes = file_bytes(raw);
		ASSERT_EQ(std::size_t(WIDTH) * HEIGHT * 2, bytes.size());
		yuy.resize(bytes.size() / 2);
		std::memcpy(yuy.data(), bytes.data(), bytes.size());
	}
	std::vector<std::uint32_t> rgb = screen_pattern(0), argb = screen_pattern(3);

	struct format_case { const char *label; std::uint32_t format; void *base; const rgb_t *table; std::uint32_t length; int tolerance; };
	// The last column is the allowed difference per byte. Formats that go through a table or a
	// colour conversion on the GPU may round differently from the CPU; argb32 without a table is
	// only copied and must match exactly.
	const format_case cases[] = {
		{ "palette16 of 300 colours", TEXFORMAT_PALETTE16, indices.data(), colours.data(), 300, 1 },
		{ "yuy16 from ffmpeg", TEXFORMAT_YUY16, yuy.data(), nullptr, 0, 2 },
		{ "rgb32 with a table", TEXFORMAT_RGB32, rgb.data(), adjust.data(), 768, 1 },
		{ "argb32 with a table", TEXFORMAT_ARGB32, argb.data(), adjust.data(), 768, 1 },
		{ "argb32 alone", TEXFORMAT_ARGB32, argb.data(), nullptr, 0, 0 } };
	for (const format_case &test : cases)
	{
		if (test.format == TEXFORMAT_YUY16 && yuy.empty())
			continue;
		// Each format starts with a fresh chain manager, so passes inserted for one format cannot
		// affect the next.
		manager("default");
		const std::vector<std::uint8_t> drawn = frame(test.format, test.base, WIDTH, test.table, test.length);
		const std::vector<std::uint8_t> expected = converted(test.format, test.base, WIDTH, test.table);
		const long byte = first_difference(expected, drawn, test.tolerance);
		EXPECT_EQ(-1, byte) << test.label << ": " << where(expected, drawn, byte);
		m_chains.reset();
	}
	// Skipping at the end reports that a case is missing, after the other formats have been
	// compared. A failure recorded before this still makes the test fail.
	if (yuy.empty())
		GTEST_SKIP() << "ffmpeg is not installed: the yuy16 case did not run";
}

// The screen container's brightness stepped up and back, as the slider menu
// does it, against the software renderer drawing the same screen: at 1.000
// the container hands over no table, and the picture must then be the plain
// one again, not the last table's; a table coming back adjusts again.
TEST_F(BgfxChainsOnX, BrightnessBackAtItsDefaultDrawsAsTheSoftwareRenderer)
{
	m_managers->machine.start();
	render_container &container = m_managers->machine.machine().render().ui_container();
	// Sets the brightness and returns what a texture would then be given: a pointer to the
	// container's own table, or null when the settings change nothing. The length is not passed
	// on, so the test has to know that the table has 1024 entries.
	const auto table_at = [&container] (float brightness) -> const rgb_t * {
		render_container::user_settings settings = container.get_user_settings();
		settings.m_brightness = brightness;
		container.set_user_settings(settings);
		u32 length = 0;
		// what a screen texture of the render core passes
		return container.has_brightness_contrast_gamma_changes() ? container.bcg_lookup_table(TEXFORMAT_RGB32, length) : nullptr;
	};
	// the software renderer's window pixels as the chain's RGBA bytes
	const auto soft = [] (std::uint32_t format, void *base, const rgb_t *table) {
		render_primitive_list list;
		add_screen(list, format, base, WIDTH, table, table ? 1024 : 0);
		std::vector<u32> drawn(std::size_t(WIDTH) * HEIGHT);
		// The shifts 16, 8 and 0 put red, green and blue into a window pixel, and the loop below
		// takes them apart in the same order. Window pixels carry no alpha, so that byte is set to
		// 0.
		software_renderer<u32, 0, 0, 0, 16, 8, 0, false, false>::draw_primitive_list(list, drawn.data(), WIDTH, HEIGHT, WIDTH);
		std::vector<std::uint8_t> bytes;
		for (const u32 pixel : drawn)
			bytes.insert(bytes.end(), { std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel), 0 });
		return bytes;
	};
	// Clears every fourth byte, the alpha, because the software renderer's picture has none to
	// compare with.
	const auto colours_only = [] (std::vector<std::uint8_t> bytes) {
		for (std::size_t i = 3; i < bytes.size(); i += 4)
			bytes[i] = 0;
		return bytes;
	};
	// an opaque screen: the software renderer weighs a texel by its alpha
	std::vector<std::uint32_t> rgb = screen_pattern(0), argb = screen_pattern(0);
	for (std::uint32_t &pixel : argb)
		pixel |= 0xff000000;
	struct format_case { const char *label; std::uint32_t format; std::uint32_t *pixels; };
	const format_case cases[] = { { "rgb32", TEXFORMAT_RGB32, rgb.data() }, { "argb32", TEXFORMAT_ARGB32, argb.data() } };
	for (const format_case &test : cases)
	{
		// One manager serves both brightness levels and the plain frames between them. That is the
		// point of the test: a pass or table left over from the frame before would be carried into
		// the next.
		chain_manager &chains = manager("default");
		for (const float up : { 1.01f, 1.5f })
		{
			SCOPED_TRACE(std::string(test.label) + " at " + std::to_string(up));
			const rgb_t *const table = table_at(up);
			ASSERT_TRUE(table);
			// The table belongs to the container, which is given other settings further down. The
			// copy gives both renderers the same entries.
			const std::vector<rgb_t> kept(table, table + 1024);
			const std::vector<std::uint8_t> adjusted = colours_only(frame(test.format, test.pixels, WIDTH, kept.data(), 1024));
			const std::vector<std::uint8_t> soft_adjusted = soft(test.format, test.pixels, kept.data());
			long byte = first_difference(soft_adjusted, adjusted, 1);
			EXPECT_EQ(-1, byte) << "adjusted: " << where(soft_adjusted, adjusted, byte);
			// pixel (1, 0) of the pattern has red 7
			EXPECT_EQ(container.apply_brightness_contrast_gamma(7), adjusted[4]);

			// The default brightness must yield no table at all, not one that maps each level to
			// itself; otherwise the frame below would not test the removal.
			ASSERT_EQ(nullptr, table_at(1.0f));
			const std::vector<std::uint8_t> plain = colours_only(frame(test.format, test.pixels, WIDTH));
			const std::vector<std::uint8_t> soft_plain = soft(test.format, test.pixels, nullptr);
			byte = first_difference(soft_plain, plain, 0);
			EXPECT_EQ(-1, byte) << "back at 1.000: " << where(soft_plain, plain, byte);
			EXPECT_EQ(7, plain[4]);
			ASSERT_TRUE(chains.screen_chain(0));
			// Matching pixels alone do not prove that the adjustment is gone, so the pass itself
			// must have left the chain, and the texture made from the table must no longer be
			// registered.
			for (const std::unique_ptr<bgfx_chain_entry> &entry : chains.screen_chain(0)->entries())
				EXPECT_NE("XXadjust", entry->name());
			EXPECT_EQ(nullptr, m_managers->textures.provider("palette0"));
		}
		m_chains.reset();
	}
}

// A pass whose effect names its shaders the wrong way round, and one whose
// fragment shader does not compile: the graphics layer prints why, the
// effect is refused and the chain falls back as other load errors do.
TEST_F(BgfxChainsOnX, ShadersThatDoNotBuildFallBackToNoPostProcessing)
{
	m_dir.write("shaders/glsl/fs_broken.bin", "// vexo shader: fragment\n#version 330 core\nout vec4 o_color;\nvoid main()\n{\n\to_color = undeclared;\n}\n");
	// The second half of the effect files: it closes the JSON object, so the strings put in front
	// must open it and end with a comma.
	const std::string state = R"("depth": { "function": "always" }, "cull": { "mode": "none" }, "write": { "rgb": true, "alpha": true },
		"uniforms": [ { "name": "s_tex", "type": "int", "values": [ 1.0 ] } ] })";
	m_dir.write("effects/swapped.json", R"({ "vertex": "fs_blit", "fragment": "vs_chain", )" + state);
	m_dir.write("effects/broken.json", R"({ "vertex": "vs_chain", "fragment": "fs_broken", )" + state);
	struct shader_case { const char *effect; const char *layer; const char *error; };
	// The swapped pair compiles and fails only when the program is put together, so both messages
	// are known in full. For the broken shader only the start is fixed, as the rest is the GL
	// driver's wording; its empty error text means that nothing is expected on the error channel.
	const shader_case cases[] = {
		{ "swapped", "bgfx: program link failed: a fragment shader where the vertex shader goes and a vertex shader where the fragment shader goes\n",
			"Error: Effect 'swapped': Shaders 'fs_blit' and 'vs_chain' do not make a program\n\n" },
		{ "broken", "bgfx: shader compile failed: ", "" } };
	std::vector<std::uint32_t> pixels = screen_pattern(0);
	for (const shader_case &test : cases)
	{
		SCOPED_TRACE(test.effect);
		m_dir.write(std::string("chains/") + test.effect + ".json", std::string(R"({ "name": "n", "author": "test",
			"targets": [ { "name": "output", "mode": "native", "bilinear": false, "doublebuffer": false } ],
			"passes": [ { "effect": ")") + test.effect + R"(", "name": "p", "output": "output", "input": [ { "sampler": "s_tex", "texture": "screen" } ] } ] })");
		chain_manager &chains = manager(test.effect);
		// The list is built by hand instead of calling frame(), which expects the chain to draw
		// and "output" to exist.
		render_primitive_list list;
		add_screen(list, TEXFORMAT_ARGB32, pixels.data(), WIDTH);

		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
		testing::internal::CaptureStderr();
		testing::internal::CaptureStdout();
		// Loading fails inside this call, but the screen is still counted, so the result is 1 and
		// not 0.
		EXPECT_EQ(1U, chains.update_screen_textures(0, list.first(), *m_window));
		const std::string out = testing::internal::GetCapturedStdout();
		const std::string layer = testing::internal::GetCapturedStderr();
		EXPECT_NE(std::string::npos, layer.find(test.layer)) << layer;
		// the compiler's own log names what it could not take
		if (!*test.error)
		{
			// The search starts behind the layer's own message, so the name has to come from the
			// compiler log that follows it.
			EXPECT_NE(std::string::npos, layer.find("undeclared", layer.find(test.layer) + 1)) << layer;
		}
		EXPECT_EQ(test.error, capture.text(OSD_OUTPUT_CHANNEL_ERROR));
		EXPECT_EQ("Unable to load effect " + m_dir.path() + "/effects/" + test.effect + ".json\n", out);
		// The double slash belongs to the message as it is printed, and the text is compared
		// literally.
		EXPECT_EQ("Unable to load chain " + m_dir.path() + "/chains//" + test.effect + ".json, falling back to no post processing\n",
				capture.text(OSD_OUTPUT_CHANNEL_WARNING));
		// After the failed load the screen has no chain, and processing reports 0, so no drawing
		// is left to wait for.
		EXPECT_EQ(nullptr, chains.screen_chain(0));
		EXPECT_EQ(0U, chains.process_screen_chains(0, *m_window));
		bgfx::frame();
		m_chains.reset();
	}
}

TEST_F(BgfxChainsOnX, HalfSizeTargetWithAGainSlider)
{
	chain_manager &chains = manager("half");
	std::vector<std::uint32_t> pixels = screen_pattern(0);
	for (std::uint32_t &pixel : pixels)
		pixel |= 0xff000000;
	// the first frame loads the chain; the slider then halves what it draws
	frame(TEXFORMAT_ARGB32, pixels.data(), WIDTH);
	ASSERT_TRUE(chains.screen_chain(0));
	ASSERT_EQ(1U, chains.screen_chain(0)->sliders().size());
	// Sliders belong to the loaded chain, so this works only after a first frame. The value goes
	// to u_gain.x in the "Shrink" pass, and the next frame is the first to show it.
	chains.screen_chain(0)->sliders()[0]->import(0.5f);
	const std::vector<std::uint8_t> drawn = frame(TEXFORMAT_ARGB32, pixels.data(), WIDTH);
	bgfx_target *const half = m_managers->targets.target(0, "half");
	ASSERT_TRUE(half);
	EXPECT_EQ(160, half->width());
	EXPECT_EQ(120, half->height());

	std::vector<std::uint8_t> expected(drawn.size());
	for (int y = 0; y < HEIGHT; ++y)
		for (int x = 0; x < WIDTH; ++x)
		{
			// Rounds down to the top left pixel of the 2 x 2 block: x = 5 gives 4. All four output
			// pixels of a block share one colour, since the last pass enlarges the small target by
			// point sampling.
			const int bx = x / 2 * 2, by = y / 2 * 2;
			for (int c = 0; c < 3; ++c)
			{
				const int shift = 16 - 8 * c;  // red, green, blue
				double sum = 0;
				for (int dy = 0; dy < 2; ++dy)
					for (int dx = 0; dx < 2; ++dx)
						sum += double((pixels[std::size_t(by + dy) * WIDTH + bx + dx] >> shift) & 0xff);
				// Mean, gain and rounding in one step. In the first block red is 0, 7, 1 and 8,
				// which has a mean of 4; half of that is 2, and 2.5 is cut to 2. The comparison
				// allows a difference of 1 because the GPU filters and rounds in its own way.
				expected[(std::size_t(y) * WIDTH + x) * 4 + c] = std::uint8_t(sum / 4.0 * 0.5 + 0.5);
			}
			expected[(std::size_t(y) * WIDTH + x) * 4 + 3] = 0xff;
		}
	const long byte = first_difference(expected, drawn, 1);
	EXPECT_EQ(-1, byte) << where(expected, drawn, byte);
}

TEST_F(BgfxChainsOnX, DoubleBufferedFeedbackShowsTheFrameBefore)
{
	manager("feedback");
	std::vector<std::uint32_t> first(std::size_t(WIDTH) * HEIGHT, 0xff2040c0), second(std::size_t(WIDTH) * HEIGHT, 0xff11ee33);
	frame(TEXFORMAT_ARGB32, first.data(), WIDTH);
	// The first frame's output is not checked, because nothing had been stored in the feedback
	// target by then. This second frame must show 20 40 c0 ff, the first colour, while its own
	// screen goes into the other page.
	const std::vector<std::uint8_t> shown = frame(TEXFORMAT_ARGB32, second.data(), WIDTH);
	const std::vector<std::uint8_t> expected = converted(TEXFORMAT_ARGB32, first.data(), WIDTH, nullptr);
	long byte = first_difference(expected, shown, 0);
	EXPECT_EQ(-1, byte) << "frame 2: " << where(expected, shown, byte);
	// and frame 3 shows frame 2's screen
	const std::vector<std::uint8_t> next = frame(TEXFORMAT_ARGB32, first.data(), WIDTH);
	// Frame 3 is given the first colour again, so a chain that showed the current screen, or that
	// stopped flipping after one frame, would not match the second colour expected here.
	const std::vector<std::uint8_t> kept = converted(TEXFORMAT_ARGB32, second.data(), WIDTH, nullptr);
	byte = first_difference(kept, next, 0);
	EXPECT_EQ(-1, byte) << "frame 3: " << where(kept, next, byte);
}

// each effect's uniform gets all its values whichever effect made the name
// first: a quarter of the screen both ways round
TEST_F(BgfxChainsOnX, OneUniformNameOfTwoTypesInOneChain)
{
	std::vector<std::uint32_t> pixels = screen_pattern(0);
	// The conversion supplies the screen's colours, which the loop divides by four with rounding:
	// 7 becomes 2. Alpha is replaced by 0xff, since both shaders write 1.0 there.
	std::vector<std::uint8_t> expected = converted(TEXFORMAT_ARGB32, pixels.data(), WIDTH, nullptr);
	for (std::size_t i = 0; i < expected.size(); ++i)
		expected[i] = ((i % 4) == 3) ? 0xff : std::uint8_t(expected[i] / 4.0 + 0.5);
	for (const char *chain : { "clash_mv", "clash_vm" })
	{
		SCOPED_TRACE(chain);
		// effects of their own, made in this chain's order
		m_chains.reset();
		// The window was made on the old managers' machine, so it goes before the managers are
		// replaced, and a new one is made afterwards. Keeping the managers would keep the effects
		// of the first round, and the second order would not be tested.
		m_window.reset();
		m_managers = std::make_unique<bgfx_test_managers>(m_options);
		m_window = std::make_unique<chain_window>(m_managers->machine.machine());
		manager(chain);
		const std::vector<std::uint8_t> drawn = frame(TEXFORMAT_ARGB32, pixels.data(), WIDTH);
		// The picture is stored with 8 bits in "between", so it is rounded twice on its way to the
		// output, while the expected value is rounded once.
		const long byte = first_difference(expected, drawn, 1);
		EXPECT_EQ(-1, byte) << where(expected, drawn, byte);
	}
}

} // anonymous namespace
