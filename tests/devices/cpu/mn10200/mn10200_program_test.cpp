// Programs our encoder builds from programs/*.s, run from the program area,
// with their results checked; each image also lists back to its source.
#include "mn10200_test_support.h"

#include "cpu/mn10200/mn10200dasm.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace mn10200_test {
namespace {

std::vector<u8> image(const std::string &name)
{
	std::ifstream file(std::string(MN10200_PROGRAM_DIR) + "/" + name + ".bin", std::ios::binary);
	return std::vector<u8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Loads the image and runs until the PC rests on a branch to itself (ea fe),
// where every program ends; false if it never gets there.
bool run_to_halt(mn10200_machine &m, const std::vector<u8> &bytes)
{
	if (bytes.empty())
		return false;
	m.load(mn10200_machine::rom_base, bytes);
	for (int slice = 0; slice < 1000; slice++)
	{
		m.cpu().run(50);
		const u32 pc = m.cpu().m_pc;
		if (m.byte(pc) == 0xea && m.byte(pc + 1) == 0xfe)
			return true;
	}
	return false;
}

TEST(Mn10200ProgramTest, sum_bytes_through_a_subroutine)
{
	mn10200_machine m;
	std::vector<u8> table;
	u32 sum = 0;
	for (int k = 0; k < 12; k++)
	{
		table.push_back(u8(0xf0 + k));
		sum += 0xf0 + k;
	}
	m.load(0x1000, table);
	ASSERT_TRUE(run_to_halt(m, image("sum_bytes")));
	auto &cpu = m.cpu();
	EXPECT_EQ(cpu.m_d[0], sum);
	EXPECT_EQ(cpu.m_d[1], 0x010000u);
	// the last "add -1" from 1 carries out of bit 23 and keeps bit 24
	EXPECT_EQ(cpu.m_d[2], 0x1000000u);
	EXPECT_EQ(cpu.m_a[0], 0x100cu);
	EXPECT_EQ(m.byte(0x2000), u8(sum));
	EXPECT_EQ(m.byte(0x2001), u8(sum >> 8));
	EXPECT_EQ(cpu.m_a[3], 0x8000u) << "rts gave back the slot jsr took";
}

TEST(Mn10200ProgramTest, branch_conditions_and_a_carry_out_of_bit_23)
{
	mn10200_machine m;
	ASSERT_TRUE(run_to_halt(m, image("branch_flags")));
	auto &cpu = m.cpu();
	EXPECT_EQ(cpu.m_a[1], 5u);
	EXPECT_EQ(cpu.m_d[2], 0x1000000u);
	// ZX, CX, C and Z
	EXPECT_EQ(cpu.m_d[3], 0x55u);
	EXPECT_EQ(cpu.m_nmicr, 0) << "the dc.b after the jmp was never run";
}

// The disassembler's lines for an image, read in order, must be the source's
// instructions with its labels and numbers as values.
void expect_lists_back(const std::string &name)
{
	const std::vector<u8> bytes = image(name);
	ASSERT_FALSE(bytes.empty()) << name;
	class buffer : public util::disasm_interface::data_buffer
	{
	public:
		explicit buffer(const std::vector<u8> &b) : m_b(b) { }
		u8 r8(offs_t pc) const override { const offs_t i = pc - mn10200_machine::rom_base; return (i < m_b.size()) ? m_b[i] : 0; }
		u16 r16(offs_t pc) const override { return u16(r8(pc) | (r8(pc + 1) << 8)); }
		u32 r32(offs_t pc) const override { return r16(pc) | (u32(r16(pc + 2)) << 16); }
		u64 r64(offs_t pc) const override { return r32(pc) | (u64(r32(pc + 4)) << 32); }
	private:
		const std::vector<u8> &m_b;
	} opcodes(bytes);
	mn10200_disassembler dasm;
	std::ostringstream listing;
	for (offs_t pc = mn10200_machine::rom_base; pc < mn10200_machine::rom_base + bytes.size(); )
	{
		std::ostringstream text;
		const u32 length = dasm.disassemble(text, pc, opcodes, opcodes);
		char address[16];
		std::snprintf(address, sizeof(address), "%06x", unsigned(pc));
		listing << address << '\t' << text.str() << '\n';
		pc += length;
	}
	vexo_test::temp_dir dir;
	const std::string path = dir.write(name + ".lst", listing.str());
	const vexo_test::command_result encoder = vexo_test::run("python3 "
			+ vexo_test::quote(vexo_test::source_file("mn_encode.py")) + " compare "
			+ vexo_test::quote(vexo_test::source_file("programs/" + name + ".s")) + " < " + vexo_test::quote(path));
	EXPECT_TRUE(encoder.ok()) << name << '\n' << encoder.output;
}

TEST(Mn10200ProgramTest, images_list_back_to_their_sources)
{
	for (const char *name : { "sum_bytes", "branch_flags" })
		expect_lists_back(name);
}

// A source the encoder cannot take ends it with a message naming the line,
// and no image.
TEST(Mn10200ProgramTest, the_encoder_refuses_bad_lines)
{
	const std::pair<const char *, const char *> cases[] = {
		{ "nop\nmov d1, d1\n", "line 2: no encoding" },
		{ "bra nowhere\n", "line 1: unknown label nowhere" },
		{ "x:\nx: nop\n", "line 2: label x twice" },
		{ "dc.b $zz\n", "line 1: bad byte" },
		{ "mov $1000000, d0\n", "line 1: no encoding" },
		{ "here: bra far\ndc.b " "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
		  "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
		  "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\nfar: nop\n",
		  "line 1: no encoding" },
	};
	vexo_test::temp_dir dir;
	for (const auto &[source, message] : cases)
	{
		const std::string path = dir.write("bad.s", source);
		const vexo_test::command_result encoder = vexo_test::run("python3 "
				+ vexo_test::quote(vexo_test::source_file("mn_encode.py")) + " " + vexo_test::quote(path) + " "
				+ vexo_test::quote(dir.file("bad.bin")) + " 2>&1");
		EXPECT_EQ(encoder.status, 1) << source;
		EXPECT_NE(encoder.output.find(message), std::string::npos) << source << '\n' << encoder.output;
		EXPECT_FALSE(std::ifstream(dir.file("bad.bin")).good()) << source;
	}
}

} // anonymous namespace
} // namespace mn10200_test
