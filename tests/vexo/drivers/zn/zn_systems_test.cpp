// The ZN systems as the driver list holds them, and the layout of their ROM
// definitions: the whole list, and the Visco and Tecmo groups' own regions.
#include "drivers/zn/acclaim.h"
#include "drivers/zn/atlus.h"
#include "drivers/zn/bam2.h"
#include "drivers/zn/capcom.h"
#include "drivers/zn/cbaj.h"
#include "drivers/zn/primrag2.h"
#include "drivers/zn/raizing.h"
#include "drivers/zn/taito.h"
#include "drivers/zn/tecmo.h"
#include "drivers/zn/visco.h"
#include "drivers/zn/zn_ports.h"

#include "emu_test_support.h"
#include "zn_system_view.h"

#include "machine/drivenum.h"
#include "media/romentry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace {
namespace zn_systems_checks {

// Checks the ZN systems against two hand-written tables. The short one drives detailed checks of
// the Visco and Tecmo groups' ROM regions, and the long one holds the expected record of each ZN
// system. Both take a system's name, look up its record in the driver list, and from there reach
// its ROM definition or build its machine configuration; no machine is started. In the long table
// a row's parent names another row, and the tests follow these links to the root board, which
// decides the BIOS and key files to expect. A new system needs a row there and new totals in the
// counting tests.
struct system_case
{
	const char *name;
	u32 flags;
	// Chooses between the two groups' BIOS and first key file names.
	bool visco;
	// Expected length of the "bankedroms" region. The Visco value 0x1800000 is 24 entries of
	// 0x100000 bytes.
	u32 bankedroms;
};

// The flag words expected in these rows. ROOT doubles as the test for a root system, which has no
// game files of its own.
constexpr u32 ROOT = 0x208, GAME = 0x008, ROT270 = 0x00e;

// These are the systems whose state class in the long table is visco_zn_state or tecmo_zn_state.
// cbaj and the brvblade sets also descend from coh1002m but use other classes, so only the long
// table covers them.
const system_case s_systems[] = {
	{ "coh1002v", ROOT, true, 0x1800000 },
	{ "aerofgts", ROT270, true, 0x1800000 },
	{ "sncwgltd", ROT270, true, 0x1800000 },
	{ "coh1002m", ROOT, false, 0x2800000 },
	{ "glpracr2", GAME, false, 0x2800000 },
	{ "glpracr2j", GAME, false, 0x2800000 },
	{ "glpracr2l", GAME, false, 0x2800000 },
	{ "doapp", GAME, false, 0x2800000 },
	{ "shngmtkb", GAME, false, 0x2800000 },
	{ "tondemo", GAME, false, 0x2800000 },
	{ "glpracr3", GAME, false, 0x2800000 },
	{ "glpracr3j", GAME, false, 0x2800000 },
	{ "flamegun", GAME, false, 0x3800000 },
	{ "flamegunj", GAME, false, 0x3800000 },
	{ "lpadv", GAME, false, 0x1000000 },
	{ "tblkkuzu", GAME, false, 0x2800000 },
	{ "1on1gov", GAME, false, 0x2800000 },
	{ "twcupmil", GAME, false, 0x2800000 },
	{ "mfjump", GAME, false, 0x2800000 } };

using zn_test::region_view;
using zn_test::regions_of;
using zn_test::system;

TEST(ZnSystems, SortedListBeginsWithTheDigitNameThenTheEmptySystem)
{
	// Guards the three fixed indexes below.
	ASSERT_LE(3U, driver_list::total());
	EXPECT_STREQ("1on1gov", driver_list::driver(0).name);
	// In byte order digits (0x31 for "1") come before the underscore (0x5f), and that before
	// lower-case letters (from 0x61).
	EXPECT_STREQ("___empty", driver_list::driver(1).name);
	EXPECT_STREQ("aerofgts", driver_list::driver(2).name);
	// Follows sncwgltd to aerofgts and from there to coh1002v.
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
		// A root expects erased, empty game regions and a copied key; the other rows expect files
		// in both places.
		bool const root = (c.flags == ROOT);
		// Three board regions and the second key make four, so five asks for at least one game
		// region between them. It also guards the indexes 0 to 2 below.
		ASSERT_LE(5U, regions.size()) << c.name;
		EXPECT_EQ("maincpu:rom", regions[0].tag) << c.name;
		EXPECT_EQ(0x80000U, regions[0].length) << c.name;
		EXPECT_EQ(32, rom_region_width(regions[0].flags)) << c.name;
		// at(0) throws if the region has no entries, so an empty region fails the test instead of
		// reading past the vector.
		EXPECT_STREQ(c.visco ? "coh-1002v.ic353" : "m534002c-61.ic353", regions[0].entries.at(0)->name) << c.name;
		EXPECT_EQ("cat702_1", regions[1].tag) << c.name;
		EXPECT_STREQ(c.visco ? "kn01.ic652" : "mg01.ic652", regions[1].entries.at(0)->name) << c.name;
		EXPECT_EQ("upd78081", regions[2].tag) << c.name;
		EXPECT_EQ(0x2000U, regions[2].length) << c.name;
		EXPECT_STREQ("78081g503.ic655", regions[2].entries.at(0)->name) << c.name;
		const region_view &last = regions.back();
		EXPECT_EQ("cat702_2", last.tag) << c.name;
		EXPECT_EQ(8U, last.length) << c.name;
		// Must be an assertion, since the next checks read entries[0].
		ASSERT_EQ(1U, last.entries.size()) << c.name;
		EXPECT_EQ(root ? ROMENTRYTYPE_COPY : ROMENTRYTYPE_LOAD, last.entries[0]->type()) << c.name;
		if (root)
		{
			// In a copy entry the name field holds the tag of the source region, not a file name.
			EXPECT_STREQ("cat702_1", last.entries[0]->name);
		}

		for (const region_view &region : regions)
		{
			EXPECT_EQ(0U, region.flags & REGION_BIG_ENDIAN) << c.name << " " << region.tag;
			if (region.tag == "bankedroms")
			{
				EXPECT_EQ(c.bankedroms, region.length) << c.name;
				// Comparing with root checks both directions: a root's region must be erased, and
				// a game's must not be.
				EXPECT_EQ(root, (region.flags & REGION_ERASE) != 0) << c.name;
				EXPECT_EQ(root, region.entries.empty()) << c.name;
			}
			// Sums the lengths of the region's files, to be compared with the region's size after
			// the loop.
			u32 covered = 0;
			for (const tiny_rom_entry *entry : region.entries)
			{
				// Copies and other entries bring no file, so they have neither a checksum to
				// compare nor bytes to count.
				if (entry->type() != ROMENTRYTYPE_LOAD)
					continue;
				// only the board MCU's program has no good dump; the other checksums are unknown
				EXPECT_STREQ(region.tag == "upd78081" ? "!" : "", entry->hashdata) << c.name << " " << entry->name;
				covered += entry->length;
				// A file is laid down as runs of group bytes with skip bytes left free after each
				// run; a plain file has a skip of 0.
				unsigned const group = rom_file_group(entry->flags), skip = rom_file_skip(entry->flags);
				// Computes where the file's last byte ends; the gap after the last run is not
				// needed, hence the final subtraction. A file of 0x80000 bytes at offset 1 with
				// group 1 and skip 1 ends at 1 + 0x80000 * 2 - 1 = 0x100000, which just fits a
				// region of that size.
				EXPECT_LE(entry->offset + entry->length / group * (group + skip) - skip, region.length) << c.name << " " << entry->name;
			}
			// Applies to regions that begin with a file; erased or copied ones have no file bytes
			// to add up. Interleaved files add up as well: two of 0x80000 bytes fill 0x100000.
			// Regions tagged "misc" are exempt.
			if (!region.entries.empty() && region.entries[0]->type() == ROMENTRYTYPE_LOAD && region.tag != "misc")
			{
				EXPECT_EQ(region.length, covered) << c.name << " " << region.tag << ": the files fill the region";
			}
		}
	}
	std::vector<region_view> const eeprom_set = regions_of(system("1on1gov").rom);
	// The key is last, so a region special to one set is the second from the end. The size check
	// in the loop ends the test early on a short definition, so this index is in range once we get
	// here.
	EXPECT_EQ("at28c16", eeprom_set[eeprom_set.size() - 2].tag);
	EXPECT_EQ(0x800U, eeprom_set[eeprom_set.size() - 2].length);
	std::vector<region_view> const link_set = regions_of(system("glpracr2l").rom);
	const region_view &link = link_set[link_set.size() - 2];
	EXPECT_EQ("link", link.tag);
	EXPECT_EQ(0x40000U, link.length);
	// The link program is for a CPU of its own and is 8 bits wide, unlike the 32-bit main BIOS.
	EXPECT_EQ(8, rom_region_width(link.flags));
	ASSERT_EQ(1U, link.entries.size());
	EXPECT_STREQ("glpracr2l_link_0.bin", link.entries[0]->name);
}

TEST(ZnSystems, EverySystemBuildsAndValidates)
{
	for (const system_case &c : s_systems)
	{
		emu_options options;
		// Constructing the configuration runs the system's own configure function, so the device
		// tree can be inspected without starting anything.
		machine_config config(system(c.name), options);
		const emu_test::validation_result result = emu_test::validate(config);
		// The report is printed with the count, so a failure shows which device or map was
		// rejected.
		EXPECT_EQ(0, result.errors) << c.name << "\n" << result.report;
		EXPECT_NE(nullptr, config.root_device().subdevice("cat702_2")) << c.name;
		device_t *const link = config.root_device().subdevice("link");
		// Holds both ways: glpracr2l must have the device, and the other rows must not. The name
		// is made a std::string so that the text is compared and not the pointers.
		EXPECT_EQ(std::string(c.name) == "glpracr2l", link != nullptr) << c.name << ": only the link variant has the link CPU";
		// The check above does not stop the test, and for most rows the pointer is rightly null.
		if (link)
		{
			EXPECT_EQ(4'000'000U, link->clock());
		}
	}
}

// All the ZN systems, one row each: record, title, flags, imperfect sound,
// state class and input ports.
struct list_case
{
	const char *name;
	// In the order parent, year, maker, title, flags, imperfect sound, state class and ports. The
	// state is held as a reference to a type_info, which lives as long as the program.
	zn_test::record_fields record;
};

// A parent of "0" marks a root board. Other rows name their direct parent, which may itself be a
// clone's parent: ts2a names ts2, and ts2 names coh1000c. Each parent named here must have a row
// too, because the tests below climb from row to row.
const list_case s_list[] = {
	{ "coh1000c", { "0", "1995", "Capcom", "ZN1", 0x208, false, typeid(zn1_state), construct_ioport_zn } },
	{ "coh3002c", { "0", "1997", "Capcom", "ZN2", 0x208, false, typeid(zn2_state), construct_ioport_zn } },
	{ "coh1000t", { "0", "1995", "Taito", "Taito FX1", 0x208, false, typeid(taito_fx1a_state), construct_ioport_znt } },
	{ "coh1002e", { "0", "1997", "Eighting / Raizing", "PS Arcade 95", 0x208, false, typeid(raizing_zn_state), construct_ioport_znt } },
	{ "coh1002v", { "0", "1996", "Video System Co.", "Video System PSX", 0x208, false, typeid(visco_zn_state), construct_ioport_zn } },
	{ "coh1002m", { "0", "1997", "Tecmo", "TPS", 0x208, false, typeid(tecmo_zn_state), construct_ioport_zn } },
	{ "coh1000a", { "0", "1995", "Acclaim", "Acclaim PSX", 0x208, false, typeid(acclaim_zn_state), construct_ioport_zn } },
	{ "coh1000w", { "0", "1996", "Atari", "Atari PSX", 0x208, false, typeid(primrag2_state), construct_ioport_zn } },
	{ "coh1001l", { "0", "1996", "Atlus", "Atlus PSX", 0x208, false, typeid(atlus_zn_state), construct_ioport_zn } },
	{ "ts2", { "coh1000c", "1995", "Capcom / Takara", "ts2 (Capcom / Takara 1995)", 0x008, true, typeid(zn1_state), construct_ioport_zn6b } },
	{ "ts2a", { "ts2", "1995", "Capcom / Takara", "ts2a (Capcom / Takara 1995)", 0x008, true, typeid(zn1_state), construct_ioport_zn6b } },
	{ "ts2j", { "ts2", "1995", "Capcom / Takara", "ts2j (Capcom / Takara 1995)", 0x008, true, typeid(zn1_state), construct_ioport_zn6b } },
	{ "starglad", { "coh1000c", "1996", "Capcom", "starglad (Capcom 1996)", 0x008, true, typeid(zn1_state), construct_ioport_zn6b } },
	{ "stargladj", { "starglad", "1996", "Capcom", "stargladj (Capcom 1996)", 0x008, true, typeid(zn1_state), construct_ioport_zn6b } },
	{ "glpracr", { "coh1000c", "1996", "Tecmo", "Gallop Racer (English Ver 10.17.K)", 0x008, true, typeid(glpracr_state), construct_ioport_zn } },
	{ "glpracrj", { "glpracr", "1996", "Tecmo", "Gallop Racer (Japanese Ver 9.01.12)", 0x008, true, typeid(glpracr_state), construct_ioport_zn } },
	{ "sfex", { "coh1000c", "1996", "Capcom / Arika", "sfex (Capcom / Arika 1996)", 0x008, true, typeid(zn1_state), construct_ioport_zn6b } },
	{ "sfexu", { "sfex", "1996", "Capcom / Arika", "sfexu (Capcom / Arika 1996)", 0x008, true, typeid(zn1_state), construct_ioport_zn6b } },
	{ "sfexa", { "sfex", "1996", "Capcom / Arika", "sfexa (Capcom / Arika 1996)", 0x008, true, typeid(zn1_state), construct_ioport_zn6b } },
	{ "sfexj", { "sfex", "1996", "Capcom / Arika", "sfexj (Capcom / Arika 1996)", 0x008, true, typeid(zn1_state), construct_ioport_zn6b } },
	{ "sfexp", { "coh1000c", "1997", "Capcom / Arika", "sfexp (Capcom / Arika 1997)", 0x008, true, typeid(zn1_state), construct_ioport_zn6b } },
	{ "sfexpu1", { "sfexp", "1997", "Capcom / Arika", "sfexpu1 (Capcom / Arika 1997)", 0x008, true, typeid(zn1_state), construct_ioport_zn6b } },
	{ "sfexpj", { "sfexp", "1997", "Capcom / Arika", "sfexpj (Capcom / Arika 1997)", 0x008, true, typeid(zn1_state), construct_ioport_zn6b } },
	{ "sfexpj1", { "sfexp", "1997", "Capcom / Arika", "sfexpj1 (Capcom / Arika 1997)", 0x008, true, typeid(zn1_state), construct_ioport_zn6b } },
	{ "rvschool", { "coh3002c", "1997", "Capcom", "rvschool (Capcom 1997)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "rvschoolu", { "rvschool", "1997", "Capcom", "rvschoolu (Capcom 1997)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "rvschoola", { "rvschool", "1997", "Capcom", "rvschoola (Capcom 1997)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "jgakuen", { "rvschool", "1997", "Capcom", "jgakuen (Capcom 1997)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "jgakuen1", { "rvschool", "1997", "Capcom", "jgakuen1 (Capcom 1997)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "sfex2", { "coh3002c", "1998", "Capcom / Arika", "sfex2 (Capcom / Arika 1998)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "sfex2u", { "sfex2", "1998", "Capcom / Arika", "sfex2u (Capcom / Arika 1998)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "sfex2u1", { "sfex2", "1998", "Capcom / Arika", "sfex2u1 (Capcom / Arika 1998)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "sfex2a", { "sfex2", "1998", "Capcom / Arika", "sfex2a (Capcom / Arika 1998)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "sfex2h", { "sfex2", "1998", "Capcom / Arika", "sfex2h (Capcom / Arika 1998)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "sfex2j", { "sfex2", "1998", "Capcom / Arika", "sfex2j (Capcom / Arika 1998)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "plsmaswd", { "coh3002c", "1998", "Capcom", "plsmaswd (Capcom 1998)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "plsmaswda", { "plsmaswd", "1998", "Capcom", "plsmaswda (Capcom 1998)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "stargld2", { "plsmaswd", "1998", "Capcom", "stargld2 (Capcom 1998)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "techromn", { "coh3002c", "1998", "Capcom", "techromn (Capcom 1998)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "techromnu", { "techromn", "1998", "Capcom", "techromnu (Capcom 1998)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "kikaioh", { "techromn", "1998", "Capcom", "kikaioh (Capcom 1998)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "tgmj", { "coh3002c", "1998", "Arika / Capcom", "Tetris: The Grand Master (Japan 980710)", 0x008, true, typeid(zn2_state), construct_ioport_zn4w } },
	{ "sfex2p", { "coh3002c", "1999", "Capcom / Arika", "sfex2p (Capcom / Arika 1999)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "sfex2pu", { "sfex2p", "1999", "Capcom / Arika", "sfex2pu (Capcom / Arika 1999)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "sfex2pa", { "sfex2p", "1999", "Capcom / Arika", "sfex2pa (Capcom / Arika 1999)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "sfex2ph", { "sfex2p", "1999", "Capcom / Arika", "sfex2ph (Capcom / Arika 1999)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "sfex2pj", { "sfex2p", "1999", "Capcom / Arika", "sfex2pj (Capcom / Arika 1999)", 0x008, true, typeid(zn2_state), construct_ioport_zn6b } },
	{ "strider2", { "coh3002c", "1999", "Capcom", "Strider 2 (Euro 991213)", 0x048, true, typeid(zn2_state), construct_ioport_zn } },
	{ "strider2u", { "strider2", "1999", "Capcom", "Strider 2 (USA 991213)", 0x048, true, typeid(zn2_state), construct_ioport_zn } },
	{ "strider2a", { "strider2", "1999", "Capcom", "Strider 2 (Asia 991213)", 0x048, true, typeid(zn2_state), construct_ioport_zn } },
	{ "shiryu2", { "strider2", "1999", "Capcom", "Strider Hiryu 2 (Japan 991213)", 0x048, true, typeid(zn2_state), construct_ioport_zn } },
	{ "sfchamp", { "coh1000t", "1995", "Taito", "sfchamp (Taito 1995)", 0x008, true, typeid(taito_fx1a_state), construct_ioport_znt } },
	{ "sfchampo", { "sfchamp", "1995", "Taito", "sfchampo (Taito 1995)", 0x008, true, typeid(taito_fx1a_state), construct_ioport_znt } },
	{ "sfchampu", { "sfchamp", "1995", "Taito", "sfchampu (Taito 1995)", 0x008, true, typeid(taito_fx1a_state), construct_ioport_znt } },
	{ "sfchampj", { "sfchamp", "1995", "Taito", "sfchampj (Taito 1995)", 0x008, true, typeid(taito_fx1a_state), construct_ioport_znt } },
	{ "psyforce", { "coh1000t", "1995", "Taito", "psyforce (Taito 1995)", 0x008, true, typeid(taito_fx1a_state), construct_ioport_znt } },
	{ "psyforcej", { "psyforce", "1995", "Taito", "psyforcej (Taito 1995)", 0x008, true, typeid(taito_fx1a_state), construct_ioport_znt } },
	{ "psyforcex", { "psyforce", "1995", "Taito", "psyforcex (Taito 1995)", 0x008, true, typeid(taito_fx1a_state), construct_ioport_znt } },
	{ "mgcldtex", { "coh1000t", "1997", "Taito", "mgcldtex (Taito 1997)", 0x008, true, typeid(taito_fx1a_state), construct_ioport_znt } },
	{ "mgcldate", { "mgcldtex", "1996", "Taito", "mgcldate (Taito 1996)", 0x008, true, typeid(taito_fx1a_state), construct_ioport_znt } },
	{ "raystorm", { "coh1000t", "1996", "Taito", "raystorm (Taito 1996)", 0x008, true, typeid(taito_fx1b_state), construct_ioport_znt } },
	{ "raystormo", { "raystorm", "1996", "Taito", "raystormo (Taito 1996)", 0x008, true, typeid(taito_fx1b_state), construct_ioport_znt } },
	{ "raystormu", { "raystorm", "1996", "Taito", "raystormu (Taito 1996)", 0x008, true, typeid(taito_fx1b_state), construct_ioport_znt } },
	{ "raystormj", { "raystorm", "1996", "Taito", "raystormj (Taito 1996)", 0x008, true, typeid(taito_fx1b_state), construct_ioport_znt } },
	{ "ftimpcta", { "coh1000t", "1997", "Taito", "ftimpcta (Taito 1997)", 0x008, true, typeid(taito_fx1b_state), construct_ioport_znt } },
	{ "ftimpact", { "ftimpcta", "1996", "Taito", "ftimpact (Taito 1996)", 0x008, true, typeid(taito_fx1b_state), construct_ioport_znt } },
	{ "ftimpactu", { "ftimpcta", "1996", "Taito", "ftimpactu (Taito 1996)", 0x008, true, typeid(taito_fx1b_state), construct_ioport_znt } },
	{ "ftimpactj", { "ftimpcta", "1996", "Taito", "ftimpactj (Taito 1996)", 0x008, true, typeid(taito_fx1b_state), construct_ioport_znt } },
	{ "gdarius2", { "coh1000t", "1997", "Taito", "gdarius2 (Taito 1997)", 0x008, true, typeid(gdarius_state), construct_ioport_znt } },
	{ "gdariusb", { "gdarius2", "1997", "Taito", "gdariusb (Taito 1997)", 0x008, true, typeid(gdarius_state), construct_ioport_znt } },
	{ "gdarius", { "gdarius2", "1997", "Taito", "gdarius (Taito 1997)", 0x008, true, typeid(gdarius_state), construct_ioport_znt } },
	{ "beastrzr", { "coh1002e", "1997", "Eighting / Raizing", "beastrzr (Eighting / Raizing 1997)", 0x008, true, typeid(raizing_zn_state), construct_ioport_znt } },
	{ "beastrzra", { "beastrzr", "1997", "Eighting / Raizing", "beastrzra (Eighting / Raizing 1997)", 0x008, true, typeid(raizing_zn_state), construct_ioport_znt } },
	{ "bldyroar", { "beastrzr", "1997", "Eighting / Raizing", "bldyroar (Eighting / Raizing 1997)", 0x008, true, typeid(raizing_zn_state), construct_ioport_znt } },
	{ "bldyror2", { "coh1002e", "1998", "Eighting / Raizing", "bldyror2 (Eighting / Raizing 1998)", 0x008, true, typeid(raizing_zn_state), construct_ioport_bldyror2 } },
	{ "bldyror2u", { "bldyror2", "1998", "Eighting / Raizing", "bldyror2u (Eighting / Raizing 1998)", 0x008, true, typeid(raizing_zn_state), construct_ioport_bldyror2 } },
	{ "bldyror2a", { "bldyror2", "1998", "Eighting / Raizing", "bldyror2a (Eighting / Raizing 1998)", 0x008, true, typeid(raizing_zn_state), construct_ioport_bldyror2 } },
	{ "bldyror2j", { "bldyror2", "1998", "Eighting / Raizing", "bldyror2j (Eighting / Raizing 1998)", 0x008, true, typeid(raizing_zn_state), construct_ioport_bldyror2 } },
	{ "beastrzrb", { "beastrzr", "1997", "bootleg", "Beastorizer (USA bootleg)", 0x048, true, typeid(beastrzrb_state), construct_ioport_znt } },
	{ "bam2", { "coh1002e", "1999", "Metro / Enix / Namco", "Bust a Move 2 - Dance Tengoku Mix (Japanese ROM ver. 1999/07/17 10:00:00)", 0x048, true, typeid(bam2_state), construct_ioport_zn } },
	{ "aerofgts", { "coh1002v", "1996", "Video System Co.", "Aero Fighters Special (Taiwan)", 0x00e, true, typeid(visco_zn_state), construct_ioport_aerofgts } },
	{ "sncwgltd", { "aerofgts", "1996", "Video System Co.", "Sonic Wings Limited (Japan)", 0x00e, true, typeid(visco_zn_state), construct_ioport_aerofgts } },
	{ "glpracr2", { "coh1002m", "1997", "Tecmo", "glpracr2 (Tecmo 1997)", 0x008, true, typeid(tecmo_zn_state), construct_ioport_zn } },
	{ "glpracr2j", { "glpracr2", "1997", "Tecmo", "glpracr2j (Tecmo 1997)", 0x008, true, typeid(tecmo_zn_state), construct_ioport_zn } },
	{ "glpracr2l", { "glpracr2", "1997", "Tecmo", "Gallop Racer 2 Link HW (Japan)", 0x008, true, typeid(tecmo_zn_state), construct_ioport_zn } },
	{ "doapp", { "coh1002m", "1998", "Tecmo", "doapp (Tecmo 1998)", 0x008, true, typeid(tecmo_zn_state), construct_ioport_zn } },
	{ "cbaj", { "coh1002m", "1998", "UEP Systems", "Cool Boarders Arcade Jam", 0x008, true, typeid(cbaj_state), construct_ioport_zn } },
	{ "shngmtkb", { "coh1002m", "1998", "Sunsoft / Activision", "shngmtkb (Sunsoft / Activision 1998)", 0x008, true, typeid(tecmo_zn_state), construct_ioport_zn } },
	{ "tondemo", { "coh1002m", "1999", "Tecmo", "tondemo (Tecmo 1999)", 0x008, true, typeid(tecmo_zn_state), construct_ioport_zn } },
	{ "glpracr3", { "coh1002m", "1999", "Tecmo", "glpracr3 (Tecmo 1999)", 0x008, true, typeid(tecmo_zn_state), construct_ioport_zn } },
	{ "glpracr3j", { "glpracr3", "1999", "Tecmo", "glpracr3j (Tecmo 1999)", 0x008, true, typeid(tecmo_zn_state), construct_ioport_zn } },
	{ "flamegun", { "coh1002m", "1999", "Gaps Inc.", "flamegun (Gaps Inc. 1999)", 0x008, true, typeid(tecmo_zn_state), construct_ioport_zn } },
	{ "flamegunj", { "flamegun", "1999", "Gaps Inc.", "flamegunj (Gaps Inc. 1999)", 0x008, true, typeid(tecmo_zn_state), construct_ioport_zn } },
	{ "lpadv", { "coh1002m", "1999", "Amuse World", "lpadv (Amuse World 1999)", 0x008, true, typeid(tecmo_zn_state), construct_ioport_zn } },
	{ "tblkkuzu", { "coh1002m", "2000", "Tamsoft / D3 Publisher", "tblkkuzu (Tamsoft / D3 Publisher 2000)", 0x008, true, typeid(tecmo_zn_state), construct_ioport_zn } },
	{ "1on1gov", { "coh1002m", "2000", "Tecmo", "1on1gov (Tecmo 2000)", 0x008, true, typeid(tecmo_zn_state), construct_ioport_zn } },
	{ "twcupmil", { "coh1002m", "2000", "Tecmo", "twcupmil (Tecmo 2000)", 0x008, true, typeid(tecmo_zn_state), construct_ioport_zn } },
	{ "mfjump", { "coh1002m", "2001", "Tecmo", "mfjump (Tecmo 2001)", 0x008, true, typeid(tecmo_zn_state), construct_ioport_zn } },
	{ "brvblade", { "coh1002m", "2000", "Eighting / Raizing", "Brave Blade (World)", 0x00e, true, typeid(raizing_zn_state), construct_ioport_znt } },
	{ "brvbladeu", { "brvblade", "2000", "Eighting / Raizing", "Brave Blade (USA)", 0x00e, true, typeid(raizing_zn_state), construct_ioport_znt } },
	{ "brvbladea", { "brvblade", "2000", "Eighting / Raizing", "Brave Blade (Asia)", 0x00e, true, typeid(raizing_zn_state), construct_ioport_znt } },
	{ "brvbladej", { "brvblade", "2000", "Eighting / Raizing", "Brave Blade (Japan)", 0x00e, true, typeid(raizing_zn_state), construct_ioport_znt } },
	{ "nbajamex", { "coh1000a", "1996", "Acclaim", "NBA Jam Extreme (ver. 1.10I)", 0x008, false, typeid(nbajamex_state), construct_ioport_nbajamex } },
	{ "nbajamexa", { "nbajamex", "1996", "Acclaim", "NBA Jam Extreme (ver. 1.04)", 0x008, false, typeid(nbajamex_state), construct_ioport_nbajamex } },
	{ "jdredd", { "coh1000a", "1996", "Acclaim", "Judge Dredd (Rev C Dec. 17 1997)", 0x008, true, typeid(jdredd_state), construct_ioport_jdredd } },
	{ "jdreddb", { "jdredd", "1996", "Acclaim", "Judge Dredd (Rev B Nov. 26 1997)", 0x008, true, typeid(jdredd_state), construct_ioport_jdredd } },
	{ "primrag2", { "coh1000w", "1996", "Atari", "Primal Rage 2 (Ver 0.36a)", 0x048, true, typeid(primrag2_state), construct_ioport_primrag2 } },
	{ "hvnsgate", { "coh1001l", "1996", "Racdym / Atlus", "Heaven's Gate", 0x008, true, typeid(atlus_zn_state), construct_ioport_zn } } };

// the rows with their short names, for the parent and root lookups
const list_case *row_of(const std::string &name)
{
	for (const list_case &c : s_list)
	{
		// One side is a std::string, so this compares text.
		if (name == c.name)
			return &c;
	}
	// Reached for a name without a row, including the "0" that roots carry as their parent.
	return nullptr;
}

TEST(ZnSystemList, DriverListHoldsEveryZnSystemInByteOrder)
{
	// this program's list also holds the core's test systems
	std::set<std::string> listed;
	// Counts by source directory rather than by name, so a ZN system that has no row in the table
	// is counted as well.
	unsigned zn = 0;
	for (std::size_t index = 0; index < driver_list::total(); ++index)
	{
		const game_driver &driver = driver_list::driver(index);
		// The first record has no predecessor to compare with.
		if (index > 0)
		{
			// Strictly less, so two records with the same name fail here too.
			EXPECT_LT(std::strcmp(driver_list::driver(index - 1).name, driver.name), 0) << driver.name << " out of byte order";
		}
		// The lookup must lead back to the same index, which ties searching by name to the order
		// of the list.
		EXPECT_EQ(int(index), driver_list::find(driver.name)) << driver.name;
		listed.insert(driver.name);
		// strcmp gives 0 for equal strings, so the negation adds 1 for a record from the ZN
		// directory.
		zn += !std::strcmp(driver.type.source(), "src/vexo/drivers/zn");
	}
	// The same total as the number of rows. With the loop below, which finds every row in the
	// list, a system added to the driver list but not to the table shows up here as 109.
	EXPECT_EQ(108U, zn);
	for (const list_case &c : s_list)
	{
		// The set holds a name at most once, so the count is 0 or 1.
		EXPECT_EQ(1U, listed.count(c.name)) << c.name << " is missing from the driver list";
	}
	EXPECT_EQ(1U, listed.count("___empty"));
	EXPECT_STREQ("1on1gov", driver_list::driver(0).name);
	EXPECT_STREQ("___empty", driver_list::driver(1).name);
	EXPECT_STREQ("aerofgts", driver_list::driver(2).name);
}

TEST(ZnSystemList, RecordsOfEverySystem)
{
	// Stops a row from being added or dropped without the totals at the end being looked at.
	ASSERT_EQ(108U, std::size(s_list));
	// A flag word seen for the first time starts at 0, so an unexpected one takes its row away
	// from the totals checked below.
	std::map<u32, unsigned> flag_counts;
	unsigned imperfect = 0;
	for (const list_case &c : s_list)
	{
		// Both tallies are taken before the list is searched, so they cover the whole table even
		// if a system is missing.
		flag_counts[c.record.flags]++;
		imperfect += c.record.imperfect_sound;
		// system() throws for an unknown name, which would end the test at the first gap; this way
		// each missing system is reported and the rest are still checked.
		if (driver_list::find(c.name) < 0)
		{
			ADD_FAILURE() << c.name << " is not in the driver list";
			continue;
		}
		const game_driver &driver = system(c.name);
		zn_test::expect_record(driver, c.name, c.record);
		// Sixteen characters is the longest short name accepted.
		EXPECT_LE(std::strlen(driver.name), 16U) << c.name;
		EXPECT_NE(nullptr, driver.machine_creator) << c.name;
		EXPECT_NE(nullptr, driver.driver_init) << c.name;
		// Fails if a system is marked as supporting saved states, since none of these is expected
		// to be.
		EXPECT_EQ(0U, u32(driver.flags) & u32(machine_flags::SUPPORTS_SAVE)) << c.name;

		// a game reaches its root in one or two steps
		if (c.record.flags != 0x208)
		{
			// For stargladj this finds starglad, which is not a root, and the step below then
			// reaches coh1000c.
			const list_case *parent = row_of(c.record.parent);
			// Asserted because the parent's flags are read next; a parent without a row ends the
			// test.
			ASSERT_NE(nullptr, parent) << c.name;
			if (parent->record.flags != 0x208)
			{
				const list_case *root = row_of(parent->record.parent);
				ASSERT_NE(nullptr, root) << c.name;
				// A third level of clones would fail here.
				EXPECT_EQ(0x208U, root->record.flags) << c.name << " is more than two steps from a root";
			}
		}
	}
	// The four totals, 86 + 9 + 7 + 6, make up the 108 rows, so no row can carry any other flag
	// word.
	EXPECT_EQ(86U, flag_counts[0x008]);
	EXPECT_EQ(9U, flag_counts[0x208]);
	EXPECT_EQ(7U, flag_counts[0x048]);
	EXPECT_EQ(6U, flag_counts[0x00e]);
	// The 108 rows less the nine roots and the two nbajamex sets, which do not claim imperfect
	// sound.
	EXPECT_EQ(97U, imperfect);
	// Read from the driver records themselves rather than from the table. Here the plain name is
	// the clone: gdarius points to gdarius2, which points to coh1000t.
	EXPECT_STREQ("gdarius2", system("gdarius").parent);
	EXPECT_STREQ("coh1000t", system("gdarius2").parent);
	EXPECT_STREQ("aerofgts", system("sncwgltd").parent);
	EXPECT_STREQ("coh1000c", system("ts2").parent);
}

// Every definition: the three board regions first, the second key last but
// for the regions a group declares after it; "!" only on the files with no
// known good dump; the BIOS and first key of the system's root.
TEST(ZnSystemList, RomDefinitionsOfEverySystem)
{
	// A root board's name with the BIOS and first key files that its whole family shares.
	struct board_files { const char *root, *bios, *key; };
	// One row for each of the nine roots. The search below uses its result without checking for
	// the end, so a new root needs a row here.
	const board_files boards[] = {
		{ "coh1000c", "m534002c-13.ic353", "cp01.ic652" }, { "coh3002c", "m534002c-59.ic353", "cp10.ic652" },
		{ "coh1000t", "m534002c-14.ic353", "tt01.ic652" }, { "coh1002e", "m27c402cz-54.ic353", "et01.ic652" },
		{ "coh1002v", "coh-1002v.ic353", "kn01.ic652" }, { "coh1002m", "m534002c-61.ic353", "mg01.ic652" },
		{ "coh1000a", "m534002c-15.ic353", "ac01.ic652" }, { "coh1000w", "msm27c402zb.ic353", "tw01.ic652" },
		{ "coh1001l", "m534002c-17.ic353", "at01.ic652" } };
	// Sets with one more region behind the second key, and that region's tag.
	const std::map<std::string, std::string> after_key = { { "beastrzra", "plds" }, { "nbajamexa", "rax" }, { "cbaj", "misc" } };
	// Matched by file name in whatever region the file appears.
	const std::set<std::string> undumped = { "78081g503.ic655", "at89c4051", "hd64f3644.u2", "gal16v8b.u0219" };
	for (const list_case &c : s_list)
	{
		// Missing systems are reported by the list tests, and system() would throw for them here.
		if (driver_list::find(c.name) < 0)
			continue;
		std::string root = c.name;
		// Climbs by parent until a root row is reached: sfexpu1 goes to sfexp and then to
		// coh1000c. A root stops at once with its own name. The result of row_of is used
		// unchecked, so each parent on the way must have a row.
		while (row_of(root)->record.flags != 0x208)
			root = row_of(root)->record.parent;
		const board_files &board = *std::find_if(std::begin(boards), std::end(boards), [&root] (const board_files &b) { return root == b.root; });
		std::vector<region_view> const regions = regions_of(system(c.name).rom);
		// Three board regions and the second key are the least a definition can have; this covers
		// the indexes used below.
		ASSERT_LE(4U, regions.size()) << c.name;
		EXPECT_EQ("maincpu:rom", regions[0].tag) << c.name;
		EXPECT_EQ(0x80000U, regions[0].length) << c.name;
		EXPECT_EQ(32, rom_region_width(regions[0].flags)) << c.name;
		// The BIOS may stand at any place in the region, so a definition that lists several files
		// there passes as long as its own board's file is among them.
		bool has_bios = false;
		for (const tiny_rom_entry *entry : regions[0].entries)
			has_bios |= (entry->type() == ROMENTRYTYPE_LOAD) && !std::strcmp(entry->name, board.bios);
		EXPECT_TRUE(has_bios) << c.name << " lacks " << board.bios;
		EXPECT_EQ("cat702_1", regions[1].tag) << c.name;
		EXPECT_EQ(8U, regions[1].length) << c.name;
		ASSERT_EQ(1U, regions[1].entries.size()) << c.name;
		EXPECT_STREQ(board.key, regions[1].entries[0]->name) << c.name;
		EXPECT_EQ("upd78081", regions[2].tag) << c.name;
		EXPECT_EQ(0x2000U, regions[2].length) << c.name;
		ASSERT_EQ(1U, regions[2].entries.size()) << c.name;
		EXPECT_STREQ("78081g503.ic655", regions[2].entries[0]->name) << c.name;
		auto const later = after_key.find(c.name);
		// For nbajamexa the last region is "rax"; a set that is not in the map ends with the key.
		const std::string last = (later == after_key.end()) ? "cat702_2" : later->second;
		EXPECT_EQ(last, regions.back().tag) << c.name;
		// Counts back from the end: 1 when the key is last, 2 when one region follows it. For cbaj
		// the key is therefore the region just before "misc".
		const region_view &key = regions[regions.size() - ((later == after_key.end()) ? 1 : 2)];
		EXPECT_EQ("cat702_2", key.tag) << c.name;
		EXPECT_EQ(8U, key.length) << c.name;
		ASSERT_EQ(1U, key.entries.size()) << c.name;
		// A root has no key of its own and copies the first one; a game loads its key from a file.
		EXPECT_EQ((c.record.flags == 0x208) ? ROMENTRYTYPE_COPY : ROMENTRYTYPE_LOAD, key.entries[0]->type()) << c.name;
		for (const region_view &region : regions)
		{
			EXPECT_EQ(0U, region.flags & REGION_BIG_ENDIAN) << c.name << " " << region.tag;
			for (const tiny_rom_entry *entry : region.entries)
			{
				// Entries without hash text are passed over, as a null pointer would not compare
				// equal to either expected string.
				if ((entry->type() != ROMENTRYTYPE_LOAD) || !entry->hashdata)
					continue;
				// Works both ways: a listed file must carry "!", and a file that is not listed
				// must not.
				EXPECT_STREQ(undumped.count(entry->name) ? "!" : "", entry->hashdata) << c.name << " " << region.tag << " " << entry->name;
			}
		}
	}
}

// Every system builds its machine configuration and passes the device and
// address-map checks.
TEST(ZnSystemList, EveryConfigurationValidates)
{
	for (const list_case &c : s_list)
	{
		if (driver_list::find(c.name) < 0)
			continue;
		// Declared before the configuration, which is built with it, and so destroyed after it.
		emu_options options;
		machine_config config(system(c.name), options);
		const emu_test::validation_result result = emu_test::validate(config);
		EXPECT_EQ(0, result.errors) << c.name << "\n" << result.report;
		// typeid gives the class of the actual object only when applied to a reference to a
		// polymorphic type; on a pointer it would name the pointer's type.
		const device_t &root = config.root_device();
		// Compares the class that was really built, where the record test compares the class that
		// the record declares.
		EXPECT_EQ(c.record.state, typeid(root)) << c.name;
	}
}

} // namespace zn_systems_checks
} // anonymous namespace
