// The default leaves of every space: unmapped, which can log each access, and
// nop, which stays silent. Both read the space's unmap value.
#ifndef VEXO_EMU_EMUMEM_HEUN_H
#define VEXO_EMU_EMUMEM_HEUN_H

#include "emumem.h"

#include <string>

// Holds no data of its own: the value and the decision to log are looked up through the space on
// each access, so a changed setting takes effect at once.
template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_read_unmapped : public handler_entry_read<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_read<Width, AddrShift, Endian>::uX;

	// The 0 is the flags argument: none of the kinds marked by a flag, such as units, applies
	// here.
	explicit handler_entry_read_unmapped(address_space *space) : handler_entry_read<Width, AddrShift, Endian>(space, 0) { }

	uX read(offs_t offset, uX mem_mask) const override;
	std::string name() const override;

protected:
	// Not public, so a leaf cannot be deleted from outside; it goes through its reference count.
	~handler_entry_read_unmapped() override = default;
};

// Discards the data, under the same logging conditions as the read side.
template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_write_unmapped : public handler_entry_write<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_write<Width, AddrShift, Endian>::uX;

	explicit handler_entry_write_unmapped(address_space *space) : handler_entry_write<Width, AddrShift, Endian>(space, 0) { }

	void write(offs_t offset, uX data, uX mem_mask) const override;
	std::string name() const override;

protected:
	~handler_entry_write_unmapped() override = default;
};

// Ignores both offset and mask and takes the unmap value from the space at each access.
template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_read_nop : public handler_entry_read<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_read<Width, AddrShift, Endian>::uX;

	explicit handler_entry_read_nop(address_space *space) : handler_entry_read<Width, AddrShift, Endian>(space, 0) { }

	uX read(offs_t offset, uX mem_mask) const override;
	std::string name() const override;

protected:
	~handler_entry_read_nop() override = default;
};

// Its write does nothing at all, so it neither looks at the space nor logs.
template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_write_nop : public handler_entry_write<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_write<Width, AddrShift, Endian>::uX;

	explicit handler_entry_write_nop(address_space *space) : handler_entry_write<Width, AddrShift, Endian>(space, 0) { }

	void write(offs_t offset, uX data, uX mem_mask) const override;
	std::string name() const override;

protected:
	~handler_entry_write_nop() override = default;
};

#define VEXO_EXTERN_HANDLER_ENTRY_UNMAPPED(W, S, E) \
	extern template class handler_entry_read_unmapped<W, S, E>; \
	extern template class handler_entry_write_unmapped<W, S, E>; \
	extern template class handler_entry_read_nop<W, S, E>; \
	extern template class handler_entry_write_nop<W, S, E>;
VEXO_MEMORY_SHAPES(VEXO_EXTERN_HANDLER_ENTRY_UNMAPPED)
#undef VEXO_EXTERN_HANDLER_ENTRY_UNMAPPED

#endif // VEXO_EMU_EMUMEM_HEUN_H
