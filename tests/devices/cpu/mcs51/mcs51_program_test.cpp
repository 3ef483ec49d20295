// Programs written in C, built by sdcc for the internal ROM and by the host
// compiler: what each leaves in external RAM equals what the host build prints.
#include "mcs51_test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace mcs51_test {
namespace {

constexpr u32 RESULTS = 0x4000;
constexpr u32 MARKER = 0x40ff;
constexpr int RESULT_BYTES = 64;

std::vector<u8> file_bytes(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string file_text(const std::string &path)
{
	std::ifstream in(path);
	std::string line;
	std::getline(in, line);
	return line;
}

// runs in slices of 1000 machine cycles until the marker is written
template <class Member>
long run_to_marker(mcs51_machine<Member> &m, long limit = 20'000'000)
{
	long cycles = 0;
	while (m.io(MARKER) != 0xa5 && cycles < limit)
		cycles += 1000 - m.cpu().run(1000);
	return cycles;
}

class Mcs51Program : public ::testing::TestWithParam<const char *> { };

TEST_P(Mcs51Program, LeavesWhatTheHostBuildPrints)
{
	const std::string name = GetParam();
	const std::vector<u8> image = file_bytes(std::string(MCS51_PROGRAM_DIR) + "/" + name + ".bin");
	const std::string expected = file_text(std::string(MCS51_PROGRAM_DIR) + "/" + name + ".expected");
	ASSERT_EQ(image.size(), 4096U);
	ASSERT_EQ(expected.size(), 2U * RESULT_BYTES);

	mcs51_machine<at89c4051_device> m(program_setup(image));
	const long cycles = run_to_marker(m);
	ASSERT_EQ(m.io(MARKER), 0xa5) << "no marker after " << cycles << " cycles";
	std::string got;
	for (int i = 0; i < RESULT_BYTES; i++)
		got += util::string_format("%02x", m.io(RESULTS + i));
	EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(Sdcc, Mcs51Program, ::testing::Values("crc16", "sort", "muldiv"));

} // anonymous namespace
} // namespace mcs51_test

namespace mcs51_test {
namespace {

// What this core and the s51 simulator are expected to disagree on; the
// programs compared below stay clear of all of them.
//   an interrupt entered after an instruction inside a slice charges no cycles (s51 charges 2)
//   TB8 is never sent and SM2 has no effect, so RB8 is set by every reception
//   an idle wake enters the handler at once but runs it from the next slice
//   timers and the serial port advance after the instruction that spent the
//   cycles, so a JNB TF0 or JNB TI sees a flag its own cycles raised one
//   instruction later than under s51 (a loop polling TF0 ends one pass later)
//   a mode 2 byte raises TI 59 machine cycles after the SBUF write, 30 with
//   SMOD (eleven bits of 64 or 32 oscillator periods); s51 takes 32-33 and 16-19
//   mode 1 and 3 bit clocks run on through an SBUF write, so a byte's first bit
//   can be short; s51 restarts them at the write, its count until TI the same
//   whatever ran before
//   a mode 0 byte always takes 10 machine cycles; s51 takes 10-12 in a bare
//   program but 13-15 after sdcc's startup, the same loop ending a pass later

struct simulator_run
{
	long ticks = -1;
	std::vector<int> iram = std::vector<int>(0x80, -1);
	std::vector<int> sfr = std::vector<int>(0x100, -1);
	std::vector<int> xram = std::vector<int>(RESULT_BYTES, -1);
};

// one "0x.." line of a dump: a named register with its value, or a row of
// bytes in three-column slots 22 columns after the address
void read_dump_line(const std::string &line, std::vector<int> &into, u32 base)
{
	if (line.size() < 4 || line.compare(0, 2, "0x") != 0)
		return;
	const u32 address = u32(std::stoul(line.substr(2, line.find(' ') - 2), nullptr, 16));
	const size_t colon = line.find(':');
	if (colon != std::string::npos && colon < 26)
	{
		const size_t value = line.find(" 0x", colon);
		if (value != std::string::npos && address - base < into.size())
			into[address - base] = int(std::stoul(line.substr(value + 3, 2), nullptr, 16));
		return;
	}
	for (size_t pos = line.find(' ') + 22, i = 0; pos + 2 <= line.size() && i < 8; pos += 3, i++)
	{
		if (!std::isxdigit(u8(line[pos])) || !std::isxdigit(u8(line[pos + 1])) || (pos + 2 < line.size() && line[pos + 2] != ' '))
			break;
		if (address + i - base < into.size())
			into[address + i - base] = int(std::stoul(line.substr(pos, 2), nullptr, 16));
	}
}

simulator_run run_simulator(const std::string &type, const std::string &image)
{
	// the commands go down a pipe: the cases run in parallel, and a shared
	// command file could be rewritten under a simulator reading it
	const std::string command = std::string("printf 'break xram w 0x40ff\\nrun\\ndump iram 0 0x7f\\ndump sfr 0x80 0xff\\ndump xram 0x4000 0x403f\\nquit\\n' | ")
			+ MCS51_S51 + " -t " + type + " " + image + " 2>&1";
	FILE *const pipe = popen(command.c_str(), "r");
	simulator_run result;
	if (!pipe)
		return result;
	std::string text;
	char buffer[4096];
	while (const size_t got = fread(buffer, 1, sizeof(buffer), pipe))
		text.append(buffer, got);
	pclose(pipe);

	std::istringstream lines(text);
	std::string line;
	int section = -1;
	while (std::getline(lines, line))
	{
		// the dumps follow the run's summary, in the order asked for
		if (line.rfind("Simulated ", 0) == 0)
		{
			result.ticks = std::stol(line.substr(10));
			section = 0;
		}
		else if (section >= 0 && line.rfind("0x80 ", 0) == 0)
			section = 1;
		else if (section >= 0 && line.rfind("0x4000 ", 0) == 0)
			section = 2;
		if (section == 0)
			read_dump_line(line, result.iram, 0);
		else if (section == 1)
			read_dump_line(line, result.sfr, 0);
		else if (section == 2)
			read_dump_line(line, result.xram, 0x4000);
	}
	return result;
}

// steps one instruction at a time until the marker is written, as the
// simulator's break does, and gives the machine cycles from reset
template <class Member>
long step_to_marker(mcs51_machine<Member> &m)
{
	long cycles = 0;
	while (m.io(MARKER) != 0xa5 && cycles < 20'000'000)
		cycles += m.step();
	return cycles;
}

struct differential_case
{
	const char *program;
	const char *simulator_type;
	bool i8052;
};

class Mcs51Simulator : public ::testing::TestWithParam<differential_case> { };

template <class Member>
void compare_with_simulator(const differential_case &c)
{
	const std::string base = std::string(MCS51_PROGRAM_DIR) + "/" + c.program;
	const simulator_run sim = run_simulator(c.simulator_type, base + ".ihx");
	ASSERT_GT(sim.ticks, 0) << "s51 did not reach the marker";

	mcs51_machine<Member> m(program_setup(file_bytes(base + ".bin")));
	const long cycles = step_to_marker(m);
	EXPECT_EQ(cycles, sim.ticks / 12);
	auto &cpu = m.cpu();
	for (int i = 0; i < 0x80; i++)
		EXPECT_EQ(cpu.ram(i), sim.iram[i]) << "iram " << i;
	const size_t base_sfrs[] = { 0x81, 0x82, 0x83, 0x87, 0x88, 0x89, 0x8a, 0x8b, 0x8c, 0x8d, 0x98, 0xa8, 0xb8, 0xd0, 0xe0, 0xf0 };
	for (const size_t address : base_sfrs)
		EXPECT_EQ(cpu.sfr(address), sim.sfr[address]) << "sfr " << address;
	for (int i = 0; i < RESULT_BYTES; i++)
		EXPECT_EQ(m.io(RESULTS + i), sim.xram[i]) << "result " << i;
}

TEST_P(Mcs51Simulator, AgreesAtTheMarker)
{
	const differential_case &c = GetParam();
	if (c.i8052)
		compare_with_simulator<i8052_device>(c);
	else
		compare_with_simulator<i8051_device>(c);
}

INSTANTIATE_TEST_SUITE_P(S51, Mcs51Simulator, ::testing::Values(
		differential_case{ "crc16", "8051", false },
		differential_case{ "sort", "8051", false },
		differential_case{ "muldiv", "8051", false },
		differential_case{ "crc16", "8052", true },
		differential_case{ "muldiv", "8052", true }));

} // anonymous namespace
} // namespace mcs51_test
