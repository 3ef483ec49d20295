/*
 * Supplies a small set of systems and device types, and one switch that makes a system and a
 * device type fail while they are configured. Each device class is a template instance bound to
 * its own type record, so records are declared before the classes and defined after them. The
 * SYSTEM_DRIVER entries then join the configuration methods of one driver class to names, parents
 * and texts.
 */
#include "infoxml_fixture.h"

#include "device/device.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "media/romentry.h"

#include <typeinfo>

namespace infoxml_test {

// Global and not reset here, so a test that sets it must clear it before others configure these
// types.
bool throw_in_config = false;

} // namespace infoxml_test

// The records are template arguments of the classes below, while their definitions need those
// classes complete for typeid and create_device.
extern emu::detail::device_type_impl_base XMLPATHDEV_device_type_record;
extern emu::detail::device_type_impl_base XMLLONGNAMEDDEVICE_device_type_record;
extern emu::detail::device_type_impl_base XMLZTHROWDEV_device_type_record;

namespace {

using infoxml_test::fixture_device;

using path_device = fixture_device<XMLPATHDEV_device_type_record>;
using long_named_device = fixture_device<XMLLONGNAMEDDEVICE_device_type_record>;

class throwing_device : public fixture_device<XMLZTHROWDEV_device_type_record>
{
public:
	using fixture_device::fixture_device;

protected:
	// Reads the flag on every call, so one run can see this type both succeed and fail.
	void device_add_mconfig(machine_config &) override
	{
		if (infoxml_test::throw_in_config)
			throw emu_fatalerror("xmlzthrowdev cannot be configured\n");
	}
};

class fixture_state : public driver_device
{
public:
	fixture_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void bare(machine_config &) { }

	void with_device(machine_config &config) { config.device_add("pathdev", XMLPATHDEV_device_type_record, 0); }

	void failing(machine_config &)
	{
		if (infoxml_test::throw_in_config)
			throw emu_fatalerror("xmlzthrow cannot be configured\n");
	}
};

// Holds the end marker alone, so these systems list no files.
const tiny_rom_entry listing_rom_none[] = {
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

} // anonymous namespace

// The path steps back out of fixture and so means ../../src/devices/xmlpathdev.cpp.
constinit emu::detail::device_type_impl_base XMLPATHDEV_device_type_record{
		&emu::detail::create_device<path_device>, typeid(path_device), "xmlpathdev", "Fixture \"Path\" <Device>",
		"../../src/fixture/../devices/xmlpathdev.cpp", device_feature::NONE, device_feature::NONE };
constinit emu::detail::device_type_impl_base XMLLONGNAMEDDEVICE_device_type_record{
		&emu::detail::create_device<long_named_device>, typeid(long_named_device), "xmllongnameddevice", "Fixture Long-Named Device",
		"src/fixture/xmllong.cpp", device_feature::NONE, device_feature::NONE };
constinit emu::detail::device_type_impl_base XMLZTHROWDEV_device_type_record{
		&emu::detail::create_device<throwing_device>, typeid(throwing_device), "xmlzthrowdev", "Fixture Failing Device",
		"src/fixture/xmlzthrowdev.cpp", device_feature::NONE, device_feature::NONE };

// Parents chain from xmlclone through xmlgame to xmlbios, which makes the BIOS root the clone's
// grandparent.
SYSTEM_DRIVER(xmlbios, 0, "1995", "Fixture", fixture_state, bare, nullptr, empty_init, listing_rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::IS_BIOS_ROOT, "Fixture BIOS", "src/fixture/xmlbios.cpp")
SYSTEM_DRIVER(xmlgame, xmlbios, "199?", "Fixture & Sons <\"Quoted\"> 'Apostrophe'", fixture_state, with_device, nullptr, empty_init, listing_rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::MECHANICAL, "Game & <Co> \"One\" 'x'", "src/fixture/xmlgame.cpp")
SYSTEM_DRIVER(xmlclone, xmlgame, "1996a", "Fixture", fixture_state, bare, nullptr, empty_init, listing_rom_none,
		machine_flags::TYPE_ARCADE, "Fixture Clone", "lib\\fixture\\xmlclone.cpp")
SYSTEM_DRIVER(xmlzthrow, 0, "1997", "Fixture", fixture_state, failing, nullptr, empty_init, listing_rom_none,
		machine_flags::TYPE_ARCADE, "Fixture Failure", "src/fixture/xmlzthrow.cpp")
