// Memory and bank leaves: word indexing over every bus shape, mirrors folded
// by the mask, masked writes, late base pointers and bank switching.
#include "memory_test_support.h"

#include "memory/emumem_hem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using emu_test::mini_machine;

// a 32-bit byte-addressed program space; its unmap value is all ones when asked
mini_machine space_machine(bool unmap_high = false)
{
	// unmap_high is captured by value, so the map function does not depend on this call's
	// parameter still existing.
	return memory_test::machine_of(memory_test::program(32, 0, [unmap_high] (address_map &map)
	{
		if (unmap_high)
			map.unmap_value_high();
	}));
}

address_space &allocated_space(mini_machine &m)
{
	// The order matters: the allocation makes the space, and prepare_map then applies its address
	// map, which is where the unmap value comes from.
	m.machine().memory().allocate(memory_test::cpu(m));
	address_space &space = memory_test::space_of(m);
	space.prepare_map();
	return space;
}

std::string shape_text(int width, int shift, endianness_t endian)
{
	return "shape " + std::to_string(width) + "," + std::to_string(shift) + (endian == ENDIANNESS_BIG ? ",big" : ",little");
}

// Over [0x1000, 0x1fff] mirrored at 0x3000, in any shape: the word number is
// the address bits above the bus word, folded by the mask; the bits below it
// do not matter.
template <int Width, int AddrShift, endianness_t Endian>
void check_memory_leaf(address_space &space)
{
	SCOPED_TRACE(shape_text(Width, AddrShift, Endian));
	using uX = emu::detail::handler_entry_size_t<Width>;
	// Number of address bits below a bus word. Width 1 with AddrShift 3 gives 4, so the 0x1000
	// addresses hold 256 words and sub_word is 15.
	constexpr int low = Width + AddrShift;
	constexpr offs_t words = 0x1000 >> low;
	constexpr offs_t sub_word = (offs_t(1) << low) - 1;

	std::vector<uX> memory(words);
	// The odd multiplier keeps neighbouring words different even when cut to a byte: the first two
	// low bytes are 0x15 and 0x2a.
	for (offs_t i = 0; i < words; ++i)
		memory[i] = uX(0x9e3779b97f4a7c15ULL * (i + 1));

	auto *const reader = new handler_entry_read_memory<Width, AddrShift, Endian>(&space);
	auto *const writer = new handler_entry_write_memory<Width, AddrShift, Endian>(&space);
	reader->set_base(memory.data());
	writer->set_base(memory.data());
	// Base and mask: the mask keeps twelve address bits, so 0x1004 and its mirror 0x3004 come out
	// as the same word.
	reader->set_address_info(0x1000, 0xfff);
	writer->set_address_info(0x1000, 0xfff);
	EXPECT_EQ("memory@1000", reader->name());
	EXPECT_EQ("memory@1000", writer->name());
	EXPECT_EQ(0U, reader->flags());

	// The first two words, one past the middle and the last; for 32-bit words at byte addresses
	// these are 0x1000, 0x1004, 0x1804 and 0x1ffc.
	for (offs_t word : { offs_t(0), offs_t(1), words / 2 + 1, words - 1 })
	{
		offs_t const address = 0x1000 + (word << low);
		// The narrow mask must not cut the result: a memory read returns the whole word.
		EXPECT_EQ(memory[word], reader->read(address, uX(0xff))) << "word " << word;
		EXPECT_EQ(memory[word], reader->read(address | sub_word, uX(~uX(0))));
		EXPECT_EQ(memory[word], reader->read(address + 0x2000, uX(~uX(0)))) << "mirror";
		EXPECT_EQ(&memory[word], reader->get_ptr(address));
		EXPECT_EQ(&memory[word], writer->get_ptr(address + 0x2000));

		// only the bits under the mask change
		uX const before = memory[word];
		uX const mask = uX(0xa5a5a5a5a5a5a5a5ULL);
		// Writing the inverse makes each bit under the mask flip and each other bit stay. For a
		// byte holding 0x15 the mask is 0xa5 and the result 0xb0.
		writer->write(address + 0x2000, uX(~before), mask);
		EXPECT_EQ(uX((before & ~mask) | (~before & mask)), memory[word]);
	}
	// The leaves only point at the vector's storage; these calls drop their sole references.
	reader->unref();
	writer->unref();
}

TEST(MemoryLeafMemory, IndexesEveryShape)
{
	mini_machine m = space_machine();
	address_space &space = allocated_space(m);
// The list macro applies CHECK_SHAPE to each shape it holds, so this test follows the list when it
// changes.
#define CHECK_SHAPE(W, S, E) check_memory_leaf<W, S, E>(space);
	VEXO_MEMORY_SHAPES(CHECK_SHAPE)
#undef CHECK_SHAPE
}

TEST(MemoryLeafMemory, WordsOfTheThirtyTwoBitBus)
{
	mini_machine m = space_machine();
	address_space &space = allocated_space(m);
	// 0x400 words of 4 bytes match the 0xfff mask exactly; a shorter vector would be overrun by a
	// read at the end of the range.
	std::vector<u32> memory(0x400);
	for (u32 i = 0; i < memory.size(); ++i)
		memory[i] = 0x10000 + i;

	auto *const reader = new handler_entry_read_memory<2, 0, ENDIANNESS_LITTLE>(&space);
	auto *const writer = new handler_entry_write_memory<2, 0, ENDIANNESS_LITTLE>(&space);
	reader->set_address_info(0x1000, 0xfff);
	writer->set_address_info(0x1000, 0xfff);
	EXPECT_EQ(nullptr, reader->base());

	// the base may come after the leaf is made
	reader->set_base(memory.data());
	writer->set_base(memory.data());
	// 0xffc >> 2 is 0x3ff, the last word. In the next read 0x3004 folds to 4, which is word 1.
	EXPECT_EQ(0x103ffU, reader->read(0x1ffc, 0xffffffff));
	EXPECT_EQ(0x10001U, reader->read(0x3004, 0xffffffff));
	EXPECT_EQ(0x10002U, reader->read(0x1008, 0x000000ff));

	memory[5] = 0xaaaaaaaa;
	// 0x14 >> 2 is word 5. The mask lets the low half 0x5678 in and keeps 0xaaaa above it.
	writer->write(0x1014, 0x12345678, 0x0000ffff);
	EXPECT_EQ(0xaaaa5678U, memory[5]);
	writer->write(0x1014, 0x12345678, 0);
	EXPECT_EQ(0xaaaa5678U, memory[5]);

	std::vector<u32> other(0x400, 0x55);
	// The leaf follows whatever base it was given last, so the vector must live as long as the
	// leaf may be read.
	reader->set_base(other.data());
	EXPECT_EQ(0x55U, reader->read(0x1000, 0xffffffff));
	reader->unref();
	writer->unref();
}

TEST(MemoryLeafMemory, BaseOfTheRangeNamesTheLeaf)
{
	mini_machine m = space_machine();
	address_space &space = allocated_space(m);
	auto *const leaf = new handler_entry_read_memory<1, 3, ENDIANNESS_BIG>(&space);
	// The first element spells out its pair type so that the list's type can be deduced. The names
	// are lower-case hex without padding, and the base is not scaled by the shape's shift.
	for (auto const &[base, text] : { std::pair<offs_t, const char *>{ 0, "memory@0" }, { 0xabcdef00, "memory@abcdef00" }, { 0x10, "memory@10" } })
	{
		leaf->set_address_info(base, 0xff);
		EXPECT_EQ(text, leaf->name());
		EXPECT_EQ(base, leaf->address_base());
	}
	leaf->unref();
}


//**************************************************************************
//  BANKS
//**************************************************************************

TEST(MemoryLeafBank, FollowsTheCurrentEntry)
{
	mini_machine m = space_machine();
	address_space &space = allocated_space(m);
	memory_bank &bank = *m.machine().memory().bank_alloc(":rombank");
	// 0x100 words of 2 bytes fill the 0x200 addresses kept by the mask 0x1ff.
	std::vector<u16> entry0(0x100), entry1(0x100);
	for (u16 i = 0; i < 0x100; ++i)
	{
		entry0[i] = u16(0x1000 + i);
		entry1[i] = u16(0x2000 + i);
	}
	bank.configure_entry(0, entry0.data());
	bank.configure_entry(1, entry1.data());
	bank.set_entry(0);

	auto *const reader = new handler_entry_read_memory_bank<1, 0, ENDIANNESS_BIG>(&space, bank);
	auto *const writer = new handler_entry_write_memory_bank<1, 0, ENDIANNESS_BIG>(&space, bank);
	reader->set_address_info(0x8000, 0x1ff);
	writer->set_address_info(0x8000, 0x1ff);
	EXPECT_EQ(bank.name(), reader->name());
	EXPECT_EQ(bank.name(), writer->name());
	EXPECT_EQ(&bank, &reader->bank());

	// 6 >> 1 is word 3. The next read at 0x8206 folds back to the same word.
	EXPECT_EQ(0x1003U, reader->read(0x8006, 0xffff));
	EXPECT_EQ(0x1003U, reader->read(0x8206, 0x00ff));
	EXPECT_EQ(&entry0[3], reader->get_ptr(0x8006));

	// Neither leaf is told about the switch: each access and each get_ptr must look up the bank's
	// current entry, so a cached base would fail here.
	bank.set_entry(1);
	EXPECT_EQ(0x2003U, reader->read(0x8006, 0xffff));
	EXPECT_EQ(&entry1[3], reader->get_ptr(0x8006));
	// The odd address still selects word 3, and the mask replaces only the upper byte: 0x2003
	// becomes 0xab03.
	writer->write(0x8007, 0xabcd, 0xff00);
	EXPECT_EQ(0xab03U, entry1[3]);
	EXPECT_EQ(0x1003U, entry0[3]);
	EXPECT_EQ(&entry1[0xff], writer->get_ptr(0x81fe));

	reader->unref();
	writer->unref();
}

TEST(MemoryLeafBank, WithoutEntryReadsTheUnmapValueAndDropsWrites)
{
	// An unmap value of all ones can be told apart from a plain zero result.
	mini_machine m = space_machine(true);
	address_space &space = allocated_space(m);
	ASSERT_EQ(~u64(0), space.unmap());
	memory_bank &bank = *m.machine().memory().bank_alloc(":empty");

	auto *const reader = new handler_entry_read_memory_bank<2, 0, ENDIANNESS_LITTLE>(&space, bank);
	auto *const writer = new handler_entry_write_memory_bank<2, 0, ENDIANNESS_LITTLE>(&space, bank);
	reader->set_address_info(0, 0xfff);
	writer->set_address_info(0, 0xfff);
	EXPECT_EQ(0xffffffffU, reader->read(0x10, 0xffffffff));
	// With no entry there is no memory to store to, so the write must simply return.
	writer->write(0x10, 0x1234, 0xffffffff);
	EXPECT_EQ(nullptr, reader->get_ptr(0x10));
	EXPECT_EQ(nullptr, writer->get_ptr(0x10));

	// a configured entry makes the same leaves reach memory
	std::vector<u32> memory(0x400, 7);
	bank.configure_entry(0, memory.data());
	bank.set_entry(0);
	EXPECT_EQ(7U, reader->read(0x10, 0xffffffff));
	// 0x10 >> 2 is word 4, the one checked below.
	writer->write(0x10, 0x1234, 0xffffffff);
	EXPECT_EQ(0x1234U, memory[4]);
	reader->unref();
	writer->unref();
}

} // anonymous namespace
