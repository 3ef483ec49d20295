// Reading INI files into an option store.
#include "optparse.h"

#include "corefile.h"
#include "problemtally.h"
#include "strformat.h"
#include "unicode.h"

#include <cctype>
#include <cstring>
#include <sstream>

namespace util::options_text {

namespace {

bool is_space(char c)
{
	return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// One whole line however long, ended as the text reader ends lines (CR, LF
// or CR LF, kept as one CR); false at the end of the file. A NUL inside it
// is kept, so that the caller sees the whole line rather than its start.
bool read_line(util::core_file &file, std::string &line, bool &holds_nul)
{
	line.clear();
	holds_nul = false;
	for (int c = file.getc(); c != -1; c = file.getc())
	{
		if (c == '\r' || c == '\n')
		{
			if (c == '\r')
			{
				int const next = file.getc();
				if (next != '\n' && next != -1)
					file.ungetc(next);
			}
			line.push_back('\r');
			return true;
		}
		holds_nul = holds_nul || (c == 0);
		line.push_back(char(c));
	}
	return !line.empty();
}

void raise_to_warning(core_options::condition_type &condition)
{
	if (condition == core_options::condition_type::NONE)
		condition = core_options::condition_type::WARNING;
}

} // anonymous namespace


void parse_ini_file(core_options &options, util::core_file &file, int priority, bool skip_unknown)
{
	std::ostringstream problems;
	core_options::condition_type condition = core_options::condition_type::NONE;

	util::problem_tally tally;
	const auto say = [&problems, &condition, &tally] (const std::string &message)
	{
		raise_to_warning(condition);
		if (tally.count())
			problems << message;
	};

	std::string line;
	bool holds_nul;
	for (unsigned number = 1; read_line(file, line, holds_nul); ++number)
	{
		// whatever follows a NUL would otherwise be read past, or taken
		if (holds_nul)
		{
			say(util::string_format("Warning: line %u holds a NUL byte and is ignored\n", number));
			continue;
		}
		std::size_t start = 0;
		while (start < line.size() && is_space(line[start]))
			start++;
		if (start == line.size() || line[start] == '#')
			continue;

		std::size_t end = start;
		while (end < line.size() && !is_space(line[end]))
			end++;
		if (end == line.size())
		{
			// only a last line without its end has no white space after the name
			say(util::string_format("Warning: invalid line in INI: %s", utf8_escaped(line)));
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
		core_options::do_set_value(*entry, ini_value(line.substr(end + 1)), priority, refused, condition);
		if (!refused.view().empty() && tally.count())
			problems << refused.view();
	}

	if (tally.unsaid())
		problems << util::string_format("Warning: %u more problems in this file not shown\n", tally.unsaid());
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
