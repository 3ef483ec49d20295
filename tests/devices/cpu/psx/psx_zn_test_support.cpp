// The ZN-1-shaped test machine and its stand-in GPU.
#include "psx_zn_test_support.h"

#include <cstring>

namespace psx_test {

DEFINE_DEVICE_TYPE(PSX_STUB_GPU, stub_gpu_device, "psx_stub_gpu", "PSX stand-in GPU")

stub_gpu_device::stub_gpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, PSX_STUB_GPU, tag, owner, clock)
	, m_vblank(*this)
{
}

stub_gpu_device::stub_gpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock, psxcpu_device *cpu)
	: stub_gpu_device(mconfig, tag, owner, clock)
{
	cpu->gpu_read().set(*this, FUNC(stub_gpu_device::read));
	cpu->gpu_write().set(*this, FUNC(stub_gpu_device::write));
	psxdma_device &dma = *cpu->subdevice<psxdma_device>("dma");
	dma.install_read_handler(2, psxdma_device::handler(&stub_gpu_device::dma_read, this));
	dma.install_write_handler(2, psxdma_device::handler(&stub_gpu_device::dma_write, this));
	m_vblank.bind().set(*cpu->subdevice<psxirq_device>("irq"), FUNC(psxirq_device::intin0));
}

void stub_gpu_device::device_start()
{
	m_vblank.resolve_safe();
	m_vblank_timer = timer_alloc(0);
	m_vblank_timer->adjust(attotime::from_hz(60), 0, attotime::from_hz(60));
}

void stub_gpu_device::device_timer(emu_timer &, u32, int, void *)
{
	vblanks++;
	m_vblank(1);
	m_vblank(0);
}

u32 stub_gpu_device::read(address_space &, offs_t offset, u32)
{
	// ready for commands and DMA, whichever register
	return offset ? 0x1c000000 : 0;
}

void stub_gpu_device::write(address_space &, offs_t, u32 data, u32)
{
	register_writes.push_back(data);
}

void stub_gpu_device::dma_write(const psxdma_ram &ram, u32 address, u32 count)
{
	for (u32 k = 0; k < count; k++)
		dma_words.push_back(ram.read_word(address + 4 * k));
}

void stub_gpu_device::dma_read(const psxdma_ram &ram, u32 address, u32 count)
{
	for (u32 k = 0; k < count; k++)
		ram.write_word(address + 4 * k, 0x60000000 | k);
}

zn1_machine::zn1_machine(const zn1_setup &setup)
{
	m_machine = std::make_unique<emu_test::mini_machine>([&setup] (machine_config &config, device_t &)
	{
		psxcpu_device &cpu = dynamic_cast<psxcpu_device &>(config.device_add("maincpu", *setup.cpu_type, ZN1_CPU_CLOCK));
		cpu.subdevice<ram_device>("ram")->set_default_size("4M");
		cpu.set_bios_logging(setup.bios_logging);
		if (setup.sio0_loopback)
			cpu.subdevice<psxsio_device>("sio0")->txd_handler().set(":maincpu:sio0", FUNC(psxsio_device::write_rxd));
		config.device_add<stub_gpu_device>("gpu", PSX_STUB_GPU, 0, &cpu);
		if (setup.extra)
			setup.extra(config, cpu);
	});
	if (!setup.wavwrite.empty())
		m_machine->options().set_value(OPTION_WAVWRITE, setup.wavwrite, 151);
	m_cpu = &m_machine->device<psxcpu_device>("maincpu");
	m_gpu = &m_machine->device<stub_gpu_device>("gpu");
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
	return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}

} // namespace psx_test
