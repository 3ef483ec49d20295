// The NVRAM interface: devices whose contents outlive a run. The machine
// loads them from a file after every device has started (or lets the device
// choose its defaults when there is no file) and writes them back at exit.
#ifndef VEXO_EMU_DINVRAM_H
#define VEXO_EMU_DINVRAM_H

#include "device.h"

class emu_file;

class device_nvram_interface : public device_interface
{
	friend class running_machine;

public:
	device_nvram_interface(const machine_config &mconfig, device_t &device);
	~device_nvram_interface() override;

protected:
	// Once per run, before the first reset, exactly one of these two.
	virtual void nvram_default() = 0;
	virtual void nvram_read(emu_file &file) = 0;
	// at most once, after the last emulated instruction
	virtual void nvram_write(emu_file &file) = 0;
};

#endif // VEXO_EMU_DINVRAM_H
