// Analog fields: the mapping from internal units to port bits, the keys and
// host axes of a frame, centring, wrapping, interpolation and conditions.
#include "ioport_test_support.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using emu_test::port_rig;

// one field on the port "IN" of "dev1"
struct analog_spec
{
	// The one member without a default. The tests fill this struct by position, as in {
	// IPT_PADDLE, 0x80, 0xff, 50 }, so the order of the members must not change.
	ioport_type type;
	ioport_value defvalue = 0x80;
	ioport_value mask = 0xff;
	// At 100 the internal range of -65536 to 65536 covers the port's full range; at 50 the same
	// travel covers half of it.
	s32 sensitivity = 100;
	// Used for the key step and for the centring step alike, in port units per frame.
	s32 delta = 10;
	u32 flags = 0;
	input_code axis = emu_test::joy_axis(ITEM_ID_XAXIS);
};

emu_test::port_builder analog_port(analog_spec spec)
{
	// The spec is captured by value because the parameter is gone by the time the returned builder
	// runs.
	return [spec] (ioport_configurer &ports)
	{
		ports.port_alloc("IN").field_alloc(spec.type, spec.defvalue, spec.mask).field_set_min_max(0, spec.mask)
				.field_set_sensitivity(spec.sensitivity).field_set_delta(spec.delta).field_set_centerdelta(spec.delta)
				.field_add_code(SEQ_TYPE_STANDARD, spec.axis)
				.field_add_code(SEQ_TYPE_DECREMENT, emu_test::key_code(ITEM_ID_A))
				.field_add_code(SEQ_TYPE_INCREMENT, emu_test::key_code(ITEM_ID_D));
		// The flags are merged with those the field already has; assigning spec.flags alone would
		// wipe what the chain above has set.
		ioport_field &field = *ports.field();
		field.set_flags(field.flags() | spec.flags);
	};
}

analog_field &analog_of(port_rig &rig)
{
	// The reference belongs to the rig's field and is valid as long as the rig. The field must be
	// an analog one, as the pointer is not checked.
	return *rig.field(":dev1:IN", 0xffffffff).live().analog;
}

TEST(AnalogField, PaddleMapsTheInternalRangeAroundItsCentre)
{
	port_rig rig(analog_port({ IPT_PADDLE }));
	analog_field &paddle = analog_of(rig);
	struct map_case { s32 internal; s32 forward; s32 reversed; };
	// The two halves differ: 128 steps lie below the centre and 127 above. So -32768 gives 128 -
	// 64 = 64, while 32768 gives 128 + 63.5, cut to 191. A reversed value of -1 means that the
	// case is skipped.
	static const map_case s_cases[] = { { -65536, 0, 255 }, { -32768, 64, -1 }, { 0, 128, 128 }, { 32768, 191, -1 }, { 65536, 255, 0 } };
	for (const map_case &c : s_cases)
		EXPECT_EQ(c.forward, paddle.apply_settings(c.internal)) << c.internal;
	paddle.set_reverse(true);
	for (const map_case &c : s_cases)
	{
		if (c.reversed < 0)
			continue;
		EXPECT_EQ(c.reversed, paddle.apply_settings(c.internal)) << c.internal;
	}
}

TEST(AnalogField, KeysMoveByTheDeltaInPortUnits)
{
	port_rig rig(analog_port({ IPT_PADDLE }));
	analog_field &paddle = analog_of(rig);
	rig.open();
	rig.press(ITEM_ID_D);
	rig.frame();
	// Ten port units on the upper half are 10 * 65536 / 127, or 5160.
	EXPECT_EQ(5160, paddle.accum()) << "from 0 the positive key scale";
	paddle.set_accum(-1000, -1000);
	rig.release(ITEM_ID_D);
	rig.press(ITEM_ID_A);
	rig.frame();
	// The lower half has 128 steps, so ten units are 10 * 65536 / 128 = 5120, and -1000 - 5120 =
	// -6120.
	EXPECT_EQ(-6120, paddle.accum()) << "below 0 the negative key scale: 5120";

	// released, it returns to the centre at the centring rate and stops there
	rig.release(ITEM_ID_A);
	rig.frame();
	EXPECT_EQ(-6120 + 5120, paddle.accum());
	// The first of these frames has 1000 left to go and a step of 5120, so it must stop at 0
	// instead of overshooting; the other two must not move it.
	rig.frame(3);
	EXPECT_EQ(0, paddle.accum());
}

TEST(AnalogField, PedalRestsReleased)
{
	port_rig rig(analog_port({ IPT_PEDAL, 0 }));
	analog_field &pedal = analog_of(rig);
	// A pedal rests at the low end of the range and not in the middle, where the port would read
	// 127 as if it were half pressed.
	EXPECT_EQ(-65536, pedal.accum());
	EXPECT_EQ(0, pedal.apply_settings(-65536));
	EXPECT_EQ(127, pedal.apply_settings(0));
	EXPECT_EQ(255, pedal.apply_settings(65536));
	rig.open();
	EXPECT_EQ(0U, rig.port(":dev1:IN").read());
}

TEST(AnalogField, DialWrapsBothWays)
{
	port_rig rig(analog_port({ IPT_DIAL, 0 }));
	analog_field &dial = analog_of(rig);
	EXPECT_EQ(255, dial.apply_settings(255 * INPUT_RELATIVE_PER_PIXEL));
	// The port has 256 values, so 256 counts come back to 0, and one count below 0 gives 255.
	EXPECT_EQ(0, dial.apply_settings(256 * INPUT_RELATIVE_PER_PIXEL));
	EXPECT_EQ(255, dial.apply_settings(-INPUT_RELATIVE_PER_PIXEL));
	EXPECT_EQ(1, dial.apply_settings(-255 * INPUT_RELATIVE_PER_PIXEL));
}

TEST(AnalogField, ResetFlagReportsOnlyThisFramesMovement)
{
	for (bool const reset : { false, true })
	{
		port_rig rig([reset] (ioport_configurer &ports)
		{
			ports.port_alloc("IN").field_alloc(IPT_DIAL, 0, 0xff).field_set_sensitivity(100)
					.field_add_code(SEQ_TYPE_STANDARD, emu_test::mouse_axis(ITEM_ID_XAXIS));
			if (reset)
				ports.field_set_analog_reset();
		}, nullptr, { { OPTION_DIAL_DEVICE, "mouse" } });
		rig.open();
		rig.set(emu_test::mouse_axis(ITEM_ID_XAXIS), 1024);
		rig.frame(2);
		// The axis reports 1024 in both frames. Without the reset flag they add up to 2048, with
		// it only the last one counts. At 512 units per count the port reads 4 or 2.
		EXPECT_EQ(reset ? 1024 : 2048, analog_of(rig).accum()) << reset;
		EXPECT_EQ(reset ? 2U : 4U, rig.port(":dev1:IN").read()) << reset;
	}
}

TEST(AnalogField, ReadsInterpolateOverTheFrameButLightGunsDoNot)
{
	for (ioport_type const type : { IPT_PADDLE, IPT_LIGHTGUN_X })
	{
		port_rig rig(analog_port({ type }));
		ioport_port &port = rig.port(":dev1:IN");
		rig.open();
		rig.advance(attotime::from_msec(10));
		rig.press(ITEM_ID_D);
		rig.frame();
		EXPECT_EQ(10'000'000, rig.ioport().last_delta_nsec());
		bool const interpolates = type == IPT_PADDLE;
		// Right at the frame the paddle still reads its old value, 128, while the gun is already
		// at 128 + 5160 * 127 / 65536, cut to 137.
		EXPECT_EQ(interpolates ? 128U : 137U, port.read()) << int(type);
		rig.advance(attotime::from_msec(5));
		// After 5 of the frame's 10 ms half the movement counts: 2580 units are just under 5
		// steps, so 132.
		EXPECT_EQ(interpolates ? 132U : 137U, port.read()) << int(type) << ": halfway through the frame";

		// released, a paddle centres and a light gun stays
		rig.release(ITEM_ID_D);
		rig.frame();
		EXPECT_EQ(interpolates ? 0 : 5160, analog_of(rig).accum()) << int(type);
	}
}

TEST(AnalogField, LowerSensitivityWidensTheClamp)
{
	port_rig rig(analog_port({ IPT_PADDLE, 0x80, 0xff, 50 }));
	analog_field &paddle = analog_of(rig);
	EXPECT_EQ(191, paddle.apply_settings(65536));
	// Half the sensitivity needs twice the travel, 65536 * 100 / 50 = 131072, to reach the end.
	// Values beyond that are clamped to it.
	EXPECT_EQ(255, paddle.apply_settings(131072));
	EXPECT_EQ(255, paddle.apply_settings(400000));
	EXPECT_EQ(0, paddle.apply_settings(-400000));
}

TEST(AnalogField, AMovingStickOverridesTheKeys)
{
	analog_spec spec{ IPT_AD_STICK_X };
	spec.axis = emu_test::gun_axis(ITEM_ID_XAXIS);
	port_rig rig(analog_port(spec), nullptr, { { OPTION_LIGHTGUN, "1" } });
	analog_field &stick = analog_of(rig);
	rig.open();
	rig.press(ITEM_ID_D);
	rig.set(emu_test::gun_axis(ITEM_ID_XAXIS), 1000);
	rig.frame();
	// The axis changed in this frame, so its position is taken and the held key is ignored.
	EXPECT_EQ(1000, stick.accum());
	rig.frame();
	EXPECT_EQ(1000 + 5160, stick.accum()) << "a stick that stays still lets the keys act";
}

TEST(AnalogField, AFailingConditionLeavesItsBits)
{
	port_rig rig([] (ioport_configurer &ports)
	{
		ports.port_alloc("SYS").field_alloc(IPT_DIPSWITCH, 0, 0x01);
		ports.port_alloc("IN").field_alloc(IPT_PADDLE, 0x80, 0xff).field_set_sensitivity(100)
				.set_condition(ioport_condition::EQUALS, "SYS", 0x01, 0x01);
	});
	rig.open();
	// While the condition fails, not even the default 0x80 appears in the port.
	EXPECT_EQ(0x00U, rig.port(":dev1:IN").read());
	emu_test::set_port_value(rig.port(":dev1:SYS"), 1);
	rig.frame();
	EXPECT_EQ(0x80U, rig.port(":dev1:IN").read());
}

TEST(AnalogField, ShiftedInvertedAndRemapped)
{
	// One entry for each of the 16 positions. Static storage lets the lambda below use it without
	// a capture.
	static const ioport_value s_remap[16] = { 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
	port_rig rig([] (ioport_configurer &ports)
	{
		ports.port_alloc("IN").field_alloc(IPT_POSITIONAL, 0, 0xf0).field_set_min_max(0, 16).field_set_sensitivity(100)
				.field_set_remap_table(s_remap)
				.field_alloc(IPT_PADDLE, 0x8000, 0xff00).field_set_min_max(0, 0xff00).field_set_sensitivity(100).field_set_analog_invert();
	});
	rig.open();
	// The positional field fills bits 4 to 7 with 0xf0 and the paddle the upper byte with 0x7f,
	// which together give 0x7ff0.
	EXPECT_EQ(0x7ff0U, rig.port(":dev1:IN").read()) << "position 0 remaps to 15; the inverted centre 0x80 reads 0x7f";
}

TEST(AnalogField, TypesWithoutARuleAreFatal)
{
	for (ioport_type const type : { IPT_ANALOG_ABSOLUTE_FIRST, IPT_ANALOG_ABSOLUTE_LAST })
	{
		EXPECT_EQ("Unknown analog port type -- don't know if it is absolute or not\n", vexo_test::fatal_text([type]
		{
			// The rig is built inside the callback because the error is raised during its
			// construction.
			port_rig rig([type] (ioport_configurer &ports) { ports.port_alloc("IN").field_alloc(type, 0, 0xff); });
		})) << int(type);
	}
}

} // anonymous namespace
