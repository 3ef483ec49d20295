// The frontend's entry until the command-line frontend lands: parse the
// command line, hand unknown verbs to the OS layer, run the named system.
#include "emuinfo.h"

#include "drivenum.h"
#include "emucore.h"
#include "emuopts.h"
#include "gamedrv.h"
#include "machine.h"
#include "main.h"
#include "mconfig.h"

#include "osdcore.h"
#include "osdepend.h"

#include <exception>

namespace {

constexpr int PRIORITY_CMDLINE = 151;
constexpr int EXIT_INVALID_CONFIG = 3;
constexpr int EXIT_NO_SUCH_SYSTEM = 5;

// Runs the system the options select. A name that selects none is an error, while no name at all
// starts the empty system.
int run_system(emu_options &options, osd_interface &osd)
{
	const game_driver *system = options.selected_system();
	if (!system)
	{
		if (!options.requested_system_name().empty())
		{
			osd_printf_error("Unknown system '%s'\n", options.requested_system_name());
			return EXIT_NO_SUCH_SYSTEM;
		}
		const int empty = driver_list::find("___empty");
		if (empty < 0)
			return EXIT_NO_SUCH_SYSTEM;
		system = &driver_list::driver(empty);
	}

	machine_manager manager(options, osd);
	machine_config config(*system, options);
	running_machine machine(config, manager);
	// The manager points at the machine for the length of the run only. The machine is declared
	// after the manager and the configuration it is built on, so it is destroyed before them.
	manager.set_machine(&machine);
	const int result = machine.run(false);
	manager.set_machine(nullptr);
	return result;
}

} // anonymous namespace

int emulator_info::start_frontend(emu_options &options, osd_interface &osd, std::vector<std::string> &args)
{
	try
	{
		options.parse_command_line(args, PRIORITY_CMDLINE);
		// The verbosity is set between parsing and any work, so that a verb and a run both obey
		// it.
		osd.set_verbose(options.int_value(OPTION_VERBOSE) != 0);
		if (!options.command().empty())
		{
			// A verb the OS layer does not take becomes an exception, caught below, so its message
			// and its exit status go the same way as those of other failures.
			if (!osd.execute_command(options.command().c_str()))
				throw emu_fatalerror(EXIT_INVALID_CONFIG, util::make_format_argument_pack("Unknown command '%s' specified", options.command()));
			return 0;
		}
		return run_system(options, osd);
	}
	catch (const options_exception &error)
	{
		osd_printf_error("%s\n", error.what());
		return EXIT_INVALID_CONFIG;
	}
	catch (const emu_fatalerror &error)
	{
		osd_printf_error("%s\n", error.what());
		return error.exit_code();
	}
}
