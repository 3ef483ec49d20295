// The input manager: code values over classes of devices, presses seen
// once, sequences, polling for the assignment menus, controller remapping,
// and the token and display forms of codes and sequences.
#include "input_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using emu_test::axis_code;
using emu_test::fake_input_host;
using emu_test::fake_item;
using emu_test::key_code;
using emu_test::switch_code;

namespace {

// The markers in upper case, because not and or are operators in C++ and cannot be used as names.
constexpr input_code NOT = input_seq::not_code;
constexpr input_code OR = input_seq::or_code;

} // anonymous namespace

// Holds the key on one keyboard at a time to tell the modes apart. Merged, index 0 answers for
// both keyboards and index 1 for none; with multi on, each index answers for its own keyboard.
TEST(InputManager, KeyboardsReadAsOneUnlessMulti)
{
	for (bool const multi : { false, true })
	{
		SCOPED_TRACE(multi ? "multi" : "merged");
		// The option is handed over as text when the host is built, ahead of the keyboards being
		// added.
		fake_input_host host({ { OPTION_MULTIKEYBOARD, multi ? "1" : "0" } });
		fake_item &first = host.add_item(host.add_device(DEVICE_CLASS_KEYBOARD), ITEM_ID_A);
		fake_item &second = host.add_item(host.add_device(DEVICE_CLASS_KEYBOARD), ITEM_ID_A);
		input_manager &input = host.input();

		second.value = 1;
		// The second keyboard holds the key, so index 0 sees it only when merged and index 1 only
		// when apart.
		EXPECT_EQ(!multi, input.code_pressed(key_code(ITEM_ID_A, 0)));
		EXPECT_EQ(multi, input.code_pressed(key_code(ITEM_ID_A, 1)));
		second.value = 0;
		first.value = 1;
		EXPECT_TRUE(input.code_pressed(key_code(ITEM_ID_A, 0)));
		EXPECT_FALSE(input.code_pressed(key_code(ITEM_ID_A, 1)));
		// Neither keyboard has a B key, and no third keyboard exists for index 2. Both read as not
		// pressed rather than as an error.
		EXPECT_FALSE(input.code_pressed(key_code(ITEM_ID_B, 0)));
		EXPECT_FALSE(input.code_pressed(key_code(ITEM_ID_A, 2)));
	}
}

// Relative axes of merged devices are added up: 300 and -100 give 200. The same axis asked for
// with an invalid item class gives 0, although both mice have moved.
TEST(InputManager, ValuesCombineByItemClass)
{
	fake_input_host host({ { OPTION_MOUSE, "1" } });
	input_device &mouse0 = host.add_device(DEVICE_CLASS_MOUSE);
	input_device &mouse1 = host.add_device(DEVICE_CLASS_MOUSE);
	host.add_item(mouse0, ITEM_ID_XAXIS).value = 300;
	host.add_item(mouse1, ITEM_ID_XAXIS).value = -100;
	input_device &gun0 = host.add_device(DEVICE_CLASS_LIGHTGUN);
	host.add_item(gun0, ITEM_ID_XAXIS).value = 1234;
	input_manager &input = host.input();

	EXPECT_EQ(200, input.code_value(axis_code(DEVICE_CLASS_MOUSE, 0, ITEM_ID_XAXIS, ITEM_MODIFIER_NONE, ITEM_CLASS_RELATIVE)));
	EXPECT_EQ(0, input.code_value(axis_code(DEVICE_CLASS_MOUSE, 0, ITEM_ID_XAXIS, ITEM_MODIFIER_NONE, ITEM_CLASS_INVALID)));
	// light guns are always read apart, but their class is off by default
	EXPECT_EQ(0, input.code_value(axis_code(DEVICE_CLASS_LIGHTGUN, 0, ITEM_ID_XAXIS)));
	// Enabling a class takes effect on the next read, with no need to add the device again.
	input.device_class(DEVICE_CLASS_LIGHTGUN).enable(true);
	EXPECT_EQ(1234, input.code_value(axis_code(DEVICE_CLASS_LIGHTGUN, 0, ITEM_ID_XAXIS)));
	// The mice still hold 300 and -100, so the 0 below comes from the class being switched off.
	input.device_class(DEVICE_CLASS_MOUSE).enable(false);
	EXPECT_EQ(0, input.code_value(axis_code(DEVICE_CLASS_MOUSE, 0, ITEM_ID_XAXIS, ITEM_MODIFIER_NONE, ITEM_CLASS_RELATIVE)));

	// Sequence markers and the empty code belong to no device and have to read as 0.
	for (input_code const marker : { input_seq::end_code, input_seq::default_code, input_seq::not_code, input_seq::or_code, input_code() })
		EXPECT_EQ(0, input.code_value(marker));
}

// Unlike relative axes, absolute ones are not added up. In the second half the devices hold -65536
// and 65536, where a sum would give 0, but the first device's value is returned.
TEST(InputManager, AbsoluteAxesTakeTheFirstNonZeroDevice)
{
	fake_input_host host;
	fake_item &first = host.add_item(host.add_device(DEVICE_CLASS_JOYSTICK), ITEM_ID_ZAXIS);
	fake_item &second = host.add_item(host.add_device(DEVICE_CLASS_JOYSTICK), ITEM_ID_ZAXIS);
	// Merging the joysticks makes index 0 stand for both of them; the scan from one device to the
	// next depends on it.
	host.input().device_class(DEVICE_CLASS_JOYSTICK).set_multi(false);
	input_code const z = axis_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_ZAXIS);

	// The first joystick rests at 0 and is passed over, so the second one supplies the value.
	second.value = 65536;
	EXPECT_EQ(65536, host.input().code_value(z));
	first.value = -65536;
	// Taken just before the read, so the comparison below covers that one call alone.
	int const calls = second.calls;
	EXPECT_EQ(-65536, host.input().code_value(z));
	EXPECT_EQ(calls, second.calls) << "later devices are not read once a value is held";
}

// A press is reported once while it is held. After the release has been read, the next press
// counts as new, and reset_memory makes a key that is still down count as new as well.
TEST(InputManager, PressedOnceAndItsMemory)
{
	fake_input_host host;
	input_device &keyboard = host.add_device(DEVICE_CLASS_KEYBOARD);
	std::vector<fake_item *> keys;
	// Adds 65 keys, one more than the memory has slots. The indexing below relies on the ids being
	// consecutive from ITEM_ID_A: keys[0] is A and keys[64] is the item with id 65.
	for (int id = ITEM_ID_FIRST_VALID; id <= 65; ++id)
		keys.push_back(&host.add_item(keyboard, input_item_id(id)));
	input_manager &input = host.input();

	keys[0]->value = 1;
	EXPECT_TRUE(input.code_pressed_once(key_code(ITEM_ID_A)));
	EXPECT_FALSE(input.code_pressed_once(key_code(ITEM_ID_A)));
	keys[0]->value = 0;
	// The release is read here, between the two presses, so that the manager gets to see the key
	// up.
	EXPECT_FALSE(input.code_pressed_once(key_code(ITEM_ID_A)));
	keys[0]->value = 1;
	EXPECT_TRUE(input.code_pressed_once(key_code(ITEM_ID_A)));
	input.reset_memory();
	EXPECT_TRUE(input.code_pressed_once(key_code(ITEM_ID_A)));

	// with all 64 slots taken a held key is reported every time
	input.reset_memory();
	// The keys are left down on purpose: their slots stay taken, and the 65th key finds no free
	// one.
	for (int slot = 0; slot < 64; ++slot)
	{
		keys[slot]->value = 1;
		EXPECT_TRUE(input.code_pressed_once(key_code(input_item_id(ITEM_ID_A + slot))));
	}
	keys[64]->value = 1;
	EXPECT_TRUE(input.code_pressed_once(key_code(input_item_id(65))));
	EXPECT_TRUE(input.code_pressed_once(key_code(input_item_id(65))));
}

// OR separates groups and a group holds when all its codes do; NOT turns round only the code right
// after it. With A up and B and C down, the first sequence holds through C and the second through
// "not A, B".
TEST(InputManager, SequencesPressed)
{
	fake_input_host host;
	input_device &keyboard = host.add_device(DEVICE_CLASS_KEYBOARD);
	fake_item &a = host.add_item(keyboard, ITEM_ID_A);
	fake_item &b = host.add_item(keyboard, ITEM_ID_B);
	fake_item &c = host.add_item(keyboard, ITEM_ID_C);
	// Reads as (A and B) or C.
	input_seq const ab_or_c(key_code(ITEM_ID_A), key_code(ITEM_ID_B), OR, key_code(ITEM_ID_C));
	input_seq const not_a_b(NOT, key_code(ITEM_ID_A), key_code(ITEM_ID_B));
	input_seq def;
	def.set_default();

	struct state { s32 a, b, c; bool ab_or_c; bool not_a_b; };
	std::vector<state> const states{
		{ 0, 0, 0, false, false }, { 1, 0, 0, false, false }, { 1, 1, 0, true, false }, { 0, 0, 1, true, false },
		{ 0, 1, 0, false, true }, { 1, 1, 1, true, false }, { 0, 1, 1, true, true },
	};
	for (const state &s : states)
	{
		a.value = s.a;
		b.value = s.b;
		c.value = s.c;
		SCOPED_TRACE(testing::Message() << s.a << s.b << s.c);
		EXPECT_EQ(s.ab_or_c, host.input().seq_pressed(ab_or_c));
		EXPECT_EQ(s.not_a_b, host.input().seq_pressed(not_a_b));
		// A sequence without codes and the default marker are never pressed, whichever keys are
		// down.
		EXPECT_FALSE(host.input().seq_pressed(input_seq()));
		EXPECT_FALSE(host.input().seq_pressed(def));
	}

	// a false group stops reading; a true group ends the sequence
	a.value = 0;
	b.value = 1;
	c.value = 1;
	// The read counts show the short cut, which the result alone cannot. A is up, so B is not read
	// in the first group; C is down, so the last group, which is B again, is not reached. B gains
	// no read and C gains one.
	int const bcalls = b.calls;
	int const ccalls = c.calls;
	EXPECT_TRUE(host.input().seq_pressed(input_seq(key_code(ITEM_ID_A), key_code(ITEM_ID_B), OR, key_code(ITEM_ID_C), OR, key_code(ITEM_ID_B))));
	EXPECT_EQ(bcalls, b.calls);
	EXPECT_EQ(ccalls + 1, c.calls);
}

// In an axis sequence switches act as gates and axes supply the value. A group whose switch
// condition fails, or whose value is 0, gives way to the next one after OR.
TEST(InputManager, AxisValuesOfSequences)
{
	fake_input_host host({ { OPTION_MOUSE, "1" } });
	input_device &keyboard = host.add_device(DEVICE_CLASS_KEYBOARD);
	fake_item &s = host.add_item(keyboard, ITEM_ID_LSHIFT);
	input_device &gun = host.add_device(DEVICE_CLASS_LIGHTGUN);
	// The host options turn on only the mouse, so the light gun class is enabled by hand;
	// otherwise its axes would read 0.
	host.input().device_class(DEVICE_CLASS_LIGHTGUN).enable(true);
	fake_item &x = host.add_item(gun, ITEM_ID_XAXIS);
	fake_item &y = host.add_item(gun, ITEM_ID_YAXIS);
	input_device &mouse = host.add_device(DEVICE_CLASS_MOUSE);
	fake_item &m = host.add_item(mouse, ITEM_ID_XAXIS);

	input_code const S = key_code(ITEM_ID_LSHIFT);
	input_code const X = axis_code(DEVICE_CLASS_LIGHTGUN, 0, ITEM_ID_XAXIS);
	input_code const Y = axis_code(DEVICE_CLASS_LIGHTGUN, 0, ITEM_ID_YAXIS);
	input_code const M = axis_code(DEVICE_CLASS_MOUSE, 0, ITEM_ID_XAXIS, ITEM_MODIFIER_NONE, ITEM_CLASS_RELATIVE);

	// The four numbers are the raw values of the shift key, the two gun axes and the mouse axis,
	// followed by the expected value and its kind.
	struct reading { const char *what; input_seq seq; s32 s, x, y, m; s32 value; input_item_class kind; };
	// An absolute code replaces the value so far when it is not 0, while a relative code adds to
	// it. That is why X then Y gives -700, M twice gives 30 + 30 = 60, and X then M gives 500 + 30
	// = 530 with the relative kind. A gate that fails leaves the kind invalid, but an axis resting
	// at 0 still reports its own kind.
	std::vector<reading> const readings{
		{ "S X with S down", input_seq(S, X), 1, 500, 0, 0, 500, ITEM_CLASS_ABSOLUTE },
		{ "S X with S up", input_seq(S, X), 0, 500, 0, 0, 0, ITEM_CLASS_INVALID },
		{ "NOT S X with S up", input_seq(NOT, S, X), 0, 500, 0, 0, 500, ITEM_CLASS_ABSOLUTE },
		{ "a zero axis gives its kind", input_seq(X), 0, 0, 0, 0, 0, ITEM_CLASS_ABSOLUTE },
		{ "the last non-zero absolute wins", input_seq(X, Y), 0, 500, -700, 0, -700, ITEM_CLASS_ABSOLUTE },
		{ "relative codes add up", input_seq(M, M), 0, 0, 0, 30, 60, ITEM_CLASS_RELATIVE },
		{ "mixed kinds: the last that counted", input_seq(X, M), 0, 500, 0, 30, 530, ITEM_CLASS_RELATIVE },
		{ "the first group with a value", input_seq(Y, OR, X), 0, 500, 0, 0, 500, ITEM_CLASS_ABSOLUTE },
		{ "an earlier group wins", input_seq(X, OR, Y), 0, 500, 9, 0, 500, ITEM_CLASS_ABSOLUTE },
		{ "empty", input_seq(), 1, 1, 1, 1, 0, ITEM_CLASS_INVALID },
	};
	for (const reading &r : readings)
	{
		// All four items are set for every row, so no value carries over from the row before.
		s.value = r.s;
		x.value = r.x;
		y.value = r.y;
		m.value = r.m;
		// Starts from a kind that no row expects, so a call that left the argument untouched would
		// fail the check.
		input_item_class kind = ITEM_CLASS_MAXIMUM;
		EXPECT_EQ(r.value, host.input().seq_axis_value(r.seq, kind)) << r.what;
		EXPECT_EQ(r.kind, kind) << r.what;
	}
}

// The steps build on one another: the items keep their values, and what has been reported is
// remembered until reset_polling. Moving or dropping a step changes what the later ones see.
TEST(InputManager, PollingSwitchesAndAxes)
{
	fake_input_host host({ { OPTION_LIGHTGUN, "1" } });
	input_device &keyboard = host.add_device(DEVICE_CLASS_KEYBOARD);
	fake_item &a = host.add_item(keyboard, ITEM_ID_A);
	input_device &gun = host.add_device(DEVICE_CLASS_LIGHTGUN);
	fake_item &gunx = host.add_item(gun, ITEM_ID_XAXIS);
	input_device &joystick = host.add_device(DEVICE_CLASS_JOYSTICK);
	fake_item &joyx = host.add_item(joystick, ITEM_ID_XAXIS);
	fake_item &joyy = host.add_item(joystick, ITEM_ID_YAXIS);
	fake_item &joyz = host.add_item(joystick, ITEM_ID_ZAXIS);
	input_device &mouse = host.add_device(DEVICE_CLASS_MOUSE);
	host.input().device_class(DEVICE_CLASS_MOUSE).enable(true);
	fake_item &wheel = host.add_item(mouse, ITEM_ID_ZAXIS);
	input_manager &input = host.input();

	// a held key is drained first, then nothing until something moves
	a.value = 1;
	input.reset_polling();
	EXPECT_EQ(key_code(ITEM_ID_A), input.poll_switches());
	EXPECT_EQ(input_code(), input.poll_switches());

	// absolute axes must move more than 32768, relative ones more than 10240
	gunx.value = 32768;
	wheel.value = 10240;
	EXPECT_EQ(input_code(), input.poll_axes());
	gunx.value = 32769;
	EXPECT_EQ(axis_code(DEVICE_CLASS_LIGHTGUN, 0, ITEM_ID_XAXIS), input.poll_axes());
	wheel.value = 10241;
	EXPECT_EQ(axis_code(DEVICE_CLASS_MOUSE, 0, ITEM_ID_ZAXIS, ITEM_MODIFIER_NONE, ITEM_CLASS_RELATIVE), input.poll_axes());
	// 40000 is past the absolute limit of 32768, and the joystick has not been reported yet.
	joyz.value = 40000;
	EXPECT_EQ(axis_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_ZAXIS), input.poll_axes());
	// Both axes make large moves here, the stick from 40000 to -65536 and the gun from 32769 to
	// -32768, but each has had its report.
	joyz.value = -65536;
	gunx.value = -32768;
	EXPECT_EQ(input_code(), input.poll_axes()) << "one report per axis until polling is reset";

	// a gun pointing off the screen is not aimed
	gunx.value = 0;
	input.reset_polling();
	// Both ends of the range count as off the screen. Each is more than 32768 away from 0 and
	// would otherwise be reported.
	for (s32 const offscreen : { -65536, 65536 })
	{
		gunx.value = offscreen;
		EXPECT_EQ(input_code(), input.poll_axes()) << offscreen;
	}
	// Far enough from 0 and short of the end of the range, so this is a real aim.
	gunx.value = 40000;
	EXPECT_EQ(axis_code(DEVICE_CLASS_LIGHTGUN, 0, ITEM_ID_XAXIS), input.poll_axes());

	// moved axes come back from poll_switches as the switch of their direction
	a.value = 0;
	// The key and the stick are released before the reset, so the key is not drained first and the
	// stick's later move starts from 0.
	joyz.value = 0;
	input.reset_polling();
	// Negative X comes back as left and positive Y as down; the third axis has no such names and
	// gives the plain negative modifier. Each move is collected before the next is made, so every
	// poll has a single candidate.
	joyx.value = -65536;
	EXPECT_EQ(switch_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_XAXIS, ITEM_MODIFIER_LEFT), input.poll_switches());
	joyy.value = 65536;
	EXPECT_EQ(switch_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_YAXIS, ITEM_MODIFIER_DOWN), input.poll_switches());
	joyz.value = -65536;
	EXPECT_EQ(switch_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_ZAXIS, ITEM_MODIFIER_NEG), input.poll_switches());
	// All three axes are still deflected, but each has been reported.
	EXPECT_EQ(input_code(), input.poll_switches());

	// The joystick axes are still deflected here; the keyboard poll reports only the key. A held
	// key comes back once, and again after a poll has seen it released.
	input.reset_polling();
	a.value = 1;
	EXPECT_EQ(key_code(ITEM_ID_A), input.poll_keyboard_switches());
	EXPECT_EQ(input_code(), input.poll_keyboard_switches());
	a.value = 0;
	EXPECT_EQ(input_code(), input.poll_keyboard_switches());
	a.value = 1;
	EXPECT_EQ(key_code(ITEM_ID_A), input.poll_keyboard_switches());
}

// Finding a device does not require the item to exist on it, finding an item does. A lookup by
// item id goes through the devices of several classes and gives the empty code when no device has
// the item.
TEST(InputManager, LookupsByCodeAndItemId)
{
	fake_input_host host;
	input_device &keyboard = host.add_device(DEVICE_CLASS_KEYBOARD);
	input_device &joystick = host.add_device(DEVICE_CLASS_JOYSTICK);
	host.add_item(joystick, ITEM_ID_BUTTON1);
	host.add_item(keyboard, ITEM_ID_SPACE);
	input_manager &input = host.input();

	// This keyboard has no Q key: the device is still found, but the item is null.
	EXPECT_EQ(&keyboard, input.device_from_code(key_code(ITEM_ID_Q)));
	EXPECT_EQ(nullptr, input.item_from_code(key_code(ITEM_ID_Q)));
	EXPECT_EQ(joystick.item(ITEM_ID_BUTTON1), input.item_from_code(switch_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_BUTTON1)));
	// A marker names no device, so the result is null.
	EXPECT_EQ(nullptr, input.device_from_code(input_seq::or_code));
	EXPECT_EQ(key_code(ITEM_ID_SPACE), input.code_from_itemid(ITEM_ID_SPACE));
	EXPECT_EQ(switch_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_BUTTON1), input.code_from_itemid(ITEM_ID_BUTTON1));
	EXPECT_EQ(input_code(), input.code_from_itemid(ITEM_ID_ESC));
}

// Each table pairs a device text with a controller name. The text matches regardless of case, and
// controller numbers count from 1 while devindex counts from 0.
TEST(InputManager, ControllerRemapping)
{
	fake_input_host host;
	input_device &pad = host.add_device(DEVICE_CLASS_JOYSTICK, "Pad", "vendor-pad");
	input_device &wheel = host.add_device(DEVICE_CLASS_JOYSTICK, "Wheel", "vendor-wheel");
	input_manager &input = host.input();

	// No table at all is a success and changes nothing.
	EXPECT_TRUE(input.map_device_to_controller(nullptr));
	{
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
		// "PAD" finds the device called Pad, and the lower-case controller name is accepted too.
		// An entry that matches no device is skipped without making the call fail, and leaves no
		// line in the log.
		devicemap_table_type const table{ { "PAD", "joycode_2" }, { "nothing", "JOYCODE_1" } };
		EXPECT_TRUE(input.map_device_to_controller(&table));
		// The log shows the index counted from 0, so JOYCODE_2 appears as #1.
		EXPECT_EQ("Input: Remapped joystick #1: Pad (device id: vendor-pad)\n", capture.text(OSD_OUTPUT_CHANNEL_VERBOSE));
	}
	// Pad takes index 1 and Wheel moves to 0: the two have changed places and no index is held
	// twice.
	EXPECT_EQ(1, pad.devindex());
	EXPECT_EQ(0, wheel.devindex());

	// Numbers outside 1 to 255, a missing number, an unknown class and a number that is not one.
	for (const char *const controller : { "JOYCODE_0", "JOYCODE_256", "JOYCODE", "PADCODE_1", "JOYCODE_x" })
	{
		// "a-first" sorts ahead of "wheel", so the bad entry comes up first. It matches no device,
		// and the call fails all the same: the controller name is checked regardless.
		devicemap_table_type const table{ { "a-first", controller }, { "wheel", "JOYCODE_3" } };
		EXPECT_FALSE(input.map_device_to_controller(&table)) << controller;
		EXPECT_EQ(0, wheel.devindex()) << "entries after a bad one are not made";
	}

	// entries are made in the order of their device text; made ones stay
	devicemap_table_type const table{ { "pad", "JOYCODE_5" }, { "zzz", "JOYCODE_0" } };
	// "pad" is handled before "zzz" fails, and its move to index 4 is not undone by the failure.
	EXPECT_FALSE(input.map_device_to_controller(&table));
	EXPECT_EQ(4, pad.devindex());
	// The highest index grows with the remapping, although only two joysticks exist.
	EXPECT_EQ(4, input.device_class(DEVICE_CLASS_JOYSTICK).maxindex());
}

// A token is the class, an optional device number, the item, and then an optional modifier and
// item class. Standard items resolve without being plugged in: this joystick has no button 1.
// Names of a device's own items resolve only on a device that has them.
TEST(InputTokens, CodesFromTokens)
{
	fake_input_host host;
	host.add_item(host.add_device(DEVICE_CLASS_KEYBOARD), ITEM_ID_A);
	input_device &joystick = host.add_device(DEVICE_CLASS_JOYSTICK);
	host.add_item(joystick, ITEM_ID_OTHER_SWITCH, "Turbo Fire");
	input_manager &input = host.input();

	// The switch was added as ITEM_ID_OTHER_SWITCH, but its code carries this other id, so the
	// expected value has to be built from it. Its token is the item name in upper case without the
	// space.
	input_code const turbo = switch_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_SEQ_END);
	struct token { const char *text; input_code code; };
	// A number counts as a device only when an item follows: KEYCODE_2 is the 2 key, and
	// KEYCODE_2_A is A on the second keyboard. The long numbers guard against wrapping:
	// 18446744073709551617 is 2 to the 64th plus 1 and would turn into device 1 in 64 bits, as 257
	// would in 8. Lower case is refused here, though seq_from_tokens accepts it.
	std::vector<token> const tokens{
		{ "KEYCODE_A", key_code(ITEM_ID_A) },
		{ "KEYCODE_1_A", key_code(ITEM_ID_A) },
		{ "KEYCODE_2_A", key_code(ITEM_ID_A, 1) },
		{ "KEYCODE_0PAD", key_code(ITEM_ID_0_PAD) },
		{ "KEYCODE_2", key_code(ITEM_ID_2) },
		{ "keycode_a", input_code() },
		{ "KEYCODE", input_code() },
		{ "JOYCODE_1_BUTTON1", switch_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_BUTTON1) },
		// device numbers are 1 to 255, never wrapped
		{ "JOYCODE_255_BUTTON1", switch_code(DEVICE_CLASS_JOYSTICK, 254, ITEM_ID_BUTTON1) },
		{ "JOYCODE_007_BUTTON1", switch_code(DEVICE_CLASS_JOYSTICK, 6, ITEM_ID_BUTTON1) },
		{ "JOYCODE_0_BUTTON1", input_code() },
		{ "JOYCODE_256_BUTTON1", input_code() },
		{ "JOYCODE_257_BUTTON1", input_code() },
		{ "JOYCODE_-1_BUTTON1", input_code() },
		{ "JOYCODE_+1_BUTTON1", input_code() },
		{ "KEYCODE_99999999999999999999_A", input_code() },
		{ "KEYCODE_18446744073709551617_A", input_code() },
		{ "KEYCODE_0PAD_SWITCH", key_code(ITEM_ID_0_PAD) },
		{ "JOYCODE_1_XAXIS", axis_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_XAXIS) },
		{ "JOYCODE_1_XAXIS_LEFT_SWITCH", switch_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_XAXIS, ITEM_MODIFIER_LEFT) },
		{ "JOYCODE_1_XAXIS_POS", axis_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_XAXIS, ITEM_MODIFIER_POS) },
		{ "JOYCODE_1_XAXIS_RELATIVE", axis_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_XAXIS, ITEM_MODIFIER_NONE, ITEM_CLASS_RELATIVE) },
		{ "JOYCODE_1_XAXIS_LEFT_DOWN", input_code() },
		{ "JOYCODE_1_XAXIS_SIDEWAYS", input_code() },
		{ "JOYCODE_1_XAXIS_LEFT_SWITCH_X", input_code() },
		{ "MOUSECODE_1_XAXIS", axis_code(DEVICE_CLASS_MOUSE, 0, ITEM_ID_XAXIS, ITEM_MODIFIER_NONE, ITEM_CLASS_RELATIVE) },
		{ "JOYCODE_1_TURBOFIRE", turbo },
		{ "JOYCODE_TURBOFIRE", turbo },
		{ "JOYCODE_2_TURBOFIRE", input_code() },
		{ "JOYCODE_0_TURBOFIRE", input_code() },
	};
	for (const token &t : tokens)
		EXPECT_EQ(t.code, input.code_from_token(t.text)) << t.text;
}

// Writing a code and reading the token back must give the same code, plugged in or not, or saved
// assignments would change. Each row is checked in both directions.
TEST(InputTokens, TokensAndSequencesBothWays)
{
	fake_input_host host;
	input_device &keyboard = host.add_device(DEVICE_CLASS_KEYBOARD);
	host.add_item(keyboard, ITEM_ID_A);
	host.add_item(keyboard, ITEM_ID_LSHIFT);
	input_device &joystick = host.add_device(DEVICE_CLASS_JOYSTICK);
	host.add_item(joystick, ITEM_ID_BUTTON1);
	host.add_item(joystick, ITEM_ID_XAXIS);
	host.add_item(host.add_device(DEVICE_CLASS_KEYBOARD), ITEM_ID_A);
	input_manager &input = host.input();

	struct token { input_code code; const char *text; };
	// The first keyboard's number is left out, while other classes keep theirs. The item class is
	// written only where it differs from the item's usual one: an axis used as a switch gets
	// _SWITCH, and a relative mouse axis gets nothing.
	std::vector<token> const tokens{
		{ key_code(ITEM_ID_A), "KEYCODE_A" },
		{ key_code(ITEM_ID_A, 1), "KEYCODE_2_A" },
		{ switch_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_BUTTON1), "JOYCODE_1_BUTTON1" },
		{ switch_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_XAXIS, ITEM_MODIFIER_LEFT), "JOYCODE_1_XAXIS_LEFT_SWITCH" },
		{ axis_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_XAXIS, ITEM_MODIFIER_NEG), "JOYCODE_1_XAXIS_NEG" },
		// inputs that are not plugged in keep their own tokens and read back the same
		{ switch_code(DEVICE_CLASS_JOYSTICK, 1, ITEM_ID_BUTTON1), "JOYCODE_2_BUTTON1" },
		{ switch_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_BUTTON3), "JOYCODE_1_BUTTON3" },
		{ switch_code(DEVICE_CLASS_JOYSTICK, 1, ITEM_ID_XAXIS, ITEM_MODIFIER_LEFT), "JOYCODE_2_XAXIS_LEFT_SWITCH" },
		{ axis_code(DEVICE_CLASS_JOYSTICK, 254, ITEM_ID_RZAXIS, ITEM_MODIFIER_NEG), "JOYCODE_255_RZAXIS_NEG" },
		{ axis_code(DEVICE_CLASS_MOUSE, 0, ITEM_ID_YAXIS, ITEM_MODIFIER_NONE, ITEM_CLASS_RELATIVE), "MOUSECODE_1_YAXIS" },
		{ switch_code(DEVICE_CLASS_MOUSE, 2, ITEM_ID_BUTTON2), "MOUSECODE_3_BUTTON2" },
		{ axis_code(DEVICE_CLASS_LIGHTGUN, 0, ITEM_ID_XAXIS), "GUNCODE_1_XAXIS" },
		{ switch_code(DEVICE_CLASS_LIGHTGUN, 0, ITEM_ID_XAXIS), "GUNCODE_1_XAXIS_SWITCH" },
		{ switch_code(DEVICE_CLASS_LIGHTGUN, 1, ITEM_ID_BUTTON1), "GUNCODE_2_BUTTON1" },
		{ key_code(ITEM_ID_Z), "KEYCODE_Z" },
		{ key_code(ITEM_ID_ESC, 2), "KEYCODE_3_ESC" },
	};
	for (const token &t : tokens)
	{
		EXPECT_EQ(t.text, input.code_to_token(t.code));
		EXPECT_EQ(t.code, input.code_from_token(t.text)) << t.text;
	}

	input_seq def;
	def.set_default();
	input_seq const seq(key_code(ITEM_ID_LSHIFT), key_code(ITEM_ID_A), OR, NOT, switch_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_BUTTON1));
	EXPECT_EQ("KEYCODE_LSHIFT KEYCODE_A OR NOT JOYCODE_1_BUTTON1", input.seq_to_tokens(seq));
	EXPECT_EQ("DEFAULT", input.seq_to_tokens(def));
	// An empty sequence becomes empty text and not a word of its own, and the empty text further
	// down reads back as empty.
	EXPECT_EQ("", input.seq_to_tokens(input_seq()));

	input_seq parsed;
	// Tabs, repeated blanks and blanks at either end only separate words, and both codes and
	// markers may be in lower case.
	input.seq_from_tokens(parsed, "  keycode_lshift\tKEYCODE_A or not JOYCODE_1_BUTTON1 ");
	EXPECT_EQ(seq, parsed);
	input.seq_from_tokens(parsed, "default");
	EXPECT_EQ(def, parsed);
	input.seq_from_tokens(parsed, "");
	EXPECT_TRUE(parsed.empty());

	// 16 codes are written and read whole
	input_seq sixteen;
	std::string words;
	for (int index = 0; index < 16; ++index)
	{
		sixteen += key_code(ITEM_ID_A);
		words += "KEYCODE_A ";
	}
	// The words end in a blank and the written form does not, hence the cut.
	EXPECT_EQ(words.substr(0, words.size() - 1), input.seq_to_tokens(sixteen));
	// Blanks after the last code take no slot, so the call still reports success.
	EXPECT_TRUE(input.seq_from_tokens(parsed, words + " \t"));
	EXPECT_EQ(sixteen, parsed);
}

// Words past the 16 slots end the sequence after its last alternative that
// fitted whole, never on a cut combination or a dangling OR.
TEST(InputTokens, ASequencePastItsLengthKeepsItsWholeAlternatives)
{
	fake_input_host host;
	input_device &keyboard = host.add_device(DEVICE_CLASS_KEYBOARD);
	for (input_item_id const id : { ITEM_ID_A, ITEM_ID_B, ITEM_ID_C })
		host.add_item(keyboard, id);
	input_manager &input = host.input();
	input_code const A = key_code(ITEM_ID_A), B = key_code(ITEM_ID_B), C = key_code(ITEM_ID_C);

	struct overflow_case { const char *text; input_seq kept; };
	// The first text fills 14 slots with five pairs and their ORs; the next OR and A take slots 15
	// and 16, B finds none, and the whole sixth pair goes. In the third, A, OR and NOT are
	// followed by 14 codes, 17 in all, so only the leading A stays. The last is a single
	// alternative that is too long, and nothing is left of it.
	const overflow_case cases[] = {
		// five alternatives of A B: the sixth slot group is cut
		{ "KEYCODE_A KEYCODE_B OR KEYCODE_A KEYCODE_B OR KEYCODE_A KEYCODE_B OR KEYCODE_A KEYCODE_B OR KEYCODE_A KEYCODE_B OR KEYCODE_A KEYCODE_B OR KEYCODE_C",
			input_seq(A, B, OR, A, B, OR, A, B, OR, A, B, OR, A, B) },
		// the 16th slot holds an OR with nothing after it that fits
		{ "KEYCODE_A OR KEYCODE_B OR KEYCODE_C OR KEYCODE_A OR KEYCODE_B OR KEYCODE_C OR KEYCODE_A OR KEYCODE_B OR KEYCODE_C",
			input_seq(A, OR, B, OR, C, OR, A, OR, B, OR, C, OR, A, OR, B) },
		{ "KEYCODE_A OR NOT KEYCODE_B KEYCODE_C KEYCODE_A KEYCODE_B KEYCODE_C KEYCODE_A KEYCODE_B KEYCODE_C KEYCODE_A KEYCODE_B KEYCODE_C KEYCODE_A KEYCODE_B KEYCODE_C",
			input_seq(A) },
		{ "KEYCODE_A KEYCODE_A KEYCODE_A KEYCODE_A KEYCODE_A KEYCODE_A KEYCODE_A KEYCODE_A KEYCODE_A KEYCODE_A KEYCODE_A KEYCODE_A KEYCODE_A KEYCODE_A KEYCODE_A KEYCODE_A KEYCODE_B",
			input_seq() },
	};
	for (const overflow_case &c : cases)
	{
		SCOPED_TRACE(c.text);
		input_seq parsed;
		// False reports that words were lost for lack of room. The sequence is filled in even so.
		EXPECT_FALSE(input.seq_from_tokens(parsed, c.text));
		EXPECT_EQ(c.kept, parsed) << input.seq_to_tokens(parsed);
	}
}

// Empty alternatives and markers that join nothing are left out when read,
// said once; a word that names no code is said and goes with its markers.
TEST(InputTokens, ASequenceIsReadAsWholeAlternatives)
{
	fake_input_host host;
	input_device &keyboard = host.add_device(DEVICE_CLASS_KEYBOARD);
	for (input_item_id const id : { ITEM_ID_A, ITEM_ID_Z })
		host.add_item(keyboard, id);
	input_manager &input = host.input();
	input_code const A = key_code(ITEM_ID_A), Z = key_code(ITEM_ID_Z);

	// Here cleaned tells that stray markers were removed, and dropped lists the words that named
	// no code.
	struct reading_case { const char *text; input_seq seq; bool cleaned; std::vector<std::string> dropped; };
	// A dropped word takes the markers before it along, so "KEYCODE_A OR NOT KEYCODE_NOSUCHKEY"
	// does not count as cleaned. The OR after a dropped word remains and then opens the sequence
	// with an empty alternative, which is why "NOSUCH OR KEYCODE_Z" does count.
	const reading_case cases[] = {
		{ "NOT NOT NOT KEYCODE_A OR OR OR NOT OR NOT NOT", input_seq(NOT, A), true, { } },
		{ "OR OR OR OR OR", input_seq(), true, { } },
		{ "NOT", input_seq(), true, { } },
		{ "KEYCODE_A OR", input_seq(A), true, { } },
		{ "OR KEYCODE_A NOT", input_seq(A), true, { } },
		{ "NOSUCH OR KEYCODE_Z", input_seq(Z), true, { "NOSUCH" } },
		{ "KEYCODE_A OR NOT KEYCODE_NOSUCHKEY", input_seq(A), false, { "KEYCODE_NOSUCHKEY" } },
		{ "KEYCODE_NOSUCHKEY", input_seq(), false, { "KEYCODE_NOSUCHKEY" } },
		{ "KEYCODE_A NOT KEYCODE_Z OR KEYCODE_Z", input_seq(A, NOT, Z, OR, Z), false, { } },
		{ "DEFAULT", input_seq(input_seq::default_code), false, { } },
	};
	for (const reading_case &c : cases)
	{
		SCOPED_TRACE(c.text);
		input_manager::seq_reading reading;
		input_seq parsed;
		// Dropped words and stray markers do not make the call fail, unlike a sequence that is too
		// long.
		EXPECT_TRUE(input.seq_from_tokens(parsed, c.text, &reading));
		EXPECT_EQ(c.seq, parsed) << input.seq_to_tokens(parsed);
		EXPECT_EQ(c.cleaned, reading.cleaned);
		EXPECT_EQ(c.dropped, reading.dropped);
	}

	// without a reading asked for, the program says it once
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	input_seq parsed;
	input.seq_from_tokens(parsed, "OR OR KEYCODE_A OR");
	// The word has 8 + 1 + 3 + 100 = 112 bytes. The warning shows it in upper case, spells the
	// control byte out as text, and stops after 64 bytes of the word, which leaves room for 52 of
	// the X characters.
	input.seq_from_tokens(parsed, "keycode_\x1b[2j" + std::string(100, 'X'));
	EXPECT_EQ("Input: the sequence \"OR OR KEYCODE_A OR\" holds an empty alternative or a dangling OR or NOT; it is read as \"KEYCODE_A\"\n"
			"Input: Dropping invalid input token KEYCODE_\\x1B[2J" + std::string(52, 'X') + "... (112 bytes)\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
}

// An input that is merely unplugged is a valid code and survives reading; a word that names no
// code is dropped with a warning. Only seq_clean removes unplugged inputs.
TEST(InputTokens, AbsentInputsAreDroppedWithTheirMarkers)
{
	fake_input_host host;
	input_device &keyboard = host.add_device(DEVICE_CLASS_KEYBOARD);
	host.add_item(keyboard, ITEM_ID_A);
	host.add_item(host.add_device(DEVICE_CLASS_JOYSTICK), ITEM_ID_BUTTON1);
	input_manager &input = host.input();

	// an absent input is kept in the sequence read, and only its name says n/a
	input_code const absent = switch_code(DEVICE_CLASS_JOYSTICK, 1, ITEM_ID_BUTTON1);
	std::string const written = input.seq_to_tokens(input_seq(key_code(ITEM_ID_A), OR, absent));
	EXPECT_EQ("KEYCODE_A OR JOYCODE_2_BUTTON1", written);

	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	input_seq parsed;
	input.seq_from_tokens(parsed, written);
	EXPECT_EQ(input_seq(key_code(ITEM_ID_A), OR, absent), parsed);
	EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	// BOGUS goes together with the NOT before it. The OR and NOT that follow belong to the last
	// key and stay.
	input.seq_from_tokens(parsed, "KEYCODE_A NOT BOGUS OR NOT KEYCODE_A");
	EXPECT_EQ(input_seq(key_code(ITEM_ID_A), OR, NOT, key_code(ITEM_ID_A)), parsed);
	EXPECT_EQ("Input: Dropping invalid input token BOGUS\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));

	struct cleaning { const char *what; input_seq seq; input_seq clean; };
	input_code const A = key_code(ITEM_ID_A);
	// Removing a code also removes the markers that tied it in, whether they stand before it or,
	// as in "absent OR A", after it. Markers with no absent code next to them are left alone, so
	// "A OR" keeps its OR, unlike in reading.
	std::vector<cleaning> const cleanings{
		{ "A OR absent", input_seq(A, OR, absent), input_seq(A) },
		{ "A NOT absent", input_seq(A, NOT, absent), input_seq(A) },
		{ "absent OR A", input_seq(absent, OR, A), input_seq(A) },
		{ "leading not stays", input_seq(NOT, A), input_seq(NOT, A) },
		{ "trailing markers stay", input_seq(A, OR), input_seq(A, OR) },
		{ "default dropped", input_seq(input_seq::default_code), input_seq() },
	};
	for (const cleaning &c : cleanings)
		EXPECT_EQ(c.clean, input.seq_clean(c.seq)) << c.what;
}

// Names depend on what is plugged in, so the same code can change its name when a device is added,
// as the last checks show.
TEST(InputTokens, DisplayNames)
{
	fake_input_host host;
	input_device &keyboard = host.add_device(DEVICE_CLASS_KEYBOARD);
	host.add_item(keyboard, ITEM_ID_A, "A");
	host.add_item(keyboard, ITEM_ID_LSHIFT, "Shift");
	input_device &joystick = host.add_device(DEVICE_CLASS_JOYSTICK);
	host.add_item(joystick, ITEM_ID_XAXIS, "X Axis");
	host.add_item(joystick, ITEM_ID_BUTTON1, "Trigger");
	input_device &mouse = host.add_device(DEVICE_CLASS_MOUSE);
	host.add_item(mouse, ITEM_ID_BUTTON1, "Left");
	input_manager &input = host.input();

	input_code const A = key_code(ITEM_ID_A);
	input_code const absent = switch_code(DEVICE_CLASS_JOYSTICK, 1, ITEM_ID_BUTTON1);
	struct name { input_code code; const char *text; };
	// A direction replaces the axis name, giving "Joy 1 Left", while the positive modifier is
	// added to it as a plus sign. The lone keyboard shows neither class nor number, and an absent
	// input or a marker has an empty name.
	std::vector<name> const names{
		{ A, "A" },
		{ switch_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_BUTTON1), "Joy 1 Trigger" },
		{ switch_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_XAXIS, ITEM_MODIFIER_LEFT), "Joy 1 Left" },
		{ axis_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_XAXIS, ITEM_MODIFIER_POS), "Joy 1 X Axis +" },
		{ switch_code(DEVICE_CLASS_MOUSE, 0, ITEM_ID_BUTTON1), "Mouse Left" },
		{ absent, "" },
		{ input_seq::or_code, "" },
	};
	for (const name &n : names)
		EXPECT_EQ(n.text, input.code_name(n.code));

	input_seq def;
	def.set_default();
	// "None" is kept for a sequence without codes. One that has codes but no name to show for any
	// of them, like the default marker or an absent input, reads "n/a".
	EXPECT_EQ("None", input.seq_name(input_seq()));
	EXPECT_EQ("n/a", input.seq_name(def));
	EXPECT_EQ("n/a", input.seq_name(input_seq(absent)));
	// The absent alternative vanishes along with its OR as long as another one can be named.
	EXPECT_EQ("A", input.seq_name(input_seq(A, OR, absent)));
	EXPECT_EQ("Shift A or not Joy 1 Trigger", input.seq_name(input_seq(key_code(ITEM_ID_LSHIFT), A, OR, NOT, switch_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_BUTTON1))));

	// a second keyboard brings the class name back; multi brings the numbers
	host.add_item(host.add_device(DEVICE_CLASS_KEYBOARD), ITEM_ID_A, "A");
	// The code is the same one that was named "A" above. The keyboards are still merged, so no
	// number is shown.
	EXPECT_EQ("Kbd A", input.code_name(A));
	// Once they are read apart the number is needed, and it counts from 1: index 1 is shown as 2.
	input.device_class(DEVICE_CLASS_KEYBOARD).set_multi(true);
	EXPECT_EQ("Kbd 2 A", input.code_name(key_code(ITEM_ID_A, 1)));
}
