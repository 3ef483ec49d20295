/*
 * Runs one system after another, building a fresh configuration and machine for each pass of
 * execute() while the Lua engine and plugins carry over. During a run the machine calls back into
 * the overrides here to create the UI, the cheat and favourites services and the autoboot timer.
 * create_ui has to come before create_custom and ui_initialize, which use m_ui. What follows a run
 * is decided by m_pending_system and the system name left in the options.
 */
#include "vexomain.h"

#include "cheat.h"
#include "exitscope.h"
#include "luaengine.h"
#include "luaescape.h"
#include "pluginopts.h"
#include "ui/inifile.h"
#include "ui/ui.h"
#include "vexoopts.h"

#include "device/diimage.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "machine/schedule.h"
#include "machine/validity.h"

#include "osdcore.h"
#include "osdfile.h"

#include <algorithm>
#include <sstream>

vexo_machine_manager *vexo_machine_manager::m_manager = nullptr;

namespace {

// the pieces between commas, empty ones dropped
std::vector<std::string> split(const std::string &text)
{
	// Empty text and a trailing comma add nothing: "a,,b," gives "a" and "b".
	std::vector<std::string> pieces;
	std::string::size_type start = 0;
	while (start <= text.size())
	{
		const std::string::size_type comma = text.find(',', start);
		const std::string::size_type end = (comma == std::string::npos) ? text.size() : comma;
		if (end > start)
			pieces.emplace_back(text, start, end - start);
		start = end + 1;
	}
	return pieces;
}

// execute() also calls this on each pass to compare addresses, so a build lacking this driver
// fails even when a real system is named.
const game_driver &empty_system()
{
	const int index = driver_list::find("___empty");
	if (index < 0)
		throw emu_fatalerror("The empty system is not in this build\n");
	return driver_list::driver(std::size_t(index));
}

} // anonymous namespace


vexo_machine_manager *vexo_machine_manager::instance(emu_options &options, osd_interface &osd)
{
	if (!m_manager)
		m_manager = new vexo_machine_manager(options, osd);
	return m_manager;
}

vexo_machine_manager::vexo_machine_manager(emu_options &options, osd_interface &osd)
	: machine_manager(options, osd)
	, m_plugins(std::make_unique<plugin_options>())
	, m_lua(std::make_unique<lua_engine>())
{
}

// The Lua engine goes first, while instance() and the services it may reach still exist. The
// favourites and INI managers were built on the UI's options, so they go before the UI.
vexo_machine_manager::~vexo_machine_manager()
{
	m_lua.reset();
	m_manager = nullptr;
	m_favorite.reset();
	m_inifile.reset();
	m_cheat.reset();
	m_ui.reset();
	m_plugins.reset();
}

// Later sources override earlier ones: plugin.ini, then the list of plugins to start, then the
// list to leave out. A plugin named in both lists therefore stays off. An unknown name in either
// list is fatal, while a bad plugin.ini is only reported.
void vexo_machine_manager::start_luaengine()
{
	if (options().int_value(OPTION_PLUGINS) != 0)
	{
		path_iterator iter(options().value(OPTION_PLUGINSPATH));
		std::string folder;
		while (iter.next(folder))
		{
			osd_subst_env(folder, folder);
			m_plugins->scan_directory(folder, true);
		}

		emu_file file(options().value(OPTION_INIPATH), OPEN_FLAG_READ);
		if (open_user_file(file, "plugin.ini"))
		{
			try
			{
				m_plugins->parse_ini_file(file);
			}
			catch (const options_warning_exception &warning)
			{
				// every value was read: only lines passed over are said
				osd_printf_warning("While parsing %s:\n%s\n", file.fullpath(), warning.what());
			}
			catch (const options_exception &error)
			{
				osd_printf_error("**Error loading plugin.ini**\n");
				// which line, and why
				osd_printf_warning("While parsing %s:\n%s\n", file.fullpath(), error.what());
			}
		}

		for (const std::string &name : split(options().value(OPTION_PLUGIN)))
		{
			plugin_entry *const plugin = m_plugins->find(name);
			if (!plugin)
				throw emu_fatalerror("Fatal error: Could not load plugin: %s\n", name);
			plugin->start = true;
		}

		for (const std::string &name : split(options().value(OPTION_NO_PLUGIN)))
		{
			plugin_entry *const plugin = m_plugins->find(name);
			if (!plugin)
				throw emu_fatalerror("Fatal error: Unknown plugin: %s\n", name);
			plugin->start = false;
		}
	}

	// Comes after the exclusion list, so asking for the console starts its plugin even if that
	// list names it.
	if (options().int_value(OPTION_CONSOLE) != 0)
	{
		plugin_entry *const console = m_plugins->find("console");
		if (!console)
			throw emu_fatalerror("Fatal error: Console plugin not found.\n");
		console->start = true;
	}

	m_lua->initialize();

	// The plugins start before the OS layer takes the exit signals for the
	// machine's run: until then a signal asks for the exit here too, so that a
	// plugin that never returns from its start is stopped as a script in the
	// machine is, and the run that follows ends at once.
	const exit_signal_scope signals;
	emu_file file(options().value(OPTION_PLUGINSPATH), OPEN_FLAG_READ);
	if (file.open("boot.lua") == osd_file::error::NONE)
	{
		// The file was opened only to find boot.lua on the plugin path; the engine loads it by
		// name, after the handle is closed.
		std::string path;
		osd_subst_env(path, file.fullpath());
		file.close();
		m_lua->load_script(path.c_str());
	}
}

// Ends on a nonzero error or a final exit. A run that ends with neither an exit nor a pending
// system is a hard reset: the name in the options is unchanged, so the same system is built again
// with m_first_run false.
int vexo_machine_manager::execute()
{
	bool started_empty = false;
	bool first_pass = true;
	bool exit_pending = false;
	int error = 0;

	do
	{
		m_pending_system = nullptr;

		const game_driver *system = vexo_options::system(options());
		if (!system)
		{
			system = &empty_system();
			// Recorded on the first pass only; it decides below whether leaving a system returns
			// to the empty one.
			if (first_pass)
				started_empty = true;
		}
		first_pass = false;

		if (options().int_value(OPTION_READCONFIG) != 0)
		{
			// Drops values the previous system's INI files set, so they can't leak into this one.
			// Command line values have priority 151, above the range's top of 110.
			options().revert(vexo_options::PRIORITY_INI_TOP, 0);
			std::ostringstream dropped;
			vexo_options::parse_standard_inis(options(), dropped);
		}

		const bool is_empty = (system == &empty_system());
		if (!is_empty)
		{
			validity_checker valid(options());
			valid.set_verbose(false);
			valid.check_shared_source(*system);
		}

		auto config = std::make_unique<machine_config>(*system, options());
		auto machine = std::make_unique<running_machine>(*config, *this);
		// Published before the run, because callbacks made during it reach the machine through
		// machine().
		set_machine(machine.get());

		error = machine->run(is_empty);
		m_first_run = false;

		if (m_pending_system)
		{
			options().set_system_name(m_pending_system->name);
			m_first_run = true;
		}
		else if (machine->exit_pending())
		{
			// With the name cleared, another pass would select the empty system.
			options().set_system_name("");
		}

		// Started without a system, leaving a chosen one gives true && (false || false), so the
		// loop returns to the empty system; leaving that one ends the loop. Started with a name,
		// the first exit ends it.
		exit_pending = machine->exit_pending() && (!started_empty || is_empty);

		// the timer was the machine's
		clear_autoboot_timer();
		m_layout_scripts.clear();
		m_layout_scripts_run = 0;
		m_layout_scripts_ready = false;
		// The engine and the manager let go of the machine before it is destroyed, and the machine
		// goes before the configuration it was built on.
		m_lua->set_machine(nullptr);
		set_machine(nullptr);
		machine.reset();
		config.reset();
	}
	while (error == 0 && !exit_pending);

	return error;
}

// in tree order; a plugin may accept that a medium is missing
std::vector<std::reference_wrapper<const std::string> > vexo_machine_manager::missing_mandatory_images()
{
	// The result holds references to the instance names, not copies, so it must not be kept beyond
	// the machine.
	std::vector<std::reference_wrapper<const std::string> > result;
	if (!machine())
		return result;
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(machine()->config().root_device()))
	{
		if (!image.must_be_loaded())
			continue;
		// Any non-empty option value counts as supplied; whether the medium can be opened is not
		// checked here.
		const image_option *const option = options().find_image_option(image.instance_name());
		if (option && !option->value().empty())
			continue;
		if (m_lua && m_lua->on_missing_mandatory_image(image.instance_name()))
			continue;
		result.emplace_back(image.instance_name());
	}
	return result;
}

void vexo_machine_manager::reset()
{
	// The reset notifier is registered in create_ui, before create_custom allocates the timer,
	// hence the null check. Each reset restarts the delay, counted in whole seconds.
	if (m_autoboot_timer)
		m_autoboot_timer->adjust(attotime(options().int_value(OPTION_AUTOBOOT_DELAY), 0), 0);
}

void vexo_machine_manager::autoboot_callback(void *, s32)
{
	// A script takes precedence; the command is typed only when no script is set.
	const char *const script = options().value(OPTION_AUTOBOOT_SCRIPT);
	const char *const command = options().value(OPTION_AUTOBOOT_COMMAND);
	if (script && *script)
		m_lua->load_script(script);
	else if (command && *command)
		m_lua->call_keypost(decode_lua_escapes(command));
}

// The manager keeps ownership; the caller gets a plain pointer.
ui_manager *vexo_machine_manager::create_ui(running_machine &machine)
{
	m_ui = std::make_unique<vexo_ui_manager>(machine);
	m_ui->init();
	machine.add_notifier(MACHINE_NOTIFY_RESET, machine_notify_delegate(&vexo_machine_manager::reset, this));
	m_ui->set_startup_text("Initializing...", true);
	return m_ui.get();
}

void vexo_machine_manager::create_custom(running_machine &machine)
{
	m_inifile = std::make_unique<inifile_manager>(m_ui->options());
	// The timer belongs to this machine's scheduler, so only a raw pointer is kept, and execute()
	// clears it after the run.
	m_autoboot_timer = machine.scheduler().timer_alloc(timer_expired_delegate(&vexo_machine_manager::autoboot_callback, "vexo_machine_manager::autoboot_callback", this));
	m_favorite = std::make_unique<favorite_manager>(m_ui->options());
}

void vexo_machine_manager::load_cheatfiles(running_machine &machine)
{
	m_cheat = std::make_unique<cheat_manager>(machine);
}

void vexo_machine_manager::ui_initialize(running_machine &machine)
{
	// the settings are in: the ports can be read
	m_layout_scripts_ready = true;
	// The ready flag is already set, so a layout loaded from here on runs its script at once
	// instead of waiting.
	run_layout_scripts();
	m_ui->initialize(machine);
	m_ui->display_startup_screens(m_first_run);
}

void vexo_machine_manager::before_load_settings(running_machine &)
{
	m_lua->on_machine_before_load_settings();
}

void vexo_machine_manager::update_machine()
{
	m_lua->set_machine(machine());
	m_lua->attach_notifiers();
}

void vexo_machine_manager::layout_script(const char *text)
{
	// Null and empty text are stored alike, and both reach the plugin as null. Repeats are matched
	// by text, so several targets sharing a layout add one entry.
	const std::string script(text ? text : "");
	if (std::find(m_layout_scripts.begin(), m_layout_scripts.end(), script) != m_layout_scripts.end())
		return;
	m_layout_scripts.push_back(script);
	// the render targets load their layouts before the machine is whole
	if (!machine() || m_layout_scripts_ready)
		run_layout_scripts();
}

void vexo_machine_manager::run_layout_scripts()
{
	// a script may load a layout of its own, which adds to the list
	while (m_layout_scripts_run < m_layout_scripts.size())
	{
		// The index moves on before the call, so a nested run started by this script does not run
		// it again. The text is copied because a nested addition may reallocate the list.
		const std::string script = m_layout_scripts[m_layout_scripts_run++];
		(void)m_lua->call_plugin("layout", script.empty() ? nullptr : script.c_str());
	}
}
