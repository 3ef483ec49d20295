// The running machine: construction, start-up, the main loop and requests,
// notifiers and logging, calendar time and the dummy address space.
#include "machine.h"

#include "bookkeeping.h"
#include "config.h"
#include "debug/debugcon.h"
#include "debug/debugcpu.h"
#include "debug/debugger.h"
#include "debug/debugvw.h"
#include "device/devcpu.h"
#include "device/device.h"
#include "device/diexec.h"
#include "device/diimage.h"
#include "device/dinvram.h"
#include "device/dirtc.h"
#include "device/distate.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emualloc.h"
#include "emuopts.h"
#include "fileio.h"
#include "http/http.h"
#include "http/machdesc.h"
#include "input/input.h"
#include "input/ioport.h"
#include "input/uiinput.h"
#include "main.h"
#include "media/image.h"
#include "media/imagetoken.h"
#include "media/romload.h"
#include "memory/emumem.h"
#include "network.h"
#include "output.h"
#include "parameters.h"
#include "render/crsshair.h"
#include "render/render.h"
#include "replacefile.h"
#include "rewind.h"
#include "save.h"
#include "schedule.h"
#include "sound/sound.h"
#include "ui/uimain.h"
#include "video/tilemap.h"
#include "video/video.h"

#include "osdcore.h"
#include "osdepend.h"
#include "osdexit.h"

#include "archive.h"
#include "invariant.h"
#include "tagmap.h"
#include "vecstream.h"

#include <cxxabi.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// why a state file that opened could not be loaded
const char *state_error_text(save_error error)
{
	switch (error)
	{
	case STATERR_ILLEGAL_REGISTRATIONS: return "the machine registered its state illegally";
	case STATERR_INVALID_HEADER: return "not a state of this machine (invalid header)";
	case STATERR_READ_ERROR: return "read error (the file is likely damaged)";
	default: return "unknown error";
	}
}

} // anonymous namespace

void system_time::full_time::set(const std::tm &t)
{
	second = u8(t.tm_sec);
	minute = u8(t.tm_min);
	hour = u8(t.tm_hour);
	mday = u8(t.tm_mday);
	month = u8(t.tm_mon);
	year = t.tm_year + 1900;
	weekday = u8(t.tm_wday);
	day = u16(t.tm_yday);
	is_dst = u8(t.tm_isdst);
}

system_time::system_time()
{
	set(0);
}

system_time::system_time(std::time_t t)
{
	set(t);
}

void system_time::set(std::time_t t)
{
	time = t;
	std::tm parts{};
	localtime_r(&t, &parts);
	local_time.set(parts);
	parts = std::tm{};
	gmtime_r(&t, &parts);
	utc_time.set(parts);
}

namespace {

constexpr u32 RAND_SEED_START = 0x9d14abd7;
constexpr int EXIT_CODE_FATAL = 3;

const char *option_text(const core_options &options, const char *name)
{
	const char *const text = options.value(name);
	return text ? text : "";
}

// the type information's name, demangled, without a leading '*'
std::string readable_type_name(const std::type_info &type)
{
	const char *name = type.name();
	if (*name == '*')
		++name;
	int status = -1;
	std::unique_ptr<char, void (*)(void *)> const demangled(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
	return ((status == 0) && demangled) ? std::string(demangled.get()) : std::string(name);
}

// Says the exception being handled and gives the run's exit code for it.
int report_current_exception()
{
	try
	{
		throw;
	}
	catch (emu_fatalerror &fatal)
	{
		osd_printf_error("Fatal error: %s\n", fatal.what());
		return fatal.exit_code() ? fatal.exit_code() : EXIT_CODE_FATAL;
	}
	catch (emu_exception &)
	{
		osd_printf_error("Caught unhandled emulator exception\n");
	}
	catch (binding_type_exception &btex)
	{
		osd_printf_error("Error performing a late bind of type %s to %s\n",
				readable_type_name(btex.actual_type()), readable_type_name(btex.target_type()));
	}
	catch (tag_add_exception &aex)
	{
		osd_printf_error("Tag '%s' already exists in tagged map\n", aex.tag());
	}
	catch (std::exception &ex)
	{
		osd_printf_error("Caught unhandled %s exception: %s\n", readable_type_name(typeid(ex)), ex.what());
	}
	catch (...)
	{
		osd_printf_error("Caught unhandled exception\n");
	}
	return EXIT_CODE_FATAL;
}

// One step of the exit: its failure is said and kept as the exit code, and
// the steps after it still write their files.
template <typename Step>
void exit_step(int &error, Step &&step)
{
	try
	{
		step();
	}
	catch (...)
	{
		int const code = report_current_exception();
		if (!error)
			error = code;
	}
}

} // anonymous namespace


//**************************************************************************
//  CONSTRUCTION AND START-UP
//**************************************************************************

running_machine::running_machine(const machine_config &config, machine_manager &manager)
	: debug_flags(0)
	, m_respool(std::make_unique<resource_pool>(193))
	, m_side_effects_disabled(0)
	, m_config(config)
	, m_system(config.gamedrv())
	, m_manager(manager)
	, m_ui(nullptr)
	, m_current_phase(machine_phase::PREINIT)
	, m_paused(false)
	, m_hard_reset_pending(false)
	, m_exit_pending(false)
	, m_soft_reset_timer(nullptr)
	, m_rand_seed(RAND_SEED_START)
	, m_ui_active(config.options().int_value(OPTION_UI_ACTIVE) != 0)
	, m_base_time(0)
	, m_basename(config.gamedrv().name)
	, m_sample_rate(config.options().sample_rate())
	, m_saveload_schedule(NONE)
	, m_saveload_schedule_time(attotime::zero)
	, m_saveload_searchpath(nullptr)
	, m_save(std::make_unique<save_manager>(*this))
	, m_memory(std::make_unique<memory_manager>(*this))
	, m_ioport(std::make_unique<ioport_manager>(*this))
	, m_parameters(std::make_unique<parameters_manager>(*this))
	, m_scheduler(std::make_unique<device_scheduler>(*this))
{
	// a member of the machine, not a subdevice of the root
	std::unique_ptr<device_t> dummy = DUMMY_SPACE.create(config, "dummy_space", &config.root_device(), 0);
	m_dummy_space.reset(static_cast<dummy_space_device *>(dummy.release()));
	m_dummy_space->set_machine(*this);
	m_dummy_space->config_complete();

	for (device_t &device : device_iterator(root_device()))
		device.set_machine(*this);

	if (options().debug())
		debug_flags = DEBUG_FLAG_ENABLED | DEBUG_FLAG_CALL_HOOK | DEBUG_FLAG_OSD_ENABLED;
}

// Destruction follows the members in reverse; the devices were stopped by
// the exit notifiers, and the UI belongs to whoever made it.
running_machine::~running_machine() = default;

device_t &running_machine::root_device() const
{
	return m_config.root_device();
}

emu_options &running_machine::options() const
{
	return m_config.options();
}

osd_interface &running_machine::osd() const
{
	return m_manager.osd();
}

device_t *running_machine::device(const char *tag) const
{
	return root_device().subdevice(tag);
}

address_space &running_machine::dummy_space() const
{
	VEXO_ASSERT(m_memory->initialized(), "the dummy space exists once memory is initialised");
	return m_dummy_space->space(AS_PROGRAM);
}

attotime running_machine::time() const
{
	return m_scheduler->time();
}

namespace {

// One file given to two writers, or to a reader and a writer, would end as
// neither's: refused before anything is opened.
void check_distinct_file_options(const emu_options &options)
{
	struct file_option { const char *name; const char *folder; };
	file_option const files[] = {
		{ OPTION_PLAYBACK, options.value(OPTION_INPUT_DIRECTORY) },
		{ OPTION_RECORD, options.value(OPTION_INPUT_DIRECTORY) },
		{ OPTION_MNGWRITE, options.value(OPTION_SNAPSHOT_DIRECTORY) },
		{ OPTION_AVIWRITE, options.value(OPTION_SNAPSHOT_DIRECTORY) },
		{ OPTION_WAVWRITE, "" } };
	std::vector<std::pair<const char *, std::string> > named;
	for (const file_option &file : files)
	{
		const char *const value = options.value(file.name);
		if (!value || !*value)
			continue;
		// the first folder of the search path is where the file is made
		std::string folder;
		path_iterator(file_searchpath(value, file.folder)).next(folder);
		std::string const joined = folder.empty() ? std::string(value) : (folder + "/" + value);
		std::string full;
		if (osd_get_full_path(full, joined) != osd_file::error::NONE)
			full = joined;
		for (const auto &[other, other_full] : named)
		{
			if (other_full == full)
				throw emu_fatalerror("Options -%s and -%s both name the file %s: give each its own file\n", other, file.name, full);
		}
		named.emplace_back(file.name, std::move(full));
	}
}

} // anonymous namespace

void running_machine::start()
{
	check_distinct_file_options(options());
	m_configuration = std::make_unique<configuration_manager>(*this);
	m_input = std::make_unique<input_manager>(*this);
	m_output = std::make_unique<output_manager>(*this);
	m_render = std::make_unique<render_manager>(*this);
	m_bookkeeping = std::make_unique<bookkeeping_manager>(*this);
	m_soft_reset_timer = m_scheduler->timer_alloc(timer_expired_delegate(FUNC(running_machine::soft_reset), this));
	m_ui_input = std::make_unique<ui_input_manager>(*this);
	osd().init(*this);
	m_video = std::make_unique<video_manager>(*this);
	m_ui = m_manager.create_ui(*this);

	// input playback may give the clocks a base time of its own
	m_base_time = std::time(nullptr);
	std::time_t const playback_base = m_ioport->initialize();
	if (playback_base != 0)
		m_base_time = playback_base;

	m_sound = std::make_unique<sound_manager>(*this);
	resolve_pre_map_all();
	m_rom_load = std::make_unique<rom_load_manager>(*this);
	m_memory->initialize();
	m_save->save_memory(nullptr, "global", nullptr, 0, "m_rand_seed", &m_rand_seed, sizeof(m_rand_seed), 1, 1, 0);
	m_image = std::make_unique<image_manager>(*this);
	m_tilemap = std::make_unique<tilemap_manager>(*this);
	m_crosshair = std::make_unique<crosshair_manager>(*this);
	m_network = std::make_unique<network_manager>(*this);
	if (debug_flags & DEBUG_FLAG_ENABLED)
	{
		m_debug_view = std::make_unique<debug_view_manager>(*this);
		m_debugger = std::make_unique<debugger_manager>(*this);
		// sourced once the debugger is whole: a script that is not there
		// ends the start, and the console's exit notifier must still have
		// its console. A hard reset does not run it again: one in the script
		// would start the machine over for ever.
		const char *const script = options().value(OPTION_DEBUGSCRIPT);
		if (script && *script && m_manager.first_run())
			m_debugger->console().source_script(script);
	}
	m_manager.create_custom(*this);
	resolve_post_map_all();

	// exit notifiers run latest first: whatever registers from here on shuts down before the devices stop
	add_notifier(MACHINE_NOTIFY_RESET, machine_notify_delegate(&running_machine::reset_all_devices, this));
	add_notifier(MACHINE_NOTIFY_EXIT, machine_notify_delegate(&running_machine::stop_all_devices, this));
	m_save->register_presave(save_prepost_delegate(FUNC(running_machine::presave_all_devices), this));
	start_all_devices();
	m_save->register_postload(save_prepost_delegate(FUNC(running_machine::postload_all_devices), this));
	m_output->register_save();
	m_render->resolve_tags();
	m_manager.load_cheatfiles(*this);

	const char *const mngwrite = option_text(options(), OPTION_MNGWRITE);
	if (*mngwrite)
		m_video->begin_recording(mngwrite, movie_recording::format::MNG);
	const char *const aviwrite = option_text(options(), OPTION_AVIWRITE);
	if (*aviwrite)
		m_video->begin_recording(aviwrite, movie_recording::format::AVI);

	// the exit's save and this load both follow the records' flag
	bool const autosave = options().autosave() && (m_system.flags & machine_flags::SUPPORTS_SAVE);
	if (options().autosave() && !autosave)
		osd_printf_warning("Option \"autosave\" does nothing here: the records of %s do not mark its save states as supported\n", m_system.name);
	const char *const state = option_text(options(), OPTION_STATE);
	if (*state)
		schedule_load(state);
	else if (autosave)
		schedule_load("auto");

	m_manager.update_machine();
}

void running_machine::resolve_pre_map_all()
{
	for (device_t &device : device_iterator(root_device()))
		device.resolve_pre_map();
}

void running_machine::resolve_post_map_all()
{
	for (device_t &device : device_iterator(root_device()))
		device.resolve_post_map();
}

void running_machine::start_all_devices()
{
	if (!m_dummy_space->started())
		m_dummy_space->start();

	int last_failed = -1;
	for (;;)
	{
		int failed = 0;
		for (device_t &device : device_iterator(root_device()))
		{
			if (device.started())
				continue;
			if (!device.has_running_machine())
				device.set_machine(*this);
			osd_printf_verbose("Starting %s '%s'\n", device.name(), device.tag());
			try
			{
				device.start();
			}
			catch (device_missing_dependencies &)
			{
				osd_printf_verbose("  (missing dependencies; rescheduling)\n");
				++failed;
			}
		}
		if (!failed)
			return;
		if (failed == last_failed)
			throw emu_fatalerror("Circular dependency in device startup!");
		last_failed = failed;
	}
}

void running_machine::reset_all_devices()
{
	root_device().reset();
}

void running_machine::reset_device(device_t &device)
{
	device.reset();
}

void running_machine::presave_all_devices()
{
	for (device_t &device : device_iterator(root_device()))
		device.pre_save();
}

void running_machine::postload_all_devices()
{
	for (device_t &device : device_iterator(root_device()))
		device.post_load();
}

void running_machine::stop_all_devices()
{
	if (debug_flags & DEBUG_FLAG_ENABLED)
		m_debugger->cpu().comment_save();
	for (device_t &device : device_iterator(root_device()))
		device.stop();
}


//**************************************************************************
//  THE RUN AND ITS MAIN LOOP
//**************************************************************************

int running_machine::run(bool quiet)
{
	// A second exit signal waits for this run's files: the recordings closed
	// by the exit notifiers, the NVRAM, the configuration and the log.
	osd_exit_hold const files;
	int error = 0;
	http_manager *const http = m_manager.http();
	if (http)
		http->clear();
	m_current_phase = machine_phase::INIT;

	try
	{
		if (options().log() && !quiet)
		{
			m_logfile = std::make_unique<emu_file>(OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS);
			errno = 0;
			if (m_logfile->open("error.log") != osd_file::error::NONE)
			{
				osd_printf_error("Could not open the error log %s\n", open_failure_text(*m_logfile));
				throw emu_fatalerror("running_machine::run: unable to open log file");
			}
			add_logerror_callback([this] (const char *buffer) { logfile_callback(buffer); });
		}

		start();

		m_manager.before_load_settings(*this);
		m_configuration->load_settings();
		// after the settings, since loading them may make devices with timers
		m_save->allow_registration(false);
		nvram_load();
		// may overwrite clock registers the NVRAM just restored
		set_rtc_datetime(system_time(m_base_time));
		m_sound->ui_mute(false);
		if (!quiet)
			m_sound->start_recording();
		m_manager.ui_initialize(*this);

		soft_reset();
		if (m_saveload_schedule != NONE)
			handle_saveload();
		export_http_api();
		// a hard reset asked for while starting is dropped; an exit is not
		m_hard_reset_pending = false;

		while (main_loop_continues())
			main_loop_iteration();

		if (http)
			http->clear();
		m_current_phase = machine_phase::EXIT;
		m_sound->ui_mute(true);
	}
	catch (...)
	{
		error = report_current_exception();
	}

	// after a failure of the run itself its state is not worth keeping
	if (!error)
	{
		exit_step(error, [this] { nvram_save(); });
		exit_step(error, [this] { m_configuration->save_settings(); });
	}

	// Also after an exception: a handler left registered would point at this
	// machine once the frontend has destroyed it.
	if (http)
		http->clear();
	m_current_phase = machine_phase::EXIT;
	// every notifier closes files of its own (recordings, the debugger's comments)
	for (const std::unique_ptr<notifier_callback_item> &item : m_notifier_list[MACHINE_NOTIFY_EXIT])
		exit_step(error, [&item] { item->m_func(); });
	util::archive_file::cache_clear();
	m_logfile.reset();
	return error;
}

void running_machine::main_loop_iteration()
{
	if (!m_paused)
		m_scheduler->timeslice();
	else
		m_video->frame_update(false);
	if (m_saveload_schedule != NONE)
		handle_saveload();
}

void running_machine::schedule_exit()
{
	m_exit_pending = true;
	m_scheduler->eat_all_cycles();
	if (options().autosave() && (m_system.flags & machine_flags::SUPPORTS_SAVE) && (time() > attotime::zero))
		schedule_save("auto");
}

void running_machine::schedule_hard_reset()
{
	m_hard_reset_pending = true;
	m_scheduler->eat_all_cycles();
}

void running_machine::schedule_soft_reset()
{
	m_soft_reset_timer->adjust(attotime::zero);
	resume();
	m_scheduler->eat_all_cycles();
}

void running_machine::soft_reset(void *ptr, s32 param)
{
	(void)ptr;
	(void)param;
	logerror("Soft reset\n");
	m_current_phase = machine_phase::RESET;
	call_notifiers(MACHINE_NOTIFY_RESET);
	m_current_phase = machine_phase::RUNNING;
}

void running_machine::schedule_saveload(saveload_schedule type, std::string &&filename)
{
	set_saveload_filename(std::move(filename));
	m_saveload_schedule = type;
	m_saveload_schedule_time = time();
}

// A save needs the anonymous timers to drain, so the machine may not stay paused.
void running_machine::schedule_save(std::string &&filename)
{
	schedule_saveload(SAVE, std::move(filename));
	resume();
}

void running_machine::schedule_load(std::string &&filename)
{
	schedule_saveload(LOAD, std::move(filename));
	resume();
	stop_debugger_after_load();
}

// Inside a device's run the scheduler counts the cycles it has run so far
// in its time before the state is written (see device_scheduler::presave).
void running_machine::immediate_save(const char *filename)
{
	schedule_saveload(SAVE, filename);
	handle_saveload();
}

// A load inside a time slice would be overwritten by the rest of it (the
// pass, the timers due): the main loop loads after it. A
// file that would not load (one that does not open, a header that is not
// this machine's, a damaged body) fails at once, and the machine stays where
// it is.
void running_machine::immediate_load(const char *filename)
{
	schedule_saveload(LOAD, filename);
	if (m_scheduler->within_timeslice())
	{
		emu_file probe(m_saveload_searchpath ? m_saveload_searchpath : "", OPEN_FLAG_READ);
		if ((probe.open(m_saveload_pending_file) == osd_file::error::NONE) && (m_save->read_file(probe, false) == STATERR_NONE))
			return end_slice_for_load();
	}
	handle_saveload();
}

bool running_machine::buffer_load(const void *data, std::size_t size)
{
	if (!m_scheduler->within_timeslice())
		return m_save->read_buffer(data, size) == STATERR_NONE;
	if (m_save->check_buffer(data, size) != STATERR_NONE)
		return false;
	const u8 *const bytes = static_cast<const u8 *>(data);
	m_saveload_pending_buffer.assign(bytes, bytes + size);
	m_saveload_pending_file.clear();
	m_saveload_searchpath = nullptr;
	m_saveload_schedule = LOAD_BUFFER;
	m_saveload_schedule_time = time();
	end_slice_for_load();
	return true;
}

// A device's run stops where it is and the slice ends with that pass; a
// timer's callback is followed by the other timers due then, as in any slice.
void running_machine::end_slice_for_load()
{
	if (m_scheduler->currently_executing())
		m_scheduler->end_timeslice_after_pass();
	stop_debugger_after_load();
}

// A load asked while the debugger holds the machine (from its console, a
// script or the UI) waits for the pass to end: the stopped device runs on to
// there and stops again at the first instruction of the loaded state, so
// that what the debugger does next sees the state the load names.
void running_machine::stop_debugger_after_load()
{
	if (!m_debugger || !(debug_flags & DEBUG_FLAG_ENABLED))
		return;
	debugger_cpu &cpu = m_debugger->cpu();
	device_t *const stopped = cpu.visible_cpu();
	if (stopped && save_or_load_pending() && cpu.execution_stopped())
		cpu.stop_at_next_slice(*stopped);
}

void running_machine::pause()
{
	if (m_paused)
		return;
	m_paused = true;
	call_notifiers(MACHINE_NOTIFY_PAUSE);
}

void running_machine::resume()
{
	if (!m_paused)
		return;
	m_paused = false;
	call_notifiers(MACHINE_NOTIFY_RESUME);
}

void running_machine::toggle_pause()
{
	if (paused())
	{
		rewind_invalidate();
		resume();
	}
	else
	{
		pause();
	}
}

bool running_machine::rewind_capture()
{
	return m_save->rewind().capture();
}

// Inside a device's run the step waits for the pass to end, as a load does;
// one that has no state to load is refused at once.
bool running_machine::rewind_step()
{
	rewinder &rewind = m_save->rewind();
	if (!m_scheduler->within_timeslice() || !rewind.can_step())
		return rewind.step();
	m_saveload_pending_file.clear();
	m_saveload_schedule = REWIND;
	m_saveload_schedule_time = time();
	end_slice_for_load();
	return true;
}

void running_machine::rewind_invalidate()
{
	m_save->rewind().invalidate();
}

void running_machine::handle_saveload()
{
	if (m_saveload_schedule == REWIND)
		m_save->rewind().step();
	else if (m_saveload_schedule == LOAD_BUFFER)
		(void)m_save->read_buffer(m_saveload_pending_buffer.data(), m_saveload_pending_buffer.size()); // checked when given
	else if (!m_saveload_pending_file.empty())
	{
		bool const loading = (m_saveload_schedule == LOAD);
		const char *const opname = loading ? "load" : "save";
		const char *const opnamed = loading ? "loaded" : "saved";
		const char *const searchpath = m_saveload_searchpath ? m_saveload_searchpath : "";

		auto const report = [this, opname, opnamed] (save_error saverr)
		{
			switch (saverr)
			{
			case STATERR_NONE:
				if (m_system.flags & machine_flags::SUPPORTS_SAVE)
					popmessage("State successfully %s.", opnamed);
				else
					popmessage("State successfully %s.\nWarning: Save states are not officially supported for this machine.", opnamed);
				break;
			case STATERR_ILLEGAL_REGISTRATIONS:
				popmessage("Error: Unable to %s state due to illegal registrations. See error.log for details.", opname);
				break;
			case STATERR_INVALID_HEADER:
				if (!m_save->last_error().empty())
					popmessage("Error: Unable to %s state due to an invalid header. Make sure the save state is correct for this machine.\nThe file is %s.", opname, m_save->last_error());
				else
					popmessage("Error: Unable to %s state due to an invalid header. Make sure the save state is correct for this machine.", opname);
				break;
			case STATERR_READ_ERROR:
				// a value the machine cannot take names its entry; the machine is as it was
				if (!m_save->last_error().empty())
				{
					logerror("%s\n", m_save->last_error());
					popmessage("Error: Unable to %s state due to a read error (file is likely corrupt).\n%s", opname, m_save->last_error());
				}
				else
				{
					popmessage("Error: Unable to %s state due to a read error (file is likely corrupt).", opname);
				}
				break;
			case STATERR_WRITE_ERROR:
				popmessage("Error: Unable to %s state due to a write error. Verify there is enough disk space.", opname);
				break;
			default:
				popmessage("Error: Unknown error during state %s.", opnamed);
				break;
			}
		};

		if (!m_scheduler->can_save())
		{
			// retried after every slice until a whole emulated second has passed
			if ((time() - m_saveload_schedule_time) <= attotime(1, 0))
				return;
			popmessage("Unable to %s due to pending anonymous timers. See error.log for details.", opname);
		}
		else if (loading)
		{
			emu_file file(searchpath, OPEN_FLAG_READ);
			errno = 0;
			osd_file::error const filerr = file.open(m_saveload_pending_file);
			if (filerr != osd_file::error::NONE)
			{
				osd_printf_error("Could not load state %s\n", open_failure_text(file));
				if (filerr == osd_file::error::NOT_FOUND)
					popmessage("Error: No savestate file to load.");
				else
					popmessage("Error: Failed to open file for %s operation.", opname);
			}
			else
			{
				save_error const saverr = m_save->read_file(file);
				// a header of another system or format version names it, and so
				// does an entry holding a value the machine cannot take
				std::string const &detail = m_save->last_error();
				if (saverr == STATERR_INVALID_HEADER && !detail.empty())
					osd_printf_error("Could not load state %s: %s\n", file.fullpath(), detail);
				else if (saverr == STATERR_READ_ERROR && !detail.empty())
					osd_printf_error("Could not load state %s: %s: %s\n", file.fullpath(), state_error_text(saverr), detail);
				else if (saverr != STATERR_NONE)
					osd_printf_error("Could not load state %s: %s\n", file.fullpath(), state_error_text(saverr));
				else if (!m_save->notes_fault().empty())
					osd_printf_warning("State %s: its notes do not read (%s); loaded without them\n", file.fullpath(), m_save->notes_fault());
				report(saverr);
			}
		}
		else
		{
			// the previous state stays until the new one is complete
			replacing_file out(searchpath);
			if (out.open(m_saveload_pending_file) != osd_file::error::NONE)
			{
				osd_printf_error("%s\n", out.error());
				popmessage("Error: Failed to open file for %s operation.", opname);
			}
			else
			{
				save_error saverr = m_save->write_file(out.file());
				if (saverr != STATERR_NONE)
					out.discard();
				else if (!out.commit())
					saverr = STATERR_WRITE_ERROR;
				if (!out.error().empty())
					osd_printf_error("%s\n", out.error());
				report(saverr);
			}
		}
	}

	m_saveload_pending_file.clear();
	m_saveload_searchpath = nullptr;
	m_saveload_schedule = NONE;
}

void running_machine::set_saveload_filename(std::string &&filename)
{
	m_saveload_pending_file = compose_saveload_filename(std::move(filename), &m_saveload_searchpath);
}

std::string running_machine::compose_saveload_filename(std::string &&filename, const char **searchpath)
{
	if (osd_is_absolute_path(filename))
	{
		if (searchpath)
			*searchpath = nullptr;
		return std::move(filename);
	}
	if (searchpath)
		*searchpath = options().state_directory();
	return util::string_format("%s%s%s.sta", get_statename(options().state_name()), "/", filename);
}

bool running_machine::is_plain_state_name(std::string_view name)
{
	if (name.empty() || (name.size() > 32))
		return false;
	return std::all_of(name.begin(), name.end(),
			[] (char c) { return ((c >= 'A') && (c <= 'Z')) || ((c >= 'a') && (c <= 'z')) || ((c >= '0') && (c <= '9')) || (c == '_') || (c == '-'); });
}

std::string running_machine::get_statename(const char *option) const
{
	std::string statename = expand_image_token(*this, (option && *option) ? option : "%g", "%g");
	for (std::string::size_type pos = statename.find("%g"); pos != std::string::npos; pos = statename.find("%g", pos + m_basename.size()))
		statename.replace(pos, 2, m_basename);
	if (name_leaves_folder(statename))
	{
		osd_printf_error("The state name %s (option statename) leaves the state folder: the states go to %s instead\n", statename, m_basename);
		return m_basename;
	}
	return statename;
}

// The tree does not change while the machine runs: the body is made once and
// the server's thread only reads it.
void running_machine::export_http_api()
{
	http_manager *const http = m_manager.http();
	if (!http || !http->is_enabled())
		return;
	auto const body = std::make_shared<const std::string>(machine_description_json(m_basename, root_device()));
	http->add_http_handler("/api/machine",
			[body] (http_manager::http_request_ptr, http_manager::http_response_ptr response)
			{
				response->set_status(200);
				response->set_content_type("application/json");
				response->set_body(*body);
			});
}


//**************************************************************************
//  NOTIFIERS, LOGGING AND POPUPS
//**************************************************************************

void running_machine::add_notifier(machine_notification event, machine_notify_delegate callback, bool first)
{
	if (m_current_phase != machine_phase::INIT)
		throw emu_fatalerror("Can only call running_machine::add_notifier at init time!");
	auto item = std::make_unique<notifier_callback_item>(std::move(callback));
	std::list<std::unique_ptr<notifier_callback_item> > &list = m_notifier_list[event];
	if (first || (event == MACHINE_NOTIFY_EXIT))
		list.push_front(std::move(item));
	else
		list.push_back(std::move(item));
}

void running_machine::call_notifiers(machine_notification which)
{
	for (const std::unique_ptr<notifier_callback_item> &item : m_notifier_list[which])
		item->m_func();
}

void running_machine::add_logerror_callback(logerror_callback callback)
{
	if (m_current_phase != machine_phase::INIT)
		throw emu_fatalerror("Can only call running_machine::add_logerror_callback at init time!");
	if (!m_string_buffer)
		m_string_buffer = std::make_unique<util::ovectorstream>();
	m_string_buffer->reserve(1024);
	m_logerror_list.push_back(std::make_unique<logerror_callback_item>(std::move(callback)));
}

void running_machine::strlog(const char *text) const
{
	for (const std::unique_ptr<logerror_callback_item> &item : m_logerror_list)
		item->m_func(text);
}

void running_machine::vlogerror(const util::detail::format_argument_pack<std::ostream> &args)
{
	util::ovectorstream &buffer = *m_string_buffer;
	buffer.clear();
	buffer.seekp(0);
	util::detail::stream_format(buffer, args);
	buffer.put('\0');
	strlog(&buffer.vec()[0]);
}

void running_machine::logfile_callback(const char *buffer)
{
	if (!m_logfile)
		return;
	util::core_file &file = *m_logfile;
	std::size_t const length = std::strlen(buffer);
	errno = 0;
	if ((m_logfile->write(buffer, u32(length)) == length) && (file.flush() == osd_file::error::NONE))
		return;
	// said once; what comes after is not written where it cannot be kept
	int const reason = errno ? errno : EIO;
	std::string const path = m_logfile->fullpath();
	m_logfile.reset();
	osd_printf_error("Could not write the error log %s: %s; nothing more is written to it\n", path, std::strerror(reason));
}

// Without a UI there is nowhere to show a popup; it is dropped.
void running_machine::popup_clear() const
{
	if (m_ui)
		m_ui->popup_time_string(0, " ");
}

void running_machine::popup_message(const util::detail::format_argument_pack<std::ostream> &args) const
{
	if (!m_ui)
		return;
	std::string message = util::string_format(args);
	int const seconds = int(message.length() / 40) + 2;
	m_ui->popup_time_string(seconds, std::move(message));
}

std::string running_machine::describe_context() const
{
	device_execute_interface *const executing = m_scheduler->currently_executing();
	if (!executing)
		return "(no context)";
	cpu_device *const cpu = dynamic_cast<cpu_device *>(&executing->device());
	if (!cpu)
		return "(no context)";
	if (!cpu->has_space(AS_PROGRAM))
		return util::string_format("'%s'", cpu->tag());

	address_space &space = cpu->space(AS_PROGRAM);
	u32 const pc = u32(cpu->state_int(STATE_GENERIC_PC));
	return util::string_format(space.is_octal() ? "'%s' (%0*o)" : "'%s' (%0*X)", cpu->tag(), int(space.logaddrchars()), pc);
}

void running_machine::debug_break()
{
	if (debug_flags & DEBUG_FLAG_ENABLED)
		m_debugger->debug_break();
}


//**************************************************************************
//  TIME AND RANDOM NUMBERS
//**************************************************************************

void running_machine::base_datetime(system_time &systime)
{
	systime.set(m_base_time);
}

// the fraction of an emulated second is dropped
void running_machine::current_datetime(system_time &systime)
{
	systime.set(m_base_time + std::time_t(time().seconds()));
}

void running_machine::set_rtc_datetime(const system_time &systime)
{
	for (device_rtc_interface &rtc : device_interface_iterator<device_rtc_interface>(root_device()))
	{
		if (rtc.rtc_battery_backed())
			rtc.set_current_time(systime);
	}
}

// Apart from the C library's rand(): this one is reproducible and saved.
u32 running_machine::rand()
{
	m_rand_seed = 1664525 * m_rand_seed + 1013904223;
	return (m_rand_seed >> 16) | (m_rand_seed << 16);
}


//**************************************************************************
//  NVRAM
//**************************************************************************

std::string running_machine::nvram_filename(device_t &device) const
{
	std::string result(m_basename);
	device_t &root = root_device();
	if ((root.system_bios() != 0) && (root.default_bios() != root.system_bios()))
		result += util::string_format("_%d", root.system_bios() - 1);
	if (&device == &root)
		return result;

	// each mounted cartridge or disk keeps its own contents
	for (device_t *owner = device.owner(); owner && (owner != &root); owner = owner->owner())
	{
		device_image_interface *image;
		if (!owner->interface(image))
			continue;
		if (image->is_loaded())
		{
			std::string const base = image->basename_noext();
			if (!base.empty())
				result += '/' + base;
		}
		break;
	}

	std::string tag(device.tag());
	if (!tag.empty())
		tag.erase(0, 1);
	std::replace(tag.begin(), tag.end(), ':', '_');
	return result + '/' + tag;
}

void running_machine::nvram_load()
{
	for (device_nvram_interface &nvram : device_interface_iterator<device_nvram_interface>(root_device()))
	{
		emu_file file(options().nvram_directory(), OPEN_FLAG_READ);
		// what is no file by the name is said, and the device starts afresh
		if (open_user_file(file, nvram_filename(nvram.device())))
		{
			nvram.nvram_read(file);
			file.close();
		}
		else
		{
			nvram.nvram_default();
		}
	}
}

// Only with "nvram_save" on; a file that cannot be made or written
// completely is reported and leaves the previous file.
void running_machine::nvram_save()
{
	if (!options().nvram_save())
		return;
	for (device_nvram_interface &nvram : device_interface_iterator<device_nvram_interface>(root_device()))
	{
		std::string const name = nvram_filename(nvram.device());
		replacing_file out(options().nvram_directory());
		if (out.open(name) == osd_file::error::NONE)
		{
			nvram.nvram_write(out.file());
			if (out.commit())
				continue;
		}
		osd_printf_warning("Could not write NVRAM file %s\n", name);
		osd_printf_error("%s\n", out.error());
	}
}


//**************************************************************************
//  DUMMY ADDRESS SPACE
//**************************************************************************

DEFINE_DEVICE_TYPE(DUMMY_SPACE, dummy_space_device, "dummy_space", "Dummy Space")

dummy_space_device::dummy_space_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, DUMMY_SPACE, tag, owner, clock)
	, device_memory_interface(mconfig, *this)
	, m_space_config("dummy", ENDIANNESS_LITTLE, 8, 32, 0, address_map_constructor(FUNC(dummy_space_device::dummy), this))
{
}

u8 dummy_space_device::read(address_space &space, offs_t offset, u8 mem_mask)
{
	(void)space;
	(void)mem_mask;
	throw emu_fatalerror("Attempted to read from generic address space (offs %X)\n", offset);
}

void dummy_space_device::write(address_space &space, offs_t offset, u8 data, u8 mem_mask)
{
	(void)space;
	(void)mem_mask;
	throw emu_fatalerror("Attempted to write to generic address space (offs %X = %02X)\n", offset, data);
}

void dummy_space_device::device_start()
{
}

device_memory_interface::space_config_vector dummy_space_device::memory_space_config() const
{
	return space_config_vector{ std::make_pair(AS_PROGRAM, &m_space_config) };
}

void dummy_space_device::dummy(address_map &map)
{
	map(0x00000000, 0xffffffff).r(FUNC(dummy_space_device::read)).w(FUNC(dummy_space_device::write));
}
