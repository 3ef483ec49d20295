// The check that runs at every system start and hard reset: the validity
// checks of every system of the ZN source, beside building the same
// configurations and port lists alone, which the checks cannot avoid.
#include "validity.h"

#include "device.h"
#include "drivenum.h"
#include "emuopts.h"
#include "gamedrv.h"
#include "ioport.h"
#include "mconfig.h"

#include "corefile.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// the systems of the ZN source; none (and the benchmark skipped) where the list has none
std::vector<const game_driver *> zn_source_systems(benchmark::State &state)
{
	std::vector<const game_driver *> result;
	for (std::size_t index = 0; index < driver_list::total(); ++index)
	{
		const game_driver &driver = driver_list::driver(index);
		if (core_filename_extract_base(driver.type.source()) == "zn")
			result.push_back(&driver);
	}
	if (result.empty())
		state.SkipWithError("this list holds no ZN systems");
	state.counters["systems"] = double(result.size());
	return result;
}

void BM_ValidityZnSharedSource(benchmark::State &state)
{
	std::vector<const game_driver *> const systems = zn_source_systems(state);
	if (systems.empty())
		return;
	emu_options options;
	for (auto _ : state)
	{
		// as the machine manager does it: a checker of its own each time
		validity_checker checker(options);
		checker.set_verbose(false);
		checker.check_shared_source(*systems.front());
		benchmark::DoNotOptimize(checker.error_count());
	}
}
BENCHMARK(BM_ValidityZnSharedSource)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ValidityZnConfigurationsAlone(benchmark::State &state)
{
	std::vector<const game_driver *> const systems = zn_source_systems(state);
	if (systems.empty())
		return;
	emu_options options;
	for (auto _ : state)
	{
		for (const game_driver *driver : systems)
		{
			machine_config config(*driver, options);
			ioport_list ports;
			std::string errors;
			for (device_t &device : device_iterator(config.root_device()))
				ports.append(device, errors);
			benchmark::DoNotOptimize(ports.size());
		}
	}
}
BENCHMARK(BM_ValidityZnConfigurationsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // anonymous namespace
