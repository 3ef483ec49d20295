// The PSX CPU's three root counters: 16-bit counts computed on demand from
// the CPU's executed cycles, with one timer each for the moment a counter
// reaches its target or wraps.
#ifndef VEXO_DEVICES_CPU_PSX_RCNT_H
#define VEXO_DEVICES_CPU_PSX_RCNT_H

#include "device/devcb.h"
#include "device/device.h"
#include "device/diexec.h"
#include "memory/emumem.h"

DECLARE_DEVICE_TYPE(PSX_RCNT, psxrcnt_device)

class psxrcnt_device : public device_t
{
public:
	psxrcnt_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	auto irq0() { return irq0_handler.bind(); }
	auto irq1() { return irq1_handler.bind(); }
	auto irq2() { return irq2_handler.bind(); }

	u32 read(address_space &space, offs_t offset, u32 mem_mask = ~0U);
	void write(address_space &space, offs_t offset, u32 data, u32 mem_mask = ~0U);

protected:
	void device_start() override;
	void device_reset() override;
	void device_post_load() override;
	void device_timer(emu_timer &timer, u32 id, int param, void *ptr) override;

private:
	static constexpr int COUNTERS = 3;

	struct psx_root
	{
		emu_timer *timer = nullptr;
		u16 n_count = 0;
		u16 n_mode = 0;
		u16 n_target = 0;
		u64 n_start = 0;
	};

	u64 gettotalcycles() const;
	int root_divider(int n) const;
	u32 root_current(int n);
	u32 root_target(int n) const;
	void root_timer_adjust(int n);

	psx_root root_counter[COUNTERS];
	device_execute_interface *m_cpu;
	devcb_write_line irq0_handler;
	devcb_write_line irq1_handler;
	devcb_write_line irq2_handler;
};

#endif // VEXO_DEVICES_CPU_PSX_RCNT_H
