/*
 * These tests check a core_options store through its command-line parser, its INI value reader and
 * its INI and help writers. Test cases build a test_store, register options, feed it words or
 * values, then compare stored values, exception texts or whole output texts character by
 * character. The store keeps its state between parses, so later steps in a test build on earlier
 * ones. test_store::parse() copies the parser's results into plain members after every run, even a
 * failed one. test_store::ini() also makes the two INI writers agree on each text it returns.
 */
#include "optparse.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace optparse_checks {

using option_type = core_options::option_type;

// Counts the arguments the parser hands over, as the frontend's store does.
class counting_options : public core_options
{
public:
	// Nothing resets this, so it runs on over all parses of one store.
	int processed = 0;

protected:
	void command_argument_processed() override { processed++; }
};

// A store together with the list of its entries in order, which the writers
// walk.
class test_store
{
public:
	void add(const char *names, const char *defvalue, option_type type, const char *description = nullptr)
	{
		options.add_entry(options_entry{ names, defvalue, type, description });
		std::string first(names);
		// Cuts the list at the first alias or range: "rompath;rp;biospath;bp" gives "rompath" and
		// "speed(0.01-100)" gives "speed". Without either mark, find_first_of returns npos and the
		// whole string is the name.
		first = first.substr(0, first.find_first_of(";("));
		entries.push_back(options.get_entry(first));
	}

	void header(const char *title)
	{
		// A header has an empty name list, so get_entry() has no name to find it by. That is why
		// the entry is built here and its pointer kept, instead of being looked up as in add().
		auto entry = std::make_shared<core_options::simple_entry>(std::vector<std::string>{ }, title, option_type::HEADER, "", "", "");
		entries.push_back(entry);
		options.add_entry(std::move(entry));
	}

	void add_entry(core_options::entry::shared_ptr entry)
	{
		// The list must take its copy first, because the move on the next line leaves the pointer
		// null.
		entries.push_back(entry);
		options.add_entry(std::move(entry));
	}

	void parse(std::vector<std::string> words, int priority = 151, bool skip_unknown = false)
	{
		try
		{
			options.parse_command_line(words, priority, skip_unknown);
		}
		catch (...)
		{
			// Copying before the rethrow lets a test inspect what a failed parse left behind. The
			// bare throw keeps the exception's own type, which error_text() selects on.
			sync();
			throw;
		}
		sync();
	}

	void sync()
	{
		command = options.command();
		arguments = options.command_arguments();
		processed = options.processed;
	}

	std::string value(const char *name) const
	{
		// Building a std::string from a null pointer is undefined, so a missing value becomes a
		// visible marker.
		const char *const text = options.value(name);
		return text ? text : "(null)";
	}

	std::string ini(const test_store *other = nullptr) const
	{
		const std::string text = options.output_ini(other ? &other->options : nullptr);
		// The free function walks the entries list while the member walks the store's own order,
		// so everything must be registered through this class for both to match. EXPECT is needed
		// here, as ASSERT cannot be used in a function that returns a value.
		EXPECT_EQ(text, util::options_text::output_ini(entries, other ? &other->options : nullptr));
		return text;
	}

	counting_options options;
	std::vector<core_options::entry::shared_ptr> entries;
	std::string command;
	std::vector<std::string> arguments;
	int processed = 0;
};

void add_emulator_like(test_store &store)
{
	// Only one plain-word slot is registered, so a second plain word has no option to go to. The
	// error and skip tests rely on that.
	store.add("<UNADORNED0>", "", option_type::STRING, "system name");
	store.add("readconfig;rc", "1", option_type::BOOLEAN, "enable loading of configuration files");
	store.add("rompath;rp;biospath;bp", "roms", option_type::STRING, "path to ROM sets");
	store.add("window;w", "0", option_type::BOOLEAN, "enable window mode");
	store.add("listxml;lx", nullptr, option_type::COMMAND, "all available info on driver in XML format");
	store.add("listfull;ll", nullptr, option_type::COMMAND, "short name, full name");
	store.add("speed(0.01-100)", "1.0", option_type::FLOAT, "speed factor");
}

// Returns the text of the expected kind of exception. An unrelated kind passes through to the
// test, and a parse that succeeds gives a marker that matches no expected text.
template <typename Exception>
std::string error_text(test_store &store, std::vector<std::string> words, bool skip_unknown = false)
{
	try
	{
		store.parse(std::move(words), 151, skip_unknown);
	}
	catch (const Exception &e)
	{
		return e.what();
	}
	return "(no exception)";
}


TEST(OptionsCommandLine, SetsOptionsFromWords)
{
	test_store store;
	add_emulator_like(store);
	store.parse({ "prog", "sys", "-rompath", "roms2", "-norc", "-window", "-speed", "2" });
	EXPECT_EQ(store.value("<UNADORNED0>"), "sys");
	EXPECT_EQ(store.value("rompath"), "roms2");
	// "-norc" is "no" put before the alias "rc", which switches readconfig off from its default of
	// 1.
	EXPECT_EQ(store.value("readconfig"), "0");
	EXPECT_EQ(store.value("window"), "1");
	EXPECT_EQ(store.value("speed"), "2");
	EXPECT_EQ(store.options.get_entry("rompath")->priority(), 151);
	EXPECT_EQ(store.command, "");

	// the next word is the value whatever it looks like; aliases work
	store.parse({ "prog", "-rp", "-x", "-readconfig" });
	EXPECT_EQ(store.value("rompath"), "-x");
	EXPECT_EQ(store.value("readconfig"), "1");
	// an empty word is a plain word
	store.parse({ "prog", "" });
	EXPECT_EQ(store.value("<UNADORNED0>"), "");
}

TEST(OptionsCommandLine, CommandAnywhere)
{
	for (const std::vector<std::string> &words : {
			std::vector<std::string>{ "prog", "-listxml", "sys" },
			std::vector<std::string>{ "prog", "sys", "-listxml" },
			std::vector<std::string>{ "prog", "sys", "-lx" } })
	{
		test_store store;
		add_emulator_like(store);
		store.parse(words);
		// The command is reported by its first name, even when it was typed as -lx.
		EXPECT_EQ(store.command, "listxml");
		EXPECT_EQ(store.arguments, std::vector<std::string>{ "sys" });
		EXPECT_EQ(store.processed, 1);
		// With a command present the word becomes its argument, even when it came before the
		// command, and the plain-word option stays untouched.
		EXPECT_EQ(store.value("<UNADORNED0>"), "");
	}

	// arguments collect over calls; the command is found anew each time
	test_store store;
	add_emulator_like(store);
	store.parse({ "prog", "-listfull", "a", "b" });
	store.parse({ "prog", "c", "-window" });
	EXPECT_EQ(store.command, "");
	EXPECT_EQ(store.arguments, (std::vector<std::string>{ "a", "b" }));
	EXPECT_EQ(store.value("<UNADORNED0>"), "c");
	// Both counts come from "a" and "b". The second call has no command, so "c" goes to the
	// plain-word option and adds nothing.
	EXPECT_EQ(store.processed, 2);
}

TEST(OptionsCommandLine, ErrorTexts)
{
	struct error_case
	{
		std::vector<std::string> words;
		const char *expected;
	};
	// In the texts, a command seen earlier goes by its first name while the one that clashes
	// appears as typed: "-ll x -lx" names -listfull and -lx. "sys soft" fails on <UNADORNED1>
	// because "sys" took the only slot. A lone dash is an option with an empty name.
	const error_case cases[] = {
		{ { "prog", "-listxml", "-listfull" }, "Error: multiple commands specified -listxml and -listfull\n" },
		{ { "prog", "-ll", "x", "-lx" }, "Error: multiple commands specified -listfull and -lx\n" },
		{ { "prog", "-rompath" }, "Error: option -rompath expected a parameter\n" },
		{ { "prog", "-bogus" }, "Error: unknown option: -bogus\n" },
		{ { "prog", "sys", "soft" }, "Error: unknown option: -<UNADORNED1>\n" },
		{ { "prog", "-" }, "Error: unknown option: -\n" },
		// a switch's value would otherwise be read as a name
		{ { "prog", "sys", "-window", "1" }, "Error: option -window is a switch and takes no value (1 follows it): give -window or -nowindow\n" },
		{ { "prog", "-now", "0", "sys" }, "Error: option -now is a switch and takes no value (0 follows it): give -window or -nowindow\n" },
	};
	for (const error_case &c : cases)
	{
		test_store store;
		add_emulator_like(store);
		EXPECT_EQ(error_text<options_error_exception>(store, c.words), c.expected);
	}

	// words before the fault stay applied
	test_store store;
	add_emulator_like(store);
	EXPECT_EQ(error_text<options_error_exception>(store, { "prog", "-window", "-bogus", "-rp", "x" }), "Error: unknown option: -bogus\n");
	EXPECT_EQ(store.value("window"), "1");
	// Parsing stops at the unknown option, so "-rp x" is not reached.
	EXPECT_EQ(store.value("rompath"), "roms");
}

TEST(OptionsCommandLine, SkipUnknown)
{
	test_store store;
	add_emulator_like(store);
	store.parse({ "prog", "-bogus", "-window" }, 151, true);
	EXPECT_EQ(store.value("window"), "1");
	// the skipped option's value is read as a word of its own
	store.parse({ "prog", "-bogus", "value", "extra" }, 151, true);
	// "value" takes the only plain-word slot. "extra" would need <UNADORNED1>, which is not
	// registered, and is skipped without an error too.
	EXPECT_EQ(store.value("<UNADORNED0>"), "value");
}

TEST(OptionsCommandLine, PlainWordsAndPriorities)
{
	test_store store;
	for (int i = 0; i < core_options::UNADORNED_COUNT; i++)
	{
		const std::string name = std::string("<UNADORNED") + std::to_string(i) + ">";
		EXPECT_STREQ(core_options::s_option_unadorned[i], name.c_str());
		store.add(core_options::s_option_unadorned[i], "", option_type::STRING);
	}
	std::vector<std::string> words{ "prog" };
	for (int i = 0; i < 18; i++)
		words.push_back("w" + std::to_string(i));
	store.parse(words);
	EXPECT_EQ(store.value("<UNADORNED0>"), "w0");
	EXPECT_EQ(store.value("<UNADORNED14>"), "w14");
	// The last slot takes the overflow: w0 to w14 fill slots 0 to 14, then w15, w16 and w17 all
	// land in slot 15 and the last one stays.
	EXPECT_EQ(store.value("<UNADORNED15>"), "w17");

	// a lower priority is ignored silently, an equal one wins
	store.parse({ "prog", "low" }, 100);
	EXPECT_EQ(store.value("<UNADORNED0>"), "w0");
	store.parse({ "prog", "same" }, 151);
	EXPECT_EQ(store.value("<UNADORNED0>"), "same");
}

TEST(OptionsCommandLine, BooleanNamedWithNo)
{
	test_store store;
	store.add("noisy", "0", option_type::BOOLEAN);
	// The full name has to be tried before a leading "no" is taken off, or "-noisy" would mean
	// switching off an option called "isy".
	store.parse({ "prog", "-noisy" });
	EXPECT_EQ(store.value("noisy"), "1");
	store.parse({ "prog", "-nonoisy" });
	EXPECT_EQ(store.value("noisy"), "0");
}

// An entry that refuses some values, as the emulator's own entries may.
class picky_entry : public core_options::entry
{
public:
	picky_entry() : entry({ "picky" }, option_type::STRING) { }
	const char *value() const override { return m_value.c_str(); }

protected:
	void internal_set_value(std::string &&value) override
	{
		// Both refusals throw before the assignment, so the earlier value survives. "warn" and
		// "fail" raise different exception types, which lets the tests tell the two kinds apart.
		if (value == "warn")
			throw options_warning_exception("picky warns about %s\n", value);
		if (value == "fail")
			throw options_error_exception("picky refuses %s\n", value);
		m_value = std::move(value);
	}

private:
	std::string m_value;
};

TEST(OptionsCommandLine, RejectedValuesAreCollected)
{
	test_store store;
	add_emulator_like(store);
	store.add_entry(std::make_shared<picky_entry>());

	// Unlike an unknown option, a refused value does not stop the parse: the words after it are
	// applied and the exception comes at the end. When a warning and an error are both collected,
	// one options_error_exception carries both texts in the order they arose.
	EXPECT_EQ(error_text<options_warning_exception>(store, { "prog", "-picky", "warn", "-window" }), "picky warns about warn\n");
	EXPECT_EQ(store.value("window"), "1");
	EXPECT_EQ(error_text<options_error_exception>(store, { "prog", "-picky", "warn", "-picky", "fail", "-rp", "r" }),
			"picky warns about warn\npicky refuses fail\n");
	EXPECT_EQ(store.value("rompath"), "r");
	store.parse({ "prog", "-picky", "fine" });
	EXPECT_EQ(store.value("picky"), "fine");

	// a number that does not parse is an error; the words around it still count
	EXPECT_EQ(error_text<options_error_exception>(store, { "prog", "-speed", "fast", "-rp", "r2" }), "Error: option speed expects a number, not \"fast\"\n");
	EXPECT_EQ(store.value("speed"), "1.0");
	EXPECT_EQ(store.value("rompath"), "r2");
}


TEST(OptionsIniValue, Cases)
{
	struct value_case
	{
		const char *text;
		const char *expected;
	};
	// A '#' starts a comment only outside quotes, and an unclosed quote shields the rest of the
	// text. Blanks and the carriage return are trimmed at the ends but kept inside. Only one outer
	// pair of quotes is dropped, so a lone quote stays and inner quotes are kept as they are.
	const value_case cases[] = {
		{ "roms   # comment\r", "roms" },
		{ "\"a # b\"\r", "a # b" },
		{ "\"x\"", "x" },
		{ "\"", "\"" },
		{ "\r", "" },
		{ "", "" },
		{ "  spaced  out  ", "spaced  out" },
		{ "\"say \"hi\"\"", "say \"hi\"" },
		{ "a\"#\"b", "a\"#\"b" },
		{ "\"\"", "" },
		{ "#all comment", "" },
		{ "\"open # still", "\"open # still" },
	};
	for (const value_case &c : cases)
		EXPECT_EQ(util::options_text::ini_value(c.text), c.expected) << c.text;
}


TEST(OptionsOutput, IniLayout)
{
	test_store store;
	store.header("CORE SEARCH PATH OPTIONS");
	store.add("rompath;rp", "roms", option_type::STRING, "path");
	store.add("title", "a b", option_type::STRING, "title");
	// Names are padded so that values start at column 26, a value with a blank is quoted, and
	// aliases are left out.
	EXPECT_EQ(store.ini(),
			"#\n"
			"# CORE SEARCH PATH OPTIONS\n"
			"#\n"
			"rompath                   roms\n"
			"title                     \"a b\"\n");
}

TEST(OptionsOutput, IniSkipsAndHeaders)
{
	test_store store;
	store.header("EMPTY SECTION");
	store.header("FIRST");
	store.add("<UNADORNED0>", "sys", option_type::STRING);
	store.add("help;h", nullptr, option_type::COMMAND, "show help");
	store.add("a_very_long_option_name_indeed", "1", option_type::BOOLEAN);
	store.add("empty", "", option_type::STRING);
	store.add("speed(0.01-100)", "1.5", option_type::FLOAT);
	store.header("SECOND");
	store.add("count", "3", option_type::INTEGER);
	// The plain-word option and the command get no line, and a header with nothing under it is
	// dropped. An empty value still gets its padded name, while a name of 30 characters overruns
	// the padding and is followed by a single blank.
	EXPECT_EQ(store.ini(),
			"#\n# FIRST\n#\n"
			"a_very_long_option_name_indeed 1\n"
			"empty                     \n"
			"speed                     1.5\n"
			"\n"
			"#\n# SECOND\n#\n"
			"count                     3\n");

	// against a copy: nothing differs, nothing is written
	test_store other;
	// This store lacks the command and the second header and declares speed without a range. The
	// comparison still finds no difference, since the option values agree.
	other.header("FIRST");
	other.add("<UNADORNED0>", "sys", option_type::STRING);
	other.add("a_very_long_option_name_indeed", "1", option_type::BOOLEAN);
	other.add("empty", "", option_type::STRING);
	other.add("speed", "1.5", option_type::FLOAT);
	other.add("count", "3", option_type::INTEGER);
	EXPECT_EQ(store.ini(&other), "");

	// a header appears only above what is written under it; the first written
	// header gets no blank line
	other.options.set_value("count", "4", 151);
	// The line shows this store's own 3, not the 4 it was compared with.
	EXPECT_EQ(store.ini(&other), "#\n# SECOND\n#\ncount                     3\n");
	other.options.set_value("<UNADORNED0>", "other", 151);
	// A differing plain-word option brings out its header although it writes no line of its own.
	EXPECT_EQ(store.ini(&other), "#\n# FIRST\n#\n\n#\n# SECOND\n#\ncount                     3\n");
}

TEST(OptionsOutput, IniQuotesWhatTheReaderWouldChange)
{
	struct quote_case
	{
		const char *value;
		const char *line;
	};
	const quote_case cases[] = {
		{ "plain", "v                         plain\n" },
		{ "#ff0000", "v                         \"#ff0000\"\n" },
		{ "a\tb", "v                         \"a\tb\"\n" },
		{ " lead", "v                         \" lead\"\n" },
		{ "trail ", "v                         \"trail \"\n" },
		{ "\"x\"", "v                         \"\"x\"\"\n" },
		{ "\"", "v                         \"\n" },
		// quoting would cut this at the '#': the bare form reads back as written
		{ "a \"#b", "v                         a \"#b\n" },
	};
	for (const quote_case &c : cases)
	{
		test_store store;
		store.add("v", c.value, option_type::STRING);
		EXPECT_EQ(store.ini(), c.line) << c.value;
		const std::string line = c.line;
		// The value starts at column 26 and a newline ends the line, hence the 27. For "plain" the
		// line has 32 characters, which leaves 5.
		EXPECT_EQ(util::options_text::ini_value(line.substr(26, line.size() - 27)), c.value) << c.value;
	}
}

// Every value of up to five quotes, '#', blanks and a letter is refused when
// set, naming its option, or written in a line that reads back as it was: the
// format has no escapes, and a cut value saved once is kept.
TEST(OptionsOutput, EveryValueSetReadsBackOrIsRefused)
{
	static constexpr char ALPHABET[] = { '"', '#', ' ', 'a' };
	std::vector<std::string> values = { "" };
	for (std::size_t from = 0, length = 1; length <= 5; ++length)
	{
		// Each round extends only the values of the previous length, so the end is fixed before
		// the list grows: 1, 4, 16, 64, 256 and 1024 values, 1365 in all. Indexing is used because
		// push_back can invalidate iterators.
		std::size_t const to = values.size();
		for (std::size_t i = from; i < to; ++i)
			for (char const c : ALPHABET)
				values.push_back(values[i] + c);
		from = to;
	}
	for (const std::string &value : values)
	{
		test_store store;
		store.add("v", "", option_type::STRING);
		try
		{
			store.options.set_value("v", value, 151);
		}
		catch (const options_error_exception &ex)
		{
			EXPECT_STREQ("Error: the value of option v cannot be held by an INI line, which would read a '#' of it as a comment or drop its outer quotes\n", ex.what()) << value;
			// A refused value must leave the old one in place.
			EXPECT_EQ("", store.value("v")) << value;
			continue;
		}
		// the line as the INI reader takes it: the name, then the value's text
		const std::string line = store.ini();
		ASSERT_EQ(0U, line.find("v ")) << line;
		// Drops the one-letter name and the newline. The padding stays in, and the reader trims
		// it.
		EXPECT_EQ(value, util::options_text::ini_value(line.substr(1, line.size() - 2))) << "[" << value << "] as written: " << line;
	}
	// as the command line gives them
	for (const char *value : { "\"snaps #2\"", "\"#\"", "#\"#" })
	{
		test_store store;
		store.add("v", "", option_type::STRING);
		EXPECT_THROW(store.parse({ "prog", "-v", value }), options_error_exception) << value;
	}
}

TEST(OptionsOutput, HelpLayout)
{
	test_store store;
	store.header("CORE OPTIONS");
	store.add("readconfig;rc", "1", option_type::BOOLEAN, "enable loading of configuration files");
	store.add("nodescription", "x", option_type::STRING);
	store.add("exactly_twenty_chars", "0", option_type::BOOLEAN, "no gap");
	store.add("listxml;lx", nullptr, option_type::COMMAND, "XML output");
	// Names are padded to 20 characters after the dash, so one of exactly 20 touches its
	// description. An option without a description is left out, commands are listed, and even the
	// first header has a blank line above it, unlike in the INI text.
	EXPECT_EQ(store.options.output_help(),
			"\n#\n# CORE OPTIONS\n#\n"
			"-readconfig          enable loading of configuration files\n"
			"-exactly_twenty_charsno gap\n"
			"-listxml             XML output\n");
}

} // namespace optparse_checks
} // anonymous namespace
