// The Z80 disassembler: five tables of mnemonics and operand patterns, the
// undocumented forms included, and a small interpreter of the patterns.
#ifndef VEXO_DEVICES_CPU_Z80_Z80DASM_H
#define VEXO_DEVICES_CPU_Z80_Z80DASM_H

#include "disasmintf.h"

class z80_disassembler : public util::disasm_interface
{
public:
	// One table row: the number of a mnemonic and its operand pattern. The pattern is a plain
	// pointer that the row does not own.
	struct dasm_entry
	{
		u8 mnemonic;
		const char *arguments;
	};

	z80_disassembler() = default;
	~z80_disassembler() override = default;

	// Z80 instructions are one or more bytes long and may start at any address.
	u32 opcode_alignment() const override { return 1; }
	offs_t disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &params) override;

private:
	// Values run from 0 for zADC to 68 for zXOR, matching the 69 entries of s_mnemonic and
	// s_flags, so a new enumerator needs both arrays enlarged.
	enum e_mnemonics
	{
		zADC, zADD, zAND, zBIT, zCALL, zCCF, zCP, zCPD, zCPDR, zCPI, zCPIR, zCPL, zDAA, zDB, zDEC, zDI, zDJNZ, zEI, zEX, zEXX, zHALT, zIM, zIN, zINC, zIND, zINDR, zINI, zINIR, zJP, zJR, zLD, zLDD, zLDDR, zLDI, zLDIR, zNEG, zNOP, zOR, zOTDR, zOTIR, zOUT, zOUTD, zOUTI, zPOP, zPUSH, zRES, zRET, zRETI, zRETN, zRL, zRLA, zRLC, zRLCA, zRLD, zRR, zRRA, zRRC, zRRCA, zRRD, zRST, zSBC, zSCF, zSET, zSLA, zSLL, zSRA, zSRL, zSUB, zXOR
	};

	static const char *const s_mnemonic[69];
	static const u32 s_flags[69];
	// Each table has 256 rows, so any opcode byte is a valid index.
	static const dasm_entry mnemonic_xx_cb[256];
	static const dasm_entry mnemonic_cb[256];
	static const dasm_entry mnemonic_ed[256];
	static const dasm_entry mnemonic_xx[256];
	static const dasm_entry mnemonic_main[256];
};

#endif // VEXO_DEVICES_CPU_Z80_Z80DASM_H
