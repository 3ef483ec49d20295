// The machine information texts: the facts and colours of fixture and ZN
// configurations, and the system information text of running fixtures with
// its clock and refresh texts checked against Python.
#include "ui_fixture.h"

#include "ui/info.h"
#include "ui/moptions.h"
#include "ui/ui.h"

#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "input/ioport.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "media/romentry.h"
#include "media/romload.h"
#include "video/screen.h"

#include "chd.h"
#include "hash.h"

#include "test_command.h"
#include "test_systems.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using ui::machine_static_info;

using ui_test::system_named;

std::string python(const std::string &program)
{
	return vexo_test::run_command("python3 -c " + vexo_test::quote(program));
}

TEST(MachineStaticInfo, FactsAndColoursOverFixturesAndZnSystems)
{
	constexpr u32 RED = 0xf0601010, YELLOW = 0xef606010, GREEN = 0xef106010;
	// the ZN boards' devices emulate sound and graphics imperfectly
	constexpr u32 ZN_IMPERFECT = device_feature::SOUND | device_feature::GRAPHICS;
	ui_options ui;
	u32 const background = ui.rgb_value("ui_bg_color");
	struct row { const char *system; u32 status; u32 warnings; u32 unemulated; u32 imperfect; bool bios; bool analog; bool no_sound; };
	for (row const &r : std::vector<row>{
			{ "uiinfoart", YELLOW, YELLOW, 0, 0, false, false, false },
			{ "uiinfofeat", YELLOW, YELLOW, device_feature::GRAPHICS | device_feature::WAN, device_feature::TIMING | device_feature::MEDIA, false, false, false },
			{ "uiinfosnd", GREEN, background, 0, 0, false, false, false },
			{ "uitest", GREEN, background, 0, 0, false, false, true },
			{ "beastrzrb", RED, RED, 0, ZN_IMPERFECT, false, false, false },
			{ "bam2", RED, RED, 0, ZN_IMPERFECT, false, false, false },
			{ "doapp", YELLOW, YELLOW, 0, ZN_IMPERFECT, false, false, false },
			{ "jdredd", YELLOW, YELLOW, 0, ZN_IMPERFECT, false, true, false },
			{ "ts2", YELLOW, YELLOW, 0, ZN_IMPERFECT, true, false, false },
			{ "coh1002e", YELLOW, YELLOW, 0, ZN_IMPERFECT, false, false, false } })
	{
		SCOPED_TRACE(r.system);
		emu_options options;
		machine_config const config(system_named(r.system), options);
		machine_static_info const info(ui, config);
		EXPECT_EQ(r.status, u32(info.status_color()));
		EXPECT_EQ(r.warnings, u32(info.warnings_color()));
		EXPECT_EQ(r.unemulated, u32(info.unemulated_features()));
		EXPECT_EQ(r.imperfect, u32(info.imperfect_features()));
		EXPECT_EQ(r.bios, info.with_bios());
		EXPECT_EQ(r.analog, info.with_analog());
		EXPECT_EQ(r.no_sound, bool(info.flags() & machine_flags::NO_SOUND_HW));

		// the caller's ports give the same facts
		ioport_list ports;
		std::string errors;
		for (device_t &device : device_iterator(config.root_device()))
			ports.append(device, errors);
		machine_static_info const with_ports(ui, config, ports);
		EXPECT_EQ(info.with_analog(), with_ports.with_analog());
		EXPECT_EQ(info.with_dips(), with_ports.with_dips());
		EXPECT_EQ(info.with_test_switch(), with_ports.with_test_switch());
		EXPECT_EQ(info.with_keyboard(), with_ports.with_keyboard());
	}
}

// A set for a system in folder, file by file in the folders its devices
// search: every file of the definitions that names a good dump, zero-filled
// at its length (the ZN files carry no checksum), and each disk as an empty
// hard disk image. The files of which no good dump is known stay missing.
void write_synthetic_set(const std::filesystem::path &folder, const char *system)
{
	emu_options options;
	machine_config const config(system_named(system), options);
	for (device_t &device : device_iterator(config.root_device()))
	{
		std::filesystem::path const place = folder / device.searchpath().front();
		for (const rom_entry *region = rom_first_region(device); region; region = rom_next_region(region))
		{
			for (const rom_entry *file = rom_first_file(region); file; file = rom_next_file(file))
			{
				if (util::hash_collection(file->hashdata().c_str()).flag(util::hash_collection::FLAG_NO_DUMP))
					continue;
				std::filesystem::create_directories(place);
				if (region->flags() & REGION_DISK_DATA)
				{
					constexpr u32 CYLINDERS = 8, HEADS = 1, SECTORS = 8, SECTOR_BYTES = 512;
					chd_file chd;
					chd_file::codec_list const none{ CHD_CODEC_NONE };
					std::string const path = (place / (file->name() + ".chd")).string();
					ASSERT_EQ(CHDERR_NONE, chd.create(path.c_str(), u64(CYLINDERS) * HEADS * SECTORS * SECTOR_BYTES, 4096, SECTOR_BYTES, none));
					ASSERT_EQ(CHDERR_NONE, chd.write_metadata(HARD_DISK_METADATA_TAG, 0,
							util::string_format(HARD_DISK_METADATA_FORMAT, int(CYLINDERS), int(HEADS), int(SECTORS), int(SECTOR_BYTES))));
				}
				else
				{
					std::ofstream out(place / file->name(), std::ios::binary);
					std::string const zeros(rom_file_size(file), '\0');
					out.write(zeros.data(), std::streamsize(zeros.size()));
					ASSERT_TRUE(out.good()) << file->name();
				}
			}
		}
	}
}

// the texts of a running system, from its first frame
struct running_texts
{
	std::string warnings;
	std::string info;
	std::vector<std::string> screens;
};

running_texts texts_of(const char *system, bool synthetic_set = false)
{
	running_texts result;
	ui_test::ui_run run(system);
	if (synthetic_set)
	{
		std::filesystem::path const roms = std::filesystem::path(run.folder().path()) / "roms";
		write_synthetic_set(roms, system);
		run.options().set_value(OPTION_MEDIAPATH, roms.string(), 151);
	}
	EXPECT_EQ(0, run.run(
			[&result] (running_machine &machine, int)
			{
				ui::machine_info const info(machine);
				result.warnings = info.warnings_string();
				result.info = info.game_info_string();
				for (screen_device &screen : device_type_iterator<screen_device>(machine.root_device()))
					result.screens.push_back(info.get_screen_desc(screen));
				machine.schedule_exit();
			}));
	return result;
}

TEST(MachineInfo, SystemInformationText)
{
	running_texts const one = texts_of("uiinfoart");
	EXPECT_EQ("UI Info Artwork\n2026 Fixture\nDriver: info_fixture.cpp\n\nCPU:\n\nVideo:\n288 \u00d7 224 (H) 60\u00a0Hz\n", one.info);
	EXPECT_EQ((std::vector<std::string>{ "Screen" }), one.screens);

	// Python's clock and refresh texts for the fixture's values
	std::string const refresh = python(
			"import struct\n"
			"for p in (10**18 // 60, int(10**18 / 57.5), int(10**18 / 59.94)):\n"
			"    t = \"%f\" % struct.unpack(\"f\", struct.pack(\"f\", 1e18 / p))[0]\n"
			"    print(t.rstrip(\"0\").rstrip(\".\"))\n");
	ASSERT_EQ("60\n57.5\n59.939999\n", refresh);

	running_texts const chips = texts_of("uiinfochips");
	std::string const expected =
			"UI Info Chips\n2026 Fixture\nDriver: info_fixture.cpp\n\nCPU:\n"
			"2\u00d7Toy CPU 8\u00a0MHz\nToy CPU 44.1\u00a0kHz\nToy CPU 33.8688\u00a0MHz\nToy CPU 999\u00a0Hz\nToy CPU 1\u00a0kHz\n"
			"\nVideo:\n"
			"Screen ':left': 288 \u00d7 224 (H) 60\u00a0Hz\n"
			"Screen ':right': 288 \u00d7 224 (V) 57.5\u00a0Hz\n"
			"Screen ':aux': 288 \u00d7 224 (H) 59.939999\u00a0Hz\n";
	EXPECT_EQ(expected, chips.info);
	EXPECT_EQ((std::vector<std::string>{ "Screen ':left'", "Screen ':right'", "Screen ':aux'" }), chips.screens);
	// the bytes of the multiplication sign and the no-break space
	EXPECT_NE(std::string::npos, chips.info.find("2\xc3\x97Toy CPU 8\xc2\xa0MHz\n"));
}

TEST(MachineInfo, WarningsText)
{
	std::string const press = "\n\nPress any key to continue";
	std::string const problems = "There are known problems with this machine\n\n";
	std::string const no_sound = "This machine has no sound hardware, VEXO will produce no sounds, this is expected behaviour.\n";
	std::string const undumped = "One or more ROMs/CHDs for this machine have not been correctly dumped.\n";
	std::string const zn_features = "Imperfectly emulated features: graphics, sound\n";
	std::string const not_working = "\nTHIS MACHINE DOESN'T WORK. The emulation for this machine is not yet complete. "
			"There is nothing you can do to fix this problem except wait for the developers to improve the emulation.\n";
	struct row { const char *system; bool zn; std::string warnings; };
	for (row const &r : std::vector<row>{
			{ "uiinfoart", false, "There are known problems with this machine\n\nThis machine requires external artwork files.\n\n\nPress any key to continue" },
			// the imperfect device comes first, the list keeps table order;
			// graphics, lacking in one device and imperfect in the other, is only unemulated
			{ "uiinfofeat", false, problems + "Completely unemulated features: graphics, WAN\nImperfectly emulated features: timing, media\n" + press },
			// the sound chip clears the driver's "no sound hardware"
			{ "uiinfosnd", false, "" },
			{ "uitest", false, problems + no_sound + press },
			// a not-working clone of a working parent; the board's MCU program has no good dump,
			// and the ZN files, without checksums, are taken as they are: none is incorrect
			{ "beastrzrb", true, problems + undumped + zn_features + not_working
					+ "\n\nThere are working clones of this machine: beastrzr, beastrzra, bldyroar\n" + press },
			// its parent is a BIOS root: only its own clones, and it has none
			{ "bam2", true, problems + undumped + zn_features + not_working + press },
			{ "doapp", true, problems + undumped + zn_features + press } })
	{
		SCOPED_TRACE(r.system);
		EXPECT_EQ(r.warnings, texts_of(r.system, r.zn).warnings);
	}
}

} // anonymous namespace
