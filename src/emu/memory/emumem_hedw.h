// Write dispatch tables: the interior nodes of a space's write decoding tree,
// the twins of the read tables, sharing their table code.
#ifndef VEXO_EMU_EMUMEM_HEDW_H
#define VEXO_EMU_EMUMEM_HEDW_H

#include "emumem.h"
#include "emumem_hedr.h"

#include <string>
#include <unordered_set>
#include <vector>

// What the write tables of one bus shape have in common, whatever their size:
// the tree operations, done by the shared table code.
template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_write_dispatch_base : public handler_entry_write<Width, AddrShift, Endian>
{
public:
	using inherited = handler_entry_write<Width, AddrShift, Endian>;
	using uX = typename inherited::uX;
	using mapping = typename inherited::mapping;
	using descriptor_t = memory_units_descriptor<Width, AddrShift, Endian>;
	using passthrough_t = handler_entry_write_passthrough<Width, AddrShift, Endian>;

	// Kept apart from the sized class because none of these operations depend on HighBits: one
	// body per bus shape serves tables of any size.
	void dump_map(std::vector<memory_entry> &map) const override;
	std::string name() const override;
	void enumerate_references(handler_entry::reflist &refs) const override;

	void lookup(offs_t address, offs_t &start, offs_t &end, inherited *&handler) const override;

	// The mirror variants differ from the nomirror ones only by the extra mirror argument, so a
	// change to one signature needs the same change in its partner and in the matching read table.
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
	// The set holds plain handler_entry pointers, the type that read and write handlers share.
	// Passthrough handlers carry the same operation on down their own chain.
	void detach(const std::unordered_set<handler_entry *> &handlers) override;

	// Gives access to the table state through the base type, so the caller need not know HighBits.
	emu::detail::dispatch_core &core() { return m_core; }
	const emu::detail::dispatch_core &core() const { return m_core; }

protected:
	// fills the slots with handler, the space's unmapped handler when null
	handler_entry_write_dispatch_base(address_space *space, const emu::detail::dispatch_layout &layout, handler_entry **dispatch, handler_entry::range *ranges,
			handler_entry::range init, inherited *handler);
	// Protected, so outside code cannot delete a table directly; its lifetime is governed by ref()
	// and unref().
	~handler_entry_write_dispatch_base() override = default;

	// Works on the arrays whose addresses the constructor receives; the storage itself belongs to
	// the derived class, where its size is known.
	emu::detail::dispatch_core m_core;
};

// One table of a given size. An access picks a slot from the address and hands the call to the
// handler there, which may be another table or a leaf, so a write walks down the tree one virtual
// call per level.
template <int HighBits, int Width, int AddrShift, endianness_t Endian>
class handler_entry_write_dispatch : public handler_entry_write_dispatch_base<Width, AddrShift, Endian>
{
	using geometry = emu::detail::dispatch_geometry<HighBits, Width, AddrShift>;
	using base = handler_entry_write_dispatch_base<Width, AddrShift, Endian>;

public:
	using inherited = handler_entry_write<Width, AddrShift, Endian>;
	using uX = typename inherited::uX;

	// The constants repeat the geometry that write() and get_ptr() use to choose a slot, so the
	// published figures and the actual decoding cannot drift apart.
	static constexpr int LOW_BITS = geometry::low_bits;
	static constexpr u32 COUNT = geometry::slot_count;
	static constexpr offs_t LOWMASK = geometry::low_mask;
	static constexpr offs_t HIGHMASK = geometry::high_mask;
	static constexpr offs_t UPMASK = geometry::up_mask;

	// every slot holds handler (the space's unmapped handler when null) over init
	handler_entry_write_dispatch(address_space *space, handler_entry::range init, inherited *handler);

	// The slots are typed handler_entry because the table code is shared with the read side, hence
	// the cast. It is unchecked: a slot must hold a write handler of this same bus shape and may
	// not be null. The offset is passed on whole, since a lower table or a leaf decodes its own
	// bits from the full address.
	void write(offs_t offset, uX data, uX mem_mask) const override { static_cast<const inherited *>(m_dispatch[geometry::slot_of(offset)])->write(offset, data, mem_mask); }
	void *get_ptr(offs_t offset) const override { return static_cast<const inherited *>(m_dispatch[geometry::slot_of(offset)])->get_ptr(offset); }

	// trim the recorded ranges of the neighbours of an installation
	void range_cut_before(offs_t address, int start = COUNT) { base::m_core.range_cut_before(address, start); }
	// The defaults lie just outside the slots 0 to COUNT - 1: COUNT is one past the last and -1
	// one before the first. The base qualifier is required, because m_core sits in a base class
	// that depends on template parameters.
	void range_cut_after(offs_t address, int start = -1) { base::m_core.range_cut_after(address, start); }

protected:
	// The arrays are members of this class and are gone once the base destructor runs, so work on
	// the slots at destruction has to happen here.
	~handler_entry_write_dispatch() override;

private:
	// The base constructor fills the slots before the members of this class are initialised.
	// Giving this array an initialiser would therefore wipe out what has just been stored.
	handler_entry *m_dispatch[COUNT];
	handler_entry::range m_ranges[COUNT];
};


// Includers do not instantiate the tables themselves. Each combination named here needs an
// explicit instantiation in some source file, or the link fails.
#define VEXO_EXTERN_WRITE_DISPATCH(H, W, S, E) extern template class handler_entry_write_dispatch<H, W, S, E>;
#define VEXO_EXTERN_WRITE_DISPATCH_SHAPE(W, S, E) \
	extern template class handler_entry_write_dispatch_base<W, S, E>; \
	VEXO_DISPATCH_HIGHBITS(VEXO_EXTERN_WRITE_DISPATCH, W, S, E)
VEXO_MEMORY_SHAPES(VEXO_EXTERN_WRITE_DISPATCH_SHAPE)
#undef VEXO_EXTERN_WRITE_DISPATCH_SHAPE
#undef VEXO_EXTERN_WRITE_DISPATCH

#endif // VEXO_EMU_EMUMEM_HEDW_H
