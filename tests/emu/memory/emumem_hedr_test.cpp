// Read dispatch tables: their geometry, plain populations with the slot
// references and range records they leave, mirrors, sub-unit and tap
// populations, and detach. Every bus shape, and a random sequence checked
// against a model of the bus, have files of their own.
#include "memory_dispatch_support.h"
#include "memory_test_support.h"

#include "memory/emumem.h"
#include "memory/emumem_hedr.h"
#include "memory/emumem_het.h"
#include "memory/emumem_heu.h"
#include "memory/emumem_mud.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

using emu::detail::dispatch_geometry;
using emu_test::mini_machine;
using memory_dispatch_test::audit;
using memory_dispatch_test::dump;
using memory_dispatch_test::same_rows;

namespace {

// the tables of a 32-bit byte-addressed bus, and a root of 20 and of 10 bits
static_assert(dispatch_geometry<32, 2, 0>::low_bits == 14);
// The 18 address bits above the low 14 pick a root slot, 2^18 = 262144, so one root slot spans
// 0x4000 addresses. The slot indexes and reference counts in the tests below follow from this.
static_assert(dispatch_geometry<32, 2, 0>::slot_count == 262144);
static_assert(dispatch_geometry<32, 2, 0>::low_mask == 0x3fff);
static_assert(dispatch_geometry<32, 2, 0>::high_mask == 0xffffc000);
static_assert(dispatch_geometry<32, 2, 0>::up_mask == 0);
// A 14-bit table resolves down to the 4-byte bus word: 2 bits stay inside the word and the other
// 12 pick one of 4096 slots.
static_assert(dispatch_geometry<14, 2, 0>::low_bits == 2);
static_assert(dispatch_geometry<14, 2, 0>::slot_count == 4096);
static_assert(dispatch_geometry<14, 2, 0>::low_mask == 0x3);
static_assert(dispatch_geometry<14, 2, 0>::high_mask == 0x3ffc);
static_assert(dispatch_geometry<14, 2, 0>::up_mask == 0xffffc000);
// A table of 14 bits or fewer ends the decoding, while from 15 bits on a slot may hold a further
// table.
static_assert(dispatch_geometry<14, 2, 0>::last_level && !dispatch_geometry<15, 2, 0>::last_level);
// Above 14 bits only the excess counts: 20 - 14 = 6 bits give 64 slots.
static_assert(dispatch_geometry<20, 2, 0>::slot_count == 64);
static_assert(dispatch_geometry<20, 2, 0>::high_mask == 0xfc000);
static_assert(dispatch_geometry<20, 2, 0>::up_mask == 0xfff00000);
// A small root indexes words directly, like a sub-table: 10 - 2 = 8 bits give 256 slots.
static_assert(dispatch_geometry<10, 2, 0>::slot_count == 256);
static_assert(dispatch_geometry<10, 2, 0>::high_mask == 0x3fc);
static_assert(dispatch_geometry<10, 2, 0>::up_mask == 0xfffffc00);
// a bus narrower than its word has one slot
static_assert(dispatch_geometry<2, 1, 3>::slot_count == 1);
// The word spans 1 + 3 = 4 address bits but the table has only 2, so no address bit is left to
// pick a slot.
static_assert(dispatch_geometry<2, 1, 3>::high_mask == 0);

using memory_test::LE;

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
	void SetUp() override
	{
		// The allocation comes before the space is fetched, because every handler below is built
		// on that space.
		m_machine.machine().memory().allocate(memory_test::cpu(m_machine));
		m_space = &memory_test::space_of(m_machine);
		// A new handler starts with one reference, kept by the fixture until TearDown. The root
		// adds one more for every slot it fills with it.
		m_unmapped = new leaf32(m_space, 0xdeadbeef, "unmapped");
		m_root = new root32(m_space, handler_entry::range{ 0, 0xffffffff }, m_unmapped);
	}

	// The root goes first, since its slots and sub-tables still refer to the other handlers. Once
	// it is gone the default handler must be back at the fixture's single reference; a higher
	// count means that some table or merged handler did not give its own back.
	void TearDown() override
	{
		audit({ m_root, m_unmapped });
		m_root->unref();
		EXPECT_EQ(1U, m_unmapped->get_refcount());
		m_unmapped->unref();
	}

	// The caller gets the one initial reference and populate takes it over, so tests neither unref
	// a populated leaf nor add 1 to its expected count. The optional flag is set when the leaf is
	// destroyed, and must outlive it.
	leaf32 *leaf(u32 value, const char *name, bool *destroyed = nullptr) { return new leaf32(m_space, value, name, destroyed); }

	struct found
	{
		offs_t start;
		offs_t end;
		entry32 *handler;
	};
	// Start and end come from the range record of the population, not from the bounds of the slot,
	// so they may reach far beyond the slot that holds the address.
	found lookup(offs_t address) const
	{
		found result{ 0, 0, nullptr };
		m_root->lookup(address, result.start, result.end, result.handler);
		return result;
	}

	// Meant for a root slot that a population has already split. Sub-tables of the 32-bit root
	// decode the low 14 bits, hence the type in the cast.
	const emu::detail::dispatch_core &subtable(u32 slot) const
	{
		EXPECT_TRUE(m_root->core().slot_handler(slot)->is_dispatch());
		return static_cast<const handler_entry_read_dispatch<14, 2, 0, LE> *>(m_root->core().slot_handler(slot))->core();
	}

	// a sub-unit population of an 8-bit handler, as an installer makes it
	void install_units(offs_t start, offs_t end, u32 unitmask, handler_entry_read<0, 0, LE> *handler, offs_t mirror = 0, std::vector<mapping32> *list = nullptr)
	{
		// The descriptor keeps the exact bounds while the calls below get them widened to whole
		// 4-byte words: 0x0002 to 0x7fff is passed as 0x0000 to 0x7fff. Only the descriptor still
		// knows that the first two bytes are not part of the range.
		descriptor32 descriptor(0, LE, handler, start, end, end - start, unitmask, 0);
		std::vector<mapping32> mappings;
		// A test passes its own list when it wants to count how many distinct old handlers were
		// replaced.
		if (!list)
			list = &mappings;
		if (mirror)
			m_root->populate_mismatched_mirror(start & ~3U, end | 3, start & ~3U, end | 3, mirror, descriptor, *list);
		else
			m_root->populate_mismatched_nomirror(start & ~3U, end | 3, start & ~3U, end | 3, descriptor, 3, *list);
		// Unlike populate, this path does not take over the caller's reference: the merged
		// handlers hold their own, so the initial one is dropped here.
		handler->unref();
	}

	// a tap that adds add to what it reads, in the group of owner
	void install_tap(offs_t start, offs_t end, memory_passthrough_handler &owner, u32 add, const char *name = "tap", std::vector<std::string> *order = nullptr)
	{
		// The callback captures order and name as pointers, so both must stay alive for as long as
		// reads can reach the tap.
		auto *const prototype = new tap32(m_space, owner, name, [add, order, name] (offs_t, u32 &data, u32)
		{
			// The data is changed in place after the handler underneath has supplied it, so a read
			// of 100 through a tap with add 1 returns 101.
			data += add;
			if (order)
				order->push_back(name);
		});
		std::vector<mapping32> mappings;
		m_root->populate_passthrough_nomirror(start, end, start, end, prototype, mappings);
		// The table holds instances made from the prototype, one per distinct handler underneath,
		// so the prototype itself can be released.
		prototype->unref();
	}

	void detach(memory_passthrough_handler &owner)
	{
		// The set is copied because detaching destroys taps, which then leave the owner's own set
		// while the root is still working through the list.
		std::unordered_set<handler_entry *> const handlers = owner.handlers();
		m_root->detach(handlers);
	}

	// The machine owns the space that the pointers below refer to; TearDown releases the handlers
	// before this member is destroyed.
	mini_machine m_machine = memory_test::machine_of(memory_test::program(32, 0));
	address_space *m_space = nullptr;
	leaf32 *m_unmapped = nullptr;
	root32 *m_root = nullptr;
};

TEST_F(MemoryDispatchRead, FreshRootIsOneUnmappedRow)
{
	EXPECT_EQ("dispatch", m_root->name());
	EXPECT_EQ(handler_entry::FLAG_DISPATCH, m_root->flags());
	// 262144 slots plus the fixture's own reference.
	EXPECT_EQ(262145U, m_unmapped->get_refcount());
	EXPECT_TRUE(same_rows(dump(*m_root), { { 0, 0xffffffff, m_unmapped } }));
	for (offs_t address : { 0x00000000U, 0x12345678U, 0xffffffffU })
	{
		found const result = lookup(address);
		EXPECT_EQ(m_unmapped, result.handler);
		// Whatever slot is asked, the record covers the whole unmapped stretch rather than the
		// 0x4000 addresses of that slot.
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
	m_root->populate(0x1000, 0x1fff, 0, ram);

	const emu::detail::dispatch_core &sub = subtable(0);
	// A sub-slot is the address divided by 4: 0x1000 gives 0x400 and 0x1fff gives 0x7ff, so 0x3ff
	// and 0x800 are the words just outside the range.
	EXPECT_EQ(m_unmapped, sub.slot_handler(0x3ff));
	for (u32 slot = 0x400; slot <= 0x7ff; ++slot)
		ASSERT_EQ(ram, sub.slot_handler(slot));
	EXPECT_EQ(m_unmapped, sub.slot_handler(0x800));
	EXPECT_EQ(1024U, ram->get_refcount());
	// every slot but the 1024 of the range: 262143 root slots, 3072 sub-slots, the test
	EXPECT_EQ(262143U + 3072U + 1U, m_unmapped->get_refcount());

	EXPECT_TRUE(same_rows(dump(*m_root), { { 0, 0xfff, m_unmapped }, { 0x1000, 0x1fff, ram }, { 0x2000, 0xffffffff, m_unmapped } }));
	found const result = lookup(0x1234);
	EXPECT_EQ(ram, result.handler);
	EXPECT_EQ(0x1000U, result.start);
	EXPECT_EQ(0x1fffU, result.end);
	// The population touched only root slot 0, yet the records of untouched slots change as well:
	// the unmapped stretch they belong to now begins at 0x2000, inside slot 0.
	for (u32 slot : { 1U, 2U, 0x3ffffU })
	{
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
	// 0x200000 / 0x4000 = 128 whole slots, with one reference each instead of one per word.
	EXPECT_EQ(128U, ram->get_refcount());
	for (u32 slot = 0; slot != 128; ++slot)
	{
		ASSERT_EQ(ram, m_root->core().slot_handler(slot));
		ASSERT_EQ(0U, m_root->core().slot_range(slot).start);
		ASSERT_EQ(0x1fffffU, m_root->core().slot_range(slot).end);
	}
	// Slot 128 begins at 128 * 0x4000 = 0x200000, so its record must be cut on the low side.
	EXPECT_EQ(0x200000U, m_root->core().slot_range(128).start);
	EXPECT_TRUE(same_rows(dump(*m_root), { { 0, 0x1fffff, ram }, { 0x200000, 0xffffffff, m_unmapped } }));
}

TEST_F(MemoryDispatchRead, RangeAcrossRootSlotsSplitsOnlyTheRaggedEnd)
{
	leaf32 *const ram = leaf(1, "ram");
	m_root->populate(0x3000, 0xbfff, 0, ram);
	// Only slot 0 is partly covered: 0x3000 / 4 = 0xc00 is its first sub-slot in the range. Slots
	// 1 and 2 are covered whole and slot 3 begins at 0xc000, just past the end.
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
	// Four words at the end of slot 0 and four at the start of slot 1, each in a sub-table of its
	// own.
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
	// The leaf's only references were the 1024 in the sub-table, so its destruction shows that the
	// sub-table was freed too.
	EXPECT_TRUE(inner_gone);
	EXPECT_EQ(whole, m_root->core().slot_handler(0));
	EXPECT_EQ(1U, whole->get_refcount());
	// The 3072 references of the sub-table are gone as well, leaving the other 262143 root slots
	// and the fixture.
	EXPECT_EQ(262143U + 1U, m_unmapped->get_refcount());
	EXPECT_TRUE(same_rows(dump(*m_root), { { 0, 0x3fff, whole }, { 0x4000, 0xffffffff, m_unmapped } }));
}

TEST_F(MemoryDispatchRead, MirrorInsideOneRootSlot)
{
	leaf32 *const ram = leaf(1, "ram");
	m_root->populate(0x0000, 0x0fff, 0x3000, ram);
	// The two mirror bits make 4 copies of 1024 words. They fill root slot 0 completely, but it
	// stays a sub-table because each copy keeps its own range record.
	EXPECT_EQ(4096U, ram->get_refcount());
	for (offs_t copy = 0; copy != 4; ++copy)
	{
		found const result = lookup(copy * 0x1000 + 0x10);
		EXPECT_EQ(ram, result.handler);
		EXPECT_EQ(copy * 0x1000, result.start);
		EXPECT_EQ(copy * 0x1000 + 0xfff, result.end);
	}
	// Neighbouring copies have the same handler and still give separate rows, since their records
	// differ.
	EXPECT_TRUE(same_rows(dump(*m_root), {
			{ 0, 0xfff, ram }, { 0x1000, 0x1fff, ram }, { 0x2000, 0x2fff, ram }, { 0x3000, 0x3fff, ram }, { 0x4000, 0xffffffff, m_unmapped } }));
	m_root->read(0x2004, ~0U);
	// The mirror bits are not stripped on the way: the leaf sees 0x2004, not 0x0004.
	EXPECT_EQ(0x2004U, ram->m_last_offset);
}

TEST_F(MemoryDispatchRead, MirrorAcrossRootSlots)
{
	leaf32 *const ram = leaf(1, "ram");
	m_root->populate(0x0000, 0x0fff, 0x80000000, ram);
	// Bit 31 gives two copies of 1024 words, the second in root slot 0x80000000 / 0x4000 =
	// 0x20000.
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
	// Each of the 16 copies is followed by an unmapped gap, so the even rows are ram. The last
	// copy ends at 0xf0ffff and its gap runs to the top of the space.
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
		descriptor32 descriptor(1, LE, handler, 0x1000, 0x8fff, 0x7fff, unitmask, 0);
		std::vector<mapping32> mappings;
		m_root->populate_mismatched_nomirror(0x1000, 0x8fff, 0x1000, 0x8fff, descriptor, 3, mappings);
		// The whole range had one old handler at each step: first the default one, then the merge
		// made for the low half. So one mapping is enough although the range crosses three root
		// slots.
		EXPECT_EQ(1U, mappings.size());
		handler->unref();
	}
	entry32 *const units = lookup(0x1000).handler;
	ASSERT_TRUE(units->is_units());
	for (offs_t address : { 0x1000U, 0x3ffcU, 0x4000U, 0x7ffcU, 0x8000U, 0x8ffcU })
	{
		EXPECT_EQ(units, lookup(address).handler);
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
	// Lanes that no sub-unit handler covers read as the space's unmap value, not as the 0xdeadbeef
	// of the leaf that was there before.
	u32 const unmapped = u32(m_space->unmap());
	install_units(0x1000, 0x1fff, 0x000000ff, new leaf8(m_space, 0xaa, "a"));
	install_units(0x2000, 0x2fff, 0x000000ff, new leaf8(m_space, 0xcc, "c"));
	std::vector<mapping32> mappings;
	install_units(0x1000, 0x2fff, 0x0000ff00, new leaf8(m_space, 0xbb, "b"), 0, &mappings);
	// One merge for the words that held "a" and one for those that held "c". Sharing a single
	// merge across both would lose one of the two low lanes.
	ASSERT_EQ(2U, mappings.size());
	EXPECT_NE(nullptr, mappings[0].old_handler);
	EXPECT_NE(mappings[0].old_handler, mappings[1].old_handler);
	EXPECT_NE(lookup(0x1000).handler, lookup(0x2000).handler);
	EXPECT_EQ(lookup(0x1000).handler, lookup(0x1ffc).handler);
	// The new handler answers in bits 8 to 15 and the old one stays in bits 0 to 7, giving 0xbbaa
	// here and 0xbbcc in the second half.
	EXPECT_EQ((unmapped & 0xffff0000) | 0xbbaa, m_root->read(0x1ffc, 0xffffffff));
	EXPECT_EQ((unmapped & 0xffff0000) | 0xbbcc, m_root->read(0x2000, 0xffffffff));
}

// A range that starts or ends inside a bus word gives that word fewer lanes;
// the words between keep them all, also where a whole root slot holds them.
TEST_F(MemoryDispatchRead, RaggedFirstAndLastWordsKeepTheirOwnLanes)
{
	u32 const unmapped = u32(m_space->unmap());
	install_units(0x0002, 0x7fff, 0xffffffff, new leaf8(m_space, 0x5a, "head"));
	// The range starts at byte 2 of the first word, which on a little-endian bus is the upper
	// half, so the lower half stays unmapped.
	EXPECT_EQ((unmapped & 0x0000ffff) | 0x5a5a0000, m_root->read(0x0000, 0xffffffff));
	for (offs_t address : { 0x0004U, 0x3ffcU, 0x4000U, 0x7ffcU })
		EXPECT_EQ(0x5a5a5a5aU, m_root->read(address, 0xffffffff)) << std::hex << address;
	// the words after the first share one handler, the first has its own
	EXPECT_EQ(lookup(0x0004).handler, lookup(0x4000).handler);
	EXPECT_NE(lookup(0x0000).handler, lookup(0x0004).handler);

	// This covers root slot 2 except for its last two bytes, so the word at 0xbffc needs a
	// different handler from the rest of the slot.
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
	// A full-width population does not merge: the lane of "a" disappears along with the sub-unit
	// handler.
	m_root->populate(0x1000, 0x1fff, 0, wide);
	EXPECT_EQ(wide, lookup(0x1000).handler);
	EXPECT_EQ(0x12345678U, m_root->read(0x1000, 0xffffffff));
}

TEST_F(MemoryDispatchRead, MirroredSubUnitsShareOneHandlerPerKey)
{
	std::vector<mapping32> mappings;
	install_units(0x1000, 0x1fff, 0x00ff0000, new leaf8(m_space, 0x77, "m"), 0x80000000, &mappings);
	// Both copies replaced the same default handler, so they share one merge, which holds 2 * 1024
	// word references.
	EXPECT_EQ(1U, mappings.size());
	EXPECT_EQ(lookup(0x1000).handler, lookup(0x80001ffc).handler);
	EXPECT_EQ(0x770000U, m_root->read(0x80001ffc, 0x00ff0000) & 0x00ff0000);
	EXPECT_EQ(2048U, lookup(0x1000).handler->get_refcount());
}

TEST_F(MemoryDispatchRead, TapAcrossTwoHandlersAndItsRemoval)
{
	leaf32 *const ram = leaf(100, "ram");
	leaf32 *const device = leaf(200, "device");
	m_root->populate(0x0000, 0x1fff, 0, ram);
	m_root->populate(0x2000, 0x5fff, 0, device);
	memory_passthrough_handler owner(*m_space);
	install_tap(0x1000, 0x2fff, owner, 1);

	// The tapped range crosses from ram to device at 0x2000, and an instance can wrap only one
	// handler.
	EXPECT_EQ(2U, owner.handlers().size());
	found const first = lookup(0x1000);
	found const second = lookup(0x2ffc);
	ASSERT_TRUE(first.handler->is_passthrough());
	ASSERT_TRUE(second.handler->is_passthrough());
	EXPECT_EQ(ram, static_cast<passthrough32 *>(first.handler)->get_subhandler());
	EXPECT_EQ(device, static_cast<passthrough32 *>(second.handler)->get_subhandler());
	// The records are cut both at the tap's bounds and at the border between the two handlers
	// underneath.
	EXPECT_EQ(0x1000U, first.start);
	EXPECT_EQ(0x1fffU, first.end);
	EXPECT_EQ(0x2000U, second.start);
	EXPECT_EQ(0x2fffU, second.end);
	EXPECT_EQ(101U, m_root->read(0x1ffc, ~0U));
	EXPECT_EQ(201U, m_root->read(0x2000, ~0U));
	EXPECT_EQ(100U, m_root->read(0x0ffc, ~0U));
	EXPECT_EQ(200U, m_root->read(0x3000, ~0U));
	audit({ m_root, m_unmapped });

	detach(owner);
	EXPECT_TRUE(owner.handlers().empty());
	EXPECT_EQ(ram, lookup(0x1000).handler);
	EXPECT_EQ(device, lookup(0x2000).handler);
	// Back to one reference per word. Device is held by words throughout, 2048 in slot 0 and 2048
	// in slot 1, because it fills neither slot.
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
	install_tap(0x1000, 0x1fff, older, 1, "older", &order);
	install_tap(0x1000, 0x1fff, newer, 2, "newer", &order);

	entry32 *const front = lookup(0x1000).handler;
	ASSERT_TRUE(front->is_passthrough());
	EXPECT_EQ("(newer) (older) ram", front->name());
	// A tap first reads what lies behind it and then runs its callback, so the value builds up
	// from the inside: 10, then 11 after the older tap, then 13 after the newer.
	EXPECT_EQ(13U, m_root->read(0x1000, ~0U));
	EXPECT_EQ((std::vector<std::string>{ "older", "newer" }), order);

	// The older tap sits in the middle of the chain, so the newer one has to be put directly over
	// ram while it stays in its own group.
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
	install_tap(0x1000, 0x1fff, owner, 1);
	EXPECT_EQ(12U, m_root->read(0x1000, ~0U));
	// The two taps lie one over the other, so a single detach has to take both layers out of the
	// chain.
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
	// A plain populate over exactly one root slot would replace the sub-table. A tap must keep
	// what lies below it, so it goes down into the sub-table and wraps the handlers there.
	install_tap(0x0000, 0x3fff, owner, 1);
	EXPECT_TRUE(m_root->core().slot_handler(0)->is_dispatch());
	// The unmapped words on both sides of ram share one instance, and ram has the other.
	EXPECT_EQ(2U, owner.handlers().size());
	EXPECT_EQ(m_unmapped, static_cast<passthrough32 *>(lookup(0x0000).handler)->get_subhandler());
	EXPECT_EQ(ram, static_cast<passthrough32 *>(lookup(0x1000).handler)->get_subhandler());
	EXPECT_EQ(m_unmapped, static_cast<passthrough32 *>(lookup(0x3ffc).handler)->get_subhandler());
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
	// One instance each for the default handler, "a" and "b", shared across all four root slots.
	EXPECT_EQ(3U, owner.handlers().size());
	for (offs_t address = 0x2000; address <= 0xdfff; address += 4)
	{
		u32 const base = ((address >= 0x5000) && (address <= 0x5fff)) ? 1 : ((address >= 0x9000) && (address <= 0x9fff)) ? 2 : 0xdeadbeef;
		ASSERT_EQ(base + 0x100, m_root->read(address, ~0U)) << std::hex << address;
	}
	EXPECT_EQ(0xdeadbeefU, m_root->read(0x1ffc, ~0U));
	EXPECT_EQ(0xdeadbeefU, m_root->read(0xe000, ~0U));

	install_units(0x2000, 0xdfff, 0x000000ff, new leaf8(m_space, 0x42, "n"));
	// The sub-unit population replaces the taps instead of wrapping them, so they leave their
	// group without a detach.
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
		// populate consumes a reference each time. The first use of a leaf spends its initial one,
		// and the nine later uses each need another.
		if (block >= 20)
			leaves[block % 20]->ref();
		m_root->populate(block * 0x100, block * 0x100 + 0xff, 0, leaves[block % 20]);
	}
	memory_passthrough_handler owner(*m_space);
	// The tap ends at 0xc7ff, so it runs through root slots 0 to 2 and part of slot 3, and the
	// sharing must hold across their sub-tables.
	install_tap(0x0000, 200 * 0x100 - 1, owner, 0x1000);
	// 200 blocks but 20 distinct leaves, so ten blocks share each tap.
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
	// Every block was installed with a new leaf8, so there are 200 different old handlers even
	// though their values repeat every 20 blocks.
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
	// With a null default handler the root fills its slots with the space's own unmapped handler:
	// 24 - 14 = 10 bits, so 1024 references.
	auto *const root = new handler_entry_read_dispatch<24, 2, 0, LE>(m_space, handler_entry::range{ 0, 0xffffff }, nullptr);
	EXPECT_EQ(before + 1024, unmap->get_refcount());
	offs_t start, end;
	entry32 *handler;
	root->lookup(0x123456, start, end, handler);
	EXPECT_EQ(unmap, handler);
	EXPECT_EQ(0xffffffU, end);
	root->unref();
	// The space's handler outlives the root, so the root must return exactly the references it
	// took.
	EXPECT_EQ(before, unmap->get_refcount());
}

} // anonymous namespace
