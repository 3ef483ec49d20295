/*
 * Sets up and resets the ring that the header's inline fifo_write and fifo_read work on, and
 * adapts it to byte-wide bus handlers. The pointers are equal both when the ring is empty and when
 * it is full, so m_ef and m_ff tell the two apart. Reset establishes the empty state; after that
 * the inline methods change a flag and its line together.
 */
#include "7200fifo.h"

#include "machine/machine.h"

#include <algorithm>

DEFINE_DEVICE_TYPE(IDT7200, idt7200_device, "idt7200", "IDT7200 FIFO (256x9)")
DEFINE_DEVICE_TYPE(IDT7201, idt7201_device, "idt7201", "IDT7201 FIFO (512x9)")
DEFINE_DEVICE_TYPE(IDT7202, idt7202_device, "idt7202", "IDT7202 FIFO (1024x9)")

fifo7200_device::fifo7200_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, int depth)
	: device_t(mconfig, type, tag, owner, 0)
	, m_depth(depth)
	, m_read_ptr(0)
	, m_write_ptr(0)
	, m_ef(0)
	, m_ff(0)
	, m_hf(0)
	, m_ef_handler(*this)
	, m_ff_handler(*this)
	, m_hf_handler(*this)
{
}

void fifo7200_device::device_start()
{
	m_buffer.assign(size_t(m_depth), 0);
	m_ef_handler.resolve_safe();
	m_ff_handler.resolve_safe();
	m_hf_handler.resolve_safe();

	save_item(m_buffer, "m_buffer");
	// Both pointers index m_buffer directly, so they stay below the depth: 0 to 255 for the
	// IDT7200.
	save_item(m_read_ptr, "m_read_ptr").range(0, m_depth - 1);
	save_item(m_write_ptr, "m_write_ptr").range(0, m_depth - 1);
	save_item(m_ef, "m_ef").range(0, 1);
	save_item(m_ff, "m_ff").range(0, 1);
	// At depth 256 this is set by the write that makes 129 words and cleared by the read that
	// leaves 128.
	save_item(m_hf, "m_hf").range(0, 1);
}

void fifo7200_device::device_reset()
{
	std::fill(m_buffer.begin(), m_buffer.end(), 0);
	m_read_ptr = 0;
	m_write_ptr = 0;
	// The constructor leaves this 0, which with equal pointers would let fifo_read return a word
	// that was not written.
	m_ef = 1;
	m_ff = 0;
	m_hf = 0;
	m_ef_handler(0);
	m_ff_handler(1);
	m_hf_handler(1);
}

void fifo7200_device::log_overflow() const
{
	logerror("IDT7200 %s fifo_write overflow!\n", tag());
}

void fifo7200_device::log_underflow() const
{
	// fifo_read tests for empty before side effects, so a debugger's read gets here too.
	if (!machine().side_effects_disabled())
		logerror("IDT7200 %s fifo_read underflow!\n", tag());
}

void fifo7200_device::data_byte_w(address_space &space, offs_t offset, u8 data, u8 mem_mask)
{
	(void)space;
	(void)offset;
	(void)mem_mask;
	fifo_write(data);
}

u8 fifo7200_device::data_byte_r(address_space &space, offs_t offset, u8 mem_mask)
{
	(void)space;
	(void)offset;
	(void)mem_mask;
	// The ninth bit is dropped, so the 0x1ff of an empty FIFO reads as 0xff.
	return u8(fifo_read());
}


idt7200_device::idt7200_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: fifo7200_device(mconfig, IDT7200, tag, owner, 0x100)
{
	(void)clock;
}

idt7201_device::idt7201_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: fifo7200_device(mconfig, IDT7201, tag, owner, 0x200)
{
	(void)clock;
}

idt7202_device::idt7202_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: fifo7200_device(mconfig, IDT7202, tag, owner, 0x400)
{
	(void)clock;
}
