// The interface every CPU's disassembler implements: one call turns the
// instruction at an address into text and reports its length and how a
// debugger steps over or out of it; optional queries describe paged or
// non-linear program counters and encrypted opcodes.
#ifndef VEXO_LIB_UTIL_DISASMINTF_H
#define VEXO_LIB_UTIL_DISASMINTF_H

#include "coretypes.h"

#include <optional>
#include <ostream>

// an address of the emulated CPU, in program-counter units
using offs_t = u32;

namespace util {

class disasm_interface
{
public:
	// Where the units of an instruction come from, already decrypted where
	// the CPU needs it. Opcodes and parameters each get a source of their own.
	class data_buffer
	{
	public:
		virtual ~data_buffer() = default;

		virtual u8 r8(offs_t pc) const = 0;
		virtual u16 r16(offs_t pc) const = 0;
		virtual u32 r32(offs_t pc) const = 0;
		virtual u64 r64(offs_t pc) const = 0;
	};

	// interface_flags(): which of the optional queries callers must use
	static constexpr u32 PC_NEEDS_CONVERSION = 0x01;
	static constexpr u32 PC_HAS_PAGE = 0x02;
	static constexpr u32 PC_HAS_SUBPAGE = 0x04;
	static constexpr u32 OPCODES_ENCRYPTED = 0x08;
	static constexpr u32 PARAMS_DECRYPTED_APART = 0x10;

	// The word disassemble() returns. The control-flow bits count only when
	// RESULT_FLAGS_VALID is set; the length always does.
	static constexpr u32 RESULT_FLAGS_VALID = 0x80000000;
	static constexpr u32 RESULT_ENDS_STEP_OUT = 0x40000000;
	static constexpr u32 RESULT_STEP_OVER = 0x20000000;
	static constexpr u32 RESULT_EXTRA_STEPS_MASK = 0x18000000;
	static constexpr u32 RESULT_LENGTH_MASK = 0x0000ffff;

	// the same bits under the names the cores build their words from
	static constexpr u32 SUPPORTED = RESULT_FLAGS_VALID;
	static constexpr u32 STEP_OVER = RESULT_STEP_OVER;
	static constexpr u32 STEP_OUT = RESULT_ENDS_STEP_OUT;

	virtual ~disasm_interface() = default;

	// The defaults suit a CPU with a plain linear program counter and clear
	// opcodes; a disassembler announcing a flag overrides what it calls for.
	// The others throw their bare name text, which callers catch as const char *.
	virtual u32 interface_flags() const;
	virtual u32 page_address_bits() const;
	virtual u32 page2_address_bits() const;
	virtual offs_t pc_linear_to_real(offs_t pc) const;
	virtual offs_t pc_real_to_linear(offs_t pc) const;
	virtual u8 decrypt8(u8 value, offs_t pc, bool opcode) const;
	virtual u16 decrypt16(u16 value, offs_t pc, bool opcode) const;
	virtual u32 decrypt32(u32 value, offs_t pc, bool opcode) const;
	virtual u64 decrypt64(u64 value, offs_t pc, bool opcode) const;

	// alignment of instruction addresses, in program-counter units
	virtual u32 opcode_alignment() const = 0;

	// writes the instruction at pc to the stream and returns the result word
	virtual offs_t disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &params) = 0;
};

// The address after an instruction of the given length at pc, as the CPU
// walks its program: through the linear address when the program counter
// needs conversion, wrapping within the page when it is paged.
offs_t disasm_next_pc(const disasm_interface &dasm, offs_t pc, offs_t length);

// Where a debugger stepping over the instruction at pc sets its stop: after
// the instruction and the further instructions its result word names. Nothing
// when the instruction is not stepped over as a whole, and a step over is then
// a single step. The text disassembled on the way is dropped.
std::optional<offs_t> disasm_step_over_stop(disasm_interface &dasm, offs_t pc,
		const disasm_interface::data_buffer &opcodes, const disasm_interface::data_buffer &params);

// whether a step-out sequence ends after an instruction with this result word
constexpr bool disasm_ends_step_out(offs_t result) noexcept
{
	constexpr u32 bits = disasm_interface::RESULT_FLAGS_VALID | disasm_interface::RESULT_ENDS_STEP_OUT;
	return (result & bits) == bits;
}

} // namespace util

#endif // VEXO_LIB_UTIL_DISASMINTF_H
