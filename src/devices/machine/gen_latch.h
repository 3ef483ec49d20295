// A one-word mailbox between two CPUs: a write lands through a zero-delay
// timer, so a reader never sees it before the writer's emulated time, and a
// data-pending line follows the unread flag.
#ifndef VEXO_DEVICES_MACHINE_GEN_LATCH_H
#define VEXO_DEVICES_MACHINE_GEN_LATCH_H

#include "device/devcb.h"
#include "device/device.h"
#include "memory/emumem.h"

DECLARE_DEVICE_TYPE(GENERIC_LATCH_8, generic_latch_8_device)
DECLARE_DEVICE_TYPE(GENERIC_LATCH_16, generic_latch_16_device)

class generic_latch_base_device : public device_t
{
public:
	// configuration only: reads then leave the flag to the acknowledge operations
	void set_separate_acknowledge(bool ack) { m_separate_acknowledge = ack; }
	// The bound receiver sees 1 while a value is unread and 0 otherwise. Bind it during
	// configuration, since device_start resolves the callback.
	auto data_pending_callback() { return m_data_pending_cb.bind(); }

	// Polling this leaves the flag alone, so a program can test for data before it reads.
	int pending_r() const { return m_latch_written ? 1 : 0; }
	u8 acknowledge_r(address_space &space);
	void acknowledge_w(u8 data);

protected:
	generic_latch_base_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);

	void device_start() override;
	void device_reset() override;

	bool is_latch_written() const { return m_latch_written; }
	bool has_separate_acknowledge() const { return m_separate_acknowledge; }
	// The one way for derived classes to change the flag; m_latch_written is private, so they
	// cannot move it without the line following.
	void set_latch_written(bool latch_written);

private:
	void init_callback(void *ptr, s32 param);

	// Fixed by configuration, hence not part of the saved state.
	bool m_separate_acknowledge;
	bool m_latch_written;
	devcb_write_line m_data_pending_cb;
};

class generic_latch_8_device : public generic_latch_base_device
{
public:
	generic_latch_8_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	u8 read();
	void write(u8 data);
	// This and the three methods below change the value at once, without the timer, and leave the
	// flag and the line as they were.
	void preset_w(u8 data) { m_latched_value = data; }
	void clear_w(u8 data) { (void)data; m_latched_value = 0; }
	// The level is ignored: a call with 0 sets all the bits just as a call with 1 does.
	void preset(int state) { (void)state; m_latched_value = 0xff; }
	void clear(int state) { (void)state; m_latched_value = 0; }

	// Timer target of write; param carries the value and ptr is unused.
	void sync_callback(void *ptr, s32 param);

protected:
	void device_start() override;

private:
	u8 m_latched_value;
};

class generic_latch_16_device : public generic_latch_base_device
{
public:
	generic_latch_16_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	u16 read();
	void write(u16 data);
	void preset_w(u16 data) { m_latched_value = data; }
	void clear_w(u16 data) { (void)data; m_latched_value = 0; }
	// Sets all 16 bits, whatever the level passed in.
	void preset(int state) { (void)state; m_latched_value = 0xffff; }
	void clear(int state) { (void)state; m_latched_value = 0; }

	void sync_callback(void *ptr, s32 param);

protected:
	void device_start() override;

private:
	u16 m_latched_value;
};

#endif // VEXO_DEVICES_MACHINE_GEN_LATCH_H
