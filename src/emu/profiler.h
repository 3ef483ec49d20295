// Profiler slots, as far as devices record them. The profiler itself comes
// with the machine.
#ifndef VEXO_EMU_PROFILER_H
#define VEXO_EMU_PROFILER_H

// executing devices take the slots from PROFILER_DEVICE_FIRST on, by device index
enum profile_type : int
{
	PROFILER_DEVICE_FIRST = 0,
	PROFILER_IDLE = 284
};

#endif // VEXO_EMU_PROFILER_H
