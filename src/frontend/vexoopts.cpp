/*
 * Finds the system named in the options and layers INI files over them in order of rising
 * priority. Each layer goes through parse_one_ini, which reports trouble to a stream and lets the
 * chain go on. Values read early can steer later steps, such as the search path, the debug layer
 * and the system itself. The hash path is worked out by running the same chain on a scratch set of
 * options.
 */
#include "vexoopts.h"

#include "clifront.h"

#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emuinfo.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "video/screen.h"

#include "osdcore.h"

#include "corefile.h"

#include <sstream>

namespace {

const game_driver *find_driver(const char *name)
{
	// An unknown name gives a negative index and so null, which callers take as nothing to read.
	const int index = driver_list::find(name);
	return (index >= 0) ? &driver_list::driver(std::size_t(index)) : nullptr;
}

const char *system_type_ini(const game_driver &driver)
{
	switch (driver.flags & machine_flags::MASK_TYPE)
	{
	case machine_flags::TYPE_ARCADE: return "arcade";
	case machine_flags::TYPE_CONSOLE: return "console";
	case machine_flags::TYPE_COMPUTER: return "computer";
	case machine_flags::TYPE_OTHER: return "othersys";
	default: return nullptr;
	}
}

// Builds a whole configuration just to look at its screens. The first screen of a listed type
// decides; with none, null skips the layer.
const char *screen_ini(const game_driver &driver, emu_options &options)
{
	const machine_config config(driver, options);
	for (const screen_device &screen : device_type_iterator<screen_device>(config.root_device()))
	{
		switch (screen.screen_type())
		{
		case SCREEN_TYPE_RASTER: return "raster";
		case SCREEN_TYPE_VECTOR: return "vector";
		case SCREEN_TYPE_LCD: return "lcd";
		default: break;
		}
	}
	return nullptr;
}

} // anonymous namespace


const game_driver *vexo_options::system(const emu_options &options)
{
	// Folder and extension are stripped, so "roms/foo.zip" selects "foo". An empty name and an
	// unknown one both give null.
	const std::string name = core_filename_extract_base(options.system_name(), true);
	return name.empty() ? nullptr : find_driver(name.c_str());
}

void vexo_options::parse_one_ini(emu_options &options, const char *basename, int priority, std::ostream *error_stream)
{
	// Tested for each file, so an INI that turns the option off also stops the files after it.
	if (options.int_value(OPTION_READCONFIG) == 0)
		return;

	emu_file file(options.value(OPTION_INIPATH), OPEN_FLAG_READ);
	osd_printf_verbose("Attempting load of %s.ini\n", basename);
	osd_file::error err = file.open(std::string(basename) + ".ini");
	// a folder by the name opens and reads as nothing: said, and passed over as a missing file is
	while ((err == osd_file::error::NONE) && (special_file_kind(file.fullpath()) == "a folder"))
	{
		if (error_stream)
			util::stream_format(*error_stream, "%s is a folder, not an INI file\n", file.fullpath());
		err = file.open_past_plain();
	}
	if (err != osd_file::error::NONE)
	{
		// A missing file is normal, as each layer is optional; other failures are reported.
		if ((err != osd_file::error::NOT_FOUND) && error_stream)
			util::stream_format(*error_stream, "Could not read %s\n", open_failure_text(file));
		return;
	}

	osd_printf_verbose("Parsing %s.ini\n", basename);
	try
	{
		// The third argument is true for priorities 101 to 108 and false for 109, so the system's
		// own file is parsed under a different rule from the shared ones.
		options.parse_ini_file(file, priority, priority < PRIORITY_DRIVER_INI, false);
	}
	catch (const options_exception &error)
	{
		if (error_stream)
			util::stream_format(*error_stream, "While parsing %s:\n%s\n", file.fullpath(), error.what());
	}
}

void vexo_options::parse_standard_inis(emu_options &options, std::ostream &error_stream, const game_driver *driver)
{
	// the first read may move "inipath"; the second searches where it now points
	parse_one_ini(options, emulator_info::get_configname(), PRIORITY_MAIN_INI);
	// Only this second read has a stream, so a faulty main file is not reported twice.
	parse_one_ini(options, emulator_info::get_configname(), PRIORITY_MAIN_INI, &error_stream);

	if (options.int_value(OPTION_DEBUG) != 0)
		parse_one_ini(options, "debug", PRIORITY_DEBUG_INI, &error_stream);

	// Looked up after the main and debug files, since they may have changed the options it reads.
	const game_driver *const cursystem = driver ? driver : system(options);
	if (!cursystem)
		return;

	const bool vertical = (cursystem->flags & machine_flags::SWAP_XY) != 0;
	parse_one_ini(options, vertical ? "vertical" : "horizont", PRIORITY_ORIENTATION_INI, &error_stream);

	if (const char *const type = system_type_ini(*cursystem))
		parse_one_ini(options, type, PRIORITY_SYSTYPE_INI, &error_stream);

	if (const char *const screen = screen_ini(*cursystem, options))
		parse_one_ini(options, screen, PRIORITY_SCREEN_INI, &error_stream);

	// Only the base name of the driver's source file is used: "x/foo.cpp" leads to
	// "source/foo.ini".
	const std::string source = "source/" + core_filename_extract_base(cursystem->type.source(), true);
	parse_one_ini(options, source.c_str(), PRIORITY_SOURCE_INI, &error_stream);

	if (const game_driver *const parent = find_driver(cursystem->parent))
	{
		// The grandparent is read before the parent, so the nearer relative wins. The climb stops
		// at two levels.
		if (const game_driver *const grandparent = find_driver(parent->parent))
			parse_one_ini(options, grandparent->name, PRIORITY_GPARENT_INI, &error_stream);
		parse_one_ini(options, parent->name, PRIORITY_PARENT_INI, &error_stream);
	}

	parse_one_ini(options, cursystem->name, PRIORITY_DRIVER_INI, &error_stream);
}

// Leaves the caller's options untouched if the arguments don't parse or contain a command.
void vexo_options::populate_hashpath_from_args_and_inis(emu_options &options, const std::vector<std::string> &args)
{
	// no slot, media or software options: only "hashpath" is wanted from this set
	emu_options scratch(emu_options::option_support::with_system_only);
	scratch.add_entries(cli_option_entries);
	// Carries over the caller's INI path, so the scratch chain searches the same folders unless
	// the arguments or main INI move it.
	scratch.set_default_value(OPTION_INIPATH, options.value(OPTION_INIPATH));
	try
	{
		scratch.parse_command_line(args, PRIORITY_CMDLINE, true);
	}
	catch (const options_exception &)
	{
		return;
	}
	if (!scratch.command().empty())
		return;

	if (scratch.int_value(OPTION_READCONFIG) != 0)
	{
		std::ostringstream dropped;
		parse_standard_inis(scratch, dropped);
	}

	const auto entry = scratch.get_entry(OPTION_HASHPATH);
	if (!entry)
		return;
	try
	{
		// The priority is copied with the value, so a path from the command line keeps rank 151
		// and one from an INI its own layer's rank.
		options.set_value(OPTION_HASHPATH, entry->value(), entry->priority());
	}
	catch (const options_exception &)
	{
	}
}
