// The IDT7200 family: a FIFO of 9-bit words with empty, half-full and full
// flags, each also driven active low on a line; the three chips differ only
// in depth.
#ifndef VEXO_DEVICES_MACHINE_7200FIFO_H
#define VEXO_DEVICES_MACHINE_7200FIFO_H

#include "device/devcb.h"
#include "device/device.h"
#include "machine/machine.h"
#include "memory/emumem.h"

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

	void log_overflow() const;
	void log_underflow() const;

	// an index below twice the depth, brought into range without a division
	int wrap(int index) const { return (index >= m_depth) ? (index - m_depth) : index; }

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

// inline: the CPU handlers of both sides call these for every byte
inline void fifo7200_device::fifo_write(u16 data)
{
	if (m_ff)
	{
		log_overflow();
		return;
	}
	m_buffer[size_t(m_write_ptr)] = data & WORD_MASK;
	m_write_ptr = wrap(m_write_ptr + 1);

	// one write changes at most one flag
	if (m_ef)
	{
		m_ef = 0;
		m_ef_handler(1);
	}
	else if (m_write_ptr == m_read_ptr)
	{
		m_ff = 1;
		m_ff_handler(0);
	}
	else if (m_write_ptr == wrap(m_read_ptr + m_depth / 2 + 1))
	{
		m_hf = 1;
		m_hf_handler(0);
	}
}

inline u16 fifo7200_device::fifo_read()
{
	if (m_ef)
	{
		log_underflow();
		return WORD_MASK;
	}
	u16 const data = m_buffer[size_t(m_read_ptr)];
	if (machine().side_effects_disabled())
		return data;
	m_read_ptr = wrap(m_read_ptr + 1);

	// one read changes at most one flag, so half full survives leaving full
	if (m_ff)
	{
		m_ff = 0;
		m_ff_handler(1);
	}
	else if (m_read_ptr == m_write_ptr)
	{
		m_ef = 1;
		m_ef_handler(0);
	}
	else if (m_write_ptr == wrap(m_read_ptr + m_depth / 2))
	{
		m_hf = 0;
		m_hf_handler(1);
	}
	return data;
}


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
