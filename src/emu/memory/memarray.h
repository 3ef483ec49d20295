// A block of emulated memory seen as an array of 1-, 2- or 4-byte entries,
// whatever the width and byte order of the words it is made of. The words are
// stored in host (little-endian) order; the memory's byte order decides how
// entries are numbered inside and across them. The array owns nothing.
#ifndef VEXO_EMU_MEMARRAY_H
#define VEXO_EMU_MEMARRAY_H

#include "emumem.h"

#include "coretypes.h"

#include <cstring>

class memory_array
{
public:
	memory_array() = default;
	memory_array(void *base, u32 bytes, int membits, endianness_t endianness, int bytes_per_entry)
	{
		set(base, bytes, membits, endianness, bytes_per_entry);
	}

	// Each of these ends the run on an entry size or word width it cannot
	// place (entry sizes other than 1, 2, 4; widths other than 8 to 64).
	void set(void *base, u32 bytes, int membits, endianness_t endianness, int bytes_per_entry);
	void set(const address_space &space, void *base, u32 bytes, int bytes_per_entry);
	void set(const memory_share &share, int bytes_per_entry);
	void set(const memory_array &other);
	void set_membits(int membits);
	void set_endianness(endianness_t endianness);

	void *base() const { return m_base; }
	u32 bytes() const { return m_bytes; }
	int membits() const { return m_membits; }
	endianness_t endianness() const { return m_endianness; }
	int bytes_per_entry() const { return m_bytes_per_entry; }

	// entries, zero-extended; indices are the caller's to keep in range
	u32 read(int index) const { return m_read_entry(m_base, index); }
	void write(int index, u32 data) { m_write_entry(m_base, index, data); }

	// raw access in host order, counted in units of the access width
	u8 read8(u32 offset) const { return load<u8>(offset); }
	u16 read16(u32 offset) const { return load<u16>(offset); }
	u32 read32(u32 offset) const { return load<u32>(offset); }
	void write8(u32 offset, u8 data) { store<u8>(offset, data); }
	void write16(u32 offset, u16 data, u16 mem_mask = 0xffff) { store<u16>(offset, (load<u16>(offset) & ~mem_mask) | (data & mem_mask)); }
	void write32(u32 offset, u32 data, u32 mem_mask = 0xffffffff) { store<u32>(offset, (load<u32>(offset) & ~mem_mask) | (data & mem_mask)); }

	using read_entry_func = u32 (*)(const void *base, int index);
	using write_entry_func = void (*)(void *base, int index, u32 data);

private:
	template <typename T>
	T load(u32 offset) const
	{
		T value;
		std::memcpy(&value, static_cast<const u8 *>(m_base) + offset * sizeof(T), sizeof(T));
		return value;
	}
	template <typename T>
	void store(u32 offset, T value)
	{
		std::memcpy(static_cast<u8 *>(m_base) + offset * sizeof(T), &value, sizeof(T));
	}

	void select_accessors();

	void *m_base = nullptr;
	u32 m_bytes = 0;
	int m_membits = 0;
	endianness_t m_endianness = ENDIANNESS_LITTLE;
	int m_bytes_per_entry = 0;
	read_entry_func m_read_entry = nullptr;
	write_entry_func m_write_entry = nullptr;
};

#endif // VEXO_EMU_MEMARRAY_H
