// The state view.
#include "dvstate.h"

#include "device/device.h"
#include "device/diexec.h"
#include "device/distate.h"
#include "machine/machine.h"
#include "video/screen.h"

#include "strformat.h"

#include <algorithm>

namespace {

// the screens in tree order; rows exist for the first eight only
constexpr int MAX_SCREENS = 8;

} // anonymous namespace

// Finds the device's two interfaces by casting across from device_t. enumerate_sources wraps
// devices that have the state interface, so m_stateintf is set for them. m_execintf stays null for
// a device that does not execute, and view_update tests for that.
debug_view_state_source::debug_view_state_source(std::string &&name, device_t &device)
	: debug_view_source(std::move(name), &device)
	, m_stateintf(dynamic_cast<device_state_interface *>(&device))
	, m_execintf(dynamic_cast<device_execute_interface *>(&device))
{
}


debug_view_state::debug_view_state(running_machine &machine, debug_view_osd_update_func osdupdate, void *osdprivate)
	: debug_view(machine, VIEW_TYPE_STATE, osdupdate, osdprivate)
{
	enumerate_sources();
	// recompute and view_update dereference m_source without a test, so a view with no device to
	// show must fail here.
	if (m_source_list.empty())
		throw std::bad_alloc();
}

debug_view_state::~debug_view_state() = default;

void debug_view_state::enumerate_sources()
{
	m_source_list.clear();
	for (device_state_interface &state : device_interface_iterator<device_state_interface>(machine().root_device()))
	{
		device_t &device = state.device();
		m_source_list.push_back(std::unique_ptr<const debug_view_source>(
				new debug_view_state_source(util::string_format("%s '%s'", device.name(), device.tag()), device)));
	}
	if (!m_source_list.empty())
		set_source(*m_source_list.front());
}

void debug_view_state::view_notify(debug_view_notification type)
{
	// The rows belong to one device, so a new source makes them stale. The rebuild itself waits
	// for the next view_update.
	if (type == VIEW_NOTIFY_SOURCE)
		m_recompute = true;
}

// Rebuilds the rows from the current source and sizes the view from the longest symbol and the
// widest value. New rows start with both stored values at 0, and the scroll position returns to
// the top left.
void debug_view_state::recompute()
{
	const auto &source = static_cast<const debug_view_state_source &>(*m_source);
	device_state_interface &state = *source.m_stateintf;

	m_state_list.clear();
	m_state_list.emplace_back(REG_CYCLES, "cycles", 8);

	int const screens = device_type_iterator<screen_device>(machine().root_device()).count();
	if (screens == 1)
	{
		m_state_list.emplace_back(REG_BEAMX, "beamx", 4);
		m_state_list.emplace_back(REG_BEAMY, "beamy", 4);
		m_state_list.emplace_back(REG_FRAME, "frame", 6);
	}
	else
	{
		// The row index carries the screen number: beam x of screen 2 is REG_BEAMX - 2, or -14.
		// The three bases, -12, -20 and -28, lie eight apart, so a larger MAX_SCREENS would make
		// the ranges overlap unless they move too.
		for (int n = 0; (n < screens) && (n < MAX_SCREENS); ++n)
		{
			m_state_list.emplace_back(REG_BEAMX - n, util::string_format("beamx%d", n).c_str(), 4);
			m_state_list.emplace_back(REG_BEAMY - n, util::string_format("beamy%d", n).c_str(), 4);
			m_state_list.emplace_back(REG_FRAME - n, util::string_format("frame%d", n).c_str(), 6);
		}
	}

	m_state_list.emplace_back(STATE_GENERIC_FLAGS, "flags", u8(state.state_string_max_length(STATE_GENERIC_FLAGS)));
	m_state_list.emplace_back(REG_DIVIDER, "", 0);
	for (const auto &entry : state.state_entries())
	{
		if (entry->divider())
			m_state_list.emplace_back(REG_DIVIDER, "", 0);
		else if (entry->visible())
			m_state_list.emplace_back(entry->index(), entry->symbol(), u8(state.state_string_max_length(entry->index())));
	}

	std::size_t maxsym = 0, maxval = 0;
	for (const state_item &item : m_state_list)
	{
		maxsym = std::max(maxsym, item.m_symbol.size());
		maxval = std::max(maxval, std::size_t(item.m_vallen));
	}
	// With a longest symbol of 6 and a widest value of 8, the symbol ends in column 6, two spaces
	// follow, the value fills columns 9 to 16 and one space closes the line: 6 + 8 + 4 = 18
	// columns.
	m_divider = s32(maxsym) + 2;
	m_total.x = s32(maxsym + maxval) + 4;
	m_total.y = s32(m_state_list.size());
	m_topleft = debug_view_xy(0, 0);
	m_recompute = false;
}

void debug_view_state::view_update()
{
	if (m_recompute)
		recompute();

	const auto &source = static_cast<const debug_view_state_source &>(*m_source);
	device_state_interface &state = *source.m_stateintf;
	u64 const total_cycles = source.m_execintf ? source.m_execintf->total_cycles() : 0;
	// Old values move on only if the device has run since the last drawing. A redraw at the same
	// cycle count keeps the change marks instead of comparing the values with themselves.
	bool const save = total_cycles != m_last_update;

	std::vector<screen_device *> screens;
	for (screen_device &screen : device_type_iterator<screen_device>(machine().root_device()))
		screens.push_back(&screen);
	auto const screen = [&screens] (int n) { return (std::size_t(n) < screens.size()) ? screens[n] : nullptr; };

	std::string line;
	auto item = m_state_list.begin();
	// Runs to the end of the window or of the row list, whichever comes later. Rows outside the
	// window still get their update, so their change marks are right once scrolled into view.
	// Window lines past the last row are drawn blank.
	for (s32 index = 0; (index < m_topleft.y + m_visible.y) || (item != m_state_list.end()); ++index)
	{
		bool const visible = (index >= m_topleft.y) && (index < m_topleft.y + m_visible.y);
		line.clear();
		if (item != m_state_list.end())
		{
			std::string value;
			std::string symbol = item->m_symbol;
			int const reg = item->m_index;
			if (reg == REG_DIVIDER)
			{
				symbol.assign(std::size_t(m_total.x), '-');
			}
			else if (reg == REG_CYCLES)
			{
				item->update(source.m_execintf ? u64(source.m_execintf->cycles_remaining()) : 0, save);
				value = util::string_format("%-8d", int(item->m_currval));
			}
			else if ((reg <= REG_BEAMX) && (reg > REG_BEAMX - MAX_SCREENS))
			{
				// Turns the index back into a screen number: -14 gives 2. If there is no such
				// screen the lambda returns null and the row shows 0.
				screen_device *const s = screen(REG_BEAMX - reg);
				item->update(s ? u64(s->hpos()) : 0, save);
				value = util::string_format("%4d", int(item->m_currval));
			}
			else if ((reg <= REG_BEAMY) && (reg > REG_BEAMY - MAX_SCREENS))
			{
				screen_device *const s = screen(REG_BEAMY - reg);
				item->update(s ? u64(s->vpos()) : 0, save);
				value = util::string_format("%4d", int(item->m_currval));
			}
			else if ((reg <= REG_FRAME) && (reg > REG_FRAME - MAX_SCREENS))
			{
				screen_device *const s = screen(REG_FRAME - reg);
				item->update(s ? s->frame_number() : 0, save);
				value = util::string_format("%-6d", int(item->m_currval));
			}
			else
			{
				item->update(state.state_int(reg), save);
				value = state.state_string(reg);
			}

			if (visible)
			{
				// Right-aligns the symbol. The longest one gets a single leading space, and a row
				// of dashes is already wider than this and gets none.
				if (s32(symbol.size()) < m_divider - 1)
					line.assign(std::size_t(m_divider - 1) - symbol.size(), ' ');
				line += symbol;
				line += "  ";
				value.resize(item->m_vallen, ' ');
				line += value;
				line += ' ';
			}
		}

		if (visible)
		{
			debug_view_char *const dest = &m_viewdata[std::size_t(index - m_topleft.y) * std::size_t(m_visible.x)];
			u8 const attrib = ((item != m_state_list.end()) && item->changed()) ? VIEW_ATTR_CHANGED : VIEW_ATTR_PLAIN;
			s32 col = 0;
			// textcol counts in the text and col in the window, so a horizontal scroll skips the
			// start of the line.
			for (s32 textcol = m_topleft.x; (col < m_visible.x) && (textcol >= 0) && (textcol < s32(line.size())); ++textcol, ++col)
			{
				dest[col].byte = u8(line[textcol]);
				dest[col].attrib = attrib | ((textcol + 1 <= m_divider) ? VIEW_ATTR_ANCILLARY : 0);
			}
			for (; col < m_visible.x; ++col)
			{
				dest[col].byte = ' ';
				dest[col].attrib = VIEW_ATTR_PLAIN;
			}
		}

		if (item != m_state_list.end())
			++item;
	}
	m_last_update = total_cycles;
}
