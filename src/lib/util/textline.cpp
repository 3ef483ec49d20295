// Reading a text file a line at a time.
#include "textline.h"

#include "osdexit.h"
#include "strformat.h"
#include "unicode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace util {

namespace {

constexpr char32_t REPLACEMENT = 0xfffd;

bool is_surrogate(char32_t unit) { return (unit >= 0xd800) && (unit <= 0xdfff); }

// A line this much past the limit (a device, or a file of no line ends)
// ends the reading: time, like memory, stays bounded
std::size_t pass_over_bound(std::size_t limit) { return std::max<std::size_t>(limit * 16, std::size_t(16) << 20); }

} // anonymous namespace


text_line_reader::text_line_reader(core_file &file, problem_sink sink, std::size_t limit, u32 block)
	: m_file(file)
	, m_sink(std::move(sink))
	, m_limit(limit)
	, m_block_size(std::max<u32>(block, 1))
	, m_offset(file.tell())
{
}


// Keeps what is left of the block and reads the next one after it.
bool text_line_reader::fill()
{
	if (m_ended)
		return false;
	// a file with no end (a device) gives way to an exit request
	if (osd_exit_requested() || (m_stop && m_stop()))
	{
		m_ended = true;
		return false;
	}
	m_block.erase(0, m_block_pos);
	m_block_pos = 0;
	std::size_t const kept = m_block.size();
	m_block.resize(kept + m_block_size);
	u32 const got = m_file.read(m_block.data() + kept, m_block_size);
	m_block.resize(kept + got);
	if (!got)
	{
		m_ended = true;
		m_read_errno = m_file.read_error();
	}
	return got != 0;
}


void text_line_reader::detect_encoding()
{
	m_detected = true;
	std::string head;
	if (m_offset != 0)
	{
		// a reader that starts inside the file still reads it as its mark says
		char start[4];
		u32 const got = (m_file.seek(0, SEEK_SET) == 0) ? m_file.read(start, sizeof(start)) : 0;
		head.assign(start, got);
		m_file.seek(s64(m_offset), SEEK_SET);
	}
	else
	{
		while ((m_block.size() - m_block_pos < 4) && fill()) { }
		head = m_block.substr(m_block_pos, 4);
	}
	using namespace std::literals;
	std::size_t skip = 0;
	if (head.starts_with("\xef\xbb\xbf"sv))
		skip = 3;
	else if (head.starts_with("\xff\xfe\0\0"sv))
		m_encoding = encoding::UTF32LE, skip = 4;
	else if (head.starts_with("\0\0\xfe\xff"sv))
		m_encoding = encoding::UTF32BE, skip = 4;
	else if (head.starts_with("\xff\xfe"sv))
		m_encoding = encoding::UTF16LE, skip = 2;
	else if (head.starts_with("\xfe\xff"sv))
		m_encoding = encoding::UTF16BE, skip = 2;
	if (m_offset == 0)
	{
		m_block_pos += skip;
		m_offset += skip;
	}
}


// The character at the current position, left unread; the bytes it takes,
// 0 at the end. Units that are no character, and a unit cut short by the
// end, come back as U+FFFD.
std::size_t text_line_reader::decode(char32_t &uchar)
{
	std::size_t const width = (m_encoding == encoding::BYTES) ? 1 : ((m_encoding == encoding::UTF16LE) || (m_encoding == encoding::UTF16BE)) ? 2 : 4;
	std::size_t const wanted = (width == 2) ? 4 : width; // room for a surrogate pair
	while ((m_block.size() - m_block_pos < wanted) && fill()) { }
	std::size_t const left = m_block.size() - m_block_pos;
	if (!left)
		return 0;
	auto const *const bytes = reinterpret_cast<const u8 *>(m_block.data() + m_block_pos);
	if (width == 1)
	{
		uchar = bytes[0];
		return 1;
	}
	if (left < width)
	{
		uchar = REPLACEMENT;
		return left;
	}
	if (width == 4)
	{
		uchar = (m_encoding == encoding::UTF32BE)
				? (char32_t(bytes[0]) << 24) | (char32_t(bytes[1]) << 16) | (char32_t(bytes[2]) << 8) | char32_t(bytes[3])
				: (char32_t(bytes[3]) << 24) | (char32_t(bytes[2]) << 16) | (char32_t(bytes[1]) << 8) | char32_t(bytes[0]);
		if ((uchar > 0x10ffff) || is_surrogate(uchar))
			uchar = REPLACEMENT;
		return 4;
	}
	bool const big = m_encoding == encoding::UTF16BE;
	auto const unit = [bytes, big] (std::size_t i) { return big ? char32_t((bytes[i] << 8) | bytes[i + 1]) : char32_t((bytes[i + 1] << 8) | bytes[i]); };
	char32_t const first = unit(0);
	if (!is_surrogate(first))
	{
		uchar = first;
		return 2;
	}
	if ((first <= 0xdbff) && (left >= 4))
	{
		char32_t const second = unit(2);
		if ((second >= 0xdc00) && (second <= 0xdfff))
		{
			uchar = 0x10000 + ((first - 0xd800) << 10) + (second - 0xdc00);
			return 4;
		}
	}
	uchar = REPLACEMENT;
	return 2;
}


void text_line_reader::problem(unsigned line, const std::string &what)
{
	if (m_tally.count() && m_sink)
		m_sink(line, what);
}


bool text_line_reader::rest(std::string &text)
{
	if (!m_detected)
		detect_encoding();
	text.clear();
	char32_t uchar;
	while (std::size_t const bytes = decode(uchar))
	{
		if (m_encoding == encoding::BYTES)
		{
			text.append(m_block, m_block_pos, std::string::npos);
			m_offset += m_block.size() - m_block_pos;
			m_block_pos = m_block.size();
			continue;
		}
		m_block_pos += bytes;
		m_offset += bytes;
		char utf8[4];
		int const length = utf8_from_uchar(utf8, sizeof(utf8), uchar);
		text.append(utf8, std::size_t(std::max(length, 0)));
	}
	if (!m_read_errno)
		return true;
	if (m_sink && !m_error_said)
		m_sink(m_line + 1, string_format("cannot be read: %s", std::strerror(m_read_errno)));
	m_error_said = true;
	return false;
}


bool text_line_reader::next(std::string &line)
{
	if (!m_detected)
		detect_encoding();
	m_refused = false;
	for (;;)
	{
		line.clear();
		bool any = false;
		bool holds_nul = false;
		bool too_long = false;
		std::size_t passed = 0;
		m_line_ended = false;
		char32_t uchar;
		for (;;)
		{
			if (m_encoding == encoding::BYTES)
			{
				// the plain run up to a line end or a NUL, taken at once
				char const *const start = m_block.data() + m_block_pos;
				char const *const stop = m_block.data() + m_block.size();
				char const *run = start;
				while ((run != stop) && (*run != '\n') && (*run != '\r') && *run)
					++run;
				if (std::size_t const length = run - start)
				{
					any = true;
					m_block_pos += length;
					m_offset += length;
					if (!too_long)
						line.append(start, length);
					else
						passed += length;
					if (line.size() > m_limit)
					{
						too_long = true;
						line.clear();
					}
					if (passed > pass_over_bound(m_limit))
						break;
					continue;
				}
			}
			std::size_t const bytes = decode(uchar);
			if (!bytes)
				break;
			m_block_pos += bytes;
			m_offset += bytes;
			any = true;
			m_line_ended = (uchar == '\n') || (uchar == '\r');
			if (uchar == '\n')
				break;
			if (uchar == '\r')
			{
				char32_t following;
				if (std::size_t const more = decode(following); more && (following == '\n'))
				{
					m_block_pos += more;
					m_offset += more;
				}
				break;
			}
			holds_nul = holds_nul || (uchar == 0);
			if (too_long)
			{
				passed += bytes;
				if (passed > pass_over_bound(m_limit))
					break;
				continue;
			}
			char utf8[4] = { char(uchar) };
			int const length = (m_encoding == encoding::BYTES) ? 1 : utf8_from_uchar(utf8, sizeof(utf8), uchar);
			line.append(utf8, std::size_t(std::max(length, 0)));
			if (line.size() > m_limit)
			{
				// the rest is passed over unheld
				too_long = true;
				line.clear();
			}
		}

		if (m_read_errno)
		{
			// a line cut short by the failure is not taken
			if (m_sink && !m_error_said)
				m_sink(m_line + 1, string_format("cannot be read: %s", std::strerror(m_read_errno)));
			m_error_said = true;
			line.clear();
			return false;
		}
		if (!any)
			return false;
		++m_line;
		if (passed > pass_over_bound(m_limit))
		{
			if (m_sink)
				m_sink(m_line, string_format("is longer than %u bytes and finds no end; the rest of the file is not read", pass_over_bound(m_limit)));
			m_ended = true;
			m_block.clear();
			m_block_pos = 0;
			return false;
		}
		if (too_long)
			problem(m_line, string_format("is longer than %u bytes and is ignored", m_limit));
		else if (holds_nul)
			problem(m_line, "holds a NUL byte and is ignored");
		else
			return true;
		if (m_keep_refused)
		{
			line.clear();
			m_refused = true;
			return true;
		}
	}
}


bool text_as_lf_lines(std::string_view bytes, text_line_reader::problem_sink sink, std::size_t limit, std::string &text, unsigned *unsaid)
{
	text.clear();
	if (unsaid)
		*unsaid = 0;
	if (bytes.empty())
		return true;
	core_file::ptr file;
	if (core_file::open_ram(bytes.data(), bytes.size(), OPEN_FLAG_READ, file) != osd_file::error::NONE)
		return false;
	text_line_reader reader(*file, std::move(sink), limit);
	reader.keep_refused_lines(true);
	std::string line;
	while (reader.next(line))
		text.append(line).push_back('\n');
	if (unsaid)
		*unsaid = reader.unsaid();
	return !reader.read_error();
}


text_place place_in_text(std::string_view text, std::size_t offset) noexcept
{
	// past the end is the end of the last line, whose LF the file may lack
	offset = std::min(offset, text.ends_with('\n') ? text.size() - 1 : text.size());
	text_place place{ 1, 1 };
	for (std::size_t i = 0; i < offset; ++i)
	{
		if (text[i] == '\n')
			place = { place.line + 1, 1 };
		else if ((u8(text[i]) & 0xc0) != 0x80)
			++place.column;
	}
	return place;
}

} // namespace util
