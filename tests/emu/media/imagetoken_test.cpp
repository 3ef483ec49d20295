// The device-image token of file name templates, and the state folder
// names built on it.
#include "emu_test_support.h"

#include "device/dinvram.h"
#include "image_test_devices.h"
#include "machine/fileio.h"
#include "media/imagetoken.h"

#include "osd_output_capture.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using emu_test::mini_machine;

namespace {

// one cartridge, with game.bin mounted or not, and a drive beside it
class token_machine
{
public:
	// The tags run from cart1 upwards whatever the count. The count is captured by value, and the
	// configuration is finished before the constructor's body mounts anything.
	explicit token_machine(bool mounted, int carts = 1)
		: m_machine([carts] (machine_config &config, device_t &)
			{
				config.device_add("hdd", TEST_INTERNAL_DRIVE, 0);
				for (int i = 1; i <= carts; ++i)
					config.device_add(("cart" + std::to_string(i)).c_str(), TEST_CART, 0);
			})
	{
		if (mounted)
		{
			// EXPECT and not ASSERT, because ASSERT returns from the function, which a constructor
			// does not allow.
			EXPECT_EQ(image_init_result::PASS, cart("cart1").load(m_dir.write("game.bin", "data")));
		}
	}

	test_cart_device &cart(const char *tag) { return m_machine.device<test_cart_device>(tag); }
	running_machine &machine() { return m_machine.machine(); }
	const vexo_test::temp_dir &dir() const { return m_dir; }

private:
	// Declared before the machine, so it is destroyed after it and the mounted file's folder
	// outlives the cartridge.
	vexo_test::temp_dir m_dir;
	mini_machine m_machine;
};

// A missing file reads as "", which fails against the non-empty contents the tests expect.
std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct token_case
{
	// Null is allowed in the state name table, where it stands for no template at all.
	const char *templ;
	bool mounted;
	const char *expected;
};

TEST(ImageToken, ExpandsTheDeviceNameAfterTheTokenOnly)
{
	// The extension is cut from the last part first, then the token is replaced by the mounted
	// file's name without its own extension: "%g/%d_cart.png" becomes "%g/%d_cart" and then
	// "%g/game". The other tokens, %g and %i, are left for the caller. A second device token, or a
	// name with nothing mounted behind it, gives up the whole template for the fallback.
	token_case const cases[] = {
		{ "%g", true, "%g" },
		{ "%g/%d_cart", true, "%g/game" },
		{ "%g/%d_cart", false, "FALLBACK" },
		// the name of the device elsewhere in the template stays
		{ "cart/%d_cart", true, "cart/game" },
		{ "%d_cart/cart%i", true, "game/cart%i" },
		// the device name ends at the next "/" or "%"
		{ "%g/%d_cart%i", true, "%g/game%i" },
		{ "%g/%d_cart/%d_cart", true, "FALLBACK" },
		{ "%g/%d_carts", true, "FALLBACK" },
		{ "%g/%d_hard", true, "FALLBACK" },
		{ "%g/%d_", true, "FALLBACK" },
		// an extension is the last part's; a folder keeps its dots
		{ "states/%g.old", true, "states/%g" },
		{ "%g/%d_cart.png", true, "%g/game" },
		{ "a.b/%d_cart", true, "a.b/game" },
		{ "my.dir/%g/%i", true, "my.dir/%g/%i" },
		{ "v1.2/%g", true, "v1.2/%g" },
		{ "../esc/%i", true, "../esc/%i" },
		{ "a.png", true, "a" },
		{ "", true, "" },
	};
	token_machine mounted(true);
	token_machine empty(false);
	for (const token_case &c : cases)
	{
		running_machine &machine = c.mounted ? mounted.machine() : empty.machine();
		EXPECT_EQ(c.expected, expand_image_token(machine, c.templ, "FALLBACK")) << c.templ << (c.mounted ? " mounted" : " empty");
	}
}

TEST(ImageToken, NamesThatClimbOutOfTheirFolder)
{
	// Read from left to right, a name leaves once its ".." parts outnumber the folders before
	// them. "a/b/../../c" goes down two and up two and stays; "a/../../x" goes down one and up two
	// and leaves. A backslash separates like a slash, "." counts for nothing, and "..a" is an
	// ordinary name.
	struct { const char *name; bool leaves; } const cases[] = {
		{ "coh1002m/0000.png", false },
		{ "a/../b.png", false },
		{ "./a/./b", false },
		{ "a/b/../../c", false },
		{ "../x/0000.png", true },
		{ "a/../../x", true },
		{ "..", true },
		{ "a\\..\\..\\x", true },
		{ "..a/b", false },
		{ "", false },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.leaves, name_leaves_folder(c.name)) << c.name;
}

TEST(ImageToken, NamesOfSeveralCartridgesCarryTheirIndex)
{
	token_machine machine(false, 2);
	EXPECT_EQ("cart1", machine.cart("cart1").brief_instance_name());
	EXPECT_EQ("cartridge2", machine.cart("cart2").instance_name());
	// Only the second cartridge is filled, so the three lines below tell a mounted device, an
	// empty one and the bare name "cart" apart. With two cartridges that bare name finds no image
	// and gives the fallback.
	ASSERT_EQ(image_init_result::PASS, machine.cart("cart2").load(machine.dir().write("second.rom", "x")));
	EXPECT_EQ("%g/second", expand_image_token(machine.machine(), "%g/%d_cart2", "%g"));
	EXPECT_EQ("%g", expand_image_token(machine.machine(), "%g/%d_cart1", "%g"));
	EXPECT_EQ("%g", expand_image_token(machine.machine(), "%g/%d_cart", "%g"));
}

TEST(ImageToken, StateFolderNamesFillInTheSystem)
{
	// Here the expansion is followed by putting the system's name for each %g. Where the image
	// token cannot be resolved the result is the system's name alone, the same as for a null or
	// empty template.
	token_case const cases[] = {
		{ nullptr, true, "testsys" },
		{ "", true, "testsys" },
		{ "%g", true, "testsys" },
		{ "%g/%d_cart", true, "testsys/game" },
		{ "%g/%d_cart", false, "testsys" },
		{ "cart/%d_cart", true, "cart/game" },
		{ "%g/%d_cart/%d_cart", true, "testsys" },
		{ "states/%g.old", true, "states/testsys" },
		{ "%g.sta", true, "testsys" },
		{ "%g-%g", true, "testsys-testsys" },
	};
	token_machine mounted(true);
	token_machine empty(false);
	for (const token_case &c : cases)
	{
		running_machine &machine = c.mounted ? mounted.machine() : empty.machine();
		EXPECT_EQ(c.expected, machine.get_statename(c.templ)) << (c.templ ? c.templ : "(null)");
	}
}

} // namespace

namespace {

// The constructor below names the type, so it is declared before the class; the definition needs
// the complete class and follows it.
DECLARE_DEVICE_TYPE(TEST_NAMED_NVRAM, named_nvram_device)

class named_nvram_device : public device_t, public device_nvram_interface
{
public:
	named_nvram_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_NAMED_NVRAM, tag, owner, clock)
		, device_nvram_interface(mconfig, *this)
	{
	}

protected:
	void device_start() override { }
	void nvram_default() override { }
	void nvram_read(emu_file &) override { }
	void nvram_write(emu_file &file) override { file.write(contents.data(), u32(contents.size())); }

public:
	// What the next save writes for this device; empty until a test fills it.
	std::string contents;
};

DEFINE_DEVICE_TYPE(TEST_NAMED_NVRAM, named_nvram_device, "test_named_nvram", "Test Named NVRAM")

} // anonymous namespace

TEST(NvramNames, SystemBiosAndMountedImageFolders)
{
	vexo_test::temp_dir dir;
	mini_machine m([] (machine_config &config, device_t &)
		{
			// An owner is added before the device below it, and the colon in the tag gives the
			// place in the tree. In the file name that colon turns into an underscore.
			config.device_add("maincpu", TEST_NAMED_NVRAM, 0);
			config.device_add("maincpu:eeprom", TEST_NAMED_NVRAM, 0);
			config.device_add("cart1", TEST_CART, 0);
			config.device_add("cart1:save", TEST_NAMED_NVRAM, 0);
		});
	running_machine &machine = m.machine();
	device_t &eeprom = *m.root().subdevice("maincpu:eeprom");
	device_t &cartsave = *m.root().subdevice("cart1:save");

	EXPECT_EQ("testsys", machine.nvram_filename(m.root()));
	EXPECT_EQ("testsys/maincpu_eeprom", machine.nvram_filename(eeprom));
	EXPECT_EQ("testsys/cart1_save", machine.nvram_filename(cartsave));
	ASSERT_EQ(image_init_result::PASS, m.device<test_cart_device>("cart1").load(dir.write("game.bin", "x")));
	// The image's folder enters the name for a device below the mounted cartridge; the eeprom,
	// which hangs below maincpu, keeps its old name.
	EXPECT_EQ("testsys/game/cart1_save", machine.nvram_filename(cartsave));
	EXPECT_EQ("testsys/maincpu_eeprom", machine.nvram_filename(eeprom));

	// the second BIOS while the first is the default
	m.root().set_system_bios(2);
	// The selection counts from 1 but the suffix from 0, so BIOS 2 gives "_1". With the selection
	// back at 0 the suffix is gone.
	EXPECT_EQ("testsys_1/maincpu_eeprom", machine.nvram_filename(eeprom));
	EXPECT_EQ("testsys_1", machine.nvram_filename(m.root()));
	m.root().set_system_bios(0);
	EXPECT_EQ("testsys/maincpu_eeprom", machine.nvram_filename(eeprom));
}

// The machine sees no result of a device's own writes; what it checks is
// the close and the rename.
TEST(NvramNames, AFileThatCannotBeReplacedStaysAndTheTemporaryGoes)
{
	vexo_test::temp_dir dir;
	mini_machine m([] (machine_config &config, device_t &)
		{
			config.device_add("eeprom", TEST_NAMED_NVRAM, 0);
			config.device_add("flash", TEST_NAMED_NVRAM, 0);
		});
	m.options().set_value(OPTION_NVRAM_DIRECTORY, dir.path(), 151);
	m.options().set_value(OPTION_NVRAM_SAVE, 1, 151);
	m.device<named_nvram_device>("eeprom").contents = "first";
	m.device<named_nvram_device>("flash").contents = "flash";
	// a folder in the place of the eeprom's file
	std::filesystem::create_directories(dir / "testsys/eeprom");
	// Gives the folder contents, so the test can see that the failed replacement left them alone.
	dir.write("testsys/eeprom/keep", "kept");

	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	// One call saves both devices. The eeprom comes first and fails, so the flash file also shows
	// that the save went on after the failure.
	m.machine().nvram_save();
	EXPECT_EQ("Could not write NVRAM file testsys/eeprom\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	EXPECT_EQ("kept", read_file(dir / "testsys/eeprom/keep"));
	EXPECT_FALSE(std::filesystem::exists(dir / "testsys/eeprom.tmp"));
	// the other device's file is written all the same
	EXPECT_EQ("flash", read_file(dir / "testsys/flash"));
	EXPECT_FALSE(std::filesystem::exists(dir / "testsys/flash.tmp"));
}
