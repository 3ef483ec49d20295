// The MN10200 disassembler: one line per instruction of 1 to 7 bytes. It
// decodes on its own and names forms the core treats as undefined.
#ifndef VEXO_DEVICES_CPU_MN10200_MN10200DASM_H
#define VEXO_DEVICES_CPU_MN10200_MN10200DASM_H

#include "disasmintf.h"

#include <string>

class mn10200_disassembler : public util::disasm_interface
{
public:
	mn10200_disassembler() = default;
	~mn10200_disassembler() override = default;

	u32 opcode_alignment() const override { return 1; }
	offs_t disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &params) override;

	static std::string i8str(s8 value);
	static std::string i16str(s16 value);
	static std::string i24str(u32 value);

private:
	static u32 r24(const data_buffer &opcodes, offs_t address);
	static int disassemble_f3(std::ostream &stream, offs_t pc, const data_buffer &opcodes, u8 b1);
	static int disassemble_f4(std::ostream &stream, offs_t pc, const data_buffer &opcodes, u8 b1);
	static int disassemble_f5(std::ostream &stream, offs_t pc, const data_buffer &opcodes, u8 b1);
	static int disassemble_f7(std::ostream &stream, offs_t pc, const data_buffer &opcodes, u8 b1);
};

#endif // VEXO_DEVICES_CPU_MN10200_MN10200DASM_H
