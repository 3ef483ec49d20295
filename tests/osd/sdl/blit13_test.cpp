// The SDL2 renderer's texture conversion kernels on small fixture textures.
#include "blit13.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using std::uint16_t;
using std::uint32_t;
using std::uint8_t;

// a source texture of pixels of type T, rows of rowpixels
template <typename T>
struct source
{
	// info.base points into this vector, so a copied source would still refer to the pixels of the
	// one it was copied from.
	std::vector<T> pixels;
	render_texinfo info;

	source(uint32_t width, uint32_t height, uint32_t rowpixels, std::vector<T> values, const rgb_t *palette = nullptr) :
		pixels(std::move(values))
	{
		// Pads a short value list with zeros up to whole rows, so callers may leave off the tail
		// of the last row. It has to run before data() is taken, because a resize can reallocate
		// and leave info.base dangling.
		pixels.resize(std::size_t(rowpixels) * height);
		info.base = pixels.data();
		info.rowpixels = rowpixels;
		info.width = width;
		info.height = height;
		info.palette = palette;
	}
};

// a destination with a pitch wider than its rows, filled with a marker
template <typename T>
struct destination
{
	// The cast cuts the pattern to the width of T: 0x5a5a for 16-bit pixels, 0x5a5a5a5a for 32-bit
	// ones. An element that still holds it was not written, as long as the fixture's expected
	// output avoids that value.
	static constexpr T marker = T(0x5a5a5a5a5a5a5a5aull);
	// Declared before pixels because members are initialised in declaration order and the vector's
	// size is computed from it.
	int pitch_pixels;
	std::vector<T> pixels;
	texture_info texture;

	destination(int width, int height) : pitch_pixels(width + 3), pixels(std::size_t(pitch_pixels) * height, marker)
	{
		texture.pixels = pixels.data();
		// The pitch is in bytes while rowpixels on the source side is in pixels. A 32-bit
		// destination of width 3 has 6 pixels per row and a pitch of 24.
		texture.pitch = pitch_pixels * int(sizeof(T));
		texture.setup.width = width;
		texture.setup.height = height;
	}

	// Steps by the padded row length. The three padding pixels of a row are reached through pixels
	// directly, for example pixels[3] for the first one when the width is 3.
	T at(int x, int y) const { return pixels[std::size_t(y) * pitch_pixels + x]; }
};

// Runs a kernel on a 1x1 texture and returns the result widened to 32 bits, so 16-bit and 32-bit
// outputs compare alike. Start and step values stay as texture_info initialises them. The YUV pair
// kernels need two pixels and are driven by hand in their own tests.
template <typename T, typename K>
uint32_t convert_one(const K &kernel, T value, const rgb_t *palette = nullptr)
{
	source<T> src(1, 1, 1, { value }, palette);
	destination<uint32_t> dst(1, 1);
	// The 16-bit destination is compiled in for 16-bit sources alone; within that, the kernel's
	// own bytes_per_pixel picks the buffer at run time. A kernel with 2-byte output must therefore
	// be given a uint16_t value here.
	if constexpr (sizeof(T) == 2)
	{
		if (kernel.bytes_per_pixel == 2)
		{
			destination<uint16_t> dst16(1, 1);
			kernel.texop(&dst16.texture, &src.info);
			return dst16.at(0, 0);
		}
	}
	kernel.texop(&dst.texture, &src.info);
	return dst.at(0, 0);
}

// One kernel with the flags it is expected to carry. The table serves twice: the flag test
// compares each row with its object, and the model test uses the flags to choose kernels and size
// their output.
struct kernel_row
{
	const char *name;
	// A reference, so building the table reads nothing from the kernel objects; their fields are
	// first looked at when a test runs.
	const blit_base &kernel;
	int bytes_per_pixel;
	bool rotating;
	bool passthrough;
};

// Grouped as 4 pass-through, 18 straight converting and 15 rotating kernels. The name labels
// failures and also becomes the file name of the kernel's output in the model test, so it must be
// unique.
const kernel_row s_kernel_rows[] = {
	{ "texcopy_argb32_argb32", texcopy_argb32_argb32, 4, false, true },
	{ "texcopy_rgb32_rgb32", texcopy_rgb32_rgb32, 4, false, true },
	{ "texcopy_yuv16_uyvy", texcopy_yuv16_uyvy, 2, false, true },
	{ "texcopy_rgb15_rgb555", texcopy_rgb15_rgb555, 2, false, true },
	{ "texcopy_rgb32_argb32", texcopy_rgb32_argb32, 4, false, false },
	{ "texcopy_rgb32pal_argb32", texcopy_rgb32pal_argb32, 4, false, false },
	{ "texcopy_pal16_argb32", texcopy_pal16_argb32, 4, false, false },
	{ "texcopy_pal16a_argb32", texcopy_pal16a_argb32, 4, false, false },
	{ "texcopy_rgb15_argb32", texcopy_rgb15_argb32, 4, false, false },
	{ "texcopy_rgb15pal_argb32", texcopy_rgb15pal_argb32, 4, false, false },
	{ "texcopy_pal16_argb1555", texcopy_pal16_argb1555, 2, false, false },
	{ "texcopy_rgb15_argb1555", texcopy_rgb15_argb1555, 2, false, false },
	{ "texcopy_rgb15pal_argb1555", texcopy_rgb15pal_argb1555, 2, false, false },
	{ "texcopy_argb32_rgb32", texcopy_argb32_rgb32, 4, false, false },
	{ "texcopy_pal16a_rgb32", texcopy_pal16a_rgb32, 4, false, false },
	{ "texcopy_yuv16_argb32", texcopy_yuv16_argb32, 4, false, false },
	{ "texcopy_yuv16pal_argb32", texcopy_yuv16pal_argb32, 4, false, false },
	{ "texcopy_yuv16pal_uyvy", texcopy_yuv16pal_uyvy, 2, false, false },
	{ "texcopy_yuv16_yuy2", texcopy_yuv16_yuy2, 2, false, false },
	{ "texcopy_yuv16pal_yuy2", texcopy_yuv16pal_yuy2, 2, false, false },
	{ "texcopy_yuv16_yvyu", texcopy_yuv16_yvyu, 2, false, false },
	{ "texcopy_yuv16pal_yvyu", texcopy_yuv16pal_yvyu, 2, false, false },
	{ "texcopy_rot_argb32_argb32", texcopy_rot_argb32_argb32, 4, true, false },
	{ "texcopy_rot_rgb32_argb32", texcopy_rot_rgb32_argb32, 4, true, false },
	{ "texcopy_rot_rgb32pal_argb32", texcopy_rot_rgb32pal_argb32, 4, true, false },
	{ "texcopy_rot_pal16_argb32", texcopy_rot_pal16_argb32, 4, true, false },
	{ "texcopy_rot_pal16_rgb32", texcopy_rot_pal16_rgb32, 4, true, false },
	{ "texcopy_rot_pal16a_argb32", texcopy_rot_pal16a_argb32, 4, true, false },
	{ "texcopy_rot_rgb15_argb32", texcopy_rot_rgb15_argb32, 4, true, false },
	{ "texcopy_rot_rgb15pal_argb32", texcopy_rot_rgb15pal_argb32, 4, true, false },
	{ "texcopy_rot_pal16_argb1555", texcopy_rot_pal16_argb1555, 2, true, false },
	{ "texcopy_rot_rgb15_argb1555", texcopy_rot_rgb15_argb1555, 2, true, false },
	{ "texcopy_rot_rgb15pal_argb1555", texcopy_rot_rgb15pal_argb1555, 2, true, false },
	{ "texcopy_rot_argb32_rgb32", texcopy_rot_argb32_rgb32, 4, true, false },
	{ "texcopy_rot_pal16a_rgb32", texcopy_rot_pal16a_rgb32, 4, true, false },
	{ "texcopy_rot_yuv16_argb32rot", texcopy_rot_yuv16_argb32rot, 4, true, false },
	{ "texcopy_rot_yuv16pal_argb32rot", texcopy_rot_yuv16pal_argb32rot, 4, true, false },
};

TEST(Blit13Kernels, EveryObjectHasTheFlagsOfItsRow)
{
	// Guards against a row being dropped unnoticed; the number has to change together with the
	// table.
	EXPECT_EQ(std::size(s_kernel_rows), 37u);
	for (const kernel_row &row : s_kernel_rows)
	{
		SCOPED_TRACE(row.name);
		EXPECT_EQ(row.kernel.bytes_per_pixel, row.bytes_per_pixel);
		EXPECT_EQ(row.kernel.is_rotating, row.rotating);
		EXPECT_EQ(row.kernel.is_passthrough, row.passthrough);
	}
}

TEST(Blit13Kernels, SinglePixelVectors)
{
	// straight and stepped kernels of one operation give the same pixel
	struct rgb15_case { uint16_t in; uint32_t argb; uint16_t argb1555; };
	// Five bits widen to eight by repeating the top bits below: 0x10 becomes 0x80 | 0x04 = 0x84,
	// so 0x1f reaches a full 0xff. The 1555 output keeps the 15 colour bits and sets bit 15, which
	// turns 0x4210 into 0xc210.
	for (const rgb15_case &c : { rgb15_case{ 0x7fff, 0xffffffff, 0xffff }, rgb15_case{ 0x0000, 0xff000000, 0x8000 }, rgb15_case{ 0x4210, 0xff848484, 0xc210 } })
	{
		SCOPED_TRACE(c.in);
		EXPECT_EQ(convert_one(texcopy_rgb15_argb32, c.in), c.argb);
		EXPECT_EQ(convert_one(texcopy_rot_rgb15_argb32, c.in), c.argb);
		EXPECT_EQ(convert_one(texcopy_rgb15_argb1555, c.in), c.argb1555);
	}

	struct argb_case { uint32_t in; uint32_t premultiplied; };
	// Colour is scaled by alpha and the result is made opaque: with alpha 0x80, ff/80/40 becomes
	// 80/40/20. A plain product shifted right by eight would give 0x7f for that red and would also
	// darken the fully opaque last case, from 0xab to 0xaa.
	for (const argb_case &c : { argb_case{ 0x80ff8040, 0xff804020 }, argb_case{ 0x00ffffff, 0xff000000 }, argb_case{ 0x00123456, 0xff000000 }, argb_case{ 0xffabcdef, 0xffabcdef } })
	{
		SCOPED_TRACE(c.in);
		EXPECT_EQ(convert_one(texcopy_argb32_rgb32, c.in), c.premultiplied);
		EXPECT_EQ(convert_one(texcopy_rot_argb32_rgb32, c.in), c.premultiplied);
		// The alpha byte is cleared on the way in, so the 0xff in the result has to come from the
		// kernel.
		EXPECT_EQ(convert_one(texcopy_rgb32_argb32, c.in & 0x00ffffff), c.in | 0xff000000);
	}

	// One entry for each possible 16-bit pixel, so no index can run past the table.
	std::vector<rgb_t> palette(0x10000);
	palette[3] = rgb_t(0x80ff8040);
	palette[0xfffe] = rgb_t(0x00f0f8f8);
	// The same half-transparent entry through four kernels: made opaque, alpha kept, copied as it
	// is, and premultiplied by its alpha.
	EXPECT_EQ(convert_one(texcopy_pal16_argb32, uint16_t(3), palette.data()), 0xffff8040u);
	EXPECT_EQ(convert_one(texcopy_pal16a_argb32, uint16_t(3), palette.data()), 0x80ff8040u);
	EXPECT_EQ(convert_one(texcopy_rot_pal16_rgb32, uint16_t(3), palette.data()), 0x80ff8040u);
	EXPECT_EQ(convert_one(texcopy_pal16a_rgb32, uint16_t(3), palette.data()), 0xff804020u);
	// An index near the top of the table shows that all 16 bits are used. The entry's f0/f8/f8
	// shrinks to 1e/1f/1f, which packs with bit 15 set to 0xfbff.
	EXPECT_EQ(convert_one(texcopy_pal16_argb1555, uint16_t(0xfffe), palette.data()), 0xfbffu);
	EXPECT_EQ(convert_one(texcopy_rot_pal16_argb1555, uint16_t(0xfffe), palette.data()), 0xfbffu);
}

TEST(Blit13Kernels, AdjustmentTablesIndexTheirQuarters)
{
	// each quarter answers with a value that names the entry
	std::vector<rgb_t> table(1024);
	for (uint32_t i = 0; i < 256; i++)
	{
		// The exclusive-or keeps the table from being an identity, so a kernel that skipped the
		// lookup would fail. Blue entries start at 0, green at 0x100 and red at 0x200, each
		// already shifted to its channel's place.
		table[i] = rgb_t(i ^ 0x0f);
		table[0x100 + i] = rgb_t((i ^ 0x0f) << 8);
		table[0x200 + i] = rgb_t((i ^ 0x0f) << 16);
	}
	// Blue 0x56 becomes 0x59, green 0x34 becomes 0x3b and red 0x12 becomes 0x1d; alpha is forced
	// to 0xff.
	EXPECT_EQ(convert_one(texcopy_rgb32pal_argb32, uint32_t(0x00123456), table.data()), 0xff1d3b59u);
	EXPECT_EQ(convert_one(texcopy_rot_rgb32pal_argb32, uint32_t(0x00123456), table.data()), 0xff1d3b59u);

	// RGB15 tables: blue at 0, green at 0x20, red at 0x40
	std::vector<rgb_t> rgb15(0x60);
	for (uint32_t i = 0; i < 32; i++)
	{
		rgb15[i] = rgb_t(i << 3);
		rgb15[0x20 + i] = rgb_t((i << 3) << 8);
		rgb15[0x40 + i] = rgb_t((i << 3) << 16);
	}
	// Red and blue are 31 and green is 0. The table supplies 31 << 3 = 0xf8, and the kernel passes
	// that on without filling the low three bits.
	EXPECT_EQ(convert_one(texcopy_rgb15pal_argb32, uint16_t(0x7c1f), rgb15.data()), 0xfff800f8u);
	EXPECT_EQ(convert_one(texcopy_rot_rgb15pal_argb32, uint16_t(0x03e0), rgb15.data()), 0xff00f800u);
}

TEST(Blit13Kernels, Rgb15PalettedToArgb1555IndexesRedWithoutAMask)
{
	// every channel reads the blue sub-table; bit 15 sends red to entries 32-63
	std::vector<rgb_t> table(64);
	// The upper half runs backwards, so an index with bit 15 included gives a different red from
	// one without it. For 0x8421 the red index is 33, which yields 30, while green and blue both
	// use index 1; packed with the top bit that is 0xf821.
	for (uint32_t i = 0; i < 64; i++)
		table[i] = rgb_t(i < 32 ? i << 3 : (63 - i) << 3);
	struct row { uint16_t in; uint16_t out; };
	for (const row &r : { row{ 0x7c00, 0xfc00 }, row{ 0x0000, 0x8000 }, row{ 0x8000, 0xfc00 }, row{ 0xfc00, 0x8000 }, row{ 0x03ff, 0x83ff }, row{ 0x8421, 0xf821 } })
	{
		SCOPED_TRACE(r.in);
		EXPECT_EQ(convert_one(texcopy_rgb15pal_argb1555, r.in, table.data()), r.out);
		EXPECT_EQ(convert_one(texcopy_rot_rgb15pal_argb1555, r.in, table.data()), r.out);
	}
}

// Builds one source pixel with luma in the high byte and chroma in the low one. An even pixel
// carries U and the odd one after it carries V; chroma must fit in eight bits or it would spill
// into the luma.
uint16_t yuy(uint32_t y, uint32_t chroma) { return uint16_t((y << 8) | chroma); }

TEST(Blit13Kernels, YuvPairsToArgbAndPackedLayouts)
{
	struct row { uint32_t y; uint32_t argb; };
	// Chroma 128 is neutral, so the result is grey. Luma 16 is black and 235 is white; 0 and 255
	// lie outside that range and must clamp instead of wrapping.
	for (const row &r : { row{ 16, 0xff000000 }, row{ 235, 0xffffffff }, row{ 255, 0xffffffff }, row{ 0, 0xff000000 } })
	{
		SCOPED_TRACE(r.y);
		EXPECT_EQ(blit13::yuv_to_argb(r.y, 128, 128), r.argb);
		// the pair kernel, the stepping kernel on the even and on the odd pixel
		source<uint16_t> src(2, 1, 2, { yuy(r.y, 128), yuy(r.y, 128) });
		destination<uint32_t> pair(2, 1);
		texcopy_yuv16_argb32.texop(&pair.texture, &src.info);
		EXPECT_EQ(pair.at(0, 0), r.argb);
		EXPECT_EQ(pair.at(1, 0), r.argb);
		destination<uint32_t> stepped(2, 1);
		// Coordinates are 16.16 fixed point, so 0x10000 moves one source pixel per destination
		// pixel.
		stepped.texture.setup.dudx = 0x10000;
		texcopy_rot_yuv16_argb32rot.texop(&stepped.texture, &src.info);
		EXPECT_EQ(stepped.at(0, 0), r.argb);
		EXPECT_EQ(stepped.at(1, 0), r.argb);
	}

	// U 0x11 on the even pixel and V 0x33 on the odd one; Y0 0x22, Y1 0x44
	source<uint16_t> src(2, 1, 2, { 0x2211, 0x4433 });
	// Both pixels of a pair share its U and V and differ in luma alone.
	const uint32_t even = blit13::yuv_to_argb(0x22, 0x11, 0x33), odd = blit13::yuv_to_argb(0x44, 0x11, 0x33);
	destination<uint32_t> argb(2, 1);
	texcopy_yuv16_argb32.texop(&argb.texture, &src.info);
	EXPECT_EQ(argb.at(0, 0), even);
	EXPECT_EQ(argb.at(1, 0), odd);
	destination<uint32_t> stepped(2, 1);
	// Starts at 1.5, the middle of the odd pixel, and walks back to 0.5. The first pixel written
	// thus comes from the odd one, and the kernel still has to fetch U from its even neighbour.
	stepped.texture.setup.startu = 0x18000;
	stepped.texture.setup.dudx = -0x10000;
	texcopy_rot_yuv16_argb32rot.texop(&stepped.texture, &src.info);
	EXPECT_EQ(stepped.at(0, 0), odd);
	EXPECT_EQ(stepped.at(1, 0), even);

	auto bytes_of = [](const blit_base &kernel, const rgb_t *palette, const source<uint16_t> &s) {
		destination<uint16_t> dst(2, 1);
		kernel.texop(&dst.texture, &s.info);
		// Puts the first pixel in the low half and then splits from the low byte up, which is the
		// memory order on a little-endian machine. Pixels 0x1122 and 0x3344 come out as 22 11 44
		// 33.
		const uint32_t word = dst.at(0, 0) | (uint32_t(dst.at(1, 0)) << 16);
		(void)palette;
		return std::vector<uint8_t>{ uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24) };
	};
	EXPECT_EQ(bytes_of(texcopy_yuv16_yuy2, nullptr, src), (std::vector<uint8_t>{ 0x22, 0x11, 0x44, 0x33 }));
	EXPECT_EQ(bytes_of(texcopy_yuv16_yvyu, nullptr, src), (std::vector<uint8_t>{ 0x22, 0x33, 0x44, 0x11 }));

	// the luma table turns 0x22 into 0x52 and 0x44 into 0x74; chroma is kept
	std::vector<rgb_t> luma(256);
	for (uint32_t i = 0; i < 256; i++)
		luma[i] = rgb_t((i + 0x30) & 0xff);
	// The kernels find the luma table through the source's info, so adjusted input needs a source
	// of its own.
	source<uint16_t> adjusted(2, 1, 2, { 0x2211, 0x4433 }, luma.data());
	EXPECT_EQ(bytes_of(texcopy_yuv16pal_yuy2, luma.data(), adjusted), (std::vector<uint8_t>{ 0x52, 0x11, 0x74, 0x33 }));
	EXPECT_EQ(bytes_of(texcopy_yuv16pal_yvyu, luma.data(), adjusted), (std::vector<uint8_t>{ 0x52, 0x33, 0x74, 0x11 }));
	EXPECT_EQ(bytes_of(texcopy_yuv16pal_uyvy, luma.data(), adjusted), (std::vector<uint8_t>{ 0x11, 0x52, 0x33, 0x74 }));
	destination<uint32_t> adjusted_argb(2, 1);
	texcopy_yuv16pal_argb32.texop(&adjusted_argb.texture, &adjusted.info);
	EXPECT_EQ(adjusted_argb.at(0, 0), blit13::yuv_to_argb(0x52, 0x11, 0x33));
	EXPECT_EQ(adjusted_argb.at(1, 0), blit13::yuv_to_argb(0x74, 0x11, 0x33));
	destination<uint32_t> adjusted_stepped(2, 1);
	adjusted_stepped.texture.setup.dudx = 0x10000;
	texcopy_rot_yuv16pal_argb32rot.texop(&adjusted_stepped.texture, &adjusted.info);
	EXPECT_EQ(adjusted_stepped.at(1, 0), blit13::yuv_to_argb(0x74, 0x11, 0x33));
}

TEST(Blit13Kernels, OddYuvWidthLeavesTheLastPixelOfEachRow)
{
	// width 5 over rows of 6: pairs (0,1), (2,3) convert, pixel 4 keeps the marker
	std::vector<uint16_t> pixels;
	// Luma counts from 0x40 to 0x4b across both rows, including the sixth pixel that lies outside
	// the width, so each value tells which source pixel was read.
	for (int i = 0; i < 12; i++)
		pixels.push_back(yuy(0x40 + i, 0x80));
	source<uint16_t> src(5, 2, 6, pixels);
	destination<uint32_t> argb(5, 2);
	texcopy_yuv16_argb32.texop(&argb.texture, &src.info);
	destination<uint16_t> packed(5, 2);
	texcopy_yuv16_yuy2.texop(&packed.texture, &src.info);
	for (int y = 0; y < 2; y++)
	{
		for (int x = 0; x < 4; x++)
		{
			// The second row starts at 0x46, six further on. A kernel that advanced by the width
			// of 5 would be one pixel off here.
			EXPECT_EQ(argb.at(x, y), blit13::yuv_to_argb(0x40 + 6 * y + x, 0x80, 0x80)) << x << "," << y;
			EXPECT_EQ(packed.at(x, y) & 0xff, 0x40u + 6 * y + x) << x << "," << y;
		}
		EXPECT_EQ(argb.at(4, y), destination<uint32_t>::marker);
		EXPECT_EQ(packed.at(4, y), destination<uint16_t>::marker);
	}
}

TEST(Blit13Kernels, StraightCopyHonoursRowPixelsAndPitch)
{
	// Row 0 is 1, 2, 3 and two filler pixels; row 1 starts at element 5 with 4. Seeing 0xdead in
	// the output would mean the kernel advanced by width instead of rowpixels.
	source<uint32_t> src(3, 2, 5, { 1, 2, 3, 0xdead, 0xdead, 4, 5, 6 });
	destination<uint32_t> dst(3, 2);
	texcopy_rgb32_argb32.texop(&dst.texture, &src.info);
	EXPECT_EQ(dst.at(0, 1), 0xff000004u);
	EXPECT_EQ(dst.at(2, 1), 0xff000006u);
	EXPECT_EQ(dst.pixels[3], destination<uint32_t>::marker);  // past the row, inside the pitch
}

TEST(Blit13Kernels, PassThroughCopiesRowsAsTheyAre)
{
	source<uint16_t> src(3, 2, 4, { 0x1111, 0x2222, 0x3333, 0xdead, 0x4444, 0x5555, 0x6666 });
	destination<uint16_t> dst(3, 2);
	texcopy_yuv16_uyvy.texop(&dst.texture, &src.info);
	EXPECT_EQ(dst.at(0, 0), destination<uint16_t>::marker);  // the kernel itself does nothing
	// The copying is done by this helper, which is told the pixel size and takes the row strides
	// from the two textures: 4 pixels in the source, 6 in the destination.
	blit_passthrough_rows(&dst.texture, &src.info, texcopy_yuv16_uyvy.bytes_per_pixel);
	EXPECT_EQ(dst.at(2, 0), 0x3333);
	EXPECT_EQ(dst.at(0, 1), 0x4444);
	EXPECT_EQ(dst.at(2, 1), 0x6666);
	EXPECT_EQ(dst.pixels[3], destination<uint16_t>::marker);
}

TEST(Blit13Kernels, SteppingMirrorsAndRepeats)
{
	const int width = 4, height = 3;
	std::vector<uint32_t> pixels;
	// Each pixel value spells its position, so 0x21 is row 2, column 1.
	for (int i = 0; i < width * height; i++)
		pixels.push_back(0x10 * (i / width) + i % width);
	source<uint32_t> src(width, height, width, pixels);

	destination<uint32_t> mirrored(width, height);
	mirrored.texture.setup.dudx = -65536;
	// Starts in the middle of the last column, at 3.5, and steps down to 0.5, so the walk ends
	// inside column 0 and never goes below zero.
	mirrored.texture.setup.startu = (width - 1) * 65536 + 32768;
	mirrored.texture.setup.dvdy = 65536;
	mirrored.texture.setup.startv = 32768;
	texcopy_rot_argb32_argb32.texop(&mirrored.texture, &src.info);
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
			EXPECT_EQ(mirrored.at(x, y), pixels[y * width + width - 1 - x]) << x << "," << y;

	for (int n : { 2, 3 })
	{
		SCOPED_TRACE(n);
		destination<uint32_t> enlarged(width * n, height * n);
		// For n = 3 the step truncates to 21845, and three steps make 65535, one short of a pixel.
		// Starting at 10922 puts the fourth sample at 76457, safely inside column 1; from zero it
		// would still read column 0.
		enlarged.texture.setup.dudx = 65536 / n;
		enlarged.texture.setup.dvdy = 65536 / n;
		// half a step in, as the quad set-up starts, so that truncated steps do not drift
		enlarged.texture.setup.startu = 32768 / n;
		enlarged.texture.setup.startv = 32768 / n;
		texcopy_rot_argb32_argb32.texop(&enlarged.texture, &src.info);
		for (int y = 0; y < height * n; y++)
			for (int x = 0; x < width * n; x++)
				EXPECT_EQ(enlarged.at(x, y), pixels[(y / n) * width + x / n]) << x << "," << y;
	}

	// a quarter turn: along a row v advances, from row to row u goes back
	destination<uint32_t> turned(height, width);
	turned.texture.setup.dvdx = 65536;
	turned.texture.setup.dudy = -65536;
	turned.texture.setup.startu = (width - 1) * 65536 + 32768;
	turned.texture.setup.startv = 32768;
	texcopy_rot_argb32_argb32.texop(&turned.texture, &src.info);
	for (int y = 0; y < width; y++)
		for (int x = 0; x < height; x++)
			EXPECT_EQ(turned.at(x, y), pixels[x * width + width - 1 - y]) << x << "," << y;
}

TEST(Blit13Kernels, YuvToArgbAgreesWithFfmpeg)
{
	// every Y in each row, U and V over 0..240 in steps of 16 between rows
	ASSERT_TRUE(vexo_test::have_command("ffmpeg"));
	const int width = 256, height = 256;
	std::string uyvy;
	// The row number encodes the chroma: row 35 has U = 3 * 16 = 48 and V = 2 * 16 = 32. Chroma is
	// constant along a row, so the way it is spread over neighbouring pixels cannot affect the
	// comparison.
	for (int row = 0; row < height; row++)
		for (int k = 0; k < width / 2; k++)
			uyvy += { char((row % 16) * 16), char(2 * k), char((row / 16) * 16), char(2 * k + 1) };
	vexo_test::temp_dir dir("blit13");
	const std::string in = dir.write("in.uyvy", uyvy), out = dir / "out.bgra";
	// the exact conversion path: nearest chroma, accurate rounding
	const vexo_test::command_result ran = vexo_test::run("ffmpeg -loglevel error -y -f rawvideo -pix_fmt uyvy422 -s 256x256 -i " + vexo_test::quote(in)
			+ " -sws_flags neighbor+accurate_rnd+full_chroma_int -f rawvideo -pix_fmt bgra " + vexo_test::quote(out) + " 2>&1");
	ASSERT_TRUE(ran.ok()) << ran.output;
	std::ifstream file(out, std::ios::binary);
	const std::string bgra((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	ASSERT_EQ(bgra.size(), std::size_t(width) * height * 4);
	int worst = 0;
	for (int row = 0; row < height; row++)
		for (int x = 0; x < width; x++)
		{
			// Column x holds luma x, so the inputs are recomputed from the position instead of
			// being read back from the string.
			const uint32_t ours = blit13::yuv_to_argb(x, (row % 16) * 16, (row / 16) * 16);
			const char *theirs = &bgra[(std::size_t(row) * width + x) * 4];
			// BGRA stores blue first, which matches the low byte of our word; alpha is left out.
			// The cast through uint8_t is needed because a signed char would turn 0xff into -1.
			for (int c = 0; c < 3; c++)
				worst = std::max(worst, std::abs(int((ours >> (8 * c)) & 0xff) - int(uint8_t(theirs[c]))));
		}
	// One step of difference per channel is allowed for rounding; collecting the worst case gives
	// a single failure instead of one per pixel.
	EXPECT_LE(worst, 1);
}

TEST(Blit13Kernels, StraightKernelsAgreeWithTheModel)
{
	// random words and a random palette through every converting kernel; blit13_model.py recomputes each pixel
	const int width = 256, height = 2;
	// A fixed seed produces the same words and palette on each run, so a failure can be repeated.
	std::mt19937 random(13);
	std::vector<uint32_t> words(std::size_t(width) * height), palette(0x10000);
	for (uint32_t &word : words)
		word = random();
	for (uint32_t &entry : palette)
		entry = random();
	vexo_test::temp_dir dir("blit13model");
	// Input files are raw 32-bit words in host byte order. The same buffer feeds 16-bit kernels
	// too; they read twice as many pixels per word and so use the first half of it.
	dir.write("source.bin", std::string(reinterpret_cast<const char *>(words.data()), words.size() * 4));
	dir.write("palette.bin", std::string(reinterpret_cast<const char *>(palette.data()), palette.size() * 4));
	render_texinfo info;
	info.base = words.data();
	info.width = width;
	info.height = height;
	info.rowpixels = width;
	// Relies on rgb_t having the layout of one 32-bit word, so that the kernels and the script see
	// the same palette entries.
	info.palette = reinterpret_cast<const rgb_t *>(palette.data());
	for (const kernel_row &row : s_kernel_rows)
	{
		// Rotating kernels would need start and step values, which this test does not set, and
		// pass-through kernels leave the copying to a separate helper.
		if (row.rotating || row.passthrough)
			continue;
		std::vector<uint8_t> out(std::size_t(width) * height * row.bytes_per_pixel);
		texture_info texture;
		texture.pixels = out.data();
		// No padding between rows, so each output file is a plain array of width * height pixels.
		texture.pitch = width * row.bytes_per_pixel;
		row.kernel.texop(&texture, &info);
		dir.write(std::string(row.name) + ".out", std::string(reinterpret_cast<const char *>(out.data()), out.size()));
	}
	// Runs once after every output is written and while dir still exists. The script's exit status
	// decides the test, and its output is shown on failure.
	const vexo_test::command_result ran = vexo_test::run("python3 " + vexo_test::quote(vexo_test::source_file("blit13_model.py")) + " " + vexo_test::quote(dir.path()));
	EXPECT_TRUE(ran.ok()) << ran.output;
}

} // namespace
