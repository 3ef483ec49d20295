// The SDL host over a whole run's start on SDL's dummy video driver: the
// prescale hotkeys through the UI's sampled inputs, keys let go of with the
// window, when the pointer is hidden, a full-screen window that a resize
// event leaves alone, a destroyed window's focus, and a display that offers
// no modes.
#include "input_sdl.h"
#include "osdsdl.h"
#include "sdlevents.h"
#include "sdlopts.h"
#include "window.h"

#include "emu_test_support.h"
#include "machine_access.h"
#include "named_machine.h"
#include "osd_output_capture.h"

#include "emucore.h"
#include "input/input.h"
#include "input/uiinput.h"
#include "machine/machine.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// while set, SDL's display mode count reads 0, as from a display that offers none
bool s_no_display_modes = false;

} // anonymous namespace

// takes the place of SDL's own for the whole test program, which calls SDL's while the flag is clear
extern "C" int SDL_GetNumDisplayModes(int display_index)
{
	if (s_no_display_modes)
		return 0;
	using count_function = int (*)(int);
	static count_function const sdl_count = reinterpret_cast<count_function>(dlsym(RTLD_NEXT, "SDL_GetNumDisplayModes"));
	return sdl_count(display_index);
}

namespace {

class no_display_modes
{
public:
	no_display_modes() { s_no_display_modes = true; }
	~no_display_modes() { s_no_display_modes = false; }
	no_display_modes(const no_display_modes &) = delete;
	no_display_modes &operator=(const no_display_modes &) = delete;
};

class test_host : public sdl_osd_interface
{
public:
	using sdl_osd_interface::sdl_osd_interface;
	using osd_common_t::keyboard_input;
};

class SdlHostRunTest : public testing::Test
{
protected:
	void SetUp() override
	{
		const char *const driver = std::getenv("SDL_VIDEODRIVER");
		m_saved_driver = driver ? driver : "";
		m_had_driver = driver != nullptr;
		m_host.register_options();
		for (const auto &[name, value] : { std::pair<const char *, const char *>{ "videodriver", "dummy" }, { "video", "none" }, { "sound", "none" },
				{ "keyboardprovider", "sdl" }, { "window", "1" }, { "resolution0", "640x480" } })
			m_options.set_value(name, value, OPTION_PRIORITY_CMDLINE);
		osd_setup_osd_specific_emu_options(m_machine.options());
	}

	void TearDown() override
	{
		if (m_started)
			m_host.osd_exit();
		if (m_had_driver)
			setenv("SDL_VIDEODRIVER", m_saved_driver.c_str(), 1);
		else
			unsetenv("SDL_VIDEODRIVER");
	}

	// a run's start: the host's windows and modules, then the UI's input types with the host's keys
	running_machine &start()
	{
		osd_output_capture quiet(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_INFO));
		running_machine &machine = m_machine.machine(m_manager);
		emu_test::machine_access::start(machine);
		m_started = true;
		return machine;
	}

	sdl_window_info &window() { return *std::static_pointer_cast<sdl_window_info>(osd_common_t::s_window_list.front()); }
	sdl_keyboard_module &keyboard() { return *static_cast<sdl_keyboard_module *>(m_host.keyboard_input()); }
	sdl_keyboard_device &keys() { return *static_cast<sdl_keyboard_device *>(keyboard().devicelist().at(0)); }

	void window_event(SDL_WindowEventID id, int data1 = 0, int data2 = 0)
	{
		SDL_Event event{};
		event.type = SDL_WINDOWEVENT;
		event.window.event = Uint8(id);
		event.window.windowID = SDL_GetWindowID(window().platform_window());
		event.window.data1 = data1;
		event.window.data2 = data2;
		ASSERT_EQ(1, SDL_PushEvent(&event));
		sdl_event_manager::instance().process_events(m_machine.machine());
	}

	// keys as SDL reports them, then one frame of the UI's sampling and the host's hotkey check
	void frame(std::initializer_list<std::pair<Uint32, SDL_Scancode>> changes)
	{
		for (const auto &[type, scancode] : changes)
		{
			SDL_Event event{};
			event.type = type;
			event.key.keysym.scancode = scancode;
			ASSERT_EQ(1, SDL_PushEvent(&event));
		}
		keyboard().poll(m_machine.machine());
		m_machine.machine().ui_input().frame_update();
		check_osd_inputs(m_machine.machine());
	}

	sdl_options m_options;
	test_host m_host{ m_options };
	emu_test::mini_machine m_machine{ [] (machine_config &, device_t &) { } };
	// the frontend's part: a UI that keeps the popups
	emu_test::popup_manager m_manager{ m_machine.options(), m_host };
	std::string m_saved_driver;
	bool m_had_driver = false;
	bool m_started = false;
};

TEST_F(SdlHostRunTest, PrescaleHotkeysStayWithinOneToThree)
{
	running_machine &machine = start();
	ASSERT_EQ(1U, osd_common_t::s_window_list.size());
	window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
	ASSERT_TRUE(sdl_event_manager::instance().has_focus());
	ASSERT_EQ(1, window().prescale());
	std::vector<std::string> &popups = m_manager.ui->popups;

	const auto press = [this] (SDL_Scancode key)
	{
		frame({ { SDL_KEYDOWN, SDL_SCANCODE_LCTRL }, { SDL_KEYDOWN, key } });
		frame({ { SDL_KEYUP, key }, { SDL_KEYUP, SDL_SCANCODE_LCTRL } });
	};
	struct row { SDL_Scancode key; int prescale; const char *popup; } const rows[] =
	{
		{ SDL_SCANCODE_F6, 1, nullptr },
		{ SDL_SCANCODE_F7, 2, "Prescale 2" },
		{ SDL_SCANCODE_F7, 3, "Prescale 3" },
		{ SDL_SCANCODE_F7, 3, nullptr },
		{ SDL_SCANCODE_F6, 2, "Prescale 2" },
	};
	for (const row &r : rows)
	{
		popups.clear();
		press(r.key);
		EXPECT_EQ(r.prescale, window().prescale()) << SDL_GetScancodeName(r.key);
		EXPECT_EQ(r.popup ? std::vector<std::string>{ r.popup } : std::vector<std::string>{}, popups) << SDL_GetScancodeName(r.key);
	}

	// F7 alone is another key's, and a key held over frames steps once
	popups.clear();
	frame({ { SDL_KEYDOWN, SDL_SCANCODE_F7 } });
	frame({ { SDL_KEYUP, SDL_SCANCODE_F7 } });
	frame({ { SDL_KEYDOWN, SDL_SCANCODE_LCTRL }, { SDL_KEYDOWN, SDL_SCANCODE_F6 } });
	frame({});
	frame({});
	EXPECT_EQ(1, window().prescale());
	EXPECT_EQ(std::vector<std::string>{ "Prescale 1" }, popups);
	(void)machine;
}

TEST_F(SdlHostRunTest, ReleasedKeysReadReleased)
{
	running_machine &machine = start();
	window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
	const input_code a(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, ITEM_ID_A);
	frame({ { SDL_KEYDOWN, SDL_SCANCODE_A } });
	ASSERT_TRUE(machine.input().code_pressed(a));
	m_host.release_keys();
	EXPECT_EQ(0, keys().keystate[SDL_SCANCODE_A]);
	EXPECT_FALSE(machine.input().code_pressed(a));
	// no key-up came; the next press counts again
	frame({ { SDL_KEYDOWN, SDL_SCANCODE_A } });
	EXPECT_TRUE(machine.input().code_pressed(a));
}

TEST_F(SdlHostRunTest, PointerHiddenOnlyWhileRunningOverTheWindowWithAPointerInput)
{
	EXPECT_FALSE(m_host.should_hide_mouse()) << "no machine yet";
	running_machine &machine = start();
	struct row { machine_phase phase; bool paused, mouse, lightgun, inside, hidden; } const rows[] =
	{
		{ machine_phase::RUNNING, false, true, false, true, true },
		{ machine_phase::RUNNING, false, false, true, true, true },
		{ machine_phase::RUNNING, false, false, false, true, false },
		{ machine_phase::RUNNING, false, true, true, false, false },
		{ machine_phase::RUNNING, true, true, false, true, false },
		{ machine_phase::INIT, false, true, false, true, false },
		{ machine_phase::EXIT, false, true, false, true, false },
	};
	for (const row &r : rows)
	{
		m_options.set_value("mouse", r.mouse ? 1 : 0, OPTION_PRIORITY_CMDLINE);
		m_options.set_value("lightgun", r.lightgun ? 1 : 0, OPTION_PRIORITY_CMDLINE);
		window_event(r.inside ? SDL_WINDOWEVENT_ENTER : SDL_WINDOWEVENT_LEAVE);
		emu_test::machine_access::set_phase(machine, r.phase);
		if (r.paused)
			machine.pause();
		EXPECT_EQ(r.hidden, m_host.should_hide_mouse()) << "row " << (&r - rows);
		if (r.paused)
			machine.resume();
	}
	emu_test::machine_access::set_phase(machine, machine_phase::INIT);
}

TEST_F(SdlHostRunTest, AResizeOfAFullScreenWindowChangesNothing)
{
	start();
	ASSERT_FALSE(window().fullscreen());
	window().renderer().clear_flags(osd_renderer::FLAG_CHANGED);
	window_event(SDL_WINDOWEVENT_RESIZED, 500, 400);
	EXPECT_EQ(500, window().get_size().width);
	EXPECT_EQ(400, window().get_size().height);
	EXPECT_TRUE(window().renderer().has_flags(osd_renderer::FLAG_CHANGED)) << "a window's own resize redraws";

	window().toggle_full_screen();
	ASSERT_TRUE(window().fullscreen());
	const osd_dim size = window().get_size();
	window().renderer().clear_flags(osd_renderer::FLAG_CHANGED);
	window_event(SDL_WINDOWEVENT_RESIZED, 300, 200);
	EXPECT_EQ(size.width, window().get_size().width);
	EXPECT_EQ(size.height, window().get_size().height);
	EXPECT_FALSE(window().renderer().has_flags(osd_renderer::FLAG_CHANGED));
}

TEST_F(SdlHostRunTest, ADestroyedWindowGivesUpTheFocus)
{
	running_machine &machine = start();
	window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
	ASSERT_TRUE(sdl_event_manager::instance().has_focus());
	const std::weak_ptr<osd_window> destroyed = osd_common_t::s_window_list.front();
	window().destroy();
	EXPECT_FALSE(sdl_event_manager::instance().has_focus());
	EXPECT_TRUE(destroyed.expired()) << "the dispatcher still holds the destroyed window";

	// with no focus window, keys pressed after it are not the machine's
	frame({ { SDL_KEYDOWN, SDL_SCANCODE_A } });
	EXPECT_FALSE(machine.input().code_pressed(input_code(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, ITEM_ID_A)));
}

// mid-run an exit would skip the run's exit work, so a window that is running throws
TEST_F(SdlHostRunTest, NoDisplayModesAreAnErrorOfARunningWindow)
{
	m_options.set_value("switchres", "1", OPTION_PRIORITY_CMDLINE);
	start();
	const no_display_modes none;
	EXPECT_THROW(window().pick_best_mode(), emu_fatalerror);
	try
	{
		window().toggle_full_screen();
		ADD_FAILURE() << "full screen without display modes";
	}
	catch (const emu_fatalerror &error)
	{
		EXPECT_STREQ("SDL: No modes available?!", error.what());
	}
}

TEST_F(SdlHostRunTest, NoDisplayModesForAFullScreenStartAreAFatalErrorOfTheStart)
{
	m_options.set_value("switchres", "1", OPTION_PRIORITY_CMDLINE);
	m_options.set_value("window", "0", OPTION_PRIORITY_CMDLINE);
	const no_display_modes none;
	// thrown, so that the machine unwinds through its exit notifiers
	try
	{
		start();
		ADD_FAILURE() << "a full-screen start without display modes";
	}
	catch (const emu_fatalerror &error)
	{
		EXPECT_STREQ("SDL: No modes available?!", error.what());
	}
}

} // anonymous namespace
