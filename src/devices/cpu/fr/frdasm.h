// The Fujitsu FR disassembler: one instruction of one to three 16-bit
// big-endian words a line, decoded by the upper byte of the first word, with
// the step flags of calls, returns and the delayed forms' one slot.
#ifndef VEXO_DEVICES_CPU_FR_FRDASM_H
#define VEXO_DEVICES_CPU_FR_FRDASM_H

#include "disasmintf.h"

#include <ostream>

// Converts the instruction at an address into a line of text and a result that holds its length
// and step flags. The entry point reads the first word, picks a form from its upper byte and
// passes it to a dasm_ method, which uses the format_ methods for single operands. No state is
// kept between calls, so addresses can be decoded in any order.
class fr_disassembler : public util::disasm_interface
{
public:
	fr_disassembler() = default;

	u32 opcode_alignment() const override;
	offs_t disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &params) override;

private:
	// The format_ methods only append operand text; separators and register order are the business
	// of the caller.
	void format_u8(std::ostream &stream, u8 value);
	void format_i8(std::ostream &stream, u8 value);
	void format_disp(std::ostream &stream, u8 disp, int shift);
	void format_u10(std::ostream &stream, u16 value);
	void format_i20(std::ostream &stream, u32 value);
	void format_i32(std::ostream &stream, u32 value);
	void format_label(std::ostream &stream, u32 target);
	void format_dir(std::ostream &stream, u16 addr);
	void format_ac_rdisp(std::ostream &stream, int rj);
	void format_sp_udisp(std::ostream &stream, int disp);
	void format_rs(std::ostream &stream, int reg);

	// Each dasm_ method writes a complete line and returns its result, which disassemble hands on,
	// adding a flag only for the delayed call.
	offs_t dasm_invalid(std::ostream &stream, u16 opcode);
	offs_t dasm_i4op(std::ostream &stream, u16 opcode, const char *inst);
	offs_t dasm_shift(std::ostream &stream, u16 opcode, const char *inst);
	offs_t dasm_rrop(std::ostream &stream, u16 opcode, const char *inst);
	offs_t dasm_ld_fp_disp(std::ostream &stream, u16 opcode, const char *inst, int shift);
	offs_t dasm_st_fp_disp(std::ostream &stream, u16 opcode, const char *inst, int shift);
	offs_t dasm_ldstm(std::ostream &stream, u16 opcode, const char *inst);
	offs_t dasm_bop(std::ostream &stream, u16 opcode, const char *inst);
	offs_t dasm_cop(std::ostream &stream, u16 op1, u16 op2, const char *inst, bool crj, bool cri);
	// Here and in dasm_branch, disp is already doubled to bytes but not yet sign-extended.
	offs_t dasm_call(std::ostream &stream, offs_t pc, const char *inst, u16 disp);
	offs_t dasm_branch(std::ostream &stream, offs_t pc, const char *inst, u16 disp);

	offs_t dasm_07(std::ostream &stream, u16 opcode);
	offs_t dasm_17(std::ostream &stream, u16 opcode);
	offs_t dasm_97(std::ostream &stream, u16 opcode);
	offs_t dasm_9f(std::ostream &stream, offs_t pc, u16 opcode, const data_buffer &opcodes);
};

#endif // VEXO_DEVICES_CPU_FR_FRDASM_H
