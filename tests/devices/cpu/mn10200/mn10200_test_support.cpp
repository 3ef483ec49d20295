// The MN10200 test machine.
#include "mn10200_test_support.h"

namespace mn10200_test {

// Builds a small machine around the CPU under test, with a probe answering its four ports and two
// vectors serving as its RAM. The constructor adds the devices, sets the logging and debug
// options, starts the machine, maps the RAM and then resets. After that the CPU reaches the
// vectors through its address space, while load() and byte() use the same storage directly.
DEFINE_DEVICE_TYPE(MN10200_TEST, mn10200_test_device, "mn10200_test", "MN10200 under test")
DEFINE_DEVICE_TYPE(MN10200_PROBE, mn10200_probe_device, "mn10200_probe", "MN10200 port probe")

mn10200_test_device::mn10200_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: mn10200_device(mconfig, MN10200_TEST, tag, owner, clock,
			address_map_constructor(&mn10200_test_device::mn1020012a_internal_map, "mn1020012a_device::mn1020012a_internal_map", this))
{
}

mn10200_probe_device::mn10200_probe_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, MN10200_PROBE, tag, owner, clock)
{
}

mn10200_machine::mn10200_machine(const machine_setup &setup)
	: m_low_ram(low_ram_end + 1, 0)
	, m_rom_ram(0x80000, 0)
{
	m_machine = std::make_unique<emu_test::mini_machine>([&setup] (machine_config &config, device_t &)
	{
		auto &cpu = config.device_add<mn10200_test_device>("maincpu", MN10200_TEST, setup.clock);
		config.device_add<mn10200_probe_device>("probe", MN10200_PROBE, 0);
		// The ports share one pair of handlers; the probe tells them apart by the offset.
		cpu.read_port<0>().set(":probe", FUNC(mn10200_probe_device::port_r));
		cpu.read_port<1>().set(":probe", FUNC(mn10200_probe_device::port_r));
		cpu.read_port<2>().set(":probe", FUNC(mn10200_probe_device::port_r));
		cpu.read_port<3>().set(":probe", FUNC(mn10200_probe_device::port_r));
		cpu.write_port<0>().set(":probe", FUNC(mn10200_probe_device::port_w));
		cpu.write_port<1>().set(":probe", FUNC(mn10200_probe_device::port_w));
		cpu.write_port<2>().set(":probe", FUNC(mn10200_probe_device::port_w));
		cpu.write_port<3>().set(":probe", FUNC(mn10200_probe_device::port_w));
	});
	m_cpu = &m_machine->device<mn10200_test_device>("maincpu");
	m_probe = &m_machine->device<mn10200_probe_device>("probe");
	// Set before start and reset, so that lines logged during both are kept.
	if (setup.logging)
		m_machine->enable_logging();
	if (setup.debugger)
		m_machine->machine().debug_flags = DEBUG_FLAG_ENABLED | DEBUG_FLAG_CALL_HOOK;
	m_machine->start();
	address_space &space = m_cpu->space(AS_PROGRAM);
	// Ends at 0x00fbff, which leaves the register window above it to the CPU's internal map.
	space.install_ram_generic(0x000000, low_ram_end, 0, read_or_write::READWRITE, m_low_ram.data());
	space.install_ram_generic(rom_base, 0x0fffff, 0, read_or_write::READWRITE, m_rom_ram.data());
	m_machine->reset();
}

mn10200_machine::~mn10200_machine() = default;

// Bytes outside both RAMs are dropped while the address still advances: two bytes loaded at
// 0x00fbff store only the first.
void mn10200_machine::load(u32 address, const std::vector<u8> &bytes)
{
	for (const u8 b : bytes)
	{
		if (address <= low_ram_end)
			m_low_ram[address] = b;
		else if (address >= rom_base && address < rom_base + m_rom_ram.size())
			m_rom_ram[address - rom_base] = b;
		address++;
	}
}

u8 mn10200_machine::byte(u32 address) const
{
	if (address <= low_ram_end)
		return m_low_ram[address];
	if (address >= rom_base && address < rom_base + m_rom_ram.size())
		return m_rom_ram[address - rom_base];
	// Outside both RAMs the result is 0, register addresses included, so registers have to be read
	// through program().
	return 0;
}

} // namespace mn10200_test
