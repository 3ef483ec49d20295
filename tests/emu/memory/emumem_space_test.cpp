// The address space of one bus shape: fresh trees, the accessors and the
// accessor table against a byte model over all 24 shapes, the native
// accesses behind each accessor, and the installers of defaults, memory,
// banks, ports and taps.
#include "memory_space_model.h"
#include "memory_test_support.h"

#include "emucore.h"
#include "ioport_test_support.h"
#include "machine/machine.h"
#include "memory/emumem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using emu_test::mini_machine;
using memory_test::bus_model;
using memory_test::bus_shape;
using memory_test::cpu;
using memory_test::fatal_text;
using memory_test::machine_of;
using memory_test::program;
using memory_test::space_of;

// a machine with one allocated program space, not yet initialised
struct space_fixture
{
	explicit space_fixture(u8 width = 32, s8 shift = 0, u8 addrwidth = 16, endianness_t endian = ENDIANNESS_LITTLE)
		: m(machine_of(program(width, shift, nullptr, addrwidth, endian)))
	{
		// The space comes into being with this call, so it has to run before the first use of
		// space(), including the notifier registration on the next line. Changes made during
		// allocation are therefore not recorded.
		m.machine().memory().allocate(cpu(m));
		notifier = space().add_change_notifier([this] (read_or_write mode) { notified.push_back(u32(mode)); });
	}

	address_space &space() { return space_of(m); }

	// dump_maps fills both directions at once, so the write rows are built and dropped here. The
	// rows point at the live handlers, and the refcount tests rely on the dump adding no reference
	// of its own. Fetch a new map after changing the space instead of reusing old rows.
	std::vector<memory_entry> read_map()
	{
		std::vector<memory_entry> r, w;
		space().dump_maps(r, w);
		return r;
	}

	std::vector<memory_entry> write_map()
	{
		std::vector<memory_entry> r, w;
		space().dump_maps(r, w);
		return w;
	}

	mini_machine m;
	int notifier;
	// One value per notification, in order: 1 for READ, 2 for WRITE, 3 for READWRITE. Tests clear
	// it when they want to see the effect of a single later call.
	std::vector<u32> notified;
};

// Flattens a map into one string so that a whole layout can be compared in a single expectation.
// Bounds are hexadecimal and inclusive, and every row ends in "; ", so expected strings need that
// trailing separator too.
std::string rows_text(const std::vector<memory_entry> &rows)
{
	std::string result;
	for (const memory_entry &row : rows)
		result += util::string_format("%x-%x %s; ", row.start, row.end, row.entry->name());
	return result;
}

} // anonymous namespace


//**************************************************************************
//  FRESH SPACES
//**************************************************************************

TEST(AddressSpaceShapes, FreshSpaceIsUnmappedEverywhere)
{
	for (const bus_shape &shape : memory_test::all_bus_shapes())
	{
		SCOPED_TRACE(shape.text());
		// shape.width is the base-2 logarithm of the bus width in bytes, so 8 << 2 gives a 32-bit
		// bus. Twenty address bits put the last address at fffff for each shape, whatever its
		// shift.
		space_fixture f(u8(8 << shape.width), s8(shape.shift), 20, shape.endian);
		address_space &space = f.space();
		EXPECT_EQ("0-fffff unmapped; ", rows_text(f.read_map()));
		EXPECT_EQ("0-fffff unmapped; ", rows_text(f.write_map()));
		EXPECT_EQ("unmapped", space.get_handler_string(read_or_write::READ, 0x1234));
		EXPECT_EQ("unmapped", space.get_handler_string(read_or_write::WRITE, 0x1234));
		EXPECT_EQ(nullptr, space.get_read_ptr(0x40));
		EXPECT_EQ(nullptr, space.get_write_ptr(0x40));
		// An odd address with a qword makes the access split on the narrower buses and straddle
		// units on the widest, so the unmapped handler is also reached through the splitting
		// paths.
		EXPECT_EQ(0U, space.read_qword_unaligned(0x43));
		space.write_qword_unaligned(0x43, ~u64(0));
		space.validate_reference_counts();
		// Plain reads, writes and dumps must not count as map changes.
		EXPECT_TRUE(f.notified.empty());
	}
}

TEST(AddressSpaceShapes, RootSizeFollowsTheAddressWidth)
{
	struct root_case
	{
		u8 width;
		u8 addrwidth;
		u32 unmapped_references; // every root slot and the space
	};
	// The expected count is the number of root slots plus one. With more than 14 address bits the
	// root decodes only those above bit 13: 32 bits give 2^18 slots, so 262145, and 16 bits give
	// 4, so 5. With 14 or fewer it decodes everything above the bits that select a byte inside the
	// bus word: on a 32-bit bus 14 bits leave 12, so 4097. When nothing is left, as with 2 or 1
	// address bits, one slot remains and the count is 2.
	static const root_case cases[] = {
		{ 32, 32, 262145 },
		{ 32, 14, 4097 },
		{ 32, 2, 2 },
		{ 32, 1, 2 },
		{ 8, 16, 5 },
		{ 64, 1, 2 },
	};
	for (const root_case &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.width) + " bits, " + std::to_string(c.addrwidth) + " address bits");
		space_fixture f(c.width, 0, c.addrwidth);
		std::vector<memory_entry> const rows = f.read_map();
		// A single row means that one shared handler fills the whole tree, so its refcount can
		// stand for the number of slots.
		ASSERT_EQ(1U, rows.size());
		EXPECT_EQ(c.unmapped_references, rows[0].entry->get_refcount());
		EXPECT_EQ(c.unmapped_references, f.write_map()[0].entry->get_refcount());
	}
}


//**************************************************************************
//  ACCESSORS
//**************************************************************************

namespace {

// One way of reading the space, reduced to a common signature so the test can loop over direct
// calls and table calls alike. width is the base-2 logarithm of the size in bytes, 0 for a byte up
// to 3 for a qword, and aligned tells the model which addressing rule to apply.
struct read_accessor
{
	const char *name;
	int width;
	bool aligned;
	std::function<u64 (address_space &, const data_accessors &, offs_t)> call;
};

// Write counterpart of read_accessor. The last argument of call is the mask, which entries with
// masked set to false ignore. For those the test passes the model a full mask, so the flag must
// match what the lambda really does.
struct write_accessor
{
	const char *name;
	int width;
	bool aligned;
	bool masked;
	std::function<void (address_space &, const data_accessors &, offs_t, u64, u64)> call;
};

const std::vector<read_accessor> &read_accessors()
{
	// The masked variants are given a full mask here, so they must return the same value as their
	// unmasked partners and one expected value serves both. Partial read masks are covered by the
	// native access test further down.
	static const std::vector<read_accessor> list = {
		{ "read_byte", 0, true, [] (address_space &s, const data_accessors &, offs_t a) { return s.read_byte(a); } },
		{ "read_word", 1, true, [] (address_space &s, const data_accessors &, offs_t a) { return s.read_word(a); } },
		{ "read_word masked", 1, true, [] (address_space &s, const data_accessors &, offs_t a) { return s.read_word(a, 0xffff); } },
		{ "read_word_unaligned", 1, false, [] (address_space &s, const data_accessors &, offs_t a) { return s.read_word_unaligned(a); } },
		{ "read_word_unaligned masked", 1, false, [] (address_space &s, const data_accessors &, offs_t a) { return s.read_word_unaligned(a, 0xffff); } },
		{ "read_dword", 2, true, [] (address_space &s, const data_accessors &, offs_t a) { return s.read_dword(a); } },
		{ "read_dword masked", 2, true, [] (address_space &s, const data_accessors &, offs_t a) { return s.read_dword(a, 0xffffffff); } },
		{ "read_dword_unaligned", 2, false, [] (address_space &s, const data_accessors &, offs_t a) { return s.read_dword_unaligned(a); } },
		{ "read_dword_unaligned masked", 2, false, [] (address_space &s, const data_accessors &, offs_t a) { return s.read_dword_unaligned(a, 0xffffffff); } },
		{ "read_qword", 3, true, [] (address_space &s, const data_accessors &, offs_t a) { return s.read_qword(a); } },
		{ "read_qword masked", 3, true, [] (address_space &s, const data_accessors &, offs_t a) { return s.read_qword(a, ~u64(0)); } },
		{ "read_qword_unaligned", 3, false, [] (address_space &s, const data_accessors &, offs_t a) { return s.read_qword_unaligned(a); } },
		{ "read_qword_unaligned masked", 3, false, [] (address_space &s, const data_accessors &, offs_t a) { return s.read_qword_unaligned(a, ~u64(0)); } },
		{ "table read_byte", 0, true, [] (address_space &s, const data_accessors &t, offs_t a) { return t.read_byte(s, a); } },
		{ "table read_word", 1, true, [] (address_space &s, const data_accessors &t, offs_t a) { return t.read_word(s, a); } },
		{ "table read_word_masked", 1, true, [] (address_space &s, const data_accessors &t, offs_t a) { return t.read_word_masked(s, a, 0xffff); } },
		{ "table read_dword", 2, true, [] (address_space &s, const data_accessors &t, offs_t a) { return t.read_dword(s, a); } },
		{ "table read_dword_masked", 2, true, [] (address_space &s, const data_accessors &t, offs_t a) { return t.read_dword_masked(s, a, 0xffffffff); } },
		{ "table read_qword", 3, true, [] (address_space &s, const data_accessors &t, offs_t a) { return t.read_qword(s, a); } },
		{ "table read_qword_masked", 3, true, [] (address_space &s, const data_accessors &t, offs_t a) { return t.read_qword_masked(s, a, ~u64(0)); } },
	};
	return list;
}

const std::vector<write_accessor> &write_accessors()
{
	// Data and mask travel as u64 and are cut down to the accessor's own width inside each lambda.
	// Unlike the reads, masked writes pass on the mask they are given, so partial masks are
	// exercised.
	static const std::vector<write_accessor> list = {
		{ "write_byte", 0, true, false, [] (address_space &s, const data_accessors &, offs_t a, u64 d, u64) { s.write_byte(a, u8(d)); } },
		{ "write_word", 1, true, false, [] (address_space &s, const data_accessors &, offs_t a, u64 d, u64) { s.write_word(a, u16(d)); } },
		{ "write_word masked", 1, true, true, [] (address_space &s, const data_accessors &, offs_t a, u64 d, u64 m) { s.write_word(a, u16(d), u16(m)); } },
		{ "write_word_unaligned", 1, false, false, [] (address_space &s, const data_accessors &, offs_t a, u64 d, u64) { s.write_word_unaligned(a, u16(d)); } },
		{ "write_word_unaligned masked", 1, false, true, [] (address_space &s, const data_accessors &, offs_t a, u64 d, u64 m) { s.write_word_unaligned(a, u16(d), u16(m)); } },
		{ "write_dword", 2, true, false, [] (address_space &s, const data_accessors &, offs_t a, u64 d, u64) { s.write_dword(a, u32(d)); } },
		{ "write_dword masked", 2, true, true, [] (address_space &s, const data_accessors &, offs_t a, u64 d, u64 m) { s.write_dword(a, u32(d), u32(m)); } },
		{ "write_dword_unaligned", 2, false, false, [] (address_space &s, const data_accessors &, offs_t a, u64 d, u64) { s.write_dword_unaligned(a, u32(d)); } },
		{ "write_dword_unaligned masked", 2, false, true, [] (address_space &s, const data_accessors &, offs_t a, u64 d, u64 m) { s.write_dword_unaligned(a, u32(d), u32(m)); } },
		{ "write_qword", 3, true, false, [] (address_space &s, const data_accessors &, offs_t a, u64 d, u64) { s.write_qword(a, d); } },
		{ "write_qword masked", 3, true, true, [] (address_space &s, const data_accessors &, offs_t a, u64 d, u64 m) { s.write_qword(a, d, m); } },
		{ "write_qword_unaligned", 3, false, false, [] (address_space &s, const data_accessors &, offs_t a, u64 d, u64) { s.write_qword_unaligned(a, d); } },
		{ "write_qword_unaligned masked", 3, false, true, [] (address_space &s, const data_accessors &, offs_t a, u64 d, u64 m) { s.write_qword_unaligned(a, d, m); } },
		{ "table write_byte", 0, true, false, [] (address_space &s, const data_accessors &t, offs_t a, u64 d, u64) { t.write_byte(s, a, u8(d)); } },
		{ "table write_word", 1, true, false, [] (address_space &s, const data_accessors &t, offs_t a, u64 d, u64) { t.write_word(s, a, u16(d)); } },
		{ "table write_word_masked", 1, true, true, [] (address_space &s, const data_accessors &t, offs_t a, u64 d, u64 m) { t.write_word_masked(s, a, u16(d), u16(m)); } },
		{ "table write_dword", 2, true, false, [] (address_space &s, const data_accessors &t, offs_t a, u64 d, u64) { t.write_dword(s, a, u32(d)); } },
		{ "table write_dword_masked", 2, true, true, [] (address_space &s, const data_accessors &t, offs_t a, u64 d, u64 m) { t.write_dword_masked(s, a, u32(d), u32(m)); } },
		// the table's qword writes split unaligned, unlike its qword reads
		{ "table write_qword", 3, false, false, [] (address_space &s, const data_accessors &t, offs_t a, u64 d, u64) { t.write_qword(s, a, d); } },
		{ "table write_qword_masked", 3, false, true, [] (address_space &s, const data_accessors &t, offs_t a, u64 d, u64 m) { t.write_qword_masked(s, a, d, m); } },
	};
	return list;
}

// Gives the mask covering an access of the given size code: width 1 yields (1 << 16) - 1 = 0xffff.
// Width 3 has its own branch because shifting a 64-bit value by 64 is undefined in C++.
u64 width_mask(int width)
{
	return (width == 3) ? ~u64(0) : ((u64(1) << (8 << width)) - 1);
}

} // anonymous namespace

TEST(AddressSpaceAccessors, EveryAccessorAgreesWithAByteModel)
{
	// The fixed seed gives the same data on each run, so a failure can be reproduced.
	std::mt19937 random(20260101);
	for (const bus_shape &shape : memory_test::all_bus_shapes())
	{
		SCOPED_TRACE(shape.text());
		space_fixture f(u8(8 << shape.width), s8(shape.shift), 16, shape.endian);
		address_space &space = f.space();
		// The model's own buffer becomes the RAM of the space. Reads can then be compared with
		// what the model computes from the same bytes, and writes through the space show up
		// directly in model.memory(). This works only while the buffer stays where it is.
		bus_model model(shape, 256);
		// The end address is inclusive, hence address_of(bytes) - 1. Going through address_of
		// keeps the range right for shifted shapes, where one address does not stand for one byte.
		space.install_ram_generic(0, model.address_of(model.bytes()) - 1, 0, read_or_write::READWRITE, model.data());
		data_accessors table;
		space.accessors(table);

		// Starting between bytes 16 and 47 leaves mapped memory on both sides. An unaligned qword
		// from byte 47 ends at byte 54, far from the end of the 256, so splits never run into
		// unmapped space.
		for (u64 byte = 16; byte < 48; byte += model.byte_step())
		{
			offs_t const address = model.address_of(byte);
			for (const read_accessor &r : read_accessors())
			{
				// New contents before each accessor keep a value left from the previous one from
				// matching by accident.
				model.randomise(random);
				u64 const expected = model.read(address, r.width, r.aligned);
				EXPECT_EQ(expected, r.call(space, table, address)) << r.name << " at " << address;
				// bits above the global mask are dropped first
				EXPECT_EQ(expected, r.call(space, table, address | 0xff0000)) << r.name << " at " << address << " above the mask";
			}
			for (const write_accessor &w : write_accessors())
			{
				model.randomise(random);
				u64 const data = (u64(random()) << 32) | random();
				// Masked accessors get an arbitrary bit mask, not just whole bytes, trimmed to
				// their width. The others get the full mask, which is what an unmasked write
				// amounts to.
				u64 const mask = w.masked ? ((u64(random()) << 32) | random()) & width_mask(w.width) : width_mask(w.width);
				// The copy has to be taken before the call, since the space writes into the
				// model's buffer. Comparing the whole memory afterwards also catches bytes changed
				// outside the intended access.
				bus_model expected = model;
				expected.write(address, w.width, w.aligned, data, mask);
				w.call(space, table, address, data & width_mask(w.width), mask);
				EXPECT_EQ(expected.memory(), model.memory()) << w.name << " at " << address;
			}
		}
	}
}

namespace {

// A 32-bit space with a device over 0x1000-0x1fff that records every native
// access and answers from three fixed words.
struct recording_fixture : space_fixture
{
	// One call into the device: the bus word's address and the mask of the bits asked for. The
	// defaulted comparison lets whole vectors of accesses be checked for content and order.
	struct access
	{
		offs_t address;
		u32 mask;
		bool operator==(const access &) const = default;
	};

	explicit recording_fixture(endianness_t endian) : space_fixture(32, 0, 16, endian)
	{
		read32_space_offset_mask_delegate reader(cpu(m));
		reader.set([this] (address_space &, offs_t offset, u32 mask) -> u32
		{
			// The handler receives its offset in bus words from the start of the installed range,
			// not in bytes. Offset 2 is turned back into 0x1000 + 4 * 2 = 0x1008, the form the
			// expectations use.
			accesses.push_back(access{ 0x1000 + 4 * offset, mask });
			// Offsets past the three words answer 0, which keeps the array index in range over the
			// rest of the 4 KiB window.
			return (offset < 3) ? words[offset] : 0;
		}, "recorder");
		space().install_read_handler(0x1000, 0x1fff, 0, 0, 0, reader);
	}

	// Every byte is different, so a result shows which byte lanes it came from. In little endian
	// the bytes from 0x1000 upwards run 11, 22, 33 and so on up to cc; in big endian each word is
	// read from its top byte, so 0x1000 holds 44.
	u32 words[3] = { 0x44332211, 0x88776655, 0xccbbaa99 };
	std::vector<access> accesses;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// recording_fixture. It makes a mismatch print as address and mask instead of raw bytes.
void PrintTo(const recording_fixture::access &a, std::ostream *os)
{
	*os << util::string_format("{%x, %08x}", a.address, a.mask);
}

} // anonymous namespace

TEST(AddressSpaceAccessors, NativeAccessesBehindEachAccessor)
{
	using access = recording_fixture::access;
	struct access_case
	{
		const char *what;
		std::function<u64 (address_space &)> call;
		std::vector<access> little;
		u64 little_value;
		std::vector<access> big;
		u64 big_value;
	};
	// Worked example for the qword at 0x1002, little endian. The first word gives its upper half,
	// 0x4433, and the second gives 0x88776655 shifted up by 16. The aligned read stops there with
	// the top 16 bits zero. The unaligned read fetches 0x1008 as well and puts its low half,
	// 0xaa99, on top. In big endian the first word supplies the most significant part, so the gap
	// appears at the bottom instead.
	const access_case cases[] = {
		{ "read_byte(0x1003)", [] (address_space &s) { return s.read_byte(0x1003); },
				{ { 0x1000, 0xff000000 } }, 0x44, { { 0x1000, 0x000000ff } }, 0x11 },
		{ "read_word(0x1001) reads as read_word(0x1000)", [] (address_space &s) { return s.read_word(0x1001); },
				{ { 0x1000, 0x0000ffff } }, 0x2211, { { 0x1000, 0xffff0000 } }, 0x4433 },
		{ "read_word_unaligned(0x1003)", [] (address_space &s) { return s.read_word_unaligned(0x1003); },
				{ { 0x1000, 0xff000000 }, { 0x1004, 0x000000ff } }, 0x5544, { { 0x1000, 0x000000ff }, { 0x1004, 0xff000000 } }, 0x1188 },
		{ "read_dword_unaligned at a bus word", [] (address_space &s) { return s.read_dword_unaligned(0x1004); },
				{ { 0x1004, 0xffffffff } }, 0x88776655, { { 0x1004, 0xffffffff } }, 0x88776655 },
		{ "read_qword(0x1004)", [] (address_space &s) { return s.read_qword(0x1004); },
				{ { 0x1004, 0xffffffff }, { 0x1008, 0xffffffff } }, 0xccbbaa9988776655, { { 0x1004, 0xffffffff }, { 0x1008, 0xffffffff } }, 0x88776655ccbbaa99 },
		{ "read_qword(0x1002) stays in two words", [] (address_space &s) { return s.read_qword(0x1002); },
				{ { 0x1000, 0xffff0000 }, { 0x1004, 0xffffffff } }, 0x0000887766554433, { { 0x1000, 0x0000ffff }, { 0x1004, 0xffffffff } }, 0x2211887766550000 },
		{ "read_qword_unaligned(0x1002) takes a third", [] (address_space &s) { return s.read_qword_unaligned(0x1002); },
				{ { 0x1000, 0xffff0000 }, { 0x1004, 0xffffffff }, { 0x1008, 0x0000ffff } }, 0xaa99887766554433,
				{ { 0x1000, 0x0000ffff }, { 0x1004, 0xffffffff }, { 0x1008, 0xffff0000 } }, 0x221188776655ccbb },
		{ "a single access is made even with an empty mask", [] (address_space &s) { return s.read_dword(0x1000, 0); },
				{ { 0x1000, 0 } }, 0x44332211, { { 0x1000, 0 } }, 0x44332211 },
		{ "a split access skips a unit its mask leaves out", [] (address_space &s) { return s.read_dword_unaligned(0x1002, 0x0000ffff); },
				{ { 0x1000, 0xffff0000 } }, 0x4433, { { 0x1004, 0xffff0000 } }, 0x8877 },
		{ "the global mask folds the address first", [] (address_space &s) { return s.read_dword(0x31004); },
				{ { 0x1004, 0xffffffff } }, 0x88776655, { { 0x1004, 0xffffffff } }, 0x88776655 },
	};
	for (endianness_t endian : { ENDIANNESS_LITTLE, ENDIANNESS_BIG })
	{
		recording_fixture f(endian);
		for (const access_case &c : cases)
		{
			// The endianness constant is used as a flag here and below: zero is little, anything
			// else is big.
			SCOPED_TRACE(std::string(c.what) + (endian ? " big" : " little"));
			// The cases share one fixture, so accesses left over from the case before have to be
			// dropped first.
			f.accesses.clear();
			u64 const value = c.call(f.space());
			EXPECT_EQ(endian ? c.big : c.little, f.accesses);
			EXPECT_EQ(endian ? c.big_value : c.little_value, value);
		}
	}
}

TEST(AddressSpaceAccessors, TableQwordWriteSplitsUnalignedAndLosesTheTopOnReadBack)
{
	space_fixture f;
	std::vector<u32> ram(16, 0);
	f.space().install_ram_generic(0, 0x3f, 0, read_or_write::READWRITE, ram.data());
	data_accessors table;
	f.space().accessors(table);

	table.write_qword(f.space(), 0x12, 0x1122334455667788);
	// Address 0x12 is two bytes into ram[4]. The low 0x7788 therefore lands in the upper half of
	// that word, 0x33445566 fills ram[5], and the remaining 0x1122 goes to the lower half of
	// ram[6].
	EXPECT_EQ((std::vector<u32>{ 0x77880000, 0x33445566, 0x1122 }), std::vector<u32>(ram.begin() + 4, ram.begin() + 7));
	// The table read touches only ram[4] and ram[5], so it returns 48 bits and the 0x1122 in
	// ram[6] is missing. The unaligned accessor fetches the third word and restores the full
	// value.
	EXPECT_EQ(0x0000334455667788U, table.read_qword(f.space(), 0x12));
	EXPECT_EQ(0x1122334455667788U, f.space().read_qword_unaligned(0x12));
}


//**************************************************************************
//  INSTALLERS
//**************************************************************************

TEST(AddressSpaceInstallers, QuietUnmapIsNopLoudUnmapLogs)
{
	space_fixture f;
	address_space &space = f.space();
	// The last argument selects quiet. Each direction keeps its own tree, so unmapping reads
	// leaves the write side as it was.
	space.unmap_generic(0x1000, 0x1fff, 0, read_or_write::READ, true);
	EXPECT_EQ("nop", space.get_handler_string(read_or_write::READ, 0x1000));
	EXPECT_EQ("unmapped", space.get_handler_string(read_or_write::WRITE, 0x1000));
	space.unmap_generic(0x1000, 0x1fff, 0, read_or_write::READWRITE, true);
	EXPECT_EQ("nop", space.get_handler_string(read_or_write::WRITE, 0x1ffc));
	space.unmap_generic(0x1000, 0x1fff, 0, read_or_write::READ, false);
	EXPECT_EQ("unmapped", space.get_handler_string(read_or_write::READ, 0x1000));
	EXPECT_EQ("nop", space.get_handler_string(read_or_write::WRITE, 0x1000));
	// One notification for each of the three calls above, carrying the direction that was passed:
	// READ, READWRITE, READ.
	EXPECT_EQ((std::vector<u32>{ 1, 3, 1 }), f.notified);
	EXPECT_EQ(0U, space.read_dword(0x1000));
	space.validate_reference_counts();

	// On a 32-bit bus a range must start on a multiple of four. 0x1001 has bit 0 set, so the call
	// ends in a fatal error that suggests the address with its low bits cleared.
	EXPECT_EQ("unmap_generic: In range 1001-1fff mirror 0, start address has low bits set, did you mean 1000 ?\n",
			fatal_text([&] { space.unmap_generic(0x1001, 0x1fff, 0, read_or_write::READ, true); }));
}

TEST(AddressSpaceInstallers, RamGetsItsPointerAndMirrors)
{
	space_fixture f;
	address_space &space = f.space();
	std::vector<u32> ram(0x400, 0);
	// Mirror bit 0x4000 makes the same 0x400 words answer at 0x1000 and again at 0x5000. Both rows
	// in the map name memory@1000, and the install still sends only one notification.
	space.install_ram_generic(0x1000, 0x1fff, 0x4000, read_or_write::READWRITE, ram.data());
	EXPECT_EQ((std::vector<u32>{ 3 }), f.notified);
	EXPECT_EQ("0-fff unmapped; 1000-1fff memory@1000; 2000-4fff unmapped; 5000-5fff memory@1000; 6000-ffff unmapped; ", rows_text(f.read_map()));

	// The mirror bit is removed before the offset is formed: 0x5008 becomes 0x1008, which is 8
	// bytes into the range and so ram[2].
	space.write_dword(0x5008, 0xdeadbeef);
	EXPECT_EQ(0xdeadbeefU, ram[2]);
	EXPECT_EQ(0xdeadbeefU, space.read_dword(0x1008));
	EXPECT_EQ(static_cast<void *>(&ram[2]), space.get_read_ptr(0x1008));
	EXPECT_EQ(static_cast<void *>(&ram[3]), space.get_write_ptr(0x500c));
	EXPECT_EQ(nullptr, space.get_read_ptr(0x2000));
	space.validate_reference_counts();
}

TEST(AddressSpaceInstallers, DeferredRamWaitsForItsBankWithOneMoreReference)
{
	// one root slot: the leaf holds the slot's reference and the waiting one
	space_fixture f(8, 0, 16);
	address_space &space = f.space();
	// With no base pointer the range is tied to a bank that find() can look up by its bounds. With
	// 16 address bits on an 8-bit bus each of the four root slots covers 0x4000 bytes, so this
	// range fills exactly one slot.
	space.install_ram_generic(0, 0x3fff, 0, read_or_write::READ, nullptr);
	std::vector<memory_entry> rows = f.read_map();
	ASSERT_EQ(2U, rows.size());
	EXPECT_EQ("memory@0", rows[0].entry->name());
	EXPECT_EQ(2U, rows[0].entry->get_refcount());
	space.validate_reference_counts();

	memory_bank *const bank = f.m.machine().memory().find(space, 0, 0x3fff);
	ASSERT_NE(nullptr, bank);
	std::vector<u8> memory(0x4000, 0);
	memory[0x123] = 0x5a;
	// Setting the base gives the waiting handler its memory and releases the extra reference,
	// taking the count from 2 to 1. Until then the range must not be read as RAM.
	bank->set_base(memory.data());
	EXPECT_EQ(1U, f.read_map()[0].entry->get_refcount());
	EXPECT_EQ(0x5a, space.read_byte(0x123));
	space.validate_reference_counts();
}

TEST(AddressSpaceInstallers, BanksByTagAndByObject)
{
	space_fixture f;
	address_space &space = f.space();
	space.install_bank_generic(0x1000, 0x1fff, 0, "", "wbank");
	EXPECT_EQ((std::vector<u32>{ 2 }), f.notified);
	EXPECT_EQ("unmapped", space.get_handler_string(read_or_write::READ, 0x1000));
	EXPECT_EQ("Bank ':wbank'", space.get_handler_string(read_or_write::WRITE, 0x1000));

	// The tag given to the space was resolved against the device's owner, here the root, so the
	// full tag is ":wbank" and not ":cpu:wbank".
	memory_bank *const bank = f.m.machine().memory().bank_find(":wbank");
	ASSERT_NE(nullptr, bank);
	// no entry yet: writes are dropped
	space.write_dword(0x1000, 1);
	std::vector<u32> a(0x400, 0), b(0x400, 0);
	// Configuring entry 0 is enough to make it active. The next write reaches a without a
	// set_entry call.
	bank->configure_entry(0, a.data());
	bank->configure_entry(1, b.data());
	space.write_dword(0x1004, 0x11111111);
	bank->set_entry(1);
	space.write_dword(0x1004, 0x22222222);
	EXPECT_EQ(0x11111111U, a[1]);
	EXPECT_EQ(0x22222222U, b[1]);
	EXPECT_EQ(static_cast<void *>(&b[1]), space.get_write_ptr(0x1004));

	f.notified.clear();
	// Passing the bank object shares its current selection. Entry 1 is still active, so reading
	// 0x2004, one word into the new range, finds the value written to b[1] through the write
	// range.
	space.install_bank_generic(0x2000, 0x2fff, 0, bank, nullptr);
	EXPECT_EQ((std::vector<u32>{ 1 }), f.notified);
	EXPECT_EQ(0x22222222U, space.read_dword(0x2004));
	space.validate_reference_counts();
}

TEST(AddressSpaceInstallers, PortsComeFromTheDeviceOwner)
{
	space_fixture f;
	address_space &space = f.space();
	running_machine &machine = f.m.machine();
	machine.ioport().ports().emplace(":in", emu_test::fixed_port(f.m.root(), ":in", 0x5a5a));
	machine.ioport().ports().emplace(":out", emu_test::fixed_port(f.m.root(), ":out"));

	EXPECT_EQ("Attempted to map non-existent port 'nothere' for read in space program of device ':cpu'\n",
			fatal_text([&] { space.install_readwrite_port(0x1000, 0x1003, 0, "nothere", ""); }));
	// The read port exists in this call and only the write port is missing, yet the checks below
	// find reads still unmapped. Both ports are looked up before either is installed, so a failed
	// call changes nothing.
	EXPECT_EQ("Attempted to map non-existent port 'nothere' for write in space program of device ':cpu'\n",
			fatal_text([&] { space.install_readwrite_port(0x1000, 0x1003, 0, "in", "nothere"); }));
	EXPECT_TRUE(f.notified.empty());
	EXPECT_EQ("unmapped", space.get_handler_string(read_or_write::READ, 0x1000));

	space.install_readwrite_port(0x1000, 0x1003, 0, "in", "out");
	EXPECT_EQ((std::vector<u32>{ 3 }), f.notified);
	EXPECT_EQ(":in", space.get_handler_string(read_or_write::READ, 0x1000));
	EXPECT_EQ(":out", space.get_handler_string(read_or_write::WRITE, 0x1000));
	// Only the bits in the mask reach the port: 0x12345678 under 0x0000ffff leaves 0x5678.
	space.write_dword(0x1000, 0x12345678, 0x0000ffff);
	EXPECT_EQ(0x5678U, machine.ioport().port(":out")->output_value());
	space.validate_reference_counts();
}

TEST(AddressSpaceInstallers, PortReadsOnceTheMachineRuns)
{
	mini_machine m = machine_of(program(16, 0, [] (address_map &map) { map(0x0000, 0x0001).portr("in"); }, 16));
	// A port named in a device's own address map is resolved against that device, hence ":cpu:in".
	// install_readwrite_port in the test above starts from the owner and finds ":in". The port has
	// to be registered before start() brings up the map that names it.
	m.machine().ioport().ports().emplace(":cpu:in", emu_test::fixed_port(m.root(), ":cpu:in", 0xbeef));
	m.start();
	emu_test::open_ports(m.machine());
	EXPECT_EQ(0xbeef, space_of(m).read_word(0x0000));
}

TEST(AddressSpaceInstallers, TapsWrapWhatIsThereAndLeaveAgain)
{
	space_fixture f;
	address_space &space = f.space();
	std::vector<u32> ram(0x400, 0);
	space.install_ram_generic(0x1000, 0x1fff, 0, read_or_write::READWRITE, ram.data());
	ram[1] = 100;
	f.notified.clear();

	std::vector<std::string> order;
	// The returned handler stands for a group of taps. Passing it to a later install adds that tap
	// to the group, and its remove() takes out the whole group.
	memory_passthrough_handler *const mph = space.install_read_tap(0x1000, 0x1007, 0, "plus",
			[&order] (offs_t, u32 &data, u32) { order.push_back("plus"); data += 1; });
	ASSERT_NE(nullptr, mph);
	EXPECT_EQ((std::vector<u32>{ 1 }), f.notified);
	EXPECT_EQ("0-fff unmapped; 1000-1007 (plus) memory@1000; 1008-1fff memory@1000; 2000-ffff unmapped; ", rows_text(f.read_map()));
	EXPECT_EQ(101U, space.read_dword(0x1004));

	// a second tap sits outside the first and sees what it left
	space.install_read_tap(0x1000, 0x1007, 0, "twice", [&order] (offs_t, u32 &data, u32) { order.push_back("twice"); data *= 2; }, mph);
	// The inner tap runs first: (100 + 1) * 2 = 202. The opposite order would give 201. The order
	// list holds "plus" twice because the earlier read also went through that tap.
	EXPECT_EQ(202U, space.read_dword(0x1004));
	EXPECT_EQ((std::vector<std::string>{ "plus", "plus", "twice" }), order);

	// No group is passed, so this pair gets a handler of its own and survives the removal of the
	// first group. The write tap changes the data before it reaches the RAM, so ram[0x200]
	// receives 0.
	memory_passthrough_handler *const writes = space.install_readwrite_tap(0x1800, 0x1803, 0, "clear",
			[] (offs_t, u32 &, u32) { }, [] (offs_t, u32 &data, u32) { data = 0; });
	EXPECT_NE(mph, writes);
	space.write_dword(0x1800, 0x1234);
	// The neighbouring word lies just outside the tapped range, at ram[0x201], and must keep the
	// value written.
	space.write_dword(0x1804, 0x1234);
	EXPECT_EQ(0U, ram[0x200]);
	EXPECT_EQ(0x1234U, ram[0x201]);
	space.validate_reference_counts();

	f.notified.clear();
	mph->remove();
	// The group held only read taps, but removal reports both directions.
	EXPECT_EQ((std::vector<u32>{ 3 }), f.notified);
	EXPECT_EQ(100U, space.read_dword(0x1004));
	// the ranges the taps cut stay cut
	EXPECT_EQ("0-fff unmapped; 1000-1007 memory@1000; 1008-17ff memory@1000; 1800-1803 (clear) memory@1000; 1804-1fff memory@1000; 2000-ffff unmapped; ",
			rows_text(f.read_map()));
	// With the write tap gone, the same store reaches the RAM unchanged.
	writes->remove();
	space.write_dword(0x1800, 0x1234);
	EXPECT_EQ(0x1234U, ram[0x200]);
	space.validate_reference_counts();

	// removing an empty group still tells both directions
	f.notified.clear();
	std::unordered_set<handler_entry *> none;
	space.remove_passthrough(none);
	EXPECT_EQ((std::vector<u32>{ 3 }), f.notified);
}

TEST(AddressSpaceInstallers, DeviceMapInstallsItsEntries)
{
	space_fixture f;
	address_space &space = f.space();
	// the device's map counts from the start of the range it is put on
	address_map_constructor map([] (address_map &m) { m(0x00, 0x7f).ram(); m(0x80, 0x83).nopr(); }, "window map");
	EXPECT_EQ("install_device_delegate: In range 101-1ff, start address has low bits set, did you mean 100 ?\n",
			fatal_text([&] { space.install_device_delegate(0x0101, 0x01ff, cpu(f.m), map); }));
	// Entry addresses are added to the start of the window: 0x00-0x7f lands on 0x100-0x17f and
	// 0x80-0x83 on 0x180-0x183. The second entry covers reads only, so writes there stay unmapped,
	// as does the rest of the window from 0x184 on.
	space.install_device_delegate(0x0100, 0x01ff, cpu(f.m), map);
	EXPECT_EQ("memory@100", space.get_handler_string(read_or_write::READ, 0x0100));
	EXPECT_EQ("memory@100", space.get_handler_string(read_or_write::WRITE, 0x017c));
	EXPECT_EQ("nop", space.get_handler_string(read_or_write::READ, 0x0180));
	EXPECT_EQ("unmapped", space.get_handler_string(read_or_write::WRITE, 0x0180));
	EXPECT_EQ("unmapped", space.get_handler_string(read_or_write::READ, 0x0184));
	space.validate_reference_counts();
}
