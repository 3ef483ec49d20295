// Leaves that call a device's member function through a resolved delegate,
// in any of the six call shapes of the handler delegates.
#ifndef VEXO_EMU_EMUMEM_HEDP_H
#define VEXO_EMU_EMUMEM_HEDP_H

#include "emumem_hem.h"

#include <string>

// READ and WRITE are the delegate types of addrmap.h whose data width is the
// shape's (read32_offset_mask_delegate on a 32-bit shape ...). The leaf keeps
// its own copy of the delegate, bound before the leaf was made; the offset it
// passes is the bus word number within the installed range. The leaves are
// made, copied and destroyed only in their own unit (the delegate's copy is
// large code), for the delegate types listed below.
template <int Width, int AddrShift, endianness_t Endian, typename READ>
class handler_entry_read_delegate : public handler_entry_read_address<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_read<Width, AddrShift, Endian>::uX;

	handler_entry_read_delegate(address_space *space, const READ &delegate);

	uX read(offs_t offset, uX mem_mask) const override;
	std::string name() const override;

	const READ &delegate() const { return m_delegate; }

protected:
	~handler_entry_read_delegate() override;

private:
	READ m_delegate;
};

template <int Width, int AddrShift, endianness_t Endian, typename WRITE>
class handler_entry_write_delegate : public handler_entry_write_address<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_write<Width, AddrShift, Endian>::uX;

	handler_entry_write_delegate(address_space *space, const WRITE &delegate);

	void write(offs_t offset, uX data, uX mem_mask) const override;
	std::string name() const override;

	const WRITE &delegate() const { return m_delegate; }

protected:
	~handler_entry_write_delegate() override;

private:
	WRITE m_delegate;
};


// The six read and six write delegate types of each data width, for the
// instantiation lists: X(Width, AddrShift, Endian, delegate type).
#define VEXO_MEMORY_DELEGATES_READ(X, W, S, E, Bits) \
	X(W, S, E, read##Bits##_space_offset_mask_delegate) \
	X(W, S, E, read##Bits##_space_offset_delegate) \
	X(W, S, E, read##Bits##_offset_mask_delegate) \
	X(W, S, E, read##Bits##_offset_delegate) \
	X(W, S, E, read##Bits##_space_delegate) \
	X(W, S, E, read##Bits##_plain_delegate)
#define VEXO_MEMORY_DELEGATES_WRITE(X, W, S, E, Bits) \
	X(W, S, E, write##Bits##_space_offset_mask_delegate) \
	X(W, S, E, write##Bits##_space_offset_delegate) \
	X(W, S, E, write##Bits##_offset_mask_delegate) \
	X(W, S, E, write##Bits##_offset_delegate) \
	X(W, S, E, write##Bits##_space_delegate) \
	X(W, S, E, write##Bits##_plain_delegate)
#define VEXO_MEMORY_DELEGATE_BITS_0 8
#define VEXO_MEMORY_DELEGATE_BITS_1 16
#define VEXO_MEMORY_DELEGATE_BITS_2 32
#define VEXO_MEMORY_DELEGATE_BITS_3 64
#define VEXO_MEMORY_DELEGATE_CAT(a, b) a##b
#define VEXO_MEMORY_DELEGATE_BITS(W) VEXO_MEMORY_DELEGATE_CAT(VEXO_MEMORY_DELEGATE_BITS_, W)
#define VEXO_MEMORY_DELEGATES_READ_EXPAND(X, W, S, E, Bits) VEXO_MEMORY_DELEGATES_READ(X, W, S, E, Bits)
#define VEXO_MEMORY_DELEGATES_WRITE_EXPAND(X, W, S, E, Bits) VEXO_MEMORY_DELEGATES_WRITE(X, W, S, E, Bits)

#define VEXO_EXTERN_HANDLER_ENTRY_READ_DELEGATE(W, S, E, D) extern template class handler_entry_read_delegate<W, S, E, D>;
#define VEXO_EXTERN_HANDLER_ENTRY_WRITE_DELEGATE(W, S, E, D) extern template class handler_entry_write_delegate<W, S, E, D>;
#define VEXO_EXTERN_HANDLER_ENTRY_DELEGATES(W, S, E) \
	VEXO_MEMORY_DELEGATES_READ_EXPAND(VEXO_EXTERN_HANDLER_ENTRY_READ_DELEGATE, W, S, E, VEXO_MEMORY_DELEGATE_BITS(W)) \
	VEXO_MEMORY_DELEGATES_WRITE_EXPAND(VEXO_EXTERN_HANDLER_ENTRY_WRITE_DELEGATE, W, S, E, VEXO_MEMORY_DELEGATE_BITS(W))
VEXO_MEMORY_SHAPES(VEXO_EXTERN_HANDLER_ENTRY_DELEGATES)
#undef VEXO_EXTERN_HANDLER_ENTRY_DELEGATES
#undef VEXO_EXTERN_HANDLER_ENTRY_WRITE_DELEGATE
#undef VEXO_EXTERN_HANDLER_ENTRY_READ_DELEGATE

#endif // VEXO_EMU_EMUMEM_HEDP_H
