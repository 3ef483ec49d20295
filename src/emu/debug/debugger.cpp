// The debugger manager.
#include "debugger.h"

#include "debugcmd.h"
#include "debugcon.h"
#include "debugcpu.h"

#include "device/device.h"
#include "machine/machine.h"
#include "osdepend.h"
#include "video/video.h"

#include <cstdlib>

namespace {

// Builds the debugger's CPU state, console and command set for one machine and passes requests on
// to them. Once a manager is built, g_machine points at its machine, so that the exit handler,
// which gets no arguments, can reach the open traces. The destructor clears the pointer again.
running_machine *g_machine = nullptr;
bool g_atexit_registered = false;

} // anonymous namespace

debugger_manager::debugger_manager(running_machine &machine)
	: m_machine(machine)
{
	m_cpu = std::make_unique<debugger_cpu>(machine);
	m_console = std::make_unique<debugger_console>(machine);
	// The command set is handed the other two objects, so both must be made first.
	m_commands = std::make_unique<debugger_commands>(machine, *m_cpu, *m_console);

	machine.osd().init_debugger();

	// only a manager made whole is destroyed, and forgets the machine then
	g_machine = &machine;
	// Exit handlers cannot be taken back, so the flag outlives the manager and a later one adds no
	// second flush.
	if (!g_atexit_registered)
		std::atexit(debugger_flush_all_traces_on_abnormal_exit);
	g_atexit_registered = true;
}

debugger_manager::~debugger_manager()
{
	g_machine = nullptr;
	m_console.reset();
	m_cpu.reset();
	m_commands.reset();
}

void debugger_manager::debug_break()
{
	// a machine without CPUs has nothing to stop
	device_t *const visible = m_cpu->visible_cpu();
	if (visible && visible->debug())
		visible->debug()->halt_on_next_instruction("Internal breakpoint\n");
}

bool debugger_manager::within_instruction_hook() const
{
	if (!(m_machine.debug_flags & DEBUG_FLAG_ENABLED))
		return false;
	return m_cpu->within_instruction_hook();
}

void debugger_manager::refresh_display()
{
	m_machine.video().frame_update(true);
}

void debugger_flush_all_traces_on_abnormal_exit()
{
	if (g_machine && g_machine->debugger())
		g_machine->debugger()->cpu().flush_traces();
}
