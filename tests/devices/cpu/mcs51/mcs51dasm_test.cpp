// The MCS-51 disassembler: rows of bytes and the text they print, the name
// tables and which table wins at a shared key, and every opcode against the
// listing sdas8051 makes of a source holding each one and against the s51
// simulator's disassembly of the same image.
#include "cpu/mcs51/mcs51.h"
#include "cpu/mcs51/mcs51dasm.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

class byte_buffer : public util::disasm_interface::data_buffer
{
public:
	explicit byte_buffer(std::vector<u8> bytes, offs_t base = 0) : m_bytes(std::move(bytes)), m_base(base) { }
	u8 r8(offs_t pc) const override
	{
		const offs_t offset = pc - m_base;
		return (offset < m_bytes.size()) ? m_bytes[offset] : 0;
	}
	u16 r16(offs_t pc) const override { return u16(r8(pc) | (r8(pc + 1) << 8)); }
	u32 r32(offs_t pc) const override { return r16(pc) | (u32(r16(pc + 2)) << 16); }
	u64 r64(offs_t pc) const override { return r32(pc) | (u64(r32(pc + 4)) << 32); }

private:
	std::vector<u8> m_bytes;
	offs_t m_base;
};

struct result
{
	std::string text;
	u32 word;
};

result disassemble(util::disasm_interface &d, offs_t pc, const std::vector<u8> &bytes)
{
	const byte_buffer buffer(bytes, pc);
	std::ostringstream text;
	const u32 word = d.disassemble(text, pc, buffer, buffer);
	return { text.str(), word };
}

constexpr u32 STEP_OVER = util::disasm_interface::STEP_OVER;
constexpr u32 STEP_OUT = util::disasm_interface::STEP_OUT;
constexpr u32 VALID = util::disasm_interface::SUPPORTED;

TEST(Mcs51Dasm, Rows)
{
	struct row
	{
		util::disasm_interface *dasm;
		offs_t pc;
		std::vector<u8> bytes;
		const char *text;
		u32 length;
		u32 step;
	};
	i8051_disassembler i8051;
	i8xc51gb_disassembler gb;
	const row rows[] = {
		{ &i8051, 0x0000, { 0xa5 }, "ill/rsv", 1, 0 },
		{ &i8051, 0x0000, { 0x85, 0x90, 0x30 }, "mov   $30,p1", 3, 0 },
		{ &i8051, 0x0000, { 0x90, 0x12, 0x34 }, "mov   dptr,#$1234", 3, 0 },
		{ &i8051, 0x07fe, { 0x21, 0x10 }, "ajmp  $0910", 2, 0 },
		{ &i8051, 0x07fe, { 0x31, 0x10 }, "acall $0910", 2, STEP_OVER },
		// relative targets wrap at 16 bits as execution does
		{ &i8051, 0x0000, { 0x80, 0x80 }, "sjmp  $FF82", 2, 0 },
		{ &i8051, 0xfffe, { 0x80, 0x7f }, "sjmp  $007F", 2, 0 },
		{ &i8051, 0x0010, { 0x20, 0x0a, 0xfd }, "jb    $21.2,$0010", 3, 0 },
		{ &i8051, 0x0000, { 0xc2, 0x93 }, "clr   p1.3", 2, 0 },
		{ &i8051, 0x0000, { 0xb2, 0xfb }, "cpl   $F8.3", 2, 0 },
		{ &gb, 0x0000, { 0xb2, 0xfb }, "cpl   int3", 2, 0 },
		{ &i8051, 0x0000, { 0xe5, 0x05 }, "mov   a,rb0r5", 2, 0 },
		{ &i8051, 0x0100, { 0xdb, 0xfe }, "djnz  r3,$0100", 2, STEP_OVER },
		{ &i8051, 0x0200, { 0xd5, 0x30, 0xfd }, "djnz  $30,$0200", 3, STEP_OVER },
		{ &i8051, 0x0000, { 0x22 }, "ret", 1, STEP_OUT },
		{ &i8051, 0x0000, { 0x32 }, "reti", 1, STEP_OUT },
		{ &i8051, 0x0000, { 0x12, 0xab, 0xcd }, "lcall $ABCD", 3, STEP_OVER },
		{ &i8051, 0x0000, { 0x02, 0xab, 0xcd }, "ljmp  $ABCD", 3, 0 },
		{ &i8051, 0x0300, { 0xb5, 0xe0, 0x00 }, "cjne  a,acc,$0303", 3, 0 },
		{ &i8051, 0x0000, { 0x43, 0x87, 0x01 }, "orl   pcon,#$01", 3, 0 },
		{ &i8051, 0x0000, { 0xb6, 0x12, 0x00 }, "cjne  @r0,#$12,$0003", 3, 0 },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.text);
		const result got = disassemble(*r.dasm, r.pc, r.bytes);
		EXPECT_EQ(got.text, r.text);
		EXPECT_EQ(got.word, r.length | r.step | VALID);
	}
}

int entries(const mcs51_disassembler::mem_info *table)
{
	int count = 0;
	while (table[count].addr >= 0)
		count++;
	EXPECT_EQ(table[count].name, nullptr);
	return count;
}

TEST(Mcs51Dasm, NameTablesAndWhichOneWins)
{
	EXPECT_EQ(entries(mcs51_disassembler::default_names), 101);
	EXPECT_EQ(entries(mcs51_disassembler::i8052_names), 17);
	EXPECT_EQ(entries(mcs51_disassembler::i80c52_names), 4);
	EXPECT_EQ(entries(mcs51_disassembler::i8xc51fx_names), 34);
	EXPECT_EQ(entries(mcs51_disassembler::i8xc51gb_names), 61);
	EXPECT_EQ(entries(mcs51_disassembler::ds5002fp_names), 18);
	EXPECT_EQ(entries(mcs51_disassembler::i8xc751_names), 30);

	struct name_case
	{
		const mcs51_disassembler *dasm;
		bool bit;
		u8 address;
		const char *name;
	};
	const i8052_disassembler i8052;
	const i80c52_disassembler i80c52;
	const i8xc51fx_disassembler fx;
	const ds5002fp_disassembler ds;
	const i8051_disassembler i8051;
	const name_case cases[] = {
		{ &i8052, true, 0xad, "ie.5" }, { &i8052, true, 0xbd, "ip.5" }, { &i80c52, true, 0xad, "ie.5" },
		{ &i8052, true, 0xcf, "tf2" }, { &i8052, false, 0xcd, "th2" }, { &i8051, false, 0xcd, "$CD" },
		{ &fx, true, 0xae, "ie.6" }, { &fx, true, 0xbe, "ip.6" }, { &fx, false, 0xd8, "ccon" },
		{ &ds, false, 0xd8, "rpctl" }, { &ds, true, 0xd8, "rg0" }, { &ds, true, 0xdf, "rnr" },
		{ &ds, false, 0x98, "scon" }, { &ds, false, 0x99, "sbuf" }, { &ds, true, 0x98, "ri" }, { &ds, true, 0x9f, "sm0" },
		{ &ds, true, 0xac, "es" }, { &ds, true, 0xbc, "ps" },
		{ &ds, false, 0xf8, "i2sta" }, { &ds, false, 0xc7, "ta" }, { &ds, true, 0xff, "i2sta.7" },
		{ &i80c52, false, 0xc9, "t2mod" }, { &i8051, true, 0x7f, "$2F.7" }, { &i8051, true, 0xe3, "acc.3" },
	};
	for (const name_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.bit ? c.dasm->get_bit_address(c.address) : c.dasm->get_data_address(c.address), c.name);
	}
}

TEST(Mcs51Dasm, EveryOpcodeAdvancesAndHasText)
{
	i8051_disassembler d;
	for (int op = 0; op < 256; op++)
	{
		const result got = disassemble(d, 0x1000, { u8(op), 0x12, 0x34 });
		const u32 length = got.word & util::disasm_interface::RESULT_LENGTH_MASK;
		EXPECT_GE(length, 1U) << op;
		EXPECT_LE(length, 3U) << op;
		EXPECT_FALSE(got.text.empty()) << op;
	}
}

// Our text with numbers and names made plain: "mov   p1,#$12" reads "mov 0x90,#0x12".
std::string plain_ours(const std::string &text, const std::map<std::string, u32> &data, const std::map<std::string, u32> &bits)
{
	const size_t space = text.find(' ');
	if (space == std::string::npos)
		return text;
	std::string result = text.substr(0, space) + " ";
	std::string operands = text.substr(text.find_first_not_of(' ', space));
	std::stringstream parts(operands);
	std::string operand;
	bool first = true;
	while (std::getline(parts, operand, ','))
	{
		std::string prefix;
		while (!operand.empty() && (operand[0] == '#' || operand[0] == '/' || operand[0] == '@'))
		{
			prefix += operand[0];
			operand.erase(0, 1);
		}
		std::string value = operand;
		const size_t dot = operand.find('.');
		if (operand[0] == '$')
		{
			const u32 v = u32(std::stoul(operand.substr(1, dot == std::string::npos ? std::string::npos : dot - 1), nullptr, 16));
			if (dot == std::string::npos)
				value = util::string_format("0x%x", v);
			else
			{
				const u32 n = u32(std::stoul(operand.substr(dot + 1)));
				value = util::string_format("0x%x", (v < 0x80) ? ((v - 0x20) * 8 + n) : (v + n));
			}
		}
		else if (bits.count(operand) && (prefix.empty() || prefix == "/"))
			value = util::string_format("0x%x", bits.at(operand));
		else if (data.count(operand))
			value = util::string_format("0x%x", data.at(operand));
		else if (dot != std::string::npos && data.count(operand.substr(0, dot)))
			value = util::string_format("0x%x", data.at(operand.substr(0, dot)) + std::stoul(operand.substr(dot + 1)));
		result += (first ? "" : ",") + prefix + value;
		first = false;
	}
	return result;
}

// The source with its numbers made plain and .+n resolved from the address.
std::string plain_source(const std::string &source, u32 address)
{
	std::istringstream in(source);
	std::string mnemonic, operands;
	in >> mnemonic >> operands;
	if (operands.empty())
		return mnemonic;
	std::string result = mnemonic + " ";
	std::stringstream parts(operands);
	std::string operand;
	bool first = true;
	while (std::getline(parts, operand, ','))
	{
		std::string prefix;
		while (!operand.empty() && (operand[0] == '#' || operand[0] == '/' || operand[0] == '@'))
		{
			prefix += operand[0];
			operand.erase(0, 1);
		}
		std::string value = operand;
		if (operand.rfind("0x", 0) == 0)
			value = util::string_format("0x%x", std::stoul(operand, nullptr, 16));
		else if (operand.rfind(".+", 0) == 0)
			value = util::string_format("0x%x", address + std::stoul(operand.substr(2)));
		else if (operand.rfind(".-", 0) == 0)
			value = util::string_format("0x%x", address - std::stoul(operand.substr(2)));
		result += (first ? "" : ",") + prefix + value;
		first = false;
	}
	return result;
}

TEST(Mcs51Dasm, EveryOpcodeAgainstTheAssemblersListing)
{
	std::ifstream listing(MCS51_ALLOPS_LISTING);
	std::ifstream image(MCS51_ALLOPS_IMAGE, std::ios::binary);
	ASSERT_TRUE(listing && image) << MCS51_ALLOPS_LISTING;
	const std::vector<u8> bytes((std::istreambuf_iterator<char>(image)), std::istreambuf_iterator<char>());

	std::map<std::string, u32> data, bits;
	for (const mcs51_disassembler::mem_info *info = mcs51_disassembler::default_names; info->addr >= 0; info++)
		(info->addr >= 0x100 ? bits[info->name] = u32(info->addr - 0x100) : data[info->name] = u32(info->addr));

	i8051_disassembler d;
	int lines = 0;
	std::string text;
	while (std::getline(listing, text))
	{
		// the address, the bytes (each after a space or a relocation mark),
		// the cycles in clocks, the line number, a tab and the source
		const size_t tab = text.find('\t');
		if (text.size() < 14 || tab == std::string::npos || !std::isxdigit(u8(text[6])) || !std::isxdigit(u8(text[13])))
			continue;
		const u32 address = u32(std::stoul(text.substr(6, 6), nullptr, 16));
		int count = 0;
		for (size_t pos = 12; pos + 3 <= tab && std::isxdigit(u8(text[pos + 1])) && std::isxdigit(u8(text[pos + 2])); pos += 3)
			count++;
		const size_t open = text.find('[');
		const bool has_cycles = open != std::string::npos && open < tab;
		const std::string source = text.substr(tab + 1);
		SCOPED_TRACE(text);
		ASSERT_LT(address + count, bytes.size());
		const u8 op = bytes[address];
		EXPECT_EQ(op, lines);   // one opcode per line, in order
		const result got = disassemble(d, address, std::vector<u8>(bytes.begin() + address, bytes.begin() + address + 3));
		EXPECT_EQ(int(got.word & util::disasm_interface::RESULT_LENGTH_MASK), count);
		if (op == 0xa5)
			EXPECT_EQ(got.text, "ill/rsv");
		else
		{
			EXPECT_EQ(plain_ours(got.text, data, bits), plain_source(source, address));
			// an opcode the linker completes (ajmp, acall) is timed by the
			// assembler from the byte it lists in its place
			const u8 timed = (text[12] == ' ') ? op : u8(std::stoul(text.substr(13, 2), nullptr, 16));
			ASSERT_TRUE(has_cycles);
			EXPECT_EQ(std::stoi(text.substr(open + 1)), 12 * mcs51_cpu_device::mcs51_cycles[timed]);
		}
		lines++;
	}
	EXPECT_EQ(lines, 256);
}

// s51's "dc" operands with their numbers made plain: "C,0xd50xd0 <PSW>.5"
// (a bit, then the SFR holding it) reads "c,0xd5", "0x05 <R5>" reads "0x5".
std::string plain_simulator(const std::string &mnemonic, const std::string &operands)
{
	std::string result;
	for (const char c : mnemonic)
		result += char(std::tolower(u8(c)));
	if (operands.empty())
		return result;
	result += " ";
	std::stringstream parts(operands);
	std::string operand;
	bool first = true;
	while (std::getline(parts, operand, ','))
	{
		operand = operand.substr(0, operand.find(' '));
		std::string prefix;
		while (!operand.empty() && (operand[0] == '#' || operand[0] == '/' || operand[0] == '@'))
		{
			prefix += operand[0];
			operand.erase(0, 1);
		}
		std::string value;
		if (operand.rfind("0x", 0) == 0)
			value = util::string_format("0x%x", std::stoul(operand.substr(0, operand.find("0x", 2)), nullptr, 16));
		else
			for (const char c : operand)
				value += char(std::tolower(u8(c)));
		result += (first ? "" : ",") + prefix + value;
		first = false;
	}
	return result;
}

// Where our text and s51's are meant to differ once both are made plain:
//   0xA5   ours "ill/rsv", the name the opcode tables give the reserved code;
//          s51 prints "-"
// Spelling differences the comparison makes plain rather than lists: s51
// writes upper case, names an SFR or register address after it in angle
// brackets ("0x90 <P1>"), and writes an SFR bit as its bit address run into
// its byte and bit ("0xd50xd0 <PSW>.5"); we write "$90" or "p1" and "psw.5".
TEST(Mcs51Dasm, EveryOpcodeAgainstTheSimulatorsDisassembly)
{
	std::ifstream image(MCS51_ALLOPS_IMAGE, std::ios::binary);
	ASSERT_TRUE(image) << MCS51_ALLOPS_IMAGE;
	const std::vector<u8> bytes((std::istreambuf_iterator<char>(image)), std::istreambuf_iterator<char>());

	i8051_disassembler d;
	// the image is padded: its 256 instructions end where ours say they do,
	// which s51's own addresses then check
	u32 end = 0;
	for (int op = 0; op < 256 && end + 3 <= bytes.size(); op++)
		end += disassemble(d, end, std::vector<u8>(bytes.begin() + end, bytes.begin() + end + 3)).word & util::disasm_interface::RESULT_LENGTH_MASK;

	// the command goes down a pipe, as the other simulator runs do
	const std::string command = util::string_format("printf 'dc 0 0x%x\\nquit\\n' | %s -t 8051 %s 2>&1",
			end - 1, MCS51_S51, MCS51_ALLOPS_HEX);
	FILE *const pipe = popen(command.c_str(), "r");
	ASSERT_NE(pipe, nullptr);
	std::string output;
	char buffer[4096];
	while (const size_t got = fread(buffer, 1, sizeof(buffer), pipe))
		output.append(buffer, got);
	pclose(pipe);

	std::map<std::string, u32> data, bits;
	for (const mcs51_disassembler::mem_info *info = mcs51_disassembler::default_names; info->addr >= 0; info++)
		(info->addr >= 0x100 ? bits[info->name] = u32(info->addr - 0x100) : data[info->name] = u32(info->addr));

	std::istringstream lines(output);
	std::string line;
	int rows = 0;
	u32 expected_address = 0;
	while (std::getline(lines, line))
	{
		// "0x0003  ? 02 01 06 LJMP   0x0106", each line ending in an erase to
		// the end of the line
		if (const size_t escape = line.find('\x1b'); escape != std::string::npos)
			line.erase(escape);
		if (line.size() < 20 || line.compare(0, 2, "0x") != 0 || !std::isxdigit(u8(line[10])))
			continue;
		SCOPED_TRACE(line);
		const u32 address = u32(std::stoul(line.substr(2, 4), nullptr, 16));
		EXPECT_EQ(address, expected_address);
		int count = 0;
		size_t pos = 10;
		while (count < 3 && pos + 2 < line.size() && std::isxdigit(u8(line[pos])) && std::isxdigit(u8(line[pos + 1])) && line[pos + 2] == ' ')
		{
			count++;
			pos += 3;
		}
		std::istringstream rest(line.substr(pos));
		std::string mnemonic, operands;
		rest >> mnemonic;
		std::getline(rest >> std::ws, operands);
		ASSERT_LT(address + 3, bytes.size());
		const result got = disassemble(d, address, std::vector<u8>(bytes.begin() + address, bytes.begin() + address + 3));
		EXPECT_EQ(int(got.word & util::disasm_interface::RESULT_LENGTH_MASK), count);
		if (bytes[address] == 0xa5)
		{
			EXPECT_EQ(mnemonic, "-");
			EXPECT_EQ(got.text, "ill/rsv");
		}
		else
			EXPECT_EQ(plain_ours(got.text, data, bits), plain_simulator(mnemonic, operands));
		expected_address = address + u32(count);
		rows++;
	}
	EXPECT_EQ(rows, 256);
	EXPECT_EQ(expected_address, end);
}

} // anonymous namespace
