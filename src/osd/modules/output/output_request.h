// The requests clients of the output server send: lines ended by a carriage
// return or a line feed.
#ifndef VEXO_OSD_MODULES_OUTPUT_OUTPUT_REQUEST_H
#define VEXO_OSD_MODULES_OUTPUT_OUTPUT_REQUEST_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class output_request
{
	none,
	pause,
	resume,
	save,
	load
};

// The request one line (without its end) says; none for anything that is
// not exactly one. Words are split at runs of spaces and equals signs, the
// numbers at commas, and nothing may follow the second number.
output_request parse_output_request(std::string_view line) noexcept;

// Joins what a client sends, read by read, into lines. A client whose line
// runs past MAX_REQUEST_LINE bytes is one that sends no requests.
class output_request_reader
{
public:
	static constexpr std::size_t MAX_REQUEST_LINE = 1024;

	// appends the requests of the lines the bytes complete; false when a
	// line is too long, after which the reader takes nothing more
	bool feed(std::string_view bytes, std::vector<output_request> &requests);

private:
	std::string m_line;
	bool m_overflowed = false;
};

#endif // VEXO_OSD_MODULES_OUTPUT_OUTPUT_REQUEST_H
