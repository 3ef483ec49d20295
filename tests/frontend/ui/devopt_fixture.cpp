// "uitestcards": a slot "slot" whose cards carry what the card information
// view lists. "full": two processors "cpu1" and "cpu2" of one type at
// 8 MHz, a third at 33.8688 MHz, a sound chip at 32.768 kHz, a screen of
// 320 by 240 at 60 Hz and a rotated one, a switch whose default matches none
// of its settings and a nested slot without a default; "plain": nothing.
#include "device/driver.h"
#include "emucore.h"
#include "device/gamedrv.h"
#include "device/dislot.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "device/mconfig.h"
#include "render/render.h"
#include "media/romentry.h"
#include "video/screen.h"

#include "sound/okim6295.h"

#include <cstring>

#include "toy_cpu.h"

namespace {

// Builds a test system whose slot offers two cards, one that brings processors, a sound chip,
// screens, ports and a nested slot, and one that brings nothing. A card's contents come from its
// own device_add_mconfig and device_input_ports, not from the driver's configuration. The types
// are declared ahead of the classes because the constructors name them, and defined after the
// classes.
DECLARE_DEVICE_TYPE(UICARDS_SLOT, uicards_slot_device)
DECLARE_DEVICE_TYPE(UICARDS_FULL, uicards_full_device)
DECLARE_DEVICE_TYPE(UICARDS_PLAIN, uicards_plain_device)

const tiny_rom_entry rom_none[] = {
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

class uicards_slot_device : public device_t, public device_slot_interface
{
public:
	uicards_slot_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, UICARDS_SLOT, tag, owner, clock)
		, device_slot_interface(mconfig, *this)
	{
	}

protected:
	void device_start() override { }
};

// A free function, so that device_input_ports can hand out its address; the ports are built for
// the device passed as owner.
void construct_ioport_full(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	ioport_configurer ports(owner, portlist, errorbuf);
	// The default 0x03 sets both mask bits while the settings stand for 0x00 and 0x01, so a lookup
	// of the default by value finds no setting.
	ports.port_alloc("DSW").field_alloc(IPT_DIPSWITCH, 0x03, 0x03, "Odd").setting_alloc(0x00, "Zero").setting_alloc(0x01, "One");
	ports.port_alloc("IN").field_alloc(IPT_START1, 0x01, 0x01).field_alloc(IPT_BUTTON1, 0x02, 0x02);
}

class uicards_full_device : public device_t
{
public:
	uicards_full_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, UICARDS_FULL, tag, owner, clock)
	{
	}

protected:
	ioport_constructor device_input_ports() const override { return &construct_ioport_full; }
	void device_add_mconfig(machine_config &config) override
	{
		// Same type and same clock as cpu2, so the view is expected to fold both into one line
		// with a count of 2; cpu3 differs in clock and gets its own line.
		config.device_add("cpu1", emu_test::TOY_CPU, 8'000'000);
		config.device_add("cpu2", emu_test::TOY_CPU, 8'000'000);
		config.device_add("cpu3", emu_test::TOY_CPU, 33'868'800);
		config.device_add("oki", OKIM6295, 32'768);
		for (const char *tag : { "lcd", "side" })
		{
			screen_device &screen = config.device_add<screen_device>(tag, SCREEN, 0);
			screen.set_screen_type(SCREEN_TYPE_RASTER);
			screen.set_total_size(320, 240);
			screen.set_default_visible_area(0, 319, 0, 239);
			screen.set_refresh_rate(60);
			// Compares characters, since the loop variable is a plain pointer. ROT90 leaves the
			// size at 320 by 240; the view is expected to mark this screen (V) and the other (H).
			if (!std::strcmp(tag, "side"))
				screen.set_screen_orientation(ROT90);
		}
		// With an option but no set_default_option call, the view is expected to print ---- as
		// this slot's default.
		config.device_add<uicards_slot_device>("sub", UICARDS_SLOT, 0).option_add("plain", UICARDS_PLAIN);
	}
	void device_start() override { }
};

class uicards_plain_device : public device_t
{
public:
	uicards_plain_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, UICARDS_PLAIN, tag, owner, clock)
	{
	}

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(UICARDS_SLOT, uicards_slot_device, "uicards_slot", "UI Cards Slot")
DEFINE_DEVICE_TYPE(UICARDS_FULL, uicards_full_device, "uicards_full", "UI Full Card")
DEFINE_DEVICE_TYPE(UICARDS_PLAIN, uicards_plain_device, "uicards_plain", "UI Plain Card")

class uitestcards_state : public driver_device
{
public:
	uitestcards_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void uitestcards(machine_config &config)
	{
		screen_device &screen = config.device_add<screen_device>("screen", SCREEN, 0);
		screen.set_screen_type(SCREEN_TYPE_RASTER);
		screen.set_screen_update(&uitestcards_state::screen_update, "uitestcards_state::screen_update");
		screen.set_total_size(320, 240);
		screen.set_default_visible_area(0, 319, 0, 239);
		screen.set_refresh_rate(1);

		auto &slot = config.device_add<uicards_slot_device>("slot", UICARDS_SLOT, 0);
		slot.option_add("full", UICARDS_FULL);
		slot.option_add("plain", UICARDS_PLAIN);
		// Keeps "full" out of the running system. Making it the default would turn the header the
		// test expects from "NOT currently mounted" into the mounted one.
		slot.set_default_option("plain");
	}

	std::vector<std::string> searchpath() const override { return { }; }

private:
	u32 screen_update(screen_device &, bitmap_rgb32 &bitmap, const rectangle &cliprect)
	{
		bitmap.fill(rgb_t(0, 0, 0), cliprect);
		return 0;
	}
};

void construct_ioport_none(device_t &, ioport_list &, std::string &)
{
}

} // anonymous namespace

SYSTEM_DRIVER(uitestcards, 0, "2026", "Fixture", uitestcards_state, uitestcards, construct_ioport_none, empty_init, rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "UI Test Cards", __FILE__)
