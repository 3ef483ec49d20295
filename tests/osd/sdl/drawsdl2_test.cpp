// The SDL2 renderer. Without a window: the blend-mode mapping, the colour and
// alpha modulation on a texture of SDL's software renderer over a surface,
// and the candidate lists living across renderers until exit. In a real
// window on an X server (the window runs start one, else skipped): the
// scale-quality hint, the start-up report, the first conversion of each
// kind of texture, the records of the cache, the clears and cache after a
// resize, the pointer mapping, the format support message, the statistics
// at exit, and the screen against the soft renderer's.
#include "drawsdl.h"
#include "drawsdl2.h"
#include "renderer_test_capture.h"
#include "renderer_test_suite.h"

#include "emu_test_support.h"
#include "fatal_error_capture.h"
#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(Sdl2RendererTest, BlendModes)
{
	// warning is compared as the whole text of the warning channel. The last row feeds a mode
	// outside the table: 7 maps to SDL_BLENDMODE_NONE and is named in the message.
	struct row { int render, sdl; const char *warning; };
	const row rows[] = {
		{ BLENDMODE_NONE, SDL_BLENDMODE_NONE, "" },
		{ BLENDMODE_ALPHA, SDL_BLENDMODE_BLEND, "" },
		{ BLENDMODE_RGB_MULTIPLY, SDL_BLENDMODE_MOD, "" },
		{ BLENDMODE_ADD, SDL_BLENDMODE_ADD, "" },
		{ 7, SDL_BLENDMODE_NONE, "Unknown Blendmode 7" },
	};
	for (const row &r : rows)
	{
		// A capture for each row, opened before the mapping is called, so a warning counts only
		// against the row that caused it.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
		EXPECT_EQ(r.sdl, map_blendmode(r.render)) << r.render;
		EXPECT_EQ(r.warning, capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	}
}

TEST(Sdl2RendererTest, ColourAndAlphaModulation)
{
	// A software renderer draws into a plain surface, so this test needs neither a window nor an X
	// server.
	SDL_Surface *const surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
	ASSERT_TRUE(surface) << SDL_GetError();
	SDL_Renderer *const renderer = SDL_CreateSoftwareRenderer(surface);
	ASSERT_TRUE(renderer) << SDL_GetError();
	SDL_Texture *const texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 4, 4);
	ASSERT_TRUE(texture) << SDL_GetError();

	// render_color lists alpha first, while the expected bytes end with it: { 1.0, 0.5, 1.0, 1.0 }
	// is half red at full alpha, giving 127, 255, 255, 255.
	struct row { render_color color; Uint8 r, g, b, a; };
	// Channels are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 127, 0.25 gives
	// 63.75 and so 63. An alpha as small as 0.00005 gives alpha 0 and leaves the colour at 255
	// instead of scaling it. When all four are 1.0 or more the result is plain 255s, so 2.0 does
	// not wrap there.
	const row rows[] = {
		{ { 1.0f, 1.0f, 1.0f, 1.0f }, 255, 255, 255, 255 },
		{ { 1.0f, 0.5f, 1.0f, 1.0f }, 127, 255, 255, 255 },
		{ { 0.00005f, 0.5f, 0.5f, 0.5f }, 255, 255, 255, 0 },
		{ { 0.5f, 0.5f, 0.25f, 1.0f }, 127, 63, 255, 127 },
		{ { 2.0f, 1.0f, 1.0f, 1.0f }, 255, 255, 255, 255 },
		// past 1.0 on one channel only: 255 x 1.5 keeps its low 8 bits
		{ { 1.0f, 1.5f, 0.0f, 1.0f }, 126, 0, 255, 255 },
	};
	for (const row &r : rows)
	{
		// Odd starting values that no row expects: a channel that set_coloralphamode left alone
		// would show up as 1, 2, 3 or 4.
		SDL_SetTextureColorMod(texture, 1, 2, 3);
		SDL_SetTextureAlphaMod(texture, 4);
		texture_info::set_coloralphamode(texture, r.color);
		Uint8 red, green, blue, alpha;
		SDL_GetTextureColorMod(texture, &red, &green, &blue);
		SDL_GetTextureAlphaMod(texture, &alpha);
		// The bytes are compared as ints so that a failure prints numbers, not characters.
		EXPECT_EQ((std::vector<int>{ r.r, r.g, r.b, r.a }), (std::vector<int>{ red, green, blue, alpha }))
				<< r.color.a << " " << r.color.r << " " << r.color.g << " " << r.color.b;
	}
	// The texture belongs to the renderer and the renderer draws into the surface, so they are
	// released in the reverse order of their creation.
	SDL_DestroyTexture(texture);
	SDL_DestroyRenderer(renderer);
	SDL_FreeSurface(surface);
}

TEST(Sdl2RendererTest, ListsLiveAcrossRenderersUntilExit)
{
	// The lists are static and may be left over from an earlier test in this process. Dropping
	// them first makes the next constructor build them anew.
	renderer_sdl2::exit();
	ASSERT_FALSE(renderer_sdl2::blit_info_initialized());
	// No window and no create() call: the constructor alone is enough to build the lists.
	auto first = std::make_unique<renderer_sdl2>(nullptr, 0);
	ASSERT_TRUE(renderer_sdl2::blit_info_initialized());
	// blit_info returns the head of the list for that format. Planting figures in it makes the
	// node recognisable later, and gives exit() something to report.
	copy_info_t *const node = renderer_sdl2::blit_info(SDL_TEXFORMAT_RGB32);
	node->pixel_count = 90000;
	node->samples = 4;
	node->perf = 1234;

	// a full-screen toggle: a new renderer over the same lists
	first.reset();
	auto second = std::make_unique<renderer_sdl2>(nullptr, 0);
	// The same address and the same figure show that the second constructor kept the lists, with
	// their measurements, instead of building new ones.
	EXPECT_EQ(node, renderer_sdl2::blit_info(SDL_TEXFORMAT_RGB32));
	EXPECT_EQ(1234, node->perf);
	second.reset();

	// Opened only now, so the text below is from exit() alone. It is one line although the lists
	// hold other candidates: those without samples are not reported.
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	renderer_sdl2::exit();
	// the head of the RGB32 list is the last rotating row for all modes, blend first
	EXPECT_EQ("RGB32 -> RGB888 rot blendmode 0x01, 4 samples: 1234 KPixel/sec\n", capture.text(OSD_OUTPUT_CHANNEL_VERBOSE));
	EXPECT_FALSE(renderer_sdl2::blit_info_initialized());
	EXPECT_EQ(nullptr, renderer_sdl2::blit_info(SDL_TEXFORMAT_RGB32));

	// After exit() the next constructor builds fresh lists, so the planted 1234 and 90000 must be
	// gone from the head.
	renderer_sdl2 third(nullptr, 0);
	EXPECT_EQ(0, renderer_sdl2::blit_info(SDL_TEXFORMAT_RGB32)->perf);
	EXPECT_EQ(0U, renderer_sdl2::blit_info(SDL_TEXFORMAT_RGB32)->pixel_count);
	renderer_sdl2::exit();
}

// Fixture for the window tests. The base class supplies the window and this one owns the renderer
// drawing in it, so the renderer has to go before the window does.
class Sdl2RendererOnX : public renderer_test::x_window_test
{
protected:
	void SetUp() override
	{
		// Sample counts live in the static lists. Starting without them lets each test expect
		// exact counts and know which candidate is tried first.
		renderer_sdl2::exit();
		x_window_test::SetUp();
	}

	void TearDown() override
	{
		// the test's list has gone
		if (m_window)
			m_window->set_primitives(nullptr);
		// The order matters: the renderer goes while its window still exists, then the lists its
		// records point into, then the window in the base class. The driver hint is process-wide
		// and would otherwise pick the driver for the next test.
		m_renderer.reset();
		renderer_sdl2::exit();
		SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
		x_window_test::TearDown();
	}

	void make_window(int prescale)
	{
		// The old renderer is bound to the window about to be replaced, so it is dropped first.
		// Call make_renderer() again afterwards.
		m_renderer.reset();
		x_window_test::make_window(prescale);
	}

	renderer_sdl2 &make_renderer()
	{
		// Without this reset, make_unique would build the new renderer while the old one still
		// held the window, since the assignment frees the old one last.
		m_renderer.reset();
		m_renderer = std::make_unique<renderer_sdl2>(m_window, 0);
		// EXPECT, not ASSERT: an ASSERT returns without a value, which a function returning a
		// reference cannot do.
		EXPECT_EQ(0, m_renderer->create());
		return *m_renderer;
	}

	void frame()
	{
		// Events are pumped first so that SDL has taken in a pending resize before the frame reads
		// the window's size.
		SDL_PumpEvents();
		m_renderer->get_primitives();
		m_renderer->draw(1);
	}

	std::vector<const texture_info *> records() const
	{
		// Follows the next pointers from the head, so the newest record comes first. The pointers
		// are the renderer's own and end with it.
		std::vector<const texture_info *> result;
		for (const texture_info *texture = m_renderer->textures(); texture; texture = texture->next)
			result.push_back(texture);
		return result;
	}

	std::unique_ptr<renderer_sdl2> m_renderer;
	// Not owned. It can point at either kind of renderer, and is set back to null before that
	// renderer is destroyed.
	osd_renderer *m_renderer_base = nullptr;  // the one a capture draws through
};

// one textured quad over the whole 320 x 240 window
render_primitive &add_quad(render_primitive_list &list, void *base, u32 width, u32 height, u32 flags, const render_quad_texuv &texcoords = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } })
{
	render_primitive &quad = *list.alloc(render_primitive::QUAD);
	quad.bounds = { 0, 0, 320, 240 };
	quad.flags = flags;
	// The rows are packed without padding, so base must hold width x height texels. seqid is 1 for
	// every quad and stays so from frame to frame.
	quad.texture = render_texinfo{ .base = base, .rowpixels = width, .width = width, .height = height, .seqid = 1 };
	quad.texcoords = texcoords;
	list.append(quad);
	// The primitive stays in the list, so a caller can still change it through this reference, as
	// the fill in RecordsOfTheCache does.
	return quad;
}

TEST_F(Sdl2RendererOnX, StartUpReportAndScaleQuality)
{
	// The report names the driver and its flags, so the driver is fixed before the renderer is
	// created.
	SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
	video_config.filter = 1;
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	renderer_sdl2 &renderer = make_renderer();
	EXPECT_STREQ("1", SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY));
	// A new renderer owes three cleared frames; no frame has been drawn yet to take one off.
	EXPECT_EQ(3, renderer.clear_frames());
	EXPECT_EQ("Leave renderer_sdl2::create\nwindow: using renderer software\nrenderer: flag SDL_RENDERER_SOFTWARE\nrenderer: flag SDL_RENDERER_PRESENTVSYNC\nrenderer: flag SDL_RENDERER_TARGETTEXTURE\n",
			capture.text(OSD_OUTPUT_CHANNEL_VERBOSE));

	// The filter setting reaches SDL's hint when a renderer is created, so the change needs a new
	// renderer to show.
	video_config.filter = 0;
	make_renderer();
	EXPECT_STREQ("0", SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY));
}

TEST_F(Sdl2RendererOnX, FormatSupportAskedOncePerRenderer)
{
	renderer_sdl2 &renderer = make_renderer();
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	EXPECT_EQ(1, renderer.RendererSupportsFormat(SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, "ARGB8888"));
	// The first refusal writes two messages and the answer is remembered: the second question
	// gives 0 again without adding to the count of 2. The supported format writes nothing.
	EXPECT_EQ(0, renderer.RendererSupportsFormat(SDL_PIXELFORMAT_INDEX8, SDL_TEXTUREACCESS_STREAMING, "INDEX8"));
	EXPECT_EQ(0, renderer.RendererSupportsFormat(SDL_PIXELFORMAT_INDEX8, SDL_TEXTUREACCESS_STREAMING, "INDEX8"));
	const std::string said = capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
	// Only the start and the end are pinned, because SDL's own error text stands between them.
	EXPECT_EQ(0U, said.find("Pixelformat <INDEX8> error ")) << said;
	EXPECT_NE(std::string::npos, said.find(" \nPixelformat <INDEX8> not supported\n")) << said;
	EXPECT_EQ(2, capture.count(OSD_OUTPUT_CHANNEL_VERBOSE));

	// a new renderer asks again
	renderer_sdl2 &next = make_renderer();
	osd_output_capture again(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	EXPECT_EQ(0, next.RendererSupportsFormat(SDL_PIXELFORMAT_INDEX8, SDL_TEXTUREACCESS_STREAMING, "INDEX8"));
	EXPECT_EQ(2, again.count(OSD_OUTPUT_CHANNEL_VERBOSE));
}

TEST_F(Sdl2RendererOnX, FirstConversionOfEachTexture)
{
	// Sized for the 32-bit formats; the YUY16 row reads 16-bit texels and uses only half of it.
	std::vector<u32> texels(32 * 16, 0x80ff8040);
	// The target format follows from the flags: ARGB32 drawn with alpha blending keeps its alpha
	// in ARGB8888, while the same texels without blending go to RGB888. A flip moves the choice to
	// a rotating kernel.
	struct row { u32 flags; const blit_base *kernel; Uint32 sdl_format; };
	const row rows[] = {
		{ PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32) | PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA), &texcopy_argb32_argb32, SDL_PIXELFORMAT_ARGB8888 },
		{ PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32), &texcopy_argb32_rgb32, SDL_PIXELFORMAT_RGB888 },
		{ PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32), &texcopy_rgb32_rgb32, SDL_PIXELFORMAT_RGB888 },
		// the last straight row of YUY16's in the table comes first
		{ PRIMFLAG_TEXFORMAT(TEXFORMAT_YUY16), &texcopy_yuv16_argb32, SDL_PIXELFORMAT_RGB888 },
		{ PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32) | PRIMFLAG_TEXORIENT(ORIENTATION_FLIP_X), &texcopy_rot_argb32_rgb32, SDL_PIXELFORMAT_RGB888 },
	};
	for (const row &r : rows)
	{
		render_primitive_list list;
		add_quad(list, texels.data(), 32, 16, r.flags);
		m_window->set_primitives(&list);
		make_renderer();
		frame();
		ASSERT_EQ(1, m_renderer->texture_count()) << r.flags;
		const texture_info &record = *m_renderer->textures();
		ASSERT_TRUE(record.copy_info);
		EXPECT_EQ(r.kernel, record.copy_info->kernel) << r.flags;
		EXPECT_EQ(r.sdl_format, record.copy_info->sdl_format) << r.flags;
		// The lists are kept between rows, so a count of 1 also shows that no earlier row used
		// this candidate.
		EXPECT_EQ(1, record.copy_info->samples);
		// 512 pixels: the converted size is the texture's, not that of the 320 x 240 quad it is
		// stretched over.
		EXPECT_EQ(32 * 16, m_renderer->last_blit_pixels());
		// The list is local to this round, so the window must let go of it before the next one.
		m_renderer.reset();
		m_window->set_primitives(nullptr);
	}
}

TEST_F(Sdl2RendererOnX, RecordsOfTheCache)
{
	std::vector<u32> texels(40 * 30, 0xff204060);
	render_primitive_list list;
	add_quad(list, texels.data(), 40, 30, PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32));
	// swapped left and right: mirrored at the same size
	add_quad(list, texels.data(), 40, 30, PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32), { { 1, 0 }, { 0, 0 }, { 1, 1 }, { 0, 1 } });
	// the same texture blended: a record of its own
	add_quad(list, texels.data(), 40, 30, PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32) | PRIMFLAG_BLENDMODE(BLENDMODE_ADD));
	// a quarter turn
	add_quad(list, texels.data(), 40, 30, PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32), { { 0, 1 }, { 0, 0 }, { 1, 1 }, { 1, 0 } });
	// no texture: a fill, no record
	render_primitive &fill = add_quad(list, nullptr, 0, 0, 0);
	fill.bounds = { 300, 200, 310, 210 };
	fill.color = { 1.0f, 1.0f, 0.0f, 1.0f };
	m_window->set_primitives(&list);
	SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
	make_renderer();
	frame();
	// The second frame must find the records of the first: there are still four afterwards, each
	// with two samples.
	frame();

	// new records go to the head
	const std::vector<const texture_info *> cache = records();
	// Five primitives but four records, as the fill has none. The indices below run backwards
	// because the last quad drawn is at the head.
	ASSERT_EQ(4U, cache.size());
	const texture_info &plain = *cache[3], &mirrored = *cache[2], &added = *cache[1], &turned = *cache[0];
	EXPECT_FALSE(plain.is_rotated);
	// Steps are 16.16 fixed point: 65536 is one texel per pixel, and -65536 walks the row from
	// right to left. is_rotated means more than a turn: the mirrored copy has it too, since it
	// cannot be copied straight.
	EXPECT_EQ(65536, plain.setup.dudx);
	EXPECT_TRUE(mirrored.is_rotated);
	EXPECT_EQ(-65536, mirrored.setup.dudx);
	EXPECT_EQ(40, mirrored.setup.width);
	EXPECT_EQ(30, mirrored.setup.height);
	EXPECT_EQ(SDL_BLENDMODE_ADD, added.sdl_blend_mode);
	EXPECT_FALSE(added.is_rotated);
	EXPECT_TRUE(turned.is_rotated);
	// In a quarter turn a step to the right moves along v. Here v falls from 1 to 0 across the top
	// edge, hence the minus sign, and 40 x 30 becomes 30 x 40.
	EXPECT_EQ(-65536, turned.setup.dvdx);
	EXPECT_EQ(30, turned.setup.width);
	EXPECT_EQ(40, turned.setup.height);
	// the mirrored quad measured its candidate first, so the turned one tries the next unmeasured one
	EXPECT_EQ(&texcopy_rot_argb32_argb32, mirrored.copy_info->kernel);
	EXPECT_EQ(&texcopy_rot_rgb32_argb32, turned.copy_info->kernel);
	for (const texture_info *record : cache)
		EXPECT_EQ(2, record->copy_info->samples);
	// The count covers the last frame alone: 4 x 1200 = 4800, not the 9600 of both frames.
	EXPECT_EQ(4 * 40 * 30, m_renderer->last_blit_pixels());

	// the fill is in the primitive's colour: magenta at full alpha
	SDL_Rect const pixel = { 305, 205, 1, 1 };
	u32 seen = 0;
	ASSERT_EQ(0, SDL_RenderReadPixels(m_renderer->sdl_renderer(), &pixel, SDL_PIXELFORMAT_ARGB8888, &seen, 4)) << SDL_GetError();
	// The alpha byte is masked off; only the colour is compared.
	EXPECT_EQ(0xff00ffU, seen & 0xffffff);
}

TEST_F(Sdl2RendererOnX, EnlargedScreenTexture)
{
	// The prescale belongs to the window, so the window is made again before the renderer.
	make_window(2);
	std::vector<u16> texels(30 * 20, 0x8010);
	render_primitive_list list;
	add_quad(list, texels.data(), 30, 20, PRIMFLAG_TEXFORMAT(TEXFORMAT_YUY16) | PRIMFLAG_SCREENTEX(1));
	m_window->set_primitives(&list);
	make_renderer();
	frame();
	ASSERT_EQ(1, m_renderer->texture_count());
	const texture_info &record = *m_renderer->textures();
	// At prescale 2 each texel covers two pixels, so the step is 65536 / 2 = 32768 and 30 x 20
	// grows to 60 x 40.
	EXPECT_EQ(32768, record.setup.dudx);
	EXPECT_EQ(32768, record.setup.dvdy);
	EXPECT_EQ(60, record.setup.width);
	EXPECT_EQ(40, record.setup.height);
	// The quad is upright, yet a step of half a texel rules out a straight copy, so it takes a
	// rotating kernel.
	EXPECT_TRUE(record.is_rotated);
	ASSERT_TRUE(record.copy_info);
	EXPECT_EQ(&texcopy_rot_yuv16_argb32rot, record.copy_info->kernel);
}

TEST_F(Sdl2RendererOnX, ResizeEmptiesTheCacheAndClearsThreeFrames)
{
	renderer_test::fixture_list fixture;
	render_primitive_list empty;
	m_window->set_primitives(&fixture.list);
	renderer_sdl2 &renderer = make_renderer();
	std::vector<int> clears;
	for (int i = 0; i < 4; ++i)
	{
		frame();
		clears.push_back(renderer.clear_frames());
	}
	// The counter starts at 3, drops by one a frame and stops at 0.
	EXPECT_EQ((std::vector<int>{ 2, 1, 0, 0 }), clears);
	EXPECT_EQ(1, renderer.texture_count());
	// at an unchanged size the record stays
	m_window->set_primitives(&empty);
	// A frame without quads does not remove the unused record, so the loss below is due to the
	// resize.
	frame();
	EXPECT_EQ(1, renderer.texture_count());

	SDL_Rect const quarter = { 0, 0, 160, 120 };
	// A viewport deliberately left at a quarter of the window: the resize has to set it to the
	// full 400 x 300 again.
	SDL_RenderSetViewport(renderer.sdl_renderer(), &quarter);
	SDL_SetWindowSize(m_window->platform_window(), 400, 300);
	clears.clear();
	for (int i = 0; i < 4; ++i)
	{
		frame();
		clears.push_back(renderer.clear_frames());
		// The window still has the empty list, so nothing refills the cache in the frame that
		// empties it.
		if (i == 0)
		{
			EXPECT_EQ(0, renderer.texture_count());
		}
	}
	EXPECT_EQ((std::vector<int>{ 2, 1, 0, 0 }), clears);
	SDL_Rect viewport;
	SDL_RenderGetViewport(renderer.sdl_renderer(), &viewport);
	EXPECT_EQ(400, viewport.w);
	EXPECT_EQ(300, viewport.h);
	EXPECT_EQ((osd_dim{ 400, 300 }), renderer.blit_dim());
}

TEST_F(Sdl2RendererOnX, CentredImageAndPointerMapping)
{
	render_primitive_list list;
	m_window->set_primitives(&list);
	video_config.centerh = 1;
	renderer_sdl2 &renderer = make_renderer();
	frame();
	// the window grows after its target was laid out: the image is centred in it
	SDL_SetWindowSize(m_window->platform_window(), 400, 240);
	SDL_PumpEvents();
	// draw() without get_primitives(), unlike frame(): the target stays 320 wide in a window of
	// 400, leaving (400 - 320) / 2 = 40 pixels on each side.
	renderer.draw(1);
	int x = 0, y = 0;
	// The position is written even when the point is outside: 10 - 40 = -30. Inside runs from 40,
	// which maps to 0, up to 359; 360 would map to 320, one past the last column.
	EXPECT_FALSE(renderer.xy_to_render_target(10, 10, &x, &y));
	EXPECT_EQ(-30, x);
	EXPECT_EQ(10, y);
	EXPECT_FALSE(renderer.xy_to_render_target(39, 10, &x, &y));
	ASSERT_TRUE(renderer.xy_to_render_target(40, 10, &x, &y));
	EXPECT_EQ(0, x);
	EXPECT_FALSE(renderer.xy_to_render_target(360, 10, &x, &y));
}

TEST_F(Sdl2RendererOnX, StatisticsAtExit)
{
	std::vector<u32> texels(200 * 200, 0xff102030);
	render_primitive_list list;
	add_quad(list, texels.data(), 200, 200, PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32));
	m_window->set_primitives(&list);
	make_renderer();
	for (int i = 0; i < 3; ++i)
		frame();
	const copy_info_t &used = *m_renderer->textures()->copy_info;
	// One sample a frame, although the quad's seqid does not change: 3 frames of 200 x 200 pixels.
	EXPECT_EQ(3, used.samples);
	EXPECT_EQ(3U * 40000U, used.pixel_count);
	// The figures are in the static lists, so they outlast the renderer and exit() can still
	// report them.
	m_renderer.reset();

	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	renderer_sdl2::exit();
	const std::string said = capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
	EXPECT_EQ(0U, said.find("RGB32 -> RGB888 norot blendmode 0x00, 3 samples: ")) << said;
	// The speed depends on the machine and is left open. The ending is 12 characters long, and
	// finding it first at size - 12 means the text holds just one such line.
	EXPECT_EQ(said.size() - 12, said.find(" KPixel/sec\n")) << said;
	EXPECT_EQ(1, capture.count(OSD_OUTPUT_CHANNEL_VERBOSE));
}

TEST_F(Sdl2RendererOnX, QuadsThatCannotBeDrawnAreSkipped)
{
	std::vector<u32> texels(16 * 16, 0xffffffff);
	// The error is matched only at its start, since SDL's own text may follow it.
	struct row { u32 flags; render_quad_texuv texcoords; const char *warning, *error; };
	const row rows[] = {
		{ PRIMFLAG_TEXFORMAT(7), { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } }, "", "Unknown textureformat 7\n" },
		{ PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32), { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } }, "Trying to create texture with zero dim\n",
				"Error creating texture: 0 x 0, pixelformat RGB888 error: " },
	};
	for (const row &r : rows)
	{
		render_primitive_list list;
		add_quad(list, texels.data(), 16, 16, r.flags, r.texcoords);
		m_window->set_primitives(&list);
		make_renderer();
		// Opened after create(), so only the messages of the two frames are counted.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		frame();
		frame();
		EXPECT_EQ(r.warning, capture.text(OSD_OUTPUT_CHANNEL_WARNING));
		EXPECT_EQ(0U, capture.text(OSD_OUTPUT_CHANNEL_ERROR).find(r.error)) << capture.text(OSD_OUTPUT_CHANNEL_ERROR);
		// Two frames but one error: the failed texture stays in the cache as an unusable record,
		// so the second frame finds it and neither tries nor reports again.
		EXPECT_EQ(1, capture.count(OSD_OUTPUT_CHANNEL_ERROR));
		ASSERT_EQ(1, m_renderer->texture_count());
		EXPECT_FALSE(m_renderer->textures()->usable());
		EXPECT_EQ(0, m_renderer->last_blit_pixels());
		m_window->set_primitives(nullptr);
		m_renderer.reset();
	}

	// a primitive of no known type ends the frame
	render_primitive_list list;
	list.append(*list.alloc(render_primitive::INVALID));
	m_window->set_primitives(&list);
	make_renderer();
	EXPECT_EQ("Unexpected render_primitive type\n", vexo_test::fatal_text([this] { frame(); }));
}

TEST_F(Sdl2RendererOnX, EveryHundredAndTwentyEighthQuadReranks)
{
	std::vector<u32> texels(40 * 30, 0xff204060);
	render_primitive_list list;
	add_quad(list, texels.data(), 40, 30, PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32));
	m_window->set_primitives(&list);
	SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
	make_renderer();
	// One quad a frame, so this stops just short of the 128th quad.
	for (int i = 0; i < 127; ++i)
		frame();
	ASSERT_EQ(1, m_renderer->texture_count());
	// Points into the static lists, not into the cache, so it stays good when another record
	// becomes the head.
	const copy_info_t *const first = m_renderer->textures()->copy_info;
	EXPECT_EQ(&texcopy_rgb32_rgb32, first->kernel);
	EXPECT_EQ(127, first->samples);

	// the other candidate is still unmeasured, so it is preferred now: a new record at the head
	frame();
	ASSERT_EQ(2, m_renderer->texture_count());
	EXPECT_EQ(&texcopy_rgb32_argb32, m_renderer->textures()->copy_info->kernel);
	EXPECT_EQ(1, m_renderer->textures()->copy_info->samples);
	// The old record stays in the cache but is no longer drawn, so its candidate keeps 127 samples
	// while the new one gathers its own.
	EXPECT_EQ(127, first->samples);
	frame();
	EXPECT_EQ(2, m_renderer->texture_count());
	EXPECT_EQ(2, m_renderer->textures()->copy_info->samples);
}

TEST_F(Sdl2RendererOnX, ScreenAgainstTheSoftRenderer)
{
	if (!vexo_test::have_command("import") || !vexo_test::have_command("compare"))
		GTEST_SKIP() << "ImageMagick is not installed";
	vexo_test::temp_dir dir("sdl2_renderer");
	// Draws through the base pointer so that the same capture code serves both renderers.
	// m_renderer_base must be set before the first call.
	const auto draw_once = [this] { SDL_PumpEvents(); m_renderer_base->get_primitives(); m_renderer_base->draw(1); };

	// the soft renderer's drawing, the reference
	std::string soft;
	{
		// Declared before the renderer, so it is destroyed after it. The window lets go of the
		// list at the end of the block, before either goes.
		renderer_test::fixture_list fixture;
		m_window->set_primitives(&fixture.list);
		auto renderer = std::make_unique<renderer_sdl1>(m_window, 0);
		ASSERT_EQ(0, renderer->create());
		m_renderer_base = renderer.get();
		soft = renderer_test::settled_capture(draw_once, dir / "soft.rgb");
		m_renderer_base = nullptr;
		m_window->set_primitives(nullptr);
	}
	ASSERT_FALSE(soft.empty()) << "the soft renderer's window never settled";

	for (const char *driver : { "software", "opengl" })
	{
		// SDL reads the hint when the renderer is created, so it comes before make_renderer().
		SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
		renderer_test::fixture_list fixture;
		m_window->set_primitives(&fixture.list);
		renderer_sdl2 &renderer = make_renderer();
		SDL_RendererInfo info;
		ASSERT_EQ(0, SDL_GetRendererInfo(renderer.sdl_renderer(), &info));
		// The hint is only a wish and SDL may fall back to another driver. Without this check one
		// driver could be compared twice under two names.
		ASSERT_STREQ(driver, info.name);
		m_renderer_base = &renderer;
		const std::string path = dir / (std::string(driver) + ".rgb");
		const std::string accel = renderer_test::settled_capture(draw_once, path);
		m_renderer_base = nullptr;
		ASSERT_FALSE(accel.empty()) << driver << ": the window never settled";

		// Each capture is passed both as bytes and as the path of its file; soft.rgb is still
		// there because dir lives until the test ends.
		const double pixels = renderer_test::expect_close_to_soft(driver, accel, path, soft, dir / "soft.rgb");
		std::printf("%s against soft: %.0f pixels differ past 2%%\n", driver, pixels);
		m_renderer.reset();
		m_window->set_primitives(nullptr);
	}
}

} // anonymous namespace
