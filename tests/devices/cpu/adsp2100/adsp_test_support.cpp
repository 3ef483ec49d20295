// The ADSP-21xx test machines.
#include "adsp_test_support.h"

#include "machine/machine.h"

#include <type_traits>

namespace adsp_test {

// Registers the test device types and builds the machine around a chosen core. The constructor
// configures the CPU and the probe, starts the machine, lays the object's own arrays over the
// address spaces and resets last, so the reset already finds the RAM in place. The arrays are
// shared with the core: what a test stores there the core fetches, and what the core writes can be
// read there without going through an address space.
DEFINE_DEVICE_TYPE(ADSP2100_TEST, adsp2100_test_device, "adsp2100_test", "ADSP-2100 under test")
DEFINE_DEVICE_TYPE(ADSP2101_TEST, adsp2101_test_device, "adsp2101_test", "ADSP-2101 under test")
DEFINE_DEVICE_TYPE(ADSP2104_TEST, adsp2104_test_device, "adsp2104_test", "ADSP-2104 under test")
DEFINE_DEVICE_TYPE(ADSP2105_TEST, adsp2105_test_device, "adsp2105_test", "ADSP-2105 under test")
DEFINE_DEVICE_TYPE(ADSP2115_TEST, adsp2115_test_device, "adsp2115_test", "ADSP-2115 under test")
DEFINE_DEVICE_TYPE(ADSP2181_TEST, adsp2181_test_device, "adsp2181_test", "ADSP-2181 under test")
DEFINE_DEVICE_TYPE(ADSP_PROBE, adsp_probe_device, "adsp_probe", "ADSP-21xx callback probe")

adsp_probe_device::adsp_probe_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, ADSP_PROBE, tag, owner, clock)
{
}

namespace {

// The last branch takes whatever class is not named above, so a new core needs a branch of its
// own.
template <class Cpu> constexpr device_type test_type()
{
	if constexpr (std::is_same_v<Cpu, adsp2100_test_device>) return ADSP2100_TEST;
	else if constexpr (std::is_same_v<Cpu, adsp2101_test_device>) return ADSP2101_TEST;
	else if constexpr (std::is_same_v<Cpu, adsp2104_test_device>) return ADSP2104_TEST;
	else if constexpr (std::is_same_v<Cpu, adsp2105_test_device>) return ADSP2105_TEST;
	else if constexpr (std::is_same_v<Cpu, adsp2115_test_device>) return ADSP2115_TEST;
	else return ADSP2181_TEST;
}

} // anonymous namespace

template <class Cpu>
adsp_machine<Cpu>::adsp_machine(const machine_setup &setup)
{
	m_machine = std::make_unique<emu_test::mini_machine>([&setup] (machine_config &config, device_t &)
	{
		auto &cpu = config.device_add<Cpu>("maincpu", test_type<Cpu>(), 16'670'000);
		// Added even when the callbacks stay unbound, so probe() is valid in either case.
		config.device_add<adsp_probe_device>("probe", ADSP_PROBE, 0);
		if (setup.callbacks)
		{
			cpu.serial_rx().set(":probe", FUNC(adsp_probe_device::rx));
			cpu.serial_tx().set(":probe", FUNC(adsp_probe_device::tx));
			cpu.timer_enable().set(":probe", FUNC(adsp_probe_device::timer));
			cpu.dmovlay().set(":probe", FUNC(adsp_probe_device::dmovlay));
		}
	});
	m_cpu = &m_machine->device<Cpu>("maincpu");
	m_probe = &m_machine->device<adsp_probe_device>("probe");
	if (setup.logging)
		m_machine->enable_logging();
	if (setup.debugger)
		m_machine->machine().debug_flags = DEBUG_FLAG_ENABLED | DEBUG_FLAG_CALL_HOOK;
	m_machine->start();

	m_cpu->space(AS_PROGRAM).install_ram_generic(0x0000, 0x3fff, 0, read_or_write::READWRITE, pgm.data());
	m_cpu->space(AS_DATA).install_ram_generic(0x0000, 0x3fff, 0, read_or_write::READWRITE, data.data());
	// For a core without an I/O space the io array stays unconnected.
	if (m_cpu->has_space(AS_IO))
		m_cpu->space(AS_IO).install_ram_generic(0x000, 0x7ff, 0, read_or_write::READWRITE, io.data());

	m_machine->reset();
}

template <class Cpu>
adsp_machine<Cpu>::~adsp_machine() = default;

template <class Cpu>
void adsp_machine<Cpu>::load(u32 address, const std::vector<u32> &words)
{
	// Addresses wrap at 0x4000: two words loaded at 0x3fff go to 0x3fff and 0.
	for (u32 const w : words)
		pgm[address++ & 0x3fff] = w;
}

// The member bodies are in this unit and the header declares the instantiations extern, so a core
// class without a line here would fail to link.
template class adsp_machine<adsp2100_test_device>;
template class adsp_machine<adsp2101_test_device>;
template class adsp_machine<adsp2104_test_device>;
template class adsp_machine<adsp2105_test_device>;
template class adsp_machine<adsp2115_test_device>;
template class adsp_machine<adsp2181_test_device>;

} // namespace adsp_test
