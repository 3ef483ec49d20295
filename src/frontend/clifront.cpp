/*
 * Runs the program from its command line: either a single verb, such as a listing or a check, or
 * the emulation itself. execute() is the outer frame: it calls start_execution(), turns what that
 * throws into an exit status in m_result and then cleans up. start_execution() parses the
 * arguments and hands a verb to execute_commands(), or reads the INI files and lets the machine
 * manager run. execute_commands() answers some verbs itself, finds others in a table of handlers
 * and offers the rest to the OSD layer. The steps share m_options, which holds the verb, its
 * arguments and the system name, so their order decides which settings each one sees.
 */
#include "clifront.h"

#include "exitscope.h"
#include "language.h"
#include "pluginopts.h"
#include "ui/moptions.h"
#include "vexomain.h"
#include "vexoopts.h"

#include "device/gamedrv.h"
#include "emucore.h"
#include "emuinfo.h"
#include "input/ioport_field.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/replacefile.h"
#include "machine/validity.h"

#include "osdconsole.h"
#include "osdcore.h"
#include "osdepend.h"
#include "osdfile.h"

#include "archive.h"
#include "corefile.h"
#include "corestr.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace {

// Sizes the result array and is also the count asked of the search, so the two have to stay the
// same.
constexpr std::size_t APPROXIMATE_MATCHES = 16;
// the values -createconfig keeps from the UI and plugin files it finds
constexpr int KEPT_VALUE_PRIORITY = 101;

using option_type = core_options::option_type;

} // anonymous namespace


// Formats into a stack buffer first and takes a heap string only when the text does not fit. With
// 512 bytes, a length of 511 still fits beside its terminator; 512 goes the longer way.
void cli_printf(const char *format, ...)
{
	std::va_list args;
	va_start(args, format);
	char small[512];
	std::va_list again;
	// The first vsnprintf() uses up args, so a second pass needs its own copy. Each way out of the
	// function has to end that copy.
	va_copy(again, args);
	const int length = std::vsnprintf(small, sizeof(small), format, args);
	va_end(args);
	// Text still waiting in std::cout goes out first, or it would appear after this text, which
	// does not pass through that buffer.
	std::cout.flush();
	// A negative length means the formatting itself failed; nothing is printed.
	if (length < 0)
	{
		va_end(again);
		return;
	}
	if (std::size_t(length) < sizeof(small))
	{
		osd_stdout_write(small, std::size_t(length));
	}
	else
	{
		// The extra character is for the terminator vsnprintf() writes. The output call passes the
		// length without it.
		std::string text(std::size_t(length) + 1, '\0');
		std::vsnprintf(text.data(), text.size(), format, again);
		osd_stdout_write(text.data(), std::size_t(length));
	}
	va_end(again);
}

// No pattern at all, or more than one, counts as wild without a look at the words. patterns[0] is
// read only when there is exactly one.
bool cli_patterns_wild(const std::vector<std::string> &patterns)
{
	return (patterns.size() != 1) || cli_pattern_wild(patterns[0]);
}



// A row's names are parted by semicolons. The first is the one execute_commands() and
// find_command() compare with, so a verb renamed here has to be renamed there too. The INVALID row
// ends the table.
const options_entry cli_option_entries[] =
{
	{ nullptr,                 nullptr, option_type::HEADER,  "CORE COMMANDS" },
	{ "help;h;?",              "0",     option_type::COMMAND, "show help message" },
	{ "validate;valid",        "0",     option_type::COMMAND, "perform validation on system drivers and devices" },

	{ nullptr,                 nullptr, option_type::HEADER,  "CONFIGURATION COMMANDS" },
	{ "createconfig;cc",       "0",     option_type::COMMAND, "create the default configuration file" },
	{ "showconfig;sc",         "0",     option_type::COMMAND, "display running parameters" },
	{ "showusage;su",          "0",     option_type::COMMAND, "show this help" },

	{ nullptr,                 nullptr, option_type::HEADER,  "FRONTEND COMMANDS" },
	{ "listxml;lx",            "0",     option_type::COMMAND, "all available info on driver in XML format" },
	{ "listfull;ll",           "0",     option_type::COMMAND, "short name, full name" },
	{ "listsource;ls",         "0",     option_type::COMMAND, "driver sourcefile" },
	{ "listclones;lc",         "0",     option_type::COMMAND, "show clones" },
	{ "listbrothers;lb",       "0",     option_type::COMMAND, "show \"brothers\", or other drivers from same sourcefile" },
	{ "listcrc",               "0",     option_type::COMMAND, "CRC-32s" },
	{ "listroms;lr",           "0",     option_type::COMMAND, "list required ROMs for a driver" },
	{ "listsamples",           "0",     option_type::COMMAND, "list optional samples for a driver" },
	{ "verifyroms",            "0",     option_type::COMMAND, "report romsets that have problems" },
	{ "verifysamples",         "0",     option_type::COMMAND, "report samplesets that have problems" },
	{ "romident",              "0",     option_type::COMMAND, "compare files with known VEXO ROMs" },
	{ "listdevices;ld",        "0",     option_type::COMMAND, "list available devices" },
	{ "listslots;lslot",       "0",     option_type::COMMAND, "list available slots and slot devices" },
	{ "listmedia;lm",          "0",     option_type::COMMAND, "list available media for the system" },
	{ "listsoftware;lsoft",    "0",     option_type::COMMAND, "list known software for the system" },
	{ "verifysoftware;vsoft",  "0",     option_type::COMMAND, "verify known software for the system" },
	{ "getsoftlist;glist",     "0",     option_type::COMMAND, "retrieve software list by name" },
	{ "verifysoftlist;vlist",  "0",     option_type::COMMAND, "verify software list by name" },
	{ "version",               "0",     option_type::COMMAND, "get VEXO version" },

	{ nullptr,                 nullptr, option_type::HEADER,  "FRONTEND COMMAND OPTIONS" },
	{ "dtd",                   "1",     option_type::BOOLEAN, "include DTD in XML output" },
	{ nullptr,                 nullptr, option_type::INVALID, nullptr }
};


cli_frontend::cli_frontend(emu_options &options, osd_interface &osd)
	: m_options(options)
	, m_osd(osd)
	, m_result(EMU_ERR_NONE)
{
	// Verbs are parsed as options, so their rows have to be in place before execute() parses the
	// command line.
	m_options.add_entries(cli_option_entries);
}

cli_frontend::~cli_frontend() = default;

// Returns the exit status of one complete run. The handlers below set m_result and fall through
// instead of returning, so the cleanup after them, which deletes the manager, follows a failure as
// well as a success.
int cli_frontend::execute(std::vector<std::string> &args)
{
	m_result = EMU_ERR_NONE;
	vexo_machine_manager *const manager = vexo_machine_manager::instance(m_options, m_osd);

	// The first handler that matches wins, so std::exception and the catch-all have to stay behind
	// the more specific types.
	try
	{
		start_execution(manager, args);
	}
	catch (const emu_fatalerror &fatal)
	{
		std::string text(fatal.what());
		osd_printf_error("%s\n", strtrimspace(text));
		// A fatal error that carries status 0 is given EMU_ERR_FATALERROR, as it would otherwise
		// end the program like a success.
		m_result = fatal.exit_code() ? fatal.exit_code() : EMU_ERR_FATALERROR;
		if (m_result == EMU_ERR_NO_SUCH_SYSTEM)
			report_approximate_matches();
	}
	catch (const emu_exception &)
	{
		osd_printf_error("Caught unhandled emulator exception\n");
		m_result = EMU_ERR_FATALERROR;
	}
	catch (const tag_add_exception &aex)
	{
		osd_printf_error("Tag '%s' already exists in tagged map\n", aex.tag());
		m_result = EMU_ERR_FATALERROR;
	}
	catch (const std::exception &ex)
	{
		const char *name = typeid(ex).name();
		// Some compilers mark the name of a type local to one source file with a leading '*',
		// which is no part of the name.
		if (*name == '*')
			++name;
		osd_printf_error("Caught unhandled %s exception: %s\n", name, ex.what());
		m_result = EMU_ERR_FATALERROR;
	}
	catch (...)
	{
		osd_printf_error("Caught unhandled exception\n");
		m_result = EMU_ERR_FATALERROR;
	}

	util::archive_file::cache_clear();
	delete manager;
	if (!m_options.command().empty())
		finish_output();
	std::fflush(stdout);
	std::fflush(stderr);
	return m_result;
}

// A verb's output that did not all reach standard output is a failed verb,
// whatever it found.
void cli_frontend::finish_output()
{
	// Has to come before osd_stdout_finish(), so that a failure to write the text buffered here is
	// still noticed.
	std::cout.flush();
	// Ends the redirection start_execution() switched on for the verb. As execute() calls this
	// after its handlers, a verb that threw is covered too.
	osd_console_verbose_to_error(false);
	const int error = osd_stdout_finish();
	if (!error)
		return;
	osd_printf_error("Could not write standard output: %s\n", std::strerror(error));
	// An earlier failure keeps its own status: a verb refused with EMU_ERR_INVALID_CONFIG still
	// returns that.
	if (m_result == EMU_ERR_NONE)
		m_result = EMU_ERR_FATALERROR;
}

void cli_frontend::report_approximate_matches()
{
	const std::string &attempted = m_options.requested_system_name();
	// There is nothing to suggest for an empty name, for a wildcard pattern, or when the options
	// do resolve to a system.
	if (attempted.empty() || core_iswildstr(attempted.c_str()) || vexo_options::system(m_options))
		return;

	driver_enumerator drivlist(m_options);
	int matches[APPROXIMATE_MATCHES];
	// Slots left without a match hold a negative index, which both loops below skip.
	drivlist.find_approximate_matches(attempted, APPROXIMATE_MATCHES, matches);

	// The longest full name sets the column. If it has 30 characters, names are padded to 32, so
	// the maker and year line up two spaces behind it.
	int width = 0;
	for (const int match : matches)
	{
		if (match >= 0)
			width = std::max(width, int(std::strlen(driver_list::driver(std::size_t(match)).type.fullname())));
	}

	osd_printf_error("\n\"%s\" approximately matches the following\nsupported machines (best match first):\n\n", attempted);
	for (const int match : matches)
	{
		if (match < 0)
			continue;
		const game_driver &driver = driver_list::driver(std::size_t(match));
		osd_printf_error("%-18s%-*s(%s, %s)\n", driver.name, width + 2, driver.type.fullname(), driver.manufacturer, driver.year);
	}
}

// Runs one verb, or else the emulation. Failures leave by exception, and execute() turns them into
// a status and a message.
void cli_frontend::start_execution(vexo_machine_manager *manager, const std::vector<std::string> &args)
{
	std::ostringstream errors;

	// software named on the command line is looked up along "hashpath"
	vexo_options::populate_hashpath_from_args_and_inis(m_options, args);

	try
	{
		// Parsed ahead of the INI files, because the command line can carry the switch, tested
		// further down, that decides whether a run reads them.
		m_options.parse_command_line(args, vexo_options::PRIORITY_CMDLINE, false);
		m_osd.set_verbose(m_options.int_value(OPTION_VERBOSE) != 0);
	}
	catch (const options_exception &ex)
	{
		// a name that is no system is the one status, for a run and for a verb
		if (!vexo_options::system(m_options) && !m_options.requested_system_name().empty())
		{
			// Both messages carry EMU_ERR_NO_SUCH_SYSTEM, which makes execute() go on to suggest
			// similar names.
			if (m_options.command().empty())
				throw emu_fatalerror(EMU_ERR_NO_SUCH_SYSTEM, util::make_format_argument_pack("Unknown system '%s'", m_options.requested_system_name()));
			throw emu_fatalerror(EMU_ERR_NO_SUCH_SYSTEM, util::make_format_argument_pack("No matching systems found for '%s'", m_options.requested_system_name()));
		}
		// The parser's message is passed as an argument, not as the format, so a percent sign in
		// it is printed as it stands.
		throw emu_fatalerror(EMU_ERR_INVALID_CONFIG, util::make_format_argument_pack("%s", ex.what()));
	}

	// The program's own name without folder and extension, for the usage texts. With no arguments
	// at all it is empty, and args[0] is not touched.
	const std::string exename = core_filename_extract_base(args.empty() ? std::string() : args[0], true);

	if (!m_options.command().empty())
	{
		// a verb's diagnostics stay off the listing a tool reads
		osd_console_verbose_to_error(true);
		execute_commands(exename.c_str());
		return;
	}

	if (m_options.int_value(OPTION_READCONFIG) != 0)
	{
		// Problems are gathered in the stream and reported further down; they do not stop the run.
		vexo_options::parse_standard_inis(m_options, errors);
		// Set a second time, since an INI file may have changed the option after the command line
		// was parsed.
		m_osd.set_verbose(m_options.int_value(OPTION_VERBOSE) != 0);
	}

	// Follows the INI files, so that settings made there count for the translation as well.
	load_translation(m_options);
	manager->start_http_server();
	manager->start_luaengine();

	// each file's problems come under its own "While parsing" heading: they are no error of the command line
	std::string error_text = errors.str();
	if (!strtrimspace(error_text).empty())
		osd_printf_error("%s\n", error_text);

	// Only a name that resolves to no system is refused. An empty one passes, so a start without a
	// system still reaches the manager.
	if (!vexo_options::system(m_options) && *m_options.system_name())
		throw emu_fatalerror(EMU_ERR_NO_SUCH_SYSTEM, util::make_format_argument_pack("Unknown system '%s'", m_options.system_name()));

	m_result = manager->execute();
}

// The order of the tests matters: help, showusage and validate are answered before any INI file is
// read, so a faulty one cannot disturb them. createconfig, showconfig and the verbs of the table
// come after and see the values set there.
void cli_frontend::execute_commands(const char *exename)
{
	const std::string &command = m_options.command();
	const std::vector<std::string> &arguments = m_options.command_arguments();

	if (command == "help")
	{
		display_help(exename);
		return;
	}
	if (command == "showusage")
	{
		osd_printf_info("Usage:  %s [machine] [media] [software] [options]", exename);
		osd_printf_info("\n\nOptions:\n%s", m_options.output_help());
		return;
	}
	if (command == "validate")
	{
		if (arguments.size() > 1)
		{
			osd_printf_error("Auxiliary verb -validate takes at most 1 argument\n\n");
			osd_printf_error("Usage:  %s -validate [system name]\n", exename);
			// The usage is already printed, so the status is set and the verb returns; an
			// exception would add a second message.
			m_result = EMU_ERR_INVALID_CONFIG;
			return;
		}
		validity_checker valid(m_options);
		valid.set_validate_all(true);
		if (!valid.check_all_matching(arguments.empty() ? nullptr : arguments[0].c_str()))
		{
			// Thrown so that execute() sets the status. It also trims the message, so the newline
			// at its end is not doubled.
			throw emu_fatalerror(EMU_ERR_FAILED_VALIDITY, util::make_format_argument_pack(
					"Validity check failed (%d errors, %d warnings in total)\n", valid.error_count(), valid.warning_count()));
		}
		return;
	}

	// "showconfig" shows what the named system would run with, its own INIs included
	const game_driver *system = nullptr;
	if (command == "showconfig")
	{
		// A system the options already hold goes before the verb's first argument. With neither,
		// the name is empty, system stays null and no system is looked up.
		const std::string &name = !m_options.requested_system_name().empty() ? m_options.requested_system_name()
				: !arguments.empty() ? arguments[0] : std::string();
		if (!name.empty())
		{
			// Folder and extension are dropped before the lookup, so "roms/abc.zip" is searched as
			// "abc"; the error below quotes the name as it was given.
			const int index = driver_list::find(core_filename_extract_base(name, true).c_str());
			if (index < 0)
				throw emu_fatalerror(EMU_ERR_NO_SUCH_SYSTEM, util::make_format_argument_pack("Unknown system '%s'", name));
			system = &driver_list::driver(std::size_t(index));
		}
	}

	std::ostringstream errors;
	vexo_options::parse_standard_inis(m_options, errors, system);
	// INI problems are reported only; the verb goes on with the values that were read.
	if (!errors.str().empty())
		osd_printf_error("%s\n", errors.str());

	if (command == "createconfig")
	{
		create_config();
		return;
	}
	if (command == "showconfig")
	{
		cli_printf("%s\n", m_options.output_ini().c_str());
		return;
	}

	// Verbs of the table have their argument count checked here, so handlers need not do it.
	// romident is kept out of the empty-word rule below because its argument is a path, not a
	// pattern.
	if (const verb_entry *const verb = find_command(command))
	{
		// Signed, to compare with limits where a negative maximum means none. romident has 1 and
		// 1: no argument fails the first test, two fail the second.
		const int count = int(arguments.size());
		std::string message;
		if (count < verb->min_args)
			message = util::string_format("Auxiliary verb -%s requires at least %d argument(s)\n", verb->verb, verb->min_args);
		if (verb->max_args >= 0 && count > verb->max_args)
			message = util::string_format("Auxiliary verb -%s takes at most %d argument(s)\n", verb->verb, verb->max_args);
		if (!message.empty())
		{
			osd_printf_error("%s\n", message);
			osd_printf_error("Usage:  %s -%s %s\n", exename, verb->verb, verb->usage);
			m_result = EMU_ERR_INVALID_CONFIG;
			return;
		}
		// a row without a handler is answered as unknown
		if (verb->handler)
		{
			// an empty pattern matches every name, so it lists what no pattern lists
			const bool everything = (command != "romident") && std::any_of(arguments.begin(), arguments.end(), [] (const std::string &word) { return word.empty(); });
			(this->*verb->handler)(everything ? std::vector<std::string>() : arguments);
			return;
		}
	}

	// The OSD layer is asked last, so a verb handled above never reaches it.
	if (!m_osd.execute_command(command.c_str()))
		throw emu_fatalerror(EMU_ERR_INVALID_CONFIG, util::make_format_argument_pack("Unknown command '%s' specified", command));
}

// Each file goes through a temporary one renamed over it when complete, so
// that a failed write keeps the previous file whole.
void cli_frontend::create_config()
{
	// an exit signal ends the verb as it ends a run: what is not yet stored
	// is dropped, and the older files stay whole
	const exit_signal_scope signals;
	// false once the exit is asked for: the older file and those after it stay as they are
	const auto write_file = [] (const std::string &name, const std::string &text)
	{
		replacing_file file("");
		file.refuse_unread_text();
		bool const opened = file.open(name) == osd_file::error::NONE;
		// A write that stores fewer bytes than asked counts as failed.
		bool written = opened && (file.file().write(text.data(), u32(text.size())) == text.size());
		// Asked after the text is written but before the commit, the last point at which
		// discarding still leaves the older file in place.
		if (osd_exit_requested())
		{
			file.discard();
			osd_printf_error("%s is not written: the exit was asked for\n", name);
			return false;
		}
		// a failed write is the commit's to say, which keeps the older file
		if (opened)
			written = file.commit() && written;
		// In the test above, commit() stands before written, so it is called after a short write
		// too. The exception thrown here ends the verb, and later files are not tried.
		if (!written)
		{
			if (!file.error().empty())
				osd_printf_error("%s\n", file.error());
			throw emu_fatalerror("Unable to create file %s\n", name);
		}
		return true;
	};

	// The UI and plugin files it is not asked for keep the values the user
	// gave them: only what they lack is added. One that cannot be read whole
	// is left as it is.
	const auto keep_values = [] (const char *name, const std::function<void (util::core_file &)> &parse)
	{
		util::core_file::ptr file;
		// A file that cannot be opened has no values to keep, so the answer is true and the caller
		// goes on to write it.
		if (util::core_file::open(name, OPEN_FLAG_READ, file) != osd_file::error::NONE)
			return true;
		try
		{
			parse(*file);
		}
		catch (const options_warning_exception &warning)
		{
			// A warning still counts as read, and the file is rewritten. Only the error below
			// returns false and makes the caller skip it.
			osd_printf_warning("While parsing %s:\n%s\n", name, warning.what());
		}
		catch (const options_exception &error)
		{
			osd_printf_error("%s cannot be read (%s); it is left as it is\n", name, error.what());
			return false;
		}
		return true;
	};

	// Needs no keep_values(), since execute_commands() has already read the INI files into
	// m_options. A false result means the exit was asked for, so the remaining files are dropped.
	if (!write_file(std::string(emulator_info::get_configname()) + ".ini", m_options.output_ini()))
		return;

	ui_options ui;
	// An unreadable ui.ini skips only its own rewriting and goes on to the plugins; the return is
	// taken when write_file() reports the exit.
	if (keep_values("ui.ini", [&ui] (util::core_file &file) { ui.parse_ini_file(file, KEPT_VALUE_PRIORITY, true, true); })
			&& !write_file("ui.ini", ui.output_ini()))
		return;

	plugin_options plugins;
	path_iterator iter(m_options.value(OPTION_PLUGINSPATH));
	std::string folder;
	while (iter.next(folder))
	{
		// Environment variables in the folder are replaced in place before it is scanned.
		osd_subst_env(folder, folder);
		plugins.scan_directory(folder, true);
	}
	// with no plugin found there is nothing to switch, and an empty file would
	// only hide a later plugin's own default
	if (!plugins.plugins().empty() && keep_values("plugin.ini", [&plugins] (util::core_file &file) { plugins.parse_ini_file(file); }))
		write_file("plugin.ini", plugins.output_ini());
}

void cli_frontend::display_help(const char *exename)
{
	osd_printf_info("%s v%s\n%s\n\n", emulator_info::get_appname(), emulator_info::get_build_version(), emulator_info::get_copyright_info());
	osd_printf_info("This software reproduces, more or less faithfully, the behaviour of a wide range\n"
			"of machines. But hardware is useless without software, so images of the ROMs and\n"
			"other media which run on that hardware are also required.\n\n");
	osd_printf_info("Usage:  %s [machine] [media] [software] [options]", exename);
	const char *const config = emulator_info::get_configname();
	// The arguments follow the placeholders line by line: the program's name in each command, then
	// the configuration name where a line mentions the .ini file. A line added in between needs
	// its arguments at the same place.
	osd_printf_info("\n\n"
			"        %s -showusage    for a list of options\n"
			"        %s -showconfig   to show your current %s.ini\n"
			"        %s -listmedia    for a full list of supported media\n"
			"        %s -createconfig to create a %s.ini\n\n"
			"For usage instructions, please consult the files config.txt and windows.txt.\n",
			exename, exename, config, exename, exename, config);
}

// The parameter is there only to fit the handler type of the table, which allows this verb no
// arguments.
void cli_frontend::version(const std::vector<std::string> &)
{
	osd_printf_info("%s", emulator_info::get_build_version());
}

// Compares whole names and case. Null means the table has no such verb, and execute_commands()
// then turns to the OSD layer.
const cli_frontend::verb_entry *cli_frontend::find_command(const std::string &s)
{
	// Static, because the caller keeps using the returned pointer to a row. The two numbers are
	// the fewest and most arguments; -1 sets no upper limit.
	static const verb_entry s_info_commands[] =
	{
		{ "listxml",        0, -1, &cli_frontend::listxml, "[pattern] ..." },
		{ "listfull",       0, -1, &cli_frontend::listfull, "[pattern] ..." },
		{ "listsource",     0, -1, &cli_frontend::listsource, "[system name]" },
		{ "listclones",     0,  1, &cli_frontend::listclones, "[system name]" },
		{ "listbrothers",   0,  1, &cli_frontend::listbrothers, "[system name]" },
		{ "listcrc",        0, -1, &cli_frontend::listcrc, "[system name]" },
		{ "listdevices",    0,  1, &cli_frontend::listdevices, "[system name]" },
		{ "listslots",      0,  1, &cli_frontend::listslots, "[system name]" },
		{ "listroms",       0, -1, &cli_frontend::listroms, "[pattern] ..." },
		{ "listsamples",    0,  1, &cli_frontend::listsamples, "[system name]" },
		{ "verifyroms",     0, -1, &cli_frontend::verifyroms, "[pattern] ..." },
		{ "verifysamples",  0,  1, &cli_frontend::verifysamples, "[system name|*]" },
		{ "listmedia",      0,  1, &cli_frontend::listmedia, "[system name]" },
		{ "listsoftware",   0,  1, &cli_frontend::listsoftware, "[system name]" },
		{ "verifysoftware", 0,  1, &cli_frontend::verifysoftware, "[system name|*]" },
		{ "romident",       1,  1, &cli_frontend::romident, "(file or directory path)" },
		{ "getsoftlist",    0,  1, &cli_frontend::getsoftlist, "[system name|*]" },
		{ "verifysoftlist", 0,  1, &cli_frontend::verifysoftlist, "[system name|*]" },
		{ "version",        0,  0, &cli_frontend::version, "" }
	};

	for (const verb_entry &entry : s_info_commands)
	{
		if (s == entry.verb)
			return &entry;
	}
	return nullptr;
}
