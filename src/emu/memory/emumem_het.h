// Handlers placed in front of other handlers: the passthrough base, which a
// group owner removes again, and the tap, which calls a function on every
// access.
#ifndef VEXO_EMU_EMUMEM_HET_H
#define VEXO_EMU_EMUMEM_HET_H

#include "emumem.h"

#include <string>

// Sits in front of one handler of the same width, address shift and endianness, so an access can
// go on to it with the same offset and mask. The class stays abstract: it declares no read of its
// own and leaves instantiate pure virtual, so a derived class supplies what happens on an access
// and how an instance of its kind is made.
template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_read_passthrough : public handler_entry_read<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_read<Width, AddrShift, Endian>::uX;

	// a prototype: nothing behind it, not registered with its owner
	handler_entry_read_passthrough(address_space *space, memory_passthrough_handler &mph);
	// an instance in front of next, registered with its owner
	handler_entry_read_passthrough(address_space *space, memory_passthrough_handler &mph, handler_entry_read<Width, AddrShift, Endian> *next);

	// Hands out the plain pointer without adding a reference, so a caller that keeps it needs a
	// reference of its own.
	handler_entry_read<Width, AddrShift, Endian> *get_subhandler() const { return m_next; }
	void detach(const std::unordered_set<handler_entry *> &handlers) override;
	void enumerate_references(handler_entry::reflist &refs) const override;

	// a new passthrough of the same kind in front of next, with one reference
	virtual handler_entry_read_passthrough *instantiate(handler_entry_read<Width, AddrShift, Endian> *next) const = 0;

protected:
	// Protected, so outside code cannot delete a handler directly or put one on the stack; its
	// life is governed by the reference count.
	~handler_entry_read_passthrough() override;

	// A reference member cannot be reseated, so a handler stays with one owner for life and the
	// owner object must outlive it.
	memory_passthrough_handler &m_mph;
	handler_entry_read<Width, AddrShift, Endian> *m_next;
};

// Write-side counterpart with the same split between prototype and instance, a separate class
// because the handler behind it has the write base type.
template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_write_passthrough : public handler_entry_write<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_write<Width, AddrShift, Endian>::uX;

	handler_entry_write_passthrough(address_space *space, memory_passthrough_handler &mph);
	handler_entry_write_passthrough(address_space *space, memory_passthrough_handler &mph, handler_entry_write<Width, AddrShift, Endian> *next);

	handler_entry_write<Width, AddrShift, Endian> *get_subhandler() const { return m_next; }
	void detach(const std::unordered_set<handler_entry *> &handlers) override;
	void enumerate_references(handler_entry::reflist &refs) const override;

	// Const, so one prototype can serve for many instances without being changed. A derived class
	// narrows the return type to its own, as the write tap below does.
	virtual handler_entry_write_passthrough *instantiate(handler_entry_write<Width, AddrShift, Endian> *next) const = 0;

protected:
	~handler_entry_write_passthrough() override;

	memory_passthrough_handler &m_mph;
	handler_entry_write<Width, AddrShift, Endian> *m_next;
};

// A concrete passthrough: it fills in read and instantiate, while detaching and reference listing
// stay with the base.
template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_read_tap : public handler_entry_read_passthrough<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_read<Width, AddrShift, Endian>::uX;
	using tap_function = memory_tap_function<uX>;

	handler_entry_read_tap(address_space *space, memory_passthrough_handler &mph, std::string name, tap_function tap);
	handler_entry_read_tap(address_space *space, memory_passthrough_handler &mph, handler_entry_read<Width, AddrShift, Endian> *next, std::string name, tap_function tap);

	uX read(offs_t offset, uX mem_mask) const override;
	std::string name() const override;
	handler_entry_read_tap *instantiate(handler_entry_read<Width, AddrShift, Endian> *next) const override;

protected:
	~handler_entry_read_tap() override = default;

private:
	std::string m_name;
	tap_function m_tap;
};

template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_write_tap : public handler_entry_write_passthrough<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_write<Width, AddrShift, Endian>::uX;
	using tap_function = memory_tap_function<uX>;

	handler_entry_write_tap(address_space *space, memory_passthrough_handler &mph, std::string name, tap_function tap);
	handler_entry_write_tap(address_space *space, memory_passthrough_handler &mph, handler_entry_write<Width, AddrShift, Endian> *next, std::string name, tap_function tap);

	void write(offs_t offset, uX data, uX mem_mask) const override;
	std::string name() const override;
	handler_entry_write_tap *instantiate(handler_entry_write<Width, AddrShift, Endian> *next) const override;

protected:
	~handler_entry_write_tap() override = default;

private:
	std::string m_name;
	tap_function m_tap;
};

// The bodies of these members are not in the header, so the extern declarations rely on one source
// file instantiating the same four classes for the same shapes; a shape absent there fails at link
// time.
#define VEXO_EXTERN_HANDLER_ENTRY_TAP(W, S, E) \
	extern template class handler_entry_read_passthrough<W, S, E>; \
	extern template class handler_entry_write_passthrough<W, S, E>; \
	extern template class handler_entry_read_tap<W, S, E>; \
	extern template class handler_entry_write_tap<W, S, E>;
VEXO_MEMORY_SHAPES(VEXO_EXTERN_HANDLER_ENTRY_TAP)
#undef VEXO_EXTERN_HANDLER_ENTRY_TAP

#endif // VEXO_EMU_EMUMEM_HET_H
