// The memory interface: space configurations and maps by number, and their
// validity check.
#include "dimemory.h"

#include "debug/debugcpu.h"

#include "osdcore.h"

#include <algorithm>

device_memory_interface::device_memory_interface(const machine_config &mconfig, device_t &device)
	: device_interface(device, "memory")
{
	(void)mconfig;
	device.m_interfaces.m_memory = this;
}

// A debug state taps and watches the spaces: it goes before they do.
device_memory_interface::~device_memory_interface()
{
	device().m_debug_state.reset();
}

const address_space_config *device_memory_interface::space_config(int spacenum) const
{
	if ((spacenum < 0) || (spacenum >= int(m_address_config.size())))
		return nullptr;
	return m_address_config[spacenum];
}

bool device_memory_interface::has_space(int spacenum) const
{
	return (spacenum >= 0) && (spacenum < int(m_addrspace.size())) && m_addrspace[spacenum];
}

void device_memory_interface::set_addrmap(int spacenum, address_map_constructor map)
{
	if (spacenum < 0)
		return;
	if (spacenum >= int(m_address_map.size()))
		m_address_map.resize(spacenum + 1);
	m_address_map[spacenum] = std::move(map);
}

bool device_memory_interface::has_configured_map(int spacenum) const
{
	return (spacenum >= 0) && (spacenum < int(m_address_map.size())) && !m_address_map[spacenum].isnull();
}

bool device_memory_interface::memory_translate(int spacenum, int intention, offs_t &address)
{
	(void)spacenum;
	(void)intention;
	(void)address;
	return true;
}

void device_memory_interface::interface_config_complete()
{
	space_config_vector const spaces = memory_space_config();
	// sized once for the highest space
	int highest = -1;
	for (auto const &entry : spaces)
		highest = std::max(highest, entry.first);
	if (highest >= int(m_address_config.size()))
		m_address_config.resize(std::size_t(highest) + 1, nullptr);
	for (auto const &[spacenum, config] : spaces)
	{
		if (spacenum >= 0)
			m_address_config[spacenum] = config;
	}
}

// An addressed unit narrower than a byte cannot be built. The shift is
// negated and compared first, so no shift count reaches the width of the type.
static bool unit_narrower_than_byte(int datawidth, int addrshift)
{
	if (addrshift >= 0)
		return false;
	int const units = -addrshift;
	return (units >= 31) || ((datawidth >> units) <= 7);
}

void device_memory_interface::interface_validity_check(validity_checker &valid) const
{
	int const count = int(std::max(m_address_config.size(), m_address_map.size()));
	for (int spacenum = 0; spacenum < count; ++spacenum)
	{
		const address_space_config *const config = space_config(spacenum);
		if (!config)
		{
			if (has_configured_map(spacenum))
				osd_printf_warning("Map configured for nonexistent memory space %d\n", spacenum);
			continue;
		}

		int const width = config->data_width();
		if ((width != 8) && (width != 16) && (width != 32) && (width != 64))
			osd_printf_error("Invalid data width %d specified for address space %d\n", width, spacenum);
		if (unit_narrower_than_byte(width, config->addr_shift()))
			osd_printf_error("Invalid shift %d specified for address space %d\n", config->addr_shift(), spacenum);

		// building a map only reads the configuration, whatever the device's constness
		address_map const addrmap(const_cast<device_t &>(device()), spacenum);
		addrmap.map_validity_check(valid, spacenum);
	}
}
