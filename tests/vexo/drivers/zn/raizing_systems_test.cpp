// The Raizing, brvblade, UEP and Atlus systems as the driver list holds
// them, their ROM definitions' own regions, and each configuration built and
// validated with its sound board's clocks.
#include "drivers/zn/atlus.h"
#include "drivers/zn/cbaj.h"
#include "drivers/zn/raizing.h"
#include "drivers/zn/zn_ports.h"

#include "emu_test_support.h"
#include "zn_system_view.h"

#include "media/romentry.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace {
namespace raizing_systems_checks {

// One expected row per driver record. The records test compares the fields with the driver and its
// ROM regions, while the validation test uses only the name and the sound clock, on a
// configuration it builds itself.
struct system_case
{
	const char *name;
	const char *parent;
	const char *year;
	const char *maker;
	u32 flags;
	// A reference, because std::type_info cannot be copied. The object that typeid names lives
	// until the program ends, so the static table can hold it.
	const std::type_info &state;
	ioport_constructor ports;
	const char *title;
	const char *bios;
	u32 audiocpu;   // the region's size, 0 for none
	u32 sound_clock;
};

// The values share bit 0x008: ROOT adds 0x200 to it, NOT_WORKING 0x040 and ROT270 0x006. ROOT also
// steers a check, since a row with exactly this value is expected to have no imperfect feature and
// every other row imperfect sound.
constexpr u32 ROOT = 0x208, GAME = 0x008, NOT_WORKING = 0x048, ROT270 = 0x00e;
constexpr const char *RAIZING_BIOS = "m27c402cz-54.ic353";
constexpr const char *TECMO_BIOS = "m534002c-61.ic353";
constexpr const char *ATLUS_BIOS = "m534002c-17.ic353";

// The two rows with parent "0" are the ones flagged ROOT. The parent coh1002m of brvblade and cbaj
// has no row, so its own record is not checked here. Each row added is also built and validated as
// a full configuration by the last test.
const system_case s_systems[] = {
	{ "coh1002e", "0", "1997", "Eighting / Raizing", ROOT, typeid(raizing_zn_state), construct_ioport_znt, "PS Arcade 95", RAIZING_BIOS, 0x80000, 12'000'000 },
	{ "beastrzr", "coh1002e", "1997", "Eighting / Raizing", GAME, typeid(raizing_zn_state), construct_ioport_znt, "beastrzr (Eighting / Raizing 1997)", RAIZING_BIOS, 0x80000, 12'000'000 },
	{ "beastrzra", "beastrzr", "1997", "Eighting / Raizing", GAME, typeid(raizing_zn_state), construct_ioport_znt, "beastrzra (Eighting / Raizing 1997)", RAIZING_BIOS, 0x80000, 12'000'000 },
	{ "bldyroar", "beastrzr", "1997", "Eighting / Raizing", GAME, typeid(raizing_zn_state), construct_ioport_znt, "bldyroar (Eighting / Raizing 1997)", RAIZING_BIOS, 0x80000, 12'000'000 },
	{ "beastrzrb", "beastrzr", "1997", "bootleg", NOT_WORKING, typeid(beastrzrb_state), construct_ioport_znt, "Beastorizer (USA bootleg)", RAIZING_BIOS, 0x80000, 12'000'000 },
	{ "bldyror2", "coh1002e", "1998", "Eighting / Raizing", GAME, typeid(raizing_zn_state), construct_ioport_bldyror2, "bldyror2 (Eighting / Raizing 1998)", RAIZING_BIOS, 0x100000, 12'000'000 },
	{ "bldyror2u", "bldyror2", "1998", "Eighting / Raizing", GAME, typeid(raizing_zn_state), construct_ioport_bldyror2, "bldyror2u (Eighting / Raizing 1998)", RAIZING_BIOS, 0x100000, 12'000'000 },
	{ "bldyror2a", "bldyror2", "1998", "Eighting / Raizing", GAME, typeid(raizing_zn_state), construct_ioport_bldyror2, "bldyror2a (Eighting / Raizing 1998)", RAIZING_BIOS, 0x100000, 12'000'000 },
	{ "bldyror2j", "bldyror2", "1998", "Eighting / Raizing", GAME, typeid(raizing_zn_state), construct_ioport_bldyror2, "bldyror2j (Eighting / Raizing 1998)", RAIZING_BIOS, 0x100000, 12'000'000 },
	{ "brvblade", "coh1002m", "2000", "Eighting / Raizing", ROT270, typeid(raizing_zn_state), construct_ioport_znt, "Brave Blade (World)", TECMO_BIOS, 0x100000, 12'000'000 },
	{ "brvbladeu", "brvblade", "2000", "Eighting / Raizing", ROT270, typeid(raizing_zn_state), construct_ioport_znt, "Brave Blade (USA)", TECMO_BIOS, 0x100000, 12'000'000 },
	{ "brvbladea", "brvblade", "2000", "Eighting / Raizing", ROT270, typeid(raizing_zn_state), construct_ioport_znt, "Brave Blade (Asia)", TECMO_BIOS, 0x100000, 12'000'000 },
	{ "brvbladej", "brvblade", "2000", "Eighting / Raizing", ROT270, typeid(raizing_zn_state), construct_ioport_znt, "Brave Blade (Japan)", TECMO_BIOS, 0x100000, 12'000'000 },
	{ "cbaj", "coh1002m", "1998", "UEP Systems", GAME, typeid(cbaj_state), construct_ioport_zn, "Cool Boarders Arcade Jam", TECMO_BIOS, 0x40000, 4'000'000 },
	{ "coh1001l", "0", "1996", "Atlus", ROOT, typeid(atlus_zn_state), construct_ioport_zn, "Atlus PSX", ATLUS_BIOS, 0x40000, 10'000'000 },
	{ "hvnsgate", "coh1001l", "1996", "Racdym / Atlus", GAME, typeid(atlus_zn_state), construct_ioport_zn, "Heaven's Gate", ATLUS_BIOS, 0x40000, 10'000'000 } };

using zn_test::region_view;
using zn_test::regions_of;
using zn_test::system;

// Returns the first region with the tag, or null if there is none. The pointer leads into the
// caller's vector, so it must not be used after that vector is gone.
const region_view *find_region(const std::vector<region_view> &regions, const char *tag)
{
	for (const region_view &region : regions)
		if (region.tag == tag)
			return &region;
	return nullptr;
}

TEST(ZnSystems, RecordsOfTheRaizingUepAndAtlusGroups)
{
	for (const system_case &c : s_systems)
	{
		const game_driver &driver = system(c.name);
		EXPECT_STREQ(c.parent, driver.parent) << c.name;
		EXPECT_STREQ(c.year, driver.year) << c.name;
		EXPECT_STREQ(c.maker, driver.manufacturer) << c.name;
		EXPECT_STREQ(c.title, driver.type.fullname()) << c.name;
		EXPECT_EQ(c.flags, u32(driver.flags)) << c.name;
		// A bootleg flagged NOT_WORKING falls on the same side as the working games: anything but
		// ROOT must report imperfect sound and nothing else.
		EXPECT_EQ(c.flags == ROOT ? 0U : u32(device_feature::SOUND), u32(driver.type.imperfect_features())) << c.name;
		EXPECT_EQ(c.state, driver.type.type()) << c.name;
		EXPECT_EQ(c.ports, driver.ipt) << c.name;

		// Kept in a named vector because the audio pointer taken below leads into it.
		std::vector<region_view> const regions = regions_of(driver.rom);
		// At least five regions. The fatal form keeps the index 0 below within bounds, but it also
		// ends the whole test, so the systems after a failing one are not looked at.
		ASSERT_LE(5U, regions.size()) << c.name;
		// The BIOS must be the first region of the definition, and its file the first entry there.
		// at() throws on a region without files, which fails the test instead of reading past the
		// end.
		EXPECT_STREQ(c.bios, regions[0].entries.at(0)->name) << c.name;
		const region_view *const audio = find_region(regions, "audiocpu");
		ASSERT_NE(nullptr, audio) << c.name;
		EXPECT_EQ(c.audiocpu, audio->length) << c.name;
		EXPECT_EQ(8, rom_region_width(audio->flags)) << c.name;
	}
}

// What each group adds to the board layout: the bootleg's undumped
// microcontroller, the PLDs and the UEP board's files after the key, and the
// Atlus root without "ymz".
TEST(ZnSystems, RaizingUepAndAtlusRegions)
{
	// A null first_file is an expectation too: the region must then hold no files at all.
	struct region_case { const char *system, *tag; u32 length; int width; const char *first_file; };
	static const region_case s_cases[] = {
		{ "coh1002e", "ymf", 0x400000, 8, nullptr },
		{ "beastrzr", "ymf", 0x400000, 8, "beastrzr_ymf_0.bin" },
		{ "beastrzrb", "audiocpu", 0x80000, 8, "at89c4051" },
		{ "beastrzrb", "oki", 0x100000, 8, "beastrzrb_oki_0.bin" },
		{ "beastrzrb", "blprot", 0x80000, 16, "beastrzrb_blprot_0.bin" },
		{ "bldyror2u", "at28c16", 0x800, 8, "at28c16_usa" },
		{ "brvbladej", "at28c16", 0x800, 8, "at28c16_japan" },
		{ "cbaj", "ymz", 0x800000, 8, "cbaj_ymz_0.bin" },
		{ "hvnsgate", "ymz", 0x800000, 8, "hvnsgate_ymz_0.bin" },
		{ "hvnsgate", "bankedroms", 0x2000000, 32, "hvnsgate_bankedroms_0.bin" },
	};
	for (const region_case &c : s_cases)
	{
		std::vector<region_view> const regions = regions_of(system(c.system).rom);
		const region_view *const region = find_region(regions, c.tag);
		ASSERT_NE(nullptr, region) << c.system << " " << c.tag;
		EXPECT_EQ(c.length, region->length) << c.system << " " << c.tag;
		EXPECT_EQ(c.width, rom_region_width(region->flags)) << c.system << " " << c.tag;
		// For example, the root coh1002e reserves 0x400000 bytes of "ymf" without a file, while
		// its clone beastrzr fills a region of the same size from beastrzr_ymf_0.bin.
		if (c.first_file)
		{
			ASSERT_FALSE(region->entries.empty()) << c.system << " " << c.tag;
			EXPECT_STREQ(c.first_file, region->entries[0]->name) << c.system << " " << c.tag;
		}
		else
		{
			EXPECT_TRUE(region->entries.empty()) << c.system << " " << c.tag;
			// With no file to load, the erase flag is what gives the region defined contents.
			EXPECT_NE(0U, region->flags & REGION_ERASE) << c.system << " " << c.tag;
		}
	}
	// The vector is a temporary that lives until this comparison is done. Storing the result of
	// find_region from such a call would leave a dangling pointer.
	EXPECT_STREQ("!", find_region(regions_of(system("beastrzrb").rom), "audiocpu")->entries[0]->hashdata);
	// This region has a file as well, as the table above shows, so here the erase flag goes
	// together with loaded data.
	EXPECT_NE(0U, find_region(regions_of(system("hvnsgate").rom), "ymz")->flags & REGION_ERASE);
	EXPECT_EQ(nullptr, find_region(regions_of(system("coh1001l").rom), "ymz"));

	// declared after the second key
	for (const char *name : { "beastrzra", "cbaj" })
	{
		// Counted from the end: the second key is last but one, which leaves exactly one region
		// behind it, "plds" for beastrzra and "misc" for cbaj.
		std::vector<region_view> const regions = regions_of(system(name).rom);
		EXPECT_EQ("cat702_2", regions[regions.size() - 2].tag) << name;
	}
	std::vector<region_view> const plds = regions_of(system("beastrzra").rom);
	EXPECT_EQ("plds", plds.back().tag);
	EXPECT_STREQ("gal16v8b.u0219", plds.back().entries.at(0)->name);
	EXPECT_STREQ("!", plds.back().entries.at(0)->hashdata);
	std::vector<region_view> const misc = regions_of(system("cbaj").rom);
	EXPECT_EQ("misc", misc.back().tag);
	// The number of files and the offset of the last one together catch a file that is dropped,
	// added at the end or moved there.
	EXPECT_EQ(6U, misc.back().entries.size());
	EXPECT_EQ(0xa00U, misc.back().entries.back()->offset);
}

TEST(ZnSystems, RaizingUepAndAtlusConfigurationsValidate)
{
	for (const system_case &c : s_systems)
	{
		// Declared before the configuration that is given it, and so destroyed after it.
		emu_options options;
		machine_config config(system(c.name), options);
		// The report is printed with the name on failure, and as the check is not fatal the
		// remaining systems are still validated.
		const emu_test::validation_result result = emu_test::validate(config);
		EXPECT_EQ(0, result.errors) << c.name << "\n" << result.report;
		device_t *const audiocpu = config.root_device().subdevice("audiocpu");
		// Fatal, since the next line reads the clock through this pointer.
		ASSERT_NE(nullptr, audiocpu) << c.name;
		EXPECT_EQ(c.sound_clock, audiocpu->clock()) << c.name;
		// Compared as a std::string, because == on two char pointers would compare addresses and
		// not text. Only cbaj may have the second FIFO, so its presence in any other system fails
		// as well.
		bool const uep = std::string(c.name) == "cbaj";
		EXPECT_EQ(uep, config.root_device().subdevice("cbaj_fifo2") != nullptr) << c.name;
		// The argument is the quantum to use when the configuration asks for none finer. Every
		// other system must hand the 1/60 s back unchanged, while cbaj must answer 1/6000 s, about
		// 167 microseconds.
		EXPECT_EQ(uep ? attotime::from_hz(6000) : attotime::from_hz(60), config.maximum_quantum(attotime::from_hz(60))) << c.name;
	}
}

} // namespace raizing_systems_checks
} // anonymous namespace
