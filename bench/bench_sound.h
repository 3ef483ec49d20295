// One emulated second of a sound device per benchmark iteration, in the
// sound manager's blocks, reported as a share of real time.
#ifndef VEXO_BENCH_BENCH_SOUND_H
#define VEXO_BENCH_BENCH_SOUND_H

#include "bench_allocations.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace vexo_bench {

// the sound manager's updates per emulated second
constexpr int SOUND_UPDATES = 50;

// Runs `block` with the samples of each update; the first second settles
// whatever the device keeps and is not measured.
template <typename Block>
void emulated_seconds(benchmark::State &state, int rate, Block &&block)
{
	int const per_update = rate / SOUND_UPDATES;
	for (int u = 0; u < SOUND_UPDATES; ++u)
		block(per_update);
	u64 const before = allocations();
	auto const start = std::chrono::steady_clock::now();
	for (auto _ : state)
	{
		for (int u = 0; u < SOUND_UPDATES; ++u)
			block(per_update);
		benchmark::ClobberMemory();
	}
	std::chrono::duration<double> const spent = std::chrono::steady_clock::now() - start;
	check_no_allocations(state, before);
	state.counters["real_time_percent"] = 100.0 * spent.count() / double(state.iterations());
	state.SetItemsProcessed(state.iterations() * per_update * SOUND_UPDATES);
}

} // namespace vexo_bench

#endif
