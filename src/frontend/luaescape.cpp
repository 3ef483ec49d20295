/*
 * Copies text through and turns each backslash escape it recognises into the bytes it names.
 * decode_lua_escapes runs from one backslash to the next and hands the remaining text to
 * decode_one, which appends the bytes and returns how many characters it consumed. A return of 0
 * comes before anything is appended, so the caller can keep the backslash and go on.
 */
#include "luaescape.h"

#include "corestr.h"

#include <cstdint>

namespace {

using util::hex_digit_value;

// Lua's own form: up to six bytes, for values below 2^31.
void append_utf8(std::string &out, std::uint32_t value)
{
	if (value < 0x80)
	{
		out.push_back(char(value));
		return;
	}
	// Filled from the back, six low bits at a time; room is the largest value the lead byte can
	// still hold. For 0x20ac the bytes ac and 82 are stored, 2 is left with room 0x0f, and the
	// lead byte becomes e2.
	char buffer[6];
	int count = 0;
	std::uint32_t room = 0x3f;
	do
	{
		buffer[5 - count++] = char(0x80 | (value & 0x3f));
		value >>= 6;
		room >>= 1;
	}
	while (value > room);
	buffer[5 - count] = char((~room << 1) | value);
	out.append(buffer + 5 - count, std::size_t(count) + 1);
}

// the length of the escape at text[0] == '\\' and its bytes, or 0 when it is not one Lua takes
std::size_t decode_one(std::string_view text, std::string &out)
{
	if (text.size() < 2)
		return 0;
	const char c = text[1];
	switch (c)
	{
	case 'a': out.push_back('\a'); return 2;
	case 'b': out.push_back('\b'); return 2;
	case 'f': out.push_back('\f'); return 2;
	case 'n': out.push_back('\n'); return 2;
	case 'r': out.push_back('\r'); return 2;
	case 't': out.push_back('\t'); return 2;
	case 'v': out.push_back('\v'); return 2;
	case '\\': case '"': case '\'': out.push_back(c); return 2;
	default: break;
	}

	if (c == 'x')
	{
		if (text.size() < 4 || hex_digit_value(text[2]) < 0 || hex_digit_value(text[3]) < 0)
			return 0;
		out.push_back(char(hex_digit_value(text[2]) * 16 + hex_digit_value(text[3])));
		return 4;
	}

	if (c == 'u')
	{
		if (text.size() < 4 || text[2] != '{' || hex_digit_value(text[3]) < 0)
			return 0;
		std::uint32_t value = 0;
		std::size_t i = 3;
		for ( ; i < text.size() && hex_digit_value(text[i]) >= 0; ++i)
		{
			value = value * 16 + std::uint32_t(hex_digit_value(text[i]));
			if (value > 0x7fffffff)
				return 0;
		}
		if (i >= text.size() || text[i] != '}')
			return 0;
		append_utf8(out, value);
		return i + 1;
	}

	if (c >= '0' && c <= '9')
	{
		unsigned value = 0;
		std::size_t i = 1;
		// At most three digits are taken, so \1234 is byte 123 followed by a plain 4.
		for ( ; i < 4 && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
			value = value * 10 + unsigned(text[i] - '0');
		if (value > 255)
			return 0;
		out.push_back(char(value));
		return i;
	}
	return 0;
}

} // anonymous namespace


std::string decode_lua_escapes(std::string_view text)
{
	std::string out;
	out.reserve(text.size());
	while (!text.empty())
	{
		const std::size_t backslash = text.find('\\');
		out.append(text.substr(0, backslash));
		if (backslash == std::string_view::npos)
			break;
		text.remove_prefix(backslash);
		std::size_t used = decode_one(text, out);
		if (!used)
		{
			// Stepping over the backslash alone leaves what follows it to be copied as plain text.
			out.push_back('\\');
			used = 1;
		}
		text.remove_prefix(used);
	}
	return out;
}
