// The Acclaim systems as the driver list holds them, and the game regions of
// their ROM definitions: where each file lands, twice for the NBA Jam Extreme
// clone's sample ROMs, and the order of the regions.
#include "drivers/zn/acclaim.h"
#include "drivers/zn/zn_ports.h"

#include "zn_system_view.h"

#include "media/romentry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using zn_test::layout;
using zn_test::system;

// Compares each driver record with the table, field by field. The case name is added to each check
// because one loop covers all five sets.
TEST(AcclaimSystems, Records)
{
	// The type_info reference can be kept because typeid objects live until the program ends. It
	// tells which state class the driver creates, and ports which input list it uses, so two sets
	// that share a class and ports still differ by name, parent and title.
	struct record_case
	{
		const char *name, *parent, *year, *title;
		u32 flags;
		bool imperfect_sound;
		const std::type_info &type;
		ioport_constructor ports;
	};
	static const record_case s_cases[] = {
		{ "coh1000a", "0", "1995", "Acclaim PSX", 0x208, false, typeid(acclaim_zn_state), construct_ioport_zn },
		{ "nbajamex", "coh1000a", "1996", "NBA Jam Extreme (ver. 1.10I)", 0x008, false, typeid(nbajamex_state), construct_ioport_nbajamex },
		{ "nbajamexa", "nbajamex", "1996", "NBA Jam Extreme (ver. 1.04)", 0x008, false, typeid(nbajamex_state), construct_ioport_nbajamex },
		{ "jdredd", "coh1000a", "1996", "Judge Dredd (Rev C Dec. 17 1997)", 0x008, true, typeid(jdredd_state), construct_ioport_jdredd },
		{ "jdreddb", "jdredd", "1996", "Judge Dredd (Rev B Nov. 26 1997)", 0x008, true, typeid(jdredd_state), construct_ioport_jdredd } };
	for (const record_case &c : s_cases)
	{
		const game_driver &driver = system(c.name);
		EXPECT_STREQ(c.parent, driver.parent) << c.name;
		EXPECT_STREQ(c.year, driver.year) << c.name;
		EXPECT_STREQ("Acclaim", driver.manufacturer) << c.name;
		EXPECT_STREQ(c.title, driver.type.fullname()) << c.name;
		EXPECT_EQ(c.flags, u32(driver.flags)) << c.name;
		// A set without imperfect sound must report no imperfect feature at all, not merely lack
		// the sound one.
		EXPECT_EQ(c.imperfect_sound ? u32(device_feature::SOUND) : 0U, u32(driver.type.imperfect_features())) << c.name;
		EXPECT_EQ(c.type, driver.type.type()) << c.name;
		EXPECT_EQ(c.ports, driver.ipt) << c.name;
	}
}

// The regions all five sets begin with, in the text form layout produces. Each region starts on a
// new line with its tag, its size in hex and its width in bits, and then lists its files as
// name@offset+length, also in hex.
constexpr const char *BOARD =
		"\nmaincpu:rom 80000 32 m534002c-15.ic353@0+80000"
		"\ncat702_1 8 8 ac01.ic652@0+8"
		"\nupd78081 2000 8 78081g503.ic655@0+2000";

// Builds the expected text for the sixteen banked files, which come in pairs sharing an address
// range, the odd file one byte after the even one.
std::string banked(const std::string &set)
{
	std::string text = "\nbankedroms 2000000 32";
	char line[96];
	for (int n = 0; n < 16; ++n)
	{
		// Files 0 and 1 start at 0 and 1. The later pairs start at 0x200000 and move on by
		// 0x400000: file 5 gives 0x200000 + 0x400000 * 1 + 1 = 0x600001, and file 14 gives
		// 0x1a00000. The last pair ends at 0x1e00000, short of the region's 0x2000000.
		u32 const offset = (n < 2) ? u32(n) : 0x200000 + 0x400000 * u32((n - 2) / 2) + u32(n & 1);
		std::snprintf(line, sizeof(line), " %s_bankedroms_%d.bin@%x+%xi", set.c_str(), n, offset, (n < 2) ? 0x100000 : 0x200000);
		text += line;
	}
	return text;
}

TEST(AcclaimSystems, RomDefinitions)
{
	std::string const nbajamex_rax = "\nrax 800000 16 nbajamex_rax_0.bin@0+80000 nbajamex_rax_1.bin@400000+200000 nbajamex_rax_2.bin@600000+200000";
	std::string const nbajamexa_rax = "\nrax 800000 16 nbajamexa_rax_0.bin@0+80000 nbajamexa_rax_1.bin@400000+200000 nbajamexa_rax_2.bin@600000+200000";
	struct layout_case { const char *name; std::string regions; };
	// The regions are compared as one string, so their order counts as well as their contents. In
	// nbajamexa the two larger sample files land in "unknown" at 0 and 0x200000 and again in "rax"
	// at 0x400000 and 0x600000, and there "rax" comes after "cat702_2". The explicit
	// std::string(BOARD) is needed where a literal follows, since two character pointers cannot be
	// added.
	const layout_case s_cases[] = {
		{ "coh1000a", std::string(BOARD) + "\nbankedroms 2000000 32 erased\nrax 800000 16 erased\nroms 2000000 32 erased\ncat702_2 8 8 copy:cat702_1" },
		{ "nbajamex", BOARD + banked("nbajamex") + nbajamex_rax + "\ncat702_2 8 8 nbajamex_cat702_2_0.bin@0+8" },
		{ "nbajamexa", BOARD + banked("nbajamexa") + "\nunknown 400000 8 nbajamexa_rax_1.bin@0+200000 nbajamexa_rax_2.bin@200000+200000"
				"\ncat702_2 8 8 nbajamexa_cat702_2_0.bin@0+8" + nbajamexa_rax },
		{ "jdredd", std::string(BOARD) + "\nroms 200000 32 jdredd_roms_0.bin@0+20000i jdredd_roms_1.bin@1+20000i"
				"\nata:0:hdd:image disk jdreddc@0+0\ncat702_2 8 8 jdredd_cat702_2_0.bin@0+8" },
		{ "jdreddb", std::string(BOARD) + "\nroms 200000 32 jdreddb_roms_0.bin@0+20000i jdreddb_roms_1.bin@1+20000i"
				"\nata:0:hdd:image disk jdreddb@0+0\ncat702_2 8 8 jdreddb_cat702_2_0.bin@0+8" } };
	for (const layout_case &c : s_cases)
		EXPECT_EQ(c.regions, layout(system(c.name).rom)) << c.name;
	// only the MCU's program is known to have no good dump; the disk's
	// checksums are not known, so it carries none
	for (const tiny_rom_entry *rom = system("jdredd").rom; rom->type() != ROMENTRYTYPE_END; ++rom)
	{
		if (rom->type() != ROMENTRYTYPE_LOAD)
			continue;
		// strcmp returns 0 on a match, so the negation makes this true for the MCU's file and
		// false for the rest. The marker "!" is expected for that one.
		bool const undumped = !std::strcmp(rom->name, "78081g503.ic655");
		EXPECT_STREQ(undumped ? "!" : "", rom->hashdata) << rom->name;
	}
}

} // anonymous namespace
