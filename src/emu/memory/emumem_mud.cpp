/*
 * Works out how a range served by a narrower handler maps onto bus words. The constructor finds
 * which bits of the first and last word lie inside the range, forms four lane masks from them and
 * reduces each to a byte key. For each distinct key, generate builds a list of entries, one per
 * lane, which units handlers fetch later through get_entries_for_key.
 */
#include "emumem_mud.h"

#include <bit>

namespace {

// the low bits of a T, all of them when bits reaches its width
template <typename T>
constexpr T ones_below(u32 bits)
{
	// Shifting by the full width of the type is undefined, so that case is handled apart. Below
	// it, 12 bits give 0x0fff and 0 bits give 0.
	if (bits >= 8 * sizeof(T))
		return T(~T(0));
	return T(emu::detail::memory_shl<T>(T(1), bits) - 1);
}

// bit i set when byte i of mask is not zero
template <typename T>
constexpr u8 unit_key_of(T mask)
{
	u8 key = 0;
	for (u32 i = 0; i != sizeof(T); ++i)
	{
		// A mask of 0xff00ff00 gives key 0x0a; a partly used byte still sets its bit.
		if (emu::detail::memory_shr<u8>(mask, 8 * i))
			key |= u8(1U << i);
	}
	return key;
}

} // anonymous namespace


template <int Width, int AddrShift, endianness_t Endian>
memory_units_descriptor<Width, AddrShift, Endian>::memory_units_descriptor(u8 access_width, u8 access_endian, handler_entry *handler,
		offs_t addrstart, offs_t addrend, offs_t mask, uX unitmask, int cswidth)
	: m_first_word(addrstart & ~emu::detail::memory_access_shape<Width, AddrShift, Endian, Width>::native_mask)
	, m_last_word(addrend & ~emu::detail::memory_access_shape<Width, AddrShift, Endian, Width>::native_mask)
	, m_handler_start(0)
	, m_handler_mask(0)
	, m_subunit_handler(handler)
	, m_unit_keys{}
	, m_subunit_width(access_width)
	, m_subunit_endian(access_endian)
{
	using emu::detail::memory_shl;
	constexpr u32 NB = 8U << Width;
	constexpr u32 bits_per_address = (AddrShift >= 0) ? (8U >> AddrShift) : (8U << -AddrShift);

	// bit positions of the first address in its word and just above the last one
	u32 const s = (addrstart - m_first_word) * bits_per_address;
	u32 const t = (addrend - m_last_word + 1) * bits_per_address;

	// Take a 32-bit bus with byte addresses and a range from 0x1002 to 0x1009: s and t are both
	// 16. Little endian gives 0xffff0000 and 0x0000ffff; big endian swaps the two, as its lowest
	// address sits in the top byte.
	uX start_mask;
	uX end_mask;
	if constexpr (Endian == ENDIANNESS_LITTLE)
	{
		start_mask = memory_shl<uX>(ones_below<uX>(NB), s);
		end_mask = ones_below<uX>(t);
	}
	else
	{
		start_mask = ones_below<uX>(NB - s);
		end_mask = memory_shl<uX>(ones_below<uX>(NB), NB - t);
	}

	// Index bit 0 stands for the first word and bit 1 for the last, so index 3 is a range that
	// begins and ends in the same word.
	std::array<uX, 4> const lane_masks = {
		unitmask,
		uX(unitmask & start_mask),
		uX(unitmask & end_mask),
		uX(unitmask & start_mask & end_mask) };
	for (int key = 0; key != 4; ++key)
		m_unit_keys[key] = unit_key_of(lane_masks[key]);

	// the installer has made sure the count is a power of two
	int const lanes = active_lanes(unitmask, access_width);
	// For a power of two, countr_zero is the base-2 logarithm. A 32-bit bus with byte addresses
	// and 2 lanes gives 2 + 0 - 1 = 1, so 4 bus addresses become 2 handler addresses.
	s8 const address_shift = s8(Width + AddrShift - std::countr_zero(unsigned(lanes)));

	if (address_shift >= 0)
	{
		m_handler_start = addrstart >> address_shift;
		m_handler_mask = mask >> address_shift;
	}
	else
	{
		m_handler_start = addrstart << -address_shift;
		// Each bus address now spans several handler addresses, so the new low bits must be open:
		// mask 0x0f with shift -1 becomes 0x1f.
		m_handler_mask = (mask << -address_shift) | ones_below<offs_t>(-address_shift);
	}

	for (int key = 0; key != 4; ++key)
	{
		// Equal keys share one list; generating again would append its entries a second time.
		if (m_entries_for_key.find(m_unit_keys[key]) == m_entries_for_key.end())
			generate(m_unit_keys[key], lane_masks[key], unitmask, cswidth, address_shift, lanes);
	}
}

template <int Width, int AddrShift, endianness_t Endian>
int memory_units_descriptor<Width, AddrShift, Endian>::active_lanes(uX unitmask, u8 access_width)
{
	constexpr u32 NB = 8U << Width;
	if (access_width > 3)
		return 0;
	u32 const lane_bits = 8U << access_width;
	uX const lane_base = ones_below<uX>(lane_bits);
	int count = 0;
	for (u32 p = 0; p + lane_bits <= NB; p += lane_bits)
	{
		if (unitmask & emu::detail::memory_shl<uX>(lane_base, p))
			++count;
	}
	return count;
}

// The entries of the lanes of umask. Offsets count every lane of the unit
// mask, so a first or last word with fewer lanes keeps the offsets of a
// whole word.
template <int Width, int AddrShift, endianness_t Endian>
void memory_units_descriptor<Width, AddrShift, Endian>::generate(u8 ukey, uX umask, uX unitmask, int cswidth, s8 address_shift, int active_lanes)
{
	using emu::detail::memory_shl;
	constexpr u32 NB = 8U << Width;
	u32 const lane_bits = 8U << m_subunit_width;
	u32 const cs = cswidth ? u32(cswidth) : lane_bits;
	uX const select_base = ones_below<uX>(cs);
	uX const lane_base = ones_below<uX>(lane_bits);

	std::vector<entry> &entries = m_entries_for_key[ukey];
	int counter = 0;
	for (u32 p = 0; p + lane_bits <= NB; p += lane_bits)
	{
		uX const lane = memory_shl<uX>(lane_base, p);
		if (umask & lane)
		{
			// With 4 lanes, the lowest one gets offset 0 in little endian and 3 in big endian.
			int const offset = (Endian == ENDIANNESS_LITTLE) ? counter : (active_lanes - 1 - counter);
			// The select starts at the lane's position rounded down to a multiple of cs: p 24 with
			// cs 16 gives 16, thus 0xffff0000 on a 32-bit bus.
			entries.push_back(entry{ memory_shl<uX>(select_base, p - p % cs), lane, address_shift, u8(p), u8(offset) });
		}
		if (unitmask & lane)
			++counter;
	}
}

template <int Width, int AddrShift, endianness_t Endian>
const std::vector<typename memory_units_descriptor<Width, AddrShift, Endian>::entry> &memory_units_descriptor<Width, AddrShift, Endian>::get_entries_for_key(u8 key) const
{
	// An unknown key yields this shared empty list, so callers get a valid reference and add no
	// sub-units.
	static const std::vector<entry> s_empty;
	auto const found = m_entries_for_key.find(key);
	return (found != m_entries_for_key.end()) ? found->second : s_empty;
}


#define VEXO_INSTANTIATE_UNITS_DESCRIPTOR(W, S, E) template class memory_units_descriptor<W, S, E>;
VEXO_MEMORY_SHAPES(VEXO_INSTANTIATE_UNITS_DESCRIPTOR)
#undef VEXO_INSTANTIATE_UNITS_DESCRIPTOR
