// The render core: orientations, primitive lists, textures with their scaled
// copies, containers with their colour lookups, and the render manager with
// its "video" settings, over a machine with real screens.
#include "video_rig.h"

#include "render/render.h"
#include "render/rendfont.h"
#include "render/rendutil.h"

#include "machine/config.h"
#include "machine/emuopts.h"
#include "palette.h"
#include "xmlfile.h"

#include "corefile.h"
#include "fatal_error_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

namespace {
namespace render_checks {

using emu_test::video_rig;

// The rectangle takes minimum and maximum x, then minimum and maximum y, both ends included, so 0
// to 31 by 0 to 15 is a visible area of 32 by 16 inside a 40 by 20 screen.
void one_screen(machine_config &config, device_t &)
{
	emu_test::add_screen(config, "screen", 40, 20, rectangle(0, 31, 0, 15), ATTOSECONDS_PER_SECOND / 60);
}

// An upright 320 by 240 screen at index 0 and a 224 by 288 one at index 1 that is shown turned.
// The settings tests address the screens by these indexes, so the order of the two calls matters.
void two_screens(machine_config &config, device_t &)
{
	emu_test::add_screen(config, "left", 340, 260, rectangle(0, 319, 0, 239), ATTOSECONDS_PER_SECOND / 60);
	emu_test::add_screen(config, "right", 240, 300, rectangle(0, 223, 0, 287), ATTOSECONDS_PER_SECOND / 60).set_screen_orientation(ROT90);
}

// a scaler that records its calls and paints the copy one colour
struct scaler_log
{
	// Has the signature texture_alloc takes for a scaler. As a static function it reaches its log
	// only through param, so a test must pass the address of a live scaler_log together with it.
	static void scale(bitmap_argb32 &dest, bitmap_argb32 &source, const rectangle &sbounds, void *param)
	{
		scaler_log &log = *static_cast<scaler_log *>(param);
		// Keeps whether the source was valid as well as the size, so a test can tell a call made
		// with a bitmap from one without.
		log.calls.push_back({ dest.width(), dest.height(), source.valid() });
		dest.fill(0xff00ff00, dest.cliprect());
		static_cast<void>(sbounds);
	}
	struct call { s32 width, height; bool source; };
	std::vector<call> calls;
};


//**************************************************************************
//  ORIENTATIONS
//**************************************************************************

TEST(RenderOrientation, TexcoordsFlipThenSwapTheCorners)
{
	// Listed in the order top left, top right, bottom left, bottom right, which must match the
	// order of the pointers in got.
	render_texuv const corners[4] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
	for (int o = 0; o < 8; ++o)
	{
		const render_texuv *const got[4] = { &oriented_texcoords[o].tl, &oriented_texcoords[o].tr, &oriented_texcoords[o].bl, &oriented_texcoords[o].br };
		for (int c = 0; c < 4; ++c)
		{
			float u = (o & ORIENTATION_FLIP_X) ? 1.0f - corners[c].u : corners[c].u;
			float v = (o & ORIENTATION_FLIP_Y) ? 1.0f - corners[c].v : corners[c].v;
			// The swap has to follow the flips. With FLIP_X and SWAP_XY the corner (0, 0) becomes
			// (1, 0) and then (0, 1); swapping first would end at (1, 0).
			if (o & ORIENTATION_SWAP_XY)
				std::swap(u, v);
			EXPECT_EQ(u, got[c]->u) << o << " corner " << c;
			EXPECT_EQ(v, got[c]->v) << o << " corner " << c;
		}
	}
}

TEST(RenderOrientation, Operations)
{
	// The inner orientation is applied first and the outer one on top of it. When the outer one
	// swaps the axes, the inner flips change axis too, which is why FLIP_X inside ROT90 comes out
	// with FLIP_Y, and why ROT90 twice is ROT180 and not the plain exclusive-or, which would be 0.
	struct row { int inner, outer, combined; };
	row const combos[] =
	{
		{ ROT90, ROT0, ROT90 }, { ROT90, ROT90, ROT180 }, { ROT90, ROT270, ROT0 }, { ROT180, ROT90, ROT270 },
		{ ORIENTATION_FLIP_X, ROT90, ORIENTATION_FLIP_Y ^ ROT90 }, { ORIENTATION_FLIP_X, ROT180, ORIENTATION_FLIP_Y },
	};
	for (const row &r : combos)
		EXPECT_EQ(r.combined, combine_orientation(r.inner, r.outer)) << r.inner << " in " << r.outer;
	// Covers all eight mixes of the two flips and the swap. Only the quarter turns differ from
	// their own inverse.
	for (int o = 0; o < 8; ++o)
		EXPECT_EQ(ROT0, combine_orientation(invert_orientation(o), o)) << o;
	EXPECT_EQ(ROT270, invert_orientation(ROT90));
	EXPECT_EQ(ROT180, invert_orientation(ROT180));

	struct brow { int o; render_bounds in, out; };
	// The results are not sorted. For ROT90 the axes swap to x 0.2 to 0.4 and y 0.1 to 0.3, then x
	// is flipped to 0.8 and 0.6, so x0 ends up larger than x1 and the direction of the turn is
	// kept.
	brow const bounds[] =
	{
		{ ROT0, { 0.1f, 0.2f, 0.3f, 0.4f }, { 0.1f, 0.2f, 0.3f, 0.4f } },
		{ ORIENTATION_SWAP_XY, { 0.1f, 0.2f, 0.3f, 0.4f }, { 0.2f, 0.1f, 0.4f, 0.3f } },
		{ ROT90, { 0.1f, 0.2f, 0.3f, 0.4f }, { 0.8f, 0.1f, 0.6f, 0.3f } },
		{ ORIENTATION_FLIP_Y, { 0.1f, 0.2f, 0.3f, 0.4f }, { 0.1f, 0.8f, 0.3f, 0.6f } },
	};
	for (const brow &r : bounds)
	{
		render_bounds const got = orient_bounds(r.in, r.o);
		EXPECT_FLOAT_EQ(r.out.x0, got.x0) << r.o;
		EXPECT_FLOAT_EQ(r.out.y0, got.y0) << r.o;
		EXPECT_FLOAT_EQ(r.out.x1, got.x1) << r.o;
		EXPECT_FLOAT_EQ(r.out.y1, got.y1) << r.o;
	}
	// Each axis is sorted on its own: x 3 and 1 become 1 and 3, y 4 and 2 become 2 and 4.
	render_bounds const sorted = sort_bounds({ 3, 4, 1, 2 });
	EXPECT_EQ(1.0f, sorted.x0);
	EXPECT_EQ(4.0f, sorted.y1);
	// Halves go up, towards positive infinity, as with floor(value + 0.5): -0.5 gives 0, -0.6
	// gives -1 and 2.5 gives 3.
	EXPECT_EQ(0.0f, round_to_nearest(-0.5f));
	EXPECT_EQ(-1.0f, round_to_nearest(-0.6f));
	EXPECT_EQ(3.0f, round_to_nearest(2.5f));
}


//**************************************************************************
//  PRIMITIVE LISTS
//**************************************************************************

TEST(RenderPrimitiveList, PoolsAndReferences)
{
	render_primitive_list list;
	render_primitive *const first = list.alloc(render_primitive::QUAD);
	// Leaves values in the primitive that must be gone once it has been through the pool.
	first->flags = 0x1234;
	first->color = { 1, 1, 1, 1 };
	list.append(*first);
	render_primitive *const clipped = list.alloc(render_primitive::LINE);
	// With true the primitive goes back to the pool and not into the list, so one is counted in
	// the list and one in the pool.
	list.append_or_return(*clipped, true);
	EXPECT_EQ(1U, list.count());
	EXPECT_EQ(1U, list.pool_count());
	EXPECT_EQ(first, list.first());

	// Only the addresses serve as references; the values are never read. Adding each address twice
	// must still leave 40 references, as duplicates are not stored again.
	int bitmaps[40];
	for (int round = 0; round < 2; ++round)
		for (int &b : bitmaps)
			list.add_reference(&b);
	EXPECT_EQ(40U, list.reference_count());
	for (int &b : bitmaps)
		EXPECT_TRUE(list.has_reference(&b));
	int other;
	EXPECT_FALSE(list.has_reference(&other));
	EXPECT_FALSE(list.has_reference(nullptr));

	// The appended primitive joins the returned one in the pool, which makes two. The references
	// go as well, so textures may reuse what this list was drawing from.
	list.release_all();
	EXPECT_EQ(0U, list.count());
	EXPECT_EQ(0U, list.reference_count());
	EXPECT_EQ(2U, list.pool_count());
	EXPECT_FALSE(list.has_reference(&bitmaps[3]));

	// taken from the pool again, cleared up to the texture coordinates
	render_primitive *const again = list.alloc(render_primitive::QUAD);
	EXPECT_EQ(1U, list.pool_count());
	// Which of the two pooled primitives comes back first is left open.
	EXPECT_TRUE((again == first) || (again == clipped));
	EXPECT_EQ(0U, again->flags);
	EXPECT_EQ(0.0f, again->color.a);
	EXPECT_EQ(nullptr, again->texture.base);
	EXPECT_EQ(0.0f, again->texcoords.tr.u);
	// Until it is appended or returned, an allocated primitive is in neither the list nor the
	// pool.
	list.append(*again);
}


//**************************************************************************
//  TEXTURES
//**************************************************************************

class RenderTexture : public ::testing::Test
{
protected:
	// The machine has to be started before render() can reach its manager.
	RenderTexture() : rig(one_screen) { rig.start(); }
	render_manager &render() { return rig.machine().render(); }

	video_rig rig;
	// Declared after the rig, so it is destroyed first, while the machine and its textures still
	// exist.
	render_primitive_list list;
};

// With nothing to draw from, get_scaled fills in the ids and a null base and leaves the other
// fields as the caller set them; the width of 77 is there to show that.
TEST_F(RenderTexture, WithoutScalerOrBitmapOnlyTheIds)
{
	render_texture &texture = *render().texture_alloc();
	render_texinfo info;
	info.width = 77;
	texture.get_scaled(10, 10, info, list);
	EXPECT_EQ(texture.id(), info.unique_id);
	EXPECT_EQ(render_texture::NO_ID, info.old_id);
	EXPECT_EQ(nullptr, info.base);
	EXPECT_EQ(77U, info.width);
	EXPECT_EQ(0U, list.reference_count());
	render().texture_free(&texture);
}

TEST_F(RenderTexture, EqualSizeHandsOutTheSource)
{
	scaler_log log;
	bitmap_argb32 source(20, 10);
	render_texture &texture = *render().texture_alloc(&scaler_log::scale, &log);
	// Columns 2 to 9 and rows 3 to 7 make a source area of 8 by 5. Asking for exactly that size
	// hands out a pointer into the bitmap at row 3, column 2, with the row length of the whole
	// bitmap, 20.
	texture.set_bitmap(source, rectangle(2, 9, 3, 7), TEXFORMAT_ARGB32);
	for (u32 seq = 1; seq <= 3; ++seq)
	{
		render_texinfo info;
		texture.get_scaled(8, 5, info, list);
		EXPECT_EQ(&source.pix(3, 2), info.base);
		EXPECT_EQ(20U, info.rowpixels);
		// Each time the source itself is handed out the sequence id goes up by one, unlike for a
		// scaled copy, whose id stays the same while the copy is reused.
		EXPECT_EQ(seq, info.seqid);
	}
	EXPECT_TRUE(log.calls.empty());
	EXPECT_TRUE(list.has_reference(&source));

	// a copy at another size, from the scaler, with a stable sequence id
	render_texinfo info;
	// A width of 0 is raised to 1, so the scaler is asked for a copy of 1 by 5.
	texture.get_scaled(0, 5, info, list);
	ASSERT_EQ(1U, log.calls.size());
	EXPECT_EQ(1, log.calls[0].width);
	EXPECT_EQ(5, log.calls[0].height);
	EXPECT_TRUE(log.calls[0].source);
	EXPECT_EQ(1U, info.width);
	EXPECT_EQ(0xff00ff00U, *static_cast<u32 *>(info.base));
	u32 const seq = info.seqid;
	// Asking for 1 by 5 finds the copy made for 0 by 5: the scaler is not called again and the id
	// does not change.
	texture.get_scaled(1, 5, info, list);
	EXPECT_EQ(seq, info.seqid);
	EXPECT_EQ(1U, log.calls.size());
	render().texture_free(&texture);
}

TEST_F(RenderTexture, SeventeenSizesInOneFrameAreTooMany)
{
	scaler_log log;
	bitmap_argb32 source(4, 4);
	render_texture &texture = *render().texture_alloc(&scaler_log::scale, &log);
	texture.set_bitmap(source, source.cliprect(), TEXFORMAT_ARGB32);
	render_texinfo info;
	// Sizes 10 to 25 are sixteen copies, all referenced by the same list. A referenced copy cannot
	// be replaced, so the next new size finds no free entry and ends in a fatal error.
	for (u32 size = 10; size < 26; ++size)
		texture.get_scaled(size, size, info, list);
	EXPECT_EQ("render_texture::get_scaled: Too many live texture instances!",
			vexo_test::fatal_text([&] { texture.get_scaled(30, 30, info, list); }));
	render().texture_free(&texture);
}

TEST_F(RenderTexture, SeventeenSizesOverSeventeenFramesRecycleTheOldest)
{
	scaler_log log;
	bitmap_argb32 source(4, 4);
	render_texture &texture = *render().texture_alloc(&scaler_log::scale, &log);
	texture.set_bitmap(source, source.cliprect(), TEXFORMAT_ARGB32);
	render_texinfo info;
	for (u32 size = 10; size < 27; ++size)
	{
		// Dropping the references between frames is what allows an old copy to be replaced.
		// Without it the last size would fail as in the test before.
		list.release_all();
		texture.get_scaled(size, size, info, list);
	}
	std::vector<s32> widths;
	// An entry without a copy counts as width 0, so an unused slot would show up in the comparison
	// below.
	for (int i = 0; i < render_texture::MAX_TEXTURE_SCALES; ++i)
		widths.push_back(texture.scaled_copy(i) ? texture.scaled_copy(i)->width() : 0);
	// the first entry, made first, now holds the seventeenth size
	EXPECT_EQ(26, widths[0]);
	for (int i = 1; i < render_texture::MAX_TEXTURE_SCALES; ++i)
		EXPECT_EQ(10 + i, widths[i]);
	render().texture_free(&texture);
}

TEST_F(RenderTexture, SetBitmapDropsCopiesAndEmptiesListsOfTheOld)
{
	scaler_log log;
	bitmap_argb32 first(4, 4), second(4, 4);
	render_texture &texture = *render().texture_alloc(&scaler_log::scale, &log);
	texture.set_bitmap(first, first.cliprect(), TEXFORMAT_ARGB32);

	// lists of a real target, drawn from by the window's primitives
	render_target &target = *rig.osd.window;
	render_primitive_list &drawn = target.get_primitives();
	// The target's list may already hold primitives; the counts below need it to start empty.
	drawn.release_all();
	render_primitive &prim = *drawn.alloc(render_primitive::QUAD);
	// At 4 by 4, the size of the source, the list gets a reference to the bitmap itself and not to
	// a scaled copy.
	texture.get_scaled(4, 4, prim.texture, drawn);
	drawn.append(prim);
	render_texinfo copy;
	texture.get_scaled(8, 8, copy, list);
	ASSERT_NE(nullptr, texture.scaled_copy(0));

	// Setting the same bitmap again discards the scaled copies but leaves a list alone that refers
	// only to the bitmap, since that bitmap is still in use.
	texture.set_bitmap(first, first.cliprect(), TEXFORMAT_ARGB32);
	EXPECT_EQ(nullptr, texture.scaled_copy(0));
	EXPECT_TRUE(drawn.has_reference(&first));
	EXPECT_EQ(1U, drawn.count());

	// a list that draws from a copy is emptied when the copy goes
	texture.get_scaled(8, 8, prim.texture, drawn);
	texture.set_bitmap(first, first.cliprect(), TEXFORMAT_ARGB32);
	EXPECT_EQ(0U, drawn.count());

	drawn.release_all();
	// Here prim only provides storage for the result. What counts for the next step is the
	// reference to the first bitmap that this call adds to the list.
	texture.get_scaled(4, 4, prim.texture, drawn);
	drawn.append(*drawn.alloc(render_primitive::QUAD));
	// Moving to another bitmap empties lists that refer to the old one, so no primitive is left
	// pointing at pixels the texture no longer uses.
	texture.set_bitmap(second, second.cliprect(), TEXFORMAT_ARGB32);
	EXPECT_EQ(0U, drawn.count());
	EXPECT_FALSE(drawn.has_reference(&first));

	// A freed texture goes back to the manager's pool, so the object can still be read here. It is
	// reset to no bitmap, an empty source area (maximum below minimum) and the ARGB32 format.
	render().texture_free(&texture);
	EXPECT_EQ(nullptr, texture.bitmap());
	EXPECT_EQ(rectangle(0, -1, 0, -1), texture.sbounds());
	EXPECT_EQ(TEXFORMAT_ARGB32, texture.format());
}

TEST_F(RenderTexture, PooledTexturesTakeTheScalerGivenNowAndNewIds)
{
	render_manager &manager = render();
	scaler_log log;
	// This texture only supplies a starting id; the ids after it are checked relative to it.
	u64 const base = manager.texture_alloc()->id();
	render_texture *const a = manager.texture_alloc(&scaler_log::scale, &log);
	EXPECT_EQ(base + 1, a->id());
	u32 const live = manager.live_textures();
	manager.texture_free(a);
	EXPECT_EQ(live - 1, manager.live_textures());
	// The same object comes back from the pool, but with the next id, base + 2, so an id does not
	// return with a recycled object. The earlier scaler and its parameter are gone because none is
	// given now.
	render_texture *const b = manager.texture_alloc();
	EXPECT_EQ(a, b);
	EXPECT_EQ(base + 2, b->id());
	EXPECT_EQ(render_texture::NO_ID, b->old_id());
	EXPECT_EQ(nullptr, b->scaler());
	EXPECT_EQ(nullptr, b->scaler_param());
	manager.texture_free(b);
	// Freeing null is allowed and does nothing.
	manager.texture_free(nullptr);
}


//**************************************************************************
//  CONTAINERS
//**************************************************************************

class RenderContainer : public RenderTexture
{
protected:
	// Every call allocates another container, so a test calls this once and keeps the reference.
	render_container &container() { return *render().container_alloc(); }
	// Sets the three colour values; the other settings keep their defaults.
	static render_container::user_settings settings(float brightness, float contrast, float gamma)
	{
		render_container::user_settings s;
		s.m_brightness = brightness;
		s.m_contrast = contrast;
		s.m_gamma = gamma;
		return s;
	}
};

TEST_F(RenderContainer, BrightnessContrastGamma)
{
	render_container &c = container();
	struct row { float brightness, contrast, gamma; u8 in, out; };
	// The rows fit this order: raise to 1 / gamma, multiply by contrast, add brightness - 1, clamp
	// to 0 to 1, multiply by 255 and cut off the fraction. For 64 at gamma 2 that is the root of
	// 0.251, 0.501, times 255 = 127.75, so 127. For 128 at brightness 1.5 the sum is just above 1
	// and is clamped to 255.
	row const rows[] =
	{
		{ 1.0f, 1.0f, 2.0f, 64, 127 }, { 1.5f, 1.0f, 1.0f, 0, 127 }, { 1.5f, 1.0f, 1.0f, 127, 254 },
		{ 1.5f, 1.0f, 1.0f, 128, 255 }, { 1.5f, 1.0f, 1.0f, 255, 255 }, { 0.0f, 1.0f, 1.0f, 255, 0 },
		{ 1.0f, 0.5f, 1.0f, 255, 127 }, { 1.0f, 1.0f, 1.0f, 200, 200 },
	};
	for (const row &r : rows)
	{
		c.set_user_settings(settings(r.brightness, r.contrast, r.gamma));
		EXPECT_EQ(r.out, c.apply_brightness_contrast_gamma(r.in)) << r.brightness << " " << r.contrast << " " << r.gamma << " " << int(r.in);
		u32 length = 0;
		const rgb_t *const table = c.bcg_lookup_table(TEXFORMAT_RGB32, length);
		// Four runs of 256 entries, one for each byte of a pixel. Each entry is already shifted
		// into place: the first run is unshifted, the run at 256 is shifted by 8 and the one at
		// 768 by 24, so alpha is adjusted like the colours.
		ASSERT_EQ(1024U, length);
		EXPECT_EQ(u32(r.out), u32(table[r.in]));
		EXPECT_EQ(u32(r.out) << 8, u32(table[256 + r.in]));
		EXPECT_EQ(u32(r.out) << 24, u32(table[768 + r.in]));
	}
	c.set_user_settings(settings(1.0f, 1.0f, 2.0f));
	// The floating point form works without the rounding to bytes: the root of 0.25 is exactly
	// 0.5.
	EXPECT_FLOAT_EQ(0.5f, c.apply_brightness_contrast_gamma_fp(0.25f));
	u32 length = 5;
	// A format without a table gives null and also sets the length to 0, overwriting the 5 put
	// there before.
	EXPECT_EQ(nullptr, c.bcg_lookup_table(TEXFORMAT_UNDEFINED, length));
	EXPECT_EQ(0U, length);
}

TEST_F(RenderContainer, PalettesAndDirectFormatsThroughTheLookups)
{
	render_container &c = container();
	palette_t *const palette = palette_t::alloc(32);
	for (u32 i = 0; i < 32; ++i)
		palette->entry_set_color(i, rgb_t(u8(i * 8), u8(255 - i), u8(i)));
	bitmap_ind16 indexed(4, 4);
	indexed.set_palette(palette);
	bitmap_rgb32 direct(4, 4);

	render_texture &pal = *render().texture_alloc();
	pal.set_bitmap(indexed, indexed.cliprect(), TEXFORMAT_PALETTE16);
	render_texture &rgb = *render().texture_alloc();
	rgb.set_bitmap(direct, direct.cliprect(), TEXFORMAT_RGB32);

	// all settings exactly 1: no lookup for direct colours, a plain copy of the palette
	u32 length = 99;
	EXPECT_EQ(nullptr, rgb.get_adjusted_palette(c, length));
	// When no lookup is needed the length is not written, so a caller must test the pointer before
	// using it.
	EXPECT_EQ(99U, length);
	const rgb_t *const adjusted = pal.get_adjusted_palette(c, length);
	ASSERT_EQ(palette->max_index(), length);
	for (u32 i = 0; i < length; ++i)
		EXPECT_EQ(u32(palette->entry_list_adjusted()[i]), u32(adjusted[i])) << i;

	// changed entries arrive only with update_palette
	c.set_user_settings(settings(1.0f, 1.0f, 2.0f));
	palette->entry_set_color(5, rgb_t(64, 64, 64));
	// Grey 64 at gamma 2 should become 127, which is 0x7f. The table still has the value made from
	// the old colour of entry 5.
	EXPECT_NE(0xff7f7f7fU, u32(pal.get_adjusted_palette(c, length)[5]));
	c.update_palette();
	EXPECT_EQ(0xff7f7f7fU, u32(pal.get_adjusted_palette(c, length)[5]));
	// Entry 7 was not changed after the settings, so its green of 248 shows that the new gamma
	// reached the rest of the table too.
	EXPECT_EQ(u32(c.apply_brightness_contrast_gamma(255 - 7)) << 8, u32(pal.get_adjusted_palette(c, length)[7]) & 0xff00);
	// With a gamma other than 1, direct colours need the lookup as well, and the length is now
	// that of the four runs.
	EXPECT_NE(nullptr, rgb.get_adjusted_palette(c, length));
	EXPECT_EQ(1024U, length);

	// a larger palette afterwards still reads the table's own length
	palette_t *const larger = palette_t::alloc(256);
	// The comma operator runs the call first, which writes length, and then yields length for the
	// comparison.
	EXPECT_EQ(palette->max_index(), (c.bcg_lookup_table(TEXFORMAT_PALETTE16, length, larger), length));

	render().texture_free(&pal);
	render().texture_free(&rgb);
	render().container_free(&c);
	// The bitmap lets go of the palette before the test gives up its own reference to it below.
	indexed.set_palette(nullptr);
	larger->deref();
	palette->deref();
}

TEST_F(RenderContainer, ItemsPoolsCharactersAndOverlays)
{
	render_container &c = container();
	// A line whose ends coincide is still stored as an item; it has a width but no length.
	c.add_line(0.5f, 0.5f, 0.5f, 0.5f, 0.1f, rgb_t(0x80, 0xff, 0x00, 0x00), PRIMFLAG_ANTIALIAS(1));
	c.add_quad(0.9f, 0.2f, 0.1f, 0.8f, rgb_t(0xff, 0x00, 0xff, 0x00), nullptr, 0);
	static_assert(std::is_same_v<decltype(&render_container::add_char), void (render_container::*)(float, float, float, float, rgb_t, render_font &, u16)>,
			"characters above U+FFFF arrive as their low 16 bits");
	render_font &font = *render().font_alloc("missing.bdf");
	// The cast keeps the low 16 bits, so 0x10001 arrives as character 1. The font has no such
	// glyph, yet an item is still added, with a null texture.
	c.add_char(0.1f, 0.2f, 0.05f, 1.0f, rgb_t(0xffffffff), font, u16(char32_t(0x10001)));
	render().font_free(&font);

	ASSERT_EQ(3U, c.items().size());
	const render_container::item &line = c.items()[0];
	EXPECT_EQ(CONTAINER_ITEM_LINE, line.type);
	EXPECT_EQ(0.5f, line.bounds.x1);
	// The first of the four colour values is alpha, stored as a fraction of 255.
	EXPECT_FLOAT_EQ(0x80 / 255.0f, line.color.a);
	EXPECT_EQ(0.1f, line.width);
	EXPECT_EQ(0.9f, c.items()[1].bounds.x0) << "stored unsorted";
	const render_container::item &glyph = c.items()[2];
	EXPECT_EQ(CONTAINER_ITEM_QUAD, glyph.type);
	EXPECT_EQ(0x200100U, glyph.flags);
	EXPECT_TRUE(glyph.is_char());
	EXPECT_EQ(nullptr, glyph.texture);
	// The top at 0.2 plus the height of 0.05.
	EXPECT_FLOAT_EQ(0.25f, glyph.bounds.y1);

	// Emptying moves the three items to the pool, and the next quad takes one of them, leaving
	// two.
	c.empty();
	EXPECT_TRUE(c.is_empty());
	EXPECT_EQ(3U, c.pool_count());
	c.add_quad(0, 0, 1, 1, rgb_t(0xffffffff), nullptr, 0);
	EXPECT_EQ(2U, c.pool_count());

	// the overlay tiles from column and row 0, whatever the bounds
	bitmap_argb32 tile(3, 2);
	for (s32 y = 0; y < 2; ++y)
		for (s32 x = 0; x < 3; ++x)
			tile.pix(y, x) = u32(0x10 * y + x);
	bitmap_argb32 tiled(7, 5);
	render_container::overlay_scale(tiled, tile, rectangle(1, 2, 1, 1), nullptr);
	for (s32 y = 0; y < 5; ++y)
		for (s32 x = 0; x < 7; ++x)
			EXPECT_EQ(u32(0x10 * (y % 2) + (x % 3)), tiled.pix(y, x)) << x << "," << y;

	// The container wraps the bitmap in a texture of its own that has overlay_scale as its scaler;
	// passing null removes that texture again.
	c.set_overlay(&tile);
	ASSERT_NE(nullptr, c.overlay());
	EXPECT_EQ(&render_container::overlay_scale, c.overlay()->scaler());
	c.set_overlay(nullptr);
	EXPECT_EQ(nullptr, c.overlay());
	render().container_free(&c);
}


//**************************************************************************
//  MANAGER
//**************************************************************************

TEST(RenderManager, TargetsIndexesAndRates)
{
	video_rig rig(two_screens);
	// Has to be set before start. At 0 it adds no rate of its own, so the rates below come from
	// the two targets set here.
	rig.osd.refresh_rate = 0.0f;
	rig.start();
	render_manager &manager = rig.machine().render();
	render_target *const first = rig.osd.window;
	render_target *const second = manager.target_alloc();
	render_target *const third = manager.target_alloc();
	render_target *const snapshot = &rig.video().snapshot_target();

	// the snapshot target, created while the video manager started, is hidden
	EXPECT_EQ(first, manager.target_by_index(0));
	EXPECT_EQ(third, manager.target_by_index(2));
	EXPECT_EQ(nullptr, manager.target_by_index(3));
	EXPECT_EQ(nullptr, manager.target_by_index(-1));
	// A hidden target has no visible index and takes up no number, so the visible ones count 0, 1,
	// 2 without a gap.
	EXPECT_EQ(-1, manager.visible_index(*snapshot));
	EXPECT_EQ(first, manager.ui_target());

	second->set_max_update_rate(60.0f);
	third->set_max_update_rate(50.0f);
	// The slowest target decides, 50 out of 60 and 50. A rate of 0 means no limit and is left out;
	// taken as a number it would always be the lowest.
	EXPECT_EQ(50.0f, manager.max_update_rate());
	second->set_max_update_rate(0.0f);
	third->set_max_update_rate(0.0f);
	EXPECT_EQ(0.0f, manager.max_update_rate());

	// the UI moves to the first target still shown, then nowhere
	manager.target_free(first);
	EXPECT_EQ(second, manager.ui_target());
	manager.target_free(second);
	manager.target_free(third);
	manager.target_free(nullptr);
	// The hidden snapshot target still exists but is not chosen, so there is no UI target at all,
	// and ui_aspect falls back to 0.75, that is 3:4.
	EXPECT_EQ(nullptr, manager.ui_target());
	EXPECT_FLOAT_EQ(0.75f, manager.ui_aspect());
}

TEST(RenderManager, UiAspect)
{
	video_rig rig([] (machine_config &config, device_t &)
	{
		emu_test::add_screen(config, "wide", 330, 250, rectangle(0, 319, 0, 239), ATTOSECONDS_PER_SECOND / 60);
		emu_test::add_screen(config, "turned", 240, 300, rectangle(0, 223, 0, 287), ATTOSECONDS_PER_SECOND / 60).set_screen_orientation(ROT90);
		emu_test::add_screen(config, "flat", 170, 110, rectangle(0, 159, 0, 99), ATTOSECONDS_PER_SECOND / 60);
	});
	rig.start();
	render_manager &manager = rig.machine().render();
	// The value is height over width as shown: 240 / 320 is 0.75. The turned screen appears 288
	// wide and 224 high, so its sides change places. The flat one would give 100 / 160 = 0.625 and
	// is raised to the lower limit of 0.66.
	EXPECT_FLOAT_EQ(0.75f, manager.ui_aspect(rig.screen("wide").container()));
	EXPECT_FLOAT_EQ(224.0f / 288.0f, manager.ui_aspect(rig.screen("turned").container()));
	EXPECT_FLOAT_EQ(0.66f, manager.ui_aspect(rig.screen("flat").container()));

	// no pixel aspect before the first bounds; with one the proportion is not clamped
	render_target &ui = *manager.ui_target();
	EXPECT_EQ(0.0f, ui.pixel_aspect());
	ui.set_bounds(1920, 480, 1.0f);
	// 480 / 1920 is 0.25, well below the limit that applied to the flat screen.
	EXPECT_FLOAT_EQ(0.25f, manager.ui_aspect());
	ui.set_bounds(1920, 1080, 1.0f);
	// Passing the UI container gives the same answer as passing nothing.
	EXPECT_FLOAT_EQ(0.5625f, manager.ui_aspect(&manager.ui_container()));
	// pixel aspect 0 given to set_bounds stands for square pixels
	ui.set_bounds(1920, 1080, 0.0f);
	EXPECT_EQ(1.0f, ui.pixel_aspect());
	EXPECT_FLOAT_EQ(0.5625f, manager.ui_aspect());
}

class RenderVideoSettings : public ::testing::Test
{
protected:
	// Saves the system settings and returns them as short text, one "name attribute=value;" for
	// each element. Because it returns a value it can only use the EXPECT checks; ASSERT needs a
	// void function.
	std::string save(render_manager &manager)
	{
		util::xml::file::ptr const doc = util::xml::file::create();
		util::xml::data_node *const node = doc->add_child("video", nullptr);
		manager.config_save(config_type::SYSTEM, node);
		util::core_file::ptr file;
		EXPECT_EQ(osd_file::error::NONE, util::core_file::open(dir.file("video.xml"), OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file));
		doc->write(*file);
		// Closes the file so that its whole content is on disk before xmllint reads it.
		file.reset();
		// The check for well-formed XML is skipped where the tool is not installed; the text
		// comparison runs either way.
		if (vexo_test::have_command("xmllint"))
		{
			EXPECT_TRUE(vexo_test::run("xmllint --noout " + vexo_test::quote(dir.file("video.xml"))).ok());
		}
		std::string text;
		for (const util::xml::data_node *child = node->get_first_child(); child; child = child->get_next())
		{
			text += child->get_name();
			// The fixed list sets the order in the text, whatever order the attributes were
			// written in. An attribute that is not listed here does not appear, so a test for
			// another setting must add it.
			for (const char *attr : { "target", "index", "view", "zoom", "rotate", "brightness", "hstretch", "voffset" })
				if (child->has_attribute(attr))
					text += std::string(" ") + attr + "=" + child->get_attribute_string(attr, "");
			text += ";";
		}
		return text;
	}

	// A failed ASSERT leaves only this function, not the test that called it. The document is
	// freed on return.
	static void load(render_manager &manager, const char *xml)
	{
		util::xml::file::ptr const doc = util::xml::file::string_read(xml, nullptr);
		ASSERT_TRUE(doc);
		manager.config_load(config_type::SYSTEM, doc->get_child("video"));
	}

	vexo_test::temp_dir dir;
};

// The second screen's own ROT90 does not count as a changed setting, so it is not written either.
TEST_F(RenderVideoSettings, NeutralSettingsWriteNothing)
{
	video_rig rig(two_screens);
	rig.start();
	EXPECT_EQ("", save(rig.machine().render()));
}

TEST_F(RenderVideoSettings, RoundTrip)
{
	video_rig rig(two_screens);
	rig.start();
	render_manager &manager = rig.machine().render();
	render_target &second = *manager.target_alloc();

	// The window is target 0 and the newly allocated one is target 1. Screen 5 does not exist and
	// its entry must be passed over without touching the two real screens.
	load(manager, "<video><interface target=\"1\"/>"
			"<target index=\"1\" view=\"Screen 1 Standard (3:4)\" zoom=\"1\" rotate=\"90\"/>"
			"<screen index=\"1\" brightness=\"1.25\" hstretch=\"0.5\" voffset=\"-0.125\"/>"
			"<screen index=\"5\" brightness=\"2\"/></video>");
	EXPECT_EQ(&second, manager.ui_target());
	EXPECT_EQ(1, second.view());
	EXPECT_TRUE(second.zoom_to_screen());
	EXPECT_EQ(ROT90, second.orientation());
	// The UI container gets the inverse of its target's rotation; ROT270 inside ROT90 combines to
	// ROT0.
	EXPECT_EQ(ROT270, manager.ui_container().orientation());
	const render_container::user_settings &settings = rig.screen("right").container()->get_user_settings();
	EXPECT_EQ(1.25f, settings.m_brightness);
	EXPECT_EQ(0.5f, settings.m_xscale);
	// Loading changes only the settings that are given; the screen's own rotation stays.
	EXPECT_EQ(ROT90, settings.m_orientation);
	EXPECT_EQ(1.0f, rig.screen("left").container()->get_user_settings().m_brightness);

	// Target 0 and screen 0 are neutral and left out, and the ignored screen 5 does not come back.
	// Fractions are written with six decimals.
	EXPECT_EQ("interface target=1;target index=1 view=Screen 1 Standard (3:4) zoom=1 rotate=90;screen index=1 brightness=1.250000 hstretch=0.500000 voffset=-0.125000;",
			save(manager));

	// the UI target first: no "interface"
	manager.set_ui_target(*rig.osd.window);
	// Position 0 means the text now begins with the target element, so no interface element comes
	// before it, while the second target's settings are still saved.
	EXPECT_EQ(0U, save(manager).find("target index=1"));
}

// Every element here is unusable: an index that does not exist, a missing index, or a number with
// something left over. Each must be ignored as a whole and not fall back to screen or target 0.
TEST_F(RenderVideoSettings, OneScreenIgnoresOthers)
{
	video_rig rig(one_screen);
	rig.start();
	render_manager &manager = rig.machine().render();
	// an index or setting read in part ("0x", "0.5", "1junk") would be target 0's
	load(manager, "<video><screen index=\"5\" brightness=\"2\"/><screen brightness=\"2\"/><target index=\"3\" zoom=\"1\"/>"
			"<screen index=\"0.5\" brightness=\"2\"/><target index=\"0x\" zoom=\"1\"/><target index=\"0\" zoom=\"1junk\"/>"
			"<target index=\"0\" rotate=\"90.5\"/></video>");
	EXPECT_EQ(1.0f, rig.screen().container()->get_user_settings().m_brightness);
	EXPECT_FALSE(rig.osd.window->zoom_to_screen());
	EXPECT_EQ(ROT0, rig.osd.window->orientation());
	// Loading defaults without a node is accepted and changes nothing, as the empty save after it
	// shows.
	manager.config_load(config_type::DEFAULT, nullptr);
	EXPECT_EQ("", save(manager));
}

} // namespace render_checks
} // anonymous namespace
