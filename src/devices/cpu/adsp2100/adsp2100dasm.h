// The ADSP-21xx disassembler: one 24-bit word per line, decoded by its own
// field tests, for every variant.
#ifndef VEXO_DEVICES_CPU_ADSP2100_ADSP2100DASM_H
#define VEXO_DEVICES_CPU_ADSP2100_ADSP2100DASM_H

#include "disasmintf.h"

#include <ostream>

// Turns the instruction word at a program address into text on the caller's stream. Decoding
// starts in disassemble, and the two public helpers print an operation from a destination index
// and an operation number. The names come from constant tables shared by all instances, and the
// class declares no data members, so it carries nothing over between calls.
class adsp21xx_disassembler : public util::disasm_interface
{
public:
	adsp21xx_disassembler() = default;
	~adsp21xx_disassembler() override = default;

	u32 opcode_alignment() const override { return 1; }
	offs_t disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &params) override;

	void alumac(std::ostream &stream, int dest, int op);
	void aluconst(std::ostream &stream, int dest, int op);

private:
	// A table's size bounds its index: a masked two-bit field fits the four-entry tables, but
	// alu_dst and mac_dst hold three, so there the index must stay below 3.
	static const char *const reg_grp[4][16];
	static const char *const alu_xop[8];
	static const char *const alu_yop[4];
	static const char *const alu_dst[3];
	static const char *const mac_xop[8];
	static const char *const mac_yop[4];
	static const char *const mac_dst[3];
	static const char *const shift_xop[8];
	static const char *const dual_xreg[4];
	static const char *const dual_yreg[4];
	static const char *const condition[16];
	static const char *const do_condition[16];
	static const char *const flag_change[4];
	static const char *const mode_change[4];
	static const char *const alumac_op[64];
	static const char *const constants[32];
	static const char *const shift_op[16];
	static const char *const shift_by_op[16];
};

#endif // VEXO_DEVICES_CPU_ADSP2100_ADSP2100DASM_H
