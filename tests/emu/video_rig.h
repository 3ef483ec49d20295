// Test support for screens and the frame loop: a host clock that moves only
// when asked, an OS layer with one window that records what it is told, and
// a mini machine over both, started and running.
#ifndef VEXO_TESTS_EMU_VIDEO_RIG_H
#define VEXO_TESTS_EMU_VIDEO_RIG_H

#include "emu_test_support.h"
#include "named_machine.h"

#include "render/render.h"
#include "video/screen.h"
#include "video/video.h"

#include "osdclock.h"
#include "osdepend.h"

#include <memory>
#include <string>
#include <vector>

extern const game_driver driver____empty;

namespace emu_test {

// Time moves by what sleeps ask for, and by one tick per reading so that a
// spinning wait still ends. It starts well past zero, as a real clock does.
class fake_clock : public osd_clock_override
{
public:
	explicit fake_clock(std::vector<std::string> *events = nullptr) : m_events(events) { osd_set_clock_override(this); }
	~fake_clock() override { osd_set_clock_override(nullptr); }
	fake_clock(const fake_clock &) = delete;
	fake_clock &operator=(const fake_clock &) = delete;

	osd_ticks_t ticks() override { return m_now++; }
	void sleep(osd_ticks_t duration) override
	{
		m_now += duration;
		m_slept += duration;
		if (m_events)
			m_events->emplace_back("sleep");
	}

	osd_ticks_t now() const { return m_now; }
	osd_ticks_t slept() const { return m_slept; }

private:
	std::vector<std::string> *m_events;
	osd_ticks_t m_now = 100 * osd_ticks_t(1'000'000'000);
	osd_ticks_t m_slept = 0;
};

// One window showing the view the OS layer picks, so that screens are live.
class window_osd : public osd_interface
{
public:
	void init(running_machine &machine) override
	{
		if (with_window)
		{
			window = machine.render().target_alloc();
			// the view the OS layer picks for one window
			window->set_view(window->configured_view("auto", 0, 1));
			window->set_max_update_rate(refresh_rate);
		}
	}
	void update(bool skip_redraw) override
	{
		updates.push_back(skip_redraw);
		if (events)
			events->emplace_back(skip_redraw ? "update skip" : "update");
	}
	void input_update() override { }

	bool with_window = true;
	float refresh_rate = 0.0f;
	render_target *window = nullptr;
	std::vector<bool> updates;
	std::vector<std::string> *events = nullptr;
};

// A mini machine over the window OS layer; start() leaves it running.
class video_rig
{
public:
	explicit video_rig(config_function configure) : m_mini(std::move(configure)), m_manager(m_mini.options(), osd) { }
	~video_rig() = default;

	void set_option(const char *name, const char *value) { m_mini.options().set_value(name, value, 150); }

	running_machine &machine() { return m_mini.machine(m_manager); }
	video_manager &video() { return machine().video(); }
	template <class DeviceClass = screen_device>
	DeviceClass &device(const char *tag) { return m_mini.device<DeviceClass>(tag); }
	screen_device &screen(const char *tag = "screen") { return device<screen_device>(tag); }

	void start()
	{
		machine_access::start(machine());
		machine_access::reset(machine());
		machine_access::set_phase(machine(), machine_phase::RUNNING);
	}
	void advance(const attotime &delta) { m_mini.advance(delta); }
	void stop() { machine_access::stop(machine()); }
	std::vector<std::string> &popups() { return m_manager.ui->popups; }

	window_osd osd;

private:
	mini_machine m_mini;
	popup_manager m_manager;
};

// The empty system as the frontend runs it, over a window so that its screen
// is shown, unthrottled and with its pictures in the given directory.
class empty_system
{
public:
	explicit empty_system(const std::string &snapshot_directory)
	{
		set_option(OPTION_SNAPSHOT_DIRECTORY, snapshot_directory.c_str());
		set_option(OPTION_THROTTLE, "0");
	}
	~empty_system() { stop(); }

	void set_option(const char *name, const char *value) { m_options.set_value(name, value, 150); }

	// started and running, with the first frame drawn and handed to the renderer
	running_machine &start()
	{
		m_config = std::make_unique<machine_config>(driver____empty, m_options);
		m_machine = std::make_unique<running_machine>(*m_config, m_manager);
		machine_access::start(*m_machine);
		machine_access::reset(*m_machine);
		machine_access::set_phase(*m_machine, machine_phase::RUNNING);
		run_for(attotime::from_msec(40));
		return *m_machine;
	}
	void run_for(const attotime &delta)
	{
		attotime const target = m_machine->time() + delta;
		while (m_machine->time() < target)
			m_machine->scheduler().timeslice();
	}
	// stops the devices; movies are the test's to end
	void stop()
	{
		if (m_machine)
			machine_access::stop(*m_machine);
		m_machine.reset();
	}

private:
	emu_options m_options;
	window_osd m_osd;
	machine_manager m_manager{ m_options, m_osd };
	std::unique_ptr<machine_config> m_config;
	std::unique_ptr<running_machine> m_machine;
};

// Python reading the PNG named by its first argument with zlib: width,
// height, depth and colour from IHDR, and raw, the rows with their filter bytes.
inline constexpr const char *PNG_ROWS_PY =
			"import struct, sys, zlib\n"
			"data = open(sys.argv[1], 'rb').read()\n"
			"pos, idat = 8, b''\n"
			"while pos < len(data):\n"
			"    length, kind = struct.unpack('>I4s', data[pos:pos + 8])\n"
			"    body = data[pos + 8:pos + 8 + length]\n"
			"    if kind == b'IHDR': width, height, depth, colour = struct.unpack('>IIBB', body[:10])\n"
			"    if kind == b'IDAT': idat += body\n"
			"    pos += 12 + length\n"
			"raw = zlib.decompress(idat)\n";

// a screen of the given raster drawing through its device's own update function
inline screen_device &add_screen(machine_config &config, const char *tag, int width, int height, const rectangle &visible, attoseconds_t period)
{
	screen_device &screen = config.device_add<screen_device>(tag, SCREEN, 0);
	screen.set_total_size(width, height);
	screen.set_default_visible_area(visible.min_x, visible.max_x, visible.min_y, visible.max_y);
	screen.set_refresh_period(period);
	return screen;
}

} // namespace emu_test

#endif // VEXO_TESTS_EMU_VIDEO_RIG_H
