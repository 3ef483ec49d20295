// The XML description of every system and device type in the list: wall
// time and peak resident memory with one preparation pending and with
// twenty, beside the same configurations and port lists built alone in a
// loop, which dominate the description's cost.
#include "infoxml.h"

#include "device.h"
#include "dislot.h"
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

// the ports of every device from the given one down
std::size_t build_ports(device_t &root)
{
	ioport_list ports;
	std::string errors;
	for (device_t &device : device_iterator(root))
		ports.append(device, errors);
	return ports.size();
}

// What the description builds and nothing of the writing: each system's
// configuration and ports, each selectable card of its slots plugged in
// alone as the slot element plugs it, and then, as the device entries do,
// every registered device type added to one configuration of the empty
// system with its ports.
void BM_ListXmlConfigurationsAlone(benchmark::State &state)
{
	emu_options options;
	const int empty = driver_list::find("___empty");
	if (empty < 0)
	{
		state.SkipWithError("this list holds no empty system");
		return;
	}
	reset_peak_rss();
	std::size_t types = 0;
	for (auto _ : state)
	{
		types = 0;
		for (std::size_t index = 0; index < driver_list::total(); ++index)
		{
			const game_driver &driver = driver_list::driver(index);
			if (!std::strcmp(driver.name, "___empty"))
				continue;
			machine_config config(driver, options);
			benchmark::DoNotOptimize(build_ports(config.root_device()));
			for (device_slot_interface &slot : device_interface_iterator<device_slot_interface>(config.root_device()))
			{
				if (slot.fixed() || (&slot.device() == &config.root_device()))
					continue;
				const machine_config::token tok(config.begin_configuration(slot.device()));
				for (const auto &entry : slot.option_list())
				{
					if (!entry.second->selectable())
						continue;
					device_t &dummy = config.device_add("_dummy", entry.second->devtype(), entry.second->clock());
					info_xml_creator::complete_configuration(dummy);
					config.device_remove("_dummy");
				}
			}
		}

		machine_config config(driver_list::driver(std::size_t(empty)), options);
		for (const emu::detail::device_type_impl_base &type : registered_device_types)
		{
			device_t *device;
			{
				const machine_config::token tok(config.begin_configuration(config.root_device()));
				device = &config.device_add("_tmp", type, 0);
			}
			for (device_t &each : device_iterator(*device))
				info_xml_creator::complete_configuration(each);
			benchmark::DoNotOptimize(build_ports(*device));
			const machine_config::token tok(config.begin_configuration(config.root_device()));
			config.device_remove("_tmp");
			++types;
		}
	}
	state.counters["peak_rss_MiB"] = peak_rss_mib();
	state.counters["device_types"] = double(types);
}
BENCHMARK(BM_ListXmlConfigurationsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // anonymous namespace
