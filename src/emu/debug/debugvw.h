// The debug view manager: the views the debugger windows show. Made only
// while the debugger is enabled.
#ifndef VEXO_EMU_DEBUG_DEBUGVW_H
#define VEXO_EMU_DEBUG_DEBUGVW_H

#include "standin.h"

class running_machine;

class debug_view_manager
{
public:
	explicit debug_view_manager(running_machine &machine) : m_machine(machine) { emu::standin::note("debug_view_manager"); }
	debug_view_manager(const debug_view_manager &) = delete;
	debug_view_manager &operator=(const debug_view_manager &) = delete;

	running_machine &machine() const { return m_machine; }

private:
	running_machine &m_machine;
};

#endif // VEXO_EMU_DEBUG_DEBUGVW_H
