// String helpers: case-insensitive and wildcard comparison, in-place editing,
// hexadecimal digits, similarity ranking, packed BCD and CRC-32.
#ifndef VEXO_LIB_UTIL_CORESTR_H
#define VEXO_LIB_UTIL_CORESTR_H

#include "coretypes.h"

#include <cstddef>
#include <string>
#include <string_view>

// Case-insensitive comparison in the process locale; the result is the
// difference of the lowered bytes where the strings first differ.
int core_stricmp(const char *s1, const char *s2);
int core_strnicmp(const char *s1, const char *s2, std::size_t n);

// Short-name wildcard comparison on the first 16 characters; either side may
// hold '?' or '*'. 0 means the names match.
int core_strwildcmp(const char *sp1, const char *sp2);
bool core_iswildstr(const char *sp);

void strdelchr(std::string &str, char chr);
void strreplacechr(std::string &str, char chr, char rchr);
std::string &strtrimspace(std::string &str);
std::string &strtrimrightspace(std::string &str);
std::string &strmakeupper(std::string &str);
std::string &strmakelower(std::string &str);

// Replaces every occurrence of search; replacement text is never rescanned.
// Returns the number of replacements (0 for an empty search text).
int strreplace(std::string &str, std::string_view search, std::string_view replace);

namespace util {

// The value of a hexadecimal digit, or -1 for any other character. ASCII
// only, so the process locale does not matter; without lower_case only the
// upper-case letters count, as formats that allow only those ask.
constexpr int hex_digit_value(char c, bool lower_case = true)
{
	if ((c >= '0') && (c <= '9'))
		return c - '0';
	if ((c >= 'A') && (c <= 'F'))
		return c - 'A' + 10;
	if (lower_case && (c >= 'a') && (c <= 'f'))
		return c - 'a' + 10;
	return -1;
}

// Jaro-Winkler distance: 0.0 for equal non-empty strings, 1.0 for strings
// with nothing in common.
double edit_distance(std::u32string_view lhs, std::u32string_view rhs);

} // namespace util

// Decimal adjustment of the binary sum of two packed BCD values.
int bcd_adjust(int value);
u32 dec_2_bcd(u32 a);
u32 bcd_2_dec(u32 a);

// Standard CRC-32 continued from crc; 0 starts a new sum.
u32 core_crc32(u32 crc, const u8 *buf, u32 len);

#endif // VEXO_LIB_UTIL_CORESTR_H
