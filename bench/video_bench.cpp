// The software renderer on a 640 x 480 xRGB destination, each quad beside
// the plain loop over the same data (a fill, a copy, a palette lookup);
// bilinear and blended quads and lines in pixels or lines per second; the
// beam queries the GPU makes on every status read; and one frame of the
// empty system; and each quad variant from 320 x 240 onto 1280 x 960 in every
// destination layout of the host textures, the copies beside a plain loop.
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/schedule.h"
#include "render/render.h"
#include "render/rendersw.h"
#include "video/screen.h"
#include "video/video.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Times the software renderer against plain loops over the same pixels, and also screen queries
// and whole frames on a running machine. A frame object supplies seeded random textures, a palette
// and quads that point into them; the 640 x 480 quad benchmarks hand such a quad to a shared
// timing loop that counts pixels. The empty system starts a machine without a window for the
// screen and frame benchmarks. The upscaling benchmarks are templates over a destination layout,
// and a static initialiser registers them by name for each layout.
extern const game_driver driver____empty;

namespace {
namespace video_bench {

using xrgb = software_renderer<u32, 0, 0, 0, 16, 8, 0, false, false>;
using xrgb_bilinear = software_renderer<u32, 0, 0, 0, 16, 8, 0, false, true>;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr render_color WHITE = { 1.0f, 1.0f, 1.0f, 1.0f };

// random texels of a texture, by default as large as the destination
struct frame
{
	// The palette has 65536 entries, so every 16-bit index is in range. Both kinds of texel are
	// made for each frame, which lets it serve direct and palette quads alike.
	explicit frame(int texture_width = WIDTH, int texture_height = HEIGHT, int dest_width = WIDTH, int dest_height = HEIGHT)
		: width(texture_width)
		, height(texture_height)
		, bounds{ 0, 0, float(dest_width), float(dest_height) }
		, dest(std::size_t(dest_width) * dest_height, 0)
		, texels(std::size_t(texture_width) * texture_height)
		, indexes(std::size_t(texture_width) * texture_height)
		, palette(65536)
	{
		// One generator with a fixed seed fills the three arrays in turn, so their contents repeat
		// on every run; changing a size or the order changes the data that follows.
		std::mt19937 random(7);
		for (u32 &texel : texels)
			texel = u32(random());
		for (u16 &index : indexes)
			index = u16(random());
		for (rgb_t &colour : palette)
			colour = rgb_t(u32(random()));
	}

	// the whole destination
	render_primitive quad(u32 flags, render_color color = WHITE, bool indexed = false) const
	{
		// The primitive points into this frame's vectors, so the frame has to outlive it. Without
		// a texture format in the flags the texture fields are left alone; a caller that wants
		// only part of the texture sets the coordinates afterwards.
		render_primitive prim;
		prim.type = render_primitive::QUAD;
		prim.bounds = bounds;
		prim.color = color;
		prim.flags = flags;
		if (flags & PRIMFLAG_TEXFORMAT_MASK)
		{
			// indexed has to agree with the format in flags: true for 16-bit texels, false for
			// 32-bit ones.
			prim.texture.base = indexed ? const_cast<u16 *>(indexes.data()) : static_cast<void *>(const_cast<u32 *>(texels.data()));
			prim.texture.rowpixels = u32(width);
			prim.texture.width = u32(width);
			prim.texture.height = u32(height);
			prim.texture.palette = indexed ? palette.data() : nullptr;
		}
		return prim;
	}

	int width, height;
	render_bounds bounds;
	std::vector<u32> dest;
	std::vector<u32> texels;
	std::vector<u16> indexes;
	std::vector<rgb_t> palette;
};

void pixels_per_iteration(benchmark::State &state)
{
	// 307,200 items an iteration, which is right only for benchmarks that cover the whole
	// destination once.
	state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

// The renderer is a template argument, so the nearest and bilinear variants are timed by the same
// loop. The frame must be 640 x 480, as the sizes passed on are the constants and not the frame's
// own.
template <typename Renderer>
void draw_quad(benchmark::State &state, const render_primitive &prim, frame &f)
{
	for (auto _ : state)
	{
		Renderer::draw_primitive(prim, f.dest.data(), WIDTH, HEIGHT, WIDTH);
		benchmark::DoNotOptimize(f.dest.data());
		// Makes the compiler treat the pixels as read, so that drawing the same picture again
		// cannot be dropped as a repeated store.
		benchmark::ClobberMemory();
	}
	pixels_per_iteration(state);
}


//**************************************************************************
//  QUADS AGAINST PLAIN LOOPS
//**************************************************************************

void BM_FlatQuad_Opaque(benchmark::State &state)
{
	frame f;
	draw_quad<xrgb>(state, f.quad(0, { 1.0f, 0.2f, 0.4f, 0.6f }), f);
}
BENCHMARK(BM_FlatQuad_Opaque);

void BM_Plain_FillRows(benchmark::State &state)
{
	// The fill value is the flat quad's colour: 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153, or
	// 0x33, 0x66 and 0x99.
	frame f;
	for (auto _ : state)
	{
		for (int y = 0; y < HEIGHT; ++y)
			std::fill_n(f.dest.data() + std::size_t(y) * WIDTH, WIDTH, 0x00336699U);
		benchmark::DoNotOptimize(f.dest.data());
		benchmark::ClobberMemory();
	}
	pixels_per_iteration(state);
}
BENCHMARK(BM_Plain_FillRows);

void BM_TexturedQuad_Rgb32_OneToOne(benchmark::State &state)
{
	// Texture and destination are both 640 x 480, so one texel goes to one pixel and the row copy
	// below does the same job.
	frame f;
	draw_quad<xrgb>(state, f.quad(PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32)), f);
}
BENCHMARK(BM_TexturedQuad_Rgb32_OneToOne);

void BM_Plain_CopyRows(benchmark::State &state)
{
	frame f;
	for (auto _ : state)
	{
		for (int y = 0; y < HEIGHT; ++y)
		{
			const u32 *const src = f.texels.data() + std::size_t(y) * WIDTH;
			std::copy(src, src + WIDTH, f.dest.data() + std::size_t(y) * WIDTH);
		}
		benchmark::DoNotOptimize(f.dest.data());
		benchmark::ClobberMemory();
	}
	pixels_per_iteration(state);
}
BENCHMARK(BM_Plain_CopyRows);

void BM_TexturedQuad_Palette16_OneToOne(benchmark::State &state)
{
	frame f;
	draw_quad<xrgb>(state, f.quad(PRIMFLAG_TEXFORMAT(TEXFORMAT_PALETTE16), WHITE, true), f);
}
BENCHMARK(BM_TexturedQuad_Palette16_OneToOne);

void BM_Plain_PaletteLookupRows(benchmark::State &state)
{
	frame f;
	for (auto _ : state)
	{
		for (int y = 0; y < HEIGHT; ++y)
		{
			const u16 *const src = f.indexes.data() + std::size_t(y) * WIDTH;
			u32 *const dest = f.dest.data() + std::size_t(y) * WIDTH;
			for (int x = 0; x < WIDTH; ++x)
				dest[x] = f.palette[src[x]];
		}
		benchmark::DoNotOptimize(f.dest.data());
		benchmark::ClobberMemory();
	}
	pixels_per_iteration(state);
}
BENCHMARK(BM_Plain_PaletteLookupRows);


//**************************************************************************
//  FILTERED AND BLENDED QUADS, LINES
//**************************************************************************

void BM_TexturedQuad_Rgb32_Bilinear_Scaled(benchmark::State &state)
{
	frame f;
	render_primitive prim = f.quad(PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32));
	// The corners span 0.1 to 0.8 across and 0.1 to 0.9 down: 448 x 384 texels stretched over 640
	// x 480 pixels, about 1.43 times in width and 1.25 times in height.
	prim.texcoords = { { 0.1f, 0.1f }, { 0.8f, 0.1f }, { 0.1f, 0.9f }, { 0.8f, 0.9f } };
	draw_quad<xrgb_bilinear>(state, prim, f);
}
BENCHMARK(BM_TexturedQuad_Rgb32_Bilinear_Scaled);

void BM_TexturedQuad_Rgb32_Nearest_Scaled(benchmark::State &state)
{
	frame f;
	render_primitive prim = f.quad(PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32));
	// The same corners as in the bilinear case, so the difference between the two results is the
	// cost of the filter.
	prim.texcoords = { { 0.1f, 0.1f }, { 0.8f, 0.1f }, { 0.1f, 0.9f }, { 0.8f, 0.9f } };
	draw_quad<xrgb>(state, prim, f);
}
BENCHMARK(BM_TexturedQuad_Rgb32_Nearest_Scaled);

void BM_TexturedQuad_Argb32_Alpha(benchmark::State &state)
{
	frame f;
	// The texels are random in all 32 bits, so their alpha varies from pixel to pixel, on top of
	// the quad's own 0.75.
	draw_quad<xrgb>(state, f.quad(PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32) | PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA), { 0.75f, 1.0f, 0.9f, 0.8f }), f);
}
BENCHMARK(BM_TexturedQuad_Argb32_Alpha);

void BM_TexturedQuad_Rgb32_Tinted(benchmark::State &state)
{
	frame f;
	// Half intensity in each colour channel rules out a straight copy of the texels, unlike the
	// one-to-one case with white.
	draw_quad<xrgb>(state, f.quad(PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32), { 1.0f, 0.5f, 0.5f, 0.5f }), f);
}
BENCHMARK(BM_TexturedQuad_Rgb32_Tinted);

void BM_FlatQuad_Blended(benchmark::State &state)
{
	frame f;
	draw_quad<xrgb>(state, f.quad(PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA), { 0.5f, 0.2f, 0.4f, 0.6f }), f);
}
BENCHMARK(BM_FlatQuad_Blended);

// 64 lines of about 300 pixels in every direction
void draw_lines(benchmark::State &state, bool antialias, float width)
{
	frame f;
	std::vector<render_primitive> lines;
	for (int i = 0; i < 64; ++i)
	{
		float const angle = float(i) * 6.2831853f / 64.0f;
		render_primitive prim;
		prim.type = render_primitive::LINE;
		// Lines run from the centre to an ellipse with radii 300 and 220, which keeps their ends
		// inside the picture: i = 0 ends at (620, 240), i = 16 at (320, 460).
		prim.bounds = { 320.0f, 240.0f, 320.0f + 300.0f * std::cos(angle), 240.0f + 220.0f * std::sin(angle) };
		prim.color = { 0.8f, 1.0f, 0.5f, 0.25f };
		prim.width = width;
		prim.flags = PRIMFLAG_ANTIALIAS(antialias ? 1 : 0);
		lines.push_back(prim);
	}
	for (auto _ : state)
	{
		for (const render_primitive &prim : lines)
			xrgb::draw_primitive(prim, f.dest.data(), WIDTH, HEIGHT, WIDTH);
		benchmark::DoNotOptimize(f.dest.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * std::int64_t(lines.size()));
}

void BM_Lines_Plain(benchmark::State &state) { draw_lines(state, false, 1.0f); }
BENCHMARK(BM_Lines_Plain);

void BM_Lines_Antialiased(benchmark::State &state) { draw_lines(state, true, 1.5f); }
BENCHMARK(BM_Lines_Antialiased);


//**************************************************************************
//  THE EMPTY SYSTEM
//**************************************************************************

class headless_osd : public osd_interface
{
public:
	// A render target is all this host sets up; its update and input calls do nothing, so no
	// window or input work enters the timings.
	void init(running_machine &machine) override { machine.render().target_alloc(); }
	void update(bool skip_redraw) override { (void)skip_redraw; }
	void input_update() override { }
};

// started, reset and running, unthrottled
struct empty_system
{
	empty_system()
	{
		// Set before the machine is built, so that emulated frames are not held back to real time.
		options.set_value(OPTION_THROTTLE, "0", 150);
		config = std::make_unique<machine_config>(driver____empty, options);
		machine = std::make_unique<running_machine>(*config, manager);
		// Start, reset and the running phase are gone through by hand, in this order, so that the
		// benchmarks can call the scheduler's timeslice themselves.
		emu_test::machine_access::start(*machine);
		emu_test::machine_access::reset(*machine);
		emu_test::machine_access::set_phase(*machine, machine_phase::RUNNING);
	}
	// Runs before the members are destroyed, so the machine is stopped while its configuration and
	// manager still exist.
	~empty_system() { emu_test::machine_access::stop(*machine); }

	// Takes the first screen found in the device tree; the system has to have one.
	screen_device &screen() { return *device_type_iterator<screen_device>(machine->root_device()).first(); }

	// The order of these members matters: the manager is built from options and osd, and
	// destruction in reverse takes the machine first and the things it was built from after it.
	emu_options options;
	headless_osd osd;
	machine_manager manager{ options, osd };
	std::unique_ptr<machine_config> config;
	std::unique_ptr<running_machine> machine;
};

void BM_Screen_BeamQueries(benchmark::State &state)
{
	empty_system system;
	screen_device &screen = system.screen();
	// somewhere inside a frame
	attotime const target = system.machine->time() + attotime::from_msec(12);
	// Moves emulated time on by at least 12 ms. The timed loop runs no slices, so all its queries
	// are answered at this one moment.
	while (system.machine->time() < target)
		system.machine->scheduler().timeslice();
	int line = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(screen.vpos());
		benchmark::DoNotOptimize(screen.hpos());
		benchmark::DoNotOptimize(screen.time_until_pos(line, 100));
		// Steps the line asked for from 0 to 255 and back to 0, so the query is not the same each
		// time.
		line = (line + 1) & 0xff;
	}
	state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_Screen_BeamQueries);

// one emulated frame: the slices up to VBLANK, the screen drawn and handed on
void BM_EmptySystem_Frame(benchmark::State &state)
{
	empty_system system;
	u64 const first = system.machine->video().frame_count();
	for (auto _ : state)
	{
		u64 const frames = system.machine->video().frame_count();
		// Runs as many slices as it takes for the frame counter to change; the iteration is one
		// frame, not one slice.
		while (system.machine->video().frame_count() == frames)
			system.machine->scheduler().timeslice();
	}
	// Counts the frames gained and not the iterations, which stays right even if one slice
	// completes more than one frame.
	state.SetItemsProcessed(std::int64_t(system.machine->video().frame_count() - first));
}
BENCHMARK(BM_EmptySystem_Frame);

//**************************************************************************
//  THE HOST'S DESTINATION LAYOUTS: 320 x 240 ONTO 1280 x 960
//**************************************************************************

// one destination layout of the soft renderer's textures
template <typename Pixel, int SR, int SG, int SB, int DR, int DG, int DB>
struct host_layout
{
	using pixel = Pixel;
	using renderer = software_renderer<Pixel, SR, SG, SB, DR, DG, DB, false, false>;
	// Drops the low bits a channel has no room for, then moves it to its place. In the 565 layout
	// 0x336699 gives 6 << 11, 25 << 5 and 19, together 0x3333.
	static pixel pack(u32 rgb)
	{
		return pixel(((((rgb >> 16) & 0xff) >> SR) << DR) | ((((rgb >> 8) & 0xff) >> SG) << DG) | (((rgb & 0xff) >> SB) << DB));
	}
};

using layout_xrgb = host_layout<u32, 0, 0, 0, 16, 8, 0>;
using layout_rgbx = host_layout<u32, 0, 0, 0, 24, 16, 8>;
using layout_xbgr_high = host_layout<u32, 0, 0, 0, 8, 16, 24>;
using layout_xbgr = host_layout<u32, 0, 0, 0, 0, 8, 16>;
using layout_565 = host_layout<u16, 3, 2, 3, 11, 5, 0>;
using layout_555 = host_layout<u16, 3, 3, 3, 10, 5, 0>;

// Four times larger each way, so one texel covers a block of 4 x 4 destination pixels.
constexpr int SOURCE_W = 320;
constexpr int SOURCE_H = 240;
constexpr int UPSCALED_W = 1280;
constexpr int UPSCALED_H = 960;

// the source texture and the upscaled destination
frame upscale_frame()
{
	return frame(SOURCE_W, SOURCE_H, UPSCALED_W, UPSCALED_H);
}

template <typename Layout>
void BM_Upscale_Quad(benchmark::State &state, u32 flags, render_color color, bool indexed)
{
	frame const f = upscale_frame();
	// The frame's own destination holds 32-bit pixels, so each layout draws into a buffer of its
	// own pixel type.
	std::vector<typename Layout::pixel> dest(std::size_t(UPSCALED_W) * UPSCALED_H, 0);
	render_primitive const prim = f.quad(flags, color, indexed);
	for (auto _ : state)
	{
		Layout::renderer::draw_primitive(prim, dest.data(), UPSCALED_W, UPSCALED_H, UPSCALED_W);
		benchmark::DoNotOptimize(dest.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * UPSCALED_W * UPSCALED_H);
}

// each destination pixel from its nearest texel through precomputed indices,
// packed for the layout: what the copies are measured against
template <typename Layout>
void BM_Upscale_PlainLoop(benchmark::State &state, bool indexed)
{
	frame const f = upscale_frame();
	std::vector<typename Layout::pixel> dest(std::size_t(UPSCALED_W) * UPSCALED_H, 0);
	// Worked out before timing, so the loop does no division. Column 5 reads texel 5 * 320 / 1280
	// = 1; row 9 reads texel row 2, stored as its offset 2 * 320 = 640.
	std::vector<u32> columns(UPSCALED_W), rows(UPSCALED_H);
	for (int x = 0; x < UPSCALED_W; ++x)
		columns[x] = u32(x * SOURCE_W / UPSCALED_W);
	for (int y = 0; y < UPSCALED_H; ++y)
		rows[y] = u32(y * SOURCE_H / UPSCALED_H) * SOURCE_W;
	for (auto _ : state)
	{
		for (int y = 0; y < UPSCALED_H; ++y)
		{
			typename Layout::pixel *const out = dest.data() + std::size_t(y) * UPSCALED_W;
			// Chosen once a row, which keeps the test out of the loop over pixels.
			if (indexed)
			{
				const u16 *const src = f.indexes.data() + rows[y];
				for (int x = 0; x < UPSCALED_W; ++x)
					out[x] = Layout::pack(f.palette[src[columns[x]]]);
			}
			else
			{
				const u32 *const src = f.texels.data() + rows[y];
				for (int x = 0; x < UPSCALED_W; ++x)
					out[x] = Layout::pack(src[columns[x]]);
			}
		}
		benchmark::DoNotOptimize(dest.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * UPSCALED_W * UPSCALED_H);
}

template <typename Layout>
void BM_Upscale_Lines_Antialiased(benchmark::State &state)
{
	std::vector<typename Layout::pixel> dest(std::size_t(UPSCALED_W) * UPSCALED_H, 0);
	render_primitive_list list;
	std::mt19937 random(13);
	std::uniform_real_distribution<float> x(0.0f, float(UPSCALED_W)), y(0.0f, float(UPSCALED_H));
	for (int i = 0; i < 256; ++i)
	{
		render_primitive &prim = *list.alloc(render_primitive::LINE);
		// Braces evaluate from left to right, so the four random draws have a fixed order and the
		// seed gives the same 256 lines for each layout.
		prim.bounds = { x(random), y(random), x(random), y(random) };
		prim.color = { 1.0f, 0.8f, 0.6f, 0.4f };
		prim.width = 2.0f;
		prim.flags = PRIMFLAG_ANTIALIAS(1);
		list.append(prim);
	}
	for (auto _ : state)
	{
		Layout::renderer::draw_primitive_list(list, dest.data(), UPSCALED_W, UPSCALED_H, UPSCALED_W);
		benchmark::DoNotOptimize(dest.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * 256);
}

constexpr render_color TINT = { 0.75f, 1.0f, 0.5f, 0.25f };

template <typename Layout>
void register_upscale(const char *layout)
{
	struct variant { const char *name; u32 flags; render_color color; bool indexed; };
	// indexed is true for the 16-bit formats. That includes yuy16, whose texels are then the same
	// random 16-bit values that serve as palette indices elsewhere.
	static constexpr variant variants[] = {
		{ "rgb32", PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32), WHITE, false },
		{ "palette16", PRIMFLAG_TEXFORMAT(TEXFORMAT_PALETTE16), WHITE, true },
		{ "palette16_add", PRIMFLAG_TEXFORMAT(TEXFORMAT_PALETTE16) | PRIMFLAG_BLENDMODE(BLENDMODE_ADD), TINT, true },
		{ "rgb32_tinted", PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32), TINT, false },
		{ "rgb32_multiply", PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32) | PRIMFLAG_BLENDMODE(BLENDMODE_RGB_MULTIPLY), TINT, false },
		{ "rgb32_add", PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32) | PRIMFLAG_BLENDMODE(BLENDMODE_ADD), TINT, false },
		{ "argb32_alpha", PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32) | PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA), WHITE, false },
		{ "argb32_add", PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32) | PRIMFLAG_BLENDMODE(BLENDMODE_ADD), TINT, false },
		{ "yuy16", PRIMFLAG_TEXFORMAT(TEXFORMAT_YUY16), WHITE, true },
	};
	// With the layout rgb565 and the variant palette16_add the full name is
	// BM_Upscale_rgb565/palette16_add, so a filter can pick out a layout or a variant.
	const std::string prefix = std::string("BM_Upscale_") + layout + "/";
	benchmark::RegisterBenchmark((prefix + "plain_rgb32").c_str(), BM_Upscale_PlainLoop<Layout>, false);
	benchmark::RegisterBenchmark((prefix + "plain_palette16").c_str(), BM_Upscale_PlainLoop<Layout>, true);
	for (const variant &v : variants)
		benchmark::RegisterBenchmark((prefix + v.name).c_str(), BM_Upscale_Quad<Layout>, v.flags, v.color, v.indexed);
	benchmark::RegisterBenchmark((prefix + "lines_antialiased").c_str(), BM_Upscale_Lines_Antialiased<Layout>);
}

// Initialising this constant is what registers the benchmarks, before the library runs them; its
// value is not read. Each layout gets 9 quad variants, 2 plain loops and the lines, 72 benchmarks
// over the six layouts.
[[maybe_unused]] const bool s_upscale_registered = []
{
	register_upscale<layout_xrgb>("xrgb");
	register_upscale<layout_rgbx>("rgbx");
	// Blue is in the top byte here, then green, then red, with the lowest byte unused, hence bgrx
	// in the benchmark's name.
	register_upscale<layout_xbgr_high>("bgrx");
	register_upscale<layout_xbgr>("xbgr");
	register_upscale<layout_565>("rgb565");
	register_upscale<layout_555>("rgb555");
	return true;
}();

} // namespace video_bench
} // anonymous namespace
