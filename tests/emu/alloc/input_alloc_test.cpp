// The frame path of host input allocates nothing: code values, sequences,
// the UI's key checks and the keyboards' frame step. A program of its own,
// so that its counting operator new does not stand in for the sanitizer's in
// every test.
#include "../input_test_support.h"

#include "input/inputtype.h"

#include <gtest/gtest.h>

#include "counting_new.h"

TEST(InputAllocation, FramePathAllocatesNothing)
{
	emu_test::fake_input_host host({ { OPTION_STEADYKEY, "1" } });
	for (int keyboards = 0; keyboards < 8; ++keyboards)
	{
		input_device &keyboard = host.add_device(DEVICE_CLASS_KEYBOARD);
		for (int id = ITEM_ID_FIRST_VALID; id <= ITEM_ID_CANCEL; ++id)
			host.add_item(keyboard, input_item_id(id)).value = id & 1;
	}
	input_device &joystick = host.add_device(DEVICE_CLASS_JOYSTICK);
	host.add_item(joystick, ITEM_ID_XAXIS).value = -40000;
	host.add_item(joystick, ITEM_ID_YAXIS).value = 20000;
	host.add_item(joystick, ITEM_ID_BUTTON1).value = 1;
	emu_test::null_osd osd;
	input_type_table table(host.input());
	table.init_port_types(osd);
	input_manager &input = host.input();

	input_seq full;
	for (int slot = 0; slot < input_seq::max_size(); ++slot)
		full += emu_test::key_code(input_item_id(ITEM_ID_A + 2 * slot));
	input_seq const axes(emu_test::key_code(ITEM_ID_A), emu_test::axis_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_XAXIS));

	u64 const before = emu_test::allocations();
	s64 sink = 0;
	for (int frame = 0; frame < 100; ++frame)
	{
		host.machine().call_notifiers(MACHINE_NOTIFY_FRAME);
		sink += input.code_value(emu_test::key_code(ITEM_ID_A));
		sink += input.code_value(emu_test::switch_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_XAXIS, ITEM_MODIFIER_LEFT));
		sink += input.seq_pressed(full) ? 1 : 0;
		input_item_class kind;
		sink += input.seq_axis_value(axes, kind);
		for (u32 type = IPT_UI_FIRST + 1; type < IPT_UI_LAST; ++type)
			sink += table.type_pressed(ioport_type(type)) ? 1 : 0;
		sink += input.code_pressed_once(emu_test::key_code(ITEM_ID_C)) ? 1 : 0;
	}
	EXPECT_EQ(before, emu_test::allocations());
	EXPECT_NE(0, sink);
}
