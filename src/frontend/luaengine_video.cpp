// Video, sound, render targets and containers, screens and the UI as
// scripts see them: frame skipping and throttling, snapshots, movies and
// WAV files, the raw pixels and samples, and drawing over a screen.
#include "luaengine_internal.h"

#include "ui/moptions.h"
#include "ui/ui.h"
#include "vexomain.h"

#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "render/layout.h"
#include "render/render.h"
#include "sound/sound.h"
#include "video/screen.h"
#include "video/video.h"

#include "osdfile.h"

#include "luabind.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>

namespace luaengine_bind {

namespace {

// lines drawn over a screen, as a fraction of its size
constexpr float LINE_WIDTH = 0.002f;

// the container's fraction of a pixel position of the visible area
float scale_x(screen_device &screen, float x)
{
	// Clamping to the last pixel before dividing keeps the result below 1. On a 320 pixel wide
	// screen, 80 gives 0.25, while 400 is pulled back to 319 and gives 0.996875; a negative
	// position gives 0.
	const int width = screen.visible_area().width();
	return std::clamp(x, 0.0f, float(width - 1)) / float(width);
}

float scale_y(screen_device &screen, float y)
{
	// Same rule as scale_x, taken from the height: on 240 lines, 300 becomes 239 / 240.
	const int height = screen.visible_area().height();
	return std::clamp(y, 0.0f, float(height - 1)) / float(height);
}

vexo_ui_manager &ui_of()
{
	// The manager is looked up on each call and not kept, and a missing one becomes a script
	// error, so callers can use the reference without a test of their own.
	vexo_machine_manager *const manager = vexo_machine_manager::instance();
	if (!manager)
		throw luabind::error("no user interface is running");
	return manager->ui();
}

render_container &container_of(screen_device &screen)
{
	// A screen may have no container; throwing here spares draw_box, draw_line and draw_text a
	// null check each.
	render_container *const container = screen.container();
	if (!container)
		throw luabind::error("the screen has no render container");
	return *container;
}

// A relative name gets the system's base name for every "%g"; the host's
// path separator is "/", so its folders stand as they are.
std::string process_snapshot_filename(running_machine &machine, std::string_view name)
{
	std::string result = checked_name(name);
	// An absolute path returns before the substitution, so a "%g" inside it stays as written.
	if (osd_is_absolute_path(result))
		return result;
	// The search goes on behind the text just inserted. With the base name "abc", "%g/%g.png" is
	// replaced at 0, searched again from 3, and ends as "abc/abc.png". Starting again from the
	// front would never end for a base name that itself holds "%g".
	for (std::size_t at = result.find("%g"); at != std::string::npos; at = result.find("%g", at + machine.basename().size()))
		result.replace(at, 2, machine.basename());
	return result;
}

void begin_named_recording(video_manager &video, std::string_view name, movie_recording::format format)
{
	// The local string keeps the characters alive for the c_str() pointer during the call. A
	// recording without a name does not come through here: its overload in register_video passes a
	// null name instead.
	const std::string file = process_snapshot_filename(video.machine(), name);
	video.begin_recording(file.c_str(), format);
}

void end_recording(video_manager &video)
{
	// Stopping when nothing records is no error for the script; it leaves a log line at most, and
	// that only where the machine allows logging.
	if (video.is_recording())
		video.end_recording();
	else if (video.machine().allow_logging())
		video.machine().strlog("[luaengine] No active recording to stop\n");
}

std::tuple<s32, s32> snapshot_size(video_manager &video)
{
	// video_pixels sizes its string by the same computation, so a script can use these two numbers
	// to cut that string into rows, as long as the size has not changed between the two calls.
	s32 width = 0, height = 0;
	video.compute_snapshot_size(width, height);
	return std::make_tuple(width, height);
}

// the pixels go straight into the string's buffer
luabind::pushed video_pixels(video_manager &video, lua_State *L)
{
	s32 width = 0, height = 0;
	video.compute_snapshot_size(width, height);
	// The check has to come before the conversion to std::size_t, where a negative side would turn
	// into a huge count. An empty text means the size can be used; otherwise the text becomes the
	// script's error.
	std::string const problem = video_manager::snapshot_size_problem(width, height);
	if (!problem.empty())
		throw luabind::error(problem);
	// Four bytes go to each pixel: 640 by 480 makes 307200 pixels and a string of 1228800 bytes.
	// The count is passed on in pixels, the buffer size in bytes.
	const std::size_t count = std::size_t(width) * std::size_t(height);
	luaL_Buffer buffer;
	char *const data = luaL_buffinitsize(L, &buffer, count * 4);
	video.pixels(reinterpret_cast<u32 *>(data), count);
	luaL_pushresultsize(&buffer, count * 4);
	return luabind::pushed{ 1 };
}

luabind::pushed sound_samples(sound_manager &sound, lua_State *L)
{
	// A negative count is raised to 0 before it becomes unsigned. Each frame takes four bytes,
	// room for two 16-bit samples, so 800 frames give 3200 bytes; with no frames the sound manager
	// isn't asked and the script gets an empty string.
	const std::size_t frames = std::size_t(std::max(sound.samples_this_update(), 0));
	luaL_Buffer buffer;
	char *const data = luaL_buffinitsize(L, &buffer, frames * 4);
	if (frames)
		sound.samples(reinterpret_cast<s16 *>(data));
	luaL_pushresultsize(&buffer, frames * 4);
	return luabind::pushed{ 1 };
}

std::tuple<float, float, float, float> view_bounds(render_target &target)
{
	layout_view *const view = target.current_view();
	// A target without a current view answers four zeros rather than an error.
	if (!view)
		return std::make_tuple(0.0f, 0.0f, 0.0f, 0.0f);
	const render_bounds &bounds = view->bounds();
	// The order is both x edges first, then both y edges, not corner by corner.
	return std::make_tuple(bounds.x0, bounds.x1, bounds.y0, bounds.y1);
}

luabind::pushed push_targets(lua_State *L, render_manager &render)
{
	lua_newtable(L);
	// Keys start at 0, so three targets sit at 0, 1 and 2. A script that walks the table with
	// ipairs starts at 1 and misses the first; pairs reaches them all.
	lua_Integer key = 0;
	for (const auto &target : render.targets())
	{
		luabind::push_reference(L, target.get());
		lua_rawseti(L, -2, key++);
	}
	return luabind::pushed{ 1 };
}

void draw_box(screen_device &screen, float x1, float y1, float x2, float y2, u32 fill, u32 line)
{
	// Scripts give the fill before the line colour, but draw_outlined_box takes the line first, so
	// the two change places here.
	ui_of().draw_outlined_box(container_of(screen), scale_x(screen, x1), scale_y(screen, y1), scale_x(screen, x2), scale_y(screen, y2), rgb_t(line), rgb_t(fill));
}

void draw_line(screen_device &screen, float x1, float y1, float x2, float y2, u32 color)
{
	// Alpha blending lets the colour's alpha part decide how much of the picture shows through the
	// line.
	container_of(screen).add_line(scale_x(screen, x1), scale_y(screen, y1), scale_x(screen, x2), scale_y(screen, y2), LINE_WIDTH, rgb_t(color), PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA));
}

// a colour argument counts only as a Lua integer
rgb_t colour_at(lua_State *L, int idx, rgb_t fallback)
{
	// A float such as 255.0 or a string such as "255" gives the fallback. The cast keeps the low
	// 32 bits, so -1 reads as 0xffffffff.
	return lua_isinteger(L, idx) ? rgb_t(u32(lua_tointeger(L, idx))) : fallback;
}

// a place on the screen: a number past a float's range has no conversion
float coordinate_at(lua_State *L, int idx)
{
	// lua_tonumber also takes numeric strings and gives 0 for a value it cannot convert, so a
	// missing coordinate counts as 0. Infinity and NaN exist as floats and pass the test below; a
	// finite 1e39 lies beyond the largest float, about 3.4e38, and raises the range error.
	const lua_Number value = lua_tonumber(L, idx);
	if (std::isfinite(value) && (std::fabs(value) > lua_Number(std::numeric_limits<float>::max())))
		luabind::float_range_error(L, idx);
	return float(value);
}

// Takes the arguments straight from the Lua stack because the first may be a number or a word.
// Index 1 is the screen, 2 the x position or the justification, 3 the y position, 4 the text, and
// 5 and 6 the optional text and background colours.
void draw_text(screen_device &screen, lua_State *L)
{
	using text_justify = vexo_ui_manager::text_justify;
	float x = 0.0f, y = 0.0f;
	text_justify justify = text_justify::LEFT;
	// A numeric string such as "12" must be caught here as a position, or the next branch would
	// take it for a justification word.
	if (lua_type(L, 2) == LUA_TNUMBER || (lua_type(L, 2) == LUA_TSTRING && lua_isnumber(L, 2)))
	{
		// The scaled x also sets the wrapping width of 1 - x: starting at 80 on a 320 pixel wide
		// screen gives 0.25 and leaves 0.75 for the text.
		x = scale_x(screen, coordinate_at(L, 2));
		y = scale_y(screen, coordinate_at(L, 3));
	}
	else if (lua_type(L, 2) == LUA_TSTRING)
	{
		// The view points into the string Lua holds at index 2, which stays valid while that stack
		// slot does. Any word other than "right" and "center" means left, and x stays 0, so the
		// text has the full width.
		const std::string_view word(lua_tostring(L, 2));
		justify = (word == "right") ? text_justify::RIGHT : (word == "center") ? text_justify::CENTER : text_justify::LEFT;
		y = coordinate_at(L, 3);
	}
	else
	{
		// The message counts from the script's side, where the screen before the colon is not a
		// parameter; param 1 is stack index 2.
		throw luabind::error("Error in param 1 to draw_text");
	}
	const std::string_view text = luabind::text_at(L, 4);
	vexo_ui_manager &ui = ui_of();
	const rgb_t fgcolor = colour_at(L, 5, ui.colors().text_color());
	const rgb_t bgcolor = colour_at(L, 6, rgb_t(0));
	// a Lua string ends in a zero byte of its own
	ui.draw_text_full(container_of(screen), text.data(), x, y, 1.0f - x, justify, vexo_ui_manager::word_wrapping::WORD,
			vexo_ui_manager::draw_mode::OPAQUE, fgcolor, bgcolor, nullptr, nullptr, 1.0f);
}

std::tuple<int, bool, bool> screen_orientation(screen_device &screen)
{
	// Indexed by the three orientation bits, where bit 4 swaps the axes. Flags 5 give 90 degrees
	// with the x flip set, flags 6 give 270 with the y flip set.
	static const int s_degrees[] = { 0, 0, 180, 180, 90, 90, 270, 270 };
	// The mask keeps the index within the table's eight entries.
	const int flags = screen.orientation() & 7;
	return std::make_tuple(s_degrees[flags], (flags & 1) != 0, (flags & 2) != 0);
}

const char *screen_type_name(screen_device &screen)
{
	switch (int(screen.screen_type()))
	{
	case 1: return "raster";
	case 2: return "vector";
	case 3: return "lcd";
	case 4: return "svg";
	default: return "unknown";
	}
}

luabind::pushed screen_snapshot(screen_device &screen, lua_State *L)
{
	running_machine &machine = screen.machine();
	std::string name;
	// Only a real string counts as a name; a number or nil goes on to the configured name.
	bool named = lua_type(L, 2) == LUA_TSTRING;
	if (named)
		name = process_snapshot_filename(machine, luabind::text_at(L, 2));
	// a "snapname" without a number names one file, replaced whole as a named one is
	if (!named)
	{
		name = machine.video().fixed_snapshot_name("png");
		named = !name.empty();
	}
	// An absolute name already holds its whole path, so it is opened with an empty search path;
	// otherwise the snapshot directory would apply to it.
	const char *const path = (named && osd_is_absolute_path(name)) ? "" : machine.options().snapshot_directory();
	if (named)
	{
		// a failure gives the file layer's error and what failed
		std::string written, failure;
		const osd_file::error error = machine.video().save_snapshot_as(&screen, path, name, written, failure);
		// The error is pushed before the failure text, which makes it the first result in every
		// case; the text follows only when a named snapshot fails.
		push_file_error(L, int(error));
		if (error == osd_file::error::NONE)
			return luabind::pushed{ 1 };
		lua_pushlstring(L, failure.data(), failure.size());
		return luabind::pushed{ 2 };
	}
	// a new file of the next free name, which a failure takes away again
	emu_file file(path, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS);
	osd_file::error error = machine.video().open_next(file, "png");
	// Saving is tried only on a file that was opened, so an error from open_next reaches the
	// script unchanged, while a failed save is reported as a general failure.
	if ((error == osd_file::error::NONE) && !machine.video().save_snapshot(&screen, file))
	{
		file.remove_on_close();
		error = osd_file::error::FAILURE;
	}
	push_file_error(L, int(error));
	return luabind::pushed{ 1 };
}

luabind::pushed screen_pixels(screen_device &screen, lua_State *L)
{
	const rectangle &visible = screen.visible_area();
	// Each side is raised to 0 on its own before multiplying, since two negative sides would
	// otherwise give a positive product. An empty area yields an empty string.
	const std::size_t count = std::size_t(std::max(visible.width(), 0)) * std::size_t(std::max(visible.height(), 0));
	luaL_Buffer buffer;
	char *const data = luaL_buffinitsize(L, &buffer, count * 4);
	screen.pixels(reinterpret_cast<u32 *>(data), count);
	luaL_pushresultsize(&buffer, count * 4);
	return luabind::pushed{ 1 };
}

// a screen's visible size by its tag; 0, 0 for none
int l_sandbox_screen_size(lua_State *L)
{
	running_machine *const machine = engine_of(L).current_machine();
	const char *const tag = lua_tostring(L, sandbox_first(L));
	// No machine, a tag that is not text, an unknown tag and a device that is no screen all end in
	// a null pointer, since dynamic_cast passes null through, and so all answer 0, 0.
	device_t *const device = (machine && tag) ? machine->root_device().subdevice(tag) : nullptr;
	screen_device *const screen = dynamic_cast<screen_device *>(device);
	lua_pushinteger(L, screen ? screen->visible_area().width() : 0);
	lua_pushinteger(L, screen ? screen->visible_area().height() : 0);
	return 2;
}

// only the three flags have a meaning; a value with other bits set would
// make the renderers give up drawing
void set_target_orientation(render_target &target, lua_Integer orientation)
{
	constexpr lua_Integer ORIENTATION_FLAGS = ORIENTATION_FLIP_X | ORIENTATION_FLIP_Y | ORIENTATION_SWAP_XY;
	// The test runs on the full lua_Integer, before the narrowing to int: 4294967296 would
	// otherwise shrink to 0 and pass. 5 is accepted, while 8 and -1 have bits outside the mask and
	// throw.
	if (orientation & ~ORIENTATION_FLAGS)
		throw luabind::error("invalid orientation " + std::to_string(orientation) + ": only the flip and swap flags (0 to 7) may be set");
	target.set_orientation(int(orientation));
}

} // anonymous namespace

void push_sandbox_screens(lua_State *L)
{
	// The new table is left on top of the stack for the caller.
	lua_createtable(L, 0, 1);
	lua_pushcfunction(L, &l_sandbox_screen_size);
	lua_setfield(L, -2, "size");
}

void register_video(lua_State *L)
{
	luabind::usertype<video_manager>(L, "video")
		.transient()
		.method("begin_recording", luabind::overload(
				[] (video_manager &v, std::string_view name, std::string_view format) {
					// Only the exact text "mng" selects MNG; any other format, "MNG" included,
					// records AVI.
					begin_named_recording(v, name, (format == "mng") ? movie_recording::format::MNG : movie_recording::format::AVI);
				},
				[] (video_manager &v, std::string_view name) { begin_named_recording(v, name, movie_recording::format::AVI); },
				[] (video_manager &v) { v.begin_recording(nullptr, movie_recording::format::AVI); }))
		.method("end_recording", &end_recording)
		.method("snapshot", &video_manager::save_active_screen_snapshots)
		.method("is_recording", &video_manager::is_recording)
		.method("skip_this_frame", &video_manager::skip_this_frame)
		.method("speed_factor", &video_manager::speed_factor)
		.method("speed_percent", &video_manager::speed_percent)
		.method("effective_frameskip", &video_manager::effective_frameskip)
		.method("frame_update", [] (video_manager &v, bool from_debugger) { v.frame_update(from_debugger); })
		.method("size", &snapshot_size)
		.method("pixels", &video_pixels)
		.property("frameskip", &video_manager::frameskip, &video_manager::set_frameskip)
		.property("throttled", &video_manager::throttled, [] (video_manager &v, bool throttled) { v.set_throttled(throttled); })
		.property("throttle_rate", &video_manager::throttle_rate, [] (video_manager &v, lua_State *L, float rate) {
			// a rate of no time, or none at all, would stop the throttle or read as real time
			if (!std::isfinite(rate) || !(rate > 0.0f))
				throw luabind::error("bad value for property throttle_rate (number above 0 expected, got " + luabind::shown_value(L, 3) + ")");
			// Reached only with a finite rate above 0, such as 0.5 or 2. For 0, -1, infinity or
			// NaN the throw comes first and the old rate stays.
			v.set_throttle_rate(rate);
		});

	luabind::usertype<sound_manager>(L, "sound")
		.transient()
		.method("start_recording", &sound_manager::start_recording)
		.method("stop_recording", &sound_manager::stop_recording)
		.method("ui_mute", [] (sound_manager &s, bool turn_off) { s.ui_mute(turn_off); })
		.method("debugger_mute", [] (sound_manager &s, bool turn_off) { s.debugger_mute(turn_off); })
		.method("system_mute", [] (sound_manager &s, bool turn_off) { s.system_mute(turn_off); })
		.method("samples", &sound_samples)
		.property("attenuation", &sound_manager::attenuation, [] (sound_manager &s, lua_State *L, int attenuation) {
			// as the "volume" option has it: the host would be asked to amplify
			if ((attenuation < -32) || (attenuation > 0))
				throw luabind::error("bad value for property attenuation (integer from -32 to 0 expected, got " + luabind::shown_value(L, 3) + ")");
			// Both ends are allowed, so -32 and 0 pass; -33 and 1 throw and leave the attenuation
			// as it was.
			s.set_attenuation(attenuation);
		});

	luabind::usertype<render_target>(L, "target")
		.transient()
		.method("view_bounds", &view_bounds)
		.method("width", &render_target::width)
		.method("height", &render_target::height)
		.method("pixel_aspect", &render_target::pixel_aspect)
		.method("hidden", &render_target::hidden)
		.method("is_ui_target", &render_target::is_ui_target)
		.method("index", &render_target::index)
		.method("view_name", &render_target::view_name)
		.property("max_update_rate", &render_target::max_update_rate, &render_target::set_max_update_rate)
		.property("view", &render_target::view, &render_target::set_view)
		.property("orientation", &render_target::orientation, &set_target_orientation)
		.property("screen_overlay", &render_target::screen_overlay_enabled, &render_target::set_screen_overlay_enabled)
		.property("zoom", &render_target::zoom_to_screen, &render_target::set_zoom_to_screen);

	luabind::usertype<render_container>(L, "render_container")
		.transient()
		.method("orientation", &render_container::orientation)
		.method("xscale", &render_container::xscale)
		.method("yscale", &render_container::yscale)
		.method("xoffset", &render_container::xoffset)
		.method("yoffset", &render_container::yoffset)
		.method("is_empty", &render_container::is_empty);

	// Reading "targets" builds a new table each time, so a script that changes the table does not
	// change the manager's own list.
	luabind::usertype<render_manager>(L, "render")
		.transient()
		.method("max_update_rate", &render_manager::max_update_rate)
		.method("ui_target", [] (render_manager &r) { return r.ui_target(); })
		.method("ui_container", [] (render_manager &r) -> render_container & { return r.ui_container(); })
		.property("targets", [] (render_manager &r, lua_State *L) { return push_targets(L, r); });

	// In "refresh" both sides become double before the division, which keeps the fraction of the
	// rate: a period of 20000000000000000 attoseconds gives 50.0. "pixel" cuts its coordinates
	// toward zero, so 10.9 reads column 10.
	luabind::usertype<screen_device>(L, "screen_dev")
		.transient()
		.method("draw_box", &draw_box)
		.method("draw_line", &draw_line)
		.method("draw_text", &draw_text)
		.method("height", [] (screen_device &s) { return s.visible_area().height(); })
		.method("width", [] (screen_device &s) { return s.visible_area().width(); })
		.method("orientation", &screen_orientation)
		.method("refresh", [] (screen_device &s) { return double(ATTOSECONDS_PER_SECOND) / double(s.frame_period_attoseconds()); })
		.method("refresh_attoseconds", &screen_device::frame_period_attoseconds)
		.method("snapshot", &screen_snapshot)
		.method("type", &screen_type_name)
		.method("frame_number", &screen_device::frame_number)
		.method("name", [] (screen_device &s) { return s.name(); })
		.method("shortname", [] (screen_device &s) { return s.shortname(); })
		.method("tag", [] (screen_device &s) { return s.tag(); })
		.method("xscale", &screen_device::xscale)
		.method("yscale", &screen_device::yscale)
		.method("pixel", [] (screen_device &s, float x, float y) { return s.pixel(s32(x), s32(y)); })
		.method("pixels", &screen_pixels);

	// "get_string_width" passes the bare character pointer on, which relies on the zero byte Lua
	// keeps behind every string.
	luabind::usertype<vexo_ui_manager>(L, "ui")
		.transient()
		.method("is_menu_active", &vexo_ui_manager::is_menu_active)
		.method("options", [] (vexo_ui_manager &ui) -> core_options & { return ui.options(); })
		.property("show_fps", &vexo_ui_manager::show_fps, &vexo_ui_manager::set_show_fps)
		.property("show_profiler", &vexo_ui_manager::show_profiler, &vexo_ui_manager::set_show_profiler)
		.property("single_step", &vexo_ui_manager::single_step, &vexo_ui_manager::set_single_step)
		.method("get_line_height", &vexo_ui_manager::get_line_height)
		.method("get_string_width", [] (vexo_ui_manager &ui, std::string_view text, float size) { return ui.get_string_width(text.data(), size); })
		.method("get_char_width", [] (vexo_ui_manager &ui, lua_Integer ch) { return ui.get_char_width(char32_t(ch)); })
		// the host ignores the flag
		.method("set_aggressive_input_focus", [] (vexo_ui_manager &, bool) { });
}

} // namespace luaengine_bind
