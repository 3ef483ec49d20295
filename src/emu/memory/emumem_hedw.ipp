// The write dispatch tables' definitions; included only by the files that
// instantiate them (emumem_hedw0.cpp ... emumem_hedw3.cpp). The work is done
// by emu::detail::dispatch_core; what is here is per shape and table size.
#include "emumem_hedw.h"
#include "emumem_het.h"
#include "emumem_heu.h"
#include "emumem_mud.h"

namespace emu::detail {

// the write handler classes of one bus shape, for the shared table code
template <int Width, int AddrShift, endianness_t Endian>
struct write_dispatch_hooks
{
	using entry_t = handler_entry_write<Width, AddrShift, Endian>;
	// sub-tables are only made below tables wider than 14 bits
	using subtable_t = handler_entry_write_dispatch<14, Width, AddrShift, Endian>;
	using units_t = handler_entry_write_units<Width, AddrShift, Endian>;
	using passthrough_t = handler_entry_write_passthrough<Width, AddrShift, Endian>;
	using descriptor_t = memory_units_descriptor<Width, AddrShift, Endian>;
	using mapping = typename entry_t::mapping;

	static handler_entry *make_subtable(address_space *space, handler_entry::range init, handler_entry *handler)
	{
		return new subtable_t(space, init, static_cast<entry_t *>(handler));
	}

	static dispatch_core &subtable_core(handler_entry *table)
	{
		return static_cast<subtable_t *>(table)->core();
	}

	static handler_entry *make_units(const void *descriptor, u8 ukey, address_space *space, handler_entry *original)
	{
		const descriptor_t &units = *static_cast<const descriptor_t *>(descriptor);
		if (original)
			return new units_t(units, ukey, static_cast<const units_t *>(original));
		return new units_t(units, ukey, space);
	}

	static handler_entry *instantiate(const void *prototype, handler_entry *next)
	{
		return static_cast<const passthrough_t *>(prototype)->instantiate(static_cast<entry_t *>(next));
	}

	static handler_entry *subhandler(handler_entry *passthrough)
	{
		return static_cast<passthrough_t *>(passthrough)->get_subhandler();
	}

	static void detach_chain(handler_entry *passthrough, const std::unordered_set<handler_entry *> &handlers)
	{
		static_cast<passthrough_t *>(passthrough)->detach(handlers);
	}

	static handler_entry *find_mapping(void *mappings, handler_entry *old, u8 ukey)
	{
		auto &list = *static_cast<std::vector<mapping> *>(mappings);
		std::ptrdiff_t const found = dispatch_mapping_index::current().find(list, old, ukey);
		return (found >= 0) ? list[found].new_handler : nullptr;
	}

	static void add_mapping(void *mappings, handler_entry *old, handler_entry *replacement, u8 ukey)
	{
		static_cast<std::vector<mapping> *>(mappings)->push_back(mapping{ static_cast<entry_t *>(old), static_cast<entry_t *>(replacement), ukey });
	}

	static constexpr dispatch_ops ops{ &make_subtable, &subtable_core, &make_units, &instantiate, &subhandler, &detach_chain, &find_mapping, &add_mapping };

	static dispatch_units_population units_population(const descriptor_t &descriptor, std::vector<mapping> &mappings)
	{
		return dispatch_units_population{ &descriptor,
				{ descriptor.rkey_to_ukey(0), descriptor.rkey_to_ukey(1), descriptor.rkey_to_ukey(2), descriptor.rkey_to_ukey(3) }, &mappings };
	}
};

} // namespace emu::detail


template <int Width, int AddrShift, endianness_t Endian>
handler_entry_write_dispatch_base<Width, AddrShift, Endian>::handler_entry_write_dispatch_base(address_space *space, const emu::detail::dispatch_layout &layout,
		handler_entry **dispatch, handler_entry::range *ranges, handler_entry::range init, inherited *handler)
	: inherited(space, handler_entry::FLAG_DISPATCH)
	, m_core(layout, dispatch, ranges, emu::detail::write_dispatch_hooks<Width, AddrShift, Endian>::ops, space)
{
	m_core.fill(handler ? handler : space->template get_unmap_w<Width, AddrShift, Endian>(), init);
}

// The slots belong to the sized table but are filled by the base: taking their
// address is all the base does before they are there.
template <int HighBits, int Width, int AddrShift, endianness_t Endian>
handler_entry_write_dispatch<HighBits, Width, AddrShift, Endian>::handler_entry_write_dispatch(address_space *space, handler_entry::range init, inherited *handler)
	: base(space, geometry::layout, m_dispatch, m_ranges, init, handler)
{
}

template <int HighBits, int Width, int AddrShift, endianness_t Endian>
handler_entry_write_dispatch<HighBits, Width, AddrShift, Endian>::~handler_entry_write_dispatch()
{
	base::m_core.release();
}

template <int Width, int AddrShift, endianness_t Endian>
std::string handler_entry_write_dispatch_base<Width, AddrShift, Endian>::name() const
{
	return "dispatch";
}

template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_dispatch_base<Width, AddrShift, Endian>::enumerate_references(handler_entry::reflist &refs) const
{
	m_core.enumerate_references(refs);
}

template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_dispatch_base<Width, AddrShift, Endian>::dump_map(std::vector<memory_entry> &map) const
{
	m_core.dump_map(map);
}

template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_dispatch_base<Width, AddrShift, Endian>::lookup(offs_t address, offs_t &start, offs_t &end, inherited *&handler) const
{
	handler = static_cast<inherited *>(m_core.lookup(address, start, end));
}

template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_dispatch_base<Width, AddrShift, Endian>::populate_nomirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, inherited *handler)
{
	m_core.populate_nomirror(start, end, ostart, oend, handler);
}

template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_dispatch_base<Width, AddrShift, Endian>::populate_mirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror, inherited *handler)
{
	m_core.populate_mirror(start, end, ostart, oend, mirror, handler);
}

template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_dispatch_base<Width, AddrShift, Endian>::populate_mismatched_nomirror(offs_t start, offs_t end, offs_t ostart, offs_t oend,
		const descriptor_t &descriptor, u8 rkey, std::vector<mapping> &mappings)
{
	m_core.populate_mismatched_nomirror(start, end, ostart, oend,
			emu::detail::write_dispatch_hooks<Width, AddrShift, Endian>::units_population(descriptor, mappings), rkey);
}

template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_dispatch_base<Width, AddrShift, Endian>::populate_mismatched_mirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror,
		const descriptor_t &descriptor, std::vector<mapping> &mappings)
{
	m_core.populate_mismatched_mirror(start, end, ostart, oend, mirror,
			emu::detail::write_dispatch_hooks<Width, AddrShift, Endian>::units_population(descriptor, mappings));
}

template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_dispatch_base<Width, AddrShift, Endian>::populate_passthrough_nomirror(offs_t start, offs_t end, offs_t ostart, offs_t oend,
		passthrough_t *handler, std::vector<mapping> &mappings)
{
	m_core.populate_passthrough_nomirror(start, end, ostart, oend, emu::detail::dispatch_passthrough_population{ handler, &mappings });
}

template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_dispatch_base<Width, AddrShift, Endian>::populate_passthrough_mirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror,
		passthrough_t *handler, std::vector<mapping> &mappings)
{
	m_core.populate_passthrough_mirror(start, end, ostart, oend, mirror, emu::detail::dispatch_passthrough_population{ handler, &mappings });
}

template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_dispatch_base<Width, AddrShift, Endian>::detach(const std::unordered_set<handler_entry *> &handlers)
{
	m_core.detach(handlers);
}
