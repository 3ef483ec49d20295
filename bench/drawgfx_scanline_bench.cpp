// Row copies into screen bitmaps, in pixels per second, each beside a plain
// loop (or memcpy) over the same buffers: the ZN GPU's 15-bit display line
// through its 65,536-entry table, the copies without a table, and the two
// priority forms. Arg: the row width.
#include "video/drawgfx.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr s32 k_rows = 64;

// k_rows rows of source pixels of every width, the bitmaps they land in and
// a pen table of the GPU's size
struct scan_buffers
{
	explicit scan_buffers(s32 width, bool constant = false)
		: width(width)
		, src8(std::size_t(width) * k_rows)
		, src16(src8.size())
		, src32(src8.size())
		, pens(65536)
		, ind16(width, k_rows)
		, rgb32(width, k_rows)
		, priority(width, k_rows)
		, priority_fill(src8.size())
	{
		std::mt19937 random(width);
		for (u32 &pen : pens)
			pen = u32(random()) | 0xff000000;
		for (std::size_t i = 0; i < src8.size(); i++)
		{
			const u32 value = constant ? 0x5294 : u32(random());
			src8[i] = u8(value);
			src16[i] = u16(value);
			src32[i] = value;
			priority_fill[i] = u8(random() % 31);
		}
	}

	const u8 *row8(s32 y) const { return &src8[std::size_t(y) * width]; }
	const u16 *row16(s32 y) const { return &src16[std::size_t(y) * width]; }
	const u32 *row32(s32 y) const { return &src32[std::size_t(y) * width]; }

	// the priority test leaves 31 behind: every pass starts from the same
	// values, in the routine's runs and in the reference's alike
	void refill_priority(s32 y)
	{
		std::memcpy(&priority.pix(y), &priority_fill[std::size_t(y) * width], width);
	}

	s32 width;
	std::vector<u8> src8;
	std::vector<u16> src16;
	std::vector<u32> src32;
	std::vector<u32> pens;
	bitmap_ind16 ind16;
	bitmap_rgb32 rgb32;
	bitmap_ind8 priority;
	std::vector<u8> priority_fill;
};

// every row of the buffers once per pass
template <typename Row>
void run_rows(benchmark::State &state, const scan_buffers &b, Row row)
{
	for (auto _ : state)
	{
		for (s32 y = 0; y < k_rows; y++)
			row(y);
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * b.width * k_rows);
}

const std::vector<int64_t> k_widths = { 256, 320, 512, 640, 1024 };

// The routine and its plain counterpart, registered side by side. The plain
// loops keep the width in a local: a store into u32 pixels could otherwise
// alias the s32 member and force a reload per pixel.
#define SCAN_BENCH(name) BENCHMARK(name)->ArgsProduct({ k_widths })

// ---- draw_scanline16 into rgb32 through the table ----

void pens16(benchmark::State &state, bool constant)
{
	scan_buffers b(s32(state.range(0)), constant);
	run_rows(state, b, [&](s32 y) { draw_scanline16(b.rgb32, 0, y, b.width, b.row16(y), b.pens.data()); });
}

void pens16_reference(benchmark::State &state, bool constant)
{
	scan_buffers b(s32(state.range(0)), constant);
	const s32 width = b.width;
	const u32 *const pens = b.pens.data();
	run_rows(state, b, [&b, width, pens](s32 y) {
		const u16 *const src = b.row16(y);
		u32 *const dst = &b.rgb32.pix(y);
		for (s32 i = 0; i < width; i++)
			dst[i] = pens[src[i]];
	});
}

void BM_Scanline16PensRandom(benchmark::State &state) { pens16(state, false); }
void BM_Scanline16PensRandomReference(benchmark::State &state) { pens16_reference(state, false); }
void BM_Scanline16PensConstant(benchmark::State &state) { pens16(state, true); }
void BM_Scanline16PensConstantReference(benchmark::State &state) { pens16_reference(state, true); }
SCAN_BENCH(BM_Scanline16PensRandom);
SCAN_BENCH(BM_Scanline16PensRandomReference);
SCAN_BENCH(BM_Scanline16PensConstant);
SCAN_BENCH(BM_Scanline16PensConstantReference);

// ---- copies without a table ----

void BM_Scanline16Ind16Copy(benchmark::State &state)
{
	scan_buffers b(s32(state.range(0)));
	run_rows(state, b, [&](s32 y) { draw_scanline16(b.ind16, 0, y, b.width, b.row16(y), nullptr); });
}
SCAN_BENCH(BM_Scanline16Ind16Copy);

void BM_Scanline16Ind16Memcpy(benchmark::State &state)
{
	scan_buffers b(s32(state.range(0)));
	run_rows(state, b, [&](s32 y) { std::memcpy(&b.ind16.pix(y), b.row16(y), std::size_t(b.width) * 2); });
}
SCAN_BENCH(BM_Scanline16Ind16Memcpy);

void BM_Scanline32Rgb32Copy(benchmark::State &state)
{
	scan_buffers b(s32(state.range(0)));
	run_rows(state, b, [&](s32 y) { draw_scanline32(b.rgb32, 0, y, b.width, b.row32(y), nullptr); });
}
SCAN_BENCH(BM_Scanline32Rgb32Copy);

void BM_Scanline32Rgb32Memcpy(benchmark::State &state)
{
	scan_buffers b(s32(state.range(0)));
	run_rows(state, b, [&](s32 y) { std::memcpy(&b.rgb32.pix(y), b.row32(y), std::size_t(b.width) * 4); });
}
SCAN_BENCH(BM_Scanline32Rgb32Memcpy);

void BM_Scanline8Rgb32Widen(benchmark::State &state)
{
	scan_buffers b(s32(state.range(0)));
	run_rows(state, b, [&](s32 y) { draw_scanline8(b.rgb32, 0, y, b.width, b.row8(y), nullptr); });
}
SCAN_BENCH(BM_Scanline8Rgb32Widen);

void BM_Scanline8Rgb32WidenReference(benchmark::State &state)
{
	scan_buffers b(s32(state.range(0)));
	const s32 width = b.width;
	run_rows(state, b, [&b, width](s32 y) {
		const u8 *const src = b.row8(y);
		u32 *const dst = &b.rgb32.pix(y);
		for (s32 i = 0; i < width; i++)
			dst[i] = src[i];
	});
}
SCAN_BENCH(BM_Scanline8Rgb32WidenReference);

// ---- the priority forms, 16-bit source through the table into rgb32 ----

constexpr u32 k_test_mask = 0x0000f0f0;
constexpr u8 k_stamp_code = 0x08;
constexpr u8 k_stamp_mask = 0xf0;

void BM_Scanline16PrioTest(benchmark::State &state)
{
	scan_buffers b(s32(state.range(0)));
	run_rows(state, b, [&](s32 y) {
		b.refill_priority(y);
		prio_draw_scanline16(b.rgb32, 0, y, b.width, b.row16(y), b.pens.data(), b.priority, k_test_mask);
	});
}
SCAN_BENCH(BM_Scanline16PrioTest);

void BM_Scanline16PrioTestReference(benchmark::State &state)
{
	scan_buffers b(s32(state.range(0)));
	const s32 width = b.width;
	const u32 *const pens = b.pens.data();
	run_rows(state, b, [&b, width, pens](s32 y) {
		b.refill_priority(y);
		const u16 *const src = b.row16(y);
		u32 *const dst = &b.rgb32.pix(y);
		u8 *const pri = &b.priority.pix(y);
		const u32 mask = k_test_mask | 0x80000000U;
		for (s32 i = 0; i < width; i++)
		{
			if (!((mask >> (pri[i] & 31)) & 1))
				dst[i] = pens[src[i]];
			pri[i] = 31;
		}
	});
}
SCAN_BENCH(BM_Scanline16PrioTestReference);

void BM_Scanline16PriorityStamp(benchmark::State &state)
{
	scan_buffers b(s32(state.range(0)));
	run_rows(state, b, [&](s32 y) {
		primask_draw_scanline16(b.rgb32, 0, y, b.width, b.row16(y), b.pens.data(), b.priority, k_stamp_code, k_stamp_mask);
	});
}
SCAN_BENCH(BM_Scanline16PriorityStamp);

void BM_Scanline16PriorityStampReference(benchmark::State &state)
{
	scan_buffers b(s32(state.range(0)));
	const s32 width = b.width;
	const u32 *const pens = b.pens.data();
	run_rows(state, b, [&b, width, pens](s32 y) {
		const u16 *const src = b.row16(y);
		u32 *const dst = &b.rgb32.pix(y);
		u8 *const pri = &b.priority.pix(y);
		for (s32 i = 0; i < width; i++)
		{
			dst[i] = pens[src[i]];
			pri[i] = (pri[i] & k_stamp_mask) | k_stamp_code;
		}
	});
}
SCAN_BENCH(BM_Scanline16PriorityStampReference);

} // anonymous namespace
