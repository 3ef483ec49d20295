// The GPU's drawing against plain loops over the same VRAM in the same run,
// in pixels per second: the VRAM fill and copy, flat, shaded and textured
// triangles (the plain loops write the same spans, worked out before
// timing, with the same texel fetch, CLUT and table lookups and write rule),
// sprites, the command stream, and the display copy of a frame.
#include "device/device.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "video/drawgfx.h"
#include "video/screen.h"

#include "cpu/psx/psx.h"
#include "machine/ram.h"
#include "video/psx/psxgpu.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Drives an emulated GPU with command packets and times it, mostly beside hand-written loops over
// the same VRAM. Each benchmark builds its own bench_gpu_rig, which starts and resets a machine,
// fills VRAM with noise and gives access through gp0, gp1 and vram_row. Packets, spans and DMA
// lists are prepared first, so that measure times only the drawing and turns a fixed count per
// pass into items per second. VRAM is not restored between passes, so each pass draws over the
// result of the one before.
class bench_gpu_rig_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		// the CPU stays still; its DMA controller feeds the linked lists
		cxd8530cq_device &cpu = config.device_add<cxd8530cq_device>("maincpu", CXD8530CQ, 33'868'800);
		cpu.set_disabled();
		cpu.subdevice<ram_device>("ram")->set_default_size("4M");
		config.device_add<cxd8561q_device>("gpu", CXD8561Q, 53'693'175, 0x200000U, &cpu).set_screen("screen");
		config.device_add("screen", SCREEN, 0);
	}
};

DEFINE_DRIVER_TYPE(BENCH_GPU_RIG_DRIVER, bench_gpu_rig_driver, "benchgpurig", "Benchmark GPU")

struct bench_gpu_rig
{
	// The order of these members matters: each is built from ones above it, and the gpu reference
	// is looked up in config, so it must come after it.
	game_driver driver{ BENCH_GPU_RIG_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "benchgpurig" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
	psxgpu_device &gpu;

	bench_gpu_rig() : gpu(dynamic_cast<psxgpu_device &>(*config.root_device().subdevice("gpu")))
	{
		emu_test::machine_access::start(machine);
		emu_test::machine_access::reset(machine);
		// The fixed seed gives each rig the same starting picture. Masking with 0x7ffe also keeps
		// bit 15 clear, which the mask test in the image copies relies on to let pixels through.
		// The fill follows start and reset, so neither can overwrite it.
		std::mt19937 random(11);
		// noise without 0x0000, so that no texel is transparent
		for (u32 y = 0; y < 1024; ++y)
			for (u32 x = 0; x < 1024; ++x)
				gpu.vram_row(y)[x] = u16((random() & 0x7ffe) | 1);
	}
	// The machine is stopped in the destructor body, while the options, manager and config it
	// refers to still exist.
	~bench_gpu_rig() { emu_test::machine_access::stop(machine); }

	void gp0(const std::vector<u32> &words) { gpu.gpu_write(words.data(), int(words.size())); }
	void gp1(u32 word) { gpu.write(machine.dummy_space(), 1, word); }
};

// Packs a coordinate or a size as GP0 takes it, x in the low half and y in the high half:
// vertex(512, 256) is 0x01000200. The mask keeps a negative or large x out of y.
constexpr u32 vertex(u32 x, u32 y) { return (x & 0xffff) | (y << 16); }

template <typename Loop>
void measure(benchmark::State &state, u64 pixels, Loop &&loop)
{
	for (auto _ : state)
	{
		loop();
		// Makes the compiler assume that memory is read here, so the plain loops' stores cannot be
		// dropped or merged across passes.
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(s64(state.iterations() * pixels));
}


//**************************************************************************
//  FILL AND COPY
//**************************************************************************

void BM_GpuFill(benchmark::State &state)
{
	bench_gpu_rig rig;
	u32 const w = u32(state.range(0)), h = u32(state.range(1));
	std::vector<u32> const packet = { 0x02123456, vertex(0, 0), vertex(w, h) };
	measure(state, u64(w) * h, [&] { rig.gp0(packet); });
}
BENCHMARK(BM_GpuFill)->Args({ 64, 64 })->Args({ 1024, 512 });

void BM_GpuFillLoop(benchmark::State &state)
{
	bench_gpu_rig rig;
	u32 const w = u32(state.range(0)), h = u32(state.range(1));
	u16 const colour = 0x1845;
	measure(state, u64(w) * h, [&]
	{
		for (u32 y = 0; y < h; ++y)
		{
			u16 *const row = rig.gpu.vram_row(y);
			for (u32 x = 0; x < w; ++x)
				row[x] = colour;
		}
	});
}
BENCHMARK(BM_GpuFillLoop)->Args({ 64, 64 })->Args({ 1024, 512 });

void BM_GpuMoveImage(benchmark::State &state)
{
	bench_gpu_rig rig;
	u32 const n = u32(state.range(0));
	// The first word turns on the mask test, so destination pixels with bit 15 set are kept. The
	// copy goes from (0, 0) to (512, 256); with n at most 256 the two areas never overlap.
	std::vector<u32> const packet = { 0xe6000002, 0x80000000, vertex(0, 0), vertex(512, 256), vertex(n, n) };
	measure(state, u64(n) * n, [&] { rig.gp0(packet); });
}
BENCHMARK(BM_GpuMoveImage)->Arg(64)->Arg(256);

void BM_GpuMoveImageLoop(benchmark::State &state)
{
	bench_gpu_rig rig;
	u32 const n = u32(state.range(0));
	u16 const check = 0x8000;
	measure(state, u64(n) * n, [&]
	{
		for (u32 k = 0; k < n; ++k)
		{
			u16 *const src = rig.gpu.vram_row(k);
			u16 *const dst = rig.gpu.vram_row(256 + k) + 512;
			for (u32 j = 0; j < n; ++j)
			{
				// Source and destination noise both have bit 15 clear, so this test passes for
				// every pixel on every pass; it is here for its cost.
				if (!(dst[j] & check))
					dst[j] = src[j];
			}
		}
	});
}
BENCHMARK(BM_GpuMoveImageLoop)->Arg(64)->Arg(256);


//**************************************************************************
//  TRIANGLES
//**************************************************************************

// the kinds measured: colour source, texture depth, window, opacity
enum bench_kind { FLAT, GOURAUD, TEX4, TEX8, TEX15 };

// the right triangle (0, 0), (n, 0), (0, n) at (16, 16): row y has n - y pixels
std::vector<u32> triangle_packet(bench_kind kind, bool window, bool blend, u32 n)
{
	u32 const semi = blend ? 0x02000000 : 0;
	u32 const x0 = 16, y0 = 16;
	std::vector<u32> p;
	p.push_back(window ? 0xe2000000 | (4 << 15) | (4 << 10) | (1 << 5) | 1 : 0xe2000000);
	// Selects additive blending for the untextured kinds, which carry no page word of their own;
	// the textured ones repeat it as 1 << 5 in tpage.
	p.push_back(0xe1000020);
	switch (kind)
	{
	case FLAT:
		p.insert(p.end(), { 0x20806040 | semi, vertex(x0, y0), vertex(x0 + n, y0), vertex(x0, y0 + n) });
		break;
	case GOURAUD:
		p.insert(p.end(), { 0x30ff0000 | semi, vertex(x0, y0), 0x0000ff00, vertex(x0 + n, y0), 0x000000ff, vertex(x0, y0 + n) });
		break;
	default:
	{
		u32 const depth = (kind == TEX4) ? 0 : (kind == TEX8) ? 1 : 2;
		u32 const tpage = 8 | (1 << 5) | (depth << 7);
		u32 const clut = (600 << 6) | 4;
		// Texture coordinates are one byte each. At n = 256 an unclamped u would carry into the v
		// byte, so the far corners stop at 255.
		u32 const m = std::min<u32>(n, 255);
		p.insert(p.end(), { 0x24808080 | semi, vertex(x0, y0), clut << 16, vertex(x0 + n, y0), (tpage << 16) | m, vertex(x0, y0 + n), m << 8 });
		break;
	}
	}
	return p;
}

// The sum of the row lengths n, n - 1, ... 1; a side of 16 gives 136 pixels.
u64 triangle_pixels(u32 n) { return u64(n) * (n + 1) / 2; }

void BM_GpuTriangle(benchmark::State &state)
{
	bench_gpu_rig rig;
	auto const kind = bench_kind(state.range(0));
	u32 const n = u32(state.range(3));
	std::vector<u32> const packet = triangle_packet(kind, state.range(1), state.range(2), n);
	measure(state, triangle_pixels(n), [&] { rig.gp0(packet); });
}

// One span of the triangle with its start values and steps, 16.16.
struct bench_span
{
	// Points straight into the rig's VRAM, so a span is valid only as long as its rig.
	u16 *row;
	s32 count;
	s32 u, v, du, dv;
	s32 r, g, b, dr, dg, db;
};

// the plain loop: the spans of the same triangle, drawn with the same lookups
void BM_GpuTriangleLoop(benchmark::State &state)
{
	bench_gpu_rig rig;
	auto const kind = bench_kind(state.range(0));
	bool const window = state.range(1);
	bool const blend = state.range(2);
	u32 const n = u32(state.range(3));
	psxgpu_tables const &t = rig.gpu.tables();
	u32 const m = std::min<u32>(n, 255);

	std::vector<bench_span> spans;
	for (u32 y = 0; y < n; ++y)
	{
		s32 const count = s32(n - y);
		bench_span s{};
		s.row = rig.gpu.vram_row(16 + y) + 16;
		s.count = count;
		s.u = 0;
		s.v = s32(y * m / n) << 16;
		// The row's texel width is spread over its pixels; count is at least 1 because y stays
		// below n. With n = 64 the step is 0x10000, one texel a pixel; with n = 256 the first row
		// gets (255 << 16) / 256 = 0xff00, slightly less.
		s.du = (s32(m * count / n) << 16) / count;
		s.dv = 0;
		s.r = 0xff0000 - s32(y * 0xff0000 / n);
		s.g = 0;
		s.b = s32(y * 0xff0000 / n);
		s.dr = -s.r / count;
		s.dg = (0xff0000 * count / s32(n)) / count;
		s.db = -s.b / count;
		spans.push_back(s);
	}

	// The triangle packet sends no mask setting, so both are zero here: no pixel is protected and
	// bit 15 is not forced on.
	u16 const check = 0;
	u16 const set = 0;
	const u16 *const fg = t.m_p_n_fg_full;
	const u16 *const bgr = t.m_p_n_bg_full_r, *const bgg = t.m_p_n_bg_full_g, *const bgb = t.m_p_n_bg_full_b;
	const u16 *const rr = t.m_p_n_blend_add_r, *const rg = t.m_p_n_blend_add_g, *const rb = t.m_p_n_blend_add_b;
	const u16 *const clut = rig.gpu.vram_row(600) + 64;
	// Counted in 16-bit VRAM words, not texels: the window's offset of 32 texels is 8 words at 4
	// bits, 16 at 8 bits and 32 at 15 bits. The base 512 is page 8 of the packet times 64.
	u32 const bx = 512 + (window ? 32 / ((kind == TEX4) ? 4 : (kind == TEX8) ? 2 : 1) : 0);
	u32 const by = window ? 32 : 0;
	// The window clears bit 3 of each coordinate, so u = 13 reads column 5 of the window, and 8 to
	// 15 repeat 0 to 7.
	u32 const mask = window ? 0xf7 : 0xff;
	auto const texel = [&] (u32 u, u32 v) -> u16
	{
		u &= mask;
		v &= mask;
		const u16 *const line = rig.gpu.vram_row(by + v);
		// Four texels share a word, lowest bits first: u = 6 takes word 1, shifted right by 8. The
		// 4-bit result then picks a CLUT entry.
		if (kind == TEX4)
			return clut[(line[bx + (u >> 2)] >> ((u & 3) * 4)) & 0xf];
		if (kind == TEX8)
			return clut[(line[bx + (u >> 1)] >> ((u & 1) * 8)) & 0xff];
		return line[bx + u];
	};
	auto const put = [&] (u16 &d, u16 tx, u32 r, u32 g, u32 b)
	{
		// A texel of zero is transparent and leaves the destination as it was.
		if (!tx || (d & check))
			return;
		// A textured pixel blends only if its texel has bit 15 set, and both branches carry that
		// bit into VRAM.
		if (blend && (tx & 0x8000))
			d = rr[bgr[d] | fg[t.m_p_n_mod_index_r[tx] | r]] | rg[bgg[d] | fg[t.m_p_n_mod_index_g[tx] | g]] | rb[bgb[d] | fg[t.m_p_n_mod_index_b[tx] | b]] | 0x8000;
		else
			d = t.m_p_n_modulate_r[t.m_p_n_mod_index_r[tx] | r] | t.m_p_n_modulate_g[t.m_p_n_mod_index_g[tx] | g] | t.m_p_n_modulate_b[t.m_p_n_mod_index_b[tx] | b] | (tx & 0x8000) | set;
	};

	measure(state, triangle_pixels(n), [&]
	{
		for (const bench_span &s : spans)
		{
			u16 *d = s.row;
			if (kind == FLAT)
			{
				// The same colour as the packet's 0x806040, red in the low byte. The constant
				// 0x1000 takes the place of the index that put looks up from a texel.
				u16 const colour = t.m_p_n_modulate_r[0x1000 | 0x40] | t.m_p_n_modulate_g[0x1000 | 0x60] | t.m_p_n_modulate_b[0x1000 | 0x80];
				u32 const fr = fg[0x1040], fgr = fg[0x1060], fb = fg[0x1080];
				for (s32 k = 0; k < s.count; ++k, ++d)
				{
					if (*d & check)
						continue;
					*d = blend ? u16(rr[bgr[*d] | fr] | rg[bgg[*d] | fgr] | rb[bgb[*d] | fb] | set) : colour;
				}
			}
			else if (kind == GOURAUD)
			{
				s32 r = s.r, g = s.g, b = s.b;
				// The steps sit in the loop header so that a pixel skipped by continue still
				// advances the pointer and the colours.
				for (s32 k = 0; k < s.count; ++k, ++d, r += s.dr, g += s.dg, b += s.db)
				{
					if (*d & check)
						continue;
					u32 const cr = u32(r >> 16) & 0xff, cg = u32(g >> 16) & 0xff, cb = u32(b >> 16) & 0xff;
					*d = blend ? u16(rr[bgr[*d] | fg[0x1000 | cr]] | rg[bgg[*d] | fg[0x1000 | cg]] | rb[bgb[*d] | fg[0x1000 | cb]] | set)
							: u16(t.m_p_n_modulate_r[0x1000 | cr] | t.m_p_n_modulate_g[0x1000 | cg] | t.m_p_n_modulate_b[0x1000 | cb] | set);
				}
			}
			else
			{
				s32 u = s.u, v = s.v;
				// The 128s match the packet's 0x808080 vertex colour.
				for (s32 k = 0; k < s.count; ++k, ++d, u += s.du, v += s.dv)
					put(*d, texel(u32(u >> 16) & 0xff, u32(v >> 16) & 0xff), 128, 128, 128);
			}
		}
	});
}

void triangle_args(benchmark::internal::Benchmark *b)
{
	for (int n : { 16, 64, 256 })
	{
		for (int blend : { 0, 1 })
		{
			// The order must match the range indices both triangle benchmarks read: kind, window,
			// blend, side. Untextured kinds fetch no texels, so they run without a window only.
			// That makes 8 cases per blend setting and 48 in all.
			b->Args({ FLAT, 0, blend, n });
			b->Args({ GOURAUD, 0, blend, n });
			for (int kind : { TEX4, TEX8, TEX15 })
				for (int window : { 0, 1 })
					b->Args({ kind, window, blend, n });
		}
	}
	b->ArgNames({ "kind", "window", "semi", "side" });
}
BENCHMARK(BM_GpuTriangle)->Apply(triangle_args);
BENCHMARK(BM_GpuTriangleLoop)->Apply(triangle_args);


//**************************************************************************
//  SPRITES, COMMAND STREAM AND DISPLAY
//**************************************************************************

void BM_GpuSprite16(benchmark::State &state)
{
	bench_gpu_rig rig;
	std::vector<u32> packet = { 0xe1000000 | 8 | (2 << 7) };
	// 16 x 16 sprites on a 20-pixel grid do not overlap and stay within 156 x 156 pixels, clear of
	// their texture page at column 512.
	for (u32 i = 0; i < 64; ++i)
		packet.insert(packet.end(), { 0x7c808080, vertex((i % 8) * 20, (i / 8) * 20), (i * 3) | ((i * 5) << 8) });
	measure(state, 64 * 256, [&] { rig.gp0(packet); });
}
BENCHMARK(BM_GpuSprite16);

// GP0 words of environment commands and dots: the parser's own cost
void BM_GpuCommandWords(benchmark::State &state)
{
	bench_gpu_rig rig;
	std::vector<u32> packet;
	for (u32 i = 0; i < 1024; ++i)
	{
		// Every fourth command is a two-word dot, so the packet holds 768 + 2 * 256 = 1280 words.
		// The rate counts words, not pixels.
		if (i % 4 == 3)
			packet.insert(packet.end(), { 0x68ffffff, vertex(i & 255, 0) });
		else
			packet.push_back(0xe3000000 | (i & 0x3ff));
	}
	measure(state, packet.size(), [&] { rig.gp0(packet); });
}
BENCHMARK(BM_GpuCommandWords);

// the same words as linked-list nodes of 16 words each, through DMA channel 2
void BM_GpuCommandWordsDmaList(benchmark::State &state)
{
	bench_gpu_rig rig;
	psxdma_device &dma = dynamic_cast<psxdma_device &>(*rig.config.root_device().subdevice("maincpu:dma"));
	psxdma_ram const &ram = dma.ram();
	address_space &space = rig.machine.dummy_space();
	u32 const nodes = 256, payload = 16;
	u32 address = 0x1000;
	for (u32 n = 0; n < nodes; ++n)
	{
		// A node's header holds the payload length in the top byte and the next node's address
		// below it; 0xffffff ends the list. Nodes are 17 words apart, so the first links to
		// 0x1044.
		u32 const next = (n + 1 < nodes) ? address + 4 * (payload + 1) : 0xffffff;
		ram.write_word(address, (payload << 24) | next);
		// Each payload word is a complete command, zero being a no-op, so no command straddles two
		// nodes.
		for (u32 i = 0; i < payload; ++i)
			ram.write_word(address + 4 + 4 * i, (i % 4 == 3) ? 0x00000000 : (0xe3000000 | i));
		address += 4 * (payload + 1);
	}
	// Enables channel 2 in the DMA control register; offsets count 32-bit registers, four to a
	// channel.
	dma.write(space, 28, 0x00000800, ~0U);
	measure(state, nodes * payload, [&]
	{
		// The list's start address has to be in place before the control word, whose start bit
		// sets off the transfer in linked-list mode. It is written again for each pass.
		dma.write(space, 8, 0x1000, ~0U);
		dma.write(space, 10, 0x01000401, ~0U);
	});
}
BENCHMARK(BM_GpuCommandWordsDmaList);

void BM_GpuFrame15(benchmark::State &state)
{
	bench_gpu_rig rig;
	rig.gp1(0x03000000);
	bitmap_rgb32 bitmap(256, 240);
	screen_device &screen = dynamic_cast<screen_device &>(*rig.config.root_device().subdevice("screen"));
	measure(state, 256 * 240, [&] { rig.gpu.update_screen(screen, bitmap, bitmap.cliprect()); });
}
BENCHMARK(BM_GpuFrame15);

void BM_GpuFrame15Scanlines(benchmark::State &state)
{
	bench_gpu_rig rig;
	bitmap_rgb32 bitmap(256, 240);
	// This variant bypasses update_screen and only converts 16-bit rows through the pen table, a
	// baseline for the frame above.
	const pen_t *const pens = rig.gpu.pens();
	measure(state, 256 * 240, [&]
	{
		for (int y = 0; y < 240; ++y)
			draw_scanline16(bitmap, 0, y, 256, rig.gpu.vram_row(u32(y)), pens);
	});
}
BENCHMARK(BM_GpuFrame15Scanlines);

void BM_GpuFrame24(benchmark::State &state)
{
	bench_gpu_rig rig;
	rig.gp1(0x03000000);
	rig.gp1(0x08000037);
	rig.gp1(0x07000000 | (256 << 10) | 16);
	bitmap_rgb32 bitmap(640, 480);
	screen_device &screen = dynamic_cast<screen_device &>(*rig.config.root_device().subdevice("screen"));
	measure(state, 640 * 480, [&] { rig.gpu.update_screen(screen, bitmap, bitmap.cliprect()); });
}
BENCHMARK(BM_GpuFrame24);

} // anonymous namespace
