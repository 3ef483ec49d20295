// SDL windows: one per emulated screen, with its render target, its renderer
// and the rules that size it.
#ifndef VEXO_OSD_SDL_WINDOW_H
#define VEXO_OSD_SDL_WINDOW_H

#include "osdwindow.h"

#include <SDL2/SDL.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class render_target;
class running_machine;

// What the sizing rules ask of a render target.
class window_target_geometry
{
public:
	virtual ~window_target_geometry() = default;
	virtual osd_dim minimum_size() const = 0;
	// 0 scales fractionally; anything else by whole multiples on an axis
	virtual int scale_mode() const = 0;
	virtual int orientation() const = 0;
	// the view fitted into the size at the pixel aspect
	virtual osd_dim visible_area(int width, int height, float pixel_aspect, int orientation) const = 0;
};

// A real target, with the keep-aspect flag and scale mode that the host sets on it.
class render_target_geometry : public window_target_geometry
{
public:
	explicit render_target_geometry(render_target *target = nullptr) : m_target(target) { }

	void set_target(render_target *target) noexcept { m_target = target; }
	render_target *target() const noexcept { return m_target; }
	void set_keepaspect(bool keep) noexcept { m_keepaspect = keep; }
	bool keepaspect() const noexcept { return m_keepaspect; }
	void set_scale_mode(int mode) noexcept { m_scale_mode = mode; }

	osd_dim minimum_size() const override;
	int scale_mode() const override { return m_scale_mode; }
	int orientation() const override;
	osd_dim visible_area(int width, int height, float pixel_aspect, int orientation) const override;

private:
	render_target *m_target;
	bool m_keepaspect = true;
	int m_scale_mode = 0;
};

// The size rules of one window on one monitor.
struct window_sizing
{
	static constexpr int MIN_WINDOW_DIM = 200;
	static constexpr int UNBOUNDED = 10000;

	const window_target_geometry &target;
	const osd_monitor_info &monitor;
	const osd_window_config &config;
	bool fullscreen;

	int extra_width() const { return fullscreen ? 0 : 8; }
	int extra_height() const { return fullscreen ? 0 : 48; }
	float pixel_aspect() const;

	osd_rect constrain_to_aspect_ratio(const osd_rect &rect, int adjustment) const;
	osd_dim get_min_bounds(int constrain) const;
	osd_dim get_max_bounds(int constrain) const;
};

struct display_mode_entry
{
	int width, height, refresh;
};

class sdl_window_info : public osd_window_t<SDL_Window *>
{
public:
	sdl_window_info(running_machine &machine, int index, std::shared_ptr<osd_monitor_info> monitor, const osd_window_config *config);
	~sdl_window_info() override;

	int window_init();
	int complete_create();
	void complete_destroy();
	void destroy() override;

	render_target *target() const override { return m_target; }
	bool fullscreen() const override { return m_fullscreen; }
	osd_dim get_size() override;

	void capture_pointer() override;
	void release_pointer() override;
	void show_pointer() override;
	void hide_pointer() override;

	void update() override;
	void toggle_full_screen();
	void modify_prescale(int dir);
	void resize(int width, int height);
	void notify_changed();
	void update_cursor_state();
	void measure_fps(int update);
	osd_dim pick_best_mode();
	bool xy_to_render_target(int x, int y, int *xt, int *yt);

	int wnd_extra_width() const { return sizing().extra_width(); }
	int wnd_extra_height() const { return sizing().extra_height(); }
	osd_rect constrain_to_aspect_ratio(const osd_rect &rect, int adjustment) const { return sizing().constrain_to_aspect_ratio(rect, adjustment); }
	osd_dim get_min_bounds(int constrain) const { return sizing().get_min_bounds(constrain); }
	osd_dim get_max_bounds(int constrain) const { return sizing().get_max_bounds(constrain); }
	void set_starting_view(int index, const char *defview, const char *view);

	const char *title() const noexcept { return m_title; }
	int creation_flags() const noexcept { return m_creation_flags; }
	render_target_geometry &geometry() noexcept { return m_geometry; }
	std::shared_ptr<osd_window> first_window() const { return m_first_window.lock(); }

	// scores of the modes in the order given, and the chosen size (0 by 0 for none)
	static osd_dim best_mode(const std::vector<display_mode_entry> &modes, osd_dim minimum, int prescale, const osd_window_config &config, std::vector<float> *scores = nullptr);

private:
	window_sizing sizing() const { return window_sizing{ m_geometry, *monitor(), m_config, bool(m_fullscreen) }; }
	void restore_display_mode();
	void set_starting_view_from_options();

	// auto-reset: update waits for the previous frame's signal and consumes it
	struct frame_event
	{
		std::mutex mutex;
		std::condition_variable cond;
		bool signalled = true;
	};

	char m_title[256] = {};
	int m_start_maximized = 0;
	osd_dim m_last_min_size;
	osd_dim m_windowed_size;
	frame_event m_frame_done;
	render_target *m_target = nullptr;
	render_target_geometry m_geometry;
	std::unique_ptr<SDL_DisplayMode> m_saved_display_mode;
	int m_creation_flags = 0;
	int m_fullscreen;
	bool m_pointer_captured = false;
	bool m_pointer_hidden = false;
};

#endif // VEXO_OSD_SDL_WINDOW_H
