// The MCS-51 disassembler: rows of bytes and the text they print, the name
// tables and which table wins at a shared key, and every opcode against the
// listing sdas8051 makes of a source holding each one.
#include "cpu/mcs51/mcs51.h"
#include "cpu/mcs51/mcs51dasm.h"

#include <gtest/gtest.h>

#include <cctype>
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

} // anonymous namespace
