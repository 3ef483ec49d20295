// Software items mounted on image devices of the fixture system during
// start-up, their files found in zipped and plain folders along the item's
// locations: the identifier forms, the file checks and their lines, support
// warnings, requirements, the mounted item and its features, and what a
// failed mount leaves.
#include "softlist_fixture.h"

#include "device/diimage.h"

#include "osd_output_capture.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using softlist_test::list_dir;

namespace {

// Mounts software items on the slsys devices and checks what the device reports afterwards.
// write_rom puts bytes on disk and returns their hashes, zip_into packs such a file, and item
// turns a name and hashes into list text. The SoftwareMount constructor combines them into one
// folder tree and one "slcarts" list, where each item stands for one situation. The tests then
// call mount, which loads an item by identifier and hands back the result with the error channel's
// text, and read the device's state through image.
struct file_hashes
{
	// Eight hex digits with leading zeros, kept as text because it is pasted into the list's crc
	// attribute.
	std::string crc;
	std::string sha1;
};

// the bytes written below the folder, their hashes from Python's zlib and hashlib
file_hashes write_rom(const list_dir &dir, const std::string &name, const std::string &bytes)
{
	std::filesystem::create_directories(std::filesystem::path(dir.dir() / name).parent_path());
	// The stream is a temporary, closed at the end of this statement, so the bytes are on disk
	// before Python opens the file.
	std::ofstream(dir.dir() / name, std::ios::binary) << bytes;
	vexo_test::command_result const result = vexo_test::run("python3 -c 'import sys, zlib, hashlib; d = open(sys.argv[1], \"rb\").read(); print(\"%08x %s\" % (zlib.crc32(d), hashlib.sha1(d).hexdigest()))' "
			+ vexo_test::quote(dir.dir() / name));
	std::istringstream line(result.output);
	file_hashes hashes;
	// The script prints the CRC and the SHA-1 separated by a space. With no output both strings
	// stay empty.
	line >> hashes.crc >> hashes.sha1;
	return hashes;
}

void zip_into(const list_dir &dir, const std::string &archive, const std::string &file)
{
	std::filesystem::create_directories(std::filesystem::path(dir.dir() / archive).parent_path());
	// The -j option drops the folder, so src/game.dsk is stored as game.dsk, the name the item's
	// rom entry asks for. A failed assertion returns from this function alone and the caller goes
	// on.
	ASSERT_TRUE(vexo_test::run("zip -q -j " + vexo_test::quote(dir.dir() / archive) + ' ' + vexo_test::quote(dir.dir() / file) + " 2>&1").ok());
}

// The extra and status texts are pasted straight into a tag, so they must begin with a space, as
// in " cloneof=\"game\"". The size is fixed at 16, so a file of another length is a mismatch.
std::string item(const std::string &name, const std::string &extra, const std::string &interface, const std::string &rom, const file_hashes &h,
		const std::string &status = "", const std::string &texts = "<description>D</description><year>1990</year><publisher>P</publisher>", const std::string &features = "")
{
	return "<software name=\"" + name + "\"" + extra + ">" + texts + "<part name=\"p\" interface=\"" + interface + "\">" + features
			+ "<dataarea name=\"rom\" size=\"16\"><rom name=\"" + rom + "\" size=\"16\" crc=\"" + h.crc + "\" sha1=\"" + h.sha1 + "\"" + status + "/></dataarea></part></software>\n";
}

class SoftwareMount : public ::testing::Test
{
protected:
	// GoogleTest builds a new fixture object for each test, so every test starts with a fresh
	// folder and devices with nothing mounted by another test.
	SoftwareMount()
	{
		// Many items share these 16 bytes, so the hashes of one file hold for its copies under
		// other names and folders.
		std::string const bytes16 = "0123456789abcdef";
		file_hashes const game = write_rom(m_dir, "src/game.dsk", bytes16);
		zip_into(m_dir, "roms/slcarts/game.zip", "src/game.dsk");
		file_hashes const clone = write_rom(m_dir, "src/clone.dsk", "fedcba9876543210");
		// The clone's file is packed under the parent's name and outside the list's folder. The
		// parent's archive in roms/slcarts holds only game.dsk, so the search has to go on to this
		// one.
		zip_into(m_dir, "roms/game.zip", "src/clone.dsk");
		// The list gets the hashes of this 16-byte file, which lies outside the media path, while
		// bad.dsk holds 8 other bytes. Mounting "bad" therefore finds both a wrong length and
		// wrong checksums.
		file_hashes const good_bad = write_rom(m_dir, "src/expected.dsk", "ABCDEFGHIJKLMNOP");
		write_rom(m_dir, "roms/slcarts/bad/bad.dsk", "short!!!");
		// The file matches its hashes, so the message for this item comes from its baddump status
		// and not from the contents.
		file_hashes const same = write_rom(m_dir, "roms/slcarts/redump/redump.dsk", bytes16);
		write_rom(m_dir, "roms/slcarts/nodump/nodump.dsk", bytes16);
		write_rom(m_dir, "roms/slcarts/partial/game.dsk", bytes16);
		file_hashes const helper = write_rom(m_dir, "roms/slcarts/helper/helper.bin", bytes16);
		write_rom(m_dir, "roms/slcarts/needy/game.dsk", bytes16);
		write_rom(m_dir, "roms/slcarts/noyear/game.dsk", bytes16);
		// Holds the right bytes for the "escape" item, so the length and checksum checks would not
		// be what stops that mount.
		write_rom(m_dir, "roms/slcarts/game.dsk", bytes16);
		// the escaping name would reach slcarts/game.dsk from here
		write_rom(m_dir, "roms/slcarts/escape/readme.txt", "x");
		// Written last because the entries need the hashes computed above. The "missing" item
		// names none.dsk, which is never written.
		m_dir.write_list("slcarts", "<softwarelist name=\"slcarts\">\n"
				+ item("game", "", "testflop", "game.dsk", game)
				+ item("clone", " cloneof=\"game\"", "testflop", "clone.dsk", clone)
				+ item("bad", "", "testflop", "bad.dsk", good_bad)
				+ item("redump", "", "testflop", "redump.dsk", same, " status=\"baddump\"")
				+ item("nodump", "", "testflop", "nodump.dsk", same, " status=\"nodump\"")
				+ item("partial", " supported=\"partial\"", "testflop", "game.dsk", game)
				+ item("noyear", "", "testflop", "game.dsk", game, "", "<description>D</description><publisher>P</publisher>")
				+ item("helper", "", "testcart", "helper.bin", helper)
				+ item("needy", "", "testflop", "game.dsk", game, "", "<description>D</description><year>1990</year><publisher>P</publisher>",
					"<feature name=\"requirement\" value=\"helper\"/>")
				+ item("missing", "", "testflop", "none.dsk", game)
				+ item("escape", "", "testflop", "../game.dsk", game)
				+ "</softwarelist>\n");
		// Only roms is on the media path, so the files under src are not found unless they were
		// zipped into it or are loaded by full path.
		m_config.options().set_value(OPTION_MEDIAPATH, (m_dir.dir() / "roms").c_str(), 151);
	}

	device_image_interface &image(const char *tag)
	{
		// The tag must name a device with an image interface, since the pointer filled in here is
		// dereferenced without a test.
		device_image_interface *result = nullptr;
		m_config.config().root_device().subdevice(tag)->interface(result);
		return *result;
	}

	// the mount's result, with what it printed on the error channel
	image_init_result mount(const char *tag, const std::string &identifier, std::string &errors)
	{
		// The capture lives for this one call and errors is overwritten, so a string reused across
		// mounts holds only the latest mount's text.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		image_init_result const result = image(tag).load_software(identifier);
		errors = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
		return result;
	}

	// Must stay declared before m_config, whose initializer reads the folder's hash path.
	list_dir m_dir;
	softlist_test::fixture_config m_config{ m_dir, "slsys" };
};

} // anonymous namespace


TEST_F(SoftwareMount, IdentifierFormsMountTheItemsFile)
{
	// Two words can mean two things: "game:p" is item and part, while "slcarts:game" is list and
	// item. software_name_parse by itself reads two words as item and part, so the mount has to
	// settle the second form.
	for (const char *identifier : { "slcarts:game:p", "game:p", "game", "slcarts:game" })
	{
		std::string errors;
		ASSERT_EQ(image_init_result::PASS, mount("combo", identifier, errors)) << identifier << errors;
		EXPECT_EQ("", errors) << identifier;
		device_image_interface &combo = image("combo");
		EXPECT_TRUE(combo.loaded_through_softlist());
		EXPECT_EQ("game", combo.full_software_name());
		// The base name is the item's name, while the file type below comes from the file
		// game.dsk.
		EXPECT_EQ("game", combo.basename());
		EXPECT_STREQ("slcarts", combo.software_list_name());
		EXPECT_EQ("dsk", combo.filetype());
		EXPECT_EQ("D", combo.longname());
		EXPECT_EQ("P", combo.manufacturer());
		EXPECT_EQ("1990", combo.year());
		EXPECT_TRUE(combo.is_loaded());
	}
	// a clone's file is found under its parent's name
	std::string errors;
	EXPECT_EQ(image_init_result::PASS, mount("combo", "clone", errors)) << errors;
	EXPECT_EQ("", errors);
}

TEST_F(SoftwareMount, FileChecksPrintTheirLines)
{
	struct check_case
	{
		const char *item;
		std::string lines;
	};
	// Each text is what the output must begin with. For "bad", 16 is the size in the list and 8 is
	// the length of "short!!!".
	check_case const cases[] = {
		{ "bad", "bad.dsk WRONG LENGTH (expected: 16 found: 8)\nbad.dsk WRONG CHECKSUMS:\n" },
		{ "redump", "redump.dsk NEEDS REDUMP\n" },
		{ "nodump", "nodump.dsk NO GOOD DUMP KNOWN\n" },
		{ "partial", "WARNING: support for software partial (in list slcarts) is only partial\n" },
	};
	for (const check_case &c : cases)
	{
		std::string errors;
		// These findings are warnings: the mount still passes, even with wrong checksums.
		EXPECT_EQ(image_init_result::PASS, mount("combo", c.item, errors)) << c.item;
		EXPECT_EQ(0U, errors.find(c.lines)) << c.item << '\n' << errors;
	}
	std::string errors;
	mount("combo", "bad", errors);
	// two warnings, one closing line
	EXPECT_TRUE(errors.ends_with("\nWARNING: the software item might not run correctly.\n")) << errors;
	// Equal first and last positions mean the line occurs once. Both would also be equal if it
	// were absent, which the check before this one rules out.
	EXPECT_EQ(errors.find("WARNING: the software item"), errors.rfind("WARNING: the software item"));
	EXPECT_NE(std::string::npos, errors.find("    EXPECTED: CRC(")) << errors;
	EXPECT_NE(std::string::npos, errors.find("       FOUND: CRC(")) << errors;
	// "bad" is still mounted here. Its entry has no supported attribute and so counts as fully
	// supported, whatever its file looks like.
	EXPECT_EQ(SUPPORT_YES, image("combo").supported());
	mount("combo", "partial", errors);
	EXPECT_EQ(SUPPORT_PARTIAL, image("combo").supported());
}

TEST_F(SoftwareMount, RequirementMountsOnAFreeDevice)
{
	std::string errors;
	// The needy item's requirement feature names "helper", a testcart item. The combo drive could
	// take that part too but is already in use, so it goes to a cart slot.
	ASSERT_EQ(image_init_result::PASS, mount("combo", "needy", errors)) << errors;
	EXPECT_EQ("needy", image("combo").full_software_name());
	EXPECT_EQ("helper", image("cart1").full_software_name());
	EXPECT_EQ("", image("cart2").full_software_name());
}

TEST_F(SoftwareMount, TheMountedItemAndItsFeaturesAreRead)
{
	std::string errors;
	ASSERT_EQ(image_init_result::PASS, mount("combo", "needy", errors)) << errors;
	device_image_interface &combo = image("combo");
	ASSERT_NE(nullptr, combo.software_entry());
	// Compares addresses: the entry is the very item that owns the mounted part, not an equal
	// copy.
	EXPECT_EQ(&combo.software_part_ptr()->item(), combo.software_entry());
	EXPECT_EQ("needy", combo.software_entry()->short_name());
	EXPECT_STREQ("helper", combo.get_feature("requirement"));
	EXPECT_EQ(nullptr, combo.get_feature("part_id"));

	// a plain file has neither
	ASSERT_EQ(image_init_result::PASS, combo.load(m_dir.dir() / "src/game.dsk"));
	// The software item mounted before must not linger once a plain file has replaced it.
	EXPECT_EQ(nullptr, combo.software_entry());
	EXPECT_EQ(nullptr, combo.get_feature("requirement"));
	combo.unload();
	EXPECT_EQ(nullptr, combo.software_entry());
}

TEST_F(SoftwareMount, FailedMountsLeaveTheDeviceEmpty)
{
	std::string errors;
	ASSERT_EQ(image_init_result::PASS, mount("combo", "game", errors));
	// the item's file is missing: nothing stays mounted, nor the part
	EXPECT_EQ(image_init_result::FAIL, mount("combo", "missing", errors));
	// "game" was mounted just before, so these checks also show that a failed mount doesn't leave
	// the earlier item in place.
	EXPECT_FALSE(image("combo").loaded_through_softlist());
	EXPECT_FALSE(image("combo").exists());
	EXPECT_FALSE(image("combo").is_loaded());
	EXPECT_STREQ("", image("combo").software_list_name());

	// a file name reaching out of the item's location is never opened
	EXPECT_EQ(image_init_result::FAIL, mount("combo", "escape", errors));
	EXPECT_FALSE(image("combo").is_loaded());

	// no such item: the close matches, and the caller may try a file
	EXPECT_EQ(image_init_result::FAIL, mount("combo", "gaem", errors));
	EXPECT_NE(std::string::npos, errors.find("\"gaem\" approximately matches the following\n")) << errors;
	EXPECT_FALSE(image("combo").loaded_through_softlist());

	// a part of another interface is not this device's
	EXPECT_EQ(image_init_result::FAIL, mount("combo", "nosuch:item", errors));
	// The game item's one part is testflop. With true the look-up keeps to parts this slot accepts
	// and finds nothing; with false the interface is ignored.
	EXPECT_EQ(nullptr, image("cart2").find_software_item("game", true));
	EXPECT_NE(nullptr, image("cart2").find_software_item("game", false));
}

TEST_F(SoftwareMount, MissingYearIsFatal)
{
	// Declared outside the try block so it can be compared afterwards. If nothing is thrown it
	// stays empty and the comparison fails.
	std::string message;
	try
	{
		std::string errors;
		mount("combo", "noyear", errors);
	}
	catch (const emu_fatalerror &error)
	{
		message = error.what();
	}
	EXPECT_EQ("Each entry in an XML list must have all of the following fields: description, publisher, year!\n", message);
}
