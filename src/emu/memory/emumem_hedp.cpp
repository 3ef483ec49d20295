// Delegate leaves.
#include "emumem_hedp.h"

#include <tuple>
#include <type_traits>

namespace {

// Implements the read and write leaves that end a memory access by calling a device's delegate.
// Each access unpacks the delegate's parameter list into a tuple at compile time, and that tuple
// selects the one call matching the signature, so no shape test is left at run time. The space
// comes from the leaf itself and the offset goes through index() first. The macros at the end emit
// every leaf class that the header declares extern.
template <typename D> struct delegate_params;
template <typename R, typename... P> struct delegate_params<emu::device_delegate<R (P...)> > { using type = std::tuple<P...>; };
template <typename D> using delegate_params_t = typename delegate_params<D>::type;

// Depends on D so that the static_assert using it is evaluated only when a delegate type really
// reaches the last branch; a plain false could reject the template before any use.
template <typename D> [[maybe_unused]] constexpr bool unsupported_delegate = false;

const char *delegate_name(const char *name)
{
	// Both name() methods build a std::string from this result, which must not be given a null
	// pointer.
	return name ? name : "delegate";
}

} // anonymous namespace

template <int Width, int AddrShift, endianness_t Endian, typename READ>
handler_entry_read_delegate<Width, AddrShift, Endian, READ>::handler_entry_read_delegate(address_space *space, const READ &delegate)
	: handler_entry_read_address<Width, AddrShift, Endian>(space, 0), m_delegate(delegate)
{
}

template <int Width, int AddrShift, endianness_t Endian, typename READ>
handler_entry_read_delegate<Width, AddrShift, Endian, READ>::~handler_entry_read_delegate() = default;

template <int Width, int AddrShift, endianness_t Endian, typename READ>
typename handler_entry_read_delegate<Width, AddrShift, Endian, READ>::uX handler_entry_read_delegate<Width, AddrShift, Endian, READ>::read(offs_t offset, uX mem_mask) const
{
	using params = delegate_params_t<READ>;
	// The tuples must match exactly, without conversions. The mask reaches only the two shapes
	// that declare it; the others return their value with no sign of which lanes were asked for.
	if constexpr (std::is_same_v<params, std::tuple<address_space &, offs_t, uX> >)
		return m_delegate(*this->m_space, this->index(offset), mem_mask);
	else if constexpr (std::is_same_v<params, std::tuple<address_space &, offs_t> >)
		return m_delegate(*this->m_space, this->index(offset));
	else if constexpr (std::is_same_v<params, std::tuple<offs_t, uX> >)
		return m_delegate(this->index(offset), mem_mask);
	else if constexpr (std::is_same_v<params, std::tuple<offs_t> >)
		return m_delegate(this->index(offset));
	else if constexpr (std::is_same_v<params, std::tuple<address_space &> >)
		return m_delegate(*this->m_space);
	else if constexpr (std::is_same_v<params, std::tuple<> >)
		return m_delegate();
	else
		static_assert(unsupported_delegate<READ>, "not a read delegate of the shape's width");
}

template <int Width, int AddrShift, endianness_t Endian, typename READ>
std::string handler_entry_read_delegate<Width, AddrShift, Endian, READ>::name() const
{
	return delegate_name(m_delegate.name());
}

template <int Width, int AddrShift, endianness_t Endian, typename WRITE>
handler_entry_write_delegate<Width, AddrShift, Endian, WRITE>::handler_entry_write_delegate(address_space *space, const WRITE &delegate)
	: handler_entry_write_address<Width, AddrShift, Endian>(space, 0), m_delegate(delegate)
{
}

template <int Width, int AddrShift, endianness_t Endian, typename WRITE>
handler_entry_write_delegate<Width, AddrShift, Endian, WRITE>::~handler_entry_write_delegate() = default;

template <int Width, int AddrShift, endianness_t Endian, typename WRITE>
void handler_entry_write_delegate<Width, AddrShift, Endian, WRITE>::write(offs_t offset, uX data, uX mem_mask) const
{
	using params = delegate_params_t<WRITE>;
	// The order of these tests does not matter, even if uX and offs_t are the same type: the lists
	// differ in length or in whether address_space & leads.
	if constexpr (std::is_same_v<params, std::tuple<address_space &, offs_t, uX, uX> >)
		m_delegate(*this->m_space, this->index(offset), data, mem_mask);
	else if constexpr (std::is_same_v<params, std::tuple<address_space &, offs_t, uX> >)
		m_delegate(*this->m_space, this->index(offset), data);
	else if constexpr (std::is_same_v<params, std::tuple<offs_t, uX, uX> >)
		m_delegate(this->index(offset), data, mem_mask);
	else if constexpr (std::is_same_v<params, std::tuple<offs_t, uX> >)
		m_delegate(this->index(offset), data);
	else if constexpr (std::is_same_v<params, std::tuple<address_space &, uX> >)
		m_delegate(*this->m_space, data);
	else if constexpr (std::is_same_v<params, std::tuple<uX> >)
		m_delegate(data);
	else
		static_assert(unsupported_delegate<WRITE>, "not a write delegate of the shape's width");
}

template <int Width, int AddrShift, endianness_t Endian, typename WRITE>
std::string handler_entry_write_delegate<Width, AddrShift, Endian, WRITE>::name() const
{
	return delegate_name(m_delegate.name());
}

#define VEXO_INSTANTIATE_HANDLER_ENTRY_READ_DELEGATE(W, S, E, D) template class handler_entry_read_delegate<W, S, E, D>;
#define VEXO_INSTANTIATE_HANDLER_ENTRY_WRITE_DELEGATE(W, S, E, D) template class handler_entry_write_delegate<W, S, E, D>;
// The _EXPAND step is needed because ## pastes its arguments unexpanded. With W = 2 the width
// macro first becomes 32, and only then is read32_offset_delegate formed.
#define VEXO_INSTANTIATE_HANDLER_ENTRY_DELEGATES(W, S, E) \
	VEXO_MEMORY_DELEGATES_READ_EXPAND(VEXO_INSTANTIATE_HANDLER_ENTRY_READ_DELEGATE, W, S, E, VEXO_MEMORY_DELEGATE_BITS(W)) \
	VEXO_MEMORY_DELEGATES_WRITE_EXPAND(VEXO_INSTANTIATE_HANDLER_ENTRY_WRITE_DELEGATE, W, S, E, VEXO_MEMORY_DELEGATE_BITS(W))
// Must follow the member definitions above, since explicit instantiation emits only what is
// already defined. It walks the same shape list as the header's extern declarations, which keeps
// the two in step.
VEXO_MEMORY_SHAPES(VEXO_INSTANTIATE_HANDLER_ENTRY_DELEGATES)
