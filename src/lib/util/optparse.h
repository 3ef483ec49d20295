// Command-line parsing, INI reading and INI and help writing for an option
// store.
#ifndef VEXO_LIB_UTIL_OPTPARSE_H
#define VEXO_LIB_UTIL_OPTPARSE_H

#include "options.h"

#include <functional>
#include <string>
#include <vector>

namespace util {

class core_file;

namespace options_text {

// What the command-line parser changes in a store besides option values.
struct command_line_target
{
	std::string &command;
	std::vector<std::string> &arguments;    // collected over calls, never cleared here
	std::function<void ()> argument_processed;
};

// Throws options_error_exception at the first unusable word; options set by
// earlier words stay set.
void parse_command_line(
		core_options &options,
		const command_line_target &target,
		const std::vector<std::string> &words,
		int priority,
		bool skip_unknown);

// Reads the whole file, then throws one exception carrying every problem in
// line order. Lines of any length are read whole. Defined in the file layer.
void parse_ini_file(core_options &options, util::core_file &file, int priority, bool skip_unknown);

// The value an INI line carries, given the text after the blank that ends its
// name: cut at an unquoted '#', trimmed, one enclosing pair of quotes removed.
std::string ini_value(std::string text);

// Whether an INI line can carry the value, bare or in quotes; there being no
// escapes, a '#' the quotes around it leave outside them cannot be carried.
bool ini_holds(const std::string &value);

// With other given, only the options whose value differs from other's.
std::string output_ini(const std::vector<core_options::entry::shared_ptr> &entries, const core_options *other);
std::string output_help(const std::vector<core_options::entry::shared_ptr> &entries);

} // namespace options_text

} // namespace util

#endif // VEXO_LIB_UTIL_OPTPARSE_H
