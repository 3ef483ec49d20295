// A system for the software chooser's list: "uisoft" has a cartridge slot
// that takes interface "testcart" and a hard disk that takes none, and two
// lists along the hash path, "uisoft_a" of the compatibility "NTSC" and
// "uisoft_b" without any; "uisoftm" is the same with a cartridge it cannot
// start without as well.
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "input/ioport.h"
#include "media/romentry.h"
#include "media/softlist_dev.h"

#include "image_test_devices.h"

namespace {

class uisoft_state : public driver_device
{
public:
	uisoft_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void uisoft(machine_config &config)
	{
		config.device_add("hdd", TEST_HARDDISK, 0);
		config.device_add("cart", TEST_CART, 0);
		dynamic_cast<software_list_device &>(config.device_add("list_a", SOFTWARE_LIST, 0))
				.set_list_name("uisoft_a").set_list_type(LIST_ORIGINAL).set_filter("NTSC");
		dynamic_cast<software_list_device &>(config.device_add("list_b", SOFTWARE_LIST, 0))
				.set_list_name("uisoft_b").set_list_type(LIST_COMPATIBLE);
	}

	void uisoftm(machine_config &config)
	{
		uisoft(config);
		config.device_add("mcart", TEST_MANDATORY_CART, 0);
	}

	std::vector<std::string> searchpath() const override { return { }; }
};

void construct_ioport_none(device_t &, ioport_list &, std::string &)
{
}

const tiny_rom_entry rom_none[] = {
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

} // anonymous namespace

SYSTEM_DRIVER(uisoft, 0, "2026", "Fixture", uisoft_state, uisoft, construct_ioport_none, empty_init, rom_none,
		machine_flags::TYPE_CONSOLE | machine_flags::NO_SOUND_HW, "UI Software Test", __FILE__)
SYSTEM_DRIVER(uisoftm, 0, "2026", "Fixture", uisoft_state, uisoftm, construct_ioport_none, empty_init, rom_none,
		machine_flags::TYPE_CONSOLE | machine_flags::NO_SOUND_HW, "UI Software Test (Mandatory)", __FILE__)
