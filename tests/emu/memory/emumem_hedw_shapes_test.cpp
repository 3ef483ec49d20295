// Write dispatch tables of every bus shape: writes inside a range in the
// middle of a root reach its leaf, writes outside the default one.
#include "memory_dispatch_support.h"
#include "memory_test_support.h"

#include "memory/emumem.h"
#include "memory/emumem_hedw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using emu_test::mini_machine;
using memory_dispatch_test::audit;
using memory_dispatch_test::dump;

namespace {

// A range in the middle of a root: writes inside reach the leaf, writes
// outside the default one.
template <int HighBits, int Width, int AddrShift, endianness_t Endian>
void check_write_shape(address_space &space)
{
	using leaf_t = memory_dispatch_test::write_leaf<Width, AddrShift, Endian>;
	using root_t = handler_entry_write_dispatch<HighBits, Width, AddrShift, Endian>;
	using uX = typename leaf_t::uX;
	// Addresses spanned by one bus word: Width 2 with AddrShift 0 gives 4, Width 1 with AddrShift
	// 3 gives 16.
	constexpr offs_t word = offs_t(1) << (Width + AddrShift);
	// The shift is done in 64 bits because HighBits can be 32, which would be too far for a 32-bit
	// value.
	constexpr offs_t top = offs_t((u64(1) << HighBits) - 1);
	SCOPED_TRACE(testing::Message() << "HighBits " << HighBits << " Width " << Width << " AddrShift " << AddrShift << " Endian " << int(Endian));

	auto *const unmapped = new leaf_t(&space, "u");
	auto *const root = new root_t(&space, handler_entry::range{ 0, top }, unmapped);
	// The second quarter of the root, so unmapped space lies on both sides: 16 bits give [0x4000,
	// 0x7fff].
	offs_t const start = (top >> 2) + 1;
	offs_t const end = (top >> 1);
	auto *const ram = new leaf_t(&space, "r");
	// The table takes over the reference ram was made with, so ram has no unref of its own below.
	root->populate(start, end, 0, ram);

	// The first address of the range's last word, then the first address past the range: an end
	// wrong by one word fails here.
	root->write(end - (word - 1), uX(0x5a), uX(~uX(0)));
	root->write(end + 1, uX(0xa5), uX(~uX(0)));
	ASSERT_EQ(1U, ram->m_accesses.size());
	EXPECT_EQ(end - (word - 1), ram->m_accesses[0].offset);
	EXPECT_EQ(uX(0x5a), ram->m_accesses[0].data);
	ASSERT_EQ(1U, unmapped->m_accesses.size());
	EXPECT_EQ(uX(0xa5), unmapped->m_accesses[0].data);
	std::vector<memory_entry> const map = dump(*root);
	ASSERT_EQ(3U, map.size());
	EXPECT_EQ(start, map[1].start);
	EXPECT_EQ(end, map[1].end);

	audit({ root, unmapped });
	root->unref();
	unmapped->unref();
}

template <int Width, int AddrShift, endianness_t Endian>
void check_write_shape_sizes(address_space &space)
{
	// Width + AddrShift + 2 bits hold four bus words, so the quarter under test is a single word:
	// Width 2, AddrShift 0 gives 4 bits and the range [4, 7]. The inner max keeps the root at
	// least Width bits and at least one bit wide.
	constexpr int smallest = std::max(Width + AddrShift + 2, std::max(1, Width));
	check_write_shape<smallest, Width, AddrShift, Endian>(space);
	check_write_shape<16, Width, AddrShift, Endian>(space);
	check_write_shape<32, Width, AddrShift, Endian>(space);
}

TEST(MemoryDispatchShapes, EveryShapeDeliversItsWrites)
{
	mini_machine m = memory_test::machine_of(memory_test::program(32, 0));
	m.machine().memory().allocate(memory_test::cpu(m));
	address_space &space = memory_test::space_of(m);
#define CHECK_SHAPE(W, S, E) check_write_shape_sizes<W, S, E>(space);
	VEXO_MEMORY_SHAPES(CHECK_SHAPE)
#undef CHECK_SHAPE
}

} // anonymous namespace
