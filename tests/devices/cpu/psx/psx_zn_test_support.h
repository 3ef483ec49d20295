// A ZN-1-shaped machine for the CPU device's tests: the CPU at 118,540,808
// Hz with 4 MB of RAM and a boot ROM in "maincpu:rom", and the board's GPU
// with 1 MB of VRAM and its screen, bound to the CPU's GPU window, DMA
// channel 2 and interrupt input 0.
#ifndef VEXO_TESTS_DEVICES_CPU_PSX_PSX_ZN_TEST_SUPPORT_H
#define VEXO_TESTS_DEVICES_CPU_PSX_PSX_ZN_TEST_SUPPORT_H

#include "cpu/psx/psx.h"
#include "video/psx/psxgpu.h"

#include "emu_test_support.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace psx_test {

constexpr u32 ZN1_CPU_CLOCK = 118'540'808;
constexpr u32 ZN1_GPU_CLOCK = 53'693'175;
constexpr u32 ZN1_VRAM_BYTES = 0x100000;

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
	psxgpu_device &gpu() { return *m_gpu; }
	address_space &program() { return m_cpu->space(AS_PROGRAM); }
	u32 ram_word(u32 offset) const;

private:
	std::unique_ptr<emu_test::mini_machine> m_machine;
	psxcpu_device *m_cpu = nullptr;
	psxgpu_device *m_gpu = nullptr;
};

} // namespace psx_test

#endif // VEXO_TESTS_DEVICES_CPU_PSX_PSX_ZN_TEST_SUPPORT_H
