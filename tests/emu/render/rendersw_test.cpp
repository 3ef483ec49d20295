// The software primitive renderer: quads flat and textured, filtered or not,
// the blend formulas, lines plain and antialiased, and the YCbCr conversion
// against ffmpeg's.
#include "render/rendersw.h"

#include "fatal_error_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {
namespace rendersw_checks {

using xrgb = software_renderer<u32, 0, 0, 0, 16, 8, 0, false, false>;
using xrgb_bilinear = software_renderer<u32, 0, 0, 0, 16, 8, 0, false, true>;
using rgb565 = software_renderer<u16, 3, 2, 3, 11, 5, 0, false, false>;

constexpr render_color WHITE = { 1.0f, 1.0f, 1.0f, 1.0f };

// a destination of one colour, with room to see what was left alone
struct target
{
	// Rows are packed with no spare columns, so the width serves as the pitch in at() and in
	// draw().
	target(int w, int h, u32 fill) : width(w), height(h), pixels(std::size_t(w) * h, fill) { }
	u32 &at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
	int width, height;
	std::vector<u32> pixels;
};

render_primitive quad(render_bounds bounds, render_color color, u32 flags, const render_texinfo *texture = nullptr)
{
	render_primitive prim;
	prim.type = render_primitive::QUAD;
	prim.bounds = bounds;
	prim.color = color;
	prim.flags = flags;
	if (texture)
		prim.texture = *texture;
	return prim;
}

// The bounds hold the two end points, not a box: x0, y0 is one end and x1, y1 the other.
render_primitive line(render_bounds bounds, render_color color, float width, bool antialias)
{
	render_primitive prim;
	prim.type = render_primitive::LINE;
	prim.bounds = bounds;
	prim.color = color;
	prim.width = width;
	prim.flags = PRIMFLAG_ANTIALIAS(antialias ? 1 : 0);
	return prim;
}

// Pixels are u32 here, so this works with the 32-bit renderers. The 5-6-5 one is called directly
// with its own buffer.
template <typename Renderer>
void draw(target &dest, const render_primitive &prim)
{
	Renderer::draw_primitive(prim, dest.pixels.data(), u32(dest.width), u32(dest.height), u32(dest.width));
}

std::vector<u32> random_texels(std::size_t count, u32 seed)
{
	std::mt19937 random(seed);
	std::vector<u32> texels(count);
	for (u32 &texel : texels)
		texel = u32(random());
	return texels;
}

// Rows are taken as packed, with rowpixels equal to width. The result holds pointers to the texels
// and the palette, so both have to stay alive until the draw is done.
render_texinfo texinfo(const void *base, u32 width, u32 height, const rgb_t *palette = nullptr)
{
	return render_texinfo{ .base = const_cast<void *>(base), .rowpixels = width, .width = width, .height = height, .palette = palette };
}


//**************************************************************************
//  TEXTURED QUADS
//**************************************************************************

TEST(SoftwareRenderer, OneToOneQuadCopiesTexelsExactly)
{
	// The texels are random in all 32 bits and are compared whole, so an unblended copy has to
	// carry the top byte over too.
	std::vector<u32> const texels = random_texels(16 * 8, 1);
	std::vector<rgb_t> palette;
	for (u32 texel : random_texels(256, 2))
		palette.emplace_back(texel);
	std::vector<u16> indexes;
	for (u32 texel : texels)
		indexes.push_back(u16(texel & 0xff));
	render_texinfo const rgb = texinfo(texels.data(), 16, 8);
	render_texinfo const indexed = texinfo(indexes.data(), 16, 8, palette.data());

	struct row { const char *what; u32 flags; const render_texinfo *texture; bool bilinear; };
	row const rows[] = {
		{ "rgb32", PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32), &rgb, false },
		{ "rgb32 bilinear", PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32), &rgb, true },
		{ "argb32 unblended", PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32), &rgb, false },
		{ "palette16", PRIMFLAG_TEXFORMAT(TEXFORMAT_PALETTE16), &indexed, false },
		{ "palette16 bilinear", PRIMFLAG_TEXFORMAT(TEXFORMAT_PALETTE16), &indexed, true },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.what);
		target dest(32, 16, 0x11111111);
		// The quad is 16 by 8 pixels, the size of the texture, so one texel falls on one pixel.
		// The bilinear rows then have to give the neighbouring texels no weight at all.
		render_primitive const prim = quad({ 4, 2, 20, 10 }, WHITE, r.flags, r.texture);
		if (r.bilinear)
			draw<xrgb_bilinear>(dest, prim);
		else
			draw<xrgb>(dest, prim);
		for (int y = 0; y < 16; ++y)
		{
			for (int x = 0; x < 32; ++x)
			{
				// The near edges are inside and the far ones outside, and the pixels around the
				// quad must keep their fill.
				bool const inside = (x >= 4) && (x < 20) && (y >= 2) && (y < 10);
				u32 const texel = inside ? texels[std::size_t(y - 2) * 16 + (x - 4)] : 0;
				u32 const expected = !inside ? 0x11111111 : (r.texture == &indexed) ? u32(palette[texel & 0xff]) : texel;
				ASSERT_EQ(expected, dest.at(x, y)) << x << "," << y;
			}
		}
	}
}

TEST(SoftwareRenderer, MagnifiedNearestQuadRepeatsTexelsFromTheFirst)
{
	// Neighbouring values differ by one in the lowest channel, so the expected list below reads
	// directly as texel numbers.
	std::vector<u32> const texels{ 0x000001, 0x000002, 0x000003, 0x000004 };
	render_texinfo const texture = texinfo(texels.data(), 2, 2);
	target dest(4, 4, 0);
	draw<xrgb>(dest, quad({ 0, 0, 4, 4 }, WHITE, PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32), &texture));
	std::vector<u32> const expected{ 1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4 };
	EXPECT_EQ(expected, dest.pixels);

	// filtered, the edges repeat the edge texels and the middle blends
	target filtered(4, 4, 0);
	// Filtering samples at pixel centres: pixel 1 of 4 has its centre at 1.5, which is 0.75 in a
	// 2-texel row and 0.25 past the centre of the first texel. Pixel 0 lies before that centre and
	// is held to the edge texel.
	draw<xrgb_bilinear>(filtered, quad({ 0, 0, 4, 4 }, WHITE, PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32), &texture));
	EXPECT_EQ(1U, filtered.at(0, 0));
	EXPECT_EQ(4U, filtered.at(3, 3));
	EXPECT_EQ(1U, filtered.at(1, 0));  // a quarter of the way from 1 to 2: 1.25
	EXPECT_EQ(1U, filtered.at(2, 0));  // three quarters: 1.75, truncated
}

TEST(SoftwareRenderer, QuadsUnderHalfAPixelOrOutsideDrawNothing)
{
	std::vector<u32> const texels = random_texels(4, 3);
	render_texinfo const texture = texinfo(texels.data(), 2, 2);
	// In turn: 0.3 pixel wide, 0.3 pixel high, past the right edge, beyond the top left corner,
	// and with x1 less than x0.
	render_bounds const bounds[] = { { 10.1f, 2, 10.4f, 8 }, { 2, 5.1f, 8, 5.4f }, { 40, 2, 50, 8 }, { -20, -20, -5, -5 }, { 8, 2, 4, 6 } };
	for (const render_bounds &b : bounds)
	{
		target dest(32, 16, 0x5a5a5a5a);
		// The textured and the flat quad are set up separately, so both are drawn over the same
		// untouched buffer.
		draw<xrgb>(dest, quad(b, WHITE, PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32), &texture));
		draw<xrgb>(dest, quad(b, WHITE, 0));
		EXPECT_EQ(std::vector<u32>(32 * 16, 0x5a5a5a5a), dest.pixels) << b.x0 << "," << b.y0;
	}

	// wild texture coordinates still sample inside the texture
	target dest(32, 16, 0);
	render_primitive prim = quad({ 0, 0, 32, 16 }, WHITE, PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32), &texture);
	// Values like 1e30 fit no integer type, and converting such a float to int is undefined in
	// C++, so coordinates need bounding before the conversion. Both samplers are run because the
	// filtered one also reads neighbouring texels.
	prim.texcoords = { { -300.0f, 1e9f }, { 1e9f, -5.0f }, { 2.0f, 1e30f }, { 0, 0 } };
	draw<xrgb>(dest, prim);
	draw<xrgb_bilinear>(dest, prim);
}

TEST(SoftwareRenderer, FatalErrorsForUnknownPrimitivesAndCombinations)
{
	std::vector<u16> const texels(4, 0);
	std::vector<rgb_t> const palette(1);
	render_texinfo const texture = texinfo(texels.data(), 2, 2, palette.data());
	target dest(4, 4, 0);
	EXPECT_EQ("Unknown texformat(1)/blendmode(2) combo\n", vexo_test::fatal_text([&]
	{
		draw<xrgb>(dest, quad({ 0, 0, 4, 4 }, WHITE, PRIMFLAG_TEXFORMAT(TEXFORMAT_PALETTE16) | PRIMFLAG_BLENDMODE(BLENDMODE_RGB_MULTIPLY), &texture));
	}));
	// A texture with no format in its flags is an error, while the same flags without a texture
	// draw a flat quad: it is the texture that selects the path.
	EXPECT_EQ("Unknown texformat(0)/blendmode(0) combo\n", vexo_test::fatal_text([&] { draw<xrgb>(dest, quad({ 0, 0, 4, 4 }, WHITE, 0, &texture)); }));
	render_primitive odd = quad({ 0, 0, 4, 4 }, WHITE, 0);
	// The type is replaced after quad() has set it, leaving the rest of the primitive well formed,
	// so the type alone causes the error.
	odd.type = render_primitive::INVALID;
	EXPECT_EQ("Unexpected render_primitive type", vexo_test::fatal_text([&] { draw<xrgb>(dest, odd); }));
}

// One texel over one destination pixel through each drawer, against the
// formulas worked by hand.
TEST(SoftwareRenderer, BlendFormulas)
{
	// The channels are 64, 80 and 96, all different, so a blend that mixes up two channels gives a
	// wrong result.
	u32 const d = 0x00405060;
	struct row { const char *what; u32 flags; render_color color; u32 texel; u32 expected; };
	// Products are shifted right by 8 and truncated. Half alpha over red 64 gives (255 * 128 + 64
	// * 128) >> 8 = 159, or 0x9f. Adding at half alpha gives (255 * 128 >> 8) + 64 = 191, or 0xbf.
	// A tint of 0.5 is 128 and turns 255 into 127. An alpha of 0.00001 scales to 0, so the pixel
	// stays as it was.
	row const rows[] = {
		// (t * 255 + d) >> 8, not t
		{ "argb32 alpha, opaque texel", PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32) | PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA), WHITE, 0xff80c0ff, 0x007fbffe },
		{ "argb32 alpha, clear texel", PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32) | PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA), WHITE, 0x00ffffff, d },
		{ "argb32 alpha, half texel", PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32) | PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA), WHITE, 0x80ffffff, 0x009fa7af },
		{ "argb32 add", PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32) | PRIMFLAG_BLENDMODE(BLENDMODE_ADD), WHITE, 0x80ffffff, 0x00bfcfdf },
		{ "rgb32 add saturates", PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32) | PRIMFLAG_BLENDMODE(BLENDMODE_ADD), WHITE, 0x00d0b010, 0x00ffff70 },
		{ "rgb32 multiply", PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32) | PRIMFLAG_BLENDMODE(BLENDMODE_RGB_MULTIPLY), WHITE, 0x00800080, 0x00200030 },
		{ "rgb32 tinted", PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32), { 1.0f, 0.5f, 0.25f, 1.0f }, 0x00ffffff, 0x007f3fff },
		{ "rgb32 half seen", PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32), { 0.5f, 1.0f, 1.0f, 1.0f }, 0x00ffffff, 0x009fa7af },
		{ "rgb32 invisible", PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32), { 0.00001f, 1.0f, 1.0f, 1.0f }, 0x00ffffff, d },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.what);
		// The texture stores the address of this variable, which therefore has to live through the
		// draw.
		u32 const texel = r.texel;
		render_texinfo const texture = texinfo(&texel, 1, 1);
		target dest(1, 1, d);
		draw<xrgb>(dest, quad({ 0, 0, 1, 1 }, r.color, r.flags, &texture));
		EXPECT_EQ(r.expected, dest.at(0, 0)) << std::hex << dest.at(0, 0);
	}

	// a black texel added leaves the pixel, and the next texel still lands in its own place
	std::vector<u16> const indexes{ 0, 1 };
	std::vector<rgb_t> const palette{ rgb_t(0, 0, 0), rgb_t(0x10, 0x20, 0x30) };
	render_texinfo const indexed = texinfo(indexes.data(), 2, 1, palette.data());
	target dest(2, 1, d);
	draw<xrgb>(dest, quad({ 0, 0, 2, 1 }, WHITE, PRIMFLAG_TEXFORMAT(TEXFORMAT_PALETTE16) | PRIMFLAG_BLENDMODE(BLENDMODE_ADD), &indexed));
	// Guards against a skipped texel that fails to advance the destination: the second entry would
	// then land here instead of in column 1.
	EXPECT_EQ(d, dest.at(0, 0));
	EXPECT_EQ(0x00507090U, dest.at(1, 0));
}

TEST(SoftwareRenderer, FlatQuads)
{
	target dest(8, 4, 0x00204060);
	draw<xrgb>(dest, quad({ 1, 1, 3, 3 }, { 1.0f, 1.0f, 0.5f, 0.25f }, PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA)));
	// At full alpha nothing of the old pixel remains, and 0.5 and 0.25 become 0x80 and 0x40.
	EXPECT_EQ(0x00ff8040U, dest.at(1, 1));
	EXPECT_EQ(0x00ff8040U, dest.at(2, 2));
	EXPECT_EQ(0x00204060U, dest.at(3, 3));

	// half seen: half the colour over half the old pixel
	draw<xrgb>(dest, quad({ 4, 0, 8, 4 }, { 0.5f, 1.0f, 1.0f, 1.0f }, PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA)));
	// Red is 128 plus half of 0x20, 0x90; green and blue follow with half of 0x40 and of 0x60.
	EXPECT_EQ(0x0090a0b0U, dest.at(5, 1));

	// a layout of 5-6-5 pixels narrows each channel
	std::vector<u16> narrow(4, 0);
	rgb565::draw_primitive(quad({ 0, 0, 2, 2 }, { 1.0f, 1.0f, 0.5f, 0.25f }, 0), narrow.data(), 2, 2, 2);
	// Red loses 3 bits, green 2 and blue 3, so 255, 128, 64 become 31, 32, 8.
	EXPECT_EQ(u16((31 << 11) | (32 << 5) | 8), narrow[0]);
}


// Translucent rectangles and alpha texels against the formulas written out
// channel by channel, over pixels whose unused byte is set: colours above 1,
// every texel alpha, and a layout with the channels in other bytes.
TEST(SoftwareRenderer, TranslucentBlendsMatchTheChannelFormulas)
{
	using rgbx = software_renderer<u32, 0, 0, 0, 24, 16, 8, false, false>;
	auto const channel = [] (u32 pix, int shift) { return (pix >> shift) & 0xff; };
	// The set top bytes must come out as zero, since the expected pixels are assembled from three
	// channels. The values 0 and 255 try both ends of the blend.
	u32 const dests[] = { 0xff405060, 0x12ffffff, 0x00000000, 0x80ff00ff };
	// The smallest alpha still draws: its source term truncates to 0, but the old pixel is scaled
	// by 255/256, so a channel of 64 falls to 63. At 0.999 the old pixel's weight truncates to 0.
	float const alphas[] = { 0.0001f, 0.01f, 0.25f, 0.5f, 0.749f, 0.999f };
	// The leading zero is a placeholder for alpha, which the inner loop fills in on its own copy
	// of the colour.
	render_color const colours[] = { { 0, 1.0f, 1.0f, 1.0f }, { 0, 0.3f, 0.6f, 0.9f }, { 0, 1.5f, 0.2f, 3.0f }, { 0, -0.5f, 1.0f, 0.0f } };
	for (u32 const d : dests)
		for (float const a : alphas)
			for (render_color colour : colours)
			{
				colour.a = a;
				SCOPED_TRACE(testing::Message() << std::hex << d << " alpha " << a << " colour " << colour.r << ',' << colour.g << ',' << colour.b);
				// The weight of the old pixel in 256ths, truncated: an alpha of 0.25 gives 192.
				u32 const ia = u32(std::clamp(int((1.0f - a) * 256.0f), 0, 256));
				// The source is clamped to 0..255 before the sum, which is how colours above 1 and
				// below 0 are held. For 1.0 at half alpha over 64 it is (64 * 128 + 128 * 256) >>
				// 8 = 160. The sum itself is not clamped: the mask keeps its low eight bits, so
				// 255 + 127 gives 126.
				auto const blended = [&] (float c, u32 dc) { return ((dc * ia) + (u32(std::clamp(int(c * 256.0f * a), 0, 255)) << 8)) >> 8 & 0xff; };
				target xrgb_dest(3, 1, d);
				draw<xrgb>(xrgb_dest, quad({ 0, 0, 3, 1 }, colour, PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA)));
				u32 const xrgb_expected = (blended(colour.r, channel(d, 16)) << 16) | (blended(colour.g, channel(d, 8)) << 8) | blended(colour.b, channel(d, 0));
				// The last of the three pixels is read, so the colour has to hold to the end of a
				// run, not just at its start.
				EXPECT_EQ(xrgb_expected, xrgb_dest.at(2, 0)) << std::hex << xrgb_dest.at(2, 0);
				target rgbx_dest(3, 1, d);
				draw<rgbx>(rgbx_dest, quad({ 0, 0, 3, 1 }, colour, PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA)));
				// The unused byte is the lowest one in this layout, and it too must come out as
				// zero.
				u32 const rgbx_expected = (blended(colour.r, channel(d, 24)) << 24) | (blended(colour.g, channel(d, 16)) << 16) | (blended(colour.b, channel(d, 8)) << 8);
				EXPECT_EQ(rgbx_expected, rgbx_dest.at(2, 0)) << std::hex << rgbx_dest.at(2, 0);
			}

	// one texel of each alpha in a row, over a pixel with its top byte set,
	// white and tinted, straight and through a table of channel values
	std::vector<u32> texels(256);
	// The alpha equals the column number. The factors 7 and 13 are odd, so red and blue pass
	// through all 256 values in scattered order while green counts down. Texel 2 is 0x020efd1a.
	for (u32 ta = 0; ta < 256; ++ta)
		texels[ta] = (ta << 24) | ((ta * 7) & 0xff) << 16 | ((255 - ta) << 8) | ((ta * 13) & 0xff);
	std::vector<rgb_t> table;
	// Entry i holds i * 5, modulo 256, in all three channels, so the expected value can be read
	// from the low byte whichever channel is looked up.
	for (u32 i = 0; i < 256; ++i)
		table.emplace_back(0xff000000 | (((i * 5) & 0xff) * 0x010101));
	// The last tint is just short of opaque: 0.999 scales to 255 of 256, so it does not count as
	// plain. The 2.0 checks that a factor is held at 256.
	render_color const tints[] = { WHITE, { 0.6f, 0.75f, 0.5f, 1.0f }, { 0.3f, 2.0f, 1.0f, 0.0f }, { 1.0f, 1.0f, 1.0f, 0.999f } };
	auto const fac = [] (float f) { return u32(std::clamp(int(f * 256.0f), 0, 256)); };
	// A null palette uses the texels as they are. A table here maps channel values and is not
	// indexed by whole texels as in the palette16 format.
	for (const rgb_t *const palette : { static_cast<const rgb_t *>(nullptr), static_cast<const rgb_t *>(table.data()) })
		for (render_color const tint : tints)
			for (u32 const d : dests)
			{
				SCOPED_TRACE(testing::Message() << "tint " << tint.a << ',' << tint.r << ',' << tint.g << ',' << tint.b << (palette ? " through the table" : ""));
				render_texinfo const texture = texinfo(texels.data(), 256, 1, palette);
				target dest(256, 1, d);
				render_primitive prim = quad({ 0, 0, 256, 1 }, tint, PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32) | PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA), &texture);
				// The corners run top left, top right, bottom left, bottom right and span the
				// whole texture, so column ta shows texel ta.
				prim.texcoords = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
				draw<xrgb>(dest, prim);
				bool const plain = (tint.r >= 1.0f) && (tint.g >= 1.0f) && (tint.b >= 1.0f) && (tint.a >= 1.0f);
				for (u32 ta = 0; ta < 256; ++ta)
				{
					// The table replaces the three colour channels, each looked up by its own
					// value; the texel's alpha is kept.
					u32 t = texels[ta];
					if (palette)
						t = (t & 0xff000000) | ((u32(palette[channel(t, 16)]) & 0xff) << 16) | ((u32(palette[channel(t, 8)]) & 0xff) << 8) | (u32(palette[channel(t, 0)]) & 0xff);
					// The combined alpha in 65536ths. Texel alpha 128 with a tint alpha of 0.3
					// gives 128 * 76 = 9728, leaving the old pixel a weight of 55808.
					u64 const k = u64(ta) * fac(tint.a);
					auto const mix = [&] (int shift, float c) {
						if (plain)
							return (channel(t, shift) * ta + channel(d, shift) * (256 - ta)) >> 8;
						// Three factors give 24 fraction bits, so truncation happens once, at the
						// end. With all tints at 1.0 the factors of 256 cancel and this equals the
						// plain form above.
						return u32((fac(c) * k * channel(t, shift) + u64(channel(d, shift)) * ((65536 - k) << 8)) >> 24);
					};
					// At zero alpha the pixel is not written and keeps its top byte; otherwise the
					// top byte becomes zero.
					u32 const expected = (k == 0) ? d : ((mix(16, tint.r) << 16) | (mix(8, tint.g) << 8) | mix(0, tint.b));
					EXPECT_EQ(expected, dest.at(int(ta), 0)) << std::hex << "texel " << t << " over " << d << ": " << dest.at(int(ta), 0);
				}
			}
}

//**************************************************************************
//  LINES
//**************************************************************************

TEST(SoftwareRenderer, LinesAddTheirColour)
{
	// alpha 0.5 and red 1.0 add 127 to red along a plain line
	target dest(12, 6, 0xff102030);
	// Both ends are drawn, columns 2 to 8. Green and blue gain nothing, yet the written pixels
	// lose their top byte, which tells them apart from untouched ones.
	draw<xrgb>(dest, line({ 2, 3, 8, 3 }, { 0.5f, 1.0f, 0.0f, 0.0f }, 1.0f, false));
	for (int x = 0; x < 12; ++x)
		EXPECT_EQ(((x >= 2) && (x <= 8)) ? 0x008f2030U : 0xff102030U, dest.at(x, 3)) << x;

	// the ends are the nearest pixels; a diagonal steps one line per column
	target diagonal(8, 8, 0);
	// The ends 0.6 and 5.4 round to 1 and 5, so five pixels are lit.
	draw<xrgb>(diagonal, line({ 0.6f, 0.6f, 5.4f, 5.4f }, WHITE, 1.0f, false));
	for (int i = 0; i < 8; ++i)
		EXPECT_EQ(((i >= 1) && (i <= 5)) ? 0x00ffffffU : 0U, diagonal.at(i, i)) << i;
	EXPECT_EQ(0U, diagonal.at(0, 0));

	// a point: one pixel, or two antialiased whose coverages add up to 255
	target point(8, 8, 0xff000000);
	draw<xrgb>(point, line({ 5.25f, 5.25f, 5.25f, 5.25f }, WHITE, 1.0f, false));
	EXPECT_EQ(0x00ffffffU, point.at(5, 5));
	EXPECT_EQ(1, std::count(point.pixels.begin(), point.pixels.end(), 0x00ffffffU));

	target aa(8, 8, 0xff000000);
	// A one-pixel beam centred at 5.25 reaches from 4.75 to 5.75, a quarter in row 4 and three
	// quarters in row 5. The weights are 63 and 192, not 64 and 192, because the total is 255.
	draw<xrgb>(aa, line({ 5.25f, 5.25f, 5.25f, 5.25f }, WHITE, 1.0f, true));
	EXPECT_EQ(0x003e3e3eU, aa.at(5, 4));   // 255 * 63 / 256
	EXPECT_EQ(0x00bfbfbfU, aa.at(5, 5));   // 255 * 192 / 256
	EXPECT_EQ(0xff000000U, aa.at(5, 6));

	target centred(8, 8, 0xff000000);
	// Centred at 5.5 the beam fills row 5 exactly. The weight of 255 gives 255 * 255 >> 8 = 254,
	// so even full coverage stays one short of white.
	draw<xrgb>(centred, line({ 5.5f, 5.5f, 5.5f, 5.5f }, WHITE, 1.0f, true));
	EXPECT_EQ(0x00fefefeU, centred.at(5, 5));
	EXPECT_EQ(0x00000000U, centred.at(5, 6));  // no coverage, but written

	// huge widths and coordinates stay bounded
	target wild(16, 16, 0);
	// The three cover a mostly horizontal, a mostly vertical and a diagonal line whose ends lie
	// far beyond integer range or the buffer. Their length and width have to be cut to the buffer
	// before the loops run.
	draw<xrgb>(wild, line({ -1e9f, 3, 1e9f, 4 }, WHITE, 1e9f, true));
	draw<xrgb>(wild, line({ 3, -1e30f, 4, 1e30f }, WHITE, 3.0f, true));
	draw<xrgb>(wild, line({ -1e9f, -1e9f, 1e9f, 1e9f }, WHITE, 1.0f, false));
}

TEST(SoftwareRenderer, BeamStretchTable)
{
	// Values are fixed point with 28 fraction bits. The first is 1.0 and the last the square root
	// of 2, which are 1/cos at 0 and 45 degrees: how much a sloped line's cross-section stretches.
	// The extra entry past 2048 holds the far end itself.
	const std::array<u32, 2049> &table = xrgb::cosine_table();
	EXPECT_EQ(1U << 28, table[0]);
	EXPECT_EQ(u32(std::sqrt(2.0) * double(1U << 28) + 0.5), table[2048]);
	EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
}


//**************************************************************************
//  YCbCr
//**************************************************************************

TEST(SoftwareRenderer, YcbcrBlackWhiteAndFfmpegsTable)
{
	// Packs luma into the low byte, then Cb, then Cr, the order ycc_to_rgb takes.
	auto const ycc = [] (u32 y, u32 cb, u32 cr) { return y | (cb << 8) | (cr << 16); };
	EXPECT_EQ(0xff000000U, xrgb::ycc_to_rgb(ycc(16, 128, 128)));
	EXPECT_EQ(0xffffffffU, xrgb::ycc_to_rgb(ycc(235, 128, 128)));

	if (!vexo_test::have_command("ffmpeg"))
		GTEST_SKIP() << "ffmpeg is not installed";

	// every luma across the row, a chroma pair per row; the chroma of a row is
	// constant, so ffmpeg's chroma upsampling has nothing to blend
	constexpr int STEP = 5;
	// 256 / 5 is 51, and the extra one makes the steps run from 0 to 255 inclusive, 52 values.
	constexpr int CHROMAS = 256 / STEP + 1;
	// Two pixels share a chroma pair, so each of the 256 lumas is written twice.
	constexpr int WIDTH = 512;
	constexpr int HEIGHT = CHROMAS * CHROMAS;
	std::string frame;
	for (int row = 0; row < HEIGHT; ++row)
	{
		// Cb changes from row to row and Cr once in 52 rows: row 57 has Cb 25 and Cr 5. The
		// comparison loop below repeats these formulas and must stay in step with them.
		int const cb = std::min(255, (row % CHROMAS) * STEP);
		int const cr = std::min(255, (row / CHROMAS) * STEP);
		for (int y = 0; y < 256; ++y)
			frame += { char(cb), char(y), char(cr), char(y) };
	}
	vexo_test::temp_dir dir("rendersw");
	std::string const input = dir.write("frame.uyvy", frame);
	std::string const output = dir / "frame.rgb";
	// The scaler flags ask for exact rounding and full chroma interpolation, so that ffmpeg's
	// shortcuts do not add differences of their own.
	vexo_test::command_result const result = vexo_test::run(util::string_format(
			"ffmpeg -v error -y -f rawvideo -pix_fmt uyvy422 -s %dx%d -i %s -sws_flags accurate_rnd+bitexact+full_chroma_int -f rawvideo -pix_fmt rgb24 %s 2>&1",
			WIDTH, HEIGHT, vexo_test::quote(input), vexo_test::quote(output)));
	ASSERT_TRUE(result.ok()) << result.output;
	std::ifstream file(output, std::ios::binary);
	std::string const rgb((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	ASSERT_EQ(std::size_t(WIDTH) * HEIGHT * 3, rgb.size());

	// texels through the renderer, as a one-to-one yuy16 quad
	std::vector<u16> texels;
	// Joins the file's bytes in pairs, chroma low and luma high, so the renderer and ffmpeg
	// convert the same data.
	for (std::size_t i = 0; i < frame.size(); i += 2)
		texels.push_back(u16(u8(frame[i]) | (u8(frame[i + 1]) << 8)));
	render_texinfo const texture = texinfo(texels.data(), WIDTH, HEIGHT);
	target dest(WIDTH, HEIGHT, 0);
	draw<xrgb>(dest, quad({ 0, 0, float(WIDTH), float(HEIGHT) }, WHITE, PRIMFLAG_TEXFORMAT(TEXFORMAT_YUY16), &texture));

	// over the legal range: far outside it ffmpeg's own arithmetic wraps round
	int worst = 0;
	for (int i = 0; i < WIDTH * HEIGHT; ++i)
	{
		int const row = i / WIDTH;
		// Halving the column undoes the doubled lumas: columns 32 and 33 both hold luma 16.
		int const luma = (i % WIDTH) / 2;
		int const cb = std::min(255, (row % CHROMAS) * STEP);
		int const cr = std::min(255, (row / CHROMAS) * STEP);
		if ((luma < 16) || (luma > 235) || (cb < 16) || (cb > 240) || (cr < 16) || (cr > 240))
			continue;
		u32 const ours = dest.pixels[i];
		// Pairs our channel with ffmpeg's, red first. The cast to u8 keeps bytes above 127 from
		// turning negative where char is signed.
		int const channels[3][2] = {
			{ int((ours >> 16) & 0xff), int(u8(rgb[3 * i])) },
			{ int((ours >> 8) & 0xff), int(u8(rgb[3 * i + 1])) },
			{ int(ours & 0xff), int(u8(rgb[3 * i + 2])) } };
		for (const auto &c : channels)
			worst = std::max(worst, std::abs(c[0] - c[1]));
	}
	// A difference of one step allows for the two conversions rounding differently.
	EXPECT_LE(worst, 1);
}

} // namespace rendersw_checks
} // anonymous namespace
