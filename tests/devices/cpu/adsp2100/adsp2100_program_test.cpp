// Programs our encoder builds from programs/*.dsp, run from program RAM with
// their results against adsp_reference.py; each image also lists back to its
// source, and the encoder refuses what it cannot encode.
#include "adsp_test_support.h"

#include "cpu/adsp2100/adsp2100dasm.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using namespace adsp_test;
using machine2181 = adsp_machine<adsp2181_test_device>;

// Builds program words from the .bin image, four bytes to a word with the lowest first: bytes 0f
// 00 10 00 give 0x0010000f. A file that cannot be opened yields an empty vector and no error, so a
// caller that depends on the image has to check for that.
std::vector<u32> image(const std::string &name)
{
	std::ifstream file(std::string(ADSP2100_PROGRAM_DIR) + "/" + name + ".bin", std::ios::binary);
	std::vector<u8> const bytes{ std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
	std::vector<u32> words;
	// The bound drops one to three odd bytes at the end. The top byte is widened to u32 before its
	// shift, since a byte of 0x80 or more moved up 24 places as an int would reach the sign bit.
	for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
		words.push_back(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (u32(bytes[at + 3]) << 24));
	return words;
}

// the reference's lines for one of its programs
std::vector<std::string> reference(const std::string &program)
{
	std::string const command = "python3 " + vexo_test::quote(vexo_test::source_file("adsp_reference.py")) + " " + program;
	vexo_test::command_result const result = vexo_test::run(command);
	// EXPECT, because ASSERT cannot leave a function that returns a value; after a failed command
	// the caller still gets whatever lines came out.
	EXPECT_TRUE(result.ok()) << command;
	std::vector<std::string> lines;
	std::istringstream stream(result.output);
	for (std::string line; std::getline(stream, line); )
		lines.push_back(line);
	return lines;
}

// Each reference line is a kind and its numbers: dm and pm preset one memory word, sum gives the
// full sum with its MV flag, mr the value after saturation.
TEST(Adsp2100Programs, FirFixtureLeavesTheModelsSumThenSaturates)
{
	machine2181 m;
	auto &cpu = m.cpu();
	std::vector<u32> const words = image("fir");
	ASSERT_FALSE(words.empty());
	m.load(0, words);
	u64 sum = 0, saturated = 0;
	// Neither 0 nor 1, so a reference without a sum line fails the check on mv below.
	u32 mv = 2;
	for (std::string const &line : reference("fir"))
	{
		std::istringstream fields(line);
		std::string kind;
		fields >> kind;
		u64 a = 0, b = 0;
		fields >> a >> b;
		if (kind == "dm")
			m.data[a] = u16(b);
		else if (kind == "pm")
			m.pgm[a] = u32(b);
		else if (kind == "sum")
			sum = a, mv = u32(b);
		else if (kind == "mr")
			saturated = a;
	}
	ASSERT_EQ(mv, 1u) << "the sum needs MR2";
	EXPECT_EQ(cpu.run(1000), -1) << "ends on its JUMP to itself";
	// The stored words hold the sum from before saturation, lowest word first: 0x0012'3456'789a
	// would lie as 0x789a, 0x3456, 0x0012. MR itself ends saturated, and MV (0x40) is still set
	// because SAT MR leaves ASTAT alone.
	EXPECT_EQ(m.data[0x300], u16(sum));
	EXPECT_EQ(m.data[0x301], u16(sum >> 16));
	EXPECT_EQ(m.data[0x302], u16(sum >> 32));
	EXPECT_EQ(cpu.m_core.mr.mr, saturated);
	EXPECT_EQ(cpu.m_astat & 0x40, 0x40u);
	EXPECT_EQ(cpu.m_i[0], 0x205u);
	EXPECT_EQ(cpu.m_i[4], 0x105u);
	EXPECT_EQ(cpu.m_loop_sp, 0);
}

// Runs all reference cases in one go. DM 0x3ff holds their count; a case takes three words from
// 0x400 and two result words from 0x600, so case 2 reads 0x406-0x408 and writes 0x604-0x605. At
// most 170 cases fit: one more would put its divisor at 0x600, over the first quotient.
TEST(Adsp2100Programs, DivideFixtureStepsAsTheModel)
{
	machine2181 m;
	auto &cpu = m.cpu();
	m.load(0, image("divide"));
	struct division { u32 high, low, divisor, ay0, af; };
	std::vector<division> cases;
	for (std::string const &line : reference("divide"))
	{
		std::istringstream fields(line);
		std::string kind;
		division d{};
		fields >> kind >> d.high >> d.low >> d.divisor >> d.ay0 >> d.af;
		if (kind == "divide")
			cases.push_back(d);
	}
	ASSERT_FALSE(cases.empty());
	m.data[0x3ff] = u16(cases.size());
	for (size_t k = 0; k < cases.size(); ++k)
	{
		m.data[0x400 + 3 * k] = u16(cases[k].high);
		m.data[0x401 + 3 * k] = u16(cases[k].low);
		m.data[0x402 + 3 * k] = u16(cases[k].divisor);
	}
	EXPECT_EQ(cpu.run(10000), -1);
	for (size_t k = 0; k < cases.size(); ++k)
	{
		EXPECT_EQ(m.data[0x600 + 2 * k], cases[k].ay0) << "quotient of case " << k;
		EXPECT_EQ(m.data[0x601 + 2 * k], cases[k].af) << "AF of case " << k;
	}
	EXPECT_EQ(cpu.m_loop_sp, 0);
	EXPECT_EQ(cpu.m_cntr_sp, 0);
}

TEST(Adsp2100Programs, RaxLoopFixtureAnswersALevelHeldThroughReset)
{
	machine2181 m;
	auto &cpu = m.cpu();
	m.load(0, image("rax_loop"));
	m.io[3] = 0x005a;
	// The line goes up before the reset and stays up until the interrupt is answered, so the
	// program gets no edge after it starts, only the level.
	cpu.set_input(9, 1);
	cpu.reset_alone();
	EXPECT_EQ(cpu.run(3), 0);
	ASSERT_EQ(m.probe().calls.size(), 1u);
	EXPECT_EQ(m.probe().calls[0], (callback_call{ 't', 0, 0x005a, 0xffff }));
	// Released before the handler returns, as a level still up could be answered again and add a
	// second call.
	cpu.set_input(9, 0);
	cpu.run(2);
	EXPECT_EQ(cpu.m_pc, 2u) << "back in the IDLE loop";
	EXPECT_EQ(cpu.run(100), 0) << "waiting";
	EXPECT_EQ(m.probe().calls.size(), 1u);
}

// Lets the disassembler read an image by word address: r8 and r16 give the low bits of the word at
// pc, not a byte or half at a scaled address. Reads past the end give 0. Only a reference is kept,
// so the vector must outlive the buffer.
class image_buffer : public util::disasm_interface::data_buffer
{
public:
	explicit image_buffer(const std::vector<u32> &words) : m_words(words) { }
	u8 r8(offs_t pc) const override { return u8(r32(pc)); }
	u16 r16(offs_t pc) const override { return u16(r32(pc)); }
	u32 r32(offs_t pc) const override { return pc < m_words.size() ? m_words[pc] : 0; }
	u64 r64(offs_t pc) const override { return r32(pc); }
private:
	const std::vector<u32> &m_words;
};

TEST(Adsp2100Programs, ImagesListBackToTheirSources)
{
	adsp21xx_disassembler dasm;
	vexo_test::temp_dir dir;
	for (const char *name : { "fir", "divide", "rax_loop" })
	{
		std::vector<u32> const words = image(name);
		ASSERT_FALSE(words.empty()) << name;
		image_buffer const buffer(words);
		std::ostringstream listing;
		for (offs_t pc = 0; pc < words.size(); ++pc)
		{
			std::ostringstream text;
			dasm.disassemble(text, pc, buffer, buffer);
			char address[8];
			std::snprintf(address, sizeof(address), "%04x", unsigned(pc));
			listing << address << '\t' << text.str() << '\n';
		}
		std::string const path = dir.write(std::string(name) + ".lst", listing.str());
		vexo_test::command_result const encoder = vexo_test::run("python3 "
				+ vexo_test::quote(vexo_test::source_file("adsp_encode.py")) + " compare "
				+ vexo_test::quote(vexo_test::source_file(std::string("programs/") + name + ".dsp")) + " < "
				+ vexo_test::quote(path));
		EXPECT_TRUE(encoder.ok()) << name << '\n' << encoder.output;
	}
}

// A source the encoder cannot take ends it with a message naming the line,
// and no image.
TEST(Adsp2100Programs, EncoderRefusesWhatItCannotEncode)
{
	struct bad { const char *source; const char *message; };
	bad const cases[] = {
		{ "JUMP nowhere\n", "line 1: unknown label nowhere" },
		{ "x:\nx: NOP\n", "line 2: label x twice" },
		{ "NOP\nAX0 = DM(I1,M4)\n", "line 2: I1 with M4 is no DAG pair" },
		{ "AX0 = PM(I0,M0)\n", "line 1: I0 with M0 is no DAG2 pair" },
		{ "AF = AX0 + AY0, AX0 = DM(I0,M0), AY0 = PM(I4,M4)\n", "line 1: no operation" },
		{ "IF EQ AX0 = DM(I0,M0)\n", "line 1: nothing conditional" },
		{ "I0 = $4000\n", "line 1: $4000 does not fit 14 bits" },
		{ "FROB AX0\n", "line 1: no encoding" },
		{ "NOP\n.org $0000\n", "line 2: .org $0000 goes back" },
	};
	vexo_test::temp_dir dir;
	for (auto const &[source, message] : cases)
	{
		std::string const path = dir.write("bad.dsp", source);
		vexo_test::command_result const encoder = vexo_test::run("python3 "
				+ vexo_test::quote(vexo_test::source_file("adsp_encode.py")) + " " + vexo_test::quote(path) + " "
				+ vexo_test::quote(dir.file("bad.bin")) + " 2>&1");
		// An uncaught Python exception also exits with 1, so the status alone proves little; the
		// message shows that the encoder itself refused the source. The directory is shared by the
		// cases, so an image left by one would fail the later ones too.
		EXPECT_EQ(encoder.status, 1) << source;
		EXPECT_NE(encoder.output.find(message), std::string::npos) << source << '\n' << encoder.output;
		EXPECT_FALSE(std::ifstream(dir.file("bad.bin")).good()) << source;
	}
}

} // anonymous namespace
