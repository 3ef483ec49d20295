// The IDT7200 family: a FIFO of 9-bit words with empty, half-full and full
// flags, each also driven active low on a line; the three chips differ only
// in depth.
#ifndef VEXO_DEVICES_MACHINE_7200FIFO_H
#define VEXO_DEVICES_MACHINE_7200FIFO_H

#include "devcb.h"
#include "device.h"
#include "emumem.h"

#include <vector>

DECLARE_DEVICE_TYPE(IDT7200, idt7200_device)
DECLARE_DEVICE_TYPE(IDT7201, idt7201_device)
DECLARE_DEVICE_TYPE(IDT7202, idt7202_device)

class fifo7200_device : public device_t
{
public:
	auto ef_handler() { return m_ef_handler.bind(); }
	auto ff_handler() { return m_ff_handler.bind(); }
	auto hf_handler() { return m_hf_handler.bind(); }

	void fifo_write(u16 data);
	u16 fifo_read();

	void data_byte_w(address_space &space, offs_t offset, u8 data, u8 mem_mask);
	u8 data_byte_r(address_space &space, offs_t offset, u8 mem_mask);

	int empty_line_r() const { return m_ef ? 0 : 1; }

protected:
	fifo7200_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, int depth);

	void device_start() override;
	void device_reset() override;

private:
	static constexpr u16 WORD_MASK = 0x1ff;

	int const m_depth;
	std::vector<u16> m_buffer;
	int m_read_ptr;
	int m_write_ptr;
	int m_ef;
	int m_ff;
	int m_hf;

	devcb_write_line m_ef_handler;
	devcb_write_line m_ff_handler;
	devcb_write_line m_hf_handler;
};

class idt7200_device : public fifo7200_device
{
public:
	idt7200_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class idt7201_device : public fifo7200_device
{
public:
	idt7201_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

class idt7202_device : public fifo7200_device
{
public:
	idt7202_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
};

#endif // VEXO_DEVICES_MACHINE_7200FIFO_H
