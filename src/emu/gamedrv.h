// System driver records, as the device model meets them.
#ifndef VEXO_EMU_GAMEDRV_H
#define VEXO_EMU_GAMEDRV_H

#include "device.h"

struct machine_flags
{
	enum type : u32
	{
		NONE = 0,
		SUPPORTS_SAVE = 0x00000080
	};
};

// One emulated system: its own driver type record (never registered), its
// name and its flags.
struct game_driver
{
	device_type type;
	const char *name;
	machine_flags::type flags;
};

#endif // VEXO_EMU_GAMEDRV_H
