// The UI input manager: its event ring, one-shot and auto-repeat presses on a
// host clock the test moves, and the mouse pressing clickable items.
#include "ioport_test_support.h"

#include "input/uiinput.h"
#include "render/render.h"
#include "xmlfile.h"

#include "test_clock.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

using emu_test::key_code;
using emu_test::port_rig;

using tick_clock = vexo_test::manual_clock;

void two_buttons(ioport_configurer &ports)
{
	ports.port_alloc("IN0")
			.field_alloc(IPT_BUTTON1, 0, 0x01)
			.field_alloc(IPT_BUTTON2, 0, 0x02);
}

// the pause key answers to P on the host
class ui_rig
{
public:
	ui_rig() : m_rig(two_buttons)
	{
		m_rig.ioport().set_type_seq(IPT_UI_PAUSE, 0, SEQ_TYPE_STANDARD, input_seq(key_code(ITEM_ID_P)));
		m_rig.open();
	}

	ui_input_manager &ui() { return m_rig.machine().ui_input(); }
	port_rig &rig() { return m_rig; }
	void hold(bool down) { down ? m_rig.press(ITEM_ID_P) : m_rig.release(ITEM_ID_P); }
	void frame() { ui().frame_update(); }

	// frames with the key held or not, each followed by one press query
	void expect_presses(std::initializer_list<std::pair<bool, bool> > steps)
	{
		int step = 0;
		for (const auto &[held, pressed] : steps)
		{
			hold(held);
			frame();
			EXPECT_EQ(pressed, ui().pressed(IPT_UI_PAUSE)) << "step " << step++;
		}
	}

private:
	port_rig m_rig;
};

// 127 events fill the ring for pointer events; characters typed faster than
// a menu takes them make room, in their order, up to a bound
TEST(UiInput, TheRingKeeps127PointerEventsAndMoreCharactersInOrder)
{
	ui_rig rig;
	ui_input_manager &ui = rig.ui();
	render_target *const target = reinterpret_cast<render_target *>(0x1000);

	const auto typed = [] (int index)
	{
		ui_event event;
		event.kind = ui_event_kind::CHAR;
		event.ch = char32_t('A' + index);
		return event;
	};
	for (int index = 0; index < 127; ++index)
		EXPECT_TRUE(ui.push_event(typed(index))) << index;
	ui_event refused;
	refused.kind = ui_event_kind::MOUSE_WHEEL;
	EXPECT_FALSE(ui.push_event(refused));

	// a full ring still follows the mouse
	ui.push_mouse_move_event(target, 12, 34);
	ui.push_mouse_down_event(target, 12, 34);
	s32 x = 0;
	s32 y = 0;
	bool button = false;
	EXPECT_EQ(target, ui.find_mouse(&x, &y, &button));
	EXPECT_EQ(12, x);
	EXPECT_EQ(34, y);
	EXPECT_TRUE(button);
	EXPECT_EQ(target, ui.find_mouse(nullptr, nullptr, nullptr));

	// a paste past the bound: as many as the bound holds wait, a click typed
	// among them in its place
	const int limit = ui_input_manager::CHAR_QUEUE_LIMIT - 1;
	ui_event event;
	ASSERT_TRUE(ui.pop_event(&event));
	EXPECT_EQ(char32_t('A'), event.ch);
	int refused_chars = 0;
	for (int index = 127; index < limit + 200; ++index)
	{
		if (index == 1000)
			ui.push_mouse_rdown_event(target, 5, 6);
		refused_chars += ui.push_event(typed(index)) ? 0 : 1;
	}
	EXPECT_EQ(200, refused_chars);
	for (int index = 1; index < limit; ++index)
	{
		ASSERT_TRUE(ui.pop_event(&event));
		if (index == 1000)
		{
			EXPECT_EQ(ui_event_kind::MOUSE_RDOWN, event.kind);
			ASSERT_TRUE(ui.pop_event(&event));
		}
		ASSERT_EQ(char32_t('A' + index), event.ch) << index;
	}
	event.kind = ui_event_kind::MOUSE_WHEEL;
	event.target = target;
	event.mouse_x = event.mouse_y = event.wheel_lines = 7;
	event.wheel_delta = 7;
	event.ch = 7;
	EXPECT_FALSE(ui.pop_event(&event));
	EXPECT_EQ(ui_event_kind::NONE, event.kind);
	EXPECT_EQ(nullptr, event.target);
	EXPECT_EQ(0, event.mouse_x | event.mouse_y | event.wheel_lines | event.wheel_delta | s32(event.ch));

	// the push functions fill only what their kind uses; a leave for another target is kept but changes nothing
	ui.push_mouse_wheel_event(target, 3, 4, -120, 3);
	ui.push_mouse_leave_event(reinterpret_cast<render_target *>(0x2000));
	ui.push_mouse_leave_event(target);
	ASSERT_TRUE(ui.pop_event(&event));
	EXPECT_EQ(ui_event_kind::MOUSE_WHEEL, event.kind);
	EXPECT_EQ(-120, event.wheel_delta);
	EXPECT_EQ(3, event.wheel_lines);
	EXPECT_EQ(0U, u32(event.ch));
	ASSERT_TRUE(ui.pop_event(&event));
	EXPECT_EQ(ui_event_kind::MOUSE_LEAVE, event.kind);
	EXPECT_EQ(0, event.mouse_x);
	EXPECT_EQ(nullptr, ui.find_mouse(&x, &y, nullptr));
	EXPECT_EQ(-1, x);
	EXPECT_EQ(-1, y);
}

TEST(UiInput, PressedFiresOncePerHoldAndNotForAHoldAcrossReset)
{
	tick_clock clock;
	ui_rig rig;
	ui_input_manager &ui = rig.ui();

	rig.expect_presses({ { true, true } });
	for (int frame = 0; frame < 5; ++frame)
	{
		clock.now += 1'000'000'000;
		rig.expect_presses({ { true, false } });
	}
	rig.expect_presses({ { false, false }, { true, true } });

	// held across the reset: nothing until a release and a new press
	ui.push_char_event(nullptr, 'x');
	ui.reset();
	ui_event event;
	EXPECT_FALSE(ui.pop_event(&event));
	rig.expect_presses({ { true, false }, { true, false }, { false, false }, { true, true } });

	// types a script may pass that no array holds
	for (int type : { -1, int(IPT_COUNT), 100000 })
		EXPECT_FALSE(ui.pressed_repeat(type, 4)) << type;
}

TEST(UiInput, PressedRepeatFollowsItsSpeed)
{
	struct repeat_case
	{
		int speed;
		osd_ticks_t first;   // after the press
		osd_ticks_t period;  // then
	};
	static constexpr repeat_case s_cases[] = {
		{ 4, 200'000'000, 66'666'666 },
		{ 6, 300'000'000, 100'000'000 },
	};
	for (const repeat_case &c : s_cases)
	{
		tick_clock clock;
		ui_rig rig;
		ui_input_manager &ui = rig.ui();
		rig.hold(true);
		rig.frame();
		osd_ticks_t const start = clock.now;
		EXPECT_TRUE(ui.pressed_repeat(IPT_UI_PAUSE, c.speed)) << c.speed;

		osd_ticks_t due = start + c.first;
		for (int repeat = 0; repeat < 4; ++repeat)
		{
			clock.now = due - 1;
			EXPECT_FALSE(ui.pressed_repeat(IPT_UI_PAUSE, c.speed)) << c.speed << " repeat " << repeat;
			clock.now = due;
			EXPECT_TRUE(ui.pressed_repeat(IPT_UI_PAUSE, c.speed)) << c.speed << " repeat " << repeat;
			EXPECT_FALSE(ui.pressed_repeat(IPT_UI_PAUSE, c.speed)) << c.speed << " repeat " << repeat;
			due += c.period;
		}

		// the fresh query at a repeat finds it released
		rig.hold(false);
		clock.now = due;
		EXPECT_FALSE(ui.pressed_repeat(IPT_UI_PAUSE, c.speed)) << c.speed;
		clock.now = due + 10 * c.period;
		EXPECT_FALSE(ui.pressed_repeat(IPT_UI_PAUSE, c.speed)) << c.speed;
	}
}

TEST(UiInput, DisabledPressesReadReleasedUntilEnabledAgain)
{
	tick_clock clock;
	ui_rig rig;
	ui_input_manager &ui = rig.ui();
	ui.set_presses_enabled(false);
	EXPECT_FALSE(ui.presses_enabled());
	rig.expect_presses({ { true, false }, { true, false } });
	ui.set_presses_enabled(true);
	rig.expect_presses({ { true, true }, { false, false } });

	// mark_all_as_pressed: a press under way counts as reported
	rig.hold(true);
	rig.frame();
	ui.mark_all_as_pressed();
	EXPECT_FALSE(ui.pressed(IPT_UI_PAUSE));
}

TEST(UiInput, HoldingTheButtonOverAClickableItemPressesItsField)
{
	ui_rig rig;
	ui_input_manager &ui = rig.ui();
	// two clickable items side by side in a view of the target's own pixels
	util::xml::file::ptr const layout = util::xml::file::string_read(
			"<vexolayout version=\"2\"><element name=\"button\"><rect/></element><view name=\"Buttons\">"
			"<bounds left=\"0\" top=\"0\" right=\"640\" bottom=\"480\"/>"
			"<element ref=\"button\" inputtag=\"dev1:IN0\" inputmask=\"0x01\"><bounds left=\"0\" top=\"0\" right=\"10\" bottom=\"10\"/></element>"
			"<element ref=\"button\" inputtag=\"dev1:IN0\" inputmask=\"0x02\"><bounds left=\"10\" top=\"0\" right=\"20\" bottom=\"10\"/></element>"
			"</view></vexolayout>", nullptr);
	ASSERT_TRUE(layout);
	render_target *const target = rig.rig().machine().render().target_alloc(layout.get(), RENDER_CREATE_SINGLE_FILE);
	target->resolve_tags();
	ioport_field &first = rig.rig().field(":dev1:IN0", 0x01);
	ioport_field &second = rig.rig().field(":dev1:IN0", 0x02);

	// a move alone presses nothing
	ui.push_mouse_move_event(target, 5, 5);
	rig.frame();
	EXPECT_FALSE(first.digital_value());
	EXPECT_EQ(&first, ui.find_mouse_field());

	ui.push_mouse_down_event(target, 5, 5);
	rig.frame();
	EXPECT_TRUE(first.digital_value());

	// straight onto the other item: one frame releases the first and presses the second
	ui.push_mouse_move_event(target, 15, 5);
	rig.frame();
	EXPECT_FALSE(first.digital_value());
	EXPECT_TRUE(second.digital_value());

	ui.push_mouse_move_event(target, 50, 50);
	EXPECT_EQ(nullptr, ui.find_mouse_field());
	rig.frame();
	EXPECT_FALSE(second.digital_value());

	ui.push_mouse_move_event(target, 5, 5);
	rig.frame();
	EXPECT_TRUE(first.digital_value());
	ui.push_mouse_up_event(target, 5, 5);
	rig.frame();
	EXPECT_FALSE(first.digital_value());

	ui.push_mouse_leave_event(target);
	EXPECT_EQ(nullptr, ui.find_mouse_field());
	rig.rig().machine().render().target_free(target);
}

} // anonymous namespace
