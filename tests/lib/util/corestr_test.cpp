#include "corestr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>


namespace {

int sign(int value)
{
	return (value > 0) - (value < 0);
}

TEST(CoreStrCompare, StricmpReturnsDifferenceOfLoweredBytes)
{
	struct case_t { const char *a; const char *b; int expected; };
	const case_t cases[] = {
		{ "abc", "ABC", 0 },
		{ "", "", 0 },
		{ "abc", "ABD", 'c' - 'd' },
		{ "ABD", "abc", 'd' - 'c' },
		{ "", "a", -'a' },
		{ "ab", "a", 'b' },
		{ "A", "[", 'a' - '[' },           // lowered before comparing: 'a' sorts after '['
		{ "\xe9", "a", 0xe9 - 'a' },        // high bytes compare as unsigned
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.expected, core_stricmp(c.a, c.b)) << '"' << c.a << "\" vs \"" << c.b << '"';
}

TEST(CoreStrCompare, StrnicmpStopsAfterCount)
{
	struct case_t { const char *a; const char *b; std::size_t n; int expected_sign; };
	const case_t cases[] = {
		{ "abcX", "ABCy", 3, 0 },
		{ "abcX", "ABCy", 4, -1 },
		{ "abc", "abd", 0, 0 },
		{ "ab", "abc", 2, 0 },
		{ "ab", "abc", 3, -1 },
		{ "abc", "ab", 10, 1 },
		{ "same", "SAME", 100, 0 },         // stops at the terminator, not at the count
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.expected_sign, sign(core_strnicmp(c.a, c.b, c.n))) << c.a << " vs " << c.b << " n=" << c.n;
}

TEST(CoreStrWildcard, MatchesShortNames)
{
	struct case_t { const char *pattern; const char *name; bool match; };
	const case_t cases[] = {
		{ "pac*", "pacman", true },
		{ "pac*", "pac", true },
		{ "pac*", "pa", false },
		{ "a*c", "ab", true },                // what follows a star is ignored
		{ "ab?", "ab", true },
		{ "ab?", "abc", true },
		{ "ab?", "abcd", false },
		{ "a?c", "ab", false },
		{ "a?c", "axc", true },
		{ "ab", "ab?d", true },               // the '?' takes the end of "ab"
		{ "", "anything", true },
		{ "", "", true },
		{ "*", "", true },
		{ "??", "a", true },
		{ "abcdefghijklmnopq", "abcdefghijklmnopXYZ", true },
		{ "abcdefghijklmnop", "abcdefghijklmnoX", false },
		{ "PacMan", "pACmAN", true },
		{ "PAC*", "pacland", true },
		{ "galaxian", "galaga", false },
		{ "galag?", "galaga", true },
	};
	for (const auto &c : cases)
	{
		// wildcards may stand on either side
		EXPECT_EQ(c.match, core_strwildcmp(c.pattern, c.name) == 0) << c.pattern << " vs " << c.name;
		EXPECT_EQ(c.match, core_strwildcmp(c.name, c.pattern) == 0) << c.name << " vs " << c.pattern;
	}
}

TEST(CoreStrWildcard, IsWildString)
{
	EXPECT_FALSE(core_iswildstr(nullptr));
	EXPECT_FALSE(core_iswildstr(""));
	EXPECT_FALSE(core_iswildstr("pacman"));
	EXPECT_TRUE(core_iswildstr("pac*"));
	EXPECT_TRUE(core_iswildstr("?"));
}

TEST(CoreStrEdit, DeleteAndReplaceCharacters)
{
	std::string s = "a,b,,c,";
	strdelchr(s, ',');
	EXPECT_EQ("abc", s);

	s = "a.b.c";
	strreplacechr(s, '.', '/');
	EXPECT_EQ("a/b/c", s);

	s = std::string("x\0y\0", 4);
	strdelchr(s, '\0');
	EXPECT_EQ("xy", s);
}

TEST(CoreStrEdit, Trimming)
{
	struct case_t { const char *input; const char *both; const char *right; };
	const case_t cases[] = {
		{ "  abc  ", "abc", "  abc" },
		{ "\t \n\r\v\f", "", "" },
		{ "", "", "" },
		{ "abc", "abc", "abc" },
		{ " a b ", "a b", " a b" },
		{ "x\t", "x", "x" },
		{ "\txy", "xy", "\txy" },
		{ "\xa0x\xa0", "\xa0x\xa0", "\xa0x\xa0" },   // not white space in the C locale
	};
	for (const auto &c : cases)
	{
		std::string both = c.input;
		std::string right = c.input;
		EXPECT_EQ(&both, &strtrimspace(both));
		EXPECT_EQ(&right, &strtrimrightspace(right));
		EXPECT_EQ(c.both, both) << '"' << c.input << '"';
		EXPECT_EQ(c.right, right) << '"' << c.input << '"';
	}
}

TEST(CoreStrEdit, CaseMappingLeavesHighBytesAlone)
{
	std::string s = "Caf\xe9 \xc9T\xff 09_z";
	strmakeupper(s);
	EXPECT_EQ("CAF\xe9 \xc9T\xff 09_Z", s);
	strmakelower(s);
	EXPECT_EQ("caf\xe9 \xc9t\xff 09_z", s);
}

TEST(CoreStrEdit, Replace)
{
	struct case_t { const char *input; const char *search; const char *replace; const char *expected; int count; };
	const case_t cases[] = {
		{ "aaa", "a", "aa", "aaaaaa", 3 },     // replacement text is not rescanned
		{ "hello world", "o", "0", "hell0 w0rld", 2 },
		{ "hello", "xyz", "abc", "hello", 0 },
		{ "abcabc", "abc", "", "", 2 },
		{ "abab", "ab", "b", "bb", 2 },
		{ "aaaa", "aa", "a", "aa", 2 },        // occurrences do not overlap
		{ "path/to/file", "/", "\\\\", "path\\\\to\\\\file", 2 },
		{ "", "a", "b", "", 0 },
		{ "abc", "", "x", "abc", 0 },          // an empty search text matches nothing
		{ "abc", "abcd", "x", "abc", 0 },
	};
	for (const auto &c : cases)
	{
		std::string s = c.input;
		EXPECT_EQ(c.count, strreplace(s, c.search, c.replace)) << c.input << " / " << c.search;
		EXPECT_EQ(c.expected, s) << c.input << " / " << c.search;
	}
}

TEST(CoreStrHex, DigitValues)
{
	struct { char c; int either_case; int upper_case; } const cases[] = {
		{ '0', 0, 0 }, { '9', 9, 9 }, { 'A', 10, 10 }, { 'F', 15, 15 }, { 'a', 10, -1 }, { 'f', 15, -1 },
		// the neighbours of each range, the terminator and high bytes
		{ '/', -1, -1 }, { ':', -1, -1 }, { '@', -1, -1 }, { 'G', -1, -1 }, { '`', -1, -1 }, { 'g', -1, -1 },
		{ 'x', -1, -1 }, { '\0', -1, -1 }, { char(0xc1), -1, -1 }, { char(0xe1), -1, -1 },
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(c.either_case, util::hex_digit_value(c.c)) << int(u8(c.c));
		EXPECT_EQ(c.upper_case, util::hex_digit_value(c.c, false)) << int(u8(c.c));
	}
}

std::u32string ustr(const char *ascii)
{
	return std::u32string(ascii, ascii + std::strlen(ascii));
}

TEST(CoreStrEditDistance, PublishedJaroWinklerValues)
{
	// similarity values of the Jaro-Winkler metric with the usual window
	// (max length / 2 - 1), 0.1 prefix scale and 0.7 boost threshold; the
	// distance is one minus the similarity
	struct case_t { const char *a; const char *b; double similarity; };
	const case_t cases[] = {
		{ "MARTHA", "MARHTA", 0.961 },
		{ "DWAYNE", "DUANE", 0.840 },
		{ "DIXON", "DICKSONX", 0.813 },
		{ "JONES", "JOHNSON", 0.832 },
		{ "MASSEY", "MASSIE", 0.933 },
		{ "CRATE", "TRACE", 0.733 },
	};
	for (const auto &c : cases)
	{
		EXPECT_NEAR(1.0 - c.similarity, util::edit_distance(ustr(c.a), ustr(c.b)), 0.0005) << c.a << " vs " << c.b;
		EXPECT_NEAR(1.0 - c.similarity, util::edit_distance(ustr(c.b), ustr(c.a)), 0.0005) << c.b << " vs " << c.a;
	}
}

TEST(CoreStrEditDistance, Limits)
{
	EXPECT_EQ(0.0, util::edit_distance(U"pacman", U"pacman"));
	EXPECT_EQ(0.0, util::edit_distance(U"x", U"x"));
	EXPECT_EQ(1.0, util::edit_distance(U"", U""));
	EXPECT_EQ(1.0, util::edit_distance(U"abc", U""));
	EXPECT_EQ(1.0, util::edit_distance(U"", U"abc"));
	EXPECT_EQ(1.0, util::edit_distance(U"abc", U"xyz"));
	EXPECT_EQ(1.0, util::edit_distance(U"x", U"y"));

	// below the boost threshold the prefix does not count: m=2, t=0, j=0.5
	EXPECT_NEAR(0.5, util::edit_distance(U"abcdefgh", U"abzzzzzz"), 1e-12);
	// code points beyond the BMP are matched as whole values
	EXPECT_EQ(0.0, util::edit_distance(U"\U0001F600\u00e9", U"\U0001F600\u00e9"));
	EXPECT_EQ(1.0, util::edit_distance(U"\U0001F600", U"\U0001F601"));
}

TEST(CoreStrEditDistance, LongStrings)
{
	// longer than the on-stack match flags; one adjacent swap gives m=300,
	// t=2 and so j = 899/900, and with a full prefix a distance of 0.6/900
	std::u32string a;
	for (char32_t c = 0x100; c < 0x100 + 300; ++c)
		a.push_back(c);
	std::u32string b = a;
	std::swap(b[10], b[11]);
	EXPECT_EQ(0.0, util::edit_distance(a, a));
	EXPECT_NEAR(0.6 / 900.0, util::edit_distance(a, b), 1e-12);
	EXPECT_EQ(1.0, util::edit_distance(a, std::u32string(400, U'z')));
}

TEST(CoreStrBcd, Adjust)
{
	struct case_t { int value; int expected; };
	const case_t cases[] = {
		{ 0x00, 0x00 },
		{ 0x09, 0x09 },
		{ 0x0a, 0x10 },
		{ 0x0f, 0x15 },
		{ 0x45 + 0x38, 0x83 },     // 0x7d
		{ 0x99, 0x99 },
		{ 0x9a, 0x100 },
		{ 0xa0, 0x100 },
		{ 0x105, 0x105 },          // only bits 4-7 decide the high adjustment
		{ 0x1a0, 0x200 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.expected, bcd_adjust(c.value)) << std::hex << c.value;
}

TEST(CoreStrBcd, Conversions)
{
	struct case_t { u32 dec; u32 bcd; };
	const case_t cases[] = {
		{ 0, 0 },
		{ 7, 0x7 },
		{ 10, 0x10 },
		{ 1234, 0x1234 },
		{ 90000001, 0x90000001 },
		{ 99999999, 0x99999999 },
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(c.bcd, dec_2_bcd(c.dec)) << c.dec;
		EXPECT_EQ(c.dec, bcd_2_dec(c.bcd)) << std::hex << c.bcd;
	}

	// nibbles above 9 are weighted all the same
	EXPECT_EQ(10u, bcd_2_dec(0xa));
	EXPECT_EQ(25u, bcd_2_dec(0x1f));
	EXPECT_EQ(150000000u + 9999999u, bcd_2_dec(0xf9999999));
	// beyond eight digits only the low eight are kept
	EXPECT_EQ(0x94967295u, dec_2_bcd(4294967295u));
}

TEST(CoreStrCrc, Crc32)
{
	const char *const check = "123456789";
	const auto *data = reinterpret_cast<const u8 *>(check);
	EXPECT_EQ(0xcbf43926u, core_crc32(0, data, 9));
	EXPECT_EQ(0xcbf43926u, core_crc32(core_crc32(0, data, 4), data + 4, 5));
	EXPECT_EQ(0u, core_crc32(0, data, 0));
	EXPECT_EQ(0x12345678u, core_crc32(0x12345678, nullptr, 0));
}

} // anonymous namespace
