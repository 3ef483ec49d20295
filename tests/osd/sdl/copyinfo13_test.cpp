// The SDL2 renderer's candidate conversions: the default table, its lists and
// the ranking that picks one per texture.
#include "copyinfo13.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace sdl = sdl13;

int count_rows(const copy_info_t *table)
{
	int rows = 0;
	while (table[rows].source_format != -1)
		rows++;
	return rows;
}

TEST(CopyInfo13, DefaultTableSplitsStraightAndRotatingRows)
{
	ASSERT_EQ(count_rows(s_blit_info_default), 52);
	for (int row = 0; row < 52; row++)
	{
		SCOPED_TRACE(row);
		EXPECT_EQ(s_blit_info_default[row].kernel->is_rotating, row >= 29);
		EXPECT_EQ(s_blit_info_default[row].pixel_count, 0u);
		EXPECT_EQ(s_blit_info_default[row].perf, row == 1 || row == 30 ? -1 : 0);
	}
	// names as printed, and one row checked whole
	const copy_info_t &row14 = s_blit_info_default[14];
	EXPECT_STREQ(row14.source_name, "YUY16_PALETTED");
	EXPECT_STREQ(row14.sdl_name, "UYVY");
	EXPECT_EQ(row14.sdl_format, sdl::PIXELFORMAT_UYVY);
	EXPECT_EQ(row14.kernel, &texcopy_yuv16pal_uyvy);
	EXPECT_STREQ(s_blit_info_default[25].source_name, "RGB15_PALETTED");
	EXPECT_EQ(s_blit_info_default[35].kernel, &texcopy_rot_argb32_argb32);
	EXPECT_EQ(s_blit_info_default[35].source_format, SDL_TEXFORMAT_RGB32);
	EXPECT_EQ(s_blit_info_default[44].sdl_format, sdl::PIXELFORMAT_RGB555);
	EXPECT_EQ(s_blit_info_default[44].kernel, &texcopy_rot_rgb15_argb1555);
}

struct node_row
{
	const blit_base *kernel;
	int blend_mode;
	int perf;
};

TEST(CopyInfo13, Argb32ListRunsFromTheLastRowBack)
{
	copy_info_lists lists;
	lists.expand_copy_info(s_blit_info_default);
	const blit_base *const pass = &texcopy_argb32_argb32, *const pre = &texcopy_argb32_rgb32;
	const blit_base *const rpass = &texcopy_rot_argb32_argb32, *const rpre = &texcopy_rot_argb32_rgb32;
	const std::vector<node_row> expected = {
		{ rpre, sdl::BLENDMODE_NONE, 0 }, { rpre, sdl::BLENDMODE_MOD, 0 }, { rpre, sdl::BLENDMODE_ADD, 0 },
		{ rpre, sdl::BLENDMODE_BLEND, -1 }, { rpre, sdl::BLENDMODE_MOD, -1 }, { rpre, sdl::BLENDMODE_ADD, -1 }, { rpre, sdl::BLENDMODE_NONE, -1 },
		{ rpass, sdl::BLENDMODE_BLEND, 0 }, { rpass, sdl::BLENDMODE_MOD, 0 }, { rpass, sdl::BLENDMODE_ADD, 0 }, { rpass, sdl::BLENDMODE_NONE, 0 },
		{ pre, sdl::BLENDMODE_NONE, 0 }, { pre, sdl::BLENDMODE_MOD, 0 }, { pre, sdl::BLENDMODE_ADD, 0 },
		{ pre, sdl::BLENDMODE_BLEND, -1 }, { pre, sdl::BLENDMODE_MOD, -1 }, { pre, sdl::BLENDMODE_ADD, -1 }, { pre, sdl::BLENDMODE_NONE, -1 },
		{ pass, sdl::BLENDMODE_BLEND, 0 }, { pass, sdl::BLENDMODE_MOD, 0 }, { pass, sdl::BLENDMODE_ADD, 0 }, { pass, sdl::BLENDMODE_NONE, 0 },
	};
	std::size_t index = 0;
	for (const copy_info_t *node = lists.head(SDL_TEXFORMAT_ARGB32); node; node = node->next, index++)
	{
		SCOPED_TRACE(index);
		ASSERT_LT(index, expected.size());
		EXPECT_EQ(node->kernel, expected[index].kernel);
		EXPECT_EQ(node->blend_mode, expected[index].blend_mode);
		EXPECT_EQ(node->perf, expected[index].perf);
		EXPECT_EQ(node->sdl_format, expected[index].kernel == pass || expected[index].kernel == rpass ? sdl::PIXELFORMAT_ARGB8888 : sdl::PIXELFORMAT_RGB888);
	}
	EXPECT_EQ(index, expected.size());

	// every list holds four nodes an all-modes row; the last three heads stay empty
	const int sizes[copy_info_lists::LIST_COUNT] = { 22, 16, 16, 28, 28, 16, 32, 16, 16, 0, 0, 0 };
	for (int format = 0; format < copy_info_lists::LIST_COUNT; format++)
	{
		int size = 0;
		for (const copy_info_t *node = lists.head(format); node; node = node->next)
			size++;
		EXPECT_EQ(size, sizes[format]) << format;
	}

	// a second build after release starts from the table again
	lists.head(SDL_TEXFORMAT_ARGB32)->perf = 1234;
	lists.release();
	EXPECT_EQ(lists.head(SDL_TEXFORMAT_ARGB32), nullptr);
	lists.expand_copy_info(s_blit_info_default);
	EXPECT_EQ(lists.head(SDL_TEXFORMAT_ARGB32)->perf, 0);
}

auto supports_all = [](std::uint32_t, const char *) { return true; };

TEST(CopyInfo13, RankingMeasuresEachCandidateThenKeepsTheFaster)
{
	copy_info_lists lists;
	lists.expand_copy_info(s_blit_info_default);
	copy_info_t *const argb32 = lists.head(SDL_TEXFORMAT_ARGB32);

	// alpha-blended: the -1 row is passed over for the pass-through copy
	copy_info_t *const blended = compute_size_type(argb32, false, sdl::BLENDMODE_BLEND, supports_all);
	ASSERT_NE(blended, nullptr);
	EXPECT_EQ(blended->kernel, &texcopy_argb32_argb32);
	EXPECT_EQ(blended->sdl_format, sdl::PIXELFORMAT_ARGB8888);

	// unblended: the premultiplying copy first, the pass-through copy once it is measured
	copy_info_t *const premultiplied = compute_size_type(argb32, false, sdl::BLENDMODE_NONE, supports_all);
	ASSERT_NE(premultiplied, nullptr);
	EXPECT_EQ(premultiplied->kernel, &texcopy_argb32_rgb32);
	EXPECT_EQ(premultiplied->sdl_format, sdl::PIXELFORMAT_RGB888);
	premultiplied->perf = 1000;
	copy_info_t *const passthrough = compute_size_type(argb32, false, sdl::BLENDMODE_NONE, supports_all);
	ASSERT_NE(passthrough, nullptr);
	EXPECT_EQ(passthrough->kernel, &texcopy_argb32_argb32);

	// the later node must be more than 2 % faster: 1020 ties, 1021 wins
	struct row { int later; const blit_base *winner; };
	for (const row &r : { row{ 1020, &texcopy_argb32_rgb32 }, row{ 1021, &texcopy_argb32_argb32 }, row{ 500, &texcopy_argb32_rgb32 } })
	{
		SCOPED_TRACE(r.later);
		passthrough->perf = r.later;
		EXPECT_EQ(compute_size_type(argb32, false, sdl::BLENDMODE_NONE, supports_all)->kernel, r.winner);
	}

	// rotated textures consider only the stepping rows
	EXPECT_EQ(compute_size_type(argb32, true, sdl::BLENDMODE_NONE, supports_all)->kernel, &texcopy_rot_argb32_rgb32);
}

TEST(CopyInfo13, NeverRankedCandidateIsOnlyTheLastResort)
{
	copy_info_lists lists;
	lists.expand_copy_info(s_blit_info_default);
	copy_info_t *const argb32 = lists.head(SDL_TEXFORMAT_ARGB32);
	auto only_rgb888 = [](std::uint32_t format, const char *) { return format == sdl::PIXELFORMAT_RGB888; };
	auto nothing = [](std::uint32_t, const char *) { return false; };

	// blended with only RGB888 creatable: the -1 node is all there is
	copy_info_t *const last_resort = compute_size_type(argb32, false, sdl::BLENDMODE_BLEND, only_rgb888);
	ASSERT_NE(last_resort, nullptr);
	EXPECT_EQ(last_resort->perf, -1);

	// once anything else is measured, even slowly, -1 loses
	copy_info_t *const other = compute_size_type(argb32, false, sdl::BLENDMODE_BLEND, supports_all);
	other->perf = 1;
	EXPECT_EQ(compute_size_type(argb32, false, sdl::BLENDMODE_BLEND, supports_all), other);
	EXPECT_EQ(compute_size_type(argb32, false, sdl::BLENDMODE_BLEND, nothing), nullptr);

	// the support test sees each candidate's name
	std::vector<std::string> asked;
	compute_size_type(lists.head(SDL_TEXFORMAT_YUY16), false, sdl::BLENDMODE_NONE, [&](std::uint32_t, const char *name) { asked.push_back(name); return false; });
	EXPECT_EQ(asked, (std::vector<std::string>{ "RGB888", "ARGB8888", "YVYU", "YUY2", "UYVY" }));
}

TEST(CopyInfo13, QuadsChargeTheirShareOfThePresent)
{
	copy_info_t candidate = s_blit_info_default[0];
	// no present timed yet: counted, but perf stays as it was
	record_quad(candidate, 100 * 100, 0, 0, 1000000);
	EXPECT_EQ(candidate.pixel_count, 22500u);
	EXPECT_EQ(candidate.samples, 1);
	EXPECT_EQ(candidate.time, 0);
	EXPECT_EQ(candidate.perf, 0);

	// 640 x 480 of a 1228800-pixel frame presented in 2000 ticks: half of them
	candidate.time = 1000;  // the conversions' own ticks, as the uploads charged them
	record_quad(candidate, 640 * 480, 2000, 614400, 1000000);
	EXPECT_EQ(candidate.pixel_count, 22500u + 307200u);
	EXPECT_EQ(candidate.time, 1000 + 1000);
	EXPECT_EQ(candidate.samples, 2);
	EXPECT_EQ(candidate.perf, std::int32_t((329700ull * 1000) / 2000));
}

} // namespace
