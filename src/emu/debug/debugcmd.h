// The console's command set and the disassembly buffer the debugger steps
// and shows code through.
#ifndef VEXO_EMU_DEBUG_DEBUGCMD_H
#define VEXO_EMU_DEBUG_DEBUGCMD_H

#include "coretypes.h"

#include <sstream>
#include <string>
#include <vector>

class address_space;
class debugger_console;
class debugger_cpu;
class device_t;
class running_machine;
namespace util { class disasm_interface; }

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

// one device's code as its disassembler reads it
class debug_disasm_buffer
{
public:
	explicit debug_disasm_buffer(device_t &device);

	u32 disassemble_info(offs_t pc) const;
	void disassemble(offs_t pc, std::string &instruction, offs_t &next_pc, offs_t &size, u32 &info) const;
	offs_t next_pc_wrap(offs_t pc, offs_t length) const;
	std::string pc_to_string(offs_t pc) const;

	// an instruction's bus elements, from the opcodes or from the separately
	// decrypted parameters (empty text and no bytes when there are none)
	std::string data_to_string(offs_t pc, offs_t size, bool opcode) const;
	void data_get(offs_t pc, offs_t size, bool opcode, std::vector<u8> &data) const;

private:
	address_space *data_space(bool opcode) const { return opcode ? m_space : m_params; }
	template <typename Element>
	void for_each_element(offs_t pc, offs_t size, bool opcode, Element &&element) const;

	device_t &m_device;
	util::disasm_interface *m_dasm;
	address_space *m_space;
	// the parameters' own space, when the disassembler decrypts them apart
	address_space *m_params;
	// one stream for every instruction: making one costs more than the text
	mutable std::ostringstream m_stream;
};

#endif // VEXO_EMU_DEBUG_DEBUGCMD_H
