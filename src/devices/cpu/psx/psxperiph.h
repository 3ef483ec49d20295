// What the CPU's on-chip peripherals share: their time unit and their
// diagnostic lines, of which level 0 is the only one that prints and nothing
// is formatted while the log has no reader.
#ifndef VEXO_DEVICES_CPU_PSX_PSXPERIPH_H
#define VEXO_DEVICES_CPU_PSX_PSXPERIPH_H

#include "attotime.h"
#include "device/device.h"

// the peripherals count in ticks of 1/33,868,800 s
inline constexpr attoseconds_t PSX_TICK_ATTOSECONDS = 29'525'699'168;

inline constexpr attotime psx_ticks(u32 ticks)
{
	return attotime(0, PSX_TICK_ATTOSECONDS) * ticks;
}

// Formats into one fixed 32 KB buffer and hands it to the device's log after
// the machine's context description.
void psx_verboselog(const device_t &device, int level, const char *format, ...) __attribute__((format(printf, 3, 4)));

#endif // VEXO_DEVICES_CPU_PSX_PSXPERIPH_H
