// A ZN-1-shaped machine for the CPU device's tests: the CPU at 118,540,808
// Hz with 4 MB of RAM and a boot ROM in "maincpu:rom", and a stand-in GPU
// that binds the CPU's GPU callbacks, DMA channel 2 and interrupt input 0
// the way the real one does, with a 60 Hz vertical blank.
#ifndef VEXO_TESTS_DEVICES_CPU_PSX_PSX_ZN_TEST_SUPPORT_H
#define VEXO_TESTS_DEVICES_CPU_PSX_PSX_ZN_TEST_SUPPORT_H

#include "cpu/psx/psx.h"

#include "emu_test_support.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace psx_test {

constexpr u32 ZN1_CPU_CLOCK = 118'540'808;

class stub_gpu_device : public device_t
{
public:
	stub_gpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
	stub_gpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock, psxcpu_device *cpu);

	u32 read(address_space &space, offs_t offset, u32 mem_mask);
	void write(address_space &space, offs_t offset, u32 data, u32 mem_mask);

	// what the CPU sent: register writes, and the words of channel 2
	std::vector<u32> register_writes;
	std::vector<u32> dma_words;
	u32 vblanks = 0;

protected:
	void device_start() override;
	void device_timer(emu_timer &timer, u32 id, int param, void *ptr) override;

private:
	void dma_write(const psxdma_ram &ram, u32 address, u32 count);
	void dma_read(const psxdma_ram &ram, u32 address, u32 count);

	devcb_write_line m_vblank;
	emu_timer *m_vblank_timer = nullptr;
};

DECLARE_DEVICE_TYPE(PSX_STUB_GPU, stub_gpu_device)

struct zn1_setup
{
	const emu::detail::device_type_impl_base *cpu_type = &CXD8530CQ_device_type_record;
	std::vector<u8> rom;
	bool bios_logging = false;
	bool sio0_loopback = false;
	bool logging = false;
	// more devices around the CPU, and the "wavwrite" option
	std::function<void (machine_config &, psxcpu_device &)> extra;
	std::string wavwrite;
};

class zn1_machine
{
public:
	explicit zn1_machine(const zn1_setup &setup = zn1_setup());

	emu_test::mini_machine &mini() { return *m_machine; }
	running_machine &machine() { return m_machine->machine(); }
	psxcpu_device &cpu() { return *m_cpu; }
	stub_gpu_device &gpu() { return *m_gpu; }
	address_space &program() { return m_cpu->space(AS_PROGRAM); }
	u32 ram_word(u32 offset) const;

private:
	std::unique_ptr<emu_test::mini_machine> m_machine;
	psxcpu_device *m_cpu = nullptr;
	stub_gpu_device *m_gpu = nullptr;
};

} // namespace psx_test

#endif // VEXO_TESTS_DEVICES_CPU_PSX_PSX_ZN_TEST_SUPPORT_H
