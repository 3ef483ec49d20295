// Helpers of the 680x0 disassembler tests: a word-addressed buffer and one
// call that returns the line with its result word.
#ifndef VEXO_TESTS_DEVICES_CPU_M68000_M68KDASM_TEST_SUPPORT_H
#define VEXO_TESTS_DEVICES_CPU_M68000_M68KDASM_TEST_SUPPORT_H

#include "cpu/m68000/m68kdasm.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace m68k_test {

// the disassembler's CPU types, 68000 to ColdFire
inline constexpr u32 all_types[] = { 1, 2, 4, 8, 16, 32, 64, 128 };

// big-endian words from address base; zero outside them
class word_buffer : public util::disasm_interface::data_buffer
{
public:
	word_buffer(std::vector<u16> words, offs_t base) : m_words(std::move(words)), m_base(base) { }

	u8 r8(offs_t pc) const override { u16 const w = r16(pc & ~offs_t(1)); return (pc & 1) ? u8(w) : u8(w >> 8); }
	u16 r16(offs_t pc) const override
	{
		offs_t const offset = pc - m_base;
		return (!(offset & 1) && offset / 2 < m_words.size()) ? m_words[offset / 2] : 0;
	}
	u32 r32(offs_t pc) const override { return (u32(r16(pc)) << 16) | r16(pc + 2); }
	u64 r64(offs_t pc) const override { return (u64(r32(pc)) << 32) | r32(pc + 4); }

private:
	std::vector<u16> m_words;
	offs_t m_base;
};

inline std::pair<std::string, u32> disassemble_words(m68k_disassembler &dasm, offs_t pc, const std::vector<u16> &words)
{
	word_buffer const buffer(words, pc);
	std::ostringstream text;
	u32 const result = dasm.disassemble(text, pc, buffer, buffer);
	return { text.str(), result };
}

} // namespace m68k_test

#endif // VEXO_TESTS_DEVICES_CPU_M68000_M68KDASM_TEST_SUPPORT_H
