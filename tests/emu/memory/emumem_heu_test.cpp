// Sub-unit handlers: one bus access split into calls of narrower handlers on
// their lanes, merged installations, references and names.
#include "memory/emumem_heu.h"

#include "memory_test_support.h"

#include "strformat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using emu_test::mini_machine;

// One recorded call of a leaf. A read carries no data and stores 0 there, which is why the
// expected lists of the read tests have a 0 in the middle.
struct leaf_call
{
	offs_t offset;
	u64 data;
	u64 mask;

	bool operator==(const leaf_call &) const = default;
};

// googletest finds this through argument-dependent lookup, so a failed comparison of two call
// lists prints offset, data and mask in hexadecimal.
void PrintTo(const leaf_call &call, std::ostream *os)
{
	*os << std::hex << "{ " << call.offset << ", " << call.data << ", " << call.mask << " }";
}

// A narrow read handler that records its calls and answers value(offset) & mask.
template <int A, endianness_t E>
class recording_read : public handler_entry_read<A, -A, E>
{
public:
	using uX = typename handler_entry_read<A, -A, E>::uX;

	// The name and the value function are taken by value and moved in, so the leaf owns both and a
	// test can pass temporaries.
	recording_read(address_space &space, std::string name, std::function<uX (offs_t)> value)
		: handler_entry_read<A, -A, E>(&space, 0), m_name(std::move(name)), m_value(std::move(value))
	{
	}

	uX read(offs_t offset, uX mem_mask) const override
	{
		// The call is recorded before on_read runs, so a callback can tell from calls.size() which
		// call it is in. HandlerSurvivesItsOwnReplacement picks out the first call that way.
		calls.push_back(leaf_call{ offset, 0, mem_mask });
		if (on_read)
			on_read();
		// Bits outside the mask come back as 0, so a lane called with an empty mask adds nothing
		// to the merged value. The wide chip-select test depends on this.
		return m_value(offset) & mem_mask;
	}
	std::string name() const override { return m_name; }

	// Mutable because read() is const and still has to log itself.
	mutable std::vector<leaf_call> calls;
	std::function<void ()> on_read;

private:
	std::string m_name;
	std::function<uX (offs_t)> m_value;
};

template <int A, endianness_t E>
class recording_write : public handler_entry_write<A, -A, E>
{
public:
	using uX = typename handler_entry_write<A, -A, E>::uX;

	recording_write(address_space &space, std::string name) : handler_entry_write<A, -A, E>(&space, 0), m_name(std::move(name)) { }

	// The data is stored as it arrives, without applying the mask, so that the write tests can see
	// exactly what the split hands to a lane.
	void write(offs_t offset, uX data, uX mem_mask) const override { calls.push_back(leaf_call{ offset, data, mem_mask }); }
	std::string name() const override { return m_name; }

	mutable std::vector<leaf_call> calls;

private:
	std::string m_name;
};

using descriptor_t = memory_units_descriptor<2, 0, ENDIANNESS_LITTLE>;
using units_r = handler_entry_read_units<2, 0, ENDIANNESS_LITTLE>;
using units_w = handler_entry_write_units<2, 0, ENDIANNESS_LITTLE>;
using byte_r = recording_read<0, ENDIANNESS_LITTLE>;
using byte_w = recording_write<0, ENDIANNESS_LITTLE>;
using word_r = recording_read<1, ENDIANNESS_LITTLE>;
using word_w = recording_write<1, ENDIANNESS_LITTLE>;

// a 32-bit little-endian stand-in space whose unmapped reads are all ones
class MemoryUnits : public ::testing::Test
{
protected:
	// The map sets nothing but the unmap value. With all ones there, a lane that has no sub-unit
	// shows up as 0xff bytes and cannot be confused with a leaf that answered 0.
	MemoryUnits()
		: m(memory_test::machine_of(memory_test::program(32, 0, [] (address_map &map) { map.unmap_value_high(); })))
	{
		m.machine().memory().allocate(memory_test::cpu(m));
		memory_test::space_of(m).prepare_map();
	}

	address_space &space() { return memory_test::space_of(m); }

	// the low byte of the offset, repeated over the value's width
	static u8 byte_value(offs_t offset) { return u8(offset); }
	// Multiplying by 0x0101 copies the low byte into both halves: offset 0x802 gives 0x0202,
	// offset 0x401 gives 0x0101. Bits above the low byte do not show in the value, so the tests
	// check them through the recorded offsets.
	static u16 word_value(offs_t offset) { return u16(0x0101 * (offset & 0xff)); }

	// descriptors of the normalised ranges the installer would give
	static descriptor_t bytes(handler_entry *h, offs_t start, offs_t end, u32 unitmask, int cswidth = 8)
	{
		// The leading 0 is the handler's width as the log2 of its bytes. The address mask is 0xfff
		// even when start is 0x1002, so the ranges given here have to stay within one block of
		// 0x1000 addresses.
		return descriptor_t(0, ENDIANNESS_LITTLE, h, start, end, 0xfff, unitmask, cswidth);
	}
	static descriptor_t words(handler_entry *h, offs_t start, offs_t end, u32 unitmask, int cswidth = 16)
	{
		// Width code 1 stands for a 16-bit handler, and the default chip select is as wide as the
		// handler itself.
		return descriptor_t(1, ENDIANNESS_LITTLE, h, start, end, 0xfff, unitmask, cswidth);
	}

	mini_machine m;
};

// Four byte lanes on a 32-bit bus make four sub-units, and each one holds a reference to the same
// leaf. With the reference from new that gives the count of 5. Destroying the units handler gives
// four back.
TEST_F(MemoryUnits, BytesOnAllLanes)
{
	auto *const leaf = new byte_r(space(), "bytes", byte_value);
	descriptor_t const d = bytes(leaf, 0x1000, 0x1fff, 0xffffffff);
	auto *const units = new units_r(d, d.rkey_to_ukey(0), &space());
	ASSERT_EQ(4, units->subunit_count());
	EXPECT_EQ(handler_entry::FLAG_UNITS, units->flags());
	EXPECT_EQ(5U, leaf->get_refcount());

	// every lane has a sub-unit: nothing of the unmap value shows
	EXPECT_EQ(0x00000504U, units->read(0x1004, 0x0000ffff));
	// Mask 0x0000ffff touches lanes 0 and 1, so bytes 0x1004 and 0x1005 are called and 0x04 | 0x05
	// << 8 is 0x0504. The mask of the next read cuts lane 2 down to four bits, and the leaf gets
	// 0x0f, already shifted down to its own width.
	EXPECT_EQ((std::vector<leaf_call>{ { 0x1004, 0, 0xff }, { 0x1005, 0, 0xff } }), leaf->calls);
	leaf->calls.clear();
	EXPECT_EQ(0x00060000U, units->read(0x1004, 0x000f0000));
	EXPECT_EQ((std::vector<leaf_call>{ { 0x1006, 0, 0x0f } }), leaf->calls);
	EXPECT_EQ(0x0b0a0908U, units->read(0x1008, 0xffffffff));

	units->unref();
	EXPECT_EQ(1U, leaf->get_refcount());
	leaf->unref();
}

// With one lane per 32-bit word the device has a quarter as many units as the range has addresses.
// Start 0x1000 becomes 0x400 and mask 0xfff becomes 0x3ff, so the access to 0x1004 reaches the
// leaf as 0x401. The three lanes without a sub-unit read as ones.
TEST_F(MemoryUnits, BytesOnOneLane)
{
	auto *const leaf = new byte_r(space(), "byte", byte_value);
	descriptor_t const d = bytes(leaf, 0x1000, 0x1fff, 0x000000ff);
	EXPECT_EQ(0x400U, d.get_handler_start());
	EXPECT_EQ(0x3ffU, d.get_handler_mask());
	auto *const units = new units_r(d, d.rkey_to_ukey(0), &space());
	EXPECT_EQ(0xffffff01U, units->read(0x1004, 0xffffffff));
	EXPECT_EQ((std::vector<leaf_call>{ { 0x401, 0, 0xff } }), leaf->calls);
	leaf->calls.clear();
	// an access to other lanes only leaves the leaf alone
	EXPECT_EQ(0xffffff00U, units->read(0x1004, 0xffffff00));
	EXPECT_TRUE(leaf->calls.empty());
	units->unref();
	leaf->unref();
}

// Two word lanes halve the addresses, so 0x1004 calls 0x802 and 0x803. A single lane quarters
// them, so the same access calls 0x401.
TEST_F(MemoryUnits, WordsOnBothLanesAndOnTheUpperLane)
{
	auto *const leaf = new word_r(space(), "words", word_value);
	{
		descriptor_t const d = words(leaf, 0x1000, 0x1fff, 0xffffffff);
		auto *const units = new units_r(d, d.rkey_to_ukey(0), &space());
		EXPECT_EQ(0x03030202U, units->read(0x1004, 0xffffffff));
		EXPECT_EQ((std::vector<leaf_call>{ { 0x802, 0, 0xffff }, { 0x803, 0, 0xffff } }), leaf->calls);
		units->unref();
	}
	leaf->calls.clear();
	{
		descriptor_t const d = words(leaf, 0x1000, 0x1fff, 0xffff0000);
		auto *const units = new units_r(d, d.rkey_to_ukey(0), &space());
		ASSERT_EQ(1, units->subunit_count());
		// The lane sits at bits 31 to 16, hence the shift of 16. The address offset counts the
		// sub-unit's place among the selected lanes, not among the lanes of the bus, so the one
		// lane in use has offset 0.
		EXPECT_EQ(16, units->subunit(0).m_lane_shift);
		EXPECT_EQ(0, units->subunit(0).m_address_offset);
		EXPECT_EQ(0x0101ffffU, units->read(0x1004, 0xffffffff));
		EXPECT_EQ(0x0000ffffU, units->read(0x1004, 0x0000ffff));
		// The lane mask is 0xff00 here, so 0x0101 shrinks to 0x0100 in the upper half, while the
		// lower half shows the unmap value. Of the three reads the middle one misses the lane,
		// which leaves two recorded calls.
		EXPECT_EQ(0x0100ffffU, units->read(0x1004, 0xff00ffff));
		EXPECT_EQ((std::vector<leaf_call>{ { 0x401, 0, 0xffff }, { 0x401, 0, 0xff00 } }), leaf->calls);
		units->unref();
	}
	EXPECT_EQ(1U, leaf->get_refcount());
	leaf->unref();
}

// With a chip-select width of a whole word, any access to a word selects
// every lane, even those whose own bits the mask leaves out.
TEST_F(MemoryUnits, WideChipSelectCallsEveryLane)
{
	auto *const leaf = new byte_r(space(), "bytes", byte_value);
	descriptor_t const d = bytes(leaf, 0x1000, 0x1fff, 0xffffffff, 32);
	auto *const units = new units_r(d, d.rkey_to_ukey(0), &space());
	// The leaf is called four times, but lanes 1 to 3 get mask 0 and answer 0. The result is the
	// 0x04 of lane 0 alone, without any unmap value, since no lane lacks a sub-unit.
	EXPECT_EQ(0x00000004U, units->read(0x1004, 0x000000ff));
	EXPECT_EQ((std::vector<leaf_call>{ { 0x1004, 0, 0xff }, { 0x1005, 0, 0 }, { 0x1006, 0, 0 }, { 0x1007, 0, 0 } }), leaf->calls);
	units->unref();
	leaf->unref();
}

// The range begins at 0x1002, halfway through the word at 0x1000. Key 1 stands for that first word
// and maps to 0xc, the bits of lanes 2 and 3. Key 0 stands for the whole words after it and keeps
// four lanes.
TEST_F(MemoryUnits, FirstWordOfARangeInsideAWord)
{
	auto *const leaf = new byte_r(space(), "bytes", byte_value);
	descriptor_t const d = bytes(leaf, 0x1002, 0x1fff, 0xffffffff);
	EXPECT_EQ(0xcU, d.rkey_to_ukey(1));
	auto *const first = new units_r(d, d.rkey_to_ukey(1), &space());
	auto *const inner = new units_r(d, d.rkey_to_ukey(0), &space());
	ASSERT_EQ(2, first->subunit_count());
	EXPECT_EQ(4, inner->subunit_count());

	// the lanes below the range read as unmapped
	EXPECT_EQ(0x0302ffffU, first->read(0x1000, 0xffffffff));
	EXPECT_EQ((std::vector<leaf_call>{ { 0x1002, 0, 0xff }, { 0x1003, 0, 0xff } }), leaf->calls);
	EXPECT_EQ(0x07060504U, inner->read(0x1004, 0xffffffff));

	first->unref();
	inner->unref();
	EXPECT_EQ(1U, leaf->get_refcount());
	leaf->unref();
}

// A key whose word has none of the unit mask's lanes gives a handler with no
// sub-units at all.
TEST_F(MemoryUnits, EmptyKeyMakesAnEmptyHandler)
{
	auto *const rleaf = new byte_r(space(), "byte", byte_value);
	auto *const wleaf = new byte_w(space(), "byte");
	// Lane 0 of the first word is address 0x1000, which lies below the start at 0x1002. The one
	// lane of the unit mask is therefore outside the range in that word, and the key comes out as
	// 0.
	descriptor_t d = bytes(rleaf, 0x1002, 0x1fff, 0x000000ff);
	ASSERT_EQ(0U, d.rkey_to_ukey(1));
	auto *const r = new units_r(d, d.rkey_to_ukey(1), &space());
	// The descriptor's lane layout does not depend on the direction, so swapping the handler is
	// enough to build the write side from it. The read units made before are not affected.
	d.set_subunit_handler(wleaf);
	auto *const w = new units_w(d, d.rkey_to_ukey(1), &space());

	EXPECT_EQ(0, r->subunit_count());
	EXPECT_EQ(0, w->subunit_count());
	EXPECT_EQ(0xffffffffU, r->read(0x1000, 0xffffffff));
	w->write(0x1000, 0x12345678, 0xffffffff);
	EXPECT_TRUE(rleaf->calls.empty());
	EXPECT_TRUE(wleaf->calls.empty());
	EXPECT_EQ("", r->name());
	EXPECT_EQ("", w->name());
	// With no sub-units nothing took a reference to the leaves, so the count is still the one from
	// new.
	EXPECT_EQ(1U, rleaf->get_refcount());
	EXPECT_EQ(1U, wleaf->get_refcount());

	r->unref();
	w->unref();
	rleaf->unref();
	wleaf->unref();
}

// Each called lane gets its slice of the data and of the mask, both shifted down. The data is not
// cut to the mask: the write at 0x1008 passes 0x1234 whole with mask 0xff00, and the one at 0x100c
// passes 0x5678 with 0x00f0. A lane whose slice of the mask is 0 is not called.
TEST_F(MemoryUnits, WritesSplitDataAndMaskPerLane)
{
	auto *const leaf = new word_w(space(), "words");
	descriptor_t const d = words(leaf, 0x1000, 0x1fff, 0xffffffff);
	auto *const units = new units_w(d, d.rkey_to_ukey(0), &space());
	units->write(0x1004, 0x12345678, 0xffffffff);
	units->write(0x1008, 0x12345678, 0xff000000);
	units->write(0x100c, 0x12345678, 0x000000f0);
	EXPECT_EQ((std::vector<leaf_call>{
			{ 0x802, 0x5678, 0xffff }, { 0x803, 0x1234, 0xffff }, { 0x805, 0x1234, 0xff00 }, { 0x806, 0x5678, 0x00f0 } }), leaf->calls);
	units->unref();
	leaf->unref();

	// lanes without a sub-unit are not written
	auto *const upper = new byte_w(space(), "upper");
	descriptor_t const u = bytes(upper, 0x1000, 0x1fff, 0xff000000);
	auto *const one = new units_w(u, u.rkey_to_ukey(0), &space());
	one->write(0x1004, 0x12345678, 0xffffffff);
	one->write(0x1008, 0x12345678, 0x00ffffff);
	EXPECT_EQ((std::vector<leaf_call>{ { 0x401, 0x12, 0xff } }), upper->calls);
	one->unref();
	upper->unref();
}

// A second narrow installation over the same words keeps the first one's
// lanes and puts its own next to them; the old sub-units come first.
TEST_F(MemoryUnits, MergedLanesKeepTheOldOneFirst)
{
	auto *const low = new byte_r(space(), "low", [] (offs_t) { return u8(0x11); });
	auto *const high = new byte_r(space(), "high", [] (offs_t) { return u8(0x22); });
	descriptor_t const d0 = bytes(low, 0x1000, 0x1fff, 0x000000ff);
	auto *const old_units = new units_r(d0, d0.rkey_to_ukey(0), &space());
	// old_units holds its own reference by now, so the test can give up the one from new and still
	// use the pointer as long as some units handler has the leaf.
	low->unref();
	descriptor_t const d1 = bytes(high, 0x1000, 0x1fff, 0x0000ff00);
	// Passing the old units handler in place of the space makes this a merge. The new handler
	// takes references to the sub-units it keeps and leaves the old handler intact, so low is now
	// held twice and high once.
	auto *const merged = new units_r(d1, d1.rkey_to_ukey(0), old_units);
	high->unref();

	ASSERT_EQ(2, merged->subunit_count());
	EXPECT_EQ(low, merged->subunit(0).m_handler);
	EXPECT_EQ(high, merged->subunit(1).m_handler);
	EXPECT_EQ(0, merged->subunit(0).m_address_offset);
	EXPECT_EQ(0, merged->subunit(1).m_address_offset);
	EXPECT_EQ(&space(), merged->space());
	EXPECT_EQ(2U, low->get_refcount());
	EXPECT_EQ(1U, high->get_refcount());
	// The fields of an entry are the chip-select bits, the lane bits, the address shift, the
	// address offset, the lane shift and the leaf's name.
	EXPECT_EQ("7-0:7-0:2:0:0:low 15-8:15-8:2:0:8:high", merged->name());
	EXPECT_EQ(0xffff2211U, merged->read(0x1004, 0xffffffff));
	EXPECT_EQ((std::vector<leaf_call>{ { 0x401, 0, 0xff } }), low->calls);
	EXPECT_EQ((std::vector<leaf_call>{ { 0x401, 0, 0xff } }), high->calls);

	// a third installation on lane 0 leaves the old lane-0 handler out
	auto *const again = new byte_r(space(), "again", [] (offs_t) { return u8(0x33); });
	descriptor_t const d2 = bytes(again, 0x1000, 0x1fff, 0x000000ff);
	// Lane 0 is claimed again, so low is not carried over. The sub-unit kept from before still
	// goes first, which puts high at index 0 although its lane is above that of the new leaf.
	auto *const replaced = new units_r(d2, d2.rkey_to_ukey(0), merged);
	again->unref();
	ASSERT_EQ(2, replaced->subunit_count());
	EXPECT_EQ(high, replaced->subunit(0).m_handler);
	EXPECT_EQ(again, replaced->subunit(1).m_handler);
	EXPECT_EQ(0xffff2233U, replaced->read(0x1004, 0xffffffff));
	EXPECT_EQ(2U, high->get_refcount());

	// the references the three handlers hold, recounted from the handlers
	handler_entry::reflist refs;
	refs.add(old_units);
	refs.add(merged);
	refs.add(replaced);
	refs.propagate();
	refs.check();

	// Dropping old_units leaves merged as the last holder of low. When merged goes, low goes with
	// it, while high lives on through replaced.
	old_units->unref();
	EXPECT_EQ(1U, low->get_refcount());
	merged->unref();
	replaced->unref();
}

// Each block changes one part of the name. A chip-select width of 0 falls back to the lane's own
// bits, 15-8. Width 16 widens that to 15-0 and 31-16, and its two lanes per word give address
// shift 1 and offsets 0 and 1. Width 32 gives 31-0 for four lanes with shift 0.
TEST_F(MemoryUnits, NamesListEverySubunit)
{
	auto *const leaf = new byte_r(space(), "chip", byte_value);
	{
		descriptor_t const d = bytes(leaf, 0x1000, 0x1fff, 0x0000ff00, 0);
		auto *const units = new units_r(d, d.rkey_to_ukey(0), &space());
		EXPECT_EQ("15-8:15-8:2:0:8:chip", units->name());
		units->unref();
	}
	{
		descriptor_t const d = bytes(leaf, 0x1000, 0x1fff, 0xff00ff00, 16);
		auto *const units = new units_r(d, d.rkey_to_ukey(0), &space());
		EXPECT_EQ("15-0:15-8:1:0:8:chip 31-16:31-24:1:1:24:chip", units->name());
		units->unref();
	}
	{
		descriptor_t const d = bytes(leaf, 0x1000, 0x1fff, 0xffffffff, 32);
		// Key 1 gives four lanes here as well, because this range starts on a word boundary and
		// its first word is complete.
		auto *const units = new units_w(d, d.rkey_to_ukey(1), &space());
		EXPECT_EQ("31-0:7-0:0:0:0:chip 31-0:15-8:0:1:8:chip 31-0:23-16:0:2:16:chip 31-0:31-24:0:3:24:chip", units->name());
		units->unref();
	}
	leaf->unref();
}

// A sub-handler that takes the last table reference of its sub-unit handler
// while it runs: the read finishes, then the handler goes.
TEST_F(MemoryUnits, HandlerSurvivesItsOwnReplacement)
{
	auto *const leaf = new byte_r(space(), "bytes", byte_value);
	descriptor_t const d = bytes(leaf, 0x1000, 0x1fff, 0xffffffff);
	auto *const units = new units_r(d, d.rkey_to_ukey(0), &space());
	// The size check makes the unref happen once, during the first of the four lane calls. That
	// drops the only reference to units while its read() is still looping over the lanes, so the
	// remaining three calls and the merged result prove that the handler outlives the read.
	leaf->on_read = [units, leaf] { if (leaf->calls.size() == 1) units->unref(); };
	EXPECT_EQ(0x07060504U, units->read(0x1004, 0xffffffff));
	EXPECT_EQ(4U, leaf->calls.size());
	EXPECT_EQ(1U, leaf->get_refcount());
	leaf->unref();
}


// Every shape and narrower width against a byte model: the lanes a unit mask
// selects in each bus word hold the next bytes of the narrow device, in the
// bus's byte order, whatever the address units; the other lanes read as
// unmapped.
u64 load_bytes(const u8 *bytes, int count, endianness_t endian)
{
	// The buffer is cleared so that a count below 8 leaves zeros in the unused high bytes. The
	// count must be from 1 to 8, as 0 would shift by 64 in the big-endian case.
	u8 buffer[8] = { };
	std::memcpy(buffer, bytes, count);
	u64 value = 0;
	std::memcpy(&value, buffer, 8);
	if constexpr (std::endian::native == std::endian::big)
		value = __builtin_bswap64(value);
	// The swap moves the first byte to the top and the shift brings the group down again. Bytes 12
	// 34 with count 2 are 0x3412 in little-endian order, swap to 0x1234 << 48 and end as 0x1234.
	if (endian == ENDIANNESS_BIG)
		value = __builtin_bswap64(value) >> (64 - 8 * count);
	return value;
}

void store_bytes(u8 *bytes, int count, endianness_t endian, u64 value)
{
	// This is the inverse of load_bytes. For count 2, 0x1234 << 48 swaps to 0x3412, whose lowest
	// bytes are 12 34 in memory order. Bits of the value above the count are shifted out here, or
	// simply not copied in the little-endian case.
	if (endian == ENDIANNESS_BIG)
		value = __builtin_bswap64(value << (64 - 8 * count));
	if constexpr (std::endian::native == std::endian::big)
		value = __builtin_bswap64(value);
	u8 buffer[8];
	std::memcpy(buffer, &value, 8);
	std::memcpy(bytes, buffer, count);
}

// Shifting a 64-bit value by 64 is undefined, so the full width is a case of its own.
constexpr u64 ones(int bits) { return (bits >= 64) ? ~u64(0) : ((u64(1) << bits) - 1); }

// a narrow device of 2^A-byte units over a byte array
template <int A, endianness_t E>
class model_read : public handler_entry_read<A, -A, E>
{
public:
	using uX = typename handler_entry_read<A, -A, E>::uX;
	model_read(address_space &space, const std::vector<u8> &bytes) : handler_entry_read<A, -A, E>(&space, 0), m_bytes(bytes) { }
	// The offset minus base is the unit's index, and shifting by A turns it into a byte index.
	// With A = 1 and base 0x100, offset 0x103 reads bytes 6 and 7.
	uX read(offs_t offset, uX mem_mask) const override { return uX(load_bytes(&m_bytes[(offset - base) << A], 1 << A, E)) & mem_mask; }
	std::string name() const override { return "model"; }
	offs_t base = 0;

private:
	// A reference, so the vector has to outlive the handler, and writes made through model_write
	// are visible to the next read.
	const std::vector<u8> &m_bytes;
};

template <int A, endianness_t E>
class model_write : public handler_entry_write<A, -A, E>
{
public:
	using uX = typename handler_entry_write<A, -A, E>::uX;
	model_write(address_space &space, std::vector<u8> &bytes) : handler_entry_write<A, -A, E>(&space, 0), m_bytes(bytes) { }
	void write(offs_t offset, uX data, uX mem_mask) const override
	{
		// The unit is read, merged under the mask and stored back whole, so bits outside the mask
		// keep their old value.
		u8 *const unit = &m_bytes[(offset - base) << A];
		uX const old = uX(load_bytes(unit, 1 << A, E));
		store_bytes(unit, 1 << A, E, (old & ~mem_mask) | (data & mem_mask));
	}
	std::string name() const override { return "model"; }
	offs_t base = 0;

private:
	std::vector<u8> &m_bytes;
};

// Runs one bus shape against one narrower width A. It covers 16 bus words, starting 64 words up so
// that the handler's start is not 0 and a lost base would show. A is below W, so even half a bus
// word holds at least one whole unit.
template <int W, int S, endianness_t E, int A>
void check_against_bytes(address_space &space)
{
	using shape = emu::detail::memory_access_shape<W, S, E, W>;
	using uX = typename shape::native_t;
	constexpr int NB = 8 << W;
	constexpr int words = 16;
	constexpr offs_t start = 64 * shape::native_step;
	constexpr offs_t end = start + words * shape::native_step - 1;

	// all lanes, the lower half, the upper half: (unit mask, chunk bits, position)
	struct lanes_case { uX unitmask; int bits; int shift; };
	lanes_case const cases[] = { { uX(~uX(0)), NB, 0 }, { uX(ones(NB / 2)), NB / 2, 0 }, { uX(~ones(NB / 2)), NB / 2, NB / 2 } };
	for (const lanes_case &c : cases)
	{
		SCOPED_TRACE("shape " + std::to_string(W) + "/" + std::to_string(S) + "/" + std::to_string(int(E)) + " unit width " + std::to_string(A)
				+ " unit mask " + util::string_format("%x", u64(c.unitmask)));
		// The number of device bytes behind each bus word. On a 32-bit bus the half-word cases use
		// 2, so the 16 words cover 32 bytes.
		int const chunk = c.bits / 8;
		// There are at most 128 bytes, and 37 is odd, so the pattern below does not repeat a value
		// and a swapped or shifted lane cannot match by chance.
		std::vector<u8> bytes(words * chunk);
		for (std::size_t i = 0; i != bytes.size(); ++i)
			bytes[i] = u8(i * 37 + 11);

		auto *const rleaf = new model_read<A, E>(space, bytes);
		auto *const wleaf = new model_write<A, E>(space, bytes);
		memory_units_descriptor<W, S, E> d(A, E, rleaf, start, end, end - start, c.unitmask, 0);
		// The units handler passes offsets that count on from the handler's start, so both leaves
		// subtract it before they index the array.
		rleaf->base = wleaf->base = d.get_handler_start();
		auto *const r = new handler_entry_read_units<W, S, E>(d, d.rkey_to_ukey(0), &space);
		d.set_subunit_handler(wleaf);
		auto *const w = new handler_entry_write_units<W, S, E>(d, d.rkey_to_ukey(0), &space);
		rleaf->unref();
		wleaf->unref();

		// The start value is fixed and set anew for each case, so a failure comes back with the
		// same masks and data on the next run.
		u64 seed = 0x9e3779b97f4a7c15U;
		auto next = [&seed] { seed = seed * 6364136223846793005U + 1442695040888963407U; return seed >> 7; };
		for (int word = 0; word != words; ++word)
		{
			offs_t const address = start + word * shape::native_step;
			// What the bus should show in the selected lanes. It is taken from the array before
			// this word's write, so the write check below can still use it as the old content.
			u64 const placed = load_bytes(&bytes[word * chunk], chunk, E) << c.shift;
			// The unmap value is added without the access mask: lanes outside the unit mask show
			// it even when the access did not ask for them.
			u64 const unmapped = space.unmap() & ones(NB) & ~u64(c.unitmask);
			for (u64 mask : { ones(NB), u64(0x00ff00ff00ff00ffU), u64(0xff00ff00ff00ff00U), next() })
			{
				mask &= ones(NB);
				ASSERT_EQ(uX((placed & mask) | unmapped), r->read(address, uX(mask))) << std::hex << "address " << address << " mask " << mask;
			}

			u64 const data = next() & ones(NB);
			u64 const mask = next() & ones(NB);
			w->write(address, uX(data), uX(mask));
			// The merge is done at bus width, then brought back to the device's bytes. The shift
			// drops the lanes below the chunk and ones() those above, so data written to lanes
			// without a sub-unit must leave no trace.
			u64 const expected = (((placed & ~mask) | (data & mask)) >> c.shift) & ones(c.bits);
			ASSERT_EQ(expected, load_bytes(&bytes[word * chunk], chunk, E)) << std::hex << "address " << address << " data " << data << " mask " << mask;
		}
		r->unref();
		w->unref();
	}
}

// every width below the bus's
template <int W, int S, endianness_t E>
void check_shape(address_space &space)
{
	// if constexpr keeps widths that are not below the bus width from being instantiated. For W =
	// 0 there is nothing to check.
	if constexpr (W > 0)
		check_against_bytes<W, S, E, 0>(space);
	if constexpr (W > 1)
		check_against_bytes<W, S, E, 1>(space);
	if constexpr (W > 2)
		check_against_bytes<W, S, E, 2>(space);
}

TEST_F(MemoryUnits, AllShapesAgainstAByteModel)
{
// The fixture's 32-bit space serves for the 8-bit to 64-bit shapes alike, because the check takes
// just the unmap value from it and trims that to the width under test.
#define VEXO_CHECK_SHAPE(W, S, E) check_shape<W, S, E>(space());
	VEXO_MEMORY_SHAPES(VEXO_CHECK_SHAPE)
#undef VEXO_CHECK_SHAPE
}

} // anonymous namespace
