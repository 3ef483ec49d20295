// The watchpoint list view: every watchpoint of every device with a
// disassembler, sorted by a column, toggled by a click on its row.
#ifndef VEXO_EMU_DEBUG_DVWPOINTS_H
#define VEXO_EMU_DEBUG_DVWPOINTS_H

#include "dvbpoints.h"

class debug_view_watchpoints : public debug_view
{
public:
	debug_view_watchpoints(running_machine &machine, debug_view_osd_update_func osdupdate, void *osdprivate);
	virtual ~debug_view_watchpoints();

protected:
	virtual void view_update() override;
	virtual void view_click(const int button, const debug_view_xy &pos) override;

private:
	using record = device_debug::watchpoint;

	void gather_watchpoints();

	debug_view_list::sort_func<record> m_sortType;
	std::vector<record *> m_buffer;
};

#endif // VEXO_EMU_DEBUG_DVWPOINTS_H
