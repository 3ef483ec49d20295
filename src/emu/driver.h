// The class of a system's root device.
#ifndef VEXO_EMU_DRIVER_H
#define VEXO_EMU_DRIVER_H

#include "device.h"

class driver_device : public device_t
{
public:
	driver_device(const machine_config &mconfig, device_type type, const char *tag);
	~driver_device() override;

protected:
	void device_start() override;
};

#endif // VEXO_EMU_DRIVER_H
