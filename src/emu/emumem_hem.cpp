// Memory and bank leaves.
#include "emumem_hem.h"

#include "strformat.h"

// Turns an offset within a mapped range into a direct access to one word of host memory, found
// either from a fixed base or through a bank. Every access gets its element number from the
// inherited index(), and the bank leaves ask the bank for its base on each call, keeping no copy
// between accesses. Reads return the whole word whatever the mask, writes merge under it, and
// get_ptr() gives the address of the same word.
template <int Width, int AddrShift, endianness_t Endian>
typename handler_entry_read_memory<Width, AddrShift, Endian>::uX handler_entry_read_memory<Width, AddrShift, Endian>::read(offs_t offset, uX) const
{
	return m_base[this->index(offset)];
}

template <int Width, int AddrShift, endianness_t Endian>
void *handler_entry_read_memory<Width, AddrShift, Endian>::get_ptr(offs_t offset) const
{
	return m_base + this->index(offset);
}

template <int Width, int AddrShift, endianness_t Endian>
std::string handler_entry_read_memory<Width, AddrShift, Endian>::name() const
{
	return util::string_format("memory@%x", this->m_address_base);
}

template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_memory<Width, AddrShift, Endian>::write(offs_t offset, uX data, uX mem_mask) const
{
	uX &word = m_base[this->index(offset)];
	// Bits set in mem_mask come from data and the rest keep their old value: 0x1234 written with
	// 0xabcd under mask 0x00ff becomes 0x12cd.
	word = (word & ~mem_mask) | (data & mem_mask);
}

template <int Width, int AddrShift, endianness_t Endian>
void *handler_entry_write_memory<Width, AddrShift, Endian>::get_ptr(offs_t offset) const
{
	return m_base + this->index(offset);
}

template <int Width, int AddrShift, endianness_t Endian>
std::string handler_entry_write_memory<Width, AddrShift, Endian>::name() const
{
	return util::string_format("memory@%x", this->m_address_base);
}


template <int Width, int AddrShift, endianness_t Endian>
typename handler_entry_read_memory_bank<Width, AddrShift, Endian>::uX handler_entry_read_memory_bank<Width, AddrShift, Endian>::read(offs_t offset, uX) const
{
	const uX *const base = static_cast<const uX *>(m_bank.base());
	// A bank without a base answers with the space's unmapped value, since there is nothing to
	// index.
	if (!base) [[unlikely]]
		return uX(this->m_space->unmap());
	return base[this->index(offset)];
}

template <int Width, int AddrShift, endianness_t Endian>
void *handler_entry_read_memory_bank<Width, AddrShift, Endian>::get_ptr(offs_t offset) const
{
	uX *const base = static_cast<uX *>(m_bank.base());
	// The null test comes before the addition, otherwise a missing base plus an index would look
	// like a usable address.
	return base ? base + this->index(offset) : nullptr;
}

template <int Width, int AddrShift, endianness_t Endian>
std::string handler_entry_read_memory_bank<Width, AddrShift, Endian>::name() const
{
	return m_bank.name();
}

template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_memory_bank<Width, AddrShift, Endian>::write(offs_t offset, uX data, uX mem_mask) const
{
	uX *const base = static_cast<uX *>(m_bank.base());
	// With no base behind the bank the write is dropped silently.
	if (!base) [[unlikely]]
		return;
	uX &word = base[this->index(offset)];
	word = (word & ~mem_mask) | (data & mem_mask);
}

template <int Width, int AddrShift, endianness_t Endian>
void *handler_entry_write_memory_bank<Width, AddrShift, Endian>::get_ptr(offs_t offset) const
{
	uX *const base = static_cast<uX *>(m_bank.base());
	return base ? base + this->index(offset) : nullptr;
}

template <int Width, int AddrShift, endianness_t Endian>
std::string handler_entry_write_memory_bank<Width, AddrShift, Endian>::name() const
{
	return m_bank.name();
}

#define VEXO_INSTANTIATE_HANDLER_ENTRY_MEMORY(W, S, E) \
	template class handler_entry_read_address<W, S, E>; \
	template class handler_entry_write_address<W, S, E>; \
	template class handler_entry_read_memory<W, S, E>; \
	template class handler_entry_write_memory<W, S, E>; \
	template class handler_entry_read_memory_bank<W, S, E>; \
	template class handler_entry_write_memory_bank<W, S, E>;
// The member templates are defined in this source file, so a shape absent from the list would
// leave its memory and bank leaves unresolved at link time.
VEXO_MEMORY_SHAPES(VEXO_INSTANTIATE_HANDLER_ENTRY_MEMORY)
#undef VEXO_INSTANTIATE_HANDLER_ENTRY_MEMORY
