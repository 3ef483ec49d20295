// The console's execution, machine state, breakpoint, watchpoint and
// registerpoint commands.
#include "debugcmd.h"

#include "debugcon.h"
#include "debugcpu.h"
#include "express.h"

#include "device.h"
#include "dimemory.h"
#include "machine.h"

namespace {

// the visible CPU while it has a debug state
device_t *cpu_from_param(debugger_cpu &cpu, debugger_console &console)
{
	device_t *const device = cpu.visible_cpu();
	if (!device || !device->debug())
		console.printf("No CPU to control\n");
	return (device && device->debug()) ? device : nullptr;
}

} // anonymous namespace

void debugger_commands::execute_go(int, const std::vector<std::string> &params)
{
	u64 address = ~u64(0);
	if (!params.empty() && !validate_number_parameter(params[0], address))
		return;
	if (device_t *const device = cpu_from_param(m_cpu, m_console))
		device->debug()->go(offs_t(address));
}

void debugger_commands::execute_step(int, const std::vector<std::string> &params)
{
	u64 steps = 1;
	if (!params.empty() && !validate_number_parameter(params[0], steps))
		return;
	if (device_t *const device = cpu_from_param(m_cpu, m_console))
		device->debug()->single_step(int(steps));
}

void debugger_commands::execute_over(int, const std::vector<std::string> &params)
{
	u64 steps = 1;
	if (!params.empty() && !validate_number_parameter(params[0], steps))
		return;
	if (device_t *const device = cpu_from_param(m_cpu, m_console))
		device->debug()->single_step_over(int(steps));
}

void debugger_commands::execute_out(int, const std::vector<std::string> &)
{
	if (device_t *const device = cpu_from_param(m_cpu, m_console))
		device->debug()->single_step_out();
}

void debugger_commands::execute_bpset(int, const std::vector<std::string> &params)
{
	u64 address;
	if (!validate_number_parameter(params[0], address))
		return;
	device_t *const device = cpu_from_param(m_cpu, m_console);
	if (!device)
		return;
	try
	{
		const char *const condition = (params.size() > 1) ? params[1].c_str() : nullptr;
		const char *const action = (params.size() > 2) ? params[2].c_str() : nullptr;
		int const bpnum = device->debug()->breakpoint_set(offs_t(address), condition, action);
		m_console.printf("Breakpoint %X set\n", bpnum);
	}
	catch (const expression_error &err)
	{
		m_console.printf("Error in condition: %s\n", err.code_string());
	}
}

void debugger_commands::execute_bpclear(int, const std::vector<std::string> &params)
{
	u64 index;
	if (params.empty() || !validate_number_parameter(params[0], index))
		return;
	for (device_t &device : device_iterator(m_machine.root_device()))
	{
		if (device.debug() && device.debug()->breakpoint_clear(int(index)))
		{
			m_console.printf("Breakpoint %X cleared\n", int(index));
			return;
		}
	}
	m_console.printf("Invalid breakpoint number %X\n", int(index));
}

// address, type (r, w or rw) and length in the program space
void debugger_commands::execute_wpset(int, const std::vector<std::string> &params)
{
	u64 address, length;
	if (!validate_number_parameter(params[0], address) || !validate_number_parameter(params[2], length))
		return;
	read_or_write type;
	if (params[1] == "r")
		type = read_or_write::READ;
	else if (params[1] == "w")
		type = read_or_write::WRITE;
	else if ((params[1] == "rw") || (params[1] == "wr"))
		type = read_or_write::READWRITE;
	else
	{
		m_console.printf("Invalid watchpoint type: expected r, w, or rw\n");
		return;
	}
	device_t *const device = cpu_from_param(m_cpu, m_console);
	if (!device)
		return;
	device_memory_interface *memory;
	if (!device->interface(memory) || !memory->has_space(AS_PROGRAM))
	{
		m_console.printf("No program space to watch\n");
		return;
	}
	try
	{
		const char *const condition = (params.size() > 3) ? params[3].c_str() : nullptr;
		const char *const action = (params.size() > 4) ? params[4].c_str() : nullptr;
		int const wpnum = device->debug()->watchpoint_set(memory->space(AS_PROGRAM), type, offs_t(address), offs_t(length), condition, action);
		m_console.printf("Watchpoint %X set\n", wpnum);
	}
	catch (const expression_error &err)
	{
		m_console.printf("Error in condition: %s\n", err.code_string());
	}
}

void debugger_commands::execute_rpset(int, const std::vector<std::string> &params)
{
	device_t *const device = cpu_from_param(m_cpu, m_console);
	if (!device)
		return;
	try
	{
		const char *const action = (params.size() > 1) ? params[1].c_str() : nullptr;
		int const rpnum = device->debug()->registerpoint_set(params[0].c_str(), action);
		m_console.printf("Registerpoint %X set\n", rpnum);
	}
	catch (const expression_error &err)
	{
		m_console.printf("Error in condition: %s\n", err.code_string());
	}
}

void debugger_commands::execute_go_vblank(int, const std::vector<std::string> &) { }
void debugger_commands::execute_go_interrupt(int, const std::vector<std::string> &) { }
void debugger_commands::execute_go_exception(int, const std::vector<std::string> &) { }
void debugger_commands::execute_go_time(int, const std::vector<std::string> &) { }
void debugger_commands::execute_go_privilege(int, const std::vector<std::string> &) { }
void debugger_commands::execute_next(int, const std::vector<std::string> &) { }
void debugger_commands::execute_focus(int, const std::vector<std::string> &) { }
void debugger_commands::execute_ignore(int, const std::vector<std::string> &) { }
void debugger_commands::execute_observe(int, const std::vector<std::string> &) { }
void debugger_commands::execute_suspend(int, const std::vector<std::string> &) { }
void debugger_commands::execute_resume(int, const std::vector<std::string> &) { }
void debugger_commands::execute_cpulist(int, const std::vector<std::string> &) { }
void debugger_commands::execute_statesave(int, const std::vector<std::string> &) { }
void debugger_commands::execute_stateload(int, const std::vector<std::string> &) { }
void debugger_commands::execute_rewind(int, const std::vector<std::string> &) { }
void debugger_commands::execute_snap(int, const std::vector<std::string> &) { }
void debugger_commands::execute_softreset(int, const std::vector<std::string> &) { }
void debugger_commands::execute_hardreset(int, const std::vector<std::string> &) { }
void debugger_commands::execute_bpdisenable(int, const std::vector<std::string> &) { }
void debugger_commands::execute_bplist(int, const std::vector<std::string> &) { }
void debugger_commands::execute_wpclear(int, const std::vector<std::string> &) { }
void debugger_commands::execute_wpdisenable(int, const std::vector<std::string> &) { }
void debugger_commands::execute_wplist(int, const std::vector<std::string> &) { }
void debugger_commands::execute_hotspot(int, const std::vector<std::string> &) { }
void debugger_commands::execute_rpclear(int, const std::vector<std::string> &) { }
void debugger_commands::execute_rpdisenable(int, const std::vector<std::string> &) { }
void debugger_commands::execute_rplist(int, const std::vector<std::string> &) { }
