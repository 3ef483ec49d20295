// The C program built by sdcc runs to its HALT and writes to port 0x10 the
// same results the host's build of the same source prints.
#include "z80_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace z80_test;

namespace {

std::vector<u8> host_results()
{
	std::vector<u8> output;
	FILE *const pipe = popen((std::string(program_directory) + "/checks_host").c_str(), "r");
	if (!pipe)
		return output;
	int c;
	while ((c = std::fgetc(pipe)) != EOF)
		output.push_back(u8(c));
	pclose(pipe);
	return output;
}

TEST(Z80Programs, SdccChecksMatchTheHost)
{
	std::vector<u8> const program = program_bytes("checks");
	ASSERT_FALSE(program.empty()) << "checks.bin was not built";
	std::vector<u8> const want = host_results();
	ASSERT_EQ(want.size(), 4U * 12) << "twelve results of four bytes";

	z80_machine m;
	m.load(0, program);
	long cycles = 0;
	// a program that never halts fails here, not by hanging
	while (!m.cpu().m_halt && (cycles < 200'000'000))
		cycles += 100'000 - m.cpu().run(100'000);
	ASSERT_TRUE(m.cpu().m_halt) << "no HALT after " << cycles << " cycles, PC " << m.cpu().PC.w.l;

	std::vector<u8> got;
	for (const port_access &p : m.ports)
	{
		EXPECT_EQ(p.kind, 'w');
		EXPECT_EQ(p.port & 0xff, 0x10);
		got.push_back(p.value);
	}
	EXPECT_EQ(got, want);
}

} // anonymous namespace
