// The peripherals' diagnostic lines.
#include "cpu/psx/psxperiph.h"

#include "machine/machine.h"

#include <cstdarg>
#include <cstdio>

void psx_verboselog(const device_t &device, int level, const char *format, ...)
{
	if (level != 0 || !device.machine().allow_logging())
		return;

	// only the emulation thread logs, so one buffer serves every peripheral
	static char s_buffer[32768];
	va_list args;
	va_start(args, format);
	std::vsnprintf(s_buffer, sizeof(s_buffer), format, args);
	va_end(args);
	device.logerror("%s: %s", device.machine().describe_context(), s_buffer);
}
