// Digital fields once per frame: toggles, impulses, 4-way and 8-way sticks,
// menus, lockout and the coin lockout with its popups.
#include "ioport_test_support.h"

#include "machine/bookkeeping.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using emu_test::port_rig;

// the port's digital bits over successive frames
std::vector<ioport_value> digital_frames(port_rig &rig, int frames)
{
	std::vector<ioport_value> result;
	for (int frame = 0; frame < frames; ++frame)
	{
		rig.frame();
		result.push_back(rig.port(":dev1:IN").live().digital);
	}
	return result;
}

TEST(DigitalField, TogglesFlipTheirValueOrStepTheirSettings)
{
	port_rig rig([] (ioport_configurer &ports)
	{
		ports.port_alloc("IN").field_alloc(IPT_BUTTON1, 0, 0x01).field_set_toggle().field_add_code(SEQ_TYPE_STANDARD, emu_test::key_code(ITEM_ID_A))
				.field_alloc(IPT_DIPSWITCH, 0, 0x06).setting_alloc(0, "A").setting_alloc(2, "B").setting_alloc(4, "C")
				.field_add_code(SEQ_TYPE_STANDARD, emu_test::key_code(ITEM_ID_B));
	});
	rig.open();
	ioport_port &port = rig.port(":dev1:IN");
	std::vector<ioport_value> reads;
	for (int press = 0; press < 3; ++press)
	{
		rig.press(ITEM_ID_A);
		rig.press(ITEM_ID_B);
		// The keys stay down for two frames, which still has to count as one press.
		rig.frame(2);
		// A toggling field keeps its press out of the digital bits; the change shows in read()
		// instead.
		EXPECT_EQ(0U, port.live().digital);
		rig.release(ITEM_ID_A);
		rig.release(ITEM_ID_B);
		rig.frame();
		reads.push_back(port.read());
	}
	// Button bit plus DIP setting: 1 + 2 = 3, then 0 + 4 = 4, then 1 + 0 = 1 as the switch wraps
	// from C to A.
	EXPECT_EQ((std::vector<ioport_value>{ 0x03, 0x04, 0x01 }), reads) << "one step per press, wrapping";
}

TEST(DigitalField, CoinImpulse)
{
	struct impulse_case { const char *option; ioport_type type; u8 impulse; std::vector<ioport_value> frames; };
	// The key is held for all five frames. Option 3 replaces a field's own impulse of 2 and gives
	// a coin one even when it has none, but a button without an impulse stays down. Option -1
	// turns impulses off, the field's own 2 included, and option 0 leaves the field to its own
	// length: two frames for 2, no limit for 0.
	static const std::vector<impulse_case> s_cases = {
		{ "3", IPT_COIN1, 0, { 1, 1, 1, 0, 0 } },
		{ "3", IPT_BUTTON1, 2, { 1, 1, 1, 0, 0 } },
		{ "3", IPT_BUTTON1, 0, { 1, 1, 1, 1, 1 } },
		{ "-1", IPT_COIN1, 2, { 1, 1, 1, 1, 1 } },
		{ "0", IPT_COIN1, 2, { 1, 1, 0, 0, 0 } },
		{ "0", IPT_COIN1, 0, { 1, 1, 1, 1, 1 } } };
	for (const impulse_case &c : s_cases)
	{
		port_rig rig([&c] (ioport_configurer &ports)
		{
			ports.port_alloc("IN").field_alloc(c.type, 0, 0x01).field_set_impulse(c.impulse).field_add_code(SEQ_TYPE_STANDARD, emu_test::key_code(ITEM_ID_A));
		}, nullptr, { { OPTION_COIN_IMPULSE, c.option } });
		rig.open();
		rig.press(ITEM_ID_A);
		EXPECT_EQ(c.frames, digital_frames(rig, 5)) << c.option << " " << int(c.type) << " " << int(c.impulse);
	}
}

// a stick of player 1 on keys W, S, A and D, in the bits 1, 2, 4 and 8
emu_test::port_builder stick(u8 way)
{
	// The builder runs after this function has returned, so way is captured by value.
	return [way] (ioport_configurer &ports)
	{
		ports.port_alloc("IN");
		const std::pair<ioport_type, input_item_id> directions[] = {
			{ IPT_JOYSTICK_UP, ITEM_ID_W }, { IPT_JOYSTICK_DOWN, ITEM_ID_S }, { IPT_JOYSTICK_LEFT, ITEM_ID_A }, { IPT_JOYSTICK_RIGHT, ITEM_ID_D } };
		ioport_value bit = 1;
		for (auto const &[type, key] : directions)
		{
			ports.field_alloc(type, 0, bit).field_set_way(way).field_add_code(SEQ_TYPE_STANDARD, emu_test::key_code(key));
			// Moves to the next bit in the order of the table: up 1, down 2, left 4, right 8.
			bit <<= 1;
		}
	};
}

TEST(DigitalJoystick, FourWayAndEightWaySticks)
{
	struct stick_case
	{
		u8 way;
		const char *contradictory;
		std::vector<std::vector<input_item_id> > held;   // keys held in each frame
		std::vector<ioport_value> frames;
	};
	// On a 4-way stick the newer direction wins: left held and up added gives 0x01, up held and
	// left added gives 0x04. Both pressed from rest give left, 0x04. Opposites cancel on 4-way and
	// 8-way sticks, while ways 0 and 8 let a diagonal through (0x01 + 0x04 = 0x05) and way 16
	// keeps up and down together. With the contradictory option on, opposites on 8 ways and a
	// diagonal on 4 ways pass unchanged.
	static const std::vector<stick_case> s_cases = {
		{ 4, "0", { { ITEM_ID_A }, { ITEM_ID_A, ITEM_ID_W }, { ITEM_ID_A, ITEM_ID_W } }, { 0x04, 0x01, 0x01 } },
		{ 4, "0", { { ITEM_ID_A, ITEM_ID_W } }, { 0x04 } },
		{ 4, "0", { { ITEM_ID_W }, { ITEM_ID_W, ITEM_ID_A }, { ITEM_ID_A } }, { 0x01, 0x04, 0x04 } },
		{ 4, "0", { { ITEM_ID_A, ITEM_ID_D } }, { 0x00 } },
		{ 8, "0", { { ITEM_ID_A, ITEM_ID_W }, { ITEM_ID_W, ITEM_ID_S } }, { 0x05, 0x00 } },
		{ 0, "0", { { ITEM_ID_A, ITEM_ID_W } }, { 0x05 } },
		{ 16, "0", { { ITEM_ID_W, ITEM_ID_S } }, { 0x03 } },
		{ 8, "1", { { ITEM_ID_W, ITEM_ID_S } }, { 0x03 } },
		{ 4, "1", { { ITEM_ID_A, ITEM_ID_W } }, { 0x05 } } };
	for (const stick_case &c : s_cases)
	{
		port_rig rig(stick(c.way), nullptr, { { OPTION_JOYSTICK_CONTRADICTORY, c.contradictory } });
		rig.open();
		std::vector<ioport_value> got;
		for (const auto &keys : c.held)
		{
			// Releasing and pressing happen between two frames, so a key held in both is not seen
			// as let go.
			for (input_item_id const key : { ITEM_ID_W, ITEM_ID_S, ITEM_ID_A, ITEM_ID_D })
				rig.release(key);
			for (input_item_id const key : keys)
				rig.press(key);
			got.push_back(digital_frames(rig, 1)[0]);
		}
		EXPECT_EQ(c.frames, got) << "way " << int(c.way) << ", contradictory " << c.contradictory << ", case " << (&c - s_cases.data());
	}
}

TEST(DigitalField, MenusTakeTheControlsButAnalogFieldsStillMove)
{
	port_rig rig([] (ioport_configurer &ports)
	{
		ports.port_alloc("IN").field_alloc(IPT_BUTTON1, 0, 0x01).field_add_code(SEQ_TYPE_STANDARD, emu_test::key_code(ITEM_ID_A))
				.field_alloc(IPT_PADDLE, 0x8000, 0xff00).field_set_min_max(0, 0xff00).field_set_sensitivity(100).field_set_delta(10)
				.field_add_code(SEQ_TYPE_INCREMENT, emu_test::key_code(ITEM_ID_D));
	});
	rig.open();
	rig.ui().menu_active = true;
	rig.press(ITEM_ID_A);
	rig.press(ITEM_ID_D);
	rig.frame();
	EXPECT_EQ(0U, rig.port(":dev1:IN").live().digital);
	EXPECT_EQ(5160, rig.field(":dev1:IN", 0xff00).live().analog->accum());
	rig.ui().menu_active = false;
	rig.frame();
	// A is still held from before, so closing the menu is enough for the button to report.
	EXPECT_EQ(1U, rig.port(":dev1:IN").live().digital);
}

TEST(DigitalField, LockedOutFieldsReportOnlyTheirProgrammedValue)
{
	port_rig rig([] (ioport_configurer &ports)
	{
		ports.port_alloc("IN").field_alloc(IPT_KEYBOARD, 0, 0x01).field_add_code(SEQ_TYPE_STANDARD, emu_test::key_code(ITEM_ID_A));
	});
	rig.open();
	ioport_field &field = rig.field(":dev1:IN", 0x01);
	field.live().lockout = true;
	rig.press(ITEM_ID_A);
	EXPECT_EQ((std::vector<ioport_value>{ 0 }), digital_frames(rig, 1));
	// A value set by the program gets through the lockout while the key does not. Once the lockout
	// ends, the key, held all along, reports by itself.
	field.set_value(1);
	EXPECT_EQ((std::vector<ioport_value>{ 1 }), digital_frames(rig, 1));
	field.live().lockout = false;
	field.set_value(0);
	EXPECT_EQ((std::vector<ioport_value>{ 1 }), digital_frames(rig, 1));
}

TEST(DigitalField, CoinLockout)
{
	struct lockout_case { ioport_type type; const char *lockout; const char *verbose; ioport_value digital; const char *popup; };
	// Coin 1 is held back with the lockout option on; with it off the coin counts, and verbose
	// mode says so. Coins 9 and 12 pass even with the option on and give no popup.
	static const lockout_case s_cases[] = {
		{ IPT_COIN1, "1", "0", 0, nullptr },
		{ IPT_COIN1, "1", "1", 0, "Coinlock disabled Coin Slot." },
		{ IPT_COIN1, "0", "1", 1, "Coinlock disabled, but broken through Coin Slot." },
		{ IPT_COIN1, "0", "0", 1, nullptr },
		{ IPT_COIN9, "1", "1", 1, nullptr },
		{ IPT_COIN12, "1", "1", 1, nullptr } };
	for (const lockout_case &c : s_cases)
	{
		port_rig rig([&c] (ioport_configurer &ports)
		{
			ports.port_alloc("IN").field_alloc(c.type, 0, 0x01, "Coin Slot").field_add_code(SEQ_TYPE_STANDARD, emu_test::key_code(ITEM_ID_A));
		}, nullptr, { { OPTION_COIN_LOCKOUT, c.lockout }, { OPTION_VERBOSE, c.verbose } });
		// Locks the coin slots through bookkeeping; the lockout option then decides whether the
		// lock holds.
		rig.machine().bookkeeping().coin_lockout_global_w(1);
		rig.open();
		rig.press(ITEM_ID_A);
		EXPECT_EQ((std::vector<ioport_value>{ c.digital }), digital_frames(rig, 1)) << int(c.type) << c.lockout << c.verbose;
		std::vector<std::pair<int, std::string> > popups;
		// Without an expected text the list stays empty, so the comparison also rules out an
		// unwanted popup.
		if (c.popup)
			popups.emplace_back(3, c.popup);
		EXPECT_EQ(popups, rig.ui().popups) << int(c.type) << c.lockout << c.verbose;
	}
}

} // anonymous namespace
