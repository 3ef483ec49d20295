/*
 * Builds test machines out of setup functions: program() makes a function that adds one space to a
 * device, and machine_of() runs each such function on a newly added device while the machine is
 * configured. add_space() keeps the configuration and map inside the device, and cpu() and
 * space_of() fetch the results by tag.
 */
#include "memory_test_support.h"

#include "emucore.h"

#include <utility>

DEFINE_DEVICE_TYPE(TEST_MEMORY, memory_test_device, "test_memory", "Test Memory Space Device")

memory_test_device::memory_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, TEST_MEMORY, tag, owner, clock)
	, device_memory_interface(mconfig, *this)
{
}

void memory_test_device::add_space(int spacenum, const address_space_config &config, map_function map)
{
	m_configs[spacenum] = config;
	m_maps[spacenum] = std::move(map);
	if (m_maps[spacenum])
		m_configs[spacenum].m_internal_map = address_map_constructor([this, spacenum] (address_map &map) { m_maps[spacenum](map); }, "test map");
	// The layout points into m_configs, a fixed array, so the pointer holds while the device
	// lives; spacenum must be 0 to 3.
	m_layout.emplace_back(spacenum, &m_configs[spacenum]);
}

namespace memory_test {

emu_test::mini_machine machine_of(std::vector<setup_function> setups)
{
	return emu_test::mini_machine([setups] (machine_config &config, device_t &)
	{
		int index = 0;
		for (const setup_function &setup : setups)
		{
			// Index 0 gives "cpu" and index 1 gives "cpu2", so no device is tagged "cpu1".
			std::string const tag = index ? "cpu" + std::to_string(index + 1) : std::string("cpu");
			setup(static_cast<memory_test_device &>(config.device_add(tag.c_str(), TEST_MEMORY, 0)));
			++index;
		}
	});
}

emu_test::mini_machine machine_of(setup_function setup)
{
	return machine_of(std::vector<setup_function>{ std::move(setup) });
}

setup_function program(u8 width, s8 shift, memory_test_device::map_function map, u8 addrwidth, endianness_t endian)
{
	return [=] (memory_test_device &device)
	{
		device.add_space(AS_PROGRAM, address_space_config("program", endian, width, addrwidth, shift), map);
	};
}

memory_test_device &cpu(emu_test::mini_machine &m, const char *tag)
{
	return m.device<memory_test_device>(tag);
}

address_space &space_of(emu_test::mini_machine &m, const char *tag, int spacenum)
{
	return cpu(m, tag).space(spacenum);
}

} // namespace memory_test
