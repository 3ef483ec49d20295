#include "textline.h"

#include "corefile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using util::core_file;
using util::text_line_reader;

struct read_result
{
	std::vector<std::string> lines;
	std::vector<std::string> problems;
	std::vector<u64> offsets;
	unsigned unsaid = 0;
	int error = 0;
};

read_result read_all(core_file &file, std::size_t limit = text_line_reader::DEFAULT_LIMIT)
{
	read_result result;
	text_line_reader reader(file,
			[&result] (unsigned line, const std::string &what) { result.problems.push_back(std::to_string(line) + ": " + what); },
			limit);
	std::string line;
	while (reader.next(line))
	{
		result.lines.push_back(line);
		result.offsets.push_back(reader.offset());
	}
	result.unsaid = reader.unsaid();
	result.error = reader.read_error();
	return result;
}

read_result read_text(const std::string &text, std::size_t limit = text_line_reader::DEFAULT_LIMIT)
{
	core_file::ptr file;
	EXPECT_EQ(core_file::open_ram_copy(text.data(), text.size(), OPEN_FLAG_READ, file), osd_file::error::NONE);
	return read_all(*file, limit);
}

using lines = std::vector<std::string>;

// Every shape of text a user's editor may leave, read to the same lines.
TEST(TextLineReader, ShapesOfText)
{
	struct shape { const char *name; std::string text; lines expected; lines problems; };
	const shape shapes[] = {
		{ "LF", "one\ntwo\n", { "one", "two" }, { } },
		{ "CR LF", "one\r\ntwo\r\n", { "one", "two" }, { } },
		{ "CR alone", "one\rtwo\r", { "one", "two" }, { } },
		{ "no final end", "one\ntwo", { "one", "two" }, { } },
		{ "blank lines kept", "\n\r\n\nx", { "", "", "", "x" }, { } },
		{ "empty", "", { }, { } },
		{ "UTF-8 mark", "\xef\xbb\xbfone\ntwo", { "one", "two" }, { } },
		{ "UTF-8 mark only", "\xef\xbb\xbf", { }, { } },
		{ "UTF-16 LE", "\xff\xfeo\0n\0\r\0\n\0\xe9\0\x3d\xd8\x00\xde"s, { "on", "\xc3\xa9\xf0\x9f\x98\x80" }, { } },
		{ "UTF-16 BE", "\xfe\xff\0a\0\n\0b"s, { "a", "b" }, { } },
		{ "UTF-16 lone surrogate and odd byte", "\xff\xfe\x00\xd8x\0\n\0y"s, { "\xef\xbf\xbdx", "\xef\xbf\xbd" }, { } },
		{ "UTF-32 LE", "\xff\xfe\0\0z\0\0\0\n\0\0\0"s, { "z" }, { } },
		{ "bytes no UTF-8 kept as written", "caf\xe9/%i\n\xff\xfe\n"s, { "caf\xe9/%i", "\xff\xfe" }, { } },
		{ "mark later is a character", "a\n\xef\xbb\xbf" "b", { "a", "\xef\xbb\xbf" "b" }, { } },
		{ "NUL line passed over alone", "a\nb\0c\nd\n"s, { "a", "d" }, { "2: holds a NUL byte and is ignored" } },
		{ "NUL in UTF-16", "\xff\xfe" "a\0\0\0\n\0b\0"s, { "b" }, { "1: holds a NUL byte and is ignored" } },
		{ "line past the limit", "short\n" + std::string(20, 'x') + "\nafter", { "short", "after" }, { "2: is longer than 16 bytes and is ignored" } },
		{ "line at the limit", std::string(16, 'y') + "\r\n", { std::string(16, 'y') }, { } },
	};
	for (const shape &s : shapes)
	{
		SCOPED_TRACE(s.name);
		const read_result result = read_text(s.text, 16);
		EXPECT_EQ(result.lines, s.expected);
		EXPECT_EQ(result.problems, s.problems);
		EXPECT_EQ(result.error, 0);
	}
}

// Offsets let a reader come back to a line: a reader started there reads
// on from that line.
TEST(TextLineReader, OffsetsPointAtTheNextLine)
{
	const std::string text = "\xef\xbb\xbf[one]\r\nx\r\n[two]\ny";
	core_file::ptr file;
	ASSERT_EQ(core_file::open_ram_copy(text.data(), text.size(), OPEN_FLAG_READ, file), osd_file::error::NONE);
	const read_result first = read_all(*file);
	ASSERT_EQ(first.lines, (lines{ "[one]", "x", "[two]", "y" }));
	EXPECT_EQ(first.offsets, (std::vector<u64>{ 10, 13, 19, 20 }));
	ASSERT_EQ(file->seek(13, SEEK_SET), 0);
	EXPECT_EQ(read_all(*file).lines, (lines{ "[two]", "y" }));

	// inside a UTF-16 file too, and a reader of blocks of one byte reads at
	// most a character past its line
	const std::string wide = "\xff\xfe[\0a\0]\0\n\0\xe9\0\n\0"s;
	ASSERT_EQ(core_file::open_ram_copy(wide.data(), wide.size(), OPEN_FLAG_READ, file), osd_file::error::NONE);
	text_line_reader exact(*file, nullptr, 16, 1);
	std::string line;
	ASSERT_TRUE(exact.next(line));
	EXPECT_EQ(line, "[a]");
	EXPECT_EQ(exact.offset(), 10u);
	EXPECT_LE(file->tell(), 14u);
	ASSERT_EQ(file->seek(s64(exact.offset()), SEEK_SET), 0);
	EXPECT_EQ(read_all(*file).lines, (lines{ "\xc3\xa9" }));
}

// A whole text comes back decoded with its line ends and NULs as they were.
TEST(TextLineReader, RestOfAText)
{
	struct text_case { std::string bytes; std::string text; };
	const text_case cases[] = {
		{ "\xef\xbb\xbf" "a\r\nb\0c"s, "a\r\nb\0c"s },
		{ "\xff\xfe" "a\0\r\0\n\0\xe9\0"s, "a\r\n\xc3\xa9" },
		{ "caf\xe9\n", "caf\xe9\n" },
	};
	for (const text_case &c : cases)
	{
		core_file::ptr file;
		ASSERT_EQ(core_file::open_ram_copy(c.bytes.data(), c.bytes.size(), OPEN_FLAG_READ, file), osd_file::error::NONE);
		text_line_reader reader(*file, nullptr);
		std::string text;
		EXPECT_TRUE(reader.rest(text));
		EXPECT_EQ(text, c.text);
	}
}

// In a file of records of so many lines, a refused line keeps its place.
TEST(TextLineReader, RefusedLinesCanKeepTheirPlaces)
{
	const std::string text = "a\nb\0\nc"s;
	core_file::ptr file;
	ASSERT_EQ(core_file::open_ram_copy(text.data(), text.size(), OPEN_FLAG_READ, file), osd_file::error::NONE);
	std::vector<std::string> said;
	text_line_reader reader(*file, [&said] (unsigned line, const std::string &what) { said.push_back(std::to_string(line) + ": " + what); });
	reader.keep_refused_lines(true);
	lines got;
	for (std::string line; reader.next(line); )
		got.push_back(line);
	EXPECT_EQ(got, (lines{ "a", "", "c" }));
	EXPECT_EQ(said, (lines{ "2: holds a NUL byte and is ignored" }));
}

// A file of bad lines says the first few and counts the rest, in time and
// memory that grow with the file only.
TEST(TextLineReader, FloodsAreCountedAndLongLinesNeverHeld)
{
	std::string text;
	for (int i = 0; i < 100000; i++)
		text += "bad\0\n"s;
	text += std::string(64 << 20, 'x') + "\nlast";
	const read_result result = read_text(text);
	EXPECT_EQ(result.lines, (lines{ "last" }));
	ASSERT_EQ(result.problems.size(), util::problem_tally::SHOWN);
	EXPECT_EQ(result.problems.front(), "1: holds a NUL byte and is ignored");
	EXPECT_EQ(result.unsaid, 100001 - util::problem_tally::SHOWN);
}

// A line that finds no end far past the limit (a device of zeros, a file of
// no line ends) ends the reading, said, in time that does not grow with it.
TEST(TextLineReader, ALineWithNoEndEndsTheReading)
{
	const std::string text = "first\n" + std::string((16 << 20) + 64, '\0') + "\nnever";
	const read_result result = read_text(text, 16);
	EXPECT_EQ(result.lines, (lines{ "first" }));
	EXPECT_EQ(result.problems, (lines{ "2: is longer than 16777216 bytes and finds no end; the rest of the file is not read" }));
}

// A read the host refuses ends the file and is said, with the line it was on.
TEST(TextLineReader, ReadErrorEndsTheFile)
{
	// the process's own memory at address 0 is never mapped: every read fails
	core_file::ptr file;
	if (core_file::open("/proc/self/mem", OPEN_FLAG_READ, file) != osd_file::error::NONE)
		GTEST_SKIP() << "/proc/self/mem cannot be opened here";
	const read_result result = read_all(*file);
	EXPECT_TRUE(result.lines.empty());
	EXPECT_NE(result.error, 0);
	ASSERT_EQ(result.problems.size(), 1u);
	EXPECT_TRUE(result.problems[0].starts_with("1: cannot be read: ")) << result.problems[0];
}

// The reader asks whether to go on between blocks, so a huge file can be left.
TEST(TextLineReader, StopEndsTheReading)
{
	const std::string text = std::string(1 << 20, 'a') + "\nb\n";
	core_file::ptr file;
	ASSERT_EQ(core_file::open_ram_copy(text.data(), text.size(), OPEN_FLAG_READ, file), osd_file::error::NONE);
	text_line_reader reader(*file, nullptr, 16);
	int asked = 0;
	reader.set_stop([&asked] () { return ++asked > 2; });
	std::string line;
	EXPECT_FALSE(reader.next(line));
	EXPECT_EQ(asked, 3);
}

} // anonymous namespace
