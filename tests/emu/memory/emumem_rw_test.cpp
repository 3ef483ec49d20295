// Splitting of mixed-width and unaligned accesses: every bus shape against a
// host model of memory as a byte array, and the worked cases one by one.
#include "memory/emumem_rw.h"

#include "memory/emumem.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {
namespace emumem_rw_checks {

// Carries the template arguments as a type, because typed tests are parameterised by types and not
// by values.
template <int W, int S, endianness_t E>
struct bus_shape
{
	static constexpr int width = W;
	static constexpr int shift = S;
	static constexpr endianness_t endian = E;
};

using all_shapes = ::testing::Types<
		bus_shape<0, 0, ENDIANNESS_LITTLE>, bus_shape<0, 1, ENDIANNESS_LITTLE>,
		bus_shape<1, -1, ENDIANNESS_LITTLE>, bus_shape<1, 0, ENDIANNESS_LITTLE>, bus_shape<1, 3, ENDIANNESS_LITTLE>,
		bus_shape<2, -2, ENDIANNESS_LITTLE>, bus_shape<2, -1, ENDIANNESS_LITTLE>, bus_shape<2, 0, ENDIANNESS_LITTLE>,
		bus_shape<3, -3, ENDIANNESS_LITTLE>, bus_shape<3, -2, ENDIANNESS_LITTLE>, bus_shape<3, -1, ENDIANNESS_LITTLE>,
		bus_shape<3, 0, ENDIANNESS_LITTLE>,
		bus_shape<0, 0, ENDIANNESS_BIG>, bus_shape<0, 1, ENDIANNESS_BIG>,
		bus_shape<1, -1, ENDIANNESS_BIG>, bus_shape<1, 0, ENDIANNESS_BIG>, bus_shape<1, 3, ENDIANNESS_BIG>,
		bus_shape<2, -2, ENDIANNESS_BIG>, bus_shape<2, -1, ENDIANNESS_BIG>, bus_shape<2, 0, ENDIANNESS_BIG>,
		bus_shape<3, -3, ENDIANNESS_BIG>, bus_shape<3, -2, ENDIANNESS_BIG>, bus_shape<3, -1, ENDIANNESS_BIG>,
		bus_shape<3, 0, ENDIANNESS_BIG>>;

class shape_names
{
public:
	template <typename T>
	static std::string GetName(int)
	{
		// Test names can't hold a minus sign, so a negative shift gets an "m": width 2, shift -1,
		// big-endian gives "32bit_shiftm1_be".
		return std::to_string(8 << T::width) + "bit_shift" + (T::shift < 0 ? "m" : "") + std::to_string(T::shift < 0 ? -T::shift : T::shift)
				+ (T::endian == ENDIANNESS_BIG ? "_be" : "_le");
	}
};

struct native_access
{
	offs_t address;
	// In the bit lanes of the native unit, not in those of the value that was asked for.
	u64 mask;
	bool operator==(const native_access &) const = default;
};

// Each entry starts with a space, and so does " none", so callers append the result directly after
// a word.
std::string describe(const std::vector<native_access> &accesses)
{
	std::string text;
	char buf[64];
	for (const native_access &access : accesses)
	{
		std::snprintf(buf, sizeof(buf), " (%x, %llx)", access.address, (unsigned long long)access.mask);
		text += buf;
	}
	return text.empty() ? " none" : text;
}

// A bus shape as plain values, for the host model.
struct geometry
{
	int width;          // log2 of the native bytes
	int shift;          // address shift
	bool big;

	u32 native_bytes() const { return 1U << width; }
	// With a positive shift several addresses name the same byte: at shift 3, 0x1008 to 0x100f are
	// all byte 0x201. With a negative shift one address covers several bytes and the result is the
	// first of them.
	offs_t byte_of(offs_t address) const { return shift >= 0 ? (address >> shift) : (address << -shift); }
	// Exact only for bytes that start an address; at a negative shift the lower bits are dropped.
	offs_t address_of(offs_t byte) const { return shift >= 0 ? (byte << shift) : (byte >> -shift); }
	// Distance in bus addresses between neighbouring native units: 16 bits at shift 3 give 2 << 3
	// = 16, 32 bits at shift -1 give 4 >> 1 = 2. A shift below -width would give 0 and leave the
	// address loop in check_shape without a pass.
	offs_t step() const { return shift >= 0 ? (native_bytes() << shift) : (native_bytes() >> -shift); }
};

// Converts between a value and its bytes in memory order, in either direction, since the swap is
// its own inverse. The memcpy calls around it take the first memory byte as the low bits, which
// holds on a little-endian host.
u64 swap_to(u64 value, u32 bytes, bool big)
{
	if (!big || bytes == 1)
		return value;
	value = __builtin_bswap64(value);
	// The 64-bit swap leaves the wanted bytes at the top: 0x1234 as two bytes becomes
	// 0x3412000000000000, and the shift by 48 brings it down to 0x3412.
	return value >> (64 - 8 * bytes);
}

// Memory of one bus as host bytes. Native units are loaded and stored with
// memcpy and a byte swap on big-endian buses; every call is recorded.
class host_bus
{
public:
	explicit host_bus(geometry shape) : m_shape(shape) { }

	// Room on both sides of the bytes an access reaches, so that a stray write shows up when whole
	// arrays are compared.
	static constexpr std::size_t SIZE = 64;
	std::array<u8, SIZE> bytes {};
	std::vector<native_access> accesses;
	// Stays set once a call arrives with an address that is not the start of a native unit.
	bool misaligned_call = false;

	// Returns the whole unit and uses the mask only for the record. Masked-off bytes of a unit
	// that was called therefore come back too, and access_model::expected_read counts on that.
	u64 read(offs_t address, u64 mask)
	{
		note(address, mask);
		return load(address);
	}

	void write(offs_t address, u64 data, u64 mask)
	{
		note(address, mask);
		// Only the masked bits change, so the handler side needs no help from the splitting to
		// keep the neighbouring lanes.
		store(address, (load(address) & ~mask) | (data & mask));
	}

private:
	u64 load(offs_t address) const
	{
		u64 value = 0;
		std::memcpy(&value, &bytes.at(m_shape.byte_of(address)), m_shape.native_bytes());
		return swap_to(value, m_shape.native_bytes(), m_shape.big);
	}

	void store(offs_t address, u64 value)
	{
		value = swap_to(value, m_shape.native_bytes(), m_shape.big);
		std::memcpy(&bytes.at(m_shape.byte_of(address)), &value, m_shape.native_bytes());
	}

	void note(offs_t address, u64 mask)
	{
		// Tested on the byte address, because bus addresses at a non-zero shift don't count bytes.
		if (m_shape.byte_of(address) % m_shape.native_bytes())
			misaligned_call = true;
		accesses.push_back(native_access{ address, mask });
	}

	geometry m_shape;
};

// What one access should do, worked out byte by byte: which memory byte
// each value byte lives in, which native units are touched and with which
// masks, and which value bytes come back.
struct access_model
{
	geometry shape;
	u32 T;
	offs_t start = 0;                        // memory byte of value byte 0 (in memory order)
	std::array<bool, 8> included {};         // value bytes the access carries
	std::vector<native_access> accesses;     // expected native calls
	std::array<bool, 8> from_accessed {};    // value bytes that come from a native call made

	// Works out the whole expectation in order: where the value starts, which of its bytes are
	// carried, the mask of each native unit, then the calls and the bytes they bring back. The
	// later steps use the results of the earlier ones.
	access_model(geometry bus, int target_width, offs_t address, bool aligned, u64 mask) : shape(bus), T(1U << target_width)
	{
		u32 const N = shape.native_bytes();
		offs_t const ba = shape.byte_of(address);
		offs_t const unit_byte = ba & ~(N - 1);
		// An aligned access no wider than the bus rounds down to its own size: a word at byte
		// 0x1003 starts at 0x1002. Other accesses start at the exact byte.
		start = (aligned && T <= N) ? (ba & ~(T - 1)) : ba;
		// An aligned access wider than the bus stops T bytes after the start of its first unit. A
		// qword at 0x1002 on a 32-bit bus ends before 0x1008, so value bytes 6 and 7 are left out.
		for (u32 j = 0; j < T; ++j)
			included[j] = !(aligned && T > N) || (start + j < unit_byte + T);

		// The unaligned count includes each unit touched: a qword at 0x1001 on a 32-bit bus gives
		// (1 + 8 - 1) / 4 + 1 = 3 units.
		u32 const units = (aligned && T > N) ? (T / N) : ((start + T - 1 - unit_byte) / N + 1);
		std::vector<u64> masks(units, 0);
		for (u32 j = 0; j < T; ++j)
		{
			if (!included[j])
				continue;
			offs_t const b = start + j;
			u32 const lane = b % N;
			u64 const mbyte = (mask >> value_pos(j)) & 0xff;
			// Moves one mask byte from its place in the value to its lane in the unit. On a 32-bit
			// big-endian bus, byte 0x1001 is lane 1 and lands at bit 8 * (4 - 1 - 1) = 16.
			masks[(b - unit_byte) / N] |= mbyte << (shape.big ? 8 * (N - 1 - lane) : 8 * lane);
		}
		std::vector<bool> made(units, false);
		for (u32 unit = 0; unit < units; ++unit)
		{
			// A unit with an empty mask is skipped only when the access spans several units. A
			// single unit is called even with mask 0.
			if (units > 1 && !masks[unit])
				continue;
			made[unit] = true;
			accesses.push_back(native_access{ offs_t(shape.address_of(unit_byte) + unit * shape.step()), masks[unit] });
		}
		// A value byte comes back when its unit was called, whatever its own mask bits are.
		for (u32 j = 0; j < T; ++j)
			from_accessed[j] = included[j] && made[(start + j - unit_byte) / N];
	}

	// Bit position of a value byte counted in memory order; on a big-endian bus byte 0 is the most
	// significant.
	u32 value_pos(u32 j) const { return shape.big ? 8 * (T - 1 - j) : 8 * j; }

	// Bytes that were left out, or whose unit was skipped, read as 0. The memory may be passed in
	// after the read under test, as reading doesn't change it.
	u64 expected_read(const host_bus &memory) const
	{
		u64 value = 0;
		std::memcpy(&value, &memory.bytes.at(start), T);
		value = swap_to(value, T, shape.big);
		u64 keep = 0;
		for (u32 j = 0; j < T; ++j)
			if (from_accessed[j])
				keep |= u64(0xff) << value_pos(j);
		return value & keep;
	}

	// Brings data and mask into memory order and merges byte by byte, without going through native
	// units. Skipped units need no test here, since their mask bytes are 0 and leave the memory as
	// it was.
	void apply_write(host_bus &memory, u64 data, u64 mask) const
	{
		std::array<u8, 8> dbytes {}, mbytes {};
		data = swap_to(data, T, shape.big);
		mask = swap_to(mask, T, shape.big);
		std::memcpy(dbytes.data(), &data, T);
		std::memcpy(mbytes.data(), &mask, T);
		for (u32 j = 0; j < T; ++j)
			if (included[j])
				memory.bytes.at(start + j) = (memory.bytes.at(start + j) & ~mbytes[j]) | (dbytes[j] & mbytes[j]);
	}
};

// One access of one shape through the splitting, over a host bus.
using read_fn = u64 (*)(host_bus &memory, offs_t address, u64 mask);
using write_fn = void (*)(host_bus &memory, offs_t address, u64 data, u64 mask);

// Gives each template instance the same plain signature, so that function pointers to all of them
// fit in one list and the checking code needs no templates.
template <int W, int AS, endianness_t E, int TW, bool Aligned>
u64 split_read(host_bus &memory, offs_t address, u64 mask)
{
	using native_t = emu::detail::handler_entry_size_t<W>;
	// Captures the bus by reference, so the calls are recorded in the caller's object.
	auto reader = [&memory] (offs_t a, native_t m) { return native_t(memory.read(a, m)); };
	return memory_read_generic<W, AS, E, TW, Aligned>(reader, address, emu::detail::handler_entry_size_t<TW>(mask));
}

template <int W, int AS, endianness_t E, int TW, bool Aligned>
void split_write(host_bus &memory, offs_t address, u64 data, u64 mask)
{
	using native_t = emu::detail::handler_entry_size_t<W>;
	using target_t = emu::detail::handler_entry_size_t<TW>;
	auto writer = [&memory] (offs_t a, native_t d, native_t m) { memory.write(a, d, m); };
	memory_write_generic<W, AS, E, TW, Aligned>(writer, address, target_t(data), target_t(mask));
}

struct split_functions
{
	int target_width;
	bool aligned;
	read_fn read;
	write_fn write;
};

// Adds the aligned and the unaligned variant of one target width, each with its read and write.
template <int W, int AS, endianness_t E, int TW>
void add_width(std::vector<split_functions> &list)
{
	list.push_back(split_functions{ TW, true, &split_read<W, AS, E, TW, true>, &split_write<W, AS, E, TW, true> });
	list.push_back(split_functions{ TW, false, &split_read<W, AS, E, TW, false>, &split_write<W, AS, E, TW, false> });
}

std::vector<u64> masks_for(int target_width, std::mt19937_64 &random)
{
	// Width 3 is a case of its own because 1 << 64 is undefined for a 64-bit type.
	u64 const all = (target_width == 3) ? ~u64(0) : ((u64(1) << (8 << target_width)) - 1);
	u64 const top = u64(0xff) << ((8 << target_width) - 8);
	// Full, empty, first and last byte, then alternating bytes and words, which leave gaps inside
	// and between units. On narrow targets some entries coincide, which only repeats a check.
	std::vector<u64> list = { all, 0, 0xff, top, 0x00ff00ff00ff00ffULL & all, 0xff00ff00ff00ff00ULL & all, 0x0000ffff0000ffffULL & all };
	for (int i = 0; i < 6; ++i)
		list.push_back(random() & all);
	return list;
}

void fill(host_bus &memory, std::mt19937_64 &random)
{
	for (u8 &byte : memory.bytes)
		byte = u8(random());
}

// Tries each function at each address of one native unit with each mask, and compares the value,
// the list of calls and the memory with access_model.
void check_shape(geometry shape, const std::vector<split_functions> &functions)
{
	// The seed is fixed and differs between the shapes listed above, so a failing access comes
	// back with the same data on the next run.
	std::mt19937_64 random(0x5eed0000u + u32(shape.width * 16 + shape.shift * 2 + shape.big));
	// byte 16 of the array starts the first unit; the widest value reaches byte 31
	offs_t const base = shape.address_of(16);
	for (const split_functions &f : functions)
	{
		u64 const all = (f.target_width == 3) ? ~u64(0) : ((u64(1) << (8 << f.target_width)) - 1);
		// One native unit covers every possible offset. At a positive shift this includes
		// addresses between bytes, at shift -width it is a single address.
		for (offs_t address = base; address < base + shape.step(); ++address)
		{
			for (u64 const mask : masks_for(f.target_width, random))
			{
				SCOPED_TRACE(::testing::Message() << "width " << (8 << f.target_width) << (f.aligned ? " aligned" : " unaligned")
						<< " address " << std::hex << address << " mask " << mask);
				access_model const expect(shape, f.target_width, address, f.aligned, mask);

				host_bus memory(shape);
				fill(memory, random);
				u64 const value = f.read(memory, address, mask);
				EXPECT_EQ(expect.expected_read(memory), value);
				EXPECT_EQ(expect.accesses, memory.accesses) << "expected" << describe(expect.accesses) << ", got" << describe(memory.accesses);
				EXPECT_FALSE(memory.misaligned_call);

				// Drops the calls of the read, so that the comparison after the write sees only
				// the write's own.
				memory.accesses.clear();
				// Copied before the write: the model changes this copy and the splitting changes
				// the original.
				host_bus after = memory;
				u64 const data = random() & all;
				f.write(memory, address, data, mask);
				expect.apply_write(after, data, mask);
				// Compares the whole array, so bytes outside the value have to be unchanged too.
				EXPECT_EQ(after.bytes, memory.bytes);
				EXPECT_EQ(expect.accesses, memory.accesses) << "expected" << describe(expect.accesses) << ", got" << describe(memory.accesses);
				EXPECT_FALSE(memory.misaligned_call);
			}
		}
	}
}

// The fixture has no state; it exists because a typed suite needs a class template.
template <typename Shape>
class MemoryRwShapeTest : public ::testing::Test
{
};

TYPED_TEST_SUITE(MemoryRwShapeTest, all_shapes, shape_names);

TYPED_TEST(MemoryRwShapeTest, EveryWidthOffsetAndMaskMatchesHostBytes)
{
	// The traits become constants here, since the splitting takes them as template arguments.
	constexpr int W = TypeParam::width;
	constexpr int AS = TypeParam::shift;
	constexpr endianness_t E = TypeParam::endian;
	std::vector<split_functions> functions;
	add_width<W, AS, E, 0>(functions);
	add_width<W, AS, E, 1>(functions);
	add_width<W, AS, E, 2>(functions);
	add_width<W, AS, E, 3>(functions);
	check_shape(geometry{ W, AS, E == ENDIANNESS_BIG }, functions);
}


// Records the native calls of the worked cases.
template <typename N>
struct recorder
{
	std::vector<native_access> calls;
	// The number of arguments picks the overload: two for a read, three for a write. Reads answer
	// 0, as only the calls matter here.
	N operator()(offs_t address, N mask)
	{
		calls.push_back(native_access{ address, mask });
		return 0;
	}
	void operator()(offs_t address, N, N mask) { calls.push_back(native_access{ address, mask }); }
};

struct worked_case
{
	const char *name;
	// A plain function pointer lets captureless lambdas with different template arguments share
	// one table.
	std::vector<native_access> (*run)();
	std::vector<native_access> expected;
};

// Reads the calls from rec after the access, which works because the splitting calls this object
// and not a copy. The mask is cut to the target width, so ALL becomes 0xffff for a word.
template <int W, int AS, endianness_t E, int TW, bool Aligned>
std::vector<native_access> read_calls(offs_t address, u64 mask)
{
	recorder<emu::detail::handler_entry_size_t<W>> rec;
	memory_read_generic<W, AS, E, TW, Aligned>(rec, address, emu::detail::handler_entry_size_t<TW>(mask));
	return rec.calls;
}

template <int W, int AS, endianness_t E, int TW, bool Aligned>
std::vector<native_access> write_calls(offs_t address, u64 mask)
{
	recorder<emu::detail::handler_entry_size_t<W>> rec;
	// The data is an arbitrary pattern that the recorder ignores.
	memory_write_generic<W, AS, E, TW, Aligned>(rec, address, emu::detail::handler_entry_size_t<TW>(0x123456789abcdef0ULL), emu::detail::handler_entry_size_t<TW>(mask));
	return rec.calls;
}

constexpr u64 ALL = ~u64(0);

TEST(MemoryRwWorkedCases, NativeCallsAndMasks)
{
	// The bit-addressed row: 0x1008 >> 3 is byte 0x201, the second byte of the unit at 0x1000.
	// Units are 16 addresses apart, so the four bytes fall on 0x1000, 0x1010 and 0x1020 with masks
	// 0xff, 0xffff and 0xff00. The one-byte write at 0x1002: mask 0xff000000 is value byte 3,
	// memory byte 0x1005, so only the unit at 0x1004 is called, with 0xff00. In the last row
	// 0xfffffffc + 4 wraps to 0 in 32 bits.
	const worked_case cases[] = {
		{ "32 BE qword unaligned at offset 1", [] { return read_calls<2, 0, ENDIANNESS_BIG, 3, false>(0x1001, ALL); },
			{ { 0x1000, 0xffffff }, { 0x1004, 0xffffffff }, { 0x1008, 0xff000000 } } },
		{ "32 BE qword unaligned at offset 0", [] { return read_calls<2, 0, ENDIANNESS_BIG, 3, false>(0x1000, ALL); },
			{ { 0x1000, 0xffffffff }, { 0x1004, 0xffffffff } } },
		{ "32 LE word unaligned at offset 2", [] { return read_calls<2, 0, ENDIANNESS_LITTLE, 1, false>(0x1002, ALL); },
			{ { 0x1000, 0xffff0000 } } },
		{ "32 LE word unaligned at offset 3", [] { return read_calls<2, 0, ENDIANNESS_LITTLE, 1, false>(0x1003, ALL); },
			{ { 0x1000, 0xff000000 }, { 0x1004, 0xff } } },
		{ "32 BE word unaligned at offset 3", [] { return read_calls<2, 0, ENDIANNESS_BIG, 1, false>(0x1003, ALL); },
			{ { 0x1000, 0xff }, { 0x1004, 0xff000000 } } },
		{ "8-bit qword, odd bytes only", [] { return read_calls<0, 0, ENDIANNESS_LITTLE, 3, false>(0x40, 0xff00ff00ff00ff00ULL); },
			{ { 0x41, 0xff }, { 0x43, 0xff }, { 0x45, 0xff }, { 0x47, 0xff } } },
		{ "16 BE bit addresses, dword at byte offset 1", [] { return read_calls<1, 3, ENDIANNESS_BIG, 2, false>(0x1008, ALL); },
			{ { 0x1000, 0xff }, { 0x1010, 0xffff }, { 0x1020, 0xff00 } } },
		{ "32 LE qword aligned at offset 2", [] { return read_calls<2, 0, ENDIANNESS_LITTLE, 3, true>(0x1002, ALL); },
			{ { 0x1000, 0xffff0000 }, { 0x1004, 0xffffffff } } },
		{ "32 LE qword unaligned at offset 2", [] { return read_calls<2, 0, ENDIANNESS_LITTLE, 3, false>(0x1002, ALL); },
			{ { 0x1000, 0xffff0000 }, { 0x1004, 0xffffffff }, { 0x1008, 0xffff } } },
		{ "32 LE byte read, zero mask, still one access", [] { return read_calls<2, 0, ENDIANNESS_LITTLE, 0, true>(0x1003, 0); },
			{ { 0x1000, 0 } } },
		{ "32 LE dword unaligned at a native address", [] { return read_calls<2, 0, ENDIANNESS_LITTLE, 2, false>(0x1004, ALL); },
			{ { 0x1004, 0xffffffff } } },
		{ "32 LE straddling dword write of one byte", [] { return write_calls<2, 0, ENDIANNESS_LITTLE, 2, false>(0x1002, 0xff000000); },
			{ { 0x1004, 0xff00 } } },
		{ "32 LE straddling dword, zero mask, no access", [] { return write_calls<2, 0, ENDIANNESS_LITTLE, 2, false>(0x1002, 0); },
			{ } },
		{ "8-bit shift 1, byte at an odd address", [] { return read_calls<0, 1, ENDIANNESS_LITTLE, 0, false>(0x31, 0); },
			{ { 0x30, 0 } } },
		{ "follow-on unit wraps, not masked", [] { return read_calls<2, 0, ENDIANNESS_LITTLE, 2, false>(0xfffffffe, ALL); },
			{ { 0xfffffffc, 0xffff0000 }, { 0x00000000, 0xffff } } },
	};
	for (const worked_case &c : cases)
	{
		std::vector<native_access> const got = c.run();
		EXPECT_EQ(c.expected, got) << c.name << ": expected" << describe(c.expected) << ", got" << describe(got);
	}
}

TEST(MemoryRwWorkedCases, BigEndianQwordPlacesEachUnit)
{
	// big-endian units answering 0xaabbccdd, 0x11223344, 0x55667788 from 0x1000 up
	const u32 units[] = { 0xaabbccdd, 0x11223344, 0x55667788 };
	// Unlike host_bus this reader applies the mask, so masked-off bytes come back as 0.
	auto reader = [&units] (offs_t address, u32 mask) { return units[(address - 0x1000) / 4] & mask; };
	EXPECT_EQ(0xbbccdd1122334455ULL, (memory_read_generic<2, 0, ENDIANNESS_BIG, 3, false>(reader, 0x1001, ~u64(0))));
	// The aligned form ends before 0x1008, so the last value byte, 0x55 in the line above, stays
	// 0.
	EXPECT_EQ(0xbbccdd1122334400ULL, (memory_read_generic<2, 0, ENDIANNESS_BIG, 3, true>(reader, 0x1001, ~u64(0))));
	EXPECT_EQ(0x1122334455667788ULL, (memory_read_generic<2, 0, ENDIANNESS_BIG, 3, false>(reader, 0x1004, ~u64(0))));
	// The mask leaves only 0xdd of the first unit and nothing of the third, which is not called at
	// all.
	EXPECT_EQ(0x0000dd1122334400ULL, (memory_read_generic<2, 0, ENDIANNESS_BIG, 3, false>(reader, 0x1001, 0x0000ffffffffff00ULL)));

	// the same units on a little-endian bus hold the bytes dd cc bb aa 44 33 22 11 88 77 66 55
	EXPECT_EQ(0x778811223344aabbULL, (memory_read_generic<2, 0, ENDIANNESS_LITTLE, 3, false>(reader, 0x1002, ~u64(0))));
	EXPECT_EQ(0x000011223344aabbULL, (memory_read_generic<2, 0, ENDIANNESS_LITTLE, 3, true>(reader, 0x1002, ~u64(0))));
}

// The splitting has no state, allocates nothing and calls nothing virtual:
// it can run at compile time.
constexpr u64 compile_time_read()
{
	// The same units and offset as in the big-endian test above, but based at address 0. An index
	// past the array or an undefined shift would stop constant evaluation and fail the build.
	u32 const units[] = { 0xaabbccdd, 0x11223344, 0x55667788 };
	auto reader = [&units] (offs_t address, u32 mask) { return units[address / 4] & mask; };
	return memory_read_generic<2, 0, ENDIANNESS_BIG, 3, false>(reader, 1, ~u64(0));
}
static_assert(compile_time_read() == 0xbbccdd1122334455ULL);

constexpr u32 compile_time_write()
{
	u32 unit[2] = { 0, 0 };
	auto writer = [&unit] (offs_t address, u32 data, u32 mask) { unit[address / 4] = (unit[address / 4] & ~mask) | (data & mask); };
	// The word straddles two units: the low byte 0xef goes to byte 3 of the first as 0xef000000,
	// the high byte 0xbe to byte 0 of the second as 0xbe.
	memory_write_generic<2, 0, ENDIANNESS_LITTLE, 1, false>(writer, 3, u16(0xbeef), u16(0xffff));
	// The two bytes lie in different lanes, so the OR shows both: 0xef0000be.
	return unit[0] | unit[1];
}
static_assert(compile_time_write() == 0xef0000be);

} // namespace emumem_rw_checks
} // anonymous namespace
