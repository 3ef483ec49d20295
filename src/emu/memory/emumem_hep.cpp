// Input port leaves.
#include "emumem_hep.h"

#include "input/ioport.h"

// The port value is converted to the bus word: a narrower bus keeps the low bits, a 64-bit one
// gets zeros above if the value is unsigned. The mask is ignored, so the caller picks its lanes
// from the full word.
template <int Width, int AddrShift, endianness_t Endian>
typename handler_entry_read_ioport<Width, AddrShift, Endian>::uX handler_entry_read_ioport<Width, AddrShift, Endian>::read(offs_t, uX) const
{
	return uX(m_port->read());
}

template <int Width, int AddrShift, endianness_t Endian>
std::string handler_entry_read_ioport<Width, AddrShift, Endian>::name() const
{
	return m_port->tag();
}

// ports are 32 bits wide: the upper half of a 64-bit access is dropped
template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_ioport<Width, AddrShift, Endian>::write(offs_t, uX data, uX mem_mask) const
{
	// Data and mask are narrowed alike, so they still line up. A 64-bit write with mask
	// 0xffffffff00000000 reaches the port with mask 0.
	m_port->write(ioport_value(data), ioport_value(mem_mask));
}

template <int Width, int AddrShift, endianness_t Endian>
std::string handler_entry_write_ioport<Width, AddrShift, Endian>::name() const
{
	return m_port->tag();
}

#define VEXO_INSTANTIATE_HANDLER_ENTRY_IOPORT(W, S, E) \
	template class handler_entry_read_ioport<W, S, E>; \
	template class handler_entry_write_ioport<W, S, E>;
VEXO_MEMORY_SHAPES(VEXO_INSTANTIATE_HANDLER_ENTRY_IOPORT)
#undef VEXO_INSTANTIATE_HANDLER_ENTRY_IOPORT
