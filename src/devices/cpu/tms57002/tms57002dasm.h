// The TMS57002 disassembler: one 32-bit word per instruction.
#ifndef VEXO_DEVICES_CPU_TMS57002_TMS57002DASM_H
#define VEXO_DEVICES_CPU_TMS57002_TMS57002DASM_H

#include "disasmintf.h"

#include <string>

// Turns each program word into one line of text, independent of the device's run-time modes, so a
// variant chosen by st1 is not visible in a listing.
class tms57002_disassembler : public util::disasm_interface
{
public:
	tms57002_disassembler() = default;
	~tms57002_disassembler() override = default;

	u32 opcode_alignment() const override { return 1; }
	offs_t disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &params) override;

private:
	// Takes 'd' or 'c' and returns that operand's text.
	static std::string get_memadr(u32 opcode, char type);
};

#endif // VEXO_DEVICES_CPU_TMS57002_TMS57002DASM_H
