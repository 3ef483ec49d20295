// Sub-unit handlers: one bus access turned into calls of narrower handlers on
// the byte lanes they serve. Several installations share a bus word lane by
// lane through these.
#ifndef VEXO_EMU_EMUMEM_HEU_H
#define VEXO_EMU_EMUMEM_HEU_H

#include "emumem.h"
#include "emumem_mud.h"

#include <array>
#include <string>

namespace emu::detail {

// one lane served by a narrower handler; holds one reference on it
template <int Width>
struct memory_subunit_info
{
	using uX = handler_entry_size_t<Width>;

	handler_entry *m_handler;
	uX m_select_mask;
	uX m_lane_mask;
	s8 m_address_shift;
	u8 m_address_offset;
	u8 m_lane_shift;
	u8 m_width;
	u8 m_endian;
};

} // namespace emu::detail

template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_read_units : public handler_entry_read<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_read<Width, AddrShift, Endian>::uX;
	using subunit_info = emu::detail::memory_subunit_info<Width>;

	// only the descriptor's lanes
	handler_entry_read_units(const memory_units_descriptor<Width, AddrShift, Endian> &descriptor, u8 ukey, address_space *space);
	// the lanes of src the descriptor does not take, and the descriptor's
	handler_entry_read_units(const memory_units_descriptor<Width, AddrShift, Endian> &descriptor, u8 ukey, const handler_entry_read_units *src);

	uX read(offs_t offset, uX mem_mask) const override;
	std::string name() const override;
	void enumerate_references(handler_entry::reflist &refs) const override;

	u8 subunit_count() const { return m_subunit_count; }
	const subunit_info &subunit(int index) const { return m_subunits[index]; }

protected:
	~handler_entry_read_units() override;

private:
	std::array<subunit_info, 1 << Width> m_subunits;
	uX m_unmapped_lanes;
	u8 m_subunit_count;
};

template <int Width, int AddrShift, endianness_t Endian>
class handler_entry_write_units : public handler_entry_write<Width, AddrShift, Endian>
{
public:
	using uX = typename handler_entry_write<Width, AddrShift, Endian>::uX;
	using subunit_info = emu::detail::memory_subunit_info<Width>;

	handler_entry_write_units(const memory_units_descriptor<Width, AddrShift, Endian> &descriptor, u8 ukey, address_space *space);
	handler_entry_write_units(const memory_units_descriptor<Width, AddrShift, Endian> &descriptor, u8 ukey, const handler_entry_write_units *src);

	void write(offs_t offset, uX data, uX mem_mask) const override;
	std::string name() const override;
	void enumerate_references(handler_entry::reflist &refs) const override;

	u8 subunit_count() const { return m_subunit_count; }
	const subunit_info &subunit(int index) const { return m_subunits[index]; }

protected:
	~handler_entry_write_units() override;

private:
	std::array<subunit_info, 1 << Width> m_subunits;
	u8 m_subunit_count;
};

#define VEXO_EXTERN_UNITS_HANDLERS(W, S, E) \
	extern template class handler_entry_read_units<W, S, E>; \
	extern template class handler_entry_write_units<W, S, E>;
VEXO_MEMORY_SHAPES(VEXO_EXTERN_UNITS_HANDLERS)
#undef VEXO_EXTERN_UNITS_HANDLERS

#endif // VEXO_EMU_EMUMEM_HEU_H
