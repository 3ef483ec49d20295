// Reading a text file a line at a time: the one reader behind every text
// file the program takes (INI files, key maps, debugger scripts, lists).
#ifndef VEXO_LIB_UTIL_TEXTLINE_H
#define VEXO_LIB_UTIL_TEXTLINE_H

#include "corefile.h"
#include "coretypes.h"
#include "problemtally.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace util {

// Lines end in LF, CR or CR LF and come back without their end. Text without
// a byte-order mark, or with the UTF-8 one, comes back byte for byte as
// written (a host path is bytes); UTF-16 and UTF-32 with their marks come
// back as UTF-8. A line holding a NUL byte, and a line longer than the limit
// (refused as soon as the limit is passed, never held whole), are said and
// passed over alone; a read the host refuses is said and ends the file.
class text_line_reader
{
public:
	static constexpr std::size_t DEFAULT_LIMIT = std::size_t(4) << 20;
	static constexpr u32 BLOCK_SIZE = 64 * 1024;

	// what is said of a line: "holds a NUL byte and is ignored", ...
	using problem_sink = std::function<void (unsigned line, const std::string &what)>;

	// A block of 1 reads at most a character past the line, for callers that
	// go on reading the file themselves from offset().
	text_line_reader(core_file &file, problem_sink sink, std::size_t limit = DEFAULT_LIMIT, u32 block = BLOCK_SIZE);

	// false at the end of the file, after a read error or once stop() holds
	bool next(std::string &line);

	// For files of records of so many lines: a line passed over comes back
	// empty, still said, so that the lines after it keep their places.
	void keep_refused_lines(bool keep) noexcept { m_keep_refused = keep; }
	// whether the line last returned is such a line, passed over
	bool refused() const noexcept { return m_refused; }

	// The rest of the file decoded as lines are, line ends and NULs kept, for
	// a reader of whole texts; false after a read error, which is said.
	bool rest(std::string &text);

	// asked between blocks of the file, as an exit request is; true ends
	// the reading
	void set_stop(std::function<bool ()> stop) { m_stop = std::move(stop); }

	// the number of the line last returned, counted from 1
	unsigned line_number() const noexcept { return m_line; }
	// whether the line last returned had its line end (the last may not)
	bool line_ended() const noexcept { return m_line_ended; }
	// where the line after the one last returned starts in the file
	u64 offset() const noexcept { return m_offset; }
	// the host's reason for a read that failed, 0 when none did
	int read_error() const noexcept { return m_read_errno; }

	// A caller's own problem with a line goes through the same count: true
	// when it is one of the first few, to be said.
	bool count() noexcept { return m_tally.count(); }
	// problems counted and not said
	unsigned unsaid() const noexcept { return m_tally.unsaid(); }

private:
	enum class encoding { BYTES, UTF16LE, UTF16BE, UTF32LE, UTF32BE };

	bool fill();
	void detect_encoding();
	std::size_t decode(char32_t &uchar);
	void problem(unsigned line, const std::string &what);

	core_file &m_file;
	problem_sink m_sink;
	std::function<bool ()> m_stop;
	std::size_t const m_limit;
	u32 const m_block_size;
	encoding m_encoding = encoding::BYTES;
	bool m_detected = false;
	bool m_ended = false;
	bool m_error_said = false;
	bool m_line_ended = false;
	bool m_keep_refused = false;
	bool m_refused = false;
	int m_read_errno = 0;
	unsigned m_line = 0;
	u64 m_offset = 0;
	util::problem_tally m_tally;
	std::string m_block;
	std::size_t m_block_pos = 0;
};

// Text read whole in any shape the line reader takes, as its lines each
// ended by one LF, for parsers that know only LF (a comment to the end of the
// line); a line passed over is said and kept empty, so that a place found in
// the text is its place in the file. False after a read error, which is said.
// The problems counted and not said go to unsaid when it is given.
bool text_as_lf_lines(std::string_view bytes, text_line_reader::problem_sink sink, std::size_t limit, std::string &text, unsigned *unsaid = nullptr);

// The line and the column, both counted from 1 and the column in characters,
// of a byte offset into text of LF lines.
struct text_place { unsigned line; unsigned column; };
text_place place_in_text(std::string_view text, std::size_t offset) noexcept;

} // namespace util

#endif // VEXO_LIB_UTIL_TEXTLINE_H
