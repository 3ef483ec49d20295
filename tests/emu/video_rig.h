// Test support for screens and the frame loop: a host clock that moves only
// when asked, an OS layer with one window that records what it is told, and
// a mini machine over both, started and running.
#ifndef VEXO_TESTS_EMU_VIDEO_RIG_H
#define VEXO_TESTS_EMU_VIDEO_RIG_H

#include "emu_test_support.h"

#include "render.h"
#include "screen.h"
#include "video.h"

#include "osdclock.h"
#include "osdepend.h"

#include <string>
#include <vector>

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

// One window showing the system's first view, so that screens are live.
class window_osd : public osd_interface
{
public:
	void init(running_machine &machine) override
	{
		if (with_window)
		{
			window = machine.render().target_alloc();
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

	window_osd osd;

private:
	mini_machine m_mini;
	machine_manager m_manager;
};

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
