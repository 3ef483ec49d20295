// The memory interface: space configurations by number.
#include "dimemory.h"

device_memory_interface::device_memory_interface(const machine_config &mconfig, device_t &device)
	: device_interface(device, "memory")
{
	(void)mconfig;
	// Records this interface in the device itself, so the device can reach it without a search.
	device.m_interfaces.m_memory = this;
}

device_memory_interface::~device_memory_interface() = default;

const address_space_config *device_memory_interface::space_config(int spacenum) const
{
	if ((spacenum < 0) || (spacenum >= int(m_address_config.size())))
		return nullptr;
	return m_address_config[spacenum];
}

bool device_memory_interface::has_space(int spacenum) const
{
	// The slots are filled by memory_manager::allocate(), so this is false before that even for a
	// configured space.
	return (spacenum >= 0) && (spacenum < int(m_addrspace.size())) && m_addrspace[spacenum];
}

void device_memory_interface::set_addrmap(int spacenum, address_map_constructor map)
{
	if (spacenum < 0)
		return;
	// Slots skipped by the growth hold empty constructors, which has_configured_map() reports as
	// no map.
	if (spacenum >= int(m_address_map.size()))
		m_address_map.resize(spacenum + 1);
	m_address_map[spacenum] = std::move(map);
}

bool device_memory_interface::has_configured_map(int spacenum) const
{
	return (spacenum >= 0) && (spacenum < int(m_address_map.size())) && !m_address_map[spacenum].isnull();
}

void device_memory_interface::interface_config_complete()
{
	// Pairs may come in any order, and a repeated number keeps its last configuration. A lone pair
	// for space 2 gives three slots, with 0 and 1 null.
	for (auto const &[spacenum, config] : memory_space_config())
	{
		if (spacenum < 0)
			continue;
		if (spacenum >= int(m_address_config.size()))
			m_address_config.resize(spacenum + 1, nullptr);
		m_address_config[spacenum] = config;
	}
}
