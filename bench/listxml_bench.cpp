// The XML description of every system in the list: wall time and peak
// resident memory with one preparation pending and with twenty, beside the
// same configurations and port lists built alone in a loop, which dominate
// the description's cost.
#include "infoxml.h"

#include "device.h"
#include "drivenum.h"
#include "emuopts.h"
#include "gamedrv.h"
#include "ioport.h"
#include "mconfig.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// the resident set's high-water mark; zero where the kernel does not say
double peak_rss_mib()
{
	std::ifstream status("/proc/self/status");
	for (std::string line; std::getline(status, line); )
	{
		if (line.compare(0, 6, "VmHWM:") == 0)
			return std::stod(line.substr(6)) / 1024.0;
	}
	return 0.0;
}

// the CPU time of every thread of the program
double process_cpu_ms()
{
	timespec now{};
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
	return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// starts the high-water mark again from the current resident set
void reset_peak_rss()
{
	std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_ListXmlEverySystem(benchmark::State &state)
{
	emu_options options;
	info_xml_creator creator(options, true);
	creator.set_max_pending(std::size_t(state.range(0)));
	reset_peak_rss();
	std::streamoff written = 0;
	const double cpu_before = process_cpu_ms();
	for (auto _ : state)
	{
		std::ostringstream out;
		creator.output(out, std::vector<std::string>());
		written = out.tellp();
		benchmark::DoNotOptimize(written);
	}
	state.counters["all_threads_cpu_ms"] = (process_cpu_ms() - cpu_before) / double(state.iterations());
	state.counters["peak_rss_MiB"] = peak_rss_mib();
	state.counters["bytes"] = double(written);
	state.counters["systems"] = double(driver_list::total());
}
BENCHMARK(BM_ListXmlEverySystem)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// what each preparation starts with, and nothing of the writing
void BM_ListXmlConfigurationsAlone(benchmark::State &state)
{
	emu_options options;
	reset_peak_rss();
	for (auto _ : state)
	{
		for (std::size_t index = 0; index < driver_list::total(); ++index)
		{
			const game_driver &driver = driver_list::driver(index);
			if (!std::strcmp(driver.name, "___empty"))
				continue;
			machine_config config(driver, options);
			ioport_list ports;
			std::string errors;
			for (device_t &device : device_iterator(config.root_device()))
				ports.append(device, errors);
			benchmark::DoNotOptimize(ports.size());
		}
	}
	state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_ListXmlConfigurationsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // anonymous namespace
