// The text line reader over any bytes, with a small limit so that long lines
// are met. Every line it gives is within the limit, holds no NUL and no line
// end, and the offsets it gives move forward within the file.
#include "fuzz_support.h"

#include "corefile.h"
#include "textline.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	util::core_file::ptr file;
	if (util::core_file::open_ram(data, size, OPEN_FLAG_READ, file) != osd_file::error::NONE)
		return 0;
	constexpr std::size_t LIMIT = 64;
	unsigned said = 0;
	util::text_line_reader reader(*file, [&said] (unsigned, const std::string &what) { VEXO_FUZZ_CHECK(!what.empty()); ++said; }, LIMIT);
	std::string line;
	u64 offset = 0;
	unsigned lines = 0;
	while (reader.next(line))
	{
		++lines;
		VEXO_FUZZ_CHECK(line.size() <= LIMIT);
		VEXO_FUZZ_CHECK(line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
		VEXO_FUZZ_CHECK(reader.offset() > offset);
		VEXO_FUZZ_CHECK(reader.offset() <= size);
		offset = reader.offset();
	}
	VEXO_FUZZ_CHECK(reader.line_number() >= lines);
	VEXO_FUZZ_CHECK(said <= util::problem_tally::SHOWN);
	VEXO_FUZZ_CHECK(reader.read_error() == 0);
	return 0;
}
