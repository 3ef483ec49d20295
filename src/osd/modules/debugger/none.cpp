// The two debugger modules that show nothing: "none", which lets a stopped
// machine run on at once, and "windows", which this host never offers.
#include "debugmodules.h"

#include "osdmodkinds.h"

#include "debug/debugcpu.h"
#include "debug/debugger.h"
#include "machine/emuopts.h"
#include "machine/machine.h"

#include "osdcore.h"

namespace {

class debug_none : public osd_module, public debug_module
{
public:
	debug_none() : osd_module("debugger", "none") { }

	int init(const osd_options &) override { return 0; }

	void init_debugger(running_machine &machine) override
	{
		m_machine = &machine;
		// a console script runs at a stop, and this module never stays stopped
		const char *const script = machine.options().value(OPTION_DEBUGSCRIPT);
		if (script && *script)
			osd_printf_error("The debug script %s is not run: it needs a debugger module that stops (-debugger qt, imgui or gdbstub), not \"none\"\n", script);
	}

	// every stop ends at its first pass: breakpoints still stop the machine,
	// and it resumes at once
	void wait_for_debugger(device_t &, bool) override
	{
		if (!m_machine || !m_machine->debugger())
			return;
		device_t *const cpu = m_machine->debugger()->cpu().visible_cpu();
		if (cpu && cpu->debug())
			cpu->debug()->go();
	}

	void debugger_update() override { }

private:
	running_machine *m_machine = nullptr;
};

class debugger_windows : public osd_module
{
public:
	debugger_windows() : osd_module("debugger", "windows") { }

	bool probe() override { return false; }
	int init(const osd_options &) override { return -1; }
};

} // anonymous namespace

const osd_module_creator DEBUG_WINDOWS = &module_creator<debugger_windows>;
const osd_module_creator DEBUG_NONE = &module_creator<debug_none>;
