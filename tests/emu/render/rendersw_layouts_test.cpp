// The software primitive renderer over every destination layout a host
// texture can have: channel packing, the clipping edge cases, quads cut at
// the left and top edges, and an integer upscale against ffmpeg's.
#include "render/rendersw.h"

#include "fatal_error_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// SR, SG and SB are the low bits an 8-bit channel loses, and DR, DG and DB the bit where its field
// starts. The same six numbers build the expected pixels and instantiate the renderer, so one
// entry in the type list sets both sides of a comparison.
template <typename Pixel, int SR, int SG, int SB, int DR, int DG, int DB>
struct layout
{
	using pixel = Pixel;
	using renderer = software_renderer<Pixel, SR, SG, SB, DR, DG, DB, false, false>;
	static constexpr int shift[3] = { SR, SG, SB };
	static constexpr int place[3] = { DR, DG, DB };

	// what an 8-bit channel becomes in this layout
	static u32 narrow(int channel, u32 value8) { return value8 >> shift[channel]; }
	// The inverse of assemble for one field: the mask is as wide as the narrowed channel, 31 for a
	// shift of 3 and 63 for a shift of 2.
	static u32 channel(pixel pix, int index) { return (u32(pix) >> place[index]) & (0xffU >> shift[index]); }
	// Takes 8-bit channels and narrows them first. In the 5-6-5 layout 255, 128, 64 become 31, 32,
	// 8 and pack to 0xfc08. Bits outside the three fields stay zero, which is why mask() can be
	// built from three full channels.
	static pixel assemble(u32 r8, u32 g8, u32 b8)
	{
		return pixel((narrow(0, r8) << DR) | (narrow(1, g8) << DG) | (narrow(2, b8) << DB));
	}
	// the layout's channel bits only
	static pixel mask() { return assemble(0xff, 0xff, 0xff); }
};

using layouts = testing::Types<
		layout<u32, 0, 0, 0, 16, 8, 0>,
		layout<u32, 0, 0, 0, 24, 16, 8>,
		layout<u32, 0, 0, 0, 8, 16, 24>,
		layout<u32, 0, 0, 0, 0, 8, 16>,
		layout<u16, 3, 2, 3, 11, 5, 0>,
		layout<u16, 3, 3, 3, 10, 5, 0>>;

constexpr render_color WHITE = { 1.0f, 1.0f, 1.0f, 1.0f };

// Colours are given as alpha, red, green, blue. With no base the texture is left unset and the
// quad is a flat one. The primitive keeps bare pointers, so texels and palette must outlive the
// draw.
render_primitive quad(render_bounds bounds, render_color color, u32 flags, const void *base = nullptr, u32 width = 0, u32 height = 0, const rgb_t *palette = nullptr)
{
	render_primitive prim;
	prim.type = render_primitive::QUAD;
	prim.bounds = bounds;
	prim.color = color;
	prim.flags = flags;
	if (base)
		prim.texture = render_texinfo{ .base = const_cast<void *>(base), .rowpixels = width, .width = width, .height = height, .palette = palette };
	return prim;
}

render_primitive line(render_bounds bounds, float width, bool antialias)
{
	render_primitive prim;
	prim.type = render_primitive::LINE;
	prim.bounds = bounds;
	prim.color = WHITE;
	prim.width = width;
	prim.flags = PRIMFLAG_ANTIALIAS(antialias ? 1 : 0);
	return prim;
}

// The standard fixes the mt19937 sequence, so a seed gives the same words on any platform and a
// failure can be repeated.
std::vector<u32> random_words(std::size_t count, u32 seed)
{
	std::mt19937 random(seed);
	std::vector<u32> words(count);
	for (u32 &word : words)
		word = u32(random());
	return words;
}

template <typename Layout>
class SoftwareRendererLayout : public testing::Test
{
protected:
	using pixel = typename Layout::pixel;

	// a buffer whose pitch leaves two columns past its width, to see a row overrun
	struct buffer
	{
		// The pitch counts pixels, not bytes, and at() and draw() both rely on it. Neither checks
		// its coordinates.
		buffer(int w, int h, pixel fill) : width(w), height(h), pitch(w + 2), pixels(std::size_t(w + 2) * h, fill) { }
		pixel &at(int x, int y) { return pixels[std::size_t(y) * pitch + x]; }
		void draw(const render_primitive &prim) { Layout::renderer::draw_primitive(prim, pixels.data(), u32(width), u32(height), u32(pitch)); }
		// Scans the two spare columns as well, so a row drawn too far raises the count even though
		// the visible pixels look right.
		int changed(pixel fill) const { return int(std::count_if(pixels.begin(), pixels.end(), [fill] (pixel p) { return p != fill; })); }
		int width, height, pitch;
		std::vector<pixel> pixels;
	};
};

TYPED_TEST_SUITE(SoftwareRendererLayout, layouts);

TYPED_TEST(SoftwareRendererLayout, PacksEachChannelInItsField)
{
	using L = TypeParam;
	typename TestFixture::buffer dest(6, 4, 0);
	// Edges are half open: 1 to 3 covers columns and rows 1 and 2, four pixels. The colour 0.5
	// becomes 128 and 0.25 becomes 64.
	dest.draw(quad({ 1, 1, 3, 3 }, { 1.0f, 1.0f, 0.5f, 0.25f }, 0));
	EXPECT_EQ(L::assemble(255, 128, 64), dest.at(1, 1));
	EXPECT_EQ(4, dest.changed(0));

	// palette and rgb32 texels go through the same packing, the top byte dropped
	// wherever the layout is not the texels' own
	u32 const texel = 0xa0c08040;
	std::vector<rgb_t> const palette{ rgb_t(texel) };
	u16 const index = 0;
	typename TestFixture::buffer copied(2, 1, 0);
	copied.draw(quad({ 0, 0, 1, 1 }, WHITE, PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32), &texel, 1, 1));
	// Drawn beside the first texel rather than over it, so the loop below can check both sources
	// against one expected pixel.
	copied.draw(quad({ 1, 0, 2, 1 }, WHITE, PRIMFLAG_TEXFORMAT(TEXFORMAT_PALETTE16), &index, 1, 1, palette.data()));
	for (int x = 0; x < 2; ++x)
		EXPECT_EQ(L::assemble(0xc0, 0x80, 0x40), typename L::pixel(copied.at(x, 0) & L::mask())) << x;

	// a blended rectangle mixes per channel; saturation stops at each field's top
	typename TestFixture::buffer blended(1, 1, L::assemble(0x40, 0x40, 0x40));
	blended.draw(quad({ 0, 0, 1, 1 }, { 0.5f, 1.0f, 1.0f, 1.0f }, PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA)));
	for (int c = 0; c < 3; ++c)
	{
		// The blend works on narrowed channels, not on 8-bit ones. At 8 bits 128 + (64 * 128 >> 8)
		// is 160; at 5 bits it is 16 + (8 * 128 >> 8), or 20.
		u32 const s = L::narrow(c, 128), d = L::narrow(c, 0x40);
		EXPECT_EQ((s + ((d * 128) >> 8)) & (0xffU >> L::shift[c]), L::channel(blended.at(0, 0), c)) << c;
	}
	typename TestFixture::buffer twice(8, 3, 0);
	// White is added twice: the second pass overflows all the fields unless each one is clamped,
	// and a carry would show up in the neighbouring field or in the unused bits.
	twice.draw(line({ 1, 1.5f, 6, 1.5f }, 1.0f, false));
	twice.draw(line({ 1, 1.5f, 6, 1.5f }, 1.0f, false));
	EXPECT_EQ(L::mask(), twice.at(3, 2));  // row 1.5 rounds to row 2
}

TYPED_TEST(SoftwareRendererLayout, EdgeCases)
{
	using L = TypeParam;
	using pixel = typename TestFixture::pixel;
	// No channel of the fill is zero in any layout, so pixels wrongly written black are counted as
	// changed.
	pixel const fill = L::assemble(0x20, 0x40, 0x60);
	u16 const white_black_ycc[2] = { 0xeb80, 0x1080 };  // Y 235 then Y 16, Cb = Cr = 128
	u16 const indexes[2] = { 0, 1 };
	std::vector<rgb_t> const palette{ rgb_t(0, 0, 0), rgb_t(0x10, 0x20, 0x30) };
	u32 const clear_texel = 0x00ffffff;

	struct row { const char *what; render_primitive prim; int changed; };
	// The counts follow from the edge rules. A line includes both ends, so 1 to 6 is six pixels,
	// while a quad excludes its far edge. The quad from 6 to 12 keeps columns 6 and 7 of an 8-wide
	// buffer, and a spill into the spare columns would make the count larger.
	row const rows[] = {
		{ "a point draws one pixel", line({ 3.2f, 2.2f, 3.2f, 2.2f }, 1.0f, false), 1 },
		{ "a wide plain line is one pixel wide", line({ 1, 2, 6, 2 }, 5.0f, false), 6 },
		{ "a quad of no width", quad({ 3, 1, 3, 4 }, WHITE, 0), 0 },
		{ "a flat quad turned inside out", quad({ 5, 1, 2, 4 }, WHITE, 0), 0 },
		{ "wholly left of the buffer", quad({ -9, 0, -1, 4 }, WHITE, 0), 0 },
		{ "crossing the right edge", quad({ 6, 0, 12, 1 }, WHITE, 0), 2 },
		{ "black palette entries add nothing", quad({ 0, 0, 2, 1 }, { 1.0f, 0.5f, 0.5f, 0.5f }, PRIMFLAG_TEXFORMAT(TEXFORMAT_PALETTE16) | PRIMFLAG_BLENDMODE(BLENDMODE_ADD), indexes, 2, 1, palette.data()), 1 },
		{ "clear texels leave the pixel", quad({ 0, 0, 4, 4 }, WHITE, PRIMFLAG_TEXFORMAT(TEXFORMAT_ARGB32) | PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA), &clear_texel, 1, 1), 0 },
		{ "an invisible rectangle", quad({ 0, 0, 4, 4 }, { 0.00005f, 1, 1, 1 }, PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA)), 0 },
	};
	for (const row &r : rows)
	{
		// A new buffer per row keeps one case's pixels out of the next case's count.
		typename TestFixture::buffer dest(8, 5, fill);
		dest.draw(r.prim);
		EXPECT_EQ(r.changed, dest.changed(fill)) << r.what;
	}

	// an antialiased point is at least one pixel thick
	typename TestFixture::buffer aa(8, 5, 0);
	aa.draw(line({ 3.5f, 2.5f, 3.5f, 2.5f }, 1.0f, true));
	EXPECT_GE(aa.changed(0), 1);

	// YCbCr limited range: 235 is white, 16 black
	typename TestFixture::buffer ycc(2, 1, fill);
	// Luma is the high byte of a texel and chroma the low byte, Cb in the first texel of a pair
	// and Cr in the second. Both pixels therefore need the whole pair.
	ycc.draw(quad({ 0, 0, 2, 1 }, WHITE, PRIMFLAG_TEXFORMAT(TEXFORMAT_YUY16), white_black_ycc, 2, 1));
	EXPECT_EQ(L::mask(), pixel(ycc.at(0, 0) & L::mask()));
	EXPECT_EQ(pixel(0), pixel(ycc.at(1, 0) & L::mask()));

	typename TestFixture::buffer dest(4, 4, 0);
	// The two numbers are the texture format and blend mode taken from the flags, and the text is
	// compared whole, newline included.
	EXPECT_EQ("Unknown texformat(1)/blendmode(2) combo\n", vexo_test::fatal_text([&]
	{
		dest.draw(quad({ 0, 0, 4, 4 }, WHITE, PRIMFLAG_TEXFORMAT(TEXFORMAT_PALETTE16) | PRIMFLAG_BLENDMODE(BLENDMODE_RGB_MULTIPLY), indexes, 2, 1, palette.data()));
	}));
}

// A quad cut at the left or top edge shows the texels its visible part shows
// when nothing is cut: the same quad moved 8 pixels into a larger buffer.
TYPED_TEST(SoftwareRendererLayout, QuadsCutAtTheLeftAndTopShowTheSameTexels)
{
	std::vector<u32> const texels = random_words(13 * 7, 5);
	std::vector<rgb_t> palette;
	for (u32 word : random_words(256, 6))
		palette.emplace_back(word);
	std::vector<u16> indexes;
	// The low byte keeps an index inside the 256 palette entries.
	for (u32 texel : texels)
		indexes.push_back(u16(texel & 0xff));

	// Fractional edges and sizes that are no multiple of 13 by 7 make the texel step uneven, so a
	// wrong starting offset after the cut shows. The three cut the left edge, the top edge and
	// both.
	render_bounds const placements[] = { { -3.3f, 1.2f, 12.7f, 9.4f }, { 1.2f, -2.6f, 9.1f, 11.8f }, { -5.5f, -4.5f, 20.25f, 7.75f } };
	for (const render_bounds &b : placements)
	{
		for (bool indexed : { false, true })
		{
			render_primitive prim = indexed
					? quad(b, WHITE, PRIMFLAG_TEXFORMAT(TEXFORMAT_PALETTE16), indexes.data(), 13, 7, palette.data())
					: quad(b, WHITE, PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32), texels.data(), 13, 7);
			typename TestFixture::buffer cut(10, 8, 0);
			cut.draw(prim);
			// A whole-pixel move keeps the fractions of the edges. The lowest edge, -5.5, becomes
			// 2.5 and the highest, 20.25, becomes 28.25, so nothing is cut in the 40 by 40 buffer.
			prim.bounds = { b.x0 + 8, b.y0 + 8, b.x1 + 8, b.y1 + 8 };
			typename TestFixture::buffer whole(40, 40, 0);
			whole.draw(prim);
			for (int y = 0; y < 8; ++y)
				for (int x = 0; x < 10; ++x)
					ASSERT_EQ(whole.at(x + 8, y + 8), cut.at(x, y)) << b.x0 << "," << b.y0 << " at " << x << "," << y << (indexed ? " palette16" : " rgb32");
		}
	}
}

// An integer upscale takes each texel N times across and down, as ffmpeg's
// nearest-neighbour scaler does.
TYPED_TEST(SoftwareRendererLayout, IntegerUpscaleMatchesFfmpeg)
{
	using L = TypeParam;
	if (!vexo_test::have_command("ffmpeg"))
		GTEST_SKIP() << "ffmpeg is not installed";
	constexpr int W = 16, H = 10;
	std::vector<u32> const texels = random_words(W * H, 7);
	// The bytes go out lowest first, which is blue, green, red. The random top byte is replaced by
	// 0xff so that ffmpeg sees an opaque picture.
	std::string picture;
	for (u32 texel : texels)
		picture += { char(texel), char(texel >> 8), char(texel >> 16), char(0xff) };
	vexo_test::temp_dir dir("rendersw_layouts");
	std::string const input = dir.write("texture.bgra", picture);

	for (int factor : { 2, 3, 4 })
	{
		SCOPED_TRACE(factor);
		std::string const output = dir / util::string_format("scaled%d.bgra", factor);
		// Standard error is folded into the output so that the assertion below can print ffmpeg's
		// message.
		vexo_test::command_result const result = vexo_test::run(util::string_format(
				"ffmpeg -v error -y -f rawvideo -pix_fmt bgra -s %dx%d -i %s -vf scale=iw*%d:ih*%d:flags=neighbor -f rawvideo -pix_fmt bgra %s 2>&1",
				W, H, vexo_test::quote(input), factor, factor, vexo_test::quote(output)));
		ASSERT_TRUE(result.ok()) << result.output;
		std::ifstream file(output, std::ios::binary);
		std::string const scaled((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
		// Four bytes a pixel: 2560 for a factor of 2. The check comes before the loop because the
		// loop indexes the string without bounds checks.
		ASSERT_EQ(std::size_t(W * H * factor * factor * 4), scaled.size());

		typename TestFixture::buffer dest(W * factor, H * factor, 0);
		dest.draw(quad({ 0, 0, float(W * factor), float(H * factor) }, WHITE, PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32), texels.data(), W, H));
		for (int y = 0; y < H * factor; ++y)
		{
			for (int x = 0; x < W * factor; ++x)
			{
				// The casts to u8 matter where char is signed: a byte such as 0xc0 would otherwise
				// widen to a huge u32 and spill over other fields.
				const char *const bgra = &scaled[(std::size_t(y) * W * factor + x) * 4];
				ASSERT_EQ(L::assemble(u8(bgra[2]), u8(bgra[1]), u8(bgra[0])), typename L::pixel(dest.at(x, y) & L::mask())) << x << "," << y;
			}
		}
	}
}

} // anonymous namespace
