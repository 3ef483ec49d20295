// Conversion between code points and UTF-8, UTF-16 and UTF-32, character
// class tests, normalisation and case folding.
#ifndef VEXO_LIB_UTIL_UNICODE_H
#define VEXO_LIB_UTIL_UNICODE_H

#include <cstddef>
#include <string>
#include <string_view>

enum class unicode_normalization_form
{
	C = 0,
	D = 1,
	KC = 2,
	KD = 3
};

// Decoders store the code point and return the units used, 0 for a null
// pointer or an empty input, and -1 for an invalid or truncated sequence.
// The UTF-8 decoder returns surrogates and five- and six-byte forms as decoded.
int uchar_from_utf8(char32_t *uchar, const char *utf8char, std::size_t count);
int uchar_from_utf16(char32_t *uchar, const char16_t *utf16char, std::size_t count);
int uchar_from_utf16f(char32_t *uchar, const char16_t *utf16char, std::size_t count);

// Encoders return the units written, or -1 for a value that is not a Unicode
// scalar value or a buffer too small; nothing is terminated.
int utf8_from_uchar(char *utf8string, std::size_t count, char32_t uchar);
std::string utf8_from_uchar(char32_t uchar);
int utf16_from_uchar(char16_t *utf16string, std::size_t count, char32_t uchar);
int utf16f_from_uchar(char16_t *utf16string, std::size_t count, char32_t uchar);

// Every undecodable byte becomes U+FFFD.
std::u32string ustr_from_utf8(std::string_view utf8str);

// Strict conversions: ill-formed input throws std::range_error.
std::wstring wstring_from_utf8(std::string_view utf8str);
std::string utf8_from_wstring(std::wstring_view str);

// Returns an empty string when the input is not valid UTF-8; a form out of
// range throws.
std::string normalize_unicode(const std::string &s, unicode_normalization_form normalization_form, bool fold_case);
std::string normalize_unicode(const char *s, unicode_normalization_form normalization_form, bool fold_case);
std::string normalize_unicode(const char *s, std::size_t length, unicode_normalization_form normalization_form, bool fold_case);

char32_t uchar_toupper(char32_t ch);
char32_t uchar_tolower(char32_t ch);

bool uchar_isvalid(char32_t uchar);
bool uchar_is_printable(char32_t uchar);
bool uchar_is_digit(char32_t uchar);

// The caller guarantees that a character starts somewhere before utf8string.
const char *utf8_previous_char(const char *utf8string);
bool utf8_is_valid_string(const char *utf8string);

// The text with every byte of a control character and of a sequence that is
// no UTF-8 scalar value written as \xHH, fit to quote bytes from a file in
// a message.
std::string utf8_escaped(std::string_view text);

#endif // VEXO_LIB_UTIL_UNICODE_H
