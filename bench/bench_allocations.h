// The count of allocations made through operator new, for the checks that a
// measured loop allocates nothing. The one counting operator new of the
// benchmark program is in diexec_bench.cpp.
#ifndef VEXO_BENCH_BENCH_ALLOCATIONS_H
#define VEXO_BENCH_BENCH_ALLOCATIONS_H

#include "coretypes.h"

#include <benchmark/benchmark.h>

#include <atomic>

namespace vexo_bench {

inline std::atomic<u64> s_allocations{ 0 };

inline u64 allocations()
{
	return s_allocations.load(std::memory_order_relaxed);
}

inline void check_no_allocations(benchmark::State &state, u64 before)
{
	u64 const made = allocations() - before;
	state.counters["allocations"] = double(made);
	if (made)
		state.SkipWithError("allocated in the measured loop");
}

} // namespace vexo_bench

#endif // VEXO_BENCH_BENCH_ALLOCATIONS_H
