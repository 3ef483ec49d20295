// Memory arrays: where entries land in memory of every word width and byte
// order, raw masked access and the combinations that are refused.
#include "memory/memarray.h"

#include "fatal_error_capture.h"
#include "test_command.h"
#include "test_source.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using vexo_test::fatal_text;

namespace {

// Writes entries through memory_array and checks where their bytes land in the underlying memory.
// The first test covers 24 combinations of entry size, memory width and byte order; it passes them
// all to one run of a Python script and then reads one output line per case, so the arguments and
// the case list must keep the same order. The other tests check the byte order within a word, the
// setters, the refused settings and raw access with a mask.
struct placement_case
{
	int entry;
	int bits;
	endianness_t endian;
};

constexpr int MEMORY_BYTES = 16;

// Gives neighbouring entries different contents, cut to the size of the entry: index 1 with
// two-byte entries gives 0x0e10, the low half word of twice the constant. The script must form the
// same values for its lines to match.
u32 test_value(int index, int entry)
{
	u64 const value = 0x0102030405060708ULL * u64(index + 1);
	return u32(entry == 4 ? value : value & ((1ULL << (8 * entry)) - 1));
}

std::string hex(const std::array<u8, MEMORY_BYTES> &memory)
{
	std::string text;
	// Two digits and the terminating zero.
	char digits[3];
	for (u8 const byte : memory)
	{
		std::snprintf(digits, sizeof(digits), "%02x", byte);
		text += digits;
	}
	return text;
}

// every pair of accessors, both byte orders, against Python's packing
TEST(MemoryArray, EntriesLandWhereStructPacksThem)
{
	std::vector<placement_case> cases;
	std::string command = "python3 " + vexo_test::quote(vexo_test::source_file("memory/memarray_reference.py"));
	for (int const entry : { 1, 2, 4 })
		for (int const bits : { 8, 16, 32, 64 })
			for (endianness_t const endian : { ENDIANNESS_LITTLE, ENDIANNESS_BIG })
			{
				// The case and its argument, such as "2,16,be", are added together, which keeps
				// both lists in step.
				cases.push_back({ entry, bits, endian });
				command += " " + std::to_string(entry) + "," + std::to_string(bits) + (endian == ENDIANNESS_BIG ? ",be" : ",le");
			}
	std::istringstream expected(vexo_test::run_command(command));

	for (placement_case const &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.entry << "-byte entries on " << c.bits << "-bit " << (c.endian == ENDIANNESS_BIG ? "big" : "little") << "-endian memory");
		// The alignment lets the same bytes be accessed as words of up to 64 bits.
		alignas(8) std::array<u8, MEMORY_BYTES> memory{};
		memory_array array(memory.data(), MEMORY_BYTES, c.bits, c.endian, c.entry);
		int const count = MEMORY_BYTES / c.entry;
		// For entries of one or two bytes the top byte of the value is set as well. The write has
		// to drop it, or the stored bytes and the values read back would be wrong.
		for (int i = 0; i < count; ++i)
			array.write(i, test_value(i, c.entry) | (c.entry < 4 ? 0xff000000 : 0));
		std::string line;
		// Stops the test when the script has printed too few lines, for instance because it did
		// not run.
		ASSERT_TRUE(std::getline(expected, line));
		EXPECT_EQ(line, hex(memory));
		for (int i = 0; i < count; ++i)
			EXPECT_EQ(array.read(i), test_value(i, c.entry)) << "entry " << i;
	}
}

TEST(MemoryArray, BytesOnSixteenBitWordsFollowTheByteOrder)
{
	alignas(8) std::array<u8, 4> memory{};
	memory_array array(memory.data(), 4, 16, ENDIANNESS_BIG, 1);
	array.write(0, 0x12);
	array.write(1, 0x34);
	// The first entry is the high byte of the word when the order is big-endian and, after the
	// switch below, the low byte.
	EXPECT_EQ(array.read16(0), 0x1234);

	array.set_endianness(ENDIANNESS_LITTLE);
	array.write(0, 0x12);
	array.write(1, 0x34);
	EXPECT_EQ(array.read16(0), 0x3412);
}

TEST(MemoryArray, SettersKeepTheOtherSettings)
{
	alignas(8) std::array<u8, 8> memory{};
	memory_array first(memory.data(), 8, 16, ENDIANNESS_BIG, 2);
	memory_array copy;
	EXPECT_EQ(copy.base(), nullptr);
	copy.set(first);
	// Changes the width alone; the checks that follow show that base, size, byte order and entry
	// size came over from the first array.
	copy.set_membits(32);
	EXPECT_EQ(copy.base(), memory.data());
	EXPECT_EQ(copy.bytes(), 8u);
	EXPECT_EQ(copy.endianness(), ENDIANNESS_BIG);
	EXPECT_EQ(copy.bytes_per_entry(), 2);
	copy.write(0, 0xabcd);
	EXPECT_EQ(copy.read16(1), 0xabcd) << "entry 0 of a big-endian 32-bit word is its upper half";
}

TEST(MemoryArray, RefusesWhatItCannotPlace)
{
	alignas(8) std::array<u8, 8> memory{};
	char const *const text = "Illegal memory bits/bus width combo in memory_array";
	memory_array array(memory.data(), 8, 16, ENDIANNESS_LITTLE, 2);
	EXPECT_EQ(fatal_text([&] { array.set_membits(24); }), text);
	for (int const entry : { 0, 3, 8 })
		EXPECT_EQ(fatal_text([&] { array.set(memory.data(), 8, 16, ENDIANNESS_LITTLE, entry); }), text) << "entry size " << entry;
	// The value 2 is neither of the two byte orders.
	EXPECT_EQ(fatal_text([&] { array.set(memory.data(), 8, 16, endianness_t(2), 2); }), text);
}

TEST(MemoryArray, MaskedRawWritesKeepTheOtherBytes)
{
	alignas(8) std::array<u8, 8> memory{};
	memory_array array(memory.data(), 8, 32, ENDIANNESS_BIG, 4);
	array.write16(1, 0xaaaa);
	array.write16(1, 0x1234, 0x00ff);
	// Only bits set in the mask are replaced: 0xaaaa keeps its upper byte and takes 0x34 from the
	// new value.
	EXPECT_EQ(array.read16(1), 0xaa34);
	array.write32(1, 0x11223344, 0xff00ff00);
	// This dword was still zero, so the bytes outside the mask read as 00.
	EXPECT_EQ(array.read32(1), 0x11003300u);
	array.write8(0, 0x5a);
	EXPECT_EQ(array.read8(0), 0x5a);
	// No earlier write touched the first two bytes, so the other byte of this word is still zero.
	EXPECT_EQ(array.read16(0), 0x005a);
}

} // anonymous namespace
