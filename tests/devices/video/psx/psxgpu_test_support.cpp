// Test support for the GPU: the mini machine and VRAM pictures.
#include "psxgpu_test_support.h"

#include "machine/ram.h"

#include <algorithm>

namespace psxgpu_test {

namespace {

template <class DeviceClass>
psxgpu_device &add_gpu(machine_config &config, device_type type, u32 vram_size, psxcpu_device *cpu)
{
	DeviceClass &gpu = config.device_add<DeviceClass>("gpu", type, GPU_CLOCK, vram_size, cpu);
	gpu.set_screen("screen");
	return gpu;
}

} // anonymous namespace

gpu_rig::gpu_rig(device_type type, u32 vram_size)
	: m_mini([kind = &type, vram_size] (machine_config &config, device_t &)
	{
		device_type type = *kind;
		// the CPU stays still: only its bus window, DMA and interrupts are used
		cxd8530cq_device &cpu = config.device_add<cxd8530cq_device>("maincpu", CXD8530CQ, CPU_CLOCK);
		cpu.set_disabled();
		cpu.subdevice<ram_device>("ram")->set_default_size("4M");
		// the GPU before the screen, so that its configuration sees the screen unconfigured
		if (type == CXD8514Q) add_gpu<cxd8514q_device>(config, type, vram_size, &cpu);
		else if (type == CXD8538Q) add_gpu<cxd8538q_device>(config, type, vram_size, &cpu);
		else if (type == CXD8561BQ) add_gpu<cxd8561bq_device>(config, type, vram_size, &cpu);
		else if (type == CXD8561CQ) add_gpu<cxd8561cq_device>(config, type, vram_size, &cpu);
		else if (type == CXD8654Q) add_gpu<cxd8654q_device>(config, type, vram_size, &cpu);
		else add_gpu<cxd8561q_device>(config, type, vram_size, &cpu);
		config.device_add<screen_device>("screen", SCREEN, 0);
	})
{
	m_mini.enable_logging();
	m_mini.start();
	m_mini.reset();
	m_gpu = &m_mini.device<psxgpu_device>("gpu");
}

void gpu_rig::fill_vram(u16 value)
{
	for (u32 y = 0; y < 1024; ++y)
		std::fill_n(m_gpu->vram_row(y), 1024, value);
}

int gpu_rig::logged(const std::string &text) const
{
	return int(std::count_if(log().begin(), log().end(), [&text] (const std::string &line) { return line.find(text) != std::string::npos; }));
}

std::vector<std::string> picture(gpu_rig &rig, u32 x, u32 y, u32 width, u32 height, u16 background)
{
	std::vector<std::string> rows;
	for (u32 r = 0; r < height; ++r)
	{
		std::string row;
		for (u32 c = 0; c < width; ++c)
			row += (rig.vram(x + c, y + r) == background) ? '.' : '#';
		rows.push_back(row);
	}
	return rows;
}

} // namespace psxgpu_test
