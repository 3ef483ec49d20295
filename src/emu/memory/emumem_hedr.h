// Read dispatch tables: the interior nodes of a space's read decoding tree.
// An access picks one slot per level by shifting and masking its address;
// installations split slots into sub-tables where a range starts or ends
// inside one and keep, for every slot, the range its handler serves. The
// installation work is shape-free and shared by every table, read and write
// (emu::detail::dispatch_core, in emumem_hedr0.cpp); what is compiled per
// table size is the slot array and the access path.
#ifndef VEXO_EMU_EMUMEM_HEDR_H
#define VEXO_EMU_EMUMEM_HEDR_H

#include "emumem.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace emu::detail {

// A table's geometry as data, for the code all tables share.
struct dispatch_layout
{
	u32 slot_count;
	int low_bits;
	offs_t word_mask;
	offs_t low_mask;
	offs_t high_mask;
	offs_t up_mask;
	bool last_level;
};

// The geometry of a table decoding address bits HighBits - 1 down to LowBits.
template <int HighBits, int Width, int AddrShift>
struct dispatch_geometry
{
	static_assert((HighBits >= 1) && (HighBits <= 32), "table bits out of range");

	// the address bits inside one bus word
	static constexpr int word_bits = Width + AddrShift;
	static constexpr int low_bits = (HighBits > 14) ? 14 : word_bits;
	static constexpr int slot_bits = (HighBits > low_bits) ? (HighBits - low_bits) : 0;
	static constexpr u32 slot_count = u32(1) << slot_bits;
	static constexpr offs_t low_mask = offs_t((u64(1) << low_bits) - 1);
	static constexpr offs_t high_mask = offs_t((u64(1) << HighBits) - 1) & ~low_mask;
	static constexpr offs_t up_mask = ~offs_t((u64(1) << HighBits) - 1);
	// each slot one bus word: populations cover whole slots, no sub-tables
	static constexpr bool last_level = low_bits == word_bits;

	static constexpr dispatch_layout layout{ slot_count, low_bits, offs_t((u64(1) << word_bits) - 1), low_mask, high_mask, up_mask, last_level };

	static constexpr u32 slot_of(offs_t address)
	{
		if constexpr (HighBits == 32)
			return address >> low_bits;
		else
			return (address >> low_bits) & (slot_count - 1);
	}
};

// Finds the shared replacement of a sub-unit or passthrough population by
// (old handler, unit key). The list of one population stays a vector; past a
// few entries a hash index over it takes the place of the linear search. The
// index lives for one outermost population call, however deep the tables
// recurse, so it always describes the list of the running population.
class dispatch_mapping_index
{
public:
	static constexpr std::size_t LINEAR_LIMIT = 8;

	// the index of the thread that runs the population
	static dispatch_mapping_index &current();

	// Marks the population calls; the outermost one starts a fresh index.
	class scope
	{
	public:
		scope() : m_index(current())
		{
			if (!m_index.m_depth++)
				m_index.reset();
		}
		scope(const scope &) = delete;
		scope &operator=(const scope &) = delete;
		~scope()
		{
			if (!--m_index.m_depth)
				m_index.reset();
		}

	private:
		dispatch_mapping_index &m_index;
	};

	// position of the record of (old, ukey) in list, or -1
	template <typename Mapping>
	std::ptrdiff_t find(const std::vector<Mapping> &list, const void *old, u8 ukey)
	{
		if (list.size() <= LINEAR_LIMIT)
		{
			for (std::size_t i = 0; i != list.size(); ++i)
			{
				if ((list[i].old_handler == old) && (list[i].unit_key == ukey))
					return std::ptrdiff_t(i);
			}
			return -1;
		}
		if ((m_owner != &list) || (m_indexed > list.size()))
		{
			reset();
			m_owner = &list;
		}
		for (; m_indexed < list.size(); ++m_indexed)
			m_positions.emplace(key{ list[m_indexed].old_handler, list[m_indexed].unit_key }, m_indexed);
		auto const found = m_positions.find(key{ old, ukey });
		return (found != m_positions.end()) ? std::ptrdiff_t(found->second) : -1;
	}

private:
	struct key
	{
		const void *old;
		u8 ukey;

		bool operator==(const key &) const = default;
	};
	struct key_hash
	{
		std::size_t operator()(const key &k) const noexcept
		{
			return std::hash<const void *>()(k.old) ^ (std::size_t(k.ukey) * 0x9e3779b97f4a7c15ULL);
		}
	};

	void reset();

	std::unordered_map<key, std::size_t, key_hash> m_positions;
	const void *m_owner = nullptr;
	std::size_t m_indexed = 0;
	int m_depth = 0;
};

class dispatch_core;

// What the shape-free table code needs of one bus shape and direction: the
// handler classes it makes and the mapping list it keeps.
struct dispatch_ops
{
	// a sub-table of the next level holding handler over init in every slot
	handler_entry *(*make_subtable)(address_space *space, handler_entry::range init, handler_entry *handler);
	dispatch_core &(*subtable_core)(handler_entry *table);
	// a new sub-unit handler, merged with original when that is not null
	handler_entry *(*make_units)(const void *descriptor, u8 ukey, address_space *space, handler_entry *original);
	handler_entry *(*instantiate)(const void *prototype, handler_entry *next);
	handler_entry *(*subhandler)(handler_entry *passthrough);
	void (*detach_chain)(handler_entry *passthrough, const std::unordered_set<handler_entry *> &handlers);
	// the replacement recorded for (old, ukey), or null
	handler_entry *(*find_mapping)(void *mappings, handler_entry *old, u8 ukey);
	void (*add_mapping)(void *mappings, handler_entry *old, handler_entry *replacement, u8 ukey);
};

// a sub-unit population: the descriptor, its unit key per range key, the list
struct dispatch_units_population
{
	const void *descriptor;
	std::array<u8, 4> ukeys;
	void *mappings;
};

// a passthrough population: the prototype and the list
struct dispatch_passthrough_population
{
	const void *prototype;
	void *mappings;
};

// The work of a table, whatever its shape and size: every handler is a
// handler_entry here, and the geometry is data. The tables of all shapes
// share this code; only the access path is compiled per table.
class dispatch_core
{
public:
	dispatch_core(const dispatch_layout &layout, handler_entry **dispatch, handler_entry::range *ranges, const dispatch_ops &ops, address_space *space)
		: m_dispatch(dispatch)
		, m_ranges(ranges)
		, m_ops(ops)
		, m_space(space)
		, m_count(layout.slot_count)
		, m_low_bits(layout.low_bits)
		, m_word_mask(layout.word_mask)
		, m_low_mask(layout.low_mask)
		, m_high_mask(layout.high_mask)
		, m_up_mask(layout.up_mask)
		, m_last_level(layout.last_level)
	{
		// slot_of masks with count - 1
		VEXO_ASSERT(m_count && !(m_count & (m_count - 1)), "a table has a power of two slots");
	}
	dispatch_core(const dispatch_core &) = delete;
	dispatch_core &operator=(const dispatch_core &) = delete;

	void fill(handler_entry *handler, handler_entry::range init);
	void release();

	void dump_map(std::vector<memory_entry> &map) const;
	void enumerate_references(handler_entry::reflist &refs) const;
	handler_entry *lookup(offs_t address, offs_t &start, offs_t &end) const;

	void range_cut_before(offs_t address, int start);
	void range_cut_after(offs_t address, int start);

	void populate_nomirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, handler_entry *handler);
	void populate_mirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror, handler_entry *handler);
	void populate_mismatched_nomirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, const dispatch_units_population &population, u8 rkey);
	void populate_mismatched_mirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror, const dispatch_units_population &population);
	void populate_passthrough_nomirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, const dispatch_passthrough_population &population);
	void populate_passthrough_mirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror, const dispatch_passthrough_population &population);
	void detach(const std::unordered_set<handler_entry *> &handlers);

	int count() const { return int(m_count); }
	// what a slot holds, for inspection
	handler_entry *slot_handler(u32 entry) const
	{
		VEXO_ASSERT(entry < m_count, "an inspected slot lies inside its table");
		return m_dispatch[entry];
	}
	const handler_entry::range &slot_range(u32 entry) const
	{
		VEXO_ASSERT(entry < m_count, "an inspected slot lies inside its table");
		return m_ranges[entry];
	}

private:
	u32 slot_of(offs_t address) const { return (address >> m_low_bits) & (m_count - 1); }
	bool whole_slot(offs_t start, offs_t end) const { return !(start & m_low_mask) && ((end & m_low_mask) == m_low_mask); }

	// the slot's sub-table, split off its handler on first need
	dispatch_core &subdispatch(u32 entry);
	void populate_nomirror_subdispatch(u32 entry, offs_t start, offs_t end, offs_t ostart, offs_t oend, handler_entry *handler);
	void populate_mirror_subdispatch(u32 entry, offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror, handler_entry *handler);
	void populate_mismatched_nomirror_subdispatch(u32 entry, offs_t start, offs_t end, offs_t ostart, offs_t oend, const dispatch_units_population &population, u8 rkey);
	void populate_mismatched_mirror_subdispatch(u32 entry, offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror, const dispatch_units_population &population);
	void populate_passthrough_nomirror_subdispatch(u32 entry, offs_t start, offs_t end, offs_t ostart, offs_t oend, const dispatch_passthrough_population &population);
	void populate_passthrough_mirror_subdispatch(u32 entry, offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror, const dispatch_passthrough_population &population);
	void mismatched_patch(const dispatch_units_population &population, u8 rkey, handler_entry *&target);
	void passthrough_patch(const dispatch_passthrough_population &population, handler_entry *&target);
	// one slot inside the range, covered whole
	void mismatched_slot(u32 entry, offs_t ostart, offs_t oend, const dispatch_units_population &population, u8 rkey);
	void passthrough_slot(u32 entry, offs_t ostart, offs_t oend, const dispatch_passthrough_population &population);
	// the part of [ostart, oend] a sub-unit handler patched in with rkey serves
	void units_extent(offs_t ostart, offs_t oend, const dispatch_units_population &population, u8 rkey, offs_t &lo, offs_t &hi) const;
	// cuts the neighbours of the copies a mirror sends down into one slot
	void cut_around_slot(u32 entry, offs_t ostart, offs_t oend);

	handler_entry **m_dispatch;
	handler_entry::range *m_ranges;
	const dispatch_ops &m_ops;
	address_space *m_space;
	u32 m_count;
	int m_low_bits;
	offs_t m_word_mask;
	offs_t m_low_mask;
	offs_t m_high_mask;
	offs_t m_up_mask;
	bool m_last_level;
};

} // namespace emu::detail


// What the read tables of one bus shape have in common, whatever their size:
// the tree operations, done by the shared table code.
template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_read_dispatch_base : public handler_entry_read<Width, AddrShift, Endian>
{
public:
	using inherited = handler_entry_read<Width, AddrShift, Endian>;
	using uX = typename inherited::uX;
	using mapping = typename inherited::mapping;
	using descriptor_t = memory_units_descriptor<Width, AddrShift, Endian>;
	using passthrough_t = handler_entry_read_passthrough<Width, AddrShift, Endian>;

	void dump_map(std::vector<memory_entry> &map) const override;
	std::string name() const override;
	void enumerate_references(handler_entry::reflist &refs) const override;

	void lookup(offs_t address, offs_t &start, offs_t &end, inherited *&handler) const override;

	void populate_nomirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, inherited *handler) override;
	void populate_mirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror, inherited *handler) override;
	void populate_mismatched_nomirror(offs_t start, offs_t end, offs_t ostart, offs_t oend,
			const descriptor_t &descriptor, u8 rkey, std::vector<mapping> &mappings) override;
	void populate_mismatched_mirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror,
			const descriptor_t &descriptor, std::vector<mapping> &mappings) override;
	void populate_passthrough_nomirror(offs_t start, offs_t end, offs_t ostart, offs_t oend,
			passthrough_t *handler, std::vector<mapping> &mappings) override;
	void populate_passthrough_mirror(offs_t start, offs_t end, offs_t ostart, offs_t oend, offs_t mirror,
			passthrough_t *handler, std::vector<mapping> &mappings) override;
	void detach(const std::unordered_set<handler_entry *> &handlers) override;

	emu::detail::dispatch_core &core() { return m_core; }
	const emu::detail::dispatch_core &core() const { return m_core; }

protected:
	// fills the slots with handler, the space's unmapped handler when null
	handler_entry_read_dispatch_base(address_space *space, const emu::detail::dispatch_layout &layout, handler_entry **dispatch, handler_entry::range *ranges,
			handler_entry::range init, inherited *handler);
	~handler_entry_read_dispatch_base() override = default;

	emu::detail::dispatch_core m_core;
};

template <int HighBits, int Width, int AddrShift, endianness_t Endian>
class handler_entry_read_dispatch : public handler_entry_read_dispatch_base<Width, AddrShift, Endian>
{
	using geometry = emu::detail::dispatch_geometry<HighBits, Width, AddrShift>;
	using base = handler_entry_read_dispatch_base<Width, AddrShift, Endian>;

public:
	using inherited = handler_entry_read<Width, AddrShift, Endian>;
	using uX = typename inherited::uX;

	static constexpr int LOW_BITS = geometry::low_bits;
	static constexpr u32 COUNT = geometry::slot_count;
	static constexpr offs_t LOWMASK = geometry::low_mask;
	static constexpr offs_t HIGHMASK = geometry::high_mask;
	static constexpr offs_t UPMASK = geometry::up_mask;

	// every slot holds handler (the space's unmapped handler when null) over init
	handler_entry_read_dispatch(address_space *space, handler_entry::range init, inherited *handler);

	uX read(offs_t offset, uX mem_mask) const override { return static_cast<const inherited *>(m_dispatch[geometry::slot_of(offset)])->read(offset, mem_mask); }
	void *get_ptr(offs_t offset) const override { return static_cast<const inherited *>(m_dispatch[geometry::slot_of(offset)])->get_ptr(offset); }

	// trim the recorded ranges of the neighbours of an installation
	void range_cut_before(offs_t address, int start = COUNT) { base::m_core.range_cut_before(address, start); }
	void range_cut_after(offs_t address, int start = -1) { base::m_core.range_cut_after(address, start); }

protected:
	~handler_entry_read_dispatch() override;

private:
	handler_entry *m_dispatch[COUNT];
	handler_entry::range m_ranges[COUNT];
};


// Table bits of the instantiated tables: every HighBits a root or a sub-table
// of a bus of Width can have, X(HighBits, Width, AddrShift, Endian).
#define VEXO_DISPATCH_HIGHBITS_3(X, W, S, E) \
	X(3, W, S, E) X(4, W, S, E) X(5, W, S, E) X(6, W, S, E) X(7, W, S, E) X(8, W, S, E) X(9, W, S, E) X(10, W, S, E) \
	X(11, W, S, E) X(12, W, S, E) X(13, W, S, E) X(14, W, S, E) X(15, W, S, E) X(16, W, S, E) X(17, W, S, E) X(18, W, S, E) \
	X(19, W, S, E) X(20, W, S, E) X(21, W, S, E) X(22, W, S, E) X(23, W, S, E) X(24, W, S, E) X(25, W, S, E) X(26, W, S, E) \
	X(27, W, S, E) X(28, W, S, E) X(29, W, S, E) X(30, W, S, E) X(31, W, S, E) X(32, W, S, E)
#define VEXO_DISPATCH_HIGHBITS_2(X, W, S, E) X(2, W, S, E) VEXO_DISPATCH_HIGHBITS_3(X, W, S, E)
#define VEXO_DISPATCH_HIGHBITS_1(X, W, S, E) X(1, W, S, E) VEXO_DISPATCH_HIGHBITS_2(X, W, S, E)
#define VEXO_DISPATCH_HIGHBITS_W0(X, W, S, E) VEXO_DISPATCH_HIGHBITS_1(X, W, S, E)
#define VEXO_DISPATCH_HIGHBITS_W1(X, W, S, E) VEXO_DISPATCH_HIGHBITS_1(X, W, S, E)
#define VEXO_DISPATCH_HIGHBITS_W2(X, W, S, E) VEXO_DISPATCH_HIGHBITS_2(X, W, S, E)
#define VEXO_DISPATCH_HIGHBITS_W3(X, W, S, E) VEXO_DISPATCH_HIGHBITS_3(X, W, S, E)
#define VEXO_DISPATCH_HIGHBITS(X, W, S, E) VEXO_DISPATCH_HIGHBITS_W##W(X, W, S, E)

#define VEXO_EXTERN_READ_DISPATCH(H, W, S, E) extern template class handler_entry_read_dispatch<H, W, S, E>;
#define VEXO_EXTERN_READ_DISPATCH_SHAPE(W, S, E) \
	extern template class handler_entry_read_dispatch_base<W, S, E>; \
	VEXO_DISPATCH_HIGHBITS(VEXO_EXTERN_READ_DISPATCH, W, S, E)
VEXO_MEMORY_SHAPES(VEXO_EXTERN_READ_DISPATCH_SHAPE)
#undef VEXO_EXTERN_READ_DISPATCH_SHAPE
#undef VEXO_EXTERN_READ_DISPATCH

#endif // VEXO_EMU_EMUMEM_HEDR_H
