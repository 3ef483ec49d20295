// The running machine: one run of one system. It makes every per-machine
// manager in a fixed order, starts the devices, runs time slices until an
// exit or a hard reset is asked for, and acts on requests between slices.
#ifndef VEXO_EMU_MACHINE_H
#define VEXO_EMU_MACHINE_H

#include "attotime.h"
#include "device/dimemory.h"

#include "coretypes.h"
#include "delegate.h"
#include "strformat.h"

#include <ctime>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class bookkeeping_manager;
class configuration_manager;
class crosshair_manager;
class debug_view_manager;
class debugger_manager;
class device_scheduler;
class device_t;
class emu_file;
class emu_options;
class emu_timer;
class image_manager;
class input_manager;
class ioport_manager;
class machine_config;
class machine_manager;
class memory_manager;
class network_manager;
class osd_interface;
class output_manager;
class parameters_manager;
class render_manager;
class resource_pool;
class rom_load_manager;
class save_manager;
class sound_manager;
class tilemap_manager;
class ui_input_manager;
class ui_manager;
class video_manager;
struct game_driver;

namespace emu_test { struct machine_access; }

constexpr u32 DEBUG_FLAG_ENABLED = 0x00000001;
constexpr u32 DEBUG_FLAG_CALL_HOOK = 0x00000002;
constexpr u32 DEBUG_FLAG_OSD_ENABLED = 0x00001000;

// where a machine is in its life
enum class machine_phase
{
	PREINIT = 0,
	INIT = 1,
	RESET = 2,
	RUNNING = 3,
	EXIT = 4
};

enum machine_notification
{
	MACHINE_NOTIFY_FRAME = 0,
	MACHINE_NOTIFY_RESET = 1,
	MACHINE_NOTIFY_PAUSE = 2,
	MACHINE_NOTIFY_RESUME = 3,
	MACHINE_NOTIFY_EXIT = 4,
	MACHINE_NOTIFY_COUNT = 5
};

using machine_notify_delegate = delegate<void ()>;


// The space handed to handlers when no bus is involved; every access to it
// is a fatal error.
DECLARE_DEVICE_TYPE(DUMMY_SPACE, dummy_space_device)

class dummy_space_device : public device_t, public device_memory_interface
{
public:
	dummy_space_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	u8 read(address_space &space, offs_t offset, u8 mem_mask);
	void write(address_space &space, offs_t offset, u8 data, u8 mem_mask);

protected:
	void device_start() override;
	space_config_vector memory_space_config() const override;

private:
	void dummy(address_map &map);

	const address_space_config m_space_config;
};

// A moment of calendar time, broken down in local time and in UTC.
struct system_time
{
	struct full_time
	{
		u8 second;
		u8 minute;
		u8 hour;
		u8 mday;     // 1-31
		u8 month;    // 0-11
		s32 year;    // the full year
		u8 weekday;  // 0 = Sunday
		u16 day;     // day of the year, 0-365
		u8 is_dst;   // the host's flag: positive, 0 or negative

		void set(const std::tm &t);
	};

	// the epoch
	system_time();
	explicit system_time(std::time_t t);
	void set(std::time_t t);

	std::time_t time;
	full_time local_time;
	full_time utc_time;
};

class running_machine
{
	friend class memory_manager;
	friend struct emu_test::machine_access;
	// lowers the sample rate when nothing will be heard, and resets the sound devices
	friend class sound_manager;

public:
	using logerror_callback = std::function<void (const char *)>;

	enum saveload_schedule
	{
		NONE = 0,
		SAVE = 1,
		LOAD = 2,
		// a rewind step asked for inside a device's run
		REWIND = 3,
		// a state in memory given inside a time slice
		LOAD_BUFFER = 4
	};

	class notifier_callback_item
	{
	public:
		explicit notifier_callback_item(machine_notify_delegate &&func) : m_func(std::move(func)) { }
		machine_notify_delegate m_func;
	};

	class logerror_callback_item
	{
	public:
		explicit logerror_callback_item(logerror_callback &&func) : m_func(std::move(func)) { }
		logerror_callback m_func;
	};

	// Raises the side-effect suppression count for its lifetime when asked to.
	class side_effects_disabler
	{
	public:
		side_effects_disabler(running_machine *machine, bool disable_se) : m_machine(machine), m_disable_se(disable_se)
		{
			if (m_disable_se)
				m_machine->disable_side_effects_count();
		}
		side_effects_disabler(const side_effects_disabler &) = delete;
		side_effects_disabler &operator=(const side_effects_disabler &) = delete;
		~side_effects_disabler()
		{
			if (m_disable_se)
				m_machine->enable_side_effects_count();
		}

	private:
		running_machine *m_machine;
		bool m_disable_se;
	};

	// binds every device of the tree to the machine; the managers come with start
	running_machine(const machine_config &config, machine_manager &manager);
	running_machine(const running_machine &) = delete;
	running_machine &operator=(const running_machine &) = delete;
	~running_machine();

	// the whole run; returns the process exit code
	int run(bool quiet);

	const machine_config &config() const { return m_config; }
	device_t &root_device() const;
	const game_driver &system() const { return m_system; }
	machine_manager &manager() const { return m_manager; }
	emu_options &options() const;
	osd_interface &osd() const;
	device_t *device(const char *tag) const;

	resource_pool &respool() const { return *m_respool; }
	device_scheduler &scheduler() const { return *m_scheduler; }
	save_manager &save() const { return *m_save; }
	memory_manager &memory() const { return *m_memory; }
	ioport_manager &ioport() const { return *m_ioport; }
	parameters_manager &parameters() const { return *m_parameters; }
	render_manager &render() const { return *m_render; }
	input_manager &input() const { return *m_input; }
	sound_manager &sound() const { return *m_sound; }
	video_manager &video() const { return *m_video; }
	network_manager &network() const { return *m_network; }
	bookkeeping_manager &bookkeeping() const { return *m_bookkeeping; }
	configuration_manager &configuration() const { return *m_configuration; }
	output_manager &output() const { return *m_output; }
	// null when the frontend made no UI
	ui_manager *ui() const { return m_ui; }
	ui_input_manager &ui_input() const { return *m_ui_input; }
	crosshair_manager &crosshair() const { return *m_crosshair; }
	image_manager &image() const { return *m_image; }
	rom_load_manager &rom_load() const { return *m_rom_load; }
	tilemap_manager &tilemap() const { return *m_tilemap; }
	// both null unless the debugger is enabled
	debug_view_manager *debug_view() const { return m_debug_view.get(); }
	debugger_manager *debugger() const { return m_debugger.get(); }

	// the dummy device's program space, valid once memory is initialised
	address_space &dummy_space() const;

	machine_phase phase() const { return m_current_phase; }
	// a machine that is starting, resetting or exiting counts as paused
	bool paused() const { return m_paused || (m_current_phase != machine_phase::RUNNING); }
	bool exit_pending() const { return m_exit_pending; }
	bool hard_reset_pending() const { return m_hard_reset_pending; }
	bool ui_active() const { return m_ui_active; }
	void set_ui_active(bool active) { m_ui_active = active; }
	const std::string &basename() const { return m_basename; }
	int sample_rate() const { return m_sample_rate; }
	bool save_or_load_pending() const { return !m_saveload_pending_file.empty() || (m_saveload_schedule == REWIND) || (m_saveload_schedule == LOAD_BUFFER); }
	bool scheduled_event_pending() const { return m_exit_pending || m_hard_reset_pending; }

	attotime time() const;

	// Reads that must not disturb the machine (the debugger's) raise the count while they run.
	bool side_effects_disabled() const { return m_side_effects_disabled != 0; }
	side_effects_disabler disable_side_effects(bool disable_se = true) { return side_effects_disabler(this, disable_se); }
	void disable_side_effects_count() { ++m_side_effects_disabled; }
	void enable_side_effects_count() { --m_side_effects_disabled; }

	// Notifiers and log callbacks are taken only while the machine starts.
	// Exit notifiers run latest first; the others in the order given.
	void add_notifier(machine_notification event, machine_notify_delegate callback, bool first = false);
	void call_notifiers(machine_notification which);
	void add_logerror_callback(logerror_callback callback);

	// the error log: nothing is formatted while no callback listens
	bool allow_logging() const { return !m_logerror_list.empty(); }
	void strlog(const char *text) const;
	template <typename Format, typename... Params>
	void logerror(Format &&fmt, Params &&...args)
	{
		if (allow_logging())
			vlogerror(util::make_format_argument_pack(std::forward<Format>(fmt), std::forward<Params>(args)...));
	}

	// a popup over the UI for (length / 40 + 2) seconds; no format clears it
	void popmessage() { popup_clear(); }
	template <typename Format, typename... Params>
	void popmessage(Format &&fmt, Params &&...args)
	{
		using format_type = std::decay_t<Format>;
		if constexpr (std::is_null_pointer_v<format_type>)
		{
			popup_clear();
		}
		else
		{
			if constexpr (std::is_pointer_v<format_type>)
			{
				if (!fmt)
					return popup_clear();
			}
			popup_message(util::make_format_argument_pack(std::forward<Format>(fmt), std::forward<Params>(args)...));
		}
	}

	// the executing CPU and its program counter, for messages
	std::string describe_context() const;
	void debug_break();

	// requests: they set flags, and the main loop acts on them between slices
	void schedule_exit();
	void schedule_hard_reset();
	void schedule_soft_reset();
	void schedule_save(std::string &&filename);
	void schedule_load(std::string &&filename);
	// At once; inside a time slice (the debugger's stop in an instruction
	// hook, a timer's callback) a save is still taken at once, while a load,
	// and a rewind step, waits for the slice to end, which a device's run
	// ends at the pass in progress.
	void immediate_save(const char *filename);
	void immediate_load(const char *filename);
	void pause();
	void resume();
	void toggle_pause();
	bool rewind_capture();
	bool rewind_step();
	void rewind_invalidate();
	// A state in memory, checked at once; inside a time slice (a device's
	// run, a timer's callback: a frame's script) it is loaded where the
	// slice ends, as a scheduled load is, so that nothing of the pass goes
	// on over it. False when the state is refused, and then nothing changes.
	bool buffer_load(const void *data, std::size_t size);

	// calendar time: the base time plus the whole emulated seconds run
	void base_datetime(system_time &systime);
	void current_datetime(system_time &systime);
	// sets every battery-backed real-time clock
	void set_rtc_datetime(const system_time &systime);
	// deterministic, and saved with the machine's state
	u32 rand();

	// Non-volatile contents: loaded once a run has started every device, and
	// saved at exit when "nvram_save" is on.
	void nvram_load();
	void nvram_save();
	std::string nvram_filename(device_t &device) const;

	// state file names: an absolute name as given, else <statename>/<name>.sta
	std::string compose_saveload_filename(std::string &&filename, const char **searchpath = nullptr);
	std::string get_statename(const char *option) const;
	// Names from outside the process (network clients) are taken only as
	// plain slot names, [A-Za-z0-9_-]{1,32}, which stay under the state folder.
	static bool is_plain_state_name(std::string_view name);

	// publishes "/api/machine" on an active HTTP server
	void export_http_api();

	u32 debug_flags;

private:
	void start();
	void start_all_devices();
	void set_sample_rate(int rate) { m_sample_rate = rate; }
	void reset_device(device_t &device);
	void reset_all_devices();
	void stop_all_devices();
	void presave_all_devices();
	void postload_all_devices();
	void resolve_pre_map_all();
	void resolve_post_map_all();

	void soft_reset(void *ptr = nullptr, s32 param = 0);
	void handle_saveload();
	void set_saveload_filename(std::string &&filename);
	void schedule_saveload(saveload_schedule type, std::string &&filename);
	void end_slice_for_load();
	void stop_debugger_after_load();

	// one pass of the main loop: a slice, or a frame while paused, then any save or load
	bool main_loop_continues() const
	{
		return (!m_hard_reset_pending && !m_exit_pending) || (m_saveload_schedule != NONE);
	}
	void main_loop_iteration();

	void vlogerror(const util::detail::format_argument_pack<std::ostream> &args);
	void logfile_callback(const char *buffer);
	void popup_clear() const;
	void popup_message(const util::detail::format_argument_pack<std::ostream> &args) const;

	// the declaration order is the construction order; destruction runs the other way
	std::unique_ptr<resource_pool> m_respool;
	u32 m_side_effects_disabled;
	const machine_config &m_config;
	const game_driver &m_system;
	machine_manager &m_manager;
	std::unique_ptr<render_manager> m_render;
	std::unique_ptr<input_manager> m_input;
	std::unique_ptr<sound_manager> m_sound;
	std::unique_ptr<video_manager> m_video;
	ui_manager *m_ui;
	std::unique_ptr<ui_input_manager> m_ui_input;
	std::unique_ptr<tilemap_manager> m_tilemap;
	std::unique_ptr<debug_view_manager> m_debug_view;
	std::unique_ptr<network_manager> m_network;
	std::unique_ptr<bookkeeping_manager> m_bookkeeping;
	std::unique_ptr<configuration_manager> m_configuration;
	std::unique_ptr<output_manager> m_output;
	std::unique_ptr<crosshair_manager> m_crosshair;
	std::unique_ptr<image_manager> m_image;
	std::unique_ptr<rom_load_manager> m_rom_load;
	std::unique_ptr<debugger_manager> m_debugger;
	machine_phase m_current_phase;
	bool m_paused;
	bool m_hard_reset_pending;
	bool m_exit_pending;
	emu_timer *m_soft_reset_timer;
	u32 m_rand_seed;
	bool m_ui_active;
	std::time_t m_base_time;
	std::string m_basename;
	int m_sample_rate;
	std::unique_ptr<emu_file> m_logfile;
	saveload_schedule m_saveload_schedule;
	attotime m_saveload_schedule_time;
	std::string m_saveload_pending_file;
	const char *m_saveload_searchpath;
	// kept at its size, so that a load every few frames allocates nothing
	std::vector<u8> m_saveload_pending_buffer;
	std::list<std::unique_ptr<notifier_callback_item> > m_notifier_list[MACHINE_NOTIFY_COUNT];
	std::vector<std::unique_ptr<logerror_callback_item> > m_logerror_list;
	std::unique_ptr<save_manager> m_save;
	std::unique_ptr<memory_manager> m_memory;
	std::unique_ptr<ioport_manager> m_ioport;
	std::unique_ptr<parameters_manager> m_parameters;
	std::unique_ptr<device_scheduler> m_scheduler;
	// made with the first error-log listener, so this header needs no stream
	std::unique_ptr<util::basic_ovectorstream<char, std::char_traits<char>, std::allocator<char> > > m_string_buffer;
	// destroyed first; not a node of the device tree
	std::unique_ptr<dummy_space_device> m_dummy_space;
};

#endif // VEXO_EMU_MACHINE_H
