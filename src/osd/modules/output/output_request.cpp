// Parsing the output server's client requests.
#include "output_request.h"

namespace {

constexpr std::string_view REQUEST_WORD = "vexo_message";
constexpr std::string_view WORD_SEPARATORS = " =";
constexpr std::string_view LINE_ENDS = "\r\n";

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
	return (c == ' ') || (c == '\t') || (c == '\v') || (c == '\f');
}

// A decimal number, with white space and a sign before it as strtol takes
// them, and nothing after its digits; -1 for anything else. Large numbers
// saturate: they are no request either way.
long read_number(std::string_view text)
{
	std::size_t pos = 0;
	while ((pos < text.size()) && is_space(text[pos]))
		++pos;
	bool negative = false;
	if ((pos < text.size()) && ((text[pos] == '+') || (text[pos] == '-')))
		negative = (text[pos++] == '-');
	const std::size_t digits = pos;
	long value = 0;
	for (; (pos < text.size()) && (text[pos] >= '0') && (text[pos] <= '9'); ++pos)
	{
		if (value < 1000000)
			value = value * 10 + (text[pos] - '0');
	}
	if ((pos == digits) || (pos != text.size()))
		return -1;
	return negative ? -value : value;
}

} // anonymous namespace

output_request parse_output_request(std::string_view line) noexcept
{
	std::size_t pos = 0;
	if (next_token(line, pos, WORD_SEPARATORS) != REQUEST_WORD)
		return output_request::none;
	const std::string_view numbers = next_token(line, pos, WORD_SEPARATORS);
	if (!next_token(line, pos, WORD_SEPARATORS).empty())
		return output_request::none;

	std::size_t part_pos = 0;
	const std::string_view first = next_token(numbers, part_pos, ",");
	const std::string_view second = next_token(numbers, part_pos, ",");
	if (first.empty() || second.empty() || !next_token(numbers, part_pos, ",").empty())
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

bool output_request_reader::feed(std::string_view bytes, std::vector<output_request> &requests)
{
	while (!m_overflowed && !bytes.empty())
	{
		const std::size_t end = bytes.find_first_of(LINE_ENDS);
		const std::string_view piece = bytes.substr(0, end);
		if (m_line.size() + piece.size() > MAX_REQUEST_LINE)
		{
			m_overflowed = true;
			m_line.clear();
			m_line.shrink_to_fit();
			break;
		}
		if (end == std::string_view::npos)
		{
			m_line.append(piece);
			break;
		}
		// a line that came whole in this read needs no copy
		const std::string_view line = m_line.empty() ? piece : std::string_view(m_line.append(piece));
		const output_request request = parse_output_request(line);
		if (request != output_request::none)
			requests.push_back(request);
		m_line.clear();
		bytes.remove_prefix(end + 1);
	}
	return !m_overflowed;
}
