// The console and error-log views.
#include "dvtext.h"

#include "debugcon.h"
#include "debugger.h"
#include "textbuf.h"

#include "machine/machine.h"

#include <algorithm>
#include <cstring>

// Draws the lines of a text buffer and decides which of them the window shows. The buffer is held
// by reference and must outlive the view. When the visible area changes, view_notify chooses
// between following the end and holding a line, whose sequence number it stores; view_update then
// derives the first row from that choice.
debug_view_textbuf::debug_view_textbuf(running_machine &machine, debug_view_type type, debug_view_osd_update_func osdupdate, void *osdprivate, text_buffer &textbuf)
	: debug_view(machine, type, osdupdate, osdprivate)
	, m_textbuf(textbuf)
{
}

void debug_view_textbuf::clear()
{
	begin_update();
	text_buffer_clear(&m_textbuf);
	m_at_bottom = true;
	m_topseq = 0;
	end_update();
}

void debug_view_textbuf::view_update()
{
	m_total.x = std::max<s32>(s32(text_buffer_max_width(&m_textbuf)), 80);
	m_total.y = s32(text_buffer_num_lines(&m_textbuf));

	// a held top line that left the buffer sends the view to the bottom
	if (!m_at_bottom && !text_buffer_get_seqnum_line(&m_textbuf, m_topseq))
		m_at_bottom = true;

	u32 curseq = m_topseq;
	if (m_at_bottom && (m_total.y > 0))
	{
		curseq = text_buffer_line_index_to_seqnum(&m_textbuf, u32(m_total.y - 1));
		if (m_total.y < m_visible.y)
			curseq -= u32(m_total.y - 1);
		else
			curseq -= u32(m_visible.y - 1);
	}
	if (m_total.y > 0)
		m_topleft.y = s32(curseq - text_buffer_line_index_to_seqnum(&m_textbuf, 0));
	else
		m_topleft.y = 0;

	debug_view_char *dest = m_viewdata.data();
	for (s32 row = 0; row < m_visible.y; ++row, ++curseq)
	{
		const char *const line = (m_total.y > 0) ? text_buffer_get_seqnum_line(&m_textbuf, curseq) : nullptr;
		s32 col = 0;
		if (line)
		{
			s32 const len = s32(std::strlen(line));
			for (s32 src = m_topleft.x; (src < len) && (col < m_visible.x); ++src, ++col, ++dest)
				*dest = debug_view_char{ u8(line[src]), 0 };
		}
		for ( ; col < m_visible.x; ++col, ++dest)
			*dest = debug_view_char{ u8(' '), 0 };
	}
}

void debug_view_textbuf::view_notify(debug_view_notification type)
{
	if (type != VIEW_NOTIFY_VISIBLE)
		return;
	s32 const rows = m_total.y;
	// With 100 lines and 20 rows, a top of 80 follows the end and 79 holds its place. A sequence
	// number is stored because row numbers shift when old lines leave the buffer.
	m_at_bottom = (m_topleft.y <= rows) && (rows <= m_topleft.y + m_visible.y);
	if (!m_at_bottom && (rows > 0))
		m_topseq = text_buffer_line_index_to_seqnum(&m_textbuf, u32(std::max(m_topleft.y, 0)));
}

debug_view_console::debug_view_console(running_machine &machine, debug_view_osd_update_func osdupdate, void *osdprivate)
	: debug_view_textbuf(machine, VIEW_TYPE_CONSOLE, osdupdate, osdprivate, *machine.debugger()->console().get_console_textbuf())
{
}

debug_view_log::debug_view_log(running_machine &machine, debug_view_osd_update_func osdupdate, void *osdprivate)
	: debug_view_textbuf(machine, VIEW_TYPE_LOG, osdupdate, osdprivate, *machine.debugger()->console().get_errorlog_textbuf())
{
}
