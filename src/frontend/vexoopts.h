// The frontend's operations on the emulator options: the system they select
// and the chain of INI files read for it, general files first, so that the
// more specific a file, the later it is read and the more it counts.
#ifndef VEXO_FRONTEND_VEXOOPTS_H
#define VEXO_FRONTEND_VEXOOPTS_H

#include <iosfwd>
#include <string>
#include <vector>

class emu_options;
struct game_driver;

class vexo_options
{
public:
	vexo_options() = delete;

	// priorities of the chain, from the main INI to the system's own
	static constexpr int PRIORITY_MAIN_INI = 101;
	static constexpr int PRIORITY_DEBUG_INI = 102;
	static constexpr int PRIORITY_ORIENTATION_INI = 103;
	static constexpr int PRIORITY_SYSTYPE_INI = 104;
	static constexpr int PRIORITY_SCREEN_INI = 105;
	static constexpr int PRIORITY_SOURCE_INI = 106;
	static constexpr int PRIORITY_GPARENT_INI = 107;
	static constexpr int PRIORITY_PARENT_INI = 108;
	static constexpr int PRIORITY_DRIVER_INI = 109;
	static constexpr int PRIORITY_INI_TOP = 110;
	static constexpr int PRIORITY_CMDLINE = 151;

	// the system the options name, or null
	static const game_driver *system(const emu_options &options);

	// one file of the chain; nothing is reported when error_stream is null
	static void parse_one_ini(emu_options &options, const char *basename, int priority, std::ostream *error_stream = nullptr);
	// the chain for driver, or for the options' system when it is null
	static void parse_standard_inis(emu_options &options, std::ostream &error_stream, const game_driver *driver = nullptr);
	// sets "hashpath" as the command line and the chain will, before the real parse
	static void populate_hashpath_from_args_and_inis(emu_options &options, const std::vector<std::string> &args);
};

#endif // VEXO_FRONTEND_VEXOOPTS_H
