// The Z80 test machine.
#include "z80_test_support.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace z80_test {

// Builds the machine the Z80 tests run on and reads the assembled programs from disk. The
// constructor configures the CPU and the probe, lets the test add its own set-up, starts the
// machine, lays RAM and the port handlers over the two address spaces and resets last. After that
// the test and the CPU share m_ram directly, and port accesses collect in ports.
DEFINE_DEVICE_TYPE(Z80_TEST, z80_test_device, "z80_test", "Z80 under test")
DEFINE_DEVICE_TYPE(NSC800_TEST, nsc800_test_device, "nsc800_test", "NSC800 under test")
DEFINE_DEVICE_TYPE(Z80_PROBE, z80_probe_device, "z80_probe", "Z80 callback probe")

z80_probe_device::z80_probe_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, Z80_PROBE, tag, owner, clock)
{
}

z80_test_device::z80_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: open_core<z80_device>(mconfig, Z80_TEST, tag, owner, clock)
{
}

nsc800_test_device::nsc800_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: open_core<nsc800_device>(mconfig, NSC800_TEST, tag, owner, clock)
{
}

template <class Cpu>
basic_machine<Cpu>::basic_machine(const machine_setup &setup)
{
	m_machine = std::make_unique<emu_test::mini_machine>([&setup] (machine_config &config, device_t &)
	{
		// The template argument picks the device type, so the C++ class and the registered type
		// agree.
		constexpr device_type type = std::is_same_v<Cpu, nsc800_test_device> ? NSC800_TEST : Z80_TEST;
		auto &cpu = config.device_add<Cpu>("maincpu", type, 4'000'000);
		config.device_add<z80_probe_device>("probe", Z80_PROBE, 0);
		if (setup.probed)
		{
			cpu.halt_cb().set(":probe", FUNC(z80_probe_device::halt));
			cpu.irqack_cb().set(":probe", FUNC(z80_probe_device::irqack));
			cpu.refresh_cb().set(":probe", FUNC(z80_probe_device::refresh));
		}
		// The test's hook runs after the probe is bound and still during configuration, the stage
		// at which devices and a daisy chain can be added.
		if (setup.configure)
			setup.configure(config, cpu);
	});
	m_cpu = &m_machine->device<Cpu>("maincpu");
	m_probe = &m_machine->device<z80_probe_device>("probe");
	if (setup.logging)
		m_machine->enable_logging();
	if (setup.debugger)
		m_machine->machine().debug_flags = DEBUG_FLAG_ENABLED | DEBUG_FLAG_CALL_HOOK;
	m_machine->start();

	address_space &program = m_cpu->space(AS_PROGRAM);
	// The CPU works on m_ram itself, and the port handlers below keep this. The object must
	// therefore stay at its address; its declared destructor and unique_ptr member rule out moving
	// and copying.
	program.install_ram_generic(0x0000, 0xffff, 0, read_or_write::READWRITE, m_ram.data());
	read8_space_offset_mask_delegate reader(*m_cpu);
	reader.set([this] (address_space &, offs_t offset, u8) -> u8
	{
		// The full 16-bit port is passed and logged, and the log keeps the value the CPU received.
		u8 const value = port_reader ? port_reader(u16(offset)) : 0xff;
		ports.push_back({ u16(offset), value, 'r' });
		return value;
	}, "test port read");
	write8_space_offset_mask_delegate writer(*m_cpu);
	writer.set([this] (address_space &, offs_t offset, u8 data, u8)
	{
		ports.push_back({ u16(offset), data, 'w' });
	}, "test port write");
	m_cpu->space(AS_IO).install_readwrite_handler(0x0000, 0xffff, 0, 0, 0, reader, writer);

	m_machine->reset();
}

template <class Cpu>
basic_machine<Cpu>::~basic_machine() = default;

template <class Cpu>
void basic_machine<Cpu>::load(u16 address, const std::vector<u8> &bytes)
{
	for (u8 const b : bytes)
		m_ram[address++] = b;
}

// The header declares these two as extern templates; a further CPU class needs a line in both
// places.
template class basic_machine<z80_test_device>;
template class basic_machine<nsc800_test_device>;

std::vector<u8> program_bytes(const std::string &name)
{
	std::ifstream file(std::string(program_directory) + "/" + name + ".bin", std::ios::binary);
	// An unreadable file gives an empty vector, which the caller has to check.
	if (!file)
		return { };
	return std::vector<u8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace z80_test
