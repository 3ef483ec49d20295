// Regions, shares, banks and address spaces kept by the memory manager.
#include "emumem.h"

#include "dimemory.h"

address_space_config::address_space_config(const char *name, endianness_t endian, u8 datawidth, u8 addrwidth, s8 addrshift, address_map_constructor internal)
	: m_name(name)
	, m_endianness(endian)
	, m_data_width(datawidth)
	, m_addr_width(addrwidth)
	, m_addr_shift(addrshift)
	, m_logaddr_width(addrwidth)
	, m_internal_map(std::move(internal))
{
}

address_space::address_space(device_memory_interface &memory, int spacenum, const address_space_config &config)
	: m_memory(memory)
	, m_spacenum(spacenum)
	, m_config(config)
{
}

address_space::~address_space() = default;

memory_region::memory_region(std::string name, u32 length, u8 width, endianness_t endian)
	: m_name(std::move(name))
	, m_buffer(length, 0)
	, m_width(width)
	, m_endianness(endian)
{
}

memory_share::memory_share(std::string name, u8 width, std::size_t bytes, endianness_t endian, void *ptr)
	: m_name(std::move(name))
	, m_ptr(ptr)
	, m_bytes(bytes)
	, m_width(width)
	, m_endianness(endian)
{
}

memory_manager::memory_manager(running_machine &machine) : m_machine(machine)
{
}

memory_manager::~memory_manager() = default;

memory_region *memory_manager::region_alloc(std::string name, u32 length, u8 width, endianness_t endian)
{
	// The name is copied here because it is moved into the map key below.
	auto region = std::make_unique<memory_region>(name, length, width, endian);
	memory_region *const result = region.get();
	// Reusing a name destroys the region it held before, so pointers to that one must no longer be
	// used.
	m_regionlist[std::move(name)] = std::move(region);
	return result;
}

void memory_manager::region_free(const std::string &name)
{
	// An unknown name is ignored; otherwise the region is destroyed and pointers from
	// region_alloc() or region_find() to it become invalid.
	m_regionlist.erase(name);
}

memory_share *memory_manager::share_alloc(std::string name, u8 width, std::size_t bytes, endianness_t endian, void *ptr)
{
	// The share is given the caller's ptr as it stands; no storage for the data is allocated here.
	auto share = std::make_unique<memory_share>(name, width, bytes, endian, ptr);
	memory_share *const result = share.get();
	m_sharelist[std::move(name)] = std::move(share);
	return result;
}

memory_bank *memory_manager::bank_alloc(std::string tag)
{
	// Unlike regions and shares, a bank is made once per tag, and later calls return the same one.
	// The lookup copies the tag into the key, so it can still be moved into the new bank.
	auto &slot = m_banklist[tag];
	if (!slot)
		slot = std::make_unique<memory_bank>(std::move(tag));
	return slot.get();
}

template <typename Map>
static auto find_in(const Map &map, const std::string &name) -> decltype(map.begin()->second.get())
{
	// Uses find() because indexing would add an empty entry on a miss and does not work on a const
	// map.
	auto const found = map.find(name);
	return (found != map.end()) ? found->second.get() : nullptr;
}

memory_region *memory_manager::region_find(const std::string &name) const
{
	return find_in(m_regionlist, name);
}

memory_share *memory_manager::share_find(const std::string &name) const
{
	return find_in(m_sharelist, name);
}

memory_bank *memory_manager::bank_find(const std::string &tag) const
{
	return find_in(m_banklist, tag);
}

void memory_manager::allocate(device_memory_interface &memory)
{
	for (int spacenum = 0; spacenum < memory.max_space_count(); ++spacenum)
	{
		const address_space_config *const config = memory.space_config(spacenum);
		// Unused numbers leave a gap: with configurations for 0 and 2 only, three slots result and
		// slot 1 stays null, so has_space(1) is false.
		if (!config)
			continue;
		if (int(memory.m_addrspace.size()) <= spacenum)
			memory.m_addrspace.resize(spacenum + 1);
		// A second call replaces each configured space, which ends references got earlier from
		// space().
		memory.m_addrspace[spacenum] = std::make_unique<address_space>(memory, spacenum, *config);
	}
}
