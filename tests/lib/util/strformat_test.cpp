/*
 * Checks util::string_format and util::stream_format by three yardsticks: the output of snprintf
 * for the same format and arguments, a table of intended differences from it, and fixed strings
 * for things C cannot express, such as class types and missing arguments. Helper types near the
 * top have inserters that throw, format recursively or write in several pieces, and a snapshot
 * type compares stream settings before and after a call. Later groups cover refused fields, nested
 * and threaded use, locales and argument packs, and the last one drives the flag class directly.
 */
#include "strformat.h"
#include "vecstream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>


namespace {

// the C library's rendering of the same format and arguments
template <typename... Args>
std::string c_format(char const *format, Args... args)
{
	// Results must stay below 512 characters, because snprintf returns the untruncated length and
	// the string is built from it. The longest case, "%f" of 1e300, needs 301 digits, a point and
	// 6 decimals, 308 in total.
	char buffer[512];
	int const length = std::snprintf(buffer, sizeof(buffer), format, args...);
	EXPECT_LE(0, length);
	return std::string(buffer, std::size_t((0 < length) ? length : 0));
}

// Arguments are taken by value, so string literals arrive as pointers and both formatters see the
// same types. Array arguments therefore need tests of their own further down.
template <typename... Args>
void expect_like_printf(char const *format, Args... args)
{
	SCOPED_TRACE(format);
	EXPECT_EQ(c_format(format, args...), util::string_format(format, args...));
}

// The caller names T, since it cannot be deduced from nested braces. It also decides what is
// tested: 255 as int and as long long take different paths through length handling.
template <typename T>
void expect_table_like_printf(std::initializer_list<std::pair<char const *, T> > cases)
{
	for (auto const &[format, value] : cases)
		expect_like_printf(format, value);
}

enum class colour { red = 1, green = 2, blue = 0x1f };

// Writes two pieces, the label and the number. A field width is used up by the first, while a base
// setting still affects the second.
std::ostream &operator<<(std::ostream &stream, colour value)
{
	return stream << "colour:" << int(value);
}

// Has no inserter of its own, so it reaches the stream as an integer, in contrast to colour.
enum plain_enum { PLAIN_ZERO, PLAIN_TWENTY = 20 };

// Its inserter throws before it writes anything, which breaks off a format call between two
// directives.
struct thrower
{
};

// formats a string of its own while being written
struct nested
{
	int value;
};

// Starts a second string_format while the outer one is still running on the same thread, so state
// shared between calls must withstand re-entry.
std::ostream &operator<<(std::ostream &stream, nested const &n)
{
	return stream << util::string_format("<%03d>", n.value);
}

std::ostream &operator<<(std::ostream &, thrower const &)
{
	throw std::runtime_error("inserter failed");
}

// a stream buffer that accepts text but cannot report positions
class unseekable_buffer : public std::streambuf
{
public:
	std::string text;

protected:
	// No put area is set up, so characters written to the buffer end up here one by one. Seeking
	// is not overridden, and the base class answers it with -1.
	int_type overflow(int_type c) override
	{
		if (!traits_type::eq_int_type(c, traits_type::eof()))
			text.push_back(traits_type::to_char_type(c));
		// Returning eof would signal failure, so an eof argument is mapped to some other value.
		return traits_type::not_eof(c);
	}
};

// Snapshot of the settings a format call changes. The width is included although standard
// inserters reset it to 0, because it too has to be put back.
struct stream_state
{
	char fill;
	std::ios_base::fmtflags flags;
	std::streamsize precision;
	std::streamsize width;

	explicit stream_state(std::ostream const &stream)
		: fill(stream.fill()), flags(stream.flags()), precision(stream.precision()), width(stream.width())
	{
	}

	bool operator==(stream_state const &) const = default;
};

// Each value differs from a new stream's default (space, decimal, precision 6, width 0), so
// resetting to defaults in place of restoring would be noticed.
void set_unusual_state(std::ostream &stream)
{
	stream.fill('*');
	stream.flags(std::ios_base::hex | std::ios_base::left | std::ios_base::showpos | std::ios_base::unitbuf);
	stream.precision(11);
	stream.width(17);
}


//**************************************************************************
//  AGREEMENT WITH THE C LIBRARY
//**************************************************************************

TEST(StringFormatPrintfTest, SignedIntegersMatchPrintf)
{
	// The same int goes through signed, unsigned, character and narrowed conversions. For example,
	// "%05d" of -42 gives "-0042", "%#06x" of 255 gives "0x00ff" and "%hhd" of 200 gives "-56".
	expect_table_like_printf<int>({
			{ "%d", 42 }, { "%i", -42 }, { "%5d", 42 }, { "%-5d|", 42 }, { "%05d", -42 }, { "%+d", 5 },
			{ "%+05d", 42 }, { "%-+5d|", 42 }, { "%0-5d|", 42 }, { "%-05d|", 42 }, { "%d", INT_MIN }, { "%d", INT_MAX },
			{ "%x", 255 }, { "%X", 255 }, { "%#x", 255 }, { "%#X", 255 }, { "%#o", 8 }, { "%#06x", 255 },
			{ "%#x", 0 }, { "%#o", 0 }, { "%#08o", 8 }, { "%05x", 0xab }, { "%#5x", 255 }, { "%-#8x|", 255 },
			{ "%x", -1 }, { "%u", -1 }, { "%o", -1 }, { "%hd", 70000 }, { "%hx", -1 }, { "%hhd", 200 },
			{ "%hhu", 300 }, { "%hhx", -1 }, { "%c", 65 }, { "%5c", 65 }, { "%-3c|", 65 }, { "%+u", 5 },
			{ "a%%b%d", 1 }, { "%%%d%%", 7 }, { "%'d", 1234567 }, { "%1$05d", 42 }, { "%1$-+4d|", 3 } });
}

TEST(StringFormatPrintfTest, WideIntegersMatchPrintf)
{
	expect_table_like_printf<long long>({
			{ "%lld", -1234567890123LL }, { "%lli", LLONG_MIN }, { "%20lld|", LLONG_MAX }, { "%-20lld|", -1LL },
			{ "%llx", -1LL }, { "%#llo", 01234567012345LL } });
	expect_table_like_printf<unsigned long long>({
			{ "%llu", ULLONG_MAX }, { "%llx", 0xdeadbeefcafeULL }, { "%#llX", 0xdeadbeefcafeULL }, { "%020llu", 12345ULL } });
	// A space flag on an unsigned conversion has no effect in C either, so "% u" belongs here
	// while "% d" is listed among the differences.
	expect_table_like_printf<unsigned>({ { "%u", 4000000000U }, { "%x", 0xabcdef12U }, { "%o", 8U }, { "% u", 5U } });
	expect_table_like_printf<std::size_t>({ { "%zu", 123U }, { "%zx", 0xfedcU }, { "%8zu", 7U } });
	// "%jd" and "%td" are given a long, which fits the C call where intmax_t and ptrdiff_t have
	// the size of long.
	expect_table_like_printf<long>({ { "%ld", -77L }, { "%lx", 0x1234L }, { "%jd", -5L }, { "%td", 9L } });
}

TEST(StringFormatPrintfTest, FloatingValuesMatchPrintf)
{
	// Includes the points where "%g" changes style: 100000.0 stays "100000" while 123456789.0
	// becomes "1.23457e+08". Negative zero must keep its sign, and infinities and NaN have no
	// digits to format.
	expect_table_like_printf<double>({
			{ "%f", 1.5 }, { "%.2f", 1.5 }, { "%e", 1.5 }, { "%E", 1.5 }, { "%08.3f", -1.5 }, { "%+f", 2.0 },
			{ "%#.0f", 1.0 }, { "%.0f", 2.5 }, { "%10.4f|", 3.14159265 }, { "%-10.2e|", 12345.678 }, { "%+.2e", 12345.678 },
			{ "%.0e", 15.0 }, { "%010.3e", -1.5 }, { "%g", 1e-5 }, { "%g", 123456789.0 }, { "%g", 100000.0 }, { "%.3g", 3.14159 },
			{ "%#g", 1.0 }, { "%G", 1e-10 }, { "%+g", 0.0 }, { "%f", -0.0 }, { "%f", 1e300 }, { "%.10f", 1.0 / 3.0 },
			{ "%a", 1.0 }, { "%A", 1.5 }, { "%a", -0.375 }, { "%f", NAN }, { "%e", -INFINITY }, { "%g", INFINITY } });
	expect_table_like_printf<float>({ { "%f", 0.1F }, { "%.3f", 2.675F }, { "%e", 1e-20F } });
}

TEST(StringFormatPrintfTest, StringsAndCharactersMatchPrintf)
{
	expect_table_like_printf<char const *>({
			{ "%s", "abc" }, { "%10s|", "abc" }, { "%-10s|", "abc" }, { "%.3s", "abcdef" }, { "%-6.3s|", "abcdef" },
			{ "[%.0s]", "abc" }, { "%10.2s|", "abc" }, { "%.10s", "abc" }, { "%s", "" }, { "%3s", "abcdef" } });
	expect_table_like_printf<char>({ { "%c", 'x' }, { "%4c|", 'x' }, { "%-4c|", 'x' } });
	// These addresses are made up; they are printed and not dereferenced.
	expect_table_like_printf<void *>({ { "%p", reinterpret_cast<void *>(0x1234) }, { "%20p|", reinterpret_cast<void *>(0xabcdef) } });
}

TEST(StringFormatPrintfTest, StarAndPositionalArgumentsMatchPrintf)
{
	expect_like_printf("%*d", 5, 42);
	// A negative '*' width means left alignment with its absolute value, so -5 gives "42   |". A
	// negative '*' precision counts as not given: "%.*f" with -3 prints six decimals.
	expect_like_printf("%*d|", -5, 42);
	expect_like_printf("%-*d|", 4, 7);
	expect_like_printf("%.*s", 2, "abc");
	expect_like_printf("%.*s", -1, "abc");
	expect_like_printf("%*.*f|", 10, 2, 3.14159);
	expect_like_printf("%.*f", -3, 3.14159);
	expect_like_printf("%2$s %1$s", "a", "b");
	expect_like_printf("%1$s %1$s", "a");
	expect_like_printf("%3$s %1$s %2$s", "a", "b", "c");
	// Argument 1 is the width and argument 2 the value, which gives "   42|". In the same way
	// "%3$.*1$s|%2$d" cuts "xyz" to two characters and then prints 9, giving "xy|9".
	expect_like_printf("%2$*1$d|", 5, 42);
	expect_like_printf("%2$-*1$d|", 5, 42);
	expect_like_printf("%3$.*1$s|%2$d", 2, 9, "xyz");
	expect_like_printf("%1$d%%%2$s", 100, "!");
	expect_like_printf("%s: %08x %d\n", "cpu", 0xbeefU, -3);
}

// a field as wide, or a precision as large, as a directive may give
template <typename T>
void expect_at_limit_like_printf(char const *format, T value)
{
	SCOPED_TRACE(format);
	int const limit = int(util::format_field_limit);
	// Twice the limit plus 512 leaves room for a full-width field, and for 1e300 with its 301
	// leading digits followed by a precision at the limit.
	std::vector<char> buffer(std::size_t(2 * limit + 512));
	int const length = std::snprintf(buffer.data(), buffer.size(), format, limit, value);
	ASSERT_LE(0, length);
	EXPECT_EQ(std::string(buffer.data(), std::size_t(length)), util::string_format(format, limit, value));
}

TEST(StringFormatPrintfTest, FieldsAtTheLimitMatchPrintf)
{
	expect_at_limit_like_printf("%*d", -42);
	expect_at_limit_like_printf("%-*d|", 42);
	expect_at_limit_like_printf("%0*d", -42);
	expect_at_limit_like_printf("%+0*d", 42);
	expect_at_limit_like_printf("%#0*x", 255);
	expect_at_limit_like_printf("%#*o", 8);
	expect_at_limit_like_printf("%0*llu", ULLONG_MAX);
	expect_at_limit_like_printf("%+0*.3f", 2.5);
	expect_at_limit_like_printf("%-*e|", -1.5);
	expect_at_limit_like_printf("%*s", "abc");
	expect_at_limit_like_printf("%*p", reinterpret_cast<void *>(0x1234));
	expect_at_limit_like_printf("%.*f", 1e300);
	expect_at_limit_like_printf("%.*e", 1.0 / 3.0);
	expect_at_limit_like_printf("%0*a", 1.5);
	// as with the stream inserters, a sign comes before zero padding and a hexadecimal base after it
	EXPECT_EQ("-" + std::string(4096 - 9, '0') + "0x1.8p+0", util::string_format("%0*a", 4096, -1.5));
	// An integer given to "%a" is written as plain hexadecimal, so -1 has 8 digits and 4088 spaces
	// go before it.
	EXPECT_EQ(std::string(4096 - 8, ' ') + "ffffffff", util::string_format("%*a", 4096, -1));
}


//**************************************************************************
//  DELIBERATE DIFFERENCES FROM THE C LIBRARY
//**************************************************************************

struct difference_case
{
	char const *what;
	// Formatted while the table is built, because the cases have different argument types and a
	// row could not hold them for a later call.
	std::string ours;
	std::string expected;
	std::string c_library; // empty where the C call would be undefined
};

TEST(StringFormatDifferenceTest, DeliberateDifferencesFromPrintf)
{
	// A typed variable makes the argument a null char pointer; a bare nullptr would have a type of
	// its own.
	char const *const null_text = nullptr;
	// Without a length modifier an integer is converted at its own width, so an unsigned char of
	// 200 becomes 200 - 256 = -56. "I" right after '%' is a flag, which makes the 64 in "%I64d" a
	// width of 63 spaces and one digit; after a width, as in "%1I64d", it starts a length. A
	// missing argument leaves out just its own directive, whereas a null string also ends the
	// output, so "cd" is lost.
	difference_case const cases[] = {
		{ "space sign has no stream equivalent", util::string_format("% d", 5), "5", c_format("% d", 5) },
		{ "precision adds no digits to integers", util::string_format("%.3d", 5), "5", c_format("%.3d", 5) },
		{ "precision cancels zero padding", util::string_format("%05.3d", 42), "   42", c_format("%05.3d", 42) },
		{ "width applies to %%", util::string_format("%5%"), "    %", "" },
		{ "zero fill applies to strings", util::string_format("%05s", "ab"), "000ab", c_format("%05s", "ab") },
		{ "zero fill applies to NaN", util::string_format("%08.3f", double(NAN)), "00000nan", c_format("%08.3f", double(NAN)) },
		{ "F writes lower-case infinity", util::string_format("%F", double(INFINITY)), "inf", c_format("%F", double(INFINITY)) },
		{ "hexadecimal floats ignore precision", util::string_format("%.3a", 1.0), "0x1p+0", c_format("%.3a", 1.0) },
		{ "null address", util::string_format("%p", static_cast<void *>(nullptr)), "0", c_format("%p", static_cast<void *>(nullptr)) },
		{ "%n is text", util::string_format("abc%n|%d", 7), "abc%n|7", "" },
		{ "I is a flag before a width", util::string_format("[%I64d]", 5), "[" + std::string(63, ' ') + "5]", "" },
		{ "I64 length after a width", util::string_format("%1I64d", -1), "-1", "" },
		{ "I32 length narrows", util::string_format("%1I32x", -1LL), "ffffffff", "" },
		{ "l widens int", util::string_format("%lx", -1), "ffffffffffffffff", "" },
		{ "own width of char", util::string_format("%d", 'A'), "65", "" },
		{ "own width of unsigned char", util::string_format("%d", static_cast<unsigned char>(200)), "-56", "" },
		{ "integer as string", util::string_format("%s", 42), "42", "" },
		{ "floating as integer", util::string_format("%d", 1.5), "1.5", "" },
		{ "floating in hexadecimal", util::string_format("%x", 1.0), "0x1p+0", "" },
		{ "integer with a", util::string_format("%a", 255), "ff", "" },
		{ "bool as number", util::string_format("%s", true), "1", "" },
		{ "bool as word", util::string_format("%#s|%#s", true, false), "true|false", "" },
		{ "bool with f", util::string_format("%#f", true), "1", "" },
		{ "missing argument", util::string_format("%d %d", 1), "1 ", "" },
		{ "argument 0", util::string_format("[%0$d]", 1), "[]", "" },
		{ "null string", util::string_format("ab%scd", null_text), "ab", "" },
	};
	for (auto const &c : cases)
	{
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.expected, c.ours);
		// If the host C library gave our text, the row would describe no difference, so the two
		// are required to disagree wherever the C call is defined.
		if (!c.c_library.empty())
		{
			EXPECT_NE(c.c_library, c.ours);
		}
	}
}


//**************************************************************************
//  ARGUMENT TYPES
//**************************************************************************

TEST(StringFormatTest, LengthModifiersConvertByArgumentType)
{
	// 70000 - 65536 = 4464, the value left in 16 bits.
	EXPECT_EQ("4464", util::string_format("%hd", 70000));
	EXPECT_EQ("-1", util::string_format("%hhd", 255U));
	EXPECT_EQ("255", util::string_format("%hhu", -1LL));
	// C would promote the argument to int and print ffffffff; here its own 8 bits decide.
	EXPECT_EQ("ff", util::string_format("%x", static_cast<signed char>(-1)));
	EXPECT_EQ("ffff", util::string_format("%x", static_cast<short>(-1)));
	// With no length given, the 64 bits of the argument are kept and read as signed.
	EXPECT_EQ("-1", util::string_format("%d", ULLONG_MAX));
	EXPECT_EQ("-1", util::string_format("%1I32d", 0xffffffffULL));
	EXPECT_EQ("4294967295", util::string_format("%zu", 0xffffffffU));
	// The int is sign-extended to 64 bits before it is read as unsigned, whereas the unsigned
	// value 0xffffffffU in the case before is zero-extended.
	EXPECT_EQ("18446744073709551615", util::string_format("%zu", -1));
	EXPECT_EQ("1", util::string_format("%d", true));
	// Keeps the low 8 bits: 0x141 becomes 0x41, which is 'A'.
	EXPECT_EQ("A", util::string_format("%c", 0x141));
	EXPECT_EQ("x", util::string_format("%s", 'x'));
	// A char argument stays a character even under a floating conversion.
	EXPECT_EQ("x", util::string_format("%f", 'x'));
	EXPECT_EQ("A", util::string_format("%C", 65));
	EXPECT_EQ("abc", util::string_format("%S", "abc"));
	EXPECT_EQ("1234567", util::string_format("%'Id", 1234567));
}

TEST(StringFormatTest, PointersAreAddresses)
{
	unsigned char const bytes[2] = { 1, 2 };
	unsigned char const *const p = bytes;
	std::string const expected = util::string_format("%p", static_cast<void const *>(p));
	EXPECT_EQ(c_format("%p", static_cast<void const *>(p)), expected);
	// An unsigned char pointer counts as an address and not as text, so "%s" must not read the two
	// bytes, which have no terminator.
	EXPECT_EQ(expected, util::string_format("%s", p));
	EXPECT_EQ(expected, util::string_format("%d", p));
	char const *const text = "abc";
	EXPECT_EQ(c_format("%p", static_cast<void const *>(text)), util::string_format("%p", text));
	// integers are widened to 64 bits: sign-extended from signed types
	EXPECT_EQ(c_format("%p", reinterpret_cast<void *>(std::uintptr_t(-1))), util::string_format("%p", -1));
	// A signed -1 fills all 64 bits with ones, while this unsigned value keeps its upper half
	// zero.
	EXPECT_EQ("0xffffffff", util::string_format("%p", 0xffffffffU));
}

TEST(StringFormatTest, StringTypesHonourPrecisionAndWidth)
{
	std::string const s("abcdef");
	EXPECT_EQ("abc", util::string_format("%.3s", s));
	EXPECT_EQ("abc   |", util::string_format("%-6.3s|", s));
	// Text ignores the integer conversion but obeys its precision and width: it is cut to "abc"
	// and then right-aligned in six columns.
	EXPECT_EQ("   abc", util::string_format("%6.3d", s));
	EXPECT_EQ("abcdef", util::string_format("%.10s", s));
	EXPECT_EQ("  abcdef", util::string_format("%8s", s));
	EXPECT_EQ("abcdef", util::string_format("%x", s));
	EXPECT_EQ("ab", util::string_format("%.2s", std::string_view("abc")));
	EXPECT_EQ("[]", util::string_format("[%.0s]", std::string("abc")));

	// arrays: bounded by the array even without a NUL, and by an earlier NUL
	char const unterminated[4] = { 'w', 'x', 'y', 'z' };
	EXPECT_EQ("wxyz", util::string_format("%s", unterminated));
	EXPECT_EQ(" wxyz", util::string_format("%5d", unterminated));
	EXPECT_EQ("wx", util::string_format("%.2s", unterminated));
	EXPECT_EQ("wxyz", util::string_format("%.9s", unterminated));
	char const embedded[6] = { 'a', 'b', '\0', 'c', 'd', 'e' };
	// The NUL at index 2 ends the text, so nothing after it appears although the array has six
	// elements.
	EXPECT_EQ("ab|", util::string_format("%-2s|", embedded));
	char text[8] = "hello";
	// A pointer carries no array bound, so here the end comes from the precision or the NUL.
	char *const mutable_text = text;
	EXPECT_EQ("hel", util::string_format("%.3s", mutable_text));
	EXPECT_EQ("hello", util::string_format("%s", text));
}

TEST(StringFormatTest, OtherTypesUseTheirInserter)
{
	EXPECT_EQ("colour:31", util::string_format("%s", colour::blue));
	// The hexadecimal base reaches the number inside the inserter: 31 is written as 1f.
	EXPECT_EQ("colour:1f", util::string_format("%x", colour::blue));
	// the width reaches the inserter's first insertion only
	EXPECT_EQ("     colour:2", util::string_format("%12d", colour::green));
	EXPECT_EQ("14", util::string_format("%x", PLAIN_TWENTY));
	// An unscoped enumeration is not turned into a character by "%c"; its number is written.
	EXPECT_EQ("20", util::string_format("%c", PLAIN_TWENTY));
	EXPECT_EQ("   20", util::string_format("%*d", 5, PLAIN_TWENTY));
}


//**************************************************************************
//  DIRECTIVES AND ARGUMENT POSITIONS
//**************************************************************************

TEST(StringFormatTest, InvalidDirectivesAreWrittenAsText)
{
	// Every case gets the argument 7, and text that is no valid directive does not use it up:
	// "%q%d" gives "%q7". "%-%" is a valid percent directive with a flag, so it shrinks to "%".
	struct { char const *format; char const *expected; } const cases[] = {
		{ "100%", "100%" }, { "%y", "%y" }, { "a%5", "a%5" }, { "%5-d", "%5-d" }, { "%%", "%" },
		{ "%-", "%-" }, { "%5.", "%5." }, { "%.*", "%.*" }, { "%*1d", "%*1d" }, { "%.*1d", "%.*1d" },
		{ "%2$", "%2$" }, { "%hh", "%hh" }, { "%I6", "%I6" }, { "x%yz%5-d%", "x%yz%5-d%" },
		{ "%n", "%n" }, { "%5n|%ln", "%5n|%ln" }, { "%q%d", "%q7" }, { "%-%", "%" },
	};
	for (auto const &c : cases)
	{
		SCOPED_TRACE(c.format);
		EXPECT_EQ(c.expected, util::string_format(c.format, 7));
	}
}

TEST(StringFormatTest, PercentNStoresNothing)
{
	// A writable target with known contents would reveal a store through the pointer. The
	// positional form must leave argument 1 usable as well, so ":zzz" still follows.
	char target[4] = "zzz";
	char *const argument = target;
	EXPECT_EQ("abc%n", util::string_format("abc%n", argument));
	EXPECT_EQ("zzz", std::string(target));
	EXPECT_EQ("ab%1$n:zzz", util::string_format("ab%1$n:%1$s", argument));
}

// After a directive the counter stands just past its value argument, whether that was positional
// or not. "%3$*2$d" takes its width 5 from argument 2 and its value 42 from argument 3, so the
// next "%d" reads 9 from argument 4.
TEST(StringFormatTest, ArgumentCounterFollowsPositions)
{
	EXPECT_EQ("b c", util::string_format("%2$s %s", "a", "b", "c"));
	EXPECT_EQ("a a", util::string_format("%1$s %1$s", "a"));
	EXPECT_EQ("% a", util::string_format("%% %s", "a"));
	EXPECT_EQ("2 3", util::string_format("%2$d %d", 1, 2, 3));
	// "%*3$d" takes its width from argument 3 and moves the counter past it
	EXPECT_EQ("   42|9", util::string_format("%3$*2$d|%d", 0, 5, 42, 9));
	// A position too large for an int must not wrap round to an existing argument; like position 3
	// of 2, it writes nothing.
	EXPECT_EQ("[] []", util::string_format("[%99999999999$d] [%3$s]", 1, 2));
	EXPECT_EQ("abc", util::string_format("%.99999999999s", "abc"));
	EXPECT_EQ("1 2", util::string_format("%d %d", 1, 2, 3, 4));
}

TEST(StringFormatTest, StarArgumentsConvertOrAreIgnored)
{
	// A floating width is truncated, so 5.7 gives 5 and -5.7 gives left alignment in 5 columns.
	EXPECT_EQ("   42", util::string_format("%*d", 5.7, 42));
	EXPECT_EQ("42   |", util::string_format("%*d|", -5.7, 42));
	// An argument that cannot serve as a number is skipped but still counts as used, so 42 goes to
	// the "d".
	EXPECT_EQ("42", util::string_format("%*d", "wide", 42));
	EXPECT_EQ("42", util::string_format("%*d", std::nan(""), 42));
	// A scoped enumeration works as a width through its underlying value, here 3, and its inserter
	// plays no part.
	EXPECT_EQ(" 42", util::string_format("%*d", colour{ 3 }, 42));
	EXPECT_EQ("42|", util::string_format("%-*d|", PLAIN_ZERO, 42));
	EXPECT_EQ("ab", util::string_format("%.*s", 2U, "abc"));
	EXPECT_EQ("abc", util::string_format("%.*s", "x", "abc"));
	// With the precision argument ignored, the default of six decimals applies.
	EXPECT_EQ("1.500000", util::string_format("%.*f", "x", 1.5));
	// a '*' argument beyond the list leaves the directive as parsed
	EXPECT_EQ("7", util::string_format("%1$*3$d", 7));
	// The precision position lies beyond the list and is ignored, yet the value at position 1 is
	// still written.
	EXPECT_EQ("7", util::string_format("%1$.*2$d", 7));
	// a value position beyond the list writes nothing
	EXPECT_EQ("[]", util::string_format("[%*5$d]", 7));
}

TEST(StringFormatTest, FormatTextIsBounded)
{
	char const with_nul[] = "ab\0cd";
	EXPECT_EQ("ab", util::string_format(with_nul));
	char const *const c_string = "xy\0zz";
	EXPECT_EQ("xy", util::string_format(c_string));
	// a directive running into the end of an unterminated array is text
	char const unterminated[2] = { '%', '5' };
	// Parsing must stop at the array's bound, since there is no NUL after the '5'.
	EXPECT_EQ("%5", util::string_format(unterminated, 1));
	char const exact[3] = { '%', '5', 'd' };
	EXPECT_EQ("    1", util::string_format(exact, 1));
	char const cut[2] = { '%', 'I' };
	EXPECT_EQ("%I", util::string_format(cut, 1));
	// A string_view is bounded by its length, so the NUL in the middle is copied. Both explicit
	// lengths are needed, because construction from a plain pointer would stop at that NUL.
	EXPECT_EQ(std::string("a\0b7", 4), util::string_format(std::string_view("a\0b%d", 5), 7));
	EXPECT_EQ("x=3", util::string_format(std::string("x=%d"), 3));
}

TEST(StringFormatTest, ErrorTextFollowsErrno)
{
	errno = ENOENT;
	std::string const text = std::strerror(ENOENT);
	// strerror may change errno, so it is set again right before the call under test. The text is
	// kept as a std::string because a later strerror call may overwrite the returned buffer.
	errno = ENOENT;
	EXPECT_EQ(text, util::string_format("%m"));
	errno = EACCES;
	std::string const padded = util::string_format("[%-40m]");
	EXPECT_EQ("[" + std::string(std::strerror(EACCES)) + std::string(40 - std::strlen(std::strerror(EACCES)), ' ') + "]", padded);
	errno = ENOENT;
	// "%m" takes its value from errno and uses up no argument, which leaves 5 for the "%d".
	EXPECT_EQ(text + " 5", util::string_format("%m %d", 5));
}


//**************************************************************************
//  STREAMS, LOCALES AND PACKS
//**************************************************************************

TEST(StringFormatStreamTest, StreamStateIsRestored)
{
	std::ostringstream stream;
	set_unusual_state(stream);
	stream_state const before(stream);
	// Left alignment beats the zero flag, so 255 becomes "0xff" and four spaces. The '*' fill, the
	// width 17 and the sign flag set beforehand must not show up in the output.
	auto const written = util::stream_format(stream, "%#-08x|%+.2f|%#s|%05s", 255, 1.5, true, "ab");
	EXPECT_EQ(before, stream_state(stream));
	EXPECT_EQ("0xff    |+1.50|true|000ab", stream.str());
	EXPECT_EQ(std::streamoff(stream.str().size()), written);
}

TEST(StringFormatStreamTest, StreamStateIsRestoredWhenAnArgumentThrows)
{
	std::ostringstream stream;
	set_unusual_state(stream);
	stream_state const before(stream);
	// The first two directives succeed and change fill, precision and base before the third
	// throws, so restoring has to work while the exception passes through.
	EXPECT_THROW(util::stream_format(stream, "%08.3f %#x %s", 1.5, 255, thrower()), std::runtime_error);
	EXPECT_EQ(before, stream_state(stream));
	// Text written before the exception stays in the stream.
	EXPECT_EQ("0001.500 0xff ", stream.str());
}

TEST(StringFormatStreamTest, ResultCountsCharactersFromTheStartPosition)
{
	std::ostringstream stream;
	stream << "prefix";
	// The six characters of "prefix" are not counted: "   42" has 5, "|x" adds 2.
	EXPECT_EQ(7, util::stream_format(stream, "%5d|%s", 42, "x"));
	EXPECT_EQ("prefix   42|x", stream.str());
	EXPECT_EQ(0, util::stream_format(stream, ""));

	unseekable_buffer buffer;
	std::ostream unseekable(&buffer);
	// The count is the difference of two stream positions, so -1 here means that it is unknown;
	// the text has been written nonetheless.
	EXPECT_EQ(-1, util::stream_format(unseekable, "abc%d", 1));
	EXPECT_EQ("abc1", buffer.text);
}

TEST(StringFormatStreamTest, NullStringSetsBadStateEvenWithPrecision)
{
	char const *const null_text = nullptr;
	// Even a precision of 0, which would print no characters, does not excuse a null string.
	// Output stops there, so the "b" is missing.
	for (char const *format : { "a%sb", "a%.3sb", "a%-5.0sb" })
	{
		SCOPED_TRACE(format);
		std::ostringstream stream;
		EXPECT_EQ(-1, util::stream_format(stream, format, null_text));
		EXPECT_TRUE(stream.bad());
		EXPECT_EQ("a", stream.str());
	}
	// As an address, a null pointer is an ordinary value and causes no error.
	EXPECT_EQ("0", util::string_format("%p", null_text));

	// the bad state stays with that call
	EXPECT_EQ("x", util::string_format("%s%s", null_text, "y").append("x"));
	EXPECT_EQ("y", util::string_format("%s", "y"));
}

// reports the precision the stream was given
struct shows_precision
{
};

std::ostream &operator<<(std::ostream &stream, shows_precision const &)
{
	return stream << stream.precision();
}

TEST(StringFormatStreamTest, FieldsBeyondTheLimitAreRefused)
{
	// One past the limit, the smallest value that must be refused.
	int const beyond = int(util::format_field_limit) + 1;
	struct { char const *format; int star; } const cases[] = {
		{ "a%9999999db", 0 }, { "a%.9999999fb", 0 }, { "a%2000000000sb", 0 }, { "a%4097xb", 0 }, { "a%.4097eb", 0 },
		{ "a%.4097db", 0 }, { "a%9999999%b", 0 }, { "a%*db", beyond }, { "a%-*db", -beyond }, { "a%*sb", INT_MIN },
		{ "a%.*fb", beyond }, { "a%*.*fb", 8 },
	};
	for (auto const &c : cases)
	{
		SCOPED_TRACE(c.format);
		std::ostringstream stream;
		// The 8 in the last row marks the case with two stars: it is an acceptable width, and the
		// precision behind it gets the oversized value. In the other rows the second argument is a
		// plain 5.
		EXPECT_EQ(-1, util::stream_format(stream, c.format, c.star, c.star == 8 ? beyond : 5, 1.5));
		EXPECT_TRUE(stream.bad());
		EXPECT_EQ("a", stream.str());
	}
	// A refused directive ends the output, so the valid "%d" after it writes nothing either.
	EXPECT_EQ("a", util::string_format("a%.*f%d", INT_MAX, 1.5, 7));

	// a string's precision only cuts it, and an inserter never sees more than the limit
	EXPECT_EQ("abc", util::string_format("%.*s", INT_MAX, "abc"));
	// An oversized precision on a class type is lowered to the limit, not refused, and the
	// inserter reads back 4096.
	EXPECT_EQ("4096", util::string_format("%.99999999s", shows_precision()));
}

TEST(StringFormatStreamTest, StringsCanBeFormattedFromInsideAnArgument)
{
	// The inner result is inserted as one string, so the outer width applies to it as a whole:
	// "<042>" gets two spaces to fill 7 columns.
	EXPECT_EQ("[<007>|  <042>]", util::string_format("[%s|%7s]", nested{ 7 }, nested{ 42 }));
	EXPECT_THROW(util::string_format("%d%s", 1, thrower()), std::runtime_error);
	// The call before ended in an exception; its leftover "1" must not appear in the next result.
	EXPECT_EQ("2", util::string_format("%d", 2));
}

TEST(StringFormatStreamTest, ThreadsFormatIndependently)
{
	// One slot per thread, and the vector is not resized while they run, so the threads write to
	// separate strings and need no lock.
	std::vector<std::string> failures(4);
	std::vector<std::thread> threads;
	for (std::size_t t = 0U; failures.size() > t; ++t)
	{
		// t is captured by value because the loop goes on changing it. The reference to failures
		// stays valid since the threads are joined before it goes out of scope.
		threads.emplace_back(
				[t, &failures] ()
				{
					for (int i = 0; 2000 > i; ++i)
					{
						std::string const line = util::string_format("%zu:%05d:%s", t, i, nested{ i % 1000 });
						char expected[64];
						std::snprintf(expected, sizeof(expected), "%zu:%05d:<%03d>", t, i, i % 1000);
						if (line != expected)
						{
							// Keeps the first wrong line and ends the thread, so the checks after
							// the joins can print it from the main thread.
							failures[t] = line;
							return;
						}
					}
				});
	}
	for (auto &thread : threads)
		thread.join();
	for (auto const &failure : failures)
		EXPECT_EQ("", failure);
}

TEST(StringFormatStreamTest, VectorStreamsFormatInPlace)
{
	util::ovectorstream out;
	EXPECT_EQ(8, util::stream_format(out, "hello %d", 42));
	// The result is 3 and not 11, since each call counts from the position where it began.
	EXPECT_EQ(3, util::stream_format(out, "%c%c%c", '!', '?', '.'));
	std::string const text(out.vec().begin(), out.vec().end());
	EXPECT_EQ("hello 42!?.", text);

	util::vectorstream both;
	EXPECT_EQ(5, util::stream_format(both, "%05x", 0xab));
	std::string read;
	both >> read;
	EXPECT_EQ("000ab", read);

	// a pack built for std::ostream formats onto a vector stream too
	util::ovectorstream again;
	EXPECT_EQ(3, util::detail::stream_format(again, util::make_format_argument_pack("%03d", 7)));
	// The vector holds just the three characters, with no terminating NUL.
	EXPECT_EQ(std::vector<char>({ '0', '0', '7' }), again.vec());
}

// thousands grouped with commas, to see that the locale reaches the stream
struct grouping_punct : std::numpunct<char>
{
	char do_thousands_sep() const override { return ','; }
	// "\3" is a byte with the value 3, not the digit '3'. The last size given is repeated, which
	// makes groups of three throughout.
	std::string do_grouping() const override { return "\3"; }
};

TEST(StringFormatStreamTest, LocaleIsImbued)
{
	// The locale takes ownership of the facet and deletes it with its last copy, so there is no
	// matching delete.
	std::locale const grouped(std::locale::classic(), new grouping_punct);
	// Grouping affects the number but not the string with the same digits.
	EXPECT_EQ("1,234,567 1234567", util::string_format(grouped, "%d %s", 1234567, "1234567"));
	EXPECT_EQ("1234567", util::string_format(std::locale::classic(), "%d", 1234567));
	std::locale mutable_locale = grouped;
	EXPECT_EQ("-9,876", util::string_format(mutable_locale, "%d", -9876));
	// Separators count towards the width, while padding zeros are not grouped: "-0001,234" is 9
	// characters long.
	EXPECT_EQ("  1,234,567|-0001,234", util::string_format(grouped, "%11d|%09d", 1234567, -1234));
	// The locale of the earlier calls must not carry over to a call that names none.
	EXPECT_EQ("1234567", util::string_format("%d", 1234567));
}

// Not a template: the pack's type does not mention its argument types, so one compiled function
// can take them all.
std::string through_interface(util::detail::format_argument_pack<std::ostream> const &pack)
{
	return util::string_format(pack);
}

// The pack is built and consumed within one expression, so temporaries such as std::string("two")
// are still alive while it is formatted.
template <typename... Params>
std::string forwarded(char const *format, Params &&...args)
{
	return through_interface(util::make_format_argument_pack(format, std::forward<Params>(args)...));
}

TEST(StringFormatPackTest, PacksCrossNonTemplateInterfaces)
{
	EXPECT_EQ("x=1 y=two", forwarded("x=%d y=%s", 1, std::string("two")));
	EXPECT_EQ("plain", forwarded("plain"));

	// Named variables outlive the pack, which is kept and formatted again in later statements.
	int const value = 5;
	long const other = 6;
	auto const pack = util::make_format_argument_pack("%d-%d", value, other);
	EXPECT_EQ(2U, pack.argument_count());
	auto const copy = pack;
	// The declared type names neither the number nor the types of the arguments; copies and moved
	// packs must still find both values.
	util::detail::format_argument_pack<std::ostream> view = copy;
	EXPECT_EQ("5-6", util::string_format(copy));
	EXPECT_EQ("5-6", util::string_format(std::move(view)));
	EXPECT_EQ("5-6", util::string_format(pack));

	// Checks that both types can be default-constructed; the cast further down keeps the unused
	// object from causing a warning.
	util::detail::format_argument<std::ostream> const empty;
	util::detail::format_argument_pack<std::ostream> const nothing;
	EXPECT_EQ(0U, nothing.argument_count());
	static_cast<void>(empty);
}

TEST(StringFormatPackTest, FormatEndsAtBoundOrNul)
{
	char const array[] = "ab";
	auto const from_array = util::make_format_argument_pack(array);
	EXPECT_FALSE(from_array.format_at_end(from_array.format_begin()));
	// The array has three elements: offset 2 is an end because of the NUL, and offset 3 because of
	// the bound.
	EXPECT_TRUE(from_array.format_at_end(from_array.format_begin() + 2));
	EXPECT_TRUE(from_array.format_at_end(from_array.format_begin() + 3));
	char const *const pointer = "ab";
	auto const from_pointer = util::make_format_argument_pack(pointer);
	// A pointer gives no bound, so the NUL alone marks the end, and offsets beyond it must not be
	// asked for.
	EXPECT_TRUE(from_pointer.format_at_end(from_pointer.format_begin() + 2));
}


//**************************************************************************
//  FLAG INTERPLAY
//**************************************************************************

TEST(StringFormatFlagsTest, SettersFollowTheirRules)
{
	using util::detail::format_flags;

	// Zero padding is set both before and after left alignment, because alignment has to win in
	// either order.
	format_flags left;
	left.set_zero_pad();
	left.set_left_align();
	left.set_zero_pad();
	EXPECT_TRUE(left.get_left_align());
	EXPECT_FALSE(left.get_zero_pad());

	format_flags integer;
	// Precision cancels zero padding for integers but not for floating values, as "%08.3f" shows,
	// so the decision has to wait until the conversion is known.
	integer.set_precision(2);
	integer.set_zero_pad();
	EXPECT_TRUE(integer.get_zero_pad()); // conversion still unknown
	integer.set_conversion(format_flags::conversion::signed_decimal);
	EXPECT_FALSE(integer.get_zero_pad());

	format_flags sign;
	sign.set_positive_sign_plus();
	sign.set_positive_sign_space();
	EXPECT_EQ(format_flags::positive_sign::plus, sign.get_positive_sign());
	// A hexadecimal conversion is unsigned: it drops the plus set earlier and also refuses one
	// that is set later.
	sign.set_conversion(format_flags::conversion::hexadecimal);
	EXPECT_EQ(format_flags::positive_sign::none, sign.get_positive_sign());
	sign.set_positive_sign_plus();
	EXPECT_EQ(format_flags::positive_sign::none, sign.get_positive_sign());

	format_flags width;
	width.set_field_width(INT_MIN);
	EXPECT_TRUE(width.get_left_align());
	// The magnitude of INT_MIN is 2147483648, one more than an int can hold, so the width has to
	// be kept unsigned.
	EXPECT_EQ(2147483648U, width.get_field_width());
}

TEST(StringFormatFlagsTest, ApplyKeepsUnrelatedFlags)
{
	using util::detail::format_flags;
	std::ostringstream stream;
	stream.flags(std::ios_base::boolalpha | std::ios_base::skipws | std::ios_base::unitbuf | std::ios_base::hex);
	format_flags flags;
	flags.set_alternate_format();
	flags.set_conversion(format_flags::conversion::octal);
	flags.set_field_width(9);
	flags.apply(stream);
	// boolalpha and hex are replaced because formatting governs them, while skipws and unitbuf are
	// left as they were. The alternate format supplies both showbase and showpoint, and right is
	// the alignment when left was not asked for.
	EXPECT_EQ(std::ios_base::skipws | std::ios_base::unitbuf | std::ios_base::oct | std::ios_base::showbase | std::ios_base::showpoint | std::ios_base::right, stream.flags());
	EXPECT_EQ(' ', stream.fill());
	EXPECT_EQ(6, stream.precision());
	EXPECT_EQ(9, stream.width());
}

} // anonymous namespace
