// A host model of a bus: the bytes of its native units in host memory, and
// what an access of some width at some address reads or writes there,
// worked out byte by byte. Shared by the space and cache tests.
#ifndef VEXO_TESTS_EMU_MEMORY_SPACE_MODEL_H
#define VEXO_TESTS_EMU_MEMORY_SPACE_MODEL_H

#include "memory/emumem.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace memory_test {

struct bus_shape
{
	int width; // log2 of the bus width in bytes
	int shift;
	endianness_t endian;

	std::string text() const
	{
		return std::to_string(8 << width) + "/" + std::to_string(shift) + (endian == ENDIANNESS_BIG ? " big" : " little");
	}
};

// the 24 shapes, as the memory system lists them
inline std::vector<bus_shape> all_bus_shapes()
{
	std::vector<bus_shape> result;
#define VEXO_TEST_SHAPE(W, S, E) result.push_back(bus_shape{ W, S, E });
	VEXO_MEMORY_SHAPES(VEXO_TEST_SHAPE)
#undef VEXO_TEST_SHAPE
	return result;
}

// The memory behind a RAM range starting at address 0. The host is
// little-endian: byte lane l of a native unit is host byte l of that unit.
class bus_model
{
public:
	bus_model(const bus_shape &shape, std::size_t bytes) : m_shape(shape), m_memory(bytes) { }

	u8 *data() { return m_memory.data(); }
	std::size_t bytes() const { return m_memory.size(); }
	const std::vector<u8> &memory() const { return m_memory; }
	u32 native_bytes() const { return 1U << m_shape.width; }

	u64 byte_address(offs_t address) const { return (m_shape.shift >= 0) ? (u64(address) >> m_shape.shift) : (u64(address) << -m_shape.shift); }
	offs_t address_of(u64 byte) const { return offs_t((m_shape.shift >= 0) ? (byte << m_shape.shift) : (byte >> -m_shape.shift)); }
	// the smallest step between two byte addresses that an address can name
	u32 byte_step() const { return (m_shape.shift >= 0) ? 1U : (1U << -m_shape.shift); }

	void randomise(std::mt19937 &random)
	{
		for (u8 &b : m_memory)
			b = u8(random());
	}

	// An access of 1 << width bytes at address: which bus bytes it covers.
	// Aligned accesses narrower than the bus stay on their own lanes; wider
	// ones stay inside the native units from the address's own unit on.
	u64 read(offs_t address, int width, bool aligned) const
	{
		u64 value = 0;
		for_bytes(address, width, aligned, [&] (u64 bus_byte, u32 index, u32 count)
		{
			value |= u64(byte(bus_byte)) << shift_of(index, count);
		});
		return value;
	}

	// masked at the bit level, as a memory leaf merges
	void write(offs_t address, int width, bool aligned, u64 data, u64 mask)
	{
		for_bytes(address, width, aligned, [&] (u64 bus_byte, u32 index, u32 count)
		{
			u32 const shift = shift_of(index, count);
			u8 const d = u8(data >> shift);
			u8 const m = u8(mask >> shift);
			u8 &b = byte(bus_byte);
			b = u8((b & ~m) | (d & m));
		});
	}

private:
	u8 &byte(u64 bus_byte) { return m_memory[host_index(bus_byte)]; }
	u8 byte(u64 bus_byte) const { return m_memory[host_index(bus_byte)]; }

	std::size_t host_index(u64 bus_byte) const
	{
		u32 const nb = native_bytes();
		u64 const unit = bus_byte / nb;
		u32 const lane = u32(bus_byte % nb);
		return std::size_t(unit * nb + ((m_shape.endian == ENDIANNESS_BIG) ? (nb - 1 - lane) : lane));
	}

	u32 shift_of(u32 index, u32 count) const
	{
		return 8 * ((m_shape.endian == ENDIANNESS_BIG) ? (count - 1 - index) : index);
	}

	template <typename F>
	void for_bytes(offs_t address, int width, bool aligned, F &&f) const
	{
		u32 const tb = 1U << width;
		u32 const nb = native_bytes();
		u64 const b = byte_address(address);
		u64 first = b;
		u64 limit = b + tb;
		if (aligned && (tb <= nb))
		{
			first = (b & ~u64(nb - 1)) | ((b & (nb - 1)) & ~u64(tb - 1));
			limit = first + tb;
		}
		else if (aligned)
		{
			limit = (b & ~u64(nb - 1)) + tb;
		}
		for (u32 i = 0; i != tb; ++i)
		{
			if (first + i < limit)
				f(first + i, i, tb);
		}
	}

	bus_shape m_shape;
	std::vector<u8> m_memory;
};

} // namespace memory_test

#endif // VEXO_TESTS_EMU_MEMORY_SPACE_MODEL_H
