// The PSX CPU's interrupt controller: eleven request inputs latched in a
// status register, enabled by a mask and acknowledged by the software, and
// one output line to the CPU.
#ifndef VEXO_DEVICES_CPU_PSX_IRQ_H
#define VEXO_DEVICES_CPU_PSX_IRQ_H

#include "device/devcb.h"
#include "device/device.h"
#include "memory/emumem.h"

DECLARE_DEVICE_TYPE(PSX_IRQ, psxirq_device)

class psxirq_device : public device_t
{
public:
	psxirq_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// the request towards the CPU
	auto irq() { return irq_handler.bind(); }

	u32 read(address_space &space, offs_t offset, u32 mem_mask = ~0U);
	void write(address_space &space, offs_t offset, u32 data, u32 mem_mask = ~0U);

	// ORs requests into the status register
	void set(u32 bits);

	// a non-zero state latches request n; 0 leaves it as it is
	void intin0(int state);
	void intin1(int state);
	void intin2(int state);
	void intin3(int state);
	void intin4(int state);
	void intin5(int state);
	void intin6(int state);
	void intin7(int state);
	void intin8(int state);
	void intin9(int state);
	void intin10(int state);

protected:
	void device_start() override;
	void device_reset() override;
	void device_post_load() override;

private:
	void request(int line, int state);
	void psx_irq_update();

	u32 n_irqdata;
	u32 n_irqmask;
	devcb_write_line irq_handler;
};

#endif // VEXO_DEVICES_CPU_PSX_IRQ_H
