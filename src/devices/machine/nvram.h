// Makes memory the device does not own battery-backed: normally the share of
// its own name, or memory handed over by set_base before the NVRAM load.
#ifndef VEXO_DEVICES_MACHINE_NVRAM_H
#define VEXO_DEVICES_MACHINE_NVRAM_H

#include "device/devdelegate.h"
#include "device/device.h"
#include "device/devfind.h"
#include "device/dinvram.h"

#include <cstddef>

DECLARE_DEVICE_TYPE(NVRAM, nvram_device)

class nvram_device : public device_t, public device_nvram_interface
{
public:
	enum default_value : u32
	{
		FILL_ZEROS,
		FILL_ONES,
		FILL_RANDOM,
		FILL_CUSTOM,
		FILL_NONE
	};

	using init_delegate = emu::device_delegate<void (nvram_device &, void *, size_t)>;

	nvram_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	void set_default_value(default_value value) { m_default_fill = value; }
	template <typename... T>
	void set_custom_handler(T &&... args)
	{
		m_default_fill = FILL_CUSTOM;
		m_fill_handler.set(std::forward<T>(args)...);
	}

	// memory kept instead of the share of the device's name
	void set_base(void *base, size_t length)
	{
		m_memory = base;
		m_memory_bytes = length;
	}

protected:
	void device_start() override;

	void nvram_default() override;
	void nvram_read(emu_file &file) override;
	void nvram_write(emu_file &file) override;

private:
	void determine_final_base();

	optional_memory_region m_default_region;
	default_value m_default_fill;
	init_delegate m_fill_handler;
	void *m_memory;
	size_t m_memory_bytes;
};

#endif // VEXO_DEVICES_MACHINE_NVRAM_H
