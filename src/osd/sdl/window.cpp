// SDL windows: creation and re-creation, full screen, the pointer, one frame
// per core frame; the sizing rules; the OS interface's window layer.
#include "window.h"

#include "drawbgfx.h"
#include "drawogl.h"
#include "drawsdl.h"
#include "drawsdl2.h"
#include "osdsdl.h"
#include "sdlevents.h"

#include "device/gamedrv.h"
#include "emuinfo.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "render/render.h"
#include "ui/uimain.h"
#include "video/screen.h"

#include "osdcore.h"
#include "strformat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Creates SDL windows, sizes them to the view's shape, draws a frame into them per core update and
// tears them down. A window joins the shared window list, gets a renderer and a render target, and
// then complete_create() picks a size and opens the platform window. Switching full screen, and
// changing the prescale under switched display modes, close the platform window and run
// complete_create() again on the same object. The renderer must exist before complete_create(),
// which reads its flags, and must be gone before the platform window is destroyed. The OS
// interface's functions at the end start and stop the renderer type around the windows' lives.
sdl_osd_interface &host_osd(running_machine &machine)
{
	return static_cast<sdl_osd_interface &>(machine.osd());
}

bool debugger_enabled(running_machine &machine)
{
	return (machine.debug_flags & DEBUG_FLAG_ENABLED) != 0;
}

// drawing statistics of every window together
struct fps_counters
{
	u64 frames = 0;
	// Start of the measured stretch; measure_fps() sets it at the first frame and again at frame
	// 100.
	osd_ticks_t start = 0;
	// Ticks spent inside draw() from frame 100 on, as opposed to the time between frames.
	osd_ticks_t drawing = 0;
	osd_ticks_t last_report = 0;
};
fps_counters s_fps;

const char *const s_hint_names[] =
{
	"SDL_FRAMEBUFFER_ACCELERATION", "SDL_RENDER_DRIVER", "SDL_RENDER_OPENGL_SHADERS", "SDL_RENDER_SCALE_QUALITY",
	"SDL_RENDER_VSYNC", "SDL_VIDEO_X11_XVIDMODE", "SDL_VIDEO_X11_XINERAMA", "SDL_VIDEO_X11_XRANDR",
	"SDL_GRAB_KEYBOARD", "SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS", "SDL_IOS_IDLE_TIMER_DISABLED", "SDL_IOS_ORIENTATIONS",
	"SDL_XINPUT_ENABLED", "SDL_GAMECONTROLLERCONFIG", "SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "SDL_ALLOW_TOPMOST",
	"SDL_TIMER_RESOLUTION", "SDL_RENDER_DIRECT3D_THREADSAFE", "SDL_VIDEO_ALLOW_SCREENSAVER", "SDL_ACCELEROMETER_AS_JOYSTICK",
	"SDL_MAC_CTRL_CLICK_EMULATE_RIGHT_CLICK", "SDL_VIDEO_WIN_D3DCOMPILER", "SDL_VIDEO_WINDOW_SHARE_PIXEL_FORMAT",
	"SDL_VIDEO_MAC_FULLSCREEN_SPACES", "SDL_MOUSE_RELATIVE_MODE_WARP", "SDL_RENDER_DIRECT3D11_DEBUG",
	"SDL_VIDEO_HIGHDPI_DISABLED", "SDL_WINRT_PRIVACY_POLICY_URL", "SDL_WINRT_PRIVACY_POLICY_LABEL", "SDL_WINRT_HANDLE_BACK_BUTTON"
};
// Ties the count to the table, so adding or dropping a hint name stops the build until this number
// is changed too.
static_assert(std::size(s_hint_names) == 30);

} // anonymous namespace


//**************************************************************************
//  TARGET GEOMETRY AND SIZING
//**************************************************************************

osd_dim render_target_geometry::minimum_size() const
{
	// Without a target a nonzero size is still returned, which visible_area() needs because it
	// divides by the height.
	if (!m_target)
		return { 640, 480 };
	s32 width, height;
	m_target->compute_minimum_size(width, height);
	return { width, height };
}

int render_target_geometry::orientation() const
{
	return m_target ? m_target->orientation() : 0;
}

// Finds the largest size of the view's shape that fits the given bounds, or returns the bounds
// unchanged if the aspect is not kept. With a native size of 640x480 and square pixels, 1920x1080
// is too wide (1920 against 1440) and gives 1440x1080, while 800x1000 is too tall and gives
// 800x600.
osd_dim render_target_geometry::visible_area(int width, int height, float pixel_aspect, int orientation) const
{
	(void)orientation;
	if (!m_keepaspect)
		return { width, height };
	// the view's shape is that of its native size, in square pixels
	const osd_dim native = minimum_size();
	const float aspect = float(native.width) / float(native.height);
	const float pa = (pixel_aspect > 0.0f) ? pixel_aspect : 1.0f;
	if (float(width) * pa > float(height) * aspect)
		return { int(std::lround(float(height) * aspect / pa)), height };
	return { width, int(std::lround(float(width) * pa / aspect)) };
}

// Compares the monitor's physical shape with its pixel counts. A 4:3 monitor at 1280x1024 gives
// 1.333 / 1.25, about 1.067, so its pixels are slightly wider than tall. An empty monitor
// rectangle gives 1.0 and avoids a division by zero.
float window_sizing::pixel_aspect() const
{
	const osd_rect &pos = monitor.position_size();
	if ((pos.width <= 0) || (pos.height <= 0))
		return 1.0f;
	return monitor.aspect() / (float(pos.width) / float(pos.height));
}

// Takes and returns a rectangle that includes the window's borders, but does the fitting on the
// content alone. The content is fitted, raised to the minimum, cut to the maximum and fitted
// again; then the borders go back on.
osd_rect window_sizing::constrain_to_aspect_ratio(const osd_rect &rect, int adjustment) const
{
	if (target.scale_mode() != 0)
		return rect;

	const float pa = pixel_aspect();
	const int w = rect.width - extra_width();
	const int h = rect.height - extra_height();
	osd_dim fit;
	// The code tells which side leads. For 0 and 1 the height is kept and the width is left open,
	// for 4 and 7 the reverse, and for the others both sides limit the result.
	switch (adjustment)
	{
	case 0:
	case 1:
		fit = target.visible_area(UNBOUNDED, h, pa, target.orientation());
		break;
	case 4:
	case 7:
		fit = target.visible_area(w, UNBOUNDED, pa, target.orientation());
		break;
	default:
		fit = target.visible_area(w, h, pa, target.orientation());
		break;
	}

	const osd_dim minimum = target.minimum_size();
	fit.width = std::max({ fit.width, minimum.width, MIN_WINDOW_DIM });
	fit.height = std::max({ fit.height, minimum.height, MIN_WINDOW_DIM });

	// Full screen may use the whole monitor, a window just the usable area. A nonzero configured
	// size can lower the window's limit further; 0 means that none was given.
	int maxwidth, maxheight;
	if (fullscreen)
	{
		maxwidth = monitor.position_size().width - extra_width();
		maxheight = monitor.position_size().height - extra_height();
	}
	else
	{
		maxwidth = monitor.usuable_position_size().width - extra_width();
		maxheight = monitor.usuable_position_size().height - extra_height();
		if (config.width != 0)
			maxwidth = std::min(maxwidth, config.width + extra_width());
		if (config.height != 0)
			maxheight = std::min(maxheight, config.height + extra_height());
	}
	fit.width = std::min(fit.width, maxwidth);
	fit.height = std::min(fit.height, maxheight);

	// The limits above act on each side separately and can spoil the shape, so it is fitted once
	// more. A 4:3 view with square pixels that was cut from 1440x1080 to 1440x1000 becomes
	// 1333x1000 here.
	const osd_dim final_size = target.visible_area(fit.width, fit.height, pa, target.orientation());
	const int new_width = final_size.width + extra_width();
	const int new_height = final_size.height + extra_height();

	osd_rect result = rect;
	result.width = new_width;
	result.height = new_height;
	// These codes keep the opposite edge in place by moving the origin. With left at 100 and a
	// width going from 800 to 700, left becomes 200 and the right edge stays at 900. Code 3, which
	// the bounds functions use, moves neither edge.
	const bool shift_left = (adjustment == 0) || (adjustment == 2) || (adjustment == 4) || (adjustment == 5);
	const bool shift_top = (adjustment == 0) || (adjustment == 4) || (adjustment == 5) || (adjustment == 6);
	if (shift_left)
		result.left += rect.width - new_width;
	if (shift_top)
		result.top += rect.height - new_height;
	return result;
}

// Returns a content size without borders. Unless constrain is zero, the borders are added for the
// fitting and taken off again at the end, because constrain_to_aspect_ratio() works on whole
// windows.
osd_dim window_sizing::get_min_bounds(int constrain) const
{
	osd_dim minimum = target.minimum_size();
	minimum.width = std::max(minimum.width, MIN_WINDOW_DIM);
	minimum.height = std::max(minimum.height, MIN_WINDOW_DIM);
	if (!constrain)
		return minimum;

	minimum.width += extra_width();
	minimum.height += extra_height();
	if (target.scale_mode() == 0)
	{
		// Fits the minimum width with open height, then the minimum height with open width, and
		// keeps the wider result. With a 640x480 view, no borders and a pixel aspect of 1.067, the
		// two are 640x512 and 600x480; the first is chosen, as the second is narrower than the
		// minimum.
		const osd_rect test1 = constrain_to_aspect_ratio({ 0, 0, minimum.width, UNBOUNDED }, 3);
		const osd_rect test2 = constrain_to_aspect_ratio({ 0, 0, UNBOUNDED, minimum.height }, 3);
		const osd_rect &chosen = (test1.width > test2.width) ? test1 : test2;
		minimum = { chosen.width, chosen.height };
	}
	return { minimum.width - extra_width(), minimum.height - extra_height() };
}

// The counterpart for the largest content size: it starts from the usable area, lowers it by a
// configured size and fits it to the view's shape if constrain is set.
osd_dim window_sizing::get_max_bounds(int constrain) const
{
	osd_rect maximum = monitor.usuable_position_size();
	if (config.width != 0)
		maximum.width = std::min(maximum.width, config.width + extra_width());
	if (config.height != 0)
		maximum.height = std::min(maximum.height, config.height + extra_height());
	if (constrain && (target.scale_mode() == 0))
		maximum = constrain_to_aspect_ratio(maximum, 3);
	return { maximum.width - extra_width(), maximum.height - extra_height() };
}


//**************************************************************************
//  WINDOW LIFE
//**************************************************************************

sdl_window_info::sdl_window_info(running_machine &machine, int index, std::shared_ptr<osd_monitor_info> monitor, const osd_window_config *config)
	: osd_window_t<SDL_Window *>(machine, index, std::move(monitor), config ? *config : osd_window_config())
	, m_windowed_size{ m_config.width, m_config.height }
	, m_saved_display_mode(std::make_unique<SDL_DisplayMode>())
	, m_fullscreen(!video_config.window)
{
	*m_saved_display_mode = SDL_DisplayMode{};
}

sdl_window_info::~sdl_window_info()
{
	m_renderer.reset();
}

// Returns 0 on success. On failure it returns 1 after destroy() has undone the steps taken so far,
// so the caller has nothing to clean up for this window.
int sdl_window_info::window_init()
{
	m_start_maximized = machine().options().int_value("maximize") != 0;
	// The window joins the list before it is created, because complete_create() searches the list
	// for window 0 and may be looking for this one's predecessor.
	osd_common_t::s_window_list.push_back(std::static_pointer_cast<osd_window>(shared_from_this()));

	m_renderer = osd_renderer::make_for_type(video_config.video_mode, shared_from_this(), 0);

	m_target = machine().render().target_alloc(nullptr, 0);
	// Target, aspect, scale mode and view are all settled before complete_create(), since the size
	// of an automatic window comes from the minimum size of the target's view.
	m_geometry.set_target(m_target);
	m_geometry.set_keepaspect(video_config.keepaspect != 0);
	m_geometry.set_scale_mode(video_config.unevenstretch ? 0 : 4);
	set_starting_view_from_options();

	const game_driver &system = machine().system();
	const std::string title = (video_config.numscreens == 1)
			? util::string_format("%s: %s [%s]", emulator_info::get_appname(), system.type.fullname(), system.name)
			: util::string_format("%s: %s [%s] - Screen %d", emulator_info::get_appname(), system.type.fullname(), system.name, m_index);
	std::snprintf(m_title, sizeof(m_title), "%s", title.c_str());

	const int result = complete_create();
	if (result == 1)
	{
		destroy();
		return 1;
	}
	return 0;
}

void sdl_window_info::set_starting_view_from_options()
{
	const std::string own = util::string_format("view%d", m_index);
	set_starting_view(m_index, machine().options().value("view"), machine().options().value(own.c_str()));
}

// The window's own view wins unless it is null, or is "auto" while the common view names something
// else. With "auto" in both, "auto" itself goes to configured_view().
void sdl_window_info::set_starting_view(int index, const char *defview, const char *view)
{
	if (!m_target)
		return;
	if (!view || (!std::strcmp(view, "auto") && defview && std::strcmp(defview, "auto")))
		view = defview;
	m_target->set_view(m_target->configured_view(view, index, video_config.numscreens));
}

// Opens the platform window and then the renderer, and returns 1 if either fails. If the renderer
// fails, the platform window stays open and is left for destroy() to close.
int sdl_window_info::complete_create()
{
	osd_dim size;
	// Full screen takes a chosen display mode or the monitor's present size. A window takes its
	// remembered size, which begins as the configured one and is updated when full screen is
	// entered; a width below 1 means there is none, and the bounds decide.
	if (m_fullscreen)
	{
		if (video_config.switchres)
			size = pick_best_mode();
		else
			size = { monitor()->position_size().width, monitor()->position_size().height };
	}
	else if (m_windowed_size.width >= 1)
	{
		size = m_windowed_size;
	}
	else
	{
		size = m_start_maximized ? get_max_bounds(video_config.keepaspect) : get_min_bounds(video_config.keepaspect);
	}

	osd_printf_verbose("Enter sdl_info::create\n");
	const bool opengl = m_renderer && m_renderer->has_flags(osd_renderer::FLAG_OPENGL_WINDOW) && !video_config.no_video;
	int flags = 0;
	if (opengl)
	{
		// SDL applies GL attributes when a window is created, so this has to come before
		// SDL_CreateWindow().
		SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
		flags = SDL_WINDOW_OPENGL;
	}
	if (m_fullscreen)
		flags |= SDL_WINDOW_FULLSCREEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_INPUT_FOCUS;
	else
		flags |= SDL_WINDOW_RESIZABLE;
	m_creation_flags = flags;

	const osd_rect &area = monitor()->usuable_position_size();
	// Centres the window in the usable area: a 640 wide window in an area 1920 wide with left at 0
	// gets x = 640.
	const int x = area.left + (area.width - size.width) / 2;
	const int y = area.top + (area.height - size.height) / 2;
	m_platform_window = SDL_CreateWindow(m_title, x, y, size.width, size.height, Uint32(flags));
	if (!m_platform_window && opengl && (video_config.video_mode == VIDEO_MODE_SOFT))
	{
		// the soft renderer draws without GL, on drivers that have none too
		flags &= ~SDL_WINDOW_OPENGL;
		m_creation_flags = flags;
		m_platform_window = SDL_CreateWindow(m_title, x, y, size.width, size.height, Uint32(flags));
	}
	if (!m_platform_window)
	{
		// the host's reason, which for an OpenGL window need not be OpenGL's
		osd_printf_error("Window creation failed (%dx%d%s): %s\n", size.width, size.height,
				(flags & SDL_WINDOW_OPENGL) ? ", OpenGL" : "", SDL_GetError());
		return 1;
	}

	// The present mode is saved for restore_display_mode() before its size is replaced. The
	// refresh rate changes just when one is configured. If the mode can't be read, the window
	// stays in the mode it has.
	if (m_fullscreen && video_config.switchres)
	{
		SDL_DisplayMode mode;
		if (SDL_GetWindowDisplayMode(m_platform_window, &mode) == 0)
		{
			*m_saved_display_mode = mode;
			mode.w = size.width;
			mode.h = size.height;
			if (m_config.refresh)
				mode.refresh_rate = m_config.refresh;
			SDL_SetWindowDisplayMode(m_platform_window, &mode);
			SDL_WarpMouseInWindow(m_platform_window, 1, 1);
		}
	}

	SDL_ShowWindow(m_platform_window);
	SDL_RaiseWindow(m_platform_window);

	// Other windows look up window 0 in the list, which works because video_init() opens the
	// windows in rising index order.
	if (m_index <= 0)
	{
		m_first_window = shared_from_this();
	}
	else
	{
		for (const std::shared_ptr<osd_window> &window : osd_common_t::s_window_list)
		{
			if (window->index() == 0)
			{
				m_first_window = window;
				break;
			}
		}
	}

	monitor()->refresh();
	if (!m_renderer || m_renderer->create())
		return 1;

	SDL_ShowCursor(SDL_DISABLE);
	SDL_ShowCursor(SDL_ENABLE);
	return 0;
}

// Leaves full screen, installs the mode that was saved at creation and enters full screen again,
// so that the saved mode is the one in use. The callers check first that the platform window
// exists.
void sdl_window_info::restore_display_mode()
{
	SDL_SetWindowFullscreen(m_platform_window, 0);
	SDL_SetWindowDisplayMode(m_platform_window, m_saved_display_mode.get());
	SDL_SetWindowFullscreen(m_platform_window, SDL_WINDOW_FULLSCREEN);
}

// Expects the renderer to be reset already, as destroy() and modify_prescale() do. The pointer is
// let go first, while there is still a window to ungrab.
void sdl_window_info::complete_destroy()
{
	show_pointer();
	release_pointer();
	if (m_platform_window)
	{
		if (m_fullscreen && video_config.switchres)
			restore_display_mode();
		SDL_DestroyWindow(m_platform_window);
		m_platform_window = nullptr;
	}
	host_osd(machine()).release_keys();
}

void sdl_window_info::destroy()
{
	// the last list entry may be this window's only owner
	std::shared_ptr<osd_window> const self = shared_from_this();
	// window_exit() loops until the list is empty, so this removal is also what lets that loop
	// advance.
	osd_common_t::s_window_list.remove(self);
	sdl_event_manager::instance().forget_window(this);
	// the SDL renderer goes before the window it draws into: closing a GL
	// window may unload the GL library the renderer would call on its way out
	m_renderer.reset();
	complete_destroy();
	// The target is freed after the renderer is gone. The geometry's pointer is cleared with it,
	// so a later minimum_size() gives the fallback instead of reading a freed target.
	if (m_target)
	{
		machine().render().target_free(m_target);
		m_target = nullptr;
		m_geometry.set_target(nullptr);
	}
}

osd_dim sdl_window_info::get_size()
{
	if (!m_platform_window)
		return { 0, 0 };
	int width = 0, height = 0;
	SDL_GetWindowSize(m_platform_window, &width, &height);
	return { width, height };
}


//**************************************************************************
//  POINTER
//**************************************************************************

void sdl_window_info::hide_pointer()
{
	if (m_pointer_hidden)
		return;
	SDL_ShowCursor(SDL_DISABLE);
	m_pointer_hidden = true;
}

void sdl_window_info::show_pointer()
{
	if (!m_pointer_hidden)
		return;
	SDL_ShowCursor(SDL_ENABLE);
	m_pointer_hidden = false;
}

void sdl_window_info::capture_pointer()
{
	if (m_pointer_captured || !m_platform_window)
		return;
	SDL_SetWindowGrab(m_platform_window, SDL_TRUE);
	SDL_SetRelativeMouseMode(SDL_TRUE);
	m_pointer_captured = true;
}

void sdl_window_info::release_pointer()
{
	if (!m_pointer_captured)
		return;
	// The grab belongs to the window and needs one; relative mouse mode is global in SDL and is
	// switched off either way.
	if (m_platform_window)
		SDL_SetWindowGrab(m_platform_window, SDL_FALSE);
	SDL_SetRelativeMouseMode(SDL_FALSE);
	m_pointer_captured = false;
}

// Runs on each update outside the debugger; the two flags keep the repeated calls from reaching
// SDL unless the state changes. SDL_SetCursor(nullptr) asks SDL to redraw the current cursor.
void sdl_window_info::update_cursor_state()
{
	if (m_fullscreen || host_osd(machine()).should_hide_mouse())
	{
		hide_pointer();
		capture_pointer();
	}
	else
	{
		show_pointer();
		release_pointer();
	}
	SDL_SetCursor(nullptr);
}


//**************************************************************************
//  FRAMES
//**************************************************************************

void sdl_window_info::update()
{
	if (!debugger_enabled(machine()))
		update_cursor_state();
	if (!m_target)
		return;

	// A changed minimum means that the view has a new native size. Under switched modes another
	// display mode may then fit better, and the renderer is told if the size really changes.
	const osd_dim minimum = m_geometry.minimum_size();
	if (!(minimum == m_last_min_size))
	{
		m_last_min_size = minimum;
		if (m_fullscreen && video_config.switchres)
		{
			const osd_dim best = pick_best_mode();
			if (!(get_size() == best))
			{
				SDL_SetWindowSize(m_platform_window, best.width, best.height);
				if (m_renderer)
					m_renderer->set_flags(osd_renderer::FLAG_CHANGED);
			}
		}
	}

	{
		// Lets a frame through when the one before it is marked done. With both sync options set
		// it waits up to one second and then gives the frame up; otherwise an unfinished frame
		// means that this one is skipped at once.
		std::unique_lock<std::mutex> lock(m_frame_done.mutex);
		if (video_config.waitvsync && video_config.syncrefresh)
		{
			if (!m_frame_done.cond.wait_for(lock, std::chrono::seconds(1), [this] { return m_frame_done.signalled; }))
				return;
		}
		else if (!m_frame_done.signalled)
		{
			return;
		}
		m_frame_done.signalled = false;
	}

	render_primitive_list *const primlist = m_renderer ? m_renderer->get_primitives() : nullptr;

	const std::vector<screen_device *> &screens = machine().render().screens();
	// Window n looks at screen n, and a window past the last screen counts as not vector. The flag
	// is cleared as well as set, because it would otherwise stay from an earlier frame.
	const bool vector = (std::size_t(m_index) < screens.size()) && (screens[m_index]->screen_type() == SCREEN_TYPE_VECTOR);
	if (m_renderer)
	{
		if (vector)
			m_renderer->set_flags(osd_renderer::FLAG_VECTOR_SCREEN);
		else
			m_renderer->clear_flags(osd_renderer::FLAG_VECTOR_SCREEN);
	}

	m_primitives = primlist;
	if (primlist)
	{
		// measure_fps() does the drawing itself, so exactly one of the two branches draws the
		// frame.
		if (video_config.sdlvideofps)
			measure_fps(1);
		else
			m_renderer->draw(1);
	}

	{
		// Pairs with the reset above. A return added between the two would leave the flag false,
		// and later frames would be refused.
		std::lock_guard<std::mutex> lock(m_frame_done.mutex);
		m_frame_done.signalled = true;
	}
	m_frame_done.cond.notify_one();
}

// Draws the frame and adds it to statistics shared by the windows, so with two windows the frame
// count rises by two per update.
void sdl_window_info::measure_fps(int update)
{
	const osd_ticks_t t0 = osd_ticks();
	m_renderer->draw(update);
	++s_fps.frames;
	const osd_ticks_t t1 = osd_ticks();

	if ((s_fps.start == 0) || (s_fps.frames == 100))
		s_fps.start = t1;
	if (s_fps.frames >= 100)
		s_fps.drawing += t1 - t0;

	const osd_ticks_t tps = osd_ticks_per_second();
	// Reports at most about once a second, and not before frame 101, so that n is at least 1 and
	// can be divided by. The start-up frames are left out: at frame 160, n is 60.
	if (((t1 - s_fps.last_report) > tps) && (s_fps.frames > 100))
	{
		const double seconds = double(t1 - s_fps.start) / double(tps);
		const u64 n = s_fps.frames - 100;
		const double drawing_seconds = double(s_fps.drawing) / double(tps);
		// A draw shorter than one tick counts as one tick here, which avoids dividing by zero.
		const osd_ticks_t last = std::max<osd_ticks_t>(t1 - t0, 1);
		osd_printf_info("%6.2lfs, %4lu F, avrg game: %5.2lf FPS %.2lf ms/f, avrg video: %5.2lf FPS %.2lf ms/f, last video: %5.2lf FPS %.2lf ms/f\n",
				seconds, (unsigned long)n, double(n) / seconds, double((t1 - s_fps.start) / n) * 1000.0 / double(tps),
				(drawing_seconds > 0.0) ? (double(n) / drawing_seconds) : 0.0, double(s_fps.drawing / n) * 1000.0 / double(tps),
				double(tps) / double(last), double(t1 - t0) * 1000.0 / double(tps));
		s_fps.last_report = t1;
	}
}

// Scores each mode by its closeness to the minimum size times the prescale and returns the best.
// For 320x240 at prescale 2 the wanted size is 640x480: that mode scores 1, 800x600 scores 1/281,
// and 512x384 scores 1/225 but drops to a tenth of that for being too small. An empty list gives
// 0x0.
osd_dim sdl_window_info::best_mode(const std::vector<display_mode_entry> &modes, osd_dim minimum, int prescale, const osd_window_config &config, std::vector<float> *scores)
{
	const int p = std::max(prescale, 1);
	const int wanted_width = minimum.width * p;
	const int wanted_height = minimum.height * p;
	const int floor_width = minimum.width - 4;
	const int floor_height = minimum.height - 4;

	float best = 0.0f;
	osd_dim chosen{ 0, 0 };
	for (const display_mode_entry &mode : modes)
	{
		float score = 1.0f / (1.0f + float(std::abs(mode.width - wanted_width)) + float(std::abs(mode.height - wanted_height)));
		// The two penalties add up: a mode more than 4 pixels under the minimum is also under the
		// wanted size, and keeps a thousandth of its score.
		if ((mode.width < floor_width) || (mode.height < floor_height))
			score *= 0.01f;
		if ((mode.width < wanted_width) || (mode.height < wanted_height))
			score *= 0.1f;
		// Closeness alone gives at most 1, so 2 puts the configured size ahead. The refresh factor
		// still applies: with 60 configured, a 50 Hz mode is halved, even from 2 to 1.
		if ((mode.width == config.width) && (mode.height == config.height))
			score = 2.0f;
		if (config.refresh)
			score *= 1.0f / (1.0f + float(std::abs(config.refresh - mode.refresh)) / 10.0f);
		osd_printf_verbose("%4dx%4d@%2d -> %f\n", mode.width, mode.height, mode.refresh, double(score));
		if (scores)
			scores->push_back(score);
		// The strict comparison keeps the earlier mode on a tie.
		if (score > best)
		{
			best = score;
			chosen = { mode.width, mode.height };
		}
	}
	return chosen;
}

osd_dim sdl_window_info::pick_best_mode()
{
	const int display = int(monitor()->oshandle());
	const int count = SDL_GetNumDisplayModes(display);
	// an exit here would skip the exit notifiers and leave recordings unfinished
	if (count == 0)
		throw emu_fatalerror("SDL: No modes available?!");
	// A negative count is SDL's error result. It gives 0x0, whereas an empty mode list is fatal.
	if (count < 0)
		return { 0, 0 };
	std::vector<display_mode_entry> modes;
	for (int i = 0; i < count; ++i)
	{
		SDL_DisplayMode mode;
		if (SDL_GetDisplayMode(display, i, &mode) == 0)
			modes.push_back({ mode.w, mode.h, mode.refresh_rate });
	}
	return best_mode(modes, target_minimum_size(), m_prescale, m_config);
}

// Does nothing in a debugger run. Otherwise it rebuilds the platform window and renderer while
// this object, its target and its list entry live on.
void sdl_window_info::toggle_full_screen()
{
	if (debugger_enabled(machine()))
		return;
	// Taken while the window still exists, so that a return from full screen finds the old size.
	if (!m_fullscreen)
		m_windowed_size = get_size();
	if (machine().ui())
		machine().ui()->menu_reset();

	m_renderer.reset();
	if (m_platform_window)
	{
		if (m_fullscreen && video_config.switchres)
			restore_display_mode();
		SDL_DestroyWindow(m_platform_window);
		m_platform_window = nullptr;
	}
	host_osd(machine()).release_keys();

	m_renderer = osd_renderer::make_for_type(video_config.video_mode, shared_from_this(), 0);
	// Flipped after the teardown, which still needs the old state to decide on restoring the mode,
	// and before complete_create(), which reads the new one.
	m_fullscreen = !m_fullscreen;
	if (complete_create())
		throw emu_fatalerror("Could not re-create the window after switching full screen");
}

// Steps up stop at 3 and steps down stop at 1; a step that changes nothing returns without a
// message.
void sdl_window_info::modify_prescale(int dir)
{
	int new_prescale = m_prescale;
	if ((dir > 0) && (m_prescale <= 2))
		new_prescale = m_prescale + 1;
	else if ((dir < 0) && (m_prescale > 1))
		new_prescale = m_prescale - 1;
	if (new_prescale == m_prescale)
		return;

	// Under switched modes the prescale affects which display mode is best, so the window is
	// rebuilt. The new value is stored before complete_create(), whose mode choice reads it.
	// Otherwise marking the renderer as changed is enough.
	if (m_fullscreen && video_config.switchres)
	{
		m_renderer.reset();
		complete_destroy();
		m_prescale = new_prescale;
		m_renderer = osd_renderer::make_for_type(video_config.video_mode, shared_from_this(), 0);
		if (complete_create())
			throw emu_fatalerror("Could not re-create the window after changing the prescale");
	}
	else
	{
		if (m_renderer)
			m_renderer->set_flags(osd_renderer::FLAG_CHANGED);
		m_prescale = new_prescale;
	}
	if (machine().ui())
		machine().ui()->popup_time_string(1, util::string_format("Prescale %d", m_prescale));
}

void sdl_window_info::resize(int width, int height)
{
	if (get_size() == osd_dim{ width, height })
		return;
	SDL_SetWindowSize(m_platform_window, width, height);
	if (m_renderer)
		m_renderer->set_flags(osd_renderer::FLAG_CHANGED);
}

void sdl_window_info::notify_changed()
{
	if (m_renderer)
		m_renderer->set_flags(osd_renderer::FLAG_CHANGED);
}

// Returns false without a renderer and leaves both outputs untouched.
bool sdl_window_info::xy_to_render_target(int x, int y, int *xt, int *yt)
{
	return m_renderer && m_renderer->xy_to_render_target(x, y, xt, yt);
}


//**************************************************************************
//  THE OS INTERFACE'S WINDOW LAYER
//**************************************************************************

bool sdl_osd_interface::window_init()
{
	osd_printf_verbose("Enter sdlwindow_init\n");
	// Initialises the renderer type for the chosen mode, so the configuration has to be read
	// before this. No window exists yet at this point of video_init().
	if (video_config.video_mode == VIDEO_MODE_OPENGL)
		renderer_ogl::init(machine());
	if (video_config.video_mode == VIDEO_MODE_SDL2ACCEL)
		renderer_sdl2::init(machine());
	if (video_config.video_mode == VIDEO_MODE_SOFT)
		renderer_sdl1::init(machine());
	if (video_config.video_mode == VIDEO_MODE_BGFX)
		renderer_bgfx::init(machine());

	osd_printf_verbose("\nHints:\n");
	if (verbose())
		osd_printf_verbose("%s", hint_report());
	osd_printf_verbose("Leave sdlwindow_init\n");
	return true;
}

std::string sdl_osd_interface::hint_report()
{
	std::string report;
	for (const char *name : s_hint_names)
	{
		const char *const value = SDL_GetHint(name);
		report += util::string_format("\t%-40s %s\n", name, value ? value : "(NULL)");
	}
	return report;
}

void sdl_osd_interface::window_exit()
{
	osd_printf_verbose("Enter sdlwindow_exit\n");
	// Each pass destroys the front window, which removes itself from the list. The renderer type
	// is shut down after the loop, when no window's renderer is left to use it.
	while (!s_window_list.empty())
	{
		std::shared_ptr<osd_window> const window = s_window_list.front();
		window->destroy();
	}
	if (video_config.video_mode == VIDEO_MODE_OPENGL)
		renderer_ogl::exit();
	if (video_config.video_mode == VIDEO_MODE_SDL2ACCEL)
		renderer_sdl2::exit();
	if (video_config.video_mode == VIDEO_MODE_BGFX)
		renderer_bgfx::exit();
	osd_printf_verbose("Leave sdlwindow_exit\n");
}

// Rebuilds the whole list, in window order, from the windows that have a renderer at the moment.
void sdl_osd_interface::build_slider_list()
{
	m_sliders.clear();
	for (const std::shared_ptr<osd_window> &window : s_window_list)
	{
		if (!window->has_renderer())
			continue;
		std::vector<ui::menu_item> const sliders = window->renderer().get_slider_list();
		m_sliders.insert(m_sliders.end(), sliders.begin(), sliders.end());
	}
}

void sdl_osd_interface::update_slider_list()
{
	for (const std::shared_ptr<osd_window> &window : s_window_list)
	{
		// One renderer with changed sliders is enough, since the rebuild gathers those of the
		// other windows too.
		if (window->has_renderer() && window->renderer().sliders_dirty())
		{
			build_slider_list();
			return;
		}
	}
}
