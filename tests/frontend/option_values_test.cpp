// Every number option of the emulator's, the OS layer's and the UI's tables
// given empty text, the ends of its range, one past each, a number past 64
// bits and a word, from the command line and from an INI file.
#include "osdoptions.h"
#include "ui/moptions.h"

#include "corefile.h"
#include "strformat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <locale>
#include <memory>
#include <string>
#include <vector>

namespace {

using option_type = core_options::option_type;

struct option_range
{
	std::string low, high, below, above;
	// what the refusals of the numbers past the range say
	std::string says_below, says_above;
};

// ranges the table rows do not write, checked in code: the check sees the
// number before the kind does, so a number no int holds may be past its range
const struct { const char *name; option_range range; } s_checked_ranges[] =
{
	{ "volume",                { "-32", "0", "-33", "1", "a value from -32 to 0", "a value from -32 to 0" } },
	{ "intscalex",             { "0", "16", "-1", "17", "a value from 0 to 16", "a value from 0 to 16" } },
	{ "intscaley",             { "0", "16", "-1", "17", "a value from 0 to 16", "a value from 0 to 16" } },
	{ "beam_width_min",        { "0", "10", "-0.001", "10.001", "a value from 0 to 10", "a value from 0 to 10" } },
	{ "beam_width_max",        { "0", "10", "-0.001", "10.001", "a value from 0 to 10", "a value from 0 to 10" } },
	{ "beam_intensity_weight", { "-1", "1", "-1.001", "1.001", "a value from -1 to 1", "a value from -1 to 1" } },
	{ "flicker",               { "0", "1", "-0.001", "1.001", "a value from 0 to 1", "a value from 0 to 1" } },
	{ "autoboot_delay",        { "0", "2147483647", "-1", "2147483648", "a value from 0 to 2147483647", "a value from 0 to 2147483647" } },
	{ "watchdog",              { "0", "2147483647", "-1", "2147483648", "a value from 0 to 2147483647", "a value from 0 to 2147483647" } },
	{ "debugger_font_size",    { "-2147483648", "100", "-2147483649", "100.001", "a value from -2147483648 to 100", "a value from -2147483648 to 100" } },
	{ "seconds_to_run",        { "0", "2147483647", "-1", "2147483648", "a number of seconds from 0 up", "an integer" } },
};

// any int is taken: the use says a value it cannot take (the ports) or has a
// meaning for every one
const char *const s_any_int[] = { "coin_impulse", "bench", "http_port", "debugger_port" };

const option_range s_int_range{ "-2147483648", "2147483647", "-2147483649", "2147483648", "an integer", "an integer" };

// the next number past the bound of the entry's kind; every float range of
// these tables is wider than this step
std::string past(const core_options::entry &entry, const std::string &bound, int direction)
{
	if (entry.type() == option_type::INTEGER)
		return std::to_string(std::stoll(bound) + direction);
	return util::string_format(std::locale::classic(), "%.6g", std::strtod(bound.c_str(), nullptr) + 0.001 * direction);
}

// the range an option holds to, or none when the test knows of none
bool range_of(const core_options::entry &entry, option_range &range)
{
	for (const auto &checked : s_checked_ranges)
	{
		if (entry.name() == checked.name)
		{
			range = checked.range;
			return true;
		}
	}
	for (const char *name : s_any_int)
	{
		if (entry.name() == name)
		{
			range = s_int_range;
			return true;
		}
	}
	if (!*entry.minimum() || !*entry.maximum())
		return false;
	range.low = entry.minimum();
	range.high = entry.maximum();
	range.below = past(entry, range.low, -1);
	range.above = past(entry, range.high, 1);
	range.says_below = range.says_above = util::string_format("a value from %s to %s", range.low, range.high);
	return true;
}

struct outcome
{
	std::string given;    // the value as the option received it
	std::string refusal;  // empty when the value was taken
};

// The value as the command line gives it, then as an INI line does.
std::vector<outcome> set_both_ways(core_options &options, const std::string &name, const std::string &value)
{
	std::vector<outcome> outcomes;
	std::string const original = options.value(name.c_str());
	try
	{
		options.parse_command_line({ "vexo", "-" + name, value }, 151);
		outcomes.push_back({ value, "" });
		EXPECT_EQ(value, options.value(name.c_str())) << "command line";
	}
	catch (const options_exception &ex)
	{
		outcomes.push_back({ value, ex.what() });
		EXPECT_EQ(original, options.value(name.c_str())) << "command line";
	}
	options.revert(200, 0);

	// a line of the name and blanks sets empty text
	std::string const written = (value.find_first_not_of(' ') == std::string::npos) ? "" : value;

	std::string const line = name + " " + value + "\n";
	util::core_file::ptr file;
	if (util::core_file::open_ram_copy(line.data(), line.size(), OPEN_FLAG_READ, file) != osd_file::error::NONE)
	{
		ADD_FAILURE() << "no file in memory";
		return outcomes;
	}
	try
	{
		options.parse_ini_file(*file, 101, false, false);
		outcomes.push_back({ written, "" });
		EXPECT_EQ(written, options.value(name.c_str())) << "INI";
	}
	catch (const options_error_exception &ex)
	{
		outcomes.push_back({ written, ex.what() });
		EXPECT_EQ(original, options.value(name.c_str())) << "INI";
	}
	catch (const options_warning_exception &ex)
	{
		ADD_FAILURE() << "a warning where an error was due: " << ex.what();
	}
	options.revert(200, 0);
	return outcomes;
}

void check_every_number_option(core_options &options)
{
	int numbers = 0;
	for (const core_options::entry::shared_ptr &entry : options.entries())
	{
		if ((entry->type() != option_type::INTEGER) && (entry->type() != option_type::FLOAT))
			continue;
		++numbers;
		std::string const name = entry->name();
		SCOPED_TRACE(name);
		option_range range;
		if (!range_of(*entry, range))
		{
			ADD_FAILURE() << "a number option with no range";
			continue;
		}
		std::string const word = (entry->type() == option_type::INTEGER) ? "an integer" : "a number";
		struct value_case { std::string text; bool taken; std::string says; };
		value_case const cases[] =
		{
			{ entry->default_value(), true, "" },
			{ range.low, true, "" },
			{ range.high, true, "" },
			{ "", false, word },
			{ "  ", false, word },
			{ "x", false, word },
			{ "5x", false, word },
			{ range.below, false, range.says_below },
			{ range.above, false, range.says_above },
			// past 64 bits: past the kind or the range, whichever is seen first
			{ "-99999999999999999999999", false, "" },
			{ "99999999999999999999999", false, "" },
		};
		for (const value_case &c : cases)
		{
			SCOPED_TRACE("'" + c.text + "'");
			for (const outcome &o : set_both_ways(options, name, c.text))
			{
				if (c.taken)
				{
					EXPECT_EQ("", o.refusal);
					continue;
				}
				// the message names the option and the value as given
				EXPECT_NE(std::string::npos, o.refusal.find("Error: option " + name + " expects ")) << o.refusal;
				EXPECT_NE(std::string::npos, o.refusal.find(c.says)) << o.refusal;
				EXPECT_NE(std::string::npos, o.refusal.find("not \"" + o.given + "\"")) << o.refusal;
			}
		}
	}
	EXPECT_NE(0, numbers);
}

} // anonymous namespace


TEST(OptionValues, EmulatorAndHostNumbersHoldToTheirRanges)
{
	osd_options options;
	check_every_number_option(options);
}

TEST(OptionValues, InterfaceNumbersHoldToTheirRanges)
{
	ui_options options;
	check_every_number_option(options);
}
