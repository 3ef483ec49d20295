// The ZN boards' input ports. Every digital field is active low; a variant's
// field takes the place of every earlier field sharing one of its bits.
#include "drivers/zn/zn_ports.h"

#include "input/ioport_field.h"

#include <cstdint>

namespace {

// built-in strings addressed by token
const char *builtin(std::uintptr_t token) { return reinterpret_cast<const char *>(token); }
const char *const STR_OFF = builtin(1);
const char *const STR_ON = builtin(2);
const char *const STR_NO = builtin(3);
const char *const STR_YES = builtin(4);
const char *const STR_SERVICE_MODE = builtin(51);
const char *const STR_UNKNOWN = builtin(115);

constexpr ioport_type JOYSTICK[4] = { IPT_JOYSTICK_UP, IPT_JOYSTICK_DOWN, IPT_JOYSTICK_LEFT, IPT_JOYSTICK_RIGHT };
const char *const PLAYER_PORTS[4] = { "P1", "P2", "P3", "P4" };

void player_port(ioport_configurer &ports, const char *tag, u8 player)
{
	ports.port_alloc(tag);
	for (int bit = 0; bit < 4; ++bit)
		ports.field_alloc(JOYSTICK[bit], 1 << bit, 1 << bit).field_set_way(8).field_set_player(u8(player - 1));
	ports.field_alloc(IPT_BUTTON1, 0x10, 0x10).field_set_player(u8(player - 1));
	ports.field_alloc(IPT_BUTTON2, 0x20, 0x20).field_set_player(u8(player - 1));
	ports.field_alloc(IPT_BUTTON3, 0x40, 0x40).field_set_player(u8(player - 1));
	ports.field_alloc(IPT_UNKNOWN, 0x80, 0x80);
}

// player as shown, 1 to 4
void active_low(ioport_configurer &ports, ioport_type type, ioport_value mask, u8 player)
{
	ports.field_alloc(type, mask, mask).field_set_player(u8(player - 1));
}

void unused(ioport_configurer &ports, ioport_value mask)
{
	ports.field_alloc(IPT_UNUSED, mask, mask);
}

// a switch of bank S551 whose "off" setting is the high level
void dsw_switch(ioport_configurer &ports, ioport_value mask, const char *name, const char *location, const char *high, const char *low)
{
	ports.field_alloc(IPT_DIPSWITCH, mask, mask, name).field_set_diplocation(location);
	ports.setting_alloc(mask, high);
	ports.setting_alloc(0, low);
}

// the boards whose S551:4 enters their test mode
void test_mode_switch_4(ioport_configurer &ports)
{
	ports.port_modify("DSW");
	dsw_switch(ports, 0x08, "Test Mode", "S551:4", STR_OFF, STR_ON);
}

} // anonymous namespace

void construct_ioport_zn(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	ioport_configurer ports(owner, portlist, errorbuf);
	player_port(ports, "P1", 1);
	player_port(ports, "P2", 2);

	ports.port_alloc("SERVICE");
	ports.field_alloc(IPT_SERVICE, 0x01, 0x01, STR_SERVICE_MODE);
	ports.field_alloc(IPT_SERVICE1, 0x02, 0x02);
	ports.field_alloc(IPT_TILT, 0x04, 0x04);
	ports.field_alloc(IPT_UNKNOWN, 0xf8, 0xf8);

	ports.port_alloc("SYSTEM");
	constexpr ioport_type SYSTEM[8] = { IPT_START1, IPT_START2, IPT_START3, IPT_START4, IPT_COIN1, IPT_COIN2, IPT_COIN3, IPT_COIN4 };
	for (int bit = 0; bit < 8; ++bit)
		ports.field_alloc(SYSTEM[bit], 1 << bit, 1 << bit);

	player_port(ports, "P3", 3);
	player_port(ports, "P4", 4);

	ports.port_alloc("ANALOG1").field_alloc(IPT_UNKNOWN, 0xff, 0xff);
	ports.port_alloc("ANALOG2").field_alloc(IPT_UNKNOWN, 0xff, 0xff);

	ports.port_alloc("DSW");
	ports.onoff_alloc(STR_UNKNOWN, 0x01, 0x01, "S551:1");
	dsw_switch(ports, 0x02, STR_SERVICE_MODE, "S551:2", STR_OFF, STR_ON);
	ports.onoff_alloc(STR_UNKNOWN, 0x04, 0x04, "S551:3");
	ports.onoff_alloc(STR_UNKNOWN, 0x08, 0x08, "S551:4");
}

void construct_ioport_zn6b(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	construct_ioport_zn(owner, portlist, errorbuf);
	ioport_configurer ports(owner, portlist, errorbuf);
	ports.port_modify("SYSTEM");
	unused(ports, 0xcc);
	for (u8 player = 1; player <= 2; ++player)
	{
		ports.port_modify(PLAYER_PORTS[player + 1]);
		unused(ports, 0x0f);
		active_low(ports, IPT_BUTTON4, 0x10, player);
		active_low(ports, IPT_BUTTON5, 0x20, player);
		active_low(ports, IPT_BUTTON6, 0x40, player);
	}
}

void construct_ioport_znt(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	construct_ioport_zn(owner, portlist, errorbuf);
	ioport_configurer ports(owner, portlist, errorbuf);
	test_mode_switch_4(ports);
}

void construct_ioport_bldyror2(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	construct_ioport_znt(owner, portlist, errorbuf);
	ioport_configurer ports(owner, portlist, errorbuf);
	ports.port_modify("P3");
	unused(ports, 0x4f);
	active_low(ports, IPT_BUTTON4, 0x10, 1);
	active_low(ports, IPT_BUTTON4, 0x20, 2);
	ports.port_modify("P4");
	unused(ports, 0xff);
	test_mode_switch_4(ports);
}

void construct_ioport_aerofgts(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	construct_ioport_zn(owner, portlist, errorbuf);
	ioport_configurer ports(owner, portlist, errorbuf);
	ports.port_modify("DSW");
	dsw_switch(ports, 0x04, "Test Mode", "S551:3", STR_OFF, STR_ON);
	// No before Yes, as every Yes/No switch lists them
	ports.field_alloc(IPT_DIPSWITCH, 0x08, 0x08, "Save").field_set_diplocation("S551:4");
	ports.setting_alloc(0x00, STR_NO);
	ports.setting_alloc(0x08, STR_YES);
}

void construct_ioport_nbajamex(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	construct_ioport_zn(owner, portlist, errorbuf);
	ioport_configurer ports(owner, portlist, errorbuf);
	for (u8 player = 1; player <= 4; ++player)
	{
		ports.port_modify(PLAYER_PORTS[player - 1]);
		active_low(ports, IPT_BUTTON4, 0x80, player);
	}
}

void construct_ioport_zn4w(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	construct_ioport_zn(owner, portlist, errorbuf);
	ioport_configurer ports(owner, portlist, errorbuf);
	for (u8 player = 1; player <= 4; ++player)
	{
		ports.port_modify(PLAYER_PORTS[player - 1]);
		for (int bit = 0; bit < 4; ++bit)
			ports.field_alloc(JOYSTICK[bit], 1 << bit, 1 << bit).field_set_way(4).field_set_player(u8(player - 1));
	}
}

void construct_ioport_primrag2(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	construct_ioport_zn(owner, portlist, errorbuf);
	ioport_configurer ports(owner, portlist, errorbuf);
	ports.port_modify("SYSTEM");
	unused(ports, 0xcc);
	ports.port_modify("P3");
	unused(ports, 0x7f);
	ports.port_modify("P4");
	active_low(ports, IPT_BUTTON4, 0x01, 1);
	active_low(ports, IPT_BUTTON5, 0x02, 1);
	active_low(ports, IPT_BUTTON6, 0x04, 1);
	unused(ports, 0x08);
	active_low(ports, IPT_BUTTON4, 0x10, 2);
	active_low(ports, IPT_BUTTON5, 0x20, 2);
	active_low(ports, IPT_BUTTON6, 0x40, 2);
}
