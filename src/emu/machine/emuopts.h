// The emulator's options: one table of typed options every component reads
// by name, the positional system and software names, and the card chosen
// for each slot of the selected system.
#ifndef VEXO_EMU_EMUOPTS_H
#define VEXO_EMU_EMUOPTS_H

#include "options.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct game_driver;
class device_slot_interface;
class emu_options;

// Canonical option names: the first name of each row, without its range.
// The system and software names are the first two positional names.

// core configuration options
constexpr const char *OPTION_READCONFIG = "readconfig";
constexpr const char *OPTION_WRITECONFIG = "writeconfig";

// core search path options
constexpr const char *OPTION_HOMEPATH = "homepath";
constexpr const char *OPTION_MEDIAPATH = "rompath";
constexpr const char *OPTION_HASHPATH = "hashpath";
constexpr const char *OPTION_SAMPLEPATH = "samplepath";
constexpr const char *OPTION_ARTPATH = "artpath";
constexpr const char *OPTION_CTRLRPATH = "ctrlrpath";
constexpr const char *OPTION_INIPATH = "inipath";
constexpr const char *OPTION_FONTPATH = "fontpath";
constexpr const char *OPTION_CHEATPATH = "cheatpath";
constexpr const char *OPTION_CROSSHAIRPATH = "crosshairpath";
constexpr const char *OPTION_PLUGINSPATH = "pluginspath";
constexpr const char *OPTION_LANGUAGEPATH = "languagepath";
constexpr const char *OPTION_SWPATH = "swpath";

// core output directory options
constexpr const char *OPTION_CFG_DIRECTORY = "cfg_directory";
constexpr const char *OPTION_NVRAM_DIRECTORY = "nvram_directory";
constexpr const char *OPTION_INPUT_DIRECTORY = "input_directory";
constexpr const char *OPTION_STATE_DIRECTORY = "state_directory";
constexpr const char *OPTION_SNAPSHOT_DIRECTORY = "snapshot_directory";
constexpr const char *OPTION_DIFF_DIRECTORY = "diff_directory";
constexpr const char *OPTION_COMMENT_DIRECTORY = "comment_directory";

// core state/playback options
constexpr const char *OPTION_STATE = "state";
constexpr const char *OPTION_AUTOSAVE = "autosave";
constexpr const char *OPTION_REWIND = "rewind";
constexpr const char *OPTION_REWIND_CAPACITY = "rewind_capacity";
constexpr const char *OPTION_PLAYBACK = "playback";
constexpr const char *OPTION_RECORD = "record";
constexpr const char *OPTION_RECORD_TIMECODE = "record_timecode";
constexpr const char *OPTION_EXIT_AFTER_PLAYBACK = "exit_after_playback";
constexpr const char *OPTION_MNGWRITE = "mngwrite";
constexpr const char *OPTION_AVIWRITE = "aviwrite";
constexpr const char *OPTION_WAVWRITE = "wavwrite";
constexpr const char *OPTION_SNAPNAME = "snapname";
constexpr const char *OPTION_SNAPSIZE = "snapsize";
constexpr const char *OPTION_SNAPVIEW = "snapview";
constexpr const char *OPTION_SNAPBILINEAR = "snapbilinear";
constexpr const char *OPTION_STATENAME = "statename";
constexpr const char *OPTION_BURNIN = "burnin";

// core performance options
constexpr const char *OPTION_AUTOFRAMESKIP = "autoframeskip";
constexpr const char *OPTION_FRAMESKIP = "frameskip";
constexpr const char *OPTION_SECONDS_TO_RUN = "seconds_to_run";
constexpr const char *OPTION_THROTTLE = "throttle";
constexpr const char *OPTION_SLEEP = "sleep";
constexpr const char *OPTION_SPEED = "speed";
constexpr const char *OPTION_REFRESHSPEED = "refreshspeed";
constexpr const char *OPTION_LOWLATENCY = "lowlatency";

// core render options
constexpr const char *OPTION_KEEPASPECT = "keepaspect";
constexpr const char *OPTION_UNEVENSTRETCH = "unevenstretch";
constexpr const char *OPTION_UNEVENSTRETCHX = "unevenstretchx";
constexpr const char *OPTION_UNEVENSTRETCHY = "unevenstretchy";
constexpr const char *OPTION_AUTOSTRETCHXY = "autostretchxy";
constexpr const char *OPTION_INTOVERSCAN = "intoverscan";
constexpr const char *OPTION_INTSCALEX = "intscalex";
constexpr const char *OPTION_INTSCALEY = "intscaley";

// core rotation options
constexpr const char *OPTION_ROTATE = "rotate";
constexpr const char *OPTION_ROR = "ror";
constexpr const char *OPTION_ROL = "rol";
constexpr const char *OPTION_AUTOROR = "autoror";
constexpr const char *OPTION_AUTOROL = "autorol";
constexpr const char *OPTION_FLIPX = "flipx";
constexpr const char *OPTION_FLIPY = "flipy";

// core artwork options
constexpr const char *OPTION_ARTWORK_CROP = "artwork_crop";
constexpr const char *OPTION_FALLBACK_ARTWORK = "fallback_artwork";
constexpr const char *OPTION_OVERRIDE_ARTWORK = "override_artwork";

// core screen options
constexpr const char *OPTION_BRIGHTNESS = "brightness";
constexpr const char *OPTION_CONTRAST = "contrast";
constexpr const char *OPTION_GAMMA = "gamma";
constexpr const char *OPTION_PAUSE_BRIGHTNESS = "pause_brightness";
constexpr const char *OPTION_EFFECT = "effect";

// core vector options
constexpr const char *OPTION_BEAM_WIDTH_MIN = "beam_width_min";
constexpr const char *OPTION_BEAM_WIDTH_MAX = "beam_width_max";
constexpr const char *OPTION_BEAM_INTENSITY_WEIGHT = "beam_intensity_weight";
constexpr const char *OPTION_FLICKER = "flicker";

// core sound options
constexpr const char *OPTION_SAMPLERATE = "samplerate";
constexpr const char *OPTION_SAMPLES = "samples";
constexpr const char *OPTION_VOLUME = "volume";

// core input options
constexpr const char *OPTION_COIN_LOCKOUT = "coin_lockout";
constexpr const char *OPTION_CTRLR = "ctrlr";
constexpr const char *OPTION_MOUSE = "mouse";
constexpr const char *OPTION_JOYSTICK = "joystick";
constexpr const char *OPTION_LIGHTGUN = "lightgun";
constexpr const char *OPTION_MULTIKEYBOARD = "multikeyboard";
constexpr const char *OPTION_MULTIMOUSE = "multimouse";
constexpr const char *OPTION_STEADYKEY = "steadykey";
constexpr const char *OPTION_UI_ACTIVE = "ui_active";
constexpr const char *OPTION_OFFSCREEN_RELOAD = "offscreen_reload";
constexpr const char *OPTION_JOYSTICK_MAP = "joystick_map";
constexpr const char *OPTION_JOYSTICK_DEADZONE = "joystick_deadzone";
constexpr const char *OPTION_JOYSTICK_SATURATION = "joystick_saturation";
constexpr const char *OPTION_NATURAL_KEYBOARD = "natural";
constexpr const char *OPTION_JOYSTICK_CONTRADICTORY = "joystick_contradictory";
constexpr const char *OPTION_COIN_IMPULSE = "coin_impulse";

// core input automatic enable options
constexpr const char *OPTION_PADDLE_DEVICE = "paddle_device";
constexpr const char *OPTION_ADSTICK_DEVICE = "adstick_device";
constexpr const char *OPTION_PEDAL_DEVICE = "pedal_device";
constexpr const char *OPTION_DIAL_DEVICE = "dial_device";
constexpr const char *OPTION_TRACKBALL_DEVICE = "trackball_device";
constexpr const char *OPTION_LIGHTGUN_DEVICE = "lightgun_device";
constexpr const char *OPTION_POSITIONAL_DEVICE = "positional_device";
constexpr const char *OPTION_MOUSE_DEVICE = "mouse_device";

// core debugging options
constexpr const char *OPTION_VERBOSE = "verbose";
constexpr const char *OPTION_LOG = "log";
constexpr const char *OPTION_OSLOG = "oslog";
constexpr const char *OPTION_DEBUG = "debug";
constexpr const char *OPTION_UPDATEINPAUSE = "update_in_pause";
constexpr const char *OPTION_DEBUGSCRIPT = "debugscript";

// core comm options
constexpr const char *OPTION_COMM_LOCAL_HOST = "comm_localhost";
constexpr const char *OPTION_COMM_LOCAL_PORT = "comm_localport";
constexpr const char *OPTION_COMM_REMOTE_HOST = "comm_remotehost";
constexpr const char *OPTION_COMM_REMOTE_PORT = "comm_remoteport";
constexpr const char *OPTION_COMM_FRAME_SYNC = "comm_framesync";

// core misc options
constexpr const char *OPTION_DRC = "drc";
constexpr const char *OPTION_DRC_USE_C = "drc_use_c";
constexpr const char *OPTION_DRC_LOG_UML = "drc_log_uml";
constexpr const char *OPTION_DRC_LOG_NATIVE = "drc_log_native";
constexpr const char *OPTION_BIOS = "bios";
constexpr const char *OPTION_CHEAT = "cheat";
constexpr const char *OPTION_SKIP_GAMEINFO = "skip_gameinfo";
constexpr const char *OPTION_UI_FONT = "uifont";
constexpr const char *OPTION_UI = "ui";
constexpr const char *OPTION_RAMSIZE = "ramsize";
constexpr const char *OPTION_CONFIRM_QUIT = "confirm_quit";
constexpr const char *OPTION_UI_MOUSE = "ui_mouse";
constexpr const char *OPTION_LANGUAGE = "language";
constexpr const char *OPTION_NVRAM_SAVE = "nvram_save";

// scripting options
constexpr const char *OPTION_AUTOBOOT_COMMAND = "autoboot_command";
constexpr const char *OPTION_AUTOBOOT_DELAY = "autoboot_delay";
constexpr const char *OPTION_AUTOBOOT_SCRIPT = "autoboot_script";
constexpr const char *OPTION_CONSOLE = "console";
constexpr const char *OPTION_PLUGINS = "plugins";
constexpr const char *OPTION_PLUGIN = "plugin";
constexpr const char *OPTION_NO_PLUGIN = "noplugin";

// HTTP server options
constexpr const char *OPTION_HTTP = "http";
constexpr const char *OPTION_HTTP_PORT = "http_port";
constexpr const char *OPTION_HTTP_ROOT = "http_root";


// The card in one slot of the selected system.
class slot_option
{
public:
	// default_card is the slot's own default; null or empty for none
	slot_option(emu_options &host, const char *default_card);
	slot_option(const slot_option &) = delete;
	slot_option &operator=(const slot_option &) = delete;

	// The card in force: the one the user named, else the one the mounted
	// media asks for, else the slot's default. Empty means no card.
	const std::string &value() const;
	// What the user gave, ",bios=" and the BIOS included; empty when the
	// user gave nothing.
	std::string specified_value() const;

	bool specified() const { return m_specified; }
	const std::string &specified_bios() const { return m_specified_bios; }
	const std::string &default_card_software() const { return m_default_card_software; }
	const std::string &default_value() const { return m_default_value; }
	// the option set's entry; none for a fixed slot
	const core_options::entry::weak_ptr &option_entry() const { return m_entry; }

	// "card" or "card,bios=name"; a text without ",bios=" clears the BIOS.
	// Raising the priority keeps later INI values from replacing the card.
	void specify(std::string &&text, bool raise_priority = true);
	void specify(const std::string &text, bool raise_priority = true);
	// keeps the card in force as the user's and sets its BIOS
	void set_bios(std::string &&text);
	void set_default_card_software(std::string &&software);

	core_options::entry::shared_ptr setup_option_entry(const char *name);

private:
	void possibly_changed(const std::string &old_value);

	emu_options &m_host;
	bool m_specified;
	std::string m_specified_value;
	std::string m_specified_bios;
	std::string m_default_card_software;
	std::string m_default_value;
	core_options::entry::weak_ptr m_entry;
};


// What is mounted in one media device of the selected system, keyed by the
// device's canonical instance name.
class image_option
{
public:
	image_option(emu_options &host, const std::string &canonical_instance_name);
	image_option(const image_option &) = delete;
	image_option &operator=(const image_option &) = delete;

	// a file path or a software identifier; empty for nothing
	const std::string &value() const { return m_value; }
	const std::string &canonical_instance_name() const { return m_canonical_instance_name; }
	// none for a device the user cannot load
	const core_options::entry::weak_ptr &option_entry() const { return m_entry; }

	void specify(const std::string &value, bool raise_priority = true);
	void specify(std::string &&value, bool raise_priority = true);

	core_options::entry::shared_ptr setup_option_entry(std::vector<std::string> &&names);

private:
	emu_options &m_host;
	std::string m_canonical_instance_name;
	std::string m_value;
	core_options::entry::weak_ptr m_entry;
};


class emu_options : public core_options
{
public:
	enum class option_support : int
	{
		with_system_and_software = 0,   // the main set and its working copies
		with_system_only = 1,           // the early pass that looks for "hashpath"
		general_only = 2                // the copy written as the main INI file
	};

	enum ui_option : int
	{
		UI_CABINET = 0,
		UI_SIMPLE = 1
	};

	// the two positional rows, the options under their headers, the end row
	static const options_entry s_option_entries[];

	explicit emu_options(option_support support = option_support::with_system_and_software);
	~emu_options() override;

	option_support support() const { return m_support; }

	// the system
	const game_driver *selected_system() const { return m_system; }
	// the selected system's short name; "" when none is selected
	const char *system_name() const;
	// the last name asked for, also when it named no system
	const std::string &requested_system_name() const { return m_requested_system_name; }
	const std::string &software_name() const { return m_software_name; }

	// Selects the system whose short name is the base name of name (a path
	// to an archive named after the system does); "" selects none. Throws
	// options_error_exception "Unknown system '%s'" and keeps the previous
	// system when no system has that name.
	void set_system_name(std::string &&name);
	void set_system_name(const std::string &name);
	// Resolves the identifier through the system's software lists into
	// image and slot values, then keeps it as the software name.
	void set_software(std::string &&identifier);

	// what a software identifier asks of the slots and the media devices
	struct software_options
	{
		std::unordered_map<std::string, std::string> slot;   // slot name to card
		std::unordered_map<std::string, std::string> image;  // instance name to "list:software:part"
	};
	software_options evaluate_initial_softlist_options(const std::string &software_identifier);

	// slots, by the slot device's tag without its leading ':'
	::slot_option *find_slot_option(std::string_view name);
	const ::slot_option *find_slot_option(std::string_view name) const;
	// these require the slot option to exist; options_error_exception otherwise
	::slot_option &slot_option(std::string_view name);
	const ::slot_option &slot_option(std::string_view name) const;
	// Chooses a card as the user does, making the slot's option first when
	// it has none yet.
	void set_slot_option(std::string_view name, std::string card);

	// media, by the device's current instance name, which must exist
	::image_option &image_option(std::string_view device_name);
	const ::image_option &image_option(std::string_view device_name) const;
	::image_option *find_image_option(std::string_view device_name);

	// Each builds the selected system's configuration, so keep them off
	// paths that run per frame. True when options came or went.
	bool add_and_remove_slot_options();
	bool add_and_remove_image_options();
	void reevaluate_default_card_software();
	// both of the above until a pass changes nothing
	void update_slot_and_image_options();
	// the card the media mounted on the slot's device asks for
	std::string get_default_card_software(device_slot_interface &slot);

	// cached values, kept current by the options' change handlers
	int coin_impulse() const { return m_coin_impulse; }
	bool joystick_contradictory() const { return m_joystick_contradictory; }
	bool sleep() const { return m_sleep; }
	bool refresh_speed() const { return m_refresh_speed; }
	ui_option ui() const { return m_ui; }

	// typed readers of the options the machine and the video core read
	const char *media_path() const { return value(OPTION_MEDIAPATH); }
	const char *art_path() const { return value(OPTION_ARTPATH); }
	const char *ctrlr_path() const { return value(OPTION_CTRLRPATH); }
	const char *cfg_directory() const { return value(OPTION_CFG_DIRECTORY); }
	const char *nvram_directory() const { return text_value(OPTION_NVRAM_DIRECTORY); }
	const char *state_directory() const { return value(OPTION_STATE_DIRECTORY); }
	const char *snapshot_directory() const { return value(OPTION_SNAPSHOT_DIRECTORY); }
	bool autosave() const { return bool_value(OPTION_AUTOSAVE); }
	bool rewind() const { return bool_value(OPTION_REWIND); }
	int rewind_capacity() const { return int_value(OPTION_REWIND_CAPACITY); }
	const char *snap_name() const { return value(OPTION_SNAPNAME); }
	const char *snap_size() const { return value(OPTION_SNAPSIZE); }
	const char *snap_view() const { return value(OPTION_SNAPVIEW); }
	bool snap_bilinear() const { return bool_value(OPTION_SNAPBILINEAR); }
	const char *state_name() const { return value(OPTION_STATENAME); }
	bool burnin() const { return bool_value(OPTION_BURNIN); }
	bool auto_frameskip() const { return bool_value(OPTION_AUTOFRAMESKIP); }
	int frameskip() const { return int_value(OPTION_FRAMESKIP); }
	int seconds_to_run() const { return int_value(OPTION_SECONDS_TO_RUN); }
	bool throttle() const { return bool_value(OPTION_THROTTLE); }
	float speed() const { return float_value(OPTION_SPEED); }
	bool low_latency() const { return bool_value(OPTION_LOWLATENCY); }
	const char *effect() const { return value(OPTION_EFFECT); }
	float beam_width_min() const { return float_value(OPTION_BEAM_WIDTH_MIN); }
	float beam_width_max() const { return float_value(OPTION_BEAM_WIDTH_MAX); }
	float beam_intensity_weight() const { return float_value(OPTION_BEAM_INTENSITY_WEIGHT); }
	float flicker() const { return float_value(OPTION_FLICKER); }
	int sample_rate() const { return int_value(OPTION_SAMPLERATE); }
	const char *ctrlr() const { return value(OPTION_CTRLR); }
	bool ui_active() const { return bool_value(OPTION_UI_ACTIVE); }
	bool log() const { return bool_value(OPTION_LOG); }
	bool debug() const { return bool_value(OPTION_DEBUG); }
	bool update_in_pause() const { return bool_value(OPTION_UPDATEINPAUSE); }
	bool nvram_save() const { return bool_value(OPTION_NVRAM_SAVE); }
	bool http() const { return bool_value(OPTION_HTTP); }
	int http_port() const { return int_value(OPTION_HTTP_PORT); }
	const char *http_root() const { return value(OPTION_HTTP_ROOT); }

protected:
	// selects the system early for the commands that list a system's parts
	void command_argument_processed() override;

private:
	struct slot_name_hash
	{
		using is_transparent = void;
		std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
	};
	using slot_option_map = std::unordered_map<std::string, ::slot_option, slot_name_hash, std::equal_to<> >;
	using image_option_map = std::unordered_map<std::string, ::image_option, slot_name_hash, std::equal_to<> >;
	using image_name_map = std::unordered_map<std::string, ::image_option *, slot_name_hash, std::equal_to<> >;

	bool bool_value(const char *name) const { return int_value(name) != 0; }
	const char *text_value(const char *name) const { const char *const text = value(name); return text ? text : ""; }

	option_support m_support;
	const game_driver *m_system;
	slot_option_map m_slot_options;
	image_option_map m_image_options_canonical;
	image_name_map m_image_options;
	// the depth of default card software passes, bounded against slots that never settle
	int m_reevaluate_depth = 0;
	int m_coin_impulse;
	bool m_joystick_contradictory;
	bool m_sleep;
	bool m_refresh_speed;
	ui_option m_ui;
	std::string m_requested_system_name;
	std::string m_software_name;
};

#endif // VEXO_EMU_EMUOPTS_H
