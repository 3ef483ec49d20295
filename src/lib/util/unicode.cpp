// Unicode conversion, character classes and normalisation.
#include "unicode.h"

#include <utf8proc.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

constexpr char32_t REPLACEMENT_CHARACTER = 0xfffd;
constexpr char32_t MAX_CODE_POINT = 0x10ffff;

constexpr bool is_surrogate(char32_t c)
{
	return (c >= 0xd800) && (c <= 0xdfff);
}

constexpr bool is_high_surrogate(char32_t c)
{
	return (c >= 0xd800) && (c <= 0xdbff);
}

constexpr bool is_low_surrogate(char32_t c)
{
	return (c >= 0xdc00) && (c <= 0xdfff);
}

constexpr char16_t swap_bytes(char16_t unit)
{
	// The shift runs in int, so the cast is what drops the bits above 16: 0xd83d becomes 0x3dd8.
	return char16_t((unit << 8) | (unit >> 8));
}

// Shared by the host-order and foreign-order decoders; unit reads a unit
// in host order.
template <typename Unit>
int decode_utf16(char32_t *uchar, const char16_t *utf16char, std::size_t count, Unit unit)
{
	if (!utf16char || !count)
		return 0;

	const char32_t first = unit(utf16char[0]);
	// A unit outside the surrogate range is a code point by itself. Otherwise it must be a high
	// surrogate with a low one behind it; anything else gives -1 and leaves *uchar alone.
	if (!is_surrogate(first))
	{
		*uchar = first;
		return 1;
	}
	if (!is_high_surrogate(first) || (count < 2))
		return -1;

	// The units d83d de00 give 0x10000 + 0xf400 + 0x200, which is U+1F600.
	const char32_t second = unit(utf16char[1]);
	if (!is_low_surrogate(second))
		return -1;
	*uchar = 0x10000 + ((first & 0x3ff) << 10) + (second & 0x3ff);
	return 2;
}

template <typename Store>
int encode_utf16(char16_t *utf16string, std::size_t count, char32_t uchar, Store store)
{
	// With surrogates and values above U+10FFFF refused here, two units are always enough and the
	// upper half fits in 10 bits.
	if (!uchar_isvalid(uchar))
		return -1;

	if (uchar < 0x10000)
	{
		if (count < 1)
			return -1;
		utf16string[0] = store(char16_t(uchar));
		return 1;
	}

	if (count < 2)
		return -1;
	utf16string[0] = store(char16_t(0xd800 | ((uchar - 0x10000) >> 10)));
	utf16string[1] = store(char16_t(0xdc00 | (uchar & 0x3ff)));
	return 2;
}

// Decodes one well-formed UTF-8 scalar value, or returns -1.
int decode_scalar(char32_t &uchar, const char *utf8char, std::size_t count)
{
	// uchar_from_utf8 lets surrogates and five- and six-byte forms through, so strict callers come
	// here instead. Empty input gives -1, not 0, and uchar is set only on success.
	char32_t decoded;
	const int length = uchar_from_utf8(&decoded, utf8char, count);
	if ((length <= 0) || !uchar_isvalid(decoded))
		return -1;
	uchar = decoded;
	return length;
}

// With null_terminated, utf8proc ignores length and reads up to the terminator; otherwise zero
// bytes within length are ordinary characters.
std::string normalize(const char *s, std::size_t length, unicode_normalization_form normalization_form, bool fold_case, bool null_terminated)
{
	int options;
	switch (normalization_form)
	{
	case unicode_normalization_form::C:     options = UTF8PROC_STABLE | UTF8PROC_COMPOSE; break;
	case unicode_normalization_form::D:     options = UTF8PROC_STABLE | UTF8PROC_DECOMPOSE; break;
	case unicode_normalization_form::KC:    options = UTF8PROC_STABLE | UTF8PROC_COMPAT | UTF8PROC_COMPOSE; break;
	case unicode_normalization_form::KD:    options = UTF8PROC_STABLE | UTF8PROC_COMPAT | UTF8PROC_DECOMPOSE; break;
	default:                                throw false;
	}
	if (fold_case)
		options |= UTF8PROC_CASEFOLD;
	if (null_terminated)
		options |= UTF8PROC_NULLTERM;

	utf8proc_uint8_t *buffer = nullptr;
	const utf8proc_ssize_t produced = utf8proc_map(
			reinterpret_cast<const utf8proc_uint8_t *>(s),
			utf8proc_ssize_t(length),
			&buffer,
			utf8proc_option_t(options));

	std::string result;
	// utf8proc_map allocates the buffer with malloc, so it goes back through free. On an error
	// produced is negative and the result stays empty, just as it does for empty input.
	if (buffer)
	{
		if (produced > 0)
			result.assign(reinterpret_cast<const char *>(buffer), std::size_t(produced));
		std::free(buffer);
	}
	return result;
}

} // anonymous namespace


int uchar_from_utf8(char32_t *uchar, const char *utf8char, std::size_t count)
{
	if (!utf8char || !count)
		return 0;

	const auto *bytes = reinterpret_cast<const unsigned char *>(utf8char);
	const unsigned char lead = bytes[0];
	std::size_t length;
	char32_t value;
	// Smallest value that needs this many bytes. It catches overlong forms: c0 80 decodes to 0,
	// which is below 0x80, and is refused.
	char32_t minimum;
	if (lead < 0x80)
	{
		*uchar = lead;
		return 1;
	}
	else if (lead < 0xc0)
	{
		return -1;
	}
	else if (lead < 0xe0)
	{
		length = 2;
		value = lead & 0x1f;
		minimum = 0x80;
	}
	else if (lead < 0xf0)
	{
		length = 3;
		value = lead & 0x0f;
		minimum = 0x800;
	}
	else if (lead < 0xf8)
	{
		length = 4;
		value = lead & 0x07;
		minimum = 0x10000;
	}
	else if (lead < 0xfc)
	{
		length = 5;
		value = lead & 0x03;
		minimum = 0x200000;
	}
	else if (lead < 0xfe)
	{
		length = 6;
		value = lead & 0x01;
		minimum = 0x4000000;
	}
	else
	{
		return -1;
	}

	if (count < length)
		return -1;
	for (std::size_t i = 1; i < length; ++i)
	{
		// Each further byte must have the form 10xxxxxx and adds six bits: e2 82 ac gives 2, then
		// 0x82, then 0x20ac.
		if ((bytes[i] & 0xc0) != 0x80)
			return -1;
		value = (value << 6) | (bytes[i] & 0x3f);
	}
	if (value < minimum)
		return -1;

	*uchar = value;
	return int(length);
}


int uchar_from_utf16(char32_t *uchar, const char16_t *utf16char, std::size_t count)
{
	return decode_utf16(uchar, utf16char, count, [] (char16_t u) { return u; });
}


int uchar_from_utf16f(char32_t *uchar, const char16_t *utf16char, std::size_t count)
{
	return decode_utf16(uchar, utf16char, count, swap_bytes);
}


int utf8_from_uchar(char *utf8string, std::size_t count, char32_t uchar)
{
	if (!uchar_isvalid(uchar))
		return -1;

	// The check above has removed everything past U+10FFFF, so four bytes are the most a value can
	// need.
	const std::size_t length = (uchar < 0x80) ? 1 : (uchar < 0x800) ? 2 : (uchar < 0x10000) ? 3 : 4;
	if (count < length)
		return -1;

	switch (length)
	{
	case 1:
		utf8string[0] = char(uchar);
		break;
	case 2:
		utf8string[0] = char(0xc0 | (uchar >> 6));
		utf8string[1] = char(0x80 | (uchar & 0x3f));
		break;
	case 3:
		utf8string[0] = char(0xe0 | (uchar >> 12));
		utf8string[1] = char(0x80 | ((uchar >> 6) & 0x3f));
		utf8string[2] = char(0x80 | (uchar & 0x3f));
		break;
	default:
		// For example, U+1F600 becomes f0 9f 98 80.
		utf8string[0] = char(0xf0 | (uchar >> 18));
		utf8string[1] = char(0x80 | ((uchar >> 12) & 0x3f));
		utf8string[2] = char(0x80 | ((uchar >> 6) & 0x3f));
		utf8string[3] = char(0x80 | (uchar & 0x3f));
		break;
	}
	return int(length);
}


std::string utf8_from_uchar(char32_t uchar)
{
	char buf[4];
	const int length = utf8_from_uchar(buf, sizeof(buf), uchar);
	// An invalid value gives an empty string, while U+0000 gives a string of one zero byte.
	return (length > 0) ? std::string(buf, length) : std::string();
}


int utf16_from_uchar(char16_t *utf16string, std::size_t count, char32_t uchar)
{
	return encode_utf16(utf16string, count, uchar, [] (char16_t u) { return u; });
}


int utf16f_from_uchar(char16_t *utf16string, std::size_t count, char32_t uchar)
{
	return encode_utf16(utf16string, count, uchar, swap_bytes);
}


std::u32string ustr_from_utf8(std::string_view utf8str)
{
	std::u32string result;
	result.reserve(utf8str.size());
	while (!utf8str.empty())
	{
		char32_t ch;
		const int length = uchar_from_utf8(&ch, utf8str.data(), utf8str.size());
		if (length > 0)
		{
			result.push_back(ch);
			utf8str.remove_prefix(length);
		}
		else
		{
			// Only one byte is skipped, so no valid character behind the damage is lost: e2 82 41
			// gives U+FFFD twice, then U+0041. Encoded surrogates are no error here and are kept
			// as decoded.
			result.push_back(REPLACEMENT_CHARACTER);
			utf8str.remove_prefix(1);
		}
	}
	return result;
}


std::wstring wstring_from_utf8(std::string_view utf8str)
{
	// Holds where wchar_t has 32 bits; where it has 16, as on Windows, the build stops here.
	static_assert(sizeof(wchar_t) >= sizeof(char32_t), "wide strings hold one code point per element");

	std::wstring result;
	result.reserve(utf8str.size());
	while (!utf8str.empty())
	{
		char32_t ch;
		const int length = decode_scalar(ch, utf8str.data(), utf8str.size());
		if (length < 0)
			throw std::range_error("wstring_from_utf8: ill-formed UTF-8");
		result.push_back(wchar_t(ch));
		utf8str.remove_prefix(length);
	}
	return result;
}


std::string utf8_from_wstring(std::wstring_view str)
{
	std::string result;
	result.reserve(str.size());
	for (const wchar_t element : str)
	{
		char buf[4];
		// A negative wchar_t turns into a large char32_t, which utf8_from_uchar refuses.
		const int length = utf8_from_uchar(buf, sizeof(buf), char32_t(element));
		if (length < 0)
			throw std::range_error("utf8_from_wstring: value cannot be encoded as UTF-8");
		result.append(buf, length);
	}
	return result;
}


std::string normalize_unicode(const std::string &s, unicode_normalization_form normalization_form, bool fold_case)
{
	// The length is passed along, so zero bytes inside the string do not cut it short.
	return normalize_unicode(s.c_str(), s.length(), normalization_form, fold_case);
}


std::string normalize_unicode(const char *s, unicode_normalization_form normalization_form, bool fold_case)
{
	// The length of 0 is not used in this mode; s must end in a zero byte.
	return normalize(s, 0, normalization_form, fold_case, true);
}


std::string normalize_unicode(const char *s, std::size_t length, unicode_normalization_form normalization_form, bool fold_case)
{
	return normalize(s, length, normalization_form, fold_case, false);
}


char32_t uchar_toupper(char32_t ch)
{
	// Maps one code point to one code point, so case changes that need several characters cannot
	// be expressed here.
	return char32_t(utf8proc_toupper(utf8proc_int32_t(ch)));
}


char32_t uchar_tolower(char32_t ch)
{
	return char32_t(utf8proc_tolower(utf8proc_int32_t(ch)));
}


bool uchar_isvalid(char32_t uchar)
{
	return (uchar <= MAX_CODE_POINT) && !is_surrogate(uchar);
}


bool uchar_is_printable(char32_t uchar)
{
	// The last test drops the final two code points of each plane, such as U+1FFFE and U+1FFFF.
	return (uchar >= 0x20)
			&& !((uchar >= 0x7f) && (uchar <= 0x9f))
			&& !((uchar >= 0xfdd0) && (uchar <= 0xfddf))
			&& ((uchar & 0xfffe) != 0xfffe);
}


bool uchar_is_digit(char32_t uchar)
{
	return (uchar >= U'0') && (uchar <= U'9');
}


const char *utf8_previous_char(const char *utf8string)
{
	// Steps back at least once, then on over continuation bytes: from just behind c3 a9 it passes
	// a9 and stops at c3.
	do
	{
		--utf8string;
	}
	while ((static_cast<unsigned char>(*utf8string) & 0xc0) == 0x80);
	return utf8string;
}


bool utf8_is_valid_string(const char *utf8string)
{
	// Surrogates and overlong forms are refused through decode_scalar; an empty string is valid.
	std::size_t remaining = std::strlen(utf8string);
	while (remaining)
	{
		char32_t ch;
		const int length = decode_scalar(ch, utf8string, remaining);
		if ((length < 0) || !ch)
			return false;
		utf8string += length;
		remaining -= length;
	}
	return true;
}


std::string utf8_escaped(std::string_view text)
{
	static constexpr char hex[] = "0123456789ABCDEF";
	std::string result;
	result.reserve(text.size());
	while (!text.empty())
	{
		char32_t ch;
		int length = decode_scalar(ch, text.data(), text.size());
		if ((length > 0) && (ch >= 0x20) && (ch != 0x7f) && !((ch >= 0x80) && (ch <= 0x9f)))
		{
			result.append(text.data(), length);
		}
		else
		{
			// A decoded control character has all its bytes escaped, U+0085 as \xC2\x85. After a
			// failed decode only one byte is escaped, and the next turn tries again from the byte
			// behind it.
			length = (length > 0) ? length : 1;
			for (int i = 0; i < length; i++)
			{
				const unsigned char byte = static_cast<unsigned char>(text[i]);
				result.append({ '\\', 'x', hex[byte >> 4], hex[byte & 15] });
			}
		}
		text.remove_prefix(length);
	}
	return result;
}
