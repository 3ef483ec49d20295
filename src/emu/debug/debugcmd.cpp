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


//**************************************************************************
//  DISASSEMBLY BUFFER
//**************************************************************************

namespace {

// reads code straight from a space, in the space's own units
class space_reader : public util::disasm_interface::data_buffer
{
public:
	explicit space_reader(address_space *space) : m_space(space) { }

	u8 r8(offs_t pc) const override { return m_space ? m_space->read_byte(pc) : 0; }
	u16 r16(offs_t pc) const override { return m_space ? m_space->read_word_unaligned(pc) : 0; }
	u32 r32(offs_t pc) const override { return m_space ? m_space->read_dword_unaligned(pc) : 0; }
	u64 r64(offs_t pc) const override { return m_space ? m_space->read_qword_unaligned(pc) : 0; }

private:
	address_space *m_space;
};

} // anonymous namespace

debug_disasm_buffer::debug_disasm_buffer(device_t &device)
	: m_device(device)
	, m_dasm(nullptr)
	, m_space(nullptr)
	, m_params(nullptr)
{
	device_disasm_interface *disasm;
	if (device.interface(disasm))
		m_dasm = &disasm->get_disassembler();
	device_memory_interface *memory;
	if (device.interface(memory))
	{
		if (memory->has_space(AS_OPCODES))
			m_space = &memory->space(AS_OPCODES);
		else if (memory->has_space(AS_PROGRAM))
			m_space = &memory->space(AS_PROGRAM);
		if (m_dasm && (m_dasm->interface_flags() & util::disasm_interface::PARAMS_DECRYPTED_APART) && memory->has_space(AS_PROGRAM))
			m_params = &memory->space(AS_PROGRAM);
	}
}

void debug_disasm_buffer::disassemble(offs_t pc, std::string &instruction, offs_t &next_pc, offs_t &size, u32 &info) const
{
	if (!m_dasm)
	{
		instruction.clear();
		size = 1;
		info = 1;
		next_pc = next_pc_wrap(pc, 1);
		return;
	}
	m_stream.str(std::string());
	m_stream.clear();
	space_reader const reader(m_space);
	space_reader const params(m_params ? m_params : m_space);
	m_device.machine().disable_side_effects_count();
	info = m_dasm->disassemble(m_stream, pc, reader, params);
	m_device.machine().enable_side_effects_count();
	instruction = m_stream.str();
	size = info & util::disasm_interface::RESULT_LENGTH_MASK;
	next_pc = next_pc_wrap(pc, size);
}

u32 debug_disasm_buffer::disassemble_info(offs_t pc) const
{
	std::string text;
	offs_t next, size;
	u32 info;
	disassemble(pc, text, next, size, info);
	return info;
}

offs_t debug_disasm_buffer::next_pc_wrap(offs_t pc, offs_t length) const
{
	offs_t const next = m_dasm ? util::disasm_next_pc(*m_dasm, pc, length) : (pc + length);
	return m_space ? (next & m_space->logaddrmask()) : next;
}

namespace {

// "%0*X" without a format parse: the views ask for a few thousand a redraw
void append_hex(std::string &text, u64 value, int digits)
{
	static const char s_digits[] = "0123456789ABCDEF";
	for (int digit = digits - 1; digit >= 0; --digit)
		text += s_digits[(digit < 16) ? ((value >> (4 * digit)) & 0x0f) : 0];
}

} // anonymous namespace

std::string debug_disasm_buffer::pc_to_string(offs_t pc) const
{
	int const chars = m_space ? m_space->logaddrchars() : 8;
	std::string text;
	append_hex(text, pc, chars);
	return text;
}

// Walks the bus elements of [pc, pc + size) in address units, handing each
// element's value and byte count to the callback.
template <typename Element>
void debug_disasm_buffer::for_each_element(offs_t pc, offs_t size, bool opcode, Element &&element) const
{
	address_space *const space = data_space(opcode);
	if (!space)
		return;
	int const bytes = std::max(space->data_width() / 8, 1);
	int const shift = space->addr_shift();
	offs_t const units = std::max<offs_t>((shift < 0) ? (offs_t(bytes) >> -shift) : (offs_t(bytes) << shift), 1);
	auto const disabler = m_device.machine().disable_side_effects();
	for (offs_t offset = 0; offset < size; offset += units)
	{
		offs_t const address = (pc + offset) & space->logaddrmask();
		u64 value;
		switch (bytes)
		{
		case 1: value = space->read_byte(address); break;
		case 2: value = space->read_word(address); break;
		case 4: value = space->read_dword(address); break;
		default: value = space->read_qword(address); break;
		}
		element(value, std::min(bytes, 8), space->endianness());
	}
}

std::string debug_disasm_buffer::data_to_string(offs_t pc, offs_t size, bool opcode) const
{
	std::string text;
	bool const octal = data_space(opcode) && data_space(opcode)->is_octal();
	for_each_element(pc, size, opcode, [&text, octal] (u64 value, int bytes, endianness_t)
	{
		if (!text.empty())
			text += ' ';
		if (octal)
			text += util::string_format("%0*o", (bytes * 8 + 2) / 3, value);
		else
			append_hex(text, value, bytes * 2);
	});
	return text;
}

// each element's bytes in the order memory holds them
void debug_disasm_buffer::data_get(offs_t pc, offs_t size, bool opcode, std::vector<u8> &data) const
{
	data.clear();
	for_each_element(pc, size, opcode, [&data] (u64 value, int bytes, endianness_t endian)
	{
		for (int i = 0; i < bytes; ++i)
		{
			int const lane = (endian == ENDIANNESS_LITTLE) ? i : (bytes - 1 - i);
			data.push_back(u8(value >> (lane * 8)));
		}
	});
}
