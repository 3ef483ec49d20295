// Reading INI files into an option store.
#include "optparse.h"

#include "corefile.h"
#include "strformat.h"
#include "textline.h"
#include "unicode.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <string_view>

namespace util::options_text {

namespace {

bool is_space(char c)
{
	return std::isspace(static_cast<unsigned char>(c)) != 0;
}

void raise_to_warning(core_options::condition_type &condition)
{
	if (condition == core_options::condition_type::NONE)
		condition = core_options::condition_type::WARNING;
}

// the problem of a line followed by its number: "... nosuch (line 5)"
std::string at_line(unsigned number, std::string_view message)
{
	std::string_view const first = message.substr(0, message.find('\n'));
	return util::string_format("%s (line %u)\n%s", first, number, message.substr(std::min(first.size() + 1, message.size())));
}

} // anonymous namespace


void parse_ini_file(core_options &options, util::core_file &file, int priority, bool skip_unknown)
{
	std::ostringstream problems;
	core_options::condition_type condition = core_options::condition_type::NONE;

	util::text_line_reader reader(file,
			[&problems, &condition] (unsigned number, const std::string &what)
			{
				raise_to_warning(condition);
				problems << util::string_format("Warning: line %u %s\n", number, what);
			});
	const auto say = [&problems, &condition, &reader] (const std::string &message)
	{
		raise_to_warning(condition);
		if (reader.count())
			problems << at_line(reader.line_number(), message);
	};

	std::string line;
	while (reader.next(line))
	{
		std::size_t start = 0;
		while (start < line.size() && is_space(line[start]))
			start++;
		if (start == line.size() || line[start] == '#')
			continue;

		std::size_t end = start;
		while (end < line.size() && !is_space(line[end]))
			end++;
		if ((end == line.size()) && !reader.line_ended())
		{
			// only a last line without its end has no white space after the name
			say(util::string_format("Warning: invalid line in INI: %s\n", utf8_escaped(line)));
			continue;
		}

		const std::string name = line.substr(start, end - start);
		const auto entry = options.get_entry(name);
		if (!entry)
		{
			if (!skip_unknown)
				say(util::string_format("Warning: unknown option in INI: %s\n", utf8_escaped(name)));
			continue;
		}
		std::ostringstream refused;
		core_options::do_set_value(*entry, ini_value(line.substr(end)), priority, refused, condition);
		if (!refused.view().empty() && reader.count())
			problems << at_line(reader.line_number(), refused.view());
	}

	// a file not read to its end is not one to write back (a folder holds
	// nothing to lose)
	if (reader.read_error() && (reader.read_error() != EISDIR))
		condition = core_options::condition_type::ERROR;
	if (reader.unsaid())
		problems << util::string_format("Warning: %u more problems in this file not shown\n", reader.unsaid());
	core_options::throw_options_exception_if_appropriate(condition, problems);
}

} // namespace util::options_text


void core_options::parse_ini_file(util::core_file &inifile, int priority, bool ignore_unknown_options, bool always_override)
{
	// A value never replaces one of higher priority, so always_override has
	// nothing left to do.
	(void)always_override;
	util::options_text::parse_ini_file(*this, inifile, priority, ignore_unknown_options);
}
