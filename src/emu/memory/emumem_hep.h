// Leaves that read and write an input port; address and read mask play no part.
#ifndef VEXO_EMU_EMUMEM_HEP_H
#define VEXO_EMU_EMUMEM_HEP_H

#include "emumem.h"

#include <string>

// A forward declaration is enough, as the leaves here only store and return pointers; the source
// file that calls the port includes its full definition.
class ioport_port;

template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_read_ioport : public handler_entry_read<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_read<Width, AddrShift, Endian>::uX;

	// The port pointer must not be null: read() and name() use it without a test.
	handler_entry_read_ioport(address_space *space, ioport_port *port) : handler_entry_read<Width, AddrShift, Endian>(space, 0), m_port(port) { }

	// The offset is accepted only to fit the interface, so a leaf installed over a wide range
	// answers with the same port throughout.
	uX read(offs_t offset, uX mem_mask) const override;
	std::string name() const override;

	ioport_port *port() const { return m_port; }

protected:
	~handler_entry_read_ioport() override = default;

private:
	// Not owned: the destructor leaves it alone, so the port must outlive the leaf.
	ioport_port *m_port;
};

template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_write_ioport : public handler_entry_write<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_write<Width, AddrShift, Endian>::uX;

	handler_entry_write_ioport(address_space *space, ioport_port *port) : handler_entry_write<Width, AddrShift, Endian>(space, 0), m_port(port) { }

	// Unlike the read side, the mask matters here, since it is passed to the port along with the
	// data.
	void write(offs_t offset, uX data, uX mem_mask) const override;
	std::string name() const override;

	ioport_port *port() const { return m_port; }

protected:
	~handler_entry_write_ioport() override = default;

private:
	ioport_port *m_port;
};

#define VEXO_EXTERN_HANDLER_ENTRY_IOPORT(W, S, E) \
	extern template class handler_entry_read_ioport<W, S, E>; \
	extern template class handler_entry_write_ioport<W, S, E>;
// The source file instantiates both classes for the same list of shapes.
VEXO_MEMORY_SHAPES(VEXO_EXTERN_HANDLER_ENTRY_IOPORT)
#undef VEXO_EXTERN_HANDLER_ENTRY_IOPORT

#endif // VEXO_EMU_EMUMEM_HEP_H
