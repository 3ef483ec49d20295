// The MCS-51 disassembler: one line per instruction of 1 to 3 bytes, direct
// and bit addresses named by the tables of each member's register set.
#ifndef VEXO_DEVICES_CPU_MCS51_MCS51DASM_H
#define VEXO_DEVICES_CPU_MCS51_MCS51DASM_H

#include "disasmintf.h"

#include <string>
#include <unordered_map>

// Holds the decoding interface and a number-to-name map shared by a family of disassemblers. The
// derived classes shown add nothing but a constructor, so a variant differs by the names it
// registers through add_names, not by its own decoding. A plain base object starts with an empty
// map. The disassemble_op methods are virtual, so a further variant can replace single
// instructions without rewriting the rest.
class mcs51_disassembler : public util::disasm_interface
{
public:
	struct mem_info
	{
		int addr;
		const char *name;
	};

	static const mem_info default_names[];
	static const mem_info i8052_names[];
	static const mem_info i80c52_names[];
	static const mem_info i8xc51fx_names[];
	static const mem_info i8xc51gb_names[];
	static const mem_info ds5002fp_names[];
	static const mem_info i8xc751_names[];

	mcs51_disassembler() = default;
	~mcs51_disassembler() override = default;

	u32 opcode_alignment() const override { return 1; }
	offs_t disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &params) override;

	std::string get_data_address(u8 arg) const;
	std::string get_bit_address(u8 arg) const;

protected:
	virtual void disassemble_op_ljmp(std::ostream &stream, unsigned &PC, const data_buffer &params);
	virtual void disassemble_op_lcall(std::ostream &stream, unsigned &PC, const data_buffer &params);
	virtual offs_t disassemble_op(std::ostream &stream, unsigned PC, offs_t pc, const data_buffer &opcodes, const data_buffer &params, u8 op);

	// Takes a bare pointer and no count. It is the way in for derived constructors, because the
	// map itself is private.
	void add_names(const mem_info *info);

private:
	// Stores the pointers, not copies of the text, so a name must outlive the disassembler, as the
	// static tables do.
	std::unordered_map<u32, const char *> m_names;
};

class i8051_disassembler : public mcs51_disassembler
{
public:
	i8051_disassembler();
};

class i8052_disassembler : public mcs51_disassembler
{
public:
	i8052_disassembler();
};

class i80c51_disassembler : public mcs51_disassembler
{
public:
	i80c51_disassembler();
};

class i80c52_disassembler : public mcs51_disassembler
{
public:
	i80c52_disassembler();
};

class i8xc51fx_disassembler : public mcs51_disassembler
{
public:
	i8xc51fx_disassembler();
};

class i8xc51gb_disassembler : public mcs51_disassembler
{
public:
	i8xc51gb_disassembler();
};

class ds5002fp_disassembler : public mcs51_disassembler
{
public:
	ds5002fp_disassembler();
};

#endif // VEXO_DEVICES_CPU_MCS51_MCS51DASM_H
