// The Unicode decoders over outside text: the input read as UTF-8, as UTF-16
// in both byte orders and as wide characters, then normalised and case
// folded. A character that decodes must encode to a form that decodes back
// to it.
#include "fuzz_support.h"

#include "unicode.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Runs one value through the UTF-8 and both UTF-16 encoders and decodes each result. The value may
// come from a decoder or straight from raw input, so it need not be a valid character.
void check_encodings(char32_t uchar)
{
	char utf8[8];
	const int length8 = utf8_from_uchar(utf8, sizeof(utf8), uchar);
	char16_t utf16[2];
	const int length16 = utf16_from_uchar(utf16, 2, uchar);
	char16_t utf16f[2];
	const int length16f = utf16f_from_uchar(utf16f, 2, uchar);
	if (!uchar_isvalid(uchar))
	{
		// All three encoders must refuse an invalid value; the return keeps their negative lengths
		// from being cast to std::size_t below.
		VEXO_FUZZ_CHECK((length8 < 0) && (length16 < 0) && (length16f < 0));
		return;
	}

	char32_t back = 0;
	// The length is tested first, so the cast only sees a positive number.
	VEXO_FUZZ_CHECK((length8 > 0) && (uchar_from_utf8(&back, utf8, std::size_t(length8)) == length8) && (back == uchar));
	VEXO_FUZZ_CHECK(utf8_from_uchar(uchar) == std::string(utf8, std::size_t(length8)));
	VEXO_FUZZ_CHECK((length16 > 0) && (uchar_from_utf16(&back, utf16, std::size_t(length16)) == length16) && (back == uchar));
	VEXO_FUZZ_CHECK((length16f == length16) && (uchar_from_utf16f(&back, utf16f, std::size_t(length16f)) == length16f) && (back == uchar));
	(void)uchar_toupper(uchar);
	(void)uchar_tolower(uchar);
	(void)uchar_is_printable(uchar);
	(void)uchar_is_digit(uchar);
}

void decode_utf8(const std::string &text)
{
	const char *p = text.data();
	std::size_t left = text.size();
	while (left > 0)
	{
		char32_t uchar = 0;
		const int used = uchar_from_utf8(&uchar, p, left);
		// Compared as int because used can be negative; against the unsigned left, -1 would turn
		// into a huge value and fail the check.
		VEXO_FUZZ_CHECK(used <= int(left));
		if (used > 0)
			check_encodings(uchar);
		// A sequence that does not decode is skipped by one byte, so the loop always advances and
		// tries again at the next byte.
		const std::size_t step = (used > 0) ? std::size_t(used) : 1;
		p += step;
		left -= step;
	}
}

void decode_utf16(const std::u16string &units, bool flipped)
{
	std::size_t pos = 0;
	while (pos < units.size())
	{
		char32_t uchar = 0;
		const int used = flipped
				? uchar_from_utf16f(&uchar, units.data() + pos, units.size() - pos)
				: uchar_from_utf16(&uchar, units.data() + pos, units.size() - pos);
		VEXO_FUZZ_CHECK(used <= int(units.size() - pos));
		if (used > 0)
			check_encodings(uchar);
		pos += (used > 0) ? std::size_t(used) : 1;
	}
}

} // anonymous namespace


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	const std::string text(reinterpret_cast<const char *>(data), size);
	decode_utf8(text);

	std::u16string units(size / 2, u'\0');
	// Low byte first: 41 00 gives 0x0041. An odd last byte is dropped, so 5 bytes make 2 units.
	for (std::size_t i = 0; i < units.size(); i++)
		units[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
	decode_utf16(units, false);
	decode_utf16(units, true);

	// Raw 32-bit values reach the invalid branch too: 00 00 11 00 is 0x110000, just past the last
	// code point. The u32 cast keeps a top byte of 0x80 or more out of an int's sign bit.
	for (std::size_t i = 0; i + 4 <= size; i += 4)
		check_encodings(char32_t(data[i] | (data[i + 1] << 8) | (data[i + 2] << 16) | (u32(data[i + 3]) << 24)));

	(void)ustr_from_utf8(text);
	// Cut at the first NUL, so the validity verdict, the normalisation and the backward walk all
	// concern the same string.
	const std::string terminated(text.c_str());
	const bool valid = utf8_is_valid_string(terminated.c_str());
	try
	{
		const std::wstring wide = wstring_from_utf8(text);
		// Only a conversion that did not throw has to give back the same bytes.
		VEXO_FUZZ_CHECK(utf8_from_wstring(wide) == text);
	}
	catch (const std::range_error &)
	{
	}

	for (const auto form : { unicode_normalization_form::C, unicode_normalization_form::D, unicode_normalization_form::KC, unicode_normalization_form::KD })
	{
		const std::string normal = normalize_unicode(terminated, form, (size & 1) != 0);
		VEXO_FUZZ_CHECK(!valid || terminated.empty() || !normal.empty());
	}

	// back over the whole text, one character at a time
	if (valid)
	{
		const char *const begin = terminated.c_str();
		const char *p = begin + terminated.size();
		while (p > begin)
		{
			const char *const previous = utf8_previous_char(p);
			// Each step must move strictly back, which ends the loop, and must not pass the start.
			VEXO_FUZZ_CHECK((previous < p) && (previous >= begin));
			p = previous;
		}
	}
	return 0;
}
