// The check that runs at every system start and hard reset: the validity
// checks of every system of the ZN source, beside building the same
// configurations and port lists alone, which the checks cannot avoid, and
// both in alternation.
#include "machine/validity.h"

#include "device/device.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "input/ioport.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"

#include "corefile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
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

// as the machine manager does it: a checker of its own each time
int check_zn_source(emu_options &options, const game_driver &first)
{
	validity_checker checker(options);
	checker.set_verbose(false);
	checker.check_shared_source(first);
	return checker.error_count();
}

// the configurations and their port lists alone
std::size_t build_zn_configurations(emu_options &options, const std::vector<const game_driver *> &systems)
{
	std::size_t ports_built = 0;
	for (const game_driver *driver : systems)
	{
		machine_config config(*driver, options);
		ioport_list ports;
		std::string errors;
		for (device_t &device : device_iterator(config.root_device()))
			ports.append(device, errors);
		ports_built += ports.size();
	}
	return ports_built;
}

void BM_ValidityZnSharedSource(benchmark::State &state)
{
	std::vector<const game_driver *> const systems = zn_source_systems(state);
	if (systems.empty())
		return;
	emu_options options;
	for (auto _ : state)
		benchmark::DoNotOptimize(check_zn_source(options, *systems.front()));
}
BENCHMARK(BM_ValidityZnSharedSource)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ValidityZnConfigurationsAlone(benchmark::State &state)
{
	std::vector<const game_driver *> const systems = zn_source_systems(state);
	if (systems.empty())
		return;
	emu_options options;
	for (auto _ : state)
		benchmark::DoNotOptimize(build_zn_configurations(options, systems));
}
BENCHMARK(BM_ValidityZnConfigurationsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both of the above in each iteration, which goes first changing each time,
// each timed on its own: a shared host's changing load falls on both alike.
// The checks' time over the configurations' is the ratio counter.
void BM_ValidityZnSharedSourceOverConfigurations(benchmark::State &state)
{
	std::vector<const game_driver *> const systems = zn_source_systems(state);
	if (systems.empty())
		return;
	emu_options options;
	std::chrono::steady_clock::duration checks{}, configurations{};
	bool checks_first = true;
	const auto time_checks = [&] ()
	{
		auto const start = std::chrono::steady_clock::now();
		benchmark::DoNotOptimize(check_zn_source(options, *systems.front()));
		checks += std::chrono::steady_clock::now() - start;
	};
	const auto time_configurations = [&] ()
	{
		auto const start = std::chrono::steady_clock::now();
		benchmark::DoNotOptimize(build_zn_configurations(options, systems));
		configurations += std::chrono::steady_clock::now() - start;
	};
	for (auto _ : state)
	{
		if (checks_first)
		{
			time_checks();
			time_configurations();
		}
		else
		{
			time_configurations();
			time_checks();
		}
		checks_first = !checks_first;
	}
	double const iterations = double(state.iterations());
	state.counters["checks_ms"] = std::chrono::duration<double, std::milli>(checks).count() / iterations;
	state.counters["configs_ms"] = std::chrono::duration<double, std::milli>(configurations).count() / iterations;
	state.counters["ratio"] = std::chrono::duration<double>(checks).count() / std::chrono::duration<double>(configurations).count();
}
BENCHMARK(BM_ValidityZnSharedSourceOverConfigurations)->Unit(benchmark::kMillisecond)->UseRealTime();

} // anonymous namespace
