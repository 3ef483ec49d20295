// "uicheat", the cheat tests' system: the debugger tests' processor with its
// 64 KiB of RAM at 0000-FFFF of its program space, one screen, a cartridge
// slot over the software list "uimedia_orig" and a second one for files.
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "media/romentry.h"
#include "media/softlist_dev.h"
#include "video/screen.h"

#include "debug/dbg_test_cpu.h"
#include "image_test_devices.h"

namespace {

class uicheat_state : public driver_device
{
public:
	uicheat_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void uicheat(machine_config &config)
	{
		// The tag is part of what the tests rely on: they look this processor up as "maincpu", and
		// a cheat expression such as maincpu.b@402 names it too.
		config.device_add("maincpu", emu_test::dbg::DBG_CPU_record, 1'000'000);
		screen_device &screen = config.device_add<screen_device>("screen", SCREEN, 0);
		screen.set_screen_type(SCREEN_TYPE_RASTER);
		screen.set_screen_update(&uicheat_state::screen_update, "uicheat_state::screen_update");
		screen.set_total_size(320, 240);
		// Both bounds of each pair are inclusive, so 0 to 319 and 0 to 239 cover the whole 320 by
		// 240 area set above.
		screen.set_default_visible_area(0, 319, 0, 239);
		screen.set_refresh_rate(60);
		config.device_add("cart", TEST_CART, 0);
		config.device_add("file", TEST_CART, 0);
		// The cast to a reference throws if the device made here is of another type. The list name
		// is also the first half of "uimedia_orig:zork" and the folder in which the cheat file of
		// a listed item lies.
		dynamic_cast<software_list_device &>(config.device_add("list", SOFTWARE_LIST, 0)).set_list_name("uimedia_orig").set_list_type(LIST_ORIGINAL);
	}

	std::vector<std::string> searchpath() const override { return { }; }

private:
	u32 screen_update(screen_device &, bitmap_rgb32 &bitmap, const rectangle &cliprect)
	{
		bitmap.fill(rgb_t(0, 0, 0), cliprect);
		return 0;
	}
};

void construct_ioport_uicheat(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	ioport_configurer ports(owner, portlist, errorbuf);
	ports.port_alloc("IN0");
	ports.field_alloc(IPT_BUTTON1, 1, 1);
}

// The table holds nothing but its end marker, so the system asks for no ROM files.
const tiny_rom_entry uicheat_rom_none[] = {
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

} // anonymous namespace

SYSTEM_DRIVER(uicheat, 0, "2026", "Fixture", uicheat_state, uicheat, construct_ioport_uicheat, empty_init, uicheat_rom_none,
		machine_flags::TYPE_COMPUTER | machine_flags::NO_SOUND_HW, "UI Cheat Test", __FILE__)
