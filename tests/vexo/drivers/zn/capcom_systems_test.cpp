// The Capcom ZN-1 and ZN-2 systems as the driver list holds them, and the
// layout of their ROM definitions.
#include "drivers/zn/capcom.h"
#include "drivers/zn/zn_ports.h"

#include "emu_test_support.h"
#include "zn_system_view.h"

#include "cpu/psx/psx.h"
#include "cpu/z80/z80.h"
#include "sound/qsoundhle.h"

#include "machine/drivenum.h"
#include "media/romentry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Checks the Capcom ZN entries of the driver list against a hand-written table, without starting a
// machine. Each test walks s_systems, looks the system up by its short name and compares one side
// of it: the driver record, the configured devices, or the ROM definition that regions_of splits
// into regions. A row's kind and flags choose which expectations apply to it, so a wrong row
// misdirects several tests at once. A system that has no row is not checked here.
enum class board { ZN1, ZN2, GLPRACR };

// One expected system. The strings, flags and port constructor are compared with the driver
// record, while kind and flags also steer the device and ROM checks.
struct system_case
{
	const char *name;
	// "0" for the two base systems, otherwise the short name of the parent set. The Q-Sound test
	// also reads it to recognise the strider2 family.
	const char *parent;
	const char *year;
	const char *maker;
	// Compared as a whole value, and equality with ROOT is what marks a base system in the other
	// tests. A further bit on a base row would make them expect game files there.
	u32 flags;
	board kind;
	ioport_constructor ports;
	const char *title;
};

// GAME's bit is in all three values: ROOT adds 0x200 to it and NOT_WORKING adds 0x040.
constexpr u32 ROOT = 0x208, GAME = 0x008, NOT_WORKING = 0x048;

// The title is joined from adjacent string literals, so name, maker and year must be literals, not
// variables. ZN1("sfex", "coh1000c", "1996", "Capcom / Arika") gives "sfex (Capcom / Arika 1996)".
// Rows with another title, port constructor or flags are written out in full.
#define ZN1(name, parent, year, maker) { name, parent, year, maker, GAME, board::ZN1, construct_ioport_zn6b, name " (" maker " " year ")" }
#define ZN2(name, parent, year, maker) { name, parent, year, maker, GAME, board::ZN2, construct_ioport_zn6b, name " (" maker " " year ")" }

const system_case s_systems[] = {
	{ "coh1000c", "0", "1995", "Capcom", ROOT, board::ZN1, construct_ioport_zn, "ZN1" },
	ZN1("ts2", "coh1000c", "1995", "Capcom / Takara"), ZN1("ts2a", "ts2", "1995", "Capcom / Takara"), ZN1("ts2j", "ts2", "1995", "Capcom / Takara"),
	ZN1("starglad", "coh1000c", "1996", "Capcom"), ZN1("stargladj", "starglad", "1996", "Capcom"),
	{ "glpracr", "coh1000c", "1996", "Tecmo", GAME, board::GLPRACR, construct_ioport_zn, "Gallop Racer (English Ver 10.17.K)" },
	{ "glpracrj", "glpracr", "1996", "Tecmo", GAME, board::GLPRACR, construct_ioport_zn, "Gallop Racer (Japanese Ver 9.01.12)" },
	ZN1("sfex", "coh1000c", "1996", "Capcom / Arika"), ZN1("sfexu", "sfex", "1996", "Capcom / Arika"),
	ZN1("sfexa", "sfex", "1996", "Capcom / Arika"), ZN1("sfexj", "sfex", "1996", "Capcom / Arika"),
	ZN1("sfexp", "coh1000c", "1997", "Capcom / Arika"), ZN1("sfexpu1", "sfexp", "1997", "Capcom / Arika"),
	ZN1("sfexpj", "sfexp", "1997", "Capcom / Arika"), ZN1("sfexpj1", "sfexp", "1997", "Capcom / Arika"),
	{ "coh3002c", "0", "1997", "Capcom", ROOT, board::ZN2, construct_ioport_zn, "ZN2" },
	ZN2("rvschool", "coh3002c", "1997", "Capcom"), ZN2("rvschoolu", "rvschool", "1997", "Capcom"), ZN2("rvschoola", "rvschool", "1997", "Capcom"),
	ZN2("jgakuen", "rvschool", "1997", "Capcom"), ZN2("jgakuen1", "rvschool", "1997", "Capcom"),
	ZN2("sfex2", "coh3002c", "1998", "Capcom / Arika"), ZN2("sfex2u", "sfex2", "1998", "Capcom / Arika"), ZN2("sfex2u1", "sfex2", "1998", "Capcom / Arika"),
	ZN2("sfex2a", "sfex2", "1998", "Capcom / Arika"), ZN2("sfex2h", "sfex2", "1998", "Capcom / Arika"), ZN2("sfex2j", "sfex2", "1998", "Capcom / Arika"),
	ZN2("plsmaswd", "coh3002c", "1998", "Capcom"), ZN2("plsmaswda", "plsmaswd", "1998", "Capcom"), ZN2("stargld2", "plsmaswd", "1998", "Capcom"),
	ZN2("techromn", "coh3002c", "1998", "Capcom"), ZN2("techromnu", "techromn", "1998", "Capcom"), ZN2("kikaioh", "techromn", "1998", "Capcom"),
	{ "tgmj", "coh3002c", "1998", "Arika / Capcom", GAME, board::ZN2, construct_ioport_zn4w, "Tetris: The Grand Master (Japan 980710)" },
	ZN2("sfex2p", "coh3002c", "1999", "Capcom / Arika"), ZN2("sfex2pu", "sfex2p", "1999", "Capcom / Arika"), ZN2("sfex2pa", "sfex2p", "1999", "Capcom / Arika"),
	ZN2("sfex2ph", "sfex2p", "1999", "Capcom / Arika"), ZN2("sfex2pj", "sfex2p", "1999", "Capcom / Arika"),
	{ "strider2", "coh3002c", "1999", "Capcom", NOT_WORKING, board::ZN2, construct_ioport_zn, "Strider 2 (Euro 991213)" },
	{ "strider2u", "strider2", "1999", "Capcom", NOT_WORKING, board::ZN2, construct_ioport_zn, "Strider 2 (USA 991213)" },
	{ "strider2a", "strider2", "1999", "Capcom", NOT_WORKING, board::ZN2, construct_ioport_zn, "Strider 2 (Asia 991213)" },
	{ "shiryu2", "strider2", "1999", "Capcom", NOT_WORKING, board::ZN2, construct_ioport_zn, "Strider Hiryu 2 (Japan 991213)" } };

#undef ZN1
#undef ZN2

using zn_test::region_view;
using zn_test::regions_of;
using zn_test::system;

// Gives the first region with this tag, or nullptr if there is none. The pointer refers into the
// caller's vector, so that vector must outlive it and stay unchanged.
const region_view *find_region(const std::vector<region_view> &regions, const char *tag)
{
	for (const region_view &region : regions)
		if (region.tag == tag)
			return &region;
	return nullptr;
}

TEST(CapcomSystems, RecordsOfBothGroups)
{
	for (const system_case &c : s_systems)
	{
		// Gallop Racer has its own state class although it sits on ZN-1 hardware, so its kind is
		// tested before the other two.
		const std::type_info &type = (c.kind == board::GLPRACR) ? typeid(glpracr_state) : (c.kind == board::ZN1) ? typeid(zn1_state) : typeid(zn2_state);
		zn_test::expect_record(system(c.name), c.name, { c.parent, c.year, c.maker, c.title, c.flags, c.flags != ROOT, type, c.ports });
	}
}

// The ZN-1 systems on their base board's CPU, the ZN-2 ones on theirs; every
// one with the Q-Sound board's Z80 at 8 MHz and its DSP at 60 MHz.
TEST(CapcomSystems, EverySystemBuildsTheBoardAndValidates)
{
	for (const system_case &c : s_systems)
	{
		emu_options options;
		// Built anew for each system, so no options or devices carry over from the row before.
		machine_config config(system(c.name), options);
		const emu_test::validation_result result = emu_test::validate(config);
		EXPECT_EQ(0, result.errors) << c.name << "\n" << result.report;
		device_t &root = config.root_device();
		// An ASSERT because the next line dereferences the device; a failure ends the whole test,
		// not just this system's turn.
		ASSERT_NE(nullptr, root.subdevice("maincpu")) << c.name;
		// Only ZN2 is singled out, so the GLPRACR rows expect the same CPU as the ZN1 ones.
		EXPECT_EQ(c.kind == board::ZN2 ? &CXD8661R : &CXD8530CQ, &root.subdevice("maincpu")->type()) << c.name;
		device_t *const audiocpu = root.subdevice("audiocpu");
		ASSERT_NE(nullptr, audiocpu) << c.name;
		EXPECT_EQ(&Z80, &audiocpu->type()) << c.name;
		EXPECT_EQ(8'000'000U, audiocpu->clock()) << c.name;
		device_t *const qsound = root.subdevice("qsound");
		ASSERT_NE(nullptr, qsound) << c.name;
		EXPECT_EQ(&QSOUND_HLE, &qsound->type()) << c.name;
		EXPECT_EQ(60'000'000U, qsound->clock()) << c.name;
		EXPECT_NE(nullptr, root.subdevice("soundlatch")) << c.name;
		EXPECT_NE(nullptr, root.subdevice("cat702_2")) << c.name;
	}
}

// The board regions first and the second key last; the game regions' sizes
// and widths; the roots' game regions erased and empty.
TEST(CapcomSystems, RomDefinitionsShareTheLayout)
{
	for (const system_case &c : s_systems)
	{
		std::vector<region_view> const regions = regions_of(system(c.name).rom);
		// Here zn1 covers GLPRACR as well, which shares the ZN-1 key file and the size of
		// "bankedroms".
		bool const root = (c.flags == ROOT), zn1 = (c.kind != board::ZN2);
		// The checks below index regions 0 to 7 by position, so a wrong count has to stop the test
		// first.
		ASSERT_EQ(8U, regions.size()) << c.name;
		EXPECT_EQ("maincpu:rom", regions[0].tag) << c.name;
		EXPECT_EQ("cat702_1", regions[1].tag) << c.name;
		// at(0) throws on an empty region, which fails the test instead of reading past the end.
		EXPECT_STREQ(zn1 ? "cp01.ic652" : "cp10.ic652", regions[1].entries.at(0)->name) << c.name;
		EXPECT_EQ("upd78081", regions[2].tag) << c.name;
		EXPECT_STREQ("78081g503.ic655", regions[2].entries.at(0)->name) << c.name;
		const char *const tags[] = { "countryrom", "bankedroms", "audiocpu", "qsound" };
		// In the order of tags. "bankedroms" is 36 MB on ZN-1 and 48 MB on ZN-2; the other three
		// are the same on both.
		u32 const sizes[] = { 0x80000, zn1 ? 0x2400000U : 0x3000000U, 0x40000, 0x400000 };
		int const widths[] = { 32, 32, 8, 8 };
		for (int r = 0; r < 4; ++r)
		{
			// The four game regions follow the three board regions, so r = 0 is regions[3],
			// "countryrom", and r = 3 is regions[6], "qsound".
			const region_view &region = regions[std::size_t(3 + r)];
			EXPECT_EQ(tags[r], region.tag) << c.name;
			EXPECT_EQ(sizes[r], region.length) << c.name << " " << region.tag;
			EXPECT_EQ(widths[r], rom_region_width(region.flags)) << c.name << " " << region.tag;
			EXPECT_EQ(0U, region.flags & REGION_BIG_ENDIAN) << c.name;
			// Base systems leave all four regions without files. The glpracr sets do so only for r
			// = 2 and 3, the sound program and the samples, and still load "countryrom" and
			// "bankedroms".
			bool const erased = root || ((c.kind == board::GLPRACR) && (r >= 2));
			EXPECT_EQ(erased, (region.flags & REGION_ERASE) != 0) << c.name << " " << region.tag;
			// Together with the line above this works both ways: a region without the erase flag
			// must hold at least one entry.
			EXPECT_EQ(erased, region.entries.empty()) << c.name << " " << region.tag;
			if (erased)
			{
				EXPECT_EQ(0, rom_region_erase_value(region.flags)) << c.name << " " << region.tag;
			}
			for (const tiny_rom_entry *entry : region.entries)
			{
				// Other entry types, such as the reload in the strider2 sets, carry no file name
				// of their own to check.
				if (entry->type() != ROMENTRYTYPE_LOAD)
					continue;
				// For sfex and "countryrom" the name must begin with "sfex_countryrom_", so a file
				// copied from another set without renaming is caught.
				std::string const prefix = std::string(c.name) + "_" + region.tag + "_";
				EXPECT_EQ(0, std::strncmp(entry->name, prefix.c_str(), prefix.size())) << entry->name;
				EXPECT_STREQ("", entry->hashdata) << entry->name;
				// Ending exactly at the region's end is allowed: a second sound program file at
				// 0x20000 with length 0x20000 reaches 0x40000, the full size.
				EXPECT_LE(entry->offset + entry->length, region.length) << entry->name;
			}
		}
		const region_view &key = regions[7];
		EXPECT_EQ("cat702_2", key.tag) << c.name;
		ASSERT_EQ(1U, key.entries.size()) << c.name;
		// A base system has no game key to load, so its entry copies data from another region
		// instead.
		EXPECT_EQ(root ? ROMENTRYTYPE_COPY : ROMENTRYTYPE_LOAD, key.entries[0]->type()) << c.name;
	}
}

// "j" then "e" on every ZN-1 set, no default entry; one BIOS file on the ZN-2 sets.
TEST(CapcomSystems, BiosChoicesOfTheZn1Sets)
{
	for (const system_case &c : s_systems)
	{
		std::vector<region_view> const regions = regions_of(system(c.name).rom);
		const region_view &bios = regions[0];
		if (c.kind == board::ZN2)
		{
			ASSERT_EQ(1U, bios.entries.size()) << c.name;
			EXPECT_STREQ("m534002c-59.ic353", bios.entries[0]->name) << c.name;
			continue;
		}
		// Two pairs, each a BIOS choice followed by its file. The count is asserted because all
		// four entries are dereferenced next.
		ASSERT_EQ(4U, bios.entries.size()) << c.name;
		const tiny_rom_entry &j = *bios.entries[0], &jfile = *bios.entries[1], &e = *bios.entries[2], &efile = *bios.entries[3];
		EXPECT_EQ(ROMENTRYTYPE_SYSTEM_BIOS, j.type());
		EXPECT_STREQ("j", j.name);
		EXPECT_STREQ("japan", j.hashdata);
		// The number on the choice and the number on its file must agree, since that is what ties
		// them: 1 for "j", 2 for "e".
		EXPECT_EQ(1, rom_entry_bios(j.flags));
		EXPECT_STREQ("m534002c-13.ic353", jfile.name);
		EXPECT_EQ(1, rom_file_bios(jfile.flags));
		EXPECT_EQ(ROMENTRYTYPE_SYSTEM_BIOS, e.type());
		EXPECT_STREQ("e", e.name);
		EXPECT_STREQ("english (debug)", e.hashdata);
		EXPECT_EQ(2, rom_entry_bios(e.flags));
		EXPECT_STREQ("msm27c402zb.ic353", efile.name);
		EXPECT_EQ(2, rom_file_bios(efile.flags));
		EXPECT_EQ(0x80000U, jfile.length);
		EXPECT_EQ(0x80000U, efile.length);
	}
}

// Every "qsound" file is word-swapped; the strider2 family's is half the
// region, read again at its middle in the same mode.
TEST(CapcomSystems, QsoundFilesWordSwapped)
{
	for (const system_case &c : s_systems)
	{
		// These sets have an empty "qsound" region, so there is no first entry to look at.
		if ((c.flags == ROOT) || (c.kind == board::GLPRACR))
			continue;
		std::vector<region_view> const regions = regions_of(system(c.name).rom);
		const region_view &qsound = *find_region(regions, "qsound");
		// The parent test finds the clones; strider2 itself has coh3002c as its parent and must be
		// matched by name.
		bool const half = std::strncmp(c.parent, "strider2", 8) == 0 || !std::strcmp(c.name, "strider2") || !std::strcmp(c.name, "shiryu2");
		ASSERT_EQ(half ? 2U : 1U, qsound.entries.size()) << c.name;
		const tiny_rom_entry &file = *qsound.entries[0];
		EXPECT_EQ(half ? 0x200000U : 0x400000U, file.length) << c.name;
		// Groups of two bytes, no gap between them and reversed order amount to a swap within each
		// 16-bit word.
		EXPECT_EQ(2U, rom_file_group(file.flags)) << c.name;
		EXPECT_EQ(0U, rom_file_skip(file.flags)) << c.name;
		EXPECT_NE(0U, file.flags & FILE_REVERSE) << c.name;
		if (half)
		{
			const tiny_rom_entry &reload = *qsound.entries[1];
			EXPECT_EQ(ROMENTRYTYPE_RELOAD, reload.type()) << c.name;
			// Offset 0x200000 plus length 0x200000 is 0x400000, so the second reading fills the
			// region exactly.
			EXPECT_EQ(0x200000U, reload.offset) << c.name;
			EXPECT_EQ(0x200000U, reload.length) << c.name;
			// Inheriting takes the grouping and byte order from the load before it, so both halves
			// hold the same swapped data.
			EXPECT_NE(0U, reload.flags & FILE_INHERIT) << c.name;
		}
		const region_view &audio = *find_region(regions, "audiocpu");
		// One or two files are accepted; two of 0x20000 bytes fill the 0x40000 region.
		ASSERT_LE(1U, audio.entries.size()) << c.name;
		ASSERT_GE(2U, audio.entries.size()) << c.name;
		for (std::size_t f = 0; f < audio.entries.size(); ++f)
		{
			// Files lie back to back from the start: f = 0 at 0, f = 1 at 0x20000.
			EXPECT_EQ(u32(f) * 0x20000U, audio.entries[f]->offset) << c.name;
			EXPECT_EQ(0x20000U, audio.entries[f]->length) << c.name;
		}
	}
}

} // anonymous namespace
