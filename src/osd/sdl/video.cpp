// The video configuration, the windows of a machine, the per-frame update
// and the host's own hotkeys.
#include "osdsdl.h"

#include "drawsdl.h"
#include "exitsignals.h"
#include "sdlevents.h"
#include "window.h"

#include "emuinfo.h"
#include "input/uiinput.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "render/render.h"
#include "ui/uimain.h"

#include "strformat.h"

#include <cstdio>
#include <cstring>

// Turns the option values into the shared video_config, opens one window per configured screen and
// then serves the running machine with redraws, input and hotkeys. video_init() reads the
// configuration first, because the renderer set-up and the windows depend on it. A window enters
// s_window_list by itself, and the redraw, the hotkeys and the shutdown work from that list.
// Hotkeys change video_config during the run, so its fields are live state and not just a copy of
// the options.
void sdl_osd_interface::video_register()
{
	// extract_video_config() has a branch for each of these names and takes "auto" and "none" as
	// well. A name added here without a branch there would end in the warning and the software
	// renderer.
	for (const char *name : { "soft", "accel", "opengl", "bgfx" })
		video_options_add(name, nullptr);
}

// Values that are out of range or unknown are replaced with a warning and do not stop the
// start-up.
void sdl_osd_interface::extract_video_config()
{
	osd_options &opts = options();
	video_config.sdlvideofps = opts.int_value("sdlvideofps") != 0;
	video_config.window = opts.int_value("window") != 0;
	video_config.prescale = opts.int_value("prescale");
	video_config.filter = opts.int_value("filter") != 0;
	video_config.keepaspect = opts.int_value("keepaspect") != 0;
	video_config.numscreens = opts.int_value("numscreens");
	video_config.unevenstretch = opts.int_value("unevenstretch") != 0;

	// A debugger run is forced into windows whatever the option says. has_machine() is asked first
	// because machine() is used right after it.
	if (has_machine() && (machine().debug_flags & DEBUG_FLAG_ENABLED))
		video_config.window = 1;

	video_config.no_video = 0;
	const char *const video = opts.value("video");
	// A null value becomes an empty string, which matches no name below and so ends in the
	// fallback to software.
	const std::string mode = video ? video : "";
	if ((mode == "auto") || (mode == "soft"))
	{
		video_config.video_mode = VIDEO_MODE_SOFT;
	}
	else if (mode == "none")
	{
		video_config.video_mode = VIDEO_MODE_SOFT;
		// The mode is still software, so a renderer is made as usual; this separate flag makes
		// complete_create() leave out the OpenGL window flag.
		video_config.no_video = 1;
		if (!emulator_info::standalone() && (opts.int_value("seconds_to_run") == 0))
			osd_printf_warning("Warning: -video none doesn't make much sense without -seconds_to_run\n");
	}
	else if (mode == "accel")
	{
		video_config.video_mode = VIDEO_MODE_SDL2ACCEL;
	}
	else if (mode == "opengl")
	{
		video_config.video_mode = VIDEO_MODE_OPENGL;
	}
	else if (mode == "bgfx")
	{
		video_config.video_mode = VIDEO_MODE_BGFX;
	}
	else
	{
		osd_printf_warning("Invalid video value %s; reverting to software\n", mode);
		video_config.video_mode = VIDEO_MODE_SOFT;
	}

	video_config.switchres = opts.int_value("switchres") != 0;
	video_config.centerh = opts.int_value("centerh") != 0;
	video_config.centerv = opts.int_value("centerv") != 0;
	video_config.waitvsync = opts.int_value("waitvsync") != 0;
	video_config.syncrefresh = opts.int_value("syncrefresh") != 0;
	// syncrefresh rests on waitvsync: a window's update() waits for the previous frame just when
	// both are set.
	if (!video_config.waitvsync && video_config.syncrefresh)
	{
		osd_printf_warning("-syncrefresh specified without -waitvsync. Reverting to -nosyncrefresh\n");
		video_config.syncrefresh = 0;
	}

	// After this check prescale lies in 1 to 8; 0 and 9 both become 1.
	if ((video_config.prescale < 1) || (video_config.prescale > 8))
	{
		osd_printf_warning("Invalid prescale option, reverting to '1'\n");
		video_config.prescale = 1;
	}

	video_config.gl_forcepow2texture = opts.int_value("gl_forcepow2texture") != 0;
	video_config.gl_texturerect = opts.int_value("gl_notexturerect") == 0;
	video_config.gl_vbo = opts.int_value("gl_vbo") != 0;
	video_config.gl_pbo = opts.int_value("gl_pbo") != 0;
	video_config.gl_glsl = opts.int_value("gl_glsl") != 0;
	// Cleared before gl_glsl is looked at, so a later call with shaders switched off keeps no
	// names or counts from an earlier one.
	video_config.glsl_shader_vexo_count = 0;
	video_config.glsl_shader_screen_count = 0;
	for (int i = 0; i < 10; ++i)
	{
		video_config.glsl_shader_vexo[i].clear();
		video_config.glsl_shader_screen[i].clear();
	}
	video_config.gl_glsl_filter = 0;
	if (video_config.gl_glsl)
	{
		video_config.gl_glsl_filter = opts.int_value("gl_glsl_filter");
		// Reads ten numbered options, such as glsl_shader_vexo0 to glsl_shader_vexo9. Null, empty
		// and "none" values are skipped, and a name keeps its own slot: with 0 and 2 set, the
		// count is 2 and slot 1 stays empty.
		const auto read_slots = [&opts] (const char *prefix, std::string (&slots)[10], int &count)
		{
			for (int i = 0; i < 10; ++i)
			{
				const std::string name = util::string_format("%s%d", prefix, i);
				const char *const value = opts.value(name.c_str());
				if (value && *value && std::strcmp(value, "none"))
				{
					slots[i] = value;
					++count;
				}
			}
		};
		read_slots("glsl_shader_vexo", video_config.glsl_shader_vexo, video_config.glsl_shader_vexo_count);
		read_slots("glsl_shader_screen", video_config.glsl_shader_screen, video_config.glsl_shader_screen_count);
	}

	if ((video_config.numscreens < 1) || (video_config.numscreens > 4))
	{
		osd_printf_warning("Invalid numscreens value %d; reverting to 1\n", video_config.numscreens);
		video_config.numscreens = 1;
	}

	const char *const scalemode = opts.value("scalemode");
	// A negative index means an unknown name, and 0 means no scaling. A known mode other than 0
	// survives with the software renderer alone, so "hwblit" together with "opengl" ends as 0.
	const int scale_index = drawsdl_scale_mode(scalemode ? scalemode : "");
	video_config.scalemode = scale_index;
	if (scale_index < 0)
	{
		osd_printf_warning("Invalid scalemode value \"%s\"; reverting to none\n", scalemode ? scalemode : "");
		video_config.scalemode = 0;
	}
	else if ((video_config.video_mode != VIDEO_MODE_SOFT) && (scale_index != 0))
	{
		osd_printf_warning("scalemode is only for -video soft, overriding\n");
		video_config.scalemode = 0;
	}
}

// The window's own resolution option wins over the common one, and "auto" in it means to ask the
// common one. With resolution1 at "auto" and a size in resolution, window 1 takes that size. If
// both are "auto", the untouched default configuration is returned.
osd_window_config sdl_osd_interface::window_config_for(osd_options &opts, int index)
{
	osd_window_config config;
	const std::string own_name = util::string_format("resolution%d", index);
	const char *own = opts.value(own_name.c_str());
	const char *const all = opts.value("resolution");
	const char *text = own ? own : "auto";
	if (!std::strcmp(text, "auto"))
	{
		if (!all || !std::strcmp(all, "auto"))
			return config;
		text = all;
	}
	// the options refuse any other text as it is set
	osd_resolution parsed;
	if (!osd_parse_resolution(text, parsed))
	{
		osd_printf_error("Illegal resolution value = %s: the window is sized automatically\n", text);
		return config;
	}
	config.width = parsed.width;
	config.height = parsed.height;
	config.depth = parsed.depth;
	config.refresh = parsed.refresh;
	return config;
}

// Returns false at the first screen that fails. Windows opened before it stay in s_window_list,
// from which window_exit() can destroy them.
bool sdl_osd_interface::video_init()
{
	extract_video_config();
	video_config.beam_width = options().float_value("beam_width_min");

	const bool prepared = window_init();
	if (!prepared || (video_config.numscreens <= 0))
		return prepared;

	for (int index = 0; index < video_config.numscreens; ++index)
	{
		const osd_window_config config = window_config_for(options(), index);
		// with no display there is no monitor, and the start-up fails through its exit path
		std::shared_ptr<osd_monitor_info> monitor_info = monitor() ? monitor()->pick_monitor(options(), index) : nullptr;
		if (!monitor_info)
			return false;
		// The window must be owned by a shared_ptr, since its window_init() calls
		// shared_from_this() to enter the list. The list entry keeps it alive once this local
		// pointer goes. A nonzero result means failure, and the window has by then taken itself
		// off the list.
		auto window = std::make_shared<sdl_window_info>(machine(), index, std::move(monitor_info), &config);
		if (window->window_init())
			return false;
	}
	return true;
}

void sdl_osd_interface::video_exit()
{
	window_exit();
}

// a termination signal also ends a run the debugger holds stopped
void sdl_osd_interface::wait_for_debugger(device_t &device, bool firststop)
{
	if (exit_signals::requested() && !machine().exit_pending())
		machine().schedule_exit();
	osd_common_t::wait_for_debugger(device, firststop);
}

void sdl_osd_interface::update(bool skip_redraw)
{
	// A termination signal is noticed here, once per update, and turned into an orderly exit;
	// exit_pending() keeps the exit from being scheduled again.
	if (exit_signals::requested() && !machine().exit_pending())
		machine().schedule_exit();
	osd_common_t::update(skip_redraw);
	if (!skip_redraw)
	{
		// a window may leave the list while it draws
		for (auto it = s_window_list.begin(); it != s_window_list.end(); )
		{
			// The iterator moves on before the window updates, and the copied pointer keeps the
			// window alive, so the loop survives the removal of this entry.
			std::shared_ptr<osd_window> const window = *it++;
			window->update();
		}
	}
	if (machine().debug_flags & DEBUG_FLAG_ENABLED)
		debugger_update();
}

void sdl_osd_interface::input_update()
{
	process_events_buf();
	poll_inputs(machine());
	// the SDL input modules drain the queue in their polls; whatever they
	// left, window events among it, is dispatched here
	sdl_event_manager::instance().process_events(machine());
	// Hotkeys come last, so they see the input gathered by the polls above.
	check_osd_inputs(machine());
}

void check_osd_inputs(running_machine &machine)
{
	ui_input_manager &input = machine.ui_input();
	const auto popup = [&machine] (const char *format, bool enabled)
	{
		if (machine.ui())
			machine.ui()->popup_time_string(1, util::string_format(format, enabled ? "enabled" : "disabled"));
	};
	// Gives null when no window is left, which the callers test. The downcast relies on the list
	// holding just the windows that video_init() makes.
	const auto first_window = [] () -> std::shared_ptr<sdl_window_info>
	{
		if (osd_common_t::s_window_list.empty())
			return nullptr;
		return std::static_pointer_cast<sdl_window_info>(osd_common_t::s_window_list.front());
	};

	if (input.pressed(IPT_OSD_1))
	{
		for (auto it = osd_common_t::s_window_list.begin(); it != osd_common_t::s_window_list.end(); )
		{
			auto const window = std::static_pointer_cast<sdl_window_info>(*it++);
			window->toggle_full_screen();
		}
	}
	if (input.pressed(IPT_OSD_2))
	{
		video_config.unevenstretch = !video_config.unevenstretch;
		// Uses the same mapping as the window's start-up: 0 with uneven stretch, 4 without.
		// constrain_to_aspect_ratio() adjusts a rectangle at 0 and returns it unchanged at 4.
		if (auto const window = first_window())
			window->geometry().set_scale_mode(video_config.unevenstretch ? 0 : 4);
		popup("Uneven stretch %s", video_config.unevenstretch);
	}
	if (input.pressed(IPT_OSD_4))
	{
		video_config.keepaspect = !video_config.keepaspect;
		if (auto const window = first_window())
			window->geometry().set_keepaspect(video_config.keepaspect != 0);
		popup("Keepaspect %s", video_config.keepaspect);
	}
	if (input.pressed(IPT_OSD_5))
	{
		video_config.filter = !video_config.filter;
		popup("Filter %s", video_config.filter);
	}
	if (input.pressed(IPT_OSD_6))
		if (auto const window = first_window())
			window->modify_prescale(-1);
	if (input.pressed(IPT_OSD_7))
		if (auto const window = first_window())
			window->modify_prescale(1);
	if (input.pressed(IPT_OSD_8))
		if (auto const window = first_window(); window && window->has_renderer())
			window->renderer().record();
}
