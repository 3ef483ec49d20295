// The FR disassembler: worked words with their text and result word, a sweep
// over every first word, the branch and call targets over every displacement,
// and every text but the data form assembled back by our own encoder.
#include "cpu/fr/frdasm.h"

#include "strformat.h"
#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Flags in the top bits of the result word; the low 16 bits hold the length in bytes. A two-byte
// CALL therefore gives 0x80000000 | 0x20000000 | 2 = 0xa0000002.
constexpr u32 VALID = 0x80000000;
constexpr u32 STEP_OUT = 0x40000000;
constexpr u32 STEP_OVER = 0x20000000;
// Bits 28-27 form a count rather than two flags, so the sweep compares the whole field with
// ONE_DELAY_SLOT, the value 1 in it.
constexpr u32 DELAY_SLOTS = 0x18000000;
constexpr u32 ONE_DELAY_SLOT = 0x08000000;

// big-endian words from pc on
class word_buffer : public util::disasm_interface::data_buffer
{
public:
	word_buffer(offs_t base, std::vector<u16> words) : m_base(base), m_words(std::move(words)) { }

	// The high byte sits at the even address: with 0x9fa0 at 0x100, r8(0x100) is 0x9f and
	// r8(0x101) is 0xa0.
	u8 r8(offs_t pc) const override { return u8(r16(pc & ~1) >> ((pc & 1) ? 0 : 8)); }
	u16 r16(offs_t pc) const override
	{
		// With base 0x100, pc 0x104 gives index 2. Reads past the last word return 0, so a short
		// word list can't run the vector out of bounds.
		const offs_t index = (pc - m_base) / 2;
		return index < m_words.size() ? m_words[index] : 0;
	}
	u32 r32(offs_t pc) const override { return u32(r16(pc)) << 16 | r16(pc + 2); }
	u64 r64(offs_t pc) const override { return u64(r32(pc)) << 32 | r32(pc + 4); }

private:
	offs_t m_base;
	std::vector<u16> m_words;
};

struct listing
{
	std::string text;
	u32 result;
};

// Places the words at pc itself, so the disassembler's first read finds words[0]. One buffer
// serves both data arguments, and a new disassembler per call keeps listings independent of each
// other.
listing disassemble(offs_t pc, std::vector<u16> words)
{
	fr_disassembler dasm;
	const word_buffer buffer(pc, std::move(words));
	std::ostringstream stream;
	const u32 result = dasm.disassemble(stream, pc, buffer, buffer);
	return { stream.str(), result };
}

// Operands start at column 8: "LDI" gets five blanks before "#9, R3". A null operand string
// returns the mnemonic without trailing blanks, which is how the bare forms must list. Mnemonics
// have to be shorter than eight characters, as resize would otherwise cut them or leave no blank.
std::string padded(const char *mnemonic, const char *operands)
{
	if (!operands)
		return mnemonic;
	std::string text = mnemonic;
	text.resize(8, ' ');
	return text + operands;
}

TEST(FrDasmTest, worked_words_give_their_text_and_result)
{
	struct word_case
	{
		std::vector<u16> words;
		offs_t pc;
		const char *mnemonic;
		const char *operands;   // null for a bare form
		u32 result;
	};
	// Immediates below 10 are expected in decimal and larger ones in hex: 0xc093 gives #9, 0xc0a3
	// gives #0xA. Scaled fields show their scaled value, so ADDSP 0xa3ff is -1 * 4 = #-4 and ENTER
	// 0x0f02 is 2 * 4 = #8.
	const word_case cases[] = {
		{ { 0x9fa0 }, 0x100, "NOP", nullptr, 0x80000002 },
		{ { 0x9fa1 }, 0x100, ".DATA.H", "0x9FA1", 0x80000002 },
		{ { 0xbe12 }, 0x100, ".DATA.H", "0xBE12", 0x80000002 },
		{ { 0xc093 }, 0x100, "LDI", "#9, R3", 0x80000002 },
		{ { 0xc0a3 }, 0x100, "LDI", "#0xA, R3", 0x80000002 },
		{ { 0xc7f3 }, 0x100, "LDI", "#0x7F, R3", 0x80000002 },
		{ { 0x9b30, 0xabcd }, 0x100, "LDI", "#0x3ABCD, R0", 0x80000004 },
		{ { 0x9f80, 0x1234, 0x5678 }, 0x100, "LDI", "#0x12345678, R0", 0x80000006 },
		{ { 0xe0ff }, 0x1000, "BRA", "0x1000", 0x80000002 },
		{ { 0xe07f }, 0x1000, "BRA", "0x1100", 0x80000002 },
		{ { 0xd400 }, 0x2000, "CALL", "0x1802", 0xa0000002 },
		{ { 0xdc00 }, 0x2000, "CALL:D", "0x1802", 0xa8000002 },
		{ { 0x9720 }, 0x100, "RET", nullptr, 0xc0000002 },
		{ { 0x9721 }, 0x100, ".DATA.H", "0x9721", 0x80000002 },
		{ { 0x9f20 }, 0x100, "RET:D", nullptr, 0xc8000002 },
		{ { 0x9713 }, 0x100, "CALL", "@R3", 0xa0000002 },
		{ { 0x9f03 }, 0x100, "JMP:D", "@R3", 0x80000002 },
		{ { 0x8c81 }, 0x100, "LDM0", "(R0, R7)", 0x80000002 },
		{ { 0x8e81 }, 0x100, "STM0", "(R7, R0)", 0x80000002 },
		{ { 0x8f03 }, 0x100, "STM1", "(R15, R14)", 0x80000002 },
		{ { 0x8d00 }, 0x100, "LDM1", "()", 0x80000002 },
		{ { 0xa3ff }, 0x100, "ADDSP", "#-4", 0x80000002 },
		{ { 0xa310 }, 0x100, "ADDSP", "#0x40", 0x80000002 },
		{ { 0x2ff5 }, 0x100, "LD", "@(R14, -4), R5", 0x80000002 },
		{ { 0x20f5 }, 0x100, "LD", "@(R14, 0x3C), R5", 0x80000002 },
		{ { 0x7ff5 }, 0x100, "STB", "R5, @(R14, -1)", 0x80000002 },
		{ { 0xa815 }, 0x100, "CMP", "#1, R5", 0x80000002 },
		{ { 0xa915 }, 0x100, "CMP", "#-0xF, R5", 0x80000002 },
		{ { 0xa905 }, 0x100, "CMP", "#-0x10, R5", 0x80000002 },
		{ { 0xa975 }, 0x100, "CMP", "#-9, R5", 0x80000002 },
		{ { 0xb805 }, 0x100, "ASR", "#0, R5", 0x80000002 },
		{ { 0xb905 }, 0x100, "ASR", "#16, R5", 0x80000002 },
		{ { 0x0790 }, 0x100, "LD", "@R15+, PS", 0x80000002 },
		{ { 0x1790 }, 0x100, "ST", "PS, @-R15", 0x80000002 },
		{ { 0x0784 }, 0x100, "LD", "@R15+, MDH", 0x80000002 },
		{ { 0x0786 }, 0x100, "LD", "@R15+, reserved", 0x80000002 },
		{ { 0x0f10 }, 0x100, "ENTER", "#0x40", 0x80000002 },
		{ { 0x0f02 }, 0x100, "ENTER", "#8", 0x80000002 },
		{ { 0x0800 }, 0x100, "DMOV", "@0x00, R13", 0x80000002 },
		{ { 0x08ff }, 0x100, "DMOV", "@0x3FC, R13", 0x80000002 },
		{ { 0x0d80 }, 0x100, "DMOVH", "@0x100, @R13+", 0x80000002 },
		{ { 0x1f20 }, 0x100, "INT", "#0x20", 0xa0000002 },
		{ { 0x9fc3, 0x1f25 }, 0x100, "COPOP", "#3, #0x1F, CR2, CR5", 0x80000004 },
		{ { 0x9fd3, 0x1f25 }, 0x100, "COPLD", "#3, #0x1F, R2, CR5", 0x80000004 },
		{ { 0x9fe3, 0x1f25 }, 0x100, "COPST", "#3, #0x1F, CR2, R5", 0x80000004 },
	};
	for (const word_case &c : cases)
	{
		const std::string want = padded(c.mnemonic, c.operands);
		SCOPED_TRACE(want);
		const listing got = disassemble(c.pc, c.words);
		EXPECT_EQ(want, got.text);
		EXPECT_EQ(c.result, got.result) << std::hex << got.result;
	}
}

TEST(FrDasmTest, the_interface_has_even_alignment_and_no_flags)
{
	fr_disassembler dasm;
	EXPECT_EQ(2u, dasm.opcode_alignment());
	EXPECT_EQ(0u, dasm.interface_flags());
}

// the mnemonic of a listing: its first blank-separated word
std::string mnemonic_of(const std::string &text)
{
	// Without a blank, find returns npos and substr keeps the whole text, so a bare "RET" is its
	// own mnemonic.
	return text.substr(0, text.find(' '));
}

// Compares whole strings, so "CALL" doesn't match "CALL:D"; delayed forms must be named on their
// own.
bool is_one_of(const std::string &mnemonic, std::initializer_list<const char *> names)
{
	for (const char *name : names)
		if (mnemonic == name)
			return true;
	return false;
}

// Every first word, with the second and third words 0x1234 and 0x5678.
TEST(FrDasmTest, every_first_word_lists_with_its_length_and_step_flags)
{
	// Far enough from zero for CALL's longest backward reach, pc - 0x7fe, not to wrap.
	constexpr offs_t pc = 0x40000;
	const std::vector<std::string> bare = { "RET", "RETI", "RET:D", "INTE", "DIV3", "DIV4S", "LEAVE", "NOP" };
	u32 faults = 0;
	// The counter is wider than 16 bits because a u16 could never reach 0x10000 and the loop would
	// not end.
	for (u32 word = 0; word < 0x10000; word++)
	{
		const listing got = disassemble(pc, { u16(word), 0x1234, 0x5678 });
		const std::string mnemonic = mnemonic_of(got.text);
		const u32 length = got.result & 0xffff;
		// Prints the first 20 faults but counts them all, so the final check reports the full
		// number without flooding the log.
		const auto fault = [&] (const char *what) {
			if (++faults <= 20)
				ADD_FAILURE() << what << ": " << std::hex << word << " \"" << got.text << "\" " << got.result;
		};
		if (length != 2 && length != 4 && length != 6)
			fault("length");
		if (!(got.result & VALID))
			fault("flags not valid");
		if (got.text.empty())
			fault("no text");
		// Bits 26-16 lie between the flags and the length, and nothing may set them.
		if (got.result & 0x07ff0000)
			fault("unassigned result bits");
		const bool over = is_one_of(mnemonic, { "CALL", "CALL:D", "INT", "INTE" });
		const bool out = is_one_of(mnemonic, { "RET", "RETI", "RET:D" });
		// JMP:D is left out on purpose: its worked word 0x9f03 gives 0x80000002, with no delay
		// slot reported. The delay count goes with the step flags of CALL:D and RET:D.
		const bool delayed = is_one_of(mnemonic, { "CALL:D", "RET:D" });
		if (bool(got.result & STEP_OVER) != over)
			fault("step over");
		if (bool(got.result & STEP_OUT) != out)
			fault("step out");
		if ((got.result & DELAY_SLOTS) != (delayed ? ONE_DELAY_SLOT : 0))
			fault("delay slots");

		// the data form exactly where the tables have no instruction
		const u8 upper = u8(word >> 8);
		const u32 j = (word >> 4) & 15, i = word & 15;
		// The whole 0xbe row has no instruction. The other three rows depend on the two low
		// nibbles, j in bits 7-4 and i in bits 3-0.
		bool invalid = upper == 0xbe;
		if (upper == 0x07 || upper == 0x17)
			invalid = !(j == 0 || j == 1 || j == 8 || j == 9);
		// Where j selects an instruction without a register, i must be 0: 0x9720 is RET while
		// 0x9721 is data.
		if (upper == 0x97)
			invalid = j >= 12 || ((j == 2 || j == 3) && i != 0);
		if (upper == 0x9f)
			invalid = j == 4 || j == 5 || j == 11 || ((j == 2 || j == 3 || j == 6 || j == 7 || j == 9 || j == 10) && i != 0);
		const bool data = mnemonic == ".DATA.H";
		// Tested both ways, so a valid word listed as data fails as well as an empty slot listed
		// as an instruction.
		if (data != invalid)
			fault("data form");
		if (data && (got.text != util::string_format(".DATA.H 0x%04X", word) || got.result != 0x80000002))
			fault("data text");
		// a bare form is its mnemonic alone
		for (const std::string &name : bare)
			if (mnemonic == name && got.text != name)
				fault("bare form with operands");
	}
	EXPECT_EQ(0u, faults);
}

// CALL takes an 11-bit field, the branches an 8-bit one, both in halfwords
// from the next instruction.
TEST(FrDasmTest, every_displacement_targets_pc_plus_two_plus_twice_the_signed_field)
{
	u32 faults = 0;
	// The bases include both ends of the address space. From pc 0 the CALL field 0x400 wraps below
	// zero to 0xfffff802, and from 0xffffe forward targets cross 0x100000.
	for (offs_t pc : { offs_t(0x00000000), offs_t(0x00001000), offs_t(0x000ffffe), offs_t(0xfffff000) })
	{
		for (u32 field = 0; field < 0x800; field++)
		{
			// Bit 10 is the sign: 0x400 becomes -0x400 and 0x7ff becomes -1. At pc 0x2000 the
			// field 0x400 gives 0x2002 - 0x800 = 0x1802.
			const s32 sfield = (field & 0x400) ? s32(field) - 0x800 : s32(field);
			const std::string target = util::string_format("0x%X", u32(pc + 2 + 2 * sfield));
			for (const u16 base : { u16(0xd000), u16(0xd800) })
			{
				const listing got = disassemble(pc, { u16(base | field) });
				// substr(8) drops the padded mnemonic and leaves the target alone. It throws if
				// the text is shorter than eight characters.
				if (got.text.substr(8) != target && ++faults <= 20)
					ADD_FAILURE() << std::hex << pc << " " << (base | field) << " \"" << got.text << "\" want " << target;
			}
		}
		for (u32 field = 0; field < 0x100; field++)
		{
			const s32 sfield = s8(u8(field));
			const std::string target = util::string_format("0x%X", u32(pc + 2 + 2 * sfield));
			// Five bits above the displacement take in every upper byte from 0xe0 to 0xff.
			for (u32 cc = 0; cc < 32; cc++)
			{
				const u16 word = u16(0xe000 | (cc << 8) | field);
				const listing got = disassemble(pc, { word });
				if (got.text.substr(8) != target && ++faults <= 20)
					ADD_FAILURE() << std::hex << pc << " " << word << " \"" << got.text << "\" want " << target;
			}
		}
	}
	EXPECT_EQ(0u, faults);
}

// stoul throws on a token that isn't a number, so the caller filters out error lines first. A
// blank line gives an empty vector, which counts as a fault there.
std::vector<u16> parse_words(const std::string &line)
{
	std::vector<u16> words;
	std::istringstream stream(line);
	std::string word;
	while (stream >> word)
		words.push_back(u16(std::stoul(word, nullptr, 16)));
	return words;
}

// The encoder is written from the instruction tables alone; each text it
// assembles must list again as the same text.
TEST(FrDasmTest, every_listed_text_assembles_back_to_words_that_list_the_same)
{
	constexpr offs_t pc = 0x40000;
	const vexo_test::temp_dir dir("frdasm");
	const std::string input = dir / "listing.txt";
	// Kept in the order the lines are written, since the encoder's output is matched to them by
	// position.
	std::vector<std::string> texts;
	{
		std::ofstream file(input);
		for (u32 word = 0; word < 0x10000; word++)
		{
			const listing got = disassemble(pc, { u16(word), 0x1234, 0x5678 });
			if (mnemonic_of(got.text) == ".DATA.H")
				continue;
			texts.push_back(got.text);
			// The address goes ahead of the text because branch operands are absolute and the
			// encoder needs pc to get the displacement back.
			file << util::string_format("%X\t", pc) << got.text << '\n';
		}
	}
	const vexo_test::command_result encoded = vexo_test::run("python3 "
			+ vexo_test::quote(vexo_test::source_file("fr_encode.py")) + " < " + vexo_test::quote(input));
	ASSERT_TRUE(encoded.ok()) << encoded.output.substr(0, 2000);
	std::istringstream lines(encoded.output);
	std::string line;
	u32 faults = 0;
	size_t index = 0;
	// The index test comes before getline and index outlives the loop, so output that ends early
	// shows up below as a count smaller than texts.size().
	for (; index < texts.size() && std::getline(lines, line); index++)
	{
		const std::vector<u16> words = line.rfind("error", 0) == 0 ? std::vector<u16>() : parse_words(line);
		// With no words to list, the output line itself stands in as the text and appears in the
		// failure message.
		const listing again = words.empty() ? listing{ line, 0 } : disassemble(pc, words);
		// The words may differ from the ones first listed as long as the text agrees. The length
		// test catches a surplus word that the listing would ignore.
		const bool same = !words.empty() && again.text == texts[index] && (again.result & 0xffff) == words.size() * 2;
		if (!same && ++faults <= 20)
			ADD_FAILURE() << "\"" << texts[index] << "\" -> " << line << " -> \"" << again.text << "\"";
	}
	EXPECT_EQ(texts.size(), index);
	EXPECT_EQ(0u, faults);
}

} // anonymous namespace
