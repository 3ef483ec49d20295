// The Taito FX-1 systems as the driver list holds them: records, classes,
// and the game regions their ROM definitions declare.
#include "drivers/zn/taito.h"
#include "drivers/zn/zn_ports.h"

#include "zn_system_view.h"

#include "media/romentry.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Looks up each system's record by name and compares it, field by field, with a table row or with
// fixed values; no machine is built. A row's board kind decides which class the record must name
// and which sound regions must be present or absent. Regions come out of the ROM definition as a
// vector, and the tests take pointers into it by tag. A missing tag gives null, which one check
// treats as a failure and another as the expected result.
enum class board { fx1a, fx1b, gdarius };

struct taito_case
{
	const char *name;
	const char *parent;
	const char *year;
	board kind;
	// Expected length of both the region and its first file. It is 0 in the rows of the other
	// boards, where the loop never reads it.
	u32 ymsnd;          // FX-1A
	// Width in bits, as rom_region_width gives it: 16 for "raystorm", 8 in the other rows that use
	// it. The gdarius rows fill this and the next field too.
	u32 mn10200_width;  // FX-1B
	// The length also sets the expected file count: 0x600000 must come from two entries, 0x400000
	// from one.
	u32 zsg2;           // FX-1B
};

// Compared whole, so an extra flag fails as well as a missing one. The two differ in bit 0x200
// alone, which the root must have and a game must not.
constexpr u32 ROOT = 0x208, GAME = 0x008;

const taito_case s_taito[] = {
	{ "sfchamp", "coh1000t", "1995", board::fx1a, 0x200000, 0, 0 },
	{ "sfchampo", "sfchamp", "1995", board::fx1a, 0x200000, 0, 0 },
	{ "sfchampu", "sfchamp", "1995", board::fx1a, 0x200000, 0, 0 },
	{ "sfchampj", "sfchamp", "1995", board::fx1a, 0x200000, 0, 0 },
	{ "psyforce", "coh1000t", "1995", board::fx1a, 0x200000, 0, 0 },
	{ "psyforcej", "psyforce", "1995", board::fx1a, 0x200000, 0, 0 },
	{ "psyforcex", "psyforce", "1995", board::fx1a, 0x200000, 0, 0 },
	{ "mgcldtex", "coh1000t", "1997", board::fx1a, 0x400000, 0, 0 },
	{ "mgcldate", "mgcldtex", "1996", board::fx1a, 0x400000, 0, 0 },
	{ "raystorm", "coh1000t", "1996", board::fx1b, 0, 16, 0x400000 },
	{ "raystormo", "raystorm", "1996", board::fx1b, 0, 8, 0x400000 },
	{ "raystormu", "raystorm", "1996", board::fx1b, 0, 8, 0x400000 },
	{ "raystormj", "raystorm", "1996", board::fx1b, 0, 8, 0x400000 },
	{ "ftimpcta", "coh1000t", "1997", board::fx1b, 0, 8, 0x600000 },
	{ "ftimpact", "ftimpcta", "1996", board::fx1b, 0, 8, 0x600000 },
	{ "ftimpactu", "ftimpcta", "1996", board::fx1b, 0, 8, 0x600000 },
	{ "ftimpactj", "ftimpcta", "1996", board::fx1b, 0, 8, 0x600000 },
	{ "gdarius2", "coh1000t", "1997", board::gdarius, 0, 8, 0x400000 },
	{ "gdariusb", "gdarius2", "1997", board::gdarius, 0, 8, 0x400000 },
	{ "gdarius", "gdarius2", "1997", board::gdarius, 0, 8, 0x400000 },
};

// The result points into the caller's vector, so that vector must stay alive and unchanged while
// the pointer is used. With duplicate tags the first one wins.
const zn_test::region_view *find(const std::vector<zn_test::region_view> &regions, const char *tag)
{
	for (const zn_test::region_view &region : regions)
		if (region.tag == tag)
			return &region;
	return nullptr;
}

const std::type_info &class_of(board kind)
{
	switch (kind)
	{
	case board::fx1a: return typeid(taito_fx1a_state);
	case board::fx1b: return typeid(taito_fx1b_state);
	// Covers gdarius and gives every path a return. A new board kind needs its own case above, or
	// its rows would be compared with gdarius_state.
	default: return typeid(gdarius_state);
	}
}

TEST(TaitoSystems, RootRecordAndItsErasedRegions)
{
	const game_driver &root = zn_test::system("coh1000t");
	EXPECT_STREQ("0", root.parent);
	EXPECT_STREQ("1995", root.year);
	EXPECT_STREQ("Taito", root.manufacturer);
	EXPECT_STREQ("Taito FX1", root.type.fullname());
	EXPECT_EQ(ROOT, u32(root.flags));
	EXPECT_EQ(0U, u32(root.type.imperfect_features()));
	EXPECT_EQ(typeid(taito_fx1a_state), root.type.type());
	EXPECT_EQ(construct_ioport_znt, root.ipt);

	const std::vector<zn_test::region_view> regions = zn_test::regions_of(root.rom);
	// at() throws on a short list, so a missing region fails the test instead of reading out of
	// bounds. The order counts here: these two regions must come first.
	EXPECT_STREQ("m534002c-14.ic353", regions.at(0).entries.at(0)->name);
	EXPECT_STREQ("tt01.ic652", regions.at(1).entries.at(0)->name);
	struct erased { const char *tag; u32 length; u32 width; };
	static constexpr erased s_erased[] = { { "bankedroms", 0x1000000, 32 }, { "audiocpu", 0x80000, 8 }, { "ymsnd", 0x200000, 8 } };
	for (const erased &e : s_erased)
	{
		const zn_test::region_view *const region = find(regions, e.tag);
		// ASSERT leaves the test on null, as the next lines dereference the pointer.
		ASSERT_NE(nullptr, region) << e.tag;
		EXPECT_EQ(e.length, region->length) << e.tag;
		EXPECT_EQ(e.width, u32(rom_region_width(region->flags))) << e.tag;
		EXPECT_NE(0U, region->flags & REGION_ERASE) << e.tag;
		// The erase flag alone would also hold for another fill byte, so the value bits are
		// checked apart: they must be zero.
		EXPECT_EQ(0U, (region->flags & REGION_ERASE_VALUE_MASK)) << e.tag;
		EXPECT_TRUE(region->entries.empty()) << e.tag;
	}
	EXPECT_EQ(nullptr, find(regions, ":taito_zoom:mn10200"));
}

TEST(TaitoSystems, GameRecordsAndTheirBoardsRegions)
{
	for (const taito_case &c : s_taito)
	{
		SCOPED_TRACE(c.name);
		const game_driver &driver = zn_test::system(c.name);
		EXPECT_STREQ(c.parent, driver.parent);
		EXPECT_STREQ(c.year, driver.year);
		EXPECT_STREQ("Taito", driver.manufacturer);
		// For the first row this gives "sfchamp (Taito 1995)".
		EXPECT_EQ(std::string(c.name) + " (Taito " + c.year + ")", driver.type.fullname());
		EXPECT_EQ(GAME, u32(driver.flags));
		EXPECT_EQ(u32(device_feature::SOUND), u32(driver.type.imperfect_features()));
		EXPECT_EQ(class_of(c.kind), driver.type.type());
		EXPECT_EQ(construct_ioport_znt, driver.ipt);

		const std::vector<zn_test::region_view> regions = zn_test::regions_of(driver.rom);
		const zn_test::region_view *const banked = find(regions, "bankedroms");
		ASSERT_NE(nullptr, banked);
		EXPECT_EQ(0x1000000U, banked->length);
		ASSERT_EQ(6U, banked->entries.size());
		EXPECT_EQ(std::string(c.name) + "_bankedroms_0.bin", banked->entries[0]->name);
		// The first file leaves one byte free after each byte it loads, and the second starts at
		// offset 1, in the gap: byte k of the first file lands at 2k.
		EXPECT_EQ(rom_skip_flags(1), banked->entries[0]->flags & FILE_SKIP_MASK);
		EXPECT_EQ(1U, banked->entries[1]->offset);

		const zn_test::region_view *const audio = find(regions, "audiocpu");
		const zn_test::region_view *const ymsnd = find(regions, "ymsnd");
		const zn_test::region_view *const program = find(regions, ":taito_zoom:mn10200");
		const zn_test::region_view *const samples = find(regions, ":taito_zoom:zsg2");
		if (c.kind == board::fx1a)
		{
			ASSERT_NE(nullptr, audio);
			EXPECT_EQ(0x24000U, audio->length);
			EXPECT_NE(0U, audio->flags & REGION_ERASE);
			ASSERT_EQ(1U, audio->entries.size());
			// The file is 0x4000 bytes shorter than its 0x24000 region, which is why the erase
			// flag matters above.
			EXPECT_EQ(0x20000U, audio->entries[0]->length);
			ASSERT_NE(nullptr, ymsnd);
			EXPECT_EQ(c.ymsnd, ymsnd->length);
			EXPECT_EQ(c.ymsnd, ymsnd->entries.at(0)->length);
			EXPECT_EQ(nullptr, program);
			// The FX-1A rows end here. What follows needs the Zoom regions, which these rows do
			// not have.
			continue;
		}
		EXPECT_EQ(nullptr, audio);
		EXPECT_EQ(nullptr, ymsnd);
		ASSERT_NE(nullptr, program);
		EXPECT_EQ(0x80000U, program->length);
		EXPECT_EQ(c.mn10200_width, u32(rom_region_width(program->flags)));
		ASSERT_NE(nullptr, samples);
		EXPECT_EQ(c.zsg2, samples->length);
		EXPECT_EQ(32, rom_region_width(samples->flags));
		EXPECT_EQ(c.zsg2 == 0x600000 ? 2U : 1U, samples->entries.size());
		// The tag must belong to the last region, so a region added after it in a ROM definition
		// fails here.
		EXPECT_EQ("cat702_2", regions.back().tag);
	}
}

} // anonymous namespace
