// The OS layer's option set.
#include "osdoptions.h"

#include "numtext.h"

#include <limits>
#include <optional>
#include <string>

// A row holds names, default, kind and description. A header row has no name, and the INVALID row
// closes the table, so new rows go above it. Several names are separated by semicolons, as in
// "watchdog;wdog", and a range may follow in parentheses, as in "prescale(1-8)". A description
// that ends in a colon and a space is unfinished: osd_common_t::register_options appends the names
// of the modules or video methods. For the options that choose a module, the name is also the
// module type, so the two have to be renamed together.
const options_entry osd_options::s_option_entries[] =
{
	{ nullptr, nullptr, core_options::option_type::HEADER, "OSD KEYBOARD MAPPING OPTIONS" },
	{ "uimodekey", "SCRLOCK", core_options::option_type::STRING, "key to enable/disable VEXO controls when emulated system has keyboard inputs" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "OSD FONT OPTIONS" },
	{ "uifontprovider", "auto", core_options::option_type::STRING, "provider for UI font: " },
	{ nullptr, nullptr, core_options::option_type::HEADER, "OSD OUTPUT OPTIONS" },
	{ "output", "auto", core_options::option_type::STRING, "provider for output notifications: " },
	{ nullptr, nullptr, core_options::option_type::HEADER, "OSD INPUT OPTIONS" },
	{ "keyboardprovider", "auto", core_options::option_type::STRING, "provider for keyboard input: " },
	{ "mouseprovider", "auto", core_options::option_type::STRING, "provider for mouse input: " },
	{ "lightgunprovider", "auto", core_options::option_type::STRING, "provider for lightgun input: " },
	{ "joystickprovider", "auto", core_options::option_type::STRING, "provider for joystick input: " },
	{ nullptr, nullptr, core_options::option_type::HEADER, "OSD CLI OPTIONS" },
	{ "listmidi;mlist", "0", core_options::option_type::COMMAND, "list available MIDI I/O devices" },
	{ "listnetwork;nlist", "0", core_options::option_type::COMMAND, "list available network adapters" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "OSD DEBUGGING OPTIONS" },
	{ "debugger", "auto", core_options::option_type::STRING, "debugger used: " },
	{ "debugger_port", "23946", core_options::option_type::INTEGER, "port to use for gdbstub debugger" },
	{ "debugger_font;dfont", "auto", core_options::option_type::STRING, "font to use for debugger views" },
	{ "debugger_font_size;dfontsize", "0", core_options::option_type::FLOAT, "font size to use for debugger views" },
	{ "watchdog;wdog", "0", core_options::option_type::INTEGER, "force the program to terminate if no updates within specified number of seconds" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "OSD PERFORMANCE OPTIONS" },
	{ "numprocessors;np", "auto", core_options::option_type::STRING, "number of processors; this overrides the number the system reports" },
	{ "bench", "0", core_options::option_type::INTEGER, "benchmark for the given number of emulated seconds; implies -video none -sound none -nothrottle" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "OSD VIDEO OPTIONS" },
	{ "video", "auto", core_options::option_type::STRING, "video output method: " },
	{ "numscreens(1-4)", "1", core_options::option_type::INTEGER, "number of output screens/windows to create; usually, you want just one" },
	{ "window;w", "0", core_options::option_type::BOOLEAN, "enable window mode; otherwise, full screen mode is assumed" },
	{ "maximize;max", "1", core_options::option_type::BOOLEAN, "default to maximized windows" },
	{ "waitvsync;vs", "0", core_options::option_type::BOOLEAN, "enable waiting for the start of VBLANK before flipping screens (reduces tearing effects)" },
	{ "syncrefresh;srf", "0", core_options::option_type::BOOLEAN, "enable using the start of VBLANK for throttling instead of the game time" },
	{ "monitorprovider", "auto", core_options::option_type::STRING, "monitor discovery method: " },
	{ nullptr, nullptr, core_options::option_type::HEADER, "OSD PER-WINDOW VIDEO OPTIONS" },
	{ "screen", "auto", core_options::option_type::STRING, "explicit name of the first screen; 'auto' here will try to make a best guess" },
	{ "aspect;screen_aspect", "auto", core_options::option_type::STRING, "aspect ratio for all screens; 'auto' here will try to make a best guess" },
	{ "resolution;r", "auto", core_options::option_type::STRING, "preferred resolution for all screens; format is <width>x<height>[@<refreshrate>] or 'auto'" },
	{ "view", "auto", core_options::option_type::STRING, "preferred view for all screens" },
	{ "screen0", "auto", core_options::option_type::STRING, "explicit name of the first screen; 'auto' here will try to make a best guess" },
	{ "aspect0", "auto", core_options::option_type::STRING, "aspect ratio of the first screen; 'auto' here will try to make a best guess" },
	{ "resolution0;r0", "auto", core_options::option_type::STRING, "preferred resolution of the first screen; format is <width>x<height>[@<refreshrate>] or 'auto'" },
	{ "view0", "auto", core_options::option_type::STRING, "preferred view for the first screen" },
	{ "screen1", "auto", core_options::option_type::STRING, "explicit name of the second screen; 'auto' here will try to make a best guess" },
	{ "aspect1", "auto", core_options::option_type::STRING, "aspect ratio of the second screen; 'auto' here will try to make a best guess" },
	{ "resolution1;r1", "auto", core_options::option_type::STRING, "preferred resolution of the second screen; format is <width>x<height>[@<refreshrate>] or 'auto'" },
	{ "view1", "auto", core_options::option_type::STRING, "preferred view for the second screen" },
	{ "screen2", "auto", core_options::option_type::STRING, "explicit name of the third screen; 'auto' here will try to make a best guess" },
	{ "aspect2", "auto", core_options::option_type::STRING, "aspect ratio of the third screen; 'auto' here will try to make a best guess" },
	{ "resolution2;r2", "auto", core_options::option_type::STRING, "preferred resolution of the third screen; format is <width>x<height>[@<refreshrate>] or 'auto'" },
	{ "view2", "auto", core_options::option_type::STRING, "preferred view for the third screen" },
	{ "screen3", "auto", core_options::option_type::STRING, "explicit name of the fourth screen; 'auto' here will try to make a best guess" },
	{ "aspect3", "auto", core_options::option_type::STRING, "aspect ratio of the fourth screen; 'auto' here will try to make a best guess" },
	{ "resolution3;r3", "auto", core_options::option_type::STRING, "preferred resolution of the fourth screen; format is <width>x<height>[@<refreshrate>] or 'auto'" },
	{ "view3", "auto", core_options::option_type::STRING, "preferred view for the fourth screen" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "OSD FULL SCREEN OPTIONS" },
	{ "switchres", "0", core_options::option_type::BOOLEAN, "enable resolution switching" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "OSD ACCELERATED VIDEO OPTIONS" },
	{ "filter;glfilter;flt", "1", core_options::option_type::BOOLEAN, "use bilinear filtering when scaling emulated video" },
	{ "prescale(1-8)", "1", core_options::option_type::INTEGER, "scale emulated video by this factor before applying filters/shaders" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "OpenGL-SPECIFIC OPTIONS" },
	{ "gl_forcepow2texture", "0", core_options::option_type::BOOLEAN, "force power-of-two texture sizes (default no)" },
	{ "gl_notexturerect", "0", core_options::option_type::BOOLEAN, "don't use OpenGL GL_ARB_texture_rectangle (default on)" },
	{ "gl_vbo", "1", core_options::option_type::BOOLEAN, "enable OpenGL VBO if available (default on)" },
	{ "gl_pbo", "1", core_options::option_type::BOOLEAN, "enable OpenGL PBO if available (default on)" },
	{ "gl_glsl", "0", core_options::option_type::BOOLEAN, "enable OpenGL GLSL if available (default off)" },
	{ "gl_glsl_filter", "1", core_options::option_type::STRING, "enable OpenGL GLSL filtering instead of FF filtering 0-plain, 1-bilinear (default), 2-bicubic" },
	{ "glsl_shader_vexo0", "none", core_options::option_type::STRING, "custom OpenGL GLSL shader set vexo bitmap 0" },
	{ "glsl_shader_vexo1", "none", core_options::option_type::STRING, "custom OpenGL GLSL shader set vexo bitmap 1" },
	{ "glsl_shader_vexo2", "none", core_options::option_type::STRING, "custom OpenGL GLSL shader set vexo bitmap 2" },
	{ "glsl_shader_vexo3", "none", core_options::option_type::STRING, "custom OpenGL GLSL shader set vexo bitmap 3" },
	{ "glsl_shader_vexo4", "none", core_options::option_type::STRING, "custom OpenGL GLSL shader set vexo bitmap 4" },
	{ "glsl_shader_vexo5", "none", core_options::option_type::STRING, "custom OpenGL GLSL shader set vexo bitmap 5" },
	{ "glsl_shader_vexo6", "none", core_options::option_type::STRING, "custom OpenGL GLSL shader set vexo bitmap 6" },
	{ "glsl_shader_vexo7", "none", core_options::option_type::STRING, "custom OpenGL GLSL shader set vexo bitmap 7" },
	{ "glsl_shader_vexo8", "none", core_options::option_type::STRING, "custom OpenGL GLSL shader set vexo bitmap 8" },
	{ "glsl_shader_vexo9", "none", core_options::option_type::STRING, "custom OpenGL GLSL shader set vexo bitmap 9" },
	{ "glsl_shader_screen0", "none", core_options::option_type::STRING, "custom OpenGL GLSL shader screen bitmap 0" },
	{ "glsl_shader_screen1", "none", core_options::option_type::STRING, "custom OpenGL GLSL shader screen bitmap 1" },
	{ "glsl_shader_screen2", "none", core_options::option_type::STRING, "custom OpenGL GLSL shader screen bitmap 2" },
	{ "glsl_shader_screen3", "none", core_options::option_type::STRING, "custom OpenGL GLSL shader screen bitmap 3" },
	{ "glsl_shader_screen4", "none", core_options::option_type::STRING, "custom OpenGL GLSL shader screen bitmap 4" },
	{ "glsl_shader_screen5", "none", core_options::option_type::STRING, "custom OpenGL GLSL shader screen bitmap 5" },
	{ "glsl_shader_screen6", "none", core_options::option_type::STRING, "custom OpenGL GLSL shader screen bitmap 6" },
	{ "glsl_shader_screen7", "none", core_options::option_type::STRING, "custom OpenGL GLSL shader screen bitmap 7" },
	{ "glsl_shader_screen8", "none", core_options::option_type::STRING, "custom OpenGL GLSL shader screen bitmap 8" },
	{ "glsl_shader_screen9", "none", core_options::option_type::STRING, "custom OpenGL GLSL shader screen bitmap 9" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "OSD SOUND OPTIONS" },
	{ "sound", "auto", core_options::option_type::STRING, "sound output method: " },
	{ "audio_latency(1-5)", "2", core_options::option_type::INTEGER, "set audio latency (increase to reduce glitches, decrease for responsiveness)" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "PORTAUDIO OPTIONS" },
	{ "pa_api", "none", core_options::option_type::STRING, "PortAudio API" },
	{ "pa_device", "none", core_options::option_type::STRING, "PortAudio device" },
	{ "pa_latency(0-0.25)", "0", core_options::option_type::FLOAT, "suggested latency in seconds, 0 for default" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "BGFX POST-PROCESSING OPTIONS" },
	{ "bgfx_path", "bgfx", core_options::option_type::STRING, "path to BGFX-related files" },
	{ "bgfx_backend", "auto", core_options::option_type::STRING, "BGFX backend to use (d3d9, d3d11, metal, opengl, gles)" },
	{ "bgfx_debug", "0", core_options::option_type::BOOLEAN, "enable BGFX debugging statistics" },
	{ "bgfx_screen_chains", "default", core_options::option_type::STRING, "comma-delimited list of screen chain JSON names, colon-delimited per-window" },
	{ "bgfx_shadow_mask", "slot-mask.png", core_options::option_type::STRING, "shadow mask texture name" },
	{ "bgfx_lut", "", core_options::option_type::STRING, "LUT texture name" },
	{ "bgfx_avi_name", "auto", core_options::option_type::STRING, "filename for BGFX output logging" },
	{ nullptr, nullptr, core_options::option_type::INVALID, nullptr }
};

namespace {

// These limits feed both the parser and the error text in set_ranges, so a change here reaches the
// two together.
constexpr int MAX_WINDOW_SIDE = 16384;
constexpr int MAX_DEPTH = 32;
constexpr int MAX_REFRESH = 1000;

// one whole number from low to high
bool read_within(std::string_view text, int low, int high, int &result)
{
	// An empty optional means that the text is not one whole number. It is tested first because
	// the value may not be read then. Both bounds are inclusive: from 1 to 1000, the texts "1" and
	// "1000" pass while "0" and "1001" fail.
	std::optional<int> const value = util::whole_number<int>(text);
	if (!value || (*value < low) || (*value > high))
		return false;
	// Written only on success, so the caller's variable keeps its value when the text is refused.
	result = *value;
	return true;
}

// ranges the rows do not write: a time below zero is none, and a font past
// 100 points fills the view with one character (one of 0 or less is the
// views' own size); and the grammars of the size, aspect and processor
// options, read whole, so that "640x480junk", "@0", "4:3junk" and "4abc" are
// refused by name where they were read in part
void set_ranges(core_options &options)
{
	// The upper end is the largest 32-bit int, so the range serves to keep out negative times.
	// Zero remains valid, and osd_common_t::init then creates no watchdog.
	options.set_value_range("watchdog", "0", "2147483647");
	// The low end is set far down so that zero and negative sizes get through; 100 is the limit
	// that matters.
	options.set_value_range("debugger_font_size", "-2147483648", "100");
	// The general option and the four numbered ones share one grammar. An option for a further
	// screen would need its rows in the table and its name in this list.
	for (const char *name : { "resolution", "resolution0", "resolution1", "resolution2", "resolution3" })
	{
		// The closure carries its own copy of the name, so the message shows the option that was
		// set and the check relies on nothing from this loop once it has ended.
		options.set_value_check(name, [shown = std::string(name)] (const std::string &value)
		{
			// Filled only to test the text and then dropped. Code that needs the numbers has to
			// deal with "auto" and call osd_parse_resolution itself.
			osd_resolution parsed;
			// "auto" is compared first because the parser knows only numbers and would refuse it
			// for want of an 'x'. The comparison is exact, so "Auto" goes on to the parser and is
			// refused.
			if ((value != "auto") && !osd_parse_resolution(value, parsed))
				throw options_error_exception("Error: option %s expects \"auto\" or <width>x<height>[x<depth>][@<refresh rate>] (sides 1 to %d, depth 0 to %d, rate 1 to %d), not \"%s\"\n",
						shown, MAX_WINDOW_SIDE, MAX_DEPTH, MAX_REFRESH, value);
		});
	}
	// Same scheme as for the resolutions, with one general option and four numbered ones.
	for (const char *name : { "aspect", "aspect0", "aspect1", "aspect2", "aspect3" })
	{
		options.set_value_check(name, [shown = std::string(name)] (const std::string &value)
		{
			int numerator, denominator;
			// "auto" has no colon and would fail the parser, so it is let through beforehand.
			// "16:9" passes as well, while "16:0" raises the error because each side starts at 1.
			if ((value != "auto") && !osd_parse_aspect(value, numerator, denominator))
				throw options_error_exception("Error: option %s expects \"auto\" or <width>:<height> (each a whole number from 1), not \"%s\"\n", shown, value);
		});
	}
	// Unlike the checks above, this one sets no limits of its own: "0" passes, and so does a
	// number too large for an int, as long as it fits a long long. Code that reads the option has
	// to apply the range it needs.
	options.set_value_check(OSDOPTION_NUMPROCESSORS, [] (const std::string &value)
	{
		if ((value != "auto") && !util::whole_number<long long>(value))
			throw options_error_exception("Error: option %s expects \"auto\" or a whole number, not \"%s\"\n", OSDOPTION_NUMPROCESSORS, value);
	});
}

} // anonymous namespace

// Takes the text apart from the end: first the rate after '@', then the depth after a second 'x',
// then the two sides. For "1920x1080x32@60" the '@' is at 12 and gives 60. The first 'x' is at 4
// and leaves "1080x32", where the next 'x', again at 4, gives 32. What remains is width 1920 and
// height 1080. Rate and depth may be left out, the sides may not.
bool osd_parse_resolution(std::string_view text, osd_resolution &result)
{
	// Collects the parts apart from result, so a text refused halfway changes nothing for the
	// caller: "640x0@60" has its rate read before the height fails. Parts that the text omits keep
	// the values a new osd_resolution starts with.
	osd_resolution parsed;
	std::string_view::size_type const at = text.find('@');
	if (at != std::string_view::npos)
	{
		// Once an '@' is present, a rate from 1 to 1000 has to follow, so "640x480@0" is refused
		// and not taken to mean that no rate was given.
		if (!read_within(text.substr(at + 1), 1, MAX_REFRESH, parsed.refresh))
			return false;
		// Without this cut the rate would remain attached to the last number, and "480@60" is no
		// whole number.
		text = text.substr(0, at);
	}
	std::string_view::size_type const first = text.find('x');
	// A single number such as "640" ends here, since a height is required.
	if (first == std::string_view::npos)
		return false;
	std::string_view rest = text.substr(first + 1);
	// This position counts from the start of rest and not of text, so the cuts that use it have to
	// be made in rest.
	std::string_view::size_type const second = rest.find('x');
	if (second != std::string_view::npos)
	{
		// Depth is the one part that may be 0: "640x480x0" passes, while "640x480x33" exceeds the
		// limit of 32.
		if (!read_within(rest.substr(second + 1), 0, MAX_DEPTH, parsed.depth))
			return false;
		// Leaves only the height. With the depth still attached, "480x32" would be refused as a
		// number.
		rest = rest.substr(0, second);
	}
	// The width comes from text, in front of the first 'x', and the height from what is left of
	// rest. Both run from 1 to 16384, so a true return rules out an empty size.
	if (!read_within(text.substr(0, first), 1, MAX_WINDOW_SIDE, parsed.width) || !read_within(rest, 1, MAX_WINDOW_SIDE, parsed.height))
		return false;
	result = parsed;
	return true;
}

// Splits at the first colon, so "16:9" gives 16 and 9. The ratio is not reduced: "8:6" stays 8 and
// 6. Both numbers are at least 1 after a true return, so a caller can divide by either. "auto" is
// refused here and has to be handled by the caller.
bool osd_parse_aspect(std::string_view text, int &numerator, int &denominator)
{
	std::string_view::size_type const colon = text.find(':');
	if (colon == std::string_view::npos)
		return false;
	// Held back until both halves are accepted, so "16:0" leaves the caller's two numbers as they
	// were although its first half is valid.
	int num, den;
	if (!read_within(text.substr(0, colon), 1, std::numeric_limits<int>::max(), num) || !read_within(text.substr(colon + 1), 1, std::numeric_limits<int>::max(), den))
		return false;
	numerator = num;
	denominator = den;
	return true;
}

osd_options::osd_options()
{
	// The rows come first because set_ranges refers to the options by the names these rows define.
	add_entries(s_option_entries);
	set_ranges(*this);
}

// Gives an emu_options the same rows, ranges and checks that the osd_options constructor sets up,
// so a value is judged alike in both. A new row in the shared table reaches both by itself, and so
// does a new rule in set_ranges.
void osd_setup_osd_specific_emu_options(emu_options &opts)
{
	opts.add_entries(osd_options::s_option_entries);
	// Needed besides add_entries, because these ranges and checks are set on each options object
	// and are not part of the table.
	set_ranges(opts);
}
