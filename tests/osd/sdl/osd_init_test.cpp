// The common OS layer over a test machine: the order in which a machine's
// start reaches the modules, the console output module on a pause and a
// resume, and a second run over the same OS interface.
#include "osdobj_common.h"
#include "osdfont.h"
#include "osdoptions.h"

#include "emu_test_support.h"
#include "machine_access.h"
#include "osd_output_capture.h"

#include "machine/machine.h"
#include "machine/output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> s_calls;
std::vector<const void *> s_instances;

// a module kind that is no osd_module of its own, made one
template <class Interface>
class module_of_kind : public osd_module, public Interface
{
protected:
	using osd_module::osd_module;
};

// a module of the given kind and name that notes each call it gets; Base is
// an osd_module of that kind
template <const char *Kind, const char *Name, class Base>
class noting_module : public Base
{
public:
	noting_module() : Base(Kind, Name) { s_instances.push_back(this); }
	int init(const osd_options &) override { s_calls.push_back(std::string(Kind) + " init"); return 0; }
	void exit() override { s_calls.push_back(std::string(Kind) + " exit"); }
};

constexpr char KIND_MONITOR[] = "monitorprovider";
constexpr char KIND_KEYBOARD[] = "keyboardprovider";
constexpr char KIND_SOUND[] = "sound";
constexpr char KIND_FONT[] = "uifontprovider";
constexpr char KIND_MIDI[] = "midiprovider";
constexpr char NAME_SDL[] = "sdl";
constexpr char NAME_PM[] = "pm";

class noting_monitor : public noting_module<KIND_MONITOR, NAME_SDL, monitor_module>
{
public:
	std::shared_ptr<osd_monitor_info> monitor_from_handle(std::uint64_t) override { return nullptr; }
	std::shared_ptr<osd_monitor_info> monitor_from_rect(const osd_rect &) override { return nullptr; }
	std::shared_ptr<osd_monitor_info> monitor_from_window(const osd_window &) override { return nullptr; }
	std::shared_ptr<osd_monitor_info> pick_monitor(osd_options &, int) override { return nullptr; }
};

class noting_keyboard : public noting_module<KIND_KEYBOARD, NAME_SDL, input_module>
{
public:
	void input_init(running_machine &) override { s_calls.push_back("keyboard input_init"); }
	void pause() override { s_calls.push_back("keyboard pause"); }
	void resume() override { s_calls.push_back("keyboard resume"); }
};

class noting_sound : public noting_module<KIND_SOUND, NAME_SDL, module_of_kind<sound_module>>
{
public:
	void update_audio_stream(bool, const std::int16_t *, int) override { }
	void set_mastervolume(int) override { }
};

class noting_font : public noting_module<KIND_FONT, NAME_SDL, module_of_kind<font_module>>
{
public:
	std::unique_ptr<osd_font> font_alloc() override { return nullptr; }
	bool get_font_families(const std::string &, std::vector<std::pair<std::string, std::string> > &) override { return false; }
};

class noting_midi : public noting_module<KIND_MIDI, NAME_PM, module_of_kind<midi_module>>
{
public:
	std::unique_ptr<osd_midi_device> create_midi_device() override { return nullptr; }
	void list_midi_devices() override { }
};

// the host's own modules are the noting ones; video_init is noted too
class noting_osd : public osd_common_t
{
public:
	using osd_common_t::osd_common_t;
	void input_update() override { }
	bool video_init() override { s_calls.push_back("video_init"); return true; }
	osd_watchdog *current_watchdog() const { return watchdog(); }

protected:
	osd_module_creator host_module(const char *creator_name) const override
	{
		const std::string name(creator_name);
		if (name == "MONITOR_SDL")
			return &module_creator<noting_monitor>;
		if (name == "KEYBOARDINPUT_SDL")
			return &module_creator<noting_keyboard>;
		if (name == "SOUND_SDL")
			return &module_creator<noting_sound>;
		if (name == "FONT_SDL")
			return &module_creator<noting_font>;
		if (name == "MIDI_PM")
			return &module_creator<noting_midi>;
		return nullptr;
	}
};

// a machine started as a run starts it (over an OS layer that does
// nothing), still in the phase in which the OS layer starts
running_machine &starting(emu_test::mini_machine &machine)
{
	machine.start();
	emu_test::machine_access::set_phase(machine.machine(), machine_phase::INIT);
	return machine.machine();
}

class OsdInitTest : public testing::Test
{
protected:
	void SetUp() override
	{
		s_calls.clear();
		s_instances.clear();
	}

	osd_options m_options;
};

TEST_F(OsdInitTest, ModulesStartInTheirOrder)
{
	noting_osd osd(m_options);
	osd.register_options();
	emu_test::mini_machine machine([] (machine_config &, device_t &) { });
	osd.init(starting(machine));
	osd.init_subsystems();
	const std::vector<std::string> started = {
		"monitorprovider init", "video_init",
		"keyboardprovider init", "uifontprovider init", "sound init", "midiprovider init",
		"keyboard input_init" };
	// the monitor is selected first, so the modules' own start begins with it again
	std::vector<std::string> seen = s_calls;
	seen.erase(std::find(seen.begin() + 2, seen.end(), "monitorprovider init"));
	EXPECT_EQ(started, seen);

	s_calls.clear();
	machine.machine().pause();
	machine.machine().resume();
	EXPECT_EQ((std::vector<std::string>{ "keyboard pause", "keyboard resume" }), s_calls);

	s_calls.clear();
	osd.osd_exit();
	EXPECT_EQ("midiprovider exit", s_calls.front());
	EXPECT_EQ("monitorprovider exit", s_calls.back());
}

TEST_F(OsdInitTest, ConsoleOutputOfAPauseAndANamelessOutput)
{
	m_options.set_value("output", "console", OPTION_PRIORITY_CMDLINE);
	noting_osd osd(m_options);
	osd.register_options();
	emu_test::mini_machine machine([] (machine_config &, device_t &) { });
	osd.init(starting(machine));
	osd.init_subsystems();

	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_INFO));
	machine.machine().pause();
	machine.machine().resume();
	output_notifier_callback(nullptr, -5, &osd);
	EXPECT_EQ("pause = 1\npause = 0\nnone = -5\n", capture.text(OSD_OUTPUT_CHANNEL_INFO));
	osd.osd_exit();
}

TEST_F(OsdInitTest, ASecondRunReusesTheModules)
{
	noting_osd osd(m_options);
	osd.register_options();
	const std::vector<const void *> registered = s_instances;
	int monitor_starts = 0;
	for (int run = 0; run < 2; ++run)
	{
		emu_test::mini_machine machine([] (machine_config &, device_t &) { });
		osd_setup_osd_specific_emu_options(machine.options());
		machine.options().set_value("watchdog", 30, OPTION_PRIORITY_CMDLINE);
		osd.init(starting(machine));
		osd.init_subsystems();
		ASSERT_TRUE(osd.current_watchdog());
		osd.osd_exit();
		// it watches on until the next run replaces it
		EXPECT_TRUE(osd.current_watchdog());
		monitor_starts += int(std::count(s_calls.begin(), s_calls.end(), "monitorprovider init"));
		s_calls.clear();
	}
	// the same objects, no new ones; the monitors are looked for again each run
	EXPECT_EQ(registered, s_instances);
	EXPECT_EQ(4, monitor_starts);
}

} // anonymous namespace
