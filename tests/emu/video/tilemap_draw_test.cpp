// Drawing tile layers: placement and wraparound of the scroll values, row
// and column bands, the draw flags, colour and alpha, the priority bitmap,
// the rotated draw and the viewer's draw.
#include "tilemap_rig.h"

#include <gtest/gtest.h>

#include <vector>

using emu_test::test_tile;
using emu_test::tile_pens;
using emu_test::tilemap_rig;

namespace {

// Marks pixels no draw has reached. The tiles in these tests give values of at most 0x7ff, so a
// drawn pixel can't be mistaken for it.
constexpr u16 UNTOUCHED = 0xdead;

// a layer of cols × rows 8 × 8 tiles whose pixel values differ across it
tilemap_t &textured_layer(tilemap_rig &rig, u32 cols, u32 rows)
{
	// The pen is cut to 8 bits: tile 20 at x 2, y 1 gives 260 + 6 + 5 + 1 = 272, stored as 16. The
	// palette base steps through 0 to 0x700 with the index, so a shift by whole tiles shows up as
	// well. The tiles are stored before the layer exists, ready for its get-info callback.
	for (u32 index = 0; index < cols * rows; index++)
		rig.tiles[index] = test_tile{ tile_pens(8, 8, [index] (int x, int y) { return u8(index * 13 + x * 3 + y * 5 + 1); }), {}, (index & 7) << 8 };
	return rig.create(cols, rows);
}

bitmap_ind16 blank_ind16(int width, int height)
{
	bitmap_ind16 result(width, height);
	result.fill(UNTOUCHED, result.cliprect());
	return result;
}

// every destination pixel of the clip shows the cache at ((x - xshift) mod W, (y - yshift) mod H)
::testing::AssertionResult shows_cache(tilemap_t &tmap, const bitmap_ind16 &dest, const rectangle &clip, int xshift, int yshift)
{
	// The casts keep the arithmetic below signed, which the negative shifts depend on.
	int const w = int(tmap.width()), h = int(tmap.height());
	for (int y = clip.top(); y <= clip.bottom(); y++)
		for (int x = clip.left(); x <= clip.right(); x++)
		{
			// In C++ the remainder takes the sign of the dividend, hence the added width and
			// second remainder: x 0 with xshift 100 and width 512 gives -100, then 412. Note that
			// pix takes the row first.
			u16 const want = tmap.pixmap().pix(((y - yshift) % h + h) % h, ((x - xshift) % w + w) % w);
			if (dest.pix(y, x) != want)
				return ::testing::AssertionFailure() << "at " << x << "," << y << ": " << dest.pix(y, x) << " instead of " << want;
		}
	return ::testing::AssertionSuccess();
}


//**************************************************************************
//  SCROLLED DRAW
//**************************************************************************

TEST(TilemapDraw, UnscrolledLayerCoversTheClipFromItsOrigin)
{
	// The layer is 512 × 256, larger than the screen both ways, so nothing wraps in this case.
	tilemap_rig rig(256, 224, rectangle(0, 255, 0, 223));
	tilemap_t &tmap = textured_layer(rig, 64, 32);
	bitmap_ind16 dest = blank_ind16(256, 224);
	rectangle const clip(0, 255, 0, 223);
	tmap.draw(rig.screen(), dest, clip, 0);
	// shows_cache reads the cache directly, so it is brought up to date first, including tiles the
	// draw may not have needed.
	tmap.pixmap_update();
	EXPECT_TRUE(shows_cache(tmap, dest, clip, 0, 0));
}

TEST(TilemapDraw, ScrollValuesWrapAndFollowTheFlip)
{
	// xshift is the destination column where cache column 0 lands, modulo the 512-pixel width.
	// Displacement -8 with scroll 504 gives -512, the same as 0. An X flip about the centre of 256
	// visible columns puts the cache at -256 to 255, and -256 is the same as 256; a flipped
	// displacement of 4 is subtracted from that, leaving 252.
	struct scroll_case { const char *what; u8 flip; int dx; int dx_flipped; int rowscroll; int xshift; };
	static const scroll_case cases[] = {
		{ "displacement -8", 0, -8, 0, 0, -8 },
		{ "a negative multiple of the width", 0, -8, 0, 504, 0 },
		{ "scroll 100", 0, 0, 0, 100, -100 },
		{ "X flip about the visible centre", TILEMAP_FLIPX, 0, 0, 0, 256 },
		{ "X flip with its own displacement", TILEMAP_FLIPX, 0, 4, 0, 252 },
	};
	for (scroll_case const &c : cases)
	{
		tilemap_rig rig(256, 256, rectangle(0, 255, 0, 255));
		tilemap_t &tmap = textured_layer(rig, 64, 32);
		tmap.set_flip(c.flip);
		tmap.set_scrolldx(c.dx, c.dx_flipped);
		tmap.set_scrollx(0, c.rowscroll);
		bitmap_ind16 dest = blank_ind16(256, 256);
		rectangle const clip(0, 255, 0, 255);
		tmap.draw(rig.screen(), dest, clip, 0);
		tmap.pixmap_update();
		EXPECT_TRUE(shows_cache(tmap, dest, clip, c.xshift, 0)) << c.what;
	}
}

TEST(TilemapDraw, RowBandsScrollApartAndMerge)
{
	tilemap_rig rig;
	tilemap_t &tmap = textured_layer(rig, 32, 32);
	tmap.set_scroll_rows(8);
	// Eight bands over 256 rows are 32 rows each. The three neighbours at 40 can be drawn as one
	// run, and the picture has to be the same as if each were drawn alone. Scroll 40 brings cache
	// column 40 to the left edge, hence the negated shift below.
	static const int band_scroll[8] = { 0, 8, 40, 40, 40, 3, 0, 200 };
	for (int band = 0; band < 8; band++)
		tmap.set_scrollx(band, band_scroll[band]);
	tmap.set_scrollx(8, 77);    // past the bands: not stored
	EXPECT_EQ(0, tmap.rowscroll(8));

	bitmap_ind16 dest = blank_ind16(256, 256);
	tmap.draw(rig.screen(), dest, rectangle(0, 255, 0, 255), 0);
	tmap.pixmap_update();
	for (int band = 0; band < 8; band++)
		EXPECT_TRUE(shows_cache(tmap, dest, rectangle(0, 255, band * 32, band * 32 + 31), -band_scroll[band], 0)) << band;
}

TEST(TilemapDraw, ThreeBandsLeaveTheBottomRowUndrawn)
{
	tilemap_rig rig;
	tilemap_t &tmap = textured_layer(rig, 32, 32);
	// 256 / 3 rounds down to 85 rows a band, so the bands cover rows 0 to 254 and row 255 belongs
	// to none.
	tmap.set_scroll_rows(3);
	tmap.set_scrollx(1, 16);
	bitmap_ind16 dest = blank_ind16(256, 256);
	tmap.draw(rig.screen(), dest, rectangle(0, 255, 0, 255), 0);
	tmap.pixmap_update();
	EXPECT_TRUE(shows_cache(tmap, dest, rectangle(0, 255, 0, 84), 0, 0));
	EXPECT_TRUE(shows_cache(tmap, dest, rectangle(0, 255, 85, 169), -16, 0));
	EXPECT_TRUE(shows_cache(tmap, dest, rectangle(0, 255, 170, 254), 0, 0));
	for (int x = 0; x < 256; x++)
		ASSERT_EQ(UNTOUCHED, dest.pix(255, x)) << x;
}

TEST(TilemapDraw, ColumnBandsScrollApart)
{
	tilemap_rig rig;
	tilemap_t &tmap = textured_layer(rig, 32, 32);
	tmap.set_scroll_cols(2);
	// Each column band is 128 pixels wide. Band 1 shows cache row 24 at the top and wraps back to
	// row 0 at destination row 232, while band 0 stays in place.
	tmap.set_scrolly(1, 24);
	bitmap_ind16 dest = blank_ind16(256, 256);
	tmap.draw(rig.screen(), dest, rectangle(0, 255, 0, 255), 0);
	tmap.pixmap_update();
	EXPECT_TRUE(shows_cache(tmap, dest, rectangle(0, 127, 0, 255), 0, 0));
	EXPECT_TRUE(shows_cache(tmap, dest, rectangle(128, 255, 0, 255), 0, -24));
}

TEST(TilemapDraw, DisabledLayerDrawsNothing)
{
	tilemap_rig rig;
	tilemap_t &tmap = textured_layer(rig, 32, 32);
	tmap.enable(false);
	bitmap_ind16 dest = blank_ind16(256, 256);
	tmap.draw(rig.screen(), dest, rectangle(0, 255, 0, 255), 0);
	EXPECT_EQ(UNTOUCHED, dest.pix(10, 10));
}


//**************************************************************************
//  FLAGS, COLOUR, PRIORITY
//**************************************************************************

// tile 0 is category 0, tile 1 category 1; pens 1, 2, 3 are layer 0, layers
// 0 and 1, and no layer; each tile row holds pens 1, 2, 3, 1, 2, 3 ...
tilemap_t &flagged_layer(tilemap_rig &rig)
{
	// The last two values are the palette base and the category, so pen 1 appears as 0x41 in the
	// destination. The pens depend on x alone, so any row will do for a check, and tile 1 starts
	// again with pen 1 at column 8.
	for (u32 index = 0; index < 2; index++)
		rig.tiles[index] = test_tile{ tile_pens(8, 8, [] (int x, int) { return u8(1 + x % 3); }), {}, 0x40, u8(index) };
	tilemap_t &tmap = rig.create(2, 1);
	// Group 0 is the one test_tile defaults to, so these mappings apply to both tiles. Pen 1 keeps
	// the mapping a new layer starts with.
	tmap.map_pen_to_layer(0, 2, TILEMAP_PIXEL_LAYER0 | TILEMAP_PIXEL_LAYER1);
	tmap.map_pen_to_layer(0, 3, 0);
	return tmap;
}

TEST(TilemapDraw, FlagsChoosePixelsByCategoryAndLayer)
{
	struct flags_case { u32 flags; std::vector<bool> tile0; std::vector<bool> tile1; };
	// drawn or not for pens 1, 2, 3 of each tile
	static const flags_case cases[] = {
		{ 0, { true, true, false }, { false, false, false } },
		{ 1, { false, false, false }, { true, true, false } },
		{ TILEMAP_DRAW_LAYER0 | TILEMAP_DRAW_LAYER1, { false, true, false }, { false, false, false } },
		{ TILEMAP_DRAW_LAYER1 | TILEMAP_DRAW_ALL_CATEGORIES, { false, true, false }, { false, true, false } },
		{ TILEMAP_DRAW_OPAQUE | TILEMAP_DRAW_ALL_CATEGORIES, { true, true, true }, { true, true, true } },
		{ TILEMAP_DRAW_OPAQUE, { true, true, true }, { false, false, false } },
	};
	// The low bits of the flags pick the category, and no layer flag selects the same pens as
	// layer 0. Asking for both layers takes only pixels that are in both, which leaves pen 2.
	// OPAQUE lifts the layer test but not the category test, as the last row shows.
	for (flags_case const &c : cases)
	{
		tilemap_rig rig(16, 8, rectangle(0, 15, 0, 7));
		tilemap_t &tmap = flagged_layer(rig);
		bitmap_ind16 dest = blank_ind16(16, 8);
		tmap.draw(rig.screen(), dest, rectangle(0, 15, 0, 7), c.flags);
		for (int pen = 0; pen < 3; pen++)
		{
			EXPECT_EQ(c.tile0[pen], dest.pix(4, pen) != UNTOUCHED) << std::hex << c.flags << " pen " << pen + 1;
			EXPECT_EQ(c.tile1[pen], dest.pix(4, 8 + pen) != UNTOUCHED) << std::hex << c.flags << " pen " << pen + 1;
			if (dest.pix(4, pen) != UNTOUCHED)
			{
				// Palette base 0x40 plus pen number pen + 1.
				EXPECT_EQ(0x41 + pen, dest.pix(4, pen));
			}
		}
	}
}

TEST(TilemapDraw, TileDifferingOnlyInAnUntestedLayerIsUniform)
{
	tilemap_rig rig(16, 8, rectangle(0, 15, 0, 7));
	// Only tile 0 gets a record; tile 1 falls back to the rig's blank one, which has no pen data.
	rig.tiles[0].pens = tile_pens(8, 8, [] (int x, int) { return u8(1 + x % 2); });
	tilemap_t &tmap = rig.create(2, 1);
	tmap.map_pen_to_layer(0, 2, TILEMAP_PIXEL_LAYER0 | TILEMAP_PIXEL_LAYER1);
	bitmap_ind16 dest = blank_ind16(16, 8);
	tmap.draw(rig.screen(), dest, rectangle(0, 15, 0, 7), TILEMAP_DRAW_LAYER0);
	// The tile's flags hold just the bits in which its pixels differ. Pens 1 and 2 are both in
	// layer 0 and differ in layer 1 alone, so a draw testing layer 0 can treat the tile as
	// uniform.
	EXPECT_EQ(TILEMAP_PIXEL_LAYER1, tmap.tile_flags(0));
	EXPECT_TRUE(shows_cache(tmap, dest, rectangle(0, 15, 0, 7), 0, 0));
}

TEST(TilemapDraw, ColourDestinationsLookUpAndBlend)
{
	// At alpha 0x80 each colour channel is halfway between the two: red 0x20 and 0x60 give 0x40,
	// green stays 0x40, blue 0x80 and 0x20 give 0x50. The blended result has a top byte of 0,
	// while the unblended one keeps the palette entry's 0xff, so the expected values also tell the
	// two paths apart.
	struct alpha_case { u32 flags; u32 expected; };
	// pen 0x41 is 0xff204080 over 0x00604020
	static const alpha_case cases[] = {
		{ 0, 0xff204080 },
		{ TILEMAP_DRAW_ALPHA(0xff), 0xff204080 },
		{ TILEMAP_DRAW_ALPHA(0x80), 0x00404050 },
		{ TILEMAP_DRAW_ALPHA(0x00), 0x00604020 },
	};
	for (alpha_case const &c : cases)
	{
		tilemap_rig rig(16, 8, rectangle(0, 15, 0, 7));
		rig.palette().set_pen_color(0x41, rgb_t(0xff, 0x20, 0x40, 0x80));
		tilemap_t &tmap = flagged_layer(rig);
		bitmap_rgb32 dest(16, 8);
		dest.fill(0x00604020, dest.cliprect());
		tmap.draw(rig.screen(), dest, rectangle(0, 15, 0, 7), c.flags);
		EXPECT_EQ(c.expected, dest.pix(0, 0)) << std::hex << c.flags;
		EXPECT_EQ(0x00604020U, dest.pix(0, 2)) << "transparent pen";
	}
}

TEST(TilemapDraw, PriorityKeepsMaskedBitsAndAddsTheCode)
{
	tilemap_rig rig(16, 8, rectangle(0, 15, 0, 7));
	tilemap_t &tmap = flagged_layer(rig);
	bitmap_ind8 &priority = rig.screen().priority();
	ASSERT_TRUE(priority.valid());
	// The new value is the old one masked with 0x01 and combined with code 2: 0x03 keeps bit 0 and
	// becomes 0x03 again, 0x02 loses its own bit and gets it back from the code, and 0x00 becomes
	// 0x02. Columns 0 and 3 are pen 1 and column 1 is pen 2, all drawn.
	priority.pix(0, 0) = 0x03;
	priority.pix(0, 1) = 0x02;
	priority.pix(0, 3) = 0x00;
	priority.pix(0, 2) = 0x55;    // pen 3: not drawn, left alone
	bitmap_ind16 dest = blank_ind16(16, 8);
	tmap.draw(rig.screen(), dest, rectangle(0, 15, 0, 7), 0, 2, 0x01);
	EXPECT_EQ(0x03, priority.pix(0, 0));
	EXPECT_EQ(0x02, priority.pix(0, 1));
	EXPECT_EQ(0x02, priority.pix(0, 3));
	EXPECT_EQ(0x55, priority.pix(0, 2));

	// priority 0 with mask 0xff leaves the bitmap alone
	priority.pix(0, 0) = 0x77;
	tmap.draw(rig.screen(), dest, rectangle(0, 15, 0, 7), 0);
	EXPECT_EQ(0x77, priority.pix(0, 0));
}

TEST(TilemapDraw, PaletteOffsetIsAddedToEveryPixel)
{
	tilemap_rig rig(16, 8, rectangle(0, 15, 0, 7));
	tilemap_t &tmap = flagged_layer(rig);
	tmap.set_palette_offset(0x100);
	bitmap_ind16 dest = blank_ind16(16, 8);
	tmap.draw(rig.screen(), dest, rectangle(0, 15, 0, 7), 0);
	// Offset 0x100 + palette base 0x40 + pen 1.
	EXPECT_EQ(0x141, dest.pix(0, 0));
}


//**************************************************************************
//  ROTATED AND DEBUG DRAWS
//**************************************************************************

TEST(TilemapDraw, IdentityTransformIsTheScrolledDraw)
{
	tilemap_rig rig;
	tilemap_t &tmap = textured_layer(rig, 32, 32);
	bitmap_ind16 dest = blank_ind16(256, 256);
	rectangle const clip(0, 255, 0, 255);
	// Starts and steps are 16.16 fixed point: the start is (16, 8), each step is 0x10000 or one
	// pixel, and the cross terms are 0. With wraparound on, this is a plain scroll.
	tmap.draw_roz(rig.screen(), dest, clip, 0x00100000, 0x00080000, 0x10000, 0, 0, 0x10000, true, 0);
	// The scroll values stay on the layer after the call, which shows that the transform went
	// through the ordinary scrolled draw.
	EXPECT_EQ(16, tmap.rowscroll(0));
	EXPECT_EQ(8, tmap.colscroll(0));
	EXPECT_TRUE(shows_cache(tmap, dest, clip, -16, -8));
}

TEST(TilemapDraw, UnwrappedTransformsStayInsideTheCache)
{
	// first_x is the first destination column drawn and source_x0 the cache column shown there. A
	// start of -16 pixels, wrapped into a u32, leaves 16 columns empty before cache column 0. In
	// the last case incxy is 1/65536 of a pixel, which adds up to less than 1/256 over the whole
	// clip: enough to rule out the unrotated path, too little to move a pixel.
	struct roz_case { const char *what; u32 startx; u32 starty; int incxy; int incyx; int first_x; int source_x0; };
	static const roz_case cases[] = {
		{ "identity without wraparound", 0x00100000, 0, 0, 0, 0, 16 },
		{ "start left of the cache", u32(-(16 << 16)), 0, 0, 0, 16, 0 },
		{ "rotated path, no rotation in effect", u32(-(16 << 16)), 0, 1, 0, 16, 0 },
	};
	for (roz_case const &c : cases)
	{
		tilemap_rig rig;
		tilemap_t &tmap = textured_layer(rig, 16, 16);
		bitmap_ind16 dest = blank_ind16(256, 256);
		tmap.draw_roz(rig.screen(), dest, rectangle(0, 255, 0, 255), c.startx, c.starty, 0x10000, c.incxy, c.incyx, 0x10000, false, 0);
		tmap.pixmap_update();
		for (int x = 0; x < c.first_x; x++)
			ASSERT_EQ(UNTOUCHED, dest.pix(0, x)) << c.what;
		// The cache is 128 pixels wide, so starting at column 16 leaves 112 to draw.
		int const drawn = 128 - c.source_x0;
		for (int x = 0; x < drawn; x++)
			ASSERT_EQ(tmap.pixmap().pix(0, c.source_x0 + x), dest.pix(0, c.first_x + x)) << c.what << " " << x;
		// The column just past the cache's right edge, then a row below its 128 rows: without
		// wraparound neither may be drawn.
		ASSERT_EQ(UNTOUCHED, dest.pix(0, c.first_x + drawn)) << c.what;
		ASSERT_EQ(UNTOUCHED, dest.pix(200, 0)) << c.what;
	}
}

TEST(TilemapDraw, WrappedZoomSamplesEverySecondPixel)
{
	tilemap_rig rig;
	tilemap_t &tmap = textured_layer(rig, 16, 16);
	bitmap_ind16 dest = blank_ind16(256, 256);
	// A step of 0x20000 is two cache pixels for each destination pixel. The cache is 128 pixels
	// square, so masking with 127 wraps the position: column 63 reads 126, column 64 is back at 0,
	// and column 200 reads 400 & 127 = 16.
	tmap.draw_roz(rig.screen(), dest, rectangle(0, 255, 0, 255), 0, 0, 0x20000, 0, 0, 0x20000, true, 0);
	tmap.pixmap_update();
	for (int y : { 0, 37, 255 })
		for (int x : { 0, 1, 63, 64, 200 })
			EXPECT_EQ(tmap.pixmap().pix((2 * y) & 127, (2 * x) & 127), dest.pix(y, x)) << x << "," << y;
}

TEST(TilemapDraw, DebugDrawShowsADisabledLayerAndLeavesPriorityAlone)
{
	tilemap_rig rig;
	rig.palette().set_pen_color(0x41, rgb_t(0xff, 1, 2, 3));
	// Pen 3 is in no layer and an ordinary draw would skip it, so it gets a colour of its own to
	// prove that the debug draw shows it.
	rig.palette().set_pen_color(0x43, rgb_t(0xff, 9, 9, 9));
	tilemap_t &tmap = flagged_layer(rig);
	tmap.enable(false);
	bitmap_ind8 &priority = rig.screen().priority();
	priority.fill(0x55, priority.cliprect());
	bitmap_rgb32 dest(40, 20);
	dest.fill(0, dest.cliprect());
	tmap.draw_debug(rig.screen(), dest, 0, 0);
	EXPECT_EQ(0xff010203U, dest.pix(0, 0));
	// The layer is 16 × 8 pixels, so row 8, column 16 is its origin again in both directions.
	EXPECT_EQ(0xff010203U, dest.pix(8, 16));    // wrapped below and beside
	EXPECT_EQ(0xff090909U, dest.pix(0, 2));     // every category and pen
	EXPECT_EQ(0x55, priority.pix(0, 0));
}

} // anonymous namespace
