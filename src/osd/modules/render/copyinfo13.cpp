// The candidate table and its lists.
#include "copyinfo13.h"

#include <SDL2/SDL.h>

#include <algorithm>

// The header spells out SDL's numbers as constants of its own, so these checks stop the build if
// one of them ever differs from the SDL being compiled against.
static_assert(sdl13::PIXELFORMAT_ARGB8888 == SDL_PIXELFORMAT_ARGB8888 && sdl13::PIXELFORMAT_RGB888 == SDL_PIXELFORMAT_RGB888);
static_assert(sdl13::PIXELFORMAT_UYVY == SDL_PIXELFORMAT_UYVY && sdl13::PIXELFORMAT_YUY2 == SDL_PIXELFORMAT_YUY2 && sdl13::PIXELFORMAT_YVYU == SDL_PIXELFORMAT_YVYU);
static_assert(sdl13::PIXELFORMAT_RGB555 == SDL_PIXELFORMAT_RGB555 && sdl13::PIXELFORMAT_ARGB1555 == SDL_PIXELFORMAT_ARGB1555);
static_assert(sdl13::BLENDMODE_NONE == SDL_BLENDMODE_NONE && sdl13::BLENDMODE_BLEND == SDL_BLENDMODE_BLEND && sdl13::BLENDMODE_ADD == SDL_BLENDMODE_ADD && sdl13::BLENDMODE_MOD == SDL_BLENDMODE_MOD);

// The counters start at 0 and perf seeds the ranking: a 0 row is taken as soon as a lookup reaches
// it, a -1 row only when no better match exists.
#define ENTRY(src, dst, kernel, blend, perf) { SDL_TEXFORMAT_##src, sdl13::PIXELFORMAT_##dst, &kernel, sdl13::BLENDMODE_##blend, #src, #dst, 0, 0, 0, perf, nullptr }

// Of the 52 rows, 46 name ALL and 6 name one mode, so a full expansion makes 46 * 4 + 6 = 190
// nodes. From ARGB32 to RGB888 the ALL row carries -1 and the later ADD, MOD and NONE rows carry
// 0, which leaves BLEND with the -1 node alone.
const copy_info_t s_blit_info_default[53] = {
	ENTRY(ARGB32, ARGB8888, texcopy_argb32_argb32, ALL, 0),
	ENTRY(ARGB32, RGB888, texcopy_argb32_rgb32, ALL, -1),
	ENTRY(ARGB32, RGB888, texcopy_argb32_rgb32, ADD, 0),
	ENTRY(ARGB32, RGB888, texcopy_argb32_rgb32, MOD, 0),
	ENTRY(ARGB32, RGB888, texcopy_argb32_rgb32, NONE, 0),
	ENTRY(RGB32, ARGB8888, texcopy_rgb32_argb32, ALL, 0),
	ENTRY(RGB32, RGB888, texcopy_rgb32_rgb32, ALL, 0),
	ENTRY(RGB32_PALETTED, ARGB8888, texcopy_rgb32pal_argb32, ALL, 0),
	ENTRY(RGB32_PALETTED, RGB888, texcopy_rgb32pal_argb32, ALL, 0),
	ENTRY(YUY16, UYVY, texcopy_yuv16_uyvy, ALL, 0),
	ENTRY(YUY16, YUY2, texcopy_yuv16_yuy2, ALL, 0),
	ENTRY(YUY16, YVYU, texcopy_yuv16_yvyu, ALL, 0),
	ENTRY(YUY16, ARGB8888, texcopy_yuv16_argb32, ALL, 0),
	ENTRY(YUY16, RGB888, texcopy_yuv16_argb32, ALL, 0),
	ENTRY(YUY16_PALETTED, UYVY, texcopy_yuv16pal_uyvy, ALL, 0),
	ENTRY(YUY16_PALETTED, YUY2, texcopy_yuv16pal_yuy2, ALL, 0),
	ENTRY(YUY16_PALETTED, YVYU, texcopy_yuv16pal_yvyu, ALL, 0),
	ENTRY(YUY16_PALETTED, ARGB8888, texcopy_yuv16pal_argb32, ALL, 0),
	ENTRY(YUY16_PALETTED, RGB888, texcopy_yuv16pal_argb32, ALL, 0),
	ENTRY(PALETTE16, ARGB8888, texcopy_pal16_argb32, ALL, 0),
	ENTRY(PALETTE16, RGB888, texcopy_pal16_argb32, ALL, 0),
	ENTRY(RGB15, RGB555, texcopy_rgb15_rgb555, ALL, 0),
	ENTRY(RGB15, ARGB1555, texcopy_rgb15_argb1555, ALL, 0),
	ENTRY(RGB15, ARGB8888, texcopy_rgb15_argb32, ALL, 0),
	ENTRY(RGB15, RGB888, texcopy_rgb15_argb32, ALL, 0),
	ENTRY(RGB15_PALETTED, ARGB8888, texcopy_rgb15pal_argb32, ALL, 0),
	ENTRY(RGB15_PALETTED, RGB888, texcopy_rgb15pal_argb32, ALL, 0),
	ENTRY(PALETTE16A, ARGB8888, texcopy_pal16a_argb32, ALL, 0),
	ENTRY(PALETTE16A, RGB888, texcopy_pal16a_rgb32, ALL, 0),
	ENTRY(ARGB32, ARGB8888, texcopy_rot_argb32_argb32, ALL, 0),
	ENTRY(ARGB32, RGB888, texcopy_rot_argb32_rgb32, ALL, -1),
	ENTRY(ARGB32, RGB888, texcopy_rot_argb32_rgb32, ADD, 0),
	ENTRY(ARGB32, RGB888, texcopy_rot_argb32_rgb32, MOD, 0),
	ENTRY(ARGB32, RGB888, texcopy_rot_argb32_rgb32, NONE, 0),
	ENTRY(RGB32, ARGB8888, texcopy_rot_rgb32_argb32, ALL, 0),
	ENTRY(RGB32, RGB888, texcopy_rot_argb32_argb32, ALL, 0),
	ENTRY(RGB32_PALETTED, ARGB8888, texcopy_rot_rgb32pal_argb32, ALL, 0),
	ENTRY(RGB32_PALETTED, RGB888, texcopy_rot_rgb32pal_argb32, ALL, 0),
	ENTRY(YUY16, ARGB8888, texcopy_rot_yuv16_argb32rot, ALL, 0),
	ENTRY(YUY16, RGB888, texcopy_rot_yuv16_argb32rot, ALL, 0),
	ENTRY(YUY16_PALETTED, ARGB8888, texcopy_rot_yuv16pal_argb32rot, ALL, 0),
	ENTRY(YUY16_PALETTED, RGB888, texcopy_rot_yuv16pal_argb32rot, ALL, 0),
	ENTRY(PALETTE16, ARGB8888, texcopy_rot_pal16_argb32, ALL, 0),
	ENTRY(PALETTE16, RGB888, texcopy_rot_pal16_argb32, ALL, 0),
	ENTRY(RGB15, RGB555, texcopy_rot_rgb15_argb1555, ALL, 0),
	ENTRY(RGB15, ARGB1555, texcopy_rot_rgb15_argb1555, ALL, 0),
	ENTRY(RGB15, ARGB8888, texcopy_rot_rgb15_argb32, ALL, 0),
	ENTRY(RGB15, RGB888, texcopy_rot_rgb15_argb32, ALL, 0),
	ENTRY(RGB15_PALETTED, ARGB8888, texcopy_rot_rgb15pal_argb32, ALL, 0),
	ENTRY(RGB15_PALETTED, RGB888, texcopy_rot_rgb15pal_argb32, ALL, 0),
	ENTRY(PALETTE16A, ARGB8888, texcopy_rot_pal16a_argb32, ALL, 0),
	ENTRY(PALETTE16A, RGB888, texcopy_rot_pal16a_rgb32, ALL, 0),
	{ -1, 0, nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, nullptr }
};

#undef ENTRY

// Copies the row into a node of its own, so measurements stay out of the constant table, and
// pushes it at the head. Lists therefore run in reverse table order, and among unmeasured matches
// the last one added is found first. The format is the array index and must lie in 0 to LIST_COUNT
// - 1.
void copy_info_lists::add_list(int format, const copy_info_t &row, std::int32_t blend_mode)
{
	copy_info_t *const node = new copy_info_t(row);
	node->blend_mode = blend_mode;
	node->next = m_heads[format];
	m_heads[format] = node;
}

// Adds to whatever the lists already hold, so a second call without release() between them doubles
// the nodes.
void copy_info_lists::expand_copy_info(const copy_info_t *table)
{
	for (const copy_info_t *row = table; row->source_format != -1; row++)
	{
		if (row->blend_mode != sdl13::BLENDMODE_ALL)
		{
			add_list(row->source_format, *row, row->blend_mode);
			continue;
		}
		for (const int mode : { sdl13::BLENDMODE_NONE, sdl13::BLENDMODE_ADD, sdl13::BLENDMODE_MOD, sdl13::BLENDMODE_BLEND })
			add_list(row->source_format, *row, mode);
	}
}

void copy_info_lists::release()
{
	for (copy_info_t *&head : m_heads)
	{
		while (head)
		{
			// The link is read before its node is freed. Since head refers to the array slot
			// itself, each slot ends up null and a repeated release() does nothing.
			copy_info_t *const next = head->next;
			delete head;
			head = next;
		}
	}
}

// For example, 10000 texels after a present of 40000 pixels in 2000 ticks are charged 10000 * 2000
// / 40000 = 500 ticks. At 1000000 ticks a second a fresh candidate then gets 22500 * 1000 / 500 =
// 45000 KPixel/s.
void record_quad(copy_info_t &candidate, std::int64_t texels, std::int64_t last_blit_time, std::int64_t last_blit_pixels, std::int64_t ticks_per_second)
{
	// Small quads count as 22500 pixels, though their time share below uses the real size.
	candidate.pixel_count += std::uint64_t(std::max<std::int64_t>(texels, 22500));
	// Before a first present there is nothing to share out and the division would be by zero.
	if (last_blit_pixels != 0)
		candidate.time += (texels * last_blit_time) / last_blit_pixels;
	candidate.samples++;
	// a candidate not yet timed keeps what it had
	if (candidate.time != 0)
		candidate.perf = std::int32_t((candidate.pixel_count * std::uint64_t(ticks_per_second / 1000)) / std::uint64_t(candidate.time));
}
