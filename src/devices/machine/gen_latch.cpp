/*
 * Holds one value with an unread flag for a sender and a receiver, and drives an output line from
 * that flag. A write travels through a zero-delay timer to sync_callback, which stores the value
 * and then raises the flag. A read drops the flag, unless separate acknowledgement is configured
 * and the acknowledge methods do it. Flag changes go through set_latch_written, which keeps the
 * line in step. The 8-bit and 16-bit devices add only the value and its width to the shared base.
 */
#include "gen_latch.h"

#include "machine/machine.h"
#include "machine/schedule.h"

DEFINE_DEVICE_TYPE(GENERIC_LATCH_8, generic_latch_8_device, "generic_latch_8", "Generic 8-bit latch")
DEFINE_DEVICE_TYPE(GENERIC_LATCH_16, generic_latch_16_device, "generic_latch_16", "Generic 16-bit latch")

generic_latch_base_device::generic_latch_base_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, type, tag, owner, clock)
	, m_separate_acknowledge(false)
	, m_latch_written(false)
	, m_data_pending_cb(*this)
{
}

void generic_latch_base_device::device_start()
{
	// Lets the line be driven without a test even when no receiver was bound.
	m_data_pending_cb.resolve_safe();
	save_item(m_latch_written, "m_latch_written");
	// the receiver gets the line's first level only once every device has started
	machine().scheduler().timer_set(attotime::zero,
			timer_expired_delegate(&generic_latch_base_device::init_callback, "generic_latch_base_device::init_callback", this));
}

void generic_latch_base_device::device_reset()
{
	// a pending line left high after a reset could never be dropped again
	set_latch_written(false);
}

void generic_latch_base_device::init_callback(void *ptr, s32 param)
{
	(void)ptr;
	(void)param;
	// Drives the line directly, because set_latch_written would skip a flag that is already false.
	m_data_pending_cb(m_latch_written ? 1 : 0);
}

void generic_latch_base_device::set_latch_written(bool latch_written)
{
	// Only a change reaches the line, so a second write before a read makes no new edge.
	if (m_latch_written == latch_written)
		return;
	// The flag changes before the call, so a receiver that reads the latch from inside the
	// callback finds it set and can drop it.
	m_latch_written = latch_written;
	m_data_pending_cb(latch_written ? 1 : 0);
}

u8 generic_latch_base_device::acknowledge_r(address_space &space)
{
	// A debugger's look at the address must not consume the pending value.
	if (!machine().side_effects_disabled())
		set_latch_written(false);
	// The acknowledge address drives no data, so the reader gets what unmapped space returns.
	return u8(space.unmap());
}

void generic_latch_base_device::acknowledge_w(u8 data)
{
	(void)data;
	set_latch_written(false);
}


generic_latch_8_device::generic_latch_8_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: generic_latch_base_device(mconfig, GENERIC_LATCH_8, tag, owner, clock)
	, m_latched_value(0)
{
}

void generic_latch_8_device::device_start()
{
	generic_latch_base_device::device_start();
	save_item(m_latched_value, "m_latched_value");
}

u8 generic_latch_8_device::read()
{
	if (!has_separate_acknowledge() && !machine().side_effects_disabled())
		set_latch_written(false);
	return m_latched_value;
}

void generic_latch_8_device::write(u8 data)
{
	// The value rides in the timer's parameter, so m_latched_value keeps the old one until the
	// callback runs.
	machine().scheduler().timer_set(attotime::zero,
			timer_expired_delegate(&generic_latch_8_device::sync_callback, "generic_latch_8_device::sync_callback", this), s32(data));
}

void generic_latch_8_device::sync_callback(void *ptr, s32 param)
{
	(void)ptr;
	u8 const value = u8(param);
	// Writing the same value again loses nothing, so only a differing one is logged.
	if (is_latch_written() && (m_latched_value != value))
		logerror("Warning: latch written before being read. Previous: %02x, new: %02x\n", m_latched_value, value);
	// The value must be in place before the flag rises, since the line's receiver may read at
	// once.
	m_latched_value = value;
	set_latch_written(true);
}


generic_latch_16_device::generic_latch_16_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: generic_latch_base_device(mconfig, GENERIC_LATCH_16, tag, owner, clock)
	, m_latched_value(0)
{
}

void generic_latch_16_device::device_start()
{
	generic_latch_base_device::device_start();
	save_item(m_latched_value, "m_latched_value");
}

u16 generic_latch_16_device::read()
{
	if (!has_separate_acknowledge() && !machine().side_effects_disabled())
		set_latch_written(false);
	return m_latched_value;
}

void generic_latch_16_device::write(u16 data)
{
	// Any 16-bit value fits in s32 unchanged: 0xffff travels as 65535 and comes back whole.
	machine().scheduler().timer_set(attotime::zero,
			timer_expired_delegate(&generic_latch_16_device::sync_callback, "generic_latch_16_device::sync_callback", this), s32(data));
}

void generic_latch_16_device::sync_callback(void *ptr, s32 param)
{
	(void)ptr;
	u16 const value = u16(param);
	if (is_latch_written() && (m_latched_value != value))
		logerror("Warning: latch written before being read. Previous: %02x, new: %02x\n", m_latched_value, value);
	m_latched_value = value;
	set_latch_written(true);
}
