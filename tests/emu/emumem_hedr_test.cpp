// Read dispatch tables: their geometry, plain populations with the slot
// references and range records they leave, mirrors, sub-unit and tap
// populations, detach, every bus shape, and a random sequence of all of them
// checked against an interval model of the bus.
#include "memory_dispatch_support.h"
#include "memory_test_support.h"

#include "emumem.h"
#include "emumem_hedr.h"
#include "emumem_het.h"
#include "emumem_heu.h"
#include "emumem_mud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

using emu::detail::dispatch_geometry;
using emu_test::mini_machine;
using memory_dispatch_test::audit;
using memory_dispatch_test::dump;

namespace {

// the tables of a 32-bit byte-addressed bus, and a root of 20 and of 10 bits
static_assert(dispatch_geometry<32, 2, 0>::low_bits == 14);
// The root decodes the bits above low_bits: 32 - 14 = 18 bits, hence 2^18 slots.
static_assert(dispatch_geometry<32, 2, 0>::slot_count == 262144);
static_assert(dispatch_geometry<32, 2, 0>::low_mask == 0x3fff);
static_assert(dispatch_geometry<32, 2, 0>::high_mask == 0xffffc000);
static_assert(dispatch_geometry<32, 2, 0>::up_mask == 0);
// The lower table resolves down to one bus word. Two low bits are the four bytes of a word, and
// the other 12 give 4096 slots.
static_assert(dispatch_geometry<14, 2, 0>::low_bits == 2);
static_assert(dispatch_geometry<14, 2, 0>::slot_count == 4096);
static_assert(dispatch_geometry<14, 2, 0>::low_mask == 0x3);
static_assert(dispatch_geometry<14, 2, 0>::high_mask == 0x3ffc);
// up_mask holds the address bits above the table's own, here bit 14 and up.
static_assert(dispatch_geometry<14, 2, 0>::up_mask == 0xffffc000);
// 14 bits is the largest table that needs no level below it; a 15-bit one already has sub-tables.
static_assert(dispatch_geometry<14, 2, 0>::last_level && !dispatch_geometry<15, 2, 0>::last_level);
// A root wider than 14 bits leaves 14 to its sub-tables: 20 - 14 = 6 bits, 64 slots.
static_assert(dispatch_geometry<20, 2, 0>::slot_count == 64);
static_assert(dispatch_geometry<20, 2, 0>::high_mask == 0xfc000);
static_assert(dispatch_geometry<20, 2, 0>::up_mask == 0xfff00000);
// A root of 14 bits or fewer goes straight to words: 10 - 2 = 8 bits, 256 slots.
static_assert(dispatch_geometry<10, 2, 0>::slot_count == 256);
static_assert(dispatch_geometry<10, 2, 0>::high_mask == 0x3fc);
static_assert(dispatch_geometry<10, 2, 0>::up_mask == 0xfffffc00);
// a bus narrower than its word has one slot
static_assert(dispatch_geometry<2, 1, 3>::slot_count == 1);
static_assert(dispatch_geometry<2, 1, 3>::high_mask == 0);

constexpr endianness_t LE = ENDIANNESS_LITTLE;
constexpr endianness_t BE = ENDIANNESS_BIG;

using leaf32 = memory_dispatch_test::read_leaf<2, 0, LE>;
using leaf8 = memory_dispatch_test::read_leaf<0, 0, LE>;
using root32 = handler_entry_read_dispatch<32, 2, 0, LE>;
using entry32 = handler_entry_read<2, 0, LE>;
using mapping32 = entry32::mapping;
using descriptor32 = memory_units_descriptor<2, 0, LE>;
using tap32 = handler_entry_read_tap<2, 0, LE>;
using passthrough32 = handler_entry_read_passthrough<2, 0, LE>;

// A 32-bit root on a fresh space, with its own default handler in every slot
// (the test holds one reference to each).
class MemoryDispatchRead : public ::testing::Test
{
protected:
	// The leaf starts with the one reference the test keeps. The root then takes one for each slot
	// it fills, which is where the counts in the tests begin.
	void SetUp() override
	{
		m_machine.machine().memory().allocate(memory_test::cpu(m_machine));
		m_space = &memory_test::space_of(m_machine);
		m_unmapped = new leaf32(m_space, 0xdeadbeef, "unmapped");
		m_root = new root32(m_space, handler_entry::range{ 0, 0xffffffff }, m_unmapped);
	}

	void TearDown() override
	{
		// Destroying the root has to give back what its slots, sub-tables and merged handlers
		// hold, so the unmapped leaf ends with just the test's own reference.
		audit({ m_root, m_unmapped });
		m_root->unref();
		EXPECT_EQ(1U, m_unmapped->get_refcount());
		m_unmapped->unref();
	}

	// The new leaf carries one reference, and populate() takes it over: afterwards the count
	// equals the number of slots holding the leaf, and the test must not release it. If destroyed
	// is given, it becomes true when the leaf goes away.
	leaf32 *leaf(u32 value, const char *name, bool *destroyed = nullptr) { return new leaf32(m_space, value, name, destroyed); }

	struct found
	{
		offs_t start;
		offs_t end;
		entry32 *handler;
	};
	// Gathers the three output arguments of the table's lookup(): the handler that serves the
	// address and the first and last address of the range recorded for it.
	found lookup(offs_t address) const
	{
		found result{ 0, 0, nullptr };
		m_root->lookup(address, result.start, result.end, result.handler);
		return result;
	}

	// The slot must hold a sub-table, since the cast is unchecked. A 32-bit root hands 14 bits
	// down, which fixes the type of the lower table.
	const emu::detail::dispatch_core &subtable(u32 slot) const
	{
		EXPECT_TRUE(m_root->core().slot_handler(slot)->is_dispatch());
		return static_cast<const handler_entry_read_dispatch<14, 2, 0, LE> *>(m_root->core().slot_handler(slot))->core();
	}

	// a sub-unit population of an 8-bit handler, as an installer makes it
	void install_units(offs_t start, offs_t end, u32 unitmask, handler_entry_read<0, 0, LE> *handler, offs_t mirror = 0, std::vector<mapping32> *list = nullptr)
	{
		// The descriptor gets the exact range, while the populate call gets it widened to whole
		// bus words: 0x0002-0x7fff is passed as 0x0000-0x7fff, and the descriptor tells which
		// lanes of the first word really belong to it.
		descriptor32 descriptor(0, LE, handler, start, end, end - start, unitmask, 0);
		std::vector<mapping32> mappings;
		// The list records which old handler was replaced by which new one. A caller that wants to
		// count the merges passes its own; otherwise the record ends with the call.
		if (!list)
			list = &mappings;
		if (mirror)
			m_root->populate_mismatched_mirror(start & ~3U, end | 3, start & ~3U, end | 3, mirror, descriptor, *list);
		else
			m_root->populate_mismatched_nomirror(start & ~3U, end | 3, start & ~3U, end | 3, descriptor, 3, *list);
		// Unlike populate(), the sub-unit calls leave the caller's reference alone. Dropping it
		// here leaves the narrow handler owned by the merged handlers that use it.
		handler->unref();
	}

	// a tap that adds add to what it reads, in the group of owner
	void install_tap(offs_t start, offs_t end, memory_passthrough_handler &owner, u32 add, const char *name = "tap", std::vector<std::string> *order = nullptr)
	{
		// The prototype is only a pattern: the populate call puts a tap of its own in front of
		// each distinct handler it finds in the range.
		auto *const prototype = new tap32(m_space, owner, name, [add, order, name] (offs_t, u32 &data, u32)
		{
			// data is a reference, so the sum is what the next tap outwards, or the reader,
			// receives.
			data += add;
			if (order)
				order->push_back(name);
		});
		std::vector<mapping32> mappings;
		m_root->populate_passthrough_nomirror(start, end, start, end, prototype, mappings);
		// Releasing the prototype takes it out of the owner's group, so owner.handlers() counts
		// just the taps that are in the table.
		prototype->unref();
	}

	void detach(memory_passthrough_handler &owner)
	{
		// A copy, because the owner's own set shrinks while detach() destroys the taps in it.
		std::unordered_set<handler_entry *> const handlers = owner.handlers();
		m_root->detach(handlers);
	}

	mini_machine m_machine = memory_test::machine_of(memory_test::program(32, 0));
	address_space *m_space = nullptr;
	leaf32 *m_unmapped = nullptr;
	root32 *m_root = nullptr;
};

// Handlers are compared by identity, so two leaves that read the same value still count as
// different rows.
bool same_rows(const std::vector<memory_entry> &map, const std::vector<memory_entry> &expected)
{
	if (map.size() != expected.size())
		return false;
	for (std::size_t i = 0; i != map.size(); ++i)
	{
		if ((map[i].start != expected[i].start) || (map[i].end != expected[i].end) || (map[i].entry != expected[i].entry))
			return false;
	}
	return true;
}

TEST_F(MemoryDispatchRead, FreshRootIsOneUnmappedRow)
{
	EXPECT_EQ("dispatch", m_root->name());
	EXPECT_EQ(handler_entry::FLAG_DISPATCH, m_root->flags());
	// One reference for each of the 262144 root slots and one held by the test.
	EXPECT_EQ(262145U, m_unmapped->get_refcount());
	EXPECT_TRUE(same_rows(dump(*m_root), { { 0, 0xffffffff, m_unmapped } }));
	// The three addresses lie in different root slots, yet each lookup has to report the one range
	// that spans them.
	for (offs_t address : { 0x00000000U, 0x12345678U, 0xffffffffU })
	{
		found const result = lookup(address);
		EXPECT_EQ(m_unmapped, result.handler);
		EXPECT_EQ(0U, result.start);
		EXPECT_EQ(0xffffffffU, result.end);
	}
	// the address reaches the leaf unchanged, the mask too
	EXPECT_EQ(0xdeadbeefU, m_root->read(0x87654321, 0x00ff0000));
	EXPECT_EQ(0x87654321U, m_unmapped->m_last_offset);
	EXPECT_EQ(0x00ff0000U, m_unmapped->m_last_mask);
	EXPECT_EQ(nullptr, m_root->get_ptr(0x1000));
}

TEST_F(MemoryDispatchRead, RangeInsideOneRootSlotMakesASubTable)
{
	leaf32 *const ram = leaf(0x11111111, "ram");
	// 0x1000-0x1fff lies within the 16 KiB of root slot 0, so that slot is split. A sub-table slot
	// is one four-byte word, so the range takes slots 0x1000 / 4 = 0x400 to 0x1fff / 4 = 0x7ff.
	m_root->populate(0x1000, 0x1fff, 0, ram);

	const emu::detail::dispatch_core &sub = subtable(0);
	EXPECT_EQ(m_unmapped, sub.slot_handler(0x3ff));
	for (u32 slot = 0x400; slot <= 0x7ff; ++slot)
		ASSERT_EQ(ram, sub.slot_handler(slot));
	EXPECT_EQ(m_unmapped, sub.slot_handler(0x800));
	EXPECT_EQ(1024U, ram->get_refcount());
	// every slot but the 1024 of the range: 262143 root slots, 3072 sub-slots, the test
	EXPECT_EQ(262143U + 3072U + 1U, m_unmapped->get_refcount());

	// The unmapped words at 0x2000-0x3fff are in the sub-table and the rest are in root slots, but
	// they form one row because handler and recorded range agree.
	EXPECT_TRUE(same_rows(dump(*m_root), { { 0, 0xfff, m_unmapped }, { 0x1000, 0x1fff, ram }, { 0x2000, 0xffffffff, m_unmapped } }));
	found const result = lookup(0x1234);
	EXPECT_EQ(ram, result.handler);
	EXPECT_EQ(0x1000U, result.start);
	EXPECT_EQ(0x1fffU, result.end);
	for (u32 slot : { 1U, 2U, 0x3ffffU })
	{
		// Range records reach across levels. Root slot 1 begins at 0x4000, yet its unmapped range
		// begins at 0x2000, inside the sub-table of slot 0.
		EXPECT_EQ(0x2000U, m_root->core().slot_range(slot).start);
		EXPECT_EQ(0xffffffffU, m_root->core().slot_range(slot).end);
	}

	EXPECT_EQ(0x11111111U, m_root->read(0x1234, 0xffffffff));
	EXPECT_EQ(0x1234U, ram->m_last_offset);
	EXPECT_EQ(0xdeadbeefU, m_root->read(0x2000, 0xffffffff));
}

TEST_F(MemoryDispatchRead, WholeRootSlotsTakeTheHandlerDirectly)
{
	leaf32 *const ram = leaf(1, "ram");
	m_root->populate(0x00000000, 0x001fffff, 0, ram);
	// 0x200000 bytes divided by 0x4000 per root slot is 128 slots. None of them is split, so the
	// leaf has one reference for each.
	EXPECT_EQ(128U, ram->get_refcount());
	for (u32 slot = 0; slot != 128; ++slot)
	{
		ASSERT_EQ(ram, m_root->core().slot_handler(slot));
		ASSERT_EQ(0U, m_root->core().slot_range(slot).start);
		ASSERT_EQ(0x1fffffU, m_root->core().slot_range(slot).end);
	}
	// The populated range also cuts the records of its neighbours: this slot's unmapped range used
	// to begin at 0.
	EXPECT_EQ(0x200000U, m_root->core().slot_range(128).start);
	EXPECT_TRUE(same_rows(dump(*m_root), { { 0, 0x1fffff, ram }, { 0x200000, 0xffffffff, m_unmapped } }));
}

TEST_F(MemoryDispatchRead, RangeAcrossRootSlotsSplitsOnlyTheRaggedEnd)
{
	leaf32 *const ram = leaf(1, "ram");
	// Only the first 0x1000 bytes fall inside a partly covered slot. 0x4000-0xbfff is exactly root
	// slots 1 and 2, which take the leaf without a sub-table.
	m_root->populate(0x3000, 0xbfff, 0, ram);
	const emu::detail::dispatch_core &sub = subtable(0);
	EXPECT_EQ(m_unmapped, sub.slot_handler(0xbff));
	for (u32 slot = 0xc00; slot <= 0xfff; ++slot)
		ASSERT_EQ(ram, sub.slot_handler(slot));
	EXPECT_EQ(ram, m_root->core().slot_handler(1));
	EXPECT_EQ(ram, m_root->core().slot_handler(2));
	EXPECT_EQ(m_unmapped, m_root->core().slot_handler(3));
	EXPECT_EQ(1024U + 2U, ram->get_refcount());
	EXPECT_TRUE(same_rows(dump(*m_root), { { 0, 0x2fff, m_unmapped }, { 0x3000, 0xbfff, ram }, { 0xc000, 0xffffffff, m_unmapped } }));
}

TEST_F(MemoryDispatchRead, RangeWithBothEndsRaggedInAdjacentSlots)
{
	leaf32 *const ram = leaf(1, "ram");
	m_root->populate(0x3ff0, 0x400f, 0, ram);
	// Four words before 0x4000 and four after it, each in its own sub-table. The row below still
	// joins them across the slot boundary.
	EXPECT_EQ(8U, ram->get_refcount());
	EXPECT_TRUE(same_rows(dump(*m_root), { { 0, 0x3fef, m_unmapped }, { 0x3ff0, 0x400f, ram }, { 0x4010, 0xffffffff, m_unmapped } }));
	// the very top of the space, where the cut after it wraps
	leaf32 *const top = leaf(2, "top");
	m_root->populate(0xfffffff0, 0xffffffff, 0, top);
	EXPECT_TRUE(same_rows(dump(*m_root), { { 0, 0x3fef, m_unmapped }, { 0x3ff0, 0x400f, ram }, { 0x4010, 0xffffffef, m_unmapped }, { 0xfffffff0, 0xffffffff, top } }));
}

TEST_F(MemoryDispatchRead, WholeSlotOverASubTableDestroysIt)
{
	bool inner_gone = false;
	leaf32 *const inner = leaf(1, "inner", &inner_gone);
	m_root->populate(0x1000, 0x1fff, 0, inner);
	ASSERT_TRUE(m_root->core().slot_handler(0)->is_dispatch());

	leaf32 *const whole = leaf(2, "whole");
	m_root->populate(0x0000, 0x3fff, 0, whole);
	// Replacing the sub-table released its 1024 references to the inner leaf, which were the last
	// ones.
	EXPECT_TRUE(inner_gone);
	EXPECT_EQ(whole, m_root->core().slot_handler(0));
	EXPECT_EQ(1U, whole->get_refcount());
	// The 3072 references held by the sub-table's unmapped words are gone too. What remains is one
	// per other root slot and the test's own.
	EXPECT_EQ(262143U + 1U, m_unmapped->get_refcount());
	EXPECT_TRUE(same_rows(dump(*m_root), { { 0, 0x3fff, whole }, { 0x4000, 0xffffffff, m_unmapped } }));
}

TEST_F(MemoryDispatchRead, MirrorInsideOneRootSlot)
{
	leaf32 *const ram = leaf(1, "ram");
	// The two mirror bits give copies at 0x0000, 0x1000, 0x2000 and 0x3000, which together fill
	// the 4096 words of root slot 0.
	m_root->populate(0x0000, 0x0fff, 0x3000, ram);
	EXPECT_EQ(4096U, ram->get_refcount());
	for (offs_t copy = 0; copy != 4; ++copy)
	{
		found const result = lookup(copy * 0x1000 + 0x10);
		EXPECT_EQ(ram, result.handler);
		EXPECT_EQ(copy * 0x1000, result.start);
		EXPECT_EQ(copy * 0x1000 + 0xfff, result.end);
	}
	// The copies touch and share a handler but stay separate rows, since each has its own recorded
	// range.
	EXPECT_TRUE(same_rows(dump(*m_root), {
			{ 0, 0xfff, ram }, { 0x1000, 0x1fff, ram }, { 0x2000, 0x2fff, ram }, { 0x3000, 0x3fff, ram }, { 0x4000, 0xffffffff, m_unmapped } }));
	// Mirror bits are not stripped on the way down: the leaf sees the address of the copy that was
	// read.
	m_root->read(0x2004, ~0U);
	EXPECT_EQ(0x2004U, ram->m_last_offset);
}

TEST_F(MemoryDispatchRead, MirrorAcrossRootSlots)
{
	leaf32 *const ram = leaf(1, "ram");
	// Bit 31 puts the copy in root slot 0x80000000 / 0x4000 = 0x20000. Both ends get a sub-table
	// of their own, with 1024 words of the leaf in each.
	m_root->populate(0x0000, 0x0fff, 0x80000000, ram);
	EXPECT_EQ(2048U, ram->get_refcount());
	EXPECT_TRUE(m_root->core().slot_handler(0)->is_dispatch());
	EXPECT_TRUE(m_root->core().slot_handler(0x20000)->is_dispatch());
	found const result = lookup(0x80000800);
	EXPECT_EQ(ram, result.handler);
	EXPECT_EQ(0x80000000U, result.start);
	EXPECT_EQ(0x80000fffU, result.end);
	EXPECT_TRUE(same_rows(dump(*m_root), {
			{ 0, 0xfff, ram }, { 0x1000, 0x7fffffff, m_unmapped }, { 0x80000000, 0x80000fff, ram }, { 0x80001000, 0xffffffff, m_unmapped } }));
}

TEST_F(MemoryDispatchRead, MirrorOfWholeRootSlots)
{
	leaf32 *const ram = leaf(1, "ram");
	m_root->populate(0x00000000, 0x0000ffff, 0x00f00000, ram);
	// 16 copies of four root slots each, no sub-tables
	EXPECT_EQ(64U, ram->get_refcount());
	std::vector<memory_entry> const map = dump(*m_root);
	// Each copy is followed by an unmapped gap, so rows with an even index are the leaf and those
	// with an odd index are gaps. The last gap runs to the top of the space.
	ASSERT_EQ(32U, map.size());
	for (offs_t copy = 0; copy != 16; ++copy)
	{
		EXPECT_EQ(copy << 20, map[2 * copy].start);
		EXPECT_EQ((copy << 20) + 0xffff, map[2 * copy].end);
		EXPECT_EQ(ram, map[2 * copy].entry);
	}
	EXPECT_EQ(0xffffffffU, map.back().end);
}

TEST_F(MemoryDispatchRead, TwoNarrowDevicesShareTheWordsLaneByLane)
{
	using leaf16 = memory_dispatch_test::read_leaf<1, -1, LE>;
	auto *const low = new leaf16(m_space, 0x1111, "low");
	auto *const high = new leaf16(m_space, 0x2222, "high");
	// one range across a sub-table, a whole root slot and another sub-table
	for (auto [handler, unitmask] : { std::pair{ low, 0x0000ffffU }, std::pair{ high, 0xffff0000U } })
	{
		// The second pass meets the merged handler left by the first one and has to combine with
		// it, so that each 16-bit leaf ends on its own half of the word.
		descriptor32 descriptor(1, LE, handler, 0x1000, 0x8fff, 0x7fff, unitmask, 0);
		std::vector<mapping32> mappings;
		m_root->populate_mismatched_nomirror(0x1000, 0x8fff, 0x1000, 0x8fff, descriptor, 3, mappings);
		// One old handler served the whole range, so one replacement is made, although it goes
		// into two tables and a root slot.
		EXPECT_EQ(1U, mappings.size());
		handler->unref();
	}
	entry32 *const units = lookup(0x1000).handler;
	ASSERT_TRUE(units->is_units());
	for (offs_t address : { 0x1000U, 0x3ffcU, 0x4000U, 0x7ffcU, 0x8000U, 0x8ffcU })
	{
		EXPECT_EQ(units, lookup(address).handler);
		// The low leaf drives the lower 16 bits and the high leaf the upper 16, in both sub-tables
		// and in the whole root slot.
		EXPECT_EQ(0x22221111U, m_root->read(address, 0xffffffff));
	}
	using units32 = handler_entry_read_units<2, 0, LE>;
	EXPECT_EQ(2, static_cast<units32 *>(units)->subunit_count());
	// 3072 words of slot 0, root slot 1 whole, 1024 words of slot 2
	EXPECT_EQ(3072U + 1U + 1024U, units->get_refcount());
	// the first merge is gone; each narrow leaf is held once, by the merged handler
	EXPECT_EQ(1U, low->get_refcount());
	EXPECT_EQ(1U, high->get_refcount());
	EXPECT_EQ(0x1000U, lookup(0x1000).start);
	EXPECT_EQ(0x8fffU, lookup(0x8ffc).end);
}

TEST_F(MemoryDispatchRead, EachOldSubUnitHandlerGetsItsOwnMerge)
{
	// Lanes that no sub-unit handler drives read as the space's unmapped value, not as the
	// 0xdeadbeef of the leaf that was there before.
	u32 const unmapped = u32(m_space->unmap());
	install_units(0x1000, 0x1fff, 0x000000ff, new leaf8(m_space, 0xaa, "a"));
	install_units(0x2000, 0x2fff, 0x000000ff, new leaf8(m_space, 0xcc, "c"));
	std::vector<mapping32> mappings;
	install_units(0x1000, 0x2fff, 0x0000ff00, new leaf8(m_space, 0xbb, "b"), 0, &mappings);
	// The range covers two different merged handlers. Sharing one replacement would give both
	// halves the lanes of just one of them, so there must be one mapping for each.
	ASSERT_EQ(2U, mappings.size());
	EXPECT_NE(nullptr, mappings[0].old_handler);
	EXPECT_NE(mappings[0].old_handler, mappings[1].old_handler);
	EXPECT_NE(lookup(0x1000).handler, lookup(0x2000).handler);
	EXPECT_EQ(lookup(0x1000).handler, lookup(0x1ffc).handler);
	// Lane 0 still comes from the first installation and lane 1 from the new one: 0xaa below 0xbb
	// gives 0xbbaa.
	EXPECT_EQ((unmapped & 0xffff0000) | 0xbbaa, m_root->read(0x1ffc, 0xffffffff));
	EXPECT_EQ((unmapped & 0xffff0000) | 0xbbcc, m_root->read(0x2000, 0xffffffff));
}

// A range that starts or ends inside a bus word gives that word fewer lanes;
// the words between keep them all, also where a whole root slot holds them.
TEST_F(MemoryDispatchRead, RaggedFirstAndLastWordsKeepTheirOwnLanes)
{
	u32 const unmapped = u32(m_space->unmap());
	// The range starts at the third byte of word 0. On a little-endian bus bytes 2 and 3 are the
	// upper lanes, so the word reads 0x5a5a in its upper half only.
	install_units(0x0002, 0x7fff, 0xffffffff, new leaf8(m_space, 0x5a, "head"));
	EXPECT_EQ((unmapped & 0x0000ffff) | 0x5a5a0000, m_root->read(0x0000, 0xffffffff));
	for (offs_t address : { 0x0004U, 0x3ffcU, 0x4000U, 0x7ffcU })
		EXPECT_EQ(0x5a5a5a5aU, m_root->read(address, 0xffffffff)) << std::hex << address;
	// the words after the first share one handler, the first has its own
	EXPECT_EQ(lookup(0x0004).handler, lookup(0x4000).handler);
	EXPECT_NE(lookup(0x0000).handler, lookup(0x0004).handler);

	// 0xbffd is the second byte of the word at 0xbffc, so that word keeps its two lower lanes and
	// the two upper ones stay unmapped.
	install_units(0x8000, 0xbffd, 0xffffffff, new leaf8(m_space, 0xa5, "tail"));
	EXPECT_EQ(0xa5a5a5a5U, m_root->read(0x8000, 0xffffffff));
	EXPECT_EQ(0xa5a5a5a5U, m_root->read(0xbff8, 0xffffffff));
	// the range ends with the second byte of its last word
	EXPECT_EQ((unmapped & 0xffff0000) | 0x0000a5a5, m_root->read(0xbffc, 0xffffffff));
}

TEST_F(MemoryDispatchRead, WideHandlerReplacesSubUnitsWhole)
{
	install_units(0x1000, 0x1fff, 0x000000ff, new leaf8(m_space, 0xaa, "a"));
	leaf32 *const wide = leaf(0x12345678, "wide");
	// A full-width handler covers every lane of the word, so populate() replaces the merged
	// handler and keeps none of its lanes.
	m_root->populate(0x1000, 0x1fff, 0, wide);
	EXPECT_EQ(wide, lookup(0x1000).handler);
	EXPECT_EQ(0x12345678U, m_root->read(0x1000, 0xffffffff));
}

TEST_F(MemoryDispatchRead, MirroredSubUnitsShareOneHandlerPerKey)
{
	std::vector<mapping32> mappings;
	install_units(0x1000, 0x1fff, 0x00ff0000, new leaf8(m_space, 0x77, "m"), 0x80000000, &mappings);
	// The copies go through the same mapping list. The second copy finds the same old handler with
	// the same lanes and reuses the merged handler made for the first.
	EXPECT_EQ(1U, mappings.size());
	EXPECT_EQ(lookup(0x1000).handler, lookup(0x80001ffc).handler);
	EXPECT_EQ(0x770000U, m_root->read(0x80001ffc, 0x00ff0000) & 0x00ff0000);
	// 1024 words in each of the two copies, all pointing at the one merged handler.
	EXPECT_EQ(2048U, lookup(0x1000).handler->get_refcount());
}

TEST_F(MemoryDispatchRead, TapAcrossTwoHandlersAndItsRemoval)
{
	leaf32 *const ram = leaf(100, "ram");
	leaf32 *const device = leaf(200, "device");
	m_root->populate(0x0000, 0x1fff, 0, ram);
	// This range crosses a root slot boundary: 0x2000-0x3fff and 0x4000-0x5fff are 2048 words
	// each, in two sub-tables, which explains the 4096 references at the end.
	m_root->populate(0x2000, 0x5fff, 0, device);
	memory_passthrough_handler owner(*m_space);
	install_tap(0x1000, 0x2fff, owner, 1);

	// The tap covers the upper part of one leaf and the lower part of the other. A tap forwards to
	// a single handler, so each leaf needs one of its own.
	EXPECT_EQ(2U, owner.handlers().size());
	found const first = lookup(0x1000);
	found const second = lookup(0x2ffc);
	ASSERT_TRUE(first.handler->is_passthrough());
	ASSERT_TRUE(second.handler->is_passthrough());
	EXPECT_EQ(ram, static_cast<passthrough32 *>(first.handler)->get_subhandler());
	EXPECT_EQ(device, static_cast<passthrough32 *>(second.handler)->get_subhandler());
	// A tap's recorded range is the overlap of the tapped range and the range of the handler
	// behind it, hence the two halves meet at 0x2000.
	EXPECT_EQ(0x1000U, first.start);
	EXPECT_EQ(0x1fffU, first.end);
	EXPECT_EQ(0x2000U, second.start);
	EXPECT_EQ(0x2fffU, second.end);
	EXPECT_EQ(101U, m_root->read(0x1ffc, ~0U));
	EXPECT_EQ(201U, m_root->read(0x2000, ~0U));
	EXPECT_EQ(100U, m_root->read(0x0ffc, ~0U));
	EXPECT_EQ(200U, m_root->read(0x3000, ~0U));
	// Checked while the taps are in place as well, because each of them holds a reference to the
	// leaf behind it.
	audit({ m_root, m_unmapped });

	detach(owner);
	EXPECT_TRUE(owner.handlers().empty());
	// Detaching puts the very same leaves back in the slots. Their counts return to one per word,
	// so the taps have given up their references.
	EXPECT_EQ(ram, lookup(0x1000).handler);
	EXPECT_EQ(device, lookup(0x2000).handler);
	EXPECT_EQ(2048U, ram->get_refcount());
	EXPECT_EQ(4096U, device->get_refcount());
	EXPECT_EQ(100U, m_root->read(0x1ffc, ~0U));
}

TEST_F(MemoryDispatchRead, NewerTapSitsInFrontAndRunsLastOnReads)
{
	leaf32 *const ram = leaf(10, "ram");
	m_root->populate(0x1000, 0x1fff, 0, ram);
	memory_passthrough_handler older(*m_space);
	memory_passthrough_handler newer(*m_space);
	std::vector<std::string> order;
	// On a read the value comes from the leaf outwards. The older tap sits next to the leaf and
	// adds 1 first; the newer one wraps it and adds 2 to that: 10 + 1 + 2 = 13.
	install_tap(0x1000, 0x1fff, older, 1, "older", &order);
	install_tap(0x1000, 0x1fff, newer, 2, "newer", &order);

	entry32 *const front = lookup(0x1000).handler;
	ASSERT_TRUE(front->is_passthrough());
	EXPECT_EQ("(newer) (older) ram", front->name());
	EXPECT_EQ(13U, m_root->read(0x1000, ~0U));
	EXPECT_EQ((std::vector<std::string>{ "older", "newer" }), order);

	// The older tap is in the middle of the chain, not in the slot itself. Removing it has to keep
	// the newer tap in front and connect it to the leaf.
	detach(older);
	EXPECT_TRUE(older.handlers().empty());
	EXPECT_EQ(1U, newer.handlers().size());
	EXPECT_EQ("(newer) ram", lookup(0x1000).handler->name());
	EXPECT_EQ(12U, m_root->read(0x1000, ~0U));
	audit({ m_root, m_unmapped });
	detach(newer);
	EXPECT_EQ(ram, lookup(0x1000).handler);
}

TEST_F(MemoryDispatchRead, GroupThatTappedARangeTwiceIsRemovedWhole)
{
	leaf32 *const ram = leaf(10, "ram");
	m_root->populate(0x1000, 0x1fff, 0, ram);
	memory_passthrough_handler owner(*m_space);
	install_tap(0x1000, 0x1fff, owner, 1);
	// The second tap of the same group wraps the first, so the chain holds two handlers of one
	// owner. Detaching must go on past the first match to reach the leaf.
	install_tap(0x1000, 0x1fff, owner, 1);
	EXPECT_EQ(12U, m_root->read(0x1000, ~0U));
	EXPECT_EQ(2U, owner.handlers().size());
	detach(owner);
	EXPECT_TRUE(owner.handlers().empty());
	EXPECT_EQ(ram, lookup(0x1000).handler);
	EXPECT_EQ(1024U, ram->get_refcount());
}

TEST_F(MemoryDispatchRead, TapOverASplitRootSlotGoesInsideTheSubTable)
{
	leaf32 *const ram = leaf(10, "ram");
	m_root->populate(0x1000, 0x1fff, 0, ram);
	memory_passthrough_handler owner(*m_space);
	// The range is exactly root slot 0, but a tap is not put in front of a sub-table. It goes to
	// the words inside, where different handlers lie side by side.
	install_tap(0x0000, 0x3fff, owner, 1);
	EXPECT_TRUE(m_root->core().slot_handler(0)->is_dispatch());
	EXPECT_EQ(2U, owner.handlers().size());
	EXPECT_EQ(m_unmapped, static_cast<passthrough32 *>(lookup(0x0000).handler)->get_subhandler());
	EXPECT_EQ(ram, static_cast<passthrough32 *>(lookup(0x1000).handler)->get_subhandler());
	EXPECT_EQ(m_unmapped, static_cast<passthrough32 *>(lookup(0x3ffc).handler)->get_subhandler());
	// The unmapped words before and after the leaf share one tap. What decides is the handler
	// behind the tap, not whether its ranges touch.
	EXPECT_EQ(lookup(0x0000).handler, lookup(0x3ffc).handler);
	// the root slot beside it keeps its handler
	EXPECT_EQ(m_unmapped, lookup(0x4000).handler);
	detach(owner);
}

TEST_F(MemoryDispatchRead, PatchesReachEveryWordOfTheMiddleSubTables)
{
	// sub-tables in root slots 1 and 2, then a tap and a sub-unit population
	// from the middle of slot 0 to the middle of slot 3
	leaf32 *const a = leaf(1, "a");
	leaf32 *const b = leaf(2, "b");
	m_root->populate(0x5000, 0x5fff, 0, a);
	m_root->populate(0x9000, 0x9fff, 0, b);
	memory_passthrough_handler owner(*m_space);
	install_tap(0x2000, 0xdfff, owner, 0x100);
	// Three distinct handlers lie under the range: both leaves and the unmapped one. The unmapped
	// stretches share one tap, whichever table they are in.
	EXPECT_EQ(3U, owner.handlers().size());
	for (offs_t address = 0x2000; address <= 0xdfff; address += 4)
	{
		u32 const base = ((address >= 0x5000) && (address <= 0x5fff)) ? 1 : ((address >= 0x9000) && (address <= 0x9fff)) ? 2 : 0xdeadbeef;
		ASSERT_EQ(base + 0x100, m_root->read(address, ~0U)) << std::hex << address;
	}
	EXPECT_EQ(0xdeadbeefU, m_root->read(0x1ffc, ~0U));
	EXPECT_EQ(0xdeadbeefU, m_root->read(0xe000, ~0U));

	install_units(0x2000, 0xdfff, 0x000000ff, new leaf8(m_space, 0x42, "n"));
	// A sub-unit population does not go behind a tap. It replaces the tap together with the
	// handler behind it, so the group loses its last handlers.
	EXPECT_TRUE(owner.handlers().empty());
	for (offs_t address = 0x2000; address <= 0xdfff; address += 4)
		ASSERT_EQ(0x42U, m_root->read(address, 0xff)) << std::hex << address;
}

// Past a few entries the mapping list is searched through its index: the
// sharing must be exactly that of the plain search.
TEST_F(MemoryDispatchRead, ManyDistinctHandlersStillShareTheirReplacements)
{
	std::vector<leaf32 *> leaves;
	for (u32 i = 0; i != 20; ++i)
		leaves.push_back(leaf(i, "l"));
	for (u32 block = 0; block != 200; ++block)
	{
		// populate() takes over one reference per call. The first block of a leaf uses the one it
		// was created with; each of the nine later blocks needs another.
		if (block >= 20)
			leaves[block % 20]->ref();
		// A block is 64 words, so 64 blocks fill a root slot. The 200 blocks run through slots 0
		// to 2 and into slot 3.
		m_root->populate(block * 0x100, block * 0x100 + 0xff, 0, leaves[block % 20]);
	}
	memory_passthrough_handler owner(*m_space);
	install_tap(0x0000, 200 * 0x100 - 1, owner, 0x1000);
	// One tap for each leaf and not one for each block, although every leaf turns up again 20
	// blocks later and in other root slots.
	EXPECT_EQ(20U, owner.handlers().size());
	for (u32 block = 0; block != 200; ++block)
	{
		entry32 *const tap = lookup(block * 0x100).handler;
		ASSERT_EQ(leaves[block % 20], static_cast<passthrough32 *>(tap)->get_subhandler());
		ASSERT_EQ(tap, lookup(block * 0x100 + 0xfc).handler);
		ASSERT_EQ(0x1000 + (block % 20), m_root->read(block * 0x100 + 0x40, ~0U));
	}
	audit({ m_root, m_unmapped });
	detach(owner);

	// the same for sub-unit populations over twenty distinct sub-unit handlers
	for (u32 block = 0; block != 200; ++block)
		install_units(block * 0x100, block * 0x100 + 0xff, 0x000000ff, new leaf8(m_space, u8(block % 20), "n"));
	std::vector<mapping32> mappings;
	install_units(0x0000, 200 * 0x100 - 1, 0x0000ff00, new leaf8(m_space, 0x99, "m"), 0, &mappings);
	// Each of the calls above had its own mapping list and its own narrow leaf, so there are 200
	// merged handlers to replace, even though they read just 20 different values.
	EXPECT_EQ(200U, mappings.size());
	for (u32 block = 0; block != 200; ++block)
		ASSERT_EQ(0x9900 + (block % 20), m_root->read(block * 0x100 + 0x40, 0xffff));
}

TEST_F(MemoryDispatchRead, DefaultHandlerIsTheSpacesUnmappedOne)
{
	handler_entry_read<2, 0, LE> *const unmap = m_space->get_unmap_r<2, 0, LE>();
	if (!unmap)
		GTEST_SKIP() << "this space has no default handlers";
	u32 const before = unmap->get_refcount();
	// Without a default handler given, the table fills its 2^(24 - 14) = 1024 slots with the
	// space's own unmapped handler and adds a reference for each.
	auto *const root = new handler_entry_read_dispatch<24, 2, 0, LE>(m_space, handler_entry::range{ 0, 0xffffff }, nullptr);
	EXPECT_EQ(before + 1024, unmap->get_refcount());
	offs_t start, end;
	entry32 *handler;
	root->lookup(0x123456, start, end, handler);
	EXPECT_EQ(unmap, handler);
	EXPECT_EQ(0xffffffU, end);
	// The slots return what they took, so the space's handler is back at its earlier count.
	root->unref();
	EXPECT_EQ(before, unmap->get_refcount());
}


//**************************************************************************
//  EVERY SHAPE
//**************************************************************************

// A range in the middle of a root of HighBits: rows, lookup, the address
// passed on, and the references; above 14 bits the range is ragged at both
// ends across a whole root slot.
template <int HighBits, int Width, int AddrShift, endianness_t Endian>
void check_shape(address_space &space)
{
	using leaf_t = memory_dispatch_test::read_leaf<Width, AddrShift, Endian>;
	using root_t = handler_entry_read_dispatch<HighBits, Width, AddrShift, Endian>;
	using uX = typename leaf_t::uX;
	// L is the base-2 logarithm of the addresses one bus word spans. Width 2 with shift 0 gives 4
	// addresses; width 1 with shift 3 gives 16.
	constexpr int L = Width + AddrShift;
	constexpr offs_t word = offs_t(1) << L;
	// Computed in 64 bits, because shifting a 32-bit one by 32 is undefined. For 32 address bits
	// this yields 0xffffffff.
	constexpr offs_t top = offs_t((u64(1) << HighBits) - 1);
	SCOPED_TRACE(testing::Message() << "HighBits " << HighBits << " Width " << Width << " AddrShift " << AddrShift << " Endian " << int(Endian));

	// The repeated byte keeps the pattern recognisable after the cast to a narrower bus word, and
	// makes it the same in either byte order.
	auto *const unmapped = new leaf_t(&space, uX(0x5555555555555555ULL), "u");
	auto *const root = new root_t(&space, handler_entry::range{ 0, top }, unmapped);
	EXPECT_EQ(u32(root_t::COUNT) + 1, unmapped->get_refcount());

	offs_t start, end;
	u32 words;
	if constexpr (HighBits > 15)
	{
		// Three words before a root slot boundary, one whole root slot, then five words into the
		// next. With four-byte words this is 0x3ff4-0x8013. The whole slot costs one reference, so
		// nine are expected.
		start = 0x4000 - 3 * word;
		end = 0x8000 + 5 * word - 1;
		words = 3 + 1 + 5;
	}
	else if constexpr (HighBits == 15)
	{
		// A 15-bit root has just two slots, so there is no whole one to cross. The range lies on
		// both sides of their boundary.
		start = 0x4000 - 3 * word;
		end = 0x4000 + 5 * word - 1;
		words = 3 + 5;
	}
	else
	{
		// With a single table the range is the second quarter of the space. For 14 bits that is
		// 0x1000-0x1fff, or 1024 words of four bytes.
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
	// end - (word - 1) is the first address of the range's last word. Together with the read just
	// past the end it pins the upper edge to the exact word.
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
	// This releases the second leaf as well: populate() took over its only outside reference, so
	// it must not be released here.
	root->unref();
	EXPECT_EQ(1U, unmapped->get_refcount());
	unmapped->unref();
}

template <int Width, int AddrShift, endianness_t Endian>
void check_shape_sizes(address_space &space)
{
	// the smallest table with four words, where the shape has one that small
	constexpr int smallest = std::max(Width + AddrShift + 2, std::max(1, Width));
	// Two bits above the word size make four words, which the quarter-based range needs. The limit
	// is also at least Width: width 3 with shift -3 would give 2 and is raised to 3.
	check_shape<smallest, Width, AddrShift, Endian>(space);
	// 14 and 15 bits are the two sides of the step from one level to two.
	check_shape<14, Width, AddrShift, Endian>(space);
	check_shape<15, Width, AddrShift, Endian>(space);
	check_shape<24, Width, AddrShift, Endian>(space);
	check_shape<32, Width, AddrShift, Endian>(space);
}

TEST(MemoryDispatchShapes, EveryShapeDecodesItsAddresses)
{
	// A single 32-bit space serves the whole list. The tables are built by hand, so it does not
	// have to match their shapes.
	mini_machine m = memory_test::machine_of(memory_test::program(32, 0));
	m.machine().memory().allocate(memory_test::cpu(m));
	address_space &space = memory_test::space_of(m);
#define CHECK_SHAPE(W, S, E) check_shape_sizes<W, S, E>(space);
	VEXO_MEMORY_SHAPES(CHECK_SHAPE)
#undef CHECK_SHAPE
}


//**************************************************************************
//  RANDOM SEQUENCE AGAINST A MODEL
//**************************************************************************

// What the model knows of one bus word: the bytes a full read gives before
// the taps (lowest lane first), whether a sub-unit handler serves it, the
// plain leaf when one does, and the taps in front, oldest first.
struct word_state
{
	// Eight entries suit the widest bus; a narrower one uses the first LANES of them and leaves
	// the rest zero.
	std::array<u8, 8> lanes{};
	bool units = false;
	// Null when sub-unit lanes serve the word, because the model does not track which merged
	// handler the tree builds for it.
	const handler_entry *leaf = nullptr;
	// Owner numbers in the order of installation. A number appears twice if its group tapped the
	// word twice.
	std::vector<int> taps;
};

// The bus as intervals of equal words; tap owners by number.
template <int HighBits, int Width, endianness_t Endian>
class bus_model
{
public:
	using uX = emu::detail::handler_entry_size_t<Width>;
	static constexpr u32 LANES = 1U << Width;
	static constexpr offs_t WORD_MASK = LANES - 1;
	static constexpr offs_t TOP = offs_t((u64(1) << HighBits) - 1);

	// The map starts with one interval at address 0. That key is not removed, so stepping back
	// from upper_bound() finds an interval for any address.
	explicit bus_model(const word_state &initial) { m_words.emplace(0, initial); }

	// applies change to every word of [start, end], whole words
	template <typename F>
	void apply(offs_t start, offs_t end, F &&change)
	{
		// Cutting at both ends first makes the range consist of whole intervals, so the loop
		// changes nothing outside it. At TOP there is no cut, as end + 1 would lie past the space
		// and be 0 on a 32-bit one.
		split(start);
		if (end != TOP)
			split(end + 1);
		auto it = m_words.find(start);
		while ((it != m_words.end()) && (it->first <= end))
		{
			change(it->second);
			++it;
		}
	}

	// The interval is the last one that starts at or before the address. With keys 0 and 0x1000,
	// address 0xfff belongs to 0 and 0x1000 to the second.
	const word_state &at(offs_t address) const { return std::prev(m_words.upper_bound(address))->second; }

	// the value a full read of a word gives
	uX value(offs_t address, const std::vector<uX> &tap_values) const
	{
		const word_state &state = at(address);
		uX result = 0;
		for (u32 lane = 0; lane != LANES; ++lane)
			result |= uX(uX(state.lanes[lane]) << (8 * lane));
		// Each tap adds a fixed amount, wrapping at the bus width, so the sum tells which taps ran
		// and how often but not in which order.
		for (int tap : state.taps)
			result += tap_values[tap];
		return result;
	}

	// every interval start in [start, end], with start itself
	std::vector<offs_t> starts(offs_t start, offs_t end) const
	{
		// The words of an interval are equal, so comparing at these addresses covers the whole
		// range. The start is included because it can lie in the middle of an interval.
		std::vector<offs_t> result{ start };
		for (auto it = m_words.upper_bound(start); (it != m_words.end()) && (it->first <= end); ++it)
			result.push_back(it->first);
		return result;
	}

	std::size_t intervals() const { return m_words.size(); }

	// the lane of the byte at offset within its word
	static u32 lane_of(u32 offset) { return (Endian == ENDIANNESS_LITTLE) ? offset : (LANES - 1 - offset); }

private:
	void split(offs_t address)
	{
		// The new interval begins as a copy of the one it is cut from, so a split alone changes no
		// word. An existing boundary is left as it is.
		auto it = std::prev(m_words.upper_bound(address));
		if (it->first != address)
			m_words.emplace_hint(std::next(it), address, it->second);
	}

	std::map<offs_t, word_state> m_words;
};

// Runs steps random operations on a byte-addressed root of HighBits bits and
// checks the tree against the model after each one.
template <int HighBits, int Width, endianness_t Endian>
void random_sequence(address_space &space, u32 seed, int steps)
{
	using model_t = bus_model<HighBits, Width, Endian>;
	using uX = typename model_t::uX;
	using entry_t = handler_entry_read<Width, 0, Endian>;
	using leaf_t = memory_dispatch_test::read_leaf<Width, 0, Endian>;
	using narrow_t = memory_dispatch_test::read_leaf<0, 0, Endian>;
	using root_t = handler_entry_read_dispatch<HighBits, Width, 0, Endian>;
	using descriptor_t = memory_units_descriptor<Width, 0, Endian>;
	using tap_t = handler_entry_read_tap<Width, 0, Endian>;
	using mapping_t = typename entry_t::mapping;
	constexpr u32 LANES = model_t::LANES;
	constexpr offs_t WM = model_t::WORD_MASK;
	constexpr offs_t TOP = model_t::TOP;
	SCOPED_TRACE(testing::Message() << "HighBits " << HighBits << " Width " << Width << " Endian " << int(Endian) << " seed " << seed);

	// The seed fixes the sequence, but the standard leaves the algorithm of
	// uniform_int_distribution open, so a seed repeats the same steps only with the same standard
	// library.
	std::mt19937 rng(seed);
	auto pick = [&rng] (u64 low, u64 high) { return u64(std::uniform_int_distribution<u64>(low, high)(rng)); };
	auto bytes_of = [] (uX value)
	{
		std::array<u8, 8> lanes{};
		for (u32 lane = 0; lane != LANES; ++lane)
			lanes[lane] = u8(value >> (8 * lane));
		return lanes;
	};

	uX const unmap_value = uX(space.unmap());
	auto *const unmapped = new leaf_t(&space, uX(0x0123456789abcdefULL), "unmapped");
	auto *const root = new root_t(&space, handler_entry::range{ 0, TOP }, unmapped);
	// The model begins as the root does: one interval, served by the unmapped leaf, without taps.
	model_t model(word_state{ bytes_of(unmapped->value()), false, unmapped, {} });
	// Entries are not removed after a detach but marked as no longer live. The position in these
	// three vectors is the owner number stored in the model and has to stay valid.
	std::vector<std::unique_ptr<memory_passthrough_handler> > owners;
	std::vector<uX> tap_values;
	std::vector<bool> owner_live;

	// a word-aligned range, mostly near the root slot boundaries of the low
	// part of the space, now and then a large or a whole one
	offs_t const window = std::min<offs_t>(TOP, 0x3ffff);
	auto random_range = [&] (offs_t &start, offs_t &end)
	{
		// Of 20 kinds, one is the whole space, one runs between random words, eight are short
		// ranges at a slot boundary, four are short ones anywhere in the window and six go up to
		// 0x9000 bytes, more than two root slots.
		u64 const kind = pick(0, 19);
		if (kind == 0)
		{
			start = 0;
			end = TOP;
			return;
		}
		if (kind == 1)
		{
			start = offs_t(pick(0, TOP)) & ~WM;
			end = offs_t(pick(start, TOP)) | WM;
			return;
		}
		offs_t base = offs_t(pick(0, window));
		if (kind < 10)
			base = (base & ~offs_t(0x3fff)) + offs_t(pick(0, 8 * LANES)) - 4 * LANES;
		start = std::min<offs_t>(base, window) & ~WM;
		u64 const size = (kind < 14) ? pick(1, 16) * LANES : pick(1, 0x9000);
		// The sum is formed in 64 bits, so a range near the top of a 32-bit space is cut at TOP
		// and does not wrap around.
		end = offs_t(std::min<u64>(u64(start) + size - 1, TOP)) | WM;
	};
	// mirror bits above the range's changing bits and clear in its start
	auto random_mirror = [&] (offs_t start, offs_t end) -> offs_t
	{
		if (pick(0, 2))
			return 0;
		// The number of the lowest bit above those that differ between start and end, for example
		// 12 for 0x1000-0x1fff. A lower mirror bit would make the copies overlap. If the range
		// needs every address bit, none is left for a mirror.
		int const lowest = std::bit_width(start ^ end);
		if (lowest >= HighBits)
			return 0;
		offs_t mirror = 0;
		for (int count = int(pick(1, 3)); count; --count)
		{
			int const bit = (pick(0, 4) == 0) ? (HighBits - 1) : int(pick(lowest, std::min(HighBits - 1, lowest + 4)));
			mirror |= offs_t(1) << bit;
		}
		// Start and end agree from the lowest candidate bit upwards, so clearing the bits set in
		// start also clears those set in end. Copies can then be formed with a plain OR.
		return mirror & ~start;
	};
	auto for_copies = [] (offs_t mirror, auto &&body)
	{
		offs_t offset = 0;
		do
		{
			body(offset);
			// Steps through the combinations of mirror bits in rising order and returns to 0 after
			// the last. For 0x3000 the offsets are 0, 0x1000, 0x2000 and 0x3000. With no mirror
			// the body runs once, for offset 0.
			offset = (offset - mirror) & mirror;
		}
		while (offset);
	};

	for (int step = 0; step != steps; ++step)
	{
		// 0 to 3 install a plain leaf, 4 to 6 a sub-unit device, 7 and 8 a tap, and 9 removes a
		// group. On an 8-bit bus a word has no sub-units, so 4 to 6 install taps instead.
		u64 const op = pick(0, 9);
		offs_t start, end;
		random_range(start, end);
		offs_t const mirror = random_mirror(start, end);
		SCOPED_TRACE(testing::Message() << "step " << step << " op " << op << std::hex << " range " << start << "-" << end << " mirror " << mirror);

		if (op <= 3)
		{
			// a plain leaf
			auto *const leaf = new leaf_t(&space, uX(rng()) * uX(0x9e3779b97f4a7c15ULL), "leaf");
			// Taken before populate(), which takes over the leaf's reference. The state has no
			// taps, as a plain leaf replaces the taps in its range too.
			word_state const state{ bytes_of(leaf->value()), false, leaf, {} };
			root->populate(start, end, mirror, leaf);
			for_copies(mirror, [&] (offs_t offset) { model.apply(start | offset, end | offset, [&] (word_state &w) { w = state; }); });
		}
		else if ((op <= 6) && (Width > 0))
		{
			// an 8-bit device on 1, 2, 4 ... lanes, maybe ragged at either end
			u32 lanes_used = 1U << pick(0, Width);
			uX unitmask = 0;
			std::array<bool, 8> taken{};
			while (lanes_used)
			{
				u32 const lane = u32(pick(0, LANES - 1));
				// A lane that is already used is drawn again. The number wanted is at most LANES,
				// so there is a free lane as long as the loop runs.
				if (taken[lane])
					continue;
				taken[lane] = true;
				unitmask |= uX(uX(0xff) << (8 * lane));
				--lanes_used;
			}
			// In about one case of three the start moves into its first word, and independently
			// the end into its last. In a range of one word the two can cross; such a step is
			// dropped before a handler is created for it.
			offs_t const ustart = start + offs_t(pick(0, 2) ? 0 : pick(0, WM));
			offs_t const uend = end - offs_t(pick(0, 2) ? 0 : pick(0, WM));
			if (uend < ustart)
				continue;
			u8 const value = u8(pick(1, 255));
			auto *const narrow = new narrow_t(&space, value, "narrow");
			descriptor_t descriptor(0, Endian, narrow, ustart, uend, uend - ustart, unitmask, 0);
			std::vector<mapping_t> mappings;
			if (mirror)
				root->populate_mismatched_mirror(start, end, start, end, mirror, descriptor, mappings);
			else
				root->populate_mismatched_nomirror(start, end, start, end, descriptor, 3, mappings);
			narrow->unref();

			// the lanes of a word: its covered bytes among the device's lanes
			auto word_lanes = [&] (bool first, bool last)
			{
				std::array<bool, 8> result{};
				for (u32 offset = 0; offset != LANES; ++offset)
				{
					// The first word is covered from the start's byte on and the last word up to
					// the end's byte; a single word has both limits. A start at byte 2 leaves
					// lanes 2 and 3 on a four-byte little-endian bus, lanes 1 and 0 on a
					// big-endian one.
					bool const covered = (!first || (offset >= (ustart & WM))) && (!last || (offset <= (uend & WM)));
					u32 const lane = model_t::lane_of(offset);
					result[lane] = covered && taken[lane];
				}
				return result;
			};
			auto patch = [&] (const std::array<bool, 8> &lanes)
			{
				// The returned function refers to the lane array and does not copy it, so the four
				// arrays below have to exist until the last apply().
				return [&lanes, &unmap_value, value] (word_state &w)
				{
					// Old lanes survive only where an untapped sub-unit handler served the word.
					// Over a plain leaf or a tap the merge starts from the space's unmapped value.
					if (!w.units || !w.taps.empty())
					{
						for (u32 lane = 0; lane != LANES; ++lane)
							w.lanes[lane] = u8(unmap_value >> (8 * lane));
					}
					w.units = true;
					w.leaf = nullptr;
					w.taps.clear();
					for (u32 lane = 0; lane != LANES; ++lane)
					{
						if (lanes[lane])
							w.lanes[lane] = value;
					}
				};
			};
			std::array<bool, 8> const only = word_lanes(true, true), head = word_lanes(true, false), tail = word_lanes(false, true), middle = word_lanes(false, false);
			for_copies(mirror, [&] (offs_t offset)
			{
				offs_t const s = start | offset, e = end | offset;
				// A range of one word is its first and last word at once and needs both limits
				// together; applying head and tail in turn would set lanes outside the range.
				if (s + WM == e)
				{
					model.apply(s, e, patch(only));
					return;
				}
				model.apply(s, s + WM, patch(head));
				// There are words in between only from three words up. For two four-byte words, 0
				// to 7, both sides are 4 and the step is left out.
				if (s + WM + 1 < e - WM)
					model.apply(s + WM + 1, e - WM - 1, patch(middle));
				model.apply(e - WM, e, patch(tail));
			});
		}
		else if (op <= 8)
		{
			// a tap of a new group or of a live one
			int owner = -1;
			if (!owners.empty() && pick(0, 2))
			{
				// Two times in three an earlier group is drawn, which stacks taps of one owner. If
				// the group was already removed, a new one takes its place.
				owner = int(pick(0, owners.size() - 1));
				if (!owner_live[owner])
					owner = -1;
			}
			if (owner < 0)
			{
				owners.push_back(std::make_unique<memory_passthrough_handler>(space));
				// An odd amount is not zero, so a tap that is missing or runs twice changes the
				// value read.
				tap_values.push_back(uX(rng()) | 1);
				owner_live.push_back(true);
				owner = int(owners.size() - 1);
			}
			uX const add = tap_values[owner];
			auto *const prototype = new tap_t(&space, *owners[owner], "tap", [add] (offs_t, uX &data, uX) { data += add; });
			std::vector<mapping_t> mappings;
			if (mirror)
				root->populate_passthrough_mirror(start, end, start, end, mirror, prototype, mappings);
			else
				root->populate_passthrough_nomirror(start, end, start, end, prototype, mappings);
			prototype->unref();
			for_copies(mirror, [&] (offs_t offset) { model.apply(start | offset, end | offset, [owner] (word_state &w) { w.taps.push_back(owner); }); });
		}
		else
		{
			// remove a group of taps
			std::vector<int> live;
			for (std::size_t i = 0; i != owners.size(); ++i)
			{
				if (owner_live[i])
					live.push_back(int(i));
			}
			if (live.empty())
				continue;
			int const owner = live[pick(0, live.size() - 1)];
			std::unordered_set<handler_entry *> const handlers = owners[owner]->handlers();
			root->detach(handlers);
			ASSERT_TRUE(owners[owner]->handlers().empty());
			owner_live[owner] = false;
			// The group may have tapped many places, mirrors included, so the whole space is
			// searched. std::erase() also removes repeated entries of the owner.
			model.apply(0, TOP, [owner] (word_state &w) { std::erase(w.taps, owner); });
		}

		// Runs after each completed step, so a reference lost or kept too long shows up at the
		// operation that caused it and not at the end.
		audit({ root, unmapped });

		// the rows cover the space in order, each over words of one value
		std::vector<memory_entry> const map = dump(*root);
		offs_t expected = 0;
		for (const memory_entry &row : map)
		{
			ASSERT_EQ(expected, row.start);
			ASSERT_LE(row.start, row.end);
			ASSERT_FALSE(row.entry->is_dispatch());
			uX const first = model.value(row.start, tap_values);
			for (offs_t s : model.starts(row.start, row.end))
				ASSERT_EQ(first, model.value(s, tap_values)) << std::hex << "row " << row.start << "-" << row.end << " at " << s;
			if (!row.entry->is_units() && !row.entry->is_passthrough())
			{
				for (offs_t s : model.starts(row.start, row.end))
				{
					// For a plain leaf the model knows the handler itself, so identity is checked,
					// and a tap left in front would be noticed. Merged and tapped rows can be
					// checked by value only.
					ASSERT_EQ(row.entry, model.at(s).leaf) << std::hex << "row " << row.start << "-" << row.end << " at " << s;
					ASSERT_TRUE(model.at(s).taps.empty());
				}
			}
			expected = row.end + 1;
		}
		// On a 32-bit bus both sides wrap to 0 after the last row; on a narrower one they are the
		// first address past the space.
		ASSERT_EQ(offs_t(TOP + 1), expected);

		// reads and lookups at every interval edge and at random words
		std::vector<offs_t> probes = model.starts(0, TOP);
		// The count is taken before the loop because the loop appends to the same vector. The
		// added probes are the last addresses of the preceding intervals, so both sides of each
		// edge are read.
		for (std::size_t i = 0, n = probes.size(); i != n; ++i)
		{
			if (probes[i])
				probes.push_back(probes[i] - 1);
		}
		for (int i = 0; i != 64; ++i)
			probes.push_back(offs_t(pick(0, (i & 1) ? TOP : window)));
		for (offs_t address : probes)
		{
			ASSERT_EQ(model.value(address, tap_values), root->read(address, uX(~uX(0)))) << std::hex << address;
			offs_t fstart, fend;
			entry_t *handler;
			root->lookup(address, fstart, fend, handler);
			// The reported range may be smaller than the stretch of equal words, but it has to
			// contain the address and must not reach a word that reads differently.
			ASSERT_LE(fstart, address);
			ASSERT_GE(fend, address);
			ASSERT_FALSE(handler->is_dispatch());
			uX const here = model.value(address, tap_values);
			for (offs_t s : model.starts(fstart, fend))
				ASSERT_EQ(here, model.value(s, tap_values)) << std::hex << "lookup " << address << " range " << fstart << "-" << fend;
		}
	}

	root->unref();
	EXPECT_EQ(1U, unmapped->get_refcount());
	unmapped->unref();
	// Destroying the root destroys the taps still installed, and each of them leaves its owner's
	// group. The owners have to live until then.
	for (auto &owner : owners)
		EXPECT_TRUE(owner->handlers().empty());
}

// a space to hang the handlers on
class MemoryDispatchRandom : public ::testing::Test
{
protected:
	void SetUp() override { m_machine.machine().memory().allocate(memory_test::cpu(m_machine)); }
	address_space &space() { return memory_test::space_of(m_machine); }

	mini_machine m_machine = memory_test::machine_of(memory_test::program(32, 0));
};

TEST_F(MemoryDispatchRandom, ThirtyTwoBitLittleEndianBus)
{
	for (u32 seed : { 1U, 2U })
		random_sequence<32, 2, LE>(space(), seed, 120);
}

TEST_F(MemoryDispatchRandom, SixteenBitBigEndianBus)
{
	// 24 address bits give a root of 1024 slots, and a word has two lanes, so a ragged end leaves
	// exactly one of them.
	random_sequence<24, 1, BE>(space(), 3, 300);
}

TEST_F(MemoryDispatchRandom, SixtyFourBitBigEndianBus)
{
	// The widest word, with eight lanes, is where partly covered first and last words vary the
	// most.
	random_sequence<20, 3, BE>(space(), 4, 300);
}

TEST_F(MemoryDispatchRandom, ThirtyTwoBitBigEndianBus)
{
	random_sequence<19, 2, BE>(space(), 5, 300);
}

TEST_F(MemoryDispatchRandom, SingleLevelTable)
{
	// With 12 bits the root is itself the last level, so no range can create a sub-table. The
	// window for ranges shrinks to the whole space of 0x1000 bytes.
	random_sequence<12, 2, LE>(space(), 6, 300);
}

TEST_F(MemoryDispatchRandom, EightBitBus)
{
	// Each address is a word of its own, so rounding to words does nothing. The 16 bits give four
	// root slots, whose sub-tables decode single bytes.
	random_sequence<16, 0, LE>(space(), 7, 300);
}

} // anonymous namespace
