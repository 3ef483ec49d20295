// Leaves that reach memory: the address-decoding base of every leaf that
// indexes its range, the fixed memory leaf (RAM, ROM, shares) and the bank
// leaf, which follows the bank's current entry.
#ifndef VEXO_EMU_EMUMEM_HEM_H
#define VEXO_EMU_EMUMEM_HEM_H

#include "emumem.h"

#include <string>

// A leaf that turns a bus address into the number of the bus word within its
// installed range; the mask folds mirrors and repeats onto one copy.
template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_read_address : public handler_entry_read<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_read<Width, AddrShift, Endian>::uX;

	handler_entry_read_address(address_space *space, u32 flags) : handler_entry_read<Width, AddrShift, Endian>(space, flags) { }

	// set by the installer before the leaf enters a tree
	void set_address_info(offs_t base, offs_t mask)
	{
		m_address_base = base;
		m_address_mask = mask;
	}
	offs_t address_base() const { return m_address_base; }
	offs_t address_mask() const { return m_address_mask; }

protected:
	~handler_entry_read_address() override = default;

	offs_t index(offs_t offset) const { return ((offset - m_address_base) & m_address_mask) >> (Width + AddrShift); }

	offs_t m_address_base = 0;
	offs_t m_address_mask = 0;
};

template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_write_address : public handler_entry_write<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_write<Width, AddrShift, Endian>::uX;

	handler_entry_write_address(address_space *space, u32 flags) : handler_entry_write<Width, AddrShift, Endian>(space, flags) { }

	void set_address_info(offs_t base, offs_t mask)
	{
		m_address_base = base;
		m_address_mask = mask;
	}
	offs_t address_base() const { return m_address_base; }
	offs_t address_mask() const { return m_address_mask; }

protected:
	~handler_entry_write_address() override = default;

	offs_t index(offs_t offset) const { return ((offset - m_address_base) & m_address_mask) >> (Width + AddrShift); }

	offs_t m_address_base = 0;
	offs_t m_address_mask = 0;
};


// Words at a fixed pointer; the memory belongs to a block, share or region.
// Reads return the whole word whatever the mask, so one leaf serves every
// access width.
template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_read_memory : public handler_entry_read_address<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_read<Width, AddrShift, Endian>::uX;

	explicit handler_entry_read_memory(address_space *space) : handler_entry_read_address<Width, AddrShift, Endian>(space, 0) { }

	uX read(offs_t offset, uX mem_mask) const override;
	void *get_ptr(offs_t offset) const override;
	std::string name() const override;

	// may come after the leaf is in the tree, when the memory is allocated late
	void set_base(uX *base) { m_base = base; }
	uX *base() const { return m_base; }

protected:
	~handler_entry_read_memory() override = default;

private:
	uX *m_base = nullptr;
};

template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_write_memory : public handler_entry_write_address<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_write<Width, AddrShift, Endian>::uX;

	explicit handler_entry_write_memory(address_space *space) : handler_entry_write_address<Width, AddrShift, Endian>(space, 0) { }

	void write(offs_t offset, uX data, uX mem_mask) const override;
	void *get_ptr(offs_t offset) const override;
	std::string name() const override;

	void set_base(uX *base) { m_base = base; }
	uX *base() const { return m_base; }

protected:
	~handler_entry_write_memory() override = default;

private:
	uX *m_base = nullptr;
};


// The current entry of a bank, looked up on every access, so a bank switch
// changes nothing in the trees. A bank without any entry reads the space's
// unmap value and drops writes.
template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_read_memory_bank : public handler_entry_read_address<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_read<Width, AddrShift, Endian>::uX;

	handler_entry_read_memory_bank(address_space *space, memory_bank &bank) : handler_entry_read_address<Width, AddrShift, Endian>(space, 0), m_bank(bank) { }

	uX read(offs_t offset, uX mem_mask) const override;
	void *get_ptr(offs_t offset) const override;
	std::string name() const override;

	memory_bank &bank() const { return m_bank; }

protected:
	~handler_entry_read_memory_bank() override = default;

private:
	memory_bank &m_bank;
};

template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_write_memory_bank : public handler_entry_write_address<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_write<Width, AddrShift, Endian>::uX;

	handler_entry_write_memory_bank(address_space *space, memory_bank &bank) : handler_entry_write_address<Width, AddrShift, Endian>(space, 0), m_bank(bank) { }

	void write(offs_t offset, uX data, uX mem_mask) const override;
	void *get_ptr(offs_t offset) const override;
	std::string name() const override;

	memory_bank &bank() const { return m_bank; }

protected:
	~handler_entry_write_memory_bank() override = default;

private:
	memory_bank &m_bank;
};

#define VEXO_EXTERN_HANDLER_ENTRY_MEMORY(W, S, E) \
	extern template class handler_entry_read_address<W, S, E>; \
	extern template class handler_entry_write_address<W, S, E>; \
	extern template class handler_entry_read_memory<W, S, E>; \
	extern template class handler_entry_write_memory<W, S, E>; \
	extern template class handler_entry_read_memory_bank<W, S, E>; \
	extern template class handler_entry_write_memory_bank<W, S, E>;
VEXO_MEMORY_SHAPES(VEXO_EXTERN_HANDLER_ENTRY_MEMORY)
#undef VEXO_EXTERN_HANDLER_ENTRY_MEMORY

#endif // VEXO_EMU_EMUMEM_HEM_H
