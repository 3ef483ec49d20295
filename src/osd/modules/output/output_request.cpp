// Parsing the output server's client requests.
#include "output_request.h"

#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view REQUEST_WORD = "vexo_message";

// the next run of characters that are not separators, from pos on
std::string_view next_token(std::string_view text, std::size_t &pos, std::string_view separators)
{
	const std::size_t start = text.find_first_not_of(separators, pos);
	if (start == std::string_view::npos)
	{
		pos = text.size();
		return { };
	}
	std::size_t end = text.find_first_of(separators, start);
	if (end == std::string_view::npos)
		end = text.size();
	pos = end;
	return text.substr(start, end - start);
}

bool is_space(char c)
{
	return (c == ' ') || (c == '\t') || (c == '\n') || (c == '\v') || (c == '\f') || (c == '\r');
}

// a decimal number as strtol reads one, saturated, with 0 where no digits are
long read_number(std::string_view text)
{
	std::size_t pos = 0;
	while ((pos < text.size()) && is_space(text[pos]))
		++pos;
	bool negative = false;
	if ((pos < text.size()) && ((text[pos] == '+') || (text[pos] == '-')))
		negative = (text[pos++] == '-');
	long value = 0;
	for (; (pos < text.size()) && (text[pos] >= '0') && (text[pos] <= '9'); ++pos)
	{
		if (value < 1000000)
			value = value * 10 + (text[pos] - '0');
	}
	return negative ? -value : value;
}

} // anonymous namespace

output_request parse_output_request(const char *text, std::size_t length) noexcept
{
	if (!text)
		return output_request::none;
	// the text ends at the first zero byte, as a terminated buffer would
	const std::string_view whole(text, ::strnlen(text, length));
	std::size_t pos = 0;
	if (next_token(whole, pos, " =") != REQUEST_WORD)
		return output_request::none;
	const std::string_view numbers = next_token(whole, pos, " =");

	std::size_t part_pos = 0;
	const std::string_view first = next_token(numbers, part_pos, ",");
	const std::string_view second = next_token(numbers, part_pos, ",");
	if (first.empty() || second.empty())
		return output_request::none;

	const long id = read_number(first);
	const long value = read_number(second);
	if (id == 0 && value == 1)
		return output_request::pause;
	if (id == 0 && value == 0)
		return output_request::resume;
	if (id == 1 && value == 1)
		return output_request::save;
	if (id == 1 && value == 0)
		return output_request::load;
	return output_request::none;
}
