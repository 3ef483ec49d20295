// The disassembler: its own texts and step flags, agreement with the cross
// toolchain's objdump over a table of encodings and over the test programs,
// the places where it differs on purpose, and the live CPU's link.
#include "cpu/psx/psxdasm.h"

#include "psxcpu_test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// instruction words from a host array, little-endian, base 0
class word_buffer : public util::disasm_interface::data_buffer
{
public:
	// The base is the address of the first word; pc values are turned into indices relative to it.
	explicit word_buffer(std::vector<u32> words, u32 base = 0) : m_words(std::move(words)), m_base(base) { }
	// Byte 0 is the lowest: pc 1 shifts the word right by 8, pc 3 by 24.
	u8 r8(offs_t pc) const override { return u8(r32(pc & ~3U) >> (8 * (pc & 3))); }
	// Only bit 1 of pc picks the half, so pc 2 shifts by 16 and an odd address reads the half
	// around it.
	u16 r16(offs_t pc) const override { return u16(r32(pc & ~3U) >> (8 * (pc & 2))); }
	u32 r32(offs_t pc) const override
	{
		// The subtraction is unsigned, so a pc below the base wraps to a huge index and reads as
		// 0, like one past the end. That lets the disassembler look at the word after the last
		// one.
		u32 const index = (pc - m_base) / 4;
		return (index < m_words.size()) ? m_words[index] : 0;
	}
	u64 r64(offs_t pc) const override { return r32(pc) | (u64(r32(pc + 4)) << 32); }

private:
	std::vector<u32> m_words;
	u32 m_base;
};

struct text_and_flags
{
	std::string text;
	u32 flags;
};

// The pc is the address to decode and base the address of the first word; they must be set
// together for code that does not start at 0.
text_and_flags disassemble(psxcpu_disassembler &dasm, const std::vector<u32> &words, u32 pc = 0, u32 base = 0)
{
	word_buffer const buffer(words, base);
	std::ostringstream text;
	u32 const flags = dasm.disassemble(text, pc, buffer, buffer);
	return { text.str(), flags };
}

text_and_flags disassemble(const std::vector<u32> &words, u32 pc = 0)
{
	// With no CPU linked, the text depends on the words and pc alone.
	psxcpu_disassembler dasm;
	return disassemble(dasm, words, pc);
}

// a fixed link to a CPU
class fake_cpu : public psxcpu_disassembler::config
{
public:
	// Tests write these fields directly to stage a CPU state without running anything.
	u32 m_pc = 0, m_delayr = 0, m_delayv = 0;
	u32 m_r[32] = { };
	u32 pc() override { return m_pc; }
	u32 delayr() override { return m_delayr; }
	u32 delayv() override { return m_delayv; }
	// The index is used unchecked and must be 0 to 31.
	u32 r(int index) override { return m_r[index]; }
};

// a leading number written with the prefix, in decimal
std::string decimal(const std::string &token, const char *prefix)
{
	// A minus sign stands before the prefix, so it is stepped over and put back at the end: "-$18"
	// becomes "-24".
	std::size_t const sign = (!token.empty() && (token[0] == '-')) ? 1 : 0;
	std::size_t const length = std::char_traits<char>::length(prefix);
	// Register names and numbers already in decimal lack the prefix and pass through unchanged.
	if (token.compare(sign, length, prefix) != 0)
		return token;
	std::size_t end = sign + length;
	while ((end < token.size()) && std::isxdigit(static_cast<unsigned char>(token[end])))
		++end;
	// A prefix with no digit after it is left alone, since std::stoull would throw on an empty
	// string.
	if (end == sign + length)
		return token;
	u64 const value = std::stoull(token.substr(sign + length, end - sign - length), nullptr, 16);
	// What follows the digits is kept, so "$10(sp)" becomes "16(sp)".
	return token.substr(0, sign) + std::to_string(value) + token.substr(end);
}

// The two texts in one form: numbers in decimal, r30 as fp, no comment, no
// "!" mark, coprocessor registers by number, and objdump's short forms of
// break, syscall and jalr spelt out.
std::string normalise(const std::string &text, bool ours)
{
	// This drops the value or address comment, as in "lui     at,$1f80 ; 0x1f801070".
	std::string line = text.substr(0, text.find(" ;"));
	std::istringstream in(line);
	std::string mnemonic, operand_text;
	in >> mnemonic;
	std::getline(in, operand_text);
	if (!mnemonic.empty() && mnemonic[0] == '!')
		mnemonic.erase(0, 1);

	std::vector<std::string> operands;
	std::string token;
	std::istringstream op_in(operand_text);
	while (std::getline(op_in, token, ','))
	{
		token.erase(0, token.find_first_not_of(" \t"));
		token.erase(token.find_last_not_of(" \t") + 1);
		token = decimal(token, ours ? "$" : "0x");
		if (token == "s8")
			token = "fp";
		// The register can also be the base of an address, as in "8(s8)", where the whole-token
		// test does not see it.
		if (std::size_t const at = token.find("(s8)"); at != std::string::npos)
			token.replace(at, 4, "(fp)");
		operands.push_back(token);
	}

	// This matches names such as "mfc0" and "lwc2" but not "bc2f", whose third character is a
	// digit.
	bool const coprocessor = (mnemonic.size() == 4) && (mnemonic[2] == 'c') && (mnemonic[3] >= '0') && (mnemonic[3] <= '3');
	std::string const kind = mnemonic.substr(0, 2);
	// Moves name the coprocessor register second, loads and stores name it first. Both sides get
	// "#" in its place, so this comparison covers the mnemonic and the other operand; the register
	// names are checked in TextsAndFlags.
	if (coprocessor && ((kind == "mf") || (kind == "mt") || (kind == "cf") || (kind == "ct")) && (operands.size() == 2))
		operands[1] = "#";
	if (coprocessor && ((kind == "lw") || (kind == "sw")) && (operands.size() == 2))
		operands[0] = "#";
	if ((mnemonic == "break") && !ours)
	{
		// objdump splits the 20-bit code into two ten-bit halves and may leave out the lower one.
		// Code 0x12345 arrives as 72 and 837, and 72 * 1024 + 837 = 74565 is the same number. No
		// operand means code 0.
		u64 code = 0;
		if (operands.size() == 2)
			code = (std::stoull(operands[0]) << 10) | std::stoull(operands[1]);
		else if (operands.size() == 1)
			code = std::stoull(operands[0]) << 10;
		operands = { std::to_string(code) };
	}
	if ((mnemonic == "syscall") && operands.empty())
		operands = { "0" };
	// objdump keeps two short forms of sub and subu from rs = 0
	if (((mnemonic == "neg") || (mnemonic == "negu")) && !ours && (operands.size() == 2))
	{
		// "neg rd,rt" becomes "sub rd,zero,rt", the three-operand form of our text.
		mnemonic = (mnemonic == "neg") ? "sub" : "subu";
		operands.insert(operands.begin() + 1, "zero");
	}
	// objdump can print a zero destination before the two operands of a division; it is dropped to
	// match ours.
	if (((mnemonic == "div") || (mnemonic == "divu")) && !ours && (operands.size() == 3) && (operands[0] == "zero"))
		operands.erase(operands.begin());
	// The implied ra is taken off on both sides, so "jalr ra,a0" and "jalr a0" compare equal.
	if ((mnemonic == "jalr") && (operands.size() == 2) && (operands[0] == "ra"))
		operands.erase(operands.begin());
	// Our text names rt even when it is zero, and objdump leaves it out then. Another register in
	// rt stays and would show as a difference.
	if (((mnemonic == "blez") || (mnemonic == "bgtz")) && ours && (operands.size() == 3) && (operands[1] == "zero"))
		operands.erase(operands.begin() + 1);

	std::string result = mnemonic;
	for (std::size_t i = 0; i < operands.size(); i++)
		result += (i ? "," : " ") + operands[i];
	return result;
}

// objdump's text of each word of a file, by its offset
std::map<u32, std::string> objdump_texts(const std::string &file)
{
	std::map<u32, std::string> result;
	// The -z option keeps runs of zero words, which objdump would otherwise skip, and the caller
	// expects one text per word.
	std::string const command = std::string(psx_test::objdump_program) + " -D -z -b binary -m mips:3000 -EL -M no-aliases " + file;
	// The deleter closes the pipe on each way out of the function.
	std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
	if (!pipe)
		return result;
	char buffer[512];
	while (std::fgets(buffer, sizeof(buffer), pipe.get()))
	{
		// "   1c:\t3c081f80 \tlui\tt0,0x1f80"
		std::string line(buffer);
		line.erase(line.find_last_not_of("\r\n") + 1);
		std::size_t const colon = line.find(':');
		std::size_t const first = line.find_first_not_of(" \t");
		// Only lines that start with a hex offset and a colon count; objdump's headings and blank
		// lines fall out here.
		if ((colon == std::string::npos) || (first >= colon) || (line.find_first_not_of("0123456789abcdef", first) != colon))
			continue;
		std::size_t const word = line.find_first_not_of(" \t", colon + 1);
		// Exactly eight hex digits must follow the colon, with something after them.
		if ((word == std::string::npos) || (line.size() < word + 8) || (line.find_first_not_of("0123456789abcdef", word) != word + 8))
			continue;
		std::size_t const text = line.find_first_not_of(" \t", word + 8);
		if (text == std::string::npos)
			continue;
		// The key is the byte offset, so "1c" is stored as 28. The tab between mnemonic and
		// operands stays in the text.
		result[u32(std::stoul(line.substr(first, colon - first), nullptr, 16))] = line.substr(text);
	}
	return result;
}

std::string write_words(const std::string &name, const std::vector<u32> &words)
{
	const char *const folder = std::getenv("VEXO_TEST_TMPDIR");
	std::string const directory = folder ? folder : "/tmp";
	std::error_code error;
	// The error code overload does not throw; a folder that cannot be made shows up later as
	// missing objdump texts.
	std::filesystem::create_directories(directory, error);
	std::string const path = directory + "/" + name;
	std::ofstream out(path, std::ios::binary);
	for (u32 word : words)
	{
		// The bytes are laid out low first whatever the host, to match objdump's -EL option.
		u8 const bytes[4] = { u8(word), u8(word >> 8), u8(word >> 16), u8(word >> 24) };
		out.write(reinterpret_cast<const char *>(bytes), 4);
	}
	// The stream is closed as the function returns, so the file is complete before objdump opens
	// it.
	return path;
}

// What objdump does not decode as this CPU does: unknown words, coprocessor
// operations (its "c0" and "c2", and the floating-point unit it assumes for
// coprocessor 1), and the encodings whose ignored fields it refuses.
bool objdump_differs(const std::string &theirs, const std::string &ours)
{
	std::string const mnemonic = theirs.substr(0, theirs.find_first_of(" \t"));
	if ((mnemonic == ".word") || (mnemonic == "c0") || (mnemonic == "c1") || (mnemonic == "c2") || (mnemonic == "c3"))
		return true;
	// A dot marks the floating-point mnemonics, such as those with an ".s" suffix.
	if (mnemonic.find('.') != std::string::npos)
		return true;
	// The remaining cases are judged by our own text: undecoded words, raw coprocessor commands,
	// and nop, which objdump spells as a shift here.
	return (ours.rfind("dw", 0) == 0) || (ours.rfind("cop", 0) == 0) || (ours == "nop");
}

// Every primary opcode, SPECIAL function, REGIMM rt, coprocessor rs, COP0
// and GTE command, each with the fields it uses at sign and register
// corners and the fields it ignores at 0.
std::vector<u32> encoding_table()
{
	struct corner { u32 rs, rt, rd, shamt, imm; };
	// The immediates sit around the sign change of a 16-bit value: the lowest, -4, the highest, 1
	// and -1.
	const corner corners[] = {
		{ 31, 0, 31, 31, 0x8000 }, { 5, 4, 2, 1, 0xfffc }, { 29, 29, 30, 0, 0x7fff }, { 0, 9, 0, 16, 0x0001 }, { 30, 30, 29, 5, 0xffff },
	};
	// Only the immediate is masked; a register number above 31 would spill into the next field.
	auto const i_type = [] (u32 op, u32 rs, u32 rt, u32 imm) { return (op << 26) | (rs << 21) | (rt << 16) | (imm & 0xffff); };
	auto const r_type = [] (u32 rs, u32 rt, u32 rd, u32 shamt, u32 funct) { return (rs << 21) | (rt << 16) | (rd << 11) | (shamt << 6) | funct; };

	std::vector<u32> words;
	for (u32 op = 0; op < 64; op++)
	{
		for (const corner &c : corners)
		{
			// A jump has a 26-bit target, so the multiplication spreads the 16-bit value over it:
			// 0x8000 gives 0x2008000. Opcodes 6 and 7 keep rt at 0 and opcode 15 keeps rs at 0, as
			// those fields are ignored. Opcodes 0, 1 and 16 to 19 are left to the loops below.
			if ((op == 2) || (op == 3))
				words.push_back((op << 26) | ((c.imm * 0x401) & 0x03ffffff));
			else if ((op == 6) || (op == 7))
				words.push_back(i_type(op, c.rs, 0, c.imm));
			else if (op == 15)
				words.push_back(i_type(op, 0, c.rt, c.imm));
			else if ((op != 0) && (op != 1) && ((op < 16) || (op > 19)))
				words.push_back(i_type(op, c.rs, c.rt, c.imm));
		}
	}
	for (u32 funct = 0; funct < 64; funct++)
	{
		for (const corner &c : corners)
		{
			switch (funct)
			{
			case 0x00: case 0x02: case 0x03: words.push_back(r_type(0, c.rt, c.rd, c.shamt, funct)); break;
			case 0x08: case 0x11: case 0x13: words.push_back(r_type(c.rs, 0, 0, 0, funct)); break;
			case 0x09: words.push_back(r_type(c.rs, 0, c.rd, 0, funct)); break;
			// The 20-bit code of syscall and break is spread in the same way: 0x8000 * 0x1f =
			// 0xf8000.
			case 0x0c: case 0x0d: words.push_back((((c.imm * 0x1f) & 0xfffff) << 6) | funct); break;
			case 0x10: case 0x12: words.push_back(r_type(0, 0, c.rd, 0, funct)); break;
			case 0x18: case 0x19: case 0x1a: case 0x1b: words.push_back(r_type(c.rs, c.rt, 0, 0, funct)); break;
			// Function numbers this CPU does not decode land here too, so the "dw" texts are also
			// produced.
			default: words.push_back(r_type(c.rs, c.rt, c.rd, 0, funct)); break;
			}
		}
	}
	// All 32 rt values are tried with the farthest backward offset, -32768 words.
	for (u32 rt = 0; rt < 32; rt++)
		words.push_back(i_type(1, 5, rt, 0x8000));
	for (u32 z = 0; z < 4; z++)
	{
		for (u32 rs = 0; rs < 32; rs++)
		{
			// The coprocessor number z goes into the low opcode bits, giving opcodes 16 to 19.
			u32 const base = 0x40000000 | (z << 26) | (rs << 21);
			// These two rs values are treated as branches: one goes back two words with rt = 0,
			// the other forward three with rt = 1.
			if ((rs == 8) || (rs == 12))
			{
				words.push_back(base | 0x0000fffe);
				words.push_back(base | 0x00010003);
			}
			else if (rs < 16)
			{
				words.push_back(base | (9 << 16) | (13 << 11));
				words.push_back(base | (31 << 16) | (31 << 11));
			}
			else
			{
				words.push_back(base | 0x0012345);
			}
		}
	}
	for (u32 low = 0; low < 32; low++)
		words.push_back(0x42000000 | low);
	// Bit 19 is the shift flag that the texts show as "sf=12".
	for (u32 funct = 0; funct < 64; funct++)
		words.push_back(0x4a000000 | (1 << 19) | funct);
	return words;
}

} // anonymous namespace

TEST(PsxDisassembler, TextsAndFlags)
{
	struct dasm_case { std::vector<u32> words; const char *text; u32 flags; };
	// The last byte of the flags is the length, 4. Calls, syscall and break add 0x20000000, while
	// "jr ra" and rfe add 0x40000000. The 0x08000000 bit comes with the calls and "jr ra", which
	// have a delay slot. In the lui rows the second word supplies the low half: addiu sign-extends
	// 0x8000, so 0x1f800000 becomes 0x1f7f8000, and an instruction on another register adds no
	// comment.
	const dasm_case cases[] = {
		{ { 0x00000000 }, "nop", 0x80000004 },
		{ { 0x00000040 }, "sll     zero,zero,$01", 0x80000004 },
		{ { 0x27bdffe8 }, "addiu   sp,sp,-$18", 0x80000004 },
		{ { 0x3c011f80, 0x34211070 }, "lui     at,$1f80 ; 0x1f801070", 0x80000004 },
		{ { 0x3c011f80, 0x24218000 }, "lui     at,$1f80 ; 0x1f7f8000", 0x80000004 },
		{ { 0x3c011f80, 0x34421070 }, "lui     at,$1f80", 0x80000004 },
		{ { 0x03e00008 }, "jr      ra", 0xc8000004 },
		{ { 0x00800008 }, "jr      a0", 0x80000004 },
		{ { 0x0c000010 }, "jal     $00000040", 0xa8000004 },
		{ { 0x0080f809 }, "jalr    ra,a0", 0xa8000004 },
		{ { 0x04900003 }, "bltzal  a0,$00000010", 0xa8000004 },
		{ { 0x04910003 }, "bgezal  a0,$00000010", 0xa8000004 },
		{ { 0x0000000c }, "syscall $00000", 0xa0000004 },
		{ { 0x0048d14d }, "break   $12345", 0xa0000004 },
		{ { 0x04920003 }, "bltz    a0,$00000010", 0x80000004 },
		{ { 0x04930003 }, "bgez    a0,$00000010", 0x80000004 },
		{ { 0x42000010 }, "rfe", 0xc0000004 },
		{ { 0x42000030 }, "rfe", 0xc0000004 },
		{ { 0x42000001 }, "!tlbr", 0x80000004 },
		{ { 0x42000003 }, "cop0    $0000003", 0x80000004 },
		{ { 0x40486000 }, "!cfc0    t0,cp0cr12", 0x80000004 },
		{ { 0x40c86000 }, "!ctc0    t0,cp0cr12", 0x80000004 },
		{ { 0x40086000 }, "mfc0    t0,SR", 0x80000004 },
		{ { 0x40088000 }, "mfc0    t0,cp0r16", 0x80000004 },
		{ { 0x40080000 }, "mfc0    t0,!Index", 0x80000004 },
		{ { 0x4808b800 }, "mfc2    t0,cp2cr23", 0x80000004 },
		{ { 0x48c88800 }, "ctc2    t0,lr3lg1", 0x80000004 },
		{ { 0x44480800 }, "cfc1    t0,cp1cr1", 0x80000004 },
		{ { 0xcc880010 }, "lwc3    cp3r8,$10(a0)", 0x80000004 },
		{ { 0xe888fffc }, "swc2    ir0,-$4(a0)", 0x80000004 },
		{ { 0xcba80010 }, "lwc2    ir0,$10(sp)", 0x80000004 },
		{ { 0x4a080001 }, "rtps sf=12 lm=s16", 0x80000004 },
		{ { 0x4a180400 | 0x12 }, "mvmva sf=12 lm=u15 tr + rm * v0", 0x80000004 },
		{ { 0x4a000000 | 0x12 | (2 << 17) | (3 << 15) | (1 << 13) }, "mvmva sf=0 lm=s16 bk + cm * ir", 0x80000004 },
		{ { 0x4a00002d }, "avsz3", 0x80000004 },
		{ { 0x4a000006 }, "nclip", 0x80000004 },
		{ { 0x4a000002 }, "cop2    $0000002", 0x80000004 },
		{ { 0x4e000005 }, "cop3    $0000005", 0x80000004 },
		{ { 0x19280003 }, "blez    t1,t0,$00000010", 0x80000004 },
		{ { 0x1d200003 }, "bgtz    t1,zero,$00000010", 0x80000004 },
		{ { 0x49000003 }, "bc2f    $00000010", 0x80000004 },
		{ { 0x49010003 }, "bc2t    $00000010", 0x80000004 },
		{ { 0x8fa40010 }, "lw      a0,$10(sp)", 0x80000004 },
		{ { 0xa084fffc }, "sb      a0,-$4(a0)", 0x80000004 },
		{ { 0x3908ffff }, "xori    t0,t0,$ffff", 0x80000004 },
	};
	for (const dasm_case &c : cases)
	{
		text_and_flags const result = disassemble(c.words);
		EXPECT_EQ(c.text, result.text) << std::hex << c.words[0];
		EXPECT_EQ(c.flags, result.flags) << std::hex << c.words[0];
	}

	// the words this CPU does not decode
	for (u32 op : { 20U, 25U, 31U, 39U, 44U, 45U, 47U, 52U, 55U, 60U, 63U })
	{
		// The low bits are arbitrary but not zero, so the test shows that the full word is
		// printed: opcode 20 gives 0x50012345.
		u32 const word = (op << 26) | 0x12345;
		char expected[32];
		std::snprintf(expected, sizeof(expected), "dw      $%08x", word);
		text_and_flags const result = disassemble({ word });
		EXPECT_EQ(expected, result.text);
		EXPECT_EQ(0x80000004U, result.flags);
	}
	EXPECT_EQ("dw      $00000001", disassemble({ 0x00000001 }).text);

	EXPECT_EQ("$7fff", psxcpu_disassembler::make_signed_hex_str_16(0x7fff));
	EXPECT_EQ("-$10", psxcpu_disassembler::make_signed_hex_str_16(0xfff0));
	// The magnitude of -32768 still needs all 16 bits, so 0x8000 keeps its digits and gains a
	// sign.
	EXPECT_EQ("-$8000", psxcpu_disassembler::make_signed_hex_str_16(0x8000));
	EXPECT_EQ(4U, psxcpu_disassembler().opcode_alignment());
}

TEST(PsxDisassembler, LinkedToTheCpu)
{
	fake_cpu cpu;
	psxcpu_disassembler dasm(&cpu);
	// Register values apply only to the instruction the CPU is about to run, so the link answers
	// with the same pc that is disassembled below.
	cpu.m_pc = 0x80001000;
	cpu.m_r[29] = 0x801fff00;

	// a load at the current PC gets its address; elsewhere it does not
	EXPECT_EQ("lw      a0,-$10(sp) ; 0x801ffef0", disassemble(dasm, { 0x8fa4fff0 }, 0x80001000, 0x80001000).text);
	EXPECT_EQ("lw      a0,-$10(sp)", disassemble(dasm, { 0x8fa4fff0 }, 0x80001004, 0x80001004).text);

	// in a taken branch's delay slot the targets start from the branch target
	cpu.m_delayr = 32;
	// With delayr at 32 the branch counts from delayv: 0x90002000 + 4 * 4 = 0x90002010. The jump
	// takes its top four address bits from there too. One word further on, the pc is not the CPU's
	// and the ordinary rule holds: 0x80001004 + 4 + 16 = 0x80001018.
	cpu.m_delayv = 0x90002000;
	EXPECT_EQ("beq     zero,zero,$90002010", disassemble(dasm, { 0x10000004 }, 0x80001000, 0x80001000).text);
	EXPECT_EQ("j       $90000040", disassemble(dasm, { 0x08000010 }, 0x80001000, 0x80001000).text);
	EXPECT_EQ("beq     zero,zero,$80001018", disassemble(dasm, { 0x10000004 }, 0x80001004, 0x80001004).text);
	// With 33 the target is the ordinary 0x80001000 + 4 + 16, although delayv still holds the
	// other address.
	cpu.m_delayr = 33;
	EXPECT_EQ("beq     zero,zero,$80001014", disassemble(dasm, { 0x10000004 }, 0x80001000, 0x80001000).text);
}

TEST(PsxDisassembler, TheLiveCpusDisassembler)
{
	psx_test::psx_machine m;
	auto &cpu = m.cpu();
	// The machine is not run after this, so both registers keep these values for the disassembler
	// to read.
	cpu.set_pc(0x80001000);
	cpu.set_gpr(4, 0x80000100);
	word_buffer const buffer({ 0x8c850004 }, 0x80001000);
	std::ostringstream text;
	EXPECT_EQ(0x80000004U, cpu.get_disassembler().disassemble(text, 0x80001000, buffer, buffer));
	EXPECT_EQ("lw      a1,$4(a0) ; 0x80000104", text.str());
}

TEST(PsxDisassembler, AgreesWithObjdump)
{
	struct source { const char *name; std::vector<u32> words; };
	std::vector<source> sources = { { "encodings", encoding_table() } };
	for (const char *program : { "core", "checksum", "exceptions" })
	{
		std::vector<u8> const bytes = psx_test::program_bytes(program);
		// A program that was not built fails the test here instead of passing with nothing
		// compared.
		ASSERT_FALSE(bytes.empty()) << "the program " << program << " was not built";
		std::vector<u32> words;
		// A tail shorter than a word is dropped.
		for (std::size_t i = 0; i + 3 < bytes.size(); i += 4)
			words.push_back(u32(bytes[i]) | (u32(bytes[i + 1]) << 8) | (u32(bytes[i + 2]) << 16) | (u32(bytes[i + 3]) << 24));
		sources.push_back({ program, words });
	}

	for (const source &s : sources)
	{
		SCOPED_TRACE(s.name);
		// objdump runs once over the whole file, and the loop below then looks up each word by its
		// offset.
		std::map<u32, std::string> const theirs = objdump_texts(write_words(std::string("psxdasm_") + s.name + ".bin", s.words));
		// Equal counts must hold before the loop, because at() throws on an offset with no text.
		ASSERT_EQ(s.words.size(), theirs.size()) << "objdump gave no text for some words";
		int compared = 0, differing = 0;
		for (u32 i = 0; i < s.words.size(); i++)
		{
			// base 0, as objdump counts: branch targets are file offsets
			std::string const ours = disassemble(s.words, i * 4).text;
			std::string const their_text = theirs.at(i * 4);
			if (objdump_differs(their_text, ours))
			{
				++differing;
				continue;
			}
			++compared;
			EXPECT_EQ(normalise(their_text, false), normalise(ours, true)) << std::hex << s.words[i] << ": " << their_text << " / " << ours;
		}
		// The counts show how much was really compared, since words set aside by objdump_differs()
		// pass unnoticed.
		std::printf("%s: %d words compared with objdump, %d where it decodes otherwise\n", s.name, compared, differing);
	}
}

// where the texts differ from objdump's on purpose
TEST(PsxDisassembler, DeliberateDifferencesFromObjdump)
{
	// Both texts are compared raw, without normalise(), so a change on either side shows up.
	struct difference { const char *what; std::vector<u32> words; const char *ours; const char *theirs; };
	const difference cases[] = {
		{ "nop", { 0x00000000 }, "nop", "sll\tzero,zero,0x0" },
		{ "a missing COP0 instruction", { 0x42000001 }, "!tlbr", "tlbr" },
		{ "an unknown word", { 0xfc000000 }, "dw      $fc000000", ".word\t0xfc000000" },
		{ "a GTE command", { 0x4a180001 }, "rtps sf=12 lm=s16", "c2\t0x180001" },
		{ "lui with the next word's value", { 0x3c081f80, 0x35081070 }, "lui     t0,$1f80 ; 0x1f801070", "lui\tt0,0x1f80" },
		{ "blez with both registers", { 0x19200002 }, "blez    t1,zero,$0000000c", "blez\tt1,0xc" },
		{ "bgtz with a register in rt", { 0x1d2a0002 }, "bgtz    t1,t2,$0000000c", ".word\t0x1d2a0002" },
	};
	for (const difference &d : cases)
	{
		SCOPED_TRACE(d.what);
		EXPECT_EQ(d.ours, disassemble(d.words).text);
		// The same file name serves each case; opening it for writing empties it first.
		std::map<u32, std::string> const theirs = objdump_texts(write_words("psxdasm_difference.bin", d.words));
		// This stops the test when objdump gave nothing, before at(0) could throw.
		ASSERT_TRUE(theirs.count(0));
		EXPECT_EQ(d.theirs, theirs.at(0));
	}
}
