// The OpenGL renderer in a real GL window on an X server (the window runs
// start one on Mesa, else skipped): the creation report against glxinfo's
// view of the same display, the capability switches the options and the
// environment steer, the line and point batches by pixels, the centring
// offsets and the pointer mapping, the clears after a resize.
#include "drawogl.h"
#include "osd_opengl.h"
#include "renderer_test_suite.h"

#include "emu_test_support.h"
#include "fatal_error_capture.h"
#include "osd_output_capture.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

class OglRendererOnX : public renderer_test::x_window_test
{
protected:
	void SetUp() override
	{
		renderer_ogl::reset_process_state();
		x_window_test::SetUp();
		video_config.gl_vbo = 1;
		video_config.gl_pbo = 1;
		video_config.gl_texturerect = 1;
		video_config.beam_width = 1.0f;
	}

	void TearDown() override
	{
		if (m_window)
			m_window->set_primitives(nullptr);
		m_renderer.reset();
		unsetenv("SDLVEXO_VMWARE");
		renderer_ogl::reset_process_state();
		x_window_test::TearDown();
	}

	// a renderer created on the test window, in place of the last one
	renderer_ogl &make_renderer()
	{
		m_renderer = std::make_unique<renderer_ogl>(m_window);
		const int created = m_renderer->create();
		EXPECT_EQ(0, created);
		return *m_renderer;
	}

	// lays out and draws one frame, as the window does each update
	void frame()
	{
		SDL_PumpEvents();
		m_renderer->get_primitives();
		m_renderer->draw(0);
	}

	// the pixel at (x, y) of the frame just shown, as 0xRRGGBB: Mesa's
	// software GL keeps the back buffer's content through a swap
	u32 pixel(int x, int y)
	{
		glReadBuffer(GL_BACK);
		unsigned char rgba[4] = {};
		glReadPixels(x, 240 - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
		return u32(rgba[0]) << 16 | u32(rgba[1]) << 8 | rgba[2];
	}

	std::unique_ptr<renderer_ogl> m_renderer;
};

render_primitive &add_prim(render_primitive_list &list, render_primitive::primitive_type type, render_bounds bounds, render_color color, int blend, float width = 1.0f)
{
	render_primitive &prim = *list.alloc(type);
	prim.bounds = bounds;
	prim.color = color;
	prim.flags = PRIMFLAG_BLENDMODE(u32(blend));
	prim.width = width;
	list.append(prim);
	return prim;
}

// "OpenGL vendor string: ..." and the like from glxinfo -B on this display
std::string glxinfo_value(const std::string &report, const std::string &key)
{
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
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	renderer_ogl &renderer = make_renderer();
	const std::string text = capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);

	const std::string basic = vexo_test::run_command("glxinfo -B");
	const std::string vendor = glxinfo_value(basic, "OpenGL vendor string: ");
	const std::string name = glxinfo_value(basic, "OpenGL renderer string: ");
	const std::string version = glxinfo_value(basic, "OpenGL version string: ");
	ASSERT_FALSE(vendor.empty()) << basic;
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
	EXPECT_EQ(has("GL_ARB_vertex_buffer_object") && has("GL_ARB_pixel_buffer_object"), reported("OpenGL: pixel buffers supported\n"));
	EXPECT_EQ(has("GL_EXT_framebuffer_object"), reported("OpenGL: framebuffer object supported\n"));
	EXPECT_EQ(has("GL_ARB_vertex_buffer_object"), renderer.use_vbo());
	EXPECT_EQ(has("GL_EXT_framebuffer_object"), renderer.use_fbo());

	// a second renderer of the process detects silently
	osd_output_capture again(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	make_renderer();
	EXPECT_EQ("Leave renderer_ogl::create\n", again.text(OSD_OUTPUT_CHANNEL_VERBOSE));
}

TEST_F(OglRendererOnX, OptionsAndEnvironmentSteerTheSwitches)
{
	struct row
	{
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
		renderer_ogl::reset_process_state();
		video_config.gl_vbo = r.vbo;
		video_config.gl_pbo = r.pbo;
		video_config.gl_forcepow2texture = r.pow2;
		video_config.gl_texturerect = r.rect;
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
		add_prim(list, render_primitive::LINE, { 10, 20.5f, 300, 20.5f }, { 1, 1, 0, 0 }, BLENDMODE_NONE, 3);
		if (split)
			add_prim(list, render_primitive::LINE, { 150.5f, 150.5f, 150.5f, 150.5f }, { 1, 1, 1, 1 }, BLENDMODE_NONE);
		add_prim(list, render_primitive::LINE, { 10, 60.5f, 300, 60.5f }, { 1, 0, 1, 0 }, BLENDMODE_ADD, 3);
		m_window->set_primitives(&list);
		make_renderer();
		frame();
		EXPECT_EQ(0xff0000u, pixel(100, 20));
		const u32 green = pixel(100, 60);
		EXPECT_EQ(split ? 0xffu : 0u, green & 0xff) << std::hex << green;
		EXPECT_GE((green >> 8) & 0xff, 0xf0u) << std::hex << green;
		if (split)
		{
			EXPECT_EQ(0xffffffu, pixel(150, 150));  // the zero-length line, a point
		}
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
	EXPECT_EQ(0xffffffu, pixel(0, 0));
	int x = -1, y = -1;
	EXPECT_TRUE(renderer.xy_to_render_target(50, 30, &x, &y));
	EXPECT_EQ(50, x);
	EXPECT_EQ(30, y);

	// the blit size stays from the last layout while the window grows by 100
	renderer.get_primitives();
	SDL_SetWindowSize(m_window->platform_window(), 420, 240);
	if (m_window->get_size().width != 420)
		GTEST_SKIP() << "the window manager kept the size";
	renderer.draw(1);
	EXPECT_TRUE(renderer.xy_to_render_target(50, 0, &x, &y));
	EXPECT_EQ(0, x);
	EXPECT_EQ(0, y);
	EXPECT_FALSE(renderer.xy_to_render_target(49, 0, &x, &y));
	EXPECT_EQ(-1, x);
	EXPECT_FALSE(renderer.xy_to_render_target(370, 0, &x, &y));
	m_window->set_primitives(nullptr);
}

TEST_F(OglRendererOnX, ResizeClearsThreeFramesAndVectorScreensEveryFrame)
{
	render_primitive_list list;
	m_window->set_primitives(&list);
	renderer_ogl &renderer = make_renderer();
	EXPECT_EQ(0, renderer.clear_frames());
	frame();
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
	EXPECT_EQ(-2, renderer.clear_frames());
	m_window->set_primitives(nullptr);
}

TEST_F(OglRendererOnX, UnknownPrimitiveEndsTheFrame)
{
	render_primitive_list list;
	list.append(*list.alloc(render_primitive::INVALID));
	m_window->set_primitives(&list);
	make_renderer();
	EXPECT_EQ("Unexpected render_primitive type", vexo_test::fatal_text([this] { frame(); }));
	m_window->set_primitives(nullptr);
}

} // anonymous namespace
