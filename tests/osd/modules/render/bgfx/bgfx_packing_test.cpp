// The rectangle packer and the texel conversions, neither of which needs a
// rendering context.
#include "bgfxutil.h"
#include "rectpacker.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using packable = rectangle_packer::packable_rectangle;
using packed = rectangle_packer::packed_rectangle;

// The boxes carry no texels, so both pointers are null; the hash is what lets a test recognise its
// box again in the packed bins.
packable box(std::uint32_t hash, int width, int height) { return { hash, 0x30, width, height, width, nullptr, nullptr }; }

TEST(BgfxRectanglePacker, BinsAndSplits)
{
	rectangle_packer packer;
	// The output starts with three bins, so the empty result below shows that pack discards old
	// contents. Packing nothing counts as success.
	std::vector<std::vector<packed>> packs(3);
	EXPECT_TRUE(packer.pack({ }, packs, 1024));
	EXPECT_TRUE(packs.empty());

	ASSERT_TRUE(packer.pack({ box(1, 1024, 1024) }, packs, 1024));
	ASSERT_EQ(1U, packs.size());
	// A box as large as the bin leaves no remainder, yet two entries follow it. The one checked
	// carries the hash 0xffffffff and has no area, so a reader of the bins must skip that hash.
	ASSERT_EQ(3U, packs[0].size());
	EXPECT_EQ(1U, packs[0][0].hash);
	EXPECT_EQ(0xffffffffU, packs[0][1].hash);
	EXPECT_EQ(0, packs[0][1].width * packs[0][1].height);

	// One texel too wide for the bin fails the whole call, and the caller still has as many bins
	// as before it.
	const std::vector<std::vector<packed>> before = packs;
	EXPECT_FALSE(packer.pack({ box(2, 1025, 1) }, packs, 1024));
	EXPECT_EQ(before.size(), packs.size());

	// 600 + 600 is 1200, more than 1024 in either direction, so the second box cannot share a bin
	// with the first.
	ASSERT_TRUE(packer.pack({ box(3, 600, 600), box(4, 600, 600) }, packs, 1024));
	EXPECT_EQ(2U, packs.size());

	// 100 x 1000 first: the right-hand remainder, full height, is the larger child
	ASSERT_TRUE(packer.pack({ box(5, 100, 1000), box(6, 900, 100), box(7, 100, 24) }, packs, 1024));
	// The first box leaves 924 x 1024 to its right and 100 x 24 below it. The 900 x 100 box goes
	// into the right part at x 100, and the 100 x 24 box exactly fills the strip below, 1000 + 24
	// = 1024, so one bin is enough.
	ASSERT_EQ(1U, packs.size());
	EXPECT_EQ(5U, packs[0][0].hash);
	EXPECT_EQ(0, packs[0][0].x);
	EXPECT_EQ(6U, packs[0][1].hash);
	EXPECT_EQ(100, packs[0][1].x);
	EXPECT_EQ(0, packs[0][1].y);
}

TEST(BgfxRectanglePacker, RandomSetsNeverOverlap)
{
	// The fixed seed gives the same sets on every run, so a failing round can be repeated.
	std::mt19937 random(93);
	rectangle_packer packer;
	for (int round = 0; round < 20; ++round)
	{
		std::vector<packable> input;
		const int count = 1 + int(random() % 200);
		for (int i = 0; i < count; ++i)
			input.push_back(box(std::uint32_t(i + 1), 1 + int(random() % 128), 1 + int(random() % 128)));
		std::vector<std::vector<packed>> packs;
		ASSERT_TRUE(packer.pack(input, packs, 1024));
		int placed = 0;
		for (const auto &bin : packs)
		{
			std::vector<const packed *> used;
			for (const packed &rect : bin)
			{
				// Entries with this hash are unused remainders; counting them would spoil the
				// total, and hash - 1 would index far past the input.
				if (rect.hash == 0xffffffff)
					continue;
				++placed;
				EXPECT_GE(rect.x, 0);
				EXPECT_LE(rect.x + rect.width, 1024);
				EXPECT_LE(rect.y + rect.height, 1024);
				// Hashes were given out as index + 1, so hash - 1 finds the box that was put in.
				EXPECT_EQ(input[rect.hash - 1].width, rect.width);
				// Two rectangles overlap when their spans cross on both axes. The comparisons are
				// strict, so neighbours may touch: spans 0 to 10 and 10 to 20 do not cross.
				for (const packed *other : used)
					EXPECT_FALSE(rect.x < other->x + other->width && other->x < rect.x + rect.width && rect.y < other->y + other->height && other->y < rect.y + rect.height)
						<< "round " << round << ": " << rect.hash << " overlaps " << other->hash;
				used.push_back(&rect);
			}
		}
		// Together with the overlap check this shows that no box was dropped on the way to the
		// bins.
		EXPECT_EQ(count, placed);
	}
}

TEST(BgfxRectanglePacker, ThousandsOfGlyphs)
{
	// every placement nests one level deeper in the walk: 5,000 of them in one bin
	std::mt19937 random(5000);
	std::vector<packable> input;
	for (int i = 0; i < 5000; ++i)
		input.push_back(box(std::uint32_t(i + 1), 4 + int(random() % 9), 8 + int(random() % 9)));
	rectangle_packer packer;
	std::vector<std::vector<packed>> packs;
	// Sides are at most 12 x 16, so 5,000 boxes cover no more than 960,000 of the bin's 1,048,576
	// texels and one bin can hold them.
	ASSERT_TRUE(packer.pack(input, packs, 1024));
	ASSERT_EQ(1U, packs.size());
	// One slot more than there are boxes, since hashes start at 1 and slot 0 stays false.
	std::vector<bool> seen(input.size() + 1, false);
	for (const packed &rect : packs[0])
		if (rect.hash != 0xffffffff)
		{
			EXPECT_FALSE(seen[rect.hash]) << rect.hash;
			seen[rect.hash] = true;
		}
	EXPECT_EQ(std::size_t(5000), std::size_t(std::count(seen.begin(), seen.end(), true)));
}

// the block's bytes; a texture of no size takes the block and frees it
std::vector<std::uint8_t> bytes_of(const bgfx::Memory *mem)
{
	// The copy must come first: createTexture2D takes over the block, so mem may not be read after
	// that call, nor be passed here twice.
	std::vector<std::uint8_t> bytes(mem->data, mem->data + mem->size);
	bgfx::destroy(bgfx::createTexture2D(0, 0, false, 1, bgfx::TextureFormat::RGBA8, 0, mem));
	return bytes;
}

TEST(BgfxTextureConversion, ToRgba8)
{
	// The top bytes differ on purpose: format 0x20 ignores 0x77 and writes alpha 0xff, while
	// format 0x30 keeps 0x80.
	std::uint32_t rgb = 0x77112233, argb = 0x80112233;
	EXPECT_EQ((std::vector<std::uint8_t>{ 0x11, 0x22, 0x33, 0xff }), bytes_of(bgfx_util::vexo_texture_data_to_argb32(0x20, 1, 1, 1, nullptr, &rgb)));
	EXPECT_EQ((std::vector<std::uint8_t>{ 0x11, 0x22, 0x33, 0x80 }), bytes_of(bgfx_util::vexo_texture_data_to_argb32(0x30, 1, 1, 1, nullptr, &argb)));

	std::vector<rgb_t> palette(8);
	// The entry's own alpha is 0, yet 0xff is expected: a palette lookup yields opaque pixels.
	palette[5] = rgb_t(0x00, 0xaa, 0xbb, 0xcc);
	std::uint16_t index = 5;
	EXPECT_EQ((std::vector<std::uint8_t>{ 0xaa, 0xbb, 0xcc, 0xff }), bytes_of(bgfx_util::vexo_texture_data_to_argb32(0x10, 1, 1, 1, palette.data(), &index)));

	// black and white, luma clamped at both ends, three pixels of a row of four
	const std::uint16_t yuy[4] = { std::uint16_t(16 << 8 | 128), std::uint16_t(235 << 8 | 128), std::uint16_t(0 << 8 | 128), std::uint16_t(255 << 8 | 255) };
	// Luma is the high byte and chroma the low one, Cb and Cr in turn, so two pixels share a
	// chroma pair and 128 is neutral. For the last pixel green is about 1.164 * 239 - 0.813 * 127
	// = 278 - 103 = 175.
	const std::vector<std::uint8_t> pixels = bytes_of(bgfx_util::vexo_texture_data_to_argb32(0x40, 4, 1, 4, nullptr, const_cast<std::uint16_t *>(yuy)));
	EXPECT_EQ((std::vector<std::uint8_t>{ 0, 0, 0, 0xff, 255, 255, 255, 0xff }), std::vector<std::uint8_t>(pixels.begin(), pixels.begin() + 8));
	// Y 0 with Cr 255: red 184, green and blue below 0 clamp to 0; Y 255: red 481 clamps to 255
	EXPECT_EQ((std::vector<std::uint8_t>{ 184, 0, 0, 0xff, 255, 175, 255, 0xff }), std::vector<std::uint8_t>(pixels.begin() + 8, pixels.end()));

	// a table of adjustments: each channel through its own third of the table
	std::vector<rgb_t> table(768);
	// Every entry fills one channel, so a lookup in the wrong third would show up as a zero. With
	// a table the expected bytes start with blue: 0x80 / 4, then 0x40 / 2, then 255 - 0x10.
	for (int v = 0; v < 256; ++v)
	{
		table[v] = rgb_t(std::uint32_t(255 - v) << 16);
		table[256 + v] = rgb_t(std::uint32_t(v / 2) << 8);
		table[512 + v] = rgb_t(std::uint32_t(v / 4));
	}
	std::uint32_t adjusted = 0x00104080;
	EXPECT_EQ((std::vector<std::uint8_t>{ 0x80 / 4, 0x40 / 2, 255 - 0x10, 0xff }), bytes_of(bgfx_util::vexo_texture_data_to_argb32(0x20, 1, 1, 1, table.data(), &adjusted)));

	// rows of 37 texels in rows of 40: the vector loops' tails, and nothing of the row's padding
	{
		std::mt19937 random(37);
		std::vector<std::uint32_t> texels(40 * 3);
		for (std::uint32_t &texel : texels)
			texel = random();
		for (const std::uint32_t format : { 0x20U, 0x30U })
		{
			const std::vector<std::uint8_t> rows = bytes_of(bgfx_util::vexo_texture_data_to_argb32(format, 37, 3, 40, nullptr, texels.data()));
			ASSERT_EQ(37U * 3 * 4, rows.size());
			for (int y = 0; y < 3; ++y)
				for (int x = 0; x < 37; ++x)
				{
					// Source rows are 40 texels apart and result rows 37, so the first texel of
					// row 1 is texel 40 in the source but starts at byte 148 of the result.
					const std::uint32_t texel = texels[y * 40 + x];
					const std::uint8_t *const got = &rows[(y * 37 + x) * 4];
					const std::uint8_t alpha = format == 0x30 ? std::uint8_t(texel >> 24) : 0xff;
					ASSERT_EQ((std::vector<std::uint8_t>{ std::uint8_t(texel >> 16), std::uint8_t(texel >> 8), std::uint8_t(texel), alpha }),
							std::vector<std::uint8_t>(got, got + 4)) << "format " << format << " at " << x << ", " << y;
				}
		}
	}

	// an odd row: the last pixel is converted alone, nothing past the row is read
	std::vector<std::uint16_t> odd(3, std::uint16_t(235 << 8 | 128));
	// The vector holds exactly three words, so fetching a whole second pair would run past its
	// end. Three pixels make 12 bytes.
	EXPECT_EQ(12U, bytes_of(bgfx_util::vexo_texture_data_to_argb32(0x40, 3, 1, 3, nullptr, odd.data())).size());
}

TEST(BgfxTextureConversion, RawUploadAndBlendStates)
{
	std::vector<std::uint32_t> texels(128 * 50, 0x01020304);
	bgfx::TextureFormat::Enum format = bgfx::TextureFormat::RGBA8;
	std::uint16_t pitch = 100;
	// Format and pitch are in-out arguments. The raw path keeps the row padding, so the pitch is
	// 128 * 4 = 512 bytes and the block covers 128 texels per row, not 100.
	const bgfx::Memory *const mem = bgfx_util::vexo_texture_data_to_bgfx_texture_data(format, 0x20, 100, 50, 128, nullptr, texels.data(), &pitch);
	EXPECT_EQ(bgfx::TextureFormat::BGRA8, format);
	EXPECT_EQ(512, pitch);
	EXPECT_EQ(128U * 50 * 4, bytes_of(mem).size());
	std::vector<std::uint16_t> indexes(16 * 4);
	// Indexes go up undecoded as two bytes per texel, so the pitch is 16 * 2 = 32.
	EXPECT_EQ(16U * 4 * 2, bytes_of(bgfx_util::vexo_texture_data_to_bgfx_texture_data(format, 0x10, 10, 4, 16, nullptr, indexes.data(), &pitch)).size());
	EXPECT_EQ(bgfx::TextureFormat::RG8, format);
	EXPECT_EQ(32, pitch);

	EXPECT_EQ(0U, bgfx_util::get_blend_state(0));
	// Modes 0 and 4 add no blend bits. In mode 1 the digits from bit 12 up are source and
	// destination factor for colour, then the same pair for alpha: 5, 6, 5, 6.
	EXPECT_EQ(0x06565000U, bgfx_util::get_blend_state(1));
	EXPECT_EQ(0x01719000U, bgfx_util::get_blend_state(2));
	EXPECT_EQ(0x02525000U, bgfx_util::get_blend_state(3));
	EXPECT_EQ(0U, bgfx_util::get_blend_state(4));
}

} // anonymous namespace
