// The ADSP-21xx disassembler: its edge rows, every word of every group
// yielding text with the step flags of the call and return forms only, and
// sampled words of every group re-encoded from their text by adsp_encode.py.
#include "cpu/adsp2100/adsp2100dasm.h"

#include "strformat.h"
#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Hands single instruction words to the ADSP-21xx disassembler and checks the text and the result
// word that come back. word_buffer stands in for program memory and disassemble() wraps one call,
// which the edge table and the round trip share; the group sweep makes the call itself so that it
// can keep one stream. expected_flags() works out the result word from the bits alone, without
// looking at the text. The round trip sends its texts to the encoder script and relies on the
// answers coming back in the order sent.
class word_buffer : public util::disasm_interface::data_buffer
{
public:
	explicit word_buffer(u32 word) : m_word(word) { }
	// The offset is ignored, so a fetch at an address past 0 sees the same word; the narrow reads
	// keep its low bits.
	u8 r8(offs_t) const override { return u8(m_word); }
	u16 r16(offs_t) const override { return u16(m_word); }
	u32 r32(offs_t) const override { return m_word; }
	u64 r64(offs_t) const override { return m_word; }
	u32 m_word;
};

struct dasm_line
{
	std::string text;
	u32 result;
};

dasm_line disassemble(adsp21xx_disassembler &dasm, u32 word)
{
	std::ostringstream stream;
	word_buffer const buffer(word);
	u32 const result = dasm.disassemble(stream, 0, buffer, buffer);
	return { stream.str(), result };
}

TEST(Adsp2100Dasm, EdgeRows)
{
	// In result, bit 31 and the length 1 are common to the rows; call rows add bit 29, and return
	// rows, POP PC among them, add bit 30.
	struct row { u32 word; const char *text; u32 result; };
	row const rows[] = {
		{ 0x000000, "NOP", 0x80000001 },
		{ 0x00ffff, "NOP", 0x80000001 },
		{ 0x080000, "??? (080000)", 0x80000001 },
		{ 0x08abcd, "??? (08ABCD)", 0x80000001 },
		{ 0x0a000f, "RTS", 0xc0000001 },
		{ 0x0a0010, "IF EQ RTI", 0xc0000001 },
		{ 0x040000, "", 0x80000001 },
		{ 0x040001, "", 0x80000001 },
		{ 0x040013, "POP PC POP STAT ", 0xc0000001 },
		{ 0x02000f, "", 0x80000001 },
		{ 0x020010, "IF EQ TOGGLE FLAG_OUT ", 0x80000001 },
		{ 0x028000, "IDLE", 0x80000001 },
		{ 0x02800a, "IDLE", 0x80000001 },
		{ 0x029000, "??? (029000)", 0x80000001 },
		{ 0x0f00ff, "SR = LSHIFT SI BY -1 (HI)", 0x80000001 },
		{ 0x0f4000, "???", 0x80000001 },
		{ 0x03fffd, "IF NOT FLAG_IN CALL $3FFF", 0xa0000001 },
		{ 0x22781f, "AR = AX0 + $1000", 0x80000001 },
		{ 0x20801f, "MR = MX0 * MX0 (SS)", 0x80000001 },
		{ 0x20000f, "", 0x80000001 },
		{ 0x200000, "IF EQ ", 0x80000001 },
		{ 0x220000, "IF EQ AR = AY0", 0x80000001 },
		{ 0x0d04c0, "?? = AX0", 0x80000001 },
		{ 0x0e010f, "SR = LSHIFT ?? (HI)", 0x80000001 },
		{ 0x1c010f, "CALL $0010", 0xa0000001 },
		{ 0x18010e, "IF NOT CE JUMP $0010", 0x80000001 },
		{ 0x14010e, "DO $0010 UNTIL CE", 0x80000001 },
		{ 0x0b0010, "IF EQ CALL (I4)", 0xa0000001 },
		{ 0x2ae0aa, "NONE = AX0 - AY0", 0x80000001 },
		{ 0xc00000, "AX0 = DM(I0,M0), AY0 = PM(I4,M4)", 0x80000001 },
		{ 0x01812a, "IO($12) = AR", 0x80000001 },
	};
	adsp21xx_disassembler dasm;
	for (auto const &r : rows)
	{
		dasm_line const line = disassemble(dasm, r.word);
		EXPECT_EQ(line.text, r.text) << std::hex << r.word;
		EXPECT_EQ(line.result, r.result) << std::hex << r.word;
	}
}

// the call and return forms, from the group's field tests
u32 expected_flags(u32 word)
{
	u32 const group = word >> 16;
	if (group == 0x03 && (word & 1))
		return 0xa0000001;
	if (group == 0x0b && !(word & 0xff00) && (word & 0x10))
		return 0xa0000001;
	// Bit 18 is set for groups 0x1c to 0x1f, so 0x18010e is a jump and 0x1c010f a call.
	if (group >= 0x18 && group <= 0x1f && (word & 0x40000))
		return 0xa0000001;
	// RTS and RTI differ in bit 4, which the mask leaves free; a bit set in 5 to 15 loses the
	// flag.
	if (group == 0x0a && !(word & 0xffe0))
		return 0xc0000001;
	if (group == 0x04 && !(word & 0xffe0) && (word & 0x10))
		return 0xc0000001;
	return 0x80000001;
}

class Adsp2100DasmGroup : public testing::TestWithParam<u32> { };

TEST_P(Adsp2100DasmGroup, EveryWordHasTextAndTheRightFlags)
{
	adsp21xx_disassembler dasm;
	u32 const group = GetParam();
	std::ostringstream stream;
	for (u32 low = 0; low < 0x10000; ++low)
	{
		u32 const word = (group << 16) | low;
		// Clears the text of the previous word, which would otherwise stay in front of this one.
		stream.str(std::string());
		word_buffer const buffer(word);
		u32 const result = dasm.disassemble(stream, 0, buffer, buffer);
		ASSERT_EQ(result, expected_flags(word)) << std::hex << word << " " << stream.str();
		std::string const text = stream.str();
		if (text.starts_with("???"))
		{
			ASSERT_TRUE(text == "???" || text == util::string_format("??? (%06X)", word)) << text;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(AllGroups, Adsp2100DasmGroup, testing::Range(0u, 256u));

// A few hundred words per group, spread over the low 16 bits: each text but
// "???" encodes to a word (maybe another) that disassembles to the same text.
TEST(Adsp2100Dasm, SampledTextsReencodeToTheSameText)
{
	adsp21xx_disassembler dasm;
	std::vector<std::string> texts;
	std::string input;
	for (u32 group = 0; group < 256; ++group)
	{
		for (u32 k = 0; k < 300; ++k)
		{
			// The first two samples are the ends, 0 and 0xffff. The rest step by an odd
			// multiplier, so they do not repeat among themselves within a group: for group 0, k =
			// 2 gives 0x13c6e, cut to 0x3c6e.
			u32 const low = k < 2 ? (k ? 0xffff : 0) : (k * 0x9e37 + group * 0x0101) & 0xffff;
			std::string const text = disassemble(dasm, (group << 16) | low).text;
			if (text.starts_with("???"))
				continue;
			texts.push_back(text);
			// An empty text, as for 0x040000, still goes in as an empty line, so line n of the
			// answers belongs to texts[n].
			input += text + '\n';
		}
	}
	vexo_test::temp_dir dir;
	std::string const path = dir.write("texts.txt", input);
	vexo_test::command_result const encoder = vexo_test::run("python3 "
			+ vexo_test::quote(vexo_test::source_file("adsp_encode.py")) + " words < " + vexo_test::quote(path));
	ASSERT_TRUE(encoder.ok());
	std::istringstream lines(encoder.output);
	std::string line;
	size_t checked = 0;
	int failures = 0;
	for (std::string const &text : texts)
	{
		ASSERT_TRUE(std::getline(lines, line)) << "no answer for " << text;
		++checked;
		if (line.starts_with("error"))
		{
			ADD_FAILURE() << '"' << text << "\": " << line;
			if (++failures == 20)
				break;
			continue;
		}
		u32 const word = u32(std::stoul(line, nullptr, 16));
		std::string const again = disassemble(dasm, word).text;
		// The words themselves are not compared, since several can share a text: 0x000000 and
		// 0x00ffff both read NOP.
		if (again != text)
		{
			ADD_FAILURE() << '"' << text << "\" encodes to " << line << ", \"" << again << '"';
			if (++failures == 20)
				break;
		}
	}
	EXPECT_EQ(failures, 0);
	EXPECT_GT(checked, 256u * 100) << "most groups have texts";
}

} // anonymous namespace
