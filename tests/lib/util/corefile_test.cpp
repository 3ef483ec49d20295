/*
 * Checks util::core_file through its public calls, along with the file name helpers: decoded text,
 * line reading, block reads and writes, seeks, memory images and zlib streams. Test files are
 * mostly written and checked with plain iostreams through write_bytes and read_bytes, so the class
 * is not its own witness; iconv and python3 act as outside references and must be installed.
 * Writers sit in an inner scope, or are reset, where a test needs the file closed before it looks
 * at the result. The text tests share two rules: characters come out as UTF-8 whatever the stored
 * encoding, and gets ends a line with a single CR.
 */
#include "corefile.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {
namespace corefile_checks {

using bytes = std::vector<u8>;
using util::core_file;
using vexo_test::quote;
using vexo_test::run;

// every scratch directory of this file starts with its name
class temp_dir : public vexo_test::temp_dir
{
public:
	temp_dir() : vexo_test::temp_dir("corefile") { }
};

// Replaces what the file held and closes it on return, so a core_file opened next sees all the
// data.
void write_bytes(const std::string &path, const bytes &data)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char *>(data.data()), std::streamsize(data.size()));
}

// A file that cannot be opened gives an empty result, not a failure, so callers have to compare
// the content or check for emptiness.
bytes read_bytes(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bytes to_bytes(const std::string &text)
{
	return bytes(text.begin(), text.end());
}

// Every byte getc hands out, until the end of the file (bounded, so a file
// that never ends fails the test instead of hanging it).
std::string getc_all(core_file &file)
{
	std::string result;
	for (int guard = 0; guard < 1 << 20; guard++)
	{
		const int c = file.getc();
		// Bytes come back as signed values, so 0xff would look like the end. UTF-8 has no such
		// byte, and bad input is turned into U+FFFD (ef bf bd), which leaves -1 free to mean the
		// end.
		if (c == -1)
			break;
		EXPECT_GE(c, -128);
		EXPECT_LE(c, 127);
		result.push_back(char(c));
	}
	return result;
}

std::vector<std::string> gets_all(core_file &file, int n = 256)
{
	std::vector<std::string> lines;
	// The fill keeps a missing terminator from being hidden by the zeros a new vector holds, and
	// the spare bytes keep a small overrun inside the allocation.
	std::vector<char> buffer(std::size_t(n) + 8, 'Z');
	// Bounded like getc_all. A buffer of one byte returns empty text without moving on and would
	// run to this bound, so GetsLines handles that size apart.
	for (int guard = 0; guard < 1 << 16; guard++)
	{
		const char *const line = file.gets(buffer.data(), n);
		if (!line)
			break;
		const auto end = std::find(buffer.begin(), buffer.begin() + n, '\0');
		EXPECT_NE(end, buffer.begin() + n) << "line not terminated inside n";
		lines.emplace_back(buffer.begin(), end);
	}
	return lines;
}

// Selects open_ram or open, so that the same text cases run over both kinds of file.
enum class kind { memory, disk };

// Opens the bytes as a memory file or as a file on disk.
class text_source
{
public:
	text_source(kind k, const bytes &data, const temp_dir &dir) : m_data(data)
	{
		if (k == kind::memory)
		{
			EXPECT_EQ(core_file::open_ram(m_data.data(), m_data.size(), OPEN_FLAG_READ, m_file), osd_file::error::NONE);
		}
		else
		{
			// Each disk source reuses this one name, so two must not be alive in the same
			// directory: the second would overwrite the first one's file.
			const std::string path = dir.file("text.bin");
			write_bytes(path, m_data);
			EXPECT_EQ(core_file::open(path, OPEN_FLAG_READ, m_file), osd_file::error::NONE);
		}
	}
	core_file &operator*() { return *m_file; }
	core_file *operator->() { return m_file.get(); }

private:
	// open_ram reads the caller's block in place, so the bytes are kept here and declared before
	// the file. Members are destroyed in reverse order, which closes the file before its data
	// goes.
	bytes m_data;
	core_file::ptr m_file;
};

class CoreFileText : public ::testing::TestWithParam<kind>
{
protected:
	// A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
	// directory.
	void SetUp() override { ASSERT_TRUE(m_dir.valid()); }
	temp_dir m_dir;
};

// U+FFFD in UTF-8. Being a std::string and not a literal, it can be joined with + in the table.
const std::string REPLACEMENT = "\xef\xbf\xbd";

struct decode_case
{
	const char *name;
	bytes input;
	std::string expected;
};

// The amount of input that one replacement stands for differs. The three bytes ed a0 80, which
// spell a surrogate, give one U+FFFD, while e2 82 cut off by the end gives one per byte. A lone
// UTF-16 half gives one, and the unit after it is decoded on its own, so the A behind it survives.
TEST_P(CoreFileText, DecodesEveryEncoding)
{
	// A detected mark selects the decoding and is not handed out. The UTF-32LE mark begins with
	// the UTF-16LE one, so the longer has to win. In the pair case d83d de00 is 0x10000 + (0x3d <<
	// 10) + 0x200 = 0x1f600, which is f0 9f 98 80 in UTF-8.
	const decode_case cases[] = {
		{ "utf8 mark", { 0xef, 0xbb, 0xbf, 0x41, 0x0a }, "A\n" },
		{ "utf16be mark", { 0xfe, 0xff, 0x00, 0xe9 }, "\xc3\xa9" },
		{ "utf16le pair", { 0xff, 0xfe, 0x3d, 0xd8, 0x00, 0xde }, "\xf0\x9f\x98\x80" },
		{ "utf32le", { 0xff, 0xfe, 0x00, 0x00, 0x00, 0x4e, 0x00, 0x00 }, "\xe4\xb8\x80" },
		{ "utf32be", { 0x00, 0x00, 0xfe, 0xff, 0x00, 0x01, 0xf6, 0x00 }, "\xf0\x9f\x98\x80" },
		// fewer than four bytes: no mark is detected, the bytes are UTF-8 text
		{ "short utf8 mark", { 0xef, 0xbb, 0xbf }, "\xef\xbb\xbf" },
		{ "host ascii", { 'h', 'o', 's', 't', '\n' }, "host\n" },
		// UTF-8 without a mark is read as UTF-8 whatever the locale
		{ "host utf8", { 'J', 'o', 's', 0xc3, 0xa9, 0xe3, 0x81, 0x82, 0xf0, 0x9f, 0x98, 0x80 }, "Jos\xc3\xa9\xe3\x81\x82\xf0\x9f\x98\x80" },
		// rejected bytes and cut units become U+FFFD and reading goes on
		{ "host bad bytes", { 0x61, 0xff, 0x80, 0x0d, 0xc3 }, "a" + REPLACEMENT + REPLACEMENT + "\r" + REPLACEMENT },
		{ "utf8 bad byte", { 0xef, 0xbb, 0xbf, 0x61, 0xff, 0x62 }, "a" + REPLACEMENT + "b" },
		{ "utf8 surrogate", { 0xef, 0xbb, 0xbf, 0xed, 0xa0, 0x80, 0x62 }, REPLACEMENT + "b" },
		{ "utf8 cut at end", { 0xef, 0xbb, 0xbf, 0x61, 0xe2, 0x82 }, "a" + REPLACEMENT + REPLACEMENT },
		{ "utf16le odd byte", { 0xff, 0xfe, 0x41, 0x00, 0x42 }, "A" + REPLACEMENT },
		{ "utf16le lone low", { 0xff, 0xfe, 0x00, 0xdc, 0x41, 0x00 }, REPLACEMENT + "A" },
		{ "utf16be lone high", { 0xfe, 0xff, 0xd8, 0x3d, 0x00, 0x41 }, REPLACEMENT + "A" },
		{ "utf16be high at end", { 0xfe, 0xff, 0x00, 0x41, 0xd8, 0x3d }, "A" + REPLACEMENT },
		{ "utf32le cut", { 0xff, 0xfe, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x42, 0x00 }, "A" + REPLACEMENT },
		{ "utf32be too large", { 0x00, 0x00, 0xfe, 0xff, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x41 }, REPLACEMENT + "A" },
	};
	// the same bytes in the C locale and in a UTF-8 one (where the host has it)
	for (const char *locale : { "C", "C.UTF-8" })
	{
		// setlocale returns null when the host lacks the locale, and leaves the current one in
		// place.
		if (!std::setlocale(LC_ALL, locale))
			continue;
		for (const decode_case &c : cases)
		{
			text_source file(GetParam(), c.input, m_dir);
			EXPECT_EQ(getc_all(*file), c.expected) << c.name << " in " << locale;
			EXPECT_TRUE(file->eof()) << c.name;
		}
	}
	// The locale belongs to the whole process, so the startup value is put back for the tests that
	// follow.
	std::setlocale(LC_ALL, "C");
}

TEST_P(CoreFileText, GetcSignAndPosition)
{
	{
		text_source file(GetParam(), { 0xef, 0xbb, 0xbf, 0x41, 0x0a }, m_dir);
		EXPECT_EQ(file->getc(), 0x41);
		// The position counts bytes of the file, mark included: 3 for the mark and 1 for the A.
		EXPECT_EQ(file->tell(), 4u);
		EXPECT_EQ(file->getc(), 0x0a);
		EXPECT_EQ(file->getc(), -1);
	}
	{
		text_source file(GetParam(), { 0xfe, 0xff, 0x00, 0xe9 }, m_dir);
		// U+00E9 becomes c3 a9 in UTF-8, and as signed bytes these are 195 - 256 = -61 and 169 -
		// 256 = -87. The character is taken from the file at once, so eof has to consider the byte
		// not yet handed out as well as the file position.
		EXPECT_EQ(file->getc(), -61);
		EXPECT_FALSE(file->eof()); // the second byte is still pending
		EXPECT_EQ(file->getc(), -87);
		EXPECT_TRUE(file->eof());
	}
}

struct lines_case
{
	const char *name;
	bytes input;
	// The buffer size passed to gets, with room for the NUL included.
	int n;
	std::vector<std::string> expected;
};

TEST_P(CoreFileText, GetsLines)
{
	// LF, CR and CRLF each come back as one CR. After a CR the next character must be looked at to
	// find a possible LF, and put back whole if it is something else: two bytes of UTF-8 or a full
	// surrogate pair. With n = 4 a piece holds three characters, so "abcdefg\nh" gives abc, def, g
	// with its CR, and h. In "abc\r\nd" the text fills the first piece and the CRLF becomes a
	// piece of its own.
	const lines_case cases[] = {
		{ "mixed ends", { 0x61, 0x0d, 0x0a, 0x62, 0x0d, 0x63, 0x0a }, 256, { "a\r", "b\r", "c\r" } },
		{ "utf16le", { 0xff, 0xfe, 0x41, 0x00, 0x0d, 0x00, 0x0a, 0x00 }, 256, { "A\r" } },
		{ "no final end", { 'x', '\n', 'y' }, 256, { "x\r", "y" } },
		{ "empty lines", { '\n', '\r', '\r', '\n' }, 256, { "\r", "\r", "\r" } },
		// a lone CR before a multi-byte character keeps that character whole
		{ "cr before utf8", { 0xef, 0xbb, 0xbf, 'a', 0x0d, 0xc3, 0xa9, 0x0a }, 256, { "a\r", "\xc3\xa9\r" } },
		{ "cr before pair", { 0xff, 0xfe, 'a', 0, 0x0d, 0, 0x3d, 0xd8, 0x00, 0xde }, 256, { "a\r", "\xf0\x9f\x98\x80" } },
		// a line longer than n - 1 comes back in pieces, each NUL-terminated inside n
		{ "long line", to_bytes("abcdefg\nh"), 4, { "abc", "def", "g\r", "h" } },
		{ "end at the edge", to_bytes("abc\r\nd"), 4, { "abc", "\r", "d" } },
		{ "one byte buffer", to_bytes("ab"), 1, { } },
	};
	for (const lines_case &c : cases)
	{
		text_source file(GetParam(), c.input, m_dir);
		if (c.n == 1)
		{
			// no room for anything but the NUL: empty text, never progress
			char buf[1] = { 'Z' };
			EXPECT_EQ(file->gets(buf, 1), buf) << c.name;
			EXPECT_EQ(buf[0], '\0') << c.name;
			continue;
		}
		EXPECT_EQ(gets_all(*file, c.n), c.expected) << c.name;
	}
	{
		text_source file(GetParam(), to_bytes("a\n"), m_dir);
		char buf[4];
		// Without room even for the NUL the result is null although text is left, so null does not
		// always mean the end of the file.
		EXPECT_EQ(file->gets(buf, 0), nullptr);
		EXPECT_EQ(file->gets(buf, -1), nullptr);
	}
}

TEST_P(CoreFileText, UngetcComesBackFirst)
{
	text_source file(GetParam(), { 0xef, 0xbb, 0xbf, 0xc3, 0xa9, 'z' }, m_dir);
	const int first = file->getc();
	EXPECT_EQ(first, -61);
	// The second byte, a9, is still pending when the first is pushed back. The returned byte has
	// to come out ahead of it, or the character would be torn apart.
	EXPECT_EQ(file->ungetc(first), first);
	EXPECT_EQ(getc_all(*file), "\xc3\xa9z");
}

// Each TEST_P above runs once per kind, and the function names the runs Memory and Disk in place
// of index numbers.
INSTANTIATE_TEST_SUITE_P(Sources, CoreFileText, ::testing::Values(kind::memory, kind::disk),
		[] (const ::testing::TestParamInfo<kind> &info) { return info.param == kind::memory ? "Memory" : "Disk"; });


// Text files in every encoding, made by iconv from one UTF-8 source.
class CoreFileIconv : public ::testing::Test
{
protected:
	void SetUp() override { ASSERT_TRUE(m_dir.valid()); }
	temp_dir m_dir;
};

TEST_F(CoreFileIconv, ReadsBackTheSource)
{
	// The separate literals join into one string, so the CR after the emoji line and the LF on its
	// own form a single CRLF.
	const std::string source =
			"plain ascii line\n"
			"caf\xc3\xa9 na\xc3\xafve \xc3\x9f\n"
			"\xe4\xb8\xad\xe6\x96\x87 \xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88\r\n"
			"emoji \xf0\x9f\x98\x80 and \xf0\x90\x8d\x88\r"
			"\n"
			"last line without end";
	const std::string src_path = m_dir.file("source.txt");
	write_bytes(src_path, to_bytes(source));

	std::vector<std::string> expected_lines;
	{
		std::string line;
		// Splits the source independently of gets: each ending becomes one CR, and the LF of a
		// CRLF is skipped so that it does not start an empty line.
		for (std::size_t i = 0; i < source.size(); i++)
		{
			const char c = source[i];
			if (c == '\r' || c == '\n')
			{
				expected_lines.push_back(line + "\r");
				line.clear();
				if (c == '\r' && i + 1 < source.size() && source[i + 1] == '\n')
					i++;
			}
			else
			{
				line.push_back(c);
			}
		}
		// Pushed without a test because the source has no final line end; with one, this would
		// expect an extra empty line.
		expected_lines.push_back(line);
	}

	struct encoding
	{
		const char *name;
		bytes mark;
	};
	const encoding encodings[] = {
		{ "UTF-8", { 0xef, 0xbb, 0xbf } },
		{ "UTF-16LE", { 0xff, 0xfe } },
		{ "UTF-16BE", { 0xfe, 0xff } },
		{ "UTF-32LE", { 0xff, 0xfe, 0x00, 0x00 } },
		{ "UTF-32BE", { 0x00, 0x00, 0xfe, 0xff } },
	};
	for (const encoding &enc : encodings)
	{
		const std::string raw = m_dir.file(std::string("raw-") + enc.name);
		ASSERT_TRUE(run("iconv -f UTF-8 -t " + std::string(enc.name) + " " + quote(src_path) + " > " + quote(raw)).ok()) << enc.name;
		bytes converted = read_bytes(raw);
		// The comparison with the mark reads as many bytes from converted as the mark has and does
		// not check its end, so an empty result must stop here.
		ASSERT_FALSE(converted.empty()) << enc.name;
		// the explicit-endian forms carry no mark of their own
		if (!std::equal(enc.mark.begin(), enc.mark.end(), converted.begin()))
			converted.insert(converted.begin(), enc.mark.begin(), enc.mark.end());
		const std::string path = m_dir.file(std::string("text-") + enc.name);
		write_bytes(path, converted);

		core_file::ptr file;
		ASSERT_EQ(core_file::open(path, OPEN_FLAG_READ, file), osd_file::error::NONE);
		EXPECT_EQ(gets_all(*file), expected_lines) << enc.name;
		// Going back to the start after the end was reached must drop the pending text state and
		// pass over the mark again. getc then returns the line ends as stored, CRLF included,
		// where gets turned them into CR.
		ASSERT_EQ(file->seek(0, SEEK_SET), 0);
		EXPECT_EQ(getc_all(*file), source) << enc.name;
	}
}


class CoreFileWrite : public ::testing::Test
{
protected:
	void SetUp() override { ASSERT_TRUE(m_dir.valid()); }
	temp_dir m_dir;
	// Opening an existing file with these flags starts it empty: puts.txt is opened again twice
	// below and holds just the new text each time.
	static constexpr u32 CREATE = OPEN_FLAG_WRITE | OPEN_FLAG_CREATE;
};

TEST_F(CoreFileWrite, PutsWritesTheMarkOnce)
{
	const std::string path = m_dir.file("puts.txt");
	{
		core_file::ptr file;
		ASSERT_EQ(core_file::open(path, CREATE, file), osd_file::error::NONE);
		// The result counts the bytes written, so the first call gives 3 for the mark plus 1.
		// Later calls add no mark, and an empty text then gives 0.
		EXPECT_EQ(file->puts("x"), 4);
		EXPECT_EQ(file->tell(), 4u);
		EXPECT_EQ(file->puts("y\n"), 2);
		// The text is "42-z|" plus 2.5 padded to five places, 5 + 5 = 10 bytes.
		EXPECT_EQ(file->printf("%d-%s|%5.1f", 42, "z", 2.5), 10);
		EXPECT_EQ(file->puts(""), 0);
	}
	EXPECT_EQ(read_bytes(path), to_bytes("\xef\xbb\xbfxy\n42-z|  2.5"));

	{
		core_file::ptr file;
		ASSERT_EQ(core_file::open(path, CREATE | OPEN_FLAG_NO_BOM, file), osd_file::error::NONE);
		EXPECT_EQ(file->puts("x"), 1);
		EXPECT_EQ(file->printf("%s", "yz"), 2);
	}
	EXPECT_EQ(read_bytes(path), to_bytes("xyz"));

	{
		// an empty text at the start writes only the mark
		core_file::ptr file;
		ASSERT_EQ(core_file::open(path, CREATE, file), osd_file::error::NONE);
		EXPECT_EQ(file->puts(""), 3);
	}
	EXPECT_EQ(read_bytes(path), (bytes{ 0xef, 0xbb, 0xbf }));
}

TEST_F(CoreFileWrite, LongFormattedText)
{
	const std::string path = m_dir.file("long.txt");
	const std::string text(5000, 'q');
	{
		core_file::ptr file;
		ASSERT_EQ(core_file::open(path, CREATE | OPEN_FLAG_NO_BOM, file), osd_file::error::NONE);
		// The std::string goes straight to %s, as this printf takes typed arguments and not C
		// varargs. 5000 characters and the two brackets make 5002; the short call after it must
		// not repeat any of the long text.
		EXPECT_EQ(file->printf("<%s>", text), 5002);
		EXPECT_EQ(file->printf("%d", 7), 1);
	}
	EXPECT_EQ(read_bytes(path), to_bytes("<" + text + ">7"));
}

TEST_F(CoreFileWrite, PutsThenReadBack)
{
	const std::string path = m_dir.file("round.txt");
	{
		core_file::ptr file;
		ASSERT_EQ(core_file::open(path, CREATE, file), osd_file::error::NONE);
		file->puts("first \xc3\xa9\n");
		file->puts("second\n");
	}
	core_file::ptr file;
	ASSERT_EQ(core_file::open(path, OPEN_FLAG_READ, file), osd_file::error::NONE);
	// What gets returns is not byte for byte what puts wrote: the mark is gone and the stored LF
	// comes back as CR.
	EXPECT_EQ(gets_all(*file), (std::vector<std::string>{ "first \xc3\xa9\r", "second\r" }));
}


class CoreFileMemory : public ::testing::Test { };

TEST_F(CoreFileMemory, RefusesWriting)
{
	const char data[] = "abcd";
	core_file::ptr file;
	// A memory file is for reading, so asking to write or create is refused even together with
	// reading, and the pointer stays empty. A null block is refused when it has a length;
	// CopyOwnsItsData opens one of length 0.
	EXPECT_EQ(core_file::open_ram(data, 4, OPEN_FLAG_READ | OPEN_FLAG_WRITE, file), osd_file::error::INVALID_ACCESS);
	EXPECT_EQ(core_file::open_ram(data, 4, OPEN_FLAG_CREATE, file), osd_file::error::INVALID_ACCESS);
	EXPECT_EQ(core_file::open_ram_copy(data, 4, OPEN_FLAG_WRITE, file), osd_file::error::INVALID_ACCESS);
	EXPECT_FALSE(file);
	EXPECT_EQ(core_file::open_ram(nullptr, 4, OPEN_FLAG_READ, file), osd_file::error::INVALID_ACCESS);

	ASSERT_EQ(core_file::open_ram(data, 4, OPEN_FLAG_READ, file), osd_file::error::NONE);
	EXPECT_EQ(file->write("x", 1), 0u);
	// The result 0 also shows that no mark was counted, although the position is at the start.
	EXPECT_EQ(file->puts("x"), 0);
	EXPECT_EQ(file->compress(6), osd_file::error::INVALID_ACCESS);
	// The same address comes back, so open_ram makes no copy and the block has to outlive the
	// file.
	EXPECT_EQ(file->buffer(), data);
	EXPECT_EQ(file->size(), 4u);
}

TEST_F(CoreFileMemory, SeekReadTruncate)
{
	const char data[] = "abcdefgh";
	core_file::ptr file;
	ASSERT_EQ(core_file::open_ram(data, 8, OPEN_FLAG_READ, file), osd_file::error::NONE);

	char buf[16] = { };
	// Seeking past the end succeeds; it is the read that finds nothing there.
	EXPECT_EQ(file->seek(10, SEEK_SET), 0);
	EXPECT_EQ(file->read(buf, 4), 0u);
	EXPECT_TRUE(file->eof());

	// Three before the end of 8 is position 5, so a request for 16 bytes gets the last three.
	EXPECT_EQ(file->seek(-3, SEEK_END), 0);
	EXPECT_EQ(file->read(buf, 16), 3u);
	EXPECT_EQ(std::string(buf, 3), "fgh");
	EXPECT_TRUE(file->eof());

	EXPECT_EQ(file->seek(2, SEEK_SET), 0);
	EXPECT_EQ(file->seek(1, SEEK_CUR), 0);
	EXPECT_EQ(file->tell(), 3u);
	// An origin that is none of the SEEK_ values gives a nonzero result and leaves the position at
	// 3.
	EXPECT_EQ(file->seek(0, 7), 1);
	EXPECT_EQ(file->tell(), 3u);

	// A memory file can shrink but not grow. Cutting it to 4 while the position is 6 also pulls
	// the position back to the new end.
	EXPECT_EQ(file->truncate(9), osd_file::error::FAILURE);
	EXPECT_EQ(file->seek(6, SEEK_SET), 0);
	EXPECT_EQ(file->truncate(4), osd_file::error::NONE);
	EXPECT_EQ(file->size(), 4u);
	EXPECT_EQ(file->tell(), 4u);
	EXPECT_TRUE(file->eof());
	EXPECT_EQ(file->flush(), osd_file::error::NONE);
}

TEST_F(CoreFileMemory, CopyOwnsItsData)
{
	std::string source = "hello";
	core_file::ptr file;
	ASSERT_EQ(core_file::open_ram_copy(source.data(), source.size(), OPEN_FLAG_READ, file), osd_file::error::NONE);
	EXPECT_NE(file->buffer(), source.data());
	// Five characters replace five, which in practice reuses the string's storage, so a file that
	// had kept just the pointer would now read X's.
	source = "XXXXX";
	// Zeroed and larger than the data, so the five bytes read are followed by a NUL for the
	// std::string built from it.
	char buf[8] = { };
	EXPECT_EQ(file->read(buf, 8), 5u);
	EXPECT_EQ(std::string(buf), "hello");

	core_file::ptr empty;
	ASSERT_EQ(core_file::open_ram_copy(nullptr, 0, OPEN_FLAG_READ, empty), osd_file::error::NONE);
	EXPECT_TRUE(empty->eof());
	EXPECT_EQ(empty->getc(), -1);
}

TEST_F(CoreFileMemory, OwnedBlockIsReadInPlaceAndFreed)
{
	// ASan reports a leak or a double free if ownership goes wrong
	char *const block = static_cast<char *>(std::malloc(5));
	std::memcpy(block, "hello", 5);
	core_file::ptr file;
	// The file takes over the block, which is why the test does not free it. It has to come from
	// malloc to match the release by the file.
	ASSERT_EQ(core_file::open_ram_owned(block, 5, OPEN_FLAG_READ, file), osd_file::error::NONE);
	EXPECT_EQ(file->buffer(), block);
	char buf[8] = { };
	EXPECT_EQ(file->read(buf, 8), 5u);
	EXPECT_EQ(std::string(buf), "hello");
	file.reset();

	core_file::ptr refused;
	// The caller keeps no pointer here, so a refused open has to free the block itself or ASan
	// reports a leak.
	EXPECT_EQ(core_file::open_ram_owned(std::malloc(4), 4, OPEN_FLAG_WRITE, refused), osd_file::error::INVALID_ACCESS);
	EXPECT_FALSE(refused);
}

TEST_F(CoreFileMemory, ProxyForwardsAndLeavesTarget)
{
	const char data[] = "line one\nline two\n";
	core_file::ptr file;
	ASSERT_EQ(core_file::open_ram(data, sizeof(data) - 1, OPEN_FLAG_READ, file), osd_file::error::NONE);
	{
		// The proxy lives in an inner scope so that it is destroyed while its target is still in
		// use. Both share one position: the line read through the proxy is consumed for the target
		// too, whose next gets returns the second line.
		core_file::ptr proxy;
		ASSERT_EQ(core_file::open_proxy(*file, proxy), osd_file::error::NONE);
		char buf[32];
		ASSERT_NE(proxy->gets(buf, sizeof(buf)), nullptr);
		EXPECT_EQ(std::string(buf), "line one\r");
		EXPECT_EQ(proxy->tell(), file->tell());
		EXPECT_EQ(proxy->size(), file->size());
		EXPECT_EQ(proxy->buffer(), file->buffer());
	}
	char buf[32];
	ASSERT_NE(file->gets(buf, sizeof(buf)), nullptr);
	EXPECT_EQ(std::string(buf), "line two\r");
}


class CoreFileDisk : public ::testing::Test
{
protected:
	void SetUp() override { ASSERT_TRUE(m_dir.valid()); }

	// the content as a new file of the name, opened for reading
	core_file::ptr written(const std::string &path, const bytes &content)
	{
		write_bytes(path, content);
		core_file::ptr file;
		// gtest's fatal assertions need a function returning void, so this only records the
		// failure, and callers assert that the pointer is set before using it.
		EXPECT_EQ(core_file::open(path, OPEN_FLAG_READ, file), osd_file::error::NONE);
		return file;
	}

	temp_dir m_dir;
};

// The standard fixes the sequence of mt19937, so a seed gives the same bytes on every host and a
// failure can be repeated.
bytes random_bytes(std::size_t count, unsigned seed)
{
	std::mt19937 rng(seed);
	bytes result(count);
	for (u8 &b : result)
		b = u8(rng());
	return result;
}

TEST_F(CoreFileDisk, BufferedReadsMatchTheFile)
{
	const bytes content = random_bytes(20000, 1);
	core_file::ptr file = written(m_dir.file("random.bin"), content);
	ASSERT_TRUE(file);
	EXPECT_EQ(file->size(), content.size());

	// chunks on both sides of the direct-read threshold, with seeks between
	std::mt19937 rng(2);
	for (int i = 0; i < 400; i++)
	{
		// Up to 49 bytes beyond the end, so some rounds start where nothing can be read.
		const u64 pos = rng() % (content.size() + 50);
		const u32 length = (i % 3 == 0) ? 1 + rng() % 8 : 1 + rng() % 900;
		ASSERT_EQ(file->seek(s64(pos), SEEK_SET), 0);
		bytes buf(length);
		const u32 got = file->read(buf.data(), length);
		// For 20000 bytes, a read of 100 at 19990 must give 10 and one at 20030 must give 0.
		const u64 expected = pos >= content.size() ? 0 : std::min<u64>(length, content.size() - pos);
		ASSERT_EQ(got, expected) << "at " << pos;
		ASSERT_TRUE(std::equal(buf.begin(), buf.begin() + got, content.begin() + pos)) << "at " << pos;
		EXPECT_EQ(file->tell(), pos + got);
	}

	ASSERT_EQ(file->seek(0, SEEK_SET), 0);
	bytes whole;
	while (!file->eof())
	{
		u8 buf[300];
		// Sizes change with the amount read, 1, 2, 4, 8 and so on, and stay within 1 to 300 so
		// they fit the buffer.
		const u32 got = file->read(buf, 1 + whole.size() % 300);
		// eof has to be true as soon as the last byte is read, without an extra empty read, and
		// the check also ends a loop that makes no progress.
		ASSERT_GT(got, 0u);
		whole.insert(whole.end(), buf, buf + got);
	}
	EXPECT_EQ(whole, content);
}

TEST_F(CoreFileDisk, BufferLoadsTheFile)
{
	const bytes content = random_bytes(3000, 3);
	const std::string path = m_dir.file("load.bin");
	write_bytes(path, content);

	core_file::ptr file;
	ASSERT_EQ(core_file::open(path, OPEN_FLAG_READ | OPEN_FLAG_WRITE, file), osd_file::error::NONE);
	ASSERT_EQ(file->seek(100, SEEK_SET), 0);
	// Loading the whole file must not move the position set to 100, and a second call must give
	// the same block instead of loading again.
	const void *const block = file->buffer();
	ASSERT_NE(block, nullptr);
	EXPECT_EQ(file->buffer(), block);
	EXPECT_TRUE(std::equal(content.begin(), content.end(), static_cast<const u8 *>(block)));
	EXPECT_EQ(file->tell(), 100u);
	u8 byte = 0;
	EXPECT_EQ(file->read(&byte, 1), 1u);
	EXPECT_EQ(byte, content[100]);
	// Once loaded, the file follows the rules of a memory file even though it was opened for
	// writing: writes give 0, and truncate can shrink it but not extend it.
	EXPECT_EQ(file->write("x", 1), 0u);
	EXPECT_EQ(file->truncate(4000), osd_file::error::FAILURE);
	EXPECT_EQ(file->truncate(10), osd_file::error::NONE);
	EXPECT_EQ(file->size(), 10u);

	const std::string empty_path = m_dir.file("empty.bin");
	write_bytes(empty_path, { });
	core_file::ptr empty;
	ASSERT_EQ(core_file::open(empty_path, OPEN_FLAG_READ, empty), osd_file::error::NONE);
	// An empty file has no block, so a null result here does not stand for a failed load.
	EXPECT_EQ(empty->buffer(), nullptr);
	EXPECT_TRUE(empty->eof());
}

TEST_F(CoreFileDisk, WriteTruncateFlush)
{
	const std::string path = m_dir.file("write.bin");
	core_file::ptr file;
	ASSERT_EQ(core_file::open(path, OPEN_FLAG_READ | OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file), osd_file::error::NONE);
	EXPECT_EQ(file->write("0123456789", 10), 10u);
	EXPECT_EQ(file->size(), 10u);
	EXPECT_TRUE(file->eof());
	ASSERT_EQ(file->seek(2, SEEK_SET), 0);
	char buf[4] = { };
	// This small read may buffer more of the file than the two bytes asked for, which is what the
	// write and the truncate below have to cope with.
	EXPECT_EQ(file->read(buf, 2), 2u);
	EXPECT_EQ(std::string(buf, 2), "23");
	// a write must not leave stale bytes in the read buffer
	ASSERT_EQ(file->seek(2, SEEK_SET), 0);
	EXPECT_EQ(file->write("ab", 2), 2u);
	ASSERT_EQ(file->seek(2, SEEK_SET), 0);
	EXPECT_EQ(file->read(buf, 3), 3u);
	EXPECT_EQ(std::string(buf, 3), "ab4");
	EXPECT_EQ(file->truncate(6), osd_file::error::NONE);
	EXPECT_EQ(file->size(), 6u);
	// what was buffered beyond the new end is gone too
	ASSERT_EQ(file->seek(2, SEEK_SET), 0);
	char rest[16] = { };
	// Of "01ab456789" cut to 6 bytes, "01ab45" is left, so reading from 2 gives four bytes however
	// many are asked for.
	EXPECT_EQ(file->read(rest, sizeof(rest)), 4u);
	EXPECT_EQ(std::string(rest, 4), "ab45");
	EXPECT_EQ(file->flush(), osd_file::error::NONE);
	file.reset();
	EXPECT_EQ(read_bytes(path), to_bytes("01ab45"));
}

TEST_F(CoreFileDisk, ReadsPastTheEndKeepTheSize)
{
	const bytes content = random_bytes(100, 4);
	const std::string path = m_dir.file("short.bin");
	core_file::ptr file = written(path, content);
	ASSERT_TRUE(file);
	// through the read buffer and past it, each from beyond the end
	for (const u32 length : { 4u, 300u })
	{
		SCOPED_TRACE(length);
		// The size must not be taken from the position sought: it stays 100 although the position
		// is far beyond it.
		ASSERT_EQ(file->seek(0x52000000, SEEK_SET), 0);
		bytes buf(length);
		EXPECT_EQ(file->read(buf.data(), length), 0u);
		EXPECT_EQ(file->size(), content.size());
		EXPECT_TRUE(file->eof());
	}

	// bytes that another writer appended are still found, and counted
	bytes longer = content;
	longer.resize(150, 0x5a);
	// Rewrites the same path while the file is open. From 120 there are 30 bytes up to the new end
	// at 150, so the request for 40 comes back short and the size grows from 100 to 150.
	write_bytes(path, longer);
	ASSERT_EQ(file->seek(120, SEEK_SET), 0);
	u8 tail[40] = { };
	EXPECT_EQ(file->read(tail, sizeof(tail)), 30u);
	EXPECT_EQ(tail[0], 0x5a);
	EXPECT_EQ(file->size(), longer.size());
}

TEST_F(CoreFileDisk, OpenAndLoadErrors)
{
	const std::string missing = m_dir.file("missing.bin");
	core_file::ptr file;
	// The pointer holds a file beforehand to show that a failed open leaves it as it was, neither
	// cleared nor replaced.
	ASSERT_EQ(core_file::open_ram("x", 1, OPEN_FLAG_READ, file), osd_file::error::NONE);
	core_file *const before = file.get();
	EXPECT_EQ(core_file::open(missing, OPEN_FLAG_READ, file), osd_file::error::NOT_FOUND);
	EXPECT_EQ(file.get(), before);

	void *data = nullptr;
	u32 length = 99;
	EXPECT_EQ(core_file::load(missing, &data, length), osd_file::error::NOT_FOUND);
	EXPECT_EQ(data, nullptr);
	std::vector<u8> vec;
	EXPECT_EQ(core_file::load(missing, vec), osd_file::error::NOT_FOUND);

	const bytes content = random_bytes(1234, 4);
	const std::string path = m_dir.file("present.bin");
	write_bytes(path, content);
	ASSERT_EQ(core_file::load(path, &data, length), osd_file::error::NONE);
	ASSERT_EQ(length, content.size());
	EXPECT_TRUE(std::equal(content.begin(), content.end(), static_cast<u8 *>(data)));
	// load hands over a block that the caller has to release with free.
	std::free(data);
	ASSERT_EQ(core_file::load(path, vec), osd_file::error::NONE);
	EXPECT_EQ(vec, content);

	const std::string empty = m_dir.file("empty.bin");
	write_bytes(empty, { });
	ASSERT_EQ(core_file::load(empty, &data, length), osd_file::error::NONE);
	EXPECT_EQ(length, 0u);
	// data still held the pointer freed above, so load has to set it for an empty file too, or
	// this would free the same block twice. A null would be fine, since free ignores it.
	std::free(data);
}


// Compressed files checked against Python's zlib.
class CoreFileCompress : public ::testing::Test
{
protected:
	void SetUp() override { ASSERT_TRUE(m_dir.valid()); }

	// Repetitive lines that deflate well; the numbers vary, but the fixed seed keeps the payload
	// the same on each run.
	bytes text_payload(std::size_t lines) const
	{
		std::string text;
		std::mt19937 rng(5);
		for (std::size_t i = 0; i < lines; i++)
			text += "line " + std::to_string(i) + " value " + std::to_string(rng() % 1000) + "\n";
		return to_bytes(text);
	}

	temp_dir m_dir;
};

TEST_F(CoreFileCompress, WrittenStreamInflatesInPython)
{
	bytes payload = text_payload(4000);
	// Random bytes hardly compress, so the stream carries both kinds of data.
	const bytes noise = random_bytes(5000, 6);
	payload.insert(payload.end(), noise.begin(), noise.end());
	const std::string path = m_dir.file("deflated.bin");
	const std::string out = m_dir.file("inflated.bin");
	{
		core_file::ptr file;
		ASSERT_EQ(core_file::open(path, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file), osd_file::error::NONE);
		EXPECT_EQ(file->write("HEAD", 4), 4u);
		// Compression starts at the current position, so the four bytes before it stay plain and
		// Python skips them with [4:].
		ASSERT_EQ(file->compress(6), osd_file::error::NONE);
		// While compressing, a seek is refused with 1, as the stream can only go forward.
		EXPECT_EQ(file->seek(0, SEEK_SET), 1);
		std::size_t pos = 0;
		std::mt19937 rng(7);
		while (pos < payload.size())
		{
			const u32 chunk = u32(std::min<std::size_t>(1 + rng() % 3000, payload.size() - pos));
			ASSERT_EQ(file->write(payload.data() + pos, chunk), chunk);
			pos += chunk;
		}
		// The position counts the bytes handed to write, not the smaller number stored.
		EXPECT_EQ(file->tell(), 4 + payload.size());
		// destroyed while compressing: the stream must still be finished
	}

	const bytes written = read_bytes(path);
	ASSERT_GT(written.size(), 4u);
	EXPECT_EQ(bytes(written.begin(), written.begin() + 4), to_bytes("HEAD"));
	EXPECT_LT(written.size(), payload.size());
	// Python raises an error for a stream without its end, so the exit status also shows that
	// closing the file finished it.
	ASSERT_TRUE(run("python3 -c \"import sys, zlib; d = open(sys.argv[1], 'rb').read()[4:]; "
			"open(sys.argv[2], 'wb').write(zlib.decompress(d))\" " + quote(path) + " " + quote(out)).ok());
	EXPECT_EQ(read_bytes(out), payload);
}

TEST_F(CoreFileCompress, StopAndGoOn)
{
	const std::string path = m_dir.file("stop.bin");
	const std::string out = m_dir.file("stop.out");
	{
		core_file::ptr file;
		ASSERT_EQ(core_file::open(path, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file), osd_file::error::NONE);
		ASSERT_EQ(file->compress(6), osd_file::error::NONE);
		EXPECT_EQ(file->compress(6), osd_file::error::NONE); // already active: no change
		// The mark passes through the compressor like other text and is counted: 3 + 15 = 18.
		EXPECT_EQ(file->puts("compressed text"), 18);
		// Level 0 finishes the stream and goes back to plain writing; repeating it changes
		// nothing.
		EXPECT_EQ(file->compress(0), osd_file::error::NONE);
		EXPECT_EQ(file->compress(0), osd_file::error::NONE);
	}
	ASSERT_TRUE(run("python3 -c \"import sys, zlib; "
			"open(sys.argv[2], 'wb').write(zlib.decompress(open(sys.argv[1], 'rb').read()))\" " + quote(path) + " " + quote(out)).ok());
	EXPECT_EQ(read_bytes(out), to_bytes("\xef\xbb\xbf" "compressed text"));
}

TEST_F(CoreFileCompress, ReadsPythonStreamToTheEnd)
{
	const bytes payload = text_payload(20000);
	const std::string plain = m_dir.file("plain.bin");
	const std::string path = m_dir.file("python.z");
	write_bytes(plain, payload);
	ASSERT_TRUE(run("python3 -c \"import sys, zlib; "
			"open(sys.argv[2], 'wb').write(zlib.compress(open(sys.argv[1], 'rb').read(), 6))\" " + quote(plain) + " " + quote(path)).ok());
	// The data must be over three times the size of the file, so a reader that took the end of the
	// file for the end of the data would lose most of it.
	ASSERT_LT(read_bytes(path).size() * 3, payload.size());

	// From single bytes to a chunk larger than the whole payload: 20000 lines of at most 21
	// characters stay below 1 << 20.
	for (const u32 chunk : { 1u, 100u, 255u, 256u, 4096u, 1u << 20 })
	{
		core_file::ptr file;
		ASSERT_EQ(core_file::open(path, OPEN_FLAG_READ, file), osd_file::error::NONE);
		// On a file opened for reading this turns on inflating; the level has no part in what is
		// read.
		ASSERT_EQ(file->compress(6), osd_file::error::NONE);
		EXPECT_EQ(file->seek(0, SEEK_SET), 1);
		EXPECT_EQ(file->buffer(), nullptr);

		// the loop must run to the end of the inflated data, not of the file
		bytes got;
		bytes buf(chunk);
		int guard = 0;
		while (!file->eof() && guard++ < 10000000)
		{
			const u32 n = file->read(buf.data(), chunk);
			got.insert(got.end(), buf.begin(), buf.begin() + n);
		}
		EXPECT_EQ(got.size(), payload.size()) << "chunk " << chunk;
		EXPECT_TRUE(got == payload) << "chunk " << chunk;
		EXPECT_EQ(file->read(buf.data(), 1), 0u);

		EXPECT_EQ(file->compress(0), osd_file::error::NONE);
	}
}

TEST_F(CoreFileCompress, RefusedAndCorrupt)
{
	const std::string path = m_dir.file("rw.bin");
	write_bytes(path, to_bytes("data"));
	core_file::ptr file;
	ASSERT_EQ(core_file::open(path, OPEN_FLAG_READ | OPEN_FLAG_WRITE, file), osd_file::error::NONE);
	// A file open for both reading and writing cannot be compressed. The seek that follows works,
	// so the refusal left it in plain mode.
	EXPECT_EQ(file->compress(6), osd_file::error::INVALID_ACCESS);
	EXPECT_EQ(file->seek(1, SEEK_SET), 0);

	// a valid zlib header followed by garbage: reading stops and eof follows
	const std::string bad = m_dir.file("bad.z");
	bytes junk = { 0x78, 0x9c };
	const bytes noise = random_bytes(3000, 8);
	junk.insert(junk.end(), noise.begin(), noise.end());
	write_bytes(bad, junk);
	ASSERT_EQ(core_file::open(bad, OPEN_FLAG_READ, file), osd_file::error::NONE);
	ASSERT_EQ(file->compress(6), osd_file::error::NONE);
	u8 buf[512];
	int reads = 0;
	// Reads may return nothing once the data turns bad, so the loop counts calls instead of bytes,
	// and staying under the bound proves that eof was set.
	while (!file->eof() && reads < 100000)
	{
		file->read(buf, sizeof(buf));
		reads++;
	}
	EXPECT_LT(reads, 100000);
}


struct name_case
{
	const char *name;
	// For the base name, true drops the extension; for the extension, true drops its dot.
	bool flag;
	const char *expected;
};

TEST(CoreFileName, ExtractBase)
{
	// Just the last extension goes, a dot in a directory does not count, and a backslash is part
	// of the name. The leading dot of ".ini" starts the name, so nothing is dropped.
	const name_case cases[] = {
		{ "roms/game.zip", true, "game" },
		{ "roms/game.zip", false, "game.zip" },
		{ "a.b/c", true, "c" },
		{ "dir/.ini", true, ".ini" },
		{ "archive.tar.gz", true, "archive.tar" },
		{ "plain", true, "plain" },
		{ "dir/", false, "" },
		{ "", true, "" },
		{ "a\\b.txt", true, "a\\b" },
	};
	for (const name_case &c : cases)
		EXPECT_EQ(core_filename_extract_base(c.name, c.flag), c.expected) << c.name << " " << c.flag;
}

TEST(CoreFileName, ExtractExtension)
{
	// Unlike the base name, the extension takes the leading dot of ".ini" as its start and gives
	// "ini". A final dot alone is an extension of just that dot.
	const name_case cases[] = {
		{ "roms/game.zip", false, ".zip" },
		{ "roms/game.zip", true, "zip" },
		{ "a.b/c", false, "" },
		{ "a.b/c", true, "" },
		{ "x.tar.gz", false, ".gz" },
		{ "dir/.ini", true, "ini" },
		{ "name.", false, "." },
		{ "name", false, "" },
	};
	for (const name_case &c : cases)
		EXPECT_EQ(core_filename_extract_extension(c.name, c.flag), c.expected) << c.name << " " << c.flag;
}

TEST(CoreFileName, EndsWith)
{
	EXPECT_TRUE(core_filename_ends_with("GAME.ZIP", ".zip"));
	EXPECT_TRUE(core_filename_ends_with("game.7z", ".7Z"));
	EXPECT_TRUE(core_filename_ends_with("x", ""));
	// The name is shorter than the ending, which has to be noticed before comparing from the back.
	// Case is ignored on both sides, and an empty ending fits any name.
	EXPECT_FALSE(core_filename_ends_with("zip", ".zip"));
	EXPECT_FALSE(core_filename_ends_with("game.zap", ".zip"));
	EXPECT_TRUE(core_filename_ends_with(".zip", ".zip"));
}

} // namespace corefile_checks
} // anonymous namespace
