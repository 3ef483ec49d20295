// Host input devices: adding devices and items, the reads of each kind of
// item, steady keys, the light gun's reload, dead zone and saturation, and
// joystick maps.
#include "input_test_support.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using emu_test::fake_input_host;
using emu_test::fake_item;
using vexo_test::fatal_text;

namespace {

// the map's grid, rows separated by spaces, in the characters of its text
std::string grid(const joystick_map &map)
{
	// The text starts with the map's own text on one line, then one line for each row, indented by
	// two spaces. Adding 3 to the position of a newline skips it and the indent: in "5\n
	// 555555555\n" the newline is at 1 and the cells start at 4.
	std::string const text = map.to_string();
	std::string result;
	std::size_t line = text.find('\n');
	// The newline that closes the last row is the last character, so line + 1 equals the size and
	// the loop ends.
	while ((line != std::string::npos) && (line + 1 < text.size()))
	{
		if (!result.empty())
			result += ' ';
		result += text.substr(line + 3, 9);
		line = text.find('\n', line + 1);
	}
	return result;
}

joystick_map parsed(const char *text, bool expect_ok = true)
{
	// The map is returned even when the parse was expected to fail, so that callers can look at
	// what a refused text leaves in it.
	joystick_map map;
	EXPECT_EQ(expect_ok, map.parse(text)) << text;
	return map;
}

} // anonymous namespace

TEST(InputDevices, AddingOutsideInitIsFatal)
{
	fake_input_host host;
	input_device &keyboard = host.add_device(DEVICE_CLASS_KEYBOARD);
	// Running the host takes the machine past its init phase; the device added before that shows
	// that only the later calls are refused.
	host.run();
	EXPECT_EQ("Can only call input_class::add_device at init time!", fatal_text([&] { host.add_device(DEVICE_CLASS_MOUSE); }));
	EXPECT_EQ("Can only call input_device::add_item at init time!", fatal_text([&] { host.add_item(keyboard, ITEM_ID_A); }));
}

TEST(InputDevices, SlotsIndicesAndTooManyDevices)
{
	fake_input_host host;
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	input_class &keyboards = host.input().device_class(DEVICE_CLASS_KEYBOARD);
	// The highest index is 0 both for an empty class and for a class with one device, so only a
	// null device(0) shows that there is none.
	EXPECT_EQ(0, keyboards.maxindex());
	EXPECT_EQ(nullptr, keyboards.device(0));

	input_device &first = host.add_device(DEVICE_CLASS_KEYBOARD, "Board", "usb-1");
	input_device &second = host.add_device(DEVICE_CLASS_KEYBOARD, "Other");
	EXPECT_EQ(0, first.devindex());
	EXPECT_EQ(1, second.devindex());
	EXPECT_EQ(1, keyboards.maxindex());
	// The device id part of the line appears only for the device that was given one.
	EXPECT_EQ("Input: Adding keyboard #0: Board (device id: usb-1)\nInput: Adding keyboard #1: Other\n", capture.text(OSD_OUTPUT_CHANNEL_VERBOSE));

	// Two devices exist already, so the loop brings the class to DEVICE_INDEX_MAXIMUM devices.
	// Counting from 0, the last one has index 254, and one more is fatal.
	for (int count = 2; count < DEVICE_INDEX_MAXIMUM; ++count)
		host.add_device(DEVICE_CLASS_KEYBOARD);
	EXPECT_EQ(254, keyboards.maxindex());
	EXPECT_EQ("Input: Too many keyboard devices\n", fatal_text([&] { host.add_device(DEVICE_CLASS_KEYBOARD); }));
}

TEST(InputDevices, ItemIdsClassesAndTokens)
{
	fake_input_host host;
	input_device &keyboard = host.add_device(DEVICE_CLASS_KEYBOARD);
	input_device &mouse = host.add_device(DEVICE_CLASS_MOUSE);
	input_device &joystick = host.add_device(DEVICE_CLASS_JOYSTICK);

	struct row { input_device *device; input_item_id requested; const char *name; input_item_id id; input_item_class itemclass; const char *token; };
	// Row order matters, since the ITEM_ID_OTHER_ requests take the first free id of their own
	// device: the keyboard hands out 231, 232 and 233, and the joystick starts at 231 again. The
	// device class decides the item class, so XAXIS is relative on a mouse and absolute on a
	// joystick. Ids without a standard token build one from the name, in capitals and without
	// spaces or underscores: "Vol_Up key" gives VOLUPKEY.
	std::vector<row> const rows{
		{ &keyboard, ITEM_ID_A, "a key", ITEM_ID_A, ITEM_CLASS_SWITCH, "A" },
		{ &keyboard, ITEM_ID_0_PAD, "Keypad 0", ITEM_ID_0_PAD, ITEM_CLASS_SWITCH, "0PAD" },
		{ &keyboard, ITEM_ID_COMMA_PAD, "Keypad ,", ITEM_ID_COMMA_PAD, ITEM_CLASS_SWITCH, "KEYPAD," },
		{ &keyboard, ITEM_ID_OTHER_SWITCH, "Vol_Up key", input_item_id(231), ITEM_CLASS_SWITCH, "VOLUPKEY" },
		{ &keyboard, ITEM_ID_OTHER_AXIS_ABSOLUTE, "dial", input_item_id(232), ITEM_CLASS_ABSOLUTE, "DIAL" },
		{ &keyboard, ITEM_ID_OTHER_AXIS_RELATIVE, "wheel", input_item_id(233), ITEM_CLASS_RELATIVE, "WHEEL" },
		{ &mouse, ITEM_ID_XAXIS, "X", ITEM_ID_XAXIS, ITEM_CLASS_RELATIVE, "XAXIS" },
		{ &mouse, ITEM_ID_BUTTON1, "Left", ITEM_ID_BUTTON1, ITEM_CLASS_SWITCH, "BUTTON1" },
		{ &mouse, ITEM_ID_ADD_ABSOLUTE1, "Pressure", ITEM_ID_ADD_ABSOLUTE1, ITEM_CLASS_RELATIVE, "ADDAXIS1" },
		{ &joystick, ITEM_ID_XAXIS, "X", ITEM_ID_XAXIS, ITEM_CLASS_ABSOLUTE, "XAXIS" },
		{ &joystick, ITEM_ID_HAT4RIGHT, "Hat", ITEM_ID_HAT4RIGHT, ITEM_CLASS_SWITCH, "HAT4RIGHT" },
		{ &joystick, ITEM_ID_ADD_SWITCH16, "Sw", ITEM_ID_ADD_SWITCH16, ITEM_CLASS_SWITCH, "ADDSW16" },
		{ &joystick, ITEM_ID_ADD_ABSOLUTE16, "Ax", ITEM_ID_ADD_ABSOLUTE16, ITEM_CLASS_ABSOLUTE, "ADDAXIS16" },
		{ &joystick, ITEM_ID_ADD_RELATIVE1, "Rel", ITEM_ID_ADD_RELATIVE1, ITEM_CLASS_RELATIVE, "ADDREL1" },
		{ &joystick, input_item_id(300), "big id", input_item_id(300), ITEM_CLASS_ABSOLUTE, "BIGID" },
		{ &joystick, ITEM_ID_OTHER_AXIS_RELATIVE, "spinner", input_item_id(231), ITEM_CLASS_RELATIVE, "SPINNER" },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.name);
		input_item_id used;
		host.add_item(*r.device, r.requested, r.name, &used);
		// The checks below look the item up by this id and dereference it, so a wrong id ends the
		// test here.
		ASSERT_EQ(r.id, used);
		input_device_item *const item = r.device->item(used);
		ASSERT_NE(nullptr, item);
		EXPECT_EQ(r.itemclass, item->itemclass());
		EXPECT_STREQ(r.token, item->token());
		EXPECT_EQ(r.itemclass, host.input().device_class(r.device->devclass()).standard_item_class(r.requested));
	}
	// The spinner was added last with id 231, but the maximum follows the largest id and not the
	// latest.
	EXPECT_EQ(input_item_id(300), joystick.maxitem());

	// the same id again replaces the item
	fake_item &replacement = host.add_item(keyboard, ITEM_ID_A, "new a");
	EXPECT_STREQ("new a", keyboard.item(ITEM_ID_A)->name());
	// The value is set on the new fake item only, so reading 1 shows that the lookup no longer
	// reaches the old one.
	replacement.value = 1;
	EXPECT_EQ(1, keyboard.item(ITEM_ID_A)->read_as_switch(ITEM_MODIFIER_NONE));
}

TEST(InputDevices, NoFreeItemIdIsFatal)
{
	fake_input_host host;
	input_device &keyboard = host.add_device(DEVICE_CLASS_KEYBOARD, "Board");
	// This takes every id from ITEM_ID_SEQ_END, the first one handed out to an ITEM_ID_OTHER_
	// request, up to the maximum. The next such request finds nothing free.
	for (int id = ITEM_ID_SEQ_END; id <= ITEM_ID_ABSOLUTE_MAXIMUM; ++id)
		host.add_item(keyboard, input_item_id(id));
	std::string const text = fatal_text([&] { host.add_item(keyboard, ITEM_ID_OTHER_SWITCH); });
	EXPECT_NE(std::string::npos, text.find("Board")) << text;
}

TEST(InputDevices, ReadsOfEachKindOfItem)
{
	fake_input_host host;
	input_device &keyboard = host.add_device(DEVICE_CLASS_KEYBOARD);
	input_device &mouse = host.add_device(DEVICE_CLASS_MOUSE);
	// A light gun supplies the absolute axis because a joystick would pass it through the dead
	// zone and its map, and the raw values below would not come back unchanged.
	input_device &gun = host.add_device(DEVICE_CLASS_LIGHTGUN);
	fake_item &key = host.add_item(keyboard, ITEM_ID_A);
	fake_item &rel = host.add_item(mouse, ITEM_ID_XAXIS);
	fake_item &abs = host.add_item(gun, ITEM_ID_XAXIS);
	input_device_item &keyitem = *keyboard.item(ITEM_ID_A);
	input_device_item &relitem = *mouse.item(ITEM_ID_XAXIS);
	input_device_item &absitem = *gun.item(ITEM_ID_XAXIS);

	// POS and NEG make a half axis of -65536..65536
	struct absolute_case { s32 raw; s32 none; s32 pos; s32 neg; s32 pos_switch; s32 neg_switch; };
	// The half that is read gets doubled and moved down by 65536. Raw 32768 read as POS gives
	// 32768 * 2 - 65536 = 0, and raw -16384 read as NEG gives 16384 * 2 - 65536 = -32768. A stick
	// on the other side stays at -65536, the rest position of the half axis.
	std::vector<absolute_case> const absolutes{
		{ 0, 0, -65536, -65536, 0, 0 },
		{ 65536, 65536, 65536, -65536, 1, 0 },
		{ -65536, -65536, -65536, 65536, 0, 1 },
		{ 32768, 32768, 0, -65536, 1, 0 },
		{ -16384, -16384, -65536, -32768, 0, 1 },
	};
	for (const absolute_case &c : absolutes)
	{
		SCOPED_TRACE(c.raw);
		abs.value = c.raw;
		EXPECT_EQ(c.none, absitem.read_as_absolute(ITEM_MODIFIER_NONE));
		EXPECT_EQ(c.pos, absitem.read_as_absolute(ITEM_MODIFIER_POS));
		EXPECT_EQ(c.neg, absitem.read_as_absolute(ITEM_MODIFIER_NEG));
		EXPECT_EQ(c.pos_switch, absitem.read_as_switch(ITEM_MODIFIER_POS));
		// LEFT has to give the same answer as NEG would on this axis.
		EXPECT_EQ(c.neg_switch, absitem.read_as_switch(ITEM_MODIFIER_LEFT));
		EXPECT_EQ(0, absitem.read_as_relative(ITEM_MODIFIER_NONE));
		EXPECT_EQ(c.raw, absitem.current());
	}

	// a relative item read as a plain switch never asks the host
	rel.value = -7;
	// The fake counts how often the host is asked, so an unchanged count proves that the answer
	// came without a read.
	int const calls = rel.calls;
	EXPECT_EQ(0, relitem.read_as_switch(ITEM_MODIFIER_NONE));
	EXPECT_EQ(calls, rel.calls);
	// Only the sign matters for a direction: -7 is movement to the negative side, while DOWN
	// stands for the positive one and reads 0. Read as relative, the value comes back whole
	// whatever the modifier.
	EXPECT_EQ(1, relitem.read_as_switch(ITEM_MODIFIER_NEG));
	EXPECT_EQ(0, relitem.read_as_switch(ITEM_MODIFIER_DOWN));
	EXPECT_EQ(-7, relitem.read_as_relative(ITEM_MODIFIER_POS));
	EXPECT_EQ(0, relitem.read_as_absolute(ITEM_MODIFIER_NONE));

	// switches ignore the modifier and read nothing as axes
	key.value = 5;
	// The host's value is passed on as it is, so a pressed switch may read as 5 and not just 1.
	EXPECT_EQ(5, keyitem.read_as_switch(ITEM_MODIFIER_UP));
	EXPECT_EQ(0, keyitem.read_as_relative(ITEM_MODIFIER_NONE));
	EXPECT_EQ(0, keyitem.read_as_absolute(ITEM_MODIFIER_NONE));
}

TEST(InputDevices, SteadyKeysWaitForAQuietFrame)
{
	fake_input_host host({ { OPTION_STEADYKEY, "1" } });
	input_device &keyboard = host.add_device(DEVICE_CLASS_KEYBOARD);
	fake_item &a = host.add_item(keyboard, ITEM_ID_A);
	fake_item &b = host.add_item(keyboard, ITEM_ID_B);
	fake_item &c = host.add_item(keyboard, ITEM_ID_C);
	// Steady states move on only with the frame notifier, so changing a fake's value has no effect
	// until the next call of this.
	auto const frame = [&] { host.machine().call_notifiers(MACHINE_NOTIFY_FRAME); };
	auto const steady = [&] (input_item_id id) { return keyboard.item(id)->read_as_switch(ITEM_MODIFIER_NONE); };

	// A goes down, then B while A is held: A shows only after the first quiet frame
	a.value = 1;
	frame();
	EXPECT_EQ(0, steady(ITEM_ID_A));
	b.value = 1;
	// B changes in this frame, so the frame is not quiet and A has to wait as well. The next frame
	// sees no change, and both keys appear together.
	frame();
	EXPECT_EQ(0, steady(ITEM_ID_A));
	frame();
	EXPECT_EQ(1, steady(ITEM_ID_A));
	EXPECT_EQ(1, steady(ITEM_ID_B));

	// C goes down in a changing frame and up again: still shown for one frame
	c.value = 1;
	a.value = 0;
	frame();
	EXPECT_EQ(0, steady(ITEM_ID_C));
	EXPECT_EQ(1, steady(ITEM_ID_A));
	// C was never held through a quiet frame, so without special care the press would be lost. It
	// is shown after the frame that sees the release, and the quiet frame after that clears it
	// together with A.
	c.value = 0;
	frame();
	EXPECT_EQ(1, steady(ITEM_ID_C));
	frame();
	EXPECT_EQ(0, steady(ITEM_ID_C));
	EXPECT_EQ(0, steady(ITEM_ID_A));

	// the reads themselves never ask the host
	int const calls = a.calls;
	steady(ITEM_ID_A);
	EXPECT_EQ(calls, a.calls);
}

TEST(InputDevices, LightGunReloadPointsOffScreen)
{
	fake_input_host host({ { OPTION_OFFSCREEN_RELOAD, "1" } });
	input_device &gun = host.add_device(DEVICE_CLASS_LIGHTGUN);
	fake_item &x = host.add_item(gun, ITEM_ID_XAXIS);
	fake_item &y = host.add_item(gun, ITEM_ID_YAXIS);
	fake_item &trigger = host.add_item(gun, ITEM_ID_BUTTON1);
	fake_item &reload = host.add_item(gun, ITEM_ID_BUTTON2);
	x.value = 1000;
	y.value = -2000;

	EXPECT_EQ(1000, gun.item(ITEM_ID_XAXIS)->read_as_absolute(ITEM_MODIFIER_NONE));
	EXPECT_EQ(0, gun.item(ITEM_ID_BUTTON1)->read_as_switch(ITEM_MODIFIER_NONE));

	reload.value = 1;
	// With the second button held, both axes report fixed extremes in place of 1000 and -2000, and
	// the trigger reads as pressed although its own value is still 0. A game thus sees a shot off
	// the screen.
	EXPECT_EQ(-65536, gun.item(ITEM_ID_XAXIS)->read_as_absolute(ITEM_MODIFIER_NONE));
	EXPECT_EQ(65536, gun.item(ITEM_ID_YAXIS)->read_as_absolute(ITEM_MODIFIER_NONE));
	EXPECT_EQ(1, gun.item(ITEM_ID_BUTTON1)->read_as_switch(ITEM_MODIFIER_NONE));
	// The count is taken after the reads above, so that it covers just the read of the second
	// button, which is hidden and answers 0 without asking the host.
	int const calls = reload.calls;
	EXPECT_EQ(0, gun.item(ITEM_ID_BUTTON2)->read_as_switch(ITEM_MODIFIER_NONE));
	EXPECT_EQ(calls, reload.calls);

	reload.value = 0;
	// Once the reload button is up, the trigger's own value counts again.
	trigger.value = 1;
	EXPECT_EQ(1, gun.item(ITEM_ID_BUTTON1)->read_as_switch(ITEM_MODIFIER_NONE));
}

TEST(InputDevices, DeadZoneAndSaturation)
{
	fake_input_host host;
	auto &joystick = static_cast<input_device_joystick &>(host.add_device(DEVICE_CLASS_JOYSTICK));
	// These are 0.3 and 0.85 of 65536 with the fraction dropped.
	EXPECT_EQ(19660, joystick.deadzone());
	EXPECT_EQ(55705, joystick.saturation());

	struct scaled { s32 raw; s32 adjusted; };
	// Between the two points the value is scaled by 65536 / (55705 - 19660), and the fraction is
	// dropped. Raw 19661 is 1 past the dead zone and gives 65536 / 36045 = 1; raw 37682 is 18022
	// past it and gives 32767. Negative values mirror the positive ones.
	std::vector<scaled> const cases{
		{ 0, 0 }, { 19659, 0 }, { 19660, 0 }, { 19661, 1 }, { 37682, 32767 }, { 55705, 65536 }, { 55706, 65536 },
		{ 65536, 65536 }, { -19659, 0 }, { -37682, -32767 }, { -65536, -65536 },
	};
	for (const scaled &c : cases)
		EXPECT_EQ(c.adjusted, joystick.adjust_absolute_value(c.raw)) << c.raw;

	// no room between the two points: a step, never a division by zero
	for (s32 const saturation : { 19660, 100 })
	{
		// The dead zone decides when the saturation point is not above it: 19659 stays 0 even with
		// a saturation of 100. Raw 19660, which gave 0 with the default points, now jumps to
		// 65536.
		joystick.set_deadzone_saturation(19660, saturation);
		EXPECT_EQ(0, joystick.adjust_absolute_value(19659));
		EXPECT_EQ(65536, joystick.adjust_absolute_value(19660));
		EXPECT_EQ(-65536, joystick.adjust_absolute_value(-30000));
	}
}

TEST(JoystickMap, BuiltInMapsAndShortTexts)
{
	struct expansion { const char *text; bool ok; const char *grid; };
	// A short row repeats its last cell up to the middle, and the right half mirrors the left. In
	// "7778" the cells 7778 gain an 8 in the middle, then 8999, as 7 mirrors to 9. Missing rows
	// work the same way: rows 1 to 4 repeat row 0, and rows 5 to 8 mirror the upper ones, turning
	// 789 into 123. A dot after the ninth row is accepted as long as nothing follows it.
	std::vector<expansion> const expansions{
		{ input_class_joystick::map_8way, true, "777888999 777888999 777888999 444555666 444555666 444555666 111222333 111222333 111222333" },
		{ input_class_joystick::map_4way_diagonal, true, "4444s8888 4444s8888 444458888 444555888 ss55555ss 222555666 222256666 2222s6666 2222s6666" },
		{ "5", true, "555555555 555555555 555555555 555555555 555555555 555555555 555555555 555555555 555555555" },
		{ "7778", true, "777888999 777888999 777888999 777888999 777888999 111222333 111222333 111222333 111222333" },
		{ "", false, nullptr },
		{ ".x", false, nullptr },
		{ "7x", false, nullptr },
		// text that the nine rows of nine cells would leave unread
		{ "7777777778", false, nullptr },
		{ "777888999.777888999.777888999.444555666.444555666.444555666.111222333.111222333.111222333.5", false, nullptr },
		{ "777888999.777888999.777888999.444555666.444555666.444555666.111222333.111222333.111222333.", true, nullptr },
	};
	for (const expansion &e : expansions)
	{
		joystick_map const map = parsed(e.text, e.ok);
		// On a fresh map the text is kept even when the parse refuses it.
		EXPECT_EQ(e.text, map.text());
		// The refused texts have no grid to compare, and the accepted text with the closing dot is
		// checked only for being accepted.
		if (e.grid)
		{
			EXPECT_EQ(e.grid, grid(map)) << e.text;
		}
	}
	std::string centres = "5\n";
	for (int row = 0; row < 9; ++row)
		centres += "  555555555\n";
	EXPECT_EQ(centres, parsed("5").to_string());
	// The first 17 characters are the text line of 5 and one row line of 12.
	EXPECT_EQ("7778\n  777888999\n", parsed("7778").to_string().substr(0, 17));
}

TEST(JoystickMap, ColumnsRowsAndStickyCells)
{
	// row 0 names its columns
	joystick_map columns = parsed("123456789");
	struct column { s32 x; u8 direction; };
	// The column is (x + 65536) * 9 / 131072, rounded down. For -7282 that is 524286 / 131072,
	// just under 4 and so column 3; for -7281 it is 524295 / 131072, so column 4. An x of 65536
	// would give 9 and is held to 8, and values outside the range are held to the outer columns.
	std::vector<column> const edges{
		{ -65536, joystick_map::JOYSTICK_MAP_DOWN | joystick_map::JOYSTICK_MAP_LEFT },  // column 0
		{ -7282, joystick_map::JOYSTICK_MAP_LEFT },                                     // column 3
		{ -7281, joystick_map::JOYSTICK_MAP_NEUTRAL },                                  // column 4
		{ 0, joystick_map::JOYSTICK_MAP_NEUTRAL },
		{ 65536, joystick_map::JOYSTICK_MAP_UP | joystick_map::JOYSTICK_MAP_RIGHT },    // column 8
		{ -1000000, joystick_map::JOYSTICK_MAP_DOWN | joystick_map::JOYSTICK_MAP_LEFT },
		{ 1000000, joystick_map::JOYSTICK_MAP_UP | joystick_map::JOYSTICK_MAP_RIGHT },
	};
	// A y of -65536 picks row 0 throughout.
	for (const column &c : edges)
		EXPECT_EQ(c.direction, columns.update(c.x, -65536)) << c.x;

	joystick_map map = parsed(input_class_joystick::map_4way_diagonal);
	struct position { s32 x; s32 y; u8 direction; };
	// The positions must run in this order on one map, since a sticky cell answers with the
	// direction of the step before. At (-65536, -16384) row 3 holds a 4 and gives left; at
	// (-65536, 0) row 4 holds an s, so left remains. The top middle cell is sticky too: it gives
	// right after a right and left after a left.
	std::vector<position> const walk{
		{ 0, 0, joystick_map::JOYSTICK_MAP_NEUTRAL },
		{ -65536, -16384, joystick_map::JOYSTICK_MAP_LEFT },
		{ -65536, 0, joystick_map::JOYSTICK_MAP_LEFT },       // sticky: the last direction
		{ 65536, 65536, joystick_map::JOYSTICK_MAP_RIGHT },
		{ 0, -65536, joystick_map::JOYSTICK_MAP_RIGHT },
		{ -65536, -65536, joystick_map::JOYSTICK_MAP_LEFT },
		{ 0, -1000000, joystick_map::JOYSTICK_MAP_LEFT },
		{ 1000000, -1000000, joystick_map::JOYSTICK_MAP_UP },
		{ 0, 1000000, joystick_map::JOYSTICK_MAP_UP },
	};
	for (const position &p : walk)
		EXPECT_EQ(p.direction, map.update(p.x, p.y)) << p.x << "," << p.y;
}

TEST(JoystickMap, StickDirectionsThroughTheMap)
{
	fake_input_host host;
	input_device &joystick = host.add_device(DEVICE_CLASS_JOYSTICK);
	fake_item &x = host.add_item(joystick, ITEM_ID_XAXIS);
	fake_item &y = host.add_item(joystick, ITEM_ID_YAXIS);
	input_device_item &xitem = *joystick.item(ITEM_ID_XAXIS);
	input_device_item &yitem = *joystick.item(ITEM_ID_YAXIS);

	// the map reads raw values
	x.value = -65536;
	y.value = 65536;
	EXPECT_EQ(1, xitem.read_as_switch(ITEM_MODIFIER_LEFT));
	EXPECT_EQ(0, xitem.read_as_switch(ITEM_MODIFIER_RIGHT));
	EXPECT_EQ(1, yitem.read_as_switch(ITEM_MODIFIER_DOWN));
	EXPECT_EQ(0, yitem.read_as_switch(ITEM_MODIFIER_UP));
	x.value = 0;
	// Row (65536 - 40000) * 9 / 131072 is 1 and the column is 4, an up cell of the default map.
	y.value = -40000;
	EXPECT_EQ(1, yitem.read_as_switch(ITEM_MODIFIER_UP));

	// the half-axis switches go through the dead zone
	x.value = 15000;
	// 15000 lies inside the dead zone of 19660 and is scaled to 0, while 40000 below becomes 36981
	// and counts as pressed.
	EXPECT_EQ(0, xitem.read_as_switch(ITEM_MODIFIER_POS));
	x.value = 40000;
	EXPECT_EQ(1, xitem.read_as_switch(ITEM_MODIFIER_POS));
}

TEST(JoystickMap, OptionAndGlobalMaps)
{
	// a map the grammar does not read whole is refused by name as the option is set
	for (const std::string &map : { std::string("x"), std::string("garbage!!"), std::string(100, '7') })
	{
		// Fresh options for each text make sure that the value checked at the end is the untouched
		// default.
		emu_options options;
		try
		{
			options.set_value(OPTION_JOYSTICK_MAP, map, 151);
			// Reached only when no exception came, so a text that is accepted fails the test.
			ADD_FAILURE() << map << " was taken";
		}
		catch (const options_error_exception &ex)
		{
			EXPECT_EQ("Error: option joystick_map expects \"auto\" or a joystick map (such as 7778...4445), not \"" + map + "\"\n", ex.what());
		}
		EXPECT_STREQ("auto", options.value(OPTION_JOYSTICK_MAP));
	}

	// The capture starts before the host is made, so that the map line written while the joysticks
	// are set up is caught.
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	fake_input_host host({ { OPTION_JOYSTICK_MAP, "5" } });
	auto &first = static_cast<input_device_joystick &>(host.add_device(DEVICE_CLASS_JOYSTICK, "one"));
	auto &second = static_cast<input_device_joystick &>(host.add_device(DEVICE_CLASS_JOYSTICK, "two"));
	EXPECT_EQ(grid(parsed("5")), grid(first.map()));
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("Input: Default joystick map = 5\n  555555555\n"));

	auto &joysticks = static_cast<input_class_joystick &>(host.input().device_class(DEVICE_CLASS_JOYSTICK));
	// A refused text must leave the maps in use alone; the next check finds the first joystick
	// still on "5".
	EXPECT_FALSE(joysticks.set_global_joystick_map(".bad"));
	EXPECT_EQ("5", first.map().text());
	ASSERT_TRUE(joysticks.set_global_joystick_map(input_class_joystick::map_4way_diagonal));
	// Both joysticks were added before the change, so checking one by its text and the other by
	// its grid shows that the new map reaches existing devices.
	EXPECT_EQ(input_class_joystick::map_4way_diagonal, second.map().text());
	EXPECT_EQ(grid(parsed(input_class_joystick::map_4way_diagonal)), grid(first.map()));
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("Input: Changing default joystick map = 4444s8888"));
}

TEST(InputDevices, DeviceIdsAndRemapping)
{
	fake_input_host host;
	input_device &pad = host.add_device(DEVICE_CLASS_JOYSTICK, "Pad", "Vendor Pad 0x1234");
	input_device &stick = host.add_device(DEVICE_CLASS_JOYSTICK, "Stick", "");
	// The match looks for the text anywhere in the id and ignores case. An empty text matches even
	// a device whose id is empty.
	EXPECT_TRUE(pad.match_device_id("pad 0X12"));
	EXPECT_TRUE(pad.match_device_id(""));
	EXPECT_FALSE(pad.match_device_id("stick"));
	EXPECT_TRUE(stick.match_device_id(""));

	input_class &joysticks = host.input().device_class(DEVICE_CLASS_JOYSTICK);
	// Index 3 is free, so the pad simply moves there, slot 0 becomes null and the highest index
	// rises from 1 to 3.
	joysticks.remap_device_index(0, 3);
	EXPECT_EQ(3, pad.devindex());
	EXPECT_EQ(nullptr, joysticks.device(0));
	EXPECT_EQ(&pad, joysticks.device(3));
	EXPECT_EQ(3, joysticks.maxindex());
	// Index 3 is taken this time, so the two devices trade places and the pad ends up at 1.
	joysticks.remap_device_index(1, 3);
	EXPECT_EQ(3, stick.devindex());
	EXPECT_EQ(1, pad.devindex());
	// Slot 3 is empty after this move but still counts towards the highest index, so a loop up to
	// maxindex() has to expect null devices.
	joysticks.remap_device_index(3, 0);
	EXPECT_EQ(3, joysticks.maxindex()) << "the highest index is never lowered";
}
