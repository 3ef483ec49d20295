// The root device of a system.
#include "driver.h"

driver_device::driver_device(const machine_config &mconfig, device_type type, const char *tag)
	: device_t(mconfig, type, tag, nullptr, 0)
{
}

driver_device::~driver_device() = default;

void driver_device::device_start()
{
}
