// Systems and a device type whose input ports each show one case of the
// input, switch, port and adjuster elements.
#include "infoxml_fixture.h"

#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "media/romentry.h"

// Declared early because the device classes take these records as template arguments, and two_pads
// names one as well.
extern emu::detail::device_type_impl_base XMLPADDEV_device_type_record;
extern emu::detail::device_type_impl_base XMLDIPDEV_device_type_record;

namespace {

// Adds one field per direction, counting up from first, so the direction types must be
// consecutive. Each takes the mask bit direction + shift: with shift 4, four directions use 0x10,
// 0x20, 0x40 and 0x80. The player is zero-based, so 0 appears as player 1 in the XML.
void joystick(ioport_configurer &ports, ioport_type first, u8 player, u8 ways, int directions = 4, int shift = 0)
{
	for (int direction = 0; direction < directions; ++direction)
		ports.field_alloc(ioport_type(first + direction), 0, 1U << (direction + shift)).field_set_player(player).field_set_way(ways);
}

// Both pads ask for player 0; the tests expect the second one to be moved on to player 2.
void pad_ports(device_t &owner, ioport_list &portlist, std::string &errors)
{
	ioport_configurer ports(owner, portlist, errors);
	ports.port_alloc("PAD");
	joystick(ports, IPT_JOYSTICK_UP, 0, 4);
}

// Used by dip_device and by the system xmlindip, so both must show the same switches. Calls in the
// chain act on the field or setting added last: the condition belongs to the value "5" alone,
// which needs bit 0x04 of DSW set. The default 0x01 under mask 0x03 selects "3", and "!2" marks
// the second switch as inverted.
void dip_ports(device_t &owner, ioport_list &portlist, std::string &errors)
{
	ioport_configurer ports(owner, portlist, errors);
	ports.port_alloc("DSW").field_alloc(IPT_DIPSWITCH, 0x01, 0x03, "Lives").field_set_diplocation("SW1:1,!2")
			.setting_alloc(0x00, "2").setting_alloc(0x01, "3")
			.setting_alloc(0x02, "5").set_condition(ioport_condition::NOTEQUALS, "DSW", 0x04, 0x00)
			.field_alloc(IPT_DIPSWITCH, 0x04, 0x04, "Extra").setting_alloc(0x00, "Off").setting_alloc(0x04, "On");
}

class pad_device : public infoxml_test::fixture_device<XMLPADDEV_device_type_record>
{
public:
	using fixture_device::fixture_device;

protected:
	ioport_constructor device_input_ports() const override { return &pad_ports; }
};

class dip_device : public infoxml_test::fixture_device<XMLDIPDEV_device_type_record>
{
public:
	using fixture_device::fixture_device;

protected:
	ioport_constructor device_input_ports() const override { return &dip_ports; }
};

// two players' sticks with their buttons in a port of their own, coins 1
// and 3, service and tilt, and a field of an eleventh player
void joy_ports(device_t &owner, ioport_list &portlist, std::string &errors)
{
	ioport_configurer ports(owner, portlist, errors);
	ports.port_alloc("P1");
	joystick(ports, IPT_JOYSTICK_UP, 0, 8);
	ports.port_alloc("P2");
	joystick(ports, IPT_JOYSTICK_UP, 1, 8);
	// Button 2 and coin 2 are left out on purpose: the tests expect 3 for both counts, the highest
	// number and not the number of fields. A field without field_set_player stays with the first
	// player, and the value 10 means the eleventh.
	ports.port_alloc("BUTTONS").field_alloc(IPT_BUTTON1, 0, 0x01).field_alloc(IPT_BUTTON3, 0, 0x02)
			.field_alloc(IPT_BUTTON1, 0, 0x04).field_set_player(1)
			.field_alloc(IPT_COIN1, 0, 0x10).field_alloc(IPT_COIN3, 0, 0x20).field_alloc(IPT_SERVICE, 0, 0x40).field_alloc(IPT_TILT, 0, 0x80)
			.field_alloc(IPT_BUTTON1, 0, 0x100).field_set_player(10);
}

// twin sticks; a stick with up and down only; a light gun with two buttons;
// a configuration switch beside the adjuster
void mixed_ports(device_t &owner, ioport_list &portlist, std::string &errors)
{
	ioport_configurer ports(owner, portlist, errors);
	// Sensitivity and delta are set on X only and reverse on Y only, yet the tests expect all
	// three on the one lightgun control. The optional second button gives two buttons with one
	// required.
	ports.port_alloc("GUN")
			.field_alloc(IPT_LIGHTGUN_X, 0x80, 0xff).field_set_min_max(0, 0xff).field_set_sensitivity(50).field_set_delta(10).field_set_player(2)
			.field_alloc(IPT_LIGHTGUN_Y, 0x80, 0xff00).field_set_min_max(0, 0xff).field_set_analog_reverse().field_set_player(2)
			.field_alloc(IPT_BUTTON1, 0, 0x10000).field_set_player(2)
			.field_alloc(IPT_BUTTON2, 0, 0x20000).field_set_player(2).field_set_optional();
	ports.port_alloc("TWIN");
	joystick(ports, IPT_JOYSTICKLEFT_UP, 0, 8);
	// Shift 4 puts the right stick on bits 4 to 7, clear of the left stick on bits 0 to 3.
	joystick(ports, IPT_JOYSTICKRIGHT_UP, 0, 8, 4, 4);
	ports.port_alloc("VERT");
	// Two directions add only the first two types, up and down; with ways 0 the expected text is
	// "vertical2".
	joystick(ports, IPT_JOYSTICK_UP, 1, 0, 2);
	// The default 0x40 is written as 64, and the angle brackets in the name need escaping. KNOB is
	// added last, but the tests expect it second, as ports are listed by tag.
	ports.port_alloc("KNOB").field_alloc(IPT_ADJUSTER, 0x40, 0xff, "Volume <L>")
			.field_alloc(IPT_CONFIG, 0x100, 0x100, "Screen").field_set_diplocation("CF:1")
			.setting_alloc(0x000, "Single").setting_alloc(0x100, "Twin");
}

class inputs_state : public driver_device
{
public:
	inputs_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void bare(machine_config &) { }

	// The same type twice under different tags, so that each pad brings its own PAD port.
	void two_pads(machine_config &config)
	{
		config.device_add("pad1", XMLPADDEV_device_type_record, 0);
		config.device_add("pad2", XMLPADDEV_device_type_record, 0);
	}
};

const tiny_rom_entry inputs_rom_none[] = {
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

} // anonymous namespace

constinit emu::detail::device_type_impl_base XMLPADDEV_device_type_record{
		emu::detail::device_tag_struct<pad_device>{}, "xmlpaddev", "Fixture Pad", "src/fixture/xmlpad.cpp" };
constinit emu::detail::device_type_impl_base XMLDIPDEV_device_type_record{
		emu::detail::device_tag_struct<dip_device>{}, "xmldipdev", "Fixture Switches", "src/fixture/xmldip.cpp" };

// A null port constructor, as in xmlinpads, leaves the system with the ports of its devices only.
SYSTEM_DRIVER(xmlinjoy, 0, "1997", "Fixture", inputs_state, bare, &joy_ports, empty_init, inputs_rom_none,
		machine_flags::TYPE_ARCADE, "Fixture Joysticks", "src/fixture/xmlinputs.cpp")
SYSTEM_DRIVER(xmlinmixed, 0, "1997", "Fixture", inputs_state, bare, &mixed_ports, empty_init, inputs_rom_none,
		machine_flags::TYPE_ARCADE, "Fixture Mixed Controls", "src/fixture/xmlinputs.cpp")
SYSTEM_DRIVER(xmlinpads, 0, "1997", "Fixture", inputs_state, two_pads, nullptr, empty_init, inputs_rom_none,
		machine_flags::TYPE_ARCADE, "Fixture Two Pads", "src/fixture/xmlinputs.cpp")
SYSTEM_DRIVER(xmlindip, 0, "1997", "Fixture", inputs_state, bare, &dip_ports, empty_init, inputs_rom_none,
		machine_flags::TYPE_ARCADE, "Fixture Switches", "src/fixture/xmlinputs.cpp")
