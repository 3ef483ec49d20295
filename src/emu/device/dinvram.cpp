// The NVRAM interface.
#include "dinvram.h"

// Holds no state: the contents belong to the device implementing the three hooks.
device_nvram_interface::device_nvram_interface(const machine_config &mconfig, device_t &device)
	: device_interface(device, "nvram")
{
	(void)mconfig;
}

device_nvram_interface::~device_nvram_interface() = default;
