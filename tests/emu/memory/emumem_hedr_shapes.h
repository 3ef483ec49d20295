// Read dispatch tables of every bus shape and table size: the rows, the
// lookup, the address passed on and the references of a range in the middle
// of a root. Split by bus width across several test files so that their
// instantiations compile in parallel.
#ifndef VEXO_TESTS_EMU_EMUMEM_HEDR_SHAPES_H
#define VEXO_TESTS_EMU_EMUMEM_HEDR_SHAPES_H

#include "memory_dispatch_support.h"
#include "memory_test_support.h"

#include "memory/emumem.h"
#include "memory/emumem_hedr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace memory_dispatch_shapes {

using memory_dispatch_test::audit;
using memory_dispatch_test::dump;
using memory_dispatch_test::same_rows;

// A range in the middle of a root of HighBits: rows, lookup, the address
// passed on, and the references; above 14 bits the range is ragged at both
// ends across a whole root slot.
template <int HighBits, int Width, int AddrShift, endianness_t Endian>
void check_shape(address_space &space)
{
	using leaf_t = memory_dispatch_test::read_leaf<Width, AddrShift, Endian>;
	using root_t = handler_entry_read_dispatch<HighBits, Width, AddrShift, Endian>;
	using uX = typename leaf_t::uX;
	constexpr int L = Width + AddrShift;
	constexpr offs_t word = offs_t(1) << L;
	constexpr offs_t top = offs_t((u64(1) << HighBits) - 1);
	SCOPED_TRACE(testing::Message() << "HighBits " << HighBits << " Width " << Width << " AddrShift " << AddrShift << " Endian " << int(Endian));

	auto *const unmapped = new leaf_t(&space, uX(0x5555555555555555ULL), "u");
	auto *const root = new root_t(&space, handler_entry::range{ 0, top }, unmapped);
	EXPECT_EQ(u32(root_t::COUNT) + 1, unmapped->get_refcount());

	offs_t start, end;
	u32 words;
	if constexpr (HighBits > 15)
	{
		start = 0x4000 - 3 * word;
		end = 0x8000 + 5 * word - 1;
		words = 3 + 1 + 5;
	}
	else if constexpr (HighBits == 15)
	{
		start = 0x4000 - 3 * word;
		end = 0x4000 + 5 * word - 1;
		words = 3 + 5;
	}
	else
	{
		start = offs_t(1) << (HighBits - 2);
		end = (offs_t(1) << (HighBits - 1)) - 1;
		words = u32(offs_t(1) << (HighBits - 2) >> L);
	}
	auto *const ram = new leaf_t(&space, uX(0xa5a5a5a5a5a5a5a5ULL), "r");
	root->populate(start, end, 0, ram);
	EXPECT_EQ(words, ram->get_refcount());

	std::vector<memory_entry> const map = dump(*root);
	ASSERT_EQ(3U, map.size());
	EXPECT_TRUE(same_rows(map, { { 0, start - 1, unmapped }, { start, end, ram }, { end + 1, top, unmapped } }));
	EXPECT_EQ(uX(0xa5a5a5a5a5a5a5a5ULL), root->read(end - (word - 1), uX(~uX(0))));
	EXPECT_EQ(end - (word - 1), ram->m_last_offset);
	EXPECT_EQ(uX(0x5555555555555555ULL), root->read(end + 1, uX(~uX(0))));

	offs_t fstart, fend;
	handler_entry_read<Width, AddrShift, Endian> *handler;
	root->lookup(start, fstart, fend, handler);
	EXPECT_EQ(ram, handler);
	EXPECT_EQ(start, fstart);
	EXPECT_EQ(end, fend);

	audit({ root, unmapped });
	root->unref();
	EXPECT_EQ(1U, unmapped->get_refcount());
	unmapped->unref();
}

template <int Width, int AddrShift, endianness_t Endian>
void check_shape_sizes(address_space &space)
{
	// the smallest table with four words, where the shape has one that small
	constexpr int smallest = std::max(Width + AddrShift + 2, std::max(1, Width));
	check_shape<smallest, Width, AddrShift, Endian>(space);
	check_shape<14, Width, AddrShift, Endian>(space);
	check_shape<15, Width, AddrShift, Endian>(space);
	check_shape<24, Width, AddrShift, Endian>(space);
	check_shape<32, Width, AddrShift, Endian>(space);
}

// Every shape of the buses Width wide, both byte orders, every table size.
template <int Width>
void check_bus_width()
{
	emu_test::mini_machine m = memory_test::machine_of(memory_test::program(32, 0));
	m.machine().memory().allocate(memory_test::cpu(m));
	address_space &space = memory_test::space_of(m);
#define CHECK_SHAPE(W, S, E) if constexpr (W == Width) check_shape_sizes<W, S, E>(space);
	VEXO_MEMORY_SHAPES(CHECK_SHAPE)
#undef CHECK_SHAPE
}

} // namespace memory_dispatch_shapes

#endif // VEXO_TESTS_EMU_EMUMEM_HEDR_SHAPES_H
