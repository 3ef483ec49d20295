// The effect-chain classes drawing for real on the X server's OpenGL
// (Mesa's llvmpipe under xvfb-run; skipped without a display): blends,
// culling, double-buffered targets, the view's projection against Mesa's
// own glOrtho, and pictures converted or loaded against ffmpeg's bytes.
#include "bgfx_recording.h"

#include "bgfxutil.h"
#include "effect.h"
#include "effectmanager.h"
#include "shadermanager.h"
#include "statereaders.h"
#include "target.h"
#include "texture.h"
#include "texturemanager.h"
#include "uniform.h"
#include "view.h"

#include "test_command.h"
#include "test_tempdir.h"

#include "osdoptions.h"

#include <bgfx/bgfx.h>
#include <bx/bx.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string bgfx_tree()
{
	const char *const source = std::getenv("VEXO_TEST_SOURCE_DIR");
	return std::string(source ? source : ".") + "/../../../bgfx";
}

std::vector<std::uint8_t> file_bytes(const std::string &path)
{
	std::ifstream file(path, std::ios::binary);
	return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool have_display()
{
	return std::getenv("DISPLAY") && *std::getenv("DISPLAY");
}

class BgfxDrawOnX : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!have_display())
			GTEST_SKIP() << "no X display";
		bgfx::setPlatformData(bgfx::PlatformData());
		ASSERT_TRUE(bgfx::init());
		m_options.set_value("bgfx_path", bgfx_tree(), OPTION_PRIORITY_CMDLINE);
		m_shaders = std::make_unique<shader_manager>(m_options);
		m_layout.begin().add(bgfx::Attrib::Position, 3, bgfx::AttribType::Float).add(bgfx::Attrib::Color0, 4, bgfx::AttribType::Uint8, true)
			.add(bgfx::Attrib::TexCoord0, 2, bgfx::AttribType::Float).end();
		const std::uint32_t white = 0xffffffff;
		m_white = bgfx::createTexture2D(1, 1, false, 1, bgfx::TextureFormat::RGBA8, 0, bgfx::copy(&white, 4));
	}

	void TearDown() override
	{
		m_effects.clear();
		m_shaders.reset();
		bgfx::shutdown();
	}

	// an effect of the tree's UI shaders with the given state blocks
	bgfx_effect &effect(const std::string &blocks)
	{
		rapidjson::Document document;
		document.Parse(("{ " + blocks + R"(, "depth": { "function": "always" }, "vertex": "vs_gui", "fragment": "fs_gui",
			"uniforms": [ { "name": "s_tex", "type": "int", "values": [ 0 ] } ] })").c_str());
		bgfx_effect *const loaded = effect_reader::read_from_value(document, "test: ", *m_shaders);
		EXPECT_TRUE(loaded) << blocks;
		m_effects.emplace_back(loaded);
		return *loaded;
	}

	// the view drawing into the target in its pixels, y downwards
	void view(bgfx::ViewId id, bgfx::FrameBufferHandle target, int width, int height, std::uint32_t clear_rgba)
	{
		float projection[16];
		bx::mtxOrtho(projection, 0, float(width), float(height), 0, 0, 100, 0, bgfx::getCaps()->homogeneousDepth);
		bgfx::setViewFrameBuffer(id, target);
		bgfx::setViewRect(id, 0, 0, std::uint16_t(width), std::uint16_t(height));
		bgfx::setViewTransform(id, nullptr, projection);
		bgfx::setViewClear(id, BGFX_CLEAR_COLOR, clear_rgba);
	}

	// the screen quad's two triangles over the whole view, in one colour (0xAABBGGRR)
	void screen_quad(bgfx::ViewId id, bgfx_effect &with, float width, float height, std::uint32_t abgr)
	{
		bgfx::TransientVertexBuffer buffer;
		bgfx::allocTransientVertexBuffer(&buffer, 6, m_layout);
		ASSERT_TRUE(buffer.data);
		struct vertex { float x, y, z; std::uint32_t colour; float u, v; };
		const float corners[6][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 1, 1 }, { 0, 1 }, { 0, 0 } };
		vertex *const out = reinterpret_cast<vertex *>(buffer.data);
		for (int i = 0; i < 6; ++i)
			out[i] = { corners[i][0] * width, corners[i][1] * height, 0, abgr, corners[i][0], corners[i][1] };
		bgfx::setVertexBuffer(0, &buffer);
		bgfx::setTexture(0, with.uniform("s_tex")->handle(), m_white);
		with.submit(id);
	}

	std::vector<std::uint8_t> read_back(bgfx::TextureHandle texture, std::size_t size)
	{
		std::vector<std::uint8_t> bytes(size, 0xee);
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

TEST_F(BgfxDrawOnX, BlendsAndWritesAsComputed)
{
	const double src[4] = { 200, 100, 50, 128 };
	const double dst[4] = { 0x20, 0x40, 0x60, 0xff };
	const double a = src[3] / 255.0;
	struct blend_case { const char *blocks; double expected[4]; };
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
		cases[0].expected[i] = channel(src[i] * a + dst[i] * (1 - a));
		cases[1].expected[i] = channel(src[i] + dst[i]);
		cases[2].expected[i] = channel(dst[i] - src[i] * a);
		cases[3].expected[i] = i < 3 ? dst[i] : src[3];
	}
	for (const blend_case &test : cases)
	{
		const bgfx::TextureHandle colour = bgfx::createTexture2D(4, 4, false, 1, bgfx::TextureFormat::RGBA8, BGFX_TEXTURE_RT);
		const bgfx::FrameBufferHandle target = bgfx::createFrameBuffer(1, &colour, true);
		view(1, target, 4, 4, 0x204060ff);
		screen_quad(1, effect(test.blocks), 4, 4, 0x803264c8);
		const std::vector<std::uint8_t> pixels = read_back(colour, 4 * 4 * 4);
		for (int c = 0; c < 4; ++c)
			EXPECT_NEAR(test.expected[c], pixels[(2 * 4 + 1) * 4 + c], 1.0) << test.blocks << " channel " << c;
		bgfx::destroy(target);
	}
}

TEST_F(BgfxDrawOnX, TheScreenQuadFacesAsCulled)
{
	const std::pair<const char *, bool> cases[] = { { "ccw", true }, { "cw", false }, { "none", true } };
	for (const auto &[mode, drawn] : cases)
	{
		const bgfx::TextureHandle colour = bgfx::createTexture2D(4, 4, false, 1, bgfx::TextureFormat::RGBA8, BGFX_TEXTURE_RT);
		const bgfx::FrameBufferHandle target = bgfx::createFrameBuffer(1, &colour, true);
		view(1, target, 4, 4, 0x000000ff);
		screen_quad(1, effect(std::string(R"("cull": { "mode": ")") + mode + R"(" }, "write": { "rgb": true, "alpha": true })"), 4, 4, 0xff00ff00);
		const std::vector<std::uint8_t> pixels = read_back(colour, 4 * 4 * 4);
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
	target->page_flip();
	bgfx::frame();
	view(1, target->target(), 4, 4, 0x000000ff);
	screen_quad(1, opaque, 4, 4, 0xff00ff00);
	const std::vector<std::uint8_t> shown = read_back(target->texture(), 4 * 4 * 4);
	EXPECT_EQ((std::vector<std::uint8_t>{ 0xff, 0, 0, 0xff }), std::vector<std::uint8_t>(shown.begin(), shown.begin() + 4));
	target->page_flip();
	const std::vector<std::uint8_t> next = read_back(target->texture(), 4 * 4 * 4);
	EXPECT_EQ((std::vector<std::uint8_t>{ 0, 0xff, 0, 0xff }), std::vector<std::uint8_t>(next.begin(), next.begin() + 4));
	textures.reset();
}

// the projection Mesa's fixed-function glOrtho makes, from a context of its own
std::vector<float> mesa_ortho(double left, double right, double bottom, double top, double z_near, double z_far)
{
	std::vector<float> matrix;
	Display *const display = XOpenDisplay(nullptr);
	if (!display)
		return matrix;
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
			glMatrixMode(GL_PROJECTION);
			glLoadIdentity();
			glOrtho(left, right, bottom, top, z_near, z_far);
			matrix.resize(16);
			glGetFloatv(GL_PROJECTION_MATRIX, matrix.data());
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
	const std::vector<float> mesa = mesa_ortho(0, 640, 480, 0, 0, 100);
	ASSERT_EQ(16U, mesa.size());

	vexo_test::bgfx_recording recording;
	recording.set_homogeneous_depth(true);
	ASSERT_TRUE(bgfx::init());
	std::vector<std::uint32_t> seen;
	sized_ortho_view(seen, 640, 480).setup_matrices();
	const std::vector<vexo_test::bgfx_call> transforms = recording.calls("setViewTransform");
	bgfx::shutdown();
	ASSERT_EQ(1U, transforms.size());
	EXPECT_EQ(5U, transforms[0].args[0]);
	for (int i = 0; i < 16; ++i)
		EXPECT_NEAR(i == 10 ? -mesa[i] : mesa[i], transforms[0].value<float>(i, 16 * sizeof(float)), 1e-6) << "element " << i;
}

// ------------------------------------------------------------ pictures

class BgfxPicturesOnX : public BgfxDrawOnX
{
protected:
	void SetUp() override
	{
		BgfxDrawOnX::SetUp();
		if (!IsSkipped() && !vexo_test::have_command("ffmpeg"))
			GTEST_SKIP() << "ffmpeg is not installed";
	}

	void ffmpeg(const std::string &arguments)
	{
		ASSERT_TRUE(vexo_test::run("ffmpeg -v error -y " + arguments).ok()) << arguments;
	}

	vexo_test::temp_dir m_dir{ "bgfx_pictures" };
};

TEST_F(BgfxPicturesOnX, Yuy16ConvertsAsFfmpegDoes)
{
	const int width = 32, height = 8;
	const std::string size = std::to_string(width) + "x" + std::to_string(height);
	ffmpeg("-f lavfi -i testsrc2=size=" + size + " -frames:v 1 -pix_fmt uyvy422 -f rawvideo " + vexo_test::quote(m_dir / "p.uyvy"));
	ffmpeg("-f rawvideo -pix_fmt uyvy422 -s " + size + " -i " + vexo_test::quote(m_dir / "p.uyvy") + " -pix_fmt rgba -f rawvideo " + vexo_test::quote(m_dir / "p.rgba"));
	std::vector<std::uint8_t> uyvy = file_bytes(m_dir / "p.uyvy");
	const std::vector<std::uint8_t> rgba = file_bytes(m_dir / "p.rgba");
	ASSERT_EQ(std::size_t(width * height * 2), uyvy.size());
	ASSERT_EQ(std::size_t(width * height * 4), rgba.size());
	// U Y V Y bytes are the render core's 16-bit texels, chroma low, luma high
	std::vector<std::uint16_t> texels(width * height);
	std::memcpy(texels.data(), uyvy.data(), uyvy.size());

	const bgfx::Memory *const converted = bgfx_util::vexo_texture_data_to_argb32(0x40, width, height, width, nullptr, texels.data());
	const bgfx::TextureHandle texture = bgfx::createTexture2D(width, height, false, 1, bgfx::TextureFormat::RGBA8, 0, converted);
	const std::vector<std::uint8_t> pixels = read_back(texture, rgba.size());
	// ffmpeg's own conversion runs up to 3 below the BT.601 sums (170.5 gives
	// it 168); the sums themselves, rounded, are met within 1
	const auto sum = [&uyvy] (std::size_t pixel, int channel) {
		const std::uint8_t *const pair = &uyvy[pixel / 2 * 4];
		const double y = 1.164383 * (pair[1 + 2 * (pixel & 1)] - 16), cb = pair[0] - 128.0, cr = pair[2] - 128.0;
		const double value = channel == 0 ? y + 1.596027 * cr : channel == 1 ? y - 0.391762 * cb - 0.812968 * cr : channel == 2 ? y + 2.017232 * cb : 255.0;
		return std::fmin(255.0, std::fmax(0.0, value));
	};
	for (std::size_t i = 0; i < rgba.size(); ++i)
	{
		ASSERT_NEAR(int(rgba[i]), int(pixels[i]), 3) << "byte " << i;
		ASSERT_NEAR(sum(i / 4, int(i % 4)), double(pixels[i]), 1.0) << "byte " << i;
	}
	bgfx::destroy(texture);
}

TEST_F(BgfxPicturesOnX, PngWithAlphaUploadsFfmpegsBytes)
{
	ffmpeg("-f lavfi -i color=c=black:s=6x4 -frames:v 1 -vf \"format=rgba,geq=r='X*50':g='Y*100':b='128':a='X*40+Y*20+30'\" " + vexo_test::quote(m_dir / "a.png"));
	ffmpeg("-i " + vexo_test::quote(m_dir / "a.png") + " -f rawvideo -pix_fmt rgba " + vexo_test::quote(m_dir / "a.rgba"));
	const std::vector<std::uint8_t> expected = file_bytes(m_dir / "a.rgba");
	ASSERT_EQ(6U * 4 * 4, expected.size());
	ASSERT_NE(0xff, expected[3]);             // the picture does carry alpha

	texture_manager textures;
	bgfx_texture *const png = textures.create_png_texture(m_dir.path(), "a.png", "a.png", BGFX_SAMPLER_U_CLAMP | BGFX_SAMPLER_V_CLAMP, 0);
	ASSERT_TRUE(png);
	EXPECT_EQ(expected, read_back(png->texture(), expected.size()));
}

} // anonymous namespace
