// The breakpoint list view, and what it shares with the watchpoint list:
// columns with sort markers and click ranges, and the drawing of rows.
#ifndef VEXO_EMU_DEBUG_DVBPOINTS_H
#define VEXO_EMU_DEBUG_DVBPOINTS_H

#include "debugcpu.h"
#include "debugvw.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// spaces up to the column when the stream has not reached it
void pad_ostream_to_length(std::ostream &str, int len);

namespace debug_view_list {

template <typename Record>
using sort_func = bool (*)(const Record *, const Record *);

// one column: where it starts, its title and its two orders
template <typename Record>
struct column
{
	int start;
	const char *title;
	sort_func<Record> ascending;
	sort_func<Record> descending;
};

// the same test with its arguments swapped
template <typename Record, bool (*Ascending)(const Record *, const Record *)>
bool descending(const Record *a, const Record *b) { return Ascending(b, a); }

// The devices the lists gather from: every one with a disassembler.
void enumerate_sources(running_machine &machine, std::vector<std::unique_ptr<const debug_view_source>> &list);

// spaces up to the column when the text has not reached it
inline void pad_to(std::string &text, int column)
{
	if (text.size() < std::size_t(column))
		text.append(std::size_t(column) - text.size(), ' ');
}

// The titles with their markers, each padded to the next column and the last to the end.
template <typename Record>
std::string header(const std::vector<column<Record>> &columns, int end, sort_func<Record> current)
{
	std::string text;
	for (std::size_t i = 0; i < columns.size(); ++i)
	{
		text += columns[i].title;
		if (current == columns[i].ascending)
			text += '\\';
		else if (current == columns[i].descending)
			text += '/';
		pad_to(text, (i + 1 < columns.size()) ? columns[i + 1].start : end);
	}
	return text;
}

// The column whose click range holds x (the first one reaching left of its
// start), or none from the end on.
template <typename Record>
const column<Record> *column_at(const std::vector<column<Record>> &columns, int end, int x)
{
	if (x >= end)
		return nullptr;
	for (std::size_t i = columns.size(); i-- > 1; )
	{
		if (x >= columns[i].start)
			return &columns[i];
	}
	return &columns.front();
}

// One visible row from the view's left column on; the En cells (5-8) of a
// disabled entry are marked changed.
void draw_row(debug_view_char *dest, const std::string &line, int left, int width, u8 attrib, bool disabled);

// The view both lists are: the sources, the gathering of entries sorted by
// the current column, the window drawn from them, and the clicks. What
// differs comes in as functions: how entries are gathered, the line of an
// entry and what a click on an entry's row does.
template <typename Record, typename Entry>
class list_view : public debug_view
{
public:
	using gather_func = void (*)(const std::vector<std::unique_ptr<const debug_view_source>> &sources, std::vector<Entry *> &entries);
	using line_func = std::string (*)(const Record &entry);
	using toggle_func = void (*)(running_machine &machine, Entry &entry);

protected:
	list_view(running_machine &machine, debug_view_type type, debug_view_osd_update_func osdupdate, void *osdprivate,
			const std::vector<column<Record>> &columns, int end, gather_func gather, line_func line, toggle_func toggle)
		: debug_view(machine, type, osdupdate, osdprivate)
		, m_columns(columns)
		, m_end(end)
		, m_gather(gather)
		, m_line(line)
		, m_toggle(toggle)
		, m_sortType(columns.front().ascending)
	{
		enumerate_sources(machine, m_source_list);
		if (m_source_list.empty())
			throw std::bad_alloc();
		set_source(*m_source_list.front());
	}

	void gather()
	{
		m_buffer.clear();
		m_gather(m_source_list, m_buffer);
		std::stable_sort(m_buffer.begin(), m_buffer.end(), m_sortType);
	}

	// the header on the first visible row whatever the top row, then the
	// entries from the top row on, then blank rows
	virtual void view_update() override
	{
		gather();
		m_total.x = m_end;
		m_total.y = std::max<s32>(s32(m_buffer.size()) + 1, 10);
		if (m_visible.y < 1)
			return;
		debug_view_char *dest = m_viewdata.data();
		draw_row(dest, header(m_columns, m_end, m_sortType), m_topleft.x, m_visible.x, VIEW_ATTR_ANCILLARY, false);
		for (int row = 1; row < m_visible.y; ++row)
		{
			dest += m_visible.x;
			s64 const index = s64(m_topleft.y) + row - 1;
			if ((index >= 0) && (index < s64(m_buffer.size())))
				draw_row(dest, m_line(*m_buffer[index]), m_topleft.x, m_visible.x, VIEW_ATTR_PLAIN, !m_buffer[index]->enabled());
			else
				draw_row(dest, std::string(), m_topleft.x, m_visible.x, VIEW_ATTR_PLAIN, false);
		}
	}

	// The top row is the header: a click there picks the order. A click on
	// an entry's row, the entry drawn there, toggles it; one past the last
	// entry does nothing at all.
	virtual void view_click(const int, const debug_view_xy &pos) override
	{
		if (pos.y == m_topleft.y)
		{
			if (const column<Record> *const clicked = column_at(m_columns, m_end, pos.x))
				m_sortType = (m_sortType == clicked->ascending) ? clicked->descending : clicked->ascending;
		}
		else
		{
			gather();
			s64 const index = s64(pos.y) - 1;
			if ((index < 0) || (index >= s64(m_buffer.size())))
				return;
			m_toggle(machine(), *m_buffer[index]);
		}
		begin_update();
		m_update_pending = true;
		end_update();
	}

private:
	const std::vector<column<Record>> &m_columns;
	int m_end;
	gather_func m_gather;
	line_func m_line;
	toggle_func m_toggle;
	sort_func<Record> m_sortType;
	std::vector<Entry *> m_buffer;
};

} // namespace debug_view_list


class debug_view_breakpoints : public debug_view_list::list_view<device_debug::breakpoint, const device_debug::breakpoint>
{
public:
	debug_view_breakpoints(running_machine &machine, debug_view_osd_update_func osdupdate, void *osdprivate);
	virtual ~debug_view_breakpoints();
};

#endif // VEXO_EMU_DEBUG_DVBPOINTS_H
