// The debug view framework.
#include "debugvw.h"

#include "dvbpoints.h"
#include "dvdisasm.h"
#include "dvmemory.h"
#include "dvstate.h"
#include "dvtext.h"
#include "dvwpoints.h"

#include "emucore.h"

#include <algorithm>

//**************************************************************************
//  VIEWS
//**************************************************************************

debug_view::debug_view(running_machine &machine, debug_view_type type, debug_view_osd_update_func osdupdate, void *osdprivate)
	: m_viewdata(std::size_t(m_visible.x) * std::size_t(m_visible.y))
	, m_type(type)
	, m_osdupdate(osdupdate)
	, m_osdprivate(osdprivate)
	, m_machine(machine)
{
}

debug_view::~debug_view() = default;

// Redraws happen only as the outermost begin/end pair closes, so several changes made inside one
// pair cost a single redraw. A call with no update open returns before the level could drop below
// zero.
void debug_view::end_update()
{
	if (!m_update_level)
		return;
	// the level drops even when a view's update throws
	struct leave
	{
		u8 &level;
		~leave() { --level; }
	} const guard{ m_update_level };

	// The level stays at 1 while the loop runs, so a pair opened from within view_update() returns
	// here instead of recursing.
	if (m_update_level != 1)
		return;
	while (m_update_pending)
	{
		// Cleared ahead of view_update(), so that a change made during the redraw sets it again
		// and brings another pass.
		m_update_pending = false;
		m_osd_update_pending = true;
		// A negative dimension counts as zero: 80 by 25 gives 2000 cells, -1 by 25 gives none.
		m_viewdata.resize(std::size_t(std::max(m_visible.x, 0)) * std::size_t(std::max(m_visible.y, 0)));
		view_update();
	}
}

// Setting an equal value neither notifies nor redraws. The notification comes after the store, so
// view_notify() sees the new value, and before end_update(), so whatever else it adjusts is part
// of the same redraw.
template <typename T>
void debug_view::change(T &field, const T &value, debug_view_notification notification)
{
	if (field == value)
		return;
	begin_update();
	field = value;
	m_update_pending = true;
	view_notify(notification);
	end_update();
}

void debug_view::set_visible_size(debug_view_xy size)
{
	change(m_visible, size, VIEW_NOTIFY_VISIBLE);
}

void debug_view::set_visible_position(debug_view_xy pos)
{
	change(m_topleft, pos, VIEW_NOTIFY_VISIBLE);
}

void debug_view::set_cursor_position(debug_view_xy pos)
{
	change(m_cursor, pos, VIEW_NOTIFY_CURSOR);
}

void debug_view::set_cursor_visible(bool visible)
{
	change(m_cursor_visible, visible, VIEW_NOTIFY_CURSOR);
}

void debug_view::set_source(const debug_view_source &source)
{
	change(m_source, &source, VIEW_NOTIFY_SOURCE);
}

// A device that no source belongs to gets the first source.
const debug_view_source *debug_view::source_for_device(device_t *device) const
{
	for (const auto &source : m_source_list)
	{
		if (source->device() == device)
			return source.get();
	}
	return first_source();
}

// the cursor ends in the second-to-last visible column or row, not the last
// in 64 bits: a cursor on the last of 2^31 rows is past what an int adds up to
void debug_view::adjust_visible_x_for_cursor()
{
	// With 80 columns from 0, a cursor at 78 leaves the view alone; at 79 the left edge becomes 79
	// - 80 + 2 = 1, which puts the cursor in the 79th of the 80 columns.
	if (m_cursor.x < m_topleft.x)
		m_topleft.x = m_cursor.x;
	else if (s64(m_cursor.x) >= s64(m_topleft.x) + m_visible.x - 1)
		m_topleft.x = s32(std::max<s64>(s64(m_cursor.x) - m_visible.x + 2, 0));
}

void debug_view::adjust_visible_y_for_cursor()
{
	if (m_cursor.y < m_topleft.y)
		m_topleft.y = m_cursor.y;
	else if (s64(m_cursor.y) >= s64(m_topleft.y) + m_visible.y - 1)
		m_topleft.y = s32(std::max<s64>(s64(m_cursor.y) - m_visible.y + 2, 0));
}

void debug_view::flush_osd_updates()
{
	// However many redraws came since the last flush, the callback runs once.
	if (m_osd_update_pending && m_osdupdate)
		m_osdupdate(*this, m_osdprivate);
	m_osd_update_pending = false;
}


//**************************************************************************
//  MANAGER
//**************************************************************************

debug_view_manager::debug_view_manager(running_machine &machine)
	: m_machine(machine)
{
}

debug_view_manager::~debug_view_manager()
{
	while (m_viewlist)
	{
		debug_view *const view = m_viewlist;
		m_viewlist = view->m_next;
		delete view;
	}
}

// The manager owns the view; the pointer holds until free_view() or the manager's destruction.
// VIEW_TYPE_NONE has no case and throws.
debug_view *debug_view_manager::alloc_view(debug_view_type type, debug_view_osd_update_func osdupdate, void *osdprivate)
{
	switch (type)
	{
	case VIEW_TYPE_CONSOLE:
		return append_view(std::make_unique<debug_view_console>(m_machine, osdupdate, osdprivate));
	case VIEW_TYPE_STATE:
		return append_view(std::make_unique<debug_view_state>(m_machine, osdupdate, osdprivate));
	case VIEW_TYPE_DISASSEMBLY:
		return append_view(std::make_unique<debug_view_disasm>(m_machine, osdupdate, osdprivate));
	case VIEW_TYPE_MEMORY:
		return append_view(std::make_unique<debug_view_memory>(m_machine, osdupdate, osdprivate));
	case VIEW_TYPE_LOG:
		return append_view(std::make_unique<debug_view_log>(m_machine, osdupdate, osdprivate));
	case VIEW_TYPE_BREAKPOINTS:
		return append_view(std::make_unique<debug_view_breakpoints>(m_machine, osdupdate, osdprivate));
	case VIEW_TYPE_WATCHPOINTS:
		return append_view(std::make_unique<debug_view_watchpoints>(m_machine, osdupdate, osdprivate));
	default:
		throw emu_fatalerror("Attempt to create invalid debug view type %d\n", int(type));
	}
}

debug_view *debug_view_manager::append_view(std::unique_ptr<debug_view> &&view)
{
	// Walking the links rather than the views lets an empty list take the same path, and keeps
	// views in creation order.
	debug_view **tail = &m_viewlist;
	while (*tail)
		tail = &(*tail)->m_next;
	*tail = view.release();
	return *tail;
}

// A view that is not in the list is left untouched.
void debug_view_manager::free_view(debug_view &view)
{
	for (debug_view **link = &m_viewlist; *link; link = &(*link)->m_next)
	{
		if (*link == &view)
		{
			*link = view.m_next;
			delete &view;
			return;
		}
	}
}

// With matching false the type is the one to leave out: VIEW_TYPE_MEMORY and false update all
// views but the memory ones. VIEW_TYPE_NONE selects every view, whatever matching says.
void debug_view_manager::update_selected(debug_view_type type, bool matching)
{
	for (debug_view *view = m_viewlist; view; view = view->m_next)
	{
		if (type != VIEW_TYPE_NONE && (view->type() == type) != matching)
			continue;
		if (m_hold)
		{
			// Only marked here; release_updates() redraws it once the last hold goes.
			view->m_update_pending = true;
			continue;
		}
		view->begin_update();
		view->m_update_pending = true;
		view->end_update();
	}
}

void debug_view_manager::release_updates()
{
	// Holds nest: of two, the first release only counts down to 1. A release without a hold
	// changes nothing.
	if (!m_hold || --m_hold)
		return;
	// the views of now: one freed while held is gone from the list
	for (debug_view *view = m_viewlist; view; view = view->m_next)
	{
		if (!view->m_update_pending)
			continue;
		// The pending flag is already set, so an empty pair is enough to trigger the redraw.
		view->begin_update();
		view->end_update();
	}
}

void debug_view_manager::flush_osd_updates()
{
	for (debug_view *view = m_viewlist; view; view = view->m_next)
		view->flush_osd_updates();
}


//**************************************************************************
//  EXPRESSIONS
//**************************************************************************

debug_view_expression::debug_view_expression(running_machine &machine)
	: m_machine(machine)
{
}

// Without a context of its own the expression has no table until the
// debugger's global one is handed to it.
void debug_view_expression::set_context(symbol_table *context)
{
	m_parsed.set_symbols(context);
	// The same text may resolve differently against other symbols, so it must be parsed again.
	m_dirty = true;
}

// True when the text or context was marked dirty, even if the value comes out the same, or when
// the value differs from the last one.
bool debug_view_expression::recompute()
{
	bool changed = m_dirty;
	if (m_dirty)
	{
		// a text that does not parse leaves the previous one computing
		const std::string previous(m_parsed.original_string());
		try
		{
			m_parsed.parse(m_string.c_str());
		}
		catch (const expression_error &)
		{
			try
			{
				m_parsed.parse(previous.c_str());
			}
			catch (const expression_error &)
			{
				// nor does the previous one under a new context: keep the result
			}
		}
	}

	if (!m_parsed.is_empty())
	{
		try
		{
			// Evaluated on every call, not just after a parse, since the symbols' values can move
			// under an unchanged text. If evaluation throws, the last result stands.
			const u64 result = m_parsed.execute_tokens();
			if (result != m_result)
			{
				m_result = result;
				changed = true;
			}
		}
		catch (const expression_error &)
		{
		}
	}
	// Dropped after a failed parse too, so a bad text is not tried again until something marks the
	// expression dirty.
	m_dirty = false;
	return changed;
}
