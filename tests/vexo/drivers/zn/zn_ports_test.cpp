// The ZN input definitions: idle values, the fields each variant leaves, and
// the DIP switches the board MCU reads, with their two settings each.
#include "zn_rig.h"

#include "input/ioport_field.h"

#include <gtest/gtest.h>


namespace {

using zn_test::rig_setup;
using zn_test::zn_rig;

// Runs a ZN machine for each input definition under test and checks its ports at rest, after a
// switch change and while a control is pressed. This helper starts the rig in its constructor, so
// its ports can be read at once. The tests walk tables of cases and build a new machine for each
// row, because the rig fixes the input definition when it is constructed. Changes made to a field
// are looked for only after a frame update, either in the port itself or through the board's
// address map.
struct started_ports
{
	explicit started_ports(ioport_constructor ports)
		: rig([ports] { rig_setup setup; setup.ports = ports; return setup; }())
	{
		rig.start();
	}

	ioport_port &port(const char *tag)
	{
		// Ports belong to the root device, so "P1" is looked up as ":P1".
		ioport_port *const result = rig.machine().ioport().port(std::string(":") + tag);
		// The exception names the tag, where a null reference would crash the whole test program.
		if (!result)
			throw std::logic_error(std::string("no port ") + tag);
		return *result;
	}

	zn_rig rig;
};

struct variant_case
{
	// Used only to label failures.
	const char *name;
	ioport_constructor ports;
};

const variant_case s_variants[] = {
	{ "zn", construct_ioport_zn }, { "zn6b", construct_ioport_zn6b }, { "znt", construct_ioport_znt },
	{ "bldyror2", construct_ioport_bldyror2 }, { "aerofgts", construct_ioport_aerofgts },
	{ "nbajamex", construct_ioport_nbajamex }, { "zn4w", construct_ioport_zn4w }, { "primrag2", construct_ioport_primrag2 } };

TEST(ZnPorts, EveryVariantIdlesHighAndItsSwitchesOfferTwoSettings)
{
	static const char *const s_tags[] = { "P1", "P2", "SERVICE", "SYSTEM", "P3", "P4", "ANALOG1", "ANALOG2" };
	for (const variant_case &v : s_variants)
	{
		started_ports ports(v.ports);
		for (const char *tag : s_tags)
			EXPECT_EQ(0xffU, ports.port(tag).read()) << v.name << " " << tag;
		// Just the low four bits carry switches; the upper four must read as zero.
		EXPECT_EQ(0x0fU, ports.port("DSW").read()) << v.name;
		for (const ioport_field &field : ports.port("DSW").fields())
		{
			int settings = 0;
			// A setting counts only if its value has no bit outside the field's mask. For mask
			// 0x08 the values 0x08 and 0x00 both count, while 0x10 would not.
			for (const ioport_setting &setting : field.settings())
				settings += (setting.value() & ~field.mask()) ? 0 : 1;
			EXPECT_EQ(2, settings) << v.name << " " << field.mask();
		}
	}
}

TEST(ZnPorts, FieldsEachVariantLeaves)
{
	// player as shown (1-4); way 0 where it does not apply
	struct field_case
	{
		ioport_constructor ports;
		const char *port;
		// One bit that picks the field. It need not be the lowest: 0x04 finds the unused field
		// whose mask is 0xcc.
		ioport_value bit;
		// The field's full extent, so a row also fails if neighbouring bits were merged or split
		// differently.
		ioport_value mask;
		ioport_type type;
		int player;
		int way;
		// Null leaves the name unchecked.
		const char *name;
	};
	static const field_case s_cases[] = {
		{ construct_ioport_zn, "P1", 0x01, 0x01, IPT_JOYSTICK_UP, 1, 8, nullptr },
		{ construct_ioport_zn, "P3", 0x10, 0x10, IPT_BUTTON1, 3, 0, nullptr },
		{ construct_ioport_zn, "P4", 0x80, 0x80, IPT_UNKNOWN, 1, 0, nullptr },
		{ construct_ioport_zn, "SERVICE", 0x01, 0x01, IPT_SERVICE, 1, 0, "Service Mode" },
		{ construct_ioport_zn, "SERVICE", 0x10, 0xf8, IPT_UNKNOWN, 1, 0, nullptr },
		{ construct_ioport_zn, "SYSTEM", 0x80, 0x80, IPT_COIN4, 1, 0, nullptr },
		{ construct_ioport_zn, "DSW", 0x02, 0x02, IPT_DIPSWITCH, 1, 0, "Service Mode" },
		{ construct_ioport_zn, "DSW", 0x08, 0x08, IPT_DIPSWITCH, 1, 0, "Unknown" },
		{ construct_ioport_zn6b, "SYSTEM", 0x04, 0xcc, IPT_UNUSED, 1, 0, nullptr },
		{ construct_ioport_zn6b, "SYSTEM", 0x20, 0x20, IPT_COIN2, 1, 0, nullptr },
		{ construct_ioport_zn6b, "P3", 0x01, 0x0f, IPT_UNUSED, 1, 0, nullptr },
		{ construct_ioport_zn6b, "P3", 0x10, 0x10, IPT_BUTTON4, 1, 0, nullptr },
		{ construct_ioport_zn6b, "P4", 0x40, 0x40, IPT_BUTTON6, 2, 0, nullptr },
		{ construct_ioport_zn6b, "P4", 0x80, 0x80, IPT_UNKNOWN, 1, 0, nullptr },
		{ construct_ioport_znt, "DSW", 0x08, 0x08, IPT_DIPSWITCH, 1, 0, "Test Mode" },
		{ construct_ioport_bldyror2, "P3", 0x40, 0x4f, IPT_UNUSED, 1, 0, nullptr },
		{ construct_ioport_bldyror2, "P3", 0x20, 0x20, IPT_BUTTON4, 2, 0, nullptr },
		{ construct_ioport_bldyror2, "P3", 0x80, 0x80, IPT_UNKNOWN, 1, 0, nullptr },
		{ construct_ioport_bldyror2, "P4", 0x80, 0xff, IPT_UNUSED, 1, 0, nullptr },
		{ construct_ioport_bldyror2, "DSW", 0x08, 0x08, IPT_DIPSWITCH, 1, 0, "Test Mode" },
		{ construct_ioport_aerofgts, "DSW", 0x04, 0x04, IPT_DIPSWITCH, 1, 0, "Test Mode" },
		{ construct_ioport_aerofgts, "DSW", 0x08, 0x08, IPT_DIPSWITCH, 1, 0, "Save" },
		{ construct_ioport_nbajamex, "P3", 0x80, 0x80, IPT_BUTTON4, 3, 0, nullptr },
		{ construct_ioport_zn4w, "P2", 0x08, 0x08, IPT_JOYSTICK_RIGHT, 2, 4, nullptr },
		{ construct_ioport_zn4w, "P2", 0x10, 0x10, IPT_BUTTON1, 2, 0, nullptr },
		{ construct_ioport_primrag2, "P3", 0x01, 0x7f, IPT_UNUSED, 1, 0, nullptr },
		{ construct_ioport_primrag2, "P4", 0x04, 0x04, IPT_BUTTON6, 1, 0, nullptr },
		{ construct_ioport_primrag2, "P4", 0x08, 0x08, IPT_UNUSED, 1, 0, nullptr },
		{ construct_ioport_primrag2, "P4", 0x10, 0x10, IPT_BUTTON4, 2, 0, nullptr },
		{ construct_ioport_primrag2, "SYSTEM", 0x08, 0xcc, IPT_UNUSED, 1, 0, nullptr } };
	for (const field_case &c : s_cases)
	{
		started_ports ports(c.ports);
		const ioport_field *const field = ports.port(c.port).field(c.bit);
		// The checks below use the pointer, so a missing field ends the test here.
		ASSERT_NE(nullptr, field) << c.port << " " << c.bit;
		EXPECT_EQ(c.mask, field->mask()) << c.port << " " << c.bit;
		EXPECT_EQ(c.type, field->type()) << c.port << " " << c.bit;
		// Fields count players from zero: player 3 in the table is 2 in the field. Fields without
		// a player of their own are listed as 1 and so expect 0.
		EXPECT_EQ(c.player - 1, field->player()) << c.port << " " << c.bit;
		EXPECT_EQ(c.mask, field->defvalue()) << "active low: " << c.port << " " << c.bit;
		if (c.way)
		{
			EXPECT_EQ(c.way, field->way()) << c.port << " " << c.bit;
		}
		if (c.name)
		{
			EXPECT_STREQ(c.name, field->name()) << c.port << " " << c.bit;
		}
	}
}

// A switch's setting reaches the port's resting value at the next frame.
TEST(ZnPorts, SwitchSettingsReachDswAtTheNextFrame)
{
	struct switch_case
	{
		ioport_constructor ports;
		ioport_value mask;
		// The whole port, not just the switch: 0x0f without bit 0x02 is 0x0d, and without bit 0x08
		// it is 0x07.
		ioport_value expected;
	};
	const switch_case s_cases[] = {
		{ construct_ioport_zn, 0x02, 0x0d },         // "Service Mode" on
		{ construct_ioport_aerofgts, 0x08, 0x07 } }; // "Save" set to No
	for (const switch_case &c : s_cases)
	{
		started_ports ports(c.ports);
		ioport_field *const field = ports.port("DSW").field(c.mask);
		ASSERT_NE(nullptr, field) << c.mask;
		ioport_field::user_settings settings;
		// Reading the current settings first means that only the value differs when they are
		// written back.
		field->get_user_settings(settings);
		settings.value = 0;
		field->set_user_settings(settings);
		ports.rig.machine().ioport().frame_update();
		EXPECT_EQ(c.expected, ports.port("DSW").read()) << c.mask;
	}
}

// A pressed control pulls its bit low in the word the board's map reads, at
// the next frame; the other bits stay high.
TEST(ZnPorts, PressedControlsReadLowThroughTheBoardMap)
{
	struct pressed_case
	{
		ioport_constructor ports;
		const char *port;
		ioport_value bit;
		// P1, P2, SERVICE and SYSTEM lie 0x100 apart from 0x1fa00000; P3 and P4 follow the same
		// step from 0x1fa10000.
		offs_t address;
		// The full 32-bit word: 0xff with the pressed bit cleared, so bit 0x10 gives 0xef, and the
		// upper 24 bits must be zero.
		u32 expected;
	};
	static const pressed_case s_cases[] = {
		{ construct_ioport_zn, "P1", 0x10, 0x1fa00000, 0xef },
		{ construct_ioport_zn, "P2", 0x01, 0x1fa00100, 0xfe },
		{ construct_ioport_zn, "SERVICE", 0x01, 0x1fa00200, 0xfe },
		{ construct_ioport_zn, "SYSTEM", 0x10, 0x1fa00300, 0xef },
		{ construct_ioport_zn, "P3", 0x20, 0x1fa10000, 0xdf },
		{ construct_ioport_zn, "P4", 0x08, 0x1fa10100, 0xf7 },
		{ construct_ioport_zn6b, "P3", 0x10, 0x1fa10000, 0xef },
		{ construct_ioport_zn4w, "P2", 0x08, 0x1fa00100, 0xf7 },
		{ construct_ioport_primrag2, "P4", 0x04, 0x1fa10100, 0xfb } };
	for (const pressed_case &c : s_cases)
	{
		started_ports ports(c.ports);
		ioport_field *const field = ports.port(c.port).field(c.bit);
		ASSERT_NE(nullptr, field) << c.port << " " << c.bit;
		// A press is 1 whatever the bit's polarity; the port turns it into a low bit.
		field->set_value(1);
		// Shows that the press is taken up by the frame update and not by the read.
		EXPECT_EQ(0xffU, ports.rig.program().read_dword(c.address)) << "before the frame: " << c.port;
		ports.rig.machine().ioport().frame_update();
		EXPECT_EQ(c.expected, ports.rig.program().read_dword(c.address)) << c.port << " " << c.bit;
		// Releasing must restore the bit, which shows that the press was not latched.
		field->set_value(0);
		ports.rig.machine().ioport().frame_update();
		EXPECT_EQ(0xffU, ports.rig.program().read_dword(c.address)) << "released: " << c.port;
	}
}

} // anonymous namespace
