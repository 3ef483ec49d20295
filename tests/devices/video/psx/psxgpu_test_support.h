// Test support for the GPU: a mini machine holding the GPU and its screen,
// started and reset, with the registers, VRAM and the log at hand.
#ifndef VEXO_TESTS_DEVICES_VIDEO_PSX_PSXGPU_TEST_SUPPORT_H
#define VEXO_TESTS_DEVICES_VIDEO_PSX_PSXGPU_TEST_SUPPORT_H

#include "emu_test_support.h"

#include "video/screen.h"

#include "cpu/psx/psx.h"
#include "video/psx/psxgpu.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace psxgpu_test {

constexpr u32 GPU_CLOCK = 53'693'175;
constexpr u32 CPU_CLOCK = 33'868'800;

class gpu_rig
{
public:
	// the CXD8538Q is the type-1 GPU, every other variant type 2
	explicit gpu_rig(device_type type = CXD8561Q, u32 vram_size = 0x200000);

	psxgpu_device &gpu() { return *m_gpu; }
	screen_device &screen() { return m_mini.device<screen_device>("screen"); }
	psxcpu_device &cpu() { return m_mini.device<psxcpu_device>("maincpu"); }
	psxdma_device &dma() { return m_mini.device<psxdma_device>("maincpu:dma"); }
	psxirq_device &irq() { return m_mini.device<psxirq_device>("maincpu:irq"); }
	emu_test::mini_machine &mini() { return m_mini; }
	running_machine &machine() { return m_mini.machine(); }

	void gp0(std::initializer_list<u32> words)
	{
		for (u32 word : words)
			m_gpu->write(space(), 0, word);
	}
	void gp0(const std::vector<u32> &words) { m_gpu->gpu_write(words.data(), int(words.size())); }
	void gp1(u32 word) { m_gpu->write(space(), 1, word); }
	u32 data() { return m_gpu->read(space(), 0); }
	u32 status() { return m_gpu->read(space(), 1); }
	// GP1 0x10 with the request, then the data port
	u32 info(u32 request)
	{
		gp1(0x10000000 | request);
		return data();
	}

	u16 &vram(u32 x, u32 y) { return m_gpu->vram_row(y)[x & 1023]; }
	void fill_vram(u16 value);

	// the log lines so far that contain the text
	int logged(const std::string &text) const;
	const std::vector<std::string> &log() const { return m_mini.log(); }

	address_space &space() { return m_mini.machine().dummy_space(); }

private:
	emu_test::mini_machine m_mini;
	psxgpu_device *m_gpu = nullptr;
};

// Rows of a VRAM area as text: '.' where the pixel still holds the
// background, '#' elsewhere.
std::vector<std::string> picture(gpu_rig &rig, u32 x, u32 y, u32 width, u32 height, u16 background);

} // namespace psxgpu_test

#endif // VEXO_TESTS_DEVICES_VIDEO_PSX_PSXGPU_TEST_SUPPORT_H
