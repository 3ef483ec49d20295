// Systems for the input, switch and analog menus:
// - "uiinput": digital, optional and analog fields of two players, DIP
//   switches in a bank "S551" with an inverted location and unused switches,
//   a configuration switch, and a board device with ports of its own whose
//   bank is also called "S551";
// - "uiinput200": 200 digital fields;
// - "uidipmany": twelve one-switch banks;
// - "uianalogmany": twenty paddles.
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "media/romentry.h"
#include "video/screen.h"

#include "strformat.h"

#include <string>
#include <vector>

// Four small systems share one driver class and differ in their port constructor and in whether
// they carry the board device. The SYSTEM_DRIVER entries at the end bind a machine configuration,
// a port constructor and a ROM list to each name. The menu tests compare rows against these ports,
// so a change to a name, a type, a mask or a switch location here changes what they expect. The
// board's type is declared ahead of its class because the constructor names it, and defined once
// the class is complete.
DECLARE_DEVICE_TYPE(UIIPT_BOARD, uiipt_board_device)

namespace {

void board_ports(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	// The chained calls apply to the port and field allocated last, so a location or a setting has
	// to follow its own field.
	ioport_configurer ports(owner, portlist, errorbuf);
	// a jumper on switch 2 has no settings: it is drawn but gets no row
	ports.port_alloc("DSW").field_alloc(IPT_DIPSWITCH, 0x01, 0x01, "Board Mode").field_set_diplocation("S551:1")
			.setting_alloc(0x00, "Test").setting_alloc(0x01, "Play")
			.field_alloc(IPT_DIPSWITCH, 0x00, 0x02, "Board Jumper").field_set_diplocation("S551:2");
	ports.port_alloc("IN").field_alloc(IPT_BUTTON3, 0, 0x01);
}

} // anonymous namespace

class uiipt_board_device : public device_t
{
public:
	uiipt_board_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, UIIPT_BOARD, tag, owner, clock)
	{
	}

protected:
	// The ports are built with the board as their owner, which is why its "DSW" does not clash
	// with the "DSW" of the root device.
	ioport_constructor device_input_ports() const override { return &board_ports; }
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(UIIPT_BOARD, uiipt_board_device, "uiipt_board", "Fixture Board")

namespace {

class uiipt_state : public driver_device
{
public:
	uiipt_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	// The least a system needs to show a menu over: a black raster screen and no other device.
	void plain(machine_config &config)
	{
		screen_device &screen = config.device_add<screen_device>("screen", SCREEN, 0);
		screen.set_screen_type(SCREEN_TYPE_RASTER);
		screen.set_screen_update(&uiipt_state::screen_update, "uiipt_state::screen_update");
		screen.set_total_size(320, 240);
		// The bounds are inclusive, so 0 to 319 and 0 to 239 cover the full 320 by 240.
		screen.set_default_visible_area(0, 319, 0, 239);
		screen.set_refresh_rate(60);
	}

	void with_board(machine_config &config)
	{
		// The screen comes from the plain configuration, so both configurations draw alike and
		// differ only in the board.
		plain(config);
		config.device_add<uiipt_board_device>("board", UIIPT_BOARD, 0);
	}

	// There are no ROMs to look for, in keeping with the ROM list that holds only its end mark.
	std::vector<std::string> searchpath() const override { return { }; }

private:
	u32 screen_update(screen_device &, bitmap_rgb32 &bitmap, const rectangle &cliprect)
	{
		bitmap.fill(rgb_t(0, 0, 0), cliprect);
		return 0;
	}
};

void construct_ioport_uiinput(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	ioport_configurer ports(owner, portlist, errorbuf);
	// player 2's button before player 1's stick: the menu sorts by group
	ports.port_alloc("IN0")
			.field_alloc(IPT_BUTTON1, 0, 0x01).field_set_player(1)
			.field_alloc(IPT_JOYSTICK_UP, 0, 0x02)
			.field_alloc(IPT_BUTTON2, 0, 0x04, "Bomb").field_set_optional()
			.field_alloc(IPT_BUTTON1, 0, 0x08, "Fire")
			.field_alloc(IPT_COIN1, 0, 0x10)
			.field_alloc(IPT_UNUSED, 0, 0x20);
	// The four analog fields differ on purpose in their settings: Paddle has limits and a centring
	// speed, Wheel wraps, Ball is reversed, and Knob has just a sensitivity and a delta. Each has
	// a port of its own because each mask takes the full 0xff.
	ports.port_alloc("AN0").field_alloc(IPT_PADDLE, 0x80, 0xff, "Paddle").field_set_min_max(0x00, 0xff)
			.field_set_sensitivity(1).field_set_delta(250).field_set_centerdelta(20);
	ports.port_alloc("AN1").field_alloc(IPT_POSITIONAL, 0x80, 0xff, "Wheel").field_set_min_max(0x00, 0xff)
			.field_set_sensitivity(50).field_set_delta(10).field_set_analog_wraps();
	ports.port_alloc("AN2").field_alloc(IPT_TRACKBALL_X, 0, 0xff, "Ball").field_set_sensitivity(30).field_set_delta(5)
			.field_set_analog_reverse();
	// Declared last, yet listed before Ball by the input menu, which shows that the menu sorts by
	// type and not by declaration.
	ports.port_alloc("AN3").field_alloc(IPT_DIAL, 0, 0xff, "Knob").field_set_sensitivity(25).field_set_delta(5);
	// switches 1, 2 and 8 of S551; 8 is inverted
	ports.port_alloc("DSW")
			.field_alloc(IPT_DIPSWITCH, 0x01, 0x03, "Lives").field_set_diplocation("S551:1,2")
			.setting_alloc(0x00, "2").setting_alloc(0x01, "3").setting_alloc(0x02, "4").setting_alloc(0x03, "5")
			.field_alloc(IPT_DIPSWITCH, 0x00, 0x80, "Bonus").field_set_diplocation("S551:!8")
			.setting_alloc(0x00, "Off").setting_alloc(0x80, "On");
	// A configuration switch has settings like a DIP switch but no switch location.
	ports.port_alloc("CFG").field_alloc(IPT_CONFIG, 0x00, 0x01, "Screen")
			.setting_alloc(0x00, "Single").setting_alloc(0x01, "Twin");
}

void construct_ioport_uiinput200(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	ioport_configurer ports(owner, portlist, errorbuf);
	// Field 37, for example, lands in port IN1 at bit 5, as the sixth button of player index 2.
	// The keys start at field 160 with z, reach a at 185, begin again with z at 186 and end with m
	// at 199.
	for (int field = 0; field < 200; ++field)
	{
		// A port holds 32 bits, so a new one starts at fields 0, 32, 64 and so on up to 192. That
		// gives IN0 to IN6, the last with eight fields.
		if (!(field % 32))
			ports.port_alloc(util::string_format("IN%d", field / 32).c_str());
		// sixteen buttons of each of the ten players, then keyboard keys
		if (field < 160)
			ports.field_alloc(ioport_type(IPT_BUTTON1 + (field % 16)), 0, 1U << (field % 32)).field_set_player(u8(field / 16));
		else
			ports.field_alloc(IPT_KEYBOARD, 0, 1U << (field % 32)).field_add_char({ char32_t('z' - (field - 160) % 26) });
	}
}

// Numbers start at 1 while the vector starts at 0, so names[0] ends in 01. The format has to take
// exactly one int.
std::vector<std::string> numbered(const char *format, int count)
{
	std::vector<std::string> names;
	for (int number = 1; number <= count; ++number)
		names.push_back(util::string_format(format, number));
	return names;
}

void construct_ioport_uidipmany(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	ioport_configurer ports(owner, portlist, errorbuf);
	// the field names outlive every machine
	static const std::vector<std::string> names = numbered("Switch %02d", 12);
	ports.port_alloc("DSW");
	// All banks share one port with a bit each: bank 11 is "Switch 12" at bit 0x800, with the
	// location "B12:1".
	for (int bank = 0; bank < 12; ++bank)
		ports.field_alloc(IPT_DIPSWITCH, 0, 1U << bank, names[bank].c_str())
				.field_set_diplocation(util::string_format("B%02d:1", bank + 1).c_str())
				.setting_alloc(0, "Off").setting_alloc(1U << bank, "On");
}

void construct_ioport_uianalogmany(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	ioport_configurer ports(owner, portlist, errorbuf);
	// Static for the same reason as the switch names: the fields are given bare pointers into
	// these strings.
	static const std::vector<std::string> names = numbered("Axis %02d", 20);
	// Each paddle fills its port's mask, so each needs its own port. Twenty fields over ten
	// players give two to each: fields 3 and 13 both have player index 3.
	for (int field = 0; field < 20; ++field)
	{
		ports.port_alloc(util::string_format("AN%02d", field).c_str());
		ports.field_alloc(IPT_PADDLE, 0x80, 0xff, names[field].c_str()).field_set_min_max(0, 0xff)
				.field_set_sensitivity(10).field_set_delta(10).field_set_player(u8(field % 10));
	}
}

// The end mark alone makes a valid, empty ROM list.
const tiny_rom_entry ipt_rom_none[] = {
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

} // anonymous namespace

// Only this system uses with_board, so only here do the menus meet ports of a second device.
SYSTEM_DRIVER(uiinput, 0, "2026", "Fixture", uiipt_state, with_board, construct_ioport_uiinput, empty_init, ipt_rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "UI Input Test", __FILE__)
SYSTEM_DRIVER(uiinput200, 0, "2026", "Fixture", uiipt_state, plain, construct_ioport_uiinput200, empty_init, ipt_rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "UI Input Test 200", __FILE__)
SYSTEM_DRIVER(uidipmany, 0, "2026", "Fixture", uiipt_state, plain, construct_ioport_uidipmany, empty_init, ipt_rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "UI Many Switch Banks", __FILE__)
SYSTEM_DRIVER(uianalogmany, 0, "2026", "Fixture", uiipt_state, plain, construct_ioport_uianalogmany, empty_init, ipt_rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "UI Many Analog Fields", __FILE__)
