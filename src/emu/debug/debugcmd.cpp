// The commands the console runs, and the disassembly buffer.
#include "debugcmd.h"

#include "debugcon.h"
#include "debugcpu.h"
#include "express.h"

#include "device.h"
#include "didisasm.h"
#include "dimemory.h"
#include "machine.h"

#include "disasmintf.h"

#include <algorithm>
#include <sstream>

debugger_commands::debugger_commands(running_machine &machine, debugger_cpu &cpu, debugger_console &console)
	: m_machine(machine)
	, m_cpu(cpu)
	, m_console(console)
{
	symbol_table &symtable = cpu.global_symtable();
	symtable.add("min", 2, 2, [] (int, const u64 *param) { return std::min(param[0], param[1]); });
	symtable.add("max", 2, 2, [] (int, const u64 *param) { return std::max(param[0], param[1]); });
	symtable.add("if", 3, 3, [] (int, const u64 *param) { return param[0] ? param[1] : param[2]; });

	console.register_command("go", 0, 0, 0, 1, [this] (int, const std::vector<std::string> &params) { execute_go(params); });
	console.register_command("step", 0, 0, 0, 1, [this] (int ref, const std::vector<std::string> &params) { execute_step(ref, params); });
	console.register_command("over", 0, 1, 0, 1, [this] (int ref, const std::vector<std::string> &params) { execute_step(ref, params); });
	console.register_command("out", 0, 2, 0, 0, [this] (int ref, const std::vector<std::string> &params) { execute_step(ref, params); });
	console.register_command("bpset", 0, 0, 1, 3, [this] (int, const std::vector<std::string> &params) { execute_bpset(params); });
	console.register_command("bpclear", 0, 0, 1, 1, [this] (int, const std::vector<std::string> &params) { execute_bpclear(params); });
	console.register_command("wpset", 0, 0, 3, 5, [this] (int ref, const std::vector<std::string> &params) { execute_wpset(ref, params); });
	console.register_command("rpset", 0, 0, 1, 2, [this] (int, const std::vector<std::string> &params) { execute_rpset(params); });
}

bool debugger_commands::validate_number(const std::string &param, u64 &result)
{
	try
	{
		parsed_expression expression(m_cpu.visible_symtable(), param.c_str());
		result = expression.execute_tokens();
		return true;
	}
	catch (const expression_error &err)
	{
		m_console.printf("Error in expression: %s\n", param);
		m_console.printf("                     %*s^", err.offset(), "");
		m_console.printf("%s\n", err.code_string());
		return false;
	}
}

device_t *debugger_commands::cpu_from_param(const std::vector<std::string> &, std::size_t)
{
	device_t *const device = m_cpu.visible_cpu();
	if (!device || !device->debug())
		m_console.printf("No CPU to control\n");
	return (device && device->debug()) ? device : nullptr;
}

void debugger_commands::execute_go(const std::vector<std::string> &params)
{
	u64 address = ~u64(0);
	if (!params.empty() && !validate_number(params[0], address))
		return;
	if (device_t *const device = cpu_from_param(params, 1))
		device->debug()->go(offs_t(address));
}

void debugger_commands::execute_step(int ref, const std::vector<std::string> &params)
{
	u64 steps = 1;
	if (!params.empty() && !validate_number(params[0], steps))
		return;
	device_t *const device = cpu_from_param(params, 1);
	if (!device)
		return;
	if (ref == 0)
		device->debug()->single_step(int(steps));
	else if (ref == 1)
		device->debug()->single_step_over(int(steps));
	else
		device->debug()->single_step_out();
}

void debugger_commands::execute_bpset(const std::vector<std::string> &params)
{
	u64 address;
	if (!validate_number(params[0], address))
		return;
	device_t *const device = cpu_from_param(params, 1);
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

void debugger_commands::execute_bpclear(const std::vector<std::string> &params)
{
	u64 index;
	if (!validate_number(params[0], index))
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
	if (!validate_number(params[0], address) || !validate_number(params[2], length))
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
	device_t *const device = cpu_from_param(params, 5);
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

void debugger_commands::execute_rpset(const std::vector<std::string> &params)
{
	device_t *const device = cpu_from_param(params, 2);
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

