// The SDL mouse over a test machine: relative motion per poll, buttons, and
// the pointer events it hands the UI, with double clicks on a fake clock.
#include "input_sdl.h"

#include "input_focus_window.h"

#include "sdlopts.h"

#include "emu_test_support.h"
#include "machine_access.h"
#include "osd_output_capture.h"

#include "input/inputdev.h"
#include "input/uiinput.h"
#include "machine/machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace input_mouse_checks {

using namespace std::chrono_literals;

// The interval between polls and the time between clicks both run on this clock, so a test steps
// through them without waiting.
input_module_base::clock_type::time_point s_now{};
input_module_base::clock_type::time_point fake_now() { return s_now; }

class SdlMouseTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_video.started())
			GTEST_SKIP() << "SDL video: " << m_video.error();
		m_machine.start();
		emu_test::machine_access::set_phase(m_machine.machine(), machine_phase::INIT);
		// well past the clock's epoch, where the double-click memory starts
		s_now = input_module_base::clock_type::time_point(1h);
		// Done before a test calls start(), so the module never mixes real time with the fake one.
		m_module.set_clock(&fake_now);
	}

	void TearDown() override
	{
		// Frees the mouse before the window and the machine go. It runs after a skipped set-up
		// too, so it has to cope with a module that was never started.
		m_module.exit();
		m_video.release_focus();
	}

	// The reference is to a device the module's list owns, and is good until m_module.exit(); a
	// second start gives a new one.
	sdl_mouse_device &start()
	{
		EXPECT_EQ(0, m_module.init(m_options));
		m_module.input_init(m_machine.machine());
		EXPECT_EQ(1U, m_module.devicelist().size());
		return *static_cast<sdl_mouse_device *>(m_module.devicelist().at(0));
	}

	static void push(const SDL_Event &event)
	{
		// SDL_PushEvent takes a pointer to a non-const event, hence the copy.
		SDL_Event copy = event;
		ASSERT_EQ(1, SDL_PushEvent(&copy));
	}

	// The position is what the UI is told, and the relative values are what moves the mouse axes.
	// The two are independent here, so a test can put the pointer outside the target and still
	// move the axes.
	static SDL_Event motion(int x, int y, int xrel, int yrel)
	{
		SDL_Event event{};
		event.type = SDL_MOUSEMOTION;
		event.motion.x = x;
		event.motion.y = y;
		event.motion.xrel = xrel;
		event.motion.yrel = yrel;
		return event;
	}

	static SDL_Event button(Uint32 type, int number, int x, int y)
	{
		SDL_Event event{};
		event.type = type;
		event.button.button = Uint8(number);
		// Real events carry type and state in agreement, so the state is derived from the type.
		event.button.state = (type == SDL_MOUSEBUTTONDOWN) ? SDL_PRESSED : SDL_RELEASED;
		event.button.x = x;
		event.button.y = y;
		return event;
	}

	// a poll as the input system's reads cause it: pump, then drain
	void poll()
	{
		m_module.poll(m_machine.machine());
	}

	// Takes the events out of the machine's queue, so a call returns what came since the one
	// before. ui_kinds() empties it in the same way.
	std::vector<ui_event> ui_events()
	{
		std::vector<ui_event> result;
		ui_event event;
		while (m_machine.machine().ui_input().pop_event(&event))
			result.push_back(event);
		return result;
	}

	std::vector<ui_event_kind> ui_kinds()
	{
		std::vector<ui_event_kind> result;
		for (const ui_event &event : ui_events())
			result.push_back(event.kind);
		return result;
	}

	input_test::video_scope m_video;
	emu_test::mini_machine m_machine{ [] (machine_config &, device_t &) { } };
	sdl_options m_options;
	sdl_mouse_module m_module;
};

TEST_F(SdlMouseTest, RegistersTwoAxesAndFourButtons)
{
	osd_output_capture capture;
	// Set before start(), during which the warning is given.
	m_machine.machine().debug_flags |= DEBUG_FLAG_OSD_ENABLED;
	sdl_mouse_device &mouse = start();
	EXPECT_EQ("Debug Build: Disabling input grab for -debug\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	input_device &device = *mouse.device();
	EXPECT_STREQ("mouseprovider", m_module.type());
	EXPECT_STREQ("sdl", m_module.name());
	EXPECT_STREQ("System mouse", device.name());
	EXPECT_EQ("System mouse", mouse.id());
	EXPECT_EQ(DEVICE_CLASS_MOUSE, device.devclass());
	const struct { input_item_id id; const char *name; const s32 *value; } items[] =
	{
		{ ITEM_ID_XAXIS, "X", &mouse.x }, { ITEM_ID_YAXIS, "Y", &mouse.y },
		{ ITEM_ID_BUTTON1, "B1", &mouse.buttons[0] }, { ITEM_ID_BUTTON2, "B2", &mouse.buttons[1] },
		{ ITEM_ID_BUTTON3, "B3", &mouse.buttons[2] }, { ITEM_ID_BUTTON4, "B4", &mouse.buttons[3] },
	};
	for (const auto &item : items)
	{
		ASSERT_NE(nullptr, device.item(item.id)) << item.name;
		EXPECT_STREQ(item.name, device.item(item.id)->name());
		// The item has to hold the address of the device's own field, since reads go through it.
		EXPECT_EQ(item.value, device.item(item.id)->internal());
	}
	EXPECT_EQ(nullptr, device.item(ITEM_ID_BUTTON5));
	const std::string verbose = capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
	EXPECT_EQ(0U, verbose.find("Mouse: Start initialization\n")) << verbose;
	EXPECT_NE(std::string::npos, verbose.find("Mouse: Registered System mouse\nMouse: End initialization\n")) << verbose;
}

TEST_F(SdlMouseTest, MotionHoldsUntilTheNextPoll)
{
	sdl_mouse_device &mouse = start();
	m_video.give_focus(m_machine.machine());
	// Two motions in one poll add up, scaled by 512: (3 + 2) * 512 = 2560 across and (0 - 1) * 512
	// = -512 down.
	push(motion(10, 20, 3, 0));
	push(motion(12, 21, 2, -1));
	poll();
	// The clock stands still since the poll, so this read must not poll again; that would find no
	// motion and give 0.
	EXPECT_EQ(2560, generic_axis_get_state<s32>(&mouse, &mouse.x));
	EXPECT_EQ(-512, generic_axis_get_state<s32>(&mouse, &mouse.y));
	// a read within the interval polls nothing
	s_now += 5ms;
	push(motion(13, 21, 1, 0));
	EXPECT_EQ(2560, generic_axis_get_state<s32>(&mouse, &mouse.x));
	s_now += 5ms;
	// 10 ms have passed, so the waiting motion is taken in. It replaces the old sum: 512, not 2560
	// + 512.
	EXPECT_EQ(512, generic_axis_get_state<s32>(&mouse, &mouse.x));
	s_now += 10ms;
	// A poll that finds no motion sets the axes back to 0, unlike a joystick axis, which keeps its
	// place.
	EXPECT_EQ(0, generic_axis_get_state<s32>(&mouse, &mouse.x));
	EXPECT_EQ(0, mouse.y);

	const std::vector<ui_event> events = ui_events();
	// One move for each motion event, even though the axes gave a single sum for the first two.
	ASSERT_EQ(3U, events.size());
	EXPECT_EQ(ui_event_kind::MOUSE_MOVE, events[1].kind);
	EXPECT_EQ(12, events[1].mouse_x);
	EXPECT_EQ(21, events[1].mouse_y);

	// outside the target: motion counts, the UI hears nothing; a hostile value saturates
	push(motion(500, 20, 7, 0));
	// The sum times 512 is far beyond 32 bits, so it has to stop at the largest value and not wrap
	// to a negative one.
	push(motion(500, 20, 0x7fffffff, 0));
	poll();
	EXPECT_EQ(0x7fffffff, mouse.x);
	EXPECT_TRUE(ui_events().empty());
}

// More events between two polls than the queue holds: the motion still adds
// up, and the UI hears every click, in order.
TEST_F(SdlMouseTest, ABurstKeepsItsMotionAndClicks)
{
	sdl_mouse_device &mouse = start();
	m_video.give_focus(m_machine.machine());
	// 30 motions, 24 right button events and one middle press wait for a single poll, 55 events in
	// all.
	for (int i = 0; i < 30; ++i)
		push(motion(10 + i, 20, 1, -2));
	for (int i = 0; i < 12; ++i)
	{
		push(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 7, 8));
		push(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 7, 8));
	}
	push(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 7, 8));
	poll();
	EXPECT_EQ(30 * 512, mouse.x);
	EXPECT_EQ(-60 * 512, mouse.y);
	// SDL numbers buttons from 1 and the state from 0, so the middle button, SDL's 2, is
	// buttons[1]. The right one ended released, hence the 0 in buttons[2].
	EXPECT_EQ(0x80, mouse.buttons[1]);
	EXPECT_EQ(0, mouse.buttons[2]);
	std::vector<ui_event_kind> clicks;
	int moves = 0;
	for (const ui_event &event : ui_events())
	{
		// Moves are kept apart from clicks, because moves may fold and clicks may not. The last
		// motion was at 10 + 29 = 39, so a move to any other place would be a stale one.
		if (event.kind != ui_event_kind::MOUSE_MOVE)
			clicks.push_back(event.kind);
		else if (++moves && (event.mouse_x != 39))
			ADD_FAILURE() << "a move to " << event.mouse_x << ", not where the motion ended";
	}
	// 30 motions reach the UI as one move, while the axes still hold the sum of them all.
	EXPECT_EQ(1, moves);
	std::vector<ui_event_kind> expected;
	for (int i = 0; i < 12; ++i)
		expected.insert(expected.end(), { ui_event_kind::MOUSE_RDOWN, ui_event_kind::MOUSE_RUP });
	EXPECT_EQ(expected, clicks);
}

TEST_F(SdlMouseTest, DoubleClicksOnTheClock)
{
	using kinds = std::vector<ui_event_kind>;
	const kinds down{ ui_event_kind::MOUSE_DOWN };
	// The second press of a pair gives an ordinary press first and the double click after it.
	const kinds double_click{ ui_event_kind::MOUSE_DOWN, ui_event_kind::MOUSE_DOUBLE_CLICK };
	// presses at a time after the previous one and a point of the target
	const struct { const char *what; int after_ms, x, y; kinds expected; } presses[] =
	{
		{ "first", 0, 50, 50, down },
		{ "200 ms later at the same point", 200, 50, 50, double_click },
		{ "a third, 100 ms later", 100, 50, 50, down },
		{ "300 ms later", 300, 50, 50, down },
		{ "249 ms later, 4 units off on both axes", 249, 54, 46, double_click },
		{ "first of a new pair", 1000, 50, 50, down },
		{ "5 units off", 100, 55, 50, down },
		{ "just outside 250 ms", 250, 55, 50, down },
		{ "outside the target", 10, 300, 50, kinds{} },
		{ "the memory kept by a press outside", 10, 55, 50, double_click },
	};
	start();
	m_video.give_focus(m_machine.machine());
	// A pair needs less than 250 ms and less than 5 units on either axis: 249 ms and 4 units pass,
	// 250 ms or 5 units do not. A double click uses up the memory, so the third press starts
	// afresh. The press outside leaves it alone, so the last row pairs with a press 10 + 10 = 20
	// ms earlier.
	for (const auto &press : presses)
	{
		s_now += std::chrono::milliseconds(press.after_ms);
		push(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, press.x, press.y));
		push(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, press.x, press.y));
		poll();
		kinds expected = press.expected;
		// A release follows any press inside the target; outside it neither one reaches the UI.
		if (!expected.empty())
			expected.push_back(ui_event_kind::MOUSE_UP);
		EXPECT_EQ(expected, ui_kinds()) << press.what;
	}
}

TEST_F(SdlMouseTest, ButtonsAndWheel)
{
	sdl_mouse_device &mouse = start();
	m_video.give_focus(m_machine.machine());

	// the middle button is state only
	push(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 5, 5));
	poll();
	// The getter turns the stored 0x80 into 1.
	EXPECT_EQ(1, generic_button_get_state<s32>(&mouse, &mouse.buttons[1]));
	EXPECT_TRUE(ui_events().empty());
	push(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 5, 5));
	poll();
	EXPECT_EQ(0, mouse.buttons[1]);

	// the right button reaches the UI; button numbers beyond the state are ignored
	push(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 7, 8));
	// 32 is the last valid number and lands in buttons[31]. 33 and 255 lie past the end, and 0
	// would give index -1.
	push(button(SDL_MOUSEBUTTONDOWN, 32, 7, 8));
	push(button(SDL_MOUSEBUTTONDOWN, 33, 7, 8));
	push(button(SDL_MOUSEBUTTONDOWN, 0, 7, 8));
	push(button(SDL_MOUSEBUTTONDOWN, 255, 7, 8));
	push(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 7, 8));
	poll();
	EXPECT_EQ(0x80, mouse.buttons[31]);
	EXPECT_EQ(0, mouse.buttons[2]);
	// Button 32 changed the state, but the UI hears of the right button alone.
	EXPECT_EQ((std::vector<ui_event_kind>{ ui_event_kind::MOUSE_RDOWN, ui_event_kind::MOUSE_RUP }), ui_kinds());

	// one step up: delta 1 with 3 lines; the amount is cut to 16 bits
	SDL_Event wheel{};
	wheel.type = SDL_MOUSEWHEEL;
	wheel.wheel.y = 1;
	push(wheel);
	// 0x10002 is 65538, and its low 16 bits are the 2 expected below.
	wheel.wheel.y = 0x10002;
	push(wheel);
	poll();
	const std::vector<ui_event> events = ui_events();
	ASSERT_EQ(2U, events.size());
	EXPECT_EQ(ui_event_kind::MOUSE_WHEEL, events[0].kind);
	EXPECT_EQ(1, events[0].wheel_delta);
	EXPECT_EQ(3, events[0].wheel_lines);
	EXPECT_EQ(2, events[1].wheel_delta);
	// The wheel goes to the UI and must not leak into the axes.
	EXPECT_EQ(0, mouse.x);

	// Button 32 was never released, so this clears a button that is still held.
	mouse.reset();
	EXPECT_EQ(0, mouse.buttons[31]);
}

TEST_F(SdlMouseTest, WithoutFocusStateOnlyAndPollsClear)
{
	sdl_mouse_device &mouse = start();
	// the queue drained while no window has the focus: state, no UI event
	push(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5));
	// Moves the event from SDL's queue to the device's, and the device's own poll then drains it.
	// Neither step asks for the focus, unlike the module's poll.
	sdl_event_manager::instance().process_events(m_machine.machine());
	mouse.poll();
	EXPECT_EQ(0x80, mouse.buttons[0]);
	EXPECT_TRUE(ui_events().empty());
	// a module poll without the focus clears and keeps the queue for later
	push(motion(5, 5, 4, 0));
	poll();
	EXPECT_EQ(0, mouse.buttons[0]);
	EXPECT_EQ(0, mouse.x);
	m_video.give_focus(m_machine.machine());
	s_now += 10ms;
	poll();
	// The motion of 4 queued before the focus came is kept through the clear: 4 * 512 = 2048.
	EXPECT_EQ(2048, mouse.x);
}

TEST_F(SdlMouseTest, SecondRunSubscribesOnce)
{
	start();
	// Frees the mouse of the first run, whose reference is not kept for that reason.
	m_module.exit();
	EXPECT_EQ(0U, m_module.devicelist().size());
	sdl_mouse_device &mouse = start();
	m_video.give_focus(m_machine.machine());
	push(motion(5, 5, 1, 0));
	push(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5));
	poll();
	// Two subscriptions would add the motion twice and give 1024, and the UI would get doubled
	// events.
	EXPECT_EQ(512, mouse.x) << "one subscription, one copy of each event";
	EXPECT_EQ((std::vector<ui_event_kind>{ ui_event_kind::MOUSE_MOVE, ui_event_kind::MOUSE_DOWN }), ui_kinds());
}

} // namespace input_mouse_checks
} // anonymous namespace
