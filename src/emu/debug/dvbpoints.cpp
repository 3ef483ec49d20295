// The breakpoint list view.
#include "dvbpoints.h"

#include "device/device.h"
#include "device/didisasm.h"
#include "device/dimemory.h"
#include "emucore.h"
#include "machine/machine.h"

#include "strformat.h"

#include <algorithm>
#include <cstring>

// Supplies what sets the breakpoint list apart from the shared list view, along with source and
// drawing helpers. On a redraw the base view gathers the breakpoints, sorts them by the current
// column's order, turns the visible ones into lines of text and hands those to draw_row. A click
// on the header changes the order, and one on an entry ends in toggle_breakpoint. The column
// starts, the padding in breakpoint_line and the cells marked by draw_row describe one layout and
// must change together.
void pad_ostream_to_length(std::ostream &str, int len)
{
	std::streamoff const current = str.tellp();
	if (current < std::streamoff(len))
		str << std::string(std::size_t(std::streamoff(len) - current), ' ');
}

namespace debug_view_list {

void enumerate_sources(running_machine &machine, std::vector<std::unique_ptr<const debug_view_source>> &list)
{
	// Destroys the sources the list owned, so no pointer to one may be used after this.
	list.clear();
	for (device_disasm_interface &dasm : device_interface_iterator<device_disasm_interface>(machine.root_device()))
	{
		device_t &device = dasm.device();
		list.push_back(std::make_unique<debug_view_source>(util::string_format("%s '%s'", device.name(), device.tag()), &device));
	}
}

void draw_row(debug_view_char *dest, const std::string &line, int left, int width, u8 attrib, bool disabled)
{
	for (int col = 0; col < width; ++col)
	{
		int const textcol = left + col;
		bool const inside = (textcol >= 0) && (std::size_t(textcol) < line.size());
		dest[col].byte = inside ? u8(line[textcol]) : u8(' ');
		// The mark belongs to text columns, not to screen cells: with left at 3, columns 5 to 8
		// show up in cells 2 to 5.
		dest[col].attrib = attrib | ((disabled && (textcol >= 5) && (textcol <= 8)) ? VIEW_ATTR_CHANGED : 0);
	}
}

} // namespace debug_view_list

namespace {

using breakpoint = device_debug::breakpoint;

bool index_ascending(const breakpoint *a, const breakpoint *b) { return a->index() < b->index(); }
// Disabled sorts before enabled. Equal entries compare false both ways, so the stable sort leaves
// them in gathered order.
bool enabled_ascending(const breakpoint *a, const breakpoint *b) { return !a->enabled() && b->enabled(); }
bool cpu_ascending(const breakpoint *a, const breakpoint *b)
{
	return std::strcmp(a->debugInterface()->device().tag(), b->debugInterface()->device().tag()) < 0;
}
bool address_ascending(const breakpoint *a, const breakpoint *b) { return a->address() < b->address(); }
bool condition_ascending(const breakpoint *a, const breakpoint *b) { return std::strcmp(a->condition(), b->condition()) < 0; }
bool action_ascending(const breakpoint *a, const breakpoint *b) { return std::strcmp(a->action().c_str(), b->action().c_str()) < 0; }

using debug_view_list::descending;

// The view keeps a reference to this table, so it must outlive the view. Starts must rise, because
// column_at scans from the right: an x of 40 stops at 31 and picks Address.
const std::vector<debug_view_list::column<breakpoint>> s_columns{
	{ 0, "ID", &index_ascending, &descending<breakpoint, index_ascending> },
	{ 5, "En", &enabled_ascending, &descending<breakpoint, enabled_ascending> },
	{ 9, "CPU", &cpu_ascending, &descending<breakpoint, cpu_ascending> },
	{ 31, "Address", &address_ascending, &descending<breakpoint, address_ascending> },
	{ 45, "Condition", &condition_ascending, &descending<breakpoint, condition_ascending> },
	{ 63, "Action", &action_ascending, &descending<breakpoint, action_ascending> } };
constexpr int TOTAL_COLUMNS = 80;

std::string breakpoint_line(const breakpoint &bp)
{
	using debug_view_list::pad_to;
	device_t &device = bp.debugInterface()->device();
	device_memory_interface *memory;
	// The order of the tests matters: memory is read only after interface() has succeeded. Without
	// a program space, addresses get 8 digits.
	int const digits = (device.interface(memory) && memory->has_space(AS_PROGRAM)) ? memory->space(AS_PROGRAM).logaddrchars() : 8;

	std::string line = util::string_format("%2X", bp.index());
	pad_to(line, 5);
	line += bp.enabled() ? 'X' : 'O';
	pad_to(line, 9);
	// pad_to never cuts, so a tag longer than 22 characters pushes the address past column 31.
	line += device.tag();
	pad_to(line, 31);
	line += util::string_format("%0*X", digits, bp.address());
	pad_to(line, 45);
	if (std::strcmp(bp.condition(), "1") != 0)
		line += bp.condition();
	pad_to(line, 63);
	line += bp.action();
	pad_to(line, TOTAL_COLUMNS);
	return line;
}

// every device's breakpoints, newest first within a device
void gather_breakpoints(const std::vector<std::unique_ptr<const debug_view_source>> &sources, std::vector<const breakpoint *> &entries)
{
	for (const auto &source : sources)
	{
		if (device_debug *const debug = source->device()->debug())
		{
			for (const breakpoint *bp = debug->breakpoint_first(); bp; bp = bp->next())
				entries.push_back(bp);
		}
	}
}

// the instruction hook tests it at once; the disassembly views mark it
void toggle_breakpoint(running_machine &machine, const breakpoint &bp)
{
	bp.debugInterface()->breakpoint_enable(bp.index(), !bp.enabled());
	// Only the disassembly views are asked here; the list redraws itself through the bracket in
	// view_click.
	machine.debug_view()->update_all(VIEW_TYPE_DISASSEMBLY);
}

} // anonymous namespace


debug_view_breakpoints::debug_view_breakpoints(running_machine &machine, debug_view_osd_update_func osdupdate, void *osdprivate)
	: list_view(machine, VIEW_TYPE_BREAKPOINTS, osdupdate, osdprivate, s_columns, TOTAL_COLUMNS, &gather_breakpoints, &breakpoint_line, &toggle_breakpoint)
{
}

debug_view_breakpoints::~debug_view_breakpoints() = default;
