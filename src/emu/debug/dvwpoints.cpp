// The watchpoint list view.
#include "dvwpoints.h"

#include "device/device.h"
#include "machine/machine.h"
#include "memory/emumem.h"

#include "strformat.h"

#include <algorithm>
#include <cstring>

namespace {

using watchpoint = device_debug::watchpoint;

bool index_ascending(const watchpoint *a, const watchpoint *b) { return a->index() < b->index(); }
// Disabled entries sort before enabled ones. Two in the same state must compare as equal, since
// sorting needs a strict order.
bool enabled_ascending(const watchpoint *a, const watchpoint *b) { return !a->enabled() && b->enabled(); }
bool cpu_ascending(const watchpoint *a, const watchpoint *b)
{
	return std::strcmp(a->debugInterface()->device().tag(), b->debugInterface()->device().tag()) < 0;
}
bool space_ascending(const watchpoint *a, const watchpoint *b) { return std::strcmp(a->space().name(), b->space().name()) < 0; }
bool address_ascending(const watchpoint *a, const watchpoint *b) { return a->address() < b->address(); }
// Orders by the numeric type, which the table in watchpoint_line reads as unknown, read, write,
// then both.
bool type_ascending(const watchpoint *a, const watchpoint *b) { return u32(a->type()) < u32(b->type()); }
bool condition_ascending(const watchpoint *a, const watchpoint *b) { return std::strcmp(a->condition(), b->condition()) < 0; }
bool action_ascending(const watchpoint *a, const watchpoint *b) { return a->action() < b->action(); }

using debug_view_list::descending;

// The number that opens each row is the column where its heading starts. watchpoint_line pads to
// the same positions, 5, 9, 31, 42, 60, 67 and 86, so both must change together or the text drifts
// away from its heading.
const std::vector<debug_view_list::column<watchpoint>> s_columns{
	{ 0, "ID", &index_ascending, &descending<watchpoint, index_ascending> },
	{ 5, "En", &enabled_ascending, &descending<watchpoint, enabled_ascending> },
	{ 9, "CPU", &cpu_ascending, &descending<watchpoint, cpu_ascending> },
	{ 31, "Space", &space_ascending, &descending<watchpoint, space_ascending> },
	{ 42, "Addresses", &address_ascending, &descending<watchpoint, address_ascending> },
	{ 60, "Type", &type_ascending, &descending<watchpoint, type_ascending> },
	{ 67, "Condition", &condition_ascending, &descending<watchpoint, condition_ascending> },
	{ 86, "Action", &action_ascending, &descending<watchpoint, action_ascending> } };
constexpr int TOTAL_COLUMNS = 100;

std::string watchpoint_line(const watchpoint &wp)
{
	using debug_view_list::pad_to;
	static const char *const s_types[4] = { "unkn ", "read ", "write", "r/w  " };
	int const digits = wp.space().addrchars();

	std::string line = util::string_format("%2X", wp.index());
	pad_to(line, 5);
	line += wp.enabled() ? 'X' : 'O';
	pad_to(line, 9);
	line += wp.debugInterface()->device().tag();
	pad_to(line, 31);
	line += wp.space().name();
	pad_to(line, 42);
	// The range shows the last address covered, not the one after it: address 1000 with length 4
	// and four digits gives 1000-1003.
	line += util::string_format("%0*X-%0*X", digits, wp.address(), digits, u32(wp.address() + wp.length() - 1));
	pad_to(line, 60);
	// The mask keeps the index within the four texts whatever the type holds.
	line += s_types[u32(wp.type()) & 3];
	pad_to(line, 67);
	// A condition of "1" is constantly true, so its column stays blank.
	if (std::strcmp(wp.condition(), "1") != 0)
		line += wp.condition();
	pad_to(line, 86);
	line += wp.action();
	pad_to(line, TOTAL_COLUMNS);
	return line;
}

// every device's watchpoints, space by space in creation order
void gather_watchpoints(const std::vector<std::unique_ptr<const debug_view_source>> &sources, std::vector<watchpoint *> &entries)
{
	for (const auto &source : sources)
	{
		// A null pointer here fails the loop test, so the device adds nothing.
		device_debug *const debug = source->device()->debug();
		for (int spacenum = 0; debug && (spacenum < debug->watchpoint_space_count()); ++spacenum)
		{
			// The list borrows these pointers while the device keeps ownership, so an entry must
			// not be used after its watchpoint is gone.
			for (const auto &wp : debug->watchpoint_vector(spacenum))
				entries.push_back(wp.get());
		}
	}
}

// its taps go or come back with it
void toggle_watchpoint(running_machine &, watchpoint &wp)
{
	wp.setEnabled(!wp.enabled());
}

} // anonymous namespace


// Hands list_view the columns and the three functions it calls to gather, print and toggle
// entries.
debug_view_watchpoints::debug_view_watchpoints(running_machine &machine, debug_view_osd_update_func osdupdate, void *osdprivate)
	: list_view(machine, VIEW_TYPE_WATCHPOINTS, osdupdate, osdprivate, s_columns, TOTAL_COLUMNS, &gather_watchpoints, &watchpoint_line, &toggle_watchpoint)
{
}

debug_view_watchpoints::~debug_view_watchpoints() = default;
