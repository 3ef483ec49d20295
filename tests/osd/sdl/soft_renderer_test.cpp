// The soft renderer in a real window on an X server (the window runs start
// one): what reaches the screen equals the rasteriser's drawing of the same
// list in memory, the clears after a resize, the placement of a centred image,
// the YUV texture sizes and a YUV mode the SDL renderer lacks. Skipped without
// an X display.
#include "drawsdl.h"
#include "render/rendersw.h"
#include "renderer_test_suite.h"

#include "emu_test_support.h"
#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class SoftRendererOnX : public renderer_test::x_window_test
{
protected:
	void TearDown() override
	{
		// the test's list has gone
		if (m_window)
			m_window->set_primitives(nullptr);
		m_renderer.reset();
		x_window_test::TearDown();
	}

	renderer_sdl1 &make_renderer()
	{
		m_renderer.reset();
		m_renderer = std::make_unique<renderer_sdl1>(m_window, 0);
		return *m_renderer;
	}

	// a frame as the window draws it
	void frame()
	{
		SDL_PumpEvents();
		m_renderer->get_primitives();
		m_renderer->draw(1);
	}

	std::unique_ptr<renderer_sdl1> m_renderer;
};

TEST_F(SoftRendererOnX, ScreenEqualsTheRasterisersDrawing)
{
	if (!vexo_test::have_command("ffmpeg"))
		GTEST_SKIP() << "ffmpeg is not installed";

	renderer_test::fixture_list fixture;
	render_primitive_list &list = fixture.list;
	m_window->set_primitives(&list);

	renderer_sdl1 &renderer = make_renderer();
	ASSERT_EQ(0, renderer.create());
	frame();

	// the renderer has rounded the bounds in place: drawing them again gives the same pixels
	std::vector<u32> expected(320 * 240, 0);
	software_renderer<u32, 0, 0, 0, 16, 8, 0>::draw_primitive_list(list, expected.data(), 320, 240, 320);

	// frames until the server shows one; only a fault takes a minute
	vexo_test::temp_dir dir("soft_renderer");
	const std::string output = dir / "screen.bgra";
	std::string screen;
	const auto seen_at = [&screen] (std::size_t i) { return u32(u8(screen[4 * i])) | u32(u8(screen[4 * i + 1])) << 8 | u32(u8(screen[4 * i + 2])) << 16; };
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	std::vector<std::size_t> mismatches;
	do
	{
		frame();
		const vexo_test::command_result result = vexo_test::run(util::string_format(
				"ffmpeg -v error -y -f x11grab -video_size 320x240 -i %s+0,0 -frames:v 1 -f rawvideo -pix_fmt bgra %s 2>&1",
				std::getenv("DISPLAY"), vexo_test::quote(output)));
		ASSERT_TRUE(result.ok()) << result.output;
		std::ifstream file(output, std::ios::binary);
		screen.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
		ASSERT_EQ(320U * 240U * 4U, screen.size());
		mismatches.clear();
		for (std::size_t i = 0; i < expected.size(); ++i)
			if (seen_at(i) != (expected[i] & 0xffffff))
				mismatches.push_back(i);
	}
	while (!mismatches.empty() && (std::chrono::steady_clock::now() < deadline));

	for (std::size_t k = 0; k < std::min<std::size_t>(mismatches.size(), 5); ++k)
	{
		const std::size_t i = mismatches[k];
		ADD_FAILURE() << "pixel " << (i % 320) << "," << (i / 320) << ": " << std::hex << seen_at(i) << " against " << (expected[i] & 0xffffff);
	}
	EXPECT_EQ(0U, mismatches.size());
}

TEST_F(SoftRendererOnX, ThreeFramesClearAfterEachRebuild)
{
	render_primitive_list list;
	m_window->set_primitives(&list);
	renderer_sdl1 &renderer = make_renderer();
	ASSERT_EQ(0, renderer.create());
	std::vector<int> clears;
	for (int i = 0; i < 5; ++i)
	{
		frame();
		clears.push_back(renderer.clear_frames());
	}
	EXPECT_EQ((std::vector<int>{ 2, 1, 0, 0, 0 }), clears);
	EXPECT_EQ(1, renderer.texture_builds());

	SDL_SetWindowSize(m_window->platform_window(), 400, 300);
	clears.clear();
	for (int i = 0; i < 4; ++i)
	{
		frame();
		clears.push_back(renderer.clear_frames());
	}
	EXPECT_EQ((std::vector<int>{ 2, 1, 0, 0 }), clears);
	EXPECT_EQ(2, renderer.texture_builds());
	EXPECT_EQ((osd_dim{ 400, 300 }), renderer.texture_size());
}

TEST_F(SoftRendererOnX, CentredImageAndPointerMapping)
{
	render_primitive_list list;
	m_window->set_primitives(&list);
	video_config.centerh = 1;
	renderer_sdl1 &renderer = make_renderer();
	ASSERT_EQ(0, renderer.create());
	frame();
	// the window grows after its target was laid out: the image is centred in it
	SDL_SetWindowSize(m_window->platform_window(), 400, 240);
	SDL_PumpEvents();
	renderer.draw(1);
	int x, y;
	EXPECT_FALSE(renderer.xy_to_render_target(39, 10, &x, &y));
	ASSERT_TRUE(renderer.xy_to_render_target(40, 10, &x, &y));
	EXPECT_EQ(0, x);
	EXPECT_EQ(10, y);
	EXPECT_FALSE(renderer.xy_to_render_target(360, 10, &x, &y));
}

TEST_F(SoftRendererOnX, YuvModes)
{
	render_primitive_list list;
	m_window->set_primitives(&list);
	video_config.scalemode = drawsdl_scale_mode("yv12x2");
	renderer_sdl1 &renderer = make_renderer();
	ASSERT_EQ(0, renderer.create());
	frame();
	EXPECT_EQ((osd_dim{ 640, 480 }), renderer.texture_size());
	EXPECT_EQ((osd_dim{ 320, 240 }), renderer.drawing_size());

	// SDL's software renderer takes no YUV texture: the mode is warned of
	// and the window drawn without one, as for a mode not in the list
	m_renderer.reset();
	SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
	video_config.scalemode = drawsdl_scale_mode("yuy2");
	renderer_sdl1 &software = make_renderer();
	{
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
		EXPECT_EQ(0, software.create());
		EXPECT_EQ("window: -scalemode yuy2 is not supported by SDL render driver software of -video soft; reverting to none\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	}
	EXPECT_EQ(0, video_config.scalemode);
	frame();
	SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
}

} // anonymous namespace
