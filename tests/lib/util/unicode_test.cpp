/*
 * Checks the UTF-8, UTF-16, normalization, case-mapping and classification functions of unicode.h
 * against Python's answers and against small hand-written tables. A Python-backed test first calls
 * REQUIRE_PYTHON, passes its script to run_python, then turns the text fields of the returned rows
 * back into bytes or code points and compares them with what the library gives. The scripts and
 * the small hex helpers share one notation: lowercase hex without leading zeros for code points,
 * hex pairs for byte strings and "-" for a field with no value. A change to a script's columns
 * must therefore be matched in the test that indexes them. The hand-written cases cover what
 * Python cannot answer, such as null pointers, the extended UTF-8 forms and bad arguments.
 */
#include "unicode.h"

#include "coretypes.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>


namespace {

// The expected values come from python3's codecs and unicodedata, run at test
// time; each script prints one case per line as whitespace-separated fields.

bool have_python()
{
	// The static runs the probe once per process, so later tests reuse the answer instead of
	// starting another shell.
	static const bool available = vexo_test::run("python3 -c pass >/dev/null 2>&1").ok();
	return available;
}

// Runs the script and splits its output on whitespace into rows of fields. A field can never come
// out empty, which is why the scripts print "-" for a missing value; without it the later columns
// would shift left. The checks in here are EXPECTs, so after a script failure the caller still
// gets whatever rows were printed and goes on with them, while the test is already marked as
// failed.
std::vector<std::vector<std::string>> run_python(const char *script)
{
	// The quotes around the here-document marker stop the shell from expanding dollar signs,
	// backquotes and backslashes, so Python receives the script exactly as written. A script must
	// not contain a line that consists of the marker itself.
	std::string command = "python3 - <<'VEXO_PY_EOF'\n";
	command += script;
	command += "\nVEXO_PY_EOF\n";

	std::vector<std::vector<std::string>> rows;
	const vexo_test::command_result result = vexo_test::run(command);
	EXPECT_EQ(0, result.status) << "python3 script failed";

	std::istringstream lines(result.output);
	std::string line;
	while (std::getline(lines, line))
	{
		std::istringstream fields(line);
		std::vector<std::string> row;
		std::string field;
		while (fields >> field)
			row.push_back(field);
		// Blank output lines are dropped, so a test may read row[0] without checking for an empty
		// row.
		if (!row.empty())
			rows.push_back(std::move(row));
	}
	EXPECT_FALSE(rows.empty()) << "python3 printed nothing";
	return rows;
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave the helper and the test would carry on. The do/while wrapper makes it a single
// statement that takes a semicolon.
#define REQUIRE_PYTHON() \
		do { if (!have_python()) GTEST_SKIP() << "python3 is not available"; } while (false)

// Accepts values up to ffffffff, so code points beyond Unicode can be passed through. std::stoul
// throws on text with no hex digits, such as "-", so callers must test for that marker first.
char32_t parse_code_point(const std::string &text)
{
	return char32_t(std::stoul(text, nullptr, 16));
}

// "-" stands for an empty byte string in the scripts' output
std::string bytes_from_hex(const std::string &hex)
{
	std::string result;
	if (hex == "-")
		return result;
	// Takes two digits per byte, so "c3a9" gives the bytes c3 and a9. The i + 1 bound leaves out a
	// last digit that has no partner.
	for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
		result.push_back(char(std::stoul(hex.substr(i, 2), nullptr, 16)));
	return result;
}

// The inverse of bytes_from_hex, including "-" for an empty string, so a result can be compared
// directly with a script's field and a mismatch prints as readable hex.
std::string hex_from_bytes(const std::string &bytes)
{
	static const char digits[] = "0123456789abcdef";
	std::string result;
	// The bytes must be read as unsigned: where char is signed, 0xc3 would be negative and b >> 4
	// would index in front of the digits table.
	for (const unsigned char b : bytes)
	{
		result.push_back(digits[b >> 4]);
		result.push_back(digits[b & 0x0f]);
	}
	return result.empty() ? "-" : result;
}

// a comma-separated list of hexadecimal code points; "-" is the empty list
std::u32string code_points(const std::string &list)
{
	std::u32string result;
	if (list == "-")
		return result;
	// Splits at commas, so "d83d,de00" becomes the two values 0xd83d and 0xde00. The UTF-16 column
	// uses this too, with one 16-bit unit held in each char32_t.
	std::istringstream items(list);
	std::string item;
	while (std::getline(items, item, ','))
		result.push_back(parse_code_point(item));
	return result;
}

// Spells the text out as hex numbers, so that a failed comparison shows which code points differ.
std::string hex_text(std::u32string_view text)
{
	std::ostringstream out;
	out << std::hex;
	for (const char32_t c : text)
		out << u32(c) << ' ';
	return out.str();
}

// Exchanges the two bytes of a unit to build input for the utf16f functions: 0xd83d becomes
// 0x3dd8. The shift is done in int, and the cast drops the bits above the low 16.
constexpr char16_t swapped(char16_t unit)
{
	return char16_t((unit << 8) | (unit >> 8));
}


// Columns: code point, UTF-8 bytes, UTF-16 units, and the three-byte form of a surrogate. Values
// are taken densely around the places where the encoded length or the validity changes, and in
// steps of 0x101 between them to keep the run short. A surrogate fills columns one and four; a
// value above 0x10ffff fills the first alone.
const char ENCODE_SCRIPT[] = R"PY(
import sys
points = set(range(0x3000)) | set(range(0xd700, 0xe100)) | set(range(0xfe00, 0x10200))
points |= set(range(0x10200, 0x110000, 0x101)) | set(range(0x10ff00, 0x110010))
points |= {0x1fffff, 0x200000, 0x3ffffff, 0x7fffffff, 0x80000000, 0xffffffff}
out = []
for c in sorted(points):
    if c > 0x10ffff:
        out.append('%x - - -' % c)
    elif 0xd800 <= c <= 0xdfff:
        out.append('%x - - %s' % (c, chr(c).encode('utf-8', 'surrogatepass').hex()))
    else:
        ch = chr(c)
        u16 = ch.encode('utf-16-le')
        units = ','.join('%x' % int.from_bytes(u16[i:i + 2], 'little') for i in range(0, len(u16), 2))
        out.append('%x %s %s -' % (c, ch.encode('utf-8').hex(), units))
sys.stdout.write('\n'.join(out) + '\n')
)PY";

TEST(UnicodeEncode, MatchesPythonCodecs)
{
	REQUIRE_PYTHON();
	const auto rows = run_python(ENCODE_SCRIPT);
	for (const auto &row : rows)
	{
		// ASSERT rather than EXPECT, because it leaves the test before a short row is indexed out
		// of bounds.
		ASSERT_EQ(4u, row.size());
		const char32_t c = parse_code_point(row[0]);
		const std::string utf8 = bytes_from_hex(row[1]);
		const std::u32string utf16 = code_points(row[2]);
		// The script gives UTF-8 bytes just for encodable code points, and even U+0000 has one
		// byte, so an empty string reliably means invalid.
		const bool valid = !utf8.empty();
		SCOPED_TRACE(row[0]);

		EXPECT_EQ(valid, uchar_isvalid(c));

		// The 'x' filling makes a stray write visible: after a failed call all five bytes must
		// still be 'x', including the one beyond the count of 4 passed in.
		char buf[5] = { 'x', 'x', 'x', 'x', 'x' };
		const int length = utf8_from_uchar(buf, 4, c);
		EXPECT_EQ(valid ? int(utf8.size()) : -1, length);
		if (valid)
			EXPECT_EQ(row[1], hex_from_bytes(std::string(buf, length)));
		else
			EXPECT_EQ(0, std::memcmp(buf, "xxxxx", 5)) << "written on failure";
		// Needs no branch on valid: the string overload is expected to return an empty string for
		// an invalid code point, which hex_from_bytes turns into "-", just as the script prints
		// it.
		EXPECT_EQ(row[1], hex_from_bytes(utf8_from_uchar(c)));
		if (valid)
		{
			std::memset(buf, 'x', sizeof(buf));
			// One byte less than the character needs must fail as a whole, with no partial
			// sequence written. For a one-byte character this passes a count of 0, which is also
			// expected to give -1.
			EXPECT_EQ(-1, utf8_from_uchar(buf, utf8.size() - 1, c));
			EXPECT_EQ(0, std::memcmp(buf, "xxxxx", 5)) << "written on failure";
		}

		char16_t units[3] = { u'x', u'x', u'x' };
		char16_t foreign[3] = { u'x', u'x', u'x' };
		const int unit_count = utf16_from_uchar(units, 2, c);
		EXPECT_EQ(valid ? int(utf16.size()) : -1, unit_count);
		EXPECT_EQ(unit_count, utf16f_from_uchar(foreign, 2, c));
		for (std::size_t i = 0; i < utf16.size(); ++i)
		{
			EXPECT_EQ(utf16[i], units[i]);
			EXPECT_EQ(swapped(char16_t(utf16[i])), foreign[i]);
		}
		if (!valid)
		{
			EXPECT_TRUE(units[0] == u'x' && foreign[0] == u'x') << "written on failure";
		}
		// A surrogate pair must not be split when there is room for one unit. The decoding checks
		// below read units and foreign again, so these failed calls must not spoil them.
		if (utf16.size() == 2)
		{
			EXPECT_EQ(-1, utf16_from_uchar(units, 1, c));
			EXPECT_EQ(-1, utf16f_from_uchar(foreign, 1, c));
		}

		if (valid)
		{
			char32_t decoded = 0;
			EXPECT_EQ(int(utf8.size()), uchar_from_utf8(&decoded, utf8.data(), utf8.size()));
			EXPECT_EQ(c, decoded);
			decoded = 0;
			EXPECT_EQ(int(utf16.size()), uchar_from_utf16(&decoded, units, utf16.size()));
			EXPECT_EQ(c, decoded);
			decoded = 0;
			EXPECT_EQ(int(utf16.size()), uchar_from_utf16f(&decoded, foreign, utf16.size()));
			EXPECT_EQ(c, decoded);
			// U+0000 is left out because c_str() would present it as an empty string and the check
			// would say nothing about the character.
			if (c != 0)
			{
				EXPECT_TRUE(utf8_is_valid_string(utf8.c_str()));
			}
			// One wchar_t is expected to hold one whole code point, so these wide-string checks
			// depend on a 32-bit wchar_t.
			EXPECT_EQ(std::wstring(1, wchar_t(c)), wstring_from_utf8(utf8));
			EXPECT_EQ(utf8, utf8_from_wstring(std::wstring(1, wchar_t(c))));
		}
		else
		{
			// Reached for surrogates and for values above 0x10ffff. Where wchar_t is signed,
			// 0xffffffff arrives as -1 and must still be refused.
			EXPECT_THROW(utf8_from_wstring(std::wstring(1, wchar_t(c))), std::range_error);
		}

		// the decoder passes encoded surrogates through; strict readers refuse them
		if (row[3] != "-")
		{
			const std::string encoded = bytes_from_hex(row[3]);
			char32_t decoded = 0;
			EXPECT_EQ(3, uchar_from_utf8(&decoded, encoded.data(), encoded.size()));
			EXPECT_EQ(c, decoded);
			EXPECT_FALSE(utf8_is_valid_string(encoded.c_str()));
			EXPECT_THROW(wstring_from_utf8(encoded), std::range_error);
			// The lenient string decoder keeps the surrogate as a single character instead of
			// replacing its three bytes, in line with uchar_from_utf8.
			EXPECT_EQ(std::u32string(1, c), ustr_from_utf8(encoded));
		}
	}
}


// Each case: bytes, then the first character as "length,code point" or -1
// ("x" where the extended forms make the decoder differ from Python), then
// the strict decoding of all bytes ("!" when ill-formed), then whether the
// bytes before any NUL are well formed.
const char UTF8_DECODE_SCRIPT[] = R"PY(
import sys
def first(seq):
    if seq[0] >= 0xf5 or (seq[0] == 0xf4 and len(seq) >= 4 and seq[1] >= 0x90):
        return 'x'
    for n in range(1, min(4, len(seq)) + 1):
        try:
            text = seq[:n].decode('utf-8', 'surrogatepass')
        except UnicodeDecodeError:
            continue
        if len(text) == 1:
            return '%d,%x' % (n, ord(text))
    return '-1'
def strict(seq):
    try:
        text = seq.decode('utf-8')
    except UnicodeDecodeError:
        return '!'
    return ','.join('%x' % ord(ch) for ch in text) or '-'
def valid(seq):
    try:
        seq.split(b'\0')[0].decode('utf-8')
        return '1'
    except UnicodeDecodeError:
        return '0'
tails = [0x00, 0x41, 0x7f, 0xc0, 0xff] + list(range(0x80, 0xc0))
ends = [0x00, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0]
seqs = [bytes([a]) for a in range(256)]
seqs += [bytes([a, b]) for a in range(256) for b in tails]
seqs += [bytes([a, b, c]) for a in range(0xc0, 0x100) for b in ends for c in ends]
seqs += [bytes([a, b, c, d]) for a in range(0xf0, 0xf8) for b in ends for c in ends for d in ends]
sys.stdout.write('\n'.join('%s %s %s %s' % (s.hex(), first(s), strict(s), valid(s)) for s in seqs) + '\n')
)PY";

TEST(UnicodeDecode, Utf8SequencesMatchPythonCodecs)
{
	REQUIRE_PYTHON();
	const auto rows = run_python(UTF8_DECODE_SCRIPT);
	for (const auto &row : rows)
	{
		ASSERT_EQ(4u, row.size());
		const std::string bytes = bytes_from_hex(row[0]);
		SCOPED_TRACE(row[0]);

		// Rows marked "x" skip just the single-character check; the strict checks below still
		// apply to them.
		if (row[1] != "x")
		{
			// A nonzero start value shows whether a failed call wrote to the output. Starting at 0
			// would hide a write of 0.
			char32_t decoded = 0x55555555;
			const int length = uchar_from_utf8(&decoded, bytes.data(), bytes.size());
			if (row[1] == "-1")
			{
				EXPECT_EQ(-1, length);
				EXPECT_EQ(0x55555555u, u32(decoded)) << "written on failure";
			}
			else
			{
				// The field describes the first character alone, even if more bytes follow:
				// "3,2000" for e2 80 80 means three bytes consumed and U+2000 decoded.
				const auto comma = row[1].find(',');
				EXPECT_EQ(std::stoi(row[1].substr(0, comma)), length);
				EXPECT_EQ(parse_code_point(row[1].substr(comma + 1)), decoded);
			}
		}

		if (row[2] == "!")
		{
			EXPECT_THROW(wstring_from_utf8(bytes), std::range_error);
		}
		else
		{
			const std::u32string expected = code_points(row[2]);
			EXPECT_EQ(std::wstring(expected.begin(), expected.end()), wstring_from_utf8(bytes));
		}

		// c_str() ends at the first NUL, which is why this column can disagree with the previous
		// one: 00 ff is ill-formed as a whole, but the part before the NUL is empty and so valid.
		EXPECT_EQ(row[3] == "1", utf8_is_valid_string(bytes.c_str()));
	}
}

TEST(UnicodeDecode, Utf8EdgeCases)
{
	struct case_t { const char *bytes; std::size_t count; int result; char32_t value; };
	// A result of -1 means a bad or incomplete sequence and 0 means there was nothing to read. The
	// five- and six-byte limits follow from the payload bits: f8 88 80 80 80 carries 8 << 18 =
	// 0x200000, the first value that needs five bytes, while f8 87 bf bf bf carries 0x1fffff,
	// which fits in four and is therefore overlong.
	const case_t cases[] = {
		{ "\xc0\x80", 2, -1, 0 },                           // overlong NUL
		{ "\xed\xa0\x80", 3, 3, 0xd800 },                   // surrogates decode as they are
		{ "\xe2\x82", 2, -1, 0 },                           // truncated
		{ "\xe2\x82\xac", 2, -1, 0 },                       // cut short by the count
		{ "\xf4\x8f\xbf\xbf", 4, 4, 0x10ffff },
		{ "\xf4\x90\x80\x80", 4, 4, 0x110000 },             // above the Unicode range, still decoded
		{ "\xf7\xbf\xbf\xbf", 4, 4, 0x1fffff },
		{ "\xf8\x88\x80\x80\x80", 5, 5, 0x200000 },
		{ "\xf8\x87\xbf\xbf\xbf", 5, -1, 0 },               // overlong five-byte form
		{ "\xfb\xbf\xbf\xbf\xbf", 5, 5, 0x3ffffff },
		{ "\xfc\x84\x80\x80\x80\x80", 6, 6, 0x4000000 },
		{ "\xfc\x83\xbf\xbf\xbf\xbf", 6, -1, 0 },           // overlong six-byte form
		{ "\xfd\xbf\xbf\xbf\xbf\xbf", 6, 6, 0x7fffffff },
		{ "\xfc\x84\x80\x80\x80\x80", 5, -1, 0 },
		{ "\xfd\xbf\xbf\xbf\xbf\x7f", 6, -1, 0 },
		{ "\xfe\x80\x80\x80\x80\x80\x80", 7, -1, 0 },
		{ "\xff", 1, -1, 0 },
		{ "a", 0, 0, 0 },
	};
	for (const auto &c : cases)
	{
		// Failing rows list the value 0, so comparing it afterwards also checks that the output
		// was left alone.
		char32_t decoded = 0;
		EXPECT_EQ(c.result, uchar_from_utf8(&decoded, c.bytes, c.count)) << hex_from_bytes(c.bytes);
		EXPECT_EQ(c.value, decoded) << hex_from_bytes(c.bytes);
	}

	char32_t decoded = 0;
	// A null source counts as empty input and gives 0, not -1, whatever the count says.
	EXPECT_EQ(0, uchar_from_utf8(&decoded, nullptr, 4));

	// the extended forms are not Unicode text
	EXPECT_FALSE(utf8_is_valid_string("\xf4\x90\x80\x80"));
	EXPECT_FALSE(utf8_is_valid_string("\xf8\x88\x80\x80\x80"));
	EXPECT_FALSE(utf8_is_valid_string("a\xfd\xbf\xbf\xbf\xbf\xbf"));
	EXPECT_TRUE(utf8_is_valid_string(""));
	EXPECT_TRUE(utf8_is_valid_string("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"));
	EXPECT_THROW(wstring_from_utf8("\xf8\x88\x80\x80\x80"), std::range_error);
	// The literal is split before "b" because a hex escape takes in every hex digit that follows,
	// so "\x80b" would be read as one oversized escape.
	EXPECT_EQ(std::u32string({ U'a', char32_t(0x110000), U'b' }), ustr_from_utf8("a\xf4\x90\x80\x80" "b"));
	EXPECT_EQ(std::u32string({ U'a', char32_t(0x7fffffff) }), ustr_from_utf8("a\xfd\xbf\xbf\xbf\xbf\xbf"));
}


// Random byte strings of whole characters, truncated characters and stray
// bytes, decoded by Python with every undecodable byte replaced and skipped
// alone. Only bytes whose reading this decoder shares with Python are used:
// no encoded surrogates and no lead bytes of the extended forms.
const char USTR_SCRIPT[] = R"PY(
import codecs, random, sys
codecs.register_error('skip_one', lambda e: ('\ufffd', e.start + 1))
pieces = [b'a', b'Z', b'\0', 'é'.encode(), '€'.encode(), '😀'.encode(), '\U0010ffff'.encode(),
          b'\x80', b'\xbf', b'\xc0', b'\xc1', b'\xe2', b'\xe2\x82', b'\xf0', b'\xf0\x9f\x98', b'\xff']
rng = random.Random(20240601)
out = []
for _ in range(2000):
    s = b''.join(rng.choice(pieces) for _ in range(rng.randrange(1, 12)))
    t = s.decode('utf-8', 'skip_one')
    out.append('%s %s' % (s.hex(), ','.join('%x' % ord(ch) for ch in t)))
sys.stdout.write('\n'.join(out) + '\n')
)PY";

TEST(UnicodeDecode, UstrFromUtf8MatchesPython)
{
	REQUIRE_PYTHON();
	// The generator has a fixed seed, so a failing row can be reproduced. A cut character yields
	// one U+FFFD per byte: e2 82 61 is expected as fffd, fffd, 61, not as a single replacement for
	// e2 82.
	const auto rows = run_python(USTR_SCRIPT);
	for (const auto &row : rows)
	{
		ASSERT_EQ(2u, row.size());
		EXPECT_EQ(hex_text(code_points(row[1])), hex_text(ustr_from_utf8(bytes_from_hex(row[0])))) << row[0];
	}
	EXPECT_EQ(U"a\ufffdb", ustr_from_utf8("a\xff" "b"));
	EXPECT_EQ(U"", ustr_from_utf8(""));
}


// Each case: up to two 16-bit units, the count given, then the first
// character as "length,code point" or -1.
const char UTF16_DECODE_SCRIPT[] = R"PY(
units = [0x0000, 0x0041, 0xd7ff, 0xd800, 0xd83d, 0xdbff, 0xdc00, 0xde00, 0xdfff, 0xe000, 0xfeff, 0xfffe, 0xffff]
for a in units:
    for b in units:
        for count in (1, 2):
            data = b''.join(u.to_bytes(2, 'little') for u in (a, b)[:count])
            result = '-1'
            for n in range(1, count + 1):
                try:
                    text = data[:2 * n].decode('utf-16-le')
                except UnicodeDecodeError:
                    continue
                if len(text) == 1:
                    result = '%d,%x' % (n, ord(text))
                    break
            print('%x %x %d %s' % (a, b, count, result))
)PY";

TEST(UnicodeDecode, Utf16MatchesPythonCodecs)
{
	REQUIRE_PYTHON();
	const auto rows = run_python(UTF16_DECODE_SCRIPT);
	for (const auto &row : rows)
	{
		ASSERT_EQ(4u, row.size());
		// The second unit is filled in even when the count is 1, so a decoder that reads past the
		// count shows up: d83d de00 must give -1 with a count of 1, and length 2 with 1f600 with a
		// count of 2.
		const char16_t units[2] = { char16_t(parse_code_point(row[0])), char16_t(parse_code_point(row[1])) };
		const char16_t foreign[2] = { swapped(units[0]), swapped(units[1]) };
		const std::size_t count = std::stoul(row[2]);
		SCOPED_TRACE(row[0] + " " + row[1] + " count " + row[2]);

		char32_t decoded = 0x55555555;
		char32_t decoded_foreign = 0x55555555;
		const int length = uchar_from_utf16(&decoded, units, count);
		EXPECT_EQ(length, uchar_from_utf16f(&decoded_foreign, foreign, count));
		// Holds on failure too, since both outputs start from the same value and neither may be
		// written.
		EXPECT_EQ(decoded, decoded_foreign);
		if (row[3] == "-1")
		{
			EXPECT_EQ(-1, length);
			EXPECT_EQ(0x55555555u, u32(decoded)) << "written on failure";
		}
		else
		{
			const auto comma = row[3].find(',');
			EXPECT_EQ(std::stoi(row[3].substr(0, comma)), length);
			EXPECT_EQ(parse_code_point(row[3].substr(comma + 1)), decoded);
		}
	}

	char32_t decoded = 0x55555555;
	const char16_t units[] = { 0xd83d, 0xde00 };
	EXPECT_EQ(0, uchar_from_utf16(&decoded, units, 0));
	EXPECT_EQ(0, uchar_from_utf16(&decoded, nullptr, 2));
	EXPECT_EQ(0, uchar_from_utf16f(&decoded, units, 0));
	// The three calls above had nothing to read, so they must return 0 and leave the output as it
	// was.
	EXPECT_EQ(0x55555555u, u32(decoded));
	// The pair combines as 0x10000 + (0x3d << 10) + 0x200 = 0x1f600.
	EXPECT_EQ(2, uchar_from_utf16(&decoded, units, 2));
	EXPECT_EQ(0x1f600u, u32(decoded));
}


TEST(UnicodeWide, StrictConversions)
{
	// a byte-order mark is an ordinary character here
	EXPECT_EQ(L"\ufeffa", wstring_from_utf8("\xef\xbb\xbf" "a"));
	EXPECT_EQ("\xef\xbb\xbf", utf8_from_wstring(L"\ufeff"));
	// The explicit length of 3 keeps the NUL in both strings; built from the bare literals they
	// would end after "a".
	EXPECT_EQ(std::wstring(L"a\0b", 3), wstring_from_utf8(std::string("a\0b", 3)));
	EXPECT_EQ(L"", wstring_from_utf8(""));
	EXPECT_EQ("", utf8_from_wstring(L""));

	// Mixes characters of one, two, three and four UTF-8 bytes, so the round trip passes through
	// each encoded length.
	const std::wstring text = L"Gr\u00fc\u00dfe \u20ac \U0001F600";
	EXPECT_EQ(text, wstring_from_utf8(utf8_from_wstring(text)));

	// One bad element at the end makes the whole conversion throw; the well-formed "ok" before it
	// is not returned.
	EXPECT_THROW(wstring_from_utf8("ok\xc3"), std::range_error);
	EXPECT_THROW(utf8_from_wstring(std::wstring(L"ok") + wchar_t(0xdc00)), std::range_error);
	EXPECT_THROW(utf8_from_wstring(std::wstring(1, wchar_t(0x110000))), std::range_error);
}


// Each case: the text, then its NFC, NFD, NFKC and NFKD, then the same forms
// of the case-folded text, all as UTF-8. Case folding applies to the
// decomposed text, before composition. Single characters are those with a
// decomposition, a combining class or a case folding; characters Python does
// not know yet are skipped, as their properties cannot be compared.
const char NORMALIZE_SCRIPT[] = R"PY(
import sys, unicodedata
forms = ['NFC', 'NFD', 'NFKC', 'NFKD']
def row(text):
    plain = [unicodedata.normalize(f, text) for f in forms]
    folded = [unicodedata.normalize(f, unicodedata.normalize('NFKD' if 'K' in f else 'NFD', text).casefold())
              for f in forms]
    return ' '.join(v.encode().hex() or '-' for v in [text] + plain + folded)
texts = []
for c in range(0x110000):
    if 0xd800 <= c <= 0xdfff:
        continue
    ch = chr(c)
    if unicodedata.category(ch) == 'Cn':
        continue
    if unicodedata.decomposition(ch) or unicodedata.combining(ch) or ch.casefold() != ch:
        texts.append(ch)
texts += [
    'e\u0301', 'E\u0301', 'a\u0316\u0301', 'a\u0301\u0316', 'o\u0308\u0304', 'u\u031b\u0323',
    '\u1e9b\u0323', '\u1100\u1161', '\u1100\u1161\u11a8', '\uac00\u11a8', '\u1100\u1100\u1161',
    'Stra\u00dfe', 'STRASSE', '\ufb01nance', '\u01c5ungla', '\u2460\u00bd', 'A\u030a\u212b',
    '\u0391\u0301\u0345', '\u03a3\u0391\u03a3', 'Vexo Emulator 2', '\U0001d400\U0001d41a',
    '\u0f73\u0f75\u0f81', '\u0958\u0959', 'q\u0307\u0323', '\u0130stanbul',
    '\u00c5\u0301\u0327', '\u3099\u304b\u3099', '\uff76\uff9e', '\u2126\u212a',
]
sys.stdout.write('\n'.join(row(t) for t in texts) + '\n')
)PY";

TEST(UnicodeNormalize, MatchesPythonUnicodedata)
{
	REQUIRE_PYTHON();
	const auto rows = run_python(NORMALIZE_SCRIPT);
	for (const auto &row : rows)
	{
		ASSERT_EQ(9u, row.size());
		const std::string text = bytes_from_hex(row[0]);
		SCOPED_TRACE(row[0]);
		// Column 0 is the text, columns 1 to 4 its plain forms and 5 to 8 the folded ones. With i
		// = 6 the form is 2, NFKC, with folding, compared with row[7].
		for (int i = 0; i < 8; ++i)
		{
			// The cast relies on the enumerators having the values 0 to 3 in the order of the
			// script's forms list: C, D, KC, KD. Reordering either one alone breaks the
			// comparison.
			const auto form = unicode_normalization_form(i % 4);
			const bool fold = i >= 4;
			EXPECT_EQ(row[i + 1], hex_from_bytes(normalize_unicode(text, form, fold))) << "form " << (i % 4) << " fold " << fold;
		}
	}
}

TEST(UnicodeNormalize, OverloadsAndFailures)
{
	using form = unicode_normalization_form;
	const std::string composed = "\xc3\xa9";

	EXPECT_EQ(composed, normalize_unicode(std::string("e\xcc\x81"), form::C, false));
	EXPECT_EQ(composed, normalize_unicode("e\xcc\x81", form::C, false));
	// The count of 3 covers "e" and the two bytes of the combining accent, so the "zz" after it
	// must not appear in the result.
	EXPECT_EQ(composed, normalize_unicode("e\xcc\x81zz", 3, form::C, false));
	EXPECT_EQ("e\xcc\x81", normalize_unicode(composed, form::D, false));
	EXPECT_EQ(composed, normalize_unicode("E\xcc\x81", form::C, true));

	// the terminated form stops at the NUL, the counted forms carry it
	const std::string with_nul("a\0b", 3);
	EXPECT_EQ("a", normalize_unicode(with_nul.c_str(), form::C, false));
	EXPECT_EQ(with_nul, normalize_unicode(with_nul, form::C, false));
	EXPECT_EQ(with_nul, normalize_unicode(with_nul.data(), with_nul.size(), form::KD, false));

	EXPECT_EQ("", normalize_unicode(std::string(), form::C, false));
	EXPECT_EQ("", normalize_unicode("", form::KC, true));
	EXPECT_EQ("", normalize_unicode("abc", 0, form::D, false));

	// Ill-formed text gives an empty string and no exception, so a caller cannot tell it from
	// empty input by the result alone. Encoded surrogates and values above 0x10ffff are refused
	// here, although uchar_from_utf8 decodes them.
	for (const char *invalid : { "\xff", "abc\xc3", "\xed\xa0\x80", "\xc0\x80", "\xf4\x90\x80\x80" })
	{
		for (int f = 0; f < 4; ++f)
		{
			EXPECT_EQ("", normalize_unicode(std::string(invalid), form(f), false)) << hex_from_bytes(invalid);
			EXPECT_EQ("", normalize_unicode(invalid, form(f), true)) << hex_from_bytes(invalid);
		}
	}

	// A form outside 0 to 3 is reported by throwing a bool, which a handler for std::exception
	// would not catch.
	EXPECT_THROW(normalize_unicode("abc", form(4), false), bool);
	EXPECT_THROW(normalize_unicode(std::string("abc"), form(-1), true), bool);
	EXPECT_THROW(normalize_unicode("abc", 3, form(99), false), bool);
}


// Simple case mappings: where Python's full mapping is one character it is
// the simple one; "-" marks a full mapping of several characters. Ranges of
// code points Python does not know yet are listed so that they are skipped.
const char CASE_SCRIPT[] = R"PY(
import unicodedata
start = None
for c in range(0x110001):
    unknown = c <= 0x10ffff and unicodedata.category(chr(c)) in ('Cn', 'Cs')
    if unknown and start is None:
        start = c
    elif not unknown and start is not None:
        print('skip %x %x' % (start, c - 1))
        start = None
for c in range(0x110000):
    ch = chr(c)
    if 0xd800 <= c <= 0xdfff or unicodedata.category(ch) == 'Cn':
        continue
    upper, lower = ch.upper(), ch.lower()
    if upper != ch or lower != ch:
        print('map %x %s %s' % (c, '%x' % ord(upper) if len(upper) == 1 else '-', '%x' % ord(lower) if len(lower) == 1 else '-'))
)PY";

TEST(UnicodeCase, SimpleMappingsMatchPython)
{
	REQUIRE_PYTHON();
	const auto rows = run_python(CASE_SCRIPT);

	// The tables cover the code space from 0 to 0x10ffff and start as the identity, because the
	// script prints just the characters that change. A character it does not mention must
	// therefore map to itself, which also catches mappings the library has in excess.
	std::vector<bool> skip(0x110000, false);
	std::vector<char32_t> upper(0x110000), lower(0x110000);
	std::vector<bool> check_upper(0x110000, true), check_lower(0x110000, true);
	for (char32_t c = 0; c < 0x110000; ++c)
		upper[c] = lower[c] = c;
	for (const auto &row : rows)
	{
		// "skip" rows carry a first and last code point, both inclusive; "map" rows carry the
		// character, its uppercase and its lowercase. The script's first loop runs one step beyond
		// 0x10ffff so that a range still open at the end gets printed.
		ASSERT_EQ(row[0] == "skip" ? 3u : 4u, row.size());
		if (row[0] == "skip")
		{
			for (char32_t c = parse_code_point(row[1]); c <= parse_code_point(row[2]); ++c)
				skip[c] = true;
			continue;
		}
		const char32_t c = parse_code_point(row[1]);
		// The two directions are switched off separately. For U+00DF the row is "map df - df": its
		// uppercase is the two letters SS and is not compared, while its lowercase must still be
		// U+00DF.
		check_upper[c] = row[2] != "-";
		check_lower[c] = row[3] != "-";
		if (check_upper[c])
			upper[c] = parse_code_point(row[2]);
		if (check_lower[c])
			lower[c] = parse_code_point(row[3]);
	}

	int failures = 0;
	// Stops soon after 20 failures so that a broken table does not flood the log. The total can
	// reach 21, since one character may fail in both directions.
	for (char32_t c = 0; c < 0x110000 && failures < 20; ++c)
	{
		if (skip[c])
			continue;
		if (check_upper[c] && uchar_toupper(c) != upper[c])
		{
			ADD_FAILURE() << "toupper " << std::hex << u32(c) << " gives " << u32(uchar_toupper(c)) << ", expected " << u32(upper[c]);
			++failures;
		}
		if (check_lower[c] && uchar_tolower(c) != lower[c])
		{
			ADD_FAILURE() << "tolower " << std::hex << u32(c) << " gives " << u32(uchar_tolower(c)) << ", expected " << u32(lower[c]);
			++failures;
		}
	}

	// the simple mapping of a character whose full mapping is longer
	EXPECT_EQ(U'i', uchar_tolower(U'\u0130'));
	// values outside the code space are left alone
	EXPECT_EQ(char32_t(0x110000), uchar_toupper(char32_t(0x110000)));
	EXPECT_EQ(char32_t(0xffffffff), uchar_tolower(char32_t(0xffffffff)));
}


TEST(UnicodeClass, PrintableDigitAndValid)
{
	struct case_t { char32_t c; bool printable; };
	// Being printable does not imply being valid: 0x110000 is expected to be printable, yet
	// uchar_isvalid refuses it below. Code that needs both properties has to ask for both.
	const case_t cases[] = {
		{ 0x0000, false }, { 0x0009, false }, { 0x001f, false }, { 0x0020, true }, { 0x007e, true },
		{ 0x007f, false }, { 0x0085, false }, { 0x009f, false }, { 0x00a0, true }, { 0x4e00, true },
		{ 0xfdcf, true }, { 0xfdd0, false }, { 0xfdd5, false }, { 0xfddf, false }, { 0xfde0, true },
		{ 0xfffd, true }, { 0xfffe, false }, { 0xffff, false }, { 0x1fffe, false }, { 0x1ffff, false },
		{ 0x10fffe, false }, { 0x1f600, true }, { 0x110000, true }, { 0x12fffe, false },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.printable, uchar_is_printable(c.c)) << std::hex << u32(c.c);

	for (char32_t c = 0; c < 0x80; ++c)
		EXPECT_EQ(c >= U'0' && c <= U'9', uchar_is_digit(c)) << u32(c);
	EXPECT_FALSE(uchar_is_digit(U'\u0663'));   // ARABIC-INDIC DIGIT THREE
	EXPECT_FALSE(uchar_is_digit(U'\uff11'));   // FULLWIDTH DIGIT ONE

	// These values sit on both sides of the limits: the surrogate block from 0xd800 to 0xdfff is
	// excluded and 0x10ffff is the last valid code point.
	EXPECT_TRUE(uchar_isvalid(0));
	EXPECT_TRUE(uchar_isvalid(0xd7ff));
	EXPECT_FALSE(uchar_isvalid(0xd800));
	EXPECT_FALSE(uchar_isvalid(0xdfff));
	EXPECT_TRUE(uchar_isvalid(0xe000));
	EXPECT_TRUE(uchar_isvalid(0x10ffff));
	EXPECT_FALSE(uchar_isvalid(0x110000));
	EXPECT_FALSE(uchar_isvalid(0xffffffff));
}


// Bytes quoted in messages: printable UTF-8 as it stands, the rest as \xHH.
TEST(UnicodeUtf8, EscapedForMessages)
{
	// The input is a string_view so that a case can contain a NUL; the sv suffix keeps the length,
	// where a plain literal would end at the first NUL.
	struct case_t { std::string_view text; const char *escaped; };
	using namespace std::string_view_literals;
	// A character that is not printable is escaped byte by byte with uppercase digits, so U+0085
	// becomes \xC2\x85. A backslash already in the text is not escaped, so the output cannot be
	// turned back into the original bytes without ambiguity.
	const case_t cases[] = {
		{ "", "" },
		{ "Jos\xc3\xa9 \xe3\x81\x82\xf0\x9f\x98\x80 \\x", "Jos\xc3\xa9 \xe3\x81\x82\xf0\x9f\x98\x80 \\x" },
		{ "\xff\xff\xfe", "\\xFF\\xFF\\xFE" },
		{ "a\0b\r\n\t\x1b\x7f"sv, "a\\x00b\\x0D\\x0A\\x09\\x1B\\x7F" },
		{ "\xc2\x85\xc2\xa0", "\\xC2\\x85\xc2\xa0" },                 // C1 control, then no-break space
		{ "\xed\xa0\x80|\xc0\x80|\xf8\x88\x80\x80\x80", "\\xED\\xA0\\x80|\\xC0\\x80|\\xF8\\x88\\x80\\x80\\x80" },
		{ "\xe2\x82", "\\xE2\\x82" },                                 // cut at the end
		{ "\xe2\x82z", "\\xE2\\x82z" },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.escaped, utf8_escaped(c.text)) << c.text;
}

TEST(UnicodeUtf8, PreviousChar)
{
	const char text[] = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z";
	// Offsets of the first bytes of characters that take 1, 2, 3, 4 and 1 bytes, which puts the
	// end of the text at 11.
	const std::size_t starts[] = { 0, 1, 3, 6, 10 };
	const char *position = text + 11;
	// Testing i before decrementing it lets the unsigned index reach 0 without wrapping in the
	// body. Starting from the end, the position moves to 10, 6, 3, 1 and 0.
	for (std::size_t i = std::size(starts); i-- > 0; )
	{
		position = utf8_previous_char(position);
		EXPECT_EQ(text + starts[i], position);
	}

	// from inside a character to its first byte
	EXPECT_EQ(text + 6, utf8_previous_char(text + 8));
}

} // anonymous namespace
