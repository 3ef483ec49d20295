// Building the machine configurations of all the ZN systems, as the list,
// audit and description verbs do: through a driver enumerator walked twice in
// list order (its cache holds fewer configurations than there are systems, so
// the second walk builds every one again), beside constructing the same
// configurations directly, and beside that direct loop keeping its last 100
// configurations alive as the enumerator's cache does (the cache's working
// set without the enumerator), and both sides alternated in one benchmark.
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace {

bool is_zn(const game_driver &driver)
{
	return !std::strcmp(driver.type.source(), "src/vexo/drivers/zn");
}

std::vector<const game_driver *> zn_systems()
{
	std::vector<const game_driver *> result;
	for (std::size_t index = 0; index < driver_list::total(); ++index)
	{
		if (is_zn(driver_list::driver(index)))
			result.push_back(&driver_list::driver(index));
	}
	return result;
}

// one enumerator over the ZN systems walked twice; the configurations built
std::size_t walk_twice_through_enumerator(emu_options &options)
{
	std::size_t built = 0;
	driver_enumerator drivlist(options);
	drivlist.exclude_all();
	for (std::size_t index = 0; index < driver_list::total(); ++index)
	{
		if (is_zn(driver_list::driver(index)))
			drivlist.include(int(index));
	}
	for (int pass = 0; pass < 2; ++pass)
	{
		drivlist.reset();
		while (drivlist.next())
		{
			benchmark::DoNotOptimize(drivlist.config().get());
			++built;
		}
	}
	return built;
}

// the same configurations constructed and dropped one by one
std::size_t build_twice_directly(emu_options &options, const std::vector<const game_driver *> &systems)
{
	std::size_t built = 0;
	for (int pass = 0; pass < 2; ++pass)
	{
		for (const game_driver *driver : systems)
		{
			auto config = std::make_unique<machine_config>(*driver, options);
			benchmark::DoNotOptimize(config.get());
			++built;
		}
	}
	return built;
}

void BM_ZnConfigsThroughEnumerator(benchmark::State &state)
{
	emu_options options;
	std::size_t built = 0;
	for (auto _ : state)
		built += walk_twice_through_enumerator(options);
	state.counters["configs"] = benchmark::Counter(double(built), benchmark::Counter::kIsRate);
	state.counters["per_walk"] = double(built) / double(state.iterations());
}

void BM_ZnConfigsDirect(benchmark::State &state)
{
	emu_options options;
	std::vector<const game_driver *> const systems = zn_systems();
	std::size_t built = 0;
	for (auto _ : state)
		built += build_twice_directly(options, systems);
	state.counters["configs"] = benchmark::Counter(double(built), benchmark::Counter::kIsRate);
	state.counters["per_walk"] = double(built) / double(state.iterations());
}

// Both of the above in each iteration, one after the other, each timed on its
// own, so that a shared host's varying load, which falls mostly on the
// enumerator's larger working set, lands on both within milliseconds of each
// other: the walk's time over the direct loop's time as a counter.
void BM_ZnConfigsWalkOverDirect(benchmark::State &state)
{
	emu_options options;
	std::vector<const game_driver *> const systems = zn_systems();
	std::chrono::steady_clock::duration walk{}, direct{};
	for (auto _ : state)
	{
		auto const start = std::chrono::steady_clock::now();
		walk_twice_through_enumerator(options);
		auto const middle = std::chrono::steady_clock::now();
		build_twice_directly(options, systems);
		auto const end = std::chrono::steady_clock::now();
		walk += middle - start;
		direct += end - middle;
	}
	double const iterations = double(state.iterations());
	state.counters["walk_ms"] = std::chrono::duration<double, std::milli>(walk).count() / iterations;
	state.counters["direct_ms"] = std::chrono::duration<double, std::milli>(direct).count() / iterations;
	state.counters["ratio"] = std::chrono::duration<double>(walk).count() / std::chrono::duration<double>(direct).count();
}

void BM_ZnConfigsDirectKeepingTheCachesCount(benchmark::State &state)
{
	emu_options options;
	std::vector<const game_driver *> const systems = zn_systems();
	std::deque<std::shared_ptr<machine_config> > live;
	std::size_t built = 0;
	for (auto _ : state)
	{
		for (int pass = 0; pass < 2; ++pass)
		{
			for (const game_driver *driver : systems)
			{
				if (live.size() >= driver_enumerator::CONFIG_CACHE_COUNT)
					live.pop_front();
				live.push_back(std::make_shared<machine_config>(*driver, options));
				benchmark::DoNotOptimize(live.back().get());
				++built;
			}
		}
	}
	state.counters["configs"] = benchmark::Counter(double(built), benchmark::Counter::kIsRate);
	state.counters["per_walk"] = double(built) / double(state.iterations());
}

} // anonymous namespace

BENCHMARK(BM_ZnConfigsThroughEnumerator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZnConfigsDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZnConfigsDirectKeepingTheCachesCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZnConfigsWalkOverDirect)->Unit(benchmark::kMillisecond);
