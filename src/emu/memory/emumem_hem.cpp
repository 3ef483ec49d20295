// Memory and bank leaves.
#include "emumem_hem.h"

#include "strformat.h"

#include <typeinfo>

// The address base and mask must be set before this gives a useful index. With Width 1, AddrShift
// 0, base 0x1000 and mask 0xfff, offset 0x1006 gives 6 >> 1, word 3; offset 0x3006 gives 0x2006,
// which the mask also cuts to 6, so a mirror reads the same word.
template <int Width, int AddrShift, endianness_t Endian>
typename handler_entry_read_memory<Width, AddrShift, Endian>::uX handler_entry_read_memory<Width, AddrShift, Endian>::read(offs_t offset, uX) const
{
	return m_base[this->index(offset)];
}

template <int Width, int AddrShift, endianness_t Endian>
void *handler_entry_read_memory<Width, AddrShift, Endian>::get_ptr(offs_t offset) const
{
	// The pointer addresses the whole bus word, not the byte lane: offsets 0x1006 and 0x1007 yield
	// the same pointer on a 16-bit bus with byte addresses.
	return m_base + this->index(offset);
}

template <int Width, int AddrShift, endianness_t Endian>
std::string handler_entry_read_memory<Width, AddrShift, Endian>::name() const
{
	// Shows the base of the installed range in hexadecimal, not the host pointer, so the text is
	// the same from run to run.
	return util::string_format("memory@%x", this->m_address_base);
}

template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_memory<Width, AddrShift, Endian>::write(offs_t offset, uX data, uX mem_mask) const
{
	uX &word = m_base[this->index(offset)];
	// Only the bits set in mem_mask change. A word 0x1234 written with data 0xabcd and mask 0x00ff
	// becomes 0x1200 | 0x00cd, that is 0x12cd.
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
	// The base is fetched once, so the null test and the access use the same entry.
	const uX *const base = static_cast<const uX *>(m_bank.base());
	if (!base) [[unlikely]]
		return uX(this->m_space->unmap());
	return base[this->index(offset)];
}

template <int Width, int AddrShift, endianness_t Endian>
void *handler_entry_read_memory_bank<Width, AddrShift, Endian>::get_ptr(offs_t offset) const
{
	// The pointer belongs to the entry current at this call. It does not follow a later bank
	// switch, so a caller that keeps it must fetch it again after one.
	uX *const base = static_cast<uX *>(m_bank.base());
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
	// The test must come before the reference is formed, as there is no word to merge into.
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

namespace emu::detail {

namespace {

// the words of a memory leaf behind [start, end], when they lie in order
template <int NativeShift, typename Memory>
auto *window_words(const Memory &memory, offs_t start, offs_t end)
{
	using uX = typename Memory::uX;
	// Both ends become offsets within the leaf. A window that begins below the base wraps: with
	// base 0x1000, start 0x0ff0 and end 0x100f, low is huge and high is 0xf, so the test below
	// turns it away.
	offs_t const low = start - memory.address_base();
	offs_t const high = end - memory.address_base();
	if (!memory.base() || (high < low))
		return static_cast<uX *>(nullptr);

	// every address bit that changes inside the window must pass the mask,
	// else the window repeats or skips words
	offs_t changing = low ^ high;
	// Copies the highest differing bit into all lower ones, because those also vary inside the
	// window even where both ends agree. Offsets 0x103 and 0x203 differ by 0x300, which becomes
	// 0x3ff.
	changing |= changing >> 1;
	changing |= changing >> 2;
	changing |= changing >> 4;
	changing |= changing >> 8;
	changing |= changing >> 16;
	// With mask 0x7ff, offsets 0 to 0xfff change bit 0x800, which the mask drops: the words would
	// repeat, so no pointer is given. Offsets 0x800 to 0xfff change only 0x7ff and pass.
	if (changing & ~memory.address_mask())
		return static_cast<uX *>(nullptr);
	// Same mask and shift as index() in the leaf, so the pointer names the word that an access at
	// start would reach. In the second case above, 0x800 is masked to 0 and the window begins at
	// the first word.
	return memory.base() + ((low & memory.address_mask()) >> NativeShift);
}

} // anonymous namespace

template <int Width, int AddrShift, endianness_t Endian>
handler_entry_size_t<Width> *memory_window_words(const handler_entry_read<Width, AddrShift, Endian> *handler, offs_t start, offs_t end)
{
	using memory = handler_entry_read_memory<Width, AddrShift, Endian>;
	// The exact type is compared, so a bank, a tap or a class derived from the memory leaf is
	// refused; direct access would skip its own work. The null test comes first because typeid on
	// a dereferenced null pointer throws.
	if (!handler || (typeid(*handler) != typeid(memory)))
		return nullptr;
	// The template argument is the shift from bus address to word number, the same sum that
	// index() uses.
	return window_words<Width + AddrShift>(*static_cast<const memory *>(handler), start, end);
}

template <int Width, int AddrShift, endianness_t Endian>
handler_entry_size_t<Width> *memory_window_words(const handler_entry_write<Width, AddrShift, Endian> *handler, offs_t start, offs_t end)
{
	using memory = handler_entry_write_memory<Width, AddrShift, Endian>;
	if (!handler || (typeid(*handler) != typeid(memory)))
		return nullptr;
	return window_words<Width + AddrShift>(*static_cast<const memory *>(handler), start, end);
}

#define VEXO_INSTANTIATE_MEMORY_WINDOW(W, S, E) \
	template handler_entry_size_t<W> *memory_window_words(const handler_entry_read<W, S, E> *, offs_t, offs_t); \
	template handler_entry_size_t<W> *memory_window_words(const handler_entry_write<W, S, E> *, offs_t, offs_t);
// The bodies are visible only in this source file, so both overloads must be instantiated here for
// the shapes that other files call.
VEXO_MEMORY_SHAPES(VEXO_INSTANTIATE_MEMORY_WINDOW)
#undef VEXO_INSTANTIATE_MEMORY_WINDOW

} // namespace emu::detail

#define VEXO_INSTANTIATE_HANDLER_ENTRY_MEMORY(W, S, E) \
	template class handler_entry_read_address<W, S, E>; \
	template class handler_entry_write_address<W, S, E>; \
	template class handler_entry_read_memory<W, S, E>; \
	template class handler_entry_write_memory<W, S, E>; \
	template class handler_entry_read_memory_bank<W, S, E>; \
	template class handler_entry_write_memory_bank<W, S, E>;
// Pairs with the extern declarations in the header; a leaf class added there needs a line in both
// macros.
VEXO_MEMORY_SHAPES(VEXO_INSTANTIATE_HANDLER_ENTRY_MEMORY)
#undef VEXO_INSTANTIATE_HANDLER_ENTRY_MEMORY
