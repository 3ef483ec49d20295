// An option store fed from outside: the input is read as an INI file and,
// split at newlines, as a command line. Whatever the store then holds must
// be written as an INI file that reads back to the same store. The same
// text is then read as the emulator's own INI file and as the plugin INI.
#include "fuzz_support.h"

#include "machine/emuopts.h"
#include "pluginopts.h"

#include "corefile.h"
#include "optparse.h"
#include "unicode.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using option_type = core_options::option_type;

const options_entry s_option_table[] =
{
	{ nullptr,                  nullptr,   option_type::HEADER,  "CORE OPTIONS" },
	{ "rompath;rp;biospath",    "roms",    option_type::STRING,  "path to ROM sets" },
	{ "readconfig;rc",          "1",       option_type::BOOLEAN, "read configuration files" },
	{ "window;w",               "0",       option_type::BOOLEAN, "run in a window" },
	{ "speed(0.01-100)",        "1.0",     option_type::FLOAT,   "speed factor" },
	{ "frameskip;fs(0-10)",     "0",       option_type::INTEGER, "frames to skip" },
	{ nullptr,                  nullptr,   option_type::HEADER,  "COMMANDS" },
	{ "listxml;lx",             "0",       option_type::COMMAND, "list drivers as XML" },
	{ "verifyroms",             "0",       option_type::COMMAND, "verify ROM sets" },
	{ core_options::s_option_unadorned[0], nullptr, option_type::STRING, nullptr },
	{ core_options::s_option_unadorned[1], nullptr, option_type::STRING, nullptr },
	{ "title",                  "",        option_type::STRING,  "window title" },
	{ nullptr,                  nullptr,   option_type::INVALID, nullptr }
};

constexpr int INI_PRIORITY = 100;
constexpr int COMMAND_LINE_PRIORITY = 200;

class fuzz_store : public core_options
{
public:
	fuzz_store() { add_entries(s_option_table); }
};

void parse_ini(core_options &options, util::core_file &file)
{
	try
	{
		options.parse_ini_file(file, INI_PRIORITY, false, false);
	}
	catch (const options_exception &)
	{
	}
}

// Written as the program writes its INI files: UTF-8 after a byte-order mark.
void write_and_reread(const std::string &ini, core_options &reread)
{
	const std::string path = vexo_fuzz::scratch_directory() + "/options.ini";
	util::core_file::ptr file;
	VEXO_FUZZ_CHECK(util::core_file::open(path, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file) == osd_file::error::NONE);
	file->puts(ini.c_str());
	file.reset();
	VEXO_FUZZ_CHECK(util::core_file::open(path, OPEN_FLAG_READ, file) == osd_file::error::NONE);
	parse_ini(reread, *file);
}

// Values the INI form cannot carry: line ends and other controls, quotes
// inside, which the reader strips or pairs up, and bytes that are not UTF-8.
bool representable(const core_options &options)
{
	for (const auto &table_entry : s_option_table)
	{
		if (!table_entry.name)
			continue;
		std::string name(table_entry.name);
		name = name.substr(0, name.find_first_of(";("));
		const char *const value = options.value(name.c_str());
		if (!value)
			continue;
		if (!utf8_is_valid_string(value) || std::any_of(value, value + std::strlen(value), [] (char c) { return u8(c) < 0x20 || c == '"' || c == 0x7f; }))
			return false;
	}
	return true;
}

} // anonymous namespace


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();

	fuzz_store options;
	util::core_file::ptr ini_file;
	VEXO_FUZZ_CHECK(util::core_file::open_ram(data, size, OPEN_FLAG_READ, ini_file) == osd_file::error::NONE);
	parse_ini(options, *ini_file);
	ini_file.reset();

	std::vector<std::string> words{ "vexo" };
	vexo_fuzz::input_cursor input(data, size);
	while (!input.empty())
		words.emplace_back(input.take_line());
	try
	{
		options.parse_command_line(words, COMMAND_LINE_PRIORITY, (size & 1) != 0);
	}
	catch (const options_exception &)
	{
	}

	for (const char *name : { "rompath", "readconfig", "speed", "frameskip", "title", "nonexistent" })
	{
		(void)options.value(name);
		(void)options.int_value(name);
		(void)options.float_value(name);
	}
	(void)options.output_help();

	fuzz_store defaults;
	(void)options.output_ini(&defaults);
	const std::string ini = options.output_ini();
	if (representable(options))
	{
		fuzz_store reread;
		write_and_reread(ini, reread);
		VEXO_FUZZ_CHECK(reread.output_ini() == ini);
	}

	options.revert(COMMAND_LINE_PRIORITY, COMMAND_LINE_PRIORITY);
	defaults.copy_from(options);

	// the INI chain's reader over the emulator's whole option set
	emu_options emulator(emu_options::option_support::general_only);
	VEXO_FUZZ_CHECK(util::core_file::open_ram(data, size, OPEN_FLAG_READ, ini_file) == osd_file::error::NONE);
	parse_ini(emulator, *ini_file);
	(void)emulator.output_ini();
	emulator.revert(INI_PRIORITY, 0);

	plugin_options plugins;
	plugins.plugins().push_back(plugin_entry{ "rompath", "", "plugin", ".", false });
	plugins.plugins().push_back(plugin_entry{ "title", "", "plugin", ".", true });
	VEXO_FUZZ_CHECK(util::core_file::open_ram(data, size, OPEN_FLAG_READ, ini_file) == osd_file::error::NONE);
	try
	{
		plugins.parse_ini_file(*ini_file);
	}
	catch (const options_exception &)
	{
	}
	(void)plugins.output_ini();
	return 0;
}
