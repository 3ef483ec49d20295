// The console's command set and the disassembly buffer the debugger steps
// and shows code through.
#ifndef VEXO_EMU_DEBUG_DEBUGCMD_H
#define VEXO_EMU_DEBUG_DEBUGCMD_H

#include "debugbuf.h"

#include "coretypes.h"

#include <string>
#include <vector>

class address_space;
class debugger_console;
class debugger_cpu;
class device_t;
class running_machine;

class debugger_commands
{
public:
	debugger_commands(running_machine &machine, debugger_cpu &cpu, debugger_console &console);
	debugger_commands(const debugger_commands &) = delete;
	debugger_commands &operator=(const debugger_commands &) = delete;

private:
	device_t *cpu_from_param(const std::vector<std::string> &params, std::size_t index);
	bool validate_number(const std::string &param, u64 &result);
	void execute_go(const std::vector<std::string> &params);
	void execute_step(int ref, const std::vector<std::string> &params);
	void execute_bpset(const std::vector<std::string> &params);
	void execute_bpclear(const std::vector<std::string> &params);
	void execute_wpset(int ref, const std::vector<std::string> &params);
	void execute_rpset(const std::vector<std::string> &params);

	running_machine &m_machine;
	debugger_cpu &m_cpu;
	debugger_console &m_console;
};

#endif // VEXO_EMU_DEBUG_DEBUGCMD_H
