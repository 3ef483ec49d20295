// The requests clients of the output server send: the text of one read.
#ifndef VEXO_OSD_MODULES_OUTPUT_OUTPUT_REQUEST_H
#define VEXO_OSD_MODULES_OUTPUT_OUTPUT_REQUEST_H

#include <cstddef>

enum class output_request
{
	none,
	pause,
	resume,
	save,
	load
};

// The first request in the text; none for anything that is not one. Words
// are split at runs of spaces and equals signs, the numbers at commas.
output_request parse_output_request(const char *text, std::size_t length) noexcept;

#endif // VEXO_OSD_MODULES_OUTPUT_OUTPUT_REQUEST_H
