// Crash diagnostics and profiling; this host has neither.
#include "diagnostics.h"

namespace {

class diagnostics_none : public diagnostics_module
{
public:
	int init_crash_diagnostics() override { return 0; }
	void start_profiler(unsigned int, std::uint8_t) override { }
	void stop_profiler() override { }
	void print_profiler_results() override { }
};

} // anonymous namespace

diagnostics_module *diagnostics_module::get_instance()
{
	static diagnostics_none s_instance;
	return &s_instance;
}
