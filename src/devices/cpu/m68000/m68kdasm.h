// The 680x0 disassembler: one line of assembler text per instruction for the
// 68000 to the 68040, CPU32 and ColdFire, with the FPU and PMMU forms.
#ifndef VEXO_DEVICES_CPU_M68000_M68KDASM_H
#define VEXO_DEVICES_CPU_M68000_M68KDASM_H

#include "disasmintf.h"

#include <string>

class m68k_disassembler : public util::disasm_interface
{
public:
	// the CPU type: one bit per generation, apart from the core's model bits
	enum
	{
		TYPE_68000 = 1,
		TYPE_68008 = 2,
		TYPE_68010 = 4,
		TYPE_68020 = 8,
		TYPE_68030 = 16,
		TYPE_68040 = 32,
		TYPE_68340 = 64,
		TYPE_COLDFIRE = 128
	};

	explicit m68k_disassembler(u32 type);
	~m68k_disassembler() override = default;

	u32 opcode_alignment() const override { return 2; }
	offs_t disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &params) override;

private:
	const data_buffer *m_buffer = nullptr;
	u32 m_cpu_type;
	u32 m_cpu_pc = 0;
	u32 m_flags = 0;
	u16 m_cpu_ir = 0;
};

#endif // VEXO_DEVICES_CPU_M68000_M68KDASM_H
