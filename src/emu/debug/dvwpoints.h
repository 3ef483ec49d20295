// The watchpoint list view: every watchpoint of every device with a
// disassembler, sorted by a column, toggled by a click on its row.
#ifndef VEXO_EMU_DEBUG_DVWPOINTS_H
#define VEXO_EMU_DEBUG_DVWPOINTS_H

#include "dvbpoints.h"

class debug_view_watchpoints : public debug_view_list::list_view<device_debug::watchpoint, device_debug::watchpoint>
{
public:
	debug_view_watchpoints(running_machine &machine, debug_view_osd_update_func osdupdate, void *osdprivate);
	virtual ~debug_view_watchpoints();
};

#endif // VEXO_EMU_DEBUG_DVWPOINTS_H
