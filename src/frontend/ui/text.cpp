/*
 * Breaks styled UTF-8 text into lines of positioned characters and answers questions about the
 * result. add_text decodes one character at a time, opens a line when there is a character to
 * place, and calls truncate_wrap or word_wrap as soon as the line grows wider than the layout.
 * Each character remembers the source bytes it came from, which is what hit_test, restyle and
 * get_wrap_info work with. Lines hold a pointer back to their layout for its width and scales.
 * Horizontal justification is worked out on demand, so a line can grow without its characters
 * being moved.
 */
#include "ui/text.h"

#include "emucore.h"
#include "render/render.h"
#include "render/rendfont.h"
#include "unicode.h"

#include <algorithm>
#include <cstring>

namespace ui {

namespace {

constexpr char32_t ELLIPSIS = 0x2026;
constexpr u32 BLEND_ALPHA = 0x100;

} // anonymous namespace

text_layout::text_layout(render_font &font, float xscale, float yscale, float width, text_justify justify, word_wrapping wrap)
	: m_font(font), m_xscale(xscale), m_yscale(yscale), m_width(width), m_justify(justify), m_wrap(wrap)
{
}

text_layout::text_layout(text_layout &&that)
	: m_font(that.m_font)
	, m_xscale(that.m_xscale)
	, m_yscale(that.m_yscale)
	, m_width(that.m_width)
	, m_calculated_actual_width(that.m_calculated_actual_width)
	, m_justify(that.m_justify)
	, m_wrap(that.m_wrap)
	, m_lines(std::move(that.m_lines))
	, m_spare_storage(std::move(that.m_spare_storage))
	, m_current_line(that.m_current_line)
	, m_last_break(that.m_last_break)
	, m_text_position(that.m_text_position)
{
	// Each line points at the layout that made it, so the moved lines must be pointed here.
	// m_current_line can be copied as it is, because moving a vector this way leaves its elements
	// where they were.
	for (line &l : m_lines)
		l.set_layout(*this);
	that.m_lines.clear();
	that.m_current_line = nullptr;
	that.invalidate_calculated_actual_width();
}

text_layout::~text_layout() = default;

float text_layout::get_char_width(char32_t ch, float size)
{
	return m_font.char_width(size * m_yscale, m_xscale / m_yscale, ch);
}

bool text_layout::is_breakable_char(char32_t ch)
{
	// The ranges run from the kana to the end of the unified ideographs, then the Hangul syllables
	// and the compatibility ideographs.
	return (ch == '-')
			|| (ch >= 0x3040 && ch <= 0x9fff)
			|| (ch >= 0xac00 && ch <= 0xd7af)
			|| (ch >= 0xf900 && ch <= 0xfaff);
}

void text_layout::add_text(const char *utf8, const char_style &style)
{
	const std::size_t length = std::strlen(utf8);
	std::size_t position = 0;
	while (position < length)
	{
		invalidate_calculated_actual_width();

		char32_t ch;
		int count;
		if (!m_current_line)
		{
			// The first character of a line is only peeked at, to choose the justification. A tab
			// there is consumed and centres the line; a tab further on is laid out like other
			// characters.
			count = uchar_from_utf8(&ch, utf8 + position, length - position);
			if (count <= 0)
				return;
			if (ch == '\t')
			{
				// The tab still counts in the text position, so later source offsets keep matching
				// the bytes passed in.
				position += count;
				m_text_position += count;
				start_new_line(text_justify::CENTER, style.size * m_yscale);
				if (position >= length)
					return;
			}
			else
			{
				start_new_line(m_justify, style.size * m_yscale);
			}
		}

		count = uchar_from_utf8(&ch, utf8 + position, length - position);
		// A sequence that cannot be decoded ends the call, and the rest of the string is dropped.
		if (count <= 0)
			return;
		const source_info source{ m_text_position, std::size_t(count) };
		position += count;
		m_text_position += count;

		if (ch == '\n')
		{
			// The next line opens only when another character arrives, so "a\n" makes one line and
			// "a\n\nb" makes three, the middle one empty.
			m_current_line = nullptr;
			continue;
		}
		// After an ellipsis the rest of the line is skipped up to the newline, but its bytes have
		// already been counted.
		if (m_truncating)
			continue;

		// The break index is that of the space itself, so the space is cut from the old line when
		// the text wraps here.
		if (ch == ' ')
			m_last_break = m_current_line->character_count();
		m_current_line->add_character(ch, style, source);

		bool wrapped = false;
		if (m_wrap != word_wrapping::NEVER && m_current_line->width() > m_width)
		{
			switch (m_wrap)
			{
			case word_wrapping::TRUNCATE:
				truncate_wrap();
				break;
			case word_wrapping::WORD:
				word_wrap();
				break;
			default:
				throw emu_fatalerror("invalid word wrapping value");
			}
			wrapped = true;
		}
		// Recorded after the width test: a hyphen or ideograph that itself overflows must not be
		// its own break point, as nothing would then be left to move to the next line.
		if (!wrapped && ch != ' ' && is_breakable_char(ch))
			m_last_break = m_current_line->character_count();
	}
}

void text_layout::clear()
{
	// The character buffers are kept so that text laid out again and again need not allocate them
	// anew.
	for (line &l : m_lines)
		m_spare_storage.push_back(l.take_storage());
	m_lines.clear();
	m_current_line = nullptr;
	m_last_break = 0;
	m_text_position = 0;
	m_truncating = false;
	invalidate_calculated_actual_width();
}

void text_layout::start_new_line(text_justify justify, float height)
{
	// The bottom of the last line has to be read before the new line is added, as actual_height
	// looks at the back of m_lines.
	const float yoffset = actual_height();
	std::vector<positioned_char> storage;
	if (!m_spare_storage.empty())
	{
		storage = std::move(m_spare_storage.back());
		m_spare_storage.pop_back();
	}
	m_lines.emplace_back(*this, justify, yoffset, height, std::move(storage));
	// Adding a line may move the whole vector, so the pointer is taken afresh.
	m_current_line = &m_lines.back();
	m_last_break = 0;
	m_truncating = false;
}

void text_layout::truncate_wrap()
{
	line &current = *m_current_line;
	const positioned_char &last = current.character(current.character_count() - 1);
	// Copied, because the character it comes from is removed below. The ellipsis gets a span of 0
	// bytes, just after the character that overflowed.
	const char_style style = last.style;
	const source_info source{ last.source.start + last.source.span, 0 };
	const float ellipsis_width = get_char_width(ELLIPSIS, style.size);

	// Moves left until the ellipsis fits. With a width of 10 and every character 1 wide, the 11th
	// overflows: cut goes from 10 to 9, leaving nine characters and the ellipsis. At 0 the
	// ellipsis stands alone.
	std::size_t cut = current.character_count() - 1;
	while (cut > 0 && current.character(cut).xoffset + ellipsis_width > m_width)
		--cut;
	current.truncate(cut);
	current.add_character(ELLIPSIS, style, source);
	m_truncating = true;
}

void text_layout::word_wrap()
{
	// The index into m_lines, since starting a line may move the vector.
	const std::size_t old_index = m_lines.size() - 1;
	// Saved now because start_new_line resets m_last_break. For "ab cd" in a width of 4 units, the
	// "d" overflows with split at 2: "ab" stays, the space is dropped and "cd" moves down.
	std::size_t split = m_last_break;
	const std::size_t count = m_lines[old_index].character_count();
	if (split == 0)
	{
		// No break point: only the overflowing character moves on, so that a
		// long word fills each line instead of leaving empty lines behind it.
		// A lone character wider than the width stays where it is.
		if (count < 2)
			return;
		split = count - 1;
	}

	const text_justify justify = m_lines[old_index].justify();
	const float height = m_lines[old_index].character(count - 1).style.size * m_yscale;
	start_new_line(justify, height);

	// This reference is safe to take only once the new line exists, since adding it may have moved
	// the old one.
	line &old_line = m_lines[old_index];
	std::size_t index = split;
	// Spaces at the break are skipped, but never the last character, so an overflowing space is
	// itself carried to the new line.
	while (index + 1 < count && old_line.character(index).character == ' ')
		++index;
	for (; index < count; ++index)
	{
		const positioned_char &moved = old_line.character(index);
		m_current_line->add_character(moved.character, moved.style, moved.source);
	}
	old_line.truncate(split);
}

float text_layout::actual_left()
{
	if (m_lines.empty())
		return 0.0f;
	// Starts from the full container width and takes the smallest line offset; the search stops at
	// zero or below.
	float result = 1.0f;
	for (const line &l : m_lines)
	{
		const float offset = l.xoffset();
		result = std::min(result, offset);
		if (offset <= 0.0f)
			break;
	}
	return result;
}

float text_layout::actual_width()
{
	// A negative value means the width is not cached.
	if (m_calculated_actual_width < 0.0f)
	{
		float widest = 0.0f;
		for (const line &l : m_lines)
			widest = std::max(widest, l.width());
		m_calculated_actual_width = widest;
	}
	return m_calculated_actual_width;
}

float text_layout::actual_height() const
{
	if (m_lines.empty())
		return 0.0f;
	const line &last = m_lines.back();
	return last.yoffset() + last.height();
}

bool text_layout::hit_test(float x, float y, std::size_t &start, std::size_t &span)
{
	// The point is relative to the layout's origin. The right and bottom edges are excluded, so
	// neighbouring characters do not both claim a point; a miss sets start and span to 0.
	for (const line &l : m_lines)
	{
		const float line_x = l.xoffset();
		if (y < l.yoffset() || y >= l.yoffset() + l.height() || x < line_x || x >= line_x + l.width())
			continue;
		for (const positioned_char &ch : l.characters())
		{
			const float left = line_x + ch.xoffset;
			if (x >= left && x < left + ch.xwidth)
			{
				start = ch.source.start;
				span = ch.source.span;
				return true;
			}
		}
	}
	start = 0;
	span = 0;
	return false;
}

void text_layout::restyle(std::size_t start, std::size_t span, const rgb_t *fgcolor, const rgb_t *bgcolor)
{
	for (line &l : m_lines)
	{
		for (std::size_t i = 0; i < l.character_count(); ++i)
		{
			positioned_char &ch = l.character(i);
			// Only characters lying wholly inside the byte range change. Sizes are left alone, so
			// no line has to be laid out again.
			if (ch.source.start < start || ch.source.start + ch.source.span > start + span)
				continue;
			if (fgcolor)
				ch.style.fgcolor = *fgcolor;
			if (bgcolor)
				ch.style.bgcolor = *bgcolor;
		}
	}
}

int text_layout::get_wrap_info(std::vector<int> &xstart, std::vector<int> &xend) const
{
	for (const line &l : m_lines)
	{
		if (l.character_count() == 0)
		{
			xstart.push_back(0);
			xend.push_back(0);
			continue;
		}
		const positioned_char &first = l.characters().front();
		const positioned_char &last = l.characters().back();
		xstart.push_back(int(first.source.start));
		// The end is exclusive, and the offsets are appended to whatever the vectors already hold.
		xend.push_back(int(last.source.start + last.source.span));
	}
	return int(m_lines.size());
}

void text_layout::emit(render_container &container, float x, float y)
{
	const float aspect = m_xscale / m_yscale;
	for (const line &l : m_lines)
	{
		const float line_x = x + l.xoffset();
		const float line_y = y + l.yoffset();
		for (const positioned_char &ch : l.characters())
		{
			const float char_x = line_x + ch.xoffset;
			// The background goes in before its glyph and fills the full line height, so differing
			// character sizes leave no gaps.
			if (ch.style.bgcolor.a() != 0)
				container.add_rect(char_x, line_y, char_x + ch.xwidth, line_y + l.height(), ch.style.bgcolor, BLEND_ALPHA);
			container.add_char(char_x, line_y, l.height(), aspect, ch.style.fgcolor, m_font, u16(ch.character));
		}
	}
}

float text_layout::line::xoffset() const
{
	// For a layout width of 1.0 and a line width of 0.4, the offset is 0.3 centred and 0.6
	// right-justified.
	switch (m_justify)
	{
	case text_justify::CENTER:
		return (m_layout->m_width - m_width) * 0.5f;
	case text_justify::RIGHT:
		return m_layout->m_width - m_width;
	case text_justify::LEFT:
	default:
		return 0.0f;
	}
}

void text_layout::line::add_character(char32_t ch, const char_style &style, const source_info &source)
{
	const float xwidth = m_layout->get_char_width(ch, style.size);
	// The line's width so far is the new character's offset; the line's height grows to its
	// largest character.
	m_characters.push_back(positioned_char{ ch, style, source, m_width, xwidth });
	m_width += xwidth;
	m_height = std::max(m_height, style.size * m_layout->m_yscale);
}

void text_layout::line::truncate(std::size_t position)
{
	if (position >= m_characters.size())
		return;
	// The offset of the first removed character is the width of those that remain. The height is
	// not reduced.
	m_width = m_characters[position].xoffset;
	m_characters.erase(m_characters.begin() + position, m_characters.end());
}

} // namespace ui
