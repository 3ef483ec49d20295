// The SDL keyboard and mouse on an X server, driven by xdotool: the host's
// own key, text and pointer events reach the device state and the UI.
#include "input_sdl.h"

#include "input_focus_window.h"

#include "sdlopts.h"

#include "emu_test_support.h"
#include "machine_access.h"
#include "test_command.h"

#include "input/inputdev.h"
#include "input/uiinput.h"
#include "machine/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class SdlInputOnX : public testing::Test
{
protected:
	void SetUp() override
	{
		const char *const display = std::getenv("DISPLAY");
		if (!display || !*display)
			GTEST_SKIP() << "no X display";
		if (!vexo_test::have_command("xdotool"))
			GTEST_SKIP() << "xdotool is not installed";
		ASSERT_TRUE(m_video.started()) << m_video.error();
		ASSERT_STREQ("x11", SDL_GetCurrentVideoDriver());
		m_machine.start();
		emu_test::machine_access::set_phase(m_machine.machine(), machine_phase::INIT);
		ASSERT_EQ(0, m_keyboard_module.init(m_options));
		m_keyboard_module.input_init(m_machine.machine());
		ASSERT_EQ(0, m_mouse_module.init(m_options));
		m_mouse_module.input_init(m_machine.machine());

		m_window = m_video.give_focus(m_machine.machine(), 200, 100);
		const vexo_test::command_result found = vexo_test::run("xdotool search --sync --name '^input test$' 2>&1");
		ASSERT_TRUE(found.ok()) << found.output;
		m_xid = found.output.substr(0, found.output.find('\n'));
		xdotool("windowfocus --sync " + m_xid);
		// from elsewhere, so that the move to (50, 50) is an event the test can wait for
		xdotool("mousemove --sync 60 60");
		xdotool("mousemove --sync 50 50");
		SDL_StartTextInput();
		ASSERT_TRUE(pump_until([this] { return !m_seen.empty() && (m_seen.back().kind == ui_event_kind::MOUSE_MOVE) && (m_seen.back().mouse_x == 50) && (m_seen.back().mouse_y == 50); }, 60s))
				<< "the pointer's move to (50, 50) never came";
		m_seen.clear();
		motion_x = 0;
	}

	void TearDown() override
	{
		m_mouse_module.exit();
		m_keyboard_module.exit();
		m_window.reset();
		m_video.release_focus();
	}

	static void xdotool(const std::string &arguments)
	{
		const vexo_test::command_result result = vexo_test::run("xdotool " + arguments + " 2>&1");
		ASSERT_TRUE(result.ok()) << "xdotool " << arguments << ": " << result.output;
	}

	// polls as a running machine does, collecting what the UI is handed
	bool pump_until(const std::function<bool()> &done, std::chrono::milliseconds limit)
	{
		const auto end = std::chrono::steady_clock::now() + limit;
		while (std::chrono::steady_clock::now() < end)
		{
			m_keyboard_module.poll(m_machine.machine());
			m_mouse_module.poll(m_machine.machine());
			ui_event event;
			while (m_machine.machine().ui_input().pop_event(&event))
				m_seen.push_back(event);
			motion_x += mouse().x;
			if (done())
				return true;
			std::this_thread::sleep_for(5ms);
		}
		return false;
	}

	sdl_mouse_device &mouse() { return *static_cast<sdl_mouse_device *>(m_mouse_module.devicelist().at(0)); }

	std::vector<char32_t> chars() const
	{
		std::vector<char32_t> result;
		for (const ui_event &event : m_seen)
			if (event.kind == ui_event_kind::CHAR)
				result.push_back(event.ch);
		return result;
	}

	std::vector<ui_event_kind> clicks() const
	{
		std::vector<ui_event_kind> result;
		for (const ui_event &event : m_seen)
			if ((event.kind != ui_event_kind::MOUSE_MOVE) && (event.kind != ui_event_kind::CHAR))
				result.push_back(event.kind);
		return result;
	}

	input_test::video_scope m_video;
	emu_test::mini_machine m_machine{ [] (machine_config &, device_t &) { } };
	sdl_options m_options;
	sdl_keyboard_module m_keyboard_module;
	sdl_mouse_module m_mouse_module;
	std::shared_ptr<input_test::focus_window> m_window;
	std::string m_xid;
	std::vector<ui_event> m_seen;
	s32 motion_x = 0;
};

TEST_F(SdlInputOnX, CtrlCAndTypedAccent)
{
	xdotool("key ctrl+c");
	EXPECT_TRUE(pump_until([this] { return !chars().empty(); }, 60s));
	EXPECT_EQ(std::vector<char32_t>{ 3 }, chars());

	// xdotool lends a spare key the character for as long as its delay and
	// takes it back after: the key is looked up while xdotool still runs, and
	// the delay is long enough for a busy machine to get there
	m_seen.clear();
	vexo_test::running_command type("LC_ALL=C.UTF-8 xdotool type --delay 4000 \xc3\xa9 2>&1");
	EXPECT_TRUE(pump_until([this] { return !chars().empty(); }, 60s));
	type.finish();
	EXPECT_EQ(0, type.status());
	EXPECT_EQ(std::vector<char32_t>{ 0xe9 }, chars());
}

TEST_F(SdlInputOnX, RelativeMotionAndDoubleClick)
{
	motion_x = 0;
	xdotool("mousemove_relative --sync 3 0");
	EXPECT_TRUE(pump_until([this] { return motion_x != 0; }, 60s));
	EXPECT_EQ(3 * 512, motion_x);
	ASSERT_FALSE(m_seen.empty());
	EXPECT_EQ(ui_event_kind::MOUSE_MOVE, m_seen.back().kind);
	EXPECT_EQ(53, m_seen.back().mouse_x);
	EXPECT_EQ(50, m_seen.back().mouse_y);

	// polled while xdotool runs, so that each press is timed as it comes; the
	// clicks come close together, so that a busy machine's late poll still
	// finds them within the double-click time
	m_seen.clear();
	const std::vector<ui_event_kind> expected{ ui_event_kind::MOUSE_DOWN, ui_event_kind::MOUSE_UP,
			ui_event_kind::MOUSE_DOWN, ui_event_kind::MOUSE_DOUBLE_CLICK, ui_event_kind::MOUSE_UP };
	vexo_test::running_command click("xdotool click --repeat 2 --delay 20 1 2>&1");
	pump_until([this, &expected] { return clicks().size() >= expected.size(); }, 60s);
	click.finish();
	EXPECT_EQ(0, click.status());
	EXPECT_EQ(expected, clicks());
}

} // anonymous namespace
