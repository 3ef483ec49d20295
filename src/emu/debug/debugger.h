// The debugger manager: the debugger's CPU-side state and its console. Made
// only while the debugger is enabled.
#ifndef VEXO_EMU_DEBUG_DEBUGGER_H
#define VEXO_EMU_DEBUG_DEBUGGER_H

#include "standin.h"

class running_machine;

// the debugger's global execution state
class debugger_cpu
{
public:
	// There are no comments to keep yet.
	void comment_save() { emu::standin::note("debugger_cpu::comment_save"); }
};

class debugger_manager
{
public:
	explicit debugger_manager(running_machine &machine) : m_machine(machine) { emu::standin::note("debugger_manager"); }
	debugger_manager(const debugger_manager &) = delete;
	debugger_manager &operator=(const debugger_manager &) = delete;

	running_machine &machine() const { return m_machine; }
	debugger_cpu &cpu() { return m_cpu; }

	void debug_break() { emu::standin::note("debugger_manager::debug_break"); }
	// true while stopped at an instruction; nothing stops yet
	bool within_instruction_hook() const { return false; }

private:
	running_machine &m_machine;
	debugger_cpu m_cpu;
};

#endif // VEXO_EMU_DEBUG_DEBUGGER_H
