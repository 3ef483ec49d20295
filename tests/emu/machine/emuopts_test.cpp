// The emulator's option table, the positional system name, the cached values
// and the slot options the machine configuration reads.
#include "emucore.h"
#include "machine/emuopts.h"

#include "device/gamedrv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using option_type = core_options::option_type;

// The layout the table must have: every header in order with the names of
// its options, aliases and ranges as stored.
struct header_layout
{
	// Compared with the header row's description, and also looked up with header_exists() on a
	// constructed emu_options.
	const char *title;
	// The full stored text of each option: the first name, then aliases after semicolons, then an
	// optional range in parentheses at the very end. parse_row() depends on that shape.
	std::vector<const char *> names;
};

// Order matters here, because the first table test walks the stored rows in step with this list.
// Adding, moving or renaming an option means changing this table, one of the three lists below it,
// and the row totals in the tests.
const header_layout s_layout[] =
{
	{ "CORE CONFIGURATION OPTIONS", { "readconfig;rc", "writeconfig;wc" } },
	{ "CORE SEARCH PATH OPTIONS", { "homepath", "rompath;rp;biospath;bp", "hashpath;hash_directory;hash", "samplepath;sp", "artpath", "ctrlrpath", "inipath", "fontpath", "cheatpath", "crosshairpath", "pluginspath", "languagepath", "swpath" } },
	{ "CORE OUTPUT DIRECTORY OPTIONS", { "cfg_directory", "nvram_directory", "input_directory", "state_directory", "snapshot_directory", "diff_directory", "comment_directory" } },
	{ "CORE STATE/PLAYBACK OPTIONS", { "state", "autosave", "rewind", "rewind_capacity(1-2048)", "playback;pb", "record;rec", "record_timecode", "exit_after_playback", "mngwrite", "aviwrite", "wavwrite", "snapname", "snapsize", "snapview", "snapbilinear", "statename", "burnin" } },
	{ "CORE PERFORMANCE OPTIONS", { "autoframeskip;afs", "frameskip;fs(0-10)", "seconds_to_run;str", "throttle", "sleep", "speed(0.01-100)", "refreshspeed;rs", "lowlatency;lolat" } },
	{ "CORE RENDER OPTIONS", { "keepaspect;ka", "unevenstretch;ues", "unevenstretchx;uesx", "unevenstretchy;uesy", "autostretchxy;asxy", "intoverscan;ios", "intscalex;sx", "intscaley;sy" } },
	{ "CORE ROTATION OPTIONS", { "rotate", "ror", "rol", "autoror", "autorol", "flipx", "flipy" } },
	{ "CORE ARTWORK OPTIONS", { "artwork_crop;artcrop", "fallback_artwork", "override_artwork" } },
	{ "CORE SCREEN OPTIONS", { "brightness(0.1-2.0)", "contrast(0.1-2.0)", "gamma(0.1-3.0)", "pause_brightness(0.0-1.0)", "effect" } },
	{ "CORE VECTOR OPTIONS", { "beam_width_min", "beam_width_max", "beam_intensity_weight", "flicker" } },
	{ "CORE SOUND OPTIONS", { "samplerate;sr(1000-1000000)", "samples", "volume;vol" } },
	{ "CORE INPUT OPTIONS", { "coin_lockout;coinlock", "ctrlr", "mouse", "joystick;joy", "lightgun;gun", "multikeyboard;multikey", "multimouse", "steadykey;steady", "ui_active", "offscreen_reload;reload", "joystick_map;joymap", "joystick_deadzone;joy_deadzone;jdz(0.00-1)", "joystick_saturation;joy_saturation;jsat(0.00-1)", "natural;nat", "joystick_contradictory;joy_contradictory", "coin_impulse" } },
	{ "CORE INPUT AUTOMATIC ENABLE OPTIONS", { "paddle_device;paddle", "adstick_device;adstick", "pedal_device;pedal", "dial_device;dial", "trackball_device;trackball", "lightgun_device", "positional_device", "mouse_device" } },
	{ "CORE DEBUGGING OPTIONS", { "verbose;v", "log", "oslog", "debug;d", "update_in_pause", "debugscript" } },
	{ "CORE COMM OPTIONS", { "comm_localhost", "comm_localport", "comm_remotehost", "comm_remoteport", "comm_framesync" } },
	{ "CORE MISC OPTIONS", { "drc", "drc_use_c", "drc_log_uml", "drc_log_native", "bios", "cheat;c", "skip_gameinfo", "uifont", "ui", "ramsize;ram", "confirm_quit", "ui_mouse", "language;lang", "nvram_save;nvwrite" } },
	{ "SCRIPTING OPTIONS", { "autoboot_command;ab", "autoboot_delay", "autoboot_script;script", "console", "plugins", "plugin", "noplugin" } },
	{ "HTTP SERVER OPTIONS", { "http", "http_port", "http_root" } },
};

// Rows whose default and description are fixed, by their first name.
struct full_row
{
	// The first name alone, without aliases or range, so that it matches the front of what
	// parse_row() returns for the layout row.
	const char *name;
	option_type type;
	// Expected both as the stored default and as the current value of an emu_options on which
	// nothing has been set.
	const char *defvalue;
	const char *description;
};

// Descriptions are compared character by character, so the trailing spaces in the snapsize and
// beam_intensity_weight rows are part of the expected text. A name listed here must not also
// appear in the two lists below.
const full_row s_full_rows[] =
{
	{ "readconfig", option_type::BOOLEAN, "1", "enable loading of configuration files" },
	{ "homepath", option_type::STRING, ".", "path to base folder for plugin data (read/write)" },
	{ "rompath", option_type::STRING, "roms", "path to ROM sets and hard disk images" },
	{ "hashpath", option_type::STRING, "hash", "path to software definition files" },
	{ "samplepath", option_type::STRING, "samples", "path to audio sample sets" },
	{ "artpath", option_type::STRING, "artwork", "path to artwork files" },
	{ "ctrlrpath", option_type::STRING, "ctrlr", "path to controller definitions" },
	{ "inipath", option_type::STRING, ".;ini;ini/presets", "path to ini files" },
	{ "fontpath", option_type::STRING, ".", "path to font files" },
	{ "cheatpath", option_type::STRING, "cheat", "path to cheat files" },
	{ "crosshairpath", option_type::STRING, "crosshair", "path to crosshair files" },
	{ "pluginspath", option_type::STRING, "plugins", "path to plugin files" },
	{ "languagepath", option_type::STRING, "language", "path to UI translation files" },
	{ "swpath", option_type::STRING, "software", "path to loose software" },
	{ "cfg_directory", option_type::STRING, "cfg", "directory to save configurations" },
	{ "nvram_directory", option_type::STRING, "nvram", "directory to save NVRAM contents" },
	{ "input_directory", option_type::STRING, "inp", "directory to save input device logs" },
	{ "state_directory", option_type::STRING, "sta", "directory to save states" },
	{ "snapshot_directory", option_type::STRING, "snap", "directory to save/load screenshots" },
	{ "diff_directory", option_type::STRING, "diff", "directory to save hard drive image difference files" },
	{ "comment_directory", option_type::STRING, "comments", "directory to save debugger comments" },
	{ "state", option_type::STRING, "", "saved state to load" },
	{ "autosave", option_type::BOOLEAN, "0", "automatically restore state on start and save on exit for supported systems" },
	{ "rewind", option_type::BOOLEAN, "0", "enable rewind savestates" },
	{ "rewind_capacity", option_type::INTEGER, "100", "rewind buffer size in megabytes" },
	{ "snapname", option_type::STRING, "%g/%i", "override of the default snapshot/movie naming; %g == gamename, %i == index" },
	{ "snapsize", option_type::STRING, "auto", "specify snapshot/movie resolution (<width>x<height>) or 'auto' to use minimal size " },
	{ "snapview", option_type::STRING, "internal", "specify snapshot/movie view or 'internal' to use internal pixel-aspect views" },
	{ "snapbilinear", option_type::BOOLEAN, "1", "specify if the snapshot/movie should have bilinear filtering applied" },
	{ "statename", option_type::STRING, "%g", "override of the default state subfolder naming; %g == gamename" },
	{ "burnin", option_type::BOOLEAN, "0", "create burn-in snapshots for each screen" },
	{ "autoframeskip", option_type::BOOLEAN, "0", "enable automatic frameskip adjustment to maintain emulation speed" },
	{ "frameskip", option_type::INTEGER, "0", "set frameskip to fixed value, 0-10 (autoframeskip must be disabled)" },
	{ "seconds_to_run", option_type::INTEGER, "0", "number of emulated seconds to run before automatically exiting" },
	{ "throttle", option_type::BOOLEAN, "1", "throttle emulation to keep system running in sync with real time" },
	{ "sleep", option_type::BOOLEAN, "1", "enable sleeping, which gives time back to other applications when idle" },
	{ "speed", option_type::FLOAT, "1.0", "controls the speed of gameplay, relative to realtime; smaller numbers are slower" },
	{ "refreshspeed", option_type::BOOLEAN, "0", "automatically adjust emulation speed to keep the emulated refresh rate slower than the host screen" },
	{ "lowlatency", option_type::BOOLEAN, "0", "draws new frame before throttling to reduce input latency" },
	{ "keepaspect", option_type::BOOLEAN, "1", "maintain aspect ratio when scaling to fill output screen/window" },
	{ "unevenstretch", option_type::BOOLEAN, "1", "allow non-integer ratios when scaling to fill output screen/window horizontally or vertically" },
	{ "intscalex", option_type::INTEGER, "0", "set horizontal integer scale factor" },
	{ "intscaley", option_type::INTEGER, "0", "set vertical integer scale factor" },
	{ "rotate", option_type::BOOLEAN, "1", "rotate the game screen according to the game's orientation when needed" },
	{ "brightness", option_type::FLOAT, "1.0", "default game screen brightness correction" },
	{ "contrast", option_type::FLOAT, "1.0", "default game screen contrast correction" },
	{ "gamma", option_type::FLOAT, "1.0", "default game screen gamma correction" },
	{ "pause_brightness", option_type::FLOAT, "0.65", "amount to scale the screen brightness when paused" },
	{ "effect", option_type::STRING, "none", "name of a PNG file to use for visual effects, or 'none'" },
	{ "beam_width_min", option_type::FLOAT, "1.0", "set vector beam width minimum" },
	{ "beam_width_max", option_type::FLOAT, "1.0", "set vector beam width maximum" },
	{ "beam_intensity_weight", option_type::FLOAT, "0", "set vector beam intensity weight " },
	{ "flicker", option_type::FLOAT, "0", "set vector flicker effect" },
	{ "samplerate", option_type::INTEGER, "48000", "set sound output sample rate" },
	{ "samples", option_type::BOOLEAN, "1", "enable the use of external samples if available" },
	{ "volume", option_type::INTEGER, "0", "sound volume in decibels (-32 min, 0 max)" },
	{ "coin_lockout", option_type::BOOLEAN, "1", "ignore coin inputs if coin lockout output is active" },
	{ "ctrlr", option_type::STRING, "", "preconfigure for specified controller" },
	{ "joystick", option_type::BOOLEAN, "1", "enable joystick input" },
	{ "ui_active", option_type::BOOLEAN, "0", "enable user interface on top of emulated keyboard (if present)" },
	{ "joystick_map", option_type::STRING, "auto", "explicit joystick map, or auto to auto-select" },
	{ "joystick_deadzone", option_type::FLOAT, "0.3", "center deadzone range for joystick where change is ignored (0.0 center, 1.0 end)" },
	{ "joystick_saturation", option_type::FLOAT, "0.85", "end of axis saturation range for joystick where change is ignored (0.0 center, 1.0 end)" },
	{ "joystick_contradictory", option_type::BOOLEAN, "0", "enable contradictory direction digital joystick input at the same time" },
	{ "coin_impulse", option_type::INTEGER, "0", "set coin impulse time (n<0 disable impulse, n==0 obey driver, 0<n set time n)" },
	{ "paddle_device", option_type::STRING, "keyboard", "enable (none|keyboard|mouse|lightgun|joystick) if a paddle control is present" },
	{ "adstick_device", option_type::STRING, "keyboard", "enable (none|keyboard|mouse|lightgun|joystick) if an analog joystick control is present" },
	{ "pedal_device", option_type::STRING, "keyboard", "enable (none|keyboard|mouse|lightgun|joystick) if a pedal control is present" },
	{ "dial_device", option_type::STRING, "keyboard", "enable (none|keyboard|mouse|lightgun|joystick) if a dial control is present" },
	{ "trackball_device", option_type::STRING, "keyboard", "enable (none|keyboard|mouse|lightgun|joystick) if a trackball control is present" },
	{ "lightgun_device", option_type::STRING, "keyboard", "enable (none|keyboard|mouse|lightgun|joystick) if a lightgun control is present" },
	{ "positional_device", option_type::STRING, "keyboard", "enable (none|keyboard|mouse|lightgun|joystick) if a positional control is present" },
	{ "mouse_device", option_type::STRING, "mouse", "enable (none|keyboard|mouse|lightgun|joystick) if a mouse control is present" },
	{ "log", option_type::BOOLEAN, "0", "generate an error.log file" },
	{ "debug", option_type::BOOLEAN, "0", "enable/disable debugger" },
	{ "update_in_pause", option_type::BOOLEAN, "0", "keep calling video updates while in pause" },
	// loopback unless the user says otherwise
	{ "comm_localhost", option_type::STRING, "127.0.0.1", "local address to bind to" },
	{ "comm_localport", option_type::STRING, "15112", "local port to bind to" },
	{ "comm_remotehost", option_type::STRING, "127.0.0.1", "remote address to connect to" },
	{ "comm_remoteport", option_type::STRING, "15112", "remote port to connect to" },
	{ "drc", option_type::BOOLEAN, "1", "enable DRC CPU core if available" },
	{ "uifont", option_type::STRING, "default", "specify a font to use" },
	{ "ui", option_type::STRING, "cabinet", "type of UI (simple|cabinet)" },
	{ "ui_mouse", option_type::BOOLEAN, "1", "display UI mouse cursor" },
	{ "language", option_type::STRING, "English", "set UI display language" },
	{ "nvram_save", option_type::BOOLEAN, "1", "save NVRAM data on exit" },
	{ "autoboot_delay", option_type::INTEGER, "0", "delay before executing autoboot command (seconds)" },
	{ "plugins", option_type::BOOLEAN, "1", "enable Lua plugin support" },
	{ "http", option_type::BOOLEAN, "0", "enable HTTP server" },
	{ "http_port", option_type::INTEGER, "8080", "HTTP server port" },
	{ "http_root", option_type::STRING, "web", "HTTP server document root" },
};

// the rest, with descriptions of their own
const char *const s_false_booleans[] =
{
	"writeconfig", "record_timecode", "exit_after_playback", "unevenstretchx", "unevenstretchy", "autostretchxy",
	"intoverscan", "ror", "rol", "autoror", "autorol", "flipx", "flipy", "artwork_crop", "mouse", "lightgun",
	"multikeyboard", "multimouse", "steadykey", "offscreen_reload", "natural", "verbose", "oslog", "comm_framesync",
	"drc_use_c", "drc_log_uml", "drc_log_native", "cheat", "skip_gameinfo", "confirm_quit", "console"
};

// String options whose description is checked just for being a non-empty single line. To pin the
// exact wording of one, move it into s_full_rows; leaving it here as well would trip the duplicate
// check.
const char *const s_plain_strings[] =
{
	"playback", "record", "mngwrite", "aviwrite", "wavwrite", "fallback_artwork", "override_artwork", "debugscript",
	"bios", "ramsize", "autoboot_command", "autoboot_script", "plugin", "noplugin"
};

// Cuts the text at each separator and keeps empty parts, so the result has one part more than
// there are separators. "rompath;rp;biospath;bp" gives four parts, and text without a separator
// comes back whole as the one part.
std::vector<std::string> split(const std::string &text, char separator)
{
	std::vector<std::string> parts;
	std::string::size_type start = 0;
	for (;;)
	{
		std::string::size_type const end = text.find(separator, start);
		// A count of npos takes the rest of the string. For "frameskip;fs" the first search finds
		// 9 and yields "frameskip", then the search from 10 finds nothing and yields "fs".
		parts.emplace_back(text, start, (end == std::string::npos) ? std::string::npos : (end - start));
		if (end == std::string::npos)
			return parts;
		// Steps over the separator. If it was the last character, start equals the length, which
		// find() and the string constructor both accept, and the loop ends with an empty last
		// part.
		start = end + 1;
	}
}

// names and range of a stored row text
struct row_names
{
	// In stored order, with the primary name at the front; the tests use front() for lookups.
	std::vector<std::string> names;
	// The bounds stay as text, as the entry is expected to report them, so "0.00" is not reduced
	// to "0". Both are empty for a row without a range.
	std::string minimum;
	std::string maximum;
};

// Splits a layout text into what the loaded entry should report.
// "joystick_deadzone;joy_deadzone;jdz(0.00-1)" becomes three names with minimum "0.00" and maximum
// "1".
row_names parse_row(const std::string &text)
{
	row_names result;
	std::string names = text;
	std::string::size_type const open = names.find('(');
	if (open != std::string::npos)
	{
		// Takes off both parentheses, which requires the closing one to be the last character. In
		// "frameskip;fs(0-10)" the length is 18 and the bracket is at 12, so 18 - 12 - 2 = 4
		// characters remain: "0-10".
		std::string const range = names.substr(open + 1, names.size() - open - 2);
		// The first dash divides the bounds, so a lower bound written here cannot be negative; the
		// ranges in the layout all start at zero or above.
		std::string::size_type const dash = range.find('-');
		result.minimum = range.substr(0, dash);
		result.maximum = range.substr(dash + 1);
		// Has to come after the range is copied out and before the names are split, or the last
		// alias would still carry the range, as in "fs(0-10)".
		names.erase(open);
	}
	result.names = split(names, ';');
	return result;
}


// Reads the static row array directly instead of a constructed emu_options, because the order of
// rows, the headers between them and the end marker show only there.
TEST(EmuOptionsTable, RowsAreInLayoutOrderAndEndAfter157)
{
	const options_entry *const rows = emu_options::s_option_entries;
	// The first two rows are the positional arguments, stored under the reserved unadorned names.
	// Later tests use index 0 for the system and index 1 for the software.
	ASSERT_STREQ(core_options::s_option_unadorned[0], rows[0].name);
	ASSERT_STREQ(core_options::s_option_unadorned[1], rows[1].name);
	for (int i = 0; i < 2; ++i)
	{
		EXPECT_EQ(option_type::STRING, rows[i].type);
		// Null, not an empty string: the positional rows carry neither a default nor a description
		// in the table.
		EXPECT_EQ(nullptr, rows[i].defvalue);
		EXPECT_EQ(nullptr, rows[i].description);
	}

	// Starts past the two positional rows and then counts every row, headers included, while the
	// options counter leaves the headers out.
	std::size_t index = 2;
	std::size_t options = 0;
	for (const header_layout &header : s_layout)
	{
		SCOPED_TRACE(header.title);
		// A fatal check, since once a row is missing or extra every later comparison would be off
		// by one and the index could run beyond the end of the array.
		ASSERT_EQ(option_type::HEADER, rows[index].type);
		// A header keeps its title in the description field and has no name.
		EXPECT_EQ(nullptr, rows[index].name);
		EXPECT_STREQ(header.title, rows[index].description);
		++index;
		for (const char *const names : header.names)
		{
			// Stops at a header or at the end marker, both of which have a null name, before the
			// walk goes any further.
			ASSERT_NE(nullptr, rows[index].name) << names;
			// The whole stored text must match, so a changed alias, alias order or range bound
			// fails here as well as a changed name.
			EXPECT_STREQ(names, rows[index].name);
			EXPECT_NE(option_type::HEADER, rows[index].type);
			++index;
			++options;
		}
	}
	EXPECT_EQ(std::size(s_layout), 18U);
	EXPECT_EQ(136U, options);
	// 2 positional rows + 18 headers + 136 options = 156, so the end marker at index 156 is row
	// 157. The check is fatal because the index is used to read that row next.
	ASSERT_EQ(156U, index);
	EXPECT_EQ(nullptr, rows[index].name);
	// Headers have a null name too, so the type is what tells the end marker apart from them.
	EXPECT_EQ(option_type::INVALID, rows[index].type);
}

// Checks the table after loading, through the lookups that callers use. The layout supplies names
// and ranges, the three lists supply types and defaults, and the set ties the two sources
// together.
TEST(EmuOptionsTable, EveryOptionLoadsWithItsNamesTypeDefaultAndDescription)
{
	// the three lists cover the layout once each
	std::set<std::string> listed;
	// insert() reports false in second when the name is already present, so an option put in two
	// lists, or twice in one, is reported by name.
	for (const full_row &row : s_full_rows)
		EXPECT_TRUE(listed.insert(row.name).second) << row.name;
	for (const char *const name : s_false_booleans)
		EXPECT_TRUE(listed.insert(name).second) << name;
	for (const char *const name : s_plain_strings)
		EXPECT_TRUE(listed.insert(name).second) << name;
	// Along with the layout loop below, which requires each first name to be in the set, this
	// count also exposes a listed name that the layout does not have.
	EXPECT_EQ(136U, listed.size());

	// Nothing is set on this object, so the values read below are the defaults.
	emu_options const options;
	for (const header_layout &header : s_layout)
	{
		EXPECT_TRUE(options.header_exists(header.title)) << header.title;
		for (const char *const text : header.names)
		{
			SCOPED_TRACE(text);
			row_names const expected = parse_row(text);
			EXPECT_EQ(1U, listed.count(expected.names.front()));
			auto const entry = options.get_entry(expected.names.front());
			ASSERT_TRUE(entry);
			// The names must come back in stored order with the range removed. The negated forms
			// of booleans are not part of this list, though they can be looked up.
			EXPECT_EQ(expected.names, entry->names());
			// EXPECT_STREQ treats a null pointer and an empty string as different, so an entry
			// without a range must still return a string for its bounds.
			EXPECT_STREQ(expected.minimum.c_str(), entry->minimum());
			EXPECT_STREQ(expected.maximum.c_str(), entry->maximum());
			for (const std::string &alias : expected.names)
			{
				// An alias has to lead to the same entry as the first name, so that setting one is
				// seen through the other.
				EXPECT_EQ(entry, options.get_entry(alias)) << alias;
				if (entry->type() == option_type::BOOLEAN)
				{
					// Booleans also answer to each name with "no" in front, such as "noafs" for
					// "afs". The string option plugin gets no such form, which leaves "noplugin"
					// free to be an option of its own, while "noplugins" belongs to the boolean
					// plugins.
					EXPECT_EQ(entry, options.get_entry("no" + alias)) << alias;
				}
			}
		}
	}

	for (const full_row &row : s_full_rows)
	{
		SCOPED_TRACE(row.name);
		auto const entry = options.get_entry(row.name);
		ASSERT_TRUE(entry);
		EXPECT_EQ(row.type, entry->type());
		EXPECT_EQ(row.defvalue, entry->default_value());
		EXPECT_STREQ(row.defvalue, entry->value());
		EXPECT_STREQ(row.description, entry->description());
	}
	// Checks an option that has no expected wording. A failing ASSERT returns from the lambda
	// alone, so the loops below carry on with the next name.
	auto const check_own = [&options] (const char *name, option_type type, const char *defvalue)
	{
		SCOPED_TRACE(name);
		auto const entry = options.get_entry(name);
		ASSERT_TRUE(entry);
		EXPECT_EQ(type, entry->type());
		EXPECT_EQ(defvalue, entry->default_value());
		// Fatal, because the next two checks read through the pointer.
		ASSERT_NE(nullptr, entry->description());
		EXPECT_NE('\0', entry->description()[0]);
		EXPECT_EQ(nullptr, std::strchr(entry->description(), '\n'));
	};
	for (const char *const name : s_false_booleans)
		check_own(name, option_type::BOOLEAN, "0");
	for (const char *const name : s_plain_strings)
		check_own(name, option_type::STRING, "");
}

// The range suffix belongs to the stored text and must not leak into the lookup names: "fs" finds
// the entry and "fs(0-10)" finds nothing.
TEST(EmuOptionsTable, FrameskipRangeIsItsBoundsNotItsName)
{
	emu_options const options;
	auto const entry = options.get_entry("fs");
	ASSERT_TRUE(entry);
	EXPECT_EQ(entry, options.get_entry("frameskip"));
	EXPECT_FALSE(options.get_entry("fs(0-10)"));
	EXPECT_TRUE(entry->has_range());
	EXPECT_STREQ("0", entry->minimum());
	EXPECT_STREQ("10", entry->maximum());
	EXPECT_EQ(0, options.frameskip());
}

// Both positional entries exist in all three modes; what changes is whether they are tied to the
// system and software selection or just hold text.
TEST(EmuOptionsModes, PositionalNamesAreSpecialOnlyWhereSupported)
{
	using support = emu_options::option_support;
	struct mode_case
	{
		support mode;
		// True when setting the system entry looks the name up, so that an unknown one throws.
		bool system_selects;
		// True when the software entry reports the selected software. Where false, it stores text
		// as an ordinary option does.
		bool software_special;
	};
	mode_case const cases[] =
	{
		{ support::with_system_and_software, true, true },
		{ support::with_system_only, true, false },
		{ support::general_only, false, false },
	};
	for (const mode_case &c : cases)
	{
		SCOPED_TRACE(int(c.mode));
		emu_options options(c.mode);
		EXPECT_EQ(c.mode, options.support());
		const char *const system = core_options::s_option_unadorned[0];
		const char *const software = core_options::s_option_unadorned[1];
		ASSERT_TRUE(options.get_entry(system));
		ASSERT_TRUE(options.get_entry(software));
		EXPECT_STREQ("", options.value(system));

		if (c.system_selects)
		{
			// The failed lookup must leave the value as it was, which the next line confirms.
			EXPECT_THROW(options.set_value(system, "nosuchsystem", 151), options_error_exception);
			EXPECT_STREQ("", options.value(system));
		}
		else
		{
			// Without system support the same unknown name is accepted and kept as plain text.
			options.set_value(system, "nosuchsystem", 151);
			EXPECT_STREQ("nosuchsystem", options.value(system));
		}
		// Holds on both paths: the name was refused in one and never looked up in the other.
		EXPECT_EQ(nullptr, options.selected_system());

		if (c.software_special)
		{
			// With no software selected the special entry reports null, whereas the plain entry in
			// the other branch reports an empty string.
			EXPECT_EQ(nullptr, options.value(software));
		}
		else
		{
			EXPECT_STREQ("", options.value(software));
			options.set_value(software, "some_software", 151);
			EXPECT_STREQ("some_software", options.value(software));
			// Text in the plain entry does not reach the software selection, even in the mode that
			// does select systems.
			EXPECT_EQ("", options.software_name());
		}
	}
}

// Runs a series of changes on one object and compares five accessors after each, so a change that
// updates the wrong one, or a refused change that still gets through, shows at the step where it
// happens.
TEST(EmuOptionsCache, StartsAtTheDefaultsAndFollowsAcceptedChangesOnly)
{
	emu_options options;
	EXPECT_EQ(0, options.coin_impulse());
	EXPECT_FALSE(options.joystick_contradictory());
	EXPECT_TRUE(options.sleep());
	EXPECT_FALSE(options.refresh_speed());
	EXPECT_EQ(emu_options::UI_CABINET, options.ui());

	struct change
	{
		// May be an alias: "joy_contradictory" and "rs" check that a change made under another
		// name reaches the same accessor.
		const char *name;
		const char *value;
		// An option refuses a value whose priority is below the one it was last set with; an equal
		// priority is accepted.
		int priority;
		// This and the fields below give the complete expected state after the step, not just what
		// the step changes.
		int coin_impulse;
		bool contradictory;
		bool sleep;
		bool refresh;
		emu_options::ui_option ui;
	};
	// The rows depend on their order. Priority is held per option: sleep set at 151 refuses 101,
	// yet coin_impulse still accepts 101 afterwards. The second ui change passes at an equal 101,
	// the third is refused at 100, and sleep changes back once 151 is offered again.
	change const changes[] =
	{
		{ "sleep", "0", 151, 0, false, false, false, emu_options::UI_CABINET },
		{ "sleep", "1", 101, 0, false, false, false, emu_options::UI_CABINET },     // lower priority: refused
		{ "coin_impulse", "-3", 101, -3, false, false, false, emu_options::UI_CABINET },
		{ "joy_contradictory", "1", 101, -3, true, false, false, emu_options::UI_CABINET },
		{ "rs", "1", 101, -3, true, false, true, emu_options::UI_CABINET },
		{ "ui", "simple", 101, -3, true, false, true, emu_options::UI_SIMPLE },
		{ "ui", "cabinet", 101, -3, true, false, true, emu_options::UI_CABINET },
		{ "ui", "simple", 100, -3, true, false, true, emu_options::UI_CABINET },     // refused
		{ "coin_impulse", "7", 151, 7, true, false, true, emu_options::UI_CABINET },
		{ "sleep", "1", 151, 7, true, true, true, emu_options::UI_CABINET },
	};
	for (const change &c : changes)
	{
		SCOPED_TRACE(std::string(c.name) + "=" + c.value + " at " + std::to_string(c.priority));
		// A refusal for low priority is silent, so the refused rows do not throw and show up just
		// as an unchanged state.
		options.set_value(c.name, c.value, c.priority);
		EXPECT_EQ(c.coin_impulse, options.coin_impulse());
		EXPECT_EQ(c.contradictory, options.joystick_contradictory());
		EXPECT_EQ(c.sleep, options.sleep());
		EXPECT_EQ(c.refresh, options.refresh_speed());
		EXPECT_EQ(c.ui, options.ui());
	}

	// a name of neither UI is refused by name, where it gave the cabinet in silence
	options.set_value("ui", "simple", 151);
	// UI names are case-sensitive. The simple UI was selected just before, so that a fallback to
	// the cabinet would be visible in the next check.
	EXPECT_THROW(options.set_value("ui", "Simple", 151), options_error_exception);
	EXPECT_EQ(emu_options::UI_SIMPLE, options.ui());

	// a revert to the defaults is a change like any other
	options.revert(200, 0);
	// The bounds 200 and 0 span the priorities used above, 100 to 151, so the 7 set at 151 goes
	// back to 0 and the simple UI back to the cabinet.
	EXPECT_EQ(0, options.coin_impulse());
	EXPECT_TRUE(options.sleep());
	EXPECT_EQ(emu_options::UI_CABINET, options.ui());
}

// A negative number is reported before trailing text is: " -1x" gets the message about seconds
// from 0 up, while "5x" gets the one about an integer. Fractions and hexadecimal are refused, and
// "-0" counts as zero.
TEST(EmuOptionsRange, SecondsToRunRefusesNegativeTimesAndTextThatIsNoWholeNumber)
{
	// A null error means the text must be accepted.
	struct row { const char *text; const char *error; };
	row const rows[] = {
		{ "-3", "Error: option seconds_to_run expects a number of seconds from 0 up, not \"-3\"\n" },
		{ " -1x", "Error: option seconds_to_run expects a number of seconds from 0 up, not \" -1x\"\n" },
		{ "abc", "Error: option seconds_to_run expects an integer, not \"abc\"\n" },
		{ "5x", "Error: option seconds_to_run expects an integer, not \"5x\"\n" },
		{ "2.6", "Error: option seconds_to_run expects an integer, not \"2.6\"\n" },
		{ "0x3", "Error: option seconds_to_run expects an integer, not \"0x3\"\n" },
		{ "0.05", "Error: option seconds_to_run expects an integer, not \"0.05\"\n" },
		{ "0", nullptr },
		{ "-0", nullptr },
		{ "5", nullptr },
		{ "", "Error: option seconds_to_run expects an integer, not \"\"\n" },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(std::string("'") + r.text + "'");
		// A fresh object for each row. After an accepted row the option would hold priority 151,
		// and setting "2" at 101 would be refused for the next one.
		emu_options options;
		// The lower priority here means a refusal of the next call can come from its text alone,
		// and the 2 is what must survive it.
		options.set_value(OPTION_SECONDS_TO_RUN, "2", 101);
		try
		{
			// Set through the alias, while the expected messages name the option by its first
			// name.
			options.set_value("str", r.text, 151);
			// Reached when nothing was thrown, so it fails for a row that expects an error.
			EXPECT_EQ(nullptr, r.error);
			// The text is kept as typed and not rewritten from the number: "-0" stays "-0".
			EXPECT_STREQ(r.text, options.value(OPTION_SECONDS_TO_RUN));
		}
		catch (const options_error_exception &ex)
		{
			// Catches an exception on a row that should be accepted, before the null pointer is
			// used as text.
			ASSERT_NE(nullptr, r.error);
			EXPECT_STREQ(r.error, ex.what());
			EXPECT_EQ(2, options.seconds_to_run());
		}
	}
}

// Follows one object through selecting, renaming, a failed lookup and deselecting. The steps build
// on each other, since the failure must leave the system chosen earlier in place.
TEST(EmuOptionsSystem, NamesSelectThroughTheDriverList)
{
	emu_options options;
	const char *const system = core_options::s_option_unadorned[0];

	options.set_value(system, "___empty", 151);
	// Fatal, because the next line reads the name from the selected driver.
	ASSERT_NE(nullptr, options.selected_system());
	EXPECT_STREQ("___empty", options.selected_system()->name);
	EXPECT_STREQ("___empty", options.system_name());
	EXPECT_STREQ("___empty", options.value(system));

	// a system without software lists takes no software (a system that has
	// them keeps its software when named again: SoftwareOptions tests)
	EXPECT_THROW(options.set_software("disk1"), emu_fatalerror);
	// The lookup drops the directory and the extension and ignores case, so "roms/___EMPTY.zip"
	// finds ___empty.
	options.set_system_name("roms/___EMPTY.zip");
	EXPECT_STREQ("___empty", options.system_name());
	// The requested name keeps the text as given, path and extension included, while system_name()
	// gives the driver's own name.
	EXPECT_EQ("roms/___EMPTY.zip", options.requested_system_name());
	EXPECT_EQ("", options.software_name());

	// an unknown name keeps the system and the software, but is remembered
	try
	{
		options.set_system_name("nosuch/thing.7z");
		ADD_FAILURE() << "no exception";
	}
	catch (const options_error_exception &error)
	{
		// The message quotes the full requested text, not the shortened name used for the lookup.
		EXPECT_STREQ("Unknown system 'nosuch/thing.7z'", error.what());
	}
	EXPECT_STREQ("___empty", options.system_name());
	// The two names now disagree on purpose: the selection is still the old system, and the
	// request is the one that failed.
	EXPECT_EQ("nosuch/thing.7z", options.requested_system_name());
	EXPECT_EQ("", options.software_name());

	// deselecting clears the software name
	options.set_system_name("");
	EXPECT_EQ(nullptr, options.selected_system());
	// After deselecting, the pointer is null but the option's value is an empty string.
	EXPECT_STREQ("", options.value(system));
	EXPECT_EQ("", options.software_name());
}

// A listing command next to a single system name also selects that system, in either word order. A
// pattern such as "___emp*" selects nothing, and neither does listxml even with a plain name.
TEST(EmuOptionsSystem, ListingCommandsSelectTheirSinglePlainArgument)
{
	struct command_case
	{
		// The first word is the program name. Each case has exactly three words, and the trace
		// below relies on the last two.
		std::vector<std::string> words;
		const char *selected;
	};
	command_case const cases[] =
	{
		{ { "vexo", "-listslots", "___empty" }, "___empty" },
		{ { "vexo", "___empty", "-listmedia" }, "___empty" },
		{ { "vexo", "-listdevices", "___emp*" }, "" },
		{ { "vexo", "-listxml", "___empty" }, "" },
	};
	for (const command_case &c : cases)
	{
		SCOPED_TRACE(c.words[1] + " " + c.words[2]);
		emu_options options;
		for (const char *const verb : { "listslots", "listmedia", "listdevices", "listxml" })
			options.add_entry({ verb }, nullptr, option_type::COMMAND);
		// The commands have to be added before parsing, because they are not in the option table
		// the object is built from.
		options.parse_command_line(c.words, 151);
		// With no selection system_name() is expected to be an empty string, not null.
		EXPECT_STREQ(c.selected, options.system_name());
	}

	emu_options options;
	options.add_entry({ "listmedia" }, nullptr, option_type::COMMAND);
	// A plain argument that is no known system is an error, not something the command silently
	// skips.
	EXPECT_THROW(options.parse_command_line({ "vexo", "-listmedia", "nosuchsystem" }, 151), options_error_exception);
}

// First uses a slot option on its own, to check the parsing of its text, and then goes through
// emu_options, to check how slots are found and created.
TEST(EmuOptionsSlots, ValueIsTheUsersCardElseTheDefault)
{
	emu_options options;
	// The two lookups differ for an unknown slot: find_slot_option() returns null and
	// slot_option() throws.
	EXPECT_EQ(nullptr, options.find_slot_option("ata:0"));
	EXPECT_THROW(options.slot_option("ata:0"), options_error_exception);

	slot_option fixed(options, "hdd");
	EXPECT_FALSE(fixed.specified());
	EXPECT_EQ("hdd", fixed.value());
	// The default shows up in value() but not here, so an untouched slot can be told from one set
	// to the same card.
	EXPECT_EQ("", fixed.specified_value());

	struct specify_case
	{
		const char *text;
		const char *value;
		// The text after ",bios=", empty when that part is missing or has nothing after it.
		const char *bios;
	};
	specify_case const cases[] =
	{
		{ "cdrom", "cdrom", "" },
		{ "cdrom,bios=v2", "cdrom", "v2" },
		{ ",bios=v3", "", "v3" },
		{ "cdrom,bios=", "cdrom", "" },
		{ "", "", "" },
	};
	for (const specify_case &c : cases)
	{
		SCOPED_TRACE(c.text);
		// The same object takes one text after another, so leftovers would show: "cdrom,bios="
		// follows ",bios=v3" and must clear the "v3".
		fixed.specify(std::string(c.text));
		// True for the empty text as well. It is a choice to leave the slot empty and does not
		// bring back the "hdd" default.
		EXPECT_TRUE(fixed.specified());
		EXPECT_EQ(c.value, fixed.value());
		EXPECT_EQ(c.bios, fixed.specified_bios());
		// The text is rebuilt from card and bios, with the bios part left out when empty:
		// "cdrom,bios=v2" comes back whole, but "cdrom,bios=" comes back as "cdrom".
		EXPECT_EQ(*c.bios ? c.text : c.value, fixed.specified_value());
		EXPECT_EQ("hdd", fixed.default_value());
	}

	// Setting a slot that was not found above creates its option.
	options.set_slot_option("ata:0", "cdrom");
	::slot_option *const chosen = options.find_slot_option("ata:0");
	ASSERT_NE(nullptr, chosen);
	// Both lookups must hand back the same object and not a copy.
	EXPECT_EQ(chosen, &options.slot_option("ata:0"));
	EXPECT_TRUE(chosen->specified());
	EXPECT_EQ("cdrom", chosen->value());
	options.set_slot_option("ata:0", "");
	// Emptying the slot keeps the existing object, so the pointer taken earlier still refers to it
	// and sees the new value.
	EXPECT_EQ(chosen, options.find_slot_option("ata:0"));
	EXPECT_EQ("", chosen->value());
}

} // anonymous namespace
