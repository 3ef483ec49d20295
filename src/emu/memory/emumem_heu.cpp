/*
 * Splits one bus access among narrower handlers and joins their read results. A descriptor
 * supplies, for a key, the entries that say which lanes to serve; the constructors turn them into
 * a fixed array of sub-units, together with those carried over from an older units handler if one
 * is given, sorted by address offset. An access walks that array, skips sub-units whose select
 * mask misses the access, and calls the rest with address, data and mask moved down to their lane.
 * Each sub-unit owns one reference on its handler, taken during construction and dropped by the
 * destructor.
 */
#include "emumem_heu.h"

#include "strformat.h"

#include <algorithm>
#include <vector>

namespace {

using emu::detail::memory_shl;
using emu::detail::memory_shr;
using emu::detail::memory_subunit_info;

// One slot per byte lane, the most a word can hold: Width 3 gives a 64-bit word and 8 slots.
template <int Width> using subunit_array = std::array<memory_subunit_info<Width>, 1 << Width>;

// Keeps a handler alive while it runs: a sub-handler may replace it in the
// tables during the call.
class self_reference
{
public:
	explicit self_reference(const handler_entry &handler) : m_handler(handler) { m_handler.ref(); }
	self_reference(const self_reference &) = delete;
	self_reference &operator=(const self_reference &) = delete;
	// This may drop the last reference and destroy the handler, so the guard must outlive each use
	// of the handler's members.
	~self_reference() { m_handler.unref(); }

private:
	const handler_entry &m_handler;
};

template <typename Entry>
auto lanes_taken(const std::vector<Entry> &entries)
{
	decltype(Entry::m_lane_mask) lanes = 0;
	for (const Entry &entry : entries)
		lanes |= entry.m_lane_mask;
	return lanes;
}

// the sub-units of src whose lanes the new entries leave alone, each with a
// reference of its own
template <int Width>
void keep_other_lanes(subunit_array<Width> &units, u8 &count, const subunit_array<Width> &src, u8 srccount,
		emu::detail::handler_entry_size_t<Width> taken)
{
	for (u8 index = 0; index != srccount; ++index)
	{
		// One shared bit is enough to drop the whole old sub-unit: with taken 0x00ff, a 16-bit
		// sub-unit on 0xffff goes, while a byte one on 0xff00 stays.
		if (src[index].m_lane_mask & taken)
			continue;
		VEXO_ASSERT(count < units.size(), "a bus word has no more sub-units than byte lanes");
		src[index].m_handler->ref();
		units[count++] = src[index];
	}
}

// one sub-unit per entry, all calling the descriptor's handler
template <int Width, typename Descriptor>
void append_entries(subunit_array<Width> &units, u8 &count, const Descriptor &descriptor, const std::vector<typename Descriptor::entry> &entries)
{
	if (entries.empty())
		return;
	handler_entry *const handler = descriptor.get_subunit_handler();
	// One reference per entry, to pair with the one-by-one release later: a handler serving 4
	// lanes gets 4.
	handler->ref(int(entries.size()));
	VEXO_ASSERT(count + entries.size() <= units.size(), "a bus word has no more sub-units than byte lanes");
	for (const typename Descriptor::entry &entry : entries)
	{
		// Filled by position, so the order must match the struct. The address offset comes before
		// the lane shift here; both are u8, and a swap would compile unnoticed.
		units[count++] = memory_subunit_info<Width>{ handler, entry.m_select_mask, entry.m_lane_mask, entry.m_address_shift,
				entry.m_address_offset, entry.m_lane_shift, descriptor.get_subunit_width(), descriptor.get_subunit_endian() };
	}
}

// kept sub-units go before new ones of the same offset
template <int Width>
void sort_by_offset(subunit_array<Width> &units, u8 count)
{
	// Stability is what holds the kept-before-new order on equal offsets, since the callers append
	// in that order. Slots past count are empty and stay out of the sort.
	std::stable_sort(units.begin(), units.begin() + count,
			[] (const memory_subunit_info<Width> &a, const memory_subunit_info<Width> &b) { return a.m_address_offset < b.m_address_offset; });
}

template <int Width>
void release_subunits(const subunit_array<Width> &units, u8 count)
{
	for (u8 index = 0; index != count; ++index)
		units[index].m_handler->unref();
}

template <int Width>
void enumerate_subunits(const subunit_array<Width> &units, u8 count, handler_entry::reflist &refs)
{
	for (u8 index = 0; index != count; ++index)
		refs.add(units[index].m_handler);
}

template <int Width>
offs_t subunit_address(const memory_subunit_info<Width> &unit, offs_t offset)
{
	// A positive shift packs bus addresses, a negative one spreads them: shift 1 and offset 6 give
	// 3, shift -1 and offset 5 give 10, and an address offset of 1 then makes that 11.
	offs_t const shifted = (unit.m_address_shift >= 0) ? (offset >> unit.m_address_shift) : (offset << -unit.m_address_shift);
	return shifted + unit.m_address_offset;
}

// the bits of a lane mask as "high-low", whole bytes only
template <typename T>
std::string lane_text(T mask)
{
	constexpr int NB = 8 * sizeof(T);
	// The search tests the lowest bit of each byte going up, then the highest bit of each going
	// down: 0xff00 gives 15-8. Gaps do not show, so 0x00ff00ff reads 23-0.
	int start = -1;
	for (int bit = 0; bit < NB; bit += 8)
	{
		if ((mask >> bit) & 1)
		{
			start = bit;
			break;
		}
	}
	int end = -1;
	for (int bit = NB - 1; bit >= 7; bit -= 8)
	{
		if ((mask >> bit) & 1)
		{
			end = bit;
			break;
		}
	}
	if ((start < 0) || (end < 0))
		return "???";
	return util::string_format("%d-%d", end, start);
}

template <int Width>
std::string subunits_name(const subunit_array<Width> &units, u8 count)
{
	std::string result;
	for (u8 index = 0; index != count; ++index)
	{
		const memory_subunit_info<Width> &unit = units[index];
		if (index)
			result += ' ';
		result += util::string_format("%s:%s:%d:%d:%d:%s", lane_text(unit.m_select_mask), lane_text(unit.m_lane_mask),
				int(unit.m_address_shift), int(unit.m_address_offset), int(unit.m_lane_shift), unit.m_handler->name());
	}
	return result;
}

} // anonymous namespace


//**************************************************************************
//  READ
//**************************************************************************

template <int Width, int AddrShift, endianness_t Endian>
handler_entry_read_units<Width, AddrShift, Endian>::handler_entry_read_units(const memory_units_descriptor<Width, AddrShift, Endian> &descriptor,
		u8 ukey, address_space *space)
	: handler_entry_read<Width, AddrShift, Endian>(space, handler_entry::FLAG_UNITS)
	, m_subunits{}
	, m_unmapped_lanes(0)
	, m_subunit_count(0)
{
	append_entries<Width>(m_subunits, m_subunit_count, descriptor, descriptor.get_entries_for_key(ukey));
	sort_by_offset<Width>(m_subunits, m_subunit_count);
	// Served lanes must be 0 in this word because read ORs values into it. With an unmap value of
	// 0xffff and one sub-unit on 0x00ff, 0xff00 remains.
	m_unmapped_lanes = uX(space->unmap());
	for (u8 index = 0; index != m_subunit_count; ++index)
		m_unmapped_lanes &= ~m_subunits[index].m_lane_mask;
}

template <int Width, int AddrShift, endianness_t Endian>
handler_entry_read_units<Width, AddrShift, Endian>::handler_entry_read_units(const memory_units_descriptor<Width, AddrShift, Endian> &descriptor,
		u8 ukey, const handler_entry_read_units *src)
	: handler_entry_read<Width, AddrShift, Endian>(src->space(), handler_entry::FLAG_UNITS)
	, m_subunits{}
	, m_unmapped_lanes(0)
	, m_subunit_count(0)
{
	auto const &entries = descriptor.get_entries_for_key(ukey);
	// Must run before the append, so that kept sub-units stay ahead of new ones after the stable
	// sort. src itself is left unchanged and can go on serving accesses.
	keep_other_lanes<Width>(m_subunits, m_subunit_count, src->m_subunits, src->m_subunit_count, lanes_taken(entries));
	append_entries<Width>(m_subunits, m_subunit_count, descriptor, entries);
	sort_by_offset<Width>(m_subunits, m_subunit_count);
	m_unmapped_lanes = uX(this->m_space->unmap());
	for (u8 index = 0; index != m_subunit_count; ++index)
		m_unmapped_lanes &= ~m_subunits[index].m_lane_mask;
}

template <int Width, int AddrShift, endianness_t Endian>
handler_entry_read_units<Width, AddrShift, Endian>::~handler_entry_read_units()
{
	release_subunits<Width>(m_subunits, m_subunit_count);
}

template <int Width, int AddrShift, endianness_t Endian>
typename handler_entry_read_units<Width, AddrShift, Endian>::uX handler_entry_read_units<Width, AddrShift, Endian>::read(offs_t offset, uX mem_mask) const
{
	// Declared first, so it is destroyed last, after the loop has finished with m_subunits.
	self_reference const keep(*this);
	uX result = m_unmapped_lanes;
	for (u8 index = 0; index != m_subunit_count; ++index)
	{
		const subunit_info &unit = m_subunits[index];
		// Tests the select mask, not the lane mask. With byte lanes and a 16-bit select, an access
		// of 0x00ff also calls the sub-unit on 0xff00, which then gets a mask of 0.
		if (!(unit.m_select_mask & mem_mask))
			continue;
		offs_t const address = subunit_address(unit, offset);
		uX const mask = memory_shr<uX>(mem_mask, unit.m_lane_shift);
		uX value = 0;
		// The recorded width picks the type for the cast, which has no run-time check, so it must
		// be the width the handler was built with. The if constexpr keeps calls to handlers as
		// wide as the bus or wider from being compiled.
		switch (unit.m_width)
		{
		case 0:
			if constexpr (Width > 0)
				value = static_cast<const handler_entry_read<0, 0, Endian> *>(unit.m_handler)->read(address, u8(mask));
			break;
		case 1:
			if constexpr (Width > 1)
				value = static_cast<const handler_entry_read<1, -1, Endian> *>(unit.m_handler)->read(address, u16(mask));
			break;
		case 2:
			if constexpr (Width > 2)
				value = static_cast<const handler_entry_read<2, -2, Endian> *>(unit.m_handler)->read(address, u32(mask));
			break;
		default:
			break;
		}
		// A value of 0x12 on a lane shift of 8 lands as 0x1200.
		result |= memory_shl<uX>(value, unit.m_lane_shift);
	}
	return result;
}

template <int Width, int AddrShift, endianness_t Endian>
std::string handler_entry_read_units<Width, AddrShift, Endian>::name() const
{
	return subunits_name<Width>(m_subunits, m_subunit_count);
}

template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_read_units<Width, AddrShift, Endian>::enumerate_references(handler_entry::reflist &refs) const
{
	enumerate_subunits<Width>(m_subunits, m_subunit_count, refs);
}


//**************************************************************************
//  WRITE
//**************************************************************************

template <int Width, int AddrShift, endianness_t Endian>
handler_entry_write_units<Width, AddrShift, Endian>::handler_entry_write_units(const memory_units_descriptor<Width, AddrShift, Endian> &descriptor,
		u8 ukey, address_space *space)
	: handler_entry_write<Width, AddrShift, Endian>(space, handler_entry::FLAG_UNITS)
	, m_subunits{}
	, m_subunit_count(0)
{
	// No unmapped word is needed on this side: data on lanes without a sub-unit goes nowhere.
	append_entries<Width>(m_subunits, m_subunit_count, descriptor, descriptor.get_entries_for_key(ukey));
	sort_by_offset<Width>(m_subunits, m_subunit_count);
}

template <int Width, int AddrShift, endianness_t Endian>
handler_entry_write_units<Width, AddrShift, Endian>::handler_entry_write_units(const memory_units_descriptor<Width, AddrShift, Endian> &descriptor,
		u8 ukey, const handler_entry_write_units *src)
	: handler_entry_write<Width, AddrShift, Endian>(src->space(), handler_entry::FLAG_UNITS)
	, m_subunits{}
	, m_subunit_count(0)
{
	auto const &entries = descriptor.get_entries_for_key(ukey);
	keep_other_lanes<Width>(m_subunits, m_subunit_count, src->m_subunits, src->m_subunit_count, lanes_taken(entries));
	append_entries<Width>(m_subunits, m_subunit_count, descriptor, entries);
	sort_by_offset<Width>(m_subunits, m_subunit_count);
}

template <int Width, int AddrShift, endianness_t Endian>
handler_entry_write_units<Width, AddrShift, Endian>::~handler_entry_write_units()
{
	release_subunits<Width>(m_subunits, m_subunit_count);
}

template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_units<Width, AddrShift, Endian>::write(offs_t offset, uX data, uX mem_mask) const
{
	self_reference const keep(*this);
	for (u8 index = 0; index != m_subunit_count; ++index)
	{
		const subunit_info &unit = m_subunits[index];
		if (!(unit.m_select_mask & mem_mask))
			continue;
		offs_t const address = subunit_address(unit, offset);
		// Data and mask move down together, so that bit 0 of the narrow handler's word meets the
		// lowest bit of its lane: data 0xab12 on a lane shift of 8 arrives as 0xab.
		uX const value = memory_shr<uX>(data, unit.m_lane_shift);
		uX const mask = memory_shr<uX>(mem_mask, unit.m_lane_shift);
		switch (unit.m_width)
		{
		case 0:
			if constexpr (Width > 0)
				static_cast<const handler_entry_write<0, 0, Endian> *>(unit.m_handler)->write(address, u8(value), u8(mask));
			break;
		case 1:
			if constexpr (Width > 1)
				static_cast<const handler_entry_write<1, -1, Endian> *>(unit.m_handler)->write(address, u16(value), u16(mask));
			break;
		case 2:
			if constexpr (Width > 2)
				static_cast<const handler_entry_write<2, -2, Endian> *>(unit.m_handler)->write(address, u32(value), u32(mask));
			break;
		default:
			break;
		}
	}
}

template <int Width, int AddrShift, endianness_t Endian>
std::string handler_entry_write_units<Width, AddrShift, Endian>::name() const
{
	return subunits_name<Width>(m_subunits, m_subunit_count);
}

template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_units<Width, AddrShift, Endian>::enumerate_references(handler_entry::reflist &refs) const
{
	enumerate_subunits<Width>(m_subunits, m_subunit_count, refs);
}


// Provides the bodies behind the extern declarations in the header; the templates are defined
// here, so both lists of classes must agree.
#define VEXO_INSTANTIATE_UNITS_HANDLERS(W, S, E) \
	template class handler_entry_read_units<W, S, E>; \
	template class handler_entry_write_units<W, S, E>;
VEXO_MEMORY_SHAPES(VEXO_INSTANTIATE_UNITS_HANDLERS)
#undef VEXO_INSTANTIATE_UNITS_HANDLERS
