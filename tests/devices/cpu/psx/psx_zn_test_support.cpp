// The ZN-1-shaped test machine.
#include "psx_zn_test_support.h"

#include "video/screen.h"

#include <cstring>

namespace psx_test {

// Configures a CPU with 4M of RAM, a GPU and a screen, fills the ROM region, then starts and
// resets the machine, so a constructed object is ready to advance.
zn1_machine::zn1_machine(const zn1_setup &setup)
{
	m_machine = std::make_unique<emu_test::mini_machine>([&setup] (machine_config &config, device_t &)
	{
		psxcpu_device &cpu = dynamic_cast<psxcpu_device &>(config.device_add("maincpu", *setup.cpu_type, ZN1_CPU_CLOCK));
		cpu.subdevice<ram_device>("ram")->set_default_size("4M");
		cpu.set_bios_logging(setup.bios_logging);
		// The port's transmit line drives its own receive line, so the bits it sends come back to
		// it.
		if (setup.sio0_loopback)
			cpu.subdevice<psxsio_device>("sio0")->txd_handler().set(":maincpu:sio0", FUNC(psxsio_device::write_rxd));
		config.device_add<cxd8561q_device>("gpu", CXD8561Q, ZN1_GPU_CLOCK, ZN1_VRAM_BYTES, &cpu).set_screen("screen");
		config.device_add<screen_device>("screen", SCREEN, 0).set_screen_type(SCREEN_TYPE_RASTER);
		// Runs after the standard devices are added, so the hook can refer to them or change their
		// settings.
		if (setup.extra)
			setup.extra(config, cpu);
	});
	if (!setup.wavwrite.empty())
		m_machine->options().set_value(OPTION_WAVWRITE, setup.wavwrite, 151);
	m_cpu = &m_machine->device<psxcpu_device>("maincpu");
	m_gpu = &m_machine->device<psxgpu_device>("gpu");
	if (!setup.rom.empty())
	{
		memory_region *const region = m_machine->machine().memory().region_alloc(":maincpu:rom", u32(setup.rom.size()), 4, ENDIANNESS_LITTLE);
		std::memcpy(region->base(), setup.rom.data(), setup.rom.size());
	}
	if (setup.logging)
		m_machine->enable_logging();
	m_machine->start();
	m_machine->reset();
}

u32 zn1_machine::ram_word(u32 offset) const
{
	const u8 *const p = m_cpu->subdevice<ram_device>("ram")->pointer() + offset;
	// Joined lowest byte first, whatever the host's byte order: 78 56 34 12 reads as 0x12345678.
	return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}

} // namespace psx_test
