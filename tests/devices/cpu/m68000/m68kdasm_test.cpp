// The 680x0 disassembler.
#include "cpu/m68000/m68kdasm.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// big-endian words from address base, zero past their end
class word_buffer : public util::disasm_interface::data_buffer
{
public:
	word_buffer(std::vector<u16> words, offs_t base) : m_words(std::move(words)), m_base(base) { }
	u8 r8(offs_t pc) const override { u16 const w = r16(pc & ~1u); return (pc & 1) ? u8(w) : u8(w >> 8); }
	u16 r16(offs_t pc) const override { offs_t const i = (pc - m_base) / 2; return (i < m_words.size()) ? m_words[i] : 0; }
	u32 r32(offs_t pc) const override { return (u32(r16(pc)) << 16) | r16(pc + 2); }
	u64 r64(offs_t pc) const override { return (u64(r32(pc)) << 32) | r32(pc + 4); }

private:
	std::vector<u16> m_words;
	offs_t m_base;
};

TEST(M68kDisassembler, IllegalWordIsOneDataWord)
{
	m68k_disassembler dasm(m68k_disassembler::TYPE_68000);
	word_buffer const buffer({ 0x4afc }, 0x1000);
	std::ostringstream text;
	EXPECT_EQ(0x80000002u, dasm.disassemble(text, 0x1000, buffer, buffer));
	EXPECT_EQ("dc.w    $4afc; ILLEGAL", text.str());
	EXPECT_EQ(2u, dasm.opcode_alignment());
}

} // namespace
