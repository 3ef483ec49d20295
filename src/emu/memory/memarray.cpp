/*
 * Turns an entry number into the place of that entry in memory whose words may be narrower than
 * the entry, equal to it or wider, and moves the value with memcpy. Each supported mix of entry
 * size, word width and byte order has its own read and write function, generated from one template
 * and listed in a constant table under a numeric key. The set methods store the shape and then
 * search that table, so later reads and writes go straight through two function pointers. A shape
 * that is not in the table ends in a fatal error.
 */
#include "memarray.h"

#include "emucore.h"

#include <cstring>
#include <type_traits>

namespace {

// Entry of type Entry made of units of type Unit (the narrower of the entry
// and the memory word). An entry inside a word sits at unit index ^ Swizzle;
// an entry across words takes consecutive units, most significant first on
// big-endian memory.
template <typename Entry, typename Unit, unsigned Swizzle, bool BigParts>
struct placement
{
	static constexpr unsigned PARTS = sizeof(Entry) / sizeof(Unit);

	static Unit load_unit(const void *base, unsigned unit)
	{
		Unit value;
		std::memcpy(&value, static_cast<const u8 *>(base) + unit * sizeof(Unit), sizeof(Unit));
		return value;
	}
	static void store_unit(void *base, unsigned unit, Unit value)
	{
		std::memcpy(static_cast<u8 *>(base) + unit * sizeof(Unit), &value, sizeof(Unit));
	}

	static u32 read(const void *base, int index)
	{
		if constexpr (PARTS == 1)
		{
			// Words are stored little-endian, so on big-endian memory the first entry of a word
			// lies at its high end. With u8 entries in u32 words Swizzle is 3: index 0 goes to
			// byte 3, index 1 to byte 2.
			return load_unit(base, unsigned(index) ^ Swizzle);
		}
		else
		{
			u32 result = 0;
			for (unsigned part = 0; part < PARTS; ++part)
			{
				// part counts from the low bits of the value. For u32 entry 1 over big-endian u16
				// words, part 0 is unit 3 and gives bits 0-15, part 1 is unit 2 and gives bits
				// 16-31.
				unsigned const unit = unsigned(index) * PARTS + (BigParts ? PARTS - 1 - part : part);
				result |= u32(load_unit(base, unit)) << (8 * sizeof(Unit) * part);
			}
			return result;
		}
	}

	static void write(void *base, int index, u32 data)
	{
		if constexpr (PARTS == 1)
		{
			store_unit(base, unsigned(index) ^ Swizzle, Unit(data));
		}
		else
		{
			for (unsigned part = 0; part < PARTS; ++part)
			{
				unsigned const unit = unsigned(index) * PARTS + (BigParts ? PARTS - 1 - part : part);
				store_unit(base, unit, Unit(data >> (8 * sizeof(Unit) * part)));
			}
		}
	}
};

template <typename Entry, typename Word, bool Big>
using placement_for = placement<Entry,
		std::conditional_t<(sizeof(Entry) < sizeof(Word)), Entry, Word>,
		(Big && sizeof(Entry) < sizeof(Word)) ? unsigned(sizeof(Word) / sizeof(Entry) - 1) : 0u,
		Big>;

struct accessor_pair
{
	int key;
	memory_array::read_entry_func read;
	memory_array::write_entry_func write;
};

template <typename Entry, typename Word, bool Big>
constexpr accessor_pair pair_for()
{
	using p = placement_for<Entry, Word, Big>;
	// Word bytes times 80 equal word bits times 10, so this matches the key built in
	// select_accessors: u16 entries in big-endian u32 words give 2000 + 320 + 1 = 2321.
	return { int(sizeof(Entry)) * 1000 + int(sizeof(Word)) * 80 + (Big ? 1 : 0), &p::read, &p::write };
}

constexpr accessor_pair s_accessors[] = {
	pair_for<u8, u8, false>(), pair_for<u8, u8, true>(),
	pair_for<u8, u16, false>(), pair_for<u8, u16, true>(),
	pair_for<u8, u32, false>(), pair_for<u8, u32, true>(),
	pair_for<u8, u64, false>(), pair_for<u8, u64, true>(),
	pair_for<u16, u8, false>(), pair_for<u16, u8, true>(),
	pair_for<u16, u16, false>(), pair_for<u16, u16, true>(),
	pair_for<u16, u32, false>(), pair_for<u16, u32, true>(),
	pair_for<u16, u64, false>(), pair_for<u16, u64, true>(),
	pair_for<u32, u8, false>(), pair_for<u32, u8, true>(),
	pair_for<u32, u16, false>(), pair_for<u32, u16, true>(),
	pair_for<u32, u32, false>(), pair_for<u32, u32, true>(),
	pair_for<u32, u64, false>(), pair_for<u32, u64, true>(),
};

} // anonymous namespace

void memory_array::set(void *base, u32 bytes, int membits, endianness_t endianness, int bytes_per_entry)
{
	m_base = base;
	m_bytes = bytes;
	m_membits = membits;
	m_endianness = endianness;
	m_bytes_per_entry = bytes_per_entry;
	select_accessors();
}

void memory_array::set(const address_space &space, void *base, u32 bytes, int bytes_per_entry)
{
	set(base, bytes, space.data_width(), space.endianness(), bytes_per_entry);
}

void memory_array::set(const memory_share &share, int bytes_per_entry)
{
	set(share.ptr(), u32(share.bytes()), share.bitwidth(), share.endianness(), bytes_per_entry);
}

// An array that was not set up has entry size 0, which matches no accessor pair, so copying from
// it is fatal.
void memory_array::set(const memory_array &other)
{
	set(other.m_base, other.m_bytes, other.m_membits, other.m_endianness, other.m_bytes_per_entry);
}

void memory_array::set_membits(int membits)
{
	m_membits = membits;
	select_accessors();
}

void memory_array::set_endianness(endianness_t endianness)
{
	m_endianness = endianness;
	select_accessors();
}

void memory_array::select_accessors()
{
	int const key = m_bytes_per_entry * 1000 + m_membits * 10 + int(m_endianness);
	for (accessor_pair const &pair : s_accessors)
	{
		if (pair.key == key)
		{
			m_read_entry = pair.read;
			m_write_entry = pair.write;
			return;
		}
	}
	throw emu_fatalerror("Illegal memory bits/bus width combo in memory_array");
}
