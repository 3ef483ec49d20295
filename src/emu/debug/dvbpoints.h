// The breakpoint list view, and what it shares with the watchpoint list:
// columns with sort markers and click ranges, and the drawing of rows.
#ifndef VEXO_EMU_DEBUG_DVBPOINTS_H
#define VEXO_EMU_DEBUG_DVBPOINTS_H

#include "debugcpu.h"
#include "debugvw.h"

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

// The whole window: the header on the first visible row whatever the top
// row, then the entries from the top row on, then blank rows.
template <typename Record, typename Entry, typename Line>
void draw(debug_view_char *dest, debug_view_xy visible, debug_view_xy topleft, const std::vector<column<Record>> &columns,
		int end, sort_func<Record> current, const std::vector<Entry *> &entries, Line &&line)
{
	if (visible.y < 1)
		return;
	draw_row(dest, header(columns, end, current), topleft.x, visible.x, VIEW_ATTR_ANCILLARY, false);
	for (int row = 1; row < visible.y; ++row)
	{
		dest += visible.x;
		s64 const index = s64(topleft.y) + row - 1;
		if ((index >= 0) && (index < s64(entries.size())))
			draw_row(dest, line(*entries[index]), topleft.x, visible.x, VIEW_ATTR_PLAIN, !entries[index]->enabled());
		else
			draw_row(dest, std::string(), topleft.x, visible.x, VIEW_ATTR_PLAIN, false);
	}
}

// A click on the title row (the top row) picks a new order and gives null;
// on an entry's row, that entry; on a row past the last one, null with
// past set.
template <typename Record, typename Entry>
Entry *click(debug_view_xy pos, debug_view_xy topleft, const std::vector<column<Record>> &columns, int end,
		sort_func<Record> &current, const std::vector<Entry *> &entries, bool &past)
{
	past = false;
	if (pos.y == topleft.y)
	{
		if (const column<Record> *const clicked = column_at(columns, end, pos.x))
			current = (current == clicked->ascending) ? clicked->descending : clicked->ascending;
		return nullptr;
	}
	s64 const index = s64(pos.y) - 1;
	if ((index < 0) || (index >= s64(entries.size())))
	{
		past = true;
		return nullptr;
	}
	return entries[index];
}

} // namespace debug_view_list


class debug_view_breakpoints : public debug_view
{
public:
	debug_view_breakpoints(running_machine &machine, debug_view_osd_update_func osdupdate, void *osdprivate);
	virtual ~debug_view_breakpoints();

protected:
	virtual void view_update() override;
	virtual void view_click(const int button, const debug_view_xy &pos) override;

private:
	using record = device_debug::breakpoint;

	void gather_breakpoints();

	debug_view_list::sort_func<record> m_sortType;
	std::vector<const record *> m_buffer;
};

#endif // VEXO_EMU_DEBUG_DVBPOINTS_H
