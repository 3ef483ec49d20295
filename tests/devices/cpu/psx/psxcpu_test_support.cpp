// The PSX CPU test machine.
#include "psxcpu_test_support.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace psx_test {

// Builds a mini machine around the CPU under test and gives tests byte-level access to its RAM and
// to the built programs. The constructor works in a fixed order: configuration, debugger, ROM
// region, logging, then start and reset. RAM words are put together byte by byte, so they read the
// same on any host.
DEFINE_DEVICE_TYPE(PSXCPU_TEST, psxcpu_test_device, "psxcpu_test", "PSX CPU under test")

psxcpu_test_device::psxcpu_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: psxcpu_device(mconfig, PSXCPU_TEST, tag, owner, clock)
{
}

psx_machine::psx_machine(const machine_setup &setup)
{
	m_machine = std::make_unique<emu_test::mini_machine>([&setup] (machine_config &config, device_t &)
	{
		auto &cpu = config.device_add<psxcpu_test_device>("maincpu", PSXCPU_TEST, 33'868'800);
		cpu.subdevice<ram_device>("ram")->set_default_size(setup.ram_size);
		cpu.set_disable_rom_berr(setup.disable_rom_berr);
	});
	// the debugger as "-debug" makes it, before the machine is made
	if (setup.debugger)
		m_machine->enable_debugger();
	m_cpu = &m_machine->device<psxcpu_test_device>("maincpu");
	if (setup.with_rom_region && !setup.rom.empty())
	{
		// The region is made by hand before start(), so it already exists when the CPU starts; the
		// bytes are copied into it.
		memory_region *const region = m_machine->machine().memory().region_alloc(":maincpu:rom", u32(setup.rom.size()), 4, ENDIANNESS_LITTLE);
		std::memcpy(region->base(), setup.rom.data(), setup.rom.size());
	}
	if (setup.logging)
		m_machine->enable_logging();
	m_machine->start();
	m_machine->reset();
}

psx_machine::~psx_machine() = default;

u32 psx_machine::ram_word(u32 offset) const
{
	// The offset counts bytes from the start of RAM and is not a CPU address; nothing checks it
	// against the RAM size.
	const u8 *const p = m_cpu->subdevice<ram_device>("ram")->pointer() + offset;
	return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}

void psx_machine::set_ram_word(u32 offset, u32 value)
{
	u8 *const p = m_cpu->subdevice<ram_device>("ram")->pointer() + offset;
	for (int i = 0; i < 4; i++)
		p[i] = u8(value >> (8 * i));
}

std::vector<u8> program_bytes(const std::string &name)
{
	std::ifstream file(std::string(program_directory) + "/" + name + ".bin", std::ios::binary);
	// A missing file gives an empty vector, which the caller has to test for.
	if (!file)
		return { };
	return std::vector<u8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace psx_test
