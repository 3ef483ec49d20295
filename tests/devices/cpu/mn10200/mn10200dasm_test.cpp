// The MN10200 disassembler: its examples and number texts, a sweep over every
// encoding, and the core's PC advance held to the disassembler's lengths.
#include "mn10200_test_support.h"

#include "cpu/mn10200/mn10200dasm.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace mn10200_test {
namespace {

// Presents a byte vector as memory starting at address base, with wider reads assembled from r8 in
// little-endian order: bytes 34 12 read as 0x1234. The vector is held by reference, so it has to
// outlive the buffer.
class byte_buffer : public util::disasm_interface::data_buffer
{
public:
	byte_buffer(const std::vector<u8> &bytes, offs_t base) : m_bytes(bytes), m_base(base) { }
	// The subtraction is unsigned, so an address below m_base wraps to a huge index and fails the
	// same bound check as one past the end. Both read as 0, which lets a case list fewer bytes
	// than the disassembler may look at.
	u8 r8(offs_t pc) const override { const offs_t i = pc - m_base; return (i < m_bytes.size()) ? m_bytes[i] : 0; }
	u16 r16(offs_t pc) const override { return u16(r8(pc) | (r8(pc + 1) << 8)); }
	u32 r32(offs_t pc) const override { return r16(pc) | (u32(r16(pc + 2)) << 16); }
	u64 r64(offs_t pc) const override { return r32(pc) | (u64(r32(pc + 4)) << 32); }

private:
	const std::vector<u8> &m_bytes;
	offs_t m_base;
};

// Places bytes[0] at pc, so relative targets are computed from a realistic address. The second
// value is the disassembler's return value, unmasked: a flag bit added to the length would make
// the length comparisons fail.
std::pair<std::string, u32> disassemble(const std::vector<u8> &bytes, offs_t pc = 0)
{
	mn10200_disassembler dasm;
	const byte_buffer buffer(bytes, pc);
	std::ostringstream text;
	const u32 result = dasm.disassemble(text, pc, buffer, buffer);
	return { text.str(), result };
}

TEST(Mn10200DasmTest, examples)
{
	// Relative targets count from the end of the instruction and wrap at 24 bits. For e0 fe at
	// 0x1000 that is 0x1000 + 2 - 2 = 0x1000; for ea 10 at 0xfffffe it is 0x1000010, printed as
	// $10. The jmp displacement fb ff ff is 0xfffffb, or -5, which cancels the length of 5.
	struct { std::vector<u8> bytes; offs_t pc; const char *text; u32 length; } const cases[] = {
		{ { 0xff }, 0, "dc.b $ff", 1 },
		{ { 0xf0, 0x02 }, 0, "dc.b $f0 $02", 2 },
		{ { 0xf3, 0xfe, 0x00 }, 0, "dc.b $f3 $fe $00", 3 },
		{ { 0x80, 0x80 }, 0, "mov -$80, d0", 2 },
		{ { 0xd0, 0x7f }, 0, "add $7f, a0", 2 },
		{ { 0xf8, 0x00, 0x80 }, 0, "mov -$8000, d0", 3 },
		{ { 0xf4, 0x70, 0x00, 0x00, 0x80 }, 0, "mov -$800000, d0", 5 },
		{ { 0x85, 0x05 }, 0, "mov $5, d1", 2 },
		{ { 0x84 }, 0, "mov d1, d0", 1 },
		{ { 0xe0, 0xfe }, 0x1000, "blt $1000", 2 },
		{ { 0xdc, 0x34, 0x12 }, 0, "move $1234, a0", 3 },
		{ { 0xf3, 0xfe, 0xd0, 0x56, 0x34, 0x12 }, 0, "bset ($123456) 0", 6 },
		{ { 0xf4, 0xe3, 0x34, 0x12, 0x0f, 0x99 }, 0, "bset $0f, ($1234)", 6 },
		{ { 0xf5, 0x40, 0x00 }, 0, "mulql d0, d0", 3 },
		{ { 0xf5, 0x48, 0x00 }, 0, "mulql d1, d0", 3 },
		{ { 0xf5, 0x40, 0x02 }, 0, "dc.b $f5 $40 $02", 3 },
		{ { 0xea, 0x10 }, 0xfffffe, "bra $10", 2 },
		{ { 0xfd, 0x00, 0x01 }, 0x80000, "jsr $80103", 3 },
		{ { 0xf4, 0xe0, 0xfb, 0xff, 0xff }, 0x80000, "jmp $80000", 5 },
		{ { 0xf5, 0x88, 0x04, 0xfc }, 0x100, "tbz ($4, a1) 0, $100", 4 },
		{ { 0xf3, 0xff, 0x9b, 0xff }, 0, "bset (-$1, a3) 3", 4 },
	};
	for (const auto &c : cases)
	{
		const auto [text, result] = disassemble(c.bytes, c.pc);
		EXPECT_EQ(text, c.text);
		EXPECT_EQ(result, c.length) << c.text;
	}
}

// Negative values print as a minus and a magnitude, so the lowest value of each width is the edge
// case: its magnitude does not fit the signed type. i24str takes the raw 24-bit field and takes
// the sign from bit 23, so 0xffffff prints as -$1.
TEST(Mn10200DasmTest, signed_number_texts)
{
	EXPECT_EQ(mn10200_disassembler::i8str(-128), "-$80");
	EXPECT_EQ(mn10200_disassembler::i8str(0), "$0");
	EXPECT_EQ(mn10200_disassembler::i8str(127), "$7f");
	EXPECT_EQ(mn10200_disassembler::i16str(-32768), "-$8000");
	EXPECT_EQ(mn10200_disassembler::i16str(0), "$0");
	EXPECT_EQ(mn10200_disassembler::i24str(0x800000), "-$800000");
	EXPECT_EQ(mn10200_disassembler::i24str(0xffffff), "-$1");
	EXPECT_EQ(mn10200_disassembler::i24str(0), "$0");
	EXPECT_EQ(mn10200_disassembler::i24str(0x7fffff), "$7fffff");
}

TEST(Mn10200DasmTest, every_encoding_gives_text_and_a_plain_length)
{
	// Opening bytes whose second byte selects the instruction. 0xf6 is not among them and is
	// handled as a one-byte opcode.
	const std::set<u8> prefixes = { 0xf0, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf7 };
	const auto check = [] (const std::vector<u8> &bytes)
	{
		const auto [text, result] = disassemble(bytes, 0x1234);
		EXPECT_FALSE(text.empty());
		EXPECT_GE(result, 1u);
		// The upper bound also rejects flag bits stored above the length, since any of them would
		// push the result far past 7.
		EXPECT_LE(result, 7u) << text;
	};
	for (int b0 = 0; b0 < 256; b0++)
	{
		if (!prefixes.count(u8(b0)))
		{
			check({ u8(b0), 0x80, 0x80, 0x80 });
			continue;
		}
		for (int b1 = 0; b1 < 256; b1++)
		{
			// In these rows the third byte selects the form too, so all 256 values are tried: f5
			// 40 00 is mulql, while f5 40 02 has no name and prints as dc.b. Elsewhere one third
			// byte is enough.
			const bool b2_matters = (b0 == 0xf3 && b1 >= 0xfe) || (b0 == 0xf5 && ((b1 >= 0x40 && b1 < 0x70) || (b1 >= 0xf0 && b1 < 0xf8)));
			for (int b2 = 0; b2 < (b2_matters ? 256 : 1); b2++)
				check({ u8(b0), u8(b1), u8(b2), 0x81, 0x82, 0x83, 0x84 });
		}
	}
	// A jsr returns the bare 3, with no step-over flag added for a call.
	EXPECT_EQ(disassemble({ 0xfd, 0x00, 0x00 }).second, 3u);
}

// Encodings where the core's advance and the listing's length part on purpose:
// forms only the disassembler names, and undefined rows the core skips by the
// page's full length. Every one of them is undefined to the core.
bool listing_differs(u8 b0, u8 b1)
{
	// An example is f4 e3, which the listing names as a 6-byte bset while the core skips the 5
	// bytes of its page. A row added here is held to the page length in the advance test and left
	// out of the encoder test.
	switch (b0)
	{
	case 0xf3: return b1 >= 0xfe;
	case 0xf4: return (b1 >= 0x48 && b1 <= 0x4f) || (b1 >= 0x54 && b1 <= 0x5f) || (b1 >= 0xcc && b1 <= 0xcf) || (b1 >= 0xd4 && b1 <= 0xdf) || (b1 >= 0xe2 && b1 <= 0xef);
	case 0xf5: return (b1 >= 0x40 && b1 <= 0x4f) || (b1 >= 0x60 && b1 <= 0x6f) || (b1 >= 0x80 && b1 <= 0xdf) || b1 == 0xea || b1 == 0xeb || (b1 >= 0xf0 && b1 <= 0xfb);
	case 0xf7: return (b1 >= 0x11 && b1 <= 0x13) || (b1 >= 0x15 && b1 <= 0x17) || (b1 >= 0x24 && b1 <= 0x2f) || (b1 >= 0x34 && b1 <= 0x3f) || (b1 >= 0x44 && b1 <= 0x47) || b1 >= 0xe0;
	default: return false;
	}
}

// True for encodings that can send the pc somewhere other than the next instruction, conditional
// branches included. The distance the pc moved says nothing about their length, so the advance
// test passes over them.
bool transfers_control(u8 b0, u8 b1)
{
	if ((b0 >= 0xe0 && b0 <= 0xeb) || (b0 >= 0xfc && b0 <= 0xfe))
		return true;
	switch (b0)
	{
	case 0xf0: return b1 < 0x10 && (b1 & 2) == 0;
	case 0xf4: return b1 == 0xe0 || b1 == 0xe1;
	case 0xf5: return (b1 >= 0xe0 && b1 <= 0xef) || b1 >= 0xfc;
	default: return false;
	}
}

TEST(Mn10200DasmTest, the_core_advances_by_the_listed_length)
{
	mn10200_machine m;
	auto &cpu = m.cpu();
	const std::set<u8> prefixes = { 0xf0, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf7 };
	// Indexed by the low three bits of the prefix, so 0xf4 gives 5 and 0xf7 gives 4. Slot 6 stays
	// 0 because 0xf6 is not a prefix and never reaches the lookup.
	const u32 page_length[8] = { 2, 2, 2, 2, 5, 3, 0, 4 };
	for (int b0 = 0; b0 < 256; b0++)
	{
		const bool prefix = prefixes.count(u8(b0)) != 0;
		for (int b1 = 0; b1 < (prefix ? 256 : 1); b1++)
		{
			if (transfers_control(u8(b0), u8(b1)))
				continue;
			// operands that keep every access inside the low RAM
			const std::vector<u8> bytes = { u8(b0), u8(b1), 0x00, 0x01, 0x00, 0x00, 0x00 };
			m.load(mn10200_machine::rom_base, bytes);
			cpu.m_pc = mn10200_machine::rom_base;
			// The registers are set again for each encoding, because the instruction run before
			// may have changed them and an address register could then point outside the RAM.
			for (int i = 0; i < 4; i++)
			{
				cpu.m_d[i] = 0x10;
				cpu.m_a[i] = 0x2000;
			}
			cpu.m_psw = 0;
			// Cleared before the run so that a 2 found afterwards was put there by this
			// instruction and not by an earlier undefined one.
			cpu.m_nmicr = 0;
			cpu.m_possible_irq = false;
			// The smallest budget, so that one instruction runs: the pc difference below is read
			// as the length of a single instruction.
			cpu.run(1);
			const u32 advance = cpu.m_pc - mn10200_machine::rom_base;
			const u32 listed = disassemble(bytes, mn10200_machine::rom_base).second;
			if (prefix && listing_differs(u8(b0), u8(b1)))
			{
				// The core's sign of an undefined opcode is 2 in m_nmicr. For f3 fe the advance
				// has to be 2, however many bytes the listing shows.
				EXPECT_EQ(cpu.m_nmicr, 2) << std::hex << b0 << ' ' << b1;
				EXPECT_EQ(advance, page_length[b0 & 7]) << std::hex << b0 << ' ' << b1;
				continue;
			}
			EXPECT_EQ(advance, listed) << std::hex << b0 << ' ' << b1;
		}
	}
}

// Every line printed for a form the core runs goes back through our encoder,
// which must name the same bytes among its encodings of that text; operands
// cover zero, both signs at every width and branches wrapping at the top.
TEST(Mn10200DasmTest, listed_lines_encode_back_to_their_bytes)
{
	const std::set<u8> prefixes = { 0xf0, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf7 };
	const std::vector<std::vector<u8>> operands = {
		{ 0x00, 0x00, 0x00, 0x00, 0x00 },
		{ 0x7f, 0x12, 0x34, 0x56, 0x78 },
		{ 0x80, 0xff, 0xff, 0xff, 0xff },
		{ 0xfe, 0x00, 0x80, 0x80, 0x01 },
	};
	// The second address is two bytes below the top of the 24-bit space, so longer instructions
	// run across the end and forward branches wrap to low addresses.
	const offs_t pcs[] = { mn10200_machine::rom_base, 0xfffffe };
	std::ostringstream lines;
	for (int b0 = 0; b0 < 256; b0++)
	{
		const bool prefix = prefixes.count(u8(b0)) != 0;
		for (int b1 = 0; b1 < (prefix ? 256 : 1); b1++)
		{
			if (prefix && listing_differs(u8(b0), u8(b1)))
				continue;
			for (const auto &tail : operands)
				for (const offs_t pc : pcs)
				{
					std::vector<u8> bytes = { u8(b0) };
					if (prefix)
						bytes.push_back(u8(b1));
					bytes.insert(bytes.end(), tail.begin(), tail.end());
					const auto [text, length] = disassemble(bytes, pc);
					if (text == "pxst")
						continue;
					char address[16];
					std::snprintf(address, sizeof(address), "%06x", unsigned(pc));
					lines << address << '\t';
					// The printed bytes come from the vector, so the listed length must not exceed
					// its size: 7 bytes for a prefixed opcode and 6 for a plain one.
					for (u32 k = 0; k < length; k++)
					{
						// Room for a space, two digits and the terminator.
						char hex[4];
						std::snprintf(hex, sizeof(hex), k ? " %02x" : "%02x", bytes[k]);
						lines << hex;
					}
					lines << '\t' << text << '\n';
				}
		}
	}
	vexo_test::temp_dir dir;
	const std::string path = dir.write("listing.txt", lines.str());
	// All lines go to one encoder process, which reads address, bytes and text separated by tabs.
	// Its output is the failure message, since the exit status alone would not tell which line was
	// refused.
	const vexo_test::command_result encoder = vexo_test::run("python3 "
			+ vexo_test::quote(vexo_test::source_file("mn_encode.py")) + " check < " + vexo_test::quote(path));
	EXPECT_TRUE(encoder.ok()) << encoder.output;
}

} // anonymous namespace
} // namespace mn10200_test
