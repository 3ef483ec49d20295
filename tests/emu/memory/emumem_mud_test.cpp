// The lane analysis of narrow handlers: address conversion, unit keys per
// range key, and the lanes each unit key yields.
#include "memory/emumem_mud.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

// one expected lane, as (select mask, lane mask, address shift, lane shift, address offset)
struct lane_row
{
	// With a chip-select wider than the lane this covers more bits than the lane mask, such as
	// 0xffff around the lane 0xff00.
	u64 select;
	u64 lane;
	// Positive values shift the bus address right and negative ones left: 0x1000 with shift 2
	// gives 0x400, 0x100 with shift -1 gives 0x200.
	int address_shift;
	int lane_shift;
	// Position among the lanes the unit mask enables, not among all lanes of the word: bytes on
	// lanes 0 and 2 get offsets 0 and 1.
	int address_offset;

	bool operator==(const lane_row &) const = default;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of lane_row.
void PrintTo(const lane_row &row, std::ostream *os)
{
	// The longest row takes 77 characters: two 16-digit masks, three 11-character ints and 12 of
	// punctuation.
	char text[128];
	std::snprintf(text, sizeof(text), "{ %llx, %llx, %d, %d, %d }", (unsigned long long)row.select, (unsigned long long)row.lane,
			row.address_shift, row.lane_shift, row.address_offset);
	*os << text;
}

// Keeps the order in which the descriptor lists its entries, so comparing two results checks order
// as well as content. The masks widen to u64 so that one row type serves buses of different
// widths.
template <typename Descriptor>
std::vector<lane_row> rows_of(const Descriptor &descriptor, u8 ukey)
{
	std::vector<lane_row> rows;
	for (const typename Descriptor::entry &e : descriptor.get_entries_for_key(ukey))
		rows.push_back(lane_row{ u64(e.m_select_mask), u64(e.m_lane_mask), e.m_address_shift, e.m_lane_shift, e.m_address_offset });
	return rows;
}

// The index is the range key: 0 for a word inside the range, 1 for its first word, 2 for its last,
// 3 for a word that is both. The expected arrays in the tests follow this order.
template <typename Descriptor>
std::array<u8, 4> unit_keys_of(const Descriptor &descriptor)
{
	return { descriptor.rkey_to_ukey(0), descriptor.rkey_to_ukey(1), descriptor.rkey_to_ukey(2), descriptor.rkey_to_ukey(3) };
}

using dword_le = memory_units_descriptor<2, 0, ENDIANNESS_LITTLE>;

struct dword_case
{
	const char *what;
	// log2 of the handler's bytes: 0 for bytes, 1 for words.
	u8 width;
	offs_t start;
	offs_t end;
	offs_t mask;
	u32 unitmask;
	// In bits. With 8 a byte lane is selected by its own bits alone, with 32 by any bit of the
	// word.
	int cswidth;
	// In handler units. One active byte lane per four-byte word turns 0x1000 into 0x1000 / 4 =
	// 0x400, two active lanes turn it into 0x800.
	offs_t handler_start;
	offs_t handler_mask;
	std::array<u8, 4> unit_keys;
	// The unit key whose lanes are looked up. The rows that start or end inside a word use the
	// trimmed key here.
	u8 key;
	std::vector<lane_row> lanes;
};

TEST(MemoryUnitsDescriptor, DwordLittleEndianLanes)
{
	// A unit key has one bit per byte of the bus word. For 0x1001 to 0x1002 the first-word key
	// drops byte 0 (0xe), the last-word key drops byte 3 (0x7), and a word that is both keeps
	// their intersection, 0x6. Bytes outside the unit mask are in no key: with unit mask 0xff and
	// a start at 0x1002, 0x1 and 0xc have no bit in common, so the first-word key is 0 and yields
	// no lanes.
	std::vector<dword_case> const cases = {
		{ "bytes on all lanes", 0, 0x1000, 0x1fff, 0xfff, 0xffffffff, 8, 0x1000, 0xfff, { 0xf, 0xf, 0xf, 0xf }, 0xf,
			{ { 0xff, 0xff, 0, 0, 0 }, { 0xff00, 0xff00, 0, 8, 1 }, { 0xff0000, 0xff0000, 0, 16, 2 }, { 0xff000000, 0xff000000, 0, 24, 3 } } },
		{ "bytes on lane 0", 0, 0x1000, 0x1fff, 0xfff, 0xff, 8, 0x400, 0x3ff, { 0x1, 0x1, 0x1, 0x1 }, 0x1,
			{ { 0xff, 0xff, 2, 0, 0 } } },
		{ "words on both lanes", 1, 0x1000, 0x1fff, 0xfff, 0xffffffff, 16, 0x800, 0x7ff, { 0xf, 0xf, 0xf, 0xf }, 0xf,
			{ { 0xffff, 0xffff, 1, 0, 0 }, { 0xffff0000, 0xffff0000, 1, 16, 1 } } },
		{ "words on the upper lane", 1, 0x1000, 0x1fff, 0xfff, 0xffff0000, 16, 0x400, 0x3ff, { 0xc, 0xc, 0xc, 0xc }, 0xc,
			{ { 0xffff0000, 0xffff0000, 2, 16, 0 } } },
		{ "bytes selected by the whole word", 0, 0x1000, 0x1fff, 0xfff, 0xffffffff, 32, 0x1000, 0xfff, { 0xf, 0xf, 0xf, 0xf }, 0xf,
			{ { 0xffffffff, 0xff, 0, 0, 0 }, { 0xffffffff, 0xff00, 0, 8, 1 }, { 0xffffffff, 0xff0000, 0, 16, 2 }, { 0xffffffff, 0xff000000, 0, 24, 3 } } },
		{ "bytes in 16-bit chip-select pairs", 0, 0x1000, 0x1fff, 0xfff, 0xff00ff00, 16, 0x800, 0x7ff, { 0xa, 0xa, 0xa, 0xa }, 0xa,
			{ { 0xffff, 0xff00, 1, 8, 0 }, { 0xffff0000, 0xff000000, 1, 24, 1 } } },
		{ "bytes on lanes 0 and 2", 0, 0x1000, 0x1fff, 0xfff, 0x00ff00ff, 8, 0x800, 0x7ff, { 0x5, 0x5, 0x5, 0x5 }, 0x5,
			{ { 0xff, 0xff, 1, 0, 0 }, { 0xff0000, 0xff0000, 1, 16, 1 } } },
		{ "first word from lane 2", 0, 0x1002, 0x1fff, 0xfff, 0xffffffff, 8, 0x1002, 0xfff, { 0xf, 0xc, 0xf, 0xc }, 0xc,
			{ { 0xff0000, 0xff0000, 0, 16, 2 }, { 0xff000000, 0xff000000, 0, 24, 3 } } },
		{ "last word up to lane 1", 0, 0x1000, 0x1ffd, 0xfff, 0xffffffff, 8, 0x1000, 0xfff, { 0xf, 0xf, 0x3, 0x3 }, 0x3,
			{ { 0xff, 0xff, 0, 0, 0 }, { 0xff00, 0xff00, 0, 8, 1 } } },
		{ "one word, lanes 1 and 2", 0, 0x1001, 0x1002, 0x3, 0xffffffff, 8, 0x1001, 0x3, { 0xf, 0xe, 0x7, 0x6 }, 0x6,
			{ { 0xff00, 0xff00, 0, 8, 1 }, { 0xff0000, 0xff0000, 0, 16, 2 } } },
		{ "first word outside the lane", 0, 0x1002, 0x1fff, 0xfff, 0xff, 8, 0x400, 0x3ff, { 0x1, 0x0, 0x1, 0x0 }, 0x0, { } },
	};
	for (const dword_case &c : cases)
	{
		// All rows share the expectations below, so the trace is what names the failing one.
		SCOPED_TRACE(c.what);
		dword_le const descriptor(c.width, ENDIANNESS_LITTLE, nullptr, c.start, c.end, c.mask, c.unitmask, c.cswidth);
		EXPECT_EQ(c.handler_start, descriptor.get_handler_start());
		EXPECT_EQ(c.handler_mask, descriptor.get_handler_mask());
		EXPECT_EQ(c.unit_keys, unit_keys_of(descriptor));
		EXPECT_EQ(c.lanes, rows_of(descriptor, c.key));
		EXPECT_EQ(c.width, descriptor.get_subunit_width());
	}
}

// A chip-select width of 0 counts as the lane's own width.
TEST(MemoryUnitsDescriptor, ZeroChipSelectIsTheLaneWidth)
{
	dword_le const zero(1, ENDIANNESS_LITTLE, nullptr, 0x1000, 0x1fff, 0xfff, 0xffffffff, 0);
	dword_le const sixteen(1, ENDIANNESS_LITTLE, nullptr, 0x1000, 0x1fff, 0xfff, 0xffffffff, 16);
	EXPECT_EQ(rows_of(sixteen, 0xf), rows_of(zero, 0xf));
	// Guards the comparison above, which two empty lists would also pass.
	EXPECT_EQ(2U, rows_of(zero, 0xf).size());
}

TEST(MemoryUnitsDescriptor, UnknownKeyHasNoLanes)
{
	dword_le const descriptor(0, ENDIANNESS_LITTLE, nullptr, 0x1000, 0x1fff, 0xfff, 0xff, 8);
	// The valid key goes first, so the empty results below can't come from a lookup that finds
	// nothing at all.
	EXPECT_EQ(1U, descriptor.get_entries_for_key(0x1).size());
	// 0xf and 0xff both contain the valid bit 0x1 and still yield nothing: the lookup matches the
	// whole key, not a subset of its bits.
	for (u8 key : { 0x0, 0x2, 0xf, 0xff })
		EXPECT_TRUE(descriptor.get_entries_for_key(key).empty()) << int(key);
}

// a handler the descriptor only stores
class stored_handler : public handler_entry
{
public:
	stored_handler() : handler_entry(nullptr, 0) { }
	std::string name() const override { return "stored"; }
};

TEST(MemoryUnitsDescriptor, HandlerSwapsInPlace)
{
	// The test owns one reference to each handler from its creation and gives it back with unref
	// at the end.
	handler_entry *const r = new stored_handler;
	handler_entry *const w = new stored_handler;
	memory_units_descriptor<2, 0, ENDIANNESS_BIG> descriptor(0, ENDIANNESS_BIG, r, 0x1000, 0x1fff, 0xfff, 0xff, 8);
	EXPECT_EQ(r, descriptor.get_subunit_handler());
	descriptor.set_subunit_handler(w);
	EXPECT_EQ(w, descriptor.get_subunit_handler());
	EXPECT_EQ(0, descriptor.get_subunit_width());
	EXPECT_EQ(ENDIANNESS_BIG, descriptor.get_subunit_endian());
	// the descriptor takes no references
	EXPECT_EQ(1U, r->get_refcount());
	EXPECT_EQ(1U, w->get_refcount());
	r->unref();
	w->unref();
}

// One set bit is enough to make a lane active. 0x00010000 counts as byte lane 2 or as word lane 1,
// 0x0000ff00 fills half a word and still counts 1, and 0x80000001 touches both words and counts 2.
TEST(MemoryUnitsDescriptor, ActiveLanes)
{
	struct lanes_case
	{
		u32 unitmask;
		u8 width;
		int lanes;
	};
	static constexpr lanes_case dword_cases[] = {
		{ 0xffffffff, 0, 4 }, { 0xffffffff, 1, 2 }, { 0x000000ff, 0, 1 }, { 0x00ffffff, 0, 3 }, { 0x00000000, 0, 0 },
		{ 0x00010000, 0, 1 }, { 0x00010000, 1, 1 }, { 0x80000001, 1, 2 }, { 0x0000ff00, 1, 1 }, { 0xff00ff00, 0, 2 },
	};
	for (const lanes_case &c : dword_cases)
		EXPECT_EQ(c.lanes, dword_le::active_lanes(c.unitmask, c.width)) << std::hex << c.unitmask << " width " << int(c.width);

	using qword_le = memory_units_descriptor<3, 0, ENDIANNESS_LITTLE>;
	EXPECT_EQ(8, qword_le::active_lanes(~u64(0), 0));
	EXPECT_EQ(4, qword_le::active_lanes(~u64(0), 1));
	EXPECT_EQ(2, qword_le::active_lanes(~u64(0), 2));
	EXPECT_EQ(1, qword_le::active_lanes(0xffffffff00000000U, 2));
	// Bytes 1, 3, 5 and 7 come from the first constant and byte 0 from the second, which makes
	// five.
	EXPECT_EQ(5, qword_le::active_lanes(0xff00ff00ff00ff00U | 0xffU, 0));
	EXPECT_EQ(2, (memory_units_descriptor<1, 0, ENDIANNESS_BIG>::active_lanes(0xffff, 0)));
}

// Big-endian buses count offsets from the most significant lane; wider buses
// have more lanes. The first and last words of a range that starts or ends
// inside a word keep the offsets of a whole word.
TEST(MemoryUnitsDescriptor, OtherShapes)
{
	{
		SCOPED_TRACE("bytes on a 16-bit big-endian bus");
		memory_units_descriptor<1, 0, ENDIANNESS_BIG> const d(0, ENDIANNESS_BIG, nullptr, 0x1001, 0x1ffe, 0xfff, 0xffff, 8);
		EXPECT_EQ(0x1001U, d.get_handler_start());
		EXPECT_EQ(0xfffU, d.get_handler_mask());
		// the odd start address is the low lane, the even end address the high one
		EXPECT_EQ((std::array<u8, 4>{ 0x3, 0x1, 0x2, 0x0 }), unit_keys_of(d));
		// Rows run from the low lane up on either endianness. Only the offset shows the byte
		// order: the lane at shift 0 has offset 1.
		EXPECT_EQ((std::vector<lane_row>{ { 0xff, 0xff, 0, 0, 1 }, { 0xff00, 0xff00, 0, 8, 0 } }), rows_of(d, 0x3));
		EXPECT_EQ((std::vector<lane_row>{ { 0xff, 0xff, 0, 0, 1 } }), rows_of(d, 0x1));
		EXPECT_EQ((std::vector<lane_row>{ { 0xff00, 0xff00, 0, 8, 0 } }), rows_of(d, 0x2));
	}
	{
		SCOPED_TRACE("bytes on the low lane of a 16-bit big-endian bus");
		memory_units_descriptor<1, 0, ENDIANNESS_BIG> const d(0, ENDIANNESS_BIG, nullptr, 0x1000, 0x1fff, 0xfff, 0x00ff, 8);
		// One active byte out of two gives 0x1000 / 2 = 0x800. As the only active lane it has
		// offset 0, although it is the odd byte of the bus word.
		EXPECT_EQ(0x800U, d.get_handler_start());
		EXPECT_EQ((std::vector<lane_row>{ { 0xff, 0xff, 1, 0, 0 } }), rows_of(d, 0x1));
	}
	{
		SCOPED_TRACE("bytes on a 16-bit word-addressed bus");
		memory_units_descriptor<1, -1, ENDIANNESS_LITTLE> const d(0, ENDIANNESS_LITTLE, nullptr, 0x100, 0x1ff, 0xff, 0xffff, 8);
		// One bus address covers two bytes, so 0x100 becomes 0x200 and the mask 0xff widens to
		// 0x1ff.
		EXPECT_EQ(0x200U, d.get_handler_start());
		EXPECT_EQ(0x1ffU, d.get_handler_mask());
		EXPECT_EQ((std::array<u8, 4>{ 0x3, 0x3, 0x3, 0x3 }), unit_keys_of(d));
		EXPECT_EQ((std::vector<lane_row>{ { 0xff, 0xff, -1, 0, 0 }, { 0xff00, 0xff00, -1, 8, 1 } }), rows_of(d, 0x3));
	}
	{
		SCOPED_TRACE("words on a 64-bit little-endian bus");
		memory_units_descriptor<3, 0, ENDIANNESS_LITTLE> const d(1, ENDIANNESS_LITTLE, nullptr, 0x1002, 0x1fff, 0xfff, ~u64(0), 16);
		// 0x1002 >> 1 is 0x801. The word starts at 0x1000 >> 1 = 0x800 and its first remaining
		// lane has offset 1, which gives 0x801 again; offsets renumbered from 0 would not meet the
		// handler's start.
		EXPECT_EQ(0x801U, d.get_handler_start());
		EXPECT_EQ(0x7ffU, d.get_handler_mask());
		EXPECT_EQ((std::array<u8, 4>{ 0xff, 0xfc, 0xff, 0xfc }), unit_keys_of(d));
		EXPECT_EQ((std::vector<lane_row>{
				{ 0xffff0000, 0xffff0000, 1, 16, 1 }, { 0xffff00000000, 0xffff00000000, 1, 32, 2 }, { 0xffff000000000000, 0xffff000000000000, 1, 48, 3 } }),
				rows_of(d, 0xfc));
	}
	{
		SCOPED_TRACE("double words on a 64-bit big-endian bus");
		memory_units_descriptor<3, 0, ENDIANNESS_BIG> const d(2, ENDIANNESS_BIG, nullptr, 0x1000, 0x1fff, 0xfff, ~u64(0), 32);
		EXPECT_EQ(0x400U, d.get_handler_start());
		EXPECT_EQ((std::vector<lane_row>{ { 0xffffffff, 0xffffffff, 2, 0, 1 }, { 0xffffffff00000000, 0xffffffff00000000, 2, 32, 0 } }), rows_of(d, 0xff));
	}
	{
		SCOPED_TRACE("a word on the third lane of a 64-bit big-endian bus");
		memory_units_descriptor<3, 0, ENDIANNESS_BIG> const d(1, ENDIANNESS_BIG, nullptr, 0x1000, 0x1fff, 0xfff, 0x0000ffff00000000U, 16);
		// One active word in eight bytes means a shift of 3: 0x1000 >> 3 = 0x200. The key 0x30
		// stands for bytes 4 and 5, counted from the low end.
		EXPECT_EQ(0x200U, d.get_handler_start());
		EXPECT_EQ(0x1ffU, d.get_handler_mask());
		EXPECT_EQ((std::vector<lane_row>{ { 0xffff00000000, 0xffff00000000, 3, 32, 0 } }), rows_of(d, 0x30));
	}
	{
		SCOPED_TRACE("bytes on a 64-bit double-word-addressed bus");
		memory_units_descriptor<3, -1, ENDIANNESS_BIG> const d(0, ENDIANNESS_BIG, nullptr, 0x100, 0x1ff, 0xff, ~u64(0), 8);
		EXPECT_EQ(0x200U, d.get_handler_start());
		EXPECT_EQ(0x1ffU, d.get_handler_mask());
		std::vector<lane_row> const rows = rows_of(d, 0xff);
		// An assertion, because the loop below indexes eight rows and must not run on a shorter
		// list.
		ASSERT_EQ(8U, rows.size());
		for (int lane = 0; lane != 8; ++lane)
		{
			EXPECT_EQ(-1, rows[lane].address_shift);
			EXPECT_EQ(8 * lane, rows[lane].lane_shift);
			// Lane 0 is the least significant byte and sits last in a big-endian word, so it has
			// offset 7 and lane 7 has offset 0.
			EXPECT_EQ(7 - lane, rows[lane].address_offset);
		}
	}
}

} // anonymous namespace
