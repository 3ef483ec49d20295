// Command line and INI/help text of an option store.
#include "optparse.h"

#include "corestr.h"
#include "strformat.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <locale>
#include <sstream>

// Turns a word list into option values, and turns a list of options back into INI or help text.
// The core_options methods are thin wrappers that pass their own members to the functions in
// util::options_text. The command-line parser looks for a command in a first pass and sets values
// in a second, because the command decides what words without a dash mean: arguments of that
// command, or values for the placeholder names below, taken by position. The INI writer runs
// values through ini_value, the rule for reading them back, to choose between the bare and the
// quoted form.
const char *const core_options::s_option_unadorned[UNADORNED_COUNT] =
{
	"<UNADORNED0>",
	"<UNADORNED1>",
	"<UNADORNED2>",
	"<UNADORNED3>",
	"<UNADORNED4>",
	"<UNADORNED5>",
	"<UNADORNED6>",
	"<UNADORNED7>",
	"<UNADORNED8>",
	"<UNADORNED9>",
	"<UNADORNED10>",
	"<UNADORNED11>",
	"<UNADORNED12>",
	"<UNADORNED13>",
	"<UNADORNED14>",
	"<UNADORNED15>"
};


void core_options::parse_command_line(const std::vector<std::string> &args, int priority, bool ignore_unknown_options)
{
	// The target refers to m_command and m_command_arguments themselves, so the parser writes
	// straight into this store.
	util::options_text::parse_command_line(
			*this,
			{ m_command, m_command_arguments, [this] () { command_argument_processed(); } },
			args,
			priority,
			ignore_unknown_options);
}

std::string core_options::output_ini(const core_options *diff) const
{
	return util::options_text::output_ini(m_entries, diff);
}

std::string core_options::output_help() const
{
	return util::options_text::output_help(m_entries);
}


namespace util::options_text {

namespace {

constexpr int UNADORNED_COUNT = core_options::UNADORNED_COUNT;

using option_type = core_options::option_type;
using condition_type = core_options::condition_type;

const char *unadorned_name(int index)
{
	// An index past the end of the table gets the last name, so surplus plain words all land on
	// that one option.
	return core_options::s_option_unadorned[std::min(index, UNADORNED_COUNT - 1)];
}

// A boolean named on the command line is turned off only by one of its "no"
// forms, not by a name of its own that happens to begin with "no".
std::string boolean_word_value(const core_options::entry &entry, const std::string &name)
{
	// With "filter" among the names, "filter" gives 1 and "nofilter" gives 0; a switch whose own
	// name is "nothing" is found in the list and gives 1.
	const auto &names = entry.names();
	const bool own_name = std::find(names.begin(), names.end(), name) != names.end();
	return (!own_name && name.compare(0, 2, "no") == 0) ? "0" : "1";
}

} // anonymous namespace


void parse_command_line(
		core_options &options,
		const command_line_target &target,
		const std::vector<std::string> &words,
		int priority,
		bool skip_unknown)
{
	std::ostringstream problems;
	condition_type condition = condition_type::NONE;
	target.command.clear();

	// the command may stand anywhere among the words
	for (std::size_t i = 1; i < words.size(); i++)
	{
		const std::string &word = words[i];
		if (word.empty() || word[0] != '-')
			continue;
		const auto entry = options.get_entry(word.substr(1));
		if (!entry || entry->type() != option_type::COMMAND)
			continue;
		// This check runs before any value is set, so naming two commands leaves the option values
		// as they were.
		if (!target.command.empty())
			throw options_error_exception("Error: multiple commands specified -%s and %s\n", target.command, word);
		target.command = entry->name();
	}

	int plain_index = 0;
	for (std::size_t i = 1; i < words.size(); i++)
	{
		const std::string &word = words[i];
		const bool plain = word.empty() || word[0] != '-';
		if (plain && !target.command.empty())
		{
			// The word is stored before the callback runs, so the callback finds it at the end of
			// the list. Plain words ahead of the command come here too, as the first pass has
			// already found it.
			target.arguments.push_back(word);
			if (target.argument_processed)
				target.argument_processed();
			continue;
		}

		const std::string name = plain ? std::string(unadorned_name(plain_index++)) : word.substr(1);
		const auto entry = options.get_entry(name);
		if (!entry)
		{
			if (skip_unknown)
				continue;
			throw options_error_exception("Error: unknown option: -%s\n", name);
		}
		// The first pass has already recorded it.
		if (entry->type() == option_type::COMMAND)
			continue;

		std::string value;
		if (plain)
		{
			value = word;
		}
		else if (entry->type() == option_type::BOOLEAN)
		{
			// "-filter 0" would otherwise leave the 0 to be read as a name
			if ((i + 1 < words.size()) && ((words[i + 1] == "0") || (words[i + 1] == "1")))
			{
				throw options_error_exception("Error: option %s is a switch and takes no value (%s follows it): give -%s or -no%s\n",
						word, words[i + 1], entry->name(), entry->name());
			}
			value = boolean_word_value(*entry, name);
		}
		else
		{
			if (i + 1 >= words.size())
				throw options_error_exception("Error: option %s expected a parameter\n", word);
			// Takes the next word whatever it looks like, so a parameter may begin with a dash,
			// and moves i past it so that it is not read again as an option.
			value = words[++i];
		}
		core_options::do_set_value(*entry, std::move(value), priority, problems, condition);
	}

	// The stream and condition shared by the do_set_value calls are judged once, after the last
	// word.
	core_options::throw_options_exception_if_appropriate(condition, problems);
}


std::string ini_value(std::string text)
{
	// For the text "a # b" # note, with its quotes, the first '#' lies inside the pair and stays;
	// the second is cut off, which leaves a # b once the pair is removed.
	bool quoted = false;
	for (std::size_t i = 0; i < text.size(); i++)
	{
		if (text[i] == '"')
		{
			quoted = !quoted;
		}
		else if (text[i] == '#' && !quoted)
		{
			text.erase(i);
			break;
		}
	}
	strtrimspace(text);
	// Trimming came first, so blanks outside the pair do not hide it and blanks inside survive.
	// The size test keeps a lone quote from counting as both ends.
	if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
		text = text.substr(1, text.size() - 2);
	return text;
}


bool ini_holds(const std::string &value)
{
	// The value a"#b"#c fails both ways: bare, its second '#' is outside quotes; enclosed, its
	// first one is.
	return (ini_value(value) == value) || (ini_value('"' + value + '"') == value);
}


namespace {

// Quotes values with a blank, a tab or a '#', with white space at either end,
// and any other value the reader would not give back bare; the bare form
// stands where quotes would change the value (quotes inside).
bool needs_quotes(const std::string &value)
{
	const bool bare_ok = ini_value(value) == value;
	if (!bare_ok)
		return true;
	const bool wanted = value.find_first_of(" \t#") != std::string::npos;
	// The value a" #b stays bare: its own quote shields the '#', while an added pair would close
	// at that quote and expose it.
	return wanted && (ini_value('"' + value + '"') == value);
}

} // anonymous namespace


std::string output_ini(const std::vector<core_options::entry::shared_ptr> &entries, const core_options *other)
{
	std::ostringstream buffer;
	buffer.imbue(std::locale::classic());

	const core_options::entry *pending_header = nullptr;
	int headers_written = 0;
	int plain_index = 0;
	for (const auto &entry : entries)
	{
		if (entry->type() == option_type::HEADER)
		{
			// Held back until an entry below it has something to report, so a section without such
			// an entry gets no title.
			pending_header = entry.get();
			continue;
		}

		// The index moves on only at a match, so positional entries are recognised when they stand
		// in the list in table order.
		const bool unadorned = entry->name() == unadorned_name(plain_index);
		if (unadorned)
			plain_index++;

		const char *const value = entry->value();
		if (!value)
			continue;

		if (other)
		{
			// Values are compared as text; an option that is absent or has no value in the other
			// store counts as different.
			const auto theirs = other->get_entry(entry->name());
			if (theirs && theirs->value() && !std::strcmp(theirs->value(), value))
				continue;
		}

		if (pending_header)
		{
			if (headers_written++)
				buffer << '\n';
			const char *const title = pending_header->description();
			util::stream_format(buffer, "#\n# %s\n#\n", title ? title : "");
			pending_header = nullptr;
		}

		if (unadorned)
			continue;

		if (needs_quotes(value))
			util::stream_format(buffer, "%-25s \"%s\"\n", entry->name(), value);
		else
			util::stream_format(buffer, "%-25s %s\n", entry->name(), value);
	}
	return buffer.str();
}


std::string output_help(const std::vector<core_options::entry::shared_ptr> &entries)
{
	std::ostringstream buffer;
	for (const auto &entry : entries)
	{
		// An option without a description is left out of the help, while a header without one
		// still prints its frame.
		const char *const description = entry->description();
		if (entry->type() == option_type::HEADER)
			util::stream_format(buffer, "\n#\n# %s\n#\n", description ? description : "");
		else if (description)
			util::stream_format(buffer, "-%-20s%s\n", entry->name(), description);
	}
	return buffer.str();
}

} // namespace util::options_text
