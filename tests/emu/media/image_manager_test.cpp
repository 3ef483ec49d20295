// The image manager: media mounted from the image options at start-up,
// finished after the devices start, written back into the options and the
// system INI at exit, and each device's folder kept in the configuration.
#include "emu_test_support.h"

#include "file_size_limit.h"
#include "image_test_devices.h"
#include "machine/config.h"
#include "media/image.h"
#include "media/softlist_dev.h"

#include "fatal_error_capture.h"
#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"
#include "zippath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using emu_test::machine_access;
using vexo_test::quote;

namespace {

// three cartridges (plain, must be loaded, reset on load), two floppy
// drives, a printer and a fixed hard disk; imgnone has no media at all
class image_system : public driver_device
{
public:
	using driver_device::driver_device;

	// The order fixes the numbers: cart, mcart and rcart come out as cartridge1, cartridge2 and
	// cartridge3, and the tests set options by those names. The printer and the hard disk stand
	// alone in their kind, so their names, printout and harddisk, carry no number.
	void configure(machine_config &config)
	{
		config.device_add("cart", TEST_CART, 0);
		config.device_add("mcart", TEST_MANDATORY_CART, 0);
		config.device_add("rcart", TEST_RESET_CART, 0);
		config.device_add("flop1", TEST_FLOPPY, 0);
		config.device_add("flop2", TEST_FLOPPY, 0);
		config.device_add("prn", TEST_PRINTER, 0);
		config.device_add("hdd", TEST_INTERNAL_DRIVE, 0);
	}

	// Adds no device on purpose, so that writing the INI can be tested apart from any media.
	void configure_none(machine_config &config) { (void)config; }

	// the system's own initialisation, which finds its media mounted
	void note_init() { s_cart_loads_at_init = dynamic_cast<test_image_device &>(*subdevice("cart")).loads; }

	// Static, so it outlives the machine and keeps the value of the last imgsys start. A test that
	// reads it puts it back to -1 first; -1 then means the initialisation did not run, while 0
	// would mean it ran before the cartridge was loaded.
	static inline int s_cart_loads_at_init = -1;
};

} // anonymous namespace

namespace {

// a cartridge slot and a hard disk taking items of the list "imglist"
class softlist_image_system : public driver_device
{
public:
	// The finder is optional because nothing in configure makes a share called "swdata". A machine
	// without a hard disk item still starts, and m_swdata stays unfilled.
	softlist_image_system(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
		, m_swdata(*this, "swdata")
	{
	}

	// With one cartridge and one hard disk, neither instance name is numbered: the options are
	// "cartridge" and "harddisk", not "cartridge1".
	void configure(machine_config &config)
	{
		config.device_add("cart", TEST_CART, 0);
		config.device_add("hdd", TEST_HARDDISK, 0);
		// device_add hands back the base device, hence the cast; a wrong type would throw here.
		// The list name has to agree with hash/imglist.xml and with the folder roms/imglist that
		// write_software makes.
		dynamic_cast<software_list_device &>(config.device_add("list", SOFTWARE_LIST, 0)).set_list_name("imglist");
	}

	// a system copies a region of the mounted item during its start, while
	// state registration is open
	void copy_region()
	{
		device_image_interface *hdd = nullptr;
		subdevice("hdd")->interface(hdd);
		// The result is recorded rather than checked, because the same system is also started with
		// nothing in its hard disk.
		s_copied = hdd->load_software_region("rgn", m_swdata);
	}

	optional_shared_ptr<u8> m_swdata;
	static inline bool s_copied = false;
};

} // anonymous namespace

// The first argument names the driver object (driver_imgsl and so on) and also the files of the
// system: imgsys reads and writes imgsys.ini and imgsys.cfg.
SYSTEM_DRIVER(imgsl, 0, "2024", "Vexo", softlist_image_system, configure, nullptr, copy_region, nullptr, machine_flags::NONE, "Software Image System", __FILE__)
SYSTEM_DRIVER(imgsys, 0, "2024", "Vexo", image_system, configure, nullptr, note_init, nullptr, machine_flags::NONE, "Image System", __FILE__)
SYSTEM_DRIVER(imgnone, 0, "2024", "Vexo", image_system, configure_none, nullptr, empty_init, nullptr, machine_flags::NONE, "Imageless System", __FILE__)

namespace {

// Binary mode keeps line ends and the byte-order mark as they are on disk. A file that cannot be
// opened gives "", so a check that some text is absent would pass on a missing file; test for
// existence first.
std::string file_bytes(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One system with its own folders, options and machine. The order of use is: construct, set
// options and device results, start, then exit if the test is about the end of a run. The devices
// exist from construction on, the machine from the first call of machine().
class image_rig
{
public:
	explicit image_rig(const game_driver &driver = driver_imgsys)
		: m_driver(driver)
		, m_manager(m_options, m_osd)
	{
		set(OPTION_INIPATH, m_dir.file("ini"));
		set(OPTION_CFG_DIRECTORY, m_dir.file("cfg"));
		// write_config does not make a missing folder: AFailedIniWriteKeepsTheOldFile expects it
		// to return 1 for an absent one. The cfg folder needs no such help, since saving the
		// configuration creates it.
		std::filesystem::create_directories(m_dir.file("ini"));
		// the list device takes its path when the configuration is built
		set(OPTION_HASHPATH, m_dir.file("hash"));
		set(OPTION_MEDIAPATH, m_dir.file("roms"));
		m_options.set_system_name(driver.name);
		m_config = std::make_unique<machine_config>(m_driver, m_options);
	}
	// the devices keep pointers into the machine until they stop
	~image_rig()
	{
		// Without a machine nothing was started, and after exit the exit notifiers have already
		// run, so stopping here would be a second stop.
		if (!m_machine || m_exited)
			return;
		for (device_t &device : device_iterator(m_config->root_device()))
		{
			// A failed start may leave some devices started or none. Stopping acts on the whole
			// machine, so the first started device decides and the loop ends there.
			if (device.started())
			{
				machine_access::stop(*m_machine);
				break;
			}
		}
	}

	// Setting an option again replaces the earlier value, which the slot table relies on. An image
	// option that the exit has written back no longer changes through this call.
	void set(const char *name, const std::string &value) { m_options.set_value(name, value, 151); }
	emu_options &options() { return m_options; }
	const vexo_test::temp_dir &dir() const { return m_dir; }
	// Looks in the configuration, not in the machine, so it works before start; that is how a test
	// makes a device fail. The tag must be one that the driver's configure added.
	test_image_device &dev(const char *tag) { return dynamic_cast<test_image_device &>(*m_config->root_device().subdevice(tag)); }
	// Built on first use, so that a test can set its options after constructing the rig and before
	// the machine sees them.
	running_machine &machine()
	{
		if (!m_machine)
			m_machine = std::make_unique<running_machine>(*m_config, m_manager);
		return *m_machine;
	}

	// the start's fatal text, "" when it started
	std::string start(int *exit_code = nullptr)
	{
		vexo_test::expected_fatal_errors quiet;
		try
		{
			machine_access::start(machine());
			// Reached only when start-up returns; a fatal error skips it. Exceptions of other
			// types are not caught and fail the test.
			machine_access::set_phase(machine(), machine_phase::RUNNING);
		}
		catch (const emu_fatalerror &error)
		{
			// Written on failure alone. Callers preset their variable to 0, so a 4 found
			// afterwards came from the error.
			if (exit_code)
				*exit_code = error.exit_code();
			return error.what();
		}
		// Comparing with "" rather than returning a bool makes a failed ASSERT_EQ print the reason
		// the machine did not start.
		return std::string();
	}
	// what the end of a run does first
	void exit()
	{
		machine_access::set_phase(machine(), machine_phase::EXIT);
		machine().call_notifiers(MACHINE_NOTIFY_EXIT);
		// Set last: if a notifier throws, the destructor still stops the devices.
		m_exited = true;
	}
	std::string ini() const { return m_dir.file("ini/") + m_driver.name + ".ini"; }

private:
	// Members are destroyed in reverse order, so the machine goes before the configuration,
	// manager and options it was built from, and the folder goes last. The manager takes the
	// options and the OS layer, so both stand above it.
	vexo_test::temp_dir m_dir{ "image" };
	const game_driver &m_driver;
	emu_options m_options;
	emu_test::null_osd m_osd;
	machine_manager m_manager;
	std::unique_ptr<machine_config> m_config;
	std::unique_ptr<running_machine> m_machine;
	bool m_exited = false;
};

TEST(ImageManager, InstanceNamesOfTheSystem)
{
	// No start is needed, as the names are settled with the configuration. Numbers count within a
	// kind: flop2 is the fifth device but the second floppy drive, hence floppydisk2.
	image_rig rig;
	struct name_case
	{
		const char *tag;
		const char *instance;
	};
	for (const name_case &c : { name_case{ "cart", "cartridge1" }, name_case{ "mcart", "cartridge2" }, name_case{ "rcart", "cartridge3" },
			name_case{ "flop2", "floppydisk2" }, name_case{ "prn", "printout" }, name_case{ "hdd", "harddisk" } })
		EXPECT_EQ(c.instance, rig.dev(c.tag).instance_name()) << c.tag;
}

TEST(ImageManager, OptionsMountAtStartAndFinishAfterTheDevices)
{
	image_rig rig;
	std::string const game = rig.dir().write("game.bin", "game");
	std::string const disk = rig.dir().write("disk.dsk", "disk");
	rig.set("cartridge1", game);
	// The second drive's option answers to flop2 as well as floppydisk2; this test goes in by the
	// short name, the exit test by the long one.
	rig.set("flop2", disk);
	image_system::s_cart_loads_at_init = -1;
	ASSERT_EQ("", rig.start());
	EXPECT_EQ(1, rig.dev("cart").loads);
	// One load seen by the system's initialisation and still one after start-up: the cartridge was
	// mounted before the initialisation ran, and finishing did not load it again.
	EXPECT_EQ(1, image_system::s_cart_loads_at_init);
	EXPECT_EQ(game, rig.dev("cart").image_name());
	EXPECT_EQ("RS", rig.dev("cart").hash().hash_types());
	EXPECT_EQ(1, rig.dev("flop2").loads);
	EXPECT_FALSE(rig.dev("flop2").is_readonly());
	EXPECT_FALSE(rig.dev("flop1").exists());
}

TEST(ImageManager, AMissingFileEndsTheStartAndEmptiesTheOption)
{
	// The option is emptied in both rounds; writeconfig decides only whether an INI appears. When
	// it does, it must not name the missing file, or the next start would fail on it again.
	for (bool const writeconfig : { false, true })
	{
		SCOPED_TRACE(writeconfig);
		image_rig rig;
		std::string const missing = rig.dir().file("none.bin");
		rig.set("cartridge1", missing);
		rig.set(OPTION_WRITECONFIG, writeconfig ? "1" : "0");
		int code = 0;
		EXPECT_EQ("Device Test Cartridge load (-cartridge1 " + missing + ") failed: File not found", rig.start(&code));
		EXPECT_EQ(4, code);
		EXPECT_EQ("", rig.options().image_option("cartridge1").value());
		EXPECT_EQ(0, rig.dev("cart").loads);
		EXPECT_EQ(writeconfig, std::filesystem::exists(rig.ini()));
		if (writeconfig)
		{
			EXPECT_EQ(std::string::npos, file_bytes(rig.ini()).find(missing));
		}
	}
}

TEST(ImageManager, APrinterCreatesTheFileItIsGiven)
{
	image_rig rig;
	// file only forms a path, where write would make the file, so the existence check below proves
	// that the device created it.
	std::string const output = rig.dir().file("paper.prn");
	rig.set("printout", output);
	ASSERT_EQ("", rig.start());
	EXPECT_TRUE(std::filesystem::exists(output));
	EXPECT_EQ(1, rig.dev("prn").creates);
	EXPECT_TRUE(rig.dev("prn").is_created());
}

TEST(ImageManager, AFailingFinishEndsTheStartAfterWritingBack)
{
	image_rig rig;
	std::string const game = rig.dir().write("game.bin", "game");
	std::string const disk = rig.dir().write("disk.dsk", "disk");
	rig.set("cartridge1", game);
	rig.set("floppydisk1", disk);
	// The devices already exist, so the failure can be planted before the start. The cartridge
	// mounts, the floppy drive then fails to finish, the options are written back, and last the
	// cartridge is unloaded, which the checks below follow in turn.
	rig.dev("flop1").result = image_init_result::FAIL;
	rig.dev("flop1").fail_message = "Bad tracks";
	int code = 0;
	// the file at fault is named before the device's reason
	EXPECT_EQ("Device Test Floppy Drive load failed: " + disk + ": Bad tracks", rig.start(&code));
	EXPECT_EQ(4, code);
	// every image was written back, then unloaded
	EXPECT_EQ(game, rig.options().image_option("cartridge1").value());
	EXPECT_EQ(1, rig.dev("cart").unloads);
	EXPECT_FALSE(rig.dev("cart").exists());
}

TEST(ImageManager, ExitWritesTheMountedMediaBack)
{
	image_rig rig;
	std::string const game = rig.dir().write("game.bin", "game");
	std::string const disk = rig.dir().write("disk.dsk", "disk");
	rig.set("cartridge1", game);
	rig.set(OPTION_WRITECONFIG, "1");
	ASSERT_EQ("", rig.start());
	// Mounted by hand during the run, with no option behind it, so the value expected after exit
	// can only have come from the device. The cartridge goes the other way: it had an option, is
	// unloaded, and must leave the option empty.
	ASSERT_EQ(image_init_result::PASS, rig.dev("flop2").load(disk));
	rig.dev("cart").unload();

	rig.exit();
	EXPECT_EQ("", rig.options().image_option("cartridge1").value());
	EXPECT_EQ(disk, rig.options().image_option("floppydisk2").value());
	EXPECT_EQ(1, rig.dev("flop2").unloads);
	// pinned: later INI or command-line values do not replace it
	rig.set("floppydisk2", "other.dsk");
	EXPECT_EQ(disk, rig.options().image_option("floppydisk2").value());

	std::string const ini = file_bytes(rig.ini());
	EXPECT_NE(std::string::npos, ini.find("floppydisk2               " + disk + "\n")) << ini;
	// The fixed hard disk has an instance name but gets no line in the INI.
	EXPECT_EQ(std::string::npos, ini.find("harddisk")) << ini;
}

TEST(ImageManager, AResetOnLoadDeviceKeepsItsPendingPathAndLosesAStaleOne)
{
	image_rig rig;
	std::string const game = rig.dir().write("game.bin", "game");
	ASSERT_EQ("", rig.start());
	test_image_device &rcart = rig.dev("rcart");

	// PASS here means that the request was accepted, not that the file is mounted: the load count
	// stays 0 and a machine event is pending, while the path waits in the option.
	EXPECT_EQ(image_init_result::PASS, rcart.load(game));
	EXPECT_FALSE(rcart.exists());
	EXPECT_EQ(0, rcart.loads);
	EXPECT_TRUE(rcart.is_reset_and_loading());
	EXPECT_TRUE(rig.machine().scheduled_event_pending());
	EXPECT_EQ(game, rig.options().image_option("cartridge3").value());
	// Writing back empties the option of a device with nothing mounted. A device waiting for its
	// reset must be exempt, or the path would be lost before it is used.
	rig.machine().image().options_extract();
	EXPECT_EQ(game, rig.options().image_option("cartridge3").value());

	// another run's device, empty, with a value nobody mounted
	image_rig stale;
	ASSERT_EQ("", stale.start());
	// Put in after the start, so no mount was tried. The device is empty and not waiting for a
	// reset, so the exit clears the value.
	stale.options().image_option("cartridge3").specify(std::string("stale.bin"), false);
	stale.exit();
	EXPECT_EQ("", stale.options().image_option("cartridge3").value());
}

TEST(ImageManager, WithoutMediaTheIniIsStillWritten)
{
	image_rig rig(driver_imgnone);
	rig.set(OPTION_WRITECONFIG, "1");
	// The INI is written at exit, so both the start and the exit below are needed before the file
	// is looked for.
	ASSERT_EQ("", rig.start());
	rig.exit();
	EXPECT_TRUE(std::filesystem::exists(rig.ini()));
	// written as text, so with the byte-order mark of the file layer
	EXPECT_EQ("\xEF\xBB\xBF" + rig.options().output_ini(), file_bytes(rig.ini()));
}

TEST(ImageManager, AFailedIniWriteKeepsTheOldFile)
{
	image_rig rig;
	std::string const old = "# the user's own settings\n";
	rig.dir().write("ini/imgsys.ini", old);
	{
		// The limit and the capture last for this block alone; the write to named.ini further down
		// has to succeed, so the limit must be gone by then.
		emu_test::file_size_limit limit(64);
		osd_output_capture capture;
		// 1 reports failure and 0 success. After a failure the old INI is unchanged and no .tmp
		// file stays beside it.
		EXPECT_EQ(1, image_manager::write_config(rig.options(), nullptr, &driver_imgsys));
	}
	EXPECT_EQ(old, file_bytes(rig.ini()));
	EXPECT_FALSE(std::filesystem::exists(rig.ini() + ".tmp"));

	// A given file name is used as it stands within the INI path, and then no driver is needed;
	// with a null name the driver's name makes the file name.
	EXPECT_EQ(0, image_manager::write_config(rig.options(), "named.ini", nullptr));
	EXPECT_EQ("\xEF\xBB\xBF" + rig.options().output_ini(), file_bytes(rig.dir().file("ini/named.ini")));
	// no folder of the path takes it
	rig.set(OPTION_INIPATH, rig.dir().file("absent"));
	EXPECT_EQ(1, image_manager::write_config(rig.options(), nullptr, &driver_imgsys));
	EXPECT_FALSE(std::filesystem::exists(rig.dir().file("absent")));
}

std::string xpath(const std::string &file, const std::string &expression)
{
	// Errors are merged into the output, so an expression that matches nothing shows up as text in
	// the failed comparison. Quoting keeps the brackets and quotes of the expression from the
	// shell.
	std::string result = vexo_test::run_command("xmllint --xpath " + quote(expression) + ' ' + quote(file) + " 2>&1");
	if (!result.empty() && (result.back() == '\n'))
		result.pop_back();
	return result;
}

TEST(ImageManager, EveryDevicesFolderIsSavedInTheConfiguration)
{
	image_rig rig;
	std::string const disk = rig.dir().write("disk.dsk", "disk");
	ASSERT_EQ("", rig.start());
	ASSERT_EQ(image_init_result::PASS, rig.dev("flop1").load(disk));
	rig.machine().configuration().save_settings();

	std::string const cfg = rig.dir().file("cfg/imgsys.cfg");
	ASSERT_TRUE(vexo_test::run("xmllint --noout " + quote(cfg) + " 2>&1").ok()) << file_bytes(cfg);
	// xmllint prints each attribute with a leading space on a line of its own. All seven devices
	// are listed in the order they were added, six of them with nothing mounted.
	EXPECT_EQ(" instance=\"cartridge1\"\n instance=\"cartridge2\"\n instance=\"cartridge3\"\n instance=\"floppydisk1\"\n"
			" instance=\"floppydisk2\"\n instance=\"printout\"\n instance=\"harddisk\"",
			xpath(cfg, "//image_directories/device/@instance"));
	EXPECT_EQ(util::zippath_parent(disk), xpath(cfg, "string(//image_directories/device[@instance='floppydisk1']/@directory)"));
	// a folder never set up is set up for the file
	EXPECT_NE("", xpath(cfg, "string(//image_directories/device[@instance='printout']/@directory)"));
}

TEST(ImageManager, TheConfigurationGivesTheFoldersBack)
{
	image_rig rig;
	std::filesystem::create_directories(rig.dir().file("cfg"));
	// The entries cover the reading rules. Of two for one instance the later wins, so floppydisk1
	// gets /last. An empty or absent instance, an element other than device and an entry with no
	// directory change nothing. Names are compared with case, so FLOPPYDISK2 does not reach the
	// second drive. An unknown attribute does no harm, so cartridge1 gets /cart.
	rig.dir().write("cfg/imgsys.cfg",
			"<?xml version=\"1.0\"?>\n<vexoconfig version=\"10\">\n<system name=\"imgsys\">\n<image_directories>\n"
			"<device instance=\"floppydisk1\" directory=\"/first\"/>\n"
			"<device instance=\"floppydisk1\" directory=\"/last\"/>\n"
			"<device instance=\"\" directory=\"/nobody\"/>\n"
			"<device directory=\"/nobody\"/>\n"
			"<device instance=\"printout\"/>\n"
			"<device instance=\"FLOPPYDISK2\" directory=\"/case\"/>\n"
			"<other instance=\"cartridge1\" directory=\"/other\"/>\n"
			"<device instance=\"cartridge1\" directory=\"/cart\" extra=\"1\"/>\n"
			"</image_directories>\n</system>\n</vexoconfig>\n");
	// The software path is the folder a device falls back on when the configuration gives it none,
	// as flop2 and prn show below.
	rig.set(OPTION_SWPATH, rig.dir().path());
	ASSERT_EQ("", rig.start());
	(void)rig.machine().configuration().load_settings();
	EXPECT_EQ("/last", rig.dev("flop1").working_directory());
	EXPECT_EQ("/cart", rig.dev("cart").working_directory());
	EXPECT_EQ(rig.dir().path(), rig.dev("flop2").working_directory());
	EXPECT_EQ(rig.dir().path(), rig.dev("prn").working_directory());
}

// imglist: game's file in its folder, lost's file missing, twofiles with a
// second area whose file is missing, disk as a ROM region of the hard disk
void write_software(const vexo_test::temp_dir &dir)
{
	// Call this before the start. It may follow the rig's construction, because building the
	// configuration takes the path of the lists and does not need the files yet.
	std::filesystem::create_directories(dir.file("hash"));
	std::filesystem::create_directories(dir.file("roms/imglist/game"));
	std::filesystem::create_directories(dir.file("roms/imglist/twofiles"));
	std::filesystem::create_directories(dir.file("roms/imglist/disk"));
	dir.write("roms/imglist/game/game.bin", "0123456789abcdef");
	dir.write("roms/imglist/twofiles/game.bin", "0123456789abcdef");
	dir.write("roms/imglist/disk/rgn.bin", "ROMREGIONBYTES!!");
	// Shared by three items, so it must fit the 16 bytes written to game.bin above in size and
	// both checksums. The item "slotted" has no folder, as it is asked for its slot and never
	// loaded.
	std::string const game_rom = "<rom name=\"game.bin\" size=\"16\" crc=\"68c4f033\" sha1=\"fe5567e8d769550852182cdf69d74bb16dff8e29\"/>";
	std::string const texts = "<description>D</description><year>1990</year><publisher>P</publisher>";
	dir.write("hash/imglist.xml", "<softwarelist name=\"imglist\" description=\"Image list\">\n"
			"<software name=\"game\">" + texts + "<part name=\"cart\" interface=\"testcart\"><dataarea name=\"rom\" size=\"16\">" + game_rom + "</dataarea></part></software>\n"
			"<software name=\"slotted\">" + texts + "<part name=\"cart\" interface=\"testcart\"><feature name=\"slot\" value=\"rom_mbc\"/>"
				"<dataarea name=\"rom\" size=\"16\">" + game_rom + "</dataarea></part></software>\n"
			"<software name=\"lost\">" + texts + "<part name=\"cart\" interface=\"testcart\"><dataarea name=\"rom\" size=\"16\">"
				"<rom name=\"lost.bin\" size=\"16\" crc=\"68c4f033\" sha1=\"fe5567e8d769550852182cdf69d74bb16dff8e29\"/></dataarea></part></software>\n"
			"<software name=\"twofiles\">" + texts + "<part name=\"cart\" interface=\"testcart\"><dataarea name=\"rom\" size=\"16\">" + game_rom + "</dataarea>"
				"<dataarea name=\"extra\" size=\"16\"><rom name=\"lost.bin\" size=\"16\" crc=\"68c4f033\"/></dataarea></part></software>\n"
			"<software name=\"disk\">" + texts + "<part name=\"hd\" interface=\"testhdd\"><dataarea name=\"rgn\" size=\"16\">"
				"<rom name=\"rgn.bin\" size=\"16\" crc=\"9dc48ef2\" sha1=\"29ecbc7fb394cff249cce6ff76b9bc444d210c29\"/></dataarea></part></software>\n"
			"</softwarelist>\n");
}

TEST(ImageManager, SoftwareItemsMountFromTheOptions)
{
	image_rig rig(driver_imgsl);
	write_software(rig.dir());
	// One value names the item alone, the other its list as well; both are found, and the
	// write-back further down completes each with list and part.
	rig.set("cartridge", "game");
	rig.set("harddisk", "imglist:disk");
	softlist_image_system::s_copied = false;
	ASSERT_EQ("", rig.start());

	test_image_device &cart = rig.dev("cart");
	EXPECT_TRUE(cart.loaded_through_softlist());
	EXPECT_EQ("game", cart.full_software_name());
	EXPECT_EQ(1, cart.loads);
	// head holds the first bytes read through the mounted image, so this shows that the item's own
	// file was opened.
	EXPECT_EQ(std::vector<u8>({ '0', '1', '2', '3' }), cart.head);

	// the hard disk's item is a ROM region below it
	test_image_device &hdd = rig.dev("hdd");
	EXPECT_TRUE(hdd.loaded_through_softlist());
	ASSERT_NE(nullptr, hdd.get_software_region("rgn"));
	EXPECT_EQ("ROMREGIONBYTES!!", std::string(reinterpret_cast<const char *>(hdd.get_software_region("rgn")), 16));
	EXPECT_EQ(16U, hdd.get_software_region_length("rgn"));
	EXPECT_EQ(nullptr, hdd.get_software_region("nosuch"));
	EXPECT_EQ(0U, hdd.get_software_region_length("nosuch"));

	// the system's copy is memory of its own, registered for the state
	auto &system = dynamic_cast<softlist_image_system &>(rig.machine().root_device());
	EXPECT_TRUE(softlist_image_system::s_copied);
	ASSERT_EQ(16U, system.m_swdata.bytes());
	// Different addresses with equal bytes: the system holds a copy and not a pointer into the
	// device's region.
	EXPECT_NE(hdd.get_software_region("rgn"), system.m_swdata.target());
	EXPECT_EQ("ROMREGIONBYTES!!", std::string(reinterpret_cast<const char *>(system.m_swdata.target()), 16));
	optional_shared_ptr<u8> none(system, "none");
	EXPECT_FALSE(hdd.load_software_region("nosuch", none));
	EXPECT_EQ(nullptr, none.target());

	// the option goes back as list:item:part
	rig.machine().image().options_extract();
	EXPECT_EQ("imglist:game:cart", rig.options().image_option("cartridge").value());
	EXPECT_EQ("imglist:disk:hd", rig.options().image_option("harddisk").value());

	// unmounted, the region outlives the part: no bytes, but a length
	hdd.unload();
	EXPECT_FALSE(hdd.loaded_through_softlist());
	EXPECT_EQ(nullptr, hdd.get_software_region("rgn"));
	EXPECT_EQ(16U, hdd.get_software_region_length("rgn"));
}

TEST(ImageManager, AValueThatIsNoItemIsTriedAsAFile)
{
	image_rig rig(driver_imgsl);
	write_software(rig.dir());
	// Same name as the item's file but other contents, so head tells which of the two was opened:
	// "file" from here, "0123" from the list.
	std::string const file = rig.dir().write("game.bin", "file");
	rig.set("cartridge", file);
	ASSERT_EQ("", rig.start());
	EXPECT_FALSE(rig.dev("cart").loaded_through_softlist());
	EXPECT_EQ(file, rig.dev("cart").image_name());
	EXPECT_EQ(std::vector<u8>({ 'f', 'i', 'l', 'e' }), rig.dev("cart").head);
}

TEST(ImageManager, AnItemThatFailsEndsTheStartWithTheFileError)
{
	// an item whose file is missing and a name of no item both fall back on
	// a file of that name, whose error is the one reported
	for (const char *value : { "lost", "nosuch", "imglist:nosuch" })
	{
		SCOPED_TRACE(value);
		image_rig rig(driver_imgsl);
		write_software(rig.dir());
		rig.set("cartridge", value);
		int code = 0;
		std::string message;
		{
			// The capture ends with this block, so it swallows what the start prints and nothing
			// from the checks.
			osd_output_capture quiet;
			message = rig.start(&code);
		}
		EXPECT_EQ(std::string("Device Test Cartridge load (-cartridge ") + value + ") failed: File not found", message);
		EXPECT_EQ(4, code);
		EXPECT_FALSE(rig.dev("cart").loaded_through_softlist());
		EXPECT_EQ(0, rig.dev("cart").loads);
		// No unload either: the device never held an image, so there was nothing to take back.
		EXPECT_EQ(0, rig.dev("cart").unloads);
		EXPECT_EQ("", rig.options().image_option("cartridge").value());
	}
}

TEST(ImageManager, AnAreaWhoseFileIsMissingKeepsTheEarlierFile)
{
	image_rig rig(driver_imgsl);
	write_software(rig.dir());
	rig.set("cartridge", "twofiles");
	// The item "lost" fails for the same missing file. The difference is that here an earlier area
	// had opened its file, and that is enough to mount the item.
	ASSERT_EQ("", rig.start());
	test_image_device &cart = rig.dev("cart");
	EXPECT_TRUE(cart.loaded_through_softlist());
	// read through the mounted file after the second area's open failed
	EXPECT_EQ(std::vector<u8>({ '0', '1', '2', '3' }), cart.head);
	EXPECT_EQ(16U, cart.image_core_file().size());
}

TEST(ImageManager, TheDefaultSlotComesFromTheMountedItem)
{
	image_rig rig(driver_imgsl);
	write_software(rig.dir());
	struct slot_case
	{
		const char *value;
		const char *default_slot;
		const char *expected;
	};
	// Columns are the option's value, the caller's default and the result. An empty option gives
	// "" even with a default. An item that names a slot wins over the default; one without, an
	// unknown item or a plain path gives the default, and a null default then comes back as "".
	slot_case const cases[] = {
		{ "", "std", "" },
		{ "game", "std", "std" },
		{ "slotted", "std", "rom_mbc" },
		{ "imglist:slotted:cart", nullptr, "rom_mbc" },
		{ "nosuch", "std", "std" },
		{ "game", nullptr, "" },
		{ "/some/file.bin", "std", "std" },
	};
	// The machine is never started: the answer comes from the option's current value, so one rig
	// serves all rows.
	for (const slot_case &c : cases)
	{
		rig.set("cartridge", c.value);
		EXPECT_EQ(c.expected, rig.dev("cart").software_get_default_slot(c.default_slot)) << c.value;
	}
	// the hard disk's interface list is empty, so any part of the item fits it
	rig.set("harddisk", "slotted");
	EXPECT_EQ("rom_mbc", rig.dev("hdd").software_get_default_slot("std"));
}

} // anonymous namespace
