// The fixture systems of the software list tests.
#include "softlist_fixture.h"

#include "device/driver.h"
#include "device/gamedrv.h"
#include "image_test_devices.h"
#include "machine/drivenum.h"

#include "emuinfo.h"
#include "machine_access.h"

#include "osd_output_capture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

// Builds the machines the software list tests run on and the helpers that drive them. The sl_state
// methods each fill a machine_config with slots and lists, and the system records below tie a
// system name to one of them. A test writes list files through list_dir, then either builds a
// fixture_config, which looks the system up by name, or calls run_verb, which runs a whole command
// line against the same folder. Both take the hash path from list_dir, so a list must be written
// before the code that reads it runs.
DECLARE_DEVICE_TYPE(TEST_COMBO_DRIVE, sl_combo_drive_device)

// a drive taking floppy parts and cartridge parts
class sl_combo_drive_device : public test_image_device
{
public:
	// The last string names two part interfaces, so this one drive can take a testflop part as
	// well as a testcart part.
	static constexpr test_image_traits COMBO_TRAITS{ IO_FLOPPYDISK, true, false, false, false, false, "dsk,bin", "testflop,testcart" };

	sl_combo_drive_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: test_image_device(mconfig, TEST_COMBO_DRIVE, tag, owner, clock, COMBO_TRAITS)
	{
	}

	const software_list_loader &get_software_list_loader() const override { return image_software_list_loader::instance(); }
};

DEFINE_DEVICE_TYPE(TEST_COMBO_DRIVE, sl_combo_drive_device, "sl_combo", "Test Combo Drive")

software_list_device &add_list(machine_config &config, const char *tag, const char *name)
{
	// The reference cast throws std::bad_cast if the added device is not a software list. The list
	// is returned so that a caller can chain further settings, as slsys does with the list type.
	return dynamic_cast<software_list_device &>(config.device_add(tag, SOFTWARE_LIST, 0)).set_list_name(name);
}

class sl_state : public driver_device
{
public:
	sl_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void slsys(machine_config &config)
	{
		// When combo holds an item that requires a testcart item, both cart slots are free. The
		// mount tests expect cart1 to receive it and cart2 to stay empty, so keep these tags and
		// their order.
		config.device_add("cart1", TEST_CART, 0);
		config.device_add("combo", TEST_COMBO_DRIVE, 0);
		config.device_add("cart2", TEST_CART, 0);
		add_list(config, "carts", "slcarts");
		add_list(config, "flops", "slflops").set_list_type(LIST_COMPATIBLE);
	}

	void slother(machine_config &config)
	{
		config.device_add("cart", TEST_CART, 0);
		add_list(config, "carts", "slcarts");
		add_list(config, "extra", "slextra");
	}

	// The SLCOMPAT_SYSTEM_DRIVER records use this configuration too, so a change here reaches the
	// hash look-up systems as well as slbare.
	void slbare(machine_config &config)
	{
		config.device_add("cart", TEST_CART, 0);
	}
};

} // anonymous namespace

// a system record that names the system it is compatible with
#define SLCOMPAT_SYSTEM_DRIVER(Name, Parent, Compatible, FullName) \
		constinit emu::detail::device_type_impl_base system_type_##Name{ \
				emu::detail::driver_tag_struct<sl_state>{}, #Name, FullName, __FILE__ }; \
		extern const game_driver driver_##Name; \
		constinit const game_driver driver_##Name{ \
				system_type_##Name, #Parent, "2024", "Vexo", \
				[] (machine_config &config, device_t &owner) { static_cast<sl_state &>(owner).slbare(config); }, \
				nullptr, [] (device_t &) { }, nullptr, Compatible, nullptr, machine_flags::NONE, #Name };

// hash file look-ups: hsclone is a clone of hsparent compatible with
// hscompat; hsloopa and hsloopb are each other's compatible system, and
// hsloopb a clone of hsloopa
SLCOMPAT_SYSTEM_DRIVER(hsown, 0, nullptr, "Hash Own")
SLCOMPAT_SYSTEM_DRIVER(hsparent, 0, nullptr, "Hash Parent")
SLCOMPAT_SYSTEM_DRIVER(hscompat, 0, nullptr, "Hash Compatible")
SLCOMPAT_SYSTEM_DRIVER(hsclone, hsparent, "hscompat", "Hash Clone")
SLCOMPAT_SYSTEM_DRIVER(hsbroken, 0, nullptr, "Hash Broken")
SLCOMPAT_SYSTEM_DRIVER(hsloopa, 0, "hsloopb", "Hash Loop A")
SLCOMPAT_SYSTEM_DRIVER(hsloopb, hsloopa, "hsloopa", "Hash Loop B")

SYSTEM_DRIVER(slsys, 0, "2024", "Vexo", sl_state, slsys, nullptr, empty_init, nullptr, machine_flags::NONE, "Software List System", __FILE__)
SYSTEM_DRIVER(slother, 0, "2024", "Vexo", sl_state, slother, nullptr, empty_init, nullptr, machine_flags::NONE, "Other Software List System", __FILE__)
SYSTEM_DRIVER(slbare, 0, "2024", "Vexo", sl_state, slbare, nullptr, empty_init, nullptr, machine_flags::NONE, "Bare Software List System", __FILE__)

namespace softlist_test {

list_dir::list_dir()
{
	// The folder is made up front, so hash_path() names an existing folder even when a test writes
	// no list.
	std::filesystem::create_directories(m_dir / "hash");
}

std::string list_dir::write_list(const std::string &name, const std::string &text) const
{
	return m_dir.write("hash/" + name + ".xml", text);
}

fixture_config::fixture_config(const list_dir &dir, const char *system)
{
	// Set before the configuration is built from m_options, so that the construction already sees
	// the test's hash path.
	m_options.set_value(OPTION_HASHPATH, dir.hash_path(), 151);
	int const index = driver_list::find(system);
	// A negative index means the name is unknown. It must not reach driver_list::driver, so a
	// mistyped system name ends in an exception that names it.
	if (index < 0)
		throw std::logic_error(std::string("no fixture system ") + system);
	m_config = std::make_unique<machine_config>(driver_list::driver(index), m_options);
}

software_list_device &fixture_config::list(const char *tag)
{
	// An absent tag and a tag of another kind of device both give null here, and both end in the
	// exception below.
	software_list_device *const result = dynamic_cast<software_list_device *>(m_config->root_device().subdevice(tag));
	if (!result)
		throw std::logic_error(std::string("no list device ") + tag);
	return *result;
}

} // namespace softlist_test

namespace softlist_test {

std::string read_file(const std::string &path)
{
	// A file that can't be opened gives an empty string, the same as an empty file.
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

verb_result run_verb(const list_dir &dir, const std::vector<std::string> &words)
{
	// The first word stands for the program name. The caller's words follow it and the path
	// options come last.
	std::vector<std::string> args{ "vexo" };
	args.insert(args.end(), words.begin(), words.end());
	for (const char *option : { "-hashpath", "-inipath", "-homepath", "-pluginspath" })
	{
		args.emplace_back(option);
		// The option is made a std::string because comparing two char pointers would compare
		// addresses, not text.
		args.emplace_back(std::string(option) == "-hashpath" ? dir.hash_path() : dir.dir().path());
	}
	std::string const capture = dir.dir() / "stdout.txt";
	// Text still buffered from earlier would otherwise be written into the capture file once
	// descriptor 1 is switched.
	std::fflush(stdout);
	std::cout.flush();
	int const saved = ::dup(1);
	// Opening with "wb" empties the file, so a second run in the same folder doesn't return the
	// first run's output.
	std::FILE *const file = std::fopen(capture.c_str(), "wb");
	::dup2(::fileno(file), 1);
	emu_options options;
	emu_test::null_osd osd;
	osd_output_capture errors(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	int const status = emulator_info::start_frontend(options, osd, args);
	// Both buffers must be emptied while descriptor 1 still points at the file, or the tail of the
	// output would go to the real standard output and be missing from the result.
	std::cout.flush();
	std::fflush(stdout);
	::dup2(saved, 1);
	::close(saved);
	std::fclose(file);
	return verb_result{ status, read_file(capture), errors.text(OSD_OUTPUT_CHANNEL_ERROR) };
}

} // namespace softlist_test
