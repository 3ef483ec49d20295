// Systems for the media menus: "uimedia" has image devices under two owners
// (a cartridge and a printer on the root, a cartridge and a hard disk in a
// dock, and an internal drive the user cannot load), an original and two
// compatible software lists along the fixture hash folder, and a barcode
// reader; "uimedreq" cannot start without its cartridge; "uifloppy" has two
// floppy drives over the fixture formats, "flop" with all three and
// "flopro" with only the one that cannot save. "uitape" runs the toy
// processor beside three cassette decks; "uitape1" has one deck.
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "media/romentry.h"
#include "media/softlist_dev.h"
#include "video/screen.h"

#include "imagedev/cassette.h"
#include "machine/bcreader.h"

#include "floppy_fixture.h"
#include "image_test_devices.h"
#include "toy_cpu.h"

DECLARE_DEVICE_TYPE(UIMEDIA_DOCK, uimedia_dock_device)

class uimedia_dock_device : public device_t
{
public:
	uimedia_dock_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, UIMEDIA_DOCK, tag, owner, clock)
	{
	}

protected:
	void device_add_mconfig(machine_config &config) override
	{
		config.device_add("cart", TEST_CART, 0);
		config.device_add("hdd", TEST_HARDDISK, 0);
	}
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(UIMEDIA_DOCK, uimedia_dock_device, "uimedia_dock", "Media Dock")

namespace {

class uimedia_state : public driver_device
{
public:
	uimedia_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void one_screen(machine_config &config)
	{
		screen_device &screen = config.device_add<screen_device>("screen", SCREEN, 0);
		screen.set_screen_type(SCREEN_TYPE_RASTER);
		screen.set_screen_update(&uimedia_state::screen_update, "uimedia_state::screen_update");
		screen.set_total_size(320, 240);
		screen.set_default_visible_area(0, 319, 0, 239);
		screen.set_refresh_rate(60);
	}

	void media(machine_config &config)
	{
		one_screen(config);
		config.device_add("cart", TEST_CART, 0);
		config.device_add("printer", TEST_PRINTER, 0);
		config.device_add("internal", TEST_INTERNAL_DRIVE, 0);
		config.device_add("dock", UIMEDIA_DOCK, 0);
		config.device_add("barcode", BARCODE_READER, 0);
		add_list(config, "list_other", "uimedia_other", LIST_COMPATIBLE);
		add_list(config, "list_orig", "uimedia_orig", LIST_ORIGINAL);
		add_list(config, "list_compat", "uimedia_compat", LIST_COMPATIBLE);
	}

	void required(machine_config &config)
	{
		one_screen(config);
		config.device_add("mcart", TEST_MANDATORY_CART, 0);
	}

	void floppies(machine_config &config)
	{
		one_screen(config);
		floppy_drive(config, "flop", floppy_fixture::all_formats);
		floppy_drive(config, "flopro", floppy_fixture::readonly_formats);
	}

	void tapes(machine_config &config)
	{
		one_screen(config);
		config.device_add("maincpu", emu_test::TOY_CPU, 1'000'000);
		for (const char *tag : { "cass1", "cass2", "cass3" })
			config.device_add(tag, CASSETTE, 0);
	}

	void one_tape(machine_config &config)
	{
		one_screen(config);
		config.device_add("cassette", CASSETTE, 0);
	}

	std::vector<std::string> searchpath() const override { return { }; }

private:
	static void floppy_drive(machine_config &config, const char *tag, const floppy_format_type *formats)
	{
		dynamic_cast<floppy_image_device &>(config.device_add(tag, FIXTURE_FLOPPY, 0)).set_formats(formats);
	}

	static void add_list(machine_config &config, const char *tag, const char *name, softlist_type type)
	{
		dynamic_cast<software_list_device &>(config.device_add(tag, SOFTWARE_LIST, 0)).set_list_name(name).set_list_type(type);
	}

	u32 screen_update(screen_device &, bitmap_rgb32 &bitmap, const rectangle &cliprect)
	{
		bitmap.fill(rgb_t(0, 0, 0), cliprect);
		return 0;
	}
};

void construct_ioport_uimedia(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	ioport_configurer ports(owner, portlist, errorbuf);
	ports.port_alloc("IN0");
	ports.field_alloc(IPT_BUTTON1, 1, 1);
}

const tiny_rom_entry media_rom_none[] = {
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

} // anonymous namespace

SYSTEM_DRIVER(uimedia, 0, "2026", "Fixture", uimedia_state, media, construct_ioport_uimedia, empty_init, media_rom_none,
		machine_flags::TYPE_COMPUTER | machine_flags::NO_SOUND_HW, "UI Media Test", __FILE__)
SYSTEM_DRIVER(uimedreq, 0, "2026", "Fixture", uimedia_state, required, construct_ioport_uimedia, empty_init, media_rom_none,
		machine_flags::TYPE_CONSOLE | machine_flags::NO_SOUND_HW, "UI Media Required", __FILE__)
SYSTEM_DRIVER(uifloppy, 0, "2026", "Fixture", uimedia_state, floppies, construct_ioport_uimedia, empty_init, media_rom_none,
		machine_flags::TYPE_COMPUTER | machine_flags::NO_SOUND_HW, "UI Floppy Test", __FILE__)
SYSTEM_DRIVER(uitape, 0, "2026", "Fixture", uimedia_state, tapes, construct_ioport_uimedia, empty_init, media_rom_none,
		machine_flags::TYPE_COMPUTER | machine_flags::NO_SOUND_HW, "UI Tape Test", __FILE__)
SYSTEM_DRIVER(uitape1, 0, "2026", "Fixture", uimedia_state, one_tape, construct_ioport_uimedia, empty_init, media_rom_none,
		machine_flags::TYPE_COMPUTER | machine_flags::NO_SOUND_HW, "UI Tape Single", __FILE__)
