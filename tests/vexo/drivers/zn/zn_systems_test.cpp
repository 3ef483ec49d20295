// The Visco and Tecmo systems as the driver list holds them, and the layout
// of their ROM definitions.
#include "drivers/zn/tecmo.h"
#include "drivers/zn/visco.h"
#include "drivers/zn/zn_ports.h"

#include "emu_test_support.h"
#include "zn_system_view.h"

#include "drivenum.h"
#include "romentry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

struct system_case
{
	const char *name;
	const char *parent;
	const char *year;
	const char *maker;
	u32 flags;
	bool imperfect_sound;
	bool visco;
	ioport_constructor ports;
	const char *title;
	u32 bankedroms;
};

constexpr u32 ROOT = 0x208, GAME = 0x008, ROT270 = 0x00e;

const system_case s_systems[] = {
	{ "coh1002v", "0", "1996", "Video System Co.", ROOT, false, true, construct_ioport_zn, "Video System PSX", 0x1800000 },
	{ "aerofgts", "coh1002v", "1996", "Video System Co.", ROT270, true, true, construct_ioport_aerofgts, "Aero Fighters Special (Taiwan)", 0x1800000 },
	{ "sncwgltd", "aerofgts", "1996", "Video System Co.", ROT270, true, true, construct_ioport_aerofgts, "Sonic Wings Limited (Japan)", 0x1800000 },
	{ "coh1002m", "0", "1997", "Tecmo", ROOT, false, false, construct_ioport_zn, "TPS", 0x2800000 },
	{ "glpracr2", "coh1002m", "1997", "Tecmo", GAME, true, false, construct_ioport_zn, "glpracr2 (Tecmo 1997)", 0x2800000 },
	{ "glpracr2j", "glpracr2", "1997", "Tecmo", GAME, true, false, construct_ioport_zn, "glpracr2j (Tecmo 1997)", 0x2800000 },
	{ "glpracr2l", "glpracr2", "1997", "Tecmo", GAME, true, false, construct_ioport_zn, "Gallop Racer 2 Link HW (Japan)", 0x2800000 },
	{ "doapp", "coh1002m", "1998", "Tecmo", GAME, true, false, construct_ioport_zn, "doapp (Tecmo 1998)", 0x2800000 },
	{ "shngmtkb", "coh1002m", "1998", "Sunsoft / Activision", GAME, true, false, construct_ioport_zn, "shngmtkb (Sunsoft / Activision 1998)", 0x2800000 },
	{ "tondemo", "coh1002m", "1999", "Tecmo", GAME, true, false, construct_ioport_zn, "tondemo (Tecmo 1999)", 0x2800000 },
	{ "glpracr3", "coh1002m", "1999", "Tecmo", GAME, true, false, construct_ioport_zn, "glpracr3 (Tecmo 1999)", 0x2800000 },
	{ "glpracr3j", "glpracr3", "1999", "Tecmo", GAME, true, false, construct_ioport_zn, "glpracr3j (Tecmo 1999)", 0x2800000 },
	{ "flamegun", "coh1002m", "1999", "Gaps Inc.", GAME, true, false, construct_ioport_zn, "flamegun (Gaps Inc. 1999)", 0x3800000 },
	{ "flamegunj", "flamegun", "1999", "Gaps Inc.", GAME, true, false, construct_ioport_zn, "flamegunj (Gaps Inc. 1999)", 0x3800000 },
	{ "lpadv", "coh1002m", "1999", "Amuse World", GAME, true, false, construct_ioport_zn, "lpadv (Amuse World 1999)", 0x1000000 },
	{ "tblkkuzu", "coh1002m", "2000", "Tamsoft / D3 Publisher", GAME, true, false, construct_ioport_zn, "tblkkuzu (Tamsoft / D3 Publisher 2000)", 0x2800000 },
	{ "1on1gov", "coh1002m", "2000", "Tecmo", GAME, true, false, construct_ioport_zn, "1on1gov (Tecmo 2000)", 0x2800000 },
	{ "twcupmil", "coh1002m", "2000", "Tecmo", GAME, true, false, construct_ioport_zn, "twcupmil (Tecmo 2000)", 0x2800000 },
	{ "mfjump", "coh1002m", "2001", "Tecmo", GAME, true, false, construct_ioport_zn, "mfjump (Tecmo 2001)", 0x2800000 } };

using zn_test::region_view;
using zn_test::regions_of;
using zn_test::system;

TEST(ZnSystems, RecordsOfTheVideoSystemAndTecmoGroups)
{
	for (const system_case &c : s_systems)
	{
		const game_driver &driver = system(c.name);
		EXPECT_STREQ(c.name, driver.name);
		EXPECT_STREQ(c.name, driver.type.shortname());
		EXPECT_STREQ(c.parent, driver.parent) << c.name;
		EXPECT_STREQ(c.year, driver.year) << c.name;
		EXPECT_STREQ(c.maker, driver.manufacturer) << c.name;
		EXPECT_STREQ(c.title, driver.type.fullname()) << c.name;
		EXPECT_STREQ("src/vexo/drivers/zn", driver.type.source()) << c.name;
		EXPECT_EQ(c.flags, u32(driver.flags)) << c.name;
		EXPECT_EQ(c.imperfect_sound ? u32(device_feature::SOUND) : 0U, u32(driver.type.imperfect_features())) << c.name;
		EXPECT_EQ(0U, u32(driver.type.unemulated_features())) << c.name;
		EXPECT_EQ(c.visco ? typeid(visco_zn_state) : typeid(tecmo_zn_state), driver.type.type()) << c.name;
		EXPECT_EQ(c.ports, driver.ipt) << c.name;
		EXPECT_EQ(nullptr, driver.compatible_with) << c.name;
		EXPECT_EQ(nullptr, driver.default_layout) << c.name;
		EXPECT_EQ(nullptr, driver.type.next()) << c.name;
	}
}

TEST(ZnSystems, SortedListBeginsWithTheDigitNameThenTheEmptySystem)
{
	ASSERT_LE(3U, driver_list::total());
	EXPECT_STREQ("1on1gov", driver_list::driver(0).name);
	EXPECT_STREQ("___empty", driver_list::driver(1).name);
	EXPECT_STREQ("aerofgts", driver_list::driver(2).name);
	EXPECT_STREQ("coh1002v", system(system("sncwgltd").parent).parent) << "two steps to the root";
}

// The board regions come first and the second key last; no entry invents a
// hash; a root's game regions are erased and empty, and its second key is
// a copy of its first.
TEST(ZnSystems, RomDefinitionsShareTheBoardLayout)
{
	for (const system_case &c : s_systems)
	{
		const game_driver &driver = system(c.name);
		std::vector<region_view> const regions = regions_of(driver.rom);
		bool const root = (c.flags == ROOT);
		ASSERT_LE(5U, regions.size()) << c.name;
		EXPECT_EQ("maincpu:rom", regions[0].tag) << c.name;
		EXPECT_EQ(0x80000U, regions[0].length) << c.name;
		EXPECT_EQ(32, rom_region_width(regions[0].flags)) << c.name;
		EXPECT_STREQ(c.visco ? "coh-1002v.ic353" : "m534002c-61.ic353", regions[0].entries.at(0)->name) << c.name;
		EXPECT_EQ("cat702_1", regions[1].tag) << c.name;
		EXPECT_STREQ(c.visco ? "kn01.ic652" : "mg01.ic652", regions[1].entries.at(0)->name) << c.name;
		EXPECT_EQ("upd78081", regions[2].tag) << c.name;
		EXPECT_EQ(0x2000U, regions[2].length) << c.name;
		EXPECT_STREQ("78081g503.ic655", regions[2].entries.at(0)->name) << c.name;
		const region_view &last = regions.back();
		EXPECT_EQ("cat702_2", last.tag) << c.name;
		EXPECT_EQ(8U, last.length) << c.name;
		ASSERT_EQ(1U, last.entries.size()) << c.name;
		EXPECT_EQ(root ? ROMENTRYTYPE_COPY : ROMENTRYTYPE_LOAD, last.entries[0]->type()) << c.name;
		if (root)
		{
			EXPECT_STREQ("cat702_1", last.entries[0]->name);
		}

		for (const region_view &region : regions)
		{
			EXPECT_EQ(0U, region.flags & REGION_BIG_ENDIAN) << c.name << " " << region.tag;
			if (region.tag == "bankedroms")
			{
				EXPECT_EQ(c.bankedroms, region.length) << c.name;
				EXPECT_EQ(root, (region.flags & REGION_ERASE) != 0) << c.name;
				EXPECT_EQ(root, region.entries.empty()) << c.name;
			}
			u32 covered = 0;
			for (const tiny_rom_entry *entry : region.entries)
			{
				if (entry->type() != ROMENTRYTYPE_LOAD)
					continue;
				// only the board MCU's program has no good dump; the other checksums are unknown
				EXPECT_STREQ(region.tag == "upd78081" ? "!" : "", entry->hashdata) << c.name << " " << entry->name;
				covered += entry->length;
				unsigned const group = rom_file_group(entry->flags), skip = rom_file_skip(entry->flags);
				EXPECT_LE(entry->offset + entry->length / group * (group + skip) - skip, region.length) << c.name << " " << entry->name;
			}
			if (!region.entries.empty() && region.entries[0]->type() == ROMENTRYTYPE_LOAD && region.tag != "misc")
			{
				EXPECT_EQ(region.length, covered) << c.name << " " << region.tag << ": the files fill the region";
			}
		}
	}
	std::vector<region_view> const eeprom_set = regions_of(system("1on1gov").rom);
	EXPECT_EQ("at28c16", eeprom_set[eeprom_set.size() - 2].tag);
	EXPECT_EQ(0x800U, eeprom_set[eeprom_set.size() - 2].length);
	std::vector<region_view> const link_set = regions_of(system("glpracr2l").rom);
	const region_view &link = link_set[link_set.size() - 2];
	EXPECT_EQ("link", link.tag);
	EXPECT_EQ(0x40000U, link.length);
	EXPECT_EQ(8, rom_region_width(link.flags));
	ASSERT_EQ(1U, link.entries.size());
	EXPECT_STREQ("glpracr2l_link_0.bin", link.entries[0]->name);
}

TEST(ZnSystems, EverySystemBuildsAndValidates)
{
	for (const system_case &c : s_systems)
	{
		emu_options options;
		machine_config config(system(c.name), options);
		const emu_test::validation_result result = emu_test::validate(config);
		EXPECT_EQ(0, result.errors) << c.name << "\n" << result.report;
		EXPECT_NE(nullptr, config.root_device().subdevice("cat702_2")) << c.name;
		device_t *const link = config.root_device().subdevice("link");
		EXPECT_EQ(std::string(c.name) == "glpracr2l", link != nullptr) << c.name << ": only the link variant has the link CPU";
		if (link)
		{
			EXPECT_EQ(4'000'000U, link->clock());
		}
	}
}

} // anonymous namespace
