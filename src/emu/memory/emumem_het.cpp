// Passthrough handlers and taps.
#include "emumem_het.h"

//**************************************************************************
//  PASSTHROUGH
//**************************************************************************

template <int Width, int AddrShift, endianness_t Endian>
handler_entry_read_passthrough<Width, AddrShift, Endian>::handler_entry_read_passthrough(address_space *space, memory_passthrough_handler &mph)
	: handler_entry_read<Width, AddrShift, Endian>(space, handler_entry::FLAG_PASSTHROUGH)
	, m_mph(mph)
	, m_next(nullptr)
{
}

// Builds a live instance in front of next, which must not be null. The shorter constructor builds
// a prototype, which has no next and is not registered with the passthrough handler.
template <int Width, int AddrShift, endianness_t Endian>
handler_entry_read_passthrough<Width, AddrShift, Endian>::handler_entry_read_passthrough(address_space *space, memory_passthrough_handler &mph, handler_entry_read<Width, AddrShift, Endian> *next)
	: handler_entry_read<Width, AddrShift, Endian>(space, handler_entry::FLAG_PASSTHROUGH)
	, m_mph(mph)
	, m_next(next)
{
	next->ref();
	// Registered under the object's own address, so the destructor must take it off again.
	mph.add_handler(this);
}

// A null next marks a prototype, which took no reference and was never registered, so there is
// nothing to undo.
template <int Width, int AddrShift, endianness_t Endian>
handler_entry_read_passthrough<Width, AddrShift, Endian>::~handler_entry_read_passthrough()
{
	if (m_next)
	{
		m_mph.remove_handler(this);
		m_next->unref();
	}
}

// Consecutive members of the set along the chain all go, so that a group
// that tapped the same range twice is removed whole.
template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_read_passthrough<Width, AddrShift, Endian>::detach(const std::unordered_set<handler_entry *> &handlers)
{
	// Looks only at what lies behind this handler, never at the handler itself; whoever holds the
	// reference to this one must test it. With A -> B -> C -> memory and B and C in the set, A
	// first points to C, then to memory, and the loop ends.
	while (m_next && m_next->is_passthrough())
	{
		// The cast relies on the flag being set only for handlers of this class family and on the
		// chain keeping to one bus shape.
		auto *const next = static_cast<handler_entry_read_passthrough *>(m_next);
		if (!handlers.contains(next))
		{
			// A handler that is not in the set stays and carries on with its own chain, so members
			// further down are still found.
			next->detach(handlers);
			return;
		}
		// The order matters. The unref may destroy next, whose destructor drops its reference to
		// the subhandler; taking our own reference first keeps the subhandler alive. Next must not
		// be touched afterwards.
		m_next = next->get_subhandler();
		m_next->ref();
		next->unref();
	}
}

// Reports the single link to the next handler; a prototype has none to report.
template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_read_passthrough<Width, AddrShift, Endian>::enumerate_references(handler_entry::reflist &refs) const
{
	if (m_next)
		refs.add(m_next);
}


// The prototype form for writes: it serves as the pattern from which instances are made and holds
// no references.
template <int Width, int AddrShift, endianness_t Endian>
handler_entry_write_passthrough<Width, AddrShift, Endian>::handler_entry_write_passthrough(address_space *space, memory_passthrough_handler &mph)
	: handler_entry_write<Width, AddrShift, Endian>(space, handler_entry::FLAG_PASSTHROUGH)
	, m_mph(mph)
	, m_next(nullptr)
{
}

// As on the read side, the reference and the registration made here are a pair that the destructor
// undoes; change both together.
template <int Width, int AddrShift, endianness_t Endian>
handler_entry_write_passthrough<Width, AddrShift, Endian>::handler_entry_write_passthrough(address_space *space, memory_passthrough_handler &mph, handler_entry_write<Width, AddrShift, Endian> *next)
	: handler_entry_write<Width, AddrShift, Endian>(space, handler_entry::FLAG_PASSTHROUGH)
	, m_mph(mph)
	, m_next(next)
{
	next->ref();
	mph.add_handler(this);
}

// Unregisters while the object is still whole, then lets go of the handler behind, which may be
// destroyed by that.
template <int Width, int AddrShift, endianness_t Endian>
handler_entry_write_passthrough<Width, AddrShift, Endian>::~handler_entry_write_passthrough()
{
	if (m_next)
	{
		m_mph.remove_handler(this);
		m_next->unref();
	}
}

// Mirrors the read version step for step, so that one set holding both read and write handlers of
// a group can be given to either tree.
template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_passthrough<Width, AddrShift, Endian>::detach(const std::unordered_set<handler_entry *> &handlers)
{
	while (m_next && m_next->is_passthrough())
	{
		auto *const next = static_cast<handler_entry_write_passthrough *>(m_next);
		if (!handlers.contains(next))
		{
			next->detach(handlers);
			return;
		}
		// Take over the subhandler, reference it, and only then release the removed handler, which
		// may have held the last other reference.
		m_next = next->get_subhandler();
		m_next->ref();
		next->unref();
	}
}

template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_passthrough<Width, AddrShift, Endian>::enumerate_references(handler_entry::reflist &refs) const
{
	if (m_next)
		refs.add(m_next);
}


//**************************************************************************
//  TAP
//**************************************************************************

template <int Width, int AddrShift, endianness_t Endian>
handler_entry_read_tap<Width, AddrShift, Endian>::handler_entry_read_tap(address_space *space, memory_passthrough_handler &mph, std::string name, tap_function tap)
	: handler_entry_read_passthrough<Width, AddrShift, Endian>(space, mph)
	, m_name(std::move(name))
	, m_tap(std::move(tap))
{
}

// Used by instantiate(). The base class does the linking and registration; only the name and the
// callback are kept here.
template <int Width, int AddrShift, endianness_t Endian>
handler_entry_read_tap<Width, AddrShift, Endian>::handler_entry_read_tap(address_space *space, memory_passthrough_handler &mph, handler_entry_read<Width, AddrShift, Endian> *next, std::string name, tap_function tap)
	: handler_entry_read_passthrough<Width, AddrShift, Endian>(space, mph, next)
	, m_name(std::move(name))
	, m_tap(std::move(tap))
{
}

// The self-reference keeps the tap, and through it the handler behind, alive
// when the call removes the tap's group; nothing of the tap is touched after
// the unref.
template <int Width, int AddrShift, endianness_t Endian>
typename handler_entry_read_tap<Width, AddrShift, Endian>::uX handler_entry_read_tap<Width, AddrShift, Endian>::read(offs_t offset, uX mem_mask) const
{
	this->ref();
	// The handler behind runs first, so the tap sees the value read. In a chain A -> B -> memory
	// the memory is read, then B's callback runs, then A's.
	uX data = this->m_next->read(offset, mem_mask);
	m_tap(offset, data, mem_mask);
	this->unref();
	// A local is returned, as the tap itself may already be gone.
	return data;
}

template <int Width, int AddrShift, endianness_t Endian>
std::string handler_entry_read_tap<Width, AddrShift, Endian>::name() const
{
	// a prototype has nothing behind it
	if (!this->m_next)
		return '(' + m_name + ')';
	// Chains spell themselves out from the outside in: tap a over tap b over memory at 0x1000
	// reads "(a) (b) memory@1000".
	return '(' + m_name + ") " + this->m_next->name();
}

// Makes a live tap from this one, with its own copies of the name and callback but the same
// passthrough handler, so the instances of one tap stay in one group.
template <int Width, int AddrShift, endianness_t Endian>
handler_entry_read_tap<Width, AddrShift, Endian> *handler_entry_read_tap<Width, AddrShift, Endian>::instantiate(handler_entry_read<Width, AddrShift, Endian> *next) const
{
	return new handler_entry_read_tap(this->m_space, this->m_mph, next, m_name, m_tap);
}


template <int Width, int AddrShift, endianness_t Endian>
handler_entry_write_tap<Width, AddrShift, Endian>::handler_entry_write_tap(address_space *space, memory_passthrough_handler &mph, std::string name, tap_function tap)
	: handler_entry_write_passthrough<Width, AddrShift, Endian>(space, mph)
	, m_name(std::move(name))
	, m_tap(std::move(tap))
{
}

template <int Width, int AddrShift, endianness_t Endian>
handler_entry_write_tap<Width, AddrShift, Endian>::handler_entry_write_tap(address_space *space, memory_passthrough_handler &mph, handler_entry_write<Width, AddrShift, Endian> *next, std::string name, tap_function tap)
	: handler_entry_write_passthrough<Width, AddrShift, Endian>(space, mph, next)
	, m_name(std::move(name))
	, m_tap(std::move(tap))
{
}

template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_tap<Width, AddrShift, Endian>::write(offs_t offset, uX data, uX mem_mask) const
{
	// The callback may remove its own group. Without this reference the tap could be destroyed
	// before it forwards the write through m_next.
	this->ref();
	// The callback comes before the write, the reverse of a read: with A -> B -> memory, A's
	// callback runs, then B's, then the memory is written.
	m_tap(offset, data, mem_mask);
	this->m_next->write(offset, data, mem_mask);
	// Must stay the last statement, since it may destroy the tap.
	this->unref();
}

template <int Width, int AddrShift, endianness_t Endian>
std::string handler_entry_write_tap<Width, AddrShift, Endian>::name() const
{
	if (!this->m_next)
		return '(' + m_name + ')';
	return '(' + m_name + ") " + this->m_next->name();
}

// The new tap takes its own reference to next in its constructor, so the caller keeps whatever
// reference it already had.
template <int Width, int AddrShift, endianness_t Endian>
handler_entry_write_tap<Width, AddrShift, Endian> *handler_entry_write_tap<Width, AddrShift, Endian>::instantiate(handler_entry_write<Width, AddrShift, Endian> *next) const
{
	return new handler_entry_write_tap(this->m_space, this->m_mph, next, m_name, m_tap);
}

#define VEXO_INSTANTIATE_HANDLER_ENTRY_TAP(W, S, E) \
	template class handler_entry_read_passthrough<W, S, E>; \
	template class handler_entry_write_passthrough<W, S, E>; \
	template class handler_entry_read_tap<W, S, E>; \
	template class handler_entry_write_tap<W, S, E>;
// The passthrough bases are instantiated along with the taps, as their member bodies too are
// defined only in this source file.
VEXO_MEMORY_SHAPES(VEXO_INSTANTIATE_HANDLER_ENTRY_TAP)
#undef VEXO_INSTANTIATE_HANDLER_ENTRY_TAP
