/*
 * Tests the bitmap classes together with rectangle, rgb_t and the palette references a bitmap
 * holds. Typed tests run the same checks over each view class, while the parameterised ones use
 * the untyped bitmap_t, whose depth is picked at run time and whose pixels go through read_pixel
 * and write_pixel. Palette lifetimes are followed by giving up the test's own reference early and
 * then asking the address sanitizer whether the memory was freed. Without that sanitizer the
 * release checks do nothing and the rest still runs. Pixels are addressed as (y, x), but
 * rectangles are built as left, right, top, bottom with inclusive bounds.
 */
#include "bitmap.h"
#include "palette.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Whether the palette's memory has been given back. Freed memory stays
// poisoned in the sanitizer's quarantine, which makes reference counts
// observable; without the sanitizer nothing can be told.
bool palette_released(const palette_t *palette)
{
#if defined(__SANITIZE_ADDRESS__)
	return __asan_address_is_poisoned(palette);
#else
	(void)palette;
	// Here false means unknown rather than still alive, which is why EXPECT_RELEASED asks
	// can_see_releases() first.
	return false;
#endif
}

bool can_see_releases()
{
#if defined(__SANITIZE_ADDRESS__)
	return true;
#else
	return false;
#endif
}

// Checks a palette was (or was not yet) freed, where that can be seen.
#define EXPECT_RELEASED(palette, released) \
	do \
	{ \
		if (can_see_releases()) \
		{ \
			EXPECT_EQ(palette_released(palette), released) << #palette; \
		} \
	} while (false)

// Selects the pixel type from the run-time depth and widens the value to u64 without sign
// extension. An unexpected depth records a failure and yields 0, so the calling loop carries on.
u64 read_pixel(const bitmap_t &bitmap, s32 y, s32 x)
{
	switch (bitmap.bpp())
	{
	case 8: return bitmap.pixt<u8>(y, x);
	case 16: return bitmap.pixt<u16>(y, x);
	case 32: return bitmap.pixt<u32>(y, x);
	case 64: return bitmap.pixt<u64>(y, x);
	}
	ADD_FAILURE() << "unexpected bpp " << int(bitmap.bpp());
	return 0;
}

// The value is cut to the pixel's width, so a caller comparing it later has to mask its
// expectation in the same way.
void write_pixel(bitmap_t &bitmap, s32 y, s32 x, u64 value)
{
	switch (bitmap.bpp())
	{
	case 8: bitmap.pixt<u8>(y, x) = u8(value); return;
	case 16: bitmap.pixt<u16>(y, x) = u16(value); return;
	case 32: bitmap.pixt<u32>(y, x) = u32(value); return;
	case 64: bitmap.pixt<u64>(y, x) = value; return;
	}
	ADD_FAILURE() << "unexpected bpp " << int(bitmap.bpp());
}

u64 pixel_mask(u8 bpp)
{
	// Shifting a 64-bit value by 64 is undefined, so that depth needs its own branch. For 16 the
	// result is 0xffff.
	return bpp == 64 ? ~u64(0) : (u64(1) << bpp) - 1;
}

bool all_zero(const void *data, std::size_t bytes)
{
	const u8 *const p = static_cast<const u8 *>(data);
	for (std::size_t i = 0; i < bytes; i++)
		if (p[i])
			return false;
	return true;
}

//**************************************************************************
//  Typed views: every pixel format
//**************************************************************************

template <typename Bitmap, typename Pixel, bitmap_format Format>
struct view_case
{
	using bitmap_type = Bitmap;
	using pixel_type = Pixel;
	// The format is part of the case because the pixel type alone does not identify a view:
	// bitmap_ind16 and bitmap_yuy16 both use u16.
	static constexpr bitmap_format format = Format;
};

using view_cases = ::testing::Types<
		view_case<bitmap_ind8, u8, BITMAP_FORMAT_IND8>,
		view_case<bitmap_ind16, u16, BITMAP_FORMAT_IND16>,
		view_case<bitmap_ind64, u64, BITMAP_FORMAT_IND64>,
		view_case<bitmap_yuy16, u16, BITMAP_FORMAT_YUY16>,
		view_case<bitmap_rgb32, u32, BITMAP_FORMAT_RGB32>,
		view_case<bitmap_argb32, u32, BITMAP_FORMAT_ARGB32>>;

template <typename Case>
class BitmapViewTest : public ::testing::Test
{
};

TYPED_TEST_SUITE(BitmapViewTest, view_cases);

TYPED_TEST(BitmapViewTest, FormatAndPixelSizeAreFixedByTheView)
{
	using bitmap_type = typename TypeParam::bitmap_type;
	using pixel_type = typename TypeParam::pixel_type;

	static_assert(bitmap_type::k_bitmap_format == TypeParam::format);
	static_assert(bitmap_type::format() == TypeParam::format);
	static_assert(std::size_t(bitmap_type::PixelBits) == 8 * sizeof(pixel_type));
	// Constness of the bitmap carries over to its pixels: a const view hands out const references
	// only.
	static_assert(std::is_same_v<decltype(std::declval<bitmap_type &>().pix(0, 0)), pixel_type &>);
	static_assert(std::is_same_v<decltype(std::declval<const bitmap_type &>().pix(0, 0)), const pixel_type &>);
	static_assert(!std::is_copy_constructible_v<bitmap_type> && !std::is_copy_assignable_v<bitmap_type>);
	static_assert(std::is_nothrow_move_constructible_v<bitmap_type> && std::is_nothrow_move_assignable_v<bitmap_type>);

	bitmap_type empty;
	// Going through the base class checks the format and depth stored at run time, not the
	// constants of the typed view.
	const bitmap_t &base = empty;
	EXPECT_EQ(base.format(), TypeParam::format);
	EXPECT_EQ(std::size_t(base.bpp()), 8 * sizeof(pixel_type));
	EXPECT_FALSE(base.valid());
	// An empty bitmap has right and bottom one below left and top, which makes its inclusive width
	// and height zero.
	EXPECT_EQ(base.cliprect(), rectangle(0, -1, 0, -1));
}

TYPED_TEST(BitmapViewTest, SlopPixelsTileTheWholeStorageInRowOrder)
{
	using bitmap_type = typename TypeParam::bitmap_type;
	using pixel_type = typename TypeParam::pixel_type;
	// With slop this makes 13 pixels by 9 rows, 117 in total, so the serial numbers below stay
	// unique even in a u8 pixel.
	const s32 width = 7, height = 5, xslop = 3, yslop = 2;

	bitmap_type bitmap(width, height, xslop, yslop);
	const s32 row = width + 2 * xslop;
	ASSERT_TRUE(bitmap.valid());
	EXPECT_EQ(bitmap.rowpixels(), row);
	EXPECT_EQ(bitmap.rowbytes(), s32(row * sizeof(pixel_type)));
	ASSERT_EQ(bitmap.storage_bytes(), row * (height + 2 * yslop) * sizeof(pixel_type));
	EXPECT_TRUE(all_zero(bitmap.storage(), bitmap.storage_bytes()));
	EXPECT_EQ(bitmap.cliprect(), rectangle(0, width - 1, 0, height - 1));

	// Number every pixel from the top-left slop corner on: the storage must
	// then hold 0, 1, 2 ... with no gap and nothing left over.
	pixel_type serial = 0;
	for (s32 y = -yslop; y < height + yslop; y++)
		for (s32 x = -xslop; x < width + xslop; x++)
			bitmap.pix(y, x) = serial++;
	// After the loops serial equals the pixel count, 117, so this compares the addressed pixels
	// with the allocated size.
	ASSERT_EQ(serial * sizeof(pixel_type), bitmap.storage_bytes());
	std::vector<pixel_type> stored(serial);
	std::memcpy(stored.data(), bitmap.storage(), bitmap.storage_bytes());
	for (pixel_type i = 0; i < serial; i++)
		ASSERT_EQ(stored[i], i);

	// The older accessor names reach the same pixel.
	EXPECT_EQ(&bitmap.pix8(1, 2), &bitmap.pix(1, 2));
	EXPECT_EQ(&bitmap.pix16(1, 2), &bitmap.pix(1, 2));
	EXPECT_EQ(&bitmap.pix32(1, 2), &bitmap.pix(1, 2));
	EXPECT_EQ(&bitmap.pix64(1, 2), &bitmap.pix(1, 2));
	EXPECT_EQ(&bitmap.template pixt<pixel_type>(1, 2), &bitmap.pix(1, 2));
}

TYPED_TEST(BitmapViewTest, FillWritesThePixelValueOfTheFormat)
{
	using bitmap_type = typename TypeParam::bitmap_type;
	using pixel_type = typename TypeParam::pixel_type;

	// Three of the colours repeat one byte and 0x12345678 does not. The expected value is the
	// colour cast to the pixel type: 0x78 for u8, 0x5678 for u16, and zero-extended for u64.
	for (const u32 colour : { 0x00000000u, 0x12345678u, 0xa5a5a5a5u, 0xffffffffu })
	{
		bitmap_type bitmap(5, 3, 1, 1);
		bitmap.fill(colour, bitmap.cliprect());
		for (s32 y = 0; y < 3; y++)
			for (s32 x = 0; x < 5; x++)
				ASSERT_EQ(bitmap.pix(y, x), pixel_type(colour)) << std::hex << colour;
		// This pixel and the next one checked are opposite corners of the one-pixel slop border,
		// so a fill that ran over at either end would show.
		EXPECT_EQ(bitmap.pix(-1, -1), 0) << "slop is outside the clip";
		EXPECT_EQ(bitmap.pix(3, 5), 0) << "slop is outside the clip";
	}
}

TYPED_TEST(BitmapViewTest, WrappedCallerMemoryIsViewedNotOwned)
{
	using bitmap_type = typename TypeParam::bitmap_type;
	using pixel_type = typename TypeParam::pixel_type;

	std::vector<pixel_type> memory(10 * 4, 0);
	// The view starts one pixel into the memory and shows 8 of the 10 pixels in each row; the last
	// argument is the row stride in pixels.
	bitmap_type view(memory.data() + 1, 8, 4, 10);
	EXPECT_TRUE(view.valid());
	// A view is valid although storage() is null, since storage() reports only memory the bitmap
	// allocated itself.
	EXPECT_EQ(view.storage(), nullptr);
	EXPECT_EQ(view.storage_bytes(), 0u);
	EXPECT_EQ(view.cliprect(), rectangle(0, 7, 0, 3));
	view.pix(2, 3) = pixel_type(0x42);
	// Row 2 of stride 10, column 3, plus the one-pixel start offset: element 24.
	EXPECT_EQ(memory[2 * 10 + 3 + 1], pixel_type(0x42));

	bitmap_type owner(6, 6);
	owner.pix(4, 5) = pixel_type(0x17);
	// The rectangle covers x 2 to 5 and y 3 to 5, so the view is 4 by 3 and its pixel (1, 3) is
	// the owner's (3 + 1, 2 + 3).
	view.wrap(owner, rectangle(2, 5, 3, 5));
	EXPECT_EQ(&view.pix(1, 3), &owner.pix(4, 5));
	EXPECT_EQ(view.width(), 4);
	EXPECT_EQ(view.height(), 3);

	// Wrapping again replaces the view of owner. The last pixel is 3 * 10 + 9 = 39, the final
	// element of memory.
	view.wrap(memory.data(), 10, 4, 10);
	EXPECT_EQ(&view.pix(3, 9), &memory.back());
}

//**************************************************************************
//  Allocation and layout
//**************************************************************************

struct layout_case
{
	u8 bpp;
	s32 width, height, xslop, yslop;
	// Width plus slop on both sides, the distance between two rows.
	s32 row_pixels;
	// Row pixels times all rows, slop rows included, times the bytes per pixel.
	u32 bytes;
	// Distance from the start of storage to pixel (0, 0): yslop full rows plus xslop pixels.
	std::size_t base_offset_pixels;
};

class BitmapLayoutTest : public ::testing::TestWithParam<layout_case>
{
};

TEST_P(BitmapLayoutTest, AllocatesZeroedStorageWithSlop)
{
	const layout_case &c = GetParam();
	// The untyped constructor takes the depth as a plain number, so one test body covers all the
	// depths in the table.
	bitmap_t bitmap(BITMAP_FORMAT_INVALID, c.bpp, c.width, c.height, c.xslop, c.yslop);

	ASSERT_TRUE(bitmap.valid());
	EXPECT_EQ(bitmap.rowpixels(), c.row_pixels);
	EXPECT_EQ(bitmap.rowbytes(), c.row_pixels * c.bpp / 8);
	EXPECT_EQ(bitmap.storage_bytes(), c.bytes);
	EXPECT_EQ(static_cast<const u8 *>(bitmap.base()) - static_cast<const u8 *>(bitmap.storage()),
			std::ptrdiff_t(c.base_offset_pixels * c.bpp / 8));
	EXPECT_EQ(bitmap.width(), c.width);
	EXPECT_EQ(bitmap.height(), c.height);
	EXPECT_EQ(bitmap.cliprect(), rectangle(0, c.width - 1, 0, c.height - 1));
	EXPECT_EQ(bitmap.palette(), nullptr);
	EXPECT_TRUE(all_zero(bitmap.storage(), bitmap.storage_bytes()));
}

// In the first case a row is 320 + 2 * 16 = 352 pixels and there are 240 + 2 * 8 = 256 rows, so
// the storage takes 352 * 256 * 2 = 180224 bytes. Pixel (0, 0) lies after 8 rows and 16 pixels.
INSTANTIATE_TEST_SUITE_P(Layouts, BitmapLayoutTest, ::testing::Values(
		layout_case{ 16, 320, 240, 16, 8, 352, 180224, 8 * 352 + 16 },
		layout_case{ 8, 1, 1, 0, 0, 1, 1, 0 },
		layout_case{ 8, 3, 2, 5, 0, 13, 26, 5 },
		layout_case{ 32, 4, 4, 0, 3, 4, 160, 12 },
		layout_case{ 64, 2, 3, 1, 1, 4, 160, 5 },
		// The row is not rounded up to any alignment.
		layout_case{ 16, 17, 1, 0, 0, 17, 34, 0 }));

struct refused_case
{
	// Becomes the last part of the test's name, so it has to be unique and limited to letters and
	// digits.
	const char *name;
	u8 bpp;
	s32 width, height, xslop, yslop;
};

class BitmapRefusedSizeTest : public ::testing::TestWithParam<refused_case>
{
};

// These layouts either wrap when computed in 32 bits (and would then get a
// buffer far smaller than the pixels addressed) or place the base outside
// the storage.
TEST_P(BitmapRefusedSizeTest, IsRefusedLikeAFailedAllocation)
{
	const refused_case &c = GetParam();
	EXPECT_THROW({ bitmap_t refused(BITMAP_FORMAT_INVALID, c.bpp, c.width, c.height, c.xslop, c.yslop); }, std::bad_alloc);

	// The test keeps its own reference until the end, so the pointer stays good for comparison
	// after the bitmap has let go of the palette.
	palette_t *const palette = palette_t::alloc(4);
	// Starting from a valid 4 by 4 bitmap shows that a refused resize empties it instead of
	// leaving the earlier size in place.
	bitmap_t bitmap(BITMAP_FORMAT_INVALID, c.bpp, 4, 4);
	bitmap.set_palette(palette);
	EXPECT_THROW(bitmap.resize(c.width, c.height, c.xslop, c.yslop), std::bad_alloc);
	EXPECT_FALSE(bitmap.valid());
	EXPECT_EQ(bitmap.storage_bytes(), 0u);
	EXPECT_TRUE(bitmap.cliprect().empty());
	EXPECT_EQ(bitmap.palette(), palette) << "resize keeps the palette";

	// The palette is still attached at this point, so the null pointer checked below is the work
	// of allocate itself, even though it throws.
	EXPECT_THROW(bitmap.allocate(c.width, c.height, c.xslop, c.yslop), std::bad_alloc);
	EXPECT_FALSE(bitmap.valid());
	EXPECT_EQ(bitmap.width(), 0);
	EXPECT_EQ(bitmap.palette(), nullptr) << "allocate drops the palette";

	// The bitmap is still usable afterwards.
	bitmap.allocate(2, 2);
	EXPECT_TRUE(bitmap.valid());
	EXPECT_EQ(bitmap.storage_bytes(), 4u * c.bpp / 8);
	palette->deref();
}

// 65536 * 65537 is 2^32 + 65536, which leaves 65536 in 32 bits, and 46341 squared is 2147488281,
// just above the s32 maximum. A slop of 0x40000000 on both sides of one pixel gives 0x80000001.
// The negative slops keep the totals small but would put pixel (0, 0) before the storage.
INSTANTIATE_TEST_SUITE_P(Sizes, BitmapRefusedSizeTest, ::testing::Values(
		refused_case{ "WrapsTo64KiBIn32Bits", 8, 65536, 65537, 0, 0 },
		refused_case{ "SignedProductOverflows", 16, 46341, 46341, 0, 0 },
		refused_case{ "SixteenGiB", 32, 65536, 65536, 0, 0 },
		refused_case{ "SlopWrapsTheRowLength", 8, 1, 1, 0x40000000, 0 },
		refused_case{ "RowLongerThanS32", 8, std::numeric_limits<s32>::max(), 1, 1, 0 },
		refused_case{ "SlopWrapsTheRowCount", 8, 1, 1, 0, 0x40000000 },
		refused_case{ "NegativeXSlop", 16, 8, 8, -2, 0 },
		refused_case{ "NegativeYSlop", 16, 8, 8, 0, -1 }),
		[] (const ::testing::TestParamInfo<refused_case> &info) { return std::string(info.param.name); });

TEST(BitmapAllocateTest, NonPositiveSizesGiveAnEmptyBitmap)
{
	// One non-positive dimension is enough, whatever the other one is. The slop of 4 passed below
	// must not lead to an allocation by itself: 10 by 0 would otherwise still have 8 slop rows.
	const s32 sizes[][2] = { { 0, 0 }, { 0, 10 }, { 10, 0 }, { -1, 10 }, { 10, -5 }, { std::numeric_limits<s32>::min(), 1 } };
	for (const auto &size : sizes)
	{
		bitmap_ind16 bitmap(size[0], size[1], 4, 4);
		EXPECT_FALSE(bitmap.valid()) << size[0] << "x" << size[1];
		EXPECT_EQ(bitmap.storage_bytes(), 0u);
		EXPECT_EQ(bitmap.width(), 0);
		EXPECT_EQ(bitmap.height(), 0);
		EXPECT_EQ(bitmap.rowpixels(), 0);
		EXPECT_EQ(bitmap.cliprect(), rectangle(0, -1, 0, -1));
	}
}

TEST(BitmapAllocateTest, ReallocatingDropsThePaletteAndClearsPixels)
{
	// alloc hands the caller one reference and set_palette adds one for the bitmap, so both have
	// to be given up before the palette is freed.
	palette_t *const palette = palette_t::alloc(2);
	bitmap_ind16 bitmap(4, 4);
	bitmap.set_palette(palette);
	bitmap.pix(1, 1) = 0x1234;
	bitmap.allocate(4, 4);
	EXPECT_EQ(bitmap.palette(), nullptr);
	EXPECT_EQ(bitmap.pix(1, 1), 0);
	// The bitmap has already dropped its reference, so this is the last one. Afterwards the
	// pointer serves only as an address for the release check.
	palette->deref();
	EXPECT_RELEASED(palette, true);
}

TEST(BitmapResetTest, LeavesAnEmptyBitmapOfTheSameFormat)
{
	palette_t *const palette = palette_t::alloc(2);
	bitmap_rgb32 bitmap(8, 8, 2, 2);
	bitmap.set_palette(palette);
	// From here on the bitmap holds the sole reference, so reset() has to free the palette.
	palette->deref();

	bitmap.reset();
	EXPECT_FALSE(bitmap.valid());
	EXPECT_EQ(bitmap.storage(), nullptr);
	EXPECT_EQ(bitmap.storage_bytes(), 0u);
	EXPECT_EQ(bitmap.rowpixels(), 0);
	EXPECT_EQ(bitmap.width(), 0);
	EXPECT_EQ(bitmap.height(), 0);
	EXPECT_EQ(bitmap.cliprect(), rectangle(0, -1, 0, -1));
	EXPECT_EQ(bitmap.palette(), nullptr);
	// The cast reaches the run-time format of the base class, which must survive the reset so that
	// the bitmap can be allocated again as the same kind.
	EXPECT_EQ(static_cast<const bitmap_t &>(bitmap).format(), BITMAP_FORMAT_RGB32);
	EXPECT_EQ(static_cast<const bitmap_t &>(bitmap).bpp(), 32);
	EXPECT_RELEASED(palette, true);
}

//**************************************************************************
//  Resizing
//**************************************************************************

TEST(BitmapResizeTest, NotLargerKeepsStorageAndContents)
{
	// 14 by 14 pixels with slop, 196 in total or 392 bytes.
	bitmap_ind16 bitmap(10, 10, 2, 2);
	const void *const storage = bitmap.storage();
	const u32 bytes = bitmap.storage_bytes();
	// Starts at the first slop pixel and lets x run far beyond the row, which works because the
	// rows follow each other without gaps. Storage element i then holds i + 1.
	for (s32 i = 0; i < s32(bytes / 2); i++)
		bitmap.pix(-2, -2 + i) = u16(i + 1);

	// The same byte count with a different shape, then a smaller one.
	bitmap.resize(12, 12, 1, 1);
	EXPECT_EQ(bitmap.storage(), storage);
	EXPECT_EQ(bitmap.storage_bytes(), bytes);
	EXPECT_EQ(bitmap.rowpixels(), 14);
	EXPECT_EQ(bitmap.cliprect(), rectangle(0, 11, 0, 11));
	// A row is still 14 pixels, but the slop is now 1, so pixel (0, 0) is element 14 + 1 = 15 and
	// holds 16.
	EXPECT_EQ(bitmap.pix(0, 0), 14 + 1 + 1) << "old contents, reinterpreted";

	bitmap.resize(3, 2);
	EXPECT_EQ(bitmap.storage(), storage);
	// The size reported is that of the allocation, 392 bytes, not the 12 bytes that 3 by 2 pixels
	// need.
	EXPECT_EQ(bitmap.storage_bytes(), bytes);
	EXPECT_EQ(bitmap.rowpixels(), 3);
	EXPECT_EQ(bitmap.base(), storage);
	EXPECT_EQ(bitmap.width(), 3);
	EXPECT_EQ(bitmap.height(), 2);
	// Rows are now 3 pixels long without slop: element 1 * 3 + 2 = 5 holds 6.
	EXPECT_EQ(bitmap.pix(1, 2), 6);
}

TEST(BitmapResizeTest, LargerGivesFreshZeroedStorageAndKeepsThePalette)
{
	palette_t *const palette = palette_t::alloc(2);
	bitmap_ind16 bitmap(4, 4);
	bitmap.set_palette(palette);
	palette->deref();
	// Sets every bit, so old contents carried into the larger storage would fail the zero check.
	bitmap.fill(0xffff, bitmap.cliprect());

	bitmap.resize(16, 9, 3, 1);
	EXPECT_EQ(bitmap.palette(), palette);
	// 16 + 2 * 3 pixels by 9 + 2 * 1 rows of two bytes is 484 bytes, against 32 before, so the old
	// storage cannot be reused.
	EXPECT_EQ(bitmap.storage_bytes(), 22u * 11 * 2);
	EXPECT_EQ(bitmap.rowpixels(), 22);
	EXPECT_EQ(bitmap.cliprect(), rectangle(0, 15, 0, 8));
	EXPECT_TRUE(all_zero(bitmap.storage(), bitmap.storage_bytes()));
	// One slop row of 22 pixels and 3 pixels of left slop, two bytes each: 50 bytes.
	EXPECT_EQ(static_cast<const u8 *>(bitmap.base()) - static_cast<const u8 *>(bitmap.storage()), (22 + 3) * 2);

	// The bitmap still holds the only reference, exactly one.
	EXPECT_RELEASED(palette, false);
	// A reference leaked by the resize would keep the palette alive past this reset.
	bitmap.reset();
	EXPECT_RELEASED(palette, true);
}

TEST(BitmapResizeTest, AfterResetOrWrapAllocatesNewStorage)
{
	bitmap_ind8 bitmap(4, 4);
	bitmap.reset();
	bitmap.resize(5, 6);
	ASSERT_TRUE(bitmap.valid());
	EXPECT_EQ(bitmap.storage_bytes(), 30u);
	EXPECT_EQ(bitmap.base(), bitmap.storage());

	u8 memory[64] = {};
	bitmap.wrap(memory, 8, 8, 8);
	// 2 by 2 would fit into the 64 wrapped bytes, but that memory belongs to the caller, so the
	// resize has to allocate its own.
	bitmap.resize(2, 2);
	ASSERT_TRUE(bitmap.valid());
	EXPECT_NE(bitmap.base(), static_cast<void *>(memory));
	EXPECT_EQ(bitmap.storage_bytes(), 4u);
	EXPECT_EQ(bitmap.rowpixels(), 2);
}

TEST(BitmapResizeTest, NonPositiveSizeBecomesZeroByZero)
{
	bitmap_ind8 bitmap(4, 4);
	const void *const storage = bitmap.storage();
	// A negative width also zeroes the height of 7. The storage is kept, as for any resize that
	// needs no more room.
	bitmap.resize(-3, 7);
	EXPECT_EQ(bitmap.width(), 0);
	EXPECT_EQ(bitmap.height(), 0);
	EXPECT_TRUE(bitmap.cliprect().empty());
	EXPECT_EQ(bitmap.storage(), storage);

	bitmap_ind8 empty;
	// Nothing was allocated before, so there is no storage to keep and the bitmap stays invalid.
	empty.resize(0, 0);
	EXPECT_FALSE(empty.valid());
}

//**************************************************************************
//  Views of other bitmaps, palettes and moves
//**************************************************************************

TEST(BitmapViewOfBitmapTest, ConstructorSharesPixelsWithoutThePalette)
{
	palette_t *const palette = palette_t::alloc(2);
	bitmap_rgb32 source(20, 10, 4, 2);
	source.set_palette(palette);
	palette->deref();

	// The rectangle spans x 3 to 7 and y 2 to 8, so the view's (0, 0) is the source's (2, 3) and
	// its last pixel (6, 4) is (8, 7).
	bitmap_rgb32 view(source, rectangle(3, 7, 2, 8));
	EXPECT_EQ(&view.pix(0, 0), &source.pix(2, 3));
	EXPECT_EQ(&view.pix(6, 4), &source.pix(8, 7));
	// The view has to step by the source's full row of 28 pixels, not by its own width of 5.
	EXPECT_EQ(view.rowpixels(), source.rowpixels());
	EXPECT_EQ(view.width(), 5);
	EXPECT_EQ(view.height(), 7);
	EXPECT_EQ(view.cliprect(), rectangle(0, 4, 0, 6));
	EXPECT_EQ(view.storage_bytes(), 0u);
	EXPECT_EQ(view.palette(), nullptr);

	view.fill(0xdeadbeef, view.cliprect());
	EXPECT_EQ(source.pix(2, 3), 0xdeadbeefu);
	EXPECT_EQ(source.pix(8, 7), 0xdeadbeefu);
	// These are the neighbours just left of the first viewed pixel and just below the last one,
	// which the fill must not reach.
	EXPECT_EQ(source.pix(2, 2), 0u);
	EXPECT_EQ(source.pix(9, 7), 0u);

	// Wrapping the same rectangle carries the palette, with a reference of
	// its own that outlives the source's.
	bitmap_rgb32 wrapped;
	wrapped.wrap(source, rectangle(3, 7, 2, 8));
	EXPECT_EQ(&wrapped.pix(0, 0), &source.pix(2, 3));
	EXPECT_EQ(wrapped.cliprect(), view.cliprect());
	EXPECT_EQ(wrapped.palette(), palette);
	// This drops the source's reference, leaving the one taken by wrapped as the last.
	source.set_palette(nullptr);
	EXPECT_RELEASED(palette, false);
	// Wrapping nothing detaches the view and gives up its palette reference, which frees the
	// palette.
	wrapped.wrap(nullptr, 0, 0, 0);
	EXPECT_EQ(wrapped.palette(), nullptr);
	EXPECT_RELEASED(palette, true);
}

TEST(BitmapViewOfBitmapTest, ViewOfAnEmptyBitmapIsEmpty)
{
	bitmap_ind16 source;
	// The rectangle starts at row 4, column 2. Offsetting a null base by that much must not
	// produce a pointer that passes for a valid one.
	bitmap_ind16 view(source, rectangle(2, 3, 4, 5));
	EXPECT_FALSE(view.valid());
}

TEST(BitmapPaletteTest, ReattachingTheSoleReferenceKeepsThePaletteAlive)
{
	palette_t *const palette = palette_t::alloc(16);
	bitmap_ind16 bitmap(2, 2);
	bitmap.set_palette(palette);
	palette->deref();

	// Releasing the old palette before referencing the new one would free it here, since both are
	// the same object with a single reference.
	bitmap.set_palette(palette);
	EXPECT_EQ(bitmap.palette(), palette);
	// Reading through the pointer touches the palette's memory, so a palette freed too early is
	// caught by the sanitizer as well.
	EXPECT_EQ(bitmap.palette()->num_colors(), 16u);

	palette_t *const other = palette_t::alloc(4);
	// Replacing the palette gives up the last reference to the first one.
	bitmap.set_palette(other);
	EXPECT_RELEASED(palette, true);
	other->deref();
	EXPECT_EQ(bitmap.palette()->num_colors(), 4u);
}

TEST(BitmapMoveTest, MovesStorageAndPaletteAndEmptiesTheSource)
{
	palette_t *const palette = palette_t::alloc(2);
	bitmap_ind16 source(6, 4, 1, 2);
	source.set_palette(palette);
	palette->deref();
	// The last visible pixel of the 6 by 4 bitmap, used as a marker to follow the contents through
	// both moves.
	source.pix(3, 5) = 0xbeef;
	const void *const storage = source.storage();

	bitmap_ind16 moved(std::move(source));
	EXPECT_EQ(moved.storage(), storage);
	// 6 + 2 * 1 pixels by 4 + 2 * 2 rows of two bytes, the same block as before the move.
	EXPECT_EQ(moved.storage_bytes(), 8u * 8 * 2);
	EXPECT_EQ(moved.rowpixels(), 8);
	EXPECT_EQ(moved.cliprect(), rectangle(0, 5, 0, 3));
	EXPECT_EQ(moved.pix(3, 5), 0xbeef);
	EXPECT_EQ(moved.palette(), palette);
	// Using the source after the move is intended: it must be left as a proper empty bitmap.
	EXPECT_FALSE(source.valid());
	EXPECT_EQ(source.storage_bytes(), 0u);
	EXPECT_EQ(source.palette(), nullptr);
	EXPECT_TRUE(source.cliprect().empty());

	// Assignment drops the target's own palette and takes the source's.
	palette_t *const other = palette_t::alloc(3);
	// The target owns storage and a palette of its own, so the assignment has something to give
	// up.
	bitmap_ind16 target(1, 1);
	target.set_palette(other);
	other->deref();
	target = std::move(moved);
	EXPECT_EQ(target.palette(), palette);
	EXPECT_EQ(target.pix(3, 5), 0xbeef);
	EXPECT_FALSE(moved.valid());
	EXPECT_RELEASED(other, true);

	// Self-assignment changes nothing.
	bitmap_ind16 &alias = target;
	// Source and target are the same object, so clearing the target first would lose both the
	// pixels and the palette.
	target = std::move(alias);
	EXPECT_EQ(target.pix(3, 5), 0xbeef);
	EXPECT_EQ(target.palette(), palette);

	// One reference went along through both moves.
	EXPECT_RELEASED(palette, false);
	// Frees the palette only if neither move took an extra reference; a reference lost on the way
	// would already have shown in the check before.
	target.reset();
	EXPECT_RELEASED(palette, true);
}

//**************************************************************************
//  Fill
//**************************************************************************

struct fill_colour_case
{
	u8 bpp;
	// Always 32 bits wide; the depth decides whether the colour is cut or zero-extended.
	u32 colour;
};

struct fill_rect_case
{
	const char *name;
	rectangle rect;
};

// Each colour case is combined with each rectangle, so a depth's fill path meets every kind of
// clipping.
class BitmapFillTest : public ::testing::TestWithParam<std::tuple<fill_colour_case, fill_rect_case>>
{
protected:
	// The slop differs between x and y, so swapped axes cannot cancel out.
	static constexpr s32 k_width = 9, k_height = 7, k_xslop = 2, k_yslop = 1;
	// One repeated byte gives the same pattern at every depth, and none of the fill colours equals
	// it once cut to its pixel width.
	static constexpr u64 k_background = 0x5a5a5a5a5a5a5a5aULL;
};

// Fills a bitmap whose every pixel, slop included, starts at a background
// value, and checks each pixel against the rectangle clipped to the visible
// area.
TEST_P(BitmapFillTest, TouchesExactlyTheClippedRectangle)
{
	const auto &[colour_case, rect_case] = GetParam();
	bitmap_t bitmap(BITMAP_FORMAT_INVALID, colour_case.bpp, k_width, k_height, k_xslop, k_yslop);
	for (s32 y = -k_yslop; y < k_height + k_yslop; y++)
		for (s32 x = -k_xslop; x < k_width + k_xslop; x++)
			write_pixel(bitmap, y, x, k_background);

	bitmap.fill(colour_case.colour, rect_case.rect);

	const u64 mask = pixel_mask(colour_case.bpp);
	// At 8 bits 0x12345678 becomes 0x78, and at 64 bits the upper half is zero.
	const u64 expected = u64(colour_case.colour) & mask;
	for (s32 y = -k_yslop; y < k_height + k_yslop; y++)
	{
		for (s32 x = -k_xslop; x < k_width + k_xslop; x++)
		{
			// The second condition keeps the slop at its background value even when the rectangle
			// covers the whole bitmap.
			const bool inside = rect_case.rect.contains(x, y) && bitmap.cliprect().contains(x, y);
			ASSERT_EQ(read_pixel(bitmap, y, x), inside ? expected : (k_background & mask))
					<< "pixel (" << y << ", " << x << ")";
		}
	}
}

// Builds names such as Bpp16_1234_Inner. Depth, colour and rectangle together keep them unique,
// which GoogleTest requires.
std::string fill_case_name(const ::testing::TestParamInfo<BitmapFillTest::ParamType> &info)
{
	const fill_colour_case &colour_case = std::get<0>(info.param);
	const fill_rect_case &rect_case = std::get<1>(info.param);
	char colour[16];
	std::snprintf(colour, sizeof(colour), "%x", colour_case.colour);
	return "Bpp" + std::to_string(colour_case.bpp) + "_" + colour + "_" + rect_case.name;
}

// 11 colours by 8 rectangles make 88 tests. OverlapsTopLeft clips to x 0 to 4 and y 0 to 3, so 20
// pixels change; the last three rectangles must change none.
INSTANTIATE_TEST_SUITE_P(Cases, BitmapFillTest, ::testing::Combine(
		::testing::Values(
				fill_colour_case{ 8, 0x12345678 },
				fill_colour_case{ 16, 0x1234 },
				fill_colour_case{ 16, 0xabab },          // byte-filled
				fill_colour_case{ 16, 0xffff1234 },      // high half dropped
				fill_colour_case{ 16, 0x12121234 },      // only the low half decides
				fill_colour_case{ 32, 0x12345678 },
				fill_colour_case{ 32, 0x7f7f7f7f },      // byte-filled
				fill_colour_case{ 32, 0x7f7f7f7e },
				fill_colour_case{ 64, 0xffffffff },      // zero-extended, not byte-filled
				fill_colour_case{ 64, 0x01010101 },
				fill_colour_case{ 64, 0 }),
		::testing::Values(
				fill_rect_case{ "Whole", rectangle(0, 8, 0, 6) },
				fill_rect_case{ "Inner", rectangle(2, 5, 1, 4) },
				fill_rect_case{ "OnePixel", rectangle(8, 8, 6, 6) },
				fill_rect_case{ "OverlapsTopLeft", rectangle(-3, 4, -2, 3) },
				fill_rect_case{ "CoversEverything", rectangle(-100, 100, -100, 100) },
				fill_rect_case{ "RightOfClip", rectangle(9, 12, 0, 6) },
				fill_rect_case{ "BelowClip", rectangle(0, 8, 7, 9) },
				fill_rect_case{ "Inverted", rectangle(5, 4, 0, 6) })),
		fill_case_name);

TEST(BitmapFillEdgeTest, SixtyFourBitFillIsZeroExtended)
{
	bitmap_ind64 bitmap(3, 3);
	// All four bytes of the colour are 0xff, so filling by bytes would also set the upper half of
	// each pixel.
	bitmap.fill(0xffffffff, bitmap.cliprect());
	EXPECT_EQ(bitmap.pix(2, 2), 0x00000000ffffffffULL);
}

TEST(BitmapFillEdgeTest, UnsupportedBitsPerPixelAndEmptyBitmapsAreLeftAlone)
{
	// 24 bits can be allocated but matches none of the pixel widths that fill writes, so the
	// zeroed storage must come through unchanged.
	bitmap_t odd(BITMAP_FORMAT_INVALID, 24, 4, 4);
	ASSERT_TRUE(odd.valid());
	odd.fill(0xffffffff, odd.cliprect());
	EXPECT_TRUE(all_zero(odd.storage(), odd.storage_bytes()));

	bitmap_rgb32 empty;
	// The rectangle itself is not empty; only the bitmap's empty clip keeps the fill from writing
	// through a null base.
	empty.fill(0xffffffff, rectangle(0, 10, 0, 10));
	EXPECT_FALSE(empty.valid());
}

//**************************************************************************
//  rectangle and rgb_t
//**************************************************************************

TEST(BitmapRectangleTest, BoundsSizesAndEmptiness)
{
	constexpr rectangle r(2, 5, -1, 3);
	static_assert(r.left() == 2 && r.right() == 5 && r.top() == -1 && r.bottom() == 3);
	// Bounds are inclusive: 5 - 2 + 1 = 4 and 3 - (-1) + 1 = 5.
	static_assert(r.width() == 4 && r.height() == 5);
	// The middle of 2 and 5 is 3.5 and comes out as 4.
	static_assert(r.xcenter() == 4 && r.ycenter() == 1);
	static_assert(!r.empty());
	static_assert(rectangle().empty());
	// One inverted axis is enough to make a rectangle empty.
	static_assert(rectangle(3, 2, 0, 0).empty() && rectangle(0, 0, 1, 0).empty());
	static_assert(rectangle(0, 0, 0, 0).width() == 1);

	// contains takes x before y, the reverse of the pixel accessors.
	EXPECT_TRUE(r.contains(2, -1));
	EXPECT_TRUE(r.contains(5, 3));
	EXPECT_FALSE(r.contains(6, 0));
	EXPECT_FALSE(r.contains(3, -2));
	EXPECT_TRUE(r.contains(rectangle(2, 5, 0, 3)));
	EXPECT_FALSE(r.contains(rectangle(1, 5, 0, 3)));
}

TEST(BitmapRectangleTest, IntersectionUnionAndOrdering)
{
	struct
	{
		// The intersection takes the larger minimum and the smaller maximum and is not normalised:
		// x 0 to 3 with 10 to 12 gives 10 to 3, which counts as empty. The bounding rectangle
		// ignores an empty operand on either side, so 5 to 4 with 1 to 2 gives 1 to 2 rather than
		// 1 to 4.
		rectangle a, b, intersection, bounding;
	} const cases[] = {
		{ { 0, 9, 0, 9 }, { 5, 14, -5, 4 }, { 5, 9, 0, 4 }, { 0, 14, -5, 9 } },
		{ { 0, 3, 0, 3 }, { 1, 2, 1, 2 }, { 1, 2, 1, 2 }, { 0, 3, 0, 3 } },
		{ { 0, 3, 0, 3 }, { 10, 12, 0, 3 }, { 10, 3, 0, 3 }, { 0, 12, 0, 3 } },
		{ { 0, 3, 0, 3 }, { 5, 4, 0, 0 }, { 5, 3, 0, 0 }, { 0, 3, 0, 3 } },
		{ { 5, 4, 0, 0 }, { 1, 2, 1, 2 }, { 5, 2, 1, 0 }, { 1, 2, 1, 2 } },
	};
	for (const auto &c : cases)
	{
		rectangle i = c.a;
		i &= c.b;
		EXPECT_EQ(i, c.intersection);
		rectangle u = c.a;
		u |= c.b;
		EXPECT_EQ(u, c.bounding);
	}

	// The comparisons test containment, not size. inner is smaller in x only, which is enough for
	// the strict form.
	const rectangle outer(0, 9, 0, 9), inner(1, 8, 0, 9), apart(20, 30, 0, 9);
	EXPECT_TRUE(outer >= inner && outer > inner && inner <= outer && inner < outer);
	EXPECT_TRUE(outer >= outer && outer <= outer);
	EXPECT_FALSE(outer > outer || outer < outer);
	// Neither rectangle contains the other, so both directions are false; negating one comparison
	// does not give its opposite.
	EXPECT_FALSE(outer >= apart || outer <= apart);
	EXPECT_NE(outer, inner);
}

TEST(BitmapRectangleTest, SettersAndOffsets)
{
	rectangle r;
	r.set(1, 2, 3, 4);
	EXPECT_EQ(r, rectangle(1, 2, 3, 4));
	r.setx(-5, 5);
	r.sety(10, 20);
	EXPECT_EQ(r, rectangle(-5, 5, 10, 20));
	// The left edge stays and the right one follows: -5 + 3 - 1 = -3.
	r.set_width(3);
	r.set_height(1);
	EXPECT_EQ(r, rectangle(-5, -3, 10, 10));
	// Moving the origin keeps the size of 3 by 1.
	r.set_origin(100, 200);
	EXPECT_EQ(r, rectangle(100, 102, 200, 200));
	// The origin stays, so the right edge is 100 + 10 - 1 = 109 and the bottom 200 + 20 - 1 = 219.
	r.set_size(10, 20);
	EXPECT_EQ(r, rectangle(100, 109, 200, 219));
	r.offset(-100, -200);
	EXPECT_EQ(r, rectangle(0, 9, 0, 19));
	r.offsetx(1);
	r.offsety(-1);
	EXPECT_EQ(r, rectangle(1, 10, -1, 18));
}

TEST(BitmapRgbTest, PacksScalesAndConverts)
{
	// Without an alpha argument the colour is opaque, and the bytes are packed as alpha, red,
	// green, blue from the top.
	static_assert(rgb_t(0x12, 0x34, 0x56) == 0xff123456u);
	static_assert(rgb_t(0x80, 0x12, 0x34, 0x56) == 0x80123456u);
	static_assert(rgb_t(0x80123456).a() == 0x80 && rgb_t(0x80123456).r() == 0x12);
	static_assert(rgb_t(0x80123456).g() == 0x34 && rgb_t(0x80123456).b() == 0x56);

	struct
	{
		u32 colour;
		u8 scale;
		// Each channel, alpha included, is multiplied by the scale and shifted right by 8. 0xff *
		// 0x80 gives 0x7f, and a scale of 0xff is not the identity: 0x80 becomes 0x7f.
		u32 scaled;
		// The top five bits of red, green and blue, with alpha ignored. For 0x10f80800 red gives
		// 0x1f, green 1 and blue 0, which pack to 0x7c20.
		u32 rgb15;
	} const cases[] = {
		{ 0xffffffff, 0x80, 0x7f7f7f7f, 0x7fff },
		{ 0xff808080, 0xff, 0xfe7f7f7f, 0x4210 },
		{ 0xff000000, 0x40, 0x3f000000, 0x0000 },
		{ 0x10f80800, 0x00, 0x00000000, 0x7c20 },
		{ 0x00070707, 0xff, 0x00060606, 0x0000 },
		{ 0xff08f8ff, 0x02, 0x01000101, 0x07ff },
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(u32(rgb_t(c.colour).scale8(c.scale)), c.scaled) << std::hex << c.colour;
		EXPECT_EQ(rgb_t(c.colour).as_rgb15(), c.rgb15) << std::hex << c.colour;
	}
}

} // anonymous namespace
