// Programs written in C, built by sdcc for the internal ROM and by the host
// compiler: what each leaves in external RAM equals what the host build prints.
#include "mcs51_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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
