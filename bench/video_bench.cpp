// The software renderer on a 640 x 480 xRGB destination, each quad beside
// the plain loop over the same data (a fill, a copy, a palette lookup);
// bilinear and blended quads and lines in pixels or lines per second; the
// beam queries the GPU makes on every status read; and one frame of the
// empty system.
#include "emuopts.h"
#include "gamedrv.h"
#include "machine.h"
#include "main.h"
#include "mconfig.h"
#include "render.h"
#include "rendersw.h"
#include "schedule.h"
#include "screen.h"
#include "video.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

extern const game_driver driver____empty;

namespace {

using xrgb = software_renderer<u32, 0, 0, 0, 16, 8, 0, false, false>;
using xrgb_bilinear = software_renderer<u32, 0, 0, 0, 16, 8, 0, false, true>;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr render_color WHITE = { 1.0f, 1.0f, 1.0f, 1.0f };

struct frame
{
	frame()
		: dest(std::size_t(WIDTH) * HEIGHT, 0)
		, texels(std::size_t(WIDTH) * HEIGHT)
		, indexes(std::size_t(WIDTH) * HEIGHT)
		, palette(65536)
	{
		std::mt19937 random(7);
		for (u32 &texel : texels)
			texel = u32(random());
		for (u16 &index : indexes)
			index = u16(random());
		for (rgb_t &colour : palette)
			colour = rgb_t(u32(random()));
	}

	render_primitive quad(u32 flags, render_color color = WHITE, bool indexed = false) const
	{
		render_primitive prim;
		prim.type = render_primitive::QUAD;
		prim.bounds = { 0, 0, float(WIDTH), float(HEIGHT) };
		prim.color = color;
		prim.flags = flags;
		if (flags & PRIMFLAG_TEXFORMAT_MASK)
		{
			prim.texture.base = indexed ? const_cast<u16 *>(indexes.data()) : static_cast<void *>(const_cast<u32 *>(texels.data()));
			prim.texture.rowpixels = WIDTH;
			prim.texture.width = WIDTH;
			prim.texture.height = HEIGHT;
			prim.texture.palette = indexed ? palette.data() : nullptr;
		}
		return prim;
	}

	std::vector<u32> dest;
	std::vector<u32> texels;
	std::vector<u16> indexes;
	std::vector<rgb_t> palette;
};

void pixels_per_iteration(benchmark::State &state)
{
	state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

template <typename Renderer>
void draw_quad(benchmark::State &state, const render_primitive &prim, frame &f)
{
	for (auto _ : state)
	{
		Renderer::draw_primitive(prim, f.dest.data(), WIDTH, HEIGHT, WIDTH);
		benchmark::DoNotOptimize(f.dest.data());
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
	prim.texcoords = { { 0.1f, 0.1f }, { 0.8f, 0.1f }, { 0.1f, 0.9f }, { 0.8f, 0.9f } };
	draw_quad<xrgb_bilinear>(state, prim, f);
}
BENCHMARK(BM_TexturedQuad_Rgb32_Bilinear_Scaled);

void BM_TexturedQuad_Rgb32_Nearest_Scaled(benchmark::State &state)
{
	frame f;
	render_primitive prim = f.quad(PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32));
	prim.texcoords = { { 0.1f, 0.1f }, { 0.8f, 0.1f }, { 0.1f, 0.9f }, { 0.8f, 0.9f } };
	draw_quad<xrgb>(state, prim, f);
}
BENCHMARK(BM_TexturedQuad_Rgb32_Nearest_Scaled);

void BM_TexturedQuad_Argb32_Alpha(benchmark::State &state)
{
	frame f;
	draw_quad<xrgb>(state, f.quad(PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32) | PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA), { 0.75f, 1.0f, 0.9f, 0.8f }), f);
}
BENCHMARK(BM_TexturedQuad_Argb32_Alpha);

void BM_TexturedQuad_Rgb32_Tinted(benchmark::State &state)
{
	frame f;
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
	void init(running_machine &machine) override { machine.render().target_alloc(); }
	void update(bool skip_redraw) override { (void)skip_redraw; }
	void input_update() override { }
};

// started, reset and running, unthrottled
struct empty_system
{
	empty_system()
	{
		options.set_value(OPTION_THROTTLE, "0", 150);
		config = std::make_unique<machine_config>(driver____empty, options);
		machine = std::make_unique<running_machine>(*config, manager);
		emu_test::machine_access::start(*machine);
		emu_test::machine_access::reset(*machine);
		emu_test::machine_access::set_phase(*machine, machine_phase::RUNNING);
	}
	~empty_system() { emu_test::machine_access::stop(*machine); }

	screen_device &screen() { return *device_type_iterator<screen_device>(machine->root_device()).first(); }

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
	while (system.machine->time() < target)
		system.machine->scheduler().timeslice();
	int line = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(screen.vpos());
		benchmark::DoNotOptimize(screen.hpos());
		benchmark::DoNotOptimize(screen.time_until_pos(line, 100));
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
		while (system.machine->video().frame_count() == frames)
			system.machine->scheduler().timeslice();
	}
	state.SetItemsProcessed(std::int64_t(system.machine->video().frame_count() - first));
}
BENCHMARK(BM_EmptySystem_Frame);

} // anonymous namespace
