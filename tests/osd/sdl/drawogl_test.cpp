// The OpenGL renderer. Without GL: the upload conversions. In a real GL window on an X server (the window runs
// start one on Mesa, else skipped): the creation report against glxinfo's
// view of the same display, the capability switches the options and the
// environment steer, the line and point batches by pixels, the centring
// offsets and the pointer mapping, the clears after a resize, the texture
// cache (uploads, creation decisions and report, room made by old textures).
#include "drawogl.h"
#include "drawsdl.h"
#include "gl_shader_tool.h"
#include "glsl_shader_sets.h"
#include "osd_opengl.h"
#include "renderer_test_capture.h"
#include "renderer_test_suite.h"

#include "emu_test_support.h"
#include "fatal_error_capture.h"
#include "osd_output_capture.h"
#include "test_command.h"
#include "test_stderr.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Tests built on this fixture run one renderer at a time on the window the base class opens. SetUp
// switches vertex buffers, pixel buffers and rectangle textures on; a test that wants other
// options sets them before make_renderer(), since creation is where the renderer reports its
// choices.
class OglRendererOnX : public renderer_test::x_window_test
{
protected:
	void SetUp() override
	{
		// Detection results outlive a renderer: a second one in the same process reports nothing
		// but its last line. Without this reset, tests that look for creation lines would depend
		// on which test ran before them.
		renderer_ogl::reset_process_state();
		x_window_test::SetUp();
		video_config.gl_vbo = 1;
		video_config.gl_pbo = 1;
		video_config.gl_texturerect = 1;
		video_config.beam_width = 1.0f;
	}

	void TearDown() override
	{
		// A test that stops early at an ASSERT or a skip has not detached its list, and that list
		// was a local of the test body. The window would keep a pointer to a destroyed object. The
		// check covers a SetUp that ended before there was a window.
		if (m_window)
			m_window->set_primitives(nullptr);
		// The renderer goes before the base class takes its part down. Left to the fixture's
		// destructor, it would outlive x_window_test::TearDown and the window state it was created
		// on.
		m_renderer.reset();
		unsetenv("SDLVEXO_VMWARE");
		renderer_ogl::reset_process_state();
		x_window_test::TearDown();
	}

	// a renderer created on the test window, in place of the last one
	renderer_ogl &make_renderer()
	{
		// The new object is constructed first, then the assignment destroys the old one, and
		// create() runs after that. References returned by earlier calls dangle from here on.
		m_renderer = std::make_unique<renderer_ogl>(m_window);
		const int created = m_renderer->create();
		// EXPECT and not ASSERT, because ASSERT returns without a value and this method has to
		// return a reference. After a failed creation the test therefore runs on.
		EXPECT_EQ(0, created);
		return *m_renderer;
	}

	// lays out and draws one frame, as the window does each update
	void frame()
	{
		SDL_PumpEvents();
		// Layout comes before drawing: draw() works with the blit size that the last
		// get_primitives() left. The centring test calls the two separately to let the window size
		// change in between.
		m_renderer->get_primitives();
		m_renderer->draw(0);
	}

	// the pixel at (x, y) of the frame just shown, as 0xRRGGBB: Mesa's
	// software GL keeps the back buffer's content through a swap
	u32 pixel(int x, int y)
	{
		glReadBuffer(GL_BACK);
		unsigned char rgba[4] = {};
		// GL counts rows from the bottom, the tests from the top, so with a window 240 high y 0
		// reads GL row 239 and y 60 reads row 179. A window of another height needs another
		// constant here.
		glReadPixels(x, 240 - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
		return u32(rgba[0]) << 16 | u32(rgba[1]) << 8 | rgba[2];
	}

	std::unique_ptr<renderer_ogl> m_renderer;
};

// Appends a primitive and returns it, still owned by the list, so that a caller can go on to set
// its texture or flags. Colours are given alpha first: { 1, 0, 0, 1 } is opaque blue, { 1, 1, 0, 0
// } opaque red.
render_primitive &add_prim(render_primitive_list &list, render_primitive::primitive_type type, render_bounds bounds, render_color color, int blend, float width = 1.0f)
{
	render_primitive &prim = *list.alloc(type);
	prim.bounds = bounds;
	prim.color = color;
	// This assignment replaces the flags, so texture formats and the screen mark have to be added
	// to the returned primitive with |= or the blend mode is lost.
	prim.flags = PRIMFLAG_BLENDMODE(u32(blend));
	prim.width = width;
	list.append(prim);
	return prim;
}

// "OpenGL vendor string: ..." and the like from glxinfo -B on this display
std::string glxinfo_value(const std::string &report, const std::string &key)
{
	// The key must start the line, indentation included, which is why the texture size is looked
	// up with four leading spaces. The first match wins. A key that is not there gives an empty
	// string, which would match too easily in later searches, so callers assert on it first.
	std::istringstream lines(report);
	for (std::string line; std::getline(lines, line); )
		if (line.rfind(key, 0) == 0)
			return line.substr(key.size());
	return std::string();
}

TEST_F(OglRendererOnX, CreationReportMatchesGlxinfo)
{
	if (!vexo_test::have_command("glxinfo"))
		GTEST_SKIP() << "glxinfo is not installed";
	// The capture has to exist before the renderer is made, because the report is written during
	// create().
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	renderer_ogl &renderer = make_renderer();
	const std::string text = capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);

	const std::string basic = vexo_test::run_command("glxinfo -B");
	const std::string vendor = glxinfo_value(basic, "OpenGL vendor string: ");
	const std::string name = glxinfo_value(basic, "OpenGL renderer string: ");
	const std::string version = glxinfo_value(basic, "OpenGL version string: ");
	ASSERT_FALSE(vendor.empty()) << basic;
	// Position 0 and not merely "found": the vendor, renderer and version lines must open the
	// verbose output, in this order and with nothing before them.
	EXPECT_EQ(0u, text.find("OpenGL: " + vendor + "\nOpenGL: " + name + "\nOpenGL: " + version + "\n")) << text;

	const std::string limits = vexo_test::run_command("glxinfo -l");
	const std::string max_size = glxinfo_value(limits, "    GL_MAX_TEXTURE_SIZE = ");
	ASSERT_FALSE(max_size.empty());
	EXPECT_NE(std::string::npos, text.find("OpenGL: max texture size " + max_size + " x " + max_size + "\n")) << text;
	EXPECT_EQ(std::atoi(max_size.c_str()), renderer.max_texture_width());
	EXPECT_EQ(renderer.max_texture_width(), renderer.max_texture_height());
	EXPECT_NE(std::string::npos, text.find("Leave renderer_ogl::create\n"));

	// the extension lines that the driver's extension string calls for
	const std::string extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
	const auto has = [&extensions] (const char *name) { return extensions.find(name) != std::string::npos; };
	const auto reported = [&text] (const char *line) { return text.find(line) != std::string::npos; };
	EXPECT_EQ(has("GL_ARB_vertex_buffer_object"), reported("OpenGL: vertex buffer supported\n"));
	// Pixel buffers count only together with vertex buffers, so the line is expected when both
	// extensions are there. The comparison works both ways: a line reported without its extension
	// fails as well.
	EXPECT_EQ(has("GL_ARB_vertex_buffer_object") && has("GL_ARB_pixel_buffer_object"), reported("OpenGL: pixel buffers supported\n"));
	EXPECT_EQ(has("GL_EXT_framebuffer_object"), reported("OpenGL: framebuffer object supported\n"));
	// The switch can be compared with the extension alone because SetUp set gl_vbo to 1. With the
	// option at 0 the extension would be there and the switch off.
	EXPECT_EQ(has("GL_ARB_vertex_buffer_object"), renderer.use_vbo());
	EXPECT_EQ(has("GL_EXT_framebuffer_object"), renderer.use_fbo());

	// a second renderer of the process detects silently
	osd_output_capture again(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	make_renderer();
	// The whole text is compared, so one repeated detection line from the second renderer would
	// fail the test.
	EXPECT_EQ("Leave renderer_ogl::create\n", again.text(OSD_OUTPUT_CHANNEL_VERBOSE));
}

TEST_F(OglRendererOnX, OptionsAndEnvironmentSteerTheSwitches)
{
	struct row
	{
		// The first four numbers go into video_config and vmware into the environment; the four
		// flags after them are the switches expected from the renderer. The line is a piece of the
		// verbose report that names the reason for the decision.
		int vbo, pbo, pow2, rect;
		bool vmware;
		bool use_vbo, use_pbo, pow2_textures, rect_textures;
		const char *line;
	};
	// llvmpipe offers rectangle, non-power-of-two, vertex and pixel buffers
	const row rows[] = {
		{ 1, 1, 0, 1, false, true, true, false, false, "OpenGL: pixel buffers supported\n" },
		{ 0, 1, 0, 1, false, false, false, false, false, "OpenGL: pixel buffers supported, but disabled due to disabled vbo\n" },
		{ 1, 0, 0, 1, false, true, false, false, false, "OpenGL: pixel buffers supported, but disabled\n" },
		{ 1, 1, 1, 1, false, true, true, true, true, "OpenGL: non-power-of-2 textures supported (old method)\n" },
		{ 1, 1, 1, 0, false, true, true, true, false, "OpenGL: forcing power-of-2 textures (creation, not copy)\n" },
		{ 1, 1, 0, 1, true, true, true, true, true, "OpenGL: non-power-of-2 textures supported (new method)\n" },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.line);
		// Needed for each row: the detection lines come with the first renderer after a reset, so
		// without it rows two to six would find no line to match.
		renderer_ogl::reset_process_state();
		video_config.gl_vbo = r.vbo;
		video_config.gl_pbo = r.pbo;
		video_config.gl_forcepow2texture = r.pow2;
		video_config.gl_texturerect = r.rect;
		// The variable is removed for the other rows instead of being left alone, so that a value
		// inherited from the shell that started the tests does not change their result.
		if (r.vmware)
			setenv("SDLVEXO_VMWARE", "", 1);
		else
			unsetenv("SDLVEXO_VMWARE");
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
		renderer_ogl &renderer = make_renderer();
		EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find(r.line)) << capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
		EXPECT_EQ(r.use_vbo, renderer.use_vbo());
		EXPECT_EQ(r.use_pbo, renderer.use_pbo());
		EXPECT_EQ(r.pow2_textures, renderer.pow2_textures());
		EXPECT_EQ(r.rect_textures, renderer.use_rect_textures());
	}
}

TEST_F(OglRendererOnX, LineBatchesKeepTheFirstBlendModeUntilAPointSplitsThem)
{
	// a blue ground, a red line with no blending, then a green line that
	// would add onto the blue: in one batch it is drawn without blending
	for (const bool split : { false, true })
	{
		SCOPED_TRACE(split ? "split by a point" : "one batch");
		render_primitive_list list;
		add_prim(list, render_primitive::QUAD, { 0, 0, 320, 240 }, { 1, 0, 0, 1 }, BLENDMODE_NONE);
		// The half in 20.5 puts the line on the centre of pixel row 20, and the width of 3 covers
		// the rows beside it, so the probe at (100, 20) does not hang on how the rasteriser rounds
		// an edge.
		add_prim(list, render_primitive::LINE, { 10, 20.5f, 300, 20.5f }, { 1, 1, 0, 0 }, BLENDMODE_NONE, 3);
		if (split)
			add_prim(list, render_primitive::LINE, { 150.5f, 150.5f, 150.5f, 150.5f }, { 1, 1, 1, 1 }, BLENDMODE_NONE);
		add_prim(list, render_primitive::LINE, { 10, 60.5f, 300, 60.5f }, { 1, 0, 1, 0 }, BLENDMODE_ADD, 3);
		m_window->set_primitives(&list);
		make_renderer();
		frame();
		EXPECT_EQ(0xff0000u, pixel(100, 20));
		const u32 green = pixel(100, 60);
		// Added onto the blue ground, green gives 0x00ffff, so the blue byte is 0xff once the
		// point has closed the red line's batch. Drawn in the red line's batch without blending,
		// green replaces the ground and the blue byte is 0.
		EXPECT_EQ(split ? 0xffu : 0u, green & 0xff) << std::hex << green;
		EXPECT_GE((green >> 8) & 0xff, 0xf0u) << std::hex << green;
		if (split)
		{
			EXPECT_EQ(0xffffffu, pixel(150, 150));  // the zero-length line, a point
		}
		// The list dies at the end of this round while the window lives on, so it is detached
		// first.
		m_window->set_primitives(nullptr);
	}
}

TEST_F(OglRendererOnX, CentringOffsetsAndPointerMapping)
{
	video_config.centerh = 1;
	video_config.centerv = 1;
	render_primitive_list list;
	add_prim(list, render_primitive::QUAD, { 0, 0, 20, 20 }, { 1, 1, 1, 1 }, BLENDMODE_NONE);
	m_window->set_primitives(&list);
	renderer_ogl &renderer = make_renderer();
	frame();
	// The layout fills the 320 x 240 window, so the centring offsets are 0 although both options
	// are on. The quad's corner lands on pixel (0, 0) and the pointer mapping changes nothing.
	EXPECT_EQ(0xffffffu, pixel(0, 0));
	int x = -1, y = -1;
	EXPECT_TRUE(renderer.xy_to_render_target(50, 30, &x, &y));
	EXPECT_EQ(50, x);
	EXPECT_EQ(30, y);

	// the blit size stays from the last layout while the window grows by 100
	renderer.get_primitives();
	SDL_SetWindowSize(m_window->platform_window(), 420, 240);
	// A window manager may refuse the new size, and the numbers below hold for a width of 420
	// alone, so the test is skipped then instead of failing.
	if (m_window->get_size().width != 420)
		GTEST_SKIP() << "the window manager kept the size";
	// draw() without a new layout: frame() would lay out again for the grown window. With a blit
	// 320 wide in a window 420 wide, the horizontal offset becomes (420 - 320) / 2 = 50, while the
	// unchanged height keeps the vertical one at 0.
	renderer.draw(1);
	EXPECT_TRUE(renderer.xy_to_render_target(50, 0, &x, &y));
	EXPECT_EQ(0, x);
	EXPECT_EQ(0, y);
	// The blit covers window x from 50 up to 369. At 49 the result is false, yet x is still
	// written, as 49 - 50 = -1. At 370 the mapped value would be 320, one past the right edge.
	EXPECT_FALSE(renderer.xy_to_render_target(49, 0, &x, &y));
	EXPECT_EQ(-1, x);
	EXPECT_FALSE(renderer.xy_to_render_target(370, 0, &x, &y));
	m_window->set_primitives(nullptr);
}

TEST_F(OglRendererOnX, ResizeClearsThreeFramesAndVectorScreensEveryFrame)
{
	render_primitive_list list;
	// The empty list leaves the clears as the work of a frame, so the counter can be followed
	// without any drawing.
	m_window->set_primitives(&list);
	renderer_ogl &renderer = make_renderer();
	EXPECT_EQ(0, renderer.clear_frames());
	frame();
	// The first draw meets a new size and asks for three clears, then uses one of them, which
	// leaves 2. Two of the next three frames use those up, and the third shows that the counter
	// stops at 0.
	EXPECT_EQ(2, renderer.clear_frames());
	EXPECT_TRUE(renderer.gl_ready());
	frame();
	frame();
	frame();
	EXPECT_EQ(0, renderer.clear_frames());
	// a texture reset reloads the entry points at the next draw, silently
	renderer.destroy_all_textures();
	EXPECT_FALSE(renderer.gl_ready());
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	frame();
	EXPECT_TRUE(renderer.gl_ready());
	EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_VERBOSE) + capture.text(OSD_OUTPUT_CHANNEL_WARNING));

	renderer.set_flags(osd_renderer::FLAG_VECTOR_SCREEN);
	frame();
	frame();
	// With a vector screen the counter is no longer held at 0 but goes down by one a frame, so two
	// frames from 0 give -2.
	EXPECT_EQ(-2, renderer.clear_frames());
	m_window->set_primitives(nullptr);
}

TEST_F(OglRendererOnX, UnknownPrimitiveEndsTheFrame)
{
	render_primitive_list list;
	list.append(*list.alloc(render_primitive::INVALID));
	m_window->set_primitives(&list);
	make_renderer();
	// fatal_text runs the frame and hands back the text of the fatal error it ended in. The
	// comparison covers the full message, so a frame that ended for another reason fails here.
	EXPECT_EQ("Unexpected render_primitive type", vexo_test::fatal_text([this] { frame(); }));
	m_window->set_primitives(nullptr);
}

} // anonymous namespace

namespace {

// the uploads' conversions, without GL
TEST(OglTextureConversion, FormatsByTexel)
{
	std::vector<rgb_t> channels(768);
	for (int i = 0; i < 256; ++i)
	{
		// For the 32-bit formats the palette is three tables of 256 entries: blue from 0, green
		// from 256, red from 512. Each table gets a different function, so that swapped channels
		// show. For 0x80102030, red 0x10 gives 0x11, green 0x20 gives 0x2f and blue 0x30 gives
		// 0xcf, together 0x80112fcf.
		channels[i] = rgb_t(u32(255 - i));              // blue
		channels[256 + i] = rgb_t(u32(i ^ 0x0f) << 8);  // green
		channels[512 + i] = rgb_t(u32((i + 1) & 0xff) << 16);
	}
	// The second texel has alpha 0, which ARGB32 has to keep and RGB32 has to replace with 0xff.
	const u32 argb[2] = { 0x80102030, 0x00fffe01 };
	// Luma is the high byte, 0x10 for black and 0xeb for white, and the low byte holds neutral
	// chroma. Read the wrong way round, the four pixels would come out alike.
	const u16 yuy[4] = { 0x1080, 0x1080, 0xeb80, 0xeb80 };  // black then white
	// The first and last useful entries of the 768 colours: index 1 holds 255 - 1 = 0xfe in blue,
	// and index 767 holds (255 + 1) & 0xff = 0 in red. The palette entries carry no alpha, so the
	// 0xff in the expected texels comes from the conversion.
	const u16 indices[2] = { 1, 767 };
	struct row
	{
		const char *name;
		u32 format;
		const void *base;
		u32 width;
		const rgb_t *palette;
		std::vector<u32> texels;
	};
	const row rows[] = {
		{ "argb32", TEXFORMAT_ARGB32, argb, 2, nullptr, { 0x80102030, 0x00fffe01 } },
		// alpha kept, each colour channel through its table
		{ "argb32 with a palette", TEXFORMAT_ARGB32, argb, 2, channels.data(), { 0x80112fcf, 0x0000f1fe } },
		{ "rgb32", TEXFORMAT_RGB32, argb, 2, nullptr, { 0xff102030, 0xfffffe01 } },
		{ "rgb32 with a palette", TEXFORMAT_RGB32, argb, 2, channels.data(), { 0xff112fcf, 0xff00f1fe } },
		{ "palette16", TEXFORMAT_PALETTE16, indices, 2, channels.data(), { 0xff0000fe, 0xff000000 } },
		{ "yuy16 black and white", TEXFORMAT_YUY16, yuy, 4, nullptr, { 0xff000000, 0xff000000, 0xffffffff, 0xffffffff } },
		// the unpaired last pixel: its own Cb, a neutral Cr
		{ "yuy16 odd width", TEXFORMAT_YUY16, yuy, 3, nullptr, { 0xff000000, 0xff000000, 0xffffffff } },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.name);
		render_texinfo source{ .base = const_cast<void *>(r.base), .rowpixels = r.width, .width = r.width, .height = 1, .palette = r.palette };
		// One texel more than the row needs, filled with a marker that is checked afterwards,
		// shows a conversion that writes past its width. The odd width of the last row is the
		// likeliest to do so, as its pixels come in pairs.
		std::vector<u32> texels(r.width + 1, 0xdeadbeef);
		ASSERT_TRUE(ogl_convert_texture(source, r.format, 1, 1, int(r.width), texels.data()));
		EXPECT_EQ(r.texels, std::vector<u32>(texels.begin(), texels.begin() + r.width));
		EXPECT_EQ(0xdeadbeefu, texels[r.width]);
	}
	render_texinfo source{ .base = const_cast<u32 *>(argb), .rowpixels = 2, .width = 2, .height = 1 };
	u32 untouched = 7;
	// A format with no conversion returns false and leaves the destination as it was, so the
	// caller can tell it from a finished upload.
	EXPECT_FALSE(ogl_convert_texture(source, TEXFORMAT_UNDEFINED, 1, 1, 2, &untouched));
	EXPECT_EQ(7u, untouched);
}

// the cache's index against a plain map, over random insertions and
// removals of keys that share bitmaps (so their runs collide and wrap)
TEST(OglTextureIndex, AgreesWithAMapOverRandomChanges)
{
	std::vector<u32> bitmaps(300);
	// The 1,800 numbers give 1,800 distinct keys: 300 bitmaps, three widths and two blend modes.
	// For example 1234 is bitmap 34, width 8 + 4 % 3 = 9 and blend mode 1. Six keys share each
	// bitmap and differ only in width or blend mode.
	const auto key_of = [&bitmaps] (unsigned n) {
		render_texinfo info{ .base = &bitmaps[n % 300], .rowpixels = 16, .width = 8 + n / 300 % 3, .height = 8 };
		return ogl_texture_key::of(info, PRIMFLAG_BLENDMODE(n / 900 % 2));
	};
	ogl_texture_index index;
	std::map<unsigned, int> model;
	// A fixed seed repeats the same sequence in every run, so the step printed by a failure can be
	// reached again.
	std::mt19937 random(92);
	for (int step = 0; step < 200000; ++step)
	{
		const unsigned n = random() % 1800;
		const auto found = model.find(n);
		// A number that is absent is inserted and one that is present is erased, so the index
		// keeps changing around a half-full key set. The step is stored as the value, which lets a
		// leftover entry from an earlier insertion be told from the current one.
		if ((found == model.end()) && (model.size() < 2049))
		{
			index.insert(key_of(n), step);
			model.emplace(n, step);
		}
		else if (found != model.end())
		{
			index.erase(key_of(n));
			model.erase(found);
		}
		if (step % 1000 == 0)
		{
			ASSERT_EQ(model.size(), index.size());
			// The check goes over all 1,800 keys, not just the last one changed, because an erase
			// that breaks a run of colliding entries harms other keys than its own. Stored steps
			// are 0 or more, so -1 can stand for "not there".
			for (unsigned k = 0; k < 1800; ++k)
			{
				const auto in_model = model.find(k);
				ASSERT_EQ((in_model == model.end()) ? -1 : in_model->second, index.find(key_of(k))) << "key " << k << " at step " << step;
			}
		}
	}
	index.clear();
	EXPECT_EQ(0u, index.size());
	EXPECT_EQ(-1, index.find(key_of(0)));
}

TEST(OglTextureConversion, PrescaleRepeatsTexelsAndRows)
{
	// Two of the three entries in each source row belong to the picture. Indices 2 and 5 are
	// padding, and their colours must not turn up in the output.
	const u16 indices[6] = { 0, 1, 2, 3, 4, 5 };  // 2 x 2 in rows of 3
	const rgb_t palette[6] = { rgb_t(0x10), rgb_t(0x11), rgb_t(0x12), rgb_t(0x13), rgb_t(0x14), rgb_t(0x15) };
	render_texinfo source{ .base = const_cast<u16 *>(indices), .rowpixels = 3, .width = 2, .height = 2, .palette = palette };
	std::vector<u32> texels(6 * 6);
	// The last argument is the length of an output row in texels, 2 x 3 = 6. Output texel (4, 5)
	// comes from source column 4 / 3 = 1 and row 5 / 3 = 1, so index 3 + 1 = 4 and colour
	// 0xff000014.
	ASSERT_TRUE(ogl_convert_texture(source, TEXFORMAT_PALETTE16, 3, 3, 6, texels.data()));
	for (int y = 0; y < 6; ++y)
		for (int x = 0; x < 6; ++x)
			EXPECT_EQ(0xff000000u | (0x10 + (y / 3) * 3 + x / 3), texels[y * 6 + x]) << x << "," << y;
}

TEST_F(OglRendererOnX, TexturedQuadsFromTheCache)
{
	renderer_test::fixture_list fixture;
	fixture.textured_quad().texture.seqid = 1;
	m_window->set_primitives(&fixture.list);
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	renderer_ogl &renderer = make_renderer();
	frame();
	// a direct RGB32 texture still reports its creation
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find(
			"GL texture: copy 0, shader 0, dynamic 0, 64x48 64x48 [RGB32, Equal: 1, Palette: 0,\n            scale 1x1, border 0, pitch 64,64/16384], bytes/pix 4\n"))
			<< capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
	EXPECT_EQ(1, renderer.texture_count());
	EXPECT_EQ(1, renderer.upload_count());
	// the gradient's texel (x 4, y 5) scaled from 64 x 48 onto 160 x 119
	const u32 inside = pixel(10 + 160 * 9 / 64, 13 + 119 * 11 / 48);
	EXPECT_NEAR(int(inside >> 16), 9 * 4, 8) << std::hex << inside;
	EXPECT_NEAR(int((inside >> 8) & 0xff), 11 * 5, 8) << std::hex << inside;

	// an unchanged sequence id binds, a new one uploads
	frame();
	EXPECT_EQ(1, renderer.upload_count());
	// The bitmap and its size stay the same; the sequence id alone tells the cache that the
	// content is new. The upload goes into the texture already there, as the count of textures
	// further down shows.
	fixture.textured_quad().texture.seqid = 2;
	frame();
	EXPECT_EQ(2, renderer.upload_count());

	// the same bitmap with another blend mode is another texture
	render_primitive &again = *fixture.list.alloc(render_primitive::QUAD);
	// The copy keeps bitmap, size and sequence id, so the blend mode is what makes the difference.
	// It is part of the cache key, and the texture count goes from 1 to 2.
	again = fixture.textured_quad();
	again.flags |= PRIMFLAG_BLENDMODE(BLENDMODE_ADD);
	fixture.list.append(again);
	frame();
	EXPECT_EQ(2, renderer.texture_count());
}

TEST_F(OglRendererOnX, CreationDecisionsAndReport)
{
	std::vector<u32> bitmap(1024 * 256);
	std::vector<rgb_t> palette(768);
	struct row
	{
		const char *name;
		int prescale;
		u32 width, height, flags;
		bool with_palette;
		int content_w, content_h, alloc_w, alloc_h, direct;
		const char *warning;
	};
	const u32 screen = PRIMFLAG_SCREENTEX(1);
	// The base size is rounded up to a power of two first and multiplied by the prescale after
	// that: 320 x 200 becomes 512 x 256, then 1024 x 512. In the second row 3 x 512 = 1536 passes
	// the limit of 1024, so the horizontal factor drops to 2 while 3 x 256 = 768 fits, and the
	// height stays at 768, which is no power of two.
	const row rows[] = {
		{ "palette16 at prescale 2", 2, 320, 200, screen | PRIMFLAG_TEXFORMAT(TEXFORMAT_PALETTE16), true, 640, 400, 1024, 512, 0, "" },
		{ "prescale 3 on a 512-wide base", 3, 512, 256, screen | PRIMFLAG_TEXFORMAT(TEXFORMAT_PALETTE16), true, 1024, 768, 1024, 768, 0, "SDL: adjusting prescale from 3x3 to 2x3\n" },
		{ "argb32 with a palette", 1, 64, 64, PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32), true, 64, 64, 64, 64, 0, "" },
		{ "argb32", 1, 64, 64, PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32), false, 64, 64, 64, 64, 1, "" },
	};
	video_config.gl_forcepow2texture = 1;
	video_config.gl_texturerect = 0;
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.name);
		// The old renderer has to go before make_window() replaces the window it was created on.
		m_renderer.reset();
		make_window(r.prescale);
		render_primitive_list list;
		render_primitive &quad = add_prim(list, render_primitive::QUAD, { 0, 0, 320, 240 }, { 1, 1, 1, 1 }, BLENDMODE_NONE);
		quad.flags |= r.flags;
		quad.texture = render_texinfo{ .base = bitmap.data(), .rowpixels = r.width, .width = r.width, .height = r.height, .seqid = 1,
				.palette = r.with_palette ? palette.data() : nullptr };
		m_window->set_primitives(&list);
		renderer_ogl &renderer = make_renderer();
		// A fixed limit makes the expected sizes independent of the driver. It has to be set
		// before the first frame, because the sizes are decided when the texture is created during
		// the draw.
		renderer.limit_texture_size(1024, 1024);
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
		frame();
		const ogl_texture_info *const texture = renderer.texture_find(quad);
		ASSERT_TRUE(texture);
		EXPECT_EQ(r.content_w, texture->content_width);
		EXPECT_EQ(r.content_h, texture->content_height);
		EXPECT_EQ(r.alloc_w, texture->alloc_width);
		EXPECT_EQ(r.alloc_h, texture->alloc_height);
		// Direct means the bitmap goes to GL without a conversion into a buffer of our own. ARGB32
		// qualifies until a palette is attached, which forces a pass through its tables.
		EXPECT_EQ(r.direct, texture->direct);
		EXPECT_EQ(r.warning, capture.text(OSD_OUTPUT_CHANNEL_WARNING));
		// only direct ARGB32 textures are created silently
		EXPECT_EQ(!r.direct, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("GL texture: copy 1") != std::string::npos);
		if (r.direct)
		{
			EXPECT_EQ(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("GL texture:"));
		}
		m_window->set_primitives(nullptr);
	}
}

TEST_F(OglRendererOnX, ScreenAgainstTheSoftRenderer)
{
	if (!vexo_test::have_command("import") || !vexo_test::have_command("compare"))
		GTEST_SKIP() << "ImageMagick is not installed";
	vexo_test::temp_dir dir("ogl_renderer");
	video_config.filter = 0;
	renderer_test::fixture_list fixture;
	m_window->set_primitives(&fixture.list);

	// the soft renderer's drawing in the same window, the reference
	std::string soft;
	{
		// The block ends this renderer before the OpenGL one is created on the same window. The
		// captured bytes are kept in soft, outside the block, for the comparison.
		renderer_sdl1 renderer(m_window, 0);
		ASSERT_EQ(0, renderer.create());
		// The capture is given the drawing as a callback so that it can draw again until the
		// window settles. An empty result means it did not, and the test asserts on that before
		// comparing.
		soft = renderer_test::settled_capture([&renderer] { SDL_PumpEvents(); renderer.get_primitives(); renderer.draw(1); }, dir / "soft.rgb");
	}
	ASSERT_FALSE(soft.empty()) << "the soft renderer's window never settled";

	make_renderer();
	const std::string path = dir / "opengl.rgb";
	const std::string drawn = renderer_test::settled_capture([this] { frame(); }, path);
	ASSERT_FALSE(drawn.empty()) << "the window never settled";
	const double pixels = renderer_test::expect_close_to_soft("opengl", drawn, path, soft, dir / "soft.rgb");
	std::printf("opengl against soft: %.0f pixels differ past 2%%\n", pixels);
	m_window->set_primitives(nullptr);
}

// At namespace scope because the tick source is a lambda without captures, which can read static
// storage but no local of the test.
std::uint64_t s_fake_ticks = 0;

TEST_F(OglRendererOnX, TexturesUnusedForASecondMakeRoom)
{
	renderer_ogl::set_tick_source([] { return s_fake_ticks; });
	// 5,000 distinct textures, ten new ones a frame at 60 frames a second
	std::vector<u32> texels(5000 * 4, 0xff808080);
	render_primitive_list list;
	std::vector<render_primitive *> quads;
	for (int i = 0; i < 10; ++i)
	{
		quads.push_back(&add_prim(list, render_primitive::QUAD, { float(i), 0, float(i + 1), 1 }, { 1, 1, 1, 1 }, BLENDMODE_NONE));
		quads.back()->flags |= PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32);
	}
	m_window->set_primitives(&list);
	renderer_ogl &renderer = make_renderer();
	int most = 0;
	for (int frame_number = 0; frame_number < 500; ++frame_number)
	{
		// The fake clock advances by a sixtieth of a second a frame, so frame 60 is one second in,
		// however long the test really takes.
		s_fake_ticks = std::uint64_t(frame_number) * osd_ticks_per_second() / 60;
		// Frame f shows textures f * 10 to f * 10 + 9, ending with number 4999 in frame 499. None
		// comes back later, so what stays in the cache is there because of its age and not because
		// it is in use.
		for (int i = 0; i < 10; ++i)
			quads[i]->texture = render_texinfo{ .base = &texels[(frame_number * 10 + i) * 4], .rowpixels = 2, .width = 2, .height = 2, .seqid = 1 };
		// An empty text means that no fatal error came up. ASSERT ends the test at the first
		// failing frame instead of repeating the failure for those that follow.
		ASSERT_EQ("", vexo_test::fatal_text([this] { frame(); })) << "frame " << frame_number;
		most = std::max(most, renderer.texture_count());
	}
	EXPECT_LE(most, renderer_ogl::HASH_SIZE + renderer_ogl::OVERFLOW_SIZE);
	// At ten new textures a frame, 60 frames bring 600. Going above that shows that a texture
	// stays for at least its second; dropping them too early would mean uploading them again.
	EXPECT_GT(most, 600);  // kept for a second and more before going

	// a table full of textures all drawn within the second still ends the run
	renderer.destroy_all_textures();
	std::vector<u32> many(2100 * 4);
	render_primitive_list full;
	// The 2,100 quads are drawn in a single frame with the clock standing still, so no texture is
	// old enough to make room and the table runs out. Their places on the window do not matter.
	for (int i = 0; i < 2100; ++i)
	{
		render_primitive &quad = add_prim(full, render_primitive::QUAD, { 0, 0, 1, 1 }, { 1, 1, 1, 1 }, BLENDMODE_NONE);
		quad.flags |= PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32);
		quad.texture = render_texinfo{ .base = &many[i * 4], .rowpixels = 2, .width = 2, .height = 2, .seqid = 1 };
	}
	m_window->set_primitives(&full);
	EXPECT_EQ("renderer_ogl::texture_create: texture hash exhausted ...", vexo_test::fatal_text([this] { frame(); }));
	// Drops the fake clock, which would otherwise stand still for the tests that follow in this
	// process.
	renderer_ogl::set_tick_source(nullptr);
	m_window->set_primitives(nullptr);
}

} // anonymous namespace

namespace {

TEST(GlShaderTool, RoundToPowerOfTwo)
{
	// Zero stays zero and exact powers are returned as they are. 65537 has its top bit above the
	// low sixteen, so it catches rounding that spreads bits across a 16-bit range only.
	const int cases[][2] = { { 0, 0 }, { 1, 1 }, { 3, 4 }, { 640, 1024 }, { 1024, 1024 }, { 1025, 2048 }, { 65537, 131072 } };
	for (const auto &c : cases)
		EXPECT_EQ(c[1], gl_round_to_pow2(c[0])) << c[0];
}

TEST_F(OglRendererOnX, TextureSizeProbeHalvesToTheLimit)
{
	make_renderer();
	GLint limit = 0;
	glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
	GLint width = -1, height = -1;
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	vexo_test::stderr_capture err;
	// Twice the driver's limit is asked for, so exactly one halving of the width is needed. The
	// height fits from the start and has to come back unchanged at 256.
	EXPECT_EQ(0, gl_texture_check_size(GL_TEXTURE_2D, 0, GL_RGBA8, limit * 2, 256, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &width, &height, 1));
	// The progress line puts the height before the width. It goes to stderr, while the mismatch
	// that caused the retry is a warning on the output channel, hence the two captures.
	EXPECT_EQ("gl_texture_size_check: trying [256x" + std::to_string(limit) + "] !\n", err.finish());
	EXPECT_EQ(limit, width);
	EXPECT_EQ(256, height);
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_WARNING).find("returned size does not match: 0x0\n")) << capture.text(OSD_OUTPUT_CHANNEL_WARNING);

	// bad arguments and empty sizes
	EXPECT_EQ(-1, gl_texture_check_size(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr, &height, 0));
	EXPECT_EQ(1, gl_texture_check_size(GL_TEXTURE_2D, 0, GL_RGBA8, 0, 16, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &width, &height, 0));
	EXPECT_EQ(0, width);
}

TEST_F(OglRendererOnX, ShaderFilesCompileOrReportTheirFailure)
{
	make_renderer();
	// The shader entry points have to be loaded for the current context before the calls below can
	// compile anything.
	ASSERT_EQ(0, gl_shader_loadExtention(m_renderer->context()));
	const std::string good = testing::TempDir() + "ogl_good.fsh";
	const std::string bad = testing::TempDir() + "ogl_bad.fsh";
	const std::string bad_source = "void main()\n{\n   gl_FragColor = undeclared;\n}\n";
	// The unnamed stream is destroyed at the end of the statement, which flushes and closes the
	// file before the compiler function reads it.
	std::ofstream(good) << "void main()\n{\n   gl_FragColor = vec4(1.0);\n}\n";
	std::ofstream(bad) << bad_source;

	GLhandleARB shader = 0;
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	EXPECT_EQ(0, gl_compile_shader_file(&shader, GL_FRAGMENT_SHADER_ARB, good.c_str(), 0));
	EXPECT_NE(0u, shader);
	EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	// Deletion goes through a pointer and sets the handle to 0, so the handle can be passed on to
	// the next compilation. The two null arguments show that a shader can be deleted without the
	// others.
	EXPECT_EQ(0, gl_delete_shader(nullptr, &shader, nullptr));
	EXPECT_EQ(0u, shader);

	EXPECT_EQ(-1, gl_compile_shader_file(&shader, GL_FRAGMENT_SHADER_ARB, bad.c_str(), 0));
	EXPECT_EQ(0u, shader);
	const std::string text = capture.text(OSD_OUTPUT_CHANNEL_WARNING);
	const std::size_t failed = text.find("compilation failed\n");
	const std::size_t log = text.find(" glInfoLog: ");
	const std::size_t source = text.find("failed to process shader: <" + bad_source + ">\n");
	const std::size_t file = text.find("failed to process shader_file: " + bad + "\n");
	EXPECT_NE(std::string::npos, failed) << text;
	// The messages run from the inside out: the compiler's verdict, its log, the source text, then
	// the file name. Since npos is the largest value, the chain fails by itself when one of the
	// first three is absent, but not for the file name, which is why that is checked apart.
	EXPECT_LT(failed, log);
	EXPECT_LT(log, source);
	EXPECT_LT(source, file);
	EXPECT_NE(std::string::npos, file) << text;

	const std::string missing = testing::TempDir() + "ogl_missing.fsh";
	EXPECT_EQ(-1, gl_compile_shader_file(&shader, GL_FRAGMENT_SHADER_ARB, missing.c_str(), 0));
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_WARNING).find("cannot open shader_file: " + missing + "\n"));

	// refused by its size, unread
	const std::string huge = testing::TempDir() + "ogl_huge.fsh";
	std::ofstream(huge) << "void main()\n";
	// Grows the file to 1 GiB without the test writing that much. The loader's limit is 1,048,576
	// bytes, and the expected message names it.
	std::filesystem::resize_file(huge, std::uintmax_t(1) << 30);
	EXPECT_EQ(-1, gl_compile_shader_file(&shader, GL_FRAGMENT_SHADER_ARB, huge.c_str(), 0));
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_WARNING).find("cannot open shader_file: " + huge + ": it is larger than 1048576 bytes\n"));
	std::filesystem::remove(huge);
}

} // anonymous namespace

namespace {

// the built-in programs' sources, checked by a compiler nobody here wrote
TEST(GlslShaderSets, BuiltInSourcesPassTheReferenceCompiler)
{
	if (!vexo_test::have_command("glslangValidator"))
		GTEST_SKIP() << "glslangValidator is not installed (glslang-tools)";
	vexo_test::temp_dir dir("glsl_sources");
	// The validator takes the shader stage from the file extension, so .vert and .frag are part of
	// the test and not just labels.
	struct source { const char *file; const char *text; };
	const source sources[] = {
		{ "general.vert", glsl_vexobm_vsh_source },
		{ "plain.frag", glsl_vexobm_fsh_sources[0] },
		{ "bilinear.frag", glsl_vexobm_fsh_sources[1] },
		{ "bicubic.frag", glsl_vexobm_fsh_sources[2] },
	};
	for (const source &s : sources)
	{
		SCOPED_TRACE(s.file);
		const std::string path = dir / s.file;
		std::ofstream(path) << s.text;
		// With -d a source without a #version line is checked as desktop GLSL and not as the ES
		// default. Errors are joined into the output so that a failure shows them.
		const vexo_test::command_result result = vexo_test::run("glslangValidator -d " + vexo_test::quote(path) + " 2>&1");
		EXPECT_TRUE(result.ok()) << result.output;
	}
	const char *const names[] = { "plain", "bilinear", "bicubic", "custom", "illegal shader feature", "illegal shader feature" };
	// Entries 4 and 5 of the table stand for calls with 7 and -1, one beyond each end of the valid
	// features.
	for (int feature = 0; feature < 6; ++feature)
		EXPECT_STREQ(names[feature], glsl_shader_get_filter_name_vexobm((feature == 5) ? -1 : (feature == 4) ? 7 : feature));
}

// An identity set reading the bitmap, a copy set reading the previous pass
// (its sampler defaults to unit 0, the bitmap, on the first pass), a screen
// set reading the previous pass, and a set whose fragment shader fails.
class OglGlslOnX : public OglRendererOnX
{
protected:
	void SetUp() override
	{
		OglRendererOnX::SetUp();
		// A skip in the base class returns from its own SetUp alone, so without this check the
		// rest would go on with no window to work on.
		if (IsSkipped())
			return;
		m_machine.start();   // for the render manager's containers
		m_dir = std::make_unique<vexo_test::temp_dir>("glsl_sets");
		// This vertex shader applies the fixed-function matrices, so the quad lands on the same
		// pixels as without GLSL and the two drawings can be compared.
		const char *const vertex = "void main()\n{\n   gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;\n   gl_Position = ftransform();\n}\n";
		const auto fragment = [] (const char *sampler) {
			return std::string("uniform sampler2D ") + sampler + ";\nvoid main()\n{\n   gl_FragColor = texture2D(" + sampler + ", gl_TexCoord[0].st);\n}\n";
		};
		// Each set gets a working vertex shader, so "broken" fails at its fragment shader. The
		// bitmap sets' fragment files carry a suffix for the texture format, here direct RGB32;
		// the screen set's file has none.
		for (const char *name : { "identity", "copy", "screen", "broken" })
			std::ofstream(set(name) + ".vsh") << vertex;
		std::ofstream(set("identity") + "_rgb32_dir.fsh") << fragment("color_texture");
		std::ofstream(set("copy") + "_rgb32_dir.fsh") << fragment("mpass_texture");
		std::ofstream(set("screen") + ".fsh") << fragment("mpass_texture");
		std::ofstream(set("broken") + "_rgb32_dir.fsh") << "void main()\n{\n   gl_FragColor = nothing;\n}\n";
		video_config.gl_glsl = 1;
	}

	std::string set(const char *name) const { return *m_dir / name; }

	// the sets by slot, an empty name for "none", as the options give them
	static void use_sets(const std::vector<std::string> &bitmap_sets, const std::vector<std::string> &screen_sets = {})
	{
		// Slots keep their positions while the counts cover just the filled ones: { "", identity }
		// gives a count of 1 with the set in slot 1. A renderer picks this up when it is created,
		// so the call belongs before make_renderer().
		video_config.glsl_shader_vexo_count = video_config.glsl_shader_screen_count = 0;
		for (std::size_t i = 0; i < 10; ++i)
		{
			video_config.glsl_shader_vexo[i] = (i < bitmap_sets.size()) ? bitmap_sets[i] : std::string();
			video_config.glsl_shader_screen[i] = (i < screen_sets.size()) ? screen_sets[i] : std::string();
			video_config.glsl_shader_vexo_count += !video_config.glsl_shader_vexo[i].empty();
			video_config.glsl_shader_screen_count += !video_config.glsl_shader_screen[i].empty();
		}
	}

	// the window shows a 64 x 48 screen texture drawn four times its size, with its container's settings
	void show_screen_quad()
	{
		// List and bitmap are members because the window and the quad keep pointers to them after
		// this method returns.
		render_primitive_list &list = m_list;
		std::vector<u32> &bitmap = m_bitmap;
		bitmap.resize(64 * 48);
		for (int y = 0; y < 48; ++y)
			for (int x = 0; x < 64; ++x)
				bitmap[y * 64 + x] = u32((x * 4) << 16 | (y * 5) << 8 | ((x + y) * 2));
		// 256 x 192 pixels, so a texel covers a block of 4 x 4. Texel (4, 5) fills x 36 to 39 and
		// y 50 to 53, which is where the tests probe it.
		render_primitive &quad = add_prim(list, render_primitive::QUAD, { 20, 30, 276, 222 }, { 1, 1, 1, 1 }, BLENDMODE_NONE);
		quad.flags |= PRIMFLAG_SCREENTEX(1) | PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32);
		quad.texture = render_texinfo{ .base = bitmap.data(), .rowpixels = 64, .width = 64, .height = 48, .seqid = 1 };
		quad.texcoords = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
		quad.container = &m_machine.machine().render().ui_container();
		m_window->set_primitives(&list);
	}

	// the window's pixels after two frames (the second binds without an upload)
	std::vector<u32> drawn()
	{
		frame();
		frame();
		std::vector<u32> pixels;
		// Stored row by row from the top, so the pixel at (x, y) is entry y * 320 + x. The
		// comparisons depend on this layout.
		for (int y = 0; y < 240; ++y)
			for (int x = 0; x < 320; ++x)
				pixels.push_back(pixel(x, y));
		return pixels;
	}

	std::unique_ptr<vexo_test::temp_dir> m_dir;
	render_primitive_list m_list;
	std::vector<u32> m_bitmap;
};

// over the window, or with inset set only inside the quad that far from its edges
int largest_difference(const std::vector<u32> &a, const std::vector<u32> &b, int inset = -1)
{
	// The result is the largest difference of a single colour channel, not a sum. Both pictures
	// must have the same size, since the loop runs over the first and reads the second at the same
	// places; PassChains asserts this beforehand.
	int most = 0;
	for (std::size_t i = 0; i < a.size(); ++i)
	{
		const int x = int(i % 320), y = int(i / 320);
		// The numbers are the edges of the quad from show_screen_quad(). With an inset of 8, x
		// from 28 to 267 and y from 38 to 213 are compared, and the ground around the quad is left
		// out too.
		if ((inset >= 0) && ((x < 20 + inset) || (x >= 276 - inset) || (y < 30 + inset) || (y >= 222 - inset)))
			continue;
		for (int shift : { 0, 8, 16 })
			most = std::max(most, std::abs(int((a[i] >> shift) & 0xff) - int((b[i] >> shift) & 0xff)));
	}
	return most;
}

TEST_F(OglGlslOnX, PassChains)
{
	show_screen_quad();
	const std::vector<u32> &bitmap = m_bitmap;

	// the fixed-function drawing of the same quad, the reference
	video_config.gl_glsl = 0;
	make_renderer();
	const std::vector<u32> reference = drawn();
	// The reference is checked against the bitmap before anything is compared with it. Texel (4,
	// 5) is 0x101912 and is read at pixel (37, 51), one pixel inside its block.
	ASSERT_EQ(0xffffffu & bitmap[5 * 64 + 4], reference[(30 + 5 * 4 + 1) * 320 + 20 + 4 * 4 + 1]);

	struct row
	{
		const char *name;
		int filter;
		std::vector<std::string> bitmap_sets, screen_sets;   // by slot, empty for "none"
		// In these rows screen_pass comes to the index of the last bitmap program: 1 with two
		// bitmap sets, 0 with one bitmap and one screen set. The feature is 3 for sets from files
		// and the filter's own number for a built-in program.
		int programs, screen_pass, feature;
		int tolerance;   // against the reference
		std::vector<std::string> lines;   // verbose, in order
	};
	const std::string identity = set("identity"), copy = set("copy"), screen = set("screen");
	// A skipped slot does not count in the report: identity in the second slot is still filter 0.
	// A screen set without a bitmap set is refused, and the renderer falls back on the one
	// built-in program.
	const row rows[] = {
		{ "the built-in plain program", 0, {}, {}, 1, 0, 0, 1,
				{ "OpenGL: GLSL using shader filter 'plain', idx: 0, num 1 (vid filter: 0)\n" } },
		{ "the built-in bicubic program alone", 2, {}, {}, 1, 0, 2, 16,
				{ "OpenGL: GLSL using shader filter 'bicubic', idx: 2, num 1 (vid filter: 0)\n" } },
		{ "an identity set", 1, { identity }, {}, 1, 0, 3, 1,
				{ "OpenGL: GLSL using vexo bitmap shader filter 0: '" + identity + "'\n" } },
		{ "the second slot after a none", 1, { "", identity }, {}, 1, 0, 3, 1,
				{ "OpenGL: GLSL using vexo bitmap shader filter 0: '" + identity + "'\n" } },
		{ "two bitmap sets", 1, { copy, copy }, {}, 2, 1, 3, 1,
				{ "OpenGL: GLSL using vexo bitmap shader filter 1: '" + copy + "'\n", "GL texture: mpass vexo-bmp   2x 64x48 (pow2 64x48)\n" } },
		{ "a bitmap set and a screen set", 1, { identity }, { screen }, 2, 0, 3, 1,
				{ "OpenGL: GLSL using screen bitmap shader filter 1: '" + screen + "'\n", "GL texture: mpass vexo-bmp   2x 64x48 (pow2 64x48)\n",
				  "GL texture: mpass screen-bmp 2x 320x240 (pow2 320x240)\n" } },
		{ "screen sets without a bitmap set", 0, {}, { screen }, 1, 0, 0, 1,
				{ "OpenGL: GLSL cannot use screen bitmap shader without bitmap shader\n", "OpenGL: GLSL using shader filter 'plain', idx: 0, num 1" } },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.name);
		renderer_ogl::reset_process_state();
		// A fresh configuration drops what the row before left behind, and with it the values from
		// SetUp, which are therefore set again. use_sets() has to follow, or its slots would be
		// wiped.
		video_config = osd_video_config{};
		video_config.gl_vbo = video_config.gl_pbo = video_config.gl_texturerect = 1;
		video_config.beam_width = 1.0f;
		video_config.gl_glsl = 1;
		video_config.gl_glsl_filter = r.filter;
		use_sets(r.bitmap_sets, r.screen_sets);

		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		renderer_ogl &renderer = make_renderer();
		const std::vector<u32> pixels = drawn();
		const std::string text = capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
		EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
		EXPECT_TRUE(renderer.use_glsl());
		EXPECT_EQ(r.programs, renderer.program_count());
		EXPECT_EQ(r.screen_pass, renderer.screen_pass());
		EXPECT_EQ(r.feature, glsl_shader_feature);
		std::size_t at = 0;
		for (const std::string &line : r.lines)
		{
			// Each search starts where the last one matched, which checks the order as well. After
			// a line that is not found the position is npos, so the lines after it are reported
			// too.
			at = text.find(line, at);
			EXPECT_NE(std::string::npos, at) << line << " in\n" << text;
		}
		// Intermediate textures are needed once one program reads another's result, so a single
		// program must not create them.
		EXPECT_EQ(r.programs > 1, text.find("GL texture: mpass") != std::string::npos);
		ASSERT_EQ(reference.size(), pixels.size());
		// a smoothing filter blurs the quad's edges: compared two texels inside them
		EXPECT_LE(largest_difference(reference, pixels, (r.filter == 2) && (r.programs == 1) && r.bitmap_sets.empty() ? 8 : -1), r.tolerance);

		// a texture reset rebuilds the chain silently
		osd_output_capture again(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
		renderer.destroy_all_textures();
		frame();
		EXPECT_EQ(r.programs, renderer.program_count());
		EXPECT_EQ(std::string::npos, again.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("OpenGL: GLSL using"));
		EXPECT_EQ("", again.text(OSD_OUTPUT_CHANNEL_WARNING));
		// Done here so that no renderer is alive when the next round resets the process state.
		m_renderer.reset();
	}
	m_window->set_primitives(nullptr);
}

TEST_F(OglGlslOnX, SetsThatCannotLoadAndPrescale)
{
	// a set whose fragment shader fails is skipped with its error; the next one loads
	use_sets({ set("broken"), set("identity"), set("missing") });
	show_screen_quad();
	{
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
		renderer_ogl &renderer = make_renderer();
		frame();
		// The numbers in these messages are the slots, 0 and 2, not positions among the loaded
		// programs. The full text is compared, so the good set in slot 1 must not add an error.
		EXPECT_EQ("OpenGL: GLSL loading vexo bitmap shader 0 failed (" + set("broken") + ")\n"
				"OpenGL: GLSL loading vexo bitmap shader 2 failed (" + set("missing") + ")\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
		const std::string warnings = capture.text(OSD_OUTPUT_CHANNEL_WARNING);
		EXPECT_NE(std::string::npos, warnings.find("failed to process shader_file: " + set("broken") + "_rgb32_dir.fsh\n")) << warnings;
		// Here the vertex file is named, because it is opened first; the broken set gets past that
		// and is reported by its fragment file.
		EXPECT_NE(std::string::npos, warnings.find("cannot open shader_file: " + set("missing") + ".vsh\n")) << warnings;
		EXPECT_EQ(1, renderer.program_count());
		EXPECT_EQ(3, glsl_shader_feature);
	}

	// prescale 2 turns GLSL off
	m_renderer.reset();
	m_window->set_primitives(nullptr);
	make_window(2);
	m_window->set_primitives(&m_list);
	// The prescale message belongs to detection, which an earlier renderer of this test has
	// already done. Without the reset it would not be written again.
	renderer_ogl::reset_process_state();
	video_config.filter = 1;
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	renderer_ogl &renderer = make_renderer();
	frame();
	EXPECT_FALSE(renderer.use_glsl());
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_WARNING).find("OpenGL: GLSL supported, but disabled due to: prescale !=1 \n"));
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("OpenGL: using vid filter: 1\n"));
	// With GLSL off, the quad must have been given an ordinary texture. This looks up the entry
	// the frame made for the list's one quad.
	EXPECT_NE(TEXTURE_TYPE_SHADER, renderer.texture_find(*m_list.first())->kind);
	m_window->set_primitives(nullptr);
}

TEST_F(OglGlslOnX, TwoWindowsAndASecondRun)
{
	use_sets({ set("copy"), set("copy") });
	show_screen_quad();
	const std::vector<u32> &bitmap = m_bitmap;
	make_renderer();
	const std::vector<u32> first = drawn();
	EXPECT_EQ(0xffffffu & bitmap[5 * 64 + 4], first[(30 + 5 * 4 + 1) * 320 + 20 + 4 * 4 + 1]);

	// a second window of the process loads the sets again, silently, and both draw
	auto second_window = std::make_shared<renderer_test::fake_window>(m_machine.machine(), 320, 240, 1);
	second_window->set_primitives(&m_list);
	// Created directly and not through make_renderer(), which would destroy the first renderer.
	// Both have to be alive with their own programs.
	auto second = std::make_unique<renderer_ogl>(second_window);
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	ASSERT_EQ(0, second->create());
	SDL_PumpEvents();
	second->get_primitives();
	second->draw(0);
	EXPECT_EQ(2, second->program_count());
	EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_EQ(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("OpenGL: GLSL using"));
	glReadBuffer(GL_BACK);
	unsigned char rgba[4] = {};
	// Reads from the second renderer's context, left current by its draw. The pixel is (37, 51)
	// from the top again, which is GL row 240 - 1 - 51 = 188.
	glReadPixels(20 + 4 * 4 + 1, 240 - 1 - (30 + 5 * 4 + 1), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
	EXPECT_EQ(0xffffffu & bitmap[5 * 64 + 4], u32(rgba[0]) << 16 | u32(rgba[1]) << 8 | rgba[2]);
	second.reset();
	second_window->set_primitives(nullptr);

	// the first window keeps drawing; a second run of the renderer does as the first
	m_renderer->get_primitives();
	// Equal to the last bit, with no tolerance: the same renderer draws the same list. It fails if
	// the second window's drawing or its destruction left the first with the wrong context,
	// programs or textures.
	EXPECT_EQ(first, drawn());
	m_renderer.reset();
	// Clears the process-wide state between two renderers, as at the start of a new run, so the
	// sets are loaded from their files once more and must give the same picture.
	renderer_ogl::reset_process_state();
	make_renderer();
	EXPECT_EQ(first, drawn());
	m_window->set_primitives(nullptr);
}

} // anonymous namespace
