// The emulator's options.
#include "emuopts.h"

#include "device/diimage.h"
#include "device/dislot.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "drivenum.h"
#include "emucore.h"
#include "input/inputdev.h"
#include "media/hashfile.h"
#include "media/softlist_dev.h"

#include "corefile.h"
#include "corestr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace {

using option_type = core_options::option_type;

// The first positional argument: naming a system selects it.
class system_name_option_entry : public core_options::entry
{
public:
	// The entry keeps a plain reference to the option set that owns it, so it holds no state of
	// its own and must not be used once that set is gone. Its name is the first unadorned one, the
	// same as the table's first row. That is why the constructor of emu_options adds this entry
	// before the table.
	explicit system_name_option_entry(emu_options &host)
		: entry({ core_options::s_option_unadorned[0] }, option_type::STRING)
		, m_host(host)
	{
	}

	// Read from the selected system, not from stored text. After "roms/abc.zip" has selected the
	// system abc, this gives "abc". With no system selected it gives an empty string rather than
	// null.
	const char *value() const override { return m_host.system_name(); }

protected:
	// Setting the value does the whole selection at once: an unknown name throws from here, and
	// with software support a new system also rebuilds the slot and image options before the call
	// returns.
	void internal_set_value(std::string &&newvalue) override { m_host.set_system_name(std::move(newvalue)); }

private:
	emu_options &m_host;
};

// The second positional argument; its value is read through the option set.
class software_name_option_entry : public core_options::entry
{
public:
	explicit software_name_option_entry(emu_options &host)
		: entry({ core_options::s_option_unadorned[1] }, option_type::STRING)
		, m_host(host)
	{
	}

protected:
	// This runs set_software() to the end, which needs a system already selected unless the
	// identifier is empty. The system therefore has to be set before the software.
	void internal_set_value(std::string &&newvalue) override { m_host.set_software(std::move(newvalue)); }

private:
	emu_options &m_host;
};

// values that slots and software force outrank the command line (151) and every INI file
constexpr int OPTION_PRIORITY_MAXIMUM = 255;

// One slot's card, as the option "<slot name>".
class slot_option_entry : public core_options::entry
{
public:
	slot_option_entry(const char *name, slot_option &host)
		: entry({ name }, option_type::STRING)
		, m_host(host)
	{
	}

	const char *value() const override
	{
		// Null means that nobody has chosen a card, so the slot's default applies. An empty string
		// is a different answer: the slot was specified and left empty.
		if (!m_host.specified())
			return nullptr;
		// specified_value() returns a temporary, so its text is parked in m_temp to keep the
		// returned pointer alive. The pointer holds until the next call of value() on this entry
		// or the entry's end.
		m_temp = m_host.specified_value();
		return m_temp.c_str();
	}

	// This lifts the entry above every ordinary source of values, so that an INI file or the
	// command line read later does not replace a forced card. slot_option::specify() calls it when
	// its raise_priority argument is true.
	void raise_priority() { set_priority(OPTION_PRIORITY_MAXIMUM); }

protected:
	// Passes false, so a value that arrives through the option itself is not lifted to the maximum
	// priority. The host slot parses the text, including a ",bios=" suffix, and rebuilds the
	// option maps when the card changes.
	void internal_set_value(std::string &&newvalue) override { m_host.specify(std::move(newvalue), false); }

private:
	// The slot_option must outlive this entry. Code that erases a slot therefore removes its entry
	// from the option set first.
	slot_option &m_host;
	mutable std::string m_temp;
};

// One media device's image, under each of the device's names.
class image_option_entry : public core_options::entry
{
public:
	image_option_entry(std::vector<std::string> &&names, image_option &host)
		: entry(std::move(names), option_type::STRING)
		, m_host(host)
	{
	}

	// Points straight into the string held by the image option, with no copy as in the slot entry,
	// because value() there gives a stored string. A later specify() with a different image makes
	// the pointer stale.
	const char *value() const override { return m_host.value().c_str(); }

	void raise_priority() { set_priority(OPTION_PRIORITY_MAXIMUM); }

protected:
	void internal_set_value(std::string &&newvalue) override { m_host.specify(std::move(newvalue), false); }

private:
	// As with slots, the entry refers to an option owned by the maps of emu_options, so it has to
	// be removed from the option set before that option is erased.
	image_option &m_host;
};

// Both header texts serve twice: as the heading shown in the option list and as the key by which
// header_exists() and add_entry() find the group. One constant for both uses keeps new entries
// under the heading that was created for them.
constexpr const char *SLOT_DEVICES_HEADER = "SLOT DEVICES";
constexpr const char *IMAGE_DEVICES_HEADER = "IMAGE DEVICES";

// update passes nested deeper than this are a slot arrangement that never settles
constexpr int MAX_REEVALUATE_DEPTH = 64;

// the exit code of a software name given to a system without software lists
constexpr int EXIT_CODE_UNKNOWN_SOFTWARE = 3;

} // anonymous namespace


//-------------------------------------------------
//  the option table
//-------------------------------------------------

const options_entry emu_options::s_option_entries[] =
{
	// the positional arguments; the system and software entries claim these
	// names first except where the option set has no such support
	{ core_options::s_option_unadorned[0], nullptr, option_type::STRING, nullptr },
	{ core_options::s_option_unadorned[1], nullptr, option_type::STRING, nullptr },

	{ nullptr, nullptr, option_type::HEADER, "CORE CONFIGURATION OPTIONS" },
	{ "readconfig;rc", "1", option_type::BOOLEAN, "enable loading of configuration files" },
	{ "writeconfig;wc", "0", option_type::BOOLEAN, "save the configuration of the system to its INI file when it exits" },

	{ nullptr, nullptr, option_type::HEADER, "CORE SEARCH PATH OPTIONS" },
	{ "homepath", ".", option_type::STRING, "path to base folder for plugin data (read/write)" },
	{ "rompath;rp;biospath;bp", "roms", option_type::STRING, "path to ROM sets and hard disk images" },
	{ "hashpath;hash_directory;hash", "hash", option_type::STRING, "path to software definition files" },
	{ "samplepath;sp", "samples", option_type::STRING, "path to audio sample sets" },
	{ "artpath", "artwork", option_type::STRING, "path to artwork files" },
	{ "ctrlrpath", "ctrlr", option_type::STRING, "path to controller definitions" },
	{ "inipath", ".;ini;ini/presets", option_type::STRING, "path to ini files" },
	{ "fontpath", ".", option_type::STRING, "path to font files" },
	{ "cheatpath", "cheat", option_type::STRING, "path to cheat files" },
	{ "crosshairpath", "crosshair", option_type::STRING, "path to crosshair files" },
	{ "pluginspath", "plugins", option_type::STRING, "path to plugin files" },
	{ "languagepath", "language", option_type::STRING, "path to UI translation files" },
	{ "swpath", "software", option_type::STRING, "path to loose software" },

	{ nullptr, nullptr, option_type::HEADER, "CORE OUTPUT DIRECTORY OPTIONS" },
	{ "cfg_directory", "cfg", option_type::STRING, "directory to save configurations" },
	{ "nvram_directory", "nvram", option_type::STRING, "directory to save NVRAM contents" },
	{ "input_directory", "inp", option_type::STRING, "directory to save input device logs" },
	{ "state_directory", "sta", option_type::STRING, "directory to save states" },
	{ "snapshot_directory", "snap", option_type::STRING, "directory to save/load screenshots" },
	{ "diff_directory", "diff", option_type::STRING, "directory to save hard drive image difference files" },
	{ "comment_directory", "comments", option_type::STRING, "directory to save debugger comments" },

	{ nullptr, nullptr, option_type::HEADER, "CORE STATE/PLAYBACK OPTIONS" },
	{ "state", nullptr, option_type::STRING, "saved state to load" },
	{ "autosave", "0", option_type::BOOLEAN, "automatically restore state on start and save on exit for supported systems" },
	{ "rewind", "0", option_type::BOOLEAN, "enable rewind savestates" },
	{ "rewind_capacity(1-2048)", "100", option_type::INTEGER, "rewind buffer size in megabytes" },
	{ "playback;pb", nullptr, option_type::STRING, "input recording to play back in place of live input" },
	{ "record;rec", nullptr, option_type::STRING, "file to record all input into while the system runs" },
	{ "record_timecode", "0", option_type::BOOLEAN, "write a timecode file next to the input recording" },
	{ "exit_after_playback", "0", option_type::BOOLEAN, "end the run once the input recording has been played back" },
	{ "mngwrite", nullptr, option_type::STRING, "record the video output as an MNG movie into this file" },
	{ "aviwrite", nullptr, option_type::STRING, "record video and sound as an AVI movie into this file" },
	{ "wavwrite", nullptr, option_type::STRING, "record the sound output as a WAV file into this file" },
	{ "snapname", "%g/%i", option_type::STRING, "override of the default snapshot/movie naming; %g == gamename, %i == index" },
	{ "snapsize", "auto", option_type::STRING, "specify snapshot/movie resolution (<width>x<height>) or 'auto' to use minimal size " },
	{ "snapview", "internal", option_type::STRING, "specify snapshot/movie view or 'internal' to use internal pixel-aspect views" },
	{ "snapbilinear", "1", option_type::BOOLEAN, "specify if the snapshot/movie should have bilinear filtering applied" },
	{ "statename", "%g", option_type::STRING, "override of the default state subfolder naming; %g == gamename" },
	{ "burnin", "0", option_type::BOOLEAN, "create burn-in snapshots for each screen" },

	{ nullptr, nullptr, option_type::HEADER, "CORE PERFORMANCE OPTIONS" },
	{ "autoframeskip;afs", "0", option_type::BOOLEAN, "enable automatic frameskip adjustment to maintain emulation speed" },
	{ "frameskip;fs(0-10)", "0", option_type::INTEGER, "set frameskip to fixed value, 0-10 (autoframeskip must be disabled)" },
	{ "seconds_to_run;str", "0", option_type::INTEGER, "number of emulated seconds to run before automatically exiting" },
	{ "throttle", "1", option_type::BOOLEAN, "throttle emulation to keep system running in sync with real time" },
	{ "sleep", "1", option_type::BOOLEAN, "enable sleeping, which gives time back to other applications when idle" },
	{ "speed(0.01-100)", "1.0", option_type::FLOAT, "controls the speed of gameplay, relative to realtime; smaller numbers are slower" },
	{ "refreshspeed;rs", "0", option_type::BOOLEAN, "automatically adjust emulation speed to keep the emulated refresh rate slower than the host screen" },
	{ "lowlatency;lolat", "0", option_type::BOOLEAN, "draws new frame before throttling to reduce input latency" },

	{ nullptr, nullptr, option_type::HEADER, "CORE RENDER OPTIONS" },
	{ "keepaspect;ka", "1", option_type::BOOLEAN, "maintain aspect ratio when scaling to fill output screen/window" },
	{ "unevenstretch;ues", "1", option_type::BOOLEAN, "allow non-integer ratios when scaling to fill output screen/window horizontally or vertically" },
	{ "unevenstretchx;uesx", "0", option_type::BOOLEAN, "allow a non-integer ratio along the horizontal axis only" },
	{ "unevenstretchy;uesy", "0", option_type::BOOLEAN, "allow a non-integer ratio along the vertical axis only" },
	{ "autostretchxy;asxy", "0", option_type::BOOLEAN, "pick the axis that may stretch unevenly from the screen's orientation" },
	{ "intoverscan;ios", "0", option_type::BOOLEAN, "let integer scaling grow the picture past the edges of the window" },
	{ "intscalex;sx", "0", option_type::INTEGER, "set horizontal integer scale factor" },
	{ "intscaley;sy", "0", option_type::INTEGER, "set vertical integer scale factor" },

	{ nullptr, nullptr, option_type::HEADER, "CORE ROTATION OPTIONS" },
	{ "rotate", "1", option_type::BOOLEAN, "rotate the game screen according to the game's orientation when needed" },
	{ "ror", "0", option_type::BOOLEAN, "turn the picture a quarter turn clockwise" },
	{ "rol", "0", option_type::BOOLEAN, "turn the picture a quarter turn anticlockwise" },
	{ "autoror", "0", option_type::BOOLEAN, "turn vertical screens a quarter turn clockwise to fill a wide display" },
	{ "autorol", "0", option_type::BOOLEAN, "turn vertical screens a quarter turn anticlockwise to fill a wide display" },
	{ "flipx", "0", option_type::BOOLEAN, "mirror the picture left to right" },
	{ "flipy", "0", option_type::BOOLEAN, "mirror the picture top to bottom" },

	{ nullptr, nullptr, option_type::HEADER, "CORE ARTWORK OPTIONS" },
	{ "artwork_crop;artcrop", "0", option_type::BOOLEAN, "cut artwork down to the area of the emulated screens" },
	{ "fallback_artwork", nullptr, option_type::STRING, "artwork set to use for systems that have none of their own" },
	{ "override_artwork", nullptr, option_type::STRING, "artwork set to use in place of every system's own" },

	{ nullptr, nullptr, option_type::HEADER, "CORE SCREEN OPTIONS" },
	{ "brightness(0.1-2.0)", "1.0", option_type::FLOAT, "default game screen brightness correction" },
	{ "contrast(0.1-2.0)", "1.0", option_type::FLOAT, "default game screen contrast correction" },
	{ "gamma(0.1-3.0)", "1.0", option_type::FLOAT, "default game screen gamma correction" },
	{ "pause_brightness(0.0-1.0)", "0.65", option_type::FLOAT, "amount to scale the screen brightness when paused" },
	{ "effect", "none", option_type::STRING, "name of a PNG file to use for visual effects, or 'none'" },

	{ nullptr, nullptr, option_type::HEADER, "CORE VECTOR OPTIONS" },
	{ "beam_width_min", "1.0", option_type::FLOAT, "set vector beam width minimum" },
	{ "beam_width_max", "1.0", option_type::FLOAT, "set vector beam width maximum" },
	{ "beam_intensity_weight", "0", option_type::FLOAT, "set vector beam intensity weight " },
	{ "flicker", "0", option_type::FLOAT, "set vector flicker effect" },

	{ nullptr, nullptr, option_type::HEADER, "CORE SOUND OPTIONS" },
	{ "samplerate;sr(1000-1000000)", "48000", option_type::INTEGER, "set sound output sample rate" },
	{ "samples", "1", option_type::BOOLEAN, "enable the use of external samples if available" },
	{ "volume;vol", "0", option_type::INTEGER, "sound volume in decibels (-32 min, 0 max)" },

	{ nullptr, nullptr, option_type::HEADER, "CORE INPUT OPTIONS" },
	{ "coin_lockout;coinlock", "1", option_type::BOOLEAN, "ignore coin inputs if coin lockout output is active" },
	{ "ctrlr", nullptr, option_type::STRING, "preconfigure for specified controller" },
	{ "mouse", "0", option_type::BOOLEAN, "read the host's mice as input devices" },
	{ "joystick;joy", "1", option_type::BOOLEAN, "enable joystick input" },
	{ "lightgun;gun", "0", option_type::BOOLEAN, "read the host's light guns as input devices" },
	{ "multikeyboard;multikey", "0", option_type::BOOLEAN, "tell the host's keyboards apart instead of merging them" },
	{ "multimouse", "0", option_type::BOOLEAN, "tell the host's mice apart instead of merging them" },
	{ "steadykey;steady", "0", option_type::BOOLEAN, "hold key changes back until the keyboard state is steady" },
	{ "ui_active", "0", option_type::BOOLEAN, "enable user interface on top of emulated keyboard (if present)" },
	{ "offscreen_reload;reload", "0", option_type::BOOLEAN, "treat the second light gun button as a shot off the screen" },
	{ "joystick_map;joymap", "auto", option_type::STRING, "explicit joystick map, or auto to auto-select" },
	{ "joystick_deadzone;joy_deadzone;jdz(0.00-1)", "0.3", option_type::FLOAT, "center deadzone range for joystick where change is ignored (0.0 center, 1.0 end)" },
	{ "joystick_saturation;joy_saturation;jsat(0.00-1)", "0.85", option_type::FLOAT, "end of axis saturation range for joystick where change is ignored (0.0 center, 1.0 end)" },
	{ "natural;nat", "0", option_type::BOOLEAN, "map host key characters onto the emulated keyboard" },
	{ "joystick_contradictory;joy_contradictory", "0", option_type::BOOLEAN, "enable contradictory direction digital joystick input at the same time" },
	{ "coin_impulse", "0", option_type::INTEGER, "set coin impulse time (n<0 disable impulse, n==0 obey driver, 0<n set time n)" },

	{ nullptr, nullptr, option_type::HEADER, "CORE INPUT AUTOMATIC ENABLE OPTIONS" },
	{ "paddle_device;paddle", "keyboard", option_type::STRING, "enable (none|keyboard|mouse|lightgun|joystick) if a paddle control is present" },
	{ "adstick_device;adstick", "keyboard", option_type::STRING, "enable (none|keyboard|mouse|lightgun|joystick) if an analog joystick control is present" },
	{ "pedal_device;pedal", "keyboard", option_type::STRING, "enable (none|keyboard|mouse|lightgun|joystick) if a pedal control is present" },
	{ "dial_device;dial", "keyboard", option_type::STRING, "enable (none|keyboard|mouse|lightgun|joystick) if a dial control is present" },
	{ "trackball_device;trackball", "keyboard", option_type::STRING, "enable (none|keyboard|mouse|lightgun|joystick) if a trackball control is present" },
	{ "lightgun_device", "keyboard", option_type::STRING, "enable (none|keyboard|mouse|lightgun|joystick) if a lightgun control is present" },
	{ "positional_device", "keyboard", option_type::STRING, "enable (none|keyboard|mouse|lightgun|joystick) if a positional control is present" },
	{ "mouse_device", "mouse", option_type::STRING, "enable (none|keyboard|mouse|lightgun|joystick) if a mouse control is present" },

	{ nullptr, nullptr, option_type::HEADER, "CORE DEBUGGING OPTIONS" },
	{ "verbose;v", "0", option_type::BOOLEAN, "print diagnostic messages while the system starts and runs" },
	{ "log", "0", option_type::BOOLEAN, "generate an error.log file" },
	{ "oslog", "0", option_type::BOOLEAN, "send the error log to the host's debug output as well" },
	{ "debug;d", "0", option_type::BOOLEAN, "enable/disable debugger" },
	{ "update_in_pause", "0", option_type::BOOLEAN, "keep calling video updates while in pause" },
	{ "debugscript", nullptr, option_type::STRING, "debugger commands to run from this file at start" },

	{ nullptr, nullptr, option_type::HEADER, "CORE COMM OPTIONS" },
	// loopback only: nothing listens beyond this machine unless the user says so
	{ "comm_localhost", "127.0.0.1", option_type::STRING, "local address to bind to" },
	{ "comm_localport", "15112", option_type::STRING, "local port to bind to" },
	{ "comm_remotehost", "127.0.0.1", option_type::STRING, "remote address to connect to" },
	{ "comm_remoteport", "15112", option_type::STRING, "remote port to connect to" },
	{ "comm_framesync", "0", option_type::BOOLEAN, "keep linked machines in step frame by frame" },

	{ nullptr, nullptr, option_type::HEADER, "CORE MISC OPTIONS" },
	{ "drc", "1", option_type::BOOLEAN, "enable DRC CPU core if available" },
	{ "drc_use_c", "0", option_type::BOOLEAN, "have the recompiler emit portable code in place of native code" },
	{ "drc_log_uml", "0", option_type::BOOLEAN, "write the recompiler's intermediate code to a log" },
	{ "drc_log_native", "0", option_type::BOOLEAN, "write the recompiler's native code to a log" },
	{ "bios", nullptr, option_type::STRING, "BIOS set to boot the system with" },
	{ "cheat;c", "0", option_type::BOOLEAN, "load and offer the cheats of the system" },
	{ "skip_gameinfo", "0", option_type::BOOLEAN, "start without showing the system's information screen" },
	{ "uifont", "default", option_type::STRING, "specify a font to use" },
	{ "ui", "cabinet", option_type::STRING, "type of UI (simple|cabinet)" },
	{ "ramsize;ram", nullptr, option_type::STRING, "amount of RAM to fit in systems that offer a choice" },
	{ "confirm_quit", "0", option_type::BOOLEAN, "ask before ending the run" },
	{ "ui_mouse", "1", option_type::BOOLEAN, "display UI mouse cursor" },
	{ "language;lang", "English", option_type::STRING, "set UI display language" },
	{ "nvram_save;nvwrite", "1", option_type::BOOLEAN, "save NVRAM data on exit" },

	{ nullptr, nullptr, option_type::HEADER, "SCRIPTING OPTIONS" },
	{ "autoboot_command;ab", nullptr, option_type::STRING, "keys to type into the system once it has started" },
	{ "autoboot_delay", "0", option_type::INTEGER, "delay before executing autoboot command (seconds)" },
	{ "autoboot_script;script", nullptr, option_type::STRING, "Lua script to run once the system has started" },
	{ "console", "0", option_type::BOOLEAN, "open the interactive Lua console" },
	{ "plugins", "1", option_type::BOOLEAN, "enable Lua plugin support" },
	{ "plugin", nullptr, option_type::STRING, "plugins to switch on, separated by commas" },
	{ "noplugin", nullptr, option_type::STRING, "plugins to switch off, separated by commas" },

	{ nullptr, nullptr, option_type::HEADER, "HTTP SERVER OPTIONS" },
	{ "http", "0", option_type::BOOLEAN, "enable HTTP server" },
	{ "http_port", "8080", option_type::INTEGER, "HTTP server port" },
	{ "http_root", "web", option_type::STRING, "HTTP server document root" },

	{ nullptr, nullptr, option_type::INVALID, nullptr }
};


//-------------------------------------------------
//  slot_option
//-------------------------------------------------

slot_option::slot_option(emu_options &host, const char *default_card)
	: m_host(host)
	, m_specified(false)
	, m_default_value(default_card ? default_card : "")
{
}

// The card in effect, by falling precedence: what was specified, what the loaded image asks for,
// then the slot's own default. With default "ram" and software card "rom" this gives "rom"; after
// specify("") it gives "", an empty slot. The BIOS choice is not part of the result. The reference
// points into this object and changes with it.
const std::string &slot_option::value() const
{
	// The flag is tested, not the text, because an empty specified value is a real choice that
	// must win over both defaults.
	if (m_specified)
		return m_specified_value;
	if (!m_default_card_software.empty())
		return m_default_card_software;
	return m_default_value;
}

// Writes the choice in the form that specify() reads, so the text can be stored and set again
// without loss. Card "fdc" with BIOS "v2" becomes "fdc,bios=v2". An unspecified slot and one
// specified as empty both give an empty string here, so a caller that must tell them apart asks
// specified() first.
std::string slot_option::specified_value() const
{
	if (!m_specified)
		return std::string();
	if (m_specified_bios.empty())
		return m_specified_value;
	return m_specified_value + ",bios=" + m_specified_bios;
}

// Splits the text into card and BIOS, marks the slot as specified, and lets the host rebuild its
// options if the card in effect has changed. For "fdc,bios=v2" the mark is found at 3, the BIOS is
// taken from 3 + 6 = 9 as "v2", and the text is cut to its first 3 characters, "fdc".
void slot_option::specify(std::string &&text, bool raise_priority)
{
	// This has to be a copy. value() returns a reference to one of the strings that are
	// overwritten below, and a reference would compare equal to the new value, so a change would
	// go unnoticed.
	std::string const old_value = value();
	static constexpr std::string_view BIOS_MARK = ",bios=";
	std::string::size_type const mark = text.find(BIOS_MARK);
	if (mark == std::string::npos)
	{
		m_specified_value = std::move(text);
		// A card named without a BIOS drops the earlier BIOS choice, which belonged to the card
		// chosen before.
		m_specified_bios.clear();
	}
	else
	{
		// The BIOS is copied out before the text is cut at the mark, since the cut discards it.
		m_specified_bios.assign(text, mark + BIOS_MARK.size());
		text.resize(mark);
		m_specified_value = std::move(text);
	}
	m_specified = true;

	// The lock fails for a slot that has no entry, such as a fixed one, and then there is no
	// priority to raise. The cast relies on setup_option_entry() storing nothing but a
	// slot_option_entry in m_entry.
	if (raise_priority)
	{
		if (core_options::entry::shared_ptr const entry = m_entry.lock())
			static_cast<slot_option_entry &>(*entry).raise_priority();
	}
	// This stays the last step. The host's update can erase this very option when the new
	// configuration has no such slot, so no member may be touched after it.
	possibly_changed(old_value);
}

void slot_option::specify(const std::string &text, bool raise_priority)
{
	// The explicit temporary picks the overload that takes an rvalue; passing the text as it
	// stands would call this same function again without end.
	specify(std::string(text), raise_priority);
}

// Choosing a BIOS counts as specifying the slot, because specified_value() reports the BIOS for
// specified slots alone. The card in effect is first frozen as the specified one: with default
// "fdc", set_bios("v2") gives "fdc,bios=v2". value() is the same before and after, so the host
// needs no update.
void slot_option::set_bios(std::string &&text)
{
	if (!m_specified)
	{
		m_specified_value = value();
		m_specified = true;
	}
	m_specified_bios = std::move(text);
}

// Records the card that the loaded image asks for. If the slot was specified by hand the card in
// effect does not move, so the new default is kept but nothing is rebuilt. Like specify(), it
// copies the old value first and notifies last.
void slot_option::set_default_card_software(std::string &&software)
{
	std::string const old_value = value();
	m_default_card_software = std::move(software);
	possibly_changed(old_value);
}

// The gate that keeps updates from feeding themselves: the host rebuilds its maps when the card in
// effect differs, and not for a change of BIOS or of a default hidden behind a specified card. The
// update builds machine configurations, so it is costly as well as recursive.
void slot_option::possibly_changed(const std::string &old_value)
{
	if (value() != old_value)
		m_host.update_slot_and_image_options();
}

// The entry is handed to the caller to own; m_entry is a weak link to it. Once the option set
// drops the entry, lock() gives null and the slot carries on without one.
core_options::entry::shared_ptr slot_option::setup_option_entry(const char *name)
{
	auto entry = std::make_shared<slot_option_entry>(name, *this);
	m_entry = entry;
	return entry;
}


//-------------------------------------------------
//  image_option
//-------------------------------------------------

image_option::image_option(emu_options &host, const std::string &canonical_instance_name)
	: m_host(host)
	, m_canonical_instance_name(canonical_instance_name)
{
}

void image_option::specify(const std::string &value, bool raise_priority)
{
	specify(std::string(value), raise_priority);
}

// Stores the image and lets slots choose their default cards again, since a slot device can pick
// its card from the image loaded in it. That can in turn add or remove slots and media. An
// unchanged value skips this work, but its priority can still be raised.
void image_option::specify(std::string &&value, bool raise_priority)
{
	if (value != m_value)
	{
		m_value = std::move(value);
		m_host.reevaluate_default_card_software();
	}
	if (raise_priority)
	{
		if (core_options::entry::shared_ptr const entry = m_entry.lock())
			static_cast<image_option_entry &>(*entry).raise_priority();
	}
}

// The names all lead to this one option. The caller puts the instance name first, followed by the
// shorter and numbered forms. As with slots, the option set owns the entry and m_entry merely
// watches it.
core_options::entry::shared_ptr image_option::setup_option_entry(std::vector<std::string> &&names)
{
	auto entry = std::make_shared<image_option_entry>(std::move(names), *this);
	m_entry = entry;
	return entry;
}


//-------------------------------------------------
//  emu_options
//-------------------------------------------------

emu_options::emu_options(option_support support)
	: m_support(support)
	, m_system(nullptr)
	, m_coin_impulse(0)
	, m_joystick_contradictory(false)
	, m_sleep(true)
	, m_refresh_speed(false)
	, m_ui(UI_CABINET)
{
	// The support level decides which positional arguments act. With general_only both stay plain
	// strings from the table; the middle level has a system that can be selected; the full level
	// adds software, slots and images.
	if (support != option_support::general_only)
		add_entry(std::make_shared<system_name_option_entry>(*this));
	if (support == option_support::with_system_and_software)
		add_entry(std::make_shared<software_name_option_entry>(*this));

	// rows whose names the entries above took are skipped
	add_entries(s_option_entries);

	// These options are read often enough to be mirrored in members, which the handlers keep in
	// step with the option text. The members' starting values in the constructor agree with the
	// table's defaults, for example "sleep" with "1" and true. A default changed in the table has
	// to be changed there too.
	set_value_changed_handler(OPTION_COIN_IMPULSE, [this] (const char *) { m_coin_impulse = int_value(OPTION_COIN_IMPULSE); });
	set_value_changed_handler(OPTION_JOYSTICK_CONTRADICTORY, [this] (const char *) { m_joystick_contradictory = int_value(OPTION_JOYSTICK_CONTRADICTORY) != 0; });
	set_value_changed_handler(OPTION_SLEEP, [this] (const char *) { m_sleep = int_value(OPTION_SLEEP) != 0; });
	set_value_changed_handler(OPTION_REFRESHSPEED, [this] (const char *) { m_refresh_speed = int_value(OPTION_REFRESHSPEED) != 0; });
	set_value_changed_handler(OPTION_UI, [this] (const char *value)
	{
		// Null and text other than "simple" fall to the cabinet UI, so the member holds one of the
		// two values whatever arrives. The check below is what turns a wrong name into an error.
		m_ui = (value && !std::strcmp(value, "simple")) ? UI_SIMPLE : UI_CABINET;
	});
	// a map the grammar does not read whole is said only once a pad is looked for
	set_value_check(OPTION_JOYSTICK_MAP, [] (const std::string &value)
	{
		// The map is parsed into a local and thrown away; the check wants just the verdict. Empty
		// text and "auto" are let through without parsing, as neither is a map.
		joystick_map map;
		if (!value.empty() && (value != "auto") && !map.parse(value.c_str()))
			throw options_error_exception("Error: option %s expects \"auto\" or a joystick map (such as 7778...4445), not \"%s\"\n", OPTION_JOYSTICK_MAP, value);
	});
	// any other name would give the cabinet UI without a word
	set_value_check(OPTION_UI, [] (const std::string &value)
	{
		if ((value != "simple") && (value != "cabinet"))
			throw options_error_exception("Error: option %s expects simple or cabinet, not \"%s\"\n", OPTION_UI, value);
	});
	// a negative time would otherwise read as no limit at all; text that is
	// no number is the integer check's to refuse
	set_value_check(OPTION_SECONDS_TO_RUN, [] (const std::string &value)
	{
		char *end = nullptr;
		const long seconds = std::strtol(value.c_str(), &end, 10);
		// The first test is false when strtol read no digits, as for "abc" or empty text, and such
		// a value passes on to the integer check. "-5" is read as -5 and refused here, while "0"
		// and "60" pass.
		if ((end != value.c_str()) && (seconds < 0))
			throw options_error_exception("Error: option %s expects a number of seconds from 0 up, not \"%s\"\n", OPTION_SECONDS_TO_RUN, value);
	});
	// a size the snapshots cannot take would otherwise mean "auto" without a word
	set_value_check(OPTION_SNAPSIZE, [] (const std::string &value)
	{
		// Empty text is accepted along with "auto", so clearing the option is not an error.
		if (value.empty() || (value == "auto"))
			return;
		// Accepts one to five decimal digits, which rules out signs, blanks and empty text. The
		// limit of five also keeps std::stoi below from overflowing, as the largest number it can
		// meet is 99999.
		auto const whole = [] (const std::string &text) { return !text.empty() && (text.size() <= 5) && (text.find_first_not_of("0123456789") == std::string::npos); };
		// not find(): GCC's range analysis of its inlined memchr warns of a bound no string has
		std::string::size_type const x = std::find(value.begin(), value.end(), 'x') - value.begin();
		if (x == value.size())
		{
			// Text without an "x" passes when it is a plain whole number of up to five digits.
			if (whole(value))
				return;
		}
		else
		{
			std::string const width = value.substr(0, x), height = value.substr(x + 1);
			// The digit tests must come before the conversions, because std::stoi throws on empty
			// or non-numeric text. "640x480" splits into 640 and 480 and passes; "640x" has an
			// empty height and "640x480x2" a height of "480x2", and both end at the error below,
			// as does "20000x480" by its width.
			if (whole(width) && whole(height) && (std::stoi(width) >= 1) && (std::stoi(width) <= 16384) && (std::stoi(height) >= 1) && (std::stoi(height) <= 16384))
				return;
		}
		throw options_error_exception("Error: option %s expects \"auto\" or a width and a height from 1 to 16384 (640x480), not \"%s\"\n", OPTION_SNAPSIZE, value);
	});
	// ranges the rows do not write: below zero, or as far as the use goes (the
	// mixer takes the attenuation as it stands; the sliders show the vector
	// settings up to their ends; a scale past 16 makes a side past any window)
	set_value_range(OPTION_VOLUME, "-32", "0");
	set_value_range(OPTION_INTSCALEX, "0", "16");
	set_value_range(OPTION_INTSCALEY, "0", "16");
	set_value_range(OPTION_BEAM_WIDTH_MIN, "0", "10");
	set_value_range(OPTION_BEAM_WIDTH_MAX, "0", "10");
	// The weight is the one setting among the vector options that may be negative, so its lower
	// end is -1 and not 0.
	set_value_range(OPTION_BEAM_INTENSITY_WEIGHT, "-1", "1");
	set_value_range(OPTION_FLICKER, "0", "1");
	// The upper end is the largest value of a 32-bit signed integer, so in practice this range
	// refuses nothing but negative delays.
	set_value_range(OPTION_AUTOBOOT_DELAY, "0", "2147483647");
}

emu_options::~emu_options() = default;

const char *emu_options::system_name() const
{
	return m_system ? m_system->name : "";
}

// Selects the system named by the text, or none for empty text, and brings the dependent state
// along: the software name is dropped and the slot and image options are rebuilt. The requested
// text is stored before the lookup, so it remains on record when the name is unknown and this
// throws. The selected system, its slots and its media are then still the earlier ones.
void emu_options::set_system_name(std::string &&name)
{
	m_requested_system_name = std::move(name);
	const std::string &requested = m_requested_system_name;

	const game_driver *selected = nullptr;
	if (!requested.empty())
	{
		// a path to an archive named after the system names the system
		std::string const base = core_filename_extract_base(requested, true);
		int const index = driver_list::find(base.c_str());
		// find() reports a missing system as -1, which has to be caught before the cast: as an
		// unsigned index it would be enormous. The message quotes the text as given, path
		// included, and not the extracted base name.
		if (index < 0)
			throw options_error_exception("Unknown system '%s'", requested);
		selected = &driver_list::driver(std::size_t(index));
	}
	// Naming the current system again, perhaps by another path or in other letter case, changes
	// nothing: the software, cards and images already chosen stay. Without this return, the
	// software name would be lost on such a repeat.
	if (selected == m_system)
		return;

	m_system = selected;
	// The software was resolved against the software lists of the earlier system, so its name does
	// not carry over. A caller that wants both must set the system first.
	m_software_name.clear();
	if (m_support != option_support::with_system_and_software)
		return;
	if (!m_system)
	{
		// no system, no slots or media
		for (auto &slot : m_slot_options)
		{
			// The entries go before the options they refer to. A slot without a live entry, such
			// as a fixed one or one made by set_slot_option(), is passed over here and still
			// cleared below.
			if (core_options::entry::shared_ptr const entry = slot.second.option_entry().lock())
				remove_entry(*entry);
		}
		for (auto &image : m_image_options_canonical)
		{
			if (core_options::entry::shared_ptr const entry = image.second.option_entry().lock())
				remove_entry(*entry);
		}
		// The map by instance name holds pointers into the canonical map, so it is emptied first
		// and does not dangle in between.
		m_image_options.clear();
		m_image_options_canonical.clear();
		m_slot_options.clear();
		return;
	}
	update_slot_and_image_options();
}

void emu_options::set_system_name(const std::string &name)
{
	set_system_name(std::string(name));
}

// Turns a software identifier into slot and image settings and applies them in passes, until none
// is left. The name is stored at the very end, so it is not recorded when a step throws, though
// settings applied before the failure remain. An empty identifier yields no settings and simply
// clears the name.
void emu_options::set_software(std::string &&identifier)
{
	software_options settings = evaluate_initial_softlist_options(identifier);

	// slots first: a card they choose can bring the media device an image needs
	while (!settings.slot.empty() || !settings.image.empty())
	{
		// Counts the settings open at the start of the pass, to tell at its end whether the pass
		// got anywhere.
		std::size_t const before = settings.slot.size() + settings.image.size();
		software_options deferred;
		for (auto &[name, value] : settings.slot)
		{
			// Looked up afresh in each pass, because specifying a card rebuilds the option maps
			// and can create the slot or image that an earlier pass did not find. What is still
			// unknown goes to the next pass.
			if (::slot_option *const slot = find_slot_option(name))
				slot->specify(std::move(value));
			else
				deferred.slot.emplace(name, std::move(value));
		}
		for (auto &[name, value] : settings.image)
		{
			if (::image_option *const image = find_image_option(name))
				image->specify(std::move(value));
			else
				deferred.image.emplace(name, std::move(value));
		}
		settings = std::move(deferred);
		// A pass must place at least one setting, which is what makes the loop end. With two slots
		// and one image open, a pass that places one slot leaves 2 of 3 and goes on; if the next
		// pass places none, 2 is not less than 2 and this throws.
		if ((!settings.slot.empty() || !settings.image.empty()) && ((settings.slot.size() + settings.image.size()) >= before))
			throw options_error_exception("Could not assign software option");
	}
	m_software_name = std::move(identifier);
}

// Finds the item in the system's software lists and works out which image devices its parts go
// into and which cards it wants, following items that it requires in turn. It changes no option;
// set_software() applies the result. An empty identifier gives an empty result, and this is
// accepted even without a system.
emu_options::software_options emu_options::evaluate_initial_softlist_options(const std::string &software_identifier)
{
	software_options results;
	if (software_identifier.empty())
		return results;
	if (!m_system)
		throw options_error_exception("Cannot specify software without specifying system");

	// The list and image device pointers used below belong to this configuration, so it has to
	// live until the end of the function. The results hold names as strings and outlast it.
	machine_config config(*m_system, *this);
	std::vector<software_list_device *> lists;
	for (software_list_device &swlist : device_type_iterator<software_list_device>(config.root_device()))
		lists.push_back(&swlist);
	if (lists.empty())
		throw emu_fatalerror(EXIT_CODE_UNKNOWN_SOFTWARE, util::make_format_argument_pack("Error: unknown option: %s\n", software_identifier));

	// every identifier taken once, so that items requiring each other end
	std::unordered_set<std::string> taken;
	std::vector<std::string> pending{ software_identifier };
	while (!pending.empty())
	{
		// Moved into a local before the slot in the vector is popped, and not held by reference,
		// because a requirement found below is appended to the same vector and may move its
		// storage.
		std::string const identifier = std::move(pending.back());
		pending.pop_back();
		// If A requires B and B requires A, then A is taken, B is queued and taken, and the second
		// A is dropped here, leaving the queue empty.
		if (!taken.insert(identifier).second)
			continue;

		// "tools:editor" looks for "editor" in the list "tools" alone. Without a colon the list
		// name is empty, which the loop below reads as a search through the lists in the order in
		// which the configuration gives them.
		std::string::size_type const colon = identifier.find(':');
		std::string const list_name = (colon != std::string::npos) ? identifier.substr(0, colon) : std::string();
		std::string const software_name = (colon != std::string::npos) ? identifier.substr(colon + 1) : identifier;

		bool found = false;
		bool resolved = false;
		for (software_list_device *const swlist : lists)
		{
			if (!list_name.empty() && (list_name != swlist->list_name()))
				continue;
			const software_info *const swinfo = swlist->find(software_name);
			if (!swinfo)
				continue;

			bool compatible = false;
			for (const software_part &part : swinfo->parts())
			{
				if (swlist->is_compatible(part) != software_list_device::PART_COMPATIBLE)
					continue;
				compatible = true;
				// The filter turns down devices that already have an entry in the results, so an
				// item with two disk parts fills two drives and not the same one twice. A
				// compatible part that finds no free device is left out without an error, and the
				// item still counts as compatible.
				device_image_interface *const image = software_list_device::find_mountable_image(config, part,
						[&results] (const device_image_interface &candidate) { return !results.image.count(candidate.instance_name()); });
				if (image)
				{
					// The device gets the full form of list, item and part, not the text the user
					// typed, so the choice of part made here is kept when the image option is set.
					results.image[image->instance_name()] = util::string_format("%s:%s:%s", swlist->list_name(), swinfo->short_name(), part.name());
					if (const char *const requirement = part.feature("requirement"))
						pending.emplace_back(requirement);
				}
			}
			found = true;

			constexpr std::string_view DEFAULT_SUFFIX = "_default";
			for (const feature_list_item &feature : swinfo->shared_features())
			{
				// A shared feature "slot1_default" names a card for the slot "slot1": the name has
				// 13 characters and the suffix 8, so the first 5 are kept. The strict size test
				// skips a feature called just "_default", which would leave an empty slot name. A
				// later item that names the same slot overwrites the card.
				if ((feature.name().size() > DEFAULT_SUFFIX.size()) && feature.name().ends_with(DEFAULT_SUFFIX))
					results.slot[feature.name().substr(0, feature.name().size() - DEFAULT_SUFFIX.size())] = feature.value();
			}
			// The search stops at the first list whose item has a compatible part. An item that is
			// known but incompatible lets the search go on, since another list may hold a usable
			// one of the same name.
			if (compatible)
			{
				resolved = true;
				break;
			}
		}

		// Two different failures end here. An item in none of the searched lists throws with an
		// empty message, after the call above has dealt with the near matches; one that was found
		// but fits nowhere is named together with the system. This also applies to required items,
		// so one missing requirement fails the whole request.
		if (!resolved)
		{
			software_list_device::display_matches(config, nullptr, software_name);
			if (!found)
				throw options_error_exception(std::string());
			throw options_error_exception("Software '%s' is incompatible with system '%s'\n", software_name, m_system->name);
		}
	}
	return results;
}

::slot_option *emu_options::find_slot_option(std::string_view name)
{
	auto const found = m_slot_options.find(name);
	return (found != m_slot_options.end()) ? &found->second : nullptr;
}

// A null result means that the current set of options has no such slot. The type is written with a
// leading :: because the member function slot_option hides the class of the same name inside
// emu_options.
const ::slot_option *emu_options::find_slot_option(std::string_view name) const
{
	auto const found = m_slot_options.find(name);
	return (found != m_slot_options.end()) ? &found->second : nullptr;
}

::slot_option &emu_options::slot_option(std::string_view name)
{
	::slot_option *const found = find_slot_option(name);
	if (!found)
		throw options_error_exception("Unknown slot option '%s'", std::string(name));
	return *found;
}

const ::slot_option &emu_options::slot_option(std::string_view name) const
{
	const ::slot_option *const found = find_slot_option(name);
	if (!found)
		throw options_error_exception("Unknown slot option '%s'", std::string(name));
	return *found;
}

// Unlike slot_option(), this accepts a name that is not known yet, so a card can be chosen before
// the system is selected. The option made for it has no default card and no entry in the option
// set. With a system selected, the update that follows a changed card removes the option again if
// the configuration has no such slot.
void emu_options::set_slot_option(std::string_view name, std::string card)
{
	::slot_option *option = find_slot_option(name);
	if (!option)
		option = &m_slot_options.try_emplace(std::string(name), *this, nullptr).first->second;
	option->specify(std::move(card));
}

::image_option *emu_options::find_image_option(std::string_view device_name)
{
	// The key is the instance name of the device in the present configuration, not the canonical
	// name that the options are stored under.
	auto const found = m_image_options.find(device_name);
	return (found != m_image_options.end()) ? found->second : nullptr;
}

::image_option &emu_options::image_option(std::string_view device_name)
{
	::image_option *const found = find_image_option(device_name);
	if (!found)
		throw options_error_exception("Unknown image option '%s'", std::string(device_name));
	return *found;
}

const ::image_option &emu_options::image_option(std::string_view device_name) const
{
	auto const found = m_image_options.find(device_name);
	if (found == m_image_options.end())
		throw options_error_exception("Unknown image option '%s'", std::string(device_name));
	return *found->second;
}

// Without a system nothing is touched, so slots chosen by hand stay.
bool emu_options::add_and_remove_slot_options()
{
	if (!m_system)
		return false;
	bool changed = false;
	// Starts as the names of the known slots and loses those that the configuration still has.
	// What is left at the end are the slots to remove.
	std::unordered_set<std::string> existing;
	for (const auto &slot : m_slot_options)
		existing.insert(slot.first);

	if (m_system)
	{
		machine_config config(*m_system, *this);
		for (device_slot_interface &slot : device_interface_iterator<device_slot_interface>(config.root_device()))
		{
			// The first character of the tag is dropped to get the option name.
			// reevaluate_default_card_software() forms the name in the same way, and the two must
			// agree or its lookup finds nothing.
			std::string name(slot.device().tag() + 1);
			existing.erase(name);
			// A known slot keeps its option, and with it the card that was specified. As it does
			// not count as a change either, a second run over the same configuration returns
			// false, which is what lets the update loop come to rest.
			if (m_slot_options.count(name))
				continue;
			::slot_option &option = m_slot_options.try_emplace(name, *this, slot.default_option()).first->second;
			changed = true;
			// A fixed slot has an option, so that its card can be looked up by name, but no entry,
			// so it cannot be set from the command line or an INI file.
			if (slot.fixed())
				continue;
			if (!header_exists(SLOT_DEVICES_HEADER))
				add_header(SLOT_DEVICES_HEADER);
			add_entry(option.setup_option_entry(name.c_str()), SLOT_DEVICES_HEADER);
		}
	}

	for (const std::string &name : existing)
	{
		auto const found = m_slot_options.find(name);
		// The entry refers to the slot option, so it leaves the option set before the option is
		// erased. The loop runs over the separate set of names, which keeps erasing from the map
		// clear of the iteration.
		if (core_options::entry::shared_ptr const entry = found->second.option_entry().lock())
			remove_entry(*entry);
		m_slot_options.erase(found);
		changed = true;
	}
	return changed;
}

bool emu_options::add_and_remove_image_options()
{
	if (!m_system)
		return false;
	bool changed = false;
	std::unordered_set<std::string> existing;
	for (const auto &image : m_image_options_canonical)
		existing.insert(image.first);
	// This map is filled anew on each run because instance names depend on which devices are
	// present. It is emptied before options are erased below and then receives just the devices
	// found, so it keeps no pointer to an option that is on its way out.
	m_image_options.clear();

	if (m_system)
	{
		machine_config config(*m_system, *this);
		for (device_image_interface &image : device_interface_iterator<device_image_interface>(config.root_device()))
		{
			const std::string &canonical = image.canonical_instance_name();
			existing.erase(canonical);
			// Options are stored by canonical name, so an image that was specified stays with its
			// device from one run to the next, even if the instance name changes.
			auto found = m_image_options_canonical.find(canonical);
			if (found == m_image_options_canonical.end())
			{
				found = m_image_options_canonical.try_emplace(canonical, *this, canonical).first;
				changed = true;
				if (image.user_loadable())
				{
					const std::string &instance = image.instance_name();
					const std::string &brief = image.brief_instance_name();
					std::vector<std::string> names{ instance };
					if (brief != instance)
						names.push_back(brief);
					// The canonical form is added when it differs from the instance name. A lone
					// drive with instance name "floppydisk", brief name "flop" and canonical name
					// "floppydisk1" gets the names floppydisk, flop, floppydisk1 and flop1. When
					// canonical and instance name are the same, the first one or two names are
					// enough.
					if (canonical != instance)
					{
						names.push_back(canonical);
						if (brief != instance)
							names.push_back(brief + "1");
					}
					if (!header_exists(IMAGE_DEVICES_HEADER))
						add_header(IMAGE_DEVICES_HEADER);
					add_entry(found->second.setup_option_entry(std::move(names)), IMAGE_DEVICES_HEADER);
				}
			}
			// Done for devices that cannot be loaded by the user as well, so find_image_option()
			// knows them although they have no entry in the option set.
			m_image_options[image.instance_name()] = &found->second;
		}
	}

	for (const std::string &name : existing)
	{
		auto const found = m_image_options_canonical.find(name);
		if (core_options::entry::shared_ptr const entry = found->second.option_entry().lock())
			remove_entry(*entry);
		m_image_options_canonical.erase(found);
		changed = true;
	}
	return changed;
}

// Asks the slots which card their loaded image wants and stores a differing answer, one slot at a
// time. A stored answer may change the card in effect, which rebuilds the option maps and calls
// this function again from within. After each change the scan restarts with a fresh configuration,
// as the earlier one no longer matches the options.
void emu_options::reevaluate_default_card_software()
{
	if (!m_system)
		return;
	// The depth is a member because the recursion passes through slot_option and
	// update_slot_and_image_options() before it comes back here. Two slots that keep changing each
	// other's card would otherwise recurse until the stack ran out. The test comes before the
	// increment, so a call refused here has nothing to undo.
	if (m_reevaluate_depth >= MAX_REEVALUATE_DEPTH)
		throw options_error_exception("Slot options of system '%s' do not settle", m_system->name);
	++m_reevaluate_depth;
	try
	{
		for (bool again = true; again; )
		{
			again = false;
			::slot_option *differing = nullptr;
			std::string software;
			{
				machine_config const config(*m_system, *this);
				for (device_slot_interface &slot : device_interface_iterator<device_slot_interface>(config.root_device()))
				{
					::slot_option *const option = find_slot_option(slot.device().tag() + 1);
					if (!option)
						continue;
					software = get_default_card_software(slot);
					// Compared with the stored software card and not with value(), so a slot with
					// a card specified by hand also settles: its answer is stored once, and the
					// next scan finds no difference.
					if (software != option->default_card_software())
					{
						differing = option;
						break;
					}
				}
			}
			// the configuration is gone before the change rebuilds the option maps
			if (differing)
			{
				differing->set_default_card_software(std::move(software));
				again = true;
			}
		}
	}
	catch (...)
	{
		// The count goes down on the way out of a failure too. Otherwise a caller that catches the
		// error and carries on would start its next evaluation part of the way to the limit.
		--m_reevaluate_depth;
		throw;
	}
	--m_reevaluate_depth;
}

// Repeats until a pass adds and removes nothing. A card can bring further slots and media, and
// these can ask for other cards, so one pass is not enough. Without a system both steps report no
// change and this returns at once.
void emu_options::update_slot_and_image_options()
{
	for (;;)
	{
		bool changed = add_and_remove_slot_options();
		// The call stands on the left of the || so that it runs even when the slots have changed;
		// the other way round it would be skipped. Slots go first because the cards in them decide
		// which image devices the configuration contains.
		changed = add_and_remove_image_options() || changed;
		if (!changed)
			return;
		reevaluate_default_card_software();
	}
}

// Puts together what a slot device needs to choose a card by its image: the path, and a way to
// look up extra information by the file's hashes. A slot that takes no image, or whose image has
// no option yet, is asked with an empty path.
std::string emu_options::get_default_card_software(device_slot_interface &slot)
{
	std::string image_path;
	get_default_card_software_hook::get_hashfile_extrainfo_func get_hashfile_extrainfo;
	device_image_interface *image;
	if (slot.device().interface(image))
	{
		if (const ::image_option *const option = find_image_option(image->instance_name()))
			image_path = option->value();
		// Captures the image device by pointer, so the function must not be kept beyond the
		// configuration that owns the slot. It is set just for slots that are image devices; for
		// others the hook receives an empty function.
		get_hashfile_extrainfo = [image, this] (util::core_file &file, std::string &extrainfo)
		{
			util::hash_collection const hashes = image->calculate_hash_on_file(file);
			return hashfile_extrainfo(value(OPTION_HASHPATH), image->device().mconfig().gamedrv(), hashes, extrainfo);
		};
	}
	get_default_card_software_hook hook(image_path, std::move(get_hashfile_extrainfo));
	return slot.get_default_card_software(hook);
}

// For a command that works on one system, a single plain name also selects that system, which sets
// up its slot and image options when the option set supports them. A wildcard may stand for
// several systems and selects none, and so does a second argument. An unknown name throws from
// set_system_name().
void emu_options::command_argument_processed()
{
	const std::vector<std::string> &arguments = command_arguments();
	if ((arguments.size() != 1) || core_iswildstr(arguments.front().c_str()))
		return;

	static const char *const s_system_commands[] = { "listdevices", "listslots", "listmedia", "listsoftware" };
	for (const char *const verb : s_system_commands)
	{
		if (command() == verb)
		{
			set_system_name(arguments.front());
			return;
		}
	}
}
