/*
 * Forwards accesses from a host window into an address space the device owns, starting at
 * m_offset, which set_bank makes the bank number times the stride. The setters' values become the
 * space's configuration, and device_start then fetches the space and looks for a usable cache.
 * Byte handlers go straight to the space, while the wider ones go through window_caches.
 */
#include "bankdev.h"

#include "memory/addrmap.h"

DEFINE_DEVICE_TYPE(ADDRESS_MAP_BANK, address_map_bank_device, "address_map_bank", "Address Map Bank")

address_map_bank_device::address_map_bank_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, ADDRESS_MAP_BANK, tag, owner, clock)
	, device_memory_interface(mconfig, *this)
	, m_endianness(ENDIANNESS_LITTLE)
	, m_data_width(0)
	, m_addr_width(32)
	, m_stride(1)
	, m_shift(0)
	, m_program(nullptr)
	, m_offset(0)
{
}

void address_map_bank_device::amap8(address_map &map)
{
	map(0x00000000, 0xffffffff).r(FUNC(address_map_bank_device::read8)).w(FUNC(address_map_bank_device::write8));
}

void address_map_bank_device::amap16(address_map &map)
{
	map(0x00000000, 0xffffffff).r(FUNC(address_map_bank_device::read16)).w(FUNC(address_map_bank_device::write16));
}

void address_map_bank_device::amap32(address_map &map)
{
	map(0x00000000, 0xffffffff).r(FUNC(address_map_bank_device::read32)).w(FUNC(address_map_bank_device::write32));
}

void address_map_bank_device::amap64(address_map &map)
{
	map(0x00000000, 0xffffffff).r(FUNC(address_map_bank_device::read64)).w(FUNC(address_map_bank_device::write64));
}

void address_map_bank_device::device_config_complete()
{
	// Built here and not in the constructor, where the data width is still 0 and the setters have
	// not run.
	m_program_config = address_space_config("program", m_endianness, m_data_width, m_addr_width, s8(m_shift));
}

template <int Width>
void address_map_bank_device::window_caches<Width>::find(address_space &space, int shift)
{
	// At most one of the three widths passes: a 32-bit space matches only 8 << 2. The others keep
	// null caches, and their accesses fall back to the space through window_address.
	if ((shift != 0) || (space.data_width() != (8 << Width)))
		return;
	if (space.endianness() == ENDIANNESS_LITTLE)
		little.reset(space.cache<Width, 0, ENDIANNESS_LITTLE>());
	else
		big.reset(space.cache<Width, 0, ENDIANNESS_BIG>());
}

void address_map_bank_device::device_start()
{
	// Must come first: the cache searches use it, and so do the handlers.
	m_program = &space(0);
	m_caches16.find(*m_program, m_shift);
	m_caches32.find(*m_program, m_shift);
	m_caches64.find(*m_program, m_shift);
	save_item(m_offset, "m_offset");
}

device_memory_interface::space_config_vector address_map_bank_device::memory_space_config() const
{
	return space_config_vector{ std::make_pair(0, &m_program_config) };
}

u8 address_map_bank_device::read8(offs_t offset)
{
	return m_program->read_byte(m_offset + offset);
}

void address_map_bank_device::write8(offs_t offset, u8 data)
{
	m_program->write_byte(m_offset + offset, data);
}

u16 address_map_bank_device::read16(offs_t offset, u16 mem_mask)
{
	// The offset counts 16-bit units: with m_shift 0 and m_offset 0x2000, offset 3 reaches 0x2006.
	return m_caches16.read(*this, offset, mem_mask);
}

void address_map_bank_device::write16(offs_t offset, u16 data, u16 mem_mask)
{
	m_caches16.write(*this, offset, data, mem_mask);
}

u32 address_map_bank_device::read32(offs_t offset, u32 mem_mask)
{
	// With m_shift -3 the total shift is -3 + 2 = -1, so offset 4 reaches m_offset + 2.
	return m_caches32.read(*this, offset, mem_mask);
}

void address_map_bank_device::write32(offs_t offset, u32 data, u32 mem_mask)
{
	m_caches32.write(*this, offset, data, mem_mask);
}

u64 address_map_bank_device::read64(offs_t offset, u64 mem_mask)
{
	// Here an m_shift of -3 cancels the width's 3, and the offset is added unscaled.
	return m_caches64.read(*this, offset, mem_mask);
}

void address_map_bank_device::write64(offs_t offset, u64 data, u64 mem_mask)
{
	m_caches64.write(*this, offset, data, mem_mask);
}
