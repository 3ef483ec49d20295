// The GPU's drawing: the colour tables, texture pages, the untextured
// primitives' raster, and the textured primitives' texel rules.
#include "psxgpu_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace psxgpu_raster_checks {

using psxgpu_test::gpu_rig;
using psxgpu_test::picture;
using rows_t = std::vector<std::string>;

// Both halves are cut to 16 bits, so a negative coordinate becomes its two's complement:
// vertex(-4, 0) is 0x0000fffc. Without the mask on x its sign bits would spill into y. The same
// packing serves for sizes and VRAM positions.
constexpr u32 vertex(s32 x, s32 y) { return (u32(x) & 0xffff) | ((u32(y) & 0xffff) << 16); }
// Neither black nor white, so both show up against it, and bit 15 is clear, so a mask check does
// not protect it from drawing.
constexpr u16 BACKGROUND = 0x1234;


//**************************************************************************
//  TABLES AND TEXTURE PAGES
//**************************************************************************

TEST(PsxGpuTables, ShadeLevelAndBlendValues)
{
	gpu_rig rig;
	psxgpu_tables const &t = rig.gpu().tables();
	// The shade tables are indexed by the 5-bit level in the upper part and the 8-bit colour
	// channel in the low byte.
	u32 const top = (31 << 8) | 255;
	EXPECT_EQ(31, t.m_p_n_modulate_r[top]);
	EXPECT_EQ(31 << 5, t.m_p_n_modulate_g[top]);
	EXPECT_EQ(31 << 10, t.m_p_n_modulate_b[top]);
	// 31 * 255 / 128 is 61 before any limit. The full table stops at 31, but the half and quarter
	// tables divide the unlimited 61, giving 30 and 15; dividing a limited 31 would give 15 and 7.
	EXPECT_EQ(31, t.m_p_n_fg_full[top]);
	EXPECT_EQ(30, t.m_p_n_fg_half[top]);
	EXPECT_EQ(15, t.m_p_n_fg_quarter[top]);
	for (const u16 *table : { t.m_p_n_modulate_r, t.m_p_n_modulate_g, t.m_p_n_modulate_b, t.m_p_n_fg_full, t.m_p_n_fg_half, t.m_p_n_fg_quarter })
		for (u32 level = 0; level < 32; ++level)
			ASSERT_EQ(0, table[level << 8]);
	// channel 128 leaves a component, 255 takes 10 to 19
	for (u32 level = 0; level < 32; ++level)
		ASSERT_EQ(level, t.m_p_n_modulate_r[(level << 8) | 128]);
	// 10 * 255 / 128 is 19.9, and the fraction is dropped.
	EXPECT_EQ(19, t.m_p_n_modulate_r[(10 << 8) | 255]);
	// mode 0, an overbright texel over white: min(15 + 30, 31)
	u16 const white = 0x7fff;
	// A blend table is indexed by the background's part ORed with the foreground's, so the two
	// parts must not share bits. The foreground value sits in the low bits and can exceed 31.
	EXPECT_EQ(31, t.m_p_n_blend_add_r[t.m_p_n_bg_half_r[white] | t.m_p_n_fg_half[top]]);
	// mode 2, a foreground brighter than the background
	EXPECT_EQ(0, t.m_p_n_blend_sub_g[t.m_p_n_bg_full_g[u16(10 << 5)] | t.m_p_n_fg_full[(20 << 8) | 128]]);
	// Two 24-bit pixels span three VRAM words, low byte first: 0x2211, 0x4433, 0x6655 hold the
	// bytes 11 22 33 44 55 66. The middle word is looked up twice, once for the first pixel's blue
	// and once for the second pixel's red.
	EXPECT_EQ(0x00112233U, t.m_rgb24_r0g0[0x2211] | t.m_rgb24_b0[0x4433]);
	EXPECT_EQ(0x00445566U, t.m_rgb24_r1[0x4433] | t.m_rgb24_g1b1[0x6655]);
}

TEST(PsxGpuTables, TexturePageForBothTypes)
{
	// The word is the operand of 0xE1, tx and ty are the page's origin in VRAM, and status holds
	// the bits that the operand adds to the reset value.
	struct row { device_type type; u32 word; s32 tx, ty, abr, tp, ix, iy; u32 status; };
	// The same bits mean different things by type. On type 2, bit 4 adds 256 to y, bit 11 adds 512
	// and appears as status bit 15, bits 5-6 are the blend mode and bits 7-8 the depth. On type 1,
	// bits 5-6 are y in steps of 256, bits 7-8 the blend mode and bits 9-10 the depth. For 0x0060
	// that gives blend mode 3 on one and y 768 on the other.
	row const rows[] = {
		{ CXD8561Q, 0x000f, 960, 0, 0, 0, 0, 0, 0x000f },
		{ CXD8561Q, 0x0010, 0, 256, 0, 0, 0, 0, 0x0010 },
		{ CXD8561Q, 0x0810, 0, 768, 0, 0, 0, 0, 0x8010 },
		{ CXD8561Q, 0x0800, 0, 512, 0, 0, 0, 0, 0x8000 },
		{ CXD8561Q, 0x0060, 0, 0, 3, 0, 0, 0, 0x0060 },
		{ CXD8561Q, 0x0100, 0, 0, 0, 2, 0, 0, 0x0100 },
		{ CXD8561Q, 0x3000, 0, 0, 0, 0, 1, 1, 0x0000 },
		{ CXD8538Q, 0x0060, 0, 768, 0, 0, 0, 0, 0x0060 },
		{ CXD8538Q, 0x0180, 0, 0, 3, 0, 0, 0, 0x0180 },
		{ CXD8538Q, 0x0400, 0, 0, 0, 2, 0, 0, 0x0400 },
		{ CXD8538Q, 0x0800, 0, 0, 0, 0, 0, 0, 0x0800 },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(testing::Message() << r.type.shortname() << " " << std::hex << r.word);
		gpu_rig rig(r.type);
		rig.gp0({ 0xe1000000 | r.word });
		// 0x14802000 is the status after reset. The flip bits 12 and 13 of type 2 leave no trace
		// in it, so 0x3000 adds nothing.
		EXPECT_EQ(0x14802000U | r.status, rig.status());
		// a 16 x 16 sprite of 15-bit texels from the page shows where it is and how it flips
		if (r.tp == 2)
		{
			// The sprite's texture word 0x0605 is v 6 in the high byte and u 5 in the low one, so
			// its first texel is five columns and six rows into the page.
			rig.vram(u32(r.tx) + 5, u32(r.ty) + 6) = 0x0421;
			rig.gp0({ 0x7d000000, vertex(100, 100), 0x0605 });
			EXPECT_EQ(0x0421, rig.vram(100, 100));
		}
	}
	// type 1: bit 13 is the interleaved layout, which 15-bit depth cannot use
	gpu_rig type1(CXD8538Q);
	// 0x2400 is bit 13 together with depth 2 in bits 9-10.
	type1.gp0({ 0xe1000000 | 0x2400 });
	EXPECT_EQ(1, type1.logged("not handled: interleaved 15 bit texture\n"));
	// 0x0600 sets both depth bits of type 1; type 2 has them at 7-8, so 0x0180 does the same
	// there.
	type1.gp0({ 0xe1000000 | 0x0600 });
	EXPECT_EQ(1, type1.logged("not handled: tp == 3\n"));
	gpu_rig type2;
	type2.gp0({ 0xe1000180 });
	EXPECT_EQ(1, type2.logged("not handled: tp == 3\n"));
	// The interleaved layout belongs to type 1, so nothing about it may be logged here.
	EXPECT_EQ(0, type2.logged("interleaved"));
}


//**************************************************************************
//  UNTEXTURED PRIMITIVES
//**************************************************************************

struct raster_case
{
	const char *name;
	// GP0 words sent ahead of the packet, such as the drawing area or offset; empty leaves the
	// reset settings.
	std::vector<u32> setup;
	std::vector<u32> packet;
	// Top left VRAM position of the part that is compared.
	u32 x, y;
	// One string a row, '#' for a drawn pixel and '.' for one that still holds the background. The
	// rows of a case must be equally long, since the first sets the width.
	rows_t expected;
};

// Polygons leave out their right and bottom edges, which is why a corner at x 4 ends the first row
// at column 3, and why polygons that share an edge do not draw it twice. Lines leave out their
// last point unless they are a single point.
TEST(PsxGpuUntextured, RasterExamples)
{
	// Some figures worked out: the second triangle's left edge runs from (500, 0) to (0, 100),
	// five columns a row, so row 10 starts at 450 and row 11 at 445, seen from column 444. The
	// clipped 16 x 16 has the offset (-2, 2), 0x7fe being -2 in 11 bits, so it covers columns -2
	// to 13 and rows 2 to 17; the area ending at (10, 16) leaves columns 0 to 10 and cuts row 17.
	// The fill from column 1020 covers 1020-1023 and then 0-3, of which the picture shows six.
	raster_case const cases[] = {
		{ "triangle rows 4-3-2-1", {}, { 0x20ffffff, vertex(0, 0), vertex(4, 0), vertex(0, 4) }, 0, 0,
			{ "####.", "###..", "##...", "#....", "....." } },
		{ "the flag bits do not change the shape", {}, { 0x22ffffff, vertex(0, 0), vertex(4, 0), vertex(0, 4) }, 0, 0,
			{ "####.", "###..", "##...", "#....", "....." } },
		{ "a quadrilateral is one polygon", {}, { 0x28ffffff, vertex(0, 0), vertex(3, 0), vertex(0, 2), vertex(3, 2) }, 0, 0,
			{ "###.", "###.", "...." } },
		{ "edges 1023 apart are drawn", {}, { 0x20ffffff, vertex(-511, 0), vertex(512, 0), vertex(512, 4) }, 508, 0,
			{ "####", "####", "####", "####", "...." } },
		{ "edges 1024 apart are not", {}, { 0x20ffffff, vertex(-512, 0), vertex(512, 0), vertex(512, 4) }, 508, 0,
			{ "....", "....", "....", "....", "...." } },
		// edge 0-1 is 1100 long: only the triangle 1, 3, 2 remains
		{ "the quadrilateral's second triangle", {}, { 0x28ffffff, vertex(-600, 0), vertex(500, 0), vertex(0, 100), vertex(500, 100) }, 444, 10,
			{ "......######", ".###########" } },
		{ "line to (3, 0)", {}, { 0x40ffffff, vertex(0, 0), vertex(3, 0) }, 0, 0, { "###." } },
		{ "line of one point", {}, { 0x40ffffff, vertex(0, 0), vertex(0, 0) }, 0, 0, { "#.", ".." } },
		{ "line to (2, 1)", {}, { 0x40ffffff, vertex(0, 0), vertex(2, 1) }, 0, 0, { "##.", "..." } },
		{ "rectangle of width 0", {}, { 0x60ffffff, vertex(0, 0), vertex(0, 4) }, 0, 0, { "..", ".." } },
		{ "rectangle of height 0", {}, { 0x60ffffff, vertex(0, 0), vertex(4, 0) }, 0, 0, { "..", ".." } },
		{ "rectangle of width 0x8000 fills to the area's edge", { 0xe4000000 | (3 << 10) | 5 }, { 0x60ffffff, vertex(2, 1), vertex(0x8000, 2) }, 0, 0,
			{ "........", "..####..", "..####..", "........" } },
		{ "8 x 8 left of the area", {}, { 0x70ffffff, vertex(-4, 0) }, 0, 0, { "####....", "####...." } },
		{ "16 x 16 clipped after the offset", { 0xe5000000 | (2 << 11) | 0x7fe, 0xe4000000 | (16 << 10) | 10 }, { 0x78ffffff, vertex(0, 0) }, 0, 16,
			{ "###########.", "............" } },
		{ "the fill wraps at column 1020 and ignores the area", { 0xe4000000 | (3 << 10) | 3, 0xe6000001 }, { 0x02ffffff, vertex(1020, 0), vertex(8, 1) }, 1018, 0,
			{ "..######" } },
		{ "the fill's width 0", {}, { 0x02ffffff, vertex(0, 0), vertex(0, 4) }, 0, 0, { "..", ".." } },
		{ "a dot with the offset", { 0xe5000000 | (1 << 11) | 1 }, { 0x68ffffff, vertex(0, 0) }, 0, 0, { "..", ".#" } },
	};
	for (const raster_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		gpu_rig rig;
		// The background goes in before the setup words, which may limit the drawing area or set
		// the mask bits.
		rig.fill_vram(BACKGROUND);
		rig.gp0(c.setup);
		rig.gp0(c.packet);
		u32 const width = u32(c.expected[0].size());
		EXPECT_EQ(c.expected, picture(rig, c.x, c.y, width, u32(c.expected.size()), BACKGROUND));
	}
}

TEST(PsxGpuUntextured, ColoursBlendsAndMoves)
{
	// Each run gets a new rig whose VRAM holds BACKGROUND, so no setting carries over from the row
	// before.
	struct row { const char *name; std::function<void (gpu_rig &)> run; };
	row const rows[] = {
		{ "Gouraud line from black to red", [] (gpu_rig &rig)
		{
			// Halfway along, red is 127, and 127 >> 3 is 15. Column 2 is the end point, which
			// stays undrawn.
			rig.gp0({ 0x50000000, vertex(0, 0), 0x000000ff, vertex(2, 0) });
			EXPECT_EQ(0x0000, rig.vram(0, 0));
			EXPECT_EQ(15, rig.vram(1, 0));
			EXPECT_EQ(BACKGROUND, rig.vram(2, 0));
		} },
		{ "Gouraud triangle steps its colours", [] (gpu_rig &rig)
		{
			// Red climbs by 248 / 8 = 31 a pixel: 31 >> 3 is 3 at column 1 and 217 >> 3 is 27 at
			// column 7.
			rig.gp0({ 0x30000000, vertex(0, 0), 0x0000f8, vertex(8, 0), 0x000000, vertex(0, 8) });
			EXPECT_EQ(0, rig.vram(0, 0));
			EXPECT_EQ(3, rig.vram(1, 0));
			EXPECT_EQ(27, rig.vram(7, 0));
		} },
		{ "flat colour is the top five bits", [] (gpu_rig &rig)
		{
			// The colour word is blue, green, red from the top: 0xc0, 0x80, 0x40 shifted right by
			// 3 give 24, 16, 8. The 0xE6 between the two dots sets bit 15 for the second one.
			rig.gp0({ 0x68c08040, vertex(0, 0), 0xe6000001, 0x68c08040, vertex(1, 0) });
			EXPECT_EQ((24 << 10) | (16 << 5) | 8, rig.vram(0, 0));
			EXPECT_EQ(0x8000 | (24 << 10) | (16 << 5) | 8, rig.vram(1, 0));
		} },
		{ "mask check leaves set pixels alone", [] (gpu_rig &rig)
		{
			rig.vram(1, 0) = 0x8001;
			rig.gp0({ 0xe6000002, 0x60ffffff, vertex(0, 0), vertex(3, 1) });
			EXPECT_EQ(0x7fff, rig.vram(0, 0));
			EXPECT_EQ(0x8001, rig.vram(1, 0));
		} },
		{ "mode 1 over white keeps white, mode 2 over black keeps black", [] (gpu_rig &rig)
		{
			rig.vram(0, 0) = 0x7fff;
			rig.vram(1, 0) = 0x0000;
			// Both sums run past their limits: 31 + 16 is held at 31 and 0 - 31 at 0, instead of
			// carrying into the next component.
			rig.gp0({ 0xe1000020, 0x6a808080, vertex(0, 0), 0xe1000040, 0x6affffff, vertex(1, 0) });
			EXPECT_EQ(0x7fff, rig.vram(0, 0));
			EXPECT_EQ(0x0000, rig.vram(1, 0));
		} },
		{ "mode 0 averages, mode 3 adds a quarter", [] (gpu_rig &rig)
		{
			rig.vram(0, 0) = 20;
			rig.vram(1, 0) = 20;
			// Each part is rounded down before the sum: 20 / 2 + 31 / 2 is 10 + 15, and 20 + 31 /
			// 4 is 20 + 7.
			rig.gp0({ 0xe1000000, 0x6a0000ff, vertex(0, 0), 0xe1000060, 0x6a0000ff, vertex(1, 0) });
			EXPECT_EQ(10 + 15, rig.vram(0, 0));
			EXPECT_EQ(20 + 7, rig.vram(1, 0));
		} },
		{ "MoveImage overlapping to the right repeats column 0", [] (gpu_rig &rig)
		{
			for (u32 x = 0; x < 5; ++x)
				rig.vram(x, 3) = u16(x + 1);
			// The copy runs from left to right one pixel at a time, so each read finds the pixel
			// just written and the 1 from column 0 spreads through all four.
			rig.gp0({ 0x80000000, vertex(0, 3), vertex(1, 3), vertex(4, 1) });
			EXPECT_EQ(1, rig.vram(1, 3));
			EXPECT_EQ(1, rig.vram(4, 3));
		} },
		{ "MoveImage wraps and honours the mask bits", [] (gpu_rig &rig)
		{
			rig.vram(1022, 1023) = 0x0011;
			rig.vram(1023, 1023) = 0x0022;
			rig.vram(0, 1023) = 0x0033;
			rig.vram(1, 0) = 0x8000;
			// Source columns are 1022, 1023 and 0; the destination row 1024 becomes row 0, with
			// columns 1023, 0 and 1. The last one already has bit 15 set and is kept, while the
			// other two gain bit 15 as they are written.
			rig.gp0({ 0xe6000003, 0x80000000, vertex(1022, 1023), vertex(1023, 1023 + 1), vertex(3, 1) });
			EXPECT_EQ(0x8011, rig.vram(1023, 0));
			EXPECT_EQ(0x8022, rig.vram(0, 0));
			EXPECT_EQ(0x8000, rig.vram(1, 0));
			// A width of 0x8000 copies nothing. The mask check is still on, but it would not have
			// protected BACKGROUND.
			rig.gp0({ 0x80000000, vertex(0, 0), vertex(5, 5), vertex(0x8000, 1) });
			EXPECT_EQ(BACKGROUND, rig.vram(5, 5));
		} },
		{ "fill of the whole count range", [] (gpu_rig &rig)
		{
			rig.gp0({ 0xe6000001, 0x020000f8, vertex(0, 0), 0xffffffff });
			// The fill ignores the mask setting: with bit 15 forced on, this would read 0x801f.
			EXPECT_EQ(31, rig.vram(0, 0));
			EXPECT_EQ(31, rig.vram(1023, 1023));
		} },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.name);
		gpu_rig rig;
		rig.fill_vram(BACKGROUND);
		r.run(rig);
	}
}


//**************************************************************************
//  TEXTURED PRIMITIVES
//**************************************************************************

// a 15-bit page at x 512: texel (u, v) holds u | (v << 5) | 0x0400 on rows 0-255
constexpr u32 PAGE15 = 8 | (2 << 7);
// The values repeat every 32 texels, which still tells neighbours and both ends of a wrap apart.
// 0x0400 keeps texel (0, 0) from being 0x0000, which would be transparent.
u16 texel15(u32 u, u32 v) { return u16((u & 31) | ((v & 31) << 5) | 0x0400); }
void page15(gpu_rig &rig)
{
	for (u32 v = 0; v < 256; ++v)
		for (u32 u = 0; u < 256; ++u)
			rig.vram(512 + u, v) = texel15(u, v);
}

TEST(PsxGpuTextured, TexelRules)
{
	struct row { const char *name; std::function<void (gpu_rig &)> run; };
	row const rows[] = {
		{ "0x0000 is transparent, 0x8000 black with its mask bit", [] (gpu_rig &rig)
		{
			rig.vram(512, 0) = 0x0000;
			rig.vram(513, 0) = 0x8000;
			rig.gp0({ 0xe1000000 | PAGE15, 0x65000000, vertex(0, 0), 0x0000, vertex(2, 1) });
			EXPECT_EQ(BACKGROUND, rig.vram(0, 0));
			EXPECT_EQ(0x8000, rig.vram(1, 0));
		} },
		{ "semi-transparency blends only texels with bit 15", [] (gpu_rig &rig)
		{
			rig.vram(512, 0) = 0x8000 | 10;
			rig.vram(513, 0) = 10;
			rig.vram(0, 0) = 20;
			rig.vram(1, 0) = 20;
			// Mode 1 adds: 20 + 10 is 30, with the texel's bit 15 kept. The second texel replaces
			// the background without blending.
			rig.gp0({ 0xe1000000 | PAGE15 | (1 << 5), 0x67000000, vertex(0, 0), 0x0000, vertex(2, 1) });
			EXPECT_EQ(0x8000 | 30, rig.vram(0, 0));
			EXPECT_EQ(10, rig.vram(1, 0));
		} },
		{ "opaque texels carry their bit 15, draw_stp sets it", [] (gpu_rig &rig)
		{
			rig.vram(512, 0) = 0x8005;
			rig.vram(513, 0) = 0x0005;
			rig.gp0({ 0xe1000000 | PAGE15, 0x65000000, vertex(0, 0), 0x0000, vertex(2, 1) });
			EXPECT_EQ(0x8005, rig.vram(0, 0));
			EXPECT_EQ(0x0005, rig.vram(1, 0));
			// The page set by the earlier 0xE1 still holds. Column 1 is the one that matters, as
			// its texel has bit 15 clear.
			rig.gp0({ 0xe6000001, 0x65000000, vertex(0, 1), 0x0000, vertex(2, 1) });
			EXPECT_EQ(0x8005, rig.vram(1, 1));
		} },
		{ "colour 64 halves every component", [] (gpu_rig &rig)
		{
			rig.vram(512, 0) = (31 << 10) | (20 << 5) | 7;
			// A channel of 128 would leave the texel as it is; 64 gives 31 / 2, 20 / 2 and 7 / 2,
			// rounded down to 15, 10 and 3.
			rig.gp0({ 0xe1000000 | PAGE15, 0x64404040, vertex(0, 0), 0x0000, vertex(1, 1) });
			EXPECT_EQ((15 << 10) | (10 << 5) | 3, rig.vram(0, 0));
		} },
		{ "flips step u and v down", [] (gpu_rig &rig)
		{
			page15(rig);
			// The coordinates are 8 bits wide, so one step down from 0 is 255.
			rig.gp0({ 0xe1000000 | PAGE15 | (3 << 12), 0x65000000, vertex(0, 0), 0x0000, vertex(3, 2) });
			EXPECT_EQ(texel15(0, 0), rig.vram(0, 0));
			EXPECT_EQ(texel15(255, 0), rig.vram(1, 0));
			EXPECT_EQ(texel15(254, 0), rig.vram(2, 0));
			EXPECT_EQ(texel15(0, 255), rig.vram(0, 1));
		} },
		{ "left clip advances u", [] (gpu_rig &rig)
		{
			page15(rig);
			// The rectangle starts at column 7 but the area at column 10. The three hidden columns
			// still count, so u is 5 + 3 = 8 at the first visible one, or 5 - 3 = 2 when flipped.
			rig.gp0({ 0xe3000000 | 10, 0xe1000000 | PAGE15, 0x65000000, vertex(7, 0), 0x0005, vertex(5, 1) });
			EXPECT_EQ(texel15(8, 0), rig.vram(10, 0));
			EXPECT_EQ(BACKGROUND, rig.vram(9, 0));
			rig.gp0({ 0xe1000000 | PAGE15 | (1 << 12), 0x65000000, vertex(7, 1), 0x0005, vertex(5, 1) });
			EXPECT_EQ(texel15(2, 0), rig.vram(10, 1));
		} },
		{ "a 16 x 16 sprite from u 250 wraps to 9", [] (gpu_rig &rig)
		{
			page15(rig);
			// u 250 reaches 255 at column 5 and continues at 0, staying inside the page instead of
			// reading the VRAM to its right.
			rig.gp0({ 0xe1000000 | PAGE15, 0x7d000000, vertex(0, 0), 0x00fa });
			EXPECT_EQ(texel15(250, 0), rig.vram(0, 0));
			EXPECT_EQ(texel15(255, 0), rig.vram(5, 0));
			EXPECT_EQ(texel15(0, 0), rig.vram(6, 0));
			EXPECT_EQ(texel15(9, 15), rig.vram(15, 15));
		} },
		{ "a rectangle 0x8000 wide draws nothing", [] (gpu_rig &rig)
		{
			page15(rig);
			// The untextured rectangle of this width fills to the area's edge; the textured one is
			// dropped.
			rig.gp0({ 0xe1000000 | PAGE15, 0x65000000, vertex(0, 0), 0x0000, vertex(0x8000, 1) });
			EXPECT_EQ(BACKGROUND, rig.vram(0, 0));
		} },
		{ "depth 3 draws nothing and stays for later sprites", [] (gpu_rig &rig)
		{
			page15(rig);
			// The page travels in the high half of the polygon's second texture word. It is taken
			// over into the status even though the polygon draws nothing, so the sprite that
			// follows meets depth 3 too.
			rig.gp0({ 0x25000000, vertex(0, 0), 0x0000, vertex(8, 0), u32(0x0180 | 8) << 16, vertex(0, 8), 0x0000 });
			EXPECT_EQ(BACKGROUND, rig.vram(0, 0));
			rig.gp0({ 0x7d000000, vertex(0, 0), 0x0000 });
			EXPECT_EQ(BACKGROUND, rig.vram(0, 0));
			EXPECT_EQ(0x0188U, rig.status() & 0x1ffU);
		} },
		{ "a polygon blends by its own page's mode", [] (gpu_rig &rig)
		{
			rig.vram(512, 0) = 0x8000 | 10;
			rig.vram(0, 0) = 20;
			// The 0xE1 selects mode 0, the polygon's own page word mode 2, and 20 - 10 is 10.
			// Blending by mode 0 would give 10 + 5 = 15.
			rig.gp0({ 0xe1000000 | PAGE15, 0x27000000, vertex(0, 0), 0x0000, vertex(1, 0), u32(PAGE15 | (2 << 5)) << 16, vertex(0, 1), 0x0000 });
			EXPECT_EQ(0x8000 | 10, rig.vram(0, 0));
		} },
		{ "a textured triangle follows u across the span", [] (gpu_rig &rig)
		{
			page15(rig);
			// u and v grow by 8 over 8 pixels, one texel a pixel, so pixel (3, 5) shows texel (3,
			// 5) and column 8 is past the right edge.
			rig.gp0({ 0x2d000000, vertex(0, 0), 0x0000, vertex(8, 0), u32(PAGE15) << 16 | 8, vertex(0, 8), 0x0800, vertex(8, 8), 0x0808 });
			EXPECT_EQ(texel15(0, 0), rig.vram(0, 0));
			EXPECT_EQ(texel15(7, 0), rig.vram(7, 0));
			EXPECT_EQ(texel15(3, 5), rig.vram(3, 5));
			EXPECT_EQ(BACKGROUND, rig.vram(8, 0));
		} },
		{ "Gouraud textured modulates per vertex", [] (gpu_rig &rig)
		{
			rig.fill_vram(0);
			for (u32 u = 0; u < 16; ++u)
				rig.vram(512 + u, 0) = 20;
			// The red channel falls from 128 to 64 over 8 pixels, so it is 72 at column 7, and 20
			// * 72 / 128 is 11.
			rig.gp0({ 0x34000080, vertex(0, 0), 0x0000, 0x00000040, vertex(8, 0), u32(PAGE15) << 16 | 8, 0x00000080, vertex(0, 8), 0x0000 });
			EXPECT_EQ(20, rig.vram(0, 0));
			EXPECT_EQ(11, rig.vram(7, 0));
		} },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.name);
		gpu_rig rig;
		rig.fill_vram(BACKGROUND);
		r.run(rig);
	}
}

TEST(PsxGpuTextured, ClutFetchLinearAndInterleaved)
{
	// a CLUT at row 500, column 32 whose entry k is 0x0100 | k
	struct row { device_type type; u32 page; u32 u, v; u32 column, row; u16 word; u16 expected; };
	// A word holds four 4-bit or two 8-bit texels, lowest bits first: u 255 is column 255 / 4 =
	// 63, nibble 3, which is 12 in 0xc000.
	row const rows[] = {
		// 4-bit linear: u 5 is nibble 1 of word 1
		{ CXD8561Q, 0x0000, 5, 2, 1, 2, 0x00a0, 0x010a },
		{ CXD8561Q, 0x0000, 255, 255, 63, 255, 0xc000, 0x010c },
		// 8-bit linear: u 5 is the high byte of word 2
		{ CXD8561Q, 0x0080, 5, 3, 2, 3, 0x9b00, 0x019b },
		// 4-bit interleaved: (u 0x25, v 0x13) sits on row 0x12, column 0x0d
		{ CXD8538Q, 0x2000, 0x25, 0x13, 0x0d, 0x12, 0x0060, 0x0106 },
		// 8-bit interleaved: (u 0x35, v 0x0b) sits on row 9, column 0x5a
		{ CXD8538Q, 0x2000 | (1 << 9), 0x35, 0x0b, 0x5a, 0x09, 0x7700, 0x0177 },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(testing::Message() << r.type.shortname() << " u " << r.u << " v " << r.v);
		gpu_rig rig(r.type);
		rig.fill_vram(BACKGROUND);
		for (u32 k = 0; k < 256; ++k)
			rig.vram(32 + k, 500) = u16(0x0100 | k);
		rig.vram(r.column, r.row) = r.word;
		// A CLUT is named by its row in bits 6 and up and its column in units of 16, so 2 stands
		// for column 32.
		u32 const clut = (500 << 6) | 2;
		rig.gp0({ 0xe1000000 | r.page, 0x6d000000, vertex(600, 600), (clut << 16) | (r.v << 8) | r.u });
		EXPECT_EQ(r.expected, rig.vram(600, 600));
	}
}

TEST(PsxGpuTextured, WindowsAndReadsPastTheEndOfVram)
{
	gpu_rig rig(CXD8561Q, 0x100000);
	rig.fill_vram(BACKGROUND);
	// a window of 8 texels at offset 16: u 3 and u 11 read the same texel
	rig.vram(512 + 16 + 3, 0) = 0x0111;
	// The 31 masks the upper five bits of u, leaving u & 7, and the 2 adds 2 * 8 = 16. 3 and 11
	// thus both become 19.
	rig.gp0({ 0xe1000000 | PAGE15, 0xe2000000 | (2 << 10) | 31, 0x65000000, vertex(0, 0), 0x0003, vertex(1, 1), 0x65000000, vertex(1, 0), 0x000b, vertex(1, 1) });
	EXPECT_EQ(0x0111, rig.vram(0, 0));
	EXPECT_EQ(0x0111, rig.vram(1, 0));

	// a 15-bit page at x 960 on the last line reaches past the buffer: the
	// index wraps to its start
	rig.gp0({ 0xe2000000, 0xe1000000 | 15 | (1 << 4) | (2 << 7) });
	rig.vram(0, 0) = 0x0222;
	// Column 960 + 64 = 1024 on row 256 + 255 = 511 is word 524288, one past the end of 512 lines
	// of 1024 words.
	rig.gp0({ 0x65000000, vertex(100, 100), (255 << 8) | 64, vertex(1, 1) });
	EXPECT_EQ(0x0222, rig.vram(100, 100));
	// and so does a CLUT at the end of the last line: entry 0x22 of one at
	// column 1008 is word 18 of the buffer
	rig.vram(18, 0) = 0x0333;
	// The texel is the low byte of the 0x0222 still at (0, 0), which gives entry 0x22: 1008 + 34 =
	// 1042, or 18 beyond the end of the line. That word must therefore be written before this
	// draw.
	rig.gp0({ 0xe1000000 | (1 << 7), 0x6d000000, vertex(101, 100), (u32((511 << 6) | 63) << 16) });
	EXPECT_EQ(0x0333, rig.vram(101, 100));
}

} // namespace psxgpu_raster_checks
} // anonymous namespace
