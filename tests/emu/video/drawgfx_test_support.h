// Bitmap helpers shared by the drawing tests.
#ifndef VEXO_TESTS_EMU_DRAWGFX_TEST_SUPPORT_H
#define VEXO_TESTS_EMU_DRAWGFX_TEST_SUPPORT_H

#include "bitmap.h"

#include <random>

namespace drawgfx_test {

template <typename Bitmap>
void fill_all(Bitmap &bitmap, u32 value)
{
	bitmap.fill(value, rectangle(0, bitmap.width() - 1, 0, bitmap.height() - 1));
}

template <typename Bitmap>
void fill_random(Bitmap &bitmap, std::mt19937 &rng, u32 mask)
{
	for (s32 y = 0; y < bitmap.height(); y++)
		for (s32 x = 0; x < bitmap.width(); x++)
			bitmap.pix(y, x) = typename Bitmap::pixel_t(rng() & mask);
}

template <typename Bitmap>
void copy_into(Bitmap &to, const Bitmap &from)
{
	for (s32 y = 0; y < from.height(); y++)
		for (s32 x = 0; x < from.width(); x++)
			to.pix(y, x) = from.pix(y, x);
}

template <typename Bitmap>
bool same(const Bitmap &a, const Bitmap &b)
{
	for (s32 y = 0; y < a.height(); y++)
		for (s32 x = 0; x < a.width(); x++)
			if (a.pix(y, x) != b.pix(y, x))
				return false;
	return true;
}

// A destination and a priority bitmap of random values, and the copies of
// both that a reference draws into.
template <typename Bitmap>
struct random_targets
{
	random_targets(s32 width, s32 height, std::mt19937 &rng, u32 mask)
		: dest(width, height), expected(width, height), pri(width, height), expected_pri(width, height)
	{
		fill_random(dest, rng, mask);
		fill_random(pri, rng, 0xff);
		copy_into(expected, dest);
		copy_into(expected_pri, pri);
	}

	Bitmap dest, expected;
	bitmap_ind8 pri, expected_pri;
};

} // namespace drawgfx_test

#endif // VEXO_TESTS_EMU_DRAWGFX_TEST_SUPPORT_H
