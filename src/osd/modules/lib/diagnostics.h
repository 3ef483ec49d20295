// Crash diagnostics and profiling; this host has neither.
#ifndef VEXO_OSD_MODULES_LIB_DIAGNOSTICS_H
#define VEXO_OSD_MODULES_LIB_DIAGNOSTICS_H

#include <cstdint>

class diagnostics_module
{
public:
	virtual ~diagnostics_module() = default;

	virtual int init_crash_diagnostics() = 0;
	virtual void start_profiler(unsigned int max_seconds, std::uint8_t stack_depth) = 0;
	virtual void stop_profiler() = 0;
	virtual void print_profiler_results() = 0;

	// the one module of the process, made on first use
	static diagnostics_module *get_instance();
};

#endif // VEXO_OSD_MODULES_LIB_DIAGNOSTICS_H
