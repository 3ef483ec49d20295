// Program entry: one option set and one OS interface for the whole process,
// then the frontend, whose result is the exit status.
#include "osdsdl.h"
#include "osdplaceholders.h"
#include "diagnostics.h"

#include "emuinfo.h"

#include "osdcore.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
	std::vector<std::string> args = osd_get_command_line(argc, argv);

	std::setvbuf(stdout, nullptr, _IONBF, 0);
	std::setvbuf(stderr, nullptr, _IONBF, 0);

	(void)diagnostics_module::get_instance()->init_crash_diagnostics();

	sdl_entered_debugger = 0;
	FcInit();

	int result;
	{
		sdl_options options;
		sdl_osd_interface osd(options);
		osd.register_options();
		result = emulator_info::start_frontend(options, osd, args);
	}

	// a debugger that waited for the user may still hold fontconfig objects
	if (!sdl_entered_debugger)
		FcFini();

	std::exit(result);
}
