// The port manager and the live state: reads merge digital, callback and
// resting bits; conditions, player numbering, class autoselection, writes,
// port errors, interpolation, key names and crosshairs.
#include "ioport_test_support.h"

#include "osd_output_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using emu_test::port_rig;

TEST(IoportManager, ActiveLowPortReadsOnesAndAPressClearsItsBit)
{
	port_rig rig([] (ioport_configurer &ports)
	{
		// The three masks 0x01, 0x02 and 0xfffffffc cover the 32 bits between them, so the resting
		// port reads 0xffffffff. Bits that belong to no field would not be pulled up.
		ports.port_alloc("IN0")
				.field_alloc(IPT_BUTTON1, IP_ACTIVE_LOW, 0x01).field_add_code(SEQ_TYPE_STANDARD, emu_test::key_code(ITEM_ID_A))
				.field_alloc(IPT_BUTTON2, IP_ACTIVE_LOW, 0x02).field_add_code(SEQ_TYPE_STANDARD, emu_test::key_code(ITEM_ID_B))
				.field_alloc(IPT_UNUSED, IP_ACTIVE_LOW, 0xfffffffc);
	});
	rig.open();
	ioport_port &port = rig.port(":dev1:IN0");
	EXPECT_EQ(0xffffffffU, port.read());
	rig.press(ITEM_ID_B);
	// The key state reaches the port with a frame, so each press or release is followed by one
	// before the read. Clearing bit 1 of 0xffffffff gives 0xfffffffd.
	rig.frame();
	EXPECT_EQ(0xfffffffdU, port.read());
	rig.release(ITEM_ID_B);
	rig.frame();
	EXPECT_EQ(0xffffffffU, port.read());
}

TEST(IoportManager, FieldsWhoseConditionFailsStayOut)
{
	port_rig rig([] (ioport_configurer &ports)
	{
		// SYS rests at 0 and both conditions below ask for 1, so the fields of IN0 start out
		// disabled.
		ports.port_alloc("SYS").field_alloc(IPT_DIPSWITCH, 0, 0x01);
		ports.port_alloc("IN0")
				.field_alloc(IPT_BUTTON1, 0x01, 0x01).field_add_code(SEQ_TYPE_STANDARD, emu_test::key_code(ITEM_ID_A))
				.set_condition(ioport_condition::EQUALS, "SYS", 0x01, 0x01)
				.field_alloc(IPT_SPECIAL, 0, 0x0f00).field_set_dynamic_read(&emu_test::port_device::read_value, "read_value")
				.field_set_dynamic_write(5, &emu_test::port_device::write_value, "write_value")
				.set_condition(ioport_condition::EQUALS, "SYS", 0x01, 0x01);
	});
	emu_test::port_device &dev = rig.device("dev1");
	// The read callback supplies 3. Its field has mask 0x0f00, so the value shows up in the port
	// shifted by eight bits, as 0x300.
	dev.value = 3;
	rig.open();
	rig.press(ITEM_ID_A);
	rig.frame();
	ioport_port &port = rig.port(":dev1:IN0");
	// The button has a default of 1 and its key is held, yet neither shows: a disabled field adds
	// no resting bit and no press, and its callbacks are not called.
	EXPECT_EQ(0x00U, port.live().defvalue);
	EXPECT_EQ(0x00U, port.live().digital);
	EXPECT_EQ(0x00U, port.read());
	EXPECT_EQ(0, dev.reads);
	EXPECT_TRUE(dev.writes.empty());

	// the condition holds: resting bit, the press and the callback all show
	emu_test::set_port_value(rig.port(":dev1:SYS"), 1);
	rig.release(ITEM_ID_A);
	rig.frame();
	EXPECT_EQ(0x301U, port.read()) << "the resting bit and the callback bits";
	rig.press(ITEM_ID_A);
	rig.frame();
	EXPECT_EQ(0x300U, port.read()) << "a pressed field with a default of 1 reads 0";
	EXPECT_LT(0, dev.reads);
	// A write call holds the parameter, the old value and the new value. Two frames have run since
	// the condition came to hold, but the value stayed 3 after the first, so there is one call
	// from 0 to 3.
	EXPECT_EQ((std::vector<emu_test::port_device::write_call>{ { 5, 0, 3 } }), dev.writes) << "the frame writes back what the port read, once";
}

TEST(IoportManager, EachDevicesPlayersFollowThePreviousDevices)
{
	auto const players = [] (ioport_configurer &ports)
	{
		ports.port_alloc("IN").field_alloc(IPT_BUTTON1, 0, 0x01).field_alloc(IPT_BUTTON1, 0, 0x02).field_set_player(1)
				.field_alloc(IPT_COIN1, 0, 0x04);
	};
	// Both devices use the same definition with players 0 and 1. The first device takes up two
	// players, so the second one's fields move up by 2, to players 2 and 3.
	port_rig rig(players, players);
	EXPECT_EQ(0, rig.field(":dev1:IN", 0x01).player());
	EXPECT_EQ(1, rig.field(":dev1:IN", 0x02).player());
	EXPECT_EQ(2, rig.field(":dev2:IN", 0x01).player());
	EXPECT_EQ(3, rig.field(":dev2:IN", 0x02).player());
	EXPECT_EQ(0, rig.field(":dev2:IN", 0x04).player()) << "only controller fields";
	EXPECT_EQ(4, rig.ioport().count_players());
	EXPECT_TRUE(rig.ioport().type_class_present(INPUT_CLASS_CONTROLLER));
	EXPECT_TRUE(rig.ioport().type_class_present(INPUT_CLASS_MISC));
	EXPECT_FALSE(rig.ioport().type_class_present(INPUT_CLASS_KEYBOARD));

	// Coins, user interface keys and switches belong to no player, so a machine with just these
	// counts 0, not 1.
	port_rig none([] (ioport_configurer &ports) { ports.port_alloc("IN").field_alloc(IPT_COIN1, 0, 0x01).field_alloc(IPT_UI_PAUSE, 0, 0x02).field_alloc(IPT_DIPSWITCH, 0, 0x04); });
	EXPECT_EQ(0, none.ioport().count_players());
}

TEST(IoportManager, PlayersRenumberedPastTheTableAnswerAsTypesWithoutARow)
{
	auto const six_players = [] (ioport_configurer &ports)
	{
		ports.port_alloc("IN");
		for (u8 player = 0; player < 6; ++player)
			ports.field_alloc(IPT_BUTTON1, 0, 1U << player).field_set_player(player).field_add_code(SEQ_TYPE_STANDARD, emu_test::key_code(ITEM_ID_A));
	};
	// Six players on the first device shift the second one's by 6: its player 5 becomes 11.
	port_rig rig(six_players, six_players);
	ioport_field &beyond = rig.field(":dev2:IN", 0x20);
	EXPECT_EQ(11, beyond.player());
	EXPECT_STREQ("???", beyond.name());
	EXPECT_EQ(INPUT_CLASS_INTERNAL, beyond.type_class());
	// Fields whose player has no row in the type table fall into the internal class and drop out
	// of the count, which ends at 10 although player numbers run up to 11.
	EXPECT_EQ(10, rig.ioport().count_players());
	rig.open();
	rig.press(ITEM_ID_A);
	rig.frame();
	// The six fields share key A through their own sequences, so the missing rows do not keep them
	// from being read: six bits make 0x3f.
	EXPECT_EQ(0x3fU, rig.port(":dev2:IN").read());
}

TEST(IoportManager, AnalogControlsSwitchOnTheirHostClass)
{
	auto const sticks = [] (ioport_configurer &ports)
	{
		// Ports A and B hold analog stick fields, A two of them, and C has none. That tells a
		// message for each port (two) from one for each field (three).
		ports.port_alloc("A").field_alloc(IPT_AD_STICK_X, 0x80, 0xff).field_alloc(IPT_AD_STICK_Y, 0x80, 0xff00);
		ports.port_alloc("B").field_alloc(IPT_AD_STICK_Z, 0x80, 0xff);
		ports.port_alloc("C").field_alloc(IPT_BUTTON1, 0, 0x01);
	};
	{
		// The capture has to exist before the rig, because the message is printed while the
		// machine starts.
		osd_output_capture capture;
		port_rig rig(sticks, nullptr, { { OPTION_ADSTICK_DEVICE, "lightgun" } });
		EXPECT_TRUE(rig.machine().input().device_class(DEVICE_CLASS_LIGHTGUN).enabled());
		std::string const verbose = capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
		std::string const message = "Input: Autoenabling lightgun due to presence of a analog joystick\n";
		std::string::size_type const first = verbose.find(message);
		ASSERT_NE(std::string::npos, first) << verbose;
		EXPECT_NE(std::string::npos, verbose.find(message, first + 1)) << "once per port";
		EXPECT_EQ(std::string::npos, verbose.find(message, verbose.find(message, first + 1) + 1));
	}
	{
		// The unknown value for the stick is reported and replaced. "none" for the paddle is a
		// valid choice and adds no line, as the comparison of the whole error text shows.
		port_rig rig(sticks, nullptr, { { OPTION_ADSTICK_DEVICE, "gamepad" }, { OPTION_PADDLE_DEVICE, "none" } });
		EXPECT_EQ("Invalid adstick_device value gamepad; reverting to keyboard\n", rig.errors());
		EXPECT_FALSE(rig.machine().input().device_class(DEVICE_CLASS_LIGHTGUN).enabled());
	}
}

TEST(IoportManager, RotatedJoysticksTakeTheDiagonalMap)
{
	auto const stick = [] (bool rotated)
	{
		return [rotated] (ioport_configurer &ports)
		{
			// field_set_rotated() is called once, after the second field; one rotated joystick
			// field is enough to select the diagonal map for the host joystick.
			ports.port_alloc("IN").field_alloc(IPT_JOYSTICK_UP, 0, 0x01).field_alloc(IPT_JOYSTICK_DOWN, 0, 0x02);
			if (rotated)
				ports.field_set_rotated();
		};
	};
	auto const map_text = [] (port_rig &rig)
	{
		input_device *const joystick = rig.machine().input().device_class(DEVICE_CLASS_JOYSTICK).device(0);
		return static_cast<input_device_joystick *>(joystick)->map().text();
	};
	port_rig rotated(stick(true));
	EXPECT_EQ(input_class_joystick::map_4way_diagonal, map_text(rotated));
	port_rig plain(stick(false));
	EXPECT_EQ(input_class_joystick::map_8way, map_text(plain));
	// A map given by the user takes precedence, even with a rotated field present.
	port_rig mapped(stick(true), nullptr, { { OPTION_JOYSTICK_MAP, "s8.4s8.44s8.4445" } });
	EXPECT_NE(input_class_joystick::map_4way_diagonal, map_text(mapped));
}

TEST(IoportManager, WritesMergeUnderTheMaskAndCallOutputsOnChange)
{
	port_rig rig([] (ioport_configurer &ports)
	{
		// The 0x0f00 field is allocated first. Its callback gets parameter 9, that of the bit 0
		// field gets 1, which tells the calls apart below.
		ports.port_alloc("OUT").field_alloc(IPT_OUTPUT, 0, 0x0f00).field_set_dynamic_write(9, &emu_test::port_device::write_value, "write_value")
				.field_alloc(IPT_OUTPUT, 0x01, 0x01).field_set_dynamic_write(1, &emu_test::port_device::write_value, "write_value");
	});
	emu_test::port_device &dev = rig.device("dev1");
	ioport_port &port = rig.port(":dev1:OUT");
	rig.open();
	rig.frame();
	EXPECT_TRUE(dev.writes.empty()) << "frames do not drive outputs";

	// The nibble under 0x0f00 is 6, hence the call from 0 to 6. Bit 0 is written as 0, which
	// against a default of 1 means no change. The second write has mask 0xff and clears the low
	// byte, giving 0x12345600.
	port.write(0x12345678, 0xffffffff);
	port.write(0xffff0300, 0x000000ff);
	EXPECT_EQ(0x12345600U, port.output_value());
	using call = emu_test::port_device::write_call;
	EXPECT_EQ((std::vector<call>{ { 9, 0, 6 } }), dev.writes) << "bit 0 is compared against its default of 1";
	dev.writes.clear();
	// The byte goes from 0x56 to 0x06, but the changed bits belong to no field and the nibble
	// under 0x0f00 is still 6.
	port.write(0x00000600, 0x0000ff00);
	EXPECT_TRUE(dev.writes.empty()) << "nothing changed";
	port.write(0x00000a01, 0x0000ffff);
	// The field with the lower mask is called first, although it was allocated second. Its values
	// are taken relative to the default of 1, so writing a 1 is reported as a change from 1 to 0.
	EXPECT_EQ((std::vector<call>{ { 1, 1, 0 }, { 9, 6, 10 } }), dev.writes) << "in field order";
}

TEST(IoportManager, ConstructorErrorsAreReportedAndStartUpGoesOn)
{
	port_rig rig([] (ioport_configurer &ports)
	{
		// Both fields claim bit 0. The later one replaces the earlier, and the start carries on
		// with the error on record.
		ports.port_alloc("IN").field_alloc(IPT_BUTTON1, 0, 0x01).field_alloc(IPT_BUTTON2, 0, 0x01);
	});
	EXPECT_EQ("Input port errors:\nINPUT_TOKEN_FIELD specifies duplicate port bits (port=:dev1:IN mask=1)\n", rig.errors());
	EXPECT_EQ(IPT_BUTTON2, rig.field(":dev1:IN", 0x01).type());
}

TEST(IoportManager, InterpolationBeforeAndAfterTheFirstFrame)
{
	port_rig rig([] (ioport_configurer &ports) { ports.port_alloc("IN"); });
	EXPECT_EQ(0, rig.ioport().last_delta_nsec());
	// Without a measured frame interval there is nothing to interpolate over, so the new value,
	// 500, comes back unchanged.
	EXPECT_EQ(500, rig.ioport().frame_interpolate(100, 500));
	rig.open();
	EXPECT_EQ(0, rig.ioport().last_delta_nsec()) << "the first frame is at time zero";
}

TEST(IoportManager, KeyboardKeysAreNamedAfterTheirCharacters)
{
	port_rig rig([] (ioport_configurer &ports)
	{
		ports.port_alloc("KEYS")
				.field_alloc(IPT_KEYBOARD, 0, 0x01).field_add_char({ 'a', 'A' }).field_add_char({ 'A' })
				.field_alloc(IPT_KEYBOARD, 0, 0x02)
				.field_alloc(IPT_KEYBOARD, 0, 0x04).field_add_char({ UCHAR_VEXOKEY_BEGIN + ITEM_ID_ENTER_PAD }).field_add_char({ 13 })
				.field_alloc(IPT_KEYBOARD, 0, 0x08, "Own").field_add_char({ 'z' });
	});
	// The name joins the first character of each slot: "a" from the pair and "A" from the second
	// slot. Short names are padded, so two spaces follow "a" but just one follows "Keypad Enter".
	EXPECT_STREQ("a  A", rig.field(":dev1:KEYS", 0x01).name());
	EXPECT_STREQ("Unnamed Key", rig.field(":dev1:KEYS", 0x02).name());
	EXPECT_STREQ("Keypad Enter Enter", rig.field(":dev1:KEYS", 0x04).name());
	EXPECT_STREQ("Own", rig.field(":dev1:KEYS", 0x08).name());
}

TEST(IoportManager, CrosshairsScaleOffsetAndAlternateAxis)
{
	port_rig rig([] (ioport_configurer &ports)
	{
		// After the axis come the fixed position for the other axis, the scale and the offset. The
		// resting gun at 0x80 of 0xff is 128 / 255, about 0.502; scaled by 0.5 and moved by 0.25
		// it lands at about 0.501.
		ports.port_alloc("GUNX").field_alloc(IPT_LIGHTGUN_X, 0x80, 0xff).field_set_min_max(0, 0xff).field_set_sensitivity(100)
				.field_set_crosshair(CROSSHAIR_AXIS_X, 0.0, 0.5, 0.25);
		ports.port_alloc("GUNY").field_alloc(IPT_LIGHTGUN_Y, 0x80, 0xff).field_set_min_max(0, 0xff).field_set_sensitivity(100)
				.field_set_crosshair(CROSSHAIR_AXIS_Y, 0.0, -1.0, 0.0);
		ports.port_alloc("P2GUN").field_alloc(IPT_LIGHTGUN_X, 0x80, 0xff).field_set_min_max(0, 0xff).field_set_sensitivity(100)
				.field_set_player(1).field_set_crosshair(CROSSHAIR_AXIS_X, 0.75, 1.0, 0.0);
	});
	rig.open();
	// -1 lies outside the screen's range from 0 to 1, so a coordinate left unset would fail the
	// checks.
	float x = -1, y = -1;
	ASSERT_TRUE(rig.ioport().crosshair_position(0, x, y));
	double const centre = 128.0 / 255.0;
	EXPECT_NEAR(centre * 0.5 + 0.25, x, 1e-6);
	EXPECT_NEAR(1.0 - centre, y, 1e-6) << "a negative scale counts from the far end";

	// The second player has no Y field at all; its Y comes from the fixed 0.75 given with the X
	// axis.
	ASSERT_TRUE(rig.ioport().crosshair_position(1, x, y)) << "the alternate axis gives the other coordinate";
	EXPECT_NEAR(centre, x, 1e-6);
	EXPECT_FLOAT_EQ(0.75f, y);
	EXPECT_FALSE(rig.ioport().crosshair_position(2, x, y));
}

} // anonymous namespace
