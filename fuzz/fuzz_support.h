// What the fuzz targets share: diagnostics formatted but never shown, a
// private scratch directory for readers that take file names, a cursor that
// splits one input into fields, and the walk every archive reader gets.
#ifndef VEXO_FUZZ_FUZZ_SUPPORT_H
#define VEXO_FUZZ_FUZZ_SUPPORT_H

#include "archive.h"
#include "coretypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A property of the code under test that the input broke: reported with
// its text and place, then the process aborts so the fuzzer keeps the input.
#define VEXO_FUZZ_CHECK(condition) \
	((condition) ? void(0) : ::vexo_fuzz::check_failed(#condition, __FILE__, __LINE__))

namespace vexo_fuzz {

[[noreturn]] void check_failed(const char *condition, const char *file, int line);

// Pushes, once per process, an output handler that formats every message
// (so the arguments are still checked) and drops it.
void silence_diagnostics();

// Writes the bytes to name inside this process's scratch directory, which
// goes away at exit, and returns the full path.
std::string write_scratch_file(const std::string &name, const void *data, std::size_t size);
const std::string &scratch_directory();
// Makes the folder "files" of the scratch directory the current one, once per
// process, for targets whose commands write files by the name typed.
void enter_scratch_files();

// Fields taken from the front of an input; a field cut short by the end of
// the input reads as zeros.
class input_cursor
{
public:
	input_cursor(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) { }

	u8 take_u8();
	u16 take_u16();
	u32 take_u32();
	// Up to (not including) the first '\n', which is consumed.
	std::string_view take_line();
	std::string_view take_bytes(std::size_t count);
	std::string_view rest();

	bool empty() const { return m_pos >= m_size; }
	std::size_t remaining() const { return m_size - m_pos; }

private:
	const std::uint8_t *m_data;
	std::size_t m_size;
	std::size_t m_pos = 0;
};

// Walks every entry, decompresses what the bounds below allow (into a
// buffer of exactly the declared size, so an overrun shows), tries a buffer
// one byte short, and searches by name, partial path and CRC.
void exercise_archive(util::archive_file &archive);

// A declared entry size above this is only checked for refusal of a short
// buffer; fuzzer inputs are far smaller than what they may expand to.
constexpr u64 MAX_ENTRY_BYTES = u64(16) << 20;
constexpr u64 MAX_ARCHIVE_OUTPUT_BYTES = u64(64) << 20;

// The input as a file of the given name, opened by name as the file layer
// does (never from a cache left by an earlier input), then exercised.
using archive_opener = util::archive_file::error (*)(const std::string &, util::archive_file::ptr &);
void fuzz_archive_file(const std::uint8_t *data, std::size_t size, const char *filename, archive_opener open);

} // namespace vexo_fuzz

#endif // VEXO_FUZZ_FUZZ_SUPPORT_H
