// The PSX CPU's disassembler: MIPS I with the geometry engine's commands,
// and, when linked to the live CPU, address comments and delay-slot targets.
#ifndef VEXO_DEVICES_CPU_PSX_PSXDASM_H
#define VEXO_DEVICES_CPU_PSX_PSXDASM_H

#include "disasmintf.h"

#include <string>

class psxcpu_disassembler : public util::disasm_interface
{
public:
	// what the disassembler sees of the running CPU
	class config
	{
	public:
		virtual ~config() = default;
		virtual u32 pc() = 0;
		virtual u32 delayr() = 0;
		virtual u32 delayv() = 0;
		virtual u32 r(int index) = 0;
	};

	explicit psxcpu_disassembler(config *conf = nullptr) : m_config(conf) { }
	~psxcpu_disassembler() override = default;

	u32 opcode_alignment() const override { return 4; }
	offs_t disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &params) override;

	static std::string make_signed_hex_str_16(u32 value);

private:
	u32 relative_address(u32 pc, u32 op);
	u32 jump_address(u32 pc, u32 op);
	std::string effective_address(u32 pc, u32 op);
	std::string upper_address(u32 op, u32 pc, const data_buffer &opcodes);
	u32 branch_base(u32 pc);

	config *m_config;
};

#endif // VEXO_DEVICES_CPU_PSX_PSXDASM_H
