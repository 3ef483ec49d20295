// A suite of renderer tests in windows on an X server.
#ifndef VEXO_TESTS_OSD_SDL_RENDERER_TEST_SUITE_H
#define VEXO_TESTS_OSD_SDL_RENDERER_TEST_SUITE_H

#include "renderer_test_window.h"

#include "emu_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace renderer_test {

// A suite of window tests: SDL's video starts once for the suite (the X
// connection is not reopened between tests), each test gets a fresh
// 320 x 240 window and video configuration, and every test is skipped
// without an X display.
class x_window_test : public testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		s_skip_reason = start_x_video();
		s_video_started = s_skip_reason.empty();
	}

	static void TearDownTestSuite()
	{
		if (s_video_started)
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
		s_video_started = false;
	}

	void SetUp() override
	{
		if (!s_video_started)
			GTEST_SKIP() << s_skip_reason;
		video_config = osd_video_config{};
		video_config.prescale = 1;
		make_window(1);
	}

	void TearDown() override
	{
		m_window.reset();
		video_config = osd_video_config{};
	}

	void make_window(int prescale)
	{
		m_window = std::make_shared<fake_window>(m_machine.machine(), 320, 240, prescale);
		ASSERT_TRUE(m_window->platform_window()) << SDL_GetError();
	}

	emu_test::mini_machine m_machine{ [] (machine_config &, device_t &) { } };
	std::shared_ptr<fake_window> m_window;

	static inline bool s_video_started = false;
	static inline std::string s_skip_reason;
};

} // namespace renderer_test

#endif // VEXO_TESTS_OSD_SDL_RENDERER_TEST_SUITE_H
