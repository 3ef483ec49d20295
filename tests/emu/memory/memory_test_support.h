// A device with configurable address spaces and the small helpers the memory
// system's tests share.
#ifndef VEXO_TESTS_EMU_MEMORY_TEST_SUPPORT_H
#define VEXO_TESTS_EMU_MEMORY_TEST_SUPPORT_H

#include "emu_test_support.h"

#include "fatal_error_capture.h"

#include "device/dimemory.h"
#include "memory/addrmap.h"
#include "memory/emumem.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

DECLARE_DEVICE_TYPE(TEST_MEMORY, memory_test_device)

// Up to four spaces; each space's internal map runs a function the test
// gives, with the device as base of its tags.
class memory_test_device : public device_t, public device_memory_interface
{
public:
	using map_function = std::function<void (address_map &)>;

	memory_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	void add_space(int spacenum, const address_space_config &config, map_function map = nullptr);

protected:
	space_config_vector memory_space_config() const override { return m_layout; }
	void device_start() override { }

private:
	std::array<address_space_config, 4> m_configs;
	std::array<map_function, 4> m_maps;
	space_config_vector m_layout;
};

namespace memory_test {

// the byte orders by their short names, as the handler templates take them
inline constexpr endianness_t LE = ENDIANNESS_LITTLE;
inline constexpr endianness_t BE = ENDIANNESS_BIG;

using setup_function = std::function<void (memory_test_device &)>;

// the devices are added in order, tagged "cpu", "cpu2", ...
emu_test::mini_machine machine_of(std::vector<setup_function> setups);
emu_test::mini_machine machine_of(setup_function setup);

// one program space of the given shape
setup_function program(u8 width, s8 shift, memory_test_device::map_function map = nullptr, u8 addrwidth = 32, endianness_t endian = ENDIANNESS_LITTLE);

memory_test_device &cpu(emu_test::mini_machine &m, const char *tag = "cpu");
address_space &space_of(emu_test::mini_machine &m, const char *tag = "cpu", int spacenum = AS_PROGRAM);

using vexo_test::fatal_text;

// For the access cache tests: a machine whose one program space, 16 address
// bits wide, is allocated.
struct cache_fixture
{
	cache_fixture(u8 width = 32, s8 shift = 0, endianness_t endian = ENDIANNESS_LITTLE)
		: m(machine_of(program(width, shift, nullptr, 16, endian)))
	{
		m.machine().memory().allocate(cpu(m));
	}

	address_space &space() { return space_of(m); }

	emu_test::mini_machine m;
};

template <int Width, int AddrShift, endianness_t Endian>
using cache_ptr = std::unique_ptr<memory_access_cache<Width, AddrShift, Endian> >;

} // namespace memory_test

#endif // VEXO_TESTS_EMU_MEMORY_TEST_SUPPORT_H
