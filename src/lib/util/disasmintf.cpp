// The disassembler interface's defaults and the debugger's reading of its
// result words.
#include "disasmintf.h"

#include <bit>

namespace util {

// With no flags set, disasm_next_pc adds lengths directly and reaches none of the throwing
// defaults below; a class that returns a paging or conversion flag must override the methods that
// flag leads to.
u32 disasm_interface::interface_flags() const
{
	return 0;
}

// The thrown value is a string literal, so a handler for std::exception does not catch it.
u32 disasm_interface::page_address_bits() const
{
	throw "unimplemented page_address_bits called";
}

u32 disasm_interface::page2_address_bits() const
{
	throw "unimplemented page2_address_bits called";
}

offs_t disasm_interface::pc_linear_to_real(offs_t) const
{
	throw "unimplemented pc_linear_to_real called";
}

offs_t disasm_interface::pc_real_to_linear(offs_t) const
{
	throw "unimplemented pc_real_to_linear called";
}

u8 disasm_interface::decrypt8(u8, offs_t, bool) const
{
	throw "unimplemented decrypt8 called";
}

u16 disasm_interface::decrypt16(u16, offs_t, bool) const
{
	throw "unimplemented decrypt16 called";
}

u32 disasm_interface::decrypt32(u32, offs_t, bool) const
{
	throw "unimplemented decrypt32 called";
}

u64 disasm_interface::decrypt64(u64, offs_t, bool) const
{
	throw "unimplemented decrypt64 called";
}


offs_t disasm_next_pc(const disasm_interface &dasm, offs_t pc, offs_t length)
{
	u32 const flags = dasm.interface_flags();
	// Tested first, so conversion wins over paging when both flags are set; the length is added in
	// linear space.
	if (flags & disasm_interface::PC_NEEDS_CONVERSION)
		return dasm.pc_linear_to_real(dasm.pc_real_to_linear(pc) + length);
	if (!(flags & disasm_interface::PC_HAS_PAGE))
		return pc + length;

	// a page as wide as the address leaves nothing to wrap within
	u32 const bits = dasm.page_address_bits();
	offs_t const mask = (bits >= 32) ? ~offs_t(0) : ((offs_t(1) << bits) - 1);
	// Only the low bits wrap: with 8 page bits, pc 0x12fe plus length 3 gives 0x1201, not 0x1301.
	return (pc & ~mask) | ((pc + length) & mask);
}

std::optional<offs_t> disasm_step_over_stop(disasm_interface &dasm, offs_t pc,
		const disasm_interface::data_buffer &opcodes, const disasm_interface::data_buffer &params)
{
	// the text goes nowhere: a stream without a buffer drops what it is given
	std::ostream discard(nullptr);

	offs_t const result = dasm.disassemble(discard, pc, opcodes, params);
	constexpr u32 step_over = disasm_interface::RESULT_FLAGS_VALID | disasm_interface::RESULT_STEP_OVER;
	// Both bits must be set; a step-over bit without the valid bit yields no stop address.
	if ((result & step_over) != step_over)
		return std::nullopt;

	offs_t stop = disasm_next_pc(dasm, pc, result & disasm_interface::RESULT_LENGTH_MASK);
	unsigned const extra = (result & disasm_interface::RESULT_EXTRA_STEPS_MASK) >> std::countr_zero(disasm_interface::RESULT_EXTRA_STEPS_MASK);
	for (unsigned step = 0; step < extra; ++step)
	{
		// Following instructions are decoded only for their lengths, and their own step-over bits
		// are ignored. Without flags, pc 0x100 with length 3 and one extra instruction of length 2
		// stops at 0x105.
		offs_t const next = dasm.disassemble(discard, stop, opcodes, params);
		stop = disasm_next_pc(dasm, stop, next & disasm_interface::RESULT_LENGTH_MASK);
	}
	return stop;
}

} // namespace util
