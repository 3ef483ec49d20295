// The lane analysis of a handler narrower than its bus: which byte lanes of
// each bus word it serves, how a bus address becomes its address and which
// access-mask bits select it. Made once per installation.
#ifndef VEXO_EMU_EMUMEM_MUD_H
#define VEXO_EMU_EMUMEM_MUD_H

#include "emumem.h"

#include <array>
#include <map>
#include <vector>

template <int Width, int AddrShift, endianness_t Endian>
class memory_units_descriptor
{
public:
	using uX = emu::detail::handler_entry_size_t<Width>;

	// one selected lane
	struct entry
	{
		uX m_select_mask;
		uX m_lane_mask;
		s8 m_address_shift;
		u8 m_lane_shift;
		u8 m_address_offset;
	};

	memory_units_descriptor(u8 access_width, u8 access_endian, handler_entry *handler, offs_t addrstart, offs_t addrend,
			offs_t mask, uX unitmask, int cswidth);

	offs_t get_handler_start() const { return m_handler_start; }
	offs_t get_handler_mask() const { return m_handler_mask; }
	u8 rkey_to_ukey(u8 rkey) const { return m_unit_keys[rkey & 3]; }
	const std::vector<entry> &get_entries_for_key(u8 key) const;
	u8 get_subunit_width() const { return m_subunit_width; }
	u8 get_subunit_endian() const { return m_subunit_endian; }
	void set_subunit_handler(handler_entry *handler) { m_subunit_handler = handler; }
	handler_entry *get_subunit_handler() const { return m_subunit_handler; }

	// The number of (8 << access_width)-bit lanes of a bus word that unitmask
	// touches. A descriptor takes 1, 2, 4 or 8 of them; the installer refuses
	// any other count before building one.
	static int active_lanes(uX unitmask, u8 access_width);

private:
	void generate(u8 ukey, uX umask, uX unitmask, int cswidth, s8 address_shift, int active_lanes);

	std::map<u8, std::vector<entry> > m_entries_for_key;
	offs_t m_first_word;
	offs_t m_last_word;
	offs_t m_handler_start;
	offs_t m_handler_mask;
	handler_entry *m_subunit_handler;
	std::array<u8, 4> m_unit_keys;
	u8 m_subunit_width;
	u8 m_subunit_endian;
};

#define VEXO_EXTERN_UNITS_DESCRIPTOR(W, S, E) extern template class memory_units_descriptor<W, S, E>;
VEXO_MEMORY_SHAPES(VEXO_EXTERN_UNITS_DESCRIPTOR)
#undef VEXO_EXTERN_UNITS_DESCRIPTOR

#endif // VEXO_EMU_EMUMEM_MUD_H
