// The 680x0 disassembler.
#include "cpu/m68000/m68kdasm.h"

#include "strformat.h"

m68k_disassembler::m68k_disassembler(u32 type) : m_cpu_type(type)
{
}

offs_t m68k_disassembler::disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &)
{
	m_buffer = &opcodes;
	m_cpu_pc = pc;
	m_cpu_ir = opcodes.r16(pc);
	m_cpu_pc += 2;
	m_flags = 0;
	stream << util::string_format("dc.w    $%04x; ILLEGAL", m_cpu_ir);
	return (m_cpu_pc - pc) | m_flags | SUPPORTED;
}
