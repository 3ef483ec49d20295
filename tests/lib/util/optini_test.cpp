/*
 * Checks how an option store reads INI text and writes it out again. ini_store sets up a few
 * options, and its parse() puts the text into an in-memory file, runs parse_ini_file on it and
 * gives back the warnings as text. The tests compare those warnings and the values left in the
 * store, for line forms, bad lines, NUL bytes, priorities and lines longer than the read buffer.
 * The last test writes a store to a file on disk, reads it into a second store and expects no
 * difference.
 */
#include "optparse.h"

#include "corefile.h"

#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using option_type = core_options::option_type;
using util::core_file;

class ini_store
{
public:
	ini_store()
	{
		header("CORE SEARCH PATH OPTIONS");
		add("rompath;rp", "roms", option_type::STRING);
		add("title", "", option_type::STRING);
		add("readconfig;rc", "1", option_type::BOOLEAN);
		add("window;w", "0", option_type::BOOLEAN);
		header("CORE PERFORMANCE OPTIONS");
		add("speed(0.01-100)", "1.0", option_type::FLOAT);
		add("frameskip;fs(0-10)", "0", option_type::INTEGER);
		add("empty", "preset", option_type::STRING);
	}

	void add(const char *names, const char *defvalue, option_type type)
	{
		options.add_entry(options_entry{ names, defvalue, type, "description" });
		// get_entry wants the bare first name: "rompath;rp" is cut at the ';' and
		// "speed(0.01-100)" at the '('. With neither in it, find_first_of gives npos and the text
		// stays whole.
		std::string first(names);
		first = first.substr(0, first.find_first_of(";("));
		entries.push_back(options.get_entry(first));
	}

	void header(const char *title)
	{
		// A header has no name to look it up by, so the entry is made here and shared with the
		// store. It goes into entries first, because the move below leaves the local pointer
		// empty.
		auto entry = std::make_shared<core_options::simple_entry>(std::vector<std::string>{ }, title, option_type::HEADER, "", "", "");
		entries.push_back(entry);
		options.add_entry(std::move(entry));
	}

	std::string value(const char *name) const
	{
		const char *const text = options.value(name);
		// A std::string cannot be built from null, and "(null)" keeps an option without a value
		// apart from one holding empty text.
		return text ? text : "(null)";
	}

	// Parses the text as an INI file; returns the warning text, empty when
	// none was thrown.
	std::string parse(const std::string &text, int priority = 101, bool skip_unknown = false)
	{
		core_file::ptr file;
		// EXPECT, not ASSERT: the ASSERT macros return without a value and do not compile in a
		// function that returns one.
		EXPECT_EQ(core_file::open_ram_copy(text.data(), text.size(), OPEN_FLAG_READ, file), osd_file::error::NONE);
		return parse(*file, priority, skip_unknown);
	}

	std::string parse(core_file &file, int priority = 101, bool skip_unknown = false)
	{
		// Just the warning kind is caught. Any other exception passes to the caller, so the test
		// of bad numbers calls parse_ini_file itself and catches the base type.
		try
		{
			options.parse_ini_file(file, priority, skip_unknown, false);
		}
		catch (const options_warning_exception &e)
		{
			return e.what();
		}
		return "";
	}

	core_options options;
	std::vector<core_options::entry::shared_ptr> entries;
};


TEST(OptionsIni, LineForms)
{
	ini_store store;
	// None of these lines may warn. Blank and comment lines are skipped, leading blanks are
	// dropped, and a '#' starts a comment except inside quotes. A bare name followed by a line end
	// sets empty text.
	EXPECT_EQ(store.parse(
			"   \n"
			"\n"
			"# a comment\n"
			"   # an indented comment\n"
			"rompath    roms2    # trailing comment\n"
			"title \"a # b\"\n"
			"speed \"2.5\"\n"
			"empty\n"
			"noreadconfig 1\n"
			"\twindow\t1\n"), "");
	EXPECT_EQ(store.value("rompath"), "roms2");
	EXPECT_EQ(store.value("title"), "a # b");
	EXPECT_EQ(store.value("speed"), "2.5");
	EXPECT_EQ(store.value("empty"), "");
	// a "no" form in an INI file does not negate
	EXPECT_EQ(store.value("readconfig"), "1");
	// The value was "1" before as well; the priority is what proves that the line was taken under
	// the name readconfig alone.
	EXPECT_EQ(store.options.get_entry("readconfig")->priority(), 101);
	EXPECT_EQ(store.value("window"), "1");

	// a lone quote stays as it is (in a text option: it starts no number)
	EXPECT_EQ(store.parse("title \"\n", 102), "");
	EXPECT_EQ(store.value("title"), "\"");
}

TEST(OptionsIni, LineEndsAndMarks)
{
	const std::vector<std::string> lines = { "rompath roms3", "# comment", "title \"two words\"", "", "frameskip 4" };
	for (const char *end : { "\n", "\r\n", "\r" })
	{
		for (const bool mark : { false, true })
		{
			// These three bytes are the UTF-8 byte-order mark. Left in place, they would become
			// part of the first name, and rompath would be unknown.
			std::string text = mark ? "\xef\xbb\xbf" : "";
			for (const std::string &line : lines)
				text += line + end;
			ini_store store;
			EXPECT_EQ(store.parse(text), "");
			EXPECT_EQ(store.value("rompath"), "roms3");
			EXPECT_EQ(store.value("title"), "two words");
			EXPECT_EQ(store.value("frameskip"), "4");
		}
	}
}

TEST(OptionsIni, Warnings)
{
	ini_store store;
	// A bare name at the very end, with no line end after it, is an invalid line rather than an
	// empty value, and the option keeps what it had.
	EXPECT_EQ(store.parse("window 1\nrompath"), "Warning: invalid line in INI: rompath (line 2)\n");
	EXPECT_EQ(store.value("window"), "1");
	EXPECT_EQ(store.value("rompath"), "roms");

	// Problems are gathered and thrown together after the whole text is read, so the good line
	// between two bad ones still counts.
	EXPECT_EQ(store.parse("first 1\ntitle kept\nsecond 2\n"),
			"Warning: unknown option in INI: first (line 1)\nWarning: unknown option in INI: second (line 3)\n");
	EXPECT_EQ(store.value("title"), "kept");

	// With skip_unknown set, unknown names pass without a warning and the known one is still
	// taken.
	EXPECT_EQ(store.parse("first 1\nsecond 2\nspeed 3\n", 101, true), "");
	EXPECT_EQ(store.value("speed"), "3");

	// names are matched exactly
	EXPECT_EQ(store.parse("RomPath x\n"), "Warning: unknown option in INI: RomPath (line 1)\n");

	// control bytes and bytes that are no UTF-8 are quoted escaped
	EXPECT_EQ(store.parse("r\xc3\xb6m\x1b[2J\xff 1\nwindow 1\nrom\x7f\xe2\x82"),
			"Warning: unknown option in INI: r\xc3\xb6m\\x1B[2J\\xFF (line 1)\nWarning: invalid line in INI: rom\\x7F\\xE2\\x82 (line 3)\n");
}

// A file of many bad lines says the first few, of every kind, and counts the rest.
TEST(OptionsIni, AFloodOfProblemsIsCounted)
{
	std::string text;
	// i starts at 0 and lines at 1, so odd lines hold a NUL and even ones an unknown name. The
	// length 5 keeps the text after the NUL in the string.
	for (int i = 0; i < 100000; i++)
		text += (i % 2) ? std::string("nosuch 1\n") : std::string("a\0 1\n", 5);
	text += "title kept\n";
	ini_store store;
	const std::string problems = store.parse(text);
	// Five problems are shown and a sixth line counts the others: 100000 - 5 = 99995.
	EXPECT_EQ(6, std::count(problems.begin(), problems.end(), '\n')) << problems;
	EXPECT_NE(std::string::npos, problems.find("Warning: unknown option in INI: nosuch (line 2)\n")) << problems;
	EXPECT_NE(std::string::npos, problems.find("Warning: line 5 holds a NUL byte and is ignored\n")) << problems;
	EXPECT_TRUE(problems.ends_with("Warning: 99995 more problems in this file not shown\n")) << problems;
	EXPECT_EQ(store.value("title"), "kept");
}

// What follows a NUL is never read past nor taken: the whole line goes,
// with its number, and the lines around it are read.
TEST(OptionsIni, LinesHoldingANulAreRefused)
{
	using namespace std::string_literals;
	struct nul_case { std::string text; const char *warning; const char *title; const char *rompath; };
	// The s suffix keeps the bytes after each NUL; a plain literal would end there when turned
	// into a string.
	const nul_case cases[] = {
		{ "# user note\0      rompath evil\ntitle after\n"s, "Warning: line 1 holds a NUL byte and is ignored\n", "after", "roms" },
		{ "title before\nrompath roms\0/evil\n"s, "Warning: line 2 holds a NUL byte and is ignored\n", "before", "roms" },
		{ "title x\r\n\0\r\nrompath kept"s, "Warning: line 2 holds a NUL byte and is ignored\n", "x", "kept" },
		{ "rompath a\0"s, "Warning: line 1 holds a NUL byte and is ignored\n", "", "roms" },
	};
	for (const nul_case &c : cases)
	{
		SCOPED_TRACE(c.text);
		ini_store store;
		EXPECT_EQ(store.parse(c.text), c.warning);
		EXPECT_EQ(store.value("title"), c.title);
		EXPECT_EQ(store.value("rompath"), c.rompath);
	}
}

TEST(OptionsIni, NumbersThatDoNotParseAreReportedAndReadingGoesOn)
{
	ini_store store;
	const std::string text = "frameskip lots\nspeed 2\nspeed quick\nframeskip 5x\nspeed 0.05x\n";
	core_file::ptr file;
	ASSERT_EQ(core_file::open_ram_copy(text.data(), text.size(), OPEN_FLAG_READ, file), osd_file::error::NONE);
	try
	{
		store.options.parse_ini_file(*file, 101, false, false);
		ADD_FAILURE() << "no report";
	}
	catch (const options_exception &e)
	{
		EXPECT_STREQ("Error: option frameskip expects an integer, not \"lots\" (line 1)\nError: option speed expects a number, not \"quick\" (line 3)\n"
			"Error: option frameskip expects an integer, not \"5x\" (line 4)\nError: option speed expects a number, not \"0.05x\" (line 5)\n", e.what());
	}
	// Refused lines change nothing: frameskip keeps its default, and speed the 2 from the good
	// second line.
	EXPECT_EQ(store.value("frameskip"), "0");
	EXPECT_EQ(store.value("speed"), "2");
}

TEST(OptionsIni, PrioritiesHold)
{
	ini_store store;
	store.options.parse_command_line({ "prog", "-rompath", "cmdline" }, 151);
	EXPECT_EQ(store.parse("rompath ini\ntitle ini\n", 101), "");
	EXPECT_EQ(store.value("rompath"), "cmdline");
	EXPECT_EQ(store.options.get_entry("rompath")->priority(), 151);
	EXPECT_EQ(store.value("title"), "ini");
	// 100 is below the 101 that title now has, so the line is passed over, and without a warning.
	EXPECT_EQ(store.parse("title plugin\n", 100), "");
	EXPECT_EQ(store.value("title"), "ini");
	EXPECT_EQ(store.parse("title forced\n", 255), "");
	EXPECT_EQ(store.value("title"), "forced");
}

TEST(OptionsIni, LongLinesAreReadWhole)
{
	// the line's tail past the 4096-byte buffer looks like a line of its own
	const std::string head = "rompath ";
	// The 8 characters of head and this filler make 4095, what a 4096-byte buffer holds beside a
	// terminator. "window 1" then begins the next piece, and taking it for a line would set window
	// to 1.
	const std::string filler(4095 - head.size(), 'p');
	const std::string value = filler + "window 1";
	ini_store store;
	EXPECT_EQ(store.parse(head + value + "\ntitle after\n"), "");
	EXPECT_EQ(store.value("rompath"), value);
	EXPECT_EQ(store.value("window"), "0");
	EXPECT_EQ(store.value("title"), "after");

	// Long enough to need several buffers, and ended by "\r\n" so that the '\r' must still be
	// dropped.
	const std::string huge(20000, 'h');
	EXPECT_EQ(store.parse("title " + huge + "\r\nspeed 9"), "");
	EXPECT_EQ(store.value("title"), huge);
	EXPECT_EQ(store.value("speed"), "9");

	// a line that ends exactly at the buffer's edge
	const std::string edge(4095 - 6, 'e');
	// "title " is 6 characters, so name and value fill 4095 and the line end comes alone in the
	// next piece.
	EXPECT_EQ(store.parse("title " + edge + "\nwindow 1\n"), "");
	EXPECT_EQ(store.value("title"), edge);
	EXPECT_EQ(store.value("window"), "1");
}

TEST(OptionsIni, WrittenIniReadsBack)
{
	const std::vector<std::pair<const char *, std::string>> values = {
		{ "rompath", "roms;/path with spaces/roms" },
		{ "title", "#ff0000" },
		{ "speed", "0.75" },
		{ "frameskip", "10" },
		{ "empty", "" },
		{ "readconfig", "0" },
		{ "window", "1" },
	};
	// Texts that could change on the way if written bare: comment signs, tabs, outer blanks,
	// quotes, bytes beyond ASCII, a value longer than the read buffer and an empty one.
	const std::vector<std::string> titles = {
		"#ff0000", "a\tb", " leading", "trailing ", "\"quoted\"", "\"", "a \"#b", "say \"hi\" there",
		"caf\xc3\xa9 \xe4\xb8\xad", std::string(6000, 'L') + " x", "", "x#y # z",
	};
	for (const std::string &title : titles)
	{
		ini_store written;
		for (const auto &[name, value] : values)
			written.options.set_value(name, value, 151);
		// Replaces the title set by the loop above, which works because an equal priority wins.
		written.options.set_value("title", title, 151);
		const std::string text = written.options.output_ini();

		// through a file on disk with the byte-order mark puts writes
		const vexo_test::temp_dir dir("optini");
		const std::string path = dir / "written.ini";
		{
			core_file::ptr file;
			ASSERT_EQ(core_file::open(path, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file), osd_file::error::NONE);
			// The mark adds three bytes to the count.
			ASSERT_EQ(file->puts(text.c_str()), int(text.size() + 3));
		}

		ini_store read;
		core_file::ptr file;
		ASSERT_EQ(core_file::open(path, OPEN_FLAG_READ, file), osd_file::error::NONE);
		EXPECT_EQ(read.parse(*file), "") << title;
		file.reset();

		for (const auto &[name, value] : values)
		{
			// The title in values was overwritten before writing, so it is compared on its own
			// below.
			if (std::string(name) != "title")
			{
				EXPECT_EQ(read.value(name), value) << name;
			}
		}
		EXPECT_EQ(read.value("title"), title);
		// Set against the written store, the output holds only differences, so empty text means
		// that the two agree.
		EXPECT_EQ(read.options.output_ini(&written.options), "") << title;
	}
}

} // anonymous namespace
