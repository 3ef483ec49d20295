// "uitestdev": a system with one of each facility the main menu lists a row
// for, for the menus over them. Two user-loadable media devices; an analog
// light gun with a crosshair, a DIP switch and a configuration field; two
// serial ports with a terminal each, the second one never opened; a network
// interface on no host adapter; a barcode reader; slots: "slot" takes cards
// "b" and "a" (the default, with a nested slot "sub" of cards "x" and "y"),
// "fixed" holds card "b" for good, "bare" is fixed with no card, and
// "internal" offers only a card the user cannot choose; BIOS sets: three on
// the system, two on card "a", two on a plain device "fw" (no slot above it),
// and a ROM region with none on "blank". Its screen runs at 1 Hz, so that a
// frame is an emulated second.
#include "device/driver.h"
#include "emucore.h"
#include "device/gamedrv.h"
#include "device/diimage.h"
#include "device/dinetwork.h"
#include "device/dipty.h"
#include "device/dislot.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "device/mconfig.h"
#include "media/romentry.h"
#include "video/screen.h"

#include "machine/bcreader.h"

DECLARE_DEVICE_TYPE(UITEST_MEDIA, uitest_media_device)
DECLARE_DEVICE_TYPE(UITEST_SERIAL, uitest_serial_device)
DECLARE_DEVICE_TYPE(UITEST_PTY, uitest_pty_device)
DECLARE_DEVICE_TYPE(UITEST_NET, uitest_net_device)
DECLARE_DEVICE_TYPE(UITEST_SLOT, uitest_slot_device)
DECLARE_DEVICE_TYPE(UITEST_CARD_A, uitest_card_a_device)
DECLARE_DEVICE_TYPE(UITEST_CARD_B, uitest_card_b_device)
DECLARE_DEVICE_TYPE(UITEST_ROM, uitest_rom_device)

namespace {

const tiny_rom_entry rom_system[] = {
	{ "one", "First set", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(1) },
	{ "two", "Second set", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(2) },
	{ "three", "Third set", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(3) },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

const tiny_rom_entry rom_card_a[] = {
	{ "old", "Card firmware 1", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(1) },
	{ "new", "Card firmware 2", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(2) },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

const tiny_rom_entry rom_firmware[] = {
	{ "v1", "Firmware 1", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(1) },
	{ "v2", "Firmware 2", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(2) },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

const tiny_rom_entry rom_blank[] = {
	{ "blank", nullptr, 0, 0x10, ROMENTRYTYPE_REGION | REGION_ERASE },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

} // anonymous namespace

class uitest_media_device : public device_t, public device_image_interface
{
public:
	uitest_media_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, UITEST_MEDIA, tag, owner, clock)
		, device_image_interface(mconfig, *this)
	{
	}

	iodevice_t image_type() const noexcept override { return IO_CARTRIDGE; }
	bool is_readable() const noexcept override { return true; }
	bool is_writeable() const noexcept override { return false; }
	bool is_creatable() const noexcept override { return false; }
	bool must_be_loaded() const noexcept override { return false; }
	bool is_reset_on_load() const noexcept override { return false; }
	const char *file_extensions() const noexcept override { return "bin"; }

protected:
	void device_start() override { }
};

class uitest_pty_device : public device_t, public device_pty_interface
{
public:
	uitest_pty_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, UITEST_PTY, tag, owner, clock)
		, device_pty_interface(mconfig, *this)
	{
	}

	// a terminal left closed stands for one the host refused
	uitest_pty_device &set_opens(bool opens) { m_opens = opens; return *this; }

protected:
	void device_start() override
	{
		if (m_opens)
			open();
	}
	void device_stop() override { close(); }

private:
	bool m_opens = true;
};

// a serial port whose terminal sits below it; a clock of 0 leaves it closed
class uitest_serial_device : public device_t
{
public:
	uitest_serial_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, UITEST_SERIAL, tag, owner, clock)
	{
	}

protected:
	void device_add_mconfig(machine_config &config) override
	{
		config.device_add<uitest_pty_device>("pty", UITEST_PTY, 0).set_opens(clock() != 0);
	}
	void device_start() override { }
};

class uitest_net_device : public device_t, public device_network_interface
{
public:
	uitest_net_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, UITEST_NET, tag, owner, clock)
		, device_network_interface(mconfig, *this, 10.0f)
	{
		// on no host adapter until the user picks one
		m_interface = -1;
	}

protected:
	void device_start() override { }
};

class uitest_slot_device : public device_t, public device_slot_interface
{
public:
	uitest_slot_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, UITEST_SLOT, tag, owner, clock)
		, device_slot_interface(mconfig, *this)
	{
	}

protected:
	void device_start() override { }
};

class uitest_card_a_device : public device_t
{
public:
	uitest_card_a_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, UITEST_CARD_A, tag, owner, clock)
	{
	}

protected:
	const tiny_rom_entry *device_rom_region() const override { return rom_card_a; }
	void device_add_mconfig(machine_config &config) override
	{
		auto &sub = config.device_add<uitest_slot_device>("sub", UITEST_SLOT, 0);
		sub.option_add("y", UITEST_CARD_B);
		sub.option_add("x", UITEST_CARD_B);
		sub.set_default_option("y");
	}
	void device_start() override { }
};

class uitest_card_b_device : public device_t
{
public:
	uitest_card_b_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, UITEST_CARD_B, tag, owner, clock)
	{
	}

protected:
	void device_start() override { }
};

// a plain device with the ROM definition it is given
class uitest_rom_device : public device_t
{
public:
	uitest_rom_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, UITEST_ROM, tag, owner, clock)
	{
	}

	uitest_rom_device &set_rom(const tiny_rom_entry *rom) { m_rom = rom; return *this; }

protected:
	const tiny_rom_entry *device_rom_region() const override { return m_rom; }
	void device_start() override { }

private:
	const tiny_rom_entry *m_rom = nullptr;
};

DEFINE_DEVICE_TYPE(UITEST_MEDIA, uitest_media_device, "uitest_media", "UI Test Cartridge")
DEFINE_DEVICE_TYPE(UITEST_SERIAL, uitest_serial_device, "uitest_serial", "UI Test Serial Port")
DEFINE_DEVICE_TYPE(UITEST_PTY, uitest_pty_device, "uitest_pty", "UI Test Terminal")
DEFINE_DEVICE_TYPE(UITEST_NET, uitest_net_device, "uitest_net", "UI Test Network Adapter")
DEFINE_DEVICE_TYPE(UITEST_SLOT, uitest_slot_device, "uitest_slot", "UI Test Slot")
DEFINE_DEVICE_TYPE(UITEST_CARD_A, uitest_card_a_device, "uitest_card_a", "UI Test Card A")
DEFINE_DEVICE_TYPE(UITEST_CARD_B, uitest_card_b_device, "uitest_card_b", "UI Test Card B")
DEFINE_DEVICE_TYPE(UITEST_ROM, uitest_rom_device, "uitest_rom", "UI Test ROM Device")

namespace {

class uitestdev_state : public driver_device
{
public:
	uitestdev_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void uitestdev(machine_config &config)
	{
		screen_device &screen = config.device_add<screen_device>("screen", SCREEN, 0);
		screen.set_screen_type(SCREEN_TYPE_RASTER);
		screen.set_screen_update(&uitestdev_state::screen_update, "uitestdev_state::screen_update");
		screen.set_total_size(320, 240);
		screen.set_default_visible_area(0, 319, 0, 239);
		screen.set_refresh_rate(1);

		config.device_add("cart1", UITEST_MEDIA, 0);
		config.device_add("cart2", UITEST_MEDIA, 0);
		config.device_add("rs232a", UITEST_SERIAL, 1);
		config.device_add("rs232b", UITEST_SERIAL, 0);
		config.device_add("net", UITEST_NET, 0);
		config.device_add("barcode", BARCODE_READER, 0);

		auto &slot = config.device_add<uitest_slot_device>("slot", UITEST_SLOT, 0);
		slot.option_add("b", UITEST_CARD_B);
		slot.option_add("a", UITEST_CARD_A);
		slot.set_default_option("a");
		auto &fixed = config.device_add<uitest_slot_device>("fixed", UITEST_SLOT, 0);
		fixed.option_add("b", UITEST_CARD_B);
		fixed.set_default_option("b");
		fixed.set_fixed(true);
		auto &bare = config.device_add<uitest_slot_device>("bare", UITEST_SLOT, 0);
		bare.option_add("b", UITEST_CARD_B);
		bare.set_fixed(true);
		auto &internal = config.device_add<uitest_slot_device>("internal", UITEST_SLOT, 0);
		internal.option_add_internal("b", UITEST_CARD_B);
		internal.set_default_option("b");

		config.device_add<uitest_rom_device>("fw", UITEST_ROM, 0).set_rom(rom_firmware);
		config.device_add<uitest_rom_device>("blank", UITEST_ROM, 0).set_rom(rom_blank);
	}

	std::vector<std::string> searchpath() const override { return { }; }

private:
	u32 screen_update(screen_device &, bitmap_rgb32 &bitmap, const rectangle &cliprect)
	{
		bitmap.fill(rgb_t(0, 0, 0), cliprect);
		return 0;
	}
};

void construct_ioport_uitestdev(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	ioport_configurer ports(owner, portlist, errorbuf);
	ports.port_alloc("GUN").field_alloc(IPT_LIGHTGUN_X, 0x80, 0xff).field_set_min_max(0, 0xff).field_set_sensitivity(100)
			.field_set_crosshair(CROSSHAIR_AXIS_X, 0.0, 1.0, 0.0);
	ports.port_alloc("DSW").field_alloc(IPT_DIPSWITCH, 0x01, 0x01, "Mode").field_set_diplocation("SW1:1")
			.setting_alloc(0x00, "Off").setting_alloc(0x01, "On");
	ports.port_alloc("CONF").field_alloc(IPT_CONFIG, 0x00, 0x01, "Board").setting_alloc(0x00, "Main").setting_alloc(0x01, "Sub");
}

} // anonymous namespace

SYSTEM_DRIVER(uitestdev, 0, "2026", "Fixture", uitestdev_state, uitestdev, construct_ioport_uitestdev, empty_init, rom_system,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "UI Test Devices", __FILE__)
