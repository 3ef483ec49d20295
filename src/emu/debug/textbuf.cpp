// Text rings: a character store and a table of line starts, both circular.
#include "textbuf.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr s32 MAX_LINE_LENGTH = 250;
constexpr int PRINT_WRAP_COLUMN = 10000;

} // anonymous namespace

struct text_buffer
{
	std::unique_ptr<char[]> buffer;
	std::unique_ptr<s32[]> lineoffs;
	s32 bufsize = 0;
	s32 bufstart = 0;
	s32 bufend = 0;
	s32 linesize = 0;
	s32 linestart = 0;
	s32 lineend = 0;
	u32 linestartseq = 0;
	s32 maxwidth = 0;
};

namespace {

s32 held_lines(const text_buffer &text)
{
	s32 lines = text.lineend - text.linestart + 1;
	if (lines <= 0)
		lines += text.linesize;
	return lines;
}

s32 buffer_space(const text_buffer &text)
{
	s32 used = text.bufend - text.bufstart;
	if (used < 0)
		used += text.bufsize;
	return text.bufsize - used;
}

void drop_oldest(text_buffer &text)
{
	text.linestart = (text.linestart + 1) % text.linesize;
	++text.linestartseq;
	text.bufstart = text.lineoffs[text.linestart];
}

// Before the current line writes at pos, older lines lying there go: no
// counted line is ever overwritten, whatever one call prints.
void claim(text_buffer &text, s32 pos)
{
	const s32 current = text.lineoffs[text.lineend];
	while (held_lines(text) > 1)
	{
		// bytes from the current line's start up to the oldest line, around the ring
		s32 room = text.bufstart - current;
		if (room < 0)
			room += text.bufsize;
		if (pos - current < room)
			return;
		drop_oldest(text);
	}
}

} // anonymous namespace


text_buffer *text_buffer_alloc(u32 bytes, u32 lines)
{
	// a store must hold at least one character and its terminator
	if (bytes < 2 || lines < 1 || bytes > 0x7fffffffU || lines > 0x7fffffffU)
		return nullptr;
	std::unique_ptr<text_buffer> text(new (std::nothrow) text_buffer);
	if (!text)
		return nullptr;
	text->buffer.reset(new (std::nothrow) char[bytes]);
	text->lineoffs.reset(new (std::nothrow) s32[lines]);
	if (!text->buffer || !text->lineoffs)
		return nullptr;
	text->bufsize = s32(bytes);
	text->linesize = s32(lines);
	text_buffer_clear(text.get());
	return text.release();
}

void text_buffer_free(text_buffer *text)
{
	delete text;
}

void text_buffer_clear(text_buffer *text)
{
	text->bufstart = 0;
	text->bufend = 0;
	text->linestart = 0;
	text->lineend = 0;
	text->linestartseq = 0;
	text->maxwidth = 0;
	text->lineoffs[0] = 0;
	text->buffer[0] = 0;
}

void text_buffer_print(text_buffer *text, const char *data)
{
	text_buffer_print_wrap(text, data, PRINT_WRAP_COLUMN);
}

void text_buffer_print_wrap(text_buffer *text, const char *data, int wrapcol)
{
	text_buffer &t = *text;
	const s32 stopcol = std::min(wrapcol, int(MAX_LINE_LENGTH));

	// room for the whole call, as far as old lines can give it
	const u64 needed = u64(std::strlen(data)) + MAX_LINE_LENGTH;
	while (u64(buffer_space(t)) < needed && held_lines(t) > 1)
		drop_oldest(t);

	for (const char *scan = data; *scan; ++scan)
	{
		const char ch = *scan;
		const s32 linebegin = t.lineoffs[t.lineend];
		if (ch == '\r')
		{
			t.bufend = linebegin;
		}
		else if (ch != '\n' && t.bufend < t.bufsize - 1)
		{
			claim(t, t.bufend);
			t.buffer[t.bufend++] = ch;
		}

		const s32 length = t.bufend - linebegin;
		if (ch != '\n' && length < stopcol)
			continue;

		// end the line, at its last space when it reached the wrap column
		s32 carry_from = -1;
		if (length >= wrapcol && length > 1)
		{
			for (s32 pos = t.bufend - 1; pos > linebegin; --pos)
			{
				if (t.buffer[pos] == ' ')
				{
					t.buffer[pos] = 0;
					t.maxwidth = std::max(t.maxwidth, pos - linebegin);
					carry_from = pos + 1;
					break;
				}
			}
		}
		if (carry_from < 0)
		{
			claim(t, t.bufend);
			t.buffer[t.bufend++] = 0;
			t.maxwidth = std::max(t.maxwidth, length);
		}
		const s32 carry = (carry_from < 0) ? 0 : (t.bufend - carry_from);

		t.lineend = (t.lineend + 1) % t.linesize;
		if (t.lineend == t.linestart)
			drop_oldest(t);

		if (t.bufend + MAX_LINE_LENGTH + 1 >= t.bufsize)
		{
			// back to the start of the store, taking the carried word along
			t.lineoffs[t.lineend] = 0;
			if (held_lines(t) == 1)
				t.bufstart = 0;
			if (carry)
			{
				claim(t, carry - 1);
				std::memmove(&t.buffer[0], &t.buffer[carry_from], std::size_t(carry));
			}
			t.bufend = carry;
		}
		else
		{
			t.lineoffs[t.lineend] = (carry_from < 0) ? t.bufend : carry_from;
		}
		if (held_lines(t) == 1)
			t.bufstart = t.lineoffs[t.lineend];
	}

	claim(t, t.bufend);
	t.buffer[t.bufend] = 0;
}

u32 text_buffer_max_width(text_buffer *text)
{
	return u32(text->maxwidth);
}

u32 text_buffer_num_lines(text_buffer *text)
{
	return u32(held_lines(*text));
}

u32 text_buffer_line_index_to_seqnum(text_buffer *text, u32 index)
{
	return text->linestartseq + index;
}

const char *text_buffer_get_seqnum_line(text_buffer *text, u32 seqnum)
{
	const u32 index = seqnum - text->linestartseq;
	if (index >= u32(held_lines(*text)))
		return nullptr;
	return &text->buffer[text->lineoffs[(u32(text->linestart) + index) % u32(text->linesize)]];
}
